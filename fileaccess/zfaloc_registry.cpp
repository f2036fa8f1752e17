// The registry of location types: one record per type index with its 102
// method pointers, filled once per process between a setup and a close, and
// the lookup that every call of the layer goes through.
#include <cstring>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "fileaccess/zfaloc.h"
#include "rtlcore/memmgr.h"
#include "zfa_internal.h"

namespace {

struct MethodInfo {
  const char* name;
  int signature;
  bool stream;
};

const MethodInfo kMethods[ZFA_METHODS] = {
    {"ZfaDeviceIdx", PLM_CALL_F, false},
    {"ZfaHostIdx", PLM_CALL_F, false},
    {"ZfaPathIdx", PLM_CALL_F, false},
    {"ZfaClaimLocation", PLM_CALL_FPPP, false},
    {"ZfaGetLocationString", PLM_CALL_FPPS, false},
    {"ZfaGetNeutralLocation", PLM_CALL_FPPS, false},
    {"ZfaFgetc", PLM_CALL_FL, true},
    {"ZfaUngetc", PLM_CALL_FLI, true},
    {"ZfaDbgShowStream", PLM_CALL_FL, true},
    {"ZfaOpen", PLM_CALL_FLPIII, true},
    {"ZfaFopen", PLM_CALL_FLPPIPII, true},
    {"ZfaCloseFile", PLM_CALL_FL, false},
    {"ZfaSetbuf", PLM_CALL_FLP, true},
    {"ZfaSetvbuf", PLM_CALL_FLPII, true},
    {"ZfaGetFilePosition", PLM_CALL_FLP, true},
    {"ZfaSetFilePosition", PLM_CALL_FLP, true},
    {"ZfaRewindFile", PLM_CALL_FL, true},
    {"ZfaUnwindFile", PLM_CALL_FL, true},
    {"ZfaReadFile", PLM_CALL_FLPPI, true},
    {"ZfaFseek", PLM_CALL_FLPIII, true},
    {"ZfaFgets", PLM_CALL_FLPPI, true},
    {"ZfaWriteFile", PLM_CALL_FLPII, true},
    {"ZfaFputs", PLM_CALL_FLP, true},
    {"ZfaCopyThruCookie", PLM_CALL_FLFLPP, true},
    {"ZfaFlushFile", PLM_CALL_FL, true},
    {"ZfaDeleteFile", PLM_CALL_F, false},
    {"ZfaTruncateFile", PLM_CALL_FLP, true},
    {"ZfaMakeDir", PLM_CALL_F, false},
    {"ZfaRemoveDir", PLM_CALL_F, false},
    {"ZfaMoveDir", PLM_CALL_FF, false},
    {"ZfaDirOpen", PLM_CALL_FLPPPI, true},
    {"ZfaDirClose", PLM_CALL_FL, true},
    {"ZfaDirReadNext", PLM_CALL_FLPPPI, true},
    {"ZfaDirCacheEligible", PLM_CALL_FP, true},
    {"ZfaDirCacheInvalid", PLM_CALL_FLP, true},
    {"ZfaAccess", PLM_CALL_FII, false},
    {"ZfaGetFileTime", PLM_CALL_FPPP, false},
    {"ZfaSetFileMTime", PLM_CALL_FP, false},
    {"ZfaGetMode", PLM_CALL_FP, false},
    {"ZfaGetFileSize", PLM_CALL_FP, false},
    {"ZfaGetOwners", PLM_CALL_FPPP, false},
    {"ZfaChmod", PLM_CALL_FI, false},
    {"ZfaChown", PLM_CALL_FPP, false},
    {"ZfaGetAvailBlocks", PLM_CALL_FPP, false},
    {"ZfaMakeHidden", PLM_CALL_F, false},
    {"ZfaRenameFile", PLM_CALL_FPP, false},
    {"ZfaTopLevelFolders", PLM_CALL_PP, false},
    {"ZfaGetUIInfo", PLM_CALL_FFPPPP, false},
    {"ZfaTopParentName", PLM_CALL_FP, false},
    {"ZfaMakeParent", PLM_CALL_FF, false},
    {"ZfaIsFolder", PLM_CALL_F, false},
    {"ZfaGetBrowserConfigVals", PLM_CALL_PPP, false},
    {"ZfaGetBrowserShortcuts", PLM_CALL_PPPPP, false},
    {"ZfaDirHasDetailConfigs", PLM_CALL_FPP, false},
    {"ZfaDirGetDetailConfigs", PLM_CALL_FPPPP, false},
    {"ZfaDirSetDetailConfig", PLM_CALL_FPP, false},
    {"ZfaDirFreeDetailConfigData", PLM_CALL_P, false},
    {"ZfaDirAllowedDispModes", PLM_CALL_FPP, false},
    {"ZfaDirNumDetailColumns", PLM_CALL_FP, false},
    {"ZfaDirGetColumnInfo", PLM_CALL_FPIPPPP, false},
    {"ZfaDirGetEntryInfo", PLM_CALL_FLFIIIPPP, true},
    {"ZfaDirRlsEntryInfo", PLM_CALL_FP, true},
    {"ZfaAltNameInDir", PLM_CALL_FPPP, false},
    {"ZfaDirCanOpenSubset", PLM_CALL_F, false},
    {"ZfaQuickSubclassCheck", PLM_CALL_FP, false},
    {"ZfaCaseSensitiveLoc", PLM_CALL_F, false},
    {"ZfaIsVirtualFolder", PLM_CALL_F, false},
    {"ZfaLibrarySearch", PLM_CALL_FIPPP, false},
    {"ZfaLocUGCTagControl", PLM_CALL_FIP, false},
    {"ZfaLocUgcTagHint", PLM_CALL_FIP, false},
    {"ZfaGetFileVersion", PLM_CALL_FIIPP, false},
    {"ZfaOpenTransaction", PLM_CALL_FIP, false},
    {"ZfaAddTransactionHints", PLM_CALL_FIP, false},
    {"ZfaTestTransaction", PLM_CALL_FIPPP, false},
    {"ZfaCloseTransaction", PLM_CALL_FIPP, false},
    {"ZfaTxnMsgGetInfo", PLM_CALL_PPPP, false},
    {"ZfaTxnMsgFree", PLM_CALL_P, false},
    {"ZfaGetNeutralData", PLM_CALL_FIPPP, false},
    {"ZfaPutNeutralData", PLM_CALL_FIP, false},
    {"ZfaLocDisallowsKelmo", PLM_CALL_F, false},
    {"ZfaGetPropertiesURL", PLM_CALL_FP, false},
    {"ZfaLocUsesInstIndex", PLM_CALL_F, false},
    {"ZfaLocSupportsMethod", PLM_CALL_FI, false},
    {"ZfaGetTransactionOwner", PLM_CALL_FF, false},
    {"ZfaSetContentHints", PLM_CALL_F, false},
    {"ZfaFree", PLM_CALL_F, false},
    {"ZfaLocIsTransient", PLM_CALL_F, false},
    {"ZfaIsRemoteMounted", PLM_CALL_F, false},
    {"ZfaGet2ndContentMsg", PLM_CALL_FPPPPP, false},
    {"ZfaLocGetVersioning", PLM_CALL_F, false},
    {"ZfaLocQuickUGPartCheck", PLM_CALL_FP, false},
    {"ZfaLocQuickMarkupModel", PLM_CALL_FP, false},
    {"ZfaGetContentNames", PLM_CALL_FPPPP, false},
    {"ZfaDirGetCategoriesForType", PLM_CALL_FIIIPP, false},
    {"ZfaGetProperty", PLM_CALL_FIP, false},
    {"ZfaWildcardSearch", PLM_CALL_FPP, false},
    {"ZfaRenameFiles", PLM_CALL_PPPP, false},
    {"ZfaLocIsLogicalOffline", PLM_CALL_F, false},
    {"ZfaGetIconPaths", PLM_CALL_FPP, false},
    {"ZfaGetNeutralDataBatch", PLM_CALL_37, false},
    {"ZfaRenamePI", PLM_CALL_FPP, false},
    {"ZfaInvalidateCache", PLM_CALL_F, false},
};

const char* const kTypeNames[ZFA_LOC_TYPE_MAX + 1] = {
    "NoLocation",  "ZfaStdFilesystem", "UniFilesystem", "ZfaWorkspace", "ZfaUNC",
    "ZfaInSession", "ZfaVaultix",      "ZfaList",       "ZfaStdio",     "ZfaCommonspace",
    "ZfaFavorites", "ZfaZip",          "ZfaIdeas",      "ZfaSearch",    "ZfaTryOut",
    "ZfaSandbox",   ""};

const char* const kSignatureNames[ZFA_SIGNATURES] = {
    "PLM_CALL_F",        "PLM_CALL_FF",       "PLM_CALL_FFP",      "PLM_CALL_FI",
    "PLM_CALL_FII",      "PLM_CALL_FIP",      "PLM_CALL_FL",       "PLM_CALL_FLFL",
    "PLM_CALL_FLFLPP",   "PLM_CALL_FLI",      "PLM_CALL_FLP",      "PLM_CALL_FLPI",
    "PLM_CALL_FLPII",    "PLM_CALL_FLPIII",   "PLM_CALL_FLPPI",    "PLM_CALL_FLPPPI",
    "PLM_CALL_FLPPIPII", "PLM_CALL_FP",       "PLM_CALL_FPP",      "PLM_CALL_FPPP",
    "PLM_CALL_FPPS",     "PLM_CALL_PP",       "PLM_CALL_PPP",      "PLM_CALL_PPPP",
    "PLM_CALL_PPPPP",    "PLM_CALL_FPIPPPP",  "PLM_CALL_FFIIIPP",  "PLM_CALL_FPPPP",
    "PLM_CALL_P",        "PLM_CALL_FLPP",     "PLM_CALL_FIPP",     "PLM_CALL_FIIPP",
    "PLM_CALL_FIPPP",    "PLM_CALL_FLFIIIPPP", "PLM_CALL_FFPPPP",  "PLM_CALL_FPPPPP",
    "PLM_CALL_FIIIPP",   ""};

struct LocationRecord {
  int32_t registered;  // the record's own index once registered, else 0
  zfa_loc_fn methods[ZFA_METHODS];
};

LocationRecord* g_registry = nullptr;  // ZFA_LOC_TYPE_MAX + 1 records
int g_open_type = 0;

btk_once g_registry_lock_once{};
thr_handle g_loc_registry_lock = nullptr;

void lock() {
  thr_call_once(&g_registry_lock_once, &g_loc_registry_lock, thr_mutex_holder_init_recursive, nullptr);
  thr_mutex_lock(g_loc_registry_lock);
}
void unlock() { thr_mutex_unlock(g_loc_registry_lock); }

bool type_in_range(int type) { return type >= 0 && type <= ZFA_LOC_TYPE_MAX; }
bool slot_in_range(int slot) { return slot >= 0 && slot < ZFA_METHODS; }

}  // namespace

const char* zfa_loc_type_name(int type) { return type_in_range(type) ? kTypeNames[type] : ""; }
const char* zfa_loc_method_name(int slot) { return slot_in_range(slot) ? kMethods[slot].name : ""; }
const char* zfa_loc_signature_name(int signature) {
  return signature >= 0 && signature < ZFA_SIGNATURES ? kSignatureNames[signature] : "";
}
int zfa_loc_method_signature(int slot) { return slot_in_range(slot) ? kMethods[slot].signature : -1; }
int zfa_loc_method_is_stream(int slot) { return slot_in_range(slot) && kMethods[slot].stream ? 1 : 0; }

int zfa_loc_type_registered(int type) {
  return type_in_range(type) && g_registry != nullptr && g_registry[type].registered == type && type != 0
             ? 1
             : 0;
}

int zfa_loc_register_setup(int type) {
  const char* name = "zfa_loc_register_setup";
  if (type == 0) {
    if (g_open_type == 0) {
      dbg_err_crash(name, "closing unopened registry");
      return 0;
    }
    g_open_type = 0;
    unlock();
    return 1;
  }
  if (type < 1 || type > ZFA_LOC_TYPE_MAX) {
    dbg_err_crash(name, "invalid type index %d", type);
    return 0;
  }
  lock();
  // A second setup before the first is closed would leave the mutex held.
  if (g_open_type != 0) {
    dbg_err_crash(name, "registry open for type %s, not type %s", kTypeNames[g_open_type],
                  kTypeNames[type]);
    unlock();
    return 0;
  }
  if (g_registry == nullptr) {
    g_registry = static_cast<LocationRecord*>(getmem(sizeof(LocationRecord) * (ZFA_LOC_TYPE_MAX + 1)));
    if (g_registry == nullptr) {
      unlock();
      return 0;
    }
  }
  if (g_registry[type].registered == type) {
    dbg_err_crash(name, "type %s (%d) already registered", kTypeNames[type], type);
    unlock();
    return 0;
  }
  g_registry[type].registered = type;
  g_open_type = type;
  return 1;
}

int zfa_loc_method_register(int type, int slot, zfa_loc_fn function, int signature) {
  const char* name = "zfa_loc_method_register";
  if (g_open_type == 0 || g_open_type != type) {
    dbg_err_crash(name, "registry open for type %s, not type %s", zfa_loc_type_name(g_open_type),
                  zfa_loc_type_name(type));
    return 0;
  }
  if (!slot_in_range(slot)) {
    dbg_err_crash(name, "no such method %d", slot);
    return 0;
  }
  if (kMethods[slot].signature != signature) {
    dbg_err_crash(name, "%s should be %s, not %s", kMethods[slot].name,
                  kSignatureNames[kMethods[slot].signature], zfa_loc_signature_name(signature));
    return 0;
  }
  g_registry[type].methods[slot] = function;
  return 1;
}

int zfa_loc_type_inherit_methods(int from_type, int slot) {
  const char* name = "zfa_loc_type_inherit_methods";
  if (g_open_type == 0) {
    dbg_err_crash(name, "not currently registering %s", zfa_loc_type_name(from_type));
    return 0;
  }
  if (!zfa_loc_type_registered(from_type)) {
    dbg_err_crash(name, "can't inherit methods from as-yet-unregistered %s", zfa_loc_type_name(from_type));
    return 0;
  }
  LocationRecord& to = g_registry[g_open_type];
  const LocationRecord& from = g_registry[from_type];
  if (slot == -1) {
    std::memcpy(to.methods, from.methods, sizeof to.methods);
    return 1;
  }
  if (!slot_in_range(slot)) {
    dbg_err_crash(name, "no such method %d", slot);
    return 0;
  }
  to.methods[slot] = from.methods[slot];
  return 1;
}

int zfaloc_get_func_low(int type, int slot, int signature, zfa_loc_fn* out) {
  const char* name = "zfaloc_get_func_low";
  if (!slot_in_range(slot)) {
    dbg_err_crash(name, "no such method %d", slot);
    return 0;
  }
  if (kMethods[slot].signature != signature) {
    dbg_err_crash(name, "tried to call %s with attrs %d", kMethods[slot].name, signature);
    return 0;
  }
  if (!type_in_range(type)) {
    dbg_err_crash(name, "unknown location type %d (out of range)", type);
    return 0;
  }
  zfa_loc_fn fn = g_registry != nullptr ? g_registry[type].methods[slot] : nullptr;
  if (out != nullptr) *out = fn;
  if (fn != nullptr) return 1;
  if (type != 0 && run_mode_is(ZFA_TRACE_RUN_MODE))
    dbg_order_debug_msg(name, "calling undefined %s method for %s", kMethods[slot].name, kTypeNames[type]);
  return 0;
}

int zfaloc_get_func(Zfa** zp, int slot, int signature, zfa_loc_fn* out) {
  if (zp == nullptr) return 0;
  Zfa* z = *zp;
  if (!zfa_valid(z)) return 0;
  if ((z->flags & ZFA_F_SUBSTITUTE) && !slot_in_range(slot)) {
    dbg_err_crash("zfaloc_get_func", "no such method %d", slot);
    return 0;
  }
  while (zfa_valid(z) && (z->flags & ZFA_F_SUBSTITUTE) && zfa_loc_method_is_stream(slot)) {
    if (z->stream == nullptr) {
      dbg_err_crash("zfaloc_get_func", "zfa_stream missing");
      return ZFA_ERR_NO_STREAM;
    }
    z = static_cast<Zfa*>(z->stream->handle);
  }
  if (!zfa_valid(z)) return 0;
  *zp = z;
  return zfaloc_get_func_low(z->location_type, slot, signature, out);
}

int zfaloc_supports_method(Zfa* z, int slot) {
  if (!zfa_valid(z)) return 0;
  if (!type_in_range(z->location_type)) {
    dbg_err_crash("zfaloc_supports_method", "unknown location type %d (out of range)", z->location_type);
    return 0;
  }
  if (!slot_in_range(slot) || g_registry == nullptr ||
      g_registry[z->location_type].methods[slot] == nullptr)
    return 0;
  return zfaloc_call_FI(z, ZfaLocSupportsMethod, slot);
}

int zfaloc_supports_tag_hints(Zfa* z) { return zfaloc_supports_method(z, ZfaLocUgcTagHint); }
