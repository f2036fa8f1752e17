// What the dispatchers, the GDI row and the offscreen features share.
#pragma once

#include <cstdint>

#include "plat/gdi.h"
#include "uiplatform/graphics.h"

// ---- 32-bit sections of the toolkit ------------------------------------------------

struct gdi_section {
  HBITMAP bitmap;
  uint8_t* bits;
  int stride;
  int width;
  int height;
};
/// A zeroed top-down 32-bit section, entered in the registry; null on failure.
HBITMAP gdi_create_section(int width, int height);
/// The registry's entry, or null.
const gdi_section* gdi_find_section(HBITMAP bitmap);
void gdi_forget_section(HBITMAP bitmap);
/// Sets the alpha byte of the covered pixels (logical coordinates) of a
/// 32-bit context's section, inside its clips.
void gdi_fix_region(const ui_gc_t* gc, HRGN area, BYTE alpha);
void gdi_fix_rect(const ui_gc_t* gc, int x, int y, int width, int height, BYTE alpha);

// ---- Layered back buffers and transitions -------------------------------------------

/// Points a window context at its top-level window's back buffer; false
/// when the window draws normally.
bool grx_draw_into_buffer(HWND window, ui_gc_t* gc);
/// Slot 2's case: the device context of the remembered buffer context.
bool grx_remembered_buffer(HWND window, HDC dc, ui_gc_t* gc);
/// Whether the context draws into a back buffer.
bool grx_is_buffer_context(const ui_gc_t* gc);
/// Pushes the buffer of a window context to the screen; false when the
/// context is not one of a buffer.
bool grx_push_buffer(ui_gc_t* gc);
int grx_set_layered_size(HWND window, int width, int height);
int grx_set_window_alpha(HWND window, int alpha);
/// The record of a running fade of the window and area, or null.
ui_transition_t* grx_find_transition(HWND window, const ui_rect_t& area);
ui_gc_t* grx_new_picture(ui_transition_t* record);

struct ui_transition_t {
  int in_use;
  int index;
  ui_rect_t area;
  ui_rect_t excluded;
  HRGN area_region;
  ui_gc_t old_picture;
  ui_gc_t new_picture;
  ui_gc_t frame;
  int duration;
  int alpha;
  void* tween;
};
