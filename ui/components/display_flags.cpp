// The display flags of a device and the colour refresh that follows a
// group that turns on or off.
#include "uicomponents/display_flags.h"

#include <cstdint>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uiplatform/focus.h"
#include "uiresources/genclass_methods.h"

namespace {

// Keeps flag bits for a device in one integer attribute and repaints when a group of them becomes
// empty or stops being empty. The functions take a component, resolve it to its device here, and
// treat bits 0 and 1 (mask 3) and bits 2 and 3 (mask 12) as two groups. The setters change bit 1
// or bit 3, store the result first and then decide on the repaint, so code that repaints already
// reads the new flags.
DBHandle device_of(DBHandle component) {
  if (component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_get_device(component);
  return device != DB_HANDLE_ERROR && _ui_krn_has_attr(device, UI_display_flags_Attr) == 1
             ? device
             : DB_HANDLE_ERROR;
}

int flags_of(DBHandle device) { return _ui_attr_retrieve_int(device, UI_display_flags_Attr); }

int group_clear(DBHandle component, int mask) {
  const DBHandle device = device_of(component);
  // Without a usable device the answer is 0, the same as for a group with a bit set.
  return device != DB_HANDLE_ERROR && (flags_of(device) & mask) == 0 ? 1 : 0;
}

void refresh_subtree(DBHandle component) {
  _ui_krn_refresh_colors(component, 4);
  DBHandle* children = nullptr;
  const int count = _ui_krn_build_complete_child_list(component, 1, &children);
  // Each level frees its own list, after the recursion below it has returned.
  for (int i = 0; i < count && children != nullptr; ++i) refresh_subtree(children[i]);
  _ui_krn_free_list(&children);
}

int set_bit(DBHandle component, int bit, int on) {
  const DBHandle device = device_of(component);
  if (device == DB_HANDLE_ERROR) return -1;
  const int before = flags_of(device);
  const int after = on != 0 ? before | bit : before & ~bit;
  if (after == before) return 0;
  _ui_attr_modify_int(device, UI_display_flags_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(after)));
  const int group = bit == 2 ? 3 : 12;
  // A repaint needs the group to change between empty and not empty. Flags 1 plus bit 2 give 3,
  // and the first group was already in use, so nothing is repainted; flags 0 plus bit 2 give 2,
  // and the subtree is.
  if (((before & group) == 0) == ((after & group) == 0)) return 0;
  if (_ui_krn_is_realized(device) != 1) return 0;
  if (group == 12) {
    // The focus cue shows on the focus component of the focus device only.
    if (_ui_focus_get_device() == device) {
      const DBHandle focus = _ui_krn_get_focus(device);
      if (focus != DB_HANDLE_ERROR) _ui_krn_refresh_colors(focus, 8);
    }
  } else {
    refresh_subtree(device);
  }
  return 0;
}

}  // namespace

int _ui_comp_display_bits01_clear(DBHandle component) { return group_clear(component, 3); }
int _ui_comp_display_bits23_clear(DBHandle component) { return group_clear(component, 12); }
int _ui_comp_set_display_bit1(DBHandle component, int on) { return set_bit(component, 2, on); }
int _ui_comp_set_display_bit3(DBHandle component, int on) { return set_bit(component, 8, on); }
