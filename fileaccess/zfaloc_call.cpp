// The typed callers of location methods, the tag-hint calls and the claim
// of a name by the location types.
#include <cstring>

#include "coreservices/runmode.h"
#include "zfaloc_call.h"

int zfaloc_call_FL(Zfa* z, int slot) { return zfaloc_invoke_stream<PLM_CALL_FL>("zfaloc_call_FL", z, slot); }

int zfaloc_call_FLP(Zfa* z, int slot, void* p) {
  return zfaloc_invoke_stream<PLM_CALL_FLP>("zfaloc_call_FLP", z, slot, p);
}

int zfaloc_call_FLPII(Zfa* z, int slot, void* p, int i1, int i2) {
  return zfaloc_invoke_stream<PLM_CALL_FLPII>("zfaloc_call_FLPII", z, slot, p, i1, i2);
}

int zfaloc_call_FLPPI(Zfa* z, int slot, void* p1, void* p2, int i) {
  return zfaloc_invoke_stream<PLM_CALL_FLPPI>("zfaloc_call_FLPPI", z, slot, p1, p2, i);
}

int zfaloc_call_FLPPPI(Zfa* z, int slot, void* p1, void* p2, void* p3, int i) {
  return zfaloc_invoke_stream<PLM_CALL_FLPPPI>("zfaloc_call_FLPPPI", z, slot, p1, p2, p3, i);
}

int zfaloc_call_FLPIII(Zfa* z, int slot, void* p, int i1, int i2, int i3) {
  return zfaloc_invoke_stream<PLM_CALL_FLPIII>("zfaloc_call_FLPIII", z, slot, p, i1, i2, i3);
}

int zfaloc_call_FLPPIPII(Zfa* z, void* p1, void* p2, int i1, void* p3, int i2, int i3) {
  return zfaloc_invoke_stream<PLM_CALL_FLPPIPII>("zfaloc_call_FLPPIPII", z, ZfaFopen, p1, p2, i1, p3, i2, i3);
}

int zfaloc_call_F(Zfa* z, int slot) { return zfaloc_invoke<PLM_CALL_F>(z, slot); }
int zfaloc_call_FI(Zfa* z, int slot, int i) { return zfaloc_invoke<PLM_CALL_FI>(z, slot, i); }
int zfaloc_call_FII(Zfa* z, int slot, int i1, int i2) { return zfaloc_invoke<PLM_CALL_FII>(z, slot, i1, i2); }
int zfaloc_call_FIP(Zfa* z, int slot, int i, void* p) { return zfaloc_invoke<PLM_CALL_FIP>(z, slot, i, p); }
int zfaloc_call_FF(Zfa* z, int slot, Zfa* other) { return zfaloc_invoke<PLM_CALL_FF>(z, slot, other); }
int zfaloc_call_FPPS(Zfa* z, int slot, void* p1, void* p2, int size) {
  return zfaloc_invoke<PLM_CALL_FPPS>(z, slot, p1, p2, size);
}
int zfaloc_call_FIIPP(Zfa* z, int slot, int i1, int i2, void* p1, void* p2) {
  return zfaloc_invoke<PLM_CALL_FIIPP>(z, slot, i1, i2, p1, p2);
}

int zfaloc_ugc_tag_control(Zfa* z, void* data, int operation) {
  int answer = zfaloc_call_FIP(z, ZfaLocUGCTagControl, operation, data);
  if (answer == 0 || answer == 64 || answer == 128) return answer;
  if (answer != -1) dbg_err_crash("zfaloc_ugc_tag_control", "invalid result %d", answer);
  return 0;
}

int zfaloc_put_ugc_tag_hints(Zfa* z, const WCHAR* const* texts) {
  const char* name = "zfaloc_put_ugc_tag_hints";
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (texts == nullptr) return ZFA_ERR_BAD_NAME;
  constexpr int kTags = 2;
  if (run_mode_is(2000)) {
    dbg_info_msg(name, "Asking for %d tags", kTags);
    for (int i = 0; i < kTags; ++i) dbg_info_msg(name, "Asking for %ws", texts[i] != nullptr ? texts[i] : u"");
  }
  zfaloc_call_FIP(z, ZfaLocUgcTagHint, kTags, const_cast<WCHAR**>(texts));
  return ZFA_OK;
}

int zfa_claim_location(const char* name, Zfa* z, int* consumed, int start_type) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (name == nullptr) return ZFA_ERR_BAD_NAME;
  int remembered = z->location_type;
  int high = start_type == -1 ? ZFA_LOC_TYPE_MAX : start_type;
  int low = start_type == -1 ? 1 : start_type;
  const char* colon = std::strchr(name, ':');
  int dummy = 0;
  if (consumed == nullptr) consumed = &dummy;
  int result = ZFA_ERR_ABSENT;
  for (int type = high; type >= low; --type) {
    if (!zfa_loc_type_registered(type)) continue;
    z->location_type = type;
    result = zfaloc_invoke<PLM_CALL_FPPP>(z, ZfaClaimLocation, const_cast<char*>(name),
                                          const_cast<char*>(colon), static_cast<void*>(consumed));
    if (result == ZFA_OK) return ZFA_OK;
  }
  z->location_type = remembered;
  return result;
}
