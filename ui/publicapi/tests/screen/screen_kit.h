// What the public layer's screen programs share: an X server of the
// program's own, the toolkit started on it through ui_initialize, and a
// dialog's window judged once it shows with nothing left to paint.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../on_screen.h"
#include "plat/present.h"
#include "plat/window.h"
#include "testkit/xserver.h"
#include "uipublicapi/ui.h"

namespace pubapi_tests {

inline zvt::XServer g_x;

// Starts the X server; false where Xvfb is not installed.
inline bool start_server() { return g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE); }
inline constexpr const char* kNoServer = "xvfb not installed (scripts/setup.sh installs it)";

// Starts the toolkit on the server as the named program does.
inline void start_toolkit(const char* program) {
  static std::string name = program;
  static char* args[] = {name.data(), nullptr};
  int count = 1;
  ASSERT_EQ(ui_initialize(&count, args, "ZvScreen", "zvscreen"), 0);
  ASSERT_TRUE(plat::interactive());
}

// The rectangle as xprobe gives a window's.
inline std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

// Whether the window shows with no paint pending; then what it drew is
// sent to the server.
inline bool drawn(HWND w) {
  if (w == nullptr || IsWindowVisible(w) == FALSE || HIWORD(GetQueueStatus(QS_PAINT)) != 0) return false;
  plat::present_flush();
  return true;
}

// The server's pixels of a window, kept as a PNG in the build directory;
// its rectangle as text in rect.
inline zvt::ScreenShot shot_of(HWND w, const char* png, std::string& rect) {
  RECT r{};
  GetWindowRect(w, &r);
  rect = rect_text(r);
  return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, std::string(ZV_SCREEN_DIR) + "/" + png);
}

}  // namespace pubapi_tests
