// Functions of the API that the client library answers by itself, without a
// session: the status codes and their mappings, API arrays and client
// memory, wide strings, parameter values, printing and scanning front ends,
// text conversions, simplified-representation records and two local
// answers of the session functions. Curve records: zelentries/zel_curvedata.h.
//
// Every function returns an API status code unless said otherwise: 0 or a
// negative ZEL_TK_ code. Locally answered functions take their outputs last
// and return ZEL_TK_BAD_INPUTS before touching anything when a pointer they
// need is null.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zel_status.h"

// ---- status codes -----------------------------------------------------------

struct ZelStatusRow {
  int code;
  const char* name;
};
/// The named codes, 0 first, then descending. A code without a row (-40,
/// -67 to -92) is still a status and passes through unchanged.
constexpr int ZEL_STATUS_ROWS = 72;
extern const ZelStatusRow zel_status_table[ZEL_STATUS_ROWS];

/// The CAD system's internal status numbers (0 success) as API codes.
int zel_status_from_internal(int status);
/// Base-toolkit statuses of the text converters as API codes.
int zel_status_from_btk(int status);

// ---- API arrays and client memory ---------------------------------------------
// An API array is the run time's extensible array (the mark 'I' in its
// header); functions that may move or free one take the address of the
// caller's pointer.

using ZelArray = void*;

int ZelArrayAlloc(int count, int size, int growth, ZelArray* out);
/// Refuses (ZEL_TK_BAD_INPUTS, array kept) an array that fails the tail
/// check: under the pooled manager a write past the last element shows.
int ZelArrayFree(ZelArray* array);
/// *count: -1 first; 0 and ZEL_TK_BAD_INPUTS for null; -1 and
/// ZEL_TK_BAD_INPUTS for a pointer without the mark.
int ZelArraySizeGet(ZelArray array, int* count);
/// Index < 0 appends, 0..count inserts; ZEL_TK_OUT_OF_MEMORY past the
/// largest count of the element size.
int zel_array_object_add(ZelArray* array, int index, int count, const void* objects);
int ZelStringFree(void* text);
int ZelWstringFree(void* text);
/// Adds copies of count wide strings; the array owns them.
int ZelWstringArrayObjectAdd(ZelArray* array, int index, int count, char16_t* const* strings);

int zel_objarray_alloc(int count, int size, ZelArray* out);
int zel_objarray_free(ZelArray* array);
int zel_objarray_release(ZelArray* array);
int zel_objarray_size_get(ZelArray* array, int* count);
int zel_objarray_object_add(ZelArray* array, int index, const void* object);
int zel_objarray_object_remove(ZelArray* array, int index);
int zel_objarray_objects_remove(ZelArray* array, int index, int count);
/// Arrays of wide-string pointers that own their strings.
int zel_ptrarray_free(ZelArray* array);
int zel_ptrarray_size_set(ZelArray* array, int count);
int zel_block_free(void* block);
int zel_block_release(void** block);
int zel_block_free_checked(void** block);

/// A zeroed block, or null (size 0 and failures are reported as
/// information messages).
void* ZelMemoryAllocate(size_t size);
void* ZelMemoryResize(void* block, size_t size);
int ZelMemoryRelease(void** block);

/// Records of two ints, two arrays, an int and an array.
struct ZelRecarrayRecord {
  int32_t first;
  int32_t second;
  ZelArray array_a;
  ZelArray array_b;
  int32_t third;
  ZelArray array_c;
};
int zel_recarray_free(ZelArray* records);

struct ZelFeatureInfo;
/// Releases the lists of the feature-information result (zel_xdr_older.h)
/// and clears them; the record itself stays.
int zeldb_feature_info_free(ZelFeatureInfo* info);

// ---- wide strings -------------------------------------------------------------
// Counts: -1 the whole string; other negative counts are refused.

int ZelWidestringLengthGet(const char16_t* text, int* length);
int ZelWidestringCompare(const char16_t* a, const char16_t* b, int count, int* result);
/// A count shorter than the source copies no terminator.
int ZelWidestringCopy(const char16_t* source, char16_t* destination, int count);
int ZelWidestringConcatenate(const char16_t* source, char16_t* destination, int count);
int ZelWidestringToUpper(const char16_t* source, char16_t* destination);
int ZelWidestringToLower(const char16_t* source, char16_t* destination);
/// Native text of a wide string: the destination, or null.
char* ZelWidestringToCharstring(char* destination, const char16_t* source);

// ---- parameter values ---------------------------------------------------------

struct ZelParamvalue;  // zelmarshal/zel_xdr_records.h
/// Types 50 double, 51 wide string (cut to the record's field), 52 and 54
/// int, 53 short, 57 no value.
int ZelParamvalueFill(ZelParamvalue* record, const void* value, int type);
int ZelParamvalueCompose(ZelParamvalue* record, const void* value, int type);
int ZelParamvalueExtract(const ZelParamvalue* record, int type, void* value);
int ZelParamvalueKindGet(const ZelParamvalue* record, int* type);

// ---- printing and scanning (the run time's engines) ------------------------------

int zel_printf(const char* format, ...);
int zel_vprintf(const char* format, va_list args);
int zel_wprintf(const char16_t* format, ...);
int zel_vwprintf(const char16_t* format, va_list args);
int zel_fprintf(FILE* stream, const char* format, ...);
int zel_vfprintf(FILE* stream, const char* format, va_list args);
int zel_fwprintf(FILE* stream, const char16_t* format, ...);
int zel_vfwprintf(FILE* stream, const char16_t* format, va_list args);
int zel_sprintf(char* buffer, const char* format, ...);
int zel_vsprintf(char* buffer, const char* format, va_list args);
int zel_swprintf(char16_t* buffer, const char16_t* format, ...);
int zel_vswprintf(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int zel_snprintf(char* buffer, size_t size, const char* format, ...);
int zel_vsnprintf(char* buffer, size_t size, const char* format, va_list args);
int zel_scanf(const char* format, ...);
int zel_vscanf(const char* format, va_list args);
int zel_wscanf(const char16_t* format, ...);
int zel_vwscanf(const char16_t* format, va_list args);
int zel_fscanf(FILE* stream, const char* format, ...);
int zel_vfscanf(FILE* stream, const char* format, va_list args);
int zel_fwscanf(FILE* stream, const char16_t* format, ...);
int zel_vfwscanf(FILE* stream, const char16_t* format, va_list args);
int zel_sscanf(const char* text, const char* format, ...);
int zel_vsscanf(const char* text, const char* format, va_list args);
/// Reads at most the first 511 characters of the text.
int zel_swscanf(const char16_t* text, const char16_t* format, ...);
int zel_vswscanf(const char16_t* text, const char16_t* format, va_list args);

// ---- text conversions -----------------------------------------------------------
// (destination or null, capacity, source, source length or -1[, substitute,
// lossy flag out or null]). ZEL_TK_BAD_INPUTS for a null source, a length
// below -1 or a destination with capacity 0 or less; ZEL_TK_LINE_TOO_LONG
// when the output does not fit.

int ZelTextConvertWideToUnicode(char16_t* dst, int capacity, const char16_t* src, int length,
                                char16_t substitute, int* lossy);
int ZelTextConvertWideToLegacy(char* dst, int capacity, const char16_t* src, int length,
                               char substitute, int* lossy);
int ZelTextConvertWideToDefault(char* dst, int capacity, const char16_t* src, int length,
                                char substitute, int* lossy);
int ZelTextConvertNarrowToWideLossy(char16_t* dst, int capacity, const char* src, int length,
                                    char16_t substitute, int* lossy);
int ZelTextConvertNativeToLegacy(char* dst, int capacity, const char* src, int length,
                                 char substitute, int* lossy);
int ZelTextConvertNativeToDefault(char* dst, int capacity, const char* src, int length,
                                  char substitute, int* lossy);
int ZelTextConvertUnicodeToWide(char16_t* dst, int capacity, const char16_t* src, int length);
int ZelTextConvertWideToNarrow(char* dst, int capacity, const char16_t* src, int length);
int ZelTextConvertLegacyToWide(char16_t* dst, int capacity, const char* src, int length);
int ZelTextConvertLegacyToNative(char* dst, int capacity, const char* src, int length);
int ZelTextConvertDefaultToWide(char16_t* dst, int capacity, const char* src, int length);
int ZelTextConvertDefaultToNative(char* dst, int capacity, const char* src, int length);

// ---- small tables and values ------------------------------------------------------

/// Entries of a named-entry table: a wide name of 32 characters, 16 bytes.
struct ZelNamedEntry {
  char16_t name[32];
  unsigned char value[16];
};
static_assert(sizeof(ZelNamedEntry) == 80);
/// The value of the first entry of that name; ZEL_TK_E_NOT_FOUND for none.
int zel_named_entry_lookup(ZelArray table, const char16_t* name, void* value);
/// Stores 2 (when out is given); 0 when value is 2, else -1.
int zel_value_two_check(int value, int* out);

// ---- simplified-representation records -------------------------------------------

// The records (ZelSimprepdata, its ZelSimprepItem items and their
// ZelSimprepAction) are those that travel: zelmarshal/zel_xdr_composite.h.
struct ZelSimprepAction;
struct ZelSimprepItem;
struct ZelSimprepdata;
constexpr int ZEL_SIMPREP_PATH_MAX = 25;
/// A type and up to 64 bytes of value: 1 a wide name, 3 an int, 4 24 bytes,
/// 5 40 bytes.
struct ZelTagvalue {
  int32_t type;
  alignas(8) unsigned char value[64];
};

int ZelSimprepActionBuild(int type, const void* data, ZelSimprepAction* out);
int ZelSimprepItemBuild(const int32_t* path, int path_size, int id, const ZelSimprepAction* action,
                        ZelSimprepItem* out);
int zel_tagvalue_init(int type, const void* source, int size, ZelTagvalue* out);
int zel_tagvalue_name_init(const char16_t* name, ZelTagvalue* out);
int zel_tagvalue_int_init(int value, ZelTagvalue* out);
int zel_tagvalue_point_init(const void* value, ZelTagvalue* out);
int zel_tagvalue_block_init(const void* value, ZelTagvalue* out);

int zel_simprepdata_alloc(const char16_t* name, int flag_a, int flag_b, ZelSimprepdata** out);
int ZelSimprepdataNameGet(const ZelSimprepdata* record, char16_t* name);
int zel_simprepdata_name_set(ZelSimprepdata* record, const char16_t* name);
int zel_simprepdata_flag_a_get(const ZelSimprepdata* record, int* value);
int zel_simprepdata_flag_a_set(ZelSimprepdata* record, int value);
int zel_simprepdata_flag_b_get(const ZelSimprepdata* record, int* value);
int zel_simprepdata_flag_b_set(ZelSimprepdata* record, int value);
/// ZEL_TK_E_FOUND and the index when the record holds the item.
int zel_simprepdata_item_find(const ZelSimprepdata* record, const ZelSimprepItem* item, int* index);
/// Appends an unknown item; a known one takes the new action.
int zel_simprepdata_item_put(ZelSimprepdata* record, const ZelSimprepItem* item);
int zel_simprepdata_item_delete(ZelSimprepdata* record, const ZelSimprepItem* item);
using ZelSimprepFilter = int (*)(ZelSimprepItem* item, void* data);
using ZelSimprepVisit = int (*)(ZelSimprepItem* item, int status, void* data);
/// A filter's ZEL_TK_CONTINUE skips the item; the walk stops at the first
/// other non-zero status and returns it.
int ZelSimprepdataItemsWalk(ZelSimprepdata* record, ZelSimprepFilter filter,
                            ZelSimprepVisit action, void* data);
int ZelSimprepdataFree(ZelSimprepdata** record);

// ---- obsolete entries ----------------------------------------------------------------

// Four entries of the fifth group that the API keeps for its link order but
// no longer serves; they have no API name of their own and are named after
// their place (the first three follow ZelSectionConstraintDelete, the fourth
// ZelDefaultEnvelopeSimprepRetrieve). Each answers ZEL_TK_OBSOLETE_FUNC at
// once, whatever the session's state.
extern "C" {
int ZelObsoleteEntry1(void);
int ZelObsoleteEntry2(void);
int ZelObsoleteEntry3(void);
int ZelObsoleteEntry4(void);
}

// ---- local answers of the session functions ---------------------------------------

/// Registers nothing and reads no file: 0. A public entry of the session group.
extern "C" int zeldev_load_text_file(const char16_t* file, int kind);
/// Sets the application name to "ZEL" when it is empty; 1 when the name is
/// "ZEL", else 0.
int zel_appname_is_default();
