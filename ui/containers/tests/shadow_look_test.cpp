// The Shadow as the window system shows it and as the pointer reaches it:
// the associate's picture on it, its resize marks and the three outlines
// judged from the pixels of the dialog's window (pictures kept as PNG
// files beside the test program), and the clicks it takes from its
// associate.
#include <cstring>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "shadow_fixture.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/view_tree.h"

namespace shadow_tests {
namespace {

using Sbar = sbar_tests::ScrollBarTest;

// The dialog's picture, and where a component's corner lies in it.
struct picture {
  plat::Pixels px;
  bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < px.width && y < px.height; }
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= px.width || y >= px.height) return 0;
    return px.argb[static_cast<size_t>(y * px.width + x)];
  }
};

HWND top_window(DBHandle c) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (sbar_tests::started_mode() == Mode::views)
    return _ui_view_root_host(static_cast<ui_view_t*>(p[0]))->window;
  HWND w = static_cast<HWND>(p[0]);
  return IsWindow(w) != FALSE ? GetAncestor(w, GA_ROOT)
                              : GetAncestor(_uint_vwin_get_parent(w), GA_ROOT);
}

// A point of component c in the top-level window's client area.
POINT in_top(DBHandle c, HWND top, int x, int y) {
  POINT pt = Sbar::screen_point(c, x, y);
  ScreenToClient(top, &pt);
  return pt;
}

picture snap(HWND top, const std::string& name, bool settle = true) {
  if (settle) pump();
  picture out;
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  if (!name.empty()) {
    const std::string file = std::string(ZV_SNAP_DIR) + "/shadow_" +
                             (sbar_tests::started_mode() == Mode::views ? "views_" : "windows_") +
                             name + ".png";
    EXPECT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
  }
  return out;
}

uint32_t argb(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
uint32_t inverted(uint32_t pixel) { return pixel ^ 0x00FFFFFFu; }

// The pixels of a frame of the given thickness around {x, y, w, h} (top
// level client coordinates) against the same pixels before: inverted on
// the frame, unchanged just inside and just outside it.
void expect_frame(const picture& before, const picture& now, int x, int y, int w, int h, int t) {
  SCOPED_TRACE("frame " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
               "x" + std::to_string(h));
  // What the dialog's window holds of the outline.
  const auto on = [&](int px, int py) {
    if (now.holds(px, py)) {
      EXPECT_EQ(now.at(px, py), inverted(before.at(px, py))) << px << "," << py;
    }
  };
  const auto off = [&](int px, int py) {
    if (now.holds(px, py)) {
      EXPECT_EQ(now.at(px, py), before.at(px, py)) << px << "," << py;
    }
  };
  for (int i = 0; i < w; ++i) {
    for (int k = 0; k < t; ++k) {
      on(x + i, y + k);
      on(x + i, y + h - 1 - k);
    }
  }
  for (int j = t; j < h - t; ++j) {
    for (int k = 0; k < t; ++k) {
      on(x + k, y + j);
      on(x + w - 1 - k, y + j);
    }
  }
  for (const auto& p : {std::pair{x + t, y + t}, std::pair{x + w / 2, y + h / 2},
                        std::pair{x - 1, y - 1}, std::pair{x + w, y + h}})
    off(p.first, p.second);
}

TEST_P(ShadowTest, AClickOverAPushButtonIsTheShadowsNeverTheButtons) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  bind(s, {UI_LButtonArm_Action, UI_LButtonDisarm_Action});
  bind(a, {UI_Activate_Action});
  Sbar::point_at(a, 20, 10);
  Sbar::press(true);
  Sbar::press(false);
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"LButtonArm", "LButtonDisarm"}));
  // Once the shadow lets go, the button is the button again.
  EXPECT_EQ(modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("b")), "");
  Sbar::point_at(a, 20, 10);
  Sbar::press(true);
  Sbar::press(false);
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"Activate"}));
}

// The shadow shows its associate's picture (a Label's with the parent's
// background it lets show), with the eight mark squares in the highlight
// colour when asked for; another associate gives the first its own
// picture back.
TEST_P(ShadowTest, TheShadowShowsItsAssociateAndItsResizeMarks) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  DBHandle d = DB_HANDLE_ERROR, a = DB_HANDLE_ERROR, s = DB_HANDLE_ERROR;
  int w = 0, h = 0;
  HWND top = nullptr;
  picture plain;
  POINT o{};
  // The button last: the rest of the case goes on with it.
  for (const char* kind : {"Label", "PushButton"}) {
    SCOPED_TRACE(kind);
    d = make(std::string("(") + kind + " a) (PushButton b)",
             "(.Layout (Grid (Rows 1) (Cols 1 1) a b)) (a.Label \"Go\") (b.Label \"Stop\")");
    ASSERT_NE(d, DB_HANDLE_ERROR);
    a = find(d, "a");
    // Its own size, as the layout gave it.
    w = get(a, UI_width_Attr), h = get(a, UI_height_Attr);
    ASSERT_GE(w, 12);
    ASSERT_GE(h, 12);
    top = top_window(a);
    plain = snap(top, "");
    o = in_top(a, top, 0, 0);
    s = add_shadow(d, "s", "a");
    ASSERT_NE(s, DB_HANDLE_ERROR);
    const picture shadowed = snap(top, std::string("over_") + kind);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(shadowed.at(o.x + x, o.y + y), plain.at(o.x + x, o.y + y)) << x << "," << y;
    }
  }
  if (GetParam() == Mode::windows) {
    ASSERT_EQ(_ui_krn_class_modify(s, UI_show_resize_marks_Attr, 1, 0), 0);
    const picture marked = snap(top, "resize_marks");
    const uint32_t highlight = argb(GetSysColor(COLOR_HIGHLIGHT));
    // Squares of four pixels at the corners and the middles of the edges.
    const int mx = (w + 1) / 2 - 2, my = (h + 1) / 2 - 2;
    const int corners[8][2] = {{0, 0},      {mx, 0},    {w - 4, 0},  {0, my},
                               {w - 4, my}, {0, h - 4}, {mx, h - 4}, {w - 4, h - 4}};
    for (const auto& c : corners) {
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
          EXPECT_EQ(marked.at(o.x + c[0] + x, o.y + c[1] + y), highlight)
              << c[0] + x << "," << c[1] + y;
      }
    }
    // Elsewhere the button shows as it was.
    for (const auto& p : {std::pair{4, 4}, std::pair{w / 2, h / 2}, std::pair{mx - 1, 1},
                          std::pair{mx + 4, 1}, std::pair{1, my + 4}, std::pair{w - 5, h - 1}})
      EXPECT_EQ(marked.at(o.x + p.first, o.y + p.second), plain.at(o.x + p.first, o.y + p.second))
          << p.first << "," << p.second;
    ASSERT_EQ(_ui_krn_class_modify(s, UI_show_resize_marks_Attr, 0, 0), 0);
  }
  // Over b, the shadow gives a its window back.
  EXPECT_EQ(modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("b")), "");
  if (GetParam() == Mode::windows) {
    auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(a, UI_class_parts_Attr));
    const auto window = static_cast<HWND>(p[0]);
    EXPECT_NE(IsWindow(window) != FALSE ? IsWindowVisible(window) : _uint_vwin_is_visible(window),
              FALSE);
  }
  const picture back = snap(top, "");
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(back.at(o.x + x, o.y + y), plain.at(o.x + x, o.y + y)) << x << "," << y;
  }
}

// Each outline inverts the screen under it, so that drawing it again takes
// it away: the rubber band and the resize outline one pixel wide, the move
// outline two.
TEST_P(ShadowTest, EachOutlineInvertsTheScreenUnderItAndGoesAgain) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "outlines show with windows only";
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  const int w = get(a, UI_width_Attr), h = get(a, UI_height_Attr);
  ASSERT_GE(w, 20);
  ASSERT_GE(h, 16);
  const HWND top = top_window(a);
  const POINT o = in_top(a, top, 0, 0);
  Sbar::point_at(a, 3, 2);
  const picture before = snap(top, "");
  // The rubber band from the pointer, following it.
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_band_Op), 0);
  Sbar::point_at(a, w - 5, h - 4);
  expect_frame(before, snap(top, "rubber_band", false), o.x + 3, o.y + 2, w - 8, h - 6, 1);
  int rect[4] = {};
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_band_Op, rect), 0);
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{3, 2, w - 8, h - 6}));
  EXPECT_EQ(snap(top, "").px.argb, before.px.argb);
  // The move outline: the shadow's rectangle, moved with the pointer.
  Sbar::point_at(a, 3, 2);
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_move_Op), 0);
  expect_frame(before, snap(top, ""), o.x, o.y, w, h, 2);
  Sbar::point_at(a, 7, 5);
  expect_frame(before, snap(top, "move_outline"), o.x + 4, o.y + 3, w, h, 2);
  char* names[2] = {};
  int offset[2] = {};
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_move_Op, &names[0], &names[1], rect, offset), 0);
  freemem(names[0]);
  freemem(names[1]);
  EXPECT_EQ(snap(top, "").px.argb, before.px.argb);
  // The resize outline from the bottom-right mark: the associate's
  // rectangle, anchored at its top-left corner.
  const int ax = get(a, UI_x_Attr), ay = get(a, UI_y_Attr);
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_resize_Op, 2 | 8), 0);
  expect_frame(before, snap(top, ""), o.x, o.y, w, h, 1);
  Sbar::point_at(a, w - 6, h - 5);
  expect_frame(before, snap(top, "resize_outline"), o.x, o.y, w - 6, h - 5, 1);
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_resize_Op, rect), 0);
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{ax, ay, w - 6, h - 5}));
  EXPECT_EQ(snap(top, "").px.argb, before.px.argb);
}

}  // namespace
}  // namespace shadow_tests

namespace shadow_tests {
namespace {

// The outlines of _RectangleList are drawn on the shadow in the pen's
// colour, one pixel wide, leaving what lies inside; clear_area draws them
// again in the brush's.
TEST_P(ShadowTest, TheRectangleListIsOutlinedOnTheShadowAndClearedAgain) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "outlines show with windows only";
  const DBHandle d = two_buttons();
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle s = find(d, "s"), a = find(d, "a");
  const HWND top = top_window(a);
  const POINT o = in_top(a, top, 0, 0);
  const picture before = snap(top, "");
  auto* list = static_cast<int*>(xar_alloc(2, 4 * sizeof(int), 1));
  ASSERT_NE(list, nullptr);
  const int rects[2][4] = {{2, 2, 10, 8}, {14, 3, 6, 6}};
  std::memcpy(list, rects, sizeof rects);
  ASSERT_EQ(_ui_krn_class_modify(s, UI_rectangle_list_Attr, static_cast<void*>(list), 0), 0);
  const picture drawn = snap(top, "rectangle_list", false);
  for (const auto& r : rects) {
    for (int x = r[0]; x < r[0] + r[2]; ++x) {
      EXPECT_EQ(drawn.at(o.x + x, o.y + r[1]), 0xFF000000u) << x;
      EXPECT_EQ(drawn.at(o.x + x, o.y + r[1] + r[3] - 1), 0xFF000000u) << x;
    }
    for (int y = r[1]; y < r[1] + r[3]; ++y) {
      EXPECT_EQ(drawn.at(o.x + r[0], o.y + y), 0xFF000000u) << y;
      EXPECT_EQ(drawn.at(o.x + r[0] + r[2] - 1, o.y + y), 0xFF000000u) << y;
    }
    EXPECT_EQ(drawn.at(o.x + r[0] + 2, o.y + r[1] + 2), before.at(o.x + r[0] + 2, o.y + r[1] + 2));
  }
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_clear_area_Op), 0);
  const picture cleared = snap(top, "", false);
  for (const auto& r : rects) {
    EXPECT_EQ(cleared.at(o.x + r[0], o.y + r[1]), 0xFFFFFFFFu);
    EXPECT_EQ(cleared.at(o.x + r[0] + r[2] - 1, o.y + r[1] + r[3] - 1), 0xFFFFFFFFu);
  }
  _ui_attr_modify_value(s, UI_rectangle_list_Attr, static_cast<void*>(nullptr));
  xar_free(&list);
}

// A layout container lends the shadow its own window: the container goes
// on painting through its own procedure while its children take no input,
// and gets its window back once the shadow lets go.
TEST_P(ShadowTest, ALayoutContainerPaintsOnUnderItsShadowAndGetsItsWindowBack) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  std::string messages;
  const DBHandle d =
      make("(SubLayout box)", "(.Layout (Grid (Rows 1) (Cols 1) box))", &messages,
           "(Layout box (Components (PushButton pa) (PushButton pb)) (Resources (.Layout (Grid "
           "(Rows 1) (Cols 1 1) pa pb)) (pa.Label \"A\") (pb.Label \"B\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle box = find(d, "box"), pa = find(d, "pa");
  const HWND top = top_window(pa);
  const picture plain = snap(top, "");
  const DBHandle s = add_shadow(d, "s", "box");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  bind(pa, {UI_Activate_Action});
  // Repainted whole, the container shows as before.
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(box, UI_class_parts_Attr));
  if (GetParam() == Mode::windows)
    InvalidateRect(static_cast<HWND>(p[2] != nullptr ? p[2] : p[0]), nullptr, TRUE);
  const picture covered = snap(top, "over_layout");
  EXPECT_EQ(covered.px.argb, plain.px.argb);
  Sbar::point_at(pa, 5, 5);
  Sbar::press(true);
  Sbar::press(false);
  EXPECT_EQ(take_seen(), std::vector<std::string>{});
  EXPECT_EQ(modify(s, UI_component_Attr, reinterpret_cast<intptr_t>("")), "");
  Sbar::point_at(pa, 6, 5);
  Sbar::press(true);
  Sbar::press(false);
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"Activate"}));
}

// The event loop's own step: each message taken through the toolkit's
// wait, where its message filter sees it. A message the filter swallows
// needs another behind it, or the wait would go on.
void loop_pump() {
  MSG m{};
  for (int n = 0; n < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE; ++n) {
    LRESULT result = 0;
    _uint_krn_process_event(nullptr, nullptr, &result);
  }
  ShadowTest::run_actions();
}
void loop_point_at(DBHandle c, int x, int y) {
  const POINT pt = Sbar::screen_point(c, x, y);
  plat::inject_mouse_move(pt.x, pt.y);
  loop_pump();
}
// With AlwaysAllowEvents the band takes every event of the program through
// the toolkit's message filter: the move goes on over another dialog.
TEST_P(ShadowTest, AlwaysAllowEventsMovesTheBandOverOtherWindows) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  std::string messages;
  const DBHandle d =
      make("(PushButton a)", "(.Layout (Grid (Rows 1) (Cols 1) a)) (a.Label \"Go\")", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle other =
      make("(PushButton o)", "(.Layout (Grid (Rows 1) (Cols 1) o)) (o.Label \"Other\")");
  ASSERT_NE(other, DB_HANDLE_ERROR);
  const DBHandle a = find(d, "a"), o = find(other, "o");
  // The other dialog away from the first, at the screen's corner.
  SetWindowPos(top_window(o), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  const DBHandle s = add_shadow(d, "s", "a", UI_always_allow_events_Attr, 1);
  ASSERT_NE(s, DB_HANDLE_ERROR);
  loop_point_at(a, 3, 2);
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_move_Op), 0);
  int start[4] = {};
  ASSERT_EQ(_ui_krn_class_inquire(s, UI_rectangle_Attr, start, 0), 0);
  const POINT from = Sbar::screen_point(a, 3, 2), to = Sbar::screen_point(o, 5, 5);
  loop_point_at(o, 5, 5);
  int moved[4] = {};
  ASSERT_EQ(_ui_krn_class_inquire(s, UI_rectangle_Attr, moved, 0), 0);
  EXPECT_EQ(moved[0], start[0] + to.x - from.x);
  EXPECT_EQ(moved[1], start[1] + to.y - from.y);
  char* names[2] = {};
  int rect[4] = {}, offset[2] = {};
  ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_move_Op, &names[0], &names[1], rect, offset), 0);
  freemem(names[0]);
  freemem(names[1]);
}

// The band's filter swallows the wheel: a scroll bar of the other dialog,
// focused and under the pointer, keeps its value while a move band runs,
// and turns with the same notch once the band is over.
TEST_P(ShadowTest, AlwaysAllowEventsSwallowsTheWheelWhileTheBandRuns) {
  if (!windowed()) GTEST_SKIP() << "no wheel without graphics";
  std::string messages;
  const DBHandle d =
      make("(PushButton a)", "(.Layout (Grid (Rows 1) (Cols 1) a)) (a.Label \"Go\")", &messages);
  ASSERT_NE(d, DB_HANDLE_ERROR) << messages;
  const DBHandle other =
      make("(ScrollBar sb)",
           "(.Layout (Grid (Rows 1) (Cols 1) sb)) (sb.Orientation 1) (sb.MinInteger 0) "
           "(sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) (sb.Integer 50) "
           "(sb.LineIntervals 2) (sb.Length 200)",
           &messages);
  ASSERT_NE(other, DB_HANDLE_ERROR) << messages;
  const DBHandle a = find(d, "a"), sb = sbar_tests::item_height_20(find(other, "sb"));
  SetWindowPos(top_window(sb), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  const DBHandle s = add_shadow(d, "s", "a", UI_always_allow_events_Attr, 1);
  ASSERT_NE(s, DB_HANDLE_ERROR);
  // A notch, then a motion behind it: a swallowed message leaves the
  // loop's wait something to take.
  const auto turn = [&] {
    plat::inject_wheel(-120);
    loop_point_at(sb, 10, 11);
    loop_point_at(sb, 10, 10);
  };
  for (const bool banding : {true, false}) {
    SCOPED_TRACE(banding ? "while the band runs" : "after the band");
    _ui_focus_update(sb);
    loop_point_at(a, 3, 2);
    if (banding) {
      ASSERT_EQ(_ui_krn_class_do_operation(s, UI_start_move_Op), 0);
    }
    loop_point_at(sb, 10, 10);
    const int before = get(sb, UI_integer_Attr);
    turn();
    if (banding) {
      EXPECT_EQ(get(sb, UI_integer_Attr), before) << "the wheel reached the bar";
      char* names[2] = {};
      int rect[4] = {}, offset[2] = {};
      ASSERT_EQ(_ui_krn_class_do_operation(s, UI_end_move_Op, &names[0], &names[1], rect, offset),
                0);
      freemem(names[0]);
      freemem(names[1]);
    } else {
      EXPECT_NE(get(sb, UI_integer_Attr), before) << "the wheel never turns the bar";
    }
  }
}

}  // namespace
}  // namespace shadow_tests
