// The method table of data-driven styles: every slot reads the part entry
// of its part, and the drawing slots paint backgrounds, glyphs and labels
// from it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "style_internal.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiresources/trail.h"
#include "uikernel/styles_upcalls.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_files.h"
#include "uistyles/image_rows.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// Two values mean there is nothing to paint: -1 is an empty cell and 255 is the transparent
// colour, which m_part_opaque reports as not opaque. Code that needs to tell them apart, such as
// color_slot, compares with -1 directly.
bool color_set(int c) { return c != -1 && c != 255; }
bool bad_state(int state) { return state < 0 || state >= UI_STYLE_STATES; }

// The value of a state, else of state 0.
int cell(const int32_t* a, int s) { return a[s] != -1 ? a[s] : a[0]; }
// Images use DB_HANDLE_ERROR as their empty value where colours use -1. The result can still be
// DB_HANDLE_ERROR when state 0 is empty too, so callers test it before using the handle.
DBHandle cell(const DBHandle* a, int s) { return a[s] != DB_HANDLE_ERROR ? a[s] : a[0]; }

// State 8 has no colours or glyph of its own here and borrows those of state 4. Backgrounds in
// m_draw_part and offsets in m_content_offset borrow from state 5 instead, so the two mappings
// must stay separate.
int fold_colors(int state) { return state == 8 ? 4 : state; }

// The record flags with the content analysis, kept for recent images while
// their pixels stay the same.
struct analysed {
  DBHandle key = DB_HANDLE_ERROR;
  const void* pixels = nullptr;
  int width = 0, height = 0, flags = 0;
};
// Eight slots searched linearly and replaced in turn: the ninth distinct image overwrites the
// first slot, whether or not that one was used recently.
analysed g_analysed[8];
int g_next_analysed = 0;

// Returns -1 when the pixels cannot be read. Callers must compare with -1 before masking, because
// -1 has all bits set and would pass for opaque, solid and clear at once.
int image_flags(DBHandle image) {
  uis_pixels px;
  if (uis_image_pixels(image, &px) != 0) return -1;
  for (const analysed& a : g_analysed) {
    // The pixel address and the size are compared along with the key, so an image whose data was
    // replaced under the same handle misses here and is analysed again.
    if (a.key == px.key && a.pixels == px.pixels && a.width == px.width && a.height == px.height) return a.flags;
  }
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
  ref.key = image;
  const int flags = _ui_image_ref_flags(&ref);
  g_analysed[g_next_analysed] = {px.key, px.pixels, px.width, px.height, flags};
  g_next_analysed = (g_next_analysed + 1) % 8;
  return flags;
}

// Returns 0 for defined and -1 for undefined, not a boolean. State 0 is defined when it has an
// image or a paintable colour; another state only when one of its cells differs from state 0.
int m_part_defined(ui_sdata d, ui_smap m, int part, int state) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state)) return -1;
  const int s = state;
  if (state == 0) {
    return e->bg_image[0] != DB_HANDLE_ERROR || e->image[0] != DB_HANDLE_ERROR || color_set(e->bg[0]) ||
                   color_set(e->fg[0]) || color_set(e->shadow[0])
               ? 0
               : -1;
  }
  // An empty cell, or one that repeats state 0, does not define the state. With bg[0] = 5, a bg[3]
  // of -1 or 5 leaves state 3 undefined by background, while 7 defines it.
  const auto differs_i = [&](const DBHandle* a) { return a[s] != DB_HANDLE_ERROR && a[s] != a[0]; };
  const auto differs_c = [&](const int32_t* a) { return color_set(a[s]) && a[s] != a[0]; };
  return differs_i(e->bg_image) || differs_i(e->image) || differs_c(e->bg) || differs_c(e->fg) ||
                 differs_c(e->shadow)
             ? 0
             : -1;
}

// The background image decides first, then the background colour, and a glyph alone comes last.
// The answer goes to out; the return value only tells whether there is an answer.
int m_part_opaque(ui_sdata d, ui_smap m, int part, int state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || out == nullptr) return -1;
  if (const DBHandle bgi = cell(e->bg_image, state); bgi != DB_HANDLE_ERROR) {
    // When the image cannot be read, control leaves this branch without looking at the colour,
    // since that test hangs on the else, and the glyph check below settles the result.
    if (const int f = image_flags(bgi); f != -1) {
      *out = (f & UI_IMAGE_OPAQUE) != 0 ? 1 : 0;
      return 0;
    }
  } else if (const int bg = cell(e->bg, state); bg != -1) {
    *out = bg == 255 ? 0 : 1;
    return 0;
  }
  // With only a glyph the part is known not to be opaque, as nothing is painted behind the glyph.
  // With no glyph either there is nothing to judge by, hence -1.
  if (cell(e->image, state) == DB_HANDLE_ERROR) return -1;
  *out = 0;
  return 0;
}

// The glyph is tested first because a picture on top makes the part uneven whatever lies behind
// it. After that a background image must be solid, and a plain colour, 255 included, counts as
// flat.
int m_part_flat(ui_sdata d, ui_smap m, int part, int state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || out == nullptr) return -1;
  if (cell(e->image, state) != DB_HANDLE_ERROR) {
    *out = 0;
    return 0;
  }
  if (const DBHandle bgi = cell(e->bg_image, state); bgi != DB_HANDLE_ERROR) {
    const int f = image_flags(bgi);
    if (f == -1) return -1;
    *out = (f & UI_IMAGE_SOLID) != 0 ? 1 : 0;
    return 0;
  }
  if (cell(e->bg, state) == -1) return -1;
  *out = 1;
  return 0;
}

// The sizing margins are handed out as stored, without _ui_scale, unlike the margins and sizes
// below. Four zero or negative widths are an answer only when the part has a background image in
// state 0.
int m_border_widths(ui_sdata d, ui_smap m, int part, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || out == nullptr) return -1;
  const int32_t* s = e->sizing_margins;
  if (e->bg_image[0] == DB_HANDLE_ERROR && s[0] <= 0 && s[1] <= 0 && s[2] <= 0 && s[3] <= 0) return -1;
  std::copy(s, s + 4, out);
  return 0;
}

// Shared by the content and image margins. The callers pass a null v only together with a null e,
// so the first test also protects every read of v.
int margins_of(const ui_style_part_t* e, const int32_t* v, int* out) {
  if (e == nullptr || out == nullptr) return -1;
  if (e->bg_image[0] == DB_HANDLE_ERROR && v[0] < 0 && v[1] < 0 && v[2] < 0 && v[3] < 0) return -1;
  // The first margin decides for all four: when it is negative the whole set counts as unset and
  // becomes zero. For example {-1, 4, 4, 4} gives {0, 0, 0, 0}, while {2, 4, 2, 4} is scaled value
  // by value.
  for (int i = 0; i < 4; ++i) out[i] = v[0] < 0 ? 0 : _ui_scale(v[i]);
  return 0;
}
int m_content_margins(ui_sdata d, ui_smap m, int part, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  return margins_of(e, e != nullptr ? e->content_margins : nullptr, out);
}
int m_image_margins(ui_sdata d, ui_smap m, int part, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  return margins_of(e, e != nullptr ? e->image_margins : nullptr, out);
}

// One positive dimension is enough for the part to have a size; -1 comes back only when both are
// zero or negative.
int m_part_size(ui_sdata d, ui_smap m, int part, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || out == nullptr || (e->size[0] <= 0 && e->size[1] <= 0)) return -1;
  out[0] = _ui_scale(e->size[0]);
  out[1] = _ui_scale(e->size[1]);
  return 0;
}

// Answers only for the part's own glyph of state 0, so any call with a name fails. Flag 0x40 asks
// for the unscaled dimensions. out is written only after the image has resolved.
int m_image_size(ui_sdata d, ui_smap m, int part, const char* name, int flags, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || out == nullptr || name != nullptr || e->image[0] == DB_HANDLE_ERROR) return -1;
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(e->image[0]));
  ref.key = e->image[0];
  const int r = (flags & 0x40) != 0 ? _ui_image_resolve_unscaled(&ref) : _ui_image_resolve(&ref);
  if (r != 0) return -1;
  out[0] = ref.width;
  out[1] = ref.height;
  return 0;
}

// font works both ways: it brings in the base font and, on success, leaves with the font derived
// from it and the part's font description. On failure the caller's font stays as it was.
int m_part_font(ui_sdata d, ui_smap m, int part, DBHandle* font) {
  ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || font == nullptr || e->font == nullptr) return -1;
  if (e->fonts == nullptr) e->fonts = new std::vector<ui_style_part_t::derived_font>;
  auto& cache = *e->fonts;
  // The cache is kept sorted by base font. lower_bound therefore yields either the match or the
  // exact place where a new entry must go to keep the order.
  auto it = std::lower_bound(cache.begin(), cache.end(), *font,
                             [](const ui_style_part_t::derived_font& f, DBHandle b) { return f.base < b; });
  if (it == cache.end() || it->base != *font) {
    int decoration = 0;
    // The decoration flags are stored with the font because m_draw_text reads them later. A failed
    // derivation is stored as well, as DB_HANDLE_ERROR, so it is not attempted again for the same
    // base font.
    const DBHandle derived = _ui_font_resolve(*font, e->font, &decoration);
    it = cache.insert(it, {*font, derived, decoration});
  }
  if (it->font == DB_HANDLE_ERROR) return -1;
  *font = it->font;
  return 0;
}

// Unlike colours and images there is no fallback to state 0 here: a negative x or y in the chosen
// state means no offset. out stays untouched then, and draw_glyph relies on this to keep its zero
// offset.
int m_content_offset(ui_sdata d, ui_smap m, int part, int state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || out == nullptr) return -1;
  const int s = state == 8 ? 5 : state;
  if (e->offset[s][0] < 0 || e->offset[s][1] < 0) return -1;
  out[0] = _ui_scale(e->offset[s][0]);
  out[1] = _ui_scale(e->offset[s][1]);
  return 0;
}

// The transparent colour 255 is returned as a normal value; only a colour missing from both the
// state and state 0 fails.
int color_slot(const int32_t* a, int state, int* out) {
  if (bad_state(state) || out == nullptr) return -1;
  const int c = cell(a, fold_colors(state));
  if (c == -1) return -1;
  *out = c;
  return 0;
}
int m_foreground(ui_sdata d, ui_smap m, int part, int state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  return e == nullptr ? -1 : color_slot(e->fg, state, out);
}
int m_background(ui_sdata d, ui_smap m, int part, int state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  return e == nullptr ? -1 : color_slot(e->bg, state, out);
}
int m_part_image(ui_sdata d, ui_smap m, int part, int state, DBHandle* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || out == nullptr) return -1;
  const DBHandle i = cell(e->image, fold_colors(state));
  if (i == DB_HANDLE_ERROR) return -1;
  *out = i;
  return 0;
}

// Writes 1 when any of the five compared cells (two images, three colours) differs between the old
// and the new look, and 0 when all match.
int m_appearance_changes(ui_sdata d, ui_smap m, int part, int state, int new_part, int new_state, int* out) {
  const ui_style_part_t* a = uis_entry(d, m, part);
  const ui_style_part_t* b = uis_entry(d, m, new_part);
  if (a == nullptr || b == nullptr || bad_state(state) || bad_state(new_state) || out == nullptr) return -1;
  const int s = fold_colors(state), t = fold_colors(new_state);
  // The new state has to be defined in its own right, tested after folding: for new state 8 it is
  // state 4 that must be defined.
  if (m_part_defined(d, m, new_part, t) != 0) return -1;
  const bool same = a->bg_image[s] == b->bg_image[t] && a->image[s] == b->image[t] && a->bg[s] == b->bg[t] &&
                    a->fg[s] == b->fg[t] && a->shadow[s] == b->shadow[t];
  *out = same ? 0 : 1;
  return 0;
}

// The old part and state play no role; the duration belongs to the look being entered.
int m_transition_duration(ui_sdata d, ui_smap m, int, int, int new_part, int new_state, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, new_part);
  if (e == nullptr || bad_state(new_state) || out == nullptr) return -1;
  const int t = fold_colors(new_state);
  // The call fails only when there is no positive duration, the new state is undefined and state 0
  // holds nothing paintable. In the other cases the stored number is returned even if it is zero.
  if (e->duration[t] <= 0 && m_part_defined(d, m, new_part, t) != 0 && e->bg_image[0] == DB_HANDLE_ERROR &&
      e->image[0] == DB_HANDLE_ERROR && !color_set(e->bg[0]) && !color_set(e->fg[0]) && !color_set(e->shadow[0])) {
    return -1;
  }
  *out = e->duration[t];
  return 0;
}

// The picture of image stretched over a rect x rect as RGBA, null when the
// image cannot be read.
bool stretched(DBHandle image, int width, int height, const int* borders, int sizing_type, int colour,
               std::vector<uint8_t>* out);

// A point hits where the stretched background has any alpha at all. The picture is rebuilt at the
// size of rect for every call, so the cost grows with the area.
int m_hit_test(ui_sdata d, ui_smap m, int part, int state, const ui_rect_t* rect, const ui_point_t* point, int* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || rect == nullptr || point == nullptr || out == nullptr) return -1;
  const DBHandle bgi = cell(e->bg_image, state);
  std::vector<uint8_t> pixels;
  int fitted[4];
  _ui_style_fit_borders(rect, e->sizing_margins, fitted);
  if (bgi != DB_HANDLE_ERROR && rect->width > 0 && rect->height > 0 &&
      stretched(bgi, rect->width, rect->height, fitted, e->sizing_type, -1, &pixels)) {
    // The point is made relative to rect, and the bounds are tested before the pixel is read. With
    // rect at (10, 20) and 4 wide, the point (12, 21) gives x = 2, y = 1 and reads the alpha byte
    // at (1 * 4 + 2) * 4 + 3 = 27.
    const int x = point->x - rect->x, y = point->y - rect->y;
    *out = x >= 0 && y >= 0 && x < rect->width && y < rect->height &&
                   pixels[(static_cast<size_t>(y) * rect->width + x) * 4 + 3] != 0
               ? 1
               : 0;
    return 0;
  }
  // Reached without a usable picture. A part with a size then reports a miss, and one without a
  // size has no answer.
  if (e->size[0] <= 0 && e->size[1] <= 0) return -1;
  *out = 0;
  return 0;
}

// Success with a null region means that no shaping is needed, so callers must look at both the
// return value and out. out is cleared before the image is examined, which leaves it null on the
// later early returns.
int m_window_region(ui_sdata d, ui_smap m, int part, int state, const ui_rect_t* rect, HRGN* out) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || rect == nullptr || out == nullptr) return -1;
  *out = nullptr;
  const DBHandle bgi = cell(e->bg_image, state);
  if (bgi == DB_HANDLE_ERROR) return -1;
  const int f = image_flags(bgi);
  if (f == -1) return -1;
  // A picture that is wholly clear, opaque or solid has no outline to follow, so the null region
  // stands and no pixels are stretched.
  if ((f & (UI_IMAGE_CLEAR | UI_IMAGE_OPAQUE | UI_IMAGE_SOLID)) != 0) return 0;
  if (rect->width <= 0 || rect->height <= 0) return 0;
  int fitted[4];
  _ui_style_fit_borders(rect, e->sizing_margins, fitted);
  std::vector<uint8_t> pixels;
  if (!stretched(bgi, rect->width, rect->height, fitted, e->sizing_type, -1, &pixels)) return -1;
  // For these two parts only the frame outside the content margins may shape the window. Negative
  // margins count as zero.
  if (part == 212 || part == 228) {
    const int l = std::max(e->content_margins[0], 0), t = std::max(e->content_margins[1], 0),
              r = std::max(e->content_margins[2], 0), b = std::max(e->content_margins[3], 0);
    // When the margins leave no interior the region stays null and the scan is skipped.
    if (rect->width <= l + r || rect->height <= t + b) return 0;
    const auto alpha = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * rect->width + x) * 4 + 3]; };
    bool clear = false;
    for (int y = 0; y < rect->height && !clear; ++y) {
      // Rows in the top and bottom bands belong to the frame over their full width; the rows
      // between count only at their left and right edges.
      const bool band = y < t || y >= rect->height - b;
      for (int x = 0; x < rect->width && !clear; ++x) {
        if ((band || x < l || x >= rect->width - r) && alpha(x, y) == 0) clear = true;
      }
    }
    // A frame without a single fully transparent pixel keeps the plain rectangle.
    if (!clear) return 0;
    // The interior is made opaque so that transparent pixels under the content cannot punch holes
    // into the window. Only the local copy changes, not the cached picture.
    for (int y = t; y < rect->height - b; ++y) {
      for (int x = l; x < rect->width - r; ++x) pixels[(static_cast<size_t>(y) * rect->width + x) * 4 + 3] = 255;
    }
  }
  // The name is merely a label for a picture that lives in memory. ref.pixels points into the
  // local vector, which has to stay alive until uis_platform_region returns.
  ui_image_ref_t ref = _ui_image_ref("UI Style Manager Background Region");
  ref.width = rect->width;
  ref.height = rect->height;
  ref.depth = 32;
  ref.pixels = pixels.data();
  return uis_platform_region(&ref, out) == -1 ? -1 : 0;
}

int m_window_shape(HWND window, ui_sdata d, ui_smap m, int part, int state, const ui_rect_t* rect) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || rect == nullptr) return -1;
  const DBHandle bgi = cell(e->bg_image, state);
  if (bgi == DB_HANDLE_ERROR) return -1;
  uis_pixels px;
  // A 32-bit picture is first tried as a layered window, where per-pixel alpha does the shaping. A
  // region is built only if the picture has another depth or the layered call does not succeed.
  if (uis_image_pixels(bgi, &px) == 0 && px.depth == 32 &&
      _ui_gr_set_window_layered_size(window, rect->width, rect->height) == 0) {
    return 0;
  }
  HRGN region = nullptr;
  // Failing to build a region still reports success and leaves the window's shape alone. A null
  // region from a successful call is passed on to uis_platform_shape.
  if (m_window_region(d, m, part, state, rect, &region) == -1) return 0;
  uis_platform_shape(window, rect, region);
  return 0;
}

// Fills the rectangle (within the clip region and the gc's own clip) in colour.
void fill(ui_gc_t* gc, int colour, const ui_rect_t* rect, HRGN clip) {
  // The old foreground comes back as a COLORREF while colour is a colour number of this library,
  // so setting and restoring go through different calls.
  const COLORREF saved = _ui_gr_get_foreground(gc);
  _ui_gr_set_foreground(gc, colour);
  // Given a clip region, that region alone decides what is filled and rect is not read.
  if (clip != nullptr) {
    _ui_gr_fill_region(gc, 0, clip);
  } else {
    _ui_gr_fill_rectangles(gc, 0, rect, 1);
  }
  _ui_gr_set_foreground_rgb(gc, saved);
}

// The playback option is read once, the first time a background image is
// drawn during playback; drawing outside playback fixes it off.
int g_no_playback_images = -1;

int draw_glyph(ui_gc_t* gc, ui_sdata d, ui_smap m, int part, int state, const char* name, int flags,
               const ui_rect_t* rect, HRGN clip);

// Paints from back to front: the background image, or the background colour when no image could be
// read, and then the glyph. It returns -1 only if the part supplied none of these.
int m_draw_part(ui_gc_t* gc, ui_sdata d, ui_smap m, int part, int state, int mode, const ui_rect_t* rect, HRGN clip) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || rect == nullptr) return -1;
  // Mode 1 (the alternative drawing) paints the same pixels here.
  static_cast<void>(mode);
  const int bs = state == 8 ? 5 : state, gs = fold_colors(state);
  bool drawn = false;
  const DBHandle bgi = cell(e->bg_image, bs);
  if (bgi != DB_HANDLE_ERROR) {
    uis_pixels px;
    const int f = image_flags(bgi);
    if (f != -1 && uis_image_pixels(bgi, &px) == 0) {
      // Set as soon as the image is readable, before its kind is known. A clear or skipped image
      // therefore still counts as the background and keeps the colour below from being painted.
      drawn = true;
      // A solid image is reduced to one rectangle fill with the colour of its first pixel, which
      // avoids stretching the picture.
      if ((f & UI_IMAGE_SOLID) != 0 && px.width > 0 && px.height > 0) {
        const uint8_t* p = px.pixels;
        int colour;
        if (px.depth >= 32) {
          // 32-bit pixels are stored red, green, blue, alpha and need UI_COLOR_FLAG to be taken as
          // a direct colour. Bytes 16, 32, 48 give 0x302010 combined with the flag.
          colour = UI_COLOR_FLAG | p[0] | (p[1] << 8) | (p[2] << 16);
        } else if (px.depth >= 24) {
          // At depth 24 the four bytes already form a complete colour number, so the top byte is
          // kept and no flag is added.
          colour = p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24);
        } else {
          colour = p[0];
        }
        if (color_set(colour)) fill(gc, colour, rect, clip);
      } else if ((f & UI_IMAGE_CLEAR) == 0) {
        bool skip = false;
        if (_ui_is_reading_trail() != 0) {
          if (g_no_playback_images == -1) g_no_playback_images = _ui_getenv_hidden(kOptNoPlaybackImages) != nullptr;
          skip = g_no_playback_images == 1;
        } else {
          g_no_playback_images = 0;
        }
        if (!skip) {
          int wanted[4];
          std::copy(e->sizing_margins, e->sizing_margins + 4, wanted);
          // For these two parts, once the scale table maps 256 to something larger, the stretch
          // borders come from the content margins less one pixel: a margin of 5 gives a border of
          // 4.
          if ((part == 212 || part == 228) && _ui_scale_table(256) > 256) {
            for (int i = 0; i < 4; ++i) wanted[i] = e->content_margins[i] - 1;
          }
          int fitted[4];
          _ui_style_fit_borders(rect, wanted, fitted);
          uis_blit_image(gc, bgi, rect, fitted, e->sizing_type, clip, -1);
        }
      }
    }
  }
  if (!drawn) {
    const int bg = cell(e->bg, bs);
    // The transparent colour paints nothing but is still a valid background, so the call reports
    // success.
    if (bg == 255) {
      drawn = true;
    } else if (bg != -1) {
      drawn = true;
      ui_rect_t area = *rect;
      // The box of the clip region replaces the rectangle for the emptiness test, so an empty clip
      // skips the fill.
      if (clip != nullptr) _ui_gr_region_box(clip, &area);
      if (area.width > 0 && area.height > 0) fill(gc, bg, rect, clip);
    }
  }
  const DBHandle glyph = cell(e->image, gs);
  if (glyph != DB_HANDLE_ERROR && _ui_krn_image_name(glyph) != nullptr) {
    // Flag 0x40000 requests placement by the part's image margins, position and content offset.
    // The result is ignored: once a glyph exists, the part counts as drawn.
    draw_glyph(gc, d, m, part, state, nullptr, 0x40000, rect, clip);
    return 0;
  }
  return drawn ? 0 : -1;
}

// Handles two cases. A part with its own image draws that at its natural size; a named image is
// accepted only in a disabled state, as a silhouette filling rect.
int draw_glyph(ui_gc_t* gc, ui_sdata d, ui_smap m, int part, int state, const char* name, int flags,
               const ui_rect_t* rect, HRGN clip) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || bad_state(state) || rect == nullptr) return -1;
  const bool disabled = _ui_style_state_is_disabled(part, state) != 0;
  const int gs = fold_colors(state);
  int offset[2] = {0, 0};
  // On failure the offset stays {0, 0}, so a part without offsets is simply not shifted.
  if ((flags & 0x40000) != 0 && m_content_offset(d, m, part, state, offset) == 0) {
    offset[0] = std::max(offset[0], 0), offset[1] = std::max(offset[1], 0);
  }
  DBHandle image = cell(e->image, gs);
  ui_rect_t place = *rect;
  if (name != nullptr || image == DB_HANDLE_ERROR) {
    // Only a named image in the disabled look, in the part's own colour.
    if (!disabled || (flags & 0x10000) != 0 || e->fg[gs] == -1 || name == nullptr) return -1;
    image = _ui_krn_image_find(name);
    if (image == DB_HANDLE_ERROR) return -1;
    // 0x8 marks the image as a silhouette: it will be drawn in a single colour instead of its own
    // colours.
    flags |= 0x8;
  } else {
    // A built-in style image shows as style 0 (else the built-in default
    // record) pictures its part in this state.
    if (const int slot = _ui_image_builtin_slot(image); slot >= 0) {
      if (const DBHandle other = _ui_style_get_part_image(0, slot, state); other != DB_HANDLE_ERROR) image = other;
    }
    const char* iname = _ui_krn_image_name(image);
    if (iname == nullptr) return -1;
    ui_image_ref_t ref = _ui_image_ref(iname);
    ref.key = image;
    if (_ui_image_resolve(&ref) != 0) return -1;
    if ((flags & 0x40000) != 0) {
      ui_rect_t area = *rect;
      // A negative first image margin means no margins, and the whole rectangle remains available.
      if (e->image_margins[0] >= 0) {
        int im[4];
        for (int i = 0; i < 4; ++i) im[i] = _ui_scale(e->image_margins[i]);
        area = {rect->x + im[0], rect->y + im[1], rect->width - im[0] - im[2], rect->height - im[1] - im[3]};
        // An image too wide for the inset area gets the full width back, margins dropped, and
        // height is handled independently. In a 20 wide rect with margins of 4, a 16 wide image is
        // placed within 20, not 12.
        if (ref.width > area.width) area.x = rect->x, area.width = rect->width;
        if (ref.height > area.height) area.y = rect->y, area.height = rect->height;
      }
      // Positions 1 to 9 number a three by three grid row by row from the top left; any other
      // value means 5, the centre.
      const int p = e->image_position >= 1 && e->image_position <= 9 ? e->image_position : 5;
      // The column 0, 1 or 2 times half the free width puts the image left, centred or right. With
      // area.width 40 and ref.width 10, position 5 gives 1 * 30 / 2 = 15 and position 6 gives 2 *
      // 30 / 2 = 30.
      place.x = offset[0] + area.x + ((p - 1) % 3) * (area.width - ref.width) / 2;
      place.y = ((p - 1) / 3) * (area.height - ref.height) / 2 + offset[1] + area.y;
    }
    place.width = ref.width;
    place.height = ref.height;
    // For the part's own image the depth overrules the caller: depth 1 is always a silhouette and
    // other depths never are.
    flags = ref.depth == 1 ? flags | 0x8 : flags & ~0x8;
  }
  // Full-colour images end here in every state, so shadow and disabled look apply only to
  // silhouettes.
  if ((flags & 0x8) == 0) {
    uis_blit_image(gc, image, &place, nullptr, 0, clip, -1);
    return 0;
  }
  // These are read straight from the folded state, without falling back to state 0.
  const int shadow = e->shadow[gs], fg = e->fg[gs];
  // The shadow copy goes first, one pixel to the right and down, so that the image itself covers
  // it where they overlap.
  if (color_set(shadow)) {
    ui_rect_t moved = place;
    ++moved.x, ++moved.y;
    uis_blit_image(gc, image, &moved, nullptr, 0, clip, shadow);
  }
  if (disabled) {
    _ui_style_draw_disabled_image(gc, image, &place, flags & ~0x9, fg);
    return 0;
  }
  int colour = fg;
  if (!color_set(colour)) {
    // Without a colour of its own the glyph takes the context's foreground. That is an RGB value,
    // so UI_COLOR_FLAG is added to keep it from being read as a colour index.
    const COLORREF c = _ui_gr_get_foreground(gc);
    colour = UI_COLOR_FLAG | static_cast<int>(c & 0xFFFFFF);
  }
  uis_blit_image(gc, image, &place, nullptr, 0, clip, colour);
  return 0;
}

int m_draw_image(ui_gc_t* gc, ui_sdata d, ui_smap m, int part, int state, const char* name, int flags,
                 const ui_rect_t* rect) {
  return draw_glyph(gc, d, m, part, state, name, flags, rect, nullptr);
}

// Draws text with the part's colour, shadow and font decoration. The caller passes the font ready
// to use, normally the one m_part_font gave.
int m_draw_text(ui_gc_t* gc, ui_sdata d, ui_smap m, int part, int state, DBHandle font, const WCHAR* text, int flags,
                const ui_rect_t* rect) {
  const ui_style_part_t* e = uis_entry(d, m, part);
  if (e == nullptr || rect == nullptr || text == nullptr) return -1;
  // The two top bits of state may carry other information and are removed before the range check:
  // 0x40000003 becomes 3.
  state &= 0x3FFFFFFF;
  if (bad_state(state)) return -1;
  int colour = -1;
  // Flag 0x10000 keeps the context's own foreground; colour then stays -1.
  if ((flags & 0x10000) == 0) colour = cell(e->fg, fold_colors(state));
  // Only the low 16 bits are meant for the text drawing. The higher ones, such as 0x10000 and the
  // alignment bits, are used up in this method.
  int text_flags = flags & 0xFFFF;
  // The font cache exists only after m_part_font has run for this part, so decoration depends on
  // that earlier call. The flags come from the first cache entry, whichever font is passed in.
  const bool derived = e->fonts != nullptr && !e->fonts->empty();
  if (derived) {
    const int f = e->fonts->front().flags;
    if ((f & 0x4000) != 0) text_flags |= 0x80;
    if ((f & 0x8000) != 0) text_flags |= 0x40;
  }
  // With neither a colour nor a derived font the style has nothing to add to the text, and the
  // call declines without drawing.
  if (colour == -1 && !derived) return -1;
  const COLORREF saved = _ui_gr_get_foreground(gc);
  // If both alignment bits are set, 0x1000000 wins.
  const int alignment = (flags & 0x1000000) != 0 ? 2 : (flags & 0x2000000) != 0 ? 1 : 0;
  const int shadow = cell(e->shadow, fold_colors(state));
  if (color_set(shadow)) {
    _ui_gr_set_foreground(gc, shadow);
    _ui_text_draw(text, text_flags, font, POINT{rect->x + 1, rect->y + 1}, SIZE{rect->width, rect->height}, alignment,
                  gc);
    // Restored before the main text so that text without a colour of its own is drawn in the
    // context's foreground and not in the shadow colour.
    _ui_gr_set_foreground_rgb(gc, saved);
  }
  if (color_set(colour)) _ui_gr_set_foreground(gc, colour);
  _ui_text_draw(text, text_flags, font, POINT{rect->x, rect->y}, SIZE{rect->width, rect->height}, alignment, gc);
  _ui_gr_set_foreground_rgb(gc, saved);
  return 0;
}

// The pictures of recent images as premultiplied blue, green, red, alpha
// rows, kept while their record is unchanged. Pictures that read the colour
// table (colour indexes) are made again each time: a colour scheme may
// change them.
struct source_picture {
  DBHandle key = DB_HANDLE_ERROR;
  const void* pixels = nullptr;
  int width = 0, height = 0, depth = 0, colour = -1;
  bool opaque = false;
  std::vector<uint8_t> bgra;
};
constexpr int kKept = 8;
source_picture g_kept[kKept];
int g_next_kept = 0;

// The result points either into g_kept or at scratch. It is good only while scratch lives and
// until later calls reuse the slot, so callers use it at once or copy it.
const source_picture* picture_of(DBHandle image, int colour, source_picture* scratch) {
  uis_pixels px;
  if (uis_image_pixels(image, &px) != 0 || px.width <= 0 || px.height <= 0) return nullptr;
  for (const source_picture& k : g_kept) {
    // The tint is part of the match: the same image in two colours takes up two slots.
    if (k.key == px.key && k.pixels == px.pixels && k.width == px.width && k.height == px.height &&
        k.depth == px.depth && k.colour == colour) {
      return &k;
    }
  }
  const size_t n = static_cast<size_t>(px.width) * px.height;
  const int unit = _ui_image_pixel_size(px.depth);
  // Depths below 24 other than 1 hold colour table indexes. At depth 24 each pixel decides for
  // itself: a clear low bit in its fourth byte marks an index, and one such pixel keeps the whole
  // picture out of the cache.
  bool indexed = px.depth < 24 && px.depth != 1;
  if (px.depth == 24) {
    for (size_t i = 0; i < n && !indexed; ++i) indexed = (px.pixels[i * 4 + 3] & 1) == 0;
  }
  // The slot counter moves on only when a slot is really used, so indexed pictures do not push out
  // kept ones.
  source_picture& p = indexed ? *scratch : g_kept[g_next_kept];
  if (!indexed) g_next_kept = (g_next_kept + 1) % kKept;
  p.key = px.key, p.pixels = px.pixels, p.width = px.width, p.height = px.height, p.depth = px.depth;
  p.colour = colour;
  p.bgra.resize(n * 4);
  for (int row = 0; row < px.height; ++row) {
    const uint8_t* in = px.pixels + static_cast<size_t>(row) * px.width * unit;
    _ui_image_row_to_rgb(&p.bgra[static_cast<size_t>(row) * px.width * 4], 32, &in, px.depth, px.width);
  }
  uint8_t tint[3] = {0, 0, 0};
  if (colour != -1) {
    const COLORREF c = _ui_color_to_rgb(colour);
    tint[0] = GetRValue(c), tint[1] = GetGValue(c), tint[2] = GetBValue(c);
  }
  p.opaque = true;
  for (size_t i = 0; i < p.bgra.size(); i += 4) {
    uint8_t* q = &p.bgra[i];
    const unsigned a = q[3];
    // Fully transparent pixels are left alone; all others take the tint and keep their alpha,
    // which preserves soft edges.
    if (a != 0 && colour != -1) q[0] = tint[0], q[1] = tint[1], q[2] = tint[2];
    // Red is saved first because the next line overwrites its byte with blue. Red, green, blue,
    // alpha of 200, 100, 50, 128 become 25, 50, 100, 128: swapped to blue first and multiplied by
    // 128 / 255, rounded down.
    const uint8_t r = q[0];
    q[0] = static_cast<uint8_t>(q[2] * a / 255);
    q[1] = static_cast<uint8_t>(q[1] * a / 255);
    q[2] = static_cast<uint8_t>(r * a / 255);
    // One pixel short of full alpha is enough to send the picture through blending in
    // blit_picture.
    if (a != 255) p.opaque = false;
  }
  return &p;
}

// The picture of image stretched over width x height (premultiplied blue,
// green, red, alpha); false when the image cannot be read.
bool stretch_picture(const source_picture& p, int width, int height, const int* borders, int sizing_type,
                     uint8_t* out) {
  const ui_image_rect_t dest{0, 0, width, height}, size{0, 0, p.width, p.height};
  ui_image_margins_t margins{0, 0, 0, 0};
  if (borders != nullptr) margins = {borders[0], borders[1], borders[2], borders[3]};
  // At equal size the rows are copied unchanged and borders do not matter. out must have room for
  // width * height * 4 bytes in either case.
  if (width == p.width && height == p.height) {
    std::memcpy(out, p.bgra.data(), p.bgra.size());
    return true;
  }
  // The two low bytes of sizing_type become two separate 0 or 1 switches: 0x0100 gives 0 and 1.
  _ui_image_stretch_into(out, width * 4, &dest, p.bgra.data(), p.width * 4, &size, nullptr, &margins,
                         (sizing_type & 0xFF) != 0 ? 1 : 0, ((sizing_type >> 8) & 0xFF) != 0 ? 1 : 0, 2);
  return true;
}

// scratch lives only for this call, which suffices because the result is copied into out. out is
// resized and zeroed first, so pixels the stretch does not write stay transparent.
bool stretched(DBHandle image, int width, int height, const int* borders, int sizing_type, int colour,
               std::vector<uint8_t>* out) {
  source_picture scratch;
  const source_picture* p = picture_of(image, colour, &scratch);
  if (p == nullptr || width <= 0 || height <= 0) return false;
  out->assign(static_cast<size_t>(width) * height * 4, 0);
  return stretch_picture(*p, width, height, borders, sizing_type, out->data());
}

}  // namespace

// Fills out with a view of the image's unscaled record. The pixels are borrowed, not copied, and
// the caches above compare their address to notice a change.
int uis_image_pixels(DBHandle image, uis_pixels* out) {
  const char* name = _ui_krn_image_name(image);
  if (name == nullptr || out == nullptr) return -1;
  ui_image_ref_t ref = _ui_image_ref(name);
  ref.key = image;
  if (_ui_image_resolve_unscaled(&ref) != 0) return -1;
  // A record can be known without its pixels. It is then loaded by name and looked up again, since
  // the first ref still holds the null pointer.
  if (ref.pixels == nullptr) {
    if (_ui_image_load(name, 0) != 0) return -1;
    ref = _ui_image_ref(name);
    if (_ui_image_resolve_unscaled(&ref) != 0 || ref.pixels == nullptr) return -1;
  }
  out->key = ref.key;
  out->width = ref.width;
  out->height = ref.height;
  out->depth = ref.depth;
  out->pixels = static_cast<const uint8_t*>(ref.pixels);
  return 0;
}

namespace {

void blit_picture(ui_gc_t* gc, const source_picture* p, const ui_rect_t* rect, const int* borders, int sizing_type,
                  HRGN clip) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rect->width;
  // A negative height makes the bitmap top-down, matching the row order of the pictures.
  info.bmiHeader.biHeight = -rect->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // The DC is saved only when a clip is set, and the matching RestoreDC at the end removes that
  // clip again.
  const int saved = clip != nullptr ? SaveDC(gc->dc) : 0;
  if (clip != nullptr) _ui_gr_set_clip_region(gc, clip, 2);
  if (p->opaque) {
    // An opaque picture is copied: no blending.
    static std::vector<uint8_t> buffer;
    // The buffer is static and keeps its capacity between calls, so repeated drawing seldom
    // allocates. StretchDIBits has read it by the time it returns.
    buffer.resize(static_cast<size_t>(rect->width) * rect->height * 4);
    stretch_picture(*p, rect->width, rect->height, borders, sizing_type, buffer.data());
    StretchDIBits(gc->dc, rect->x, rect->y, rect->width, rect->height, 0, 0, rect->width, rect->height,
                  buffer.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  } else {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(gc->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
      std::memset(bits, 0, static_cast<size_t>(rect->width) * rect->height * 4);
      stretch_picture(*p, rect->width, rect->height, borders, sizing_type, static_cast<uint8_t*>(bits));
      HDC memory = CreateCompatibleDC(gc->dc);
      HGDIOBJ old = SelectObject(memory, bitmap);
      // AC_SRC_ALPHA expects colours already multiplied by alpha, which is how source_picture
      // stores them.
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      AlphaBlend(gc->dc, rect->x, rect->y, rect->width, rect->height, memory, 0, 0, rect->width, rect->height, blend);
      // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
      // in before the DC and the bitmap are released.
      SelectObject(memory, old);
      DeleteDC(memory);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  if (clip != nullptr) RestoreDC(gc->dc, saved);
}

// Hue, lightness and saturation of red, green and blue (0 to 1).
void to_hls(double r, double g, double b, double* h, double* l, double* s) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  *l = (mx + mn) / 2;
  const double d = mx - mn;
  // Greys have no hue: -1 marks this, and from_hls tests for a negative hue. Leaving here also
  // avoids dividing by zero below.
  if (d < 1e-9) {
    *h = -1, *s = 0;
    return;
  }
  *s = *l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  // The largest channel picks the sector and the other two the position in it. Pure blue gives 4 +
  // 0 = 4, or 240 degrees; red 1, green 0, blue 0.5 gives -0.5, or -30, which wraps to 330.
  double hue = r == mx ? (g - b) / d : g == mx ? 2 + (b - r) / d : 4 + (r - g) / d;
  hue *= 60;
  if (hue < 0) hue += 360;
  *h = hue;
}
// One channel as a function of hue: it rises from m1 to m2 up to 60, holds until 180, falls back
// by 240 and stays at m1. The wrap is needed because callers shift the hue by 120 either way.
double hls_value(double m1, double m2, double hue) {
  if (hue > 360) hue -= 360;
  if (hue < 0) hue += 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}
void from_hls(double h, double l, double s, double* r, double* g, double* b) {
  // m2 and m1 are the highest and lowest channel values. Lightness 0.5 with saturation 1 gives 1
  // and 0, so hue 0 yields red 1, green 0, blue 0.
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  if (s < 1e-9 || h < 0) {
    *r = *g = *b = l;
    return;
  }
  *r = hls_value(m1, m2, h + 120), *g = hls_value(m1, m2, h), *b = hls_value(m1, m2, h - 120);
}

int g_disabled_look = -1;  // the option, read once

}  // namespace

// The common path for backgrounds and glyphs. A colour of -1 means the image's own colours, except
// at depth 1, where the context's foreground is used.
int uis_blit_image(ui_gc_t* gc, DBHandle image, const ui_rect_t* rect, const int* borders, int sizing_type,
                   HRGN clip, int colour) {
  if (gc == nullptr || gc->dc == nullptr || rect == nullptr || rect->width <= 0 || rect->height <= 0) return -1;
  uis_pixels px;
  if (uis_image_pixels(image, &px) != 0) return -1;
  // Through the image drawing; rectangles are in pixels already. A depth-1
  // picture, or one drawn in a colour, shows its dark pixels in that colour
  // (the context's foreground when none is given).
  ui_image_ref_t ref = _ui_image_ref(_ui_krn_image_name(image));
  ref.key = image;
  ref.gc = gc;
  ref.x = rect->x, ref.y = rect->y;
  const bool inked = colour != -1 || px.depth == 1;
  const COLORREF saved = _ui_gr_get_foreground(gc);
  // The values -1 and 255 are not set as a foreground, so a silhouette then uses the colour
  // already in the context.
  if (inked && colour != 255 && colour != -1) _ui_gr_set_foreground(gc, colour);
  const ui_image_margins_t margins =
      borders != nullptr ? ui_image_margins_t{borders[0], borders[1], borders[2], borders[3]} : ui_image_margins_t{};
  const int flags = UI_DRAW_NATURAL | (inked ? UI_DRAW_SILHOUETTE : UI_DRAW_NO_TINT);
  const ui_image_draw_rect_t d{&ref, flags, rect, clip, borders != nullptr ? &margins : nullptr,
                               (sizing_type & 0xFF) != 0 ? 1 : 0, ((sizing_type >> 8) & 0xFF) != 0 ? 1 : 0};
  const int r = _ui_image_draw_in_rect(&d);
  // The foreground is put back even if the drawing failed; without ink it was never changed.
  if (inked) _ui_gr_set_foreground_rgb(gc, saved);
  return r == -1 ? -1 : 0;
}

int _ui_style_draw_disabled_image(ui_gc_t* gc, DBHandle image, const ui_rect_t* rect, int flags, int colour) {
  static_cast<void>(flags);
  if (gc == nullptr || gc->dc == nullptr || rect == nullptr || rect->width <= 0 || rect->height <= 0) return -1;
  if (g_disabled_look == -1) {
    // The option is looked up on the first call only. A value starting with F or f selects the
    // plain drawing; anything else, or no value, selects the recoloured look.
    const char* v = _ui_getenv_hidden(kOptDisabledImage);
    g_disabled_look = v != nullptr && (v[0] == 'F' || v[0] == 'f') ? 0 : 1;
  }
  uis_pixels px;
  if (uis_image_pixels(image, &px) != 0) return -1;
  const bool paints = colour != -1 && colour != 255;
  // One-colour pictures have no lightness to keep, so they are drawn as silhouettes, as is
  // everything when the recoloured look is off and a colour is given.
  if (g_disabled_look == 0 || px.depth == 1 || (image_flags(image) & UI_IMAGE_MASK_ONLY) != 0) {
    return uis_blit_image(gc, image, rect, nullptr, 0, nullptr, paints ? colour : -1);
  }
  // Every pixel takes the colour's hue and saturation and keeps its own
  // lightness; pixels of pictures without alpha become half transparent,
  // the alpha of the others is halved.
  source_picture scratch;
  const source_picture* p = picture_of(image, -1, &scratch);
  if (p == nullptr) return -1;
  // A copy is needed because p may point into g_kept, and recolouring in place would spoil the
  // picture for later draws.
  source_picture work = *p;
  const COLORREF c = _ui_color_to_rgb(paints ? colour : 23);
  double ch, cl, cs;
  to_hls(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, &ch, &cl, &cs);
  // The alpha values change below, so blit_picture has to take its blending path.
  work.opaque = false;
  for (size_t i = 0; i < work.bgra.size(); i += 4) {
    uint8_t* q = &work.bgra[i];
    const unsigned a = q[3];
    if (a == 0) continue;
    // Back from premultiplied values.
    const double b = q[0] * 255.0 / a / 255, g = q[1] * 255.0 / a / 255, r = q[2] * 255.0 / a / 255;
    double h, l, s;
    to_hls(r, g, b, &h, &l, &s);
    double nr, ng, nb;
    // Only the lightness l comes from the pixel; h and s computed with it are not used.
    from_hls(ch, l, cs, &nr, &ng, &nb);
    // Alpha 200 in a 32-bit picture becomes 100, while visible pixels of other depths get 128.
    const unsigned na = px.depth >= 32 ? a / 2 : 128;
    // Multiplying by the new alpha premultiplies again, and 0.5 rounds to nearest: a blue of 0.5
    // at alpha 128 is stored as 64.
    q[0] = static_cast<uint8_t>(nb * na + 0.5), q[1] = static_cast<uint8_t>(ng * na + 0.5);
    q[2] = static_cast<uint8_t>(nr * na + 0.5), q[3] = static_cast<uint8_t>(na);
  }
  blit_picture(gc, &work, rect, nullptr, 0, nullptr);
  return 0;
}

// The record is built once, on the first call, and the returned reference stays valid for the rest
// of the program. It starts as a copy of _ui_style_no_graphics, so a slot not assigned here keeps
// that record's value.
const ui_style_t& _ui_style_data_methods() {
  static const ui_style_t record = [] {
    ui_style_t r = _ui_style_no_graphics();
    ui_style_methods_t& m = r.methods;
    m.part_defined = m_part_defined;
    m.part_opaque = m_part_opaque;
    m.part_flat = m_part_flat;
    m.border_widths = m_border_widths;
    m.content_margins = m_content_margins;
    m.image_margins = m_image_margins;
    m.part_size = m_part_size;
    m.image_size = m_image_size;
    m.part_font = m_part_font;
    m.content_offset = m_content_offset;
    m.foreground_color = m_foreground;
    m.background_color = m_background;
    m.part_image = m_part_image;
    m.appearance_changes = m_appearance_changes;
    m.transition_duration = m_transition_duration;
    m.hit_test = m_hit_test;
    m.window_region = m_window_region;
    m.window_shape = m_window_shape;
    m.draw_part = m_draw_part;
    m.draw_image = m_draw_image;
    m.draw_text = m_draw_text;
    r.name = nullptr;
    r.user = 1;
    return r;
  }();
  return record;
}
