// The Layout under the kernel: its engine sizing grids of children from
// their needs, placing them in their cells by their attachments, passing
// size changes up, holding them back while _Redraw is off, animating a
// show; in display modes 0 and 2, with virtual child windows on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "intl/i18n.h"
#include "plat/thread.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "uicomponents/layout.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"

namespace layout_tests {
namespace {

constexpr int kWidth = 70, kHeight = 71, kInitWidth = 82, kInitHeight = 83, kMinWidth = 192, kMinHeight = 193,
              kX = 749, kY = 750, kVisible = 3, kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61,
              kAttachBottom = 62, kCanReduceWidth = 317, kCanReduceHeight = 354, kCollapsable = 212, kRedraw = 137,
              kRows = 11, kLayoutAttr = 752, kFocus = 29, kWasResized = 563, kClassParts = 747;
constexpr int kBoxClass = 27;  // Slider: a plain class sized by the test

const char* lt_virtual = "T";
const char* lt_options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_VIRTUAL_WINDOWS") return lt_virtual;
  if (n == "UI_RESIZE_ANIMATION") return "T";
  return nullptr;
}

template <typename F>
std::string stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

const void* word(intptr_t v) { return reinterpret_cast<const void*>(v); }

void value(DBHandle class_key, int id, const void* data) {
  int type = -1;
  ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
  if (db_value_by_name(class_key, id) == DB_HANDLE_ERROR) {
    ASSERT_NE(db_add_value(class_key, id, type, data, 0), DB_HANDLE_ERROR) << id;
  }
}

void common_values(DBHandle class_key) {
  const void* null_word = nullptr;
  value(class_key, 2, u"");
  value(class_key, 3, word(1));
  value(class_key, 5, word(1));
  value(class_key, 42, word(0));
  value(class_key, 262, &null_word);
  value(class_key, 261, "");
  value(class_key, 272, "");
  value(class_key, 273, &null_word);
  value(class_key, 739, &null_word);
  value(class_key, 276, nullptr);
  value(class_key, 518, word(0));
  value(class_key, 266, &null_word);
  value(class_key, 313, word(0));
  for (int size : {kWidth, kHeight, 188, 189}) value(class_key, size, word(0));
}

// The resizes each box received: (name, x, y, width, height).
struct placed {
  std::string name;
  int x, y, w, h;
};
std::vector<placed>& resizes() {
  static std::vector<placed> r;
  return r;
}
std::string g_grower;  // a box that grows by 5 when it is placed

int box_get_size(DBHandle c, int* size, const void* minimum) {
  size[0] = _ui_attr_retrieve_int(c, kInitWidth);
  size[1] = _ui_attr_retrieve_int(c, kInitHeight);
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum)); m != nullptr) {
    m[0] = _ui_attr_retrieve_int(c, kMinWidth);
    m[1] = _ui_attr_retrieve_int(c, kMinHeight);
  }
  return 0;
}
int box_resize(DBHandle c) {
  resizes().push_back({db_key_name(c), _ui_attr_retrieve_int(c, kX), _ui_attr_retrieve_int(c, kY),
                       _ui_attr_retrieve_int(c, kWidth), _ui_attr_retrieve_int(c, kHeight)});
  if (g_grower == db_key_name(c)) {
    g_grower.clear();
    _ui_attr_modify_int(c, kInitWidth, word(_ui_attr_retrieve_int(c, kWidth) + 5));
    return _ui_krn_child_changed(c);
  }
  return 0;
}
int box_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->get_size = box_get_size;
  m->resize = box_resize;
  common_values(class_key);
  value(class_key, kCanReduceWidth, word(1));
  value(class_key, kCanReduceHeight, word(1));
  value(class_key, 43, word(0));
  const void* null_word = nullptr;
  value(class_key, kClassParts, &null_word);
  for (int attach : {kAttachLeft, kAttachRight, kAttachTop, kAttachBottom}) value(class_key, attach, word(0));
  return 0;
}
// Without a window of its own the dialog's children go on the application window.
int dialog_nursery(DBHandle, DBHandle, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  return 0;
}
int dialog_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->get_nursery = dialog_nursery;
  const void* null_word = nullptr;
  common_values(class_key);
  value(class_key, 16, word(1));
  value(class_key, 43, word(0));
  for (int shared : {549, 129}) value(class_key, shared, word(0));
  for (int shared : {459, 446}) value(class_key, shared, word(static_cast<int>(DB_HANDLE_ERROR)));
  value(class_key, kLayoutAttr, &null_word);
  value(class_key, 743, word(0));
  value(class_key, 265, "");
  value(class_key, 147, word(0));
  value(class_key, 157, word(static_cast<int>(DB_HANDLE_ERROR)));
  return 0;
}

struct Mode {
  int display;
  bool virtual_windows;
};

class LayoutTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    plat::use_virtual_clock(true);
    i18n_static_start();
    lt_virtual = GetParam().virtual_windows ? "T" : "F";
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = lt_options;
    saved_platform_ = ui_platform_upcalls_install(p);
    _uint_vwin_forget_switch();
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    _ui_krn_set_class_provider(0, dialog_setup);
    _ui_krn_set_class_provider(4, dialog_setup);
    _ui_krn_set_class_provider(kBoxClass, box_setup);
    _ui_krn_set_class_provider(11, _ui_layout_get_methods);  // another suite may have taken it out
    ASSERT_EQ(_ui_krn_init(ui), 0);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(GetParam().display);
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    resizes().clear();
    g_grower.clear();
    dlg_ = add(_ui_krn_get_desktop(), "dlg", "Dialog");
    ASSERT_NE(dlg_, DB_HANDLE_ERROR);
    layout_ = add(dlg_, "lay", "Layout");
    ASSERT_NE(layout_, DB_HANDLE_ERROR);
  }
  void TearDown() override {
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(0, nullptr);
    _ui_krn_set_class_provider(4, nullptr);
    _ui_krn_set_class_provider(kBoxClass, nullptr);
    _ui_mgr_reset();
    db_terminate();
    ui_platform_upcalls_install(saved_platform_);
    plat::use_virtual_clock(false);
  }
  static DBHandle add(DBHandle parent, const char* name, const char* class_name, std::vector<intptr_t> words = {}) {
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return _ui_krn_vadd_component(parent, name, class_name, &cursor);
  }
  // A box of natural size (w, h), minimum (mw, mh), at (row, col) with
  // spans, filling its cells.
  DBHandle box(const char* name, int w, int h, int row, int col, int cols = 1, int rows = 1, int mw = 0, int mh = 0,
               int col_weight = 1, int row_weight = 1) {
    const DBHandle b = add(layout_, name, "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    for (auto [id, v] : {std::pair{kInitWidth, w}, {kInitHeight, h}, {kMinWidth, mw}, {kMinHeight, mh},
                         {kWidth, w}, {kHeight, h}, {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1},
                         {kAttachBottom, 1}}) {
      _ui_attr_modify_int(b, id, word(v));
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, row, col, cols, rows, col_weight, row_weight), 0);
    return b;
  }
  static void set(DBHandle c, int id, int v) { ASSERT_EQ(_ui_attr_modify_int(c, id, word(v)), 0); }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  ui_grid_t* grid() const { return static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(layout_, kLayoutAttr)); }
  std::vector<int> columns() const {
    std::vector<int> out;
    for (int c = 0; c < grid()->ncols; ++c) out.push_back(grid()->cols[c].geom[1]);
    return out;
  }
  // Manages the Layout and places it at (0, 0, width, height).
  // Only managed when width is 0.
  void place(int width, int height) {
    ASSERT_EQ(_ui_krn_manage_sub_tree(layout_), 0);
    if (width > 0) {
      ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, width, height), 0);
    }
  }
  const placed* placed_of(const std::string& name) const {
    for (auto it = resizes().rbegin(); it != resizes().rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  ui_platform_upcalls saved_platform_{};
  int saved_type_ = 0;
  DBHandle dlg_ = DB_HANDLE_ERROR, layout_ = DB_HANDLE_ERROR;
};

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
    resizes().clear();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "b" + std::to_string(i);
      box(name.c_str(), row.preferred[i], 8, 0, i, 1, 1, row.minima[i], 8, row.weights[i]);
    }
    place(row.width, 8);
    EXPECT_EQ(columns(), row.sizes);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
      const placed* p = placed_of("b" + std::to_string(i));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->x, x) << i;
      x += row.sizes[i];
    }
    EXPECT_EQ(_ui_krn_do_operation(layout_, 2288), 0) << "reset grid";
    for (int i = 0; i < 3; ++i) _ui_krn_delete_component(layout_, ("b" + std::to_string(i)).c_str());
    _ui_krn_unmanage(layout_);
  }
}

TEST_P(LayoutTest, SpansHiddenChildrenAndEmptyColumns) {
  // A child spanning two columns with a need of 11 asks 6 and 5.
  box("wide", 11, 5, 0, 0, 2);
  box("a", 2, 5, 1, 0);
  box("b", 2, 5, 1, 1);
  place(0, 0);
  EXPECT_EQ(columns(), (std::vector<int>{6, 5}));
  EXPECT_EQ(get(layout_, kWidth), 11);
  EXPECT_EQ(get(layout_, kHeight), 10);

  // A column whose only child is hidden takes no spare space; shown again it does.
  const DBHandle c = box("c", 4, 5, 1, 2);
  set(c, kVisible, 0);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 31, 10), 0);
  EXPECT_EQ(columns(), (std::vector<int>{16, 15, 0}));
  set(c, kVisible, 1);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 31, 10), 0);
  EXPECT_EQ(columns(), (std::vector<int>{12, 10, 9}));
}

TEST_P(LayoutTest, AnEmptyColumnWithAWeightTakesSpareSpace) {
  box("a", 10, 5, 0, 0);
  box("b", 10, 5, 0, 2);
  ASSERT_EQ(grid()->ncols, 3) << "the middle column stays empty";
  grid()->cols[1].sizeability = 1;
  place(50, 5);
  EXPECT_EQ(columns()[1], 10) << "the empty column shares the spare 30";
}

TEST_P(LayoutTest, AttachmentsPlaceAChildInItsCell) {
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
    _ui_krn_delete_component(layout_, "b");
    _ui_krn_unmanage(layout_);
  }
}

TEST_P(LayoutTest, ACollapsableLayoutReportsItsChildrensMinimum) {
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

TEST_P(LayoutTest, ABigGridIsWideNotNegative) {
  for (int i = 0; i < 40; ++i) box(("b" + std::to_string(i)).c_str(), 1000, 10, 0, i);
  place(0, 0);
  EXPECT_EQ(get(layout_, kWidth), 32767);
  for (int c = 0; c < grid()->ncols; ++c) EXPECT_EQ(grid()->cols[c].geom[1], 1000);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 32767, 10), 0);
  const placed* last = placed_of("b39");
  ASSERT_NE(last, nullptr);
  EXPECT_GE(last->x, 0) << "positions are clamped, not wrapped";
}

TEST_P(LayoutTest, AChildGrowingDuringPlacementStopsItAndTheResizePlacesAgain) {
  box("a", 10, 5, 0, 0);
  box("b", 10, 5, 0, 1);
  place(20, 5);
  resizes().clear();
  g_grower = "a";
  // The Layout resized from above: a grows while placed, the Layout stops
  // placing (b is not reached with the stale sizes) and the change goes up.
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 20, 5), 0);
  std::vector<std::string> order;
  for (const placed& p : resizes()) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"a"}));
  EXPECT_EQ(get(layout_, kWidth), 25) << "the Layout took its new size";
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 25, 5), 0);
  EXPECT_EQ(placed_of("b")->x, 15);
}

TEST_P(LayoutTest, RedrawOffHoldsChangesBack) {
  const DBHandle a = box("a", 10, 5, 0, 0);
  place(10, 5);
  ASSERT_EQ(_ui_krn_modify(layout_, kRedraw, 0, 0), 0);
  set(a, kInitWidth, 30);
  ASSERT_EQ(_ui_krn_child_changed(a), 0);
  EXPECT_EQ(get(layout_, kWasResized), 1);
  EXPECT_EQ(get(layout_, kWidth), 10);
  ASSERT_EQ(_ui_krn_modify(layout_, kRedraw, 1, 0), 0);
  EXPECT_EQ(get(layout_, kWasResized), 0);
  EXPECT_EQ(get(layout_, kWidth), 30);
}

TEST_P(LayoutTest, OperationsAddSubGridsComponentsAndRefuseLateChanges) {
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, "side", "SubGrid", 429, 0, 430, 0, 0), 0);
  EXPECT_NE(_ui_grid_find_subgrid(grid(), "side", nullptr), nullptr);
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, "x", "Slider", 429, 0, 430, 1, 0), 0);
  int rows = -1, cols = -1;
  EXPECT_EQ(_ui_krn_do_operation(layout_, 2213, nullptr, &rows, &cols), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(cols, 2);
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_do_operation(layout_, 2053, nullptr, "Slider", 0), -1); });
  EXPECT_NE(err.find("Layout AddComponent: New component name is NULL"), std::string::npos) << err;
  place(0, 0);
  const std::string late = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(layout_, kRows, 3, 0), -1); });
  EXPECT_NE(late.find("Cannot modify Rows after managing Layout: "), std::string::npos) << late;
  EXPECT_EQ(_ui_krn_modify(layout_, 524, 1, 0), -1) << "SystemFunction from 0";
}

TEST_P(LayoutTest, AnEmptyFocusNamesTheFirstFocusableChild) {
  // The Layout of the fixture has Focus empty and no children at create.
  const DBHandle outer = add(dlg_, "outer", "Layout", {kFocus, reinterpret_cast<intptr_t>("")});
  ASSERT_NE(outer, DB_HANDLE_ERROR);
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(outer, kFocus)), "");
}

TEST_P(LayoutTest, ShowingAnimatesThirtyFramesToTheExactSize) {
  if (GetParam().display == 0) GTEST_SKIP() << "only a realized Layout animates";
  const DBHandle inner = add(layout_, "inner", "Layout");
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_grid_insert(inner, nullptr, 0, 0, 1, 1, 1, 1), 0);
  const DBHandle b = add(inner, "b", "Slider");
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
  for (int i = 0; i < 40 && _ui_attr_retrieve_ptr(inner, 640) != nullptr; ++i) {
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
  ASSERT_GE(widths.size(), 2u);
  EXPECT_LT(widths[1], 40) << "the first frames are narrower";
  EXPECT_TRUE(std::is_sorted(widths.begin() + 1, widths.end()));
  EXPECT_EQ(widths.back(), 40) << "the last step gives the end size";
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutTest,
                         ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace layout_tests
