// btkString: the base library's shared string.
//
// A string is one pointer to zero-terminated text. The text lives in a
// representation: a header (use count, release function, size in bytes
// including the terminator, the room of the block) immediately followed by the
// characters, so copies share one buffer and only the first change copies it
// (copy on write). Use counts change under the process-wide run-time lock, so
// strings that share a buffer may be copied, assigned and destroyed on
// different threads; one string object must still not be changed by one
// thread while another uses it.
//
// btkString holds native narrow text (UTF-8 here) and counts positions in
// characters through the replaceable rules object btkMBStrFunc::mbsMode;
// btkWString is the same class over 16-bit units (one unit per position).
// Empty texts point at one process-wide shared empty text that is never
// counted or released.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <type_traits>

#include "plat/types.h"

// ---- multibyte text rules ---------------------------------------------------

/// Single-byte text rules: one byte per character. The interface of the rules.
class btkOBSFunc {
 public:
  /// Length in bytes of the character at text (at least 1).
  virtual int CharLength(const char* text);
  /// The characters at a and b compared over the shorter of their lengths.
  virtual int CompareChar(const char* a, const char* b);
  /// Number of characters (wide units the text converts to).
  virtual int CharCount(const char* text);
  virtual int Collate(const char* a, const char* b);
  /// Bytes of the first n characters.
  virtual int ByteCount(const char* text, int n);
  /// Characters in the first n bytes.
  virtual int CharCountN(const char* text, int n);
  virtual char* Upper(char* text);
  virtual char* Lower(char* text);
  /// First occurrence of sub, or null; an empty sub is found at text.
  virtual const char* FindText(const char* text, const char* sub);
  /// Leading run of characters in (Span) or not in (CSpan) set, in bytes.
  virtual int Span(const char* text, const char* set);
  virtual int CSpan(const char* text, const char* set);
  virtual int IsMultibyte();
  virtual ~btkOBSFunc() = default;
};

/// Multibyte rules: the run-time wrapper table's multibyte functions.
class btkMBSFunc : public btkOBSFunc {
 public:
  int CharLength(const char* text) override;
  int CompareChar(const char* a, const char* b) override;
  int CharCount(const char* text) override;
  int Collate(const char* a, const char* b) override;
  int ByteCount(const char* text, int n) override;
  int CharCountN(const char* text, int n) override;
  char* Upper(char* text) override;
  char* Lower(char* text) override;
  const char* FindText(const char* text, const char* sub) override;
  int Span(const char* text, const char* set) override;
  int CSpan(const char* text, const char* set) override;
  int IsMultibyte() override;
};

struct btkMBStrFunc {
  /// The rules in force; the first string constructed installs btkMBSFunc
  /// when it is still null.
  static btkOBSFunc* mbsMode;
};

/// Installs btkMBSFunc into btkMBStrFunc::mbsMode when it is null.
void btk_mbs_mode_create();

// ---- representation ---------------------------------------------------------

struct btkStringRep;
using btkStringReleaseFn = void (*)(btkStringRep* rep);

/// The header in front of the characters.
struct btkStringRep {
  std::atomic<int32_t> uses;   // strings sharing the buffer (1 at creation)
  btkStringReleaseFn release;  // called when the last user lets go
  uint32_t size;               // bytes of text including the terminator
  // Bytes of text the block holds, or 0. Non-zero only while the buffer is
  // private to one string and has the default release: sharing clears it,
  // and the next change of the then private buffer finds it again. So an
  // append that fits the room needs no other test.
  uint32_t room;

  void* Text() { return this + 1; }
  static btkStringRep* Of(const void* text) {
    return const_cast<btkStringRep*>(static_cast<const btkStringRep*>(text) - 1);
  }
};

/// A new representation of bytes bytes: count 1, default release, size and
/// room bytes.
btkStringRep* btk_string_rep_new(uint32_t bytes);
/// The default release function: btk_free of the block.
void btk_string_rep_free(btkStringRep* rep);

// ---- the string -------------------------------------------------------------

/// Flags of the field operations.
constexpr int BTK_FIELD_LEADING = 1;   // empty text before a leading separator is field 0
constexpr int BTK_FIELD_TRAILING = 2;  // empty text after a trailing separator is a field
constexpr int BTK_FIELD_EVERY = 4;     // every separator ends a field (empty fields)
constexpr int BTK_FIELD_STRING = 8;    // the separator is one whole string, not a set

template <class Ch>
class btkStringT {
 public:
  using OtherCh = std::conditional_t<sizeof(Ch) == 1, char16_t, char>;
  using Other = btkStringT<OtherCh>;

  /// Null (empty).
  btkStringT() {
    if constexpr (sizeof(Ch) == 1) {
      if (btkMBStrFunc::mbsMode == nullptr) btk_mbs_mode_create();
    }
  }
  /// A copy of text; null stays null.
  btkStringT(const Ch* text) : btkStringT() { Assign(text); }  // NOLINT: text converts
  /// The first length units of text.
  btkStringT(const Ch* text, int length);
  btkStringT(const btkStringT& other);
  btkStringT(btkStringT&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  /// Converted from the other width; empty when it does not convert.
  explicit btkStringT(const Other& other) : btkStringT() { *this = other; }
  ~btkStringT() { ReleaseRep(); }

  /// As the constructor, then the shared empty text.
  void InitEmpty();
  /// Drops this string's use; the pointer becomes null.
  void Release();
  /// Release when the pointer is not null and not the shared empty text.
  void ReleaseRep() {
    if (text_ != nullptr && !IsSharedEmpty()) Release();
  }

  btkStringT& operator=(const btkStringT& other);
  btkStringT& operator=(btkStringT&& other) noexcept;
  btkStringT& operator=(const Ch* text) { return Assign(text); }
  btkStringT& operator=(const Other& other);
  /// Copies text (null acts as assigning null); text inside this string's
  /// own buffer is handled.
  btkStringT& Assign(const Ch* text);
  /// Inline while a private buffer has room for text from elsewhere (a line
  /// read into the same string again and again); the rest goes through
  /// AssignCopy.
  btkStringT& Assign(const Ch* text, int length) {
    if (Ch* const own = text_; own != nullptr && text != nullptr && length > 0) {
      btkStringRep* rep = btkStringRep::Of(own);
      const size_t bytes = (static_cast<size_t>(length) + 1) * sizeof(Ch);
      // Shared buffers and the shared empty text have no room.
      if (bytes <= rep->room && (text >= own + rep->room / sizeof(Ch) || text + length <= own)) {
        std::memcpy(own, text, bytes - sizeof(Ch));
        own[length] = 0;
        rep->size = static_cast<uint32_t>(bytes);
        return *this;
      }
    }
    return AssignCopy(text, length);
  }
  /// Bytes that must be readable after the text given to AssignPadded.
  static constexpr size_t kCopyPad = 128;
  /// Assign for a text followed by at least kCopyPad readable bytes (a line
  /// in a stream's buffer). A shorter text moves into a private buffer with
  /// room in one step of kCopyPad bytes, whatever its length: lines of
  /// mixed lengths take no branch on it. The buffer gets that room on the
  /// first short text.
  btkStringT& AssignPadded(const Ch* text, int length) {
    if (Ch* const own = text_; own != nullptr && text != nullptr && length > 0 &&
                               static_cast<size_t>(length) * sizeof(Ch) < kCopyPad) {
      btkStringRep* rep = btkStringRep::Of(own);
      if (rep->room >= kCopyPad && (text >= own + kCopyPad / sizeof(Ch) || text + kCopyPad / sizeof(Ch) <= own)) {
        std::memcpy(own, text, kCopyPad);
        own[length] = 0;
        rep->size = static_cast<uint32_t>(length + 1) * sizeof(Ch);
        return *this;
      }
    }
    return AssignPaddedCopy(text, length);
  }
  /// Converts text of the other width (native <-> wide through the run-time
  /// wrapper table); empty when it does not convert.
  btkStringT& AssignConverted(const OtherCh* text);

  /// Copy on write: n bytes including the terminator, private afterwards.
  void MakeUnique(uint32_t n);
  /// Length in units; 0 takes the shared empty text.
  void Resize(int length);

  btkStringT& AppendString(const btkStringT& other);
  btkStringT& Append(const Ch* text);
  /// One unit at the end. Inline while the buffer has room, which only a
  /// private buffer of the default release has (the common case of building
  /// text unit by unit); the rest goes through MakeUnique.
  btkStringT& Append(Ch c) {
    if (Ch* const text = text_; text != nullptr) {
      btkStringRep* rep = btkStringRep::Of(text);
      const uint32_t size = rep->size;
      // Shared buffers and the shared empty text have no room.
      if (size + sizeof(Ch) <= rep->room) {
        Ch* end = text + (size / sizeof(Ch) - 1);
        end[0] = c;
        end[1] = 0;
        rep->size = size + static_cast<uint32_t>(sizeof(Ch));
        return *this;
      }
    }
    return AppendGrowing(c);
  }
  btkStringT& operator+=(const btkStringT& other) { return AppendString(other); }
  btkStringT& operator+=(const Ch* text) { return Append(text); }
  btkStringT& operator+=(Ch c) { return Append(c); }

  /// The text; never null (the empty text for a null string).
  const Ch* Text() const { return text_ != nullptr ? text_ : EmptyText(); }
  /// Writable characters of a private buffer (after MakeUnique or Resize).
  Ch* Buffer() { return text_; }
  /// Length in units, from the header.
  int Length() const { return text_ == nullptr ? 0 : static_cast<int>(Rep()->size / sizeof(Ch)) - 1; }
  bool IsEmpty() const { return text_ == nullptr || text_[0] == 0; }
  /// Strings sharing the buffer; 0 for null and the shared empty text.
  int UseCount() const { return text_ == nullptr || IsSharedEmpty() ? 0 : Rep()->uses.load(); }
  bool IsSharedEmpty() const { return text_ == EmptyText(); }

  bool StartsWith(const Ch* text) const;
  bool EndsWith(const Ch* text) const;
  int CharCount() const;
  /// Character position of the first occurrence, -1 when absent.
  int Find(const Ch* text) const;
  int FindLast(const Ch* text) const;
  int FindChar(Ch c) const;
  /// Whole-text wildcard match: '?', '*', "[a-c]" sets, '\' escape.
  bool Matches(const Ch* pattern) const;

  /// Characters from..to inclusive; to < 0 to the end; to < from empty.
  btkStringT Substring(int from, int to) const;
  void Substring(btkStringT& out, int from, int to) const { out = Substring(from, to); }
  /// Without leading blanks and tabs and trailing tabs, newlines and blanks.
  btkStringT Trimmed() const;
  btkStringT Lowered() const;
  btkStringT Uppered() const;

  /// Fields split by separator (flags BTK_FIELD_*); numbered from 0.
  void Field(btkStringT& out, int index, const Ch* separator, int flags) const;
  btkStringT Extract(int index, const Ch* separator, int flags) const;
  void Extract(btkStringT& out, int index, const Ch* separator, int flags) const {
    Field(out, index, separator, flags);
  }
  /// From the start of field index to the end of field index + n - 1,
  /// separators included; n < 0 runs to the last field.
  void Fields(btkStringT& out, int index, int n, const Ch* separator, int flags) const;
  void ExtractRange(btkStringT& out, int first, int n, const Ch* separator, int flags) const {
    Fields(out, first, n, separator, flags);
  }
  int CountFields(const Ch* separator, int flags) const;
  /// True when text holds none of the characters of set.
  static bool HasNoneOf(const btkStringT& text, const Ch* set);
  int WordCount(const Ch* separator, int flags) const { return CountFields(separator, flags); }

  /// Replaces occurrences of old_text, numbered from 1, starting with
  /// occurrence first (<= 1: the first), at most count of them (-1: all).
  /// Returns the number replaced; 0 for equal texts, count 0 or an empty old text.
  int Replace(const Ch* old_text, const Ch* new_text, int first, int count);
  /// Replaces n characters at character position with text.
  void ReplaceRange(int position, int n, const Ch* text);

  /// The decimal text of value.
  static btkStringT FromInt(int value);
  /// Reads a decimal int (leading blanks and a sign allowed, text after the
  /// number ignored); false, with out unchanged, when there is no digit or
  /// the value does not fit. The caller's errno is kept.
  bool ToInt(int* out) const;

  /// The shared empty text of this width.
  static const Ch* EmptyText();

 private:
  template <class>
  friend class btkStringT;

  btkStringRep* Rep() const { return btkStringRep::Of(text_); }
  void SetEmpty();
  void SetRep(btkStringRep* rep) { text_ = static_cast<Ch*>(rep->Text()); }
  btkStringRep* GrowPrivate(btkStringRep* rep, uint32_t n);
  btkStringT& AppendGrowing(Ch c);
  btkStringT& AssignCopy(const Ch* text, int length);
  btkStringT& AssignPaddedCopy(const Ch* text, int length);
  void Terminate(int length);
  /// Byte offset of the first n characters of text.
  static int Bytes(const Ch* text, int n);

  Ch* text_ = nullptr;
};

using btkString = btkStringT<char>;
using btkWString = btkStringT<char16_t>;

static_assert(sizeof(btkString) == sizeof(void*), "a string is one pointer");

/// The shared empty strings.
const btkString& btk_empty_string();
const btkWString& btk_empty_wstring();

// Concatenation (an empty result is the shared empty text).
btkString operator+(const btkString& a, const btkString& b);
btkString operator+(const btkString& a, const char* b);
btkString operator+(const char* a, const btkString& b);
btkWString operator+(const btkWString& a, const btkWString& b);
btkWString operator+(const btkWString& a, const char16_t* b);
btkWString operator+(const char16_t* a, const btkWString& b);

/// 1 when the texts are equal up to the terminator, else 0; a null string
/// pointer or text counts as the empty text.
int btk_string_equal(const btkString* a, const btkString* b);
int btk_string_equal_text(const btkString* a, const char* b);
int btk_string_equal_text(const char* a, const btkString* b);
int btk_string_differs(const btkString* a, const btkString* b);
int btk_string_differs_text(const btkString* a, const char* b);
int btk_string_differs_text(const char* a, const btkString* b);
int btk_wstring_equal(const btkWString* a, const btkWString* b);

inline bool operator==(const btkString& a, const btkString& b) { return btk_string_equal(&a, &b) != 0; }
inline bool operator==(const btkString& a, const char* b) { return btk_string_equal_text(&a, b) != 0; }
inline bool operator==(const btkWString& a, const btkWString& b) { return btk_wstring_equal(&a, &b) != 0; }

/// Formats with the run time's printf into the string (measured, then sized:
/// no length limit); a formatting error gives the empty text.
btkString& btk_string_format(btkString& out, const char* format, ...);
btkString& btk_string_vformat(btkString& out, const char* format, va_list args);

/// Reads one whitespace-delimited word; empty when it is no valid native
/// text or the stream fails.
std::istream& operator>>(std::istream& in, btkString& s);
std::ostream& operator<<(std::ostream& out, const btkString& s);

// ---- plain text -------------------------------------------------------------

/// Wide units the native text converts to; 0 for null, a pointer value below
/// 256, an empty text or text that does not convert.
int btk_native_char_count(const char* text);
/// A btk_alloc copy; null for null.
char* btk_text_dup(const char* text);
/// The next zero-terminated text of a packed sequence: advances the cursor
/// and lowers the remaining count; false when its terminator is not within
/// the remaining bytes.
bool btk_next_packed_string(const char** cursor, int* remaining, const char** text);
/// Character by character through the native code page, skipping what does
/// not convert; out holds one unit per input byte plus the terminator.
/// Returns the units written including the terminator.
int btk_ansi_to_wide(const char* text, char16_t* out);
/// Unit by unit, a blank for a unit that does not convert; out holds 4 bytes
/// per unit plus the terminator. Returns the bytes written including it.
int btk_wide_to_ansi(char* out, const char16_t* text);
