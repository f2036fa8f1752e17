// With the desktop's theme off (UI_NO_THEME) the theme library loads but
// the application is not themed, so the composition library's functions
// are not reached either: after the first call every wrapper answers its
// fallback.
#include <gtest/gtest.h>

#include "plat/env.h"
#include "uiplatform/theme.h"

namespace {

TEST(Theme, UnthemedEveryWrapperFallsBack) {
  SetEnvironmentVariableA("UI_NO_THEME", "1");
  // The first call (which answers 1, the library loaded) may have come
  // from an earlier test of this process.
  _uint_ux_load();
  EXPECT_EQ(_uint_ux_load(), 0) << "the platform's library says the application is not themed";
  RECT r{0, 0, 10, 10};
  int value = 7;
  COLORREF color = 0;
  BOOL enabled = TRUE;
  LRESULT result = 0;
  DTTOPTS glow{};
  glow.dwFlags = 1;
  const MARGINS margins{};
  EXPECT_EQ(_uint_ux_open_theme_data(nullptr, u"BUTTON"), nullptr);
  const HRESULT handle_fallbacks[] = {
      _uint_ux_close_theme_data(nullptr),
      _uint_ux_draw_theme_background(nullptr, nullptr, 1, 1, &r, nullptr),
      _uint_ux_draw_theme_text(nullptr, nullptr, 1, 1, u"x", 1, 0, &r, nullptr),
      _uint_ux_draw_theme_text(nullptr, nullptr, 1, 1, u"x", 1, 0, &r, &glow),
      _uint_ux_get_theme_color(nullptr, 1, 1, 3803, &color),
      _uint_ux_get_theme_int(nullptr, 1, 1, 2403, &value),
      _uint_ux_get_theme_part_size(nullptr, nullptr, 1, 1, &r, 1, nullptr),
      _uint_ux_buffered_paint_init(),
      _uint_ux_end_buffered_animation(nullptr, TRUE),
      _uint_ux_stop_all_animations(nullptr),
  };
  for (HRESULT h : handle_fallbacks) EXPECT_EQ(h, E_HANDLE);
  EXPECT_EQ(value, 7) << "outputs are left alone";
  EXPECT_EQ(_uint_ux_is_theme_active(), FALSE);
  EXPECT_EQ(_uint_ux_is_theme_part_defined(nullptr, 1, 1), FALSE);
  EXPECT_EQ(_uint_ux_begin_buffered_animation(nullptr, nullptr, &r, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(_uint_ux_dwm_is_composition_enabled(&enabled), E_NOINTERFACE);
  EXPECT_EQ(enabled, TRUE);
  EXPECT_EQ(_uint_ux_dwm_extend_frame(nullptr, &margins), E_NOINTERFACE);
  EXPECT_EQ(_uint_ux_dwm_set_window_attribute(nullptr, 2, &value, sizeof value), E_NOINTERFACE);
  EXPECT_EQ(_uint_ux_dwm_def_window_proc(nullptr, 0, 0, 0, &result), FALSE);
  EXPECT_EQ(_uint_ux_load(), 0);
}

}  // namespace
