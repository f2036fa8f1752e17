// The DrawingArea made from resource texts in each display mode: its
// drawing size, its drawing operations judged from the window system's
// pixels (and from capture_image), and the pointer input with the actions
// it fires.
#include <cstring>

#include "da_fixture.h"
#include "rtlcore/memmgr.h"

namespace da_tests {
namespace {

constexpr int kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255);
constexpr uint32_t kRedPixel = argb(255, 0, 0), kBluePixel = argb(0, 0, 255);

TEST_P(DrawingAreaTest, TheCursorPositionIsUnsetBeforeAnyPointerEvent) {
  const DBHandle da = area();
  ASSERT_NE(da, DB_HANDLE_ERROR);
  int point[2] = {7, 7};
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, point), 0);
  EXPECT_EQ(point[0], -1);
  EXPECT_EQ(point[1], -1);
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_cursor_pos_Op, nullptr), -1);
}

TEST_P(DrawingAreaTest, TheDrawingSizeFollowsTheResourcesAndTheParentsResize) {
  const DBHandle da = area("(da.DrawingWidth 120) (da.DrawingHeight 80)");
  ASSERT_NE(da, DB_HANDLE_ERROR);
  EXPECT_EQ(get(da, UI_width_Attr), 120);
  EXPECT_EQ(get(da, UI_height_Attr), 80);
  int w = 0, h = 0;
  EXPECT_EQ(_ui_krn_do_operation(da, UI_get_naked_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
  // A new width is asked of the parent; once it resized the component the
  // attribute holds the width the drawing has.
  EXPECT_EQ(modify(da, UI_drawing_width_Attr, 150), "");
  pump();
  EXPECT_EQ(get(da, UI_width_Attr), 150);
  EXPECT_EQ(get(da, UI_drawing_width_Attr), 150);
  EXPECT_EQ(get(da, UI_drawing_height_Attr), 80);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NoGraphics, DrawingAreaTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, DrawingAreaTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, DrawingAreaTest, ::testing::Values(Mode::views));

}  // namespace da_tests
