// Visual themes over the desktop's GTK 3 theme: "uxtheme.dll", a module of
// platform/ itself that LoadLibrary and GetProcAddress answer, as
// "kernel32.dll" is. A theme class ("BUTTON", "SCROLLBAR"...) opens on a
// GTK widget path; its parts and states are CSS nodes in GTK state flags
// (platform/theme/uxtheme.cpp holds the map). GTK itself is a module of
// its own, loaded on the first call that needs it: without a display,
// without that module, or with UI_NO_THEME set, themes are not active and
// every call fails as on an unthemed desktop.
//
// Drawing goes onto the 32-bit pixels of a device context (premultiplied
// on memory sections, colour bytes only on windows).
#pragma once

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/window.h"

using HTHEME = HANDLE;

constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
/// HRESULT_FROM_WIN32(ERROR_NOT_FOUND): the theme has no such property.
constexpr HRESULT E_PROP_ID_UNSUPPORTED = static_cast<HRESULT>(0x80070490u);

constexpr UINT WM_THEMECHANGED = 0x031A;

struct MARGINS {
  int cxLeftWidth, cxRightWidth, cyTopHeight, cyBottomHeight;
};
/// DrawThemeTextEx's options: only dwFlags decides whether they are used.
struct DTTOPTS {
  DWORD dwSize;
  DWORD dwFlags;
  COLORREF crText, crBorder, crShadow;
  int iTextShadowType;
  POINT ptShadowOffset;
  int iBorderSize, iFontPropId, iColorPropId, iStateId;
  BOOL fApplyOverlay;
  int iGlowSize;
  void* pfnDrawTextCallback;
  LPARAM lParam;
};

/// GetThemePartSize's kinds.
constexpr int TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2;
/// Properties the theme answers.
constexpr int TMT_FONT = 210, TMT_SIZINGMARGINS = 3601, TMT_CONTENTMARGINS = 3602, TMT_FILLCOLOR = 3802,
              TMT_TEXTCOLOR = 3803, TMT_BORDERCOLOR = 3801, TMT_FILLTYPE = 4003;
/// TMT_FILLTYPE's values.
constexpr int FT_SOLID = 0, FT_TILEIMAGE = 2;
/// The TREEVIEW class's item part and its selected state.
constexpr int TVP_TREEITEM = 1, TREIS_SELECTED = 3;

/// True when the desktop's theme draws (a display, the GTK module, no
/// UI_NO_THEME); decided once.
BOOL IsThemeActive();
/// As IsThemeActive: every application is themed here.
BOOL IsAppThemed();
/// The first class of a ';'-separated list that the map knows, opened for
/// the window (which is not kept); null with E_HANDLE's error when themes
/// are off or no class is known.
HTHEME OpenThemeData(HWND window, LPCWSTR classes);
/// S_OK; E_HANDLE for a handle already closed or made stale by a theme
/// change.
HRESULT CloseThemeData(HTHEME theme);
/// Draws the part in the state over rect, clipped to clip when given and to
/// the context's clip; an empty rectangle draws nothing (S_OK).
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
/// DrawTextW in the part's text colour (flags as DrawTextW's format),
/// transparent background; the context's font, colour and mode come back.
HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                      DWORD unused, const RECT* rect);
/// The text's extent with the context's font (DrawTextW's DT_CALCRECT
/// rules), from bounds' top-left corner.
HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags,
                           const RECT* bounds, LPRECT extent);
/// A part's rectangle is its CSS node's border box (the margin is the
/// caller's layout). The rectangle inside the part's border and padding.
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                      LPRECT content);
/// The inverse: content grown by the border and padding.
HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content, LPRECT extent);
/// The area the part covers: rect.
HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region);
/// HTCLIENT inside rect, else HTNOWHERE.
HRESULT HitTestThemeBackground(HTHEME theme, HDC dc, int part, int state, DWORD options, const RECT* rect,
                               HRGN region, POINT test, WORD* hit);
/// TMT_TEXTCOLOR and TMT_FILLCOLOR (E_PROP_ID_UNSUPPORTED for a fill with
/// no colour, as a transparent node has none).
HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color);
/// TMT_FONT: the node's font description in pixels.
HRESULT GetThemeFont(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTW* font);
/// No integer property is kept by GTK's nodes: E_PROP_ID_UNSUPPORTED for a
/// known part.
HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value);
/// TMT_FILLTYPE: FT_SOLID when the node's face is one opaque colour with no
/// border or rounding, else FT_TILEIMAGE.
HRESULT GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value);
/// TMT_SIZINGMARGINS (the border) and TMT_CONTENTMARGINS (border and
/// padding).
HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, const RECT* rect, MARGINS* margins);
/// TS_MIN and TS_TRUE: the node's CSS minimum size with its border and
/// padding; TS_DRAW the rectangle's size.
HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, int kind, SIZE* size);
/// True when the part leaves pixels of its rectangle uncovered: a rounded
/// border or a face that is not opaque.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
/// True when the map has the part (state 0 or a state the part has).
BOOL IsThemePartDefined(HTHEME theme, int part, int state);
/// The GTK theme's name (no directory), its colour variant ("dark" or
/// "light") and the size "normal".
HRESULT GetCurrentThemeName(LPWSTR file, int file_chars, LPWSTR color, int color_chars, LPWSTR size,
                            int size_chars);

namespace plat {

/// Makes a GTK theme (and its dark variant or not) the desktop's theme, as
/// a settings daemon does: every handle opened before turns stale, every
/// window gets WM_THEMECHANGED and is drawn again. A null name gives the
/// choice back to the desktop's settings (a settings daemon's theme, else
/// GTK's own). False when themes are not active.
bool select_desktop_theme(const char* name, bool dark);

/// The address of a theme function by name for GetProcAddress on
/// "uxtheme.dll"; null for other names.
FARPROC uxtheme_export(const char* name);

}  // namespace plat
