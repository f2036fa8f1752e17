// The toolkit's start in two stages and its end, the command-line options,
// the display type and the thread-safe API switch.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/buildinfo.h"
#include "coreservices/names.h"
#include "coreservices/runmode.h"
#include "ctwcfun/lang.h"
#include "ctwcfun/oldconv.h"
#include "ctwcfun/systime.h"
#include "plat/dir.h"
#include "plat/file.h"
#include "plat/module.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/layers.h"
#include "uikernel/main_thread.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"

namespace {

int g_display_type = -1;
int g_sysdep_index = -1;
int g_closed = 1;
int g_terminating = 0;
DWORD g_first_owner = 0;
int g_first_owner_taken = 0;
DWORD g_owner = static_cast<DWORD>(-1);
int g_thread_safe = 0;

// An option's value begins with one of the letters (either case).
bool start_option_begins(const char* name, char letter) {
  const char* v = _ui_getenv_hidden(name);
  return v != nullptr && std::toupper(static_cast<unsigned char>(v[0])) == letter;
}

// Removes count arguments at index i, moving the rest down.
void start_remove_args(int* argc, char** argv, int i, int count) {
  for (int k = i; k + count <= *argc; ++k) argv[k] = argv[k + count];
  *argc -= count;
}

// The system-dependent rows: open, init, terminate.
int sysdep_open(int* argc, char** argv, const char* class_name) {
  switch (g_display_type) {
    case 0: return 0;
    case 2: return uiw_open(argc, argv, class_name);
    default: return -1;
  }
}
int sysdep_init() { return g_display_type == 0 || g_display_type == 2 ? 0 : -1; }
int sysdep_terminate() {
  switch (g_display_type) {
    case 0: return 0;
    case 2: return uiw_close();
    default: return -1;
  }
}

void start_report(const char* text) { _ui_msg_error(UI_MSG_INTERNAL, "%s", text); }

}  // namespace

// ---- Options ------------------------------------------------------------------------

int _ui_run_mode_value(const char* text) {
  // Letters as on a telephone keypad without Q and Z.
  static const char kKeypad[] = "22233344455566677778889999";
  int sign = 1;
  if (*text == '-') {
    sign = -1;
    ++text;
  }
  long long value = 0;
  for (; *text != '\0'; ++text) {
    const int c = std::toupper(static_cast<unsigned char>(*text));
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'Z' && c != 'Q' && c != 'Z') {
      digit = kKeypad[c - 'A'] - '0';
    }
    if (digit < 0) break;
    value = value * 10 + digit;
    // Far beyond any run mode: stop before the int overflows.
    if (value > 0x7FFFFFFF) break;
  }
  return static_cast<int>(sign * (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
}

int _ui_parse_options(int* argc, char** argv) {
  int i = 0;
  while (i < *argc) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < *argc;
    if (std::strcmp(arg, "-uitrail") == 0 || std::strcmp(arg, "-uitrailout") == 0 ||
        std::strcmp(arg, "-uirunmode") == 0) {
      if (!has_value) {
        start_remove_args(argc, argv, i, 1);
        continue;
      }
      const std::string value = argv[i + 1];
      start_remove_args(argc, argv, i, 2);
      if (std::strcmp(arg, "-uirunmode") == 0) {
        set_run_mode(_ui_run_mode_value(value.c_str()));
      } else if (std::strcmp(arg, "-uitrail") == 0) {
        if (ui_start_upcalls_current().trail_start_input(value.c_str()) != 0) {
          _ui_msg_error(UI_MSG_USER, "Can not open trail file '%s'", value.c_str());
          return -1;
        }
      } else if (ui_start_upcalls_current().trail_set_output_file(value.c_str()) != 0) {
        _ui_msg_error(UI_MSG_USER, "Can not open output trail file '%s'", value.c_str());
        return -1;
      }
      continue;
    }
    if (std::strcmp(arg, "-uinolog") == 0) {
      start_remove_args(argc, argv, i, 1);
      ui_start_upcalls_current().trail_set_output(0);
      continue;
    }
    if (std::strcmp(arg, "-nographics") == 0) {
      start_remove_args(argc, argv, i, 1);
      g_display_type = 0;
      continue;
    }
    ++i;
  }
  return 0;
}

// ---- Switches -----------------------------------------------------------------------

int _ui_display_type() { return g_display_type; }
int _ui_set_display_type(int type) {
  g_display_type = type != 0 ? 2 : 0;
  return 0;
}
int _ui_sysdep_index() { return g_sysdep_index; }
int _ui_set_windowless(int on) {
  g_sysdep_index = on != 0 && g_display_type != 0 ? 4 : g_display_type;
  return 0;
}
int _ui_is_closed() { return g_closed; }

int _ui_thread_safe_api_on() { return g_thread_safe; }
DWORD _ui_thread_id() { return g_thread_safe != 0 ? GetCurrentThreadId() : static_cast<DWORD>(-1); }
int _uint_set_thread_safe_api(int on) {
  const int before = g_thread_safe;
  on = on != 0 ? 1 : 0;
  if (on == before) return before;
  if (g_first_owner_taken == 0) {
    g_first_owner = GetCurrentThreadId();
    g_first_owner_taken = 1;
  }
  g_thread_safe = on;
  g_owner = on != 0 ? g_first_owner : static_cast<DWORD>(-1);
  _ui_msg_info(UI_MSG_INTERNAL, "%ssing thread-safe API", on != 0 ? "U" : "Not u");
  return before;
}
int _ui_in_ui_thread() { return _ui_thread_id() == g_owner ? 1 : 0; }

int _ui_get_attr_debug() { return _ui_krn_get_attr_debug(); }
int _ui_set_attr_debug(int on) {
  const int before = _ui_krn_get_attr_debug();
  _ui_krn_set_attr_debug(on);
  return before;
}

// ---- Start --------------------------------------------------------------------------

DBHandle _ui_db_start() {
  if (db_initialize(29) != 1) return DB_HANDLE_ERROR;
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  return db_key_is_valid(ui) != 0 ? ui : DB_HANDLE_ERROR;
}

int _ui_krn_init(DBHandle ui) {
  const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
  const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
  const DBHandle components = db_add_subkey(ui, "UI_COMPONENT_DB", DB_STORAGE_PLAIN);
  if (classes == DB_HANDLE_ERROR || kernel == DB_HANDLE_ERROR || components == DB_HANDLE_ERROR) return -1;
  _ui_krn_set_class_parent(classes);
  if (_ui_krn_init_attr_db(ui) != 0 || _ui_krn_init_font_db(kernel) != 0 || _ui_krn_init_color_db(kernel) != 0 ||
      _ui_krn_init_image_db(kernel) != 0 || uires_mgr_init(components) != 0 ||
      _ui_krn_global_device_hash_init() != 0) {
    return -1;
  }
  return _ui_krn_init_classes();
}

int _ui_load_extensions() {
  const char* dir = _ui_getenv_hidden("UI_EXTENSIONS_DIR");
  if (dir == nullptr) return 0;
  const DWORD attrs = GetFileAttributesA(dir);
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) return 0;
  WIN32_FIND_DATAA entry{};
  const std::string base = std::string(dir) + "/";
  HANDLE find = FindFirstFileA((base + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    std::string library =
        base + name + "/bin/" + zel_machine_type_name(zel_machine_type()) + "/obj/" + name;
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES) library.clear();
    const std::string resources = base + name + "/text/compiled_resource";
    const DWORD res_attrs = GetFileAttributesA(resources.c_str());
    if (res_attrs != INVALID_FILE_ATTRIBUTES && (res_attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      const char* folders[] = {resources.c_str()};
      uires_create_search_path(1, folders);
    }
    if (library.empty()) continue;
    HMODULE module = LoadLibraryA(library.c_str());
    if (module == nullptr) continue;
    const std::string entry_name = name + "_register";
    if (FARPROC reg = GetProcAddress(module, entry_name.c_str()); reg != nullptr) {
      reinterpret_cast<void (*)()>(reg)();
    }
  } while (FindNextFileA(find, &entry) != FALSE);
  FindClose(find);
  return 0;
}

int _ui_initialize(int* argc, char** argv, const char* class_name, const char* app_name) {
  // The toolkit's millisecond clock counts from here.
  msec_since_start();
  // The kernel's own rows and those of every layer linked in go in place,
  // over any a test or an owner's withdrawal left there.
  _ui_krn_install_rows();
  ui_layers_install();
  uiw_set_main_thread_id(GetCurrentThreadId());
  _uint_set_thread_safe_api(start_option_begins("UI_THREAD_SAFE", 'F') ? 0 : 1);
  _ui_set_callback_trace(start_option_begins("UI_CALLBACK_TRACE", 'T') ? 1 : 0);
  _ui_set_attr_debug(start_option_begins("UI_ATTR_DEBUG", 'T') ? 1 : 0);
  if (g_display_type == -1) g_display_type = 2;
  g_sysdep_index = g_display_type != 0 && start_option_begins("UI_WINDOWLESS", 'T') ? 4 : g_display_type;
  // The language is determined on its first query.
  const int language = lang_current();
  const char* language_name = lang_locale_entry(language)->name;
  _ui_msg_info(UI_MSG_INTERNAL, "Using %s language environment",
               lang_is_generic(language) != 0 || *language_name == '\0' ? "generic" : language_name);
  _ui_msg_info(UI_MSG_INTERNAL, "Using %s character sets", "Unicode");
  const int opened = sysdep_open(argc, argv, class_name);
  if (opened != 0 || uiw_display_scale(100) == 0) {
    start_report("Failed to open system dependent level");
    // A scaling that leaves nothing to draw fails the start even when the
    // open itself went well.
    return opened != 0 ? opened : -1;
  }
  if (ui_start_upcalls_current().display_init() == -1) {
    start_report("Failed to initialize display");
    return -1;
  }
  const DBHandle ui = _ui_db_start();
  if (ui == DB_HANDLE_ERROR || _ui_krn_init(ui) == -1) {
    start_report("Failed to initialize kernel");
    return -1;
  }
  const int timers = ui_start_upcalls_current().timers_start();
  if (timers == -1) {
    start_report("Failed to initialize timers");
    return -1;
  }
  // The trail's wake-up reaches the main thread in both display types; other
  // threads call the back end's function itself, not the table's row.
  main_thread_set_wakeup(ui_window_upcalls_current().wake_main_thread);
  std::string variable = app_name != nullptr && *app_name != '\0' ? app_name : "ZEL";
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  variable += "_DIRECTORY";
  // The application's directory variable names the system directory, where
  // the resource search paths begin.
  zel_system_directory_init(app_name != nullptr && *app_name != '\0' ? app_name : nullptr);
  if (_ui_getenv_hidden(variable.c_str()) == nullptr) {
    _ui_msg_error(UI_MSG_USER, "system resource directory variable %.259s not set", variable.c_str());
    return timers;
  }
  uires_search_path_init();
  uiw_set_default_beep();
  _ui_load_extensions();
  return 0;
}

int _ui_open_application(const char* class_name, const char* app_name) {
  (void)class_name;
  if (g_closed == 0) return 0;
  struct Stage {
    int (*run)();
    const char* failure;
  };
  const Stage stages[] = {
      {sysdep_init, "Failed to initialize system dependent layer"},
      {ui_start_upcalls_current().colors_init, "Failed to initialize colors"},
      {ui_start_upcalls_current().images_init, "Failed to initialize images"},
      {ui_start_upcalls_current().fonts_init, "Failed to initialize fonts"},
      {ui_start_upcalls_current().help_init, "Failed to initialize help text"},
      {ui_start_upcalls_current().style_init, "Failed to initialize style manager"},
  };
  for (const Stage& s : stages) {
    if (s.run() == -1) {
      start_report(s.failure);
      return -1;
    }
  }
  const int trail = ui_start_upcalls_current().trail_start_output(app_name != nullptr ? app_name : "");
  if (trail == -1) {
    start_report("Failed to initialize trail file");
    return -1;
  }
  if (const char* close = _ui_getenv_hidden("UI_CLOSE_AT_EXIT"); close != nullptr) {
    std::string v = close;
    for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (v == "TRUE" || v == "YES" || v == "ON") {
      std::atexit(_ui_terminate_at_exit);
      _ui_msg_info(UI_MSG_INTERNAL, "Closing UI toolkit upon application exit");
    }
  }
  int x = 0, y = 0, w = 0, h = 0;
  ui_start_upcalls_current().primary_monitor(&x, &y, &w, &h);
  _ui_msg_info(UI_MSG_INTERNAL, "Using primary display (%d,%d) %dx%d", x, y, w, h);
  g_closed = 0;
  return trail;
}

int _ui_terminate() {
  if (g_closed != 0 || g_terminating != 0) return 0;
  g_terminating = 1;
  ui_start_upcalls_current().destroy_devices();
  struct Stage {
    int (*run)();
    const char* failure;
  };
  const Stage stages[] = {
      {ui_start_upcalls_current().timers_stop, "Failed to destroy timers"},
      {ui_start_upcalls_current().fonts_stop, "Failed to destroy fonts"},
      {ui_start_upcalls_current().images_stop, "Failed to destroy images"},
  };
  for (const Stage& s : stages) {
    if (s.run() == -1) start_report(s.failure);
  }
  const int help = ui_start_upcalls_current().help_stop();
  if (help == -1) start_report("Failed to destroy help text");
  uires_search_path_reset();
  _ui_krn_loop_reset();
  if (sysdep_terminate() == -1) start_report("Failed to destroy system dependent layer");
  // The kernel's start made the device hash; its table lives outside the database.
  _ui_krn_global_device_hash_free();
  db_terminate();
  g_terminating = 0;
  g_closed = 1;
  return help;
}

void _ui_terminate_at_exit() { _ui_terminate(); }

namespace {
int global_row_display_type() { return g_display_type; }
int global_row_set_display_type(int type) { return _ui_set_display_type(type); }
int global_row_thread_safe() { return g_thread_safe; }
int global_row_set_thread_safe(int on) {
  _uint_set_thread_safe_api(on);
  return 0;
}
void* global_row_get_instance() { return uiw_get_instance(); }
void global_row_set_instance(void* instance) { uiw_set_instance(static_cast<HINSTANCE>(instance)); }
int global_row_idle_delay() { return _ui_krn_get_idle_delay(); }
int global_row_palette_update() { return _ui_krn_get_palette_update(); }
}  // namespace

void _ui_krn_install_rows() {
  ui_global_upcalls rows{};
  rows.display_type = global_row_display_type;
  rows.set_display_type = global_row_set_display_type;
  rows.thread_safe_api = global_row_thread_safe;
  rows.set_thread_safe_api = global_row_set_thread_safe;
  rows.get_instance = global_row_get_instance;
  rows.set_instance = global_row_set_instance;
  rows.idle_delay = global_row_idle_delay;
  rows.set_idle_delay = _ui_krn_set_idle_delay;
  rows.palette_update = global_row_palette_update;
  rows.set_palette_update = _ui_krn_set_palette_update;
  // The default button: the kernel's parent dialog (0 when none) and press.
  rows.default_parent_dialog = [](DBHandle component) {
    const DBHandle dialog = _ui_default_parent_dialog(component);
    return dialog != 0 ? dialog : DB_HANDLE_ERROR;
  };
  rows.press_default_button = _ui_krn_press_default_button;
  ui_global_upcalls_install(rows);
  ui_tools_upcalls tools{};
  tools._ui_process_pending_changes = [] { _ui_process_pending_changes(); };
  ui_tools_upcalls_install(tools);
}
