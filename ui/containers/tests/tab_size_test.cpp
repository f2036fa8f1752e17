// The Tab's size from its pages and its buttons: a plain page stack fills
// the whole Tab, a decorated Tab wraps its buttons into balanced rows
// around the page, and a collapsable one follows the selected page.
#include <algorithm>

#include "tab_fixture.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"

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

}  // namespace
}  // namespace tab_tests
