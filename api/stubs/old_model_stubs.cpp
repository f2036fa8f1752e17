// The model stubs whose records change with the session's version code:
// sessions below 180000 name a model by its old reference, a type code and a
// number derived from the solid identifier, where newer ones send a handle.
#include <cstdint>
#include <cstring>
#include <string>

#include "zel_gen_records.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_gen1_rows.h"
#include "zelstubs/zel_hand_entries.h"
#include "zelstubs/zel_hand_stubs.h"
#include "zelstubs/zel_session_api.h"
#include "stub_carry.h"

namespace {

// From this version code on a model travels as a handle.
constexpr int kHandleFrom = 180000;

constexpr int kPartCode = 2;
constexpr int kAssemblyCode = 1;

// Characters of a model name and of the simplified representation's
// assembly name as the caller hands them.
constexpr size_t kModelNameChars = 32;
constexpr size_t kAssemblyNameChars = 66;

// The type text of the function-49 reply: its whole field, so that a text
// of any length the session sends stays inside the buffer.
constexpr size_t kTypeTextChars = 80;

bool old_session() { return version_info_code() < kHandleFrom; }

// After a carried call: the reply's handle, or the model the old reference
// and the caller's name (a buffer of N characters, not always terminated)
// identify.
template <size_t N>
void model_out(const char16_t (&name)[N], uint32_t handle, int32_t type, int32_t id, uint32_t* model) {
  if (!old_session()) {
    *model = handle;
    return;
  }
  char16_t terminated[N + 1] = {};
  std::memcpy(terminated, name, sizeof name);
  const zel_old_mdlref ref{type, id};
  zel_old_mdlref_to_ptr(&ref, terminated, model);
}

}  // namespace

int zel_old_mdlref_from_ptr(uint32_t model, zel_old_mdlref* ref) {
  char16_t type[kTypeTextChars] = {};
  if (zeldb_get_object_type(model, type) == 0) return -1;
  if (std::char_traits<char16_t>::compare(type, u"PRT", 4) == 0) {
    ref->type = kPartCode;
    ref->number = zel_solid_id_from_ptr(model) / 2;
  } else if (std::char_traits<char16_t>::compare(type, u"ASM", 4) == 0) {
    ref->type = kAssemblyCode;
    ref->number = (zel_solid_id_from_ptr(model) - 1) / 2;
  } else {
    ref->type = -1;
    ref->number = -1;
  }
  return 0;
}

void zel_old_mdlref_to_ptr(const zel_old_mdlref* ref, const char16_t* name, uint32_t* model) {
  const char16_t* type = ref->type == kPartCode ? u"PRT" : ref->type == kAssemblyCode ? u"ASM" : u"";
  *model = zeldb_get_object_ptr(name, type);
}

int ZelSolidInit_clnt(const char16_t* name, int32_t type, uint32_t* model) {
  if (model == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelSolidInit_in in{};
  if (name != nullptr) std::memcpy(in.f1, name, sizeof in.f1);
  in.f2 = type;
  ZelSolidInit_out out{};
  if (!zel_stub_carry(608, &in, &out)) return ZEL_TK_COMM_ERROR;
  model_out(in.f1, out.model, out.old_type, out.old_id, model);
  return out.status;
}

int ZelSolidDisplay_clnt(uint32_t solid) {
  ZelSolidDisplay_in in{};
  in.solid = solid;
  if (old_session()) {
    // a failed type query leaves the pair naming no model
    zel_old_mdlref ref{-1, -1};
    zel_old_mdlref_from_ptr(solid, &ref);
    in.old_model_storage[0] = ref.type;
    in.old_model_storage[1] = ref.number;
    if (solid != 0) in.old_model = in.old_model_storage;
  }
  int32_t status = 0;
  if (!zel_stub_carry(616, &in, &status)) return ZEL_TK_COMM_ERROR;
  return status;
}

int ZelAssemblySimprepRetrieve_clnt(const char16_t* assembly, const char16_t* simprep, const ZelSimprepData* data,
                                    uint32_t* model) {
  if (assembly == nullptr) return ZEL_TK_BAD_INPUTS;
  ZelAssemblySimprepRetrieve_in in{};
  static_assert(sizeof in.f1 / sizeof in.f1[0] >= kAssemblyNameChars);
  static_assert(sizeof in.f1_older / sizeof in.f1_older[0] == kModelNameChars);
  std::memcpy(in.f1, assembly, kAssemblyNameChars * sizeof(char16_t));
  std::memcpy(in.f1_older, assembly, sizeof in.f1_older);
  if (simprep != nullptr) std::memcpy(in.f2, simprep, sizeof in.f2);
  ZelSimprepData data_copy{};
  if (data != nullptr) {
    data_copy = *data;
    in.f3 = &data_copy;
  }
  ZelAssemblySimprepRetrieve_out out{};
  if (!zel_stub_carry(917, &in, &out)) return ZEL_TK_COMM_ERROR;
  char16_t name[kAssemblyNameChars];
  std::memcpy(name, assembly, sizeof name);
  model_out(name, out.model, out.old_type, out.old_id, model);
  return out.status;
}

extern "C" {

int ZelSolidInit(const char16_t* name, int32_t type, uint32_t* model) { return ZelSolidInit_clnt(name, type, model); }
int ZelSolidDisplay(uint32_t solid) { return ZelSolidDisplay_clnt(solid); }
int ZelAssemblySimprepRetrieve(const char16_t* assembly, const char16_t* simprep, const ZelSimprepData* data,
                               uint32_t* model) {
  return ZelAssemblySimprepRetrieve_clnt(assembly, simprep, data, model);
}

}  // extern "C"
