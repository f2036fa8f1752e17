// The toolkit's own image format: an "(Image" block of size values and
// hexadecimal data, run-length coded up to depth 8 and LZSS-compressed at
// depths 24 and 32; and the LZSS codec it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "uistyles/images.h"

/// Reads one image block from *text (remaining *length bytes) into desc
/// (flags 0x17, and 0x8 with a hot spot; new getmem pixels the caller owns)
/// and advances the cursor past what it read, so that one text can hold
/// several blocks; delay and more are not used. 0, or -1 for a text that
/// is no valid image.
int _ui_image_text_read(const uint8_t** text, size_t* length, ui_image_desc_t* desc, int* delay, void** more);

/// Writes desc as the image text of name: *text a new getmem text and
/// *length its length with the terminating zero. 0, or -1 for a null or
/// empty name, a null desc or text, or a description without pixels.
int _ui_image_text_write(const char* name, const ui_image_desc_t* desc, char** text, size_t* length);

/// Decodes an LZSS stream (4096-byte window of blanks, first write position
/// 4080) into output, stopping at capacity bytes; the bytes written.
size_t _ui_lzss_decode(uint8_t* output, size_t capacity, const uint8_t* input, size_t length);
/// LZSS-encodes input (matches of 3 to 18 bytes) into out; 0, or -1 when
/// memory runs out.
int _ui_lzss_encode(const uint8_t* input, size_t length, std::vector<uint8_t>& out);
