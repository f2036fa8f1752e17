// The message-file stubs. The format text comes from the peer: it is
// released on every path, whatever the scan makes of it.
#include "zelstubs/zel_message_stubs.h"
#include "stub_carry.h"

#include <algorithm>
#include <cstring>

#include "coreservices/msg.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelmarshal/zel_xdr_older.h"
#include "zelmarshal/zel_xdr_older_rows.h"
#include "zelxdr/zel_xdr_interp.h"

// The local answer of function 214 (zelapi/zel_local.h, whose types the
// generated records declare as well).
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);

static_assert(sizeof(zel_msg_arg_table) == sizeof(msg_arg_description));

namespace {

constexpr int kFind = 200;
constexpr int kAddFile = 215;
constexpr int kNotFound = -28;  // ZEL_TK_MSG_NOT_FOUND
constexpr int kNoText = -29;    // ZEL_TK_MSG_NO_TRANS
constexpr int kWideMessage = 7282;

void release_text(msg_find_out* out) {
  xdr_msg_find_out(zel_xdr_free_stream(), out);
  *out = {};
}

}  // namespace

int msg_addfile_clnt(const char16_t* file) {
  int32_t code = 0;
  msg_addfile_in in{};
  // 0: the file was not loaded and sent by this side (it never is here).
  in.f2 = zeldev_load_text_file(file, 1) == 0 ? 0 : 1;
  in.f1 = const_cast<char16_t*>(file);
  if (!zel_stub_carry(kAddFile, &in, &code)) return ZEL_TK_COMM_ERROR;
  return msg_addfile_status(code, nullptr);
}

int msg_find(const char16_t* file, const char* key, zel_msg_arg_table* table) {
  char* name = const_cast<char*>(key);
  msg_find_out out{};
  if (!zel_stub_carry(kFind, &name, &out)) {
    release_text(&out);
    return ZEL_TK_COMM_ERROR;
  }
  if (out.text == nullptr || out.text[0] == '\0') {
    release_text(&out);
    const int registered = msg_addfile_clnt(file);
    if (registered != 0) return registered;
    if (!zel_stub_carry(kFind, &name, &out)) {
      release_text(&out);
      return ZEL_TK_COMM_ERROR;
    }
    if (out.text == nullptr) return kNotFound;
    if (out.text[0] == '\0') {
      release_text(&out);
      return kNoText;
    }
  }
  const int scanned = msg_describe_args(out.text, reinterpret_cast<msg_arg_description*>(table));
  release_text(&out);
  return scanned;
}

int ZelMessageWstringbufferAlloc_clnt(char16_t** text, const char16_t* file, const char* key, void* v1, void* v2,
                                      void* v3, void* v4, void* v5, void* v6, void* v7, void* v8, void* v9,
                                      void* v10) {
  if (text == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelMessageWstringbufferAlloc_in in{};
  in.f1 = const_cast<char16_t*>(file);
  in.f2 = const_cast<char*>(key);
  void* const values[ZEL_VAR_ARG_SLOTS] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
  zel_msg_arg_table table{};
  const int found = msg_find(file, key, &table);
  if (found != 0) return found;
  // the slots past the format's count travel empty
  const int count = std::clamp(table.count, 0, static_cast<int>(ZEL_VAR_ARG_SLOTS));
  in.f3.count = static_cast<uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    in.f3.args[i].type = table.args[i].type;
    in.f3.args[i].value.text = static_cast<char*>(values[i]);
  }
  ZelMessageWstringbufferAlloc_out out{};
  if (!zel_stub_carry(kWideMessage, &in, &out)) {
    // what a decode that failed part way allocated is not the caller's
    zel_xdr_record_free(&out, &zel_desc_ZelMessageWstringbufferAlloc_out);
    return ZEL_TK_COMM_ERROR;
  }
  *text = out.f2;
  return out.status;
}
