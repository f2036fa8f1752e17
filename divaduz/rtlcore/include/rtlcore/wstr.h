// Small wide-string helpers of the run time (16-bit units) and _fullpath.
#pragma once

#include <cstddef>

#include "plat/types.h"

/// Copy from btk_getmem_nonzero (free with freemem); null for null or no memory.
WCHAR* btk_wcsdup(const WCHAR* text);
/// Copy from the private heap (free with btk_pvtheap_free).
WCHAR* btk_wcsdup_pvtheap(const WCHAR* text);
/// First c among the first n units, stopping at the terminator; null if none.
WCHAR* wstr_nchr(const WCHAR* text, WCHAR c, int n);
/// Last c among the first n units, stopping at the terminator; null if none.
WCHAR* wstr_nrchr(const WCHAR* text, WCHAR c, int n);
/// Units before the terminator, at most n.
size_t btk_wcsnlen(const WCHAR* text, size_t n);
/// The C run time's _fullpath over native paths: the absolute form of path
/// (relative to the working directory) with "." and ".." folded away, into
/// buffer (size bytes) or, when buffer is null, into a malloc'd block of at
/// least MAX_PATH bytes. Null when it does not fit or the directory is unknown.
char* btk_fullpath(char* buffer, const char* path, size_t size);
