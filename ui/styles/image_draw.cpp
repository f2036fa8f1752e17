// Drawing images: at their position or into a rectangle, through scaled
// variants under display scaling, with fast paths for clear and
// single-colour pictures, tinting of mask-only pictures, the native
// objects made once per image, and the pixel hit test.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_pixels.h"
#include "uistyles/image_rows.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// These two names belong to records that are filled for one draw and then emptied. The records
// themselves stay in the database and are reused.
constexpr const char* kColored = "UI Image Colored";
constexpr const char* kStretch = "UI Image Stretch";
constexpr int kStaticRects = 16;
// Pieces up to this size avoid the heap. At four bytes per pixel, 256 by 128 just fits.
constexpr size_t kStaticBuffer = 128 * 1024;

// Probes the scale table with 256: a larger result means that the display enlarges lengths.
bool scaling_on() { return _ui_scale_table(256) > 256; }

int stored_flags(const ui_image_ref_t* ref) { return _ui_krn_image_flags(ref->key); }

bool missing(const ui_image_ref_t* ref) { return (stored_flags(ref) & UI_IMAGE_MISSING) != 0; }

// Fills ref's width, height, depth, pixels and natives from its record.
int read_values(ui_image_ref_t* ref) { return _ui_image_resolve_unscaled(ref); }

// The toolkit colour of the first pixel.
int first_pixel_color(const ui_image_ref_t* ref) {
  // Reads the pixels without a test, so ref must have at least one pixel.
  const auto* p = static_cast<const uint8_t*>(ref->pixels);
  if (ref->depth == 24) return static_cast<int>(_ui_image_le32(p));
  // Red goes into the lowest byte, then green, then blue, and the flag marks the value as a direct
  // colour.
  if (ref->depth == 32) return UI_COLOR_FLAG | p[0] | (p[1] << 8) | (p[2] << 16);
  return _ui_image_palette_color(ref->depth, p[0]);
}

void store_natives(const ui_image_ref_t* ref) {
  _ui_krn_image_set_handles(ref->key, &ref->native_image, &ref->native_mask, nullptr, nullptr);
}

// A temporary record (quiet), filled with a copy of desc's pixels.
DBHandle temporary(const char* name, const ui_image_desc_t* desc) {
  const size_t bytes = _ui_image_byte_count(desc->width, desc->height, desc->depth);
  auto* copy = bytes != 0 ? static_cast<uint8_t*>(getmem_null(bytes)) : nullptr;
  if (copy == nullptr) return DB_HANDLE_ERROR;
  // The record gets its own copy, so the caller may free or overwrite desc's pixels as soon as
  // this returns.
  std::memcpy(copy, desc->pixels, bytes);
  DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) image = _ui_krn_image_add(name, 0);
  if (image == DB_HANDLE_ERROR) {
    freemem(copy);
    return DB_HANDLE_ERROR;
  }
  // Replacing the flags also wipes analysis results left from the previous use of the record.
  // Quiet suppresses the creation message and, in tintable draws, the making of scaled variants.
  _ui_krn_image_set_flags(image, UI_IMAGE_QUIET);
  _ui_krn_image_set_info(image, desc->width, desc->height, desc->depth, -1, copy);
  return image;
}

// Empties a temporary record: its related images, natives and pixels go.
void empty(DBHandle image) {
  if (image == DB_HANDLE_ERROR) return;
  // Asks for the full removal, because variants of the temporary picture may hold native objects
  // of their own.
  _ui_image_drop_related(image, 1);
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
  ref.key = image;
  _ui_krn_image_get_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra, &ref.native_cursor);
  _ui_image_backend().free_natives(&ref);
  _ui_krn_image_set_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra, nullptr);
  void* pixels = nullptr;
  _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, nullptr, &pixels);
  freemem(pixels);
  // The freed pointer must not stay in the record, where a later release would free it again.
  _ui_krn_image_set_info(image, 0, 0, 1, -1, nullptr);
  _ui_krn_image_set_flags(image, UI_IMAGE_QUIET);
}

int fill_solid(ui_gc_t* gc, const ui_image_ref_t* ref, const ui_rect_t& rect, HRGN clip) {
  // Saved as an RGB value and put back through the matching RGB setter, so the caller's context
  // keeps its colour whatever the picture held.
  const COLORREF saved = _ui_gr_get_foreground(gc);
  // A picture of depth 1 has no colour of its own and is filled with the context's current
  // foreground.
  if (ref->depth > 1) _ui_gr_set_foreground(gc, first_pixel_color(ref));
  if (clip == nullptr) {
    _ui_gr_fill_rectangle(gc, 0, rect.x, rect.y, rect.width, rect.height);
  } else {
    HRGN area = _ui_gr_create_rect_region(&rect);
    _ui_gr_combine_region(&area, area, clip, 2);
    _ui_gr_fill_region(gc, 0, area);
    _ui_gr_destroy_region(&area);
  }
  _ui_gr_set_foreground_rgb(gc, saved);
  return 0;
}

// Carries over position and context only. Size, pixels and handles stay unset until the draw reads
// them from the variant's record.
ui_image_ref_t variant_ref(const ui_image_ref_t* ref, DBHandle variant) {
  ui_image_ref_t v = _ui_image_ref(_ui_krn_image_name(variant));
  v.key = variant;
  v.x = ref->x, v.y = ref->y;
  v.gc = ref->gc;
  return v;
}

bool usable_gc(const void* gc) { return gc != nullptr && static_cast<const ui_gc_t*>(gc)->dc != nullptr; }

}  // namespace

// Builds the native image for a reference. On displays below 24 bits a deep picture is first
// reduced to palette indices, and the reference is lent that reduced picture for the duration of
// the call.
int _ui_image_create_bitmap(ui_image_ref_t* ref, ui_gc_t* gc) {
  if (ref == nullptr || ref->pixels == nullptr) return -1;
  const int depth = ref->depth;
  void* const own_pixels = ref->pixels;
  uint8_t* reduced = nullptr;
  const int display = _ui_krn_color_depth();
  // A display below 24 bits: its 16 colours (4 bits) or its 256 slots.
  const bool slots = depth >= 24 && display > 4 && display < 24;
  if (depth >= 24 && display > 0 && display < 24) {
    if (_ui_image_reduce_colors(ref->width, ref->height, depth, static_cast<uint8_t*>(ref->pixels), slots ? 16 : 4, 1,
                                &reduced) == 0) {
      // If the reduction fails, the reference keeps its full pixels and the back end is given the
      // deep picture instead.
      ref->pixels = reduced;
      ref->depth = 8;
    }
  }
  int r = 0;
  if (ref->depth < 24) {
    // One point list per palette entry, so depth 8 gives 256 lists. The back end can then paint
    // the picture colour by colour.
    const int entries = 1 << ref->depth;
    std::vector<std::vector<ui_point_t>> lists(static_cast<size_t>(entries));
    const auto* px = static_cast<const uint8_t*>(ref->pixels);
    for (int y = 0; y < ref->height; ++y) {
      for (int x = 0; x < ref->width; ++x, ++px) {
        // Transparent pixels enter no list. The mask keeps stray values inside the table: at depth
        // 4, index 17 goes to list 1.
        if (*px != 255) lists[static_cast<size_t>(*px & (entries - 1))].push_back({x, y});
      }
    }
    std::vector<const ui_point_t*> heads(static_cast<size_t>(entries));
    std::vector<int> lengths(static_cast<size_t>(entries)), palette(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
      // Taken only after the lists are complete, because a growing vector moves its storage. The
      // lists must outlive the make_image call.
      heads[static_cast<size_t>(i)] = lists[static_cast<size_t>(i)].data();
      lengths[static_cast<size_t>(i)] = static_cast<int>(lists[static_cast<size_t>(i)].size());
      palette[static_cast<size_t>(i)] = _ui_image_palette_color(ref->depth, i);
    }
    if (slots && reduced != nullptr) _ui_image_display_palette(palette.data());
    r = _ui_image_backend().make_image(ref, gc, heads.data(), lengths.data(), entries, palette.data());
  } else {
    r = _ui_image_backend().make_image(ref, gc, nullptr, nullptr, 0, nullptr);
  }
  // Gives the reference back its own pixels and depth, so the caller does not see the reduction
  // and holds no pointer to freed memory.
  if (reduced != nullptr) {
    freemem(reduced);
    ref->pixels = own_pixels;
    ref->depth = depth;
  }
  return r;
}

int _ui_image_create(ui_image_ref_t* ref) {
  if (ref == nullptr) return -1;
  if (_ui_image_lookup_ref(ref) != 0 || missing(ref)) {
    ref->native_image = ref->native_mask = ref->native_extra = nullptr;
    return -1;
  }
  // The native objects are made once per image. If the record already has an image handle, its
  // handles are simply read into the reference.
  void* image = nullptr;
  _ui_krn_image_get_handles(ref->key, &image, nullptr, nullptr, nullptr);
  if (image != nullptr) {
    _ui_krn_image_get_handles(ref->key, &ref->native_image, &ref->native_mask, &ref->native_extra, nullptr);
    return 0;
  }
  // The analysis has to run before the handles are stored, because _ui_image_ref_flags skips it
  // once a native image exists.
  const int flags = _ui_image_ref_flags(ref);
  if ((flags & UI_IMAGE_QUIET) == 0) _ui_msg_error(UI_MSG_INTERNAL, "Creating image \"%s\"", ref->name);
  const int x = ref->x, y = ref->y;
  if (read_values(ref) != 0 || ref->pixels == nullptr) return -1;
  ref->x = x, ref->y = y;
  ref->native_image = ref->native_mask = nullptr;
  // An opaque picture covers its whole rectangle and does without a mask.
  if ((flags & UI_IMAGE_OPAQUE) == 0) _ui_image_backend().make_mask(ref);
  const int r = _ui_image_create_bitmap(ref, nullptr);
  // Stored even when the bitmap failed, so that a mask already made is still released along with
  // the record.
  store_natives(ref);
  return r;
}

// Makes a fresh set of native objects that is not stored in the record. The caller owns them and
// frees them with _ui_image_free_native; the ones used for drawing are not shared or touched.
int _ui_image_realize(ui_image_ref_t* ref) {
  if (ref == nullptr) return -1;
  if (_ui_image_lookup_ref(ref) != 0) return -1;
  if (missing(ref)) return -1;
  if (read_values(ref) != 0 || ref->pixels == nullptr) return -1;
  ref->native_image = ref->native_mask = ref->native_extra = nullptr;
  const ui_image_backend_t& row = _ui_image_backend();
  row.make_mask(ref);
  row.make_extra(ref);
  return _ui_image_create_bitmap(ref, nullptr);
}

int _ui_image_free_native(ui_image_ref_t* ref) {
  if (ref == nullptr) return -1;
  if (_ui_image_lookup_ref(ref) != 0 || missing(ref)) return -1;
  return _ui_image_backend().free_natives(ref);
}

// Makes a private set of native objects and passes those asked for to the caller; a null output
// pointer means that the object is not wanted.
int _ui_image_take_natives_row(const char* name, void** image, void** mask, void** extra) {
  ui_image_ref_t ref = _ui_image_ref(name);
  const int r = _ui_image_realize(&ref);
  // Each handle asked for leaves the reference, so that freeing the rest
  // keeps it alive for the caller.
  void** held[] = {&ref.native_image, &ref.native_mask, &ref.native_extra};
  void** outs[] = {image, mask, extra};
  for (int i = 0; i < 3; ++i) {
    if (outs[i] == nullptr) continue;
    *outs[i] = *held[i];
    *held[i] = nullptr;
  }
  _ui_image_free_native(&ref);
  return r;
}

int _ui_image_get_pixels(HBITMAP bitmap, ui_image_desc_t* desc) {
  if (bitmap == nullptr || desc == nullptr) return -1;
  return _ui_image_backend().read_back(bitmap, desc);
}

int _ui_image_draw_tinted(ui_image_ref_t* ref, int flags, COLORREF color, COLORREF second) {
  if (ref == nullptr || !usable_gc(ref->gc)) return -1;
  // The no-tint flag is what stops _ui_image_draw from coming back here for the same mask-only
  // picture.
  const int out_flags = (flags & ~(UI_DRAW_EMBOSS | UI_DRAW_SILHOUETTE)) | UI_DRAW_NO_TINT;
  if ((color & 0xFFFFFF) == 0) return _ui_image_draw(ref, out_flags);
  // Tinting is defined for the two depths whose pixels can act as a mask: 1, with indices, and 32,
  // with alpha.
  if (read_values(ref) != 0 || ref->pixels == nullptr || (ref->depth != 1 && ref->depth != 32)) return -1;
  const size_t n = static_cast<size_t>(ref->width) * ref->height;
  auto* px = static_cast<uint8_t*>(getmem_null(n * 4));
  if (px == nullptr) return -1;
  const auto* in = static_cast<const uint8_t*>(ref->pixels);
  // A second colour of -1 means one tint for the whole picture.
  const COLORREF other = second == static_cast<COLORREF>(-1) ? color : second;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = px + i * 4;
    COLORREF c = color;
    int alpha = 255;
    if (ref->depth == 1) {
      // At depth 1, index 255 is transparent, 1 takes the second colour and other values the
      // first.
      if (in[i] == 255) alpha = 0;
      else if (in[i] == 1) c = other;
    } else {
      alpha = in[i * 4 + 3];
    }
    // Fully transparent pixels get zero colour bytes instead of an invisible tint.
    o[0] = alpha != 0 ? GetRValue(c) : 0, o[1] = alpha != 0 ? GetGValue(c) : 0, o[2] = alpha != 0 ? GetBValue(c) : 0;
    o[3] = static_cast<uint8_t>(alpha);
  }
  const ui_image_desc_t d{0x17, ref->width, ref->height, 32, -1, -1, px};
  const DBHandle tinted = temporary(kColored, &d);
  freemem(px);
  if (tinted == DB_HANDLE_ERROR) return -1;
  ui_image_ref_t t = variant_ref(ref, tinted);
  // The natural flag keeps the nested draw out of the scaling branch. The temporary record must
  // not be emptied until this draw is done.
  const int r = _ui_image_draw(&t, out_flags | UI_DRAW_NATURAL);
  empty(tinted);
  return r;
}

int _ui_image_draw(ui_image_ref_t* ref, int flags) {
  if (ref == nullptr || !usable_gc(ref->gc)) return -1;
  if (_ui_image_lookup_ref(ref) != 0 || missing(ref)) return -1;
  auto* gc = static_cast<ui_gc_t*>(ref->gc);
  // Chosen before the values are read, so that size and pixels belong to the frame on show. The
  // flag is then dropped to keep nested draws from advancing to a frame again.
  if ((flags & UI_DRAW_FRAME) != 0 && (stored_flags(ref) & UI_IMAGE_ANIMATED) != 0) _ui_image_current_frame(ref);
  flags &= ~UI_DRAW_FRAME;
  if (read_values(ref) != 0) return -1;
  int image_flags = stored_flags(ref);
  ui_image_ref_t substitute{};
  if ((flags & UI_DRAW_NATURAL) == 0 && (image_flags & UI_IMAGE_NO_SCALE) == 0 && scaling_on()) {
    // Marks the size as settled. The nested draws below see the flag and do not enter this branch
    // a second time.
    flags |= UI_DRAW_NATURAL;
    // A built-in image shows as the visual style pictures its part.
    if (const DBHandle other = _ui_image_style_override(ref->key); other != DB_HANDLE_ERROR) {
      substitute = variant_ref(ref, other);
      ref = &substitute;
      if (read_values(ref) != 0) return -1;
      image_flags = stored_flags(ref);
    }
    const int tw = _ui_scale(ref->width), th = _ui_scale(ref->height);
    if (ref->depth == 1 && (flags & UI_DRAW_NO_TINT) == 0) {
      _ui_image_draw_tinted(ref, flags & ~(UI_DRAW_NATURAL | UI_DRAW_FRAME), _ui_gr_get_foreground(gc),
                            _ui_gr_get_background(gc));
      return 0;
    }
    const bool quiet = (image_flags & UI_IMAGE_QUIET) != 0 && (flags & UI_DRAW_NO_TINT) == 0;
    // A quiet picture is mostly a temporary one, so no variant is created for it unless tinting is
    // off. Nearest is 0 because a variant of the wrong size would be drawn too small.
    const ui_image_variant_t v{ref, tw, th, quiet ? 0 : 1, 0};
    const DBHandle variant = _ui_image_variant(&v);
    if (variant == DB_HANDLE_ERROR) {
      const ui_rect_t rect{ref->x, ref->y, tw, th};
      // Without a variant, the picture is stretched into the rectangle of the scaled size.
      const ui_image_draw_rect_t d{ref, flags, &rect, nullptr, nullptr, 0, 0};
      _ui_image_draw_in_rect(&d);
    } else {
      ui_image_ref_t scaled = variant_ref(ref, variant);
      _ui_image_draw(&scaled, flags);
    }
    return 0;
  }
  if ((flags & 0xF) == 0) {
    // A built-in image standing for a style part: the style draws it.
    const int part = _ui_image_builtin_slot(ref->key);
    if (part >= 0) {
      const ui_rect_t rect{ref->x, ref->y, ref->width, ref->height};
      const int r = _ui_style_draw_labeled(gc, 0, part, 0, nullptr, 0, &rect);
      // A result of -1 means the style did not draw the part, and the picture itself is drawn as
      // usual.
      if (r != -1) return r;
    }
  }
  // The steps below change handles and depth. Working on a copy keeps that from the caller's
  // reference.
  ui_image_ref_t copy = *ref;
  const int rendering = flags & 0xD;
  bool composed = false;
  // The usual way uses the stored native objects. The other branch serves 32-bit pictures on
  // displays of lower depth: their bitmap is made for this context and this one draw.
  if (rendering != 0 || copy.depth < 32 || _ui_krn_color_depth() >= 32 || _ui_krn_color_depth() == 0) {
    if (const int r = _ui_image_create(&copy); r != 0) return r;
    image_flags = stored_flags(&copy);
  } else {
    image_flags = _ui_image_ref_flags(&copy);
    // Clear, solid and tinted pictures are finished by the shortcuts below and need no bitmap.
    const bool plain = (image_flags & (UI_IMAGE_CLEAR | UI_IMAGE_SOLID)) != 0 ||
                       ((image_flags & UI_IMAGE_MASK_ONLY) != 0 && (flags & UI_DRAW_NO_TINT) == 0);
    if (!plain) {
      // Cleared so that the objects freed at the end are those made here and not the record's.
      copy.native_image = copy.native_mask = copy.native_extra = nullptr;
      if (_ui_image_create_bitmap(&copy, gc) == 0) {
        copy.depth = 24;
        composed = true;
      } else if (const int r = _ui_image_create(&copy); r != 0) {
        return r;
      }
    }
  }
  // Tested only now because the creation or the flag query above is what runs the analysis.
  if ((image_flags & UI_IMAGE_CLEAR) != 0) return 0;
  if ((image_flags & UI_IMAGE_SOLID) != 0 && rendering == 0) {
    return fill_solid(gc, &copy, ui_rect_t{copy.x, copy.y, copy.width, copy.height}, nullptr);
  }
  if ((image_flags & UI_IMAGE_MASK_ONLY) != 0 && (flags & UI_DRAW_NO_TINT) == 0) {
    // If tinting fails, the picture is still drawn in the ordinary way below.
    if (_ui_image_draw_tinted(&copy, flags, _ui_gr_get_foreground(gc), static_cast<COLORREF>(-1)) == 0) return 0;
  }
  const ui_image_backend_t& row = _ui_image_backend();
  if ((rendering != 0 || copy.depth == 1) && copy.native_extra == nullptr) {
    row.make_extra(&copy);
    // Made on first need and kept in the record. For a composed picture it is not stored, since it
    // is freed right after the draw.
    if (!composed) _ui_krn_image_set_handles(copy.key, nullptr, nullptr, &copy.native_extra, nullptr);
  }
  const int r = row.draw(&copy, flags & ~UI_DRAW_FRAME);
  if (composed) row.free_natives(&copy);
  return r;
}

// Draws a picture stretched into a rectangle. It tries the cheap ways first: the plain draw, a
// scaled variant, a fill, then the back end, and finally stretching in software.
int _ui_image_draw_in_rect(const ui_image_draw_rect_t* d) {
  if (d == nullptr || d->ref == nullptr || !usable_gc(d->ref->gc) || d->rect == nullptr) return -1;
  ui_image_ref_t* ref = d->ref;
  auto* gc = static_cast<ui_gc_t*>(ref->gc);
  const ui_rect_t rect = *d->rect;
  if (_ui_image_lookup_ref(ref) != 0 || missing(ref) || read_values(ref) != 0) return -1;
  int flags = d->flags;
  // Nothing of the rectangle is visible through the clip, which counts as success.
  if (d->clip != nullptr && _ui_gr_rect_in_region(d->clip, &rect) == 0) return 0;
  if ((flags & UI_DRAW_NATURAL) == 0 && d->clip == nullptr && rect.width == ref->width &&
      rect.height == ref->height) {
    ref->x = rect.x, ref->y = rect.y;
    return _ui_image_draw(ref, flags);
  }
  if (ref->width < 1 || ref->height < 1) return -1;
  // Called for its side effect: the native objects exist afterwards and the analysis flags read
  // below are up to date.
  _ui_image_create(ref);
  flags &= ~UI_DRAW_FRAME;
  const int image_flags = stored_flags(ref);
  // The rectangle is just what display scaling would produce, so the cached variant replaces a
  // stretch on each draw.
  if ((flags & UI_DRAW_NATURAL) == 0 && (image_flags & UI_IMAGE_NO_SCALE) == 0 && scaling_on() &&
      _ui_scale(ref->width) == rect.width && _ui_scale(ref->height) == rect.height) {
    const ui_image_variant_t v{ref, rect.width, rect.height, (image_flags & UI_IMAGE_QUIET) != 0 ? 0 : 1, 0};
    const DBHandle variant = _ui_image_variant(&v);
    if (variant != DB_HANDLE_ERROR) {
      ui_image_ref_t scaled = variant_ref(ref, variant);
      scaled.x = rect.x, scaled.y = rect.y;
      if (d->clip != nullptr) {
        ui_image_draw_rect_t again = *d;
        again.ref = &scaled;
        // The variant already has the final size; the flag stops the second pass from scaling it
        // again.
        again.flags = flags | UI_DRAW_NATURAL;
        return _ui_image_draw_in_rect(&again);
      }
      return _ui_image_draw(&scaled, flags | UI_DRAW_NATURAL);
    }
  }
  if ((image_flags & UI_IMAGE_CLEAR) != 0) return 0;
  if ((image_flags & UI_IMAGE_SOLID) != 0) return fill_solid(gc, ref, rect, d->clip);
  const ui_rect_t source{0, 0, ref->width, ref->height};
  const int tile_flag = (flags & UI_DRAW_TILE_OPAQUE) != 0 ? UI_IMAGE_OPAQUE : 0;
  const int r = _ui_image_backend().draw_in_rect(gc, &rect, ref, image_flags | tile_flag, &source, d->clip, d->margins,
                                                 d->hmode, d->vmode);
  // -1 is the back end's way of declining the job; other results are final.
  if (r != -1) return r;
  // In software: the stretched picture, one clip rectangle at a time.
  HRGN area = _ui_gr_create_rect_region(&rect);
  if (d->clip != nullptr) _ui_gr_combine_region(&area, area, d->clip, 2);
  else if (gc->clip != nullptr) _ui_gr_combine_region(&area, area, gc->clip, 2);
  ui_rect_t fixed[kStaticRects];
  std::vector<ui_rect_t> more;
  // The first call only counts. Up to 16 rectangles use the fixed array; with 20, for example, the
  // vector takes over.
  const int count = _ui_gr_region_rects(area, nullptr);
  ui_rect_t* rects = fixed;
  if (count > kStaticRects) {
    more.resize(static_cast<size_t>(count));
    rects = more.data();
  }
  if (count > 0) _ui_gr_region_rects(area, rects);
  _ui_gr_destroy_region(&area);
  // Reused for each piece, which works because temporary() copies the pixels before the next piece
  // overwrites them.
  static uint8_t buffer[kStaticBuffer];
  const int unit = _ui_image_pixel_size(ref->depth);
  const int code = unit == 4 ? 2 : 0;
  const ui_image_rect_t size{0, 0, ref->width, ref->height};
  for (int i = 0; i < count; ++i) {
    const ui_rect_t& c = rects[i];
    if (c.width <= 0 || c.height <= 0) continue;
    const size_t bytes = static_cast<size_t>(c.width) * c.height * unit;
    uint8_t* out = bytes <= kStaticBuffer ? buffer : static_cast<uint8_t*>(getmem_null(bytes));
    // A piece without memory is left undrawn, and the others still appear.
    if (out == nullptr) continue;
    // Starts the piece as fully transparent: index 255 below 24 bits, alpha 0 at 32. Parts that
    // the stretch does not write then stay see-through.
    std::memset(out, ref->depth < 24 ? 255 : 0, bytes);
    if (ref->depth == 24) {
      // At depth 24 transparency needs both flag bits, colour and transparent, hence 3 in each
      // fourth byte.
      for (size_t k = 0; k < bytes; k += 4) out[k + 3] = 3;
    }
    // The target is expressed relative to the piece: with the rectangle at x = 10 and the piece at
    // x = 30 it starts at -20, so each piece shows its own section of one common stretch.
    const ui_image_rect_t dest{rect.x - c.x, rect.y - c.y, rect.width, rect.height};
    const ui_image_rect_t visible{0, 0, c.width, c.height};
    _ui_image_stretch_into(out, c.width * unit, &dest, static_cast<const uint8_t*>(ref->pixels), ref->width * unit,
                           &size, &visible, d->margins, d->hmode != 0 ? 1 : 0, d->vmode != 0 ? 1 : 0, code);
    const ui_image_desc_t piece{0x17, c.width, c.height, ref->depth, -1, -1, out};
    const DBHandle stretch = temporary(kStretch, &piece);
    if (stretch != DB_HANDLE_ERROR) {
      ui_image_ref_t s = variant_ref(ref, stretch);
      s.x = c.x, s.y = c.y;
      _ui_image_draw(&s, flags | UI_DRAW_NATURAL);
      // The next piece uses the same record name, so the record must be emptied before the loop
      // goes on.
      empty(stretch);
    }
    if (out != buffer) freemem(out);
  }
  return 0;
}

// Tells whether the point at ref's x and y meets a visible pixel of the picture as stretched into
// rect. The stretch is run for that one pixel only.
int _ui_image_hit_test(ui_image_ref_t* ref, const ui_rect_t* rect, const ui_image_margins_t* margins, int hmode,
                       int vmode, int* opaque) {
  if (opaque == nullptr || ref == nullptr || rect == nullptr) return -1;
  *opaque = 0;
  const int x = ref->x, y = ref->y;
  if (_ui_image_lookup_ref(ref) != 0 || read_values(ref) != 0 || ref->pixels == nullptr) return -1;
  ref->x = x, ref->y = y;
  const int flags = _ui_image_ref_flags(ref);
  // Where the analysis settles the answer, no stretching is needed. Clear is decisive: if both
  // flags are set, the point counts as transparent.
  if ((flags & (UI_IMAGE_CLEAR | UI_IMAGE_OPAQUE)) != 0) {
    *opaque = (flags & UI_IMAGE_CLEAR) == 0 ? 1 : 0;
    return 0;
  }
  const int unit = _ui_image_pixel_size(ref->depth);
  // Starts as transparent in the picture's own format, so a point that the stretch does not cover
  // is reported as a miss.
  uint8_t pixel[4] = {255, 255, 255, 255};
  if (ref->depth >= 24) std::memset(pixel, 0, sizeof pixel);
  if (ref->depth == 24) pixel[3] = 3;
  // Moves the tested point to the origin: with rect at x = 10 and the point at 14, the picture
  // starts at -4 and its fifth column falls on the single pixel.
  const ui_image_rect_t dest{rect->x - x, rect->y - y, rect->width, rect->height};
  const ui_image_rect_t size{0, 0, ref->width, ref->height}, visible{0, 0, 1, 1};
  _ui_image_stretch_into(pixel, unit, &dest, static_cast<const uint8_t*>(ref->pixels), ref->width * unit, &size,
                         &visible, margins, hmode != 0 ? 1 : 0, vmode != 0 ? 1 : 0, unit == 4 ? 2 : 0);
  if (ref->depth < 24) *opaque = pixel[0] != 255;
  else if (ref->depth == 32) *opaque = pixel[3] != 0;
  else *opaque = (pixel[3] & 1) != 0 ? (pixel[3] & 2) == 0 : pixel[0] != 255;
  return 0;
}

// Drops the native objects of pictures that use role colours, so that they are made anew with the
// current colours at the next draw. The stored pixels hold indices and need no change.
int _ui_image_refresh_row() {
  int count = 0;
  DBHandle* keys = nullptr;
  _ui_krn_image_list(&count, &keys, nullptr);
  for (int i = 0; i < count; ++i) {
    const DBHandle image = keys[i];
    ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
    ref.key = image;
    int depth = 0;
    _ui_krn_image_get_info(image, nullptr, nullptr, &depth, nullptr, nullptr);
    _ui_krn_image_get_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra, nullptr);
    // Shallow pictures and those without role colours look the same after a colour change and keep
    // their objects.
    if (depth <= 7 || (_ui_krn_image_flags(image) & UI_IMAGE_NO_ROLE_COLORS) != 0) continue;
    if (ref.native_image == nullptr && ref.native_mask == nullptr && ref.native_extra == nullptr) continue;
    _ui_msg_error(UI_MSG_INTERNAL, "Refreshing image \"%s\"", ref.name);
    _ui_image_backend().free_natives(&ref);
    ref.native_image = ref.native_mask = ref.native_extra = nullptr;
    // The cleared handles must reach the record, because _ui_image_create takes a stored image
    // handle as proof that nothing has to be made.
    _ui_krn_image_set_handles(image, &ref.native_image, &ref.native_mask, &ref.native_extra, nullptr);
  }
  freemem(keys);
  return _ui_image_load_system();
}
