// Log lines about a fault that ends the start, kept for standard error
// while no log is open.
#include "launcher/qsvlogerr.h"

#include <cstdio>
#include <vector>

#include "rtlcore/stdio_ops.h"

namespace {

std::vector<std::string>& kept() {
  static std::vector<std::string> lines;
  return lines;
}

// A name from outside must not drive the terminal.
std::string printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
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
  for (const std::string& line : kept()) btk_fprintf(btk_stderr(), "%s\n", printable(line).c_str());
  kept().clear();
}

void qsvLogErrorsForget() { kept().clear(); }
