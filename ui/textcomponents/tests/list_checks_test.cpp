// What a check list shows and does under the pointer: a box per item in
// the item's state, the header's check-all box that checks all or, when
// all are checked, unchecks all; the focus rectangle and the Label of an
// empty List; the redraw that paints at once on older systems.
#include "list_fixture.h"
#include "plat/sysinfo.h"
#include "plat/wm_input.h"
#include "uicomponents/display_flags.h"
#include "uikernel/relations.h"
#include "uiplatform/uint.h"

namespace list_tests {
namespace {

constexpr int kUpdateAction = 7, kSelectAction = 3, kCheckWidth = 581;

std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}
void hear(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  std::string line = reinterpret_cast<intptr_t>(action) == kUpdateAction ? "Update" : "Select";
  for (int s : ListTest::ints(c, UI_item_states_Attr)) line += " " + std::to_string(s);
  heard().push_back(line);
}
void listen(DBHandle l) {
  heard().clear();
  for (int action : {kUpdateAction, kSelectAction})
    _ui_krn_add_action_callback(l, action, hear, reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
}

void click_at(DBHandle l, int x, int y) {
  POINT corner{};
  shown_in(l, &corner);
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(corner.x + x, corner.y + y);
  pump();
  plat::inject_button(VK_LBUTTON, true);
  pump();
  plat::inject_button(VK_LBUTTON, false);
  pump();
}

// The colours across a box: its pixels along the middle line (but the
// row's first, where a focused row's focus rectangle runs).
std::vector<uint32_t> strip(const Picture& p, int x, int y, int width) {
  std::vector<uint32_t> out;
  for (int k = 1; k < width; ++k) out.push_back(p.at(x + k, y));
  return out;
}

// Everything in the List's top window painted again.
void redraw(DBHandle l) {
  POINT corner{};
  RedrawWindow(GetAncestor(shown_in(l, &corner), GA_ROOT), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN);
  pump();
}

int row_middle(DBHandle l, int i) {
  return ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) +
         i * ListTest::get(l, kCellHeight) + ListTest::get(l, kCellHeight) / 2;
}

const std::string kChecks = "(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " +
                            texts({"one\t1", "two\t2", "three\t3"}) +
                            ") (l.ListType 3) (l.ColumnLabel \"Name\tSize\") (l.TabStops 8) ";

TEST_F(ListTest, EachItemShowsItsCheckBoxAndTheHeaderAllOfThem) {
  const DBHandle l = list(kChecks + "(l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const int kStates[] = {1, 0, 1};
  std::string said;
  ASSERT_EQ(modify(l, {UI_item_states_Attr, 3, word(kStates)}, &said), 0) << said;
  const int left = get(l, UI_left_decor_dim_Attr), box = get(l, kCheckWidth);
  ASSERT_GT(box, 4);
  const int header_y = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) / 2;
  Picture p = snap(l);
  const auto checked = strip(p, left, row_middle(l, 0), box);
  const auto unchecked = strip(p, left, row_middle(l, 1), box);
  EXPECT_NE(checked, unchecked);
  EXPECT_EQ(strip(p, left, row_middle(l, 2), box), checked);
  // The header's box: mixed, then all checked, then none.
  std::vector<std::vector<uint32_t>> all = {strip(p, left, header_y, box)};
  listen(l);
  click_at(l, left + box / 2, header_y);
  EXPECT_EQ(ints(l, UI_item_states_Attr), (std::vector<int>{1, 1, 1}));
  all.push_back(strip(snap(l), left, header_y, box));
  click_at(l, left + box / 2, header_y);
  EXPECT_EQ(ints(l, UI_item_states_Attr), (std::vector<int>{0, 0, 0}));
  p = snap(l);
  all.push_back(strip(p, left, header_y, box));
  EXPECT_EQ(heard(), (std::vector<std::string>{"Update 1 1 1", "Update 0 0 0"}));
  EXPECT_NE(all[0], all[1]);
  EXPECT_NE(all[1], all[2]);
  EXPECT_NE(all[0], all[2]);
  EXPECT_EQ(strip(p, left, row_middle(l, 0), box), unchecked);
}

TEST_F(ListTest, APressOnACheckBoxTogglesItAndSelectsOnlyWhereThePolicySaysSo) {
  struct Case {
    const char* policy;
    std::vector<std::string> want;
  };
  const Case cases[] = {{"1", {"Update 0 1 0"}}, {"4", {"Update 0 1 0", "Select 0 1 0"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.policy);
    const DBHandle l = list(kChecks + "(l.SelectionPolicy " + k.policy + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    listen(l);
    click_at(l, get(l, UI_left_decor_dim_Attr) + get(l, kCheckWidth) / 2, row_middle(l, 1));
    wait_ms(1000);
    EXPECT_EQ(heard(), k.want);
    EXPECT_EQ(ints(l, UI_selected_items_Attr),
              k.want.size() > 1 ? std::vector<int>{1} : std::vector<int>{});
  }
}

TEST_F(ListTest, TheFocusedItemWearsAFocusRectangleWhenTheCuesShow) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, 1}, &said), 0) << said;
  ASSERT_EQ(_ui_krn_set_focus(l), 0);
  const int edge_x = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr) - 2;
  const int top = get(l, UI_top_decor_dim_Attr) + get(l, kCellHeight);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  // The cues hidden: nothing but the background at the row's right edge.
  _ui_comp_set_display_bit3(l, 0);
  redraw(l);
  EXPECT_EQ(snap(l).at(edge_x, top + get(l, kCellHeight) / 2), plain);
  _ui_comp_set_display_bit3(l, 1);
  redraw(l);
  const Picture p = snap(l);
  int dotted = 0;
  for (int y = top; y < top + get(l, kCellHeight); ++y) dotted += p.at(edge_x + 1, y) != plain;
  EXPECT_GT(dotted, 0);
  // Rows without the focus have none.
  for (int y = top + get(l, kCellHeight) + 1; y < top + 2 * get(l, kCellHeight) - 1; ++y)
    EXPECT_EQ(p.at(edge_x + 1, y), plain) << y;
}

TEST_F(ListTest, AFocusedHeadingFramesItsLabel) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ") (l.GroupNames \"g\") " +
                          "(l.GroupLabels \"Group\") (l.GroupItems \"a\") (l.VisibleRows 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kGroupHeight = 585, kGroup = 0x10000000;
  std::string said;
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, kGroup}, &said), 0) << said;
  ASSERT_EQ(_ui_krn_set_focus(l), 0);
  pump();
  const auto band = [&] {
    const Picture p = snap(l);
    std::vector<uint32_t> out;
    const int top = get(l, UI_top_decor_dim_Attr);
    for (int y = top; y < top + get(l, kGroupHeight); ++y)
      for (int x = 0; x < get(l, UI_width_Attr); ++x) out.push_back(p.at(x, y));
    return out;
  };
  _ui_comp_set_display_bit3(l, 1);
  redraw(l);
  const std::vector<uint32_t> framed = band();
  // The focus on an item leaves the heading plain.
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, 1}, &said), 0) << said;
  redraw(l);
  const std::vector<uint32_t> plain = band();
  EXPECT_NE(framed, plain);
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, kGroup}, &said), 0) << said;
  redraw(l);
  EXPECT_EQ(band(), framed);
}

TEST_F(ListTest, AListWithoutLabelsShowsItsLabelCentred) {
  const DBHandle l = list("(l.Label \"Nothing here\") (l.VisibleRows 5) (l.Width 200)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const Picture p = snap(l);
  const uint32_t plain = rgb_of(get(l, UI_background_color_Attr));
  // Ink left and right of the middle in equal reach, none near the edges.
  int first = -1, last = -1;
  const int w = get(l, UI_width_Attr), h = get(l, UI_height_Attr);
  for (int x = 0; x < w; ++x)
    for (int y = get(l, UI_top_decor_dim_Attr) + 1; y < h - get(l, UI_bottom_decor_dim_Attr) - 1;
         ++y)
      if (p.at(x, y) != plain && x > get(l, UI_left_decor_dim_Attr) + 1 &&
          x < w - get(l, UI_right_decor_dim_Attr) - 1) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs((first + last) / 2 - w / 2), 3);
  EXPECT_GT(first, 20);
}

// The items' redraw before 6.2 reaches the window at once; from 6.2 on it
// waits for the next paint. The suite runs once more with 6.1.
TEST_F(ListTest, TheRedrawPaintsAtOnceOnlyBeforeVersion62) {
  if (_ui_sysdep_index() != 2) GTEST_SKIP() << "views always wait for the paint";
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionVisible 1) (l.SelectionPolicy 1)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const Picture before = snap(l);
  const int x = get(l, UI_width_Attr) - get(l, UI_right_decor_dim_Attr) - 3;
  ASSERT_NE(before.at(x, row_middle(l, 1)), rgb_of(26));
  POINT corner{};
  shown_in(l, &corner);
  // The press selects and redraws; the picture is taken before any
  // further message is handled.
  plat::inject_mouse_move(corner.x + x, corner.y + row_middle(l, 1));
  pump();
  plat::inject_button(VK_LBUTTON, true);
  MSG m{};
  while (PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
  }
  Picture now = before;
  const HWND top = GetAncestor(shown_in(l, &corner), GA_ROOT);
  ASSERT_TRUE(plat::window_pixels(top, false, now.px));
  const bool at_once = _uint_get_os_version() < 6.2;
  EXPECT_EQ(now.at(x, row_middle(l, 1)) == rgb_of(26), at_once) << _uint_get_os_version();
  plat::inject_button(VK_LBUTTON, false);
  EXPECT_EQ(snap(l).at(x, row_middle(l, 1)), rgb_of(26));
}

}  // namespace
}  // namespace list_tests
