// The binary, big-endian and ASCII serializers and their process-wide
// instances.
#include "baselib/btkserializer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <istream>
#include <locale>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "baselib/btkstreambuf.h"
#include "baselib/thr.h"
#include "ctwcfun/oldconv.h"
#include "intl/conv.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "streamsrc_internal.h"

namespace {

using traits = std::char_traits<char>;

// A length-prefixed text is read in pieces of this size, so that memory is
// only taken for bytes that really arrive.
constexpr int kTextPiece = 64 * 1024;

template <class T>
int get_raw(T& value, std::streambuf* sb) {
  char bytes[sizeof(T)];
  if (!btk_get_bytes(sb, bytes, sizeof(T))) return BTK_SER_END;
  std::memcpy(&value, bytes, sizeof(T));
  return BTK_SER_OK;
}

template <class T>
int put_raw(T value, std::streambuf* sb) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  return btk_put_bytes(sb, bytes, sizeof(T)) ? BTK_SER_OK : BTK_SER_IO_ERROR;
}

int read_bytes(char* buffer, int count, std::streambuf* sb) {
  if (count <= 0 || buffer == nullptr) return 0;
  return static_cast<int>(sb->sgetn(buffer, count));
}

int write_bytes(const char* buffer, int count, std::streambuf* sb) {
  if (count <= 0) return BTK_SER_OK;
  if (buffer == nullptr) return BTK_SER_IO_ERROR;
  return sb->sputn(buffer, count) == count ? BTK_SER_OK : BTK_SER_IO_ERROR;
}

// The length-prefixed text of the binary encodings, after its length. The
// value changes only when every byte arrived.
int read_counted_text(btkString& value, int32_t length, std::streambuf* sb) {
  if (length < 0) return BTK_SER_END;
  if (length > BTK_SER_MAX_TEXT) return BTK_SER_IO_ERROR;
  if (length == 0) {
    value.Assign("", 0);
    return BTK_SER_OK;
  }
  btkString text;
  int got = 0;
  while (got < length) {
    const int piece = std::min(kTextPiece, length - got);
    btk_string_set_length(text, got + piece);
    const int n = static_cast<int>(sb->sgetn(text.Buffer() + got, piece));
    got += n;
    if (n < piece) return BTK_SER_END;
  }
  value = std::move(text);
  return BTK_SER_OK;
}

int text_length(const char* value) { return value == nullptr ? 0 : static_cast<int>(std::strlen(value)); }

}  // namespace

void* btkIOSerializer::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkIOSerializer::operator delete(void* block) { btk_free(block); }

// ---- host order -------------------------------------------------------------

int btkBinarySerializer::ReadBytes(char* buffer, int count, std::streambuf* sb) { return read_bytes(buffer, count, sb); }
int btkBinarySerializer::WriteBytes(const char* buffer, int count, std::streambuf* sb) {
  return write_bytes(buffer, count, sb);
}
int btkBinarySerializer::ReadChar(char& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteChar(char value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeChar(char) { return 1; }
int btkBinarySerializer::ReadInt(int32_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteInt(int32_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeInt(int32_t) { return 4; }
int btkBinarySerializer::ReadLong64(int64_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteLong64(int64_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeLong64(int64_t) { return 8; }
int btkBinarySerializer::ReadByte(uint8_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteByte(uint8_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeByte(uint8_t) { return 1; }
int btkBinarySerializer::ReadShort(int16_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteShort(int16_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeShort(int16_t) { return 2; }
int btkBinarySerializer::ReadDouble(double& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkBinarySerializer::WriteDouble(double value, std::streambuf* sb) { return put_raw(value, sb); }
int btkBinarySerializer::SizeDouble(double) { return 8; }

int btkBinarySerializer::ReadText(btkString& value, char, std::streambuf* sb) {
  int32_t length;
  if (get_raw(length, sb) != BTK_SER_OK) return BTK_SER_END;
  return read_counted_text(value, length, sb);
}

int btkBinarySerializer::WriteText(const char* value, std::streambuf* sb) {
  const int32_t length = text_length(value);
  if (put_raw(length, sb) != BTK_SER_OK) return BTK_SER_IO_ERROR;
  return write_bytes(value, length, sb);
}

int btkBinarySerializer::SizeText(const char* value) { return 4 + text_length(value); }

// ---- big-endian -------------------------------------------------------------

btkXDRSerializer::btkXDRSerializer()
    : btkByteSerializer(1), host_in_network_order_(std::endian::native == std::endian::big) {}

namespace {

template <class T>
T swapped(T value, bool keep) {
  if (keep) return value;
  if constexpr (sizeof(T) == 2) {
    return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
  } else {
    return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
  }
}

}  // namespace

int btkXDRSerializer::ReadBytes(char* buffer, int count, std::streambuf* sb) { return read_bytes(buffer, count, sb); }
int btkXDRSerializer::WriteBytes(const char* buffer, int count, std::streambuf* sb) {
  return write_bytes(buffer, count, sb);
}
int btkXDRSerializer::ReadChar(char& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkXDRSerializer::WriteChar(char value, std::streambuf* sb) { return put_raw(value, sb); }
int btkXDRSerializer::SizeChar(char) { return 1; }

int btkXDRSerializer::ReadInt(int32_t& value, std::streambuf* sb) {
  int32_t raw;
  const int status = get_raw(raw, sb);
  if (status == BTK_SER_OK) value = swapped(raw, host_in_network_order_);
  return status;
}
int btkXDRSerializer::WriteInt(int32_t value, std::streambuf* sb) {
  return put_raw(swapped(value, host_in_network_order_), sb);
}
int btkXDRSerializer::SizeInt(int32_t) { return 4; }

// Two network-order words, the high one first: the same bytes as the whole
// value in network order.
int btkXDRSerializer::ReadLong64(int64_t& value, std::streambuf* sb) {
  int64_t raw;
  const int status = get_raw(raw, sb);
  if (status == BTK_SER_OK) value = swapped(raw, host_in_network_order_);
  return status;
}
int btkXDRSerializer::WriteLong64(int64_t value, std::streambuf* sb) {
  return put_raw(swapped(value, host_in_network_order_), sb);
}
int btkXDRSerializer::SizeLong64(int64_t) { return 8; }

int btkXDRSerializer::ReadByte(uint8_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkXDRSerializer::WriteByte(uint8_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkXDRSerializer::SizeByte(uint8_t) { return 1; }

int btkXDRSerializer::ReadShort(int16_t& value, std::streambuf* sb) {
  int16_t raw;
  const int status = get_raw(raw, sb);
  if (status == BTK_SER_OK) value = swapped(raw, host_in_network_order_);
  return status;
}
int btkXDRSerializer::WriteShort(int16_t value, std::streambuf* sb) {
  return put_raw(swapped(value, host_in_network_order_), sb);
}
int btkXDRSerializer::SizeShort(int16_t) { return 2; }

int btkXDRSerializer::ReadDouble(double& value, std::streambuf* sb) {
  uint64_t raw;
  const int status = get_raw(raw, sb);
  if (status == BTK_SER_OK) value = std::bit_cast<double>(swapped(raw, host_in_network_order_));
  return status;
}
int btkXDRSerializer::WriteDouble(double value, std::streambuf* sb) {
  return put_raw(swapped(std::bit_cast<uint64_t>(value), host_in_network_order_), sb);
}
int btkXDRSerializer::SizeDouble(double) { return 8; }

// ---- big-endian text in legacy mode ------------------------------------------

namespace {

constexpr size_t kBadCount = static_cast<size_t>(-1);

// Native text in the transfer encoding of the older text layer; false when
// it does not convert (the native text then travels as it is). The result
// is tried in a buffer of the native length plus one first and made again
// in one of the size it needs when it did not fit.
bool native_to_transfer(const char* native, int length, std::string& out) {
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');  // at most a unit a byte
  const size_t units = btk_mbstowcs(wide.data(), native, wide.size());
  if (units == kBadCount) return false;
  wide.resize(units);
  out.resize(static_cast<size_t>(length) + 1);
  int n = btk_wide_to_transfer_text(out.data(), length + 1, wide.c_str());
  if (n >= length + 1) {
    out.resize(static_cast<size_t>(n) + 1);
    n = btk_wide_to_transfer_text(out.data(), n + 1, wide.c_str());
  }
  if (n < 0) return false;
  out.resize(static_cast<size_t>(n));
  return true;
}

// Received transfer text as native text; false when it does not convert
// (the received bytes are then kept as they are).
bool transfer_to_native(const btkString& received, btkString& out) {
  const int length = received.Length();
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');  // at most a unit a byte
  const int units = btk_transfer_text_to_wide(received.Text(), length, wide.data(), length + 1);
  if (units < 0 || units > length) return false;
  size_t n = btk_wcstombs_entry(nullptr, wide.c_str(), 0);
  if (n == kBadCount || n > static_cast<size_t>(BTK_SER_MAX_TEXT)) return false;
  std::string native(std::max(n, static_cast<size_t>(length)) + 1, '\0');
  n = btk_wcstombs_entry(native.data(), wide.c_str(), native.size());
  if (n == kBadCount) return false;
  out.Assign(native.data(), static_cast<int>(n));
  return true;
}

}  // namespace

int btkXDRSerializer::ReadText(btkString& value, char, std::streambuf* sb) {
  int32_t length;
  if (ReadInt(length, sb) != BTK_SER_OK) return BTK_SER_END;
  if (btk_unicode_enabled()) return read_counted_text(value, length, sb);
  btkString received;
  const int status = read_counted_text(received, length, sb);
  if (status != BTK_SER_OK) return status;
  if (!transfer_to_native(received, value)) value = std::move(received);
  return BTK_SER_OK;
}

int btkXDRSerializer::WriteText(const char* value, std::streambuf* sb) {
  int32_t length = text_length(value);
  std::string converted;
  if (length > 0 && !btk_unicode_enabled() && native_to_transfer(value, length, converted)) {
    value = converted.c_str();
    length = static_cast<int32_t>(converted.size());
  }
  if (WriteInt(length, sb) != BTK_SER_OK) return BTK_SER_IO_ERROR;
  return write_bytes(value, length, sb);
}

int btkXDRSerializer::SizeText(const char* value) {
  const int length = text_length(value);
  std::string converted;
  if (length > 0 && !btk_unicode_enabled() && native_to_transfer(value, length, converted))
    return 4 + static_cast<int>(converted.size());
  return 4 + length;
}

// ---- ASCII ------------------------------------------------------------------

namespace {

// The standard extraction on a fresh input stream over the buffer, its
// outcome as a status: end of data first, then a parse failure, then a bad
// buffer.
template <class T>
int extract(T& value, std::streambuf* sb) {
  std::istream in(sb);
  in.imbue(std::locale::classic());
  T parsed{};
  in >> parsed;
  const std::ios_base::iostate state = in.rdstate();
  if ((state & std::ios_base::failbit) == 0) value = parsed;
  if (state & std::ios_base::eofbit) return BTK_SER_END;
  if (state & std::ios_base::failbit) return BTK_SER_FORMAT_ERROR;
  if (state & std::ios_base::badbit) return BTK_SER_IO_ERROR;
  return BTK_SER_OK;
}

// The default insertion of a number: decimal for integers, the general
// format with 6 significant digits for doubles, as the classic locale has it.
int format_int(int32_t value, char* text) {
  return static_cast<int>(std::to_chars(text, text + 32, value).ptr - text);
}

int format_double(double value, char* text) {
  return static_cast<int>(std::to_chars(text, text + 32, value, std::chars_format::general, 6).ptr - text);
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int btkAsciiSerializer::ReadBytes(char* buffer, int count, std::streambuf* sb) { return read_bytes(buffer, count, sb); }
int btkAsciiSerializer::WriteBytes(const char* buffer, int count, std::streambuf* sb) {
  return write_bytes(buffer, count, sb);
}

int btkAsciiSerializer::ReadChar(char& value, std::streambuf* sb) { return extract(value, sb); }
int btkAsciiSerializer::WriteChar(char value, std::streambuf* sb) { return put_raw(value, sb); }
int btkAsciiSerializer::SizeChar(char) { return 1; }

int btkAsciiSerializer::ReadInt(int32_t& value, std::streambuf* sb) { return extract(value, sb); }
int btkAsciiSerializer::WriteInt(int32_t value, std::streambuf* sb) {
  char text[32];
  return write_bytes(text, format_int(value, text), sb);
}
int btkAsciiSerializer::SizeInt(int32_t value) {
  char text[32];
  return format_int(value, text);
}

int btkAsciiSerializer::ReadDouble(double& value, std::streambuf* sb) { return extract(value, sb); }
int btkAsciiSerializer::WriteDouble(double value, std::streambuf* sb) {
  char text[32];
  return write_bytes(text, format_double(value, text), sb);
}
int btkAsciiSerializer::SizeDouble(double value) {
  char text[32];
  return format_double(value, text);
}

// These three travel as raw host-order bytes even in text.
int btkAsciiSerializer::ReadLong64(int64_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkAsciiSerializer::WriteLong64(int64_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkAsciiSerializer::SizeLong64(int64_t) { return 8; }
int btkAsciiSerializer::ReadByte(uint8_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkAsciiSerializer::WriteByte(uint8_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkAsciiSerializer::SizeByte(uint8_t) { return 1; }
int btkAsciiSerializer::ReadShort(int16_t& value, std::streambuf* sb) { return get_raw(value, sb); }
int btkAsciiSerializer::WriteShort(int16_t value, std::streambuf* sb) { return put_raw(value, sb); }
int btkAsciiSerializer::SizeShort(int16_t) { return 2; }

int btkAsciiSerializer::ReadText(btkString& value, char delimiter, std::streambuf* sb) {
  if (delimiter == 0) {
    for (;;) {
      const int c = sb->sgetc();
      if (traits::eq_int_type(c, traits::eof())) return BTK_SER_END;
      if (!is_c_space(traits::to_char_type(c))) break;
      sb->sbumpc();
    }
  }
  // At end of data the value stays as it was.
  if (traits::eq_int_type(sb->sgetc(), traits::eof())) return BTK_SER_END;

  // The buffered bytes are scanned a run at a time; each run up to the stop
  // byte (or the end of what is buffered) goes into the value at once.
  bool first = true;
  auto add = [&](const char* bytes, int n) {
    if (first) {
      value.Assign(bytes, n);  // keeps the value's own buffer when it can
      first = false;
    } else {
      btk_string_append_bytes(value, bytes, n);
    }
  };
  for (;;) {
    char* next = btkBufferAreas::GetNext(sb);
    char* end = btkBufferAreas::GetEnd(sb);
    if (next == nullptr || next >= end) {
      // Nothing buffered: one byte through the buffer's own operations.
      const int c = sb->sbumpc();
      if (traits::eq_int_type(c, traits::eof())) break;
      const char ch = traits::to_char_type(c);
      if (delimiter != 0 ? ch == delimiter : is_c_space(ch)) break;
      add(&ch, 1);
      continue;
    }
    const char* stop;
    if (delimiter != 0) {
      stop = static_cast<const char*>(std::memchr(next, delimiter, static_cast<size_t>(end - next)));
    } else {
      stop = next;
      while (stop < end && !is_c_space(*stop)) ++stop;
      if (stop == end) stop = nullptr;
    }
    const int run = static_cast<int>((stop != nullptr ? stop : end) - next);
    add(next, run);
    btkBufferAreas::GetSkip(sb, run + (stop != nullptr ? 1 : 0));
    if (stop != nullptr) break;
  }
  if (first) value.Assign("", 0);
  return BTK_SER_OK;
}

int btkAsciiSerializer::WriteText(const char* value, std::streambuf* sb) {
  return write_bytes(value, text_length(value), sb);
}

int btkAsciiSerializer::SizeText(const char* value) { return text_length(value); }

// ---- arrays of fixed-size values ---------------------------------------------

namespace {

// How the toolkit's own classes store a value of a fixed size: raw host
// order, swapped to network order, or (ASCII ints and doubles) as text,
// which has no run form. Classes derived from them may override the single
// operations, so only the exact classes take the runs.
enum class run_form { raw, swapped, none };

template <class T>
run_form form_of(const btkIOSerializer* s) {
  const std::type_info& type = typeid(*s);
  if (type == typeid(btkBinarySerializer)) return run_form::raw;
  if (type == typeid(btkXDRSerializer))
    return static_cast<const btkXDRSerializer*>(s)->HostInNetworkOrder() ? run_form::raw : run_form::swapped;
  if (type == typeid(btkAsciiSerializer))
    return std::is_same_v<T, int32_t> || std::is_same_v<T, double> ? run_form::none : run_form::raw;
  return run_form::none;
}

template <class T>
auto as_bits(T value) {
  if constexpr (sizeof(T) == 2) return std::bit_cast<uint16_t>(value);
  else if constexpr (sizeof(T) == 4) return std::bit_cast<uint32_t>(value);
  else return std::bit_cast<uint64_t>(value);
}

template <class T>
T encoded(T value, bool swap) {
  if (!swap) return value;
  return std::bit_cast<T>(swapped(as_bits(value), false));
}

// A run longer than a transport buffer is encoded a chunk at a time
// outside it and handed over whole, so that the buffer passes it straight
// to the transport: one copy and one system call per chunk instead of one
// of each per buffer-full.
constexpr size_t kChunkBytes = 256 * 1024;

// The size of the transport buffer behind sb; 0 when sb is no transport's.
template <class Transport>
std::streamsize transport_size(std::streambuf* sb) {
  const auto* t = dynamic_cast<const Transport*>(sb);
  return t == nullptr ? 0 : t->Size();
}

// The cursor is copied in and back, so that its position stays in a
// register: stores through it could alias it where it lies in memory.
template <class T, class Out>
void put_values(Out& cursor, const T* v, int n) {
  Out out = cursor;
  for (int i = 0; i < n; ++i) out.Put(v[i]);
  cursor = out;
}

template <class T>
void encode_into(char* p, const T* v, int n, bool swap) {
  if (!swap) {
    std::memcpy(p, v, static_cast<size_t>(n) * sizeof(T));
    return;
  }
  btkRunCursor<true> out(p);
  put_values(out, v, n);
}

template <class T>
void decode_from(T* v, const char* p, int n, bool swap) {
  std::memcpy(v, p, static_cast<size_t>(n) * sizeof(T));
  if (swap)
    for (int i = 0; i < n; ++i) v[i] = encoded(v[i], true);
}

template <class T>
int write_run(const T* values, int count, bool swap, std::streambuf* sb) {
  int done = 0;
  if (const std::streamsize buffer = transport_size<btkOStreamBuf>(sb);
      buffer > 0 && static_cast<std::streamsize>(count) * static_cast<std::streamsize>(sizeof(T)) > buffer) {
    const int per_chunk = static_cast<int>(std::max<std::streamsize>(kChunkBytes, 2 * buffer) / sizeof(T));
    auto chunk = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(per_chunk) * sizeof(T));
    while (static_cast<std::streamsize>(count - done) * static_cast<std::streamsize>(sizeof(T)) > buffer) {
      const int n = std::min(count - done, per_chunk);
      encode_into(chunk.get(), values + done, n, swap);
      const std::streamsize bytes = static_cast<std::streamsize>(n) * static_cast<std::streamsize>(sizeof(T));
      if (sb->sputn(chunk.get(), bytes) != bytes) return BTK_SER_IO_ERROR;
      done += n;
    }
  }
  const T* rest = values + done;
  auto fill = [rest](auto& out, int first, int n) { put_values(out, rest + first, n); };
  constexpr int size = static_cast<int>(sizeof(T));
  return swap ? btk_run_detail::fill_areas<true>(count - done, size, sb, fill)
              : btk_run_detail::fill_areas<false>(count - done, size, sb, fill);
}

template <class T>
int read_run(T* values, int count, bool swap, std::streambuf* sb) {
  int done = 0;
  // Long runs come a chunk at a time past the transport buffer; the bytes
  // of a value cut short are consumed but not stored, as a single read has it.
  if (const std::streamsize buffer = transport_size<btkIStreamBuf>(sb);
      buffer > 0 && static_cast<std::streamsize>(count) * static_cast<std::streamsize>(sizeof(T)) > buffer) {
    const int per_chunk = static_cast<int>(std::max<std::streamsize>(kChunkBytes, 2 * buffer) / sizeof(T));
    auto chunk = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(per_chunk) * sizeof(T));
    while (static_cast<std::streamsize>(count - done) * static_cast<std::streamsize>(sizeof(T)) > buffer) {
      const int n = std::min(count - done, per_chunk);
      const std::streamsize bytes = static_cast<std::streamsize>(n) * static_cast<std::streamsize>(sizeof(T));
      const std::streamsize got = sb->sgetn(chunk.get(), bytes);
      const int whole = static_cast<int>(got / static_cast<std::streamsize>(sizeof(T)));
      decode_from(values + done, chunk.get(), whole, swap);
      done += whole;
      if (got != bytes) return BTK_SER_END;
    }
  }
  while (done < count) {
    const char* p = btkBufferAreas::GetNext(sb);
    const ptrdiff_t have = p == nullptr ? 0 : std::min(btkBufferAreas::GetEnd(sb) - p, btk_run_detail::kAreaStep);
    const int n = static_cast<int>(std::min<ptrdiff_t>(count - done, have / static_cast<ptrdiff_t>(sizeof(T))));
    if (n > 0) {
      T* v = values + done;
      std::memcpy(v, p, static_cast<size_t>(n) * sizeof(T));
      if (swap)
        for (int i = 0; i < n; ++i) v[i] = encoded(v[i], true);
      btkBufferAreas::GetSkip(sb, n * static_cast<int>(sizeof(T)));
      done += n;
      continue;
    }
    T raw;
    if (get_raw(raw, sb) != BTK_SER_OK) return BTK_SER_END;
    values[done++] = encoded(raw, swap);
  }
  return BTK_SER_OK;
}

template <class T>
int write_array(btkIOSerializer* s, const T* values, int count, std::streambuf* sb,
                int (btkIOSerializer::*single)(T, std::streambuf*)) {
  if (count <= 0) return BTK_SER_OK;
  const run_form form = form_of<T>(s);
  if (form != run_form::none) return write_run(values, count, form == run_form::swapped, sb);
  for (int i = 0; i < count; ++i)
    if (const int status = (s->*single)(values[i], sb); status != BTK_SER_OK) return status;
  return BTK_SER_OK;
}

template <class T>
int read_array(btkIOSerializer* s, T* values, int count, std::streambuf* sb,
               int (btkIOSerializer::*single)(T&, std::streambuf*)) {
  if (count <= 0) return BTK_SER_OK;
  const run_form form = form_of<T>(s);
  if (form != run_form::none) return read_run(values, count, form == run_form::swapped, sb);
  for (int i = 0; i < count; ++i)
    if (const int status = (s->*single)(values[i], sb); status != BTK_SER_OK) return status;
  return BTK_SER_OK;
}

}  // namespace

int btkIOSerializer::WriteShorts(const int16_t* values, int count, std::streambuf* sb) {
  return write_array(this, values, count, sb, &btkIOSerializer::WriteShort);
}
int btkIOSerializer::ReadShorts(int16_t* values, int count, std::streambuf* sb) {
  return read_array(this, values, count, sb, &btkIOSerializer::ReadShort);
}
int btkIOSerializer::WriteInts(const int32_t* values, int count, std::streambuf* sb) {
  return write_array(this, values, count, sb, &btkIOSerializer::WriteInt);
}
int btkIOSerializer::ReadInts(int32_t* values, int count, std::streambuf* sb) {
  return read_array(this, values, count, sb, &btkIOSerializer::ReadInt);
}
int btkIOSerializer::WriteLong64s(const int64_t* values, int count, std::streambuf* sb) {
  return write_array(this, values, count, sb, &btkIOSerializer::WriteLong64);
}
int btkIOSerializer::ReadLong64s(int64_t* values, int count, std::streambuf* sb) {
  return read_array(this, values, count, sb, &btkIOSerializer::ReadLong64);
}
int btkIOSerializer::WriteDoubles(const double* values, int count, std::streambuf* sb) {
  return write_array(this, values, count, sb, &btkIOSerializer::WriteDouble);
}
int btkIOSerializer::ReadDoubles(double* values, int count, std::streambuf* sb) {
  return read_array(this, values, count, sb, &btkIOSerializer::ReadDouble);
}

// ---- process-wide instances -------------------------------------------------

namespace {

std::atomic<btkIOSerializer*> g_ascii{nullptr};
std::atomic<btkIOSerializer*> g_binary{nullptr};
std::atomic<btkIOSerializer*> g_xdr{nullptr};

template <class T>
btkIOSerializer* instance(std::atomic<btkIOSerializer*>& slot) {
  btkIOSerializer* s = slot.load(std::memory_order_acquire);
  if (s != nullptr) return s;
  thrMutexLock lock(thr_library_guard());
  s = slot.load(std::memory_order_acquire);
  if (s != nullptr) return s;
  // The guard does not lock while the thread library is off, and threads
  // not started by it may still race here: the first stored instance wins.
  btkIOSerializer* fresh = new T();
  if (fresh == nullptr) return nullptr;
  if (!slot.compare_exchange_strong(s, fresh, std::memory_order_acq_rel)) {
    delete fresh;
    return s;
  }
  return fresh;
}

}  // namespace

btkIOSerializer* btk_ascii_serializer() { return instance<btkAsciiSerializer>(g_ascii); }
btkIOSerializer* btk_binary_serializer() { return instance<btkBinarySerializer>(g_binary); }
btkIOSerializer* btk_xdr_serializer() { return instance<btkXDRSerializer>(g_xdr); }
