// Location types and method dispatch.
//
// Every Zfa belongs to a location type: a table of up to 102 methods, one
// per operation of a fixed list, each with a fixed call signature. The
// layer's functions never touch a place directly: they look up the method of
// the object's type and call it; a type that lacks the method makes them
// answer -1 (ZFA_NO_METHOD). A method marked "stream" works on an open
// stream; an object whose stream is a substitute (served by another Zfa)
// sends such calls to the serving object.
//
// A location type registers once, between zfa_loc_register_setup (type) and
// zfa_loc_register_setup (0), storing its implementations slot by slot:
//
//   if (zfa_loc_register_setup(ZfaStdFilesystem)) {
//     zfa_loc_method_register_fn(ZfaStdFilesystem, ZfaDeviceIdx, fs_device_idx);
//     ...
//     zfa_loc_register_setup(0);
//   }
//
// Signature letters: F a Zfa, L its open-stream record, P a pointer, I an
// int, S a buffer size (260 from this layer). Every method returns an int.
#pragma once

#include <type_traits>
#include <utility>

#include "fileaccess/zfa.h"

// ---- location types ---------------------------------------------------------

enum ZfaLocationType : int {
  NoLocation = 0,
  ZfaStdFilesystem = 1,
  UniFilesystem = 2,
  ZfaWorkspace = 3,
  ZfaUNC = 4,
  ZfaInSession = 5,
  ZfaVaultix = 6,
  ZfaList = 7,
  ZfaStdio = 8,
  ZfaCommonspace = 9,
  ZfaFavorites = 10,
  ZfaZip = 11,
  ZfaIdeas = 12,
  ZfaSearch = 13,
  ZfaTryOut = 14,
  ZfaSandbox = 15,
};
constexpr int ZFA_LOC_TYPE_MAX = 16;  // 16 is a free slot without a name

// ---- call signatures --------------------------------------------------------

enum ZfaSignature : int {
  PLM_CALL_F, PLM_CALL_FF, PLM_CALL_FFP, PLM_CALL_FI, PLM_CALL_FII, PLM_CALL_FIP, PLM_CALL_FL,
  PLM_CALL_FLFL, PLM_CALL_FLFLPP, PLM_CALL_FLI, PLM_CALL_FLP, PLM_CALL_FLPI, PLM_CALL_FLPII,
  PLM_CALL_FLPIII, PLM_CALL_FLPPI, PLM_CALL_FLPPPI, PLM_CALL_FLPPIPII, PLM_CALL_FP, PLM_CALL_FPP,
  PLM_CALL_FPPP, PLM_CALL_FPPS, PLM_CALL_PP, PLM_CALL_PPP, PLM_CALL_PPPP, PLM_CALL_PPPPP,
  PLM_CALL_FPIPPPP, PLM_CALL_FFIIIPP, PLM_CALL_FPPPP, PLM_CALL_P, PLM_CALL_FLPP, PLM_CALL_FIPP,
  PLM_CALL_FIIPP, PLM_CALL_FIPPP, PLM_CALL_FLFIIIPPP, PLM_CALL_FFPPPP, PLM_CALL_FPPPPP,
  PLM_CALL_FIIIPP,
  PLM_CALL_37,  // no name; used only by ZfaGetNeutralDataBatch
};
constexpr int ZFA_SIGNATURES = 38;

// ---- methods, in slot order -------------------------------------------------

enum ZfaMethod : int {
  ZfaDeviceIdx, ZfaHostIdx, ZfaPathIdx, ZfaClaimLocation, ZfaGetLocationString,
  ZfaGetNeutralLocation, ZfaFgetc, ZfaUngetc, ZfaDbgShowStream, ZfaOpen, ZfaFopen, ZfaCloseFile,
  ZfaSetbuf, ZfaSetvbuf, ZfaGetFilePosition, ZfaSetFilePosition, ZfaRewindFile, ZfaUnwindFile,
  ZfaReadFile, ZfaFseek, ZfaFgets, ZfaWriteFile, ZfaFputs, ZfaCopyThruCookie, ZfaFlushFile,
  ZfaDeleteFile, ZfaTruncateFile, ZfaMakeDir, ZfaRemoveDir, ZfaMoveDir, ZfaDirOpen, ZfaDirClose,
  ZfaDirReadNext, ZfaDirCacheEligible, ZfaDirCacheInvalid, ZfaAccess, ZfaGetFileTime,
  ZfaSetFileMTime, ZfaGetMode, ZfaGetFileSize, ZfaGetOwners, ZfaChmod, ZfaChown,
  ZfaGetAvailBlocks, ZfaMakeHidden, ZfaRenameFile, ZfaTopLevelFolders, ZfaGetUIInfo,
  ZfaTopParentName, ZfaMakeParent, ZfaIsFolder, ZfaGetBrowserConfigVals, ZfaGetBrowserShortcuts,
  ZfaDirHasDetailConfigs, ZfaDirGetDetailConfigs, ZfaDirSetDetailConfig,
  ZfaDirFreeDetailConfigData, ZfaDirAllowedDispModes, ZfaDirNumDetailColumns,
  ZfaDirGetColumnInfo, ZfaDirGetEntryInfo, ZfaDirRlsEntryInfo, ZfaAltNameInDir,
  ZfaDirCanOpenSubset, ZfaQuickSubclassCheck, ZfaCaseSensitiveLoc, ZfaIsVirtualFolder,
  ZfaLibrarySearch, ZfaLocUGCTagControl, ZfaLocUgcTagHint, ZfaGetFileVersion,
  ZfaOpenTransaction, ZfaAddTransactionHints, ZfaTestTransaction, ZfaCloseTransaction,
  ZfaTxnMsgGetInfo, ZfaTxnMsgFree, ZfaGetNeutralData, ZfaPutNeutralData, ZfaLocDisallowsKelmo,
  ZfaGetPropertiesURL, ZfaLocUsesInstIndex, ZfaLocSupportsMethod, ZfaGetTransactionOwner,
  ZfaSetContentHints, ZfaFree, ZfaLocIsTransient, ZfaIsRemoteMounted, ZfaGet2ndContentMsg,
  ZfaLocGetVersioning, ZfaLocQuickUGPartCheck, ZfaLocQuickMarkupModel, ZfaGetContentNames,
  ZfaDirGetCategoriesForType, ZfaGetProperty, ZfaWildcardSearch, ZfaRenameFiles,
  ZfaLocIsLogicalOffline, ZfaGetIconPaths, ZfaGetNeutralDataBatch, ZfaRenamePI,
  ZfaInvalidateCache,
};
constexpr int ZFA_METHODS = 102;

// ---- method pointer types, one per signature --------------------------------

/// A method as stored in the registry; cast to its signature's type to call.
using zfa_loc_fn = void (*)();

template <int Signature>
struct zfa_plm;
#define ZFA_PLM(sig, ...) \
  template <>            \
  struct zfa_plm<sig> {  \
    using type = int (*)(__VA_ARGS__); \
  }
ZFA_PLM(PLM_CALL_F, Zfa*);
ZFA_PLM(PLM_CALL_FF, Zfa*, Zfa*);
ZFA_PLM(PLM_CALL_FFP, Zfa*, Zfa*, void*);
ZFA_PLM(PLM_CALL_FI, Zfa*, int);
ZFA_PLM(PLM_CALL_FII, Zfa*, int, int);
ZFA_PLM(PLM_CALL_FIP, Zfa*, int, void*);
ZFA_PLM(PLM_CALL_FL, Zfa*, ZfaStream*);
ZFA_PLM(PLM_CALL_FLFL, Zfa*, ZfaStream*, Zfa*, ZfaStream*);
ZFA_PLM(PLM_CALL_FLFLPP, Zfa*, ZfaStream*, Zfa*, ZfaStream*, void*, void*);
ZFA_PLM(PLM_CALL_FLI, Zfa*, ZfaStream*, int);
ZFA_PLM(PLM_CALL_FLP, Zfa*, ZfaStream*, void*);
ZFA_PLM(PLM_CALL_FLPI, Zfa*, ZfaStream*, void*, int);
ZFA_PLM(PLM_CALL_FLPII, Zfa*, ZfaStream*, void*, int, int);
ZFA_PLM(PLM_CALL_FLPIII, Zfa*, ZfaStream*, void*, int, int, int);
ZFA_PLM(PLM_CALL_FLPPI, Zfa*, ZfaStream*, void*, void*, int);
ZFA_PLM(PLM_CALL_FLPPPI, Zfa*, ZfaStream*, void*, void*, void*, int);
ZFA_PLM(PLM_CALL_FLPPIPII, Zfa*, ZfaStream*, void*, void*, int, void*, int, int);
ZFA_PLM(PLM_CALL_FP, Zfa*, void*);
ZFA_PLM(PLM_CALL_FPP, Zfa*, void*, void*);
ZFA_PLM(PLM_CALL_FPPP, Zfa*, void*, void*, void*);
ZFA_PLM(PLM_CALL_FPPS, Zfa*, void*, void*, int);
ZFA_PLM(PLM_CALL_PP, void*, void*);
ZFA_PLM(PLM_CALL_PPP, void*, void*, void*);
ZFA_PLM(PLM_CALL_PPPP, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_PPPPP, void*, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_FPIPPPP, Zfa*, void*, int, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_FFIIIPP, Zfa*, Zfa*, int, int, int, void*, void*);
ZFA_PLM(PLM_CALL_FPPPP, Zfa*, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_P, void*);
ZFA_PLM(PLM_CALL_FLPP, Zfa*, ZfaStream*, void*, void*);
ZFA_PLM(PLM_CALL_FIPP, Zfa*, int, void*, void*);
ZFA_PLM(PLM_CALL_FIIPP, Zfa*, int, int, void*, void*);
ZFA_PLM(PLM_CALL_FIPPP, Zfa*, int, void*, void*, void*);
ZFA_PLM(PLM_CALL_FLFIIIPPP, Zfa*, ZfaStream*, Zfa*, int, int, int, void*, void*, void*);
ZFA_PLM(PLM_CALL_FFPPPP, Zfa*, Zfa*, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_FPPPPP, Zfa*, void*, void*, void*, void*, void*);
ZFA_PLM(PLM_CALL_FIIIPP, Zfa*, int, int, int, void*, void*);
ZFA_PLM(PLM_CALL_37, Zfa*, int, void*, void*, void*, void*);
#undef ZFA_PLM

/// The signature whose pointer type is Fn (-1 when none is).
template <typename Fn>
constexpr int zfa_plm_signature_of() {
  return []<int... S>(std::integer_sequence<int, S...>) {
    int found = -1;
    ((std::is_same_v<Fn, typename zfa_plm<S>::type> ? (found = S, 0) : 0), ...);
    return found;
  }(std::make_integer_sequence<int, ZFA_SIGNATURES>{});
}

// ---- names of the tables ----------------------------------------------------

/// "NoLocation" ... "ZfaSandbox"; "" for 16 and for indices out of range.
const char* zfa_loc_type_name(int type);
/// "ZfaDeviceIdx" ...; "" out of range.
const char* zfa_loc_method_name(int slot);
/// "PLM_CALL_F" ...; "" for 37 and out of range.
const char* zfa_loc_signature_name(int signature);
/// The fixed signature of a slot (-1 out of range).
int zfa_loc_method_signature(int slot);
/// 1 when the method works on an open stream.
int zfa_loc_method_is_stream(int slot);

// ---- registration -----------------------------------------------------------

/// type 1-16: opens the registry for it (taking the registry mutex): 1, or 0
/// for a type registered already. type 0: closes the open registry (1, or 0
/// when none is open). Any other type: 0.
int zfa_loc_register_setup(int type);
/// Stores one method of the open type; the signature must be the slot's.
/// 1 when stored, 0 when refused (reported).
int zfa_loc_method_register(int type, int slot, zfa_loc_fn function, int signature);
/// The same with the signature taken from the function's type.
template <typename Fn>
int zfa_loc_method_register_fn(int type, int slot, Fn function) {
  constexpr int signature = zfa_plm_signature_of<Fn>();
  static_assert(signature >= 0, "not a location method type");
  return zfa_loc_method_register(type, slot, reinterpret_cast<zfa_loc_fn>(function), signature);
}
/// Copies into the open type the methods of a registered type: all 102 for
/// slot -1, else one. 1 when copied.
int zfa_loc_type_inherit_methods(int from_type, int slot);
/// 1 when the type has been registered.
int zfa_loc_type_registered(int type);

// ---- lookup -----------------------------------------------------------------

/// 1 with the method in *out when the type has it; 0 when it does not, or
/// for a bad slot, signature or type (reported).
int zfaloc_get_func_low(int type, int slot, int signature, zfa_loc_fn* out);
/// Follows substitute streams for stream methods, then looks the method up
/// in the final object's type; *z names the object that receives the call.
/// 1 found, 0 not (or an invalid object), 21 when a substitute has no
/// stream record.
int zfaloc_get_func(Zfa** z, int slot, int signature, zfa_loc_fn* out);
/// 0 for an invalid object, a bad type or a method the type lacks;
/// otherwise the answer of the type's ZfaLocSupportsMethod for the slot
/// (-1, which counts as yes, when the type has no such test).
int zfaloc_supports_method(Zfa* z, int slot);
int zfaloc_supports_tag_hints(Zfa* z);

// ---- typed callers: -1 when the method is missing, 21 without a stream record ----

int zfaloc_call_FL(Zfa* z, int slot);
int zfaloc_call_FLP(Zfa* z, int slot, void* p);
int zfaloc_call_FLPII(Zfa* z, int slot, void* p, int i1, int i2);
int zfaloc_call_FLPPI(Zfa* z, int slot, void* p1, void* p2, int i);
int zfaloc_call_FLPPPI(Zfa* z, int slot, void* p1, void* p2, void* p3, int i);
int zfaloc_call_FLPIII(Zfa* z, int slot, void* p, int i1, int i2, int i3);
/// Always ZfaFopen.
int zfaloc_call_FLPPIPII(Zfa* z, void* p1, void* p2, int i1, void* p3, int i2, int i3);

// Methods without the stream argument: -1 when missing.
int zfaloc_call_F(Zfa* z, int slot);
int zfaloc_call_FI(Zfa* z, int slot, int i);
int zfaloc_call_FII(Zfa* z, int slot, int i1, int i2);
int zfaloc_call_FIP(Zfa* z, int slot, int i, void* p);
int zfaloc_call_FF(Zfa* z, int slot, Zfa* other);
int zfaloc_call_FPPS(Zfa* z, int slot, void* p1, void* p2, int size);
int zfaloc_call_FIIPP(Zfa* z, int slot, int i1, int i2, void* p1, void* p2);

/// Calls ZfaLocUGCTagControl (operation, data): its answer when 0, 64 or
/// 128; 0 when missing or -1; any other answer is reported and gives 0.
int zfaloc_ugc_tag_control(Zfa* z, void* data, int operation);
/// Hands the two wide texts to ZfaLocUgcTagHint. 11 invalid, 9 for a null
/// array, else 0.
int zfaloc_put_ugc_tag_hints(Zfa* z, const WCHAR* const* texts);

/// Lets the location types claim the front of name for z: every registered
/// type from 16 down to 1 for start_type -1, else that type only; the first
/// whose ZfaClaimLocation answers 0 keeps the object (and *consumed says how
/// many characters it took). When none does, the location type is restored.
/// The answer of the last call; 2 when no registered type was tried.
int zfa_claim_location(const char* name, Zfa* z, int* consumed, int start_type);
