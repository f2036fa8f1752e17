// Positions in a line of rich text: the character under an offset, the
// offset of a character position and the intervals a selection covers.
// Positions count source characters (a token or an image run by its
// characters) while the line is shown in visual order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "richtext_internal.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"

namespace uis_rt {
namespace {

// Surrogate pairs take two places in every count here, so the walks below step by 2 over a pair
// and never give a position inside it.
bool high_surrogate(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }

// One line (or tab field) as shown: its elements in visual order, and for
// each visual place the source character there and its reading direction.
struct Shown {
  Elems e;
  std::vector<int> order;  // empty: nothing moves
  std::vector<char> reversed;
  // Inverse of order: with order {2, 0, 1}, place_of becomes {1, 2, 0}. Without reordering it is
  // the identity.
  std::vector<int> place_of;  // source character to visual place
  // Borrowed from the Lines the caller holds, which must therefore outlive this object.
  const ui_text_info_t* info = nullptr;
  DBHandle font = DB_HANDLE_ERROR;
  int n = 0;

  Shown(const std::u16string& text, const ui_text_info_t* line_info, int text_flags, DBHandle f)
      : info(line_info), font(f), n(static_cast<int>(text.size())) {
    bidi_order(text.c_str(), info, text_flags, &order, &reversed);
    int flags = text_flags;
    visual_text(text, info, font, &flags, &e);
    // An order that doesn't cover exactly n places is dropped together with the directions, so
    // source() falls back to the identity and the loop below fills every slot of place_of.
    if (order.size() != static_cast<size_t>(n)) order.clear(), reversed.clear();
    place_of.resize(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) place_of[static_cast<size_t>(source(v))] = v;
  }
  int source(int v) const { return order.empty() ? v : order[static_cast<size_t>(v)]; }
  bool backwards(int v) const { return !reversed.empty() && reversed[static_cast<size_t>(v)] != 0; }
  int width() const { return e.size.cx; }

  // The source position at the left (right: right) side of the visual
  // places [v, v + count).
  int side_of(int v, int count, bool right) const {
    // On a character that reads backwards the sides swap: source character 5 has position 6 at its
    // left and 5 at its right. A place past the end resolves to the right side of the last one,
    // and an empty line has position 0 alone.
    if (n == 0) return 0;
    if (v >= n) return side_of(n - 1, 1, true);
    const bool back = backwards(v);
    return right != back ? source(v + count - 1) + 1 : source(v);
  }

  const WCHAR* elem_text(int k) const {
    const ui_text_elem_t& el = e.elems[k];
    // A keyword shows its entry in the decoration's table; without a decoration or with an index
    // outside the table, the element's own text is used.
    if (el.kind == UI_ELEM_KEYWORD && info != nullptr && info->decor != nullptr && el.index >= 0 &&
        el.index < info->decor->keyword_count) {
      return info->decor->keywords[el.index];
    }
    return el.text;
  }

  // The source position under x.
  int hit(int x) const {
    if (e.elems == nullptr) return 0;
    // Left of the line still asks side_of, because a first place that reads backwards gives the
    // position after its character.
    if (x <= 0) return side_of(0, 1, false);
    int v = 0;
    for (int k = 0; k < e.count; ++k) {
      const ui_text_elem_t& el = e.elems[k];
      const int length = std::max(_ui_elem_source_length(&el, info), 0);
      const int w = e.sizes[k].cx;
      // x is made relative to the current element while v counts the places passed. An x equal to
      // the width stays in this element and resolves to its right edge.
      if (x > w) {
        x -= w;
        v += length;
        continue;
      }
      const WCHAR* t = elem_text(k);
      if ((el.kind != UI_ELEM_TEXT && el.kind != UI_ELEM_KEYWORD) || t == nullptr) {
        // Anything without text to walk is one unit split at its middle: at width 20, x = 10 gives
        // the left side and x = 11 the right.
        return side_of(v, length, 2 * x > w);
      }
      const DBHandle f = _ui_run_font(font, &el.run);
      for (int i = 0; t[i] != 0; i += high_surrogate(t[i]) && t[i + 1] != 0 ? 2 : 1) {
        const int count = high_surrogate(t[i]) && t[i + 1] != 0 ? 2 : 1;
        const int cw = std::max(_ui_text_width(t + i, count, 0, f), 0);
        // The last character takes whatever x is left, so a sum of character widths that falls
        // short of the element's width still ends in a hit.
        if (x >= cw && t[i + count] != 0) {
          x -= cw;
          v += count;
          continue;
        }
        // The midpoint counts as the right half: for a character 10 wide, x = 4 gives its left
        // side and x = 5 its right.
        return side_of(v, count, 2 * x >= cw);
      }
      return side_of(v + length - 1, 1, true);
    }
    return side_of(n, 1, true);
  }

  // The offset of the visual place v from the start.
  int x_of_place(int v) const {
    // Adds whole elements, then the part before v inside the one that contains it. With a text of
    // 3 places, 30 wide, and an image of 2 places, 20 wide, place 4 gives 30 (the image's left
    // edge) and place 5 gives 50.
    int x = 0;
    for (int k = 0; k < e.count && v > 0; ++k) {
      const ui_text_elem_t& el = e.elems[k];
      const int length = std::max(_ui_elem_source_length(&el, info), 0);
      if (v >= length) {
        x += e.sizes[k].cx;
        v -= length;
        continue;
      }
      const WCHAR* t = elem_text(k);
      if ((el.kind == UI_ELEM_TEXT || el.kind == UI_ELEM_KEYWORD) && t != nullptr) {
        // The first v characters are measured as one string in the element's run, not summed one
        // by one as hit does.
        SIZE s{};
        _ui_run_text_extent(t, v, &el.run, UI_TEXT_NO_OVERHANG, font,
                            info != nullptr ? info->style : 0,
                            info != nullptr ? info->style_part : -1, &s);
        x += s.cx;
      }
      break;
    }
    return x;
  }

  // The offset where the source position begins.
  int x_of(int position) const {
    // A backwards character begins at its right edge, hence the + 1. With three backwards
    // characters in order {2, 1, 0}, position 0 lies at x_of_place(3), position 1 at x_of_place(2)
    // and position 3 at x_of_place(0).
    if (n == 0 || position <= 0) {
      if (n == 0 || !backwards(place_of[0])) return 0;
      return x_of_place(place_of[0] + 1);
    }
    if (position >= n) {
      const int v = place_of[static_cast<size_t>(n - 1)];
      return x_of_place(backwards(v) ? v : v + 1);
    }
    const int v = place_of[static_cast<size_t>(position)];
    return x_of_place(backwards(v) ? v + 1 : v);
  }

  // The intervals (start, end) the source characters [low, high) cover.
  void spans(int low, int high, int offset, std::vector<std::pair<int, int>>* out) const {
    // Neighbours in the source may be apart on screen, so the places are sorted and each unbroken
    // stretch becomes one interval. With order {0, 1, 4, 3, 2, 5}, source [1, 4) covers places 1,
    // 3 and 4: one interval from place 1 to 2, another from 3 to 5.
    std::vector<int> places;
    for (int k = std::max(low, 0); k < std::min(high, n); ++k)
      places.push_back(place_of[static_cast<size_t>(k)]);
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size();) {
      size_t j = i + 1;
      while (j < places.size() && places[j] == places[j - 1] + 1) ++j;
      out->emplace_back(offset + x_of_place(places[i]), offset + x_of_place(places[j - 1] + 1));
      i = j;
    }
  }
};

// A line cut into tab fields, each shown on its own at its tab position.
struct ShownFields {
  std::vector<std::pair<int, int>> fields;
  std::vector<Shown> shown;
  std::vector<int> starts;

  ShownFields(Lines& lines, const std::u16string& line, int text_flags, int tab_count,
              const int* tab_stops, int tab_width, DBHandle font)
      : fields(fields_of(line)) {
    const TabLayout tabs(text_flags, tab_count, tab_stops, tab_width, font);
    shown.reserve(fields.size());
    int end = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
      const auto [s, n] = fields[f];
      shown.emplace_back(line.substr(static_cast<size_t>(s), static_cast<size_t>(n)),
                         lines.range(s, n), text_flags, font);
      // Fields are laid out left to right because a tab position depends on where the previous
      // field ended; the first starts at 0.
      const int start = f == 0 ? 0 : tabs.start(static_cast<int>(f), end);
      starts.push_back(start);
      end = start + shown.back().width();
    }
  }
};

// The one line of a text, read (styled) and in the font it is measured in.
struct OneLine {
  // Members are built in declaration order: line is copied out of lines, so it has to come after
  // it.
  DBHandle font;
  Lines lines;
  std::u16string line;
  OneLine(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle caller_font)
      : font(font_of(info, text_flags, caller_font)),
        lines(text, info, text_flags,
              path_of(text, info, text_flags) == Path::styled ? Path::styled : Path::plain),
        line(lines.line(0)) {}
};

// What the answer of a line without tab layout reads from it as shown.
template <typename Answer>
int on_line(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
            Answer answer) {
  if (text == nullptr) return 0;
  OneLine one(text, info, text_flags, font);
  // Declared after one, so it is destroyed first and its info pointer stays valid throughout.
  const Shown shown(one.line, one.lines.info(), text_flags, one.font);
  return answer(shown);
}

// Owns the array handed out by the selection query. Callers must not free it, and the next query
// overwrites it.
std::vector<ui_rect_t>& shared_spans() {
  static std::vector<ui_rect_t> spans;
  return spans;
}

}  // namespace
}  // namespace uis_rt

using uis_rt::OneLine;
using uis_rt::Shown;
using uis_rt::ShownFields;

int _ui_rich_text_index_at_x(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                             DBHandle font, int x) {
  return uis_rt::on_line(text, info, text_flags, font, [x](const Shown& s) { return s.hit(x); });
}

int _ui_rich_text_index_at_x_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                                    int tab_count, const int* tab_stops, int tab_width,
                                    DBHandle font, int x) {
  if (text == nullptr) return 0;
  OneLine one(text, info, text_flags, font);
  const ShownFields f(one.lines, one.line, text_flags, tab_count, tab_stops, tab_width, one.font);
  // Takes the last field starting at or before x. In the gap after a field, hit runs past its
  // width and gives its end: with starts 0 and 100 and a first field 40 wide, x = 60 gives the end
  // of the first field and x = 100 the start of the second.
  size_t k = 0;
  while (k + 1 < f.fields.size() && f.starts[k + 1] <= x) ++k;
  return f.fields[k].first + f.shown[k].hit(x - f.starts[k]);
}

int _ui_rich_text_x_of_index(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                             DBHandle font, int position) {
  return uis_rt::on_line(text, info, text_flags, font,
                         [position](const Shown& s) { return s.x_of(position); });
}

int _ui_rich_text_x_of_index_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                                    int tab_count, const int* tab_stops, int tab_width,
                                    DBHandle font, int position) {
  if (text == nullptr) return 0;
  OneLine one(text, info, text_flags, font);
  if (one.line.find(u'\t') == std::u16string::npos) {
    // Passes the caller's own text, info and font, since on_line reads the text and picks the font
    // again.
    return _ui_rich_text_x_of_index(text, info, text_flags, font, position);
  }
  const ShownFields f(one.lines, one.line, text_flags, tab_count, tab_stops, tab_width, one.font);
  // The position of the tab itself belongs to the end of the field before it: in "ab", tab, "cd",
  // position 2 is the end of "ab" and 3 the start of "cd".
  size_t k = 0;
  while (k + 1 < f.fields.size() && position > f.fields[k].first + f.fields[k].second) ++k;
  return f.starts[k] + f.shown[k].x_of(position - f.fields[k].first);
}

int _ui_rich_text_selection_spans(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                                  int tab_count, const int* tab_stops, int tab_width, DBHandle font,
                                  int start, int end, ui_rect_t** spans_out) {
  std::vector<ui_rect_t>& spans = uis_rt::shared_spans();
  // Cleared before the early return, so a query without a result also ends the previous one.
  spans.clear();
  if (spans_out != nullptr) *spans_out = nullptr;
  if (text == nullptr || start == end) return 0;
  const int low = std::min(start, end), high = std::max(start, end);
  OneLine one(text, info, text_flags, font);
  const ShownFields f(one.lines, one.line, text_flags, tab_count, tab_stops, tab_width, one.font);
  std::vector<std::pair<int, int>> intervals;
  for (size_t k = 0; k < f.fields.size(); ++k) {
    const auto [s, n] = f.fields[k];
    // The selection is shifted into the field's own positions; bounds outside the field are
    // clamped in spans.
    f.shown[k].spans(low - s, high - s, f.starts[k], &intervals);
    // A selected tab covers the gap up to the next field.
    if (k + 1 < f.fields.size() && s + n >= low && s + n < high) {
      intervals.emplace_back(f.starts[k] + f.shown[k].width(), f.starts[k + 1]);
    }
  }
  for (auto& [a, b] : intervals) {
    if (a > b) std::swap(a, b);
  }
  // Merging needs ascending starts. Intervals that touch or overlap join: (0, 10), (10, 25), (40,
  // 50) become x 0 width 25 and x 40 width 10.
  std::sort(intervals.begin(), intervals.end());
  for (const auto& [a, b] : intervals) {
    // A zero-width span is dropped before the next interval is compared, so it can't absorb it;
    // the check after the loop does the same for the last one.
    if (!spans.empty() && spans.back().width == 0) spans.pop_back();
    if (!spans.empty() && a <= spans.back().x + spans.back().width) {
      spans.back().width = std::max(spans.back().width, b - spans.back().x);
      continue;
    }
    spans.push_back(ui_rect_t{a, 0, b - a, 0});
  }
  if (!spans.empty() && spans.back().width == 0) spans.pop_back();
  if (spans_out != nullptr) *spans_out = spans.data();
  return static_cast<int>(spans.size());
}
