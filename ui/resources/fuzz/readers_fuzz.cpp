// libFuzzer target for the readers of the resources. The first byte chooses
// the reader; the rest is its input. Trail files: the input is written to a
// file and read through the coordinator line by line; each line's head is
// parsed and the rest read as values, the kinds taken in turn. Integers
// read are written again and must read back the same. Resource texts: the
// input is parsed object after object into a context on a few classes
// (with bit 0 of the first byte: parsed and linked as a dialog's file;
// with bits 0 and 2: also built into resource keys over the registered
// classes and deleted again); after the reset nothing may be left in it. Every trail file is also
// played back against a fixture dialog, each performed line delivered as
// the event loop delivers it. Compiled images (bit 3 of the first byte; bit
// 0 for a placeholder resource) are read into the resource or placeholder
// tree, written again and deleted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "intl/i18n.h"
#include "plat/crtfile.h"
#include "plat/process.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/resbuild.h"
#include "uiresources/reslink.h"
#include "uiresources/restext.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

std::string g_dir;
std::string g_file;
int g_comments = 0;

constexpr int kKinds[] = {1, 6, 7, 8, 2, 3, 4, 0x101, 0x106, 0x107, 0x108, 0x102, 0x103, 0x104};

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

// The toolkit's messages go nowhere: the types option lets none pass.
const char* quiet_options(const char* name) {
  // Includes are looked for nowhere but in unset folders: no file of the
  // fuzzer's own directory is read.
  if (std::string(name) == "UI_SEARCH_CURRENT_DIR") return "F";
  return std::string(name) == "UI_MSG_TYPES" ? "(~INFO, ~ERROR, ~DEBUG)" : nullptr;
}

void count_comment(const char* line) { g_comments += line[0] == '!'; }

bool write_input(const uint8_t* data, size_t size) {
  return plat::write_file(g_file.c_str(), std::string_view(reinterpret_cast<const char*>(data), size));
}

void read_values(const WCHAR* cursor, int turn) {
  for (int i = 0; *cursor != 0 && i < 64; ++i) {
    const int kind = kKinds[(turn + i) % (sizeof kKinds / sizeof kKinds[0])];
    const WCHAR* before = cursor;
    union {
      int i;
      double d;
      char* s;
      WCHAR* w;
      void* a;
    } out{};
    const int result = _ui_value_codec(kind)->reader(&cursor, &out);
    if ((kind & UI_KIND_ARRAY) != 0) {
      if (result >= 0) _ui_parser_free_array(kind, out.a, result);
    } else if (result == 1 && kind == UI_KIND_ASCII) {
      freemem(_ui_parser_write_str(out.s));
      freemem(out.s);
    } else if (result == 1 && kind == UI_KIND_WCHAR) {
      freemem(_ui_parser_write_wstr(out.w));
      freemem(out.w);
    } else if (result == 1 && kind != UI_KIND_FLOAT) {
      WCHAR* text = _ui_parser_write_int(out.i);
      const WCHAR* again = text;
      int back = 0;
      if (_ui_parser_read_int(&again, &back) != 1 || back != out.i) std::abort();
      freemem(text);
    }
    if (cursor == before) break;
  }
}

void read_trail() {
  if (tc_open_input(g_file.c_str()) != 1) return;
  WCHAR* line = nullptr;
  for (int turn = 0; tc_next_line(&line) == 1; ++turn) {
    tc_tags_ready();
    const WCHAR* cursor = line;
    char *device = nullptr, *component = nullptr, *context = nullptr, *command = nullptr;
    int action = 0;
    if (line[0] == u'~' && parse_action(&cursor, &device, &component, &action, &context, &command) == 0) {
      for (char* p : {device, component, context, command}) freemem(p);
    }
    read_values(cursor, turn);
    freemem(line);
  }
  tc_close_input();
  for (int i = 0; i < TC_MAX_TAGS; ++i) tc_unregister_tag(i);
}

// Classes for the resource texts: id, class, attribute ids.
struct FuzzClass {
  const char* name;
  std::vector<int> ids;
  DBHandle key;
};
std::vector<FuzzClass> g_classes = {
    {"Dialog", {2, 752}, DB_HANDLE_ERROR},
    {"Layout", {25, 752}, DB_HANDLE_ERROR},
    {"PushButton", {2, 25, 5, 121, 252, 47, 463, 68, 67, 41}, DB_HANDLE_ERROR},
    {"PHolder", {13}, DB_HANDLE_ERROR},
    {"Tab", {68}, DB_HANDLE_ERROR},
};

int fuzz_class_count() { return static_cast<int>(g_classes.size()); }

int fuzz_class_get(int index, ui_res_class_entry* out) {
  if (index < 0 || index >= fuzz_class_count()) return 0;
  *out = {g_classes[static_cast<size_t>(index)].name, 0, g_classes[static_cast<size_t>(index)].key};
  return 1;
}

void setup_classes() {
  if (db_initialize(29) != 1 || _ui_krn_init_attr_db(DB_ROOT_KEY) != 0) std::abort();
  const DBHandle parent = db_add_subkey(DB_ROOT_KEY, "classes", DB_STORAGE_PLAIN);
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (FuzzClass& c : g_classes) {
    c.key = db_add_subkey(parent, c.name, DB_STORAGE_PLAIN);
    for (int id : c.ids) {
      int type = -1;
      for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r) {
        if (rows[r].id == id) type = rows[r].type;
      }
      const double zero = 0.0;
      if (db_add_value(c.key, id, type, type == DB_TYPE_FLOAT ? &zero : nullptr, 0) == DB_HANDLE_ERROR) std::abort();
    }
  }
  _ui_res_set_class_source({fuzz_class_count, fuzz_class_get});
}

// The text built into resource keys over the registered classes, then the
// resource deleted: nothing may stay behind.
void build_resource(const uint8_t* data, size_t size) {
  static ui_res_context ctx;
  _ui_res_set_class_source(_ui_res_kernel_class_source());
  ctx.file = "fuzz.res";
  const std::string text(reinterpret_cast<const char*>(data), size);
  const DBHandle key = mgr_parse_res_string("fuzz", text.c_str(), 0, &ctx);
  if (key != DB_HANDLE_ERROR) {
    const std::string name = db_key_name(key);
    if (_ui_msg_destroy_dialog_resource(name.c_str()) != 0) std::abort();
  }
  if (db_num_subkeys(_ui_mgr_get_resource_db()) != 0 || _ui_res_clusters_in_use(&ctx) != 0) std::abort();
  _ui_res_set_class_source({fuzz_class_count, fuzz_class_get});
}

void parse_resources(const uint8_t* data, size_t size, bool link) {
  static ui_res_context ctx;
  if (_ui_res_init_context(&ctx) != 0) std::abort();
  ctx.file = "fuzz.res";
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* cursor = text.c_str();
  int remaining = static_cast<int>(text.size());
  if (link) {
    // The file's trees linked into one, as a dialog is loaded.
    ui_res_node* tree = nullptr;
    const int result = _ui_parse_dialog("fuzz.res", "fuzz", text, &ctx, &tree, 1, 0);
    if ((result == 0) != (tree != nullptr)) std::abort();
    remaining = 0;
  }
  while (remaining > 0) {
    int failed = 0;
    const int before = remaining;
    const ui_res_node* node = _ui_parse_object(&cursor, &remaining, -1, &ctx, 1, &failed);
    if (remaining < 0 || remaining > before) std::abort();
    if (failed != 0 || node == nullptr) break;
  }
  _ui_res_reset_context(&ctx);
  if (_ui_res_clusters_in_use(&ctx) != 0 || !ctx.components.empty() || !ctx.strips.empty()) std::abort();
}

// ---- Playback against a fixture dialog ----------------------------------------
// A Dialog "dlg" with a push button "ok", a check button "check" and a list
// "list"; the classes read the standard data forms of their actions.

const void* fuzz_word(intptr_t v) { return reinterpret_cast<const void*>(v); }

void fuzz_add_value(DBHandle key, int id, const void* data) {
  int type = -1;
  if (_ui_krn_attr_type_number(id, &type) != 0) std::abort();
  if (db_value_by_name(key, id) == DB_HANDLE_ERROR && db_add_value(key, id, type, data, 0) == DB_HANDLE_ERROR) {
    std::abort();
  }
}

DBHandle fuzz_sub_component(DBHandle owner, const char* name, DBHandle class_key, int keyclass) {
  return db_copy_node(owner, name, keyclass, class_key);
}

int fuzz_read_data(DBHandle component, int action, const WCHAR** cursor) {
  switch (_ui_krn_get_class_id(component)) {
    case 3: return action == 4 ? _ui_trail_read_check_state(component, action, cursor) : 0;
    case 12: return action == 3 ? _ui_trail_read_menu_selection(component, action, cursor) : 0;
    case 4:
      if (action == 6) return _ui_trl_get_resize(component, action, cursor);
      if (action == 12) return _ui_trail_read_window_position(component, action, cursor);
      if (action == 25) return _ui_trail_read_minimize(component, action, cursor);
      return 0;
    default: return *cursor != nullptr && **cursor != 0 ? _ui_trail_read_class_action(component, action, cursor) : 0;
  }
}

int fuzz_class_setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b*, ui_instance_methods* m) {
  a->create_sub_component = fuzz_sub_component;
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(fuzz_read_data));
  const void* null_word = nullptr;
  fuzz_add_value(class_key, 2, u"");
  for (int on : {3, 5}) fuzz_add_value(class_key, on, fuzz_word(1));
  for (int zero : {42, 518, 115, 70, 71, 188, 189}) fuzz_add_value(class_key, zero, fuzz_word(0));
  for (int none : {262, 273, 739, 266}) fuzz_add_value(class_key, none, &null_word);
  for (int text : {261, 272}) fuzz_add_value(class_key, text, "");
  fuzz_add_value(class_key, 276, nullptr);
  const int id = _ui_krn_get_class_id(class_key);
  if (id == 12) {
    for (int names : {67, 72, 73}) fuzz_add_value(class_key, names, nullptr);
    fuzz_add_value(class_key, 346, "");
    for (int zero : {347, 478}) fuzz_add_value(class_key, zero, fuzz_word(0));
  }
  if (id == 3) {
    fuzz_add_value(class_key, 31, fuzz_word(0));
    fuzz_add_value(class_key, 50, fuzz_word(1));
  }
  if (id == 4) {
    fuzz_add_value(class_key, 16, fuzz_word(1));
    fuzz_add_value(class_key, 203, fuzz_word(1));
    for (int zero : {21, 22, 148, 169}) fuzz_add_value(class_key, zero, fuzz_word(0));
  }
  if (id == 4 || id == 11 || id == 0) {
    for (int zero : {549, 129, 743, 147}) fuzz_add_value(class_key, zero, fuzz_word(0));
    for (int none : {459, 446, 157}) fuzz_add_value(class_key, none, fuzz_word(static_cast<int>(DB_HANDLE_ERROR)));
    fuzz_add_value(class_key, 752, &null_word);
    fuzz_add_value(class_key, 265, "");
  }
  return 0;
}

DBHandle fuzz_add(DBHandle parent, const char* name, const char* class_name) {
  std::vector<intptr_t> words{0};
  ui_arg_cursor cursor(words.data());
  const DBHandle made = _ui_krn_vadd_component(parent, name, class_name, &cursor);
  if (made == DB_HANDLE_ERROR) std::abort();
  return made;
}

// The end of the trail goes back to the fuzzer instead of ending the process.
void* fuzz_trail_end(void*, void*) { return nullptr; }

void setup_dialog() {
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  if (_ui_mgr_init(ui) != 0 || _ui_krn_global_device_hash_init() != 0) std::abort();
  _ui_krn_set_class_parent(db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN));
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, fuzz_class_setup);
  if (_ui_krn_init_classes() != 0) std::abort();
  const struct {
    int class_id;
    std::vector<int> actions;
  } traced[] = {{4, {57, 6, 12, 25, 4}}, {20, {4, 3}}, {3, {4}}, {12, {3, 4}}};
  for (const auto& t : traced) {
    if (_ui_krn_set_trail_actions(_ui_krn_class_key_by_id(t.class_id), t.actions.data(),
                                  static_cast<int>(t.actions.size())) != 0) {
      std::abort();
    }
  }
  const DBHandle dlg = fuzz_add(_ui_krn_get_desktop(), "dlg", "Dialog");
  const DBHandle layout = fuzz_add(dlg, "layout", "Layout");
  fuzz_add(layout, "ok", "PushButton");
  fuzz_add(layout, "check", "CheckButton");
  fuzz_add(layout, "list", "List");
  if (_ui_krn_global_add_action(56, fuzz_trail_end, nullptr, nullptr) != 0) std::abort();
}

void play_trail(bool class_action) {
  _ui_trail_reset();
  _ui_trail_set_output(0);
  if (class_action) {
    const int attributes[] = {115, 2};
    _ui_trail_register_class_action(20, 4, 2, attributes);
  }
  if (_ui_trail_set_input_file(g_file.c_str()) != 0) return;
  for (int i = 0; i < 256 && _ui_is_reading_trail() != 0; ++i) {
    DBHandle component = DB_HANDLE_ERROR;
    int action = 0;
    uiCmdCommand* command = nullptr;
    uiCmdContext* context = nullptr;
    uiCmdValue value{};
    if (_ui_trail_play_next(&component, &action, &command, &context, &value) == 1) {
      _ui_krn_callback_regardless(component, action, context, command, &value, 1, 0);
    }
    _uicmd_value_free(&value);
    while (_ui_queued_action_count() > 0) _ui_process_queued_action();
  }
  tc_close_input();
  for (int i = 0; i < TC_MAX_TAGS; ++i) tc_unregister_tag(i);
}

// ---- Compiled images ------------------------------------------------------------

void free_layouts(DBHandle key) {
  if (db_value_by_name(key, 752) != DB_HANDLE_ERROR) {
    ui_grid_t* grid = nullptr;
    db_retrieve_value(db_value_by_name(key, 752), &grid);
    _ui_grid_free(&grid);
  }
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) free_layouts(c);
}

void read_compiled(const uint8_t* data, size_t size, bool placeholder) {
  if (size == 0 || size > static_cast<size_t>(UI_COMPILED_IMAGE_MAX)) return;
  const DBHandle root = placeholder ? _ui_mgr_get_pholder_db() : _ui_mgr_get_resource_db();
  const std::vector<uint8_t> image(data, data + size);
  const DBHandle key = _ui_read_compiled_image(image.data(), static_cast<int>(size), root, "fuzz", placeholder ? 1 : 0);
  if (key == DB_HANDLE_ERROR) {
    // A failed read leaves nothing behind.
    if (db_subkey_by_name(root, "fuzz") != DB_HANDLE_ERROR) std::abort();
    return;
  }
  uint8_t* again = nullptr;
  int length = 0;
  if (_ui_write_compiled_image(key, placeholder ? 1 : 0, nullptr, 0, &again, &length) == 0) freemem(again);
  free_layouts(key);
  db_del_key(key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  i18n_static_start();
  // Wait reports of lines whose tags are not ready go to standard output;
  // the fuzzer reports on the error stream.
  if (plat::reopen_stream("/dev/null", "w", stdout) == nullptr) std::abort();
  ui_platform_upcalls quiet{};
  quiet._ui_getenv_hidden = quiet_options;
  ui_platform_upcalls_install(quiet);
  std::error_code ec;
  g_dir = (std::filesystem::temp_directory_path(ec) / ("uir_readers_fuzz." + std::to_string(GetCurrentProcessId())))
              .string();
  std::filesystem::remove_all(g_dir, ec);
  if (ec || !std::filesystem::create_directory(g_dir, ec)) std::abort();
  g_file = g_dir + "/input.txt";
  setup_classes();
  setup_dialog();
  _ui_compiled_install();
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 8) != 0) {
    read_compiled(data + 1, size - 1, (data[0] & 1) != 0);
    return 0;
  }
  if ((data[0] & 2) != 0) {
    if ((data[0] & 5) == 5) {
      build_resource(data + 1, size - 1);
    } else {
      parse_resources(data + 1, size - 1, (data[0] & 1) != 0);
    }
    return 0;
  }
  if (!write_input(data + 1, size - 1)) return 0;
  // Trail files, with or without playback's comment handler.
  tc_set_comment_handler((data[0] & 1) != 0 ? count_comment : nullptr);
  read_trail();
  play_trail((data[0] & 4) != 0);
  return 0;
}
