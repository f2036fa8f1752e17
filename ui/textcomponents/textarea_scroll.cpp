// The TextArea's view onto its lines: scrolling by keys, wheel and bars,
// keeping the caret in view, the scroll bars kept in step, words wrapped at
// the visible width and growing to the contents.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uitextcomponents/scrollbar_sides.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

constexpr int kIdLeft = 4, kIdRight = 5, kIdUp = 6, kIdDown = 7, kIdPageUp = 10,
              kIdPageDown = 11, kIdHome = 12, kIdEnd = 14;
constexpr int kRedrawHorz = 2, kRedrawVert = 4, kRedrawText = 1;

// Limits the wanted position to 0..range, then stores and redraws it only if it differs, so
// scrolling at an edge costs no redraw. The range must not be negative, which the callers ensure
// with std::abs.
int scroll_to(DBHandle c, int attribute, int want, int range, int flags) {
  want = std::clamp(want, 0, range);
  if (want == get(c, attribute)) return 0;
  put(c, attribute, want);
  textarea_redraw(c, flags);
  return 1;
}

// Through the bar's class, which redraws it; only what changed.
void put_bar(DBHandle bar, int attribute, int value) {
  if (_ui_attr_retrieve_int(bar, attribute) != value)
    _ui_krn_class_modify(bar, attribute, value, 0);
}

// Brings a scroll bar up to date with the view. An insensitive bar keeps its old numbers, since
// there is nothing to scroll; they are written once it becomes sensitive again.
void sync_bar(DBHandle bar, bool sensitive, int min, int max, int intervals, int page,
              int value) {
  put_bar(bar, UI_sensitive_Attr, sensitive ? 1 : 0);
  if (!sensitive) return;
  // Redrawing is off while the five values change one after another, so the bar is not drawn with
  // a mixture of old and new ones.
  _ui_krn_class_modify(bar, UI_redraw_Attr, 0, 0);
  put_bar(bar, UI_min_integer_Attr, min);
  put_bar(bar, UI_max_integer_Attr, max);
  put_bar(bar, UI_intervals_Attr, intervals);
  put_bar(bar, UI_page_intervals_Attr, page);
  put_bar(bar, UI_integer_Attr, value);
  _ui_krn_class_modify(bar, UI_redraw_Attr, 1, 0);
}

}  // namespace

// Scrolls by pixels, where steps count character widths. Key 0 means to go to position itself. Up
// and Down act like Left and Right, which lets textarea_mousewheel pass its key on unchanged, and
// an unknown key leaves the view where it is.
int textarea_scroll_horizontal(DBHandle c, int key, int steps, int position, int full) {
  const int h = get(c, UI_horz_scroll_Attr), w = textarea_char_width(c);
  const int range = std::abs(get(c, UI_right_pos_Attr)), max = get(c, UI_max_width_Attr);
  int want = h;
  switch (ui_key_id(static_cast<ui_keycode_t>(key))) {
    case 0: want = position; break;
    case kIdLeft:
    case kIdUp: want = h - steps * w; break;
    case kIdRight:
    case kIdDown: want = h + steps * w; break;
    // A page is the visible width, max - range. With a widest line of 500 and a range of 300 it is
    // 200, so PageUp goes from 250 to 50.
    case kIdPageUp: want = h + range - max; break;
    case kIdPageDown: want = h + max - range; break;
    case kIdHome: want = 0; break;
    case kIdEnd: want = range; break;
    default: break;
  }
  scroll_to(c, UI_horz_scroll_Attr, want, range, kRedrawHorz | (full != 0 ? kRedrawText : 0));
  return 0;
}

// Works like textarea_scroll_horizontal, but position, steps and range count rows, and a page is
// the number of visible lines.
int textarea_scroll_vertical(DBHandle c, int key, int steps, int position, int full) {
  const int v = get(c, UI_vert_scroll_Attr), k = get(c, UI_visible_lines_Attr);
  const int range = std::abs(get(c, UI_bottom_pos_Attr));
  int want = v;
  switch (ui_key_id(static_cast<ui_keycode_t>(key))) {
    case 0: want = position; break;
    case kIdLeft:
    case kIdUp: want = v - steps; break;
    case kIdRight:
    case kIdDown: want = v + steps; break;
    case kIdPageUp: want = v - k; break;
    case kIdPageDown: want = v + k; break;
    case kIdHome: want = 0; break;
    case kIdEnd: want = range; break;
    default: break;
  }
  scroll_to(c, UI_vert_scroll_Attr, want, range, kRedrawVert | (full != 0 ? kRedrawText : 0));
  return 0;
}

// Scrolls as little as needed to bring the caret into view: first the rows, keeping margin rows
// free above and below, then the pixels. saved holds the view before an edit, or is null when
// there is nothing to hold on to.
void textarea_show_caret(DBHandle c, const textarea_view_state_t* saved, int margin) {
  const int r = get(c, kCaretRow), v = get(c, UI_vert_scroll_Attr);
  const int k = get(c, UI_visible_lines_Attr);
  if (r < v + margin) {
    // The key 0 makes this an absolute position. For the branch below, with 10 visible lines,
    // margin 1 and the caret in row 15, the first row becomes 15 + 1 - 10 + 1 = 7, which leaves
    // row 16 visible under the caret.
    textarea_scroll_vertical(c, 0, 0, r - margin, 1);
  } else if (r > v + k - margin - 1) {
    textarea_scroll_vertical(c, 0, 0, r + margin - k + 1, 1);
  }
  const int x = textarea_x_of_column(c, r, get(c, kCaretColumn));
  // Room kept beside the caret when the view has to move: four characters, but at most half the
  // visible width in a narrow field.
  const int e = std::min(4 * textarea_char_width(c), get(c, UI_left_pos_Attr) / 2);
  const int range = std::abs(get(c, UI_right_pos_Attr)), max = get(c, UI_max_width_Attr);
  const int h = get(c, UI_horz_scroll_Attr), width = max - range;
  if (saved != nullptr && saved->horz_scroll > 0 &&
      saved->horz_scroll == std::abs(saved->right_pos)) {
    // Scrolled fully right before the edit: the view stays anchored there.
    const int old = saved->horz_scroll;
    int want = old;
    // The caret is still visible at the old position, so scroll and range are both put back, even
    // if the edit made the text narrower.
    if (x > old && x < old + get(c, UI_left_pos_Attr)) {
      put(c, UI_horz_scroll_Attr, old);
      put(c, UI_right_pos_Attr, -old);
    } else {
      // x + range + e - max is x + e less the visible width: a caret at 450 with e = 20 and 200
      // visible pixels gives 270, which puts it 20 pixels before the right edge.
      want = x > old ? x + range + e - max : std::max(x - e, 0);
      // The range is widened before scrolling, because scroll_to would otherwise cut want back to
      // the old one. The minus sign marks a range stretched beyond the measured one; readers take
      // its absolute value.
      put(c, UI_right_pos_Attr, -std::max(range, want));
    }
    textarea_scroll_horizontal(c, 0, 0, want, 1);
    return;
  }
  // A caret exactly on the left or right edge counts as hidden and moves the view.
  if (x > h && x < h + width) return;
  if (x > h) {
    textarea_scroll_horizontal(c, 0, 0, x + range + e - max, 1);
    return;
  }
  const bool stretched = get(c, UI_right_pos_Attr) < 0;
  const int want = std::max(x - e, 0);
  if (stretched) {
    // A stretched range is measured anew first and stretched again only when want lies beyond it,
    // so it does not stay wider than needed.
    textarea_update_scroll_ranges(c);
    const int fresh = get(c, UI_right_pos_Attr);
    if (want > fresh) put(c, UI_right_pos_Attr, -want);
  }
  textarea_scroll_horizontal(c, 0, 0, want, 1);
}

// A vertical wheel scrolls the rows, or sideways when there are no rows to scroll. A sideways
// wheel never scrolls the rows. The result 0 means there is no range in that direction; at the end
// of a range it is still 1.
int textarea_mousewheel(DBHandle c, int /*x*/, int /*y*/, int key, int steps) {
  _ui_help_event(c, UI_HELP_PRESS);
  const int id = ui_key_id(static_cast<ui_keycode_t>(key));
  const bool sideways = id == kIdLeft || id == kIdRight;
  if (!sideways && get(c, UI_bottom_pos_Attr) != 0) {
    textarea_scroll_vertical(c, key, steps, 0, 1);
  } else if (get(c, UI_right_pos_Attr) != 0) {
    textarea_scroll_horizontal(c, key, steps, 0, 1);
  } else {
    return 0;
  }
  return 1;
}

// The bar gets the widest line as its length and the visible width as its page. A hidden or absent
// bar is left alone.
void textarea_sync_horz_scroll_bar(DBHandle c) {
  const DBHandle bar = scroll_bar(c, false);
  if (bar == DB_HANDLE_ERROR || _ui_attr_retrieve_int(bar, UI_visible_Attr) == 0) return;
  const int range = std::abs(get(c, UI_right_pos_Attr)), max = get(c, UI_max_width_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr) != 0 && get(c, UI_right_pos_Attr) != 0;
  const int page = std::max(max - range, 1), top = std::max(max, 1);
  const bool rtl = get(c, UI_reading_order_Attr) == 1;
  // For right-to-left order the scale is turned round. With 500 pixels of text and 200 visible it
  // runs from 300 down to -200, so scroll 0 lies one page before the max end and scroll 300 at the
  // min end.
  sync_bar(bar, sensitive, rtl ? top - page : 0, rtl ? -page : top, top, page,
           get(c, UI_horz_scroll_Attr));
}

void textarea_sync_vert_scroll_bar(DBHandle c) {
  const DBHandle bar = scroll_bar(c, true);
  if (bar == DB_HANDLE_ERROR || _ui_attr_retrieve_int(bar, UI_visible_Attr) == 0) return;
  const int range = std::abs(get(c, UI_bottom_pos_Attr)), n = Lines(c).n;
  const bool sensitive = get(c, UI_sensitive_Attr) != 0 && get(c, UI_bottom_pos_Attr) != 0;
  // 100 rows with a range of 80 give a page of 20; scroll 0 is then written as 20 and scroll 80 as
  // 100. textarea_scroll_bar_cb takes the page off again to get the row. Page and length are at
  // least 1, also for an empty text.
  const int page = std::max(n - range, 1), top = std::max(n, 1);
  // The values run downwards: the thumb's top is the first visible row
  // counted from the bottom.
  sync_bar(bar, sensitive, top, 0, top, page, get(c, UI_vert_scroll_Attr) + n - range);
}

// Passes a bar's new value on as an event of the TextArea. The handle is checked first, because
// the component may be gone by the time the callback runs. Without a bar the present scroll
// position is reported.
void textarea_scroll_bar_cb(DBHandle c, int event) {
  if (db_key_is_valid(c) == 0) return;
  const bool vertical = event == kEventVertScroll;
  const DBHandle bar = scroll_bar(c, vertical);
  int value = get(c, vertical ? UI_vert_scroll_Attr : UI_horz_scroll_Attr);
  if (bar != DB_HANDLE_ERROR) {
    value = _ui_attr_retrieve_int(bar, UI_integer_Attr);
    // The vertical bar's values run downwards from the whole range.
    if (vertical) value -= _ui_attr_retrieve_int(bar, UI_page_intervals_Attr);
  }
  textarea_event(c, event, 0, value, nullptr);
}

namespace {

// A text that cannot be measured counts as 0 wide, so wrapping treats it as fitting.
int text_width(RunContext& rc, const std::u16string& text) {
  SIZE size{};
  if (_ui_rich_text_extent_tabbed(text.c_str(), &rc.info, 0, 0, nullptr, kTabWidth, rc.font,
                                  &size) != 0)
    return 0;
  return size.cx;
}

bool is_blank(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\n'; }

// The characters of the paragraph that fit in width, one less when the
// last one overhangs; at least none.
size_t fitting(RunContext& rc, const std::u16string& p, int width) {
  // A binary search for the longest prefix that fits, relying on a longer prefix not being
  // narrower. Rounding mid up matters: with lo = 3 and hi = 4, rounding down would try 3 again and
  // never end.
  size_t lo = 0, hi = p.size();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (text_width(rc, p.substr(0, mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// One paragraph (with its newline, when it has one) as wrapped lines, each
// ending with its break character.
void wrap_paragraph(DBHandle c, RunContext& rc, std::u16string p, int width,
                    std::vector<std::u16string>* out) {
  const int token_start = get(c, UI_token_start_Attr), token_end = get(c, UI_token_end_Attr);
  for (;;) {
    // The newline is left out of the measuring, but stays in p and so goes with the paragraph's
    // last line.
    const bool hard = !p.empty() && p.back() == u'\n';
    const std::u16string shown = hard ? p.substr(0, p.size() - 1) : p;
    if (text_width(rc, shown) <= width) break;
    // The longest prefix that ends after a run of blanks and still fits,
    // tokens stepped over.
    size_t keep = 0;
    bool in_token = false;
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
      if (shown[i] == token_start) in_token = true;
      if (shown[i] == token_end) in_token = false;
      // A line may break only after the last blank of a run and outside a token, so the next line
      // does not begin with a blank.
      if (in_token || !is_blank(shown[i]) || is_blank(shown[i + 1])) continue;
      // The blank itself may overhang, as it becomes the line's break character. If "one two" just
      // fits, "one two three" breaks with keep = 8, into "one two " and "three". Once a prefix is
      // too wide the longer ones need no test.
      if (text_width(rc, shown.substr(0, i)) > width) break;
      keep = i + 1;
    }
    if (keep == 0) {
      // Not even the first word fits: it breaks at its last fitting
      // character, outside any token.
      keep = fitting(rc, shown, width);
      size_t open = std::u16string::npos;
      for (size_t i = 0; i < keep; ++i) {
        if (shown[i] == token_start) open = i;
        if (shown[i] == token_end) open = std::u16string::npos;
      }
      // A cut inside a token moves back to the token's start, so the token goes to the next line
      // as a whole.
      if (open != std::u16string::npos) keep = open;
    }
    // Taking nothing would repeat the loop forever, so a token at the start of the line that is
    // wider than the view stays on one overlong line with the rest of the paragraph.
    if (keep == 0 || keep >= shown.size()) break;
    out->push_back(p.substr(0, keep));
    p.erase(0, keep);
  }
  out->push_back(p);
}

}  // namespace

// Breaks the rows first to last anew at the visible width; a negative last means to the end.
// Password and rich text are not wrapped, nor is a TextArea whose width is not known yet.
void textarea_wrap_lines(DBHandle c, int first, int last) {
  if (get(c, UI_wrap_Attr) == 0 || get(c, UI_password_Attr) != 0 ||
      get(c, UI_rich_text_Attr) != 0 || get(c, UI_left_pos_Attr) < 1)
    return;
  int width = get(c, UI_left_pos_Attr);
  bool want_v = false;
  _ui_comp_scroll_bar_sides(c, nullptr, &want_v);
  if (want_v) width -= get(c, UI_vert_scroll_width_Attr);
  if (width < 1) return;
  const Lines lines(c);
  if (lines.n == 0) return;
  first = std::clamp(first, 0, lines.n - 1);
  last = last < 0 ? lines.n - 1 : std::min(last, lines.n - 1);
  // Tells a row ended by a newline from one that wrapping ended. The range is widened with it to
  // whole paragraphs, since a change in one row can move words in the rows around it.
  auto hard_end = [&](int row) {
    const std::u16string_view s = lines.text[row];
    return !s.empty() && s.back() == u'\n';
  };
  while (first > 0 && !hard_end(first - 1)) --first;
  while (last < lines.n - 1 && !hard_end(last)) ++last;
  // The offsets are saved before the rows change. Wrapping neither adds nor removes characters, so
  // they still name the same places afterwards, only in other rows and columns.
  const int anchor = get(c, UI_sel_anchor_pos_Attr), caret = get(c, kCaretPos);
  std::u16string text;
  // Each row's text includes its break character, so joining the rows gives back the unwrapped
  // paragraphs.
  for (int row = first; row <= last; ++row) text += lines.text[row];
  RunContext rc;
  textarea_run_context(c, &rc);
  std::vector<std::u16string> fresh;
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find(u'\n', at);
    const size_t end = nl == std::u16string::npos ? text.size() : nl + 1;
    wrap_paragraph(c, rc, text.substr(at, end - at), width, &fresh);
    at = end;
  }
  // An empty text, or one ending with a newline, has an empty last line.
  if (text.empty() || (text.back() == u'\n' && last == lines.n - 1)) fresh.emplace_back();
  // The rows before and after keep theirs.
  std::vector<std::u16string> all;
  for (int row = 0; row < first; ++row) all.emplace_back(lines.text[row]);
  all.insert(all.end(), fresh.begin(), fresh.end());
  for (int row = last + 1; row < lines.n; ++row) all.emplace_back(lines.text[row]);
  std::vector<const WCHAR*> texts;
  // The widths start as zeros and are filled in by textarea_measure_lines below.
  std::vector<int> lengths, widths(all.size(), 0);
  for (size_t i = 0; i < all.size(); ++i) {
    // The pointers lead into the strings of all, which must not be changed or extended from here
    // until the attributes are set.
    texts.push_back(all[i].c_str());
    // The last row has no break character.
    lengths.push_back(static_cast<int>(all[i].size()) - (i + 1 < all.size() ? 1 : 0));
  }
  const int n = static_cast<int>(all.size());
  // Must come before the new lengths are looked at: the rows before first are unchanged, so their
  // summed starts can be kept.
  rows_changed(c, first);
  _ui_attr_modify(c, kValueLengths, lengths.data(), n);
  _ui_attr_modify(c, kValueWidths, widths.data(), n);
  _ui_attr_modify(c, kValueLines, texts.data(), n);
  textarea_measure_lines(c, 0, -1);
  // Follows the measuring, since the ranges depend on the new row widths and row count.
  textarea_update_scroll_ranges(c);
  textarea_set_selection_quiet(c, anchor, caret);
}

// Fits the component to its text where the width or height is not fixed, and returns 1 if it asked
// for a new size. On 0 the caller still has to bring the view up to date itself.
int textarea_size_by_contents(DBHandle c) {
  int screen_w = 0, screen_h = 0;
  _ui_get_screen_size(&screen_w, &screen_h);
  const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
  int new_w = width, new_h = height;
  const bool by_contents = get(c, UI_size_by_contents_Attr) != 0;
  if (get(c, UI_fixed_width_Attr) == 0) {
    const int extra = get(c, UI_max_width_Attr) - get(c, UI_left_pos_Attr);
    new_w = std::min(std::max(get(c, UI_min_width_Attr), width + (extra > 0 || by_contents ? extra : 0)),
                     screen_w);
  }
  if (get(c, UI_fixed_height_Attr) == 0) {
    const int extra =
        get(c, UI_max_height_Attr) - get(c, UI_top_pos_Attr) * get(c, UI_list_item_height_Attr);
    new_h = std::min(
        std::max(get(c, UI_min_height_Attr), height + (extra > 0 || by_contents ? extra : 0)),
        screen_h);
  }
  if (new_w == width && new_h == height) return 0;
  put(c, UI_width_Attr, new_w);
  put(c, UI_height_Attr, new_h);
  _ui_krn_child_changed(c);
  // Telling the parent may have led to another size, so the values are read again and the resize
  // is done here only if both were kept.
  if (get(c, UI_width_Attr) == new_w && get(c, UI_height_Attr) == new_h &&
      _ui_krn_is_realized(c) == 1) {
    put(c, UI_resized_Attr, 0);
    const int size[2] = {new_w, new_h};
    _ui_krn_child_resize(c, size);
  }
  return 1;
}

// Brings the view in line after an attribute has changed; attributes not listed need nothing here.
void ta::textarea_view_post_modify(DBHandle c, int attribute) {
  const bool managed = _ui_krn_is_managed(c) == 1;
  switch (attribute) {
    case UI_value_Attr:
    case UI_rich_value_Attr:
    case UI_wide_string_Attr:
    case UI_string_Attr:
    case UI_password_Attr:
    case UI_wrap_Attr:
      // Runs before wrapping, because it settles the visible width that textarea_wrap_lines breaks
      // at.
      textarea_update_scroll_ranges(c);
      textarea_wrap_lines(c, 0, -1);
      // When the component takes a new size, the caret and redraw steps here are skipped; they are
      // for a size that stayed the same.
      if (managed && textarea_size_by_contents(c) == 0) {
        textarea_show_caret(c, nullptr, 0);
        textarea_redraw(c, kRedrawLayout);
      }
      return;
    case UI_scroll_bar_position_Attr:
    case UI_scroll_bars_when_needed_Attr:
    case UI_reading_order_Attr: {
      if (_ui_krn_is_realized(c) == 1) textarea_make_scroll_bars(c, 1);
      // Bars that come, go or change sides can alter the visible width. Comparing it before and
      // after avoids wrapping the whole text when it stayed the same.
      const int old_left = get(c, UI_left_pos_Attr);
      textarea_update_scroll_ranges(c);
      if (get(c, UI_left_pos_Attr) != old_left) textarea_wrap_lines(c, 0, -1);
      textarea_update_caret_geometry(c);
      textarea_redraw(c, kRedrawLayout);
      return;
    }
    case UI_gravity_Attr: textarea_update_scroll_ranges(c); return;
    default: return;
  }
}
