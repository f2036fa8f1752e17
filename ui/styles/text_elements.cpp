// A line of rich text cut into elements: plain stretches in their runs'
// styles, images of image runs and of symbol tokens, value tokens and
// keywords; and the caret moved out of tokens and image names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intl/utf8.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "uiplatform/textutil.h"
#include "uistyles/image_files.h"
#include "uistyles/richtext.h"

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
