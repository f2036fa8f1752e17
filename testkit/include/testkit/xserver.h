// An X server of a test's own: Xvfb on a free display, named in DISPLAY,
// and one xprobe that reads it from outside, fed commands one a line.
#pragma once

#include <string>

#include "plat/process.h"

namespace zvt {

class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(); }

  /// Starts Xvfb with the given options (screen, background...), sets
  /// DISPLAY to it and starts the xprobe program; false when Xvfb does not
  /// start (not installed), or with a failure of the running test when the
  /// server or xprobe does not come up.
  bool start(const std::string& options, const char* xprobe);
  /// Ends xprobe and the server.
  void stop();
  bool running() const { return server_.hProcess != nullptr; }
  /// xprobe's one-line answer to command.
  std::string probe(const std::string& command);

 private:
  PROCESS_INFORMATION server_{}, probe_{};
  HANDLE probe_in_ = nullptr, probe_out_ = nullptr;
};

}  // namespace zvt
