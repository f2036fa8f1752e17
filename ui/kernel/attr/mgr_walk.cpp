// Look-ups in the instance database and the walks over key trees.
#include "uikernel/mgr_walk.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/uimsg.h"

namespace {


enum class walk_end { go_on, stop };

struct descend_state {
  ui_mgr_filter filter;
  ui_mgr_visit visit;
  void* data;
  DBHandle found = DB_HANDLE_ERROR;
  int result = 0;
};

walk_end descend_children(descend_state& s, DBHandle parent);

// Walks the keys of parent from index i on; used for the children and,
// with only_one, for the top key.
walk_end descend_from(descend_state& s, DBHandle parent, int i, bool only_one) {
  while (i < db_num_subkeys(parent)) {
    const DBHandle key = db_subkey_by_index(parent, i);
    if (key == DB_HANDLE_ERROR) return walk_end::go_on;
    if (s.filter != nullptr && s.filter(key, s.data) != 0) {
      if (only_one) return walk_end::go_on;
      ++i;
      continue;
    }
    const int answer = s.visit(key, s.data);
    if (answer == 0 || answer == -1) {
      s.found = key;
      if (answer == -1) s.result = -1;
      return walk_end::stop;
    }
    if (answer == 2) {
      if (only_one) return walk_end::go_on;  // the walk's own top: nothing below is walked
      if (db_subkey_by_index(parent, i) == key) {
        _ui_msg_info(UI_MSG_INTERNAL, "%s: already processed subkey - ignoring '%s'", "_ui_mgr_descend_database",
                     db_key_name(key));
        ++i;
      }
      continue;
    }
    if (answer == 3) {
      if (!only_one) i = 0;
      continue;
    }
    if (descend_children(s, key) == walk_end::stop) return walk_end::stop;
    if (only_one) return walk_end::go_on;
    ++i;
  }
  return walk_end::go_on;
}

walk_end descend_children(descend_state& s, DBHandle parent) { return descend_from(s, parent, 0, false); }

struct search_state {
  ui_mgr_filter filter;
  ui_mgr_visit visit;
  void* data;
  bool reverse;
  int status = 1;
};

DBHandle search_key(search_state& s, DBHandle key) {
  if (s.filter != nullptr && s.filter(key, s.data) != 0) return DB_HANDLE_ERROR;
  if (s.reverse) {
    for (int i = db_num_subkeys(key) - 1; i >= 0; --i) {
      const DBHandle hit = search_key(s, db_subkey_by_index(key, i));
      if (hit != DB_HANDLE_ERROR) return hit;
      i = std::min(i, db_num_subkeys(key));
    }
  } else {
    for (int i = 0; i < db_num_subkeys(key); ++i) {
      const DBHandle hit = search_key(s, db_subkey_by_index(key, i));
      if (hit != DB_HANDLE_ERROR) return hit;
    }
  }
  const int answer = s.visit(key, s.data);
  if (answer == 0 || answer == -1) {
    s.status = answer;
    return key;
  }
  return DB_HANDLE_ERROR;
}

DBHandle search_tree(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data, int* status,
                     bool reverse) {
  search_state s{filter, visit, data, reverse};
  const DBHandle hit = visit != nullptr && db_key_is_valid(key) ? search_key(s, key) : DB_HANDLE_ERROR;
  if (status != nullptr) *status = s.status;
  return hit;
}

bool is_device(DBHandle key) { return _ui_krn_class_category(_ui_krn_get_class_id(key)) == UI_CLASS_CONTAINER; }

}  // namespace

DBHandle _ui_mgr_get_parent(DBHandle key) {
  const DBHandle parent = db_parent_key(key);
  if (parent != DB_HANDLE_ERROR && (parent == _ui_krn_instance_db_root() || parent == _ui_krn_resource_db_root())) {
    return key;
  }
  return parent;
}

DBHandle _ui_krn_scrolled_layout_parent(DBHandle component) {
  const DBHandle parent = _ui_mgr_get_parent(component);
  if (parent == DB_HANDLE_ERROR || _ui_krn_get_class_id(parent) != UI_ScrolledLayout_Class)
    return DB_HANDLE_ERROR;
  const DBHandle visible = db_value_by_name(parent, UI_visible_Attr);
  int shown = 0;
  if (visible == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  db_retrieve_value(visible, &shown);
  return shown != 0 ? parent : DB_HANDLE_ERROR;
}

DBHandle _ui_mgr_get_device(DBHandle component) {
  if (component != DB_HANDLE_ERROR && component == _ui_krn_get_desktop()) return component;
  const DBHandle value = db_value_by_name(component, UI_device_value_Attr);
  if (value == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  int device = static_cast<int>(DB_HANDLE_ERROR);
  db_retrieve_value(value, &device);
  return static_cast<DBHandle>(device);
}

int _ui_mgr_get_devices(DBHandle** out) {
  if (out != nullptr) *out = nullptr;
  const DBHandle root = _ui_krn_instance_db_root();
  if (root == DB_HANDLE_ERROR) return 0;
  std::vector<DBHandle> devices;
  for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (is_device(k)) devices.push_back(k);
  }
  if (out != nullptr && !devices.empty()) {
    auto* copy = static_cast<DBHandle*>(std::malloc(devices.size() * sizeof(DBHandle)));
    if (copy == nullptr) return -1;
    for (size_t i = 0; i < devices.size(); ++i) copy[i] = devices[i];
    *out = copy;
  }
  return static_cast<int>(devices.size());
}

DBHandle _ui_mgr_next_device(DBHandle device) {
  const DBHandle root = _ui_krn_instance_db_root();
  if (root == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  DBHandle k = device == DB_HANDLE_ERROR ? db_first_subkey(root) : db_next_subkey(root, device);
  while (k != DB_HANDLE_ERROR && !is_device(k)) k = db_next_subkey(root, k);
  return k;
}

DBHandle _ui_mgr_first_device() {
  const DBHandle first = _ui_mgr_next_device(DB_HANDLE_ERROR);
  if (first == DB_HANDLE_ERROR) _ui_msg_info(UI_MSG_INTERNAL, "_ui_mgr_first_device - could not find any UI devices");
  return first;
}

int _ui_mgr_descend_database(DBHandle key, DBHandle* found, ui_mgr_filter filter, ui_mgr_visit visit,
                             void* data) {
  descend_state s{filter, visit, data};
  if (found != nullptr) *found = DB_HANDLE_ERROR;
  if (visit == nullptr || !db_key_is_valid(key)) return -1;
  const DBHandle parent = db_parent_key(key);
  if (parent == DB_HANDLE_ERROR) {
    // The database root has no place among siblings: visit it, then its children.
    if (filter == nullptr || filter(key, data) == 0) {
      const int answer = visit(key, data);
      if (answer == 0 || answer == -1) {
        s.found = key;
        s.result = answer;
      } else if (answer != 2) {
        descend_children(s, key);
      }
    }
  } else {
    descend_from(s, parent, db_key_index(key), true);
  }
  if (found != nullptr) *found = s.found;
  return s.result;
}

DBHandle _ui_mgr_search_tree(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data, int* status) {
  return search_tree(key, filter, visit, data, status, false);
}

DBHandle _ui_mgr_search_tree_reverse(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data,
                                     int* status) {
  return search_tree(key, filter, visit, data, status, true);
}

int _ui_mgr_apply_to_tree(DBHandle key, ui_mgr_filter filter, ui_mgr_visit visit, void* data) {
  int status = 1;
  _ui_mgr_search_tree(key, filter, visit, data, &status);
  return status == -1 ? -1 : 0;
}
