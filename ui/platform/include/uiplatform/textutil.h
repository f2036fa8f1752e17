// The small text services of the toolkit: text flags, visual order of
// right-to-left text, text prepared for the system's drawing calls,
// mnemonics of labels, character classes, the shared scratch buffers,
// line-end conversion and texts that carry a pointer. All text is wide
// (UTF-16). A scratch pointer stays valid until the next call that uses the
// same buffer. Main thread only.
#pragma once

#include <cstddef>

#include "plat/types.h"

// ---- Text flags (shared by measuring and drawing) -----------------------------------

/// A single "&" marks the next character; "&&" is a literal ampersand.
constexpr int UI_TEXT_MNEMONIC = 0x1;
/// The last character's overhang is not added (all but the last piece of a line).
constexpr int UI_TEXT_NO_OVERHANG = 0x2;
/// Right to left: the base direction; when drawing, x is the right edge.
constexpr int UI_TEXT_RTL = 0x4;
/// Already in visual order: no reordering.
constexpr int UI_TEXT_VISUAL = 0x8;
constexpr int UI_TEXT_HIDE_MNEMONIC = 0x10;
constexpr int UI_TEXT_UNDERLINE = 0x40;
constexpr int UI_TEXT_STRIKEOUT = 0x80;
/// The characters 0x91-0x94 become ASCII quotes.
constexpr int UI_TEXT_ASCII_QUOTES = 0x200;
/// Tabbed text: cells separated by a fixed gap instead of tab positions.
constexpr int UI_TEXT_TAB_GAP = 0x400;

/// A length that takes the whole text.
constexpr int UI_TEXT_ALL = 0x7FFFFFFF;

// ---- Order and preparation -----------------------------------------------------------

/// The text prepared for a drawing call of the system: the origin mark
/// skipped, lines reversed for UI_TEXT_RTL, a lone "&" before a space or at
/// the end doubled for UI_TEXT_MNEMONIC, "\n" written as line_end, CR and
/// the directional marks dropped, quotes mapped for UI_TEXT_ASCII_QUOTES,
/// and with override_marks an LRO before a right-to-left letter and an LRM
/// before the next character that is neither such a letter nor a digit.
/// A growing buffer; null when the text is null or too long to hold.
const WCHAR* _ui_text_to_native(const WCHAR* text, int length, int flags, int override_marks,
                                const WCHAR* line_end);
/// 1 and a new text in visual order in *out (freemem releases it), or 0
/// when nothing moves (flags with UI_TEXT_VISUAL, no right-to-left run).
/// Only the first line is reordered.
int _ui_bidi_to_visual(const WCHAR* text, int flags, WCHAR** out);

// ---- Mnemonics -----------------------------------------------------------------------

/// The index in the label of the character after the first "&" that is
/// followed by neither a space nor a second "&"; -1 when none. character
/// (may be null) receives it, 0 when none.
int _ui_mnemonic_index(const WCHAR* label, WCHAR* character);
/// The text (its first length characters) without mnemonic marks: a
/// scratch buffer, or the text itself when it holds no "&". mnemonic and
/// index (may be null) receive the first marked character and its index in
/// the stripped text, 0 and -1 when none.
const WCHAR* _ui_text_strip_mnemonic(const WCHAR* text, int length, WCHAR* mnemonic, int* index);

// ---- Character classes ---------------------------------------------------------------

/// 1 for the digits (ASCII, Arabic-Indic and extended Arabic-Indic).
int _ui_char_is_digit(WCHAR c);
/// 1 for "#", "$", "%", ",", ".", "/", ":" and the digits.
int _ui_char_is_numeric_punct(WCHAR c);
/// 1 when the character ends a word: not a digit, an ASCII letter, a
/// right-to-left letter, or above 127 something other than punctuation.
int _ui_char_is_delimiter(WCHAR c);
/// The direction a character gives: current for the digits and the Arabic
/// number signs, 1 for a right-to-left letter, else 0.
int _ui_char_direction(WCHAR c, int current);

// ---- Scratch buffers -----------------------------------------------------------------

/// The shared narrow and wide buffers, of at least size units: the first
/// request takes max(size, 1024), a larger one grows to exactly size, and
/// one that fits a buffer of 0x10000 units or more shrinks it to
/// max(size, 1024). Null when memory runs out.
char* _ui_scratch_str(size_t bytes);
WCHAR* _ui_scratch_wstr(size_t characters);
/// The buffers' sizes in units (0 before the first request).
size_t _ui_scratch_str_size();
size_t _ui_scratch_wstr_size();
char* _ui_scratch_strdup(const char* text);
WCHAR* _ui_scratch_wstrdup(const WCHAR* text);
/// Converted copies (native text is UTF-8): a wide buffer of length + 1, a
/// narrow one of 3 x length + 1; null for null.
WCHAR* _ui_scratch_wstr_from_str(const char* text);
char* _ui_scratch_str_from_wstr(const WCHAR* text);

// ---- Line ends -----------------------------------------------------------------------

/// A copy with every CR LF turned into LF (a lone CR stays), into buffer
/// (room for the text) or, when null, a growing shared one.
WCHAR* _ui_wstr_strip_cr(WCHAR* buffer, const WCHAR* text);
/// The text with its line ends written as CR LF, prepared as for drawing
/// without override marks; copied into buffer when one is given.
const WCHAR* _ui_wstr_to_crlf(WCHAR* buffer, const WCHAR* text, int length, int flags);

// ---- Pointers in text ----------------------------------------------------------------

/// A carriage return followed by the pointer (a static buffer).
const WCHAR* _ui_wstr_from_pointer(const void* pointer);
/// The pointer a text of _ui_wstr_from_pointer carries; null for any other
/// text, among them one that names a pointer this process never wrote.
void* _ui_wstr_get_pointer(const WCHAR* text);

// ---- Catalogue messages --------------------------------------------------------------

/// The row of _ui_msg_text: the message's text from the catalogues, or,
/// with untranslated, the message formatted (its "\\n" a line end, a trail
/// part after "|||" cut off) in a static buffer of 1040 characters; null
/// for id 0 and for a message the catalogues do not hold.
const WCHAR* _ui_text_msg_text(int id, int untranslated);
