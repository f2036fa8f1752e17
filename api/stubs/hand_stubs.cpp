// Client stubs whose bodies go beyond their rows. The session's replies are
// not trusted beyond their records: an appended count never exceeds the
// array that came with it.
#include "zelstubs/zel_hand_stubs.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "coreservices/coreutil.h"
#include "ctwcfun/oldconv.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelstubs/zel_message_stubs.h"
#include "zelstubs/zel_session_start.h"
#include "stub_carry.h"

// The local entries these stubs call (zelapi/zel_local.h, whose types the
// generated records declare as well).
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);
int ZelArrayFree(void** array);
int zel_array_object_add(void** array, int index, int count, const void* objects);

namespace {

constexpr int kInvalidType = -18;  // ZEL_TK_INVALID_TYPE
constexpr int kFileKnown = -5;     // ZEL_TK_E_FOUND

// Releases what a decode left in a result record.
template <typename Record>
void release(int function, Record* record) {
  api_result_dispatch(zel_xdr_free_stream(), record, function);
}

// Entries before the first null or empty one, and the empty one after them
// (a null entry is not sent: the session would get no string for it).
template <typename Char>
uint32_t listed(const Char* const* list) {
  uint32_t n = 0;
  while (list[n] != nullptr && list[n][0] != 0) ++n;
  return list[n] != nullptr ? n + 1 : n;
}

int menu_file(int function, const char* menu, const char* file, int32_t* result) {
  ZelMenuFileArgs in{};
  // the name converted is cut to the 260 characters of its buffer
  char narrow[260];
  safe_strncpy(narrow, file, sizeof narrow);
  char16_t wide[260];
  str_to_wstr(wide, narrow);
  in.f3 = zeldev_load_text_file(wide, 2);
  if (in.f3 == 0) safe_wcsncpy(in.f4, get_frnpgm_menus_dir(), 260);
  safe_strncpy(in.f1, menu, 32);
  safe_strncpy(in.f2, file, 32);
  ZelStatusInt out{};
  if (!zel_stub_carry(function, &in, &out)) return ZEL_TK_COMM_ERROR;
  if (result != nullptr) *result = out.value;
  return out.status;
}

// The message's format fixes how many of the caller's values travel and as
// what; only those are read.
int message_args(const char16_t* file, const char* key, ZelMessageDisplay_in* in, va_list values) {
  if (file != nullptr) safe_wcsncpy(in->f1, file, 40);
  if (key != nullptr) safe_strncpy(in->f2, key, 81);
  zel_msg_arg_table table{};
  const int found = msg_find(file, key, &table);
  if (found != 0) return found;
  const int count = std::clamp(table.count, 0, static_cast<int>(ZEL_VAR_ARG_SLOTS));
  in->f3.count = static_cast<uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    in->f3.args[i].type = table.args[i].type;
    in->f3.args[i].value.text = static_cast<char*>(va_arg(values, void*));
  }
  return 0;
}

int read_text(int function, int32_t chars, char16_t* buffer) {
  if (buffer == nullptr) return ZEL_TK_BAD_INPUTS;
  int32_t in = chars;
  ZelStatusMessageText out{};
  if (!zel_stub_carry(function, &in, &out)) return ZEL_TK_COMM_ERROR;
  const size_t n = static_cast<size_t>(std::clamp(chars, 0, 128));
  std::memcpy(buffer, out.f2, n * sizeof(char16_t));
  return out.status;
}

// The reply's array appended to the caller's, then freed; the append's code.
int append_reply(void** caller, void* reply, int32_t count) {
  int added = 0;
  const int n = reply != nullptr ? std::min(count, xar_count(&reply)) : 0;
  if (n > 0) added = zel_array_object_add(caller, -1, n, reply);
  if (reply != nullptr) xar_free(&reply);
  return added;
}

}  // namespace

int ZelCompoundmenuCreate_clnt(const char* const* names, int32_t* menu) {
  if (names == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelCompoundmenuCreate_in in{};
  in.f2 = const_cast<char**>(names);
  in.f1 = static_cast<int32_t>(listed(names));
  ZelStatusInt out{};
  if (!zel_stub_carry(1195, &in, &out)) return ZEL_TK_COMM_ERROR;
  *menu = out.value;
  return out.status;
}

int ZelMenuStringsSelect_clnt(const char16_t* title, const char16_t* const* strings, int32_t max,
                              const char16_t* const* help, char16_t*** selected, int32_t* count) {
  ZelMenuStringsSelect_in in{};
  safe_wcsncpy(in.f1, title, 32);
  in.f2 = const_cast<char16_t**>(strings);
  in.f2_count = listed(strings);
  in.f3 = max;
  in.f4 = const_cast<char16_t**>(help);
  in.f4_count = help != nullptr ? listed(help) : 0;
  ZelMenuStringsSelect_out out{};
  if (!zel_stub_carry(1210, &in, &out)) {
    release(1210, &out);
    return ZEL_TK_COMM_ERROR;
  }
  if (selected != nullptr) {
    *selected = out.strings;
  } else {
    release(1210, &out);
  }
  *count = out.count;
  return out.status;
}

int ZelMenuFileRegister_clnt(const char* menu, const char* file, int32_t* result) {
  return menu_file(1185, menu, file, result);
}

int ZelMenuAuxfileRegister_clnt(const char* menu, const char* file, int32_t* result) {
  return menu_file(1186, menu, file, result);
}

int ZelMenuFromStringsRegister_clnt(const char* menu, const char16_t* title, const char16_t* const* first,
                                    const char16_t* const* second, const char16_t* const* third, int32_t* result) {
  if (menu == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelMenuFromStringsRegister_in in{};
  safe_strncpy(in.menu, menu, 32);
  if (title != nullptr) safe_wcsncpy(in.title, title, 32);
  in.first = const_cast<char16_t**>(first);
  in.second = const_cast<char16_t**>(second);
  in.third = const_cast<char16_t**>(third);
  in.count = static_cast<int32_t>(listed(first));
  ZelMenuFromStringsRegister_out out{};
  if (!zel_stub_carry(1482, &in, &out)) return ZEL_TK_COMM_ERROR;
  *result = out.f2;
  return out.status;
}

int ZelMenubarmenuRadiogrpAdd_clnt(const char* menu, const char* group, int32_t count, const char (*names)[32],
                                   const char (*labels)[81], const char (*helps)[81], const char* command,
                                   int32_t type, uint32_t handle, const char16_t* file) {
  if (menu == nullptr || group == nullptr) return ZEL_TK_BAD_INPUTS;
  if (file != nullptr) {
    const int registered = msg_addfile_clnt(file);
    if (registered != 0 && registered != kFileKnown) return registered;
  }
  ZelMenubarmenuRadiogrpAdd_in in{};
  safe_strncpy(in.f1, menu, 32);
  safe_strncpy(in.f2, group, 32);
  in.f3 = count;
  in.f4 = const_cast<char (*)[32]>(names);
  in.f5 = const_cast<char (*)[81]>(labels);
  in.f6 = const_cast<char (*)[81]>(helps);
  in.f7 = const_cast<char*>(command);
  in.f8 = type;
  in.f9 = handle;
  if (file != nullptr) safe_wcsncpy(in.f10, file, 40);
  int32_t status = 0;
  if (!zel_stub_carry(1500, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelDtlattachAlloc_clnt(int32_t type, uint32_t view, const double* point, uint32_t item, uint32_t* attach) {
  ZelDtlattachAlloc_in in{};
  in.type = type;
  in.view = view;
  switch (type) {
    case 1:
      if (point == nullptr) return ZEL_TK_BAD_INPUTS;
      break;
    case 2:
      if (item == 0) return ZEL_TK_BAD_INPUTS;
      point = nullptr;  // not read: the point travels as zeros
      break;
    case 4:
      if (point == nullptr || item == 0) return ZEL_TK_BAD_INPUTS;
      break;
    default:
      return kInvalidType;
  }
  if (point != nullptr) std::memcpy(in.location, point, sizeof in.location);
  in.item = item;
  if (attach == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelDtlattachAlloc_out out{};
  if (!zel_stub_carry(1939, &in, &out)) return ZEL_TK_COMM_ERROR;
  *attach = out.f2;
  return out.status;
}

int ZelAnalysisTypeRegister_clnt(const ZelAnalysisTypeBlock* type) {
  if (type == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelAnalysisTypeDef in{};
  fill_analysis_type_args(type, &in);
  int32_t status = 0;
  if (!zel_stub_carry(1820, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelSolidRayIntersectionCompute_clnt(uint32_t solid, double tolerance, const void* ray, uint32_t** hits,
                                        int32_t* count) {
  // the last reply's array, which the caller holds until this call again
  static void* kept = nullptr;
  if (ray == nullptr || hits == nullptr || count == nullptr) return ZEL_TK_BAD_INPUTS;
  if (kept != nullptr) {
    const int freed = ZelArrayFree(&kept);
    if (freed != 0) return freed;
    kept = nullptr;
  }
  ZelSolidRayIntersectionCompute_in in{};
  in.f1 = solid;
  in.f2 = tolerance;
  std::memcpy(&in.f3, ray, sizeof in.f3);
  ZelSolidRayIntersectionCompute_out out{};
  if (!zel_stub_carry(1138, &in, &out)) {
    release(1138, &out);
    return ZEL_TK_COMM_ERROR;
  }
  kept = out.f2;
  *hits = out.f2;
  *count = out.f1;
  return out.status;
}

int ZelSolidFailedFeatsList_clnt(uint32_t solid, void** features) {
  uint32_t in = solid;
  ZelSolidFailedFeatsList_out out{};
  if (!zel_stub_carry(1327, &in, &out)) {
    release(1327, &out);
    return ZEL_TK_COMM_ERROR;
  }
  void* reply = out.f2;
  const int added = append_reply(features, reply, reply != nullptr ? xar_count(&reply) : 0);
  return added != 0 ? added : out.status;
}

int ZelSurfaceSameSrfsFind_clnt(uint32_t surface, uint32_t solid, void** surfaces, int32_t* count) {
  if (surfaces == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelSurfaceSameSrfsFind_in in{};
  in.f1 = surface;
  in.f2 = solid;
  ZelSurfaceSameSrfsFind_out out{};
  if (!zel_stub_carry(1316, &in, &out)) {
    release(1316, &out);
    return ZEL_TK_COMM_ERROR;
  }
  *count = out.f1;
  const int added = append_reply(surfaces, out.f2, out.f1);
  return added != 0 ? added : out.f3;
}

int ZelMessageDisplay_clnt(const char16_t* file, const char* key, ...) {
  va_list values;
  va_start(values, key);
  const int status = ZelMessageDisplay_vclnt(file, key, values);
  va_end(values);
  return status;
}

int ZelMessageDisplay_vclnt(const char16_t* file, const char* key, va_list values) {
  ZelMessageDisplay_in in{};
  const int found = message_args(file, key, &in, values);
  if (found != 0) return found;
  int32_t status = 0;
  if (!zel_stub_carry(1273, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelMessageToBuffer_clnt(char16_t* buffer, const char16_t* file, const char* key, ...) {
  va_list values;
  va_start(values, key);
  const int status = ZelMessageToBuffer_vclnt(buffer, file, key, values);
  va_end(values);
  return status;
}

int ZelMessageToBuffer_vclnt(char16_t* buffer, const char16_t* file, const char* key, va_list values) {
  if (buffer == nullptr) return ZEL_TK_BAD_INPUTS;
  buffer[0] = 0;
  ZelMessageDisplay_in in{};
  const int found = message_args(file, key, &in, values);
  if (found != 0) return found;
  ZelStatusMessageText out{};
  if (!zel_stub_carry(1274, &in, &out)) return ZEL_TK_COMM_ERROR;
  std::memcpy(buffer, out.f2, 81 * sizeof(char16_t));
  return out.status;
}

int ZelMessageClear_clnt() { return zel_stub_carry(1275, nullptr, nullptr) ? 1 : 0; }

int ZelMessageStringRead_clnt(int32_t chars, char16_t* buffer) { return read_text(1278, chars, buffer); }

int ZelMessagePasswordRead_clnt(int32_t chars, char16_t* buffer) { return read_text(1279, chars, buffer); }

int ZelExtdataSlotCreate_clnt(const void* owner, const char16_t* name, void* slot) {
  constexpr int kGeneralError = -1;  // ZEL_TK_GENERAL_ERROR
  if (owner == nullptr) return kGeneralError;
  ZelExtdataSlotCreate_in in{};
  std::memcpy(&in.owner, owner, sizeof in.owner);
  if (name != nullptr) {
    safe_wcsncpy(in.name, name, 32);
    in.slot_name = in.name;
  }
  ZelExtdataSlotCreate_out out{};
  if (!zel_stub_carry(1069, &in, &out)) {
    release(1069, &out);
    return ZEL_TK_COMM_ERROR;
  }
  std::memcpy(slot, &out.f1, sizeof out.f1);
  return out.status;
}

int ZelExtRefInfoFree_clnt(void** infos) {
  if (infos == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelExtRefInfoFree_in in{};
  in.f1 = static_cast<ZelExtRefInfo*>(*infos);
  int32_t status = 0;
  if (!zel_stub_carry(1579, &in, &status)) return ZEL_TK_COMM_ERROR;
  if (status == 0) {
    // the caller's pointer is the argument record: freeing clears it
    static_assert(sizeof(ZelExtRefInfoFree_in) == sizeof(void*));
    api_args_dispatch(zel_xdr_free_stream(), infos, 1579);
  }
  return status;
}

int ZelGtolleadersFree_clnt(uint32_t* leaders) {
  ZelGtolleadersFree_in in{};
  in.f1 = leaders;
  int32_t status = 0;
  if (!zel_stub_carry(1810, &in, &status)) return ZEL_TK_COMM_ERROR;
  if (status != 0) return status;
  void* array = leaders;
  return ZelArrayFree(&array);
}

int ZelClcmdElemRemove_clnt(uint32_t element, const char16_t* const* strings, int32_t count, const double* point,
                            const double* /*second: never sent*/, uint32_t* removed) {
  if (point == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelClcmdElemRemove_in in{};
  in.f1 = element;
  std::memcpy(in.f2, point, sizeof in.f2);
  in.f4 = const_cast<char16_t**>(strings);
  in.f3 = count;
  ZelClcmdElemRemove_out out{};
  if (!zel_stub_carry(1525, &in, &out)) return ZEL_TK_COMM_ERROR;
  *removed = out.f2;
  return out.status;
}

int ZelMoldbaseParamsGet_clnt(uint32_t mold, uint32_t* handle, char16_t* name1, char16_t* name2, char16_t* name3,
                              char16_t* name4, void** char_names, void** wide_names, double* value) {
  uint32_t in = mold;
  // the generated record is larger than the frame of the table's stubs
  ZelMoldbaseParamsGet_out out{};
  if (char_names != nullptr) out.f7 = static_cast<char (*)[32]>(*char_names);
  if (wide_names != nullptr) out.f8 = static_cast<char16_t (*)[260]>(*wide_names);
  const bool ok = zel_stub_carry(1733, &in, &out);
  // a decode may have moved the arrays, even one that failed part way
  if (char_names != nullptr) *char_names = out.f7;
  if (wide_names != nullptr) *wide_names = out.f8;
  if (!ok) return ZEL_TK_COMM_ERROR;
  if (handle != nullptr) *handle = out.f2;
  char16_t* const names[] = {name1, name2, name3, name4};
  const char16_t* const fields[] = {out.f3, out.f4, out.f5, out.f6};
  for (int i = 0; i < 4; ++i)
    if (names[i] != nullptr) std::memcpy(names[i], fields[i], 32 * sizeof(char16_t));
  if (value != nullptr) *value = out.f9;
  return out.status;
}
