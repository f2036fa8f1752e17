// The clipboard: plain text, images and styled text (RTF or the toolkit's
// markup) exchanged with the system clipboard, one back-end row per display
// type. Without graphics an in-memory clipboard stands in. Main thread only.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "uistyles/images.h"

/// Clipboard kinds.
constexpr int UI_CLIPBOARD_TEXT = 0;    // a wide string
constexpr int UI_CLIPBOARD_IMAGE = 1;   // a ui_image_desc_t
constexpr int UI_CLIPBOARD_RTF = 2;     // styled text in the RTF form
constexpr int UI_CLIPBOARD_MARKUP = 3;  // styled text in the markup form

/// Images larger than this (width x height x 4 bytes) are refused from the
/// clipboard and from drops: 256 MiB.
constexpr size_t UI_CLIPBOARD_IMAGE_CAP = size_t{256} << 20;

/// A row: slot 2k sets kind k, slot 2k + 1 gets it (a null out asks whether
/// the kind is there: 0 yes, -1 no).
struct ui_clipboard_backend_t {
  int (*slot[8])(void* data);
};

/// The first argument is the data: a wide string for the text kinds, a
/// ui_image_desc_t* for the image. The set slot's result; -1 for an unknown
/// kind.
int _ui_clipboard_set(int kind, va_list args);
int _ui_clipboard_set_va(int kind, ...);
/// The first argument is the out pointer: WCHAR** receiving a new string
/// (freemem) for the text kinds, a ui_image_desc_t* filled with new pixels
/// (freemem) for the image. -1 for a null out or an unknown kind.
int _ui_clipboard_get(int kind, va_list args);
int _ui_clipboard_get_va(int kind, ...);
/// 1 when the kind is on the clipboard, else 0.
int _ui_clipboard_has_format(int kind);

/// The row of the system clipboard and the in-memory one.
const ui_clipboard_backend_t& _uint_clipboard_row();
const ui_clipboard_backend_t& _ui_clipboard_memory_row();
/// Bytes of the pixels of an image of that size (1 a pixel below depth 24,
/// else 4); 0 when a size is not positive or the total passes the cap.
size_t _ui_clipboard_image_bytes(int width, int height, int depth);
/// The in-memory clipboard's contents are dropped.
void _ui_clipboard_memory_clear();
