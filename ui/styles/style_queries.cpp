// The entry points components call: drawing a part, a glyph or a label in
// a style and asking it for colours, margins, sizes, fonts and durations,
// with the hard-coded defaults that stand when no style answers.
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "rtlcore/memmgr.h"
#include "style_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/relations.h"
#include "uikernel/devices.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiresources/trail.h"
#include "uistyles/image_builtin.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

using ranges = std::initializer_list<std::pair<int, int>>;
bool among(int part, ranges r) {
  for (auto [lo, hi] : r) {
    if (part >= lo && part <= hi) return true;
  }
  return false;
}
bool usable(const ui_gc_t* gc) { return gc != nullptr && gc->dc != nullptr; }
bool empty(const ui_rect_t* r) { return r == nullptr || r->width <= 0 || r->height <= 0; }
// -1 stands for no colour and 255 is skipped in the same way, so a style can answer a colour query
// with a value that paints nothing.
bool paints(int c) { return c != -1 && c != 255; }

// Colour numbers for _ui_gr_set_foreground(), not COLORREF values. A foreground read with
// _ui_gr_get_foreground() is a COLORREF and has to be put back through
// _ui_gr_set_foreground_rgb().
constexpr int kRed = 9, kYellow = 11, kCyan = 14, k3dLight = 17, k3dDark = 18, k3dVeryDark = 19, kWindowBg = 20,
              kWindowText = 21, kSunken = 22, kGrey = 23, kMenuBg = 24, kMenuText = 25, kSelectedBg = 26,
              kSelectedText = 27, kPopupText = 29, kActiveTitle = 30, kActiveTitleText = 31, kActiveBorder = 32,
              kInactiveTitle = 33, kInactiveTitleText = 34, kInactiveBorder = 35, k3dText = 36, kScrollBg = 37,
              kActiveGradient = 43, kInactiveGradient = 44;

// Background when no style answers; -1 leaves it unpainted. Menu part 32 in state 6, highlighted
// but disabled, gets kSelectedBg here and kGrey from default_text(), so the two tables must be
// changed together.
int default_background(int part, int state) {
  if (among(part, {{31, 36}})) return state == 1 || state == 2 || state == 6 ? kSelectedBg : kMenuBg;
  if (among(part, {{0, 29}, {37, 38}, {40, 40}, {42, 45}, {47, 47}, {49, 50}, {52, 52}, {54, 54}, {56, 57}, {60, 61},
                {91, 91}, {93, 93}, {95, 100}, {102, 107}, {109, 114}, {116, 129}, {131, 132}, {188, 188}})) {
    return kWindowBg;
  }
  if (among(part, {{134, 134}, {139, 139}, {146, 146}, {151, 151}})) return kSelectedBg;
  if (among(part, {{46, 46}, {48, 48}, {51, 51}, {53, 53}})) return kScrollBg;
  if (among(part, {{58, 58}, {62, 62}, {78, 81}, {130, 130}, {133, 133}, {138, 138}, {145, 145}, {150, 150},
                {166, 169}, {190, 190}})) {
    return kSunken;
  }
  if (among(part, {{135, 135}, {140, 140}, {147, 147}, {152, 152}})) return kRed;
  if (among(part, {{136, 136}, {141, 141}, {148, 148}, {153, 153}})) return kYellow;
  if (among(part, {{137, 137}, {142, 142}, {149, 149}, {154, 154}})) return kCyan;
  if (among(part, {{210, 211}})) return kActiveTitle;
  if (among(part, {{212, 213}})) return kActiveBorder;
  if (among(part, {{226, 227}})) return kInactiveTitle;
  if (among(part, {{228, 229}})) return kInactiveBorder;
  return -1;
}

// Besides text this is the colour of the outline in _ui_style_draw_core(), so the kDark-type entry
// for part 133 shows as its frame.
int default_text(int part, int state) {
  if (among(part, {{0, 29}, {37, 38}, {40, 40}, {42, 45}, {47, 47}, {49, 50}, {52, 52}, {54, 54}, {56, 57}, {60, 61},
                {95, 98}, {102, 105}, {109, 112}, {116, 119}})) {
    return state == 4 || state == 8 ? kGrey : k3dText;
  }
  if (among(part, {{31, 36}})) return state == 1 || state == 2 ? kSelectedText : state == 6 ? kGrey : kMenuText;
  if (among(part, {{134, 137}, {139, 142}, {146, 149}, {151, 154}})) return kSelectedText;
  if (among(part, {{55, 55}, {58, 59}, {62, 66}, {78, 81}, {85, 88}, {91, 91}, {130, 130}, {166, 169}, {188, 188},
                {190, 190}})) {
    return kWindowText;
  }
  if (part == 84) return state == 5 ? k3dVeryDark : k3dLight;
  if (among(part, {{99, 99}, {106, 106}, {113, 113}, {120, 120}, {122, 129}, {131, 133}, {138, 138}, {145, 145},
                {150, 150}, {173, 174}})) {
    return k3dDark;
  }
  if (among(part, {{198, 198}, {210, 211}})) return kActiveTitleText;
  if (among(part, {{214, 214}, {226, 227}})) return kInactiveTitleText;
  return -1;
}

const ranges kFramed = {{55, 55}, {58, 59}, {62, 66}, {78, 81}, {85, 88}, {130, 130}, {133, 133}, {138, 138},
                        {145, 145}, {150, 150}, {166, 169}, {188, 188}, {190, 190}};
int default_border(int part) {
  if (among(part, kFramed)) return 1;
  if (among(part, {{91, 91}, {122, 129}, {131, 132}})) return 2;
  if (among(part, {{99, 99}, {106, 106}, {113, 113}, {120, 120}})) return 3;
  return 0;
}
// Title and header parts have no default border but a margin of 1: part 210 gives 0 from
// default_border() and 1 here, while part 99 gives 3 from both.
int default_margin(int part) {
  if (among(part, kFramed) || among(part, {{37, 38}, {40, 40}, {42, 44}, {198, 198}, {210, 211}, {214, 214}, {226, 227}})) {
    return 1;
  }
  return default_border(part);
}

// Parts whose default drawing is nothing or the background only.
bool draws_nothing(int part) {
  return among(part, {{4, 8},     {30, 30},   {39, 39},   {41, 41},   {67, 77},   {82, 84},   {89, 90},
                   {92, 92},   {94, 94},   {101, 101}, {108, 108}, {115, 115}, {143, 144}, {155, 165},
                   {170, 187}, {189, 189}, {191, 209}, {212, 225}});
}
bool background_only(int part) {
  return among(part, {{31, 36}, {46, 46}, {48, 48}, {51, 51}, {53, 53}, {93, 93}, {100, 100}, {107, 107}, {114, 114},
                   {121, 121}, {134, 137}, {139, 142}, {146, 149}, {151, 154}});
}

bool trail_running() { return _ui_is_reading_trail() != 0 || _ui_trail_in_test_run() != 0 || _ui_is_replaying() != 0; }

}  // namespace

// ---- Drawing -------------------------------------------------------------------------

namespace {
// rect stays the full extent of the part and goes on to the core unchanged; clip and excluded
// merely limit where it shows, through a region. So a part half covered by the clip keeps its
// shape instead of being squeezed into the visible area.
int draw_part_mode(ui_gc_t* gc, int index, int part, int state, const ui_rect_t* rect, const ui_rect_t* clip,
                   const ui_rect_t* excluded, int mode) {
  if (!usable(gc) || empty(rect)) return -1;
  ui_rect_t area = *rect;
  if (clip != nullptr) {
    // Rectangle 10,10 sized 50x20 with clip 40,0 sized 100x15 leaves 40,10 sized 20x5. A clip that
    // misses or just touches the part is a success with nothing drawn.
    const int x0 = std::max(rect->x, clip->x), y0 = std::max(rect->y, clip->y);
    const int x1 = std::min(rect->x + rect->width, clip->x + clip->width);
    const int y1 = std::min(rect->y + rect->height, clip->y + clip->height);
    if (x1 <= x0 || y1 <= y0) return 0;
    area = {x0, y0, x1 - x0, y1 - y0};
  }
  HRGN region = nullptr;
  if (clip != nullptr || excluded != nullptr) {
    region = _ui_gr_create_rect_region(&area);
    if (region != nullptr && excluded != nullptr) _ui_gr_combine_region_rect(&region, excluded, 1);
  }
  const int r = _ui_style_draw_core(gc, index, part, state, mode, rect, region);
  if (region != nullptr) _ui_gr_destroy_region(&region);
  return r;
}
}  // namespace

// Differs from _ui_style_draw_part_alt() in the mode alone, which is handed to the style's
// draw_part method; the default drawing doesn't look at it.
int _ui_style_draw_part(ui_gc_t* gc, int index, int part, int state, const ui_rect_t* rect, const ui_rect_t* clip,
                        const ui_rect_t* excluded) {
  return draw_part_mode(gc, index, part, state, rect, clip, excluded, 0);
}
int _ui_style_draw_part_alt(ui_gc_t* gc, int index, int part, int state, const ui_rect_t* rect,
                            const ui_rect_t* clip, const ui_rect_t* excluded) {
  return draw_part_mode(gc, index, part, state, rect, clip, excluded, 1);
}

// Lets the style draw and, if it gives -1, paints a plain background and outline instead. Parts
// above 227 and those in draws_nothing() have no such fallback, yet 0 is returned for them too, so
// the result doesn't tell whether pixels were painted.
int _ui_style_draw_core(ui_gc_t* gc, int index, int part, int state, int mode, const ui_rect_t* rect, HRGN clip) {
  if (!usable(gc) || empty(rect)) return -1;
  HRGN own = nullptr;
  if (clip != nullptr) {
    if (_ui_gr_rect_in_region(clip, rect) != 1) return 0;
    // The caller keeps clip, so the combination goes into a fresh region. own must be destroyed on
    // each way out from here.
    own = _ui_gr_create_rect_region(rect);
    if (own == nullptr || _ui_gr_combine_region(&own, own, clip, 2) != 0) {
      if (own != nullptr) _ui_gr_destroy_region(&own);
      return -1;
    }
  }
  const int answered = uis_ask(index, [&](const ui_style_t& s) {
    return s.methods.draw_part(gc, s.data, s.map, part, state, mode, rect, own);
  });
  if (answered != -1 || part < 0 || part > 227 || draws_nothing(part)) {
    if (own != nullptr) _ui_gr_destroy_region(&own);
    return 0;
  }
  // These getters ask the style again before the default tables, so a style that sets colours
  // without drawing the part still colours this fallback.
  const int bg = _ui_style_get_background_color(index, part, state);
  int outline = -1, gradient = -1;
  if (part == 210 || part == 211) {
    gradient = kActiveGradient;
  } else if (part == 226 || part == 227) {
    gradient = kInactiveGradient;
  } else if (!background_only(part)) {
    outline = _ui_style_get_text_color(index, part, state);
  }
  ui_rect_t area = *rect;
  if (own != nullptr) _ui_gr_region_box(own, &area);
  if ((paints(bg) || paints(outline)) && !empty(&area)) {
    const COLORREF saved = _ui_gr_get_foreground(gc);
    if (gradient != -1) {
      if (paints(bg)) _ui_gr_fill_gradient(gc, rect, own, 0, bg, gradient);
    } else {
      if (paints(bg)) {
        _ui_gr_set_foreground(gc, bg);
        if (own != nullptr) {
          _ui_gr_fill_region(gc, 0, own);
        } else {
          _ui_gr_fill_rectangles(gc, 0, rect, 1);
        }
      }
      if (paints(outline)) {
        // The fill is bounded by own itself, but the outline runs around the whole rect and needs
        // own as a clip. SaveDC and RestoreDC keep that clip from staying on the caller's device
        // context.
        const int saved_clip = SaveDC(gc->dc);
        if (own != nullptr) _ui_gr_set_clip_region(gc, own, 2);
        _ui_gr_set_foreground(gc, outline);
        _ui_gr_draw_rectangles(gc, 0, rect, 1);
        RestoreDC(gc->dc, saved_clip);
      }
    }
    _ui_gr_set_foreground_rgb(gc, saved);
  }
  if (own != nullptr) _ui_gr_destroy_region(&own);
  return 0;
}

int _ui_style_draw_labeled(ui_gc_t* gc, int index, int part, int state, const char* name, int flags,
                           const ui_rect_t* rect) {
  // A built-in image that stands for a style part is the style's to draw
  // as that part, unless the style draws that part in no look at all.
  ui_image_ref_t ref = _ui_image_ref(name != nullptr ? name : "");
  // Holds the image found by name. It survives when name is cleared below, so that if the style
  // then declines to draw the part, the built-in image itself is drawn.
  DBHandle known = DB_HANDLE_ERROR;
  if (name != nullptr && name[0] != '\0') {
    const int resolved = (flags & 0x40) != 0 ? _ui_image_resolve_unscaled(&ref) : _ui_image_resolve(&ref);
    if (resolved == 0 && ref.key != DB_HANDLE_ERROR) {
      known = ref.key;
      const int own = _ui_image_builtin_slot(known);
      // A part defined in state 0 counts as well, so a style needn't define the requested state to
      // take the image over.
      const bool defined = own >= 0 && (_ui_style_defines_part(index, own, state) != 0 ||
                                        _ui_style_defines_part(index, own, 0) != 0);
      if (defined && _ui_style_state_is_disabled(own, state) != 0) {
        const DBHandle styled = _ui_style_get_part_image(index, own, state);
        // A disabled state that the style doesn't define itself is a special case: if the style
        // still has an image for it, that image is drawn under its own name with the caller's
        // part. With no such image, or with the state defined, the built-in image's part is drawn.
        if (styled == DB_HANDLE_ERROR || _ui_style_defines_part(index, own, state) != 0) {
          name = nullptr, part = own;
        } else {
          name = _ui_krn_image_name(styled);
          known = styled;
        }
      } else if (defined) {
        name = nullptr, part = own;
      }
    }
  }
  if (!usable(gc) || empty(rect)) return -1;
  if (uis_list() != nullptr && part != -1 && state != -1 && index != -1) {
    const int r = uis_ask(index, [&](const ui_style_t& s) {
      return s.methods.draw_image(gc, s.data, s.map, part, state, name, flags, rect);
    });
    if (r != -1) return r;
  }
  if (known == DB_HANDLE_ERROR && (name == nullptr || name[0] == '\0')) return -1;
  if (known != DB_HANDLE_ERROR) {
    // Built anew from the name, because known may have changed to the style's image while ref
    // still describes the first one.
    ref = _ui_image_ref(_ui_krn_image_name(known));
    ref.key = known;
  } else {
    ref = _ui_image_ref(name);
  }
  if (_ui_image_resolve_unscaled(&ref) != 0 || ref.width <= 0 || ref.height <= 0) return -1;
  // Centred without scaling: an image 16 wide in a rectangle at x 100 and 20 wide starts at 102,
  // and in one 10 wide at 97, sticking out on both sides.
  const ui_rect_t place{(rect->width - ref.width) / 2 + rect->x, (rect->height - ref.height) / 2 + rect->y, ref.width,
                        ref.height};
  // part may be the built-in image's slot by now, and it decides whether state reads as disabled.
  // Flag 0x10000 turns the disabled look off.
  if (_ui_style_state_is_disabled(part, state) != 0 && (flags & 0x10000) == 0) {
    return _ui_style_draw_disabled_image(gc, ref.key, &place, flags & ~0x9,
                                         _ui_style_get_text_color(index, part, state));
  }
  return uis_blit_image(gc, ref.key, &place, nullptr, 0, nullptr, -1);
}

int _ui_style_draw_label(ui_gc_t* gc, int index, int part, int state, DBHandle font, const WCHAR* text, int flags,
                         const ui_rect_t* rect) {
  if (!usable(gc) || empty(rect) || text == nullptr) return -1;
  if (uis_list() != nullptr) {
    const int r = uis_ask(index, [&](const ui_style_t& s) {
      return s.methods.draw_text(gc, s.data, s.map, part, state, font, text, flags, rect);
    });
    if (r != -1) return 0;
  }
  const COLORREF saved = _ui_gr_get_foreground(gc);
  // Parts not named here are drawn in the foreground the caller left in gc. Flag 0x10000 keeps
  // that colour for part 192 too.
  if (part == 192 && (flags & 0x10000) == 0) _ui_gr_set_foreground(gc, kPopupText);
  if (part == 198 || part == 210 || part == 211) _ui_gr_set_foreground(gc, kActiveTitleText);
  if (part == 214 || part == 226 || part == 227) _ui_gr_set_foreground(gc, kInactiveTitleText);
  // The high flags choose the alignment, and 0x1000000 wins if both are set; the low 16 bits go to
  // the text drawing. Flags 0x1000010 give alignment 2 and text flags 0x10.
  const int alignment = (flags & 0x1000000) != 0 ? 2 : (flags & 0x2000000) != 0 ? 1 : 0;
  const int r = _ui_text_draw(text, flags & 0xFFFF, font, POINT{rect->x, rect->y}, SIZE{rect->width, rect->height},
                              alignment, gc);
  _ui_gr_set_foreground_rgb(gc, saved);
  return r;
}

int _ui_style_window_shape(HWND window, int index, int part, int state, const ui_rect_t* rect) {
  if (uis_list() != nullptr && index != -1 && part != -1 && state != -1 &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.window_shape(window, s.data, s.map, part, state, rect); }) !=
          -1) {
    return 0;
  }
  return uis_platform_shape(window, rect, nullptr) == -1 ? -1 : 0;
}

// ---- Queries -------------------------------------------------------------------------

int _ui_style_has_part_state(int index, int part, int state) {
  ui_style_list_t* list = uis_list();
  if (list == nullptr) return -1;
  const int count = static_cast<int>(list->styles.size());
  // The result tells which style defines the part: index itself, else 0, else -1. The record is
  // called directly, so that a yes is known to be its own; index 0 is left to the question below.
  // part_defined says yes with 0, not with 1.
  if (index > 0 && index < count && list->styles[index].in_use != 0) {
    const ui_style_t& s = list->styles[index];
    if (s.methods.part_defined(s.data, s.map, part, state) == 0) return index;
  }
  return uis_ask(0, [&](const ui_style_t& s) { return s.methods.part_defined(s.data, s.map, part, state); }) == 0 ? 0
                                                                                                                 : -1;
}

int uis_defines_part(int index, int part, int state) {
  if (uis_list() == nullptr) return 0;
  return uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_defined(s.data, s.map, part, state); }) == 0
             ? 1
             : 0;
}

int uis_part_flag(int index, int part, int state) {
  int out = 1;
  if (uis_list() == nullptr) return 1;
  if (uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_opaque(s.data, s.map, part, state, &out); }) == 0) {
    return out;
  }
  return 1;
}

// Asks part_flat first. Without an answer a listed part is flat if its text and background colours
// agree, because an outline drawn in the text colour then can't be seen against the background.
// Part 0 in state 0 has k3dText on kWindowBg by default and gives 0.
int uis_get_int(int index, int part, int state) {
  int out = 1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_flat(s.data, s.map, part, state, &out); }) == 0) {
    return out;
  }
  if (among(part, {{0, 3}, {9, 29}, {37, 38}, {40, 40}, {42, 45}, {47, 47}, {49, 50}, {52, 52}, {54, 66}, {78, 81},
                {85, 88}, {91, 91}, {95, 99}, {102, 106}, {109, 113}, {116, 120}, {122, 133}, {138, 138}, {145, 145},
                {150, 150}, {166, 169}, {188, 188}, {190, 190}})) {
    return _ui_style_get_text_color(index, part, state) == _ui_style_get_background_color(index, part, state) ? 1 : 0;
  }
  return part == 165 ? 0 : 1;
}

int _ui_style_get_border_widths(int index, int part, int* out) {
  if (out == nullptr) return -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.border_widths(s.data, s.map, part, out); }) != -1) {
    return 0;
  }
  // Plain widths, while uis_get_margins() passes its defaults through _ui_scale().
  out[0] = out[1] = out[2] = out[3] = default_border(part);
  return 0;
}

// Fills left, top, right and bottom, the order in which the two rectangle functions below read
// them. Margins that a style answers with are taken as they come, without scaling here.
int uis_get_margins(int index, int part, int* out) {
  if (out == nullptr) return -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.content_margins(s.data, s.map, part, out); }) != -1) {
    return 0;
  }
  out[0] = out[1] = out[2] = out[3] = _ui_scale(default_margin(part));
  return 0;
}

// Takes the margins off: 10,10 sized 100x50 with margins of 1 becomes 11,11 sized 98x48. Nothing
// is clamped, so a rectangle narrower than its margins yields a negative width, which the drawing
// functions treat as empty.
int _ui_style_content_rect(int index, int part, const ui_rect_t* rect, ui_rect_t* out) {
  int m[4];
  if (rect == nullptr || out == nullptr || uis_get_margins(index, part, m) != 0) return -1;
  *out = {rect->x + m[0], rect->y + m[1], rect->width - m[2] - m[0], rect->height - m[3] - m[1]};
  return 0;
}

// Undoes _ui_style_content_rect() for the same style and part. The new value is complete before it
// is stored, so rect and out may be the same object.
int _ui_style_outer_rect(int index, int part, const ui_rect_t* rect, ui_rect_t* out) {
  int m[4];
  if (rect == nullptr || out == nullptr || uis_get_margins(index, part, m) != 0) return -1;
  *out = {rect->x - m[0], rect->y - m[1], rect->width + m[2] + m[0], rect->height + m[3] + m[1]};
  return 0;
}

int uis_get_part_size(int index, int part, int* size) {
  if (size == nullptr) return -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_size(s.data, s.map, part, size); }) != -1) {
    return 0;
  }
  // A 0 stands for a direction without a default size: part 10 gives 13 by 0 before scaling, and a
  // part not listed gives 0 by 0.
  int w = 0, h = 0;
  if (among(part, {{4, 8}})) {
    w = 4, h = 2;
  } else if (among(part, {{10, 12}, {17, 19}, {24, 26}, {131, 132}})) {
    w = 13;
  } else if (among(part, {{14, 15}, {21, 22}, {28, 29}})) {
    h = 13;
  } else if (part == 43) {
    w = 16;
  } else if (among(part, {{122, 124}})) {
    w = 9;
  } else if (among(part, {{126, 128}})) {
    h = 9;
  } else if (among(part, {{139, 142}})) {
    // Writes the width alone; size[1] keeps what the caller put there, so it needs a value before
    // the call. Parts 151 to 154 do the same with the height alone.
    size[0] = _ui_scale(11);
    return 0;
  } else if (among(part, {{151, 154}})) {
    size[1] = _ui_scale(11);
    return 0;
  } else if (part == 176) {
    w = 7;
  } else if (part == 180) {
    h = 7;
  }
  size[0] = _ui_scale(w);
  size[1] = _ui_scale(h);
  return 0;
}

int _ui_style_builtin_image_size(DBHandle image, int* out) {
  const int own = _ui_image_builtin_slot(image);
  // Works for style 0 alone, and just for an image that stands for a part this style defines in
  // state 0; otherwise the answer is -1.
  if (own < 0 || uis_list() == nullptr || _ui_style_defines_part(0, own, 0) == 0) return -1;
  return uis_ask(0, [&](const ui_style_t& s) {
           return s.methods.image_size(s.data, s.map, own, nullptr, 0, out);
         }) != -1
             ? 0
             : -1;
}

int _ui_style_image_size(int index, int part, const char* name, int flags, int* out) {
  if (out == nullptr) return -1;
  ui_image_ref_t ref = _ui_image_ref(name);
  // substituted remembers that name was dropped in favour of a part. If the style then has no size
  // to give, the image resolved before still supplies its own.
  bool named = name != nullptr && name[0] != '\0', substituted = false;
  if (named && ((flags & 0x40) != 0 ? _ui_image_resolve_unscaled(&ref) : _ui_image_resolve(&ref)) == 0) {
    // A built-in image that stands for a part the style draws is that part.
    const int own = _ui_image_builtin_slot(ref.key);
    if (own >= 0 && _ui_style_defines_part(index, own, 0) != 0) part = own, named = false, substituted = true;
  }
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) {
        return s.methods.image_size(s.data, s.map, part, named ? name : nullptr, flags, out);
      }) != -1) {
    return 0;
  }
  if ((!named && !substituted) || ref.key == DB_HANDLE_ERROR) return -1;
  out[0] = ref.width;
  out[1] = ref.height;
  return 0;
}

int _ui_style_measure_text(int index, int part, DBHandle font, const WCHAR* text, int length, int flags, int* out) {
  if (out == nullptr) return -1;
  if (uis_list() != nullptr) {
    const int r = uis_ask(index, [&](const ui_style_t& s) {
      return s.methods.text_extent(s.data, s.map, part, font, text, length, flags, out);
    });
    if (r != -1) return r;
  }
  SIZE size{0, 0};
  const int r = _ui_text_extent(text, length, flags & 0xFFFF, font, &size);
  out[0] = size.cx;
  out[1] = size.cy;
  return r;
}

DBHandle _ui_style_get_font(int index, int part, DBHandle font) {
  if (uis_list() == nullptr) return font;
  // The caller's font is the starting value, so a style that answers without writing a font leaves
  // it in place.
  DBHandle f = font;
  if (uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_font(s.data, s.map, part, &f); }) != -1) return f;
  if (among(part, {{198, 198}, {210, 211}, {214, 214}, {226, 227}})) return _ui_krn_font_by_id(4);
  return font;
}

int _ui_style_get_content_offset(int index, int part, int state, int* out) {
  if (out == nullptr) return -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.content_offset(s.data, s.map, part, state, out); }) !=
          -1) {
    return 0;
  }
  out[0] = out[1] = 0;
  return 0;
}

// A style that answers has the last word even with -1, which paints() rejects; the default table
// isn't consulted then. The background query works the same way.
ui_color_t _ui_style_get_text_color(int index, int part, int state) {
  int c = -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.foreground_color(s.data, s.map, part, state, &c); }) !=
          -1) {
    return c;
  }
  return default_text(part, state);
}

ui_color_t _ui_style_get_background_color(int index, int part, int state) {
  int c = -1;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.background_color(s.data, s.map, part, state, &c); }) !=
          -1) {
    return c;
  }
  return default_background(part, state);
}

DBHandle _ui_style_get_part_image(int index, int part, int state) {
  DBHandle image = DB_HANDLE_ERROR;
  if (uis_list() != nullptr &&
      uis_ask(index, [&](const ui_style_t& s) { return s.methods.part_image(s.data, s.map, part, state, &image); }) !=
          -1) {
    return image;
  }
  return DB_HANDLE_ERROR;
}

int _ui_style_state_change_visible(int index, int part, int state, int new_part, int new_state) {
  // A part of -1 on either side, an unchanged look or no styles mean no visible change, and so
  // does a style that doesn't answer.
  if (part == -1 || new_part == -1 || (part == new_part && state == new_state) || uis_list() == nullptr) return 0;
  int out = 0;
  if (uis_ask(index, [&](const ui_style_t& s) {
        return s.methods.appearance_changes(s.data, s.map, part, state, new_part, new_state, &out);
      }) != -1) {
    return out;
  }
  return 0;
}

int uis_transition_duration(int index, int part, int state, int new_part, int new_state) {
  // These checks come before the style is asked, so trail_running() forces 0 even where the style
  // defines a duration.
  if (_ui_sysdep_index() == 4 || part == -1 || new_part == -1 || (part == new_part && state == new_state) ||
      trail_running() || uis_list() == nullptr) {
    return 0;
  }
  int out = 0;
  if (uis_ask(index, [&](const ui_style_t& s) {
        return s.methods.transition_duration(s.data, s.map, part, state, new_part, new_state, &out);
      }) != -1) {
    return out;
  }
  return 0;
}

// ---- Components ----------------------------------------------------------------------

namespace {
// Turns a failed read and a null value into an empty string, so callers can look at the first
// character without a null check.
const char* text_attr(DBHandle c, int attribute) {
  const char* text = nullptr;
  if (_ui_attr_retrieve(c, attribute, &text) < 0 || text == nullptr) return "";
  return text;
}

// Style 0 is the answer for an empty name and for a style that can't be loaded. In the second case
// unknown is set too unless the component is style aware, so an aware one goes on with style 0 and
// the others report a failure.
int resolve_style(DBHandle c, const char* name, bool* unknown) {
  *unknown = false;
  if (name == nullptr || name[0] == '\0') return 0;
  const int aware = _ui_attr_retrieve_int(c, UI_style_aware_Attr);
  const int index = _ui_style_load_file(name, aware, _ui_krn_get_res_search_id(c), nullptr);
  if (index >= 0) return index;
  *unknown = aware == 0;
  return 0;
}
}  // namespace

int _ui_comp_load_style(DBHandle component) {
  if (_ui_krn_has_attr(component, UI_style_id_Attr) != 1) return 0;
  bool unknown = false;
  const int index = resolve_style(component, text_attr(component, UI_comp_style_Attr), &unknown);
  // Returns before the store, so the component keeps the style number it had.
  if (unknown) return -1;
  return _ui_attr_modify_int(component, UI_style_id_Attr,
                             reinterpret_cast<const void*>(static_cast<intptr_t>(index)));
}

// Looks a style up without storing it on the component, whose attributes still steer the search
// and the awareness.
int _ui_comp_load_named_style(DBHandle component, const char* name) {
  bool unknown = false;
  const int index = resolve_style(component, name, &unknown);
  return unknown ? -1 : index;
}

int _ui_comp_set_style_part(DBHandle component) {
  const char* name = text_attr(component, UI_style_part_Attr);
  // -1 is stored for an empty name and means no part, a value the state change queries check for.
  // An unknown name also gives -1, but as the return value, with the attribute left as it was.
  int id = -1;
  if (name[0] != '\0') {
    id = uis_part_by_name(name);
    if (id == -1) return -1;
  }
  return _ui_attr_modify_int(component, UI_style_part_id_Attr,
                             reinterpret_cast<const void*>(static_cast<intptr_t>(id)));
}
