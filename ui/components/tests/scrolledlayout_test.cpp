// The ScrolledLayout under the kernel: instances copied from its template
// by name and deleted again, Names kept in step with them, its size
// without templates, its scroll bars (a recording ScrollBar class stands
// in for the containers' one) and the wheel scrolling the work area; in
// display modes 0 and 2 (real and virtual child windows) and 4.
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "view_root.h"
#include "uicomponents/scrolledlayout.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace comp_tests {
namespace scrolled {

// What the stand-in ScrollBar was asked: "make <name>", "inc <n>".
std::vector<std::string>& bar_log() {
  static std::vector<std::string> log;
  return log;
}

// Both arguments are width and height pairs. The minimum is optional and is written through
// although it arrives as const. The 16 comes back in the expectations below: ten_rows adds it to
// the template's width, and bars_case subtracts it to find the bar's left edge.
int bar_get_size(DBHandle, int* size, const void* minimum) {
  size[0] = size[1] = 16;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum)); m != nullptr) m[0] = m[1] = 16;
  return 0;
}

int (*g_bar_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// The increment moves Integer within the bar's range, as a ScrollBar does.
int bar_do_operation(DBHandle b, int operation, ui_arg_cursor* args) {
  // Anything but the increment is passed on before the cursor is touched, so the superclass still
  // finds its arguments unread.
  if (operation != UI_increment_integer_Op) return g_bar_super_do_operation(b, operation, args);
  const int n = args->next_int();
  bar_log().push_back("inc " + std::to_string(n));
  // The limits may come in either order: the vertical bar has the content height as its minimum
  // and counts downwards. Sorting them gives std::clamp a low and a high end in both cases.
  const int lo = std::min(_ui_attr_retrieve_int(b, UI_min_integer_Attr), _ui_attr_retrieve_int(b, UI_max_integer_Attr));
  const int hi = std::max(_ui_attr_retrieve_int(b, UI_min_integer_Attr), _ui_attr_retrieve_int(b, UI_max_integer_Attr));
  // With a non-zero orientation, Integer marks the far edge of the shown page, so it cannot go
  // below one page from the low end. With limits 0 and 100 and a page of 30, an increment of -16
  // from 40 gives 24, which is raised to 30; with orientation 0 the 24 would stand.
  const int page = _ui_attr_retrieve_int(b, UI_orientation_Attr) != 0 ? _ui_attr_retrieve_int(b, UI_page_intervals_Attr) : 0;
  const int v = std::clamp(_ui_attr_retrieve_int(b, UI_integer_Attr) + n, lo + page, hi);
  return _ui_attr_modify_int(b, UI_integer_Attr, word(v));
}

// Logs by key name, so a test can tell which bars were made and in what order. wheel_case picks
// its two lines out by their prefix, so other lines of this kind do no harm there.
int bar_setup_hook(DBHandle, DBHandle b, const char*) {
  bar_log().push_back(std::string("make ") + db_key_name(b));
  return 0;
}

// Class provider in the form the kernel calls: it first puts the default values on the class key,
// then replaces the methods that the tests depend on. The rest of the method table stays as it was
// passed in.
int bar_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b* b, ui_instance_methods* m) {
  common_values(class_key);
  const void* null_word = nullptr;
  value(class_key, kClassParts, &null_word);
  // bar_do_operation reads the limits, the page, the orientation and Integer from this list; they
  // start at 0 until the layout gives a bar its own values.
  for (int id : {UI_button_aspect_Attr, UI_orientation_Attr, UI_length_Attr, UI_min_integer_Attr, UI_max_integer_Attr,
                 UI_integer_Attr, UI_intervals_Attr, UI_line_intervals_Attr, UI_page_intervals_Attr, UI_tracking_Attr,
                 UI_keyboard_input_Attr, UI_always_available_Attr}) {
    value(class_key, id, word(0));
  }
  value(class_key, kRedraw, word(1));
  const int ops[] = {UI_increment_integer_Op};
  _ui_krn_add_action_attrs(class_key, ops, 1);
  // Must come before the next line. Saved afterwards, the pointer would be bar_do_operation
  // itself, and each forwarded operation would call itself without end.
  g_bar_super_do_operation = m->do_operation;
  m->do_operation = bar_do_operation;
  m->get_size = bar_get_size;
  b->init_instance = bar_setup_hook;
  return 0;
}

class ScrolledLayoutTest : public CompTest {
 protected:
  void SetUp() override {
    // Both providers and the empty log are in place before the base set-up runs, so whatever that
    // creates already meets these classes, and its log lines are not mixed with those of the
    // previous test.
    _ui_krn_set_class_provider(UI_ScrolledLayout_Class, _ui_scrlayout_get_methods);
    _ui_krn_set_class_provider(UI_ScrollBar_Class, bar_setup);
    bar_log().clear();
    CompTest::SetUp();
  }
  void TearDown() override {
    CompTest::TearDown();
    _ui_krn_set_class_provider(UI_ScrollBar_Class, nullptr);
  }
  // A ScrolledLayout in the Layout's cell with a Label template "row".
  DBHandle scrolled(std::vector<intptr_t> words = {}) {
    // The words are a flat list of attribute id and value pairs. The four attachments go after the
    // caller's pairs, so callers pass only what differs for their test.
    for (int attach : {kAttachLeft, kAttachRight, kAttachTop, kAttachBottom}) words.insert(words.end(), {attach, 1});
    const DBHandle s = add(layout_, "sl", "ScrolledLayout", std::move(words));
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and do not compile
    // in a function that returns a handle.
    EXPECT_NE(s, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_grid_insert(s, nullptr, 0, 0, 1, 1, 1, 1), 0);
    return s;
  }
  // The child's name becomes the prefix of the instance keys: instance "a" of this template is
  // found as "row.a".
  static DBHandle with_template(DBHandle s) {
    // Stretched across by its attachments.
    const DBHandle t = add(s, "row", "Label",
                           {kLabelText, reinterpret_cast<intptr_t>(u"row text"), kAttachLeft, 1, kAttachRight, 1});
    EXPECT_NE(t, DB_HANDLE_ERROR);
    _ui_attr_modify_int(s, 576, word(1));  // _TemplateCount: added after the set-up
    return t;
  }
  // Copies the strings at once, so the result can still be compared after later operations have
  // changed the attribute. A count of zero or less gives an empty list.
  static std::vector<std::string> names(DBHandle s) {
    void* data = nullptr;
    const int n = _ui_attr_retrieve(s, kNames, &data);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(static_cast<char* const*>(data)[i]);
    return out;
  }
  // Writes each instance as key@position, for example "row.b@1". The order comes from the layout's
  // list and the number from the instance's own attribute, so one comparison checks that the two
  // agree.
  static std::vector<std::string> instances(DBHandle s) {
    void* data = nullptr;
    const int n = _ui_attr_retrieve(s, UI_selected_items_Attr, &data);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<DBHandle>(static_cast<const int*>(data)[i]);
      out.push_back(std::string(db_key_name(k)) + "@" + std::to_string(get(k, UI_instance_pos_Attr)));
    }
    return out;
  }
  DBHandle find(const char* name) const { return _ui_krn_find_in_device(dlg_, name); }
  // The two arrays run in parallel: entry i of the names is made from entry i of the templates. A
  // failed ASSERT leaves only this helper, not the test that called it.
  static void add_five(DBHandle s) {
    const char* n[] = {"a", "b", "c", "d", "e"};
    const char* t[] = {"row", "row", "row", "row", "row"};
    ASSERT_EQ(_ui_krn_do_operation(s, UI_add_instances_Op, 5, n, t), 0);
  }
};

TEST_P(ScrolledLayoutTest, InstancesAreMadeByNameAndDeletedByRange) {
  // The list of names left serves twice: as the expected Names and, with its index as position, as
  // the expected instances. For first 1 and count 2, b and c go, and d and e move from 3 and 4 to
  // 1 and 2.
  struct Row {
    int first, count;
    int result;
    std::vector<std::string> left;
  } const rows[] = {
      {2, -1, 0, {"a", "b"}},            // to the end
      {1, 2, 0, {"a", "d", "e"}},        // later positions move down
      {3, 10, 0, {"a", "b", "c"}},       // past the end: to the end
      {0, -1, 0, {}},                    // all of them
      {5, 1, -1, {"a", "b", "c", "d", "e"}},  // outside Names
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + "," + std::to_string(row.count));
    const DBHandle s = scrolled();
    with_template(s);
    add_five(s);
    int n = 0;
    ASSERT_EQ(_ui_krn_do_operation(s, UI_num_instances_Op, &n), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(instances(s), (std::vector<std::string>{"row.a@0", "row.b@1", "row.c@2", "row.d@3", "row.e@4"}));
    // The lambda runs the operation while stderr is captured, so the expected error text can be
    // checked.
    const std::string out = stderr_of([&] {
      EXPECT_EQ(_ui_krn_do_operation(s, UI_del_instance_range_Op, row.first, row.count), row.result);
    });
    if (row.result != 0) {
      EXPECT_NE(out.find("Invalid index value on component"), std::string::npos) << out;
    }
    EXPECT_EQ(names(s), row.left);
    std::vector<std::string> expected;
    for (size_t i = 0; i < row.left.size(); ++i) expected.push_back("row." + row.left[i] + "@" + std::to_string(i));
    EXPECT_EQ(instances(s), expected);
    // Looks in the whole dialog, which shows that a deleted instance is really gone and not merely
    // dropped from the layout's lists.
    for (const char* gone : {"a", "b", "c", "d", "e"}) {
      const bool kept = std::find(row.left.begin(), row.left.end(), gone) != row.left.end();
      EXPECT_EQ(find(("row." + std::string(gone)).c_str()) != DB_HANDLE_ERROR, kept) << gone;
    }
    // Each row of the table starts with a fresh layout under the same name and in the same grid
    // cell, so the old one has to go first.
    ASSERT_EQ(_ui_krn_delete_component(layout_, "sl"), 0);
  }
}

TEST_P(ScrolledLayoutTest, NamesKeepTheirInstancesAndMakeTheNewOnes) {
  const DBHandle s = scrolled();
  with_template(s);
  const char* abc[] = {"a", "b", "c"};
  ASSERT_EQ(_ui_krn_modify(s, kNames, 3, abc, 0), 0);
  // The handle is kept so that the second change can be told from a delete and a new copy: c moves
  // from position 2 to 0 and must still be the same component.
  const DBHandle c = find("row.c");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const char* cd[] = {"c", "d"};
  ASSERT_EQ(_ui_krn_modify(s, kNames, 2, cd, 0), 0);
  EXPECT_EQ(find("row.c"), c) << "c keeps its instance";
  EXPECT_EQ(find("row.a"), DB_HANDLE_ERROR);
  EXPECT_EQ(find("row.b"), DB_HANDLE_ERROR);
  EXPECT_NE(find("row.d"), DB_HANDLE_ERROR);
  EXPECT_EQ(names(s), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(instances(s), (std::vector<std::string>{"row.c@0", "row.d@1"}));
  // A name that cannot be a key gets no instance and leaves no gap.
  const char* bad[] = {"c", "no/way", "e"};
  const std::string out = stderr_of([&] { _ui_krn_modify(s, kNames, 3, bad, 0); });
  EXPECT_NE(out.find("Invalid name for instance, 'no/way'"), std::string::npos) << out;
  EXPECT_EQ(names(s), (std::vector<std::string>{"c", "e"}));
  EXPECT_EQ(instances(s), (std::vector<std::string>{"row.c@0", "row.e@1"}));
}

TEST_P(ScrolledLayoutTest, AddAndDeleteReportBadNamesAndTemplates) {
  const DBHandle s = scrolled();
  with_template(s);
  struct Row {
    int op;
    const char* name;
    const char* tmpl;
    const char* message;
  } const rows[] = {
      {UI_add_instance_Op, "x/y", "row", "Invalid name passed to component"},
      {UI_add_instance_Op, "x", "nosuch", "template does not exist on component"},
      {UI_del_instance_Op, "x", "row", "could not find instance 'row.x'"},
      {UI_del_instance_Op, "", "row", "Invalid name passed to component"},
  };
  // The rows share one layout, and none of them may leave an instance behind; a leftover would
  // show up in the comparison after the loop.
  for (const Row& row : rows) {
    const std::string out = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(s, row.op, row.name, row.tmpl), -1); });
    EXPECT_NE(out.find(row.message), std::string::npos) << out;
  }
  ASSERT_EQ(_ui_krn_do_operation(s, UI_add_instance_Op, "x", "row"), 0);
  ASSERT_EQ(_ui_krn_do_operation(s, UI_add_instance_Op, "y", "row"), 0);
  ASSERT_EQ(_ui_krn_do_operation(s, UI_del_instance_Op, "x", "row"), 0);
  // y was added at position 1 and moves to 0 once x is deleted.
  EXPECT_EQ(instances(s), (std::vector<std::string>{"row.y@0"}));
  const char* got = nullptr;
  ASSERT_EQ(_ui_krn_do_operation(s, UI_get_inst_comp_name_Op, "y", &got), 0);
  EXPECT_STREQ(got, "row.y");
  // A failed entry of a list leaves nothing half-added.
  const char* n[] = {"p", "q"};
  const char* t[] = {"row", "nosuch"};
  // The first pair is valid and the second is not. The whole call fails, so p must be taken back
  // as well, and Names still holds only y.
  stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(s, UI_add_instances_Op, 2, n, t), -1); });
  EXPECT_EQ(find("row.p"), DB_HANDLE_ERROR);
  EXPECT_EQ(names(s), (std::vector<std::string>{"y"}));
}

TEST_P(ScrolledLayoutTest, WithoutTemplatesItIsAHundredSquare) {
  const DBHandle s = scrolled();
  const std::string out = stderr_of([&] { place(0, 0); });
  EXPECT_NE(out.find("Failed to get handle of first child"), std::string::npos) << out;
  EXPECT_EQ(get(s, kInitWidth), 100);
  EXPECT_EQ(get(s, kInitHeight), 100);
  // The minimums differ: the width is held at 100, while the height may go down to 0.
  EXPECT_EQ(get(s, kMinWidth), 100);
  EXPECT_EQ(get(s, kMinHeight), 0);
  EXPECT_TRUE(bar_log().empty()) << "no bars without a template";
}

// The rows' stacking and the wheel, judged from where the instances' own
// windows (or views) end up.
class ScrolledPlacement : public ScrolledLayoutTest {
 protected:
  // Ten rows in a ScrolledLayout showing three, placed at 120 wide.
  DBHandle ten_rows(int position) {
    const DBHandle s = scrolled({UI_scroll_bar_position_Attr, position, UI_visible_rows_Attr, 3, kRedraw, 1});
    const DBHandle t = with_template(s);
    const char* n[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    const char* tt[10];
    for (const char*& x : tt) x = "row";
    EXPECT_EQ(_ui_krn_do_operation(s, UI_add_instances_Op, 10, n, tt), 0);
    // Placing works out the sizes, so the template's height can be read only after this. The
    // heights used by the cases are multiples of it, whatever the font gives.
    stderr_of([&] { place(0, 0); });
    row_h_ = get(t, kHeight);
    // The border numbers are left, top, right and bottom: the 5 below is 2 + 3 and the 10 is 4 +
    // 6.
    EXPECT_GT(row_h_, 0);
    // The style's border is 4, 2, 6, 3; a bar shows only when needed.
    EXPECT_EQ(get(s, kInitHeight), 3 * row_h_ + 5) << "three rows";
    EXPECT_EQ(get(s, kInitWidth), get(t, kWidth) + 16 + 10) << "the template, a bar and the border";
    // The height is the initial one, so the view shows exactly three of the ten rows and the
    // content is taller than the view by seven.
    stderr_of([&] { ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 120, 3 * row_h_ + 5), 0); });
    return s;
  }
  // The instance's top in the dialog's native part: the window's or view's
  // place, through every native parent.
  int native_top(DBHandle c) const {
    // Without native windows there is only the component's own Y, which does not follow scrolling.
    // The callers therefore leave out the native comparisons in this mode.
    if (GetParam().display == 0) return get(c, kY);
    auto* parts = static_cast<void**>(_ui_attr_retrieve_ptr(c, kClassParts));
    // A value that no expected position can equal, so a component without parts fails the
    // comparison.
    if (parts == nullptr) return -32768;
    if (windowless_) {
      int x = 0, y = 0;
      _ui_view_translate(root_, static_cast<ui_view_t*>(parts[0]), &x, &y);
      return y;
    }
    RECT r{};
    auto* w = static_cast<HWND>(parts[0]);
    // A virtual child window has a record and its rectangle comes from there; a real one is asked
    // through Win32. Both rectangles are then converted to the application window's client area,
    // so the same expectation fits both modes.
    if (_uint_vwin_record(w) != nullptr) {
      _uint_vwin_get_window_rect(w, &r);
    } else {
      GetWindowRect(w, &r);
    }
    POINT p{r.left, r.top};
    ScreenToClient(_uint_get_app_window(), &p);
    return p.y;
  }
  // The cases are members rather than test bodies, so that the window modes and the windowless
  // mode run the same checks.
  void wheel_case();
  void bars_case();
  void scroll_to_case();
  int row_h_ = 0;
  // Set together with root_ by ScrolledViews; native_top then takes the parts as views instead of
  // window handles.
  bool windowless_ = false;
  ui_view_t* root_ = nullptr;
};

void ScrolledPlacement::wheel_case() {
  const DBHandle s = ten_rows(5);
  // Sub-component 0 is the vertical bar and 1 the horizontal one; the log below shows that they
  // are made in this order.
  const DBHandle v = _ui_krn_get_sub_component(s, 0), h = _ui_krn_get_sub_component(s, 1);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  ASSERT_NE(h, DB_HANDLE_ERROR);
  std::vector<std::string> made;
  for (const std::string& line : bar_log()) {
    if (line.rfind("make .Layout", 0) == 0) made.push_back(line);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"make .LayoutVertScroll", "make .LayoutHorzScroll"}));
  EXPECT_EQ(get(v, kVisible), 0) << "position 5 shows no bar";
  EXPECT_EQ(get(h, kVisible), 0);
  EXPECT_EQ(get(v, kSensitive), 1) << "the content is taller than the view";
  EXPECT_EQ(get(v, UI_min_integer_Attr), 10 * row_h_);
  EXPECT_EQ(get(v, UI_page_intervals_Attr), 3 * row_h_);
  const DBHandle r1 = find("row.r1");
  ASSERT_NE(r1, DB_HANDLE_ERROR);
  EXPECT_EQ(get(r1, kY), row_h_) << "stacked";
  // Read before the wheel turns, as the reference for both the scrolled and the restored position.
  const int before = native_top(r1);
  DBHandle target = DB_HANDLE_ERROR;
  bar_log().clear();
  _ui_krn_mousewheel(r1, 0, 0, 7 << 16, 1, &target);
  // The log, Integer and the positions are read only once the queue is empty, so the scrolling has
  // been carried out by then.
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(target, s) << "the wheel reaches the ScrolledLayout";
  EXPECT_EQ(bar_log(), (std::vector<std::string>{"inc 16"})) << "one line down";
  // Integer is the lower edge of the shown part: 3 * row_h_ at the top of the content, and one
  // line of 16 more here, which puts the view's top at 16.
  EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h_ + 16);
  if (GetParam().display != 0) {
    EXPECT_EQ(before, 2 + row_h_) << "below the first row, inside the border";
    EXPECT_EQ(native_top(r1), before - 16) << "the work area moved up a line";
  }
  // Up on the bar that runs from the content height down: minus a line.
  bar_log().clear();
  _ui_krn_mousewheel(r1, 0, 0, 6 << 16, 1, &target);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(bar_log(), (std::vector<std::string>{"inc -16"}));
  EXPECT_EQ(get(v, UI_integer_Attr), 3 * row_h_);
  if (GetParam().display != 0) {
    EXPECT_EQ(native_top(r1), before) << "back at the top";
  }
}

void ScrolledPlacement::scroll_to_case() {
  const DBHandle s = ten_rows(9);
  const DBHandle v = _ui_krn_get_sub_component(s, 0);
  const int h = 3 * row_h_;
  if (GetParam().display == 0) {
    stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(s, UI_scroll_to_component_Op, "row.r5", 0), -1); });
    return;  // nothing shows, nothing to scroll to
  }
  // The order of the rows matters, because each scroll starts where the previous one ended. With a
  // row height of 20 the view is 60 high and the tops are 0, 60, 40, 140, 60 and 60: r9 would
  // start at 180 but stops at 200 - 60, and r4 spans 80 to 100, so its middle at 90 puts the top
  // at 60.
  struct Row {
    const char* name;
    int alignment;
    int top;  // the view's top afterwards
  } const rows[] = {
      {"row.r1", 0, 0},                // fully shown: no scroll
      {"row.r5", 0, 6 * row_h_ - h},   // below: its bottom at the view's bottom
      {"row.r2", 0, 2 * row_h_},       // above: its top at the view's top
      {"row.r9", 1, 10 * row_h_ - h},  // to the top, but no further than the end
      {"row.r4", 5, (4 * row_h_ + 5 * row_h_ - h) / 2},  // centred
      {"r3", 1, (4 * row_h_ + 5 * row_h_ - h) / 2},      // not an instance's name: nothing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(_ui_krn_do_operation(s, UI_scroll_to_component_Op, row.name, row.alignment), 0);
    // Integer holds the view's bottom, so taking off the view's height gives its top.
    EXPECT_EQ(get(v, UI_integer_Attr) - h, row.top);
    // The last row's name is not a key in the dialog, so the instance row.r3 is measured in its
    // place to show that nothing moved.
    const DBHandle shown = find(std::string(row.name).rfind("row.", 0) == 0 ? row.name : "row.r3");
    // The instance's own Y counts from the top of the content and does not change with scrolling.
    // The 2 is the top border.
    EXPECT_EQ(native_top(shown), 2 + get(shown, kY) - row.top) << "the work area follows";
  }
}

void ScrolledPlacement::bars_case() {
  const DBHandle s = ten_rows(9);
  const DBHandle v = _ui_krn_get_sub_component(s, 0), h = _ui_krn_get_sub_component(s, 1);
  EXPECT_EQ(get(v, kVisible), 1);
  EXPECT_EQ(get(h, kVisible), 0) << "the rows fit across";
  EXPECT_EQ(get(v, kX), 120 - 16 - 6) << "at the right, inside the border";
  EXPECT_EQ(get(v, kY), 2);
  EXPECT_EQ(get(v, kHeight), 3 * row_h_);
  // Deleting all but two rows: they fit, the bar goes.
  ASSERT_EQ(_ui_krn_do_operation(s, UI_del_instance_range_Op, 2, -1), 0);
  EXPECT_EQ(get(v, kVisible), 0);
  EXPECT_EQ(get(v, kSensitive), 0);
  EXPECT_EQ(get(find("row.r1"), kWidth), 120 - 10) << "the rows take the whole width";
}

TEST_P(ScrolledPlacement, TheWheelScrollsThroughAHiddenBar) { wheel_case(); }
TEST_P(ScrolledPlacement, BarsShowOnlyWhileTheContentDoesNotFit) { bars_case(); }
TEST_P(ScrolledPlacement, ScrollingToAnInstanceFollowsTheAlignment) { scroll_to_case(); }

// The windowless display mode: the suite's dialog is a root view in a
// window object, as the windowless Dialog makes it.
class ScrolledViews : public ScrolledPlacement {
 protected:
  void SetUp() override {
    ScrolledPlacement::SetUp();
    // A fatal failure in the base set-up returns only from that function. Without this check the
    // views would be started on a dialog that may not exist.
    if (HasFatalFailure()) return;
    views_.start(dlg_, kClassParts);
    windowless_ = true;
    root_ = views_.root();
  }
  void TearDown() override {
    // stop works on the dialog, so it comes before the fixture's tear-down; end needs no dialog
    // and runs after the components are gone.
    views_.stop(dlg_, kClassParts);
    ScrolledPlacement::TearDown();
    views_.end();
  }
  ViewRoot views_;
};

TEST_P(ScrolledViews, TheWheelScrollsThroughAHiddenBar) { wheel_case(); }
TEST_P(ScrolledViews, BarsShowOnlyWhileTheContentDoesNotFit) { bars_case(); }
TEST_P(ScrolledViews, ScrollingToAnInstanceFollowsTheAlignment) { scroll_to_case(); }

TEST_P(ScrolledViews, TheInstancesLieInTheWorkViewInsideTheClipView) {
  const DBHandle s = ten_rows(9);
  auto* parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(s, kClassParts));
  ASSERT_NE(parts, nullptr);
  ui_view_t* outer = parts[0];
  // The parts hold the outer view at 0 and the work view at 2. The clip view is reached as the
  // work view's parent, so the chain from instance to outer view is checked link by link.
  ui_view_t* work = parts[2];
  ASSERT_NE(work, outer);
  auto* clip = reinterpret_cast<ui_view_t*>(work->base.parent);
  EXPECT_EQ(reinterpret_cast<ui_view_t*>(clip->base.parent), outer);
  EXPECT_EQ((std::vector<int>{clip->base.x, clip->base.y, clip->base.width, clip->base.height}),
            (std::vector<int>{4, 2, 120 - 10 - 16, 3 * row_h_})) << "inside the border, left of the bar";
  auto* r0 = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(find("row.r0"), kClassParts));
  ASSERT_NE(r0, nullptr);
  EXPECT_EQ(reinterpret_cast<ui_view_t*>(r0[0]->base.parent), work);
  ASSERT_EQ(_ui_krn_delete_component(layout_, "sl"), 0);
  // The root's first child held the layout's views and must now be empty. The condition also
  // accepts a root that has no child left.
  EXPECT_EQ(root_->first_child != nullptr ? root_->first_child->first_child : nullptr, nullptr)
      << "the views went with it";
}

// Instantiated apart from the others because the fixture sets up the windowless root itself. With
// a single parameter a fixed name is enough; more of them would need distinct names.
INSTANTIATE_TEST_SUITE_P(Windowless, ScrolledViews, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

INSTANTIATE_TEST_SUITE_P(Modes, ScrolledLayoutTest,
                         ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });
// gtest instantiates each fixture separately, so the derived one does not inherit the modes above.
// The names come out as Display0Virtual, Display2Virtual and Display2Real.
INSTANTIATE_TEST_SUITE_P(Modes, ScrolledPlacement,
                         ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace scrolled
}  // namespace comp_tests
