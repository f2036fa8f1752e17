// Big-endian records of the message transport, written into memory and
// read from a stream within the bytes the enclosing record still covers.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "asyncore/btkmsgtp.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"
#include "rtlcore/rtlcore.h"

/// Appends fields in the transport's byte order.
class btkMsgRecordWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I16(int16_t v) {
    const char b[2] = {static_cast<char>(static_cast<uint16_t>(v) >> 8), static_cast<char>(v)};
    bytes_.append(b, 2);
  }
  void I32(int32_t v) {
    char b[4];
    Encode32(b, v);
    bytes_.append(b, 4);
  }
  void I64(int64_t v) {
    char b[8];
    Encode32(b, static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    Encode32(b + 4, static_cast<int32_t>(v));
    bytes_.append(b, 8);
  }
  /// Overwrites the four bytes at a position already written.
  void Put32(size_t at, int32_t v) {
    btk_assert(at + 4 <= bytes_.size(), "a length is filled in only where the record has room for it");
    Encode32(&bytes_[at], v);
  }
  void Raw(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void Text(const btkString& s) {
    I32(s.Length());
    Raw(s.Text(), static_cast<size_t>(s.Length()));
  }
  const std::string& Bytes() const { return bytes_; }
  std::string& Bytes() { return bytes_; }
  /// Room for n more bytes at the end, filled by the caller: one growth
  /// check for a run of fields rather than one per field.
  char* Extend(size_t n) {
    const size_t at = bytes_.size();
    bytes_.resize(at + n);
    return &bytes_[at];
  }

  // Encoders into memory placed with Extend; each returns the next byte.
  static char* Place16(char* b, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    b[0] = static_cast<char>(u >> 8);
    b[1] = static_cast<char>(u);
    return b + 2;
  }
  static char* Place32(char* b, int32_t v) {
    Encode32(b, v);
    return b + 4;
  }
  static char* Place64(char* b, int64_t v) {
    Encode32(b, static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    Encode32(b + 4, static_cast<int32_t>(v));
    return b + 8;
  }
  static char* PlaceRaw(char* b, const void* data, size_t n) {
    if (n != 0) std::memcpy(b, data, n);
    return b + n;
  }
  static char* PlaceText(char* b, const btkString& s) {
    return PlaceRaw(Place32(b, s.Length()), s.Text(), static_cast<size_t>(s.Length()));
  }

 private:
  static void Encode32(char* b, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    b[0] = static_cast<char>(u >> 24);
    b[1] = static_cast<char>(u >> 16);
    b[2] = static_cast<char>(u >> 8);
    b[3] = static_cast<char>(u);
  }

  std::string bytes_;
};

/// Reads fields from a stream, never past the limit it was given: a length
/// that does not fit marks the stream with the format bit and every later
/// read fails. Variable runs are read in chunks as they arrive, so nothing
/// is allocated for bytes the stream does not deliver.
class btkMsgRecordReader {
 public:
  /// A negative limit: no limit but the stream's end.
  btkMsgRecordReader(btkIStream* in, int64_t limit) : in_(in), left_(limit < 0 ? INT64_MAX : limit) {}
  /// Reads bytes already taken from the stream: available of them, of a
  /// record limit long. The stream keeps the state: a length that does not
  /// fit marks it as a read of it would; with fewer bytes than the limit
  /// the stream already tells why, and reads past them fail.
  btkMsgRecordReader(const uint8_t* bytes, int64_t available, int64_t limit, btkIStream* state)
      : in_(state), left_(limit), bytes_(bytes), available_(available) {}
  bool InMemory() const { return bytes_ != nullptr; }
  /// Reading from memory: the next n bytes in place, null when they do not fit or are not there.
  const uint8_t* Take(int64_t n) {
    if (n < 0 || n > left_ || n > available_) {
      FillSlow(nullptr, n);  // marks a length beyond the record
      return nullptr;
    }
    const uint8_t* at = bytes_;
    bytes_ += n;
    available_ -= n;
    left_ -= n;
    return at;
  }

  /// n bytes (at most 8) as the big-endian number they hold.
  static uint64_t BigEndian(const uint8_t* b, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[i];
    return v;
  }

  bool U8(uint8_t* v) { return Fill(v, 1); }
  bool I16(int16_t* v) {
    uint8_t b[2];
    if (!Fill(b, 2)) return false;
    *v = static_cast<int16_t>(BigEndian(b, 2));
    return true;
  }
  bool I32(int32_t* v) {
    uint8_t b[4];
    if (!Fill(b, 4)) return false;
    *v = static_cast<int32_t>(BigEndian(b, 4));
    return true;
  }
  bool I64(int64_t* v) {
    uint8_t b[8];
    if (!Fill(b, 8)) return false;
    *v = static_cast<int64_t>(BigEndian(b, 8));
    return true;
  }
  /// n bytes into out (replaced); false for a negative n.
  bool Bytes(std::vector<uint8_t>* out, int32_t n);
  /// An int32 count and that many bytes.
  bool Text(btkString* out);
  /// A length field of a record: false (and the format bit) when more
  /// than the bytes left.
  bool Fits(int64_t n);
  /// Takes n bytes off the limit for a nested reader that read them.
  void Consumed(int64_t n) {
    btk_assert(n >= 0 && n <= left_, "a record read no more than the bytes its enclosing record covers");
    left_ -= n;
  }
  /// n raw bytes into out.
  bool Raw(void* out, int64_t n) { return Fill(out, n); }

  int64_t Left() const { return left_; }
  /// Reading from memory: the bytes there (0 from a stream).
  int64_t Available() const { return available_; }
  btkIStream* Stream() const { return in_; }
  bool Failed() const { return in_->HasError(); }

 private:
  bool Fill(void* out, int64_t n) {
    // Bytes in memory that the record covers are taken at once.
    if (bytes_ != nullptr && n >= 0 && n <= left_ && n <= available_) {
      std::memcpy(out, bytes_, static_cast<size_t>(n));  // one load for a field of fixed size
      bytes_ += n;
      available_ -= n;
      left_ -= n;
      return true;
    }
    return FillSlow(out, n);
  }
  bool FillSlow(void* out, int64_t n);

  btkIStream* in_;
  int64_t left_;
  const uint8_t* bytes_ = nullptr;  // reading from memory: the next byte
  int64_t available_ = 0;           // and how many are there
};

/// The peer sections a connection's reader saw last, and the peers read
/// from them: an envelope whose section has the same bytes shares the peer
/// (peers are read-only once read), so that a run of messages between the
/// same two peers reads each peer once.
class btkMsgPeerMemo {
 public:
  /// Sections longer than this are read anew each time (unless the whole
  /// record is in memory).
  static constexpr int kLargest = 1024;
  /// Records up to this size are taken whole and read in memory.
  static constexpr int32_t kWholeRecord = 65536;

  btkMsgPeerMemo() = default;
  ~btkMsgPeerMemo();
  btkMsgPeerMemo(const btkMsgPeerMemo&) = delete;
  btkMsgPeerMemo& operator=(const btkMsgPeerMemo&) = delete;

  /// The peer read from these section bytes in that slot (0 the source, 1
  /// the destination), which the memo holds; null when they differ.
  btkMsgPeer* Find(int slot, const uint8_t* bytes, int size);
  /// Remembers the peer (one more reference) read from the bytes.
  void Keep(int slot, const uint8_t* bytes, int size, btkMsgPeer* peer);
  /// Room for a record of size bytes (up to kWholeRecord), kept for the
  /// next; null without memory.
  uint8_t* Record(int32_t size);

 private:
  struct Entry {
    btkMsgPeer* peer = nullptr;
    int size = 0;
    uint8_t bytes[kLargest];
  };
  Entry entries_[2];
  std::vector<uint8_t> record_;
};

/// Replaces a record's user data with a copy of length bytes (none when
/// bytes is null or length is not positive); 0 or BTK_MTP_E_NO_MEMORY.
inline int btkMsgCopyUserData(std::vector<uint8_t>& to, const void* bytes, int length) {
  to.clear();
  if (bytes == nullptr || length <= 0) return 0;
  try {
    to.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  } catch (const std::bad_alloc&) {
    return BTK_MTP_E_NO_MEMORY;
  }
  return 0;
}
