// Measuring, drawing, wrapping and shortening any text a component shows:
// plain text goes straight to the platform's or the style's text
// functions; tokens, styled text (markup, RTF) and HTML go through the
// elements of each line or through an HTML display tree.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "intl/ubreakiter.h"
#include "richtext_internal.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace uis_rt {

namespace {

// A text's route is picked by path_of from its flags, its decoration and its characters. Off the
// plain and HTML routes a Lines object holds the bare text, its runs as a flat list and one
// working info, whose runs are reset by line and range, so that info must be used before the next
// such call. Elems measures one stretch and owns the result, TabLayout places tabbed fields, and
// PieceMeter measures pieces for wrapping. HTML is built, laid out and destroyed again within a
// call that needs its size or picture. Wrapping and shortening hand back new strings, with styled
// text in its own form again.
bool has_symbols(const ui_text_info_t* info) {
  return info->symbol_count > 0 && info->symbol_names != nullptr && info->symbol_images != nullptr;
}

}  // namespace

// The order of the tests matters: HTML is looked for only under kTextMarkup and wins over styled,
// and styled wins over any decoration in info. Symbols make a text decorated only if the token
// start occurs in it. tabbed is set by the tabbed drawing, because a text with a style part can't
// go to the plain tabbed draw, which takes no style.
Path path_of(const WCHAR* text, const ui_text_info_t* info, int text_flags, bool tabbed) {
  if ((text_flags & kTextMarkup) != 0) {
    const WCHAR* t = text;
    if (_ui_html_text_is_html(&t) != 0) return Path::html;
  }
  if ((text_flags & (kTextRtf | kTextMarkup)) != 0) return Path::styled;
  if (info == nullptr) return Path::plain;
  const ui_text_decor_t* d = info->decor;
  if (d != nullptr && (d->value_char != 0 || d->keyword_count > 0 || d->runs != nullptr))
    return Path::decorated;
  if (has_symbols(info) && info->token_start != 0 && text != nullptr) {
    for (const WCHAR* c = text; *c != 0; ++c) {
      if (*c == info->token_start) return Path::decorated;
    }
  }
  if (tabbed && info->style_part != -1) return Path::decorated;
  return Path::plain;
}

DBHandle font_of(const ui_text_info_t* info, int text_flags, DBHandle font) {
  if (info == nullptr || info->style_part == -1 || (text_flags & kTextNoStyleFont) != 0)
    return font;
  return _ui_style_get_font(info->style, info->style_part, font);
}

// Turns the linked runs into a list whose lengths add up to n. A run without a length, like the
// last run, reaches to the end of the text: runs of 3 and 0 over 10 characters become 3 and 7. The
// next links are cleared because they would still point into the source list; slice_runs sets new
// ones. For n = 0 the list is empty.
std::vector<ui_text_run_t> flat_runs(const ui_text_run_t* runs, int n) {
  std::vector<ui_text_run_t> out;
  int at = 0;
  for (const ui_text_run_t* r = runs; r != nullptr && at < n; r = r->next) {
    ui_text_run_t copy = *r;
    copy.length = r->length > 0 && r->next != nullptr ? std::min(r->length, n - at) : n - at;
    copy.next = nullptr;
    at += copy.length;
    out.push_back(copy);
  }
  if (!out.empty() && at < n) out.back().length += n - at;
  return out;
}

// Copies the runs that overlap the n characters from start, cut to the overlap. Two runs of 5,
// sliced at 3 for 4 characters, give lengths 2 and 2. An empty stretch still gets the run in force
// there, with length 0, so an empty line isn't without a run.
void slice_runs(const std::vector<ui_text_run_t>& runs, int start, int n,
                std::vector<ui_text_run_t>* out) {
  out->clear();
  int at = 0;
  for (const ui_text_run_t& r : runs) {
    const int s = std::max(at, start), e = std::min(at + r.length, start + n);
    if (e > s || (n == 0 && at + r.length >= start && out->empty())) {
      out->push_back(r);
      out->back().length = e - s;
    }
    at += r.length;
    if (at >= start + n && !out->empty()) break;
  }
  if (out->empty() && !runs.empty()) {
    out->push_back(runs.back());
    out->back().length = 0;
  }
  // Linked last, because push_back may move the items and leave earlier links dangling. For the
  // same reason *out must not grow while the chain is in use.
  for (size_t i = 0; i + 1 < out->size(); ++i) (*out)[i].next = &(*out)[i + 1];
  if (!out->empty()) out->back().next = nullptr;
}

// Copies info and decoration, so that the working info can change per line while the caller's
// stays untouched. Styled text is first converted to bare text and runs, and a decoration made
// here takes the place of the caller's; other text is taken as it is. A failed conversion leaves
// an empty text.
Lines::Lines(const WCHAR* text, const ui_text_info_t* info, int text_flags, Path path) {
  if (info != nullptr)
    info_ = *info;
  else
    info_.style_part = -1;
  if (path == Path::styled) {
    ui_text_run_t first = ui_run_plain();
    WCHAR* plain = nullptr;
    const bool rtf = (text_flags & kTextRtf) != 0;
    const int r = rtf ? _ui_rtf_to_runs(text, info, &first, nullptr, &plain)
                      : _ui_markup_to_runs(text, info, &first, nullptr, &plain);
    if (r == 0 && plain != nullptr) plain_ = plain;
    freemem(plain);
    runs_ = flat_runs(&first, static_cast<int>(plain_.size()));
    // first lives on the stack, so only the runs chained behind it are freed; flat_runs has taken
    // its copies by now.
    _ui_runs_free(&first.next);
    // Delimiters of the working decoration: controls, space and DEL.
    for (int c = 0; c <= 32; ++c) decor_.delimiters[c] = 1;
    decor_.delimiters[127] = 1;
    decor_.value_color = -1;
    has_decor_ = true;
  } else {
    if (text != nullptr) plain_ = text;
    if (info != nullptr && info->decor != nullptr) {
      decor_ = *info->decor;
      has_decor_ = true;
      if (info->decor->runs != nullptr)
        runs_ = flat_runs(info->decor->runs, static_cast<int>(plain_.size()));
    }
  }
  info_.decor = has_decor_ ? &decor_ : nullptr;
  // The caller's chain covers the whole text; runs come in again through range, cut to the stretch
  // at hand.
  decor_.runs = nullptr;
  // Starting with 0 gives even an empty text one line. A final line feed adds an empty last line:
  // "a" and a line feed give the starts 0 and 2.
  starts_.push_back(0);
  for (size_t i = 0; i < plain_.size(); ++i) {
    if (plain_[i] == u'\n') starts_.push_back(static_cast<int>(i + 1));
  }
}

// Gives line i without its line feed or a carriage return before it, and sets the working runs to
// match. The reference is to a shared buffer that the next call overwrites.
const std::u16string& Lines::line(int i) {
  const int s = starts_[static_cast<size_t>(i)];
  const int e =
      i + 1 < count() ? starts_[static_cast<size_t>(i + 1)] - 1 : static_cast<int>(plain_.size());
  line_.assign(plain_, static_cast<size_t>(s), static_cast<size_t>(e - s));
  if (!line_.empty() && line_.back() == u'\r') line_.pop_back();
  range(s, static_cast<int>(line_.size()));
  return line_;
}

// Narrows the working info to n characters from start, counted in the whole text and not in a
// line. The pointer returned is the same each time, so a result can't be kept across calls.
// Without runs the info is left as it is.
ui_text_info_t* Lines::range(int start, int n) {
  if (!runs_.empty()) {
    slice_runs(runs_, start, n, &line_runs_);
    decor_.runs = line_runs_.empty() ? nullptr : line_runs_.data();
  }
  return &info_;
}

Elems::Elems(Elems&& o) noexcept
    : elems(std::exchange(o.elems, nullptr)),
      sizes(std::exchange(o.sizes, nullptr)),
      count(o.count),
      capacity(o.capacity),
      size(o.size) {}

// Frees by capacity, not count: the tabbed drawing hands count to _ui_elems_truncate, which may
// lower it, while the array still holds the elements first made.
Elems::~Elems() {
  _ui_elems_free(&elems, capacity);
  freemem(sizes);
}

// Cuts the text into elements, measures each and then the whole line into size. After a nonzero
// result size doesn't count, though elements may already be held; the destructor frees them.
int Elems::make(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font) {
  if (_ui_text_to_elems(text, info, &elems, &count) != 0) return -1;
  capacity = count;
  if (_ui_elems_extent_list(elems, count, info, text_flags, font, &sizes) != 0) return -1;
  return _ui_elems_line_extent(elems, sizes, count, info, font, &size);
}

TabLayout::TabLayout(int text_flags, int count, const int* stops, int tab_width, DBHandle font)
    : count_(stops != nullptr && count > 0 ? count : 0), stops_(stops) {
  // A negative tab width is a number of characters: -8 with a character width of 7 becomes -56.
  // The sign is kept, because start reads it as the choice between fixed positions and the next
  // multiple after the text.
  width_ = tab_width < 0 ? tab_width * std::max(_ui_font_char_width(font), 1) : tab_width;
  if ((text_flags & UI_TEXT_TAB_GAP) != 0) gap_ = std::abs(width_);
}

// Finds where field j, counted from 1, begins when the field before it ended at end. A fixed gap
// overrides the stops. Past the last stop, fields follow at steps of the tab width: with stops 100
// and 200 and width 50, field 3 begins at 250. Without stops a positive width gives j times the
// width whatever end is, a negative one the next multiple after end: width -56 gives 112 for end
// 60 and also for end 56.
int TabLayout::start(int j, int end) const {
  if (gap_ >= 0) return end + gap_;
  if (count_ >= j) return stops_[j - 1];
  if (count_ > 0) return stops_[count_ - 1] + (j - count_) * std::abs(width_);
  if (width_ > 0) return j * width_;
  if (width_ < 0) return (end / -width_ + 1) * -width_;
  return end;
}

// Builds the elements in visual order. When no reordering takes place, the text is used as it
// stands and *flags keeps its value; otherwise UI_TEXT_VISUAL is added, and the later draw must be
// given the same flags. The reordered text and runs belong to this function and are freed once
// make is done.
int visual_text(const std::u16string& text, const ui_text_info_t* info, DBHandle font, int* flags,
                Elems* out) {
  WCHAR* visual = nullptr;
  ui_text_run_t* runs = nullptr;
  if (_ui_bidi_reorder(text.c_str(), info, *flags, &visual, &runs) != 1 || visual == nullptr) {
    return out->make(text.c_str(), info, *flags, font);
  }
  // The reordered runs stand in the decoration while the line is cut.
  ui_text_info_t moved = *info;
  ui_text_decor_t decor{};
  if (info->decor != nullptr) decor = *info->decor;
  if (runs != nullptr) decor.runs = runs;
  if (info->decor != nullptr || runs != nullptr) moved.decor = &decor;
  *flags |= UI_TEXT_VISUAL;
  const int r = out->make(visual, &moved, *flags, font);
  freemem(visual);
  _ui_runs_free(&runs);
  return r;
}

int visual_line(Lines& lines, int i, DBHandle font, int* flags, Elems* out) {
  // This must come first: it sets the runs that info() then hands to visual_text.
  const std::u16string& line = lines.line(i);
  return visual_text(line, lines.info(), font, flags, out);
}

// Splits a line at its tabs into (start, length) pairs. The loop runs one step past the last
// character, so that the end closes a field as a tab does; an empty line thus has one empty field.
// "a", a tab and "bc" give (0, 1) and (2, 2).
std::vector<std::pair<int, int>> fields_of(const std::u16string& line) {
  std::vector<std::pair<int, int>> out;
  int s = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != u'\t') continue;
    out.emplace_back(s, static_cast<int>(i) - s);
    s = static_cast<int>(i) + 1;
  }
  return out;
}

namespace {

int plain_extent(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                 SIZE* size) {
  if (info != nullptr && info->style_part != -1) {
    int out[2] = {};
    const int r =
        _ui_style_measure_text(info->style, info->style_part, font, text, -1, text_flags, out);
    size->cx = out[0];
    size->cy = out[1];
    return r;
  }
  return _ui_text_extent(text, UI_TEXT_ALL, text_flags & 0xFFFF, font, size);
}

// The laid-out size of an HTML text at width (below 1: no limit).
int html_extent(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                int width, SIZE* size) {
  ui_html_doc_t* doc = _ui_rich_text_html_doc(text, info, text_flags, font, width);
  if (doc == nullptr) return -1;
  size->cx = doc->width;
  size->cy = doc->height;
  _ui_html_destroy(&doc, 0);
  return 0;
}

// The width of a tabbed line from its last field.
int tabbed_line_width(const TabLayout& tabs, int fields, int x, int last) {
  const int w = tabs.width(), n = tabs.stop_count();
  const int* stop = tabs.stops();
  if (tabs.fixed_gap()) return x;
  // A trailing tab is an empty last field, already moved on to.
  if (n == 0 && w < 0) return x;
  if (fields == 1) return last;
  if (n == 0) return w * (fields - 1) + last;
  // Past the stops the fields follow at steps of the tab width. Stops 100 and 200, width 50, four
  // fields and a last width of 30 give 50 + 200 + 30 = 280.
  if (fields > n + 1) return std::abs(w) * (fields - n - 1) + stop[n - 1] + last;
  const int end = stop[fields - 2] + last;
  // A last field with a stop behind it counts at most up to that stop, where the drawing limits it
  // too: stops 100 and 200, two fields and a last width of 130 give 200, not 230.
  return fields - 1 < n ? std::min(end, stop[fields - 1]) : end;
}

// A one-line text of a single text element: no tabs or line breaks, no
// token start, no keywords and at most one run, neither an image nor in
// capitals. Such a text measures as that element alone; *run is its run.
bool single_element(const WCHAR* text, const ui_text_info_t* info, size_t* n,
                    const ui_text_run_t** run) {
  static const ui_text_run_t kPlain = ui_run_plain();
  const ui_text_decor_t* d = info->decor;
  if (d != nullptr && d->keyword_count > 0 && d->keywords != nullptr) return false;
  const ui_text_run_t* r = d != nullptr && d->runs != nullptr ? d->runs : &kPlain;
  const WCHAR token = info->token_start;
  size_t i = 0;
  for (; text[i] != 0; ++i) {
    const WCHAR c = text[i];
    if (c == u'\t' || c == u'\n' || c == u'\r' || (c == token && token != 0)) return false;
  }
  if (i == 0) return false;
  // The first run must reach the end of the text; a length of 0 or no next run means that it does.
  if (r->length > 0 && r->next != nullptr && static_cast<size_t>(r->length) < i) return false;
  if ((r->flags & (UI_RUN_IMAGE | UI_RUN_CAPS)) != 0) return false;
  *n = i;
  *run = r;
  return true;
}

}  // namespace

}  // namespace uis_rt

using uis_rt::Elems;
using uis_rt::html_extent;
using uis_rt::Lines;
using uis_rt::Path;
using uis_rt::plain_extent;
using uis_rt::tabbed_line_width;
using uis_rt::TabLayout;

// Makes a laid-out document, which the caller must release with _ui_html_destroy, or returns null.
// A width below 1 becomes 65535, in effect no limit. The upper 16 flag bits go on unchanged, while
// underline and strikeout are mapped to their HTML flags.
ui_html_doc_t* _ui_rich_text_html_doc(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                                      DBHandle font, int width) {
  if (text == nullptr) return nullptr;
  ui_html_params_t p{};
  p.scale = 100;
  p.style = info != nullptr ? info->style : 0;
  p.style_part = info != nullptr ? info->style_part : -1;
  p.style_state = info != nullptr ? info->style_state : 0;
  p.text_color = p.background = p.link_color = -1;
  p.base_font = font;
  p.size_index = 7;
  p.charset = 2;
  p.run_flags = (static_cast<uint32_t>(text_flags) & 0xFFFF0000u) |
                ((text_flags & UI_TEXT_UNDERLINE) != 0 ? UI_HTML_UNDERLINE : 0) |
                ((text_flags & UI_TEXT_STRIKEOUT) != 0 ? UI_HTML_STRIKE : 0);
  p.image_valign = 2;
  ui_html_doc_t* doc = _ui_html_create(text, &p);
  if (doc != nullptr) _ui_html_layout(doc, width < 1 ? 65535 : width);
  return doc;
}

// The size is the widest line by the sum of the line heights. Off the plain and HTML routes, lines
// that can't be measured are skipped, and -1 comes back only if none could be; *size_out is then
// zero.
int _ui_rich_text_extent(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                         DBHandle font, SIZE* size_out) {
  if (size_out == nullptr) return -1;
  *size_out = SIZE{0, 0};
  if (text == nullptr) return -1;
  font = uis_rt::font_of(info, text_flags, font);
  const Path path = uis_rt::path_of(text, info, text_flags);
  if (path == Path::plain) return plain_extent(text, info, text_flags, font, size_out);
  if (path == Path::html) return html_extent(text, info, text_flags, font, 0, size_out);
  Lines lines(text, info, text_flags, path);
  int result = -1;
  for (int i = 0; i < lines.count(); ++i) {
    Elems e;
    if (e.make(lines.line(i).c_str(), lines.info(), text_flags, font) != 0) continue;
    size_out->cx = std::max(size_out->cx, e.size.cx);
    size_out->cy += e.size.cy;
    result = 0;
  }
  return result;
}

int _ui_rich_text_extent_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                                int tab_count, const int* tab_stops, int tab_width, DBHandle font,
                                SIZE* size_out) {
  if (size_out == nullptr) return -1;
  *size_out = SIZE{0, 0};
  if (text == nullptr) return -1;
  font = uis_rt::font_of(info, text_flags, font);
  const Path path = uis_rt::path_of(text, info, text_flags);
  if (path == Path::plain) {
    return _ui_text_tabbed_extent(text, text_flags & 0xFFFF, tab_count, tab_stops, tab_width, font,
                                  size_out);
  }
  size_t n = 0;
  const ui_text_run_t* run = nullptr;
  // info can't be null here, since path_of gives decorated only when there is one.
  if (path == Path::decorated && uis_rt::single_element(text, info, &n, &run)) {
    // The common row: measured as it is, without cutting it into lines,
    // fields and elements.
    SIZE s{};
    _ui_run_text_extent(text, static_cast<int>(n), run, text_flags, font, info->style,
                        info->style_part, &s);
    *size_out = s;
    return 0;
  }
  const TabLayout tabs(text_flags, tab_count, tab_stops, tab_width, font);
  if (path == Path::html) {
    // One line; each field is a tree of its own.
    const std::u16string line(text);
    int x = 0, last = 0;
    const auto fields = uis_rt::fields_of(line);
    for (size_t f = 0; f < fields.size(); ++f) {
      // x is the end of the field before, from which start derives where this one begins; adding
      // the field's width makes it the new end.
      if (f > 0) x = tabs.start(static_cast<int>(f), x);
      SIZE s{};
      html_extent(
          line.substr(static_cast<size_t>(fields[f].first), static_cast<size_t>(fields[f].second))
              .c_str(),
          info, text_flags, font, 0, &s);
      x += s.cx;
      last = s.cx;
      size_out->cy = std::max(size_out->cy, s.cy);
    }
    size_out->cx = tabbed_line_width(tabs, static_cast<int>(fields.size()), x, last);
    return 0;
  }
  Lines lines(text, info, text_flags, path);
  int result = -1;
  for (int i = 0; i < lines.count(); ++i) {
    const std::u16string& line = lines.line(i);
    const auto fields = uis_rt::fields_of(line);
    int x = 0, last = 0, height = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f > 0) x = tabs.start(static_cast<int>(f), x);
      const std::u16string piece =
          line.substr(static_cast<size_t>(fields[f].first), static_cast<size_t>(fields[f].second));
      // Field offsets count within the line but runs within the whole text, so the line's start is
      // added.
      const ui_text_info_t* field_info =
          lines.range(lines.line_start(i) + fields[f].first, fields[f].second);
      Elems e;
      if (e.make(piece.c_str(), field_info, text_flags, font) != 0) continue;
      x += e.size.cx;
      last = e.size.cx;
      height = std::max<int>(height, e.size.cy);
      result = 0;
    }
    const int w = tabbed_line_width(tabs, static_cast<int>(fields.size()), x, last);
    size_out->cx = std::max<int>(size_out->cx, w);
    size_out->cy += height;
  }
  return result;
}

namespace uis_rt {
namespace {

ui_rect_t meet(const ui_rect_t& a, const ui_rect_t& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width),
            y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return ui_rect_t{0, 0, 0, 0};
  return ui_rect_t{x0, y0, x1 - x0, y1 - y0};
}

// The top of a block of height in the clip rectangle by the alignment:
// 3 top, 4 bottom, else centred.
int block_top(int y, const ui_rect_t* clip, int height, int vertical_alignment) {
  if (clip == nullptr || vertical_alignment == 3) return y;
  if (vertical_alignment == 4) return y + clip->height - height;
  return y + (clip->height - height) / 2;
}

int plain_draw(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
               ui_rect_t* box, int horizontal_alignment, int vertical_alignment,
               const ui_rect_t* clip, ui_gc_t* gc) {
  SIZE size{};
  plain_extent(text, info, text_flags, font, &size);
  box->width = std::min<int>(box->width, size.cx);
  const int y = block_top(box->y, clip, size.cy, vertical_alignment);
  if (info != nullptr && info->style_part != -1) {
    // Alignment 1 is right and 2 centred, as in _ui_rich_text_draw. The style's draw takes it as a
    // flag bit, _ui_text_draw as a number, where other values become 0.
    const int align = horizontal_alignment == 1   ? 0x2000000
                      : horizontal_alignment == 2 ? 0x1000000
                                                  : 0;
    const ui_rect_t r{box->x, y, size.cx, size.cy};
    return _ui_style_draw_label(gc, info->style, info->style_part, info->style_state, font, text,
                                text_flags | align, &r);
  }
  const int align =
      horizontal_alignment == 1 || horizontal_alignment == 2 ? horizontal_alignment : 0;
  return _ui_text_draw(text, text_flags & 0xFFFF, font, POINT{box->x, y}, size, align, gc);
}

}  // namespace
}  // namespace uis_rt

int _ui_rich_text_draw(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                       ui_rect_t* box, int horizontal_alignment, int vertical_alignment,
                       const ui_rect_t* clip, ui_gc_t* gc) {
  if (text == nullptr || box == nullptr || gc == nullptr) return -1;
  font = uis_rt::font_of(info, text_flags, font);
  const Path path = uis_rt::path_of(text, info, text_flags);
  if (path == Path::plain) {
    return uis_rt::plain_draw(text, info, text_flags, font, box, horizontal_alignment,
                              vertical_alignment, clip, gc);
  }
  if (path == Path::html)
    return _ui_rich_text_draw_html(text, info, text_flags, font, box, clip, gc);
  Lines lines(text, info, text_flags, path);
  // The lines are measured before the first is drawn, since right and centred lines are placed
  // against the widest one. The flags are kept per line, because reordering may add UI_TEXT_VISUAL
  // to one line and not to another.
  std::vector<Elems> measured(static_cast<size_t>(lines.count()));
  std::vector<int> flags(measured.size(), text_flags);
  int widest = 0;
  for (int i = 0; i < lines.count(); ++i) {
    if (uis_rt::visual_line(lines, i, font, &flags[static_cast<size_t>(i)],
                            &measured[static_cast<size_t>(i)]) != 0) {
      continue;
    }
    widest = std::max<int>(widest, measured[static_cast<size_t>(i)].size.cx);
  }
  box->width = std::min(box->width, widest);
  int y = box->y, result = 0;
  for (size_t i = 0; i < measured.size(); ++i) {
    const Elems& e = measured[i];
    if (e.elems == nullptr) continue;
    const int w = e.size.cx, h = e.size.cy;
    // With a widest line of 100, a line of 60 moves right by 40 for alignment 1 and by 20 for 2.
    int x = box->x + (horizontal_alignment == 1   ? widest - w
                      : horizontal_alignment == 2 ? (widest - w) / 2
                                                  : 0);
    // A right-to-left line is handed its right edge as the origin, so the visible area below goes
    // back by w.
    if ((flags[i] & UI_TEXT_RTL) != 0) x += w;
    ui_rect_t visible{};
    if (clip != nullptr)
      visible =
          uis_rt::meet(*clip, ui_rect_t{x - ((flags[i] & UI_TEXT_RTL) != 0 ? w : 0), y, w, h});
    result =
        _ui_elems_draw_line(e.elems, e.sizes, e.count, lines.info(), flags[i], font, POINT{x, y},
                            vertical_alignment, clip != nullptr ? &visible : nullptr, gc);
    y += h;
  }
  return result;
}

int _ui_rich_text_draw_simple(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                              DBHandle font, ui_rect_t* box, int horizontal_alignment,
                              int vertical_alignment, ui_gc_t* gc) {
  return _ui_rich_text_draw(text, info, text_flags, font, box, horizontal_alignment,
                            vertical_alignment, nullptr, gc);
}

// Draws straight to gc if the document fits or the box is 0 by 0, else through an offscreen
// picture of the part shown. On return the box holds the full document size, which may be larger
// than what was drawn. The clip rectangle isn't used.
int _ui_rich_text_draw_html(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                            DBHandle font, ui_rect_t* box, const ui_rect_t* /*clip*/, ui_gc_t* gc) {
  if (text == nullptr || box == nullptr || gc == nullptr) return -1;
  ui_html_doc_t* doc = _ui_rich_text_html_doc(text, info, text_flags, font, box->width);
  if (doc == nullptr) return -1;
  const ui_html_box_t at{box->x, box->y, doc->width, doc->height};
  _ui_html_place(doc, &at);
  const bool fits = (box->width == 0 && box->height == 0) ||
                    (box->width >= doc->width && box->height >= doc->height);
  ui_gc_t off = _ui_gr_template();
  // A height of 0 doesn't limit the picture: a box of 100 by 0 and a document of 150 by 40 give
  // 100 by 40.
  const int w = std::min(box->width, doc->width), h = box->height > 0 ? box->height : doc->height;
  if (fits) {
    _ui_html_paint(gc, doc, nullptr, nullptr, -1, -1);
  } else if (w > 0 && h > 0 && _ui_gr_create_offscreen(gc, w, h, &off) == 0) {
    // Through a picture of the box, so that nothing lands outside it.
    _ui_gr_copy_area(&off, 0, 0, w, h, gc, box->x, box->y, 0);
    _ui_gr_set_foreground_rgb(&off, _ui_gr_get_foreground(gc));
    _ui_gr_set_background_rgb(&off, _ui_gr_get_background(gc));
    // From here the picture takes the same coordinates as gc, so the placed document needs no
    // moving. The copy above comes before this, as it fills the picture from 0, 0 with what gc
    // already shows there.
    _ui_gr_set_origin(&off, box->x, box->y);
    const ui_rect_t shown{box->x, box->y, w, h};
    _ui_html_paint(&off, doc, &shown, nullptr, -1, -1);
    _ui_gr_copy_area(gc, box->x, box->y, w, h, &off, box->x, box->y, 0);
    _ui_gr_destroy_offscreen(&off);
  }
  box->width = doc->width;
  box->height = doc->height;
  _ui_html_destroy(&doc, 0);
  return 0;
}

// Off the plain route the fields are first measured and placed, then drawn, since the space a
// field may fill depends on where the next one begins. The result is that of the last draw call,
// or 0 if there was none.
int _ui_rich_text_draw_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                              int tab_count, const int* tab_stops, int tab_width, DBHandle font,
                              POINT origin, int horizontal_alignment, int vertical_alignment,
                              const ui_rect_t* box, ui_gc_t* gc) {
  if (text == nullptr || gc == nullptr) return -1;
  font = uis_rt::font_of(info, text_flags, font);
  const Path path = uis_rt::path_of(text, info, text_flags, true);
  if (path == Path::plain) {
    SIZE size{};
    _ui_text_tabbed_extent(text, text_flags & 0xFFFF, tab_count, tab_stops, tab_width, font, &size);
    const int y = uis_rt::block_top(origin.y, box, size.cy, vertical_alignment);
    return _ui_text_draw_tabbed(text, text_flags & 0xFFFF, tab_count, tab_stops, tab_width, font,
                                POINT{origin.x, y}, horizontal_alignment, gc);
  }
  if (path != Path::html) {
    for (const WCHAR* c = text; *c != 0; ++c) {
      if (*c != u'\n') continue;
      // One line feed is enough to leave the tab layout: the whole text then goes to
      // _ui_rich_text_draw line by line. Without a box its width is practically unlimited.
      ui_rect_t at{origin.x, origin.y, box != nullptr ? box->width : 0x7FFFFFFF, 0};
      return _ui_rich_text_draw(text, info, text_flags, font, &at, horizontal_alignment,
                                vertical_alignment, box, gc);
    }
  }
  const TabLayout tabs(text_flags, tab_count, tab_stops, tab_width, font);
  const bool rtl = (text_flags & UI_TEXT_RTL) != 0;
  // HTML is kept in its raw form here, because its fields are cut from the source at the tabs and
  // each becomes a document of its own.
  Lines lines(text, info, text_flags, path == Path::html ? Path::plain : path);
  const std::u16string line = lines.line(0);
  const auto fields = uis_rt::fields_of(line);
  // A field is drawn in up to two pieces: before and after a backspace.
  struct Field {
    Elems left, right;
    int flags = 0;
    int start = 0, width = 0;
    SIZE html{};
  };
  std::vector<Field> cut(fields.size());
  int end = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    Field& c = cut[f];
    c.flags = text_flags;
    if (f > 0) c.start = tabs.start(static_cast<int>(f), end);
    const int s = fields[f].first, n = fields[f].second;
    if (path == Path::html) {
      html_extent(line.substr(static_cast<size_t>(s), static_cast<size_t>(n)).c_str(), info,
                  text_flags, font, 0, &c.html);
      c.width = c.html.cx;
    } else {
      // A backspace counts only where there is a position to line up with: a later field, or a
      // stop behind the last one.
      const bool more = f + 1 < fields.size() || static_cast<int>(f) < tabs.stop_count();
      const size_t b = more ? line.find(u'\b', static_cast<size_t>(s)) : std::u16string::npos;
      // find may hit a backspace in a later field, hence the check against s + n. For "ab", a
      // backspace and "cd" with s = 0, n is 5 and left_n is 2, so the right piece starts at 3 and
      // has 2 characters.
      const int left_n =
          b != std::u16string::npos && b < static_cast<size_t>(s + n) ? static_cast<int>(b) - s : n;
      uis_rt::visual_text(line.substr(static_cast<size_t>(s), static_cast<size_t>(left_n)),
                          lines.range(s, left_n), font, &c.flags, &c.left);
      if (left_n < n) {
        int flags = text_flags;
        uis_rt::visual_text(
            line.substr(static_cast<size_t>(s + left_n + 1), static_cast<size_t>(n - left_n - 1)),
            lines.range(s + left_n + 1, n - left_n - 1), font, &flags, &c.right);
      }
      c.width = c.left.size.cx + c.right.size.cx;
    }
    end = c.start + c.width;
  }
  int result = 0;
  for (size_t f = 0; f < cut.size(); ++f) {
    Field& c = cut[f];
    // The next tab position: the next field's start, or a stop past the last field.
    int next = -1;
    if (f + 1 < cut.size())
      next = cut[f + 1].start;
    else if (static_cast<int>(f) < tabs.stop_count())
      next = tabs.stops()[f];
    // What the field may fill up to the next position, less the gap; -1 means no limit.
    const int room = next >= 0 ? std::max(next - c.start - tabs.gap(), 0) : -1;
    const auto x_of = [&](int offset) { return rtl ? origin.x - offset : origin.x + offset; };
    if (path == Path::html) {
      ui_rect_t at{x_of(c.start), origin.y, room >= 0 ? std::min(room, c.width) : c.width,
                   c.html.cy};
      if (room < 0 && box != nullptr) at.width = std::max(box->x + box->width - at.x, 0);
      const int s = fields[f].first, n = fields[f].second;
      result = _ui_rich_text_draw_html(
          line.substr(static_cast<size_t>(s), static_cast<size_t>(n)).c_str(), info, text_flags,
          font, &at, nullptr, gc);
      continue;
    }
    const ui_text_info_t* field_info = lines.info();
    if (c.right.elems != nullptr && next >= 0) {
      // The part after the backspace ends at the next position.
      const int edge = next - tabs.gap();
      // Placed so that its far end meets edge, but not before the field's start. It is drawn
      // first, so the left piece lands on top where the two overlap.
      result = _ui_elems_draw_line(c.right.elems, c.right.sizes, c.right.count, field_info, c.flags,
                                   font,
                                   POINT{x_of(std::max(c.start, edge - c.right.size.cx)), origin.y},
                                   vertical_alignment, box, gc);
    }
    if (c.left.elems == nullptr) continue;
    if (room >= 0 && c.left.size.cx > room) {
      _ui_elems_truncate(c.left.elems, c.left.sizes, &c.left.count, field_info, c.flags, font,
                         room);
    }
    result = _ui_elems_draw_line(c.left.elems, c.left.sizes, c.left.count, field_info, c.flags,
                                 font, POINT{x_of(c.start), origin.y}, vertical_alignment, box, gc);
  }
  return result;
}

namespace uis_rt {
namespace {

WCHAR* copy_text(const WCHAR* text, size_t n) {
  auto* out = static_cast<WCHAR*>(getmem((n + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text, n * sizeof(WCHAR));
  out[n] = 0;
  return out;
}
WCHAR* copy_text(const std::u16string& s) { return copy_text(s.c_str(), s.size()); }

bool wrap_space(WCHAR c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000;
}

// A styled text in its own form again, else the plain text.
WCHAR* written_back(const std::u16string& plain, std::vector<ui_text_run_t> runs,
                    const ui_text_info_t* info, int text_flags, Path path) {
  // The runs of a decorated text come from info, not from the text, so there is nothing to write
  // back; only styled text becomes markup or RTF again. runs is a copy, so linking it here changes
  // nothing for the caller.
  if (path != Path::styled || runs.empty()) return copy_text(plain);
  for (size_t i = 0; i + 1 < runs.size(); ++i) runs[i].next = &runs[i + 1];
  runs.back().next = nullptr;
  const ui_text_run_t* previous = nullptr;
  WCHAR* out = nullptr;
  if ((text_flags & kTextRtf) != 0)
    _ui_runs_to_rtf(plain.c_str(), info, runs.data(), &previous, &out);
  else
    _ui_runs_to_markup(plain.c_str(), info, runs.data(), &previous, &out);
  return out;
}

// The stretches a line break must not cut (tokens and image runs), in
// order: (start, end).
std::vector<std::pair<int, int>> whole_stretches(const std::u16string& plain,
                                                 const ui_text_info_t* info) {
  std::vector<std::pair<int, int>> out;
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  if (_ui_text_to_elems(plain.c_str(), info, &elems, &count) != 0) return out;
  int at = 0;
  for (int i = 0; i < count; ++i) {
    // Positions are added up in source characters, because the breaks they are compared with count
    // in plain and not in the text an element shows.
    const int n = std::max(_ui_elem_source_length(&elems[i], info), 0);
    if (elems[i].kind == UI_ELEM_IMAGE || elems[i].kind == UI_ELEM_VALUE)
      out.emplace_back(at, at + n);
    at += n;
  }
  _ui_elems_free(&elems, count);
  return out;
}

// Measures the pieces of a text, each once: plain text straight from the
// font, anything else as a text of its own in the run in force at its start.
class PieceMeter {
 public:
  // Takes both fonts: the resolved one for measuring directly, and the caller's for
  // _ui_rich_text_extent, which looks up the style's font itself. info is copied so that decor_
  // can be given one run at a time.
  PieceMeter(Lines& lines, const ui_text_info_t* info, DBHandle caller_font, DBHandle font,
             Path path)
      : lines_(lines), caller_font_(caller_font), font_(font), plain_(path == Path::plain) {
    info_ = info != nullptr ? *info : ui_text_info_t{};
    if (info == nullptr) info_.style_part = -1;
    fast_ = plain_ && info_.style_part == -1;
    if (lines.info()->decor != nullptr) decor_ = *lines.info()->decor;
    info_.decor = lines.info()->decor != nullptr ? &decor_ : nullptr;
  }
  // Calls must come with rising start, since run_ only moves forward.
  int width(int start, int end) {
    if (end <= start) return 0;
    const WCHAR* p = lines_.plain().c_str() + start;
    if (fast_) return std::max(_ui_text_width(p, end - start, UI_TEXT_NO_OVERHANG, font_), 0);
    const std::vector<ui_text_run_t>& runs = lines_.runs();
    while (run_ + 1 < runs.size() && run_end_ + runs[run_].length <= start)
      run_end_ += runs[run_++].length;
    if (!runs.empty()) {
      run_copy_ = runs[run_];
      // Length 0 and no next run make this one run cover the whole piece.
      run_copy_.length = 0;
      run_copy_.next = nullptr;
      decor_.runs = &run_copy_;
    }
    piece_.assign(p, static_cast<size_t>(end - start));
    SIZE s{};
    _ui_rich_text_extent(piece_.c_str(), &info_, UI_TEXT_NO_OVERHANG, caller_font_, &s);
    return s.cx;
  }

 private:
  Lines& lines_;
  DBHandle caller_font_, font_;
  bool plain_, fast_ = false;
  ui_text_info_t info_{};
  ui_text_decor_t decor_{};
  ui_text_run_t run_copy_{};
  size_t run_ = 0;
  int run_end_ = 0;  // where run_ starts
  std::u16string piece_;
};

}  // namespace
}  // namespace uis_rt

// Builds out from plain in chunks: copied marks how far it has got, and a chunk is added when a
// line has to break and at the end. The possible breaks come from the break iterator and are moved
// out of tokens and images. HTML comes back as an unchanged copy.
WCHAR* _ui_rich_text_wrap(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                          DBHandle font, int width) {
  if (text == nullptr) return nullptr;
  const Path path = uis_rt::path_of(text, info, text_flags);
  if (path == Path::html) return uis_rt::copy_text(text, std::char_traits<char16_t>::length(text));
  Lines lines(text, info, text_flags, path);
  const std::u16string& plain = lines.plain();
  const int n = static_cast<int>(plain.size());
  uis_rt::PieceMeter meter(lines, info, font, uis_rt::font_of(info, text_flags, font), path);
  const auto whole = path == Path::plain ? std::vector<std::pair<int, int>>{}
                                         : uis_rt::whole_stretches(plain, lines.range(0, n));
  size_t next_whole = 0;
  std::u16string out;
  out.reserve(plain.size() + plain.size() / 32);
  std::vector<int> inserted;  // where a line feed went in before a character
  int copied = 0;             // of plain, into out
  int line_start = 0, piece = 0, left = width;
  bool unbroken = false;  // the line's first piece is too wide: it ends only at a line feed
  btkUBreakIter it(0, 2);
  if (it.Iter() == nullptr || U_FAILURE(it.SetText(plain.c_str()))) return uis_rt::copy_text(plain);
  ubrk_first(it.Iter());
  for (int32_t b = ubrk_next(it.Iter()); b != UBRK_DONE && b <= n; b = ubrk_next(it.Iter())) {
    // Out of a token or an image run, towards its end.
    while (next_whole < whole.size() && whole[next_whole].second <= b) ++next_whole;
    // A break right at the start of a stretch is allowed. For a stretch from 4 to 10, a break at 6
    // becomes 10; the iterator isn't moved, so its next breaks up to 10 are passed over by the
    // test below.
    if (next_whole < whole.size() && whole[next_whole].first < b) b = whole[next_whole].second;
    if (b <= piece) continue;
    const bool line_feed = plain[static_cast<size_t>(b) - 1] == u'\n';
    if (!unbroken) {
      // White space at the piece's end hangs past the line's end.
      int end = b;
      while (end > piece && uis_rt::wrap_space(plain[static_cast<size_t>(end) - 1])) --end;
      // Only ink has to fit, while full is what the line uses up. With 40 left, ink of 38 and a
      // space of 5, the piece stays and left becomes -3, so a next piece with ink goes to a new
      // line.
      const int ink = meter.width(piece, end);
      const int full = end < b ? ink + meter.width(end, b) : ink;
      if (left - ink >= 0) {
        left -= full;
      } else if (piece == line_start) {
        // Happens only to the first piece of the text or after a line feed, since a piece moved to
        // a new line below is already behind when the next one is tested. Until the next line feed
        // nothing more is measured.
        unbroken = true;
      } else {
        // A new line begins with this piece.
        out.append(plain, static_cast<size_t>(copied), static_cast<size_t>(piece - copied));
        copied = piece;
        // Turning the white space before the break into the line feed keeps the length, so the
        // runs still match. Without such a space a character is added and its place noted for the
        // runs. out can't be empty here, as piece lies beyond line_start.
        if (uis_rt::wrap_space(out.back()) && out.back() != u'\n') {
          out.back() = u'\n';
        } else {
          out.push_back(u'\n');
          inserted.push_back(piece);
        }
        line_start = piece;
        left = width - full;
      }
    }
    piece = b;
    if (line_feed) {
      line_start = b;
      left = width;
      unbroken = false;
    }
  }
  out.append(plain, static_cast<size_t>(copied), std::u16string::npos);
  std::vector<ui_text_run_t> runs = lines.runs();
  // Each inserted line feed joins the run of the character before it.
  size_t r = 0;
  int run_end = runs.empty() ? 0 : runs[0].length;
  for (int at : inserted) {
    while (r + 1 < runs.size() && run_end < at) run_end += runs[++r].length;
    // The noted places and run_end both count in plain, so earlier insertions don't shift the
    // search. With two runs of 5 and a break at 5, the first run grows to 6.
    if (!runs.empty()) runs[r].length += 1;
  }
  return uis_rt::written_back(out, std::move(runs), info, text_flags, path);
}

// Off the plain and HTML routes the text is measured as a single line. If it fits or can't be
// measured, it comes back whole; otherwise the elements before the limit are kept and a text
// element reaching the limit is cut with three dots.
WCHAR* _ui_rich_text_truncate(const WCHAR* text, const ui_text_info_t* info, int text_flags,
                              DBHandle font, int width) {
  if (text == nullptr) return nullptr;
  const Path path = uis_rt::path_of(text, info, text_flags);
  if (path == Path::html) return uis_rt::copy_text(text, std::char_traits<char16_t>::length(text));
  font = uis_rt::font_of(info, text_flags, font);
  if (path == Path::plain) return _ui_text_truncate(text, text_flags & 0xFFFF, font, width);
  Lines lines(text, info, text_flags, path);
  const std::u16string& plain = lines.plain();
  const int n = static_cast<int>(plain.size());
  const ui_text_info_t* line_info = lines.range(0, n);
  const int flags = text_flags | UI_TEXT_NO_OVERHANG;
  Elems e;
  if (e.make(plain.c_str(), line_info, flags, font) != 0 || e.size.cx <= width) {
    return path == Path::styled ? uis_rt::written_back(plain, lines.runs(), info, text_flags, path)
                                : uis_rt::copy_text(plain);
  }
  std::vector<int> before(static_cast<size_t>(e.count) + 1, 0);  // widths of the elements before
  for (int i = 0; i < e.count; ++i)
    before[static_cast<size_t>(i) + 1] = before[static_cast<size_t>(i)] + e.sizes[i].cx;
  // Looks for the last element that starts before the limit. Widths of 30, 40 and 50 start at 0,
  // 30 and 70, so a limit of 60 gives i = 1. A limit of 0 or less leaves i at -1 and the result
  // empty.
  int i = e.count - 1;
  while (i >= 0 && before[static_cast<size_t>(i)] >= width) --i;
  std::u16string cut;
  // An element of another kind isn't shortened: cut stays empty and the element is left out.
  if (i >= 0 && e.elems[i].kind == UI_ELEM_TEXT) {
    int room = width - before[static_cast<size_t>(i)];
    for (;;) {
      const std::u16string dotted = std::u16string(e.elems[i].text) + u"...";
      WCHAR* c = _ui_text_truncate(dotted.c_str(), flags & 0xFFFF,
                                   _ui_run_font(font, &e.elems[i].run), room);
      cut = c != nullptr ? c : u"";
      freemem(c);
      const bool bare = cut.empty() || cut == u"." || cut == u"..";
      // If nothing but dots is left, the text element before is tried, with its width added to the
      // room. With widths of 30 and 40 and a limit of 60, room goes from 30 to 60 as i drops from
      // 1 to 0.
      if (!bare || i == 0 || e.elems[i - 1].kind != UI_ELEM_TEXT) break;
      --i;
      room += e.sizes[i].cx;
    }
  }
  int source = 0;
  for (int k = 0; k < i; ++k) source += std::max(_ui_elem_source_length(&e.elems[k], line_info), 0);
  if (i < 0) source = 0;
  std::vector<ui_text_run_t> runs;
  if (!lines.runs().empty()) {
    uis_rt::slice_runs(lines.runs(), 0, source, &runs);
    // slice_runs gives a run of length 0 for an empty stretch; it is removed so that the run of
    // the cut comes first.
    if (source == 0) runs.clear();
    if (!cut.empty()) {
      // The cut text takes the run of its own element. Adding it may move the array and break the
      // links, which written_back sets again.
      runs.push_back(e.elems[i].run);
      runs.back().length = static_cast<int>(cut.size());
    }
  }
  return uis_rt::written_back(plain.substr(0, static_cast<size_t>(source)) + cut, std::move(runs),
                              info, text_flags, path);
}
