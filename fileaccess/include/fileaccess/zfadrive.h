// Drives, volumes and server clocks of the standard file-system types.
//
// With the windows path style, drives are letters whose facts come from the
// drive and volume calls of the wrapper table. With the native style, a
// path's "drive" is the mount point that holds it: network file systems are
// remote, memory file systems RAM disks, others fixed. Either way a drive
// record is made once per drive and never moves or changes.
#pragma once

#include <cstdint>

#include "plat/types.h"

/// Facts of one drive (828 bytes, its layout on the wire of the
/// record-and-replay sandbox).
struct ZfaDriveInfo {
  char volume_name[260];
  char server[260];  // network drives: the server
  char share[260];   // network drives: the share and path after the server
  char file_system[32];
  char letter;       // 0 for a mount point
  char pad[3];
  int32_t drive_type;   // DRIVE_*
  int32_t media_type;   // removable drives: 1 to 22; else 0
  int32_t media_class;  // removable drives: 5, 3, 8 or -1
};
static_assert(sizeof(ZfaDriveInfo) == 828);

/// A drive as the access checks and the directory cache know it.
struct ZfaDriveRecord {
  ZfaDriveInfo info;
  int32_t ntfs;       // a local file system ("NTFS" with the windows style)
  int32_t cacheable;  // listings of its directories may be kept
};

/// Fills record for a drive letter: 0, or 4 when the drive has no root
/// directory. Volume facts are read when full is set or the drive is
/// neither removable nor remote. Letters only; there are none on Linux
/// unless GetLogicalDrives and GetDriveTypeW are hooked.
int zfa_get_drive_info(char letter, ZfaDriveInfo* record, int full);
/// Appends the facts of every visible drive (GetLogicalDrives less the
/// "NoDrives" policy) to *list, an extensible array of ZfaDriveInfo made
/// when null. The number of records in the list.
int zfa_list_drives(ZfaDriveInfo** list);
/// The media type of a removable drive; 0 for a drive that is not
/// removable. There are no devices to ask: a removable drive answers 11.
int zfa_removable_media_type(char letter);

/// The record of a drive letter (case ignored); null for a non-letter or a
/// drive whose facts cannot be had.
const ZfaDriveRecord* zfafs_drive_record(char letter);
/// The record of the drive that holds a path: its letter with the windows
/// style, else its mount point. Null when none can be had.
const ZfaDriveRecord* zfafs_path_drive_record(const char* path);

/// 1 and the last-write time (seconds since 1970, UTC) of a path on a
/// local file system (a drive letter whose file system is NTFS with the
/// windows style); 0 when the path is elsewhere or cannot be read.
int nt_file_mod_time_utc(const char* path, int64_t* seconds);

/// 1 while NetRemoteTOD can answer (a hook is installed in the wrapper
/// table); 0 otherwise.
int zfafs_remote_time_available();
/// 1 with the server's clock minus ours (100-ns units) when its time could
/// be had. A server is asked once; its failure is kept too.
int zfafs_server_time_offset(const char* server, int64_t* offset);
/// 1 when a directory written at filetime (100-ns units since 1601) changed
/// too recently for its listing to be kept: 2 s on local drives, 30 s by
/// the server's clock on remote ones (always, when that clock is unknown).
int zfafs_dir_too_recent(const char* path, int64_t filetime);
/// 1 when the path's drive is cacheable, its last-write time can be read
/// and it is old enough; *flag gets the same, *filetime the time read.
int zfafs_dir_cache_eligible(const char* path, int* flag, int64_t* filetime);
/// 1 when the directory's last-write time still equals stored.
int zfafs_dir_unchanged(const char* path, int64_t stored);
/// There is no network neighbourhood to enumerate: 0.
int zfafs_network_can_enumerate(const char* path);

/// The record NetRemoteTOD hands back (the fields read here).
struct zfa_time_of_day_info {
  DWORD elapsedt;  // seconds since 1970
  DWORD msecs, hours, mins, secs, hunds;
  LONG timezone;
  DWORD tinterval, day, month, year, weekday;
};
