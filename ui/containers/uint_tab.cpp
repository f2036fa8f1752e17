// The Tab on the screen: a "Tab" window (or a windowless view) that hosts
// its pages, the input both hand on (presses that select, hover, keys,
// focus), and the painting of the page frame and the buttons with the
// visual style.
#include <algorithm>
#include <string>
#include <vector>

#include "container_common.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "tab_internal.h"
#include "uicomponents/comp_attrs.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/genclass_methods.h"
#include "uistyles/styles.h"

using comp::get;
using comp::put;

namespace tab {

namespace {

constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kDisabled = UI_STATE_DISABLED,
              kSelected = UI_STATE_SELECTED;
constexpr int kKeyLeft = UI_KEY_ID_LEFT, kKeyRight = UI_KEY_ID_RIGHT, kKeyUp = UI_KEY_ID_UP,
              kKeyDown = UI_KEY_ID_DOWN, kKeyTab = UI_KEY_ID_TAB, kKeyHome = UI_KEY_ID_HOME,
              kKeyEnd = UI_KEY_ID_END;
// The back end marks crossings that must not raise help.
constexpr WPARAM kNoHelp = 0x20000;

// Rules out zero and DB_HANDLE_ERROR before the key is looked up. Callers ask again after help
// events and after handle_event, since the Tab may be gone by then.
bool alive(DBHandle c) { return c != 0 && c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }
bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

// Whether the style shows a hovered button differently.
bool hover_shows(DBHandle c) {
  return _ui_style_defines_part(get(c, UI_style_id_Attr), base_part(c) + 1, kHot) != 0;
}
// Stores the hovered item in any case, because draw_buttons and the next move read it. The result
// says whether the style makes the change visible, and so whether a repaint is worth it.
bool hover_to(DBHandle c, int item) {
  put(c, UI_last_entered_item_id_Attr, item);
  return hover_shows(c);
}

// Moves the selection through a list of names: the selectable ones or, when none are set, all of
// them. The arrows stop at the ends and do not wrap. With nothing selected, or a selected name
// that is not in the list, d stays -1 and no key selects a page, yet the arrows, Home and End
// still count as taken.
int key_event(DBHandle c, int key) {
  if (!sensitive(c)) return 0;
  const auto allowed = texts(c, UI_selectable_names_Attr);
  const auto names = texts(c, UI_names_Attr);
  const auto& list = allowed.empty() ? names : allowed;
  const auto selected = texts(c, UI_selected_names_Attr);
  int d = -1;
  for (size_t i = 0; i < list.size() && !selected.empty(); ++i)
    if (list[i] == selected[0]) d = static_cast<int>(i);
  const int last = static_cast<int>(list.size()) - 1;
  int next = d;
  switch (ui_key_id(static_cast<ui_keycode_t>(key))) {
    case kKeyLeft:
    case kKeyUp: next = d > 0 ? d - 1 : d; break;
    case kKeyRight:
    case kKeyDown: next = d >= 0 && d < last ? d + 1 : d; break;
    case kKeyTab: _ui_focus_key(c, key); return 1;
    case kKeyHome: next = d >= 0 ? 0 : -1; break;
    case kKeyEnd: next = d >= 0 ? last : -1; break;
    default: return 0;
  }
  // Set for the arrows, Home and End even when the selection stays where it is. The Tab key has
  // already gone to the focus code and returned.
  _ui_comp_set_display_bit3(c, 1);
  // A position in the list is not an item index, so the name is looked up again. With names A, B,
  // C, D, selectable A, C, D and A selected, the right arrow goes from d 0 to 1, which is C, and
  // find_item gives item 2.
  if (next != d && next >= 0) select_page(c, find_item(c, list[next].c_str()), false, true);
  return 1;
}

}  // namespace

// Brings the Tab's help text in line with the item under the pointer and returns 1 if it changed.
// An entry in the Tab's own list wins, even an empty one; an item beyond the list takes the help
// text of its page. With two entries, item 2 uses its page. Item -1 clears the text.
int update_help_text(DBHandle c, int item) {
  std::u16string text;
  if (item >= 0) {
    const auto help = wtexts(c, UI_item_help_text_Attr);
    if (item < static_cast<int>(help.size())) {
      text = help[item];
    } else if (const DBHandle page = page_of(c, item); page != DB_HANDLE_ERROR) {
      const char16_t* t = comp::wtext(page, UI_help_text_Attr);
      text = t != nullptr ? t : u"";
    }
  }
  const char16_t* now = comp::wtext(c, UI_help_text_Attr);
  if (text == (now != nullptr ? now : u"")) return 0;
  _ui_krn_class_modify(c, UI_help_text_Attr, text.c_str(), 0);
  return 1;
}

// The common entry for window and view input, with x and y in Tab coordinates. For pointer and
// focus kinds a result of 1 asks the caller to repaint; for kKey it means that the key was taken.
// A caller has to check that the Tab is still alive before it acts on the result.
int handle_event(DBHandle c, int kind, int x, int y, int key) {
  switch (kind) {
    case kPress: {
      const int item = item_at_point(c, x, y);
      // The pressed item is recorded and the drag is armed before the sensitivity test, so this
      // happens on an insensitive Tab too.
      put(c, UI_last_entered_item_id_Attr, item);
      put(c, UI_drag_item_index_Attr, item);
      put(c, UI_tab_drag_component_Attr, static_cast<intptr_t>(c));
      // A drag of the Tab starts once the pointer leaves the pressed button.
      if (item >= 0) {
        const Rect b = item_rect(c, item);
        const ui_arg_rect r{b.x, b.y, b.width, b.height};
        _ui_dnd_arm(c, &r);
      } else {
        _ui_dnd_arm(c, nullptr);
      }
      if (!sensitive(c)) return 0;
      uit()._ui_help_event(c, 4);
      // Asked again because the help event has run in between and may have taken the Tab with it.
      if (alive(c) && selectable(c, item)) select_page(c, item, true, true);
      return 0;
    }
    case kRelease: _ui_dnd_arm(DB_HANDLE_ERROR, nullptr); return 0;
    case kDragMotion: {
      const auto from = static_cast<DBHandle>(get(c, UI_tab_drag_component_Attr, static_cast<int>(DB_HANDLE_ERROR)));
      // Without a recorded press the attribute reads as DB_HANDLE_ERROR, which alive rejects.
      // Nothing happens either until the drag code reports a start.
      if (!alive(from) || _ui_dnd_check_start(from, x, y) != 0) return 0;
      // The drag began: the Tab repaints under the desktop's feedback.
      drag_feedback_around(c, redraw);
      return 0;
    }
    case kMove: {
      uit()._ui_help_event(c, 3);
      const int item = item_at_point(c, x, y);
      // Moves within the same button stop here, so the help text and the repaint are dealt with
      // once per button, not once per mouse message.
      if (item == get(c, UI_last_entered_item_id_Attr)) return 0;
      if (update_help_text(c, item) != 0) uit()._ui_help_event(c, 7);
      return hover_to(c, item) ? 1 : 0;
    }
    case kRightPress: {
      const int item = item_at_point(c, x, y);
      put(c, UI_last_entered_item_id_Attr, item);
      if (!sensitive(c)) return 0;
      uit()._ui_help_event(c, 4);
      // A right press selects the button's page first, but just when the Tab has a popup menu;
      // otherwise the selection stays.
      if (item >= 0 && _ui_krn_get_popup_menu(c) != DB_HANDLE_ERROR &&
          _ui_krn_get_popup_menu(c) != 0 && selectable(c, item))
        select_page(c, item, true, true);
      return 0;
    }
    case kFocusIn:
      if (!sensitive(c)) return 0;
      _ui_focus_in(c);
      return 1;
    case kFocusOut:
      _ui_focus_out(c);
      uit()._ui_help_event(c, 5);
      return 1;
    case kKey: return key_event(c, key);
    case kEnter: {
      const int item = item_at_point(c, x, y);
      // The pointer came back to the item that is already recorded, so text and hover are up to
      // date and the help event alone is due.
      if (item == get(c, UI_last_entered_item_id_Attr)) {
        uit()._ui_help_event(c, 1);
        return 0;
      }
      update_help_text(c, item);
      const bool repaint = hover_to(c, item);
      uit()._ui_help_event(c, 1);
      return repaint ? 1 : 0;
    }
    case kLeave: {
      // No button was hovered, so nothing on the screen changes when the pointer leaves.
      if (get(c, UI_last_entered_item_id_Attr) == -1) {
        uit()._ui_help_event(c, 2);
        return 0;
      }
      const bool repaint = hover_to(c, -1);
      uit()._ui_help_event(c, 2);
      return repaint ? 1 : 0;
    }
    default: return 0;
  }
}

// ---- Painting ---------------------------------------------------------------------

void draw_buttons(DBHandle c, const Buttons& b, void* gc, int ox, int oy);

// Gives the rectangle that the page covers, used for the hole in the frame and for the page's
// background. The corner comes from the layout; during an animation the size comes from the
// selected page, so that both match what the page really covers.
Rect page_area(DBHandle c, const Buttons& b) {
  Rect page = b.page;
  // While the size runs the pages have their end size already.
  if (animating(c)) {
    if (const DBHandle p = page_of(c, selected_item(c)); p != DB_HANDLE_ERROR) {
      page.width = get(p, UI_width_Attr);
      page.height = get(p, UI_height_Attr);
    }
  }
  return page;
}

namespace {

// Draws through an offscreen buffer of area (Tab coordinates), copied to
// gc at the Tab's corner (ox, oy); draw gets the buffer (or gc itself when
// no buffer can be made, clipped to area) and the Tab's corner in it.
template <typename Draw>
void through_buffer(void* gc, int ox, int oy, const Rect& area, Draw draw) {
  // A pass can be empty, for instance the strip when the page begins at the Tab's edge, and a
  // buffer without area would be pointless.
  if (area.width <= 0 || area.height <= 0) return;
  auto* target = static_cast<ui_gc_t*>(gc);
  ui_gc_t buffer{};
  if (_ui_gr_create_offscreen(target, area.width, area.height, &buffer) == 0) {
    // The Tab's corner is shifted so that the area's corner falls on the buffer's 0, 0. For an
    // area at 10, 20 the drawing starts at -10, -20; with the Tab at 5, 7 the result is copied to
    // 15, 27.
    draw(&buffer, -area.x, -area.y);
    _ui_gr_copy_area(target, ox + area.x, oy + area.y, area.width, area.height, &buffer, 0, 0, 0);
    _ui_gr_destroy_offscreen(&buffer);
    return;
  }
  // The clip is set on a copy of the context structure, and the drawing uses the Tab's real corner
  // because no buffer shifts it.
  ui_gc_t clipped = *target;
  const ui_rect_t r{ox + area.x, oy + area.y, area.width, area.height};
  _ui_gr_set_clip_rects(&clipped, &r, 1);
  draw(&clipped, ox, oy);
}

}  // namespace

void paint(DBHandle c, void* gc, int ox, int oy) {
  if (!decorated(c)) return;
  const Buttons b = button_rects(c, true);
  const int count = static_cast<int>(b.rects.size());
  // A Tab without buttons paints nothing here, not even the page frame.
  if (count == 0) return;
  const int style = get(c, UI_style_id_Attr);
  const int W = b.outer.width, H = b.outer.height;
  int decor[4];
  decoration_margins(c, decor);
  const int page = page_part(c, 5);
  // The frame is the page grown by the decoration margins, in the order left, top, right, bottom.
  // A page {4, 28, 200, 100} with margins 2, 3, 2, 4 gets the frame {2, 25, 204, 107}.
  const Rect frame{b.page.x - decor[0], b.page.y - decor[1], b.page.width + decor[0] + decor[2],
                   b.page.height + decor[1] + decor[3]};
  // The parent's background, then the page's frame, at the Tab's corner
  // (px, py) of g, over the part of the Tab that area covers.
  const auto frame_over = [&](ui_gc_t* g, int px, int py, const Rect& area, bool parent_too) {
    const int origin[2] = {px, py};
    const int r[4] = {px + area.x, py + area.y, area.width, area.height};
    if (parent_too) _ui_krn_parent_draw_background(c, r, nullptr, origin, g);
    const int f[4] = {px + frame.x, py + frame.y, frame.width, frame.height};
    _ui_style_draw_part(g, style, page, 0, f, nullptr, nullptr);
  };
  // Two passes: the page's side of the Tab, then the strip's.
  const int s_side = side(c);
  // The two passes split the Tab along the page's edge without overlap. With the buttons on top, H
  // 200 and the page at y 24, the strip is {0, 0, W, 24} and the page's side {0, 24, W, 176}. The
  // frame is drawn in both, clipped by each area, so its parts meet at the edge.
  Rect page_pass{0, 0, W, H}, strip_pass{0, 0, 0, 0};
  if (s_side == kBottom) {
    page_pass.height = b.page.y + b.page.height;
    strip_pass = {0, page_pass.height, W, H - page_pass.height};
  } else if (s_side == kLeft) {
    page_pass = {b.page.x, 0, W - b.page.x, H};
    strip_pass = {0, 0, b.page.x, H};
  } else if (s_side == kRight) {
    page_pass.width = b.page.x + b.page.width;
    strip_pass = {page_pass.width, 0, W - page_pass.width, H};
  } else {
    page_pass = {0, b.page.y, W, H - b.page.y};
    strip_pass = {0, 0, W, b.page.y};
  }
  through_buffer(gc, ox, oy, page_pass, [&](ui_gc_t* g, int px, int py) {
    // The page itself is not painted over.
    const Rect inner = page_area(c, b);
    const ui_rect_t hole{px + inner.x, py + inner.y, inner.width, inner.height};
    if (hole.width > 0 && hole.height > 0) _ui_gr_exclude_rect(g, &hole);
    // The parent's background is drawn here when the style's flag for the frame part is 0. The
    // strip below gets it in any case, because the buttons need not fill it.
    frame_over(g, px, py, page_pass, _ui_style_part_flag(style, page, 0) == 0);
  });
  through_buffer(gc, ox, oy, strip_pass, [&](ui_gc_t* g, int px, int py) {
    frame_over(g, px, py, strip_pass, true);
    draw_buttons(c, b, g, px, py);
  });
}

void draw_buttons(DBHandle c, const Buttons& b, void* gc, int ox, int oy) {
  const int count = static_cast<int>(b.rects.size());
  const int style = get(c, UI_style_id_Attr);
  const int s = side(c);
  const int base = base_part(c);
  int mb[4] = {0, 0, 0, 0};
  _ui_style_get_margins(style, base, mb);
  int bm[4] = {0, 0, 0, 0};
  _ui_style_get_margins(style, base + 1, bm);
  int pair[2] = {0, 0};
  _ui_style_get_content_offset(style, base, 0, pair);
  int dx = pair[0], dy = pair[1];
  int code = 551;
  // The offset is kept in one direction, along the row of buttons: dx for a row on top or bottom,
  // dy for a column at the left or right.
  if (s == kLeft) code = 441, dx = 0;
  if (s == kRight) code = 661, dx = 0;
  if (s == kTop || s == kBottom) dy = 0;
  const bool live = sensitive(c);
  // An insensitive Tab reports no hovered button, so none is drawn hot.
  const int hovered = live ? get(c, UI_last_entered_item_id_Attr) : -1;
  const auto labels = wtexts(c, UI_labels_Attr);
  const auto images = texts(c, UI_item_image_Attr);
  const auto colours = ints(c, UI_item_foreground_colors_Attr);
  const int foreground = get(c, UI_foreground_color_Attr);
  const int cue_flags = _ui_comp_display_bits01_clear(c) != 0 ? 256 : 0;
  const auto font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // The button a drag of this Tab carries is marked.
  const int dragged = _ui_dnd_source() == c ? get(c, UI_drag_item_index_Attr) : -1;

  const auto draw = [&](int i) {
    const bool chosen = i == b.selected;
    // label is where the caption goes and part is what the style paints. The selected caption's
    // box grows away from the page and the others grow towards it. On top, with a button at y 4,
    // height 20 and margins of 2, an unselected caption gets 4 to 26 and the selected one 2 to 24,
    // so it sits higher.
    Rect label = b.rects[i], part = b.rects[i];
    if (!chosen) {
      if (s == kTop) label.height += mb[3];
      if (s == kBottom) label.y -= mb[1], label.height += mb[1];
      if (s == kLeft) label.width += mb[2];
      if (s == kRight) label.x -= mb[0], label.width += mb[0];
    } else {
      if (s == kTop) label.y -= mb[1], label.height += mb[1];
      if (s == kBottom) label.height += mb[3];
      if (s == kLeft) label.x -= mb[0], label.width += mb[0];
      if (s == kRight) label.width += mb[2];
      part = {part.x - mb[0], part.y - mb[1], part.width + mb[0] + mb[2],
              part.height + mb[1] + mb[3]};
    }
    // Stretches the part back towards the start of the row while its far edge stays. With dx 3, a
    // part at x 40 and width 60 becomes x 37 and width 63, and still ends at 100.
    part = {part.x - dx, part.y - dy, part.width + dx, part.height + dy};
    const bool can = live && selectable(c, i);
    // The order decides: the selected button looks selected even when the Tab is insensitive, and
    // a button that cannot be selected looks disabled even under the pointer.
    const int state = chosen ? kSelected : !can ? kDisabled : i == hovered ? kHot : kNormal;
    const int pr[4] = {ox + part.x, oy + part.y, part.width, part.height};
    _ui_style_draw_part(gc, style, b.parts[i], state, pr, nullptr, nullptr);
    ui_caption_t caption{};
    caption.label = i < static_cast<int>(labels.size()) ? labels[i].c_str() : u"";
    // The caption holds bare pointers into this string and into labels, so both have to live until
    // _ui_caption_draw has returned. Lists shorter than the row give an empty label and no image.
    std::string image = i < static_cast<int>(images.size()) ? images[i] : std::string();
    caption.image = image.empty() ? nullptr : image.c_str();
    caption.font = font;
    caption.alignment_code = code;
    caption.alignment = get(c, UI_alignment_Attr);
    caption.style = style;
    caption.part = base + 1;
    caption.state = state;
    for (int k = 0; k < 4; ++k) caption.margins[k] = bm[k];
    int colour = i < static_cast<int>(colours.size()) ? colours[i] : -1;
    // The colour is looked for in three places: the item's own, then the Tab's foreground, then
    // the style's text colour for this state. Both -1 and 36 in the item's list pass on to the
    // foreground, and a foreground of 36 passes on to the style. A negative answer from the style
    // ends as 36 again.
    if (colour == -1 || colour == 36) colour = foreground;
    if (colour == 36) {
      colour = static_cast<int>(_ui_style_get_text_color(style, base + 1, state));
      if (colour < 0) colour = 36;
    }
    caption.foreground = colour;
    caption.background = -1;
    caption.rect[0] = ox + label.x;
    caption.rect[1] = oy + label.y;
    caption.rect[2] = label.width;
    caption.rect[3] = label.height;
    int flags = cue_flags;
    if (chosen && _ui_focus_get_deferred() == c && _ui_comp_display_bits23_clear(c) == 0 &&
        _ui_krn_in_popup(c) == 0)
      flags |= 2;
    if (i == dragged) flags |= 64;
    _ui_caption_layout(&caption, flags);
    _ui_caption_draw(gc, &caption, flags);
  };
  // The others are drawn from last to first and the selected one at the end, so that its enlarged
  // part lies over its neighbours.
  for (int i = count - 1; i >= 0; --i)
    if (i != b.selected) draw(i);
  if (b.selected >= 0 && b.selected < count) draw(b.selected);
}

// ---- What the Tab draws for its pages -------------------------------------------------

namespace {

// Set through set_super_background. While it is null, super_background draws nothing and returns
// 0. The method is called with six arguments, so the stored one must have that signature.
ui_method g_super_background = nullptr;

int super_background(DBHandle c, DBHandle child, const int* area, void* clip, const int* origin, void* gc) {
  using fn = int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*);
  return g_super_background != nullptr
             ? reinterpret_cast<fn>(reinterpret_cast<void (*)()>(g_super_background))(c, child, area, clip, origin, gc)
             : 0;
}

}  // namespace

void set_super_background(ui_method super) { g_super_background = super; }

int draw_background(DBHandle c, DBHandle child, const int* area, void* clip, const int* origin, void* gc) {
  // The Tab's own page background is not for its scroll bar, nor for a Tab without decoration;
  // both get the inherited background.
  if (!decorated(c) || (child != DB_HANDLE_ERROR && child == scroll_bar(c)))
    return super_background(c, child, area, clip, origin, gc);
  const Buttons b = button_rects(c);
  const Rect page = page_area(c, b);
  const int ox = origin != nullptr ? origin[0] : 0, oy = origin != nullptr ? origin[1] : 0;
  const Rect at{ox + page.x, oy + page.y, page.width, page.height};
  // Tests whether the area and the page overlap; touching edges do not count. With the page at y
  // 24 and an area from y 0 with height 20, 24 is not below 20, so the inherited background is
  // drawn. Without an area the origin point is tested.
  const bool meets = area != nullptr ? area[0] < at.x + at.width && at.x < area[0] + area[2] &&
                                           area[1] < at.y + at.height && at.y < area[1] + area[3]
                                     : at.contains(ox, oy);
  if (b.rects.empty() || !meets) return super_background(c, child, area, clip, origin, gc);
  const int style = get(c, UI_style_id_Attr);
  const int body = page_part(c, 6);
  // A flag of 0 for the body part calls for the inherited background beneath it, so that one has
  // to come first.
  if (_ui_style_part_flag(style, body, 0) == 0) super_background(c, child, area, clip, origin, gc);
  const int r[4] = {at.x, at.y, at.width, at.height};
  return _ui_style_draw_part(gc, style, body, 0, r, area, clip);
}

// Draws the whole Tab into a context of the caller, from back to front: the fill, frame and
// buttons, the background, then the selected page. A background colour of 255 skips the fill.
int draw_foreground(DBHandle c, void* gc, const void* rect) {
  const auto* a = static_cast<const int*>(rect);
  if (const int colour = get(c, UI_background_color_Attr); colour != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), colour);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, a[0], a[1], a[2], a[3]);
  }
  paint(c, gc, a[0], a[1]);
  const int origin[2] = {a[0], a[1]};
  if (decorated(c)) draw_background(c, c, nullptr, nullptr, origin, gc);
  if (const DBHandle p = page_of(c, selected_item(c)); p != DB_HANDLE_ERROR) {
    // The page's position is relative to the Tab, so the Tab's corner is added: a page at 4, 28 in
    // a Tab drawn at 100, 50 lands at 104, 78.
    const int r[4] = {a[0] + get(p, UI_x_Attr), a[1] + get(p, UI_y_Attr), get(p, UI_width_Attr),
                      get(p, UI_height_Attr)};
    _ui_krn_draw_foreground(p, gc, r);
  }
  return 0;
}

namespace {

// ---- The "Tab" window -------------------------------------------------------------

ATOM g_atom = 0;

HWND window_of(DBHandle c) {
  auto** p = static_cast<HWND*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return p != nullptr ? p[0] : nullptr;
}
DBHandle from_window(HWND w) { return static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA)); }

// The notification goes out even when there is no window yet, so a call is allowed at any time
// after the component exists.
void invalidate_window(DBHandle c) {
  if (HWND w = window_of(c); w != nullptr) InvalidateRect(w, nullptr, FALSE);
  _ui_krn_child_notify(c, nullptr);
}

LRESULT wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = from_window(w);
  // The second test covers creation: the component is set before the parts are stored, and until
  // then window_of does not give this window.
  if (!alive(c) || window_of(c) != w) return DefWindowProcW(w, message, wparam, lparam);
  // Signed, because captured moves can come from left of or above the window: 0xFFF6 has to read
  // as -10.
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_SETFOCUS:
      // An invisible caret, which the paint keeps on the selected button,
      // shows tools that follow the caret where the focus is.
      CreateCaret(w, nullptr, 0, 0);
      if (handle_event(c, kFocusIn, 0, 0, 0) != 0) invalidate_window(c);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      handle_event(c, kFocusOut, 0, 0, 0);
      // Losing the focus repaints whatever handle_event returns, as long as the Tab has outlived
      // the focus handlers.
      if (alive(c)) invalidate_window(c);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      _ui_gr_begin_paint(w, &ps, &gc);
      // Painting goes through WM_PRINTCLIENT, so the screen and a print request share one path.
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
      _ui_gr_end_paint(w, &ps, &gc);
      return 0;
    }
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) != 0) return 0;
      _ui_krn_child_notify(c, nullptr);
      paint(c, &gc, 0, 0);
      _ui_gr_close_gc(&gc);
      // The caret belongs to the window with the focus, so it is moved just then. For a selected
      // button at 40, 2 with size 60 by 22 it goes to 70, 13.
      if (alive(c) && _uint_has_focus(w) != 0) {
        const Rect b = item_rect(c, selected_item(c));
        SetCaretPos(b.x + b.width / 2, b.y + b.height / 2);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const ui_keycode_t key = _ui_key_from_msg(&m);
      // A key that the Tab does not take is offered to the key translation. In both cases the
      // message goes on to DefWindowProcW.
      if (handle_event(c, kKey, 0, 0, static_cast<int>(key)) == 0 && alive(c))
        _ui_key_translate(c, &m);
      break;
    }
    case WM_SYSCHAR: {
      MSG m{};
      m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
      const ui_keycode_t key = _ui_key_from_msg(&m);
      // Alt with a character is a mnemonic: no beep.
      if ((key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) == UI_KEY_ALT &&
          (ui_key_id(key) > 0x20 || (key & 0xFFFF) > 32))
        return 0;
      break;
    }
    case WM_MOUSEMOVE:
      // A move counts as a drag when the left button is down and this window holds the capture,
      // that is, when the press began here. Anything else is hovering.
      if ((wparam & MK_LBUTTON) == 0 || _uint_vwin_get_capture() != w) {
        if (handle_event(c, kMove, x, y, 0) != 0 && alive(c)) invalidate_window(c);
      } else if (handle_event(c, kDragMotion, x, y, 0) != 0 && alive(c)) {
        invalidate_window(c);
      }
      return 0;
    case WM_LBUTTONDOWN:
      // The capture is taken before the press is handled, so the moves and the release that follow
      // reach this window even outside it.
      _uint_set_capture(w);
      handle_event(c, kPress, x, y, 0);
      return 0;
    case WM_LBUTTONUP:
      if (_uint_vwin_get_capture() == w) {
        _uint_release_capture();
        handle_event(c, kRelease, x, y, 0);
      }
      return 0;
    case WM_RBUTTONDOWN: handle_event(c, kRightPress, x, y, 0); return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      if ((wparam & kNoHelp) != 0) return 0;
      // The point is read from the cursor and converted to client coordinates; lparam is not used
      // for it here.
      POINT p{};
      GetCursorPos(&p);
      ScreenToClient(w, &p);
      const int kind = message == UINT_POINTER_ENTER ? kEnter : kLeave;
      if (handle_event(c, kind, p.x, p.y, 0) != 0 && alive(c)) invalidate_window(c);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

int window_create(DBHandle c) {
  const ATOM atom = comp::register_class(&g_atom, u"Tab", wnd_proc, 16, "_uint_tab_register",
                                         "%s - failed to register Tab class");
  HWND w = atom != 0 ? CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)),
                                       nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                       0, 0, comp::nursery_window(c), nullptr,
                                       _uint_get_instance(), nullptr)
                     : nullptr;
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_tab_create - failed to create outer window: %s",
                  db_key_name(c));
    return -1;
  }
  // The order matters for wnd_proc: until both the component and the parts are set, messages take
  // the default path.
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // One window fills all three slots, since the Tab has no separate inner window; window_of reads
  // the first.
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  parts[0] = parts[1] = parts[2] = w;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  return 0;
}

int window_modified(DBHandle c, int attribute) {
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      ShowWindow(w, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: invalidate_window(c); return 0;
    case UI_cursor_Attr:
      // The cursor is shared by the whole screen, so it is changed at once just when the pointer
      // is over this window or captured by it. Otherwise the next WM_SETCURSOR shows it.
      if (_uint_is_hover_window(w) != 0 || _uint_has_capture(w) != 0)
        ctnr::show_cursor(c);
      return 0;
    default: return 0;
  }
}

int window_destroy(DBHandle c) {
  auto** p = static_cast<HWND*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (p == nullptr) return 0;
  // Messages sent while the window goes down still find it through the parts, so these are dropped
  // afterwards.
  DestroyWindow(p[0]);
  ctnr::drop_parts(c, p);
  return 0;
}

int window_set_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  // A Tab without area is hidden even if its visible attribute is set; the notification below
  // depends on the attribute alone.
  const bool shown = get(c, UI_visible_Attr) != 0 && width > 0 && height > 0;
  _uint_set_window_pos(w, nullptr, x, y, width, height,
                       SWP_NOACTIVATE | SWP_NOZORDER | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  InvalidateRect(w, nullptr, FALSE);
  if (get(c, UI_visible_Attr) != 0) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int window_focus(DBHandle c) {
  HWND w = window_of(c);
  return w != nullptr && _uint_vwin_set_focus_default(w) != nullptr ? 0 : -1;
}

// Systems before 6.2 paint at once; later ones wait for the next paint.
int window_redraw(DBHandle c) {
  HWND w = window_of(c);
  // A missing window takes this way too, since invalidate_window copes with it.
  if (w == nullptr || _uint_get_os_version() >= 6.2) {
    invalidate_window(c);
    return 0;
  }
  ui_gc_t gc = _ui_gr_template();
  if (_ui_gr_open_window_gc(w, 1, &gc) != 0) return 0;
  _ui_krn_child_notify(c, nullptr);
  paint(c, &gc, 0, 0);
  _ui_gr_close_gc(&gc);
  return 0;
}

const ops kWindows = {window_create, window_modified, window_destroy, window_set_geometry,
                      window_focus, window_redraw};

// ---- The windowless view ----------------------------------------------------------

// The event's point in Tab coordinates.
void tab_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  // Finds the view's corner in the coordinates of the event. With the corner at x 30, an event at
  // x 42 is 12 in the Tab.
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

void view_repaint(DBHandle c) {
  if (ui_view_t* v = comp::main_view(c); v != nullptr) _ui_view_invalidate(v, nullptr);
  _ui_krn_child_notify(c, nullptr);
}

void view_paint(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = comp::owner_of(v);
  if (!alive(c)) return;
  _ui_krn_child_notify(c, nullptr);
  paint(c, gc, 0, 0);
}

// The counterpart of wnd_proc's mouse cases. An event may be missing, and the point is then 0, 0.
// The owner is checked again before the repaint, as handling the input may have removed it.
void view_input(ui_view_t* v, ui_winobj_event_t* e, int kind) {
  const DBHandle c = comp::owner_of(v);
  int x = 0, y = 0;
  if (e != nullptr) tab_point(v, e, &x, &y);
  if (handle_event(c, kind, x, y, 0) != 0 && alive(c)) view_repaint(c);
}
void view_enter(ui_view_t* v, ui_winobj_event_t* e) {
  // Virtual crossings are dropped before they touch hover or help, as wnd_proc does with those
  // marked kNoHelp.
  if (e != nullptr && (e->detail & UI_VIEW_VIRTUAL) != 0) return;
  view_input(v, e, kEnter);
}
void view_exit(ui_view_t* v, ui_winobj_event_t* e) {
  if (e != nullptr && (e->detail & UI_VIEW_VIRTUAL) != 0) return;
  view_input(v, e, kLeave);
}
void view_move(ui_view_t* v, ui_winobj_event_t* e) { view_input(v, e, kMove); }
void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  _ui_view_set_grab(v, 1);
  view_input(v, e, kPress);
}
void view_left_drag(ui_view_t* v, ui_winobj_event_t* e) {
  // Holding the grab shows that the press began in this view; drags and releases without it belong
  // to something else.
  if (_ui_view_get_grab() == v) view_input(v, e, kDragMotion);
}
void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  view_input(v, e, kRelease);
}
void view_right_down(ui_view_t* v, ui_winobj_event_t* e) {
  // A right press in the middle of a left drag is ignored, so it cannot change the recorded item
  // or the selection.
  if (_ui_view_get_grab() == v) return;
  view_input(v, e, kRightPress);
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t* e) { view_input(v, e, kFocusIn); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t* e) { view_input(v, e, kFocusOut); }
void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  // Unlike the window, the view repaints after a key it has taken; other keys go on to the
  // predispatch.
  if (handle_event(c, kKey, 0, 0, e->key) == 0) {
    if (alive(c)) _ui_key_predispatch(c, static_cast<ui_keycode_t>(e->key));
  } else if (alive(c)) {
    view_repaint(c);
  }
}

int view_create(DBHandle c) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Exit = view_exit;
  m.Move = view_move;
  m.LeftDown = view_left_down;
  m.LeftDrag = view_left_drag;
  m.LeftUp = view_left_up;
  m.RightDown = view_right_down;
  m.FocusIn = view_focus_in;
  m.FocusOut = view_focus_out;
  m.KeyDown = view_key_down;
  return ctnr::create_main_view(c, &m, "%s - failed to create outer window: %s", "_uint_tab_create",
                                db_key_name(c));
}

int view_modified(DBHandle c, int attribute) {
  ui_view_t* v = comp::main_view(c);
  if (v == nullptr) return 0;
  switch (attribute) {
    case UI_visible_Attr:
      // The two are equal when they contradict each other: hidden and meant to be visible, or
      // shown and meant to be hidden. The view is switched in those cases and otherwise left
      // alone.
      if ((v->hidden != 0) == (get(c, UI_visible_Attr) != 0))
        _ui_view_show(v, get(c, UI_visible_Attr) != 0 ? 0 : 1);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_sensitive_Attr:
    case UI_cursor_Attr: comp::update_view_cursor(c, v); return 0;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr: view_repaint(c); return 0;
    default: return 0;
  }
}

int view_set_geometry(DBHandle c, int x, int y, int width, int height) {
  return _ui_set_main_view_geometry(c, x, y, width, height);
}

int view_focus(DBHandle c) {
  if (ui_view_t* v = comp::main_view(c); v != nullptr) _ui_view_set_focus(v);
  return 0;
}

int view_redraw(DBHandle c) {
  // Without decoration there is nothing for the Tab itself to repaint.
  if (decorated(c)) view_repaint(c);
  return 0;
}

const ops kViews = {view_create, view_modified, _ui_destroy_main_views, view_set_geometry,
                    view_focus, view_redraw};

}  // namespace

const ops* platform() {
  // Callers have to expect null, which means that neither back end serves this display type.
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? &kViews : &kWindows;
}

}  // namespace tab
