// Formatting of the older text layer: the per-thread result rings, the
// legacy engine and the entries.
#include "ctwcfun/fmt.h"

#include <cmath>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctw_internal.h"
#include "ctwcfun/oldconv.h"
#include "ctwcfun/services.h"
#include "intl/conv.h"
#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/xar.h"

namespace {

// A result never grows beyond the largest byte array the memory manager allows.
constexpr size_t kMaxResult = XAR_MAX_BYTES;
constexpr int kSlots = 9;

// A growable byte buffer from the memory manager.
struct Buffer {
  char* data = nullptr;
  size_t capacity = 0;
  size_t length = 0;

  bool reserve(size_t n) {
    if (n <= capacity) return true;
    size_t want = capacity == 0 ? 300 : capacity;
    while (want < n) want *= 2;
    auto* grown = static_cast<char*>(relocmem(data, want));
    if (grown == nullptr) return false;
    data = grown;
    capacity = want;
    return true;
  }
  void release() {
    freemem(data);
    data = nullptr;
    capacity = length = 0;
  }
};

struct Slot {
  Buffer result;
  Buffer field;  // one printed conversion (legacy engine)
  Buffer wide;   // a wide argument as native text (legacy engine)
};

struct Ring {
  Slot slots[kSlots];
  int last = -1;
  Slot& next() {
    last = (last + 1) % kSlots;
    return slots[last];
  }
  ~Ring() {
    for (Slot& s : slots) {
      s.result.release();
      s.field.release();
      s.wide.release();
    }
  }
};

// The rings of the calling thread, one per mode, freed when the thread ends.
// The memory manager's own per-thread state is made by the first getmem,
// before the owner below, so it is still there when the owner frees.
struct Rings {
  Ring unicode;
  Ring legacy;
};
thread_local Rings* t_rings = nullptr;
struct RingsOwner {
  ~RingsOwner() {
    if (t_rings == nullptr) return;
    t_rings->~Rings();
    freemem(t_rings);
    t_rings = nullptr;
  }
};
thread_local RingsOwner t_rings_owner;

Rings* rings() {
  if (t_rings == nullptr) {
    void* block = getmem(sizeof(Rings));
    if (block == nullptr) return nullptr;
    t_rings = new (block) Rings;
    (void)&t_rings_owner;
  }
  return t_rings;
}

// Appends n bytes to the result unless that would pass its maximum.
bool append(Buffer& b, const char* bytes, size_t n) {
  if (b.length + n + 1 > kMaxResult) return false;
  if (!b.reserve(b.length + n + 1)) return false;
  std::memcpy(b.data + b.length, bytes, n);
  b.length += n;
  return true;
}

void terminate(Buffer& b) {
  if (b.reserve(b.length + 1)) {
    b.data[b.length] = 0;
  } else if (b.length > 0) {
    b.data[b.length - 1] = 0;  // the terminator takes the last byte
  }
}

char* deliver(char* dst, Buffer& b) {
  if (b.data == nullptr && !b.reserve(1)) return nullptr;
  if (dst == nullptr) return b.data;
  std::memcpy(dst, b.data, std::strlen(b.data) + 1);
  return dst;
}

// ---- Unicode mode: the run time's printf engine into the slot ---------------

size_t sink_write(void* ctx, const char* bytes, size_t n) {
  auto* b = static_cast<Buffer*>(ctx);
  size_t room = kMaxResult - 1 - b->length;
  if (n > room) n = room;
  if (n > 0 && append(*b, bytes, n)) return n;
  return 0;
}
int sink_finish(void*) { return 0; }
constexpr btk_sink_ops kSink = {sink_write, sink_finish, nullptr, nullptr};

char* unicode_vsprintf(char* dst, const char* format, va_list args) {
  Rings* r = rings();
  if (r == nullptr) return nullptr;
  Slot& slot = r->unicode.next();
  slot.result.length = 0;
  btk_printf_stream_low(&slot.result, &kSink, format, args);
  terminate(slot.result);
  return deliver(dst, slot.result);
}

// ---- legacy engine ----------------------------------------------------------

struct ConversionRow {
  const char* conv;
  const char* replacement;  // null: the specifier as the format wrote it
  fmt_arg_kind kind;
};

// The C library here reads 64-bit values with "ll", not "I64".
constexpr ConversionRow kConversions[] = {
    {"I64d", "lld", FMT_ARG_INT64}, {"I64i", "lli", FMT_ARG_INT64},
    {"I64o", "llo", FMT_ARG_INT64}, {"I64u", "llu", FMT_ARG_INT64},
    {"I64x", "llx", FMT_ARG_INT64}, {"ld", nullptr, FMT_ARG_LONG},
    {"li", nullptr, FMT_ARG_LONG},  {"lo", nullptr, FMT_ARG_LONG},
    {"lu", nullptr, FMT_ARG_LONG},  {"lx", nullptr, FMT_ARG_LONG},
    {"lld", "lld", FMT_ARG_INT64},  {"lli", "lli", FMT_ARG_INT64},
    {"llo", "llo", FMT_ARG_INT64},  {"llu", "llu", FMT_ARG_INT64},
    {"llx", "llx", FMT_ARG_INT64},  {"hd", nullptr, FMT_ARG_INT32},
    {"hi", nullptr, FMT_ARG_INT32}, {"ho", nullptr, FMT_ARG_INT32},
    {"hu", nullptr, FMT_ARG_INT32}, {"hx", nullptr, FMT_ARG_INT32},
    {"pd", "s", FMT_ARG_PATH},      {"pf", "s", FMT_ARG_PATH},
    {"d", nullptr, FMT_ARG_INT32},  {"f", nullptr, FMT_ARG_DOUBLE},
    {"lf", nullptr, FMT_ARG_DOUBLE}, {"s", nullptr, FMT_ARG_STRING},
    {"ws", "s", FMT_ARG_WSTRING},   {"S", "s", FMT_ARG_WSTRING},
    {"e", nullptr, FMT_ARG_DOUBLE}, {"le", nullptr, FMT_ARG_DOUBLE},
    {"g", nullptr, FMT_ARG_DOUBLE}, {"lg", nullptr, FMT_ARG_DOUBLE},
    {"c", nullptr, FMT_ARG_INT32},  {"i", nullptr, FMT_ARG_INT32},
    {"o", nullptr, FMT_ARG_INT32},  {"u", nullptr, FMT_ARG_INT32},
    {"x", nullptr, FMT_ARG_INT32},  {"p", nullptr, FMT_ARG_POINTER},
};
static_assert(std::size(kConversions) == 38);

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

bool iprefix(const char* row, const char* text) {
  for (; *row != 0; ++row, ++text)
    if (*text == 0 || lower(*row) != lower(*text)) return false;
  return true;
}

// Formats one value with the C library into the field buffer. The
// conversion was parsed from the caller's format and its argument type
// chosen from it, so the compiler has nothing left to check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
bool print_field(Buffer& field, const char* conv, T value) {
  int n = std::snprintf(nullptr, 0, conv, value);
  if (n < 0 || !field.reserve(static_cast<size_t>(n) + 1)) return false;
  std::snprintf(field.data, field.capacity, conv, value);
  field.length = static_cast<size_t>(n);
  return true;
}
#pragma GCC diagnostic pop

// The field width the conversion asks for (0 when none).
int field_width(const char* conv) {
  const char* p = conv + 1;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
  return std::atoi(p);
}

// A three-digit exponent that starts with 0 loses that 0, the field width
// kept by one blank.
void fix_exponent(Buffer& field, const char* conv) {
  if (std::strpbrk(conv, "eEg") == nullptr && std::strchr(conv, 'G') == nullptr) return;
  char* text = field.data;
  char* e = std::strpbrk(text, "eE");
  if (e == nullptr || (e[1] != '+' && e[1] != '-')) return;
  char* digits = e + 2;
  size_t nd = std::strspn(digits, "0123456789");
  if (nd != 3 || digits[0] != '0') return;
  std::memmove(digits, digits + 1, std::strlen(digits + 1) + 1);
  field.length -= 1;
  if (static_cast<int>(field.length) < field_width(conv)) {
    if (std::strchr(conv, '-') != nullptr) {
      field.data[field.length++] = ' ';
      field.data[field.length] = 0;
    } else {
      std::memmove(field.data + 1, field.data, field.length + 1);
      field.data[0] = ' ';
      field.length += 1;
    }
  }
}

// Cuts native text to the conversion's precision in bytes, at a character
// boundary, keeping at least the first character.
void precision_cut(char* text, const char* conv, int unicode_mode) {
  const char* dot = std::strchr(conv, '.');
  if (dot == nullptr) return;
  const size_t limit = static_cast<size_t>(std::atoi(dot + 1));
  if (std::strlen(text) <= limit) return;
  size_t pos = 0;
  bool first = true;
  while (text[pos] != 0) {
    size_t len = static_cast<size_t>(fmt_char_length(static_cast<unsigned char>(text[pos]), unicode_mode));
    if (!first && pos + len > limit) break;
    for (size_t i = 1; i < len; ++i)
      if (text[pos + i] == 0) len = i;
    pos += len;
    first = false;
  }
  text[pos] = 0;
}

char* legacy_vsprintf(char* dst, const char* format, va_list args) {
  Rings* r = rings();
  if (r == nullptr) return nullptr;
  Slot& slot = r->legacy.next();
  Buffer& result = slot.result;
  result.length = 0;
  if (!result.reserve(300) || !slot.field.reserve(500) || !slot.wide.reserve(500)) return nullptr;
  const char* f = format;
  while (*f != 0) {
    if (*f != '%') {
      size_t len = static_cast<size_t>(fmt_char_length(static_cast<unsigned char>(*f), 0));
      for (size_t i = 1; i < len; ++i)
        if (f[i] == 0) len = i;
      if (!append(result, f, len)) break;
      f += len;
      continue;
    }
    if (f[1] == '%') {
      if (!append(result, "%", 1)) break;
      f += 2;
      continue;
    }
    char conv[128];
    int consumed = 0;
    int stars = 0;
    int kind = parse_conver_spec(f, conv, &consumed, &stars);
    if (kind == FMT_ARG_INVALID) return nullptr;
    f += consumed;
    // Each '*' becomes the next int argument.
    for (int s = 0; s < stars; ++s) {
      char* star = std::strchr(conv, '*');
      if (star == nullptr) break;
      *star = 0;
      std::string rebuilt = std::string(conv) + std::to_string(va_arg(args, int)) + (star + 1);
      if (rebuilt.size() >= sizeof conv) rebuilt.resize(sizeof conv - 1);  // a format of many stars is cut
      std::memcpy(conv, rebuilt.c_str(), rebuilt.size() + 1);
    }
    Buffer& field = slot.field;
    bool ok = true;
    switch (kind) {
      case FMT_ARG_INT32: ok = print_field(field, conv, va_arg(args, int)); break;
      case FMT_ARG_LONG: ok = print_field(field, conv, va_arg(args, long)); break;
      case FMT_ARG_INT64: ok = print_field(field, conv, va_arg(args, long long)); break;
      case FMT_ARG_POINTER: ok = print_field(field, conv, va_arg(args, void*)); break;
      case FMT_ARG_DOUBLE: {
        double v = va_arg(args, double);
        if (std::fabs(v) < 1e-30) v = 0;
        ok = print_field(field, conv, v);
        if (ok) fix_exponent(field, conv);
        break;
      }
      case FMT_ARG_STRING: ok = print_field(field, conv, va_arg(args, const char*)); break;
      case FMT_ARG_WSTRING: {
        const WCHAR* w = va_arg(args, const WCHAR*);
        if (w == nullptr) {
          ok = print_field(field, conv, static_cast<const char*>(nullptr));
          break;
        }
        size_t n = 0;
        while (w[n] != 0) ++n;
        ok = slot.wide.reserve(4 * n + 1);
        if (!ok) break;
        if (wstr_to_str(slot.wide.data, w) == nullptr) slot.wide.data[0] = 0;
        precision_cut(slot.wide.data, conv, 0);
        ok = print_field(field, conv, static_cast<const char*>(slot.wide.data));
        break;
      }
      case FMT_ARG_PATH: {
        const char* path = va_arg(args, const char*);
        std::string converted = path != nullptr ? path : "";
        for (char& c : converted)
          if (c == '/' || c == '|') c = '\\';
        ok = print_field(field, conv, converted.c_str());
        break;
      }
      default: ok = false; break;
    }
    if (!ok || !append(result, field.data, field.length)) break;
  }
  terminate(result);
  return deliver(dst, result);
}

}  // namespace

int fmt_char_length(unsigned char b, int unicode_mode) {
  if (b < 0x80) return 1;
  if (unicode_mode) return b >= 0xE0 ? 3 : 2;
  return b == 0x8F ? 3 : 2;
}

int parse_conver_spec(const char* format, char* conv, int* consumed, int* stars) {
  const char* p = format;
  int n = 0;
  int star_count = 0;
  conv[n++] = *p++;  // '%'
  while (*p != 0 && !is_letter(*p) && n < 40) {
    if (*p == '*') ++star_count;
    conv[n++] = *p++;
  }
  const ConversionRow* found = nullptr;
  size_t matched = 0;
  if (*p == 'S') {
    found = &kConversions[27];
    matched = 1;
  } else {
    for (const ConversionRow& row : kConversions) {
      if (iprefix(row.conv, p)) {
        found = &row;
        matched = std::strlen(row.conv);
        break;
      }
    }
  }
  if (found == nullptr) {
    conv[n] = 0;
    btk_abort("Invalid printf specifier!", "parse_conver_spec", __FILE__, __LINE__);
    return FMT_ARG_INVALID;
  }
  if (found->replacement != nullptr) {
    std::strcpy(conv + n, found->replacement);
  } else {
    std::memcpy(conv + n, p, matched);
    conv[n + matched] = 0;
  }
  if (consumed != nullptr) *consumed = static_cast<int>(p - format + static_cast<ptrdiff_t>(matched));
  if (stars != nullptr) *stars = star_count;
  return found->kind;
}

char* fmt_vsprintf(char* dst, const char* format, va_list args) {
  if (format == nullptr) return nullptr;
  if (ctw_unicode_mode()) return unicode_vsprintf(dst, format, args);
  va_list copy;
  va_copy(copy, args);
  char* r = legacy_vsprintf(dst, format, copy);
  va_end(copy);
  return r;
}

char* fmt_sprintf(char* dst, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* r = fmt_vsprintf(dst, format, args);
  va_end(args);
  return r;
}

int fmt_swprintf(WCHAR* dst, const char* format, ...) {
  WCHAR local[512];
  WCHAR* wide = local;
  WCHAR* allocated = nullptr;
  int rc = btk_native_to_wide(local, 512, nullptr, format, -1);
  if (rc == 68) {
    int len = 0;
    rc = btk_utf8_to_wide_alloc(&allocated, &len, format, -1);
    wide = allocated;
  }
  if (rc != 0 || wide == nullptr) {
    freemem(allocated);
    return -1;
  }
  va_list args;
  va_start(args, format);
  int n = btk_vswprintf(dst, static_cast<size_t>(-1), wide, args);
  va_end(args);
  freemem(allocated);
  return n;
}

int fmt_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = fmt_vsprintf(nullptr, format, args);
  va_end(args);
  if (text == nullptr) return 0;
  char* copy = btk_strdup(text);
  if (copy == nullptr) return 0;
  int n = static_cast<int>(std::strlen(copy));
  ctw_message("%s", copy);
  freemem(copy);
  return n;
}
