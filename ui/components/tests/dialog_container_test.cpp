// The Dialog's operations on its children and grid: adding, copying,
// deleting and reparenting children, asking where an item sits, placing
// and removing it, and child resizes held while redraw is off.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "comp_fixture.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/arglist.h"
#include "uikernel/operations.h"
#include "uiresources/instances.h"
#include "uiplatform/services.h"

namespace dialog_container_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::resizes;
using comp_tests::stderr_of;

// Attribute ids, used in direct reads and writes and in the argument lists handed to operations.
// Lists pair an id with a value, or with an address to fill when inquiring.
constexpr int kWidth = 70, kHeight = 71, kInitWidth = 82, kInitHeight = 83, kMinWidth = 192, kMinHeight = 193,
              kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kRectangle = 144,
              kClassName = 282, kParentGridName = 376, kGridRow = 429, kGridCol = 430, kGridHorzCells = 434,
              kGridVertCells = 435, kGridHorzResize = 436, kName = 439, kRedraw = 137, kManaged = 313,
              kHaveChildResized = 562, kResized = 744, kLayoutAttr = 752, kStartLocation = 35, kXPos = 21, kYPos = 22,
              kButtonAlignment = 235, kOwner = 484, kOwnerID = 485, kVisible = 3, kMapped = 43,
              kHorzSize = 240, kVertSize = 241, kParentName = 283, kTopDecor = 149;

// Drives the Dialog through kernel operations on dialogs it builds itself or on the base fixture's
// dlg_. Tests often store a width of 999 first: if it survives, the dialog was not sized again,
// and if it is replaced, it was.
class ContainerTest : public CompTest {
 protected:
  // Both extra classes are registered before the base set-up and withdrawn after its tear-down.
  // MenuBar is needed by the deletion test, ExternalFile by the refused reparenting.
  void SetUp() override {
    _ui_krn_set_class_provider(13, comp_tests::dialog_setup);  // MenuBar
    _ui_krn_set_class_provider(37, comp_tests::dialog_setup);  // ExternalFile
    CompTest::SetUp();
  }
  void TearDown() override {
    CompTest::TearDown();
    _ui_krn_set_class_provider(13, nullptr);
    _ui_krn_set_class_provider(37, nullptr);
  }
  // Puts the Dialog's own methods behind the class, so that the operations and child_resized calls
  // below run the code under test.
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  // A box child of natural size (w, h) filling its cell at (row, col).
  DBHandle sized_box(DBHandle parent, const char* name, int w, int h, int row, int col) {
    const DBHandle b = add(parent, name, "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    for (auto [id, v] : {std::pair{kInitWidth, w}, {kInitHeight, h}, {kMinWidth, 10}, {kMinHeight, 10},
                         {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, row, col, 1, 1, 1, 1), 0);
    return b;
  }
  // Creates the instance first and then manages the tree, whose success values differ: 1 for the
  // first and 0 for the second. The managed mark is stored last, so it stands whatever the kernel
  // left there. What the calls print is dropped.
  static void manage(DBHandle d) {
    stderr_of([&] {
      EXPECT_EQ(_ui_krn_create_instance(d), 1);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
    });
    set(d, kManaged, 1);
  }
  // A dialog holding box "<name>_box" of 120 by 60 at (0, 0); managed when
  // asked (the kernel leaves a dialog without window unmanaged: the test
  // marks it shown).
  DBHandle dialog(const char* name, bool managed) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    // The box goes in before the dialog is managed, so the first sizing already counts it.
    sized_box(d, (std::string(name) + "_box").c_str(), 120, 60, 0, 0);
    if (managed) manage(d);
    return d;
  }
  // The result can be null, for instance after a reset, so tests check it where the grid may have
  // gone.
  static ui_grid_t* grid_of(DBHandle c) { return static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(c, kLayoutAttr)); }
  template <class... A>
  static int op(DBHandle d, int operation, A... args) {
    // Forwards the operands unchanged. Numbers used in this file: 2053 adds, 2087 copies, 2085
    // deletes, 2368 reparents, 2201 modifies an item, 2202 inquires about one, 2330 asks for a
    // cell, 2213 for the grid's dimensions, and 2288 resets. Operations that take an attribute
    // list need a closing 0 from the caller; 2085, 2213 and 2288 take none.
    return _ui_krn_do_operation(d, operation, args...);
  }
  // A refused call answers -1 with its own report and then the operation's.
  template <class Call>
  static void expect_refused(Call call, const char* message, const std::string& line) {
    // The two texts are searched for separately, so their order is not checked.
    const std::string err = stderr_of([&] { EXPECT_EQ(call(), -1); });
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_NE(err.find(line), std::string::npos) << err;
  }
  // A null name stands for a call made without one.
  struct NamedRefusal {
    const char* name;
    const char* message;
  };
  // The call refused for each name, as expect_refused checks it.
  template <class Call>
  static void expect_refusals(std::initializer_list<NamedRefusal> cases, const std::string& line, Call call) {
    for (const NamedRefusal& c : cases) expect_refused([&] { return call(c.name); }, c.message, line);
  }
  // A text answer, freed.
  static std::string take(char* text) {
    // A null answer becomes "<null>", so it cannot pass for an empty string, which several tests
    // expect. The text is copied before it is freed, and the caller's pointer must not be used
    // again.
    std::string s = text != nullptr ? text : "<null>";
    if (text != nullptr) freemem(text);
    return s;
  }
};

TEST_P(ContainerTest, AddMakesSubGridsAndChildrenAndSizesAManagedDialog) {
  const DBHandle d = dialog("a", true);
  // The box is 120 wide and the margins add 10, hence 130. The later cases compare with this
  // width.
  const int w0 = get(d, kWidth);
  ASSERT_EQ(w0, 130) << "the box and the client style's margins";
  ASSERT_EQ(op(d, 2053, "side", "SubGrid", kGridRow, 1, kGridCol, 0, 0), 0);
  EXPECT_NE(_ui_grid_find_subgrid(grid_of(d), "side", nullptr), nullptr);
  EXPECT_EQ(db_subkey_by_name(d, "side"), DB_HANDLE_ERROR) << "a sub-grid is no component";
  // A child outside the grid or a MenuPane leaves the size alone; a child
  // in the grid sizes the dialog again.
  struct Case {
    const char* name;
    const char* class_name;
    bool in_grid;
    int width;
  };
  // The tall child lands in column 0 under the 120 wide box and does not widen it, so sizing again
  // brings 999 back to 130.
  const Case cases[] = {{"loose", "Slider", false, 999}, {"menu", "MenuPane", false, 999}, {"tall", "Slider", true, w0}};
  for (const Case& c : cases) {
    set(d, kWidth, 999);
    // Placements from an earlier round must not satisfy the placed_of check of this one.
    resizes().clear();
    if (c.in_grid) {
      // Row 0 holds the box and row 1 the sub-grid, so row 2 is the first free one.
      ASSERT_EQ(op(d, 2053, c.name, c.class_name, kGridRow, 2, kGridCol, 0, 0), 0);
    } else {
      ASSERT_EQ(op(d, 2053, c.name, c.class_name, 0), 0);
    }
    const DBHandle added = db_subkey_by_name(d, c.name);
    ASSERT_NE(added, DB_HANDLE_ERROR) << c.name;
    EXPECT_EQ(get(d, kWidth), c.width) << c.name;
    EXPECT_EQ(placed_of(c.name) != nullptr, c.in_grid) << c.name;
  }
  EXPECT_EQ(_ui_krn_is_managed(db_subkey_by_name(d, "menu")), 0) << "a MenuPane is made, not shown";
  // Refusals, each with its report and the operation's.
  struct Refusal {
    const char* name;
    const char* class_name;
    const char* message;
  };
  // The null cases fail before anything is made. The unknown class fails at creation, and the
  // lookup after the loop shows that no "x" was left behind.
  const Refusal refusals[] = {
      {nullptr, "Slider", "Dialog AddComponent: New component name is NULL"},
      {"x", nullptr, "Dialog AddComponent: New component class is NULL"},
      {"x", "NoSuchClass", "dialog_add_component: Failed to create new component in Dialog 'a@a'"},
  };
  for (const Refusal& c : refusals) {
    expect_refused([&] { return op(d, 2053, c.name, c.class_name, 0); }, c.message,
                   "dialog_do_operation: error adding component to dialog <a@a>");
  }
  EXPECT_EQ(db_subkey_by_name(d, "x"), DB_HANDLE_ERROR);
}

TEST_P(ContainerTest, AnUnmanagedDialogTakesChildrenWithoutSizing) {
  const DBHandle d = dialog("u", false);
  // The position is valid, so the child does enter the grid; it is the unmanaged state that keeps
  // it unrealized.
  ASSERT_EQ(op(d, 2053, "late", "Slider", kGridRow, 0, kGridCol, 1, 0), 0);
  const DBHandle late = db_subkey_by_name(d, "late");
  ASSERT_NE(late, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_is_realized(late), 0) << "shown when the dialog is";
  // Still -1, the width of a dialog that has not been sized.
  EXPECT_EQ(get(d, kWidth), -1);
}

TEST_P(ContainerTest, ACopyComesFromAnotherDialogAndAFailedOneLeavesNothing) {
  const DBHandle src = dialog("src", false);
  const DBHandle d = dialog("dst", true);
  const int w0 = get(d, kWidth);
  set(d, kWidth, 999);
  // The operands are the source device, the component in it, the new name, and then the attribute
  // list for the copy. The source dialog need not be managed.
  ASSERT_EQ(op(d, 2087, "src", "src_box", "twin", kGridRow, 1, kGridCol, 0, 0), 0);
  const DBHandle twin = db_subkey_by_name(d, "twin");
  ASSERT_NE(twin, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_class_id(twin), _ui_krn_get_class_id(db_subkey_by_name(src, "src_box")));
  EXPECT_EQ(_ui_grid_has_component(grid_of(d), twin), 1);
  // The twin sits below the box with the same natural width, so the dialog returns from 999 to its
  // earlier width instead of growing.
  EXPECT_EQ(get(d, kWidth), w0) << "sized again for the copy";
  struct Case {
    const char* device;
    const char* source;
    const char* name;
    const char* message;
  };
  // The lookup failure names both component and device, so the message shows which part of the
  // pair was wrong.
  const Case cases[] = {
      {nullptr, "src_box", "c", "Dialog CopyComponent: Source device name is NULL"},
      {"src", nullptr, "c", "Dialog CopyComponent: Source component name is NULL"},
      {"src", "none", "c", "Dialog CopyComponent: Could not find component named <none> in device <src>"},
      {"src", "src_box", nullptr, "Dialog CopyComponent: New component name is NULL"},
  };
  for (const Case& c : cases) {
    expect_refused([&] { return op(d, 2087, c.device, c.source, c.name, 0); }, c.message,
                   "dialog_do_operation: error copying component to dialog <dst@dst>");
  }
  // A list the copy refuses deletes it again.
  const std::string err =
      stderr_of([&] { EXPECT_EQ(op(d, 2087, "src", "src_box", "bad", kGridRow, 0, kGridCol, 0, 0), -1); });
  EXPECT_NE(err.find("dialog_copy_component - failed to modify attributes of new bad"), std::string::npos) << err;
  EXPECT_EQ(db_subkey_by_name(d, "bad"), DB_HANDLE_ERROR);
}

TEST_P(ContainerTest, DeletingAMenuBarOrAGridChildResizesTheDialog) {
  // Built by hand because the second column and the menu bar must exist before the dialog is
  // managed.
  const DBHandle d = add(_ui_krn_get_desktop(), "del", "Dialog");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  sized_box(d, "del_box", 120, 60, 0, 0);
  sized_box(d, "side", 40, 60, 0, 1);
  const DBHandle bar = add(d, "bar", "MenuBar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  manage(d);
  // Added without a position, so it is a child of the dialog but not of its grid.
  ASSERT_EQ(op(d, 2053, "loose", "Slider", 0), 0);
  const int w0 = get(d, kWidth);
  // A MenuBar or a child in the grid sizes the dialog again; another child
  // does not.
  struct Gone {
    const char* name;
    int width;
  };
  // The order is part of the test. The bar goes while "side" is still in column 1, so the width
  // returns to w0; "side" goes last and takes its 40 with it.
  for (const Gone& g : {Gone{"loose", 999}, Gone{"bar", w0}, Gone{"side", w0 - 40}}) {
    set(d, kWidth, 999);
    ASSERT_EQ(op(d, 2085, g.name), 0);
    EXPECT_EQ(db_subkey_by_name(d, g.name), DB_HANDLE_ERROR);
    EXPECT_EQ(get(d, kWidth), g.width) << g.name;
  }
  expect_refusals({{nullptr, "NULL name given, attempting to delete a component from a Dialog 'del@del'"},
                   {"nobody", "DeleteComponent: Failed to find component named 'nobody' in Dialog 'del@del'"}},
                  "dialog_do_operation: error deleting component from dialog <del@del>",
                  [&](const char* name) { return op(d, 2085, name); });
}

TEST_P(ContainerTest, ReparentingMovesAChildFromALayoutIntoTheDialogsGrid) {
  const DBHandle b = box("b", 30, 20, 0, 0);
  // This one stays behind, so the Layout's grid still has an item when b is looked up in it below.
  box("c", 30, 20, 0, 1);
  // The child is found by name although its parent is the Layout and not the dialog itself; the
  // search covers the device, as the wording of the refusal below also says.
  ASSERT_EQ(op(dlg_, 2368, "b", kGridRow, 1, kGridCol, 0, 0), 0);
  EXPECT_EQ(_ui_krn_get_db_parent(b), dlg_);
  EXPECT_EQ(_ui_grid_has_component(grid(), b), 0) << "out of the Layout's grid";
  ASSERT_NE(grid_of(dlg_), nullptr);
  EXPECT_EQ(_ui_grid_has_component(grid_of(dlg_), b), 1);
  // A class the Dialog does not take: reported, answered 0, left alone.
  // Every class a Layout takes the Dialog takes too: the refused child is
  // made without the class check.
  const char* refused_name = "ExternalFile";
  // Guards the premise: if the class were allowed, the refusal below would not be exercised.
  ASSERT_EQ(_ui_krn_child_class_allowed(4, _ui_krn_class_id_by_name(refused_name)), 0);
  // A single 0 word is an empty attribute list for the cursor.
  intptr_t no_words[] = {0};
  ui_arg_cursor none(no_words);
  const DBHandle odd = _ui_krn_vcreate_component(layout_, "odd", refused_name, 0, DB_HANDLE_ERROR, &none);
  ASSERT_NE(odd, DB_HANDLE_ERROR);
  // Unlike the refusals at the end of this test, this one answers 0, so a caller learns of it from
  // the report and from the unchanged parent.
  std::string err = stderr_of([&] { EXPECT_EQ(op(dlg_, 2368, "odd", 0), 0); });
  EXPECT_NE(err.find("Dialog ReparentComponent: Component <odd@dlg> of class <" + std::string(refused_name) +
                     "> not allowed as child of Dialog <dlg>"),
            std::string::npos)
      << err;
  EXPECT_EQ(_ui_krn_get_db_parent(odd), layout_);
  expect_refusals({{nullptr, "Dialog ReparentComponent: Source component name is NULL"},
                   {"nobody", "Dialog ReparentComponent: Could not find component named <nobody> in device <dlg>"}},
                  "dialog_do_operation: error reparenting component to dialog <dlg@dlg>",
                  [&](const char* name) { return op(dlg_, 2368, name, 0); });
}

TEST_P(ContainerTest, InquiriesAnswerForChildrenSubGridsAndCells) {
  const DBHandle d = dialog("q", false);
  // The grid now has two columns and one row: q_box at column 0 and the sub-grid at column 1.
  // "inner" goes into the sub-grid, and "loose" gets no position.
  ASSERT_EQ(op(d, 2053, "side", "SubGrid", kGridRow, 0, kGridCol, 1, 0), 0);
  ASSERT_EQ(op(d, 2053, "inner", "Slider", kGridRow, 0, kGridCol, 0, kParentGridName, "side", 0), 0);
  ASSERT_EQ(op(d, 2053, "loose", "Slider", 0), 0);
  struct Case {
    const char* item;
    int row, col, cols, rows;
    const char* class_name;
    const char* name;
    const char* parent;
  };
  // The last two numbers are the dimensions of the grid that holds the item, not the item's own
  // span. So q_box and side report 2 by 1, while inner reports the sub-grid's 1 by 1. An item
  // outside the grid reports -32768 for its position and 0 by 0.
  const Case cases[] = {
      {"q_box", 0, 0, 2, 1, "Slider", "q_box", ""},
      {"side", 0, 1, 2, 1, "SubGrid", "side", ""},
      {"inner", 0, 0, 1, 1, "Slider", "inner", "side"},
      {"loose", -32768, -32768, 0, 0, "Slider", "loose", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The 7s match none of the expected answers, so an address left unfilled would show.
    int row = 7, col = 7, cols = 7, rows = 7;
    char *class_name = nullptr, *name = nullptr, *parent = nullptr;
    ASSERT_EQ(op(d, 2202, c.item, kGridRow, &row, kGridCol, &col, kGridHorzCells, &cols, kGridVertCells, &rows,
                 kClassName, &class_name, kName, &name, kParentGridName, &parent, 0),
              0);
    EXPECT_EQ(std::vector<int>({row, col, cols, rows}), std::vector<int>({c.row, c.col, c.cols, c.rows}));
    // The three texts are handed to the caller, and take frees them.
    EXPECT_EQ(take(class_name), c.class_name);
    EXPECT_EQ(take(name), c.name);
    EXPECT_EQ(take(parent), c.parent);
  }
  // A cell of the grid or of a sub-grid; row = rows is out of range.
  struct Cell {
    // Column comes before row here, as in the operation's operands, whereas the attribute lists in
    // this file name the row first.
    const char* sub;
    int col, row;
    int result;
    const char* name;
    const char* message;
  };
  // Indices start at 0, so with two columns and one row, column 2 and row 1 are the first ones
  // refused.
  const Cell cells[] = {
      {nullptr, 0, 0, 0, "q_box", nullptr},
      {nullptr, 1, 0, 0, "side", nullptr},
      {"side", 0, 0, 0, "inner", nullptr},
      {nullptr, 0, 1, -1, nullptr, "Dialog GridInquire: grid row or column out of range for component 'q@q'"},
      {nullptr, 2, 0, -1, nullptr, "Dialog GridInquire: grid row or column out of range for component 'q@q'"},
      {"none", 0, 0, -1, nullptr, "Dialog GridInquire: sub-grid 'none' not found in component 'q@q'"},
  };
  for (const Cell& c : cells) {
    char* name = nullptr;
    const std::string err = stderr_of([&] { EXPECT_EQ(op(d, 2330, c.sub, c.col, c.row, kName, &name, 0), c.result); });
    // A refused inquiry leaves no text to free, so name is taken only when one is expected.
    if (c.name != nullptr) {
      EXPECT_EQ(take(name), c.name);
    }
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
  int cols = -1, rows = -1;
  // A null sub-grid name asks about the dialog's own grid.
  ASSERT_EQ(op(d, 2213, nullptr, &cols, &rows), 0);
  EXPECT_EQ(std::pair(cols, rows), std::pair(2, 1));
  ASSERT_EQ(op(d, 2213, "side", &cols, &rows), 0);
  EXPECT_EQ(std::pair(cols, rows), std::pair(1, 1));
  // Refusals of an inquiry.
  int rect[4] = {};
  // Two different failures: an attribute that an item inquiry does not offer, asked of an existing
  // item, and a valid attribute asked of an item that does not exist.
  std::string err = stderr_of([&] { EXPECT_EQ(op(d, 2202, "q_box", kRedraw, &rect, 0), -1); });
  EXPECT_NE(err.find("Dialog ItemInquire: Invalid attribute for component 'q@q'"), std::string::npos) << err;
  err = stderr_of([&] { EXPECT_EQ(op(d, 2202, "ghost", kRectangle, rect, 0), -1); });
  EXPECT_NE(err.find("Dialog ItemInquire: Failed to find 'ghost' in 'q@q'"), std::string::npos) << err;
  // Reset frees the grid: nothing is in range any more.
  ASSERT_EQ(op(d, 2288), 0);
  EXPECT_EQ(grid_of(d), nullptr);
  // A missing grid is not an error: the call answers 0 and overwrites the earlier 1 by 1 with 0 by
  // 0.
  ASSERT_EQ(op(d, 2213, nullptr, &cols, &rows), 0);
  EXPECT_EQ(std::pair(cols, rows), std::pair(0, 0));
}

TEST_P(ContainerTest, ItemModifyPlacesRemovesAndRefusesAPlacedItem) {
  const DBHandle d = dialog("m", true);
  const DBHandle b = db_subkey_by_name(d, "m_box");
  const int w0 = get(d, kWidth);
  ASSERT_EQ(op(d, 2053, "extra", "Slider", 0), 0);
  const DBHandle extra = db_subkey_by_name(d, "extra");
  ASSERT_NE(extra, DB_HANDLE_ERROR);
  // The left and right attachments are left out on purpose; the placement below supplies them in
  // its list, and the test then reads them back from the component.
  for (auto [id, v] : {std::pair{kInitWidth, 50}, {kInitHeight, 20}, {kAttachTop, 1}, {kAttachBottom, 1}}) set(extra, id, v);
  // Only _GridRow -32768 changes nothing; both remove.
  ASSERT_EQ(op(d, 2201, "m_box", kGridRow, -32768, 0), 0);
  EXPECT_EQ(_ui_grid_has_component(grid_of(d), b), 1);
  // Cell (0, 1) is free, so the refusal comes from the item's existing position. To move an item,
  // remove it first and then place it.
  std::string err = stderr_of([&] { EXPECT_EQ(op(d, 2201, "m_box", kGridRow, 0, kGridCol, 1, 0), -1); });
  EXPECT_NE(err.find("Dialog ItemModify: item 'm_box' already has a grid position"), std::string::npos) << err;
  ASSERT_EQ(op(d, 2201, "m_box", kGridRow, -32768, kGridCol, -32768, 0), 0);
  // Removing the last item may leave an empty grid or none, and either counts as removed. The null
  // test keeps the lookup from being called without a grid.
  EXPECT_NE(grid_of(d) != nullptr ? _ui_grid_has_component(grid_of(d), b) : 0, 1);
  // Placing another item sizes the dialog for it, with its attachments.
  ASSERT_EQ(op(d, 2201, "extra", kGridRow, 0, kGridCol, 0, kAttachLeft, 1, kAttachRight, 1, kGridHorzResize, 0, 0), 0);
  EXPECT_EQ(_ui_grid_has_component(grid_of(d), extra), 1);
  EXPECT_EQ(get(extra, kAttachLeft), 1);
  EXPECT_EQ(get(extra, kAttachRight), 1);
  // The margins stay and the item changes: the box's 120 goes out and the natural width of 50
  // comes in.
  EXPECT_EQ(get(d, kWidth), w0 - 120 + 50);
  // Starts at -1 so that the expected 0 must have been written by the inquiry.
  int hresize = -1;
  ASSERT_EQ(op(d, 2202, "extra", kGridHorzResize, &hresize, 0), 0);
  EXPECT_EQ(hresize, 0);
  // Refusals: no name, no such child, no such sub-grid, an unknown id.
  struct Case {
    const char* item;
    int id;
    const char* message;
  };
  // The same list is sent for each case with "none" as the value of the id. With the parent grid
  // id it names a sub-grid that does not exist; with 9999 the id itself is refused. m_box was
  // removed above, so an existing position cannot be the cause.
  const Case cases[] = {
      {nullptr, kParentGridName, "Dialog ItemModify: Item name is NULL for m@m"},
      {"ghost", kParentGridName, "Dialog: m@m does not contain an item named ghost"},
      {"m_box", kParentGridName, "Dialog ItemModify: Failed to add item 'm_box' to grid"},
      {"m_box", 9999, "Dialog ItemModify: Found unknown attribute: (9999), accessing component: m@m"},
  };
  for (const Case& c : cases) {
    err = stderr_of([&] { EXPECT_EQ(op(d, 2201, c.item, c.id, "none", kGridRow, 0, kGridCol, 2, 0), -1); });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_NE(grid_of(d) != nullptr ? _ui_grid_has_component(grid_of(d), b) : 0, 1) << "nothing placed";
}

TEST_P(ContainerTest, ChildResizesHeldWhileRedrawIsOffRunOnceWhenItReturns) {
  const DBHandle d = dialog("r", true);
  const int w0 = get(d, kWidth);
  set(d, kRedraw, 0);
  // Added without a position, so its sizes and attachments can be stored before it is placed.
  ASSERT_EQ(op(d, 2053, "wide", "Slider", 0), 0);
  const DBHandle wide = db_subkey_by_name(d, "wide");
  ASSERT_NE(wide, DB_HANDLE_ERROR);
  for (auto [id, v] : {std::pair{kInitWidth, 70}, {kInitHeight, 20}, {kAttachLeft, 1}, {kAttachRight, 1}}) set(wide, id, v);
  ASSERT_EQ(op(d, 2201, "wide", kGridRow, 0, kGridCol, 1, 0), 0);
  // The item is already in the grid, but the dialog records the need to size in kHaveChildResized
  // instead of acting on it.
  EXPECT_EQ(get(d, kWidth), w0) << "held";
  EXPECT_EQ(get(d, kHaveChildResized), 1);
  // A child's own resize is held too, and its _Resized mark cleared by the
  // dialog's method.
  set(wide, kResized, 1);
  set(d, kHaveChildResized, 0);
  // The flag was cleared just above, so the 1 expected after this call has to come from
  // child_resized itself and not from the placement.
  const ui_instance_methods* methods = _ui_krn_get_methods(d);
  ASSERT_NE(methods, nullptr);
  ASSERT_EQ(methods->child_resized(d, wide), 0);
  EXPECT_EQ(get(wide, kResized), 0);
  EXPECT_EQ(get(d, kHaveChildResized), 1);
  EXPECT_EQ(get(d, kWidth), w0) << "held";
  // Redraw was switched off by a direct store but is switched on through modify, because the
  // dialog has to see the change to do the held sizing. The second column then adds its 70 and the
  // flag is cleared.
  ASSERT_EQ(_ui_krn_modify(d, kRedraw, 1, 0), 0);
  EXPECT_EQ(get(d, kHaveChildResized), 0);
  EXPECT_EQ(get(d, kWidth), w0 + 70);
}

TEST_P(ContainerTest, ModifyNormalisesAndChecksWhatTheDialogStores) {
  const DBHandle d = dialog("s", false);
  const DBHandle other = dialog("t", false);
  // A new start location forgets the remembered position.
  set(d, kXPos, 40);
  set(d, kYPos, 50);
  // The position 40, 50 was stored directly beforehand. Both coordinates become -32768, the same
  // value that marks an unset grid position.
  ASSERT_EQ(_ui_krn_modify(d, kStartLocation, 5, 0), 0);
  EXPECT_EQ(std::pair(get(d, kXPos), get(d, kYPos)), std::pair(-32768, -32768));
  struct Align {
    int given, stored;
  };
  // A 1 is stored before 551 and again before 661, so the 0 read afterwards cannot be left over
  // from the previous step.
  for (const Align& a : {Align{1, 1}, Align{551, 0}, Align{1, 1}, Align{661, 0}}) {
    ASSERT_EQ(_ui_krn_modify(d, kButtonAlignment, a.given, 0), 0);
    EXPECT_EQ(get(d, kButtonAlignment), a.stored) << a.given;
  }
  struct Owner {
    const char* name;
    int result;
    DBHandle id;
    const char* message;
  };
  // The order matters: "t" sets the owner id, the two refused names must leave that id as it was,
  // and the empty name finally clears it to DB_HANDLE_ERROR.
  const Owner owners[] = {
      {"t", 0, other, nullptr},
      {"nowhere", -1, other, "Invalid owner device name specified for dialog 's@s'"},
      {"s", -1, other, "Attempted to set owner to be self for dialog 's@s'"},
      {"", 0, DB_HANDLE_ERROR, nullptr},
  };
  for (const Owner& o : owners) {
    const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_modify(d, kOwner, o.name, 0), o.result) << o.name; });
    EXPECT_EQ(static_cast<DBHandle>(get(d, kOwnerID)), o.id) << o.name;
    if (o.message != nullptr) {
      EXPECT_NE(err.find(o.message), std::string::npos) << err;
    }
  }
}

TEST_P(ContainerTest, InquiriesReadSizesInPerMilleAndNamesAsCopies) {
  const DBHandle d = dialog("v", false);
  dialog("w", false);
  int screen_w = 0, screen_h = 0;
  _ui_get_screen_size(&screen_w, &screen_h);
  ASSERT_GT(screen_w, 3);
  struct Size {
    int width, height;
    int horz, vert;
  };
  // Sizes come back as thousandths of the screen, rounded to nearest by adding half the divisor.
  // For a screen 600 high, the last case stores (600 + 2) / 3 = 200 and expects (200000 + 300) /
  // 600 = 333. The product is computed in long long to keep it from overflowing.
  const Size sizes[] = {{screen_w / 2, screen_h, 500, 1000},
                        {0, 0, 0, 0},
                        {screen_w, (screen_h + 2) / 3, 1000, static_cast<int>((1000LL * ((screen_h + 2) / 3) + screen_h / 2) / screen_h)}};
  for (const Size& z : sizes) {
    set(d, kWidth, z.width);
    set(d, kHeight, z.height);
    int horz = -1, vert = -1;
    ASSERT_EQ(_ui_krn_inquire(d, kHorzSize, &horz, kVertSize, &vert, 0), 0);
    EXPECT_EQ(std::pair(horz, vert), std::pair(z.horz, z.vert)) << z.width << "x" << z.height;
  }
  // The owner must name an existing dialog, which is why "w" was made at the start.
  ASSERT_EQ(_ui_krn_modify(d, kOwner, "w", 0), 0);
  char* owner = nullptr;
  char* parent = nullptr;
  ASSERT_EQ(_ui_krn_inquire(d, kOwner, &owner, kParentName, &parent, 0), 0);
  EXPECT_EQ(take(owner), "w");
  // An unset parent name is answered as an empty string, not as null.
  EXPECT_EQ(take(parent), "") << "no _Parent";
  // Visible is Mapped, both ways.
  ASSERT_EQ(_ui_krn_modify(d, kVisible, 0, 0), 0);
  EXPECT_EQ(get(d, kMapped), 0);
  int visible = -1;
  ASSERT_EQ(_ui_krn_inquire(d, kVisible, &visible, 0), 0);
  EXPECT_EQ(visible, 0);
  // An unmanaged dialog has no decoration.
  set(d, kTopDecor, 25);
  int top = -1;
  // The stored 25 is not what comes back: the answer depends on whether the dialog is managed.
  ASSERT_EQ(_ui_krn_inquire(d, kTopDecor, &top, 0), 0);
  EXPECT_EQ(top, 0);
}

// The widths and messages above must be the same in both modes.
INSTANTIATE_TEST_SUITE_P(Modes, ContainerTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_container_tests
