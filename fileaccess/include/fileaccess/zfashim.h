// The C library's fread, fwrite, fseek and fclose in the same shapes, on a
// file object: the image libraries read and write image files through the
// file access layer (its location types, transcoding rules and open
// tracking) where they would use a FILE pointer.
#pragma once

#include <cstddef>

#include "fileaccess/zfa.h"

/// size x count bytes through zfa_read_file: the bytes delivered, 0 when the
/// read fails (at the end of the file among others).
size_t zfa_shim_fread(void* buffer, size_t size, size_t count, Zfa* z);
/// size x count bytes through zfa_write_file: size x count, or 0 when the
/// write fails.
size_t zfa_shim_fwrite(const void* buffer, size_t size, size_t count, Zfa* z);
/// Origin 0 from the start, 1 from the current position, 2 from the end;
/// 0, or -1 (without moving for an unknown origin) when a step fails.
int zfa_shim_fseek(Zfa* z, long offset, int origin);
/// Closes and frees the object: it must not be used afterwards. 0 or -1.
int zfa_shim_fclose(Zfa* z);
