// Captions: the text and image a component shows, measured, arranged in
// its rectangle by the arrangement code (three or four digits: image cell,
// text cell, order in a shared cell, parts shown) and drawn through the
// style of its part. The text may be styled, HTML, wrapped or shortened;
// in a menu the shortcut's text goes with it.
#include "uistyles/caption.h"

#include <algorithm>

#include "rtlcore/memmgr.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html_doc.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace {

// Measures a caption's image and text, finds where they go in its rectangle and draws them. The
// layout call writes the sizes into the record; the draw call measures again unless flag 0x400
// says that the sizes in the record hold, then places the parts and paints background, text,
// image, focus and frame in that order. Both work through a copy of the record, from which the
// parts hidden by the arrangement code are removed, and a placed object that owns any wrapped or
// shortened text. Cells are numbered 0 to 8 row by row, so cell % 3 is the column and cell / 3 the
// row.
constexpr int kVeryDarkShadow = 19;
constexpr int kWhite = 15;

// Brings every code to image digit, text digit, order digit: 5 becomes 551, 46 becomes 461 and
// 4612 becomes 461. A code outside 1 to 9999 counts as 551, both parts in the centre.
int three_digits(int code) {
  if (code <= 0 || code > 9999) return 551;
  if (code < 10) return code * 110 + 1;
  if (code < 100) return code * 10 + 1;
  if (code < 1000) return code;
  return code / 10;
}

struct cells {
  int image, text, order;
};

// What a caption of the record shows, positions included.
struct placed {
  // Positions are relative to the caption's rectangle; drawing adds its origin.
  int tx = 0, ty = 0, tw = 0, th = 0;
  int ix = 0, iy = 0, iw = 0, ih = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;  // the shortcut
  // Points either at the record's label or at working, so it must not outlive either of them.
  const char16_t* text = nullptr;
  WCHAR* working = nullptr;  // a wrapped or shortened text, freemem

  placed() = default;
  // A copy would share working and free it a second time.
  placed(const placed&) = delete;
  placed& operator=(const placed&) = delete;
  ~placed() { freemem(working); }
  // Takes ownership of the new text and drops the previous one. Given null, it leaves the caption
  // without a text to draw.
  void keep(WCHAR* made) {
    freemem(working);
    working = made;
    text = reinterpret_cast<const char16_t*>(made);
  }
};

// Flag 0x800 goes before 0x200, and mnemonics are asked for by name when neither is set.
int text_flags(int flags) {
  int f = (flags & 0x800) != 0 ? 0x101 : (flags & 0x200) != 0 ? 0x21 : UI_TEXT_MNEMONIC;
  if ((flags & 0x100) != 0) f |= UI_TEXT_HIDE_MNEMONIC;
  return f;
}

// The text information the caption's text is measured and drawn with.
ui_text_info_t text_info(const ui_caption_t* c) {
  ui_text_info_t info{};
  info.token_start = static_cast<WCHAR>(c->token_start);
  info.token_end = static_cast<WCHAR>(c->token_end);
  info.symbol_count = c->symbol_count;
  info.symbol_names = c->symbol_names;
  info.symbol_images = c->symbol_images;
  info.style = c->style;
  info.style_part = c->part;
  info.style_state = c->state;
  return info;
}

const WCHAR* wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// The size stays 0 by 0 for a null or empty text and when the extent call fails, which later
// counts as having no text.
void measure_text(const ui_caption_t* c, const char16_t* text, int flags, int* w, int* h) {
  *w = *h = 0;
  if (text == nullptr || text[0] == 0) return;
  const ui_text_info_t info = text_info(c);
  SIZE size{};
  if (_ui_rich_text_extent(wide(text), &info, text_flags(flags), c->font, &size) == 0) {
    *w = size.cx;
    *h = size.cy;
  }
}

// One margin that is not 0 turns the default off for all sides: 0, 0, 5, 0 gives a left margin of
// 0, not the default.
bool all_margins_zero(const ui_caption_t* c) {
  return c->margins[0] == 0 && c->margins[1] == 0 && c->margins[2] == 0 && c->margins[3] == 0;
}
// Left, top, right, bottom: the default margin when all four are 0.
int margin(const ui_caption_t* c, int side) {
  return all_margins_zero(c) ? c->default_margin : c->margins[side];
}

// Negative gaps are sizes to scale, once.
void scale_gaps(ui_caption_t* c) {
  for (int& g : c->gaps) {
    // The result is stored as a positive gap, so a second call on the same record does not scale
    // it again.
    if (g < 0) g = _ui_scale(-g);
  }
}
int hgap(const ui_caption_t* c) { return std::max(c->gaps[0], 0); }
int vgap(const ui_caption_t* c) { return std::max(c->gaps[1], 0); }

bool html_label(const char16_t* label, int flags) {
  // The check takes the address of the pointer, so it gets a local one and the label stays
  // untouched.
  const WCHAR* t = wide(label);
  return (flags & 0x800) != 0 && _ui_html_text_is_html(&t) != 0;
}

void measure_image(const ui_caption_t* c, int* w, int* h) {
  *w = *h = 0;
  if (c->image == nullptr || c->image[0] == '\0') return;
  int size[2] = {};
  // The style is asked for the image's size first; the image itself is looked up only if there is
  // no part or the style does not answer.
  if (c->part != -1 && _ui_style_image_size(c->style, c->part, c->image, 0, size) == 0) {
    *w = size[0];
    *h = size[1];
    return;
  }
  ui_image_ref_t ref = _ui_image_ref(c->image);
  if (_ui_image_resolve(&ref) != 0) return;
  *w = ref.width;
  *h = ref.height;
}

// Hidden parts are taken out of the record by the caller's copy.
void hide_parts(ui_caption_t* c, int flags) {
  bool image = true, text = true;
  _ui_caption_style_flags(c, flags, &image, &text, nullptr);
  if (!image) c->image = nullptr;
  if (!text) c->label = nullptr;
}

// Image and text; a label broken into lines for the wrap width is kept in
// p, which then holds the text measured.
void measure_parts(ui_caption_t* c, int flags, placed* p) {
  measure_image(c, &c->image_width, &c->image_height);
  const char16_t* text = c->label;
  if (text != nullptr && text[0] != 0 && c->wrap_width > 0) {
    const ui_text_info_t info = text_info(c);
    // If wrapping returns null, the text is measured as 0 by 0 and not drawn.
    p->keep(_ui_rich_text_wrap(wide(text), &info, text_flags(flags), c->font, c->wrap_width));
    text = p->text;
  }
  measure_text(c, text, flags, &c->text_width, &c->text_height);
}

// The shortcut's text in a menu: its size, 0 by 0 without one.
const char16_t* shortcut_text(const ui_caption_t* c, int flags) {
  if ((flags & 8) == 0 || c->accelerator == 0) return nullptr;
  const char16_t* t = _ui_accelerator_text(c->accelerator);
  return t != nullptr && t[0] != 0 ? t : nullptr;
}

// Size is margins plus parts plus gap. With margins of 2, an image of 16 by 16, a text of 40 by 12
// and gaps of 4, a row needs 64 by 20 and a column 44 by 36. The shortcut is not counted.
void needed_size(ui_caption_t* c, int flags) {
  int w = margin(c, 0) + margin(c, 2), h = margin(c, 1) + margin(c, 3);
  const bool image = c->image_width > 0 || c->image_height > 0;
  const bool text = c->text_width > 0 || c->text_height > 0;
  if (image && text) {
    switch (_ui_caption_arrangement(c, flags)) {
      case 1:
        w += std::max(c->image_width, c->text_width);
        h += c->image_height + c->text_height + vgap(c);
        break;
      case 2:
        // Cells that share neither row nor column need room for both parts in both directions.
        w += c->image_width + c->text_width + hgap(c);
        h += c->image_height + c->text_height + vgap(c);
        break;
      default:
        w += c->image_width + c->text_width + hgap(c);
        h += std::max(c->image_height, c->text_height);
        break;
    }
  } else if (image) {
    w += c->image_width;
    h += c->image_height;
  } else if (text) {
    w += c->text_width;
    h += c->text_height;
  } else if (int size[2] = {}; c->part != -1 &&
                               _ui_style_get_part_size(c->style, c->part, size) == 0 &&
                               size[0] > 0 && size[1] > 0) {
    // Without image and text the size the style gives its part replaces the sum, margins included.
    w = size[0];
    h = size[1];
  }
  c->width = w;
  c->height = h;
}

// Moves the second of two parts of one row (or column) of cells out of the
// first one's way: the one in the centre moves, one at the far side stays
// and the other moves back.
void resolve(int first_col, int second_col, int& first_pos, int first_size, int& second_pos,
             int gap) {
  // Does nothing when the first part is not in an earlier column, so the caller can try both
  // orders and at most one of them acts.
  if (first_col >= second_col || second_pos >= first_pos + first_size + gap) return;
  if (second_col == 1) {
    // A first part at 0, 50 wide, with a gap of 4 pushes a centred second part from 40 to 54. If
    // the second sits at the far side at 80, the first moves from 40 back to 26.
    second_pos = first_pos + first_size + gap;
  } else {
    first_pos = second_pos - gap - first_size;
  }
}

// Works in steps that build on each other: shorten the text, set each part in its own cell, add
// the margins, then separate the parts that would overlap.
void place(const ui_caption_t* c, int flags, placed* p) {
  const bool menu = (flags & 8) != 0;
  const int space_w = c->rect[2] - margin(c, 0) - margin(c, 2);
  const int space_h = c->rect[3] - margin(c, 1) - margin(c, 3);
  const int h_gap = hgap(c), v_gap = vgap(c);
  cells at{};
  _ui_caption_positions(c, flags, &at.image, &at.text, &at.order);
  const bool has_image = p->iw > 0 && p->ih > 0;
  // Shortening with dots.
  if (p->tw > 0 && !menu) {
    const int room =
        _ui_caption_arrangement(c, flags) == 1 || !has_image ? space_w : space_w - p->iw - h_gap;
    // Room is the full inner width when the image stands above or below the text, or has no size;
    // otherwise the image and the gap are taken off.
    if (c->label != nullptr && c->label[0] != 0 && p->tw > room) {
      if (html_label(c->label, flags)) {
        // HTML is not cut with dots; its box is narrowed to the room instead.
        p->tw = std::max(room, 0);
      } else if ((flags & 0x20) == 0) {
        const ui_text_info_t info = text_info(c);
        // Shortening starts from the whole label, so a text wrapped earlier in p is replaced by
        // it.
        p->keep(_ui_rich_text_truncate(wide(c->label), &info, text_flags(flags), c->font,
                                       std::max(room, 0)));
        measure_text(c, p->text, flags, &p->tw, &p->th);
        // The shortened text fills its room, so a pair in a shared cell starts at the left of the
        // same row: cell 4 becomes 3.
        if (at.image == at.text) at.image = at.text = at.image / 3 * 3;
      }
    }
  }
  const bool has_text = p->tw > 0 && p->th > 0;
  if (has_text) {
    // Column 0, 1 or 2 takes none, half or all of the free width: 20 pixels in 100 start at 0, 40
    // or 80. Menus give the text a fixed place, which lines it up over all items.
    p->tx = menu ? c->menu_pos[2] : (space_w - p->tw) * (at.text % 3) / 2;
    p->ty = (space_h - p->th) * (at.text / 3) / 2;
  }
  if (has_image) {
    p->ix = (space_w - p->iw) * (at.image % 3) / 2;
    // A menu with an image column centres the image in it, unless flag 0x10 has moved the image to
    // the right side.
    if (menu && (flags & 0x10) == 0 && c->menu_pos[1] > 0)
      p->ix = c->menu_pos[0] + (c->menu_pos[1] - p->iw) / 2;
    p->iy = (at.image / 3) * (space_h - p->ih) / 2;
  }
  if (all_margins_zero(c)) {
    // The default margin goes to the parts that have a size.
    if (has_text && !menu) p->tx += c->default_margin;
    if (has_text) p->ty += c->default_margin;
    if (has_image) p->ix += c->default_margin, p->iy += c->default_margin;
  } else {
    // An image centred in the menu's column has its final x already, so only the top margin is
    // added to it.
    if (!(menu && (flags & 0x10) == 0 && c->menu_pos[1] > 0)) p->ix += c->margins[0];
    if (!menu) p->tx += c->margins[0];
    p->ty += c->margins[1];
    p->iy += c->margins[1];
  }
  if (p->sw > 0) {
    // The shortcut ends at the right margin, on the text's line.
    p->sx = c->menu_pos[4] > 0 ? c->menu_pos[4] : c->rect[2] - margin(c, 2) - p->sw;
    // Without a text to line up with, the shortcut is centred in the height between the margins.
    p->sy = has_text ? p->ty : margin(c, 1) + (space_h - p->sh) / 2;
  }
  // Nothing is left to separate when one part is missing, and menu parts keep the places of their
  // columns.
  if (menu || !has_text || !has_image) return;
  if (at.image != at.text) {
    // Each pair of calls tries both orders, first across columns and then, with the row numbers in
    // the same role, across rows.
    resolve(at.text % 3, at.image % 3, p->tx, p->tw, p->ix, h_gap);
    resolve(at.image % 3, at.text % 3, p->ix, p->iw, p->tx, h_gap);
    resolve(at.text / 3, at.image / 3, p->ty, p->th, p->iy, v_gap);
    resolve(at.image / 3, at.text / 3, p->iy, p->ih, p->ty, v_gap);
    return;
  }
  // One cell: the pair as a group, aligned like the cell.
  const int col = at.image % 3, row = at.image / 3;
  // Both parts were placed in the cell as if alone. In the centre of 100 pixels, parts of 16 and
  // 40 with a gap of 4 stand at 42 and 30; they move to 20 and 40, so the group fills 20 to 80.
  auto side_by_side = [&](int& a, int aw, int& b, int bw) {  // a then b
    if (col == 0) {
      b += aw + h_gap;
    } else if (col == 1) {
      a -= (h_gap + bw) / 2;
      b += (h_gap + aw) - (h_gap + aw) / 2;
    } else {
      a -= bw + h_gap;
    }
  };
  // The same idea in the other direction: heights of 16 and 12 with a gap of 4, centred in 60,
  // move from 22 and 24 to 14 and 34.
  auto stacked = [&](int& a, int ah, int& b, int bh) {  // a above b
    if (row == 0) {
      b += ah + v_gap;
    } else if (row == 1) {
      b += (v_gap + ah) / 2;
      a -= (v_gap + bh) / 2;
    } else {
      a -= bh + v_gap;
    }
  };
  // Order 0 puts the image first and the text after it, 1 the reverse, 2 the image on top and 3
  // the text on top.
  switch (at.order) {
    case 1: side_by_side(p->tx, p->tw, p->ix, p->iw); break;
    case 2: stacked(p->iy, p->ih, p->ty, p->th); break;
    case 3: stacked(p->ty, p->th, p->iy, p->ih); break;
    default: side_by_side(p->ix, p->iw, p->tx, p->tw); break;
  }
}

// Fills p for drawing and leaves the record as it is, since sizes and scaled gaps go into the
// local copy.
void place_parts(const ui_caption_t* record, int flags, placed* p) {
  ui_caption_t c = *record;
  bool image = true, text = true, shortcut = true;
  _ui_caption_style_flags(&c, flags, &image, &text, &shortcut);
  // Clearing the pointer is not enough: with flag 0x400 the sizes are taken from the record and
  // would still hold space for a hidden part.
  if (!image) c.image_width = c.image_height = 0, c.image = nullptr;
  if (!text) c.text_width = c.text_height = 0, c.label = nullptr;
  scale_gaps(&c);
  p->text = c.label;
  if ((flags & 0x400) == 0) measure_parts(&c, flags, p);
  if (const char16_t* s = shortcut ? shortcut_text(&c, flags) : nullptr; s != nullptr) {
    SIZE size{};
    _ui_text_extent(wide(s), UI_TEXT_ALL, 0, c.font, &size);
    p->sw = size.cx;
    p->sh = size.cy;
  }
  p->tw = c.text_width;
  p->th = c.text_height;
  p->iw = c.image_width;
  p->ih = c.image_height;
  place(&c, flags, p);
  // The style may shift the content for the current state. Text and image move together; the
  // shortcut stays where it is.
  if (c.part != -1) {
    int offset[2] = {};
    if (_ui_style_get_content_offset(c.style, c.part, c.state, offset) == 0) {
      p->tx += offset[0];
      p->ty += offset[1];
      p->ix += offset[0];
      p->iy += offset[1];
    }
  }
}

// The shortcut and the text; a menu's default item is bold, drawn twice a
// pixel apart when the face has no bold of its own.
void draw_text(ui_gc_t* gc, const ui_caption_t& c, const placed& p, const ui_rect_t& r, int flags,
               int tflags) {
  DBHandle font = c.font;
  bool twice = false;
  // Needs both bits, the menu flag 8 and the default item flag 4.
  if ((flags & 0x0C) == 0x0C) {
    int style = 0;
    double size = 0;
    _ui_font_get_info(font, nullptr, &style, &size);
    if ((style & 8) != 0) {
      // The menu font is bold already, so a bold face would not set the item apart; the second
      // pass does.
      twice = true;
    } else {
      font = _ui_font_derive(font, nullptr, style | 8, size);
      // The derived font is asked again, because the request for bold may not have been met.
      twice = _ui_font_get_info(font, nullptr, &style, nullptr) != 0 || (style & 8) == 0;
    }
  }
  const ui_text_info_t info = text_info(&c);
  for (int shift = 0; shift <= (twice ? 1 : 0); ++shift) {
    if (const char16_t* s = p.sw > 0 ? shortcut_text(&c, flags) : nullptr; s != nullptr) {
      const ui_rect_t box{r.x + p.sx + shift, r.y + p.sy, p.sw, p.sh};
      if (c.part != -1) {
        // Only the bit saying that the caption's own foreground is already set in the gc is passed
        // on.
        _ui_style_draw_label(gc, c.style, c.part, c.state, font, wide(s), tflags & 0x10000, &box);
      } else {
        _ui_text_draw(wide(s), 0, font, POINT{box.x, box.y}, SIZE{box.width, box.height}, 0, gc);
      }
    }
    ui_rect_t box{r.x + p.tx + shift, r.y + p.ty, p.tw, p.th};
    _ui_rich_text_draw_simple(wide(p.text), &info, tflags, font, &box, c.alignment, 2, gc);
  }
}

// Rectangles that do not meet give a width or height of 0, not a negative one.
ui_rect_t clipped(ui_rect_t r, const ui_rect_t& to) {
  const int x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
  const int x1 = std::min(r.x + r.width, to.x + to.width),
            y1 = std::min(r.y + r.height, to.y + to.height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

// Only codes of four digits hide anything, by their last digit: 1, 4 and 7 show image and text, 2,
// 5 and 8 the image alone, the others the text alone. Up to 3 the shortcut is shown too. Code 4615
// therefore shows just the image, but in a menu the text as well.
void _ui_caption_style_flags(const ui_caption_t* c, int flags, bool* image, bool* text,
                             bool* shortcut) {
  bool show_image = true, show_text = true, show_shortcut = true;
  if (c->alignment_code >= 1000 && c->alignment_code <= 9999) {
    const int d = c->alignment_code % 10;
    show_image = d != 0 && d != 3 && d != 6 && d != 9;
    show_text = (flags & 8) != 0 || (d != 2 && d != 5 && d != 8);
    show_shortcut = d <= 3;
  }
  if (image != nullptr) *image = show_image;
  if (text != nullptr) *text = show_text;
  if (shortcut != nullptr) *shortcut = show_shortcut;
}

// Packs the parts shown into bits, 1 for text, 2 for image and 4 for shortcut: 4613 gives 5. A
// blank record will do, as only its code is read.
int _ui_caption_code_flags(int code, int flags) {
  ui_caption_t c{};
  c.alignment_code = code;
  bool image = true, text = true, shortcut = true;
  _ui_caption_style_flags(&c, flags, &image, &text, &shortcut);
  return (text ? 1 : 0) | (image ? 2 : 0) | (shortcut ? 4 : 0);
}

// Code 463 gives image cell 3, text cell 5 and order 2. A text digit of 0 means the image's cell,
// and an order digit outside 1 to 4 counts as 0. Each output may be null.
void _ui_caption_positions(const ui_caption_t* c, int flags, int* image_cell, int* text_cell,
                           int* order) {
  const int code = three_digits(c->alignment_code);
  int image = code / 100 - 1;
  int text = (code / 10) % 10;
  text = text == 0 ? image : text - 1;
  int arrangement = code % 10;
  arrangement = arrangement >= 1 && arrangement <= 4 ? arrangement - 1 : 0;
  if ((flags & 8) != 0) {
    // Menus use the left column of the chosen row, with the image first.
    image = image / 3 * 3;
    text = text / 3 * 3;
    arrangement = 0;
  }
  // This comes after the menu rule, so it also moves a menu's image to the middle right.
  if ((flags & 0x10) != 0) image = 5;
  if (image_cell != nullptr) *image_cell = image;
  if (text_cell != nullptr) *text_cell = text;
  if (order != nullptr) *order = arrangement;
}

// Returns 0 for parts side by side, 1 for one above the other and 2 for cells that share neither
// row nor column. Within one cell the order decides.
int _ui_caption_arrangement(const ui_caption_t* c, int flags) {
  int image = 0, text = 0, order = 0;
  _ui_caption_positions(c, flags, &image, &text, &order);
  if (image == text) return order == 2 || order == 3 ? 1 : 0;
  if (image % 3 == text % 3) return 1;
  if (image / 3 == text / 3) return 0;
  return 2;
}

int _ui_caption_layout_row(ui_caption_t* caption, int flags) {
  if (caption == nullptr) return -1;
  // The scaled gaps stay in the caller's record, so a later draw finds them positive and uses them
  // as they are.
  scale_gaps(caption);
  ui_caption_t c = *caption;
  hide_parts(&c, flags);
  placed wrapped;  // a working text for the wrap width goes with it
  if ((flags & 0x400) == 0) measure_parts(&c, flags, &wrapped);
  needed_size(&c, flags);
  // Only sizes go back: copying the whole record would erase the label or image of a hidden part.
  // The wrapped text is freed on return, and drawing wraps again.
  caption->text_width = c.text_width;
  caption->text_height = c.text_height;
  caption->image_width = c.image_width;
  caption->image_height = c.image_height;
  caption->width = c.width;
  caption->height = c.height;
  return 0;
}

int _ui_caption_draw_row(void* target, ui_caption_t* caption, int flags) {
  auto* window_gc = static_cast<ui_gc_t*>(target);
  if (window_gc == nullptr || caption == nullptr) return -1;
  const ui_caption_t& c = *caption;
  // An empty rectangle is a success with nothing to draw; a missing target or caption gives -1.
  if (c.rect[2] <= 0 || c.rect[3] <= 0) return 0;
  placed p;
  place_parts(&c, flags, &p);
  ui_gc_t offscreen{};
  ui_gc_t* gc = window_gc;
  ui_rect_t r{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
  if ((flags & 0x80) != 0 &&
      _ui_gr_create_offscreen(window_gc, r.width, r.height, &offscreen) == 0) {
    gc = &offscreen;
    // The offscreen picture has its own origin. If it cannot be created, drawing goes straight to
    // the window with the original rectangle.
    r.x = r.y = 0;
  }
  const COLORREF fg = _ui_gr_get_foreground(gc), bg = _ui_gr_get_background(gc);
  int tflags = text_flags(flags);
  if (c.foreground != -1) {
    // A style that gives this state another text colour than state 0 wins over the caption's own
    // foreground.
    const bool style_colour = c.part != -1 && c.state != 0 &&
                              _ui_style_get_text_color(c.style, c.part, c.state) !=
                                  _ui_style_get_text_color(c.style, c.part, 0);
    if (!style_colour) {
      _ui_gr_set_foreground(gc, c.foreground);
      // Tells the text and image code below that the colour set in the gc is the one to use.
      tflags |= 0x10000;
    }
  }
  if ((flags & 1) != 0) {
    if (c.part != -1) {
      _ui_style_draw_part(gc, c.style, c.part, c.state, &r, nullptr, nullptr);
    } else {
      const COLORREF now = _ui_gr_get_foreground(gc);
      // Filling uses the foreground, so the background colour is put there for a moment and the
      // text colour is set back afterwards.
      _ui_gr_set_foreground_rgb(gc, bg);
      _ui_gr_fill_rectangle(gc, 0, r.x, r.y, r.width, r.height);
      _ui_gr_set_foreground_rgb(gc, now);
    }
  }
  const bool has_text = p.tw > 0 && p.th > 0 && p.text != nullptr;
  if (has_text) draw_text(gc, c, p, r, flags, tflags);
  const bool has_image = p.iw > 0 && p.ih > 0 && c.image != nullptr;
  if (has_image) {
    const COLORREF now = _ui_gr_get_foreground(gc);
    // An image of depth 1 has no colours of its own and is drawn in the gc's. Both -1 and 255 mean
    // that none was given; the style's text colour then steps in, unless the caption's foreground
    // is already set.
    if (_ui_image_depth_by_name(c.image) == 1) {
      int ink = c.image_fg;
      if ((ink == -1 || ink == 255) && (tflags & 0x10000) == 0)
        ink = _ui_style_get_text_color(c.style, c.part, c.state);
      if (ink != -1 && ink != 255) _ui_gr_set_foreground(gc, ink);
      _ui_gr_set_background(gc, c.image_bg == -1 || c.image_bg == 255 ? kWhite : c.image_bg);
    }
    const ui_rect_t box{r.x + p.ix, r.y + p.iy, p.iw, p.ih};
    _ui_style_draw_labeled(gc, c.style, c.part, c.state, c.image, (flags & 0x1000) != 0 ? 0x80 : 0,
                           &box);
    _ui_gr_set_foreground_rgb(gc, now);
    _ui_gr_set_background_rgb(gc, bg);
  }
  if ((flags & 2) != 0 && (flags & 8) == 0) {
    ui_rect_t focus{};
    // A background drawn by the style gets the focus 3 pixels inside its edge. Otherwise it goes 2
    // pixels round the text, or else exactly on the image; with neither the rectangle stays empty
    // and is not drawn.
    if ((flags & 1) != 0 && c.part != -1 && (flags & 0x40) == 0) {
      focus = {r.x + 3, r.y + 3, r.width - 6, r.height - 6};
    } else if (has_text) {
      focus = {r.x + p.tx - 2, r.y + p.ty - 2, p.tw + 4, p.th + 4};
    } else if (has_image) {
      focus = {r.x + p.ix, r.y + p.iy, p.iw, p.ih};
    }
    // The frame round a text that fills the caption would otherwise reach outside it.
    focus = clipped(focus, r);
    if (focus.width > 0 && focus.height > 0) _ui_gr_draw_focus_rect(gc, &focus);
  }
  if ((flags & 0x40) != 0) {
    _ui_gr_set_foreground(gc, kVeryDarkShadow);
    _ui_gr_draw_frame(gc, 0, &r, 1);
    // A second frame one pixel further in makes the border two pixels thick.
    const ui_rect_t inner{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    _ui_gr_draw_frame(gc, 0, &inner, 1);
  }
  // The gc is left with the colours it came with, which matters when it is the window's own.
  _ui_gr_set_foreground_rgb(gc, fg);
  _ui_gr_set_background_rgb(gc, bg);
  if (gc == &offscreen) {
    _ui_gr_copy_area(window_gc, c.rect[0], c.rect[1], c.rect[2], c.rect[3], &offscreen, 0, 0, 0);
    _ui_gr_destroy_offscreen(&offscreen);
  }
  return 0;
}
