// Painting windows: update regions, BeginPaint, erasing, RedrawWindow,
// what showing, moving and sizing leave to paint, window contexts and
// their clipping, WM_PRINT, scrolling, window regions, layered windows and
// PNG snapshots read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "testkit/tempdir.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

// Puts windows through showing, moving, invalidating, locking, scrolling and printing, and
// compares the result by pixel, by update region and by recorded message. A typical test makes its
// windows, calls pump() to get the first paint out of the way, draws or invalidates, and then
// reads back with pixels_of, update_of or GetUpdateRect. Tests that answer messages themselves set
// the shared hook t_answer before the step that sends them and reset it afterwards, since the
// lambdas refer to locals of the test. t_seen holds the recorded messages and is cleared before a
// step whose messages are to be counted.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

// A recording class whose background is the window colour.
const char16_t* painted_class() {
  // The lambda runs once, on the first call, because registering the same class name a second time
  // would fail; later calls just return the name.
  static const char16_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recording_proc;
    // Win32 takes a system colour in place of a brush as its index plus one, so that colour 0 is
    // not mistaken for having no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"ZvPainted";
    EXPECT_NE(RegisterClassExW(&wc), 0);
    return u"ZvPainted";
  }();
  return name;
}

// A COLORREF keeps red in its low byte while Pixels holds 0xAARRGGBB, so the channels are swapped
// and full alpha added: RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000.
uint32_t sys_pixel(int index) {
  const COLORREF c = GetSysColor(index);
  return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The picture is the one at the moment of the call, so a test that draws again must call this
// again. A failed read is recorded but does not stop the test.
plat::Pixels pixels_of(HWND w) {
  plat::Pixels p;
  EXPECT_TRUE(plat::window_pixels(w, false, p));
  return p;
}

// Rows lie one after another from the top, so (3, 2) in a picture 40 wide is element 83. There is
// no range check: x and y must lie inside the picture.
uint32_t pixel(const plat::Pixels& p, int x, int y) { return p.argb[static_cast<size_t>(y * p.width + x)]; }

// Counts pixels of the colour inside and outside a rectangle.
struct Count {
  int inside = 0, outside = 0;
};
// Right and bottom are exclusive, as in GDI: {5, 5, 15, 10} holds 10 x 5 = 50 pixels. With an
// empty rectangle each match lands in outside, which the caret test uses to count over a whole
// window.
Count count(const plat::Pixels& p, uint32_t color, const RECT& r) {
  Count c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (pixel(p, x, y) == color) (x >= r.left && x < r.right && y >= r.top && y < r.bottom ? c.inside : c.outside)++;
  return c;
}

// Draws at once through GetDC, without WM_PAINT, so a test can colour a window and leave its
// update region alone. The rectangle is far larger than the test windows; the context's clipping
// cuts it to what may be drawn, and that is often the thing under test.
void fill_window(HWND w, COLORREF color) {
  HDC dc = GetDC(w);
  HBRUSH b = CreateSolidBrush(color);
  const RECT all{0, 0, 1000, 1000};
  FillRect(dc, &all, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
}

// WM_PAINT fills the whole client area with red between BeginPaint and EndPaint.
bool paint_red(HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
  // False leaves the message to the usual handling, so BeginPaint's WM_ERASEBKGND still reaches
  // the class brush.
  if (message != WM_PAINT) return false;
  // The hook's window parameter is unused; the window comes from the last recorded message. This
  // relies on a message being recorded before the hook sees it, as the test empties t_seen just
  // before pumping.
  HWND w = t_seen.back().window;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
  // Larger than the client area on purpose: the pixels that turn red are then exactly those
  // BeginPaint's clipping lets through.
  const RECT all{0, 0, 1000, 1000};
  FillRect(dc, &all, b);
  DeleteObject(b);
  EndPaint(w, &ps);
  result = 0;
  return true;
}

class Paint : public WmTest {
 protected:
  // Tests that loop over cases call clear() on it at the end of a round, so that windows of one
  // case do not cover or receive messages in the next.
  Windows windows_;
};

TEST_F(Paint, ShowingErasesWithTheClassBrush) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  pump();
  // WM_PAINT comes first because the erase is sent from inside BeginPaint, while WM_PAINT is
  // already being handled.
  EXPECT_EQ(seen_by(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  const auto p = pixels_of(w);
  ASSERT_EQ(p.width, 40);
  EXPECT_EQ(count(p, sys_pixel(COLOR_WINDOW), RECT{0, 0, 40, 30}).inside, 40 * 30);
  // The paint validated the window, so no update region is left.
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

// Builds an update region from two separate rectangles, validates part of one, and then lets
// paint_red fill everything to see that the clipping matches what was left.
TEST_F(Paint, BeginPaintClipsToTheUpdateRegion) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
  pump();
  const RECT a{5, 5, 15, 10}, b{10, 20, 50, 30};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgnIndirect(&a), rb = CreateRectRgnIndirect(&b);
  CombineRgn(want, want, rb, RGN_OR);
  // Two rectangles that do not touch cannot be merged into one, hence COMPLEXREGION.
  EXPECT_EQ(GetUpdateRgn(w, got, FALSE), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(got, want));
  // Covers the right 10 columns of b, so b shrinks from 10..50 to 10..40 across, which is b_left.
  const RECT part{40, 20, 60, 40};
  ValidateRect(w, &part);
  const RECT b_left{10, 20, 40, 30};
  HRGN rbl = CreateRectRgnIndirect(&b_left);
  SetRectRgn(want, a.left, a.top, a.right, a.bottom);
  CombineRgn(want, want, rbl, RGN_OR);
  GetUpdateRgn(w, got, FALSE);
  EXPECT_TRUE(EqualRgn(got, want)) << "validating a part leaves the rest";

  t_answer = paint_red;
  // Drops the messages of the first paint; otherwise its WM_ERASEBKGND would break the count of
  // zero below.
  t_seen.clear();
  pump();
  t_answer = nullptr;
  const auto p = pixels_of(w);
  // a is 10 x 5 = 50 pixels and b_left is 30 x 10 = 300. The third count takes in the whole
  // window, so red spilling beyond the two would make it exceed 350.
  EXPECT_EQ(count(p, kRed, a).inside, 50);
  EXPECT_EQ(count(p, kRed, b_left).inside, 300);
  EXPECT_EQ(count(p, kRed, RECT{0, 0, 60, 40}).inside, 50 + 300) << "only the update region";
  EXPECT_EQ(seen_by(w, {WM_ERASEBKGND}).size(), 0u) << "not asked to erase";
  MSG msg;
  // PM_NOREMOVE only looks, and a WM_PAINT would show up here for as long as an update region
  // remained.
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "EndPaint validated";
  for (HRGN r : {got, want, rb, rbl}) DeleteObject(r);
}

// Runs the same invalidation twice, once with the default erase and once with a hook that answers
// 0 to WM_ERASEBKGND, and compares the fErase that BeginPaint hands back.
TEST_F(Paint, ErasingTellsBeginPaintWhetherItWasDone) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
  pump();
  // Black differs from the class background, so the pixels that were erased can be told from those
  // that were not.
  fill_window(w, RGB(0, 0, 0));
  const RECT r{10, 10, 20, 20};
  for (bool handled : {true, false}) {
    InvalidateRect(w, &r, TRUE);
    // Neither TRUE nor FALSE, so the check below fails if WM_PAINT never arrives.
    BOOL erase_left = -1;
    t_answer = [&](HWND h, UINT message, WPARAM, LPARAM, LRESULT& result) {
      if (message == WM_ERASEBKGND && !handled) {
        result = 0;  // not erased
        return true;
      }
      if (message != WM_PAINT) return false;
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      // Set by BeginPaint from the answer to WM_ERASEBKGND: TRUE means nobody erased and the
      // painter still has to.
      erase_left = ps.fErase;
      EXPECT_EQ(ps.rcPaint.left, 10);
      EXPECT_EQ(ps.rcPaint.bottom, 20);
      EndPaint(h, &ps);
      return true;
    };
    t_seen.clear();
    pump();
    // The lambda holds references to erase_left and handled, which end with this round of the
    // loop.
    t_answer = nullptr;
    EXPECT_EQ(seen_by(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(erase_left, handled ? FALSE : TRUE);
  }
  const auto p = pixels_of(w);
  // The first round erased the 10 x 10 square and the second left it as it was, so it shows the
  // window colour while the other 800 pixels stay black.
  EXPECT_EQ(count(p, sys_pixel(COLOR_WINDOW), r).inside, 100) << "the default erase filled the update region";
  EXPECT_EQ(count(p, kBlack, r).outside, 900 - 100);
}

// Each case calls RedrawWindow on a parent with one child and checks which of the two still has a
// paint due and how many messages went out during the call. With neither RDW_NOCHILDREN nor
// RDW_ALLCHILDREN, the parent's WS_CLIPCHILDREN decides: without the style the child is
// invalidated too, with it the child is left alone.
TEST_F(Paint, RedrawWindowFlags) {
  struct Case {
    const char* what;
    bool clip_children;
    UINT flags;
    // Whether a WM_PAINT is still waiting after the call. RDW_UPDATENOW paints before returning,
    // so nothing waits; RDW_ERASENOW only erases, so both paints stay due.
    bool parent_due, child_due;
    std::vector<UINT> sent_now;  // messages seen during the call
  } cases[] = {
      {"invalidate", false, RDW_INVALIDATE, true, true, {}},
      {"no children", false, RDW_INVALIDATE | RDW_NOCHILDREN, true, false, {}},
      {"clip children", true, RDW_INVALIDATE, true, false, {}},
      {"all children", true, RDW_INVALIDATE | RDW_ALLCHILDREN, true, true, {}},
      {"internal paint", false, RDW_INTERNALPAINT | RDW_NOCHILDREN, true, false, {}},
      {"update now", false, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, false, false,
       {WM_PAINT, WM_ERASEBKGND, WM_PAINT, WM_ERASEBKGND}},
      {"erase now", false, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, true, true, {WM_ERASEBKGND, WM_ERASEBKGND}},
      {"frame changes nothing", false, RDW_FRAME | RDW_NOCHILDREN, false, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE | (k.clip_children ? WS_CLIPCHILDREN : 0), 0,
                                0, 50, 50);
    HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
    // Lets the paints caused by showing the windows happen first, so that what follows comes from
    // RedrawWindow alone.
    pump();
    t_seen.clear();
    ASSERT_TRUE(RedrawWindow(parent, nullptr, nullptr, k.flags));
    // Messages of parent and child are added up and compared by number: for "update now" that is a
    // paint and an erase for each of two windows, 4 in all.
    EXPECT_EQ(seen_by(parent, {WM_PAINT, WM_ERASEBKGND}).size() + seen_by(child, {WM_PAINT, WM_ERASEBKGND}).size(),
              k.sent_now.size());
    MSG msg;
    EXPECT_EQ(PeekMessageW(&msg, parent, WM_PAINT, WM_PAINT, PM_NOREMOVE) != 0, k.parent_due);
    EXPECT_EQ(PeekMessageW(&msg, child, WM_PAINT, WM_PAINT, PM_NOREMOVE) != 0, k.child_due);
    // Validating everything (and the internal request) leaves nothing due.
    RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN);
    // A null window looks at the whole thread's queue, so parent and child are covered by one
    // call.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    windows_.clear();
  }
  // A region in the window's coordinates reaches the child moved into its own.
  HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
  pump();
  HRGN r = CreateRectRgn(25, 25, 45, 45);
  RedrawWindow(parent, nullptr, r, RDW_INVALIDATE);
  RECT u{};
  ASSERT_TRUE(GetUpdateRect(child, &u, FALSE));
  // The child starts at 10, so the region's 25..45 becomes 15..35 in its own coordinates and is
  // cut at its width of 20, leaving 15..20.
  EXPECT_EQ(u.left, 15);
  EXPECT_EQ(u.right, 20);
  DeleteObject(r);
}

// The update region a window is left with, as a list of its rectangles.
std::vector<RECT> update_of(HWND w) {
  // GetUpdateRgn needs an existing region to write into, so an empty one is made first. Passing
  // FALSE keeps it from sending an erase, and the window's own update region stays as it is.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(w, r, FALSE);
  std::vector<RECT> out;
  // Asked with a null buffer, GetRegionData returns the size needed; the second call fills a
  // buffer of that size with a header followed by rdh.nCount rectangles. A window with nothing to
  // paint gives an empty list.
  const DWORD size = GetRegionData(r, 0, nullptr);
  std::vector<char> data(size);
  if (size > 0 && GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data())) == size) {
    const auto* head = reinterpret_cast<const RGNDATA*>(data.data());
    const auto* rects = reinterpret_cast<const RECT*>(head->Buffer);
    out.assign(rects, rects + head->rdh.nCount);
  }
  DeleteObject(r);
  return out;
}

// As text, a mismatch prints readable coordinates and an empty list is simply "". The comparison
// depends on the order of the rectangles, which GDI gives from top to bottom and from left to
// right within a band.
std::string rects_text(const std::vector<RECT>& rects) {
  std::string out;
  for (const RECT& r : rects)
    out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  return out;
}

// What is left to paint when a window shows, moves or changes size:
// showing a window paints its shown children as well; a shown child that
// moves or changes size paints all of itself, and its parent what it
// uncovered; a window that grows paints what it gained, all of itself when
// its class redraws on that change; a shrinking window, or one told
// SWP_NOREDRAW, paints nothing.
TEST_F(Paint, ShowingMovingAndSizingLeaveWhatChangedToPaint) {
  HWND parent = windows_.make(painted_class(), WS_POPUP | WS_CLIPCHILDREN, 0, 0, 60, 50);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
  // The first showing is painted by pump() so that the hide and second show below start from a
  // child with nothing due.
  ShowWindow(parent, SW_SHOWNA);
  pump();
  ShowWindow(parent, SW_HIDE);
  pump();
  EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE)) << "painted, then hidden";
  ShowWindow(parent, SW_SHOWNA);
  EXPECT_EQ(rects_text(update_of(child)), "(0,0,20,20)") << "shown again with its parent";
  pump();
  SetWindowPos(child, nullptr, 30, 10, 20, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  // The child moved and grew from 20 x 20 to 20 x 25, and it repaints entirely, in its own
  // coordinates.
  EXPECT_EQ(rects_text(update_of(child)), "(0,0,20,25)");
  // The old place spans 10..30 across and the new one 30..50. They do not overlap, so the whole
  // old square is uncovered.
  EXPECT_EQ(rects_text(update_of(parent)), "(10,10,30,30)") << "where the child was";
  pump();
  SetWindowPos(child, nullptr, 30, 10, 20, 25, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE)) << "the same place";
  windows_.clear();

  struct Case {
    const char* what;
    UINT class_style, flags;
    int width, height;
    // The expected rects_text of the update region after growing or shrinking from 40 x 30. Going
    // to 50 x 40 gains an L shape, split into the strip on the right, (40,0,50,30), and the
    // full-width strip below, (0,30,50,40).
    const char* left;
  } cases[] = {
      {"wider and taller", 0, 0, 50, 40, "(40,0,50,30)(0,30,50,40)"},
      {"narrower", 0, 0, 30, 30, ""},
      {"not redrawn", 0, SWP_NOREDRAW, 50, 40, ""},
      {"wider, redrawn horizontally", CS_HREDRAW, 0, 50, 30, "(0,0,50,30)"},
      {"taller, redrawn horizontally", CS_HREDRAW, 0, 40, 40, "(0,30,40,40)"},
      {"taller, redrawn vertically", CS_VREDRAW, 0, 40, 40, "(0,0,40,40)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // CS_HREDRAW and CS_VREDRAW belong to the class and not to the window, so each style needs a
    // class of its own. A style acts only on its own direction: with CS_HREDRAW, a window that
    // just grows taller still paints only the new strip.
    const char16_t* cls =
        k.class_style == CS_HREDRAW   ? recording_class(u"ZvPaintRedrawsH", CS_HREDRAW)
        : k.class_style == CS_VREDRAW ? recording_class(u"ZvPaintRedrawsV", CS_VREDRAW)
                                      : painted_class();
    HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    // Without this the update region from showing the window would be mixed with the one from the
    // resize.
    pump();
    SetWindowPos(w, nullptr, 0, 0, k.width, k.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | k.flags);
    EXPECT_EQ(rects_text(update_of(w)), k.left);
    windows_.clear();
  }
}

// A child that goes, hidden or destroyed, leaves its parent to paint what
// it covered: its last pixels do not stay behind.
TEST_F(Paint, AChildThatGoesLeavesItsParentsBackground) {
  struct Case {
    const char* what;
    std::function<void(HWND)> go;
  } cases[] = {
      {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }},
      {"hidden by position",
       [](HWND c) { SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW); }},
      {"destroyed", [](HWND c) { DestroyWindow(c); }},
  };
  // The child's place in the parent's coordinates; the width and height of 20 passed to make below
  // must agree with it.
  const RECT where{10, 5, 30, 25};
  for (const Case& k : cases)
    for (bool clip : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (clip ? ", clipping children" : ""));
      HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), 0, 0, 40, 30);
      HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, where.left, where.top, 20, 20, parent);
      pump();
      // Parent and child share a class brush, so pixels left behind would go unnoticed unless the
      // child looked different.
      fill_window(child, RGB(0, 0, 0));
      // Reading the parent includes its children; this confirms the black is there before it is
      // expected to vanish.
      ASSERT_EQ(count(pixels_of(parent), kBlack, where).inside, 20 * 20);
      k.go(child);
      // The parent is only invalidated by the child's going; its background returns when the
      // resulting WM_PAINT is handled.
      pump();
      const auto p = pixels_of(parent);
      EXPECT_EQ(count(p, kBlack, where).inside, 0) << "the child's pixels stayed";
      EXPECT_EQ(count(p, sys_pixel(COLOR_WINDOW), RECT{0, 0, 40, 30}).inside, 40 * 30);
      windows_.clear();
    }
  // A hidden parent has nothing on screen to mend.
  HWND parent = windows_.make(painted_class(), WS_POPUP, 0, 0, 40, 30);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 5, 20, 20, parent);
  pump();
  ShowWindow(child, SW_HIDE);
  // The child does have WS_VISIBLE and is really being hidden here, yet the parent must not end up
  // with an update region.
  EXPECT_FALSE(GetUpdateRect(parent, nullptr, FALSE));
  windows_.clear();
}

// Fills through different kinds of context and counts which pixels of children and siblings were
// overwritten. A child's pixels are part of the parent's picture, so pixels_of(parent) shows the
// effect on all of them.
TEST_F(Paint, WindowContextsClipChildrenAndSiblings) {
  for (bool clip : {false, true}) {
    HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), 0, 0, 40, 40);
    HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, parent);
    HWND hidden = windows_.make(painted_class(), WS_CHILD, 25, 25, 10, 10, parent);
    pump();
    fill_window(parent, RGB(0, 0, 0));
    const auto p = pixels_of(parent);
    // The child is 10 x 10. Without WS_CLIPCHILDREN the parent's fill runs over it, making 100
    // black pixels; with the style the child is cut out and none change.
    EXPECT_EQ(count(p, kBlack, RECT{10, 10, 20, 20}).inside, clip ? 0 : 100) << "clip children " << clip;
    EXPECT_EQ(count(p, kBlack, RECT{25, 25, 35, 35}).inside, 100) << "hidden children are not excluded";
    // A whole-window context reaches the children whatever the style, unless
    // DCX_CLIPCHILDREN is asked for.
    for (DWORD flags : {DWORD{DCX_CLIPCHILDREN}, DWORD{0}}) {
      // Covers the green of the previous round; where the style keeps this fill off the child, the
      // round with DCX_CLIPCHILDREN comes first, before the child has been painted green.
      fill_window(parent, RGB(0, 0, 0));
      HDC wdc = flags == 0 ? GetWindowDC(parent) : GetDCEx(parent, nullptr, DCX_WINDOW | DCX_CACHE | flags);
      HBRUSH g = CreateSolidBrush(RGB(0, 255, 0));
      const RECT all{0, 0, 40, 40};
      FillRect(wdc, &all, g);
      DeleteObject(g);
      ReleaseDC(parent, wdc);
      const auto q = pixels_of(parent);
      EXPECT_EQ(count(q, kGreen, RECT{10, 10, 20, 20}).inside, flags == 0 ? 100 : 0)
          << "clip children " << clip << ", flags " << flags;
    }
    (void)child;
    (void)hidden;
    windows_.clear();
  }
  // Siblings above are left out with DCX_CLIPSIBLINGS.
  HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
  HWND below = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent);
  HWND above = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
  // Raises the window explicitly, so the test does not rest on where a new child lands in the
  // z-order.
  SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  pump();
  for (DWORD flags : {DWORD{0}, DCX_CLIPSIBLINGS}) {
    // The parent does not clip its children, so this wipes the red of the previous round from both
    // siblings as well.
    fill_window(parent, RGB(255, 255, 255));
    HDC dc = GetDCEx(below, nullptr, flags | DCX_CACHE);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 20, 20};
    FillRect(dc, &all, b);
    DeleteObject(b);
    EXPECT_EQ(ReleaseDC(below, dc), 1);
    const auto p = pixels_of(parent);
    // The siblings share the square 10..20 in both directions, 100 pixels. With DCX_CLIPSIBLINGS
    // they are left out and 400 - 100 = 300 turn red.
    EXPECT_EQ(count(p, kRed, RECT{10, 10, 20, 20}).inside, flags != 0 ? 0 : 100);
    EXPECT_EQ(count(p, kRed, RECT{0, 0, 20, 20}).inside, flags != 0 ? 300 : 400);
  }
  // DCX_WINDOW reaches the whole window, and a context stays inside it.
  HDC wdc = GetWindowDC(below);
  HBRUSH g = CreateSolidBrush(RGB(0, 255, 0));
  // Starts at negative coordinates and ends far beyond the 20 x 20 window, so drawing that escaped
  // on either side would be counted as outside.
  const RECT huge{-50, -50, 100, 100};
  FillRect(wdc, &huge, g);
  DeleteObject(g);
  ReleaseDC(below, wdc);
  EXPECT_EQ(count(pixels_of(parent), kGreen, RECT{0, 0, 20, 20}).outside, 0);
}

// The desktop's context reads the screen: top-level windows in z-order,
// black where none is; drawing on it changes no window.
TEST_F(Paint, DesktopContextReadsTheScreen) {
  HWND low = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 100, 100, 40, 40);
  HWND high = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 120, 120, 40, 40);
  HWND hidden = windows_.make(painted_class(), WS_POPUP, 100, 100, 10, 10);
  SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump();
  // One colour for each window tells which of them a screen pixel came from. The hidden one lies
  // over the corner of low, so the probe at (105, 105) would read green if it were shown.
  fill_window(low, RGB(255, 0, 0));
  fill_window(high, RGB(0, 0, 255));
  fill_window(hidden, RGB(0, 255, 0));
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_FALSE(IsWindow(desktop)) << "no window of the tree";
  HDC screen = GetDC(desktop);
  ASSERT_NE(screen, nullptr);
  struct Case {
    int x, y;
    COLORREF want;
  };
  // low spans 100..140 and high 120..160 in both directions. (105, 105) is in low alone, (125,
  // 125) and (139, 139) are in both and show the upper window, and (150, 110) is right of low and
  // above high, so it is bare.
  for (const Case& c : {Case{105, 105, RGB(255, 0, 0)}, Case{125, 125, RGB(0, 0, 255)},
                        Case{150, 110, RGB(0, 0, 0)}, Case{139, 139, RGB(0, 0, 255)}})
    EXPECT_EQ(GetPixel(screen, c.x, c.y), c.want) << c.x << "," << c.y;
  HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
  const RECT all{0, 0, 400, 400};
  FillRect(screen, &all, b);
  DeleteObject(b);
  EXPECT_EQ(ReleaseDC(desktop, screen), 1);
  // What was drawn reaches the window that showed each pixel.
  const Count low_red = count(pixels_of(low), kRed, RECT{20, 20, 40, 40});
  EXPECT_EQ(low_red.inside, 20 * 20) << "under the window above";
  EXPECT_EQ(low_red.outside, 0);
  EXPECT_EQ(count(pixels_of(high), kGreen, RECT{0, 0, 40, 40}).inside, 40 * 40);
}

// An inversion on the screen inverts what is seen, window by window, and a
// second one restores every picture; the screen reads the inversion back.
TEST_F(Paint, DesktopContextInvertsWhatIsSeen) {
  HWND low = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 100, 100, 40, 40);
  HWND high = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 120, 120, 40, 40);
  SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump();
  fill_window(low, RGB(255, 0, 0));
  fill_window(high, RGB(0, 0, 255));
  const RECT band{90, 110, 150, 130};  // over both and the bare screen
  // Takes a new screen context for each inversion and gives it back. A failed ASSERT_NE leaves
  // only this lambda, not the test.
  auto invert = [&] {
    HDC screen = GetWindowDC(GetDesktopWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(InvertRect(screen, &band));
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
  };
  invert();
  // Inverted red is cyan. The band's rows 110..130 are rows 10..30 of low, and it runs past low on
  // both sides, so it takes the full width of 40.
  const Count low_cyan = count(pixels_of(low), 0xFF00FFFF, RECT{0, 10, 40, 30});
  // The low window's band, but the corner the high one covers.
  EXPECT_EQ(low_cyan.inside, 40 * 20 - 20 * 10);
  EXPECT_EQ(low_cyan.outside, 0);
  // Inverted blue is yellow. The band reaches x = 150 and y = 130, which is 30 x 10 pixels from
  // the top left corner of high.
  const Count high_yellow = count(pixels_of(high), 0xFFFFFF00, RECT{0, 0, 30, 10});
  EXPECT_EQ(high_yellow.inside, 30 * 10);
  EXPECT_EQ(high_yellow.outside, 0);
  HDC screen = GetDC(GetDesktopWindow());
  EXPECT_EQ(GetPixel(screen, 105, 115), RGB(0, 255, 255));
  EXPECT_EQ(GetPixel(screen, 125, 125), RGB(255, 255, 0));
  // This point is inside the band but left of low. There is no window there to hold the inverted
  // pixel, so it still reads black.
  EXPECT_EQ(GetPixel(screen, 95, 115), RGB(0, 0, 0)) << "no window keeps the bare screen";
  ReleaseDC(GetDesktopWindow(), screen);
  invert();
  // Had the first inversion touched the hidden corner of low, or the second missed a pixel, this
  // would not come back to solid red.
  EXPECT_EQ(count(pixels_of(low), kRed, RECT{0, 0, 40, 40}).inside, 40 * 40);
  EXPECT_EQ(count(pixels_of(high), kBlue, RECT{0, 0, 40, 40}).inside, 40 * 40);
}

// While the desktop is locked nothing paints: contexts draw nothing and
// what is invalidated becomes due at the unlock; one lock at a time.
TEST_F(Paint, LockWindowUpdateHoldsPaintingBack) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  HWND other = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 50, 0, 40, 30);
  pump();
  // Done before locking, so the picture has a known colour that the red fill must fail to replace.
  fill_window(w, RGB(0, 0, 255));
  ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
  EXPECT_FALSE(LockWindowUpdate(w)) << "a second lock";
  fill_window(w, RGB(255, 0, 0));
  EXPECT_EQ(count(pixels_of(w), kRed, RECT{0, 0, 40, 30}).inside, 0) << "drawing is held back";
  const RECT part{5, 5, 15, 10};
  InvalidateRect(w, &part, TRUE);
  // The invalidation is remembered but not reported while the lock holds; after the unlock the
  // same rectangle appears.
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT));
  // Null releases the lock. It must come before the next lock, since a second one is refused while
  // the first is held.
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  RECT due{};
  ASSERT_TRUE(GetUpdateRect(w, &due, FALSE));
  EXPECT_EQ(due.left, 5);
  EXPECT_EQ(due.bottom, 10);
  // Locking one window leaves the others alone; the whole screen is
  // validated through a null window, in screen coordinates.
  ASSERT_TRUE(LockWindowUpdate(w));
  InvalidateRect(other, nullptr, FALSE);
  EXPECT_TRUE(GetUpdateRect(other, nullptr, FALSE));
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  // Large enough for both windows, which lie at 0..40 and 50..90. w still has the part that became
  // due at the unlock and other was invalidated just above, so both checks start from something to
  // validate.
  const RECT screen{0, 0, 200, 200};
  RedrawWindow(nullptr, &screen, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE));
}

// PeekMessageW's kinds pick among a posted message, a key and a paint.
TEST_F(Paint, PeekMessageLooksOnlyAtTheKindsAskedFor) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  pump();
  // Key messages go to the window with the focus. The pump() that follows drains what the change
  // of focus sends, so it cannot turn up in the cases.
  SetFocus(w);
  pump();
  // Puts one message of each kind in the queue: a paint, a posted message and a key.
  InvalidateRect(w, nullptr, FALSE);
  PostMessageW(w, WM_APP, 0, 0);
  plat::inject_key('A', true);
  struct Case {
    UINT kinds, want;
  };
  // With no kinds given, the posted message wins although the paint was asked for first. Where
  // both paint and input are allowed the key wins, as a paint comes after input.
  for (const Case& c : {Case{0, WM_APP}, Case{PM_QS_POSTMESSAGE, WM_APP}, Case{PM_QS_INPUT, WM_KEYDOWN},
                        Case{PM_QS_PAINT, WM_PAINT}, Case{PM_QS_PAINT | PM_QS_INPUT, WM_KEYDOWN}}) {
    MSG msg{};
    // PM_NOREMOVE leaves the queue as it is, so the five cases look at the same three messages.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | c.kinds)) << c.kinds;
    EXPECT_EQ(msg.message, c.want) << c.kinds;
  }
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT)) << "taken";
  // Pairs the key press injected above, so that the key is not left down for later tests.
  plat::inject_key('A', false);
  pump();
}

// Sends WM_PRINT with different flags and counts colours in a memory bitmap. The hook paints a
// colour for each window when asked for its client area: blue for the parent, green for the child
// and red for the hidden child.
TEST_F(Paint, PrintDrawsClientAndChildrenIntoAContext) {
  HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, parent);
  HWND hidden = windows_.make(painted_class(), WS_CHILD, 20, 20, 5, 5, parent);
  pump();
  t_answer = [&](HWND h, UINT message, WPARAM wparam, LPARAM, LRESULT& result) {
    if (message != WM_PRINTCLIENT) return false;
    HBRUSH b = CreateSolidBrush(h == parent ? RGB(0, 0, 255) : h == child ? RGB(0, 255, 0) : RGB(255, 0, 0));
    // As large as the parent, so the 100 green pixels expected show that the child's printing is
    // kept inside its own 10 x 10 square.
    const RECT all{0, 0, 30, 30};
    FillRect(reinterpret_cast<HDC>(wparam), &all, b);
    DeleteObject(b);
    result = 0;
    return true;
  };
  struct Case {
    LPARAM flags;
    bool hide_parent;
    // Expected pixel counts in the 30 x 30 bitmap: 900 when the parent prints alone, 800 blue and
    // 100 green when the child is printed over it. A hidden parent still prints unless
    // PRF_CHECKVISIBLE is given.
    int blue, green;
  } cases[] = {{PRF_CLIENT, false, 900, 0},
               {PRF_CLIENT | PRF_CHILDREN, false, 800, 100},
               {PRF_CLIENT | PRF_CHILDREN | PRF_CHECKVISIBLE, true, 0, 0},
               {PRF_CLIENT | PRF_NONCLIENT, true, 900, 0},
               {PRF_CHILDREN, false, 0, 0}};  // children get the same flags: no client either
  for (const Case& k : cases) {
    // Set in each round, because an earlier case may have hidden the parent.
    ShowWindow(parent, k.hide_parent ? SW_HIDE : SW_SHOWNA);
    HDC mem = CreateCompatibleDC(nullptr);
    // A new bitmap for each case keeps colours of the previous one out of the counts.
    HBITMAP bmp = CreateCompatibleBitmap(mem, 30, 30);
    HGDIOBJ old = SelectObject(mem, bmp);
    SendMessageW(parent, WM_PRINT, reinterpret_cast<WPARAM>(mem), k.flags);
    int blue = 0, green = 0, red = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const COLORREF c = GetPixel(mem, x, y);
        blue += c == RGB(0, 0, 255);
        green += c == RGB(0, 255, 0);
        red += c == RGB(255, 0, 0);
      }
    EXPECT_EQ(blue, k.blue) << k.flags;
    EXPECT_EQ(green, k.green) << k.flags;
    EXPECT_EQ(red, 0) << "hidden children are not printed";
    // A bitmap cannot be deleted properly while it is selected into a context, so the old one goes
    // back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  t_answer = nullptr;
  (void)hidden;
}

// Scrolls a window with a red stripe by 10 pixels and checks three effects: the pixels moved, the
// strip they left is due for painting, and the child window moved along.
TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 20);
  HWND child = windows_.make(painted_class(), WS_CHILD, 2, 2, 5, 5, w);
  pump();
  fill_window(w, RGB(255, 255, 255));
  HDC dc = GetDC(w);
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
  const RECT stripe{0, 0, 5, 20};
  FillRect(dc, &stripe, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
  ASSERT_TRUE(ScrollWindow(w, 10, 0, nullptr, nullptr));
  const auto p = pixels_of(w);
  // The stripe was 5 wide and 20 high, so 100 red pixels now lie at 10..15.
  EXPECT_EQ(count(p, kRed, RECT{10, 0, 15, 20}).inside, 100) << "moved right by 10";
  HRGN got = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(0, 0, 10, 20);
  GetUpdateRgn(w, got, FALSE);
  EXPECT_TRUE(EqualRgn(got, want)) << "the uncovered strip";
  RECT cr{};
  GetWindowRect(child, &cr);
  // The child began at 2. The parent sits at the screen's origin, so the screen coordinate reads 2
  // + 10 = 12 directly. The child is hidden and moves all the same.
  EXPECT_EQ(cr.left, 12) << "children move with a null rectangle";
  DeleteObject(got);
  DeleteObject(want);
}

// Gives a child an elliptic region and checks that drawing and hit testing both follow it, and
// that removing the region gives the corners back.
TEST_F(Paint, WindowRegionsClipDrawingAndHitTesting) {
  HWND parent = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 100, 100, 40, 40);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, parent);
  pump();
  // The parent does not clip its children, so the child's area turns white too and black can only
  // come from the fill through the shape.
  fill_window(parent, RGB(255, 255, 255));
  HRGN shape = CreateEllipticRgn(0, 0, 41, 41);
  // SetWindowRgn takes over the region handed to it, so the copy to compare with has to be made
  // before that call. CombineRgn needs an existing region as its target.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, shape, nullptr, RGN_COPY);
  EXPECT_EQ(SetWindowRgn(child, shape, FALSE), 1);
  EXPECT_EQ(GetObjectType(shape), 0u) << "the system keeps the region";
  fill_window(child, RGB(0, 0, 0));
  const auto p = pixels_of(parent);
  // Compares pixel by pixel: a pixel is black exactly when the copied region contains it, so
  // neither a spill over the edge nor a gap gets through.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(pixel(p, x, y) == kBlack, PtInRegion(copy, x, y) != 0) << x << "," << y;
  EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{1, 1}, 0), parent) << "outside the shape";
  EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{20, 20}, 0), child);
  // WindowFromPoint takes screen coordinates. The parent is at (100, 100), so these are the same
  // two points, (1, 1) and (20, 20), as above.
  EXPECT_EQ(WindowFromPoint(POINT{101, 101}), parent);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), child);
  HRGN back = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(child, back), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(back, copy));
  // A null region makes the child rectangular again, and its corner is hit once more.
  SetWindowRgn(child, nullptr, TRUE);
  EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{1, 1}, 0), child);
  DeleteObject(copy);
  DeleteObject(back);
}

// A 4 x 4 premultiplied picture in a section.
struct Source {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  // Points into the memory of bmp, so it is valid only until the bitmap is deleted. Tests write
  // single pixels through it.
  uint32_t* bits;
  Source(int w, int h, uint32_t v) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height asks for rows from the top down, so bits[y * w + x] is the pixel at (x,
    // y) and bits[0] the top left one.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    for (int i = 0; i < w * h; ++i) bits[i] = v;
    // The bitmap is selected for the lifetime of the object, so dc can be passed straight to
    // UpdateLayeredWindow.
    old = SelectObject(dc, bmp);
  }
  ~Source() {
    // The bitmap must be out of the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// The window is not handed to windows_, so the test that calls this destroys it with
// DestroyWindow.
HWND layered(DWORD ex) {
  return CreateWindowExW(ex, painted_class(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                         nullptr);
}

// Checks that windows without WS_EX_LAYERED are refused, then how a premultiplied picture and
// window-wide alpha read back as straight colour.
TEST_F(Paint, LayeredWindowsShowTheirPicture) {
  Source src(8, 6, 0x80402010);
  HWND plain = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE size{8, 6};
  POINT zero{0, 0};
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, &size, src.dc, &zero, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));

  HWND w = layered(WS_EX_LAYERED);
  ASSERT_NE(w, nullptr);
  // A fully transparent pixel at the top left, checked separately because no straight colour can
  // be worked out from alpha 0.
  src.bits[0] = 0x00000000;
  struct Case {
    BYTE constant;
    // Straight colour is the premultiplied one times 255 over alpha: in 0x80402010 red is 0x40 *
    // 255 / 0x80, about 0x80. The constant 128 scales only the alpha that is read back, 128 * 128
    // / 255, about 0x40, while the straight colour stays the same.
    uint32_t want;  // straight colour, alpha
  } cases[] = {{255, 0x80804020}, {128, 0x40804020}};
  for (const Case& k : cases) {
    blend.SourceConstantAlpha = k.constant;
    ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, nullptr, &size, src.dc, &zero, 0, &blend, ULW_ALPHA));
    const auto p = pixels_of(w);
    ASSERT_EQ(p.width, 8) << "resized to the picture";
    EXPECT_EQ(pixel(p, 0, 0), 0u) << "transparent stays transparent";
    // Walks the bytes blue, green, red, alpha. The tolerance of 2 leaves room for rounding in
    // multiplying and dividing by alpha.
    for (int sh = 0; sh < 32; sh += 8)
      EXPECT_NEAR(static_cast<int>((pixel(p, 3, 3) >> sh) & 0xFF), static_cast<int>((k.want >> sh) & 0xFF), 2)
          << "constant " << int(k.constant) << " byte " << sh / 8;
  }
  // Window-wide alpha keeps GDI painting as the picture.
  ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 100, LWA_ALPHA));
  // Ordinary GDI drawing now supplies the picture; the alpha of 100 is the 0x64 in the value
  // expected below.
  fill_window(w, RGB(0, 0, 255));
  EXPECT_EQ(pixel(pixels_of(w), 5, 5), 0x640000FFu);
  DestroyWindow(w);
}

// Reads a PNG with libpng as 8-bit RGBA.
bool read_png(const std::string& path, plat::Pixels& out, int& color_type) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so a damaged file ends in cleanup and
  // false instead of ending the program.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // Taken before the filler is added, so it tells what the file holds and not what the rows are
  // turned into.
  color_type = png_get_color_type(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  // Adds an opaque alpha byte after each RGB pixel, so both colour types give the four bytes a
  // pixel that the buffer is sized for. It must be set before png_read_update_info to take effect.
  if (color_type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  std::vector<png_byte> rows(static_cast<size_t>(out.width * out.height * 4));
  std::vector<png_bytep> ptrs(static_cast<size_t>(out.height));
  // The row pointers lead into the single block rows, which must therefore not be resized until
  // the image has been read.
  for (int y = 0; y < out.height; ++y) ptrs[static_cast<size_t>(y)] = rows.data() + y * out.width * 4;
  png_read_image(png, ptrs.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  out.argb.clear();
  // Turns the bytes R, G, B, A into 0xAARRGGBB: 40 20 10 80 becomes 0x80402010.
  for (size_t i = 0; i < rows.size(); i += 4)
    out.argb.push_back(static_cast<uint32_t>(rows[i + 3]) << 24 | rows[i] << 16 | rows[i + 1] << 8 | rows[i + 2]);
  return true;
}

// Saves three windows as PNG, reads each file back with libpng and compares it with window_pixels
// of the same window. Windows without alpha must be stored as RGB and the layered one as RGBA.
TEST_F(Paint, SnapshotsRoundTripThroughLibpng) {
  zvt::TempDir dir;
  HWND opaque = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 23, 17);
  HWND child = windows_.make(painted_class(), WS_CHILD | WS_VISIBLE, 3, 4, 9, 7, opaque);
  pump();
  HDC dc = GetDC(opaque);
  // Draws lines of changing colour and slope, so swapped channels or shifted rows would show. The
  // parent does not clip its child, so some lines cross it and its snapshot is not one flat colour
  // either.
  for (int i = 0; i < 17; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i * 15, 255 - i * 10, i * 7));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, i, nullptr);
    LineTo(dc, 23 - i, 16);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  ReleaseDC(opaque, dc);
  HWND see_through = layered(WS_EX_LAYERED);
  Source src(4, 4, 0x80402010);
  // Pixel (1, 1) becomes opaque and (2, 1) fully transparent among half-transparent ones, so the
  // file has to carry three kinds of alpha.
  src.bits[5] = 0xFF00FF00;
  src.bits[6] = 0;
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  POINT zero{0, 0};
  // A null size keeps the window at its 4 x 4, which matches the source.
  ASSERT_TRUE(UpdateLayeredWindow(see_through, nullptr, nullptr, nullptr, src.dc, &zero, 0, &blend, ULW_ALPHA));
  struct Case {
    HWND window;
    int color_type;
  } cases[] = {{opaque, PNG_COLOR_TYPE_RGB}, {child, PNG_COLOR_TYPE_RGB}, {see_through, PNG_COLOR_TYPE_RGBA}};
  for (const Case& k : cases) {
    const std::string path = dir.path() + "/shot.png";
    ASSERT_TRUE(plat::snapshot_png(k.window, true, path.c_str()));
    plat::Pixels want, got;
    // Called with the same second argument as snapshot_png, so both describe the same picture.
    ASSERT_TRUE(plat::window_pixels(k.window, true, want));
    int type = -1;
    ASSERT_TRUE(read_png(path, got, type));
    EXPECT_EQ(type, k.color_type);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.argb, want.argb);
  }
  // The handle is made from a number and not from a created window, and the call has to return
  // false.
  EXPECT_FALSE(plat::snapshot_png(reinterpret_cast<HWND>(uintptr_t{0xFFF2}), true, (dir.path() + "/x.png").c_str()));
  DestroyWindow(see_through);
}

}  // namespace

namespace {

using namespace wmt;

// Where the caret shows (inverted window colour) after each step on the
// virtual clock; the thread looks at its queue after every step.
TEST_F(Paint, CaretBlinksInItsWindow) {
  // Time now moves only through advance_clock, so the steps can hit a blink to the exact tick.
  plat::use_virtual_clock(true);
  HWND w = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
  HWND other = windows_.make(painted_class(), WS_POPUP | WS_VISIBLE, 50, 0, 40, 30);
  pump();
  // The caret inverts the colour and leaves alpha alone, hence the mask without its top byte.
  const uint32_t paper = sys_pixel(COLOR_WINDOW), inverted = paper ^ 0x00FFFFFF;
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(5, 6));
  // The 2 x 10 caret at (5, 6) covers 5..7 across and 6..16 down; moved to (20, 3) it covers
  // 20..22 and 3..13.
  const RECT none{0, 0, 0, 0}, first{5, 6, 7, 16}, moved{20, 3, 22, 13};
  // The steps build on each other and cannot be reordered. The period is 530 ticks, so 529 changes
  // nothing and 1 more turns the caret off. Hides are counted: after two of them one ShowCaret is
  // not enough and the second brings it back.
  struct Step {
    const char* what;
    std::function<void()> act;
    RECT shown;
  } steps[] = {
      {"created hidden", [] {}, none},
      {"shown", [&] { ShowCaret(w); }, first},
      {"a period less a tick", [] { plat::advance_clock(529); }, first},
      {"blinks off", [] { plat::advance_clock(1); }, none},
      {"blinks on", [] { plat::advance_clock(530); }, first},
      {"hidden twice", [&] { HideCaret(w), HideCaret(nullptr); }, none},
      {"shown once of two", [&] { ShowCaret(w); }, none},
      {"no blink while hidden", [] { plat::advance_clock(530); }, none},
      {"shown again", [&] { ShowCaret(nullptr); }, first},
      {"painting hides it meanwhile", [&] { InvalidateRect(w, nullptr, TRUE); }, first},
      {"moved, on at once", [&] { SetCaretPos(20, 3); }, moved},
      {"a shorter blink", [] { SetCaretBlinkTime(100), plat::advance_clock(100); }, none},
      {"another window: not this caret's", [&] { ShowCaret(other), HideCaret(other); }, none},
      {"destroyed", [] { plat::advance_clock(100), DestroyCaret(); }, none},
  };
  for (const Step& s : steps) {
    s.act();
    pump();
    const auto p = pixels_of(w);
    const RECT& r = s.shown;
    // 2 x 10 = 20 for a visible caret and 0 for none, in which case the whole window must be plain
    // paper.
    const int area = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(count(p, inverted, r).inside, area) << s.what;
    // Together with the count above this accounts for all 1200 pixels, so a trace of the caret
    // left at an earlier place would be noticed.
    EXPECT_EQ(count(p, paper, r).outside, 40 * 30 - area) << s.what;
  }
  // The blink time was changed to 100 in a step above and outlives the caret, so it is put back.
  SetCaretBlinkTime(530);
  POINT pt;
  EXPECT_FALSE(GetCaretPos(&pt));
  EXPECT_EQ(GetCaretBlinkTime(), 530u);

  // One caret a thread: a new one takes the old one's place; a bitmap
  // caret XORs its pixels.
  ASSERT_TRUE(CreateCaret(w, nullptr, 3, 3));
  ShowCaret(w);
  // Eight pixels for the 4 x 2 bitmap below, white with alpha 0: XOR with them inverts the colour
  // and keeps the window's alpha.
  const std::vector<uint32_t> white(8, 0x00FFFFFF);
  HBITMAP shape = CreateBitmap(4, 2, 1, 32, white.data());
  // With a bitmap the caret takes its size from it, so the width and height given here are 0.
  ASSERT_TRUE(CreateCaret(other, shape, 0, 0));
  DeleteObject(shape);  // the caret keeps a copy
  ASSERT_TRUE(ShowCaret(other));
  // The thread's caret now belongs to other, so showing it for w fails.
  EXPECT_FALSE(ShowCaret(w));
  pump();
  // With an empty rectangle the whole window counts as outside: the old caret has gone from w
  // without a trace.
  EXPECT_EQ(count(pixels_of(w), paper, RECT{0, 0, 0, 0}).outside, 40 * 30);
  EXPECT_EQ(count(pixels_of(other), inverted, RECT{0, 0, 4, 2}).inside, 8);
  EXPECT_EQ(count(pixels_of(other), paper, RECT{0, 0, 4, 2}).outside, 40 * 30 - 8);
  EXPECT_TRUE(DestroyCaret());
}

}  // namespace
