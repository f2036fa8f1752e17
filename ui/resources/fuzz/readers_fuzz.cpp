// libFuzzer target for the readers of the resources. The first byte chooses
// the reader; the rest is its input. Trail files: the input is written to a
// file and read through the coordinator line by line; each line's head is
// parsed and the rest read as values, the kinds taken in turn. Integers
// read are written again and must read back the same. Resource texts: the
// input is parsed object after object into a context on a few classes
// (with bit 0 of the first byte: parsed and linked as a dialog's file);
// after the reset nothing may be left in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "intl/i18n.h"
#include "plat/process.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"
#include "uikernel/neighbours.h"
#include "uiresources/reslink.h"
#include "uiresources/restext.h"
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
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  i18n_static_start();
  // Wait reports of lines whose tags are not ready go to standard output;
  // the fuzzer reports on the error stream.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  ui_platform_neighbour quiet{};
  quiet._ui_getenv_hidden = quiet_options;
  ui_platform_neighbour_install(quiet);
  std::error_code ec;
  g_dir = (std::filesystem::temp_directory_path(ec) / ("uir_readers_fuzz." + std::to_string(GetCurrentProcessId())))
              .string();
  std::filesystem::remove_all(g_dir, ec);
  if (ec || !std::filesystem::create_directory(g_dir, ec)) std::abort();
  g_file = g_dir + "/input.txt";
  setup_classes();
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 2) != 0) {
    parse_resources(data + 1, size - 1, (data[0] & 1) != 0);
    return 0;
  }
  if (!write_input(data + 1, size - 1)) return 0;
  // Trail files, with or without playback's comment handler.
  tc_set_comment_handler((data[0] & 1) != 0 ? count_comment : nullptr);
  read_trail();
  return 0;
}
