// The styles' tests' fixture: the kernel's colour and image databases, the
// platform's colours on the drawing display type, options the test sets,
// and a 32-bit surface whose pixels a test reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uistyles/image_formats.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace style_tests {

inline std::map<std::string, std::string>& options() {
  static std::map<std::string, std::string> o;
  return o;
}
inline const char* option(const char* name) {
  if (std::strcmp(name, "UI_MSG_AUDIENCE") == 0) return "HOOKWORM";
  const auto it = options().find(name);
  return it != options().end() ? it->second.c_str() : nullptr;
}

/// A 32-bit surface and a graphic context on it.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  ui_gc_t gc{};
  Surface(int w, int h, uint32_t fill = 0x00FFFFFF) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = plat::top_down_section(dc, w, h, &bits);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
    gc = _ui_gr_template();
    _ui_gr_open_dc_gc(nullptr, dc, &gc);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  /// 0xRRGGBB.
  uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
  bool untouched(uint32_t fill = 0xFFFFFF) const {
    for (int i = 0; i < width * height; ++i) {
      if ((bits[i] & 0xFFFFFF) != fill) return false;
    }
    return true;
  }
};

/// The 0xRRGGBB a toolkit colour is drawn in.
/// A cursor's hot spot {x, y}, {-1, -1} when it is no cursor.
inline std::vector<int> hot_spot_of(HCURSOR cursor) {
  ICONINFO info{};
  if (cursor == nullptr || GetIconInfo(cursor, &info) == FALSE) return {-1, -1};
  DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  return {static_cast<int>(info.xHotspot), static_cast<int>(info.yHotspot)};
}

inline uint32_t rgb_of(int color) {
  const COLORREF c = _ui_color_to_rgb(color);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class StyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options().clear();
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_color_db(kernel), 0);
    ASSERT_EQ(_ui_krn_init_image_db(kernel), 0);
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = option;
    saved_ = ui_platform_upcalls_install(rows);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    _uint_set_main_thread_id(GetCurrentThreadId());
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_color_init_system(), 0);
  }
  void TearDown() override {
    _ui_style_terminate();
    _ui_image_terminate();
    _ui_color_reset();
    _ui_set_display_type(saved_type_);
    db_terminate();
    ui_platform_upcalls_install(saved_);
  }
  /// Starts the manager quietly; what it said.
  static std::string init(int look = 5) {
    zvt::CaptureStd said(2);
    EXPECT_EQ(_ui_style_init(look), 0);
    return said.text();
  }
  /// An RGBA image of w x h whose pixels are given as 0xRRGGBBAA.
  static DBHandle rgba_image(const char* name, int w, int h, const std::vector<uint32_t>& px) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : px) {
      for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<uint8_t>(p >> s));
    }
    ui_image_desc_t d{0x17, w, h, 32, -1, -1, bytes.data()};
    EXPECT_EQ(_ui_image_make(name, &d, nullptr), 0);
    return _ui_krn_image_find(name);
  }
  ui_platform_upcalls saved_{};
  int saved_type_ = 0;
};

// The measuring tests: the system's fonts on the display type of the case.
class MeasuringTest : public StyleTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    _ui_set_display_type(GetParam());
    const DBHandle ui = db_subkey_by_name(DB_ROOT_KEY, "UI");
    ASSERT_EQ(_ui_krn_init_font_db(db_subkey_by_name(ui, "UI_KERNEL")), 0);
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_font_init_system(), 0);
  }
  void TearDown() override {
    _ui_font_terminate();
    StyleTest::TearDown();
  }
};

}  // namespace style_tests
