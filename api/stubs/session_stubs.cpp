// The session functions, hand-written: the stubs that differ from the
// generated pattern in their failure codes, call paths and copies, and the
// resource path's store, which the interface table does not list; each with
// its public entry.
#include <cstdint>
#include <cstring>

#include "coreservices/coreutil.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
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
  XDR release{};
  release.x_op = XDR_FREE;
  routine(&release, record);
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

int ZelUIResourcepathStore_clnt(const char16_t* path) {
  ZelUIResourcepathStore_in in{const_cast<char16_t*>(path)};
  int32_t status = 0;
  if (!session_call(7019, &in, &status, false)) return ZEL_TK_COMM_ERROR;
  return status;
}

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
int ZelUIResourcepathStore(const char16_t* path) { return ZelUIResourcepathStore_clnt(path); }

}  // extern "C"
