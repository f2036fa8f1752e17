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

}  // namespace
}  // namespace tab_tests
