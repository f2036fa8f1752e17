// A fixture for the drawing tests: the Windows display type, windows of a
// class whose paint handler a test may set, and readers of the pictures.
// A failing test leaves a PNG of what it looked at in its working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "uikernel/event_loop.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"

constexpr int kRed = 0x010000FF;
constexpr int kGreen = 0x0100FF00;
constexpr int kBlue = 0x01FF0000;

class GrWindowTest : public ::testing::Test {
 public:
  /// What a window of the fixture does with WM_PAINT and WM_PRINT (none:
  /// the default handling).
  static std::function<void(HWND, UINT, WPARAM)>& paint_handler() {
    static std::function<void(HWND, UINT, WPARAM)> h;
    return h;
  }

  void SetUp() override {
    paint_handler() = nullptr;
    _uint_set_instance(instance());
    _uint_set_main_thread_id(GetCurrentThreadId());
    _ui_set_display_type(2);
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = proc;
      wc.hInstance = instance();
      wc.lpszClassName = u"GrTestWindow";
      return _uint_register_class(&wc);
    }();
    atom_ = atom;
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    for (HWND w : created_) DestroyWindow(w);
    paint_handler() = nullptr;
    _ui_set_display_type(0);
  }

  static HINSTANCE instance() {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x6100));
  }

  HWND top_window(int width, int height) {
    HWND w = CreateWindowExW(0, MAKEINTATOM(atom_), nullptr, WS_POPUP | WS_VISIBLE, 10, 10, width,
                             height, nullptr, nullptr, instance(), nullptr);
    created_.insert(created_.begin(), w);
    return w;
  }
  HWND child_window(HWND parent, int x, int y, int width, int height) {
    HWND w = CreateWindowExW(0, MAKEINTATOM(atom_), nullptr, WS_CHILD | WS_VISIBLE, x, y, width,
                             height, parent, nullptr, instance(), nullptr);
    created_.insert(created_.begin(), w);
    return w;
  }

  /// The client area as 0xAARRGGBB, rows top-down.
  static std::vector<uint32_t> pixels(HWND w) {
    plat::Pixels p;
    EXPECT_TRUE(plat::window_pixels(w, false, p));
    return p.argb;
  }
  static void* section_bits(HBITMAP bitmap) {
    DIBSECTION ds{};
    if (GetObjectW(bitmap, sizeof ds, &ds) < static_cast<int>(sizeof ds)) return nullptr;
    return ds.dsBm.bmBits;
  }
  static std::vector<uint32_t> section_pixels(HBITMAP bitmap, int width, int height) {
    const auto* bits = static_cast<const uint32_t*>(section_bits(bitmap));
    EXPECT_NE(bits, nullptr);
    if (bits == nullptr) return {};
    return std::vector<uint32_t>(bits,
                                 bits + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  static int count_color(const std::vector<uint32_t>& px, uint32_t argb) {
    int n = 0;
    for (uint32_t p : px) n += p == argb ? 1 : 0;
    return n;
  }
  static int count_alpha(const std::vector<uint32_t>& px, uint32_t alpha) {
    int n = 0;
    for (uint32_t p : px) n += (p >> 24) == alpha ? 1 : 0;
    return n;
  }
  /// A 32-bit offscreen picture, made with a window's context as reference.
  static ui_gc_t offscreen32(HWND w, int width, int height) {
    ui_gc_t win{}, off{};
    EXPECT_EQ(_ui_gr_open_window_gc(w, 0, &win), 0);
    ui_gc_t deep = win;
    deep.depth = 32;
    EXPECT_EQ(_ui_gr_create_offscreen(&deep, width, height, &off), 0);
    EXPECT_EQ(off.depth, 32);
    _ui_gr_close_gc(&win);
    return off;
  }

  /// In the test's working folder.
  static std::string failure_path(const char* name) {
    return std::string("gr_test_") + name + ".png";
  }
  /// A picture of a section shown in a window of its size, as a PNG.
  void save_on_failure(const std::vector<uint32_t>& px, int width, int height, const char* name) {
    if (!HasFailure()) return;
    HWND w = top_window(width, height);
    HDC dc = GetDC(w);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t p = px[static_cast<size_t>(y * width + x)];
        SetPixelV(dc, x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    }
    ReleaseDC(w, dc);
    plat::snapshot_png(w, false, failure_path(name).c_str());
  }
  void snapshot_on_failure(HWND w, const char* name) {
    if (HasFailure()) plat::snapshot_png(w, false, failure_path(name).c_str());
  }

  /// Dispatches what the queue holds.
  static void drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }

 private:
  static LRESULT proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    if ((message == WM_PAINT || message == WM_PRINT) && paint_handler()) {
      paint_handler()(w, message, wparam);
      return 0;
    }
    return DefWindowProcW(w, message, wparam, lparam);
  }

  ATOM atom_ = 0;
  std::vector<HWND> created_;
};
