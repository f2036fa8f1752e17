// Location types: registration, lookup, typed calls, substitute streams
// and the claim of a name.
#include <vector>

#include "coreservices/notify.h"
#include "fa_test_support.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "testkit/tempdir.h"

namespace {

std::vector<int> g_claims;
int g_idx_calls = 0;

int ws_claim(Zfa* z, void* name, void*, void* consumed) {
  g_claims.push_back(z->location_type);
  if (std::strncmp(static_cast<const char*>(name), "ws:", 3) != 0) return ZFA_ERR_BAD_NAME;
  zfa_put_component(z, ZFA_LOC1, "ws", 2, 0);
  *static_cast<int*>(consumed) = 3;
  return ZFA_OK;
}

int refusing_claim(Zfa* z, void*, void*, void*) {
  g_claims.push_back(z->location_type);
  return ZFA_ERR_BAD_NAME;
}

int ws_path_idx(Zfa*) {
  ++g_idx_calls;
  return -1;
}

int ws_flush(Zfa*, ZfaStream*) { return 42; }
int declines_flush(Zfa*, int slot) { return slot == ZfaFlushFile ? 0 : 1; }

// Types 3 (a workspace that claims "ws:") and 12 (refuses every name),
// registered once per process.
void register_test_types() {
  static bool done = false;
  if (done) return;
  done = true;
  Zfa* first = nullptr;
  zfa_alloc_zel_file(&first);  // the built-in types come first
  zfa_free_zel_file(&first);
  ASSERT_EQ(zfa_loc_register_setup(ZfaWorkspace), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaWorkspace, ZfaClaimLocation, ws_claim), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaWorkspace, ZfaPathIdx, ws_path_idx), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaWorkspace, ZfaFlushFile, ws_flush), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaWorkspace, ZfaLocSupportsMethod, declines_flush), 1);
  // The wrong signature is refused and leaves the slot empty.
  EXPECT_EQ(zfa_loc_method_register(ZfaWorkspace, ZfaDeviceIdx, reinterpret_cast<zfa_loc_fn>(declines_flush),
                                    PLM_CALL_FI),
            0);
  EXPECT_EQ(zfa_loc_register_setup(0), 1);
  ASSERT_EQ(zfa_loc_register_setup(ZfaIdeas), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaIdeas, ZfaClaimLocation, refusing_claim), 1);
  EXPECT_EQ(zfa_loc_register_setup(0), 1);
}

}  // namespace

TEST(ZfaLoc, TablesNameTypesMethodsAndSignatures) {
  EXPECT_STREQ(zfa_loc_type_name(ZfaWorkspace), "ZfaWorkspace");
  EXPECT_STREQ(zfa_loc_type_name(16), "");
  EXPECT_STREQ(zfa_loc_method_name(ZfaInvalidateCache), "ZfaInvalidateCache");
  EXPECT_EQ(ZfaInvalidateCache, 101);
  EXPECT_EQ(zfa_loc_method_signature(ZfaFopen), PLM_CALL_FLPPIPII);
  EXPECT_STREQ(zfa_loc_signature_name(PLM_CALL_FIIIPP), "PLM_CALL_FIIIPP");
  EXPECT_EQ(PLM_CALL_FIIIPP, 36);
  EXPECT_TRUE(zfa_loc_method_is_stream(ZfaReadFile));
  EXPECT_FALSE(zfa_loc_method_is_stream(ZfaCloseFile));
}

TEST(ZfaLoc, RegistrationIsOncePerType) {
  register_test_types();
  EXPECT_TRUE(zfa_loc_type_registered(ZfaWorkspace));
  EXPECT_EQ(zfa_loc_register_setup(ZfaWorkspace), 0);  // already registered
  EXPECT_EQ(zfa_loc_register_setup(0), 0);             // nothing open
  EXPECT_EQ(zfa_loc_register_setup(17), 0);
  EXPECT_EQ(zfa_loc_register_setup(-3), 0);
  // A refused setup leaves the registry usable.
  ASSERT_EQ(zfa_loc_register_setup(16), 1);
  EXPECT_EQ(zfa_loc_type_inherit_methods(ZfaZip, -1), 0);  // never registered
  EXPECT_EQ(zfa_loc_type_inherit_methods(ZfaStdFilesystem, ZfaPathIdx), 1);
  EXPECT_EQ(zfa_loc_method_register_fn(ZfaWorkspace, ZfaPathIdx, ws_path_idx), 0);  // not the open type
  EXPECT_EQ(zfa_loc_register_setup(0), 1);
  zfa_loc_fn fn = nullptr;
  EXPECT_EQ(zfaloc_get_func_low(16, ZfaPathIdx, PLM_CALL_F, &fn), 1);
  EXPECT_EQ(reinterpret_cast<zfa_plm<PLM_CALL_F>::type>(fn)(nullptr), 2);
}

TEST(ZfaLoc, LookupRefusesWrongSignatureAndRanges) {
  register_test_types();
  zfa_loc_fn fn = nullptr;
  g_idx_calls = 0;
  EXPECT_EQ(zfaloc_get_func_low(ZfaWorkspace, ZfaPathIdx, PLM_CALL_FI, &fn), 0);
  EXPECT_EQ(zfaloc_get_func_low(ZfaWorkspace, 102, PLM_CALL_F, &fn), 0);
  EXPECT_EQ(zfaloc_get_func_low(17, ZfaPathIdx, PLM_CALL_F, &fn), 0);
  EXPECT_EQ(zfaloc_get_func_low(ZfaWorkspace, ZfaDeviceIdx, PLM_CALL_F, &fn), 0);  // refused at registration
  EXPECT_EQ(g_idx_calls, 0);
  EXPECT_EQ(zfaloc_get_func_low(ZfaWorkspace, ZfaPathIdx, PLM_CALL_F, &fn), 1);
}

TEST(ZfaLoc, TypedCallsAnswerMissingMethodAndMissingStream) {
  register_test_types();
  ZfaHolder z(zfa_new_from_name_exact("ws:a.txt"));
  ASSERT_NE(z.z, nullptr);
  EXPECT_EQ(z->location_type, ZfaWorkspace);
  EXPECT_EQ(comp_str(z, ZFA_LOC1), "ws");
  EXPECT_EQ(zfaloc_call_FL(z, ZfaFlushFile), ZFA_ERR_NO_STREAM);  // no stream record
  EXPECT_EQ(zfaloc_call_FL(z, ZfaRewindFile), ZFA_NO_METHOD);
  EXPECT_EQ(zfaloc_call_F(z, ZfaDeviceIdx), ZFA_NO_METHOD);
  z->stream = static_cast<ZfaStream*>(std::calloc(1, sizeof(ZfaStream)));
  EXPECT_EQ(zfaloc_call_FL(z, ZfaFlushFile), 42);
  std::free(z->stream);
  z->stream = nullptr;
}

TEST(ZfaLoc, SupportsMethodAsksTheType) {
  register_test_types();
  ZfaHolder ws(zfa_new_from_name_exact("ws:a.txt"));
  EXPECT_EQ(zfaloc_supports_method(ws, ZfaFlushFile), 0);  // registered but declined
  EXPECT_EQ(zfaloc_supports_method(ws, ZfaPathIdx), 1);
  EXPECT_EQ(zfaloc_supports_method(ws, ZfaRewindFile), 0);  // not registered
  ZfaHolder fs(zfa_new_from_name_exact("/a.txt"));
  EXPECT_NE(zfaloc_supports_method(fs, ZfaReadFile), 0);  // no test of its own: yes
  EXPECT_EQ(zfaloc_supports_method(nullptr, ZfaReadFile), 0);
}

TEST(ZfaLoc, ClaimTriesRegisteredTypesFromTheHighest) {
  register_test_types();
  Zfa* z = nullptr;
  zfa_alloc_zel_file(&z);
  g_claims.clear();
  int consumed = -1;
  EXPECT_EQ(zfa_claim_location("ws:x.prt", z, &consumed, -1), ZFA_OK);
  EXPECT_EQ(g_claims, (std::vector<int>{ZfaIdeas, ZfaWorkspace}));
  EXPECT_EQ(consumed, 3);
  EXPECT_EQ(z->location_type, ZfaWorkspace);
  // A single type that refuses: the location type stays.
  g_claims.clear();
  EXPECT_EQ(zfa_claim_location("/x.prt", z, &consumed, ZfaIdeas), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(z->location_type, ZfaWorkspace);
  // A type that is not registered is not tried.
  EXPECT_EQ(zfa_claim_location("/x.prt", z, &consumed, ZfaZip), ZFA_ERR_ABSENT);
  EXPECT_EQ(z->location_type, ZfaWorkspace);
  zfa_free_zel_file(&z);
}

namespace {

Zfa* g_alternate = nullptr;

int supply_alternate(Zfa*, const void*, Zfa** alternate, void*) {
  *alternate = g_alternate;
  g_alternate = nullptr;
  return 0;
}

int refuse_open(Zfa*, const void* mode, Zfa**, void*) { return std::strchr(static_cast<const char*>(mode), 'w') ? 7 : 0; }

}  // namespace

TEST(ZfaLoc, SubstituteStreamServesTheCalls) {
  zvt::TempDir dir;
  int key = zfa_notify_key();
  ASSERT_GE(key, 0);
  zel_notification_add(key, 4, zfa_callback_cast(supply_alternate), nullptr, nullptr);
  g_alternate = zfa_new_from_name_exact(dir.file("real.txt").c_str());
  ZfaHolder z(zfa_new_from_name_exact(dir.file("shown.txt").c_str()));
  ASSERT_EQ(zfa_put_encode(z, ZFA_ENC_RAW), ZFA_OK);
  ASSERT_EQ(zfa_put_encode(g_alternate, ZFA_ENC_RAW), ZFA_OK);
  ASSERT_EQ(zfa_fopen(z, 0, "wb"), ZFA_OK);
  EXPECT_TRUE(z->flags & ZFA_F_SUBSTITUTE);
  Zfa* target = z;
  zfa_loc_fn fn = nullptr;
  EXPECT_EQ(zfaloc_get_func(&target, ZfaWriteFile, PLM_CALL_FLPII, &fn), 1);
  EXPECT_NE(target, z.z);  // the serving object receives stream calls
  target = z;
  EXPECT_EQ(zfaloc_get_func(&target, ZfaDeleteFile, PLM_CALL_F, &fn), 1);
  EXPECT_EQ(target, z.z);  // others stay with the object
  EXPECT_EQ(zfa_fputs(z, "through"), ZFA_OK);
  EXPECT_EQ(zfa_close(z), ZFA_OK);
  EXPECT_FALSE(z->flags & ZFA_F_SUBSTITUTE);
  EXPECT_EQ(read_bytes(dir.file("real.txt")), "through");
  EXPECT_FALSE(file_exists(dir.file("shown.txt")));
  zel_notification_remove_func(key, 4, zfa_callback_cast(supply_alternate));

  zel_notification_add(key, 4, zfa_callback_cast(refuse_open), nullptr, nullptr);
  EXPECT_EQ(zfa_fopen(z, 0, "w"), ZFA_ERR_NOT_PERMITTED);
  EXPECT_FALSE(zfa_is_open(z));
  EXPECT_EQ(z->stream, nullptr);
  zel_notification_remove_func(key, 4, zfa_callback_cast(refuse_open));
}
