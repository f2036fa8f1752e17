// The image registry: one record per image name, kept as a direct key
// under "UI_IMAGE" and found through the name hash stored in that key's
// value 0. Record keys are named by a counter that only grows, so a removed
// image's key name is never given again.
//
// A record's values: 0 flags, 1 the name, 2 width, 3 height, 4 depth, 5 a
// format word, 6 a data word, 7 to 10 the back end's object words; with
// flag UI_IMAGE_HAS_DATA, 11 the data words; with UI_IMAGE_ANIMATED, 12
// the frame delays, 13 the frame shown and 14 the running timer.
//
// The functions report nothing and trust their image argument: reads of a
// missing value answer 0 or null, writes to an invalid key are dropped.
// Main thread only.
#pragma once

#include "uikernel/db.h"

constexpr int UI_IMAGE_ANIMATED = 8;
constexpr int UI_IMAGE_HAS_DATA = 0x100;

/// Adds the direct key "UI_IMAGE" under parent with a new name hash of 131
/// buckets in its value 0, and starts the key-name counter at 0; 0 or -1.
int _ui_krn_init_image_db(DBHandle parent);

/// The record of name: the existing one, else a new one whose flags are 1
/// when first_flag is not 0, else 0.
DBHandle _ui_krn_image_add(const char* name, int first_flag);
DBHandle _ui_krn_image_find(const char* name);
/// The stored name (not a copy).
const char* _ui_krn_image_name(DBHandle image);
int _ui_krn_image_flags(DBHandle image);
int _ui_krn_image_set_flags(DBHandle image, int flags);

/// Fills the outs that are given; 0.
int _ui_krn_image_get_info(DBHandle image, int* width, int* height, int* depth, int* format,
                           void** data);
/// Stores width, height, depth and format, and the data word when it is not
/// null or the size is empty; 0.
int _ui_krn_image_set_info(DBHandle image, int width, int height, int depth, int format, void* data);
int _ui_krn_image_get_handles(DBHandle image, void** w7, void** w8, void** w9, void** w10);
/// Stores each word whose address is given; 0.
int _ui_krn_image_set_handles(DBHandle image, void* const* w7, void* const* w8, void* const* w9,
                              void* const* w10);

/// The stored data and delay arrays (not copies) into the outs that are
/// given; the element count of the last array read.
int _ui_krn_image_get_data(DBHandle image, int** data, int** delays);
/// Replaces the data words and, with delays, the frame delays (frame 0, no
/// timer); without delays an animated image loses its frames. 0.
int _ui_krn_image_set_data(DBHandle image, int count, const int* data, const int* delays);
int _ui_krn_image_frame(DBHandle image);
int _ui_krn_image_set_frame(DBHandle image, int index);
void* _ui_krn_image_timer(DBHandle image);
int _ui_krn_image_set_timer(DBHandle image, void* timer);

/// The number of images and, when asked, new getmem arrays of their keys
/// and of new copies of their names, in key order; 0.
int _ui_krn_image_list(int* count, DBHandle** keys, char*** names);
/// Takes the name out of the hash and deletes the key; the hash's answer.
int _ui_krn_image_remove(DBHandle image);
