// System metrics, SystemParametersInfoW, the device capabilities (the
// screen's: its size is the monitors'), monitors, the system colour setter
// and keyboard layouts.
#include "plat/metrics.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "wm_internal.h"

namespace {

struct MetricValue {
  int index;
  int value;
};

// Windows 10 at 96 dots an inch; what depends on the screen is below.
constexpr MetricValue kFixedMetrics[] = {
    {SM_CXVSCROLL, 17},      {SM_CYHSCROLL, 17},       {SM_CYCAPTION, 23},       {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},        {SM_CXFIXEDFRAME, 3},     {SM_CYFIXEDFRAME, 3},     {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17},       {SM_CXICON, 32},          {SM_CYICON, 32},          {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},       {SM_CYMENU, 20},          {SM_MOUSEPRESENT, 1},     {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17},      {SM_SWAPBUTTON, 0},       {SM_CXMIN, 136},          {SM_CYMIN, 39},
    {SM_CXSIZE, 36},         {SM_CYSIZE, 22},          {SM_CXFRAME, 4},          {SM_CYFRAME, 4},
    {SM_CXMINTRACK, 136},    {SM_CYMINTRACK, 39},      {SM_CXDOUBLECLK, 4},      {SM_CYDOUBLECLK, 4},
    {SM_CXICONSPACING, 75},  {SM_CYICONSPACING, 75},   {SM_MENUDROPALIGNMENT, 0}, {SM_CMOUSEBUTTONS, 3},
    {SM_CXEDGE, 2},          {SM_CYEDGE, 2},           {SM_CXMINSPACING, 160},   {SM_CYMINSPACING, 28},
    {SM_CXSMICON, 16},       {SM_CYSMICON, 16},        {SM_CYSMCAPTION, 23},     {SM_CXSMSIZE, 22},
    {SM_CYSMSIZE, 22},       {SM_CXMENUSIZE, 19},      {SM_CYMENUSIZE, 19},      {SM_CXMINIMIZED, 160},
    {SM_CYMINIMIZED, 28},    {SM_CXDRAG, 4},           {SM_CYDRAG, 4},           {SM_CXMENUCHECK, 15},
    {SM_CYMENUCHECK, 15},    {SM_MOUSEWHEELPRESENT, 1}, {SM_SAMEDISPLAYFORMAT, 1}, {SM_CXFOCUSBORDER, 1},
    {SM_CYFOCUSBORDER, 1},   {SM_CXPADDEDBORDER, 4},
};

// A maximised window's frame hangs over the work area by the sizing frame
// and the padding on each side.
constexpr int kMaximizedOverhang = 2 * (4 + 4);

LONG rect_w(const RECT& r) { return r.right - r.left; }
LONG rect_h(const RECT& r) { return r.bottom - r.top; }

HMONITOR monitor_handle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

// The monitor's index, or -1 (lock held).
long monitor_index(const std::vector<plat::Monitor>& list, HMONITOR monitor) {
  const auto v = reinterpret_cast<uintptr_t>(monitor);
  return v >= 1 && v <= list.size() ? static_cast<long>(v - 1) : -1;
}

// How far the rectangle lies from the monitor, squared (0 when they meet).
long long gap_squared(const RECT& monitor, const RECT& r) {
  const long long dx = std::max({0L, static_cast<long>(monitor.left - r.right + 1), static_cast<long>(r.left - monitor.right + 1)});
  const long long dy = std::max({0L, static_cast<long>(monitor.top - r.bottom + 1), static_cast<long>(r.top - monitor.bottom + 1)});
  return dx * dx + dy * dy;
}

long long shared_area(const RECT& a, const RECT& b) {
  const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

HMONITOR monitor_for(const RECT& r, DWORD flags) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  const std::vector<plat::Monitor> list = wm::monitors_of(m);
  long best = -1;
  long long best_area = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const long long area = shared_area(list[i].area, r);
    if (area > best_area) best = static_cast<long>(i), best_area = area;
  }
  if (best < 0) {
    // A point or an empty rectangle inside a monitor belongs to it.
    long long nearest = LLONG_MAX;
    long nearest_index = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const long long gap = gap_squared(list[i].area, r);
      if (gap < nearest) nearest = gap, nearest_index = static_cast<long>(i);
    }
    const bool inside = nearest == 0 && r.left >= list[nearest_index].area.left &&
                        r.top >= list[nearest_index].area.top && r.left < list[nearest_index].area.right &&
                        r.top < list[nearest_index].area.bottom;
    if (inside || flags == MONITOR_DEFAULTTONEAREST) best = nearest_index;
    else if (flags == MONITOR_DEFAULTTOPRIMARY) best = 0;
    else return nullptr;
  }
  return monitor_handle(static_cast<size_t>(best));
}

BOOL write_bool(PVOID data, BOOL value) {
  *static_cast<BOOL*>(data) = value;
  return TRUE;
}

std::mutex g_layout_lock;
std::vector<HKL> g_layouts{reinterpret_cast<HKL>(uintptr_t{0x04090409})};  // g_layout_lock
size_t g_active_layout = 0;                                                 // g_layout_lock
std::atomic<bool> g_high_contrast{false};  // set by tests through plat::set_high_contrast
std::atomic<bool> g_drop_shadow{true};     // set by tests through plat::set_drop_shadow
std::atomic<bool> g_combo_animation{true};  // set by tests through plat::set_combobox_animation
std::atomic<bool> g_mouse_vanish{true};    // set by tests through plat::set_mouse_vanish
// The menu effects (plat::set_menu_effects); on at the start.
std::atomic<bool> g_menu_animation{true}, g_menu_fade{true}, g_selection_fade{true};
std::atomic<bool> g_keyboard_cues{false};  // plat::set_keyboard_cues

// The key of a scan code: with `extended`, one with an E0 code; else one
// without, or any when none is without.
int key_of_scan(BYTE scan, bool extended) {
  int any = 0;
  for (int vk = 1; vk < 0xFF; ++vk) {
    // The keypad's digits are its keys' meaning with Num Lock only.
    if ((vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) || vk == VK_DECIMAL) continue;
    bool ext = false;
    if (wm::scan_code(vk, &ext) != scan) continue;
    if (ext == extended) return vk;
    if (any == 0 && !extended) any = vk;
  }
  return any;
}

}  // namespace

namespace wm {

std::vector<plat::Monitor> monitors_of(Manager& m) {
  if (!m.monitors.empty()) return m.monitors;
  const RECT all{0, 0, m.screen_w, m.screen_h};
  return {plat::Monitor{all, all}};
}

RECT virtual_screen(Manager& m) {
  RECT out{0, 0, 0, 0};
  for (const plat::Monitor& mon : monitors_of(m)) {
    out.left = std::min(out.left, mon.area.left);
    out.top = std::min(out.top, mon.area.top);
    out.right = std::max(out.right, mon.area.right);
    out.bottom = std::max(out.bottom, mon.area.bottom);
  }
  return out;
}

}  // namespace wm

namespace {

// The codes of SystemParametersInfoW that are not about fonts.
BOOL system_parameter(UINT action, UINT param, PVOID data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA: {
      wm::Manager& m = wm::manager();
      std::lock_guard<std::mutex> g(m.lock);
      *static_cast<RECT*>(data) = wm::monitors_of(m).front().work;
      return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: *static_cast<UINT*>(data) = 3; return TRUE;
    case SPI_GETMENUDROPALIGNMENT: return write_bool(data, FALSE);
    case SPI_GETKEYBOARDCUES: return write_bool(data, g_keyboard_cues.load() ? TRUE : FALSE);
    case SPI_GETMENUANIMATION: return write_bool(data, g_menu_animation.load() ? TRUE : FALSE);
    case SPI_GETMENUFADE: return write_bool(data, g_menu_fade.load() ? TRUE : FALSE);
    case SPI_GETSELECTIONFADE: return write_bool(data, g_selection_fade.load() ? TRUE : FALSE);
    case SPI_GETCOMBOBOXANIMATION: return write_bool(data, g_combo_animation.load() ? TRUE : FALSE);
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE: return write_bool(data, TRUE);
    case SPI_GETMOUSEVANISH: return write_bool(data, g_mouse_vanish.load() ? TRUE : FALSE);
    case SPI_GETDROPSHADOW: return write_bool(data, g_drop_shadow.load() ? TRUE : FALSE);
    case SPI_GETHIGHCONTRAST: {
      auto* hc = static_cast<HIGHCONTRASTW*>(data);
      if (param != sizeof(HIGHCONTRASTW) || hc->cbSize != sizeof(HIGHCONTRASTW)) break;
      static WCHAR no_scheme[1] = {0};
      hc->dwFlags = HCF_AVAILABLE | (g_high_contrast.load() ? HCF_HIGHCONTRASTON : 0);
      hc->lpszDefaultScheme = no_scheme;
      return TRUE;
    }
    default: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) {
  const LOGFONTW system = gdi::system_logfont(u"DejaVu Sans", -12, FW_NORMAL);
  if (action == SPI_GETNONCLIENTMETRICS && data != nullptr) {
    auto* m = static_cast<NONCLIENTMETRICSW*>(data);
    const UINT size = m->cbSize;
    if (size != sizeof(NONCLIENTMETRICSW) && size != sizeof(NONCLIENTMETRICSW) - sizeof(int)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    NONCLIENTMETRICSW v{};
    v.cbSize = size;
    v.iBorderWidth = 1;
    v.iScrollWidth = v.iScrollHeight = 17;
    v.iCaptionWidth = 36;
    v.iCaptionHeight = 22;
    v.iSmCaptionWidth = v.iSmCaptionHeight = 22;
    v.iMenuWidth = v.iMenuHeight = 19;
    v.lfCaptionFont = v.lfSmCaptionFont = v.lfMenuFont = v.lfStatusFont = v.lfMessageFont = system;
    v.iPaddedBorderWidth = 4;
    std::memcpy(m, &v, size);
    return TRUE;
  }
  if (action == SPI_GETICONTITLELOGFONT && data != nullptr && param == sizeof(LOGFONTW)) {
    std::memcpy(data, &system, sizeof system);
    return TRUE;
  }
  return system_parameter(action, param, data);
}

int GetSystemMetrics(int index) {
  for (const MetricValue& v : kFixedMetrics)
    if (v.index == index) return v.value;
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  const std::vector<plat::Monitor> list = wm::monitors_of(m);
  const RECT all = wm::virtual_screen(m);
  const RECT& work = list.front().work;
  switch (index) {
    case SM_CXSCREEN: return rect_w(list.front().area);
    case SM_CYSCREEN: return rect_h(list.front().area);
    case SM_CXFULLSCREEN: return rect_w(work);
    case SM_CYFULLSCREEN: return rect_h(work) - 23;
    case SM_CXMAXIMIZED: return rect_w(work) + kMaximizedOverhang;
    case SM_CYMAXIMIZED: return rect_h(work) + kMaximizedOverhang;
    case SM_CXMAXTRACK: return rect_w(all) + kMaximizedOverhang;
    case SM_CYMAXTRACK: return rect_h(all) + kMaximizedOverhang;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return rect_w(all);
    case SM_CYVIRTUALSCREEN: return rect_h(all);
    case SM_CMONITORS: return static_cast<int>(list.size());
    default: return 0;
  }
}

int GetDeviceCaps(HDC dc, int index) {
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  if (dc != nullptr && gdi::find_dc(dc) == nullptr) return 0;
  switch (index) {
    case HORZRES:
    case VERTRES: return GetSystemMetrics(index == HORZRES ? SM_CXSCREEN : SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return gdi::dpi();
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  return monitor_for(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return monitor_for(*rect, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  RECT r;
  if (!GetWindowRect(window, &r)) return nullptr;
  return monitor_for(r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  if (info == nullptr || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  const std::vector<plat::Monitor> list = wm::monitors_of(m);
  const long i = monitor_index(list, monitor);
  if (i < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = list[static_cast<size_t>(i)].area;
  info->rcWork = list[static_cast<size_t>(i)].work;
  info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    auto* ex = static_cast<MONITORINFOEXW*>(info);
    const std::u16string name = u"\\\\.\\DISPLAY" + std::u16string(1, static_cast<char16_t>(u'1' + i % 10));
    std::memset(ex->szDevice, 0, sizeof ex->szDevice);
    std::copy(name.begin(), name.end(), ex->szDevice);
  }
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (dc != nullptr || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<plat::Monitor> list;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    list = wm::monitors_of(m);
  }
  // The procedure runs without the lock: it may ask about the monitor.
  for (size_t i = 0; i < list.size(); ++i) {
    RECT r = list[i].area;
    if (clip != nullptr) {
      r = RECT{std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
               std::min(r.bottom, clip->bottom)};
      if (r.left >= r.right || r.top >= r.bottom) continue;
    }
    if (!proc(monitor_handle(i), nullptr, &r, data)) break;
  }
  return TRUE;
}

HKL GetKeyboardLayout(DWORD) {
  std::lock_guard<std::mutex> g(g_layout_lock);
  return g_layouts[g_active_layout];
}

int GetKeyboardLayoutList(int count, HKL* list) {
  std::lock_guard<std::mutex> g(g_layout_lock);
  const int n = static_cast<int>(g_layouts.size());
  if (count == 0) return n;
  if (count < 0 || list == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int copied = std::min(count, n);
  std::copy(g_layouts.begin(), g_layouts.begin() + copied, list);
  return copied;
}

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  std::lock_guard<std::mutex> g(g_layout_lock);
  const HKL before = g_layouts[g_active_layout];
  const size_t n = g_layouts.size();
  if (layout == HKL_NEXT) {
    g_active_layout = (g_active_layout + 1) % n;
  } else if (layout == HKL_PREV) {
    g_active_layout = (g_active_layout + n - 1) % n;
  } else {
    const auto it = std::find(g_layouts.begin(), g_layouts.end(), layout);
    if (it == g_layouts.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    g_active_layout = static_cast<size_t>(it - g_layouts.begin());
  }
  return before;
}

UINT MapVirtualKeyW(UINT code, UINT type) {
  switch (type) {
    case MAPVK_VK_TO_VSC:
    case MAPVK_VK_TO_VSC_EX: {
      if (code == 0 || code > 0xFF) return 0;
      bool extended = false;
      const BYTE scan = wm::scan_code(static_cast<int>(code), &extended);
      if (scan == 0) return 0;
      return type == MAPVK_VK_TO_VSC_EX && extended ? 0xE000u | scan : scan;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      const UINT prefix = code & 0xFF00;
      if (code == 0 || (prefix != 0 && (type == MAPVK_VSC_TO_VK || prefix != 0xE000))) return 0;
      const int vk = key_of_scan(static_cast<BYTE>(code), prefix == 0xE000);
      if (type == MAPVK_VSC_TO_VK) {
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
        return static_cast<UINT>(vk);
      }
      // Left and right keys apart: the generic key of a plain code is the left one.
      if (vk == VK_SHIFT) return VK_LSHIFT;
      if (vk == VK_CONTROL) return VK_LCONTROL;
      if (vk == VK_MENU) return VK_LMENU;
      return static_cast<UINT>(vk);
    }
    case MAPVK_VK_TO_CHAR: {
      if (code >= 'A' && code <= 'Z') return code;
      if (code == 0 || code > 0xFF) return 0;
      static const BYTE no_keys[256] = {};
      return wm::layout_char(static_cast<int>(code), no_keys);
    }
    default: return 0;
  }
}

UINT MapVirtualKeyExW(UINT code, UINT type, HKL) { return MapVirtualKeyW(code, type); }

namespace plat {

void set_monitors(const std::vector<Monitor>& monitors) {
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  m.monitors = monitors;
  const RECT primary = wm::monitors_of(m).front().area;
  m.screen_w = std::max(1L, static_cast<long>(rect_w(primary)));
  m.screen_h = std::max(1L, static_cast<long>(rect_h(primary)));
  const RECT all = wm::virtual_screen(m);
  m.cursor.x = std::clamp(m.cursor.x, all.left, all.right - 1);
  m.cursor.y = std::clamp(m.cursor.y, all.top, all.bottom - 1);
}

void set_sys_colors(const std::vector<int>& indexes, const std::vector<COLORREF>& colors) {
  for (size_t i = 0; i < indexes.size() && i < colors.size(); ++i) gdi::set_sys_color(indexes[i], colors[i]);
  std::vector<HWND> tops;
  {
    wm::Manager& m = wm::manager();
    std::lock_guard<std::mutex> g(m.lock);
    tops = m.tops;
  }
  for (HWND top : tops) SendNotifyMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
}

void set_high_contrast(bool on) { g_high_contrast = on; }
void set_drop_shadow(bool on) { g_drop_shadow = on; }
void set_combobox_animation(bool on) { g_combo_animation = on; }
void set_mouse_vanish(bool on) { g_mouse_vanish = on; }

void set_menu_effects(bool animation, bool fade, bool selection_fade) {
  g_menu_animation = animation;
  g_menu_fade = fade;
  g_selection_fade = selection_fade;
}

void set_keyboard_cues(bool always) { g_keyboard_cues = always; }

void set_keyboard_layouts(const std::vector<HKL>& layouts) {
  if (layouts.empty()) return;
  std::lock_guard<std::mutex> g(g_layout_lock);
  g_layouts = layouts;
  g_active_layout = 0;
}

}  // namespace plat
