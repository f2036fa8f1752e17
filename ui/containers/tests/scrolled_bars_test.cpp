// The ScrolledLayout with this layer's ScrollBar: the bars it makes through
// the kernel by class name are real ScrollBars, which take the layout's
// range, and a click on the real bar's lower arrow (which the pointer
// reaches: the bar lies above the layout it overlaps, windowless too) or
// the wheel scrolls the instances by a line, never past the top; in each
// display mode of the ScrollBar's tests.
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "sbar_fixture.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uiplatform/colors.h"
#include "uiplatform/keys.h"
#include "uistyles/styles.h"

namespace sbar_tests {

TEST_P(ScrollBarTest, AScrolledLayoutsBarsAreScrollBarsThatScrollIt) {
  static int count = 0;
  const std::string name = "scrolled" + std::to_string(++count);
  std::string names;
  for (int i = 0; i < 10; ++i) names += " \"r" + std::to_string(i) + "\"";
  const DBHandle d = dialog(name, "(Dialog " + name +
                                      " (Components (ScrolledLayout list)) (Resources (.Layout (Grid (Rows 1) (Cols 1)"
                                      " list))))\n(ScrLayout list (Components (Label row)) (Resources (.Names" +
                                      names + ") (.VisibleRows 3) (row.Label \"Row\")))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle list = find(d, "list");
  ASSERT_NE(list, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_get_class_id(list), UI_ScrolledLayout_Class);
  const DBHandle v = _ui_krn_get_sub_component(list, 0), h = _ui_krn_get_sub_component(list, 1);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  ASSERT_NE(h, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(v), UI_ScrollBar_Class);
  EXPECT_EQ(_ui_krn_get_class_id(h), UI_ScrollBar_Class);
  EXPECT_EQ(get(v, UI_orientation_Attr), 1) << "vertical";
  EXPECT_EQ(get(h, UI_orientation_Attr), 0) << "horizontal";
  const DBHandle r0 = find(d, "row.r0"), r1 = find(d, "row.r1");
  ASSERT_NE(r0, DB_HANDLE_ERROR);
  ASSERT_NE(r1, DB_HANDLE_ERROR);
  if (!windowed()) return;  // nothing is sized without graphics
  const int row_h = get(r0, UI_height_Attr);
  ASSERT_GT(row_h, 0);
  EXPECT_EQ(get(r1, UI_y_Attr), row_h) << "stacked";
  // The vertical bar runs from the content's height down to 0; its value
  // is the view's bottom edge.
  EXPECT_EQ(get(v, UI_min_integer_Attr), 10 * row_h);
  EXPECT_EQ(get(v, UI_page_intervals_Attr), 3 * row_h);
  EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h);
  EXPECT_EQ(get(v, UI_visible_Attr), 1) << "ten rows do not fit in three";
  EXPECT_EQ(get(h, UI_visible_Attr), 0) << "the rows fit across";

  // The real bar's own native parts: its two arrows, the lower one at its
  // bottom.
  const RECT up = part_rect(v, 0), down = part_rect(v, 1);
  EXPECT_GT(up.bottom - up.top, 0);
  EXPECT_EQ(down.bottom, get(v, UI_height_Attr));
  const int before = screen_point(r1, 0, 0).y;
  // A click on the lower arrow: one line (16) down the content.
  point_at(v, get(v, UI_width_Attr) / 2, get(v, UI_height_Attr) - 3);
  bind(v, {7});
  press(true);
  press(false);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Update=" + std::to_string(3 * row_h + 16)}));
  EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h + 16);
  EXPECT_EQ(screen_point(r1, 0, 0).y, before - 16) << "the instances moved up a line";
  EXPECT_EQ(get(r1, UI_y_Attr), row_h) << "within the work area they stay";
  // The wheel up, through the real bar: back a line, then held at the top.
  for (int turn = 0; turn < 2; ++turn) {
    DBHandle target = DB_HANDLE_ERROR;
    _ui_krn_mousewheel(r1, 0, 0, UI_KEY_ID_UP << 16, 1, &target);
    pump();
    EXPECT_EQ(target, list) << "the wheel reaches the ScrolledLayout";
    EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h) << turn;
    EXPECT_EQ(screen_point(r1, 0, 0).y, before) << turn;
  }
  // And down a line from the top.
  DBHandle target = DB_HANDLE_ERROR;
  _ui_krn_mousewheel(r1, 0, 0, UI_KEY_ID_DOWN << 16, 1, &target);
  pump();
  EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h + 16);
  EXPECT_EQ(screen_point(r1, 0, 0).y, before - 16);
}

// The scrolled area's colour of the style: a decorated ScrolledLayout
// left at the window colour takes it, and its frame paints the square
// between its two bars in it whatever the layout's own colour; one without
// decorations is only filled with its own.
TEST_P(ScrollBarTest, TheStylesScrolledAreaColoursTheLayoutAndTheCornerBetweenItsBars) {
  ASSERT_GE(_ui_style_load_file("scrolledred.sdf", 0, -1, "[ScrolledArea]\nBGColor = Red\n"), 0);
  constexpr int kRed = 9, kWindow = 20;
  struct Case {
    const char* resources;
    int background;  // what BackgroundColor reads
    int corner;      // the colour between the bars
  } const cases[] = {
      {"(.Style \"scrolledred.sdf\")", kRed, kRed},
      {"(.Style \"scrolledred.sdf\") (.Decorated 0)", kWindow, kWindow},  // no frame drawn
      {"(.Style \"scrolledred.sdf\") (.BackgroundColor 2)", 2, kRed},
      {"", kWindow, kWindow},
  };
  static int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    const std::string name = "corner" + std::to_string(++count);
    std::string said;
    // Both bars stay shown: the rows fit neither way or not.
    const DBHandle d = dialog(name, "(Dialog " + name +
                                        " (Components (ScrolledLayout list)) (Resources (.Layout (Grid (Rows 1)"
                                        " (Cols 1) list))))\n(ScrLayout list (Components (Label row)) (Resources"
                                        " (.Names \"r0\" \"r1\") (.VisibleRows 3) (.ScrollBarsWhenNeeded 0) " +
                                        c.resources + " (row.Label \"Row\")))",
                              &said);
    ASSERT_NE(d, DB_HANDLE_ERROR) << said;
    const DBHandle list = find(d, "list");
    ASSERT_NE(list, DB_HANDLE_ERROR);
    EXPECT_EQ(get(list, UI_background_color_Attr), c.background);
    if (!windowed()) continue;
    const DBHandle v = _ui_krn_get_sub_component(list, 0), h = _ui_krn_get_sub_component(list, 1);
    ASSERT_EQ(get(v, UI_visible_Attr), 1);
    ASSERT_EQ(get(h, UI_visible_Attr), 1);
    pump();
    // Just below the vertical bar, beside the horizontal one.
    auto** parts = static_cast<void**>(_ui_attr_retrieve_ptr(list, UI_class_parts_Attr));
    const HWND top = started_mode() == Mode::views ? _ui_view_root_host(static_cast<ui_view_t*>(parts[0]))->window
                                                   : GetAncestor(static_cast<HWND>(parts[0]), GA_ROOT);
    POINT corner = screen_point(v, get(v, UI_width_Attr) / 2, get(v, UI_height_Attr) + get(h, UI_height_Attr) / 2);
    ScreenToClient(top, &corner);
    plat::Pixels px;
    ASSERT_TRUE(plat::window_pixels(top, false, px));
    ASSERT_TRUE(corner.x >= 0 && corner.y >= 0 && corner.x < px.width && corner.y < px.height);
    const COLORREF want = _ui_color_to_rgb(c.corner);
    const uint32_t argb = 0xFF000000u | (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
    EXPECT_EQ(px.argb[static_cast<size_t>(corner.y * px.width + corner.x)], argb) << std::hex << argb;
    const std::string file = std::string(ZV_SNAP_DIR) + "/scrolled_corner_" +
                             (started_mode() == Mode::views ? "views_" : "windows_") + std::to_string(count) + ".png";
    EXPECT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
  }
}

}  // namespace sbar_tests
