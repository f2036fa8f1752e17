// The standard-I/O shim over file objects.
#include "fileaccess/zfashim.h"

#include <climits>

#include "fileaccess/zfaio.h"

size_t zfa_shim_fread(void* buffer, size_t size, size_t count, Zfa* z) {
  if (buffer == nullptr || size == 0 || count == 0 || count > INT_MAX / size) return 0;
  int got = 0;
  if (zfa_read_file(z, static_cast<int>(size * count), &got, static_cast<char*>(buffer)) != ZFA_OK) return 0;
  return static_cast<size_t>(got);
}

size_t zfa_shim_fwrite(const void* buffer, size_t size, size_t count, Zfa* z) {
  if (buffer == nullptr || size == 0 || count == 0 || count > INT_MAX / size) return 0;
  const int n = static_cast<int>(size * count);
  if (zfa_write_file(z, n, static_cast<const char*>(buffer)) != ZFA_OK) return 0;
  return static_cast<size_t>(n);
}

int zfa_shim_fseek(Zfa* z, long offset, int origin) {
  long base = 0;
  switch (origin) {
    case 0:
      break;
    case 1: {
      int at = 0;
      if (zfa_get_file_position(z, &at) != ZFA_OK) return -1;
      base = at;
      break;
    }
    case 2: {
      if (zfa_unwind_file(z) != ZFA_OK) return -1;
      if (offset == 0) return 0;
      int at = 0;
      if (zfa_get_file_position(z, &at) != ZFA_OK) return -1;
      base = at;
      break;
    }
    default:
      return -1;
  }
  const long target = base + offset;
  if (target < 0 || target > INT_MAX) return -1;
  return zfa_set_file_position(z, static_cast<int>(target)) == ZFA_OK ? 0 : -1;
}

int zfa_shim_fclose(Zfa* z) { return zfa_dispose(&z) == ZFA_OK ? 0 : -1; }
