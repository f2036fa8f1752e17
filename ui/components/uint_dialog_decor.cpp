// The dialog window's decorations: its icons, made from the dialog's
// images, and the keyboard cues it shows.
#include <cstdint>
#include <cstring>
#include <set>

#include "comp_common.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uicomponents/uint_dialog.h"
#include "uint_dialog_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"

using comp::get;
using comp::put;
using comp::text;

namespace {

using comp::valid;

// Whether the image is known (loaded at create, or built in); asking
// does not report a missing one.
bool can_make(const char* name) { return name != nullptr && *name != '\0' && _ui_krn_image_find(name) != DB_HANDLE_ERROR; }

// The first image named by the attribute that can be made: on the dialog,
// then up its _Parent chain, then on its class.
const char* find_image(DBHandle d, int attribute) {
  static const char* const fn = "_ui_dialog_get_icons";
  std::set<DBHandle> seen;
  DBHandle c = d;
  while (valid(c)) {
    if (const char* name = text(c, attribute); can_make(name)) return name;
    seen.insert(c);
    const auto up =
        static_cast<DBHandle>(get(c, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    if (!valid(up) || up == c) break;
    if (seen.count(up) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Loop in parent list for dialog '%s' at '%s'", fn, comp::path(d),
                    comp::path(up));
      break;
    }
    c = up;
  }
  const DBHandle class_key = _ui_krn_get_class_key(d);
  if (valid(class_key)) {
    if (const char* name = text(class_key, attribute); can_make(name)) return name;
  }
  return nullptr;
}

// The small twins of the toolkit's own big images.
const char* small_twin(const char* big) {
  static const char* const twins[][2] = {
      {"VRQ logo image", "VRQ small logo image"},   {"UI error image", "UI small error image"},
      {"UI warning image", "UI small warning image"}, {"UI info image", "UI small info image"},
      {"UI question image", "UI small question image"},
  };
  if (big == nullptr) return nullptr;
  for (const auto& t : twins) {
    if (std::strcmp(big, t[0]) == 0) return can_make(t[1]) ? t[1] : nullptr;
  }
  return nullptr;
}

// A bitmap of the given size holding the source stretched over it.
HBITMAP stretched(HBITMAP source, int width, int height, UINT bits) {
  BITMAP info{};
  if (source == nullptr || GetObjectW(source, sizeof info, &info) == 0) return nullptr;
  HBITMAP out = CreateBitmap(width, height, 1, bits, nullptr);
  if (out == nullptr) return nullptr;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ old_from = SelectObject(from, source);
  HGDIOBJ old_to = SelectObject(to, out);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  return out;
}

// The named image as an icon of the given size, or null.
HICON make_icon(const char* name, int width, int height) {
  void* image = nullptr;
  void* mask = nullptr;
  if (name == nullptr || _ui_image_take_natives(name, &image, &mask, nullptr) != 0 || image == nullptr) {
    return nullptr;
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = stretched(static_cast<HBITMAP>(image), width, height, 32);
  // Without a mask of its own the whole image shows.
  info.hbmMask = mask != nullptr ? stretched(static_cast<HBITMAP>(mask), width, height, 1)
                                 : CreateBitmap(width, height, 1, 1, nullptr);
  HICON icon = info.hbmColor != nullptr && info.hbmMask != nullptr ? CreateIconIndirect(&info) : nullptr;
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(info.hbmColor), static_cast<HGDIOBJ>(info.hbmMask),
                    static_cast<HGDIOBJ>(image), static_cast<HGDIOBJ>(mask)}) {
    if (o != nullptr) DeleteObject(o);
  }
  return icon;
}

// A close box alone on a system frame (without a system menu the close
// box is on only when asked for).
bool bare_close_box(DBHandle d) {
  return get(d, UI_close_button_Attr, 2) == 1 && get(d, UI_decorated_Attr, 1) != 0 &&
         get(d, UI_system_frame_Attr, 1) != 0 && get(d, UI_system_menu_button_Attr, 1) == 0 &&
         get(d, UI_minimize_button_Attr) == 0 && get(d, UI_maximize_button_Attr) == 0;
}

HICON icon_of(HWND w, WPARAM kind) {
  return w != nullptr ? reinterpret_cast<HICON>(_uint_send_message(w, WM_GETICON, kind, 0)) : nullptr;
}

void set_icon(HWND w, WPARAM kind, HICON icon) {
  if (w != nullptr) _uint_send_message(w, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

int _ui_dialog_get_icons(DBHandle dialog, const char** big, const char** small) {
  const char* b = find_image(dialog, UI_bitmap_Attr);
  if (b == nullptr && can_make("VRQ logo image")) b = "VRQ logo image";
  const char* s = find_image(dialog, UI_title_bar_image_Attr);
  if (s == nullptr) s = small_twin(b);
  if (big != nullptr) *big = b;
  if (small != nullptr) *small = s;
  return 0;
}

void _uint_dialog_destroy_icons(HWND window, HWND hidden_parent) {
  HICON shared = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
  std::set<HICON> gone;
  for (HWND w : {window, hidden_parent}) {
    for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
      HICON icon = icon_of(w, kind);
      if (icon == nullptr || icon == shared) continue;
      set_icon(w, kind, nullptr);
      if (gone.insert(icon).second) DestroyIcon(icon);
    }
  }
}

void _uint_dialog_set_icons(DBHandle dialog) {
  HWND w = comp::window_of(dialog);
  if (w == nullptr) return;
  const udlg::dialog_data* data = udlg::data_of(w);
  HWND hidden = data != nullptr ? data->hidden_parent : nullptr;
  const bool bare = bare_close_box(dialog);
  // The old icons go first; one icon may sit on both windows.
  _uint_dialog_destroy_icons(w, hidden);
  const char* big_name = nullptr;
  const char* small_name = nullptr;
  _ui_dialog_get_icons(dialog, &big_name, &small_name);
  HICON big = make_icon(big_name, _ui_get_dpi(GetSystemMetrics(SM_CXICON)), _ui_get_dpi(GetSystemMetrics(SM_CYICON)));
  HICON small = nullptr;
  if (!bare) {
    small = make_icon(small_name != nullptr ? small_name : big_name, _ui_get_dpi(GetSystemMetrics(SM_CXSMICON)),
                      _ui_get_dpi(GetSystemMetrics(SM_CYSMICON)));
  }
  if (!bare) set_icon(w, ICON_BIG, big);
  set_icon(hidden, ICON_BIG, big);
  if (!bare) {
    set_icon(w, ICON_SMALL, small);
    set_icon(hidden, ICON_SMALL, small);
  }
  // An icon no window took is not kept.
  if (big != nullptr && bare && hidden == nullptr) DestroyIcon(big);
}

void _uint_dialog_update_key_cues(DBHandle dialog, HWND window, int from_system) {
  const int before = get(dialog, UI_display_flags_Attr, 5);
  int flags = before;
  if (from_system != 0) {
    BOOL on = FALSE;
    if (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &on, 0) == FALSE || on != FALSE) {
      flags |= 5;
    } else {
      flags &= ~5;
    }
  } else {
    const auto state = static_cast<WORD>(_uint_send_message(window, WM_QUERYUISTATE, 0, 0));
    flags = (state & UISF_HIDEACCEL) == 0 ? flags | 1 : flags & ~3;
    flags = (state & UISF_HIDEFOCUS) == 0 ? flags | 4 : flags & ~12;
  }
  if (flags == before) return;
  put(dialog, UI_display_flags_Attr, flags);
  // The children draw the underlines and focus marks.
  if (from_system == 0) _ui_window_redraw(window, 1);
}

namespace {

using dlg::kDockedParent, dlg::kFrameMargins, dlg::kFrameStyleID;
using dlg::kFramePart, dlg::kMaximizedFramePart;
constexpr int kPlainPart = 191;

}  // namespace

void _uint_dialog_apply_frame_shape(DBHandle dialog, HWND window, int width, int height) {
  const auto dock = static_cast<DBHandle>(get(dialog, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  if (get(dialog, UI_container_Attr) != 0 || valid(dock) || window == nullptr) return;
  const bool decorated = get(dialog, UI_decorated_Attr, 1) != 0,
             title_bar = get(dialog, UI_title_bar_Attr, 1) != 0;
  int style = 0, part = 0;
  if (get(dialog, UI_system_frame_Attr, 1) != 0 || (!decorated && !title_bar)) {
    // The system draws the frame; an undecorated dialog takes its own
    // style part's shape.
    if (decorated || title_bar) return;
    style = get(dialog, UI_style_id_Attr);
    part = get(dialog, UI_style_part_id_Attr, -1);
    if (part == -1) part = kPlainPart;
  } else if (decorated) {
    style = get(dialog, kFrameStyleID);
    part = IsZoomed(window) != FALSE ? kMaximizedFramePart : kFramePart;
  } else {
    style = -1;
    part = kMaximizedFramePart;
  }
  if (style == 1) {
    // The part's margins inside the window, one byte each.
    int m[4] = {};
    _ui_style_get_margins(style, part, m);
    put(dialog, kFrameMargins, (m[0] & 0xFF) | ((m[1] & 0xFF) << 8) | ((m[2] & 0xFF) << 16) | ((m[3] & 0xFF) << 24));
  } else {
    put(dialog, kFrameMargins, -1);
  }
  if (part == kMaximizedFramePart || _ui_style_defines_part(style, part, 0) == 0) return;
  // The styles shape a window of the rectangle's size: every new size is
  // shaped again, also when the margins stay.
  const int whole[4] = {0, 0, width, height};
  _ui_style_window_shape(window, style, part, get(dialog, UI_overlay_plane_Attr, 1) != 0 ? 7 : 0,
                         whole);
}
