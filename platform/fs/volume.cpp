// Volumes over /proc/self/mountinfo: GetVolumePathNameW and
// WNetGetConnectionW, and the mount lookups the drive queries share.
#include "plat/volume.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/statfs.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_internal.h"
#include "plat/error.h"
#include "plat/text.h"
#include "volume_internal.h"

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string decode_octal(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() + 1 && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
        field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<PlatMount> mounts() {
  std::vector<PlatMount> all;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root, mount_point, word;
    if (!(fields >> id >> parent >> devno >> root >> mount_point)) continue;
    while (fields >> word && word != "-") {
    }
    PlatMount m;
    if (!(fields >> m.fs_type >> m.source)) continue;
    m.mount_point = decode_octal(mount_point);
    m.source = decode_octal(m.source);
    all.push_back(std::move(m));
  }
  return all;
}

bool under(const std::string& path, const std::string& mount_point) {
  if (mount_point == "/") return true;
  return path.compare(0, mount_point.size(), mount_point) == 0 &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

std::string plat_strip_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<PlatMount> plat_mount_at(const std::string& mount_point) {
  const std::string want = plat_strip_trailing_slashes(mount_point);
  std::optional<PlatMount> found;
  for (PlatMount& m : mounts())
    if (m.mount_point == want) found = std::move(m);
  return found;
}

std::optional<PlatMount> plat_mount_holding(const std::string& path) {
  std::optional<PlatMount> found;
  for (PlatMount& m : mounts())
    if (under(path, m.mount_point) && (!found || m.mount_point.size() >= found->mount_point.size()))
      found = std::move(m);
  return found;
}

bool plat_fs_is_remote(unsigned long magic) {
  switch (magic) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
      return true;
    default:
      return false;
  }
}

BOOL GetVolumePathNameW(LPCWSTR path, LPWSTR out, DWORD size) {
  std::optional<std::string> p = plat_path_from_wide(path);
  if (!p) return FALSE;
  if (out == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  char resolved[PATH_MAX];
  if (realpath(p->empty() ? "." : p->c_str(), resolved) == nullptr) return plat_fail_errno(*p);
  std::optional<PlatMount> m = plat_mount_holding(resolved);
  std::string volume = m ? m->mount_point : std::string("/");
  if (volume.back() != '/') volume += '/';
  const std::u16string wide = plat::to_utf16(volume);
  if (size < wide.size() + 1) return plat_fail(ERROR_FILENAME_EXCED_RANGE);
  plat_copy_or_size(wide, out, size);
  return TRUE;
}

DWORD WNetGetConnectionW(LPCWSTR local, LPWSTR remote, LPDWORD length) {
  std::optional<std::string> p = plat_path_from_wide(local);
  if (!p || length == nullptr) return ERROR_INVALID_PARAMETER;
  if (p->empty()) return ERROR_NOT_CONNECTED;
  std::optional<PlatMount> m = plat_mount_at(*p);
  struct statfs fs;
  if (!m || statfs(m->mount_point.c_str(), &fs) != 0 || !plat_fs_is_remote(static_cast<unsigned long>(fs.f_type)))
    return ERROR_NOT_CONNECTED;
  const std::u16string wide = plat::to_utf16(m->source);
  if (remote == nullptr || *length < wide.size() + 1) {
    *length = static_cast<DWORD>(wide.size() + 1);
    return ERROR_MORE_DATA;
  }
  plat_copy_or_size(wide, remote, *length);
  return ERROR_SUCCESS;
}
