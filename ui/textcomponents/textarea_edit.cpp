// Every change of a TextArea's text: the selection replaced by a text, the
// deletions around the caret and the keys that edit.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// The beep of a text that does not fit.
constexpr int kBeepDefault = 0;

// One line of new text: its characters and the style of each stretch.
struct Segment {
  std::u16string text;
  std::vector<ui_text_run_t> runs;
};

bool same_style(const ui_text_run_t& a, const ui_text_run_t& b) {
  return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags &&
         std::equal(std::begin(a.user), std::end(a.user), std::begin(b.user));
}

// A new chain of the runs, equal neighbours merged and empty ones dropped;
// the last one stands for the rest of the line.
ui_text_run_t* make_chain(std::vector<ui_text_run_t> runs) {
  std::vector<ui_text_run_t> merged;
  for (const ui_text_run_t& r : runs) {
    if (r.length == 0 && &r != &runs.back()) continue;
    if (!merged.empty() && same_style(merged.back(), r)) {
      merged.back().length = merged.back().length == 0 || r.length == 0 ? 0 : merged.back().length + r.length;
    } else {
      merged.push_back(r);
    }
  }
  if (merged.empty()) merged.push_back(ui_run_plain());
  merged.back().length = 0;
  ui_text_run_t* head = nullptr;
  ui_text_run_t** link = &head;
  for (const ui_text_run_t& r : merged) {
    auto* node = static_cast<ui_text_run_t*>(getmem(sizeof(ui_text_run_t)));
    *node = r;
    node->next = nullptr;
    *link = node;
    link = &node->next;
  }
  return head;
}

// The new text cut at newlines; rich text read as markup, the style at the
// end of one segment carrying into the next.
std::vector<Segment> segments_of(const std::u16string& text, int kind) {
  std::vector<Segment> out;
  ui_text_run_t carried = ui_run_plain();
  for (size_t at = 0;;) {
    const size_t nl = text.find(u'\n', at);
    Segment seg{text.substr(at, nl == std::u16string::npos ? std::u16string::npos : nl - at), {}};
    if (kind != 0) {
      ui_text_run_t first = carried;
      first.length = 0;
      first.next = nullptr;
      ui_text_run_t* last = nullptr;
      WCHAR* plain = nullptr;
      if (_ui_rich_text_read_as(seg.text.c_str(), kind, &first, &last, &plain) == 0 && plain != nullptr) {
        seg.text = plain;
        seg.runs = runs_between(&first, 0, static_cast<int>(seg.text.size()));
        if (last != nullptr) carried = *last;
      }
      freemem(plain);
      ui_text_run_t* rest = first.next;
      _ui_runs_free(&rest);
    }
    out.push_back(std::move(seg));
    if (nl == std::u16string::npos) break;
    at = nl + 1;
  }
  return out;
}

int plain_length(const std::vector<Segment>& segs) {
  int n = static_cast<int>(segs.size()) - 1;
  for (const Segment& s : segs) n += static_cast<int>(s.text.size());
  return n;
}

// Runs of a vector linked in place for reading.
const ui_text_run_t* linked(std::vector<ui_text_run_t>& runs) {
  for (size_t i = 0; i < runs.size(); ++i) runs[i].next = i + 1 < runs.size() ? &runs[i + 1] : nullptr;
  return runs.empty() ? nullptr : runs.data();
}

// The first n characters of the segments (newlines count one).
void cut_segments(std::vector<Segment>& segs, int n) {
  for (size_t i = 0; i < segs.size(); ++i) {
    const auto len = static_cast<int>(segs[i].text.size());
    if (n <= len) {
      segs[i].text.resize(static_cast<size_t>(n));
      segs[i].runs = runs_between(linked(segs[i].runs), 0, n);
      segs.resize(i + 1);
      return;
    }
    n -= len + 1;
    if (n < 0) {
      segs.resize(i + 1);
      return;
    }
  }
}

}  // namespace

int textarea_replace_selection(DBHandle c, const WCHAR* text, int force, int caret_after, int rich) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int kind = rich != 0 ? get(c, UI_rich_text_Attr) : 0;
  int s = std::min(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  int e = std::max(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  const std::u16string input = text != nullptr ? text : u"";
  std::vector<Segment> segs = segments_of(input, kind);
  int a = input.empty() ? 0 : plain_length(segs);
  if (input.empty() ? s == e : a == 0 && s == e) return 0;
  if (a > 0 && s != e) {
    // The selection goes first, then the text goes in at its start.
    textarea_replace_selection(c, u"", force, caret_after, 0);
    s = e = get(c, kCaretPos);
  }
  const int max_len = get(c, UI_max_len_Attr);
  const int t = get(c, kValueLength) - (e - s);
  if (a > 0 && max_len < t + a) {
    if (max_len - t < 1) {
      _ui_do_beep(kBeepDefault);
      return 1;
    }
    // Keep what fits, never half a token.
    std::u16string flat;
    for (size_t i = 0; i < segs.size(); ++i) flat += segs[i].text + (i + 1 < segs.size() ? u"\n" : u"");
    RunContext rc;
    textarea_run_context(c, &rc);
    rc.info.caret = max_len - t;
    _ui_text_skip_token(flat.c_str(), &rc.info, 0);
    cut_segments(segs, rc.info.caret);
    a = plain_length(segs);
  }
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  textarea_selection_rows(c, &r1, &c1, &r2, &c2);
  const Lines lines(c);
  if (lines.n == 0) return 0;
  const int k = static_cast<int>(segs.size());
  const int last_len = static_cast<int>(segs.back().text.size());
  int column = caret_after != 0 ? last_len + (k == 1 ? c1 : 0) : c1;

  // The new rows: the head of row r1, the segments, the tail of row r2.
  const std::u16string head(lines.text[r1], static_cast<size_t>(c1));
  const std::u16string tail(lines.text[r2] + c2);
  std::vector<std::u16string> rows;
  std::vector<int> lengths;
  for (int i = 0; i < k; ++i) {
    std::u16string row = (i == 0 ? head : u"") + segs[static_cast<size_t>(i)].text;
    lengths.push_back(static_cast<int>(row.size()) + (i == k - 1 ? lines.length[r2] - c2 : 0));
    rows.push_back(row + (i == k - 1 ? tail : u"\n"));
  }
  // Style states: the kept runs around the new ones.
  std::vector<ui_text_run_t*> styles;
  if (lines.styles > 0) {
    const ui_text_run_t* before = lines.style[r1];
    const ui_text_run_t* after = lines.style[r2];
    const int from = s == e && c1 > 0 ? c1 - 1 : c1;
    std::vector<ui_text_run_t> at = runs_between(before, from, from + 1);
    const ui_text_run_t typed = at.empty() ? ui_run_plain() : at.front();
    for (int i = 0; i < k; ++i) {
      Segment& seg = segs[static_cast<size_t>(i)];
      std::vector<ui_text_run_t> runs = i == 0 ? runs_between(before, 0, c1) : std::vector<ui_text_run_t>{};
      if (kind != 0) {
        runs.insert(runs.end(), seg.runs.begin(), seg.runs.end());
      } else {
        ui_text_run_t r = typed;
        r.length = static_cast<int>(seg.text.size());
        runs.push_back(r);
      }
      if (i == k - 1) {
        std::vector<ui_text_run_t> rest = runs_between(after, c2, INT_MAX);
        runs.insert(runs.end(), rest.begin(), rest.end());
      }
      styles.push_back(make_chain(runs));
    }
    for (int r = r1; r <= r2; ++r) {
      ui_text_run_t* old = lines.style[r];
      _ui_runs_free(&old);
    }
  }
  // Rows r1..r2 of every array become the k new rows.
  // Copies: the stored strings go when the array is replaced.
  std::vector<std::u16string> texts(lines.text, lines.text + lines.n);
  std::vector<int> all_lengths(lines.length, lines.length + lines.n);
  std::vector<int> widths(lines.width, lines.width + lines.n);
  std::vector<ui_text_run_t*> all_styles(lines.style, lines.style + lines.styles);
  const auto span = [&](auto& v, const auto& fresh) {
    v.erase(v.begin() + r1, v.begin() + r2 + 1);
    v.insert(v.begin() + r1, fresh.begin(), fresh.end());
  };
  span(texts, rows);
  span(all_lengths, lengths);
  span(widths, std::vector<int>(static_cast<size_t>(k), 0));
  if (lines.styles > 0) span(all_styles, styles);
  const int n = static_cast<int>(texts.size());
  _ui_attr_modify(c, kValueLengths, all_lengths.data(), n);
  _ui_attr_modify(c, kValueWidths, widths.data(), n);
  if (lines.styles > 0) _ui_attr_modify(c, kValueStyles, all_styles.data(), n);
  std::vector<const WCHAR*> text_ptrs;
  for (const std::u16string& row : texts) text_ptrs.push_back(row.c_str());
  _ui_attr_modify(c, kValueLines, text_ptrs.data(), n);
  textarea_measure_lines(c, r1, r1 + k - 1);

  const int caret_row = caret_after != 0 ? r1 + k - 1 : r1;
  int moved = column;
  {
    RunContext rc;
    textarea_run_context(c, &rc);
    const Lines now(c);
    rc.decor.runs = caret_row < now.styles ? now.style[caret_row] : nullptr;
    rc.info.caret = column;
    _ui_text_skip_token(now.text[caret_row], &rc.info, caret_after);
    moved = rc.info.caret;
  }
  int offset = s;
  if (caret_after != 0) {
    offset = s - c1 + (k - 1) + moved;
    for (int i = 0; i < k - 1; ++i) offset += lengths[static_cast<size_t>(i)];
  } else {
    offset = s + moved - column;
  }
  column = moved;
  textarea_set_selection_quiet(c, offset, offset);
  put(c, UI_value_changed_Attr, 3);
  raise_move(c);
  return 1;
}

int textarea_delete_backward(DBHandle c, int n, int force) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  const int s = std::min(caret, anchor), e = std::max(caret, anchor);
  const int from = std::max(s != e ? s - n + 1 : s - n, 0);
  if (from != e) {
    textarea_set_selection_quiet(c, from, e);
    textarea_replace_selection(c, u"", force, 1, 0);
  }
  return 1;
}

int textarea_delete_forward(DBHandle c, int n, int force) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  const int s = std::min(caret, anchor), e = std::max(caret, anchor);
  const int to = std::min(s != e ? e + n - 1 : e + n, get(c, kValueLength));
  if (to != s) {
    textarea_set_selection_quiet(c, s, to);
    textarea_replace_selection(c, u"", force, 1, 0);
  }
  return 1;
}
