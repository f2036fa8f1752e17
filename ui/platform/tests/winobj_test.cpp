// Window objects on the platform's window manager: injected input becomes
// events, the system's size and move loops and menus run for real.
#include <gtest/gtest.h>

#include <vector>

#include "plat/menu.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uip_test_support.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/winobj.h"

namespace wot {

// The fields are copied because the event may be gone once the method returns; the filter test
// below, for one, dispatches an event that is a local variable.
struct Got {
  int type;
  ui_winobj_t* target;
  int x, y, buttons;
};
// The object's methods are plain functions without access to the fixture, so they report through
// these globals. SetUp resets the events, the closes and the zone; the track step is set by the
// test that uses it.
std::vector<Got> g_events;
int g_closes = 0;
int g_zone = 0;
int g_track_dx = 0;

void record(ui_winobj_event_t* e) { g_events.push_back({e->type, e->target, e->x, e->y, e->buttons}); }
// Counts and does nothing else, so a window that is gone after a close was destroyed by the code
// under test.
void on_close(ui_winobj_t*) { ++g_closes; }
void hit_zone(ui_winobj_event_t* e) { e->detail = g_zone; }
// The size or move loop starts: the pointer moves by the test's step and
// the button comes up.
void track_step(ui_winobj_t*) {
  // One step serves both axes, so the pointer moves diagonally. Both inputs are queued before the
  // system's loop starts reading; the button release is what ends that loop, and without it the
  // test would hang.
  POINT p{};
  GetCursorPos(&p);
  plat::inject_mouse_move(p.x + g_track_dx, p.y + g_track_dx);
  plat::inject_button(VK_LBUTTON, false);
}

// Returns how many messages were dispatched, so a caller can tell an idle queue (0) from one that
// still had work.
int pump() {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

// The pointer events, in order.
std::vector<int> types() {
  // The range test relies on the pointer event types being numbered in one run from
  // UI_WINOBJ_ENTER to UI_WINOBJ_RIGHT_UP. Paint and other events outside it are left out, so they
  // cannot upset an expected sequence.
  std::vector<int> out;
  for (const Got& g : g_events)
    if (g.type >= UI_WINOBJ_ENTER && g.type <= UI_WINOBJ_RIGHT_UP) out.push_back(g.type);
  return out;
}

class WinobjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _ui_set_display_type(2);
    g_events.clear();
    g_closes = 0;
    g_zone = 0;
    // The pointer waits in the corner of the screen, away from where the tests place their
    // windows, so a new window does not appear under it.
    plat::inject_mouse_move(0, 0);
    pump();
  }
  void TearDown() override {
    for (ui_winobj_t*& o : made_) _ui_winobj_destroy(&o);
    // A test that stopped early may leave a button down, and the next test's presses would then
    // count as made while another button is held. Only buttons that are really down are released.
    for (int vk : {VK_LBUTTON, VK_RBUTTON})
      if (GetAsyncKeyState(vk) != 0) plat::inject_button(vk, false);
    ReleaseCapture();
    pump();
    _ui_set_display_type(0);
  }
  ui_winobj_t* make(unsigned flags, ui_winobj_rect at) {
    // Methods not set here stay null. BeginResize and BeginMove share one function, so either
    // system loop gets the same pointer step and release.
    ui_winobj_methods m{};
    m.Event = record;
    m.Close = on_close;
    m.HitTest = hit_zone;
    m.BeginResize = track_step;
    m.BeginMove = track_step;
    ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), &m, flags, nullptr);
    EXPECT_NE(o->window, nullptr);
    made_.push_back(o);
    _ui_winobj_set_position(o, at);
    _ui_winobj_show(o, 0);
    // Messages from creating and showing are used up here, but the events they cause stay in
    // g_events; tests that compare events clear the list after this call.
    pump();
    return o;
  }
  std::vector<ui_winobj_t*> made_;
};

TEST_F(WinobjTest, PressesWhileAnotherButtonIsHeldAndStrayReleasesAreDropped) {
  ui_winobj_t* o = make(UI_WINOBJ_ORDINARY, {100, 100, 200, 150});
  EXPECT_EQ(_ui_winobj_find(o->window), o);
  // The pointer enters the window before the list is cleared, so the sequence below starts with
  // the button.
  plat::inject_mouse_move(150, 150);
  pump();
  g_events.clear();
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_LBUTTON, true);   // dropped: the right button is held
  plat::inject_button(VK_LBUTTON, false);  // dropped: its press was not delivered
  plat::inject_button(VK_RBUTTON, false);
  pump();
  EXPECT_EQ(types(), (std::vector<int>{UI_WINOBJ_RIGHT_DOWN, UI_WINOBJ_RIGHT_UP}));
  g_events.clear();
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_mouse_move(160, 155);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  EXPECT_EQ(types(), (std::vector<int>{UI_WINOBJ_LEFT_DOWN, UI_WINOBJ_LEFT_DRAG, UI_WINOBJ_LEFT_UP}));
  for (const Got& g : g_events) {
    if (g.type != UI_WINOBJ_LEFT_DRAG) continue;
    // Event coordinates count from the client area: the pointer is at 160 on the screen and the
    // window starts at 100, which gives 60.
    EXPECT_EQ(g.x, 60);
    // Bit 1 of the buttons says that the left button is held during the drag.
    EXPECT_EQ(g.buttons & 1, 1);
  }
}

// The toolkit's event filter sees each event before the target does and
// drops what it refuses.
TEST_F(WinobjTest, TheToolkitsEventFilterDropsWhatItRefuses) {
  ui_winobj_t* o = make(UI_WINOBJ_ORDINARY, {100, 100, 200, 150});
  g_events.clear();
  // Events go straight to the dispatcher without passing through the window manager, so only the
  // filter can keep one from the target.
  const auto send = [&](int type) {
    ui_winobj_event_t e{};
    e.type = type;
    e.target = o;
    _ui_winobj_dispatch_event(&e);
  };
  // An answer of 0 drops the event and 1 lets it through. The filter is global to the toolkit, so
  // the test removes it again; the key press sent after that arrives, and the total is one release
  // and one press.
  _ui_set_event_filter(
      [](const void* event, void*) {
        return static_cast<const ui_winobj_event_t*>(event)->type == UI_WINOBJ_KEY_DOWN ? 0 : 1;
      },
      nullptr);
  send(UI_WINOBJ_KEY_DOWN);
  send(UI_WINOBJ_KEY_UP);
  _ui_set_event_filter(nullptr, nullptr);
  send(UI_WINOBJ_KEY_DOWN);
  std::vector<int> got;
  for (const Got& g : g_events) got.push_back(g.type);
  EXPECT_EQ(got, (std::vector<int>{UI_WINOBJ_KEY_UP, UI_WINOBJ_KEY_DOWN}));
}

TEST_F(WinobjTest, WhileAnObjectHoldsTheGrabOtherWindowsCrossingBecomesItsMoves) {
  ui_winobj_t* a = make(UI_WINOBJ_ORDINARY, {100, 100, 100, 100});
  ui_winobj_t* b = make(UI_WINOBJ_ORDINARY, {300, 100, 100, 100});
  struct Row {
    UINT message;
    WPARAM wparam;
  };
  _ui_winobj_set_grab(a, 1);
  EXPECT_EQ(_ui_winobj_get_grab(), a);
  // Each message goes to b's window while a holds the grab. The event must name a and be a plain
  // move, whichever kind of crossing it was.
  for (const Row& row : {Row{0x7400, 1u << 16}, Row{WM_MOUSELEAVE, 0}, Row{0x7401, 1u << 16}}) {
    g_events.clear();
    SendMessageW(b->window, row.message, row.wparam, MAKELPARAM(5, 6));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, UI_WINOBJ_MOVE);
    EXPECT_EQ(g_events[0].target, a);
    // On the screen the point is 300 + 5 = 305 and 100 + 6 = 106; less a's origin of (100, 100)
    // that is (205, 6).
    EXPECT_EQ(g_events[0].x, 205);  // b's (5, 6) in a's client area
    EXPECT_EQ(g_events[0].y, 6);
  }
  _ui_winobj_set_grab(a, 0);
  g_events.clear();
  // The same message as in the first row, now without a grab: b gets it as its own enter event.
  SendMessageW(b->window, 0x7400, 1u << 16, MAKELPARAM(5, 6));
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, UI_WINOBJ_ENTER);
  EXPECT_EQ(g_events[0].target, b);
}

TEST_F(WinobjTest, CrossingOnThePathOfAnotherMakesNoEvent) {
  ui_winobj_t* o = make(UI_WINOBJ_ORDINARY, {100, 100, 100, 100});
  for (UINT message : {UINT{0x7400}, WM_MOUSELEAVE, UINT{0x7401}}) {
    g_events.clear();
    // The high words sent here and below are 10 and 8, which differ in the 2 bit (0x20000 in the
    // whole parameter). With that bit set no event is made.
    SendMessageW(o->window, message, WPARAM{10} << 16 | 0x20000, 0);
    EXPECT_TRUE(g_events.empty());
    // The coordinates are signed 16-bit halves: -4 is packed as 0xFFFC, and reading it unsigned
    // would give 65532.
    SendMessageW(o->window, message, WPARAM{8} << 16, MAKELPARAM(-4, 7));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, message == 0x7400 ? UI_WINOBJ_ENTER : UI_WINOBJ_EXIT);
    EXPECT_EQ(g_events[0].x, -4) << "the pointer's place, outside the window";
  }
}

TEST_F(WinobjTest, StartTrackZonesSizeByTheirEdgeOrMove) {
  struct Row {
    int zone;
    ui_winobj_rect expected;  // after the pointer moved by 10, 10
  };
  // The opposite edges must stay put. Zone 1 moves the top left corner to (110, 110) and shrinks
  // the size to 190 by 140, so the right edge is still 300 and the bottom 250. Zone 9 grows the
  // size alone, zone 2 moves just the top edge, and zone 5 shifts the whole window at its old
  // size.
  for (const Row& row : {Row{9, {100, 100, 210, 160}}, Row{1, {110, 110, 190, 140}}, Row{2, {100, 110, 200, 140}},
                         Row{5, {110, 110, 200, 150}}}) {
    ui_winobj_t* o = make(UI_WINOBJ_CUSTOM_FRAME | UI_WINOBJ_MOVABLE | UI_WINOBJ_WIDTH_RESIZABLE |
                              UI_WINOBJ_HEIGHT_RESIZABLE,
                          {100, 100, 200, 150});
    plat::inject_mouse_move(150, 150);
    // The button must be down before tracking starts, because the loop runs until track_step
    // releases it.
    plat::inject_button(VK_LBUTTON, true);
    pump();
    g_track_dx = 10;
    _ui_winobj_start_track(o, row.zone);
    pump();
    EXPECT_EQ(o->geometry.x, row.expected.x) << row.zone;
    EXPECT_EQ(o->geometry.y, row.expected.y) << row.zone;
    EXPECT_EQ(o->geometry.width, row.expected.width) << row.zone;
    EXPECT_EQ(o->geometry.height, row.expected.height) << row.zone;
    // Both marks must be back to 0 once the loop has ended.
    EXPECT_EQ(o->moving + o->sizing, 0);
    // Each row gets a fresh object. The entry is popped after the destroy so that TearDown does
    // not destroy it a second time.
    _ui_winobj_destroy(&made_.back());
    made_.pop_back();
  }
}

TEST_F(WinobjTest, SystemMenuCloseIsPostedAndOnlyCloseDecides) {
  ui_winobj_t* o = make(UI_WINOBJ_ORDINARY | UI_WINOBJ_CAPTION | UI_WINOBJ_CLOSE_ITEM, {100, 100, 200, 150});
  // The answer has to be set before the menu opens, since a popup menu runs its own loop and waits
  // for a choice.
  plat::answer_next_popup_menu(SC_CLOSE);
  _ui_winobj_popup_system_menu(o, nullptr, UI_WINOBJ_RIGHT_DOWN);
  EXPECT_EQ(g_closes, 0);  // posted, not yet taken
  pump();
  EXPECT_EQ(g_closes, 1);
  EXPECT_NE(IsWindow(o->window), FALSE);  // the close box destroys nothing
}

TEST_F(WinobjTest, AltOpensTheSystemMenuOnlyWithSpaceAndWithoutCustomFrameOrWithCapture) {
  struct Row {
    unsigned frame;
    bool capture;
    LPARAM key;
    bool opens;
  };
  const unsigned kPlain = UI_WINOBJ_ORDINARY | UI_WINOBJ_CAPTION | UI_WINOBJ_CLOSE_ITEM;
  // The key is the character typed with Alt, 0 when Alt was pressed alone. The last two rows
  // differ only in the capture: with a custom frame, space opens the menu only while the window
  // holds it.
  for (const Row& row : {Row{kPlain, false, 0, false}, Row{kPlain, false, 'a', false}, Row{kPlain, false, ' ', true},
                         Row{kPlain | UI_WINOBJ_CUSTOM_FRAME, false, ' ', false},
                         Row{kPlain | UI_WINOBJ_CUSTOM_FRAME, true, ' ', true}}) {
    ui_winobj_t* o = make(row.frame, {100, 100, 200, 150});
    if (row.capture) SetCapture(o->window);
    g_closes = 0;
    // The prepared answer makes an opened menu visible to the test: it picks the close command, so
    // one close means the menu opened and none means it did not.
    plat::answer_next_popup_menu(SC_CLOSE);
    EXPECT_EQ(SendMessageW(o->window, WM_SYSCOMMAND, SC_KEYMENU, row.key), 0);
    pump();
    EXPECT_EQ(g_closes == 1, row.opens) << row.key << " " << row.frame;
    ReleaseCapture();
    // An unused answer would stay for a later row's menu. Opening the menu directly spends it; the
    // close this causes does no harm, as the row is already checked and the next one sets the
    // count back to 0.
    if (g_closes == 0) {  // take the answer that no menu took
      _ui_winobj_popup_system_menu(o, nullptr, UI_WINOBJ_RIGHT_DOWN);
      pump();
    }
    _ui_winobj_destroy(&made_.back());
    made_.pop_back();
  }
}

TEST_F(WinobjTest, CustomFrameHasNoSystemFrameAndItsZonesDecideSizing) {
  struct Row {
    unsigned resize;
    int zone;
    LRESULT code;
  };
  const unsigned kBoth = UI_WINOBJ_WIDTH_RESIZABLE | UI_WINOBJ_HEIGHT_RESIZABLE;
  // The zones run in rows of three from 1 at the top left to 9 at the bottom right. A corner keeps
  // only the direction that may be resized: with height alone zone 1 acts as the top edge, with
  // width alone zone 9 acts as the right one. An edge left with no direction acts as the caption,
  // and the middle stays client area.
  for (const Row& row : {Row{kBoth, 1, HTTOPLEFT}, Row{kBoth, 6, HTRIGHT}, Row{kBoth, 5, HTCLIENT},
                         Row{0, 1, HTCAPTION}, Row{0, 8, HTCAPTION}, Row{UI_WINOBJ_HEIGHT_RESIZABLE, 1, HTTOP},
                         Row{UI_WINOBJ_HEIGHT_RESIZABLE, 4, HTCAPTION}, Row{UI_WINOBJ_WIDTH_RESIZABLE, 9, HTRIGHT},
                         Row{UI_WINOBJ_WIDTH_RESIZABLE, 8, HTCAPTION}}) {
    ui_winobj_t* o = make(UI_WINOBJ_CUSTOM_FRAME | UI_WINOBJ_SIZING_FRAME | row.resize, {100, 100, 200, 150});
    RECT r{100, 100, 300, 250};
    // With FALSE as the first parameter the message carries a single rectangle rather than the
    // larger size structure.
    EXPECT_EQ(SendMessageW(o->window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r)), 0);
    g_zone = row.zone;
    // The point is the same for all rows, so the differing codes come from the zone that hit_zone
    // reports and the resize flags.
    EXPECT_EQ(SendMessageW(o->window, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), row.code) << row.zone << " " << row.resize;
    _ui_winobj_destroy(&made_.back());
    made_.pop_back();
  }
}

}  // namespace wot

namespace wot {

TEST_F(WinobjTest, DialogFrameWindowsComeFromATemplateAndCloseOnlyThroughTheMethod) {
  ui_winobj_t* o = make(UI_WINOBJ_CLOSE_ITEM | UI_WINOBJ_SIZING_FRAME | UI_WINOBJ_CAPTION | UI_WINOBJ_ORDINARY,
                        {120, 80, 200, 100});
  EXPECT_EQ(_ui_winobj_find(o->window), o);
  EXPECT_GT(o->inset_top, 0);
  RECT client{};
  GetClientRect(o->window, &client);
  // The size asked for is the client area's; the caption and frame are added around it.
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  // The message reaches the Close method, which only counts, and the window must still exist
  // afterwards.
  SendMessageW(o->window, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_closes, 1);
  EXPECT_NE(IsWindow(o->window), FALSE);
  // Adding the top inset puts the point 50 below the caption, inside the client area.
  EXPECT_EQ(_ui_winobj_at_point(220, 80 + o->inset_top + 50), o);
}

}  // namespace wot

namespace wot {

HRGN g_painted = nullptr;
bool g_painted_dc = false;
// The clip region is copied because it belongs to the event. The region is created on the first
// paint and reused; a later paint with a clip replaces its content, so the test sees the latest
// one.
void keep_paint(ui_winobj_event_t* e) {
  if (e->type != UI_WINOBJ_PAINT) return;
  g_painted_dc = e->gc.dc != nullptr;
  if (g_painted == nullptr) g_painted = CreateRectRgn(0, 0, 0, 0);
  if (e->gc.clip != nullptr) CombineRgn(g_painted, e->gc.clip, nullptr, RGN_COPY);
}

TEST_F(WinobjTest, APaintEventCarriesAContextClippedToTheUncoveredUpdate) {
  // The object is built by hand because make() would install `record`, which does not keep the
  // clip region.
  ui_winobj_methods m{};
  m.Event = keep_paint;
  ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), &m, UI_WINOBJ_ORDINARY, nullptr);
  ASSERT_NE(o, nullptr);
  made_.push_back(o);
  _ui_winobj_set_position(o, {100, 100, 200, 150});
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WoPlainChild";
  RegisterClassW(&wc);
  // The child covers (10, 10) to (60, 50) of the client area, so the point (20, 20) checked below
  // lies in it and (100, 100) does not. It is visible before the object is shown, so it is already
  // in place when the object paints.
  HWND child = CreateWindowExW(0, u"WoPlainChild", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, o->window, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  _ui_winobj_show(o, 0);
  // The whole client area is made invalid, so the hole where the child stands must come from the
  // clipping and not from a smaller update. UpdateWindow then paints without waiting for the
  // queue.
  InvalidateRect(o->window, nullptr, FALSE);
  UpdateWindow(o->window);
  pump();
  EXPECT_TRUE(g_painted_dc);
  ASSERT_NE(g_painted, nullptr);
  EXPECT_NE(PtInRegion(g_painted, 100, 100), FALSE) << "the uncovered area is painted";
  EXPECT_EQ(PtInRegion(g_painted, 20, 20), FALSE) << "the visible child paints itself";
  DeleteObject(g_painted);
  // Set back to null so that the next paint creates a new region instead of using the deleted
  // handle.
  g_painted = nullptr;
}

// Ending the toolkit deletes its atoms and a new start adds others: a
// window object made afterwards is still found by its window (else its
// window ignores its paint messages, which then never stop).
TEST_F(WinobjTest, ObjectsMadeAfterTheToolkitStartsAgainAreFoundByTheirWindows) {
  ASSERT_EQ(_uint_create_app_window(), 0);
  ui_winobj_t* before = make(UI_WINOBJ_ORDINARY, {100, 100, 50, 50});
  EXPECT_EQ(_ui_winobj_find(before->window), before);
  _uint_destroy_app_window();
  ASSERT_EQ(_uint_create_app_window(), 0);
  // An atom's number can be given out again once it is deleted. Adding an unrelated one after the
  // restart gives it the chance to take the number that the object property had before.
  const ATOM other = _uint_add_atom(u"Another Toolkit Property");
  ASSERT_NE(other, 0);
  ui_winobj_t* after = make(UI_WINOBJ_ORDINARY, {200, 100, 50, 50});
  EXPECT_EQ(_ui_winobj_find(after->window), after);
  // The object must not be stored under the unrelated atom, which is where a number remembered
  // from the first start could lead.
  EXPECT_EQ(GetPropW(after->window, MAKEINTATOM(other)), nullptr);
  InvalidateRect(after->window, nullptr, FALSE);
  int passes = 0;
  while (pump() > 0 && passes < 10) ++passes;
  EXPECT_LT(passes, 10) << "paint messages without end";
  _uint_destroy_app_window();
}

}  // namespace wot
