// Colour-model conversions between packed RGB values and hue, lightness
// and saturation (the widget toolkit derives lighter and darker shades this
// way), and the reference colour records of the structured data files.
#pragma once

#include <cstdint>

#include "plat/types.h"

/// A packed colour is 0x3F000000 | red << 16 | green << 8 | blue; only the
/// low three bytes are read.
constexpr uint32_t COLOR_PACKED_TAG = 0x3F000000u;

/// HLS triples are {hue in degrees (0 to 360, -1 for a grey), lightness,
/// saturation}; RGB triples are {red, green, blue}, each 0 to 1.
void color_rgb_to_hls(const double rgb[3], double out[3]);
void color_hls_to_rgb(const double hls[3], double out[3]);
void color_unpack_to_hls(uint32_t packed, double out[3]);
uint32_t color_hls_to_packed(const double hls[3]);
/// Each component rounded to a byte (taken modulo 256) and packed.
uint32_t color_pack_rgb(const double rgb[3]);

/// Appearance values of a reference colour, with their texts. The record
/// owns its four texts (copies from btk_wcsdup, freed with freemem).
struct ref_color_record {
  double appearance[8];
  int32_t flags;
  int32_t angle;
  double lighting[8];
  WCHAR* name;
  int32_t cached;  // cleared on copy: belongs to the record it was made for
  WCHAR* texts[3];
  int32_t extra;
};

/// Replaces record's contents by a copy of source (the built-in default
/// when source is null), texts duplicated; 1, or 0 for a null record (or
/// when a text cannot be copied; the record then holds no texts). The
/// record's own texts are freed first, so it must hold texts or nulls.
int ref_color_copy(ref_color_record* record, const ref_color_record* source);
/// Frees the record's texts and leaves nulls.
void ref_color_clear(ref_color_record* record);
/// Calls the process-wide callback with value when one is set; 0.
using ref_color_callback = void (*)(int value);
int ref_color_notify(int value);
/// Sets (or with null, removes) that callback; the previous one.
ref_color_callback ref_color_set_callback(ref_color_callback callback);
