// Access checks and owners of the standard file-system types.
#pragma once

#include "fileaccess/zfa.h"

/// Access masks of the security check.
constexpr DWORD ZFA_READ_ACCESS_MASK = 0x120089;
constexpr DWORD ZFA_WRITE_ACCESS_MASK = 0x120116;

/// The access test behind ZfaAccess: mode 0 exists, 1 may be run (a
/// regular file with execute permission), 2 may be written, 4 may be read.
/// 1 yes, 0 no; other modes report "bad mode %d" and answer 0. With
/// use_file_name the object's file name is tested, else its full name.
int Win32_zfa_access_work(Zfa* z, int mode, int use_file_name);
/// Whether the effective user has the access of the mask (read or write)
/// to the path, by the kernel's own check: 1 or 0.
int CheckNTFSAccess(const char* path, DWORD mask);
/// Whether a file can be made in a directory on a remote drive, by making
/// one: 1 or 0. The answer is kept in the directory's cache entry. The
/// probe is created under a free name and only it is deleted; the
/// directory's access and modification times are put back.
int zfafs_write_probe(const char* directory);

/// Owner and group account names (buffers of 32 characters or null): 0, or
/// 1 with a message when they cannot be had or do not fit.
int zfa_get_owners(const char* path, char* owner, char* group, char* second_owner);
/// Gives the file to the owner and group accounts: 0, or 1 with a message.
int zfa_chown(const char* path, const char* owner, const char* group);
