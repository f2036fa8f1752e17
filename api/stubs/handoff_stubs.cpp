// Written by hand in the form the API generator emits: the client stubs of
// the hand-off functions (checks, cleared result record, argument record,
// one call, outputs copied whatever the status).
#include <cstring>

#include "coreservices/coreutil.h"
#include "zelapi/zel_conn_table.h"
#include "zelapi/zel_engine.h"
#include "zelapi/zel_envelopes.h"
#include "zelapi/zel_handoff_records.h"
#include "zelapi/zel_handoff_stubs.h"
#include "zelapi/zel_launcher_api.h"

namespace {

// One call of the session (connection type index 0) with the stub's own
// result record: the retrying path when the connection is asynchronous.
bool stub_call(int function, void* arguments, void* result) {
  server_to_client_in16 header{};
  header.function_code = function;
  header.record = arguments;
  server_to_client_out16 descriptor{};
  descriptor.record = result;
  int ok = get_rpc_entry_async_flag(0) != 0 ? zeld_client(0, function, &header, &descriptor, 0)
                                            : call_client(0, function, &header, &descriptor, 0);
  return ok != 0;
}

// A caller's name into a record's 32-character field: its characters up to
// the terminator, zeros after it, never read beyond the buffer.
void stub_name_in(char16_t* field, const char16_t* name) {
  int n = 0;
  while (n < ZEL_NAME_SIZE - 1 && name[n] != 0) {
    field[n] = name[n];
    ++n;
  }
  std::memset(field + n, 0, sizeof(char16_t) * static_cast<size_t>(ZEL_NAME_SIZE - n));
}

}  // namespace

int ZelMdlLoad_clnt(const char16_t* path, int type, int flag, std::uint32_t* model) {
  if (path == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelMdlLoad_out out{};
  ZelMdlLoad_in in{};
  safe_wcsncpy(in.path, path, ZEL_PATH_SIZE);
  in.type = type;
  in.flag = flag;
  if (!stub_call(2285, &in, &out)) return ZEL_TK_COMM_ERROR;
  *model = out.model;
  return out.status;
}

int ZelMdlWindowGet_clnt(std::uint32_t model, int* window_id) {
  ZelMdlWindowGet_out out{};
  if (!stub_call(1447, &model, &out)) return ZEL_TK_COMM_ERROR;
  *window_id = out.window_id;
  return out.status;
}

int ZelMdlNameGet_clnt(std::uint32_t model, char16_t* name) {
  if (name == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelMdlNameGet_out out{};
  if (!stub_call(596, &model, &out)) return ZEL_TK_COMM_ERROR;
  std::memcpy(name, out.name, sizeof out.name);
  return out.status;
}

int ZelMdlTypeGet_clnt(std::uint32_t model, int* type) {
  ZelMdlTypeGet_out out{};
  if (!stub_call(1046, &model, &out)) return ZEL_TK_COMM_ERROR;
  *type = out.type;
  return out.status;
}

int ZelMdlDisplay_clnt(std::uint32_t model) {
  int32_t status = 0;
  if (!stub_call(1331, &model, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelObjectwindowCreate_clnt(const char16_t* name, int type, int* window_id) {
  if (name == nullptr || window_id == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelStatusInt out{};
  ZelObjectwindowCreate_in in{};
  stub_name_in(in.name, name);
  in.type = type;
  if (!stub_call(1182, &in, &out)) return ZEL_TK_COMM_ERROR;
  *window_id = out.value;
  return out.status;
}

int ZelWindowCurrentGet_clnt(int* window_id) {
  if (window_id == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelStatusInt out{};
  if (!stub_call(1180, nullptr, &out)) return ZEL_TK_COMM_ERROR;
  *window_id = out.value;
  return out.status;
}

int ZelWindowActivate_clnt(int window_id) {
  int32_t status = 0;
  if (!stub_call(1462, &window_id, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelWindowBrowserSizeSet_clnt(int window_id, double size) {
  int32_t status = 0;
  ZelWindowBrowserSizeSet_in in{window_id, size};
  if (!stub_call(2763, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelWindowURLShow_clnt(int window_id, const char16_t* url) {
  int32_t status = 0;
  ZelWindowURLShow_in in{window_id, const_cast<char16_t*>(url)};
  if (!stub_call(2765, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}
