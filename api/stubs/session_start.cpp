// The session start and end called back by the CAD application, the state
// they keep and the client's text paths derived from the peer's text root.
#include "zelstubs/zel_session_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coreservices/coreutil.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/lang.h"
#include "intl/conv.h"
#include "plat/file.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr.h"
#include "zelstubs/zel_session_api.h"

namespace {

constexpr int kPathChars = 260;
constexpr int kLanguageGate = 189648;
constexpr int kNoLanguage = -2;
constexpr int kInvalidDir = -15;

int g_last_status = 0;
char* g_last_version = nullptr;
int g_word_size_relation = 0;
int g_peer_run_mode = 0;
int g_ready = 0;

char16_t g_exe_path[kPathChars];
char16_t g_text_root[kPathChars];
char16_t g_text_dir[kPathChars];
char16_t g_menus_dir[kPathChars];
char16_t g_resource_dir[kPathChars];

// A wide base and a narrow tail joined into a path buffer; false (the
// buffer cut) when they do not fit.
bool start_path(char16_t* out, const char16_t* base, const char* tail) {
  int at = 0;
  bool fits = true;
  for (const char16_t* c = base; c != nullptr && *c != 0; ++c) {
    if (at == kPathChars - 1) fits = false;
    if (fits) out[at++] = *c;
  }
  for (const char* c = tail; *c != 0 && fits; ++c) {
    if (at == kPathChars - 1) fits = false;
    if (fits) out[at++] = static_cast<unsigned char>(*c);
  }
  out[at] = 0;
  return fits;
}

bool start_is_directory(const char16_t* path) {
  const DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "<root>/text/<name of language>" when that directory exists.
bool start_language_dir(char16_t* out, int language) {
  const lang_locale_row* row = lang_locale_entry(language);
  if (row == nullptr || row->name[0] == 0) return false;
  char tail[96];
  std::snprintf(tail, sizeof tail, "/text/%s", row->name);
  return start_path(out, g_text_root, tail) && start_is_directory(out);
}

int start_word_size_relation(int peer) { return peer > 32 ? 3 : peer < 32 ? 1 : 2; }

int start_transcode_entry() { return get_cur_frnpgm_transcode(); }
int start_version_entry() { return get_cur_frnpgm_version(); }

}  // namespace

int user_initialize_status() { return g_last_status; }
void clear_user_initialize_status() { g_last_status = 0; }
const char* user_initialize_version() { return g_last_version; }

void set_peer_word_size_relation(int relation) { g_word_size_relation = relation; }
int peer_word_size_relation() { return g_word_size_relation; }
int peer_word_size_is_smaller() { return g_word_size_relation == 1 ? 1 : 0; }

void set_frnpgm_ready(int flag) { g_ready = flag; }
int get_frnpgm_ready() { return g_ready; }

const char16_t* get_frnpgm_text_dir() { return g_text_dir; }
const char16_t* get_frnpgm_menus_dir() { return g_menus_dir; }
const char16_t* get_frnpgm_resource_dir() { return g_resource_dir; }
const char16_t* get_frnpgm_text_root() { return g_text_root; }
const char16_t* get_frnpgm_exe_path() { return g_exe_path; }

int sync_unicode_mode() {
  int enabled = 1;
  const int status = ZelToolkitUnicodeencodingIsEnabled(&enabled);
  if (status == 0 && enabled == 0) btk_unicode_disable();
  return status;
}

int sync_run_mode() {
  int mode = 0;
  if (ZelRunmodeGet(&mode) != 0) return -1;
  set_run_mode(mode);
  g_peer_run_mode = mode != 0 ? 1 : 0;
  return 0;
}

int peer_run_mode_set() { return g_peer_run_mode; }

int set_frnpgm_text_paths(const char16_t* exe_path, const char16_t* text_root, int language) {
  bool fits = start_path(g_text_root, text_root, "");
  fits = start_path(g_exe_path, exe_path, "") && fits;
  if (language == kNoLanguage) return fits ? 1 : kInvalidDir;
  char16_t lang_dir[kPathChars];
  char16_t help_dir[kPathChars];
  if (!fits) {
  } else if (start_language_dir(lang_dir, language) || start_language_dir(lang_dir, 6)) {
    fits = start_path(g_text_dir, lang_dir, "") && start_path(g_menus_dir, lang_dir, "/menus") &&
           start_path(help_dir, lang_dir, "/fullhelp") && start_path(g_resource_dir, lang_dir, "/resource");
  } else {
    fits = start_path(g_text_dir, g_text_root, "/text") && start_path(g_menus_dir, g_text_root, "/text/menus") &&
           start_path(help_dir, g_text_root, "/fullhelp") && start_path(g_resource_dir, g_text_root, "/text/resource");
  }
  // A root whose directories would be cut derives none.
  if (!fits) {
    g_text_dir[0] = g_menus_dir[0] = g_resource_dir[0] = 0;
    return kInvalidDir;
  }
  set_search_path(SEARCH_PATH_TEXT, g_text_dir);
  set_search_path(SEARCH_PATH_MENUS, g_menus_dir);
  set_search_path(SEARCH_PATH_FULLHELP, help_dir);
  set_search_path(SEARCH_PATH_RESOURCE, g_resource_dir);
  return ZelUIResourcepathStore(g_resource_dir) == 0 ? 1 : 0;
}

int app_set_compat_info(int port) {
  peer_handle caller{};
  if (!get_handle_to_last_caller(&caller)) return 0;
  int version = -1;
  if (!get_peer_comm_version(caller, &version)) return 0;
  if (version != 0) return 1;
  if (!set_peer_type(caller, 5)) return 0;
  return set_peer_compat_info(caller, 1, port) ? 1 : 0;
}

int app_user_initialize(int, char**, const char*, const char*, char16_t*) { return 0; }
int app_user_terminate() { return 0; }

client_to_server_out16* user_initialize(client_to_server_in16* request) {
  static client_to_server_out16 descriptor;
  static user_initialize_result result;
  if (!zel_is_bound("get_cur_frnpgm_transcode")) {
    zel_bind("get_cur_frnpgm_transcode", reinterpret_cast<zel_function>(start_transcode_entry));
  }
  if (!zel_is_bound("get_cur_frnpgm_version")) {
    zel_bind("get_cur_frnpgm_version", reinterpret_cast<zel_function>(start_version_entry));
  }
  int status = 0;
  peer_handle caller{};
  get_handle_to_last_caller(&caller);
  set_current_caller(caller, 0);
  descriptor = client_to_server_out16{};
  descriptor.record = &result;
  result.text[0] = 0;

  const auto* args = static_cast<const user_initialize_args*>(request->record);
  const char* version = args->version != nullptr ? args->version : "";
  const char* build = args->build != nullptr ? args->build : "";
  std::free(g_last_version);
  g_last_version = static_cast<char*>(std::malloc(std::strlen(version) + 1));
  if (g_last_version != nullptr) std::strcpy(g_last_version, version);
  store_peer_version_text(version, build);
  zeldev_pass_version_info(get_cur_frnpgm_version());

  int count = args->count;
  char** arguments = args->arguments;
  const bool async = get_rpc_entry_async_flag(0) != 0;
  if (async) {
    const int mine = btk_unicode_enabled();
    int peer = 0;
    status = ZelTK_AppUnicodeencoding_Set(mine, &peer, &count, &arguments);
    if (peer == mine) {
      count = args->count;
      arguments = args->arguments;
    }
  } else {
    status = sync_unicode_mode();
  }
  if (status == 0) {
    char16_t first[kPathChars] = {};
    char16_t second[kPathChars] = {};
    char16_t exe[kPathChars] = {};
    char16_t root[kPathChars] = {};
    int first_int = 0;
    int second_int = 0;
    zeldev_pass_zeldevdat_info(first, second, exe, root, &first_int, &second_int);
    status = tk_uinit_VersionSkewCheck(nullptr, first, result.text);
    if (status == 0) {
      int peer_size = 32;
      ZelWordsizeSwap(32, &peer_size);
      set_peer_word_size_relation(start_word_size_relation(peer_size));
      if (async) {
        char host[kPathChars] = {};
        int compatibility = 0;
        get_zeld_port_info(host, sizeof host, &compatibility);
        if (app_set_compat_info(compatibility) == 0) status = -1;
      }
    }
    if (status == 0) {
      const int language = version_info_code() >= kLanguageGate ? zel_get_language() : kNoLanguage;
      set_frnpgm_text_paths(exe, root, language);
      set_frnpgm_ready(1);
      status = sync_run_mode();
    }
    if (status == 0) {
      char* display = nullptr;
      const bool have_display = ZelvoDisplayversionGet(&display) == 0;
      status = app_user_initialize(count, arguments, have_display && display != nullptr ? display : version,
                                   build, result.text);
      // The text came from the record routine's allocator: it releases it.
      ZelvoDisplayversionGet_out obtained{0, display};
      xdr_ZelvoDisplayversionGet_out(zel_xdr_free_stream(), &obtained);
    }
  }
  g_last_status = status;
  result.status = status;
  return &descriptor;
}

void user_terminate(client_to_server_in16*) {
  static client_to_server_out16 descriptor;
  static user_initialize_result result;
  descriptor = client_to_server_out16{};
  descriptor.record = &result;
  comm_layer_shutdown();
  std::exit(0);
}
