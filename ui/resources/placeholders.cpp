// Placeholder sections and PHolder resolution.
#include "uiresources/placeholders.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/resbuild.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"

namespace {

// Replaces PHolder components in a tree with copies of layouts read from resource files. ph_visit
// takes the file and layout from a PHolder and calls _ui_fixup_pholder_refs, which loads the
// layout into the placeholder database unless it is there already, copies it into the device,
// gives the copy the PHolder's name, hands over its actions, values and grid cell, and destroys
// it. Loaded sections stay in that database, so while reloading is off later PHolders for the same
// layout need no parsing. Steps that look menus up by their plain names run before those that
// qualify names.
constexpr int kPhMaxNesting = 16;

// Folds only A to Z, so other characters must match exactly. The loop ends at the shorter string
// and the last comparison then sees its terminator: "Main" and "MAIN" are equal, while "main" and
// "main2" leave '\0' against '2' and differ. Neither pointer may be null.
bool ph_same_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// Null becomes an empty name. The ending goes only in this exact spelling and only when something
// stands before it: "main.res" gives "main", but ".res" and "main.RES" stay as they are.
std::string ph_file_name(const char* file) {
  std::string name = file != nullptr ? file : "";
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".res") == 0) name.resize(name.size() - 4);
  return name;
}

// Searches depth first below key and never tests key itself; a child is compared before its own
// subtree, so the first match in tree order wins. An external file key is passed over with all
// that lies under it.
DBHandle ph_find_named(DBHandle key, const char* name) {
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) {
    if (_ui_krn_get_class_id(c) == UI_ExternalFile_Class) continue;
    const char* own = db_key_name(c);
    if (own != nullptr && std::strcmp(own, name) == 0) return c;
    const DBHandle below = ph_find_named(c, name);
    if (below != DB_HANDLE_ERROR) return below;
  }
  return DB_HANDLE_ERROR;
}

// Asks for the value first, so a missing attribute and a null text both give an empty string. The
// result is a copy and stays usable after the key is renamed or destroyed.
std::string ph_ascii(DBHandle key, int id) {
  if (db_value_by_name(key, id) == DB_HANDLE_ERROR) return {};
  const auto* text = static_cast<const char*>(_ui_attr_retrieve_ptr(key, id));
  return text != nullptr ? text : "";
}

// Applies the values of the PHolder's ".values" key the new component has.
void ph_apply_values(DBHandle pholder, DBHandle made) {
  const DBHandle values = db_subkey_by_name(pholder, ".values");
  if (values == DB_HANDLE_ERROR) return;
  const int n = db_num_values(values);
  for (int i = 0; i < n; ++i) {
    const DBHandle from = db_value_by_index(values, i);
    int number = -1;
    if (from == DB_HANDLE_ERROR || db_value_info_name(from, &number) == 0 ||
        number == UI_class_id_Attr)
      continue;
    const char* name = _ui_krn_attr_name(made, number);
    const DBHandle to = db_value_by_name(made, number);
    // An attribute the copy lacks is not added, and one whose name begins with an underscore is
    // not carried over; both are passed over without a message.
    if (name == nullptr || name[0] == '_' || to == DB_HANDLE_ERROR) continue;
    db_copy_value(to, from);
  }
}

// The components of key's tree, key first, without sub-components.
void ph_components(DBHandle key, std::vector<DBHandle>* out) {
  // The starting key goes in untested; sub-components are filtered only among the children, and a
  // filtered one takes its whole subtree with it. Parents come before their children in the list.
  out->push_back(key);
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) {
    if (_ui_krn_get_sub_comp_copy(c) == DB_HANDLE_ERROR) ph_components(c, out);
  }
}

// Gives every component of the new layout the prefix, with the names they
// list; then the menus and the focus they name, once every component has
// its new name, so that a reference is qualified only where what it names
// was (a pane shared by all copies keeps its plain name).
int ph_qualify(const std::vector<DBHandle>& keys, const std::string& prefix) {
  if (prefix.empty()) return 0;
  std::vector<DBHandle> components;
  for (DBHandle key : keys) ph_components(key, &components);
  int result = 0;
  for (DBHandle c : components) {
    // With prefix "a.b" a component "ok" becomes "a.b.ok". A failed step sets the result and the
    // rest still goes on, so -1 can come with part of the components renamed.
    const std::string name = prefix + "." + db_key_name(c);
    if (_ui_krn_rename_component(c, name.c_str()) != 0) result = -1;
    for (const int id : {UI_names_Attr, UI_selected_names_Attr, UI_menu_names_Attr}) {
      if (_ui_mgr_prefix_names(c, id, '.', prefix.c_str()) != 0) result = -1;
    }
    if (_ui_mgr_prefix_grid_names(c, '.', prefix.c_str()) != 0) result = -1;
  }
  for (DBHandle c : components) {
    for (const int id : {UI_popup_menu_Attr, UI_child_menu_Attr, UI_focus_Attr}) {
      if (_ui_mgr_prefix_name(c, id, '.', prefix.c_str(), 0) != 0) result = -1;
    }
  }
  return result;
}

int ph_qualify(DBHandle key, const std::string& prefix) { return ph_qualify(std::vector<DBHandle>{key}, prefix); }

// A pane shared by the copies keeps its names and is only entered in the
// device's name hash; a name already there is reported, as a renaming's is,
// and the pane still goes in.
int ph_enter_names(DBHandle device, DBHandle pane) {
  std::vector<DBHandle> components;
  ph_components(pane, &components);
  int result = 0;
  for (DBHandle c : components) {
    const char* name = db_key_name(c);
    // The component's own entry has to go first, or the look-up below could find it and report the
    // name as a duplicate of itself.
    _ui_krn_remove_device_hash_entry(device, c);
    if (_ui_krn_find_in_device(device, name) != DB_HANDLE_ERROR)
      _ui_msg_error(UI_MSG_USER, "Component named '%s' is not unique", name);
    if (_ui_krn_add_device_hash_entry(device, c) != 0) result = -1;
  }
  return result;
}

// The panes a copy made for the menus its components refer to, the last
// made first: copied for the copy they take its prefix, pane included, as
// the references to them did; otherwise they keep their names.
int ph_take_panes(DBHandle device, const std::vector<DBHandle>& panes, const ui_mgr_naming& naming) {
  int result = 0;
  for (DBHandle pane : panes) {
    const int taken = naming.auto_copy != 0 ? ph_qualify(pane, naming.prefix) : ph_enter_names(device, pane);
    if (taken != 0) result = -1;
  }
  return result;
}

bool ph_names_hold(DBHandle key, const std::string& name) {
  const DBHandle value = db_value_by_name(key, UI_names_Attr);
  int count = 0;
  if (value == DB_HANDLE_ERROR || db_value_info_count(value, &count) == 0) return false;
  for (int i = 0; i < count; ++i) {
    const auto* element = static_cast<const char*>(db_inquire_value(value, nullptr, i));
    if (element != nullptr && name == element) return true;
  }
  return false;
}

// The Tab or MenuBar of the device that lists name among its Names.
DBHandle ph_listing_container(DBHandle key, const std::string& name) {
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) {
    if (_ui_krn_get_sub_comp_copy(c) != DB_HANDLE_ERROR) continue;
    const int id = _ui_krn_get_class_id(c);
    if ((id == UI_Tab_Class || id == UI_MenuBar_Class) && ph_names_hold(c, name)) return c;
    const DBHandle below = ph_listing_container(c, name);
    if (below != DB_HANDLE_ERROR) return below;
  }
  return DB_HANDLE_ERROR;
}

// An empty Labels or ItemImage entry of the Tab for the new child takes the
// child's Label or Bitmap.
void ph_fixup_tab_entry(DBHandle tab, const std::string& entry, DBHandle child) {
  static const char* const fn = "_ui_fixup_label_for_parent";
  const DBHandle names = db_value_by_name(tab, UI_names_Attr);
  int count = 0;
  int index = -1;
  if (names != DB_HANDLE_ERROR && db_value_info_count(names, &count) != 0) {
    // The position of the entry in Names also serves as index into Labels and ItemImage, which run
    // parallel: with Names {"a", "b"} and entry "b" the index is 1, and only the second label and
    // image can change.
    for (int i = 0; i < count && index < 0; ++i) {
      const auto* element = static_cast<const char*>(db_inquire_value(names, nullptr, i));
      if (element != nullptr && entry == element) index = i;
    }
  }
  if (index < 0) {
    _ui_msg_error(UI_MSG_USER, "%s: Cannot find containers' child name to replace for %s", fn, entry.c_str());
    return;
  }
  const DBHandle labels = db_value_by_name(tab, UI_labels_Attr);
  if (labels == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Cannot find label array for container instance %s", fn, entry.c_str());
  } else if (db_value_by_name(child, UI_label_Attr) != DB_HANDLE_ERROR) {
    const auto* now = static_cast<const WCHAR*>(db_inquire_value(labels, nullptr, index));
    const auto* label = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(child, UI_label_Attr));
    if (now != nullptr && now[0] == 0 && label != nullptr) db_modify_value(labels, label, index);
  }
  const DBHandle images = db_value_by_name(tab, UI_item_image_Attr);
  if (images == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Cannot find image array for container instance %s", fn, entry.c_str());
  } else if (db_value_by_name(child, UI_bitmap_Attr) != DB_HANDLE_ERROR) {
    const auto* now = static_cast<const char*>(db_inquire_value(images, nullptr, index));
    const auto* image = static_cast<const char*>(_ui_attr_retrieve_ptr(child, UI_bitmap_Attr));
    if (now != nullptr && now[0] == '\0' && image != nullptr) db_modify_value(images, image, index);
  }
}

// The PHolder's dotted name taken apart: every ScrolledLayout above it that
// shows an instance moves one trailing part into the suffix, but the prefix
// and the name stay.
using ph_naming = ui_mgr_naming;

// Counts the scrolled instances between the PHolder and the device, then cuts up to that many
// trailing parts off. For "p.n.3.1" under two of them the first round sets the suffix to "1" and
// the second puts "3" before it, giving "3.1"; what is left, "p.n", splits into prefix "p" and
// name "n". An undotted name has an empty prefix.
ph_naming ph_naming_of(DBHandle pholder, DBHandle device, int auto_copy) {
  int scrolled = 0;
  for (DBHandle k = db_parent_key(pholder); k != DB_HANDLE_ERROR && k != device; k = db_parent_key(k)) {
    if (_ui_krn_get_class_id(k) == UI_ScrolledLayout_Class &&
        db_value_by_name(k, UI_instance_pos_Attr) != DB_HANDLE_ERROR &&
        _ui_attr_retrieve_int(k, UI_instance_pos_Attr) >= 0)
      ++scrolled;
  }
  ph_naming naming;
  naming.auto_copy = auto_copy;
  std::string rest = db_key_name(pholder);
  for (; scrolled > 0; --scrolled) {
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos || rest.find('.') == dot) break;
    naming.suffix = rest.substr(dot + 1) + (naming.suffix.empty() ? "" : "." + naming.suffix);
    rest.resize(dot);
  }
  const size_t dot = rest.rfind('.');
  naming.prefix = dot != std::string::npos ? rest.substr(0, dot) : "";
  naming.name = dot != std::string::npos ? rest.substr(dot + 1) : rest;
  return naming;
}

// A popup menu a loaded layout names, with the components naming it: every
// one of them gets the pane's new name, not only the first.
struct ph_menu {
  std::string menu;
  std::vector<DBHandle> components;
};

// The menus named in PopupMenu by the components of key; a cascade's own
// menu is left to the menu copy.
void ph_collect_menus(DBHandle key, bool own_file, DBHandle resource,
                      std::vector<ph_menu>* out) {
  const std::string popup = ph_ascii(key, UI_popup_menu_Attr);
  bool skip = popup.empty();
  // A component with both attributes is collected only if ChildMenu is filled and differs: popup
  // "m" with child "s" goes on, popup "m" with child "m" or an empty child is passed over. Its
  // subtree is still walked.
  if (!skip && db_value_by_name(key, UI_child_menu_Attr) != DB_HANDLE_ERROR) {
    const std::string child = ph_ascii(key, UI_child_menu_Attr);
    skip = child.empty() || child == popup;
  }
  // A menu already in the list just gets another component, which keeps one entry, and so one
  // pane, per menu name. Setting skip then keeps the key from being added a second time.
  for (ph_menu& m : *out) {
    if (skip || m.menu != popup) continue;
    m.components.push_back(key);
    skip = true;
  }
  if (!skip) {
    // With the dialog's own file the pane must lie directly under the dialog's resource; otherwise
    // all loaded placeholder files are searched. A menu this look-up misses is not collected, so
    // ph_place_menus leaves the reference to it alone.
    const DBHandle found = own_file ? db_subkey_by_name(resource, popup.c_str())
                                    : _ui_mgr_find_pholder_resource("", popup.c_str());
    if (found != DB_HANDLE_ERROR) out->push_back({popup, {key}});
  }
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) {
    if (_ui_krn_get_sub_comp_copy(c) != DB_HANDLE_ERROR) continue;
    ph_collect_menus(c, own_file, resource, out);
  }
}

// Each collected menu becomes a pane of the device named after the layout
// ("prefix.name.menu"), made once; a new pane's own popup menus follow.
int ph_place_menus(DBHandle device, const ph_naming& naming, bool own_file, DBHandle resource,
                   const std::vector<ph_menu>& menus, int depth) {
  int result = 0;
  // The suffix plays no part here, since _ui_fixup_pholder_refs collects no menus for a suffixed
  // copy. Prefix "p", name "n" and menu "m" give "p.n.m".
  const std::string head = naming.prefix.empty() ? naming.name : naming.prefix + "." + naming.name;
  for (const ph_menu& m : menus) {
    const std::string qualified = head + "." + m.menu;
    // The references are changed before the test for an existing pane, so components that share a
    // pane made earlier point to it too.
    for (DBHandle component : m.components) {
      if (db_modify_value_by_name(component, UI_popup_menu_Attr, qualified.c_str(), 0) != 1)
        result = -1;
    }
    if (_ui_mgr_find_component(db_key_name(device), qualified.c_str()) != DB_HANDLE_ERROR) continue;
    const DBHandle pane_resource = own_file ? db_subkey_by_name(resource, m.menu.c_str())
                                            : _ui_mgr_find_pholder_resource("", m.menu.c_str());
    std::vector<DBHandle> created_menus;
    int created = 0;
    const DBHandle pane = pane_resource == DB_HANDLE_ERROR
                              ? DB_HANDLE_ERROR
                              : _ui_mgr_create_sub_tree(device, '\0', "", pane_resource, 1, &created_menus,
                                                        &created, &naming);
    if (pane == DB_HANDLE_ERROR || _ui_krn_rename_component(pane, qualified.c_str()) != 0) {
      result = -1;
      continue;
    }
    // Panes the new pane refers to take the layout's names only when copied for it.
    if (ph_take_panes(device, created_menus, naming) != 0) result = -1;
    // The depth starts at 0 and grows by one for each pane reached through another, so panes that
    // name each other stop being followed at 16.
    if (created == 0 || depth >= kPhMaxNesting) continue;
    std::vector<ph_menu> inner;
    std::vector<DBHandle> items;
    for (DBHandle c = db_first_subkey(pane); c != DB_HANDLE_ERROR; c = db_next_subkey(pane, c)) {
      if (_ui_krn_get_sub_comp_copy(c) != DB_HANDLE_ERROR) continue;
      // Collected while the references still hold plain names, since the resources are looked up
      // by those; ph_qualify below may change them.
      ph_collect_menus(c, own_file, resource, &inner);
      items.push_back(c);
    }
    // All items go in one call: their references are qualified after the last of them has its new
    // name, whatever their order.
    if (ph_qualify(items, naming.prefix) != 0) result = -1;
    if (ph_place_menus(device, naming, own_file, resource, inner, depth + 1) != 0)
      result = -1;
  }
  return result;
}

// How deep key lies in copies made for PHolders.
struct ph_walk {
  std::vector<DBHandle> made;
};

// Climbs from key towards the root and counts the copies it passes, key included: a PHolder inside
// copy B that lies inside copy A has depth 2. ph_visit gives up at 16.
int ph_nesting(const ph_walk& walk, DBHandle key) {
  int depth = 0;
  for (DBHandle k = key; k != DB_HANDLE_ERROR && k != DB_ROOT_KEY; k = db_parent_key(k)) {
    for (DBHandle m : walk.made) depth += m == k ? 1 : 0;
  }
  return depth;
}

// Returns 1 for a sub-component copy and for a PHolder with ".ph." inside its name, such as
// "a.ph.b", and 0 otherwise.
int ph_skip_stubs(DBHandle key, void*) {
  const char* name = db_key_name(key);
  return _ui_krn_get_sub_comp_copy(key) != DB_HANDLE_ERROR ||
                 (_ui_krn_get_class_id(key) == UI_PHolder_Class && name != nullptr &&
                  std::strstr(name, ".ph.") != nullptr)
             ? 1
             : 0;
}

// Returns 1 for a key that is no PHolder or is the instance database itself, 2 for a PHolder
// lacking a file or layout, 3 after a replacement and 0 after a reported failure. After 3 the key
// passed in no longer exists.
int ph_visit(DBHandle key, void* data) {
  auto* walk = static_cast<ph_walk*>(data);
  if (key == _ui_mgr_get_instance_db() || _ui_krn_get_class_id(key) != UI_PHolder_Class) return 1;
  const std::string file = ph_ascii(key, UI_file_name_Attr);
  const std::string layout = ph_ascii(key, UI_res_name_Attr);
  if (file.empty() || layout.empty()) return 2;
  // The messages below need the name, and the fix-up renames the key in between, so a copy is
  // taken.
  const std::string name = db_key_name(key);
  // A section that holds a PHolder of itself would be copied for ever.
  if (walk != nullptr && ph_nesting(*walk, key) >= kPhMaxNesting) {
    _ui_msg_error(UI_MSG_APPLICATION, "Failed to resolve placeholder '%s', with '%s'", name.c_str(), layout.c_str());
    return 0;
  }
  const int auto_copy = db_value_by_name(key, UI_auto_copy_Attr) != DB_HANDLE_ERROR
                            ? _ui_attr_retrieve_int(key, UI_auto_copy_Attr)
                            : 0;
  const DBHandle made = _ui_fixup_pholder_refs(key, file.c_str(), layout.c_str(), auto_copy);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Failed to resolve placeholder '%s', with '%s'", name.c_str(), layout.c_str());
    return 0;
  }
  if (walk != nullptr) walk->made.push_back(made);
  return 3;
}

}  // namespace

// An empty or null file searches the loaded files in order; a given one is matched without regard
// to case, with or without ".res". Without a layout the file's own key is the answer, otherwise
// the first key below it with that exact name.
DBHandle _ui_mgr_find_pholder_resource(const char* file, const char* layout) {
  const DBHandle root = _ui_mgr_get_pholder_db();
  const std::string name = ph_file_name(file);
  for (DBHandle f = db_first_subkey(root); f != DB_HANDLE_ERROR; f = db_next_subkey(root, f)) {
    if (!name.empty() && !ph_same_ignoring_case(db_key_name(f), name.c_str())) continue;
    if (layout == nullptr || layout[0] == '\0') return f;
    const DBHandle found = ph_find_named(f, layout);
    if (found != DB_HANDLE_ERROR) return found;
  }
  return DB_HANDLE_ERROR;
}

int _ui_mgr_destroy_pholder_resource(const char* file, const char* layout) {
  static const char* const fn = "_ui_mgr_destroy_pholder_resource";
  const DBHandle key = _ui_mgr_find_pholder_resource(file, layout);
  const char* what = layout != nullptr && layout[0] != '\0' ? layout : (file != nullptr ? file : "");
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Unable to find ph resource key '%s'", fn, what);
    return -1;
  }
  // Grids belong to their keys.
  std::vector<DBHandle> pending{key};
  // Works through the subtree with a list instead of recursion. The grids are freed before the key
  // is deleted, because the pointers to them are held in values that go with the keys.
  while (!pending.empty()) {
    const DBHandle k = pending.back();
    pending.pop_back();
    if (db_value_by_name(k, UI_layout_Attr) != DB_HANDLE_ERROR) {
      auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(k, UI_layout_Attr));
      if (grid != nullptr) {
        _ui_grid_free(&grid);
        const void* none = nullptr;
        // The freed grid's pointer is overwritten with null, so that the value no longer leads to
        // it. The value holds a pointer, hence the address of one is passed.
        db_modify_value_by_name(k, UI_layout_Attr, &none, 0);
      }
    }
    for (DBHandle c = db_first_subkey(k); c != DB_HANDLE_ERROR; c = db_next_subkey(k, c)) pending.push_back(c);
  }
  if (db_del_key(key) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Unable to delete ph resource key '%s'", fn, what);
    return -1;
  }
  return 0;
}

int _ui_mgr_parse_xtra_res_filename(const char* layout, const char* file, const char* text, int path,
                                    ui_res_context* ctx) {
  (void)layout;
  const std::string name = ph_file_name(file);
  const DBHandle root = _ui_mgr_get_pholder_db();
  DBHandle key = db_subkey_by_name(root, name.c_str());
  if (key == DB_HANDLE_ERROR) {
    key = db_add_subkey(root, name.c_str(), DB_STORAGE_PLAIN);
    const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(UI_ExternalFile_Class));
    if (key == DB_HANDLE_ERROR ||
        db_add_value(key, UI_class_id_Attr, DB_TYPE_INT8, word, 0) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to add filename key at pholder DB node", "_ui_mgr_parse_xtra_res_filename");
      return -1;
    }
  }
  std::string body;
  if (text != nullptr) {
    body = text;
    ctx->file = name + ".res";
  } else if (_ui_mgr_read_resource_text(name.c_str(), path, &body, ctx) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Could not open placeholder resource file '%s'", name.c_str());
    return -1;
  }
  ctx->placeholder_text = body;
  return 0;
}

// Returns the layout's key in the placeholder database, loading the file when needed, or
// DB_HANDLE_ERROR for a null layout, an empty file name or a failed load. Once the context is
// initialised there is a single way out, through the reset at the end.
DBHandle _ui_res_preload_placeholder(const char* file, const char* layout, const char* text, int path,
                                     ui_res_context* ctx) {
  static const char* const fn = "_ui_res_preload_placeholder";
  const std::string name = ph_file_name(file);
  if (layout == nullptr || name.empty()) return DB_HANDLE_ERROR;
  // With reloading on, the file's whole key is dropped first, so that the look-up below misses and
  // the text is parsed again. If dropping fails, only a message follows and the old section may
  // still be returned.
  if (_ui_reload_resources_on() != 0 && _ui_mgr_find_pholder_resource(name.c_str(), nullptr) != DB_HANDLE_ERROR &&
      _ui_mgr_destroy_pholder_resource(name.c_str(), nullptr) != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "Error destroying resource <%s>", name.c_str());
  const DBHandle loaded = _ui_mgr_find_pholder_resource(name.c_str(), layout);
  if (loaded != DB_HANDLE_ERROR) return loaded;
  if (_ui_res_init_context(ctx) != 0) return DB_HANDLE_ERROR;
  ctx->placeholder_file = name;
  ctx->placeholder_name = layout;
  DBHandle section = DB_HANDLE_ERROR;
  ui_res_node* tree = nullptr;
  if (_ui_mgr_parse_xtra_res_filename(layout, name.c_str(), text, path, ctx) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: failed to find loaded layout corresponding to pholder %s", fn, layout);
  } else if (_ui_parse_resource((name + ".res").c_str(), ctx->placeholder_text, ctx, path) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Could not parse placeholder resource file '%s'", name.c_str());
  } else {
    for (const ui_res_object& o : ctx->objects) {
      // No break here: of several objects with the same name the last is taken. Stubs and dialogs
      // do not count as layouts.
      if (o.name == layout && o.type != UI_RES_T_PHSTUB && o.type != UI_RES_T_DIALOG) tree = o.tree;
    }
    if (tree == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: failed to find loaded layout corresponding to pholder %s", fn, layout);
    } else if (_ui_make_parser_tree(tree, ctx) == 0) {
      // Cuts the layout out of its chain, because the builder follows next and would add the
      // siblings to this section as well.
      tree->next = nullptr;
      section = _ui_mgr_psr_build_dev_section(name.c_str(), tree, ctx);
      // The file's menu panes go beside it, for the menus its components name.
      for (size_t i = 0; section != DB_HANDLE_ERROR && i < ctx->objects.size(); ++i) {
        const ui_res_object& o = ctx->objects[i];
        if (o.type != UI_RES_T_MENUPANE || o.tree == tree ||
            _ui_mgr_find_pholder_resource(name.c_str(), o.name.c_str()) != DB_HANDLE_ERROR)
          continue;
        ui_res_node* pane = o.tree;  // linking may add stub entries and move the table
        if (_ui_make_parser_tree(pane, ctx) != 0) continue;
        pane->next = nullptr;
        _ui_mgr_psr_build_dev_section(name.c_str(), pane, ctx);
      }
    }
    if (section == DB_HANDLE_ERROR)
      _ui_msg_error(UI_MSG_USER, "%s: failed to build section of device for new layout %s", fn, layout);
  }
  ctx->placeholder_file.clear();
  ctx->placeholder_name.clear();
  ctx->placeholder_text.clear();
  _ui_res_reset_context(ctx);
  return section;
}

int _ui_mgr_preload_pholder(const char* file, const char* layout, int path, int images) {
  const std::string name = ph_file_name(file);
  // "." means the file of the PHolder's own dialog, which _ui_fixup_pholder_refs finds through the
  // device, so nothing is loaded here and 0 is returned, as for a layout already there.
  if (name == "." || _ui_mgr_find_pholder_resource(name.c_str(), layout) != DB_HANDLE_ERROR) return 0;
  ui_res_context ctx;
  const DBHandle section = _ui_res_preload_placeholder(name.c_str(), layout, nullptr, path, &ctx);
  if (section == DB_HANDLE_ERROR) return -1;
  if (images != 0) {
    DBHandle found = DB_HANDLE_ERROR;
    _ui_mgr_descend_database(section, &found, nullptr, _ui_mgr_preload_comp_images, &path);
  }
  return 0;
}

// Returns the copy, and the PHolder's handle must not be used after that; on failure it returns
// DB_HANDLE_ERROR and the PHolder is still in place.
DBHandle _ui_fixup_pholder_refs(DBHandle pholder, const char* file, const char* layout, int auto_copy) {
  static const char* const fn = "_ui_fixup_pholder_refs";
  const DBHandle device = _ui_mgr_get_device(pholder);
  const DBHandle parent = db_parent_key(pholder);
  const std::string old_name = db_key_name(pholder);
  if (device == DB_HANDLE_ERROR || parent == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "%s: failed to find device handle of placeholder %s", "_ui_get_info_about_pholder",
                  old_name.c_str());
    return DB_HANDLE_ERROR;
  }
  // "." is the file of the PHolder's own dialog.
  std::string name = ph_file_name(file);
  const DBHandle resource =
      db_value_by_name(device, UI_resource_id_Attr) != DB_HANDLE_ERROR
          ? static_cast<DBHandle>(_ui_attr_retrieve_int(device, UI_resource_id_Attr))
          : DB_HANDLE_ERROR;
  const bool own_file = name == ".";
  if (own_file && resource != DB_HANDLE_ERROR) name = db_key_name(resource);
  const int path = resource != DB_HANDLE_ERROR &&
                           db_value_by_name(resource, UI_res_search_id_Attr) != DB_HANDLE_ERROR
                       ? _ui_attr_retrieve_int(resource, UI_res_search_id_Attr)
                       : 0;
  ui_res_context ctx;
  const DBHandle section = _ui_res_preload_placeholder(name.c_str(), layout, nullptr, path, &ctx);
  if (section == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const ph_naming naming = ph_naming_of(pholder, device, auto_copy);
  const std::string& prefix = naming.prefix;
  // A suffixed copy keeps its suffix, as the PHolder did, so that the
  // copies of other scrolled instances do not clash with it.
  const std::string short_name = naming.suffix.empty() ? naming.name : naming.name + "." + naming.suffix;
  // Noted now, while the PHolder still marks the place; the copy is moved behind this sibling
  // later.
  const DBHandle before = db_prev_subkey(parent, pholder);
  // The copy is to take the PHolder's name, so that name has to be free in the device before
  // anything is made.
  if (_ui_krn_rename_component(pholder, "__dummy") != 0) return DB_HANDLE_ERROR;
  auto restore = [&]() {
    _ui_krn_rename_component(pholder, old_name.c_str());
    return DB_HANDLE_ERROR;
  };
  // A Tab or MenuBar that lists the PHolder's name takes the layout.
  const DBHandle listing = ph_listing_container(device, old_name);
  const bool pane = _ui_krn_get_class_id(section) == UI_MenuPane_Class;
  const bool to_device =
      pane || (listing != DB_HANDLE_ERROR && _ui_krn_get_class_id(listing) == UI_MenuBar_Class);
  // Three cases: a menu pane, or a layout listed by a MenuBar, goes to the device; one listed by a
  // Tab goes into the Tab; anything else goes where the PHolder is.
  const DBHandle target = to_device ? device : listing != DB_HANDLE_ERROR ? listing : parent;
  int created = 0;
  std::vector<DBHandle> panes;
  const DBHandle made = _ui_mgr_create_sub_tree(target, '\0', "", section, 1, &panes, &created, &naming);
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "%s: failed to copy instance of resource for new layout %s", fn, layout);
    return restore();
  }
  // The panes go before the layout is renamed: its references to them are
  // qualified only when the panes were.
  const int panes_taken = ph_take_panes(device, panes, naming);
  std::vector<ph_menu> menus;
  // Menus are collected while the copy still has plain names, because the resources are found by
  // them.
  if (naming.suffix.empty()) ph_collect_menus(made, own_file, resource, &menus);
  // The order matters: the root gets its short name, then ph_qualify prefixes it together with its
  // components, and only then do the menu references receive their final names. A failure in one
  // skips the later ones.
  if (panes_taken != 0 || _ui_krn_rename_component(made, short_name.c_str()) != 0 || ph_qualify(made, prefix) != 0 ||
      ph_place_menus(device, naming, own_file, resource, menus, 0) != 0) {
    _ui_msg_error(UI_MSG_USER, "%s: failed to rename components in layout %s", fn, layout);
    // The panes and the copy go before the PHolder gets its old name back, since the copy may hold
    // that name by now.
    for (DBHandle copied : panes) _ui_krn_destroy_tree(copied);
    _ui_krn_destroy_tree(made);
    return restore();
  }
  // Only a copy under the PHolder's own parent has a place to inherit. If the PHolder had no
  // sibling before it, the copy goes to the front, unless it is there already.
  if (target == parent) {
    if (before != DB_HANDLE_ERROR) {
      _ui_krn_move_component(made, DB_AFTER, before);
    } else if (db_first_subkey(parent) != made) {
      _ui_krn_move_component(made, DB_BEFORE, db_first_subkey(parent));
    }
  }
  _ui_msg_info(UI_MSG_INTERNAL, "PHolder fixup for '%s'. It becomes '%s'", old_name.c_str(), db_key_name(made));
  if (listing != DB_HANDLE_ERROR && target == listing)
    ph_fixup_tab_entry(listing, prefix.empty() ? naming.name : prefix + "." + naming.name, made);
  // Callbacks the application bound to the PHolder now belong to the copy.
  if (db_value_by_name(pholder, UI_action_list_Attr) != DB_HANDLE_ERROR)
    _ui_krn_move_actions(made, pholder);
  ph_apply_values(pholder, made);
  if (db_value_by_name(parent, UI_layout_Attr) != DB_HANDLE_ERROR) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(parent, UI_layout_Attr));
    // Cells that name the PHolder now name the copy; resolved ones are moved over.
    if (grid != nullptr && _ui_grid_has_component(grid, pholder) != 0) _ui_grid_replace_component(&grid, pholder, made);
  }
  // Last, because the actions, the values and the grid cell are all taken from the PHolder above.
  _ui_krn_destroy_tree(pholder);
  return made;
}

// The record of copies starts empty for each call, so nesting is counted within one traversal.
int _ui_mgr_resolve_pholders(DBHandle key) {
  ph_walk walk;
  DBHandle found = DB_HANDLE_ERROR;
  return _ui_mgr_descend_database(key, &found, ph_skip_stubs, ph_visit, &walk);
}

int _ui_mgr_fixup_pholders(DBHandle key) {
  if (_ui_mgr_resolve_pholders(key) != 0) {
    _ui_msg_error(UI_MSG_USER, "%s: failed to traverse instance DB for PHolders", "_ui_mgr_fixup_pholders");
    return -1;
  }
  return 0;
}
