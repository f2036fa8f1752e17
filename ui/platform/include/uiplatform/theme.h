// The theme library (UXTHEME, the platform's theme functions over the
// desktop's GTK theme) and the desktop window manager's library (DWMAPI,
// the platform's composition query alone), loaded on first use; each
// wrapper gives a fixed fallback when its function is missing or the
// application is not themed.
#pragma once

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/uxtheme.h"
#include "plat/window.h"

using HPAINTBUFFER = HANDLE;
using HANIMATIONBUFFER = HANDLE;

struct BP_ANIMATIONPARAMS {
  DWORD cbSize, dwFlags;
  int style;
  DWORD dwDuration;
};
struct BP_PAINTPARAMS;

/// 1 on the first call when UXTHEME loaded, later IsAppThemed's answer; 0
/// when the load failed (tried once).
int _uint_ux_load();

HTHEME _uint_ux_open_theme_data(HWND window, LPCWSTR classes);
HRESULT _uint_ux_close_theme_data(HTHEME theme);
HRESULT _uint_ux_draw_theme_background(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
HRESULT _uint_ux_draw_theme_text(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                                 LPRECT rect, const DTTOPTS* options);
HRESULT _uint_ux_get_theme_background_content_rect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                                   LPRECT content);
HRESULT _uint_ux_get_theme_background_extent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                             LPRECT extent);
HRESULT _uint_ux_get_theme_background_region(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             HRGN* region);
HRESULT _uint_ux_get_theme_color(HTHEME theme, int part, int state, int property, COLORREF* color);
HRESULT _uint_ux_get_theme_enum_value(HTHEME theme, int part, int state, int property, int* value);
HRESULT _uint_ux_get_theme_font(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTW* font);
HRESULT _uint_ux_get_theme_int(HTHEME theme, int part, int state, int property, int* value);
HRESULT _uint_ux_get_theme_margins(HTHEME theme, HDC dc, int part, int state, int property, const RECT* rect,
                                   MARGINS* margins);
HRESULT _uint_ux_get_theme_part_size(HTHEME theme, HDC dc, int part, int state, const RECT* rect, int size_kind,
                                     SIZE* size);
HRESULT _uint_ux_get_theme_text_extent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length,
                                       DWORD flags, const RECT* bounds, LPRECT extent);
HRESULT _uint_ux_get_theme_transition_duration(HTHEME theme, int part, int from, int to, int property,
                                               DWORD* duration);
HRESULT _uint_ux_get_current_theme_name(LPWSTR file, int file_chars, LPWSTR color, int color_chars, LPWSTR size,
                                        int size_chars);
HRESULT _uint_ux_hit_test_theme_background(HTHEME theme, HDC dc, int part, int state, DWORD options,
                                           const RECT* rect, HRGN region, POINT test, WORD* hit);
BOOL _uint_ux_is_theme_active();
BOOL _uint_ux_is_theme_background_partially_transparent(HTHEME theme, int part, int state);
BOOL _uint_ux_is_theme_part_defined(HTHEME theme, int part, int state);
HRESULT _uint_ux_buffered_paint_init();
HANIMATIONBUFFER _uint_ux_begin_buffered_animation(HWND window, HDC target, const RECT* rect, int format,
                                                   BP_PAINTPARAMS* paint, BP_ANIMATIONPARAMS* animation,
                                                   HDC* from, HDC* to);
HRESULT _uint_ux_end_buffered_animation(HANIMATIONBUFFER buffer, BOOL update_target);
BOOL _uint_ux_buffered_paint_render_animation(HWND window, HDC dc);
HRESULT _uint_ux_stop_all_animations(HWND window);
HRESULT _uint_ux_dwm_is_composition_enabled(BOOL* enabled);
HRESULT _uint_ux_dwm_extend_frame(HWND window, const MARGINS* margins);
HRESULT _uint_ux_dwm_set_window_attribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);
BOOL _uint_ux_dwm_def_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
