// Touch: one finger as the mouse with the touch signature, two fingers as
// the gestures the window chose when told the touch began, the gesture
// records and their handles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/touch.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;
using plat::TouchPhase;

// Feeds fingers in through plat::inject_touch on a virtual clock and compares the messages that
// leave the queue with expected text. The fixture makes one popup at 100,100, and take() drains
// the queue and turns input messages into strings. A window's gesture choice is made only while
// take() handles WM_GESTURENOTIFY, so a test that sets config_ has to drain the queue after the
// first finger lands and before the second. Notifications and gestures read in screen coordinates,
// pointer messages in client ones: a finger at 150,150 gives "notify 150,150" and then "ldown
// 50,50 touch".
constexpr LPARAM kTouch = MI_WP_SIGNATURE | 0x80;

// What one message said, as text: pointer messages with their client point
// and whether they came from touch, gestures with their record.
struct Taken {
  UINT message;
  std::string text;
};

// Gives kind, phase, location and argument in one string, such as "zoom begin 200,150 100". A
// record with neither flag, from the middle of a gesture, has just the kind in front.
std::string gesture_text(const GESTUREINFO& g) {
  // Indexed by dwID, so the order must follow the GID_ values, where GID_ZOOM is 3 and
  // GID_PRESSANDTAP is 7. An id past the table becomes "?" instead of reading beyond it.
  const char* kinds[] = {"", "", "", "zoom", "pan", "rotate", "twofingertap", "pressandtap"};
  std::string s = g.dwID < 8 ? kinds[g.dwID] : "?";
  if ((g.dwFlags & GF_BEGIN) != 0) s += " begin";
  if ((g.dwFlags & GF_END) != 0) s += " end";
  s += " " + std::to_string(g.ptsLocation.x) + "," + std::to_string(g.ptsLocation.y) + " ";
  // A rotation argument is an angle packed into 16 bits. The macro gives radians, and rounding to
  // whole degrees hides what the packing loses.
  if (g.dwID == GID_ROTATE)
    s += std::to_string(std::lround(GID_ROTATE_ANGLE_FROM_ARGUMENT(g.ullArguments) * 180 / 3.14159265358979));
  else
    s += std::to_string(g.ullArguments);
  return s;
}

class Touch : public WmTest {
 protected:
  void SetUp() override {
    WmTest::SetUp();
    // Time moves only through advance_clock, so double clicks and long holds depend on the numbers
    // in the tests and not on the speed of the machine.
    plat::use_virtual_clock(true);
    // CS_DBLCLKS is what lets the second of two quick taps arrive as WM_LBUTTONDBLCLK. A popup
    // without a border has its client origin at 100,100, which is the offset between the two kinds
    // of coordinates expected below.
    window_ = windows_.make(recording_class(u"ZvTouch", CS_DBLCLKS), WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    pump();
  }

  // Everything queued, dispatched; the input as text. The window answers
  // WM_GESTURENOTIFY with `config` when there is one.
  std::vector<Taken> take() {
    std::vector<Taken> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The extra information belongs to the message retrieved last, so it is read before
      // dispatching can run code that retrieves another.
      const LPARAM extra = GetMessageExtraInfo();
      std::string text;
      if (msg.message == WM_GESTURE) {
        GESTUREINFO g{};
        g.cbSize = sizeof g;
        // The record has to be read before DispatchMessageW below, since the default procedure
        // closes the handle.
        EXPECT_TRUE(GetGestureInfo(reinterpret_cast<HGESTUREINFO>(msg.lParam), &g));
        EXPECT_EQ(g.dwID, msg.wParam);
        EXPECT_EQ(g.hwndTarget, msg.hwnd);
        text = gesture_text(g);
      } else if (msg.message == WM_GESTURENOTIFY) {
        const auto* n = reinterpret_cast<const GESTURENOTIFYSTRUCT*>(msg.lParam);
        EXPECT_EQ(n->cbSize, sizeof(GESTURENOTIFYSTRUCT));
        EXPECT_EQ(n->hwndTarget, msg.hwnd);
        text = "notify " + std::to_string(n->ptsLocation.x) + "," + std::to_string(n->ptsLocation.y);
        // An empty config_ makes no call at all and leaves the window with its default gestures.
        if (!config_.empty()) {
          EXPECT_TRUE(SetGestureConfig(msg.hwnd, 0, static_cast<UINT>(config_.size()), config_.data(),
                                       sizeof(GESTURECONFIG)));
        }
      } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        // Indexed by the distance from WM_MOUSEFIRST: move, left down, left up, left double click.
        // The other buttons and the wheel read as "other".
        const char* names[] = {"move", "ldown", "lup", "ldbl"};
        text = (msg.message - WM_MOUSEFIRST < 4 ? names[msg.message - WM_MOUSEFIRST] : "other") +
               std::string(" ") + std::to_string(GET_X_LPARAM(msg.lParam)) + "," +
               std::to_string(GET_Y_LPARAM(msg.lParam));
        // The mask drops the low seven bits, which carry the finger's id, and the upper half of a
        // 64-bit LPARAM. Finger 4 gives 0xFF515784, which masks to 0xFF515780.
        if ((extra & 0xFFFFFF80) == static_cast<LPARAM>(0xFF515780)) text += " touch";
      } else {
        EXPECT_EQ(extra, 0) << "only pointer messages from touch carry it";
      }
      DispatchMessageW(&msg);
      // Messages without text are dispatched like the rest but not returned, so paints and posted
      // messages do not disturb the expected lists.
      if (!text.empty()) out.push_back({msg.message, text});
    }
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Taken& t : take()) out.push_back(t.text);
    return out;
  }

  // Takes screen coordinates. The id must stay the same from down to up, since it ties the steps
  // of one finger together.
  static void finger(unsigned id, TouchPhase phase, int x, int y) { plat::inject_touch(id, phase, x, y); }

  HWND window_ = nullptr;
  // Read by take() at each WM_GESTURENOTIFY, so a change counts from the next touch whose
  // notification is still unread.
  std::vector<GESTURECONFIG> config_;
};

TEST_F(Touch, OneFingerIsTheMouseWithTheTouchSignature) {
  // A tap: the press where it landed, the release where it lifted; the
  // window was told first where the touch began.
  finger(1, TouchPhase::down, 150, 150);
  finger(1, TouchPhase::up, 152, 151);
  EXPECT_EQ(texts(), (std::vector<std::string>{"notify 150,150", "ldown 50,50 touch", "lup 52,51 touch"}));
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 152) << "the pointer goes where the finger is";
  // A second tap at once is a double click.
  finger(2, TouchPhase::down, 151, 151);
  // The clock has not moved since the first tap and the finger lands one pixel away, so this press
  // counts as the second of a pair.
  finger(2, TouchPhase::up, 151, 151);
  EXPECT_EQ(texts(), (std::vector<std::string>{"notify 151,151", "ldbl 51,51 touch", "lup 51,51 touch"}));

  // A drag: nothing while the finger stays within the slop, then the press
  // where it landed and the motion.
  plat::advance_clock(1000);
  finger(3, TouchPhase::down, 200, 150);
  // Three pixels across and two down stay within the slop, so the finger could still be tapping
  // and no press is sent yet.
  finger(3, TouchPhase::move, 203, 152);
  ASSERT_EQ(texts(), std::vector<std::string>{"notify 200,150"});
  // Ten pixels leave the slop. The held-back press comes out first, at the landing point 200,150
  // or client 100,50, and then the move to 110,50.
  finger(3, TouchPhase::move, 210, 150);
  finger(3, TouchPhase::move, 230, 160);
  finger(3, TouchPhase::up, 231, 161);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ldown 100,50 touch", "move 110,50 touch", "move 130,60 touch",
                                               "lup 131,61 touch"}));
  // The mouse's own messages carry nothing, nor does a posted message.
  plat::inject_button(VK_LBUTTON, true);
  // The button acts where the finger left the pointer, 231,161 or client 131,61. That is too far
  // from the press at 100,50 to make a double click, though no time has passed.
  plat::inject_button(VK_LBUTTON, false);
  PostMessageW(window_, WM_USER, 0, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ldown 131,61", "lup 131,61"}));
  // A peek that leaves the message changes nothing.
  finger(4, TouchPhase::down, 150, 150);
  finger(4, TouchPhase::up, 150, 150);
  MSG msg;
  // Takes messages off one at a time until the press is at the front. Each removal filters on the
  // message just peeked, and dispatching it keeps the notification going to the window as usual.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) {
    PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    DispatchMessageW(&msg);
  }
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageExtraInfo(), kTouch | 4);
  PostMessageW(window_, WM_USER, 0, 0);
  // This peek finds the posted message but leaves it queued, so the extra information must still
  // be that of the press removed before it.
  EXPECT_EQ(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE), TRUE);
  EXPECT_EQ(GetMessageExtraInfo(), kTouch | 4);
  take();
}

TEST_F(Touch, TwoFingersMakeTheGesturesTheWindowChose) {
  const GESTURECONFIG rotate{GID_ROTATE, GC_ROTATE, 0};
  // Id 0 with GC_ALLGESTURES in the block field refuses every gesture at once.
  const GESTURECONFIG none{0, 0, GC_ALLGESTURES};
  struct Step {
    unsigned id;
    TouchPhase phase;
    int x, y;
    DWORD after_ms = 0;  // the clock moves on first
  };
  using P = TouchPhase;
  // The tap cases carry packed or derived numbers. Fingers at 150,150 and 190,180 are 40 and 30
  // apart, so the tap reports their distance 50 at the midpoint 170,165. Press and tap reports the
  // offset from the first finger to the second, x in the low word and y in the high one: 40,10 is
  // 10 * 65536 + 40 = 655400.
  struct Case {
    const char* what;
    std::vector<GESTURECONFIG> config;
    std::vector<Step> steps;
    std::vector<std::string> made;  // after the notify
  };
  // Zoom and pan report the midpoint and the rounded distance. With fingers at x 150 and 250 a
  // gesture begins at 200,150 with 100; after the second moves to 270 it reads 210,150 and 120.
  // The begin record keeps the starting values, so one move makes two records. In the turn, the
  // first finger at 200,200 and the second at 250,150 lie 70.7 apart, which reads as 71 for zoom
  // and as 45 degrees for rotation.
  const Case cases[] = {
      {"the fingers part: zoom, at the point between them",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 250, 150}, {2, P::move, 270, 150}, {2, P::up, 270, 150},
        {1, P::up, 150, 150}},
       {"zoom begin 200,150 100", "zoom 210,150 120", "zoom end 210,150 120"}},
      {"both move down: a pan",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 250, 150}, {1, P::move, 150, 170}, {2, P::move, 250, 170},
        {1, P::up, 150, 170}, {2, P::up, 250, 170}},
       {"pan begin 200,150 100", "pan 200,160 102", "pan 200,170 100", "pan end 200,170 100"}},
      {"a quarter turn with rotation chosen",
       {rotate},
       {{1, P::down, 150, 150}, {2, P::down, 250, 150}, {1, P::move, 200, 200}, {2, P::move, 200, 100},
        {2, P::up, 200, 100}, {1, P::up, 200, 200}},
       {"rotate begin 200,150 0", "rotate 225,175 45", "rotate 200,150 90", "rotate end 200,150 90"}},
      {"the same turn without it: the fingers came closer first",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 250, 150}, {1, P::move, 200, 200}, {2, P::move, 200, 100},
        {2, P::up, 200, 100}, {1, P::up, 200, 200}},
       {"zoom begin 200,150 100", "zoom 225,175 71", "zoom 200,150 100", "zoom end 200,150 100"}},
      {"two fingers tap together",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 190, 180, 20}, {1, P::up, 151, 150, 80}, {2, P::up, 190, 180}},
       {"twofingertap begin 170,165 50", "twofingertap end 170,165 50"}},
      {"a finger taps beside a press",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 190, 160, 300}, {2, P::up, 190, 160, 50}, {1, P::up, 150, 150, 400}},
       {"pressandtap begin 150,150 655400", "pressandtap end 150,150 655400"}},
      {"two fingers held too long tap nothing",
       {},
       {{1, P::down, 150, 150}, {2, P::down, 190, 160}, {2, P::up, 190, 160, 600}, {1, P::up, 150, 150}},
       {}},
      {"gestures refused: a pinch makes nothing, nor does its first finger",
       {none},
       {{1, P::down, 150, 150}, {2, P::down, 250, 150}, {2, P::move, 300, 150}, {2, P::up, 300, 150},
        {1, P::move, 100, 150}, {1, P::up, 100, 150}},
       {}},
      {"a third finger and fingers after a press make nothing",
       {},
       {{1, P::down, 150, 150}, {1, P::move, 170, 150}, {2, P::down, 250, 150}, {2, P::move, 300, 150},
        {2, P::up, 300, 150}, {1, P::up, 170, 150}},
       {"ldown 50,50 touch", "move 70,50 touch", "lup 70,50 touch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config_ = c.config;
    // Each case on a window of its own, so that no choice carries over.
    window_ = windows_.make(recording_class(u"ZvTouch", CS_DBLCLKS), WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    pump();
    // Separates the cases by a second, so that a press cannot pair with one from the case before.
    plat::advance_clock(1000);
    for (const Step& s : c.steps) {
      plat::advance_clock(s.after_ms);
      finger(s.id, s.phase, s.x, s.y);
      // Comparing addresses finds the first step. Draining here runs the notification and so
      // applies config_; what this take() returns is not part of c.made.
      if (&s == &c.steps.front()) {
        // The window chooses before the second finger is read.
        const std::vector<Taken> first = take();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[0].text, "notify " + std::to_string(s.x) + "," + std::to_string(s.y));
      }
    }
    EXPECT_EQ(texts(), c.made);
    DestroyWindow(window_);
  }
}

TEST_F(Touch, ATouchStaysWithTheWindowItBeganOn) {
  HWND other = windows_.make(recording_class(u"ZvTouch", CS_DBLCLKS), WS_POPUP | WS_VISIBLE, 500, 100, 300, 200);
  pump();
  // The second finger lands on the other window, and still pinches the
  // first.
  finger(1, TouchPhase::down, 350, 150);
  // The fingers are at 350 and 550, so the zoom begins at their midpoint 450 with distance 200, a
  // point that lies on neither window.
  finger(2, TouchPhase::down, 550, 150);
  finger(2, TouchPhase::move, 600, 150);
  finger(1, TouchPhase::up, 350, 150);
  finger(2, TouchPhase::up, 600, 150);
  const std::vector<Taken> got = take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].text, "zoom begin 450,150 200");
  EXPECT_TRUE(seen_by(other, {WM_GESTURE, WM_GESTURENOTIFY, WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(seen_by(window_, {WM_GESTURENOTIFY, WM_GESTURE}).size(), 4u);
  // A touch that began on no window is lost, all of it.
  finger(3, TouchPhase::down, 1000, 900);
  // Finger 4 lands on the first window but joins the touch that finger 3 began on nothing, so it
  // is lost as well.
  finger(4, TouchPhase::down, 350, 150);
  finger(4, TouchPhase::up, 350, 150);
  finger(3, TouchPhase::up, 1000, 900);
  EXPECT_TRUE(take().empty());
  // Its window gone in the middle, the touch goes with it; the next begins
  // afresh.
  finger(5, TouchPhase::down, 150, 150);
  // The queue has not been read since finger 5 landed, so even the notification has to vanish with
  // the window.
  DestroyWindow(window_);
  finger(5, TouchPhase::up, 150, 150);
  EXPECT_TRUE(take().empty());
  finger(6, TouchPhase::down, 550, 150);
  finger(6, TouchPhase::up, 550, 150);
  EXPECT_EQ(texts(), (std::vector<std::string>{"notify 550,150", "ldown 50,50 touch", "lup 50,50 touch"}));
}

TEST_F(Touch, GestureRecordsAreCheckedAndClosed) {
  finger(1, TouchPhase::down, 150, 150);
  finger(2, TouchPhase::down, 250, 150);
  finger(2, TouchPhase::move, 280, 150);
  finger(1, TouchPhase::up, 150, 150);
  finger(2, TouchPhase::up, 280, 150);
  std::vector<MSG> gestures;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Gesture messages are kept back undispatched so that their handles stay open for the checks
    // below. The rest must still reach the window.
    if (msg.message == WM_GESTURE) gestures.push_back(msg);
    else DispatchMessageW(&msg);
  }
  ASSERT_EQ(gestures.size(), 3u);
  const auto h = reinterpret_cast<HGESTUREINFO>(gestures[0].lParam);
  GESTUREINFO g{};
  // The record is zeroed, so its cbSize is 0 and the call must refuse it. The same handle works
  // once the size is set.
  EXPECT_FALSE(GetGestureInfo(h, &g)) << "cbSize unset";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetGestureInfo(h, nullptr));
  g.cbSize = sizeof g;
  ASSERT_TRUE(GetGestureInfo(h, &g));
  EXPECT_EQ(g.dwFlags, GF_BEGIN);
  // The default procedure closes the handle of a gesture it gets.
  DispatchMessageW(&gestures[0]);
  EXPECT_FALSE(GetGestureInfo(h, &g));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  const auto h2 = reinterpret_cast<HGESTUREINFO>(gestures[1].lParam);
  EXPECT_TRUE(CloseGestureInfoHandle(h2));
  // A handle closes once; the second try has to fail.
  EXPECT_FALSE(CloseGestureInfoHandle(h2));
  EXPECT_FALSE(GetGestureInfo(reinterpret_cast<HGESTUREINFO>(0x1234), &g));
  EXPECT_TRUE(CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(gestures[2].lParam)));

  GESTURECONFIG c{GID_ZOOM, GC_ZOOM, 0};
  // The structure size must match exactly, and one byte less is refused. A count of zero, an id
  // past the last gesture and a handle that is no window are refused too, before the same
  // configuration is accepted at the end.
  EXPECT_FALSE(SetGestureConfig(window_, 0, 1, &c, sizeof c - 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetGestureConfig(window_, 0, 0, &c, sizeof c));
  GESTURECONFIG unknown{GID_PRESSANDTAP + 1, 1, 0};
  EXPECT_FALSE(SetGestureConfig(window_, 0, 1, &unknown, sizeof unknown));
  EXPECT_FALSE(SetGestureConfig(reinterpret_cast<HWND>(0x7FF2), 0, 1, &c, sizeof c));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(SetGestureConfig(window_, 0, 1, &c, sizeof c));
}

}  // namespace
