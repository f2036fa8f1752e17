// The session functions, hand-written: the stubs that differ from the
// generated pattern in their failure codes, call paths and copies, and the
// resource path's store, which the interface table does not list; each with
// its public entry.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "coreservices/coreutil.h"
#include "intl/conv.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_server_records.h"
#include "zel_gen_records.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelapi/zel_launcher_api.h"
#include "zelstubs/zel_handoff_stubs.h"
#include "zelstubs/zel_session_api.h"

namespace {

// direct: call_client only; else the retrying path when the connection is
// asynchronous.
bool session_call(int function, void* arguments, void* result, bool direct) {
  server_to_client_in16 header{};
  header.function_code = function;
  header.record = arguments;
  server_to_client_out16 descriptor{};
  descriptor.record = result;
  const bool retrying = !direct && get_rpc_entry_async_flag(0) != 0;
  int ok = retrying ? zeld_client(0, function, &header, &descriptor, 0)
                    : call_client(0, function, &header, &descriptor, 0);
  return ok != 0;
}

// What a reply allocated in a result record, released with its routine.
void session_release(int (*routine)(XDR*, void*), void* record) {
  routine(zel_xdr_free_stream(), record);
}

// A received wide text into a caller's buffer of ZEL_PATH_SIZE characters,
// cut to fit; empty for none.
void session_wide_out(char16_t* buffer, const char16_t* text) {
  if (text == nullptr) {
    buffer[0] = 0;
    return;
  }
  safe_wcsncpy(buffer, text, ZEL_PATH_SIZE);
}

// The characters of an object's name or type (functions 48 and 49).
constexpr int kObjectTextChars = 80;

zel_svr_exit_callback g_svr_exit = nullptr;

}  // namespace

int zeldev_pass_zeldevdat_info_clnt(char16_t* a, char16_t* b, char16_t* c, char16_t* d, int* e, int* f) {
  zeldev_pass_zeldevdat_info_out out{};
  if (!session_call(357, nullptr, &out, true)) {
    session_release(xdr_zeldev_pass_zeldevdat_info_out, &out);
    return -1;
  }
  session_wide_out(a, out.first_path);
  session_wide_out(b, out.second_path);
  session_wide_out(c, out.executable);
  session_wide_out(d, out.text_root);
  *e = out.first;
  *f = out.second;
  const int status = out.status;
  session_release(xdr_zeldev_pass_zeldevdat_info_out, &out);
  return status;
}

int zeldev_pass_version_info_clnt(int release) {
  int32_t answer = 0;
  if (!session_call(358, &release, &answer, true)) return -1;
  return answer;
}

int get_zeld_port_info_clnt(char* host, int host_size, int* compatibility) {
  int32_t flag = 1;
  get_zeld_port_info_out out{};
  if (!session_call(401, &flag, &out, true)) {
    session_release(xdr_get_zeld_port_info_out, &out);
    return -1;
  }
  if (host_size > 0) safe_strncpy(host, out.host != nullptr ? out.host : "", host_size);
  *compatibility = out.port;
  session_release(xdr_get_zeld_port_info_out, &out);
  return 1;
}

int zel_get_language_clnt() {
  int32_t language = 0;
  if (!session_call(1287, nullptr, &language, false)) return ZEL_TK_COMM_ERROR;
  return language;
}

// A retrying call would wait on a session that has to ask for it first, and
// an unset connection has no session: both answer from the client's own mode.
int ZelToolkitUnicodeencodingIsEnabled_clnt(int* enabled) {
  ZelToolkitUnicodeencodingIsEnabled_out out{};
  if (enabled == nullptr) return ZEL_TK_BAD_INPUTS;
  if (is_rpc_entry_initialized(0) == 0 || get_rpc_entry_async_flag(0) != 0) {
    *enabled = btk_unicode_enabled();
    return ZEL_TK_NO_ERROR;
  }
  if (!session_call(5977, nullptr, &out, false)) return ZEL_TK_COMM_ERROR;
  *enabled = out.enabled;
  return out.status;
}

// ---- Session control ----------------------------------------------------------

int zel_notify_on_svr_exit_clnt(zel_svr_exit_callback callback) {
  const zel_svr_exit_callback before = g_svr_exit;
  if (callback != nullptr) g_svr_exit = callback;
  zel_notify_on_svr_exit_in in{callback != nullptr ? 1 : 0, nullptr};
  const char* server = nullptr;
  int first = 0, second = 0;
  get_rpcnum_for_async_svr_index(get_async_svr_index(), &server, &first, &second);
  in.server = const_cast<char*>(server != nullptr ? server : "");
  int32_t answer = 0;
  if (!session_call(994, &in, &answer, false)) {
    g_svr_exit = before;
    return -1;
  }
  if (callback == nullptr) g_svr_exit = nullptr;
  return 0;
}

int zel_term_clnt() {
  if (g_svr_exit != nullptr) zel_notify_on_svr_exit_clnt(nullptr);
  if (!session_call(3, nullptr, nullptr, false)) return ZEL_TK_COMM_ERROR;
  const bool asynchronous = get_rpc_entry_async_flag(0) != 0;
  rpc_entry_close();
  if (asynchronous) return 0;
  comm_layer_shutdown();
  std::exit(0);
}

namespace {

// zel_term's entry reaches the stub through one more forwarder.
int zel_term_forward() { return zel_term_clnt(); }

// Functions 48 and 49: the text into the caller's buffer, capped at the
// record's field; the int behind it.
int object_text(int function, uint32_t object, char16_t* buffer) {
  zeldb_get_object_name_out out{};
  static_assert(sizeof out.f1 / sizeof out.f1[0] == kObjectTextChars);
  if (!session_call(function, &object, &out, false)) return 0;
  if (buffer != nullptr) safe_wcsncpy(buffer, out.f1, kObjectTextChars);
  return out.f2;
}

// A call whose result record is one int: the int, or fail.
int session_int(int function, void* arguments, int fail) {
  int32_t answer = 0;
  return session_call(function, arguments, &answer, false) ? answer : fail;
}

}  // namespace

int zeldb_get_object_name_clnt(uint32_t object, char16_t* buffer) { return object_text(48, object, buffer); }
int zeldb_get_object_type_clnt(uint32_t object, char16_t* buffer) { return object_text(49, object, buffer); }

uint32_t zeldb_get_object_ptr_clnt(const char16_t* name, const char16_t* type) {
  zeldb_get_object_ptr_in in{const_cast<char16_t*>(name), const_cast<char16_t*>(type)};
  uint32_t object = 0;
  return session_call(50, &in, &object, false) ? object : 0;
}

int zel_get_value_disp_mode_clnt() { return session_int(249, nullptr, -1); }

int zel_solid_id_from_ptr_clnt(uint32_t solid) { return session_int(447, &solid, -1); }

int zel_get_startup_mode_clnt() { return session_int(806, nullptr, 0); }

int zeldb_get_simplfd_rep_info_clnt(uint32_t model, zel_simprep_ref* rep, Zel_object_info* info) {
  zeldb_get_simplfd_rep_info_out out{};
  if (!session_call(808, &model, &out, false)) return -1;
  if (rep != nullptr) {
    safe_wcsncpy(rep->name, out.f2.f1, sizeof rep->name / sizeof rep->name[0]);
    rep->id = out.f2.f2;
  }
  if (info != nullptr) *info = out.f3;
  return out.f1;
}

int zeldb_retrieve_simplfd_rep_clnt(const Zel_object_info* info, const zel_simprep_ref* rep, int* status) {
  Zel_object_info info_copy{};
  zeldb_retrieve_simplfd_rep_in_1 rep_copy{};
  zeldb_retrieve_simplfd_rep_in in{nullptr, nullptr};
  if (info != nullptr) {
    info_copy = *info;
    in.f1 = &info_copy;
  }
  if (rep != nullptr) {
    safe_wcsncpy(rep_copy.f1, rep->name, sizeof rep->name / sizeof rep->name[0]);
    rep_copy.f2 = rep->id;
    in.f2 = &rep_copy;
  }
  zeldb_retrieve_simplfd_rep_out out{};
  if (!session_call(811, &in, &out, false)) return 0;
  if (status != nullptr) *status = out.f1;
  return static_cast<int>(out.f2);
}

int ZelvoAbort_clnt() {
  int32_t status = 0;
  return session_call(1317, nullptr, &status, false) ? 0 : ZEL_TK_COMM_ERROR;
}

int ZelvoRunmode_clnt(int* mode) {
  ZelStatusInt out{};
  if (!session_call(1318, nullptr, &out, false)) return ZEL_TK_COMM_ERROR;
  if (mode != nullptr) *mode = out.value;
  return out.status;
}

int zel_notify_on_svr_exit(zel_svr_exit_callback callback) { return zel_notify_on_svr_exit_clnt(callback); }

extern "C" {

int zeldev_pass_zeldevdat_info(char16_t* first_path, char16_t* second_path, char16_t* executable,
                               char16_t* text_root, int* first, int* second) {
  return zeldev_pass_zeldevdat_info_clnt(first_path, second_path, executable, text_root, first, second);
}
int zeldev_pass_version_info(int release) { return zeldev_pass_version_info_clnt(release); }
int get_zeld_port_info(char* host, int host_size, int* compatibility) {
  return get_zeld_port_info_clnt(host, host_size, compatibility);
}
int zel_get_language() { return zel_get_language_clnt(); }
int ZelToolkitUnicodeencodingIsEnabled(int* enabled) { return ZelToolkitUnicodeencodingIsEnabled_clnt(enabled); }

int zel_term() { return zel_term_forward(); }
zel_svr_exit_callback zel_svr_exit_callback_get() { return g_svr_exit; }
int zel_svr_exit_notify(zel_svr_exit_callback callback) { return zel_notify_on_svr_exit(callback) != 0 ? -1 : 0; }
int zel_async_session_alive() { return get_rpc_entry_async_flag(0) != 0 && zel_get_value_disp_mode() != -1 ? 1 : 0; }
int zel_async_session_check() {
  if (get_rpc_entry_async_flag(0) == 0) return ZEL_TK_GENERAL_ERROR;
  return zel_get_value_disp_mode() == -1 ? ZEL_TK_GENERAL_ERROR : ZEL_TK_NO_ERROR;
}
int zeldb_get_object_name(uint32_t object, char16_t* buffer) { return zeldb_get_object_name_clnt(object, buffer); }
int zeldb_get_object_type(uint32_t object, char16_t* buffer) { return zeldb_get_object_type_clnt(object, buffer); }
uint32_t zeldb_get_object_ptr(const char16_t* name, const char16_t* type) {
  return zeldb_get_object_ptr_clnt(name, type);
}
int zel_get_value_disp_mode() { return zel_get_value_disp_mode_clnt(); }
int zel_solid_id_from_ptr(uint32_t solid) { return zel_solid_id_from_ptr_clnt(solid); }
int zel_get_startup_mode() { return zel_get_startup_mode_clnt(); }
int zeldb_get_simplfd_rep_info(uint32_t model, zel_simprep_ref* rep, Zel_object_info* info) {
  return zeldb_get_simplfd_rep_info_clnt(model, rep, info);
}
int zeldb_retrieve_simplfd_rep(const Zel_object_info* info, const zel_simprep_ref* rep, int* status) {
  return zeldb_retrieve_simplfd_rep_clnt(info, rep, status);
}
int ZelvoAbort() { return ZelvoAbort_clnt(); }
int ZelvoRunmode(int* mode) { return ZelvoRunmode_clnt(mode); }

}  // extern "C"
