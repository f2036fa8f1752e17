// Private to the base library's string: the sharing primitives and the text
// rules of each width.
#pragma once

#include <cstring>

#include "baselib/btkstring.h"
#include "rtlcore/wrappers.h"

/// One more user of rep, under the string lock.
void btk_string_rep_addref(btkStringRep* rep);
/// One user less; the last calls the release function (without the lock).
void btk_string_rep_release(btkStringRep* rep);
/// Takes a use of add and drops one of drop (either may be null) under one
/// hold of the lock.
void btk_string_rep_exchange(btkStringRep* add, btkStringRep* drop);

template <class Ch>
struct btk_str_rules;

/// Narrow text: positions through btkMBStrFunc::mbsMode.
template <>
struct btk_str_rules<char> {
  static btkOBSFunc* m() {
    if (btkMBStrFunc::mbsMode == nullptr) btk_mbs_mode_create();
    return btkMBStrFunc::mbsMode;
  }
  static size_t length(const char* s) { return std::strlen(s); }
  static int char_length(const char* s) { return m()->CharLength(s); }
  static int compare_char(const char* a, const char* b) { return m()->CompareChar(a, b); }
  static int char_count(const char* s) { return m()->CharCount(s); }
  static int byte_count(const char* s, int n) { return m()->ByteCount(s, n); }
  static int char_count_n(const char* s, int n) { return m()->CharCountN(s, n); }
  static void upper(char* s) { m()->Upper(s); }
  static void lower(char* s) { m()->Lower(s); }
  static const char* find(const char* s, const char* sub) { return m()->FindText(s, sub); }
  static int span(const char* s, const char* set) { return m()->Span(s, set); }
  static int cspan(const char* s, const char* set) { return m()->CSpan(s, set); }
};

/// Wide text: one unit per position.
template <>
struct btk_str_rules<char16_t> {
  static size_t length(const char16_t* s) { return std::char_traits<char16_t>::length(s); }
  static int char_length(const char16_t*) { return 1; }
  static int compare_char(const char16_t* a, const char16_t* b) { return static_cast<int>(*a) - static_cast<int>(*b); }
  static int char_count(const char16_t* s) { return static_cast<int>(length(s)); }
  static int byte_count(const char16_t* s, int n);
  static int char_count_n(const char16_t* s, int n) { return byte_count(s, n); }
  static void upper(char16_t* s) {
    for (; *s != 0; ++s) *s = btk_towupper(*s);
  }
  static void lower(char16_t* s) {
    for (; *s != 0; ++s) *s = btk_towlower(*s);
  }
  static const char16_t* find(const char16_t* s, const char16_t* sub);
  static int span(const char16_t* s, const char16_t* set);
  static int cspan(const char16_t* s, const char16_t* set);
};
