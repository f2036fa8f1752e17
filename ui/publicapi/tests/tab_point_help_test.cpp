// The pick step of point help on a real, decorated Tab: a point on one of
// its buttons hands on the page of that button (its VisibleNames entry
// when the item shows another page), any other point the Tab itself.
#include <string>

#include "pubapi_fixture.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/tools.h"

using pubapi_tests::Mode;

namespace {

class TabPointHelpTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam())); }
};

struct Spot {
  int item;  // the button's centre, or -1 for a point below every button
  const char* handed_on;
};

TEST_P(TabPointHelpTest, APointOnAButtonHandsOnItsPage) {
  const std::string text =
      "(Dialog tabhelp (Components (Tab t p1 p2)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t)) "
      "(t.Decorated 1))) "
      "(Layout p1 (Components (PushButton b1)) (Resources (.Layout (Grid (Rows 1) (Cols 1) b1)) "
      "(.Label \"One\") (b1.Label \"A page wide enough for both buttons\"))) "
      "(Layout p2 (Components (PushButton b2)) (Resources (.Layout (Grid (Rows 1) (Cols 1) b2)) "
      "(.Label \"Two\")))";
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("tabhelp", "tabhelp.res", text.c_str()), 0) << capture.text();
  ASSERT_EQ(ui_manage_device("tabhelp"), 0) << capture.text();
  const DBHandle t = _ui_mgr_find_component("tabhelp", "t");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  int centre[2][2] = {};
  for (int i = 0; i < 2; ++i) {
    int r[4] = {};
    ASSERT_EQ(_ui_krn_class_do_operation(t, UI_item_index_inquire_Op, i, UI_rectangle_Attr, r, 0), 0);
    EXPECT_GT(r[2], 0);
    centre[i][0] = r[0] + r[2] / 2;
    centre[i][1] = r[1] + r[3] / 2;
  }
  const Spot spots[] = {{0, "p1"}, {1, "p2"}, {-1, "t"}};
  for (const Spot& s : spots) {
    const int x = s.item >= 0 ? centre[s.item][0] : centre[0][0];
    const int y = s.item >= 0 ? centre[s.item][1] : _ui_attr_retrieve_int(t, UI_height_Attr) - 2;
    EXPECT_EQ(_ui_point_help_tab_page("tabhelp", t, "t", x, y), s.handed_on) << s.item;
  }
  ui_unmanage_device("tabhelp");
  ui_destroy_device("tabhelp");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, TabPointHelpTest, ::testing::Values(Mode::windows));
