// The toolkit's windows on the platform's window manager: which are its
// own, what they stand for, and the careful wrappers of window calls.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "plat/event.h"
#include "plat/gdi.h"
#include "plat/handle.h"
#include "plat/ole.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/db.h"
#include "uikernel/mgr_upcalls.h"
#include "uip_test_support.h"
#include "uikernel/event_loop.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

namespace {

// The plain and the toolkit classes are both registered, and their windows made, under this one
// made-up instance. What sets them apart is that the toolkit's class goes through
// _uint_register_class.
const HINSTANCE kWinInstance = reinterpret_cast<HINSTANCE>(intptr_t{0x5b000});

// Kept outside the fixture because the window procedure has no test object to reach. SetUp does
// not empty this list, so a test that reads it clears it first.
std::vector<HWND>& painted() {
  static std::vector<HWND> p;
  return p;
}

std::vector<UINT>& posflags() {
  static std::vector<UINT> f;
  return f;
}

// WM_PAINT is answered without BeginPaint, so ValidateRect has to empty the update region;
// otherwise the system would keep producing paint messages and a PeekMessageW loop would not end.
// Position flags are noted before the change is applied, and the message still goes on to
// DefWindowProcW.
LRESULT toolkit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_WINDOWPOSCHANGING) posflags().push_back(reinterpret_cast<WINDOWPOS*>(lparam)->flags);
  if (message == WM_PAINT) {
    painted().push_back(window);
    ValidateRect(window, nullptr);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database comes first because the instance root is a key in it. TearDown undoes the two
    // in reverse order.
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    uip_instance_root_start(ui);
    _uint_set_instance(kWinInstance);
    WNDCLASSW wc{};
    wc.lpfnWndProc = toolkit_proc;
    wc.hInstance = kWinInstance;
    wc.lpszClassName = u"WindowsTestToolkit";
    toolkit_ = _uint_register_class(&wc);
    ASSERT_NE(toolkit_, 0);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WindowsTestPlain";
    // A class stays registered for the life of the process, and registering the same name again
    // would fail with 0. The static makes the plain class once and lets later tests reuse its
    // atom.
    static const ATOM plain = RegisterClassW(&wc);
    plain_ = plain;
    ASSERT_NE(plain_, 0);
    posflags().clear();
  }
  // Windows go before the database that holds the component keys named in their user data. The
  // veto is taken off here as well, since a failed assertion could leave it set for the next test.
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    _ui_set_window_veto(nullptr);
    uip_instance_root_stop();
    db_terminate();
  }
  // Only windows without a parent are remembered: DestroyWindow on a parent destroys its children
  // too, so listing a child would destroy it twice.
  HWND make(ATOM cls, DWORD style, HWND parent, int x = 0, int y = 0, int w = 50, int h = 50) {
    HWND made = CreateWindowExW(0, MAKEINTATOM(cls), nullptr, style, x, y, w, h, parent, nullptr, kWinInstance,
                                nullptr);
    if (parent == nullptr) made_.push_back(made);
    return made;
  }
  DBHandle component(const char* name, DBHandle device) {
    const DBHandle key = db_add_subkey(_ui_krn_instance_db_root(), name, DB_STORAGE_PLAIN);
    // The device handle itself travels in the pointer argument, cast to pointer size; it is not
    // the address of a variable.
    db_add_value(key, 737, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(device)), 0);
    return key;
  }
  ATOM toolkit_ = 0;
  ATOM plain_ = 0;
  std::vector<HWND> made_;
};

HWND g_vetoed = nullptr;
// A nonzero answer refuses the window. Just the one window in g_vetoed is refused.
int veto(HWND window) { return window == g_vetoed ? 1 : 0; }

TEST_F(WindowsTest, AControlOfAToolkitDialogCanBeActivatedAndReportsTheDevice) {
  const DBHandle device = db_add_subkey(_ui_krn_instance_db_root(), "dialog", DB_STORAGE_PLAIN);
  const DBHandle button = component("button", device);
  HWND dialog = make(toolkit_, WS_POPUP, nullptr);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, static_cast<LONG_PTR>(button));
  // The control has the plain class and no user data, so the component and device found for it can
  // only come from its parent dialog. The stray window has the same class but no such parent.
  HWND control = make(plain_, WS_CHILD, dialog);
  HWND stray = make(plain_, WS_POPUP, nullptr);
  DBHandle found = 0;
  EXPECT_EQ(_uint_window_can_activate(control, &found), 1);
  EXPECT_EQ(found, device);
  EXPECT_EQ(_ui_comp_from_window(control), button);
  EXPECT_EQ(_uint_window_can_activate(stray, &found), 0);
  // `found` still held the device from the call before, so this shows that a refusal overwrites it
  // with the error handle.
  EXPECT_EQ(found, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_comp_from_window(stray), DB_HANDLE_ERROR);
  EXPECT_EQ(_uint_window_can_activate(nullptr, &found), 0);
  g_vetoed = control;
  _ui_set_window_veto(veto);
  EXPECT_EQ(_uint_window_can_activate(control, nullptr), 0);
  _ui_set_window_veto(nullptr);
  // A toolkit window of another thread is not this thread's to activate.
  HWND foreign = nullptr;
  // Both events are manual-reset and start unset: `made` tells this thread that the window exists,
  // `done` lets the other thread destroy it.
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A window belongs to the thread that creates it, and only that thread may destroy it. The
  // worker therefore waits until the check is over and then cleans up itself. Its make() also
  // appends to made_, which this thread leaves alone until after the join.
  std::thread other([&] {
    foreign = make(toolkit_, WS_POPUP, nullptr);
    SetEvent(made);
    WaitForSingleObject(done, INFINITE);
    DestroyWindow(foreign);
  });
  WaitForSingleObject(made, INFINITE);
  EXPECT_EQ(_uint_window_can_activate(foreign, &found), 0);
  SetEvent(done);
  other.join();
  // The foreign window is the last entry and is already destroyed, so it is dropped before
  // TearDown would destroy it again.
  made_.pop_back();
  CloseHandle(made);
  CloseHandle(done);
}

TEST_F(WindowsTest, ARegionEqualToTheCurrentOneIsDeleted) {
  HWND w = make(toolkit_, WS_POPUP, nullptr);
  // After a successful SetWindowRgn the system owns the region, so the test keeps no handle to it
  // and does not delete it.
  ASSERT_NE(SetWindowRgn(w, CreateRectRgn(0, 0, 20, 20), FALSE), 0);
  HRGN same = CreateRectRgn(0, 0, 20, 20);
  EXPECT_EQ(_uint_set_window_region(w, same, FALSE), SIMPLEREGION);
  EXPECT_EQ(GetObjectType(same), 0u) << "the given region is deleted";
  HRGN other = CreateRectRgn(0, 0, 30, 10);
  EXPECT_NE(_uint_set_window_region(w, other, FALSE), 0);
  // GetWindowRgn copies into a region that must already exist, hence the empty one. The right edge
  // then tells the two apart: 20 for the old region, 30 for the new.
  HRGN now = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(w, now);
  RECT box{};
  GetRgnBox(now, &box);
  EXPECT_EQ(box.right, 30);
  DeleteObject(now);
}

TEST_F(WindowsTest, AChildMovedWhereItIsIsNotMoved) {
  HWND top = make(toolkit_, WS_POPUP, nullptr);
  HWND child = make(toolkit_, WS_CHILD, top, 10, 10, 40, 30);
  // Creating the windows can itself send position messages, so the list is emptied just before
  // each call under test.
  posflags().clear();
  // The child stands at (10, 10) with size 40 by 30. Only the width changes, to 60, so the wrapper
  // is expected to add SWP_NOMOVE and leave SWP_NOSIZE off.
  EXPECT_NE(_uint_set_window_pos(child, nullptr, 10, 10, 60, 30, SWP_NOZORDER), FALSE);
  ASSERT_FALSE(posflags().empty());
  EXPECT_NE(posflags().back() & SWP_NOMOVE, 0u);
  EXPECT_EQ(posflags().back() & SWP_NOSIZE, 0u);
  posflags().clear();
  // This relies on the call above having made the child 60 by 30: now x goes from 10 to 20 and the
  // size is the same, so the flags swap.
  EXPECT_NE(_uint_set_window_pos(child, nullptr, 20, 10, 60, 30, SWP_NOZORDER), FALSE);
  ASSERT_FALSE(posflags().empty());
  EXPECT_EQ(posflags().back() & SWP_NOMOVE, 0u);
  EXPECT_NE(posflags().back() & SWP_NOSIZE, 0u);
}

TEST_F(WindowsTest, ShowingAtOnceWithoutAnimation) {
  HWND top = make(toolkit_, WS_POPUP, nullptr);
  HWND child = make(toolkit_, WS_CHILD, top);
  // The parent has to be shown first. IsWindowVisible also looks at the ancestors, so under a
  // hidden parent the child's later check would pass for the wrong reason.
  EXPECT_EQ(_uint_animate_window(top, 200, AW_BLEND), TRUE);
  EXPECT_NE(IsWindowVisible(top), FALSE);
  EXPECT_EQ(_uint_animate_window(child, 200, AW_SLIDE), TRUE) << "it was hidden";
  EXPECT_EQ(_uint_animate_window(child, 200, AW_SLIDE), FALSE) << "shown already";
  EXPECT_NE(_uint_animate_window(child, 200, AW_HIDE), FALSE);
  EXPECT_EQ(IsWindowVisible(child), FALSE);
  WCHAR text[4] = {};
  EXPECT_EQ(_uint_ime_get_composition(top, text, 4), 0) << "nothing being composed";
  // A null context detaches the window's input context, which turns the answer from 0 (no text)
  // into -1 (nothing to ask).
  ImmAssociateContext(top, nullptr);
  EXPECT_EQ(_uint_ime_get_composition(top, text, 4), -1) << "no input context";
  // Three lines is the system's default wheel setting.
  EXPECT_EQ(_uint_wheel_scroll_lines(), 3);
}

TEST_F(WindowsTest, RedrawingAWindowLeavesItsChildrenUnlessTheTreeIsAsked) {
  const int saved = _ui_display_type();
  _ui_set_display_type(2);
  HWND top = make(toolkit_, WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  HWND child = make(toolkit_, WS_CHILD | WS_VISIBLE, top, 10, 10, 30, 30);
  // The list is cleared before dispatching, so after a pump it holds just the windows painted by
  // that pump. The first call uses up the paints caused by creation.
  const auto pump = [] {
    painted().clear();
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  };
  pump();
  int area[4] = {0, 0, 0, 0};
  // The area is written back as well as read: four zeros go in, and the popup has no border, so
  // its full width of 100 comes out.
  EXPECT_EQ(_ui_redraw_window_area(top, area, 0), 0);
  EXPECT_EQ(area[2], 100) << "an empty area is the client area";
  pump();
  EXPECT_EQ(painted(), std::vector<HWND>{top});
  EXPECT_EQ(_ui_redraw_window_area(top, nullptr, 1), 0);
  pump();
  EXPECT_EQ(painted().size(), 2u) << "the tree";
  // At once: painted before any message is taken.
  painted().clear();
  // With 2 the paint happens inside the call, so the list is checked without pumping.
  EXPECT_EQ(_ui_redraw_window_area(child, nullptr, 2), 0);
  EXPECT_EQ(painted(), std::vector<HWND>{child});
  ShowWindow(top, SW_HIDE);
  pump();
  EXPECT_EQ(_ui_redraw_window_area(top, nullptr, 0), 0);
  pump();
  EXPECT_TRUE(painted().empty()) << "hidden";
  _ui_set_display_type(saved);
}


// The deepest toolkit window under the pointer names the component; the
// accepting flag refuses one that takes no input (here: no device).
TEST_F(WindowsTest, TheComponentUnderThePointerIsTheDeepestWindows) {
  const int saved_type = _ui_display_type();
  _ui_set_display_type(2);
  const DBHandle device = db_add_subkey(_ui_krn_instance_db_root(), "dlg", DB_STORAGE_PLAIN);
  const DBHandle panel = component("panel", device);
  // This component gets no device value, which is what makes the accepting flag refuse it.
  const DBHandle loose = db_add_subkey(_ui_krn_instance_db_root(), "loose", DB_STORAGE_PLAIN);
  HWND dialog = make(toolkit_, WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 60, 60);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, static_cast<LONG_PTR>(panel));
  HWND inner = make(toolkit_, WS_CHILD | WS_VISIBLE, dialog, 10, 10, 20, 20);
  SetWindowLongPtrW(inner, GWLP_USERDATA, static_cast<LONG_PTR>(loose));
  HWND hidden = make(toolkit_, WS_CHILD, dialog, 40, 40, 10, 10);
  SetWindowLongPtrW(hidden, GWLP_USERDATA, static_cast<LONG_PTR>(loose));
  struct Row {
    int x, y, accepting;
    DBHandle found;
  };
  // The dialog covers 100 to 160 on both axes, the inner child 110 to 130 and the hidden child 140
  // to 150. In the fourth row the refused child gives the error handle; the search does not fall
  // back to the dialog's panel.
  const Row rows[] = {
      {115, 115, 0, loose},             // the child window
      {105, 105, 0, panel},             // the dialog around it
      {145, 145, 0, panel},             // a hidden child is passed over
      {115, 115, 1, DB_HANDLE_ERROR},   // no device: no input
      {1500, 900, 0, DB_HANDLE_ERROR},  // nothing there
  };
  for (const Row& r : rows) {
    // The call under test takes no coordinates, so the real pointer has to be moved.
    ASSERT_NE(SetCursorPos(r.x, r.y), FALSE);
    EXPECT_EQ(_ui_comp_under_pointer(r.accepting), r.found) << r.x << "," << r.y;
  }
  _ui_set_display_type(0);
  EXPECT_EQ(_ui_comp_under_pointer(0), DB_HANDLE_ERROR) << "no windows without graphics";
  _ui_set_display_type(saved_type);
}

}  // namespace
