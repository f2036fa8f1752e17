// The ScrollBar's geometry: two arrows, the trough between them and a
// thumb whose length is the page's share of the trough; the thumb dragged
// by the pointer; the size the bar asks for.
#include <algorithm>
#include <cstdint>

#include "scrollbar_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"

namespace sbar {

namespace {

constexpr int kMinimumThumb = 8;

// Style part names by part number (increase, decrease, thumb, trough before,
// trough after), vertical first.
const char* const kVerticalParts[] = {"ScrollBarUpButton", "ScrollBarDownButton",
                                      "ScrollBarVertThumbButton", "ScrollBarTopTrack",
                                      "ScrollBarBottomTrack"};
const char* const kHorizontalParts[] = {"ScrollBarRightButton", "ScrollBarLeftButton",
                                        "ScrollBarHorzThumbButton", "ScrollBarLeftTrack",
                                        "ScrollBarRightTrack"};

int style_of(DBHandle c) { return get(c, UI_style_id_Attr); }

// A part's natural size (width, height).
void natural(DBHandle c, int part, int* size) {
  size[0] = size[1] = 0;
  if (_ui_style_get_part_size(style_of(c), style_part(c, part, nullptr), size) != 0)
    size[0] = size[1] = 0;
}

// A part's length along the bar, scaled to the bar's breadth with
// ButtonAspect.
int length_along(DBHandle c, int part, int across) {
  int size[2] = {};
  natural(c, part, size);
  const bool v = vertical(c);
  const int along = v ? size[1] : size[0], breadth = v ? size[0] : size[1];
  if (get(c, UI_button_aspect_Attr) == 1 && breadth > 0) return along * across / breadth;
  return along;
}

void set_rect(int* r, int x, int y, int w, int h) { r[0] = x, r[1] = y, r[2] = w, r[3] = h; }

}  // namespace

int style_part(DBHandle c, int part, int* slot) {
  // Slots of _StyleStates: the top or left arrow 0, the trough before the
  // thumb 1, the thumb 2, the trough after 3, the bottom or right arrow 4.
  static const int kVerticalSlots[] = {0, 4, 2, 1, 3};
  static const int kHorizontalSlots[] = {4, 0, 2, 1, 3};
  const bool v = vertical(c);
  if (slot != nullptr) *slot = (v ? kVerticalSlots : kHorizontalSlots)[part];
  return _ui_style_part_by_name((v ? kVerticalParts : kHorizontalParts)[part]);
}

void layout(DBHandle c, int width, int height, parts* out, bool store) {
  const bool v = vertical(c);
  const int along = v ? height : width, across = v ? width : height;
  int dec = 0, inc = 0, natural_thumb = 0, minimum = kMinimumThumb;
  if (const int item = get(c, UI_list_item_height_Attr); item > 0) {
    dec = inc = natural_thumb = item;
  } else {
    dec = length_along(c, kDecrease, across);
    inc = length_along(c, kIncrease, across);
    natural_thumb = length_along(c, kThumb, across);
    int m[4] = {};
    if (_ui_style_get_margins(style_of(c), style_part(c, kThumb, nullptr), m) == 0)
      minimum = std::max(kMinimumThumb, v ? m[1] + m[3] : m[0] + m[2]);
  }
  if (along < dec + inc) {
    dec = along / 2;
    inc = along - dec;
  }
  const int trough = along - dec - inc;
  const int intervals = get(c, UI_intervals_Attr), page = get(c, UI_page_intervals_Attr);
  int thumb = 0, offset = 0;
  if (get(c, UI_sensitive_Attr, 1) == 0 || trough <= 0) {
    thumb = offset = 0;
  } else if (page >= intervals) {
    thumb = trough;
  } else {
    thumb = page != 0
                ? std::max<int>(minimum,
                                static_cast<int>(static_cast<int64_t>(trough) * page / intervals))
                : natural_thumb;
    if (thumb < trough) {
      const int k = value_to_index(c, get(c, UI_integer_Attr), page_limit(c), nullptr);
      offset = static_cast<int>(static_cast<int64_t>(k) * (trough - thumb) / (intervals - page));
    } else {
      thumb = offset = 0;
    }
  }
  int top = 0, bottom = 0, before = 0, after = 0;
  if (v) {
    set_rect(out->increase, 0, 0, width, inc);
    set_rect(out->decrease, 0, height - dec, width, dec);
    set_rect(out->thumb, 0, inc + trough - offset - thumb, width, thumb);
    top = inc, bottom = dec, before = trough - offset - thumb, after = offset;
  } else {
    set_rect(out->decrease, 0, 0, dec, height);
    set_rect(out->increase, width - inc, 0, inc, height);
    set_rect(out->thumb, dec + offset, 0, thumb, height);
    top = dec, bottom = inc, before = offset, after = trough - offset - thumb;
  }
  if (!store) return;
  put(c, UI_top_pos_Attr, top);
  put(c, UI_bottom_pos_Attr, bottom);
  put(c, UI_left_pos_Attr, before);
  put(c, UI_right_pos_Attr, after);
  put(c, UI_max_width_Attr, trough);
}

int drag_thumb(DBHandle c, int x, int y, int anchor) {
  const int top = get(c, UI_top_pos_Attr), before = get(c, UI_left_pos_Attr),
            after = get(c, UI_right_pos_Attr);
  const int free = before + after;
  const bool v = vertical(c);
  // The free trough on the Min side of the thumb: left of it, or below it.
  const int p = v ? after + before + get(c, UI_height_Attr) + anchor - get(c, UI_bottom_pos_Attr) -
                        y - get(c, UI_max_width_Attr)
                  : x - top - anchor;
  int position = get(c, UI_integer_Attr);
  if (free != 0) {
    const int64_t n = (static_cast<int64_t>(p) * page_limit(c) + free / 2) / free;
    position =
        snapped(c, index_to_value(c, static_cast<int>(std::clamp<int64_t>(n, 0, page_limit(c)))));
  }
  const int edge = std::clamp((v ? y : x) - anchor, top, top + free);
  const int new_before = edge - top;
  if (new_before == before) return get(c, UI_integer_Attr);
  put(c, UI_left_pos_Attr, new_before);
  put(c, UI_right_pos_Attr, free - new_before);
  if (realized(c)) {
    if (const ops* o = platform(); o != nullptr) {
      const int thumb = get(c, UI_max_width_Attr) - free;
      int r[4] = {};
      if (v) {
        set_rect(r, 0, edge, get(c, UI_width_Attr), thumb);
      } else {
        set_rect(r, edge, 0, thumb, get(c, UI_height_Attr));
      }
      o->set_geometry(c, nullptr, nullptr, nullptr, r);
    }
  }
  put(c, UI_integer_Attr, position);
  return position;
}

void relayout(DBHandle c) {
  if (get(c, UI_redraw_Attr) == 0 || !realized(c)) return;
  const ops* o = platform();
  if (o == nullptr) return;
  parts p{};
  layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), &p, true);
  o->set_geometry(c, nullptr, nullptr, nullptr, p.thumb);
}

int get_size(DBHandle c, int* size, const void* minimum_out) {
  const bool v = vertical(c);
  const auto font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  const int along = _ui_font_char_width(font) * get(c, UI_length_Attr);
  int across = 0;
  for (int part = 0; part < 5; ++part) {
    int s[2] = {};
    natural(c, part, s);
    across = std::max(across, v ? s[0] : s[1]);
  }
  size[0] = v ? across : along;
  size[1] = v ? along : across;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

int resize(DBHandle c) {
  const ops* o = platform();
  if (o == nullptr) return 0;
  if (!realized(c)) {
    const int none[kStateSlots] = {-1, -1, -1, -1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, kStateSlots);
    if (o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  if (!realized(c)) return 0;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  parts p{};
  layout(c, w, h, &p, true);
  const int bar[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), w, h};
  return o->set_geometry(c, bar, p.increase, p.decrease, p.thumb);
}

}  // namespace sbar
