// Serializers: typed values to bytes on a character stream buffer and back.
//
// The stream buffer is passed in on every call, so a serializer keeps no
// per-stream state and one object serves every stream and thread. Three
// encodings:
//   btkAsciiSerializer   text (mode 0): numbers as decimal text, text
//                        without length; the default of file streams;
//   btkBinarySerializer  host-order binary (mode 1); the default of memory
//                        streams;
//   btkXDRSerializer     big-endian binary (mode 1), used by the message
//                        transport. This is the toolkit's own unpadded form,
//                        not RFC 4506 XDR: chars and bytes take one byte and
//                        text is not padded to four.
//
// Read operations give 0 done, 2 end of data, 3 input/output error (the
// buffer failed), 4 format error (ASCII). Write operations give 0, or 3
// when the buffer took fewer bytes than offered. Size operations give the
// bytes a value would take.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstring>
#include <streambuf>
#include <typeinfo>

#include "baselib/btkstring.h"

constexpr int BTK_SER_OK = 0;
constexpr int BTK_SER_END = 2;
constexpr int BTK_SER_IO_ERROR = 3;
constexpr int BTK_SER_FORMAT_ERROR = 4;

/// The longest text a length-prefixed read accepts. A longer length field
/// is refused as an input/output error before anything is allocated.
constexpr int32_t BTK_SER_MAX_TEXT = 256 * 1024 * 1024;

class btkIOSerializer {
 public:
  explicit btkIOSerializer(int mode) : mode_(mode) {}
  virtual ~btkIOSerializer() = default;

  /// The bytes the buffer delivered (never a status).
  virtual int ReadBytes(char* buffer, int count, std::streambuf* sb) = 0;
  virtual int WriteBytes(const char* buffer, int count, std::streambuf* sb) = 0;
  virtual int ReadChar(char& value, std::streambuf* sb) = 0;
  virtual int WriteChar(char value, std::streambuf* sb) = 0;
  virtual int SizeChar(char value) = 0;
  virtual int ReadInt(int32_t& value, std::streambuf* sb) = 0;
  virtual int WriteInt(int32_t value, std::streambuf* sb) = 0;
  virtual int SizeInt(int32_t value) = 0;
  virtual int ReadLong64(int64_t& value, std::streambuf* sb) = 0;
  virtual int WriteLong64(int64_t value, std::streambuf* sb) = 0;
  virtual int SizeLong64(int64_t value) = 0;
  virtual int ReadByte(uint8_t& value, std::streambuf* sb) = 0;
  virtual int WriteByte(uint8_t value, std::streambuf* sb) = 0;
  virtual int SizeByte(uint8_t value) = 0;
  virtual int ReadShort(int16_t& value, std::streambuf* sb) = 0;
  virtual int WriteShort(int16_t value, std::streambuf* sb) = 0;
  virtual int SizeShort(int16_t value) = 0;
  virtual int ReadDouble(double& value, std::streambuf* sb) = 0;
  virtual int WriteDouble(double value, std::streambuf* sb) = 0;
  virtual int SizeDouble(double value) = 0;
  /// Text up to the delimiter (ASCII) or as length and bytes (binary).
  virtual int ReadText(btkString& value, char delimiter, std::streambuf* sb) = 0;
  virtual int WriteText(const char* value, std::streambuf* sb) = 0;
  virtual int SizeText(const char* value) = 0;

  /// Arrays of fixed-size values: the same bytes and statuses as count
  /// single writes or reads in a row, stopping at the first that fails (a
  /// read stores the values before it). The toolkit's own serializers move
  /// whole runs through the buffer's areas; a serializer of another class
  /// gets one call per value, so that its overrides hold.
  int WriteShorts(const int16_t* values, int count, std::streambuf* sb);
  int ReadShorts(int16_t* values, int count, std::streambuf* sb);
  int WriteInts(const int32_t* values, int count, std::streambuf* sb);
  int ReadInts(int32_t* values, int count, std::streambuf* sb);
  int WriteLong64s(const int64_t* values, int count, std::streambuf* sb);
  int ReadLong64s(int64_t* values, int count, std::streambuf* sb);
  int WriteDoubles(const double* values, int count, std::streambuf* sb);
  int ReadDoubles(double* values, int count, std::streambuf* sb);

  /// 0 for a text encoding, 1 for a binary one.
  int Mode() const { return mode_; }

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

 protected:
  int32_t mode_;
};

/// Host order: every number is its own bytes; text is a 32-bit length and
/// the bytes, without terminator or padding.
class btkBinarySerializer : public btkIOSerializer {
 public:
  btkBinarySerializer() : btkIOSerializer(1) {}

  int ReadBytes(char* buffer, int count, std::streambuf* sb) override;
  int WriteBytes(const char* buffer, int count, std::streambuf* sb) override;
  int ReadChar(char& value, std::streambuf* sb) override;
  int WriteChar(char value, std::streambuf* sb) override;
  int SizeChar(char value) override;
  int ReadInt(int32_t& value, std::streambuf* sb) override;
  int WriteInt(int32_t value, std::streambuf* sb) override;
  int SizeInt(int32_t value) override;
  int ReadLong64(int64_t& value, std::streambuf* sb) override;
  int WriteLong64(int64_t value, std::streambuf* sb) override;
  int SizeLong64(int64_t value) override;
  int ReadByte(uint8_t& value, std::streambuf* sb) override;
  int WriteByte(uint8_t value, std::streambuf* sb) override;
  int SizeByte(uint8_t value) override;
  int ReadShort(int16_t& value, std::streambuf* sb) override;
  int WriteShort(int16_t value, std::streambuf* sb) override;
  int SizeShort(int16_t value) override;
  int ReadDouble(double& value, std::streambuf* sb) override;
  int WriteDouble(double value, std::streambuf* sb) override;
  int SizeDouble(double value) override;
  /// The delimiter is not used.
  int ReadText(btkString& value, char delimiter, std::streambuf* sb) override;
  int WriteText(const char* value, std::streambuf* sb) override;
  int SizeText(const char* value) override;
};

/// The byte-oriented serializers.
class btkByteSerializer : public btkIOSerializer {
 public:
  explicit btkByteSerializer(int mode) : btkIOSerializer(mode) {}
};

/// Big-endian: numbers in network byte order (64-bit as the high word
/// first, doubles with their bytes reversed on a little-endian host); text
/// as a big-endian length and the bytes. In legacy (non-Unicode) mode text
/// travels in the transfer encoding of the legacy text layer.
class btkXDRSerializer : public btkByteSerializer {
 public:
  btkXDRSerializer();

  int ReadBytes(char* buffer, int count, std::streambuf* sb) override;
  int WriteBytes(const char* buffer, int count, std::streambuf* sb) override;
  int ReadChar(char& value, std::streambuf* sb) override;
  int WriteChar(char value, std::streambuf* sb) override;
  int SizeChar(char value) override;
  int ReadInt(int32_t& value, std::streambuf* sb) override;
  int WriteInt(int32_t value, std::streambuf* sb) override;
  int SizeInt(int32_t value) override;
  int ReadLong64(int64_t& value, std::streambuf* sb) override;
  int WriteLong64(int64_t value, std::streambuf* sb) override;
  int SizeLong64(int64_t value) override;
  int ReadByte(uint8_t& value, std::streambuf* sb) override;
  int WriteByte(uint8_t value, std::streambuf* sb) override;
  int SizeByte(uint8_t value) override;
  int ReadShort(int16_t& value, std::streambuf* sb) override;
  int WriteShort(int16_t value, std::streambuf* sb) override;
  int SizeShort(int16_t value) override;
  int ReadDouble(double& value, std::streambuf* sb) override;
  int WriteDouble(double value, std::streambuf* sb) override;
  int SizeDouble(double value) override;
  /// The delimiter is not used.
  int ReadText(btkString& value, char delimiter, std::streambuf* sb) override;
  int WriteText(const char* value, std::streambuf* sb) override;
  int SizeText(const char* value) override;

  /// True when the host already is big-endian (nothing is swapped).
  bool HostInNetworkOrder() const { return host_in_network_order_; }

 private:
  bool host_in_network_order_;
};

/// Text: char, 32-bit integer and double as their default decimal text
/// (classic locale, doubles in the general format with 6 significant
/// digits), read back by the standard extraction; 64-bit, 8-bit and 16-bit
/// integers as raw host-order bytes; text as its characters only, read up
/// to a delimiter (0: a whitespace-delimited word).
class btkAsciiSerializer : public btkByteSerializer {
 public:
  btkAsciiSerializer() : btkByteSerializer(0) {}

  int ReadBytes(char* buffer, int count, std::streambuf* sb) override;
  int WriteBytes(const char* buffer, int count, std::streambuf* sb) override;
  int ReadChar(char& value, std::streambuf* sb) override;
  int WriteChar(char value, std::streambuf* sb) override;
  int SizeChar(char value) override;
  int ReadInt(int32_t& value, std::streambuf* sb) override;
  int WriteInt(int32_t value, std::streambuf* sb) override;
  int SizeInt(int32_t value) override;
  int ReadLong64(int64_t& value, std::streambuf* sb) override;
  int WriteLong64(int64_t value, std::streambuf* sb) override;
  int SizeLong64(int64_t value) override;
  int ReadByte(uint8_t& value, std::streambuf* sb) override;
  int WriteByte(uint8_t value, std::streambuf* sb) override;
  int SizeByte(uint8_t value) override;
  int ReadShort(int16_t& value, std::streambuf* sb) override;
  int WriteShort(int16_t value, std::streambuf* sb) override;
  int SizeShort(int16_t value) override;
  int ReadDouble(double& value, std::streambuf* sb) override;
  int WriteDouble(double value, std::streambuf* sb) override;
  int SizeDouble(double value) override;
  /// Bytes up to the delimiter (consumed, not stored); with delimiter 0,
  /// leading whitespace skipped and the word up to the next whitespace.
  int ReadText(btkString& value, char delimiter, std::streambuf* sb) override;
  int WriteText(const char* value, std::streambuf* sb) override;
  int SizeText(const char* value) override;
};

/// Direct access to any stream buffer's get and put areas: naming the
/// protected members through a class derived from std::streambuf gives
/// pointers to members of std::streambuf, which may be applied to any buffer.
struct btkBufferAreas : std::streambuf {
  static char* GetNext(std::streambuf* sb) { return (sb->*&btkBufferAreas::gptr)(); }
  static char* GetEnd(std::streambuf* sb) { return (sb->*&btkBufferAreas::egptr)(); }
  static void GetSkip(std::streambuf* sb, int n) { (sb->*&btkBufferAreas::gbump)(n); }
  static char* PutNext(std::streambuf* sb) { return (sb->*&btkBufferAreas::pptr)(); }
  static char* PutEnd(std::streambuf* sb) { return (sb->*&btkBufferAreas::epptr)(); }
  static void PutSkip(std::streambuf* sb, int n) { (sb->*&btkBufferAreas::pbump)(n); }
};

/// s->WriteInt(value, sb) without a call where that is safe: when s is
/// exactly a btkXDRSerializer or a btkBinarySerializer (no class derived
/// from them, whose override must hold) and the put area has room, the four
/// bytes go straight into it. Everything else takes the virtual call. For
/// callers that write one value at a time in a loop.
inline int btk_write_int(btkIOSerializer* s, int32_t value, std::streambuf* sb) {
  // The type's identity by address: a class has one type_info object in the
  // process, and a copy seen elsewhere would only take the call. A plain
  // big-endian serializer swaps exactly when the host is little-endian.
  const std::type_info* type = &typeid(*s);
  uint32_t bits = static_cast<uint32_t>(value);
  if (type == &typeid(btkXDRSerializer)) {
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap32(bits);
  } else if (type != &typeid(btkBinarySerializer)) {
    return s->WriteInt(value, sb);
  }
  char* p = btkBufferAreas::PutNext(sb);
  if (btkBufferAreas::PutEnd(sb) - p < 4) [[unlikely]]
    return s->WriteInt(value, sb);
  std::memcpy(p, &bits, 4);
  btkBufferAreas::PutSkip(sb, 4);
  return BTK_SER_OK;
}

/// Stores fixed-size values straight into bytes reserved in a put area, in
/// the encoding of the host-order (Swap false) or the big-endian serializer
/// on a little-endian host (Swap true). The position lives in the cursor, so
/// a caller's loop keeps it in a register instead of in the buffer.
template <bool Swap>
class btkRunCursor {
 public:
  explicit btkRunCursor(char* next) : next_(next) {}
  void Put(int16_t value) { store(static_cast<uint16_t>(value)); }
  void Put(int32_t value) { store(static_cast<uint32_t>(value)); }
  void Put(int64_t value) { store(static_cast<uint64_t>(value)); }
  void Put(double value) { store(std::bit_cast<uint64_t>(value)); }
  void Put(uint8_t value) { *next_++ = static_cast<char>(value); }
  void Put(char value) { *next_++ = value; }
  char* Next() const { return next_; }

 private:
  template <class U>
  void store(U bits) {
    if constexpr (Swap) {
      if constexpr (sizeof(U) == 2) bits = __builtin_bswap16(bits);
      else if constexpr (sizeof(U) == 4) bits = __builtin_bswap32(bits);
      else bits = __builtin_bswap64(bits);
    }
    std::memcpy(next_, &bits, sizeof(U));
    next_ += sizeof(U);
  }

  char* next_;
};

/// The same values through a serializer's single writes, for a class whose
/// overrides must hold; after the first write that fails the rest are
/// skipped and Status() keeps its status.
class btkRunCalls {
 public:
  btkRunCalls(btkIOSerializer* s, std::streambuf* sb) : s_(s), sb_(sb) {}
  void Put(int16_t value) { call(&btkIOSerializer::WriteShort, value); }
  void Put(int32_t value) { call(&btkIOSerializer::WriteInt, value); }
  void Put(int64_t value) { call(&btkIOSerializer::WriteLong64, value); }
  void Put(double value) { call(&btkIOSerializer::WriteDouble, value); }
  void Put(uint8_t value) { call(&btkIOSerializer::WriteByte, value); }
  void Put(char value) { call(&btkIOSerializer::WriteChar, value); }
  int Status() const { return status_; }

 private:
  template <class T>
  void call(int (btkIOSerializer::*write)(T, std::streambuf*), T value) {
    if (status_ == BTK_SER_OK) status_ = (s_->*write)(value, sb_);
  }

  btkIOSerializer* s_;
  std::streambuf* sb_;
  int status_ = BTK_SER_OK;
};

namespace btk_run_detail {

// The most bytes one step reserves (pbump takes int).
constexpr ptrdiff_t kAreaStep = ptrdiff_t{1} << 30;

// Reserves room for as many whole items as the put area holds and has fill
// store them there; an item that does not fit is stored aside and handed
// to the buffer's own operations.
template <bool Swap, class Fill>
int fill_areas(int count, int size, std::streambuf* sb, Fill& fill) {
  int done = 0;
  while (done < count) {
    char* p = btkBufferAreas::PutNext(sb);
    const ptrdiff_t room = std::min(btkBufferAreas::PutEnd(sb) - p, kAreaStep);
    const int n = static_cast<int>(std::min<ptrdiff_t>(count - done, room / size));
    if (n > 0) {
      btkRunCursor<Swap> out(p);
      fill(out, done, n);
      assert(out.Next() == p + ptrdiff_t{n} * size && "fill must store exactly size bytes an item");
      btkBufferAreas::PutSkip(sb, n * size);
      done += n;
      continue;
    }
    char small[64];
    std::unique_ptr<char[]> large;
    char* aside = small;
    if (size > static_cast<int>(sizeof small)) aside = (large = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size))).get();
    btkRunCursor<Swap> out(aside);
    fill(out, done, 1);
    assert(out.Next() == aside + size && "fill must store exactly size bytes an item");
    if (sb->sputn(aside, size) != size) return BTK_SER_IO_ERROR;
    ++done;
  }
  return BTK_SER_OK;
}

}  // namespace btk_run_detail

/// Writes count items of size bytes each (values, or records of fixed-size
/// fields) with the bytes and status of the same single writes in a row,
/// stopping at the first item that fails (of which the buffer keeps what
/// it took). fill(out, first, n) writes items first
/// to first + n - 1 through out.Put, size bytes an item; it is called with
/// two kinds of out, so it takes it as auto&. When s is exactly the
/// big-endian or the host-order serializer, room for as many items as the
/// put area holds is reserved at once and out stores straight into it, as
/// xdr_inline has it; any other class gets its single writes called, so
/// that its overrides hold. The stores may alias anything in memory, so a
/// fill that loops reads what it captured into locals first.
template <class Fill>
int btk_write_run(btkIOSerializer* s, int count, int size, std::streambuf* sb, Fill&& fill) {
  if (count <= 0 || size <= 0) return BTK_SER_OK;
  // The type's identity by address, as in btk_write_int.
  const std::type_info* type = &typeid(*s);
  if (type == &typeid(btkXDRSerializer))
    return btk_run_detail::fill_areas<std::endian::native == std::endian::little>(count, size, sb, fill);
  if (type == &typeid(btkBinarySerializer)) return btk_run_detail::fill_areas<false>(count, size, sb, fill);
  btkRunCalls out(s, sb);
  fill(out, 0, count);
  return out.Status();
}

/// The process-wide instances, created on first use and never destroyed.
btkIOSerializer* btk_ascii_serializer();
btkIOSerializer* btk_binary_serializer();
btkIOSerializer* btk_xdr_serializer();
