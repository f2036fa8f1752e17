// Resource keys from linked parse trees.
#include "uiresources/resbuild.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "intl/utf8.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uiresources/compiled.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/mgr_text.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "uiresources/trans.h"

namespace {

// Turns linked parse trees into resource keys in the database. mgr_parse_res_string parses a text
// and passes the tree to _ui_parser_build_device, whose levels and nodes are built in mutual
// recursion: _ui_mgr_create_resource decides where a node may go, its settings are converted and
// translated on a temporary staging key, and the component is created from that. The build target
// held here selects the database, and other rules on names and parents apply when it is the
// placeholder database.
DBHandle g_build_target = DB_HANDLE_ERROR;
// Both pointers are null until _ui_res_set_compiled_loader is called; until then
// _ui_mgr_parse_resource_file reads text files only.
ui_res_compiled_loader g_compiled{};

// The attribute a message-id setting is stored as.
int rb_stored_id(int id) {
  switch (id) {
    case UI_label_msg_id_Attr: return UI_label_Attr;
    case UI_help_text_msg_id_Attr: return UI_help_text_Attr;
    case UI_labels_msg_ids_Attr: return UI_labels_Attr;
    case UI_item_help_text_msg_ids_Attr: return UI_item_help_text_Attr;
    default: return id;
  }
}

// Makes room for one unit per byte and a terminator. Zeros at the end are dropped, whether or not
// the converter counts its terminator; a failed conversion gives an empty text.
std::u16string rb_wide(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int used = 0;
  if (btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, text.c_str(), -1) != 0) return {};
  out.resize(static_cast<size_t>(used));
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

// The translation of a text of component (element: an array's element
// name), or the text itself widened.
std::u16string rb_translate(const std::string& component, int id, const std::string& text, const char* element) {
  const std::string key = trans_make_key(component.c_str(), rb_stored_id(id), element);
  std::string looked_up = text;
  if (id != rb_stored_id(id)) {
    // A message id word becomes the catalogue reference the look-up reads.
    char* end = nullptr;
    // Base 0 reads decimal, octal and hexadecimal. "0x1f" becomes a carriage return and
    // "0000001f"; a text that is not wholly a number, or needs more than 32 bits, is looked up as
    // it stands.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    if (!text.empty() && end != nullptr && *end == '\0' && number <= 0xFFFFFFFFul) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "\r%08lx", number);
      looked_up = ref;
    }
  }
  const WCHAR* found = _ui_trans_attr_text(key.c_str(), looked_up.c_str(), id);
  // Without a translation the setting's own text is returned, not the reference made from it.
  return found != nullptr ? std::u16string(found) : rb_wide(text);
}

bool rb_is_int_type(int type) { return type == DB_TYPE_INT32 || (type >= DB_TYPE_INT1 && type <= DB_TYPE_INT16); }

// Puts a value on the staging key, replacing one of that number.
bool rb_put(DBHandle staging, int id, int type, const void* data, int count) {
  if (db_value_by_name(staging, id) != DB_HANDLE_ERROR) db_del_value(staging, id);
  // data is read according to type: integers travel in the pointer itself, strings and arrays
  // behind it, and a DB_TYPE_VOID value is given as the address of a pointer.
  return db_add_value(staging, id, type, data, count) != DB_HANDLE_ERROR;
}

bool rb_put_wide_array(DBHandle staging, int id, const std::vector<std::u16string>& texts) {
  // The pointers lead into texts, which must therefore live until the value has been added; an
  // empty list gives a count of 0.
  std::vector<const WCHAR*> ptrs;
  for (const std::u16string& t : texts) ptrs.push_back(t.c_str());
  return rb_put(staging, id, DB_TYPE_WCHAR_ARRAY, ptrs.data(), static_cast<int>(ptrs.size()));
}

bool rb_put_ascii_array(DBHandle staging, int id, const std::vector<std::string>& texts) {
  std::vector<const char*> ptrs;
  for (const std::string& t : texts) ptrs.push_back(t.c_str());
  return rb_put(staging, id, DB_TYPE_ASCII_ARRAY, ptrs.data(), static_cast<int>(ptrs.size()));
}

const ui_res_attr_desc* rb_find(const std::vector<ui_res_attr_desc>& attrs, int id) {
  for (const ui_res_attr_desc& d : attrs)
    if (d.id == id) return &d;
  return nullptr;
}

// The text of id or of its message-id form, translated; empty without one.
std::u16string rb_text_of(const std::string& component, const std::vector<ui_res_attr_desc>& attrs, int id, int msg) {
  // The first string setting with either id wins, in list order. d.id is passed on rather than id,
  // because rb_translate tells a message id from plain text by it.
  for (const ui_res_attr_desc& d : attrs) {
    if ((d.id == id || d.id == msg) && d.vtype == UI_RES_VT_STRING) return rb_translate(component, d.id, d.sval, nullptr);
  }
  return {};
}

// Adds the converted value of one setting; false after a message.
bool rb_add_setting(DBHandle staging, const ui_res_node* n, ui_res_attr_desc& d) {
  static const char* const fn = "_ui_parser_build_device";
  const int id = rb_stored_id(d.id);
  int type = -1;
  // The kernel's type for the stored attribute, not the parsed type, decides between plain and
  // translated text; an attribute it does not know fails the node.
  if (_ui_krn_attr_type_number(id, &type) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: unknown attribute %d of %s", fn, d.id, n->text.c_str());
    return false;
  }
  bool ok = true;
  switch (d.vtype) {
    case UI_RES_VT_INT:
    case UI_RES_VT_BOOL:
      // An attribute whose own type is not an integer one is stored as a 32-bit integer here.
      ok = rb_put(staging, id, rb_is_int_type(type) ? type : DB_TYPE_INT32,
                  reinterpret_cast<const void*>(static_cast<intptr_t>(d.ival)), 0);
      break;
    case UI_RES_VT_REAL: ok = rb_put(staging, id, DB_TYPE_FLOAT, &d.dval, 0); break;
    case UI_RES_VT_STRING:
      // ASCII strings are kept as written and are not translated; only the others go through
      // rb_translate.
      if (type == DB_TYPE_ASCII) {
        ok = rb_put(staging, id, DB_TYPE_ASCII, d.sval.c_str(), 0);
      } else {
        const std::u16string text = rb_translate(n->text, d.id, d.sval, nullptr);
        ok = rb_put(staging, id, DB_TYPE_WCHAR, text.c_str(), 0);
      }
      break;
    case UI_RES_VT_INT_ARRAY:
    case UI_RES_VT_INT1_ARRAY:
      ok = rb_put(staging, id, d.vtype == UI_RES_VT_INT_ARRAY ? DB_TYPE_INT_ARRAY : DB_TYPE_INT1_ARRAY, d.iarr.data(),
                  static_cast<int>(d.iarr.size()));
      break;
    case UI_RES_VT_REAL_ARRAY:
      ok = rb_put(staging, id, DB_TYPE_FLOAT_ARRAY, d.darr.data(), static_cast<int>(d.darr.size()));
      break;
    case UI_RES_VT_STRING_ARRAY:
      if (type == DB_TYPE_ASCII_ARRAY) {
        ok = rb_put_ascii_array(staging, id, d.sarr);
      } else {
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < d.sarr.size(); ++i) {
          // The translation key of an array text carries the name of its element, so that the
          // entries of one array have keys of their own.
          const std::string element = trans_get_array_item_name(n->attrs, d.id, static_cast<int>(i));
          texts.push_back(rb_translate(n->text, d.id, d.sarr[i], element.c_str()));
        }
        ok = rb_put_wide_array(staging, id, texts);
        // The identifiers of the labels stand in for their help texts.
        if (ok && id == UI_labels_Attr &&
            db_value_by_name(staging, UI_item_help_text_Attr) != DB_HANDLE_ERROR) {
          // Comes into play only when ItemHelpText is already on the staging key, as it is when
          // rb_build_node put an empty one there for the message-id display. The help texts are
          // then replaced by one display text per label.
          std::vector<std::u16string> shown;
          for (size_t i = 0; i < d.sarr.size(); ++i) {
            const std::string element = trans_get_array_item_name(n->attrs, d.id, static_cast<int>(i));
            const std::string key = trans_make_key(n->text.c_str(), id, element.c_str());
            shown.push_back(rb_wide(_ui_trans_create_display_text(key.c_str(), d.sarr[i].c_str())));
          }
          ok = rb_put_wide_array(staging, UI_item_help_text_Attr, shown);
        }
      }
      break;
    case UI_RES_VT_GRID: {
      // The key owns the grid from now on; the parse memory lets it go below.
      const void* word = d.grid;
      ok = rb_put(staging, id, DB_TYPE_VOID, &word, 0);
      break;
    }
    default: break;
  }
  if (!ok) _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot convert %s of %s", fn, d.name.c_str(), n->text.c_str());
  return ok;
}

bool rb_is_layout(const ui_res_node* n) {
  return n->subtype == UI_RES_T_LAYOUT || n->subtype == UI_RES_T_SUBLAYOUT || n->class_name == "ScrolledLayout";
}

// Containers whose level below is built with them.
bool rb_is_container(const ui_res_node* n) {
  // A Dialog node counts only with the dialog subtype and a Layout only as layout or sublayout;
  // other nodes of these classes have no level built below them.
  if (n->class_name == "Dialog") return n->subtype == UI_RES_T_DIALOG;
  if (n->class_name == "Layout") return rb_is_layout(n);
  static const char* const kContainers[] = {"ScrolledLayout", "Tab", "MenuPane", "Sash", "ToolBar", "DrawingArea",
                                            "NakedWindow", "ZGLWindow", "Table", "Tree", "FlyOutButton"};
  for (const char* c : kContainers)
    if (n->class_name == c) return true;
  return false;
}

// What a failed key of n reports.
void rb_report_failed(const ui_res_node* n) {
  static const char* const fn = "_ui_parser_build_device";
  const char* name = n->text.c_str();
  if (n->subtype == UI_RES_T_DIALOG) {
    _ui_msg_error(UI_MSG_INTERNAL, "cannot create dialog resource, Name = <%s>", n->text.empty() ? "Null" : name);
  } else if (n->class_name == "CascadeButton") {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create CascadeButton resource: %s", fn, name);
  } else if (n->class_name == "MenuBar") {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create MenuBar resource: %s", fn, name);
  } else if (n->class_name == "FlyOutButton") {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create FlyOutButton resource: %s", fn, name);
  } else if (rb_is_layout(n)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create sub layout resource: %s", fn, name);
  } else {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create component resource: %s", fn, name);
  }
}

// The class-specific values; false after a message.
bool rb_add_class_values(DBHandle staging, const ui_res_node* n, const ui_res_context* ctx) {
  static const char* const fn = "_ui_parser_build_device";
  const char* name = n->text.c_str();
  if (n->class_name == "CascadeButton" && n->list != nullptr) {
    // The menu takes PopupMenu if the settings left it free, otherwise ChildMenu; this is why the
    // settings must be on the staging key by now.
    const int id = db_value_by_name(staging, UI_popup_menu_Attr) == DB_HANDLE_ERROR
                       ? UI_popup_menu_Attr
                       : UI_child_menu_Attr;
    if (!rb_put(staging, id, DB_TYPE_ASCII, n->list->text.c_str(), 0)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create CascadeButton resource: %s", fn, name);
      return false;
    }
  }
  if ((n->class_name == "Dialog" && n->subtype == UI_RES_T_DIALOG) || rb_is_layout(n)) {
    if (_ui_parser_menu_names(staging, n->children) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, n->class_name == "Dialog" ? "%s: cannot get Menu names for Dialog: %s"
                                                               : "%s: cannot get Menu names for Layout: %s",
                    fn, name);
      return false;
    }
  }
  if (n->class_name == "MenuBar" || n->class_name == "Tab") {
    const int tab = n->class_name == "Tab" ? 1 : 0;
    if (_ui_parser_build_names(staging, n, tab, ctx) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, tab != 0 ? "%s: cannot get tab names for Tab: %s"
                                              : "%s: cannot get MenuPane names for MenuBar: %s",
                    fn, name);
      return false;
    }
  }
  return true;
}

// Declared ahead because rb_build_node and rb_build_level call each other. The flag is separate
// from the key: a level of only menus and stubs returns DB_HANDLE_ERROR without having failed.
DBHandle rb_build_level(const char* device, const char* parent, ui_res_node* chain, int top, ui_res_context* ctx,
                        bool* failed);

// Builds one node and the level below it; the key, or DB_HANDLE_ERROR.
DBHandle rb_build_node(const char* device, const char* parent, ui_res_node* n, ui_res_context* ctx) {
  static const char* const fn = "_ui_parser_build_device";
  const char* name = n->text.c_str();
  if (device == nullptr && n->subtype == UI_RES_T_DIALOG && n->text.empty()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL name", fn);
    return DB_HANDLE_ERROR;
  }
  DBHandle place = DB_HANDLE_ERROR;
  const int where = _ui_mgr_create_resource(device, parent, name, n->class_name.c_str(), &place);
  if (where < 0) {
    rb_report_failed(n);
    return DB_HANDLE_ERROR;
  }
  // 1 means the placeholder database already has the key: it is used as it is, and neither the
  // settings nor the children of this node are applied.
  if (where == 1) return place;
  const int class_id = _ui_krn_class_id_by_name(n->class_name.c_str());
  const DBHandle class_key = _ui_krn_class_key_by_id(class_id);
  // Values are gathered on a temporary key and the component is made only when all are there, so a
  // setting that fails leaves no half-filled component. The staging key is deleted on both
  // outcomes.
  const DBHandle staging = _ui_krn_create_attr_node(DB_HANDLE_ERROR, nullptr, 0, nullptr);
  if (staging == DB_HANDLE_ERROR || class_key == DB_HANDLE_ERROR) {
    if (staging != DB_HANDLE_ERROR) db_del_key(staging);
    rb_report_failed(n);
    return DB_HANDLE_ERROR;
  }
  bool ok = true;
  // The empty array goes in before the settings, so that rb_add_setting finds it when it comes to
  // the labels.
  if (_ui_trans_msgid_display() != 0 &&
      db_value_by_name(class_key, UI_item_help_text_Attr) != DB_HANDLE_ERROR)
    ok = rb_put(staging, UI_item_help_text_Attr, DB_TYPE_WCHAR_ARRAY, nullptr, 0);
  for (ui_res_attr_desc& d : n->attrs) {
    if (!ok) break;
    if (d.id == UI_ATTR_LIST_END) continue;
    ok = rb_add_setting(staging, n, d);
  }
  ok = ok && rb_add_class_values(staging, n, ctx);
  const DBHandle key = ok ? _ui_krn_new_instance(place, name, class_id, staging) : DB_HANDLE_ERROR;
  db_del_key(staging);
  if (key == DB_HANDLE_ERROR) {
    rb_report_failed(n);
    return DB_HANDLE_ERROR;
  }
  // From here the component's key owns the grid, so the tree's pointers are cleared to keep it
  // from being freed with the parse memory. If the component could not be made they are left alone
  // and the tree keeps the grid.
  for (ui_res_attr_desc& d : n->attrs) {
    if (d.vtype == UI_RES_VT_GRID && d.id != UI_ATTR_LIST_END) d.grid = nullptr;
  }
  if (!rb_is_container(n)) return key;
  // Tab and FlyOutButton keep what lies below them in list; the other containers use children.
  ui_res_node* below = n->class_name == "Tab" || n->class_name == "FlyOutButton" ? n->list : n->children;
  if (below == nullptr) return key;
  // At the top the node is itself the device and its name is passed down; deeper levels keep the
  // device they were given.
  const std::string below_device = device != nullptr ? device : n->text;
  bool failed = false;
  rb_build_level(below_device.c_str(), name, below, 0, ctx, &failed);
  // The key made for n is not removed here; mgr_parse_res_string clears away a new resource whose
  // build failed.
  if (failed) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: cannot create %s resource: %s", fn, n->class_name.c_str(), name);
    return DB_HANDLE_ERROR;
  }
  return key;
}

// The key named name in the tree under key (key itself included), or DB_HANDLE_ERROR.
DBHandle rb_find_in(DBHandle key, const char* name) {
  // The key itself is tested before its descendants, so a device's own name counts as a match too.
  const char* own = db_key_name(key);
  if (own != nullptr && std::strcmp(own, name) == 0) return key;
  if (db_first_subkey(key) == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  return db_descendant_by_name(key, name);
}

// Devices are the classes the kernel allows under class 0; an id of 0 or below is refused.
bool rb_is_device_class(int class_id) { return class_id > 0 && _ui_krn_child_class_allowed(0, class_id) != 0; }

}  // namespace

// The resource database serves unless a target has been set; setting DB_HANDLE_ERROR restores that
// default.
DBHandle _ui_mgr_build_target() {
  return g_build_target != DB_HANDLE_ERROR ? g_build_target : _ui_mgr_get_resource_db();
}

void _ui_mgr_set_build_target(DBHandle root) { g_build_target = root; }

// Returns 0 with *place the parent for a new key, 1 with *place an existing key to use, or -1
// after a message; it creates no key itself. With a null device, name is a device of its own: it
// must have no parent, a class allowed at the top and a name not yet used there.
int _ui_mgr_create_resource(const char* device, const char* parent, const char* name, const char* class_name,
                            DBHandle* place) {
  static const char* const fn = "_ui_mgr_create_resource";
  *place = DB_HANDLE_ERROR;
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL name", fn);
    return -1;
  }
  const DBHandle root = _ui_mgr_build_target();
  const int class_id = class_name != nullptr ? _ui_krn_class_id_by_name(class_name) : -1;
  if (device == nullptr) {
    if (parent != nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Device <%s> has a parent", fn, name);
      return -1;
    }
    if (!rb_is_device_class(class_id)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Invalid device type %s", fn, class_name != nullptr ? class_name : "");
      return -1;
    }
    if (db_subkey_by_name(root, name) != DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Device name <%s> not unique", fn, name);
      return -1;
    }
    *place = root;
    return 0;
  }
  const bool placeholder = root == _ui_mgr_get_pholder_db();
  // In the placeholder database a null parent means the file's own key, which stands in for a
  // device.
  if (parent == nullptr && !placeholder) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Parent is NULL", fn);
    return -1;
  }
  const DBHandle device_key = db_subkey_by_name(root, device);
  const DBHandle parent_key = device_key == DB_HANDLE_ERROR ? DB_HANDLE_ERROR
                              : parent == nullptr            ? device_key
                                                             : rb_find_in(device_key, parent);
  if (parent_key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Can't find parent <%s> resource of device <%s>", fn,
                  parent != nullptr ? parent : "", device);
    return -1;
  }
  // Here a name already under the parent is no error but is used again, and the uniqueness and
  // child-class rules further down are not applied.
  if (placeholder) {
    const DBHandle child = db_subkey_by_name(parent_key, name);
    if (child != DB_HANDLE_ERROR) {
      *place = child;
      return 1;
    }
    // A key an earlier section left at the top of the placeholder resource.
    const DBHandle left = parent_key != device_key ? db_subkey_by_name(device_key, name) : DB_HANDLE_ERROR;
    if (left != DB_HANDLE_ERROR) {
      // After the move the key is looked up again by name instead of using the old handle.
      if (db_reparent_key(left, parent_key) != 1) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: db_reparent_key FAILED", fn);
        return -1;
      }
      *place = db_subkey_by_name(parent_key, name);
      if (*place == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: db_subkey_by_name FAILED", fn);
        return -1;
      }
      return 1;
    }
    *place = parent_key;
    return 0;
  }
  const DBHandle same = rb_find_in(device_key, name);
  if (same != DB_HANDLE_ERROR) {
    // A PHolder may share its name with the component it stands for.
    const bool one_holder =
        (_ui_krn_get_class_id(same) == UI_PHolder_Class) != (class_id == UI_PHolder_Class);
    // One of the two, and not both, must be a PHolder: a button "x" beside a PHolder "x" passes,
    // two buttons or two PHolders "x" do not. A clash with the device's own key is refused in
    // either case.
    if (!one_holder || same == device_key) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Component name <%s> in device <%s> not unique", fn, name, device);
      return -1;
    }
  }
  const int parent_class = _ui_krn_get_class_id(parent_key);
  if (class_id < 0 || parent_class < 0 || _ui_krn_child_class_allowed(parent_class, class_id) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Illegal child <%s> / parent <%s> relationship", fn, name,
                  parent != nullptr ? parent : device);
    return -1;
  }
  *place = parent_key;
  return 0;
}

DBHandle _ui_parser_build_device(const char* device, const char* parent, ui_res_node* chain, int top,
                                 ui_res_context* ctx) {
  if (chain == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - list is NULL", "_ui_parser_build_device");
    return DB_HANDLE_ERROR;
  }
  bool failed = false;
  const DBHandle key = rb_build_level(device, parent, chain, top, ctx, &failed);
  return failed ? DB_HANDLE_ERROR : key;
}

namespace {

DBHandle rb_build_level(const char* device, const char* parent, ui_res_node* chain, int top, ui_res_context* ctx,
                        bool* failed_out) {
  static const char* const fn = "_ui_parser_build_device";
  // Translations are opened only where a device is started from scratch; nested levels are given a
  // device name and use the table already open. A placeholder section also comes with a device and
  // opens none.
  const bool opened = top != 0 && device == nullptr;
  if (opened) _ui_trans_load_resource(ctx, ctx->file.c_str());
  std::string dev = device != nullptr ? device : "";
  std::string par = parent != nullptr ? parent : "";
  bool have_device = device != nullptr;
  bool have_parent = parent != nullptr;
  DBHandle first = DB_HANDLE_ERROR;
  DBHandle last = DB_HANDLE_ERROR;
  bool failed = false;
  for (ui_res_node* n = chain; n != nullptr && !failed; n = n->next) {
    if (n->class_name.empty()) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL type name", fn);
      failed = true;
      break;
    }
    // A menu gets no key at this point; its name reaches the parent through _ui_parser_menu_names.
    if (n->subtype == UI_RES_T_MENU || n->kind == UI_RES_STUB) continue;
    const DBHandle key = rb_build_node(have_device ? dev.c_str() : nullptr, have_parent ? par.c_str() : nullptr, n, ctx);
    if (key == DB_HANDLE_ERROR) {
      failed = true;
      break;
    }
    if (first == DB_HANDLE_ERROR) first = key;
    last = key;
    if (!have_device) {
      // The menu panes chained after the dialog go under it.
      have_device = true;
      have_parent = true;
      dev = n->text;
      par = n->text;
    }
  }
  // Runs after a failure too, so that the table does not stay open for the next resource.
  if (opened && _ui_trans_table() != nullptr && _ui_trans_close() != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to free translation table", "_ui_trans_close");
  *failed_out = failed;
  if (failed) return DB_HANDLE_ERROR;
  // At the top the first key is wanted, the dialog itself, since panes may follow it; below, the
  // last one built is returned.
  return top != 0 ? first : last;
}

}  // namespace

DBHandle _ui_mgr_psr_build_dev_section(const char* file, ui_res_node* tree, ui_res_context* ctx) {
  static const char* const fn = "_ui_mgr_psr_build_dev_section";
  if (file == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - device not specified", fn);
    return DB_HANDLE_ERROR;
  }
  const DBHandle root = _ui_mgr_get_pholder_db();
  DBHandle section = db_subkey_by_name(root, file);
  if (section == DB_HANDLE_ERROR) section = db_add_subkey(root, file, DB_STORAGE_PLAIN);
  if (section == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - cannot add section %s", fn, file);
    return DB_HANDLE_ERROR;
  }
  // _ui_mgr_create_resource takes its database and its rules from the target, so it is switched
  // for this build and put back whether or not the build succeeds; an outer build then goes on
  // with its own target.
  const DBHandle saved = g_build_target;
  g_build_target = root;
  const DBHandle built = _ui_parser_build_device(file, nullptr, tree, 1, ctx);
  g_build_target = saved;
  return built;
}

int _ui_parser_menu_names(DBHandle staging, const ui_res_node* chain) {
  static const char* const fn = "_ui_parser_menu_names";
  std::vector<std::string> names;
  for (const ui_res_node* n = chain; n != nullptr; n = n->next)
    if (n->kind == UI_RES_COMPONENT && n->subtype == UI_RES_T_MENU) names.push_back(n->text);
  // Without menus the attribute is not added at all, rather than added empty.
  if (names.empty()) return 0;
  if (!rb_put(staging, UI_menu_names_Attr, DB_TYPE_ASCII_ARRAY, nullptr, 0)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error adding UI_menu_names_Attr to attributes", fn);
    return -1;
  }
  const DBHandle value = db_value_by_name(staging, UI_menu_names_Attr);
  int result = 0;
  // A name that cannot be appended is reported and the others are still tried; the result is then
  // -1, which fails the node.
  for (const std::string& name : names) {
    const char* text = name.c_str();
    if (db_append_to_value_array(value, &text, 1) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error adding name: %s, to UI_menu_names_Attr", fn, text);
      result = -1;
    }
  }
  return result;
}

int _ui_parser_build_names(DBHandle staging, const ui_res_node* node, int tab, const ui_res_context* ctx) {
  static const char* const fn = "_ui_parser_build_names";
  // The slots are names, labels, images and help texts, in that order; the appends and the counts
  // below depend on it.
  DBHandle arrays[4];
  if (clean_arrays(staging, arrays) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - unable to clean out existing name, label and image arrays for tab", fn);
    return -1;
  }
  std::vector<std::string> names, images;
  std::vector<std::u16string> labels, helps;
  std::vector<int> colours[2];
  bool colour_set[2] = {false, false};
  static const std::vector<ui_res_attr_desc> kNone;
  int containers = 0;
  for (const ui_res_node* item = node->list; item != nullptr; item = item->next, ++containers) {
    // A MenuBar names its panes; a Tab's list holds the linked layouts.
    const std::vector<ui_res_attr_desc>* attrs = &item->attrs;
    if (tab == 0) {
      // For a MenuBar the attributes come from the pane object with the item's name; with no such
      // pane the entry gets its name and empty texts.
      attrs = &kNone;
      for (const ui_res_object& o : ctx->objects)
        if (o.type == UI_RES_T_MENUPANE && o.name == item->text) attrs = &o.tree->attrs;
    }
    names.push_back(item->text);
    labels.push_back(rb_text_of(item->text, *attrs, UI_label_Attr, UI_label_msg_id_Attr));
    const ui_res_attr_desc* bitmap = rb_find(*attrs, UI_bitmap_Attr);
    images.push_back(bitmap != nullptr && bitmap->vtype == UI_RES_VT_STRING ? bitmap->sval : std::string());
    helps.push_back(rb_text_of(item->text, *attrs, UI_help_text_Attr, UI_help_text_msg_id_Attr));
    // A MenuBar collects foreground colours only, a Tab both kinds.
    for (int c = 0; c < (tab != 0 ? 2 : 1); ++c) {
      const ui_res_attr_desc* colour =
          rb_find(*attrs, c == 0 ? UI_foreground_color_Attr : UI_background_color_Attr);
      // A colour array starts with the first item that has a colour, and the items before it are
      // filled in with -1. Three items with 5 on the second give {-1}, then {-1, 5}, then {-1, 5,
      // -1}. If no item has a colour, no array is written.
      if (colour != nullptr && !colour_set[c]) {
        colour_set[c] = true;
        colours[c].assign(static_cast<size_t>(containers), -1);
      }
      if (colour_set[c]) colours[c].push_back(colour != nullptr ? colour->ival : -1);
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const char* name = names[i].c_str();
    const char* image = images[i].c_str();
    const WCHAR* label = labels[i].c_str();
    const WCHAR* help = helps[i].c_str();
    db_append_to_value_array(arrays[0], &name, 1);
    db_append_to_value_array(arrays[1], &label, 1);
    db_append_to_value_array(arrays[2], &image, 1);
    db_append_to_value_array(arrays[3], &help, 1);
  }
  for (int c = 0; c < 2; ++c) {
    if (!colour_set[c]) continue;
    const int id = c == 0 ? UI_item_foreground_colors_Attr : UI_item_background_colors_Attr;
    if (!rb_put(staging, id, DB_TYPE_INT_ARRAY, colours[c].data(), static_cast<int>(colours[c].size()))) return -1;
  }
  int counts[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    if (db_value_info_count(arrays[i], &counts[i]) == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire array info from tab group", fn);
      return -1;
    }
  }
  // The appends above are not checked one by one; a lost one shows here as a count that differs
  // from the number of items.
  for (const int count : counts) {
    if (count != containers) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - name,label,tab mismatch, %d names, %d labels, %d images, %d help-texts, %d tabs",
                    fn, counts[0], counts[1], counts[2], counts[3], containers);
      return -1;
    }
  }
  return 0;
}

DBHandle mgr_parse_res_string(const char* name, const char* text, int flag, ui_res_context* ctx) {
  static const char* const fn = "mgr_parse_res_string";
  (void)flag;
  if (name == nullptr || text == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - no resource", fn);
    return DB_HANDLE_ERROR;
  }
  const std::string file = ctx->file.empty() ? std::string(name) + ".res" : ctx->file;
  if (_ui_res_init_context(ctx) != 0) return DB_HANDLE_ERROR;
  ui_res_node* tree = nullptr;
  DBHandle key = DB_HANDLE_ERROR;
  if (_ui_parse_dialog(file.c_str(), name, text, ctx, &tree, 1, 0) == 0 && tree != nullptr) {
    const DBHandle root = _ui_mgr_build_target();
    const std::string device = tree->text;
    // Asked before building: a resource that was there already, and whose name may be the reason
    // for the failure, must not be destroyed with the failed attempt. Only a new one in the
    // resource database is cleared away.
    const bool existed = db_subkey_by_name(root, device.c_str()) != DB_HANDLE_ERROR;
    key = _ui_parser_build_device(nullptr, nullptr, tree, 1, ctx);
    // Half a resource would stand in the way of the next attempt.
    if (key == DB_HANDLE_ERROR && !existed && root == _ui_mgr_get_resource_db() &&
        db_subkey_by_name(root, device.c_str()) != DB_HANDLE_ERROR)
      _ui_msg_destroy_dialog_resource(device.c_str());
  }
  _ui_res_reset_context(ctx);
  // In a regression run the failure also goes to dbg_err_crash instead of being left to the caller
  // alone.
  if (key == DB_HANDLE_ERROR && run_mode_is_regression() != 0)
    dbg_err_crash(fn, "Failed to parse resource '%s'", name);
  return key;
}

void _ui_res_set_compiled_loader(const ui_res_compiled_loader& loader) { g_compiled = loader; }

DBHandle _ui_mgr_parse_resource_file(const char* name, int path, ui_res_context* ctx) {
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL name", "_ui_mgr_parse_resource_file");
    return DB_HANDLE_ERROR;
  }
  std::string text;
  // The order of sources is the user's text file, the compiled resource, then the ordinary text
  // file; one that fails gives way to the next. The first two are tried only if compiled resources
  // are on and the loader knows the name.
  if (_ui_compiled_resources_on() != 0 && g_compiled.exists != nullptr && g_compiled.load != nullptr &&
      g_compiled.exists(name, path) != 0) {
    // A user's own text file overrides the compiled resource.
    WCHAR full[UI_SEARCH_FULL_PATH];
    if (_ui_read_found_file(_ui_search_path(-1, UI_SEARCH_USER), name, ".res", UI_TEXT_FILE_CAP, &text, full) == 0) {
      ctx->file = std::string(name) + ".res";
      const DBHandle key = mgr_parse_res_string(name, text.c_str(), 0, ctx);
      if (key != DB_HANDLE_ERROR) return key;
      // The same buffer is used again for the text file below, so the failed text is dropped.
      text.clear();
    }
    const DBHandle key = g_compiled.load(name, path, ctx);
    if (key != DB_HANDLE_ERROR) return key;
  }
  if (_ui_mgr_read_resource_text(name, path, &text, ctx) != 0) return DB_HANDLE_ERROR;
  // Read from disk where a resource library should have held it.
  _ui_report_not_compiled(0, name);
  const DBHandle key = mgr_parse_res_string(name, text.c_str(), 0, ctx);
  if (key == DB_HANDLE_ERROR)
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not parse resource file '%s'", "_ui_mgr_parse_res_file", name);
  return key;
}

namespace {

int rb_class_count() { return _ui_krn_class_count(); }

int rb_class_get(int index, ui_res_class_entry* out) {
  // An index without a class key, or a class without a name, gives 0 and leaves *out untouched.
  const DBHandle key = _ui_krn_class_key_by_id(index);
  const char* name = key != DB_HANDLE_ERROR ? _ui_krn_get_type_name(key) : nullptr;
  if (name == nullptr) return 0;
  // The desktop, shadows and external files are the toolkit's own.
  *out = {name, _ui_krn_class_category(index) == 3 ? 1 : 0, key};
  return 1;
}

}  // namespace

// The two functions belong together: the count bounds the indexes, and the getter may still return
// 0 for one of them.
ui_res_class_source _ui_res_kernel_class_source() { return {rb_class_count, rb_class_get}; }
