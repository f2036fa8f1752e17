// The components whose redrawing is held back, deepest first: a held
// component of a window holds the common ancestor of the others too.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "env_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/redraw_list.h"

namespace {

// The depth is worked out when the entry is made and is not updated if the component later moves
// to another parent.
struct redraw_entry {
  int depth;
  DBHandle component;
};
// Deepest first, then by handle descending.
bool before(const redraw_entry& a, const redraw_entry& b) {
  // The handle breaks ties between equal depths, so no two components compare equal and
  // lower_bound leads straight to one component's place.
  return a.depth != b.depth ? a.depth > b.depth : a.component > b.component;
}
std::vector<redraw_entry> g_redraw;

// Counts the component and its ancestors below the Dialog or Desktop: a Dialog itself gives 0, a
// component directly in it 1. A MenuPane with a popup ancestor is counted and ends the walk, since
// its parents belong to another window.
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

}  // namespace

// Adding a component that is already listed changes nothing. A MenuPane, or the first entry of an
// empty list, needs no search for a common ancestor.
int _ui_redraw_list_add(DBHandle component) {
  const bool was_empty = g_redraw.empty();
  const redraw_entry entry{depth_of(component), component};
  const auto at = std::lower_bound(g_redraw.begin(), g_redraw.end(), entry, before);
  if (at != g_redraw.end() && at->component == component) return 0;
  g_redraw.insert(at, entry);
  if (was_empty || _ui_krn_get_class_id(component) == UI_MenuPane_Class) return 0;
  // Other held components of the same window: their common ancestor is
  // held too, so that one redraw covers them.
  const DBHandle device = _ui_krn_get_real_device(component);
  if (device == DB_HANDLE_ERROR) return 0;
  // Collected first, because the recursive calls below insert into g_redraw and would invalidate
  // an iterator over it.
  std::vector<DBHandle> others;
  for (auto it = g_redraw.begin(); it != g_redraw.end();) {
    if (db_key_is_valid(it->component) == 0) {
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
    // An ancestor whose redraw is already 0 is held, so skipping it also ends the recursion.
    if (common == DB_HANDLE_ERROR || env_int_or(common, UI_redraw_Attr, 1) == 0) continue;
    db_add_value(common, UI_redraw_Attr, DB_TYPE_INT32, reinterpret_cast<const void*>(intptr_t{0}),
                 0);
    _ui_redraw_list_add(common);
  }
  return 0;
}

// The depth is computed afresh here, so the entry is found only while the component sits as deep
// as when it was added. Both failures report an error, return -1 and leave the list as it was.
int _ui_redraw_list_remove(DBHandle component) {
  const redraw_entry entry{depth_of(component), component};
  const auto at = std::lower_bound(g_redraw.begin(), g_redraw.end(), entry, before);
  if (at == g_redraw.end() || at->depth != entry.depth) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: component '%s' is not on redraw list", "_ui_redraw_list_remove",
                  env_path(component));
    return -1;
  }
  if (at->component != component) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to find correct component '%s'", "_ui_redraw_list_remove",
                  env_path(component));
    return -1;
  }
  g_redraw.erase(at);
  return 0;
}

// Switches redraw on again for one device's held components, or for all with DB_HANDLE_ERROR,
// children before their ancestors. Entries that fail stay listed and make the result -1.
int _ui_redraw_list_enable(DBHandle device) {
  int result = 0;
  // An index, not an iterator, since the modify below erases from the vector. After a success it
  // stays put, as the next entry has moved into its slot.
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
      _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to enable redraw of '%s'",
                    "_ui_redraw_list_enable", env_path(c));
      result = -1;
      ++i;
      continue;
    }
    // An entry still in its slot after a successful modify would be met again without end, so it
    // is dropped here.
    if (i < g_redraw.size() && g_redraw[i].component == c) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: looping on component '%s'\n", "_ui_redraw_list_enable",
                    env_path(c));
      g_redraw.erase(g_redraw.begin() + static_cast<long>(i));
    }
  }
  return result;
}

// Entries whose redraw could not be enabled are dropped too; only the result still tells of them.
int _ui_redraw_list_free() {
  const int result = _ui_redraw_list_enable(DB_HANDLE_ERROR);
  g_redraw.clear();
  g_redraw.shrink_to_fit();
  return result;
}

int _ui_redraw_list_pending() { return g_redraw.empty() ? 0 : 1; }
