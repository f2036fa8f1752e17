// Devices from resources and the naming of copied instances.
#include "uiresources/mgr_devices.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/placeholders.h"
#include "uiresources/resbuild.h"
#include "uiresources/respath.h"

namespace {

// Lets a file name and a plain name reach the same resource key: "menu.res" and "menu" both give
// "menu". The ending must match in case, and a name that is only ".res" is kept, since cutting it
// would leave nothing. Null gives an empty name.
std::string md_resource_name(const char* resource) {
  std::string name = resource != nullptr ? resource : "";
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".res") == 0) name.resize(name.size() - 4);
  return name;
}

// Records the search path the resource and its images come from.
bool md_set_search_id(DBHandle resource, int path) {
  // The number travels in the pointer argument itself; nothing is stored at that address.
  const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(path));
  if (db_value_by_name(resource, UI_res_search_id_Attr) != DB_HANDLE_ERROR)
    return _ui_attr_modify_int(resource, UI_res_search_id_Attr, word) == 0;
  return db_add_value(resource, UI_res_search_id_Attr, DB_TYPE_INT16, word, 0) != DB_HANDLE_ERROR;
}

// The common last step of both ways to create a device: it copies the resource tree under the
// instance root and then resolves its placeholders. Callers run md_unique first, which matters
// because the cleanup after a failed copy destroys whatever carries the device's name.
DBHandle md_copy(const char* fn, const char* device, const std::string& resource, DBHandle key, int path) {
  // The path is kept on the resource, not on the device, and md_search_id reads it there. A later
  // copy with another path therefore changes the answer for earlier devices of the same resource
  // too.
  if (!md_set_search_id(key, path)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set the search path of resource '%s'", fn, resource.c_str());
    return DB_HANDLE_ERROR;
  }
  DBHandle made = DB_HANDLE_ERROR;
  const DBHandle copy = _copy_instance(_ui_mgr_get_instance_db(), device, key, &made);
  if (copy == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to copy resource '%s' to instance '%s'", fn, resource.c_str(), device);
    // What the copy made before failing goes.
    const DBHandle left = db_subkey_by_name(_ui_mgr_get_instance_db(), device);
    if (left != DB_HANDLE_ERROR) _ui_krn_destroy_tree(left);
    return DB_HANDLE_ERROR;
  }
  // A placeholder failure is reported, but the device is still returned.
  if (_ui_mgr_resolve_pholders(copy) != 0)
    _ui_msg_error(UI_MSG_USER, "%s: failed to traverse resource DB for PHolders", fn);
  return copy;
}

// Whether a device was copied from resource.
bool md_resource_in_use(DBHandle resource) {
  const DBHandle instances = _ui_mgr_get_instance_db();
  for (DBHandle d = db_first_subkey(instances); d != DB_HANDLE_ERROR; d = db_next_subkey(instances, d)) {
    // A device remembers its resource as a handle, so handles are compared, not names. Only the
    // keys directly under the instance root are asked.
    if (db_value_by_name(d, UI_resource_id_Attr) != DB_HANDLE_ERROR &&
        static_cast<DBHandle>(_ui_attr_retrieve_int(d, UI_resource_id_Attr)) == resource)
      return true;
  }
  return false;
}

// A name is taken if either the global device hash or the instance database knows it. A null name
// fails in the same way, with an empty name in the message.
bool md_unique(const char* fn, const char* device) {
  if (device == nullptr || _ui_krn_global_device_hash_find(device) != DB_HANDLE_ERROR ||
      db_subkey_by_name(_ui_mgr_get_instance_db(), device) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Non unique device name <%s>", fn, device != nullptr ? device : "");
    return false;
  }
  return true;
}

// Frees the grids of key and of everything beneath it. The attribute holds only a pointer to the
// grid, so this must run before db_del_key, after which the pointers could no longer be reached.
int md_release_grids(DBHandle key) {
  if (db_value_by_name(key, UI_layout_Attr) != DB_HANDLE_ERROR) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(key, UI_layout_Attr));
    if (grid != nullptr) {
      _ui_grid_free(&grid);
      // The stored pointer is set to null so that the key does not keep the address of a freed
      // grid; a second pass then skips it.
      const void* none = nullptr;
      db_modify_value_by_name(key, UI_layout_Attr, &none, 0);
    }
  }
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) md_release_grids(c);
  return 0;
}

// The text of name attribute id, or empty.
std::string md_ascii(DBHandle key, int id) {
  if (key == DB_HANDLE_ERROR || db_value_by_name(key, id) == DB_HANDLE_ERROR) return {};
  const char* text = static_cast<const char*>(_ui_attr_retrieve_ptr(key, id));
  return text != nullptr ? text : "";
}

// Appends to out and does not clear it. On a null element it returns false with the names before
// that element already added, so callers drop the list on failure.
bool md_get_names(DBHandle key, int id, std::vector<std::string>* out) {
  const DBHandle value = db_value_by_name(key, id);
  if (value == DB_HANDLE_ERROR) return false;
  int count = 0;
  if (db_value_info_count(value, &count) == 0) return false;
  for (int i = 0; i < count; ++i) {
    const auto* text = static_cast<const char*>(db_inquire_value(value, nullptr, i));
    if (text == nullptr) return false;
    out->push_back(text);
  }
  return true;
}

bool md_set_names(DBHandle key, int id, const std::vector<std::string>& names) {
  // These pointers borrow from names, which must stay unchanged until the database call returns.
  std::vector<const char*> ptrs;
  for (const std::string& n : names) ptrs.push_back(n.c_str());
  return db_modify_value_array_by_name(key, id, ptrs.data(), static_cast<int>(ptrs.size())) == 1;
}

std::string md_join(const std::string& a, char separator, const std::string& b) { return a + separator + b; }

// Joins every element of name array id (read from source) with text, before
// or after; 1 changed, 0 nothing to do, -1 failed.
int md_affix_names(DBHandle instance, DBHandle source, int id, char separator, const char* text, bool prefix) {
  // Whether there is work is decided on instance, while the names come from source. An instance
  // without the attribute gives 0, but a source that lacks it gives -1. Empty text gives 0, so no
  // name ends up with a bare separator.
  if (text == nullptr || text[0] == '\0' || db_value_by_name(instance, id) == DB_HANDLE_ERROR) return 0;
  std::vector<std::string> names;
  if (!md_get_names(source, id, &names)) return -1;
  // With separator '.', text "a" and element "b", a prefix gives "a.b" and a suffix gives "b.a".
  for (std::string& n : names) n = prefix ? md_join(text, separator, n) : md_join(n, separator, text);
  return md_set_names(instance, id, names) ? 1 : -1;
}

// Names are read from the template when there is one. Reading them from an instance that was
// already renamed would add the text twice, as in "File.2.2".
DBHandle md_source(DBHandle instance, DBHandle template_instance) {
  return template_instance != DB_HANDLE_ERROR ? template_instance : instance;
}

// The search path a component's images come from: its resource's, for a
// resource key or for an instance through its device; 0 for anything else.
int md_search_id(DBHandle component) {
  DBHandle top = DB_HANDLE_ERROR;
  DBHandle root = DB_HANDLE_ERROR;
  for (DBHandle k = component; k != DB_HANDLE_ERROR && k != DB_ROOT_KEY; k = db_parent_key(k)) {
    const DBHandle up = db_parent_key(k);
    // The climb stops at the key directly under a root and also keeps which root it was, because a
    // key in the instance database needs one more hop.
    if (up == _ui_mgr_get_resource_db() || up == _ui_mgr_get_instance_db() || up == _ui_mgr_get_pholder_db()) {
      top = k;
      root = up;
      break;
    }
  }
  if (top != DB_HANDLE_ERROR && root == _ui_mgr_get_instance_db()) {
    // The device does not hold the path itself; its resource does, so top moves from the device to
    // that resource.
    top = db_value_by_name(top, UI_resource_id_Attr) != DB_HANDLE_ERROR
              ? static_cast<DBHandle>(_ui_attr_retrieve_int(top, UI_resource_id_Attr))
              : DB_HANDLE_ERROR;
  }
  if (top == DB_HANDLE_ERROR || db_value_by_name(top, UI_res_search_id_Attr) == DB_HANDLE_ERROR)
    return 0;
  return _ui_attr_retrieve_int(top, UI_res_search_id_Attr);
}

// Preloads the images a resource's components name, from its search path.
void md_preload_images(DBHandle resource, int path) {
  DBHandle found = DB_HANDLE_ERROR;
  // The walk calls _ui_mgr_preload_comp_images for the components and hands it the address of
  // path. The key returned in found is not used.
  _ui_mgr_descend_database(resource, &found, nullptr, _ui_mgr_preload_comp_images, &path);
}

}  // namespace

// Loads the images one component names. Each path returns 1, so a component without a class, an
// unreadable attribute or a failed load is not passed on as a failure. A null path makes it work
// out the search path from the component.
int _ui_mgr_preload_comp_images(DBHandle component, void* path) {
  static const char* const fn = "_ui_mgr_preload_comp_images";
  // SymbolImages are asked for their transparency, which loads them too.
  static const int kImageIds[] = {UI_bitmap_Attr,
                                  UI_comp_images_Attr,
                                  UI_selected_image_Attr,
                                  UI_unselected_image_Attr,
                                  UI_dont_care_image_Attr,
                                  UI_symbol_images_Attr,
                                  UI_item_image_Attr,
                                  UI_tree_node_type_expanded_images_Attr,
                                  UI_tree_node_type_collapsed_images_Attr};
  const DBHandle class_key = _ui_krn_get_class_key(component);
  if (class_key == DB_HANDLE_ERROR) return 1;
  const int search = path != nullptr ? *static_cast<const int*>(path) : md_search_id(component);
  const auto load = [&](int id, const char* image) {
    if (image == nullptr || image[0] == '\0') return;
    // A failed load is the image layer's to report; drawing tries again.
    const std::string name = image;  // the loader may reuse the buffer image lies in
    if (id == UI_symbol_images_Attr) {
      (void)_ui_image_has_alpha(name.c_str(), search);
    } else {
      (void)_ui_image_load(name.c_str(), search);
    }
  };
  for (const int id : kImageIds) {
    // The class key tells which image attributes apply, so the component is asked only for those.
    if (db_value_by_name(class_key, id) == DB_HANDLE_ERROR) continue;
    void* slot = nullptr;
    int code = 0;
    int size = 0;
    int count = 0;
    const char* attribute = _ui_krn_attr_name(component, id);
    if (db_retrieve_value_and_info(component, id, &slot, &code, &size, &count) != 0) {
      // A preload only saves work later: the other attributes still go.
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error from db_retrieve_value_and_info", fn);
      continue;
    }
    // An attribute may hold one image name or an array of them, and the stored type code decides
    // how it is read. Any other type is reported and skipped.
    if (code == db_type_code(DB_TYPE_ASCII)) {
      load(id, static_cast<const char*>(slot));
    } else if (code == db_type_code(DB_TYPE_ASCII_ARRAY)) {
      const DBHandle value = db_value_by_name(component, id);
      for (int i = 0; i < count; ++i) {
        load(id, static_cast<const char*>(db_inquire_value(value, nullptr, i)));
      }
    } else {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: attribute %s has unknown type", fn, attribute != nullptr ? attribute : "");
    }
  }
  return 1;
}

// Finds the resource by name, reads its file if it is not in the database, and copies it to a new
// device. The name is checked first, so a clash costs no parsing and leaves the resources
// untouched.
DBHandle _ui_mgr_create_device(const char* device, const char* resource, int path, ui_res_context* ctx) {
  static const char* const fn = "_ui_mgr_create_device";
  if (!md_unique(fn, device)) return DB_HANDLE_ERROR;
  const std::string name = md_resource_name(resource);
  DBHandle key = db_subkey_by_name(_ui_mgr_get_resource_db(), name.c_str());
  if (key != DB_HANDLE_ERROR && _ui_reload_resources_on() != 0) {
    // Read again, unless a device still uses what was read.
    if (md_resource_in_use(key)) {
      // When the resource is in use, or cannot be destroyed, the error is reported and key stays
      // valid, so the new device is copied from the resource already loaded.
      _ui_msg_error(UI_MSG_APPLICATION | UI_MSG_SEVERE, "Error reloading resource <%s>, dialog exists", name.c_str());
    } else if (_ui_msg_destroy_dialog_resource(name.c_str()) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "Error destroying resource <%s>", name.c_str());
    } else {
      // Forgetting the key is what makes the next block read the file again.
      key = DB_HANDLE_ERROR;
    }
  }
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Did not find device <%s> in resource database", fn, name.c_str());
    key = _ui_mgr_parse_resource_file(name.c_str(), path, ctx);
    if (key == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_mgr_parse_resource_file FAILED", fn);
      return DB_HANDLE_ERROR;
    }
  }
  return md_copy(fn, device, name, key, path);
}

// For callers without a parse context: one is made for this call and reset afterwards, whether or
// not the device was created.
DBHandle _ui_mgr_create_device_fresh(const char* device, const char* resource, int path) {
  ui_res_context ctx;
  const DBHandle made = _ui_mgr_create_device(device, resource, path, &ctx);
  _ui_res_reset_context(&ctx);
  return made;
}

// The text is parsed only if no resource of that name is loaded. If one is, the text is ignored
// and the device is copied from the loaded resource; the reload switch is not consulted here.
DBHandle _ui_mgr_create_device_from_string(const char* device, const char* resource, const char* text, int path) {
  static const char* const fn = "_ui_mgr_create_device_from_string";
  if (!md_unique(fn, device)) return DB_HANDLE_ERROR;
  const std::string name = md_resource_name(resource);
  DBHandle key = db_subkey_by_name(_ui_mgr_get_resource_db(), name.c_str());
  if (key == DB_HANDLE_ERROR) {
    ui_res_context ctx;
    // md_resource_name has already taken off a ".res", so "menu" and "menu.res" both give
    // "menu.res" here.
    ctx.file = name + ".res";
    key = mgr_parse_res_string(name.c_str(), text, 0, &ctx);
    if (key == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_mgr_parse_resource_file FAILED", fn);
      return DB_HANDLE_ERROR;
    }
    // The path is passed along because the resource gets its search id only in md_copy below;
    // until then md_search_id would find none and answer 0.
    md_preload_images(key, path);
  }
  return md_copy(fn, device, name, key, path);
}

// The name is looked up as given, with no ".res" removed, so callers pass the plain name. It does
// not check whether a device still uses the resource; _ui_mgr_create_device does that before
// calling.
int _ui_msg_destroy_dialog_resource(const char* resource) {
  static const char* const fn = "_ui_msg_destroy_dialog_resource";
  const DBHandle key = resource != nullptr ? db_subkey_by_name(_ui_mgr_get_resource_db(), resource) : DB_HANDLE_ERROR;
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Unable to find dialog resource key '%s'", fn, resource != nullptr ? resource : "");
    return -1;
  }
  // The grids go first, while their keys can still be walked.
  md_release_grids(key);
  if (db_del_key(key) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Unable to delete dialog resource key '%s'", fn, resource);
    return -1;
  }
  return 0;
}

int _ui_mgr_destroy_resources() {
  const DBHandle root = _ui_mgr_get_resource_db();
  if (root == DB_HANDLE_ERROR) return 0;
  // The count and the last key are asked again each round because every deletion changes them. A
  // failed deletion must leave the loop, or the same key would come up for ever.
  while (db_num_subkeys(root) > 0) {
    const DBHandle last = db_last_subkey(root);
    md_release_grids(last);
    if (db_del_key(last) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Unable to delete dialog resource key '%s'", "_ui_mgr_destroy_resources",
                    db_key_name(last));
      return -1;
    }
  }
  return 0;
}

// Reads the resource handle stored on the component itself. A component without one is an error;
// neither its parents nor its device are tried.
DBHandle _ui_mgr_get_resource(DBHandle component) {
  if (component == DB_HANDLE_ERROR ||
      db_value_by_name(component, UI_resource_id_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to inquire resource name from device for component: %s",
                  "_ui_mgr_get_resource", component != DB_HANDLE_ERROR ? _ui_msg_component_path(component) : "");
    return DB_HANDLE_ERROR;
  }
  return static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_resource_id_Attr));
}

int _ui_mgr_is_menu_or_unclassed(DBHandle component) {
  const int id = _ui_krn_get_class_id(component);
  // A negative class id means the key has no class.
  return id < 0 || id == UI_MenuPane_Class ? 1 : 0;
}

// Puts prefix before one name attribute of instance: prefix "box", separator '.' and name "ok"
// give "box.ok". Having nothing to do returns 0, the same as success; only a failed write gives
// -1.
int _ui_mgr_prefix_name(DBHandle instance, int id, char separator, const char* prefix, int always,
                        DBHandle template_instance) {
  if (prefix == nullptr || prefix[0] == '\0' || db_value_by_name(instance, id) == DB_HANDLE_ERROR) return 0;
  const std::string old = md_ascii(md_source(instance, template_instance), id);
  if (old.empty()) return 0;
  const std::string name = md_join(prefix, separator, old);
  // Unless always is set, the name changes only if the device already has a component of the
  // prefixed name. A reference to something outside the prefixed group thus keeps its old name.
  if (always == 0 && _ui_krn_find_in_device(_ui_mgr_get_device(instance), name.c_str()) == DB_HANDLE_ERROR) return 0;
  return db_modify_value_by_name(instance, id, name.c_str(), 0) == 1 ? 0 : -1;
}

int _ui_mgr_prefix_names(DBHandle instance, int id, char separator, const char* prefix, DBHandle template_instance) {
  // Changed and nothing to do both become 0, so callers see only success or failure.
  return md_affix_names(instance, md_source(instance, template_instance), id, separator, prefix, true) < 0 ? -1 : 0;
}

int _ui_mgr_prefix_grid_names(DBHandle instance, char separator, const char* prefix) {
  if (prefix == nullptr || prefix[0] == '\0' ||
      db_value_by_name(instance, UI_layout_Attr) == DB_HANDLE_ERROR)
    return 0;
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(instance, UI_layout_Attr));
  if (grid == nullptr) return 0;
  // The grid is changed in place through the stored pointer, so the attribute need not be written
  // back.
  return _ui_grid_add_name_prefix(_ui_mgr_get_device(instance), grid, separator, prefix) < 0 ? -1 : 0;
}

int add_suffix_to_grid_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance) {
  (void)template_instance;  // the instance holds its own copy of the grid
  if (suffix == nullptr || suffix[0] == '\0' ||
      db_value_by_name(instance, UI_layout_Attr) == DB_HANDLE_ERROR)
    return 0;
  // The grid is edited where it lies, so a second call on the same instance would add the suffix
  // again.
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(instance, UI_layout_Attr));
  if (grid == nullptr) return 0;
  if (_ui_grid_add_name_suffix(_ui_mgr_get_device(instance), grid, separator, suffix) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_grid_Attr of comp: %s", "add_suffix_to_grid_names",
                  db_key_name(instance));
    return -1;
  }
  return 0;
}

int add_suffix_to_menu_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance) {
  const int r = md_affix_names(instance, md_source(instance, template_instance), UI_menu_names_Attr,
                               separator, suffix, false);
  if (r < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modiying UI_menu_names_Attr of layout: %s", "add_suffix_to_menu_names",
                  db_key_name(instance));
    return -1;
  }
  return 0;
}

// Suffixes both menu references of a cascade button, so "File" with '_' and "2" becomes "File_2".
// A missing or empty attribute is skipped, and a failed write does not keep the other attribute
// from being tried.
int add_suffix_to_submenu_name(DBHandle instance, char separator, const char* suffix, DBHandle template_instance) {
  static const char* const fn = "add_suffix_to_submenu_name";
  if (suffix == nullptr || suffix[0] == '\0') return 0;
  const DBHandle source = md_source(instance, template_instance);
  int result = 0;
  for (const int id : {UI_popup_menu_Attr, UI_child_menu_Attr}) {
    if (db_value_by_name(instance, id) == DB_HANDLE_ERROR) continue;
    const std::string old = md_ascii(source, id);
    if (old.empty()) continue;
    const std::string name = md_join(old, separator, suffix);
    if (db_modify_value_by_name(instance, id, name.c_str(), 0) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL,
                    id == UI_popup_menu_Attr
                        ? "%s - error modifying UI_popup_menu_Attr of cascade button: %s"
                        : "%s - error modifying UI_child_menu_Attr of cascade button: %s",
                    fn, db_key_name(instance));
      result = -1;
    }
  }
  return result;
}

// Both lists get the same suffix, so a name that stands in both still matches. A failure on the
// first list leaves the second untouched.
int add_suffix_to_tab_names(DBHandle instance, char separator, const char* suffix, DBHandle template_instance) {
  const DBHandle source = md_source(instance, template_instance);
  for (const int id : {UI_names_Attr, UI_selected_names_Attr}) {
    if (md_affix_names(instance, source, id, separator, suffix, false) < 0) return -1;
  }
  return 0;
}

// ---- Menus and suffixed copies --------------------------------------------------

namespace {

const char* md_path(DBHandle key) { return _ui_msg_component_path(key); }

// The key directly under the resource root or the placeholder root that
// holds key.
DBHandle md_resource_top(DBHandle key) {
  for (DBHandle k = key; k != DB_HANDLE_ERROR && k != DB_ROOT_KEY; k = db_parent_key(k)) {
    // The instance root is not among the roots tested, so a key from the instance database climbs
    // past it and gives DB_HANDLE_ERROR.
    const DBHandle up = db_parent_key(k);
    if (up == _ui_mgr_get_resource_db() || up == _ui_mgr_get_pholder_db()) return k;
  }
  return DB_HANDLE_ERROR;
}

// Maps the result to -1 for failure and 1 otherwise, the two values this visitor hands to
// _ui_krn_ascend_menu.
int md_unmanage_visit(DBHandle component, void*) { return _ui_krn_unmanage(component) < 0 ? -1 : 1; }

// The suffixes of the names a new instance refers to.
int md_suffix_references(DBHandle instance, char separator, const char* suffix) {
  // The class decides which attributes refer to other components by name. DB_HANDLE_ERROR as the
  // template means the names are read from the instance itself, so this may run only once for each
  // new instance; a second run would add the suffix again.
  switch (_ui_krn_get_class_id(instance)) {
    case UI_CascadeButton_Class:
      return add_suffix_to_submenu_name(instance, separator, suffix, DB_HANDLE_ERROR);
    case UI_Dialog_Class:
    case UI_Layout_Class:
      if (add_suffix_to_menu_names(instance, separator, suffix, DB_HANDLE_ERROR) != 0) return -1;
      return add_suffix_to_grid_names(instance, separator, suffix, DB_HANDLE_ERROR);
    case UI_ScrolledLayout_Class:
      return add_suffix_to_menu_names(instance, separator, suffix, DB_HANDLE_ERROR);
    case UI_Tab_Class: return add_suffix_to_tab_names(instance, separator, suffix, DB_HANDLE_ERROR);
    default: return 0;
  }
}

bool md_is_sub(DBHandle key) { return _ui_krn_get_sub_comp_copy(key) != DB_HANDLE_ERROR; }

std::string md_new_name(DBHandle resource, char separator, const char* suffix) {
  const char* own = db_key_name(resource);
  std::string name = own != nullptr ? own : "";
  // Without a suffix the separator is left out too, and the instance carries the resource's own
  // name.
  if (suffix != nullptr && suffix[0] != '\0') name = md_join(name, separator, suffix);
  return name;
}

}  // namespace

// Looks only directly under the device, which is where _ui_mgr_create_menus has its panes made.
DBHandle _ui_mgr_find_menu(DBHandle device, const char* menu) {
  const DBHandle found = menu != nullptr && device != DB_HANDLE_ERROR ? db_subkey_by_name(device, menu) : DB_HANDLE_ERROR;
  if (found == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, in device: %s", "_ui_mgr_find_menu",
                  menu != nullptr ? menu : "<NULL>", device != DB_HANDLE_ERROR ? db_key_name(device) : "<NULL>");
  }
  return found;
}

// Tries three places and takes the first match: the device's resource, the top key that holds the
// referring resource, then each placeholder section in turn. A pane in the device's resource
// therefore hides one of the same name elsewhere.
DBHandle _ui_mgr_find_menu_resource(DBHandle device_resource, DBHandle resource, const char* menu) {
  if (menu != nullptr && menu[0] != '\0') {
    if (device_resource != DB_HANDLE_ERROR) {
      const DBHandle found = db_subkey_by_name(device_resource, menu);
      if (found != DB_HANDLE_ERROR) return found;
    }
    // Needed when the referring component came from another resource or a placeholder section and
    // names a pane defined beside it.
    const DBHandle top = md_resource_top(resource);
    if (top != DB_HANDLE_ERROR) {
      const DBHandle found = db_subkey_by_name(top, menu);
      if (found != DB_HANDLE_ERROR) return found;
    }
    const DBHandle sections = _ui_mgr_get_pholder_db();
    for (DBHandle s = db_first_subkey(sections); s != DB_HANDLE_ERROR; s = db_next_subkey(sections, s)) {
      const DBHandle found = db_subkey_by_name(s, menu);
      if (found != DB_HANDLE_ERROR) return found;
    }
  }
  _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, in device: %s", "_ui_mgr_find_menu_resource",
                menu != nullptr ? menu : "<NULL>",
                device_resource != DB_HANDLE_ERROR ? db_key_name(device_resource) : "<NULL>");
  return DB_HANDLE_ERROR;
}

// Brings the values of template_instance over to an instance already made from it. It goes on
// after a failed value and reports once at the end, so -1 can leave the instance partly updated.
int _ui_mgr_copy_info_from_instance(DBHandle instance, DBHandle template_instance) {
  static const char* const fn = "_ui_mgr_copy_info_from_instance";
  const int* appl = nullptr;
  const int appl_count = _ui_krn_get_appl_attrs(_ui_krn_get_class_key(template_instance), &appl);
  bool ok = true;
  const int values = db_num_values(template_instance);
  for (int i = 0; i < values; ++i) {
    const DBHandle from = db_value_by_index(template_instance, i);
    int number = -1;
    if (from == DB_HANDLE_ERROR || db_value_info_name(from, &number) == 0) continue;
    // The managed state is not carried over. The layout is left out because it is a pointer:
    // copied as a plain value, it would leave two instances owning one grid. It gets a copy of its
    // own further down.
    if (number < 0 || number >= UI_ATTR_LIST_END || number == UI_managed_Attr ||
        number == UI_layout_Attr)
      continue;
    bool application = false;
    for (int a = 0; a < appl_count; ++a) application = application || appl[a] == number;
    if (!application) continue;
    const DBHandle to = db_value_by_name(instance, number);
    // An application attribute that the template has and the instance lacks counts as a failure,
    // unlike the reference names below, which are skipped if either side lacks them.
    if (to == DB_HANDLE_ERROR || db_copy_value(to, from) != 1) ok = false;
  }
  // The names of menus and tabs are copied whether or not the class lists them as application
  // attributes.
  const int ids[] = {UI_popup_menu_Attr, UI_child_menu_Attr, UI_menu_names_Attr, UI_names_Attr,
                     UI_selected_names_Attr};
  for (const int id : ids) {
    const DBHandle from = db_value_by_name(template_instance, id);
    const DBHandle to = db_value_by_name(instance, id);
    if (from != DB_HANDLE_ERROR && to != DB_HANDLE_ERROR && db_copy_value(to, from) != 1) ok = false;
  }
  if (db_value_by_name(template_instance, UI_layout_Attr) != DB_HANDLE_ERROR &&
      db_value_by_name(instance, UI_layout_Attr) != DB_HANDLE_ERROR) {
    const auto* grid =
        static_cast<const ui_grid_t*>(_ui_attr_retrieve_ptr(template_instance, UI_layout_Attr));
    auto* old = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(instance, UI_layout_Attr));
    ui_grid_t* copy = grid != nullptr ? _ui_copy_grid(grid) : nullptr;
    // The new grid is stored before the old one is freed, so the attribute does not point at a
    // freed grid in between. If storing fails, the copy is freed and the old grid stays in place.
    if (_ui_attr_modify_value(instance, UI_layout_Attr, static_cast<void*>(copy)) == 0) {
      if (old != copy) _ui_grid_free(&old);
    } else {
      _ui_grid_free(&copy);
      ok = false;
    }
  }
  if (!ok) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error copying info from template instance: %s to %s", fn,
                  md_path(template_instance), md_path(instance));
    return -1;
  }
  return 0;
}

// Copies a component and everything beneath it under parent with suffixed names. The source may be
// a resource or a live instance; an instance also hands over its current values. Children and the
// menus they name are copied by recursion.
DBHandle _ui_mgr_copy_sub_tree(DBHandle parent, char separator, const char* suffix, DBHandle resource) {
  static const char* const fn = "_ui_mgr_copy_sub_tree";
  const int class_id = _ui_krn_get_class_id(resource);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting class_id of resource: %s", fn, md_path(resource));
    return DB_HANDLE_ERROR;
  }
  const std::string name = md_join(db_key_name(resource), separator, suffix != nullptr ? suffix : "");
  DBHandle device = _ui_mgr_get_device(parent);
  // Panes lie directly under the device and are found by name, so one made earlier is unmanaged
  // and returned in place of a second copy.
  if (class_id == UI_MenuPane_Class && device != DB_HANDLE_ERROR) {
    const DBHandle old = db_subkey_by_name(device, name.c_str());
    if (old != DB_HANDLE_ERROR) {
      if (_ui_krn_ascend_menu(old, md_unmanage_visit, nullptr) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error unmanaging old instance of MenuPane: %s", fn, name.c_str());
        return DB_HANDLE_ERROR;
      }
      return old;
    }
  }
  const bool from_instance = _ui_krn_on_instance_db(resource) == 1;
  const DBHandle made = from_instance ? _ui_krn_copy_instance(parent, name.c_str(), resource)
                                      : _ui_mgr_create_instance(parent, name.c_str(), resource, &device);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance: %s", fn, name.c_str());
    return DB_HANDLE_ERROR;
  }
  // Failures after this point that go through fail destroy made with all the children already
  // copied into it.
  auto fail = [&](const char* message) {
    _ui_msg_error(UI_MSG_INTERNAL, message, fn, name.c_str());
    _ui_krn_destroy_tree(made);
    return DB_HANDLE_ERROR;
  };
  // This must come before the suffixes are added below, because it overwrites the menu and tab
  // names with the template's own.
  if (from_instance && _ui_mgr_copy_info_from_instance(made, resource) != 0)
    return fail("%s - failed to copy instance info: %s");
  for (DBHandle c = db_first_subkey(resource); c != DB_HANDLE_ERROR; c = db_next_subkey(resource, c)) {
    // Sub-components and children with internal names are not copied by this loop.
    if (md_is_sub(c) || _ui_krn_is_internal_name(c) != 0) continue;
    if (_ui_mgr_copy_sub_tree(made, separator, suffix, c) == DB_HANDLE_ERROR)
      return fail("%s - failed to create instance tree beneath: %s");
  }
  if (md_suffix_references(made, separator, suffix) != 0) return fail("%s - failed to copy instance info: %s");
  // The menus are looked up by the names in the resource, since those in made already carry the
  // suffix. A copy of a live instance therefore goes back to the resource recorded on it.
  if (_ui_mgr_create_menus(made, from_instance ? _ui_mgr_get_resource(made) : resource, separator, suffix, nullptr) !=
      0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error copying menus referenced by %s: %s", fn, _ui_krn_get_type_name(resource),
                  name.c_str());
    return DB_HANDLE_ERROR;
  }
  return made;
}

// With prefix "box", "ok" becomes "box.ok"; an empty prefix leaves the name as it is. The dot is
// fixed here and does not follow the separator passed to the tree functions.
std::string ui_mgr_naming::qualified(const std::string& plain) const {
  return prefix.empty() ? plain : prefix + "." + plain;
}

// Builds an instance tree from a resource. It and _ui_mgr_create_menus call each other: the tree
// asks for the panes its components name, and each pane is a tree of its own. created tells the
// caller whether an instance was started or an existing pane handed back.
DBHandle _ui_mgr_create_sub_tree(DBHandle parent, char separator, const char* suffix, DBHandle resource,
                                 int placeholder, std::vector<DBHandle>* created_menus, int* created,
                                 const ui_mgr_naming* naming) {
  static const char* const fn = "_ui_mgr_create_sub_tree";
  if (created != nullptr) *created = 0;
  const int class_id = _ui_krn_get_class_id(resource);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting type of resource: %s", fn, md_path(resource));
    return DB_HANDLE_ERROR;
  }
  DBHandle device = _ui_mgr_get_device(parent);
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const std::string name = md_new_name(resource, separator, suffix);
  // A nonzero placeholder skips this reuse, so the pane is always made anew.
  if (class_id == UI_MenuPane_Class && placeholder == 0) {
    // A pane copied for a placeholder copy goes by the name the copy gives it.
    const std::string known = naming != nullptr && naming->auto_copy != 0 ? naming->qualified(name) : name;
    // A pane is made before its children are visited, so a cascade button that names a pane still
    // being built finds it here, and menus that refer to each other do not recurse without end.
    const DBHandle old = db_subkey_by_name(device, known.c_str());
    if (old != DB_HANDLE_ERROR) {
      // An existing pane from another resource is reported, yet it is still the one returned.
      if (_ui_mgr_get_resource(old) != resource)
        _ui_msg_error(UI_MSG_USER, "MenuPane named '%s' is not unique", known.c_str());
      if (_ui_krn_ascend_menu(old, md_unmanage_visit, nullptr) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error unmanaging old instance of MenuPane: %s", fn, name.c_str());
        return DB_HANDLE_ERROR;
      }
      return old;
    }
  }
  // Set only past the reuse above, so a pane that already existed leaves it 0.
  if (created != nullptr) *created = 1;
  const DBHandle made = _ui_mgr_create_instance(parent, name.c_str(), resource, &device);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance: %s", fn, name.c_str());
    return DB_HANDLE_ERROR;
  }
  // Skipped without a suffix, so the references stay equal to the plain names their targets get.
  if (suffix != nullptr && suffix[0] != '\0' && md_suffix_references(made, separator, suffix) != 0) {
    _ui_krn_destroy_tree(made);
    return DB_HANDLE_ERROR;
  }
  for (DBHandle c = db_first_subkey(resource); c != DB_HANDLE_ERROR; c = db_next_subkey(resource, c)) {
    if (md_is_sub(c)) continue;
    // Children pass 0 for placeholder, so the flag holds for the top component only, and they
    // share created_menus so that panes from any depth land in one list.
    if (_ui_mgr_create_sub_tree(made, separator, suffix, c, 0, created_menus, nullptr, naming) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance tree beneath: %s", fn, name.c_str());
      _ui_krn_destroy_tree(made);
      return DB_HANDLE_ERROR;
    }
  }
  // The resource is passed because its menu names are still without the suffix, which is how the
  // panes are found.
  if (_ui_mgr_create_menus(made, resource, separator, suffix, created_menus, naming) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error copying menus referenced by %s: %s", fn, _ui_krn_get_type_name(resource),
                  name.c_str());
    return DB_HANDLE_ERROR;
  }
  return made;
}

// Makes the panes that instance names, reading the names from resource. Only cascade buttons,
// dialogs and the two layout classes name panes; any other class returns 0 at once.
int _ui_mgr_create_menus(DBHandle instance, DBHandle resource, char separator, const char* suffix,
                         std::vector<DBHandle>* created_menus, const ui_mgr_naming* naming) {
  static const char* const fn = "_ui_mgr_create_menus";
  const int class_id = _ui_krn_get_class_id(instance);
  std::vector<std::string> panes;
  if (class_id == UI_CascadeButton_Class) {
    std::string pane = md_ascii(resource, UI_child_menu_Attr);
    // A cascade button yields one pane at most: the child menu wins, and the popup menu is used
    // only when that is empty.
    if (pane.empty()) pane = md_ascii(resource, UI_popup_menu_Attr);
    if (pane.empty()) return 0;
    panes.push_back(pane);
  } else if (class_id == UI_Dialog_Class || class_id == UI_Layout_Class ||
             class_id == UI_ScrolledLayout_Class) {
    if (db_value_by_name(resource, UI_menu_names_Attr) == DB_HANDLE_ERROR) return 0;
    if (!md_get_names(resource, UI_menu_names_Attr, &panes)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_menu_names_Attr of %s: %s", fn,
                    _ui_krn_get_type_name(instance), md_path(instance));
      return -1;
    }
  } else {
    return 0;
  }
  const DBHandle device = _ui_mgr_get_device(instance);
  const DBHandle device_resource =
      device != DB_HANDLE_ERROR && db_value_by_name(device, UI_resource_id_Attr) != DB_HANDLE_ERROR
          ? static_cast<DBHandle>(_ui_attr_retrieve_int(device, UI_resource_id_Attr))
          : DB_HANDLE_ERROR;
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_mgr_create_menus - error getting name of device");
    return -1;
  }
  int result = 0;
  // A pane that fails is reported and the rest are still made; the result is then -1.
  for (const std::string& pane : panes) {
    const DBHandle pane_resource = _ui_mgr_find_menu_resource(device_resource, resource, pane.c_str());
    if (pane_resource == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding MenuPane: %s, for %s: %s", fn, pane.c_str(),
                    _ui_krn_get_type_name(instance), md_path(instance));
      result = -1;
      continue;
    }
    int created = 0;
    // The device is the parent, not the instance, so that several components can share one pane by
    // name.
    const DBHandle made =
        _ui_mgr_create_sub_tree(device, separator, suffix, pane_resource, 0, created_menus, &created, naming);
    if (made == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance tree beneath: %s", fn, md_path(instance));
      result = -1;
      continue;
    }
    const bool suffixed = suffix != nullptr && suffix[0] != '\0';
    // Only panes made by this call and without a suffix are listed; a reused pane is left out.
    if (created != 0 && !suffixed && created_menus != nullptr) {
      bool listed = false;
      for (DBHandle m : *created_menus) listed = listed || m == made;
      // Inserting at the front puts a pane ahead of the panes it refers to. If P's button names Q,
      // the recursion lists Q first and P is then put before it, giving P, Q.
      if (!listed) created_menus->insert(created_menus->begin(), made);
    }
  }
  return result;
}
