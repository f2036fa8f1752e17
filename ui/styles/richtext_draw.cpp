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

bool has_symbols(const ui_text_info_t* info) {
  return info->symbol_count > 0 && info->symbol_names != nullptr && info->symbol_images != nullptr;
}

}  // namespace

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
  for (size_t i = 0; i + 1 < out->size(); ++i) (*out)[i].next = &(*out)[i + 1];
  if (!out->empty()) out->back().next = nullptr;
}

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
  decor_.runs = nullptr;
  starts_.push_back(0);
  for (size_t i = 0; i < plain_.size(); ++i) {
    if (plain_[i] == u'\n') starts_.push_back(static_cast<int>(i + 1));
  }
}

const std::u16string& Lines::line(int i) {
  const int s = starts_[static_cast<size_t>(i)];
  const int e =
      i + 1 < count() ? starts_[static_cast<size_t>(i + 1)] - 1 : static_cast<int>(plain_.size());
  line_.assign(plain_, static_cast<size_t>(s), static_cast<size_t>(e - s));
  if (!line_.empty() && line_.back() == u'\r') line_.pop_back();
  range(s, static_cast<int>(line_.size()));
  return line_;
}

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

Elems::~Elems() {
  _ui_elems_free(&elems, capacity);
  freemem(sizes);
}

int Elems::make(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font) {
  if (_ui_text_to_elems(text, info, &elems, &count) != 0) return -1;
  capacity = count;
  if (_ui_elems_extent_list(elems, count, info, text_flags, font, &sizes) != 0) return -1;
  return _ui_elems_line_extent(elems, sizes, count, info, font, &size);
}

TabLayout::TabLayout(int text_flags, int count, const int* stops, int tab_width, DBHandle font)
    : count_(stops != nullptr && count > 0 ? count : 0), stops_(stops) {
  width_ = tab_width < 0 ? tab_width * std::max(_ui_font_char_width(font), 1) : tab_width;
  if ((text_flags & UI_TEXT_TAB_GAP) != 0) gap_ = std::abs(width_);
}

int TabLayout::start(int j, int end) const {
  if (gap_ >= 0) return end + gap_;
  if (count_ >= j) return stops_[j - 1];
  if (count_ > 0) return stops_[count_ - 1] + (j - count_) * std::abs(width_);
  if (width_ > 0) return j * width_;
  if (width_ < 0) return (end / -width_ + 1) * -width_;
  return end;
}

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
  if (fields > n + 1) return std::abs(w) * (fields - n - 1) + stop[n - 1] + last;
  const int end = stop[fields - 2] + last;
  return fields - 1 < n ? std::min(end, stop[fields - 1]) : end;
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
  const TabLayout tabs(text_flags, tab_count, tab_stops, tab_width, font);
  if (path == Path::html) {
    // One line; each field is a tree of its own.
    const std::u16string line(text);
    int x = 0, last = 0;
    const auto fields = uis_rt::fields_of(line);
    for (size_t f = 0; f < fields.size(); ++f) {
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
