// System metrics, monitors, system colours and keyboard layouts.
//
// Sizes are those of Windows 10 at 96 dots an inch with the default
// scheme. The screen is a set of monitors (plat::set_monitors; by default
// one of the screen size, plat::set_screen_size); a monitor's work area is
// the whole monitor unless set otherwise (there is no taskbar).
#pragma once

#include <vector>

#include "plat/gdi.h"
#include "plat/wm_input.h"

// GetSystemMetrics (SM_CXSCREEN, SM_CYSCREEN and the double-click box are
// in wm_input.h).
constexpr int SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6,
              SM_CXFIXEDFRAME = 7, SM_CYFIXEDFRAME = 8, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
              SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
              SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20,
              SM_CXHSCROLL = 21, SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
              SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXSIZEFRAME = 32, SM_CYSIZEFRAME = 33, SM_CXMINTRACK = 34,
              SM_CYMINTRACK = 35, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40,
              SM_CMOUSEBUTTONS = 43, SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXMINSPACING = 47, SM_CYMINSPACING = 48,
              SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXSMSIZE = 52, SM_CYSMSIZE = 53,
              SM_CXMENUSIZE = 54, SM_CYMENUSIZE = 55, SM_CXMINIMIZED = 57, SM_CYMINIMIZED = 58,
              SM_CXMAXTRACK = 59, SM_CYMAXTRACK = 60, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62, SM_CXDRAG = 68,
              SM_CYDRAG = 69, SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72, SM_MOUSEWHEELPRESENT = 75,
              SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
              SM_CMONITORS = 80, SM_SAMEDISPLAYFORMAT = 81, SM_CXFOCUSBORDER = 83, SM_CYFOCUSBORDER = 84,
              SM_CXPADDEDBORDER = 92;

// SystemParametersInfoW (the font codes are in gdi.h): the work area of the
// primary monitor, the wheel's three lines and characters, and the effect
// switches as Windows 10 sets them.
constexpr UINT SPI_GETMENUDROPALIGNMENT = 0x001B, SPI_GETWORKAREA = 0x0030, SPI_GETHIGHCONTRAST = 0x0042,
               SPI_GETWHEELSCROLLLINES = 0x0068, SPI_GETWHEELSCROLLCHARS = 0x006C, SPI_GETMENUANIMATION = 0x1002,
               SPI_GETCOMBOBOXANIMATION = 0x1004, SPI_GETKEYBOARDCUES = 0x100A, SPI_GETMENUFADE = 0x1012,
               SPI_GETSELECTIONFADE = 0x1014, SPI_GETTOOLTIPANIMATION = 0x1016, SPI_GETTOOLTIPFADE = 0x1018,
               SPI_GETMOUSEVANISH = 0x1020, SPI_GETDROPSHADOW = 0x1024;
constexpr DWORD HCF_HIGHCONTRASTON = 0x1, HCF_AVAILABLE = 0x2;
struct HIGHCONTRASTW {
  UINT cbSize;  // sizeof(HIGHCONTRASTW), also the param of the call
  DWORD dwFlags;
  LPWSTR lpszDefaultScheme;
};

// System colours (GetSysColor and GetSysColorBrush are in gdi.h).
constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
              COLOR_MENU = 4, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
              COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
              COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
              COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
              COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
              COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;

// Monitors.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
  DWORD cbSize;  // sizeof(MONITORINFO) or sizeof(MONITORINFOEXW)
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
struct MONITORINFOEXW : MONITORINFO {
  WCHAR szDevice[32];  // "\\.\DISPLAY1" and on
};
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

/// The monitor holding the point; else by flags null, the primary one or
/// the nearest one.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
/// The monitor sharing most area with the rectangle; else as above.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
/// MonitorFromRect of the window's rectangle; null with
/// ERROR_INVALID_WINDOW_HANDLE for no such window.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
/// The monitor's area, work area and flags; FALSE with
/// ERROR_INVALID_PARAMETER for an unknown monitor or a wrong cbSize.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
/// Calls proc for each monitor meeting the clip rectangle (screen
/// coordinates; null: all) with the part they share, in order, until it
/// answers FALSE. Only a null context is supported (ERROR_INVALID_PARAMETER).
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

// Keyboard layouts: the list is plat::set_keyboard_layouts' (by default US
// English, 0x04090409), one active for the whole process.
struct HKL__;
using HKL = HKL__*;
constexpr UINT KLF_SETFORPROCESS = 0x00000100;
inline const HKL HKL_PREV = reinterpret_cast<HKL>(intptr_t{0});
inline const HKL HKL_NEXT = reinterpret_cast<HKL>(intptr_t{1});
/// The active layout, for any thread.
HKL GetKeyboardLayout(DWORD thread_id);
/// The number of layouts when count is 0; else copies up to count of them
/// and answers how many it copied.
int GetKeyboardLayoutList(int count, HKL* list);
/// Makes a listed layout (or the next or previous one) active; the one
/// active before, or null with ERROR_INVALID_PARAMETER for a layout not in
/// the list. No message is sent.
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
constexpr UINT MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1, MAPVK_VK_TO_CHAR = 2, MAPVK_VSC_TO_VK_EX = 3,
               MAPVK_VK_TO_VSC_EX = 4;
/// Key codes, scan codes and characters of the US layout (whatever layout
/// is active): a scan code without its own key gives 0, left and right keys
/// are told apart by MAPVK_VSC_TO_VK_EX only, MAPVK_VK_TO_VSC_EX puts 0xE0
/// in the high byte of an extended key's code, MAPVK_VK_TO_CHAR answers the
/// unshifted character (upper case for letters).
UINT MapVirtualKeyW(UINT code, UINT type);
UINT MapVirtualKeyExW(UINT code, UINT type, HKL layout);

namespace plat {

/// A monitor's area and work area in virtual-screen coordinates.
struct Monitor {
  RECT area;
  RECT work;
};
/// Replaces the monitors (the first is the primary one, at 0, 0; an empty
/// list goes back to one of the screen size); the screen size becomes the
/// primary monitor's.
void set_monitors(const std::vector<Monitor>& monitors);
/// Replaces the system colours whose index is in `indexes` (COLOR_*; others
/// are ignored) and the colours of their brushes, then sends
/// WM_SYSCOLORCHANGE to every top-level window (notify: no wait for other
/// threads).
void set_sys_colors(const std::vector<int>& indexes, const std::vector<COLORREF>& colors);
/// Replaces the installed keyboard layouts (at least one; the first becomes
/// active).
void set_keyboard_layouts(const std::vector<HKL>& layouts);
/// Turns the system's high-contrast mode on or off (SPI_GETHIGHCONTRAST
/// reports it; off at the start).
void set_high_contrast(bool on);
/// Turns the system's drop shadows of menus and tooltips on or off
/// (SPI_GETDROPSHADOW reports it; on at the start).
void set_drop_shadow(bool on);
/// Turns the sliding open of combo-box lists on or off
/// (SPI_GETCOMBOBOXANIMATION reports it; on at the start).
void set_combobox_animation(bool on);
/// Turns hiding the pointer while typing on or off (SPI_GETMOUSEVANISH
/// reports it; on at the start).
void set_mouse_vanish(bool on);
/// Turns the menu animation, the menu fade (a blend instead of a slide) and
/// the selection fade on or off (SPI_GETMENUANIMATION, SPI_GETMENUFADE and
/// SPI_GETSELECTIONFADE report them; all on at the start).
void set_menu_effects(bool animation, bool fade, bool selection_fade);
/// Whether mnemonics and focus rectangles always show (SPI_GETKEYBOARDCUES
/// reports it; off at the start: they show once the keyboard is used). The
/// desktop's theme sets it from GTK's gtk-auto-mnemonics.
void set_keyboard_cues(bool always);

}  // namespace plat
