// Records of the standard file-system location types that callers see.
#pragma once

#include <cstdint>

#include "fileaccess/zfa.h"

/// A broken-down time as the C library has it (month 0 to 11, year since
/// 1900); zone 0 means UTC, any other value local time.
struct ZfaTimeRecord {
  int32_t second, minute, hour, day, month, year;
  int32_t zone;
};

/// The size and last-write time (seconds since 1970, UTC) of an entry read
/// from a listing opened with details: 0, or 2 when the entry has none.
int zfa_get_entry_details(Zfa* entry, int64_t* size, int64_t* modified);

/// Marks an object whose modification time alone is then read through
/// nt_file_mod_time_utc (one attribute call) before falling back to stat:
/// 0, or 11 for an invalid object, 6 when no memory is left.
int zfa_mark_fast_file_times(Zfa* z);
/// 1 when the object carries that mark.
int zfa_has_fast_file_times(Zfa* z);

/// 1 to 26 for the letters A to Z (either case), else -1.
int zfafs_drive_number(char c);
/// Puts the reference's (else the current directory's) drive in front of
/// a rooted text without one ("/x" becomes "c:/x"), in place in a buffer of
/// 260: 1 when it did, 0 otherwise (also when it would not fit).
int zfafs_add_current_drive(char* text, Zfa* reference);
/// Sets the process's working directory: the system call's result.
int zfafs_set_current_dir(const char* path);
