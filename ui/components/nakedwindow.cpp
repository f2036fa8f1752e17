// The NakedWindow class: a bare native window the application draws into
// or fills with windows of its own. The toolkit sizes it (NakedWidth,
// NakedHeight), lays its children out by their attachments, defers child
// moves and resizes while _Redraw is 0, redraws overlapping children, and
// feeds help, keys and drag and drop; pointer input gives no actions.
//
// Index: registration tables - children and their stacking - geometry -
// attributes - overlapping children - keys and the blocking relay - life
// cycle - registration.
#include <algorithm>
#include <vector>

#include "nakedwindow_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "uicomponents/nakedwindow.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/child_resize.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

namespace naked {

using comp::get;
using comp::has;
using comp::path;
using comp::put;
// Stands in for an _X or _Y that has not been given yet. add_child_op and setup_hook store it in
// children, and the placement code treats a child as unplaced when either coordinate holds it.
constexpr int kUnset = comp::kUnset;

// The superclass methods, saved at registration before this class's own go into the same table. A
// null one is allowed for: the operation and trail wrappers then return -1, and the background
// wrapper returns 0.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_draw_background = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;

// ---- Registration tables ------------------------------------------------------------------

const ui_class_attr_name kPrivate[] = {{kWasResized, "_WasResized"},
                                       {kBlockedCB, "_BlockedCB"},
                                       {kChildChanged, "_ChildChanged"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0},
    {UI_horz_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1},
    {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1}, {UI_width_Attr, -1}, {UI_height_Attr, -1},
    {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0}, {UI_class_parts_Attr, 0}, {UI_help_text_Attr, 0},
    {UI_visible_Attr, 1}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_user_data_Attr, 0},
    {UI_modal_overide_Attr, 0}, {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22},
    {UI_allow_mouse_wheel_Attr, 0}, {UI_naked_display_Attr, 0}, {UI_naked_window_Attr, 0},
    {UI_naked_width_Attr, 100}, {UI_naked_height_Attr, 100}, {UI_naked_min_width_Attr, -1},
    {UI_naked_min_height_Attr, -1}, {UI_valid_drag_site_Attr, 0}, {UI_valid_drop_site_Attr, 1},
    {UI_valid_drop_types_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_default_button_action_Attr, 1}, {UI_keyboard_input_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_last_key_pressed_Attr, 0}, {UI_mapped_Attr, 0}, {UI_item_states_Attr, 0},
    {UI_always_allow_events_Attr, 0}, {UI_redraw_Attr, 1}, {kChildChanged, 0}, {UI_cursor_pos_Attr, 0},
    {UI_drag_item_Attr, 0}, {UI_rectangle_Attr, 0}, {kWasResized, 0},
    {UI_overlapping_ancestor_Attr, comp::kNoKey}, {UI_clip_children_Attr, 1}, {UI_use_attachments_Attr, 0},
    {UI_use_offsets_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_high_dpi_enabled_Attr, 1}, {kBlockedCB, 0},
    {UI_ATTR_LIST_END, 0}};

// The static_assert after these tables pins the number of entries, so adding or dropping one here
// means changing that number too. Internal bookkeeping such as UI_item_states_Attr,
// UI_cursor_pos_Attr, kWasResized and kChildChanged has defaults above but does not appear in this
// list.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_visible_Attr, UI_sensitive_Attr,
    UI_cursor_Attr, UI_user_data_Attr, UI_modal_overide_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_naked_display_Attr, UI_naked_window_Attr, UI_naked_width_Attr, UI_naked_height_Attr,
    UI_naked_min_width_Attr, UI_naked_min_height_Attr, UI_valid_drag_site_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr, UI_default_button_action_Attr,
    UI_keyboard_input_Attr, UI_key_pressed_Attr, UI_always_allow_events_Attr, UI_mapped_Attr, UI_redraw_Attr,
    UI_allow_mouse_wheel_Attr, UI_drag_item_Attr, UI_rectangle_Attr, UI_clip_children_Attr,
    UI_use_attachments_Attr, UI_use_offsets_Attr, UI_size_by_contents_Attr, UI_high_dpi_enabled_Attr};

// Of these, Key, Wheel and Drag have readers and writers of their own in write_trail and
// read_trail; the rest go on to the superclass.
const int kTrailActions[] = {UI_Key_Action,           UI_Wheel_Action,          UI_Drag_Action,
                             UI_DragEnter_Action,     UI_DragOver_Action,       UI_DragLeave_Action,
                             UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action,
                             UI_DropOverNothing_Action};
// clang-format on
static_assert(std::size(kApplAttrs) == 35);

bool is_realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool is_managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool high_dpi(DBHandle c) { return get(c, UI_high_dpi_enabled_Attr, 1) != 0; }
// The Naked size attributes and the offsets are kept in unscaled units, while UI_width_Attr,
// UI_height_Attr and the kernel calls use scaled ones. With high DPI enabled the two are the same.
// A negative value passes through both functions unchanged, so a -1 meaning "none" survives the
// conversion.
int scaled(DBHandle c, int v) { return high_dpi(c) || v < 0 ? v : _ui_scale(v); }
int unscaled(DBHandle c, int v) { return high_dpi(c) || v < 0 ? v : _ui_unscale(v); }

// May be called at any time: it does nothing when the native window exists or when there is no
// platform table. Callers must therefore still cope with a component that is not realized
// afterwards.
void realize(DBHandle c) {
  const nakedwin_ops* ops = nakedwin_platform();
  if (ops != nullptr && !is_realized(c)) ops->create(c);
}

// The children that count: keys of a class, not inner parts of one.
std::vector<DBHandle> children_of(DBHandle c) {
  std::vector<DBHandle> out;
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (_ui_krn_get_class_id(k) >= 0 && _ui_krn_is_sub_component(k) != 1) out.push_back(k);
  }
  return out;
}
// The position in children_of, which the deferred list uses. It is not db_key_index, which indexes
// the holders array: children_of leaves out some subkeys, so the two numbers can differ and must
// not be mixed.
int child_index(DBHandle c, DBHandle child) {
  const std::vector<DBHandle> all = children_of(c);
  const auto it = std::find(all.begin(), all.end(), child);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

std::vector<int> int_array(DBHandle c, int id) {
  void* data = nullptr;
  // A missing attribute gives a count of 0 and so an empty vector. The elements are copied out, so
  // callers can store a new array under the same attribute while they still walk the old one.
  const int n = has(c, id) ? _ui_attr_retrieve(c, id, &data) : 0;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<const int*>(data)[i]);
  return out;
}
void store_int_array(DBHandle c, int id, const std::vector<int>& v) {
  // An empty array still needs an address.
  static const int none = 0;
  _ui_attr_modify(c, id, v.empty() ? &none : v.data(), static_cast<int>(v.size()));
}

// ---- Children and their stacking ------------------------------------------------------------

// The child's own main window or view.
HWND native_of(DBHandle child) {
  // The main window must stay the first pointer of whatever a class keeps in UI_class_parts_Attr,
  // since it is read here without knowing the child's class.
  auto* parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// A child that is not a container (or is a CascadeButton) lives in a
// holder of its own.
bool has_holder(DBHandle child) {
  return _ui_krn_is_container_class(child) != 1 || _ui_krn_get_class_id(child) == UI_CascadeButton_Class;
}

// Null parts or a holders array not yet allocated count as 0, so an index test against this result
// also guards the array access that follows it.
int holder_count(const nakedwin_parts* p) {
  return p != nullptr && p->holders != nullptr ? xar_count(&p->holders) : 0;
}

// What stands for the child in the window: its holder, else its own.
void* placed_native(DBHandle c, DBHandle child) {
  const nakedwin_parts* p = nakedwin_parts_of(c);
  // Holders are stored by database key index. A child whose holder slot does not exist yet gives
  // nullptr, and restack then leaves the native side alone.
  const int index = db_key_index(child);
  if (has_holder(child)) return index >= 0 && index < holder_count(p) ? p->holders[index] : nullptr;
  return native_of(child);
}

// Takes the child out of the stacking list and, when shown, puts it back:
// first when it is AlwaysOnTop, else before the first child that holds an
// AlwaysOnTop of 0. The child stacked just above it, or DB_HANDLE_ERROR.
DBHandle stack_child(DBHandle c, DBHandle child, bool shown) {
  // The list runs from the top of the stack to the bottom. Take [A, B, C] with AlwaysOnTop 1, 0, 0
  // and show C again: it is removed, leaving [A, B]; the first child holding 0 is B at 1, so the
  // list becomes [A, C, B] and A is returned. Removing first also keeps a child from being listed
  // twice.
  std::vector<int> list = int_array(c, UI_item_states_Attr);
  list.erase(std::remove(list.begin(), list.end(), static_cast<int>(child)), list.end());
  DBHandle above = DB_HANDLE_ERROR;
  if (shown) {
    // A child without the AlwaysOnTop attribute is passed over in the search below, so when no
    // listed child holds a 0 the new one goes to the bottom.
    size_t at = list.size();
    if (_ui_krn_has_attr(child, UI_always_on_top_Attr) != 0 && get(child, UI_always_on_top_Attr) != 0) {
      at = 0;
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        const auto k = static_cast<DBHandle>(list[i]);
        if (_ui_krn_has_attr(k, UI_always_on_top_Attr) != 0 && get(k, UI_always_on_top_Attr) == 0) {
          at = i;
          break;
        }
      }
    }
    list.insert(list.begin() + static_cast<long>(at), static_cast<int>(child));
    if (at > 0) above = static_cast<DBHandle>(list[at - 1]);
  }
  store_int_array(c, UI_item_states_Attr, list);
  return above;
}

// The stacking step of a placement: the holder (or the child's own window)
// follows the child's place, size and visibility, just below the one
// stacked above it.
void restack(DBHandle c, DBHandle child, int x, int y, int w, int h) {
  // An unplaced child gets an empty rectangle and leaves the stacking list. A placed but invisible
  // one leaves the list as well, yet keeps its x and y and loses just its size.
  int rect[4] = {x, y, w, h};
  bool shown = true;
  if (x == kUnset || y == kUnset) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    shown = false;
  } else if (_ui_krn_has_attr(child, UI_visible_Attr) != 0) {
    shown = get(child, UI_visible_Attr) != 0;
    if (!shown) rect[2] = rect[3] = 0;
  }
  // The list is brought up to date before the native checks, so the stacking order is kept even
  // while there is no native window to move.
  const DBHandle above = stack_child(c, child, shown);
  const nakedwin_ops* ops = nakedwin_platform();
  void* native = placed_native(c, child);
  if (ops == nullptr || native == nullptr) return;
  void* over = above != DB_HANDLE_ERROR ? placed_native(c, above) : nullptr;
  // A child without a holder is passed with a null rectangle, so this call carries its stacking
  // alone; its geometry goes through the kernel's move or resize in the callers.
  ops->place_holder(c, native, over, has_holder(child) ? rect : nullptr);
}

// Reports a child that would not fit the window; the placement goes on.
void check_fit(DBHandle c, DBHandle child, int x, int y, int w, int h) {
  // The kernel takes edges, not sizes: a child at 10, 20 of 30 by 40 becomes {10, 20, 40, 60}. The
  // return value is dropped on purpose of the placement, which does not depend on it.
  const RECT visible{0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  const RECT rect{x, y, x + w, y + h};
  _ui_child_can_be_resized(c, &visible, child, &rect);
}

// An entry holds the child's index in the low bits and the kind of change in the bits outside
// kIndexMask. Entries are not merged, so a child moved twice is listed twice; the values
// themselves sit in the child's attributes, where the last one wins.
void defer(DBHandle c, DBHandle child, int kind) {
  std::vector<int> list = int_array(c, kChildChanged);
  list.push_back((child_index(c, child) & kIndexMask) | kind);
  store_int_array(c, kChildChanged, list);
}

// Places a child at a point without changing its size. While redraw is 0 the request is queued and
// the new place is just recorded, for replay_deferred to carry out. Otherwise the kernel moves the
// child, and restack moves its holder and settles the stacking.
int child_reposition(DBHandle c, DBHandle child, const int* point) {
  const int x = point[0], y = point[1];
  if (get(c, UI_redraw_Attr, 1) == 0) {
    defer(c, child, kDeferredMove);
    put(child, UI_x_Attr, x);
    put(child, UI_y_Attr, y);
    return 0;
  }
  const int w = get(child, UI_width_Attr, -1), h = get(child, UI_height_Attr, -1);
  if (w >= 0 && h >= 0) {
    // In its holder the child stands at 0, 0; _X and _Y keep its place.
    const bool holder = has_holder(child);
    const bool unplaced = x == kUnset || y == kUnset;
    if (holder) check_fit(c, child, x, y, w, h);
    // An unplaced child that has no holder is parked at x 0 and y equal to the window's height,
    // which is just below the visible area. resize has to move such children again when the window
    // grows.
    const int px = holder || unplaced ? 0 : x, py = holder ? 0 : unplaced ? get(c, UI_height_Attr) : y;
    // A child that is realized and already resized needs just a move. In the other cases its size
    // has not reached it yet, so the full resize is used.
    if (is_realized(child) && get(child, UI_resized_Attr) != 0) {
      _ui_krn_reposition(child, px, py);
    } else {
      _ui_krn_resize(child, px, py, w, h);
    }
    // The kernel was given px and py, which here are not the child's place in the window. Writing
    // x and y back afterwards keeps the attributes right; doing it before the kernel call could
    // let that call overwrite them.
    if (holder || unplaced) {
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    }
  }
  restack(c, child, x, y, w, h);
  return 0;
}

// A child's offsets: its own, a negative one replaced by the NakedWindow's
// (0 when that is negative too), with UseOffsets; else all 0.
void offsets_of(DBHandle c, DBHandle child, int* o) {
  // The order is left, top, right, bottom, and ids below must match it. Callers rely on this: o[0]
  // + o[2] is the horizontal total and o[1] + o[3] the vertical one. Results are never negative
  // before scaling and are in scaled units.
  o[0] = o[1] = o[2] = o[3] = 0;
  if (get(c, UI_use_offsets_Attr) == 0) return;
  const int ids[4] = {UI_left_offset_Attr, UI_top_offset_Attr, UI_right_offset_Attr, UI_bottom_offset_Attr};
  for (int i = 0; i < 4; ++i) {
    int v = get(child, ids[i], -1);
    if (v < 0) v = std::max(get(c, ids[i], -1), 0);
    o[i] = scaled(c, v);
  }
}

// Gives a child a requested size and, with UseAttachments, works out its place as well. The
// deferral matches child_reposition, but the replay goes through child_resized. A negative size
// skips layout and the kernel call, and leaves just the restacking.
int child_resize(DBHandle c, DBHandle child, const int* size) {
  int w = size[0], h = size[1];
  if (get(c, UI_redraw_Attr, 1) == 0) {
    defer(c, child, kDeferredResize);
    put(child, UI_width_Attr, w);
    put(child, UI_height_Attr, h);
    return 0;
  }
  int x = get(child, UI_x_Attr, kUnset), y = get(child, UI_y_Attr, kUnset);
  if (w >= 0 && h >= 0) {
    if (get(c, UI_use_attachments_Attr) != 0) {
      int o[4];
      offsets_of(c, child, o);
      const int W = get(c, UI_width_Attr), H = get(c, UI_height_Attr);
      const bool left = get(child, UI_attach_left_Attr) != 0, right = get(child, UI_attach_right_Attr) != 0;
      const bool top = get(child, UI_attach_top_Attr) != 0, bottom = get(child, UI_attach_bottom_Attr) != 0;
      if (left && right) {
        // With W 200 and offsets 10 and 20 a child attached on both sides is stretched to 170. If
        // its minimum width is 180 the requested width is kept instead, but x is still set to 10.
        // The height below works the same way.
        const int stretched = W - o[2] - o[0];
        if (stretched >= 0 && stretched >= get(child, UI_min_width_Attr, 0)) w = stretched;
        x = o[0];
      } else if (left) {
        x = o[0];
      } else if (right) {
        // The width is settled by now, so the right edge lands at W less the offset: W 200, offset
        // 20 and width 50 give x 130. An axis with no attachment keeps the x or y the child
        // already had; centering is done in resize, not here.
        x = W - o[2] - w;
      }
      if (top && bottom) {
        const int stretched = H - o[3] - o[1];
        if (stretched >= 0 && stretched >= get(child, UI_min_height_Attr, 0)) h = stretched;
        y = o[1];
      } else if (top) {
        y = o[1];
      } else if (bottom) {
        y = H - o[3] - h;
      }
    }
    const bool holder = has_holder(child);
    if (holder) check_fit(c, child, x, y, w, h);
    if (holder || x == kUnset || y == kUnset) {
      // In a holder the child stands at 0, 0; without one it is unplaced and parked below the
      // visible area. Its recorded place is then restored, as in child_reposition.
      _ui_krn_resize(child, 0, holder ? 0 : get(c, UI_height_Attr), w, h);
      put(child, UI_x_Attr, x);
      put(child, UI_y_Attr, y);
    } else {
      _ui_krn_resize(child, x, y, w, h);
    }
    // The size is read back from the attributes, so that the holder follows the size the child
    // ended up with and not the one asked for.
    w = get(child, UI_width_Attr);
    h = get(child, UI_height_Attr);
  }
  restack(c, child, x, y, w, h);
  return 0;
}

// Runs when a child's size needs settling: it marks the child as not resized, calls its
// ChildResize action, and then resizes it at its current width and height unless that is already
// done.
int child_resized(DBHandle c, DBHandle child) {
  if (child == DB_HANDLE_ERROR) return 0;
  put(child, UI_resized_Attr, 0);
  if (_ui_krn_action_valid_for_class(child, UI_ChildResize_Action) == 1 &&
      _ui_krn_action_is_set(child, UI_ChildResize_Action) == 1)
    _ui_krn_call_action(child, UI_ChildResize_Action);
  // The action may itself have got the child resized, which shows in the flag cleared above, so it
  // is read again here. When the window itself is not resized yet nothing is done, since resize
  // later picks up children whose flag is 0.
  if (get(c, UI_resized_Attr) != 0 && get(child, UI_resized_Attr) == 0) {
    const int size[2] = {get(child, UI_width_Attr), get(child, UI_height_Attr)};
    return child_resize(c, child, size);
  }
  return 0;
}

// Deleting a child drops its deferred changes and renumbers the later
// ones.
void forget_child(DBHandle c, int index) {
  // Deleting index 2 from entries for 1, 2 and 3 leaves entries for 1 and 2: the middle one is
  // dropped and the last is renumbered with its kind bits kept. Without this, replay would apply a
  // change to the wrong child.
  std::vector<int> kept;
  for (int e : int_array(c, kChildChanged)) {
    const int i = e & kIndexMask;
    if (i == index) continue;
    kept.push_back(i > index ? ((i - 1) | (e & ~kIndexMask)) : e);
  }
  store_int_array(c, kChildChanged, kept);
}

// ---- Geometry --------------------------------------------------------------------------------

int get_size(DBHandle c, int* size, const void* minimum_out) {
  size[0] = scaled(c, get(c, UI_naked_width_Attr, 100));
  size[1] = scaled(c, get(c, UI_naked_height_Attr, 100));
  // A negative minimum is none.
  int minimum[2] = {std::max(scaled(c, get(c, UI_naked_min_width_Attr, -1)), 0),
                    std::max(scaled(c, get(c, UI_naked_min_height_Attr, -1)), 0)};
  // The contents count as the largest single child with its offsets, not as a sum, because
  // children may share the same space. With a naked width of 100, offsets 10 and 20 and an initial
  // width of 150 the result is 180. Children can enlarge the size and the minimum but not reduce
  // them.
  if (get(c, UI_size_by_contents_Attr) != 0) {
    const std::vector<DBHandle> all = children_of(c);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      int o[4];
      offsets_of(c, *it, o);
      const int iw = get(*it, UI_init_width_Attr, -1), ih = get(*it, UI_init_height_Attr, -1);
      const int mw = get(*it, UI_min_width_Attr, -1), mh = get(*it, UI_min_height_Attr, -1);
      if (iw >= 0) size[0] = std::max(size[0], o[0] + o[2] + iw);
      if (ih >= 0) size[1] = std::max(size[1], o[1] + o[3] + ih);
      if (mw >= 0) minimum[0] = std::max(minimum[0], o[0] + o[2] + mw);
      if (mh >= 0) minimum[1] = std::max(minimum[1], o[1] + o[3] + mh);
    }
  }
  // Despite its const type this is an output of two ints, width then height. Null means the caller
  // does not want the minimum.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = minimum[0];
    m[1] = minimum[1];
  }
  return 0;
}

// False just for a child that has both attributes and holds 0 in both. One of them being nonzero
// or absent is enough to lay the child out.
bool counts_as_shown(DBHandle child) {
  return _ui_krn_has_attr(child, UI_visible_Attr) == 0 || get(child, UI_visible_Attr) != 0 ||
         _ui_krn_has_attr(child, UI_mapped_Attr) == 0 || get(child, UI_mapped_Attr) != 0;
}

// Applies the width and height already stored in the window. It writes them back to the Naked
// attributes, lays out the attached children, sets the native geometry, and then resizes the
// children that still need it. The Resize action comes last, so its callbacks see the finished
// layout.
int resize(DBHandle c) {
  const int x = get(c, UI_x_Attr), y = get(c, UI_y_Attr), W = get(c, UI_width_Attr), H = get(c, UI_height_Attr);
  realize(c);
  // Taken before the attribute is rewritten two lines down, because the growth test further on
  // needs the earlier height.
  const int old_h = get(c, UI_naked_height_Attr);
  if (unscaled(c, W) != get(c, UI_naked_width_Attr)) put(c, UI_naked_width_Attr, unscaled(c, W));
  if (unscaled(c, H) != old_h) put(c, UI_naked_height_Attr, unscaled(c, H));
  const std::vector<DBHandle> all = children_of(c);
  if (get(c, UI_use_attachments_Attr) != 0) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const DBHandle child = *it;
      if (!counts_as_shown(child)) continue;
      int o[4];
      offsets_of(c, child, o);
      const bool left = get(child, UI_attach_left_Attr) != 0, right = get(child, UI_attach_right_Attr) != 0;
      const bool top = get(child, UI_attach_top_Attr) != 0, bottom = get(child, UI_attach_bottom_Attr) != 0;
      const int w = left && right ? W - o[2] - o[0] : get(child, UI_width_Attr);
      // An unattached child is centered between its offsets. With W 200, w 50 and offsets 10 and
      // 20 this gives 10 + (130 - 10) / 2 = 70, which leaves 60 free on both sides of the 170
      // available. The vertical case below is the same with top and bottom.
      const int cx = left ? o[0] : right ? W - w - o[2] : o[0] + ((W - w - o[2]) - o[0]) / 2;
      const int h = top && bottom ? H - o[3] - o[1] : get(child, UI_height_Attr);
      const int cy = top ? o[1] : bottom ? H - h - o[3] : o[1] + ((H - h - o[3]) - o[1]) / 2;
      put(child, UI_x_Attr, cx);
      put(child, UI_y_Attr, cy);
      put(child, UI_width_Attr, w);
      put(child, UI_height_Attr, h);
      // The layout so far exists just in attributes. Clearing the flag makes the last loop send
      // this child through child_resize, which does the real move and resize.
      put(child, UI_resized_Attr, 0);
    }
  }
  // Unplaced children without a holder are parked at the window's old height, where a taller
  // window would uncover them. child_resize parks them again at the new height, and this happens
  // before the native window grows.
  if (old_h < H) {
    for (DBHandle child : all) {
      if (is_realized(child) && (get(child, UI_x_Attr, kUnset) == kUnset || get(child, UI_y_Attr, kUnset) == kUnset)) {
        const int size[2] = {get(child, UI_width_Attr), get(child, UI_height_Attr)};
        child_resize(c, child, size);
      }
    }
  }
  int result = 0;
  if (is_realized(c)) {
    if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr) result = ops->set_geometry(c, x, y, W, H);
  }
  for (DBHandle child : all) {
    // Children that are realized and already marked as resized are left alone; the others get
    // their recorded size applied now that the window has its new geometry.
    if (get(child, UI_resized_Attr) == 0 || !is_realized(child)) {
      const int size[2] = {get(child, UI_width_Attr), get(child, UI_height_Attr)};
      child_resize(c, child, size);
    }
  }
  _ui_krn_call_action(c, UI_Resize_Action);
  return result;
}

// Asks the kernel for a new size in scaled units; a negative width or height leaves that side as
// it is. It returns 1 when the request went out, and 0 when nothing changed, redraw is 0 or the
// window is not managed.
int request_size(DBHandle c, int width, int height) {
  if (get(c, UI_redraw_Attr, 1) == 0 || !is_managed(c)) return 0;
  const int old_w = get(c, UI_width_Attr), old_h = get(c, UI_height_Attr);
  if (width >= 0) put(c, UI_width_Attr, width);
  if (height >= 0) put(c, UI_height_Attr, height);
  // Set by naked_after_visible when visibility changed while redraw was 0. It forces the request
  // through even if the size is the same, and it is cleared here so that it counts once.
  const int was = get(c, kWasResized);
  put(c, kWasResized, 0);
  if (was == 0 && old_w == get(c, UI_width_Attr) && old_h == get(c, UI_height_Attr)) return 0;
  // Cleared before the kernel is told, so that the test after the call can tell whether the kernel
  // resized the window. If it did not and a visibility change was pending, the resize is made
  // directly.
  put(c, UI_resized_Attr, 0);
  put(c, UI_min_width_Attr, scaled(c, get(c, UI_naked_min_width_Attr, -1)));
  put(c, UI_min_height_Attr, scaled(c, get(c, UI_naked_min_height_Attr, -1)));
  _ui_krn_child_changed(c);
  if (get(c, UI_resized_Attr) == 0 && was != 0 && is_realized(c)) {
    const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
    _ui_krn_child_resize(c, size);
  }
  return 1;
}

// The counterpart of request_size for a change of the minimum alone: negative values keep the
// current one, and the kernel is told just when something differs.
int min_update(DBHandle c, int width, int height) {
  if (get(c, UI_redraw_Attr, 1) == 0 || !is_managed(c)) return 0;
  const int old_w = get(c, UI_min_width_Attr), old_h = get(c, UI_min_height_Attr);
  if (width >= 0) put(c, UI_min_width_Attr, width);
  if (height >= 0) put(c, UI_min_height_Attr, height);
  if (old_w == get(c, UI_min_width_Attr) && old_h == get(c, UI_min_height_Attr)) return 0;
  _ui_krn_child_min_resized(c);
  return 1;
}

int set_min_size_op(DBHandle c, int width, int height) {
  // Arguments are in scaled units, and a negative one means keep the current minimum. The Naked
  // attributes are stored unscaled below.
  const int mw = width < 0 ? get(c, UI_min_width_Attr) : width;
  const int mh = height < 0 ? get(c, UI_min_height_Attr) : height;
  if (mw == get(c, UI_min_width_Attr) && mh == get(c, UI_min_height_Attr)) return 0;
  put(c, UI_naked_min_width_Attr, unscaled(c, mw));
  put(c, UI_naked_min_height_Attr, unscaled(c, mh));
  int want_w = -1, want_h = -1;
  // A window smaller than its new minimum is grown to it: with width 80 and minimum 120 the
  // request is 120, while a side that is large enough stays at -1. request_size copies the new
  // minimum from the Naked attributes itself, so min_update is needed just when no growth is.
  if (get(c, UI_width_Attr) < mw) {
    put(c, UI_naked_width_Attr, unscaled(c, mw));
    want_w = mw;
  }
  if (get(c, UI_height_Attr) < mh) {
    put(c, UI_naked_height_Attr, unscaled(c, mh));
    want_h = mh;
  }
  if (want_w >= 0 || want_h >= 0) return request_size(c, want_w, want_h) >= 0 ? 0 : -1;
  min_update(c, mw, mh);
  return 0;
}

// Prepares the native parent for a child about to be created. The component goes out through *out,
// and the native parent is left in p->nursery: the child's holder if it has one, else the main
// window. Call it anew for each child, since the next call overwrites nursery.
int get_nursery(DBHandle c, DBHandle child, DBHandle* out) {
  realize(c);
  nakedwin_parts* p = nakedwin_parts_of(c);
  if (p == nullptr) {
    *out = DB_HANDLE_ERROR;
    return 0;
  }
  if (p->holders == nullptr) p->holders = static_cast<void**>(xar_alloc(0, sizeof(void*), 4));
  const int index = child != DB_HANDLE_ERROR ? db_key_index(child) : -1;
  if (p->holders != nullptr && index >= holder_count(p)) {
    // The old count is read before the array grows, and the new slots are set to null. A null slot
    // means "no holder yet" to the creation test below and to destroy_holders, so an uninitialized
    // one would be taken for a real holder.
    const int before = holder_count(p);
    xar_resize(&p->holders, index + 1);
    for (int i = before; i < holder_count(p); ++i) p->holders[i] = nullptr;
  }
  // The kernel's callers read the native parent from the third place.
  p->nursery = p->main;
  if (index >= 0 && index < holder_count(p) && has_holder(child)) {
    // The holder is created on the first request and reused after that. If creation fails the slot
    // stays null and the main window remains the parent.
    if (p->holders[index] == nullptr) {
      if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr)
        ops->create_holder(c, db_key_name(child), &p->holders[index]);
    }
    if (p->holders[index] != nullptr) p->nursery = p->holders[index];
  }
  *out = c;
  return 0;
}

// Destroys every holder, last index first, and frees the array.
void destroy_holders(DBHandle c) {
  nakedwin_parts* p = nakedwin_parts_of(c);
  if (p == nullptr || p->holders == nullptr) return;
  const nakedwin_ops* ops = nakedwin_platform();
  for (int i = holder_count(p) - 1; i >= 0; --i) {
    if (p->holders[i] != nullptr && ops != nullptr) ops->destroy_holder(c, p->holders[i]);
  }
  xar_free(&p->holders);
  p->holders = nullptr;
  // nursery may still point at one of the holders just destroyed, so it goes back to the main
  // window. The array is allocated again by the next get_nursery.
  p->nursery = p->main;
}

// ---- Attributes --------------------------------------------------------------------------------

int validate(DBHandle /*c*/, int id, const void* /*value*/, int /*count*/) {
  if (id == UI_naked_window_Attr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow: Cannot modify UI_naked_window_Attr.");
    return -1;
  }
  if (id == UI_naked_display_Attr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow: Cannot modify UI_naked_display_Attr.");
    return -1;
  }
  return 0;
}

// Has the platform repaint by reporting the background color as modified; the attribute's value is
// not changed. Without a native window there is nothing to do.
void redraw_window(DBHandle c) {
  if (!is_realized(c)) return;
  if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr) ops->modified(c, UI_background_color_Attr);
}

// Carries out what was queued while redraw was 0. redraw must be nonzero by now, or the child
// calls would queue themselves again. The window's own size is requested first, since the children
// are laid out against it; if that request changes nothing, the minimum is tried instead.
void replay_deferred(DBHandle c) {
  const std::vector<int> list = int_array(c, kChildChanged);
  if (list.empty()) return;
  if (request_size(c, scaled(c, get(c, UI_naked_width_Attr)), scaled(c, get(c, UI_naked_height_Attr))) == 0)
    min_update(c, scaled(c, get(c, UI_naked_min_width_Attr)), scaled(c, get(c, UI_naked_min_height_Attr)));
  const std::vector<DBHandle> all = children_of(c);
  for (int e : list) {
    const int i = e & kIndexMask;
    // An index past the present children is skipped, so a stale entry cannot reach outside the
    // vector.
    if (i >= static_cast<int>(all.size())) continue;
    const DBHandle child = all[i];
    if ((e & kDeferredMove) != 0) {
      // The kernel moves only what changed: the place is made to differ.
      const int point[2] = {get(child, UI_x_Attr), get(child, UI_y_Attr)};
      put(child, UI_x_Attr, point[0] - 1);
      put(child, UI_y_Attr, point[1] - 1);
      child_reposition(c, child, point);
    } else if ((e & kDeferredResize) != 0) {
      // Goes through child_resized and not child_resize, so that the child's ChildResize action is
      // called as it would have been without the deferral.
      child_resized(c, child);
    }
  }
  store_int_array(c, kChildChanged, {});
}

namespace {

using naked_after_step = int (*)(DBHandle c, int id);

int naked_after_visible(DBHandle c, int id) {
  const bool managed = is_managed(c);
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  // One nonzero value of the pair is enough to keep the window shown, so a change of one matters
  // just when the other is 0. While redraw is 0 the change is remembered in kWasResized for the
  // next request_size.
  if (!managed || get(c, other) != 0) return 0;
  if (get(c, UI_redraw_Attr, 1) != 0) {
    _ui_krn_child_changed(c);
  } else {
    put(c, kWasResized, 1);
  }
  return 0;
}

int naked_after_redraw(DBHandle c, int /*id*/) {
  const bool managed = is_managed(c);
  if (get(c, UI_redraw_Attr, 1) != 0 && managed) replay_deferred(c);
  return 0;
}

int naked_after_naked_width(DBHandle c, int id) {
  const bool managed = is_managed(c);
  if (!managed) return 0;
  const bool wide = id == UI_naked_width_Attr;
  // The minimum is applied in unscaled units before scaling: a naked width of 50 with a minimum of
  // 80 asks for 80. A minimum of -1 loses to any real size. The same step serves both directions,
  // and the side not concerned is passed as -1.
  const int v = scaled(
      c, std::max(get(c, id), get(c, wide ? UI_naked_min_width_Attr : UI_naked_min_height_Attr)));
  if (v != get(c, wide ? UI_width_Attr : UI_height_Attr))
    request_size(c, wide ? v : -1, wide ? -1 : v);
  return 0;
}

int naked_after_naked_min_width(DBHandle c, int id) {
  const bool managed = is_managed(c);
  if (!managed) return 0;
  const bool wide = id == UI_naked_min_width_Attr;
  const int m = scaled(c, get(c, id));
  const int min_id = wide ? UI_min_width_Attr : UI_min_height_Attr;
  if (m == get(c, min_id)) return 0;
  // A window below its new minimum has to grow, so the naked size is raised and a full size
  // request made. When it is large enough, telling the kernel of the new minimum is sufficient.
  if (get(c, wide ? UI_width_Attr : UI_height_Attr) < m) {
    put(c, min_id, m);
    put(c, wide ? UI_naked_width_Attr : UI_naked_height_Attr, unscaled(c, m));
    request_size(c, wide ? m : -1, wide ? -1 : m);
  } else {
    min_update(c, wide ? m : -1, wide ? -1 : m);
  }
  return 0;
}

int naked_after_clip_children(DBHandle c, int /*id*/) {
  const DBHandle parent = _ui_krn_get_parent(c);
  // A window that does not clip its children becomes the overlapping ancestor for what lies inside
  // it. When it clips, it passes on its parent's, which may be none. setup_hook sets the same
  // value at creation, so the two must agree.
  put(c, UI_overlapping_ancestor_Attr,
      get(c, UI_clip_children_Attr, 1) != 0
          ? get(parent, UI_overlapping_ancestor_Attr, comp::kNoKey)
          : static_cast<intptr_t>(c));
  redraw_window(c);
  return 0;
}

int naked_after_background_color(DBHandle c, int /*id*/) {
  redraw_window(c);
  return 0;
}

// clang-format off
#define UI_NAKEDWINDOW_AFTER_MODIFY(X) \
  X(UI_visible_Attr, naked_after_visible) \
  X(UI_mapped_Attr, naked_after_visible) \
  X(UI_redraw_Attr, naked_after_redraw) \
  X(UI_naked_width_Attr, naked_after_naked_width) \
  X(UI_naked_height_Attr, naked_after_naked_width) \
  X(UI_naked_min_width_Attr, naked_after_naked_min_width) \
  X(UI_naked_min_height_Attr, naked_after_naked_min_width) \
  X(UI_clip_children_Attr, naked_after_clip_children) \
  X(UI_background_color_Attr, naked_after_background_color)
// clang-format on
UI_ATTR_STEPS_DEFINE(kNakedAfterModify, naked_after_step, UI_NAKEDWINDOW_AFTER_MODIFY);

}  // namespace

int post_modify(DBHandle c, int id) {
  const naked_after_step step = _ui_attr_step_of(kNakedAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int modified_op(DBHandle c, int id) {
  const nakedwin_ops* ops = nakedwin_platform();
  return ops != nullptr && is_realized(c) ? ops->modified(c, id) : 0;
}

// Handles redraw, the rectangle and the drag item itself and sends other attributes through the
// generic path with this class's hooks. Setting redraw on an unmanaged window is accepted but has
// no effect.
int modify(DBHandle c, int id, const void* value, int count) {
  if (id == UI_redraw_Attr && !is_managed(c)) return 0;
  if (id == UI_rectangle_Attr) {
    // A private copy of the caller's rectangle.
    const auto* r = static_cast<const ui_arg_rect*>(value);
    // The component owns the stored rectangle, so the previous copy is released before the new one
    // takes its place. A null value clears the attribute, and destroy frees the last copy.
    freemem(_ui_attr_retrieve_ptr(c, UI_rectangle_Attr));
    ui_arg_rect* copy = nullptr;
    if (r != nullptr) {
      copy = static_cast<ui_arg_rect*>(getmem(sizeof(ui_arg_rect)));
      *copy = *r;
    }
    _ui_attr_modify_value(c, UI_rectangle_Attr, static_cast<void*>(copy));
    const std::vector<int> at = int_array(c, UI_cursor_pos_Attr);
    // Setting a rectangle around the recorded pointer position arms a drag at once. The right and
    // bottom edges are outside: x 10 with width 20 covers 10 to 29. naked_drag_start empties the
    // recorded position, and the size test then fails.
    if (r != nullptr && r->width > 0 && r->height > 0 && at.size() >= 2 && at[0] >= r->x && at[0] < r->x + r->width &&
        at[1] >= r->y && at[1] < r->y + r->height) {
      _ui_dnd_arm(c, r);
    }
    return 0;
  }
  if (id == UI_drag_item_Attr) return comp::set_drag_item_text(c, value);  // its own text, not an item's
  return _ui_genclass_modify(c, id, value, count, validate, nullptr, post_modify, modified_op);
}

int inquire(DBHandle c, int id, void* out, int* count) {
  if (id == UI_drag_item_Attr) return comp::drag_item_text_copy(c, out);
  if (id == UI_naked_window_Attr || id == UI_naked_display_Attr) {
    const nakedwin_ops* ops = nakedwin_platform();
    // Asking for the native handle creates the window on demand, but just for a managed component.
    // If the window exists and the attribute is still null, the platform is asked to fill it in
    // before the generic inquiry reads it.
    if (ops != nullptr && is_managed(c) && !is_realized(c)) ops->create(c);
    if (ops != nullptr && is_realized(c) && _ui_attr_retrieve_ptr(c, UI_naked_window_Attr) == nullptr)
      ops->modified(c, UI_naked_window_Attr);
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "nakedwin_inquire",
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return 0;
}

// ---- Overlapping children ---------------------------------------------------------------------

bool overlap(const int* a, const int* b, int* out) {
  // Rectangles are x, y, width, height. {0, 0, 100, 50} and {80, 40, 50, 50} meet in {80, 40, 20,
  // 10}. Rectangles that merely touch do not overlap, and out is left untouched when the result is
  // false.
  const int x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
  const int x1 = std::min(a[0] + a[2], b[0] + b[2]), y1 = std::min(a[1] + a[3], b[1] + b[3]);
  if (x1 <= x0 || y1 <= y0) return false;
  out[0] = x0, out[1] = y0, out[2] = x1 - x0, out[3] = y1 - y0;
  return true;
}

// Called when a descendant has drawn: the siblings stacked above it may have been painted over, so
// their overlapped parts are redrawn. A window that clips its children needs none of this.
int overlap_notify(DBHandle c, DBHandle descendant, void* argument) {
  if (get(c, UI_clip_children_Attr, 1) != 0) return 0;
  DBHandle s = descendant;
  // Climbs from the descendant to the direct child of this window that contains it, since the
  // stacking list holds direct children. A key that is its own parent ends the climb.
  while (comp::valid(s) && _ui_krn_get_db_parent(s) != c) {
    const DBHandle up = _ui_krn_get_db_parent(s);
    if (up == s) return 0;
    s = up;
  }
  if (!comp::valid(s)) return 0;
  const std::vector<int> stack = int_array(c, UI_item_states_Attr);
  const auto it = std::find(stack.begin(), stack.end(), static_cast<int>(s));
  // Not in the list means not shown, and first in the list means nothing lies above it. Either way
  // there is nothing to repair.
  if (stack.size() < 2 || it == stack.end() || it == stack.begin()) return 0;
  const auto* given = static_cast<const int*>(argument);
  int x = 0, y = 0;
  _ui_map_comp_point(descendant, c, nullptr, &x, &y);
  // The area given is relative to the descendant, so its mapped origin is added to reach this
  // window's coordinates. A null argument means the whole descendant.
  const int area[4] = {x + (given != nullptr ? given[0] : 0), y + (given != nullptr ? given[1] : 0),
                       given != nullptr ? given[2] : get(descendant, UI_width_Attr),
                       given != nullptr ? given[3] : get(descendant, UI_height_Attr)};
  // The walk goes from the nearest sibling above towards the top, so where several overlap the
  // topmost is drawn last and ends up in front.
  for (auto above = it; above != stack.begin();) {
    --above;
    const auto sibling = static_cast<DBHandle>(*above);
    if (!is_realized(sibling)) continue;
    const int box[4] = {get(sibling, UI_x_Attr), get(sibling, UI_y_Attr), get(sibling, UI_width_Attr),
                        get(sibling, UI_height_Attr)};
    int part[4];
    if (!overlap(area, box, part)) continue;
    // The part is turned into the sibling's own coordinates: a part at x 80 in a sibling standing
    // at 60 is redrawn from 20.
    _ui_comp_redraw_area(sibling, native_of(sibling), part[0] - box[0], part[1] - box[1], part[2], part[3], 0);
  }
  return 0;
}

int call_super_background(DBHandle parent, DBHandle child, const int* rect, void* excluded, const int* offset,
                          void* gc) {
  if (g_super_draw_background == nullptr) return 0;
  // The slot has a generic function type, so the pointer must be cast back to the method's real
  // signature before the call. The cast through void (*)() changes the type alone; arguments that
  // do not match this signature would be undefined behavior.
  return reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(g_super_draw_background))(parent, child, rect, excluded, offset, gc);
}

int parent_draw_background(DBHandle c, DBHandle child, const int* rect, void* excluded, const int* offset,
                           void* target) {
  call_super_background(c, child, rect, excluded, offset, target);
  if (get(c, UI_clip_children_Attr, 1) != 0 || rect == nullptr) return 0;
  auto* gc = static_cast<ui_gc_t*>(target);
  const std::vector<int> stack = int_array(c, UI_item_states_Attr);
  auto it = std::find(stack.begin(), stack.end(), static_cast<int>(child));
  if (it == stack.end()) return 0;
  const int ox = offset != nullptr ? offset[0] : 0, oy = offset != nullptr ? offset[1] : 0;
  // Taking off the offset turns target coordinates into the window's, in which the sibling boxes
  // are kept. The copies below add ox and oy again to get back to the target.
  const int area[4] = {rect[0] - ox, rect[1] - oy, rect[2], rect[3]};
  // The siblings below show through where they overlap.
  for (++it; it != stack.end(); ++it) {
    const auto sibling = static_cast<DBHandle>(*it);
    if (!is_realized(sibling)) continue;
    const int box[4] = {get(sibling, UI_x_Attr), get(sibling, UI_y_Attr), get(sibling, UI_width_Attr),
                        get(sibling, UI_height_Attr)};
    int part[4];
    if (!overlap(area, box, part)) continue;
    ui_gc_t off{};
    if (_ui_gr_create_offscreen(gc, part[2], part[3], &off) != 0) continue;
    // The current background is copied into the offscreen first, so parts the sibling does not
    // paint keep what was there. Just the overlapping part is copied back. If no offscreen can be
    // made, this sibling is skipped and the loop goes on.
    _ui_gr_copy_area(&off, 0, 0, part[2], part[3], gc, part[0] + ox, part[1] + oy, 0);
    // Places the sibling so that the overlap falls on the offscreen's origin; the values are often
    // negative. A sibling at x 40 with an overlap starting at 60 is drawn at -20.
    const int placed[4] = {box[0] - part[0], box[1] - part[1], box[2], box[3]};
    _ui_krn_draw_foreground(sibling, &off, placed);
    _ui_gr_copy_area(gc, part[0] + ox, part[1] + oy, part[2], part[3], &off, 0, 0, 0);
    _ui_gr_destroy_offscreen(&off);
  }
  return 0;
}

// Draws the window and its children into a target at the rectangle given, not into the native
// window. The background is filled first, unless there is no color, and the children are drawn
// over it.
int draw_foreground(DBHandle c, void* target, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(target);
  const auto* rect = static_cast<const int*>(area);
  const int color = get(c, UI_background_color_Attr, 22);
  if (color != comp::kNoColor) {
    _ui_gr_set_foreground(gc, color);
    _ui_gr_fill_rectangle(gc, 0, rect[0], rect[1], rect[2], rect[3]);
  }
  int result = 0;
  // The children's places are relative to this window, so they are tested against a rectangle at
  // 0, 0 and then shifted by the target's origin: with rect x 100, a child at 15 is drawn at 115.
  // Those without area or wholly outside are skipped.
  const int whole[4] = {0, 0, rect[2], rect[3]};
  for (DBHandle child : children_of(c)) {
    if (get(child, UI_visible_Attr, 1) == 0) continue;
    const int box[4] = {get(child, UI_x_Attr), get(child, UI_y_Attr), get(child, UI_width_Attr),
                        get(child, UI_height_Attr)};
    int part[4];
    if (box[2] * box[3] <= 0 || !overlap(whole, box, part)) continue;
    const int placed[4] = {rect[0] + box[0], rect[1] + box[1], box[2], box[3]};
    // A failing child does not stop the others; the value returned is that of the last child
    // drawn, or 0 when none was.
    result = _ui_krn_draw_foreground(child, gc, placed);
  }
  return result;
}

// ---- Keys and the blocking relay ---------------------------------------------------------------

void blocked_relay(void* device_word, void* component_word) {
  const auto device = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(device_word));
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(component_word));
  if (!comp::valid(c)) return;
  const int action = _ui_dlg_can_get_user_input(device) == 2 ? UI_Block_Action : UI_Unblock_Action;
  if (_ui_krn_action_is_set(c, action) == 1) _ui_krn_call_action(c, action);
}

constexpr int kActBlockedChanged = UI_BlockedChanged_Action;

void* word_of(DBHandle k) { return reinterpret_cast<void*>(static_cast<uintptr_t>(k)); }

int set_callback(DBHandle c, int action) {
  if (action != UI_Block_Action && action != UI_Unblock_Action) return 0;
  // One device callback serves both actions. kBlockedCB records whether it is installed, so
  // binding Unblock after Block adds nothing, and the callback goes away just when neither is
  // bound any more.
  const int bound = _ui_krn_action_is_set(c, UI_Block_Action) == 1 || _ui_krn_action_is_set(c, UI_Unblock_Action) == 1;
  if (bound == get(c, kBlockedCB)) return 0;
  put(c, kBlockedCB, bound);
  const DBHandle device = _ui_krn_get_device(c);
  if (bound != 0) {
    _ui_krn_add_action_callback_always(device, kActBlockedChanged, blocked_relay, word_of(device), word_of(c));
  } else {
    // Removal passes the same function and the same two words as the registration, as destroy
    // does. Change them together, or the callback would not be matched.
    _ui_krn_remove_action_callback(device, kActBlockedChanged, blocked_relay, word_of(device), word_of(c));
  }
  return 0;
}

int post_callback(DBHandle c, int action, int /*flag*/) {
  // Follows the Key action's own callback with the default treatment of the key. While a trail is
  // being read the default is left out.
  if (action != UI_Key_Action || _ui_is_reading_trail() != 0) return 0;
  const int key = get(c, UI_key_pressed_Attr);
  // When the two attributes differ, the callback has replaced or cleared the pressed key, and the
  // default treatment is skipped.
  if (key != get(c, UI_last_key_pressed_Attr)) return 0;
  if (ui_key_id(static_cast<ui_keycode_t>(key)) == 9) {
    _ui_focus_key(c, key);
    uit()._ui_help_event(c, 4);
  } else {
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
  }
  return 0;
}

// As the Layout's wheel: help, the Ctrl rule of a single notch, the key
// and the Wheel action.
int mousewheel(DBHandle c, int /*x*/, int /*y*/, int key, int count) {
  uit()._ui_help_event(c, 4);
  // The key's id sits in bits 16 to 23, and the change below sets a bit above them. The key must
  // be stored before the action runs, because that attribute is where callbacks find it.
  const int id = (key >> 16) & 0xFF;
  if ((id == 6 || id == 7) && count == 1) key |= 2 << 24;
  put(c, UI_key_pressed_Attr, key);
  _ui_krn_do_action(c, UI_Wheel_Action);
  return 1;
}

int allow_event(DBHandle c, const void* /*event*/) { return get(c, UI_always_allow_events_Attr); }

// ---- Operations -------------------------------------------------------------------------------

int add_child_op(DBHandle c, ui_arg_cursor* args) {
  // The name and the class are taken from the cursor first; what is left in it goes on to
  // _ui_krn_vadd_component, so the order of these reads must not change.
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow AddComponent: New component name is NULL");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow AddComponent: New component class is NULL");
    return -1;
  }
  const DBHandle child = _ui_krn_vadd_component(c, name, klass, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", "nakedwin_do_operation",
                  klass, path(c), name);
    return -1;
  }
  // A new child starts without place or size, which keeps it out of the stacking until it is laid
  // out. In an unmanaged window it stays so for now; in a managed one it is managed and sized at
  // once, unless its own redraw is 0.
  put(child, UI_x_Attr, kUnset);
  put(child, UI_y_Attr, kUnset);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (is_managed(c)) {
    _ui_krn_manage_sub_tree(child);
    if (_ui_krn_has_attr(child, UI_redraw_Attr) == 0 || get(child, UI_redraw_Attr, 1) != 0) child_resized(c, child);
  }
  return 0;
}

int delete_child_op(DBHandle c, const char* name) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow DeleteComponent: Component name is NULL");
    return -1;
  }
  const DBHandle child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  // The search covers the whole device, but child_index then accepts just a child of this window.
  // Both indexes are read before the deletion, because afterwards the key can no longer be looked
  // up.
  const int index = child != DB_HANDLE_ERROR ? child_index(c, child) : -1;
  const int key_index = child != DB_HANDLE_ERROR ? db_key_index(child) : -1;
  if (index < 0 || key_index < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "NakedWindow DeleteComponent: Could not find component named <%s>", name);
    return -1;
  }
  stack_child(c, child, false);
  if (_ui_krn_delete_component_instance(c, child) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "nakedwin_destroy_child",
                  name, path(c));
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "nakedwin_do_operation",
                  name, path(c));
    return -1;
  }
  // The holder goes after the child that lived in it. The slot is removed even when it is empty,
  // to keep the array in step with the key indexes.
  if (nakedwin_parts* p = nakedwin_parts_of(c); p != nullptr && key_index < holder_count(p)) {
    if (p->holders[key_index] != nullptr) {
      if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr) ops->destroy_holder(c, p->holders[key_index]);
    }
    // Later holders move down with their children's indexes.
    xar_remove(&p->holders, key_index, 1);
  }
  forget_child(c, index);
  return 0;
}

// A played trail line of a pointer action moves the pointer where it was
// (the point is not kept); a Drag takes its item. 1 when the action was
// taken here (its result in *result).
bool replay(DBHandle c, ui_arg_cursor* args, int* result) {
  // Reads from a copy of the cursor, so that when this returns false the superclass still finds
  // all the arguments unread.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  // The range test depends on the pointer actions having consecutive ids from Move to
  // RButtonDblClk; Enter lies outside it and is tested apart.
  if ((action >= UI_Move_Action && action <= UI_RButtonDblClk_Action) || action == UI_Enter_Action) {
    const int x = peek.next_int(), y = peek.next_int();
    _ui_krn_display_menu_path(c);
    *result = _ui_krn_class_do_operation(c, UI_move_cursor_Op, x, y, 0);
    uit()._ui_help_event(c, 1);
    switch (action) {
      case UI_LButtonArm_Action:
      case UI_LButtonDisarm_Action:
      case UI_MButtonArm_Action:
      case UI_MButtonDisarm_Action:
      case UI_RButtonArm_Action:
      case UI_RButtonDisarm_Action: _ui_wait_with_redraw(kUnset); break;
      default: break;
    }
    return true;
  }
  if (action == UI_Drag_Action) {
    const void* item = peek.next_ptr();
    _ui_krn_display_menu_path(c);
    *result = _ui_krn_class_modify(c, UI_drag_item_Attr, item, 0);
    return true;
  }
  return false;
}

// What the class leaves to its superclass.
int naked_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int naked_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  int result = 0;
  if (replay(c, args, &result)) return result;
  return naked_super(c, operation, args);
}

int naked_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_child_op(c, args);
}

int naked_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_child_op(c, static_cast<const char*>(args->next_ptr()));
}

int naked_get_key_pressed(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  // Without a managed window or a place to write to, this fails with -1 and leaves the caller's
  // variable alone.
  if (!is_managed(c) || out == nullptr) return -1;
  *out = get(c, UI_key_pressed_Attr);
  return 0;
}

int naked_set_component_min_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int w = args->next_int();
  const int h = args->next_int();
  return set_min_size_op(c, w, h);
}

int naked_get_comp_dep_info(DBHandle c, int operation, ui_arg_cursor* args) {
  // The native window is brought into being first, so the superclass can answer from a realized
  // component. An unmanaged one is not realized for the sake of the question.
  if (is_managed(c)) realize(c);
  return naked_super(c, operation, args);
}

int naked_drag_start(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // Forgets the pointer position, so that setting a rectangle later does not arm another drag from
  // the old point.
  store_int_array(c, UI_cursor_pos_Attr, {});
  return 0;
}

int naked_get_naked_size(DBHandle c, int operation, ui_arg_cursor* args) {
  auto* w = static_cast<int*>(args->next_ptr());
  auto* h = static_cast<int*>(args->next_ptr());
  // One handler for both operations. The values are the Naked attributes as stored, without
  // scaling, and either pointer may be null when that side is not wanted.
  const bool minimum = operation == UI_get_naked_min_size_Op;
  if (w != nullptr) *w = get(c, minimum ? UI_naked_min_width_Attr : UI_naked_width_Attr);
  if (h != nullptr) *h = get(c, minimum ? UI_naked_min_height_Attr : UI_naked_height_Attr);
  return 0;
}

// clang-format off
#define UI_NAKEDWINDOW_OPERATIONS(X) \
  X(UI_add_component_Op, naked_add_component) \
  X(UI_delete_component_Op, naked_delete_component) \
  X(UI_get_key_pressed_Op, naked_get_key_pressed) \
  X(UI_set_component_min_size_Op, naked_set_component_min_size) \
  X(UI_get_comp_dep_info_Op, naked_get_comp_dep_info) \
  X(UI_get_naked_size_Op, naked_get_naked_size) \
  X(UI_get_naked_min_size_Op, naked_get_naked_size)
// These are run by do_operation like the ones above, but they are kept out of the listed rows that
// registration passes to _ui_krn_add_action_attrs.
#define UI_NAKEDWINDOW_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, naked_replay_action) \
  X(UI_drag_start_Op, naked_drag_start)
// clang-format on

UI_OP_TABLE_DEFINE(kNakedWindowOps, UI_NAKEDWINDOW_OPERATIONS, UI_NAKEDWINDOW_UNLISTED_OPERATIONS)

int do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Operations without a row in the table fall to naked_super, so a new operation needs a handler
  // and a line in one of the two lists above.
  return _ui_krn_op_table_run(kNakedWindowOps_rows, naked_super, c, operation, args);
}

// The Key and Wheel actions carry the key in a trail, a Drag its item.
int write_trail(DBHandle c, int action) {
  if (action == UI_Key_Action || action == UI_Wheel_Action) return _ui_trail_write_key_pressed(c, action);
  if (action == UI_Drag_Action) return _ui_trail_write_drag_item(c, action);
  return g_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(g_super_write_trail))(c, action)
             : -1;
}
// Must make the same choices as write_trail: a line written by one of the special writers has to
// come back through its matching reader.
int read_trail(DBHandle c, int action, const WCHAR** cursor) {
  if (action == UI_Key_Action || action == UI_Wheel_Action) return _ui_trail_read_key_pressed(c, action, cursor);
  if (action == UI_Drag_Action) return _ui_trail_read_drag_item(c, action, cursor);
  return g_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read_trail))(c, action, cursor)
             : -1;
}

// ---- Life cycle ---------------------------------------------------------------------------------

int unrealize(DBHandle c) {
  if (!is_realized(c)) return 0;
  // Teardown runs from the inside out: children, then the holders they stand in, then the window
  // itself. The stacking list is emptied because it describes native windows that are gone;
  // restack builds it up again.
  for (DBHandle child : children_of(c)) _ui_krn_unrealize(child);
  destroy_holders(c);
  store_int_array(c, UI_item_states_Attr, {});
  if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr) ops->destroy(c);
  // Once the platform has destroyed the window the parts must not be reached any more. Clearing
  // the attribute makes nakedwin_parts_of return null until the window is created again.
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void unload(DBHandle c, int id) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

int destroy(DBHandle c) {
  // The relay holds this component's handle on the device, so it is taken off before anything else
  // is torn down.
  if (get(c, kBlockedCB) != 0) {
    const DBHandle device = _ui_krn_get_device(c);
    _ui_krn_remove_action_callback(device, kActBlockedChanged, blocked_relay, word_of(device), word_of(c));
  }
  if (is_realized(c)) {
    destroy_holders(c);
    store_int_array(c, UI_item_states_Attr, {});
    if (const nakedwin_ops* ops = nakedwin_platform(); ops != nullptr) ops->destroy(c);
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  }
  freemem(_ui_attr_retrieve_ptr(c, UI_rectangle_Attr));
  _ui_attr_modify_value(c, UI_rectangle_Attr, static_cast<void*>(nullptr));
  // Releases the images that create_hook loaded, using the names still held in the attributes.
  // This has to come before the generic destroy.
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) unload(c, id);
  return _ui_genclass_destroy(c);
}

int setup_hook(DBHandle parent, DBHandle c, const char* /*name*/) {
  // Children that come with the instance start unplaced and unsized, like those add_child_op
  // makes, so the first layout decides and not values left in their attributes.
  for (DBHandle child : children_of(c)) {
    put(child, UI_x_Attr, kUnset);
    put(child, UI_y_Attr, kUnset);
    put(child, UI_width_Attr, -1);
    put(child, UI_height_Attr, -1);
  }
  put(c, UI_overlapping_ancestor_Attr,
      get(c, UI_clip_children_Attr, 1) != 0 ? get(parent, UI_overlapping_ancestor_Attr, comp::kNoKey)
                                            : static_cast<intptr_t>(c));
  redraw_window(c);
  return 0;
}

int create_hook(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    // Null and empty names are skipped here and in unload alike, which keeps loads and unloads
    // paired as long as the names stay the same.
    const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
    if (name != nullptr && *name != 0) uigc_image_load(c, name, 1);
  }
  return 0;
}

}  // namespace naked

nakedwin_parts* nakedwin_parts_of(DBHandle c) {
  // The attribute is tested first, and the result can be null for a window that is not realized,
  // so callers check it before use.
  return comp::has(c, UI_class_parts_Attr) ? static_cast<nakedwin_parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
                                           : nullptr;
}

// ---- Registration --------------------------------------------------------------------------------

int _ui_nakedwin_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  using namespace naked;
  static const char* const fn = "_ui_nakedwin_get_methods";
  // The attributes, class records and trail actions are registered before any method is replaced;
  // if one of these checked steps fails, the method table is still as it came in.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kNakedWindowOps_listed, static_cast<int>(std::size(kNakedWindowOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0) return -1;
  // These reads must come before the assignments below. Afterwards the slots hold this class's own
  // methods, and calling "the superclass" would call the same function without end.
  g_super_do_operation = m->do_operation;
  g_super_draw_background = m->parent_draw_background;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  b->init_instance = setup_hook;
  b->create_instance = create_hook;
  m->modify = modify;
  m->inquire = inquire;
  m->do_operation = do_operation;
  m->set_callback = set_callback;
  m->post_callback = post_callback;
  m->destroy = destroy;
  m->resize = resize;
  m->allow_event = allow_event;
  m->mousewheel = mousewheel;
  m->get_size = get_size;
  m->get_nursery = get_nursery;
  m->child_resized = child_resized;
  m->child_reposition = child_reposition;
  m->child_resize = child_resize;
  m->unrealize = unrealize;
  // This method and the two trail ones have signatures unlike the slot's type and are stored
  // through a cast. Whoever calls them must cast back to the real signature, as the superclass
  // wrappers here do.
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(parent_draw_background));
  m->draw_foreground = draw_foreground;
  m->overlap_notify = overlap_notify;
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(read_trail));
  return 0;
}
