// Log lines about a fault that ends the start.
//
// They go to the log like every other statement. A start without a log
// would otherwise end with an error code and not a word: while no log is
// open each such line is also kept, and the main flow writes the kept
// lines to standard error when the start ends with an error code.
//
//   qsvLogError() << "Invalid QSV_BIN_DIR value: " << value;
#pragma once

#include <string>

#include "launcher/qsvlog.h"

/// One log statement of an ending fault.
class qsvLogError {
 public:
  qsvLogError() = default;
  ~qsvLogError();
  qsvLogError(const qsvLogError&) = delete;
  qsvLogError& operator=(const qsvLogError&) = delete;

  qsvLogError& operator<<(const char* text);
  qsvLogError& operator<<(const btkString& text) { return *this << text.Text(); }
  qsvLogError& operator<<(const btkFSEntry& path) { return *this << path.NativeText(); }
  qsvLogError& operator<<(int value);

 private:
  qsvLog log_;
  std::string line_;
};

/// Writes the kept lines to standard error, control characters spelled out
/// as \xNN, and forgets them.
void qsvLogErrorsToStderr();
/// Forgets the kept lines.
void qsvLogErrorsForget();
