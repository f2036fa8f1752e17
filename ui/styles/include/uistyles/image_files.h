// Image files: finding them along the search paths (with a placeholder
// that remembers a search that failed), turning file bytes into image
// records and frames through the cascade of format readers, and writing
// images into file formats held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uistyles/images.h"

/// The rows behind the kernel's _ui_image_load and _ui_image_has_alpha
/// (uikernel/styles_upcalls.h): makes sure the image is loaded, reading its
/// file along search path path, 0 when it is present, -1 when not; loads
/// the image and answers 1 when it has transparent pixels, else 0.
int _ui_image_load_row(const char* name, int path);
int _ui_image_has_alpha_row(const char* name, int path);
/// Reads the file of ref's image (ref->name, else name); with force a
/// missing placeholder is searched for again whatever path it was missed on.
int _ui_image_read(ui_image_ref_t* ref, const char* name, int path, int force);
/// The cursor row: reads the image's file along the search path and, when
/// it was read now, reports a size other than 32 x 32 or a missing hot
/// spot. The read's result.
int _ui_cursor_load_row(const char* name, int path);
/// Reads the file anew; archives (".zip") are not supported: -1.
int _ui_image_preload(const char* name, int path);
int _ui_image_from_memory(const char* name, const uint8_t* bytes, size_t size);
int _ui_image_from_file_data(ui_image_ref_t* ref, const uint8_t* bytes, size_t size);
/// Parses file bytes into *frames (a new getmem array) and, for more than
/// one frame, *delays; the number of frames, or the failing reader's answer.
int _ui_image_sniff(const char* name, const uint8_t* bytes, size_t size, ui_image_desc_t** frames, int** delays);

/// The first frame of file bytes; 0, or -1.
int _ui_image_parse_data(const char* name, const uint8_t* bytes, size_t size, ui_image_desc_t* desc);
/// The image text at *text; 0, or -1.
int _ui_image_read_text_format(const char* name, const char* const* text, ui_image_desc_t* desc);
int _ui_image_encode_text(const char* name, const ui_image_desc_t* desc, char** text);
/// Writes desc in the format whose code is the top byte of its flags.
int _ui_image_encode(const char* name, const ui_image_desc_t* desc, uint8_t** data, size_t* size);
/// Sets the one-shot switch that turns the PNG preference on at the first
/// lookup; the previous value.
int _ui_image_force_png(int on);
