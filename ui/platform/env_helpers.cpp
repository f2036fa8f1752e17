// Shared toolkit helpers: the user-input test of dialogs, the open-menu
// stack, the held-back redraw list, 3-D edges, the child resize check, the
// user-data warning and the invisible-pick switch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "coreservices/dbg.h"
#include "options.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/env_helpers.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

namespace {

// An x or y with this value counts as not set, and the resize check then skips its test against
// the visible area.
constexpr int kUnset = -32768;

// An int attribute: the component's own value, else its class's default.
bool read_int(DBHandle key, int attribute, int* out) {
  // An invalid handle is refused before its attributes or class are looked up. After that the
  // component's own value wins, and the class is asked only when there is none.
  if (db_key_is_valid(key) == 0) return false;
  if (const DBHandle value = db_value_by_name(key, attribute); value != DB_HANDLE_ERROR) {
    db_retrieve_value(value, out);
    return true;
  }
  return _ui_krn_inquire_class_default(_ui_krn_get_class_id(key), attribute, out) > 0;
}

// The fallback is returned itself when the read fails, so whatever a failed read may have left in
// v does not matter.
int int_or(DBHandle key, int attribute, int fallback) {
  int v = fallback;
  return read_int(key, attribute, &v) ? v : fallback;
}

// The result goes into %s arguments, so a null path becomes an empty string.
const char* path(DBHandle key) {
  const char* p = _ui_msg_component_path(key);
  return p != nullptr ? p : "";
}

// The bottom menu is at the front and the top one at the back. Handles may go stale while they are
// here, so readers that ask the kernel about a menu test its validity first.
std::vector<DBHandle> g_menus;

// The depth is the one found when the component was added. Removal computes it again and searches
// by it, so a component has to keep its place in the tree while it is listed.
struct redraw_entry {
  int depth;
  DBHandle component;
};
// Deepest first, then by handle descending.
bool before(const redraw_entry& a, const redraw_entry& b) {
  return a.depth != b.depth ? a.depth > b.depth : a.component > b.component;
}
// Insertions keep the order of before(), which the binary searches in add and remove depend on.
// Children come ahead of their ancestors, so they are also enabled first.
std::vector<redraw_entry> g_redraw;

// Counts the component and its ancestors below the nearest dialog or desktop. A button in a panel
// in a dialog gives 2, the panel 1 and the dialog itself 0. A menu pane with a popup ancestor is
// counted and then ends the climb.
int depth_of(DBHandle component) {
  int depth = 0;
  for (DBHandle c = component; c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0;) {
    const int class_id = _ui_krn_get_class_id(c);
    if (class_id == UI_Desktop_Class || class_id == UI_Dialog_Class) break;
    ++depth;
    if (class_id == UI_MenuPane_Class && _ui_krn_get_popup_ancestor(c) != DB_HANDLE_ERROR) break;
    const DBHandle parent = _ui_krn_get_parent(c);
    if (parent == c || depth > (1 << 20)) break;  // the root, or a loop
    c = parent;
  }
  return depth;
}

int g_pick_decided = 0;
int g_pick_mode = 0;
// -1 means the option has not been read yet; the first resize check turns it into 0 or 1 for the
// rest of the run.
int g_resize_fatal = -1;
int g_default_delay = 0;
// Kept apart from the value because 0 is also what is stored when the class has no usable default.
bool g_default_delay_read = false;

}  // namespace

// ---- User input ---------------------------------------------------------------------------

int _ui_env_dlg_can_get_user_input(DBHandle dialog) {
  // The answer is 0 when the dialog takes input, 1 when it is busy, 2 when it is blocked and -1
  // when an attribute could not be read. A virtual dialog is judged by its parent, so the tests
  // below use d and not the argument.
  DBHandle d = dialog;
  if (int_or(d, UI_virtual_Attr, 0) != 0)
    d = static_cast<DBHandle>(int_or(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  int input = 0, style = 0;
  if (!read_int(d, UI_user_input_Attr, &input)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_user_input_Attr for dialog: %s",
                  "_ui_dlg_can_get_user_input", path(d));
    return -1;
  }
  if (!read_int(d, UI_dialog_style_Attr, &style)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire style of dialog: %s", "_ui_dlg_can_get_user_input",
                  path(d));
    return -1;
  }
  // A nonzero blocking level shuts out the dialog whatever its input state, except for styles 5
  // and 21.
  if (int_or(d, UI_blocking_level_Attr, 0) != 0 && style != 5 && style != 21) return 2;
  const DBHandle blocking = uiw_dialog_blocking_top();
  // These four styles can work beside a blocking dialog, depending on its style. Under a blocking
  // style of 3, styles 4 and 21 go on and 1 and 5 are blocked; under 6 only 21 goes on. Other
  // blocking styles leave the decision to the dialog's own input state below.
  if (style == 1 || style == 4 || style == 5 || style == 21) {
    if (blocking != DB_HANDLE_ERROR) {
      int blocking_style = 0;
      if (!read_int(blocking, UI_dialog_style_Attr, &blocking_style)) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire style of dialog: %s", "_ui_dlg_can_get_user_input",
                      path(blocking));
        return -1;
      }
      if (blocking_style == 3 && style != 4 && style != 21) return 2;
      if (blocking_style == 6 && style != 21) return 2;
    }
  } else if (d != blocking) {
    // The remaining styles take input only as the top blocking dialog themselves. With none
    // blocking the answer is 2; behind another one it is 1 if that has style 0, else 2.
    if (blocking == DB_HANDLE_ERROR) return 2;
    int blocking_style = -1;
    return read_int(blocking, UI_dialog_style_Attr, &blocking_style) && blocking_style == 0 ? 1 : 2;
  }
  int result = input;
  const DBHandle owner =
      static_cast<DBHandle>(int_or(d, UI_owner_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (owner != DB_HANDLE_ERROR && db_key_is_valid(owner) == 0) {
    // The owner is gone, so the attribute is reset to no owner and later calls do not meet the
    // stale handle. The number itself travels in the pointer argument, not the address of a
    // variable.
    const int none = static_cast<int>(DB_HANDLE_ERROR);
    db_add_value(d, UI_owner_id_Attr, DB_TYPE_INT32,
                 reinterpret_cast<const void*>(static_cast<intptr_t>(none)), 0);
  } else if (result == 0 && owner != DB_HANDLE_ERROR && owner != d && _ui_krn_is_managed(owner) != 0) {
    // A dialog that is free itself still inherits the state of its managed owner, and through the
    // recursion that of the owner's owner. A dialog that is its own owner is excluded above, as it
    // would recurse without end.
    result = _ui_env_dlg_can_get_user_input(owner);
  }
  // The error has to be sorted out before the bit test: -1 has bit 2 set too and would come out as
  // blocked.
  if (result == -1) return -1;
  // Blocked wins over busy when both bits are set, so 3 becomes 2, while 0 and 1 pass through.
  return (result & 2) != 0 ? 2 : result;
}

// Wraps the state for callers that expect no error: a failed lookup is reported and then answered
// with 0, the same as a dialog that takes input. No dialog also gives 0.
int _uint_dlg_can_get_user_input(DBHandle dialog) {
  if (dialog == DB_HANDLE_ERROR) return 0;
  const int state = _ui_env_dlg_can_get_user_input(dialog);
  if (state == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get user input state for dialog: %s",
                  "_uint_dlg_can_get_user_input", path(dialog));
    return 0;
  }
  return state;
}

// The override is read from the component's owner, so a part of a compound component follows the
// setting of the whole.
int _ui_env_dlg_modal_override(DBHandle component) {
  return int_or(_ui_krn_get_owner(component), UI_modal_overide_Attr, 0) != 0 ? 1 : 0;
}

// Turns the dialog's state into yes or no: state 0 gives 1 and state 2 gives 0. States 1 and -1
// are left to the component's modal override. Without a component or a device the answer is 0.
int _ui_env_comp_accepts_input(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return 0;
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) return 0;
  const int state = _ui_dlg_can_get_user_input(device);
  if (state == 0) return 1;
  if (state == 2) return 0;
  return _ui_dlg_modal_override(component);
}

// Input panels and option menus count as editable whatever their attributes say; a text area only
// with a nonzero UI_editable_Attr. Other classes, and a component whose class cannot be found,
// give 0.
int _ui_is_editable(DBHandle component) {
  const int class_id = _ui_krn_get_class_id(component);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting type of component: %s", "_ui_is_editable", path(component));
    return 0;
  }
  if (class_id == UI_InputPanel_Class || class_id == UI_OptionMenu_Class) return 1;
  if (class_id == UI_TextArea_Class) return int_or(component, UI_editable_Attr, 0) != 0 ? 1 : 0;
  return 0;
}

// Before the toolkit enters a loop: colour changes, the kernel's pending
// focus and dialog activation, and the program-wide cursor.
void _ui_env_flush_pending() {
  uiw_color_apply_changes();
  _ui_krn_apply_pending_focus();
  _ui_krn_activate_pending_dialog();
  uiw_restore_cursor();
}

// ---- Open menus ---------------------------------------------------------------------------

void _ui_push_active_menu(DBHandle menu) {
  g_menus.push_back(menu);
  _ui_msg_info(UI_MSG_INTERNAL, "%s: name = '%s', menu count = %d\n", "_ui_push_active_menu", path(menu),
               static_cast<int>(g_menus.size()));
}

void _ui_pop_active_menu() {
  if (g_menus.empty()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Attempt to pop menu from empty active menu stack", "ui_pop_active_menu");
    return;
  }
  // The path is looked up only if someone listens to the messages. The menu may already have been
  // destroyed by now, hence the validity test before asking for its path.
  if (_ui_msg_get_audience() > 0) {
    const DBHandle top = g_menus.back();
    // The count is the one after the pop, which follows below: with three menus open it reports 2.
    _ui_msg_info(UI_MSG_INTERNAL, "%s: name = '%s', menu count = %d\n", "_ui_pop_active_menu",
                 db_key_is_valid(top) != 0 ? path(top) : "", static_cast<int>(g_menus.size()) - 1);
  }
  g_menus.pop_back();
}

DBHandle _ui_top_active_menu() { return g_menus.empty() ? DB_HANDLE_ERROR : g_menus.back(); }
DBHandle _ui_bottom_active_menu() { return g_menus.empty() ? DB_HANDLE_ERROR : g_menus.front(); }

// With a null out this only counts, so a caller can size its array first. The array needs room for
// the whole stack, which is written bottom first.
int _ui_active_menu_count(DBHandle* out) {
  if (out != nullptr) std::copy(g_menus.begin(), g_menus.end(), out);
  return static_cast<int>(g_menus.size());
}

void _ui_active_menus_reset() { g_menus.clear(); }

// From the given menu (the bottom for DB_HANDLE_ERROR) up the stack: the
// first managed menu whose rectangle holds the point.
DBHandle _ui_find_active_menu(DBHandle menu, int x, int y) {
  auto it = g_menus.begin();
  if (menu != DB_HANDLE_ERROR) {
    it = std::find(g_menus.begin(), g_menus.end(), menu);
    // A starting menu that is not on the stack finds nothing, rather than starting from the
    // bottom.
    if (it == g_menus.end()) return DB_HANDLE_ERROR;
  }
  for (; it != g_menus.end(); ++it) {
    const DBHandle candidate = *it;
    // Destroyed and unmanaged menus can still be on the stack; they are passed over and the search
    // goes on upwards.
    if (db_key_is_valid(candidate) == 0 || _ui_krn_is_managed(candidate) != 1) continue;
    int rect[4] = {};
    if (_ui_krn_class_do_operation(candidate, UI_get_component_rect_Op, rect) != 0) continue;
    // The rectangle is left, top, width and height, with the far sides outside: {10, 20, 100, 50}
    // holds x from 10 to 109 and y from 20 to 69.
    if (x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3]) return candidate;
  }
  return DB_HANDLE_ERROR;
}

int _ui_point_in_active_menu(DBHandle menu, int x, int y) {
  return _ui_find_active_menu(menu, x, y) != DB_HANDLE_ERROR ? 1 : 0;
}

// ---- Redraw list --------------------------------------------------------------------------

int _ui_redraw_list_add(DBHandle component) {
  // Taken before the insertion: the first entry has no others to share an ancestor with and can
  // skip the search below.
  const bool was_empty = g_redraw.empty();
  const redraw_entry entry{depth_of(component), component};
  const auto at = std::lower_bound(g_redraw.begin(), g_redraw.end(), entry, before);
  // Already held at the same depth. Leaving here also ends the recursion for a common ancestor
  // that is on the list.
  if (at != g_redraw.end() && at->component == component) return 0;
  g_redraw.insert(at, entry);
  if (was_empty || _ui_krn_get_class_id(component) == UI_MenuPane_Class) return 0;
  // Other held components of the same window: their common ancestor is
  // held too, so that one redraw covers them.
  const DBHandle device = _ui_krn_get_real_device(component);
  if (device == DB_HANDLE_ERROR) return 0;
  // The handles are collected first because the recursive calls below insert into g_redraw, which
  // would invalidate an iterator over it.
  std::vector<DBHandle> others;
  for (auto it = g_redraw.begin(); it != g_redraw.end();) {
    if (db_key_is_valid(it->component) == 0) {
      // Entries of destroyed components are dropped on the way, before the kernel is asked for
      // their device.
      it = g_redraw.erase(it);
      continue;
    }
    if (it->component != component && _ui_krn_get_real_device(it->component) == device) {
      others.push_back(it->component);
    }
    ++it;
  }
  for (DBHandle other : others) {
    const DBHandle common = _ui_krn_common_ancestor(component, other);
    // An ancestor whose redraw is already off needs no second hold. The attribute counts as 1,
    // redraw on, where neither the component nor its class has a value.
    if (common == DB_HANDLE_ERROR || int_or(common, UI_redraw_Attr, 1) == 0) continue;
    // Redraw goes off before the ancestor is listed, so that the nested call finds it held if it
    // arrives at the same ancestor again.
    db_add_value(common, UI_redraw_Attr, DB_TYPE_INT32, reinterpret_cast<const void*>(intptr_t{0}),
                 0);
    _ui_redraw_list_add(common);
  }
  return 0;
}

int _ui_redraw_list_remove(DBHandle component) {
  // The entry is rebuilt with the present depth, since the list can only be searched by depth and
  // handle together.
  const redraw_entry entry{depth_of(component), component};
  const auto at = std::lower_bound(g_redraw.begin(), g_redraw.end(), entry, before);
  // The two failures differ only in their message: here the search ended past the list or at
  // another depth, below it met a different component of the same depth. Both leave the list as it
  // was and return -1.
  if (at == g_redraw.end() || at->depth != entry.depth) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: component '%s' is not on redraw list", "_ui_redraw_list_remove",
                  path(component));
    return -1;
  }
  if (at->component != component) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to find correct component '%s'", "_ui_redraw_list_remove",
                  path(component));
    return -1;
  }
  g_redraw.erase(at);
  return 0;
}

// Turns redraw back on for the components of one device, or for the whole list with
// DB_HANDLE_ERROR. It walks by index because the list shrinks during the modify call. After a
// success i stays put: when A leaves A, B, C, B has moved to index 0 and is next.
int _ui_redraw_list_enable(DBHandle device) {
  int result = 0;
  size_t i = 0;
  while (i < g_redraw.size()) {
    const DBHandle c = g_redraw[i].component;
    if (db_key_is_valid(c) == 0) {
      g_redraw.erase(g_redraw.begin() + static_cast<long>(i));
      continue;
    }
    if (device != DB_HANDLE_ERROR && _ui_krn_get_device(c) != device) {
      ++i;
      continue;
    }
    // The modify's handler takes the entry off the list.
    if (_ui_krn_class_modify(c, UI_redraw_Attr, 1, 0) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to enable redraw of '%s'", "_ui_redraw_list_enable", path(c));
      result = -1;
      // A failed component stays listed and is stepped over, so one failure does not keep the
      // others from being enabled.
      ++i;
      continue;
    }
    // If the entry is still in place after a successful modify, it is taken off here; otherwise
    // the loop would meet the same component again and not end.
    if (i < g_redraw.size() && g_redraw[i].component == c) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: looping on component '%s'\n", "_ui_redraw_list_enable", path(c));
      g_redraw.erase(g_redraw.begin() + static_cast<long>(i));
    }
  }
  return result;
}

int _ui_redraw_list_free() {
  // Redraw is enabled before the list is emptied, because afterwards nothing would record which
  // components are held. Entries that fail are dropped as well, and the result reports them with
  // -1.
  const int result = _ui_redraw_list_enable(DB_HANDLE_ERROR);
  g_redraw.clear();
  g_redraw.shrink_to_fit();
  return result;
}

int _ui_redraw_list_pending() { return g_redraw.empty() ? 0 : 1; }

// ---- Edges ----------------------------------------------------------------------------------

namespace {

// The 3-D shadow colours 16 to 19 from the system colours.
COLORREF shadow_color(int index) {
  switch (index) {
    case 16: return GetSysColor(COLOR_BTNHIGHLIGHT);
    case 17: return GetSysColor(COLOR_3DLIGHT);
    case 18: return GetSysColor(COLOR_BTNSHADOW);
    default: return GetSysColor(COLOR_3DDKSHADOW);
  }
}

// The pen has to leave the device context before it is deleted, so the old one is selected back
// first. A pen is made for the single call and nothing is cached.
void polyline(HDC dc, int color, const POINT (&points)[3], int count) {
  HPEN pen = CreatePen(PS_SOLID, 1, shadow_color(color));
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points, count);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

// Draws on the given context or, without one, on the window's own, which is then released on both
// the failing and the normal way out. Returns 0, or -1 if there is no context or its clip box
// cannot be had.
int _ui_draw_edge(HWND window, HDC dc, const RECT* rect, int width, int kind) {
  HDC used = dc != nullptr ? dc : GetDC(window);
  if (used == nullptr) return -1;
  RECT r{};
  if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top) {
    r = *rect;
  } else if (GetClipBox(used, &r) == ERROR) {
    if (dc == nullptr) ReleaseDC(window, used);
    return -1;
  }
  const int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
  const int look = width == 1 ? 1 : _ui_get_look_and_feel();
  const bool outer_half = kind == 1 || kind == 3 || kind == 5;
  // The halves differ only for odd widths. Width 5 gives 3 outer and 2 inner strokes for kinds 0,
  // 2 and 4, and 2 outer and 3 inner ones for kinds 1, 3 and 5.
  const int o = outer_half ? width / 2 : width - width / 2;
  const int i = width - o;
  if (kind >= 0 && kind <= 3) {
    static const int kSets[3][4][4] = {
        {{18, 18, 16, 16}, {16, 16, 18, 18}, {18, 18, 16, 16}, {16, 16, 18, 18}},  // look-and-feel 1
        {{18, 19, 16, 17}, {17, 16, 19, 18}, {18, 18, 16, 16}, {16, 16, 18, 18}},  // others
        {{18, 19, 16, 17}, {17, 16, 19, 18}, {19, 18, 16, 17}, {16, 17, 19, 18}},  // 4 to 6
    };
    const int set = look == 1 ? 0 : (look >= 4 && look <= 6) ? 2 : 1;
    const int* colors = kSets[set][kind];
    for (int n = 0; n < o + i; ++n) {
      // The top line stops one column short of the right side, which belongs to the second loop.
      // That loop runs afterwards, so the bottom-right colours win where the strokes meet.
      const POINT tl[3] = {{x + n, y + h - 1 - n}, {x + n, y + n}, {x + w - 2 - n, y + n}};
      polyline(used, n < o ? colors[0] : colors[1], tl, 3);
    }
    for (int n = 0; n < o + i; ++n) {
      const POINT br[3] = {{x + w - 1 - n, y + n}, {x + w - 1 - n, y + h - 1 - n}, {x + n, y + h - 1 - n}};
      polyline(used, n < o ? colors[2] : colors[3], br, 3);
    }
  } else if (kind == 4 || kind == 5) {
    // Rectangle also fills with the current brush; the null brush keeps what is inside the frame.
    HGDIOBJ old_brush = SelectObject(used, GetStockObject(NULL_BRUSH));
    for (int n = 0; n < o + i; ++n) {
      const bool outer = n < o;
      const int color = (kind == 4) == outer ? 16 : 18;
      // k restarts at 0 for the second group. The two groups are shifted against each other, and
      // that offset makes the line look etched: with width 2 the first frame starts at x + 1 and
      // the second at x.
      const int k = outer ? n : n - o;
      HPEN pen = CreatePen(PS_SOLID, 1, shadow_color(color));
      HGDIOBJ old = SelectObject(used, pen);
      if (outer) {
        Rectangle(used, x + o + k, y + o + k, x + w - k, y + h - 1 - k);
      } else {
        Rectangle(used, x + k, y + k, x + w - i - k, y + h - i - 1 - k);
      }
      SelectObject(used, old);
      DeleteObject(pen);
    }
    SelectObject(used, old_brush);
  }
  if (dc == nullptr) ReleaseDC(window, used);
  return 0;
}

// ---- Children and destroyed components ------------------------------------------------------

int _ui_child_can_be_resized(DBHandle parent, const RECT* visible, DBHandle child, const RECT* rect) {
  // The option is read on the first call only. With "resize" in its text, a refused resize ends in
  // dbg_err_crash after the usual message.
  if (g_resize_fatal == -1) {
    const char* text = _ui_getenv_hidden(kOptResizeFatal);
    g_resize_fatal = text != nullptr && std::strstr(text, "resize") != nullptr ? 1 : 0;
  }
  int x = rect->left, y = rect->top, w = rect->right - rect->left, h = rect->bottom - rect->top;
  // Only when both sides are negative is the size taken as not given, and the child's own width
  // and height are tested instead.
  if (w < 0 && h < 0) {
    w = int_or(child, UI_width_Attr, 0);
    h = int_or(child, UI_height_Attr, 0);
  }
  const int min_w = int_or(child, UI_min_width_Attr, 0),
            min_h = int_or(child, UI_min_height_Attr, 0);
  if (w < min_w || h < min_h) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Parent %s resizing child %s (%dx%d) smaller than its minimum size (%dx%d)",
                  _ui_krn_component_name(parent), _ui_krn_component_name(child), w, h, min_w, min_h);
    if (g_resize_fatal != 0) {
      dbg_err_crash("_ui_child_can_be_resized",
                    "Parent %s resizing child %s (%dx%d) smaller than its minimum size (%dx%d)",
                    _ui_krn_component_name(parent), _ui_krn_component_name(child), w, h, min_w, min_h);
    }
    return 0;
  }
  // Without a visible area or a position only the minimum size matters, and that has passed.
  if (visible == nullptr || x == kUnset || y == kUnset) return 1;
  const int left = visible->left, top = visible->top;
  const int right = visible->right, bottom = visible->bottom;
  // Refused when a border of the visible area runs strictly through the child. For an area from 0
  // to 100, a child at x = 90 with width 20 is cut by 100 and refused; at x = 100 it lies fully
  // outside and passes this test, as one fully inside does.
  const bool straddles = (x < left && left < x + w) || (y < top && top < y + h) || (x < right && right < x + w) ||
                         (y < bottom && bottom < y + h);
  if (straddles) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Parent %s resizing child %s (%d,%d) (%dx%d) to be partially viewable in (%x,%d) (%dx%d)",
                  _ui_krn_component_name(parent), _ui_krn_component_name(child), x, y, w, h, left, top,
                  right - left, bottom - top);
    if (g_resize_fatal != 0) {
      dbg_err_crash("_ui_child_can_be_resized",
                    "Parent %s resizing child %s (%d,%d) (%dx%d) to be partially viewable in (%x,%d) (%dx%d)",
                    _ui_krn_component_name(parent), _ui_krn_component_name(child), x, y, w, h, left, top,
                    right - left, bottom - top);
    }
    return 0;
  }
  return 1;
}

// Only reports and frees nothing. The answer is 1 when no user data seems left behind and 0 when
// some is.
int _ui_warn_user_data_leak(DBHandle component) {
  int clean = 1;
  const char* type_name = _ui_krn_get_type_name(component);
  const char* type = type_name != nullptr ? type_name : "";
  if (const DBHandle value = db_value_by_name(component, UI_user_data_Attr);
      value != DB_HANDLE_ERROR) {
    intptr_t data = 0;
    db_retrieve_value(value, &data);
    // Values up to 0xFFFF are taken for small numbers stored in the pointer and ignored; from
    // 0x10000 on they count as data that someone still has to free.
    if (static_cast<uintptr_t>(data) > 0xFFFF) {
      _ui_msg_info(UI_MSG_INTERNAL, "Non-NULL user-data on %s: %s, which is being destroyed", type,
                   path(component));
      clean = 0;
    }
  }
  int code = 0, size = 0, count = 0;
  if (const DBHandle items =
          db_value_by_name_and_get_tsc(component, UI_item_user_data_Attr, &code, &size, &count);
      items != DB_HANDLE_ERROR) {
    for (int k = 0; k < count; ++k) {
      intptr_t element = 0;
      db_inquire_value(items, &element, k);
      if (static_cast<uintptr_t>(element) >= 0x10000) {
        _ui_msg_info(UI_MSG_INTERNAL, "Non-NULL item-user-data on %s: %s, which is being destroyed", type,
                     path(component));
        clean = 0;
        // One message per component is enough, so the first such item ends the search.
        break;
      }
    }
  }
  return clean;
}

// The first call decides for the rest of the run, and later calls get that answer whatever default
// they pass. Since _ui_invisible_pick passes 0, a caller that wants another default has to come
// before it.
int _ui_invisible_pick_mode(int default_mode) {
  if (g_pick_decided == 0) {
    g_pick_decided = 1;
    const char* text = _ui_getenv_hidden(kOptInvisiblePick);
    if (text == nullptr) {
      g_pick_mode = default_mode != 0 ? 1 : 0;
    } else {
      // A variable that is set but empty turns the mode on, as does a text starting with T or t.
      // Other texts turn it off, even against a default of 1.
      g_pick_mode = *text == '\0' || *text == 'T' || *text == 't' ? 1 : 0;
      _ui_msg_info(UI_MSG_INTERNAL, "Invisible pick mode overridden by environment variable to %s",
                   g_pick_mode != 0 ? "TRUE" : "FALSE");
    }
  }
  return g_pick_mode;
}

int _ui_invisible_pick() { return _ui_invisible_pick_mode(0); }

// ---- Timed waits --------------------------------------------------------------------------

// Waits out a replay delay scaled by the desktop's Delay against its class
// default; -32768 or any negative request is the fifteenth of the Delay.
// In tutorial mode the windows are redrawn while the wait runs.
int _ui_wait_with_redraw(int milliseconds) {
  const DBHandle desktop = _ui_krn_get_desktop();
  int delay = 0;
  // A Delay that cannot be read counts as 0, which means no wait at all.
  if (desktop == DB_HANDLE_ERROR || !read_int(desktop, UI_delay_Attr, &delay)) delay = 0;
  if (!g_default_delay_read) {
    g_default_delay_read = true;
    if (desktop == DB_HANDLE_ERROR ||
        _ui_krn_inquire_class_default(_ui_krn_get_class_id(desktop), UI_delay_Attr,
                                      &g_default_delay) <= 0) {
      g_default_delay = 0;
    }
  }
  // Wider than int because the request is multiplied by the Delay before the division.
  long long wait = 0;
  if (delay > 0) {
    if (milliseconds < 0) {
      wait = delay / 15;
    } else {
      wait = milliseconds;
      // A request of 200 with a Delay of 300 and a class default of 100 waits 600 ms. With no
      // usable default, or one equal to the Delay, the request stands as it is.
      if (g_default_delay > 0 && g_default_delay != delay) wait = wait * delay / g_default_delay;
    }
  }
  ui_timeval start{};
  _ui_timer_now(&start);
  const bool tutorial = uires_trail_tutorial_mode() != 0;
  long long elapsed = 0;
  // Polls the clock until the wait is over; a wait of 0 leaves on the first pass.
  for (;;) {
    elapsed = _ui_timer_elapsed_ms(start);
    // The sign is dropped so that a clock set back during the wait does not count as negative
    // time.
    if (elapsed < 0) elapsed = -elapsed;
    if (elapsed >= wait) break;
    if (tutorial) {
      ui_tools_upcalls_current()._ui_redraw_all_windows();
      ui_tools_upcalls_current()._ui_process_pending_changes();
    }
  }
  // The time really spent is returned, limited to what an int can hold.
  return static_cast<int>(std::min<long long>(elapsed, INT32_MAX));
}

// Makes the next wait read the class default of the Delay again.
void _ui_wait_forget() {
  g_default_delay = 0;
  g_default_delay_read = false;
}
