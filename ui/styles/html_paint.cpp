// Painting a placed HTML tree: backgrounds, text with its decorations and
// selection, images, rules, list markers and table frames.
#include <algorithm>
#include <string>

#include "html_internal.h"
#include "plat/types.h"
#include "uikernel/images.h"
#include "uiplatform/graphics.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace hp {
namespace {

using Doc = ui_html_doc_t;

// These are colour indexes for _ui_gr_set_foreground. A COLORREF read back from the gc is put back
// through _ui_gr_set_foreground_rgb instead.
constexpr int kLightShadow = 17;
constexpr int kDarkShadow = 18;
constexpr int kSelectedBackground = 26;
constexpr int kSelectedText = 27;
// Text is measured and hit in visual order, without overhang.
constexpr int kRunTextFlags = 10;
constexpr int kDrawFlags = 8;
// Added to the flags when a run has its own text colour or is drawn as selected. The bit lies
// above the low 16, so it reaches styled labels but is masked off for plain text.
constexpr int kOwnColour = 0x10000;

// What stays constant through one walk of the tree. Adding ox and oy turns tree coordinates into
// gc coordinates; clip is already in the latter. anchor and focus are compared with node indexes,
// and either may be the greater.
struct Pass {
  ui_gc_t* gc;
  ui_rect_t clip;
  int ox, oy;
  int anchor, focus;
};

// Strict comparisons: boxes that only share an edge do not overlap, so x 0 width 10 misses x 10.
bool overlaps(const ui_rect_t& a, const ui_rect_t& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Leaves the foreground set to colour, so a caller that draws text or an image next has to set its
// own foreground after the fill.
void fill(ui_gc_t* gc, int colour, const ui_rect_t& r) {
  if (r.width <= 0 || r.height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, r.x, r.y, r.width, r.height);
}

// Nested one-pixel outlines, top and left in one colour, bottom and right
// in the other; a one-pixel-high frame has no bottom edge.
void bevel(ui_gc_t* gc, ui_rect_t r, int width, int top_left, int bottom_right) {
  // Each ring moves in by one pixel per side: 10 by 6 with width 2 draws a second ring of 8 by 4.
  // The loop ends early once nothing is left inside.
  for (int i = 0; i < width && r.width > 0 && r.height > 0; ++i) {
    fill(gc, top_left, {r.x, r.y, r.width, 1});
    fill(gc, top_left, {r.x, r.y, 1, r.height});
    if (r.height >= 2) {
      fill(gc, bottom_right, {r.x, r.y + r.height - 1, r.width, 1});
      fill(gc, bottom_right, {r.x + r.width - 1, r.y, 1, r.height});
    }
    r = {r.x + 1, r.y + 1, r.width - 2, r.height - 2};
  }
}

ui_rect_t moved(const Pass& p, const ui_html_box_t& b) {
  return {b.x + p.ox, b.y + p.oy, b.width, b.height};
}

// An image of the tree as a reference drawing into gc; false when it is
// gone.
bool image_ref(DBHandle image, ui_gc_t* gc, ui_image_ref_t* ref) {
  if (image == DB_HANDLE_ERROR) return false;
  const char* name = _ui_krn_image_name(image);
  if (name == nullptr) return false;
  *ref = _ui_image_ref(name);
  ref->key = image;
  ref->gc = gc;
  // An image with an empty side counts as gone, so callers can rely on positive sizes.
  return _ui_image_resolve(ref) == 0 && ref->width > 0 && ref->height > 0;
}

// Tiles the image over area from the corner at; parts before the corner
// stay empty, and the tiles are held to area.
void tile(ui_gc_t* gc, DBHandle image, const ui_rect_t& area, int at_x, int at_y) {
  ui_image_ref_t ref{};
  if (area.width <= 0 || area.height <= 0 || !image_ref(image, gc, &ref)) return;
  // Runs from the corner to the far edges of area. With area x 10 and width 100, a corner at 30
  // gives width 80 and one at -20 gives width 130.
  const ui_rect_t rect{at_x, at_y, area.x + area.width - at_x, area.y + area.height - at_y};
  if (rect.width <= 0 || rect.height <= 0) return;
  HRGN clip = nullptr;
  // Only a corner left of or above area lets tiles land outside it, so only then is a clip region
  // made. It is owned here and destroyed after the draw.
  if (at_x < area.x || at_y < area.y) clip = _ui_gr_create_rect_region(&area);
  const ui_image_draw_rect_t d{&ref, 0, &rect, clip, nullptr, 1, 1};
  _ui_image_draw_in_rect(&d);
  if (clip != nullptr) _ui_gr_destroy_region(&clip);
}

void paint_document(const Pass& p, const Doc* e) {
  ui_rect_t area = p.clip;
  // Nothing is painted left of or above the document origin. The width shrinks before x moves,
  // which keeps the right edge in place: x 0 width 200 with ox 15 becomes x 15 width 185. A
  // negative result is ignored by fill and tile.
  if (p.ox > area.x) area.width -= p.ox - area.x, area.x = p.ox;
  if (p.oy > area.y) area.height -= p.oy - area.y, area.y = p.oy;
  if (e->background != -1 && e->background != 255) fill(p.gc, e->background, area);
  const ui_html_page_t& page = e->page();
  // A fixed image starts at the corner of the painted area; otherwise the tiling starts at the
  // document's own corner and moves with it.
  if (page.fixed != 0) {
    tile(p.gc, page.scaled_bg_image, area, area.x, area.y);
  } else {
    tile(p.gc, page.scaled_bg_image, area, e->x + p.ox, e->y + p.oy);
  }
}

// Whether an image or a rule is selected, from its sides.
bool side_selected(const Pass& p, int e, int anchor_side, int focus_side) {
  const int a = p.anchor, f = p.focus;
  // Strictly between the two ends, in either direction, the sides do not matter.
  if ((a < e && e < f) || (f < e && e < a)) return true;
  // With both ends on this node, it is selected only if they lie on different sides.
  if (e == a && e == f) return anchor_side != focus_side;
  // The end on this node must leave the node inside the selection. With anchor 4 and focus 7, node
  // 4 is selected only from side 0; with focus 2 it takes side 1.
  if (e == a) return a < f ? anchor_side == 0 : anchor_side == 1;
  if (e == f) return f < a ? focus_side == 0 : focus_side == 1;
  return false;
}

// The selected characters [from, to) of a run, false when none.
bool run_selection(const Pass& p, const Doc* e, int* from, int* to) {
  const int a = p.anchor, f = p.focus, i = e->index;
  if (i < std::min(a, f) || i > std::max(a, f)) return false;
  const ui_html_run_t& r = e->run();
  const int n = static_cast<int>(r.text.size());
  // Clamping keeps the offsets within the text even if they are larger than its length.
  const int start = std::clamp(r.sel_start, 0, n), end = std::clamp(r.sel_end, 0, n);
  // The direction decides which part of an end run is taken. For six characters and sel_start 2,
  // the anchor run gives [2, 6) when the focus is later and [0, 2) when it is earlier.
  if (i == a && i == f) {
    *from = std::min(start, end), *to = std::max(start, end);
  } else if (i == a) {
    *from = a < f ? start : 0, *to = a < f ? n : start;
  } else if (i == f) {
    *from = f < a ? end : 0, *to = f < a ? n : end;
  } else {
    *from = 0, *to = n;
  }
  return *from < *to;
}

// Draws and measures text for one run, through the style when it has a part and directly
// otherwise. It keeps a reference to the pass, so it must not outlive it; copies can change flags
// without touching the original.
struct RunText {
  const Pass& p;
  const Doc* e;
  ui_text_info_t info;
  int flags;

  bool styled() const { return e->style_part != -1; }
  void draw(const std::u16string& text, const ui_rect_t& at) const {
    if (styled()) {
      _ui_style_draw_label(p.gc, e->style, e->style_part, e->style_state, e->font, text.c_str(),
                           flags, &at);
    } else {
      _ui_text_draw(text.c_str(), flags & 0xFFFF, e->font, POINT{at.x, at.y},
                    SIZE{at.width, at.height}, 0, p.gc);
    }
  }
  // The x offset of a character position within text, relative to its start. info carries the
  // run's style so that measuring takes it into account.
  int x_of(const std::u16string& text, int position) const {
    return _ui_rich_text_x_of_index(text.c_str(), &info, kRunTextFlags, e->font, position);
  }
};

// A run is split into fragments, each a rectangle plus a count of characters taken in order from
// the run's text. Each fragment gets its background, then its text, then its lines.
void paint_text(const Pass& p, const Doc* e) {
  const ui_html_run_t& r = e->run();
  int sel_from = 0, sel_to = 0;
  const bool selected = run_selection(p, e, &sel_from, &sel_to);
  RunText out{p, e, {}, kDrawFlags | static_cast<int>(e->run_flags & 0xFFFF0000u)};
  out.info.style = e->style;
  out.info.style_part = e->style_part;
  out.info.style_state = e->style_state;
  if (e->text_color != -1) out.flags |= kOwnColour;
  // Fills change the foreground, so the colour found on entry is kept for runs without a colour of
  // their own.
  const COLORREF saved = _ui_gr_get_foreground(p.gc);
  int first = 0;
  for (size_t k = 0; k < e->fragments.size() && k < r.fragment_chars.size(); ++k) {
    const int count = r.fragment_chars[k];
    const int begin = first;
    // Advances before empty fragments are skipped, so later ones still start at the right
    // character: counts 5, 0, 3 begin at 0, 5, 5.
    first += count;
    if (count <= 0) continue;
    const ui_rect_t box = moved(p, e->fragments[k]);
    const ui_html_box_t line = k < e->line_boxes.size() ? e->line_boxes[k] : ui_html_box_t{};
    // Covers the text plus the extra space above and below it in line. A box at y 40 with height
    // 10, descent 3, and 4 above and 2 below gives y 36 and height 19.
    const ui_rect_t area{box.x, box.y - line.y, box.width,
                         line.y + box.height + e->descent + line.height};
    const int thick = r.line_thickness;
    ui_rect_t text_at{box.x, box.y, box.width, box.height + e->descent};
    // Subscript rests on the bottom of area, superscript on its top. In the example above,
    // subscript text 13 high starts at 42.
    if ((e->run_flags & UI_HTML_SUB) != 0)
      text_at.y = area.y + area.height - e->descent - box.height;
    if ((e->run_flags & UI_HTML_SUPER) != 0) text_at.y = area.y;
    if (e->background != -1) fill(p.gc, e->background, area);
    std::u16string text = r.text.substr(static_cast<size_t>(begin), static_cast<size_t>(count));
    // The line feed that ends a preformatted line is not drawn.
    if (r.preformatted != 0 && !text.empty() && text.back() == u'\n') text.pop_back();
    // The selection relative to this fragment. Characters 10 to 18 with selection [12, 30) give 2
    // and 8; a selection that misses the fragment gives from >= to.
    const int from = std::max(sel_from, begin) - begin, to = std::min(sel_to, first) - begin;
    auto normal = [&] {
      if (e->text_color != -1)
        _ui_gr_set_foreground(p.gc, e->text_color);
      else
        _ui_gr_set_foreground_rgb(p.gc, saved);
      out.draw(text, text_at);
    };
    if (selected && from <= 0 && to >= count) {
      fill(p.gc, kSelectedBackground, area);
      _ui_gr_set_foreground(p.gc, kSelectedText);
      RunText chosen = out;
      chosen.flags |= kOwnColour;
      chosen.draw(text, text_at);
    } else if (selected && from < to) {
      // The whole text is drawn normally, the selected span is filled over it, and the whole text
      // is drawn again clipped to the span. Redrawing all of it, not just the selected part, keeps
      // the characters in the same place.
      normal();
      const int x0 = out.x_of(text, from), x1 = out.x_of(text, to);
      const ui_rect_t span{area.x + x0, area.y, x1 - x0, area.height};
      fill(p.gc, kSelectedBackground, span);
      _ui_gr_set_foreground(p.gc, kSelectedText);
      HRGN old = nullptr;
      // A copy of the current clip is taken before it is replaced and put back after the draw;
      // null stands for no clip. Both regions are destroyed only once the old clip is back.
      if (p.gc->clip != nullptr) old = _ui_gr_copy_region(p.gc->clip);
      HRGN held = _ui_gr_create_rect_region(&span);
      _ui_gr_set_clip_region(p.gc, held, 2);
      RunText chosen = out;
      chosen.flags |= kOwnColour;
      chosen.draw(text, text_at);
      _ui_gr_set_clip_region(p.gc, old, 0);
      _ui_gr_destroy_region(&held);
      if (old != nullptr) _ui_gr_destroy_region(&old);
    } else {
      normal();
    }
    // The lines take the foreground left by the text drawing above. The underline leaves one pixel
    // row free below it.
    if ((e->run_flags & UI_HTML_UNDERLINE) != 0) {
      _ui_gr_fill_rectangle(p.gc, 0, area.x, area.y + area.height - 1 - thick, box.width, thick);
    }
    if ((e->run_flags & UI_HTML_STRIKE) != 0) {
      _ui_gr_fill_rectangle(p.gc, 0, area.x, area.y + (area.height - thick + 1) / 2, box.width,
                            thick);
    }
  }
}

void paint_image(const Pass& p, const Doc* e) {
  const ui_html_picture_t& pic = e->picture();
  const ui_html_box_t line = e->line_boxes.empty() ? ui_html_box_t{} : e->line_boxes[0];
  // The highlight and background cover the extra line space as well as the image.
  const ui_rect_t area{e->x + p.ox - line.x, e->y + p.oy - line.y, e->width + line.x + line.width,
                       e->height + e->descent + line.y + line.height};
  int flags = static_cast<int>(e->run_flags & 0xFFFF0000u);
  if (side_selected(p, e->index, pic.anchor_side, pic.focus_side)) {
    fill(p.gc, kSelectedBackground, area);
    _ui_gr_set_foreground(p.gc, kSelectedText);
    _ui_gr_set_background(p.gc, kSelectedBackground);
    flags |= UI_DRAW_HIGHLIGHT;
  } else {
    if (e->background != -1) fill(p.gc, e->background, area);
    if (e->text_color != -1) _ui_gr_set_foreground(p.gc, e->text_color);
  }
  const int x = e->x + p.ox + pic.hspace, y = e->y + p.oy + pic.vspace;
  ui_image_ref_t ref{};
  // The handle is tested first, so the flags are never asked for with DB_HANDLE_ERROR.
  const bool missing =
      pic.image == DB_HANDLE_ERROR || (_ui_krn_image_flags(pic.image) & UI_IMAGE_MISSING) != 0;
  if (missing) {
    // The substitute is drawn without being fitted to the size of the absent image.
    if (!image_ref(_ui_html_missing_image(), p.gc, &ref)) return;
    ref.x = x, ref.y = y;
    _ui_image_draw(&ref, flags);
    return;
  }
  if (!image_ref(pic.image, p.gc, &ref)) return;
  _ui_image_fit(&ref, pic.img_width, pic.img_height, 1);
  flags |= UI_DRAW_NATURAL;
  // A styled image is drawn by name into a rectangle; otherwise the fitted reference is placed and
  // drawn directly.
  if (e->style_part != -1) {
    const ui_rect_t at{x, y, pic.img_width, pic.img_height};
    _ui_style_draw_labeled(p.gc, e->style, e->style_part, e->style_state, ref.name, flags, &at);
  } else {
    ref.x = x, ref.y = y;
    _ui_image_draw(&ref, flags);
  }
}

void paint_rule(const Pass& p, const Doc* e) {
  const ui_html_rule_t& rule = e->rule();
  const ui_rect_t box{e->x + p.ox, e->y + p.oy, e->width, e->height};
  if (side_selected(p, e->index, rule.anchor_side, rule.focus_side))
    fill(p.gc, kSelectedBackground, box);
  // Centred in the box: a bar of size 2 in a height of 18 starts 8 pixels down.
  const ui_rect_t bar{box.x, box.y + (box.height - rule.size) / 2, box.width, rule.size};
  // Shading takes precedence over rule_color; dark top and left edges make the bar look sunken.
  if (rule.shaded != 0) {
    bevel(p.gc, bar, 1, kDarkShadow, kLightShadow);
  } else if (rule.rule_color != -1) {
    fill(p.gc, rule.rule_color, bar);
  } else if (bar.width > 0 && bar.height > 0) {
    _ui_gr_fill_rectangle(p.gc, 0, bar.x, bar.y, bar.width, bar.height);
  }
}

void paint_marker(const Pass& p, const Doc* e) {
  const ui_html_list_t& item = e->list();
  // The marker sits in the space to the left of the item's box, not inside it.
  const ui_rect_t box{e->x + p.ox - 16, e->y + p.oy + 6, 5, 5};
  if (e->text_color != -1) _ui_gr_set_foreground(p.gc, e->text_color);
  switch (item.marker_type) {
    case 0: _ui_gr_fill_ellipses(p.gc, 0, &box, 1); break;
    case 1: _ui_gr_fill_rectangle(p.gc, 0, box.x, box.y, box.width, box.height); break;
    case 2: {
      // One pixel larger on each side than the filled marks, with the same centre.
      const ui_rect_t ring{box.x - 1, box.y - 1, 7, 7};
      _ui_gr_draw_ellipses(p.gc, 0, &ring, 1);
      break;
    }
    default: {
      // Other types are drawn as text made from the type and item number; with no text or a failed
      // measurement, nothing is drawn.
      const WCHAR* text = _ui_html_marker_text(item.marker_type, item.item_number);
      SIZE size{};
      if (text == nullptr || _ui_text_extent(text, UI_TEXT_ALL, kDrawFlags, e->font, &size) != 0)
        break;
      _ui_text_draw(text, kDrawFlags, e->font, POINT{box.x, box.y}, size, 0, p.gc);
      break;
    }
  }
}

void paint_grid(const Pass& p, const Doc* e) {
  const ui_html_grid_t& g = e->grid();
  const ui_rect_t box{e->x + p.ox, e->y + p.oy, e->width, e->height};
  if (e->background != -1) fill(p.gc, e->background, box);
  // Tables get light top and left edges and cells get dark ones, so tables look raised and cells
  // sunken. Only cells have a tiled image, and the frame goes on last to stay on top of it.
  if (e->kind == UI_HTML_TABLE) {
    bevel(p.gc, box, g.border, g.light, g.dark);
    return;
  }
  tile(p.gc, g.scaled_bg_image, box, box.x, box.y);
  bevel(p.gc, box, g.border, g.dark, g.light);
}

void paint(const Pass& p, const Doc* e) {
  const ui_rect_t box{e->x + p.ox, e->y + p.oy, e->width, e->height};
  // Skips the whole subtree, so children are painted only if their parent's box meets the clip.
  if (!overlaps(box, p.clip)) return;
  const COLORREF saved = _ui_gr_get_foreground(p.gc);
  switch (e->kind) {
    case UI_HTML_DOCUMENT: paint_document(p, e); break;
    case UI_HTML_TEXT: paint_text(p, e); break;
    case UI_HTML_IMAGE: paint_image(p, e); break;
    case UI_HTML_RULE: paint_rule(p, e); break;
    case UI_HTML_ITEM: paint_marker(p, e); break;
    case UI_HTML_TABLE:
    case UI_HTML_CELL: paint_grid(p, e); break;
    default: break;
  }
  // Restored before the children are visited, so a node's colour does not leak into them or its
  // siblings; text without its own colour depends on this. Children come after their parent and so
  // appear on top.
  _ui_gr_set_foreground_rgb(p.gc, saved);
  for (const Doc* c : e->children) paint(p, c);
}

}  // namespace
}  // namespace hp

int _ui_html_paint(ui_gc_t* gc, ui_html_doc_t* root, const ui_rect_t* clip, const POINT* origin,
                   int anchor, int focus) {
  // A missing gc or dc is an error, while a missing tree is a success with nothing painted or
  // registered.
  if (gc == nullptr || gc->dc == nullptr) return -1;
  if (root == nullptr) return 0;
  hp::Pass pass{gc,     {},   origin != nullptr ? origin->x : 0, origin != nullptr ? origin->y : 0,
                anchor, focus};
  // Without a clip, the root's own box, moved to the origin, is used.
  pass.clip = clip != nullptr
                  ? *clip
                  : ui_rect_t{root->x + pass.ox, root->y + pass.oy, root->width, root->height};
  hp::paint(pass, root);
  // Registered with the same clip and origin as the painting, even when the root lay outside the
  // clip and nothing was drawn.
  _ui_html_register_painted(root, pass.clip, pass.ox, pass.oy);
  return 0;
}
