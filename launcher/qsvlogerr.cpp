// Log lines about a fault that ends the start, kept for standard error
// while no log is open.
#include "launcher/qsvlogerr.h"

#include <vector>

#include "rtlcore/stdio_ops.h"

namespace {

std::vector<std::string>& kept() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

qsvLogError::~qsvLogError() {
  if (!qsvLogIsOpen()) kept().push_back(line_);
}

qsvLogError& qsvLogError::operator<<(const char* text) {
  log_ << text;
  if (text != nullptr) line_ += text;
  return *this;
}

qsvLogError& qsvLogError::operator<<(int value) {
  log_ << value;
  line_ += std::to_string(value);
  return *this;
}

void qsvLogErrorsToStderr() {
  for (const std::string& line : kept()) btk_fprintf(btk_stderr(), "%s\n", qsvLogSpelled(line.c_str()).c_str());
  kept().clear();
}

void qsvLogErrorsForget() { kept().clear(); }
