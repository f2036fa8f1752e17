// The text form of values: quoted texts, numbers and arrays, and the codec
// table that picks a reader and a writer by element kind.
#include "uiresources/valtext.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "uikernel/uimsg.h"

namespace {

// Characters a writer may put on one physical line before it breaks.
constexpr int kLineWidth = 78;
constexpr int kTokenStep = 64;

bool vt_is_space(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

WCHAR* vt_dup(const std::u16string& text) {
  auto* out = static_cast<WCHAR*>(getmem((text.size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
  out[text.size()] = 0;
  return out;
}

size_t vt_wlen(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

const WCHAR* vt_skip_space(const WCHAR* p) {
  while (vt_is_space(*p)) ++p;
  return p;
}

const WCHAR* vt_skip_token(const WCHAR* p) {
  while (*p != 0 && !vt_is_space(*p)) ++p;
  return vt_skip_space(p);
}

// The ASCII characters of the token under p (a number has no others).
std::string vt_token_ascii(const WCHAR* p) {
  std::string out;
  while (*p != 0 && !vt_is_space(*p) && *p < 0x80) out.push_back(static_cast<char>(*p++));
  return out;
}

// ---- Narrow and wide --------------------------------------------------------

bool vt_converts(const char* text, int length) {
  if (length == 0) return true;
  return btk_native_to_wide_alloc(nullptr, nullptr, text, length) == 0;
}

// Length of the longest prefix of a well-formed UTF-8 text: the candidate for
// the longest convertible prefix, checked with the converter itself.
int vt_utf8_valid_prefix(const unsigned char* s, int length) {
  int i = 0;
  while (i < length) {
    const unsigned char b = s[i];
    int n = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, min = 0x10000;
    } else {
      return i;
    }
    if (i + n >= length) return i;
    uint32_t cp = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += n + 1;
  }
  return i;
}

std::u16string vt_widen(const char* text, int length) {
  std::u16string out;
  if (length == 0) return out;
  WCHAR* wide = nullptr;
  int used = 0;
  if (btk_native_to_wide_alloc(&wide, &used, text, length) == 0 && wide != nullptr) {
    out.assign(wide, static_cast<size_t>(used));
  }
  freemem(wide);
  return out;
}

void vt_append_narrow(std::string& out, const WCHAR* text, size_t length) {
  // Converted in runs: a lone surrogate has no native form and is dropped.
  size_t start = 0;
  while (start < length) {
    size_t end = start;
    while (end < length) {
      const WCHAR c = text[end];
      if (c >= 0xD800 && c <= 0xDBFF && end + 1 < length && text[end + 1] >= 0xDC00 && text[end + 1] <= 0xDFFF) {
        end += 2;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        break;
      } else {
        ++end;
      }
    }
    if (end > start) {
      char* narrow = nullptr;
      int used = 0;
      if (btk_wide_to_native_alloc(&narrow, &used, text + start, static_cast<int>(end - start)) == 0 &&
          narrow != nullptr) {
        out.append(narrow, static_cast<size_t>(used));
      }
      freemem(narrow);
    }
    start = end + 1;
  }
}

// ---- Quoted text --------------------------------------------------------------

void vt_quote(std::u16string& out, const WCHAR* text) {
  out += u" `";
  int column = 2;
  if (text != nullptr) {
    for (const WCHAR* p = text; *p != 0; ++p) {
      const WCHAR c = *p;
      // A surrogate pair is one character: a break never falls between its halves.
      const bool pair = c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF;
      const bool escaped = c == u'\n' || c == 26 || c == u'"' || c == u'\\' || c == u'`';
      int width = escaped ? 2 : 1;
      bool bang = false;
      if (column + width >= kLineWidth + 1) {
        out += u"\\\n";
        column = 0;
        if (c == u'!') bang = true, width = 2;
      }
      column += width;
      if (bang) {
        out += u"\\!";
      } else if (c == u'\n') {
        out += u"\\n";
      } else if (c == 26) {
        out += u"\\z";
      } else {
        if (escaped) out += u'\\';
        out += c;
        if (pair) out += *++p;
      }
    }
  }
  out += u'`';
}

std::u16string vt_ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != 0; ++p) out += static_cast<WCHAR>(static_cast<unsigned char>(*p));
  return out;
}

std::u16string vt_int_number(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, " %d", value);
  return vt_ascii(buffer);
}

std::u16string vt_real_number(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, " %lf", value);
  return vt_ascii(buffer);
}

// Array text: the count, then each element's text, with a break before an
// element that would carry the piece past the line width.
template <typename Element>
WCHAR* vt_write_array(const Element* values, int count, std::u16string (*element)(const Element&)) {
  if (count < 0 || (count > 0 && values == nullptr)) count = 0;
  std::u16string out = vt_int_number(count);
  size_t piece = out.size();
  for (int i = 0; i < count; ++i) {
    std::u16string text = element(values[i]);
    if (piece + text.size() > kLineWidth) {
      out += u"\\\n";
      piece = 0;
    }
    out += text;
    piece += text.size();
  }
  return vt_dup(out);
}

std::u16string vt_int_text(const int& v) { return vt_int_number(v); }
std::u16string vt_real_text(const double& v) { return vt_real_number(v); }
std::u16string vt_wstr_text(const WCHAR* const& v) {
  std::u16string out;
  vt_quote(out, v);
  return out;
}

std::u16string vt_str_text(const char* const& v) {
  WCHAR* text = _ui_parser_write_str(v);
  std::u16string out = text != nullptr ? std::u16string(text) : std::u16string();
  freemem(text);
  return out;
}

// ---- Array readers ----------------------------------------------------------

constexpr const char* kArrayReader = "_ui_parser_build_read_array";

// Reads the count and sizes the block. Every element takes at least two
// characters of the text (one for the last), so a count beyond that cannot be
// met: the block is never larger than the text can fill.
template <typename Element>
int vt_read_array(const WCHAR** cursor, Element** out, int (*element)(const WCHAR**, Element*),
                  void (*release)(Element*, int)) {
  const WCHAR* p = *cursor;
  int count = 0;
  if (_ui_parser_read_int(&p, &count) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to read count of entries in array", kArrayReader);
    return -1;
  }
  if (count < 0) count = 0;
  const size_t left = vt_wlen(p);
  const size_t room = left / 2 + 1;
  const size_t capacity = static_cast<size_t>(count) < room ? static_cast<size_t>(count) : room;
  Element* block = nullptr;
  if (capacity > 0) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(capacity, sizeof(Element), &bytes)) return -1;
    block = static_cast<Element*>(getmem_null(bytes));
    if (block == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to allocate memory", kArrayReader);
      return -1;
    }
    std::memset(static_cast<void*>(block), 0, bytes);
  }
  int read = 0;
  for (; read < count; ++read) {
    const WCHAR* at = vt_skip_space(p);
    if (*at == 0 || static_cast<size_t>(read) >= capacity) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: premature end of array, read %d, expected %d", kArrayReader,
                    read, count);
      release(block, read);
      return -1;
    }
    if (element(&p, &block[read]) != 1) {
      release(block, read);
      return -1;
    }
  }
  *cursor = vt_skip_space(p);
  *out = block;
  return count;
}

template <typename Element>
void vt_release_plain(Element* block, int) {
  freemem(block);
}

template <typename Text>
void vt_release_texts(Text* block, int count) {
  if (block == nullptr) return;
  for (int i = 0; i < count; ++i) freemem(block[i]);
  freemem(block);
}

// ---- Codec table ------------------------------------------------------------

int vt_r_int(const WCHAR** c, void* o) { return _ui_parser_read_int(c, static_cast<int*>(o)); }
int vt_r_real(const WCHAR** c, void* o) { return _ui_parser_read_real(c, static_cast<double*>(o)); }
int vt_r_str(const WCHAR** c, void* o) { return _ui_parser_read_str(c, static_cast<char**>(o)); }
int vt_r_wstr(const WCHAR** c, void* o) { return _ui_parser_read_wstr(c, static_cast<WCHAR**>(o)); }
int vt_r_ints(const WCHAR** c, void* o) { return _ui_parser_read_int_array(c, static_cast<int**>(o)); }
int vt_r_reals(const WCHAR** c, void* o) { return _ui_parser_read_real_array(c, static_cast<double**>(o)); }
int vt_r_strs(const WCHAR** c, void* o) { return _ui_parser_read_str_array(c, static_cast<char***>(o)); }
int vt_r_wstrs(const WCHAR** c, void* o) { return _ui_parser_read_wstr_array(c, static_cast<WCHAR***>(o)); }

WCHAR* vt_w_int(const void* v, int) { return _ui_parser_write_int(*static_cast<const int*>(v)); }
WCHAR* vt_w_real(const void* v, int) { return _ui_parser_write_real(*static_cast<const double*>(v)); }
WCHAR* vt_w_str(const void* v, int) { return _ui_parser_write_str(static_cast<const char*>(v)); }
WCHAR* vt_w_wstr(const void* v, int) { return _ui_parser_write_wstr(static_cast<const WCHAR*>(v)); }
WCHAR* vt_w_ints(const void* v, int n) { return _ui_parser_write_int_array(static_cast<const int*>(v), n); }
WCHAR* vt_w_reals(const void* v, int n) {
  return _ui_parser_write_real_array(static_cast<const double*>(v), n);
}
WCHAR* vt_w_strs(const void* v, int n) {
  return _ui_parser_write_str_array(static_cast<const char* const*>(v), n);
}
WCHAR* vt_w_wstrs(const void* v, int n) {
  return _ui_parser_write_wstr_array(static_cast<const WCHAR* const*>(v), n);
}

const ui_value_codec kCodecs[] = {
    {UI_KIND_INT1, vt_r_int, vt_w_int},
    {UI_KIND_INT8, vt_r_int, vt_w_int},
    {UI_KIND_INT16, vt_r_int, vt_w_int},
    {UI_KIND_INT32, vt_r_int, vt_w_int},
    {UI_KIND_FLOAT, vt_r_real, vt_w_real},
    {UI_KIND_ASCII, vt_r_str, vt_w_str},
    {UI_KIND_WCHAR, vt_r_wstr, vt_w_wstr},
    {UI_KIND_ARRAY | UI_KIND_INT1, vt_r_ints, vt_w_ints},
    {UI_KIND_ARRAY | UI_KIND_INT8, vt_r_ints, vt_w_ints},
    {UI_KIND_ARRAY | UI_KIND_INT16, vt_r_ints, vt_w_ints},
    {UI_KIND_ARRAY | UI_KIND_INT32, vt_r_ints, vt_w_ints},
    {UI_KIND_ARRAY | UI_KIND_FLOAT, vt_r_reals, vt_w_reals},
    {UI_KIND_ARRAY | UI_KIND_ASCII, vt_r_strs, vt_w_strs},
    {UI_KIND_ARRAY | UI_KIND_WCHAR, vt_r_wstrs, vt_w_wstrs},
};

}  // namespace

const ui_value_codec* _ui_value_codec(int kind) {
  for (const ui_value_codec& codec : kCodecs) {
    if (codec.kind == kind) return &codec;
  }
  return nullptr;
}

// ---- Readers ----------------------------------------------------------------

int _ui_parser_read_wstr(const WCHAR** cursor, WCHAR** out) {
  size_t capacity = kTokenStep;
  auto* buffer = static_cast<WCHAR*>(getmem_null(capacity * sizeof(WCHAR)));
  if (buffer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to allocate memory", "_ui_parser_read_wstr");
    return -1;
  }
  size_t stored = 0;
  const auto store = [&](WCHAR c) {
    if (stored + 1 >= capacity) {
      // Grows by half its size (a multiple of the step): long tokens stay linear.
      const size_t grown = capacity + (capacity / 2 / kTokenStep + 1) * kTokenStep;
      auto* bigger = static_cast<WCHAR*>(relocmem(buffer, grown * sizeof(WCHAR)));
      if (bigger == nullptr) return false;
      buffer = bigger;
      capacity = grown;
    }
    buffer[stored++] = c;
    return true;
  };
  const WCHAR* p = *cursor;
  bool quoted = false;
  bool escaped = false;
  for (;;) {
    const WCHAR c = *p;
    if (c == 0) {
      freemem(buffer);
      return -1;
    }
    if (escaped) {
      escaped = false;
      if (!vt_is_space(c)) {
        if (!store(c == u'n' ? u'\n' : c == u'z' ? WCHAR{26} : c)) break;
        ++p;
        continue;
      }
      // An escaped blank is plain white space.
    } else if (c == u'\\') {
      escaped = true;
      ++p;
      continue;
    } else if (c == u'"' || c == u'`') {
      ++p;
      if (quoted) break;
      quoted = true;
      continue;
    }
    if (vt_is_space(c) && !quoted) {
      if (stored > 0) break;
      ++p;
      continue;
    }
    if (!store(c)) break;
    ++p;
  }
  buffer[stored] = 0;
  *cursor = vt_skip_space(p);
  *out = buffer;
  return 1;
}

int _ui_parser_read_str(const WCHAR** cursor, char** out) {
  WCHAR* wide = nullptr;
  const int result = _ui_parser_read_wstr(cursor, &wide);
  if (result != 1) return result;
  *out = _ui_parser_wide_to_narrow(wide);
  freemem(wide);
  return 1;
}

int _ui_parser_read_int(const WCHAR** cursor, int* out) {
  const WCHAR* p = vt_skip_space(*cursor);
  if (*p == 0) return -1;
  *out = 0;
  const WCHAR* q = p;
  bool negative = false;
  if (*q == u'+' || *q == u'-') negative = *q++ == u'-';
  int64_t value = 0;
  bool fits = true;
  for (; *q >= u'0' && *q <= u'9'; ++q) {
    value = value * 10 + (*q - u'0');
    if (value > int64_t{INT32_MAX} + 1) fits = false, value = int64_t{INT32_MAX} + 2;
  }
  if (negative) value = -value;
  *cursor = vt_skip_token(p);
  if (!fits || value > INT32_MAX || value < INT32_MIN) return 0;
  *out = static_cast<int>(value);
  return 1;
}

int _ui_parser_read_real(const WCHAR** cursor, double* out) {
  const WCHAR* p = vt_skip_space(*cursor);
  if (*p == 0) return -1;
  *out = 0;
  const std::string token = vt_token_ascii(p);
  *cursor = vt_skip_token(p);
  if (token.empty()) return 1;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(token.c_str(), &end);
  if (end == token.c_str()) return 1;
  if (!std::isfinite(value)) return 0;
  *out = value;
  return 1;
}

int _ui_parser_read_int_array(const WCHAR** cursor, int** out) {
  return vt_read_array<int>(cursor, out, _ui_parser_read_int, vt_release_plain<int>);
}

int _ui_parser_read_real_array(const WCHAR** cursor, double** out) {
  return vt_read_array<double>(cursor, out, _ui_parser_read_real, vt_release_plain<double>);
}

int _ui_parser_read_str_array(const WCHAR** cursor, char*** out) {
  return vt_read_array<char*>(cursor, out, _ui_parser_read_str, vt_release_texts<char*>);
}

int _ui_parser_read_wstr_array(const WCHAR** cursor, WCHAR*** out) {
  return vt_read_array<WCHAR*>(cursor, out, _ui_parser_read_wstr, vt_release_texts<WCHAR*>);
}

void _ui_parser_free_array(int kind, void* array, int count) {
  if (array == nullptr) return;
  const int base = kind & ~UI_KIND_ARRAY;
  if (base == UI_KIND_ASCII || base == UI_KIND_WCHAR) {
    void** texts = static_cast<void**>(array);
    for (int i = 0; i < count; ++i) freemem(texts[i]);
  }
  freemem(array);
}

// ---- Writers ----------------------------------------------------------------

WCHAR* _ui_parser_write_wstr(const WCHAR* text) {
  std::u16string out;
  vt_quote(out, text);
  return vt_dup(out);
}

WCHAR* _ui_parser_narrow_to_wide(const char* text, int* invalid) {
  if (invalid != nullptr) *invalid = 0;
  if (text == nullptr) text = "";
  const int length = static_cast<int>(std::strlen(text));
  if (vt_converts(text, length)) return vt_dup(vt_widen(text, length));
  if (invalid != nullptr) *invalid = 1;
  int prefix = vt_utf8_valid_prefix(reinterpret_cast<const unsigned char*>(text), length);
  while (prefix > 0 && !vt_converts(text, prefix)) --prefix;
  std::u16string out = vt_widen(text, prefix);
  out += UI_STRAY_BYTES_MARK;
  for (int i = prefix; i < length; ++i) out += static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
  return vt_dup(out);
}

char* _ui_parser_wide_to_narrow(const WCHAR* text) {
  std::string out;
  if (text != nullptr) {
    size_t mark = 0;
    while (text[mark] != 0 && text[mark] != UI_STRAY_BYTES_MARK) ++mark;
    vt_append_narrow(out, text, mark);
    if (text[mark] != 0) {
      for (const WCHAR* p = text + mark + 1; *p != 0; ++p) out += static_cast<char>(*p & 0xFF);
    }
  }
  auto* result = static_cast<char*>(getmem(out.size() + 1));
  if (result == nullptr) return nullptr;
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

char* _ui_parser_wide_to_native(const WCHAR* text) {
  std::string out;
  if (text != nullptr) vt_append_narrow(out, text, vt_wlen(text));
  auto* result = static_cast<char*>(getmem(out.size() + 1));
  if (result == nullptr) return nullptr;
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

WCHAR* _ui_parser_write_str(const char* text) {
  int invalid = 0;
  WCHAR* wide = _ui_parser_narrow_to_wide(text, &invalid);
  if (wide == nullptr) return nullptr;
  if (invalid) {
    size_t mark = 0;
    while (wide[mark] != UI_STRAY_BYTES_MARK) ++mark;
    std::string prefix;
    vt_append_narrow(prefix, wide, mark);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Found invalid text string: %s", "_ui_parser_write_str",
                  prefix.c_str());
    dbg_err_crash("_ui_parser_write_str", "Found invalid text string: %s", prefix.c_str());
  }
  WCHAR* out = _ui_parser_write_wstr(wide);
  freemem(wide);
  return out;
}

WCHAR* _ui_parser_write_int(int value) { return vt_dup(vt_int_text(value)); }

WCHAR* _ui_parser_write_real(double value) { return vt_dup(vt_real_text(value)); }

WCHAR* _ui_parser_write_int_array(const int* values, int count) {
  return vt_write_array<int>(values, count, vt_int_text);
}

WCHAR* _ui_parser_write_real_array(const double* values, int count) {
  return vt_write_array<double>(values, count, vt_real_text);
}

WCHAR* _ui_parser_write_str_array(const char* const* values, int count) {
  return vt_write_array<const char*>(values, count, vt_str_text);
}

WCHAR* _ui_parser_write_wstr_array(const WCHAR* const* values, int count) {
  return vt_write_array<const WCHAR*>(values, count, vt_wstr_text);
}

int _ui_trail_read_value_by_type(const WCHAR** cursor, int kind, void* out) {
  const ui_value_codec* codec = _ui_value_codec(kind);
  if (codec == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Unknown data type, %d", "_ui_trail_read_value_by_type", kind);
    return -1;
  }
  const int result = codec->reader(cursor, out);
  const bool array = (kind & UI_KIND_ARRAY) != 0;
  if (result < 0 || (!array && result != 1)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Error reading value of type <%d>", "_ui_trail_read_value_by_type",
                  kind);
  }
  return result;
}
