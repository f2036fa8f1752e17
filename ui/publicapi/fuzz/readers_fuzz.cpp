// The public layer's readers of outside text; the first byte picks which.
// 'p': the choosers' pattern lists and wildcard match. The rest of the
// input is a pattern list and a name (UTF-16 units, two bytes each, cut at
// the first zero unit). The list splits into non-empty words free of
// separators that split again the same when joined by commas; the match
// of each word agrees with a plain table of what matches what (the
// name's rest against the pattern's rest), and a word without wildcards
// matches the very text it spells.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../file_dialog_internal.h"
#include "../uispy_internal.h"
#include "intl/uclass.h"

namespace {

constexpr size_t kMaxUnits = 64;

bool wild(char16_t c) { return c == '*' || c == '?'; }
char16_t fold(char16_t c) { return static_cast<char16_t>(btk_u_towlower(c)); }

// Whether name[i..] matches pattern[j..], by table.
bool reference(const std::u16string& name, const std::u16string& pattern) {
  const size_t n = name.size(), m = pattern.size();
  // f[i][j], filled from the ends.
  std::vector<std::vector<char>> f(n + 1, std::vector<char>(m + 1, 0));
  for (size_t j = m + 1; j-- > 0;) {
    bool rest_wild = true;
    for (size_t k = j; k < m; ++k) rest_wild = rest_wild && wild(pattern[k]);
    f[n][j] = rest_wild;
  }
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m + 1; j-- > 0;) {
      bool r = false;
      if (j == m) {
        r = false;
      } else if (pattern[j] == '*') {
        size_t k = j;
        while (k < m && wild(pattern[k])) ++k;
        r = f[i][k] || f[i + 1][j];
      } else if (pattern[j] == '?') {
        r = f[i + 1][j + 1];
      } else {
        r = (pattern[j] == name[i] || fold(pattern[j]) == fold(name[i])) && f[i + 1][j + 1];
      }
      f[i][j] = r;
    }
  }
  return f[0][0] != 0;
}

// What broke is named at the call; the trap leaves the input for replay.
[[noreturn]] void fail(const char*) { __builtin_trap(); }

void patterns(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const size_t cut = units.find(u'\0');
  const std::u16string list = units.substr(0, cut);
  const std::u16string name = cut == std::u16string::npos ? u"" : units.substr(cut + 1).substr(0, kMaxUnits);
  const auto words = pub::split_patterns(list);
  std::u16string joined;
  for (const auto& w : words) {
    if (w.empty()) fail("an empty pattern");
    for (char16_t c : w)
      if (c == ' ' || c == '\t' || c == '\n' || c == ',') fail("a separator inside a pattern");
    joined += (joined.empty() ? u"" : u",") + w;
  }
  if (pub::split_patterns(joined) != words) fail("the joined list splits otherwise");
  bool any = false;
  for (const auto& w : words) {
    if (w.size() > kMaxUnits) continue;
    const bool m = pub::wildcard_match(name, w);
    if (m != reference(name, w)) fail("the match differs from the table");
    any = any || m;
    if (w.find_first_of(u"*?") == std::u16string::npos && !pub::wildcard_match(w, w)) fail("a word misses itself");
  }
  bool all_short = true;
  for (const auto& w : words) all_short = all_short && w.size() <= kMaxUnits;
  if (all_short && pub::matches_patterns(name, words) != any) fail("the list differs from its words");
  // An ASCII list splits narrow as it does wide.
  bool ascii = true;
  for (char16_t c : list) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string narrow(list.begin(), list.end());
    if (pub::split_patterns(std::string_view(narrow)).size() != words.size()) fail("the narrow list splits otherwise");
  }
}

void state_file(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = spy::scan_state_text(text);
  for (const spy::StateEntry& e : entries) {
    if (e.device.size() > spy::kMaxStateWord || e.component.size() > spy::kMaxStateWord)
      fail("an entry names an over-long word");
    for (const std::string& a : e.attributes)
      if (a.size() > spy::kMaxStateWord) fail("an over-long attribute");
  }
  if (!spy::scan_state_text(text, [](const std::string&, const std::string&) { return false; }).empty())
    fail("a refused entry was kept");
  const auto taken = spy::scan_state_text(text, [](const std::string&, const std::string&) { return true; });
  if (taken.size() != entries.size()) fail("a filter taking everything changed the entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0]) {
    case 'p':
      patterns(data + 1, size - 1);
      break;
    case 's':
      state_file(data + 1, size - 1);
      break;
    default:
      break;
  }
  return 0;
}
