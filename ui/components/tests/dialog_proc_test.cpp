// The dialog window's procedure: the sizing zones of a frame the toolkit
// draws, the frame codes a blocked or fixed dialog answers, closing a
// blocked dialog, move loops and their Move actions, and the Lower item.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/sizemove.h"
#include "plat/window.h"
#include "plat/wm_hook.h"
#include "plat/wm_input.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/key_table.h"

namespace dialog_proc_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::order_of;
using comp_tests::stderr_of;

constexpr int kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kDialogStyle = 16,
              kModeless = 1, kWidth = 70, kHeight = 71, kXPos = 21, kSystemFrame = 179, kResizeable = 160,
              kFixedWidth = 330, kFixedHeight = 331, kMaximized = 148, kDecorated = 34, kTracking = 128, kMaximizeButton = 167,
              kMinimizeButton = 168, kParentAttr = 157, kParentModal = 2, kApplicationModal = 3, kMinimized = 169, kContainerAttr = 746, kCloseButton = 532, kSystemMenuButton = 239, kOverlayPlane = 205, kFocusedAttr = 564, kTopDecorAttr = 149, kTitleBarAttr = 244, kAlwaysOnTop = 476, kToolStyle = 385,
              kAllowBackgroundRaise = 528, kSizeBoxAttr = 345, kDialogClientRectAttr = 658,
              kGravityAttr = 340;

// Callbacks and upcall rows here are plain function pointers and cannot capture, so what they read
// or count lives at namespace scope. The values carry over from test to test, so the fixture or
// the test sets them before relying on them.
DBHandle g_blocked = DB_HANDLE_ERROR;
int g_level = 0;
int g_moves = 0, g_closes = 0;

// Runs the real dialog class against windows. SetUp empties the blocking and stacking lists and
// installs an upcall that reports a dialog as blocked when it equals g_blocked, so a test can
// block a dialog without building the modal situation; TearDown puts the former upcalls back.
class ProcTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  void SetUp() override {
    CompTest::SetUp();
    _ui_block_lists_reset();
    _ui_stack_reset();
    g_blocked = DB_HANDLE_ERROR;
    ui_platform_upcalls rows{};
    rows._ui_dlg_can_get_user_input = [](DBHandle d) { return d == g_blocked ? 2 : 0; };
    saved_rows_ = ui_platform_upcalls_install(rows);
  }
  void TearDown() override {
    ui_platform_upcalls_install(saved_rows_);
    _ui_block_lists_reset();
    _ui_stack_reset();
    CompTest::TearDown();
  }
  // A modeless dialog with one box; realized and shown unless only made.
  DBHandle dialog(const char* name, std::vector<std::pair<int, int>> settings = {}, bool show = true) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    set(d, kDialogStyle, kModeless);
    // Settings come after the modeless default, so a test may override the style, and before
    // realizing, so the window is created with them.
    for (auto [id, v] : settings) set(d, id, v);
    const DBHandle b = add(d, (std::string(name) + "_box").c_str(), "Slider");
    for (auto [id, v] : {std::pair{comp_tests::kInitWidth, 160}, {comp_tests::kInitHeight, 100}, {kAttachLeft, 1},
                         {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
    if (show) {
      stderr_of([&] {
        EXPECT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
        EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
      });
    }
    return d;
  }
  // The first class part is the dialog's window. Where the attribute holds no parts, as for a
  // dialog whose realizing failed, the result is nullptr.
  static HWND window(DBHandle d) {
    const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, comp_tests::kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  // A shown window that is no dialog and never takes the activation.
  static HWND plain_window(int x, int y, int width, int height) {
    WNDCLASSEXW holder{};
    holder.cbSize = sizeof holder;
    holder.lpfnWndProc = DefWindowProcW;
    holder.lpszClassName = u"DialogHolder";
    // On later calls the class exists already and registration fails; the result is not looked at
    // because the window can be created either way.
    RegisterClassExW(&holder);
    return CreateWindowExW(WS_EX_NOACTIVATE, u"DialogHolder", u"", WS_POPUP | WS_VISIBLE, x, y, width, height,
                           nullptr, nullptr, nullptr, nullptr);
  }
  // A plain window under everything: it takes the pointer's input
  // outside the dialogs.
  static HWND floor_window() {
    const HWND floor = plain_window(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(floor, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    return floor;
  }
  // A drag of the caption by 10 pixels a step; a key between two moves
  // keeps them apart (moves in a row merge).
  static void drag_caption(HWND w, int steps) {
    // The grip lies 5 pixels above the client area's top edge, in the middle, so the press lands
    // on the caption. Three steps move the pointer, and with it the window, by 30 pixels.
    POINT client{0, 0};
    ClientToScreen(w, &client);
    RECT area{};
    GetClientRect(w, &area);
    const POINT grip{client.x + area.right / 2, client.y - 5};
    plat::inject_mouse_move(grip.x, grip.y);
    plat::inject_button(VK_LBUTTON, true);
    for (int i = 1; i <= steps; ++i) {
      plat::inject_mouse_move(grip.x + i * 10, grip.y);
      plat::inject_key(VK_SHIFT, true);
      plat::inject_key(VK_SHIFT, false);
    }
    plat::inject_button(VK_LBUTTON, false);
  }
  // Messages are drained first and queued actions after them. A message that an action posts may
  // wait for the next call, since the two loops are not repeated.
  static void pump() {
    MSG msg{};
    stderr_of([&] {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      while (_ui_process_queued_action() != 0) {
      }
    });
  }
  // WM_NCHITTEST at a client point.
  static LRESULT hit(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  }
  ui_platform_upcalls saved_rows_{};
};

// The zones only: a dialog 200 by 120 that is never shown.
TEST_P(ProcTest, TheToolkitsFrameSizesFromBordersTwentyPixelsDeep) {
  // With the system frame off the toolkit works out the zones itself; the size attributes are set
  // by hand since no window exists to supply them.
  const DBHandle d = dialog("zones", {{kSystemFrame, 0}}, false);
  set(d, kWidth, 200);
  set(d, kHeight, 120);
  struct Row {
    std::vector<std::pair<int, int>> settings;
    int x, y, zone;
    const char* cursor;
  };
  // Zones are numbered like a grid of three rows: 1 to 3 along the top, 4 and 6 at the sides, 8
  // and 9 at the bottom, 0 for none. The border takes 20 pixels, so x = 19 is a side and x = 20 is
  // not; with a height of 120, y = 100 already belongs to the bottom, which makes 199, 100 a
  // corner. A fixed side drops its direction: corner 1 becomes 2 with a fixed width.
  const Row rows[] = {
      {{}, 0, 0, 1, "UI NWSE size cursor image"},
      {{}, 19, 60, 4, "UI horz size cursor image"},
      {{}, 20, 60, 0, "UI arrow cursor image"},
      {{}, 100, 119, 8, "UI vert size cursor image"},
      {{}, 199, 0, 3, "UI NESW size cursor image"},
      {{}, 199, 100, 9, "UI NWSE size cursor image"},
      {{}, 200, 60, 0, "UI arrow cursor image"},  // outside
      {{}, -1, 60, 0, "UI arrow cursor image"},
      {{{kFixedWidth, 1}}, 0, 0, 2, "UI vert size cursor image"},
      {{{kFixedWidth, 1}}, 5, 60, 0, "UI arrow cursor image"},
      {{{kFixedHeight, 1}}, 199, 119, 6, "UI horz size cursor image"},
      {{{kFixedHeight, 1}}, 100, 0, 0, "UI arrow cursor image"},
      {{{kMaximized, 1}}, 0, 0, 0, "UI arrow cursor image"},
      {{{kResizeable, 0}}, 0, 0, 0, "UI arrow cursor image"},
      {{{kDecorated, 0}}, 0, 0, 0, "UI arrow cursor image"},
      {{{kSystemFrame, 1}}, 0, 0, 0, "UI arrow cursor image"},
  };
  for (const Row& r : rows) {
    for (auto [id, v] : r.settings) set(d, id, v);
    const char* cursor = nullptr;
    EXPECT_EQ(_ui_dialog_hit_test(d, r.x, r.y, &cursor), r.zone) << r.x << "," << r.y;
    EXPECT_STREQ(cursor, r.cursor) << r.x << "," << r.y;
    // The rows share one dialog, so their settings are undone: the three attributes named here are
    // flipped back, the others return to 0. The system frame is then switched off again for the
    // next row.
    for (auto [id, v] : r.settings) {
      set(d, id, id == kSystemFrame || id == kResizeable || id == kDecorated ? 1 - v : 0);
    }
    set(d, kSystemFrame, 0);
  }
  // A blocked dialog has no zones.
  g_blocked = d;
  EXPECT_EQ(_ui_dialog_hit_test(d, 0, 0, nullptr), 0);
}

TEST_P(ProcTest, FrameCodesFollowFixedSidesAndABlockedDialogAnswersClient) {
  // With a system frame: the system's codes, limited by the settings.
  const DBHandle framed = dialog("framed", {{kFixedWidth, 1}});
  const HWND fw = window(framed);
  RECT wr{};
  GetWindowRect(fw, &wr);
  const auto screen_hit = [&](int x, int y) { return SendMessageW(fw, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  const int mid_y = (wr.top + wr.bottom) / 2, mid_x = (wr.left + wr.right) / 2;
  POINT client{0, 0};
  ClientToScreen(fw, &client);
  const int caption_y = client.y - 5;
  // A fixed width leaves no sizing to the left border, so it answers as caption; the corner keeps
  // its vertical half and becomes the top edge.
  EXPECT_EQ(screen_hit(wr.left + 1, mid_y), HTCAPTION) << "a fixed width moves from the left border";
  EXPECT_EQ(screen_hit(wr.left + 1, wr.top + 1), HTTOP);
  EXPECT_EQ(screen_hit(mid_x, wr.bottom - 1), HTBOTTOM);
  // Without one: the toolkit's zones, the whole window its client area.
  const DBHandle bare = dialog("bare", {{kSystemFrame, 0}});
  const HWND bw = window(bare);
  // The rectangle comes back unchanged, so no non-client area is set aside. That is why client
  // points near the edge can answer as sizing borders in the checks that follow.
  RECT proposed{0, 0, 300, 200};
  EXPECT_EQ(SendMessageW(bw, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed)), 0);
  EXPECT_EQ(proposed.right - proposed.left, 300);
  EXPECT_EQ(hit(bw, 0, 0), HTTOPLEFT);
  EXPECT_EQ(hit(bw, 5, 50), HTLEFT);
  EXPECT_EQ(hit(bw, 60, 50), HTCLIENT);
  struct Row {
    HWND w;
    bool blocked;
    LRESULT caption;
  };
  // A press on the caption of a blocked dialog goes nowhere.
  const Row rows[] = {{fw, false, HTCAPTION}, {fw, true, HTCLIENT}};
  for (const Row& r : rows) {
    g_blocked = r.blocked ? framed : DB_HANDLE_ERROR;
    EXPECT_EQ(screen_hit(mid_x, caption_y), r.caption) << r.blocked;
  }
}

// The close command goes to the window as its frame would send it. While the dialog is blocked the
// command ends in one beep; once unblocked it raises Close, which is action 5. Beeps are counted
// as growth of the log, since earlier ones stay in it.
TEST_P(ProcTest, ClosingABlockedDialogFromItsFrameBeepsOnceAndRaisesNoClose) {
  const DBHandle d = dialog("close");
  ASSERT_EQ(_ui_krn_set_action_callback(d, 5, [](void*, void*) { ++g_closes; }, nullptr, nullptr), 0);
  _ui_services_forget();
  _ui_set_default_beep();
  struct Row {
    bool blocked;
    int closes;
    size_t beeps;
  };
  const Row rows[] = {{true, 0, 1}, {false, 1, 0}};
  for (const Row& r : rows) {
    g_blocked = r.blocked ? d : DB_HANDLE_ERROR;
    g_closes = 0;
    const size_t before = plat::beeps().size();
    SendMessageW(window(d), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_EQ(g_closes, r.closes) << r.blocked;
    EXPECT_EQ(plat::beeps().size() - before, r.beeps) << r.blocked;
  }
  _ui_services_forget();
}

// Without Tracking the steps of the drag are silent and one Move, action 12, follows at the end.
// With Tracking, three steps and the end make four. Each row builds its own dialog under its own
// name, so no handler or position carries over.
TEST_P(ProcTest, AMoveLoopRaisesMoveOnceAtItsEndUnlessTracking) {
  struct Row {
    int tracking;
    int moves;
  };
  // Three steps: with Tracking each one and the end.
  const Row rows[] = {{0, 1}, {1, 4}};
  int n = 0;
  for (const Row& r : rows) {
    const DBHandle d = dialog(("move" + std::to_string(n++)).c_str(), {{kTracking, r.tracking}});
    const HWND w = window(d);
    ASSERT_EQ(_ui_krn_set_action_callback(d, 12, [](void*, void*) { ++g_moves; }, nullptr, nullptr), 0);
    pump();
    RECT before{};
    GetWindowRect(w, &before);
    // Cleared after the pump, so that a Move left over from showing the dialog is not counted.
    g_moves = 0;
    drag_caption(w, 3);
    pump();
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left - before.left, 30) << r.tracking;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kXPos), after.left) << r.tracking;
    EXPECT_EQ(g_moves, r.moves) << r.tracking;
  }
}

// The Lower command pushes the window back and gives up the activation. The setup first proves
// that wb is active and wa is directly below it, since otherwise finding wb next to its owner
// would prove nothing.
TEST_P(ProcTest, TheLowerItemPutsTheDialogAsLowAsItsOwnerLetsItAndDeactivatesIt) {
  const DBHandle a = dialog("lowa"), b = dialog("lowb");
  const HWND wa = window(a), wb = window(b);
  SetActiveWindow(wb);
  // wa between wb and wb's hidden owner.
  SetWindowPos(wa, wb, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  pump();
  ASSERT_EQ(GetActiveWindow(), wb);
  ASSERT_EQ(GetWindow(wb, GW_HWNDNEXT), wa);
  SendMessageW(wb, WM_SYSCOMMAND, 0xEFFF, 0);
  pump();
  // An owned window goes no lower than just above its owner.
  EXPECT_EQ(GetWindow(wb, GW_HWNDNEXT), GetWindow(wb, GW_OWNER));
  EXPECT_NE(GetActiveWindow(), wb);
  EXPECT_EQ(_uint_dialog_raise_state(wb), 0);
}

// What a dialog may do decides the items at the moment the menu opens. Neither dialog has a Close
// action and bare is neither minimized nor maximized, which greys Close and Restore; sizing is
// greyed for framed because it is not resizeable, and Minimize for bare because its button is off.
TEST_P(ProcTest, TheSystemMenusItemsFollowWhatTheDialogAllows) {
  const DBHandle framed = dialog("menuf", {{kResizeable, 0}});
  const DBHandle bare = dialog("menub", {{kSystemFrame, 0}, {kMaximizeButton, 1}, {kMinimizeButton, 0}});
  struct Row {
    DBHandle d;
    UINT item;
    bool greyed;
  };
  const Row rows[] = {
      {framed, SC_SIZE, true},   {bare, SC_SIZE, false},    {bare, SC_MOVE, false}, {bare, SC_MINIMIZE, true},
      {bare, SC_MAXIMIZE, false}, {bare, SC_CLOSE, true},   {bare, SC_RESTORE, true},
  };
  for (const Row& r : rows) {
    const HWND w = window(r.d);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, nullptr);
    // Start from the opposite state: the message must set it.
    EnableMenuItem(menu, r.item, MF_BYCOMMAND | (r.greyed ? MF_ENABLED : MF_GRAYED));
    SendMessageW(w, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ((GetMenuState(menu, r.item, MF_BYCOMMAND) & MF_GRAYED) != 0, r.greyed) << std::hex << r.item;
  }
}

// c is set in front, then b, then a. Bringing a forward gives a, c, b when nothing blocks it. With
// b as its parent-modal child on the blocking stack, b is carried along in front: b, a, c.
TEST_P(ProcTest, AWindowBroughtForwardStaysBehindTheDialogThatBlocksIt) {
  const DBHandle a = dialog("fwa"), b = dialog("fwb"), c = dialog("fwc");
  const HWND wa = window(a), wb = window(b), wc = window(c);
  struct Row {
    bool modal;  // b is a's parent-modal child on the blocking stack
    std::vector<HWND> order;
  };
  const Row rows[] = {{false, {wa, wc, wb}}, {true, {wb, wa, wc}}};
  for (const Row& r : rows) {
    _ui_block_lists_reset();
    _ui_stack_reset();
    set(b, kParentAttr, r.modal ? static_cast<int>(a) : static_cast<int>(DB_HANDLE_ERROR));
    set(b, kDialogStyle, r.modal ? kParentModal : kModeless);
    if (r.modal) _ui_block_stack_append(b);
    // c in front, then b, a at the back.
    for (HWND w : {wa, wb, wc}) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // The setup moves pass through the dialogs' own window procedure and may leave entries in the
    // stacking list, so it is emptied again before the move under test.
    _ui_stack_reset();
    SetWindowPos(wa, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    EXPECT_EQ(order_of({wa, wb, wc}), r.order) << r.modal;
    for (HWND w : {wa, wb, wc}) EXPECT_EQ(_uint_dialog_raise_state(w), 0) << r.modal;
  }
}

// Activation of a blocked dialog is answered by activating the dialog that blocks it. While a
// mouse button is down the handover waits, so wa stays active until the release; without a press
// it has already happened when SetActiveWindow returns.
TEST_P(ProcTest, ActivatingABlockedDialogHandsTheActivationToItsBlocker) {
  const DBHandle a = dialog("hoa"), b = dialog("hob");
  const HWND wa = window(a), wb = window(b);
  // b is application-modal: it blocks a.
  g_blocked = a;
  set(b, kDialogStyle, kApplicationModal);
  _ui_block_stack_append(b);
  struct Row {
    bool pressed;
    HWND while_pressed;  // active while the button is down
  };
  // By keyboard at once; during a press only once the button is released.
  const Row rows[] = {{false, wb}, {true, wa}};
  POINT inside{20, 20};
  ClientToScreen(wa, &inside);
  // A plain window of this thread where the press starts.
  const int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  const HWND pad = plain_window(sx - 40, sy - 40, 40, 40);
  ASSERT_NE(pad, nullptr);
  for (const Row& r : rows) {
    SetActiveWindow(wb);
    pump();
    // The press starts on the pad and ends on a.
    if (r.pressed) {
      // Pressing on the pad rather than on a dialog keeps the press itself from activating one;
      // the pointer is then carried over to a with the button still down.
      plat::inject_mouse_move(sx - 20, sy - 20);
      plat::inject_button(VK_LBUTTON, true);
      pump();
      plat::inject_mouse_move(inside.x, inside.y);
      pump();
    }
    SetActiveWindow(wa);
    EXPECT_EQ(GetActiveWindow(), r.while_pressed) << r.pressed;
    plat::inject_button(VK_LBUTTON, false);
    pump();
    EXPECT_EQ(GetActiveWindow(), wb) << r.pressed;
  }
  DestroyWindow(pad);
}

// Counts the frame paints a window's procedure is asked for.
int g_nc_paints = 0;
WNDPROC g_dialog_proc = nullptr;
// Stands in front of the dialog's procedure, which g_dialog_proc holds, and passes each message
// on, so the window behaves as before while its frame paints are counted.
LRESULT counting_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCPAINT) ++g_nc_paints;
  return CallWindowProcW(g_dialog_proc, w, message, wparam, lparam);
}

TEST_P(ProcTest, ATitleChangeLeavesAToolkitFrameToTheToolkit) {
  comp_tests::fonts_start();  // the system's caption is drawn with text
  struct Row {
    int system_frame;
    bool system_paints;
  };
  const Row rows[] = {{1, true}, {0, false}};
  for (const Row& r : rows) {
    const DBHandle d = dialog(r.system_frame != 0 ? "titlef" : "titleb", {{kSystemFrame, r.system_frame}});
    const HWND w = window(d);
    // The procedure is swapped after the dialog is shown and the counter is cleared next, so that
    // just the paints caused by the new title are counted.
    g_dialog_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc));
    g_nc_paints = 0;
    SetWindowTextW(w, u"A new title");
    EXPECT_EQ(g_nc_paints > 0, r.system_paints) << r.system_frame;
    EXPECT_TRUE(IsWindowVisible(w)) << r.system_frame;
    // Keeping the system from painting the frame may cost neither the visible bit nor the text, so
    // both are checked for either kind of frame.
    EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE, 0);
    WCHAR title[32] = {};
    GetWindowTextW(w, title, 32);
    EXPECT_EQ(std::u16string(title), u"A new title");
    // The dialog outlives the row, so its own procedure is put back before g_dialog_proc is
    // overwritten for the next window.
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialog_proc));
  }
  comp_tests::fonts_stop();
}

TEST_P(ProcTest, MinimizeAndRestoreRaiseTheirActionsOnlyWhenTheUserAsks) {
  const DBHandle d = dialog("minres", {{kMinimizeButton, 1}, {kMaximizeButton, 1}});
  const HWND w = window(d);
  static std::vector<int> actions;
  for (int action : {25, 26}) {
    // The lambda gets its action number through the client pointer, which lets one function serve
    // both actions; actions is static because the lambda captures nothing.
    ASSERT_EQ(_ui_krn_set_action_callback(
                  d, action, [](void* a, void*) { actions.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a))); },
                  reinterpret_cast<void*>(static_cast<intptr_t>(action)), nullptr),
              0);
  }
  struct Row {
    bool program;  // through the attribute, else through the window
    int minimize;
    std::vector<int> actions;
  };
  // The rows build on each other. Minimize raises 25 and Restore 26 when the window itself
  // changes, and a repeated request changes nothing and raises nothing. A change through the
  // attribute stays silent, even when it undoes what the user did, as in the last two rows.
  const Row rows[] = {{false, 1, {25}}, {false, 1, {}}, {false, 0, {26}}, {false, 0, {}},
                      {true, 1, {}},    {true, 0, {}},   {false, 1, {25}}, {true, 0, {}}};
  for (const Row& r : rows) {
    actions.clear();
    if (r.program) {
      stderr_of([&] { EXPECT_EQ(_ui_krn_class_modify(d, kMinimized, r.minimize, 0), 0); });
    } else {
      ShowWindow(w, r.minimize != 0 ? SW_MINIMIZE : SW_RESTORE);
    }
    pump();
    EXPECT_EQ(IsIconic(w) != FALSE, r.minimize != 0) << r.program << r.minimize;
    EXPECT_EQ(get(d, kMinimized), r.minimize) << r.program << r.minimize;
    EXPECT_EQ(actions, r.actions) << r.program << r.minimize;
  }
  // Maximising through the attribute maximises the window.
  for (int on : {1, 0}) {
    stderr_of([&] { EXPECT_EQ(_ui_krn_class_modify(d, kMaximized, on, 0), 0); });
    pump();
    EXPECT_EQ(IsZoomed(w) != FALSE, on != 0);
    EXPECT_EQ(get(d, kMaximized), on);
  }
}

// Taking the caption away shrinks the outer window, not the client area: width and height inside
// stay as they were, and the top decoration gets smaller. Switching it on again must bring back
// the exact former decoration, or repeated toggling would let the dialog creep.
TEST_P(ProcTest, TheCaptionComesAndGoesAroundAClientAreaOfTheSameSize) {
  const DBHandle d = dialog("caption");
  const HWND w = window(d);
  RECT before{};
  GetClientRect(w, &before);
  const int top = get(d, kTopDecorAttr);
  for (int on : {0, 1}) {
    stderr_of([&] { EXPECT_EQ(_ui_krn_class_modify(d, kTitleBarAttr, on, 0), 0); });
    RECT now{};
    GetClientRect(w, &now);
    EXPECT_EQ(now.right, before.right) << on;
    EXPECT_EQ(now.bottom, before.bottom) << on;
    EXPECT_EQ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, on != 0);
    if (on == 0) {
      EXPECT_LT(get(d, kTopDecorAttr), top);
    }
  }
  EXPECT_EQ(get(d, kTopDecorAttr), top);
}

TEST_P(ProcTest, AContainedDialogOutlivesItsContainer) {
  const HWND container = plain_window(10, 10, 300, 200);
  ASSERT_NE(container, nullptr);
  // The container has to be known before the window is made, so the dialog is created without
  // being shown and realized after the attribute is set.
  const DBHandle d = dialog("inside", {}, false);
  ASSERT_EQ(_ui_attr_modify_value(d, kContainerAttr, static_cast<void*>(container)), 0);
  stderr_of([&] {
    EXPECT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
    EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
  });
  const HWND before = window(d);
  ASSERT_EQ(GetAncestor(before, GA_PARENT), container);
  // Asked to move, the window stays in its container's corner.
  SetWindowPos(before, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  GetWindowRect(before, &r);
  POINT corner{0, 0};
  ClientToScreen(container, &corner);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  // Destroying the container destroys its child windows too, so the dialog needs another window to
  // survive. The new one hangs below the application window and carries the dialog's handle in its
  // user data, by which the window procedure's side can find the dialog again.
  DestroyWindow(container);
  const HWND after = window(d);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_TRUE(IsWindow(after));
  EXPECT_EQ(GetAncestor(after, GA_PARENT), _uint_get_app_window());
  EXPECT_EQ(static_cast<DBHandle>(GetWindowLongPtrW(after, GWLP_USERDATA)), d);
  EXPECT_EQ(_uint_dialog_raise_state(after), 0) << "the record came along";
  // The dialog goes as usual, its window with it.
  EXPECT_EQ(_ui_krn_destroy_tree(d), 0);
  EXPECT_FALSE(IsWindow(after));
}

// Refuses every window made from a dialog template.
LRESULT refuse_templates(int code, WPARAM wparam, LPARAM lparam) {
  // A nonzero answer to HCBT_CREATEWND stops that window from being made. Templates are recognised
  // by the DS_MODALFRAME style bit; windows without it are passed on to the next hook.
  if (code == HCBT_CREATEWND && (reinterpret_cast<const CBT_CREATEWNDW*>(lparam)->lpcs->style & DS_MODALFRAME) != 0) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

BOOL count_window(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// The number of top-level windows is taken before and after realizing. When the hook refuses the
// template the difference has to be 0, which shows that the hidden owner is not left behind;
// otherwise it is 2.
TEST_P(ProcTest, AFrameWithOnlyACloseBoxIsMadeFromATemplateAndItsFailureIsReported) {
  struct Row {
    bool refused;
    int windows;  // made for the dialog: the window and its hidden owner
  };
  const Row rows[] = {{true, 0}, {false, 2}};
  int n = 0;
  for (const Row& r : rows) {
    const DBHandle d =
        dialog(("closebox" + std::to_string(n++)).c_str(), {{kCloseButton, 1}, {kSystemMenuButton, 0}}, false);
    HHOOK hook = r.refused ? SetWindowsHookExW(WH_CBT, refuse_templates, nullptr, GetCurrentThreadId()) : nullptr;
    int before = 0, after = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_window, reinterpret_cast<LPARAM>(&before));
    const std::string err = stderr_of([&] { _ui_krn_realize_sub_tree(d, nullptr); });
    // The hook is removed as soon as the attempt is over, before the checks, so it cannot refuse
    // windows of later rows.
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    EnumThreadWindows(GetCurrentThreadId(), count_window, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after - before, r.windows) << r.refused;
    const std::string message = "_uint_dialog_realize - failed to create window for dialog: " + std::string(db_key_name(d));
    EXPECT_EQ(err.find(message) != std::string::npos, r.refused) << err;
    EXPECT_EQ(window(d) != nullptr, !r.refused);
    if (!r.refused) {
      // The frame comes without an icon of its own.
      EXPECT_NE(GetWindowLongPtrW(window(d), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    }
  }
}

// What the dialog's painting asks the style to draw.
struct drawn_part {
  // The rectangle is x, y, width and height, not two corners. The defaulted comparison lets whole
  // vectors of records be compared, so order and number of the drawn parts count as well.
  int part, state;
  std::array<int, 4> rect;
  bool operator==(const drawn_part&) const = default;
};
std::vector<drawn_part> g_drawn;
int g_client_defined = 0, g_client_flag = 0;

// Parts 212 and 228 are the toolkit's frame with and without focus, 191 is the client part. The
// rows vary who draws the frame and whether the style defines a client part; the overlay plane
// selects state 7 instead of 0.
TEST_P(ProcTest, TheDialogPaintsItsFrameAndClientStyle) {
  ui_styles_upcalls rows{};
  rows._ui_style_defines_part = [](int, int part, int) { return part == 191 ? g_client_defined : 0; };
  rows._ui_style_part_flag = [](int, int part, int) { return part == 191 ? g_client_flag : 0; };
  rows._ui_style_get_margins = [](int, int part, int* m) {
    const bool frame = part == 212 || part == 213;
    m[0] = frame ? 4 : 0, m[1] = frame ? 5 : 0, m[2] = frame ? 6 : 0, m[3] = frame ? 7 : 0;
    return 0;
  };
  rows._ui_style_draw_part = [](void*, int, int part, int state, const int* rect, const int*, void*) {
    if (part == 191 || part == 212 || part == 228) g_drawn.push_back({part, state, {rect[0], rect[1], rect[2], rect[3]}});
    return 0;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  struct Row {
    int system_frame, focused, overlay, client_defined;
    std::vector<int> parts;  // drawn, in order
  };
  const Row cases[] = {
      {1, 1, 1, 0, {}},          // the system draws the frame
      {0, 1, 1, 0, {212}},       // the toolkit's frame, focused
      {0, 0, 0, 0, {228}},       // unfocused, drawn in state 0
      {0, 1, 1, 1, {212, 191}},  // the client part inside the frame
      {1, 0, 1, 1, {191}},       // the client part over the whole window
  };
  int n = 0;
  for (const Row& r : cases) {
    g_client_defined = r.client_defined;
    g_client_flag = 1;
    const DBHandle d = dialog(("paint" + std::to_string(n++)).c_str(),
                              {{kSystemFrame, r.system_frame}});
    const HWND w = window(d);
    set(d, kFocusedAttr, r.focused);
    set(d, kOverlayPlane, r.overlay);
    const int width = get(d, kWidth), height = get(d, kHeight);
    const int state = r.overlay != 0 ? 7 : 0;
    const std::array<int, 4> whole{0, 0, width, height};
    // The margins 4, 5, 6 and 7 come off the left, top, right and bottom: the origin moves to 4, 5
    // and the size loses 4 + 6 = 10 and 5 + 7 = 12. With a system frame the client part covers the
    // whole area instead.
    const std::array<int, 4> inside{4, 5, width - 10, height - 12};
    std::vector<drawn_part> expected;
    for (int part : r.parts) {
      expected.push_back({part, state, part == 191 && r.system_frame == 0 ? inside : whole});
    }
    g_drawn.clear();
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(g_drawn, expected) << n;
    // Printing a hidden window draws only when not asked to check.
    ShowWindow(w, SW_HIDE);
    HDC dc = GetDC(w);
    for (LPARAM flags : {PRF_CLIENT | PRF_CHECKVISIBLE, PRF_CLIENT}) {
      g_drawn.clear();
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
      EXPECT_EQ(g_drawn.empty(), (flags & PRF_CHECKVISIBLE) != 0 || expected.empty()) << n;
    }
    ReleaseDC(w, dc);
  }
  // The upcalls are shared by the tests, so the saved rows go back in; rows left installed would
  // keep recording into g_drawn.
  ui_styles_upcalls_install(saved);
}

// In these rows a minimize button or a system menu brings a taskbar button even beside another
// dialog that has one. A plain frame gets one just when no other shown dialog does, and a dialog
// without a title bar gets none. Always-on-top with the tool style reaches the topmost band when
// background raising is allowed, and not without it.
TEST_P(ProcTest, TaskbarButtonsAndTheTopmostBandFollowTheDialogsSettings) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, int>> settings;
    bool other_with_button;  // another shown dialog has a taskbar button
    bool button, topmost;
  };
  const std::vector<std::pair<int, int>> plain_frame = {{kSystemMenuButton, 0}, {kCloseButton, 0}};
  const Row rows[] = {
      {"minbox", {{kMinimizeButton, 1}, {kSystemMenuButton, 0}, {kCloseButton, 0}}, true, true, false},
      {"sysmenu", {}, true, true, false},
      {"frame", plain_frame, false, true, false},
      {"frame2", plain_frame, true, false, false},
      {"bare", {{kSystemMenuButton, 0}, {kCloseButton, 0}, {kTitleBarAttr, 0}}, false, false, false},
      {"tool", {{kAlwaysOnTop, 1}, {kToolStyle, 1}, {kAllowBackgroundRaise, 1}}, false, true, true},
      {"tool2", {{kAlwaysOnTop, 1}, {kToolStyle, 1}}, false, true, false},
  };
  const DBHandle other = dialog("withbutton", {{kMinimizeButton, 1}});
  for (const Row& r : rows) {
    if (!r.other_with_button) ShowWindow(window(other), SW_HIDE);
    const DBHandle d = dialog(r.name, r.settings);
    const auto ex = GetWindowLongPtrW(window(d), GWL_EXSTYLE);
    EXPECT_EQ((ex & WS_EX_APPWINDOW) != 0, r.button) << r.name;
    EXPECT_EQ((ex & WS_EX_TOPMOST) != 0, r.topmost) << r.name;
    EXPECT_NE(GetWindow(window(d), GW_OWNER), nullptr) << r.name << ": the hidden owner";
    // The row's dialog is hidden before the other comes back, since a leftover taskbar button
    // would change the answer for the next row.
    ShowWindow(window(d), SW_HIDE);
    ShowWindow(window(other), SW_SHOWNA);
  }
}

// The list is filled from c to a, which puts a first, while wc is moved to the front so that
// window order and list disagree. Activating the application has to bring the windows into the
// list's order in the first row and leave them alone in the second.
TEST_P(ProcTest, ActivatingTheApplicationBringsItsDialogsForwardInTheirOrder) {
  const DBHandle a = dialog("appa"), b = dialog("appb"), c = dialog("appc");
  const HWND wa = window(a), wb = window(b), wc = window(c);
  static int activates = 0;
  struct Row {
    bool activate_action;  // a has an Activate action
    int activates;
    std::vector<HWND> order;
  };
  // Without the action the whole stacking list is applied; with it the
  // action runs and only a's group would come forward (a alone: nothing
  // moves).
  const Row rows[] = {{false, 0, {wa, wb, wc}}, {true, 1, {}}};
  for (const Row& r : rows) {
    if (r.activate_action) {
      ASSERT_EQ(_ui_krn_set_action_callback(a, 4, [](void*, void*) { ++activates; }, nullptr, nullptr), 0);
    }
    activates = 0;
    for (HWND w : {wa, wb, wc}) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    _ui_stack_reset();
    for (DBHandle d : {c, b, a}) _ui_stack_raise(d, 1, 0, nullptr);
    SetActiveWindow(wa);
    SetWindowPos(wc, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // Activating wa and moving wc may alter the stacking list, so it is built once more after
    // them; otherwise the list could already match the windows.
    _ui_stack_reset();
    for (DBHandle d : {c, b, a}) _ui_stack_raise(d, 1, 0, nullptr);
    const std::vector<HWND> before = order_of({wa, wb, wc});
    ASSERT_NE(before, (std::vector<HWND>{wa, wb, wc}));
    SendMessageW(_uint_get_app_window(), WM_ACTIVATEAPP, TRUE, 0);
    pump();
    EXPECT_EQ(activates, r.activates) << r.activate_action;
    EXPECT_EQ(order_of({wa, wb, wc}), r.order.empty() ? before : r.order) << r.activate_action;
  }
}


// The drag moves the lower right corner by 30 and 20. A fixed width turns the box's answer from
// the corner into the bottom edge, so the same drag then changes the height alone.
TEST_P(ProcTest, TheSizeBoxSizesItsDialogFromTheCorner) {
  struct Row {
    int fixed_width;
    LRESULT hit;
    int grow_x, grow_y;
  };
  const Row rows[] = {{0, HTBOTTOMRIGHT, 30, 20}, {1, HTBOTTOM, 0, 20}};
  const HWND floor = floor_window();  // the drag leaves the dialog
  int n = 0;
  for (const Row& r : rows) {
    const DBHandle d = dialog(("sizebox" + std::to_string(n++)).c_str(), {{kSizeBoxAttr, 1}, {kFixedWidth, r.fixed_width}});
    const HWND w = window(d);
    HWND box = nullptr;
    for (HWND c = GetWindow(w, GW_CHILD); c != nullptr && box == nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      WCHAR name[16] = {};
      GetClassNameW(c, name, 16);
      if (std::u16string(name) == u"SizeBox") box = c;
    }
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(IsWindowVisible(box));
    RECT client{}, in{};
    GetClientRect(w, &client);
    GetWindowRect(box, &in);
    // The corner of the client rectangle the layout uses.
    const int* area = nullptr;
    // The call returns the number of ints. They are x, y, width and height, so the lower right
    // corner is x + width and y + height.
    ASSERT_EQ(_ui_attr_retrieve(d, kDialogClientRectAttr, static_cast<void*>(&area)), 4);
    POINT corner{area[0] + area[2], area[1] + area[3]};
    ClientToScreen(w, &corner);
    EXPECT_EQ(in.right, corner.x);
    EXPECT_EQ(in.bottom, corner.y);
    const POINT grip{(in.left + in.right) / 2, (in.top + in.bottom) / 2};
    EXPECT_EQ(SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), r.hit);
    RECT before{};
    GetWindowRect(w, &before);
    plat::inject_mouse_move(grip.x, grip.y);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_mouse_move(grip.x + 30, grip.y + 20);
    plat::inject_button(VK_LBUTTON, false);
    pump();
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.right - before.right, r.grow_x) << r.fixed_width;
    EXPECT_EQ(after.bottom - before.bottom, r.grow_y) << r.fixed_width;
    // The attribute holds the inner width: the decorations, taken as outer less client width
    // before the drag, are subtracted from the new outer width.
    EXPECT_EQ(get(d, kWidth), after.right - after.left - (before.right - before.left - (client.right - client.left)));
  }
  DestroyWindow(floor);
}

// The press 5 pixels inside the left edge is within the sizing zone. During the loop the gravity
// switches from 5 to 6, so the right side stays while the left moves by 30, and afterwards the
// dialog's own 5 must be back.
TEST_P(ProcTest, AToolkitFrameSizesFromTheSidePressedWithItsGravityForTheMoment) {
  const DBHandle d = dialog("sides", {{kSystemFrame, 0}, {kGravityAttr, 5}});
  const HWND w = window(d);
  const HWND floor = floor_window();
  static int gravity_seen = -1;
  // The handler runs while the temporary gravity is still set, which is what makes it visible to
  // the test; the dialog's handle reaches it through the client pointer.
  ASSERT_EQ(_ui_krn_set_action_callback(d, 39, [](void* c, void*) {
              gravity_seen = _ui_attr_retrieve_int(static_cast<DBHandle>(reinterpret_cast<intptr_t>(c)), kGravityAttr);
            }, reinterpret_cast<void*>(static_cast<intptr_t>(d)), nullptr), 0);
  RECT before{};
  GetWindowRect(w, &before);
  POINT grip{5, (before.bottom - before.top) / 2};
  ClientToScreen(w, &grip);
  plat::inject_mouse_move(grip.x, grip.y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_mouse_move(grip.x - 30, grip.y);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  RECT after{};
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left, before.left - 30);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(gravity_seen, 6) << "sizing from the left keeps the right side";
  EXPECT_EQ(get(d, kGravityAttr), 5);
  DestroyWindow(floor);
}

// The message goes to d, not to the window that holds the capture. The capture is dropped when the
// holder is a plain window and left when it is another dialog, and ReleaseCapture clears it for
// the next row.
TEST_P(ProcTest, CancellingTheModeTakesTheCaptureFromAnotherWindow) {
  const DBHandle d = dialog("cancel");
  const HWND other = plain_window(0, 0, 10, 10);
  struct Row {
    HWND holder;
    bool released;
  };
  // A plain window lets go; another dialog keeps it.
  const DBHandle keeper = dialog("keeper");
  const Row rows[] = {{other, true}, {window(keeper), false}};
  for (const Row& r : rows) {
    SetCapture(r.holder);
    SendMessageW(window(d), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture() == nullptr, r.released);
    ReleaseCapture();
  }
  DestroyWindow(other);
}

// The owner of another dialog's window while a move loop runs.
HWND g_watched = nullptr, g_owner_in_loop = nullptr;

// While b is dragged, the owner of a's window is the application window instead of a's hidden
// owner; when the loop ends the old owner must be back. Tracking is on so that a Move action runs
// inside the loop, where the owner can be looked at.
TEST_P(ProcTest, DuringAMoveLoopTheOtherDialogsFollowTheApplicationWindow) {
  // b, made last, lies on top: its caption is dragged.
  const DBHandle a = dialog("loopa"), b = dialog("loopb", {{kTracking, 1}});
  const HWND wa = window(a), wb = window(b);
  const HWND owner = GetWindow(wa, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  g_watched = wa;
  g_owner_in_loop = nullptr;
  ASSERT_EQ(_ui_krn_set_action_callback(b, 12, [](void*, void*) {
              // The first Move runs inside the loop, the last after it.
              if (g_owner_in_loop == nullptr) g_owner_in_loop = GetWindow(g_watched, GW_OWNER);
            },
                                        nullptr, nullptr),
            0);
  pump();
  drag_caption(wb, 1);
  pump();
  EXPECT_EQ(g_owner_in_loop, _uint_get_app_window());
  EXPECT_EQ(GetWindow(wa, GW_OWNER), owner);
  EXPECT_EQ(_uint_dialog_raise_state(wa), 0);
}

// The item is settled when the dialog is shown, without a menu being opened, so the action is set
// before that. An empty callback is enough, since its presence counts and not what it does.
TEST_P(ProcTest, TheCloseItemIsGreyedWhenADialogShowsWithoutACloseAction) {
  struct Row {
    bool close_action;
    bool greyed;
  };
  const Row rows[] = {{false, true}, {true, false}};
  int n = 0;
  for (const Row& r : rows) {
    const DBHandle d = dialog(("closeitem" + std::to_string(n++)).c_str(), {}, false);
    if (r.close_action) {
      ASSERT_EQ(_ui_krn_set_action_callback(d, 5, [](void*, void*) {}, nullptr, nullptr), 0);
    }
    stderr_of([&] {
      EXPECT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
    });
    ASSERT_TRUE(IsWindowVisible(window(d)));
    EXPECT_EQ((GetMenuState(GetSystemMenu(window(d), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0, r.greyed);
  }
}

TEST_P(ProcTest, AKeyTheWindowGetsReachesTheDialogsAccelerator) {
  const DBHandle d = dialog("acckey");
  const HWND w = window(d);
  ASSERT_EQ(_ui_krn_set_action_callback(d, 5, [](void*, void*) { ++g_closes; }, nullptr, nullptr), 0);
  MSG m{};
  m.hwnd = w;
  m.message = WM_KEYDOWN;
  // This is F5. The accelerator is computed from a message like the one sent below, so both go
  // through the same key translation and the test does not depend on its encoding.
  m.wParam = VK_F1 + 4;
  m.lParam = 1;
  ASSERT_EQ(_ui_krn_set_accelerator(d, static_cast<int>(_ui_key_from_msg(&m))), 0);
  g_closes = 0;
  SendMessageW(w, WM_KEYDOWN, VK_F1 + 4, 1);
  pump();
  EXPECT_EQ(g_closes, 1);
}

// The image layer's pictures: one opaque colour each (0xRRGGBB; the
// layer's pixels hold red in the low byte).
void picture(const char* name, uint32_t rgb) {
  // The colour's bytes are turned round and an opaque alpha is added: 0xC00000 becomes the pixel
  // 0xFF0000C0.
  const uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  std::vector<uint32_t> px(16 * 16, 0xFF000000u | (blue << 16) | (green << 8) | red);
  // The image layer reads this through a plain pointer, so the order and the types of the fields
  // have to stay as they are.
  struct {
    uint32_t flags;
    int32_t width, height, depth, hot_x, hot_y;
    void* pixels;
  } desc{0x17, 16, 16, 32, -1, -1, px.data()};
  ASSERT_EQ(uig_image_make(name, &desc, nullptr), 0) << name;
}

// An icon's size and colour (0xRRGGBB); {0, 0} without an icon.
std::pair<int, uint32_t> icon_look(HWND w, WPARAM kind) {
  // GetIconInfo hands out copies of the colour and mask bitmaps that the caller has to delete, and
  // the colour bitmap must leave the memory DC before it is deleted. The returned pair is the
  // width and the colour of the middle pixel.
  auto icon = reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, kind, 0));
  ICONINFO info{};
  if (icon == nullptr || GetIconInfo(icon, &info) == FALSE) return {0, 0};
  BITMAP b{};
  GetObjectW(info.hbmColor, sizeof b, &b);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.hbmColor);
  const COLORREF c = GetPixel(dc, b.bmWidth / 2, b.bmHeight / 2);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {b.bmWidth, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)};
}

TEST_P(ProcTest, IconsComeFromTheFirstImageUpTheParentsAndTheirSmallTwins) {
  constexpr uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0, kYellow = 0xC0C000, kCyan = 0x00C0C0,
                     kGrey = 0x808080;
  const std::pair<const char*, uint32_t> pictures[] = {
      {"UI error image", kRed},     {"UI small error image", kGreen}, {"app image", kBlue},
      {"app small image", kYellow}, {"VRQ logo image", kCyan},        {"parent image", kGrey}};
  for (auto [name, rgb] : pictures) picture(name, rgb);
  // The pictures' pixels are the image layer's to free.
  struct Gone {
    const decltype(pictures)& all;
    // The destructor also runs when an ASSERT leaves the test early, so the named pictures do not
    // stay behind for other tests.
    ~Gone() {
      for (const auto& p : all) uig_image_remove(p.first);
    }
  } const gone{pictures};
  // The expected sides are the system's icon sizes passed through _ui_get_dpi, not the 16 pixels
  // of the pictures, so scaling is checked together with the choice of image.
  const int big = _ui_get_dpi(GetSystemMetrics(SM_CXICON)), small = _ui_get_dpi(GetSystemMetrics(SM_CXSMICON));
  const DBHandle parent = dialog("parent", {}, false);
  ASSERT_EQ(_ui_krn_modify(parent, 1, "parent image", 0), 0);
  constexpr int kBitmap = 1, kTitleBarImage = 438;
  struct Case {
    const char* name;
    const char* bitmap;
    const char* title_bar_image;
    bool with_parent, bare_close_box;
    uint32_t big, small;  // on the window (0: none)
    uint32_t owner_big;   // on the hidden owner
  };
  // An image named outright is used first, and the toolkit's image brings its small twin along.
  // Without a name the parent's image is taken, and failing that the logo; one picture then serves
  // both sizes. A bare close box keeps its own window without icons and gives just the big one to
  // the hidden owner.
  const Case cases[] = {
      {"a toolkit image and its small twin", "UI error image", "", false, false, kRed, kGreen, kRed},
      {"both images named", "app image", "app small image", false, false, kBlue, kYellow, kBlue},
      {"the parent's image, also small", "", "", true, false, kGrey, kGrey, kGrey},
      {"no image anywhere: the logo", "", "", false, false, kCyan, kCyan, kCyan},
      {"a bare close box: only the owner", "app image", "", false, true, 0, 0, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DBHandle d = dialog("iconic", {}, false);
    ASSERT_EQ(_ui_krn_modify(d, kBitmap, c.bitmap, 0), 0);
    ASSERT_EQ(_ui_krn_modify(d, kTitleBarImage, c.title_bar_image, 0), 0);
    if (c.with_parent) set(d, kParentAttr, static_cast<int>(parent));
    if (c.bare_close_box) {
      for (auto [id, v] : {std::pair{kCloseButton, 1}, {kSystemMenuButton, 0}, {kDecorated, 1}, {kSystemFrame, 1}}) {
        set(d, id, v);
      }
    }
    stderr_of([&] { ASSERT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0); });
    const HWND w = window(d), owner = GetWindow(w, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    const auto look = [](uint32_t rgb, int side) { return rgb == 0 ? std::pair{0, 0u} : std::pair{side, rgb}; };
    EXPECT_EQ(icon_look(w, ICON_BIG), look(c.big, big));
    EXPECT_EQ(icon_look(w, ICON_SMALL), look(c.small, small));
    EXPECT_EQ(icon_look(owner, ICON_BIG), look(c.owner_big, big));
    EXPECT_EQ(icon_look(owner, ICON_SMALL), look(c.bare_close_box ? 0 : c.small, small));
    // A new image replaces the icons.
    if (!c.bare_close_box) {
      stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, kTitleBarImage, "UI small error image", 0), 0); });
      EXPECT_EQ(icon_look(w, ICON_SMALL), look(kGreen, small));
      EXPECT_EQ(icon_look(owner, ICON_SMALL), look(kGreen, small));
    }
    ASSERT_EQ(_ui_krn_destroy_tree(d), 0);
  }
  // Parents naming each other: the walk stops and says so.
  const DBHandle a = dialog("loop_a", {}, false), b = dialog("loop_b", {}, false);
  set(a, kParentAttr, static_cast<int>(b));
  set(b, kParentAttr, static_cast<int>(a));
  const char* big_name = nullptr;
  const char* small_name = nullptr;
  // The walk goes from a to b and back to a, where the loop is noticed and reported. The search
  // then ends as if no parent had an image: the logo for the big icon and no small one.
  const std::string err = stderr_of([&] { _ui_dialog_get_icons(a, &big_name, &small_name); });
  EXPECT_NE(err.find("Loop in parent list for dialog 'loop_a@loop_a' at 'loop_a@loop_a'"), std::string::npos) << err;
  EXPECT_STREQ(big_name, "VRQ logo image");
  EXPECT_EQ(small_name, nullptr);
}

// Bits 0 and 1 belong to the accelerator cues and bits 2 and 3 to the focus cues. A dialog starts
// with 5, one bit of each kind, and drops to 0 when first shown.
TEST_P(ProcTest, KeyboardCuesFollowTheSystemAtFirstShowThenTheWindow) {
  constexpr int kDisplayFlags = 402;
  const DBHandle d = dialog("cues", {}, false);
  EXPECT_EQ(get(d, kDisplayFlags), 5);
  stderr_of([&] {
    ASSERT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
    ASSERT_EQ(_ui_krn_manage_sub_tree(d), 0);
  });
  EXPECT_EQ(get(d, kDisplayFlags), 0) << "the system shows no cues";
  const HWND w = window(d);
  struct Step {
    WORD action, flags;
    int before, after;  // _DisplayFlags
  };
  // UIS_SET hides and UIS_CLEAR shows. The attribute is overwritten before each step while the
  // window keeps its own state from the steps before: hiding focus in the third step gives 0, not
  // 3, because the accelerators were hidden in the second.
  const Step steps[] = {
      {UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS, 0, 5},
      {UIS_SET, UISF_HIDEACCEL, 0xF, 0xC},  // hiding one kind clears both its bits
      {UIS_SET, UISF_HIDEFOCUS, 0xF, 0x0},
      {UIS_CLEAR, UISF_HIDEFOCUS, 0x2, 0x4},  // the accelerators are still hidden
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.after);
    set(d, kDisplayFlags, st.before);
    SendMessageW(w, WM_CHANGEUISTATE, MAKEWPARAM(st.action, st.flags), 0);
    EXPECT_EQ(get(d, kDisplayFlags), st.after);
  }
}

// The fixture's upcall is replaced by the rows it had saved, so g_blocked has no say here and the
// blocking level decides. A box shows when the dialog has a minimize button and its level is 0;
// the other three combinations have none.
TEST_P(ProcTest, TheMinimizeBoxFollowsTheBlockedState) {
  // The toolkit's own input rule: a blocking level blocks.
  ui_platform_upcalls_install(saved_rows_);
  constexpr int kBlockingLevel = 753;
  struct Case {
    int minimize_button;
    int level;  // _BlockingLevel set by the change
    bool box;
  };
  const Case cases[] = {{1, 1, false}, {1, 0, true}, {0, 1, false}, {0, 0, false}};
  const DBHandle with = dialog("with", {{kMinimizeButton, 1}}), without = dialog("without");
  for (DBHandle d : {with, without}) _ui_modeless_dialog_add(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimize_button * 10 + c.level);
    const DBHandle d = c.minimize_button != 0 ? with : without;
    g_level = c.level;
    // The change reaches the window through the blocked-state notice.
    _ui_block_notify_changes([](DBHandle changed) { return _ui_attr_modify_int(changed, kBlockingLevel, comp_tests::word(g_level)); }, d);
    EXPECT_EQ((GetWindowLongPtrW(window(d), GWL_STYLE) & WS_MINIMIZEBOX) != 0, c.box);
  }
}

struct shaped {
  int style, part, flags;
  std::array<int, 4> rect;
  bool operator==(const shaped&) const = default;
};
std::vector<shaped> g_shaped;

// The upcalls record the shapes asked for when the dialog is shown and again when it is resized.
// The state is 7 with the overlay plane and 0 without. A frame the system draws, a caption alone
// or a style that lacks the part leads to no shape.
TEST_P(ProcTest, AFrameTheToolkitDrawsShapesTheWindowAndKeepsItsMargins) {
  constexpr int kStyleID = 520, kStylePartID = 538, kFrameStyleID = 583, kFrameMargins = 584, kUnknownStyle = 9;
  ui_styles_upcalls rows{};
  rows._ui_style_defines_part = [](int style, int, int) { return style != kUnknownStyle ? 1 : 0; };
  rows._ui_style_get_margins = [](int, int, int* m) {
    m[0] = 4, m[1] = 5, m[2] = 6, m[3] = 7;
    return 0;
  };
  rows._ui_style_window_shape = [](void*, int style, int part, int state, const int* r) {
    g_shaped.push_back({style, part, state, {r[0], r[1], r[2], r[3]}});
    return 0;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  // One byte for each margin, the left one lowest: 4, 5, 6 and 7 give 0x07060504.
  constexpr int kPacked = 4 | 5 << 8 | 6 << 16 | 7 << 24;
  struct Shape {
    int style, part, state;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> settings;
    int frame_style, overlay;
    std::vector<Shape> shapes;  // each of the whole window
    int margins;  // _FrameMargins afterwards
  };
  const Case cases[] = {
      {"the system's frame", {}, 2, 1, {}, -1},
      {"undecorated on a system frame: its own part",
       {{kDecorated, 0}, {kTitleBarAttr, 0}, {kStyleID, 3}, {kStylePartID, -1}}, 2, 1, {{3, 191, 7}}, -1},
      {"the toolkit's frame", {{kSystemFrame, 0}}, 2, 0, {{2, 212, 0}}, -1},
      {"frame style 1 keeps its margins", {{kSystemFrame, 0}}, 1, 1, {{1, 212, 7}}, kPacked},
      {"a caption alone is not shaped", {{kSystemFrame, 0}, {kDecorated, 0}}, 2, 1, {}, -1},
      {"a style without the part", {{kSystemFrame, 0}}, kUnknownStyle, 1, {}, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DBHandle d = dialog(("shape" + std::to_string(n++)).c_str(), c.settings, false);
    stderr_of([&] { ASSERT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0); });
    set(d, kFrameStyleID, c.frame_style);
    set(d, kOverlayPlane, c.overlay);
    const HWND w = window(d);
    // Each shape covers the window at its size then.
    const auto expected = [&] {
      // The size is read when the lambda is called, not when it is defined, so the same helper
      // serves before and after the resize.
      RECT r{};
      GetWindowRect(w, &r);
      std::vector<shaped> out;
      for (const Shape& sh : c.shapes) {
        out.push_back({sh.style, sh.part, sh.state, {0, 0, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)}});
      }
      return out;
    };
    g_shaped.clear();
    stderr_of([&] { ASSERT_EQ(_ui_krn_manage_sub_tree(d), 0); });
    EXPECT_EQ(g_shaped, expected());
    EXPECT_EQ(get(d, kFrameMargins), c.margins);
    // A new size is shaped again.
    RECT r{};
    GetWindowRect(w, &r);
    g_shaped.clear();
    SetWindowPos(w, nullptr, 0, 0, r.right - r.left + 20, r.bottom - r.top + 10,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_shaped, expected());
  }
  ui_styles_upcalls_install(saved);
}

// A new shape repaints what it uncovers on the window below and what it
// newly covers on the dialog's own window; a frame change alone lays the
// dialog out again. The row given here cuts a border of g_inset pixels off
// the window.
int g_inset = 0, g_resizes = 0;

TEST_P(ProcTest, ANewShapeRepaintsWhatItUncoversAndCovers) {
  ui_styles_upcalls rows{};
  rows._ui_style_defines_part = [](int, int, int) { return 1; };
  rows._ui_style_window_shape = [](void* window, int, int, int, const int* r) {
    // SetWindowRgn takes over the region, so it is not deleted here. FALSE asks for no redraw,
    // which leaves the repainting under test to the dialog.
    SetWindowRgn(static_cast<HWND>(window),
                 CreateRectRgn(g_inset, g_inset, r[2] - g_inset, r[3] - g_inset), FALSE);
    return 0;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  g_inset = 1;
  const DBHandle d = dialog("reshaped", {{kSystemFrame, 0}});
  const HWND w = window(d);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(_ui_krn_set_action_callback(d, 6, [](void*, void*) { ++g_resizes; }, nullptr, nullptr), 0);
  RECT at{};
  GetWindowRect(w, &at);
  const HWND below = plain_window(at.left - 50, at.top - 50, 400, 400);
  SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  pump();
  // The update regions as boxes in screen coordinates.
  const auto pending = [](HWND h) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    const bool any = GetUpdateRgn(h, region, FALSE) > NULLREGION;
    GetRgnBox(region, &box);
    DeleteObject(region);
    if (!any) return std::vector<LONG>{0, 0, 0, 0};
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    return std::vector<LONG>{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
  };
  const auto move_with_new_frame = [&](int inset, int dx) {
    g_inset = inset;
    // Both windows start with nothing to paint, so what pending finds afterwards comes from this
    // move alone. at is set to the rectangle the window will have, because the expectations are
    // given at the new place.
    ValidateRgn(w, nullptr);
    ValidateRgn(below, nullptr);
    GetWindowRect(w, &at);
    at = {at.left + dx, at.top, at.right + dx, at.bottom};
    g_resizes = 0;
    SetWindowPos(w, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  };
  // The shape shrinks: the ring it gives up shows the window below again.
  move_with_new_frame(10, 5);
  // The shape went from 1 pixel inside the window to 10. The uncovered ring is bounded by its
  // outer side, so the box lies 1 pixel inside the moved window.
  EXPECT_EQ(pending(below), (std::vector<LONG>{at.left + 1, at.top + 1, at.right - 1, at.bottom - 1}));
  pump();
  EXPECT_EQ(g_resizes, 1) << "a frame change lays the dialog out again";
  // It grows back: the ring is painted on the dialog.
  move_with_new_frame(1, 5);
  EXPECT_EQ(pending(w), (std::vector<LONG>{at.left + 1, at.top + 1, at.right - 1, at.bottom - 1}));
  EXPECT_EQ(pending(below), (std::vector<LONG>{0, 0, 0, 0})) << "nothing was uncovered";
  DestroyWindow(below);
  ui_styles_upcalls_install(saved);
}

// Tutorial playback shows the dialog's recorded actions on the dialog
// itself: it is activated, minimised and restored; a Close is only shown.
TEST_P(ProcTest, ReplayedActionsShowOnTheDialog) {
  constexpr int kOpReplay = 2182, kActActivate = 4, kActClose = 5, kActMinimize = 25, kActRestore = 26;
  const DBHandle d = dialog("replayed", {{kMinimizeButton, 1}});
  const DBHandle other = dialog("elsewhere");
  const HWND w = window(d);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(_ui_krn_set_action_callback(d, kActClose, [](void*, void*) { ++g_closes; }, nullptr, nullptr), 0);
  g_closes = 0;
  // Another dialog has to be active first; if w were active already, the Activate step could pass
  // without doing a thing.
  _ui_krn_do_operation(other, 2010);
  pump();
  ASSERT_NE(GetActiveWindow(), w);
  struct Step {
    int action;
    int active;  // -1: either
    bool iconic;
  };
  // Each step goes on from the state before: Restore needs the window that Minimize left. After
  // Restore and Close the test leaves open which window is active.
  const Step steps[] = {{kActActivate, 1, false}, {kActMinimize, 0, true}, {kActRestore, -1, false},
                        {kActClose, -1, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(_ui_krn_class_do_operation(d, kOpReplay, s.action), 0) << s.action;
    pump();
    if (s.active != -1) {
      EXPECT_EQ(GetActiveWindow() == w, s.active == 1) << s.action;
    }
    EXPECT_EQ(IsIconic(w) != FALSE, s.iconic) << s.action;
    EXPECT_EQ(get(d, kMinimized) != 0, s.iconic) << s.action;
  }
  EXPECT_EQ(g_closes, 0) << "a replayed Close closes nothing";
  EXPECT_EQ(IsWindowVisible(w), TRUE);
}

// Presses and releases the left button over the middle of a window's
// client area.
void click(HWND w) {
  RECT area{};
  GetClientRect(w, &area);
  POINT centre{area.right / 2, area.bottom / 2};
  ClientToScreen(w, &centre);
  plat::inject_mouse_move(centre.x, centre.y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
}

TEST_P(ProcTest, AClickActivatesADialogWithoutAutoRaiseWhereItStands) {
  struct Case {
    const char* name;
    int auto_raise;
    bool click;  // else activated by the program
    bool in_front;  // b afterwards
  };
  const Case cases[] = {
      {"activated without a click", 0, false, true},
      {"a click with AutoRaise", 1, true, true},
      {"a click without AutoRaise", 0, true, false},
  };
  const DBHandle a = dialog("a"), b = dialog("b", {{UI_accept_first_mouse_Attr, 1}});
  const HWND wa = window(a), wb = window(b);
  RECT ra{};
  GetWindowRect(wa, &ra);
  // Side by side the windows do not cover each other, so the click hits b although a is in front
  // in the order.
  SetWindowPos(wb, nullptr, ra.right + 20, ra.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(b, UI_auto_raise_Attr, c.auto_raise);
    // Each case starts from a active and in front, and the two asserts confirm it, since the case
    // before may have raised b.
    SetActiveWindow(wa);
    pump();
    ASSERT_EQ(order_of({wa, wb}), (std::vector<HWND>{wa, wb}));
    ASSERT_EQ(GetActiveWindow(), wa);
    if (c.click) {
      click(wb);
    } else {
      SetActiveWindow(wb);
    }
    pump();
    EXPECT_EQ(GetActiveWindow(), wb);
    // The activation is the same in the three cases; what differs is whether b also moves up. It
    // stays behind just for a click with AutoRaise off.
    EXPECT_EQ(order_of({wa, wb}).front(), c.in_front ? wb : wa);
  }
}

// A press on a window inside the dialog is the dialog's pending press: when
// the focus comes back while a blocker waits, the blocker takes over only
// once the press ends.
TEST_P(ProcTest, APressOnAWindowInsideTheDialogHoldsItsBlockerBackTillARelease) {
  const DBHandle a = dialog("pressed"), b = dialog("presser");
  const HWND wa = window(a), wb = window(b);
  WNDCLASSEXW inner_class{};
  inner_class.cbSize = sizeof inner_class;
  inner_class.lpfnWndProc = DefWindowProcW;
  inner_class.lpszClassName = u"DialogInner";
  RegisterClassExW(&inner_class);
  RECT area{};
  GetClientRect(wa, &area);
  // The inner window covers the left half of the client area, so a quarter of the width hits it
  // and three quarters hit the dialog itself.
  const HWND inner = CreateWindowExW(0, u"DialogInner", u"", WS_CHILD | WS_VISIBLE, 0, 0, area.right / 2,
                                     area.bottom, wa, nullptr, nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  struct Case {
    const char* name;
    bool on_inner;  // else right of it, on the dialog itself
    int button;
    bool held_back;
  };
  const Case cases[] = {
      {"left on the inner window", true, VK_LBUTTON, true},
      {"right", true, VK_RBUTTON, true},
      {"middle", true, VK_MBUTTON, true},
      {"on the dialog itself", false, VK_LBUTTON, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_blocked = DB_HANDLE_ERROR;
    _ui_block_lists_reset();
    SetActiveWindow(wa);
    pump();
    ASSERT_EQ(GetActiveWindow(), wa);
    POINT p{c.on_inner ? area.right / 4 : area.right * 3 / 4, area.bottom / 2};
    ClientToScreen(wa, &p);
    plat::inject_mouse_move(p.x, p.y);
    plat::inject_button(c.button, true);
    plat::inject_button(c.button, false);
    pump();
    ASSERT_EQ(GetActiveWindow(), wa) << "no activation on the way";
    // b comes to block a; a gets the focus back with no button down.
    g_blocked = a;
    set(b, kDialogStyle, kApplicationModal);
    _ui_block_stack_append(b);
    // The focus goes to the inner window and back, which gives the dialog a fresh focus change
    // while it is blocked; setting it on wa alone might change nothing.
    SetFocus(inner);
    SetFocus(wa);
    pump();
    // The button is up again by now, yet after a press on the inner window the dialog still counts
    // it as pending and keeps the activation. A press on the dialog itself has ended with its own
    // release.
    EXPECT_EQ(GetActiveWindow(), c.held_back ? wa : wb);
    // A left release is sent whichever button was pressed; it is enough to end a pending press of
    // the right or middle button too.
    plat::inject_button(VK_LBUTTON, false);
    pump();
    EXPECT_EQ(GetActiveWindow(), wb) << "after a release";
    set(b, kDialogStyle, kModeless);
  }
  DestroyWindow(inner);
}

TEST_P(ProcTest, ThePointerOverTheClientAreaShowsTheDialogsCursor) {
  constexpr int kCursorAttr = 242;
  ui_styles_upcalls rows{};
  rows._ui_cursor_by_name = [](const char* name) -> void* {
    // The two names map to different system cursors and other names to the arrow, so a wrong or
    // missing lookup is told apart from the right one.
    const WORD shape = std::string(name) == "hand image" ? IDC_HAND : std::string(name) == "cross image" ? IDC_CROSS : IDC_ARROW;
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(shape));
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  const DBHandle d = dialog("pointer");
  const HWND w = window(d);
  RECT area{};
  GetClientRect(w, &area);
  POINT centre{area.right / 2, area.bottom / 2};
  ClientToScreen(w, &centre);
  for (auto [name, shape] : {std::pair{"hand image", IDC_HAND}, {"cross image", IDC_CROSS}}) {
    SCOPED_TRACE(name);
    stderr_of([&, n = name] { ASSERT_EQ(_ui_krn_modify(d, kCursorAttr, n, 0), 0); });
    // The cursor is cleared so that the one from the round before cannot pass the check.
    SetCursor(nullptr);
    plat::inject_mouse_move(centre.x + 1, centre.y);
    plat::inject_mouse_move(centre.x, centre.y);
    pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(shape)));
  }
  ui_styles_upcalls_install(saved);
}

// The shadow is a matter of the window class, so it shows in the class name the window was created
// with. The hidden owner keeps the plain class in both cases.
TEST_P(ProcTest, ADialogAskingForAShadowGetsTheShadowClass) {
  constexpr int kDropShadow = 539;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> settings;
    std::u16string window_class;
  };
  const Case cases[] = {
      {"no shadow", {}, u"Dialog"},
      {"a shadow", {{kDropShadow, 1}}, u"DialogDS"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DBHandle d = dialog(("shadow" + std::to_string(n++)).c_str(), c.settings);
    char16_t name[32] = {};
    GetClassNameW(window(d), name, 32);
    EXPECT_EQ(std::u16string(name), c.window_class);
    if (HWND owner = GetWindow(window(d), GW_OWNER); owner != nullptr) {
      GetClassNameW(owner, name, 32);
      EXPECT_EQ(std::u16string(name), u"Dialog") << "the hidden owner";
    }
  }
}

int g_frame_style_defined = 0;

// The title bar and its buttons follow the frame's style, except one that was given a style of its
// own. The upcall defines the frame part just for style 1 and as long as g_frame_style_defined is
// set, and a refresh with flag 2 then moves the frame from style 0 to 1.
TEST_P(ProcTest, NewStylesGiveTheFrameAndItsButtonsTheNewFrameStyle) {
  constexpr int kStyleID = 520, kFrameStyleID = 583, kSystemFunctions = 656, kRedraw = 137, kForeign = 5;
  ui_styles_upcalls rows{};
  rows._ui_style_defines_part = [](int style, int part, int) { return style == 1 && part == 212 ? g_frame_style_defined : 0; };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  g_frame_style_defined = 0;
  const DBHandle d = dialog("restyled", {{kSystemFrame, 0}});
  ASSERT_EQ(get(d, kFrameStyleID), 0);
  std::vector<DBHandle> buttons;
  void* data = nullptr;
  const int n = _ui_attr_retrieve(d, kSystemFunctions, &data);
  for (int i = 0; data != nullptr && i < n; ++i) {
    const auto c = static_cast<DBHandle>(static_cast<const int*>(data)[i]);
    if (c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0) buttons.push_back(c);
  }
  // Two are needed: the last gets the foreign style and at least one must remain to follow the
  // frame.
  ASSERT_GE(buttons.size(), 2U) << "the title bar and its buttons";
  set(buttons.back(), kStyleID, kForeign);  // a look of its own stays
  struct Step {
    int flags, defined;
    int frame_style, redraw;
  };
  // Colours alone change no style; new styles that define the frame make
  // it style 1, and the dialog is drawn again.
  const Step steps[] = {{1, 1, 0, 1}, {2, 1, 1, 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.flags);
    g_frame_style_defined = st.defined;
    stderr_of([&] { _ui_krn_refresh_colors(d, st.flags); });
    EXPECT_EQ(get(d, kFrameStyleID), st.frame_style);
    for (size_t i = 0; i + 1 < buttons.size(); ++i) EXPECT_EQ(get(buttons[i], kStyleID), st.frame_style) << i;
    EXPECT_EQ(get(buttons.back(), kStyleID), kForeign);
    EXPECT_EQ(get(d, kRedraw), st.redraw);
  }
  stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, kRedraw, 1, 0), 0); });
  ui_styles_upcalls_install(saved);
}

std::vector<int> g_dock_actions;

// Docking turns the window into a child of the dock's window and takes its caption and sizing
// frame; undocking makes it a framed window with its hidden owner again. The window handle stays
// the same throughout.
TEST_P(ProcTest, ADockedDialogLivesInItsDocksWindowAndComesBackFree) {
  constexpr int kDockedParent = 587, kDocked = 78, kUndocked = 79;
  const DBHandle dock = dialog("dock"), d = dialog("docking");
  const HWND wdock = window(dock), w = window(d);
  const HWND owner = GetWindow(w, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  g_dock_actions.clear();
  for (int action : {kDocked, kUndocked}) {
    ASSERT_EQ(_ui_krn_set_action_callback(d, action, [](void* a, void*) {
      g_dock_actions.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a)));
    }, reinterpret_cast<void*>(static_cast<intptr_t>(action)), nullptr), 0);
  }
  const DWORD frame = WS_CAPTION | WS_THICKFRAME;
  struct Step {
    DBHandle dock;
    HWND parent;  // GetParent: the dock's window, or the hidden owner
    bool child, framed;
    std::vector<int> actions;
  };
  // The action list is not cleared between the steps, so the second row expects both entries.
  const Step steps[] = {
      {dock, wdock, true, false, {kDocked}},
      {DB_HANDLE_ERROR, owner, false, true, {kDocked, kUndocked}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.child);
    // The dock sets it through the class.
    stderr_of([&] { ASSERT_EQ(_ui_krn_class_modify(d, kDockedParent, static_cast<intptr_t>(st.dock), 0), 0); });
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
    // GetParent returns the parent for a child window and the owner for a top-level popup, so one
    // check covers both rows.
    EXPECT_EQ(GetParent(w), st.parent);
    EXPECT_EQ((style & WS_CHILD) != 0, st.child);
    EXPECT_EQ((style & frame) == frame, st.framed);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(g_dock_actions, st.actions);
  }
  // Free again, the window is back where the dialog stands.
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, get(d, kXPos));
}

// These cases need real windows and input, so display 0, which the placement tests also use, is
// left out.
INSTANTIATE_TEST_SUITE_P(Windows, ProcTest, ::testing::Values(Mode{2, false}));

}  // namespace dialog_proc_tests
