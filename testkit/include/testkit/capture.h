// What the process writes to standard output or standard error while a test
// watches it.
#pragma once

#include <string>

namespace zvt {

/// Points descriptor 1 or 2 at a temporary file until text() is called (or
/// the object goes), so output of every kind lands there: C and C++ streams,
/// direct writes, children that share the descriptor. Does not see output
/// written to another descriptor that was duplicated from it earlier.
class CaptureStd {
 public:
  explicit CaptureStd(int fd);
  ~CaptureStd();
  CaptureStd(const CaptureStd&) = delete;
  CaptureStd& operator=(const CaptureStd&) = delete;

  /// Stops capturing (at the first call) and returns everything written.
  std::string text();

 private:
  int fd_;
  void* file_ = nullptr;   // the temporary file's handle
  void* saved_ = nullptr;  // what the descriptor pointed at before
  std::string text_;
};

}  // namespace zvt
