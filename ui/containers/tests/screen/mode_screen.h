// What the containers' screen programs that run once with windows and once
// with windowless views share: the Xvfb server (with xprobe), the mode, the
// toolkit started once per process as a program starts it, and where a
// component's parts show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/window.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"

namespace {

zvt::XServer g_x;
bool g_views = false;

const char* options(const char* name) { return g_views && std::string(name) == "UI_WINDOWLESS" ? "T" : nullptr; }

// The server, then the toolkit under program's name, with views or with
// windows. A second start in the process is skipped, as is every start
// without xvfb; the caller goes on only while the test is neither skipped
// nor failed.
[[maybe_unused]] void start_in_mode(bool views, const char* program, const char* class_name, const char* app_name) {
  static bool started = false;
  if (started) GTEST_SKIP() << "one display mode per process";
  started = true;
  g_views = views;
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  static std::string name;
  static char* args[] = {nullptr, nullptr};
  name = program;
  args[0] = name.data();
  int count = 1;
  ASSERT_EQ(_ui_initialize(&count, args, class_name, app_name), 0);
  ASSERT_EQ(_ui_open_application(class_name, app_name), 0);
}

// Whether the test may go on after start_in_mode.
[[maybe_unused]] bool started_in_mode() { return !testing::Test::IsSkipped() && !testing::Test::HasFatalFailure(); }

[[maybe_unused]] int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The colour as the server shows it (0xRRGGBB).
[[maybe_unused]] uint32_t shown(int color) {
  const COLORREF c = _ui_color_to_rgb(color);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The first native part of c: a window, or with views the window of the
// window object hosting its view's tree.
[[maybe_unused]] HWND window_of(DBHandle c) {
  const void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
  if (parts == nullptr) return nullptr;
  if (!g_views) return static_cast<HWND const*>(parts)[0];
  ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t* const*>(parts)[0]);
  return host != nullptr ? host->window : nullptr;
}

// The top left corner of c's part (0 the whole) on the screen.
[[maybe_unused]] POINT origin(DBHandle c, int part = 0) {
  POINT p{0, 0};
  void* first = static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))[part];
  if (g_views) {
    auto* v = static_cast<ui_view_t*>(first);
    _ui_view_translate(nullptr, v, &p.x, &p.y);
    ClientToScreen(_ui_view_root_host(v)->window, &p);
  } else if (const auto w = static_cast<HWND>(first); IsWindow(w) != FALSE) {
    ClientToScreen(w, &p);
  } else {
    _uint_vwin_client_to_screen(w, &p);
  }
  return p;
}

}  // namespace
