// Client stubs of the object areas whose bodies go beyond their rows.
#include "zelstubs/zel_object_stubs.h"

#include <algorithm>
#include <cstring>

#include "coreservices/coreutil.h"
#include "ctwcfun/oldconv.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zelapi/zel_api.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelstubs/zel_session_start.h"
#include "stub_carry.h"

// The local entries these stubs call (zelapi/zel_local.h, whose types the
// generated records declare as well).
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);
int ZelArraySizeGet(void* array, int* count);
int zel_array_object_add(void** array, int index, int count, const void* objects);

namespace {

constexpr int kFreeformCurve = 41;    // a type the derivatives are not evaluated for
constexpr int kResourceTextFile = 7;  // the kind that goes with the resource directory
constexpr int kPathIds = 25;          // identifiers of a component path's table

// Releases what a decode left in a result record.
template <typename Record>
void release(int function, Record* record) {
  api_result_dispatch(zel_xdr_free_stream(), record, function);
}

// Sessions whose check-out takes names of 32 characters or more.
bool long_names_allowed(int code) {
  return code == 200009934 || (code >= 200009938 && code <= 209999999) ||
         (code >= 211999371 && code <= 229999999) || code >= 231999391;
}

int featdef(int function, const ZelFeatdefEntry* entries, int32_t count, const char16_t* text) {
  ZelFeatdefArgs in{};
  ZelHandleEnumPair* pairs = nullptr;
  if (count > 0) {
    pairs = new ZelHandleEnumPair[static_cast<size_t>(count)]();
    for (int32_t i = 0; i < count; ++i) {
      pairs[i].f1 = entries[i].kind;
      int index = -1;
      register_call_callback(entries[i].function, &index, nullptr);
      pairs[i].f2 = static_cast<uint32_t>(index);
    }
  }
  in.f1 = count;
  in.f2 = pairs;
  in.f3 = const_cast<char16_t*>(text);
  int32_t status = 0;
  const bool ok = zel_stub_carry(function, &in, &status);
  delete[] pairs;
  return ok ? status : ZEL_TK_COMM_ERROR;
}

}  // namespace

int ZelCurveXyzdataEval_clnt(uint32_t curve, double t, double* point, double* first,
                             double* second) {
  if (first != nullptr || second != nullptr) {
    // an unknown type (the query failed) is no freeform curve
    int32_t type = 0;
    if (ZelCurveTypeGet(static_cast<int32_t>(curve), &type) == ZEL_TK_NO_ERROR &&
        type == kFreeformCurve)
      return ZEL_TK_NOT_IMPLEMENTED;
  }
  ZelCurveXyzdataEval_in in{curve, t};
  ZelCurveXyzdataEval_out out{};
  if (!zel_stub_carry(551, &in, &out)) return ZEL_TK_COMM_ERROR;
  if (point != nullptr) std::memcpy(point, out.f1, sizeof out.f1);
  if (first != nullptr) std::memcpy(first, out.f2, sizeof out.f2);
  if (second != nullptr) std::memcpy(second, out.f3, sizeof out.f3);
  return out.status;
}

int ZelElementValuesGet_clnt(uint32_t element, void** values) {
  ZelElementValuesGet_out out{};
  if (!zel_stub_carry(634, &element, &out)) {
    release(634, &out);
    return ZEL_TK_COMM_ERROR;
  }
  void* reply = out.f2;
  const int n = reply != nullptr ? xar_count(&reply) : 0;
  // the append's own code is not the caller's concern
  if (n > 0) zel_array_object_add(values, -1, n, reply);
  if (reply != nullptr) xar_free(&reply);
  return out.status;
}

int ZelElementChildrenGet_clnt(uint32_t element, uint32_t tree, void** children) {
  ZelElementChildrenGet_in in{};
  in.element = element;
  in.tree = tree;
  in.children = static_cast<uint32_t*>(*children);
  int count = 0;
  if (*children != nullptr) ZelArraySizeGet(*children, &count);
  in.count = std::max(count, 0);
  ZelElementChildrenGet_out out{};
  out.children = in.children;  // the reply appends to the caller's array
  const bool ok = zel_stub_carry(768, &in, &out);
  // the array may have moved while it grew, also in a decode that failed
  *children = out.children;
  return ok ? out.status : ZEL_TK_COMM_ERROR;
}

int ZelFeatrefVisit_clnt(const ZelModelitem* item, const char* name, void* visit, void* filter,
                         void* data) {
  ZelFeatrefVisit_in in{};
  in.f1 = const_cast<ZelModelitem*>(item);
  std::memcpy(in.f2, name, sizeof in.f2);
  int visit_index = -1;
  int filter_index = -1;
  register_call_callback(filter, &filter_index, data);
  register_call_callback(visit, &visit_index, data);
  in.f3 = static_cast<uint32_t>(visit_index);
  in.f4 = static_cast<uint32_t>(filter_index);
  int32_t status = 0;
  const bool ok = zel_stub_carry(654, &in, &status);
  callback_registry_release(visit_index);
  callback_registry_release(filter_index);
  return ok ? status : ZEL_TK_COMM_ERROR;
}

int ZelSelect_clnt(const char* option, int32_t max, uint32_t* preset,
                   const ZelSelectCallbacks* callbacks, uint32_t first, uint32_t second,
                   uint32_t** picked, int32_t* count) {
  ZelSelect_out out{};
  ZelSelect_in in{};
  in.f1 = const_cast<char*>(option);
  in.f2 = max;
  // the three indices travel in a block of the call's own
  ZelHandleTriple indices{};
  if (callbacks != nullptr) {
    int index[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i)
      register_call_callback(callbacks->functions[i], &index[i], callbacks->data);
    indices = {static_cast<uint32_t>(index[0]), static_cast<uint32_t>(index[1]),
               static_cast<uint32_t>(index[2])};
    in.f4 = &indices;
  }
  in.f3 = preset;
  in.f5 = first;
  in.f6 = second;
  set_blocking_call_state(1, 1);
  const bool ok = zel_stub_carry(729, &in, &out);
  set_blocking_call_state(0, 0);
  if (!ok) {
    release(729, &out);
    return ZEL_TK_COMM_ERROR;
  }
  *count = out.f1;
  *picked = out.f2;
  return out.status;
}

int ZelObjModelsCheckOut_clnt(int32_t type, const char16_t* name, int32_t count,
                              const char16_t (*names)[40], const int32_t* ids, int32_t last) {
  if (name == nullptr) return ZEL_TK_BAD_INPUTS;
  if (names != nullptr && !long_names_allowed(version_info_code())) {
    for (int32_t i = 0; i < count; ++i) {
      size_t n = 0;
      while (n < 40 && names[i][n] != 0) ++n;
      if (n >= 32) return ZEL_TK_BAD_INPUTS;
    }
  }
  ZelObjModelsCheckOut_in in{};
  in.type = type;
  safe_wcsncpy(in.name, name, 32);
  in.count = count;
  in.names = const_cast<char16_t*>(names != nullptr ? names[0] : nullptr);
  in.ids = const_cast<int32_t*>(ids);
  in.last = last;
  int32_t status = 0;
  return zel_stub_carry(1454, &in, &status) ? status : ZEL_TK_COMM_ERROR;
}

int ZelUIDialogCreate_clnt(const char* dialog, const char* file) {
  if (dialog == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelUIDialogCreate_in in{};
  if (file != nullptr) {
    // a name is cut to the 259 characters its wide buffer holds
    char narrow[260];
    safe_strncpy(narrow, file, sizeof narrow);
    char16_t wide[260];
    str_to_wstr(wide, narrow);
    in.f3 = zeldev_load_text_file(wide, kResourceTextFile);
    if (in.f3 != 0) return ZEL_TK_GENERAL_ERROR;
  }
  safe_wcsncpy(in.f4, get_frnpgm_resource_dir(), 260);
  in.f1 = const_cast<char*>(dialog);
  in.f2 = const_cast<char*>(file);
  int32_t status = 0;
  return zel_stub_carry(2147, &in, &status) ? status : ZEL_TK_COMM_ERROR;
}

int ZelParameterRename_clnt(ZelParameter* parameter, const char16_t* name) {
  if (parameter == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelParameterRename_in in{};
  in.f1 = parameter;
  if (name != nullptr) safe_wcsncpy(in.f2, name, 32);
  ZelParameterRename_out out{};
  if (!zel_stub_carry(606, &in, &out)) return ZEL_TK_COMM_ERROR;
  *parameter = out.f1;
  return out.status;
}

int ZelAsmcomppathInit_clnt(uint32_t owner, const int32_t* table, int32_t length,
                            ZelAsmcomppath* path) {
  ZelAsmcomppathInit_in in{};
  in.f1 = owner;
  if (table != nullptr) {
    std::memcpy(in.f3, table, sizeof in.f3);
    in.f2 = length;
  }
  ZelAsmcomppathInit_out out{};
  if (!zel_stub_carry(732, &in, &out)) return ZEL_TK_COMM_ERROR;
  *path = out.f1;
  return out.status;
}

int ZelSubstitutionInit_clnt(int32_t type, int32_t count, const int32_t* ids,
                             const ZelModelitem* item, void* substitution) {
  if (item == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelSubstitutionInit_in in{};
  in.f1 = type;
  in.f2 = count;
  // the record's table holds 25: a longer count is sent as it is (and refused by the record)
  if (ids != nullptr && count > 0)
    std::memcpy(in.f3, ids, sizeof(int32_t) * static_cast<size_t>(std::min(count, kPathIds)));
  in.f4 = *item;
  ZelSubstitutionInit_out out{};
  if (!zel_stub_carry(935, &in, &out)) return ZEL_TK_COMM_ERROR;
  std::memcpy(substitution, &out.f1, sizeof out.f1);
  return out.status;
}

int ZelExtobjCallbacksSet_clnt(const void* object_class, const ZelExtobjCallbackTable* table) {
  if (object_class == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelExtobjCallbacksSet_in in{};
  std::memcpy(&in.f1, object_class, sizeof in.f1);
  in.f2.type = table->type;
  for (int i = 0; i < 8; ++i) {
    int index = -1;
    register_call_callback(table->functions[i], &index, nullptr);
    in.f2.callbacks[i] = static_cast<uint32_t>(index);
  }
  int32_t status = 0;
  return zel_stub_carry(826, &in, &status) ? status : ZEL_TK_COMM_ERROR;
}

int ZelFeatdefCreate_clnt(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text) {
  return featdef(638, entries, count, text);
}

int ZelFeatdefSet_clnt(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text) {
  return featdef(639, entries, count, text);
}

int ZelPlotfileWrite_clnt(uint32_t model, const char16_t* name, const void* options) {
  if (options == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelPlotfileWrite_in in{};
  in.f1 = model;
  // newer sessions take the name in 40 characters, older ones in 32
  safe_wcsncpy(in.f2, name, 40);
  safe_wcsncpy(in.f2_older, name, 32);
  std::memcpy(&in.f3, options, sizeof in.f3);
  int32_t status = 0;
  return zel_stub_carry(1251, &in, &status) ? status : ZEL_TK_COMM_ERROR;
}

// ---- Models of sessions older than version code 180000 -------------------

namespace {

constexpr int kModelHandleFrom = 180000;  // below it models travel as old references
constexpr int kPartCode = 2;
constexpr int kAssemblyCode = 1;
constexpr int kSolidNameChars = 32;
constexpr int kAssemblyNameChars = 66;
// The type text's buffer holds what zeldb_get_object_type may write (80
// characters with the terminator), not only the 32 a type text needs.
constexpr int kTypeTextChars = 80;

bool wide_equals(const char16_t* text, const char* ascii) {
  for (; *ascii != 0; ++text, ++ascii)
    if (*text != static_cast<char16_t>(*ascii)) return false;
  return *text == 0;
}

// The handle a solid's result record names: the handle itself, or for an
// older session the model its old reference and name identify.
void solid_from_result(const ZelSolidInit_out& out, const char16_t* name, uint32_t* model) {
  if (version_info_code() >= kModelHandleFrom) {
    *model = out.model;
    return;
  }
  const int32_t pair[2] = {out.old_type, out.old_id};
  zel_old_mdlref_to_ptr(pair, name, model);
}

}  // namespace

int zel_old_mdlref_from_ptr(uint32_t model, int32_t pair[2]) {
  char16_t type[kTypeTextChars] = {};
  if (zeldb_get_object_type(model, type) == 0) return -1;
  if (wide_equals(type, "PRT")) {
    pair[0] = kPartCode;
    pair[1] = zel_solid_id_from_ptr(model) / 2;
  } else if (wide_equals(type, "ASM")) {
    pair[0] = kAssemblyCode;
    pair[1] = (zel_solid_id_from_ptr(model) - 1) / 2;
  } else {
    pair[0] = -1;
    pair[1] = -1;
  }
  return 0;
}

void zel_old_mdlref_to_ptr(const int32_t pair[2], const char16_t* name, uint32_t* model) {
  const char* text = pair[0] == kPartCode ? "PRT" : pair[0] == kAssemblyCode ? "ASM" : "";
  char16_t type[4] = {};
  str_to_wstr(type, text);
  *model = zeldb_get_object_ptr(name, type);
}

int ZelSolidInit_clnt(const char16_t* name, int32_t type, uint32_t* solid) {
  if (name == nullptr || solid == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelSolidInit_in in{};
  std::copy_n(name, kSolidNameChars, in.f1);
  in.f2 = type;
  ZelSolidInit_out out{};
  if (!zel_stub_carry(608, &in, &out)) return ZEL_TK_COMM_ERROR;
  solid_from_result(out, name, solid);
  return out.status;
}

int ZelSolidDisplay_clnt(uint32_t solid) {
  ZelSolidDisplay_in in{};
  if (version_info_code() >= kModelHandleFrom) {
    in.solid = solid;
  } else if (solid != 0) {
    // a type that cannot be asked leaves the pair {0, 0}
    zel_old_mdlref_from_ptr(solid, in.old_model_storage);
    in.old_model = in.old_model_storage;
  }
  int32_t status = 0;
  return zel_stub_carry(616, &in, &status) ? status : ZEL_TK_COMM_ERROR;
}

int ZelAssemblySimprepRetrieve_clnt(const char16_t* assembly, const char16_t* name,
                                    const ZelSimprepdata* data, uint32_t* model) {
  if (assembly == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelAssemblySimprepRetrieve_in in{};
  // the newer sessions' field holds the whole 66 characters, the older ones'
  // name the 32 it has room for
  std::copy_n(assembly, kAssemblyNameChars, in.f1);
  std::copy_n(assembly, kSolidNameChars, in.f1_older);
  if (name != nullptr) std::copy_n(name, kSolidNameChars, in.f2);
  in.f3 = const_cast<ZelSimprepdata*>(data);
  ZelAssemblySimprepRetrieve_out out{};
  if (!zel_stub_carry(917, &in, &out)) return ZEL_TK_COMM_ERROR;
  // the output is unchecked: a null one is not written through
  if (model != nullptr) {
    const ZelSolidInit_out result{out.status, out.model, out.old_type, out.old_id};
    solid_from_result(result, assembly, model);
  }
  return out.status;
}

int ZelMdlRetrieve_clnt(const char16_t* name, int32_t type, uint32_t* model) {
  if (model == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelMdlRetrieve_in in{};
  // the name is not checked: a null one goes as an empty name rather than
  // being read through
  if (name != nullptr) std::copy_n(name, kAssemblyNameChars, in.f1);
  in.f2 = type;
  ZelMdlRetrieve_out out{};
  if (!zel_stub_carry(594, &in, &out)) return ZEL_TK_COMM_ERROR;
  *model = out.f1;
  return out.status;
}

int ZelVrmlUpdateObjList_clnt(int32_t count, const ZelVrmlObject* objects, int32_t* returned,
                              ZelVrmlObject** records, int32_t* last) {
  ZelVrmlUpdateObjList_in in{};
  in.f1 = count;
  in.f2 = const_cast<ZelVrmlObject*>(objects);
  ZelVrmlUpdateObjList_out out{};
  if (!zel_stub_carry(1062, &in, &out)) {
    release(1062, &out);
    return ZEL_TK_COMM_ERROR;
  }
  // the outputs are not checked: a null one is not written through, and
  // records that no caller takes are released here
  if (returned != nullptr) *returned = out.f1;
  if (last != nullptr) *last = out.f3;
  if (records != nullptr) {
    *records = out.f2;
  } else {
    release(1062, &out);
  }
  return out.status;
}
