// The NakedWindow under the kernel: the native handle it hands over in
// each display mode, no pointer actions but a drag from a press, children
// laid out by their attachments, child moves held back while _Redraw is 0
// and replayed in order, and overlapping children redrawn together.
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "nakedwindow_internal.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/wm_input.h"
#include "view_root.h"
#include "uicomponents/nakedwindow.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/tools_upcalls.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace comp_tests {
namespace naked_tests {

// Tests build a NakedWindow in the fixture's Layout, fill it with children, call place() to give
// it a size, then drive it through kernel calls, posted or sent input, and action calls on the
// dialog. Results are read from three sides: the attributes, the resizes() record of child
// placements, and the native windows or views behind the class parts. Callbacks report into
// function-local statics that outlive a test, so they are cleared before use. NakedWindowTest runs
// against windows in several display modes; NakedViews derives from it, puts a view root under the
// dialog and reuses the same helpers through views().
constexpr int kChildChanged = 656;
// A flag above the child's index in a kChildChanged entry: a held-back move of the child with
// index 2 is stored as 2 | 0x1000000, that is 0x1000002.
constexpr int kMove = 0x1000000;

std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}
// The callback's client data is the action's name given at registration, so one function serves
// the different actions and heard() shows which ran and in what order. The registrations cast away
// const because the parameter is a plain void*; the text is just read here.
void record(void* name, void*) { heard().push_back(static_cast<const char*>(name)); }

class NakedWindowTest : public CompTest {
 protected:
  // The class provider is registered ahead of the base SetUp, so the NakedWindow class is known
  // before naked() creates a component of it.
  void SetUp() override {
    _ui_krn_set_class_provider(UI_NakedWindow_Class, _ui_nakedwin_get_methods);
    heard().clear();
    CompTest::SetUp();
  }
  // A NakedWindow filling the Layout's cell, with (attribute, value) words.
  DBHandle naked(std::vector<intptr_t> words = {}) {
    // Attached on all four sides, the NakedWindow takes the size given to its cell: after
    // place(100, 60) the tests count on a window of exactly 100 x 60. The pairs go after the
    // caller's own words.
    for (int attach : {kAttachLeft, kAttachRight, kAttachTop, kAttachBottom}) words.insert(words.end(), {attach, 1});
    const DBHandle n = add(layout_, "nw", "NakedWindow", std::move(words));
    EXPECT_NE(n, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_grid_insert(n, nullptr, 0, 0, 1, 1, 1, 1), 0);
    return n;
  }
  // A box child of natural size (w, h) with attachments.
  DBHandle child(DBHandle n, const char* name, int w, int h, std::vector<intptr_t> words = {}) {
    const DBHandle b = add(n, name, "Slider", std::move(words));
    EXPECT_NE(b, DB_HANDLE_ERROR);
    // Initial and current size start out equal, so a width that later differs, such as 140 for a
    // child made 20 wide, can come from nothing but the layout under test.
    for (auto [id, v] : {std::pair{kInitWidth, w}, {kInitHeight, h}, {kWidth, w}, {kHeight, h}}) {
      _ui_attr_modify_int(b, id, word(v));
    }
    return b;
  }
  // The class parts are read as an array whose first entry is the window handle. Null means the
  // component has no parts, as before it is realized. With views the first entry is a ui_view_t
  // instead, so this must not be used there.
  static HWND window_of(DBHandle c) {
    auto* parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(c, kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  static nakedwin_parts* parts_of(DBHandle n) {
    return static_cast<nakedwin_parts*>(_ui_attr_retrieve_ptr(n, kClassParts));
  }
  // The holders array's entries; none without the array.
  static std::vector<void*> holders(DBHandle n) {
    // The result is a snapshot of the handles: it stays comparable after a child is deleted or the
    // NakedWindow unrealized, when the array itself has changed or gone. The entries may then name
    // windows that no longer exist.
    const nakedwin_parts* p = parts_of(n);
    if (p == nullptr || p->holders == nullptr) return {};
    return std::vector<void*>(p->holders, p->holders + xar_count(&p->holders));
  }
  // Tells the shared helpers which type a holder pointer has, ui_view_t or HWND. A fixture that
  // overrides it wrongly makes holder_box cast to the wrong type.
  virtual bool views() const { return false; }
  // Where a holder stands in the NakedWindow: (x, y, width, height, shown).
  std::vector<int> holder_box(DBHandle n, void* holder) const {
    if (views()) {
      const auto* v = static_cast<const ui_view_t*>(holder);
      // A view already keeps its place relative to its parent, so nothing is subtracted here,
      // unlike in the window branch.
      return {v->base.x, v->base.y, v->base.width, v->base.height, v->hidden == 0 ? 1 : 0};
    }
    RECT r{}, origin{};
    // GetWindowRect answers in screen coordinates for both windows; the difference of the two
    // corners is the holder's place in the NakedWindow, provided that window has no border of its
    // own.
    GetWindowRect(static_cast<HWND>(holder), &r);
    GetWindowRect(window_of(n), &origin);
    // The style bit is read rather than IsWindowVisible, which would also answer no when an
    // ancestor such as the application window is hidden.
    return {static_cast<int>(r.left - origin.left), static_cast<int>(r.top - origin.top),
            static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
            (GetWindowLongPtrW(static_cast<HWND>(holder), GWL_STYLE) & WS_VISIBLE) != 0 ? 1 : 0};
  }
  // Four Labels in holders, placed in turn: each holder stands at its
  // child's place with the child at its origin; the third child deleted
  // takes its holder along and the fourth's moves down to its entry; a
  // hidden child's holder shrinks to nothing.
  void holders_follow_their_children() {
    // Child i is placed at (40 * i, 10 + i) with size 30 x 20, so every holder has a distinct box
    // and a mixed-up entry shows: the last one stands at (120, 13).
    const DBHandle n = naked();
    place(200, 60);
    std::vector<DBHandle> k;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "k" + std::to_string(i);
      k.push_back(label(n, name.c_str(), i * 40, 10 + i, 30, 20));
      ASSERT_NE(k.back(), DB_HANDLE_ERROR);
      EXPECT_EQ(get(k.back(), kX), i * 40) << "_X keeps the place in the NakedWindow";
    }
    if (GetParam().display == 0) {
      EXPECT_TRUE(holders(n).empty()) << "no holders without graphics";
      // Deleting a child must also succeed when there is no holders array to take an entry out of.
      EXPECT_EQ(_ui_krn_do_operation(n, UI_delete_component_Op, "k2"), 0);
      return;
    }
    const std::vector<void*> before = holders(n);
    ASSERT_EQ(before.size(), 4u);
    const nakedwin_parts* p = parts_of(n);
    int size = 0, growth = 0, count = 0, maximum = 0;
    xar_params(&p->holders, &size, &growth, &count, &maximum);
    // An entry narrower than a pointer would cut off the upper half of a 64-bit handle or view
    // pointer.
    EXPECT_EQ(size, static_cast<int>(sizeof(void*))) << "entries hold whole handles";
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(before[i], nullptr);
      EXPECT_EQ(holder_box(n, before[i]), (std::vector<int>{i * 40, 10 + i, 30, 20, 1}));
      if (views()) {
        auto* own = static_cast<ui_view_t*>(static_cast<void**>(_ui_attr_retrieve_ptr(k[i], kClassParts))[0]);
        EXPECT_EQ(static_cast<void*>(own->base.parent), before[i]) << "the child's view is in its holder";
        EXPECT_EQ(own->base.x, 0);
      } else if (!GetParam().virtual_windows) {
        // A virtual child is left out of this branch because it has no real window whose parent or
        // screen rectangle could be asked for.
        EXPECT_EQ(GetParent(window_of(k[i])), static_cast<HWND>(before[i])) << "the child's window is in its holder";
        RECT r{};
        GetWindowRect(window_of(k[i]), &r);
        RECT h{};
        GetWindowRect(static_cast<HWND>(before[i]), &h);
        EXPECT_EQ(r.left, h.left);
        EXPECT_EQ(r.top, h.top);
      }
    }
    ASSERT_EQ(_ui_krn_do_operation(n, UI_delete_component_Op, "k2"), 0);
    // Entries stay in step with the children's indexes: after index 2 goes, the old entry 3
    // becomes entry 2. It is the same handle as before, so the holder was moved down in the array
    // and not made anew.
    EXPECT_EQ(holders(n), (std::vector<void*>{before[0], before[1], before[3]}));
    if (!views()) {
      EXPECT_EQ(IsWindow(static_cast<HWND>(before[2])), FALSE) << "the holder went with its child";
    }
    EXPECT_EQ(holder_box(n, before[3]), (std::vector<int>{120, 13, 30, 20, 1})) << "the later child stays put";
    // Hidden, a child's holder has no size (and is hidden with windows).
    ASSERT_EQ(_ui_krn_modify(k[3], UI_visible_Attr, 0, 0), 0);
    const int at[2] = {120, 13};
    // The place passed is the one the child already has, so the empty box that follows is due to
    // its being hidden and not to a move.
    _ui_krn_child_reposition(k[3], at);
    const std::vector<int> hidden = holder_box(n, before[3]);
    EXPECT_EQ(hidden[2], 0);
    EXPECT_EQ(hidden[3], 0);
    if (!views()) {
      EXPECT_EQ(hidden[4], 0);
    }
    // Unrealized, the NakedWindow takes every holder along.
    ASSERT_EQ(_ui_krn_unrealize(n), 0);
    // The parts are gone from here on, so the pointer p taken earlier must not be used any more;
    // the handles in before were copied and can still be tested.
    EXPECT_EQ(parts_of(n), nullptr);
    if (!views()) {
      for (void* h : {before[0], before[1], before[3]}) EXPECT_EQ(IsWindow(static_cast<HWND>(h)), FALSE);
    }
  }
  // A Label child added through the operation, sized and placed.
  static DBHandle label(DBHandle n, const char* name, int x, int y, int w, int h) {
    // The argument list ends with a 0 after the attribute and value pairs. The child is then
    // looked up by name in the whole device, so names must not repeat among a dialog's components.
    // A failed add gives DB_HANDLE_ERROR, which callers have to check.
    if (_ui_krn_do_operation(n, UI_add_component_Op, name, "Label", kLabelText, u"L", 0) != 0) return DB_HANDLE_ERROR;
    const DBHandle k = _ui_krn_find_in_device(_ui_krn_get_device(n), name);
    const int size[2] = {w, h}, at[2] = {x, y};
    if (k != DB_HANDLE_ERROR) {
      _ui_krn_child_resize(k, size);
      _ui_krn_child_reposition(k, at);
    }
    return k;
  }
};

TEST_P(NakedWindowTest, TheWindowIsHandedOverOnceItExists) {
  const DBHandle n = naked();
  place(100, 60);
  // Both variables start as a non-null value, so a null found afterwards proves that the inquiry
  // wrote it.
  void* window = reinterpret_cast<void*>(1);
  void* display = reinterpret_cast<void*>(1);
  ASSERT_EQ(_ui_krn_inquire(n, UI_naked_window_Attr, &window, UI_naked_display_Attr, &display, 0), 0);
  EXPECT_EQ(display, nullptr);
  if (GetParam().display == 0) {
    EXPECT_EQ(window, nullptr) << "no window without graphics";
    return;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(static_cast<HWND>(window), window_of(n));
  char16_t name[32] = {};
  GetClassNameW(static_cast<HWND>(window), name, 32);
  // rfind with position 0 can match just at the start, which makes this a prefix test: the class
  // name may carry a suffix.
  EXPECT_EQ(std::u16string(name).rfind(u"NakedWindow", 0), 0u) << "a real window of its own class";
  RECT r{};
  GetClientRect(static_cast<HWND>(window), &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 60);
  int w = 0, h = 0;
  ASSERT_EQ(_ui_krn_do_operation(n, UI_get_naked_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 100) << "NakedWidth follows the resize";
  EXPECT_EQ(h, 60);
  // Neither handle can be changed by the application.
  const std::string out = stderr_of([&] { EXPECT_NE(_ui_krn_modify(n, UI_naked_window_Attr, nullptr, 0), 0); });
  EXPECT_NE(out.find("NakedWindow: Cannot modify UI_naked_window_Attr."), std::string::npos) << out;
  // The refused modify must leave the stored handle as it was, not merely report an error.
  EXPECT_EQ(_ui_attr_retrieve_ptr(n, UI_naked_window_Attr), window);
}

TEST_P(NakedWindowTest, APressGivesNoPointerActionButArmsADrag) {
  if (GetParam().display == 0) GTEST_SKIP() << "no window to press without graphics";
  // A realized, mapped device lets a drag start: its window is the
  // application window here.
  set(dlg_, 43, 1);
  // The dialog's class parts point into this local array until the end of the test, so they are
  // set back to null before the array goes out of scope.
  std::array<HWND, 3> device_parts{_uint_get_app_window(), _uint_get_app_window(), _uint_get_app_window()};
  ASSERT_EQ(_ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(device_parts.data())), 0);
  const DBHandle n = naked({UI_valid_drag_site_Attr, 1});
  place(100, 60);
  for (const char* action : {"LButtonArm", "LButtonActivate", "LButtonDisarm"}) {
    const int id = std::string(action) == "LButtonArm"        ? UI_LButtonArm_Action
                   : std::string(action) == "LButtonActivate" ? UI_LButtonActivate_Action
                                                              : UI_LButtonDisarm_Action;
    _ui_krn_add_action_callback(n, id, record, const_cast<char*>(action), nullptr);
  }
  HWND w = window_of(n);
  ASSERT_NE(w, nullptr);
  // SendMessageW returns after the window procedure has run, so the attribute can be read at once.
  // The point is in client coordinates, the same ones _CursorPos is expected to hold.
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
  ASSERT_EQ(_ui_attr_count(n, UI_cursor_pos_Attr), 2);
  void* data = nullptr;
  _ui_attr_retrieve(n, UI_cursor_pos_Attr, &data);
  EXPECT_EQ(static_cast<const int*>(data)[0], 10) << "_CursorPos holds the press";
  EXPECT_EQ(static_cast<const int*>(data)[1], 12);
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 30));
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR) << "still inside the armed area";
  // The window is 100 wide: x = 50 in the move before lies inside it, x = 130 lies past its right
  // edge.
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 30));
  EXPECT_EQ(_ui_dnd_source(), n) << "leaving it starts the drag";
  _ui_dnd_event(n, 40);
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(130, 30));
  // Actions are queued and their callbacks run when the queue is processed. Without emptying it
  // first, an empty heard() would prove nothing.
  while (_ui_process_queued_action() != 0) {
  }
  // The streamed front() is evaluated just when the expectation fails, and then the list has an
  // entry, so the empty vector is not touched.
  EXPECT_TRUE(heard().empty()) << heard().front();
  EXPECT_EQ(_ui_attr_count(n, UI_cursor_pos_Attr), 0) << "a release clears _CursorPos";
  ASSERT_EQ(_ui_krn_delete_component(layout_, "nw"), 0);
  _ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(nullptr));
}

TEST_P(NakedWindowTest, AttachmentsPlaceTheChildrenAtEveryResize) {
  struct Row {
    int left, right, offsets;
    // Expected _X at a width of 100 and of 150, and the child's width at 150. The child is
    // naturally 20 wide. Right edge: 100 - 20 = 80, or 100 - 7 - 20 = 73 with the offset.
    // Stretched: 150 - 3 - 7 = 140. Centred: 3 + (100 - 3 - 7 - 20) / 2 = 38, and 3 + (150 - 3 - 7
    // - 20) / 2 = 63.
    int x100, x150, w150;
  } const rows[] = {
      {0, 1, 0, 80, 130, 20},    // the right edge, at the edge itself
      {0, 1, 1, 73, 123, 20},    // at its RightOffset 7
      {1, 0, 1, 3, 3, 20},       // LeftOffset 3
      {1, 1, 1, 3, 3, 140},      // stretched between the offsets
      {0, 0, 1, 38, 63, 20},     // centred between the offsets
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.left) + std::to_string(row.right) + std::to_string(row.offsets));
    resizes().clear();
    // The child has no offsets of its own: it takes the NakedWindow's.
    const DBHandle n = naked({UI_use_attachments_Attr, 1, UI_use_offsets_Attr, row.offsets, UI_left_offset_Attr, 3,
                              UI_right_offset_Attr, 7});
    const DBHandle c = child(n, "c", 20, 10, {kAttachLeft, row.left, kAttachRight, row.right});
    place(100, 40);
    ASSERT_EQ(_ui_krn_resize(n, 0, 0, 100, 40), 0);
    const placed* p = placed_of("c");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(get(c, kX), row.x100);
    EXPECT_EQ(p->x, 0) << "the child itself stands at the origin of its holder";
    ASSERT_EQ(_ui_krn_resize(n, 0, 0, 150, 40), 0);
    // Looked up again because the second resize may have added to the record; the entry found
    // before describes the first layout.
    p = placed_of("c");
    EXPECT_EQ(get(c, kX), row.x150);
    EXPECT_EQ(p->w, row.w150);
    // The next row builds another component named "nw" in the same cell, so this one has to be
    // gone and the Layout unmanaged first.
    ASSERT_EQ(_ui_krn_delete_component(layout_, "nw"), 0);
    _ui_krn_unmanage(layout_);
  }
}

TEST_P(NakedWindowTest, MovesWaitForRedrawAndReplayInOrder) {
  const DBHandle n = naked();
  const DBHandle a = child(n, "a", 10, 10);
  const DBHandle b = child(n, "b", 10, 10);
  const DBHandle c = child(n, "c", 10, 10);
  place(100, 60);
  ASSERT_EQ(_ui_krn_modify(n, kRedraw, 0, 0), 0);
  resizes().clear();
  // The moves are made in the order c, a, b while the children were created as a, b, c. A replay
  // in creation order would therefore be told apart from one in the order of the moves.
  const int to_c[2] = {30, 31}, to_a[2] = {5, 6}, to_b[2] = {7, 8};
  for (auto [k, at] : {std::pair{c, to_c}, {a, to_a}, {b, to_b}}) _ui_krn_child_reposition(k, at);
  EXPECT_TRUE(resizes().empty()) << "nothing moves yet";
  EXPECT_EQ(get(a, kX), 5) << "the place is kept";
  void* data = nullptr;
  int count = _ui_attr_retrieve(n, kChildChanged, &data);
  ASSERT_EQ(count, 3);
  // c is the third child, hence index 2. The whole list stands for c, a, b and so holds the
  // indexes 2, 0, 1.
  EXPECT_EQ(static_cast<const int*>(data)[0], 2 | kMove);
  // Deleting a child drops its entries and renumbers the later ones.
  ASSERT_EQ(_ui_krn_do_operation(n, UI_delete_component_Op, "a"), 0);
  // With a (index 0) deleted, its entry is dropped and the higher indexes go down by one: 2, 0, 1
  // becomes 1, 0. An entry left with its old number would replay a move on the wrong child or on
  // none.
  count = _ui_attr_retrieve(n, kChildChanged, &data);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(static_cast<const int*>(data)[0], 1 | kMove);
  EXPECT_EQ(static_cast<const int*>(data)[1], 0 | kMove);
  ASSERT_EQ(_ui_krn_modify(n, kRedraw, 1, 0), 0);
  std::vector<std::string> order;
  for (const placed& p : resizes()) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b"})) << "replayed in order";
  for (auto [k, at] : {std::pair{c, to_c}, {b, to_b}}) {
    EXPECT_EQ(get(k, kX), at[0]);
    EXPECT_EQ(get(k, kY), at[1]);
  }
  // The replay uses the list up; entries left behind would be replayed again the next time _Redraw
  // goes from 0 to 1.
  EXPECT_EQ(_ui_attr_count(n, kChildChanged), 0);
}

TEST_P(NakedWindowTest, RedrawingTheLowerOfTwoOverlappingChildrenRedrawsTheUpper) {
  if (GetParam().display == 0) GTEST_SKIP() << "nothing to redraw without graphics";
  const DBHandle n = naked({UI_clip_children_Attr, 0});
  const DBHandle upper = add(n, "upper", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"upper")});
  const DBHandle lower = add(n, "lower", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"lower")});
  place(100, 60);
  const int s[2] = {40, 20};
  // Both children are 40 x 20. With upper at (0, 0) and lower at (20, 10), they share the
  // rectangle from (20, 10) to (40, 20), which is the area expected below.
  for (DBHandle k : {upper, lower}) _ui_krn_child_resize(k, s);
  const int at_upper[2] = {0, 0}, at_lower[2] = {20, 10};
  // The child placed last is stacked on top.
  _ui_krn_child_reposition(lower, at_lower);
  _ui_krn_child_reposition(upper, at_upper);
  // Only what shows is redrawn.
  ShowWindow(_uint_get_app_window(), SW_SHOWNA);
  HWND host = window_of(n);
  ASSERT_NE(IsWindowVisible(host), FALSE);
  RECT none{};
  // The upper child's holder stands at 0, 0 and hosts it when it is virtual.
  ASSERT_EQ(holders(n).size(), 2u);
  // upper was added first, so its holder is entry 0, whatever the stacking order is.
  host = static_cast<HWND>(holders(n)[0]);
  ASSERT_NE(IsWindowVisible(host), FALSE);
  // Clears what is already due for painting, so an update rectangle found later can come just from
  // the notification about lower.
  ValidateRect(host, nullptr);
  HWND uw = window_of(upper);
  // A virtual child has a record instead of a real window, and so no update region of its own. The
  // holder stands in for it; upper fills the holder from its origin, so the overlap has the same
  // coordinates in either window.
  const bool virtual_child = _uint_vwin_record(uw) != nullptr;
  if (!virtual_child) ValidateRect(uw, nullptr);
  _ui_krn_child_notify(lower, nullptr);
  RECT r{};
  if (virtual_child) {
    // The upper child is drawn in its holder: the overlap is due there.
    ASSERT_NE(GetUpdateRect(host, &r, FALSE), FALSE);
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{20, 10, 40, 20}));
  } else {
    ASSERT_NE(GetUpdateRect(uw, &r, FALSE), FALSE);
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{20, 10, 40, 20}))
        << "the overlap, in the upper child's window";
  }
  // With the children clipped nothing more is redrawn.
  set(n, UI_clip_children_Attr, 1);
  ValidateRect(virtual_child ? host : uw, nullptr);
  _ui_krn_child_notify(lower, nullptr);
  EXPECT_EQ(GetUpdateRect(virtual_child ? host : uw, &none, FALSE), FALSE);
  // The application window is shared with other tests, so it is hidden again.
  ShowWindow(_uint_get_app_window(), SW_HIDE);
}

TEST_P(NakedWindowTest, HoldersFollowTheirChildren) { holders_follow_their_children(); }

// A holder paints the NakedWindow's background (none for 255) and lets
// the pointer through to what lies below it.
TEST_P(NakedWindowTest, HoldersPaintTheBackgroundAndLetThePointerThrough) {
  if (GetParam().display == 0 || GetParam().virtual_windows) GTEST_SKIP() << "real holder windows only";
  constexpr COLORREF kGreen = 0x0000C000;
  struct Case {
    int background;
    // The background keeps red in its low byte while a read pixel is ARGB, so 0x010000FF is
    // expected as 0xFFFF0000. For 255 nothing is painted and the green filled in beforehand must
    // remain, as 0xFF00C000.
    uint32_t shown;
  } const cases[] = {{0x010000FF, 0xFFFF0000u}, {255, 0xFF00C000u}};
  // The application window holds the NakedWindow: it needs a raster.
  SetWindowPos(_uint_get_app_window(), nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    const DBHandle n = naked({UI_background_color_Attr, c.background});
    place(100, 60);
    const DBHandle k = label(n, "k", 10, 5, 30, 20);
    ASSERT_NE(k, DB_HANDLE_ERROR);
    ASSERT_EQ(holders(n).size(), 1u);
    auto holder = static_cast<HWND>(holders(n)[0]);
    // HTTRANSPARENT makes the system go on to the window of the same thread that lies beneath, so
    // the holder never becomes the target of the pointer.
    EXPECT_EQ(SendMessageW(holder, WM_NCHITTEST, 0, MAKELPARAM(20, 10)), HTTRANSPARENT);
    // With its child out of the way the holder's own pixels show.
    ShowWindow(window_of(k), SW_HIDE);
    HDC dc = GetDC(holder);
    const RECT all{0, 0, 30, 20};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &all, green);
    DeleteObject(green);
    // The message is answered with 1, meaning erased, for both backgrounds. With 255 too, that
    // keeps the system from erasing with a brush of its own.
    EXPECT_EQ(SendMessageW(holder, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(holder, dc);
    // Read back from the top-level window's raster.
    HWND top = GetAncestor(holder, GA_ROOT);
    POINT corner{0, 0};
    ClientToScreen(holder, &corner);
    ScreenToClient(top, &corner);
    plat::Pixels px;
    ASSERT_TRUE(plat::window_pixels(top, false, px));
    const auto at = [&](int x, int y) { return px.argb[static_cast<size_t>((corner.y + y) * px.width + corner.x + x)]; };
    // The lambda at() checks no bounds, so the picture must be known to reach past the holder's 30
    // x 20 pixels before it is called.
    ASSERT_GE(px.width, corner.x + 30);
    ASSERT_GE(px.height, corner.y + 20);
    EXPECT_EQ(at(0, 0), c.shown);
    EXPECT_EQ(at(29, 19), c.shown);
    ASSERT_EQ(_ui_krn_delete_component(layout_, "nw"), 0);
    _ui_krn_unmanage(layout_);
  }
  ShowWindow(_uint_get_app_window(), SW_HIDE);
}

TEST_P(NakedWindowTest, KeysReachTheKeyActionOnlyWithKeyboardInput) {
  if (GetParam().display == 0) GTEST_SKIP() << "no window to type into without graphics";
  for (const int input : {1, 0}) {
    SCOPED_TRACE(input);
    heard().clear();
    const DBHandle n = naked({UI_keyboard_input_Attr, input});
    place(100, 60);
    _ui_krn_add_action_callback(n, UI_Key_Action, record, const_cast<char*>("Key"), nullptr);
    SendMessageW(window_of(n), WM_KEYDOWN, 'A', 0x001E0001);
    while (_ui_process_queued_action() != 0) {
    }
    int key = 0;
    // The operation succeeds whether or not a key was kept; a key of 0 is the answer for none.
    ASSERT_EQ(_ui_krn_do_operation(n, UI_get_key_pressed_Op, &key), 0);
    if (input != 0) {
      EXPECT_EQ(heard(), (std::vector<std::string>{"Key"}));
      EXPECT_NE(key, 0) << "the key is kept for the application";
    } else {
      EXPECT_TRUE(heard().empty()) << "no Key without KeyboardInput";
      EXPECT_EQ(key, 0);
    }
    ASSERT_EQ(_ui_krn_delete_component(layout_, "nw"), 0);
    _ui_krn_unmanage(layout_);
  }
}

int g_input_state = 0;  // what the dialog's input state reads
// The upcall row is a plain function pointer that cannot carry state, so the value to answer is
// passed through the global above.
int input_state(DBHandle) { return g_input_state; }

TEST_P(NakedWindowTest, TheDialogsBlockingReachesBlockAndUnblock) {
  const DBHandle n = naked();
  ui_platform_upcalls rows{};
  rows._ui_dlg_can_get_user_input = input_state;
  const ui_platform_upcalls saved = ui_platform_upcalls_install(rows);
  EXPECT_EQ(_ui_krn_add_action_callback(n, 10, record, const_cast<char*>("Block"), nullptr), 0);
  EXPECT_EQ(_ui_krn_add_action_callback(n, 11, record, const_cast<char*>("Unblock"), nullptr), 0);
  EXPECT_EQ(get(n, 561), 1) << "the relay is in place";
  for (const int state : {2, 0, 2}) {
    // The state is set before the dialog's action is called, because the relay reads it at that
    // moment: 2 is heard as Block and 0 as Unblock. The third step shows that blocking is reported
    // again after an unblock.
    g_input_state = state;
    _ui_krn_call_action(dlg_, 87);  // the dialog's blocking changed
  }
  EXPECT_EQ(heard(), (std::vector<std::string>{"Block", "Unblock", "Block"}));
  // Without callbacks nothing is relayed.
  _ui_krn_remove_action_callback(n, 10, record, const_cast<char*>("Block"), nullptr);
  _ui_krn_remove_action_callback(n, 11, record, const_cast<char*>("Unblock"), nullptr);
  heard().clear();
  _ui_krn_call_action(dlg_, 87);
  EXPECT_TRUE(heard().empty());
  // The rows installed above hold a single function; the saved ones go back so that later tests do
  // not run with the rest empty.
  ui_platform_upcalls_install(saved);
}

TEST_P(NakedWindowTest, AMinimumAboveTheSizeGrowsTheWindow) {
  const DBHandle n = naked();
  place(100, 60);
  int w = 0, h = 0;
  // Below the size: only the minimum.
  ASSERT_EQ(_ui_krn_do_operation(n, UI_set_component_min_size_Op, 50, 30), 0);
  ASSERT_EQ(_ui_krn_do_operation(n, UI_get_naked_min_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(get(n, kMinWidth), 50);
  EXPECT_EQ(get(n, UI_naked_width_Attr), 100) << "the size stays";
  // A negative value keeps that minimum; a wider one grows the window.
  ASSERT_EQ(_ui_krn_do_operation(n, UI_set_component_min_size_Op, 150, -1), 0);
  ASSERT_EQ(_ui_krn_do_operation(n, UI_get_naked_min_size_Op, &w, &h), 0);
  EXPECT_EQ(w, 150);
  // The -1 left the minimum height at 30, while the minimum width of 150 exceeds the size of 100
  // and takes NakedWidth up with it.
  EXPECT_EQ(h, 30);
  EXPECT_EQ(get(n, UI_naked_width_Attr), 150);
  EXPECT_EQ(get(n, kMinWidth), 150);
  // At least 150 and not exactly, since the Layout may add room of its own around the child.
  EXPECT_GE(get(layout_, kMinWidth), 150) << "the parent heard of the larger size";
}

// The windowless display mode: a view, given a window of its own when the
// application asks for the handle.
// The drag item as the class answers it.
std::string drag_item(DBHandle n) {
  char* name = nullptr;
  // The class's own method is called directly, and the string it hands back belongs to the caller:
  // it is copied into out before it is freed.
  _ui_krn_get_methods(n)->inquire(n, UI_drag_item_Attr, &name, nullptr);
  const std::string out = name != nullptr ? name : "(none)";
  freemem(name);
  return out;
}

std::u16string& written() {
  static std::u16string text;
  return text;
}
int keep_trail(const char16_t* text) {
  // Text is appended, so a trail line handed over in several pieces is still collected whole.
  written() += text;
  return 0;
}

// A Drag line carries the drag item and reads it back.
TEST_P(NakedWindowTest, ADragsTrailLineCarriesItsItem) {
  const DBHandle n = naked();
  place(100, 60);
  using writer = int (*)(DBHandle, int);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  const ui_instance_methods* m = _ui_krn_get_methods(n);
  // The method table holds these entries under a general function type. The step through void
  // (*)() is the usual way to convert between unlike function types without a compiler warning;
  // the call is valid just as long as writer and reader match the real signatures.
  const auto write = reinterpret_cast<writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  const auto read = reinterpret_cast<reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  ASSERT_EQ(_ui_krn_class_modify(n, UI_drag_item_Attr, "piece 7", 0), 0);
  written().clear();
  _ui_trail_reset();
  const ui_trail_writer_fn before = _ui_trail_set_output_writer(keep_trail);
  _ui_trail_start_output(u"app");  // lines wait for the start
  EXPECT_EQ(write(n, UI_Drag_Action), 0);
  _ui_trail_set_output_writer(before);
  _ui_trail_reset();
  EXPECT_NE(written().find(u"`piece 7`"), std::u16string::npos);
  ASSERT_EQ(_ui_krn_class_modify(n, UI_drag_item_Attr, "other", 0), 0);
  // The reader works through a cursor into this string, so the copy must outlive the call. The
  // drag item was changed to "other" first, so finding "piece 7" again proves that it came from
  // the line.
  const std::u16string line = written();
  const WCHAR* cursor = line.c_str();
  EXPECT_EQ(read(n, UI_Drag_Action, &cursor), 0);
  EXPECT_EQ(drag_item(n), "piece 7");
}

std::vector<int>& help_heard() {
  static std::vector<int> kinds;
  return kinds;
}

// A played pointer line shows the pointer on the window (help as on
// entering it) without keeping the point; Wheel is left to the superclass;
// a played Drag sets the drag item.
TEST_P(NakedWindowTest, APlayedPointerLineKeepsNoPoint) {
  const DBHandle n = naked();
  place(100, 60);
  ui_tools_upcalls rows{};
  // A lambda without captures converts to the function pointer the row needs, which is why the
  // kinds are collected in a static and not in a local vector.
  rows._ui_help_event = [](DBHandle, int kind) { help_heard().push_back(kind); };
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  struct Case {
    int action;
    std::vector<int> help;
  } const cases[] = {{UI_Move_Action, {1}}, {UI_LButtonArm_Action, {1}}, {UI_Enter_Action, {1}}, {UI_Wheel_Action, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    help_heard().clear();
    // The pointer itself is the desktop's, which this suite lacks: its
    // refusal is said.
    stderr_of([&] { _ui_krn_class_do_operation(n, UI_replay_action_Op, c.action, 10, 12); });
    EXPECT_EQ(help_heard(), c.help);
    EXPECT_EQ(_ui_attr_count(n, UI_cursor_pos_Attr), 0) << "the point is not kept";
  }
  ui_tools_upcalls_install(before);
  // What follows the action depends on it: the pointer actions above take an x and a y, a Drag
  // takes its item as a string.
  EXPECT_EQ(_ui_krn_class_do_operation(n, UI_replay_action_Op, UI_Drag_Action, "dragged"), 0);
  EXPECT_EQ(drag_item(n), "dragged");
}

class NakedViews : public NakedWindowTest {
 protected:
  void SetUp() override {
    NakedWindowTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
    // asked for here before dlg_ is used.
    if (HasFatalFailure()) return;
    views_.start(dlg_, kClassParts);
  }
  // The order mirrors the start: the view root is detached while the dialog still exists, and
  // ended after the base has taken the components down.
  void TearDown() override {
    views_.stop(dlg_, kClassParts);
    NakedWindowTest::TearDown();
    views_.end();
  }
  bool views() const override { return true; }
  ViewRoot views_;
};

TEST_P(NakedViews, TheFirstInquiryGivesTheViewAWindow) {
  const DBHandle n = naked();
  place(100, 60);
  auto* view = static_cast<ui_view_t*>(_ui_attr_retrieve_ptr(n, kClassParts) != nullptr
                                           ? static_cast<void**>(_ui_attr_retrieve_ptr(n, kClassParts))[0]
                                           : nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->host, nullptr) << "a view without a window of its own";
  EXPECT_EQ(_ui_attr_retrieve_ptr(n, UI_naked_window_Attr), nullptr) << "nothing before the inquiry";
  void* display = nullptr;
  // Asking for the display alone is enough to create the window, so the handle inquired afterwards
  // belongs to a host that already exists.
  ASSERT_EQ(_ui_krn_inquire(n, UI_naked_display_Attr, &display, 0), 0);
  ASSERT_NE(view->host, nullptr);
  EXPECT_EQ(display, static_cast<void*>(view->host->instance));
  EXPECT_EQ(display, static_cast<void*>(_uint_get_instance())) << "the toolkit's module instance";
  void* window = nullptr;
  ASSERT_EQ(_ui_krn_inquire(n, UI_naked_window_Attr, &window, 0), 0);
  EXPECT_EQ(window, static_cast<void*>(view->host->window));
  ASSERT_NE(IsWindow(static_cast<HWND>(window)), FALSE);
  EXPECT_EQ(view->passthrough, 1) << "the toolkit's views inside still draw into the dialog's window";
  RECT r{};
  GetClientRect(static_cast<HWND>(window), &r);
  EXPECT_EQ(r.right, 100) << "the window covers the view";
  EXPECT_EQ(r.bottom, 60);
}

TEST_P(NakedViews, HoldersFollowTheirChildren) { holders_follow_their_children(); }

TEST_P(NakedViews, APressedAndDraggedPointerStartsADragWithoutActions) {
  set(dlg_, 43, 1);  // a mapped device lets a drag start
  const DBHandle n = naked({UI_valid_drag_site_Attr, 1});
  place(100, 60);
  _ui_krn_add_action_callback(n, UI_LButtonArm_Action, record, const_cast<char*>("LButtonArm"), nullptr);
  _ui_krn_add_action_callback(n, UI_LButtonActivate_Action, record, const_cast<char*>("LButtonActivate"), nullptr);
  // Takes the injected input through the kernel's event processing, then runs the queued actions.
  // The limit of 5000 messages keeps the test from hanging when messages keep coming.
  const auto pump = [] {
    MSG m{};
    for (int i = 0; i < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
      LRESULT result = 0;
      _uint_krn_process_event(&m, nullptr, &result);
    }
    while (_ui_process_queued_action() != 0) {
    }
  };
  // The root view stands at (100, 100) on the screen.
  plat::inject_mouse_move(110, 112);
  pump();
  plat::inject_button(VK_LBUTTON, true);
  pump();
  ASSERT_EQ(_ui_attr_count(n, UI_cursor_pos_Attr), 2) << "the press is kept";
  void* data = nullptr;
  _ui_attr_retrieve(n, UI_cursor_pos_Attr, &data);
  // The pointer was put at (110, 112) on the screen; less the root view's (100, 100) that is (10,
  // 12) in the view.
  EXPECT_EQ(static_cast<const int*>(data)[0], 10);
  EXPECT_EQ(static_cast<const int*>(data)[1], 12);
  // In the view this is (150, 30), past its width of 100.
  plat::inject_mouse_move(250, 130);
  pump();
  EXPECT_EQ(_ui_dnd_source(), n) << "leaving the view with the button down starts a drag";
  _ui_dnd_event(n, 40);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_TRUE(heard().empty()) << heard().front();
}

// The display value is the same 2 as in a windowed mode; what makes the suite windowless is the
// view root its SetUp starts. Hence the fixed name in place of one built from the parameter.
INSTANTIATE_TEST_SUITE_P(Windowless, NakedViews, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

INSTANTIATE_TEST_SUITE_P(Modes, NakedWindowTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           // Gives the names Display0Virtual, Display2Virtual and Display2Real;
                           // gtest requires the names within a suite to be unique.
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace naked_tests
}  // namespace comp_tests
