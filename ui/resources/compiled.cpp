// Compiled resource files: images written from built resources, read from
// memory, files and resource libraries.
#include "uiresources/compiled.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "plat/module.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/compiled_upcalls.h"
#include "uikernel/db_compiled.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/kernel_entries.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/placeholders.h"
#include "uiresources/resbuild.h"
#include "uiresources/reslink.h"
#include "uiresources/reschk.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"
#include "uiresources/trans.h"

namespace {

int cp_write_grid(db_stream* s, const ui_grid_t* grid) { return _ui_grid_write_grid_information_to_file(s, grid); }
int cp_read_grid(db_stream* s, ui_grid_t** out, int) { return _ui_grid_read_grid_information_from_file(s, out); }

int cp_load_translation(const char* name) { return read_trans_file(name, nullptr); }

std::string cp_narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p));
    } else if (*p < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
      out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (*p >> 12)));
      out.push_back(static_cast<char>(0x80 | ((*p >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
    }
  }
  return out;
}

// A stored text replaced by its translation when the table has one.
int cp_translate(const char* component, int id, int index, char16_t** text) {
  if (text == nullptr || *text == nullptr || _ui_trans_table() == nullptr) return 0;
  const std::string element = index >= 0 ? std::to_string(index) : std::string();
  const std::string key = trans_make_key(component, id, index >= 0 ? element.c_str() : nullptr);
  const std::string narrow = cp_narrow(*text);
  const WCHAR* got = _ui_trans_attr_text(key.c_str(), narrow.c_str(), id);
  if (got == nullptr || *got == 0) return 0;
  size_t n = 0;
  while (got[n] != 0) ++n;
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy == nullptr) return 0;
  std::memcpy(copy, got, (n + 1) * sizeof(char16_t));
  freemem(*text);
  *text = copy;
  return 1;
}

int cp_prefix_help(DBHandle key, const char16_t* label) { return _ui_trans_prefix_help(key, cp_narrow(label).c_str()); }

int cp_resolve(DBHandle key) { return _ui_krn_resolve_commands(key); }

// Frees the Layout grids of a tree that is about to go.
void cp_free_grids(DBHandle key) {
  if (db_value_by_name(key, UI_layout_Attr) != DB_HANDLE_ERROR) {
    ui_grid_t* grid = nullptr;
    db_retrieve_value(db_value_by_name(key, UI_layout_Attr), &grid);
    if (grid != nullptr) {
      _ui_grid_free(&grid);
      const double zero = 0;
      db_modify_value_by_name(key, UI_layout_Attr, &zero, 0);
    }
  }
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) cp_free_grids(c);
}

void cp_discard(DBHandle key) {
  if (key == DB_HANDLE_ERROR) return;
  cp_free_grids(key);
  db_del_key(key);
}

struct cp_library {
  int path;
  std::string file;
  HMODULE module = nullptr;
  bool failed = false;
};
std::vector<cp_library>& cp_libraries() {
  static std::vector<cp_library> libraries;
  return libraries;
}

DBHandle cp_build_text(const char* path, const char* name, int* placeholder, std::vector<std::string>* includes);

}  // namespace

namespace {
db_compiled_upcalls compiled_rows() {
  db_compiled_upcalls hooks{};
  hooks.write_grid = cp_write_grid;
  hooks.read_grid = cp_read_grid;
  hooks.free_grid = _ui_grid_free;
  hooks.load_translation = cp_load_translation;
  hooks.translate = cp_translate;
  hooks.prefix_help = cp_prefix_help;
  hooks.show_labels = _ui_krn_help_show_labels;
  hooks.resolve = cp_resolve;
  return hooks;
}
}  // namespace

void _ui_compiled_install() {
  db_compiled_upcalls_install(compiled_rows());
  _ui_compiled_set_builder(cp_build_text);
  // Resources load compiled images before text from here on.
  _ui_res_set_compiled_loader({_ui_compiled_resource_exists, _ui_mgr_parse_compiled_res_file});
  // The global operations on compiled files and dialog resources.
  ui_global_upcalls table{};
  table.compiled_file_version = _ui_compiled_file_version_op;
  table.write_compiled_resource = _ui_write_compiled_resource_op;
  table.check_resource_file = _ui_check_resource_file;
  table.destroy_dialog_resource = _ui_msg_destroy_dialog_resource;
  ui_global_upcalls_install(table);
}

void _ui_compiled_withdraw() { db_compiled_upcalls_withdraw(compiled_rows()); }

int _ui_write_compiled_image(DBHandle top, int placeholder, const char* const* includes, int include_count,
                             uint8_t** image, int* size) {
  static const char* const fn = "WriteCompiledResourceFile";
  if (image == nullptr || size == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL buffer", fn);
    return -1;
  }
  *image = nullptr;
  *size = 0;
  auto* buffer = static_cast<uint8_t*>(getmem_null(UI_COMPILED_IMAGE_MAX));
  db_stream* s = nullptr;
  if (buffer == nullptr || db_stream_open(buffer, UI_COMPILED_IMAGE_MAX, &s) == 0) {
    freemem(buffer);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Couldn't create XDR buffer", fn);
    return -1;
  }
  const int ok = db_write_key_information_to_file(top, s, 1, placeholder, includes, include_count);
  int used = 0;
  db_stream_close(&s, &used);
  if (ok == 0) {
    freemem(buffer);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Error writing output file", fn);
    return -1;
  }
  auto* shrunk = static_cast<uint8_t*>(relocmem(buffer, static_cast<size_t>(used)));
  if (shrunk == nullptr) {
    freemem(buffer);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Could not close buffer", fn);
    return -1;
  }
  *image = shrunk;
  *size = used;
  return 0;
}

DBHandle _ui_read_compiled_image(const uint8_t* image, int size, DBHandle parent, const char* name, int placeholder) {
  if (image == nullptr || size <= 0) return DB_HANDLE_ERROR;
  // A placeholder resource's key may exist already; only a key made here goes again.
  DBHandle key = placeholder != 0 ? db_subkey_by_name(parent, name) : DB_HANDLE_ERROR;
  const bool added = key == DB_HANDLE_ERROR;
  if (added) key = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // A placeholder file's key made here is an external file, as when its text loads.
  if (added && placeholder != 0) {
    const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(UI_ExternalFile_Class));
    if (db_add_value(key, UI_class_id_Attr, DB_TYPE_INT8, word, 0) == DB_HANDLE_ERROR) {
      db_del_key(key);
      return DB_HANDLE_ERROR;
    }
  }
  db_stream* s = nullptr;
  // The reader only reads; the stream type serves both directions.
  int ok = db_stream_open(const_cast<uint8_t*>(image), size, &s);
  if (ok != 0) ok = db_read_key_information_from_file(key, s, -1, 1, placeholder);
  db_stream_close(&s, nullptr);
  if (ok != 0) return key;
  if (added) {
    cp_discard(key);
  } else {
    // Sections read before the failure go; the key stays.
    while (db_num_subkeys(key) > 0) cp_discard(db_first_subkey(key));
  }
  return DB_HANDLE_ERROR;
}

int _ui_read_compiled_resource_file_version(const char* path, const char* key_name, int* current) {
  static const char* const fn = "_ui_read_compiled_resource_file_version";
  if (current != nullptr) *current = 0;
  if (path == nullptr || key_name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s : path is NULL", fn);
    return -1;
  }
  std::string bytes;
  if (_ui_read_file(path, UI_COMPILED_IMAGE_MAX, &bytes) != 0 || bytes.empty()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Couldn't create XDR file '%s'", fn, path);
    return -1;
  }
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  db_stream* s = nullptr;
  db_stream_open(image.data(), static_cast<int>(image.size()), &s);
  const int version = db_read_compiled_file_version(s);
  db_stream_close(&s, nullptr);
  if (version < 0) return -1;
  if (current != nullptr) *current = version == db_compiled_version() ? 1 : 0;
  const int size = static_cast<int>(image.size());
  if (_ui_read_compiled_image(image.data(), size, _ui_krn_resource_db_root(), key_name, 0) != DB_HANDLE_ERROR) {
    return version;
  }
  // Perhaps a placeholder resource: its sections under a key of its own.
  const DBHandle root = _ui_krn_placeholder_db_root();
  if (root != DB_HANDLE_ERROR && db_subkey_by_name(root, key_name) == DB_HANDLE_ERROR &&
      _ui_read_compiled_image(image.data(), size, root, key_name, 1) != DB_HANDLE_ERROR) {
    return version;
  }
  _ui_msg_error(UI_MSG_INTERNAL, "%s : Error parsing file", fn);
  return -1;
}

int _ui_add_resource_library(int path, const char* library) {
  if (library == nullptr || *library == 0) return -1;
  for (const cp_library& l : cp_libraries()) {
    if (l.path == path && l.file == library) return 0;
  }
  cp_libraries().push_back(cp_library{path, library});
  return 0;
}

void _ui_free_resource_libraries() {
  for (cp_library& l : cp_libraries()) {
    if (l.module != nullptr) FreeLibrary(l.module);
  }
  cp_libraries().clear();
}

const uint8_t* _ui_find_in_resource_libraries(const char* name, int path, int* size) {
  if (size != nullptr) *size = 0;
  if (name == nullptr || _ui_resource_libraries_on() == 0) return nullptr;
  std::string full = name;
  const size_t slash = full.find_last_of('/');
  if (full.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) full += ".res";
  std::u16string wide(full.begin(), full.end());
  for (cp_library& l : cp_libraries()) {
    if (path != -1 && l.path != path) continue;
    if (l.module == nullptr && !l.failed) {
      l.module = LoadLibraryA(l.file.c_str());
      if (l.module == nullptr) {
        l.failed = true;
        _ui_msg_error(UI_MSG_INTERNAL, "Failed to load resource dll %s", l.file.c_str());
      } else {
        _ui_msg_info(UI_MSG_APPLICATION, "Found file %s", l.file.c_str());
      }
    }
    if (l.module == nullptr) continue;
    HRSRC found = FindResourceW(l.module, reinterpret_cast<LPCWSTR>(wide.c_str()), RT_RCDATA);
    if (found == nullptr) continue;
    HGLOBAL data = LoadResource(l.module, found);
    if (data == nullptr) continue;
    if (size != nullptr) *size = static_cast<int>(SizeofResource(l.module, found));
    return static_cast<const uint8_t*>(LockResource(data));
  }
  return nullptr;
}

int _ui_compiled_resource_exists(const char* name, int path) {
  if (_ui_compiled_resources_on() == 0) return 0;
  return _ui_find_in_resource_libraries(name, path, nullptr) != nullptr ? 1 : 0;
}

DBHandle _ui_read_compiled_resource_file(int search_id, DBHandle parent, const char* name, int placeholder) {
  static const char* const fn = "_ui_read_compiled_resource_file";
  if (search_id == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s : search_id is undefined", fn);
    return DB_HANDLE_ERROR;
  }
  if (name == nullptr) return DB_HANDLE_ERROR;
  DBHandle under = parent;
  if (placeholder != 0) {
    under = _ui_krn_placeholder_db_root();
    if (under == DB_HANDLE_ERROR || db_subkey_by_name(under, name) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s : Couldn't find key node", fn);
      return DB_HANDLE_ERROR;
    }
  }
  int size = 0;
  const uint8_t* image = _ui_find_in_resource_libraries(name, search_id, &size);
  if (image != nullptr && uig_ghost_recording() != 0) uig_ghost_record_file(UI_GHOST_LIBRARY_FILE, name, ".res", image, size);
  const DBHandle key = image != nullptr ? _ui_read_compiled_image(image, size, under, name, placeholder) : DB_HANDLE_ERROR;
  if (key == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_INTERNAL, "%s : Error parsing file", fn);
  return key;
}

namespace {

// Builds the resource text at path: its Dialog under the resource root, or,
// for a file without one, each container nobody refers to as a section
// under the placeholder root.
DBHandle cp_build_text(const char* path, const char* name, int* placeholder, std::vector<std::string>* includes) {
  static const char* const fn = "WriteCompiledResourceFile";
  *placeholder = 0;
  includes->clear();
  std::string text;
  if (_ui_read_file(path, UI_TEXT_FILE_CAP, &text) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: error allocating zel file", fn);
    return DB_HANDLE_ERROR;
  }
  const std::string file = std::string(name) + ".res";
  ui_res_context ctx;
  ctx.file = file;
  if (_ui_res_init_context(&ctx) != 0) return DB_HANDLE_ERROR;
  // A file without a Dialog is told by the parse itself: it may hold sections.
  bool has_dialog = false;
  if (_ui_parse_resource(file.c_str(), text, &ctx, 0) == 0) {
    for (const ui_res_object& o : ctx.objects) has_dialog = has_dialog || o.type == UI_RES_T_DIALOG;
  }
  _ui_res_reset_context(&ctx);
  if (has_dialog || db_subkey_by_name(_ui_mgr_get_resource_db(), name) != DB_HANDLE_ERROR) {
    ctx.file = file;
    if (_ui_res_init_context(&ctx) != 0) return DB_HANDLE_ERROR;
    ui_res_node* tree = nullptr;
    DBHandle key = DB_HANDLE_ERROR;
    if (_ui_parse_dialog(file.c_str(), name, text, &ctx, &tree, 1, 0) == 0 && tree != nullptr) {
      const std::string device = tree->text;
      const bool existed = db_subkey_by_name(_ui_mgr_get_resource_db(), device.c_str()) != DB_HANDLE_ERROR;
      *includes = ctx.includes.names();
      key = _ui_parser_build_device(nullptr, nullptr, tree, 1, &ctx);
      if (key == DB_HANDLE_ERROR && !existed && db_subkey_by_name(_ui_mgr_get_resource_db(), device.c_str()) != DB_HANDLE_ERROR)
        _ui_msg_destroy_dialog_resource(device.c_str());
    }
    _ui_res_reset_context(&ctx);
    return key;
  }
  ctx.file = file;
  if (_ui_res_init_context(&ctx) != 0) return DB_HANDLE_ERROR;
  ctx.placeholder_file = name;
  int built = 0;
  bool failed = false;
  // The file's key (with its class id) comes first, as when a placeholder loads.
  if (_ui_mgr_parse_xtra_res_filename(name, name, text.c_str(), 0, &ctx) == 0 &&
      _ui_parse_resource(file.c_str(), text, &ctx, 0) == 0) {
    *includes = ctx.includes.names();
    std::string layout;
    for (int i = 1; !failed && _ui_res_unreferenced_container(file.c_str(), i, &ctx, &layout) == 0; ++i) {
      ui_res_node* tree = nullptr;
      for (const ui_res_object& o : ctx.objects)
        if (o.name == layout && o.type != UI_RES_T_PHSTUB && o.type != UI_RES_T_DIALOG) tree = o.tree;
      if (tree == nullptr || _ui_make_parser_tree(tree, &ctx) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s:Could not parse pholder '%s' from res '%s'", fn, layout.c_str(), path);
        failed = true;
        break;
      }
      tree->next = nullptr;
      if (_ui_mgr_psr_build_dev_section(name, tree, &ctx) == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s:Could not build section '%s' from res '%s'", fn, layout.c_str(), path);
        failed = true;
        break;
      }
      ++built;
    }
  }
  ctx.placeholder_file.clear();
  ctx.placeholder_text.clear();
  _ui_res_reset_context(&ctx);
  const DBHandle top = db_subkey_by_name(_ui_mgr_get_pholder_db(), name);
  if (failed || built == 0) {
    // Nothing half-built stays behind.
    if (top != DB_HANDLE_ERROR) _ui_mgr_destroy_pholder_resource(name, "");
    return DB_HANDLE_ERROR;
  }
  if (top == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Could not obtain pholder handle for '%s'", fn, name);
    return DB_HANDLE_ERROR;
  }
  *placeholder = 1;
  return top;
}

ui_compiled_builder g_builder = nullptr;

}  // namespace

ui_compiled_builder _ui_compiled_set_builder(ui_compiled_builder builder) {
  const ui_compiled_builder old = g_builder;
  g_builder = builder;
  return old;
}

int WriteCompiledResourceFile(const char* path, void** image, int* size) {
  static const char* const fn = "WriteCompiledResourceFile";
  if (path == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL res name", fn);
    return -1;
  }
  if (image == nullptr || size == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL buffer", fn);
    return -1;
  }
  *image = nullptr;
  *size = 0;
  if (_ui_check_resource_file(path) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Error in resource checking", fn);
    return -1;
  }
  // The resource is named by the file's name without its extension.
  std::string name = path;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  if (name.empty()) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: error getting zel file name", fn);
    return -1;
  }
  int placeholder = 0;
  std::vector<std::string> includes;
  const DBHandle top = g_builder != nullptr ? g_builder(path, name.c_str(), &placeholder, &includes) : DB_HANDLE_ERROR;
  if (top == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s:Could not create device from res '%s'", fn, path);
    return -1;
  }
  std::vector<const char*> names;
  for (const std::string& include : includes) names.push_back(include.c_str());
  uint8_t* bytes = nullptr;
  const int result = _ui_write_compiled_image(top, placeholder, names.data(), static_cast<int>(names.size()), &bytes, size);
  if (placeholder == 0) {
    cp_free_grids(top);
    if (db_del_key(top) == 0) _ui_msg_error(UI_MSG_INTERNAL, "%s: Error removing resource", fn);
  }
  *image = bytes;
  return result;
}

int _ui_compiled_file_version_op(const char* path, void* second) {
  return _ui_read_compiled_resource_file_version(path, static_cast<const char*>(second), nullptr);
}

int _ui_write_compiled_resource_op(void* path, void* image, void* size) {
  return WriteCompiledResourceFile(static_cast<const char*>(path), static_cast<void**>(image), static_cast<int*>(size));
}

void _ui_report_not_compiled(int image, const char* name) {
  if (_ui_check_compiled_on() == 0 || name == nullptr) return;
  dbg_err_crash(image != 0 ? "_ui_mgr_read_image_file" : "_ui_mgr_parse_resource_file",
                image != 0 ? "Failed to find image file '%s' in a resource DLL\nCheck that resources have been compiled "
                             "and if necessary\nhave also been copied into your local-install\n"
                           : "Failed to find resource file '%s' in a resource DLL\nCheck that resources have been "
                             "compiled and if necessary\nhave also been copied into your local-install\n",
                name);
}

DBHandle _ui_mgr_parse_compiled_res_file(const char* name, int path, ui_res_context*) {
  static const char* const fn = "_ui_mgr_parse_compiled_res_file";
  if (name == nullptr) return DB_HANDLE_ERROR;
  _ui_trans_init(name, nullptr);
  const DBHandle key = _ui_read_compiled_resource_file(path, _ui_krn_resource_db_root(), name, 0);
  if (key == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating component", fn);
  _ui_trans_close();
  if (key == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not parse resource file '%s'", fn, name);
  return key;
}
