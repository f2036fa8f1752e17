// Direction analysis and visual reordering of one line of rich text: a
// compact rule set with explicit marks one level deep, two rules for
// neutrals, numbers kept in reading order, and tokens, image names and
// surrogate pairs moved as units.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intl/conv.h"
#include "richtext_internal.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"

namespace {

// Works out which stretches of one line run against its base direction and lays the characters out
// in visual order. make_line gives each character its unit and its run, analyze finds the places
// where direction flips, numbers_of finds the numbers inside right-to-left stretches, and
// visual_order turns the three into a permutation. The public functions share this chain and
// differ in what they hand back: lists of flips and numbers, a reordered copy with its runs, or
// the permutation itself. Flips alternate, so the stretches between them belong in turn to the
// base direction and to the opposite one; every later step relies on that parity.
constexpr WCHAR kLRM = 0x200E;
constexpr WCHAR kRLM = 0x200F;
constexpr WCHAR kLRE = 0x202A;
constexpr WCHAR kRLE = 0x202B;
constexpr WCHAR kPDF = 0x202C;
constexpr WCHAR kLRO = 0x202D;
constexpr WCHAR kRLO = 0x202E;

bool surrogate_high(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }
bool surrogate_low(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

// Each character's unit: -1 alone, else the first character of the token,
// image name or surrogate pair it belongs to.
struct Line {
  // Ends before the first newline or the terminating zero, so the indices in all four members
  // count from the start of this one line.
  std::u16string text;
  std::vector<int> unit;
  std::vector<const ui_text_run_t*> run;  // the run covering each character; null without runs
  std::vector<int> image;                 // the index of the image run a character belongs to, else -1
};

// Succeeds when the n characters at s equal one of the symbol names. Without a complete symbol
// table nothing matches, and null entries in it are skipped.
bool names_symbol(const ui_text_info_t& info, const WCHAR* s, size_t n) {
  if (info.symbol_count <= 0 || info.symbol_names == nullptr || info.symbol_images == nullptr) return false;
  std::string narrow;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 0x80) return false;  // symbol names are ASCII words
    narrow += static_cast<char>(s[i]);
  }
  for (int i = 0; i < info.symbol_count; ++i) {
    if (info.symbol_names[i] != nullptr && narrow == info.symbol_names[i]) return true;
  }
  return false;
}

Line make_line(const WCHAR* text, const ui_text_info_t* info) {
  Line l;
  size_t n = 0;
  while (text[n] != 0 && text[n] != u'\n') ++n;
  l.text.assign(text, n);
  l.unit.assign(n, -1);
  l.image.assign(n, -1);
  l.run.assign(n, nullptr);
  const ui_text_run_t* r = info != nullptr && info->decor != nullptr ? info->decor->runs : nullptr;
  if (r != nullptr) {
    size_t pos = 0;
    int index = 0;
    for (; r != nullptr && pos < n; r = r->next, ++index) {
      // A run whose length is 0 or less, or reaches past the line, covers everything that is left;
      // the runs after it are then not visited.
      const size_t end = r->length > 0 && pos + static_cast<size_t>(r->length) < n ? pos + static_cast<size_t>(r->length) : n;
      for (size_t i = pos; i < end; ++i) {
        l.run[i] = r;
        if ((r->flags & UI_RUN_IMAGE) != 0) {
          l.image[i] = index;
          // The whole image run shares its first position as unit, so the name moves as one block
          // and is not taken apart as a token or a number.
          l.unit[i] = static_cast<int>(pos);
        }
      }
      pos = end;
    }
  }
  // Tokens are looked for only if something could recognise one: a value character in the
  // decoration, or a complete symbol table.
  const bool tokens = info != nullptr && info->token_start != 0 &&
                      ((info->decor != nullptr && info->decor->value_char != 0) ||
                       (info->symbol_count > 0 && info->symbol_names != nullptr && info->symbol_images != nullptr));
  for (size_t i = 0; i < n; ++i) {
    if (tokens && l.text[i] == info->token_start && l.unit[i] < 0) {
      size_t e = i + 1;
      while (e < n && l.text[e] != info->token_end && l.text[e] != info->token_start) ++e;
      // The scan also stops at a second start character, so an unclosed token is dropped and the
      // search goes on from the next character. With < and > as delimiters, "<a<b>" can give the
      // unit "<b>" but not "<a<b>".
      if (e < n && l.text[e] == info->token_end) {
        const WCHAR* body = l.text.data() + i + 1;
        const size_t len = e - i - 1;
        const bool value = info->decor != nullptr && info->decor->value_char != 0 &&
                           std::u16string_view(body, len).find(info->decor->value_char) != std::u16string_view::npos;
        // A bracketed word that is neither a value nor a known symbol stays ordinary text, and its
        // characters are ordered one by one.
        if (value || names_symbol(*info, body, len)) {
          for (size_t k = i; k <= e; ++k) l.unit[k] = static_cast<int>(i);
          i = e;
          continue;
        }
      }
    }
    if (surrogate_high(l.text[i]) && i + 1 < n && surrogate_low(l.text[i + 1]) && l.unit[i] < 0) {
      l.unit[i] = l.unit[i + 1] = static_cast<int>(i);
      ++i;
    }
  }
  return l;
}

// Surrogate pairs are units too, but they have a direction like any letter. They are told apart by
// the high surrogate at the start of their unit.
bool is_token_or_image(const Line& l, size_t i) {
  return l.unit[i] >= 0 && (l.image[i] >= 0 || !(surrogate_high(l.text[static_cast<size_t>(l.unit[i])])));
}

// Returns the ascending positions where direction flips, starting from the base. Neutrals between
// two directions go to the base side. With the space as a neutral, a left-to-right base and H for
// a right-to-left letter, "a HH b" gives 2 and 4: both spaces stay outside the stretch.
std::vector<int> analyze(const Line& l, int flags) {
  const int base = (flags & UI_TEXT_RTL) != 0 ? 1 : 0;
  std::vector<int> changes;
  int cur = base;
  // Start of the neutrals seen since the last character with a direction, or -1 when there are
  // none.
  int pending = -1;
  // True while nothing has yet tied the start of the line to the base. Tokens, and digits that
  // take their direction from the context, leave it true.
  bool anchor = true;
  int mark = -1;
  int embed = -1;
  int override_dir = -1;
  const size_t n = l.text.size();
  for (size_t i = 0; i < n; ++i) {
    const WCHAR c = l.text[i];
    // A mark decides the direction of the next character classified and is then spent; tabs and
    // tokens in between do not use it up.
    if (c == kLRM || c == kRLM) {
      mark = c == kLRM ? 0 : 1;
      continue;
    }
    // An override holds for all following characters until the pop character, though a mark or an
    // embedding still goes before it.
    if (c == kLRO || c == kRLO) {
      override_dir = c == kLRO ? 0 : 1;
      mark = -1;
      continue;
    }
    if (c == kPDF) {
      override_dir = -1;
      mark = -1;
      if (embed < 0) continue;
      embed = -1;
    } else if (c == kLRE || c == kRLE) {
      // No continue here: the embedding character is itself classified below and normally uses up
      // its own direction there. If a mark was waiting, the mark goes first and the embedding
      // passes to the next character.
      embed = c == kLRE ? 0 : 1;
    }
    if (c == u'\t' || c == u'\b') continue;
    // Tokens and images count as neutrals, whatever letters they contain, and are skipped as a
    // whole.
    if (is_token_or_image(l, i)) {
      if (pending < 0) pending = static_cast<int>(i);
      while (i + 1 < n && l.unit[i + 1] == l.unit[i]) ++i;
      continue;
    }
    // Such a character takes the direction of its surroundings, seen by asking once for each
    // direction and getting two answers.
    const bool digit_like = _ui_char_direction(c, 0) != _ui_char_direction(c, 1);
    int d = -1;
    bool forced = true;
    if (mark >= 0) {
      d = mark;
    } else if (embed >= 0) {
      d = embed;
      embed = -1;
    } else if (override_dir >= 0) {
      d = override_dir;
    } else {
      forced = false;
      if (!digit_like && _ui_char_is_delimiter(c) != 0) d = -1;
      else d = _ui_char_direction(c, cur);
    }
    mark = -1;
    if (d < 0) {
      if (pending < 0) pending = static_cast<int>(i);
      anchor = false;
    } else if (d == cur) {
      // The neutrals lie between two characters of the current direction, so they simply belong to
      // it.
      pending = -1;
      if (!(digit_like && !forced)) anchor = false;
    } else {
      // On the way back to the base, the flip goes to the first waiting neutral; on the way out it
      // goes to the character itself, leaving the neutrals with the base. If only digits or tokens
      // came before, the flip is at 0 and they join the first stretch.
      changes.push_back(d == base && pending >= 0 ? pending : anchor ? 0 : static_cast<int>(i));
      cur = d;
      pending = -1;
      anchor = false;
    }
    if (surrogate_high(c) && i + 1 < n && l.unit[i + 1] == static_cast<int>(i)) ++i;
  }
  // Neutrals at the end of the line return to the base instead of staying in the opposite stretch.
  if (pending >= 0 && cur != base) changes.push_back(pending);
  return changes;
}

// The right-to-left stretches as [start, end) pairs.
std::vector<std::pair<size_t, size_t>> rtl_stretches(const std::vector<int>& changes, int base, size_t n) {
  std::vector<std::pair<size_t, size_t>> out;
  std::vector<size_t> edges{0};
  for (int c : changes) edges.push_back(static_cast<size_t>(c));
  edges.push_back(n);
  // Stretches at even k have the base direction. With flips 3 and 5 in a line of 8, a
  // left-to-right base gives [3, 5), a right-to-left one [0, 3) and [5, 8).
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int dir = (k % 2 == 0) ? base : 1 - base;
    if (dir == 1 && edges[k] < edges[k + 1]) out.emplace_back(edges[k], edges[k + 1]);
  }
  return out;
}

// Returns a flat list of pairs, start and length, for the numbers in right-to-left stretches.
// Characters that belong to a unit are passed over.
std::vector<int> numbers_of(const Line& l, const std::vector<int>& changes, int base) {
  std::vector<int> numbers;
  for (const auto& [s, e] : rtl_stretches(changes, base, l.text.size())) {
    size_t i = s;
    while (i < e) {
      if (l.unit[i] >= 0) {
        ++i;
        continue;
      }
      if (_ui_char_is_digit(l.text[i]) == 0) {
        ++i;
        continue;
      }
      const size_t start = i;
      size_t last = i;
      while (i < e && l.unit[i] < 0 && _ui_char_is_numeric_punct(l.text[i]) != 0) {
        // Remembering the last digit keeps trailing punctuation out of the number: if the point
        // and the comma are accepted, "3.50," gives a length of 4.
        if (_ui_char_is_digit(l.text[i]) != 0) last = i;
        ++i;
      }
      numbers.push_back(static_cast<int>(start));
      numbers.push_back(static_cast<int>(last - start + 1));
      i = last + 1;
    }
  }
  return numbers;
}

// The block goes to the caller. Null stands for an empty list and for a failed allocation alike.
int* to_block(const std::vector<int>& v) {
  if (v.empty()) return nullptr;
  auto* p = static_cast<int*>(relocmem(nullptr, v.size() * sizeof(int)));
  if (p != nullptr) std::memcpy(p, v.data(), v.size() * sizeof(int));
  return p;
}

// Text flagged as visual is left as it is. A right-to-left base asks for the analysis even when
// btk_unicode_enabled() gives 0.
bool analysis_off(int flags) {
  return (flags & UI_TEXT_VISUAL) != 0 || ((flags & UI_TEXT_RTL) == 0 && btk_unicode_enabled() == 0);
}

WCHAR mirror(WCHAR c) {
  switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'<': return u'>';
    case u'>': return u'<';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return c;
  }
}

// Leaves out length and next, which describe a run's place in the list and not its look.
bool same_style(const ui_text_run_t& a, const ui_text_run_t& b) {
  return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags &&
         std::memcmp(a.user, b.user, sizeof a.user) == 0;
}

// For each visual place, the index of the character of the line shown there.
std::vector<size_t> visual_order(const Line& l, const std::vector<int>& changes, const std::vector<int>& nums) {
  const size_t n = l.text.size();
  // Each character travels with its index in the source line.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Numbers are turned round first so that reversing their stretch turns them back. With A and B
  // right-to-left, "AB12" becomes the order 0 1 3 2 and then 2 3 1 0, shown as "12BA".
  for (size_t k = 0; k + 1 < nums.size(); k += 2) {
    if (nums[k + 1] >= 2) {
      std::reverse(order.begin() + nums[k], order.begin() + nums[k] + nums[k + 1]);
    }
  }
  std::vector<size_t> edges{0};
  for (int c : changes) edges.push_back(static_cast<size_t>(c));
  edges.push_back(n);
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    // With a right-to-left base it is the left-to-right stretches that are reversed here, while
    // numbers keep the reversal from above; the places then count from the right.
    if (k % 2 == 0) continue;  // the stretches opposite to the base start at odd edges
    size_t s = edges[k];
    const size_t e = edges[k + 1];
    // Tabs and backspaces keep their places: the text on each side of one is reversed by itself.
    while (s < e) {
      size_t t = s;
      while (t < e && l.text[order[t]] != u'\t' && l.text[order[t]] != u'\b') ++t;
      // Units keep their own order: gather them, then lay them backwards.
      std::vector<std::pair<size_t, size_t>> pieces;
      for (size_t i = s; i < t;) {
        size_t j = i + 1;
        const int u = l.unit[order[i]];
        if (u >= 0) {
          while (j < t && l.unit[order[j]] == u) ++j;
        }
        pieces.emplace_back(i, j);
        i = j;
      }
      std::vector<size_t> laid;
      for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        for (size_t i = p->first; i < p->second; ++i) laid.push_back(order[i]);
      }
      std::copy(laid.begin(), laid.end(), order.begin() + static_cast<std::ptrdiff_t>(s));
      s = t < e ? t + 1 : t;
    }
  }
  return order;
}

}  // namespace

// Returns the number of flips. The outputs are cleared before any early return, each may be null,
// and numbers are handed out only together with numbers_count.
int _ui_bidi_analyze(const WCHAR* text, const ui_text_info_t* info, int text_flags, int** changes,
                     int* numbers_count, int** numbers) {
  if (changes != nullptr) *changes = nullptr;
  if (numbers_count != nullptr) *numbers_count = 0;
  if (numbers != nullptr) *numbers = nullptr;
  if (text == nullptr || analysis_off(text_flags)) return 0;
  const Line l = make_line(text, info);
  const std::vector<int> c = analyze(l, text_flags);
  if (changes != nullptr) *changes = to_block(c);
  if (numbers_count != nullptr) {
    const std::vector<int> nums = numbers_of(l, c, (text_flags & UI_TEXT_RTL) != 0 ? 1 : 0);
    *numbers_count = static_cast<int>(nums.size());
    if (numbers != nullptr) *numbers = to_block(nums);
  }
  return static_cast<int>(c.size());
}

int _ui_bidi_reorder(const WCHAR* text, const ui_text_info_t* info, int text_flags, WCHAR** text_out,
                     ui_text_run_t** runs_out) {
  if (text_out != nullptr) *text_out = nullptr;
  if (runs_out != nullptr) *runs_out = nullptr;
  if (text == nullptr || text_out == nullptr || analysis_off(text_flags)) return 0;
  const Line l = make_line(text, info);
  const int base = (text_flags & UI_TEXT_RTL) != 0 ? 1 : 0;
  const std::vector<int> changes = analyze(l, text_flags);
  const std::vector<int> nums = numbers_of(l, changes, base);
  // With 0 the output pointers stay null, and the text can be used in the order it came.
  if (changes.empty() && nums.empty()) return 0;
  const size_t n = l.text.size();
  const std::vector<size_t> order = visual_order(l, changes, nums);
  std::u16string out(n, u'\0');
  for (size_t i = 0; i < n; ++i) out[i] = l.text[order[i]];
  const bool keep_delimiters = info != nullptr && info->symbol_count > 0 && info->symbol_names != nullptr;
  // Reordering moves characters only within their own stretch, so bounds found in the source line
  // also fit the visual text.
  for (const auto& [s, e] : rtl_stretches(changes, base, n)) {
    for (size_t i = s; i < e; ++i) {
      const WCHAR c = out[i];
      // Mirroring a delimiter such as < would leave a token that can no longer be recognised in
      // the output.
      if (keep_delimiters && (c == info->token_start || c == info->token_end)) continue;
      if (l.image[order[i]] >= 0) continue;
      out[i] = mirror(c);
    }
  }
  auto* t = static_cast<WCHAR*>(getmem((n + 1) * sizeof(WCHAR)));
  if (t == nullptr) return 0;
  std::memcpy(t, out.data(), n * sizeof(WCHAR));
  t[n] = 0;
  *text_out = t;
  if (runs_out != nullptr && n > 0 && l.run[0] != nullptr) {
    ui_text_run_t* first = nullptr;
    ui_text_run_t* last = nullptr;
    int last_image = -1;
    for (size_t i = 0; i < n; ++i) {
      const ui_text_run_t* src = l.run[order[i]];
      const int image = l.image[order[i]];
      // Two neighbouring images of equal style must not merge into one run, hence the comparison
      // of the image index.
      if (last != nullptr && same_style(*last, *src) && image == last_image) {
        ++last->length;
        continue;
      }
      auto* r = static_cast<ui_text_run_t*>(getmem(sizeof(ui_text_run_t)));
      *r = *src;
      r->length = 1;
      r->next = nullptr;
      if (last != nullptr) last->next = r;
      else first = r;
      last = r;
      last_image = image;
    }
    // A length of 0 means the rest of the line, the same reading make_line gives it.
    if (last != nullptr) last->length = 0;
    *runs_out = first;
  }
  return 1;
}

// Both lists are indexed by visual place, not by source position, and are left empty when 0 is
// returned.
int uis_rt::bidi_order(const WCHAR* text, const ui_text_info_t* info, int text_flags, std::vector<int>* order,
                       std::vector<char>* reversed) {
  order->clear();
  reversed->clear();
  if (text == nullptr || analysis_off(text_flags)) return 0;
  const Line l = make_line(text, info);
  const int base = (text_flags & UI_TEXT_RTL) != 0 ? 1 : 0;
  const std::vector<int> changes = analyze(l, text_flags);
  const std::vector<int> nums = numbers_of(l, changes, base);
  if (changes.empty() && nums.empty()) return 0;
  // Reversed: in a stretch against the base, unless in a number there.
  std::vector<char> back(l.text.size(), 0);
  for (size_t k = 0; k < changes.size(); k += 2) {
    // An odd number of flips means that the last opposite stretch runs to the end of the line.
    const size_t e = k + 1 < changes.size() ? static_cast<size_t>(changes[k + 1]) : l.text.size();
    for (size_t i = static_cast<size_t>(changes[k]); i < e; ++i) back[i] = 1;
  }
  for (size_t k = 0; k + 1 < nums.size(); k += 2) {
    // Toggling suits both bases: a number in a reversed stretch goes back to 0, while under a
    // right-to-left base it lies in a base stretch and becomes 1.
    for (int i = nums[k]; i < nums[k] + nums[k + 1]; ++i) back[static_cast<size_t>(i)] ^= 1;
  }
  for (size_t i : visual_order(l, changes, nums)) {
    order->push_back(static_cast<int>(i));
    reversed->push_back(back[i]);
  }
  return 1;
}
