// Measuring text from cached advances, truncating it with "...", and
// drawing it with underline and strikeout.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coreservices/textorigin.h"
#include "rtlcore/memmgr.h"
#include "text_internal.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/textutil.h"

namespace {

constexpr uint16_t kUnknown = 0xFFFF;

// The measures of one font: extents and overhangs in 1/16 pixel, the first
// 256 characters at once, the others in tables made on first need; the
// kerning pairs sorted by first and second character.
struct measures {
  uint16_t extent[256];
  uint16_t overhang[256];
  int16_t advance[256];  // extent - overhang once measured
  std::unique_ptr<uint16_t[]> big_extent;
  std::unique_ptr<uint16_t[]> big_overhang;
  bool kerning_decided = false;
  std::vector<ui_kerning_pair_t> kerning;
  int line_height = 0;
};

// The font measured last and its measures: most text is measured in the
// font of the text before it.
struct last_font {
  DBHandle font = DB_HANDLE_ERROR;
  measures* m = nullptr;
};
last_font g_last;

// The caches live as long as the program: the database's entries only
// point at them.
std::vector<std::unique_ptr<measures>>& all_measures() {
  static std::vector<std::unique_ptr<measures>> s;
  return s;
}

// ---- The no-graphics row ------------------------------------------------------------

int none_kerning(void* /*native*/, std::vector<ui_kerning_pair_t>* /*pairs*/) { return -1; }
int none_char_extent(void* /*native*/, uint32_t /*code_point*/, int* extent, int* double_extent) {
  *extent = 160;
  *double_extent = 320;
  return 0;
}
int none_draw(const WCHAR* text, int /*flags*/, DBHandle /*font*/, POINT /*position*/,
              SIZE /*size*/, int /*alignment*/, const ui_text_target_t* /*target*/) {
  return text != nullptr ? 0 : -1;
}
const ui_text_backend_t g_none_text = {none_kerning, none_char_extent, none_draw};

int refuse_kerning(void* /*native*/, std::vector<ui_kerning_pair_t>* /*pairs*/) { return -1; }
int refuse_char_extent(void* /*native*/, uint32_t /*code_point*/, int* /*extent*/,
                       int* /*double_extent*/) {
  return -1;
}
int refuse_draw(const WCHAR* /*text*/, int /*flags*/, DBHandle /*font*/, POINT /*position*/,
                SIZE /*size*/, int /*alignment*/, const ui_text_target_t* /*target*/) {
  return -1;
}
const ui_text_backend_t g_refusing_text = {refuse_kerning, refuse_char_extent, refuse_draw};

measures* measures_of(DBHandle font) {
  if (font == g_last.font && font != DB_HANDLE_ERROR) return g_last.m;
  UiFontMetrics* record = font != DB_HANDLE_ERROR ? _ui_krn_font_metrics_record(font) : nullptr;
  if (record == nullptr) return nullptr;
  if (record->height < 0 && _ui_font_get_metrics(font, nullptr, nullptr) != 0) return nullptr;
  if (record->back_end_data == nullptr) {
    auto m = std::make_unique<measures>();
    std::fill(std::begin(m->extent), std::end(m->extent), kUnknown);
    std::fill(std::begin(m->overhang), std::end(m->overhang), kUnknown);
    record->back_end_data = m.get();
    all_measures().push_back(std::move(m));
  }
  auto* m = static_cast<measures*>(record->back_end_data);
  if (!m->kerning_decided) {
    m->kerning_decided = true;
    if (ui_text_backend().kerning(_ui_font_native(font), &m->kerning) != 0) m->kerning.clear();
  }
  m->line_height = record->height;
  g_last = {font, m};
  return m;
}

int kerning_of(const measures& m, WCHAR first, WCHAR second) {
  if (m.kerning.empty()) return 0;
  const auto it =
      std::lower_bound(m.kerning.begin(), m.kerning.end(), std::make_pair(first, second),
                       [](const ui_kerning_pair_t& p, const std::pair<WCHAR, WCHAR>& k) {
                         return p.first != k.first ? p.first < k.first : p.second < k.second;
                       });
  return it != m.kerning.end() && it->first == first && it->second == second ? it->amount : 0;
}

bool is_zero_width(uint32_t c) {
  return (c >= 7 && c <= 13) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E);
}

// Extent and overhang of one code point from the back end.
void measure_char(DBHandle font, const measures& m, uint32_t c, int* extent, int* overhang) {
  *extent = 0;
  *overhang = 0;
  if (is_zero_width(c)) return;
  int e = 0, twice = 0;
  if (ui_text_backend().char_extent(_ui_font_native(font), c, &e, &twice) != 0) return;
  e = std::max(e, 0);
  const int self_kerning =
      c <= 0xFFFF ? kerning_of(m, static_cast<WCHAR>(c), static_cast<WCHAR>(c)) : 0;
  *extent = e;
  *overhang = std::max(0, 2 * e - (twice - self_kerning));
}

// The cached extent and overhang of a character of the text.
void char_measures(DBHandle font, measures& m, WCHAR c, int* extent, int* overhang) {
  uint16_t* ext = nullptr;
  uint16_t* over = nullptr;
  if (c < 256) {
    ext = &m.extent[c];
    over = &m.overhang[c];
  } else {
    if (!m.big_extent) {
      m.big_extent.reset(new uint16_t[65536]);
      m.big_overhang.reset(new uint16_t[65536]);
      std::fill(m.big_extent.get(), m.big_extent.get() + 65536, kUnknown);
      std::fill(m.big_overhang.get(), m.big_overhang.get() + 65536, kUnknown);
    }
    ext = &m.big_extent[c];
    over = &m.big_overhang[c];
  }
  if (*ext == kUnknown) {
    int e = 0, o = 0;
    measure_char(font, m, c, &e, &o);
    *ext = static_cast<uint16_t>(std::min(e, 0xFFFE));
    *over = static_cast<uint16_t>(std::min(o, 0xFFFE));
    if (c < 256) m.advance[c] = static_cast<int16_t>(*ext - *over);
  }
  *extent = *ext;
  *overhang = *over;
}

// The width of one line in 1/16 pixel, without the last character's
// overhang, which goes to *last_overhang.
long line_advances(DBHandle font, measures& m, const WCHAR* line, size_t n, int* last_overhang) {
  long sum = 0;
  WCHAR previous = 0;
  *last_overhang = 0;
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = line[i];
    int e = 0, o = 0;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
      const uint32_t cp =
          0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (line[i + 1] - 0xDC00);
      measure_char(font, m, cp, &e, &o);
      ++i;
      previous = 0;
    } else {
      char_measures(font, m, c, &e, &o);
      if (previous != 0) sum += kerning_of(m, previous, c);
      previous = c;
    }
    sum += e - o;
    *last_overhang = o;
  }
  return sum;
}

}  // namespace

void uint_text_forget_fonts() { g_last = {}; }

const ui_text_backend_t& ui_text_backend() {
  switch (_ui_display_type()) {
    case 0: return g_none_text;
    case 2: return g_uint_text_backend;
    default: return g_refusing_text;
  }
}

int _ui_text_extent(const WCHAR* text, int length, int flags, DBHandle font, SIZE* size) {
  if (size != nullptr) *size = SIZE{0, 0};
  if (text == nullptr || size == nullptr) return 0;
  text = text_origin_strip(text);
  // The text ends at its terminator or after length characters.
  size_t n = length < 0 || length == UI_TEXT_ALL ? SIZE_MAX : static_cast<size_t>(length);
  if (n == 0 || text[0] == 0) return 0;
  measures* m = measures_of(font);
  if (m == nullptr) return 0;
  const WCHAR* t = text;
  if ((flags & UI_TEXT_MNEMONIC) != 0) {
    size_t k = 0;
    while (k < n && text[k] != 0) ++k;
    t = _ui_text_strip_mnemonic(text, static_cast<int>(k), nullptr, nullptr);
    n = SIZE_MAX;
  }
  // One pass: characters of the first 256 already measured take their
  // advance from the table while the font has no kerning to apply.
  const bool plain = m->kerning.empty();
  const bool overhang = (flags & UI_TEXT_NO_OVERHANG) == 0;
  long widest = 0, sum = 0;
  int lines = 1, last_overhang = 0;
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = t[i];
    if (c == 0) break;
    if (c == '\n') {
      widest = std::max(widest, sum + (overhang ? last_overhang : 0));
      sum = 0;
      last_overhang = 0;
      ++lines;
      continue;
    }
    if (plain && c < 256 && m->extent[c] != kUnknown) {
      sum += m->advance[c];
      last_overhang = m->overhang[c];
      continue;
    }
    // Anything else: the rest of the line the careful way.
    size_t end = i;
    while (end < n && t[end] != 0 && t[end] != '\n') ++end;
    sum += line_advances(font, *m, t + i, end - i, &last_overhang);
    i = end - 1;
  }
  widest = std::max(widest, sum + (overhang ? last_overhang : 0));
  size->cx = static_cast<LONG>(widest >> 4);
  size->cy = lines * m->line_height;
  return 0;
}

int _ui_text_width(const WCHAR* text, int length, int flags, DBHandle font) {
  SIZE s{};
  if (_ui_text_extent(text, length, flags, font, &s) != 0) return -1;
  return s.cx;
}

WCHAR* _ui_text_truncate(const WCHAR* text, int flags, DBHandle font, int width) {
  auto copy_of = [](const WCHAR* t, size_t n, const WCHAR* tail) {
    size_t tail_n = 0;
    while (tail != nullptr && tail[tail_n] != 0) ++tail_n;
    auto* out = static_cast<WCHAR*>(getmem_null((n + tail_n + 1) * sizeof(WCHAR)));
    if (out == nullptr) return out;
    std::memcpy(out, t, n * sizeof(WCHAR));
    if (tail_n != 0) std::memcpy(out + n, tail, tail_n * sizeof(WCHAR));
    out[n + tail_n] = 0;
    return out;
  };
  if (text == nullptr) return nullptr;
  text = text_origin_strip(text);
  size_t n = 0;
  while (text[n] != 0) ++n;
  if (_ui_text_width(text, UI_TEXT_ALL, flags, font) <= width) return copy_of(text, n, nullptr);
  const int dots = _ui_text_width(u"...", UI_TEXT_ALL, 0, font);
  if (dots > width) {
    // As many dots as fit, or nothing.
    if (_ui_text_width(u"..", UI_TEXT_ALL, 0, font) <= width) return copy_of(u"..", 2, nullptr);
    if (_ui_text_width(u".", UI_TEXT_ALL, 0, font) <= width) return copy_of(u".", 1, nullptr);
    return copy_of(text, 0, nullptr);
  }
  measures* m = measures_of(font);
  if (m == nullptr) return copy_of(text, 0, nullptr);
  const long room = static_cast<long>(width - dots) << 4;
  long sum = 0;
  size_t taken = 0;
  WCHAR previous = 0;
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = text[i];
    if (c == '&' && (flags & UI_TEXT_MNEMONIC) != 0) continue;
    int e = 0, o = 0;
    char_measures(font, *m, c, &e, &o);
    long next = sum + (e - o) + (previous != 0 ? kerning_of(*m, previous, c) : 0);
    if (next + kerning_of(*m, c, '.') > room) break;
    sum = next;
    previous = c;
    taken = i + 1;
  }
  return copy_of(text, taken, u"...");
}

int _ui_text_draw(const WCHAR* text, int flags, DBHandle font, POINT position, SIZE size,
                  int alignment, const ui_gc_t* gc) {
  if (text == nullptr || gc == nullptr || gc->dc == nullptr) return -1;
  const ui_text_target_t context{gc->dc, GetROP2(gc->dc), gc->depth, GetTextColor(gc->dc),
                                 GetBkColor(gc->dc)};
  const ui_text_target_t* target = &context;
  text = text_origin_strip(text);
  WCHAR* visual = nullptr;
  if (_ui_bidi_to_visual(text, flags, &visual) == 1) {
    flags |= UI_TEXT_VISUAL;
    text = visual;
  }
  if ((flags & UI_TEXT_RTL) != 0) position.x -= size.cx;
  const int result = ui_text_backend().draw(text, flags, font, position, size, alignment, target);
  if ((flags & (UI_TEXT_UNDERLINE | UI_TEXT_STRIKEOUT)) != 0) {
    HBRUSH brush = CreateSolidBrush(target->foreground);
    if ((flags & UI_TEXT_UNDERLINE) != 0) {
      const int y = position.y + _ui_font_ascent(font) + 1;
      const RECT r{position.x, y, position.x + size.cx, y + 1};
      FillRect(target->dc, &r, brush);
    }
    if ((flags & UI_TEXT_STRIKEOUT) != 0) {
      const int y = position.y + _ui_font_height(font) / 2;
      const RECT r{position.x, y, position.x + size.cx, y + 1};
      FillRect(target->dc, &r, brush);
    }
    DeleteObject(brush);
  }
  freemem(visual);
  return result;
}

// ---- Tabbed text -------------------------------------------------------------------

namespace {

// Where the cells of one line start, in pixels from the line's start.
class tab_stops {
 public:
  tab_stops(int flags, int count, const int* positions, int tab_width, DBHandle font)
      : count_(positions != nullptr ? count : 0), positions_(positions) {
    step_ = tab_width < 0 ? tab_width * std::max(_ui_font_char_width(font), 1) : tab_width;
    gap_ = (flags & UI_TEXT_TAB_GAP) != 0 ? std::abs(step_) : -1;
  }
  // The start of cell i > 0 after a previous cell ending at end.
  int start(int i, int end) const {
    if (gap_ >= 0) return end + gap_;
    if (count_ > 0 && i <= count_) return positions_[i - 1];
    // Beyond the last position every further cell is one step on; the
    // magnitude, so that a step in character widths never goes back.
    if (count_ > 0) return positions_[count_ - 1] + (i - count_) * std::abs(step_);
    if (step_ < 0) return (end / -step_ + 1) * -step_;
    if (step_ > 0) return i * step_;
    return end;
  }
  int gap() const { return gap_ > 0 ? gap_ : 0; }

 private:
  int count_;
  const int* positions_;
  int step_ = 0;
  int gap_ = -1;
};

std::vector<std::u16string> cells_of(const WCHAR* line, size_t n) {
  std::vector<std::u16string> cells;
  size_t from = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && line[i] != '\t') continue;
    cells.emplace_back(line + from, i - from);
    from = i + 1;
  }
  return cells;
}

}  // namespace

int _ui_text_tabbed_extent(const WCHAR* text, int flags, int count, const int* positions,
                           int tab_width, DBHandle font, SIZE* size) {
  if (size != nullptr) *size = SIZE{0, 0};
  if (text == nullptr || size == nullptr) return 0;
  text = text_origin_strip(text);
  size_t n = 0;
  bool tabs = false, lines = false;
  for (; text[n] != 0; ++n) {
    tabs = tabs || text[n] == '\t';
    lines = lines || text[n] == '\n';
  }
  if (n == 0) return 0;
  const int cell_flags = flags & ~(UI_TEXT_RTL | UI_TEXT_TAB_GAP);
  if (!tabs && !lines && text_origin_strip(text) == text) {
    // One line of one cell, the common case: measured where it stands.
    return _ui_text_extent(text, static_cast<int>(n), cell_flags, font, size);
  }
  int widest = 0, height = 0;
  // The stops ask the font: once, and only for a text with tabs.
  std::optional<tab_stops> stops;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\n') continue;
    const WCHAR* line = text + start;
    if (!tabs && i > start && text_origin_strip(line) == line) {
      // A line of one cell, the same way.
      SIZE cell{};
      _ui_text_extent(line, static_cast<int>(i - start), cell_flags, font, &cell);
      widest = std::max<int>(widest, cell.cx);
      height += cell.cy;
      start = i + 1;
      continue;
    }
    if (!stops) stops.emplace(flags, count, positions, tab_width, font);
    const std::vector<std::u16string> cells = cells_of(line, i - start);
    int cell_start = 0, end = 0, line_height = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) cell_start = stops->start(static_cast<int>(c), end);
      SIZE cell{};
      _ui_text_extent(cells[c].c_str(), UI_TEXT_ALL, cell_flags, font, &cell);
      end = cell_start + cell.cx;
      line_height = std::max<int>(line_height, cells[c].empty() ? _ui_font_height(font) : cell.cy);
    }
    widest = std::max(widest, end);
    height += line_height;
    start = i + 1;
  }
  size->cx = widest;
  size->cy = height;
  return 0;
}

int _ui_text_draw_tabbed(const WCHAR* text, int flags, int count, const int* positions,
                         int tab_width, DBHandle font, POINT position, int alignment,
                         const ui_gc_t* gc) {
  if (text == nullptr || gc == nullptr || gc->dc == nullptr) return -1;
  text = text_origin_strip(text);
  size_t n = 0;
  bool lines = false;
  for (; text[n] != 0; ++n) lines = lines || text[n] == '\n';
  if (lines) {
    SIZE whole{};
    _ui_text_extent(text, UI_TEXT_ALL, flags, font, &whole);
    return _ui_text_draw(text, flags, font, position, whole, alignment, gc);
  }
  const tab_stops stops(flags, count, positions, tab_width, font);
  const std::vector<std::u16string> cells = cells_of(text, n);
  const int cell_flags = flags & ~UI_TEXT_TAB_GAP;
  const bool rtl = (flags & UI_TEXT_RTL) != 0;
  // The cells' starts first: a cell's room ends where the next one starts.
  std::vector<int> starts(cells.size(), 0);
  int end = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) starts[c] = stops.start(static_cast<int>(c), end);
    end =
        starts[c] + _ui_text_width(cells[c].c_str(), UI_TEXT_ALL, cell_flags & ~UI_TEXT_RTL, font);
  }
  int result = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    const bool last = c + 1 == cells.size();
    const int piece_flags = last ? cell_flags : cell_flags | UI_TEXT_NO_OVERHANG;
    const int room = last ? -1 : starts[c + 1] - starts[c] - stops.gap();
    std::u16string left = cells[c], right;
    if (const size_t b = left.find(u'\b'); b != std::u16string::npos) {
      right = left.substr(b + 1);
      left.resize(b);
    }
    auto draw_at = [&](std::u16string piece, int offset, int available) {
      if (available >= 0 && _ui_text_width(piece.c_str(), UI_TEXT_ALL, piece_flags & ~UI_TEXT_RTL,
                                           font) > available) {
        WCHAR* cut = _ui_text_truncate(piece.c_str(), piece_flags & ~UI_TEXT_RTL, font, available);
        piece = cut != nullptr ? cut : u"";
        freemem(cut);
      }
      SIZE size{};
      _ui_text_extent(piece.c_str(), UI_TEXT_ALL, piece_flags, font, &size);
      const POINT at{rtl ? position.x - offset : position.x + offset, position.y};
      result = _ui_text_draw(piece.c_str(), piece_flags, font, at, size, 0, gc);
      return size.cx;
    };
    draw_at(left, starts[c], room);
    if (!right.empty()) {
      // Set against the next cell's start (the end of the line for the last).
      const int edge = last ? end : starts[c + 1] - stops.gap();
      const int w = _ui_text_width(right.c_str(), UI_TEXT_ALL, piece_flags & ~UI_TEXT_RTL, font);
      draw_at(right, std::max(starts[c], edge - w), room);
    }
  }
  return result;
}
