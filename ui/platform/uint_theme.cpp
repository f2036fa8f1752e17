// The theme and composition libraries, loaded at run time once; every
// wrapper calls its function when the load succeeded, the application is
// themed and the function was found, else answers its fallback.
#include <iterator>

#include "plat/module.h"
#include "uiplatform/theme.h"

namespace {

// The functions by name, in the order they are resolved.
enum fn : int {
  // Each value indexes both kNames and g_fn, and load() walks the values in three ranges: below
  // kRequired, up to kThemeCount, and up to kCount. A new function has to go into the range of its
  // library and need, with its name at the same place in kNames.
  kOpenThemeData, kCloseThemeData, kDrawThemeBackground, kDrawThemeText,
  kGetThemeBackgroundContentRect, kGetThemeBackgroundExtent, kGetThemeColor, kGetThemeFont,
  kGetThemeInt, kGetThemeEnumValue, kGetThemeMargins, kGetThemePartSize, kGetThemeTextExtent,
  kGetThemeBackgroundRegion, kHitTestThemeBackground, kIsAppThemed, kIsThemeActive, kIsThemePartDefined,
  kIsThemeBackgroundPartiallyTransparent, kGetCurrentThemeName,
  kRequired,  // the ones above must all be present; the wrappers call nothing else of the first set
  // The marker takes no slot of its own: kRequired and kDrawThemeEdge are both 20, so the required
  // range is 0 to 19 and the optional one starts right here.
  kDrawThemeEdge = kRequired, kGetThemeSysColor, kGetThemeSysFont, kGetThemeDocumentationProperty,
  kBufferedPaintInit, kBufferedPaintUnInit, kBeginBufferedPaint, kEndBufferedPaint,
  kGetBufferedPaintTargetRect, kGetBufferedPaintTargetDC, kGetBufferedPaintDC, kGetBufferedPaintBits,
  kBufferedPaintClear, kBufferedPaintSetAlpha, kBufferedPaintStopAllAnimations, kBeginBufferedAnimation,
  kEndBufferedAnimation, kBufferedPaintRenderAnimation, kDrawThemeTextEx, kGetThemeBitmap,
  kGetThemeTransitionDuration,
  kThemeCount,
  // From here on the functions come from the composition library. kThemeCount shares its value,
  // 41, with the first of them, so one loop ends where the next begins.
  kDwmIsCompositionEnabled = kThemeCount, kDwmGetColorizationColor, kDwmEnableBlurBehindWindow,
  kDwmExtendFrameIntoClientArea, kDwmGetWindowAttribute, kDwmSetWindowAttribute, kDwmDefWindowProc,
  kCount
};

// The order must match the enumeration exactly. Two names swapped would still resolve, but each
// wrapper would then call the other's function through a pointer of the wrong type.
const char* const kNames[kCount] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText",
    "GetThemeBackgroundContentRect", "GetThemeBackgroundExtent", "GetThemeColor",
    "GetThemeFont", "GetThemeInt", "GetThemeEnumValue", "GetThemeMargins", "GetThemePartSize",
    "GetThemeTextExtent", "GetThemeBackgroundRegion", "HitTestThemeBackground", "IsAppThemed", "IsThemeActive",
    "IsThemePartDefined", "IsThemeBackgroundPartiallyTransparent", "GetCurrentThemeName",
    "DrawThemeEdge", "GetThemeSysColor", "GetThemeSysFont", "GetThemeDocumentationProperty", "BufferedPaintInit", "BufferedPaintUnInit", "BeginBufferedPaint",
    "EndBufferedPaint", "GetBufferedPaintTargetRect", "GetBufferedPaintTargetDC", "GetBufferedPaintDC",
    "GetBufferedPaintBits", "BufferedPaintClear", "BufferedPaintSetAlpha", "BufferedPaintStopAllAnimations",
    "BeginBufferedAnimation", "EndBufferedAnimation", "BufferedPaintRenderAnimation", "DrawThemeTextEx",
    "GetThemeBitmap", "GetThemeTransitionDuration", "DwmIsCompositionEnabled", "DwmGetColorizationColor",
    "DwmEnableBlurBehindWindow", "DwmExtendFrameIntoClientArea", "DwmGetWindowAttribute",
    "DwmSetWindowAttribute", "DwmDefWindowProc"};
static_assert(std::size(kNames) == kCount);

// A null slot means the function was not found or nothing is loaded; usable() passes that null on
// and the wrapper answers its fallback.
FARPROC g_fn[kCount] = {};
// Set before the first attempt and never reset, so a failed load is not repeated on later calls.
bool g_tried = false;
bool g_loaded = false;

// Succeeds when the theme library and all of its required functions are there. Neither the
// optional functions nor the composition library can make it fail. On success the libraries are
// never freed, because g_fn points into them.
bool load() {
  HMODULE theme = LoadLibraryW(u"UXTHEME");
  if (theme == nullptr) return false;
  for (int i = 0; i < kRequired; ++i) {
    g_fn[i] = GetProcAddress(theme, kNames[i]);
    if (g_fn[i] == nullptr) {
      // All slots are cleared before the library goes, so that no pointer into an unloaded module
      // stays behind.
      for (FARPROC& f : g_fn) f = nullptr;
      FreeLibrary(theme);
      return false;
    }
  }
  // A null result is stored as it is: an optional function the system lacks costs just its own
  // wrapper.
  for (int i = kRequired; i < kThemeCount; ++i) g_fn[i] = GetProcAddress(theme, kNames[i]);
  // Without this library its slots keep their null, so the composition wrappers answer their
  // fallback while theming goes on working.
  if (HMODULE dwm = LoadLibraryW(u"DWMAPI"); dwm != nullptr) {
    for (int i = kThemeCount; i < kCount; ++i) g_fn[i] = GetProcAddress(dwm, kNames[i]);
  }
  return true;
}

// The function when the application is themed, else null.
template <typename F>
F usable(fn which) {
  // F must be the exact type of the function in that slot, as the cast is unchecked. The wrappers
  // build F from their own parameter list, so the two can't drift apart there.
  return _uint_ux_load() != 0 ? reinterpret_cast<F>(g_fn[which]) : nullptr;
}

}  // namespace

// Loads the libraries on the first call and answers 1 or 0. The wrappers come here through
// usable() before each call, so no caller has to load anything beforehand.
int _uint_ux_load() {
  if (!g_tried) {
    g_tried = true;
    g_loaded = load();
    return g_loaded ? 1 : 0;
  }
  // This test has to come before the call below: after a failed load the slot of IsAppThemed is
  // null.
  if (!g_loaded) return 0;
  // IsAppThemed is among the required functions, so its slot is filled whenever g_loaded is set.
  // The answer is asked for again rather than kept, so a change of theming takes effect at the
  // next wrapper call.
  return reinterpret_cast<BOOL (*)()>(g_fn[kIsAppThemed])() != FALSE ? 1 : 0;
}

// Defines one wrapper. The parameter list serves twice, for the wrapper and for the function
// pointer type F, so both have the same signature; args repeats the names in that order for the
// call. Both are passed in parentheses, which keeps their commas from splitting the macro's
// arguments. The fallback is evaluated just when there is no function to call.
#define UX_WRAP(result, wrapper, which, fallback, params, args)                          \
  result wrapper params {                                                                 \
    using F = result(*) params;                                                           \
    const F f = usable<F>(which);                                                         \
    return f != nullptr ? f args : (fallback);                                            \
  }

// The fallback follows the kind of result: null for handles, FALSE for BOOL, E_HANDLE for theme
// calls and E_NOINTERFACE for composition calls that return an HRESULT. A caller can't tell a
// fallback from the same answer given by the system.
UX_WRAP(HTHEME, _uint_ux_open_theme_data, kOpenThemeData, nullptr, (HWND window, LPCWSTR classes),
        (window, classes))
UX_WRAP(HRESULT, _uint_ux_close_theme_data, kCloseThemeData, E_HANDLE, (HTHEME theme), (theme))
UX_WRAP(HRESULT, _uint_ux_draw_theme_background, kDrawThemeBackground, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip),
        (theme, dc, part, state, rect, clip))
UX_WRAP(HRESULT, _uint_ux_get_theme_background_content_rect, kGetThemeBackgroundContentRect, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, const RECT* bounds, LPRECT content),
        (theme, dc, part, state, bounds, content))
UX_WRAP(HRESULT, _uint_ux_get_theme_background_extent, kGetThemeBackgroundExtent, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, const RECT* content, LPRECT extent),
        (theme, dc, part, state, content, extent))
UX_WRAP(HRESULT, _uint_ux_get_theme_background_region, kGetThemeBackgroundRegion, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region),
        (theme, dc, part, state, rect, region))
UX_WRAP(HRESULT, _uint_ux_get_theme_color, kGetThemeColor, E_HANDLE,
        (HTHEME theme, int part, int state, int property, COLORREF* color), (theme, part, state, property, color))
UX_WRAP(HRESULT, _uint_ux_get_theme_enum_value, kGetThemeEnumValue, E_HANDLE,
        (HTHEME theme, int part, int state, int property, int* value), (theme, part, state, property, value))
UX_WRAP(HRESULT, _uint_ux_get_theme_font, kGetThemeFont, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, int property, LOGFONTW* font),
        (theme, dc, part, state, property, font))
UX_WRAP(HRESULT, _uint_ux_get_theme_int, kGetThemeInt, E_HANDLE,
        (HTHEME theme, int part, int state, int property, int* value), (theme, part, state, property, value))
UX_WRAP(HRESULT, _uint_ux_get_theme_margins, kGetThemeMargins, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, int property, const RECT* rect, MARGINS* margins),
        (theme, dc, part, state, property, rect, margins))
UX_WRAP(HRESULT, _uint_ux_get_theme_part_size, kGetThemePartSize, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, const RECT* rect, int size_kind, SIZE* size),
        (theme, dc, part, state, rect, size_kind, size))
UX_WRAP(HRESULT, _uint_ux_get_theme_text_extent, kGetThemeTextExtent, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, const RECT* bounds,
         LPRECT extent),
        (theme, dc, part, state, text, length, flags, bounds, extent))
UX_WRAP(HRESULT, _uint_ux_get_theme_transition_duration, kGetThemeTransitionDuration, E_HANDLE,
        (HTHEME theme, int part, int from, int to, int property, DWORD* duration),
        (theme, part, from, to, property, duration))
UX_WRAP(HRESULT, _uint_ux_get_current_theme_name, kGetCurrentThemeName, E_HANDLE,
        (LPWSTR file, int file_chars, LPWSTR color, int color_chars, LPWSTR size, int size_chars),
        (file, file_chars, color, color_chars, size, size_chars))
UX_WRAP(HRESULT, _uint_ux_hit_test_theme_background, kHitTestThemeBackground, E_HANDLE,
        (HTHEME theme, HDC dc, int part, int state, DWORD options, const RECT* rect, HRGN region, POINT test,
         WORD* hit),
        (theme, dc, part, state, options, rect, region, test, hit))
UX_WRAP(BOOL, _uint_ux_is_theme_active, kIsThemeActive, FALSE, (), ())
UX_WRAP(BOOL, _uint_ux_is_theme_background_partially_transparent, kIsThemeBackgroundPartiallyTransparent, FALSE,
        (HTHEME theme, int part, int state), (theme, part, state))
UX_WRAP(BOOL, _uint_ux_is_theme_part_defined, kIsThemePartDefined, FALSE, (HTHEME theme, int part, int state),
        (theme, part, state))
UX_WRAP(HRESULT, _uint_ux_buffered_paint_init, kBufferedPaintInit, E_HANDLE, (), ())
UX_WRAP(HANIMATIONBUFFER, _uint_ux_begin_buffered_animation, kBeginBufferedAnimation, nullptr,
        (HWND window, HDC target, const RECT* rect, int format, BP_PAINTPARAMS* paint, BP_ANIMATIONPARAMS* animation,
         HDC* from, HDC* to),
        (window, target, rect, format, paint, animation, from, to))
UX_WRAP(HRESULT, _uint_ux_end_buffered_animation, kEndBufferedAnimation, E_HANDLE,
        (HANIMATIONBUFFER buffer, BOOL update_target), (buffer, update_target))
UX_WRAP(BOOL, _uint_ux_buffered_paint_render_animation, kBufferedPaintRenderAnimation, FALSE, (HWND window, HDC dc),
        (window, dc))
UX_WRAP(HRESULT, _uint_ux_stop_all_animations, kBufferedPaintStopAllAnimations, E_HANDLE, (HWND window), (window))
UX_WRAP(HRESULT, _uint_ux_dwm_is_composition_enabled, kDwmIsCompositionEnabled, E_NOINTERFACE, (BOOL * enabled),
        (enabled))
UX_WRAP(HRESULT, _uint_ux_dwm_extend_frame, kDwmExtendFrameIntoClientArea, E_NOINTERFACE,
        (HWND window, const MARGINS* margins), (window, margins))
UX_WRAP(HRESULT, _uint_ux_dwm_set_window_attribute, kDwmSetWindowAttribute, E_NOINTERFACE,
        (HWND window, DWORD attribute, LPCVOID value, DWORD size), (window, attribute, value, size))
UX_WRAP(BOOL, _uint_ux_dwm_def_window_proc, kDwmDefWindowProc, FALSE,
        (HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result),
        (window, message, wparam, lparam, result))

#undef UX_WRAP

// DrawThemeTextEx serves options with flags; without it such a call falls
// back too.
HRESULT _uint_ux_draw_theme_text(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                                 LPRECT rect, const DTTOPTS* options) {
  // Options whose dwFlags is 0 ask for nothing, so such a call goes the plain way and works
  // without the extended function.
  if (options != nullptr && options->dwFlags != 0) {
    using Ex = HRESULT (*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);
    // This function is optional, so ex can be null even while the application is themed; the plain
    // one below is required and is null just when nothing is loaded or theming is off.
    const Ex ex = usable<Ex>(kDrawThemeTextEx);
    return ex != nullptr ? ex(theme, dc, part, state, text, length, flags, rect, options) : E_HANDLE;
  }
  using Plain = HRESULT (*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
  // The plain function takes a second flags word, passed as 0, and a constant rectangle, so it
  // leaves rect as it was. The extended one gets rect as writable.
  const Plain plain = usable<Plain>(kDrawThemeText);
  return plain != nullptr ? plain(theme, dc, part, state, text, length, flags, 0, rect) : E_HANDLE;
}
