// Directories and directory searches over opendir/readdir, the drive and
// volume queries of mount points over statfs/statvfs and
// /proc/self/mountinfo, and GetComputerNameW.
#include "plat/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "file_internal.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "volume_internal.h"

// ---- Directories ------------------------------------------------------------

namespace {

// Shared by the plain and the template forms; without a template `templ` is nullopt. A path that
// failed to convert returns FALSE with no error set here.
BOOL create_directory(const std::optional<std::string>& path, const std::optional<std::string>& templ) {
  if (!path) return FALSE;
  struct stat tst;
  // The template is examined before mkdir, so a missing one leaves no new directory behind.
  if (templ && stat(templ->c_str(), &tst) != 0) return plat_fail_errno(*templ);
  if (path->empty()) return plat_fail(ERROR_PATH_NOT_FOUND);
  if (mkdir(path->c_str(), 0777) != 0) {
    if (errno == EEXIST) return plat_fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT) return plat_fail(ERROR_PATH_NOT_FOUND);
    return plat_fail_errno(*path);
  }
  if (templ && plat_is_read_only(tst)) {
    struct stat st;
    // The mask takes the three write bits away and keeps the rest: 0755 becomes 0555. If this step
    // fails, the directory stays and the call still succeeds.
    if (stat(path->c_str(), &st) == 0) chmod(path->c_str(), st.st_mode & 07555);
  }
  return TRUE;
}

// Works on the name itself through lstat, so a link to a directory is unlinked and its target
// stays as it was. A link to anything else, or a dangling one, is not a directory.
BOOL remove_directory(const std::optional<std::string>& path) {
  if (!path) return FALSE;
  struct stat st;
  if (lstat(path->c_str(), &st) != 0) return plat_fail_errno(*path);
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(path->c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return plat_fail(ERROR_DIRECTORY);
    if (unlink(path->c_str()) != 0) return plat_fail_errno(*path);
    return TRUE;
  }
  if (!S_ISDIR(st.st_mode)) return plat_fail(ERROR_DIRECTORY);
  // rmdir asks for write permission on the parent, not on the directory, so the read-only state
  // has to be refused here.
  if (plat_is_read_only(st)) return plat_fail(ERROR_ACCESS_DENIED);
  if (plat_share_blocks_delete(st)) return plat_fail(ERROR_SHARING_VIOLATION);
  if (rmdir(path->c_str()) != 0) {
    // A directory that still has entries may be reported with either code.
    if (errno == ENOTEMPTY || errno == EEXIST) return plat_fail(ERROR_DIR_NOT_EMPTY);
    return plat_fail_errno(*path);
  }
  return TRUE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  return create_directory(plat_path_from_wide(path), std::nullopt);
}
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  return create_directory(plat_path_from_narrow(path), std::nullopt);
}
BOOL CreateDirectoryExW(LPCWSTR template_path, LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  // The template is converted first, so when both paths are bad its error is the one left.
  auto t = plat_path_from_wide(template_path);
  if (!t) return FALSE;
  return create_directory(plat_path_from_wide(path), t);
}
BOOL CreateDirectoryExA(LPCSTR template_path, LPCSTR path, LPSECURITY_ATTRIBUTES) {
  auto t = plat_path_from_narrow(template_path);
  if (!t) return FALSE;
  return create_directory(plat_path_from_narrow(path), t);
}
BOOL RemoveDirectoryW(LPCWSTR path) { return remove_directory(plat_path_from_wide(path)); }
BOOL RemoveDirectoryA(LPCSTR path) { return remove_directory(plat_path_from_narrow(path)); }

// ---- Searches ---------------------------------------------------------------

namespace {

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }

// '*' any run, '?' one character (a surrogate pair is one).
bool wild_match(std::u16string_view p, std::u16string_view s) {
  // `star` is the place of the last '*' met and `mark` the place in the name where its run
  // currently ends; npos means there is nothing to fall back to.
  size_t pi = 0, si = 0, star = std::u16string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == s[si])) {
      // Only '?' takes a surrogate pair in one step. Literal characters are compared unit by unit,
      // which matches pairs just as well.
      bool pair = p[pi] == u'?' && is_high_surrogate(s[si]) && si + 1 < s.size() && is_low_surrogate(s[si + 1]);
      ++pi;
      si += pair ? 2 : 1;
    } else if (star != std::u16string_view::npos) {
      // Lets the last '*' take one more unit and tries again. For "a*b" on "acb", 'b' fails
      // against 'c' at 1, mark moves to 2 and 'b' matches there. Going back to the last '*' is
      // enough, since an earlier one could gain nothing by growing.
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  // The name is used up; what is left of the pattern may only be '*', which matches an empty run.
  return pi == p.size();
}

// As the Windows shell matches: "x.*" also takes "x", so "*.*" takes all.
bool name_matches(std::u16string_view pattern, std::u16string_view name) {
  if (wild_match(pattern, name)) return true;
  // Applies only to names without a dot: "read*.*" takes "readme" by trying "read*" on it, while a
  // name with a dot had its chance above.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      name.find(u'.') == std::u16string_view::npos)
    return wild_match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// One entry as the search found it, before fill turns it into the caller's wide or narrow record.
struct Found {
  std::string name;  // bytes as the file system has them
  struct stat st;
  timespec created;
  bool link = false;
};

class FindObject : public PlatObject {
 public:
  // Closes a search that was abandoned early or failed before it got a handle; next() has already
  // closed one that ran to its end.
  ~FindObject() override {
    if (dir != nullptr) closedir(dir);
  }
  DIR* dir = nullptr;  // null for a search of one name, or once exhausted
  std::u16string pattern;
  bool match_all = false;  // "*" or "*.*": no name needs converting to be matched

  // The next matching entry; false at the end.
  bool next(Found& f) {
    while (dir != nullptr) {
      errno = 0;
      dirent* e = readdir(dir);
      if (e == nullptr) {
        // Closing here and clearing `dir` makes each later call return false at once, without
        // touching the closed directory.
        closedir(dir);
        dir = nullptr;
        return false;
      }
      if (!match_all && !name_matches(pattern, plat::name_to_utf16(e->d_name))) continue;
      // An entry removed since it was listed is skipped.
      if (!plat_stat_entry(dirfd(dir), e->d_name, f.st, f.created, &f.link)) continue;
      f.name = e->d_name;
      return true;
    }
    return false;
  }
};

// The record is zeroed first, which also supplies the name's terminator and leaves the alternate
// name empty.
void fill(const Found& f, WIN32_FIND_DATAW* d) {
  std::memset(d, 0, sizeof *d);
  d->dwFileAttributes = plat_entry_attributes(f.st, f.name, f.link);
  if (f.link) d->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  d->ftCreationTime = plat_filetime_from(f.created);
  d->ftLastAccessTime = plat_filetime_from(f.st.st_atim);
  d->ftLastWriteTime = plat_filetime_from(f.st.st_mtim);
  // Directories report size 0. Other sizes are split over two 32-bit halves: 5 GiB, 0x140000000,
  // gives high 1 and low 0x40000000.
  ULONGLONG size = S_ISDIR(f.st.st_mode) ? 0 : static_cast<ULONGLONG>(f.st.st_size);
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size);
  std::u16string name = plat::name_to_utf16(f.name);
  // Leaves room for the terminator: at most MAX_PATH - 1 units, 259, are copied.
  if (name.size() > MAX_PATH - 1) name.resize(MAX_PATH - 1);
  std::memcpy(d->cFileName, name.data(), name.size() * sizeof(WCHAR));
}

// Takes the attributes, times and sizes from the wide form, but the name from the file system's
// own bytes, so it does not pass through UTF-16.
void fill(const Found& f, WIN32_FIND_DATAA* d) {
  WIN32_FIND_DATAW w;
  fill(f, &w);
  std::memset(d, 0, sizeof *d);
  // Copies the members in front of the name, which both records lay out alike.
  std::memcpy(d, &w, offsetof(WIN32_FIND_DATAW, cFileName));
  size_t n = f.name.size();
  if (n > MAX_PATH - 1) {
    // f.name[n] is the first byte to be cut. If a two-byte character sits at 258 and 259, byte 259
    // is a continuation byte, so n drops to 258 and the whole character goes.
    n = MAX_PATH - 1;
    while (n > 0 && (static_cast<unsigned char>(f.name[n]) & 0xC0) == 0x80) --n;  // whole characters only
  }
  std::memcpy(d->cFileName, f.name.data(), n);
}

bool has_wildcards(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

// `dir` and `name` split at the last '/' of the pattern (dir "." when there is none).
template <class Data>
HANDLE find_first(const std::string& whole, const std::string& dir, const std::u16string& name, Data* data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The name is empty when the pattern is empty or ends in '/'; the two cases get different
  // errors.
  if (name.empty()) {
    SetLastError(whole.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FindObject>();
  Found f;
  // Without wildcards the one entry is looked up directly and obj->dir stays null, so the first
  // find_next reports the end.
  if (!has_wildcards(name)) {
    if (!plat_stat_entry(AT_FDCWD, whole.c_str(), f.st, f.created, &f.link)) {
      plat_fail_errno(whole);
      return INVALID_HANDLE_VALUE;
    }
    f.name = plat_base_name(whole);
  } else {
    obj->dir = opendir(dir.c_str());
    if (obj->dir == nullptr) {
      // A missing directory part is a path error, unlike a directory in which nothing matches.
      SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : plat_file_error(errno));
      return INVALID_HANDLE_VALUE;
    }
    obj->pattern = name;
    obj->match_all = name == u"*" || name == u"*.*";
    // The first match is fetched before a handle exists, so a search without results leaves
    // nothing for the caller to close; obj closes the directory when it goes out of scope.
    if (!obj->next(f)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  // From here the handle keeps the search object alive, with the directory standing just behind
  // the first match.
  HANDLE h = plat_handle_open(obj);
  if (h == nullptr) return INVALID_HANDLE_VALUE;
  fill(f, data);
  return h;
}

template <class Data>
BOOL find_next(HANDLE find, Data* data) {
  auto obj = plat_handle_as<FindObject>(find);
  if (!obj) return plat_fail(ERROR_INVALID_HANDLE);
  if (data == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  Found f;
  // The search's place lives in the object, so each call goes on from the last one. The caller's
  // record is untouched at the end.
  if (!obj->next(f)) return plat_fail(ERROR_NO_MORE_FILES);
  fill(f, data);
  return TRUE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  auto whole = plat_path_from_wide(pattern);
  if (!whole) return INVALID_HANDLE_VALUE;
  std::u16string p(pattern);
  size_t slash = p.rfind(u'/');
  std::string dir = ".";
  if (slash == 0) dir = "/";
  else if (slash != std::u16string::npos) plat::name_to_bytes(p.substr(0, slash), dir);
  return find_first(*whole, dir, slash == std::u16string::npos ? p : p.substr(slash + 1), data);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  auto whole = plat_path_from_narrow(pattern);
  if (!whole) return INVALID_HANDLE_VALUE;
  // Splits the converted bytes by the same rule as the wide form, then turns only the name part
  // into UTF-16 for matching.
  size_t slash = whole->rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : whole->substr(0, slash);
  std::string name = slash == std::string::npos ? *whole : whole->substr(slash + 1);
  return find_first(*whole, dir, plat::name_to_utf16(name), data);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) { return find_next(find, data); }
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) { return find_next(find, data); }

BOOL FindClose(HANDLE find) {
  // The type check comes first, so a handle to some other kind of object is refused and stays
  // open.
  if (!plat_handle_as<FindObject>(find)) return plat_fail(ERROR_INVALID_HANDLE);
  return CloseHandle(find);
}

// ---- Drives and volumes -----------------------------------------------------

namespace {

// A mount point names a volume; "/" is one of them.
bool is_root(const std::optional<std::string>& path) {
  if (!path || path->empty()) return false;
  return plat_mount_at(*path).has_value();
}

// The file-system type and source of the mount at a mount point.
bool root_mount(const std::string& root, std::string& fs_type, std::string& source) {
  std::optional<PlatMount> m = plat_mount_at(root);
  if (!m) return false;
  fs_type = m->fs_type;
  source = m->source;
  return true;
}

// The label /dev/disk/by-label gives the device that holds the volume, "" when none.
std::string root_label(const std::string& volume) {
  struct stat root;
  if (stat(volume.c_str(), &root) != 0) return "";
  DIR* d = opendir("/dev/disk/by-label");
  if (d == nullptr) return "";
  std::string label;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat dev;
    // The entries are links, and flags of 0 follow them to the device node. Its st_rdev is the
    // device it stands for, which equals st_dev of files on the volume it holds.
    if (fstatat(dirfd(d), e->d_name, &dev, 0) != 0 || !S_ISBLK(dev.st_mode) || dev.st_rdev != root.st_dev)
      continue;
    // udev writes unsafe bytes as \xHH.
    for (const char* p = e->d_name; *p != 0; ++p) {
      unsigned v;
      // "My\x20Disk" becomes "My Disk". At most two hex digits are read, and p moves by 3 here and
      // by 1 in the loop, past all four characters.
      if (p[0] == '\\' && p[1] == 'x' && std::sscanf(p + 2, "%2x", &v) == 1) {
        label.push_back(static_cast<char>(v));
        p += 3;
      } else {
        label.push_back(*p);
      }
    }
    break;
  }
  closedir(d);
  return label;
}

// A path that is no mount point is answered before statfs is asked, and remote file systems are
// sorted out before the local types.
UINT drive_type(const std::optional<std::string>& root) {
  if (!is_root(root)) return DRIVE_NO_ROOT_DIR;
  struct statfs fs;
  if (statfs(root->c_str(), &fs) != 0) return DRIVE_UNKNOWN;
  if (plat_fs_is_remote(static_cast<unsigned long>(fs.f_type))) return DRIVE_REMOTE;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
      return DRIVE_RAMDISK;
    case 0x9660:      // ISO 9660
    case 0x15013346:  // UDF
      return DRIVE_CDROM;
    default:
      return DRIVE_FIXED;
  }
}

template <class Ch>
bool put_text(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  // A null buffer means the caller does not want this text, which counts as success.
  if (buffer == nullptr) return true;
  // The size includes the terminator, so a text of four characters needs room for five.
  if (size < text.size() + 1) {
    SetLastError(ERROR_BAD_LENGTH);
    return false;
  }
  plat_copy_or_size(text, buffer, size);
  return true;
}

template <class Ch>
BOOL volume_information(const std::optional<std::string>& root, Ch* name, DWORD name_size, LPDWORD serial,
                        LPDWORD max_component, LPDWORD fs_flags, Ch* fs_name, DWORD fs_name_size) {
  if (!root) return FALSE;
  // Only the mount point itself is accepted; a directory further down in the volume is refused.
  if (!is_root(root)) return plat_fail(ERROR_DIR_NOT_ROOT);
  struct statvfs vfs;
  if (statvfs(root->c_str(), &vfs) != 0) return plat_fail_errno();
  std::string type, source;
  if (!root_mount(*root, type, source)) type = "unknown";
  // Finding the label means walking a directory of devices, so it is done only when asked for.
  std::string label = name != nullptr ? root_label(*root) : std::string();
  auto convert = [](const std::string& s) {
    if constexpr (sizeof(Ch) == 1)
      return s;
    else
      return plat::to_utf16(s);
  };
  // The label is written first, so when the type's buffer is too small the label is already in
  // place while the numbers below are not.
  if (!put_text(convert(label), name, name_size) || !put_text(convert(type), fs_name, fs_name_size)) return FALSE;
  if (serial != nullptr) {
    struct stat st;
    // Folds the 64-bit id into 32 bits: 0x0000000500000003 gives 3 ^ 5 = 6. When the result is 0,
    // the device number is used instead.
    DWORD id = static_cast<DWORD>(vfs.f_fsid ^ (vfs.f_fsid >> 32));
    if (id == 0 && stat(root->c_str(), &st) == 0) id = static_cast<DWORD>(st.st_dev);
    *serial = id;
  }
  if (max_component != nullptr) *max_component = static_cast<DWORD>(vfs.f_namemax);
  if (fs_flags != nullptr) {
    *fs_flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                FILE_PERSISTENT_ACLS | FILE_SUPPORTS_HARD_LINKS;
    if (vfs.f_flag & ST_RDONLY) *fs_flags |= FILE_READ_ONLY_VOLUME;
  }
  return TRUE;
}

// Fills `vfs` for the path, taking an empty one as the working directory. A path that failed to
// convert returns false with no error set here.
bool space(const std::optional<std::string>& path, struct statvfs& vfs) {
  if (!path) return false;
  const char* p = path->empty() ? "." : path->c_str();
  if (statvfs(p, &vfs) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat_file_error(errno, *path));
    return false;
  }
  return true;
}

// Counts past 32 bits are held at the largest value, since plain truncation could make a huge disk
// look nearly full.
DWORD clamp32(ULONGLONG v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

BOOL disk_free_space(const std::optional<std::string>& root, LPDWORD sectors_per_cluster,
                     LPDWORD bytes_per_sector, LPDWORD free_clusters, LPDWORD total_clusters) {
  struct statvfs vfs;
  if (!space(root, vfs)) return FALSE;
  // statvfs counts blocks in units of f_frsize; f_bsize stands in only when that is 0.
  const ULONGLONG block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  // Sectors are always reported as 512 bytes. A block of 4096 gives 8 sectors and clusters of
  // 4096; one of 256 gives 1 sector and clusters of 512, so 1000 blocks count as 500 clusters.
  const ULONGLONG sectors = block >= 512 ? block / 512 : 1;
  const ULONGLONG cluster = sectors * 512;
  if (sectors_per_cluster != nullptr) *sectors_per_cluster = static_cast<DWORD>(sectors);
  if (bytes_per_sector != nullptr) *bytes_per_sector = 512;
  // Uses f_bavail, the blocks an ordinary user may take, not all the free ones.
  if (free_clusters != nullptr) *free_clusters = clamp32(vfs.f_bavail * block / cluster);
  if (total_clusters != nullptr) *total_clusters = clamp32(vfs.f_blocks * block / cluster);
  return TRUE;
}

// Null becomes an empty string, which stays distinct from nullopt, a path that failed to convert.
// Callers then read empty as "/" through volume_root or as "." in space().
std::optional<std::string> root_or_null_w(LPCWSTR root) {
  return root == nullptr ? std::optional<std::string>(std::string()) : plat_path_from_wide(root);
}
std::optional<std::string> root_or_null_a(LPCSTR root) {
  return root == nullptr ? std::optional<std::string>(std::string()) : plat_path_from_narrow(root);
}
// A null root names the root of the working directory, which is "/".
std::optional<std::string> volume_root(std::optional<std::string> root) {
  if (root && root->empty()) root = "/";
  return root;
}

}  // namespace

DWORD GetLogicalDrives() {
  // A result of 0 is also how this call reports failure in the Windows API, so the last error is
  // cleared to show that there simply are no drive letters.
  SetLastError(ERROR_SUCCESS);
  return 0;
}

UINT GetDriveTypeW(LPCWSTR root) { return drive_type(volume_root(root_or_null_w(root))); }
UINT GetDriveTypeA(LPCSTR root) { return drive_type(volume_root(root_or_null_a(root))); }

BOOL GetVolumeInformationW(LPCWSTR root, LPWSTR name, DWORD name_size, LPDWORD serial, LPDWORD max_component,
                           LPDWORD fs_flags, LPWSTR fs_name, DWORD fs_name_size) {
  return volume_information(volume_root(root_or_null_w(root)), name, name_size, serial, max_component, fs_flags,
                            fs_name, fs_name_size);
}
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD name_size, LPDWORD serial, LPDWORD max_component,
                           LPDWORD fs_flags, LPSTR fs_name, DWORD fs_name_size) {
  return volume_information(volume_root(root_or_null_a(root)), name, name_size, serial, max_component, fs_flags,
                            fs_name, fs_name_size);
}

BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters) {
  // volume_root is left out here: a null root stays empty and space() measures the volume holding
  // the working directory, which need not be "/".
  return disk_free_space(root_or_null_w(root), sectors_per_cluster, bytes_per_sector, free_clusters,
                         total_clusters);
}
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters) {
  return disk_free_space(root_or_null_a(root), sectors_per_cluster, bytes_per_sector, free_clusters,
                         total_clusters);
}

// Any directory on the volume will do, not just its mount point. The results are bytes in 64 bits,
// so nothing is clamped.
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER free_to_caller, PULARGE_INTEGER total,
                         PULARGE_INTEGER total_free) {
  struct statvfs vfs;
  if (!space(root_or_null_w(directory), vfs)) return FALSE;
  const ULONGLONG block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (free_to_caller != nullptr) free_to_caller->QuadPart = vfs.f_bavail * block;
  if (total != nullptr) total->QuadPart = vfs.f_blocks * block;
  // f_bfree also counts the blocks reserved for the superuser, so this can be larger than
  // free_to_caller.
  if (total_free != nullptr) total_free->QuadPart = vfs.f_bfree * block;
  return TRUE;
}

// ---- The machine's name -----------------------------------------------------

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  char narrow[256];
  // Goes in as the buffer's size and comes back as the name's length, which is what the conversion
  // below relies on.
  DWORD n = sizeof narrow;
  if (!GetComputerNameA(narrow, &n)) return FALSE;
  std::u16string name = plat::to_utf16(std::string_view(narrow, n));
  // On failure *size gets the room needed with the terminator, on success the length without it:
  // for "host" that is 5 and 4. A null buffer is a way to ask for the size.
  if (buffer == nullptr || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    return plat_fail(ERROR_BUFFER_OVERFLOW);
  }
  plat_copy_or_size(name, buffer, *size);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}
