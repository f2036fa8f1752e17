// Byte tables of the single-byte code pages, taken from ICU's own converter
// of the row once, so that plain text of those pages is converted by a
// lookup per character instead of a walk through ICU. They hold only what
// ICU maps both ways without fallbacks: whatever they lack (an unmapped byte
// or character, a full output) is left to ICU, which then converts the
// whole segment with the caller's callbacks. Private to this folder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace intl {

struct SbcsTable {
  static constexpr char16_t kNone = 0xFFFF;  // the byte decodes to nothing here
  char16_t to_u[256];
  // Byte + 0x100 of each mapped BMP character, 0 for none: a 256-entry
  // page per high byte, page 0 of page_of standing for an empty page.
  uint8_t page_of[256];
  const uint16_t (*pages)[256];
  uint16_t low[0x800];   // the pages' entries for the characters below U+0800
  uint32_t utf8[256];    // each byte's character as UTF-8, little end first
  uint8_t utf8_len[256];  // its length, 0 for none
  bool ascii;  // bytes below 0x80 are ASCII both ways (runs are copied)
  bool latin1_top;  // ascii, and bytes from 0xA0 up decode to themselves

  int ByteOf(char16_t c) const {
    const uint16_t v = pages[page_of[c >> 8]][c & 0xFF];
    return v != 0 ? v - 0x100 : -1;
  }
};

/// The table of a single-byte row, or null where ICU keeps the work: a
/// multi-byte, stateful or Unicode row, the native row 0, a row whose
/// converters use fallbacks.
const SbcsTable* sbcs_table(int row);

// Whole-segment conversions: true with *w the units written when every
// character is in the table and the output fits the room; false leaves the
// segment to ICU (the output may have been written over).
bool sbcs_to_utf16(const SbcsTable& t, const uint8_t* s, size_t n, char16_t* d, size_t room, size_t* w);
bool sbcs_to_utf8(const SbcsTable& t, const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t* w);
bool sbcs_from_utf16(const SbcsTable& t, const char16_t* s, size_t n, uint8_t* d, size_t room, size_t* w);
bool sbcs_from_utf8(const SbcsTable& t, const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t* w);

}  // namespace intl
