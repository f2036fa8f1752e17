// Drawing images and their native objects: the two drawing entry points,
// the making and freeing of an image's native image, mask, extra object
// and cursor, and the image back end that does the window system's part,
// one row of eleven operations per display type (row 0 without graphics,
// row 2 the platform's GDI; rows 1 and 3 only refuse). Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uistyles/image_rows.h"
#include "uistyles/images.h"

/// Positions of one palette entry's pixels.
struct ui_image_points_t {
  const ui_point_t* points;
};

/// One row of the image back end.
struct ui_image_backend_t {
  /// A 1-bit mask (bit 1 transparent) into native_mask; 0.
  int (*make_mask)(ui_image_ref_t* ref);
  /// The silhouette (bit 0 dark) into native_extra; 0.
  int (*make_extra)(ui_image_ref_t* ref);
  /// The native image; lists: per palette entry the positions of its
  /// pixels (lengths[i] of them), palette: the colour index of each entry.
  int (*make_image)(ui_image_ref_t* ref, ui_gc_t* gc, const ui_point_t* const* lists, const int* lengths,
                    int entries, const int* palette);
  int (*free_natives)(ui_image_ref_t* ref);
  int (*make_cursor)(ui_image_ref_t* ref);
  int (*free_cursor)(ui_image_ref_t* ref);
  int (*draw)(ui_image_ref_t* ref, int flags);
  /// -1 when it cannot (the caller draws in software).
  int (*draw_in_rect)(ui_gc_t* gc, const ui_rect_t* dest, ui_image_ref_t* ref, int image_flags,
                      const ui_rect_t* src, HRGN clip, const ui_image_margins_t* margins, int hmode, int vmode);
  int (*read_back)(HBITMAP bitmap, ui_image_desc_t* desc);
  int (*menu_check_size)(int* width, int* height);
  /// The system's picture of a built-in image drawn over black and over
  /// white (or into ref->gc at ref->x, ref->y).
  int (*system_image)(ui_image_ref_t* ref, HBITMAP* over_black, HBITMAP* over_white);
};

/// The row of a display type (0 to 3; others give row 0). A test may
/// change a row's slots.
ui_image_backend_t& _ui_image_backend_row(int display_type);
/// The row of the current display type.
ui_image_backend_t& _ui_image_backend();
/// The 1-bit rows (padded to 16 bits) of the mask (extra 0: bit 1 for
/// transparent pixels) or of the silhouette (extra 1: bit 0 for dark ones)
/// of ref's pixels; out holds ((width + 15) / 16) * 2 * height bytes.
void _uint_image_mono_bits(const ui_image_ref_t* ref, int extra, uint8_t* out);
/// The platform GDI row.
const ui_image_backend_t& _uint_image_gdi_row();

// Draw flags.
constexpr int UI_DRAW_EMBOSS = 0x1;
constexpr int UI_DRAW_HIGHLIGHT = 0x2;
constexpr int UI_DRAW_INVERT = 0x4;
constexpr int UI_DRAW_SILHOUETTE = 0x8;
constexpr int UI_DRAW_TILE_OPAQUE = 0x10;
constexpr int UI_DRAW_NO_TINT = 0x20;
constexpr int UI_DRAW_NATURAL = 0x40;
constexpr int UI_DRAW_FRAME = 0x80;

/// Draws ref's image at (ref->x, ref->y) in ref->gc; 0 when nothing needed
/// drawing, -1 on failure.
int _ui_image_draw(ui_image_ref_t* ref, int flags);
struct ui_image_draw_rect_t {
  ui_image_ref_t* ref;
  int flags;
  const ui_rect_t* rect;
  HRGN clip;
  const ui_image_margins_t* margins;
  int hmode, vmode;
};
/// Fits the image into a rectangle: stretched, tiled or nine-sliced.
int _ui_image_draw_in_rect(const ui_image_draw_rect_t* d);
/// A mask-only or depth-1 image in native colours (second may be -1).
int _ui_image_draw_tinted(ui_image_ref_t* ref, int flags, COLORREF color, COLORREF second);
/// 0 and *opaque 1 when the image drawn into rect puts an opaque pixel at
/// (ref->x, ref->y).
int _ui_image_hit_test(ui_image_ref_t* ref, const ui_rect_t* rect, const ui_image_margins_t* margins, int hmode,
                       int vmode, int* opaque);
/// The stored native image and mask, made on first use.
int _ui_image_create(ui_image_ref_t* ref);
int _ui_image_create_bitmap(ui_image_ref_t* ref, ui_gc_t* gc);
/// Private natives in ref only (mask, extra object, image).
int _ui_image_realize(ui_image_ref_t* ref);
int _ui_image_free_native(ui_image_ref_t* ref);
/// The private natives of the named image: each one asked for goes to the
/// caller (who frees it), the others are freed; _ui_image_realize's result.
int _ui_image_take_natives_row(const char* name, void** image, void** mask, void** extra);
/// A native bitmap read back into a description (new pixels).
int _ui_image_get_pixels(HBITMAP bitmap, ui_image_desc_t* desc);

/// Blits of the GDI row: mode 0 stretch, 4 copy, 1 tile across, 2 down, 3
/// both, other n tiles of n x n.
int _uint_blit(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight,
               int mode);
int _uint_alpha_blit(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                     int sheight, int mode);

// Cursors.
/// The native cursor of an image (made on first use; a missing image
/// gives the arrow's); null for DB_HANDLE_ERROR.
HCURSOR _ui_cursor_get(DBHandle image);
/// The row of the styles upcalls: the cursor of the image of that name;
/// the arrow for a name that finds no cursor.
void* _ui_cursor_by_name_row(const char* name);
/// The system's icon or cursor standing for a built-in image, or 0; cursor
/// and large tell which.
int _uint_system_image_id(const ui_image_ref_t* ref, int* cursor, int* large);

/// A picture with alpha from its renderings over black and over white
/// (white may be null).
int _ui_image_from_renderings(HBITMAP over_black, HBITMAP over_white, ui_image_desc_t* desc);
/// Puts the system's pictures in place of the built-in images; 0.
int _ui_image_load_system();
/// After a change of colours: the natives of images deeper than 7 bits
/// that follow the colour table are made anew on their next drawing, and
/// the system's pictures are fetched again; 0.
int _ui_image_refresh_row();
