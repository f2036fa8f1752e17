// Opening the launcher's own input files: configurations and hand-over
// files. Private to this folder.
#pragma once

#include <cstdint>

#include "baselib/btkfilestream.h"
#include "plat/file.h"

/// The most a hand-over file may hold: it comes from mail and browsers, and
/// the keys it means fit in a few lines.
constexpr int64_t QSV_HND_FILE_CAP = int64_t{16} << 20;
/// The most a configuration file may hold.
constexpr int64_t QSV_KCF_FILE_CAP = int64_t{64} << 20;

/// Opens path for reading line by line when it is a regular file of at most
/// cap bytes. The open never waits (a FIFO without a writer), and what
/// opened is judged by its handle, so a device, FIFO or socket put at the
/// name is never read.
inline bool qsv_open_start_file(btkFileStream& in, const char* path, int64_t cap) {
  if (path == nullptr || path[0] == 0 || !in.OpenForRead(path, nullptr)) return false;
  const HANDLE file = in.Buffer()->Handle();
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= cap) return true;
  in.CloseImpl();
  return false;
}

/// True once the reading of in has gone past cap bytes: a file that grows
/// while it is read is read no further.
inline bool qsv_past_cap(const btkFileStream& in, int64_t cap) { return in.Buffer()->Position() > cap; }
