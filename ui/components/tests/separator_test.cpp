// The Separator: its part by orientation and parent, its length in
// characters of its font, its height in a popup, and its refused changes.
#include "comp_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"

namespace comp_tests {
namespace {

using SeparatorTest = CompTest;

// A row adds one Separator under a ToolBar, the Layout or a MenuPane and checks its part twice: as
// the style lookup gives it, and as the drawing record holds it after a foreground draw.
// Orientation 1 is vertical and 0 horizontal; under the MenuPane both lead to the same part.
TEST_P(SeparatorTest, ThePartFollowsOrientationAndParent) {
  const DBHandle menu = add(dlg_, "menu", "MenuPane");
  const DBHandle bar = add(dlg_, "bar", "ToolBar");
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  struct Row {
    DBHandle parent;
    int orientation;
    const char* part;
  } const rows[] = {
      {bar, 1, "ToolBarVertSeparator"}, {layout_, 1, "SeparatorVert"},  {menu, 1, "MenuSeparator"},
      {bar, 0, "ToolBarHorzSeparator"}, {layout_, 0, "SeparatorHorz"}, {menu, 0, "MenuSeparator"},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string name = "s" + std::to_string(n++);
    const DBHandle s = add(row.parent, name.c_str(), "Separator", {kOrientation, row.orientation});
    ASSERT_NE(s, DB_HANDLE_ERROR);
    EXPECT_EQ(separator_style_part(s), part_id(row.part)) << name;
    // Records left by adding the component or by the row before are dropped, so the size check
    // below counts this draw alone.
    drawing().clear();
    const int area[4] = {1, 0, 20, 9};
    int gc = 1;
    ASSERT_EQ(_ui_krn_draw_foreground(s, &gc, area), 0);
    ASSERT_EQ(drawing().size(), 1u);
    EXPECT_EQ(drawing()[0].part, part_id(row.part));
    // The part's band, 2 thick, centred across the area.
    const bool vertical = get(s, kOrientation) == 1;
    // The area reads as left 1, top 0, width 20, height 9. Vertical: 1 + (20 - 2) / 2 = 10 from
    // the left, with the top unchanged. Horizontal: (9 - 2) / 2 = 3 in whole numbers from the top,
    // with the left unchanged.
    EXPECT_EQ(drawing()[0].rect[0], vertical ? 10 : 1) << name;
    EXPECT_EQ(drawing()[0].rect[1], vertical ? 0 : 3) << name;
    // The row {menu, 1} asks for a vertical Separator and still reads back 0, which is why the
    // band check above takes the orientation from the component and not from the row.
    if (row.parent == menu) {
      EXPECT_EQ(get(s, kOrientation), 0) << "menus hold horizontal separators";
      const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(s, kOrientation, 1, 0), -1); });
      EXPECT_NE(err.find("Cannot modify Orientation of a Separator within a MenuPane: " + name + "@dlg"),
                std::string::npos)
          << err;
    }
  }
}

// Measures Separators of length 10 lying, standing and inside a popup, then checks that length and
// font are fixed once the dialog has been placed. The expected sizes come from the font's own
// metrics, so they follow whichever font the platform supplies.
TEST_P(SeparatorTest, ItsLengthCountsCharactersOfItsFont) {
  fonts_start();
  const DBHandle font = _ui_krn_font_by_id(0);
  ASSERT_NE(font, DB_HANDLE_ERROR);
  const int cw = _ui_font_char_width(font), line = _ui_font_height(font);
  // With a character width of 0, 10 * cw would be 0 as well and the size checks would say nothing
  // about the length.
  ASSERT_GT(cw, 0);
  const DBHandle horizontal = add(layout_, "h", "Separator", {kLength, 10});
  const DBHandle vertical = add(layout_, "v", "Separator", {kLength, 10, kOrientation, 1});
  for (DBHandle s : {horizontal, vertical}) set(s, kFont, static_cast<int>(font));
  int size[2] = {};
  ASSERT_EQ(_ui_krn_get_size(horizontal, size, nullptr), 0);
  EXPECT_EQ(size[0], 10 * cw);
  EXPECT_EQ(size[1], 2) << "the part's thickness";
  // Upright, the two sides swap: the length runs down in size[1] and the thickness of 2 goes
  // across in size[0].
  ASSERT_EQ(_ui_krn_get_size(vertical, size, nullptr), 0);
  EXPECT_EQ(size[1], 10 * cw);
  EXPECT_EQ(size[0], 2);
  // In a popup the height grows by half a line.
  const DBHandle menu = add(dlg_, "menu", "MenuPane");
  set(menu, kPopupAncestor, static_cast<int>(menu));  // its own popup root
  const DBHandle popup = add(menu, "p", "Separator", {kLength, 10});
  set(popup, kFont, static_cast<int>(font));
  ASSERT_EQ(_ui_krn_in_popup(popup), 1);
  ASSERT_EQ(_ui_krn_get_size(popup, size, nullptr), 0);
  // The half line is a whole-number division: a line of 15 gives 2 + 7 = 9.
  EXPECT_EQ(size[1], 2 + line / 2);

  // Late changes of length and font are refused.
  place(0, 0);
  // The length was accepted at creation; after place() the same attribute is refused with -1.
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(horizontal, kLength, 3, 0), -1); });
  EXPECT_NE(err.find("Cannot modify Length after managing Separator: h@dlg"), std::string::npos) << err;
  // The font is changed here through an operation and not as an attribute, and that path has a
  // refusal text of its own.
  const std::string font_err =
      stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(horizontal, 2121, "Sans", 0, 12.0), -1); });
  EXPECT_NE(font_err.find("Cannot change the font after managing Separator: h@dlg"), std::string::npos) << font_err;
  fonts_stop();
}

INSTANTIATE_TEST_SUITE_P(Modes, SeparatorTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           // The names are Display0Virtual, Display2Virtual and Display2Real. The
                           // display number alone would give two modes the same name, which
                           // GoogleTest does not accept.
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
