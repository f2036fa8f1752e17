// libFuzzer target for the styled-text readers: the input, as UTF-16
// units, is read as markup and as RTF; each result is written back in its
// own form and read again, which must give the same plain text and the
// same style for every character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "uistyles/richtext.h"

namespace {

struct Piece {
  ui_text_run_t style;
  int length;
};

// The runs as (style, length) pieces, neighbours of one style merged unless
// they name images.
std::vector<Piece> pieces(const ui_text_run_t* r, int total) {
  std::vector<Piece> out;
  int pos = 0;
  for (; r != nullptr && pos < total; r = r->next) {
    const int n = r->length > 0 && pos + r->length < total ? r->length : total - pos;
    ui_text_run_t s = *r;
    s.length = 0;
    s.next = nullptr;
    const bool image = (s.flags & UI_RUN_IMAGE) != 0;
    if (!out.empty() && !image && std::memcmp(&out.back().style, &s, sizeof s) == 0) out.back().length += n;
    else if (n > 0) out.push_back({s, n});
    pos += n;
  }
  return out;
}

bool same(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].length != b[i].length || std::memcmp(&a[i].style, &b[i].style, sizeof a[i].style) != 0) return false;
  }
  return true;
}

int wlen(const WCHAR* t) {
  int n = 0;
  while (t[n] != 0) ++n;
  return n;
}

void round_trip(const std::u16string& text, int kind) {
  ui_text_run_t first = ui_run_plain();
  WCHAR* plain = nullptr;
  if (_ui_rich_text_read_as(text.c_str(), kind, &first, nullptr, &plain) != 0) std::abort();
  const int n = wlen(plain);
  if (n > static_cast<int>(text.size())) std::abort();
  WCHAR* form = nullptr;
  const ui_text_run_t* previous = nullptr;
  if (_ui_rich_text_write_as(plain, kind, &first, &previous, &form) != 0) std::abort();
  ui_text_run_t again = ui_run_plain();
  WCHAR* plain2 = nullptr;
  if (_ui_rich_text_read_as(form, kind, &again, nullptr, &plain2) != 0) std::abort();
  if (std::u16string(plain) != std::u16string(plain2)) std::abort();
  if (!same(pieces(&first, n), pieces(&again, n))) std::abort();
  // Without a first run only the plain text remains: the same text without
  // the image names.
  std::u16string expected;
  int pos = 0;
  for (const Piece& p : pieces(&first, n)) {
    if ((p.style.flags & UI_RUN_IMAGE) == 0) expected.append(plain + pos, static_cast<size_t>(p.length));
    pos += p.length;
  }
  WCHAR* bare = nullptr;
  if (_ui_rich_text_read_as(text.c_str(), kind, nullptr, nullptr, &bare) != 0) std::abort();
  if (std::u16string(bare) != expected) std::abort();
  freemem(bare);
  freemem(plain);
  freemem(plain2);
  freemem(form);
  _ui_runs_free(&first.next);
  _ui_runs_free(&again.next);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c != 0) text.push_back(c);
  }
  round_trip(text, 0);
  round_trip(text, 1);
  return 0;
}
