// The columns of a Tree: placement by request, the columns width, order,
// deletion with the component's column selection, and the insert and
// inquire operations on a component of the Tree's class.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "tree_ops_test.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/arglist.h"
#include "uitree/graph.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

// Runs the Tree's column operations on a component made from resource text and checks the results
// three ways: the column list, the columns width, and the attributes stored on the component. The
// fixture builds column data and a graph of its own and links both to that component, so a
// deletion also reaches the selection attributes there. Requests go in either as a
// TreeColumnRequest with a mask or as a list of attribute id and value pairs ended by a zero id.
// Tests of header clicks and of the sash switch to the data held by the Tree class, because those
// paths start from the component. The numbers here are the attribute ids used in those lists and
// with the attribute calls.
constexpr int kLabel = 2, kVisible = 3, kHelpText = 25, kWidth = 70, kAlignment = 124, kResizeable = 160,
              kSelAnchor = 316, kColumnLabels = 351, kColumnWidths = 369, kSelectedColumns = 443, kIndex = 554,
              kRelativePlacement = 24, kName = 439;

// A Tree made from resource text lends its component to a graph and
// data of the test's own.
class TreeColumns : public tree_ops_tests::TreeOps {
 protected:
  // Makes the dialog, takes its Tree, then wires graph and data to one another. The order matters:
  // the class's refresh method is saved before a test can replace it, and the graph needs the
  // component handle and the data before any column call. A character width of 7 makes pixel
  // results easy to follow, since a new column of 10 characters is 70 pixels wide.
  void SetUp() override {
    TreeOps::SetUp();
    // The counter outlives the fixture object, so the dialogs of successive tests get different
    // names: tc1, tc2 and so on.
    static int count = 0;
    dialog_ = "tc" + std::to_string(++count);
    const DBHandle d = dialog(dialog_, "(Dialog " + dialog_ + " (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))))", &said_);
    ASSERT_NE(d, DB_HANDLE_ERROR) << said_;
    tree_ = t_ = find(d, "t");
    // The colour tests count the class's refreshes; the class gets its own back.
    refresh_ = _ui_krn_get_methods(tree_)->refresh_colors;
    data = _ui_tree_alloc_tree_data();
    g = _ui_graph_alloc_top(0);
    g->component = tree_;
    g->tree_data = data;
    g->char_width = 7;
    data->graph = g;
  }
  // The graph goes before the data it points to. GoogleTest calls TearDown even when SetUp stopped
  // at a fatal assertion, so the handle is checked before the class's method is put back.
  void TearDown() override {
    _ui_graph_destroy(g);
    _ui_tree_free_tree_data(&data);
    if (tree_ != DB_HANDLE_ERROR) _ui_krn_get_methods(tree_)->refresh_colors = refresh_;
    TreeOps::TearDown();
  }
  // The integer travels inside the pointer argument itself, not behind it; array attributes go
  // through _ui_attr_modify with an address and a count instead.
  void put(int id, int value) {
    _ui_attr_modify_int(tree_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }
  // Walks the ring of columns from its head, which is no column itself, until it comes back round
  // to the head. Counting on the way checks column_count too, and that count includes the Default
  // column: four created columns give five.
  std::vector<std::string> order() {
    std::vector<std::string> out;
    int n = 0;
    for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next, ++n) out.emplace_back(c->name);
    EXPECT_EQ(n, data->column_count);
    return out;
  }
  // Sends a create request with just a name and a placement; the rest of the request stays zero.
  // The result is 1 for a column made and 0 for one refused, unlike the list operations below,
  // which return 0 and -1.
  int create(const char* name, unsigned mask = 0, const char* relative = nullptr) {
    TreeColumnRequest r{};
    r.name = name;
    r.relative = relative;
    r.kind = UI_TCOLREQ_CREATE;
    r.mask = mask;
    return tree_modify_column(data, &r);
  }
  // The columns width is the sum of the visible non-default columns.
  int width_sum() {
    // Recomputed from the list, so it can be held against the running total in columns_width. A
    // hidden column adds nothing because _ui_tree_col_width gives 0 for it, whatever its stored
    // pixel width.
    int sum = 0;
    for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
      if ((c->flags & UI_TCOL_DEFAULT) == 0) sum += _ui_tree_col_width(c);
    }
    return sum;
  }
  // Runs the body while standard error is captured and returns what was written. The text is read
  // before the capture object ends; a body may hold expectations of its own, so one call can check
  // both result and message.
  template <typename F>
  std::string err_of(F&& body) {
    zvt::CaptureStd capture(2);
    body();
    return capture.text();
  }
  std::vector<int> selected_columns() {
    // The count and the address are read separately. A null address means no selection, and it is
    // tested before the range is built so that no arithmetic is done on it.
    const int n = _ui_attr_count(tree_, kSelectedColumns);
    const auto* v = static_cast<const int*>(_ui_attr_retrieve_ptr(tree_, kSelectedColumns));
    return v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
  }
  // The rest of a test runs on the data the Tree class holds.
  struct OwnData {
    // Swaps only the data pointer; the fixture's graph g stays as it was and still belongs to the
    // kept data. The destructor must put the pointer back before TearDown, which otherwise would
    // free the class's data and leak the fixture's. Declaring the object as the first local of a
    // test ensures that. Copying is off because a second object would restore the pointer a second
    // time.
    explicit OwnData(TreeColumns* f) : fixture(f), kept(f->data) { f->data = _ui_tree_data_of(f->tree_); }
    ~OwnData() { fixture->data = kept; }
    OwnData(const OwnData&) = delete;
    OwnData& operator=(const OwnData&) = delete;
    TreeColumns* fixture;
    uiTreeData* kept;
  };
  std::string dialog_;
  // Kept from SetUp to TearDown, because the colour tests overwrite this slot in the method table.
  decltype(ui_instance_methods::refresh_colors) refresh_ = nullptr;
  DBHandle tree_ = DB_HANDLE_ERROR;
  // Normally the allocation made in SetUp; while an OwnData lives it points to the data of the
  // Tree class.
  uiTreeData* data = nullptr;
  uiGraphTop* g = nullptr;
};

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Each case starts from Default, a, b, c and adds n. Without a mask n goes last, and AT_START puts
// it right behind Default, which stays first. RELATIVE means behind the named column, and together
// with AT_START it means before it. An unknown relative column places n at the start, while an
// empty name with both bits places it at the end.
TEST_P(TreeColumns, CreatePlacesByTheRequestMask) {
  const struct {
    unsigned mask;
    const char* relative;
    std::vector<std::string> expected;
  } cases[] = {
      {0, nullptr, {"Default", "a", "b", "c", "n"}},
      {UI_TCOLREQ_AT_START, nullptr, {"Default", "n", "a", "b", "c"}},
      {UI_TCOLREQ_RELATIVE, "b", {"Default", "a", "b", "n", "c"}},
      {UI_TCOLREQ_RELATIVE, "nothing", {"Default", "n", "a", "b", "c"}},
      {UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START, "b", {"Default", "a", "n", "b", "c"}},
      {UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START, "Default", {"Default", "n", "a", "b", "c"}},
      {UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START, "", {"Default", "a", "b", "c", "n"}},
  };
  for (const auto& k : cases) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(create(name), 1);
    EXPECT_EQ(create("n", k.mask, k.relative), 1);
    EXPECT_EQ(order(), k.expected) << k.mask << " " << (k.relative != nullptr ? k.relative : "(null)");
    EXPECT_EQ(data->columns_width, width_sum());
    // Deleting the four columns leaves just Default, so the next case starts from the same list
    // and the width must have come back to zero.
    for (const char* name : {"a", "b", "c", "n"}) ASSERT_EQ(_ui_tree_col_delete(data, name), 1);
    EXPECT_EQ(data->columns_width, 0);
  }
  // The list head has the type of a column but is none. Inserting or unlinking it must be refused
  // with 0, since relinking the head would break the ring; the order is checked afterwards to show
  // it is untouched.
  EXPECT_EQ(ui_tree_col_insert_start(data, &data->columns), 0);
  EXPECT_EQ(ui_tree_col_unlink(data, &data->columns), 0);
  EXPECT_EQ(order(), (std::vector<std::string>{"Default"}));
}

// Creating "Default" turns into a modification with a message and still returns 1, while creating
// any other existing name is refused with 0. In neither case does the column count change.
TEST_P(TreeColumns, DefaultIsModifiedAndTwinsRefused) {
  TreeColumn* def = _ui_tree_col_find(data, "Default");
  // Written straight into the column, so that the values a new column takes over can be told from
  // the usual ones.
  def->width_chars = 4;
  def->justification = 3;
  TreeColumnRequest r{};
  r.name = "Default";
  r.kind = UI_TCOLREQ_CREATE;
  r.title = u"Nodes";
  r.mask = UI_TCOLREQ_TITLE | UI_TCOLREQ_VISIBLE;
  // The request asks for a visible Default column; the title of the same request is applied, but
  // the visible flag stays off.
  r.visible = 1;
  const std::string err = err_of([&] { EXPECT_EQ(tree_modify_column(data, &r), 1); });
  EXPECT_TRUE(has(err, "_ui_tree_col_create: Modifying default TreeColumn")) << err;
  EXPECT_EQ(data->column_count, 1);
  EXPECT_EQ(std::u16string(def->title), u"Nodes");
  EXPECT_EQ(def->flags & UI_TCOL_VISIBLE, 0u);  // never visible
  // A new column takes the default column's width and justification.
  ASSERT_EQ(create("a"), 1);
  TreeColumn* a = _ui_tree_col_find(data, "a");
  EXPECT_EQ(a->width_chars, 4);
  // The pixel width follows from the inherited characters: 4 times the character width of 7 is 28.
  EXPECT_EQ(a->width_pixels, 28);
  EXPECT_EQ(a->justification, 3);
  EXPECT_EQ(a->foreground, -1);
  EXPECT_TRUE(has(err_of([&] { EXPECT_EQ(create("a"), 0); }), "_ui_tree_col_create: Column <a> already exists"));
  EXPECT_EQ(data->column_count, 2);
}

// Widths, positions and neighbours follow visibility.
TEST_P(TreeColumns, WidthsPositionsAndNeighbours) {
  data->flags |= UI_TREE_ATTR_WINDOW;
  data->attr_width = 300;
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(create(name), 1);
  // The visible field is left at zero while the mask names it, so this request hides the column. A
  // field outside the mask is not looked at, which is why the rest can stay zero.
  TreeColumnRequest hide{};
  hide.name = "b";
  hide.kind = UI_TCOLREQ_MODIFY;
  hide.mask = UI_TCOLREQ_VISIBLE;
  ASSERT_EQ(tree_modify_column(data, &hide), 1);
  TreeColumnRequest wide{};
  wide.name = "c";
  wide.kind = UI_TCOLREQ_MODIFY;
  // Five characters of 7 pixels make 35, against the 70 of the untouched columns.
  wide.mask = UI_TCOLREQ_WIDTH_CHARS | UI_TCOLREQ_TITLE;
  wide.title = u"title";
  wide.width_chars = 5;
  ASSERT_EQ(tree_modify_column(data, &wide), 1);
  // With b hidden, a covers 0 to 70, c starts at 70 and is 35 wide, and d starts at 105. Default
  // and hidden columns have no position and answer -1. At either end the neighbour is the column
  // itself: the one before a is a, the one after d is d. A hidden column still has neighbours, so
  // b gives a and c.
  const struct {
    const char* name;
    int x, width;
    const char* prev;
    const char* next;
  } cases[] = {{"Default", -1, 0, "Default", "a"}, {"a", 0, 70, "a", "c"}, {"b", -1, 0, "a", "c"},
               {"c", 70, 35, "a", "d"},            {"d", 105, 70, "c", "d"}};
  for (const auto& k : cases) {
    TreeColumn* c = _ui_tree_col_find(data, k.name);
    EXPECT_EQ(_ui_tree_col_x(data, c), k.x) << k.name;
    EXPECT_EQ(_ui_tree_col_width(c), k.width) << k.name;
    EXPECT_STREQ(_ui_tree_col_prev_visible(data, k.name), k.prev) << k.name;
    EXPECT_STREQ(_ui_tree_col_next_visible(data, k.name), k.next) << k.name;
  }
  // The visible columns add up to 70 + 35 + 70 = 175.
  EXPECT_EQ(data->columns_width, 175);
  // An inquire request is answered in place: the mask says which fields are filled in. The title
  // comes back as the column's own pointer, not a copy, so the caller must not free it and must
  // not use it after the column is gone.
  TreeColumnRequest ask{};
  ask.name = "c";
  ask.kind = UI_TCOLREQ_INQUIRE;
  ask.mask = UI_TCOLREQ_WIDTH_DOUBLE | UI_TCOLREQ_TITLE | UI_TCOLREQ_VISIBLE;
  ASSERT_EQ(tree_modify_column(data, &ask), 1);
  EXPECT_DOUBLE_EQ(ask.width_double, 5.0);
  EXPECT_EQ(ask.title, _ui_tree_col_find(data, "c")->title);
  EXPECT_EQ(ask.visible, 1);

  // Deleting the hidden b takes nothing off the total, deleting c takes off its 35, and 175
  // becomes 140.
  ASSERT_EQ(_ui_tree_col_delete(data, "b"), 1);
  ASSERT_EQ(_ui_tree_col_delete(data, "c"), 1);
  EXPECT_EQ(data->columns_width, 140);
  EXPECT_TRUE(has(err_of([&] { EXPECT_EQ(_ui_tree_col_delete(data, "c"), 0); }),
                  "_ui_tree_col_delete: Column <c> not found"));
  // The same request now asks to modify a deleted column. The name is looked up first, so the
  // result is 0 and the old mask and values have no effect.
  ask.kind = UI_TCOLREQ_MODIFY;
  EXPECT_TRUE(has(err_of([&] { EXPECT_EQ(tree_modify_column(data, &ask), 0); }),
                  "_ui_tree_col_modify: Column <c> not found"));
}

// Both the data and the graph remember what the pointer is over. Deleting another column must
// leave these records alone; deleting the hovered one must clear all five, the nodes included, or
// a later access would follow a pointer to a freed column.
TEST_P(TreeColumns, DeleteForgetsTheHoverOfItsColumn) {
  for (const char* name : {"a", "b"}) ASSERT_EQ(create(name), 1);
  uiGraphNode* node = &g->all;  // any node will do: only its address is kept
  TreeColumn* a = _ui_tree_col_find(data, "a");
  data->hover_node = node;
  data->hover_column = a;
  g->hover_node = node;
  g->hover_cell_node = node;
  g->hover_cell_column = a;
  ASSERT_EQ(_ui_tree_col_delete(data, "b"), 1);
  EXPECT_EQ(data->hover_column, a);
  EXPECT_EQ(g->hover_cell_column, a);
  EXPECT_EQ(g->hover_node, node);
  ASSERT_EQ(_ui_tree_col_delete(data, "a"), 1);
  EXPECT_EQ(data->hover_node, nullptr);
  EXPECT_EQ(data->hover_column, nullptr);
  EXPECT_EQ(g->hover_node, nullptr);
  EXPECT_EQ(g->hover_cell_node, nullptr);
  EXPECT_EQ(g->hover_cell_column, nullptr);
}

// A child menu whose key went pops nothing up and is forgotten; the
// column shows no open menu.
TEST_P(TreeColumns, AChildMenuThatWentPopsNothingUp) {
  ASSERT_EQ(create("a"), 1);
  TreeColumn* a = _ui_tree_col_find(data, "a");
  // The key is made and stored in the column first and deleted afterwards, which leaves the column
  // with a handle that no longer names anything.
  const DBHandle gone = db_add_subkey(tree_, "gone", DB_STORAGE_PLAIN);
  a->child_menu = gone;
  db_del_key(gone);
  ASSERT_EQ(db_key_is_valid(gone), 0);
  // The result 0 says that no menu came up. The stale handle is replaced by DB_HANDLE_ERROR.
  EXPECT_EQ(tree_popup_column_menu(data, a), 0);
  EXPECT_EQ(a->child_menu, DB_HANDLE_ERROR);
  EXPECT_EQ(a->flags & UI_TCOL_MENU_OPEN, 0u);
}

// The named columns are moved as a block, in the order given, behind the relative column. A
// refused request must leave the list exactly as it was, so the expected order of those cases is
// the one taken before them.
TEST_P(TreeColumns, OrderMovesBehindTheRelativeColumnOrRefuses) {
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(create(name), 1);
  const std::vector<std::string> before = order();
  // A null relative column means behind Default: d and b go first and a and c follow in their old
  // order. With c as the relative column, a and d land behind it. In the case with yy the valid
  // name a comes first and still does not move, so names are checked before anything is relinked.
  // The last case passes six names where the list holds five columns, Default included.
  const struct {
    const char* relative;
    std::vector<const char*> names;
    int result;
    std::vector<std::string> expected;
    const char* message;
  } cases[] = {
      {nullptr, {"d", "b"}, 1, {"Default", "d", "b", "a", "c"}, nullptr},
      {"c", {"a", "d"}, 1, {"Default", "b", "c", "a", "d"}, nullptr},
      {"b", {"a", "b"}, 0, before, "_ui_tree_col_order: Column name <b> invalid"},
      {"zz", {"a"}, 0, before, "_ui_tree_col_order: Column name <zz> not found"},
      {"", {"a", "yy", "c"}, 0, before, "_ui_tree_col_order: Column name <yy> not found"},
      {"", {"a", "b", "c", "d", "a", "b"}, 0, before, "More columns in order array than in database"},
  };
  for (const auto& k : cases) {
    const std::string err = err_of([&] {
      EXPECT_EQ(_ui_tree_col_order(data, k.relative, k.names.data(), static_cast<int>(k.names.size())), k.result);
    });
    EXPECT_EQ(order(), k.expected) << k.names.size();
    if (k.message != nullptr) {
      EXPECT_TRUE(has(err, k.message)) << err;
    }
    // Back to the start for the next case.
    const char* const all[] = {"a", "b", "c", "d"};
    // Naming all four columns behind Default restores the starting order whatever the case did.
    ASSERT_EQ(_ui_tree_col_order(data, nullptr, all, 4), 1);
  }
}

// Deleting a column lowers the later positions of the component's column
// selection and drops its own.
TEST_P(TreeColumns, DeleteMendsTheColumnSelection) {
  constexpr int kFocusColumn = 576, kInitSelected = 656;
  // Positions count from Default as 0, so a to d are 1 to 4. Deleting b from {0, 2, 4} drops 2 and
  // lowers 4 to 3, while 0 stays. An anchor behind the deleted column goes down by one, an anchor
  // on it becomes -1, and an anchor before it is kept, as in the last case.
  const struct {
    std::vector<int> selected;
    int anchor;
    const char* deleted;
    std::vector<int> expected;
    int expected_anchor;
  } cases[] = {
      {{0, 2, 4}, 4, "b", {0, 3}, 3},
      {{1, 3}, 2, "a", {2}, 1},
      {{1, 3}, 3, "c", {1}, -1},
      {{2}, 1, "d", {2}, 1},
  };
  // Reads any integer array attribute of the component, so the two selections can be compared in
  // the same way.
  auto ints = [&](int id) {
    const int n = _ui_attr_count(tree_, id);
    const auto* v = static_cast<const int*>(_ui_attr_retrieve_ptr(tree_, id));
    return v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
  };
  for (const auto& k : cases) {
    // Columns are deleted and made again so that a to d hold positions 1 to 4. One is absent after
    // an earlier case, hence the lookup. This has to come before the attributes are set, because a
    // deletion would shift them.
    for (const char* name : {"a", "b", "c", "d"}) {
      if (_ui_tree_col_find(data, name) != nullptr) {
        ASSERT_EQ(_ui_tree_col_delete(data, name), 1);
      }
    }
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(create(name), 1);
    // The selection kept at the anchor and the focus column follow alike.
    for (const int id : {kSelectedColumns, kInitSelected}) {
      ASSERT_EQ(_ui_attr_modify(tree_, id, k.selected.data(), static_cast<int>(k.selected.size())), 0);
    }
    put(kSelAnchor, k.anchor);
    put(kFocusColumn, k.anchor);
    ASSERT_EQ(_ui_tree_col_delete(data, k.deleted), 1);
    EXPECT_EQ(selected_columns(), k.expected) << k.deleted;
    EXPECT_EQ(ints(kInitSelected), k.expected) << k.deleted;
    EXPECT_EQ(_ui_attr_retrieve_int(tree_, kSelAnchor), k.expected_anchor) << k.deleted;
    EXPECT_EQ(_ui_attr_retrieve_int(tree_, kFocusColumn), k.expected_anchor) << k.deleted;
  }
}

// Several names are inserted as a block beside the relative column. Going before x must not
// reverse them: c and d come out as c, d, x, just as a and b come out as x, a, b.
TEST_P(TreeColumns, InsertColumnsKeepsTheGivenOrderEitherSide) {
  ASSERT_EQ(create("x"), 1);
  const char* const ab[] = {"a", "b"};
  // A placement of 1 means behind the relative column and 0 means before it. The last zero ends
  // the list.
  const intptr_t after[] = {kRelativePlacement, 1, 0};
  ui_arg_cursor after_list(after);
  ASSERT_EQ(tree_insert_columns(data, "x", 2, ab, &after_list), 0);
  EXPECT_EQ(order(), (std::vector<std::string>{"Default", "x", "a", "b"}));
  const char* const cd[] = {"c", "d"};
  // An array attribute takes two values in the list, the count and then the address. A null label
  // is allowed and gives an empty title.
  const WCHAR* labels[] = {u"Cee", nullptr};
  const intptr_t before[] = {kRelativePlacement, 0, kColumnLabels, 2, reinterpret_cast<intptr_t>(labels), 0};
  ui_arg_cursor before_list(before);
  ASSERT_EQ(tree_insert_columns(data, "x", 2, cd, &before_list), 0);
  EXPECT_EQ(order(), (std::vector<std::string>{"Default", "c", "d", "x", "a", "b"}));
  EXPECT_EQ(std::u16string(_ui_tree_col_find(data, "c")->title), u"Cee");
  EXPECT_EQ(std::u16string(_ui_tree_col_find(data, "d")->title), u"");
  // The insertion must leave no hold on the graph, since a held graph puts its redraw work off.
  EXPECT_EQ(g->hold, 0);

  // One name takes the scalar attributes; -32768 fits the title.
  const char* const e[] = {"e"};
  const intptr_t one[] = {kLabel, reinterpret_cast<intptr_t>(u"Eeee"), kWidth, -32768, kAlignment, 1, 0};
  ui_arg_cursor one_list(one);
  ASSERT_EQ(tree_insert_columns(data, nullptr, 1, e, &one_list), 0);
  TreeColumn* ec = _ui_tree_col_find(data, "e");
  // As a column of that title fitted by request.
  ASSERT_EQ(create("fitted", UI_TCOLREQ_TITLE), 1);
  TreeColumnRequest fit{};
  fit.name = "fitted";
  fit.kind = UI_TCOLREQ_MODIFY;
  fit.mask = UI_TCOLREQ_TITLE | UI_TCOLREQ_WIDTH_CHARS;
  fit.title = u"Eeee";
  // In a request, -1 asks for the width that fits the title; the list form uses -32768 for the
  // same thing. Comparing the two columns avoids fixing a number for the fitted width.
  fit.width_chars = -1;
  ASSERT_EQ(tree_modify_column(data, &fit), 1);
  EXPECT_EQ(ec->width_chars, _ui_tree_col_find(data, "fitted")->width_chars);
  EXPECT_EQ(ec->width_pixels, _ui_tree_col_find(data, "fitted")->width_pixels);
  // The list speaks of alignment and the column stores a justification with other numbers:
  // alignment 1 is kept as 3, while 2 is kept as 2.
  EXPECT_EQ(ec->justification, 3);
  EXPECT_EQ(data->columns_width, width_sum());
}

// The whole request is checked before the first column is made, so a refusal with -1 leaves only
// Default and x. A caller may therefore correct the request and repeat it without deleting
// anything.
TEST_P(TreeColumns, InsertColumnsRefusesBeforeMakingAnyColumn) {
  ASSERT_EQ(create("x"), 1);
  const int widths[] = {3, 4, 5};
  const char* const ab[] = {"a", "b"};
  // Two errors in one array: x already exists and the third name is null. Both messages are
  // expected from a single call, so the check goes on after the first error it finds.
  const char* const dup[] = {"q", "x", nullptr};
  const intptr_t three[] = {kColumnWidths, 3, reinterpret_cast<intptr_t>(widths), 0};
  // The first attribute can be set and the second cannot; the valid one in front must not lead to
  // a column being made.
  const intptr_t bad[] = {kResizeable, 1, kHelpText, 0, 0};
  const struct {
    const char* const* names;
    int count;
    const intptr_t* list;
    std::vector<const char*> messages;
  } cases[] = {
      {ab, 2, three, {"Tree InsertColumns: Number of: ColumnWidths, does not match number of: ColumnNames"}},
      {dup, 3, nullptr,
       {"Tree InsertColumns: ColumnNames already contains \"x\"", "Tree InsertColumns: ColumnNames [2] is NULL"}},
      {ab, 2, bad, {"Tree InsertColumns: Cannot modify HelpText"}},
  };
  for (const auto& k : cases) {
    const std::string err = err_of([&] {
      if (k.list != nullptr) {
        ui_arg_cursor list(k.list);
        EXPECT_EQ(tree_insert_columns(data, "x", k.count, k.names, &list), -1);
      } else {
        // The attribute list is optional, and a null cursor is passed when there is none.
        EXPECT_EQ(tree_insert_columns(data, "x", k.count, k.names, nullptr), -1);
      }
    });
    for (const char* m : k.messages) EXPECT_TRUE(has(err, m)) << err;
    EXPECT_EQ(order(), (std::vector<std::string>{"Default", "x"}));
  }
}

// Each id in the list is followed by the address that takes the answer. Numbers are written there
// directly, while names and labels come back as copies that the caller must free.
TEST_P(TreeColumns, InquireAnswersThroughTheList) {
  for (const char* name : {"a", "b"}) ASSERT_EQ(create(name), 1);
  _ui_tree_col_find(data, "b")->justification = 3;
  const int sel[] = {2};
  ASSERT_EQ(_ui_attr_modify(tree_, kSelectedColumns, sel, 1), 0);
  // Default answers index -1 although it stands first, so a and b answer 1 and 2. It also answers
  // visible, although its visible flag is never set. The justification 3 given to b reads back as
  // alignment 1, and b alone is at the selected position 2.
  const struct {
    const char* column;
    int index, visible, alignment, selected;
  } cases[] = {{"Default", -1, 1, 2, 0}, {"a", 1, 1, 2, 0}, {"b", 2, 1, 1, 1}};
  for (const auto& k : cases) {
    // Starting from 99, an answer that was never written would show up as a wrong value.
    int index = 99, visible = 99, alignment = 99, selected = 99;
    char* name = nullptr;
    WCHAR* label = nullptr;
    const intptr_t list[] = {kIndex,    reinterpret_cast<intptr_t>(&index),
                             kVisible,  reinterpret_cast<intptr_t>(&visible),
                             kAlignment, reinterpret_cast<intptr_t>(&alignment),
                             516,       reinterpret_cast<intptr_t>(&selected),
                             kName,     reinterpret_cast<intptr_t>(&name),
                             kLabel,    reinterpret_cast<intptr_t>(&label),
                             0};
    ui_arg_cursor cursor(list);
    ASSERT_EQ(tree_column_inquire(data, k.column, &cursor), 0);
    EXPECT_EQ(index, k.index) << k.column;
    EXPECT_EQ(visible, k.visible) << k.column;
    EXPECT_EQ(alignment, k.alignment) << k.column;
    EXPECT_EQ(selected, k.selected) << k.column;
    EXPECT_STREQ(name, k.column);
    ASSERT_NE(label, nullptr);
    // A column without a title still answers an allocated empty string, not null, so the label has
    // to be freed as well.
    EXPECT_EQ(label[0], 0);
    freemem(name);
    freemem(label);
  }
  // Menus by name; a handle whose key went is forgotten. No header
  // rectangle on a Tree that is not managed.
  _ui_mgr_unmanage(dialog_.c_str());
  const DBHandle menu = db_add_subkey(tree_, "pane", DB_STORAGE_PLAIN);
  const DBHandle gone = db_add_subkey(tree_, "gone", DB_STORAGE_PLAIN);
  TreeColumn* a = _ui_tree_col_find(data, "a");
  // Menus are stored as handles but answered as names. The valid handle gives "pane" and is kept,
  // while the stale one gives an empty string and is cleared by the inquiry itself.
  a->popup_menu = menu;
  a->child_menu = gone;
  db_del_key(gone);
  ASSERT_EQ(db_key_is_valid(gone), 0);
  char* popup = nullptr;
  char* child = nullptr;
  int rect[4] = {9, 9, 9, 9};
  const intptr_t menus[] = {207, reinterpret_cast<intptr_t>(&popup), 431, reinterpret_cast<intptr_t>(&child),
                            144, reinterpret_cast<intptr_t>(rect), 0};
  ui_arg_cursor menu_cursor(menus);
  ASSERT_EQ(tree_column_inquire(data, "a", &menu_cursor), 0);
  EXPECT_STREQ(popup, "pane");
  EXPECT_STREQ(child, "");
  EXPECT_EQ(a->child_menu, DB_HANDLE_ERROR);
  EXPECT_EQ(a->popup_menu, menu);
  // The four values start at 9, and their combination is zero only if every one of them has been
  // overwritten with zero.
  EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0);
  freemem(popup);
  freemem(child);

  // Retrieving hands the copies to the kernel's frame: they are freed when
  // the frame goes (the leak checker would see them otherwise).
  _ui_krn_push_inquire_frame();
  // Unlike the inquiry above, this copy belongs to the frame. The caller must not free it and has
  // to finish reading it before the frame is popped, so the comparison comes first.
  char* kept = nullptr;
  const intptr_t names[] = {kName, reinterpret_cast<intptr_t>(&kept), 0};
  ui_arg_cursor names_cursor(names);
  ASSERT_EQ(tree_column_retrieve(data, "b", &names_cursor), 0);
  EXPECT_STREQ(kept, "b");
  EXPECT_EQ(_ui_krn_inquire_frame_size(), 1);
  _ui_krn_pop_inquire_frame();
  const intptr_t bad[] = {kColumnLabels, 0, 0};
  ui_arg_cursor cursor(bad);
  int out = 0;
  // The same id as in the list before, now with a real address: the id is refused only when there
  // is somewhere to write the answer.
  const intptr_t worse[] = {kColumnLabels, reinterpret_cast<intptr_t>(&out), 0};
  ui_arg_cursor worse_cursor(worse);
  EXPECT_EQ(tree_column_inquire(data, "a", &cursor), 0);  // a null out address is skipped
  EXPECT_TRUE(has(err_of([&] { EXPECT_EQ(tree_column_inquire(data, "a", &worse_cursor), -1); }),
                  "Tree ColumnInquire: Cannot inquire ColumnLabels"));
}

// One list renames the column and changes its title, width, alignment and visibility together.
// Afterwards the old name finds nothing and the new one leads to the column with all the other
// values applied.
TEST_P(TreeColumns, ModifyAppliesTheListAndRenamesAtOnce) {
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(create(name), 1);
  const intptr_t first[] = {kName,      reinterpret_cast<intptr_t>("z"), kLabel, reinterpret_cast<intptr_t>(u"Zed"),
                            kWidth,     3,
                            kAlignment, 2,
                            kVisible,   0,
                            0};
  ui_arg_cursor cursor(first);
  ASSERT_EQ(tree_column_modify(data, "a", &cursor), 0);
  EXPECT_EQ(_ui_tree_col_find(data, "a"), nullptr);
  TreeColumn* z = _ui_tree_col_find(data, "z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(std::u16string(z->title), u"Zed");
  EXPECT_EQ(z->width_chars, 3);
  EXPECT_EQ(z->justification, 2);
  EXPECT_EQ(z->flags & UI_TCOL_VISIBLE, 0u);
  // Three columns of 70 make 210. Hiding the renamed one leaves 140, and its new width of 3
  // characters does not count while it is hidden.
  EXPECT_EQ(data->columns_width, 140);
  EXPECT_EQ(data->columns_width, width_sum());

  // Each of these lists must be refused with -1: a name another column has, an empty name, an
  // attribute that belongs to the whole Tree, and a menu name that does not exist below the
  // component.
  const intptr_t twin[] = {kName, reinterpret_cast<intptr_t>("b"), 0};
  const intptr_t empty[] = {kName, reinterpret_cast<intptr_t>(""), 0};
  const intptr_t other[] = {kColumnLabels, 0, 0};
  const intptr_t menu[] = {207, reinterpret_cast<intptr_t>("nopane"), 0};
  const struct {
    const intptr_t* list;
    const char* message;
  } refused[] = {{twin, "already contains a column named b"},
                 {empty, "Tree: Column name is NULL for"},
                 {other, "Tree ColumnModify: Cannot modify ColumnLabels"},
                 {menu, "has no MenuPane named nopane"}};
  for (const auto& k : refused) {
    ui_arg_cursor c(k.list);
    const std::string err = err_of([&] { EXPECT_EQ(tree_column_modify(data, "z", &c), -1); });
    EXPECT_TRUE(has(err, k.message)) << err;
  }
  // The refused renames have left the column under the name z.
  EXPECT_NE(_ui_tree_col_find(data, "z"), nullptr);
  EXPECT_TRUE(has(err_of([&] { EXPECT_EQ(tree_column_modify(data, "a", nullptr), -1); }),
                  "_ui_tree_col_modify: Column <a> not found"));
}

// _Selected keeps _SelectedColumns sorted; policy 2 keeps one column and
// refuses to leave none.
TEST_P(TreeColumns, SelectedKeepsTheColumnSelectionSorted) {
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(create(name), 1);
  // The steps build on each other. Under policy 0, selecting c, a, b in that order gives {3}, {1,
  // 3}, {1, 2, 3}, and deselecting c twice returns 0 both times. Under policy 2, selecting c
  // replaces {1, 2} with {3}, and deselecting it then returns -1 and keeps {3}.
  const struct {
    int policy;
    const char* column;
    int selected;
    int result;
    std::vector<int> expected;
  } steps[] = {
      {0, "c", 1, 0, {3}},    {0, "a", 1, 0, {1, 3}}, {0, "b", 1, 0, {1, 2, 3}}, {0, "c", 0, 0, {1, 2}},
      {0, "c", 0, 0, {1, 2}}, {2, "c", 1, 0, {3}},    {2, "c", 0, -1, {3}},
  };
  for (const auto& k : steps) {
    put(465, k.policy);
    const intptr_t list[] = {516, k.selected, 0};
    ui_arg_cursor c(list);
    EXPECT_EQ(tree_column_modify(data, k.column, &c), k.result) << k.column << k.selected;
    EXPECT_EQ(selected_columns(), k.expected) << k.column << k.selected;
  }
}

// A realized Tree's attribute window follows its columns at once: its bar
// placed anew with the bars updated, and a repaint; a change of its width
// relays it out at the next flush. Without windows nothing follows.
TEST_P(TreeColumns, ARealizedTreesAttributeWindowFollowsItsColumns) {
  // The hooks are plain function pointers, so their lambdas can capture nothing and have to reach
  // a static list. The pane steps are static too, because the data keeps their address until
  // TearDown, after the locals of the test are gone.
  static std::vector<std::string> calls;
  static uiTreePaneSteps panes{};
  panes.relayout_attr = [](uiTreeData*) {
    calls.emplace_back("bars");
    return 1;
  };
  data->panes = &panes;
  data->repaint_window = [](uiTreeData*) { calls.emplace_back("repaint"); };
  data->flags |= UI_TREE_ATTR_WINDOW;
  data->attr_width = 300;
  for (const char* name : {"a", "b", "c", "d", "hidden"}) ASSERT_EQ(create(name), 1);
  // The flag is cleared directly, not through a request, so the 70 pixels have to be taken off the
  // total by hand to keep it equal to the sum of the visible columns.
  _ui_tree_col_find(data, "hidden")->flags &= ~UI_TCOL_VISIBLE;
  data->columns_width -= 70;
  const char* const swap[] = {"c", "b"};
  const intptr_t select[] = {516, 1, 0};
  // The cases share one Tree and depend on their order: n1 and n2 are created first and deleted
  // later. Creating a column while the attribute window has no width does nothing, yet deleting a
  // shown one then still updates it. Repeating the same order places the bars again, whereas
  // selecting a selected column causes no call at all. The inserted column gets its second "bars"
  // from the flush, which also clears the relayout flag.
  const struct {
    const char* what;
    bool realized;
    int attr_width;
    std::function<int()> change;
    std::vector<std::string> calls;
    bool relayout;
  } cases[] = {
      {"create without windows", false, 300, [&] { return create("n1"); }, {}, false},
      {"create", true, 300, [&] { return create("n2"); }, {"bars", "repaint"}, true},
      {"create, no attribute window width", true, 0, [&] { return create("n3"); }, {}, false},
      {"delete without windows", false, 300, [&] { return _ui_tree_col_delete(data, "n1"); }, {}, false},
      {"delete", true, 0, [&] { return _ui_tree_col_delete(data, "n2"); }, {"bars", "repaint"}, true},
      {"delete a hidden column", true, 300, [&] { return _ui_tree_col_delete(data, "hidden"); }, {}, false},
      {"order without windows", false, 300, [&] { return _ui_tree_col_order(data, "a", swap, 2); }, {}, false},
      {"order", true, 300, [&] { return _ui_tree_col_order(data, "a", swap, 2); }, {"bars", "repaint"}, false},
      {"select", true, 300,
       [&] {
         ui_arg_cursor c(select);
         // tree_column_modify returns 0 on success and the other changes return 1; adding one lets
         // a single expectation cover them all.
         return tree_column_modify(data, "b", &c) + 1;
       },
       {"repaint"}, false},
      {"select again", true, 300,
       [&] {
         ui_arg_cursor c(select);
         return tree_column_modify(data, "b", &c) + 1;
       },
       {}, false},
      {"insert: the relayout waits for the flush", true, 300,
       [&] {
         const char* const names[] = {"i"};
         return tree_insert_columns(data, "a", 1, names, nullptr) + 1;
       },
       {"bars", "repaint", "bars"}, false},
  };
  void* none = nullptr;
  for (const auto& k : cases) {
    // The attribute is cleared before each case, and only a realized case then calls create, so a
    // window from one case does not carry over into the next.
    ASSERT_EQ(_ui_attr_modify(tree_, 747, &none, 0), 0);
    void* native = nullptr;
    if (k.realized) {
      ASSERT_EQ(_ui_graph_get_sysdep(0)->create(tree_, nullptr, &native), 0);
    }
    data->attr_width = k.attr_width;
    // The flag, the call list and the attribute width are set afresh after the window is made, so
    // that what is checked comes from the change alone.
    data->flags &= ~UI_TREE_ATTR_RELAYOUT;
    calls.clear();
    EXPECT_EQ(k.change(), 1) << k.what;
    EXPECT_EQ(calls, k.calls) << k.what;
    EXPECT_EQ((data->flags & UI_TREE_ATTR_RELAYOUT) != 0, k.relayout) << k.what;
  }
  // The order left after all cases: n1, n2 and hidden are gone, c and b have changed places behind
  // a, and i was inserted between a and c.
  EXPECT_EQ(order(), (std::vector<std::string>{"Default", "a", "i", "c", "b", "d", "n3"}));
}

// A managed Tree's header buttons: the node pane's for the default column,
// the others across the attribute window's header as it is scrolled.
TEST_P(TreeColumns, HeaderButtonsOfAManagedTree) {
  for (const char* name : {"a", "hidden", "c"}) ASSERT_EQ(create(name), 1);
  _ui_tree_col_find(data, "hidden")->flags &= ~UI_TCOL_VISIBLE;
  // The first attribute column starts at the sash position less the scroll offset, 200 - 30 = 170,
  // and is 70 wide, so c starts at 240. The hidden column answers that same place with a width of
  // 0.
  data->sash_position = 200;
  data->attr_offset = 30;
  g->window_width = 180;
  for (const auto& [id, value] : {std::pair{UI_top_decor_dim_Attr, 4}, std::pair{UI_left_decor_dim_Attr, 3},
                                  std::pair{UI_list_item_height_Attr, 24}}) {
    put(id, value);
  }
  // Default takes its corner from the decorations, 3 and 4, and its width from the graph's window,
  // 180. The attribute columns share its top and height but take their x from the sash.
  const struct {
    const char* column;
    std::vector<int> rect;
  } cases[] = {
      {"Default", {3, 4, 180, 20}}, {"a", {170, 4, 70, 20}}, {"hidden", {240, 4, 0, 20}}, {"c", {240, 4, 70, 20}}};
  for (const auto& k : cases) {
    std::vector<int> rect(4, 9);
    const intptr_t list[] = {144, reinterpret_cast<intptr_t>(rect.data()), 0};
    ui_arg_cursor cursor(list);
    ASSERT_EQ(tree_column_inquire(data, k.column, &cursor), 0);
    EXPECT_EQ(rect, k.rect) << k.column;
  }
}

// A refused width keeps the column's width and the columns width; the
// other fields of the same request still apply.
TEST_P(TreeColumns, ModifyRefusesBadWidthsAndAppliesTheRest) {
  ASSERT_EQ(create("a"), 1);
  TreeColumn* a = _ui_tree_col_find(data, "a");
  // The column is carried from one case to the next, so a refused width shows the value of the
  // case before. With a character width of 7, 6 pixels are refused and 7 accepted; 2.5 characters
  // give 17.5 and are cut to 17. In the last case the justification is refused, but the width of 3
  // characters still applies and gives 21.
  const struct {
    unsigned mask;
    int width;
    double times;
    int justification;
    const char* said;  // null: accepted
    int pixels;
  } cases[] = {
      {UI_TCOLREQ_WIDTH_CHARS, 0, 0, 1, "modify_tree_col: Bad width (0)", 70},
      {UI_TCOLREQ_WIDTH_CHARS, -2, 0, 1, "modify_tree_col: Bad width (-2)", 70},
      {UI_TCOLREQ_WIDTH_PIXELS, 6, 0, 1, "modify_tree_col: Bad pixel width (6)", 70},
      {UI_TCOLREQ_WIDTH_PIXELS, 7, 0, 1, nullptr, 7},
      {UI_TCOLREQ_WIDTH_DOUBLE, 0, 0.5, 1, "modify_tree_col: Bad double width (0.500000)", 7},
      {UI_TCOLREQ_WIDTH_DOUBLE, 0, 2.5, 1, nullptr, 17},
      {UI_TCOLREQ_WIDTH_CHARS, 3, 0, 4, "modify_tree_col: Unsupported justification option 4", 21},
  };
  for (const auto& k : cases) {
    TreeColumnRequest r{};
    r.name = "a";
    r.kind = UI_TCOLREQ_MODIFY;
    r.mask = k.mask | UI_TCOLREQ_JUSTIFY | UI_TCOLREQ_SORT;
    // The pixel cases use this field too: the mask decides whether the number is read as
    // characters or as pixels.
    r.width_chars = k.width;
    r.width_double = k.times;
    r.justification = k.justification;
    // One more than the present value, so that an applied request can be told from one that was
    // dropped as a whole.
    r.sort_arrow = a->sort_arrow + 1;
    const int sort = r.sort_arrow;
    int result = -1;
    const std::string err = err_of([&] { result = tree_modify_column(data, &r); });
    // A single refused field makes the result 0 even though the others were applied; a caller
    // cannot take 0 to mean that nothing changed.
    EXPECT_EQ(result, k.said == nullptr ? 1 : 0) << err;
    if (k.said != nullptr) {
      EXPECT_TRUE(has(err, k.said)) << err;
    }
    EXPECT_EQ(a->width_pixels, k.pixels) << err;
    EXPECT_EQ(data->columns_width, width_sum());
    EXPECT_EQ(a->sort_arrow, sort);
  }
}

// A hidden column keeps its pixel width while its width in characters
// changes; shown again it brings that width back into the columns width.
TEST_P(TreeColumns, AHiddenColumnKeepsItsPixelWidth) {
  ASSERT_EQ(create("a"), 1);
  // One request is used for all the steps. Its visible field is still zero in the first, which
  // hides the column, and changing the mask decides which field counts next.
  TreeColumnRequest r{};
  r.name = "a";
  r.kind = UI_TCOLREQ_MODIFY;
  r.mask = UI_TCOLREQ_VISIBLE;
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  EXPECT_EQ(data->columns_width, 0);
  r.mask = UI_TCOLREQ_WIDTH_CHARS;
  r.width_chars = 20;
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  EXPECT_EQ(_ui_tree_col_find(data, "a")->width_chars, 20);
  EXPECT_EQ(data->columns_width, 0);
  r.mask = UI_TCOLREQ_VISIBLE;
  r.visible = 1;
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  // The column comes back with its 70 pixels, not with the 140 that 20 characters would make.
  EXPECT_EQ(data->columns_width, 70);
}

// Clicks on header buttons by ColumnSelectionPolicy (Shift and Ctrl as a
// key event carries them).
TEST_P(TreeColumns, HeaderClicksSelectByThePolicy) {
  // tree_select_column is given the component, not the data, so the columns have to be made in the
  // data that the class holds for it.
  const OwnData own(this);
  ASSERT_NE(data, nullptr);
  data->flags |= UI_TREE_ATTR_WINDOW;
  for (const char* name : {"a", "b", "c", "d", "e"}) ASSERT_EQ(create(name), 1);
  constexpr int kShift = 1 << 24, kCtrl = 1 << 25;
  struct Click {
    int position, modifiers;
    std::vector<int> selected;
    int changed;
  };
  // Policy 1 toggles a single column and takes Shift as a plain click. Policy 2 never lets go of
  // its one column, so a second click returns 0. Policy 3 toggles columns one by one, and Shift
  // adds the range from the anchor: from 4 to 1 gives {1, 2, 3, 4}. Policy 4 replaces on a plain
  // click, toggles with Ctrl and redraws the range with Shift, so {2, 3, 4, 5} shrinks to {2, 3}
  // around anchor 2. Policy 0 selects nothing, yet its first click returns 1 as the focus column
  // moves.
  const struct {
    int policy;
    std::vector<Click> clicks;
  } cases[] = {
      {1, {{2, 0, {2}, 1}, {2, 0, {}, 1}, {3, kShift, {3}, 1}}},
      {2, {{2, 0, {2}, 1}, {2, 0, {2}, 0}, {4, kCtrl, {4}, 1}}},
      {3, {{2, 0, {2}, 1}, {4, 0, {2, 4}, 1}, {1, kShift, {1, 2, 3, 4}, 1}, {2, 0, {1, 3, 4}, 1}}},
      {4, {{2, 0, {2}, 1}, {5, kShift, {2, 3, 4, 5}, 1}, {3, kShift, {2, 3}, 1}, {5, kCtrl, {2, 3, 5}, 1},
           {1, 0, {1}, 1}}},
      // Ctrl on an anchor outside the selection: the Shift range then
      // removes rather than adds.
      {4, {{1, 0, {1}, 1}, {3, kCtrl, {1, 3}, 1}, {3, kCtrl, {1}, 1}, {1, kShift, {}, 1}}},
      {0, {{2, 0, {}, 1}, {2, 0, {}, 0}}},
  };
  for (const auto& k : cases) {
    put(UI_column_selection_policy_Attr, k.policy);
    // A count of 0 clears the array. With the focus column also back at -1, the first click of a
    // case is a change even where the same position was clicked last.
    ASSERT_EQ(_ui_attr_modify(tree_, kSelectedColumns, nullptr, 0), 0);
    put(UI_TREE_ATTR_FOCUS_COLUMN, -1);
    for (const Click& click : k.clicks) {
      EXPECT_EQ(tree_select_column(tree_, click.position, click.modifiers, 0), click.changed)
          << "policy " << k.policy << " at " << click.position;
      EXPECT_EQ(selected_columns(), click.selected) << "policy " << k.policy << " at " << click.position;
      // The focus column follows the click under all these policies, also when the selection stays
      // as it was.
      EXPECT_EQ(_ui_attr_retrieve_int(tree_, UI_TREE_ATTR_FOCUS_COLUMN), click.position);
    }
  }
  // Without a header row nothing stays selected.
  put(UI_column_selection_policy_Attr, 4);
  data->flags &= ~UI_TREE_ATTR_WINDOW;
  EXPECT_EQ(tree_select_column(tree_, 1, 0, 0), 1);
  EXPECT_EQ(selected_columns(), std::vector<int>{});
}

// Hiding the last shown column of a realized Tree gives the node pane the
// whole width and keeps its share; showing a column gives it back.
TEST_P(TreeColumns, TheLastHiddenColumnKeepsTheSashPercent) {
  const OwnData own(this);
  ASSERT_NE(data, nullptr);
  data->flags |= UI_TREE_ATTR_WINDOW;
  for (const char* name : {"a", "b"}) ASSERT_EQ(create(name), 1);
  void* native = nullptr;
  ASSERT_EQ(_ui_graph_get_sysdep(0)->create(tree_, nullptr, &native), 0);
  ASSERT_EQ(_ui_krn_is_realized(tree_), 1);
  put(kWidth, 400);
  // The data's share and the attribute start with different values, 30 and 50, so the later 30 in
  // the attribute can only have come from the data.
  data->sash_percent = 30;
  put(UI_tree_initial_sash_percent_Attr, 50);
  TreeColumnRequest r{};
  r.kind = UI_TCOLREQ_MODIFY;
  r.mask = UI_TCOLREQ_VISIBLE;
  r.name = "a";
  // Column b is still shown, so hiding a leaves the sash alone.
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  EXPECT_EQ(data->sash_percent, 30);
  r.name = "b";
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  // With no column left the node pane takes 100 percent, and the former share of 30 is parked in
  // the initial sash attribute, over the 50 that stood there.
  EXPECT_EQ(data->sash_percent, 100);
  EXPECT_EQ(_ui_attr_retrieve_int(tree_, UI_tree_initial_sash_percent_Attr), 30);
  // The request still names b. Showing it takes the parked share back into the data.
  r.visible = 1;
  ASSERT_EQ(tree_modify_column(data, &r), 1);
  EXPECT_EQ(data->sash_percent, 30);
  // Asked for a new size, the Tree places its sash by the share kept.
  EXPECT_EQ(data->sash_position, _ui_attr_retrieve_int(tree_, kWidth) * 30 / 100);
}

using TreeRows = TreeColumns;

// The alternate row colour is looked at again only when set, and not
// while the graph is held: the flush does it once.
TEST_P(TreeRows, AlternateColourWaitsForTheFlush) {
  // The method is a plain function pointer, so the counter has to be static. It keeps its value
  // between runs and is therefore set back explicitly.
  static int refreshed = 0;
  refreshed = 0;
  _ui_krn_get_methods(tree_)->refresh_colors = [](DBHandle) { return ++refreshed; };
  // The colours -1 and 255 cause no refresh, held or not. Colour 3 is refreshed at once on a free
  // graph; on a held one it only raises the flag, and the flush then refreshes once.
  const struct {
    int colour;
    int hold;
    int at_once, after_flush;
  } cases[] = {{-1, 0, 0, 0}, {255, 1, 0, 0}, {3, 0, 1, 1}, {3, 1, 0, 1}};
  for (const auto& k : cases) {
    refreshed = 0;
    put(UI_alternate_color_Attr, k.colour);
    g->hold = k.hold;
    _ui_tree_alternate_color(data);
    EXPECT_EQ(refreshed, k.at_once) << k.colour << " held " << k.hold;
    // The flag must stand exactly when a refresh is still owed: none happened at once, but one is
    // due at the flush.
    EXPECT_EQ((data->flags & UI_TREE_ALTERNATE) != 0, k.at_once == 0 && k.after_flush == 1) << k.colour;
    if (k.hold != 0) _ui_tree_flush_redraw(data);
    EXPECT_EQ(refreshed, k.after_flush) << k.colour << " held " << k.hold;
    EXPECT_EQ(data->flags & UI_TREE_ALTERNATE, 0u);
  }
}

// Showing or hiding a top node looks at the alternate row colours again;
// a child's visibility does not.
TEST_P(TreeRows, TopNodesDecideTheAlternateColours) {
  static int refreshed = 0;
  _ui_krn_get_methods(tree_)->refresh_colors = [](DBHandle) { return ++refreshed; };
  put(UI_alternate_color_Attr, 3);
  // The description is reused for both nodes. The link puts the second below the first, which
  // makes it a child and leaves the first as the only top node.
  uiGraphNodeDesc d{};
  d.name = "top";
  uiGraphNode* top = _ui_graph_add_node(g, &d, nullptr);
  d.name = "child";
  uiGraphNode* child = _ui_graph_add_node(g, &d, nullptr);
  _ui_graph_add_link(g, nullptr, nullptr, top, child, nullptr, 1);
  top->flags |= UI_GNODE_EXPANDED;
  // The top node is hidden and shown again before the child's turn, so the child is tested below a
  // visible, expanded parent.
  const struct {
    uiGraphNode* node;
    int visible, refreshed;
  } cases[] = {{top, 0, 1}, {top, 1, 1}, {child, 1, 0}, {child, 0, 0}};
  for (const auto& k : cases) {
    refreshed = 0;
    EXPECT_EQ(_ui_graph_set_node_visible(k.node, k.visible), 1);
    EXPECT_EQ(refreshed, k.refreshed) << k.node->name << " " << k.visible;
  }
}

// The obsolete operations still work, and say so for each code they meet.
TEST_P(TreeColumns, ObsoleteOperationsStillApplyAndWarn) {
  // Set before the column is made, because a new column takes its resizable flag from this
  // attribute.
  put(366, 0);  // ResizableCols
  // The pair 77, 5 in the middle does not end the list: the call succeeds, and the width of 6
  // behind it still reaches the column.
  const intptr_t create_list[] = {UI_TREE_COLUMN_TITLE, reinterpret_cast<intptr_t>(u"Old"), 77, 5,
                                  UI_TREE_COLUMN_WIDTH, 6, 0};
  ui_arg_cursor create_cursor(create_list);
  ASSERT_EQ(tree_create_attr_col(data, "old", &create_cursor), 0);
  TreeColumn* old = _ui_tree_col_find(data, "old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::u16string(old->title), u"Old");
  EXPECT_EQ(old->width_chars, 6);
  EXPECT_EQ(old->flags & UI_TCOL_RESIZABLE, 0u);

  // These codes carry the stored justification as it is: 3 arrives as 3, with no conversion from
  // an alignment. Both codes must produce a warning of their own.
  const intptr_t modify_list[] = {UI_TREE_COLUMN_JUSTIFY, 3, UI_TREE_COLUMN_VISIBLE, 0, 0};
  ui_arg_cursor modify_cursor(modify_list);
  const std::string warned = err_of([&] { EXPECT_EQ(tree_modify_attr_col(data, "old", &modify_cursor), 0); });
  EXPECT_TRUE(has(warned, "UI_tree_modify_attr_col_Op of UI_TREE_COLUMN_JUSTIFY is obsolete - use UI_column_modify_Op"))
      << warned;
  EXPECT_TRUE(has(warned, "UI_tree_modify_attr_col_Op of UI_TREE_COLUMN_VISIBLE is obsolete")) << warned;
  EXPECT_EQ(old->justification, 3);
  EXPECT_EQ(old->flags & UI_TCOL_VISIBLE, 0u);

  // The title is answered with the column's own pointer, so nothing is freed here, unlike with
  // tree_column_inquire. The numbers start at values that differ from the expected answers.
  const WCHAR* title = nullptr;
  int width = 0, visible = 9, justify = 0;
  const intptr_t inquire_list[] = {UI_TREE_COLUMN_TITLE,   reinterpret_cast<intptr_t>(&title),
                                   UI_TREE_COLUMN_WIDTH,   reinterpret_cast<intptr_t>(&width),
                                   UI_TREE_COLUMN_VISIBLE, reinterpret_cast<intptr_t>(&visible),
                                   UI_TREE_COLUMN_JUSTIFY, reinterpret_cast<intptr_t>(&justify),
                                   0};
  ui_arg_cursor inquire_cursor(inquire_list);
  const std::string asked = err_of([&] { EXPECT_EQ(tree_inquire_attr_col(data, "old", &inquire_cursor), 0); });
  EXPECT_TRUE(has(asked, "UI_tree_inquire_attr_col_Op of UI_TREE_COLUMN_WIDTH is obsolete - use UI_column_inquire_Op"))
      << asked;
  EXPECT_EQ(title, old->title);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(justify, 3);
  // The column is looked up before the list is read, so an unknown name gives -1 without a warning
  // for any of the codes.
  ui_arg_cursor none(inquire_list);
  EXPECT_EQ(err_of([&] { EXPECT_EQ(tree_inquire_attr_col(data, "nothing", &none), -1); }).find("obsolete"),
            std::string::npos);
}

// A TEST_P suite runs only for the values listed here. Both suites run in the mode without
// graphics, and another mode would have to be added to each of them.
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeColumns, ::testing::Values(zvt::UiMode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeRows, ::testing::Values(zvt::UiMode::none));

}  // namespace
