// The case table beside the conversion table: eight case converters of
// native and wide text that other modules of the process call. It starts
// with escape-aware defaults (the C library's tolower/toupper per
// single-byte character, towlower/towupper per wide unit; escapes are kept)
// and takes the internationalisation module's converters (words 1 to 8 of
// its record) while that module is present.
//
// Forms and statuses are those of the conversion table: a null destination
// or out pointer only counts (the source length: case mapping keeps it),
// capacity 0 with a non-empty source 35, a full destination 68 (an escape is
// never cut), 112 without memory.
#pragma once

#include "intl/i18n.h"
#include "rtlcore/lazy_table.h"

struct ctw_case_table {
  btk_slot<int(char*, int, int*, const char*, int)> lower_native;          // 0
  btk_slot<int(char**, int*, const char*, int)> lower_native_alloc;        // 1
  btk_slot<int(char*, int, int*, const char*, int)> upper_native;          // 2
  btk_slot<int(char**, int*, const char*, int)> upper_native_alloc;        // 3
  btk_slot<int(WCHAR*, int, int*, const WCHAR*, int)> lower_wide;          // 4
  btk_slot<int(WCHAR**, int*, const WCHAR*, int)> lower_wide_alloc;        // 5
  btk_slot<int(WCHAR*, int, int*, const WCHAR*, int)> upper_wide;          // 6
  btk_slot<int(WCHAR**, int*, const WCHAR*, int)> upper_wide_alloc;        // 7
};

/// The table; each entry first holds a starter that runs
/// ctw_case_table_start once.
extern ctw_case_table ctw_case_tbl;

/// Fills the defaults and registers for the arrival and departure of the
/// "i18n" module (once; later calls return the first result, 0).
int ctw_case_table_start();
/// The defaults into all eight entries.
void ctw_case_table_fill_defaults();
/// Words 1 to 8 of a module record into the entries (null fields skipped).
void ctw_case_table_install(const i18n_module_record* record);

// The defaults.
int ctw_case_lower_native(char* dst, int capacity, int* used, const char* src, int src_len);
int ctw_case_upper_native(char* dst, int capacity, int* used, const char* src, int src_len);
int ctw_case_lower_native_alloc(char** out, int* len, const char* src, int src_len);
int ctw_case_upper_native_alloc(char** out, int* len, const char* src, int src_len);
int ctw_case_lower_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len);
int ctw_case_upper_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len);
int ctw_case_lower_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
int ctw_case_upper_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len);
