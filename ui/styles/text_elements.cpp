// A line of rich text cut into elements: plain stretches in their runs'
// styles, images of image runs and of symbol tokens, value tokens and
// keywords; and the caret moved out of tokens and image names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intl/utf8.h"
#include "plat/gdi.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace {

size_t elem_wlen(const WCHAR* t) {
  size_t n = 0;
  while (t[n] != 0) ++n;
  return n;
}

WCHAR* elem_wdup(const WCHAR* s, size_t n) {
  auto* out = static_cast<WCHAR*>(getmem((n + 1) * sizeof(WCHAR)));
  std::memcpy(out, s, n * sizeof(WCHAR));
  out[n] = 0;
  return out;
}

bool has_symbols(const ui_text_info_t& info) {
  return info.symbol_count > 0 && info.symbol_names != nullptr && info.symbol_images != nullptr;
}
bool has_decor_features(const ui_text_info_t& info) {
  const ui_text_decor_t* d = info.decor;
  return d != nullptr && (d->value_char != 0 || d->keyword_count > 0 || d->runs != nullptr);
}

// The symbol a token names (exact, case-sensitive), or -1.
int symbol_index(const ui_text_info_t& info, const WCHAR* s, size_t n) {
  if (!has_symbols(info)) return -1;
  std::string narrow;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 0x80) return -1;
    narrow += static_cast<char>(s[i]);
  }
  for (int i = 0; i < info.symbol_count; ++i) {
    if (info.symbol_names[i] != nullptr && narrow == info.symbol_names[i]) return i;
  }
  return -1;
}

bool elem_same_style(const ui_text_run_t& a, const ui_text_run_t& b) {
  return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags &&
         std::memcmp(a.user, b.user, sizeof a.user) == 0;
}

// Follows the runs along the text: the run of any position at or after the
// last one asked for.
class RunCursor {
 public:
  explicit RunCursor(const ui_text_run_t* runs) : run_(runs) {}
  const ui_text_run_t* at(size_t pos) {
    while (run_->length > 0 && run_->next != nullptr && pos >= start_ + static_cast<size_t>(run_->length)) {
      start_ += static_cast<size_t>(run_->length);
      run_ = run_->next;
    }
    return run_;
  }
  // Where the run of pos ends (SIZE_MAX for the rest of the text).
  size_t end(size_t pos) {
    at(pos);
    return run_->length > 0 && run_->next != nullptr ? start_ + static_cast<size_t>(run_->length) : SIZE_MAX;
  }

 private:
  const ui_text_run_t* run_;
  size_t start_ = 0;
};

class Builder {
 public:
  Builder(const WCHAR* text, const ui_text_info_t& info, const ui_text_run_t* runs)
      : text_(text), info_(info), cursor_(runs) {}

  void plain(size_t from, size_t to) {
    const ui_text_decor_t* d = info_.decor;
    if (d == nullptr || d->keyword_count <= 0 || d->keywords == nullptr) {
      span(from, to);
      return;
    }
    size_t rest = from;
    size_t i = from;
    while (i < to) {
      if (delimiter(text_[i])) {
        ++i;
        continue;
      }
      size_t e = i;
      while (e < to && !delimiter(text_[e])) ++e;
      const int k = keyword(i, e - i);
      if (k >= 0) {
        span(rest, i);
        ui_text_elem_t el{};
        el.kind = UI_ELEM_KEYWORD;
        el.index = k;
        el.run = *cursor_.at(i);
        elems_.push_back(el);
        rest = e;
      }
      i = e;
    }
    span(rest, to);
  }

  void token(size_t start, size_t end, int kind, int index) {
    ui_text_elem_t el{};
    el.kind = kind;
    el.index = index;
    if (kind == UI_ELEM_VALUE) el.text = elem_wdup(text_ + start + 1, end - start - 1);
    el.run = *cursor_.at(start);
    elems_.push_back(el);
  }

  std::vector<ui_text_elem_t>& elems() { return elems_; }

 private:
  bool delimiter(WCHAR c) const {
    if (c < 128) return info_.decor->delimiters[c] != 0;
    return btk_iswspace(c) != 0;
  }

  int keyword(size_t at, size_t n) const {
    const ui_text_decor_t* d = info_.decor;
    for (int k = 0; k < d->keyword_count; ++k) {
      const WCHAR* kw = d->keywords[k];
      if (kw != nullptr && elem_wlen(kw) == n && std::memcmp(kw, text_ + at, n * sizeof(WCHAR)) == 0) return k;
    }
    return -1;
  }

  // Plain text cut where runs end.
  void span(size_t from, size_t to) {
    size_t i = from;
    while (i < to) {
      const ui_text_run_t* run = cursor_.at(i);
      const size_t run_end = cursor_.end(i);
      const size_t e = run_end < to ? run_end : to;
      if ((run->flags & UI_RUN_IMAGE) != 0) {
        image(i, e, *run);
      } else if (!elems_.empty() && elems_.back().kind == UI_ELEM_TEXT && elem_same_style(elems_.back().run, *run)) {
        std::u16string joined = elems_.back().text;
        joined.append(text_ + i, e - i);
        freemem(elems_.back().text);
        elems_.back().text = elem_wdup(joined.data(), joined.size());
      } else {
        ui_text_elem_t el{};
        el.kind = UI_ELEM_TEXT;
        el.text = elem_wdup(text_ + i, e - i);
        el.run = *run;
        elems_.push_back(el);
      }
      i = e;
    }
  }

  void image(size_t from, size_t to, const ui_text_run_t& run) {
    std::u16string name;
    for (size_t i = from; i < to; ++i) {
      if (text_[i] == u'\\' && i + 1 < to && text_[i + 1] == u'~') {
        name.push_back(u' ');
        ++i;
      } else {
        name.push_back(text_[i]);
      }
    }
    ui_text_elem_t el{};
    el.kind = UI_ELEM_IMAGE;
    el.index = -1;
    char* native = btk_wide_to_native_dup(name.c_str());
    el.image = native != nullptr ? native : static_cast<char*>(getmem(1));
    if (native == nullptr) el.image[0] = '\0';
    el.run = run;
    _ui_image_load_row(el.image, 0);
    elems_.push_back(el);
  }

  const WCHAR* text_;
  const ui_text_info_t& info_;
  RunCursor cursor_;
  std::vector<ui_text_elem_t> elems_;
};

}  // namespace

int _ui_text_to_elems(const WCHAR* text, const ui_text_info_t* info, ui_text_elem_t** elems, int* count) {
  if (elems != nullptr) *elems = nullptr;
  if (count != nullptr) *count = 0;
  if (text == nullptr || elems == nullptr || count == nullptr) return -1;
  const size_t n = elem_wlen(text);
  static const ui_text_run_t kPlain = ui_run_plain();
  std::vector<ui_text_elem_t> out;
  if (n == 0 || info == nullptr || (!has_decor_features(*info) && !has_symbols(*info))) {
    ui_text_elem_t el{};
    el.kind = UI_ELEM_TEXT;
    el.text = elem_wdup(text, n);
    el.run = kPlain;
    out.push_back(el);
  } else {
    const ui_text_run_t* runs = info->decor != nullptr && info->decor->runs != nullptr ? info->decor->runs : &kPlain;
    Builder b(text, *info, runs);
    const WCHAR ts = info->token_start;
    const WCHAR te = info->token_end;
    const WCHAR value = info->decor != nullptr ? info->decor->value_char : 0;
    size_t i = 0;
    while (i < n) {
      size_t s = i;
      while (s < n && (ts == 0 || text[s] != ts)) ++s;
      if (s > i) b.plain(i, s);
      if (s >= n) break;
      size_t e = s + 1;
      while (e < n && text[e] != te && text[e] != ts) ++e;
      if (e >= n) {
        b.plain(s, n);
        break;
      }
      if (text[e] == ts) {
        b.plain(s, e);
        i = e;
        continue;
      }
      const std::u16string_view body(text + s + 1, e - s - 1);
      if (value != 0 && body.find(value) != std::u16string_view::npos) {
        b.token(s, e, UI_ELEM_VALUE, -1);
      } else {
        const int sym = symbol_index(*info, body.data(), body.size());
        if (sym >= 0) b.token(s, e, UI_ELEM_IMAGE, sym);
        else b.plain(s, e + 1);
      }
      i = e + 1;
    }
    out.swap(b.elems());
  }
  if (out.empty()) return -1;
  for (ui_text_elem_t& el : out) {
    if (el.kind == UI_ELEM_TEXT && (el.run.flags & UI_RUN_CAPS) != 0) {
      for (WCHAR* c = el.text; *c != 0; ++c) *c = static_cast<WCHAR>(btk_towupper(*c));
    }
  }
  auto* array = static_cast<ui_text_elem_t*>(getmem(out.size() * sizeof(ui_text_elem_t)));
  std::memcpy(array, out.data(), out.size() * sizeof(ui_text_elem_t));
  *elems = array;
  *count = static_cast<int>(out.size());
  return 0;
}

void _ui_elems_free(ui_text_elem_t** elems, int count) {
  if (elems == nullptr || *elems == nullptr) return;
  for (int i = 0; i < count; ++i) {
    freemem((*elems)[i].text);
    freemem((*elems)[i].image);
  }
  freemem(*elems);
  *elems = nullptr;
}

int _ui_elem_source_length(const ui_text_elem_t* elem, const ui_text_info_t* info) {
  if (elem == nullptr) return -1;
  switch (elem->kind) {
    case UI_ELEM_TEXT: return elem->text != nullptr ? static_cast<int>(elem_wlen(elem->text)) : 0;
    case UI_ELEM_IMAGE:
      if (elem->image != nullptr) {
        // The name as the text holds it: a space stood for backslash-tilde.
        WCHAR* wide = btk_native_to_wide_dup(elem->image);
        int n = 0;
        for (const WCHAR* c = wide; c != nullptr && *c != 0; ++c) n += *c == u' ' ? 2 : 1;
        freemem(wide);
        return n;
      }
      if (info == nullptr || info->symbol_names == nullptr || elem->index < 0 || elem->index >= info->symbol_count) {
        return -1;
      }
      return static_cast<int>(std::strlen(info->symbol_names[elem->index])) + 2;
    case UI_ELEM_VALUE: return elem->text != nullptr ? static_cast<int>(elem_wlen(elem->text)) + 2 : 2;
    case UI_ELEM_KEYWORD:
      if (info == nullptr || info->decor == nullptr || elem->index < 0 || elem->index >= info->decor->keyword_count) {
        return -1;
      }
      return static_cast<int>(elem_wlen(info->decor->keywords[elem->index]));
    default: return -1;
  }
}

int _ui_text_skip_token(const WCHAR* text, ui_text_info_t* info, int forward) {
  if (text == nullptr || info == nullptr) return 0;
  const int n = static_cast<int>(elem_wlen(text));
  int caret = info->caret < 0 ? 0 : info->caret > n ? n : info->caret;
  if (caret > 0 && caret < n && text[caret - 1] >= 0xD800 && text[caret - 1] < 0xDC00 && text[caret] >= 0xDC00 &&
      text[caret] < 0xE000) {
    caret += forward != 0 ? 1 : -1;
  }
  const ui_text_decor_t* d = info->decor;
  const WCHAR value = d != nullptr ? d->value_char : 0;
  if (info->token_start != 0 && (value != 0 || has_symbols(*info))) {
    int end = caret;
    while (end < n && text[end] != info->token_end) ++end;
    int start = -1;
    for (int k = caret - 1; k >= 0; --k) {
      if (text[k] == info->token_start) {
        start = k;
        break;
      }
      if (text[k] == info->token_end) break;
    }
    if (start >= 0 && end < n) {
      const std::u16string_view body(text + start + 1, static_cast<size_t>(end - start - 1));
      const bool token = (value != 0 && body.find(value) != std::u16string_view::npos) ||
                         symbol_index(*info, body.data(), body.size()) >= 0;
      if (token && body.find(info->token_start) == std::u16string_view::npos) caret = forward != 0 ? end + 1 : start;
    }
  }
  if (d != nullptr && d->runs != nullptr) {
    int pos = 0;
    for (const ui_text_run_t* r = d->runs; r != nullptr; r = r->next) {
      const int len = r->length > 0 ? r->length : n - pos;
      if (caret > pos && caret < pos + len && (r->flags & UI_RUN_IMAGE) != 0) {
        caret = forward != 0 ? pos + len : pos;
        break;
      }
      pos += len;
      if (pos >= n) break;
    }
  }
  info->caret = caret;
  return 0;
}

char* _ui_wstr_to_native_scratch(const WCHAR* text, int count) {
  if (text == nullptr || count < 0) return nullptr;
  const size_t n = static_cast<size_t>(count);
  char* out = _ui_scratch_str(3 * n + 1);
  if (out == nullptr) return nullptr;
  if (n == 1 && text[0] < 256) {
    out[0] = static_cast<char>(text[0]);
    out[1] = '\0';
    return out;
  }
  int used = 0;
  if (btk_wide_to_native(out, static_cast<int>(3 * n + 1), &used, text, count) != 0) used = 0;
  out[used] = '\0';
  return out;
}

// ---- Measuring -----------------------------------------------------------------------------

DBHandle _ui_run_font(DBHandle font, const ui_text_run_t* run) {
  if (run == nullptr || (run->flags & (UI_RUN_BOLD | UI_RUN_ITALIC | UI_RUN_SUPER | UI_RUN_SUB)) == 0) return font;
  const char* name = nullptr;
  int style = 0;
  double size = 0;
  if (_ui_font_get_info(font, &name, &style, &size) != 0) return font;
  const std::string face = name != nullptr ? name : "";
  if ((run->flags & UI_RUN_BOLD) != 0) style |= 8;
  if ((run->flags & UI_RUN_ITALIC) != 0) style |= 4;
  if ((run->flags & (UI_RUN_SUPER | UI_RUN_SUB)) != 0) size *= 0.7;
  const DBHandle derived = _ui_font_derive(font, face.c_str(), style, size);
  return derived != DB_HANDLE_ERROR ? derived : font;
}

int _ui_run_text_extent(const WCHAR* text, int length, const ui_text_run_t* run, int text_flags, DBHandle font,
                        int style, int part, SIZE* size) {
  if (size == nullptr) return -1;
  *size = SIZE{0, 0};
  if (text == nullptr) return -1;
  const int n = length < 0 ? static_cast<int>(elem_wlen(text)) : length;
  const auto measure = [&](const WCHAR* t, int count, DBHandle f, SIZE* out) {
    if (part != -1) {
      int wh[2] = {0, 0};
      if (_ui_style_measure_text(style, part, f, t, count, text_flags, wh) != 0) return -1;
      *out = SIZE{wh[0], wh[1]};
      return 0;
    }
    return _ui_text_extent(t, count, text_flags, f, out);
  };
  int full_height = -1;
  if (run != nullptr && (run->flags & (UI_RUN_SUPER | UI_RUN_SUB)) != 0) {
    ui_text_run_t plain = *run;
    plain.flags &= ~(UI_RUN_SUPER | UI_RUN_SUB);
    SIZE m{};
    if (measure(n > 0 ? u"M" : u"", n > 0 ? 1 : 0, _ui_run_font(font, &plain), &m) == 0) full_height = m.cy;
  }
  SIZE s{};
  if (measure(text, n, _ui_run_font(font, run), &s) != 0) return -1;
  if (full_height >= 0) s.cy = full_height;
  *size = s;
  return 0;
}

int _ui_elem_image_size(const char* name, int style, int part, SIZE* size) {
  if (size == nullptr) return -1;
  *size = SIZE{0, 0};
  if (name == nullptr) return -1;
  if (part != -1) {
    int wh[2] = {0, 0};
    if (_ui_style_image_size(style, part, name, 0, wh) == 0) {
      *size = SIZE{wh[0], wh[1]};
      return 0;
    }
  }
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve(&ref) != 0) return -1;
  *size = SIZE{ref.width, ref.height};
  return 0;
}

int _ui_elem_extent(const ui_text_elem_t* elem, const ui_text_info_t* info, int text_flags, DBHandle font,
                    SIZE* size) {
  if (elem == nullptr || size == nullptr) return -1;
  const int style = info != nullptr ? info->style : 0;
  const int part = info != nullptr ? info->style_part : -1;
  switch (elem->kind) {
    case UI_ELEM_TEXT: return _ui_run_text_extent(elem->text, -1, &elem->run, text_flags, font, style, part, size);
    case UI_ELEM_IMAGE: {
      const char* name = elem->image;
      if (name == nullptr && info != nullptr && info->symbol_images != nullptr && elem->index >= 0 &&
          elem->index < info->symbol_count) {
        name = info->symbol_images[elem->index];
      }
      return _ui_elem_image_size(name, style, part, size);
    }
    case UI_ELEM_VALUE: {
      const WCHAR value = info != nullptr && info->decor != nullptr ? info->decor->value_char : 0;
      const WCHAR* t = elem->text;
      for (const WCHAR* c = elem->text; c != nullptr && *c != 0; ++c) {
        if (*c == value) {
          t = c + 1;
          break;
        }
      }
      return _ui_run_text_extent(t, -1, &elem->run, text_flags, font, style, part, size);
    }
    case UI_ELEM_KEYWORD:
      if (info == nullptr || info->decor == nullptr || elem->index < 0 || elem->index >= info->decor->keyword_count) {
        *size = SIZE{0, 0};
        return -1;
      }
      return _ui_run_text_extent(info->decor->keywords[elem->index], -1, &elem->run, text_flags, font, style, part,
                                 size);
    default: *size = SIZE{0, 0}; return -1;
  }
}

int _ui_elems_extent_list(const ui_text_elem_t* elems, int count, const ui_text_info_t* info, int text_flags,
                          DBHandle font, SIZE** sizes) {
  if (sizes == nullptr) return -1;
  *sizes = nullptr;
  if (elems == nullptr || count <= 0) return -1;
  auto* out = static_cast<SIZE*>(getmem(static_cast<size_t>(count) * sizeof(SIZE)));
  for (int i = 0; i < count; ++i) {
    _ui_elem_extent(&elems[i], info, text_flags | (i + 1 < count ? UI_TEXT_NO_OVERHANG : 0), font, &out[i]);
  }
  *sizes = out;
  return 0;
}

namespace {

// The height of "M" in the decoration's first run, so that lines without
// text keep a text line's height.
int text_line_height(const ui_text_info_t* info, DBHandle font) {
  static const ui_text_run_t kPlain = ui_run_plain();
  const ui_text_run_t* run = info != nullptr && info->decor != nullptr && info->decor->runs != nullptr
                                 ? info->decor->runs
                                 : &kPlain;
  SIZE m{};
  _ui_run_text_extent(u"M", 1, run, 0, font, info != nullptr ? info->style : 0,
                      info != nullptr ? info->style_part : -1, &m);
  return m.cy;
}

int line_of(const ui_text_elem_t* elems, const SIZE* sizes, int count, const ui_text_info_t* info, DBHandle font,
            SIZE* size) {
  SIZE s{0, 0};
  bool text = false;
  for (int i = 0; i < count; ++i) {
    s.cx += sizes[i].cx;
    if (sizes[i].cy > s.cy) s.cy = sizes[i].cy;
    if (elems[i].kind != UI_ELEM_IMAGE) text = true;
  }
  if (!text) {
    const int m = text_line_height(info, font);
    if (m > s.cy) s.cy = m;
  }
  *size = s;
  return 0;
}

}  // namespace

int _ui_elems_line_extent(const ui_text_elem_t* elems, const SIZE* sizes, int count, const ui_text_info_t* info,
                          DBHandle font, SIZE* size) {
  if (size == nullptr || (count > 0 && (elems == nullptr || sizes == nullptr))) return -1;
  return line_of(elems, sizes, count < 0 ? 0 : count, info, font, size);
}

int _ui_elems_measure(const ui_text_elem_t* elems, int count, const ui_text_info_t* info, int text_flags,
                      DBHandle font, SIZE* size) {
  if (size == nullptr || (count > 0 && elems == nullptr)) return -1;
  std::vector<SIZE> sizes(static_cast<size_t>(count < 0 ? 0 : count));
  for (int i = 0; i < count; ++i) {
    _ui_elem_extent(&elems[i], info, text_flags | (i + 1 < count ? UI_TEXT_NO_OVERHANG : 0), font, &sizes[i]);
  }
  return line_of(elems, sizes.data(), count < 0 ? 0 : count, info, font, size);
}

int _ui_elems_truncate(ui_text_elem_t* elems, SIZE* sizes, int* count, const ui_text_info_t* info, int text_flags,
                       DBHandle font, int width) {
  if (elems == nullptr || sizes == nullptr || count == nullptr) return -1;
  const auto drop_from = [&](int k) {
    for (int i = k; i < *count; ++i) {
      freemem(elems[i].text);
      freemem(elems[i].image);
      elems[i].text = nullptr;
      elems[i].image = nullptr;
    }
    *count = k;
  };
  if (width < 0) {
    drop_from(0);
    return 0;
  }
  int x = 0;
  for (int i = 0; i < *count; ++i) {
    if (x + sizes[i].cx <= width) {
      x += sizes[i].cx;
      continue;
    }
    ui_text_elem_t& e = elems[i];
    const int room = width - x;
    const WCHAR* source = e.text;
    if (e.kind != UI_ELEM_TEXT) source = u"...";
    WCHAR* cut = _ui_text_truncate(source, text_flags, _ui_run_font(font, &e.run), room);
    freemem(e.text);
    freemem(e.image);
    e.image = nullptr;
    e.text = cut;
    e.kind = UI_ELEM_TEXT;
    e.index = -1;
    sizes[i].cx = room;
    drop_from(i + 1);
    (void)info;
    return 0;
  }
  return 0;
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {

struct DrawBox {
  int x, y, width, height;
};

bool meets(const DrawBox& b, const ui_rect_t* visible) {
  if (visible == nullptr) return true;
  return b.x < visible->x + visible->width && visible->x < b.x + b.width && b.y < visible->y + visible->height &&
         visible->y < b.y + b.height;
}

// A text's characters in reverse order, a surrogate pair kept whole.
std::u16string right_to_left(const WCHAR* text) {
  std::u16string out;
  size_t n = 0;
  while (text[n] != 0) ++n;
  out.reserve(n);
  for (size_t i = n; i > 0;) {
    --i;
    if (i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00) {
      out += text[i - 1];
      out += text[i];
      --i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A run's background under its box and its foreground set; answers the
// foreground it replaced.
COLORREF run_colours(const ui_text_run_t& run, const DrawBox& box, ui_gc_t* gc) {
  const COLORREF before = _ui_gr_get_foreground(gc);
  if (run.background != -1) {
    _ui_gr_set_foreground(gc, run.background);
    _ui_gr_fill_rectangle(gc, 0, box.x, box.y, box.width, box.height);
    _ui_gr_set_foreground_rgb(gc, before);
  }
  if (run.foreground != -1) _ui_gr_set_foreground(gc, run.foreground);
  return before;
}

// Text in a run's style: background, colour, lines, raised or lowered.
int draw_text(const WCHAR* text, const ui_text_run_t& run, const ui_text_info_t* info, int text_flags,
              DBHandle font, const DrawBox& box, ui_gc_t* gc) {
  const COLORREF before = run_colours(run, box, gc);
  int flags = text_flags & ~UI_TEXT_RTL;
  // Right to left an element holds its characters from the right edge on
  // (the line's order already settled): laid out left to right as they
  // stand, reversed, with no second reordering.
  std::u16string leftwards;
  if ((text_flags & UI_TEXT_RTL) != 0) {
    leftwards = right_to_left(text);
    text = leftwards.c_str();
    flags |= UI_TEXT_VISUAL;
  }
  if ((run.flags & UI_RUN_UNDERLINE) != 0) flags |= UI_TEXT_UNDERLINE;
  if ((run.flags & UI_RUN_STRIKE) != 0) flags |= UI_TEXT_STRIKEOUT;
  const DBHandle f = _ui_run_font(font, &run);
  int y = box.y;
  if ((run.flags & UI_RUN_SUB) != 0) y = box.y + box.height - _ui_font_height(f);
  const int part = info != nullptr ? info->style_part : -1;
  const auto once = [&](int x) {
    if (part != -1) {
      const ui_rect_t r{x, y, box.width, box.height};
      return _ui_style_draw_label(gc, info->style, part, info->style_state, f, text,
                                  flags | (run.foreground != -1 ? 0x10000 : 0), &r);
    }
    return _ui_text_draw(text, flags, f, POINT{x, y}, SIZE{box.width, box.height}, 0, gc);
  };
  int result = once(box.x);
  // A face without a bold cut: the text again, one pixel to the right.
  int style = 0;
  if ((run.flags & UI_RUN_BOLD) != 0 && _ui_font_get_info(f, nullptr, &style, nullptr) == 0 && (style & 8) == 0) {
    result = once(box.x + 1);
  }
  _ui_gr_set_foreground_rgb(gc, before);
  return result;
}

// An image by name in a run's colours: the background under it, the
// foreground for images drawn in the current colour.
int draw_image(const char* name, const ui_text_run_t& run, const DrawBox& box, ui_gc_t* gc) {
  const COLORREF before = run_colours(run, box, gc);
  ui_image_ref_t ref = _ui_image_ref(name);
  ref.x = box.x;
  ref.y = box.y;
  ref.width = box.width;
  ref.height = box.height;
  ref.gc = gc;
  const int result = _ui_image_draw(&ref, 0);
  _ui_gr_set_foreground_rgb(gc, before);
  return result;
}

int draw_elem(const ui_text_elem_t& e, SIZE size, const ui_text_info_t* info, int text_flags, DBHandle font, int x,
              int y, const ui_rect_t* visible, ui_gc_t* gc) {
  if (size.cx <= 0 || size.cy <= 0) return 0;
  const DrawBox box{(text_flags & UI_TEXT_RTL) != 0 ? x - size.cx : x, y, size.cx, size.cy};
  if (!meets(box, visible)) return 0;
  ui_text_run_t run = e.run;
  const bool colours = info == nullptr || info->color_switch >= 0;
  if (!colours) run.foreground = run.background = -1;
  const ui_text_decor_t* d = info != nullptr ? info->decor : nullptr;
  switch (e.kind) {
    case UI_ELEM_TEXT: return draw_text(e.text, run, info, text_flags, font, box, gc);
    case UI_ELEM_VALUE: {
      const WCHAR* t = e.text;
      for (const WCHAR* c = e.text; d != nullptr && *c != 0; ++c) {
        if (*c == d->value_char) {
          t = c + 1;
          break;
        }
      }
      run.flags |= UI_RUN_UNDERLINE;
      if (colours && d != nullptr && d->value_color != -1) run.foreground = d->value_color;
      return draw_text(t, run, info, text_flags, font, box, gc);
    }
    case UI_ELEM_KEYWORD: {
      if (d == nullptr || e.index < 0 || e.index >= d->keyword_count) return -1;
      if (colours && d->keyword_fg != nullptr && d->keyword_fg[e.index] != -1) run.foreground = d->keyword_fg[e.index];
      if (colours && d->keyword_bg != nullptr && d->keyword_bg[e.index] != -1) run.background = d->keyword_bg[e.index];
      return draw_text(d->keywords[e.index], run, info, text_flags, font, box, gc);
    }
    case UI_ELEM_IMAGE: {
      const char* name = e.image;
      if (name == nullptr && info != nullptr && info->symbol_images != nullptr && e.index >= 0 &&
          e.index < info->symbol_count) {
        name = info->symbol_images[e.index];
      }
      if (name == nullptr) return -1;
      if (info == nullptr || info->style_part == -1) return draw_image(name, run, box, gc);
      const ui_rect_t r{box.x, box.y, box.width, box.height};
      return _ui_style_draw_labeled(gc, info->style, info->style_part, info->style_state, name,
                                    (text_flags & 0x10000) | (run.foreground != -1 ? 0x10000 : 0), &r);
    }
    default: return -1;
  }
}

}  // namespace

int _ui_elems_draw_line(const ui_text_elem_t* elems, const SIZE* sizes, int count, const ui_text_info_t* info,
                        int text_flags, DBHandle font, POINT origin, int vertical_alignment,
                        const ui_rect_t* visible, ui_gc_t* gc) {
  if (gc == nullptr || (count > 0 && (elems == nullptr || sizes == nullptr))) return -1;
  SIZE line{};
  line_of(elems, sizes, count, info, font, &line);
  const int h = visible != nullptr && visible->height > line.cy ? visible->height : line.cy;
  int x = origin.x;
  int result = 0;
  for (int i = 0; i < count; ++i) {
    const int y = vertical_alignment == 3   ? origin.y
                  : vertical_alignment == 4 ? origin.y + h - sizes[i].cy
                                            : origin.y + (h - sizes[i].cy) / 2;
    result = draw_elem(elems[i], sizes[i], info, text_flags | (i + 1 < count ? UI_TEXT_NO_OVERHANG : 0), font, x, y,
                       visible, gc);
    x += (text_flags & UI_TEXT_RTL) != 0 ? -sizes[i].cx : sizes[i].cx;
  }
  return result;
}
