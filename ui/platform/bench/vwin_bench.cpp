// A host with 400 virtual children against a parent with 400 real child
// windows of the same layout, on the platform's window manager: the child
// under each of 10,000 points, and one full repaint.
#include <benchmark/benchmark.h>

#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace {

// Builds two hosts with the same 20 by 20 grid of children, one with virtual children and one with
// real windows, and times hit tests and full repaints on each. One child procedure serves both
// kinds, so they differ in how messages reach it and not in what is drawn. The hosts are made on
// first use and kept, so the hit test and the repaint of a kind share one.
constexpr int kColumns = 20, kRows = 20, kWidth = 40, kHeight = 30, kGap = 2;
// 20 * (40 + 2) = 840 wide and 20 * (30 + 2) = 640 high.
constexpr int kHostWidth = kColumns * (kWidth + kGap), kHostHeight = kRows * (kHeight + kGap);

void fill(HDC dc, const RECT& r) {
  // Made once and kept, so creating a brush is not part of the repaint time.
  static HBRUSH brush = CreateSolidBrush(RGB(30, 120, 200));
  FillRect(dc, &r, brush);
}

LRESULT child_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  RECT r{};
  // The route of a virtual child: the device context comes in wparam, and the rectangle from the
  // toolkit's record. A real child goes through WM_PAINT below with its client rectangle, which
  // starts at 0, 0.
  if (message == WM_PRINTCLIENT) {
    _uint_vwin_get_rect(w, &r);
    fill(reinterpret_cast<HDC>(wparam), r);
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    GetClientRect(w, &r);
    fill(dc, r);
    EndPaint(w, &ps);
    return 0;
  }
  // Reports the background as erased, so no second fill is timed.
  if (message == WM_ERASEBKGND) return 1;
  // A record exists for a virtual child only, so it decides which default procedure gets the
  // message.
  return _uint_vwin_record(w) != nullptr ? _uint_vwin_default_proc(w, message, wparam, lparam)
                                         : DefWindowProcW(w, message, wparam, lparam);
}

LRESULT host_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // The toolkit sees each message first, since the host's messages are what drive the virtual
  // children. A nonzero return means the message is dealt with and result is the answer.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  RECT r{};
  if (message == WM_PRINTCLIENT) {
    GetClientRect(w, &r);
    fill(reinterpret_cast<HDC>(wparam), r);
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    GetClientRect(w, &r);
    fill(dc, r);
    EndPaint(w, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, message, wparam, lparam);
}

struct Layout {
  HWND host = nullptr;
  std::vector<HWND> children;
};

Layout& layout(bool virtual_children) {
  static Layout made[2];
  // Slot 1 is the virtual layout and slot 0 the real one; a host that is set means the slot is
  // already built.
  Layout& l = made[virtual_children ? 1 : 0];
  if (l.host != nullptr) return l;
  // A static initializer, so the two classes are registered once although two layouts are built.
  static const bool registered = [] {
    WNDCLASSW host{};
    host.lpfnWndProc = host_proc;
    host.lpszClassName = u"BenchHost";
    RegisterClassW(&host);
    WNDCLASSW child{};
    child.lpfnWndProc = child_proc;
    child.lpszClassName = u"BenchChild";
    RegisterClassW(&child);
    return true;
  }();
  (void)registered;
  // WS_CLIPCHILDREN keeps the host's own fill off the areas of real child windows.
  l.host = CreateWindowExW(0, u"BenchHost", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kHostWidth,
                           kHostHeight, nullptr, nullptr, _uint_get_instance(), nullptr);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Row 2, column 3 lands at x = 3 * 42 = 126 and y = 2 * 32 = 64.
      const int x = column * (kWidth + kGap), y = row * (kHeight + kGap);
      const DWORD style = WS_CHILD | WS_VISIBLE;
      l.children.push_back(virtual_children
                               ? _uint_vwin_create_window(u"BenchChild", u"", style, x, y, kWidth, kHeight, l.host,
                                                          nullptr, _uint_get_instance(), nullptr)
                               : CreateWindowExW(0, u"BenchChild", u"", style, x, y, kWidth, kHeight, l.host,
                                                 nullptr, _uint_get_instance(), nullptr));
    }
  }
  return l;
}

// A fixed seed gives both hit tests the same points on each run. The unsigned arithmetic wraps by
// design, and the shift drops the low bits, which repeat quickly in such a generator. About one
// point in nine falls in a gap between children, so misses are timed too.
std::vector<POINT> points() {
  std::vector<POINT> out;
  unsigned seed = 12345;
  for (int k = 0; k < 10000; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kHostWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % kHostHeight);
    out.push_back(POINT{x, y});
  }
  return out;
}

void BM_HitTestVirtual(benchmark::State& state) {
  const Layout& l = layout(true);
  const std::vector<POINT> at = points();
  for (auto _ : state) {
    for (const POINT& p : at) benchmark::DoNotOptimize(_uint_vwin_child_from_point(l.host, p.x, p.y, CWP_SKIPINVISIBLE));
  }
}

void BM_HitTestReal(benchmark::State& state) {
  const Layout& l = layout(false);
  const std::vector<POINT> at = points();
  for (auto _ : state) {
    for (const POINT& p : at) benchmark::DoNotOptimize(ChildWindowFromPointEx(l.host, p, CWP_SKIPINVISIBLE));
  }
}

void BM_RepaintVirtual(benchmark::State& state) {
  const Layout& l = layout(true);
  // RDW_UPDATENOW paints before the call returns; without it the loop would time little more than
  // the marking of the area.
  for (auto _ : state) RedrawWindow(l.host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void BM_RepaintReal(benchmark::State& state) {
  const Layout& l = layout(false);
  for (auto _ : state) RedrawWindow(l.host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BENCHMARK(BM_HitTestVirtual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestReal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintVirtual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintReal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
