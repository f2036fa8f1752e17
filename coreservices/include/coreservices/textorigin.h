// Text-origin tracking: with TEXT_ORIGIN_TRACKING set (to anything), texts
// from the message catalogs and the resource translations carry an invisible
// mark in front that tells where they came from. The mark is a UTF-16
// surrogate pair encoding the index i of an origin record (the code point
// U+10000 + i); drawing code strips it. Records live as long as the process.
// Not locked.
#pragma once

#include "plat/types.h"

/// Origin kinds.
constexpr int TEXT_ORIGIN_RESOURCE = 0;  // origin 1 and 2: narrow texts
constexpr int TEXT_ORIGIN_KEY = 1;       // origin 1: the catalog key
constexpr int TEXT_ORIGIN_MSG_ID = 2;    // origin 1: the message identifier
constexpr int TEXT_ORIGIN_OTHER_3 = 3;   // origin 1: a narrow text
constexpr int TEXT_ORIGIN_OTHER_4 = 4;

/// "No record": the answer of a refused track and a text without a mark.
constexpr int TEXT_ORIGIN_NONE = 0x100000;

/// The switch (read once).
int text_origin_tracking_on();
/// Finds or makes the record of (text, kind, origin) and points *text at its
/// marked text; the record index. origin1 is a narrow text, or for kind 2
/// the identifier itself ((const void*)(intptr_t)id); origin2 is used by
/// kind 0 only. TEXT_ORIGIN_NONE with nothing changed when the switch is
/// off, text or *text is null, *text is empty, or the records are full.
int text_origin_track(WCHAR** text, int kind, const void* origin1, const char* origin2);
/// The kind of the record whose mark begins text, -1 when there is no
/// valid mark (then *index is TEXT_ORIGIN_NONE).
int text_origin_decode(const WCHAR* text, int* index);
/// The kind of record index, and its text without the mark in *text; -1 for
/// a bad index.
int text_origin_text(int index, const WCHAR** text);
/// The kind of record index and its origins (origin2 only for kind 0, else
/// null); -1 for a bad index. For kind 2 *origin1 holds the identifier.
int text_origin_get(int index, const void** origin1, const char** origin2);
/// The first position in text that holds a valid mark, or null.
const WCHAR* text_origin_find_mark(const WCHAR* text);
/// The text behind its mark when it begins with a valid one, else text.
const WCHAR* text_origin_strip(const WCHAR* text);
