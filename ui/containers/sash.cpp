// The Sash's class: its records, its operations (a third child refused,
// the children swapped, the bar moved to a child's initial size), the
// bar's input (an inverted outline dragged within the movable range, or
// the bar moved live with Tracking and drag-with-contents) and its drawing.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "container_common.h"
#include "sash_internal.h"
#include "uicomponents/superclass.h"
#include "uicontainers/sash.h"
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
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

namespace sash {


// The subkeys come in key order, so element 0 is the child on the near side of the bar and element
// 1 the one on the far side. Layout, swap and the pending bits all count on that order. Keys
// without a class id and sub components are left out.
std::vector<DBHandle> children_of(DBHandle c) {
  std::vector<DBHandle> out;
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (_ui_krn_get_class_id(k) >= 0 && _ui_krn_is_sub_component(k) != 1) out.push_back(k);
  }
  return out;
}

// A missing child counts as not shown, so callers may pass DB_HANDLE_ERROR. A child that has no
// Visible attribute counts as shown.
bool shown(DBHandle child) {
  return child != DB_HANDLE_ERROR &&
         (_ui_krn_has_attr(child, UI_visible_Attr) == 0 || get(child, UI_visible_Attr) != 0);
}

// The style part of the bar: a nonzero orientation gives 183 decorated and 184 plain, orientation
// 0 gives 185 and 186.
int bar_part(DBHandle c) {
  const int decorated = get(c, UI_decorated_Attr) != 0 ? 0 : 1;
  return (get(c, UI_orientation_Attr) != 0 ? 183 : 185) + decorated;
}

namespace {

// post_modify spells out the same two texts and compares the drag cursor with them to decide
// whether it may be exchanged, so a change here has to be made there too.
const char* const kVertCursor = "UI vert sash cursor image";
const char* const kHorzCursor = "UI horz sash cursor image";

// Null until _ui_sash_get_methods has run; sash_super answers -1 as long as it is.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_draw_background = nullptr;

// _FineSashPosition is the bar's distance in pixels from the start of its movable range and
// _FineSashWidth the length of that range. _FineSashOffset is where the bar starts within the
// sash. _ChildResized collects bits for the children that changed while Redraw was off.
const ui_class_attr_name kPrivate[] = {{UI_sash_child_resized_Attr, "_ChildResized"},
                                       {UI_fine_sash_position_Attr, "_FineSashPosition"},
                                       {UI_fine_sash_offset_Attr, "_FineSashOffset"},
                                       {UI_fine_sash_width_Attr, "_FineSashWidth"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_style_states_Attr, 0}, {UI_sensitive_Attr, 1},
    {UI_tracking_Attr, 0}, {UI_cursor_Attr, 0}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 255}, {UI_orientation_Attr, 0}, {UI_gravity_Attr, 5},
    {UI_resizeable_Attr, 0}, {UI_redraw_Attr, 1}, {UI_decorated_Attr, 0}, {UI_drag_cursor_Attr, 0},
    {UI_sash_position_Attr, kUnset}, {UI_sash_width_Attr, 6}, {UI_fine_sash_position_Attr, kUnset},
    {UI_fine_sash_offset_Attr, 0}, {UI_fine_sash_width_Attr, 0}, {UI_remember_size_Attr, 0},
    {UI_resize_vert_Attr, 0}, {UI_sash_child_resized_Attr, 0}, {UI_managed_Attr, 0},
    {UI_fixed_width_Attr, 0}, {UI_fixed_height_Attr, 0}, {UI_display_flags_Attr, 0},
    {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// The length is asserted below, so adding or removing an id means changing that number as well.
const int kApplAttrs[] = {
    UI_visible_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_sensitive_Attr, UI_tracking_Attr,
    UI_cursor_Attr, UI_foreground_color_Attr, UI_background_color_Attr, UI_modal_overide_Attr,
    UI_user_data_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_orientation_Attr,
    UI_gravity_Attr, UI_resizeable_Attr, UI_redraw_Attr, UI_drag_cursor_Attr, UI_decorated_Attr,
    UI_sash_position_Attr, UI_sash_width_Attr, UI_remember_size_Attr, UI_mapped_Attr,
    UI_fixed_width_Attr, UI_fixed_height_Attr, UI_activate_command_id_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 25);
const int kTrailActions[] = {UI_Activate_Action, UI_Move_Action,      UI_DragEnter_Action,
                             UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action};
const int kTrailValue[] = {UI_sash_position_Attr};

// Null and the empty text both come back as null, so callers need a single test.
const char* text_of(DBHandle c, int id) {
  const char* s = static_cast<const char*>(get_ptr(c, id));
  return s != nullptr && *s != 0 ? s : nullptr;
}

// ---- Set-up and native parts ----------------------------------------------------------------

int sash_setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  return 0;
}

int sash_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  if (const char* cursor = text_of(c, UI_cursor_Attr); cursor != nullptr) uigc_image_load(c, cursor, 1);
  // Orientation 0 puts the children side by side, so the bar stands upright and gets the vertical
  // sash cursor. The default is stored before the load below, which reads the attribute again.
  if (text_of(c, UI_drag_cursor_Attr) == nullptr) {
    const char* name = get(c, UI_orientation_Attr) == 0 ? kVertCursor : kHorzCursor;
    _ui_attr_modify_int(c, UI_drag_cursor_Attr, name);
  }
  if (platform() != nullptr) _ui_cursor_load(text_of(c, UI_drag_cursor_Attr), _ui_krn_get_res_search_id(c));
  return 0;
}

// Realizes the sash when a child first needs somewhere to live, and names the sash itself as the
// place. Without a platform the result is 0 with out left at DB_HANDLE_ERROR, so callers have to
// look at both.
int sash_get_nursery(DBHandle c, DBHandle /*child*/, DBHandle* out) {
  static const char* const fn = "sash_get_nursery";
  *out = DB_HANDLE_ERROR;
  const ops* o = platform();
  if (o == nullptr) return 0;
  if (!realized(c)) {
    const std::vector<DBHandle> all = children_of(c);
    if (all.empty()) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Less than 1 child for Sash - %s", fn, path(c));
      return -1;
    }
    // No state has been drawn on the new native part yet. The -1 keeps animate_bar from fading in
    // from a state left over from an earlier one.
    const int none[1] = {-1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 1);
    if (o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Error realizing Sash - %s", fn, path(c));
      return -1;
    }
    // layout passes geometry on only for a realized sash, so a size settled before this moment is
    // handed over here.
    if (get(c, UI_width_Attr) > 0 && get(c, UI_height_Attr) > 0) {
      const int thickness = get(c, UI_sash_width_Attr);
      const bool both = all.size() == 2 && shown(all[0]) && shown(all[1]);
      // bar_rect reads the thickness from the attribute. It is zeroed for that call while a child
      // is missing or hidden, and put back afterwards so the configured value survives.
      if (!both) put(c, UI_sash_width_Attr, 0);
      const int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                           get(c, UI_height_Attr)};
      int bar[4];
      bar_rect(c, rect, bar);
      o->set_geometry(c, rect, bar);
      if (!both) put(c, UI_sash_width_Attr, thickness);
    }
  }
  *out = c;
  return 0;
}

// ---- Attributes ---------------------------------------------------------------------------

int modified_op(DBHandle c, int id) {
  // Without a native part there is nothing to update, and that counts as success.
  const ops* o = platform();
  return o != nullptr && realized(c) ? o->modified(c, id) : 0;
}

// Two hooks go along: post_modify for the geometry and state that depend on the attribute,
// modified_op for the native part.
int sash_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, nullptr, nullptr, post_modify, modified_op);
}

int sash_inquire(DBHandle c, int id, void* out, int* count) {
  if (id == UI_sash_position_Attr) {
    // The stored percentage may carry the kComputed mark, which is internal and is taken off here.
    // kUnset is tested first so that it is returned whole.
    const int p = get(c, UI_sash_position_Attr);
    *static_cast<int*>(out) = p == kUnset ? p : p & ~kComputed;
    return 0;
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                  "sash_inquire", _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return 0;
}

// ---- Operations ---------------------------------------------------------------------------

int add_child(DBHandle c, ui_arg_cursor* args) {
  static const char* const fn = "sash_do_operation";
  // Name and class lead the argument list; whatever the cursor still holds after them goes on to
  // the kernel as the new child's attributes.
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Sash AddComponent: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Sash AddComponent: New component class is NULL");
    return -1;
  }
  // Tested before anything is created, so a refused child leaves nothing to undo. compute_size and
  // layout give up on more than two children.
  if (children_of(c).size() >= 2) {
    _ui_msg_error(UI_MSG_APPLICATION, "Sash AddComponent: Sash <%s> can only have 2 children", path(c));
    return -1;
  }
  const DBHandle child = _ui_krn_vadd_component(c, name, klass, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", fn, klass,
                  path(c), name);
    return -1;
  }
  // Under an unmanaged sash the child is only created; instances and sizes matter once the sash is
  // managed.
  if (!managed(c)) return 0;
  if (_ui_krn_manage_sub_tree(child) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating instance of Sash <%s>", fn, path(c));
    _ui_krn_delete_component_instance(c, child);
    return -1;
  }
  const int id = _ui_krn_get_class_id(child);
  // The refit waits until the pair is complete, since only then is there a bar to place. An error
  // from it returns -1 with the child already added.
  if (children_of(c).size() == 2 && _ui_krn_class_category(id) != UI_CLASS_PRIVATE &&
      child_resized(c, child) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize Sash <%s>", fn, path(c));
    return -1;
  }
  return 0;
}

int delete_child(DBHandle c, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Sash DeleteComponent: component name is NULL");
    return -1;
  }
  if (_ui_krn_delete_component(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to delete '%s' from Sash '%s'", "sash_do_operation",
                  name, path(c));
    return -1;
  }
  return 0;
}

// What the class leaves to its superclass.
int sash_super(DBHandle c, int operation, ui_arg_cursor* args) {
  // The cursor is handed on as it stands, so arguments already taken from it are not seen again.
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int sash_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_child(c, args);
}

int sash_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_child(c, static_cast<const char*>(args->next_ptr()));
}

int sash_swap_children(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  return swap_children(c);
}

int sash_move_sash_to_child(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return move_sash_to_child(c, args->next_int());
}

int sash_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  if (action != UI_Move_Action) return sash_super(c, operation, args);
  _ui_krn_display_menu_path(c);
  // A move is replayed as a change of SashPosition. A recorded 40 becomes the list
  // UI_sash_position_Attr, 40, 0, where the 0 ends the list, and post_modify then moves the bar as
  // for any other change of that attribute.
  intptr_t words[] = {UI_sash_position_Attr, args->next_int(), 0};
  ui_arg_cursor list(words);
  return _ui_krn_vmodify(c, &list);
}

// clang-format off
#define UI_SASH_OPERATIONS(X) \
  X(UI_add_component_Op, sash_add_component) \
  X(UI_delete_component_Op, sash_delete_component) \
  X(UI_swap_children_Op, sash_swap_children) \
  X(UI_move_sash_to_child_Op, sash_move_sash_to_child)
#define UI_SASH_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, sash_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kSashOps, UI_SASH_OPERATIONS, UI_SASH_UNLISTED_OPERATIONS)

int sash_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kSashOps_rows, sash_super, c, operation, args);
}

// ---- Life -----------------------------------------------------------------------------------

// Stores an int on key, adding the value when the key has none.
void keep_int(DBHandle key, int id, int value) {
  if (put(key, id, value) == 0) return;
  // INT32 stands if the lookup does not set another type.
  int type = DB_TYPE_INT32;
  _ui_krn_attr_type_number(id, &type);
  // The number itself travels in the pointer argument, widened through intptr_t to a pointer's
  // size.
  db_add_value(key, id, type, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0);
}

int sash_unmanage(DBHandle c) {
  // The current size becomes the initial one, here and in the resource. get_size reads it back
  // from the resource when a sash has no size of its own.
  if (get(c, UI_remember_size_Attr) != 0 && get(c, UI_width_Attr) >= 0 && get(c, UI_height_Attr) >= 0) {
    const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
    put(c, UI_init_width_Attr, w);
    put(c, UI_init_height_Attr, h);
    // The next sash made from the same resource starts at this size.
    if (const DBHandle resource = resource_of(c); resource != DB_HANDLE_ERROR) {
      keep_int(resource, UI_init_width_Attr, w);
      keep_int(resource, UI_init_height_Attr, h);
      keep_int(resource, UI_min_width_Attr, get(c, UI_min_width_Attr));
      keep_int(resource, UI_min_height_Attr, get(c, UI_min_height_Attr));
    }
  }
  // Cleared whether or not the size was remembered; get_size sets it again.
  put(c, UI_managed_Attr, 0);
  return 0;
}

int sash_unrealize(DBHandle c) {
  // The children go while the sash's own native part still exists, since sash_get_nursery gave
  // them the sash as their place.
  for (DBHandle child : children_of(c)) _ui_krn_unrealize(child);
  if (const ops* o = platform(); o != nullptr && realized(c)) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int sash_destroy(DBHandle c) {
  if (const ops* o = platform(); o != nullptr && realized(c)) o->destroy(c);
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr})
    if (const char* name = text_of(c, id); name != nullptr) uigc_image_unload(c, name);
  // Comes last because the lines above still read the sash's attributes.
  return _ui_genclass_destroy(c);
}

// Answers 0 only when a Move action is set, otherwise 1.
int sash_allow_event(DBHandle c, const void* /*event*/) {
  return _ui_krn_action_is_set(c, UI_Move_Action) == 1 ? 0 : 1;
}

int sash_draw_foreground(DBHandle c, void* gc, const void* area) {
  // The sash is drawn at the area's origin, while the bar and the children hold places relative to
  // the sash, so each is shifted: with the area at x 100, a bar at offset 80 is drawn at 180.
  const auto* a = static_cast<const int*>(area);
  fill_background(c, gc, a);
  const std::vector<DBHandle> all = children_of(c);
  if (all.size() == 2 && shown(all[0]) && shown(all[1])) {
    int bar[4];
    bar_rect(c, a, bar);
    const int r[4] = {a[0] + bar[0], a[1] + bar[1], bar[2], bar[3]};
    // The null origin keeps the parent's background from being drawn behind the bar.
    draw_bar(c, gc, r, nullptr);
  }
  for (DBHandle child : all) {
    if (!shown(child)) continue;
    const int r[4] = {a[0] + get(child, UI_x_Attr), a[1] + get(child, UI_y_Attr),
                      get(child, UI_width_Attr), get(child, UI_height_Attr)};
    _ui_krn_draw_foreground(child, gc, r);
  }
  return 0;
}

// ---- The drag ---------------------------------------------------------------------------------

// One drag at a time for the program. Coordinates are the sash's own.
struct drag_state {
  // Set by a press and cleared by the release or the loss of the grab; drags and releases for
  // another sash are ignored meanwhile.
  DBHandle sash = DB_HANDLE_ERROR;
  int bar[4] = {0, 0, -1, 0};  // a negative width: no outline on screen
  // offset is how far into the bar the pointer was at the press. low and high are the bar's first
  // and last places, in the same coordinates as bar.
  int offset = 0, low = 0, high = 0;
  DBHandle last = DB_HANDLE_ERROR;  // the sash pressed last, for double clicks
  unsigned last_time = 0;
  // timed tells that the last press may still become the first half of a double click.
  bool timed = false, double_click = false;
};
drag_state g_drag;

// Reporting the display flags as modified makes the native part repaint; going through modified_op
// leaves an unrealized sash alone.
void redraw_bar(DBHandle c) { modified_op(c, UI_display_flags_Attr); }

void set_flags(DBHandle c, int flags) {
  // An unchanged state asks for no repaint.
  if (get(c, UI_display_flags_Attr) == flags) return;
  put(c, UI_display_flags_Attr, flags);
  redraw_bar(c);
}

// The index of the drag direction in a bar rectangle: 0 picks x, 1 picks y.
int along(DBHandle c) { return get(c, UI_orientation_Attr) != 0 ? 1 : 0; }

// Inverting the same rectangle twice restores the pixels, so one call both shows and removes the
// outline. Calls have to stay paired with g_drag.bar unchanged in between.
void invert_outline(DBHandle c) {
  const ops* o = platform();
  if (o == nullptr || g_drag.bar[2] < 0) return;
  o->invert(c, g_drag.bar);
}

// Only the pixel position is written; the relayout derives SashPosition from it. The relayout
// resizes children, so the key is checked again before the Move action is called.
void set_position(DBHandle c, int v) {
  put(c, UI_fine_sash_position_Attr, v);
  relayout(c, DB_HANDLE_ERROR);
  if (db_key_is_valid(c) != 0) _ui_krn_call_action(c, UI_Move_Action);
}

// Asked anew at each step of a drag, not remembered from the press.
bool live(DBHandle c) { return get(c, UI_tracking_Attr) != 0 && _ui_get_drag_full_windows() != 0; }

void grab_removed(DBHandle c) {
  if (!live(c) && g_drag.bar[2] >= 0) {
    // Removed first, since a negative width makes invert_outline do nothing. The width then goes
    // from 6 to -7, and the same sum on -7 gives 6 again. Plain negation would leave a width of 0
    // looking shown.
    invert_outline(c);
    g_drag.bar[2] = -g_drag.bar[2] - 1;
  }
  set_flags(c, kHot);
}

}  // namespace

// Returns true for an accepted press alone. Press records the bar and its limits, drag moves the
// outline or the bar itself, and release or grab_removed ends the drag, of which only release may
// store a position.
bool bar_input(DBHandle c, bar_event e, int x, int y, unsigned time) {
  const int a = along(c);
  const int at = a == 0 ? x : y;
  switch (e) {
    case bar_event::press: {
      if (get(c, UI_sensitive_Attr, 1) == 0) return false;
      // The test that time has not gone backwards protects the unsigned subtraction. With a limit
      // of 500, presses at 1000 and 1300 make a double click, provided both were on the same sash.
      const bool again = g_drag.last == c && g_drag.timed && time >= g_drag.last_time &&
                         time - g_drag.last_time <= static_cast<unsigned>(_ui_get_double_click_time());
      g_drag.double_click = again;
      // After a double click the next quick press starts afresh and does not pair with the second
      // one.
      g_drag.timed = !again;
      g_drag.last = c;
      g_drag.last_time = time;
      g_drag.sash = c;
      bar_rect(c, nullptr, g_drag.bar);
      // Marked as not shown: width -w-1 keeps the width.
      g_drag.bar[2] = -g_drag.bar[2] - 1;
      // With the bar at 120, a fine position of 40 and a range of 100, low is 80 and high 180. A
      // press at 123 gives an offset of 3.
      g_drag.low = g_drag.bar[a] - get(c, UI_fine_sash_position_Attr);
      g_drag.offset = at - g_drag.bar[a];
      g_drag.high = g_drag.low + get(c, UI_fine_sash_width_Attr);
      set_flags(c, kPressed);
      return true;
    }
    case bar_event::drag: {
      if (g_drag.sash != c) return false;
      // The offset keeps the bar from jumping to the pointer. With the limits 80 and 180 and
      // offset 3, a pointer at 200 asks for 197 and gets 180.
      const int next = std::max(std::min(at - g_drag.offset, g_drag.high), g_drag.low);
      // Pointer moves across the bar or beyond its limits would otherwise lay out and call Move
      // again for the same place.
      if (next == g_drag.bar[a]) return false;
      if (live(c)) {
        // The width stays negative, so the release finds no outline and does not set the position
        // a second time.
        g_drag.bar[a] = next;
        set_position(c, next - g_drag.low);
        return false;
      }
      // Takes the outline off its old place; on the first move the width is still negative and
      // nothing is drawn. The place may change only between the two inversions.
      invert_outline(c);
      if (g_drag.bar[2] < 0) g_drag.bar[2] = -g_drag.bar[2] - 1;
      g_drag.bar[a] = next;
      invert_outline(c);
      return false;
    }
    case bar_event::release: {
      if (g_drag.sash != c) return false;
      // Has to be read before grab_removed, which makes the width negative.
      const bool outline = !live(c) && g_drag.bar[2] >= 0;
      grab_removed(c);
      // Cleared before any action runs, so a loss of the grab reported meanwhile finds no drag to
      // end.
      g_drag.sash = DB_HANDLE_ERROR;
      // The outline appears only once the bar has been dragged to a new place, so a plain click
      // goes on to the double click test. Activate therefore comes at the second release, not at
      // the second press.
      if (outline) {
        const int v = g_drag.bar[a] <= g_drag.low ? 0 : g_drag.bar[a] - g_drag.low;
        set_position(c, v);
      } else if (g_drag.double_click) {
        g_drag.double_click = false;
        if (_ui_krn_action_is_set(c, UI_Activate_Action) == 1) _ui_krn_call_action(c, UI_Activate_Action);
      }
      return false;
    }
    case bar_event::grab_removed:
      // The grab was lost without a release: the outline goes and the position stays as it was.
      if (g_drag.sash == c) {
        grab_removed(c);
        g_drag.sash = DB_HANDLE_ERROR;
      }
      return false;
    case bar_event::enter:
    case bar_event::leave:
      // During its own drag the bar keeps the pressed look, and a style without a hot look needs
      // no change of state.
      if (get(c, UI_sensitive_Attr, 1) != 0 && g_drag.sash != c &&
          _ui_style_defines_part(get(c, UI_style_id_Attr), bar_part(c), kHot) != 0)
        set_flags(c, e == bar_event::enter ? kHot : kNormal);
      return false;
  }
  return false;
}

namespace {

// Being insensitive overrides whatever hot or pressed state is stored.
int bar_state(DBHandle c) {
  return get(c, UI_sensitive_Attr, 1) != 0 ? get(c, UI_display_flags_Attr) : kInsensitive;
}

void draw_bar_in(DBHandle c, void* gc, const int* rect, const int* origin, int state) {
  const int style = get(c, UI_style_id_Attr);
  const int part = bar_part(c);
  // A null origin tells that the caller has dealt with what lies behind the bar.
  if (origin != nullptr && _ui_style_part_flag(style, part, state) == 0)
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  _ui_style_draw_part(gc, style, part, state, rect, nullptr, nullptr);
}

// Keeps the state just drawn as the starting point for the next animate_bar.
void note_state(DBHandle c, int state) {
  const int now[1] = {state};
  _ui_attr_modify(c, UI_style_states_Attr, now, 1);
}

}  // namespace

void draw_bar(DBHandle c, void* gc, const int* rect, const int* origin) {
  const int state = bar_state(c);
  draw_bar_in(c, gc, rect, origin, state);
  note_state(c, state);
}

// Fades the bar from the state drawn last to the present one. On false nothing has been drawn and
// the recorded state is unchanged, so draw_bar can still do the painting.
bool animate_bar(DBHandle c, void* gc, const int* rect, const int* origin) {
  const int state = bar_state(c);
  const int* drawn = nullptr;
  const int count = _ui_attr_retrieve(c, UI_style_states_Attr, &drawn);
  // -1 stands for no state recorded, in which case there is nothing to fade from.
  const int before = count >= 1 && drawn != nullptr ? drawn[0] : -1;
  if (before < 0 || before == state) return false;
  const int part = bar_part(c);
  const int ms = _ui_style_transition_duration(get(c, UI_style_id_Attr), part, before, part, state);
  if (ms <= 0) return false;
  const ui_rect_t area{rect[0], rect[1], rect[2], rect[3]};
  ui_gc_t* from = nullptr;
  ui_gc_t* to = nullptr;
  if (_ui_gr_begin_animation(static_cast<ui_gc_t*>(gc), &area, nullptr, ms, &from, &to) != 0) return false;
  // Both ends of the fade are complete pictures of the bar, each with its own background.
  draw_bar_in(c, from, rect, origin, before);
  draw_bar_in(c, to, rect, origin, state);
  _ui_gr_end_animation(&from, &to);
  note_state(c, state);
  return true;
}

bool fill_background(DBHandle c, void* gc, const int* rect) {
  const int color = get(c, UI_background_color_Attr, 255);
  // Neither value paints. For 255 the answer is false and draw_main lets the parent draw its
  // background; for -1 it is true and the area is left as it is.
  if (color == 255 || color == -1) return color == -1;
  auto* g = static_cast<ui_gc_t*>(gc);
  _ui_gr_set_foreground(g, color);
  _ui_gr_fill_rectangle(g, 0, rect[0], rect[1], rect[2], rect[3]);
  return true;
}

void draw_main(DBHandle c, void* gc, const int* rect) {
  const int origin[2] = {0, 0};
  if (!fill_background(c, gc, rect)) _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
}

const char* bar_cursor(DBHandle c) {
  // An insensitive bar cannot be dragged, so it shows the parent's cursor.
  if (get(c, UI_sensitive_Attr, 1) == 0) return _ui_krn_get_cursor(_ui_krn_get_parent(c));
  if (const char* drag = text_of(c, UI_drag_cursor_Attr); drag != nullptr) return drag;
  return _ui_krn_get_cursor(c);
}

}  // namespace sash

int _ui_sash_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                         ui_instance_methods* m) {
  using namespace sash;
  static const char* const fn = "_ui_sash_get_methods";
  // The records come first, so a failure leaves the method tables as they were.
  if (ctnr::add_class_records(class_key, {fn, UI_Sash_Class, kPrivate, kDefaults, kApplAttrs,
                                          kSashOps_listed, {UI_Move_Action}, kTrailValue,
                                          kTrailActions}) != 0)
    return -1;
  // On entry m still holds the superclass's methods. Saving them after the assignments below would
  // make sash_super call sash_do_operation without end.
  g_super_do_operation = m->do_operation;
  g_super_draw_background = m->parent_draw_background;
  b->init_instance = sash_setup;
  b->create_instance = sash_create;
  m->modify = sash_modify;
  m->inquire = sash_inquire;
  m->do_operation = sash_do_operation;
  m->get_size = get_size;
  m->resize = resize;
  m->child_resized = child_resized;
  m->child_min_resized = child_min_resized;
  m->allow_event = sash_allow_event;
  m->unmanage = sash_unmanage;
  m->unrealize = sash_unrealize;
  m->destroy = sash_destroy;
  m->get_nursery = sash_get_nursery;
  m->draw_foreground = sash_draw_foreground;
  return 0;
}
