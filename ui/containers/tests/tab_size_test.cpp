// The Tab's size from its pages and its buttons: a plain page stack fills
// the whole Tab, a decorated Tab wraps its buttons into balanced rows
// around the page, and a collapsable one follows the selected page.
#include <algorithm>

#include "tab_fixture.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/grid.h"
#include "uiresources/genclass_methods.h"
#include "uistyles/styles.h"

namespace tab_tests {
namespace {

// p1's button is the widest.
TEST_P(TabTest, APageStackIsAsLargeAsItsLargestPage) {
  const DBHandle t = tab(kThree, nullptr, "p1 p2 p3",
                         {" (bp1.Label \"A rather long label for a button\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle p1 = find(t, "p1"), p2 = find(t, "p2"), p3 = find(t, "p3");
  EXPECT_EQ(get(t, UI_visible_lines_Attr), 0);
  const Box whole = box(t);
  EXPECT_EQ(box(p1), (Box{0, 0, whole.w, whole.h})) << "the page is the whole Tab";
  const int widest = std::max({get(p1, UI_min_width_Attr), get(p2, UI_min_width_Attr),
                               get(p3, UI_min_width_Attr)});
  const int tallest = std::max({get(p1, UI_min_height_Attr), get(p2, UI_min_height_Attr),
                                get(p3, UI_min_height_Attr)});
  EXPECT_GE(whole.w, widest);
  EXPECT_GE(whole.h, tallest);
  EXPECT_EQ(get(t, UI_min_width_Attr), widest);
  EXPECT_EQ(get(t, UI_min_height_Attr), tallest);
  EXPECT_EQ(button(t, 0), (Box{0, 0, 0, 0})) << "no buttons";
}

// p1 is the tallest page, p3 the widest: a collapsable Tab with a fixed
// width keeps p3's width and follows the selected page's height.
TEST_P(TabTest, ACollapsableTabFollowsTheSelectedPagesHeight) {
  page_buttons = 4;
  const DBHandle t =
      tab(std::string(kThree) + "(t.Collapsable 1) (t.FixedWidth 1)", nullptr, "p1 p2 p3",
          {"", "", " (bp3.Label \"The widest page of the three\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  if (GetParam() == Mode::none) GTEST_SKIP() << "pages have no size without graphics";
  const int tall = box(t).h, wide = box(t).w;
  EXPECT_EQ(box(find(t, "p1")).h, tall);
  ui_instance_methods* m = _ui_krn_get_methods(t);
  m->mnemonic(t, u't');
  pump();
  ASSERT_EQ(selected(t), "p2");
  EXPECT_LT(box(t).h, tall) << "the short page's height";
  EXPECT_EQ(box(t).w, wide) << "the widest page's width";
  EXPECT_EQ(box(find(t, "p2")), (Box{0, 0, box(t).w, box(t).h}));
  m->mnemonic(t, u'o');
  pump();
  ASSERT_EQ(selected(t), "p1");
  EXPECT_EQ(box(t).h, tall);
  EXPECT_EQ(box(t).w, wide);
}

// Long labels over narrow pages: the buttons wrap into rows; SizeByContents
// widens the Tab for one row of whole labels; TruncateLabel lets the
// labels shrink so that one row holds the buttons at the pages' width.
TEST_P(TabTest, LabelsWidenOrShrinkTheStripAsAsked) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "buttons are measured with graphics";
  struct StripCase {
    const char* resources;
    bool one_row;
    bool whole_labels;  // every button as long as its label asks
  } const cases[] = {
      {"", false, true},
      {"(t.SizeByContents 1)", true, true},
      {"(t.TruncateLabel 1)", true, false},
  };
  const std::vector<std::string> labels = {"&First long label", "&Second long label",
                                           "&Third long label"};
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.resources);
    const DBHandle t =
        tab(std::string(kThree) + "(t.Decorated 1) " + c.resources, nullptr, "p1 p2 p3", {}, labels);
    ASSERT_NE(t, DB_HANDLE_ERROR);
    EXPECT_EQ(get(t, UI_visible_lines_Attr) == 1, c.one_row) << get(t, UI_visible_lines_Attr);
    EXPECT_GE(box(t).w, get(t, UI_min_width_Attr));
    int* lengths = nullptr;
    ASSERT_EQ(_ui_attr_retrieve(t, UI_tab_button_widths_Attr, &lengths), 3) << "the labels' own lengths";
    const int preferred = lengths[0] + lengths[1] + lengths[2];
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += button(t, i).w;
    if (c.whole_labels) {
      EXPECT_GE(sum, preferred) << "no label cut";
    } else {
      EXPECT_LT(sum, preferred) << "the labels gave way";
      EXPECT_LE(button(t, 2).right(), box(t).w);
    }
    if (c.one_row) {
      EXPECT_EQ(button(t, 1).x, button(t, 0).right());
      EXPECT_EQ(button(t, 2).x, button(t, 1).right());
    }
    close_dialogs();
  }
}

// A collapsable Tab's share in its dialog's grid follows the selected
// page: a page whose grid cannot grow in a direction makes the Tab's row
// (or column) fixed, unless that would leave the dialog without any share
// there; a sizeable page gives back the resource's share.
TEST_P(TabTest, ACollapsableTabsShareInTheGridFollowsItsPage) {
  struct GridCase {
    const char* name;
    const char* dialog_grid;  // the dialog's components and grid
    int rows_with_fixed_page;  // the Tab's row share on the fixed page
  } const cases[] = {
      {"beside a sizeable row", "(Tab t p1 p2) (PushButton s)) (Resources (.Layout (Grid (Rows 1 1) (Cols 1) t s))", 0},
      {"alone in the dialog", "(Tab t p1 p2)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))", 1},
  };
  int count = 0;
  for (const GridCase& g : cases) {
    SCOPED_TRACE(g.name);
    const std::string name = "tabgrid" + std::to_string(++count);
    const std::string text =
        "(Dialog " + name + " (Components " + g.dialog_grid +
        " (t.Names \"p1\" \"p2\") (t.Collapsable 1)))"
        " (Layout p1 (Components (PushButton b1)) (Resources (.Layout (Grid (Rows 1) (Cols 1) b1)) (.Label \"&One\")))"
        " (Layout p2 (Components (PushButton b2)) (Resources (.Layout (Grid (Rows 0) (Cols 1) b2)) (.Label \"&Two\")))";
    std::string said;
    const DBHandle d = dialog(name, text, &said);
    ASSERT_NE(d, DB_HANDLE_ERROR) << said;
    const DBHandle t = find(d, "t");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(d, UI_layout_Attr));
    ASSERT_NE(grid, nullptr);
    const auto shares = [&] {
      return std::pair{_ui_grid_get_sizeability(grid, t, 0), _ui_grid_get_sizeability(grid, t, 1)};
    };
    EXPECT_EQ(shares(), std::pair(1, 1)) << "the first page grows both ways";
    _ui_krn_get_methods(t)->mnemonic(t, u't');
    pump();
    ASSERT_EQ(selected(t), "p2");
    EXPECT_EQ(shares(), std::pair(1, g.rows_with_fixed_page));
    _ui_krn_get_methods(t)->mnemonic(t, u'o');
    pump();
    ASSERT_EQ(selected(t), "p1");
    EXPECT_EQ(shares(), std::pair(1, 1)) << "the resource's share again";
    EXPECT_EQ(said.find("sizeability"), std::string::npos) << said;
  }
}

// The style under a shown Tab changes (as when the visual style is
// switched): the colour refresh measures the page frame's margins again,
// and the page moves in by the new margins.
TEST_P(TabTest, AStyleChangeSeenByTheColourRefreshMovesThePage) {
  if (GetParam() == Mode::none) GTEST_SKIP() << "only a realized Tab refreshes";
  ASSERT_GE(_ui_style_load_file("tabwideframe.sdf", 0, -1,
                                "[TabTopPage]\nContentMargins = 9, 11, 13, 15\n"),
            0);
  const DBHandle t = tab(std::string(kThree) + "(t.Decorated 1)", nullptr, "p1 p2 p3",
                         {" (bp1.Label \"A page wide enough for every button\")"});
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle p1 = find(t, "p1");
  const auto dims = [&] {
    return std::vector<int>{get(t, UI_left_decor_dim_Attr), get(t, UI_top_decor_dim_Attr),
                            get(t, UI_right_decor_dim_Attr), get(t, UI_bottom_decor_dim_Attr)};
  };
  ASSERT_NE(dims(), (std::vector<int>{9, 11, 13, 15})) << "the default style's frame";
  // The style changes under the Tab, not through its class.
  const char* wide = "tabwideframe.sdf";
  ASSERT_EQ(_ui_attr_modify(t, UI_comp_style_Attr, wide, 0), 0);
  EXPECT_EQ(_ui_krn_refresh_colors(t, 2), 1);
  pump();
  EXPECT_EQ(dims(), (std::vector<int>{9, 11, 13, 15}));
  const Box page = box(p1), whole = box(t);
  EXPECT_EQ(page.x, 9) << "inside the new frame";
  EXPECT_EQ(whole.w - page.right(), 13);
  EXPECT_EQ(whole.h - page.bottom(), 15);
}

}  // namespace
}  // namespace tab_tests
