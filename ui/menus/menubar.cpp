// The MenuBar (class 13) as the kernel sees it: its class record, its
// titles (the names of MenuPanes of its dialog) inserted, deleted, shown
// and made selectable, the labels copied from those menus, and the single
// selection that posts a title's menu below it. Main thread only.
#include "uimenus/menubar.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "menubar_internal.h"
#include "uicomponents/display_flags.h"
#include "coreservices/buildinfo.h"
#include "menupane_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/attr_index.h"
#include "uicomponents/layout.h"
#include "uicomponents/superclass.h"
#include "uicomponents/tab_mnemonics.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/global.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/fonts.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "uistyles/images.h"

namespace menubar {

names_t strings(DBHandle c, int attribute) {
  const char* const* data = nullptr;
  const int n = _ui_attr_retrieve(c, attribute, static_cast<void*>(&data));
  names_t out;
  for (int i = 0; i < n && data != nullptr; ++i) out.emplace_back(data[i] != nullptr ? data[i] : "");
  return out;
}

int put_strings(DBHandle c, int attribute, const names_t& values) {
  std::vector<const char*> p;
  p.reserve(values.size());
  for (const std::string& s : values) p.push_back(s.c_str());
  return _ui_attr_modify(c, attribute, p.data(), static_cast<int>(p.size()));
}

std::vector<int> ints(DBHandle c, int attribute) { return menus::ints(c, attribute); }
int put_ints(DBHandle c, int attribute, const std::vector<int>& values) {
  return menus::put_ints(c, attribute, values);
}

names_t titles(DBHandle c) {
  names_t shown = strings(c, UI_visible_names_Attr);
  return shown.empty() ? strings(c, UI_names_Attr) : shown;
}

int index_of(const names_t& list, const std::string& name) {
  const auto at = std::find(list.begin(), list.end(), name);
  return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

bool contains(const names_t& list, const std::string& name) { return index_of(list, name) >= 0; }

std::string selected(DBHandle c) {
  const names_t s = strings(c, UI_selected_names_Attr);
  return s.empty() ? std::string() : s.front();
}

DBHandle menu_of(DBHandle c, const std::string& name) {
  if (name.empty()) return DB_HANDLE_ERROR;
  const DBHandle menu = _ui_krn_find_menu(c, name.c_str());
  return menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0 ? menu : DB_HANDLE_ERROR;
}

bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool posted(DBHandle menu) { return menu != DB_HANDLE_ERROR && get(menu, UI_managed_Attr) != 0; }

}  // namespace menubar

using namespace menubar;

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
int (*g_super_inquire)(DBHandle, int, void*, int*) = nullptr;
using trail_writer = int (*)(DBHandle, int);
using trail_reader = int (*)(DBHandle, int, const WCHAR**);
trail_writer g_super_write_trail = nullptr;
trail_reader g_super_read_trail = nullptr;

const ui_class_attr_name kPrivate[] = {{kAnimated, "_MenuBarAnimated"},
                                       {kWasResized, "_WasResized"},
                                       {kAppMenuBar, "_AppMenuBar"},
                                       {kItemWidth, "_ItemWidth"},
                                       {kItemHeight, "_ItemHeight"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_names_Attr, 0}, {UI_labels_Attr, 0}, {UI_item_image_Attr, 0},
    {UI_item_foreground_colors_Attr, 0}, {UI_help_text_Attr, 0}, {UI_style_states_Attr, 0},
    {UI_font_class_Attr, 1}, {UI_font_Attr, kNoKey}, {UI_cursor_Attr, 0}, {UI_sensitive_Attr, 1},
    {UI_selected_names_Attr, 0}, {UI_selectable_names_Attr, 0}, {UI_visible_names_Attr, 0},
    {UI_item_help_text_Attr, 0}, {kItemWidth, 0}, {kItemHeight, 0}, {UI_foreground_color_Attr, 25},
    {UI_background_color_Attr, 24}, {UI_shown_Attr, 1}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_drag_item_index_Attr, -1}, {UI_drop_item_index_Attr, -1},
    {UI_last_entered_item_id_Attr, -1}, {UI_bold_shadow_names_Attr, 0},
    {UI_focus_item_Attr, kNoKey}, {UI_mixed_value_Attr, 0}, {UI_allow_mouse_wheel_Attr, 0},
    {kAnimated, 1}, {UI_value_changed_Attr, 0}, {UI_replay_dismiss_event_Attr, 0}, {kWasResized, 0},
    {UI_changed_Attr, 0}, {UI_redraw_Attr, 1}, {kAppMenuBar, 1}, {UI_ATTR_LIST_END, 0},
};
const int kApplAttrs[] = {
    UI_help_text_Attr, UI_sensitive_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_font_class_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_names_Attr,
    UI_item_image_Attr, UI_item_foreground_colors_Attr, UI_selectable_names_Attr,
    UI_item_help_text_Attr, UI_selected_names_Attr, UI_selected_items_Attr,
    UI_selected_name_Attr, UI_selected_item_Attr, UI_cursor_Attr, UI_visible_names_Attr,
    UI_visible_Attr, UI_mapped_Attr, UI_valid_drag_site_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr,
    UI_drag_item_Attr, UI_drop_item_Attr, UI_last_entered_item_Attr,
    UI_bold_shadow_names_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_allow_mouse_wheel_Attr, UI_replay_dismiss_event_Attr, UI_redraw_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 34);
const int kTrailActions[] = {kActSelect,
                             kActClose,
                             kActExit,
                             kActRButtonArm,
                             UI_Drag_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_DragOverNothing_Action,
                             UI_DragFinished_Action,
                             UI_Drop_Action,
                             UI_DropOverNothing_Action};

char* copy_text(const char* s) {
  const size_t n = std::strlen(s);
  auto* out = static_cast<char*>(getmem(n + 1));
  std::memcpy(out, s, n + 1);
  return out;
}

int super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

const char* attr_name(DBHandle c, int attribute) { return _ui_krn_attr_name(c, attribute); }

// ---- Titles and their menus ------------------------------------------------------------------

// Whether the title's menu shows in the bar: listed in VisibleNames (when
// that is set) and VisibleInMenubar.
bool menupane_visible(DBHandle c, const std::string& name) {
  const names_t shown = strings(c, UI_visible_names_Attr);
  if (!shown.empty() && !contains(shown, name)) return false;
  const DBHandle menu = menu_of(c, name);
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Could not find Menu <%s> in MenuBar <%s",
                  "menubar_menupane_visible", name.empty() ? "NoName" : name.c_str(), path(c));
    return false;
  }
  return has(menu, UI_visible_in_menubar_Attr) && get(menu, UI_visible_in_menubar_Attr) != 0;
}

int parent_menus(DBHandle c) {
  int result = 0;
  for (const std::string& name : strings(c, UI_names_Attr)) {
    const DBHandle menu = menu_of(c, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - could not find menu: %s, for menubar: %s",
                    "menubar_parent_menus", name.c_str(), path(c));
      result = -1;
      continue;
    }
    if (has(menu, UI_parent_Attr) && get(menu, UI_managed_Attr) == 0)
      put(menu, UI_parent_Attr, static_cast<intptr_t>(c));
  }
  return result;
}

int set_labels(DBHandle c) {
  static const char* const fn = "menubar_set_labels";
  const names_t list = titles(c);
  if (list.empty()) return 0;
  std::vector<std::u16string> labels;
  names_t images;
  for (const std::string& name : list) {
    const DBHandle menu = menu_of(c, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menupane: %s, for menubar: %s", fn,
                    name.c_str(), path(c));
      return -1;
    }
    const char16_t* label = has(menu, UI_label_Attr) ? comp::wtext(menu, UI_label_Attr) : nullptr;
    const char* image = has(menu, UI_bitmap_Attr) ? comp::text(menu, UI_bitmap_Attr) : nullptr;
    labels.emplace_back(label != nullptr ? label : u"");
    images.emplace_back(image != nullptr ? image : "");
  }
  std::vector<const char16_t*> p;
  for (const std::u16string& s : labels) p.push_back(s.c_str());
  if (_ui_attr_modify(c, UI_labels_Attr, p.data(), static_cast<int>(p.size())) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_labels_Attr of menubar: %s", fn, path(c));
    return -1;
  }
  if (put_strings(c, UI_item_image_Attr, images) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_item_image_Attr of menubar: %s", fn,
                  path(c));
    return -1;
  }
  return 0;
}

int update_names(DBHandle c) {
  static const char* const fn = "menubar_update_names";
  if (get(c, UI_redraw_Attr, 1) == 0) {
    put(c, UI_changed_Attr, 1);
    return 0;
  }
  names_t shown = strings(c, UI_visible_names_Attr);
  if (shown.empty()) shown = strings(c, UI_names_Attr);
  names_t kept;
  bool dropped = false;
  for (const std::string& name : shown) {
    if (menupane_visible(c, name)) {
      kept.push_back(name);
    } else {
      dropped = true;
    }
  }
  if (dropped) put_strings(c, UI_visible_names_Attr, kept);
  if (_ui_krn_is_managed(_ui_krn_get_device(c)) != 1) return 0;
  if (!realized(c)) return 0;
  put_ints(c, UI_style_states_Attr,
           std::vector<int>(titles(c).size() * kStatesPerTitle, -1));
  if (platform_modify(c, UI_names_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - error modifying UI_names_Attr at dependent level for menubar: %s", fn, path(c));
    return -1;
  }
  if (platform_modify(c, UI_labels_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - error modifying UI_labels_Attr at dependent level for menubar: %s", fn,
                  path(c));
    return -1;
  }
  if (parent_menus(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting parent of menus in MenuBar %s", fn, path(c));
    return -1;
  }
  return child_resized(c, DB_HANDLE_ERROR);
}

// Labels copied again with their mnemonics; 0 or -1.
int relabel(DBHandle c) {
  static const char* const fn = "menubar_post_modify";
  _ui_tab_set_mnemonics(c, 0);
  if (set_labels(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting labels modifying UI_names_Attr for menubar: %s",
                  fn, path(c));
    return -1;
  }
  if (get(c, UI_visible_Attr, 1) != 0 && _ui_tab_set_mnemonics(c, 1) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error adding mnemonics: %s", fn, path(c));
    return -1;
  }
  return 0;
}

int names_changed(DBHandle c) {
  int result = 0;
  if (_ui_krn_is_realized(_ui_krn_get_device(c)) == 1 || realized(c)) {
    if (relabel(c) != 0) result = -1;
    if (result == 0 && update_names(c) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error updating UI_names_Attr for menubar: %s",
                    "menubar_post_modify", path(c));
      result = -1;
    }
  } else {
    update_names(c);
  }
  if (!selected(c).empty() && set_selection(c, {}) != 0) result = -1;
  return result;
}

// ---- The selection ---------------------------------------------------------------------------

int validate_selection(DBHandle c, const char* const* names, int count) {
  static const char* const fn = "menubar_validate_selection";
  int direction = 8;
  if (get(c, kAnimated, 1) == 0) {
    direction = 0;
    put(c, kAnimated, 1);
  }
  DBHandle next = DB_HANDLE_ERROR;
  if (count == 1) {
    if (names == nullptr || names[0] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "No name found, modifying selection for menubar: %s", path(c));
      return -1;
    }
    const names_t all = strings(c, UI_names_Attr);
    if (all.empty()) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select %s in empty menubar: %s", names[0], path(c));
      return -1;
    }
    if (!contains(all, names[0]) || !menupane_visible(c, names[0])) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select non-existent entry: %s, in menubar: %s",
                    names[0], path(c));
      return -1;
    }
    const names_t selectable = strings(c, UI_selectable_names_Attr);
    if (!selectable.empty() && !contains(selectable, names[0])) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to select non-selectable entry: %s, in menubar: %s",
                    names[0], path(c));
      return -1;
    }
    next = menu_of(c, names[0]);
  } else if (count > 1) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Attempt to select %d button(s) in menubar: %s (single select only)", count, path(c));
    return -1;
  }
  int result = 0;
  const std::string current = selected(c);
  const int before = index_of(titles(c), current);
  if (!current.empty()) {
    const DBHandle old = menu_of(c, current);
    if (old == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Could not find MenuPane - %s", fn, current.c_str());
      result = -1;
    } else if (posted(old)) {
      if (count == 0) put_strings(c, UI_selected_names_Attr, {});
      put(c, UI_allow_mouse_wheel_Attr, 0);
      _ui_krn_class_do_operation(old, UI_menu_close_Op);
      if (count == 0) put_strings(c, UI_selected_names_Attr, {current});
      // A menu that replaces an open one shows without animation.
      if (next != DB_HANDLE_ERROR) put(next, UI_resizing_Attr, 0);
      if (realized(c) && before >= 0) platform_invalidate(c, before);
      return result;
    }
  }
  if (next != DB_HANDLE_ERROR) put(next, UI_resizing_Attr, direction);
  if (realized(c) && before >= 0) platform_invalidate(c, before);
  return result;
}

int post_selection(DBHandle c);

int menubar_post_modify(DBHandle c, int attribute) {
  switch (attribute) {
    case UI_visible_Attr:
      _ui_krn_dismiss_active_menus(DB_HANDLE_ERROR);
      _ui_tab_set_mnemonics(c, get(c, UI_visible_Attr, 1));
      [[fallthrough]];
    case UI_mapped_Attr: {
      const int other = attribute == UI_visible_Attr ? get(c, UI_mapped_Attr) : get(c, UI_visible_Attr, 1);
      if (other != 0 || _ui_krn_is_managed(c) != 1) return 0;
      if (get(c, UI_redraw_Attr, 1) != 0) {
        _ui_krn_child_changed(c);
      } else {
        put(c, kWasResized, 1);
      }
      return 0;
    }
    case UI_names_Attr:
    case UI_visible_names_Attr: return names_changed(c);
    case UI_labels_Attr: return realized(c) ? relabel(c) : 0;
    case UI_selected_names_Attr: return post_selection(c);
    default: return 0;
  }
}

int menubar_modified(DBHandle c, int attribute) {
  if (!realized(c)) return 0;
  switch (attribute) {
    case UI_selected_names_Attr: {
      const int i = index_of(titles(c), selected(c));
      if (i >= 0) platform_invalidate(c, i);
      return platform_modify(c, attribute);
    }
    case UI_names_Attr:
    case UI_visible_names_Attr: return 0;
    default: return platform_modify(c, attribute);
  }
}

// Where the menu goes: below its title, else above, else pushed onto the
// work area beside the title.
void place_menu(DBHandle c, DBHandle menu, const int* title, const ui_rect_t& monitor, int* r) {
  const int rx = title[0], ry = title[1], rw = title[2], rh = title[3];
  const int mx = monitor.x, my = monitor.y, mw = monitor.width, mh = monitor.height;
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  const int w = r[2], h = r[3];
  const bool right_aligned = _ui_get_menu_drop_alignment() == 1;
  int x = sx + rx, y = sy + ry + rh;
  if (right_aligned) x += rw - w;
  if (y + h > my + mh) {
    const int d = get(menu, UI_resizing_Attr);
    if (y - rh - h >= my) {
      y = y - rh - h;
      if (d != 0) put(menu, UI_resizing_Attr, 2);
    } else {
      y = h > mh ? my : my + mh - h;
      if (d != 0) {
        if (!right_aligned && x + rw + w <= mx + mw) {
          x += rw;
          put(menu, UI_resizing_Attr, 6);
        } else if (!right_aligned && x - w >= mx) {
          x -= w;
          put(menu, UI_resizing_Attr, 4);
        } else if (right_aligned && x - rw >= mx) {
          x -= rw;
          put(menu, UI_resizing_Attr, 4);
        } else if (right_aligned && x + 2 * w <= mx + mw) {
          // Right-aligned and no room on the left: the right side, as a
          // left-aligned drop would.
          x += w;
          put(menu, UI_resizing_Attr, 6);
        }
      }
    }
  }
  r[0] = x;
  r[1] = y;
}

int post_selection(DBHandle c) {
  static const char* const fn = "menubar_post_modify";
  const std::string name = selected(c);
  if (name.empty()) {
    restore_focus(c);
    // Idle again, the dialog hides the mnemonic cues the keyboard showed.
    _ui_comp_set_display_bit1(c, 0);
    return disarm(c);
  }
  const DBHandle device = _ui_krn_get_device(c);
  if (_ui_comp_focus_child(device) != c) {
    put(c, UI_focus_item_Attr, static_cast<intptr_t>(_ui_comp_focus_child(device)));
    _ui_focus_in(c);
  }
  if (get(c, UI_shown_Attr, 1) == 0) return 0;
  const DBHandle menu = menu_of(c, name);
  if (menu == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Could not find MenuPane - %s", fn, name.c_str());
    return -1;
  }
  const bool was_posted = posted(menu);
  if (!was_posted) _ui_krn_dismiss_active_menus(DB_HANDLE_ERROR);
  int title[4] = {};
  _ui_krn_class_do_operation(c, UI_get_item_rect_Op, name.c_str(), title);
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  const ui_rect_t at{sx + title[0], sy + title[1], std::max(title[2], 1), std::max(title[3], 1)};
  ui_rect_t monitor{};
  _ui_get_monitor_area(c, &at, &monitor);
  put(menu, UI_max_height_Attr, _ui_sysdep_index() != 0 ? monitor.height : 0);
  if (!was_posted) {
    // Unplaced until it is placed below its title.
    put(menu, UI_x_Attr, -32768);
    put(menu, UI_y_Attr, -32768);
  }
  if (_ui_krn_class_modify(menu, UI_parent_Attr, static_cast<intptr_t>(c), 0) != 0) return -1;
  int result = 0;
  if (!was_posted) {
    int r[4] = {0, 0, get(menu, UI_width_Attr), get(menu, UI_height_Attr)};
    if (r[2] >= 1 && r[3] >= 1) {
      place_menu(c, menu, title, monitor, r);
      POINT p{};
      _ui_get_cursor_pos(&p);
      put(c, UI_value_changed_Attr,
          p.x >= r[0] && p.x < r[0] + r[2] && p.y >= r[1] && p.y < r[1] + r[3] ? 1 : 0);
      const ui_rect_t wanted{r[0], r[1], r[2], r[3]};
      ui_rect_t fitted = wanted;
      if (_ui_fit_on_monitor(c, &wanted, &fitted) != 0) return -1;
      if (_ui_krn_resize(menu, fitted.x, fitted.y, fitted.width, fitted.height) != 0) return -1;
      put(c, UI_allow_mouse_wheel_Attr, 1);
      put(menu, UI_resizing_Attr, 8);
      // The bar keeps the keyboard and the pointer while its menu is open.
      if (realized(c)) platform_grab(c);
    }
  }
  if (_ui_krn_class_do_operation(menu, UI_select_item_Op, 0, nullptr, -1, -1, 0) != 0) result = -1;
  return result;
}

// ---- Validation -------------------------------------------------------------------------

int validate_selectables(DBHandle c, int attribute, const char* const* values, int count) {
  const names_t all = strings(c, UI_names_Attr);
  if (all.empty() && count > 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to set: %d buttons selectable in empty menubar: %s",
                  count, path(c));
    return -1;
  }
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (values == nullptr || values[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "NULL found as item: #%d, setting %s attribute in menubar: %s",
                    i, attr_name(c, attribute), path(c));
      result = -1;
    } else if (!contains(all, values[i])) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Attempt to set selectable non-existent entry: %s, in menubar: %s", values[i],
                    path(c));
      result = -1;
    }
  }
  return result;
}

int menubar_validate(DBHandle c, int attribute, const void* value, int count) {
  int result = 0;
  const auto* values = static_cast<const char* const*>(value);
  switch (attribute) {
    case UI_item_help_text_Attr: {
      const int names = static_cast<int>(strings(c, UI_names_Attr).size());
      if (count != names) {
        _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s, does not match number of: %s, modifying menubar: %s",
                      attr_name(c, attribute), attr_name(c, UI_names_Attr), path(c));
        result = -1;
      }
      break;
    }
    case UI_names_Attr:
      for (int i = 0; i < count; ++i) {
        if (values == nullptr || values[i] == nullptr) {
          _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying menubar: %s",
                        attr_name(c, attribute), i, path(c));
          result = -1;
        }
      }
      break;
    case UI_selected_names_Attr: result = validate_selection(c, values, count); break;
    case UI_selectable_names_Attr:
    case UI_visible_names_Attr: result = validate_selectables(c, attribute, values, count); break;
    default: break;
  }
  if (result != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed validating attribute: %s, for menubar: %s",
                  "menubar_validate", attr_name(c, attribute), path(c));
  }
  return result;
}

int menubar_modify(DBHandle c, int attribute, const void* value, int count) {
  if (attribute == UI_label_Attr) return 0;
  const int redraw_before = get(c, UI_redraw_Attr, 1);
  const int result = _ui_genclass_modify(c, attribute, value, count, menubar_validate, nullptr,
                                         menubar_post_modify, menubar_modified);
  if (attribute == UI_redraw_Attr && redraw_before == 0 && get(c, UI_redraw_Attr, 1) != 0) {
    if (get(c, UI_changed_Attr) != 0) {
      put(c, UI_changed_Attr, 0);
      update_names(c);
    }
    if (get(c, kWasResized) != 0) _ui_krn_child_changed(c);
  }
  return result;
}

// ---- Item attributes ------------------------------------------------------------------------

int list_toggle(DBHandle c, int attribute, const std::string& name, bool on, bool fill_all) {
  names_t list = strings(c, attribute);
  const bool listed = contains(list, name);
  if (on) {
    if (list.empty() || listed) return 0;
    const names_t all = strings(c, UI_names_Attr);
    names_t ordered;
    for (const std::string& n : all)
      if (n == name || contains(list, n)) ordered.push_back(n);
    list = ordered;
  } else {
    if (list.empty() && fill_all) {
      list = strings(c, UI_names_Attr);
    } else if (!listed) {
      return 0;
    }
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
  }
  put_strings(c, attribute, list);
  _ui_genclass_modify_notify(c, attribute, menubar_modified);
  return menubar_post_modify(c, attribute);
}

int item_modify(DBHandle c, const std::string& name, ui_arg_cursor* args) {
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    switch (id) {
      case UI_visible_Attr:
      case UI_sensitive_Attr: {
        const int on = args->next_int();
        const int list = id == UI_visible_Attr ? UI_visible_names_Attr : UI_selectable_names_Attr;
        // Hiding one title of an all-showing bar lists the others.
        if (list_toggle(c, list, name, on != 0, true) != 0) result = -1;
        break;
      }
      case UI_bold_shadow_Attr: {
        const int on = args->next_int();
        names_t bold = strings(c, UI_bold_shadow_names_Attr);
        const bool listed = contains(bold, name);
        if (on != 0 && !listed) bold.push_back(name);
        if (on == 0 && listed) bold.erase(std::remove(bold.begin(), bold.end(), name), bold.end());
        put_strings(c, UI_bold_shadow_names_Attr, bold);
        _ui_genclass_modify_notify(c, UI_bold_shadow_names_Attr, menubar_modified);
        break;
      }
      case UI_selected_Attr: {
        const int on = args->next_int();
        const bool is_selected = selected(c) == name;
        if (on != 0 && !is_selected) {
          if (set_selection(c, {name}) != 0) result = -1;
        } else if (on == 0 && is_selected) {
          if (set_selection(c, {}) != 0) result = -1;
        }
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "MenuBar ItemModify: Cannot modify %s", attr_name(c, id));
        return -1;
    }
  }
  return result;
}

int item_inquire(DBHandle c, const std::string& name, ui_arg_cursor* args) {
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    void* out = args->next_ptr();
    switch (id) {
      case UI_bitmap_Attr:
      case UI_label_Attr:
      case UI_help_text_Attr:
      case UI_foreground_color_Attr: {
        const DBHandle menu = menu_of(c, name);
        if (menu == DB_HANDLE_ERROR || _ui_attr_inquire(menu, id, out) < 0) return -1;
        break;
      }
      case UI_visible_Attr:
      case UI_sensitive_Attr: {
        const names_t list =
            strings(c, id == UI_visible_Attr ? UI_visible_names_Attr : UI_selectable_names_Attr);
        *static_cast<int*>(out) = list.empty() || contains(list, name) ? 1 : 0;
        break;
      }
      case UI_rectangle_Attr:
        if (_ui_krn_class_do_operation(c, UI_get_item_rect_Op, name.c_str(), out) != 0) return -1;
        break;
      case UI_bold_shadow_Attr:
        *static_cast<int*>(out) = contains(strings(c, UI_bold_shadow_names_Attr), name) ? 1 : 0;
        break;
      case UI_selected_Attr: *static_cast<int*>(out) = selected(c) == name ? 1 : 0; break;
      case UI_name_Attr: *static_cast<char**>(out) = copy_text(name.c_str()); break;
      case UI_index_Attr:
        *static_cast<int*>(out) = _ui_attr_string_index(c, UI_names_Attr, name.c_str());
        break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "MenuBar ItemInquire: Cannot inquire %s", attr_name(c, id));
        return -1;
    }
  }
  return 0;
}

// ---- Inserting and deleting titles -----------------------------------------------------------

int insert_items(DBHandle c, const char* reference, int count, const char* const* names,
                 ui_arg_cursor* args) {
  names_t all = strings(c, UI_names_Attr);
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s #%d is NULL modifying MenuBar: %s",
                    attr_name(c, UI_names_Attr), i, path(c));
      return -1;
    }
    if (contains(all, names[i])) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s already contains \"%s\" modifying MenuBar: %s",
                    attr_name(c, UI_names_Attr), names[i], path(c));
      return -1;
    }
  }
  bool after = true;
  struct kept_pair {
    int id, value;
  };
  std::vector<kept_pair> kept;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    switch (id) {
      case UI_relative_placement_Attr: after = args->next_int() != 0; break;
      case UI_visible_Attr:
      case UI_sensitive_Attr:
      case UI_bold_shadow_Attr:
      case UI_selected_Attr: kept.push_back({id, args->next_int()}); break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "MenuBar InsertItems: Cannot modify %s", attr_name(c, id));
        return -1;
    }
  }
  const int ref = reference != nullptr ? index_of(all, reference) : -1;
  const int position = after ? ref + 1 : (ref < 0 ? static_cast<int>(all.size()) : ref);
  if (_ui_attr_insert_array(c, UI_names_Attr, names, count, position) != 0) return -1;
  names_t shown = strings(c, UI_visible_names_Attr);
  if (!shown.empty() && reference != nullptr && contains(shown, reference)) {
    const int at = index_of(shown, reference) + (after ? 1 : 0);
    _ui_attr_insert_array(c, UI_visible_names_Attr, names, count, at);
  }
  const bool live = _ui_krn_is_realized(_ui_krn_get_device(c)) == 1;
  if (live) relabel(c);
  if (count == 1 && !kept.empty()) {
    std::vector<intptr_t> words;
    for (const kept_pair& p : kept) words.insert(words.end(), {p.id, p.value});
    words.push_back(0);
    ui_arg_cursor pairs(words.data());
    item_modify(c, names[0], &pairs);
  }
  if (live || realized(c)) update_names(c);
  return 0;
}

int delete_items(DBHandle c, int count, const char* const* names) {
  std::vector<int> indexes;
  for (int i = 0; i < count; ++i) {
    const int at = _ui_attr_string_index(c, UI_names_Attr, names[i]);
    if (at < 0) return -1;
    indexes.push_back(at);
  }
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  const names_t all = strings(c, UI_names_Attr);
  names_t gone;
  for (int i : indexes) gone.push_back(all[static_cast<size_t>(i)]);
  const bool live = _ui_krn_is_realized(_ui_krn_get_device(c)) == 1;
  if (live) _ui_tab_set_mnemonics(c, 0);
  // From the highest down, one run of consecutive indexes at a time.
  for (size_t end = indexes.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && indexes[start - 1] == indexes[start] - 1) --start;
    _ui_attr_remove_array(c, UI_names_Attr, static_cast<int>(end - start), indexes[start]);
    end = start;
  }
  for (int list : {UI_selectable_names_Attr, UI_visible_names_Attr}) {
    names_t kept = strings(c, list);
    const size_t before = kept.size();
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const std::string& n) { return contains(gone, n); }),
               kept.end());
    if (kept.size() != before) put_strings(c, list, kept);
  }
  if (live) {
    if (set_labels(c) != 0)
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting labels modifying UI_names_Attr for menubar: %s",
                    "menubar_post_modify", path(c));
    if (get(c, UI_visible_Attr, 1) != 0) _ui_tab_set_mnemonics(c, 1);
    if (update_names(c) != 0)
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error updating UI_names_Attr for menubar: %s",
                    "menubar_post_modify", path(c));
  }
  return selected(c).empty() ? 0 : set_selection(c, {});
}

// ---- Methods ----------------------------------------------------------------------------

int menubar_init(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  _ui_krn_set_accelerator(c, kAltAccelerator);
  return 0;
}

DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)); }
void* data_of(intptr_t v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }

void on_focus_changed(void* data, void* extra) {
  const DBHandle c = handle_of(data);
  if (db_key_is_valid(c) == 0) return;
  const int inactive = static_cast<int>(reinterpret_cast<intptr_t>(extra));
  if (get(c, UI_mixed_value_Attr) == inactive) return;
  put(c, UI_mixed_value_Attr, inactive);
  if (realized(c)) platform_modify(c, UI_mixed_value_Attr);
}

// The images the bar's cursors are made of.
constexpr int kCursorAttrs[] = {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr};

int menubar_create_instance(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  static const char* const fn = "menubar_create_instance";
  int result = 0;
  if (parent_menus(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting parent of menus in MenuBar %s", fn, path(c));
    result = -1;
  }
  if (update_names(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting up visible names in MenuBar %s", fn, path(c));
    result = -1;
  }
  if (set_labels(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting labels for menubar: %s", fn, path(c));
    result = -1;
  }
  item_sizes(c);
  // The cursors come from the images along the dialog's search path.
  const int search = _ui_krn_get_res_search_id(c);
  for (const int id : kCursorAttrs) {
    if (const char* image = has(c, id) ? comp::text(c, id) : nullptr;
        image != nullptr && *image != 0)
      _ui_cursor_load(image, search);
  }
  const DBHandle device = _ui_krn_get_device(c);
  // Entries of their own: the dialog's set callbacks stay the program's.
  _ui_krn_add_action_callback(device, kActFocusGained, on_focus_changed, data_of(c), data_of(0));
  _ui_krn_add_action_callback(device, kActFocusLost, on_focus_changed, data_of(c), data_of(1));
  if (get(c, UI_visible_Attr, 1) != 0) _ui_tab_set_mnemonics(c, 1);
  return result;
}

int menubar_init_resource(DBHandle key, DBHandle /*argument*/) {
  const int names = _ui_attr_count(key, UI_names_Attr);
  if (names < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed counting names for MenuBar resource: %s",
                  "menubar_init_resource", db_key_name(key));
    return -1;
  }
  int result = 0;
  for (int id : {UI_labels_Attr, UI_item_help_text_Attr}) {
    const int n = _ui_attr_count(key, id);
    if (n < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed counting %s for MenuBar resource: %s",
                    "menubar_init_resource", attr_name(key, id), db_key_name(key));
      result = -1;
    } else if (n != 0 && n != names) {
      _ui_msg_error(UI_MSG_APPLICATION, "Number of: %s does not match number of Names for MenuBar resource: %s",
                    attr_name(key, id), db_key_name(key));
      result = -1;
    }
  }
  return result;
}

int menubar_destroy(DBHandle c) {
  const DBHandle device = _ui_krn_get_device(c);
  _ui_krn_remove_action_callback(device, kActFocusGained, on_focus_changed, data_of(c), data_of(0));
  _ui_krn_remove_action_callback(device, kActFocusLost, on_focus_changed, data_of(c), data_of(1));
  _ui_tab_set_mnemonics(c, 0);
  _ui_krn_remove_accelerator(c, kAltAccelerator);
  if (_ui_attr_retrieve_ptr(c, UI_class_parts_Attr) != nullptr) platform_destroy(c);
  for (const int id : kCursorAttrs) {
    if (const char* image = has(c, id) ? comp::text(c, id) : nullptr;
        image != nullptr && *image != 0)
      _ui_image_unload_by_name(image);
  }
  return _ui_genclass_destroy(c);
}

int menubar_unmanage(DBHandle c) {
  if (_ui_attr_retrieve_ptr(c, UI_class_parts_Attr) != nullptr) platform_unmanage(c);
  return 0;
}

int menubar_unrealize(DBHandle c) {
  if (_ui_attr_retrieve_ptr(c, UI_class_parts_Attr) != nullptr) platform_destroy(c);
  return 0;
}

int menubar_mousewheel(DBHandle c, int x, int y, int code, int amount) {
  const names_t s = strings(c, UI_selected_names_Attr);
  if (s.size() != 1) return 0;
  const DBHandle menu = menu_of(c, s.front());
  if (menu == DB_HANDLE_ERROR || get(menu, UI_allow_mouse_wheel_Attr) == 0) return 0;
  DBHandle target = DB_HANDLE_ERROR;
  return _ui_krn_mousewheel(menu, x, y, code, amount, &target);
}

int menubar_child_resized(DBHandle c, DBHandle child) { return child_resized(c, child); }

int menubar_inquire(DBHandle c, int attribute, void* out, int* count) {
  switch (attribute) {
    case UI_last_entered_item_Attr:
    case UI_drag_item_Attr:
    case UI_drop_item_Attr: {
      if (out == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid NULL pointer given for '%s'", "menubar_inquire",
                      attr_name(c, attribute));
        return -1;
      }
      const int index_attr = attribute == UI_last_entered_item_Attr ? UI_last_entered_item_id_Attr
                             : attribute == UI_drag_item_Attr       ? UI_drag_item_index_Attr
                                                                    : UI_drop_item_index_Attr;
      const int i = get(c, index_attr, -1);
      const names_t list = titles(c);
      std::string name;
      if (i >= static_cast<int>(list.size())) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid %s value", "menubar_inquire",
                      attr_name(c, index_attr));
      } else if (i >= 0) {
        name = list[static_cast<size_t>(i)];
      }
      *static_cast<char**>(out) = copy_text(name.c_str());
      if (count != nullptr) *count = 1;
      return 0;
    }
    case UI_labels_Attr: {
      const names_t all = strings(c, UI_names_Attr);
      int result = 0;
      auto** labels = static_cast<char16_t**>(getmem(std::max<size_t>(all.size(), 1) * sizeof(char16_t*)));
      for (size_t i = 0; i < all.size(); ++i) {
        const DBHandle menu = menu_of(c, all[i]);
        const char16_t* label = menu != DB_HANDLE_ERROR ? comp::wtext(menu, UI_label_Attr) : nullptr;
        if (menu == DB_HANDLE_ERROR) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s - No menu for item '%s'", "menubar_inquire", all[i].c_str());
          result = -1;
        }
        const std::u16string text = label != nullptr ? label : u"";
        auto* copy = static_cast<char16_t*>(getmem((text.size() + 1) * sizeof(char16_t)));
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = 0;
        labels[i] = copy;
      }
      *static_cast<char16_t***>(out) = labels;
      if (count != nullptr) *count = static_cast<int>(all.size());
      return result;
    }
    default:
      return g_super_inquire != nullptr ? g_super_inquire(c, attribute, out, count) : -1;
  }
}

// ---- Shown steps of a played trail -------------------------------------------

constexpr int kActDrag = UI_Drag_Action, kActDrop = UI_Drop_Action, kActDragEnter = UI_DragEnter_Action,
              kActDragOver = UI_DragOver_Action, kActDragLeave = UI_DragLeave_Action;
constexpr int kStandardWait = -32768;

// The pointer goes to the middle of the title; false when there is none.
bool point_at_title(DBHandle c, int index, int wait) {
  int r[4] = {};
  if (!realized(c) || !title_rect(c, index, r)) return false;
  _ui_krn_class_do_operation(c, UI_move_cursor_Op, r[0] + r[2] / 2, r[1] + r[3] / 2, wait);
  return true;
}

// HelpText takes the title's entry of ItemHelpText (empty past its end);
// 1 when it changed.
int set_help_text(DBHandle c, int index) {
  const char16_t* const* helps = nullptr;
  const int n = _ui_attr_retrieve(c, UI_item_help_text_Attr, static_cast<void*>(&helps));
  if (n <= 0 || helps == nullptr) return 0;
  const char16_t* entry = index >= 0 && index < n && helps[index] != nullptr ? helps[index] : u"";
  const char16_t* now = comp::wtext(c, UI_help_text_Attr);
  if (now != nullptr && std::u16string(now) == entry) return 0;
  _ui_attr_modify(c, UI_help_text_Attr, entry, 0);
  return 1;
}

bool displayed(DBHandle c, int index) { return index >= 0 && index < static_cast<int>(titles(c).size()); }

// A drop step without a title of its own goes back to where the drag began.
void point_at_drop(DBHandle c, int index, int wait) {
  if (displayed(c, index)) {
    point_at_title(c, index, wait);
    return;
  }
  ui_arg_point start{};
  if (_ui_dnd_get_start(&start) == 0)
    _ui_krn_class_do_operation(_ui_krn_get_desktop(), UI_move_cursor_Op, start.x, start.y, wait);
}

// A played step shown as the user made it: the menus lead to the bar, the
// pointer goes onto the title and its help shows.
int replay(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor whole(*args);
  const int action = args->next_int();
  switch (action) {
    case kActSelect:
    case kActRButtonArm:
    case kActDrag:
    case kActDrop:
    case kActDragEnter:
    case kActDragOver: _ui_krn_display_menu_path(c); break;
    default: break;
  }
  switch (action) {
    case kActSelect: {
      const int count = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      if (const int refused = validate_selection(c, names, count); refused != 0) return refused;
      names_t list;
      for (int i = 0; i < count && names != nullptr; ++i) list.emplace_back(names[i]);
      if (list.size() == 1) {
        const int index = index_of(titles(c), list[0]);
        point_at_title(c, index, 1);
        set_help_text(c, index);
        _ui_help_event(c, 1);
      }
      const int result = set_selection(c, list);
      _ui_wait_with_redraw(kStandardWait);
      return result;
    }
    case kActClose: return 0;
    case kActRButtonArm: {
      const int index = args->next_int();
      _ui_krn_class_modify(c, UI_last_entered_item_id_Attr, static_cast<intptr_t>(index), 0);
      if (displayed(c, index)) {
        point_at_title(c, index, 1);
        set_help_text(c, index);
        _ui_help_event(c, 1);
      }
      return 0;
    }
    case kActDrag: {
      const int index = args->next_int();
      _ui_krn_class_modify(c, UI_drag_item_index_Attr, static_cast<intptr_t>(index), 0);
      point_at_title(c, index, 0);
      _ui_help_event(c, 1);
      return 0;
    }
    case kActDrop:
    case kActDragEnter:
    case kActDragOver: {
      const int index = args->next_int();
      _ui_krn_class_modify(c, UI_drop_item_index_Attr, static_cast<intptr_t>(index), 0);
      point_at_drop(c, index, action == kActDrop ? 1 : 0);
      return 0;
    }
    case kActExit: return _ui_krn_class_do_operation(c, UI_menu_close_Op);
    default: return super(c, operation, &whole);
  }
}

// The name of a title given by name or by its index in Names; "" when none.
std::string name_at(DBHandle c, bool by_index, ui_arg_cursor* args) {
  if (by_index) {
    const int i = args->next_int();
    const names_t all = strings(c, UI_names_Attr);
    return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<size_t>(i)] : std::string();
  }
  const auto* name = static_cast<const char*>(args->next_ptr());
  return name != nullptr ? name : "";
}

int menubar_menu_popup(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) return -1;
  // A tutorial shows the pointer going onto the title first.
  const bool tutorial = _ui_trail_tutorial_mode() != 0;
  if (tutorial) point_at_title(c, index_of(titles(c), name), 1);
  const int result = set_selection(c, {name});
  if (tutorial) _ui_wait_with_redraw(kStandardWait);
  return result;
}

int menubar_menu_close(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return set_selection(c, {});
}

int menubar_get_item_from_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* point = static_cast<const ui_arg_point*>(args->next_ptr());
  auto** name = static_cast<char**>(args->next_ptr());
  if (point == nullptr || name == nullptr) return -1;
  *name = nullptr;
  if (!realized(c)) return 0;
  const int i = platform_title_at(c, point->x, point->y);
  if (i >= 0) *name = copy_text(titles(c)[static_cast<size_t>(i)].c_str());
  return 0;
}

int menubar_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* font = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  const DBHandle before = static_cast<DBHandle>(get(c, UI_font_Attr));
  _ui_comp_update_font(c, font, style, size);
  if (static_cast<DBHandle>(get(c, UI_font_Attr)) != before && realized(c)) {
    child_resized(c, DB_HANDLE_ERROR);
    platform_modify(c, UI_labels_Attr);
  }
  return 0;
}

int menubar_drag_hover(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int x = args->next_int(), y = args->next_int();
  auto* hit = static_cast<int*>(args->next_ptr());
  if (!realized(c)) return 0;
  const int i = platform_title_at(c, x, y);
  put(c, UI_last_entered_item_id_Attr, i);
  put(c, UI_drop_item_index_Attr, i);
  const DBHandle menu = i >= 0 ? menu_of(c, titles(c)[static_cast<size_t>(i)]) : DB_HANDLE_ERROR;
  _ui_krn_dismiss_menus_above(c, menu);
  if (hit != nullptr) *hit = i >= 0 ? 1 : 0;
  return 0;
}

int menubar_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return realized(c) ? platform_modify(c, UI_bold_shadow_names_Attr) : 0;
}

int menubar_get_item_rect(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  if (name == nullptr || rect == nullptr) return -1;
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (realized(c)) title_rect(c, index_of(titles(c), name), rect);
  return 0;
}

int menubar_popup_allowed(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  if (auto* allowed = static_cast<int*>(args->next_ptr()); allowed != nullptr) *allowed = 0;
  return 0;
}

int menubar_is_appl_attr(DBHandle c, int operation, ui_arg_cursor* args) {
  ui_arg_cursor copy(*args);
  const int attribute = copy.next_int();
  auto* answer = static_cast<int*>(copy.next_ptr());
  if (attribute == UI_allow_mouse_wheel_Attr) {
    if (answer != nullptr) *answer = operation == UI_is_appl_attr_Op ? 1 : 0;
    return 0;
  }
  if (attribute == UI_labels_msg_ids_Attr || attribute == UI_item_help_text_msg_ids_Attr) {
    if (answer != nullptr) *answer = 0;
    return 0;
  }
  return super(c, operation, args);
}

int menubar_show_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto item = static_cast<DBHandle>(reinterpret_cast<intptr_t>(args->next_ptr()));
  return _ui_krn_dismiss_menus_above(c, item);
}

int menubar_popup_notify(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return _ui_krn_do_action(c, kActRButtonArm);
}

int menubar_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  // The bar takes the focus itself when a title is selected.
  ui_arg_cursor copy(*args);
  copy.next_int();
  if (auto* take = static_cast<int*>(copy.next_ptr()); take != nullptr) *take = 0;
  return 0;
}

int menubar_item_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  const std::string name = name_at(c, operation == UI_item_index_modify_Op, args);
  if (name.empty()) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuBar ItemModify: Item name is NULL for %s", path(c));
    return -1;
  }
  return item_modify(c, name, args);
}

int menubar_item_inquire(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_item_index_inquire_Op || operation == UI_item_index_retrieve_Op;
  const bool retrieve = operation == UI_item_retrieve_Op || operation == UI_item_index_retrieve_Op;
  const std::string name = name_at(c, by_index, args);
  if (name.empty()) {
    _ui_msg_error(UI_MSG_APPLICATION, retrieve ? "MenuBar ItemRetrieve: Item name is NULL for %s"
                                               : "MenuBar ItemInquire: Item name is NULL for %s",
                  path(c));
    return -1;
  }
  ui_arg_cursor pairs(*args);
  const int result = item_inquire(c, name, args);
  if (result == 0 && retrieve) _ui_krn_scan_arg(&pairs);
  return result;
}

int menubar_insert_items(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_insert_items_by_index_Op || operation == UI_insert_item_by_index_Op;
  std::string reference;
  bool have_reference = true;
  if (by_index) {
    const int i = args->next_int();
    const names_t all = strings(c, UI_names_Attr);
    if (i >= 0 && i < static_cast<int>(all.size())) {
      reference = all[static_cast<size_t>(i)];
    } else {
      have_reference = false;
    }
  } else {
    const auto* r = static_cast<const char*>(args->next_ptr());
    if (r != nullptr) {
      reference = r;
    } else {
      have_reference = false;
    }
  }
  const char* ref = have_reference ? reference.c_str() : nullptr;
  if (operation == UI_insert_item_Op || operation == UI_insert_item_by_index_Op) {
    const auto* name = static_cast<const char*>(args->next_ptr());
    if (name == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "MenuBar InsertItem: No item specified");
      return -1;
    }
    return insert_items(c, ref, 1, &name, args);
  }
  const int count = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  if (count == 0) return 0;
  if (count < 0 || names == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuBar InsertItems: No items specified");
    return -1;
  }
  return insert_items(c, ref, count, names, args);
}

int menubar_delete_item(DBHandle c, int operation, ui_arg_cursor* args) {
  const std::string name = name_at(c, operation == UI_delete_item_by_index_Op, args);
  if (name.empty()) return -1;
  const char* p = name.c_str();
  return delete_items(c, 1, &p);
}

int menubar_delete_items(DBHandle c, int operation, ui_arg_cursor* args) {
  const int count = args->next_int();
  const void* list = args->next_ptr();
  if (count == 0) return 0;
  if (count < 0 || list == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "MenuBar DeleteItems: No items specified");
    return -1;
  }
  if (operation == UI_delete_items_Op)
    return delete_items(c, count, static_cast<const char* const*>(list));
  const names_t all = strings(c, UI_names_Attr);
  names_t picked;
  for (int i = 0; i < count; ++i) {
    const int at = static_cast<const int*>(list)[i];
    if (at < 0 || at >= static_cast<int>(all.size())) return -1;
    picked.push_back(all[static_cast<size_t>(at)]);
  }
  std::vector<const char*> p;
  for (const std::string& s : picked) p.push_back(s.c_str());
  return delete_items(c, count, p.data());
}

int menubar_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* point = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto** label = static_cast<char16_t**>(args->next_ptr());
  auto** help = static_cast<char16_t**>(args->next_ptr());
  int r[4] = {};
  const int i = point != nullptr ? title_at_point(c, point->x, point->y, r) : -1;
  if (rect != nullptr) std::copy(r, r + 4, rect);
  if (label != nullptr) *label = nullptr;
  if (help != nullptr) *help = nullptr;
  if (i < 0) return 0;
  const auto copy = [](const char16_t* s) {
    const std::u16string t = s != nullptr ? s : u"";
    auto* out = static_cast<char16_t*>(getmem((t.size() + 1) * sizeof(char16_t)));
    std::copy(t.begin(), t.end(), out);
    out[t.size()] = 0;
    return out;
  };
  const char16_t* const* labels = nullptr;
  const int n = _ui_attr_retrieve(c, UI_labels_Attr, static_cast<void*>(&labels));
  if (label != nullptr) *label = copy(i < n && labels != nullptr ? labels[i] : nullptr);
  const char16_t* const* helps = nullptr;
  const int h = _ui_attr_retrieve(c, UI_item_help_text_Attr, static_cast<void*>(&helps));
  if (help != nullptr) {
    *help = h > 0 ? copy(i < h && helps != nullptr ? helps[i] : nullptr)
                  : copy(comp::wtext(c, UI_help_text_Attr));
  }
  return 0;
}

// clang-format off
#define UI_MENUBAR_OPERATIONS(X) \
  X(UI_get_item_from_position_Op, menubar_get_item_from_position) \
  X(UI_set_font_Op, menubar_set_font) \
  X(UI_item_modify_Op, menubar_item_modify) \
  X(UI_item_index_modify_Op, menubar_item_modify) \
  X(UI_item_inquire_Op, menubar_item_inquire) \
  X(UI_item_index_inquire_Op, menubar_item_inquire) \
  X(UI_item_retrieve_Op, menubar_item_inquire) \
  X(UI_item_index_retrieve_Op, menubar_item_inquire) \
  X(UI_insert_items_Op, menubar_insert_items) \
  X(UI_insert_items_by_index_Op, menubar_insert_items) \
  X(UI_insert_item_Op, menubar_insert_items) \
  X(UI_insert_item_by_index_Op, menubar_insert_items) \
  X(UI_delete_item_Op, menubar_delete_item) \
  X(UI_delete_item_by_index_Op, menubar_delete_item) \
  X(UI_delete_items_Op, menubar_delete_items) \
  X(UI_delete_items_by_index_Op, menubar_delete_items)
#define UI_MENUBAR_UNLISTED_OPERATIONS(X) \
  X(UI_menu_popup_Op, menubar_menu_popup) \
  X(UI_menu_close_Op, menubar_menu_close) \
  X(UI_drag_hover_Op, menubar_drag_hover) \
  X(UI_drag_over_Op, menubar_drag_hover) \
  X(UI_redraw_Op, menubar_redraw) \
  X(UI_get_item_rect_Op, menubar_get_item_rect) \
  X(UI_popup_allowed_Op, menubar_popup_allowed) \
  X(UI_is_appl_attr_Op, menubar_is_appl_attr) \
  X(UI_is_resource_attr_Op, menubar_is_appl_attr) \
  X(UI_replay_action_Op, replay) \
  X(UI_show_item_Op, menubar_show_item) \
  X(UI_popup_notify_Op, menubar_popup_notify) \
  X(UI_take_focus_on_action_Op, menubar_take_focus_on_action) \
  X(UI_get_display_text_Op, menubar_get_display_text)
// clang-format on

UI_OP_TABLE_DEFINE(kMenuBarOps, UI_MENUBAR_OPERATIONS, UI_MENUBAR_UNLISTED_OPERATIONS)

int menubar_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kMenuBarOps_rows, super, c, operation, args);
}

int menubar_pre_callback(DBHandle c, int action) {
  if (action != kActSelect || _ui_is_reading_trail() == 0) return 0;
  if (strings(c, UI_selected_names_Attr).size() != 1) return 0;
  if (realized(c)) {
    const int i = index_of(titles(c), selected(c));
    if (i >= 0) platform_invalidate(c, i);
    platform_modify(c, UI_selected_names_Attr);
  }
  return post_selection(c);
}

// The bar keeps a pressed, dragged or dropped-on title as its index and
// answers its name when asked: the trail gets the name.
std::string named_title(DBHandle c, int name_attribute) {
  char* name = nullptr;
  if (menubar_inquire(c, name_attribute, static_cast<void*>(&name), nullptr) != 0) return {};
  std::string title = name != nullptr ? name : "";
  freemem(name);
  return title;
}

int write_title(const std::string& title, int ending) {
  return _ui_trail_write_value_by_type(1, title.c_str(), UI_KIND_ASCII, 0, ending);
}

// A drop names its title after the drag's state (or only its position),
// taken relative to the title.
int write_drop(DBHandle c, bool state) {
  const std::string title = named_title(c, UI_drop_item_Attr);
  int r[4] = {};
  const bool have = realized(c) && title_rect(c, index_of(titles(c), title), r);
  const ui_arg_rect rect{r[0], r[1], r[2], r[3]};
  const int placed = state ? _ui_trail_write_dnd_state(c, have ? &rect : nullptr, UI_TRAIL_CONTINUE)
                           : _ui_trail_write_drag_position(c, have ? &rect : nullptr, UI_TRAIL_CONTINUE);
  return placed != 0 ? -1 : write_title(title, UI_TRAIL_END_LINE);
}

int menubar_write_trail(DBHandle c, int action) {
  switch (action) {
    case kActSelect: return _ui_trail_write_selected_names(c, action);
    case kActRButtonArm: return write_title(named_title(c, UI_last_entered_item_Attr), UI_TRAIL_END_LINE);
    case kActDrag: return write_title(named_title(c, UI_drag_item_Attr), UI_TRAIL_END_LINE);
    case kActDrop:
    case kActDragEnter: return write_drop(c, true);
    case kActDragOver:
    case kActDragLeave: return write_drop(c, false);
    default: return g_super_write_trail != nullptr ? g_super_write_trail(c, action) : 0;
  }
}

int menubar_read_trail(DBHandle c, int action, const WCHAR** cursor) {
  switch (action) {
    case kActSelect: {
      // A tutorial replays the step; otherwise the selection played back
      // posts its menu (see the pre-callback).
      if (_ui_trail_tutorial_mode() != 0) return _ui_trail_read_selection(c, action, cursor);
      constexpr int kNames = UI_KIND_ARRAY | UI_KIND_ASCII;
      char** names = nullptr;
      const int count = _ui_trail_read_value_by_type(cursor, kNames, static_cast<void*>(&names));
      if (count < 0) return -1;
      int result = validate_selection(c, names, count);
      if (result == 0) {
        _ui_attr_modify(c, UI_selected_names_Attr, names, count);
        // The bar keeps the last entered title as its index.
        if (count == 1)
          _ui_krn_class_modify(c, UI_last_entered_item_id_Attr,
                               static_cast<intptr_t>(index_of(titles(c), names[0])), 0);
      }
      _ui_trail_free_value(kNames, names, count);
      return result;
    }
    case kActClose:
      if (_ui_trail_tutorial_mode() == 0) _ui_krn_class_do_operation(c, UI_menu_close_Op);
      return 0;
    case kActRButtonArm: {
      // The title is played by its index among the displayed titles.
      char* name = nullptr;
      const int read = _ui_trail_read_value_by_type(cursor, UI_KIND_ASCII, static_cast<void*>(&name));
      if (read < 0) return -1;
      const std::string title = name != nullptr ? name : "";
      _ui_trail_free_value(UI_KIND_ASCII, name, read);
      int index = -1;
      if (!title.empty()) {
        index = index_of(titles(c), title);
        if (index < 0) {
          _ui_msg_error(UI_MSG_INTERNAL, "%s: item '%s' is not in UI_names_Attr on %s", "_ui_trail_get_item",
                        title.c_str(), path(c));
          return -1;
        }
      }
      if (_ui_trail_tutorial_mode() != 0) return _ui_krn_class_do_operation(c, UI_replay_action_Op, action, index);
      return _ui_krn_class_modify(c, UI_last_entered_item_id_Attr, static_cast<intptr_t>(index), 0) != 0 ? -1 : 0;
    }
    case kActDrag: return _ui_trail_read_drag_item(c, action, cursor);
    case kActDrop:
    case kActDragEnter: return _ui_trail_read_drop_item_shown(c, action, cursor);
    case kActDragOver:
    case kActDragLeave: return _ui_trail_read_drop_item(c, action, cursor);
    default: return g_super_read_trail != nullptr ? g_super_read_trail(c, action, cursor) : -1;
  }
}

}  // namespace

namespace menubar {

int set_selection(DBHandle c, const names_t& names) {
  std::vector<const char*> p;
  for (const std::string& s : names) p.push_back(s.c_str());
  return _ui_krn_class_modify(c, UI_selected_names_Attr, static_cast<int>(p.size()),
                              p.empty() ? nullptr : p.data(), 0);
}

int select_title(DBHandle c, int index) {
  const names_t list = titles(c);
  if (index < 0 || index >= static_cast<int>(list.size())) return -1;
  const std::string& name = list[static_cast<size_t>(index)];
  const char* p = name.c_str();
  const std::string current = selected(c);
  put(c, UI_last_entered_item_id_Attr, index);
  if (!current.empty() && current == name) {
    const DBHandle menu = menu_of(c, name);
    if (get(c, UI_shown_Attr, 1) == 1 || validate_selection(c, &p, 1) != 0) {
      if (menu == DB_HANDLE_ERROR ||
          _ui_krn_class_do_operation(menu, UI_select_item_Op, 0, nullptr, -1, -1, 0) != 0)
        return -1;
      return 0;
    }
    put(c, UI_shown_Attr, 1);
  } else {
    put(c, UI_value_changed_Attr, 0);
    if (const int r = validate_selection(c, &p, 1); r != 0) return r;
  }
  put_strings(c, UI_selected_names_Attr, {name});
  _ui_krn_call_action_event(c, kActSelect);
  if (db_key_is_valid(c) == 0) return 0;
  if (realized(c)) {
    platform_invalidate(c, index);
    platform_modify(c, UI_selected_names_Attr);
  }
  menubar_post_modify(c, UI_selected_names_Attr);
  return 0;
}

int disarm(DBHandle c) {
  clear_drag();
  if (selected(c).empty()) {
    put(c, UI_shown_Attr, 1);
    return 0;
  }
  int result = set_selection(c, {}) != 0 ? -1 : 0;
  if (_ui_krn_deliver_action(c, kActClose, 1) != 0) result = -1;
  // A run that skips interactive steps also hears the pointer leave.
  if (global_flag_first() != 0) _ui_krn_deliver_action(c, kActExit, 1);
  put(c, UI_shown_Attr, 1);
  return result;
}

void restore_focus(DBHandle c) {
  const DBHandle device = _ui_krn_get_device(c);
  DBHandle candidate = _ui_comp_focus_child(device);
  if (candidate == c) candidate = static_cast<DBHandle>(get(c, UI_focus_item_Attr, static_cast<int>(kNoKey)));
  const auto usable = [c](DBHandle x) {
    return x != DB_HANDLE_ERROR && x != c && db_key_is_valid(x) != 0 && _ui_krn_is_focusable(x) == 1;
  };
  if (usable(candidate)) {
    _ui_focus_update(candidate);
    return;
  }
  DBHandle next = _ui_krn_get_next_focus(c);
  if (!usable(next)) next = _ui_krn_focus_fallback(c);
  if (usable(next)) _ui_focus_update(next);
}

int child_resized(DBHandle c, DBHandle child) {
  if (child != DB_HANDLE_ERROR) {
    const std::string name = db_key_name(child);
    const bool show = has(child, UI_visible_in_menubar_Attr) && get(child, UI_visible_in_menubar_Attr) != 0;
    names_t shown = strings(c, UI_visible_names_Attr);
    if (show && !shown.empty() && !contains(shown, name)) {
      list_toggle(c, UI_visible_names_Attr, name, true, false);
    } else if (!show) {
      list_toggle(c, UI_visible_names_Attr, name, false, true);
    }
    if (realized(c)) relabel(c);
  }
  if (get(c, UI_redraw_Attr, 1) == 0) {
    put(c, kWasResized, 1);
    return 0;
  }
  const int height = get(c, UI_height_Attr);
  put(c, UI_min_width_Attr, -1);
  put(c, UI_min_height_Attr, -1);
  put(c, kWasResized, 0);
  resize(c);
  if (get(c, UI_height_Attr) != height) _ui_krn_child_changed(c);
  return 0;
}

}  // namespace menubar

int _ui_menubar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* m) {
  if (menus::add_class_records(class_key, "_ui_menubar_get_methods", kPrivate, kDefaults, kApplAttrs,
                               static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_attr_dependency(class_key, UI_names_Attr, UI_labels_Attr, 1);
  for (int id : {UI_item_image_Attr, UI_item_foreground_colors_Attr, UI_item_help_text_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_names_Attr, id, 0);
  _ui_krn_add_action_attrs(class_key, kMenuBarOps_listed, static_cast<int>(std::size(kMenuBarOps_listed)));
  if (_ui_krn_set_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  g_super_do_operation = m->do_operation;
  g_super_inquire = m->inquire;
  g_super_write_trail = reinterpret_cast<trail_writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_super_read_trail = reinterpret_cast<trail_reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(menubar_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(menubar_read_trail));
  a->init_component = menubar_init_resource;
  b->init_instance = menubar_init;
  b->create_instance = menubar_create_instance;
  m->modify = menubar_modify;
  m->inquire = menubar_inquire;
  m->do_operation = menubar_do_operation;
  m->pre_callback = menubar_pre_callback;
  m->unmanage = menubar_unmanage;
  m->destroy = menubar_destroy;
  m->resize = menubar::resize;
  m->set_focus = nullptr;
  m->mnemonic = menubar::mnemonic;
  m->accelerator = menubar::keyboard_activate;
  m->get_size = menubar::get_size;
  m->mousewheel = menubar_mousewheel;
  m->child_resized = menubar_child_resized;
  m->allow_resize = menubar::allow_resize;
  m->draw_foreground = menubar::draw_foreground;
  m->unrealize = menubar_unrealize;
  return 0;
}
