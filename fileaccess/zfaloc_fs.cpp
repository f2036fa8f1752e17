// The standard file-system location type (ZfaStdFilesystem) and the
// standard-stream type (ZfaStdio): claiming names, location strings, the
// folder test and the byte-level stream methods over the run-time
// library's stdio streams.
//
// Native style names are plain paths: the directory is loc3, there are no
// hosts or drives. The windows style keeps drive letters, host prefixes and
// administrative shares, so that those rules stay testable as text.
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "coreservices/attach.h"
#include "coreservices/dbg.h"
#include "fileaccess/zfaaccess.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfadrive.h"
#include "fileaccess/zfafs.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfavers.h"
#include "intl/conv.h"
#include "plat/crtfile.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/fdio.h"
#include "plat/file.h"
#include "plat/time.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "fileaccess/zfautil.h"
#include "zfa_internal.h"
#include "zfaio_internal.h"

namespace {

// The host is not among these parts, so a type whose real path needs one takes it from
// zfa_get_full_name instead; build_path chooses between the two.
constexpr int kFsFileNameMask = 62;  // device, path, name, extension, version

/// The stream handle of the file-system types.
struct zfafs_handle {
  // An open handle has one live member. fd_of reports the descriptor only while stream is null, so
  // a stream handle must keep -1 here and a descriptor handle must keep stream null.
  int descriptor;  // -1 for a stdio stream
  FILE* stream;
};

// Valid for streams opened as files. A directory stream keeps a DirState in the same field, so a
// directory must go through state_of and never through this cast.
zfafs_handle* handle_of(ZfaStream* s) { return s != nullptr ? static_cast<zfafs_handle*>(s->handle) : nullptr; }
FILE* stream_of(ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  return h != nullptr ? h->stream : nullptr;
}
// Gives -1 for a missing handle and for a stdio handle, which lets callers test stream_of first
// and then pass this on unchecked.
int fd_of(ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  return h != nullptr && h->stream == nullptr ? h->descriptor : -1;
}

// The output buffer must hold ZFA_NAME_SIZE wide characters. False means the text has no wide form
// or does not fit, and callers answer it with their own error code.
bool fs_to_wide(const char* text, WCHAR* out) {
  int used = 0;
  return btk_native_to_wide(out, ZFA_NAME_SIZE, &used, text, -1) == 0;
}

// ---- naming -----------------------------------------------------------------

int fs_device_idx(Zfa*) { return 1; }
int fs_host_idx(Zfa*) { return 0; }
int fs_path_idx(Zfa*) { return 2; }

// Compared by range and not with isalpha, so the answer does not depend on the locale.
bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Puts the directory part of text (up to its last separator) into loc3
// and says where the file part begins; "." and ".." are consumed too.
int split_dir_and_name(Zfa* z, const std::string& text, size_t offset, int* consumed) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i)
    if (zfa_is_sep(text[i])) last = i;
  std::string dir = last == std::string::npos ? std::string() : text.substr(0, last + 1);
  std::string file = last == std::string::npos ? text : text.substr(last + 1);
  // The count is in terms of the caller's whole name: offset is what the caller had already used
  // up before text. For "/a/b.txt" with offset 0 the last separator is at 2, so loc3 gets "/a/"
  // and 3 characters are consumed, leaving "b.txt" for the name parse.
  size_t count = offset + (last == std::string::npos ? 0 : last + 1);
  // A final "." or ".." names a directory, so it must not be left over as a file name. "/a/."
  // gives "/a/" with 4 consumed; "/a/.." gives "/a/../" with 5 consumed.
  if (file == ".") {
    count += 1;
  } else if (file == "..") {
    dir += "../";
    count += 2;
  }
  // With no directory part loc3 is left untouched, so a bare "b.txt" keeps an empty path and
  // consumes nothing beyond offset.
  if (!dir.empty() && zfa_put_path(z, dir.c_str()) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  *consumed = static_cast<int>(count);
  return ZFA_OK;
}

// Index in s of the next "|" or "/" from the given place, or the length of s when there is none.
// The bar is a stop because zfafs_location_string writes it after a host or device that has no
// path.
int token_end(const std::string& s, size_t from) {
  size_t end = s.find_first_of("|/", from);
  return static_cast<int>(end == std::string::npos ? s.size() : end);
}

// Takes the host and device off the front and moves pos past them, then lets split_dir_and_name
// deal with the rest. Names that begin with three slashes are in the neutral form; the others are
// in the native form, with a "host:" prefix, a drive letter, "$device/" or an administrative
// share.
int claim_windows(Zfa* z, const std::string& n, int colon, int* consumed) {
  size_t pos = 0;
  if (n.compare(0, 3, "///") != 0) {
    // A host is at most 31 characters. A slash after the colon counts only when the prefix is
    // longer than one letter, since "c:/x" is a drive and not a host. "srv:/x" gives host "srv"
    // and pos 4 + 1 = 5, on the slash; "srv::x" skips both colons.
    if (colon >= 0 && colon < 32 && static_cast<size_t>(colon) + 1 < n.size() &&
        (n[colon + 1] == ':' || (n[colon + 1] == '/' && colon > 1))) {
      std::string prefix = n.substr(0, static_cast<size_t>(colon));
      bool scheme = ((prefix == "wpp" || prefix == "ftp" || prefix == "ilcs" || prefix == "ilws" ||
                      prefix == "http" || prefix == "zfazip") &&
                     n.compare(static_cast<size_t>(colon), 3, "://") == 0) ||
                    ((prefix == "wtpub" || prefix == "wtws") && n.compare(static_cast<size_t>(colon), 2, ":/") == 0);
      if (!scheme) {
        if (zfa_put_component(z, ZFA_LOC1, prefix.c_str(), -1, 0) != ZFA_OK) return ZFA_ERR_BAD_NAME;
        pos = static_cast<size_t>(colon) + (n[colon + 1] == ':' ? 2 : 1);
      }
    }
    // Runs after the host step, so the letter may stand at the start or behind a host prefix.
    // "c:/x" puts "c" in loc2 without its colon and leaves "/x" for the path.
    if (pos + 1 < n.size() && n[pos + 1] == ':' && is_drive_letter(n[pos])) {
      zfa_put_component(z, ZFA_LOC2, n.c_str() + pos, 1, 0);
      pos += 2;
    } else if (pos < n.size() && n[pos] == '$' && n.find('/', pos) != std::string::npos) {
      // This form ends the claim at the slash and does not fill loc3. For "$dev/x" the slash is at
      // 4, loc2 gets the 3 characters "dev" and 4 characters are consumed.
      size_t slash = n.find('/', pos);
      if (slash - pos - 1 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC2, n.c_str() + pos + 1, static_cast<int>(slash - pos - 1), 0);
      *consumed = static_cast<int>(slash);
      return ZFA_OK;
    } else if (colon < 0 && n.compare(0, 2, "\\\\") == 0) {
      // Accepts just the administrative share of a drive. In "\\srv\c$\dir" the separator after
      // the host is at 5, so the letter is at 6, "$" at 7 and the path starts at 8. Other
      // double-backslash names are refused here; unc_claim takes those.
      size_t end = n.find('\\', 2);
      if (end == std::string::npos || end - 2 > 31) return ZFA_ERR_BAD_NAME;
      if (end + 3 >= n.size() + 0 || !is_drive_letter(n[end + 1]) || n[end + 2] != '$' || n[end + 3] != '\\')
        return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC1, n.c_str() + 2, static_cast<int>(end - 2), 0);
      zfa_put_component(z, ZFA_LOC2, n.c_str() + end + 1, 1, 0);
      pos = end + 3;
    }
  } else {
    // The number of leading slashes tells which parts follow: five introduce a host, three a
    // device, and four an absolute path with neither.
    size_t slashes = 0;
    while (slashes < n.size() && n[slashes] == '/') ++slashes;
    if (slashes >= 5) {
      // In "/////srv///c/dir" the host runs from 5 to 8. Three more slashes there announce a
      // device, which runs from 11 to 12, and "/dir" is left for the path. A host without those
      // slashes goes straight on to its path.
      int end = token_end(n, 5);
      if (end - 5 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC1, n.c_str() + 5, end - 5, 0);
      pos = static_cast<size_t>(end);
      if (n.compare(pos, 3, "///") == 0) {
        int dev_end = token_end(n, pos + 3);
        if (dev_end - static_cast<int>(pos) - 3 > 31) return ZFA_ERR_BAD_NAME;
        zfa_put_component(z, ZFA_LOC2, n.c_str() + pos + 3, dev_end - static_cast<int>(pos) - 3, 0);
        pos = static_cast<size_t>(dev_end);
      }
    } else if (slashes == 3 && n.size() > 3) {
      // "///c/dir" gives device "c", ending at 4, and the path "/dir".
      int end = token_end(n, 3);
      if (end - 3 > 31) return ZFA_ERR_BAD_NAME;
      zfa_put_component(z, ZFA_LOC2, n.c_str() + 3, end - 3, 0);
      pos = static_cast<size_t>(end);
    } else if (slashes == 4) {
      // Three of the four slashes are dropped and the last one is kept as the root, so "////dir"
      // is read as "/dir".
      pos = 3;
    }
  }
  // Passing pos as the offset makes the consumed count start at the beginning of the name and not
  // at the remaining text.
  return split_dir_and_name(z, n.substr(pos), pos, consumed);
}

// On success consumed tells the caller how much of the name went into the location; what is left
// is the file name. The colon pointer must point into name, or be null when there is no colon.
int fs_claim(Zfa* z, void* name_p, void* colon_p, void* consumed_p) {
  const char* name = static_cast<const char*>(name_p);
  int* consumed = static_cast<int*>(consumed_p);
  if (name == nullptr || consumed == nullptr) return ZFA_ERR_BAD_NAME;
  int colon = colon_p != nullptr ? static_cast<int>(static_cast<const char*>(colon_p) - name) : -1;
  std::string n = name;
  // The folder of drives is marked by a device of "/", which no real drive can have. is_drives,
  // fs_make_parent and zfafs_location_string all depend on that mark. The test comes before the
  // style check, so both styles accept the name.
  if (colon == 5 && n == "zfafs:drives") {
    zfa_put_component(z, ZFA_LOC2, "/", 1, 0);
    *consumed = static_cast<int>(n.size());
    return ZFA_OK;
  }
  if (zfa_windows_style()) return claim_windows(z, n, colon, consumed);
  return split_dir_and_name(z, n, 0, consumed);
}

// Appends to what the buffer already holds: length is the current end on entry and the new end on
// success.
int location_append(Zfa* z, void* buffer_p, void* length_p, int size, bool neutral) {
  char* buffer = static_cast<char*>(buffer_p);
  int* length = static_cast<int*>(length_p);
  if (buffer == nullptr || length == nullptr) return ZFA_ERR_BAD_NAME;
  return zfafs_location_string(z, buffer, length, size, ZFA_NM_LOCATION, neutral);
}

int fs_location(Zfa* z, void* b, void* l, int size) { return location_append(z, b, l, size, false); }
int fs_neutral_location(Zfa* z, void* b, void* l, int size) { return location_append(z, b, l, size, true); }

// Answers 12 for an existing directory and 0 for everything else, including a name that cannot be
// built, converted or found.
int fs_is_folder(Zfa* z) {
  char name[ZFA_NAME_SIZE];
  if (zfa_get_file_name(z, kFsFileNameMask, name) != ZFA_OK || name[0] == '\0') return 0;
  // "/tmp/" is asked about as "/tmp". The root "/" and "c:\" keep their separator, because "c:"
  // alone would mean the drive's current directory.
  size_t len = std::strlen(name);
  // One trailing separator goes, unless it follows another or a drive colon.
  if (len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2]) && name[len - 2] != ':') name[len - 1] = '\0';
  WCHAR wide[ZFA_NAME_SIZE];
  if (!fs_to_wide(name, wide)) return 0;
  DWORD attributes = btk_GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 12 : 0;
}

// Deals only with the top of a path; anything deeper than the root returns ZFA_ERR_FAIL with out
// untouched. The parent of a drive is the folder of drives, which exists in the windows style
// alone. That folder itself, and a location with a host, have no parent here.
int fs_make_parent(Zfa* z, Zfa* out) {
  std::string path = comp_str(z, ZFA_LOC3);
  if (!path.empty() && path != "/") return ZFA_ERR_FAIL;
  std::string device = comp_str(z, ZFA_LOC2);
  if (!zfa_windows_style() || device == "/" || comp_len(z, ZFA_LOC1) > 0 || out == nullptr) return ZFA_ERR_NOT_USABLE;
  zfa_recycle_zel_file(&out);
  zfa_put_component(out, ZFA_LOC2, "/", 1, 0);
  out->obj_type = ZFA_TYPE_DIR;
  return ZFA_OK;
}

// Names on this file system differ by letter case.
int fs_case_sensitive(Zfa*) { return zfa_windows_style() ? 0 : 1; }

// Judged by the drive letter alone, so a location without a device, or with one that does not
// start with a letter, is local. Every type other than a fixed or RAM disk counts as remote,
// removable and unknown drives included.
int fs_is_remote_mounted(Zfa* z) {
  if (comp_len(z, ZFA_LOC2) == 0) return 0;
  char letter = z->name[z->components[ZFA_LOC2].start];
  if (!is_drive_letter(letter)) return 0;
  // The drive type is asked of a root directory, which has to be written with its trailing
  // backslash.
  WCHAR root[4] = {static_cast<WCHAR>(letter), u':', u'\\', 0};
  UINT type = btk_GetDriveTypeW(root);
  return type != DRIVE_FIXED && type != DRIVE_RAMDISK ? 1 : 0;
}

// ---- streams ----------------------------------------------------------------

int store_handle(ZfaStream* s, int descriptor, FILE* stream) {
  auto* h = static_cast<zfafs_handle*>(getmem(sizeof(zfafs_handle)));
  // On failure the descriptor or stream still belongs to the caller, which must close it;
  // fopen_low and fs_open do so.
  if (h == nullptr) return ZFA_ERR_NO_MEMORY;
  h->descriptor = descriptor;
  h->stream = stream;
  s->handle = h;
  return ZFA_OK;
}

// The object's path: its file name, or with full its full name (the
// network type's host and share included).
bool build_path(Zfa* z, bool full, char* name) {
  return (full ? zfa_get_full_name(z, name) : zfa_get_file_name(z, kFsFileNameMask, name)) == ZFA_OK;
}

// The bound a whole-file read of this thread set, while it reads.
struct ReadBound {
  // Null means that no bound is set. Otherwise this borrowed pointer receives the outcome of each
  // bounded open, so the caller's record must live until the bound is taken off.
  ZfaReadRefusal* refusal = nullptr;
  // Passed to open_regular_stream as the limit; it has no effect while refusal is null.
  int64_t cap = 0;
};
// Kept per thread, so a bounded read in one thread does not change how files open in another.
thread_local ReadBound t_read_bound;

// Looks for the letters anywhere in the mode, so "r", "rb" and "rt" qualify while "r+" and "rb+"
// do not.
bool reads_only(const std::string& mode) { return mode.find_first_of("wa+") == std::string::npos; }

// Builds the object's path, opens it and hangs the stream on s. A name buffer given by the caller
// must hold ZFA_NAME_SIZE characters and receives the path that was used; without one a local
// buffer serves.
int fopen_low(Zfa* z, ZfaStream* s, char* name, const char* mode, bool full = false) {
  const char* fn = "zfafs_fopen_low";
  if (s == nullptr || mode == nullptr) return ZFA_ERR_BAD_NAME;
  std::string m = mode;
  // A mode that does not ask for binary gets an explicit "t", put before any plus sign: "r+"
  // becomes "rt+". A mode outside this list, such as "rt", passes unchanged.
  if (m.find('b') == std::string::npos) {
    if (m == "r") m = "rt";
    else if (m == "r+") m = "rt+";
    else if (m == "w") m = "wt";
    else if (m == "w+") m = "wt+";
    else if (m == "a") m = "at";
  }
  char local[ZFA_NAME_SIZE];
  if (name == nullptr) name = local;
  if (!build_path(z, full, name)) return ZFA_ERR_NO_LOCATION;
  WCHAR wide_name[ZFA_NAME_SIZE], wide_mode[16];
  // wide_mode has 16 places. The limit of 14 characters leaves room for the terminator, which the
  // loop copies as well because it runs up to and including m.size().
  if (!fs_to_wide(name, wide_name) || m.size() >= 15) return ZFA_ERR_NO_LOCATION;
  for (size_t i = 0; i <= m.size(); ++i) wide_mode[i] = static_cast<WCHAR>(static_cast<unsigned char>(m[i]));
  FILE* f = nullptr;
  // The bound applies to plain reads. A mode that can write takes the ordinary open even while a
  // bound is set.
  if (t_read_bound.refusal != nullptr && reads_only(m)) {
    // The file is judged by what opened, before a byte of it is read.
    plat::FileRefusal why = plat::FileRefusal::none;
    f = plat::open_regular_stream(name, t_read_bound.cap, &why);
    *t_read_bound.refusal = {why, why == plat::FileRefusal::cannot_open ? errno : 0};
    // A file turned down for what it is ends here. One that could not be opened goes on, so that
    // running out of descriptors is still told apart below.
    if (f == nullptr && why != plat::FileRefusal::cannot_open) return ZFA_ERR_CANT_OPEN;
  } else {
    f = btk_wfopen(wide_name, wide_mode);
  }
  // Any mode but a reading one may have created the file, so the cached listing of its directory
  // can no longer be relied on. This is done whether or not the open succeeded.
  if (m[0] != 'r' && m[0] != 'R') zfa_dir_cache_invalidate_obj(z, 0);
  if (f == nullptr) {
    // Too many open files gets the separate code 18 and not ZFA_ERR_FAIL, since the cause lies in
    // the process and not in this file.
    if (errno == EMFILE) {
      dbg_err_crash(fn, "try 'unlimit descriptors'; too many fds in use");
      return 18;
    }
    return ZFA_ERR_FAIL;
  }
  std::clearerr(f);
  int status = store_handle(s, -1, f);
  // Without a handle record nobody could reach the stream again, so it is closed here.
  if (status != ZFA_OK) btk_fclose(f);
  return status;
}

}  // namespace

// Stays in force for later read opens of the calling thread until it is called again. Pass a null
// refusal to take the bound off before the refusal record goes out of scope.
void zfafs_bound_reads(ZfaReadRefusal* refusal, int64_t cap) { t_read_bound = {refusal, cap}; }

namespace {

// Full picks the name that build_path makes. The standard file system registers the false variant
// and the network type the true one; the other templates on Full follow the same scheme.
template <bool Full>
int fs_fopen(Zfa* z, ZfaStream* s, void* name, void* mode, int, void*, int, int) {
  return fopen_low(z, s, static_cast<char*>(name), static_cast<const char*>(mode), Full);
}

// The low-level counterpart of fopen_low: the result is a descriptor without a stdio buffer. When
// name_p is given it receives the path and must hold ZFA_NAME_SIZE characters.
template <bool Full>
int fs_open(Zfa* z, ZfaStream* s, void* name_p, int flags, int permission, int) {
  if (s == nullptr) return ZFA_ERR_BAD_NAME;
  char local[ZFA_NAME_SIZE];
  char* name = name_p != nullptr ? static_cast<char*>(name_p) : local;
  if (!build_path(z, Full, name)) return ZFA_ERR_NO_LOCATION;
  WCHAR wide[ZFA_NAME_SIZE];
  if (!fs_to_wide(name, wide)) return ZFA_ERR_NO_LOCATION;
  int fd = permission != 0 ? btk_wopen(wide, flags, permission) : btk_wopen(wide, flags, 0);
  // Creation may add an entry to the directory, so its cached listing is dropped before the result
  // is looked at.
  if (flags & _O_CREAT) zfa_dir_cache_invalidate_obj(z, 0);
  if (fd < 0) {
    if (errno == EMFILE) {
      dbg_err_crash("zfafs_open_low", "try 'unlimit descriptors'; too many fds in use");
      return 18;
    }
    return ZFA_ERR_FAIL;
  }
  // The null stream is what marks this as a descriptor handle; the byte methods take their
  // descriptor branch because of it.
  int status = store_handle(s, fd, nullptr);
  if (status != ZFA_OK) btk_close(fd);
  return status;
}

// A handle without a stream and with descriptor -1, as fs_truncate leaves when it fails midway,
// has nothing left to close and succeeds.
int fs_close(Zfa*, ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  if (h == nullptr) return ZFA_ERR_BAD_NAME;
  int failed = 0;
  // Closing a stream also writes out its buffer, so a failed write may show up only here.
  if (h->stream != nullptr) failed = btk_fclose(h->stream) != 0;
  else if (h->descriptor >= 0) failed = btk_close(h->descriptor) != 0;
  // The record goes even when closing failed, because a stream may not be used again after fclose
  // whatever it returned.
  freemem_clear(&s->handle);
  return failed ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_setbuf(Zfa*, ZfaStream* s, void* buffer) {
  FILE* f = stream_of(s);
  // A null buffer turns buffering off. Otherwise the buffer must hold BUFSIZ bytes and outlive the
  // stream, and the call must come before the first read or write. A descriptor has no buffer, so
  // the request is accepted without effect.
  if (f != nullptr) std::setvbuf(f, static_cast<char*>(buffer), buffer != nullptr ? _IOFBF : _IONBF, BUFSIZ);
  return ZFA_OK;
}

int fs_dbg_show(Zfa*, ZfaStream* s) {
  zfafs_handle* h = handle_of(s);
  if (h == nullptr) return ZFA_OK;
  stdio_redirect_printf("       fid:  %d\n", h->descriptor);
  stdio_redirect_printf("    stream:  %p\n", static_cast<void*>(h->stream));
  return ZFA_OK;
}

int fs_get_position(Zfa*, ZfaStream* s, void* out_p) {
  auto* out = static_cast<int*>(out_p);
  FILE* f = stream_of(s);
  if (out == nullptr || handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  *out = 0;
  if (f == nullptr) {
    // Moving by 0 from the current place reports the position without changing it.
    int64_t at = plat::seek_descriptor(fd_of(s), 0, 1);
    if (at < 0) return ZFA_ERR_FAIL;
    *out = static_cast<int>(at);
    return ZFA_OK;
  }
  long at = std::ftell(f);
  if (at < 0) return ZFA_ERR_FAIL;
  *out = static_cast<int>(at);
  return ZFA_OK;
}

// Positions count from the start of the file. The value is read through the pointer and is not
// changed.
int fs_set_position(Zfa*, ZfaStream* s, void* in_p) {
  auto* in = static_cast<int*>(in_p);
  FILE* f = stream_of(s);
  if (in == nullptr || handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) return plat::seek_descriptor(fd_of(s), *in, 0) < 0 ? ZFA_ERR_FAIL : ZFA_OK;
  long target = *in;
  // For a far target the current position is asked first, and a stream that is already there is
  // left alone.
  if (target > 5000000) {
    long now = std::ftell(f);
    if (now == target) return ZFA_OK;
    long distance = target - now;
    // Applies when the target is nearer to the current place than to the start: from 6000000 to
    // 6500000 the distance is 500000, which is less than 6500000. A negative now means ftell
    // failed, so no distance can be worked out.
    if (now >= 0 && (distance < 0 ? -distance : distance) < target && std::fseek(f, distance, SEEK_CUR) != 0)
      return ZFA_ERR_FAIL;
  }
  return std::fseek(f, target, SEEK_SET) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_rewind(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) return plat::seek_descriptor(fd_of(s), 0, 0) < 0 ? ZFA_ERR_FAIL : ZFA_OK;
  // rewind also clears the stream's end-of-file and error marks, and it reports no failure, so
  // this branch returns ZFA_OK.
  std::rewind(f);
  return ZFA_OK;
}

// Moves to the end of the file, the counterpart of fs_rewind; a following write then appends.
int fs_unwind(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) return plat::seek_descriptor(fd_of(s), 0, 2) < 0 ? ZFA_ERR_FAIL : ZFA_OK;
  return std::fseek(f, 0, SEEK_END) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

// A short read is a success, with count telling how much arrived. ZFA_EOF is returned when nothing
// was read, which includes a size of zero or less. Count is set on each path past the argument
// check.
int fs_read(Zfa*, ZfaStream* s, void* buffer, void* count_p, int size) {
  auto* count = static_cast<int*>(count_p);
  FILE* f = stream_of(s);
  if (handle_of(s) == nullptr || buffer == nullptr || count == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) {
    long read = size > 0 ? plat::read_descriptor(fd_of(s), buffer, static_cast<size_t>(size)) : 0;
    *count = read > 0 ? static_cast<int>(read) : 0;
    if (read < 0) return ZFA_ERR_FAIL;
    return read == 0 ? ZFA_EOF : ZFA_OK;
  }
  // Items of one byte make the result a byte count, so a partial last block is still reported
  // exactly.
  size_t got = size > 0 ? btk_fread(buffer, 1, static_cast<size_t>(size), f) : 0;
  *count = static_cast<int>(got);
  return got == 0 ? ZFA_EOF : ZFA_OK;
}

// Seeks from the start of the file and, when given a buffer, also reads there. It needs a stdio
// stream; a descriptor handle is reported as an error.
int fs_fseek(Zfa*, ZfaStream* s, void* buffer, int, int offset, int size) {
  FILE* f = stream_of(s);
  if (f == nullptr) {
    dbg_err_crash("zfafs_fseek", "NULL fp");
    return ZFA_ERR_FAIL;
  }
  if (std::fseek(f, offset, SEEK_SET) != 0) return ZFA_ERR_FAIL;
  if (buffer != nullptr && size > 0) {
    // How much was read is not reported, so a block that runs past the end of the file still
    // counts as success. The stream is left behind what was read, not at offset.
    size_t ignored = btk_fread(buffer, static_cast<size_t>(size), 1, f);
    (void)ignored;
  }
  return ZFA_OK;
}

int fs_fgets(Zfa*, ZfaStream* s, void* buffer_p, void* length_p, int size) {
  auto* buffer = static_cast<char*>(buffer_p);
  auto* length = static_cast<int*>(length_p);
  FILE* f = stream_of(s);
  // A size of 1 is the least that can hold the terminator.
  if (handle_of(s) == nullptr || buffer == nullptr || length == nullptr || size < 1) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) {
    // A descriptor has no line reading of its own: read a block, keep the
    // first line and move back over the rest.
    int fd = fd_of(s);
    // One byte less than size is read, so the terminator below always has a place.
    long read = plat::read_descriptor(fd, buffer, static_cast<size_t>(size - 1));
    if (read < 0) {
      buffer[0] = '\0';
      *length = 0;
      return ZFA_ERR_FAIL;
    }
    // If "ab\ncdefghi" was read, the newline is at 2, so keep is 3 and the position moves by 3 -
    // 10 = -7, to the "c". Without a newline the whole block is kept and nothing is moved.
    long keep = read;
    for (long i = 0; i < read; ++i)
      if (buffer[i] == '\n') {
        keep = i + 1;
        break;
      }
    buffer[keep] = '\0';
    // The line itself is already complete, so a failed move back is only logged.
    if (keep < read && plat::seek_descriptor(fd, keep - read, 1) < 0) dbg_info_msg("zfafs_fgets", "lseek failed");
    *length = static_cast<int>(std::strlen(buffer));
    return ZFA_OK;
  }
  // fgets takes the size with room for the terminator.
  if (std::fgets(buffer, size, f) == nullptr) {
    buffer[0] = '\0';
    *length = 0;
    return ZFA_EOF;
  }
  *length = static_cast<int>(std::strlen(buffer));
  return ZFA_OK;
}

int fs_write(Zfa*, ZfaStream* s, void* data, int size, int) {
  FILE* f = stream_of(s);
  if (handle_of(s) == nullptr || data == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr)
    return size < 0 || plat::write_descriptor(fd_of(s), data, static_cast<size_t>(size)) != size ? ZFA_ERR_FAIL
                                                                                                   : ZFA_OK;
  // The data goes out as a single item, so fwrite returns 1 only if all of it was taken. A size of
  // zero or less is a failure on a stream.
  return size <= 0 || std::fwrite(data, static_cast<size_t>(size), 1, f) != 1 ? ZFA_ERR_FAIL : ZFA_OK;
}

int fs_fputs(Zfa* z, ZfaStream* s, void* text) {
  FILE* f = stream_of(s);
  if (handle_of(s) == nullptr || text == nullptr) return ZFA_ERR_BAD_NAME;
  if (f == nullptr) {
    const char* t = static_cast<const char*>(text);
    // A descriptor has no text output of its own, so the string goes through the general write
    // call by its length, without the terminator.
    return zfa_write_file(z, static_cast<int>(std::strlen(t)), t);
  }
  return std::fputs(static_cast<const char*>(text), f) < 0 ? 13 : ZFA_OK;
}

int fs_flush(Zfa*, ZfaStream* s) {
  FILE* f = stream_of(s);
  // A descriptor has no buffer in this process, so there is nothing to flush.
  if (f == nullptr) return ZFA_OK;
  return std::fflush(f) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

// Answers -1 at the end of the file, for a directory object and for a handle that has no stdio
// stream; characters cannot be read singly from a descriptor.
int fs_fgetc(Zfa* z, ZfaStream* s) {
  FILE* f = stream_of(s);
  if (f == nullptr || z->obj_type == ZFA_TYPE_DIR) return -1;
  int c = std::fgetc(f);
  return c == EOF ? -1 : c;
}

// Returns the character pushed back, or -1. The C library promises room for one character between
// reads, so callers should not push back more.
int fs_ungetc(Zfa* z, ZfaStream* s, int c) {
  FILE* f = stream_of(s);
  if (f == nullptr || z->obj_type == ZFA_TYPE_DIR) return -1;
  return std::ungetc(c, f) == EOF ? -1 : c;
}

// ---- files ------------------------------------------------------------------

bool wide_file_name(Zfa* z, WCHAR* wide, bool strip_separator, bool full = false) {
  char name[ZFA_NAME_SIZE];
  if (!build_path(z, full, name)) return false;
  size_t len = std::strlen(name);
  // The same trimming as in fs_is_folder: a directory written with a closing separator is looked
  // up without it, and a root keeps its own.
  if (strip_separator && len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2]) && name[len - 2] != ':')
    name[len - 1] = '\0';
  return fs_to_wide(name, wide);
}

template <bool Full>
int fs_get_size(Zfa* z, void* out_p) {
  auto* out = static_cast<int*>(out_p);
  WCHAR wide[ZFA_NAME_SIZE];
  if (out == nullptr || !wide_file_name(z, wide, true, Full)) return ZFA_ERR_INVALID;
  btk_stat_t data{};
  // Any failure of the lookup comes back as ZFA_ERR_NOT_PERMITTED, a missing file included; out is
  // then left unchanged.
  if (btk_wstat(wide, &data) != 0) return ZFA_ERR_NOT_PERMITTED;
  *out = static_cast<int>(data.size);
  return ZFA_OK;
}

template <bool Full>
int fs_chmod(Zfa* z, int mode) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (!wide_file_name(z, wide, true, Full)) return ZFA_ERR_INVALID;
  // 0x92 is octal 0222, the write bits of owner, group and others. One of them is enough to make
  // the file writable: 0644 clears the read-only attribute, 0444 sets it.
  DWORD attributes = (mode & 0x92) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  return btk_SetFileAttributesW(wide, attributes) ? ZFA_OK : ZFA_ERR_FAIL;
}

int fs_make_dir(Zfa* z) {
  char name[ZFA_NAME_SIZE];
  WCHAR wide[ZFA_NAME_SIZE];
  if (zfa_get_full_name(z, name) != ZFA_OK || !fs_to_wide(name, wide)) return ZFA_ERR_NO_LOCATION;
  // Creates just the last element of the path; its parent must already exist.
  BOOL made = btk_CreateDirectoryW(wide, nullptr);
  if (made) btk_SetFileAttributesW(wide, FILE_ATTRIBUTE_NORMAL);
  // Dropped on failure too, since a directory that already exists may be absent from the cached
  // listing.
  zfa_dir_cache_invalidate_obj(z, 0);
  return made ? ZFA_OK : ZFA_ERR_FAIL;
}

int fs_remove_dir(Zfa* z) {
  char name[ZFA_NAME_SIZE];
  int status = zfa_get_full_name(z, name);
  if (status != ZFA_OK) return status;
  // An empty name has nothing to remove and counts as done.
  if (name[0] == '\0') return ZFA_OK;
  WCHAR wide[ZFA_NAME_SIZE];
  if (!fs_to_wide(name, wide)) return ZFA_ERR_FAIL;
  // Succeeds only for an empty directory; its contents must be removed first.
  BOOL removed = btk_RemoveDirectoryW(wide);
  zfa_dir_cache_invalidate_obj(z, 1);
  return removed ? ZFA_OK : ZFA_ERR_FAIL;
}


// Copies bytes until the two cookie bytes, a zero byte or the end of the input. The pair is read
// but not written. ZFA_OK means a stop was found, ZFA_ERR_ABSENT that the input ended first, and
// ZFA_ERR_FAIL that output failed after the first byte. Both handles must be stdio streams.
int fs_copy_thru_cookie(Zfa*, ZfaStream* from, Zfa*, ZfaStream* to, void* cookie_p, void* end_p) {
  FILE* in = stream_of(from);
  FILE* out = stream_of(to);
  const auto* cookie = static_cast<const unsigned char*>(cookie_p);
  auto* end = static_cast<int*>(end_p);
  if (in == nullptr || out == nullptr || cookie == nullptr) return ZFA_ERR_BAD_NAME;
  int last = std::fgetc(in);
  // A zero byte at the very start ends the copy with nothing written. End is set to 1 only when
  // the input runs out and is never cleared here, so the caller must set it to 0 beforehand.
  if (last == EOF || last == 0) {
    if (last == EOF && end != nullptr) *end = 1;
    return last == EOF ? ZFA_ERR_ABSENT : ZFA_OK;
  }
  // One byte is always held back in last, because it may turn out to be the first half of the
  // cookie. With cookie "XY" the input "XXY" writes the first X, then matches the second X with
  // the Y and stops.
  for (;;) {
    int next = std::fgetc(in);
    if (next == EOF) {
      // The byte held back cannot start a cookie any more, so it still belongs to the text.
      std::fputc(last, out);
      if (end != nullptr) *end = 1;
      return std::ferror(out) ? ZFA_ERR_FAIL : ZFA_ERR_ABSENT;
    }
    if (last == cookie[0] && next == cookie[1]) return std::ferror(out) ? ZFA_ERR_FAIL : ZFA_OK;
    std::fputc(last, out);
    // The byte before the zero has been written by now; the zero itself is consumed and dropped.
    if (next == 0) return std::ferror(out) ? ZFA_ERR_FAIL : ZFA_OK;
    last = next;
  }
}

// Closes the open file, cuts it through a separate system handle and opens it again. On success
// the caller's stream record holds a new stdio stream placed at the start, even if it held a
// descriptor before; earlier FILE pointers and descriptors are dead.
template <bool Full>
int fs_truncate(Zfa* z, ZfaStream* s, void* length_p) {
  zfafs_handle* h = handle_of(s);
  if (h == nullptr || length_p == nullptr) return ZFA_ERR_BAD_NAME;
  char name[ZFA_NAME_SIZE];
  WCHAR wide[ZFA_NAME_SIZE];
  if (!build_path(z, Full, name) || !fs_to_wide(name, wide)) return ZFA_ERR_NO_LOCATION;
  // Our own handle has to go first: the open below allows no sharing and would fail while it
  // exists. Closing also writes buffered data, which must reach the file before it is cut.
  int closed = h->stream != nullptr ? btk_fclose(h->stream) : h->descriptor >= 0 ? btk_close(h->descriptor) : 0;
  // Marked as closed before anything can fail, so a later fs_close does not close the same stream
  // twice.
  h->stream = nullptr;
  h->descriptor = -1;
  if (closed != 0) return ZFA_ERR_FAIL;
  HANDLE file = btk_CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ZFA_ERR_CANT_OPEN;
  LARGE_INTEGER to{};
  to.QuadPart = *static_cast<int*>(length_p);
  // SetEndOfFile cuts at the current position, so the pointer must be moved first. A length beyond
  // the present end makes the file longer.
  BOOL cut = SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  // The exclusive handle must be closed before the reopening below can succeed.
  if (!btk_CloseHandle(file)) return ZFA_ERR_FAIL;
  h->stream = btk_wfopen(wide, u"rb+");
  if (h->stream == nullptr) return ZFA_ERR_CANT_OPEN;
  // A failed cut is reported only after the file has been opened again, so the caller still has a
  // usable stream.
  return cut ? ZFA_OK : ZFA_ERR_FAIL;
}

// Drive and path of a directory object, without the trailing separator.
bool directory_text(Zfa* z, bool full, char* out) {
  int status = full ? zfa_get_full_name_low(z, out, 0, ZFA_NM_LOCATION) : zfa_get_file_name(z, ZFA_NM_DEVICE | ZFA_NM_PATH, out);
  if (status != ZFA_OK) return false;
  size_t len = std::strlen(out);
  // The text of a directory location is expected to end in a separator, so the last character goes
  // without a test. A text of one character, the root, is kept whole.
  if (len > 1) out[len - 1] = '\0';
  return true;
}

template <bool Full>
int fs_move_dir(Zfa* z, Zfa* to) {
  char from_text[ZFA_NAME_SIZE], to_text[ZFA_NAME_SIZE];
  WCHAR from_wide[ZFA_NAME_SIZE], to_wide_text[ZFA_NAME_SIZE];
  if (!zfa_valid(to) || !directory_text(z, Full, from_text) || !directory_text(to, Full, to_text) ||
      !fs_to_wide(from_text, from_wide) || !fs_to_wide(to_text, to_wide_text))
    return ZFA_ERR_NO_LOCATION;
  // Without flags the move fails if the target exists, and a directory is not carried over to
  // another volume.
  BOOL moved = btk_MoveFileExW(from_wide, to_wide_text, 0);
  // Both places change: the old one loses the directory and the new one gains it.
  zfa_dir_cache_invalidate_obj(z, 1);
  zfa_dir_cache_invalidate_obj(to, 1);
  return moved ? ZFA_OK : ZFA_ERR_FAIL;
}

// Works on two finished path texts and not on the object, which is why the cache is cleared by
// path. Unlike fs_move_dir it replaces an existing target file.
int fs_rename(Zfa*, void* from_p, void* to_p) {
  const char* from = static_cast<const char*>(from_p);
  const char* to = static_cast<const char*>(to_p);
  WCHAR from_wide[ZFA_NAME_SIZE], to_wide_text[ZFA_NAME_SIZE];
  if (from == nullptr || to == nullptr || !fs_to_wide(from, from_wide) || !fs_to_wide(to, to_wide_text))
    return ZFA_ERR_BAD_NAME;
  BOOL moved = btk_MoveFileExW(from_wide, to_wide_text, MOVEFILE_REPLACE_EXISTING);
  zfa_dir_cache_invalidate_path(from);
  zfa_dir_cache_invalidate_path(to);
  return moved ? ZFA_OK : ZFA_ERR_FAIL;
}

// Like wide_file_name, but can also hand back the trimmed narrow text for calls that take one.
// That buffer must hold ZFA_NAME_SIZE characters and is filled even if the wide conversion then
// fails.
template <bool Full>
bool wide_path(Zfa* z, WCHAR* wide, char* narrow_out = nullptr) {
  char name[ZFA_NAME_SIZE];
  if (!build_path(z, Full, name)) return false;
  size_t len = std::strlen(name);
  if (len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2]) && name[len - 2] != ':') name[len - 1] = '\0';
  if (narrow_out != nullptr) std::memcpy(narrow_out, name, std::strlen(name) + 1);
  return fs_to_wide(name, wide);
}

// A null target is skipped, so callers can pass on times nobody asked for. The record keeps the
// conventions of std::tm, with months from 0 and years from 1900: March 2024 is month 2, year 124.
// Zone 0 marks UTC, as fs_set_mtime reads it.
void put_time(int64_t seconds, void* out) {
  if (out == nullptr) return;
  std::tm utc{};
  plat::utc_time(seconds, utc);
  *static_cast<ZfaTimeRecord*>(out) = {utc.tm_sec, utc.tm_min, utc.tm_hour, utc.tm_mday, utc.tm_mon, utc.tm_year, 0};
}

// The fast-file-times mark: its value is only ever this word's address.
int g_fast_times_kind = -1;
int g_fast_times_mark = 1;
// A copied object shares the same address. The mark is a static word that nobody owns, which is
// why no release function is registered with it.
void copy_fast_times(void* source, void** destination) { *destination = source; }
int fast_times_kind() {
  once_init_check(nullptr, copy_fast_times, nullptr, &g_fast_times_kind);
  return g_fast_times_kind;
}

template <bool Full>
int fs_get_file_time(Zfa* z, void* accessed, void* modified, void* created) {
  WCHAR wide[ZFA_NAME_SIZE];
  char path[ZFA_NAME_SIZE];
  if (!wide_path<Full>(z, wide, path)) return ZFA_ERR_INVALID;
  // The quick way yields a modification time and nothing else, so it serves only a request for
  // that alone, on an object marked by zfa_mark_fast_file_times. If it fails, the ordinary lookup
  // below still answers.
  if (modified != nullptr && accessed == nullptr && created == nullptr && zfa_has_fast_file_times(z)) {
    int64_t seconds = 0;
    if (nt_file_mod_time_utc(path, &seconds)) {
      put_time(seconds, modified);
      return ZFA_OK;
    }
    dbg_info_msg("zfafs_get_file_time_low", "nt_file_mod_time_utc failed, trying zfafs_stat for %s", path);
  }
  btk_stat_t st{};
  if (btk_wstat(wide, &st) != 0) return ZFA_ERR_FAIL;
  put_time(st.atime, accessed);
  put_time(st.mtime, modified);
  put_time(st.ctime, created);
  return ZFA_OK;
}

// Sets the access time along with the modification time. A null record means the present moment.
int fs_set_mtime(Zfa* z, void* record_p) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (!wide_path<false>(z, wide)) return ZFA_ERR_INVALID;
  // -1 stands for "no usable time" and is replaced by the current time below. A record that
  // converts to -1 is treated in the same way.
  int64_t seconds = -1;
  if (const auto* r = static_cast<const ZfaTimeRecord*>(record_p)) {
    std::tm t{};
    t.tm_sec = r->second;
    t.tm_min = r->minute;
    t.tm_hour = r->hour;
    t.tm_mday = r->day;
    t.tm_mon = r->month;
    t.tm_year = r->year;
    // Leaves it to the library to decide whether daylight saving applies on that date; it matters
    // for local times, that is, when zone is not 0.
    t.tm_isdst = -1;
    seconds = r->zone == 0 ? plat::utc_seconds(t) : plat::local_seconds(t);
  }
  if (seconds == -1) seconds = btk_time(nullptr);
  btk_utimbuf_t times{seconds, seconds};
  return btk_wutime(wide, &times) != 0 ? ZFA_ERR_FAIL : ZFA_OK;
}

template <bool Full>
int fs_get_mode(Zfa* z, void* out_p) {
  auto* out = static_cast<int*>(out_p);
  WCHAR wide[ZFA_NAME_SIZE];
  if (out == nullptr || !wide_path<Full>(z, wide)) return ZFA_ERR_INVALID;
  DWORD attributes = btk_GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return ZFA_ERR_NOT_PERMITTED;
  // The Unix mode is put together from attributes. Read permission is assumed for everyone: a
  // writable plain file comes out as 0100666, with 0111 added if it may be run, and a writable
  // directory as 040666.
  int mode = 0444;
  bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (directory) mode |= 040000;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) mode |= 0222;
  btk_stat_t st{};
  // Programs have no suffix here: a regular file that may be run is one.
  if (!directory && btk_wstat(wide, &st) == 0 && (st.mode & _S_IEXEC)) mode |= 0111;
  // A file with the system attribute gets no file-type bit, so callers do not take it for a
  // regular file.
  if (!directory && !(attributes & FILE_ATTRIBUTE_SYSTEM)) mode |= 0100000;
  *out = mode;
  return ZFA_OK;
}

template <bool Full>
int fs_get_owners(Zfa* z, void* owner, void* group, void* second) {
  char name[ZFA_NAME_SIZE];
  WCHAR wide[ZFA_NAME_SIZE];
  if (!wide_path<Full>(z, wide, name)) return ZFA_ERR_INVALID;
  // The owner lookup takes the narrow path; the wide one is only a by-product of wide_path.
  return zfa_get_owners(name, static_cast<char*>(owner), static_cast<char*>(group), static_cast<char*>(second));
}

template <bool Full>
int fs_chown(Zfa* z, void* owner, void* group) {
  char name[ZFA_NAME_SIZE];
  WCHAR wide[ZFA_NAME_SIZE];
  if (!wide_path<Full>(z, wide, name)) return ZFA_ERR_INVALID;
  return zfa_chown(name, static_cast<const char*>(owner), static_cast<const char*>(group));
}

template <bool Full>
int fs_access_t(Zfa* z, int mode, int) {
  return Win32_zfa_access_work(z, mode, Full ? 0 : 1);
}

int fs_avail_blocks(Zfa* z, void* free_p, void* size_p) {
  auto* free_blocks = static_cast<int*>(free_p);
  auto* block_size = static_cast<int*>(size_p);
  if (free_blocks == nullptr || block_size == nullptr) return ZFA_ERR_BAD_NAME;
  if (zfa_location_accessible(z) == 0) return ZFA_ERR_BUSY;
  char directory[ZFA_NAME_SIZE];
  if (zfa_get_file_name(z, ZFA_NM_DEVICE | ZFA_NM_PATH, directory) != ZFA_OK) return ZFA_ERR_FAIL;
  // An object without a directory part lies in the current directory, which has to be named as "."
  // for the query.
  if (directory[0] == '\0') std::memcpy(directory, ".", 2);
  WCHAR wide[ZFA_NAME_SIZE];
  // The first two results multiply to the size of an allocation unit: 8 sectors of 512 bytes give
  // blocks of 4096. Free units are capped at 0x7FFFFFFF, since the count goes back in an int.
  DWORD per_cluster = 0, per_sector = 0, free_clusters = 0, total = 0;
  if (!fs_to_wide(directory, wide) || !GetDiskFreeSpaceW(wide, &per_cluster, &per_sector, &free_clusters, &total))
    return ZFA_ERR_FAIL;
  *free_blocks = static_cast<int>(free_clusters > 0x7FFFFFFF ? 0x7FFFFFFF : free_clusters);
  *block_size = static_cast<int>(per_cluster * per_sector);
  return ZFA_OK;
}

// Never renames anything: it confirms a name that is already hidden and refuses the others.
int fs_make_hidden(Zfa* z) {
  if (zfa_location_accessible(z) == 0) return ZFA_ERR_BUSY;
  char name[ZFA_NAME_SIZE];
  if (zfa_get_file_name(z, ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION, name) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  // Hidden is a matter of the name here: a leading '.'.
  if (name[0] == '.') return ZFA_OK;
  dbg_info_msg("zfa_make_file_hidden", "only names beginning with '.' are hidden: %s", name);
  return ZFA_ERR_FAIL;
}

template <bool Full>
int fs_delete_t(Zfa* z) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (!wide_path<Full>(z, wide)) return ZFA_ERR_NO_LOCATION;
  BOOL deleted = btk_DeleteFileW(wide);
  // Also done after a failed delete, since the file may have vanished before the call and still be
  // in the cached listing.
  zfa_dir_cache_invalidate_obj(z, 0);
  return deleted ? ZFA_OK : ZFA_ERR_FAIL;
}

// ---- directory listing ------------------------------------------------------

/// The whole directory, read at open; entries are handed out one by one.
struct DirListing {
  // Names and attributes run in parallel, with one index for both. Sizes and times are either
  // empty or just as long, and fs_dir_read_next tells which by looking at sizes.
  std::vector<std::string> names;
  std::vector<uint32_t> attributes;
  std::vector<int64_t> sizes, times;  // with details only
  // Index of the next entry to hand out; setting it to 0 restarts the listing without reading the
  // directory again.
  size_t cursor = 0;
};

/// The directory state kept in the stream record.
struct DirState {
  // Owned by this state, which is itself kept in the stream's handle field. Both are made with
  // new, so they must be released by fs_dir_close and not by fs_close.
  DirListing* listing = nullptr;
  int32_t cacheable = 0;
  int64_t written = 0;  // the directory's last-write time at open
};

DirState* state_of(ZfaStream* s) { return s != nullptr ? static_cast<DirState*>(s->handle) : nullptr; }

/// Size and time of a listed entry, hung on the entry object.
struct EntryDetails {
  int64_t size;
  // Seconds since the start of 1970 in UTC; list_directory converts from the system's file time.
  int64_t modified;
};
int g_details_kind = -1;
void free_details(void* value) { delete static_cast<EntryDetails*>(value); }
// Each copy of an entry gets a record of its own, because free_details deletes the record together
// with the object it hangs on.
void copy_details(void* source, void** destination) {
  *destination = new EntryDetails(*static_cast<EntryDetails*>(source));
}
int details_kind() {
  once_init_check(free_details, copy_details, nullptr, &g_details_kind);
  return g_details_kind;
}

// The start of 1970 as a file time, which counts units of 100 nanoseconds from the start of 1601.
constexpr int64_t kUnixEpochFiletime = 116444736000000000LL;

bool list_directory(const std::string& dir, const char* pattern, bool details, DirListing* out) {
  std::string search = dir;
  if (search.empty()) search += zfa_separator();
  else if (!zfa_is_sep(search.back())) search += zfa_separator();
  // The pattern is a prefix and not a full wildcard: "ab" searches for "ab*". Null asks for the
  // whole directory.
  search += pattern != nullptr ? std::string(pattern) + "*" : std::string("*.*");
  if (search.size() >= static_cast<size_t>(ZFA_NAME_SIZE)) return false;
  WCHAR wide[ZFA_NAME_SIZE];
  if (!fs_to_wide(search.c_str(), wide)) return false;
  WIN32_FIND_DATAW data{};
  HANDLE find = btk_FindFirstFileW(wide, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    char name[ZFA_NAME_SIZE];
    int used = 0;
    // A name that is no native text (bytes that are not UTF-8) cannot be
    // named by a file object: it alone is left out.
    if (btk_wide_to_native(name, ZFA_NAME_SIZE, &used, data.cFileName, -1) != 0) continue;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The tests that skip an entry come before the first push, so the parallel lists cannot get
    // out of step.
    out->names.emplace_back(name);
    out->attributes.push_back(data.dwFileAttributes);
    if (details) {
      out->sizes.push_back(static_cast<int64_t>(data.nFileSizeLow));
      int64_t written = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                             data.ftLastWriteTime.dwLowDateTime);
      // Ten million units make one second: a file time one second after the 1970 mark gives
      // (10000000) / 10000000 = 1.
      out->times.push_back((written - kUnixEpochFiletime) / 10000000);
    }
  } while (btk_FindNextFileW(find, &data));
  btk_FindClose(find);
  return true;
}

// Drives the system reports, less those the user's policy hides.
void list_drives(DirListing* out) {
  ZfaDriveInfo* drives = nullptr;
  int count = zfa_list_drives(&drives);
  for (int i = 0; i < count; ++i) {
    out->names.push_back(std::string(1, drives[i].letter) + ":\\");
    // Drives are listed as directories, so fs_dir_read_next makes folder entries of them.
    out->attributes.push_back(FILE_ATTRIBUTE_DIRECTORY);
  }
  // The array was allocated by zfa_list_drives and is released here; the names have been copied by
  // then.
  if (drives != nullptr) xar_free(&drives);
}

// Recognises the device "/" that fs_claim and fs_make_parent set for the folder of drives.
bool is_drives(Zfa* z) { return comp_len(z, ZFA_LOC2) == 1 && comp_ptr(z, ZFA_LOC2)[0] == '/'; }

// Reads the complete listing at once, so later changes in the directory do not disturb the
// reading. On success the stream owns a DirState until fs_dir_close; on failure its handle is left
// as it was.
template <bool Full>
int fs_dir_open(Zfa* z, ZfaStream* s, void*, void* pattern, void* details, int) {
  if (s == nullptr) return ZFA_ERR_BAD_NAME;
  // A stream that still holds a listing is rewound and serves the same entries again; the pattern
  // and details arguments are then ignored.
  if (DirState* existing = state_of(s)) {
    if (existing->listing != nullptr) existing->listing->cursor = 0;
    return ZFA_OK;
  }
  if (zfa_location_accessible(z) == 0) return ZFA_ERR_CANT_OPEN;
  char path[ZFA_NAME_SIZE];
  if (!build_path(z, Full, path)) return ZFA_ERR_NO_LOCATION;
  auto* listing = new DirListing;
  std::string dir = path;
  bool made = true;
  if (dir == "zfafs:drives" || is_drives(z)) {
    // A path of "\\srv" or "\\srv\" has no further separator before its last character and yields
    // an empty listing. With a share behind it, as in "\\srv\share", the directory is really read.
    list_drives(listing);
  } else if (dir.compare(0, 2, "\\\\") == 0 && dir.find('\\', 2) >= dir.size() - 1) {
    // The network root or a server: there is no network neighbourhood.
  } else {
    made = list_directory(dir, static_cast<const char*>(pattern), details != nullptr, listing);
  }
  if (!made) {
    delete listing;
    return ZFA_ERR_CANT_OPEN;
  }
  auto* state = new DirState;
  state->listing = listing;
  s->handle = state;
  // The folder of drives has no write time to compare, so it keeps cacheable at 0.
  if (!is_drives(z)) {
    int flag = 0;
    zfafs_dir_cache_eligible(path, &flag, &state->written);
    state->cacheable = flag;
  }
  // Both answers are successes and leave an open listing to be closed; they differ in whether
  // fs_dir_cache_invalid may later find the listing still good.
  return state->cacheable ? ZFA_OK : ZFA_DIR_CACHED_AUTO;
}

// Whether an entry made from a listed name names that name again: the
// last element of its whole name, unfolded.
bool names_itself(Zfa* entry, const std::string& name) {
  char full[ZFA_NAME_SIZE];
  if (zfa_get_full_name_fold(entry, full, 0) != ZFA_OK) return false;
  std::string_view whole(full);
  // A directory's full name ends in a slash, which must go first or the last element would be
  // empty: "/d/sub/" is compared as "sub".
  if (!whole.empty() && whole.back() == '/') whole.remove_suffix(1);
  const size_t slash = whole.rfind('/');
  return whole.substr(slash == std::string_view::npos ? 0 : slash + 1) == name;
}

// Hands out the next entry that passes the filter, parses, and names itself; the others are
// skipped without notice. ZFA_EOF means the listing is used up. The entry may have been changed by
// a skipped name when that happens.
int fs_dir_read_next(Zfa* dir, ZfaStream* s, void* entry_p, void* filter_p, void* filter_data, int flags) {
  DirState* state = state_of(s);
  auto* entry = static_cast<Zfa*>(entry_p);
  if (state == nullptr || state->listing == nullptr || entry == nullptr) return ZFA_ERR_BAD_NAME;
  DirListing* listing = state->listing;
  auto filter = reinterpret_cast<zfa_dir_filter_fn>(filter_p);
  for (;;) {
    if (listing->cursor >= listing->names.size()) return ZFA_EOF;
    // Moved on before any test, so an entry that is skipped cannot be met again and the loop must
    // end.
    size_t index = listing->cursor++;
    const std::string& name = listing->names[index];
    uint32_t attributes = listing->attributes[index];
    int is_dir = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    // A nonzero answer from the filter leaves the entry out. The filter learns that an entry is a
    // directory only if the caller set 0x100 in flags.
    if (filter != nullptr && filter(dir, name.c_str(), (flags & 0x100) ? is_dir : 0, filter_data, 0) != 0) continue;
    char text[ZFA_NAME_SIZE];
    // The parse takes a writable text, so it gets a copy. Listed names came out of buffers of the
    // same size, so the copy fits with its terminator.
    std::memcpy(text, name.c_str(), name.size() + 1);
    int status = is_drives(dir) ? zfa_put_name_parse(text, 1, 0, 1, entry, dir->location_type)
                                : zfa_put_name_parse(text, 1, (flags & 0x40) ? 0 : 1, is_dir ? 1 : 0, entry, 0);
    // A name the parse refuses is left out; the rest of the listing follows.
    if (status != ZFA_OK) continue;
    if (is_dir) entry->obj_type = ZFA_TYPE_DIR;  // its name is the last path element
    // So is one whose entry would name another thing ("abc." parses as
    // "abc", "..." as the parent folder).
    if (!is_drives(dir) && !names_itself(entry, name)) continue;
    if (!listing->sizes.empty()) {
      // A caller may pass the same entry object again for each name, so a details record already
      // on it is overwritten and not allocated anew.
      void** slot = zel_attachment_slot(&entry->attachments, details_kind(), 1);
      if (slot != nullptr) {
        if (*slot == nullptr) *slot = new EntryDetails{};
        *static_cast<EntryDetails*>(*slot) = {listing->sizes[index], listing->times[index]};
      }
    }
    // Set or cleared each time, since a reused entry may still carry the flag of the name before
    // it.
    if (attributes & FILE_ATTRIBUTE_HIDDEN) entry->flags |= ZFA_F_HIDDEN;
    else entry->flags &= ~ZFA_F_HIDDEN;
    return ZFA_OK;
  }
}

int fs_dir_close(Zfa*, ZfaStream* s) {
  DirState* state = state_of(s);
  if (state == nullptr) return ZFA_ERR_BAD_NAME;
  delete state->listing;
  delete state;
  // Cleared so that the stream can be opened afresh; fs_dir_open would otherwise take the old
  // pointer for a live listing.
  s->handle = nullptr;
  return ZFA_OK;
}

// A drive must have a record that allows caching. An unknown drive is not cached.
int fs_dir_cache_eligible(Zfa* z, void* path_p) {
  const char* path = static_cast<const char*>(path_p);
  if (path == nullptr || is_drives(z)) return 0;
  const ZfaDriveRecord* drive = zfafs_path_drive_record(path);
  return drive != nullptr && drive->cacheable ? 1 : 0;
}

int fs_dir_cache_invalid(Zfa*, ZfaStream* s, void* path_p) {
  DirState* state = state_of(s);
  if (state == nullptr) return ZFA_ERR_BAD_NAME;
  const char* path = static_cast<const char*>(path_p);
  // 1 means the cached listing must be read again: either it was never fit for caching, or the
  // directory's write time differs from the one taken at open.
  return !state->cacheable || !zfafs_dir_unchanged(path, state->written) ? 1 : 0;
}

// ---- standard streams -------------------------------------------------------

FILE* std_stream_of(Zfa* z, int* which) {
  // The names are matched exactly. For any other name the result is null and which is left unset.
  std::string name = comp_str(z, ZFA_NAME);
  if (name == "in") *which = 0;
  else if (name == "out") *which = 1;
  else if (name == "err") *which = 2;
  else return nullptr;
  return *which == 0 ? stdin : *which == 1 ? stdout : stderr;
}

int stdio_claim(Zfa* z, void* name_p, void* colon_p, void* consumed_p) {
  const char* name = static_cast<const char*>(name_p);
  int* consumed = static_cast<int*>(consumed_p);
  // The colon must be the one right after "stdio", at index 5; a null colon fails the same test.
  if (name == nullptr || consumed == nullptr || colon_p != name + 5) return ZFA_ERR_BAD_NAME;
  if (std::strncmp(name, "stdio://", 8) != 0) return ZFA_ERR_BAD_NAME;
  const char* rest = name + 8;
  if (std::strcmp(rest, "err") != 0 && std::strcmp(rest, "in") != 0 && std::strcmp(rest, "out") != 0)
    return ZFA_ERR_BAD_NAME;
  // The device keeps the whole prefix with its slashes, so stdio_location can copy it back
  // unchanged. Only these 8 characters are consumed, which leaves "in", "out" or "err" as the name
  // that std_stream_of looks up.
  zfa_put_component(z, ZFA_LOC2, "stdio://", 8, 0);
  *consumed = 8;
  return ZFA_OK;
}

int stdio_location(Zfa* z, void* buffer_p, void* length_p, int size) {
  char* buffer = static_cast<char*>(buffer_p);
  int* length = static_cast<int*>(length_p);
  if (buffer == nullptr || length == nullptr) return ZFA_ERR_BAD_NAME;
  int n = comp_len(z, ZFA_LOC2);
  // The limit leaves one place for the terminator, which is set separately because the copied
  // component does not bring its own.
  if (*length + n >= size) return ZFA_ERR_NO_LOCATION;
  std::memcpy(buffer + *length, comp_ptr(z, ZFA_LOC2), static_cast<size_t>(n));
  *length += n;
  buffer[*length] = '\0';
  return ZFA_OK;
}

int stdio_fopen(Zfa* z, ZfaStream* s, void* name, void* mode_p, int, void*, int, int) {
  const char* mode = static_cast<const char*>(mode_p);
  // There is no path to report, so the caller's name buffer is made an empty string.
  if (name != nullptr) static_cast<char*>(name)[0] = '\0';
  int which = 0;
  FILE* f = std_stream_of(z, &which);
  if (f == nullptr) return ZFA_ERR_INVALID;
  if (s == nullptr || mode == nullptr) return ZFA_ERR_BAD_NAME;
  bool reading = mode[0] == 'r' || mode[0] == 'R';
  // Input must be opened for reading and the two outputs for anything else: "w" on "in" and "r" on
  // "out" are both refused.
  if ((which == 0) != reading) return ZFA_ERR_CANT_OPEN;
  return store_handle(s, -1, f);
}

int stdio_close(Zfa*, ZfaStream* s) {
  if (handle_of(s) == nullptr) return ZFA_ERR_BAD_NAME;
  // This is why the type does not use fs_close, which would close stdin, stdout or stderr for the
  // whole process.
  freemem_clear(&s->handle);  // the standard stream itself stays open
  return ZFA_OK;
}

int stdio_access(Zfa* z, int mode, int) {
  int which = 0;
  if (std_stream_of(z, &which) == nullptr) return ZFA_ERR_INVALID;
  // Follows the numbers of access(): 2 asks for writing and 4 for reading. Another mode, a
  // combination included, gets 0.
  if (mode == 2) return which != 0 ? 1 : 0;
  if (mode == 4) return which == 0 ? 1 : 0;
  return 0;
}

int stdio_open(Zfa* z, ZfaStream* s, void*, int flags, int, int) {
  int which = 0;
  FILE* f = std_stream_of(z, &which);
  if (f == nullptr) return ZFA_ERR_INVALID;
  if (s == nullptr) return ZFA_ERR_BAD_NAME;
  if (which == 0 && (flags & (_O_WRONLY | _O_RDWR))) return ZFA_ERR_CANT_OPEN;
  // Even the low-level open stores the stdio stream and no descriptor, so output shares the buffer
  // that the rest of the program writes to.
  return store_handle(s, -1, f);
}

// A directory of one entry: the text given at open.
int stdio_dir_open(Zfa*, ZfaStream* s, void*, void* text, void*, int) {
  if (s == nullptr) return ZFA_ERR_BAD_NAME;
  // The pointer is borrowed, not copied: the text must stay valid until the entry is read. A null
  // text makes an empty directory.
  s->handle = text;
  return ZFA_OK;
}

int stdio_dir_read_next(Zfa* dir, ZfaStream* s, void* entry_p, void* filter_p, void* filter_data, int) {
  auto* entry = static_cast<Zfa*>(entry_p);
  if (s == nullptr || s->handle == nullptr) return ZFA_EOF;
  const char* text = static_cast<const char*>(s->handle);
  // Cleared before anything else can fail, so the one entry is offered once even if the filter
  // refuses it.
  s->handle = nullptr;
  auto filter = reinterpret_cast<zfa_dir_filter_fn>(filter_p);
  if (filter != nullptr && filter(dir, text, 0, filter_data, 0) != 0) return ZFA_EOF;
  // The entry starts as a copy of the directory, to take over its location, and then gets the text
  // as its name.
  if (zfa_copy(dir, entry) != ZFA_OK) return ZFA_ERR_INVALID;
  return zfa_put_component(entry, ZFA_NAME, text, -1, 0);
}

int stdio_dir_close(Zfa*, ZfaStream* s) {
  // The text belongs to whoever opened the directory, so there is nothing to free.
  if (s != nullptr) s->handle = nullptr;
  return ZFA_OK;
}

// ---- network names ------------------------------------------------------------

// //server/share/dir/name in the windows style; the native style has no
// network names (a leading "//" is a local path).
int unc_claim(Zfa* z, void* name_p, void*, void* consumed_p) {
  const char* name = static_cast<const char*>(name_p);
  int* consumed = static_cast<int*>(consumed_p);
  if (name == nullptr || consumed == nullptr || !zfa_windows_style()) return ZFA_ERR_BAD_NAME;
  std::string n = name;
  bool slashes = n.compare(0, 2, "//") == 0 || n.compare(0, 2, "\\\\") == 0;
  // Three or more slashes begin the neutral form, which claim_windows reads.
  if (!slashes || n.compare(0, 3, "///") == 0) return ZFA_ERR_BAD_NAME;
  for (char& c : n)
    if (c == '\\') c = '/';
  *consumed = static_cast<int>(n.size());
  // The parts keep their leading slashes, so joining them gives the location back.
  // "//srv/share/dir/f" has its separators at 5 and 11: loc1 is "//srv", loc2 "/share", loc3
  // "/dir/", and 16 characters are consumed, leaving "f".
  size_t slash = n.find('/', 2);
  // A server alone, with or without a closing slash, is consumed completely and gets neither share
  // nor path. "//" by itself is the network root.
  if (slash == std::string::npos || slash + 1 >= n.size()) {
    size_t end = slash == std::string::npos ? n.size() : slash;
    if (zfa_put_component(z, ZFA_LOC1, n.c_str(), static_cast<int>(end), 0) != ZFA_OK) return ZFA_ERR_BAD_NAME;
    return ZFA_OK;
  }
  if (zfa_put_component(z, ZFA_LOC1, n.c_str(), static_cast<int>(slash), 0) != ZFA_OK) return ZFA_ERR_BAD_NAME;
  size_t next = n.find('/', slash + 1);
  if (next == std::string::npos) {
    // A share without a path stands for its root directory, so "//srv/share" gets the path "/".
    if (zfa_put_component(z, ZFA_LOC2, n.c_str() + slash, static_cast<int>(n.size() - slash), 0) != ZFA_OK ||
        zfa_put_path(z, "/") != ZFA_OK)
      return ZFA_ERR_BAD_NAME;
    return ZFA_OK;
  }
  if (zfa_put_component(z, ZFA_LOC2, n.c_str() + slash, static_cast<int>(next - slash), 0) != ZFA_OK)
    return ZFA_ERR_BAD_NAME;
  return split_dir_and_name(z, n.substr(next), next, consumed);
}

std::string unc_path_part(Zfa* z, bool neutral) {
  std::string path = comp_str(z, ZFA_LOC3);
  if (neutral) {
    // A neutral location ends in a slash, so that a file name can be put straight behind it.
    if (!path.empty() && path != "/" && path.back() != '/') path += '/';
    return path;
  }
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

int unc_location_append(Zfa* z, void* buffer_p, void* length_p, int size, bool neutral) {
  char* buffer = static_cast<char*>(buffer_p);
  int* length = static_cast<int*>(length_p);
  if (buffer == nullptr || length == nullptr) return ZFA_ERR_BAD_NAME;
  // Host and share carry their own slashes, so no separator is added between them.
  std::string out = comp_str(z, ZFA_LOC1) + comp_str(z, ZFA_LOC2);
  if (!neutral)
    for (char& c : out)
      if (c == '/') c = '\\';
  out += unc_path_part(z, neutral);
  if (*length + static_cast<int>(out.size()) >= size) return ZFA_ERR_NO_LOCATION;
  std::memcpy(buffer + *length, out.c_str(), out.size() + 1);
  *length += static_cast<int>(out.size());
  return ZFA_OK;
}
int unc_location(Zfa* z, void* b, void* l, int size) { return unc_location_append(z, b, l, size, false); }
int unc_neutral_location(Zfa* z, void* b, void* l, int size) { return unc_location_append(z, b, l, size, true); }

// Each call goes up one level: from the root of "//srv/share" to "//srv", then to "//", which has
// no parent. It works on a copy in out, so out has been overwritten even when the call fails for a
// deeper path.
int unc_make_parent(Zfa* z, Zfa* out) {
  if (out == nullptr || zfa_copy(z, out) != ZFA_OK) return ZFA_ERR_NOT_USABLE;
  std::string path = comp_str(out, ZFA_LOC3);
  if (!path.empty() && path != "/") return ZFA_ERR_FAIL;
  if (comp_len(out, ZFA_LOC2) > 0) {
    // The path goes together with the share, because a server without a share has no directory.
    zfa_put_component(out, ZFA_LOC3, "", 0, 0);
    zfa_put_component(out, ZFA_LOC2, "", 0, 0);
    return ZFA_OK;
  }
  // Longer than the bare "//" means that a server is still named.
  if (comp_len(out, ZFA_LOC1) > 2) {
    zfa_put_component(out, ZFA_LOC1, "//", 2, 0);
    return ZFA_OK;
  }
  return ZFA_ERR_NOT_USABLE;
}

int unc_is_folder(Zfa* z) {
  char name[ZFA_NAME_SIZE];
  if (zfa_get_full_name(z, name) != ZFA_OK) return 0;
  // The network root is a folder by definition and is not looked up.
  if (std::strcmp(name, "\\\\") == 0 || std::strcmp(name, "//") == 0) return 12;
  // A server without a share has no file attributes to ask for, so it counts as a folder if its
  // shares can be listed.
  if (comp_len(z, ZFA_LOC2) == 0) return zfafs_network_can_enumerate(name) ? 12 : 0;
  size_t len = std::strlen(name);
  if (len > 1 && zfa_is_sep(name[len - 1]) && !zfa_is_sep(name[len - 2])) name[len - 1] = '\0';
  WCHAR wide[ZFA_NAME_SIZE];
  if (!fs_to_wide(name, wide)) return 0;
  DWORD attributes = btk_GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 12 : 0;
}

int unc_access(Zfa* z, int mode, int fold) {
  if (comp_len(z, ZFA_LOC2) > 0) return fs_access_t<true>(z, mode, fold);
  // A bare server can be tested for existence or for reading; every other mode is answered with 0.
  if (mode != 0 && mode != 4) return 0;
  char location[ZFA_NAME_SIZE];
  if (zfa_get_location_string(z, location, nullptr) != ZFA_OK) return 0;
  return zfafs_network_can_enumerate(location);
}

int unc_disallows_kelmo(Zfa* z) { return zfa_valid(z) && comp_len(z, ZFA_LOC3) > 0 ? 1 : 0; }
int answer_one(Zfa*) { return 1; }

int answer_zero(Zfa*) { return 0; }

#define REG(type, slot, fn) zfa_loc_method_register_fn(type, slot, fn)

void register_std_filesystem() {
  // A zero answer means there is nothing to register now. Otherwise the registrations that follow
  // must be closed by the matching call with 0.
  if (!zfa_loc_register_setup(ZfaStdFilesystem)) return;
  constexpr int T = ZfaStdFilesystem;
  REG(T, ZfaDeviceIdx, fs_device_idx);
  REG(T, ZfaHostIdx, fs_host_idx);
  REG(T, ZfaPathIdx, fs_path_idx);
  REG(T, ZfaClaimLocation, fs_claim);
  REG(T, ZfaGetLocationString, fs_location);
  REG(T, ZfaGetNeutralLocation, fs_neutral_location);
  REG(T, ZfaIsFolder, fs_is_folder);
  REG(T, ZfaMakeParent, fs_make_parent);
  REG(T, ZfaDbgShowStream, fs_dbg_show);
  REG(T, ZfaOpen, fs_open<false>);
  REG(T, ZfaFopen, fs_fopen<false>);
  REG(T, ZfaCloseFile, fs_close);
  REG(T, ZfaSetbuf, fs_setbuf);
  REG(T, ZfaGetFilePosition, fs_get_position);
  REG(T, ZfaSetFilePosition, fs_set_position);
  REG(T, ZfaRewindFile, fs_rewind);
  REG(T, ZfaUnwindFile, fs_unwind);
  REG(T, ZfaFseek, fs_fseek);
  REG(T, ZfaFgetc, fs_fgetc);
  REG(T, ZfaUngetc, fs_ungetc);
  REG(T, ZfaReadFile, fs_read);
  REG(T, ZfaFgets, fs_fgets);
  REG(T, ZfaWriteFile, fs_write);
  REG(T, ZfaFputs, fs_fputs);
  REG(T, ZfaFlushFile, fs_flush);
  REG(T, ZfaCopyThruCookie, fs_copy_thru_cookie);
  REG(T, ZfaMakeDir, fs_make_dir);
  REG(T, ZfaRemoveDir, fs_remove_dir);
  REG(T, ZfaMoveDir, fs_move_dir<false>);
  REG(T, ZfaDirOpen, fs_dir_open<false>);
  REG(T, ZfaDirClose, fs_dir_close);
  REG(T, ZfaDirReadNext, fs_dir_read_next);
  REG(T, ZfaDirCacheInvalid, fs_dir_cache_invalid);
  REG(T, ZfaDirCacheEligible, fs_dir_cache_eligible);
  REG(T, ZfaAccess, fs_access_t<false>);
  REG(T, ZfaGetFileTime, fs_get_file_time<false>);
  REG(T, ZfaSetFileMTime, fs_set_mtime);
  REG(T, ZfaGetMode, fs_get_mode<false>);
  REG(T, ZfaGetFileSize, fs_get_size<false>);
  REG(T, ZfaGetOwners, fs_get_owners<false>);
  REG(T, ZfaChmod, fs_chmod<false>);
  REG(T, ZfaChown, fs_chown<false>);
  REG(T, ZfaGetAvailBlocks, fs_avail_blocks);
  REG(T, ZfaMakeHidden, fs_make_hidden);
  REG(T, ZfaDeleteFile, fs_delete_t<false>);
  REG(T, ZfaTruncateFile, fs_truncate<false>);
  REG(T, ZfaRenameFile, fs_rename);
  REG(T, ZfaCaseSensitiveLoc, fs_case_sensitive);
  REG(T, ZfaIsRemoteMounted, fs_is_remote_mounted);
  zfa_loc_register_setup(0);
}

void register_stdio() {
  if (!zfa_loc_register_setup(ZfaStdio)) return;
  constexpr int T = ZfaStdio;
  REG(T, ZfaClaimLocation, stdio_claim);
  REG(T, ZfaGetLocationString, stdio_location);
  REG(T, ZfaGetNeutralLocation, stdio_location);
  REG(T, ZfaFopen, stdio_fopen);
  REG(T, ZfaOpen, stdio_open);
  REG(T, ZfaCloseFile, stdio_close);
  REG(T, ZfaAccess, stdio_access);
  REG(T, ZfaDirOpen, stdio_dir_open);
  REG(T, ZfaDirReadNext, stdio_dir_read_next);
  REG(T, ZfaDirClose, stdio_dir_close);
  REG(T, ZfaDirCanOpenSubset, answer_zero);
  REG(T, ZfaIsRemoteMounted, answer_zero);
  REG(T, ZfaLocGetVersioning, answer_zero);
  // These methods can be shared because stdio_fopen and stdio_open store the same zfafs_handle.
  // Methods that move the position are not on the list.
  for (int slot : {ZfaFgetc, ZfaReadFile, ZfaFgets, ZfaWriteFile, ZfaFputs, ZfaCopyThruCookie, ZfaFlushFile})
    zfa_loc_type_inherit_methods(ZfaStdFilesystem, slot);
  zfa_loc_register_setup(0);
}

void register_unc() {
  if (!zfa_loc_register_setup(ZfaUNC)) return;
  constexpr int T = ZfaUNC;
  zfa_loc_type_inherit_methods(ZfaStdFilesystem, -1);  // first: overrides follow
  REG(T, ZfaClaimLocation, unc_claim);
  REG(T, ZfaGetLocationString, unc_location);
  REG(T, ZfaGetNeutralLocation, unc_neutral_location);
  REG(T, ZfaIsFolder, unc_is_folder);
  REG(T, ZfaMakeParent, unc_make_parent);
  // These build a path, so they are replaced by the variants that use the full name, with server
  // and share. The byte methods need just the handle and stay inherited.
  REG(T, ZfaFopen, fs_fopen<true>);
  REG(T, ZfaOpen, fs_open<true>);
  REG(T, ZfaDeleteFile, fs_delete_t<true>);
  REG(T, ZfaTruncateFile, fs_truncate<true>);
  REG(T, ZfaAccess, unc_access);
  REG(T, ZfaGetFileTime, fs_get_file_time<true>);
  REG(T, ZfaGetMode, fs_get_mode<true>);
  REG(T, ZfaGetFileSize, fs_get_size<true>);
  REG(T, ZfaGetOwners, fs_get_owners<true>);
  REG(T, ZfaChmod, fs_chmod<true>);
  REG(T, ZfaChown, fs_chown<true>);
  REG(T, ZfaDirOpen, fs_dir_open<true>);
  REG(T, ZfaMoveDir, fs_move_dir<true>);
  REG(T, ZfaLocDisallowsKelmo, unc_disallows_kelmo);
  REG(T, ZfaIsRemoteMounted, answer_one);
  zfa_loc_register_setup(0);
}

#undef REG

}  // namespace

// Appends the parts chosen by mask, in the native form or the neutral one that claim_windows can
// read back. Host "srv", device "c" and path "/dir/" give "\\srv\c$\dir\" in the windows style and
// "/////srv///c/dir/" as neutral text. When it does not fit, buffer and length stay as they were.
int zfafs_location_string(Zfa* z, char* buffer, int* length, int size, int mask, bool neutral) {
  std::string host = (mask & ZFA_NM_HOST) ? comp_str(z, ZFA_LOC1) : std::string();
  std::string device = (mask & ZFA_NM_DEVICE) ? comp_str(z, ZFA_LOC2) : std::string();
  std::string path = (mask & ZFA_NM_PATH) ? comp_str(z, ZFA_LOC3) : std::string();
  std::string out;
  if (!neutral) {
    // A host with a device is written as an administrative share; a host alone takes the "srv:"
    // prefix.
    if (!host.empty()) out += device.empty() ? host + ":" : "\\\\" + host + "\\";
    if (device == "/") {
      out += "zfafs:drives";
      path.clear();
    } else if (!device.empty()) {
      out += device + (host.empty() ? ":" : "$");
    }
    if (zfa_windows_style()) {
      bool first = true;
      for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
          out += path[i];
          continue;
        }
        // Repeated slashes shrink to one, except for a pair at the very start: "//a//b" becomes
        // "\\a\b".
        if (i > 0 && path[i - 1] == '/' && i != 1) continue;
        // After a bare host the first separator stays a forward slash, as in "srv:/dir\sub",
        // because claim_windows knows a host by ":/".
        out += (first && !host.empty() && device.empty()) ? '/' : '\\';
        first = false;
      }
    } else {
      out += path;
    }
  } else {
    if (!host.empty()) out += "/////" + host;
    if (device == "/") {
      out += "zfafs:drives";
    } else {
      if (!device.empty()) out += "///" + device;
      if (!path.empty() && path != "/") {
        out += path;
        if (out.back() != '/') out += '/';
      } else if (path == "/") {
        out += "/";
      } else if (!host.empty() || !device.empty()) {
        // The bar shows where the host or device ends when no path follows, as in "///c|"; a name
        // put behind it would otherwise run into the device.
        out += "|";
      }
    }
  }
  if (*length + static_cast<int>(out.size()) >= size) return ZFA_ERR_NO_LOCATION;
  std::memcpy(buffer + *length, out.c_str(), out.size() + 1);
  *length += static_cast<int>(out.size());
  return ZFA_OK;
}

// True for "c:x", whose path depends on the current directory of that drive, and false for "c:/x",
// for a name without a device and for the folder of drives.
int zfafs_is_drive_relative(Zfa* z) {
  if (!zfa_valid(z) || z->location_type != ZfaStdFilesystem || comp_len(z, ZFA_LOC2) == 0) return 0;
  if (z->name[z->components[ZFA_LOC2].start] == '/') return 0;
  return comp_len(z, ZFA_LOC3) == 0 || z->name[z->components[ZFA_LOC3].start] != '/' ? 1 : 0;
}

void zfa_register_builtin_location_types() {
  // Must come first: the other two types inherit methods from this one.
  register_std_filesystem();
  register_stdio();
  register_unc();
}

// Marking twice does no harm, since the slot gets the same address again. The mark takes effect in
// fs_get_file_time.
int zfa_mark_fast_file_times(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  void** slot = zel_attachment_slot(&z->attachments, fast_times_kind(), 1);
  if (slot == nullptr) return ZFA_ERR_NO_MEMORY;
  *slot = &g_fast_times_mark;
  return ZFA_OK;
}

int zfa_has_fast_file_times(Zfa* z) {
  if (!zfa_valid(z)) return 0;
  // The last argument is 0 here and 1 where a slot is to be filled, so merely asking does not
  // leave a mark behind.
  void** slot = zel_attachment_slot(&z->attachments, fast_times_kind(), 0);
  return slot != nullptr && *slot != nullptr ? 1 : 0;
}

// Details exist on entries read from a listing that was opened with details; others give
// ZFA_ERR_ABSENT. Either output may be null if it is not wanted.
int zfa_get_entry_details(Zfa* entry, int64_t* size, int64_t* modified) {
  if (!zfa_valid(entry)) return ZFA_ERR_INVALID;
  void** slot = zel_attachment_slot(&entry->attachments, details_kind(), 0);
  if (slot == nullptr || *slot == nullptr) return ZFA_ERR_ABSENT;
  const auto* d = static_cast<const EntryDetails*>(*slot);
  if (size != nullptr) *size = d->size;
  if (modified != nullptr) *modified = d->modified;
  return ZFA_OK;
}

// Counts from 1, so "C" and "c" are both 3; -1 means the character is no drive letter.
int zfafs_drive_number(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  return -1;
}

// Turns "/x" into "c:/x" in place, with the drive of the reference or else of the current
// directory, and returns 1 if it did. The buffer must hold ZFA_NAME_SIZE characters. Text that
// starts with two separators is left alone, as it is a network or neutral name.
int zfafs_add_current_drive(char* text, Zfa* reference) {
  if (text == nullptr || !zfa_is_sep(text[0]) || zfa_is_sep(text[1])) return 0;
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(ZFA_NAME_SIZE)) return 0;
  Zfa* ref = reference != nullptr ? reference : zfa_cur_dir();
  if (!zfa_valid(ref) || ref->location_type != ZfaStdFilesystem || comp_len(ref, ZFA_LOC2) == 0) return 0;
  char drive = comp_ptr(ref, ZFA_LOC2)[0];
  if (drive == '/' || len + 2 >= static_cast<size_t>(ZFA_NAME_SIZE)) return 0;
  // The regions overlap, so memmove is needed; len + 1 carries the terminator along.
  std::memmove(text + 2, text, len + 1);
  text[0] = drive;
  text[1] = ':';
  return 1;
}

// Nonzero on success. The current directory belongs to the whole process, so this changes how
// relative paths resolve in all its threads.
int zfafs_set_current_dir(const char* path) {
  WCHAR wide[ZFA_NAME_SIZE];
  if (path == nullptr || !fs_to_wide(path, wide)) return 0;
  return btk_SetCurrentDirectoryW(wide);
}
