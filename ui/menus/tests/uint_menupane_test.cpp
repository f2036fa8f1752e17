// The MenuPane's window: the system's menu animation when it opens, the
// click outside that closes it (and reaches the window below when asked),
// and the focus given back.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "menu_fixture.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/nonclient.h"
#include "plat/thread.h"
#include "uiplatform/uint.h"
#include "uiresources/instances.h"
#include "uikernel/manage.h"
#include "uikernel/action_list.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"

namespace menu_tests {
namespace {

// What only the menus' windows do: the system's animation, the replayed
// click, the focus window.
class MenuWindowTest : public MenuTest {};
INSTANTIATE_TEST_SUITE_P(Windows, MenuWindowTest, ::testing::Values(Mode::windows));

TEST_P(MenuWindowTest, APopupFadesOrSlidesInAsTheSystemSays) {
  item("a", "PushButton", u"Animated");
  struct Case {
    const char* what;
    bool fade;
    int x, y;       // near the bottom: the menu opens upwards
    bool animated;  // _MenuAnimated left on
    DWORD time, flags;
  };
  const Case cases[] = {
      {"fade", true, 100, 100, true, 200, AW_BLEND},
      {"slide up and right", false, 100, 1075, true, 100,
       AW_SLIDE | AW_HOR_POSITIVE | AW_VER_NEGATIVE},
      {"slide down and right", false, 100, 100, true, 100,
       AW_SLIDE | AW_HOR_POSITIVE | AW_VER_POSITIVE},
      {"not animated this time", true, 100, 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::set_menu_effects(true, c.fade, true);
    plat::clear_animations();
    if (!c.animated) _ui_attr_modify_int(menu_, 560, reinterpret_cast<const void*>(intptr_t{0}));
    post(menu_, c.x, c.y, {c.x, c.y - 10, 10, 10});
    ASSERT_NE(outer(menu_), nullptr);
    EXPECT_NE(IsWindowVisible(outer(menu_)), FALSE);
    const std::vector<plat::Animation> made = plat::animations();
    if (c.animated) {
      ASSERT_EQ(made.size(), 1U);
      EXPECT_EQ(made[0].window, outer(menu_));
      EXPECT_EQ(made[0].time, c.time);
      EXPECT_EQ(made[0].flags, c.flags);
    } else {
      EXPECT_TRUE(made.empty());
    }
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
    EXPECT_EQ(IsWindowVisible(outer(menu_)), FALSE);
  }
  plat::set_menu_effects(true, true, true);
}

// A popup floats over other programs' windows, and comes in animated, only
// while its own program is in front.
TEST_P(MenuWindowTest, APopupStaysBelowAnotherThreadsWindowInFront) {
  item("a", "PushButton", u"Behind or in front");
  show_dialog();
  std::atomic<HWND> foreign{nullptr};
  // Another thread's window is in front; its thread serves messages until
  // its window is closed.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      if (message == WM_DESTROY) PostQuitMessage(0);
      return DefWindowProcW(w, message, wparam, lparam);
    };
    wc.lpszClassName = u"ZvMenuForeignFront";
    RegisterClassW(&wc);
    HWND f = CreateWindowExW(0, u"ZvMenuForeignFront", u"front", WS_POPUP | WS_VISIBLE, 1500, 800,
                             50, 50, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(f);
    foreign = f;
    SetEvent(ready);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
  plat::set_menu_effects(true, true, true);
  const auto topmost = [this]() {
    return (GetWindowLongPtrW(outer(menu_), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  };
  struct Case {
    const char* what;
    bool ours_in_front;
  } const cases[] = {{"another thread's window in front", false}, {"its dialog in front", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ours_in_front) SetForegroundWindow(outer(dlg_));
    // (No ASSERT before the thread is joined.)
    EXPECT_EQ(GetForegroundWindow() == foreign.load(), !c.ours_in_front);
    plat::clear_animations();
    post(menu_, 100, 100);
    EXPECT_EQ(topmost(), c.ours_in_front);
    EXPECT_EQ(plat::animations().size(), c.ours_in_front ? 1U : 0U);
    EXPECT_NE(IsWindowVisible(outer(menu_)), FALSE);
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
  PostMessageW(foreign, WM_CLOSE, 0, 0);
  other.join();
  CloseHandle(ready);
}

// A plain window below the menus that counts its right clicks.
int g_below_clicks = 0;
LRESULT below_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_RBUTTONDOWN) ++g_below_clicks;
  return DefWindowProcW(w, message, wparam, lparam);
}

HWND make_below() {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = below_proc;
    wc.lpszClassName = u"ZvMenuBelow";
    return RegisterClassW(&wc);
  }();
  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP, 600, 0, 400, 400, nullptr,
                           nullptr, nullptr, nullptr);
  ShowWindow(w, SW_SHOW);
  return w;
}

TEST_P(MenuTest, ARightClickOutsideClosesTheMenuAndIsReplayedWhenAsked) {
  item("a", "PushButton", u"Clicked away");
  show_dialog();
  HWND below = make_below();
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    _ui_attr_modify_int(menu_, UI_replay_dismiss_event_Attr,
                        reinterpret_cast<const void*>(intptr_t{replay}));
    g_below_clicks = 0;
    post(menu_, 100, 100);
    if (!views()) {
      ASSERT_EQ(GetCapture(), outer(menu_));
    }
    zvt::CaptureStd quiet(2);
    plat::inject_mouse_move(800, 200);
    plat::inject_button(VK_RBUTTON, true);
    plat::inject_button(VK_RBUTTON, false);
    pump();
    EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
    EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR)
        << _ui_msg_component_path(_ui_top_active_menu());
    EXPECT_NE(GetCapture(), outer(menu_));
    EXPECT_EQ(g_below_clicks, replay ? 1 : 0);
  }
  DestroyWindow(below);
}

// A window under the pointer that counts what the pointer tells it.
int g_left = 0, g_moves = 0;
LRESULT hovered_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == UINT_POINTER_LEAVE) ++g_left;
  if (message == WM_MOUSEMOVE) ++g_moves;
  return DefWindowProcW(w, message, wparam, lparam);
}

// A menu coming up tells the window that had the pointer that it left,
// and a move follows so that whatever is under the pointer now hears of
// it; not while a window holds the pointer.
TEST_P(MenuWindowTest, APostedMenuTellsTheHoveredWindowThatThePointerLeft) {
  item("a", "PushButton", u"Over");
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = hovered_proc;
    wc.lpszClassName = u"ZvMenuHovered";
    return RegisterClassW(&wc);
  }();
  HWND hovered = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP, 600, 0, 400, 400, nullptr,
                                 nullptr, nullptr, nullptr);
  ShowWindow(hovered, SW_SHOWNA);
  for (const bool captured : {false, true}) {
    SCOPED_TRACE(captured ? "captured" : "free");
    plat::inject_mouse_move(700 + (captured ? 10 : 0), 100);
    pump();
    ASSERT_EQ(_uint_get_hover_window(), hovered);
    if (captured) SetCapture(hovered);
    g_left = g_moves = 0;
    post(menu_, 100, 100);
    EXPECT_EQ(g_left, captured ? 0 : 1);
    pump();
    EXPECT_EQ(g_moves, captured ? 0 : 1) << "the move at the pointer";
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
    ReleaseCapture();
  }
  DestroyWindow(hovered);
}

// A popup lent to a virtual dialog (one without a RevertFocus) gives the
// focus back, as it closes, to where the dialog that lent it had it.
TEST_P(MenuTest, APopupLentToAVirtualDialogGivesTheFocusBackToTheLender) {
  item("a", "PushButton", u"Lent");
  const DBHandle first = add(dlg_, "first", "PushButton", {UI_label_Attr, wide(u"First")});
  show_dialog();
  place(first);
  ASSERT_NO_FATAL_FAILURE(focus(first));
  ASSERT_EQ(_ui_comp_focus_child(dlg_), first);
  std::vector<intptr_t> words = {0};
  ui_arg_cursor cursor(words.data());
  const DBHandle vdlg = _ui_krn_create_virtual_dialog_component("vdlg", menu_, &cursor);
  ASSERT_NE(vdlg, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_get_device(menu_), vdlg);
  ASSERT_EQ(_ui_krn_get_real_device(menu_), dlg_);
  post(menu_, 100, 100);
  type(VK_ESCAPE);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), first);
  // Asked again, the lender's focus component takes it.
  EXPECT_EQ(_ui_krn_restore_popup_focus(menu_), 1);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), first);
  // The virtual dialog's end gives the menu back to its dialog.
  std::vector<ui_action_entry> ending;
  ASSERT_EQ(_ui_krn_get_action_callbacks(vdlg, 43, &ending), 0);
  for (const ui_action_entry& e : ending) e.function(e.data, e.data2);
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(_ui_krn_destroy_tree(vdlg), 0);
  EXPECT_EQ(_ui_krn_get_device(menu_), dlg_);
}

// A help popup showing over a component goes when a menu comes up.
TEST_P(MenuTest, AMenuComingUpTakesTheHelpPopupAway) {
  item("a", "PushButton", u"Over the help");
  const DBHandle tip = add(dlg_, "tip", "PushButton",
                           {UI_label_Attr, wide(u"Tip"), UI_help_text_Attr, wide(u"A tip")});
  show_dialog();
  place(tip);
  int sx = 0, sy = 0;
  ASSERT_EQ(_ui_get_screen_pos(tip, &sx, &sy), 1);
  plat::inject_mouse_move(sx + 5, sy + 5);
  pump();
  for (int i = 0; i < 30 && _ui_help_is_shown() == 0; ++i) {
    plat::advance_clock(100);
    pump();
  }
  ASSERT_EQ(_ui_help_is_shown(), 1) << "the tip's help shows";
  post(menu_, 700, 500);
  EXPECT_EQ(_ui_help_is_shown(), 0);
  EXPECT_EQ(_ui_help_current(), DB_HANDLE_ERROR);
}

// Inside a posted gallery its own components have the pointer; leaving
// it, the menu takes the pointer back; Escape inside closes it.
TEST_P(MenuTest, AGalleryLetsItsOwnComponentsHaveThePointer) {
  item("a", "PushButton", u"In the gallery");
  _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  show_dialog();
  HWND below = make_below();
  post(menu_, 100, 100);
  HWND o = outer(menu_);
  // The menu holds the pointer: with windows the capture, with views the
  // grab of its outer view.
  const auto menu_holds = [this]() {
    if (!views()) return GetCapture() == outer(menu_);
    const auto* parts = static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(menu_, UI_class_parts_Attr));
    return parts != nullptr && _ui_view_get_grab() == parts[0];
  };
  RECT r{};
  GetWindowRect(o, &r);
  plat::inject_mouse_move(r.left + 5, r.top + 5);
  pump();
  EXPECT_FALSE(menu_holds()) << "inside, the pointer is the gallery's components'";
  plat::inject_mouse_move(700, 100);
  pump();
  EXPECT_TRUE(menu_holds()) << "outside, the menu has it again";
  plat::inject_mouse_move(r.left + 5, r.top + 5);
  pump();
  ASSERT_FALSE(menu_holds());
  type(VK_ESCAPE);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  if (!views()) {
    EXPECT_EQ(_uint_set_mouse_filter(nullptr), nullptr) << "the filter went with the menu";
  }
  DestroyWindow(below);
}

// Inside a posted gallery whose focus follows the pointer, the keyboard
// follows it onto the items that can take the focus.
TEST_P(MenuTest, InAGalleryTheKeyboardFollowsThePointer) {
  const DBHandle a = item("a", "PushButton", u"Follows one");
  const DBHandle b = item("b", "PushButton", u"Follows two");
  const DBHandle c = item("c", "Label", u"Takes no focus");
  _ui_attr_modify_int(menu_, UI_focus_follows_pointer_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  show_dialog();
  post(menu_, 700, 300);
  const auto onto = [](DBHandle target) {
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(target, &x, &y), 1);
    // The first move lets the menu's grab go, the second is the items'.
    for (const int dx : {2, 4}) {
      plat::inject_mouse_move(x + dx, y + get(target, UI_height_Attr) / 2);
      pump();
    }
  };
  struct Step {
    const char* what;
    DBHandle onto, focused;
  };
  const Step steps[] = {
      {"onto the first that follows", a, a},
      {"onto the second", b, b},
      {"onto one that takes no focus", c, b},
      {"back onto the first", a, a},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    onto(step.onto);
    // The component of the window or view with the keyboard focus.
    DBHandle focused = DB_HANDLE_ERROR;
    if (views()) {
      if (const ui_view_t* v = _ui_view_get_focus(); v != nullptr) focused = v->base.component;
    } else {
      focused = _ui_comp_from_window(_uint_vwin_get_focus());
    }
    EXPECT_EQ(focused, step.focused);
  }
}

namespace listener {
int activated = 0;
}  // namespace listener

// A button of a posted gallery takes the click itself; its action, once
// queued, closes the menu. A label's click leaves it open.
TEST_P(MenuTest, AnActionOfAGallerysButtonClosesTheMenu) {
  const DBHandle button = item("a", "PushButton", u"Acts");
  const DBHandle label = item("b", "Label", u"Only a label");
  _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr,
                      reinterpret_cast<const void*>(intptr_t{1}));
  listener::activated = 0;
  _ui_krn_add_action_callback(
      button, 4, [](void*, void*) { ++listener::activated; }, nullptr, nullptr);
  show_dialog();
  const auto click_on = [](DBHandle c) {
    int x = 0, y = 0;
    EXPECT_EQ(_ui_get_screen_pos(c, &x, &y), 1);
    for (const int dx : {2, 3}) {
      plat::inject_mouse_move(x + dx, y + get(c, UI_height_Attr) / 2);
      pump();
    }
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
  };
  zvt::CaptureStd quiet(2);
  post(menu_, 700, 300);
  click_on(label);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 1) << "a label does nothing";
  click_on(button);
  EXPECT_EQ(listener::activated, 1);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0) << "the button's action closed it";
}

// A gallery of a DialogStyle 1 menu leaves the pointer to the window of
// its dialog as to its own items; other menus take it back there.
TEST_P(MenuTest, AGalleryOfDialogStyleOneLeavesThePointerToItsDialog) {
  item("a", "PushButton", u"In the gallery");
  _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr, reinterpret_cast<const void*>(intptr_t{1}));
  show_dialog();
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_resize(dlg_, 100, 100, 400, 200), 0);
  }
  pump();
  const auto menu_holds = [this]() {
    if (!views()) return GetCapture() == outer(menu_);
    const auto* parts = static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(menu_, UI_class_parts_Attr));
    return parts != nullptr && _ui_view_get_grab() == parts[0];
  };
  HWND below = make_below();
  for (const int style : {1, 3}) {
    SCOPED_TRACE(style);
    _ui_attr_modify_int(menu_, UI_dialog_style_Attr, reinterpret_cast<const void*>(intptr_t{style}));
    post(menu_, 100, 100);
    RECT menu{}, dialog{};
    GetWindowRect(outer(menu_), &menu);
    GetWindowRect(outer(dlg_), &dialog);
    ASSERT_TRUE(menu.right <= dialog.left || menu.bottom <= dialog.top) << "apart from the dialog";
    plat::inject_mouse_move(menu.left + 5, menu.top + 5);
    pump();
    ASSERT_FALSE(menu_holds());
    plat::inject_mouse_move((dialog.left + dialog.right) / 2, (dialog.top + dialog.bottom) / 2);
    pump();
    EXPECT_EQ(menu_holds(), style != 1) << "over the dialog";
    plat::inject_mouse_move(700, 50);
    pump();
    EXPECT_TRUE(menu_holds()) << "over another window the menu has it again";
    type(VK_ESCAPE);
    EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  }
  DestroyWindow(below);
}

// A DialogStyle 1 gallery whose own dialog shows no window leaves the
// pointer to the window of that dialog's owner, else to the top blocking
// dialog's; with neither it keeps the pointer everywhere off the gallery.
TEST_P(MenuTest, AGalleryOfDialogStyleOneFindsItsOwnerPastItsDialog) {
  const DBHandle hidden = add(_ui_krn_get_desktop(), "hidden_owner_dlg", "Dialog", {});
  ASSERT_NE(hidden, DB_HANDLE_ERROR);
  const DBHandle menu = add(hidden, "gallery", "MenuPane", {});
  ASSERT_NE(add(menu, "a", "PushButton", {UI_label_Attr, wide(u"In the gallery")}),
            DB_HANDLE_ERROR);
  for (const int attribute : {UI_gallery_event_handling_Attr, UI_dialog_style_Attr})
    _ui_attr_modify_int(menu, attribute, reinterpret_cast<const void*>(intptr_t{1}));
  show_dialog();
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_resize(dlg_, 100, 100, 400, 200), 0);
  }
  pump();
  const auto menu_holds = [menu]() {
    if (!views()) return GetCapture() == outer(menu);
    const auto* parts =
        static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(menu, UI_class_parts_Attr));
    return parts != nullptr && _ui_view_get_grab() == parts[0];
  };
  HWND below = make_below();
  enum class Owner { device_owner, blocking, none };
  struct Case {
    const char* what;
    Owner owner;
  } const cases[] = {{"its dialog's owner", Owner::device_owner},
                     {"the top blocking dialog", Owner::blocking},
                     {"no owner", Owner::none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle owner = c.owner == Owner::device_owner ? dlg_ : DB_HANDLE_ERROR;
    _ui_attr_modify_int(hidden, UI_owner_id_Attr,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(owner)));
    if (c.owner == Owner::blocking) {
      ASSERT_EQ(uiw_dialog_push_blocking(dlg_), 0);
    }
    post(menu, 100, 100);
    RECT placed{}, dialog{};
    GetWindowRect(outer(menu), &placed);
    GetWindowRect(outer(dlg_), &dialog);
    ASSERT_TRUE(placed.right <= dialog.left || placed.bottom <= dialog.top)
        << "apart from the dialog";
    plat::inject_mouse_move(placed.left + 5, placed.top + 5);
    pump();
    ASSERT_FALSE(menu_holds());
    plat::inject_mouse_move((dialog.left + dialog.right) / 2, (dialog.top + dialog.bottom) / 2);
    pump();
    EXPECT_EQ(menu_holds(), c.owner == Owner::none) << "over the dialog";
    plat::inject_mouse_move(700, 50);
    pump();
    EXPECT_TRUE(menu_holds()) << "over another window the menu has it again";
    type(VK_ESCAPE);
    EXPECT_EQ(get(menu, UI_managed_Attr), 0);
    if (c.owner == Owner::blocking) uiw_dialog_remove_blocking(dlg_);
  }
  DestroyWindow(below);
  zvt::CaptureStd quiet(2);
  EXPECT_EQ(_ui_krn_destroy_tree(hidden), 0);
}

// A popup posted again comes up over its dialog, also when a click
// raised the dialog after the popup had the pointer.
TEST_P(MenuTest, APopupPostedAgainComesUpOverItsRaisedDialog) {
  const DBHandle a = item("a", "PushButton", u"On top");
  show_dialog();
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_resize(dlg_, 100, 100, 400, 200), 0);
  }
  const auto click = [](int x, int y) {
    plat::inject_mouse_move(x, y);
    pump();
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
  };
  for (const char* round : {"first", "again"}) {
    SCOPED_TRACE(round);
    post(menu_, 150, 150);
    RECT dialog{};
    GetWindowRect(outer(dlg_), &dialog);
    int x = 0, y = 0;
    ASSERT_EQ(_ui_get_screen_pos(a, &x, &y), 1);
    x += 2;
    y += get(a, UI_height_Attr) / 2;
    ASSERT_TRUE(x < dialog.right && y < dialog.bottom) << "over the dialog";
    EXPECT_EQ(views() ? _ui_view_comp_at_screen_point(x, y) : _ui_comp_at_screen_point(x, y), a);
    click(x, y);
    ASSERT_EQ(get(menu_, UI_managed_Attr), 0) << "the item chosen";
    click(dialog.right - 10, dialog.bottom - 10);
  }
}

DBHandle g_vetoing = DB_HANDLE_ERROR;

TEST_P(MenuTest, ACloseNotifyCallbackThatClearsClosingKeepsTheMenu) {
  item("a", "PushButton", u"Kept");
  show_dialog();
  constexpr int kCloseNotify = 76;
  g_vetoing = menu_;
  ASSERT_EQ(_ui_krn_set_action_callback(
                menu_, kCloseNotify,
                [](void*, void*) {
                  _ui_attr_modify_int(g_vetoing, UI_closing_Attr,
                                      reinterpret_cast<const void*>(intptr_t{0}));
                },
                nullptr, nullptr),
            0);
  post(menu_, 100, 100);
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(800, 200);
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  pump();
  EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
  EXPECT_EQ(_ui_top_active_menu(), menu_);
  EXPECT_NE(IsWindowVisible(outer(menu_)), FALSE);
}

TEST_P(MenuWindowTest, UnpostingGivesTheFocusBack) {
  item("a", "PushButton", u"Focused");
  show_dialog();
  HWND below = make_below();
  SetFocus(below);
  ASSERT_EQ(GetFocus(), below);
  post(menu_, 100, 100);
  // The menu's own focus window has the keys while it is open.
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(menu_, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(GetFocus(), parts[1]);
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
  EXPECT_EQ(GetFocus(), below);
  DestroyWindow(below);
}

// Escape on a popup of its own runs its Close once, and the dialog's
// RevertFocus component takes the focus.
TEST_P(MenuTest, EscapeOnAPopupOfItsOwnClosesItAndHandsTheFocusToRevertFocus) {
  item("a", "PushButton", u"Closed");
  const DBHandle first = add(dlg_, "first", "PushButton", {UI_label_Attr, wide(u"First")});
  const DBHandle back = add(dlg_, "back", "PushButton", {UI_label_Attr, wide(u"Back")});
  ASSERT_EQ(_ui_krn_class_modify(dlg_, UI_revert_focus_Attr, "back", 0), 0);
  show_dialog();
  place(back);
  place(first);
  ASSERT_NO_FATAL_FAILURE(focus(first));
  ASSERT_EQ(_ui_comp_focus_child(dlg_), first);
  constexpr int kClose = 5;
  static int closed = 0;
  closed = 0;
  ASSERT_EQ(_ui_krn_set_action_callback(
                menu_, kClose, [](void*, void*) { ++closed; }, nullptr, nullptr),
            0);
  post(menu_, 100, 100);
  type(VK_ESCAPE);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), back);
}

int claim_every_key(int /*key*/) { return 1; }

bool told(DBHandle c) {
  for (const auto& [who, action] : told_actions())
    if (who == c) return true;
  return false;
}

// An accelerator typed into an open menu reaches its button only from a
// gallery that holds the button (which stays open): the dialog below a
// menu is not the one the user is working in. The host's key hook comes
// first.
TEST_P(MenuTest, AnAcceleratorTypedIntoAnOpenMenuReachesOnlyAGallerysOwnButtons) {
  const DBHandle inner = add(menu_, "inner", "PushButton",
                             {UI_label_Attr, wide(u"Inner"), UI_accelerator_Attr, wide(u"Ctrl+J")});
  const DBHandle near = add(dlg_, "near", "PushButton",
                            {UI_label_Attr, wide(u"Near"), UI_accelerator_Attr, wide(u"Ctrl+K")});
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  ASSERT_NE(near, DB_HANDLE_ERROR);
  show_dialog();
  const int ctrl_j = static_cast<int>(UI_KEY_CTRL | ('J' << 16) | 0x0A);
  DBHandle target = DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_key_has_accelerator(menu_, ctrl_j), 1);
  EXPECT_EQ(_ui_key_accelerator_target(menu_, ctrl_j, &target), 1);
  EXPECT_EQ(target, inner);
  // A key typed with Ctrl held while the menu has the keyboard.
  const auto type_ctrl = [](int vk) {
    zvt::CaptureStd quiet(2);
    plat::inject_key(VK_CONTROL, true);
    plat::inject_key(vk, true);
    plat::inject_key(vk, false);
    plat::inject_key(VK_CONTROL, false);
    pump();
  };
  struct Case {
    int vk;
    bool gallery, hooked;
    DBHandle reached;
  };
  const Case cases[] = {{'J', true, false, inner},
                        {'J', false, false, DB_HANDLE_ERROR},
                        {'K', true, false, DB_HANDLE_ERROR},
                        {'J', true, true, DB_HANDLE_ERROR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.vk)) + (c.gallery ? " gallery" : "") +
                 (c.hooked ? " hooked" : ""));
    _ui_attr_modify_int(menu_, UI_gallery_event_handling_Attr,
                        reinterpret_cast<const void*>(intptr_t{c.gallery}));
    _ui_set_key_hook(c.hooked ? claim_every_key : nullptr);
    post(menu_, 100, 100);
    ASSERT_EQ(get(menu_, UI_managed_Attr), 1);
    told_actions().clear();
    type_ctrl(c.vk);
    // A gallery's button that acts closes the menu, as a click on it does;
    // a key that reaches none is kept.
    EXPECT_EQ(get(menu_, UI_managed_Attr), c.reached == inner ? 0 : 1);
    EXPECT_EQ(told(inner), c.reached == inner);
    EXPECT_FALSE(told(near));
    zvt::CaptureStd quiet(2);
    if (get(menu_, UI_managed_Attr) != 0) {
      ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
    }
  }
  target = DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_key_has_accelerator(menu_, ctrl_j), 0);
  EXPECT_EQ(_ui_key_accelerator_target(menu_, ctrl_j, &target), 0);
  EXPECT_EQ(target, DB_HANDLE_ERROR);
  _ui_set_key_hook(nullptr);
}

TEST_P(MenuTest, ShiftF10OpensTheFocusedComponentsMenuBelowIt) {
  item("a", "PushButton", u"From the keyboard");
  const DBHandle with = add(dlg_, "with", "PushButton",
                            {UI_label_Attr, wide(u"With a menu"), UI_popup_menu_Attr,
                             reinterpret_cast<intptr_t>("menu")});
  const DBHandle without = add(dlg_, "without", "PushButton", {UI_label_Attr, wide(u"Without")});
  show_dialog();
  for (const DBHandle button : {without, with}) {
    SCOPED_TRACE(db_key_name(button));
    place(button);
    ASSERT_NO_FATAL_FAILURE(focus(button));
    {
      zvt::CaptureStd quiet(2);
      plat::inject_key(VK_SHIFT, true);
      plat::inject_key(VK_F10, true);
      plat::inject_key(VK_F10, false);
      plat::inject_key(VK_SHIFT, false);
      pump();
    }
    if (button == without) {
      EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
      EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
      continue;
    }
    ASSERT_EQ(get(menu_, UI_managed_Attr), 1);
    EXPECT_EQ(_ui_top_active_menu(), menu_);
    int sx = 0, sy = 0;
    ASSERT_EQ(_ui_get_screen_pos(button, &sx, &sy), 1);
    EXPECT_EQ(get(menu_, UI_x_Attr), sx);
    EXPECT_EQ(get(menu_, UI_y_Attr), sy + get(button, UI_height_Attr));
    // Opened from the keyboard: not animated.
    EXPECT_EQ(get(menu_, UI_resizing_Attr), 0);
  }
}

}  // namespace
}  // namespace menu_tests
