// The client's side of a start of the CAD application: its text root, the
// serving side that the application calls back, the start argument, the
// start from an argument vector and the wait for the session start.
#include "zelstubs/zel_client_setup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctwcfun/lang.h"
#include "ctwcfun/oldconv.h"
#include "fileaccess/zfaname.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/process.h"
#include "plat/time.h"
#include "plat/sysinfo.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_mm_client.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_session_manager.h"
#include "zelstubs/zel_session_start.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

constexpr int kSetupPathChars = 260;
constexpr int kSetupArgsMax = ZEL_API_ARGS_SIZE_MAX;
constexpr int kSetupResultMax = ZEL_API_RESULT_SIZE_MAX;
constexpr int kSetupWaitDefault = 200;
constexpr int kSetupInvalidDir = -15;
// The release the record layouts follow for a start by kind.
constexpr int kSetupKindRelease = 30000;

char16_t g_setup_text_root[kSetupPathChars];

bool setup_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int setup_wait_seconds() {
  char text[32];
  const DWORD n = GetEnvironmentVariableA("WAIT_FRZELVO", text, sizeof text);
  if (n == 0 || n >= sizeof text) return kSetupWaitDefault;
  return std::atoi(text);
}

// The application with the start argument as its only argument, in the
// background; no shell sees the text root.
bool setup_run(const char* exe, const char* argument) {
  plat::ChildStart child;
  child.program = exe;
  child.search_path = std::strchr(exe, '/') == nullptr;
  child.args = {exe, argument};
  const long pid = plat::start_child(child);
  if (pid < 0) return false;
  plat::release_child(pid);
  return true;
}

// The connection's text root, kept by whoever connects to a running
// application.
char g_setup_connection_root[ZEL_START_ARG_SIZE];

// Call type 4 carries the session connection: function 3 opens it with the
// open request, function 4 closes it; neither answers with a record.
constexpr int kSetupConnectionType = 4;
constexpr int kSetupConnectionServiceType = 14;
constexpr int kSetupOpen = 3;
constexpr int kSetupClose = 4;

int setup_xdr_nothing(XDR*, void*) { return 1; }
zel_xdr_proc setup_connection_request(int function) {
  if (function == kSetupOpen) return xdr_session_open_request;
  return function == kSetupClose ? setup_xdr_nothing : nullptr;
}
zel_xdr_proc setup_connection_reply(int function) {
  return function == kSetupOpen || function == kSetupClose ? setup_xdr_nothing : nullptr;
}
// This side serves none of the connection's functions.
int setup_not_advertised(void* input, service_release_fn release, service_release_context* context, void**,
                         service_output_release**) {
  std::fputs("svczeldev- function not advertised \n", stderr);
  if (release != nullptr) release(input, context);
  return 0;
}
service_fn setup_connection_service(int) { return setup_not_advertised; }

// Registers once; a later set-up finds its own generators in place.
bool setup_register_connection() {
  const bool request = get_request_xdr_generator(kSetupConnectionType, 0) == setup_connection_request ||
                       register_xdr_gen_fcn_req(kSetupConnectionType, 0, setup_connection_request) == 1;
  const bool reply = get_reply_xdr_generator(kSetupConnectionType, 0) == setup_connection_reply ||
                     register_xdr_gen_fcn_reply(kSetupConnectionType, 0, setup_connection_reply) == 1;
  const bool service =
      service_fcn_generator(kSetupConnectionServiceType, 0) == setup_connection_service ||
      register_svc_gen_fcn(kSetupConnectionServiceType, 0, setup_connection_service) == 1;
  return request && reply && service;
}

// The serving side of type index 0 with the callback service: 1, or the
// set-up's status.
int setup_callback_service() {
  const callback_registry_entry entry =
      callback_registry_make(reinterpret_cast<void*>(user_initialize), nullptr);
  callback_registry_index(&entry);
  // The callbacks reach the session engine through the callback service.
  set_in_channel_dispatch(peer_dispatch_sunrpc_VER_2_0);
  return setup_serverside_rpc(0, callback_service_rows(), ZEL_CALLBACK_SERVICE_ROWS, api_args_dispatch,
                              api_result_dispatch, callback_args_dispatch, callback_result_dispatch, kSetupArgsMax,
                              kSetupResultMax, ZEL_CALLBACK_ARGS_SIZE, ZEL_CALLBACK_RESULT_SIZE, kTransientRequest, 0);
}

}  // namespace

int connect_setup_status(int status) {
  switch (status) {
    case 101: return -33;
    case 102: return -23;
    case 103: return -39;
    case 104: return -25;
    case 105: return -48;
    case 106: return -24;
    case 107: return -25;
    default: return -11;
  }
}

void set_connection_text_root(const char* root) {
  const size_t n = root != nullptr ? std::strlen(root) : 0;
  if (n >= sizeof g_setup_connection_root) return;
  std::memcpy(g_setup_connection_root, root != nullptr ? root : "", n);
  g_setup_connection_root[n] = 0;
}

int async_connect_setup(int) {
  // No other instance of this client is ever running, whatever its index.
  lang_determine_locale();
  if (str_to_wstr(g_setup_text_root, g_setup_connection_root) == nullptr) return ZEL_TK_BAD_INPUTS;
  if (!setup_register_connection()) return connect_setup_status(0);
  const int status = setup_callback_service();
  if (status != 1) return connect_setup_status(status);
  set_rpc_entry_async_flag(0, 1);
  return 0;
}

int normalize_text_path(const char* text_path, char* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  std::string text = text_path != nullptr ? text_path : "";
  size_t first = 0;
  while (first < text.size() && setup_blank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && setup_blank(text[last - 1])) --last;
  text = text.substr(first, last - first);
  if (text.empty()) {
    std::strcpy(out, ".");
    return 0;
  }
  if (text.size() >= kSetupPathChars) return kSetupInvalidDir;
  WCHAR wide[kSetupPathChars];
  if (str_to_wstr(wide, text.c_str()) == nullptr) return ZEL_TK_BAD_INPUTS;
  WCHAR absolute[kSetupPathChars];
  if (zfa_absolute_wname(wide, absolute) != 0) return kSetupInvalidDir;
  char native[4 * kSetupPathChars];
  if (wstr_to_str(native, absolute) == nullptr) return ZEL_TK_BAD_INPUTS;
  std::string root = native;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  // A path that names the text directory itself stands for its parent.
  const size_t slash = root.rfind('/');
  if (slash != std::string::npos && slash > 0 && root.size() - slash == 5) {
    std::string tail = root.substr(slash + 1);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == "text") root.erase(slash);
  }
  if (root.size() >= kSetupPathChars) return kSetupInvalidDir;
  std::strcpy(out, root.c_str());
  return 0;
}

const char16_t* client_text_root() { return g_setup_text_root; }

int set_client_text_root(const char* root) {
  if (root == nullptr || std::strlen(root) >= kSetupPathChars) return 0;
  WCHAR wide[kSetupPathChars];
  if (str_to_wstr(wide, root) == nullptr) return 0;
  std::memcpy(g_setup_text_root, wide, sizeof wide);
  return 1;
}

int async_start_setup(const char* text_path) {
  lang_determine_locale();
  char root[kSetupPathChars];
  if (normalize_text_path(text_path, root) != 0) return 0;
  if (str_to_wstr(g_setup_text_root, root) == nullptr) return 0;
  if (setup_callback_service() != 1) return 0;
  set_rpc_entry_async_flag(0, 1);
  return 1;
}

int make_rpc_start_arg(char* out) {
  if (out == nullptr) return ZEL_TK_BAD_INPUTS;
  out[0] = 0;
  if (get_rpc_entry_async_flag(0) == 0) return 0;
  char host[256] = "localhost";
  DWORD size = sizeof host;
  if (!GetComputerNameA(host, &size)) std::strcpy(host, "localhost");
  char root[4 * kSetupPathChars];
  if (wstr_to_str(root, g_setup_text_root) == nullptr) return ZEL_TK_BAD_INPUTS;
  const int n = std::snprintf(out, ZEL_START_ARG_SIZE, "-rpc:%s:%d:%s:-1", host, get_rpc_table_entry16(0)->program,
                              root);
  if (n < 0 || n >= ZEL_START_ARG_SIZE) {
    out[0] = 0;
    return kSetupInvalidDir;
  }
  return 0;
}

int wait_for_zelvo(int first) {
  const int seconds = setup_wait_seconds();
  const ULONGLONG start = GetTickCount64();
  set_frnpgm_ready(0);
  for (;;) {
    // An application started after us asks for its session first; one that
    // was there before gets our request again on every round.
    if (first == 0 && !fake_session_request()) return 0;
    zel_comm_log(1, 2, "wait_for_zelvo", "going to call app_service_peer_call");
    if (app_service_peer_call(seconds, 0, seconds, 0) == 0) return 0;
    char version[12] = {};
    char build[12] = {};
    get_peer_version_text(version, build);
    if (std::strcmp(version, "0") == 0) return 0;
    if (get_frnpgm_ready() != 0) return 1;
    if (GetTickCount64() - start >= static_cast<ULONGLONG>(seconds) * 1000) {
      zel_comm_log(1, 2, "wait_for_zelvo", "app_service_peer_call timed out");
      return 0;
    }
  }
}

int ZelvoStart(const char* exe, const char* text_path) {
  const int mask = callback_debug_mask;
  if (exe == nullptr || async_start_setup(text_path) == 0) return 0;
  char argument[ZEL_START_ARG_SIZE];
  const int made = make_rpc_start_arg(argument);
  if (made != 0) return made;
  if (mask & 1) std::printf("Foreign program : [ZelvoStart] (Running)\n");
  if (mask & 2) {
    std::printf("Data...\n\texe path: '%s'\n\ttext path: '%s'\n", exe, argument);
    std::printf("Done displaying data\n");
  }
  if (!setup_run(exe, argument)) return 0;
  const int result = wait_for_zelvo(1);
  if (mask & 1) {
    std::printf("Foreign program : [ZelvoStart] (Done)\n");
    std::printf("----------------------------------------------\n");
  }
  return result;
}

int ZelvoStartAndReport(const char* exe, const char* text_path) {
  clear_user_initialize_status();
  const int started = ZelvoStart(exe, text_path);
  const int result = started == 1 ? 1 : -1;
  const int recorded = user_initialize_status();
  return recorded != 0 ? recorded : result;
}

int ZelvoStartKind(const char* exe, int kind) {
  if (exe == nullptr || (kind != ZEL_START_KIND_LATER && kind != ZEL_START_KIND_FIRST)) return 0;
  if (async_start_setup(".") == 0) return 0;
  set_cur_frnpgm_version(kSetupKindRelease);
  char argument[ZEL_START_ARG_SIZE];
  if (make_rpc_start_arg(argument) != 0) return 0;
  char debug[8];
  if (GetEnvironmentVariableA("DEBUG_JAW", debug, sizeof debug) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::printf("Start zelvo w/ arg: '%s'\n", argument);
  } else if (!setup_run(exe, argument)) {
    return 0;
  }
  return wait_for_zelvo(kind == ZEL_START_KIND_FIRST ? 1 : 0);
}
