// Language, locale, native encoding and running mode of the process, decided
// once at start-up from LANG and ZEL_LANG.
//
// Language indices: 1-20 for the supported languages, -2 for a generic one
// with a single-byte native encoding, -3 for a generic multibyte one.
#pragma once

/// The set-up; zel_lang is the value of ZEL_LANG or null. Always 0.
int lang_locale_setup(const char* zel_lang);

/// Index of the current language (1-20, -2 or -3); 0 before the set-up.
int btk_current_language();
/// Legacy encoding (encoding-table row) of a language index, 0 giving the
/// current language; 0 for an index above 20.
int btk_encoding_property(unsigned int index);
/// Assumed native encoding of a language index, likewise.
int btk_language_native_encoding(unsigned int index);
/// Language id of a language index (0 the current language); 6 for -3, 11
/// for -2, -1 for any other index above 20.
int btk_language_id(unsigned int index);
/// Language index of a language id; -3 for id 6, -2 for id 11, -1 when none.
int btk_language_of_id(int id);

/// True when the current language's encoding needs the legacy converters.
bool btk_legacy_conversion_needed();
