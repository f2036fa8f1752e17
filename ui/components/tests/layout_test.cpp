// The Layout under the kernel: its engine sizing grids of children from
// their needs, placing them in their cells by their attachments, passing
// size changes up, holding them back while _Redraw is off, animating a
// show; in display modes 0 and 2, with virtual child windows on and off.
#include "comp_fixture.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/wm_input.h"

namespace comp_tests {
namespace {

using LayoutTest = CompTest;

// Columns start from their preferred sizes, and the difference to the given width is shared by
// weight. In the first row 50 - 30 = 20 is spare and weights 1, 1, 2 give 5, 5 and 10. In the
// second, 10 over three columns is 3 each, and the pixel left over goes to the first. In the
// third, the column of weight 0 keeps its 10 while the others share 11 as 6 and 5. In the last, 15
// missing pixels take 5 from each.
TEST_P(LayoutTest, SpareAndMissingSpaceFollowWeightsAndMinima) {
  struct Row {
    std::vector<int> weights, preferred, minima;
    int width;
    std::vector<int> sizes;
  } const rows[] = {
      {{1, 1, 2}, {10, 10, 10}, {0, 0, 0}, 50, {15, 15, 20}},
      {{1, 1, 1}, {10, 10, 10}, {0, 0, 0}, 40, {14, 13, 13}},
      {{1, 0, 1}, {10, 10, 10}, {0, 0, 0}, 41, {16, 10, 15}},
      {{1, 1, 1}, {20, 20, 20}, {10, 12, 14}, 30, {10, 12, 14}},  // below the minima: every column its minimum
      {{1, 1, 1}, {20, 20, 20}, {10, 10, 10}, 45, {15, 15, 15}},  // shrinking shares the slack
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    // The placements recorded for the previous row go first, so that the positions read below
    // belong to this one.
    resizes().clear();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "b" + std::to_string(i);
      box(name.c_str(), row.preferred[i], 8, 0, i, 1, 1, row.minima[i], 8, row.weights[i]);
    }
    // The height equals that of the boxes, so the rows of the grid have nothing to share and only
    // the columns are under test.
    place(row.width, 8);
    EXPECT_EQ(columns(), row.sizes);
    // Columns lie side by side without gaps, so a child starts at the sum of the sizes before it;
    // for the first row that is 0, 15 and 30.
    int x = 0;
    for (int i = 0; i < 3; ++i) {
      const placed* p = placed_of("b" + std::to_string(i));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->x, x) << i;
      x += row.sizes[i];
    }
    // The next row makes boxes of the same names with other needs. The grid, the old children and
    // the Layout's managed state therefore have to go, or the old columns would take part in the
    // next result.
    EXPECT_EQ(_ui_krn_do_operation(layout_, 2288), 0) << "reset grid";
    for (int i = 0; i < 3; ++i) _ui_krn_delete_component(layout_, ("b" + std::to_string(i)).c_str());
    _ui_krn_unmanage(layout_);
  }
}

TEST_P(LayoutTest, SpansHiddenChildrenAndEmptyColumns) {
  // A child spanning two columns with a need of 11 asks 6 and 5.
  box("wide", 11, 5, 0, 0, 2);
  // a and b need 2 pixels each, less than their share of the wide child, so the span alone decides
  // the columns: 11 is split into 6 and 5, the odd pixel going to the first. The two rows of 5
  // make the height of 10.
  box("a", 2, 5, 1, 0);
  box("b", 2, 5, 1, 1);
  place(0, 0);
  EXPECT_EQ(columns(), (std::vector<int>{6, 5}));
  EXPECT_EQ(get(layout_, kWidth), 11);
  EXPECT_EQ(get(layout_, kHeight), 10);

  // A column whose only child is hidden takes no spare space; shown again it does.
  const DBHandle c = box("c", 4, 5, 1, 2);
  set(c, kVisible, 0);
  // The columns need 6 + 5 = 11 of 31, and the spare 20 goes to the two visible ones as 10 each:
  // 16 and 15. The hidden child's own 4 pixels are dropped too, so its column is 0.
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 31, 10), 0);
  EXPECT_EQ(columns(), (std::vector<int>{16, 15, 0}));
  set(c, kVisible, 1);
  // Now the needs are 6 + 5 + 4 = 15 and 16 is spare: 5 for each column and the pixel left over
  // for the first, which gives 12, 10 and 9.
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 31, 10), 0);
  EXPECT_EQ(columns(), (std::vector<int>{12, 10, 9}));
}

TEST_P(LayoutTest, AnEmptyColumnWithAWeightTakesSpareSpace) {
  box("a", 10, 5, 0, 0);
  box("b", 10, 5, 0, 2);
  // The box in column 2 is what makes the grid three columns wide. The check also guards the
  // direct access to cols[1] below.
  ASSERT_EQ(grid()->ncols, 3) << "the middle column stays empty";
  // No child can give this column a weight, so it is set in the grid itself, and before the Layout
  // is placed, since that is when the spare space is shared out.
  grid()->cols[1].sizeability = 1;
  place(50, 5);
  EXPECT_EQ(columns()[1], 10) << "the empty column shares the spare 30";
}

TEST_P(LayoutTest, AttachmentsPlaceAChildInItsCell) {
  // The cell is 40 wide and the child 30, which leaves 10. Attached on the right alone the child
  // starts at 10, on neither side it is centred at 5, on the left alone it starts at 0, and on
  // both sides it is stretched to 40. Top and bottom are attached in every row, so the height goes
  // from 10 to the full 20.
  struct Row {
    int left, right;
    int x, w;
  } const rows[] = {{0, 1, 10, 30}, {0, 0, 5, 30}, {1, 0, 0, 30}, {1, 1, 0, 40}};
  for (const Row& row : rows) {
    resizes().clear();
    const DBHandle b = box("b", 30, 10, 0, 0);
    set(b, kAttachLeft, row.left);
    set(b, kAttachRight, row.right);
    set(b, kAttachTop, 1);
    set(b, kAttachBottom, 1);
    place(40, 20);
    const placed* p = placed_of("b");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, row.x) << row.left << row.right;
    EXPECT_EQ(p->w, row.w) << row.left << row.right;
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(p->h, 20);
    // The name is used again in the next row, so the child is deleted and the Layout unmanaged
    // before the loop goes on.
    _ui_krn_delete_component(layout_, "b");
    _ui_krn_unmanage(layout_);
  }
}

TEST_P(LayoutTest, ACollapsableLayoutReportsItsChildrensMinimum) {
  // The box prefers 30 by 10 and can shrink to 12 by 4. The Layout passes both on as its own until
  // Collapsable is turned off below; then its minimum rises to 30 by 10, and a parent can no
  // longer squeeze it.
  box("a", 30, 10, 0, 0, 1, 1, 12, 4);
  int size[2] = {}, minimum[2] = {};
  ASSERT_EQ(_ui_krn_get_size(layout_, size, minimum), 0);
  EXPECT_EQ(size[0], 30);
  EXPECT_EQ(minimum[0], 12);
  EXPECT_EQ(minimum[1], 4);
  set(layout_, kCollapsable, 0);
  ASSERT_EQ(_ui_krn_get_size(layout_, size, minimum), 0);
  EXPECT_EQ(minimum[0], 30) << "the preferred size is the minimum";
  EXPECT_EQ(minimum[1], 10);
}

// Forty columns of 1000 add up to 40000, more than a signed 16-bit size can hold. The Layout's
// width stops at 32767 while the columns keep their full 1000, so the limit applies to the sum and
// not to the needs.
TEST_P(LayoutTest, ABigGridIsWideNotNegative) {
  for (int i = 0; i < 40; ++i) box(("b" + std::to_string(i)).c_str(), 1000, 10, 0, i);
  place(0, 0);
  EXPECT_EQ(get(layout_, kWidth), 32767);
  for (int c = 0; c < grid()->ncols; ++c) EXPECT_EQ(grid()->cols[c].geom[1], 1000);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 32767, 10), 0);
  // The last column would begin at 39 * 1000 = 39000, which wrapped to signed 16 bits would be
  // -26536; a negative x here would show such a wrap.
  const placed* last = placed_of("b39");
  ASSERT_NE(last, nullptr);
  EXPECT_GE(last->x, 0) << "positions are clamped, not wrapped";
}

TEST_P(LayoutTest, AChildGrowingDuringPlacementStopsItAndTheResizePlacesAgain) {
  box("a", 10, 5, 0, 0);
  box("b", 10, 5, 0, 1);
  place(20, 5);
  resizes().clear();
  // Set only after the first placement, so that a grows during the resize below and not while the
  // grid is first laid out.
  g_grower = "a";
  // The Layout resized from above: a grows while placed, the Layout stops
  // placing (b is not reached with the stale sizes) and the change goes up.
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 20, 5), 0);
  // Only the children placed by that one resize are listed, since the records were cleared before
  // it. A "b" in the list would mean that placing went on with the old columns.
  std::vector<std::string> order;
  for (const placed& p : resizes()) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"a"}));
  EXPECT_EQ(get(layout_, kWidth), 25) << "the Layout took its new size";
  // This second resize, at the new width, is what places b: a has grown from 10 to 15, so b starts
  // at 15 and ends at 25.
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 25, 5), 0);
  EXPECT_EQ(placed_of("b")->x, 15);
}

TEST_P(LayoutTest, RedrawOffHoldsChangesBack) {
  const DBHandle a = box("a", 10, 5, 0, 0);
  place(10, 5);
  // While _Redraw is off a child's change is only noted: the Layout sets its _WasResized mark and
  // stays 10 wide. Turning _Redraw on again settles the debt in one go, clearing the mark and
  // taking the child's 30.
  ASSERT_EQ(_ui_krn_modify(layout_, kRedraw, 0, 0), 0);
  set(a, kInitWidth, 30);
  // Setting the child's wanted width does not reach the parent by itself; this call reports it.
  ASSERT_EQ(_ui_krn_child_changed(a), 0);
  EXPECT_EQ(get(layout_, kWasResized), 1);
  EXPECT_EQ(get(layout_, kWidth), 10);
  ASSERT_EQ(_ui_krn_modify(layout_, kRedraw, 1, 0), 0);
  EXPECT_EQ(get(layout_, kWasResized), 0);
  EXPECT_EQ(get(layout_, kWidth), 30);
}

TEST_P(LayoutTest, OperationsAddSubGridsComponentsAndRefuseLateChanges) {
  // After the name and the class come pairs of attribute and value, closed by a single 0; the
  // closing 0 must be there, as the callee has no other sign of where the list ends.
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, "side", "SubGrid", 429, 0, 430, 0, 0), 0);
  EXPECT_NE(_ui_grid_find_subgrid(grid(), "side", nullptr), nullptr);
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, "x", "Slider", 429, 0, 430, 1, 0), 0);
  // Both start at -1, so an operation that returned 0 without filling them in would fail the
  // checks. The sub-grid and x lie side by side, which makes one row and two columns.
  int rows = -1, cols = -1;
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2213, nullptr, &rows, &cols), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 2);
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, nullptr, "Slider", 0), -1); });
  EXPECT_NE(err.find("Layout AddComponent: New component name is NULL"), std::string::npos) << err;
  // Placing manages the Layout, and from then on the attributes tried below are refused with -1.
  place(0, 0);
  const std::string late = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(layout_, kRows, 3, 0), -1); });
  EXPECT_NE(late.find("Cannot modify Rows after managing Layout: "), std::string::npos) << late;
  EXPECT_EQ(_ui_krn_modify(layout_, 524, 1, 0), -1) << "SystemFunction from 0";
}

TEST_P(LayoutTest, AReparentedChildLeavesItsOldGridAndJoinsTheNewOne) {
  // A second Layout in the same dialog; the operation is sent to the new parent, which finds the
  // child by name and takes it over.
  const DBHandle other = add(dlg_, "other", "Layout");
  const DBHandle b = box("b", 10, 5, 0, 0);
  box("c", 10, 5, 0, 1);
  place(0, 0);
  EXPECT_EQ(get(layout_, kWidth), 20);
  ASSERT_EQ(_ui_krn_do_operation(other, 2368, "b", 429, 0, 430, 0, 0), 0);
  EXPECT_EQ(_ui_krn_get_db_parent(b), other);
  EXPECT_EQ(_ui_grid_has_component(grid(), b), 0);
  // The new parent had no child before, so its grid is fetched only after the move, and checked
  // for null before use.
  auto* theirs = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(other, kLayoutAttr));
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(_ui_grid_has_component(theirs, b), 1);
  // The child is gone from one grid and present in the other, and the old parent drops from 20 to
  // the 10 that c needs without being asked to.
  EXPECT_EQ(get(layout_, kWidth), 10) << "the old parent sized itself again";
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(other, 2368, "nobody", 0), -1); });
  EXPECT_NE(err.find("Layout ReparentComponent: Could not find component named <nobody>"), std::string::npos) << err;
}

TEST_P(LayoutTest, ACopyTakesTheSourcesClassAndItsPlace) {
  const DBHandle b = box("b", 12, 5, 0, 0);
  place(0, 0);
  // The source is named by device and component, followed by the new name and then the attribute
  // pairs closed by 0. The source is left where it is, so both end up in the grid.
  ASSERT_EQ(_ui_krn_do_operation(layout_, 2087, "dlg", "b", "b2", 429, 0, 430, 1, 0), 0);
  const DBHandle copy = _ui_krn_find_in_device(dlg_, "b2");
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_db_parent(copy), layout_);
  EXPECT_EQ(_ui_krn_get_class_id(copy), kBoxClass);
  EXPECT_EQ(_ui_grid_has_component(grid(), b), 1);
  EXPECT_EQ(_ui_grid_has_component(grid(), copy), 1) << "placed by its grid position";
  // Here an unknown source is reported by message while the operation still returns 0, unlike the
  // reparenting above, which returns -1. A caller cannot rely on the result, hence the separate
  // check that no b3 was made.
  const std::string err =
      stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(layout_, 2087, "dlg", "none", "b3", 0), 0); });
  EXPECT_NE(err.find("Layout CopyComponent: Could not find component named <none> in device <dlg>"), std::string::npos)
      << err;
  EXPECT_EQ(_ui_krn_find_in_device(dlg_, "b3"), DB_HANDLE_ERROR);
}

TEST_P(LayoutTest, AnArrowNobodyTakesTurnsOnceAndEndsWhereItBegan) {
  box("a", 10, 5, 0, 0);
  const DBHandle a = _ui_krn_find_in_device(dlg_, "a");
  box("b", 10, 5, 0, 1);
  offers().clear();
  // The class method is called directly, so the walk can be started from a without a window or the
  // focus.
  const ui_instance_methods* m = _ui_krn_get_methods(layout_);
  // The key's id sits above the low 16 bits, and an offer is recorded as the child's name and that
  // id, so "b:4" is this arrow offered to b. The result -1 says that no child took it.
  EXPECT_EQ(m->call_accelerator(layout_, a, 4 << 16), -1);
  // Left from a wraps to b, then a; back at b the walk turns to Up, which
  // leaves the grid.
  EXPECT_EQ(offers(), (std::vector<std::string>{"b:4", "a:4", "b:6"}));
  offers().clear();
  EXPECT_EQ(m->call_accelerator(layout_, a, 'x'), -1) << "not an arrow";
  EXPECT_TRUE(offers().empty());
}

TEST_P(LayoutTest, ATitleBarLayoutLetsItsParentTakeThePointer) {
  if (GetParam().display == 0) GTEST_SKIP() << "hit tests need windows";
  box("a", 10, 5, 0, 0);
  place(10, 5);
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(layout_, kClassParts));
  ASSERT_NE(parts, nullptr);
  EXPECT_NE(SendMessageW(parts[0], WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  // Written through the attribute call and not _ui_krn_modify, which refuses to change this
  // attribute from 0 once the Layout is managed, as it is here.
  ASSERT_EQ(_ui_attr_modify_int(layout_, 524, reinterpret_cast<const void*>(1)), 0);  // SystemFunction: title bar
  // HTTRANSPARENT makes Windows go on to the window below in the same thread, so a press on the
  // Layout reaches its parent as if the Layout were not there.
  EXPECT_EQ(SendMessageW(parts[0], WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_P(LayoutTest, AnEmptyFocusNamesTheFirstFocusableChild) {
  const DBHandle inner = add(layout_, "inner", "Layout");
  // The only focusable child sits one level down, so the outer Layout has to search through the
  // inner one, and both end up naming the same child.
  ASSERT_NE(add(inner, "field", "Slider"), DB_HANDLE_ERROR);
  const DBHandle named = add(dlg_, "named", "Layout", {kFocus, reinterpret_cast<intptr_t>("other")});
  place(0, 0);
  // This Layout is not inside layout_, so it is managed by a call of its own. Its Focus was given
  // and stays, even though no component called "other" exists.
  ASSERT_EQ(_ui_krn_manage_sub_tree(named), 0);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(layout_, kFocus)), "field") << "found inside a sub-Layout";
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(inner, kFocus)), "field");
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(named, kFocus)), "other");
}

TEST_P(LayoutTest, ShowingAnimatesThirtyFramesToTheExactSize) {
  if (GetParam().display == 0) GTEST_SKIP() << "only a realized Layout animates";
  const DBHandle inner = add(layout_, "inner", "Layout");
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(inner, nullptr, 0, 0, 1, 1, 1, 1), 0);
  const DBHandle b = add(inner, "b", "Slider");
  // The child's wanted size and its current size are both set, so that the animation has a
  // definite end of 40 by 20.
  for (auto [id, v] : {std::pair{kInitWidth, 40}, {kInitHeight, 20}, {kWidth, 40}, {kHeight, 20}}) set(b, id, v);
  ASSERT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
  set(inner, 43, 0);  // a mapped Layout shows at once
  set(dlg_, 313, 1);
  ASSERT_EQ(_ui_krn_resize(dlg_, 0, 0, 40, 20), 0);
  place(40, 20);
  ASSERT_EQ(_ui_krn_is_realized(inner), 1);
  ASSERT_EQ(_ui_krn_modify(inner, kVisible, 0, 0), 0);
  // Hiding animates too: run it out.
  std::vector<int> widths;
  // Attribute 640 is non-null for as long as an animation runs. The limit of 40 rounds keeps a
  // stuck one from hanging the test; the check on Visible then follows.
  for (int i = 0; i < 40 && _ui_attr_retrieve_ptr(inner, 640) != nullptr; ++i) {
    // Time passes only when the test moves the virtual clock, and the pump after it delivers the
    // step that has come due. The number of frames thus does not depend on the speed of the
    // machine.
    plat::advance_clock(5);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  ASSERT_EQ(get(inner, kVisible), 0);
  ASSERT_EQ(_ui_krn_modify(inner, kVisible, 1, 0), 0);
  int frames = 0;
  while (_ui_attr_retrieve_ptr(inner, 640) != nullptr && frames < 100) {
    plat::advance_clock(5);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
    widths.push_back(get(inner, kWidth));
    ++frames;
  }
  EXPECT_EQ(frames, 30) << "150 ms of the virtual clock in steps of 5 ms";
  // Guards the access to widths[1] and the range from the second entry on; the width recorded in
  // the first frame is left out of both checks.
  ASSERT_GE(widths.size(), 2u);
  EXPECT_LT(widths[1], 40) << "the first frames are narrower";
  EXPECT_TRUE(std::is_sorted(widths.begin() + 1, widths.end()));
  EXPECT_EQ(widths.back(), 40) << "the last step gives the end size";
}

// A rectangle is kept on the monitor that holds most of it, its size
// unchanged: pulled right or down to the monitor's start, left or up so
// that it ends before the monitor's end.
TEST_P(LayoutTest, FitOnMonitorKeepsARectangleOnItsMonitor) {
  if (GetParam().display != 2) GTEST_SKIP() << "without windows the screen is one monitor";
  // Setting monitors makes the first one the screen: the screen the other
  // suites place their windows on comes back afterwards, failures included.
  struct ScreenBack {
    // The size is read when the object is made, so it has to be declared before set_monitors below
    // replaces the screen.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ~ScreenBack() {
      plat::set_monitors({});
      plat::set_screen_size(width, height);
      _ui_services_forget();
      _ui_scaling_forget();
    }
  } const screen_back;
  // The monitors lie side by side: the first spans x 0 to 800 and is 600 high, the second spans x
  // 800 to 1824 and is 768 high. The unequal heights show which one a bottom edge was measured
  // against.
  plat::set_monitors({{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}}, {RECT{800, 0, 1824, 768}, RECT{800, 0, 1824, 768}}});
  _ui_services_forget();
  _ui_scaling_forget();
  // The second rectangle spans 760 to 860, with 40 pixels on the first monitor and 60 on the
  // second, so it moves right to 800. The third ends at 570 + 40 = 610, past 600, and moves up to
  // 560. The fifth ends at 1900 by 800 and moves back to 1824 - 200 = 1624 and 768 - 100 = 668.
  struct Row {
    ui_rect_t r;
    int monitor_x;  // the monitor chosen
    int x, y;       // where it ends up
  } const rows[] = {
      {{-20, 10, 100, 50}, 0, 0, 10},         // pulled right
      {{760, 10, 100, 50}, 800, 800, 10},     // mostly on the second: its start
      {{700, 570, 60, 40}, 0, 700, 560},      // up to end before the bottom
      {{700, 560, 100, 40}, 0, 700, 560},     // ending on the edge counts as past it
      {{1700, 700, 200, 100}, 800, 1624, 668},
      {{300, 200, 100, 50}, 0, 300, 200},     // inside: stays
  };
  for (const Row& row : rows) {
    ui_rect_t m{};
    // No component is given, so the rectangle alone decides which monitor is chosen.
    ASSERT_EQ(_ui_get_monitor_area(DB_HANDLE_ERROR, &row.r, &m), 0);
    EXPECT_EQ(m.x, row.monitor_x) << row.r.x << "," << row.r.y;
    ui_rect_t r = row.r;
    ASSERT_EQ(_ui_fit_on_monitor(DB_HANDLE_ERROR, &row.r, &r), 0);
    EXPECT_EQ(r.x, row.x) << row.r.x << "," << row.r.y;
    EXPECT_EQ(r.y, row.y) << row.r.x << "," << row.r.y;
    EXPECT_EQ(r.width, row.r.width);
    EXPECT_EQ(r.height, row.r.height);
  }
}

// The rectangle test needs no child windows, yet runs in both variants of display mode 2, as it
// checks the display mode alone.
INSTANTIATE_TEST_SUITE_P(Modes, LayoutTest,
                         ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
