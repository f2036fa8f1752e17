// The file chooser as a person sees it. The toolkit starts through
// ui_initialize on an Xvfb server of the test's own; the chooser over a
// folder of known files is found by its title from outside the process
// (xprobe), judged from the server's pixels (one line of text in the file
// list for each part the filter keeps, one in the folder list for each
// level down to the folder and for its subfolder),
// kept as a PNG, and closed with Escape, which answers null.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/present.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"
#include "uiplatform/vwin.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kChooser = "UI File Select Dialog";

zvt::XServer g_x;

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// A component's rectangle on the screen, through its window or its host's.
RECT on_screen(DBHandle c) {
  POINT at{0, 0};
  DBHandle k = c;
  while (db_key_is_valid(k) != 0 && window_of(k) == nullptr) {
    at.x += _ui_attr_retrieve_int(k, UI_x_Attr);
    at.y += _ui_attr_retrieve_int(k, UI_y_Attr);
    k = _ui_krn_get_parent(k);
  }
  HWND w = window_of(k);
  if (IsWindow(w) != FALSE) {
    ClientToScreen(w, &at);
  } else if (w != nullptr) {
    _uint_vwin_client_to_screen(w, &at);
  }
  return RECT{at.x, at.y, at.x + _ui_attr_retrieve_int(c, UI_width_Attr),
              at.y + _ui_attr_retrieve_int(c, UI_height_Attr)};
}

// Runs of pixel rows holding ink (pixels far from the rectangle's face):
// the lines of text a list shows.
int ink_bands(const zvt::ScreenShot& s, const RECT& r) {
  const zvt::Look look = zvt::look_of(s, r);
  int bands = 0;
  bool in_band = false;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left; x < r.right && !ink; ++x)
      ink = std::abs(zvt::brightness(s.pixel(x, y)) - zvt::brightness(look.face)) > 150;
    if (ink && !in_band) ++bands;
    in_band = ink;
  }
  return bands;
}

struct Judged {
  bool done = false;
  std::string found, expected;
  int file_lines = 0, folder_lines = 0, translucent = 0;
  bool closed = false;
};
Judged g_judged;

// Once the chooser shows and is drawn: judged from the server, then Escape.
int judge(void*, void*) {
  const DBHandle d = _ui_mgr_find_component(kChooser, kChooser);
  HWND w = window_of(d);
  if (w == nullptr || IsWindowVisible(w) == FALSE || HIWORD(GetQueueStatus(QS_PAINT)) != 0) return 1;
  plat::present_flush();
  Judged& j = g_judged;
  j.done = true;
  RECT r{};
  GetWindowRect(w, &r);
  j.expected = rect_text(r);
  j.found = g_x.probe("find Open Part");
  const zvt::ScreenShot s =
      g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, std::string(ZV_SCREEN_DIR) + "/file_chooser.png");
  if (s.rgb.empty()) return 0;
  j.translucent = s.translucent;
  RECT files = on_screen(_ui_mgr_find_component(kChooser, "files"));
  RECT dirs = on_screen(_ui_mgr_find_component(kChooser, "dirs"));
  // Inside the frames.
  for (RECT* q : {&files, &dirs}) *q = RECT{q->left + 3, q->top + 3, q->right - 3, q->bottom - 3};
  j.file_lines = ink_bands(s, files);
  j.folder_lines = ink_bands(s, dirs);
  j.closed = g_x.probe("key Escape tap") == "ok";
  return 0;
}

TEST(FileChooserOnScreen, TheFilesTheFilterKeepsAreSeen) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  zvt::TempDir tree("chooser_screen");
  for (const char* f : {"bolt.prt", "Cover.PRT", "nut.asm", "notes.txt", "readme", "Sub/inner.prt"})
    tree.write(f, "text\n");
  static std::string program = "uipublicapi_chooser_screen_tests";
  static char* args[] = {program.data(), nullptr};
  int count = 1;
  ASSERT_EQ(ui_initialize(&count, args, "ZvScreen", "zvscreen"), 0);
  ASSERT_TRUE(plat::interactive());
  ASSERT_NE(ui_set_timer(5, judge, nullptr, nullptr), nullptr);
  const char* patterns[] = {"*.prt,*.asm"};
  const char16_t* labels[] = {u"Parts"};
  char* result = ui_file_select_dialog(u"Open Part", 1, patterns, labels, nullptr, (tree.path() + "/nut.asm").c_str(),
                                       nullptr, 0);
  const Judged& j = g_judged;
  ASSERT_TRUE(j.done);
  EXPECT_EQ(j.found, j.expected) << "the chooser's X window, found by its title";
  EXPECT_EQ(j.translucent, 0);
  EXPECT_EQ(j.file_lines, 3) << "bolt.prt, Cover.PRT and nut.asm";
  EXPECT_EQ(j.folder_lines, 4) << "the root, the levels down to the folder, and its subfolder";
  EXPECT_TRUE(j.closed);
  EXPECT_EQ(result, nullptr) << "Escape cancels";
  freemem(result);
  ui_destroy_device(kChooser);
  g_x.stop();
}

}  // namespace
