// Character classes and case mapping over the whole of Unicode.
#include "intl/uclass.h"

#include <unicode/uchar.h>

#include <cctype>

namespace {

// The run-time library below 128 (its result as it stands), ICU above
// (booleans as 0 or 1).
template <int (*Crt)(int), UBool (*Icu)(UChar32)>
int wide_test(btk_wint c) {
  const unsigned u = c;
  if (u < 128) return Crt(static_cast<int>(u));
  return Icu(static_cast<UChar32>(u)) ? 1 : 0;
}

template <int (*Crt)(int), UBool (*Icu)(UChar32)>
int int_test(int c) {
  if (static_cast<unsigned>(c) < 128) return Crt(c);
  return Icu(c) ? 1 : 0;
}

template <int (*Crt)(int), UChar32 (*Icu)(UChar32)>
int wide_map(btk_wint c) {
  const unsigned u = c;
  if (u < 128) return Crt(static_cast<int>(u));
  return static_cast<int>(static_cast<unsigned>(Icu(static_cast<UChar32>(u))) & 0xFFFFu);
}

template <int (*Crt)(int), UChar32 (*Icu)(UChar32)>
int int_map(int c) {
  if (static_cast<unsigned>(c) < 128) return Crt(c);
  return Icu(c);
}

// The C library's own functions, taken as plain functions (some are macros).
int c_isalnum(int c) { return std::isalnum(c); }
int c_isalpha(int c) { return std::isalpha(c); }
int c_iscntrl(int c) { return std::iscntrl(c); }
int c_isdigit(int c) { return std::isdigit(c); }
int c_isgraph(int c) { return std::isgraph(c); }
int c_islower(int c) { return std::islower(c); }
int c_isprint(int c) { return std::isprint(c); }
int c_ispunct(int c) { return std::ispunct(c); }
int c_isspace(int c) { return std::isspace(c); }
int c_isupper(int c) { return std::isupper(c); }
int c_isxdigit(int c) { return std::isxdigit(c); }
int c_toupper(int c) { return std::toupper(c); }
int c_tolower(int c) { return std::tolower(c); }

}  // namespace

int btk_u_iswalnum(btk_wint c) { return wide_test<c_isalnum, u_isalnum>(c); }
int btk_u_iswalpha(btk_wint c) { return wide_test<c_isalpha, u_isalpha>(c); }
// No blank test below 128 in the platform's run-time library: ICU for all.
int btk_u_iswblank(btk_wint c) { return u_isblank(c) ? 1 : 0; }
int btk_u_iswcntrl(btk_wint c) { return wide_test<c_iscntrl, u_iscntrl>(c); }
int btk_u_iswdigit(btk_wint c) { return wide_test<c_isdigit, u_isdigit>(c); }
int btk_u_iswgraph(btk_wint c) { return wide_test<c_isgraph, u_isgraph>(c); }
int btk_u_iswlower(btk_wint c) { return wide_test<c_islower, u_islower>(c); }
int btk_u_iswprint(btk_wint c) { return wide_test<c_isprint, u_isprint>(c); }
int btk_u_iswpunct(btk_wint c) { return wide_test<c_ispunct, u_ispunct>(c); }
int btk_u_iswspace(btk_wint c) { return wide_test<c_isspace, u_isspace>(c); }
int btk_u_iswupper(btk_wint c) { return wide_test<c_isupper, u_isupper>(c); }
int btk_u_iswxdigit(btk_wint c) { return wide_test<c_isxdigit, u_isxdigit>(c); }
int btk_u_towupper(btk_wint c) { return wide_map<c_toupper, u_toupper>(c); }
int btk_u_towlower(btk_wint c) { return wide_map<c_tolower, u_tolower>(c); }

int btk_u_isalnum(int c) { return int_test<c_isalnum, u_isalnum>(c); }
int btk_u_isalpha(int c) { return int_test<c_isalpha, u_isalpha>(c); }
int btk_u_isblank(int c) { return u_isblank(c) ? 1 : 0; }
int btk_u_iscntrl(int c) { return int_test<c_iscntrl, u_iscntrl>(c); }
int btk_u_isdigit(int c) { return int_test<c_isdigit, u_isdigit>(c); }
int btk_u_isgraph(int c) { return int_test<c_isgraph, u_isgraph>(c); }
int btk_u_islower(int c) { return int_test<c_islower, u_islower>(c); }
int btk_u_isprint(int c) { return int_test<c_isprint, u_isprint>(c); }
int btk_u_ispunct(int c) { return int_test<c_ispunct, u_ispunct>(c); }
int btk_u_isspace(int c) { return int_test<c_isspace, u_isspace>(c); }
int btk_u_isupper(int c) { return int_test<c_isupper, u_isupper>(c); }
int btk_u_isxdigit(int c) { return int_test<c_isxdigit, u_isxdigit>(c); }
int btk_u_toupper(int c) { return int_map<c_toupper, u_toupper>(c); }
int btk_u_tolower(int c) { return int_map<c_tolower, u_tolower>(c); }

const btk_char_class_table btk_char_classes = {
    {btk_u_iswalnum, btk_u_iswalpha, btk_u_iswblank, btk_u_iswcntrl, btk_u_iswdigit, btk_u_iswgraph,
     btk_u_iswlower, btk_u_iswprint, btk_u_iswpunct, btk_u_iswspace, btk_u_iswupper,
     btk_u_iswxdigit, btk_u_towupper, btk_u_towlower},
    {btk_u_isalnum, btk_u_isalpha, btk_u_isblank, btk_u_iscntrl, btk_u_isdigit, btk_u_isgraph,
     btk_u_islower, btk_u_isprint, btk_u_ispunct, btk_u_isspace, btk_u_isupper, btk_u_isxdigit,
     btk_u_toupper, btk_u_tolower},
};
