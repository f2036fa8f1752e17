// The random-access stream buffer: get and put areas are windows of the
// store, with separate input and output positions.
#include "baselib/btkmembuf.h"
#include "rtlcore/rtlcore.h"

namespace {

using traits = std::char_traits<char>;

const std::streampos kNoPosition = std::streampos(std::streamoff(-1));

}  // namespace

// Because this is noexcept, a null from btk_alloc makes the new expression yield null without
// running the constructor.
void* btkRandomBuf::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkRandomBuf::operator delete(void* block) { btk_free(block); }

// Bytes still in the put area are dropped here, not committed.
void btkRandomBuf::ResetPositions() {
  in_base_ = 0;
  out_base_ = 0;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
}

// Hands the put area to Commit and drops it, so the next write goes through overflow. With
// out_base_ 100 and 20 bytes pending, bytes 100 to 119 are committed and out_base_ becomes 120.
bool btkRandomBuf::CommitPending() {
  bool ok = true;
  const int64_t position = OutputPosition();
  if (pptr() > pbase()) ok = Commit(out_base_, pbase(), pptr() - pbase());
  out_base_ = position;
  setp(nullptr, nullptr);
  return ok;
}

// Pending output is committed first, since ReadWindow refuses positions at or past the stored
// size. The get area begins at the chunk's start, which leaves room to step back: with 4096-byte
// chunks, position 5000 gives offset 904 and in_base_ 4096.
bool btkRandomBuf::MapForReading(int64_t position) {
  CommitPending();
  char* start;
  int64_t offset;
  int64_t available;
  if (!ReadWindow(position, &start, &offset, &available) || available <= 0) return false;
  setg(start, start + offset, start + offset + available);
  in_base_ = position - offset;
  return true;
}

btkRandomBuf::int_type btkRandomBuf::underflow() {
  if (gptr() < egptr()) return traits::to_int_type(*gptr());
  const int64_t position = InputPosition();
  if (!MapForReading(position)) {
    // Keep the position while the area is dropped.
    in_base_ = position;
    setg(nullptr, nullptr, nullptr);
    return traits::eof();
  }
  return traits::to_int_type(*gptr());
}

btkRandomBuf::int_type btkRandomBuf::overflow(int_type c) {
  CommitPending();
  const int64_t position = out_base_;
  if (traits::eq_int_type(c, traits::eof())) {
    SetEnd(position);
    // A get area reaching past the new end would show bytes that are gone.
    if (eback() != nullptr && in_base_ + (egptr() - eback()) > position) {
      // Taken before setg clears the pointers the input position depends on.
      in_base_ = InputPosition();
      setg(nullptr, nullptr, nullptr);
    }
    return 120;
  }
  char* window;
  int64_t available;
  if (!WriteWindow(position, &window, &available) || available <= 0) return traits::eof();
  // The window may run past the stored size, which grows only once CommitPending reports the
  // bytes.
  setp(window, window + available);
  *pptr() = traits::to_char_type(c);
  pbump(1);
  return c;
}

// At the front of a chunk the previous one is mapped, with gptr already on its last byte. A
// character other than eof overwrites the stored byte.
btkRandomBuf::int_type btkRandomBuf::pbackfail(int_type c) {
  const int64_t position = InputPosition();
  if (position <= 0) return traits::eof();
  if (gptr() > eback()) {
    gbump(-1);
  } else if (!MapForReading(position - 1)) {
    return traits::eof();
  }
  if (traits::eq_int_type(c, traits::eof())) return traits::not_eof(c);
  *gptr() = traits::to_char_type(c);
  return c;
}

btkRandomBuf::pos_type btkRandomBuf::seekoff(off_type offset, std::ios_base::seekdir origin,
                                             std::ios_base::openmode which) {
  const bool in = (which & std::ios_base::in) != 0;
  const bool out = (which & std::ios_base::out) != 0;
  int64_t target;
  if (origin == std::ios_base::beg) {
    target = offset;
  } else if (origin == std::ios_base::cur) {
    int64_t current;
    if (in && !out) {
      current = InputPosition();
    } else if (out && !in) {
      current = OutputPosition();
    } else {
      // The two positions can differ, so a relative seek must name exactly one.
      return kNoPosition;
    }
    // A plain position query leaves both areas mapped.
    if (offset == 0) return pos_type(current);
    target = current + offset;
  } else if (origin == std::ios_base::end) {
    // Commits pending bytes so that Size counts them.
    sync();
    target = Size() + offset;
  } else {
    return kNoPosition;
  }
  if (target < 0) return kNoPosition;

  const bool move_in = tied_ != 0 || in;
  const bool move_out = tied_ != 0 || out;
  if (move_in) {
    in_base_ = target;
    setg(nullptr, nullptr, nullptr);
  }
  if (move_out) {
    CommitPending();
    // Must follow CommitPending, which sets out_base_ to the old output position.
    out_base_ = target;
  }
  return pos_type(target);
}

btkRandomBuf::pos_type btkRandomBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

int btkRandomBuf::sync() {
  CommitPending();
  in_base_ = InputPosition();
  setg(nullptr, nullptr, nullptr);
  return 0;
}
