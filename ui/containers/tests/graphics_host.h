// A graphics engine of the test's own, bound by name as the CAD host binds
// its engine: it paints a known picture in a window of its own inside the
// window it is given (when asked to), and keeps every pointer record it is
// handed, byte for byte, and what its touch highlight is asked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicontainers/zglwindow.h"

namespace graphics_host {

// The picture: magenta.
constexpr COLORREF kPicture = RGB(255, 0, 255);

struct state {
  std::vector<std::string> calls;
  std::vector<std::array<uint8_t, UI_ZGL_EVENT_SIZE>> records;
  bool page = false;          // paints in a window of its own
  int double_buffered = -1;   // what it leaves in DoubleBuffered (-1 keeps it)
  HWND window = nullptr;      // the window it was given
  HWND page_window = nullptr;
  int handles = 0;
  bool image = false;         // gives its background picture (else refuses)
  std::vector<std::string> image_calls;
  std::vector<int> highlights;  // what its touch highlight was asked, in order
};
inline state& host() {
  static state s;
  return s;
}

inline LRESULT page_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT r{};
    GetClientRect(w, &r);
    HBRUSH b = CreateSolidBrush(kPicture);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

inline HWND make_page(HWND parent, int width, int height) {
  static ATOM atom = 0;
  if (atom == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = page_proc;
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(u"TestGraphicsPage");
    atom = RegisterClassW(&wc);
  }
  return CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr,
                         WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, nullptr, nullptr, nullptr);
}

inline int create(void** handle, void* /*instance*/, void* window, int x, int y, int width, int height,
                  const char* name, DBHandle /*component*/, int* double_buffered, double scale) {
  host().calls.push_back("create " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                         " " + std::to_string(height) + " " + name + " buffered " +
                         std::to_string(*double_buffered) + " scale " + std::to_string(static_cast<int>(scale * 100)));
  if (host().double_buffered >= 0) *double_buffered = host().double_buffered;
  host().window = static_cast<HWND>(window);
  if (host().page && window != reinterpret_cast<void*>(1))
    host().page_window = make_page(static_cast<HWND>(window), width, height);
  *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(0x2000 + ++host().handles));
  return 0;
}
inline int destroy(void*) {
  host().calls.push_back("destroy");
  if (host().page_window != nullptr) DestroyWindow(host().page_window);
  host().page_window = nullptr;
  return 0;
}
inline int resize(void*, int x, int y, int width, int height) {
  host().calls.push_back("resize " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                         std::to_string(height));
  if (host().page_window != nullptr) SetWindowPos(host().page_window, nullptr, 0, 0, width, height, SWP_NOZORDER);
  return 0;
}
inline int mouse(void*, const uint8_t* event) {
  std::array<uint8_t, UI_ZGL_EVENT_SIZE> copy{};
  for (size_t i = 0; i < copy.size(); ++i) copy[i] = event[i];
  host().records.push_back(copy);
  return 0;
}

// The highlight of what a touch presses: 7 for a new one.
inline int highlight(int id) {
  host().highlights.push_back(id);
  return id == 0 ? 7 : -1;
}

// The background picture: cyan, its alpha left 0 for the toolkit to set.
constexpr uint32_t kImagePixel = 0x0000FFFFu;

inline std::string area_text(const int* a) {
  return std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]) + " " + std::to_string(a[3]);
}
inline int image(void*, const int* size, const int* wanted, const int* requested, void** pixels) {
  host().image_calls.push_back("size " + std::to_string(size[0]) + " " + std::to_string(size[1]) + " wanted " +
                               area_text(wanted) + " requested " + area_text(requested));
  if (!host().image) return 1;
  const size_t n = static_cast<size_t>(requested[2] - requested[0] + 1) * (requested[3] - requested[1] + 1);
  auto* out = static_cast<uint32_t*>(getmem(n * 4));
  for (size_t i = 0; i < n; ++i) out[i] = kImagePixel;
  *pixels = out;
  return 0;
}

/// Binds the engine once per process, before the first ZGLWindow.
inline void bind_all() {
  zel_bind("ZGLWindowUICreate", reinterpret_cast<zel_function>(create));
  zel_bind("ZGLWindowUIDestroy", reinterpret_cast<zel_function>(destroy));
  zel_bind("ZGLWindowUIResize", reinterpret_cast<zel_function>(resize));
  zel_bind("ZGLWindowUIMouseCB", reinterpret_cast<zel_function>(mouse));
  zel_bind("ZGLWindowUIGetBGImage", reinterpret_cast<zel_function>(image));
  zel_bind("put_oa_sel_prhl", reinterpret_cast<zel_function>(highlight));
}

// A field of a record, read by its offset, little-endian.
inline uint32_t u32(const std::array<uint8_t, UI_ZGL_EVENT_SIZE>& r, size_t at) {
  return static_cast<uint32_t>(r[at]) | (static_cast<uint32_t>(r[at + 1]) << 8) |
         (static_cast<uint32_t>(r[at + 2]) << 16) | (static_cast<uint32_t>(r[at + 3]) << 24);
}
inline double f64(const std::array<uint8_t, UI_ZGL_EVENT_SIZE>& r, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(r[at + i]) << (8 * i);
  double d = 0;
  static_assert(sizeof d == sizeof v);
  __builtin_memcpy(&d, &v, sizeof d);
  return d;
}

}  // namespace graphics_host
