// What the containers' screen programs share: an Xvfb server (with xprobe)
// of the suite's own, the toolkit started once on it as a program's main
// starts it, and each test's dialog hidden and its resources dropped after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uiplatform/colors.h"
#include "uiresources/mgr_devices.h"

namespace {

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;  // the server and xprobe up; the toolkit started

[[maybe_unused]] std::string point_text(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
[[maybe_unused]] int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The toolkit's colour index as the server shows it (0xRRGGBB).
[[maybe_unused]] uint32_t shown_colour(int index) {
  const COLORREF c = _ui_color_to_rgb(index);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

class DialogOnScreen : public testing::Test {
 protected:
  // The server, then the toolkit under program's name; nothing (and every
  // test skipped) without xvfb.
  static void start(const char* program, const char* class_name, const char* app_name) {
    g_shown = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    static std::string name;
    static char* args[] = {nullptr, nullptr};
    name = program;
    args[0] = name.data();
    int count = 1;
    ASSERT_EQ(_ui_initialize(&count, args, class_name, app_name), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application(class_name, app_name), 0);
    ASSERT_EQ(_ui_display_type(), 2);
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  void SetUp() override {
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    // The pointer away from where the dialog shows.
    ASSERT_EQ(g_x.probe("move 5 5"), "ok");
  }
  // Hidden again, and the resources read from text dropped, as a program
  // drops them.
  void TearDown() override {
    if (!name_.empty()) {
      _ui_mgr_unmanage(name_.c_str());
      _ui_msg_destroy_dialog_resource(name_.c_str());
    }
    plat::present_flush();
  }

  // The dialog the test showed, "" before.
  std::string name_;
};

}  // namespace
