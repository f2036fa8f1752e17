// Big-endian records of the message transport, written into memory and
// read from a stream within the bytes the enclosing record still covers.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "asyncore/btkmsgtp.h"
#include "baselib/btkstream.h"
#include "baselib/btkstring.h"

/// Appends fields in the transport's byte order.
class btkMsgRecordWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void I16(int16_t v) {
    U8(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void I32(int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  }
  void I64(int64_t v) {
    I32(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    I32(static_cast<int32_t>(v));
  }
  void Raw(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  void Text(const btkString& s) {
    I32(s.Length());
    Raw(s.Text(), static_cast<size_t>(s.Length()));
  }
  const std::string& Bytes() const { return bytes_; }
  std::string& Bytes() { return bytes_; }

 private:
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

  bool U8(uint8_t* v);
  bool I16(int16_t* v);
  bool I32(int32_t* v);
  bool I64(int64_t* v);
  /// n bytes into out (replaced); false for a negative n.
  bool Bytes(std::vector<uint8_t>* out, int32_t n);
  /// An int32 count and that many bytes.
  bool Text(btkString* out);
  /// A length field of a record: false (and the format bit) when more
  /// than the bytes left.
  bool Fits(int64_t n);
  /// Takes n bytes off the limit for a nested reader that read them.
  void Consumed(int64_t n) { left_ -= n; }

  int64_t Left() const { return left_; }
  btkIStream* Stream() const { return in_; }
  bool Failed() const { return in_->HasError(); }

 private:
  bool Fill(void* out, int64_t n);

  btkIStream* in_;
  int64_t left_;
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
