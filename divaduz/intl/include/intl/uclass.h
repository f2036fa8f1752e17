// Character classes and case mapping that know every Unicode character: the
// C library answers below 128, ICU's character properties everything else.
// The wide forms take a 16-bit wide character; the int forms hand every
// value of 128 and above (EOF included) to ICU.
#pragma once

#include "rtlcore/wrappers.h"

int btk_u_iswalnum(btk_wint c);
int btk_u_iswalpha(btk_wint c);
int btk_u_iswblank(btk_wint c);
int btk_u_iswcntrl(btk_wint c);
int btk_u_iswdigit(btk_wint c);
int btk_u_iswgraph(btk_wint c);
int btk_u_iswlower(btk_wint c);
int btk_u_iswprint(btk_wint c);
int btk_u_iswpunct(btk_wint c);
int btk_u_iswspace(btk_wint c);
int btk_u_iswupper(btk_wint c);
int btk_u_iswxdigit(btk_wint c);
int btk_u_towupper(btk_wint c);
int btk_u_towlower(btk_wint c);

int btk_u_isalnum(int c);
int btk_u_isalpha(int c);
int btk_u_isblank(int c);
int btk_u_iscntrl(int c);
int btk_u_isdigit(int c);
int btk_u_isgraph(int c);
int btk_u_islower(int c);
int btk_u_isprint(int c);
int btk_u_ispunct(int c);
int btk_u_isspace(int c);
int btk_u_isupper(int c);
int btk_u_isxdigit(int c);
int btk_u_toupper(int c);
int btk_u_tolower(int c);

/// Positions in each group of the character-class table; the twelve classes
/// come in the order of the locale set-up's class handles.
enum btk_char_class {
  BTK_CC_ALNUM,
  BTK_CC_ALPHA,
  BTK_CC_BLANK,
  BTK_CC_CNTRL,
  BTK_CC_DIGIT,
  BTK_CC_GRAPH,
  BTK_CC_LOWER,
  BTK_CC_PRINT,
  BTK_CC_PUNCT,
  BTK_CC_SPACE,
  BTK_CC_UPPER,
  BTK_CC_XDIGIT,
  BTK_CC_TOUPPER,
  BTK_CC_TOLOWER,
  BTK_CC_COUNT
};

/// The character-class table: the fourteen wide forms, then the fourteen int forms.
struct btk_char_class_table {
  int (*wide[BTK_CC_COUNT])(btk_wint);
  int (*narrow[BTK_CC_COUNT])(int);
};

extern const btk_char_class_table btk_char_classes;
