// The window-free placement rules of dialogs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "uicomponents/dialog_position.h"

namespace dialog_position_tests {

using A = ui_dlg_anchor;

// The offset kept follows from the anchor and from what fits. Near offset 950 plus extent 100
// passes 1000, so the far offset wins: 1000 - 10 - 100 = 890. Offsets 600 and 550 are close enough
// to centre: (1000 - 500) / 2 = 250. The 77 passed last comes back when both offsets are -1.
TEST(DialogPosition, ARememberedPositionFitsItsScreen) {
  struct Case {
    int near_offset, far_offset, extent, origin, screen;
    A anchor;
    int expect;
    const char* why;
  };
  const Case cases[] = {
      {-1, -1, 100, 0, 1000, A::near_edge, 77, "unknown offsets keep the coordinate"},
      {0, 0, 100, 1920, 1000, A::near_edge, 1920, "at the edge of a screen that is not at 0"},
      {0, -1, 100, 0, 1000, A::far_edge, 0, "a larger offset of 0"},
      {50, 850, 100, 0, 1000, A::near_edge, 50, "it fits"},
      {50, 850, 100, 200, 1000, A::far_edge, 250, "it fits, from the screen's origin"},
      {700, 700, 400, 0, 1000, A::near_edge, 300, "equal offsets centre"},
      {950, 10, 100, 0, 1000, A::near_edge, 890, "near anchor past the far edge keeps the far offset"},
      {700, 100, 400, 0, 1000, A::centre, 500, "centre anchor, far offset kept"},
      {600, 550, 500, 0, 1000, A::centre, 250, "offsets within 20 per cent centre"},
      {100, 700, 400, 0, 1000, A::far_edge, 100, "otherwise the near offset stays"},
      {100, 700, 1000, 0, 800, A::far_edge, 100, "too wide, near offset smaller"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_ui_dialog_remembered_axis(c.near_offset, c.far_offset, c.extent, c.origin, c.screen, c.anchor, 77),
              c.expect)
        << c.why;
  }
  // The codes read as a grid of three rows of three: the column gives the horizontal anchor and
  // the row the vertical one, so 9 is far to the right and 3 is near at the top.
  EXPECT_EQ(_ui_dialog_horz_anchor(5), A::centre);
  EXPECT_EQ(_ui_dialog_horz_anchor(9), A::far_edge);
  EXPECT_EQ(_ui_dialog_vert_anchor(3), A::near_edge);
  EXPECT_EQ(_ui_dialog_vert_anchor(8), A::far_edge);
  EXPECT_EQ(_ui_dialog_vert_anchor(6), A::centre);
}

// Within codes 1 to 9 the first and third column swap and the middle one stays; 0 and 12 lie
// outside that grid and come back unchanged.
TEST(DialogPosition, MirroringFlipsTheColumnOfScreenPlaces) {
  const std::pair<int, int> cases[] = {{1, 3}, {3, 1}, {2, 2}, {4, 6}, {5, 5}, {7, 9}, {9, 7}, {0, 0}, {12, 12}};
  for (auto [in, out] : cases) EXPECT_EQ(_ui_dialog_mirror_start_location(in), out) << in;
}

// A column flip changes the code by 2 and a row flip by 6. Code 10 at 950, 790 with a dialog of
// 200 by 200 fits neither way, so it becomes 18 at 750, 590. Code 17 turned into 11 lifts the
// dialog by half of the title's 12.
TEST(DialogPosition, APlaceAroundThePointerFlipsWhenItDoesNotFit) {
  const int monitor[4] = {0, 0, 1000, 800};
  struct Case {
    int code, px, py;
    ui_dlg_place expect;
    const char* why;
  };
  const Case cases[] = {
      {10, 100, 100, {100, 100, 10}, "pointer at the top left"},
      {12, 500, 300, {300, 300, 12}, "pointer at the right, it fits"},
      {12, 50, 300, {50, 300, 10}, "no room on the left: the column flips"},
      {10, 950, 300, {750, 300, 12}, "no room on the right: the column flips"},
      {11, 500, 760, {400, 560, 17}, "no room below: the row flips"},
      {17, 500, 20, {400, 20 - 6, 11}, "no room above: flips to the top middle, raised by half the title"},
      {10, 950, 790, {750, 590, 18}, "both flip"},
  };
  for (const Case& c : cases) {
    const ui_dlg_place p = _ui_dialog_pointer_place(c.code, c.px, c.py, 200, 200, monitor, 12);
    EXPECT_EQ(p.x, c.expect.x) << c.why;
    EXPECT_EQ(p.y, c.expect.y) << c.why;
    EXPECT_EQ(p.code, c.expect.code) << c.why;
  }
}

// The width is given without its decorations, so 4 + 6 are taken off as well, while the height is
// used as passed: centre x is 100 + 395 = 495, centre y is 70 + 280 = 350.
TEST(DialogPosition, ScreenPlacesAndPerMillePositions) {
  const int monitor[4] = {100, 50, 1000, 800};
  const ui_dlg_place centre = _ui_dialog_screen_place(5, 200, 220, 4, 6, monitor, 20);
  EXPECT_EQ(centre.x, 100 + (1000 - 6 - 4 - 200) / 2);
  EXPECT_EQ(centre.y, 50 + 20 + (800 - 220 - 20) / 2);
  const ui_dlg_place bottom_right = _ui_dialog_screen_place(9, 200, 220, 4, 6, monitor, 20);
  EXPECT_EQ(bottom_right.x, 100 + 790);
  EXPECT_EQ(bottom_right.y, 50 + 20 + 560);
  const ui_dlg_place top_left = _ui_dialog_screen_place(1, 200, 220, 4, 6, monitor, 20);
  EXPECT_EQ(top_left.x, 100);
  EXPECT_EQ(top_left.y, 70);
  struct Case {
    int per_mille;
    A point;
    int expect;
  };
  const Case cases[] = {{-1, A::near_edge, UI_POS_UNSET},
                        {500, A::centre, 100 + 500 - 101},
                        {0, A::near_edge, 100},
                        {1000, A::far_edge, 100 + 1000 - 201},
                        {333, A::near_edge, 100 + 333}};
  for (const Case& c : cases) EXPECT_EQ(_ui_dialog_absolute_pos(c.per_mille, 100, 1000, 201, c.point), c.expect);
}

// The result is 1 once the place was moved. The caller supplies the list of taken places, so each
// result has to be added before the next call; without the second entry the third dialog would
// stop at 320, 225.
TEST(DialogPosition, CascadingStepsAwayFromDialogsAtThePlace) {
  std::vector<std::pair<int, int>> open;
  std::vector<std::pair<int, int>> placed;
  for (int i = 0; i < 3; ++i) {
    int x = 300, y = 200;
    EXPECT_EQ(_ui_dialog_cascade(&x, &y, 20, 25, open), i > 0 ? 1 : 0);
    open.emplace_back(x, y);
    placed.emplace_back(x, y);
  }
  EXPECT_EQ(placed, (std::vector<std::pair<int, int>>{{300, 200}, {320, 225}, {340, 250}}));
  // Only strictly within a step; an unset coordinate stays.
  int x = 320, y = 200;
  // The x distance is exactly one step of 20, which no longer counts as being at the same place,
  // even though y is equal.
  EXPECT_EQ(_ui_dialog_cascade(&x, &y, 20, 25, {{300, 200}}), 0);
  x = UI_POS_UNSET;
  EXPECT_EQ(_ui_dialog_cascade(&x, &y, 20, 25, {{UI_POS_UNSET, 200}}), 0);
  EXPECT_EQ(x, UI_POS_UNSET);
}

}  // namespace dialog_position_tests
