// The MenuBar's titles measured, wrapped into rows of the tallest title's
// height, its sizes for the kernel, the platform part made at the first
// resize, and the drawing of the bar and of each title in its style,
// animated from the state last drawn to the new one.
#include <algorithm>

#include "menubar_internal.h"
#include "uicomponents/display_flags.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uistyles/styles.h"

namespace menubar {

namespace {

// Style states of a title.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kFocused = UI_STATE_FOCUSED, kDisabled = UI_STATE_DISABLED,
              kSelected = UI_STATE_SELECTED;

// Both part ids are looked up by name at each call. Callers take a negative id as a style without
// that part: the bar then shows the parent's background, and a title skips its margins in
// caption_of.
int bar_part() { return _ui_style_part_by_name("MenuBar"); }
int title_part() { return _ui_style_part_by_name("MenuBarButton"); }

// One drawn state of a title, as kept in _StyleStates.
struct look {
  // The order of the fields matters: stored_look and store_look move them to and from the integer
  // list in this order. The defaults describe a plain, enabled title, which is what item_sizes
  // measures.
  int selected = 0, shown = 1, selectable = 1, inactive = 0, bold = 0, hover = 0;
  bool operator==(const look&) const = default;
};

// Fills cap for title i as it appears in look l and returns the flags for the caption calls. It
// leaves cap->rect at zero, so each drawing caller sets that afterwards. Label, image and symbol
// pointers go into cap as retrieved, not copied. An index outside the lists still gives a usable
// caption, with no label or image and the bar's own colour.
int caption_of(DBHandle c, int i, const look& l, ui_caption_t* cap) {
  *cap = ui_caption_t{};
  cap->image_fg = cap->image_bg = -1;
  cap->font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  cap->foreground = get(c, UI_foreground_color_Attr, 25);
  // A missing foreground colour reads as 25 and an explicit 25 is treated the same way: both
  // become -1.
  if (cap->foreground == 25) cap->foreground = -1;
  cap->background = -1;
  cap->alignment_code = 551;
  cap->token_start = 60;
  cap->token_end = 62;
  int flags = 1;
  const names_t list = titles(c);
  const DBHandle menu =
      i >= 0 && i < static_cast<int>(list.size()) ? menu_of(c, list[static_cast<size_t>(i)]) : DB_HANDLE_ERROR;
  // The title's own menu can override the token characters, symbols, alignment and rich text. A
  // title without a menu keeps the values set above.
  if (menu != DB_HANDLE_ERROR) {
    cap->token_start = get(menu, UI_token_start_Attr, 60);
    cap->token_end = get(menu, UI_token_end_Attr, 62);
    const char* const* names = nullptr;
    const char* const* images = nullptr;
    const int n = has(menu, UI_symbol_names_Attr)
                      ? _ui_attr_retrieve(menu, UI_symbol_names_Attr, static_cast<void*>(&names))
                      : 0;
    const int m = has(menu, UI_symbol_images_Attr)
                      ? _ui_attr_retrieve(menu, UI_symbol_images_Attr, static_cast<void*>(&images))
                      : 0;
    // Names and images are paired by index, so they are taken only when both lists have the same
    // length: three names with two images give no symbols at all.
    if (n > 0 && n == m) {
      cap->symbol_count = n;
      cap->symbol_names = const_cast<char* const*>(names);
      cap->symbol_images = const_cast<char* const*>(images);
    }
    if (has(menu, UI_button_alignment_Attr)) cap->alignment_code = get(menu, UI_button_alignment_Attr, 551);
    if (has(menu, UI_rich_text_Attr)) {
      const int rich = get(menu, UI_rich_text_Attr);
      // The low bit stays set in each case: 2049 is 2048 + 1 and 513 is 512 + 1.
      flags = rich == 2 ? 2049 : rich == 1 ? 513 : 1;
    }
  }
  const char16_t* const* labels = nullptr;
  const int nl = _ui_attr_retrieve(c, UI_labels_Attr, static_cast<void*>(&labels));
  if (i >= 0 && i < nl && labels != nullptr) cap->label = labels[i];
  const char* const* images = nullptr;
  const int ni = _ui_attr_retrieve(c, UI_item_image_Attr, static_cast<void*>(&images));
  // An empty image name counts as no image.
  if (i >= 0 && i < ni && images != nullptr && images[i] != nullptr && *images[i] != 0) cap->image = images[i];
  const std::vector<int> colours = ints(c, UI_item_foreground_colors_Attr);
  if (i >= 0 && i < static_cast<int>(colours.size())) {
    const int own = colours[static_cast<size_t>(i)];
    // A title's own colour wins over the bar's, except for -1 and 25, which leave the bar's colour
    // in place.
    if (own != -1 && own != 25) cap->foreground = own;
  }
  cap->style = get(c, UI_style_id_Attr);
  cap->part = title_part();
  // The order of these tests is the priority: unselectable beats selected, and selected beats
  // hover. With selected 1, shown 0 and hover 1 the state is kFocused, not kHot. An inactive bar
  // draws its titles as kDisabled, yet a hovered one as kSelected.
  if (l.selectable == 0) {
    cap->state = kDisabled;
  } else if (l.selected != 0) {
    cap->state = l.shown != 0 ? kPressed : kFocused;
  } else if ((l.hover & 1) != 0) {
    cap->state = l.inactive != 0 ? kSelected : kHot;
  } else {
    cap->state = l.inactive != 0 ? kDisabled : kNormal;
  }
  if (cap->part >= 0) _ui_style_get_margins(cap->style, cap->part, cap->margins);
  // Added on top of the base chosen above, so a bold title with flags 513 returns 577.
  if (l.bold != 0) flags |= 0x40;
  if (_ui_comp_display_bits01_clear(c) == 1) flags |= 0x100;
  return flags;
}

// Reads the look of title i from the bar's attributes as they are now. Without with_extras, bold
// and hover stay 0, which is how draw_foreground asks for it.
look current_look(DBHandle c, int i, int hover, bool with_extras) {
  const names_t list = titles(c);
  const std::string name = i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : "";
  const names_t sel = strings(c, UI_selected_names_Attr);
  const names_t selectable = strings(c, UI_selectable_names_Attr);
  look l;
  // A title counts as selected only when exactly one name is selected; two selected names leave
  // every title unselected.
  l.selected = sel.size() == 1 && sel.front() == name ? 1 : 0;
  l.shown = get(c, UI_shown_Attr, 1);
  // An empty selectable list means that no title is restricted. An insensitive bar makes them all
  // unselectable whatever the list holds.
  l.selectable = get(c, UI_sensitive_Attr, 1) != 0 && (selectable.empty() || contains(selectable, name)) ? 1 : 0;
  l.inactive = get(c, UI_mixed_value_Attr);
  if (with_extras) {
    const bool dragged = uigc_dnd_source() == c && get(c, UI_drag_item_index_Attr, -1) == i;
    l.bold = dragged || contains(strings(c, UI_bold_shadow_names_Attr), name) ? 1 : 0;
    // Only the lowest bit is kept, so other bits in hover cannot make two looks differ and start
    // an animation.
    l.hover = hover & 1;
  }
  return l;
}

// Gives back the look title i was last drawn in. It returns false and leaves l alone when the
// index is negative, the list is too short or the entry starts with -1, the mark for never drawn.
bool stored_look(DBHandle c, int i, look* l) {
  const std::vector<int> s = ints(c, UI_style_states_Attr);
  const size_t at = static_cast<size_t>(i) * kStatesPerTitle;
  if (i < 0 || at + kStatesPerTitle > s.size() || s[at] == -1) return false;
  *l = look{s[at], s[at + 1], s[at + 2], s[at + 3], s[at + 4], s[at + 5]};
  return true;
}

void store_look(DBHandle c, int i, const look& l) {
  std::vector<int> s = ints(c, UI_style_states_Attr);
  const size_t n = titles(c).size() * kStatesPerTitle;
  // New entries are filled with -1, so storing title 2 first leaves titles 0 and 1 marked as not
  // yet drawn. The list grows here but never shrinks.
  if (s.size() < n) s.resize(n, -1);
  const size_t at = static_cast<size_t>(i) * kStatesPerTitle;
  if (at + kStatesPerTitle > s.size()) return;
  const int v[kStatesPerTitle] = {l.selected, l.shown, l.selectable, l.inactive, l.bold, l.hover};
  std::copy(v, v + kStatesPerTitle, s.begin() + static_cast<std::ptrdiff_t>(at));
  put_ints(c, UI_style_states_Attr, s);
}

// The bar's background (the style's MenuBar part, normal) over bar, clipped to
// clip; the parent draws first where the part leaves it through.
void bar_background(DBHandle c, ui_gc_t* gc, const int* bar, const int* clip) {
  const int style = get(c, UI_style_id_Attr), p = bar_part();
  // The parent draws over the whole bar, in coordinates that start at the bar's corner, and must
  // come before the part, which is then laid over it.
  if (p < 0 || _ui_style_part_flag(style, p, 0) == 0) {
    const int origin[2] = {bar[0], bar[1]};
    const int area[4] = {0, 0, bar[2], bar[3]};
    _ui_krn_parent_draw_background(c, area, nullptr, origin, gc);
  }
  if (p >= 0) _ui_style_draw_part(gc, style, p, 0, bar, clip, nullptr);
}

// One look of a title into gc: its rectangle is cap.rect, bar the whole
// bar in gc's coordinates.
void draw_look(DBHandle c, ui_gc_t* gc, ui_caption_t* cap, int flags, const int* bar) {
  // A part that lets the background through in this state needs the bar painted under it first,
  // clipped to this title so that its neighbours stay as they are.
  if (cap->part < 0 || _ui_style_part_flag(cap->style, cap->part, cap->state) == 0)
    bar_background(c, gc, bar, cap->rect);
  _ui_style_get_margins(cap->style, cap->part, cap->margins);
  _ui_caption_draw(gc, cap, flags);
}

}  // namespace

// Measures every title in the plain look, so pressing or hovering does not change the layout. With
// no titles it returns before writing, leaving older sizes stored; layout checks the title count
// for that reason.
int item_sizes(DBHandle c) {
  const names_t list = titles(c);
  if (list.empty()) return 0;
  std::vector<int> widths, heights;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    ui_caption_t cap{};
    look plain;
    const int flags = caption_of(c, i, plain, &cap);
    _ui_caption_layout(&cap, flags);
    widths.push_back(cap.width);
    heights.push_back(cap.height);
  }
  put_ints(c, kItemWidth, widths);
  put_ints(c, kItemHeight, heights);
  return 0;
}

// Places the titles from left to right and wraps them. Rectangles are relative to the content
// area, so callers add out.content's origin. With a content width of 100, a row height of 20 and
// widths 40, 50 and 30, the first two sit at x 0 and 40; 90 + 30 exceeds 100, so the third goes to
// (0, 20). The widest row is then 90 and the content height 40.
layout_t layout(DBHandle c, int width, int height) {
  layout_t out;
  const size_t n = titles(c).size();
  const std::vector<int> widths = ints(c, kItemWidth), heights = ints(c, kItemHeight);
  if (n == 0 || widths.empty()) return out;
  // Titles may have been added or removed since the last measuring, so only those that have both a
  // width and a height are placed.
  const size_t count = std::min({n, widths.size(), heights.size()});
  const int rh = *std::max_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(count));
  const int mw = *std::max_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(count));
  const ui_rect_t whole{0, 0, width, height};
  ui_rect_t content = whole;
  if (bar_part() >= 0 && _ui_style_content_rect(get(c, UI_style_id_Attr), bar_part(), &whole, &content) != 0)
    content = whole;
  out.content = {content.x, content.y, content.width, content.height};
  int x = 0, y = 0, widest = 0;
  for (size_t i = 0; i < count; ++i) {
    const int w = widths[i];
    // A title that does not fit starts a row, even as the first of one.
    if (content.width < x + w) {
      // Each finished row is remembered here; the last row never reaches this line and is compared
      // when the size is computed.
      widest = std::max(widest, x);
      y += rh;
      x = 0;
    }
    out.rects.push_back({x, y, w, heights[i]});
    x += w;
  }
  const int content_height = rh + y;
  // The difference between the outer and the content size is the style's frame, added back here
  // and below. It also holds for the height of 0 that get_size passes: with a frame of 4 the
  // content height is -4, and 40 of rows give 0 + 40 + 4 = 44.
  out.size[0] = std::max(x, widest) + (width - content.width);
  out.size[1] = height + content_height - content.height;
  // The minimum width is the widest title plus the frame. The minimum height is the one found for
  // the width passed in, not for that minimum width.
  out.minimum[0] = width + mw - content.width;
  out.minimum[1] = out.size[1];
  return out;
}

// Reports the natural size: a width of 65535 keeps ordinary titles in one row. The minimum is
// written through the const pointer when one is given.
int get_size(DBHandle c, int* size, const void* minimum_out) {
  auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out));
  // No platform application menu here: the bar draws itself.
  if (get(c, kAppMenuBar) != 0) put(c, kAppMenuBar, 0);
  if (ints(c, kItemWidth).empty() && !titles(c).empty()) item_sizes(c);
  const layout_t l = layout(c, 65535, 0);
  size[0] = l.size[0];
  size[1] = l.size[1];
  if (minimum != nullptr) {
    minimum[0] = l.minimum[0];
    minimum[1] = l.minimum[1];
  }
  return 0;
}

// Returns 1 when the proposal already equals the layout's size. Otherwise it overwrites the
// proposal in place, despite the const, and returns 0. A width of 300 for titles that need 180
// with the frame comes back as 180.
int allow_resize(DBHandle c, const int* size) {
  if (get(c, kAppMenuBar) != 0) return 1;
  auto* proposed = const_cast<int*>(size);
  const layout_t l = layout(c, proposed[0], proposed[1]);
  if (l.size[0] == proposed[0] && l.size[1] == proposed[1]) return 1;
  proposed[0] = l.size[0];
  proposed[1] = l.size[1];
  return 0;
}

int resize(DBHandle c) {
  if (get(c, kAppMenuBar) != 0) return 0;
  const int x = get(c, UI_x_Attr), y = get(c, UI_y_Attr), w = get(c, UI_width_Attr),
            h = get(c, UI_height_Attr);
  const int min_w = get(c, UI_min_width_Attr), min_h = get(c, UI_min_height_Attr);
  // Measured again on every resize and before layout, which reads the stored sizes; get_size
  // measures only when there are none.
  item_sizes(c);
  const layout_t l = layout(c, w, h);
  if (min_w < 0 || min_h < 0) _ui_set_min_size(c, l.minimum[0], l.minimum[1]);
  // The width is kept as given, but the height follows from the number of rows at that width.
  put(c, UI_height_Attr, l.size[1]);
  if (!realized(c) && (_ui_sysdep_index() == 2 || _ui_sysdep_index() == 4)) {
    // All looks are reset to -1 before the platform part exists, so the first drawing of each
    // title finds no earlier look to animate from.
    put_ints(c, UI_style_states_Attr, std::vector<int>(strings(c, UI_names_Attr).size() * kStatesPerTitle, -1));
    if (platform_realize(c) != 0) return -1;
  }
  if (!realized(c)) return 0;
  return platform_geometry(c, x, y, w, l.size[1], l.content, l.rects);
}

// Finds the title under a point in the bar's coordinates, or -1. Right and bottom edges are
// exclusive: a title at x 2 of width 40 takes x 2 to 41. A title lower than its row does not
// answer for the space beneath it. rect is written only on a hit.
int title_at_point(DBHandle c, int x, int y, int* rect) {
  if (x < 0 || y < 0 || ints(c, kItemWidth).empty() || x >= get(c, UI_width_Attr) || y >= get(c, UI_height_Attr))
    return -1;
  const layout_t l = layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr));
  for (size_t i = 0; i < l.rects.size(); ++i) {
    const rect_t& r = l.rects[i];
    const int rx = r[0] + l.content[0], ry = r[1] + l.content[1];
    if (x >= rx && y >= ry && x < rx + r[2] && y < ry + r[3]) {
      if (rect != nullptr) {
        rect[0] = rx;
        rect[1] = ry;
        rect[2] = r[2];
        rect[3] = r[3];
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Gives a title's rectangle in the bar's coordinates, from the same layout that title_at_point
// searches. On false, rect is left unwritten.
bool title_rect(DBHandle c, int index, int* rect) {
  const layout_t l = layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr));
  if (index < 0 || index >= static_cast<int>(l.rects.size())) return false;
  const rect_t& r = l.rects[static_cast<size_t>(index)];
  rect[0] = r[0] + l.content[0];
  rect[1] = r[1] + l.content[1];
  rect[2] = r[2];
  rect[3] = r[3];
  return true;
}

void draw_title(DBHandle c, ui_gc_t* gc, HWND w, int index, int hover) {
  int t[4] = {};
  if (!title_rect(c, index, t)) return;
  ui_rect_t bounds{};
  // The bounds cover one title. For a title at (40, 0) and bounds at (0, 0), the bar below starts
  // at (-40, 0), so its background lines up across titles.
  _ui_gr_get_bounds(gc, &bounds);
  // The whole bar in the context's coordinates: the title sits at bounds.
  const int bar[4] = {bounds.x - t[0], bounds.y - t[1], get(c, UI_width_Attr), get(c, UI_height_Attr)};
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  const look now = current_look(c, index, hover, true);
  ui_caption_t next{};
  const int next_flags = caption_of(c, index, now, &next);
  std::copy(rect, rect + 4, next.rect);
  look before;
  bool animated = false;
  // Both conditions are needed: a title never drawn has nothing to start from, and an unchanged
  // look needs no transition.
  if (stored_look(c, index, &before) && !(before == now)) {
    ui_caption_t old{};
    const int old_flags = caption_of(c, index, before, &old);
    std::copy(rect, rect + 4, old.rect);
    const int ms = _ui_style_transition_duration(next.style, old.part, old.state, next.part, next.state);
    ui_gc_t* old_picture = nullptr;
    ui_gc_t* new_picture = nullptr;
    // A duration of 0 or an animation that cannot start falls through to the plain drawing below.
    if (ms >= 1 && _ui_gr_begin_animation(gc, &bounds, nullptr, ms, &old_picture, &new_picture) == 0) {
      draw_look(c, old_picture, &old, old_flags, bar);
      draw_look(c, new_picture, &next, next_flags, bar);
      _ui_gr_end_animation(&old_picture, &new_picture);
      animated = true;
    }
  }
  if (!animated) {
    ui_gc_t buffered{};
    if (w != nullptr && _ui_gr_open_buffered_gc(w, gc, &buffered) == 0) {
      draw_look(c, &buffered, &next, next_flags, bar);
      _ui_gr_close_gc(&buffered);
    } else if (w == nullptr) {
      draw_look(c, gc, &next, next_flags, bar);
    }
  }
  // Stored last, because the earlier look had to be read first; this one becomes the starting
  // point of the next transition.
  store_look(c, index, now);
}

void draw_background(DBHandle c, ui_gc_t* gc) {
  ui_rect_t bounds{};
  _ui_gr_get_bounds(gc, &bounds);
  const int bar[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  bar_background(c, gc, bar, bar);
}

// Paints the whole bar in one pass into the given area, without animation and without recording
// any look.
int draw_foreground(DBHandle c, void* graphics, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const auto* r = static_cast<const int*>(area);
  bar_background(c, gc, r, r);
  const layout_t l = layout(c, r[2], r[3]);
  const std::vector<int> stored = ints(c, UI_style_states_Attr);
  // The stored looks are used only when every placed title has one; a single -1 makes all titles
  // take their current look instead, so the two kinds are not mixed in one picture.
  bool all_stored = !stored.empty();
  for (size_t i = 0; i < l.rects.size() && all_stored; ++i) {
    const size_t at = i * kStatesPerTitle;
    all_stored = at < stored.size() && stored[at] != -1;
  }
  for (size_t i = 0; i < l.rects.size(); ++i) {
    const int index = static_cast<int>(i);
    look lk;
    if (!all_stored || !stored_look(c, index, &lk)) lk = current_look(c, index, 0, false);
    ui_caption_t cap{};
    const int flags = caption_of(c, index, lk, &cap);
    const rect_t& t = l.rects[i];
    cap.rect[0] = r[0] + l.content[0] + t[0];
    cap.rect[1] = r[1] + l.content[1] + t[1];
    cap.rect[2] = t[2];
    cap.rect[3] = t[3];
    // The caption is drawn directly, since the bar's background was already painted for all titles
    // at the top.
    _ui_caption_draw(gc, &cap, flags);
  }
  return 0;
}

}  // namespace menubar
