// The ScrolledLayout class: its templates and the instances copied from
// them by name, its two scroll bars (ScrollBar components made through the
// kernel by class), its size from a sizing template, stacking and
// scrolling the instances, the wheel, its operations and life cycle.
//
// Index: registration tables - bars - instances - size and placement -
// scrolling - operations - attribute changes - drawing - life cycle -
// registration.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "scrolledlayout_internal.h"
#include "uicomponents/scrolledlayout.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace scrl {

// create_scroll_bars registers on_bar_update for this action, and the wheel queues the same action
// on a bar it has moved, so both kinds of scrolling end in scroll_update.
constexpr int kActUpdate = UI_Update_Action;
// Has to stay equal to the default of UI_background_color_Attr in kDefaults: scrlayout_setup_hook
// compares the two to decide whether the style's own colour may replace it. It is also the colour
// of the corner when the style gives none.
constexpr int kWindowColor = 20;  // the window background

// The style part of the scrolled area's background (the corner between the bars).
int scrolled_area_part() { return _ui_style_part_by_name("ScrolledArea"); }

// The superclass's method, taken from the method table during registration before the table is
// overwritten. It is null until then, so scrlayout_super tests it.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
// Kept in the table's generic function type; call_super_background casts it back to the real
// six-argument signature before calling.
ui_method g_super_draw_background = nullptr;

// ---- Registration tables ------------------------------------------------------------------

const ui_class_attr_name kPrivate[] = {{kReuse, "Reuse"},
                                       {kTemplateCount, "_TemplateCount"},
                                       {kTemplateMenuCount, "_TemplateMenuCount"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_use_offsets_Attr, 1}, {UI_cursor_Attr, 0}, {UI_layout_Attr, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_names_Attr, 0}, {UI_visible_rows_Attr, 1},
    {UI_resizeable_Attr, 0}, {UI_integer_Attr, 0}, {UI_redraw_Attr, 1}, {UI_menu_names_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 20}, {UI_help_text_Attr, 0},
    {UI_horz_scroll_Attr, -1}, {UI_vert_scroll_Attr, -1}, {UI_decorated_Attr, 1},
    {kTemplateCount, 0}, {kTemplateMenuCount, 0}, {UI_selected_items_Attr, 0},
    {UI_scroll_bars_when_needed_Attr, 1}, {UI_fixed_width_Attr, 1},
    {UI_scroll_bar_position_Attr, 9}, {UI_sizing_template_Attr, 0}, {UI_allow_mouse_wheel_Attr, 1},
    {kReuse, 0}, {UI_ATTR_LIST_END, 0},
};

const int kApplAttrs[] = {
    UI_visible_Attr, UI_names_Attr, UI_visible_rows_Attr, UI_modal_overide_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_user_data_Attr, UI_scroll_bar_position_Attr, UI_scroll_bars_when_needed_Attr,
    UI_redraw_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_sizing_template_Attr,
    UI_allow_mouse_wheel_Attr, UI_mapped_Attr};

// The 34 rows include the inherit row and the end marker, so a new attribute row means raising the
// number here as well.
static_assert(std::size(kDefaults) == 34);  // the first row inherits the superclass's 18
static_assert(std::size(kApplAttrs) == 16);
const int kTrailActions[] = {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action};

// Indexed by the bar number used all through the code: 0 is the vertical bar, 1 the horizontal
// one. The same number is the sub-component number that bar() looks up.
const char* const kBarNames[2] = {".LayoutVertScroll", ".LayoutHorzScroll"};

// Compared with exactly 1, so any other answer from the kernel counts as not managed. is_realized
// works the same way.
bool is_managed(DBHandle l) { return _ui_krn_is_managed(l) == 1; }
bool is_realized(DBHandle l) { return _ui_krn_is_realized(l) == 1; }
// An instance that carries no visibility of its own counts as shown.
bool is_shown(DBHandle c) { return get(c, UI_visible_Attr, 1) != 0; }

// Keypad columns and rows of ScrollBarPosition: column 0 left, 2 right,
// 1 none; row 0 top, 2 bottom, 1 none.
int column_of(DBHandle l) { return (std::clamp(get(l, UI_scroll_bar_position_Attr, 9), 1, 9) - 1) % 3; }
// Position 7 gives row (7 - 1) / 3 = 2, the bottom, and column (7 - 1) % 3 = 0, the left. Values
// outside 1 to 9 are clamped first, so 0 acts as 1 and 12 as 9.
int row_of(DBHandle l) { return (std::clamp(get(l, UI_scroll_bar_position_Attr, 9), 1, 9) - 1) / 3; }
// Position 5 has column 1 and row 1 and so leaves out both bars; position 8 has column 1 and row 2
// and keeps just the horizontal one.
bool has_vertical(DBHandle l) { return column_of(l) != 1; }
bool has_horizontal(DBHandle l) { return row_of(l) != 1; }

// Through the bar's class, so that a real ScrollBar follows.
void set_bar(DBHandle b, int id, int v) {
  // The number itself travels in the pointer argument, with a count of 0, so this fits plain
  // integer attributes only.
  _ui_krn_class_modify(b, id, reinterpret_cast<const void*>(static_cast<intptr_t>(v)), 0);
}

// ---- Names ------------------------------------------------------------------------------

std::vector<std::string> names_of(DBHandle l) {
  void* data = nullptr;
  // A layout without the attribute gives an empty list, and a negative count from the retrieval
  // ends the loop below before it starts.
  const int n = has(l, UI_names_Attr) ? _ui_attr_retrieve(l, UI_names_Attr, &data) : 0;
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const char* s = static_cast<char* const*>(data)[i];
    // A null entry becomes an empty string instead of being dropped, which keeps every later name
    // at its own position. The text is copied, so a caller may store a new list while still
    // holding this one.
    out.emplace_back(s != nullptr ? s : "");
  }
  return out;
}

// The handles are stored as plain ints in UI_selected_items_Attr. The result is a snapshot:
// callers can destroy instances or store new lists while walking it.
std::vector<DBHandle> items_of(DBHandle l) {
  void* data = nullptr;
  const int n = has(l, UI_selected_items_Attr) ? _ui_attr_retrieve(l, UI_selected_items_Attr, &data) : 0;
  std::vector<DBHandle> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<DBHandle>(static_cast<const int*>(data)[i]));
  return out;
}

// Stores both lists and each instance's position in them; they stay
// aligned: a name without an instance is in neither.
void store_lists(DBHandle l, const std::vector<std::string>& names, const std::vector<DBHandle>& items) {
  // An empty array still needs an address.
  static const char* const no_text = nullptr;
  static const int no_key = 0;
  // These pointers refer to the strings inside names, which therefore has to stay unchanged until
  // the modify call has returned.
  std::vector<const char*> texts;
  for (const std::string& s : names) texts.push_back(s.c_str());
  _ui_attr_modify(l, UI_names_Attr, texts.empty() ? &no_text : texts.data(), static_cast<int>(texts.size()));
  std::vector<int> keys;
  for (DBHandle k : items) keys.push_back(static_cast<int>(k));
  _ui_attr_modify(l, UI_selected_items_Attr, keys.empty() ? &no_key : keys.data(), static_cast<int>(keys.size()));
  // All positions are written again on each store, since del_instance_op and show_instance_op read
  // an instance's place from the instance itself. Removing position 1 of three turns the former
  // position 2 into 1.
  for (size_t i = 0; i < items.size(); ++i) {
    if (comp::valid(items[i])) put(items[i], UI_instance_pos_Attr, static_cast<int>(i));
  }
}

// Reads like names_of. The first _TemplateMenuCount entries serve as templates; scrlayout_unmanage
// and scrlayout_destroy go through the whole list.
std::vector<std::string> menu_names(DBHandle l) {
  void* data = nullptr;
  const int n = has(l, UI_menu_names_Attr) ? _ui_attr_retrieve(l, UI_menu_names_Attr, &data) : 0;
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const char* s = static_cast<char* const*>(data)[i];
    out.emplace_back(s != nullptr ? s : "");
  }
  return out;
}

}  // namespace

// ---- Bars ---------------------------------------------------------------------------------

namespace scrl {

// Folds every unusable handle into DB_HANDLE_ERROR, so callers have a single value to test for a
// missing bar.
DBHandle bar(DBHandle layout, int which) {
  const DBHandle b = _ui_krn_get_sub_component(layout, which);
  return comp::valid(b) ? b : DB_HANDLE_ERROR;
}

// Accepts DB_HANDLE_ERROR, which lets callers write bar_shown(bar(l, 0)) without checking that the
// bar exists.
bool bar_shown(DBHandle b) { return b != DB_HANDLE_ERROR && get(b, UI_visible_Attr) != 0; }

// The order is left, top, right, bottom, so dims[0] + dims[2] is taken from a width and dims[1] +
// dims[3] from a height. The numbers are put there by scrlayout_create_hook.
void decor(DBHandle layout, int* dims) {
  dims[0] = get(layout, UI_left_decor_dim_Attr);
  dims[1] = get(layout, UI_top_decor_dim_Attr);
  dims[2] = get(layout, UI_right_decor_dim_Attr);
  dims[3] = get(layout, UI_bottom_decor_dim_Attr);
}

}  // namespace scrl

namespace scrl {

void scroll_update(DBHandle l, int which);

// Both pointers carry plain numbers: the layout's handle and the bar number. The handle was stored
// when the bar was made, so it is checked again before use.
void on_bar_update(void* data, void* which) {
  const auto l = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (comp::valid(l)) scroll_update(l, static_cast<int>(reinterpret_cast<intptr_t>(which)));
}

// Can be called again at any time: an existing bar is not recreated, only managed again and
// realized if the layout has been realized meanwhile.
void create_scroll_bars(DBHandle l) {
  const int when_needed = get(l, UI_scroll_bars_when_needed_Attr, 1);
  for (int which = 0; which < 2; ++which) {
    DBHandle b = bar(l, which);
    if (b == DB_HANDLE_ERROR) {
      // The two bars count in opposite directions. The vertical one keeps its maximum at 0 and
      // later gets the content height as its minimum, so its values grow downwards from the top;
      // the horizontal one runs from 0 up to the content width. scrlayout_mousewheel detects the
      // direction from these limits.
      const bool vertical = which == 0;
      const bool present = vertical ? has_vertical(l) : has_horizontal(l);
      // clang-format off
      intptr_t words[] = {UI_button_aspect_Attr, 0, UI_orientation_Attr, vertical ? 1 : 0, UI_length_Attr, 1,
                          vertical ? UI_max_integer_Attr : UI_min_integer_Attr, 0, UI_integer_Attr, 0,
                          UI_intervals_Attr, 1, UI_line_intervals_Attr, 16, UI_page_intervals_Attr, 1,
                          UI_tracking_Attr, 1, UI_keyboard_input_Attr, 0,
                          UI_visible_Attr, when_needed == 0 && present ? 1 : 0, UI_always_available_Attr, 1, 0};
      // clang-format on
      ui_arg_cursor args(words);
      // The bar number is given as the sub-component number, which is how bar() finds it
      // afterwards. A bar starts visible only if bars are permanent and the position includes it;
      // otherwise update_scroll_bars decides when to show it.
      b = _ui_krn_create_sub_component(l, kBarNames[which], UI_ScrollBar_Class, UI_NO_KEYCLASS, which, &args);
      // A bar that cannot be made is left out and the loop goes on; the sizing, placing and
      // scrolling code copes with a missing bar.
      if (b == DB_HANDLE_ERROR) continue;
      _ui_krn_set_action_callback(b, kActUpdate, on_bar_update, reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(which)));
    }
    _ui_krn_manage(b);
    // Before the layout is realized the bar stays without a native part, and place_bars makes it
    // later.
    if (is_realized(l) && !is_realized(b)) _ui_krn_create_instance(b);
  }
  const DBHandle v = bar(l, 0), h = bar(l, 1);
  // The thickness is kept on the layout, so that room can be reserved for a bar that is hidden at
  // the moment. It is -1 by default until a bar exists, which is why readers clamp it to 0.
  if (v != DB_HANDLE_ERROR) put(l, UI_vert_scroll_Attr, std::max(get(v, UI_width_Attr), 0));
  if (h != DB_HANDLE_ERROR) put(l, UI_horz_scroll_Attr, std::max(get(h, UI_height_Attr), 0));
}

// Zero while the bar is hidden, which hands its room to the content. Code that needs the thickness
// regardless of visibility reads UI_vert_scroll_Attr directly.
int vert_width(DBHandle l) { return bar_shown(bar(l, 0)) ? std::max(get(l, UI_vert_scroll_Attr), 0) : 0; }
int horz_height(DBHandle l) { return bar_shown(bar(l, 1)) ? std::max(get(l, UI_horz_scroll_Attr), 0) : 0; }

// The size inside the decorations less the shown bars.
void visible_size(DBHandle l, int width, int height, int* w, int* h) {
  // With a width of 200, decorations of 2 on each side and a shown bar of 16, the result is 180.
  // It can go below zero for a very small layout, so callers clamp or test it.
  int d[4];
  decor(l, d);
  *w = width - d[0] - d[2] - vert_width(l);
  *h = height - d[1] - d[3] - horz_height(l);
}

// ---- Instances ------------------------------------------------------------------------------

int template_count(DBHandle l) { return std::max(get(l, kTemplateCount), 0); }

// A template by name: a component template, or a menu among the first
// _TemplateMenuCount names of _MenuNames.
DBHandle find_template(DBHandle l, const char* name) {
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  const DBHandle sub = db_subkey_by_name(l, name);
  // Templates are the first children, in front of the instances, so the index test rejects an
  // instance that happens to match the name.
  if (sub != DB_HANDLE_ERROR && db_key_index(sub) < template_count(l)) return sub;
  const std::vector<std::string> menus = menu_names(l);
  // Limited by both the list and the stored count, so a count larger than the list cannot read
  // past its end.
  const int n = std::min(static_cast<int>(menus.size()), get(l, kTemplateMenuCount));
  for (int i = 0; i < n; ++i) {
    if (menus[i] != name) continue;
    const DBHandle menu = _ui_krn_find_menu(l, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to find template menu with name '%s' for %s", "scrlayout_find_template",
                    name, path(l));
    }
    // A menu that is listed but not found has been reported above, and DB_HANDLE_ERROR goes back
    // to the caller.
    return menu;
  }
  return DB_HANDLE_ERROR;
}

// Component templates win over menus here, whereas templates_in_search_order lists the menus
// first.
DBHandle first_template(DBHandle l) {
  if (template_count(l) > 0) return db_subkey_by_index(l, 0);
  const std::vector<std::string> menus = menu_names(l);
  if (get(l, kTemplateMenuCount) > 0 && !menus.empty()) return _ui_krn_find_menu(l, menus[0].c_str());
  return DB_HANDLE_ERROR;
}

// find_instance takes the first match in this order, so an instance of a menu template is found
// before one of a component template with the same instance name. Templates whose handle cannot be
// found are left out.
std::vector<DBHandle> templates_in_search_order(DBHandle l) {
  std::vector<DBHandle> out;
  const std::vector<std::string> menus = menu_names(l);
  const int nm = std::min(static_cast<int>(menus.size()), get(l, kTemplateMenuCount));
  for (int i = 0; i < nm; ++i) {
    if (const DBHandle m = _ui_krn_find_menu(l, menus[i].c_str()); m != DB_HANDLE_ERROR) out.push_back(m);
  }
  for (int i = 0; i < template_count(l); ++i) {
    if (const DBHandle t = db_subkey_by_index(l, i); t != DB_HANDLE_ERROR) out.push_back(t);
  }
  return out;
}

// The instance root named from a template and the instance name.
DBHandle find_instance(DBHandle l, const char* name) {
  if (name == nullptr) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(l);
  for (DBHandle t : templates_in_search_order(l)) {
    // An instance "a" of template "Row" is looked up in the device as "Row.a". The template is not
    // part of the request, so each one is tried in turn.
    const std::string full = std::string(db_key_name(t)) + "." + name;
    const DBHandle found = _ui_krn_find_in_device(device, full.c_str());
    if (found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

// Manages a tree children first, without realizing it.
void manage_tree(DBHandle k) {
  for (DBHandle c = db_first_subkey(k); c != DB_HANDLE_ERROR; c = db_next_subkey(k, c)) {
    // Sub-components such as the scroll bars are managed by their owner, and keys without a class
    // are not components, so both are passed over together with everything below them.
    if (_ui_krn_is_sub_component(c) == 1 || _ui_krn_get_class_id(c) < 0) continue;
    manage_tree(c);
  }
  if (_ui_krn_get_class_id(k) >= 0) _ui_krn_manage(k);
}

// Brings an instance in line with the ScrolledLayout: realized in the work
// area once the ScrolledLayout is, managed once it is (or is being).
void follow(DBHandle l, DBHandle inst, bool managing = false) {
  if (!comp::valid(inst)) return;
  // Menus are not part of the stacked content. They only need to know which layout they belong to
  // and are neither realized nor managed here.
  if (_ui_krn_get_class_id(inst) == UI_MenuPane_Class) {
    put(inst, UI_parent_Attr, static_cast<intptr_t>(l));
    return;
  }
  // A hidden instance is left untouched; show_instance_op calls follow again once it has become
  // visible.
  if (!is_shown(inst)) return;
  if (is_realized(l) && !is_realized(inst)) _ui_krn_realize_sub_tree(inst, nullptr);
  // scrlayout_manage passes managing as true because it works before the kernel necessarily
  // reports the layout as managed.
  if (managing || is_managed(l)) manage_tree(inst);
}

// A copy of the template as instance name; DB_HANDLE_ERROR after a message.
DBHandle copy_template(DBHandle l, DBHandle tmpl, const char* name, const char* fn) {
  // A menu is copied under the device and any other template under the layout. The fn argument
  // only names the calling operation in the message.
  const bool menu = _ui_krn_get_class_id(tmpl) == UI_MenuPane_Class;
  const DBHandle parent = menu ? _ui_krn_get_device(l) : l;
  const DBHandle made = _ui_mgr_copy_sub_tree(parent, '.', name, tmpl);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Error copying sub-tree", fn);
    return DB_HANDLE_ERROR;
  }
  return made;
}

// Takes care of the component only: the caller has to remove it from the names and items and store
// the lists. The parent is asked from the instance because menu instances live under the device
// and not under the layout.
int destroy_instance(DBHandle inst) {
  _ui_krn_unmanage_sub_tree(inst);
  const DBHandle parent = _ui_krn_get_db_parent(inst);
  return _ui_krn_delete_component_instance(parent, inst);
}

int relayout(DBHandle l, int first);
int child_resized(DBHandle l, DBHandle child);

// After instances came or went: a managed ScrolledLayout with _Redraw lays
// them out again, or sizes itself anew.
void refresh(DBHandle l) {
  // With redraw off, instances can be added and removed without any layout work; scrlayout_modify
  // calls refresh when redraw is switched on again.
  if (!is_managed(l) || get(l, UI_redraw_Attr, 1) == 0) return;
  const bool resizeable = get(l, UI_resizeable_Attr) != 0;
  // A layout that is neither resizeable nor free in width keeps its outer size, so only its inside
  // is arranged again. In the other cases child_resized works out a new size.
  if (!resizeable) {
    for (DBHandle inst : items_of(l)) follow(l, inst);
    if (get(l, UI_fixed_width_Attr, 1) != 0) {
      // Without a size from the parent there is nothing to arrange yet; scrlayout_resize does it
      // when the size arrives.
      if (_ui_krn_is_resized(l) == 1) relayout(l, 0);
      return;
    }
  }
  // DB_HANDLE_ERROR stands for no particular child: the content as a whole has changed.
  child_resized(l, DB_HANDLE_ERROR);
}

// ---- Size and placement -----------------------------------------------------------------------

// A child's offset, falling back to the child's own horizontal or vertical
// one and then to the ScrolledLayout's; negatives count as 0; scaled.
int offset_of(DBHandle l, DBHandle c, int id, int fallback) {
  // The three places are tried in order and the first value of 0 or more is taken, so an explicit
  // 0 on the child stops the search. With -1 for the left offset and 4 for the child's horizontal
  // offset the result is 4, scaled. Scaling comes last, as the stored offsets are unscaled.
  int v = get(c, id, -1);
  if (v < 0) v = get(c, fallback, -1);
  if (v < 0) v = get(l, fallback, -1);
  return _ui_scale(std::max(v, 0));
}
// Filled in the same order as decor: left, top, right, bottom.
void offsets_of(DBHandle l, DBHandle c, int* o) {
  o[0] = offset_of(l, c, UI_left_offset_Attr, UI_horz_offset_Attr);
  o[1] = offset_of(l, c, UI_top_offset_Attr, UI_vert_offset_Attr);
  o[2] = offset_of(l, c, UI_right_offset_Attr, UI_horz_offset_Attr);
  o[3] = offset_of(l, c, UI_bottom_offset_Attr, UI_vert_offset_Attr);
}
bool uses_offsets(DBHandle l) { return get(l, UI_use_offsets_Attr, 1) != 0; }

int height_of(DBHandle c) {
  // Falls back to the initial height for a component that has no real height yet, so it can be
  // counted before its first placement.
  const int h = get(c, UI_height_Attr, -1);
  return h >= 0 ? h : std::max(get(c, UI_init_height_Attr, 0), 0);
}

DBHandle sizing_template(DBHandle l) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(l, UI_sizing_template_Attr));
  if (name != nullptr && *name != 0) {
    // A name that matches neither a child nor a menu is passed over silently and the first
    // template gives the size instead.
    if (const DBHandle sub = db_subkey_by_name(l, name); sub != DB_HANDLE_ERROR) return sub;
    if (const DBHandle menu = _ui_krn_find_menu(l, name); menu != DB_HANDLE_ERROR) return menu;
  }
  return first_template(l);
}

void take_templates(DBHandle l);

// Only works out and records the wanted and minimum sizes; bars and instances are placed in
// scrlayout_resize. child_resized calls it again whenever the content asks for a new size.
int scrlayout_manage(DBHandle l) {
  // The children may have been made after the setup hook ran, in which case the templates are
  // counted here.
  take_templates(l);
  const DBHandle tmpl = sizing_template(l);
  // A layout without any template still gets a usable size of 100 by 100 and reports success after
  // the message.
  if (tmpl == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get handle of first child", "scrlayout_manage");
    _ui_set_component_size(l, 100, 100);
    _ui_set_min_size(l, 100, 0);
    return 0;
  }
  // Has to come before the size calculation, which reads the bar thickness this call stores on the
  // layout.
  create_scroll_bars(l);
  // The template's own numbers: it is managed as an instance would be, and
  // never shown.
  manage_tree(tmpl);
  int w = std::max(get(tmpl, UI_width_Attr, 0), 0), h = height_of(tmpl);
  int mw = std::max(get(tmpl, UI_min_width_Attr, 0), 0), mh = std::max(get(tmpl, UI_min_height_Attr, 0), 0);
  // A template 100 wide with left and right offsets of 5 asks for 110. The minimum sizes grow by
  // the same amounts.
  if (uses_offsets(l)) {
    int o[4];
    offsets_of(l, tmpl, o);
    w += o[0] + o[2];
    mw += o[0] + o[2];
    h += o[1] + o[3];
    mh += o[1] + o[3];
  }
  const std::vector<DBHandle> items = items_of(l);
  for (DBHandle inst : items) follow(l, inst, true);
  int height = h;
  // A resizeable layout is as high as its shown instances together. With none shown it keeps the
  // height of one template instead of collapsing.
  if (get(l, UI_redraw_Attr, 1) != 0 && get(l, UI_resizeable_Attr) != 0) {
    int sum = 0, count = 0;
    for (DBHandle inst : items) {
      if (!comp::valid(inst) || !is_shown(inst)) continue;
      sum += height_of(inst);
      ++count;
    }
    if (count > 0) height = sum;
  } else {
    // With a fixed number of rows the height comes from the template alone: a template 24 high and
    // 5 visible rows give 120, however many instances there are. A row count below 1 is taken as
    // 1.
    height = h * std::max(get(l, UI_visible_rows_Attr, 1), 1);
  }
  int d[4];
  decor(l, d);
  // The vertical bar's width is reserved even while the bar is hidden, so the rows keep the wanted
  // width when it appears.
  const int extra_w = std::max(get(l, UI_vert_scroll_Attr), 0) + d[0] + d[2], extra_h = d[1] + d[3];
  int bar_h = 0;
  // The horizontal bar's height is added only while that bar is shown. A layout of fixed rows
  // whose bars come and go does not count it, so its wanted height stays the same either way.
  if (bar_shown(bar(l, 1)) &&
      !(get(l, UI_scroll_bars_when_needed_Attr, 1) != 0 && get(l, UI_resizeable_Attr) == 0)) {
    bar_h = std::max(get(l, UI_horz_scroll_Attr), 0);
  }
  _ui_set_component_size(l, w + extra_w, height + extra_h + bar_h);
  // The minimum height is based on one template and not on all visible rows, so the parent may
  // shrink the layout down to a single row.
  _ui_set_min_size(l, mw + extra_w, mh + extra_h + bar_h);
  return 0;
}

// The content's height and widest minimum over the visible instances.
void content_extent(DBHandle l, int* width, int* height) {
  *width = *height = 0;
  // The width is the widest minimum and not the widest current width: instances are fitted to the
  // view, so only a minimum can force horizontal scrolling. Two instances 20 high with top and
  // bottom offsets of 2 give a height of 48.
  for (DBHandle inst : items_of(l)) {
    if (!comp::valid(inst) || !is_shown(inst)) continue;
    int o[4] = {};
    if (uses_offsets(l)) offsets_of(l, inst, o);
    *height += height_of(inst) + o[1] + o[3];
    *width = std::max(*width, std::max(get(inst, UI_min_width_Attr, 0), 0) + o[0] + o[2]);
  }
}

void update_scroll_bars(DBHandle l, int W, int H) {
  // W and H are the content size from content_extent. Before the layout is managed its own size
  // means nothing here, so the bars are left as they are.
  if (!is_managed(l)) return;
  const DBHandle vb = bar(l, 0), hb = bar(l, 1);
  int d[4];
  decor(l, d);
  // Starts as the room without any bar; each bar that turns out to take space is subtracted as the
  // decisions below are made.
  int w = get(l, UI_width_Attr) - d[0] - d[2], h = get(l, UI_height_Attr) - d[1] - d[3];
  if (vb == DB_HANDLE_ERROR || hb == DB_HANDLE_ERROR) {
    // Without bars (no ScrollBar class) the view stays at the top left.
    if (is_realized(l)) {
      if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr)
        ops->scroll(l, 0, 0, std::max(w, 0), std::max(h, 0));
    }
    return;
  }
  const int vw = std::max(get(l, UI_vert_scroll_Attr), 0), hh = std::max(get(l, UI_horz_scroll_Attr), 0);
  const bool when_needed = get(l, UI_scroll_bars_when_needed_Attr, 1) != 0;
  bool v_need = false, h_need = false;
  if (when_needed) {
    // The two decisions depend on each other, since a vertical bar takes width and a horizontal
    // bar takes height. The vertical bar is judged first, and then the horizontal one with what
    // remains.
    v_need = h > 0 && h < H;
    if (v_need && has_vertical(l)) w -= vw;
    h_need = w > 0 && w < W;
    if (h_need && has_horizontal(l)) h -= hh;
    // A horizontal bar may have taken the height the content needed. With a view of 200 by 100,
    // bars of 16 and content of 210 by 95, the height fits at first; the horizontal bar then
    // leaves 84, which is less than 95, so the vertical bar is needed after all.
    if (!v_need) {
      v_need = h > 0 && h < H;
      if (v_need && has_vertical(l)) w -= vw;
    }
  } else if (w <= 0) {
    v_need = h > 0 && h < H;
  } else if (h >= 1) {
    // Permanent bars take their room whether or not the content fits; the need found here only
    // decides if they are sensitive.
    if (has_vertical(l)) w -= vw;
    if (has_horizontal(l)) h -= hh;
    v_need = h > 0 && h < H;
    h_need = w > 0 && w < W;
  }
  // Visibility and sensitivity; a bar the position leaves out stays hidden
  // but is sensitive while its content does not fit.
  const auto follow_need = [&](DBHandle b, bool need, bool present) {
    // Each attribute is written only if it has to change, so a layout pass that leaves a bar as it
    // was does not modify it.
    const bool visible = get(b, UI_visible_Attr) != 0, sensitive = get(b, UI_sensitive_Attr, 1) != 0;
    if (need) {
      // A bar that appears is made sensitive before it is shown, and one that goes is hidden
      // before it is made insensitive. Sensitivity also tells scroll_update and the wheel whether
      // the content overflows in this direction.
      if (when_needed && present && !visible) {
        set_bar(b, UI_sensitive_Attr, 1);
        set_bar(b, UI_visible_Attr, 1);
      } else if (!sensitive) {
        set_bar(b, UI_sensitive_Attr, 1);
      }
    } else if (when_needed && present && visible) {
      set_bar(b, UI_visible_Attr, 0);
      set_bar(b, UI_sensitive_Attr, 0);
    } else if (sensitive) {
      set_bar(b, UI_sensitive_Attr, 0);
    }
  };
  follow_need(vb, v_need, has_vertical(l));
  follow_need(hb, h_need, has_horizontal(l));
  // Clamped only now, because the tests above rely on seeing zero or negative room.
  w = std::max(w, 0);
  h = std::max(h, 0);
  bool changed = false;
  // Vertical: the value is the view's bottom edge, counted from the top.
  int top = std::max(get(vb, UI_integer_Attr) - get(vb, UI_page_intervals_Attr), 0);
  // The top was worked out with the page size the bar had so far, so it survives a change of view
  // height. For content of 300 and a view of 100 it is limited to 200, and for content shorter
  // than the view it becomes 0, so no empty space is scrolled in below the last instance.
  if (top >= H - h) {
    const int clamped = std::max(H, h) - h;
    if (clamped != top) changed = true;
    top = clamped;
  }
  // Kept at 1 or more so that an empty layout does not give the bar an empty range.
  const int range = std::max(H, 1);
  if (get(vb, UI_min_integer_Attr) != range || get(vb, UI_page_intervals_Attr) != h ||
      get(vb, UI_integer_Attr) != top + h) {
    changed = true;
    // The bar's redraw is off while its related values change one after another, so it is not
    // drawn with a mixture of old and new ones.
    set_bar(vb, UI_redraw_Attr, 0);
    set_bar(vb, UI_min_integer_Attr, range);
    set_bar(vb, UI_intervals_Attr, range);
    set_bar(vb, UI_page_intervals_Attr, std::max(h, 1));
    set_bar(vb, UI_integer_Attr, top + h);
    set_bar(vb, UI_redraw_Attr, 1);
  }
  // Horizontal: the value is the view's left edge, kept inside the content.
  int left = get(hb, UI_integer_Attr);
  // For content 500 wide in a view of 200, a left edge of 350 is pulled back to 300. When the
  // content fits, it returns to 0.
  if (left >= W || left > std::max(W - w, 0)) {
    left = std::max(W - w, 0);
    changed = true;
  }
  const int hrange = std::max(W, 1);
  if (get(hb, UI_max_integer_Attr) != hrange || get(hb, UI_integer_Attr) != left ||
      get(hb, UI_page_intervals_Attr) != w) {
    changed = true;
    set_bar(hb, UI_redraw_Attr, 0);
    set_bar(hb, UI_max_integer_Attr, hrange);
    set_bar(hb, UI_intervals_Attr, hrange);
    set_bar(hb, UI_integer_Attr, left);
    set_bar(hb, UI_page_intervals_Attr, std::max(w, 1));
    set_bar(hb, UI_redraw_Attr, 1);
  }
  // The native scroll is needed only if a bar value or a limit has changed; otherwise the work
  // area is already in place.
  if (changed && is_realized(l)) {
    if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr) ops->scroll(l, left, top, w, h);
  }
  // The layout's own integer mirrors the vertical bar: the bottom edge of the view, not the top.
  put(l, UI_integer_Attr, top + h);
}

void stack_bar(DBHandle l, DBHandle b) {
  const scrlayout_ops* ops = scrlayout_platform();
  // The operation is optional in the platform table, hence its own null test, and it needs the
  // native parts of both the layout and the bar.
  if (ops != nullptr && ops->stack_bar != nullptr && is_realized(l) && is_realized(b)) ops->stack_bar(l, b);
}

// The bars and the clip area for the size. The bars live beside the outer
// window in the parent's native part, so they are placed in the parent's
// coordinates.
void place_bars(DBHandle l, int width, int height) {
  // Called after update_scroll_bars has settled which bars are shown, because the clip area
  // depends on it.
  const DBHandle vb = bar(l, 0), hb = bar(l, 1);
  if (!is_managed(l)) return;
  int d[4];
  decor(l, d);
  // These are 0 for hidden bars, so the clip area spreads over the room they would have used.
  const int vw = vert_width(l), hh = horz_height(l);
  const int col = column_of(l), row = row_of(l);
  int cx = d[0], cy = d[1];
  const int cw = std::max(width - d[0] - d[2] - vw, 0), ch = std::max(height - d[1] - d[3] - hh, 0);
  // A bar on the left or at the top pushes the content area away from that edge; on the right or
  // at the bottom it only makes the area smaller.
  if (vw > 0 && col == 0) cx += vw;
  if (hh > 0 && row == 0) cy += hh;
  const int ox = get(l, UI_x_Attr, 0), oy = get(l, UI_y_Attr, 0);
  const bool made = is_realized(l);
  // A bar the position includes is placed with its stored thickness even while hidden, so it is
  // already in the right spot when it is shown.
  if (has_vertical(l) && vb != DB_HANDLE_ERROR) {
    if (made && !is_realized(vb)) _ui_krn_create_instance(vb);
    // With a width of 200, a bar of 16 and a right decoration of 2, a bar on the right starts at
    // 182.
    const int x = col == 0 ? d[0] : width - std::max(get(l, UI_vert_scroll_Attr), 0) - d[2];
    // The layout's own origin is added because the bar is positioned in the parent. The clip area
    // further down is in the layout's coordinates and goes without it.
    _ui_krn_resize(vb, ox + x, oy + cy, std::max(get(l, UI_vert_scroll_Attr), 0), ch);
    stack_bar(l, vb);
  }
  if (has_horizontal(l) && hb != DB_HANDLE_ERROR) {
    if (made && !is_realized(hb)) _ui_krn_create_instance(hb);
    const int y = row == 0 ? d[1] : height - std::max(get(l, UI_horz_scroll_Attr), 0) - d[3];
    _ui_krn_resize(hb, ox + cx, oy + y, cw, std::max(get(l, UI_horz_scroll_Attr), 0));
    stack_bar(l, hb);
  }
  if (made) {
    if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr) ops->set_clip(l, cx, cy, cw, ch);
  }
}

void apply_geometry(DBHandle l) {
  const scrlayout_ops* ops = scrlayout_platform();
  if (ops == nullptr || !is_realized(l)) return;
  const ui_rect_t outer{get(l, UI_x_Attr), get(l, UI_y_Attr), get(l, UI_width_Attr), get(l, UI_height_Attr)};
  int w = 0, h = 0;
  // Depends on which bars are shown, so callers place the bars before they come here.
  visible_size(l, outer.width, outer.height, &w, &h);
  const DBHandle vb = bar(l, 0), hb = bar(l, 1);
  const int left = hb != DB_HANDLE_ERROR ? std::max(get(hb, UI_integer_Attr), 0) : 0;
  const int top = vb != DB_HANDLE_ERROR ? std::max(get(vb, UI_integer_Attr) - h, 0) : 0;
  // The work area moves left and up by the scroll distance and grows by the same distance, so its
  // far edges stay on the edges of the view. Scrolled down by 30 in a view 100 high, it starts at
  // -30 and is 130 high.
  const ui_rect_t work{-left, -top, std::max(w, 0) + left, std::max(h, 0) + top};
  ops->set_geometry(l, outer, work);
}

// Positions are those in the unscrolled content; scrolling moves the work area that holds the
// instances and leaves their own coordinates alone. width is the width of the visible area.
void stack_instances(DBHandle l, int first, int width) {
  const std::vector<DBHandle> items = items_of(l);
  int y = 0;
  // Starting in the middle continues from the instance before, so that one must already be in its
  // right place. With first at 0 the stacking starts from the top.
  if (first >= 1 && first <= static_cast<int>(items.size()) && comp::valid(items[first - 1])) {
    y = get(items[first - 1], UI_y_Attr, 0) + height_of(items[first - 1]);
  }
  const bool offsets = uses_offsets(l);
  for (size_t i = std::max(first, 0); i < items.size(); ++i) {
    const DBHandle inst = items[i];
    // Hidden instances take no room, so the ones after them move up. Menus are not stacked at all.
    if (!comp::valid(inst) || !is_shown(inst) || _ui_krn_get_class_id(inst) == UI_MenuPane_Class) continue;
    // Instances made before the native part was: they go into it now.
    if (is_realized(l) && !is_realized(inst)) _ui_krn_realize_sub_tree(inst, nullptr);
    const int h = height_of(inst), mw = std::max(get(inst, UI_min_width_Attr, 0), 0);
    if (!offsets) {
      // Without offsets each instance fills the whole width, or its minimum if that is more, and
      // the horizontal bar makes the rest reachable.
      _ui_krn_resize(inst, 0, y, std::max(mw, width), h);
      y += h;
      continue;
    }
    int o[4];
    offsets_of(l, inst, o);
    const int available = width - o[0] - o[2];
    const bool left = get(inst, UI_attach_left_Attr) != 0, right = get(inst, UI_attach_right_Attr) != 0;
    int w = std::max(get(inst, UI_width_Attr, 0), 0);
    // An instance that is too wide, or attached on both sides, takes the room between its offsets
    // but not less than its minimum. In a width of 200 with offsets of 5, one that is 250 wide
    // becomes 190, or 220 if its minimum is 220.
    if (w > available || (left && right)) w = std::max(mw, available);
    // Attached to the left it starts at its offset, attached to the right only it ends at its
    // right offset, and attached to neither it is centred: 100 wide in 200 starts at 50. The
    // centred position does not go below 0.
    const int x = left ? o[0] : right ? width - w - o[2] : std::max(0, (width - w) / 2);
    y += o[1];
    _ui_krn_resize(inst, x, y, w, h);
    y += h + o[3];
  }
}

int relayout(DBHandle l, int first) {
  int W = 0, H = 0;
  // The order matters: the content's extent decides the bars, the bars decide the visible width,
  // and that width decides how wide the instances become.
  content_extent(l, &W, &H);
  const bool v_before = bar_shown(bar(l, 0));
  update_scroll_bars(l, W, H);
  place_bars(l, get(l, UI_width_Attr), get(l, UI_height_Attr));
  int w = 0, h = 0;
  visible_size(l, get(l, UI_width_Attr), get(l, UI_height_Attr), &w, &h);
  // Too small to show anything: the bars have been updated, but the instances keep their places
  // until there is room again.
  if (w < 1 || h <= 0) return 0;
  // When the vertical bar has come or gone, the available width has changed for all instances, so
  // stacking restarts from the first one and not just from the one asked for.
  stack_instances(l, v_before == bar_shown(bar(l, 0)) ? first : 0, w);
  return 0;
}

int scrlayout_resize(DBHandle l) {
  const scrlayout_ops* ops = scrlayout_platform();
  // The first resize is where the native part is made, if get_nursery has not already done so for
  // a child.
  if (ops != nullptr && !is_realized(l)) ops->create(l);
  // With redraw off only the bars follow the new size; the instances are arranged when redraw is
  // switched on.
  if (get(l, UI_redraw_Attr, 1) != 0) {
    relayout(l, 0);
  } else {
    place_bars(l, get(l, UI_width_Attr), get(l, UI_height_Attr));
  }
  // Comes last because the geometry is derived from the bar values and visibility settled just
  // above.
  apply_geometry(l);
  return 0;
}

int child_resized(DBHandle l, DBHandle child) {
  if (child != DB_HANDLE_ERROR) {
    // A change in a bar's size comes from the layout's own placing of it, so reacting to it would
    // start the layout work over again.
    if (child == bar(l, 0) || child == bar(l, 1)) return 0;
    if (is_shown(child)) put(child, UI_resized_Attr, 0);
  }
  const bool redraw = get(l, UI_redraw_Attr, 1) != 0;
  // A layout that is not resizeable absorbs the change inside its present size. It goes on to ask
  // for a new size only if its width is not fixed.
  if (get(l, UI_resizeable_Attr) == 0) {
    if (_ui_krn_is_resized(l) == 1 && redraw) relayout(l, 0);
    if (get(l, UI_fixed_width_Attr, 1) != 0) return 0;
  }
  if (!redraw) return 0;
  const int width = get(l, UI_width_Attr);
  // The recorded initial sizes are reset before the wanted size is worked out anew.
  put(l, UI_init_width_Attr, -1);
  put(l, UI_init_height_Attr, -1);
  scrlayout_manage(l);
  // Once the device is on screen the width is put back, so that a change of content alters the
  // height only. Before that, the newly computed width stands.
  if (_ui_krn_is_managed(_ui_krn_get_device(l)) == 1 && width >= 0) {
    put(l, UI_width_Attr, width);
    put(l, UI_init_width_Attr, width);
  }
  return _ui_krn_child_changed(l);
}

int scrlayout_child_resized(DBHandle l, DBHandle child) { return child_resized(l, child); }

// ---- Scrolling ---------------------------------------------------------------------------------

void scroll_update(DBHandle l, int which) {
  // which only guards against unknown bar numbers; both positions are read below, as the platform
  // call takes the two together.
  if (which != 0 && which != 1) return;
  const scrlayout_ops* ops = scrlayout_platform();
  if (ops == nullptr || !is_realized(l)) return;
  int w = 0, h = 0;
  visible_size(l, get(l, UI_width_Attr), get(l, UI_height_Attr), &w, &h);
  const DBHandle vb = bar(l, 0), hb = bar(l, 1);
  // An insensitive bar means that the content fits in that direction, so whatever value it still
  // holds counts as 0.
  const int left = hb != DB_HANDLE_ERROR && get(hb, UI_sensitive_Attr, 1) != 0 ? get(hb, UI_integer_Attr) : 0;
  const int top =
      vb != DB_HANDLE_ERROR && get(vb, UI_sensitive_Attr, 1) != 0 ? std::max(get(vb, UI_integer_Attr) - h, 0) : 0;
  ops->scroll(l, std::max(left, 0), top, std::max(w, 0), std::max(h, 0));
}

int scrlayout_mousewheel(DBHandle l, int /*x*/, int /*y*/, int key, int count) {
  uit()._ui_help_event(l, 4);
  // A bar that the position leaves out is hidden yet sensitive while the
  // content does not fit: the wheel still scrolls through it.
  const auto usable = [&](DBHandle b, bool present) {
    return b != DB_HANDLE_ERROR && get(b, UI_sensitive_Attr, 1) != 0 && (bar_shown(b) || !present);
  };
  // The vertical bar is preferred; the wheel moves the content sideways only if the vertical bar
  // is of no use.
  DBHandle b = bar(l, 0);
  if (!usable(b, has_vertical(l))) {
    b = bar(l, 1);
    // The event is reported as handled even when there is nothing to scroll.
    if (!usable(b, has_horizontal(l))) return 1;
  }
  const int line = get(b, UI_line_intervals_Attr), page = get(b, UI_page_intervals_Attr);
  // -1 for a bar whose maximum lies below its minimum, as with the vertical bar, whose maximum is
  // 0 and whose minimum is the content height. The horizontal bar gives 1.
  const int s = get(b, UI_max_integer_Attr) < get(b, UI_min_integer_Attr) ? -1 : 1;
  int step = 0;
  // The kind of movement sits in bits 16 to 23 of key. Kinds 4 and 5 use the line step with a
  // fixed sign, while 6, 7, 10 and 11 follow the bar's direction: on the vertical bar with a line
  // of 16, kind 6 gives -16 and kind 7 gives 16. Unlisted kinds leave the step at 0 and the bar
  // unmoved.
  switch ((key >> 16) & 0xFF) {
    case 4: step = -line; break;
    case 5: step = line; break;
    case 6: step = line * s; break;
    case 7: step = -(line * s); break;
    case 10: step = page * s; break;
    case 11: step = -(page * s); break;
    default: break;
  }
  if (step != 0) {
    // The step is repeated count times in one operation, so 3 notches of 16 move the bar by 48.
    _ui_krn_do_operation(b, UI_increment_integer_Op, count * step);
    // Incrementing sets the bar's value; the content moves when the queued action reaches
    // on_bar_update.
    _ui_krn_queue_action(b, kActUpdate);
  }
  return 1;
}

// ---- Operations ------------------------------------------------------------------------------

const char* name_or_null(const char* s) { return s != nullptr ? s : "<NULL>"; }

int add_instance_op(DBHandle l, const char* name, const char* tmpl_name) {
  static const char* const fn = "scrlayout_add_instance_op";
  // The instance name has to be a valid key name because it becomes part of the copy's name; the
  // template name is only looked up, so it just must not be empty.
  if (name == nullptr || db_name_is_valid(name) == 0 || tmpl_name == nullptr || *tmpl_name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid name passed to component '%s'", fn, path(l));
    return -1;
  }
  const DBHandle tmpl = find_template(l, tmpl_name);
  if (tmpl == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - template does not exist on component '%s'", fn, path(l));
    return -1;
  }
  // The copy is made before the lists are read and changed, so a failure here leaves them as they
  // were.
  const DBHandle inst = copy_template(l, tmpl, name, fn);
  if (inst == DB_HANDLE_ERROR) return -1;
  std::vector<std::string> names = names_of(l);
  std::vector<DBHandle> items = items_of(l);
  names.emplace_back(name);
  items.push_back(inst);
  // Stored before refresh, which reads the instances back from the attribute.
  store_lists(l, names, items);
  refresh(l);
  return 0;
}

int add_instances_op(DBHandle l, int count, const char* const* names, const char* const* templates) {
  static const char* const fn = "scrlayout_add_instances_op";
  if (names == nullptr || templates == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid names passed to component '%s'", fn, path(l));
    return -1;
  }
  std::vector<std::string> all_names = names_of(l);
  std::vector<DBHandle> all_items = items_of(l);
  // Grows in step with new_names, one entry each per successful copy, so the two can be appended
  // to the stored lists side by side.
  std::vector<DBHandle> made;
  // Instances made before a failure go again: nothing half-added stays.
  const auto undo = [&] {
    for (DBHandle k : made) destroy_instance(k);
    return -1;
  };
  std::vector<std::string> new_names;
  for (int i = 0; i < count; ++i) {
    // A bad instance name is reported and skipped while the rest goes on; a bad template or a
    // failed copy ends the operation and takes everything back.
    if (names[i] == nullptr || db_name_is_valid(names[i]) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid instance name, '%s'", fn, name_or_null(names[i]));
      continue;
    }
    if (templates[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - NULL template name in array", fn);
      return undo();
    }
    const DBHandle tmpl = find_template(l, templates[i]);
    if (tmpl == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - template does not exist on component '%s'", fn, path(l));
      return undo();
    }
    const DBHandle inst = copy_template(l, tmpl, names[i], fn);
    if (inst == DB_HANDLE_ERROR) return undo();
    made.push_back(inst);
    new_names.emplace_back(names[i]);
  }
  // The stored lists are touched only after the whole batch has succeeded, so undo has only the
  // components to remove.
  all_names.insert(all_names.end(), new_names.begin(), new_names.end());
  all_items.insert(all_items.end(), made.begin(), made.end());
  store_lists(l, all_names, all_items);
  refresh(l);
  return 0;
}

int del_instance_op(DBHandle l, const char* name, const char* tmpl_name) {
  static const char* const fn = "scrlayout_del_instance_op";
  if (name == nullptr || *name == 0 || tmpl_name == nullptr || *tmpl_name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid name passed to component '%s'", fn, path(l));
    return -1;
  }
  const std::string full = std::string(tmpl_name) + "." + name;
  const DBHandle inst = _ui_krn_find_in_device(_ui_krn_get_device(l), full.c_str());
  if (inst == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - could not find instance '%s'", fn, full.c_str());
    return -1;
  }
  std::vector<std::string> names = names_of(l);
  std::vector<DBHandle> items = items_of(l);
  // Read before the instance is destroyed, as it is stored on the instance itself.
  const int pos = get(inst, UI_instance_pos_Attr, -1);
  // If the destruction fails, the lists keep the instance.
  if (destroy_instance(inst) != 0) return -1;
  if (pos < 0 || pos >= static_cast<int>(items.size())) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get instance index", fn);
  } else {
    items.erase(items.begin() + pos);
    if (pos < static_cast<int>(names.size())) names.erase(names.begin() + pos);
    store_lists(l, names, items);
  }
  refresh(l);
  return 0;
}

int del_instance_range_op(DBHandle l, int first, int count) {
  std::vector<std::string> names = names_of(l);
  std::vector<DBHandle> items = items_of(l);
  const int n = static_cast<int>(names.size());
  if (first < 0 || first >= n) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid index value on component '%s'", "scrlayout_del_instance_range_op",
                  path(l));
    return -1;
  }
  // A negative count means up to the end, and one that is too large is cut down: first 2 and count
  // 10 with 5 names give 3.
  if (count < 0 || first + count > n) count = n - first;
  const int end = std::min(first + count, static_cast<int>(items.size()));
  // All unmanaged first, then all destroyed.
  for (int i = first; i < end; ++i) {
    if (comp::valid(items[i])) _ui_krn_unmanage_sub_tree(items[i]);
  }
  int result = 0;
  for (int i = first; i < end; ++i) {
    // A failure does not stop the loop. It is reported in the result, while the whole range still
    // leaves the lists.
    if (comp::valid(items[i]) && destroy_instance(items[i]) != 0) result = -1;
  }
  names.erase(names.begin() + first, names.begin() + first + count);
  items.erase(items.begin() + first, items.begin() + end);
  store_lists(l, names, items);
  refresh(l);
  return result;
}

int show_instance_op(DBHandle l, const char* name, int flag) {
  static const char* const fn = "scrlayout_show_instance_op";
  const DBHandle inst = find_instance(l, name);
  if (inst == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - Failed to find instance of '%s' on component '%s'", fn,
                  name_or_null(name), path(l));
    return -1;
  }
  if (_ui_krn_class_modify(inst, UI_visible_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(flag != 0)),
                           0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to set instance visibility on '%s' for inst '%s'", fn, path(l),
                  name_or_null(name));
    return -1;
  }
  if (get(l, UI_redraw_Attr, 1) != 0 && is_managed(l)) {
    // An instance that was hidden until now may have no native part and may not be managed, since
    // follow passes over hidden ones.
    if (flag != 0) follow(l, inst);
    int d[4];
    decor(l, d);
    const int width = get(l, UI_width_Attr) - d[0] - d[2] - vert_width(l);
    // The instances before this one keep their places, so stacking starts at its own position.
    stack_instances(l, std::max(get(inst, UI_instance_pos_Attr, 0), 0), width);
    // The height of a resizeable layout depends on which instances are shown, so the kernel is
    // told of the change.
    if (get(l, UI_resizeable_Attr) != 0) _ui_krn_child_changed(l);
  }
  return 0;
}

int inst_comp_name_op(DBHandle l, const char* name, const char** out) {
  // No name counts as nothing to do: it succeeds and leaves out untouched.
  if (name == nullptr) return 0;
  const DBHandle inst = find_instance(l, name);
  if (inst == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Couldn't find instance '%s' in ScrolledLayout '%s'", name, path(l));
    return -1;
  }
  // The caller gets a pointer into this shared string, so the text lasts only until the next call
  // that finds a name.
  static std::string scratch;
  const char* key_name = db_key_name(inst);
  if (key_name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get instance name", "scrlayout_find_id_of_name");
    return -1;
  }
  scratch = key_name;
  if (out != nullptr) *out = scratch.c_str();
  return 0;
}

void scroll_view_to(DBHandle l, int top, int h) {
  const DBHandle vb = bar(l, 0);
  // The bar is given the bottom edge of the view, hence h + top. The native scroll is then done
  // directly here and not left to the update action.
  set_bar(vb, UI_integer_Attr, h + top);
  if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr && is_realized(l)) {
    int w = 0, vh = 0;
    visible_size(l, get(l, UI_width_Attr), get(l, UI_height_Attr), &w, &vh);
    const DBHandle hb = bar(l, 1);
    const int left = hb != DB_HANDLE_ERROR ? std::max(get(hb, UI_integer_Attr), 0) : 0;
    ops->scroll(l, left, top, std::max(w, 0), std::max(vh, 0));
  }
}

int scroll_to(DBHandle l, const char* name, DBHandle key, DBHandle sub, int alignment) {
  // Only full names of the form template.instance are handled; a name without a dot is ignored and
  // reported as success.
  if (name != nullptr && std::strchr(name, '.') == nullptr) return 0;
  if (name == nullptr && key == DB_HANDLE_ERROR) return -1;
  const std::vector<DBHandle> items = items_of(l);
  // The class parts are cleared when the layout is unrealized or destroyed, so an empty value
  // means there is no native part to scroll.
  if (_ui_attr_retrieve_ptr(l, UI_class_parts_Attr) == nullptr || items.empty()) return -1;
  const DBHandle vb = bar(l, 0);
  if (vb == DB_HANDLE_ERROR) return -1;
  // A vertical bar that belongs to the layout but is hidden or insensitive means the content
  // already fits, so there is nothing to do.
  if (has_vertical(l) && (!bar_shown(vb) || get(vb, UI_sensitive_Attr, 1) == 0)) return 0;
  DBHandle target = key;
  if (name != nullptr) {
    target = _ui_krn_find_in_device(_ui_krn_get_device(l), name);
    if (target == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - Nonexistant component given '%s'", "scrlayout_scroll_to_comp_op", name);
      return -1;
    }
  }
  // The target has to be the root of an instance; a component inside one is reached through sub.
  if (std::find(items.rbegin(), items.rend(), target) == items.rend()) return -1;
  int b = get(target, UI_y_Attr, 0), c = height_of(target);
  if (sub != DB_HANDLE_ERROR && comp::valid(sub)) {
    c = height_of(sub);
    b = get(target, UI_y_Attr, 0);
    // Adds up the positions from the inner component through its parents to the instance, because
    // each is relative to its own parent. An instance at 40 holding a container at 10 with the
    // component at 5 gives 55.
    for (DBHandle k = sub; comp::valid(k) && k != target; k = _ui_krn_get_db_parent(k)) b += get(k, UI_y_Attr, 0);
  }
  int w = 0, h = 0;
  visible_size(l, get(l, UI_width_Attr), get(l, UI_height_Attr), &w, &h);
  const int top = std::max(get(vb, UI_integer_Attr) - h, 0);
  // Anything outside 1 to 9 asks for the smallest useful movement: a target above the view is
  // aligned to the top, one that reaches below it to the bottom. One that is already visible, or
  // runs past the bottom and is as high as the view or higher, stays where it is.
  if (alignment < 1 || alignment > 9) {
    alignment = b < top ? 2 : (b + c > top + h && c < h) ? 8 : 0;
  }
  if (alignment == 0) return 0;
  int W = 0, H = 0;
  content_extent(l, &W, &H);
  // The furthest the view can be scrolled down. It is negative if the content is shorter than the
  // view, which the final clamp to 0 takes care of.
  const int M = H - h;
  int want = 0;
  if (alignment <= 3) {
    // The alignments follow the keypad rows as the bar position does: 1 to 3 put the target at the
    // top, 4 to 6 in the middle and 7 to 9 at the bottom. The column has no effect.
    want = std::min(b, M);
  } else if (alignment <= 6) {
    // Halfway between aligning to the top and to the bottom. For a target at 200 with height 20
    // and a view of 100 this is (200 + 120) / 2 = 160, so the view's middle and the target's are
    // both at 210.
    want = std::min((b + (b + c - h)) / 2, M);
  } else {
    want = std::min(b + c - h, M);
  }
  scroll_view_to(l, std::max(want, 0), h);
  return 0;
}

int add_template_op(DBHandle l, ui_arg_cursor* args) {
  static const char* const fn = "scrlayout_add_component_op";
  // Name and class have to be taken off the cursor first; what is left on it goes on to the kernel
  // as the new component's attributes.
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "ScrolledLayout AddComponent: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "ScrolledLayout AddComponent: New component class is NULL");
    return -1;
  }
  // Read before the component is made and used below both as the place for the new template and as
  // the base of the new count.
  const int before = template_count(l);
  const DBHandle made = _ui_krn_vadd_component(l, name, klass, args);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create new component in ScrolledLayout '%s'", fn, path(l));
    return -1;
  }
  if (_ui_krn_get_class_id(made) == UI_MenuPane_Class) {
    std::vector<std::string> menus = menu_names(l);
    menus.emplace_back(name);
    std::vector<const char*> texts;
    for (const std::string& s : menus) texts.push_back(s.c_str());
    _ui_attr_modify(l, UI_menu_names_Attr, texts.data(), static_cast<int>(texts.size()));
    put(l, kTemplateMenuCount, get(l, kTemplateMenuCount) + 1);
    return 0;
  }
  // A new template goes just after the last one, ahead of the instances.
  if (before > 0) {
    // Children 0 to _TemplateCount - 1 must be the templates, because find_template and
    // first_template tell them from instances by index. A component that cannot be moved there is
    // deleted again.
    const DBHandle last = db_subkey_by_index(l, before - 1);
    if (_ui_krn_move_component(made, 1, last) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to move template into place", fn);
      _ui_krn_delete_component_instance(l, made);
      return -1;
    }
  } else if (db_key_index(made) != 0) {
    // The first template has to stand before any child that is already there.
    if (_ui_krn_move_component(made, 0, db_subkey_by_index(l, 0)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to move template into place", fn);
      _ui_krn_delete_component_instance(l, made);
      return -1;
    }
  }
  // Raised only once the template is in its place, so the count does not cover a child that is not
  // a template.
  put(l, kTemplateCount, before + 1);
  return 0;
}

int delete_template_op(DBHandle l, const char* name) {
  static const char* const fn = "scrlayout_delete_component_op";
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "ScrolledLayout AddComponent: Component name to delete is NULL");
    return -1;
  }
  const DBHandle tmpl = find_template(l, name);
  if (tmpl == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "ScrolledLayout AddComponent: Component name is not a template");
    return -1;
  }
  if (_ui_krn_get_class_id(tmpl) == UI_MenuPane_Class) {
    std::vector<std::string> menus = menu_names(l);
    menus.erase(std::find(menus.begin(), menus.end(), std::string(name)));
    std::vector<const char*> texts;
    for (const std::string& s : menus) texts.push_back(s.c_str());
    static const char* const no_text = nullptr;
    _ui_attr_modify(l, UI_menu_names_Attr, texts.empty() ? &no_text : texts.data(), static_cast<int>(texts.size()));
    put(l, kTemplateMenuCount, std::max(get(l, kTemplateMenuCount) - 1, 0));
  } else {
    put(l, kTemplateCount, std::max(template_count(l) - 1, 0));
  }
  // The whole tree is notified while it still exists, before it is unmanaged and destroyed below.
  if (_ui_mgr_destroy_notify(tmpl) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to notify component instance of %s under %s of impending destruction",
                  fn, name, path(l));
    return -1;
  }
  // An unmanaged layout skips this step and goes straight to the destruction.
  if (is_managed(l)) _ui_krn_unmanage_sub_tree(tmpl);
  if (_ui_krn_destroy_tree(tmpl) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", fn, name, path(l));
    return -1;
  }
  return 0;
}

// What the class leaves to its superclass.
int scrlayout_super(DBHandle l, int operation, ui_arg_cursor* args) {
  // Fails with -1 as long as no superclass method has been recorded.
  return g_super_do_operation != nullptr ? g_super_do_operation(l, operation, args) : -1;
}

int scrlayout_add_instance(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  // Each argument is read into a variable of its own because the cursor moves on with every read,
  // and C++ does not fix the order in which the arguments of a call are evaluated. The other
  // operations do the same.
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* tmpl = static_cast<const char*>(args->next_ptr());
  return add_instance_op(l, name, tmpl);
}

int scrlayout_add_instances(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const int count = args->next_int();
  // Two parallel arrays of count entries: names[i] is made from templates[i].
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  const auto* templates = static_cast<const char* const*>(args->next_ptr());
  return add_instances_op(l, count, names, templates);
}

int scrlayout_del_instance(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* tmpl = static_cast<const char*>(args->next_ptr());
  return del_instance_op(l, name, tmpl);
}

int scrlayout_del_instance_range(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const int first = args->next_int();
  const int count = args->next_int();
  return del_instance_range_op(l, first, count);
}

int scrlayout_num_instances(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  // The result is returned through this pointer, so the operation fails without it. Instances are
  // counted from the items, which are the components that exist.
  if (out == nullptr) return -1;
  *out = static_cast<int>(items_of(l).size());
  return 0;
}

int scrlayout_show_instance(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const int flag = args->next_int();
  return show_instance_op(l, name, flag);
}

int scrlayout_get_inst_comp_name(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  auto** out = static_cast<const char**>(args->next_ptr());
  return inst_comp_name_op(l, name, out);
}

int scrlayout_scroll_to_component(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const int alignment = args->next_int();
  return scroll_to(l, name, DB_HANDLE_ERROR, DB_HANDLE_ERROR, alignment);
}

int scrlayout_show_item(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  const auto key = static_cast<DBHandle>(args->next_int());
  const auto sub = static_cast<DBHandle>(args->next_int());
  // Alignment 0 selects the smallest movement that brings the item into view.
  return scroll_to(l, nullptr, key, sub, 0);
}

int scrlayout_add_component(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  return add_template_op(l, args);
}

int scrlayout_delete_component(DBHandle l, int /*operation*/, ui_arg_cursor* args) {
  return delete_template_op(l, static_cast<const char*>(args->next_ptr()));
}

// clang-format off
#define UI_SCROLLEDLAYOUT_OPERATIONS(X) \
  X(UI_add_instance_Op, scrlayout_add_instance) \
  X(UI_add_instances_Op, scrlayout_add_instances) \
  X(UI_del_instance_Op, scrlayout_del_instance) \
  X(UI_del_instance_range_Op, scrlayout_del_instance_range) \
  X(UI_num_instances_Op, scrlayout_num_instances) \
  X(UI_show_instance_Op, scrlayout_show_instance) \
  X(UI_get_inst_comp_name_Op, scrlayout_get_inst_comp_name) \
  X(UI_scroll_to_component_Op, scrlayout_scroll_to_component) \
  X(UI_add_component_Op, scrlayout_add_component) \
  X(UI_delete_component_Op, scrlayout_delete_component)
#define UI_SCROLLEDLAYOUT_UNLISTED_OPERATIONS(X) \
  X(UI_show_item_Op, scrlayout_show_item)
// clang-format on

UI_OP_TABLE_DEFINE(kScrolledLayoutOps, UI_SCROLLEDLAYOUT_OPERATIONS, UI_SCROLLEDLAYOUT_UNLISTED_OPERATIONS)

int scrlayout_do_operation(DBHandle l, int operation, ui_arg_cursor* args) {
  // The rows pair each operation number with its function; scrlayout_super is handed along for
  // operations that belong to the superclass.
  return _ui_krn_op_table_run(kScrolledLayoutOps_rows, scrlayout_super, l, operation, args);
}

// ---- Attribute changes -------------------------------------------------------------------------

// Names: old instances not named again go, named ones stay, new names get
// an instance of the first template.
int modify_names(DBHandle l, const char* const* wanted, int count) {
  static const char* const fn = "scrlayout_validate_names";
  // Copies of both lists, taken first because the stored ones are replaced only at the end, after
  // instances have been destroyed and made.
  const std::vector<std::string> old_names = names_of(l);
  const std::vector<DBHandle> old_items = items_of(l);
  std::vector<std::string> new_names;
  for (int i = 0; i < count; ++i) new_names.emplace_back(wanted[i] != nullptr ? wanted[i] : "");
  const DBHandle tmpl = first_template(l);
  for (size_t i = 0; i < old_names.size(); ++i) {
    // Instances are matched by name alone. From a, b, c to c, a, d, instance b is destroyed, c and
    // a move to positions 0 and 1, and d is copied from the first template into position 2.
    const bool kept = std::find(new_names.begin(), new_names.end(), old_names[i]) != new_names.end();
    if (kept) {
      _ui_msg_info(UI_MSG_INTERNAL, "reusing an existing instance <%s> of the template\n", old_names[i].c_str());
    } else if (i < old_items.size() && comp::valid(old_items[i])) {
      destroy_instance(old_items[i]);
    }
  }
  std::vector<std::string> names;
  std::vector<DBHandle> items;
  for (const std::string& name : new_names) {
    DBHandle inst = DB_HANDLE_ERROR;
    for (size_t i = 0; i < old_names.size(); ++i) {
      if (old_names[i] == name && i < old_items.size()) inst = old_items[i];
    }
    if (inst == DB_HANDLE_ERROR) {
      // Only names that need a new instance are checked. An invalid one is reported and left out,
      // and the remaining names are still handled.
      if (db_name_is_valid(name.c_str()) == 0) {
        _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid name for instance, '%s'", "scrlayout_modify_names",
                      name.c_str());
        continue;
      }
      // Without a template nothing can be copied, so a new name is dropped and does not enter the
      // lists without an instance.
      if (tmpl == DB_HANDLE_ERROR) continue;
      _ui_msg_info(UI_MSG_INTERNAL, "creating a new instance <%s> of the template\n", name.c_str());
      // As in copy_template, a menu instance goes under the device and any other under the layout.
      inst = _ui_mgr_copy_sub_tree(_ui_krn_get_class_id(tmpl) == UI_MenuPane_Class ? _ui_krn_get_device(l) : l, '.',
                                   name.c_str(), tmpl);
      if (inst == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Error copying sub-tree", fn);
        store_lists(l, names, items);
        return -1;
      }
    }
    names.push_back(name);
    items.push_back(inst);
  }
  store_lists(l, names, items);
  return 0;
}

int scrlayout_pre_modify(DBHandle l, int id, const void* value, int count) {
  if (id != UI_names_Attr) return 0;
  // A null value counts as an empty list, whatever the count says, and so removes all instances.
  if (modify_names(l, static_cast<const char* const*>(value), value != nullptr ? count : 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed validating attribute: %s, for layout: %s", "scrlayout_validate",
                  _ui_krn_attr_name(l, id), path(l));
    return -1;
  }
  return 0;
}

int scrlayout_post_modify(DBHandle l, int id) {
  switch (id) {
    case UI_visible_Attr:
    case UI_mapped_Attr: {
      const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
      // The kernel is told only while the other of the two attributes is 0, and only for a managed
      // layout.
      if (get(l, other) == 0 && is_managed(l)) _ui_krn_child_changed(l);
      return 0;
    }
    case UI_background_color_Attr:
      if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr && is_realized(l))
        ops->modified(l, UI_background_color_Attr);
      return 0;
    case UI_scroll_bar_position_Attr:
    case UI_scroll_bars_when_needed_Attr:
      if (is_managed(l)) {
        // The bars come first, because the new size depends on their stored thickness.
        create_scroll_bars(l);
        child_resized(l, DB_HANDLE_ERROR);
      }
      return 0;
    default: return 0;
  }
}

int scrlayout_modified_op(DBHandle l, int id) {
  const scrlayout_ops* ops = scrlayout_platform();
  // Without a native part there is nothing to update, and the change counts as done.
  return ops != nullptr && is_realized(l) ? ops->modified(l, id) : 0;
}

int scrlayout_modify(DBHandle l, int id, const void* value, int count) {
  // Taken before the change, as it is the only way to notice afterwards that redraw went from off
  // to on.
  const int redraw_before = get(l, UI_redraw_Attr, 1);
  // Names bypass the general modify: store_lists has already written the attribute, and writing
  // the requested list again would bring back names that have no instance.
  if (id == UI_names_Attr) {
    if (scrlayout_pre_modify(l, id, value, count) != 0) return -1;
    // The lists were stored with the names that got instances.
    if (is_managed(l) && get(l, UI_redraw_Attr, 1) != 0) refresh(l);
    return 0;
  }
  const int result =
      _ui_genclass_modify(l, id, value, count, nullptr, nullptr, scrlayout_post_modify, scrlayout_modified_op);
  // Catches up on the layout work that refresh and scrlayout_resize skipped while redraw was off.
  // Setting it to 1 again when it is already on does nothing here.
  if (id == UI_redraw_Attr && redraw_before == 0 && get(l, UI_redraw_Attr, 1) != 0 && is_managed(l)) refresh(l);
  return result;
}

// ---- Drawing -------------------------------------------------------------------------------

int call_super_background(DBHandle parent, DBHandle child, const int* rect, void* excluded, const int* offset,
                          void* gc) {
  if (g_super_draw_background == nullptr) return 0;
  // The saved pointer is turned back into the signature it really has, the same one as
  // scrlayout_draw_background, since calling through a different function type is undefined.
  return reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(g_super_draw_background))(parent, child, rect, excluded, offset, gc);
}

}  // namespace

// Shared by three callers: painting asks for the background without the content fill, the
// background method for both, and drawing into a foreign target for neither. rect is x, y, width
// and height.
int scrlayout_draw_frame(DBHandle l, const int* rect, void* target, bool background, bool fill) {
  using namespace scrl;
  auto* gc = static_cast<ui_gc_t*>(target);
  int d[4];
  decor(l, d);
  const bool decorated = d[0] + d[1] + d[2] + d[3] > 0;
  const int style = get(l, UI_style_id_Attr, -1), border = _ui_style_part_by_name("Border");
  if (background) {
    if (decorated) {
      // Where the style's flag for the border is 0, the parent's background is drawn first and the
      // border goes on top of it.
      if (_ui_style_part_flag(style, border, 0) == 0) {
        const int area[4] = {rect[0], rect[1], rect[2], rect[3]};
        _ui_krn_parent_draw_background(l, area, nullptr, nullptr, gc);
      }
    } else {
      // Without decorations there is no border part to draw, so the superclass supplies the
      // background.
      call_super_background(l, l, rect, nullptr, nullptr, gc);
    }
  }
  if (decorated) _ui_style_draw_part(gc, style, border, 0, rect, nullptr, nullptr);
  const int vw = vert_width(l), hh = horz_height(l);
  // The rectangle that remains for the content, again as x, y, width and height. The lines after
  // it move its origin past bars on the left or at the top.
  int content[4] = {rect[0] + d[0], rect[1] + d[1], rect[2] - d[0] - d[2] - vw, rect[3] - d[1] - d[3] - hh};
  if (column_of(l) == 0) content[0] += vw;
  if (row_of(l) == 0) content[1] += hh;
  const int color = get(l, UI_background_color_Attr, 20);
  if (fill && color != comp::kNoColor && content[2] > 0 && content[3] > 0) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, content[0], content[1], content[2], content[3]);
  }
  // The corner exists only where two shown bars meet. Without a background colour it is drawn only
  // if the caller asked for the background.
  if (vw > 0 && hh > 0 && !(color == comp::kNoColor && !background)) {
    const int cx = column_of(l) == 0 ? rect[0] + d[0] : rect[0] + rect[2] - d[2] - vw;
    const int cy = row_of(l) == 0 ? rect[1] + d[1] : rect[1] + rect[3] - d[3] - hh;
    if (color == comp::kNoColor) {
      const int area[4] = {cx, cy, vw, hh};
      _ui_krn_parent_draw_background(l, area, nullptr, nullptr, gc);
    } else {
      const int corner = _ui_style_part_background(style, scrolled_area_part(), 0);
      // A style without a colour for the scrolled area answers with a negative value, and the
      // window colour takes its place.
      _ui_gr_set_foreground(gc, corner >= 0 ? corner : kWindowColor);
      _ui_gr_fill_rectangle(gc, 0, cx, cy, vw, hh);
    }
  }
  return 0;
}

int scrlayout_paint(DBHandle l, void* target) {
  using namespace scrl;
  auto* window_gc = static_cast<ui_gc_t*>(target);
  ui_gc_t gc{};
  // Everything is drawn through the buffered context; without one the paint fails and nothing is
  // drawn.
  if (_ui_gr_open_buffered_gc(nullptr, window_gc, &gc) != 0) return -1;
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  scrlayout_draw_frame(l, rect, &gc, true, false);
  _ui_gr_close_gc(&gc);
  // The children are notified after the buffered context is closed, when the frame is finished.
  _ui_krn_child_notify(l, nullptr);
  return 0;
}

namespace scrl {

int scrlayout_draw_background(DBHandle l, DBHandle child, const int* rect, void* excluded, const int* offset,
                              void* gc) {
  // The bars lie over the frame and not in the scrolled work area, so they get the layout's own
  // background, unscrolled.
  if (child == l || child == bar(l, 0) || child == bar(l, 1)) {
    const int x = offset != nullptr ? offset[0] : 0, y = offset != nullptr ? offset[1] : 0;
    const int area[4] = {x, y, get(l, UI_width_Attr), get(l, UI_height_Attr)};
    return scrlayout_draw_frame(l, area, gc, true, true);
  }
  // An instance: the offset moves by the scroll offsets.
  int moved[2] = {offset != nullptr ? offset[0] : 0, offset != nullptr ? offset[1] : 0};
  const DBHandle vb = bar(l, 0), hb = bar(l, 1);
  int w = 0, h = 0;
  visible_size(l, get(l, UI_width_Attr), get(l, UI_height_Attr), &w, &h);
  // Instances sit in the scrolled work area, so their background has to shift with it: scrolled
  // down by 30, an offset of (0, 0) becomes (0, -30). As in scroll_update, an insensitive bar
  // counts as unscrolled.
  if (hb != DB_HANDLE_ERROR && get(hb, UI_sensitive_Attr, 1) != 0) moved[0] -= get(hb, UI_integer_Attr);
  if (vb != DB_HANDLE_ERROR && get(vb, UI_sensitive_Attr, 1) != 0)
    moved[1] -= std::max(get(vb, UI_integer_Attr) - h, 0);
  return call_super_background(l, child, rect, excluded, moved, gc);
}

// Draws the layout with its bars and instances into any given context, working out positions and
// clipping itself instead of relying on the native windows.
int scrlayout_draw_foreground(DBHandle l, void* target, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(target);
  const auto* rect = static_cast<const int*>(area);
  scrlayout_draw_frame(l, rect, gc, false, false);
  for (int which = 0; which < 2; ++which) {
    const DBHandle b = bar(l, which);
    if (!bar_shown(b)) continue;
    // A bar's position is in the parent's coordinates, like the layout's, so the difference of the
    // two is its place inside rect.
    const int box[4] = {rect[0] + get(b, UI_x_Attr) - get(l, UI_x_Attr), rect[1] + get(b, UI_y_Attr) - get(l, UI_y_Attr),
                        get(b, UI_width_Attr), get(b, UI_height_Attr)};
    _ui_krn_draw_foreground(b, gc, box);
  }
  int d[4];
  decor(l, d);
  int w = 0, h = 0;
  visible_size(l, rect[2], rect[3], &w, &h);
  int cx = rect[0] + d[0], cy = rect[1] + d[1];
  if (column_of(l) == 0) cx += vert_width(l);
  if (row_of(l) == 0) cy += horz_height(l);
  const int color = get(l, UI_background_color_Attr, 20);
  if (color != comp::kNoColor && w > 0 && h > 0) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, cx, cy, w, h);
  }
  const DBHandle vb = bar(l, 0);
  // The bar holds the bottom edge of the view, so its height is subtracted to get the top.
  const int top = vb != DB_HANDLE_ERROR ? std::max(get(vb, UI_integer_Attr) - h, 0) : 0;
  for (DBHandle inst : items_of(l)) {
    if (!comp::valid(inst) || !is_shown(inst) || _ui_krn_get_class_id(inst) == UI_MenuPane_Class) continue;
    const int iy = get(inst, UI_y_Attr, 0) - top, ih = height_of(inst);
    // Instances that lie wholly above or below the view are passed over, which saves making an
    // offscreen for them.
    if (iy + ih <= 0 || iy >= h) continue;
    // Drawn through an offscreen of its size, copied back clipped to the
    // content area.
    const int iw = get(inst, UI_width_Attr, 0);
    ui_gc_t off{};
    if (iw <= 0 || _ui_gr_create_offscreen(gc, iw, ih, &off) != 0) continue;
    const int ix = cx + get(inst, UI_x_Attr, 0);
    // What is already in the target is copied in first, so parts the instance does not paint keep
    // the background when the result is copied back.
    _ui_gr_copy_area(&off, 0, 0, iw, ih, gc, ix, cy + iy, 0);
    const int box[4] = {0, 0, iw, ih};
    _ui_krn_draw_foreground(inst, &off, box);
    // An instance 30 high at -10 skips its first 10 lines and copies 20; in a view of 100, one at
    // 90 copies its first 10 lines.
    const int sy = std::max(0, -iy), sh = std::min(ih - sy, h - std::max(iy, 0));
    const int sw = std::min(iw, w - get(inst, UI_x_Attr, 0));
    if (sw > 0 && sh > 0) _ui_gr_copy_area(gc, ix, cy + std::max(iy, 0), sw, sh, &off, 0, sy, 0);
    // Each instance has its own offscreen, released before the next one is drawn.
    _ui_gr_destroy_offscreen(&off);
  }
  return 0;
}

int scrlayout_get_nursery(DBHandle l, DBHandle child, DBHandle* out) {
  // The bars sit beside the outer window in the parent's native part.
  if (child != DB_HANDLE_ERROR && (child == bar(l, 0) || child == bar(l, 1)))
    return _ui_krn_get_nursery(_ui_krn_get_parent(l), l, out);
  const scrlayout_ops* ops = scrlayout_platform();
  // A child may ask for its native place before the layout's first resize, so the native part is
  // made on demand. Bars and geometry are set only if a size is already known; otherwise
  // scrlayout_resize does it.
  if (!is_realized(l) && ops != nullptr && ops->create(l) == 0) {
    if (get(l, UI_width_Attr) > 0 && get(l, UI_height_Attr) > 0) {
      place_bars(l, get(l, UI_width_Attr), get(l, UI_height_Attr));
      apply_geometry(l);
    }
  }
  *out = is_realized(l) ? l : DB_HANDLE_ERROR;
  // Success is returned even if there is no native part yet; the caller has to look at out, which
  // then holds DB_HANDLE_ERROR.
  return 0;
}

// ---- Life cycle -------------------------------------------------------------------------------

int scrl_unmanage_menu(DBHandle menu, void* /*argument*/) { return _ui_krn_unmanage(menu) == 1 ? 0 : -1; }

int scrlayout_unmanage(DBHandle l) {
  static const char* const fn = "scrlayout_unmanage";
  int result = 0;
  // A menu that fails is reported and remembered in the result, but the other menus and the native
  // part are still dealt with.
  for (const std::string& name : menu_names(l)) {
    const DBHandle menu = _ui_krn_find_menu(l, name.c_str());
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for layout: %s", fn, name.c_str(), path(l));
      result = -1;
    } else if (_ui_krn_ascend_menu(menu, scrl_unmanage_menu, nullptr) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error unmanaging menu: %s", fn, name.c_str());
      result = -1;
    }
  }
  if (is_realized(l)) {
    if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr) ops->unmanage(l);
  }
  return result;
}

int scrlayout_unrealize(DBHandle l) {
  if (!is_realized(l)) return 0;
  // From the inside out: first the children, then the bars, and the layout's own native part last.
  // The bars are sub-components, which this loop leaves out and the next one handles.
  for (DBHandle c = db_first_subkey(l); c != DB_HANDLE_ERROR; c = db_next_subkey(l, c)) {
    if (_ui_krn_get_class_id(c) >= 0 && _ui_krn_is_sub_component(c) != 1) _ui_krn_unrealize(c);
  }
  for (int which = 0; which < 2; ++which) {
    if (const DBHandle b = bar(l, which); b != DB_HANDLE_ERROR) _ui_krn_unrealize(b);
  }
  if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr) ops->destroy(l);
  // scroll_to reads this attribute to see whether there is a native part, so it must not outlast
  // it.
  _ui_attr_modify_value(l, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int scrlayout_destroy(DBHandle l) {
  static const char* const fn = "scrlayout_destroy";
  int result = 0;
  // The menus belong to the device and can outlive the layout, so their reference to it is taken
  // away first. As in scrlayout_unmanage, a failure does not stop the rest.
  for (const std::string& name : menu_names(l)) {
    const DBHandle menu = _ui_krn_find_menu(l, name.c_str());
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for layout: %s", fn, name.c_str(), path(l));
      result = -1;
    } else if (_ui_krn_class_modify(menu, UI_parent_Attr, reinterpret_cast<const void*>(comp::kNoKey), 0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", fn, name.c_str());
      result = -1;
    }
  }
  if (is_realized(l)) {
    if (const scrlayout_ops* ops = scrlayout_platform(); ops != nullptr) {
      // The native part is unmanaged before it is destroyed, and the class parts are cleared only
      // after both.
      ops->unmanage(l);
      ops->destroy(l);
    }
    _ui_attr_modify_value(l, UI_class_parts_Attr, static_cast<void*>(nullptr));
  }
  const char* cursor = static_cast<const char*>(_ui_attr_retrieve_ptr(l, UI_cursor_Attr));
  // Releases the image that scrlayout_create_hook loaded, under the same test for a cursor name.
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(l, cursor);
  // Comes last, since everything above still reads the layout's attributes.
  if (_ui_genclass_destroy(l) == -1) return -1;
  return result;
}

// The templates are the children that are there before any instance;
// made from a resource, the ScrolledLayout is set up before its children,
// so they are counted (and the instances of Names made) at the first
// chance once they exist: here, or when it is created.
void take_templates(DBHandle l) {
  // The setup hook, the create hook and scrlayout_manage all call this, and only a call that finds
  // neither templates nor instances does any work. Without the test a later call would count the
  // instances as templates.
  if (template_count(l) > 0 || !items_of(l).empty()) return;
  int count = 0;
  for (DBHandle c = db_first_subkey(l); c != DB_HANDLE_ERROR; c = db_next_subkey(l, c)) {
    // Leaves out the bars, which are sub-components, and keys that are not components.
    if (_ui_krn_get_class_id(c) >= 0 && _ui_krn_is_sub_component(c) != 1) ++count;
  }
  put(l, kTemplateCount, count);
  // All menus named at this moment become templates. Both counts have to be stored before
  // first_template is called, because it reads them.
  put(l, kTemplateMenuCount, static_cast<int>(menu_names(l).size()));
  // Instances named in the resource, from the first template.
  const std::vector<std::string> names = names_of(l);
  const DBHandle tmpl = first_template(l);
  // Without a template the names stay stored as they are, and a later call can still make
  // instances from them.
  if (tmpl == DB_HANDLE_ERROR || names.empty()) return;
  std::vector<DBHandle> items;
  std::vector<std::string> kept;
  for (const std::string& n : names) {
    if (db_name_is_valid(n.c_str()) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid instance name, '%s'", "scrlayout_add_instances_op", n.c_str());
      continue;
    }
    const DBHandle inst = copy_template(l, tmpl, n.c_str(), "scrlayout_add_instances_op");
    // A failed copy ends the loop, but the instances made so far are kept.
    if (inst == DB_HANDLE_ERROR) break;
    kept.push_back(n);
    items.push_back(inst);
  }
  // Replaces the names from the resource by those that really got an instance, which brings names
  // and items into step.
  store_lists(l, kept, items);
}

int scrlayout_setup_hook(DBHandle /*parent*/, DBHandle l, const char* /*name*/) {
  // Loaded first, because the colour and take_templates' copies come after the style is known.
  uigc_comp_load_style(l);
  // The window colour of a decorated one becomes its style's scrolled area.
  if (get(l, UI_decorated_Attr, 1) != 0 && get(l, UI_background_color_Attr, 20) == kWindowColor) {
    const int color = _ui_style_part_background(get(l, UI_style_id_Attr, -1), scrolled_area_part(), 0);
    // A style without a colour for this part gives a negative value, and the window colour stays.
    if (color >= 0) put(l, UI_background_color_Attr, color);
  }
  take_templates(l);
  return 0;
}

int scrlayout_create_hook(DBHandle /*device*/, DBHandle l, const char* /*name*/) {
  take_templates(l);
  const char* cursor = static_cast<const char*>(_ui_attr_retrieve_ptr(l, UI_cursor_Attr));
  if (cursor != nullptr && *cursor != 0) uigc_image_load(l, cursor, 1);
  int dims[4] = {};
  const int style = get(l, UI_style_id_Attr, -1);
  // An undecorated layout, or one without a style, keeps margins of 0, which the drawing code
  // takes as having no border.
  if (get(l, UI_decorated_Attr, 1) != 0 && style != -1) {
    _ui_style_get_margins(style, _ui_style_part_by_name("Border"), dims);
  }
  // Stored in the order in which decor reads them back; every size and placement calculation
  // relies on these four values.
  put(l, UI_left_decor_dim_Attr, dims[0]);
  put(l, UI_top_decor_dim_Attr, dims[1]);
  put(l, UI_right_decor_dim_Attr, dims[2]);
  put(l, UI_bottom_decor_dim_Attr, dims[3]);
  return 0;
}

}  // namespace

// ---- Registration ----------------------------------------------------------------------------

int _ui_scrlayout_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  using namespace scrl;
  static const char* const fn = "_ui_scrlayout_get_methods";
  // Each registration step has to succeed before the methods are replaced; a failure returns -1
  // with the method tables still unchanged.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kScrolledLayoutOps_listed, static_cast<int>(std::size(kScrolledLayoutOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0) return -1;
  // At this point m still holds the superclass's methods. They have to be saved before the
  // assignments below, or scrlayout_super and call_super_background would lead back into this
  // class and recurse without end.
  g_super_do_operation = m->do_operation;
  g_super_draw_background = m->parent_draw_background;
  b->init_instance = scrlayout_setup_hook;
  b->create_instance = scrlayout_create_hook;
  m->modify = scrlayout_modify;
  m->do_operation = scrlayout_do_operation;
  // Cleared and not inherited: the wanted size is set by scrlayout_manage.
  m->get_size = nullptr;
  m->manage = scrlayout_manage;
  m->unmanage = scrlayout_unmanage;
  m->destroy = scrlayout_destroy;
  m->resize = scrlayout_resize;
  m->mousewheel = scrlayout_mousewheel;
  m->get_nursery = scrlayout_get_nursery;
  m->child_resized = scrlayout_child_resized;
  m->unrealize = scrlayout_unrealize;
  // The method has a different signature from the table's slot, so it is cast through a plain
  // function type; callers must cast it back, as call_super_background does.
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(scrlayout_draw_background));
  m->draw_foreground = scrlayout_draw_foreground;
  return 0;
}
