// The image database: named pictures kept as records of the kernel's image
// registry (uikernel/images.h), made, changed, measured, analysed and
// removed. Main thread only.
//
// Pixel formats, rows top to bottom, exactly width pixels each:
// - depths 1 to 8: one byte per pixel, 255 transparent; at 1 to 4 an index
//   of that depth's fixed palette of basic colours, at 8 a colour index;
// - depth 24: four bytes; with bit 0 of the last byte set the first three
//   are red, green, blue and bit 1 marks the pixel transparent; otherwise
//   the first byte is a colour index (255 transparent);
// - depth 32: red, green, blue, alpha.
#pragma once

#include <cstdint>

#include "uikernel/db.h"
#include "uikernel/images.h"

// Record flags (value 0). UI_IMAGE_ANIMATED and UI_IMAGE_HAS_DATA (the
// related images) come from the registry.
constexpr int UI_IMAGE_STATIC = 0x1;
constexpr int UI_IMAGE_CLEAR = 0x2;
constexpr int UI_IMAGE_OPAQUE = 0x4;
constexpr int UI_IMAGE_SOLID = 0x10;
constexpr int UI_IMAGE_NO_ROLE_COLORS = 0x20;
constexpr int UI_IMAGE_MISSING = 0x40;
constexpr int UI_IMAGE_QUIET = 0x80;
constexpr int UI_IMAGE_HAS_RELATED = UI_IMAGE_HAS_DATA;
constexpr int UI_IMAGE_NO_SCALE = 0x200;
constexpr int UI_IMAGE_MASK_ONLY = 0x400;
/// The bits the content analysis recomputes.
constexpr int UI_IMAGE_ANALYSIS = 0x436;

// Description flags.
constexpr unsigned UI_IMG_WIDTH = 0x1;
constexpr unsigned UI_IMG_HEIGHT = 0x2;
constexpr unsigned UI_IMG_DEPTH = 0x4;
constexpr unsigned UI_IMG_HOTSPOT = 0x8;
constexpr unsigned UI_IMG_DATA = 0x10;
constexpr unsigned UI_IMG_SCALE = 0x20;
constexpr unsigned UI_IMG_DITHER = 0x40;
constexpr unsigned UI_IMG_PASTE = 0x80;
constexpr unsigned UI_IMG_PASTE_OPAQUE = 0x100;
constexpr unsigned UI_IMG_STRICT = 0x800;
constexpr unsigned UI_IMG_KEEP_ASPECT = 0x1000;
constexpr unsigned UI_IMG_BLEND = 0x2000;
constexpr unsigned UI_IMG_SMOOTH = 0x4000;

/// What makes or changes an image and what every file reader returns.
struct ui_image_desc_t {
  uint32_t flags;
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t hot_x;
  int32_t hot_y;
  void* pixels;
};

/// The working record of every measuring and drawing call. A caller that
/// fills one by hand sets key to DB_HANDLE_ERROR, the name and the hot spot
/// to -1, -1, and leaves the rest zero.
struct ui_image_ref_t {
  DBHandle key;
  const char* name;
  int x, y;
  int width, height;
  int depth;
  int hot_x, hot_y;
  void* pixels;
  void* native_image;
  void* native_mask;
  void* native_extra;
  void* native_cursor;
  void* gc;
};

/// A rectangle of a paste or of GetImageInfo.
struct ui_image_rect_t {
  int x, y, width, height;
};

/// A reference for name: unresolved key, no hot spot.
ui_image_ref_t _ui_image_ref(const char* name);

// Lookup and measurement.
int _ui_image_lookup_ref(ui_image_ref_t* ref);
int _ui_image_resolve(ui_image_ref_t* ref);
int _ui_image_resolve_unscaled(ui_image_ref_t* ref);
int _ui_image_width_by_name(const char* name);
int _ui_image_height_by_name(const char* name);
int _ui_image_depth_by_name(const char* name);
int _ui_image_ref_flags(ui_image_ref_t* ref);
int _ui_image_analyze(ui_image_ref_t* ref);
int _ui_image_analysis(const ui_image_desc_t* desc);
/// Returns the number of images; *names a new getmem array of new copies.
int _ui_image_names(char*** names);
/// Bytes per pixel of a depth: 1 below 24, else 4.
int _ui_image_pixel_size(int depth);

// Global operations.
int _ui_image_get_info(const char* name, ui_image_desc_t* desc, const ui_image_rect_t* rect);
int _ui_image_make(const char* name, const ui_image_desc_t* desc, const ui_image_rect_t* rect);
int _ui_image_remove_by_name(const char* name);

// Database changes.
int _ui_image_remove(DBHandle image);
int _ui_image_drop_related(DBHandle image, int full);
int _ui_image_unload(DBHandle image);
int _ui_image_unload_by_name(const char* name);
int _ui_image_terminate();

/// A scaled variant of ref's image: an existing related image of exactly
/// width x height, else (with create, for an image that is not animated) a
/// new record "%s:%dx%d" made smoothly from ref; without create the nearest
/// smaller one when nearest is set. DB_HANDLE_ERROR when there is none.
struct ui_image_variant_t {
  const ui_image_ref_t* ref;
  int width;
  int height;
  int create;
  int nearest;
};
DBHandle _ui_image_variant(const ui_image_variant_t* v);
/// Points ref at the variant of width x height (or the nearest smaller
/// one); 1 when ref now has exactly that size, else 0.
int _ui_image_fit(ui_image_ref_t* ref, int width, int height, int create);

// Animation listeners: a callback takes (argument 1, argument 2) and
// returns nonzero to let the next listener run.
using ui_image_anim_cb = int (*)(void* a1, void* a2);
struct ui_image_listener_t {
  DBHandle image;
  ui_image_anim_cb callback;
  void* a1;
  void* a2;
};
int _ui_image_anim_listen(const ui_image_listener_t* listener);
int _ui_image_anim_unlisten(const ui_image_listener_t* listener);
int _ui_image_listen_by_name(const char* name, ui_image_anim_cb callback, void* a1, void* a2);
int _ui_image_unlisten_by_name(const char* name, ui_image_anim_cb callback, void* a1, void* a2);
int _ui_image_anim_step(DBHandle image);
int _ui_image_current_frame(ui_image_ref_t* ref);
