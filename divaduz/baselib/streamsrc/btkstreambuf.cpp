// The generic input, output and input/output stream buffers over a
// transport's raw read and write.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "baselib/btkstreambuf.h"
#include "rtlcore/rtlcore.h"

namespace {

using traits = std::char_traits<char>;

// The source name the misuse stops report, as the toolkit has always named it.
constexpr const char* kSource = "divaduz\\baselib\\streamsrc\\gensbuf";

// Refusing sizes below one also keeps a negative int from turning into a huge size_t. Blocks from
// here must be released with btk_free.
char* new_buffer(int size) {
  return size > 0 ? static_cast<char*>(btk_alloc(static_cast<size_t>(size))) : nullptr;
}

}  // namespace

// ---- size and buffer --------------------------------------------------------

bool btkStreamBufferSize::SetSize(int size) {
  // Accepts any value; a size of zero or less shows up later, when AllocateBuffer fails.
  size_ = size;
  return true;
}

// Frees the block without writing pending output, so a flush has to come earlier.
btkStreamBufferBase::~btkStreamBufferBase() { btk_free(buffer_); }

// Being noexcept, a null result makes the new expression yield null without running a constructor,
// so callers can test the pointer.
void* btkStreamBufferBase::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkStreamBufferBase::operator delete(void* block) { btk_free(block); }

// ---- input ------------------------------------------------------------------

bool btkIStreamBuf::AllocateBuffer() {
  if (buffer_ != nullptr) return false;
  buffer_ = new_buffer(size_);
  if (buffer_ == nullptr) return false;
  // An empty get area sends the first read to underflow.
  setg(buffer_, buffer_, buffer_);
  return true;
}

// Returns the next byte without consuming it. The buffer is allocated on first use, and base is
// then taken again because the caller passed the old null buffer_.
btkIStreamBuf::int_type btkIStreamBuf::Fill(char* base) {
  if (gptr() < egptr()) return traits::to_int_type(*gptr());
  if (buffer_ == nullptr) {
    if (!AllocateBuffer()) return traits::eof();
    base = buffer_;
  }
  // Unread bytes move to the start, so the whole rest is room for the read.
  const int unread = gptr() != nullptr ? static_cast<int>(egptr() - gptr()) : 0;
  if (unread > 0 && gptr() != base) std::memmove(base, gptr(), static_cast<size_t>(unread));
  setg(base, base, base + unread);
  const int room = size_ - unread;
  if (room > 0) {
    int n;
    // A RawRead result of 0 means try again, and a negative one ends the fill with eof. If size_
    // is 100 and RawRead gives 50, the get area holds those 50 bytes.
    do {
      n = RawRead(base + unread, room);
    } while (n == 0);
    if (n < 1) return traits::eof();
    setg(base, base, base + unread + n);
  }
  return gptr() < egptr() ? traits::to_int_type(*gptr()) : traits::eof();
}

btkIStreamBuf::int_type btkIStreamBuf::underflow() { return Fill(buffer_); }

// True when the part not yet buffered is larger than the whole buffer. With size_ 100 and 30
// unread bytes, a count of 130 still uses the buffer and 131 goes around it.
bool btkIStreamBuf::ReadsAround(std::streamsize count) const {
  const std::streamsize unread = gptr() < egptr() ? egptr() - gptr() : 0;
  return count - unread > size_;
}

// Hands over the unread bytes first to keep the order, then reads straight into destination. It
// relies on count exceeding the unread bytes, as ReadsAround ensures. A negative RawRead gives a
// short count.
std::streamsize btkIStreamBuf::ReadAround(char* destination, std::streamsize count) {
  std::streamsize done = gptr() < egptr() ? egptr() - gptr() : 0;
  if (done > 0) {
    std::memcpy(destination, gptr(), static_cast<size_t>(done));
    gbump(static_cast<int>(done));
  }
  while (done < count) {
    // RawRead takes an int, so larger requests are split.
    const int step = static_cast<int>(std::min<std::streamsize>(count - done, INT32_MAX));
    int n;
    do {
      n = RawRead(destination + done, step);
    } while (n == 0);
    if (n < 1) break;
    done += n;
  }
  return done;
}

std::streamsize btkIStreamBuf::xsgetn(char* destination, std::streamsize count) {
  return ReadsAround(count) ? ReadAround(destination, count) : std::streambuf::xsgetn(destination, count);
}

btkIStreamBuf::int_type btkIStreamBuf::overflow(int_type) {
  btk_abort("btkIStreamBuf::overflow () can not be called", "btkIStreamBuf::overflow", kSource, 161);
  return 0;
}

// With a live buffer the unread bytes move to a new block and consumed ones are dropped. A
// refusal, such as size 20 with 30 unread bytes, changes nothing.
bool btkIStreamBuf::SetSize(int size) {
  if (buffer_ == nullptr) return btkStreamBufferSize::SetSize(size);
  const int unread = static_cast<int>(egptr() - gptr());
  if (size < unread || size <= 0) return false;
  char* fresh = new_buffer(size);
  if (fresh == nullptr) return false;
  std::memcpy(fresh, gptr(), static_cast<size_t>(unread));
  btk_free(buffer_);
  buffer_ = fresh;
  size_ = size;
  setg(fresh, fresh, fresh + unread);
  return true;
}

// ---- output -----------------------------------------------------------------

bool btkOStreamBuf::AllocateBuffer() {
  if (buffer_ != nullptr) return false;
  buffer_ = new_buffer(size_);
  if (buffer_ == nullptr) return false;
  setp(buffer_, buffer_ + size_);
  return true;
}

// Retries just while RawWrite returns 0. A positive result may be less than count, so callers must
// deal with the rest themselves.
int btkOStreamBuf::WriteAll(const char* source, int count) {
  int n;
  do {
    n = RawWrite(source, count);
  } while (n == 0);
  return n;
}

// Makes room with a single write and returns 0 even if bytes remain. With 100 pending and 60
// written, the other 40 move to base and the next byte goes to offset 40. A failed write leaves
// the put area as it was.
int btkOStreamBuf::Drain(char* base) {
  if (buffer_ == nullptr) {
    if (!AllocateBuffer()) return -1;
    return 0;
  }
  int pending = static_cast<int>(pptr() - pbase());
  if (pending >= 1) {
    const int n = WriteAll(pbase(), pending);
    if (n < 0) return -1;
    pending -= n;
    if (pending > 0) std::memmove(base, pbase() + n, static_cast<size_t>(pending));
  } else {
    pending = 0;
  }
  setp(base, base + size_);
  // setp puts the write position back at base, so it must be advanced past the bytes still
  // pending.
  pbump(pending);
  return 0;
}

// Unlike Drain, loops until nothing is pending. Without a buffer there is nothing to write, which
// counts as success.
int btkOStreamBuf::Flush(char* base) {
  if (buffer_ == nullptr) return 0;
  const char* next = pbase();
  while (next < pptr()) {
    const int n = WriteAll(next, static_cast<int>(pptr() - next));
    if (n < 0) {
      // What could not be written stays pending at the start.
      const int left = static_cast<int>(pptr() - next);
      std::memmove(base, next, static_cast<size_t>(left));
      setp(base, base + size_);
      pbump(left);
      return -1;
    }
    next += n;
  }
  setp(base, base + size_);
  return 0;
}

btkOStreamBuf::int_type btkOStreamBuf::overflow(int_type c) {
  // An eof argument is a request to flush; not_eof keeps the success result distinct from the
  // failure result.
  if (traits::eq_int_type(c, traits::eof())) return Flush(buffer_) == 0 ? traits::not_eof(c) : traits::eof();
  if (Drain(buffer_) != 0) return traits::eof();
  if (pptr() >= epptr()) return traits::eof();
  *pptr() = traits::to_char_type(c);
  pbump(1);
  return c;
}

btkOStreamBuf::int_type btkOStreamBuf::underflow() {
  btk_abort("btkOStreamBuf::underflow () can not be called", "btkOStreamBuf::underflow", kSource, 315);
  return 0;
}

int btkOStreamBuf::sync() { return Flush(buffer_); }

bool btkOStreamBuf::WritesAround(std::streamsize count) const { return count > size_ && count > epptr() - pptr(); }

// Pending bytes were written earlier and must leave first. If they cannot, nothing of source is
// taken and the result is 0; a later failure gives the count written so far.
std::streamsize btkOStreamBuf::WriteAround(const char* source, std::streamsize count, char* base) {
  if (Flush(base) != 0) return 0;
  std::streamsize done = 0;
  while (done < count) {
    const int n = WriteAll(source + done, static_cast<int>(std::min<std::streamsize>(count - done, INT32_MAX)));
    if (n < 0) break;
    done += n;
  }
  return done;
}

std::streamsize btkOStreamBuf::xsputn(const char* source, std::streamsize count) {
  return WritesAround(count) ? WriteAround(source, count, buffer_) : std::streambuf::xsputn(source, count);
}

// Pending output is carried over to the new block, not written, so the size cannot drop below it.
bool btkOStreamBuf::SetSize(int size) {
  if (buffer_ == nullptr) return btkStreamBufferSize::SetSize(size);
  const int pending = static_cast<int>(pptr() - pbase());
  if (size < pending || size <= 0) return false;
  char* fresh = new_buffer(size);
  if (fresh == nullptr) return false;
  std::memcpy(fresh, pbase(), static_cast<size_t>(pending));
  btk_free(buffer_);
  buffer_ = fresh;
  size_ = size;
  setp(fresh, fresh + size);
  pbump(pending);
  return true;
}

// ---- input and output -------------------------------------------------------

bool btkIOStreamBuf::AllocateBuffer() {
  // size_ counts one direction, and a single block serves both: with size_ 100, input uses offsets
  // 0 to 99 and output 100 to 199. The upper limit keeps 2 * size_ within int.
  if (buffer_ != nullptr || size_ <= 0 || size_ > INT32_MAX / 2) return false;
  buffer_ = new_buffer(2 * size_);
  if (buffer_ == nullptr) return false;
  setg(buffer_, buffer_, buffer_);
  setp(buffer_ + size_, buffer_ + 2 * size_);
  return true;
}

btkIOStreamBuf::int_type btkIOStreamBuf::underflow() {
  if (gptr() < egptr()) return traits::to_int_type(*gptr());
  // Output goes out before the read, since the other side may be waiting for it before it answers.
  // If it cannot be written, the read gives eof.
  if (buffer_ != nullptr && Flush(PutBase()) != 0) return traits::eof();
  return Fill(buffer_);
}

btkIOStreamBuf::int_type btkIOStreamBuf::overflow(int_type c) {
  if (traits::eq_int_type(c, traits::eof())) return Flush(PutBase()) == 0 ? traits::not_eof(c) : traits::eof();
  // The base must be the output half; passing buffer_ would move pending output over the input
  // half.
  if (Drain(PutBase()) != 0) return traits::eof();
  if (pptr() >= epptr()) return traits::eof();
  *pptr() = traits::to_char_type(c);
  pbump(1);
  return c;
}

int btkIOStreamBuf::sync() { return Flush(PutBase()); }

std::streamsize btkIOStreamBuf::xsgetn(char* destination, std::streamsize count) {
  if (!ReadsAround(count)) return std::streambuf::xsgetn(destination, count);
  // As a fill would, the pending output goes first; when it cannot, only
  // the unread bytes are delivered.
  if (buffer_ != nullptr && Flush(PutBase()) != 0) {
    const std::streamsize unread = gptr() < egptr() ? egptr() - gptr() : 0;
    // Capped at the unread bytes, the standard version is served from the get area and does not
    // call underflow, which would try the flush again. With 30 unread, a request for 300 gives 30.
    return std::streambuf::xsgetn(destination, std::min(count, unread));
  }
  return ReadAround(destination, count);
}

std::streamsize btkIOStreamBuf::xsputn(const char* source, std::streamsize count) {
  return WritesAround(count) ? WriteAround(source, count, PutBase()) : std::streambuf::xsputn(source, count);
}

// The halves are copied separately because the output half moves: growing from 100 to 200 shifts
// its start from offset 100 to 200. Both unread input and pending output must fit the new size.
bool btkIOStreamBuf::SetSize(int size) {
  if (buffer_ == nullptr) return btkStreamBufferSize::SetSize(size);
  const int pending = static_cast<int>(pptr() - pbase());
  const int unread = static_cast<int>(egptr() - gptr());
  if (size < pending || size < unread || size <= 0 || size > INT32_MAX / 2) return false;
  char* fresh = new_buffer(2 * size);
  if (fresh == nullptr) return false;
  std::memcpy(fresh, gptr(), static_cast<size_t>(unread));
  std::memcpy(fresh + size, pbase(), static_cast<size_t>(pending));
  btk_free(buffer_);
  buffer_ = fresh;
  size_ = size;
  setg(fresh, fresh, fresh + unread);
  setp(fresh + size, fresh + 2 * size);
  pbump(pending);
  return true;
}

// ---- transport interface ----------------------------------------------------

std::streambuf* xstreambuf::AcquireInput() {
  std::streambuf* buffer = DoAcquireInput();
  if (buffer != nullptr) in_use_ = true;
  return buffer;
}

void xstreambuf::ReleaseInput() {
  in_use_ = false;
  DoReleaseInput();
}

// Shares in_use_ with the input side, so releasing either one clears the flag for both.
std::streambuf* xstreambuf::AcquireOutput() {
  std::streambuf* buffer = DoAcquireOutput();
  if (buffer != nullptr) in_use_ = true;
  return buffer;
}

void xstreambuf::ReleaseOutput() {
  in_use_ = false;
  DoReleaseOutput();
}

void xstreambuf::SetTimeout(int, int) {}

btkTimeVal xstreambuf::DefaultTimeout() {
  btkTimeVal t = btkTimeVal::Forever();
  t.Normalize();
  return t;
}

// With this default, btkICLStream::SetState keeps an end as an end unless its own closed_ is set.
bool xstreambuf::IsClosed() { return false; }
