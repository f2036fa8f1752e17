// The MenuPane's measurement and layout, measured with the real items, the
// Classic style and the system's fonts: separators that take no space, the
// scroll bar of ScrollBarsWhenNeeded, the anchors, columns with a separator
// each, and a menu with nothing to show.
#include "menu_fixture.h"
#include "uiplatform/services.h"
#include "uiresources/instances.h"

namespace menu_tests {
namespace {

constexpr int kItemHeight = 658;

int low(int entry) { return entry & 0xFFFF; }

TEST_P(MenuTest, SeparatorsAtTheEndsOrInARunTakeNoSpace) {
  item("s0", "Separator");
  item("a", "PushButton", u"Alpha");
  item("s1", "Separator");
  item("s2", "Separator");
  item("b", "PushButton", u"Beta");
  item("s3", "Separator");
  post(menu_, 100, 100);
  ASSERT_EQ(get(menu_, UI_managed_Attr), 1);
  const std::vector<int> entries = ints(menu_, kItemHeight);
  ASSERT_EQ(entries.size(), 6U);
  const int standard = low(entries[1]);
  EXPECT_GT(standard, 0);
  EXPECT_EQ(low(entries[4]), standard);
  // Only the last separator of the run between the items shows.
  EXPECT_EQ(low(entries[0]), 0);
  EXPECT_EQ(low(entries[2]), 0);
  EXPECT_GT(low(entries[3]), 0);
  EXPECT_EQ(low(entries[5]), 0);
  const DBHandle s2 = _ui_krn_find_in_device(dlg_, "s2");
  const DBHandle b = _ui_krn_find_in_device(dlg_, "b");
  // The items stack from the top of the frame without gaps.
  EXPECT_EQ(get(s2, UI_y_Attr) + low(entries[3]), get(b, UI_y_Attr));
}

TEST_P(MenuTest, ScrollBarsWhenNeededClipsToTheVisibleRows) {
  struct Case {
    int items;
    bool bar;
  };
  for (const Case c : {Case{8, false}, Case{10, true}}) {
    SCOPED_TRACE(c.items);
    TearDown();
    SetUp();
    _ui_attr_modify_int(menu_, UI_scroll_bars_when_needed_Attr,
                        reinterpret_cast<const void*>(intptr_t{1}));
    for (int i = 0; i < c.items; ++i)
      item(("i" + std::to_string(i)).c_str(), "PushButton", u"Item");
    const std::string said = post(menu_, 100, 100);
    const std::vector<int> entries = ints(menu_, kItemHeight);
    ASSERT_EQ(entries.size(), static_cast<size_t>(c.items));
    const int standard = low(entries[0]);
    const DBHandle bar = _ui_krn_get_sub_component(menu_, 16);
    int area = get(menu_, UI_height_Attr);
    if (c.bar) {
      ASSERT_NE(bar, DB_HANDLE_ERROR) << said;
      EXPECT_STREQ(db_key_name(bar), ".MenuPaneScrollBar") << said;
      EXPECT_EQ(get(bar, UI_width_Attr), _ui_get_scrollbar_width());
      EXPECT_EQ(get(menu_, UI_vert_scroll_width_Attr), _ui_get_scrollbar_width());
      EXPECT_EQ(get(bar, UI_page_intervals_Attr), 8);
      EXPECT_EQ(get(menu_, UI_vert_scroll_Attr), 0);
      area = get(bar, UI_height_Attr);
      EXPECT_EQ(area, 8 * standard);
    } else {
      EXPECT_EQ(bar, DB_HANDLE_ERROR);
      EXPECT_EQ(get(menu_, UI_vert_scroll_width_Attr), 0);
      EXPECT_EQ(get(menu_, UI_vert_scroll_Attr), -1);
      EXPECT_GE(area, 8 * standard);
    }
  }
}

TEST_P(MenuTest, AnchorsPlaceTheMenuAroundThePoint) {
  item("a", "PushButton", u"Anchored");
  struct Case {
    int anchor, dx_halves, dy_halves;  // offsets in halves of the size
  };
  for (const Case c : {Case{1, 0, 0}, Case{5, -1, -1}, Case{9, -2, -2}}) {
    SCOPED_TRACE(c.anchor);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_set_component_anchor_pos_Op, 800, 500, c.anchor), 0);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_popup_Op), 0);
    const int w = get(menu_, UI_width_Attr), h = get(menu_, UI_height_Attr);
    EXPECT_EQ(get(menu_, UI_x_Attr), 800 + c.dx_halves * w / 2);
    EXPECT_EQ(get(menu_, UI_y_Attr), 500 + c.dy_halves * h / 2);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
}

TEST_P(MenuTest, AMenuWithNothingVisibleIsNotPosted) {
  const DBHandle a = item("a", "PushButton", u"Hidden");
  _ui_attr_modify_int(a, UI_visible_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  const std::string said = post(menu_, 100, 100);
  EXPECT_NE(said.find("No visible children found in menu <"), std::string::npos) << said;
  EXPECT_NE(said.find("Cannot post menu."), std::string::npos) << said;
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  EXPECT_EQ(get(menu_, UI_width_Attr), 0);
  EXPECT_EQ(get(menu_, UI_height_Attr), 0);
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
}

TEST_P(MenuTest, EachColumnBreakHasASeparatorOfItsOwnAndAllGoWithTheMenu) {
  // A low monitor splits a wrapping menu of 20 items into columns.
  plat::set_monitors({plat::Monitor{{0, 0, 1920, 120}, {0, 0, 1920, 120}}});
  _ui_attr_modify_int(menu_, UI_wrap_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  for (int i = 0; i < 20; ++i) item(("i" + std::to_string(i)).c_str(), "PushButton", u"Wrapped");
  post(menu_, 10, 10);
  const int columns = get(menu_, UI_visible_lines_Attr);
  ASSERT_GE(columns, 3);
  std::vector<std::string> names;
  for (int slot = 17; slot < 17 + columns - 1; ++slot) {
    const DBHandle sep = _ui_krn_get_sub_component(menu_, slot);
    ASSERT_NE(sep, DB_HANDLE_ERROR) << slot;
    names.push_back(db_key_name(sep));
    EXPECT_EQ(get(sep, UI_width_Attr), 2);
  }
  EXPECT_EQ(names.front(), ".MenuPaneSep0");
  EXPECT_EQ(names.back(), ".MenuPaneSep" + std::to_string(columns - 2));
  EXPECT_LE(get(menu_, UI_height_Attr), 120);
  ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  std::vector<DBHandle> parts;
  _ui_krn_get_sub_components(menu_, &parts);
  for (size_t slot = 16; slot < parts.size(); ++slot)
    EXPECT_EQ(db_key_is_valid(parts[slot]), 0) << slot;
}

}  // namespace
}  // namespace menu_tests
