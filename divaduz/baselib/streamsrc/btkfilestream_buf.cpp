// The file buffer: a cache window over a file handle, binary or text.
//
// One position (position_) is where the caller reads or writes next once
// the get area is given back; the handle's own file pointer is tracked
// beside it (file_pointer_) and moved only when a read or write needs it
// elsewhere. The cache holds the file range [window_start_, window_end_);
// written bytes in [dirty_start_, dirty_end_) reach the file when the range
// must move, before reads, on sync and on close.
//
// Text mode reads through a get area of its own: runs of the file with
// each CR LF turned into LF, the places of the dropped CRs kept so that the
// position of any byte in the run is known exactly, and, for line views,
// the places of its LFs, so that lines are found without searching their
// bytes again.
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "baselib/btkfilestream.h"
#include "baselib/btkfsentry.h"
#include "baselib/thr.h"
#include "streamsrc_internal.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

using traits = std::char_traits<char>;

const std::streampos kBadPosition = std::streampos(std::streamoff(-1));

// Text is read in runs of this many bytes.
constexpr int kTextRun = 32 * 1024;
constexpr size_t kTextSlack = std::max<size_t>(64, btkString::kCopyPad);
static_assert(kTextRun < btkFileBuf::kNoLineEnd, "a run's places fit 16 bits");
// The end-of-data byte of text files.
constexpr char kTextEnd = 0x1A;
// The largest single ReadFile or WriteFile.
constexpr int64_t kIoPiece = int64_t{1} << 30;

struct Disposition {
  DWORD access;
  DWORD creation;
};

// Access and creation by (mode AND 27); false for combinations not offered.
bool disposition_of(int mode, Disposition* out) {
  switch (mode & 27) {
    case 1:
      *out = {GENERIC_READ, OPEN_EXISTING};
      return true;
    case 2:
    case 18:
      *out = {GENERIC_WRITE, CREATE_ALWAYS};
      return true;
    case 3:
    case 11:
      *out = {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
      return true;
    case 10:
      *out = {GENERIC_WRITE, OPEN_ALWAYS};
      return true;
    case 19:
      *out = {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS};
      return true;
    default:
      return false;
  }
}

// ---- the private directory of temporary files -------------------------------

std::atomic<char*> g_private_dir{nullptr};

void remove_private_dir() {
  char* dir = g_private_dir.load();
  // Only an empty directory goes; files callers kept by name stay with it.
  if (dir != nullptr) btk_rmdir(dir);
}

// A directory in the temporary directory that only this user may enter,
// made once per process, so that the files in it can be neither read nor
// replaced by anyone else whatever their own permissions.
const char* private_dir() {
  char* dir = g_private_dir.load(std::memory_order_acquire);
  if (dir != nullptr) return dir;
  thrMutexLock lock(thr_library_guard());
  dir = g_private_dir.load(std::memory_order_acquire);
  if (dir != nullptr) return dir;
  for (int attempt = 0; attempt < 100; ++attempt) {
    btkFSEntry name;
    if (!name.SetToTempFile("fbd")) return nullptr;
    const char* path = name.NativeText();
    if (btk_mkdir(path) != 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    btk_stat_t info;
    if (btk_chmod(path, 0700) != 0 || btk_stat(path, &info) != 0 || (info.mode & 0777) != 0700 ||
        (info.mode & _S_IFMT) != _S_IFDIR) {
      btk_rmdir(path);
      return nullptr;
    }
    char* made = btk_strdup(path);
    if (made == nullptr) {
      btk_rmdir(path);
      return nullptr;
    }
    char* expected = nullptr;
    if (!g_private_dir.compare_exchange_strong(expected, made)) {
      // Another thread outside the thread library made one first.
      btk_rmdir(made);
      freemem(made);
      return expected;
    }
    std::atexit(remove_private_dir);
    return made;
  }
  return nullptr;
}

}  // namespace

// ---- marking the LFs of a text run -----------------------------------------

namespace {

// The LFs of the 64 bytes at base, one bit each, into ends from ends[k];
// the new count.
inline int take_ends(uint64_t lfs, int base, uint16_t* ends, int k) {
  for (; lfs != 0; lfs &= lfs - 1) ends[k++] = static_cast<uint16_t>(base + __builtin_ctzll(lfs));
  return k;
}

// Clears text from n to the next multiple of 64; the number of 64-byte words.
inline int pad_words(char* text, int n) {
  const int words = (n + 63) / 64;
  std::memset(text + n, 0, static_cast<size_t>(words * 64 - n));
  return words;
}

// Ends a list of k places, when one is kept.
inline void close_list(uint16_t* ends, int k, int* count) {
  if (ends == nullptr) return;
  ends[k] = btkFileBuf::kNoLineEnd;
  *count = k;
}

}  // namespace

bool btk_mark_lines_sse2(char* text, int n, uint16_t* ends, int* count, bool end_byte) {
  const int words = pad_words(text, n);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i end = _mm_set1_epi8(end_byte ? kTextEnd : '\r');
  const auto lfs = [&](__m128i b, int shift) {
    return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf)))} << shift;
  };
  const auto specials = [&](__m128i b) { return _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, end)); };
  __m128i special = _mm_setzero_si128();
  int k = 0;
  for (int w = 0; w < words; ++w) {
    // The four blocks side by side: their compares do not wait on each other.
    const auto* at = reinterpret_cast<const __m128i*>(text + w * 64);
    const __m128i b0 = _mm_loadu_si128(at);
    const __m128i b1 = _mm_loadu_si128(at + 1);
    const __m128i b2 = _mm_loadu_si128(at + 2);
    const __m128i b3 = _mm_loadu_si128(at + 3);
    if (ends != nullptr) k = take_ends(lfs(b0, 0) | lfs(b1, 16) | lfs(b2, 32) | lfs(b3, 48), w * 64, ends, k);
    special = _mm_or_si128(special, _mm_or_si128(_mm_or_si128(specials(b0), specials(b1)),
                                                 _mm_or_si128(specials(b2), specials(b3))));
  }
  close_list(ends, k, count);
  return _mm_movemask_epi8(special) != 0;
}

[[gnu::target("avx2,bmi,popcnt")]] bool btk_mark_lines_avx2(char* text, int n, uint16_t* ends, int* count,
                                                             bool end_byte) {
  const int words = pad_words(text, n);
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i end = _mm256_set1_epi8(end_byte ? kTextEnd : '\r');
  __m256i special = _mm256_setzero_si256();
  int k = 0;
  for (int w = 0; w < words; ++w) {
    const auto* at = reinterpret_cast<const __m256i*>(text + w * 64);
    const __m256i b0 = _mm256_loadu_si256(at);
    const __m256i b1 = _mm256_loadu_si256(at + 1);
    if (ends != nullptr) {
      uint64_t lfs = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, lf)))} |
                     uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b1, lf)))} << 32;
      // Four places are written whatever the count (tzcnt of nothing is
      // 64), so that the usual word of at most four lines costs no branch
      // on their number; the places past the count are written over later.
      const int found = __builtin_popcountll(lfs);
      const auto base = static_cast<uint16_t>(w * 64);
      for (int i = 0; i < 4; ++i) {
        ends[k + i] = static_cast<uint16_t>(base + _tzcnt_u64(lfs));
        lfs = _blsr_u64(lfs);
      }
      if (found > 4) [[unlikely]]
        take_ends(lfs, w * 64, ends, k + 4);
      k += found;
    }
    const __m256i s0 = _mm256_or_si256(_mm256_cmpeq_epi8(b0, cr), _mm256_cmpeq_epi8(b0, end));
    const __m256i s1 = _mm256_or_si256(_mm256_cmpeq_epi8(b1, cr), _mm256_cmpeq_epi8(b1, end));
    special = _mm256_or_si256(special, _mm256_or_si256(s0, s1));
  }
  close_list(ends, k, count);
  return _mm256_testz_si256(special, special) == 0;
}

namespace {

// Chosen by a look at the processor, not by the loader: a resolver the
// loader runs comes before a sanitizer's run time is up.
bool mark_lines(char* text, int n, uint16_t* ends, int* count, bool end_byte) {
  static const bool avx2 = plat::cpu_supports(plat::CpuFeature::avx2) && plat::cpu_supports(plat::CpuFeature::bmi1) &&
                           plat::cpu_supports(plat::CpuFeature::popcnt);
  return avx2 ? btk_mark_lines_avx2(text, n, ends, count, end_byte)
              : btk_mark_lines_sse2(text, n, ends, count, end_byte);
}

}  // namespace

void* btkFileBuf::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkFileBuf::operator delete(void* block) { btk_free(block); }

btkFileBuf::btkFileBuf(int cache_size) : handle_(INVALID_HANDLE_VALUE) {
  if (cache_size > 0) {
    cache_ = static_cast<char*>(btk_alloc(static_cast<size_t>(cache_size)));
    if (cache_ != nullptr) {
      cache_size_ = cache_size;
      owns_cache_ = true;
    }
  }
}

btkFileBuf::~btkFileBuf() {
  Close();
  ReleaseCache();
  delete[] text_;
  delete[] text_ends_;
  delete[] text_dropped_;
}

void btkFileBuf::ReleaseCache() {
  if (owns_cache_) btk_free(cache_);
  cache_ = nullptr;
  cache_size_ = 0;
  owns_cache_ = false;
  window_start_ = window_end_ = position_;
  dirty_start_ = dirty_end_ = position_;
}

void btkFileBuf::SetCache(char* cache, int size) {
  GiveBack();
  FlushDirty();
  ReleaseCache();
  if (cache != nullptr && size > 0) {
    cache_ = cache;
    cache_size_ = size;
  }
}

// ---- opening and closing ----------------------------------------------------

bool btkFileBuf::Finish(HANDLE handle, int mode, bool device) {
  handle_ = handle;
  open_ = true;
  owns_handle_ = true;
  mode_ = mode & ~(BTK_OPEN_ATE | BTK_OPEN_TRUNC);
  device_ = device;
  text_end_ = false;
  text_carry_cr_ = false;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  int64_t at = (mode & BTK_OPEN_ATE) != 0 ? RawSeek(0, 2) : RawTell();
  // A pipe or terminal has no position: it stays 0 and is never sought.
  if (at < 0) at = 0;
  position_ = file_pointer_ = at;
  window_start_ = window_end_ = at;
  dirty_start_ = dirty_end_ = at;
  return true;
}

bool btkFileBuf::Open(const char* name, int mode) {
  Disposition d;
  if (open_ || name == nullptr || !disposition_of(mode, &d)) return false;
  // Text and binary files open alike; text mode is the reading of the bytes.
  HANDLE h = btk_CreateFileA(name, d.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, d.creation,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  return Finish(h, mode, GetFileType(h) == FILE_TYPE_CHAR);
}

bool btkFileBuf::ReopenKeeping(const char* name, int mode, int64_t position) {
  Disposition d;
  if (open_ || name == nullptr || !disposition_of(mode & ~BTK_OPEN_TRUNC, &d)) return false;
  // Whatever the mode, the contents stay: the file is being reopened, not made.
  if (d.creation == CREATE_ALWAYS) d.creation = OPEN_ALWAYS;
  HANDLE h = btk_CreateFileA(name, d.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, d.creation,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Finish(h, mode & ~BTK_OPEN_ATE, GetFileType(h) == FILE_TYPE_CHAR);
  if (position > 0) SeekTo(position);
  return true;
}

bool btkFileBuf::OpenTemporary(bool append, btkString* name_out) {
  if (open_) return false;
  const char* dir = private_dir();
  if (dir == nullptr) return false;
  const btkFSEntry directory(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    btkFSEntry name;
    if (!name.SetToTempFileIn(directory, "fb")) return false;
    DWORD flags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_RANDOM_ACCESS;
    if (name_out == nullptr) flags |= FILE_FLAG_DELETE_ON_CLOSE;
    HANDLE h = btk_CreateFileA(name.NativeText(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    if (name_out != nullptr) name_out->Assign(name.NativeText());
    const int mode = BTK_OPEN_IN | BTK_OPEN_OUT | BTK_OPEN_BINARY | (append ? BTK_OPEN_APPEND : 0);
    return Finish(h, mode, false);
  }
  return false;
}

bool btkFileBuf::Close() {
  if (!open_) return true;
  GiveBack();
  const bool flushed = FlushDirty();
  const bool closed = owns_handle_ ? CloseFile() : true;
  handle_ = INVALID_HANDLE_VALUE;
  open_ = false;
  owns_handle_ = false;
  mode_ = 0;
  text_end_ = false;
  position_ = file_pointer_ = 0;
  window_start_ = window_end_ = dirty_start_ = dirty_end_ = 0;
  return flushed && closed;
}

// ---- positions --------------------------------------------------------------

int64_t btkFileBuf::Position() const {
  if (gptr() == nullptr) return position_;
  if (eback() == text_) {
    // The raw position of the next translated byte: its index plus the CRs
    // dropped before it.
    const int32_t k = static_cast<int32_t>(gptr() - eback());
    const int32_t* dropped = text_dropped_;
    const auto before = std::lower_bound(dropped, dropped + text_dropped_count_, k) - dropped;
    return text_start_ + k + before;
  }
  return position_ - (egptr() - gptr());
}

void btkFileBuf::GiveBack() {
  if (gptr() != nullptr) position_ = Position();
  setg(nullptr, nullptr, nullptr);
  text_carry_cr_ = false;
}

bool btkFileBuf::PlaceFilePointer(int64_t position) {
  if (file_pointer_ == position) return true;
  const int64_t at = RawSeek(position, 0);
  if (at < 0) {
    file_pointer_ = -1;
    return false;
  }
  file_pointer_ = at;
  return at == position;
}

bool btkFileBuf::FlushDirty() {
  if (dirty_end_ <= dirty_start_ || cache_ == nullptr) return true;
  const int64_t n = dirty_end_ - dirty_start_;
  if (!PlaceFilePointer(dirty_start_)) return false;
  const int64_t written = RawWrite(cache_ + (dirty_start_ - window_start_), n);
  if (written != n) {
    file_pointer_ = -1;
    return false;
  }
  file_pointer_ += n;
  dirty_start_ = dirty_end_ = window_start_;
  return true;
}

int64_t btkFileBuf::SeekTo(int64_t position) {
  GiveBack();
  text_end_ = false;
  if (position == -1) {
    // -1 stands for the end of the file.
    if (!FlushDirty()) return -1;
    const int64_t end = RawSeek(0, 2);
    if (end < 0) return -1;
    file_pointer_ = position_ = end;
    return end;
  }
  if (position < 0) return -1;
  if (position == position_) return position;
  if (cache_ != nullptr && position >= window_start_ && position <= window_end_ && window_end_ > window_start_) {
    position_ = position;
    return position;
  }
  if (!FlushDirty()) return -1;
  window_start_ = window_end_ = dirty_start_ = dirty_end_ = position;
  const int64_t at = RawSeek(position, 0);
  if (at < 0) {
    file_pointer_ = -1;
    return -1;
  }
  file_pointer_ = position_ = at;
  return at;
}

btkFileBuf::pos_type btkFileBuf::seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode) {
  if (!open_) return kBadPosition;
  // Asking where the stream stands moves nothing, and keeps what is read ahead.
  if (origin == std::ios_base::cur && offset == 0) return pos_type(Position());
  GiveBack();
  int64_t target;
  if (origin == std::ios_base::beg) {
    target = offset;
  } else if (origin == std::ios_base::cur) {
    target = position_ + offset;
  } else if (origin == std::ios_base::end) {
    if (!FlushDirty()) return kBadPosition;
    const int64_t end = RawSeek(0, 2);
    if (end < 0) return kBadPosition;
    file_pointer_ = end;
    target = end + offset;
  } else {
    return kBadPosition;
  }
  const int64_t at = SeekTo(target);
  return at < 0 ? kBadPosition : pos_type(at);
}

btkFileBuf::pos_type btkFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
  if (!open_) return kBadPosition;
  const int64_t at = SeekTo(std::streamoff(position));
  return at < 0 ? kBadPosition : pos_type(at);
}

int btkFileBuf::sync() {
  if (!open_) return -1;
  return FlushDirty() && RawFlush() ? 0 : -1;
}

bool btkFileBuf::Truncate(int64_t new_size, int64_t restore) {
  if (!open_ || new_size < 0) return false;
  GiveBack();
  if (restore == -1) restore = position_;
  if (!FlushDirty()) return false;
  // The cache may hold bytes the cut removes.
  window_start_ = window_end_ = dirty_start_ = dirty_end_ = restore;
  if (!PlaceFilePointer(new_size) || !SetEndOfFile(handle_)) return false;
  const int64_t at = RawSeek(restore, 0);
  if (at < 0) {
    file_pointer_ = -1;
    return false;
  }
  file_pointer_ = position_ = at;
  return true;
}

// ---- reading ----------------------------------------------------------------

int64_t btkFileBuf::CachedRead(char* buffer, int64_t count) {
  if (!FlushDirty()) return 0;
  if (cache_ == nullptr) {
    if (!PlaceFilePointer(position_)) return 0;
    const int64_t n = RawRead(buffer, count);
    if (n <= 0) return 0;
    file_pointer_ += n;
    position_ += n;
    return n;
  }
  int64_t total = 0;
  bool short_refill = false;
  for (;;) {
    if (position_ >= window_start_ && position_ < window_end_) {
      const int64_t n = std::min(window_end_ - position_, count - total);
      std::memcpy(buffer + total, cache_ + (position_ - window_start_), static_cast<size_t>(n));
      position_ += n;
      total += n;
    }
    if (total == count || short_refill) break;
    // A whole cache from the file at the position.
    if (!PlaceFilePointer(position_)) break;
    const int64_t n = RawRead(cache_, cache_size_);
    if (n < 0) break;
    file_pointer_ += n;
    window_start_ = dirty_start_ = dirty_end_ = position_;
    window_end_ = position_ + n;
    short_refill = n < cache_size_;
    if (n == 0) break;
  }
  return total;
}

bool btkFileBuf::FillText() {
  if (text_end_) return false;
  if (!FlushDirty()) return false;
  if (text_ == nullptr) {
    // Scratch that is always written before it is read: the manager's
    // cleared blocks would clear 96 KB for every text file opened. The
    // slack takes the marking's writes past the end and what the padded
    // copy of a line (btkString::AssignPadded) reads past it.
    text_ = new (std::nothrow) char[kTextRun + kTextSlack];
    // Room for the places the marking writes past the last LF.
    text_ends_ = new (std::nothrow) uint16_t[kTextRun + 8];
    text_dropped_ = new (std::nothrow) int32_t[kTextRun / 2 + 1];
    if (text_ == nullptr || text_ends_ == nullptr || text_dropped_ == nullptr) return false;
  }
  for (;;) {
    const int64_t start = position_;
    int have = 0;
    if (text_carry_cr_) {
      // The handle is one byte past the position: the CR held back.
      text_[0] = '\r';
      have = 1;
    } else if (!PlaceFilePointer(position_)) {
      return false;
    }
    const int64_t got = RawRead(text_ + have, kTextRun - have);
    text_carry_cr_ = false;
    if (got < 0) {
      setg(nullptr, nullptr, nullptr);
      file_pointer_ = -1;
      return false;
    }
    file_pointer_ += got;
    const int n = have + static_cast<int>(got);
    if (n == 0) return false;
    // What a padded copy reads past the run is never left unwritten.
    std::memset(text_ + n, 0, kTextSlack);
    // The LFs are listed when a line view first asks, so that GetLine's
    // readers pay only for this look at the run; once views have asked,
    // the look lists them too.
    const bool listing = text_end_count_ >= 0;
    text_end_count_ = -1;
    text_next_end_ = 0;
    if (!mark_lines(text_, n, listing ? text_ends_ : nullptr, &text_end_count_, !device_)) {
      // Nothing to translate: the run is the get area as read.
      text_start_ = start;
      text_dropped_count_ = 0;
      position_ = start + n;
      setg(text_, text_, text_ + n);
      return true;
    }
    // Unless the data ended, more may follow a CR at the very end.
    const bool more = got > 0;
    int j = 0;
    int dropped = 0;
    int consumed = n;
    // Runs without CR or 1A move down as a whole (not at all before the
    // first dropped CR).
    for (int i = 0; i < n;) {
      const char* from = text_ + i;
      const size_t left = static_cast<size_t>(n - i);
      const auto* cr = static_cast<const char*>(std::memchr(from, '\r', left));
      const auto* end_byte = device_ ? nullptr
                                     : static_cast<const char*>(std::memchr(
                                           from, kTextEnd, cr != nullptr ? static_cast<size_t>(cr - from) : left));
      const char* stop = end_byte != nullptr ? end_byte : cr;
      const int run = stop != nullptr ? static_cast<int>(stop - from) : static_cast<int>(left);
      if (j != i && run > 0) std::memmove(text_ + j, from, static_cast<size_t>(run));
      i += run;
      j += run;
      if (stop == nullptr) break;
      if (stop == end_byte) {
        text_end_ = true;
        consumed = i;
        break;
      }
      if (i + 1 < n) {
        if (text_[i + 1] == '\n') text_dropped_[dropped++] = j;  // the LF that follows stands for both
        else text_[j++] = '\r';
        ++i;
      } else if (more) {
        // A CR at the very end waits for the next byte.
        text_carry_cr_ = true;
        consumed = i;
        break;
      } else {
        text_[j++] = '\r';
        ++i;
      }
    }
    text_end_count_ = -1;  // listed before the translation
    text_start_ = start;
    text_dropped_count_ = dropped;
    position_ = start + consumed;
    setg(text_, text_, text_ + j);
    if (j > 0) return true;
    if (!text_carry_cr_) return false;
  }
}

void btkFileBuf::ListTextLines() {
  mark_lines(text_, static_cast<int>(egptr() - text_), text_ends_, &text_end_count_, false);
}

int32_t btkFileBuf::NextLineEnd(uint32_t from) const {
  return static_cast<int32_t>(std::lower_bound(text_ends_, text_ends_ + text_end_count_, from) - text_ends_);
}

btkFileBuf::int_type btkFileBuf::underflow() {
  if (gptr() < egptr()) return traits::to_int_type(*gptr());
  if (!open_ || (mode_ & BTK_OPEN_IN) == 0) return traits::eof();
  if (TextMode()) {
    // An exhausted run is done with; its end is the position.
    if (!FillText()) return traits::eof();
    return traits::to_int_type(*gptr());
  }
  GiveBack();
  if (CachedRead(&one_char_, 1) != 1) return traits::eof();
  setg(&one_char_, &one_char_, &one_char_ + 1);
  return traits::to_int_type(one_char_);
}

std::streamsize btkFileBuf::xsgetn(char* buffer, std::streamsize count) {
  if (!open_ || (mode_ & BTK_OPEN_IN) == 0 || count <= 0) return 0;
  if (TextMode()) {
    std::streamsize total = 0;
    while (total < count) {
      if (gptr() < egptr()) {
        const std::streamsize n = std::min<std::streamsize>(egptr() - gptr(), count - total);
        std::memcpy(buffer + total, gptr(), static_cast<size_t>(n));
        gbump(static_cast<int>(n));
        total += n;
      } else if (!FillText()) {
        break;
      }
    }
    return total;
  }
  GiveBack();
  return CachedRead(buffer, count);
}

// ---- writing ----------------------------------------------------------------

bool btkFileBuf::CachedWrite(const char* buffer, int64_t count) {
  if ((mode_ & BTK_OPEN_APPEND) != 0) {
    if (!FlushDirty()) return false;
    const int64_t end = RawSeek(0, 2);
    if (end < 0) return false;
    file_pointer_ = position_ = end;
  }
  const int64_t p = position_;
  if (cache_ == nullptr) {
    if (!PlaceFilePointer(p)) return false;
    const int64_t n = RawWrite(buffer, count);
    if (n != count) {
      file_pointer_ = -1;
      return false;
    }
    file_pointer_ += n;
    position_ += n;
    return RawFlush();
  }
  const bool in_window = window_end_ > window_start_ && p >= window_start_ && p <= window_end_;
  if (!in_window) {
    if (!FlushDirty()) return false;
    window_start_ = window_end_ = dirty_start_ = dirty_end_ = p;
  } else if (dirty_end_ > dirty_start_ && (p < dirty_start_ || p > dirty_end_)) {
    if (!FlushDirty()) return false;
  }
  if (dirty_end_ <= dirty_start_) dirty_start_ = dirty_end_ = p;
  const int64_t new_dirty_end = std::max(dirty_end_, p + count);
  if (new_dirty_end - dirty_start_ <= cache_size_ && new_dirty_end - window_start_ > cache_size_) {
    // The cache moves up so that the dirty range starts it.
    const int64_t shift = dirty_start_ - window_start_;
    std::memmove(cache_, cache_ + shift, static_cast<size_t>(window_end_ - dirty_start_));
    window_start_ = dirty_start_;
  }
  if (new_dirty_end - window_start_ <= cache_size_) {
    std::memcpy(cache_ + (p - window_start_), buffer, static_cast<size_t>(count));
    dirty_end_ = new_dirty_end;
    window_end_ = std::max(window_end_, p + count);
    position_ = p + count;
    return true;
  }
  if (!FlushDirty()) return false;
  if (count <= cache_size_) {
    // The write starts a new window; what the cache held beyond it stays
    // good when the window already began here.
    window_end_ = window_start_ == p ? std::max(window_end_, p + count) : p + count;
    window_start_ = p;
    std::memcpy(cache_, buffer, static_cast<size_t>(count));
    dirty_start_ = p;
    dirty_end_ = p + count;
    position_ = p + count;
    return true;
  }
  // Larger than the cache: straight to the file.
  window_start_ = window_end_ = dirty_start_ = dirty_end_ = p + count;
  if (!PlaceFilePointer(p)) return false;
  const int64_t n = RawWrite(buffer, count);
  if (n != count) {
    file_pointer_ = -1;
    return false;
  }
  file_pointer_ = p + count;
  position_ = p + count;
  return true;
}

std::streamsize btkFileBuf::xsputn(const char* buffer, std::streamsize count) {
  if (!open_ || (mode_ & BTK_OPEN_OUT) == 0 || count <= 0) return 0;
  GiveBack();
  return CachedWrite(buffer, count) ? count : 0;
}

btkFileBuf::int_type btkFileBuf::overflow(int_type c) {
  if (traits::eq_int_type(c, traits::eof())) return traits::not_eof(c);
  const char byte = traits::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? 0 : traits::eof();
}

// ---- the file itself --------------------------------------------------------

int64_t btkFileBuf::RawRead(char* buffer, int64_t count) {
  int64_t total = 0;
  while (total < count) {
    const DWORD piece = static_cast<DWORD>(std::min(count - total, kIoPiece));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer + total, piece, &got, nullptr)) return total > 0 ? total : -1;
    total += got;
    // A short read is the end of a file, or all a pipe has for now.
    if (got < piece) break;
  }
  return total;
}

int64_t btkFileBuf::RawWrite(const char* buffer, int64_t count) {
  int64_t total = 0;
  while (total < count) {
    const DWORD piece = static_cast<DWORD>(std::min(count - total, kIoPiece));
    DWORD put = 0;
    if (!WriteFile(handle_, buffer + total, piece, &put, nullptr)) return -1;
    total += put;
    if (put < piece) return -1;
  }
  return total;
}

int64_t btkFileBuf::RawSeek(int64_t offset, int origin) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(handle_, distance, &at, static_cast<DWORD>(origin))) return -1;
  return at.QuadPart;
}

// Nothing is buffered below the cache, which sync writes first.
bool btkFileBuf::RawFlush() { return true; }

int64_t btkFileBuf::RawTell() { return RawSeek(0, 1); }

bool btkFileBuf::CloseFile() { return btk_CloseHandle(handle_) != FALSE; }
