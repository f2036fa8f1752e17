// Listing a directory into an array of Zfa objects, filtered by name
// patterns and optionally sorted or merged to the highest version.
#pragma once

#include "fileaccess/zfa.h"

/// Scan flags.
constexpr int ZFA_SCAN_PRINT = 0x1;
constexpr int ZFA_SCAN_FILES = 0x2;
constexpr int ZFA_SCAN_DIRS = 0x4;
constexpr int ZFA_SCAN_SORT = 0x8;
constexpr int ZFA_SCAN_KEEP_OPEN = 0x10;
constexpr int ZFA_SCAN_INSTANCES = 0x20;
constexpr int ZFA_SCAN_NOCASE = 0x40;
constexpr int ZFA_SCAN_MERGE_HIGHEST = 0x80;
constexpr int ZFA_SCAN_STRING_REVISIONS = 0x800;
constexpr int ZFA_SCAN_CALLER_OWNS = 0x1000;

/// Patterns keep at most 31 characters.
constexpr int ZFA_PATTERN_SIZE = 32;

/// Name patterns of a scan. Mode 0: only entries whose version equals
/// version; 1: merge to the highest version; other values: no version
/// filter.
struct ZfaPatternList {
  char (*patterns)[ZFA_PATTERN_SIZE];
  int* typed;  // 1 when the pattern names an extension of the type table
  int count;
  int mode;
  int version;
};

/// Lists dir into *array (an extensible array of Zfa pointers) and *count.
/// Without ZFA_SCAN_CALLER_OWNS the objects belong to the calling thread and
/// stay valid until its next such scan. 9 for null outs, 3 when the
/// directory cannot be opened.
int zfa_scandir(Zfa* dir, int flags, const ZfaPatternList* list, void* argument, int* count, Zfa*** array);
/// A comma-separated wide pattern text ("*.prt,*.asm"); null, empty, "*"
/// and "Select Dir" list everything.
int zfa_scandir_pattern(Zfa* dir, int flags, const WCHAR* patterns, int* count, Zfa*** array, int mode);
/// Frees every object of the array and the array.
void zfa_free_list(Zfa*** array);

/// Sort orders of listings.
int zfa_compare_names(Zfa* a, Zfa* b);
int zfautl_comp_all_versions(Zfa* a, Zfa* b);
int zfautl_comp_string_versions(Zfa* a, Zfa* b);
/// Names first; equal names: a takes b's version when higher, and 0.
int zfa_merge_highest(Zfa* a, Zfa* b);
