// The Unicode override record and its installation.
#include "intl/uoverride.h"

#include <cstring>

#include "conv_internal.h"
#include "intl/conv.h"
#include "intl/cpengine.h"
#include "intl/encconv.h"
#include "intl/lang.h"
#include "intl/uclass.h"
#include "intl/uenv.h"
#include "intl/utf8.h"
#include "intl/widecalls.h"
#include "lang_internal.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"

using namespace intl;

// A byte of 0x80 or more is only a part of a UTF-8 character, so like -1 it gives 0xFFFF instead
// of a wide character.
btk_wint btk_u_btowc(int c) { return c == -1 || c >= 0x80 ? 0xFFFF : static_cast<btk_wint>(c); }

int btk_u_wctob(btk_wint c) {
  if (c < 0x80) return c;
  // The fullwidth forms lie 0xFEE0 above ASCII: 0xFF21 becomes 0x41, the letter A.
  if (c >= 0xFF00 && c <= 0xFF5F) return c - 0xFEE0;  // fullwidth ASCII
  return -1;
}

int btk_u_iswascii(btk_wint c) { return c < 0x80; }

int btk_u_iswrtl(btk_wint c) {
  // Only the Hebrew letters and the Arabic block 0x0600 to 0x06FF count; characters of other
  // ranges give 0.
  return (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0600 && c <= 0x06FF);
}

btk_wint btk_u_towlower_record(btk_wint c) { return static_cast<btk_wint>(btk_u_towlower(c)); }
btk_wint btk_u_towupper_record(btk_wint c) { return static_cast<btk_wint>(btk_u_towupper(c)); }

int btk_u_iswctype(btk_wint c, btk_wctype_t handle) {
  // A handle's position picks the test, so class_handles and the wide table must keep the same
  // order. An unknown handle belongs to no class and gives 0.
  for (int i = 0; i < 12; ++i)
    if (handle == g_locale.class_handles[i]) return btk_char_classes.wide[i](c);
  return 0;
}

btk_wint btk_u_towctrans(btk_wint c, btk_wctrans_t handle) {
  // Handle 0 is upper case and handle 1 lower case; with any other handle the character comes back
  // unchanged.
  if (handle == g_locale.map_handles[0]) return btk_u_towupper_record(c);
  if (handle == g_locale.map_handles[1]) return btk_u_towlower_record(c);
  return c;
}

// The restartable forms, which native text does not support in this mode.
size_t btk_u_mbrlen(const char*, size_t, mbstate_t*) { return static_cast<size_t>(-1); }
// These return the C error value and write nothing, neither to the buffer nor to the state.
size_t btk_u_wcrtomb(char*, WCHAR, mbstate_t*) { return static_cast<size_t>(-1); }
size_t btk_u_wcsrtombs(char*, const WCHAR**, size_t, mbstate_t*) { return static_cast<size_t>(-1); }
size_t btk_u_mbsrtowcs(WCHAR*, const char**, size_t, mbstate_t*) { return static_cast<size_t>(-1); }

// Comparing UTF-8 byte by byte orders it by code point, which agrees with the code point order
// that wcscoll gets below.
int btk_u_strcoll(const char* a, const char* b) { return std::strcmp(a, b); }
int btk_u_strncoll(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

// This only fills the record and installs nothing. Fields without an assignment keep what the
// caller put there, so the caller should pass a cleared record. The result tells whether Unicode
// mode is on.
int i18n_unicode_ops_build(btk_wrapper_record* r) {
  r->btowc = btk_u_btowc;
  r->wctob = btk_u_wctob;
  r->iswalnum = btk_u_iswalnum;
  r->iswalpha = btk_u_iswalpha;
  r->iswascii = btk_u_iswascii;
  r->iswcntrl = btk_u_iswcntrl;
  r->iswdigit = btk_u_iswdigit;
  r->iswgraph = btk_u_iswgraph;
  r->iswlower = btk_u_iswlower;
  r->iswprint = btk_u_iswprint;
  r->iswpunct = btk_u_iswpunct;
  r->iswspace = btk_u_iswspace;
  r->iswupper = btk_u_iswupper;
  r->iswxdigit = btk_u_iswxdigit;
  r->iswrtl = btk_u_iswrtl;
  // In other languages the field is left alone, which means null in the cleared record of
  // i18n_rtlcore_notify.
  if (btk_current_language() == 11) r->iswrtl_lang = btk_u_iswrtl;  // Hebrew
  r->towlower = btk_u_towlower_record;
  r->towupper = btk_u_towupper_record;
  r->iswctype = btk_u_iswctype;
  r->towctrans = btk_u_towctrans;
  r->wcsicmp = btk_wcsicmp_fold;
  r->wcsnicmp = btk_wcsnicmp_fold;
  r->wcscoll = btk_wcscmp_code_point_order;
  r->mblen = btk_utf8_mblen;
  r->mbrlen = btk_u_mbrlen;
  r->mbtowc = btk_utf8_mbtowc;
  r->mbrtowc = btk_utf8_mbrtowc;
  r->wctomb = btk_utf8_wctomb;
  r->wcrtomb = btk_u_wcrtomb;
  r->wcsrtombs = btk_u_wcsrtombs;
  r->mbstowcs = btk_utf8_mbstowcs;
  r->mbsrtowcs = btk_u_mbsrtowcs;
  r->wcstombs = btk_utf8_wcstombs;
  // The entry forms depend on the locale flag, while mbstowcs and wcstombs above are UTF-8 in
  // either case.
  r->mbstowcs_entry = g_locale.is_unicode_locale ? btk_utf8_mbstowcs : btk_mbstowcs_table;
  r->wcstombs_entry = g_locale.is_unicode_locale ? btk_utf8_wcstombs : btk_wcstombs_table;
  r->stricmp = btk_utf8_stricmp;
  r->strnicmp = btk_utf8_strnicmp;
  r->strcoll = btk_u_strcoll;
  r->mbclen = btk_utf8_char_length;
  r->mbscspn = btk_utf8_strcspn;
  r->mbslwr = btk_utf8_strlwr_ascii;
  r->mbsnbcnt = btk_utf8_count_bytes;
  r->mbsnccnt = btk_utf8_count_chars;
  r->mbsspn = btk_utf8_strspn;
  r->mbsstr = btk_utf8_strstr;
  r->mbsupr = btk_utf8_strupr_ascii;
  r->strncoll = btk_u_strncoll;
  r->stricoll = btk_utf8_stricmp;
  r->strnicoll = btk_utf8_strnicmp;
  r->strftime = btk_u_strftime;
  // File names, paths, processes and the environment through the wide calls.
  i18n_wide_wrappers_fill(r);
  // These two come after the fill so that they replace whatever it set for the environment.
  r->getenv = btk_u_getenv_entry;
  r->putenv = btk_u_putenv_entry;
  if (btk_unicode_enabled()) {
    r->wide_to_native_buf = btk_wide_to_native;
    r->wide_to_native_alloc = btk_wide_to_utf8_alloc;
    r->native_to_wide_buf = btk_native_to_wide;
    r->native_to_wide_alloc = btk_utf8_to_wide_alloc;
    r->wide_to_native_flags = btk_wide_to_native_flags;
    r->native_to_wide_flags = btk_native_to_wide_flags;
  } else {
    r->wide_to_native_buf = btk_table_wide_to_native;
    r->wide_to_native_alloc = btk_table_wide_to_native_alloc;
    r->native_to_wide_buf = btk_table_native_to_wide;
    r->native_to_wide_alloc = btk_table_native_to_wide_alloc;
    r->wide_to_native_flags = btk_table_wide_to_native_flags;
    r->native_to_wide_flags = btk_table_native_to_wide_flags;
  }
  // The second set follows the locale, not the mode.
  if (g_locale.is_unicode_locale) {
    // The two sets can differ: with Unicode mode on and a locale that is not Unicode, the first
    // set is UTF-8 and this one uses the tables.
    r->wide_to_native_buf2 = btk_wide_to_native;
    r->wide_to_native_alloc2 = btk_wide_to_utf8_alloc;
    r->native_to_wide_buf2 = btk_native_to_wide;
    r->native_to_wide_alloc2 = btk_utf8_to_wide_alloc;
  } else {
    r->wide_to_native_buf2 = btk_table_wide_to_native;
    r->wide_to_native_alloc2 = btk_table_wide_to_native_alloc;
    r->native_to_wide_buf2 = btk_table_native_to_wide;
    r->native_to_wide_alloc2 = btk_table_native_to_wide_alloc;
  }
  return btk_unicode_enabled();
}

void i18n_rtlcore_notify(int, int, void* const*) {
  // The braces clear all fields, so one that the build skips is null and not garbage.
  btk_wrapper_record record{};
  i18n_unicode_ops_build(&record);
  // The installer is registered and the conversion table filled before the override puts the new
  // functions in force.
  btk_wrappers_set_conv_installer(conv_install_override);
  conv_ensure_filled();
  btk_wrappers_override(&record);
  // Narrow printing of wide text goes through the table's entries 5 and 8
  // from now on, whatever fills them later.
  btk_print_set_conv_entries(btk_wide_to_native_buf, btk_wide_to_native_alloc);
  // The standard streams take the stream functions now in force.
  for (FILE* stream : {stdin, stdout, stderr}) {
    // A stream without a record is skipped. The operations are copied by value, so this has to
    // follow the override, and a later change of the defaults does not reach these records by
    // itself.
    if (btk_stream_ops* ops = btk_stream_record(stream)) *ops = *btk_stream_ops_default();
  }
}
