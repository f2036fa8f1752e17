// Client stubs whose bodies go beyond their rows: counted string lists,
// attachments checked by type, kept and appended arrays, the message
// functions and the menu files. Each has the parameters of its API function
// and returns the session's status, -2 for a refused argument and -11 when
// the call is not carried, unless its comment says otherwise.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "zelstubs/zel_analysis_type.h"

/// Menu names up to the first null or empty entry; the empty one is sent too.
int ZelCompoundmenuCreate_clnt(const char* const* names, int32_t* menu);
/// Lists end with an empty string; help may be null (a count of 0 is sent).
int ZelMenuStringsSelect_clnt(const char16_t* title, const char16_t* const* strings, int32_t max,
                              const char16_t* const* help, char16_t*** selected, int32_t* count);
/// The menus directory goes with the file when the file loads here.
int ZelMenuFileRegister_clnt(const char* menu, const char* file, int32_t* result);
int ZelMenuAuxfileRegister_clnt(const char* menu, const char* file, int32_t* result);
/// Three lists of one length: that of the first up to its empty string.
int ZelMenuFromStringsRegister_clnt(const char* menu, const char16_t* title, const char16_t* const* first,
                                    const char16_t* const* second, const char16_t* const* third, int32_t* result);
/// count entries in each array; a null message file sends an empty name.
int ZelMenubarmenuRadiogrpAdd_clnt(const char* menu, const char* group, int32_t count, const char (*names)[32],
                                   const char (*labels)[81], const char (*helps)[81], const char* command,
                                   int32_t type, uint32_t handle, const char16_t* file);
/// Type 1 a point, 2 an item, 4 both; another type gives -18.
int ZelDtlattachAlloc_clnt(int32_t type, uint32_t view, const double* point, uint32_t item, uint32_t* attach);
/// The name and the 13 functions, each registered for the call.
int ZelAnalysisTypeRegister_clnt(const ZelAnalysisTypeBlock* type);
/// The array returned is the stub's: the next call frees it.
int ZelSolidRayIntersectionCompute_clnt(uint32_t solid, double tolerance, const void* ray, uint32_t** hits,
                                        int32_t* count);
/// The reply's identifiers are appended to the caller's array.
int ZelSolidFailedFeatsList_clnt(uint32_t solid, void** features);
int ZelSurfaceSameSrfsFind_clnt(uint32_t surface, uint32_t solid, void** surfaces, int32_t* count);
/// Then the addresses of the values the message's format names, in order.
int ZelMessageDisplay_clnt(const char16_t* file, const char* key, ...);
int ZelMessageDisplay_vclnt(const char16_t* file, const char* key, va_list values);
/// buffer: 81 wide characters, empty whenever the stub returns early.
int ZelMessageToBuffer_clnt(char16_t* buffer, const char16_t* file, const char* key, ...);
int ZelMessageToBuffer_vclnt(char16_t* buffer, const char16_t* file, const char* key, va_list values);
/// 1 when the call was carried, 0 when not.
int ZelMessageClear_clnt();
/// Exactly chars wide characters (at most 128) reach the buffer.
int ZelMessageStringRead_clnt(int32_t chars, char16_t* buffer);
int ZelMessagePasswordRead_clnt(int32_t chars, char16_t* buffer);
/// class: the 68-byte class record (-1 when null); slot: the new slot.
int ZelExtdataSlotCreate_clnt(const void* owner, const char16_t* name, void* slot);
/// After status 0 the caller's external reference records are released.
int ZelExtRefInfoFree_clnt(void** infos);
/// After status 0 the leader array is freed: the free's code then.
int ZelGtolleadersFree_clnt(uint32_t* leaders);
/// The second point never travels and may be null.
int ZelClcmdElemRemove_clnt(uint32_t element, const char16_t* const* strings, int32_t count, const double* point,
                            const double* second, uint32_t* removed);
/// Names of 32 characters; the two arrays are the caller's, appended to.
int ZelMoldbaseParamsGet_clnt(uint32_t mold, uint32_t* handle, char16_t* name1, char16_t* name2, char16_t* name3,
                              char16_t* name4, void** char_names, void** wide_names, double* value);
