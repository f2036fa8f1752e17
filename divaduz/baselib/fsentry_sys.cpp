// The system calls of file-system entries over the run-time wrapper table's
// C run-time functions (stat, mkdir, rmdir, unlink, chmod, open, stdio).
// The table is also where tests inject faults.
#include "fsentry_sys.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "plat/error.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"

namespace fs_sys {

namespace {

// Read-only is judged by the owner's write bit alone, but setting it clears all three write bits,
// and clearing it gives back only the owner's: 0664 becomes 0444 and then 0644.
constexpr int kOwnerWrite = 0200;
constexpr int kAnyWrite = 0222;

// The Win32 error of the failed call's errno, as the callers read it.
bool fail() {
  // errno must still be that of the failed call, so nothing that could change it may run in
  // between. The constant false lets callers write "call || fail()".
  SetLastError(plat_error_from_errno(errno));
  return false;
}

// kNormal stands only when no other bit does: a file with mode 0644 gives 0x80, one with 0444
// gives 0x01, and a directory with 0555 gives 0x11.
DWORD attributes_of(const btk_stat64_t& st) {
  DWORD a = 0;
  if ((st.mode & _S_IFMT) == _S_IFDIR) a |= kDirectory;
  if ((st.mode & kOwnerWrite) == 0) a |= kReadOnly;
  return a == 0 ? kNormal : a;
}

void fill(const btk_stat64_t& st, stat_info* out) {
  out->mtime = st.mtime;
  out->size = static_cast<uint64_t>(st.size);
  out->directory = (st.mode & _S_IFMT) == _S_IFDIR;
}

bool change_mode(const char* path, const btk_stat64_t& st, DWORD attributes) {
  // The mask drops the file type but keeps the set-id and sticky bits along with the permissions.
  int mode = st.mode & 07777;
  mode = (attributes & kReadOnly) ? (mode & ~kAnyWrite) : (mode | kOwnerWrite);
  if (btk_chmod(path, mode) != 0) return fail();
  return true;
}

}  // namespace

DWORD attributes(const char* path) {
  btk_stat64_t st{};
  if (btk_stat64(path, &st) != 0) {
    fail();
    return kInvalidAttributes;
  }
  return attributes_of(st);
}

DWORD attributes_w(const char16_t* path) {
  btk_stat64_t st{};
  if (path == nullptr || btk_wstat64(path, &st) != 0) {
    // No call ran to set errno for a null path, so it is set here for fail to translate.
    if (path == nullptr) errno = ENOENT;
    fail();
    return kInvalidAttributes;
  }
  return attributes_of(st);
}

bool set_attributes(const char* path, DWORD attributes) {
  btk_stat64_t st{};
  if (btk_stat64(path, &st) != 0) return fail();
  return change_mode(path, st, attributes);
}

bool set_attributes_w(const char16_t* path, DWORD attributes) {
  btk_stat64_t st{};
  if (path == nullptr || btk_wstat64(path, &st) != 0) return fail();
  const int mode = (attributes & kReadOnly) ? ((st.mode & 07777) & ~kAnyWrite) : ((st.mode & 07777) | kOwnerWrite);
  if (btk_wchmod(path, mode) != 0) return fail();
  return true;
}

bool create_directory(const char* path) { return btk_mkdir(path) == 0 || fail(); }

bool delete_file(const char* path) { return btk_unlink(path) == 0 || fail(); }

bool unlink_entry(const char* path, bool* is_directory) {
  *is_directory = false;
  // The removal is tried first and the path examined only after a refusal, so the usual case costs
  // one call.
  if (btk_unlink(path) == 0) return true;
  // unlink refuses a directory (EISDIR here, EPERM where POSIX says so) but
  // removes a link to one: links are never followed.
  if (errno == EISDIR || errno == EPERM) {
    btk_stat64_t st{};
    *is_directory = btk_stat64(path, &st) == 0 && (st.mode & _S_IFMT) == _S_IFDIR;
  }
  return fail();
}

bool remove_directory(const char* path) { return btk_rmdir(path) == 0 || fail(); }

bool copy_file(const char* from, const char* to) {
  btk_stat64_t src{}, dst{};
  if (btk_stat64(from, &src) != 0) return fail();
  if ((src.mode & _S_IFMT) == _S_IFDIR) {
    errno = EISDIR;
    return fail();
  }
  // Opening the destination for writing would empty the source itself.
  if (btk_stat64(to, &dst) == 0 && dst.dev == src.dev && dst.ino == src.ino) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  FILE* in = btk_fopen(from, "rb");
  if (in == nullptr) return fail();
  FILE* out = btk_fopen(to, "wb");
  if (out == nullptr) {
    // Closing the source may change errno, which must still tell why the destination did not open.
    const int saved = errno;
    btk_fclose(in);
    errno = saved;
    return fail();
  }
  btk_stream_ops* rin = btk_stream_record(in);
  btk_stream_ops* rout = btk_stream_record(out);
  bool ok = rin != nullptr && rout != nullptr;
  int error = ok ? 0 : EBADF;
  char buffer[65536];
  while (ok) {
    // Cleared so that a 0 after a failure means the stream gave no reason, which is then reported
    // as EIO.
    errno = 0;
    const size_t n = rin->fread(buffer, 1, sizeof buffer, in, rin);
    if (n > 0 && rout->fwrite(buffer, 1, n, out, rout) != n) {
      ok = false;
      error = errno != 0 ? errno : EIO;
    }
    // A short read is the end or an error, and btk_ferror tells which. A file of 100000 bytes
    // takes passes of 65536 and 34464; one of exactly 65536 needs a second pass that reads 0.
    if (n < sizeof buffer) {
      if (btk_ferror(in)) {
        ok = false;
        error = errno != 0 ? errno : EIO;
      }
      break;
    }
  }
  btk_fclose(in);
  // Buffered bytes may reach the file only at the close, so its failure fails the copy. An earlier
  // error is kept as the cause.
  if (btk_fclose(out) != 0 && ok) {
    ok = false;
    error = errno != 0 ? errno : EIO;
  }
  if (!ok) {
    btk_unlink(to);  // nothing half-written stays behind
    errno = error;
    return fail();
  }
  if (btk_chmod(to, src.mode & 07777) != 0) return fail();
  return true;
}

bool executable(const char* path) {
  btk_stat64_t st{};
  if (btk_stat64(path, &st) != 0 || (st.mode & _S_IFMT) == _S_IFDIR) return false;
  // The mode bits say whether anyone may run the file, the access check whether this process may.
  return (st.mode & 0111) != 0 && btk_access(path, 1) == 0;
}

bool create_unique(const char* directory, char separator, const char* prefix, btkString* out) {
  static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // One generator per thread, seeded at the thread's first use, needs no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  btkString base(directory);
  if (!base.IsEmpty() && !base.EndsWith(separator == '\\' ? "\\" : "/")) base.Append(separator);
  base.Append(prefix != nullptr ? prefix : "");
  for (int attempt = 0; attempt < 100; ++attempt) {
    btkString name(base);
    uint64_t bits = random();
    // Takes eight base-36 digits, lowest first: bits of 71 give 'z' (35), then '1', then six times
    // '0'.
    for (int i = 0; i < 8; ++i, bits /= 36) name.Append(kAlphabet[bits % 36]);
    // Exclusive: a name that exists already is never opened, let alone
    // emptied or deleted.
    const int fd = btk_open(name.Text(), _O_CREAT | _O_EXCL | _O_RDWR, 0600);
    if (fd >= 0) {
      btk_close(fd);
      *out = name;
      return true;
    }
    // Only a name that is taken is worth another try; any other error would most likely repeat, so
    // it ends the search.
    if (errno != EEXIST) return fail();
  }
  errno = EEXIST;
  return fail();
}

// out is written only on success.
bool stat_w(const char16_t* path, stat_info* out) {
  btk_stat64_t st{};
  if (path == nullptr || btk_wstat64(path, &st) != 0) return fail();
  fill(st, out);
  return true;
}

}  // namespace fs_sys
