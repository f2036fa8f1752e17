// Mount points as volumes: the volume that holds a path, and the remote
// name behind a network mount.
#pragma once

#include "plat/types.h"

constexpr DWORD ERROR_NOT_CONNECTED = 2250;

/// The mount point that holds `path` (an existing file or directory; a
/// relative path counts from the working directory), with a trailing '/'.
/// Symbolic links are followed first. FALSE with ERROR_FILENAME_EXCED_RANGE
/// when `size` units do not hold it, or the error of the missing path.
/// Does not report bind mounts apart from what the mount table says.
BOOL GetVolumePathNameW(LPCWSTR path, LPWSTR out, DWORD size);

/// The remote name of a mount point of a network file system: the mount
/// source ("//server/share" for SMB, "server:/export" for NFS). ERROR_SUCCESS;
/// ERROR_NOT_CONNECTED for a local file system or a path that is not a
/// mount point; ERROR_MORE_DATA with *length the units needed (terminator
/// included) when the buffer is short. Drive letters ("X:") name nothing.
DWORD WNetGetConnectionW(LPCWSTR local, LPWSTR remote, LPDWORD length);
