// File mappings as mmap of the file's descriptor; the readable check by
// letting the kernel copy a byte into a pipe (a fault there is EFAULT, not
// a signal).
#include "plat/filemap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"

namespace {

// The object behind a mapping handle. It owns fd_, and copying is deleted because a second object
// would close the same descriptor again. A view already made does not depend on it, since mmap
// keeps its own hold on the file.
class MappingObject : public PlatObject {
 public:
  MappingObject(int fd, size_t size) : fd_(fd), size_(size) {}
  ~MappingObject() override { close(fd_); }
  MappingObject(const MappingObject&) = delete;
  MappingObject& operator=(const MappingObject&) = delete;
  int fd() const { return fd_; }
  size_t size() const { return size_; }

 private:
  int fd_;
  // File size when the mapping was created, above zero; MapViewOfFile checks ranges against it, so
  // later growth stays out of reach.
  size_t size_;
};

std::mutex views_lock;
// Length of each live view by start address, guarded by views_lock: munmap needs a length and
// UnmapViewOfFile is given only an address.
std::map<const void*, size_t>& views() {
  static auto* m = new std::map<const void*, size_t>;
  return *m;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name) {
  if ((protect & ~SEC_COMMIT) != PAGE_READONLY || size_high != 0 || size_low != 0 || name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  PlatRef obj = plat_handle_get(file);
  if (!obj || obj->io_fd() < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  struct stat st;
  if (fstat(obj->io_fd(), &st) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  if (st.st_size <= 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  // Our own descriptor: the mapping outlives the file handle.
  int fd = fcntl(obj->io_fd(), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  return plat_handle_open(std::make_shared<MappingObject>(fd, static_cast<size_t>(st.st_size)));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
  auto m = plat_handle_as<MappingObject>(mapping);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (access != FILE_MAP_READ) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const uint64_t offset = (static_cast<uint64_t>(offset_high) << 32) | offset_low;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // The offset is tested against the size before the subtraction, which could otherwise wrap. With
  // 4096-byte pages and size 10000, offset 8192 leaves 1808 bytes: bytes 0 maps all 1808, and 2000
  // is refused.
  if (offset % page != 0 || offset >= m->size() || (bytes != 0 && bytes > m->size() - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t length = bytes != 0 ? bytes : m->size() - static_cast<size_t>(offset);
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, m->fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> g(views_lock);
  views()[view] = length;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID address) {
  size_t length = 0;
  {
    std::lock_guard<std::mutex> g(views_lock);
    auto it = views().find(address);
    if (it == views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = it->second;
    // The entry goes before munmap: once the range is free, another thread could map at the same
    // address, and a later erase would drop its record.
    views().erase(it);
  }
  munmap(const_cast<void*>(address), length);
  return TRUE;
}

namespace plat {

// Probes one byte every step bytes, then the last one: size 10000 with step 4096 probes 0, 4096,
// 8192 and 9999. Step 0 probes just the first and last byte.
bool readable_bytes(const void* address, size_t size, size_t step) {
  if (size == 0) return true;
  if (step == 0) step = size;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  const char* base = static_cast<const char*>(address);
  bool ok = true;
  auto probe = [&](size_t at) {
    char c;
    ssize_t n;
    do n = write(fds[1], base + at, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1) return false;
    // Draining the byte keeps the pipe empty, so the next write has room.
    do n = read(fds[0], &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
  };
  for (size_t at = 0; ok && at < size; at += step) {
    ok = probe(at);
    // Stops before at += step could overflow near the top of size_t.
    if (size - at <= step) break;
  }
  if (ok) ok = probe(size - 1);
  close(fds[0]);
  close(fds[1]);
  return ok;
}

}  // namespace plat
