// Glob matching of file-name patterns and the test of which characters a
// model name may hold.
#pragma once

#include "plat/types.h"

/// 1 when the whole narrow text matches the pattern, else 0. Pattern items:
/// '*' any run (also none), '?' one character, "[set]" and "[!set]" with
/// ranges and '\' escapes (a ']' first is a member; no closing ']' matches
/// nothing), "{a,b,...}" the first alternative that begins the remaining
/// text (no second try; text ending inside an alternative fails the match),
/// '\' c the character c, anything else itself. With period set, a '.' at
/// the very start of the text is matched neither by '*' nor by '?'.
int zel_glob_match(const char* pattern, const char* text, int period);

/// Index of the first character a name may not hold, or of the terminator
/// when all are allowed ('A'-'Z', 'a'-'z', '0'-'9', '_', '-', and with
/// allow_non_ascii every character from 128 up); 0 for an empty or null name
/// and for one beginning with '-'.
int zfa_name_bad_char_index(const WCHAR* name, int allow_non_ascii);
/// Whether that index is not the terminator's.
int zfa_name_has_bad_char(const WCHAR* name, int allow_non_ascii);
/// The test of native narrow text, non-ASCII allowed; 0 for null, 1 for a
/// text that does not convert.
int zfa_name_has_bad_char_narrow(const char* name);
/// Letters and digits of the locale, '_' and '-'.
int zfa_is_name_char(char c);
/// True for null or a text of blanks and tabs only.
int zfa_wtext_is_blank(const WCHAR* text);
/// True for null or a text of white space only (the empty text included).
int zfa_text_is_blank(const char* text);
