// The ScrollBar's look: each part drawn by its style part in a state
// from the bar's sensitivity, position, hover and press; the menu's bar
// draws its arrows as images.
#include <algorithm>

#include "scrollbar_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiresources/genclass_methods.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace sbar {

namespace {

bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

// Null stands for a missing attribute or a list whose length is not exactly kStateSlots, so
// callers test for it before indexing.
int* states(DBHandle c) {
  void* words = nullptr;
  if (db_value_by_name(c, UI_style_states_Attr) == DB_HANDLE_ERROR ||
      _ui_attr_retrieve(c, UI_style_states_Attr, &words) != kStateSlots) {
    return nullptr;
  }
  return static_cast<int*>(words);
}

// The list is written back whole: the old entries are copied, one slot changes, and -1 fills slots
// that never had a state. An unchanged state skips the attribute write.
void record(DBHandle c, int slot, int state) {
  int now[kStateSlots] = {-1, -1, -1, -1, -1};
  if (const int* old = states(c); old != nullptr) std::copy(old, old + kStateSlots, now);
  if (now[slot] == state) return;
  now[slot] = state;
  _ui_attr_modify(c, UI_style_states_Attr, now, kStateSlots);
}

// The increasing end is the snapped maximum, since the page limit can keep the position below
// MaxInteger. With values 0 to 100 in 100 intervals and a page of 10, the bar is at its end at 90.
bool at_end(DBHandle c, int part) {
  const int value = get(c, UI_integer_Attr);
  return part == kIncrease ? value == snapped(c, get(c, UI_max_integer_Attr))
                           : value == get(c, UI_min_integer_Attr);
}

int arrow_state(DBHandle c, int part, int flags) {
  // This test comes before the bit tests because -1 has every bit set and would otherwise read as
  // hot and pressed.
  if (flags == -1) return -1;
  if (!sensitive(c) || (get(c, UI_auto_sensitive_Attr) != 0 && at_end(c, part))) return kDisabled;
  const bool hot = (flags & 1) != 0, pressed = (flags & 2) != 0;
  const bool highlighted = get(c, UI_highlight_Attr) != 0;
  if (hot && pressed) return kPressed;
  if (hot) return kHot;
  // A press whose pointer has left the arrow falls back to a resting look: flags 2 give kNormal,
  // or kHot while the bar is highlighted.
  if (pressed) return highlighted ? kHot : kNormal;
  return highlighted ? kHighlighted : kNormal;
}

int thumb_state(DBHandle c, int flags) {
  if (flags == -1) return -1;
  if (!sensitive(c)) return kDisabled;
  // Pressed wins without the hot bit, so a dragged thumb stays pressed when the pointer slides off
  // it; an arrow does not.
  if ((flags & 2) != 0) return kPressed;
  if ((flags & 1) != 0) return kHot;
  return get(c, UI_highlight_Attr) != 0 ? kHighlighted : kNormal;
}

int trough_state(DBHandle c, int key, int flags) {
  if (!sensitive(c)) return kDisabled;
  // Both trough halves get the same flags, so the pressed key decides which half they apply to.
  // Only key ids are compared, which leaves any other bits of the key code out of the match.
  if (flags == -1 || ui_key_id(static_cast<ui_keycode_t>(get(c, UI_key_pressed_Attr))) != ui_key_id(static_cast<ui_keycode_t>(key))) return kNormal;
  if ((flags & 2) != 0) return kPressed;
  return (flags & 1) != 0 ? kHot : kNormal;
}

// Draws one of the bar's parts (an arrow, the thumb, a trough half) in
// its style part, keeping the state in the part's slot.
void paint(DBHandle c, void* gc, const int* rect, int bar_part, int state, const int* origin,
           bool keep) {
  int slot = 0;
  const int part = style_part(c, bar_part, &slot);
  // With keep the computed state is stored and drawn; without it a recorded state replaces the
  // computed one, so a plain redraw keeps the look last recorded.
  if (keep) {
    record(c, slot, state);
  } else if (const int* known = states(c); known != nullptr && known[slot] != -1) {
    state = known[slot];
  }
  // A state of -1 may be recorded as "none", but the style needs a real state to draw.
  if (state < 0) state = kNormal;
  const int style = get(c, UI_style_id_Attr);
  if (origin != nullptr && _ui_style_part_flag(style, part, state) == 0)
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  _ui_style_draw_part(gc, style, part, state, rect, nullptr, nullptr);
}

// The MenuPane's bar: arrows as images over the parent's background.
void paint_menu_arrow(DBHandle c, void* gc, const int* rect, int part, int state,
                      const int* origin) {
  // Drawn before the image is resolved, so a failed image leaves plain background in the
  // rectangle.
  if (origin != nullptr) _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  const char* image =
      part == kIncrease ? "UI Menu ScrollBar up image" : "UI Menu ScrollBar down image";
  ui_image_ref_t ref = _ui_image_ref(image);
  if (_ui_image_resolve(&ref) != 0) return;
  ref.x = rect[0] + get(c, UI_label_pos_Attr);
  // Centres the image vertically: a rectangle at y 10 with height 20 and an image 8 high give 10 +
  // 6 = 16.
  ref.y = rect[1] + (rect[3] - ref.height) / 2;
  ref.gc = gc;
  _ui_image_draw(&ref, state == kDisabled ? UI_DRAW_EMBOSS : 0);
}

}  // namespace

// The slot is not range-checked and must be 0 to kStateSlots - 1.
int recorded_state(DBHandle c, int slot) {
  const int* known = states(c);
  return known != nullptr ? known[slot] : -1;
}

void draw_part(DBHandle c, void* gc, const int* rect, int part, int flags, const int* origin,
               bool keep) {
  // A positive label position marks the menu's bar and is also the left inset of its arrow images.
  const bool menu = get(c, UI_label_pos_Attr) > 0;
  if (part == kIncrease || part == kDecrease) {
    const int state = arrow_state(c, part, flags);
    if (menu) {
      paint_menu_arrow(c, gc, rect, part, state, origin);
    } else {
      paint(c, gc, rect, part, state, origin, keep);
    }
    return;
  }
  if (menu) return;
  if (part == kThumb) {
    paint(c, gc, rect, kThumb, thumb_state(c, flags), origin, keep);
    return;
  }
  // All four are lengths along the bar. With top 16, trough 100, before 30 and after 50, the
  // halves cover 16 to 46 and 66 to 116, and the thumb has the 20 pixels between.
  const int top = get(c, UI_top_pos_Attr), trough = get(c, UI_max_width_Attr);
  int before = get(c, UI_left_pos_Attr), after = get(c, UI_right_pos_Attr);
  if (trough < before + after) return;
  // Insensitive: the whole trough lies before the thumb.
  if (!sensitive(c)) before = trough, after = 0;
  const bool v = vertical(c);
  const int across = v ? rect[2] : rect[3];
  auto span = [&](int from, int length, int* r) {
    if (v) {
      r[0] = rect[0], r[1] = rect[1] + from, r[2] = across, r[3] = length;
    } else {
      r[0] = rect[0] + from, r[1] = rect[1], r[2] = length, r[3] = across;
    }
  };
  // The half after the thumb (right or bottom), then the half before it.
  int r[4] = {};
  span(top + trough - after, after, r);
  // The keys swap with the direction: values grow upwards in a vertical bar and rightwards in a
  // horizontal one, so the half after the thumb pages down in the first and up in the second.
  const int after_key = v ? kKeyPageDown : kKeyPageUp, before_key = v ? kKeyPageUp : kKeyPageDown;
  if (after > 0)
    paint(c, gc, r, 4, trough_state(c, after_key, flags), origin, keep);
  span(top, before, r);
  if (before > 0)
    paint(c, gc, r, 3, trough_state(c, before_key, flags), origin, keep);
}

int draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* a = static_cast<const int*>(area);
  parts p{};
  // Storing the layout has to come first, because draw_part reads the trough lengths back from the
  // attributes.
  layout(c, a[2], a[3], &p, true);
  const int whole[4] = {a[0], a[1], a[2], a[3]};
  draw_part(c, gc, whole, kBar, -1, nullptr, false);
  for (auto [part, r] :
       {std::pair{kIncrease, p.increase}, {kDecrease, p.decrease}, {kThumb, p.thumb}}) {
    if (r[2] <= 0 || r[3] <= 0) continue;
    // The layout is in bar coordinates, so each part is shifted by the area's corner.
    const int moved[4] = {r[0] + a[0], r[1] + a[1], r[2], r[3]};
    draw_part(c, gc, moved, part, 0, nullptr, false);
  }
  return 0;
}

}  // namespace sbar
