// Conversion of the shared string between its two widths, its stream
// operators and the functions on plain native text.
#include <cstdint>
#include <istream>
#include <locale>
#include <ostream>

#include "btkstring_internal.h"
#include "rtlcore/rtlcore.h"

namespace {

// Moves text between the string's narrow and wide forms, and reads, writes, splits and converts
// plain zero-terminated text. Assignment between widths ends in AssignConverted, which measures
// the source, converts short text in a stack buffer and long text in a fresh string, and touches
// the target only once the source has been read. Text that does not convert leaves an empty string
// there, while the two buffer converters at the end drop or replace single characters instead.
constexpr size_t kInline = 8192;
constexpr size_t kLimit = 16777216;

}  // namespace

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::operator=(const Other& other) {
  // Passes the raw pointer, so a null string arrives as null and makes the target null, not empty.
  return AssignConverted(other.text_);
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::AssignConverted(const OtherCh* text) {
  if (text == nullptr) return Assign(nullptr);
  if (*text == 0) {
    SetEmpty();
    return *this;
  }
  const size_t bad = static_cast<size_t>(-1);
  if constexpr (sizeof(Ch) == 1) {
    // Wide to native: up to 4 bytes a unit.
    const size_t units = std::char_traits<char16_t>::length(text);
    // The longest text taken here has 2047 units, at most 8188 bytes, which fits with the
    // terminator.
    if (units * 4 < kInline) {
      char buffer[kInline];
      const size_t n = btk_wcstombs(buffer, text, kInline - 1);
      if (n == bad) {
        SetEmpty();
        return *this;
      }
      return Assign(buffer, static_cast<int>(n));
    }
    // Without a buffer the call only measures. The count leaves out the terminator, hence n + 1 in
    // the second call.
    const size_t n = btk_wcstombs(nullptr, text, 0);
    if (n == bad || n > kLimit) {
      SetEmpty();
      return *this;
    }
    btkStringT result;
    result.Resize(static_cast<int>(n));
    btk_wcstombs(result.text_, text, n + 1);
    result.text_[n] = 0;
    *this = std::move(result);
  } else {
    // Native to wide: at most one unit a byte.
    const size_t bytes = std::strlen(text);
    // At most 8191 bytes give at most 8191 units. The length is passed on, so the buffer needs no
    // terminator.
    if (bytes < kInline) {
      char16_t buffer[kInline];
      const size_t n = btk_mbstowcs(buffer, text, kInline - 1);
      if (n == bad) {
        SetEmpty();
        return *this;
      }
      return Assign(buffer, static_cast<int>(n));
    }
    const size_t n = btk_mbstowcs(nullptr, text, 0);
    if (n == bad || n > kLimit) {
      SetEmpty();
      return *this;
    }
    btkStringT result;
    result.Resize(static_cast<int>(n));
    btk_mbstowcs(result.text_, text, n + 1);
    result.text_[n] = 0;
    *this = std::move(result);
  }
  return *this;
}

template btkString& btkString::operator=(const btkWString&);
template btkWString& btkWString::operator=(const btkString&);
template btkString& btkString::AssignConverted(const char16_t*);
template btkWString& btkWString::AssignConverted(const char*);

// ---- streams ----------------------------------------------------------------

std::istream& operator>>(std::istream& in, btkString& s) {
  btkString word;
  std::istream::sentry ready(in);  // skips leading whitespace
  if (ready) {
    const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    std::streambuf* buffer = in.rdbuf();
    char chunk[kInline + 1];
    size_t n = 0;
    bool any = false;
    // Peeks before consuming, so the space that ends the word stays in the stream for the next
    // read.
    for (int c = buffer->sgetc();; c = buffer->snextc()) {
      if (c == std::char_traits<char>::eof()) {
        in.setstate(std::ios::eofbit);
        break;
      }
      const char ch = static_cast<char>(c);
      if (ctype.is(std::ctype_base::space, ch)) break;
      chunk[n++] = ch;
      any = true;
      if (n == kInline) {
        chunk[n] = 0;
        word.Append(chunk);
        n = 0;
      }
    }
    chunk[n] = 0;
    word.Append(chunk);
    if (!any) in.setstate(std::ios::failbit);
  }
  // The whole word is read, so a multibyte character is never cut; text
  // that still does not convert is no word.
  if (in.fail() || (!word.IsEmpty() && btk_mbstowcs(nullptr, word.Text(), 0) == static_cast<size_t>(-1)))
    s = btk_empty_string();
  else
    s = word;
  return in;
}

std::ostream& operator<<(std::ostream& out, const btkString& s) { return out << s.Text(); }

// ---- plain text -------------------------------------------------------------

int btk_native_char_count(const char* text) {
  // The address is tested before anything is read: a value under 256 counts as no text, like null.
  if (text == nullptr || reinterpret_cast<uintptr_t>(text) < 256 || *text == 0) return 0;
  const size_t n = btk_mbstowcs(nullptr, text, 0);
  return n == static_cast<size_t>(-1) ? 0 : static_cast<int>(n);
}

// The caller owns the copy, which comes from btk_alloc; a failed allocation gives null.
char* btk_text_dup(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(btk_alloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// Takes the next text from zero-terminated texts laid end to end. With "ab\0c\0" and 5 remaining,
// the calls yield "ab" leaving 2, "c" leaving 0, then false. An unterminated tail also gives false
// and moves nothing.
bool btk_next_packed_string(const char** cursor, int* remaining, const char** text) {
  if (*remaining <= 0) return false;
  const void* end = std::memchr(*cursor, 0, static_cast<size_t>(*remaining));
  if (end == nullptr) return false;
  const int used = static_cast<int>(static_cast<const char*>(end) - *cursor) + 1;
  *text = *cursor;
  *cursor += used;
  *remaining -= used;
  return true;
}

// The result counts the terminator; out must have room for one unit per byte of text plus one.
int btk_ansi_to_wide(const char* text, char16_t* out) {
  int written = 0;
  for (const char* p = text; *p != 0;) {
    size_t want = btk_mbclen(p);
    if (want < 1) want = 1;
    size_t have = 0;
    while (have < want && p[have] != 0) ++have;
    WCHAR unit = 0;
    // A character cut by the end of the text does not convert.
    const int used = have == want ? btk_mbtowc(&unit, p, want) : -1;
    if (used > 0) {
      out[written++] = unit;
      p += used;
    } else {
      // Drops the character. At least one byte was counted, so the loop advances.
      p += have;
    }
  }
  out[written++] = 0;
  return written;
}

// Converts each unit on its own. Allow out 4 bytes a unit plus the terminator, which the result
// includes.
int btk_wide_to_ansi(char* out, const char16_t* text) {
  int written = 0;
  for (const char16_t* p = text; *p != 0; ++p) {
    char bytes[16];
    const int n = btk_wctomb(bytes, *p);
    if (n <= 0 || n > 4) {
      out[written++] = ' ';
    } else {
      std::memcpy(out + written, bytes, static_cast<size_t>(n));
      written += n;
    }
  }
  out[written++] = 0;
  return written;
}
