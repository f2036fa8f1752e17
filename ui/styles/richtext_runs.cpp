// Styled text runs and their two textual forms: the small markup language
// (B, I, U, STRIKE, SUP, SUB, FONT, SPAN, IMG, USER and three entities) and
// a handful of RTF control words.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "uistyles/richtext.h"

namespace {

using wstr = std::u16string;

// Everything is zero except the two colours. Zero would read as a colour with red, green and blue
// all 0, so "no colour" is -1.
ui_text_run_t plain_default() {
  ui_text_run_t r{};
  r.foreground = -1;
  r.background = -1;
  return r;
}

// The caller takes over a getmem block with room for the final zero. An empty string still gives a
// block of one character, so a null result stands for a failed allocation alone; finish and the
// styled path of write_runs turn it into -1.
WCHAR* copy_out(const wstr& s) {
  auto* out = static_cast<WCHAR*>(getmem((s.size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  if (!s.empty()) std::memcpy(out, s.data(), s.size() * sizeof(WCHAR));
  out[s.size()] = 0;
  return out;
}

size_t wlen(const WCHAR* t) {
  size_t n = 0;
  while (t[n] != 0) ++n;
  return n;
}

void append_ascii(wstr& s, const char* a) {
  while (*a != '\0') s.push_back(static_cast<unsigned char>(*a++));
}

void appendf(wstr& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into 64 bytes and cuts off what does not fit, so it suits short tags only. The longest
// one here, the SPAN tag with its colour, takes 33 characters. Text of a run goes through
// push_back and has no such limit.
void appendf(wstr& s, const char* format, ...) {
  char buf[64];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  append_ascii(s, buf);
}

// Red sits in the lowest byte and blue in the third, so 0x010080FF splits into 255, 128 and 0. The
// "no colour" value -1 would split into white, which is why the writers test for it first.
int red(ui_color_t c) { return c & 0xFF; }
int green(ui_color_t c) { return (c >> 8) & 0xFF; }
int blue(ui_color_t c) { return (c >> 16) & 0xFF; }

bool has_user(const ui_text_run_t& r, int i) { return (r.flags & ui_run_user_bit(i)) != 0; }
bool any_user(const ui_text_run_t& r) { return (r.flags & 0x00FF0000u) != 0; }

// The user-value tags or words that move from prev to run.
void write_users(wstr& s, const ui_text_run_t& run, const ui_text_run_t& prev, bool rtf) {
  if (!any_user(run) && !any_user(prev)) return;
  for (int i = 1; i <= 8; ++i) {
    // A value is written when it is new or differs: user 1 changing from 5 to 7 yields USER1
    // followed by 00000007. The padding to eight digits matters, because both readers take a value
    // only from a word of exactly 13 characters.
    if (has_user(run, i) && (!has_user(prev, i) || prev.user[i - 1] != run.user[i - 1])) {
      if (rtf) appendf(s, "\\user%d%08x", i, static_cast<unsigned>(run.user[i - 1]));
      else appendf(s, "<USER%d%08x>", i, static_cast<unsigned>(run.user[i - 1]));
    } else if (!has_user(run, i) && has_user(prev, i)) {
      if (rtf) appendf(s, "\\user%d", i);
      else appendf(s, "<USER%d>", i);
    }
  }
}

// The markup tags that switch from prev's style to run's.
void markup_tags(wstr& s, const ui_text_run_t& run, const ui_text_run_t& prev) {
  // SUP stands before SUB so that a change from superscript to subscript ends SUP first and then
  // opens SUB. UI_RUN_CAPS has no entry, so capitals are written by rtf_words alone.
  static const struct {
    uint32_t bit;
    const char* name;
  } kToggles[] = {{UI_RUN_BOLD, "B"},     {UI_RUN_ITALIC, "I"}, {UI_RUN_UNDERLINE, "U"},
                  {UI_RUN_STRIKE, "STRIKE"}, {UI_RUN_SUPER, "SUP"}, {UI_RUN_SUB, "SUB"}};
  const uint32_t diff = run.flags ^ prev.flags;
  for (const auto& t : kToggles) {
    // Either end tag of SUP and SUB ends both: a switch from subscript to
    // superscript closes SUB before it opens SUP.
    if (t.bit == UI_RUN_SUPER && (diff & UI_RUN_SUB) != 0 && (run.flags & UI_RUN_SUPER) != 0) {
      append_ascii(s, "</SUB><SUP>");
      // SUB is the last entry of the table and the pair just written has dealt with it, so the
      // loop can end here; going on would write the end of SUB a second time and cancel the new
      // SUP.
      break;
    }
    if ((diff & t.bit) != 0) appendf(s, "<%s%s>", (run.flags & t.bit) != 0 ? "" : "/", t.name);
  }
  if (run.foreground != prev.foreground) {
    if (run.foreground == -1) {
      append_ascii(s, "</FONT>");
    } else {
      // The old colour is closed before the new one opens, so one FONT at most is open at a time.
      // The reader keeps a single foreground and sets it to -1 at an end tag, so nested colours
      // could not be restored.
      if (prev.foreground != -1) append_ascii(s, "</FONT>");
      appendf(s, "<FONT color=#%02x%02x%02x>", red(run.foreground), green(run.foreground), blue(run.foreground));
    }
  }
  if (run.background != prev.background) {
    if (run.background == -1) {
      append_ascii(s, "</SPAN>");
    } else {
      if (prev.background != -1) append_ascii(s, "</SPAN>");
      appendf(s, "<SPAN style=\"background:#%02x%02x%02x\">", red(run.background), green(run.background),
              blue(run.background));
    }
  }
  write_users(s, run, prev, false);
}

// These words do not nest: a colour change names just the new colour, and a style ends by its word
// with 0 behind it, as in b0 or cf0. Nothing is added when the two styles agree, and write_runs
// relies on that to decide whether a separating space is needed.
void rtf_words(wstr& s, const ui_text_run_t& run, const ui_text_run_t& prev) {
  const uint32_t diff = run.flags ^ prev.flags;
  static const struct {
    uint32_t bit;
    const char* name;
  } kToggles[] = {{UI_RUN_BOLD, "b"}, {UI_RUN_ITALIC, "i"}, {UI_RUN_STRIKE, "strike"}, {UI_RUN_CAPS, "caps"}};
  for (const auto& t : kToggles) {
    if ((diff & t.bit) != 0) appendf(s, "\\%s%s", t.name, (run.flags & t.bit) != 0 ? "" : "0");
  }
  if ((diff & UI_RUN_UNDERLINE) != 0) appendf(s, "\\ul%s", (run.flags & UI_RUN_UNDERLINE) != 0 ? "" : "none");
  // One word covers both bits, since super and sub each clear the other when read; nosupersub is
  // for a run that has neither.
  if ((diff & (UI_RUN_SUPER | UI_RUN_SUB)) != 0) {
    appendf(s, "\\%s", (run.flags & UI_RUN_SUPER) != 0 ? "super" : (run.flags & UI_RUN_SUB) != 0 ? "sub" : "nosupersub");
  }
  if (run.foreground != prev.foreground) {
    if (run.foreground == -1) {
      append_ascii(s, "\\cf0");
    } else {
      appendf(s, "\\cf%02x%02x%02x", red(run.foreground), green(run.foreground), blue(run.foreground));
    }
  }
  if (run.background != prev.background) {
    if (run.background == -1) {
      append_ascii(s, "\\cb0");
    } else {
      appendf(s, "\\cb%02x%02x%02x", red(run.background), green(run.background), blue(run.background));
    }
  }
  write_users(s, run, prev, true);
}

enum class Form { markup, rtf };

// Writes each run as its difference from the last style written, followed by its share of the
// text. previous_inout carries that style from one call to the next, so texts written in sequence
// do not repeat tags. It comes back pointing at one of the caller's runs, which must stay alive
// until the next call. Styles still on at the end are left open.
int write_runs(Form form, const WCHAR* text, const ui_text_run_t* runs, const ui_text_run_t** previous_inout,
               WCHAR** out) {
  if (text == nullptr || out == nullptr) return -1;
  const size_t len = wlen(text);
  // Without runs the text is copied as it stands, with no escapes, and the carried style is reset.
  if (runs == nullptr) {
    *out = copy_out(wstr(text, len));
    if (previous_inout != nullptr) *previous_inout = nullptr;
    return 0;
  }
  static const ui_text_run_t kPlain = plain_default();
  const ui_text_run_t* prev = previous_inout != nullptr && *previous_inout != nullptr ? *previous_inout : &kPlain;
  const ui_text_run_t* written = previous_inout != nullptr ? *previous_inout : nullptr;
  wstr s;
  s.reserve(len + 1);
  size_t pos = 0;
  for (const ui_text_run_t* run = runs; run != nullptr; run = run->next) {
    const size_t before = s.size();
    const bool image = (run->flags & UI_RUN_IMAGE) != 0;
    if (form == Form::markup) {
      markup_tags(s, *run, *prev);
      if (image) append_ascii(s, "<IMG src=\"");
    } else {
      rtf_words(s, *run, *prev);
      if (image) append_ascii(s, "\\pict");
      else if (s.size() != before) s.push_back(u' ');
    }
    // prev moves on only when something was written. A run that added nothing looks the same as
    // prev to these writers, so comparing the next run with the older one gives the same tags.
    if (s.size() != before) {
      prev = run;
      written = run;
    }
    const size_t rest = len - pos;
    // A length of 0 or less, or one beyond the end, takes the rest of the text. With five
    // characters and runs of length 2 and 0 the pieces are 2 and 3.
    const size_t n = run->length > 0 && static_cast<size_t>(run->length) < rest ? static_cast<size_t>(run->length) : rest;
    for (size_t i = pos; i < pos + n; ++i) {
      const WCHAR c = text[i];
      if (form == Form::markup) {
        // An image name is read back as written up to the tag's end: only
        // the characters that would end the tag are escaped in it.
        if (c == u'&' && !image) append_ascii(s, "&amp;");
        else if (c == u'<') append_ascii(s, "&lt;");
        else if (c == u'>') append_ascii(s, "&gt;");
        else s.push_back(c);
      } else {
        // An image name is one control word: its backslashes stay single.
        if (c == u'\\' && !image) s.push_back(c);
        s.push_back(c);
      }
    }
    pos += n;
    if (image) append_ascii(s, form == Form::markup ? "\">" : " ");
    // This test follows the tags and not the other way round, so an empty text still gets the tags
    // of its first run. Later runs that cover no text are not written.
    if (pos >= len) break;
  }
  *out = copy_out(s);
  if (previous_inout != nullptr) *previous_inout = written;
  return *out == nullptr ? -1 : 0;
}

// The reading side: the plain text, the current run and the style changes.
class Reader {
 public:
  // The caller's first run gives the starting style and becomes the head of the list: length and
  // next are reset, flags and colours stay. It should therefore be the end of its own list. With a
  // null first, plain text is collected and the style setters do nothing.
  Reader(size_t capacity, ui_text_run_t* first) : current_(first) {
    out_.reserve(capacity + 1);
    if (first != nullptr) {
      first->length = 0;
      first->next = nullptr;
    }
  }

  void text(WCHAR c) {
    out_.push_back(c);
    if (current_ != nullptr) ++current_->length;
  }

  bool styled() const { return current_ != nullptr; }
  const ui_text_run_t& style() const { return *current_; }

  // The run a change applies to: a new one when the current covers text.
  ui_text_run_t* change() {
    if (current_ == nullptr) return nullptr;
    if (current_->length > 0) {
      auto* r = static_cast<ui_text_run_t*>(getmem(sizeof(ui_text_run_t)));
      *r = *current_;
      // The copy above also brought the old length and link, which have to go before the run joins
      // the list.
      r->length = 0;
      r->next = nullptr;
      current_->next = r;
      current_ = r;
    }
    return current_;
  }

  void set_flags(uint32_t set, uint32_t clear) {
    if (current_ == nullptr) return;
    // Comparing before change() is called keeps a tag that repeats the current style from
    // splitting the run. clear is applied last, so it wins over set.
    const uint32_t f = (current_->flags | set) & ~clear;
    if (f != current_->flags) change()->flags = f;
  }
  void set_foreground(ui_color_t c) {
    if (current_ != nullptr && current_->foreground != c) change()->foreground = c;
  }
  void set_background(ui_color_t c) {
    if (current_ != nullptr && current_->background != c) change()->background = c;
  }
  // i counts from 1 to 8 while the array starts at 0; both callers check the digit before they
  // come here. Removing a value also stores 0 in its place.
  void set_user(int i, bool present, uint32_t value) {
    if (current_ == nullptr) return;
    const uint32_t bit = ui_run_user_bit(i);
    if (!present) {
      if ((current_->flags & bit) == 0) return;
      ui_text_run_t* r = change();
      r->flags &= ~bit;
      r->user[i - 1] = 0;
      return;
    }
    if ((current_->flags & bit) != 0 && current_->user[i - 1] == value) return;
    ui_text_run_t* r = change();
    r->flags |= bit;
    r->user[i - 1] = value;
  }

  // The name becomes characters of the output text, in a run of its own that carries UI_RUN_IMAGE.
  // The second change() is sure to start a new run, as n is above 0, and the flag copied into it
  // is taken off so that the text behind is not part of the name. Without a run list the name is
  // dropped.
  void image(const WCHAR* name, size_t n) {
    if (current_ == nullptr || n == 0) return;
    ui_text_run_t* r = change();
    r->flags |= UI_RUN_IMAGE;
    for (size_t i = 0; i < n; ++i) text(name[i]);
    change();
    current_->flags &= ~UI_RUN_IMAGE;
  }

  int finish(ui_text_run_t** last_run_out, WCHAR** out) {
    // Length 0 on the last run is what write_runs reads as "the rest of the text", so a list made
    // here can be written back without counting.
    if (current_ != nullptr) current_->length = 0;
    if (last_run_out != nullptr) *last_run_out = current_;
    *out = copy_out(out_);
    return *out == nullptr ? -1 : 0;
  }

 private:
  wstr out_;
  ui_text_run_t* current_;
};

bool is_hex(WCHAR c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

WCHAR wide_upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

// The n characters at t equal the ASCII word w, ignoring case.
bool same_ci(const WCHAR* t, size_t n, const char* w) {
  if (std::strlen(w) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (wide_upper(t[i]) != wide_upper(static_cast<unsigned char>(w[i]))) return false;
  }
  return true;
}
bool starts_ci(const WCHAR* t, size_t n, const char* w) {
  const size_t k = std::strlen(w);
  return n >= k && same_ci(t, k, w);
}
bool starts_exact(const WCHAR* t, size_t n, const char* w) {
  const size_t k = std::strlen(w);
  if (n < k) return false;
  for (size_t i = 0; i < k; ++i) {
    if (t[i] != static_cast<unsigned char>(w[i])) return false;
  }
  return true;
}

// The colour of the "#" and hexadecimal digits at t; -1 when there is none.
ui_color_t hash_colour(const WCHAR* t, size_t n) {
  if (n == 0 || t[0] != u'#') return -1;
  size_t k = 1;
  while (k < n && is_hex(t[k])) ++k;
  // The digits end at the first other character, so the closing quote of a SPAN style is not
  // counted. Lengths that make no colour are refused by the callee.
  return _ui_color_from_hex(t + 1, static_cast<int>(k - 1));
}

bool sup_is_symbol(const ui_text_info_t* info) {
  if (info == nullptr || info->token_start != u'<' || info->token_end != u'>' || info->symbol_names == nullptr) {
    return false;
  }
  for (int i = 0; i < info->symbol_count; ++i) {
    if (info->symbol_names[i] != nullptr && std::strcmp(info->symbol_names[i], "SUP") == 0) return true;
  }
  return false;
}

// One markup tag of n characters at t: false when it is not one and its "<"
// is ordinary text.
bool markup_tag(Reader& r, const WCHAR* t, size_t n, const ui_text_info_t* info) {
  static const struct {
    const char* name;
    uint32_t bit;
  } kToggles[] = {{"B", UI_RUN_BOLD}, {"I", UI_RUN_ITALIC}, {"U", UI_RUN_UNDERLINE}, {"STRIKE", UI_RUN_STRIKE}};
  for (const auto& k : kToggles) {
    if (same_ci(t, n, k.name)) {
      r.set_flags(k.bit, 0);
      return true;
    }
    if (n > 1 && t[0] == u'/' && same_ci(t + 1, n - 1, k.name)) {
      r.set_flags(0, k.bit);
      return true;
    }
  }
  if (n == 3 && (same_ci(t, n, "SUP") || same_ci(t, n, "SUB"))) {
    // A symbol named SUP between "<" and ">" is a token, not a tag.
    if (starts_exact(t, n, "SUP") && sup_is_symbol(info)) return false;
    if (wide_upper(t[2]) == u'P') r.set_flags(UI_RUN_SUPER, UI_RUN_SUB);
    else r.set_flags(UI_RUN_SUB, UI_RUN_SUPER);
    return true;
  }
  if (n == 4 && (same_ci(t, n, "/SUP") || same_ci(t, n, "/SUB"))) {
    r.set_flags(0, UI_RUN_SUPER | UI_RUN_SUB);
    return true;
  }
  // The fixed part takes 11 characters, so 12 asks for at least one more. For SPAN the same pair
  // is 23 and 24.
  if (n >= 12 && starts_ci(t, n, "FONT color=")) {
    const ui_color_t c = hash_colour(t + 11, n - 11);
    if (c != -1) r.set_foreground(c);
    return true;
  }
  if (n == 5 && same_ci(t, n, "/FONT")) {
    r.set_foreground(-1);
    return true;
  }
  if (n == 5 && same_ci(t, n, "/SPAN")) {
    r.set_background(-1);
    return true;
  }
  if (n >= 24 && starts_ci(t, n, "SPAN style=\"background:")) {
    const ui_color_t c = hash_colour(t + 23, n - 23);
    if (c != -1) r.set_background(c);
    return true;
  }
  if (n >= 9 && starts_ci(t, n, "IMG src=\"")) {
    // The name runs to the tag's last character, which is left out.
    if (n > 10) r.image(t + 9, n - 10);
    return true;
  }
  if (n > 4 && starts_ci(t, n, "USER")) {
    if (t[4] < u'1' || t[4] > u'8') return false;
    const int i = t[4] - u'0';
    uint32_t v = 0;
    // USER and its digit alone remove the value, eight more hexadecimal digits set it, and other
    // lengths are swallowed without a change.
    if (n == 5) {
      r.set_user(i, false, 0);
    } else if (n == 13 && _ui_hex_parse(t + 5, 8, &v) == 0) {
      r.set_user(i, true, v);
    }
    return true;
  }
  return false;
}

bool is_space(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// One RTF control word of l characters at t; the characters it consumes.
size_t rtf_word(Reader& r, const WCHAR* t, size_t l) {
  static const struct {
    const char* name;
    uint32_t bit;
  } kToggles[] = {{"b", UI_RUN_BOLD}, {"i", UI_RUN_ITALIC}, {"strike", UI_RUN_STRIKE}};
  for (const auto& k : kToggles) {
    if (!starts_exact(t, l, k.name)) continue;
    const size_t m = std::strlen(k.name);
    if (m < l && t[m] == u'0') {
      r.set_flags(0, k.bit);
      return m + 1;
    }
    r.set_flags(k.bit, 0);
    return l;
  }
  if (starts_exact(t, l, "ul")) {
    // This has to come before the general case, or ulnone would switch underlining on.
    if (l >= 6 && starts_exact(t + 2, l - 2, "none")) {
      r.set_flags(0, UI_RUN_UNDERLINE);
      return 6;
    }
    r.set_flags(UI_RUN_UNDERLINE, 0);
    return l;
  }
  if (starts_exact(t, l, "super")) {
    r.set_flags(UI_RUN_SUPER, UI_RUN_SUB);
  } else if (starts_exact(t, l, "sub")) {
    r.set_flags(UI_RUN_SUB, UI_RUN_SUPER);
  } else if (starts_exact(t, l, "nosupersub")) {
    r.set_flags(0, UI_RUN_SUPER | UI_RUN_SUB);
  } else if (starts_exact(t, l, "caps")) {
    if (l > 4 && t[4] == u'0') {
      r.set_flags(0, UI_RUN_CAPS);
      return 5;
    }
    r.set_flags(UI_RUN_CAPS, 0);
  } else if (starts_exact(t, l, "cf") || starts_exact(t, l, "cb")) {
    const bool fore = t[1] == u'f';
    // A zero ends the colour only if no hexadecimal digit follows; cf00ff00 goes on to be read as
    // green.
    if (l >= 3 && t[2] == u'0' && (l == 3 || !is_hex(t[3]))) {
      if (fore) r.set_foreground(-1);
      else r.set_background(-1);
      return 3;
    }
    const ui_color_t c = _ui_color_from_hex(t + 2, static_cast<int>(l - 2));
    if (c != -1) {
      if (fore) r.set_foreground(c);
      else r.set_background(c);
    }
  } else if (starts_exact(t, l, "pict")) {
    if (l >= 5) r.image(t + 4, l - 4);
  } else if (starts_exact(t, l, "user")) {
    if (l >= 5 && t[4] >= u'1' && t[4] <= u'8') {
      const int i = t[4] - u'0';
      uint32_t v = 0;
      if (l == 5) r.set_user(i, false, 0);
      else if (l == 13 && _ui_hex_parse(t + 5, 8, &v) == 0) r.set_user(i, true, v);
    }
  }
  return l;
}

}  // namespace

ui_text_run_t ui_run_plain() { return plain_default(); }

// Eight digits at most keep the value within 32 bits. A zero character before count ends the
// number early and counts as success, while another wrong character fails and leaves value_out
// alone. For 1aF the value grows as 1, 26, 431.
int _ui_hex_parse(const WCHAR* digits, int count, uint32_t* value_out) {
  if (digits == nullptr || count <= 0 || count > 8) return -1;
  uint32_t v = 0;
  for (int i = 0; i < count && digits[i] != 0; ++i) {
    const WCHAR c = digits[i];
    if (!is_hex(c)) return -1;
    v = (v << 4) | static_cast<uint32_t>(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
  }
  if (value_out != nullptr) *value_out = v;
  return 0;
}

ui_color_t _ui_color_from_hex(const WCHAR* digits, int count) {
  if (count != 2 && count != 3 && count != 4 && count != 6) return -1;
  // All digits are checked here because _ui_hex_parse would accept a zero character as an early
  // end.
  for (int i = 0; i < count; ++i) {
    if (digits == nullptr || !is_hex(digits[i])) return -1;
  }
  uint32_t v = 0;
  if (_ui_hex_parse(digits, count, &v) != 0) return -1;
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
  switch (count) {
    case 6:
      r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
      break;
    case 3:
      // Multiplying by 0x11 doubles a digit: f80 becomes ff, 88 and 00.
      r = ((v >> 8) & 0xF) * 0x11, g = ((v >> 4) & 0xF) * 0x11, b = (v & 0xF) * 0x11;
      break;
    case 4:
      r = v >> 8, g = v & 0xFF;
      break;
    default:
      r = v;
      break;
  }
  // The bit above the three colour bytes keeps every result apart from -1, and the three splitting
  // functions mask it off.
  return static_cast<ui_color_t>(0x01000000u | (b << 16) | (g << 8) | r);
}

int _ui_runs_to_markup(const WCHAR* text, const ui_text_info_t*, const ui_text_run_t* runs,
                       const ui_text_run_t** previous_inout, WCHAR** out) {
  return write_runs(Form::markup, text, runs, previous_inout, out);
}

int _ui_runs_to_rtf(const WCHAR* text, const ui_text_info_t*, const ui_text_run_t* runs,
                    const ui_text_run_t** previous_inout, WCHAR** out) {
  return write_runs(Form::rtf, text, runs, previous_inout, out);
}

int _ui_markup_to_runs(const WCHAR* text, const ui_text_info_t* info, ui_text_run_t* first_run,
                       ui_text_run_t** last_run_out, WCHAR** out) {
  if (text == nullptr || out == nullptr) return -1;
  const size_t len = wlen(text);
  Reader r(len, first_run);
  size_t i = 0;
  while (i < len) {
    const WCHAR c = text[i];
    if (c == u'&') {
      static const struct {
        const char* entity;
        WCHAR c;
      } kEntities[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}};
      bool done = false;
      for (const auto& e : kEntities) {
        if (starts_exact(text + i, len - i, e.entity)) {
          r.text(e.c);
          // Reading goes on behind the entity, so its replacement is not scanned again: an escaped
          // ampersand followed by "lt;" stays those four characters.
          i += std::strlen(e.entity);
          done = true;
          break;
        }
      }
      if (!done) r.text(text[i++]);
      continue;
    }
    if (c != u'<') {
      r.text(c);
      ++i;
      continue;
    }
    size_t e = i + 1;
    while (e < len && text[e] != u'>' && text[e] != u'<') ++e;
    if (e < len && text[e] == u'>' && markup_tag(r, text + i + 1, e - i - 1, info)) {
      i = e + 1;
      continue;
    }
    r.text(c);
    ++i;
  }
  return r.finish(last_run_out, out);
}

int _ui_rtf_to_runs(const WCHAR* text, const ui_text_info_t*, ui_text_run_t* first_run,
                    ui_text_run_t** last_run_out, WCHAR** out) {
  if (text == nullptr || out == nullptr) return -1;
  const size_t len = wlen(text);
  Reader r(len, first_run);
  size_t i = 0;
  while (i < len) {
    if (text[i] != u'\\') {
      r.text(text[i++]);
      continue;
    }
    if (i + 1 < len && text[i + 1] == u'\\') {
      r.text(u'\\');
      i += 2;
      continue;
    }
    const size_t start = i + 1;
    size_t e = start;
    // A word ends at white space or at the next backslash, except that a backslash followed by ~
    // belongs to the word and is passed as a pair.
    while (e < len && !is_space(text[e]) && !(text[e] == u'\\' && (e + 1 >= len || text[e + 1] != u'~'))) {
      e += text[e] == u'\\' ? 2 : 1;
    }
    // start is already past the backslash, so the loop advances even when the word is empty or
    // unknown.
    i = start + rtf_word(r, text + start, e - start);
    // One white-space character after a word is its separator. write_runs adds exactly one, so a
    // second space is text.
    if (i < len && is_space(text[i])) ++i;
  }
  return r.finish(last_run_out, out);
}

int _ui_rich_text_write_as(const WCHAR* text, int kind, const ui_text_run_t* runs,
                           const ui_text_run_t** previous_inout, WCHAR** out) {
  if (text == nullptr || out == nullptr) return -1;
  return kind == 1 ? _ui_runs_to_rtf(text, nullptr, runs, previous_inout, out)
                   : _ui_runs_to_markup(text, nullptr, runs, previous_inout, out);
}

// The null info means that SUP is read as a tag here, whatever symbols the text uses.
int _ui_rich_text_read_as(const WCHAR* text, int kind, ui_text_run_t* first_run, ui_text_run_t** last_run_out,
                          WCHAR** out) {
  if (text == nullptr || out == nullptr) return -1;
  return kind == 1 ? _ui_rtf_to_runs(text, nullptr, first_run, last_run_out, out)
                   : _ui_markup_to_runs(text, nullptr, first_run, last_run_out, out);
}

// Each node goes to freemem, so the list must hold getmem blocks like those change() makes. A
// first run that lives elsewhere, for example on the stack, must not be passed as its head.
int _ui_runs_free(ui_text_run_t** list) {
  if (list == nullptr) return -1;
  ui_text_run_t* r = *list;
  while (r != nullptr) {
    ui_text_run_t* next = r->next;
    freemem(r);
    r = next;
  }
  *list = nullptr;
  return 0;
}
