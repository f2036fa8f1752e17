// Display scaling, the DPI, recorded units, monitors and work areas, the
// display's kind, the look-and-feel and the language: each decided on first
// use and kept for the life of the process (the language is re-read).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <string>
#include <vector>

#include "coreservices/coreutil.h"
#include "ctwcfun/lang.h"
#include "options.h"
#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/registry.h"
#include "plat/wm_input.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

namespace {

// Stands for "no value" in attr_int, because 0 and small negative numbers are valid positions.
constexpr int kUnset = -32768;

// Fixed point with 256 for 100%, so 384 is 150%; 0 means not decided yet.
int g_factor = 0;
// The scaled values of 0 to 256 inclusive, hence 257 entries; valid only once g_factor is set.
int g_table[257];
int g_user_scaling = 0;
int g_high_dpi = -1;
// Three separate readings, each 0 until first asked for: the screen's DPI, the one _ui_get_dpi
// converts with, and the one _uint_scale_base converts with.
int g_desktop_dpi = 0;
int g_reported_dpi = 0;
int g_scaling_dpi = 0;
uint32_t g_monitor_mask = 0;  // 0 not read, -1 all
int g_dual = -1;
int g_virtual_rect_read = 0;
ui_rect_t g_virtual_rect{};
int g_virtual_size_read = 0;
int g_virtual_width = 0, g_virtual_height = 0;
int g_virtual_display = -1;
int g_look_and_feel = -1;
int g_graphics_type = -1;
// 12345 marks that no language has been read yet, so the first reading is not reported as a
// change.
int g_language = 12345;

bool windows() { return _ui_display_type() == 2; }

// Work area and monitor count of the row (system-services slot 17).
int row_monitors(ui_rect_t* work, int* count) {
  if (!windows()) {
    *work = {0, 0, 1000, 1000};
    *count = 1;
    return _ui_display_type() == 0 ? 1 : -1;
  }
  *count = GetSystemMetrics(SM_CMONITORS);
  // The work area is that of the primary monitor, without the taskbar; if the call fails, the
  // whole primary screen takes its place.
  RECT area{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) != FALSE) {
    *work = {area.left, area.top, area.right - area.left, area.bottom - area.top};
  } else {
    *work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return 1;
}

// Called by EnumDisplayMonitors once per monitor, with the address of the list in data. A monitor
// whose information can't be read is left out, and TRUE keeps the enumeration going.
BOOL collect_monitor(HMONITOR monitor, HDC /*dc*/, LPRECT /*rect*/, LPARAM data) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set beforehand.
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) != FALSE) {
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<ui_rect_t>*>(data)->push_back({w.left, w.top, w.right - w.left, w.bottom - w.top});
  }
  return TRUE;
}

std::vector<ui_rect_t> row_monitor_list() {
  std::vector<ui_rect_t> list;
  if (windows()) EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

// Rectangles that don't meet give a width or height of zero or less, which callers must test
// before using the result as an area.
ui_rect_t intersect(const ui_rect_t& a, const ui_rect_t& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

int64_t overlap(const ui_rect_t& a, const ui_rect_t& b) {
  const ui_rect_t i = intersect(a, b);
  // Both sides are tested, as two negative ones would multiply to a positive area; 64 bits keep
  // large products from overflowing.
  return i.width > 0 && i.height > 0 ? static_cast<int64_t>(i.width) * i.height : 0;
}

// Turns a list of monitor numbers counted from 1 into a bit mask: "1,3" sets bits 0 and 2, giving
// 5. Numbers outside 1 to 32 are ignored, and reading ends at the first item that doesn't begin
// with a number.
void read_monitor_mask(int count) {
  uint32_t mask = 0;
  if (const char* text = _ui_getenv_hidden(kOptMonitors); text != nullptr) {
    const char* p = text;
    while (*p != '\0') {
      int n = 0, used = 0;
      // sscanf returns 1 even when the comma is missing, but then never reaches %n; used above 0
      // therefore proves that the comma was there.
      if (std::sscanf(p, "%d,%n", &n, &used) >= 1 && used > 0) {
        p += used;
      } else if (std::sscanf(p, "%d%n", &n, &used) >= 1) {
        // A number followed by something else counts, and the rest up to the next comma is
        // skipped: "1-3,4" selects monitors 1 and 4, not a range.
        p += used;
        while (*p != '\0' && *p != ',') ++p;
        if (*p == ',') ++p;
      } else {
        break;
      }
      if (n >= 1 && n <= 32) mask |= 1u << (n - 1);
    }
  }
  // No usable number means all monitors. Storing all bits instead of 0 also keeps 0 free to mean
  // "not read".
  g_monitor_mask = mask == 0 ? 0xFFFFFFFFu : mask;
  if (mask == 0) return;
  for (int i = 0; i < count && i < 32; ++i) {
    if ((mask & (1u << i)) == 0) _ui_msg_info(UI_MSG_INTERNAL, "Ignoring monitor %d", i + 1);
  }
}

// The simulated screens' backdrops: a desktop-like dialog made through the
// public interface, a grid of cells in one row, each cell a component
// stretching both ways (or only vertically).
struct backdrop_cell {
  const char* class_name;
  const char* name;
  std::u16string label;  // none for a Separator
  bool across;           // stretches horizontally too
  double font_size;
};

// The argument lists are attribute and value pairs closed by a 0. The dialog gets one grid column
// per cell and is managed only once all cells have been added.
void show_backdrop(const char* dialog, ui_rect_t area, const std::vector<backdrop_cell>& cells) {
  // clang-format off
  const std::vector<uit_value> made{uit_text(dialog),
                                    uit_int(UI_dialog_style_Attr), uit_int(4),
                                    uit_int(UI_label_Attr), uit_wide(u"Desktop"),
                                    uit_int(UI_bitmap_Attr), uit_text("UI desktop image"),
                                    uit_int(UI_decorated_Attr), uit_int(0),
                                    uit_int(UI_title_bar_Attr), uit_int(0),
                                    uit_int(UI_system_menu_button_Attr), uit_int(0),
                                    uit_int(UI_lower_button_Attr), uit_int(0),
                                    uit_int(UI_auto_raise_Attr), uit_int(0),
                                    uit_int(UI_force_on_screen_Attr), uit_int(0),
                                    uit_int(UI_auto_focus_Attr), uit_int(2),
                                    uit_int(UI_background_color_Attr), uit_int(15),
                                    uit_int(UI_grid_horz_cells_Attr), uit_int(static_cast<int>(cells.size())),
                                    uit_int(UI_grid_vert_cells_Attr), uit_int(1),
                                    uit_int(UI_x_pos_Attr), uit_int(area.x),
                                    uit_int(UI_y_pos_Attr), uit_int(area.y),
                                    uit_int(UI_width_Attr), uit_int(area.width),
                                    uit_int(UI_height_Attr), uit_int(area.height),
                                    uit_int(0)};
  // clang-format on
  if (uit().ui_global_do_operation(UI_create_dialog_component_Op, made.data(),
                                   static_cast<int>(made.size())) != 0) {
    // Without the dialog there is nothing to add cells to; the virtual screen setting itself still
    // holds.
    return;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const backdrop_cell& cell = cells[i];
    // A cell that doesn't stretch across is attached only at the top and bottom, so a Separator
    // keeps its own width and the cells beside it share the rest.
    const int across = cell.across ? 1 : 0;
    // clang-format off
    std::vector<uit_value> added{uit_text(cell.class_name),
                                 uit_text(cell.name),
                                 uit_int(UI_grid_row_Attr), uit_int(0),
                                 uit_int(UI_grid_col_Attr), uit_int(static_cast<int>(i)),
                                 uit_int(UI_grid_horz_resize_Attr), uit_int(across),
                                 uit_int(UI_grid_vert_resize_Attr), uit_int(1),
                                 uit_int(UI_attach_left_Attr), uit_int(across),
                                 uit_int(UI_attach_right_Attr), uit_int(across),
                                 uit_int(UI_attach_top_Attr), uit_int(1),
                                 uit_int(UI_attach_bottom_Attr), uit_int(1)};
    // clang-format on
    if (!cell.label.empty()) {
      // The label pointer refers into cells, which outlives the call below. These pairs have to go
      // in before the closing 0.
      added.insert(added.end(), {uit_int(UI_label_Attr), uit_wide(cell.label.c_str()),
                                 uit_int(UI_font_size_Attr), uit_double(cell.font_size)});
    }
    added.push_back(uit_int(0));
    uit().ui_do_operation(dialog, dialog, UI_add_component_Op, added.data(),
                          static_cast<int>(added.size()));
  }
  uit().ui_manage_device(dialog);
}

// Widens char by char, which is right for ASCII only; the caller passes digits and an "x".
std::u16string wide_ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The test settings: a virtual screen rectangle or size.
const ui_rect_t* virtual_rect() {
  if (g_virtual_rect_read == 0) {
    // Set before parsing, so an unusable setting is not parsed again on each call.
    g_virtual_rect_read = 1;
    if (const char* text = _ui_getenv_hidden(kOptVirtualScreenRect); text != nullptr) {
      ui_rect_t r{};
      // The forms are tried in turn and all four numbers must be read: "0,0,800,600" stops after
      // two numbers in the first form and is taken by the third.
      const bool read = std::sscanf(text, "%d,%d %dx%d", &r.x, &r.y, &r.width, &r.height) == 4 ||
                        std::sscanf(text, "(%d,%d) %dx%d", &r.x, &r.y, &r.width, &r.height) == 4 ||
                        std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height) == 4 ||
                        std::sscanf(text, "%d %d %d %d", &r.x, &r.y, &r.width, &r.height) == 4;
      // Failed attempts may have filled some of the fields; clearing them keeps a half-read
      // rectangle from being accepted below.
      if (!read) r = {};
      if (r.width > 0 && r.height > 0) {
        g_virtual_rect = r;
        _ui_msg_info(UI_MSG_INTERNAL, "Using virtual screen rectangle of (%d,%d) %dx%d", r.x, r.y, r.width,
                     r.height);
      }
    }
  }
  return g_virtual_rect.width > 0 && g_virtual_rect.height > 0 ? &g_virtual_rect : nullptr;
}

bool virtual_size(int* width, int* height) {
  if (g_virtual_size_read == 0) {
    // The flag and the size are both stored before the backdrop is made, so a call that comes back
    // here while the dialog is created finds the size and makes no second backdrop.
    g_virtual_size_read = 1;
    if (const char* text = _ui_getenv_hidden(kOptVirtualScreen); text != nullptr) {
      int w = 0, h = 0;
      const bool read = std::sscanf(text, "%dx%d", &w, &h) == 2 || std::sscanf(text, "%d,%d", &w, &h) == 2 ||
                        std::sscanf(text, "%d %d", &w, &h) == 2;
      if (!read) w = h = 0;
      if (w >= 1 && h >= 1) {
        g_virtual_width = w;
        g_virtual_height = h;
        _ui_msg_info(UI_MSG_INTERNAL, "Using virtual screen of size %dx%d", w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        show_backdrop("Virtual Screen", {0, 0, w, h}, {{"Label", "0", wide_ascii(size), true, 120.0}});
      }
    }
  }
  if (g_virtual_width < 1 || g_virtual_height < 1) return false;
  *width = g_virtual_width;
  *height = g_virtual_height;
  return true;
}

// The backdrop covers the whole work area.
bool dual_display(const ui_rect_t& work) {
  if (g_dual == -1) {
    // The option's presence alone turns this on, whatever its text. g_dual is set before the
    // backdrop is made, so a nested call does not make another.
    g_dual = _ui_getenv_hidden(kOptDualDisplay) != nullptr ? 1 : 0;
    if (g_dual != 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "Using virtual dual display");
      show_backdrop("Virtual Dual Display", work,
                    {{"Label", "1", u"1", true, 360.0}, {"Separator", "s", u"", false, 0.0},
                     {"Label", "2", u"2", true, 360.0}});
    }
  }
  return g_dual != 0;
}

// A failed inquiry gives kUnset, even if the value was touched on the way.
int attr_int(DBHandle component, int attribute) {
  int value = kUnset;
  return _ui_krn_inquire(component, attribute, &value, 0) == 0 ? value : kUnset;
}

// With a factor of 384, entry 100 becomes 100 * 384 >> 8 = 150, so entry 100 is also the scaling
// in percent.
void build_table(int factor) {
  g_factor = factor;
  for (int i = 0; i <= 256; ++i) g_table[i] = (i * factor) >> 8;
}

// Must run before g_factor or g_table is used; after the first decision it returns at once.
void ensure_factor() {
  if (g_factor != 0) return;
  // The DPI gives the base: at 144 DPI with high-DPI handling on, 256 * 144 / 96 = 384. A user
  // scaling above 100% replaces this factor and is not multiplied with it.
  int factor = windows() ? _uint_scale_base(256) : 256;
  if (const int user = _ui_get_user_scaling(); user > 256) factor = user;
  build_table(factor);
  _ui_msg_info(UI_MSG_INTERNAL, "Using %d%% display scaling", g_table[100]);
}

// Converting a double outside int's range is undefined in C++, so the limits are tested before the
// cast.
int saturate(double v) {
  if (!(v == v)) return 0;  // NaN
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(v);
}

}  // namespace

// ---- Scaling ----------------------------------------------------------------------------------

int _ui_scale(int value) {
  ensure_factor();
  // The product is formed in 64 bits so that large values don't overflow. The shift rounds down,
  // not towards zero: with 384, 1 becomes 1 but -1 becomes -2.
  return static_cast<int>((static_cast<int64_t>(value) * g_factor) >> 8);
}

// Only 0 to 256 are in the table; other arguments give 0 and are not scaled.
int _ui_scale_table(int i) {
  ensure_factor();
  return i >= 0 && i <= 256 ? g_table[i] : 0;
}

// Rounds up for positive values, to undo the rounding down of _ui_scale: with 384, 3 scales to 4,
// and (4 * 256 + 383) / 384 gives 3 again.
int _ui_unscale(int value) {
  ensure_factor();
  return static_cast<int>((static_cast<int64_t>(value) * 256 + g_factor - 1) / g_factor);
}

// Decides nothing itself and returns 0 until another call has set the factor; the display stage of
// the start calls _ui_scale(1), which does so.
int _ui_scale_factor() { return g_factor; }

// Scales a distance as the gap between the scaled positions 1 and value + 1. With 384, a distance
// of 3 gives 6 - 1 = 5, where _ui_scale(3) gives 4.
int _ui_scale_delta(int value) { return _ui_scale(value + 1) - g_table[1]; }

int _ui_get_user_scaling() {
  if (g_user_scaling == 0) {
    const char* text = _ui_getenv_hidden(kOptScaling);
    const int percent = text != nullptr && *text != '\0' ? std::atoi(text) : 0;
    // Only enlarging is possible: "150" gives 384, while 100 or less, or text without a number,
    // gives 256.
    g_user_scaling = percent > 100 ? percent * 256 / 100 : 256;
  }
  return g_user_scaling;
}

int _ui_high_dpi_enabled() {
  if (g_high_dpi == -1) {
    const char* text = _ui_getenv_hidden(kOptHighDpi);
    // A set option outranks the help setting: text that starts with anything but "t" or "T", empty
    // text included, turns high-DPI handling off.
    g_high_dpi = text != nullptr ? (*text == 't' || *text == 'T' ? 1 : 0) : (_ui_get_help_setting(490) != 0 ? 1 : 0);
  }
  return g_high_dpi;
}

int _uint_desktop_dpi() {
  if (g_desktop_dpi == 0) {
    HDC dc = GetDC(nullptr);  // the screen's
    g_desktop_dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    _ui_msg_info(UI_MSG_INTERNAL, "Using %d%% (%ddpi) desktop scaling", g_desktop_dpi * 100 / 96, g_desktop_dpi);
  }
  return g_desktop_dpi;
}

// With high-DPI handling off the DPI counts as 96, so value comes back unchanged.
int _uint_scale_base(int value) {
  if (g_scaling_dpi == 0) {
    if (_ui_high_dpi_enabled() != 0) {
      // Has to come before the DPI is read: Windows reports 96 to a process that is not DPI aware,
      // and _uint_desktop_dpi keeps the first answer.
      _uint_set_process_dpi_aware();
      g_scaling_dpi = _uint_desktop_dpi();
    } else {
      g_scaling_dpi = 96;
    }
  }
  return static_cast<int>(static_cast<int64_t>(value) * g_scaling_dpi / 96);
}

// With high-DPI handling on, value comes back unchanged, because the DPI already enters the factor
// through _uint_scale_base. With it off, a DPI of 120 turns 100 into 125.
int _ui_get_dpi(int value) {
  if (g_reported_dpi == 0) {
    int dpi = 96;
    if (_ui_high_dpi_enabled() == 0) {
      dpi = _uint_desktop_dpi();
      // From Windows Vista on, 96 may be only what the system tells a process that is not DPI
      // aware, so the user's applied DPI is looked up in the registry. A missing, zero or wrongly
      // typed value leaves 96.
      if (dpi == 96 && _uint_get_os_version() >= 6.0) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
          DWORD applied = 0, type = 0, size = sizeof applied;
          if (RegQueryValueExA(key, "AppliedDPI", nullptr, &type, reinterpret_cast<LPBYTE>(&applied), &size) ==
                  ERROR_SUCCESS &&
              type == REG_DWORD && applied != 0) {
            dpi = static_cast<int>(applied);
          }
          RegCloseKey(key);
        }
      }
    }
    g_reported_dpi = dpi;
    _ui_msg_info(UI_MSG_INTERNAL, "Using %d%% (%ddpi) user scaling", dpi * 100 / 96, dpi);
  }
  return static_cast<int>(static_cast<int64_t>(value) * g_reported_dpi / 96);
}

// Recorded positions are in resolution-independent units; pixels beyond
// 32 bits saturate.
void _ui_units_to_pixels(int* x_pixels, int* y_pixels, const double* x_units, const double* y_units) {
  // Across, 33 units are 1000 pixels; down, 112 units are 3375 pixels. Fractions are cut towards
  // zero, and an axis with a null pointer on either side is skipped.
  if (x_pixels != nullptr && x_units != nullptr) *x_pixels = saturate(std::trunc(*x_units * 1000.0 / 33.0));
  if (y_pixels != nullptr && y_units != nullptr) *y_pixels = saturate(std::trunc(*y_units * 3375.0 / 112.0));
}

void _ui_pixels_to_units(const int* x_pixels, const int* y_pixels, double* x_units, double* y_units) {
  if (x_pixels != nullptr && x_units != nullptr) *x_units = *x_pixels * 33.0 / 1000.0;
  if (y_pixels != nullptr && y_units != nullptr) *y_units = *y_pixels * 112.0 / 3375.0;
}

// ---- Monitors ----------------------------------------------------------------------------------

int _ui_monitors_init(ui_rect_t* work_area, ui_rect_t* monitors) {
  // Returns the number of monitors and fills whichever outputs are not null. The virtual rectangle
  // goes before the virtual size, and the dual display is then applied to the work area they
  // leave.
  ui_rect_t work{};
  int count = 0;
  row_monitors(&work, &count);
  if (g_monitor_mask == 0) read_monitor_mask(count);
  const ui_rect_t* clip = virtual_rect();
  int width = 0, height = 0;
  if (clip != nullptr) {
    // The rectangle only trims the real work area, and the real monitor count stays.
    work = intersect(work, *clip);
  } else if (virtual_size(&width, &height)) {
    // The size replaces the work area's width and height but keeps its corner, and leaves a single
    // monitor.
    work.width = width;
    work.height = height;
    count = 1;
  }
  if (dual_display(work)) {
    // The right half takes the odd pixel: a width of 1921 splits into 960 and 961. The left half
    // acts as the primary work area, and neither the real monitors nor the mask is consulted.
    const int half = work.width / 2;
    const ui_rect_t left{work.x, work.y, half, work.height};
    if (monitors != nullptr) {
      monitors[0] = left;
      monitors[1] = {work.x + half, work.y, work.width - half, work.height};
    }
    if (work_area != nullptr) *work_area = left;
    return 2;
  }
  if (work_area != nullptr) *work_area = work;
  if (count <= 1) {
    if (monitors != nullptr) monitors[0] = work;
    return 1;
  }
  std::vector<ui_rect_t> list = row_monitor_list();
  // Keeps the list within the system's monitor count, which is what _ui_get_monitor_area sizes its
  // buffer by.
  list.resize(std::min<size_t>(list.size(), static_cast<size_t>(count)));
  if (clip != nullptr) {
    // A monitor wholly outside the rectangle stays in the list with a width or height of zero or
    // less, so the positions still match the mask's bits.
    for (ui_rect_t& m : list) m = intersect(m, *clip);
  }
  std::vector<ui_rect_t> kept;
  for (size_t i = 0; i < list.size(); ++i) {
    // The mask has 32 bits, so monitors beyond the 32nd can't be deselected and are kept.
    if (i >= 32 || (g_monitor_mask & (1u << i)) != 0) kept.push_back(list[i]);
  }
  if (monitors != nullptr) std::copy(kept.begin(), kept.end(), monitors);
  return static_cast<int>(kept.size());
}

// Finds the monitor that shares the largest area with a reference rectangle. out must not be null;
// it first receives the primary work area and keeps it when there is one monitor, no usable
// position or no overlap. The result is 0 in each case.
int _ui_get_monitor_area(DBHandle component, const ui_rect_t* relative, ui_rect_t* out) {
  // Room for two even on a machine with one monitor, since the virtual dual display writes two
  // entries.
  const int room = std::max(2, GetSystemMetrics(SM_CMONITORS));
  std::vector<ui_rect_t> monitors(static_cast<size_t>(room));
  const int count = _ui_monitors_init(out, monitors.data());
  if (count < 2) return 0;
  ui_rect_t ref{};
  if (component == DB_HANDLE_ERROR) {
    if (relative == nullptr) return 0;
    ref = *relative;
  } else if (_ui_krn_get_device(component) == component) {
    // For a device itself, relative is not used. The x and y attributes stand in only when both
    // position attributes are unset; if one coordinate is still missing, the primary work area is
    // the answer.
    ref.x = attr_int(component, UI_x_pos_Attr);
    ref.y = attr_int(component, UI_y_pos_Attr);
    if (ref.x == kUnset && ref.y == kUnset) {
      ref.x = attr_int(component, UI_x_Attr);
      ref.y = attr_int(component, UI_y_Attr);
    }
    if (ref.x == kUnset || ref.y == kUnset) return 0;
    // An unset size arrives as -32768, which overlaps no monitor, so out keeps the primary work
    // area.
    ref.width = attr_int(component, UI_width_Attr);
    ref.height = attr_int(component, UI_height_Attr);
  } else {
    int sx = 0, sy = 0;
    _ui_get_screen_pos(component, &sx, &sy);
    // Inside a device, relative is an offset from the component's screen position and brings its
    // own size; without it the component's whole area is used.
    ref.x = sx + (relative != nullptr ? relative->x : 0);
    ref.y = sy + (relative != nullptr ? relative->y : 0);
    ref.width = relative != nullptr ? relative->width : attr_int(component, UI_width_Attr);
    ref.height = relative != nullptr ? relative->height : attr_int(component, UI_height_Attr);
  }
  int best = -1;
  int64_t most = 0;
  for (int i = 0; i < count; ++i) {
    // A tie stays with the earlier monitor, and no overlap selects none. A rectangle 400 wide at x
    // 1800, across two monitors 1920 wide side by side, has 120 on the first and 280 on the
    // second, so the second is chosen.
    if (const int64_t shared = overlap(ref, monitors[static_cast<size_t>(i)]); shared > most) {
      most = shared;
      best = i;
    }
  }
  if (best < 0) return 0;
  const ui_rect_t& chosen = monitors[static_cast<size_t>(best)];
  // out still holds the primary work area here. A monitor that overlaps it is trimmed to it; one
  // beside it is returned whole.
  const ui_rect_t cut = intersect(*out, chosen);
  *out = cut.width > 0 && cut.height > 0 ? cut : chosen;
  return 0;
}

void _ui_get_screen_size(int* width, int* height) {
  int w = 0, h = 0;
  // Only the virtual size counts here, not the virtual rectangle. Otherwise this is the primary
  // screen's full size, taskbar included.
  if (!virtual_size(&w, &h)) {
    if (windows()) {
      w = GetSystemMetrics(SM_CXSCREEN);
      h = GetSystemMetrics(SM_CYSCREEN);
    } else {
      w = h = 1000;
    }
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

// ---- Display kind, look-and-feel, language ---------------------------------------------------

int _ui_get_display_kind() {
  // Windows: a plain display (no display devices to inspect here); no
  // graphics: 18.
  return windows() ? 17 : _ui_display_type() == 0 ? 18 : -1;
}

int _ui_get_virtual_display() {
  if (g_virtual_display == -1) {
    // The kind's low byte selects a class from the table below and its higher bits are passed on
    // as flags. Windows has kind 17 and gives 2, or 0x202 when a hypervisor is present.
    const int kind = _ui_get_display_kind();
    int flags = kind & ~0xFF;
    if ((flags & 0x200) == 0 && cpu_hypervisor_present() != 0) {
      flags |= 0x200;
      _ui_msg_info(UI_MSG_INTERNAL, "Using virtual display <%s>", cpu_hypervisor_vendor());
    }
    static const int kClasses[][2] = {{7, 4}, {17, 2}, {18, 1}, {19, 3}, {20, 6}, {21, 7}, {22, 5}, {23, 8}};
    for (const auto& c : kClasses) {
      if ((kind & 0xFF) == c[0]) flags |= c[1];
    }
    g_virtual_display = flags;
  }
  return g_virtual_display;
}

void _ui_set_graphics_type(int type) {
  // A type without a case below is stored all the same and reported as "no" graphics.
  g_graphics_type = type;
  const char* name = "no";
  switch (type) {
    case 7: name = "OpenGL"; break;
    case 8: name = "X Windows"; break;
    case 9: name = "Windows GDI"; break;
    case 10: name = "Direct3D"; break;
    case 13: name = "Cocoa"; break;
    default: break;
  }
  _ui_msg_info(UI_MSG_INTERNAL, "Using %s graphics", name);
}

int _ui_get_look_and_feel() {
  if (g_look_and_feel == -1) {
    // A graphics type set earlier is kept; only when there is none does the display decide it.
    if (g_graphics_type == -1) _ui_set_graphics_type(windows() ? 9 : 0);
    // Windows 10 is later than 5.01.
    int code = windows() ? (_uint_get_os_version() >= 5.01 ? 6 : 5) : 0;
    if (const char* text = _ui_getenv_hidden(kOptLookAndFeel); text != nullptr && *text != '\0') {
      std::string name = text;
      // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
      // char.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Any other name leaves the choice made from the system's version.
      if (name == "winxp") code = 6;
      if (name == "win98") code = 5;
    }
    g_look_and_feel = code;
    _ui_msg_info(UI_MSG_INTERNAL, "Using %s look-and-feel",
                 code == 5 ? "Windows 98" : code == 6 ? "Windows XP" : "no-graphics");
  }
  return g_look_and_feel;
}

int _ui_scaling_current_language() {
  const int language = lang_current();
  // The test for 12345 also keeps the marker from being looked up as a language by
  // lang_locale_entry.
  if (g_language != 12345 && g_language != language) {
    _ui_msg_info(UI_MSG_INTERNAL, "Changing language from %s to %s", lang_locale_entry(g_language)->name,
                 lang_locale_entry(language)->name);
  }
  g_language = language;
  return language;
}

namespace {

// The current language's traits, decided on first use: bit 0 Hebrew, bit 1
// a character set must be named, bit 2 the default fonts serve it.
int g_language_traits = -1;

// Unlike the language itself, the traits are not read again: after a language change the old ones
// stay until _ui_scaling_forget.
int language_traits() {
  if (g_language_traits < 0) {
    const int language = _ui_scaling_current_language();
    const bool hebrew = lang_is_hebrew(language) != 0;
    static const int kCharsetLanguages[] = {4, 13, 14, 15, 16, 17, 18, 20};
    const bool charset =
        hebrew || std::find(std::begin(kCharsetLanguages), std::end(kCharsetLanguages), language) !=
                      std::end(kCharsetLanguages);
    const bool default_fonts = !hebrew && (lang_is_generic(language) != 0 || lang_is_multibyte(language) != 0);
    // Hebrew gives 1 + 2 = 3, as it needs a character set named and is excluded from the default
    // fonts.
    g_language_traits = (hebrew ? 1 : 0) | (charset ? 2 : 0) | (default_fonts ? 4 : 0);
  }
  return g_language_traits;
}

}  // namespace

int _ui_lang_is_hebrew() { return language_traits() & 1; }
int _ui_lang_needs_charset() { return (language_traits() >> 1) & 1; }
int _ui_lang_default_fonts() { return (language_traits() >> 2) & 1; }

// Puts the settings back to undecided, so the next use reads the options and the system again.
// g_language is left alone, so a change of language across this call is still reported.
void _ui_scaling_forget() {
  g_language_traits = -1;
  // A factor of 0 is enough to have g_table rebuilt, as ensure_factor fills both together.
  g_factor = 0;
  g_user_scaling = 0;
  g_high_dpi = -1;
  g_desktop_dpi = 0;
  g_reported_dpi = 0;
  g_scaling_dpi = 0;
  g_monitor_mask = 0;
  g_dual = -1;
  g_virtual_rect_read = 0;
  g_virtual_rect = {};
  g_virtual_size_read = 0;
  g_virtual_width = g_virtual_height = 0;
  g_virtual_display = -1;
  g_look_and_feel = -1;
  g_graphics_type = -1;
}
