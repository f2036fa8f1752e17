// The formatted-input engine and its entries.
//
// The engine reads the source byte by byte through its stream buffer: the
// byte at the current position, a fill when the buffer is used up, and
// stepping back (or the source's push-back) to give a byte back.
#include <alloca.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "pfmodifier.h"
#include "rtlcalls.h"
#include "rtlcore/print.h"
#include "rtlcore/scan.h"
#include "rtlcore/stdio_ops.h"

namespace {

constexpr int kPointerBlock = 64;
constexpr int kMaxPointers = 1024;
constexpr int kNone = -1000;  // no character held

// Status of one conversion.
constexpr int kAssigned = 1;
constexpr int kSkipped = 0;
constexpr int kInputFailure = -1;
constexpr int kMatchingFailure = -2;

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct reader {
  btk_stream_buffer* b;
  const btk_sink_ops* ops;
  long consumed = 0;

  // The next byte, or EOF at the end of the input.
  int get() {
    if (b->pos == b->end && ops->fill(b) <= 0) return EOF;
    ++consumed;
    return static_cast<unsigned char>(*b->pos++);
  }

  void unget(int c) {
    if (c == EOF || c == kNone) return;
    --consumed;
    if (b->pos > b->start) {
      // Text sources get back the byte that is already there: leave it untouched.
      --b->pos;
      if (*b->pos != static_cast<char>(c)) *b->pos = static_cast<char>(c);
      return;
    }
    // Nothing to step back into: what the buffer still holds goes back to the
    // source first, so that the bytes come out again in their order.
    for (char* q = b->end; q > b->pos;) ops->unget(static_cast<unsigned char>(*--q), b);
    b->pos = b->end;
    ops->unget(c, b);
  }

  int peek() {
    int c = get();
    unget(c);
    return c;
  }
};

// A field's character budget: at most `left` kept characters; leading zeros
// that are dropped use up the width beyond the kept limit first.
struct budget {
  int left;
  long excess;

  budget(int width, int keep_limit) {
    if (width == 0) {
      left = keep_limit;
      excess = LONG_MAX;
    } else if (width > keep_limit) {
      left = keep_limit;
      excess = width - keep_limit;
    } else {
      left = width;
      excess = 0;
    }
  }
  bool can_keep() const { return left > 0; }
  bool can_drop() const { return excess > 0 || left > 0; }
  void drop() {
    if (excess > 0)
      --excess;
    else
      --left;
  }
};

// Walks a field: `ch` is the current byte (read, not yet taken); taking it
// reads the next one while the budget allows.
struct field {
  reader& r;
  budget& bud;
  int ch;
  int last = kNone;  // the last byte taken

  void next() { ch = bud.can_drop() || bud.can_keep() ? r.get() : kNone; }
  void take() {
    last = ch;
    next();
  }
  // Ends the field, giving back the byte that was read but not taken.
  void finish() {
    r.unget(ch);
    ch = kNone;
  }
};

void store_int(void* p, std::uint32_t flags, std::uint64_t v) {
  if (flags & BTK_PF_SIZE8)
    *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v);
  else if (flags & BTK_PF_SIZE16)
    *static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v);
  else if (flags & (BTK_PF_SIZE64 | BTK_PF_LONG))
    *static_cast<std::uint64_t*>(p) = v;
  else
    *static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v);
}

bool is_base_digit(int c, int base) {
  if (c >= '0' && c <= '7') return true;
  if (c == '8' || c == '9') return base >= 10;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Converts kept integer text. Without the 64-bit flag the conversion has
// the 32-bit long of the system's own platform: it saturates.
std::uint64_t integer_value(const char* text, int base, bool is_signed, bool wide64) {
  errno = 0;
  if (wide64) {
    return is_signed ? static_cast<std::uint64_t>(std::strtoll(text, nullptr, base))
                     : std::strtoull(text, nullptr, base);
  }
  if (is_signed) {
    long long v = std::strtoll(text, nullptr, base);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<std::uint64_t>(v);
  }
  bool negative = text[0] == '-';
  const char* digits = (text[0] == '-' || text[0] == '+') ? text + 1 : text;
  unsigned long long m = std::strtoull(digits, nullptr, base);
  if (errno == ERANGE || m > UINT32_MAX) return UINT32_MAX;
  std::uint32_t v = static_cast<std::uint32_t>(m);
  return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

// base 0 takes the base from the field ("%i"); bases 0 and 16 accept "0x".
int scan_integer(reader& r, int width, int base, bool is_signed, std::uint32_t flags, void* target) {
  budget bud(width, 31);
  field f{r, bud, r.get()};
  char text[32];
  int n = 0;
  auto keep = [&] {
    text[n++] = static_cast<char>(f.ch);
    --bud.left;
    f.take();
  };
  bool prefix_allowed = base == 0 || base == 16;
  if ((f.ch == '+' || f.ch == '-') && bud.can_keep()) keep();
  bool digits = false;
  if (f.ch == '0' && bud.can_keep()) {
    keep();
    digits = true;
    if (base == 0) base = 8;
    if (prefix_allowed && (f.ch == 'x' || f.ch == 'X') && bud.can_keep()) {
      keep();
      base = 16;
      digits = false;  // "0x" needs a digit after it
    }
  }
  if (base == 0) base = 10;
  // Further leading zeros are consumed but not kept.
  while (f.ch == '0' && bud.can_drop()) {
    bud.drop();
    digits = true;
    f.take();
  }
  while (is_base_digit(f.ch, base) && bud.can_keep()) {
    keep();
    digits = true;
  }
  f.finish();
  if (!digits) {
    r.unget(f.last);
    return kMatchingFailure;
  }
  if (target == nullptr) return kSkipped;
  text[n] = 0;
  bool wide64 = (flags & (BTK_PF_SIZE64 | BTK_PF_LONG)) != 0;
  store_int(target, flags, integer_value(text, base, is_signed, wide64));
  return kAssigned;
}

// "e<exponent>" at out.
void put_exponent(char* out, long exponent) {
  char tmp[24];
  int n = 0;
  unsigned long v = exponent < 0 ? 0ul - static_cast<unsigned long>(exponent) : static_cast<unsigned long>(exponent);
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  *out++ = 'e';
  if (exponent < 0) *out++ = '-';
  while (n > 0) *out++ = tmp[--n];
  *out = 0;
}

int scan_float(reader& r, int width, std::uint32_t flags, void* target) {
  budget bud(width, 127);
  field f{r, bud, r.get()};
  char text[128];
  int n = 0;
  auto keep = [&] {
    text[n++] = static_cast<char>(f.ch);
    --bud.left;
    f.take();
  };
  // Gives back the kept bytes from position `from` on, and the byte read after them.
  auto give_back = [&](int from) {
    f.finish();
    while (n > from) r.unget(static_cast<unsigned char>(text[--n]));
    bud.left = 0;
  };

  double value;
  if (f.ch == 'n' || f.ch == 'N') {
    // "nan", as the whole field and without sign, reads as positive infinity.
    static const char kNan[] = "nan";
    for (int i = 0; i < 3; ++i) {
      if (!bud.can_keep() || (f.ch | 0x20) != kNan[i]) {
        give_back(0);
        return kMatchingFailure;
      }
      keep();
    }
    f.finish();
    value = HUGE_VAL;
  } else {
    if ((f.ch == '+' || f.ch == '-') && bud.can_keep()) keep();
    bool digits = false;
    bool point = false;
    bool nonzero = false;
    long dropped_after_point = 0;
    for (;;) {
      if (f.ch >= '0' && f.ch <= '9') {
        if (f.ch == '0' && !nonzero) {
          // Zeros before the first other digit are consumed, not kept.
          if (!bud.can_drop()) break;
          bud.drop();
          digits = true;
          if (point) ++dropped_after_point;
          f.take();
          continue;
        }
        if (!bud.can_keep()) break;
        digits = true;
        nonzero = true;
        keep();
      } else if (f.ch == '.' && !point && bud.can_keep()) {
        point = true;
        keep();
      } else {
        break;
      }
    }
    if (!digits) {
      give_back(0);
      return kMatchingFailure;
    }
    int mantissa_end = n;
    long exponent = 0;
    if ((f.ch == 'e' || f.ch == 'E') && bud.can_keep()) {
      keep();
      if ((f.ch == '+' || f.ch == '-') && bud.can_keep()) keep();
      if (f.ch >= '0' && f.ch <= '9' && bud.can_keep()) {
        while (f.ch >= '0' && f.ch <= '9' && bud.can_keep()) keep();
        text[n] = 0;
        exponent = std::strtol(text + mantissa_end + 1, nullptr, 10);
      } else {
        // No exponent digit: the 'e' and its sign go back, the mantissa stands.
        give_back(mantissa_end);
      }
    }
    f.finish();
    if (dropped_after_point > 0) {
      // Zeros dropped after the point move the exponent instead.
      put_exponent(text + (mantissa_end < 105 ? mantissa_end : 105), exponent - dropped_after_point);
    } else {
      text[n] = 0;
    }
    // Only zeros: nothing of the mantissa was kept.
    value = nonzero ? std::strtod(text, nullptr) : (text[0] == '-' ? -0.0 : 0.0);
  }
  if (target == nullptr) return kSkipped;
  if (flags & (BTK_PF_LONG | BTK_PF_SIZE64))
    *static_cast<double*>(target) = value;
  else
    *static_cast<float*>(target) = static_cast<float>(value);
  return kAssigned;
}

// One multibyte character of the input as a wide unit: 1, 0 at the end of
// the input, or -1 for an invalid sequence. The bytes it took are kept so
// that white space can be given back.
int read_wide(reader& r, char16_t* out, unsigned char* bytes, int* nbytes) {
  rtlcall::mbstate st{};
  *nbytes = 0;
  for (;;) {
    int c = r.get();
    if (c == EOF) return *nbytes == 0 ? 0 : -1;
    bytes[(*nbytes)++] = static_cast<unsigned char>(c);
    char byte = static_cast<char>(c);
    std::size_t res = rtlcall::mbrtowc(out, &byte, 1, &st);
    if (res == static_cast<std::size_t>(-2) && *nbytes < 4) continue;
    if (res == static_cast<std::size_t>(-1) || res == static_cast<std::size_t>(-2)) return -1;
    return 1;
  }
}

int scan_chars(reader& r, int width, bool wide, void* target) {
  if (width == 0) width = 1;
  int got = 0;
  for (; got < width; ++got) {
    if (!wide) {
      int c = r.get();
      if (c == EOF) break;
      if (target != nullptr) static_cast<char*>(target)[got] = static_cast<char>(c);
      continue;
    }
    char16_t w;
    unsigned char bytes[4];
    int nbytes;
    int res = read_wide(r, &w, bytes, &nbytes);
    if (res == 0) break;
    if (res < 0) return kInputFailure;
    if (target != nullptr) static_cast<char16_t*>(target)[got] = w;
  }
  if (target == nullptr) return kSkipped;
  return got > 0 ? kAssigned : kInputFailure;
}

int scan_string(reader& r, int width, bool wide, void* target) {
  long limit = width == 0 ? LONG_MAX : width;
  long got = 0;
  if (!wide) {
    char* out = static_cast<char*>(target);
    for (; got < limit; ++got) {
      int c = r.get();
      if (c == EOF) break;
      if (is_space(c)) {
        r.unget(c);
        break;
      }
      if (out != nullptr) out[got] = static_cast<char>(c);
    }
    if (out == nullptr) return kSkipped;
    out[got] = 0;
    return kAssigned;
  }
  char16_t* out = static_cast<char16_t*>(target);
  for (; got < limit; ++got) {
    char16_t w;
    unsigned char bytes[4];
    int nbytes;
    int res = read_wide(r, &w, bytes, &nbytes);
    if (res == 0) break;
    if (res < 0) {
      if (out != nullptr) out[got] = 0;
      return kInputFailure;
    }
    if (w != 0xA0 && rtlcall::iswspace(w)) {
      while (nbytes > 0) r.unget(bytes[--nbytes]);
      break;
    }
    if (out != nullptr) out[got] = w;
  }
  if (out == nullptr) return kSkipped;
  out[got] = 0;
  return kAssigned;
}

// The set after '['; returns the format position behind its ']', or null
// when the format ends inside it.
const char* parse_set(const char* p, bool set[256]) {
  bool invert = false;
  if (*p == '^') {
    invert = true;
    ++p;
  }
  std::memset(set, 0, 256);
  if (*p == 0) return nullptr;
  int prev = static_cast<unsigned char>(*p++);
  set[prev] = true;
  while (*p != ']') {
    if (*p == 0) return nullptr;
    int c = static_cast<unsigned char>(*p++);
    if (c == '-' && *p != ']' && *p != 0 && static_cast<unsigned char>(*p) >= prev) {
      int hi = static_cast<unsigned char>(*p++);
      for (int k = prev; k <= hi; ++k) set[k] = true;
      prev = hi;
      continue;
    }
    set[c] = true;
    prev = c;
  }
  if (invert)
    for (int k = 0; k < 256; ++k) set[k] = !set[k];
  return p + 1;
}

int scan_set(reader& r, int width, const bool set[256], void* target) {
  long limit = width == 0 ? LONG_MAX : width;
  char* out = static_cast<char*>(target);
  long got = 0;
  for (; got < limit; ++got) {
    int c = r.get();
    if (c == EOF) break;
    if (!set[c]) {
      r.unget(c);
      break;
    }
    if (out != nullptr) out[got] = static_cast<char>(c);
  }
  if (got == 0) return kMatchingFailure;
  if (out == nullptr) return kSkipped;
  out[got] = 0;
  return kAssigned;
}

struct pointer_list {
  va_list ap;
};

int read_number(const char*& p) {
  unsigned v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<unsigned>(*p++ - '0');
    if (v > 0xFFFF) v = 0xFFFF;
  }
  return static_cast<int>(v);
}

// One conversion directive as the format states it.
struct scan_directive {
  int argno = -1;  // "%n$": the argument number, else -1
  int width = 0;
  bool suppress = false;
  std::uint32_t flags = 0;
  int conv = 0;
  bool set[256];  // "%[...]" only
};

enum class scan_parsed { ok, format_ends, set_unclosed };

// The directive machine, from the character after '%'; *end receives where
// the format goes on.
scan_parsed parse_scan_directive(const char* p, scan_directive& d, const char** end) {
  if (*p >= '0' && *p <= '9') {
    int v = read_number(p);
    if (*p == '$') {
      ++p;
      d.argno = v;
    } else {
      d.width = v;
    }
  }
  if (*p == '*') {
    d.suppress = true;
    ++p;
  }
  if (*p == '&') ++p;
  if (*p >= '0' && *p <= '9') d.width = read_number(p);
  if (pfmod::starts(*p)) d.flags |= pfmod::parse(p) & ~BTK_PF_CAT_MASK;
  d.conv = static_cast<unsigned char>(*p);
  if (d.conv == 0) return scan_parsed::format_ends;
  ++p;
  if (d.conv == '[') {
    p = parse_set(p, d.set);
    if (p == nullptr) return scan_parsed::set_unclosed;
  }
  *end = p;
  return scan_parsed::ok;
}

// Skips white space; false when the input ends.
bool skip_input_space(reader& r) {
  int c;
  while ((c = r.get()) != EOF && is_space(c)) {
  }
  if (c == EOF) return false;
  r.unget(c);
  return true;
}

// One conversion into target (null when suppressed): kAssigned, kSkipped
// or a failure.
int convert_scan(reader& r, const scan_directive& d, void* target) {
  const int width = d.width;
  const std::uint32_t flags = d.flags;
  switch (d.conv) {
    case 'd':
      return scan_integer(r, width, 10, true, flags, target);
    case 'D':
      return scan_integer(r, width, 10, true, flags | BTK_PF_LONG, target);
    case 'i':
      return scan_integer(r, width, 0, true, flags, target);
    case 'o':
      return scan_integer(r, width, 8, false, flags, target);
    case 'O':
      return scan_integer(r, width, 8, false, flags | BTK_PF_LONG, target);
    case 'u':
      return scan_integer(r, width, 10, false, flags, target);
    case 'x':
    case 'X':
      return scan_integer(r, width, 16, false, flags, target);
    case 'p':
      return scan_integer(r, width, 16, false, flags | BTK_PF_LONG, target);
    case 'c':
    case 'C':
      return scan_chars(r, width, d.conv == 'C' || (flags & BTK_PF_LONG), target);
    case 's':
    case 'S':
      return scan_string(r, width, d.conv == 'S' || (flags & BTK_PF_LONG), target);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      return scan_float(r, width, flags, target);
    case '[':
      return scan_set(r, width, d.set, target);
    default:
      return scan_integer(r, width, 10, true, (d.conv >= 'A' && d.conv <= 'Z') ? flags | BTK_PF_LONG : flags,
                          target);
  }
}

}  // namespace

int btk_scanf_engine(btk_stream_buffer* source, const btk_sink_ops* ops, const char* format, va_list args,
                     int* consumed) {
  reader r{source, ops};
  pointer_list pl;
  va_copy(pl.ap, args);
  // The pointers taken so far, in blocks on this frame.
  void** blocks[kMaxPointers / kPointerBlock];
  int taken = 0;     // pointers taken from the argument list
  int capacity = 0;
  int sequence = 0;  // non-suppressed conversions so far
  int assigned = 0;
  bool input_failed = false;
  int result = -2;   // set when the call ends early
  const char* p = format;
  // The input ended: the conversions so far, or -1 when there were none.
  auto ended = [&] {
    input_failed = true;
    result = assigned == 0 ? -1 : assigned;
  };

  while (result == -2) {
    int len;
    if (static_cast<unsigned char>(*p) < 0x80) {
      len = *p != 0 ? 1 : 0;
    } else {
      len = rtlcall::mbtowc(nullptr, p, 4);
    }
    if (len <= 0) break;  // the end, or an invalid sequence in the format

    if (len == 1 && is_space(*p)) {
      ++p;
      if (!skip_input_space(r)) input_failed = true;
      continue;
    }

    if (*p != '%') {
      for (int i = 0; i < len; ++i) {
        int c = r.get();
        if (c == EOF) {
          ended();
          break;
        }
        if (c != static_cast<unsigned char>(p[i])) {
          r.unget(c);
          result = assigned;
          break;
        }
      }
      p += len;
      continue;
    }

    scan_directive d;
    const scan_parsed how = parse_scan_directive(p + 1, d, &p);
    if (how == scan_parsed::format_ends) {
      result = -1;  // a '%' at the very end of the format
      break;
    }
    if (how == scan_parsed::set_unclosed) {
      result = assigned;
      break;
    }

    if (d.conv == '%') {
      int c = r.get();
      if (c == EOF) {
        ended();
      } else if (c != '%') {
        r.unget(c);
        result = assigned;
      }
      continue;
    }

    // The argument pointer: at the argument number, else the next in sequence.
    void* target = nullptr;
    if (!d.suppress) {
      ++sequence;
      int index = d.argno >= 0 ? d.argno : sequence;
      if (index < 1 || index > kMaxPointers) {
        result = assigned;
        break;
      }
      while (taken < index) {
        if (taken == capacity) {
          blocks[capacity / kPointerBlock] = static_cast<void**>(alloca(sizeof(void*) * kPointerBlock));
          capacity += kPointerBlock;
        }
        blocks[taken / kPointerBlock][taken % kPointerBlock] = va_arg(pl.ap, void*);
        ++taken;
      }
      target = blocks[(index - 1) / kPointerBlock][(index - 1) % kPointerBlock];
    }

    if (d.conv == 'n') {
      if (target != nullptr) {
        long v = r.consumed;
        store_int(target, d.flags, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
      }
      continue;
    }

    if (r.peek() == EOF || (d.conv != 'c' && d.conv != 'C' && d.conv != '[' && !skip_input_space(r))) {
      ended();
      break;
    }

    const int status = convert_scan(r, d, target);
    if (status == kInputFailure) {
      ended();
    } else if (status == kMatchingFailure) {
      result = assigned;
    } else {
      assigned += status;
    }
  }
  va_end(pl.ap);
  if (result == -2) result = (input_failed && assigned == 0 && *p != 0) ? -1 : assigned;
  if (consumed != nullptr) *consumed = static_cast<int>(r.consumed);
  return result;
}

int btk_vsscanf(const char* text, const char* format, va_list args) {
  if (text == nullptr || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  char* start = const_cast<char*>(text);
  btk_stream_buffer sb{nullptr, start, start, start + std::strlen(text)};
  return btk_scanf_engine(&sb, &btk_buffer_sink, format, args, nullptr);
}

int btk_sscanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vsscanf(text, format, args);
  va_end(args);
  return n;
}

int btk_vswscanf(const char16_t* text, const char16_t* format, va_list args) {
  const char* native_format = btk_wide_to_native_scratch(format);
  if (text == nullptr || native_format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  char input[512];
  if (rtlcall::wcstombs(input, text, sizeof input - 1) < 0) input[0] = 0;
  input[sizeof input - 1] = 0;
  btk_stream_buffer sb{nullptr, input, input, input + std::strlen(input)};
  return btk_scanf_engine(&sb, &btk_buffer_sink, native_format, args, nullptr);
}

int btk_swscanf(const char16_t* text, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vswscanf(text, format, args);
  va_end(args);
  return n;
}

int btk_vfscanf(FILE* stream, const char* format, va_list args) {
  if (stream == nullptr || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  char one;
  btk_stream_buffer sb{stream, &one, &one + 1, &one + 1};
  int n = btk_scanf_engine(&sb, &btk_stream_sink, format, args, nullptr);
  if (sb.pos < sb.end) std::ungetc(static_cast<unsigned char>(*sb.pos), stream);
  return n;
}

int btk_vfwscanf(FILE* stream, const char16_t* format, va_list args) {
  const char* native_format = btk_wide_to_native_scratch(format);
  if (stream == nullptr || native_format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  char one;
  btk_stream_buffer sb{stream, &one, &one + 1, &one + 1};
  return btk_scanf_engine(&sb, &btk_stream_sink, native_format, args, nullptr);
}

int btk_vscanf(const char* format, va_list args) { return btk_vfscanf(btk_stdin(), format, args); }
