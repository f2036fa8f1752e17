// Cross-fades on the virtual clock and layered back buffers, read back from
// the windows' pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr_test_support.h"
#include "plat/gdi.h"
#include "plat/wm_timer.h"
#include "uikernel/platform_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace {

class GrFadeTest : public GrWindowTest {
 protected:
  void SetUp() override {
    GrWindowTest::SetUp();
    plat::use_virtual_clock(true);
    // Fades step on toolkit timers, which the application window runs.
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    frames_ = 0;
    paint_handler() = [this](HWND w, UINT message, WPARAM wparam) {
      if (message == WM_PRINT) {
        ui_gc_t gc{};
        _ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc);
        _ui_gr_set_foreground(&gc, kRed);
        _ui_gr_fill_rectangle(&gc, 0, 0, 0, 40, 30);
        _ui_gr_close_gc(&gc);
        return;
      }
      ++paints_;
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      _ui_gr_begin_paint(w, &ps, &gc);
      if (_ui_gr_render_animation(&gc) == 1) ++frames_;
      _ui_gr_end_paint(w, &ps, &gc);
      if (on_paint_) on_paint_(w);
    };
  }
  void TearDown() override {
    for (HWND w : faded_) _ui_gr_stop_animations(w, 0);
    drain();
    // The application window stays: closing it would drop the atoms the
    // drawing code keeps for the run.
    _ui_timer_kill_all();
    plat::use_virtual_clock(false);
    GrWindowTest::TearDown();
  }

  HWND faded_window() {
    HWND w = top_window(40, 30);
    faded_.push_back(w);
    // Steps repaint only windows without a pending update.
    UpdateWindow(w);
    paints_ = 0;
    return w;
  }
  static void fill(ui_gc_t* gc, int color) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, 0, 0, 40, 30);
  }
  /// Lets the clock run one frame (50 ms) and dispatches what came due.
  static void frame() {
    plat::advance_clock(50);
    drain();
  }

  int frames_ = 0;
  int paints_ = 0;
  std::function<void(HWND)> on_paint_;
  std::vector<HWND> faded_;
};

TEST_F(GrFadeTest, ShortRequestsPaintNormallyAndATenthOfASecondRunsTwoFrames) {
  HWND w = faded_window();
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  EXPECT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 60, &old_picture, &new_picture), -1);
  EXPECT_EQ(old_picture, nullptr);
  EXPECT_EQ(new_picture, nullptr);
  // No record was taken: a fade of the same area starts from a picture of its own.
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 100, &old_picture, &new_picture), 0);
  ASSERT_NE(old_picture, nullptr);
  ASSERT_NE(new_picture, nullptr);
  fill(old_picture, kRed);
  fill(new_picture, kBlue);
  ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
  EXPECT_EQ(count_color(pixels(w), 0xFFFF0000u), 1200);
  frame();
  EXPECT_EQ(frames_, 1);
  const uint32_t middle = pixels(w)[0];
  EXPECT_NE(middle, 0xFFFF0000u);
  EXPECT_NE(middle, 0xFF0000FFu);
  EXPECT_GT(middle & 0xFF, 0u);
  frame();
  EXPECT_EQ(frames_, 2);
  EXPECT_EQ(count_color(pixels(w), 0xFF0000FFu), 1200);
  frame();
  frame();
  EXPECT_EQ(frames_, 2);
  snapshot_on_failure(w, "fade");
  // The record was freed at the end: a new fade hands out an old picture.
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 100, &old_picture, &new_picture), 0);
  EXPECT_NE(old_picture, nullptr);
  _ui_gr_close_gc(&win);
}

TEST_F(GrFadeTest, ASecondFadeStartsFromTheFirstOnesFrame) {
  HWND w = faded_window();
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 200, &old_picture, &new_picture), 0);
  fill(old_picture, kRed);
  fill(new_picture, kBlue);
  ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
  frame();
  const uint32_t between = pixels(w)[0];
  ASSERT_NE(between, 0xFFFF0000u);
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 200, &old_picture, &new_picture), 0);
  EXPECT_EQ(old_picture, nullptr);
  ASSERT_NE(new_picture, nullptr);
  fill(new_picture, kGreen);
  // A window painted meanwhile shows nothing of the first fade any more.
  ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
  EXPECT_EQ(count_color(pixels(w), between), 1200);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(count_color(pixels(w), 0xFF00FF00u), 1200);
  _ui_gr_close_gc(&win);
}

TEST_F(GrFadeTest, ABufferedContextClosesIntoThePendingNewPicture) {
  HWND w = faded_window();
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  fill(&win, kBlue);
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 100, &old_picture, &new_picture), 0);
  fill(old_picture, kRed);
  ui_gc_t buffered{};
  ASSERT_EQ(_ui_gr_open_buffered_gc(w, nullptr, &buffered), 0);
  fill(&buffered, kGreen);
  ASSERT_EQ(_ui_gr_close_gc(&buffered), 0);
  EXPECT_EQ(count_color(pixels(w), 0xFF0000FFu), 1200);  // the window is left alone
  ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
  frame();
  frame();
  EXPECT_EQ(count_color(pixels(w), 0xFF00FF00u), 1200);
  _ui_gr_close_gc(&win);
}

// With one fade stopped and another still waiting, a buffered context of
// the waiting window still closes into its new picture; once that fade is
// gone too, buffers reach the window again.
TEST_F(GrFadeTest, AFadeStillWaitingTakesTheBufferAfterAnotherStops) {
  HWND stopped = faded_window(), waiting = faded_window();
  ui_gc_t a{}, b{};
  ASSERT_EQ(_ui_gr_open_window_gc(stopped, 0, &a), 0);
  ASSERT_EQ(_ui_gr_open_window_gc(waiting, 0, &b), 0);
  fill(&b, kBlue);
  ui_gc_t* old_a = nullptr;
  ui_gc_t* new_a = nullptr;
  ui_gc_t* old_b = nullptr;
  ui_gc_t* new_b = nullptr;
  ASSERT_EQ(_ui_gr_begin_animation(&a, nullptr, nullptr, 100, &old_a, &new_a), 0);
  ASSERT_EQ(_ui_gr_begin_animation(&b, nullptr, nullptr, 100, &old_b, &new_b), 0);
  EXPECT_EQ(_ui_gr_stop_animations(stopped, 0), 0);
  const auto buffered_fill = [](HWND w, int color) {
    ui_gc_t buffered{};
    ASSERT_EQ(_ui_gr_open_buffered_gc(w, nullptr, &buffered), 0);
    fill(&buffered, color);
    ASSERT_EQ(_ui_gr_close_gc(&buffered), 0);
  };
  buffered_fill(waiting, kGreen);
  EXPECT_EQ(count_color(pixels(waiting), 0xFF0000FFu), 1200);  // the window is left alone
  EXPECT_EQ(_ui_gr_stop_animations(waiting, 0), 0);
  buffered_fill(waiting, kRed);
  EXPECT_EQ(count_color(pixels(waiting), 0xFFFF0000u), 1200);
  _ui_gr_close_gc(&a);
  _ui_gr_close_gc(&b);
}

// A buffered context on a device context clipped to (10, 5)-(30, 20) in
// device coordinates, its logical origin at device (3, 2): the buffer's
// clip becomes that region in logical coordinates, (7, 3)-(27, 18); with
// no region, or while a fade waits for the window's whole new picture, it
// stays the window's bounds.
TEST_F(GrFadeTest, ABufferedContextsClipNarrowsToWhatItsTargetLetsThrough) {
  struct Case {
    const char* name;
    bool clip_region, fade;
    int answer;
    ui_rect_t box;
  };
  const Case cases[] = {
      {"clipped", true, false, 1, {7, 3, 20, 15}},
      {"no clip region", false, false, 0, {0, 0, 40, 30}},
      {"fade waiting", true, true, 0, {0, 0, 40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = faded_window();
    HDC dc = GetDC(w);
    SetWindowOrgEx(dc, -3, -2, nullptr);
    if (c.clip_region) {
      HRGN r = CreateRectRgn(10, 5, 30, 20);
      SelectClipRgn(dc, r);
      DeleteObject(r);
    }
    ui_gc_t target{};
    ASSERT_EQ(_ui_gr_open_dc_gc(w, dc, &target), 0);
    ui_gc_t* old_picture = nullptr;
    ui_gc_t* new_picture = nullptr;
    if (c.fade) {
      ASSERT_EQ(_ui_gr_begin_animation(&target, nullptr, nullptr, 100, &old_picture, &new_picture), 0);
    }
    ui_gc_t buffered{};
    ASSERT_EQ(_ui_gr_open_buffered_gc(w, &target, &buffered), 0);
    EXPECT_EQ(_ui_gr_clip_to_target(&buffered), c.answer);
    ui_rect_t box{};
    ASSERT_EQ(_ui_gr_region_box(buffered.clip, &box), 0);
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
              std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}));
    const ui_rect_t outside{0, 0, 7, 30};
    EXPECT_EQ(_ui_gr_rect_in_region(buffered.clip, &outside), c.answer == 1 ? 0 : 1);
    ASSERT_EQ(_ui_gr_close_gc(&buffered), 0);
    if (c.fade) {
      ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
    }
    _ui_gr_close_gc(&target);
    ReleaseDC(w, dc);
  }
  // Only a buffered context has a target.
  HWND w = faded_window();
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  EXPECT_EQ(_ui_gr_clip_to_target(&win), -1);
  _ui_gr_close_gc(&win);
}

TEST_F(GrFadeTest, StoppingAFadeFreesItsRecord) {
  HWND w = faded_window();
  ui_gc_t win{};
  ASSERT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 300, &old_picture, &new_picture), 0);
  fill(old_picture, kRed);
  fill(new_picture, kBlue);
  ASSERT_EQ(_ui_gr_end_animation(&old_picture, &new_picture), 0);
  EXPECT_EQ(_ui_gr_stop_animations(w, 1), 0);
  frame();
  EXPECT_EQ(frames_, 0);
  EXPECT_EQ(paints_, 1);  // the redraw asked for
  ASSERT_EQ(_ui_gr_begin_animation(&win, nullptr, nullptr, 100, &old_picture, &new_picture), 0);
  EXPECT_NE(old_picture, nullptr);
  _ui_gr_close_gc(&win);
}

// ---- Layered windows ----------------------------------------------------------------------

TEST_F(GrFadeTest, LayeredBuffersBelongToTopLevelWindowsAndGoWithAnEmptySize) {
  HWND top = top_window(40, 30);
  HWND child = child_window(top, 5, 5, 10, 10);
  EXPECT_EQ(_ui_gr_set_window_layered_size(child, 10, 10), -1);
  ASSERT_EQ(_ui_gr_set_window_layered_size(top, 40, 30), 0);
  EXPECT_NE(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // WM_PRINT filled the buffer, and the push showed it.
  EXPECT_EQ(count_color(pixels(top), 0xFFFF0000u), 1200);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(child, 0, &gc), 0);
  EXPECT_EQ(gc.depth, 32);
  fill(&gc, kBlue);
  _ui_gr_close_gc(&gc);
  EXPECT_EQ(count_color(pixels(top), 0xFF0000FFu), 100);
  snapshot_on_failure(top, "layered");

  ASSERT_EQ(_ui_gr_set_window_layered_size(top, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  ASSERT_EQ(_ui_gr_open_window_gc(top, 0, &gc), 0);
  EXPECT_EQ(gc.depth, 24);
  _ui_gr_close_gc(&gc);
}

TEST_F(GrFadeTest, TheStoredTranslucencyIsNotPushedAgain) {
  HWND top = top_window(40, 30);
  HWND child = child_window(top, 5, 5, 10, 10);
  ASSERT_EQ(_ui_gr_set_window_layered_size(top, 40, 30), 0);
  ASSERT_EQ(_ui_gr_set_window_alpha(top, 128), 0);
  EXPECT_EQ(pixels(top)[0] >> 24, 128u);
  // A push repaints what is pending below the top-level window.
  paints_ = 0;
  InvalidateRect(child, nullptr, FALSE);
  EXPECT_EQ(_ui_gr_set_window_alpha(top, 128), 0);
  RECT pending{};
  EXPECT_NE(GetUpdateRect(child, &pending, FALSE), FALSE);
  EXPECT_EQ(paints_, 0);
  EXPECT_EQ(_ui_gr_set_window_alpha(top, 200), 0);
  EXPECT_EQ(paints_, 1);
  EXPECT_EQ(pixels(top)[0] >> 24, 200u);
}

TEST_F(GrFadeTest, WindowsWithoutABufferTakeTheSystemsTranslucency) {
  HWND top = top_window(40, 30);
  EXPECT_EQ(_ui_gr_set_window_alpha(top, 255), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(_ui_gr_set_window_alpha(top, 100), 0);
  EXPECT_NE(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(pixels(top)[0] >> 24, 100u);
}

// The window takes the alpha as its byte: an Int8 attribute reads back
// sign-extended, -1 for 255 and -56 for 200.
TEST_F(GrFadeTest, TheAlphaIsTakenAsItsByte) {
  struct Case {
    bool buffer;
    int alpha;
    uint32_t shown;
    bool layered;
  } cases[] = {
      {false, -1, 255, false}, {false, -128, 128, true}, {false, -56, 200, true},
      {true, -1, 255, true},   {true, -128, 128, true},  {true, -56, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.buffer ? "buffer " : "") << c.alpha);
    HWND top = top_window(40, 30);
    if (c.buffer) {
      ASSERT_EQ(_ui_gr_set_window_layered_size(top, 40, 30), 0);
    }
    EXPECT_EQ(_ui_gr_set_window_alpha(top, c.alpha), 0);
    EXPECT_EQ(pixels(top)[0] >> 24, c.shown);
    EXPECT_EQ((GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.layered);
  }
}

TEST_F(GrFadeTest, AContextClosedDuringAPushIsCountedAndRedrawnOnceMore) {
  HWND top = top_window(40, 30);
  HWND child = child_window(top, 5, 5, 10, 10);
  ASSERT_EQ(_ui_gr_set_window_layered_size(top, 40, 30), 0);
  int nested = 0;
  on_paint_ = [&nested](HWND w) {
    ui_gc_t gc{};
    _ui_gr_open_window_gc(w, 0, &gc);
    _ui_gr_close_gc(&gc);
    if (++nested == 1) InvalidateRect(w, nullptr, FALSE);
  };
  paints_ = 0;
  InvalidateRect(child, nullptr, FALSE);
  ui_gc_t gc{};
  ASSERT_EQ(_ui_gr_open_window_gc(top, 0, &gc), 0);
  fill(&gc, kGreen);
  _ui_gr_close_gc(&gc);
  EXPECT_EQ(paints_, 2);
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(count_color(pixels(top), 0xFF00FF00u), 1200);
}

// Read once for the run: a fresh process.
TEST(GrLayeredOff, FalseKeepsLayeredWindowsOffForTheRun) {
  ui_platform_upcalls options{};
  options._ui_getenv_hidden = [](const char* name) -> const char* {
    const std::string n = name;
    if (n == "UI_LAYERED_WINDOWS") return "false";
    return n == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
  };
  const ui_platform_upcalls saved = ui_platform_upcalls_install(options);
  _ui_set_display_type(2);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"GrLayeredOff";
  const ATOM atom = _uint_register_class(&wc);
  HWND top = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                             nullptr, nullptr, nullptr, nullptr);
  std::string said =
      uip_stderr_of([&] { EXPECT_EQ(_ui_gr_set_window_layered_size(top, 20, 20), -1); });
  EXPECT_NE(said.find("Not using layered windows for translucency"), std::string::npos) << said;
  options._ui_getenv_hidden = [](const char*) -> const char* { return nullptr; };
  ui_platform_upcalls_install(options);
  EXPECT_EQ(_ui_gr_set_window_layered_size(top, 20, 20), -1);
  EXPECT_EQ(_ui_gr_set_window_alpha(top, 100), -1);
  EXPECT_EQ(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  DestroyWindow(top);
  ui_platform_upcalls_install(saved);
  _ui_set_display_type(0);
}

}  // namespace
