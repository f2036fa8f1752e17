// The ZGLWindow with the test's own graphics engine bound by name: the
// engine's window made and sized in pixels, its picture shown, and the
// pointer made into 80-byte records the engine receives, read here field by
// field: presses, double presses, releases, the chording rule, the wheel,
// crossings, a press cancelled with Escape, and trail lines.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ctwcfun/lang.h"
#include "plat/ole.h"
#include "plat/touch.h"
#include "plat/wm_input.h"
#include "testkit/capture.h"
#include "uikernel/arglist.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/trail.h"
#include "view_fixture.h"
#include "zglwindow_internal.h"

namespace view_tests {
namespace {

// Returns a reference to the one state the tests share with the graphics engine, so a test writes
// settings such as page through it before the window is made and reads calls and records from it
// afterwards. Assigning a new graphics_host::state to the result resets everything at once.
inline graphics_host::state& engine() { return graphics_host::host(); }
using Record = std::array<uint8_t, UI_ZGL_EVENT_SIZE>;

// The resources in more are appended after the size, so a test can add its own. The 160 by 100
// given here is what the create call, the picture's corner pixels and the size fields of the press
// records are checked against.
DBHandle zglwindow(ViewWindowTest& t, const std::string& more = "") {
  return t.make("ZGLWindow", "(v.NakedWidth 160) (v.NakedHeight 100) " + more);
}

// The events of the records that are not motion or crossings.
std::vector<uint32_t> presses() {
  std::vector<uint32_t> out;
  for (const Record& r : engine().records) {
    // The low nine bits at offset 32 hold the event: 1 and 8 are the left button's press and
    // release, 2 and 16 the right's, 4 and 32 the middle's, and 64 a double press. Zero there
    // means motion or a crossing, which callers do not want in the list.
    const uint32_t e = graphics_host::u32(r, 32) & 0x1FF;
    if (e != 0) out.push_back(e);
  }
  return out;
}

// The drawing area's point on the screen.
POINT area_point(DBHandle c, int x, int y) {
  // The area begins inside the frame, so its point 0,0 lies at the left and top decoration widths
  // within the component. They are read on each call because the frame's width depends on the
  // style.
  int d[2] = {ViewWindowTest::get(c, UI_left_decor_dim_Attr), ViewWindowTest::get(c, UI_top_decor_dim_Attr)};
  return ViewWindowTest::screen_point(c, d[0] + x, d[1] + y);
}
void click_at(DBHandle c, int x, int y) {
  const POINT p = area_point(c, x, y);
  // The move comes first because the button events carry no position of their own. One settle
  // after the release is enough; a caller that needs a pause between clicks adds it itself.
  plat::inject_mouse_move(p.x, p.y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  settle();
}

TEST_P(ViewWindowTest, ZGLWindowMakesTheEnginesWindowSizedInPixels) {
  // Set before the window is made, as the component takes the engine's answer at creation and the
  // attribute is expected to show it afterwards.
  engine().double_buffered = 1;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_FALSE(engine().calls.empty());
  EXPECT_EQ(engine().calls.front(), "create 0 0 160 100 v buffered 0 scale 100");
  // Without graphics the engine's window is expected to be the handle value 1, which is compared
  // here and not used as a window.
  EXPECT_EQ(windowed() ? engine().window != nullptr : engine().window == reinterpret_cast<HWND>(1), true);
  // The engine's answer is kept, and fixed once managed.
  EXPECT_EQ(get(c, UI_double_buffered_Attr), 1);
  std::string said = modify(c, UI_double_buffered_Attr, 0);
  EXPECT_NE(said.find("Cannot modify DoubleBuffered for ZGLWindow "), std::string::npos) << said;
  said = modify(c, UI_zgl_window_Attr, 0);
  EXPECT_NE(said.find("Cannot modify _ZGLWindow for ZGLWindow "), std::string::npos) << said;
  // Read again after the refused change to 0: the message alone would not prove that the value was
  // left at 1.
  EXPECT_EQ(get(c, UI_double_buffered_Attr), 1);
  EXPECT_NE(_ui_attr_retrieve_ptr(c, UI_zgl_window_Attr), nullptr);
  if (!windowed()) return;
  // Sized in the pixels of the area inside the frame.
  listen(c, {UI_Resize_Action});
  place(c, 204, 124);
  // The engine is told the size without the decoration. With 2 pixels of frame on every side, for
  // example, 204 by 124 would give it 200 by 120.
  const int w = 204 - get(c, UI_left_decor_dim_Attr) - get(c, UI_right_decor_dim_Attr);
  const int h = 124 - get(c, UI_top_decor_dim_Attr) - get(c, UI_bottom_decor_dim_Attr);
  EXPECT_EQ(engine().calls.back(), "resize 0 0 " + std::to_string(w) + " " + std::to_string(h));
  EXPECT_EQ(get(c, UI_zgl_width_Attr), w);
  EXPECT_EQ(get(c, UI_naked_width_Attr), w);
  EXPECT_EQ(count(UI_Resize_Action), 1);
  // The same size again: no Resize.
  place(c, 204, 124);
  EXPECT_EQ(count(UI_Resize_Action), 1);
  // Emptied so that the comparison below covers the closing alone: exactly one call, destroy, and
  // no resize or second destroy beside it.
  engine().calls.clear();
  close_dialogs();
  EXPECT_EQ(engine().calls, std::vector<std::string>{"destroy"});
}

TEST_P(ViewWindowTest, ZGLWindowShowsTheEnginesPictureInsideItsFrame) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the engine's own window lives in a real window";
  engine().page = true;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_NE(engine().page_window, nullptr);
  const int left = get(c, UI_left_decor_dim_Attr), top = get(c, UI_top_decor_dim_Attr);
  // A frame of at least one pixel is needed, because the last check reads the column just left of
  // the area.
  ASSERT_GT(left, 0);
  const picture p = snap(c, "zgl_picture");
  EXPECT_EQ(p.at(left + 80, top + 50), 0xFFFF00FFu);
  EXPECT_EQ(p.at(left, top), 0xFFFF00FFu);
  // The last column and row of a 160 by 100 area are 159 and 99, so a picture one pixel short or
  // shifted by one fails here or at the corner 0,0.
  EXPECT_EQ(p.at(left + 159, top + 99), 0xFFFF00FFu);
  // The frame around it is the style's, not the picture.
  EXPECT_NE(p.at(left - 1, top + 50), 0xFFFF00FFu);
}

// One run of clicks on a new window and the events expected from all of them together. A click
// gives two events, its press (1, or 64 for a double press) and its release (8), so three points
// expect six events.
struct ClickCase {
  const char* what;
  std::vector<std::pair<int, int>> points;  // clicked one after the other, 50 ms apart
  std::vector<uint32_t> events;
};

TEST_P(ViewWindowTest, ZGLWindowHandsTheEnginePressesAndDoublePresses) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const ClickCase cases[] = {
      {"a double press, then a single one", {{40, 40}, {44, 45}, {44, 45}}, {1, 8, 64, 8, 1, 8}},
      {"6 pixels apart: two presses", {{40, 40}, {46, 40}}, {1, 8, 1, 8}},
  };
  // In the first case the second click lies 4 pixels across and 5 down from the first and still
  // counts as a double press, 64. The third is on the same spot as the second, yet it starts over
  // with 1, since a double press uses up the pair. In the second case 6 pixels across is too far,
  // and both presses are 1.
  for (const ClickCase& t : cases) {
    SCOPED_TRACE(t.what);
    // The order matters: the reset clears page as well, so page is set after it, and both come
    // before the window is made. The records are emptied later, once creation can add no more to
    // them.
    engine() = graphics_host::state{};
    engine().page = GetParam() == Mode::windows;
    const DBHandle c = zglwindow(*this);
    ASSERT_NE(c, DB_HANDLE_ERROR);
    engine().records.clear();
    for (auto [x, y] : t.points) {
      click_at(c, x, y);
      // Short enough for the next click to count as a double press, so in the second case it is
      // the distance and not the time that separates the two.
      wait_ms(50);
      settle();
    }
    EXPECT_EQ(presses(), t.events);
    // A press's own fields, by their offsets.
    ASSERT_FALSE(engine().records.empty());
    for (const Record& r : engine().records) {
      // Finds the first single press and leaves the loop after checking it. The first case has
      // another single press at 44,45, which would not match points[0].
      if ((graphics_host::u32(r, 32) & 0x1FF) != 1) continue;
      EXPECT_EQ(graphics_host::u32(r, 0), 5u);
      EXPECT_EQ(graphics_host::f64(r, 16), t.points[0].first);
      EXPECT_EQ(graphics_host::f64(r, 24), t.points[0].second);
      EXPECT_EQ(graphics_host::u32(r, 48), 160u);
      EXPECT_EQ(graphics_host::u32(r, 52), 100u);
      // Bit 0 of the flags at offset 72 is set on a pointer press. The record made from kAction45
      // further down is expected to have it clear.
      EXPECT_EQ(graphics_host::u32(r, 72) & 1u, 1u);
      EXPECT_EQ(graphics_host::u32(r, 40), graphics_host::u32(r, 44));
      for (size_t zero : {8u, 12u, 64u, 68u, 76u}) EXPECT_EQ(graphics_host::u32(r, zero), 0u) << zero;
      break;
    }
    close_dialogs();
  }
}

TEST_P(ViewWindowTest, ZGLWindowDropsARightPressWhileTheLeftIsHeld) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  engine().page = GetParam() == Mode::windows;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  engine().records.clear();
  const POINT p = area_point(c, 30, 30);
  plat::inject_mouse_move(p.x, p.y);
  plat::inject_button(VK_LBUTTON, true);
  // The right button goes down and up wholly within the left press. Neither its press (2) nor its
  // release (16) may reach the engine, so the list stays 1, 8.
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  plat::inject_mouse_move(p.x + 3, p.y);
  plat::inject_button(VK_LBUTTON, false);
  settle();
  EXPECT_EQ(presses(), (std::vector<uint32_t>{1, 8}));
  // The motion meanwhile held only the left button.
  bool moved = false;
  for (const Record& r : engine().records) {
    // Picks the motion to x 33, which is 30 plus the 3 pixels moved after the right button was let
    // go. The first move, to x 30, came before any press and holds no button.
    if ((graphics_host::u32(r, 32) & 0x1FF) != 0 || graphics_host::f64(r, 16) != 33) continue;
    moved = true;
    // The low three bits at offset 4 are the buttons held, and 1 is the left alone. The check on
    // moved after the loop keeps the test from passing when no such record came at all.
    EXPECT_EQ(graphics_host::u32(r, 4) & 0x7u, 0x1u);
  }
  EXPECT_TRUE(moved);
}

TEST_P(ViewWindowTest, ZGLWindowStepsTheWheelByItsModifiers) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  engine().page = GetParam() == Mode::windows;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const POINT p = area_point(c, 30, 30);
  // The pointer is brought into the area first, since the wheel is expected to act on the window
  // under it.
  plat::inject_mouse_move(p.x, p.y);
  settle();
  struct WheelCase {
    int modifier;  // virtual key held, 0 none
    int delta;
    // One wheel notch is 120: it gives 3 steps plain, 10 with Shift and 1 with Ctrl, and the sign
    // of the delta carries over.
    int amount;
  } const cases[] = {{0, 120, 3}, {0, -120, -3}, {VK_SHIFT, 120, 10}, {VK_CONTROL, -120, -1}};
  for (const WheelCase& t : cases) {
    SCOPED_TRACE(t.amount);
    engine().records.clear();
    // The key goes down before the wheel and up after it, so the modifier is held when the wheel
    // is injected and is not left down for the next case.
    if (t.modifier != 0) plat::inject_key(t.modifier, true);
    plat::inject_wheel(t.delta);
    if (t.modifier != 0) plat::inject_key(t.modifier, false);
    settle();
    int wheel = 0;
    // The steps at offset 36 are signed, so -3 is stored as 0xFFFFFFFD and has to be cast back.
    // They are summed over the records, so motion records with zero there make no difference.
    for (const Record& r : engine().records) wheel += static_cast<int32_t>(graphics_host::u32(r, 36));
    EXPECT_EQ(wheel, t.amount);
  }
}

TEST_P(ViewWindowTest, ZGLWindowIgnoresACrossingThatIsNotThePointers) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "a message to the engine's own window";
  engine().page = true;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  engine().records.clear();
  // The two messages differ in the high word of wParam: with 2 there the crossing must leave no
  // record, with 0 it must leave exactly one, with bit 2 of the flags set. SendMessageW returns
  // after the window has handled the message, so nothing waits in the queue between them.
  SendMessageW(engine().page_window, 0x7400, MAKEWPARAM(0, 2), MAKELPARAM(5, 5));
  settle();
  EXPECT_TRUE(engine().records.empty());
  SendMessageW(engine().page_window, 0x7400, 0, MAKELPARAM(5, 5));
  settle();
  ASSERT_EQ(engine().records.size(), 1u);
  EXPECT_EQ(graphics_host::u32(engine().records[0], 72) & 4u, 4u);
}

TEST_P(ViewWindowTest, ZGLWindowTakesTwoQueuedLeftPressesAsOne) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the engine's own window's queue";
  engine().page = true;
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  engine().records.clear();
  // Both presses are posted before settle runs, so the second is already queued when the first is
  // handled. No release stands between them, and the engine must see a single 1.
  PostMessageW(engine().page_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(engine().page_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  settle();
  EXPECT_EQ(presses(), std::vector<uint32_t>{1});
  // The press took the mouse capture and no release follows to end it, so it is let go here before
  // the next test.
  ReleaseCapture();
  settle();
}

TEST_P(ViewWindowTest, ZGLWindowCancelsAPressOnEscapeWithoutAClick) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the engine's own window holds the capture";
  engine().page = true;
  const DBHandle c = zglwindow(*this, "(v.KeyboardInput 1)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const POINT p = area_point(c, 20, 20);
  plat::inject_mouse_move(p.x, p.y);
  plat::inject_button(VK_LBUTTON, true);
  settle();
  // The capture is the sign that the press is under way, without which Escape would have nothing
  // to cancel. The press's own record is then dropped, so the list below starts with what Escape
  // causes.
  ASSERT_EQ(GetCapture(), engine().page_window);
  engine().records.clear();
  plat::inject_key(VK_ESCAPE, true);
  plat::inject_key(VK_ESCAPE, false);
  // The button is really released too, both to leave it up for later tests and to show that this
  // release adds no second 8.
  plat::inject_button(VK_LBUTTON, false);
  settle();
  EXPECT_EQ(GetCapture(), nullptr);
  // One synthetic release, and the real one finds no press.
  ASSERT_EQ(presses(), std::vector<uint32_t>{8});
  for (const Record& r : engine().records) {
    if ((graphics_host::u32(r, 32) & 0x1FF) == 8) {
      // Bit 1 of the flags marks a release the component made itself rather than one that came
      // from the mouse.
      EXPECT_EQ(graphics_host::u32(r, 72) & 2u, 2u);
    }
  }
}

TEST_P(ViewWindowTest, ZGLWindowRefusesAPointerTrailLineOfEightValues) {
  // There is no skip here: a trail line needs no pointer, so this runs in every mode, without
  // graphics too.
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  const std::string device = db_key_name(_ui_krn_get_device(c));
  struct LineCase {
    const char* values;
    const char* message;  // "" for none
    size_t records;       // handed to the engine
  } const lines[] = {
      {"8 1 2 3 4 5 6 7 8", "Invalid data for ZGLWindow action", 0},
      {"", "Invalid data for ZGLWindow action", 0},
      {"9 11 12 0 0 160 100 1280 1024 5", "", 1},
  };
  for (const LineCase& t : lines) {
    SCOPED_TRACE(t.values);
    engine().records.clear();
    const std::string line = "~ Move `" + device + "` `v` " + t.values + "\n";
    // Widening char by char is right for ASCII alone, which the line and the device name have to
    // be.
    const std::u16string wide(line.begin(), line.end());
    // Capturing descriptor 2, the standard error stream, starts before the replay so that the
    // message is caught, and the text is read after settle so that a late one is too.
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    settle();
    const std::string said = capture.text();
    if (*t.message != 0) {
      EXPECT_NE(said.find(t.message), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("Invalid"), std::string::npos) << said;
    }
    // An ASSERT, not an EXPECT, because the checks below index the first record.
    ASSERT_EQ(engine().records.size(), t.records);
    if (t.records != 0) {
      EXPECT_EQ(graphics_host::f64(engine().records[0], 16), 11.0);
      EXPECT_EQ(graphics_host::f64(engine().records[0], 24), 12.0);
    }
  }
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

// A Key callback that takes every key by changing _KeyPressed.
void take_key(void* data, void*) {
  // The component's handle travels as the callback's data pointer and is cast back through
  // uintptr_t, the reverse of the cast made where the callback is added.
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  _ui_attr_modify_int(c, UI_key_pressed_Attr, reinterpret_cast<const void*>(intptr_t{0}));
}
// Does nothing, but is still added as a Key callback, so the two cases differ in whether the key
// was changed and not in whether a callback exists.
void leave_key(void*, void*) {}

TEST_P(ViewWindowTest, ZGLWindowMovesTheFocusOnTabUnlessAKeyCallbackTookIt) {
  if (!windowed()) GTEST_SKIP() << "no focus without graphics";
  struct TabCase {
    const char* what;
    void (*callback)(void*, void*);
    bool moves;
  } const cases[] = {{"left to the default", leave_key, true}, {"taken by the callback", take_key, false}};
  for (const TabCase& t : cases) {
    SCOPED_TRACE(t.what);
    // Static, so the count goes on across cases and modes: the dialogs are zt1, zt2 and so on, and
    // no name comes twice in one process.
    static int n = 0;
    const std::string name = "zt" + std::to_string(++n);
    const DBHandle d = dialog(name, "(Dialog " + name + " (Components (ZGLWindow v) (PushButton b)) (Resources "
                                        "(v.KeyboardInput 1) (.Layout (Grid (Rows 1 1) (Cols 1) v b))))");
    ASSERT_NE(d, DB_HANDLE_ERROR);
    const DBHandle c = find(d, "v"), b = find(d, "b");
    _ui_krn_add_action_callback(c, UI_Key_Action, t.callback, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                nullptr);
    // The focus has to be on the drawing window before Tab is sent; otherwise finding it on b or c
    // afterwards would say nothing about the key.
    ASSERT_EQ(_ui_krn_set_focus(c), 0);
    settle();
    ASSERT_EQ(_ui_krn_get_focus(c), c);
    // A key value has the key in the high half and its character in the low half. Tab is 9 in
    // both, which gives 0x90009.
    const int tab = (9 << 16) | 9;
    EXPECT_EQ(_ui_krn_do_operation(c, UI_insert_key_Op, tab), 0);
    settle();
    EXPECT_EQ(_ui_krn_get_focus(c), t.moves ? b : c);
    close_dialogs();
  }
}

// The keys a Key callback saw, as _KeyPressed held them.
std::vector<int>& keys_seen() {
  // One list shared by the callback and the test. It outlives a test, so it is cleared before keys
  // are counted.
  static std::vector<int> k;
  return k;
}
void note_key(void* data, void*) {
  // The attribute is read while the callback runs, as it describes the key being handled at that
  // moment.
  keys_seen().push_back(_ui_attr_retrieve_int(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)), UI_key_pressed_Attr));
}

TEST_P(ViewWindowTest, ZGLWindowTakesTheInputMethodsTextAndPlacesItsComposition) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the input method speaks to windows";
  const DBHandle d = dialog("zime", "(Dialog zime (Components (ZGLWindow v) (PushButton b)) (Resources "
                                    "(v.KeyboardInput 1) (.Layout (Grid (Rows 1 1) (Cols 1) v b))))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle c = find(d, "v");
  const auto frame = static_cast<HWND>(static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))[0]);
  // With virtual windows the frame's host has the context, and the
  // frame's points are in the host's client area.
  HWND real = frame;
  POINT at{0, 0};
  // With a virtual window the messages and the input context belong to the host, and the
  // composition's points move by the frame's corner in it. Otherwise real stays the frame and the
  // offset is 0,0, so the same checks serve both.
  if (const ui_vwin_t* v = _uint_vwin_record(frame)) {
    real = v->host;
    at = POINT{v->rect.left, v->rect.top};
  }
  // Checked for a frame with its own window only, since a host may have a context for its own
  // reasons.
  if (real == frame) {
    EXPECT_EQ(ImmGetContext(frame), nullptr) << "no Key callback yet: no input context";
  }
  keys_seen().clear();
  _ui_krn_add_action_callback(c, UI_Key_Action, note_key, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                              nullptr);
  // The focus comes to it (from the button) once it takes keys.
  ASSERT_EQ(_ui_krn_set_focus(find(d, "b")), 0);
  settle();
  ASSERT_EQ(_ui_krn_set_focus(c), 0);
  settle();
  ASSERT_EQ(_uint_vwin_get_focus(), frame);
  HIMC context = ImmGetContext(real);
  ASSERT_NE(context, nullptr) << "focused with a Key callback: the input method's";
  // Where the host puts the composition: its point and area, or the
  // window's client area.
  const int point[2] = {12, 5}, area[4] = {2, 3, 40, 20};
  EXPECT_EQ(_ui_krn_do_operation(c, UI_set_ime_position_Op, point, area), 0);
  settle();
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, CFS_POINT);
  EXPECT_EQ(form.ptCurrentPos.x, at.x + 12);
  EXPECT_EQ(form.ptCurrentPos.y, at.y + 5);
  EXPECT_EQ(form.rcArea.left, at.x + 2);
  EXPECT_EQ(form.rcArea.bottom, at.y + 23);
  // A null area stands for the whole client area, so the right and bottom edges must now be those
  // of the frame.
  EXPECT_EQ(_ui_krn_do_operation(c, UI_set_ime_position_Op, point, nullptr), 0);
  settle();
  RECT client{};
  _uint_vwin_get_client_rect(frame, &client);
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.rcArea.right, at.x + client.right);
  EXPECT_EQ(form.rcArea.bottom, at.y + client.bottom);
  // Given back to the same window it was taken from, as ImmReleaseContext requires.
  ImmReleaseContext(real, context);
  // What the method commits comes as characters of the input method: each
  // a Key, and nothing twice through WM_CHAR.
  PostMessageW(real, WM_IME_CHAR, u'漢', 1);
  PostMessageW(real, WM_IME_CHAR, u'字', 1);
  settle();
  // Exactly two: DefWindowProc turns an unhandled WM_IME_CHAR into WM_CHAR, which would bring the
  // same characters a second time.
  ASSERT_EQ(keys_seen().size(), 2u);
  // The low 16 bits hold the UTF-16 unit: 漢 is 0x6F22 and 字 is 0x5B57.
  EXPECT_EQ(keys_seen()[0] & 0xFFFF, 0x6F22);
  EXPECT_EQ(keys_seen()[1] & 0xFFFF, 0x5B57);
  // A character inserted by a composition, where the language composes:
  // the character, Left, Shift+Right.
  if (_ui_lang_uses_ime() != 0 && lang_current() != 1) {
    keys_seen().clear();
    PostMessageW(real, WM_IME_COMPOSITION, u'字', CS_INSERTCHAR | CS_NOMOVECARET);
    settle();
    // Left is 0x40000 and Shift+Right 0x1050000, with no character in the low half. Together they
    // step back over the new character and select it, so the next one typed replaces it.
    EXPECT_EQ(keys_seen(), (std::vector<int>{0x5B57, 0x40000, 0x1050000}));
  }
  close_dialogs();
}

TEST_P(ViewWindowTest, ZGLWindowHasNoPointerPositionBeforeThePointerCame) {
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Filled with 7 so that the -1 in both places can only have been written by the operation.
  int at[2] = {7, 7};
  EXPECT_EQ(_ui_krn_do_operation(c, UI_get_cursor_pos_Op, at), 0);
  EXPECT_EQ(at[0], -1);
  EXPECT_EQ(at[1], -1);
  int size[2] = {};
  EXPECT_EQ(_ui_krn_do_operation(c, UI_get_naked_size_Op, &size[0], &size[1]), 0);
  EXPECT_EQ(size[0], 160);
  EXPECT_EQ(size[1], 100);
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

TEST_P(ViewWindowTest, ZGLWindowFiresClicksAndDoubleClicksAsItsOwnActions) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  engine().page = GetParam() == Mode::windows;
  // With ZGLCallbacks 0 the pointer fires the component's own actions, and the engine is handed no
  // records at all.
  const DBHandle c = zglwindow(*this, "(v.ZGLCallbacks 0)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  listen(c, {UI_LButtonArm_Action, UI_LButtonDisarm_Action, UI_LButtonActivate_Action, UI_LButtonDblClk_Action});
  click_at(c, 30, 30);
  wait_ms(50);
  click_at(c, 31, 30);
  settle();
  // Both clicks arm and disarm. The second, one pixel away and soon after, ends in DblClk in place
  // of Activate, not in addition to it.
  EXPECT_EQ(fired(), (std::vector<int>{UI_LButtonArm_Action, UI_LButtonDisarm_Action, UI_LButtonActivate_Action,
                                       UI_LButtonArm_Action, UI_LButtonDisarm_Action, UI_LButtonDblClk_Action}));
  EXPECT_TRUE(engine().records.empty());
  // Released outside the area: the release, no click (a third press is a
  // single one).
  fired().clear();
  // The area is 160 wide, so x 170 lies outside it to the right. The steps are settled one by one,
  // so that the press is handled inside and the release outside.
  const POINT in = area_point(c, 30, 30), out = area_point(c, 170, 30);
  plat::inject_mouse_move(in.x, in.y);
  plat::inject_button(VK_LBUTTON, true);
  settle();
  plat::inject_mouse_move(out.x, out.y);
  settle();
  plat::inject_button(VK_LBUTTON, false);
  settle();
  EXPECT_EQ(fired(), (std::vector<int>{UI_LButtonArm_Action, UI_LButtonDisarm_Action}));
}

TEST_P(ViewWindowTest, ZGLWindowHandsTheEngineItsUnnamedAction) {
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // Ten values: the point 5,6 first and the area's size 160 by 100 in the fifth and sixth places.
  // The action called below takes its point from this attribute, as the x of 5 in the record
  // shows.
  const int record[10] = {5, 6, 0, 0, 160, 100, 1280, 1024, 77, 77};
  ASSERT_EQ(_ui_attr_modify(c, UI_cursor_pos_Attr, record, 10), 0);
  engine().records.clear();
  _ui_krn_call_action(c, zgl::kAction45);
  settle();
  ASSERT_EQ(engine().records.size(), 1u);
  const Record& r = engine().records[0];
  // Kind 8, where a mouse press has 5. It carries no event and no pointer flag, but still the
  // point.
  EXPECT_EQ(graphics_host::u32(r, 0), 8u);
  EXPECT_EQ(graphics_host::u32(r, 32), 0u);
  EXPECT_EQ(graphics_host::u32(r, 40), 0u);
  EXPECT_EQ(graphics_host::u32(r, 72) & 1u, 0u);
  EXPECT_EQ(graphics_host::f64(r, 16), 5.0);
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

TEST_P(ViewWindowTest, ZGLWindowLetsTheEngineLookAtTheNextQueuedRecord) {
  const DBHandle c = zglwindow(*this);
  ASSERT_NE(c, DB_HANDLE_ERROR);
  // The engine's calls are looked up by name, and the result has to be cast to the matching
  // function type before use.
  const auto type = reinterpret_cast<ui_zgl_action_type_fn>(zel_call("get_zgl_action_type"));
  const auto look = reinterpret_cast<ui_zgl_action_data_fn>(zel_call("get_zgl_action_data"));
  ASSERT_GE(type(), 0);
  uint8_t bytes[UI_ZGL_EVENT_SIZE] = {};
  // Set to 1 beforehand so that the null found later proves the call wrote it. With nothing queued
  // the call returns 0.
  void* window = reinterpret_cast<void*>(1);
  EXPECT_EQ(look(&window, bytes), 0);
  const int record[10] = {21, 22, 0, 0, 160, 100, 1280, 1024, 9, 9};
  ASSERT_EQ(_ui_attr_modify(c, UI_cursor_pos_Attr, record, 10), 0);
  _ui_krn_call_action(c, zgl::kAction45);
  // No settle between the action and this call: the record must still be waiting in the queue.
  // Once settle has run, the same call finds nothing and returns 0.
  ASSERT_EQ(look(&window, bytes), 1);
  EXPECT_EQ(window, nullptr);  // the component's _ZelvoWindow
  ui_zgl_event_t e;
  ASSERT_TRUE(ui_zgl_event_read(bytes, sizeof bytes, &e));
  EXPECT_EQ(e.kind, 8);
  EXPECT_EQ(e.x, 21.0);
  EXPECT_EQ(e.y, 22.0);
  settle();
  EXPECT_EQ(look(&window, bytes), 0);
}

}  // namespace
}  // namespace view_tests

namespace view_tests {
namespace {

// The presses and releases the engine was handed: event, point and the
// modifiers the gesture gave.
std::vector<std::string> press_records() {
  std::vector<std::string> out;
  for (const Record& r : engine().records) {
    const uint32_t e = graphics_host::u32(r, 32) & 0x1FF;
    if (e == 0) continue;
    const uint32_t state = graphics_host::u32(r, 4);
    // The coordinates are doubles and are rounded to whole pixels, so a record reads like "32
    // 60,63 ctrl". Offset 4 holds the modifiers beside the buttons, Shift in 0x10000 and Ctrl in
    // 0x20000.
    std::string s = std::to_string(e) + " " + std::to_string(std::lround(graphics_host::f64(r, 16))) + "," +
                    std::to_string(std::lround(graphics_host::f64(r, 24)));
    if ((state & 0x10000) != 0) s += " shift";
    if ((state & 0x20000) != 0) s += " ctrl";
    out.push_back(s);
  }
  return out;
}

TEST_P(ViewWindowTest, ZGLWindowMakesTouchesAndGesturesItsPointerDrags) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "touch reaches the engine's own window";
  using P = plat::TouchPhase;
  struct Step {
    unsigned id;
    P phase;
    int x, y;
    int after_ms = 0;
  };
  struct Case {
    const char* what;
    int gestures, touch_drag;
    std::vector<Step> steps;
    std::vector<std::string> records;
    std::vector<int> highlights;  // the engine's touch highlight asked
  };
  const std::vector<Step> drag = {{1, P::down, 40, 40}, {1, P::move, 50, 40}, {1, P::move, 60, 45}, {1, P::up, 60, 45}};
  std::vector<Step> pan = {{1, P::down, 40, 50}, {2, P::down, 80, 50}};
  // The two fingers move down in turn by 2 pixels, 10 in all, and stay about 40 apart, so this is
  // a pan and not a pinch. The point between them goes from 60,50 to 60,60, which is the drag
  // expected.
  for (int k = 1; k <= 5; ++k) {
    pan.push_back({1, P::move, 40, 50 + 2 * k});
    pan.push_back({2, P::move, 80, 50 + 2 * k});
  }
  pan.push_back({1, P::up, 40, 60});
  pan.push_back({2, P::up, 80, 60});
  // The fingers part from 40 to 60 pixels. The drag goes down by two thirds of that growth, 20 * 2
  // / 3 = 13, from 60,50 to 60,63, and stays at the x where the gesture began.
  const std::vector<Step> pinch = {
      {1, P::down, 40, 50}, {2, P::down, 80, 50}, {2, P::move, 100, 50}, {2, P::up, 100, 50}, {1, P::up, 40, 50}};
  // A second finger that lands 20 ms after the first makes a two-finger tap, placed halfway
  // between 40,40 and 60,50 at 50,45. One that lands 300 ms later is a tap beside a press, and the
  // right click goes to the first finger's 40,40 rather than to the middle.
  const Case cases[] = {
      {"a tap: a left click where it landed and where it lifted", 1, 0,
       {{1, P::down, 40, 40}, {1, P::up, 41, 40}}, {"1 40,40", "8 41,40"}, {0, 7}},
      {"a drag: the middle button from where it landed", 1, 0, drag, {"4 40,40", "32 60,45"}, {0, 7}},
      {"with touch dragging: the left button", 1, 1, drag, {"1 40,40", "8 60,45"}, {0, 7}},
      {"without gestures: the mouse's left button", 0, 0, drag, {"1 40,40", "8 60,45"}, {}},
      {"two fingers tap: a right click between them", 1, 0,
       {{1, P::down, 40, 40}, {2, P::down, 60, 50, 20}, {1, P::up, 40, 40, 50}, {2, P::up, 60, 50}},
       {"2 50,45", "16 50,45"}, {0, 7}},
      {"a finger taps beside a press: a right click at the press", 1, 0,
       {{1, P::down, 40, 40}, {2, P::down, 70, 40, 300}, {2, P::up, 70, 40, 50}, {1, P::up, 40, 40}},
       {"2 40,40", "16 40,40"}, {0, 7}},
      {"a pinch: a Ctrl middle drag, down as the fingers part", 1, 0, pinch, {"4 60,50 ctrl", "32 60,63 ctrl"}, {0, 7}},
      {"a pinch without gestures: nothing", 0, 0, pinch, {}, {}},
      {"a pan: a Shift middle drag", 1, 0, pan, {"4 60,50 shift", "32 60,60 shift"}, {0, 7}},
      {"a quarter turn: a Ctrl middle drag a quarter of the area's side to the left", 1, 0,
       {{1, P::down, 60, 30}, {2, P::down, 60, 70}, {1, P::move, 40, 50}, {2, P::move, 80, 50},
        {1, P::up, 40, 50}, {2, P::up, 80, 50}},
       {"4 60,50 ctrl", "32 36,50 ctrl"}, {0, 7}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    engine() = graphics_host::state{};
    engine().page = true;
    const DBHandle c = zglwindow(*this);
    ASSERT_NE(c, DB_HANDLE_ERROR);
    // The component's instance starts without gestures; the host turns them on.
    EXPECT_EQ(get(c, UI_allow_gestures_Attr), 0);
    modify(c, UI_allow_gestures_Attr, t.gestures);
    modify(c, UI_allow_touch_drag_Attr, t.touch_drag);
    engine().records.clear();
    wait_ms(1000);  // no earlier click counts
    for (const Step& s : t.steps) {
      // The wait comes before its own step, so after_ms is the time since the step before it was
      // settled.
      if (s.after_ms != 0) wait_ms(s.after_ms);
      const POINT p = area_point(c, s.x, s.y);
      plat::inject_touch(s.id, s.phase, p.x, p.y);
      settle();
    }
    EXPECT_EQ(press_records(), t.records);
    EXPECT_EQ(engine().highlights, t.highlights);
    // What came from touch carries its bit to the pointer record.
    const auto* pos = static_cast<const int*>(_ui_attr_retrieve_ptr(c, UI_cursor_pos_Attr));
    // The highlight list is empty in the cases without gestures, and for those the touch bit is
    // not checked.
    if (!t.highlights.empty()) {
      ASSERT_NE(pos, nullptr);
      EXPECT_EQ(pos[3] & zgl::kTouch, zgl::kTouch);
    }
    close_dialogs();
  }
}

TEST_P(ViewWindowTest, ZGLWindowTurnsAQuarterTurnIntoAQuarterOfItsSideAndALostGrabEndsAGesture) {
  if (GetParam() != Mode::windows) GTEST_SKIP() << "the engine's own window";
  engine().page = true;
  // Made directly, not with zglwindow, because whole quarters and thirds are wanted from the
  // sizes: a height of 300 gives 75 for a quarter turn.
  const DBHandle c = make("ZGLWindow", "(v.NakedWidth 400) (v.NakedHeight 300)");
  ASSERT_NE(c, DB_HANDLE_ERROR);
  ASSERT_EQ(get(c, UI_zgl_width_Attr), 400);
  ASSERT_EQ(get(c, UI_zgl_height_Attr), 300);
  modify(c, UI_allow_gestures_Attr, 1);
  engine().records.clear();
  using zgl::gesture;
  const double quarter = std::numbers::pi / 2;
  // The phase sits above bit 8 and the kind of gesture below it. The drag moves left by a quarter
  // of the shorter side, 300 / 4 = 75, from 200 to 125. The move to 210,160 does not count, nor is
  // the 1.0 given at the start subtracted from the angle, which would leave about 27 pixels.
  EXPECT_EQ(gesture(c, zgl::kGestureBegin << 8 | zgl::kGestureRotate, 5, 0, 200, 150, 0, 1.0), 1);
  EXPECT_EQ(gesture(c, zgl::kGestureMove << 8 | zgl::kGestureRotate, 6, 0, 210, 160, 0, quarter), 1);
  EXPECT_EQ(gesture(c, zgl::kGestureEnd << 8 | zgl::kGestureRotate, 7, 0, 210, 160, 0, quarter), 1);
  settle();
  EXPECT_EQ(press_records(), (std::vector<std::string>{"4 200,150 ctrl", "32 125,150 ctrl"}));
  // A lost grab in a pinch: the release it makes is the pinch's last.
  engine().records.clear();
  gesture(c, zgl::kGestureBegin << 8 | zgl::kGestureZoom, 5, 0, 200, 150, 40, 0);
  gesture(c, zgl::kGestureMove << 8 | zgl::kGestureZoom, 6, 0, 200, 150, 70, 0);
  // The grab is lost between the move and the end. The release is made here, at 150 + (70 - 40) *
  // 2 / 3 = 170, and the end that follows must not add another.
  zgl::event(c, zgl::kGrabLost, 0, 0, 0, 0, 0);
  gesture(c, zgl::kGestureEnd << 8 | zgl::kGestureZoom, 7, 0, 200, 150, 70, 0);
  settle();
  ASSERT_EQ(press_records(), (std::vector<std::string>{"4 200,150 ctrl", "32 200,170 ctrl"}));
  EXPECT_EQ(graphics_host::u32(engine().records.back(), 72) & 2u, 2u) << "synthetic";
  // Without gestures the platform's are not taken.
  modify(c, UI_allow_gestures_Attr, 0);
  // A result of 0 says the gesture was not taken, where the calls above returned 1.
  EXPECT_EQ(gesture(c, zgl::kGestureBegin << 8 | zgl::kGesturePan, 5, 0, 200, 150, 40, 0), 0);
  EXPECT_EQ(gesture(c, zgl::kGestureBegin << 8 | zgl::kGestureTwoFingerTap, 5, 0, 200, 150, 40, 0), 0);
}

}  // namespace
}  // namespace view_tests
