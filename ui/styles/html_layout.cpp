// HTML layout: every element measured for a width (text cut into line
// fragments, lines built in blocks, tables' columns and rows), then placed.
// A text run is measured once, segment by segment between its line-break
// opportunities; breaking works on those widths, so a layout costs time
// linear in the text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "html_internal.h"
#include "intl/ubreakiter.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uistyles/styles.h"

namespace {

using Doc = ui_html_doc_t;
using Box = ui_html_box_t;

// Marks an area without a width limit, used to find the widest a content wants to be. A width of 0
// is a marker too: it asks a flow for its narrowest form, and tells a row that its cells' widths
// are already set.
constexpr int kUnlimited = -32768;
// A quarter of the range, so adding another such amount to it still fits in an int.
constexpr int kWide = INT_MAX / 4;
// A table's columns (its spans are at most 1,000 each): bounds the memory of
// a page of many wide cells.
constexpr int kMaxColumns = 10000;

// Where the next piece would start on the current line; text reads the room left on its first line
// from it.
struct hl_Pen {
  int x, y;
};

// A sum of a page's sizes, held where later additions still fit in an int.
int hl_pixels(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kWide, kWide)); }

// Measuring fills in sizes and fragments without positions; placing then assigns positions using
// the same fragments. A tree must therefore be measured before it is placed.
void hl_measure(Doc* e, const Box& area, hl_Pen pen, bool final);
void hl_place(Doc* e, const Box& rect);

// The style's own measuring is used when style, part and state are all set; if it reports failure,
// the plain text extent in the element's font is taken instead.
int hl_text_width(const Doc* e, const WCHAR* text, int length, int* height) {
  SIZE size{};
  if (e->style >= 0 && e->style_part >= 0 && e->style_state >= 0) {
    int out[2] = {0, 0};
    if (_ui_style_measure_text(e->style, e->style_part, e->font, text, length, 0, out) == 0) {
      if (height != nullptr) *height = out[1];
      return out[0];
    }
  }
  _ui_text_extent(text, length, 0, e->font, &size);
  if (height != nullptr) *height = size.cy;
  return size.cx;
}

bool hl_space(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000; }

// The segments between line-break opportunities, each measured once.
void hl_segments(Doc* e) {
  ui_html_run_t& r = e->run();
  // A non-negative height marks the run as measured. The stored widths do not depend on the area,
  // so a layout at another width reuses them; whoever changes the text, font or style must make
  // the height negative again.
  if (r.text_height >= 0) return;
  const WCHAR* text = r.text.c_str();
  const int n = static_cast<int>(r.text.size());
  std::vector<int32_t> ends;
  {
    btkUBreakIter it(0, 2);
    if (it.Iter() != nullptr && U_SUCCESS(it.SetText(text))) {
      ubrk_first(it.Iter());
      for (int32_t b = ubrk_next(it.Iter()); b != UBRK_DONE && b <= n; b = ubrk_next(it.Iter())) {
        // White space stays with the segment before it instead of starting a new one.
        if (b < n && hl_space(text[b])) continue;  // passed over
        ends.push_back(b);
      }
    }
  }
  // The text's end is the last boundary even when the iterator could not be set up, so there is at
  // least one segment, also for empty text.
  if (ends.empty() || ends.back() != n) ends.push_back(n);
  if (r.preformatted != 0) {
    // Every line feed ends a segment; it takes no room of its own.
    std::vector<int32_t> feeds;
    for (int i = 0; i < n; ++i)
      if (text[i] == u'\n') feeds.push_back(i + 1);
    std::vector<int32_t> merged;
    merged.reserve(ends.size() + feeds.size());
    // Both lists are sorted, so they merge in one pass and shared positions drop out: for "ab",
    // line feed, "cd", boundaries 3 and 5 with feed 3 give 3 and 5.
    std::merge(ends.begin(), ends.end(), feeds.begin(), feeds.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    ends = std::move(merged);
  }
  int sum = 0, start = 0, height = 0;
  r.break_widths.clear();
  for (int32_t end : ends) {
    int h = 0;
    // The line feed at the end of a preformatted segment is not drawn: "ab" and a feed are 3
    // characters but are measured as 2.
    const int drawn = end - start - (r.preformatted != 0 && end > start && text[end - 1] == u'\n' ? 1 : 0);
    sum += drawn > 0 ? hl_text_width(e, text + start, drawn, &h) : 0;
    // A segment that is only a line feed is still measured for its height, so a blank line keeps
    // one.
    if (drawn == 0 && end > start) hl_text_width(e, text + start, 0, &h);
    height = std::max(height, h);
    // Running totals from the start of the text, which turns the width between two boundaries into
    // one subtraction.
    r.break_widths.push_back(sum);
    start = end;
  }
  if (n == 0) hl_text_width(e, text, 0, &height);
  r.break_ends = std::move(ends);
  r.text_height = height;
}

// The width of the text from boundary index i (-1: its start) to j.
int hl_span(const Doc* e, int i, int j) {
  // With totals 40, 75 and 120, the span from 0 to 2 is 120 - 40 = 80, and from -1 to 1 it is 75.
  return e->run().break_widths[j] - (i < 0 ? 0 : e->run().break_widths[i]);
}

// Whether boundary index j of a preformatted run ends a line: it follows a
// line feed.
bool hl_ends_line(const ui_html_run_t& r, int j) {
  return r.preformatted != 0 && r.break_ends[j] > 0 && r.text[r.break_ends[j] - 1] == u'\n';
}

// The sibling before the child a flow measures now (null: the first);
// text reads it before anything else is measured.
const Doc* g_previous = nullptr;

// True at the start of a flow, after a block and after a sibling marked as a float; a leading
// space there should not widen the text.
bool hl_starts_line() {
  return g_previous == nullptr || g_previous->block != 0 || g_previous->float_side == 0 || g_previous->float_side == 1;
}

// Cuts a run into one fragment per line, taking as many segments as fit. It relies on hl_segments
// for the boundaries and leaves the fragments without positions, which hl_Flow::close fills in.
void hl_measure_text(Doc* e, const Box& area, hl_Pen pen) {
  hl_segments(e);
  ui_html_run_t& r = e->run();
  const int descent = _ui_font_descent(e->font);
  // Fragments hold the part above the baseline; the descent is kept apart so that a line can align
  // pieces of different fonts.
  const int height = r.text_height - descent;
  const int n = static_cast<int>(r.text.size());
  const bool unlimited = area.width == kUnlimited;
  const bool wrap = e->wrap != 0 && !unlimited;
  // The first line has the room right of the pen, later ones the full width. With a width of 0
  // both are 0, and each segment with a width ends up alone on its line.
  int first_width = unlimited ? kWide : std::max(0, area.x + area.width - pen.x);
  const int later_width = unlimited ? kWide : std::max(0, area.width);
  const bool line_empty = pen.x <= area.x;
  const bool single_space = n == 1 && r.text[0] == u' ';
  e->fragments.clear();
  r.fragment_chars.clear();
  const int count = static_cast<int>(r.break_ends.size());
  // Fragments run from boundary index `from` (exclusive; -1: the start).
  int from = -1;
  // Skips the segment made of a single leading space when the text starts a line, so it adds
  // nothing to the unlimited width. Its character is left out of the fragment's count as well.
  if (unlimited && n > 1 && r.text[0] == u' ' && r.break_ends[0] == 1 && hl_starts_line()) from = 0;
  bool first = true;
  while (from < count - 1 || first) {
    const int avail = first ? first_width : later_width;
    // A preformatted line ends at its line feed.
    int last = count - 1;
    if (r.preformatted != 0)
      for (int j = from + 1; j < count; ++j)
        if (hl_ends_line(r, j)) {
          last = j;
          break;
        }
    const int rest = hl_span(e, from, last);
    int to = last;
    int w = rest;
    if (wrap && rest > avail) {
      to = -2;
      // With totals 40, 75, 120 and room for 80, boundary 1 is the last that fits: the line is 75
      // wide and the next one holds the remaining 45.
      for (int j = from + 1; j <= last && hl_span(e, from, j) <= avail; ++j) to = j;
      if (to == -2) {
        // Nothing fits and the line is empty, so going to another line would not help: one segment
        // is taken and sticks out. Taking at least one also keeps the loop moving.
        if (!first || line_empty || single_space) {
          to = from + 1;
        } else {
          // Other content already stands on the line. An empty fragment of no characters stays
          // there, and the text starts again at the full width on the next line.
          e->fragments.push_back(Box{0, 0, 0, height});
          r.fragment_chars.push_back(0);
          first = false;
          continue;
        }
      }
      w = hl_span(e, from, to);
    }
    const int chars_from = from < 0 ? 0 : r.break_ends[from];
    e->fragments.push_back(Box{0, 0, w, height});
    // Counts every character up to the boundary, spaces and line feeds too; select_in_run adds
    // these counts up to find a position in the text.
    r.fragment_chars.push_back(r.break_ends[to] - chars_from);
    from = to;
    first = false;
    if (n == 0) break;
  }
  e->width = 0;
  e->height = 0;
  for (const Box& f : e->fragments) {
    e->width = std::max(e->width, f.width);
    e->height += f.height + descent;
  }
  e->descent = descent;
}

// One line of a flow.
struct hl_Item {
  Doc* e;
  int frag;
  // x runs from the start of the line; h is the extent above the baseline and d the extent below
  // it.
  int x, w, h, d;
};

// Builds the lines of one container: add is called for each child in order, then finish. It runs
// once to measure and again to place, and the placing run does not measure the children but
// repeats the line building from the fragments they already have.
struct hl_Flow {
  Box area;
  bool final;
  bool place;
  int align;  // 1 right, 2 centre
  int width = 0, y = 0;
  // The active float.
  int float_side = -1, float_width = 0, float_bottom = 0;
  std::vector<hl_Item> line;
  int line_x = 0;
  const Doc* previous = nullptr;
  // Placement: which children (by number from 1) were floats placed
  // already, the width each block had.
  size_t count = 0;
  std::vector<char> floated;
  std::vector<std::pair<Doc*, int>> block_widths;

  int left() const { return float_side == 0 ? float_width : 0; }
  // An active float on either side takes its width away; only one float is active at a time.
  int avail() const {
    if (area.width == kUnlimited) return kWide;
    return std::max(0, area.width - (float_side >= 0 ? float_width : 0));
  }
  void expire() {
    if (float_side >= 0 && y >= float_bottom) float_side = -1;
  }

  // Ends the current line: works out its height, positions its pieces when placing, and moves y
  // below it. An empty line adds no height.
  void close() {
    if (line.empty()) return;
    int A = 0, D = 0, M = 0, T = 0, a = 0, d = 0;
    // Pieces of line_align 1 and 3 are gathered apart, since they have no place on the baseline; a
    // and d hold what the text alone needs.
    for (const hl_Item& it : line) {
      if (it.e->line_align == 1) {
        M = std::max(M, it.h + it.d);
      } else if (it.e->line_align == 3) {
        T = std::max(T, it.h + it.d);
      } else {
        A = std::max(A, it.h);
        D = std::max(D, it.d);
        if (it.e->kind == UI_HTML_TEXT) a = std::max(a, it.h), d = std::max(d, it.d);
      }
    }
    // A piece taller than the text widens it evenly on both sides: text of 12 above and 4 below
    // with a piece of 40 gives 24 above and 16 below.
    if (a + d < M) {
      a += (M - a - d) / 2;
      d = M - a;
      A = std::max(A, a);
      D = std::max(D, d);
    }
    const int height = std::max(A + D, T);
    const int lw = line_x;
    if (place) {
      int shift = 0;
      const int free = avail() - lw;
      if (free > 0 && align == 1) shift = free;
      if (free > 0 && align == 2) shift = free / 2;
      for (const hl_Item& it : line) {
        int top = 0;
        if (it.e->line_align == 1) {
          // The bottom of such a piece rests on the text's lower edge, which the step above moved:
          // 24 + 16 - 40 = 0 puts the tall piece at the top of the line.
          top = A + d - it.h - it.d;
        } else if (it.e->line_align != 3) {
          top = A - it.h;
        }
        Box& f = it.e->fragments[it.frag];
        f.x = area.x + left() + shift + it.x;
        f.y = area.y + y + top;
        if (it.e->line_boxes.size() < it.e->fragments.size()) it.e->line_boxes.resize(it.e->fragments.size());
        // Records the gap above the fragment and the one below it, down to the line's full height.
        it.e->line_boxes[it.frag] = Box{0, top, 0, height - top - it.h - it.d};
      }
    }
    width = std::max(width, left() + lw);
    y += height;
    line.clear();
    line_x = 0;
    expire();
  }

  // Takes the next child: a float is set aside, and anything else is split into its fragments,
  // which fill lines from the left.
  void add(Doc* c) {
    ++count;
    const bool floating = (c->float_side == 0 || c->float_side == 1) && c->block == 0;
    // A float takes effect only at the start of a line and while no other is active; otherwise it
    // is laid out like an ordinary piece.
    if (floating && line.empty() && float_side < 0) {
      const Box sub{area.x, area.y + y, area.width, area.height};
      if (!place) {
        // Set right before each measurement, because flows nested in the child overwrite it.
        g_previous = previous;
        hl_measure(c, sub, hl_Pen{area.x, area.y + y}, final);
      }
      previous = c;
      const int w = c->width;
      if (place) {
        const int x = c->float_side == 0 ? area.x : area.x + std::max(0, area.width - w);
        c->fragments.assign(1, Box{x, area.y + y, w, c->height});
        hl_place(c, Box{x, area.y + y, w, c->height + c->descent});
        // Children are numbered from 1. The mark tells hl_flow that this child has been placed
        // here already.
        floated.resize(count + 1, 0);
        floated[count] = 1;
      }
      float_side = c->float_side;
      float_width = w;
      float_bottom = y + c->height + c->descent;
      width = std::max(width, w);
      return;
    }
    // A line break with float_side 4 moves the flow below the active float before its own line is
    // built.
    if (c->kind == UI_HTML_LINE_BREAK && c->float_side == 4 && float_side >= 0) {
      close();
      y = std::max(y, float_bottom);
      float_side = -1;
    }
    // The width open to the block is noted now, while the float beside it is still known; hl_flow
    // hands it to the block when placing.
    if (place && c->block != 0) block_widths.emplace_back(c, area.width == kUnlimited ? c->width : avail());
    if (!place) {
      const int x = area.x + left() + line_x;
      // The widths 0 and kUnlimited are passed on as they are, because avail would turn them into
      // ordinary widths and the child would lose their meaning.
      const Box sub{area.x + left(), area.y + y, area.width == kUnlimited || area.width == 0 ? area.width : avail(),
                    area.height};
      g_previous = previous;
      hl_measure(c, sub, hl_Pen{x, area.y + y}, final);
    }
    previous = c;
    const int frags = static_cast<int>(c->fragments.size());
    for (int k = 0; k < frags; ++k) {
      const Box& f = c->fragments[k];
      const int w = f.width;
      if (k > 0) {
        close();
      } else if (!line.empty() && ((w > 0 && line_x >= avail()) || (frags == 1 && line_x + w > avail()))) {
        // A single piece that does not fit moves to the next line. A run of several fragments has
        // already been cut to the room left, so its first one stays unless the line is full.
        close();
      }
      const int desc = c->kind == UI_HTML_TEXT || c->kind == UI_HTML_IMAGE || c->kind == UI_HTML_LINE_BREAK
                           ? c->descent
                           : 0;
      line.push_back(hl_Item{c, k, line_x, w, f.height, desc});
      line_x += w;
    }
    // A preformatted run ends its line only at a line feed of its own;
    // another run of several lines ends its last.
    const bool open_end = c->kind == UI_HTML_TEXT && c->run().preformatted != 0 &&
                          (c->run().text.empty() || c->run().text.back() != u'\n');
    // With a width of 0 each child closes its line, so the flow's width becomes that of the widest
    // piece that cannot be broken.
    if (c->block != 0 || area.width == 0 || (frags > 1 && !open_end) ||
        (c->kind == UI_HTML_TEXT && c->run().preformatted != 0 && !open_end))
      close();
  }

  void finish() {
    close();
    // The container is made tall enough to enclose a float that reaches below its last line.
    if (float_side >= 0) y = std::max(y, float_bottom);
  }
};

// A flow over e's children; its width and height.
void hl_flow(Doc* e, const Box& area, bool final, bool place, int align, int* w, int* h) {
  hl_Flow flow;
  flow.area = area;
  flow.final = final;
  flow.place = place;
  flow.align = align;
  for (Doc* c : e->children) flow.add(c);
  flow.finish();
  if (place) {
    // Children are placed after all lines are closed, since a fragment's position is known only
    // then. Blocks take their noted widths in the same order in which they were added.
    size_t next_block = 0, number = 0;
    for (Doc* c : e->children) {
      ++number;
      if (number < flow.floated.size() && flow.floated[number] != 0) continue;
      if (c->block != 0) {
        const Box& f = c->fragments[0];
        int width = c->width;
        if (next_block < flow.block_widths.size() && flow.block_widths[next_block].first == c) {
          width = flow.block_widths[next_block++].second;
        }
        hl_place(c, Box{f.x, f.y, width, f.height});
        continue;
      }
      // An inline child gets the box around its fragments: one at 50, 0 of 30 x 12 and one at 0,
      // 16 of 60 x 12 with descent 4 give a box at 0, 0 of 80 x 32.
      int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
      for (const Box& f : c->fragments) {
        x0 = std::min(x0, f.x);
        y0 = std::min(y0, f.y);
        x1 = std::max(x1, f.x + f.width);
        y1 = std::max(y1, f.y + f.height + c->descent);
      }
      hl_place(c, Box{x0, y0, x1 - x0, y1 - y0});
    }
  }
  if (w != nullptr) *w = flow.width;
  if (h != nullptr) *h = flow.y;
}

Box hl_narrower(const Box& a, int by) {
  Box b = a;
  // The two marker widths must pass through unchanged, or the content would take them for real
  // ones.
  if (a.width != kUnlimited && a.width != 0) b.width = std::max(0, a.width - by);
  return b;
}

// An indent of 80 is split over both sides, any other stands wholly on the left. In a width of 500
// a quote's content gets 420 and a list's 460, and both start 40 to the right.
void hl_measure_flow(Doc* e, const Box& area, bool final, int indent) {
  Box inner = hl_narrower(area, indent);
  inner.x += indent / (indent == 80 ? 2 : 1);
  hl_flow(e, inner, final, false, 0, &e->width, &e->height);
  e->width += indent;
  e->descent = 0;
}

void hl_measure_table(Doc* t, const Box& area, hl_Pen pen, bool final);

// Works in two steps: without a limit it finds the narrowest and widest the cell can be; at a
// given width it lays out the content and finds the height.
void hl_measure_cell(Doc* c, const Box& area, bool final) {
  ui_html_grid_t& g = c->grid();
  const int b = g.border + g.padding;
  if (area.width == kUnlimited) {
    // Both widths are kept once found, which spares the cell's whole subtree another two
    // measurements.
    if (g.min_width >= 0 && g.max_width >= 0) return;
    int w = 0, h = 0;
    hl_flow(c, Box{0, 0, kUnlimited, INT_MAX}, final, false, 0, &w, &h);
    g.max_width = w + 2 * b;
    if (c->wrap != 0) {
      // Laid out at width 0, the content is as wide as its widest unbreakable piece. A cell that
      // may not wrap has its widest width as its narrowest.
      hl_flow(c, Box{0, 0, 0, INT_MAX}, final, false, 0, &w, &h);
      g.min_width = w + 2 * b;
    } else {
      g.min_width = g.max_width;
    }
    return;
  }
  // A cell that may not wrap keeps at least its widest width, even when the column is narrower.
  const int content = std::max(0, (c->wrap != 0 ? area.width : std::max(area.width, g.max_width)) - 2 * b);
  int w = 0, h = 0;
  hl_flow(c, Box{area.x + b, area.y + b, content, INT_MAX}, final, false, c->align, &w, &h);
  g.content_height = h;
  c->width = content + 2 * b;
  c->height = std::max(h + 2 * b, g.box_height);
}

// Sets the size of one element and, text apart, gives it a single fragment of that size at 0, 0.
// Containers measure their children through a flow on the way.
void hl_measure(Doc* e, const Box& area, hl_Pen pen, bool final) {
  e->descent = 0;
  switch (e->kind) {
    case UI_HTML_TEXT:
      hl_measure_text(e, area, pen);
      return;
    case UI_HTML_IMAGE:
      e->width = std::max(0, e->picture().img_width) + 2 * e->picture().hspace;
      e->height = std::max(0, e->picture().img_height) + 2 * e->picture().vspace;
      e->line_boxes.clear();
      // Half of the image hangs below the baseline: a height of 21 becomes 11 above and 10 below.
      if (e->valign == 2) {
        e->descent = e->height / 2;
        e->height -= e->descent;
      }
      break;
    case UI_HTML_LINE_END:
      e->width = e->height = 0;
      break;
    case UI_HTML_LINE_BREAK:
      e->width = 0;
      e->height = 0;
      // At the start of a line the break makes a blank line of the font's height; after other
      // content the line already has one.
      if (pen.x <= area.x) {
        e->height = _ui_font_ascent(e->font);
        e->descent = _ui_font_descent(e->font);
      }
      break;
    case UI_HTML_RULE:
      // A rule asks for almost no width here, so it does not widen its container; hl_place
      // stretches it to the width it is given.
      e->width = 1;
      e->height = std::max(e->rule().size, _ui_font_height(e->font));
      break;
    case UI_HTML_QUOTE:
      hl_measure_flow(e, area, final, 80);
      break;
    case UI_HTML_LIST:
    case UI_HTML_DESC:
      hl_measure_flow(e, area, final, 40);
      break;
    case UI_HTML_PARAGRAPH:
    case UI_HTML_DLIST:
    case UI_HTML_TERM:
    case UI_HTML_ITEM:
      hl_flow(e, area, final, false, e->align, &e->width, &e->height);
      break;
    case UI_HTML_TABLE:
      hl_measure_table(e, area, pen, final);
      break;
    case UI_HTML_ROW: {
      int w = 0, h = 0;
      for (Doc* c : e->children) {
        Box sub = area;
        // The table has stored each cell's width before it measures the row this way.
        if (area.width == 0) sub.width = c->width;  // the width of its columns
        hl_measure_cell(c, sub, final);
        w += c->width;
        h = std::max(h, c->height);
      }
      // In the unlimited pass the cells set just their narrowest and widest widths, so the row has
      // no size to record yet.
      if (area.width != kUnlimited) {
        e->width = w + std::max(0, static_cast<int>(e->children.size()) - 1) * e->grid().spacing;
        e->height = h;
      }
      break;
    }
    case UI_HTML_CELL:
      hl_measure_cell(e, area, final);
      break;
    case UI_HTML_DOCUMENT: {
      const int32_t* margin = e->page().margin;
      const int margins = margin[0] + margin[2];
      int inner = area.width - margins;
      int shortfall = 0;
      // The content width stays at least 1, because 0 is a marker. With a width of 10 and margins
      // of 16 the content gets 1 instead of -6, and the shortfall of 7 is taken off the result
      // again.
      if (inner < 1) shortfall = 1 - inner, inner = 1;
      hl_flow(e, Box{area.x + margin[0], area.y + margin[1], inner, area.height}, final, false, 0, &e->width,
              &e->height);
      e->width += margins - shortfall;
      if (e->width < 0) e->width = 0;
      e->height += margin[1] + margin[3];
      break;
    }
    default:
      break;
  }
  e->fragments.assign(1, Box{0, 0, e->width, e->height});
}

// The steps that tables' row and column bookkeeping took, for the tests that
// hold them near-linear in a page's rows.
int64_t g_table_steps = 0;

// Per column, the first row that cells from rows above leave free, in a
// tree of minimums: the first free column at or after another is found,
// and a cell's columns are taken, in steps of the logarithm of the columns,
// so a row below many row-spanning cells does not step over them one by one.
class hl_FreeColumns {
 public:
  // The leaves are rounded up to a power of two; node 1 is the root and the children of node k are
  // 2k and 2k + 1. Zeros mean that every column is free from row 0 on.
  explicit hl_FreeColumns(int columns) {
    while (leaves_ < columns) leaves_ *= 2;
    min_.assign(2 * static_cast<size_t>(leaves_), 0);
    g_table_steps += leaves_;
  }
  // The first column at or after `from` that is free in `row`.
  int first_free(int from, int row) {
    const int k = find(1, 0, leaves_, from, row);
    // Columns past the tree are never taken, so when none inside is free the answer is the first
    // one beyond it. After columns 0 and 1 are taken up to row 3, a search from 0 gives 2 in row 1
    // and 0 in row 3.
    return k < 0 ? std::max(from, leaves_) : k;
  }
  // Columns [from, to) are taken up to (not including) row `until`.
  void take(int from, int to, int until) { take_at(1, 0, leaves_, from, to, until); }

 private:
  // A node's minimum holds for its whole range; a raise not yet handed to
  // its children is handed down before they are read.
  void raise(int at, int until) { min_[at] = std::max(min_[at], until); }
  // Raising takes a maximum, so handing the same value down twice does no harm and no mark for
  // pending work is needed.
  void hand_down(int at) {
    raise(2 * at, min_[at]);
    raise(2 * at + 1, min_[at]);
  }
  int find(int at, int lo, int hi, int from, int row) {
    ++g_table_steps;
    // Gives up on a range that lies left of the search or whose earliest free row is still below
    // this one.
    if (hi <= from || min_[at] > row) return -1;
    if (hi - lo == 1) return lo;
    hand_down(at);
    const int mid = (lo + hi) / 2;
    // The left half is searched first, which makes the result the lowest free column.
    const int left = find(2 * at, lo, mid, from, row);
    return left >= 0 ? left : find(2 * at + 1, mid, hi, from, row);
  }
  void take_at(int at, int lo, int hi, int from, int to, int until) {
    ++g_table_steps;
    if (to <= lo || hi <= from) return;
    if (from <= lo && hi <= to) {
      raise(at, until);
      return;
    }
    hand_down(at);
    const int mid = (lo + hi) / 2;
    take_at(2 * at, lo, mid, from, to, until);
    take_at(2 * at + 1, mid, hi, from, to, until);
    // Only part of the range was raised, so the node's minimum is taken anew from its children.
    min_[at] = std::min(min_[2 * at], min_[2 * at + 1]);
  }
  int leaves_ = 1;
  std::vector<int> min_;
};

// The rows' heights while cells spanning rows share out their excess: a
// span's sum and an addition to a span in steps of the logarithm of the
// rows, and the rows tall enough for a share found without visiting the
// others.
class hl_RowHeights {
 public:
  // Each node keeps the sum and the maximum of its rows, plus an addition its children have not
  // received yet. Leaves past the last row stay 0.
  explicit hl_RowHeights(const std::vector<int>& heights) {
    while (leaves_ < static_cast<int>(heights.size())) leaves_ *= 2;
    sum_.assign(2 * static_cast<size_t>(leaves_), 0);
    max_.assign(sum_.size(), 0);
    add_.assign(sum_.size(), 0);
    for (size_t r = 0; r < heights.size(); ++r) sum_[leaves_ + r] = max_[leaves_ + r] = heights[r];
    for (int at = leaves_ - 1; at >= 1; --at) pull(at);
    g_table_steps += leaves_;
  }
  int64_t sum(int from, int to) { return sum_at(1, 0, leaves_, from, to); }
  void add(int from, int to, int64_t v) { add_at(1, 0, leaves_, from, to, v); }
  // The rows of [from, to) at least `least` high with their heights, in
  // order; no more than `most` + 1 of them.
  void at_least(int from, int to, int64_t least, size_t most,
                std::vector<std::pair<int, int64_t>>* out) {
    find_at(1, 0, leaves_, from, to, least, most, out);
  }
  // The first `rows` heights.
  std::vector<int64_t> heights(int rows) {
    std::vector<int64_t> out;
    out.reserve(leaves_);
    flatten(1, 0, leaves_, &out);
    out.resize(rows);
    return out;
  }

 private:
  void pull(int at) {
    sum_[at] = sum_[2 * at] + sum_[2 * at + 1];
    max_[at] = std::max(max_[2 * at], max_[2 * at + 1]);
  }
  // Raises a whole range at once: adding 5 to four rows makes the sum 20 larger and the maximum 5
  // larger, and the 5 is noted for the children.
  void apply(int at, int lo, int hi, int64_t v) {
    sum_[at] += v * (hi - lo);
    max_[at] += v;
    add_[at] += v;
  }
  void hand_down(int at, int lo, int hi) {
    if (add_[at] == 0) return;
    const int mid = (lo + hi) / 2;
    apply(2 * at, lo, mid, add_[at]);
    apply(2 * at + 1, mid, hi, add_[at]);
    // Cleared after being passed on; otherwise the children would receive it again on the next
    // visit.
    add_[at] = 0;
  }
  int64_t sum_at(int at, int lo, int hi, int from, int to) {
    ++g_table_steps;
    if (to <= lo || hi <= from) return 0;
    if (from <= lo && hi <= to) return sum_[at];
    hand_down(at, lo, hi);
    const int mid = (lo + hi) / 2;
    return sum_at(2 * at, lo, mid, from, to) + sum_at(2 * at + 1, mid, hi, from, to);
  }
  void add_at(int at, int lo, int hi, int from, int to, int64_t v) {
    ++g_table_steps;
    if (to <= lo || hi <= from) return;
    if (from <= lo && hi <= to) {
      apply(at, lo, hi, v);
      return;
    }
    // Pending additions go down before the children change, since pull computes this node again
    // from them and would lose the addition.
    hand_down(at, lo, hi);
    const int mid = (lo + hi) / 2;
    add_at(2 * at, lo, mid, from, to, v);
    add_at(2 * at + 1, mid, hi, from, to, v);
    pull(at);
  }
  void find_at(int at, int lo, int hi, int from, int to, int64_t least, size_t most,
               std::vector<std::pair<int, int64_t>>* out) {
    ++g_table_steps;
    // The maximum skips ranges without a tall enough row. The search stops at one row over the
    // limit, which is how the caller notices that there are too many.
    if (to <= lo || hi <= from || max_[at] < least || out->size() > most) return;
    if (hi - lo == 1) {
      out->emplace_back(lo, sum_[at]);
      return;
    }
    hand_down(at, lo, hi);
    const int mid = (lo + hi) / 2;
    find_at(2 * at, lo, mid, from, to, least, most, out);
    find_at(2 * at + 1, mid, hi, from, to, least, most, out);
  }
  void flatten(int at, int lo, int hi, std::vector<int64_t>* out) {
    ++g_table_steps;
    if (hi - lo == 1) {
      out->push_back(sum_[at]);
      return;
    }
    hand_down(at, lo, hi);
    const int mid = (lo + hi) / 2;
    flatten(2 * at, lo, mid, out);
    flatten(2 * at + 1, mid, hi, out);
  }
  int leaves_ = 1;
  std::vector<int64_t> sum_, max_, add_;
};

// Goes through stages that need one another's results: the cells' narrowest and widest widths,
// their columns, the columns' widths for the room at hand, the cells measured at those widths, the
// row heights, and last the sizes stored for hl_place.
void hl_measure_table(Doc* t, const Box& area, hl_Pen pen, bool final) {
  ui_html_grid_t& grid = t->grid();
  const int s = grid.spacing, bw = grid.border;
  std::vector<Doc*> rows;
  for (Doc* r : t->children) rows.push_back(r);
  const int nrows = static_cast<int>(rows.size());
  // The row after the last that the cell of row ri spans.
  const auto span_end = [nrows](int ri, const Doc* c) {
    // Added in 64 bits, so a huge row span cannot overflow before it is cut at the table's last
    // row.
    return static_cast<int>(std::min<int64_t>(nrows, static_cast<int64_t>(ri) + c->grid().row_span));
  };
  // Minimum and maximum widths of the cells.
  for (Doc* r : rows) hl_measure(r, Box{0, 0, kUnlimited, INT_MAX}, hl_Pen{0, 0}, final);
  // First columns, rows spanned from above taken into account. Only one row
  // of the grid is held: the first row that cells from above leave free in
  // each column, for no more columns than all cells span together (no cell
  // ends past that). The columns stop at kMaxColumns: a cell reaching past
  // is cut there, and one starting past shares the last.
  int64_t cells = 0, reach = 0;
  for (const Doc* r : rows) {
    for (const Doc* c : r->children) reach += std::clamp(c->grid().col_span, 1, kMaxColumns), ++cells;
  }
  hl_FreeColumns busy(static_cast<int>(std::min<int64_t>(reach, kMaxColumns)));
  int ncols = 0;
  for (int ri = 0; ri < nrows; ++ri) {
    int col = 0;
    for (Doc* c : rows[ri]->children) {
      // A cell spanning two rows at the start of row 0 holds column 0 up to row 2, so the first
      // cell of row 1 lands in column 1.
      col = std::min(busy.first_free(col, ri), kMaxColumns - 1);
      ui_html_grid_t& g = c->grid();
      g.first_col = col;
      // The cut span is written back to the cell, and the later stages read it. The column is at
      // most kMaxColumns - 1, which leaves room for a span of 1.
      g.col_span = std::clamp(g.col_span, 1, kMaxColumns - col);
      const int end = col + g.col_span;
      // A cell of one row holds no column for the rows below.
      if (g.row_span > 1) {
        busy.take(col, end, span_end(ri, c));
      }
      col = end;
      ncols = std::max(ncols, end);
    }
  }
  std::vector<int> mn(ncols, 0), mx(ncols, 0), fixed(ncols, 0);
  std::vector<char> has_fixed(ncols, 0);
  for (Doc* r : rows) {
    for (Doc* c : r->children) {
      const ui_html_grid_t& g = c->grid();
      if (g.col_span != 1) continue;
      const int k = g.first_col;
      mn[k] = std::max(mn[k], g.min_width);
      mx[k] = std::max(mx[k], g.max_width);
      // The first cell in row order that states a width sets it for the column: positive values
      // are pixels, negative ones a percentage.
      if (has_fixed[k] == 0 && g.box_width != 0) fixed[k] = g.box_width, has_fixed[k] = 1;
    }
  }
  // Cells over several columns share what they need beyond them.
  for (Doc* r : rows) {
    for (Doc* c : r->children) {
      const ui_html_grid_t& g = c->grid();
      if (g.col_span == 1) continue;
      const int k0 = g.first_col, k1 = std::min(ncols, k0 + g.col_span);
      const int gaps = (g.col_span - 1) * s;
      // The first pass shares out narrowest widths, weighted by how far each column can grow; the
      // second shares widest widths, weighted by those widths. Columns with a stated width take no
      // part.
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<int>& v = pass == 0 ? mn : mx;
        int sum = 0, weight = 0, free_cols = 0;
        for (int k = k0; k < k1; ++k) {
          sum += v[k];
          if (has_fixed[k] == 0) weight += pass == 0 ? mx[k] - mn[k] : mx[k], ++free_cols;
        }
        const int excess = (pass == 0 ? g.min_width : g.max_width) - sum - gaps;
        if (excess <= 0 || free_cols == 0) continue;
        int given = 0, last = -1;
        for (int k = k0; k < k1; ++k) {
          if (has_fixed[k] != 0) continue;
          // An excess of 10 over weights 20 and 10 gives 6 and 3; the 1 lost to rounding goes to
          // the last column that took part.
          const int share = weight > 0 ? static_cast<int>(static_cast<int64_t>(excess) *
                                                          (pass == 0 ? mx[k] - mn[k] : mx[k]) / weight)
                                       : excess / free_cols;
          v[k] += share;
          given += share;
          last = k;
        }
        if (last >= 0) v[last] += excess - given;
        if (pass == 0) {
          // Keeps the widest width from falling below the narrowest, on which the second pass and
          // the later divisions rely.
          for (int k = k0; k < k1; ++k) mx[k] = std::max(mx[k], mn[k]);
        }
      }
    }
  }
  // Fixed and percentage widths.
  int P = 0;
  std::vector<int> pct(ncols, 0);
  for (int k = 0; k < ncols; ++k) {
    if (has_fixed[k] == 0) continue;
    if (fixed[k] > 0) {
      fixed[k] = std::max(fixed[k], mn[k]);
      mx[k] = fixed[k];
    } else if (P >= 100) {
      has_fixed[k] = 0;
    } else {
      // The percentages may add up to no more than 100: stated widths of 60% and 70% become 60 and
      // 40, and a further percentage column is treated as having no stated width.
      pct[k] = std::min({-fixed[k], 100, 100 - P});
      P += pct[k];
    }
  }
  int S = 0, Sp = 0;
  for (int k = 0; k < ncols; ++k) {
    S += mx[k];
    if (pct[k] > 0) Sp += mx[k];
  }
  if (Sp > 0 && P > 0 && Sp < S) {
    // At exactly 100 nothing would be left for the other columns and the division by 100 - P would
    // be by zero, so the shares are scaled down first.
    if (P == 100) {
      for (int& p : pct) p = p * 99 / 100;
      P = 99;
    }
    std::vector<int> target(ncols, 0);
    int ref = -1;
    double ratio = 0;
    for (int k = 0; k < ncols; ++k) {
      if (pct[k] <= 0) continue;
      // The width at which a column has its percentage of the whole: other columns of 300 beside
      // one of 25% give 300 x 25 / 75 = 100, out of 400.
      target[k] = static_cast<int>(static_cast<int64_t>(S - Sp) * pct[k] / (100 - P));
      // Looks for the percentage column whose content exceeds its target by the largest factor, as
      // that one decides how far the table must grow.
      if (target[k] > 0 && target[k] < mx[k] && static_cast<double>(mx[k]) / target[k] > ratio) {
        ratio = static_cast<double>(mx[k]) / target[k];
        ref = k;
      }
    }
    if (ref < 0) {
      for (int k = 0; k < ncols; ++k) {
        if (pct[k] > 0) mx[k] = std::max(mn[k], target[k]);
      }
    } else {
      // Everything grows by that factor. If the 25% column needs 150 instead of 100, the other
      // columns go from 300 to 450, and 150 is again a quarter of 600. Pixel columns keep their
      // width, so the ones without a stated width absorb the difference.
      const int m = mx[ref], w = target[ref];
      int Sf = 0, Sa = 0;
      for (int k = 0; k < ncols; ++k) {
        if (has_fixed[k] != 0 && fixed[k] > 0) Sf += fixed[k];
        if (has_fixed[k] == 0) Sa += mx[k];
      }
      Sa = std::max(1, Sa);
      for (int k = 0; k < ncols; ++k) {
        if (pct[k] > 0) mx[k] = static_cast<int>(static_cast<int64_t>(target[k]) * m / w);
        if (has_fixed[k] == 0) {
          mx[k] = static_cast<int>(static_cast<double>(mx[k]) * ((static_cast<double>(Sf + Sa) * m / w - Sf) / Sa));
        }
      }
    }
  }
  // The width available to the columns.
  int sum_min = 0, sum_max = 0;
  for (int k = 0; k < ncols; ++k) sum_min += mn[k], sum_max += mx[k];
  const bool pct_width = grid.box_width <= -1 && grid.box_width >= -99;
  int v = 0;
  if (area.width == kUnlimited) {
    v = grid.box_width > 0 ? grid.box_width : sum_max + 2 * bw + (ncols + 1) * s;
  } else if (grid.box_width > 0) {
    v = grid.box_width;
  } else if (pct_width) {
    v = static_cast<int>(static_cast<int64_t>(area.width) * -grid.box_width / 100);
  } else {
    // Without a usable width of its own the table gets the room between the pen and the right
    // edge; a width of 100% comes here too.
    v = area.x + area.width - pen.x;
  }
  // Borders and gaps are taken off: 400 with border 1, spacing 2 and three columns leaves 390. The
  // result does not go below the columns' narrowest widths, so a table sticks out rather than
  // squeeze its cells further.
  v = std::max(v - 2 * bw - (ncols + 1) * s, sum_min);
  std::vector<int> cw = mx;
  if (v < sum_max) {
    bool any_fixed = false;
    for (int k = 0; k < ncols; ++k) any_fixed |= has_fixed[k] != 0;
    if (v == sum_min) {
      cw = mn;
    } else if (!any_fixed) {
      int given = 0;
      for (int k = 0; k < ncols; ++k) {
        // Each column gets its narrowest width and a share of the rest by how far it can grow: 50
        // to 150 and 100 to 300 in a width of 300 give 100 and 200. The divisor is positive, as v
        // lies strictly between the two sums here.
        cw[k] = mn[k] + static_cast<int>(static_cast<int64_t>(mx[k] - mn[k]) * (v - sum_min) / (sum_max - sum_min));
        given += cw[k];
      }
      if (ncols > 0) cw[ncols - 1] += v - given;
    } else {
      // Columns with a stated width are served in full first; the others divide what remains above
      // their narrowest widths, or stay at those when nothing remains.
      int E = v, Sa = 0;
      for (int k = 0; k < ncols; ++k) {
        if (has_fixed[k] == 0) E -= mn[k], Sa += mx[k] - mn[k];
        else E -= std::max(mn[k], mx[k]);
      }
      E = std::max(0, E);
      Sa = std::max(1, Sa);
      for (int k = 0; k < ncols; ++k) {
        cw[k] = has_fixed[k] == 0 ? mn[k] + static_cast<int>(static_cast<int64_t>(mx[k] - mn[k]) * E / Sa)
                                  : std::max(mn[k], mx[k]);
      }
    }
  }
  if (grid.box_width > 0 || (final && grid.box_width <= -1 && grid.box_width >= -100)) {
    int total = 0, auto_total = 0, last = -1;
    for (int k = 0; k < ncols; ++k) {
      total += cw[k];
      if (has_fixed[k] == 0) auto_total += cw[k], last = k;
    }
    const int left = v - total;
    if (total == 0 && ncols > 0) {
      // Empty columns have no proportions to follow, so they share equally: 100 over three gives
      // 33, 33 and 34.
      for (int k = 0; k < ncols; ++k) cw[k] = v / ncols;
      cw[ncols - 1] += v - v / ncols * ncols;
    } else if (left > 0 && last >= 0) {
      int given = 0;
      for (int k = 0; k < ncols; ++k) {
        if (has_fixed[k] != 0) continue;
        const int share = auto_total > 0 ? static_cast<int>(static_cast<int64_t>(left) * cw[k] / auto_total) : 0;
        cw[k] += share;
        given += share;
      }
      cw[last] += left - given;
    }
  }
  // The cells at their final widths, then the rows' heights.
  std::vector<int> colx(ncols + 1, 0);
  // Offsets of the columns, each including the gap after it. Widths 100 and 50 with a gap of 2
  // give 0, 102 and 154, so a cell over both is 154 - 0 - 2 = 152 wide.
  for (int k = 0; k < ncols; ++k) colx[k + 1] = colx[k] + cw[k] + s;
  const auto span_width = [&](const Doc* c) {
    const ui_html_grid_t& g = c->grid();
    const int k1 = std::min(ncols, g.first_col + g.col_span);
    return colx[k1] - colx[g.first_col] - s;
  };
  for (Doc* r : rows) {
    // The widths must be set before the row is measured, because a row area of width 0 makes
    // hl_measure read them from the cells.
    for (Doc* c : r->children) c->width = span_width(c);
    hl_measure(r, Box{0, 0, 0, INT_MAX}, hl_Pen{0, 0}, final);
  }
  std::vector<int> rh(nrows, 0);
  for (int ri = 0; ri < nrows; ++ri) {
    for (Doc* c : rows[ri]->children) {
      // Cells over several rows wait until these heights stand, so that they add only what the
      // rows do not already give them.
      if (c->grid().row_span == 1) rh[ri] = std::max(rh[ri], c->height);
    }
  }
  // A cell spanning rows shares its excess out in proportion to the rows'
  // heights (equally when they are all 0), the last row taking the
  // remainder; only the rows tall enough for a share of at least 1 are
  // visited. A table visits at most kShareVisits rows per row and cell:
  // past that (a hostile page), an excess is shared equally.
  constexpr int64_t kShareVisits = 64;
  int64_t visits_left = kShareVisits * (nrows + cells);
  hl_RowHeights heights(rh);
  std::vector<std::pair<int, int64_t>> tall;
  for (int ri = 0; ri < nrows; ++ri) {
    for (Doc* c : rows[ri]->children) {
      if (c->grid().row_span == 1) continue;
      const int r1 = span_end(ri, c);
      const int64_t span = r1 - ri;
      const int64_t weight = heights.sum(ri, r1);
      const int64_t excess = c->height - (span - 1) * s - weight;
      if (excess <= 0) continue;
      tall.clear();
      // A row gets a share of at least 1 when excess x height >= weight.
      if (weight > 0) {
        // The smallest height that earns a share is the weight divided by the excess, rounded up:
        // for weight 100 and excess 7 it is 15, as 7 x 15 / 100 is 1 while 14 would give 0.
        heights.at_least(ri, r1, (weight + excess - 1) / excess, static_cast<size_t>(visits_left),
                         &tall);
      }
      int64_t given = 0;
      if (weight > 0 && static_cast<int64_t>(tall.size()) <= visits_left) {
        visits_left -= static_cast<int64_t>(tall.size());
        for (const auto& [r, h] : tall) {
          // Rows of 30 and 60 with an excess of 20 get 6 and 13; the 1 left over goes to the last
          // row below, which makes 36 and 74.
          const int64_t share = excess * h / weight;
          heights.add(r, r + 1, share);
          given += share;
        }
      } else {
        // Once the budget is exceeded it drops to 0, so a later span with even one row to visit
        // takes this equal split as well.
        if (weight > 0) visits_left = 0;
        given = excess / span * span;
        if (given > 0) heights.add(ri, r1, excess / span);
      }
      heights.add(r1 - 1, r1, excess - given);
    }
  }
  // The heights and, for the cells' heights, the sum of the rows above each.
  std::vector<int64_t> above(nrows + 1, 0);
  {
    const std::vector<int64_t> sums = heights.heights(nrows);
    for (int ri = 0; ri < nrows; ++ri) {
      rh[ri] = hl_pixels(sums[ri]);
      // Summed in 64 bits and not clamped, so a span's height comes from one subtraction; the
      // values are brought into range only when stored.
      above[ri + 1] = above[ri] + sums[ri];
    }
  }
  grid.rows = nrows;
  grid.cols = ncols;
  grid.col_widths = cw;
  grid.row_heights = rh;
  int64_t width = (ncols + 1) * static_cast<int64_t>(s) + 2 * bw;
  for (int w : cw) width += w;
  const int64_t height = (nrows + 1) * static_cast<int64_t>(s) + 2 * bw + above[nrows];
  t->width = hl_pixels(width);
  t->height = hl_pixels(height);
  for (int ri = 0; ri < nrows; ++ri) {
    rows[ri]->width = hl_pixels(width - 2 * (s + bw));
    rows[ri]->height = rh[ri];
    for (Doc* c : rows[ri]->children) {
      c->width = span_width(c);
      const int r1 = span_end(ri, c);
      // The rows a cell covers plus the gaps between them. Its content_height keeps the measured
      // value, from which hl_place works out the vertical alignment.
      c->height = hl_pixels(static_cast<int64_t>(r1 - ri - 1) * s + above[r1] - above[ri]);
      c->fragments.assign(1, Box{0, 0, c->width, c->height});
    }
    rows[ri]->fragments.assign(1, Box{0, 0, rows[ri]->width, rh[ri]});
  }
}

void hl_place_flow(Doc* e, const Box& rect, int indent, int align) {
  Box inner = rect;
  // Must match the indent that hl_measure_flow applied, or the lines would be placed at a width
  // other than the one they were cut for.
  inner.x += indent / (indent == 80 ? 2 : 1);
  inner.width = std::max(0, rect.width - indent);
  hl_flow(e, inner, false, true, align, nullptr, nullptr);
}

// Gives the element its final position and goes on to its children. Sizes come from the measuring
// pass, except that rules and documents widen to the rectangle.
void hl_place(Doc* e, const Box& rect) {
  e->x = rect.x;
  e->y = rect.y;
  // Text and images keep the fragments that the enclosing flow has just positioned; other kinds
  // get a single one equal to their box.
  if (e->kind != UI_HTML_TEXT && e->kind != UI_HTML_IMAGE) e->fragments.assign(1, Box{e->x, e->y, e->width, e->height});
  switch (e->kind) {
    case UI_HTML_RULE:
      e->width = rect.width;
      e->fragments[0].width = rect.width;
      break;
    case UI_HTML_QUOTE:
      hl_place_flow(e, rect, 80, 0);
      break;
    case UI_HTML_PARAGRAPH:
      hl_place_flow(e, rect, 0, e->align);
      break;
    case UI_HTML_DLIST:
    case UI_HTML_TERM:
    case UI_HTML_ITEM:
      hl_place_flow(e, rect, 0, 0);
      break;
    case UI_HTML_LIST:
    case UI_HTML_DESC:
      hl_place_flow(e, rect, 40, 0);
      break;
    case UI_HTML_TABLE: {
      const ui_html_grid_t& grid = e->grid();
      const int s = grid.spacing, bw = grid.border;
      std::vector<int> colx(grid.cols + 1, 0);
      for (int k = 0; k < grid.cols; ++k) colx[k + 1] = colx[k] + grid.col_widths[k] + s;
      int64_t y = static_cast<int64_t>(rect.y) + bw + s;
      // Places the cells directly from the stored column widths and row heights, so a table's rows
      // do not pass through hl_place themselves.
      for (size_t ri = 0; ri < e->children.size() && ri < grid.row_heights.size(); ++ri) {
        Doc* row = e->children[ri];
        row->x = rect.x + bw + s;
        row->y = hl_pixels(y);
        row->fragments.assign(1, Box{row->x, row->y, row->width, row->height});
        for (Doc* c : row->children) {
          // The offsets have one entry more than there are columns; the limit keeps the index
          // within them.
          hl_place(c, Box{rect.x + bw + s + colx[std::min(c->grid().first_col, grid.cols)], row->y, c->width,
                          c->height});
        }
        y += grid.row_heights[ri] + s;
      }
      break;
    }
    case UI_HTML_ROW:
      for (Doc* c : e->children) hl_place(c, Box{c->x, e->y, c->width, c->height});
      break;
    case UI_HTML_CELL: {
      const ui_html_grid_t& grid = e->grid();
      const int b = grid.border + grid.padding;
      const int inner_h = e->height - 2 * b;
      int dy = 0;
      // With 100 of inner height and 60 of content, values 0 and 4 move the content down by 40 to
      // the bottom, 1 and 2 by 20 to the middle; others leave it at the top.
      if (e->valign == 0 || e->valign == 4) dy = inner_h - grid.content_height;
      if (e->valign == 1 || e->valign == 2) dy = (inner_h - grid.content_height) / 2;
      hl_flow(e, Box{rect.x + b, rect.y + b + std::max(0, dy), std::max(0, e->width - 2 * b), inner_h}, false,
              true, e->align, nullptr, nullptr);
      break;
    }
    case UI_HTML_DOCUMENT: {
      const int32_t* margin = e->page().margin;
      // The page is at least as wide as its content, so content wider than the rectangle is not
      // placed as if it were narrower.
      e->width = std::max(rect.width, e->width);
      e->fragments[0].width = e->width;
      hl_flow(e,
              Box{rect.x + margin[0], rect.y + margin[1], std::max(1, e->width - margin[0] - margin[2]),
                  rect.height},
              false, true, 0, nullptr, nullptr);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void _ui_html_layout(ui_html_doc_t* root, int width) {
  if (root == nullptr) return;
  // A negative width asks for the natural size: 65535 stands in for it and marks the layout as not
  // final, so tables do not stretch to a percentage of it.
  if (width < 0) width = 65535;
  const bool final = width != 65535;
  hl_measure(root, Box{0, 0, width, INT_MAX}, hl_Pen{0, 0}, final);
}

void _ui_html_place(ui_html_doc_t* root, const ui_html_box_t* rect) {
  // Needs a tree that _ui_html_layout has measured, since placing reads the fragments and table
  // sizes it left.
  if (root == nullptr || rect == nullptr) return;
  hl_place(root, *rect);
}

int64_t _ui_html_table_steps() { return g_table_steps; }
