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

#include "rtlcore/memmgr.h"
#include "screen_kit.h"
#include "testkit/tempdir.h"
#include "uiplatform/timers.h"
#include "uiresources/instances.h"

namespace {

constexpr const char* kChooser = "UI File Select Dialog";

using pubapi_tests::g_x;
using pubapi_tests::on_screen;
using pubapi_tests::window_of;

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
  if (!pubapi_tests::drawn(w)) return 1;
  Judged& j = g_judged;
  j.done = true;
  j.found = g_x.probe("find Open Part");
  const zvt::ScreenShot s = pubapi_tests::shot_of(w, "file_chooser.png", j.expected);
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
  if (!pubapi_tests::start_server()) GTEST_SKIP() << pubapi_tests::kNoServer;
  zvt::TempDir tree("chooser_screen");
  for (const char* f : {"bolt.prt", "Cover.PRT", "nut.asm", "notes.txt", "readme", "Sub/inner.prt"})
    tree.write(f, "text\n");
  ASSERT_NO_FATAL_FAILURE(pubapi_tests::start_toolkit("uipublicapi_chooser_screen_tests"));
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
