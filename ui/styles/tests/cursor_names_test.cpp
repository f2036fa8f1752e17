// The program-wide cursor named by an image of this store: a cursor file
// read along a search path and shown with its hot spot, the arrow for a
// name that finds nothing, and the simulated pointer of a tutorial playback.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coreservices/spath.h"
#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "style_fixture.h"
#include "testkit/tempdir.h"
#include "uikernel/actions.h"
#include "uikernel/images.h"
#include "uikernel/resources_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiresources/respath.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_text.h"
#include "uistyles/images.h"

namespace {

int g_reading = 0;
int reading() { return g_reading; }
int tutorial() { return 1; }

class CursorNames : public style_tests::StyleTest {
 protected:
  // busy.bif: a 32 x 32 cursor whose visible pixels are the block (2, 0) -
  // (9, 5), its hot spot (5, 1).
  static void SetUpTestSuite() {
    dir_ = new zvt::TempDir("cursornames");
    std::vector<uint8_t> px(32 * 32 * 4, 0);
    for (int y = 0; y < 6; ++y) {
      for (int x = 2; x < 10; ++x) px[(static_cast<size_t>(y) * 32 + x) * 4 + 3] = 255;
    }
    ui_image_desc_t d{0x17u | UI_IMG_HOTSPOT, 32, 32, 32, 5, 1, px.data()};
    char* text = nullptr;
    size_t length = 0;
    ASSERT_EQ(_ui_image_text_write("busy", &d, &text, &length), 0);
    dir_->write("app/text/resource/busy.bif", std::string(text, length));
    freemem(text);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    StyleTest::SetUp();
    if (HasFatalFailure()) return;
    style_tests::options()["UI_SEARCH_CURRENT_DIR"] = "F";
    _ui_search_path_reset();
    ASSERT_EQ(_ui_search_path_init(), 0);
    const std::string app = dir_->file("app");
    const char* one[] = {app.c_str()};
    path_ = _ui_create_search_path(1, one);
    ui_resources_upcalls trail{};
    trail.trail_reading = reading;
    trail.trail_tutorial_mode = tutorial;
    trail_before_ = ui_resources_upcalls_install(trail);
    g_reading = 0;
    _ui_cursor_forget();
  }
  void TearDown() override {
    ReleaseCapture();
    _ui_cursor_forget();
    ui_resources_upcalls_install(trail_before_);
    _ui_search_path_reset();
    StyleTest::TearDown();
  }
  static zvt::TempDir* dir_;
  int path_ = -1;
  ui_resources_upcalls trail_before_{};
};
zvt::TempDir* CursorNames::dir_ = nullptr;

TEST_F(CursorNames, NamesSetTheStoresCursorAndAFailedOneTheDefaultKeepingTheName) {
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  const HCURSOR cross = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_CROSS));
  SetCursor(cross);
  EXPECT_EQ(_ui_set_cursor_name(nullptr, path_), 0);
  EXPECT_EQ(_ui_get_cursor_name(), nullptr);
  EXPECT_EQ(plat::current_cursor(), cross);  // nothing was set
  // The file is read into the store, which makes the cursor shown.
  _ui_set_cursor_name("busy", path_);
  const DBHandle image = _ui_krn_image_find("busy");
  ASSERT_NE(image, DB_HANDLE_ERROR);
  const HCURSOR busy = plat::current_cursor();
  EXPECT_EQ(busy, _ui_cursor_get(image));
  EXPECT_NE(busy, arrow);
  EXPECT_EQ(style_tests::hot_spot_of(busy), (std::vector<int>{5, 1}));
  // Its visible block, around the hot spot.
  int left = 0, top = 0, right = 0, bottom = 0;
  EXPECT_EQ(_ui_get_cursor_extent(&left, &top, &right, &bottom), 0);
  EXPECT_EQ(std::vector<int>({left, top, right, bottom}), std::vector<int>({3, 1, 5, 5}));
  // A name that finds no file: the arrow, the name kept.
  _ui_set_cursor_name("no such cursor", path_);
  EXPECT_EQ(plat::current_cursor(), arrow);
  ASSERT_NE(_ui_get_cursor_name(), nullptr);
  EXPECT_STREQ(_ui_get_cursor_name(), "no such cursor");
}

TEST_F(CursorNames, TutorialPlaybackMovesASimulatedPointerUntilTheReset) {
  plat::inject_mouse_move(10, 20);
  _ui_set_cursor_name("busy", path_);
  g_reading = 1;
  EXPECT_EQ(_ui_set_cursor_name("busy", path_), 0);
  EXPECT_EQ(_ui_set_cursor_pos(300, 200), 0);
  POINT p{};
  EXPECT_EQ(_ui_get_cursor_pos(&p), 0);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 200);
  HWND shown = _ui_cursor_window();
  ASSERT_NE(shown, nullptr);
  RECT r{};
  GetWindowRect(shown, &r);
  EXPECT_EQ(r.left, 300 - 5);  // the hot spot the store read from the file
  EXPECT_EQ(r.top, 200 - 1);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_NE(IsWindowVisible(shown), FALSE);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);  // the real pointer stayed
  g_reading = 0;
  _ui_krn_global_call_action(56);  // playback ended
  EXPECT_EQ(_ui_get_cursor_pos(&p), 0);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(IsWindowVisible(shown), FALSE);
  EXPECT_EQ(_ui_get_cursor_pos(nullptr), -1);
}

}  // namespace
