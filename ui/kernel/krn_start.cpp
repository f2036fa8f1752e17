// The toolkit's start in two stages and its end, the command-line options,
// the display type and the thread-safe API switch.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/buildinfo.h"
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
#include "uikernel/attrcore.h"
#include "uikernel/neighbours.h"
#include "uikernel/uimsg.h"
#include "uiresources/actions.h"
#include "uiresources/event_loop.h"
#include "uiresources/global_seams.h"
#include "uiresources/respath.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "uiresources/uint.h"
#include "uiresources/winlayer.h"

namespace {

int g_display_type = -1;
int g_sysdep_index = -1;
int g_closed = 1;
int g_terminating = 0;
DWORD g_first_owner = 0;
int g_first_owner_taken = 0;
DWORD g_owner = static_cast<DWORD>(-1);
int g_thread_safe = 0;

int start_stage_ok() { return 0; }
int stage_kernel_ok(DBHandle /*ui*/) { return 0; }
int stage_trail_input(const char* file) { return uig_trail_set_input_file(file); }
int stage_trail_output_file(const char* file) { return uig_trail_set_output_file(file); }
int stage_trail_output(const char* app_name) {
  WCHAR* wide = str_to_wstr_dup(app_name);
  _ui_trail_start_output(wide);
  freemem(wide);
  return 0;
}
void stage_output_switch(int on) { uig_trail_set_output_enabled(on); }
void stage_primary_monitor(int* x, int* y, int* width, int* height) {
  *x = 0;
  *y = 0;
  *width = GetSystemMetrics(0);
  *height = GetSystemMetrics(1);
}

constexpr ui_start_stages kStagesNeutral = {
    start_stage_ok,    stage_kernel_ok,         start_stage_ok,     start_stage_ok,      start_stage_ok,
    start_stage_ok,    start_stage_ok,          start_stage_ok,     start_stage_ok,      start_stage_ok,
    start_stage_ok,    start_stage_ok,          stage_trail_input,  stage_trail_output_file,
    stage_trail_output, stage_output_switch,    _ui_krn_terminate,  stage_primary_monitor};
ui_start_stages g_stages = kStagesNeutral;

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
    case 2: return _uint_open(argc, argv, class_name);
    default: return -1;
  }
}
int sysdep_init() { return g_display_type == 0 || g_display_type == 2 ? 0 : -1; }
int sysdep_terminate() {
  switch (g_display_type) {
    case 0: return 0;
    case 2: return _uint_close();
    default: return -1;
  }
}

void start_report(const char* text) { _ui_msg_error(UI_MSG_INTERNAL, "%s", text); }

}  // namespace

ui_start_stages ui_start_stages_install(const ui_start_stages& table) {
  const ui_start_stages before = g_stages;
  g_stages = table;
#define UI_STAGE_DEFAULT(field) \
  if (g_stages.field == nullptr) g_stages.field = kStagesNeutral.field;
  UI_STAGE_DEFAULT(display_init) UI_STAGE_DEFAULT(kernel_start) UI_STAGE_DEFAULT(timers_start)
  UI_STAGE_DEFAULT(timers_stop) UI_STAGE_DEFAULT(colors_init) UI_STAGE_DEFAULT(images_init)
  UI_STAGE_DEFAULT(images_stop) UI_STAGE_DEFAULT(fonts_init) UI_STAGE_DEFAULT(fonts_stop)
  UI_STAGE_DEFAULT(help_init) UI_STAGE_DEFAULT(help_stop) UI_STAGE_DEFAULT(style_init)
  UI_STAGE_DEFAULT(trail_start_input) UI_STAGE_DEFAULT(trail_set_output_file)
  UI_STAGE_DEFAULT(trail_start_output) UI_STAGE_DEFAULT(trail_set_output)
  UI_STAGE_DEFAULT(destroy_devices) UI_STAGE_DEFAULT(primary_monitor)
#undef UI_STAGE_DEFAULT
  return before;
}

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
        if (g_stages.trail_start_input(value.c_str()) != 0) {
          _ui_msg_error(UI_MSG_USER, "Can not open trail file '%s'", value.c_str());
          return -1;
        }
      } else if (g_stages.trail_set_output_file(value.c_str()) != 0) {
        _ui_msg_error(UI_MSG_USER, "Can not open output trail file '%s'", value.c_str());
        return -1;
      }
      continue;
    }
    if (std::strcmp(arg, "-uinolog") == 0) {
      start_remove_args(argc, argv, i, 1);
      g_stages.trail_set_output(0);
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
      _ui_create_search_path(1, folders);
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
  _uint_set_main_thread_id(GetCurrentThreadId());
  _ui_krn_install_loop_seams();
  _ui_trail_install_global_seams();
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
  if (g_stages.display_init() == -1) {
    start_report("Failed to initialize display");
    return -1;
  }
  const DBHandle ui = _ui_db_start();
  if (ui == DB_HANDLE_ERROR || g_stages.kernel_start(ui) == -1) {
    start_report("Failed to initialize kernel");
    return -1;
  }
  const int timers = g_stages.timers_start();
  if (timers == -1) {
    start_report("Failed to initialize timers");
    return -1;
  }
  // The trail's wake-up reaches the main thread in both display types.
  main_thread_set_wakeup(_uint_wake_main_thread);
  std::string variable = app_name != nullptr && *app_name != '\0' ? app_name : "ZEL";
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  variable += "_DIRECTORY";
  if (_ui_getenv_hidden(variable.c_str()) == nullptr) {
    _ui_msg_error(UI_MSG_USER, "system resource directory variable %.259s not set", variable.c_str());
    return timers;
  }
  _ui_search_path_init();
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
      {g_stages.colors_init, "Failed to initialize colors"},
      {g_stages.images_init, "Failed to initialize images"},
      {g_stages.fonts_init, "Failed to initialize fonts"},
      {g_stages.help_init, "Failed to initialize help text"},
      {g_stages.style_init, "Failed to initialize style manager"},
  };
  for (const Stage& s : stages) {
    if (s.run() == -1) {
      start_report(s.failure);
      return -1;
    }
  }
  const int trail = g_stages.trail_start_output(app_name != nullptr ? app_name : "");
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
  g_stages.primary_monitor(&x, &y, &w, &h);
  _ui_msg_info(UI_MSG_INTERNAL, "Using primary display (%d,%d) %dx%d", x, y, w, h);
  g_closed = 0;
  return trail;
}

int _ui_terminate() {
  if (g_closed != 0 || g_terminating != 0) return 0;
  g_terminating = 1;
  g_stages.destroy_devices();
  struct Stage {
    int (*run)();
    const char* failure;
  };
  const Stage stages[] = {
      {g_stages.timers_stop, "Failed to destroy timers"},
      {g_stages.fonts_stop, "Failed to destroy fonts"},
      {g_stages.images_stop, "Failed to destroy images"},
  };
  for (const Stage& s : stages) {
    if (s.run() == -1) start_report(s.failure);
  }
  const int help = g_stages.help_stop();
  if (help == -1) start_report("Failed to destroy help text");
  _ui_search_path_reset();
  _ui_krn_loop_reset();
  if (sysdep_terminate() == -1) start_report("Failed to destroy system dependent layer");
  db_terminate();
  g_terminating = 0;
  g_closed = 1;
  return help;
}

void _ui_terminate_at_exit() { _ui_terminate(); }

namespace {
int seam_display_type() { return g_display_type; }
int seam_set_display_type(int type) { return _ui_set_display_type(type); }
int seam_thread_safe() { return g_thread_safe; }
int seam_set_thread_safe(int on) {
  _uint_set_thread_safe_api(on);
  return 0;
}
void* seam_get_instance() { return _uint_get_instance(); }
void seam_set_instance(void* instance) { _uint_set_instance(static_cast<HINSTANCE>(instance)); }
int seam_idle_delay() { return _ui_krn_get_idle_delay(); }
int seam_palette_update() { return _ui_krn_get_palette_update(); }
}  // namespace

void _ui_krn_install_loop_seams() {
  ui_global_seams table{};
  table.display_type = seam_display_type;
  table.set_display_type = seam_set_display_type;
  table.thread_safe_api = seam_thread_safe;
  table.set_thread_safe_api = seam_set_thread_safe;
  table.get_instance = seam_get_instance;
  table.set_instance = seam_set_instance;
  table.idle_delay = seam_idle_delay;
  table.set_idle_delay = _ui_krn_set_idle_delay;
  table.palette_update = seam_palette_update;
  table.set_palette_update = _ui_krn_set_palette_update;
  // Entries of other owners stay as they are.
  ui_global_seams current = ui_global_seams_install(table);
  current.display_type = table.display_type;
  current.set_display_type = table.set_display_type;
  current.thread_safe_api = table.thread_safe_api;
  current.set_thread_safe_api = table.set_thread_safe_api;
  current.get_instance = table.get_instance;
  current.set_instance = table.set_instance;
  current.idle_delay = table.idle_delay;
  current.set_idle_delay = table.set_idle_delay;
  current.palette_update = table.palette_update;
  current.set_palette_update = table.set_palette_update;
  ui_global_seams_install(current);
}
