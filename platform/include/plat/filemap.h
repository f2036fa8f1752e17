// Read-only views of files, and a check that a view's pages can be read.
//
// A mapping object keeps the file open; a view is the whole file (or the
// asked-for length) mapped private and read-only. A page whose part of the
// file has gone (the file was cut short after mapping) cannot be read: on
// Linux a touch raises SIGBUS, so plat::readable_bytes asks the kernel to
// read for us instead and hears of the failure as an error.
#pragma once

#include <cstddef>

#include "plat/module.h"  // PAGE_READONLY
#include "plat/types.h"

constexpr DWORD SEC_COMMIT = 0x08000000u;
constexpr DWORD FILE_MAP_READ = 0x0004;

/// A mapping of the file behind `file` (which must be open for reading).
/// Only PAGE_READONLY (with SEC_COMMIT or nothing) is taken, unnamed, and
/// with sizes 0 (the whole file): ERROR_NOT_SUPPORTED for anything else.
/// An empty file gives ERROR_FILE_INVALID as on Windows.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name);
/// A read-only view of the mapping from the offset (a multiple of the page
/// size), `bytes` long or to the end for 0. FILE_MAP_READ only. The view
/// stays valid after the mapping handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);
/// Releases a view from MapViewOfFile; ERROR_INVALID_ADDRESS for another address.
BOOL UnmapViewOfFile(LPCVOID address);

constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

namespace plat {

/// Whether every byte at address + k * step (k from 0 while below size) and
/// the last byte can be read, without touching them here: a page that would
/// fault (a view beyond its file's end) answers false instead of a signal.
bool readable_bytes(const void* address, size_t size, size_t step);

}  // namespace plat
