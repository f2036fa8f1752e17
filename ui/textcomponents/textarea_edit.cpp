// Every change of a TextArea's text: the selection replaced by a text, the
// deletions around the caret and the keys that edit.
#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ctwcfun/wstrfun.h"
#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uistyles/clipboard.h"
#include "uiplatform/services.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// The beep of a text that does not fit.

// One line of new text: its characters and the style of each stretch.
struct Segment {
  std::u16string text;
  // Stays empty for plain text and for a segment whose markup could not be read.
  std::vector<ui_text_run_t> runs;
};

// The new text cut at newlines; rich text read as markup, the style at the
// end of one segment carrying into the next.
std::vector<Segment> segments_of(const std::u16string& text, int kind) {
  // At least one segment comes out, also for an empty text, and a trailing newline adds an empty
  // one: "a\n" gives "a" and "". Code further down relies on this when it takes segs.back().
  std::vector<Segment> out;
  // A long paste or replace-all brings thousands of lines: no regrowing.
  out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
  ui_text_run_t carried = ui_run_plain();
  for (size_t at = 0;;) {
    const size_t nl = text.find(u'\n', at);
    Segment seg{text.substr(at, nl == std::u16string::npos ? std::u16string::npos : nl - at), {}};
    if (kind != 0) {
      // The head of the chain lives on the stack and passes the carried style to the reader.
      // Length and next are reset because carried is a plain copy of an earlier run and still
      // holds that run's values.
      ui_text_run_t first = carried;
      first.length = 0;
      first.next = nullptr;
      ui_text_run_t* last = nullptr;
      WCHAR* plain = nullptr;
      // When the reading fails, the segment keeps its raw characters and has no runs.
      if (_ui_rich_text_read_as(seg.text.c_str(), kind, &first, &last, &plain) == 0 &&
          plain != nullptr) {
        seg.text = plain;
        seg.runs = runs_between(&first, 0, static_cast<int>(seg.text.size()));
        // Copied by value and before the chain is freed, since last may point into it.
        if (last != nullptr) carried = *last;
      }
      freemem(plain);
      // Only the runs behind first are handed to _ui_runs_free; first itself is a local variable.
      ui_text_run_t* rest = first.next;
      _ui_runs_free(&rest);
    }
    out.push_back(std::move(seg));
    if (nl == std::u16string::npos) break;
    at = nl + 1;
  }
  return out;
}

// The segments joined again by newlines.
std::u16string flattened(const std::vector<Segment>& segs) {
  std::u16string flat;
  for (size_t i = 0; i < segs.size(); ++i)
    flat += segs[i].text + (i + 1 < segs.size() ? u"\n" : u"");
  return flat;
}

// Counts what the insertion adds to the value's length, with one newline between neighbouring
// segments: "ab" and "c" give 1 + 2 + 1 = 4.
int plain_length(const std::vector<Segment>& segs) {
  int n = static_cast<int>(segs.size()) - 1;
  for (const Segment& s : segs) n += static_cast<int>(s.text.size());
  return n;
}

// Runs of a vector linked in place for reading.
const ui_text_run_t* linked(std::vector<ui_text_run_t>& runs) {
  // The links point into the vector's own storage, so the chain holds only until the vector is
  // resized, reassigned or destroyed.
  for (size_t i = 0; i < runs.size(); ++i)
    runs[i].next = i + 1 < runs.size() ? &runs[i + 1] : nullptr;
  return runs.empty() ? nullptr : runs.data();
}

// The first n characters of the segments (newlines count one).
void cut_segments(std::vector<Segment>& segs, int n) {
  // For "abc", "de" and n = 4 the first segment and its newline use up 4, n becomes 0 and the
  // second segment is cut to "". The empty segment stays, because it stands for the newline that
  // was kept.
  for (size_t i = 0; i < segs.size(); ++i) {
    const auto len = static_cast<int>(segs[i].text.size());
    if (n <= len) {
      segs[i].text.resize(static_cast<size_t>(n));
      // The old runs are read completely before the assignment replaces them, so linking them in
      // place is enough here.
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

// Compares the look only. Length and next are left out, so that make_chain can merge neighbours of
// different lengths.
bool ta::same_style(const ui_text_run_t& a, const ui_text_run_t& b) {
  return a.foreground == b.foreground && a.background == b.background && a.flags == b.flags &&
         std::equal(std::begin(a.user), std::end(a.user), std::begin(b.user));
}

// Turns loose runs into the form a row stores: neighbours of one style merged, at least one run,
// the last with length 0, meaning up to the row's end. Runs of style A with 3 and 2 characters
// followed by an open B become A 5, B 0. The nodes come from getmem and belong to the caller.
ui_text_run_t* ta::make_chain(std::vector<ui_text_run_t> runs) {
  std::vector<ui_text_run_t> merged;
  for (const ui_text_run_t& r : runs) {
    // A length of 0 in the middle is an empty stretch and is dropped; in last place it is the open
    // run and still tells the style of an empty row.
    if (r.length == 0 && &r != &runs.back()) continue;
    if (!merged.empty() && same_style(merged.back(), r)) {
      // 0 means open-ended, so a merge with such a run must stay 0 instead of adding up.
      merged.back().length =
          merged.back().length == 0 || r.length == 0 ? 0 : merged.back().length + r.length;
    } else {
      merged.push_back(r);
    }
  }
  if (merged.empty()) merged.push_back(ui_run_plain());
  merged.back().length = 0;
  ui_text_run_t* head = nullptr;
  // link is the address of the pointer to fill next, first head and then each node's next, so the
  // first node needs no case of its own.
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

// Puts text in place of the selection, or at the caret when nothing is selected. Returns 0 when
// nothing was done, otherwise 1, also when the new text had no room and only the beep sounded. An
// undo_mode of 0 records no history, 2 chains the entry to the one before. caret_after decides
// whether the caret ends behind or before the new text. force skips the check for editable.
int textarea_replace_selection(DBHandle c, const WCHAR* text, int force, int undo_mode,
                               int caret_after, int rich) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int trail_mode = textarea_trail_mode(c);
  const int kind = rich != 0 ? get(c, UI_rich_text_Attr) : 0;
  int s = std::min(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  int e = std::max(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  const std::u16string input = text != nullptr ? text : u"";
  std::vector<Segment> segs = segments_of(input, kind);
  // Markup may hold no visible characters, so a can be 0 with a non-empty input. With a selection
  // that is a plain deletion, without one there is nothing to do.
  int a = input.empty() ? 0 : plain_length(segs);
  if (input.empty() ? s == e : a == 0 && s == e) return 0;
  if (a > 0 && s != e) {
    // The selection goes first, then the text goes in at its start; with
    // compression the two share one history entry.
    const int compress = get(c, UI_compress_undos_Attr);
    put(c, UI_compress_undos_Attr, 1);
    // The nested call has an empty text, so a is 0 there and it does not recurse again.
    textarea_replace_selection(c, u"", force, undo_mode, caret_after, 0);
    put(c, UI_compress_undos_Attr, compress);
    // The deletion moved the caret, so the insertion point is read back instead of reusing the old
    // s.
    s = e = get(c, kCaretPos);
  }
  const int max_len = get(c, UI_max_len_Attr);
  // The length without the selected part. With a maximum of 10, t = 9 and a = 3, one character of
  // the new text still fits.
  const int t = get(c, kValueLength) - (e - s);
  if (a > 0 && max_len < t + a) {
    if (max_len - t < 1) {
      _ui_do_beep(kBeepDefault);
      return 1;
    }
    // Keep what fits, never half a token.
    const std::u16string flat = flattened(segs);
    RunContext rc;
    textarea_run_context(c, &rc);
    // The room left serves as a position in the flattened text. The token skip may move it, which
    // is why a is counted again after the cut.
    rc.info.caret = max_len - t;
    _ui_text_skip_token(flat.c_str(), &rc.info, 0);
    cut_segments(segs, rc.info.caret);
    a = plain_length(segs);
  }
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // Rows and columns are asked for only now, since a nested deletion may have changed both the
  // selection and the lines.
  textarea_selection_rows(c, &r1, &c1, &r2, &c2);
  const Lines lines(c);
  if (lines.n == 0) return 0;
  if (undo_mode != 0) {
    // The old text has to be fetched while the rows still hold it; the history entry is made
    // before anything changes.
    WCHAR* old = textarea_get_range_text(c, r1, c1, r2, c2, 0);
    textarea_undo_record(c, s, e, old, a, flattened(segs).c_str(), undo_mode == 2 ? 1 : 0);
    freemem(old);
  }
  // While a keyboard macro is defined the trail gets changes, not values.
  if (trail_mode == 2 && textarea_mapkey_defining() != 0)
    textarea_change_list_add(c, s, e, caret_after, a, flattened(segs).c_str());
  const int k = static_cast<int>(segs.size());
  const int last_len = static_cast<int>(segs.back().text.size());
  // Inserting "ab" at column 3 puts the caret at column 5. Inserting "ab\ncd" puts it at column 2,
  // as the last segment then starts a row of its own.
  int column = caret_after != 0 ? last_len + (k == 1 ? c1 : 0) : c1;

  // The new rows: the head of row r1, the segments, the tail of row r2.
  // Each built in one piece: a long row is copied once.
  const std::u16string_view head(lines.text[r1], static_cast<size_t>(c1));
  const std::u16string_view tail(lines.text[r2] + c2);
  // head and tail only point into the stored lines. The rows must therefore be complete copies
  // before the stored texts are freed or removed further down.
  std::vector<std::u16string> rows;
  std::vector<int> lengths;
  for (int i = 0; i < k; ++i) {
    const std::u16string& middle = segs[static_cast<size_t>(i)].text;
    const bool first = i == 0, last = i == k - 1;
    std::u16string row;
    row.reserve((first ? head.size() : 0) + middle.size() + (last ? tail.size() : 1));
    if (first) row.append(head);
    row.append(middle);
    // Row lengths leave out the newline: the size is taken before one is appended, and the tail
    // counts by the stored length of row r2. "X\nY" put into "hello" at column 2 gives the rows
    // "heX\n" and "Yllo" with lengths 3 and 4.
    lengths.push_back(static_cast<int>(row.size()) + (last ? lines.length[r2] - c2 : 0));
    if (last) {
      row.append(tail);
    } else {
      row += u'\n';
    }
    rows.push_back(std::move(row));
  }
  // Style states: the kept runs around the new ones.
  std::vector<ui_text_run_t*> styles;
  if (lines.styles > 0) {
    const ui_text_run_t* before = lines.style[r1];
    const ui_text_run_t* after = lines.style[r2];
    // Text typed at a caret takes the style of the character before it, so at column 3 the stretch
    // 2 to 3 is looked up. At the start of a row the character at the caret itself is used.
    const int from = s == e && c1 > 0 ? c1 - 1 : c1;
    std::vector<ui_text_run_t> at = runs_between(before, from, from + 1);
    const ui_text_run_t typed = at.empty() ? ui_run_plain() : at.front();
    for (int i = 0; i < k; ++i) {
      Segment& seg = segs[static_cast<size_t>(i)];
      std::vector<ui_text_run_t> runs =
          i == 0 ? runs_between(before, 0, c1) : std::vector<ui_text_run_t>{};
      if (kind != 0) {
        runs.insert(runs.end(), seg.runs.begin(), seg.runs.end());
      } else {
        // An empty segment gives a run of length 0, which make_chain drops unless it comes last in
        // the row.
        ui_text_run_t r = typed;
        r.length = static_cast<int>(seg.text.size());
        runs.push_back(r);
      }
      if (i == k - 1) {
        // The kept part of row r2 follows the last segment, so its styles are joined to that row
        // only.
        std::vector<ui_text_run_t> rest = runs_between(after, c2, INT_MAX);
        runs.insert(runs.end(), rest.begin(), rest.end());
      }
      styles.push_back(make_chain(runs));
    }
    for (int r = r1; r <= r2; ++r) {
      // The old chains go only after the loop above has copied their runs, because before and
      // after are two of them.
      ui_text_run_t* old = lines.style[r];
      _ui_runs_free(&old);
    }
  }
  // Rows r1..r2 of every array become the k new rows, the others stay
  // where they are.
  // What the metrics become without going through every line again,
  // unless the widest line is among those replaced and nothing as wide
  // comes in.
  const int new_length = t + a;
  const int old_widest = get(c, UI_max_width_Attr);
  bool widest_replaced = false;
  // Taken from the old widths, which the splice below overwrites.
  for (int r = r1; r <= r2; ++r) widest_replaced = widest_replaced || lines.width[r] >= old_widest;
  const int styled = lines.styles;
  const bool same_rows = k == r2 - r1 + 1;
  // Word arrays of as many rows take the new rows where they are stored.
  const auto splice = [&](int attribute, const auto* stored, const auto& fresh) {
    // Typing within row 3 replaces one row by one, so slot 3 is overwritten and no other slot
    // moves. Joining rows 3 and 4 takes the other way: two slots are removed and one is inserted
    // at 3.
    if (same_rows && stored != nullptr) {
      using word = std::remove_cv_t<std::remove_reference_t<decltype(fresh[0])>>;
      std::copy(fresh.begin(), fresh.end(), const_cast<word*>(stored) + r1);
      return;
    }
    _ui_attr_remove_array(c, attribute, r2 - r1 + 1, r1);
    _ui_attr_insert_array(c, attribute, fresh.data(), k, r1);
  };
  rows_changed(c, r1);
  splice(kValueLengths, lines.length, lengths);
  // Zeros hold the places until measure_rows has the new texts to measure.
  splice(kValueWidths, lines.width, std::vector<int>(static_cast<size_t>(k), 0));
  if (styled > 0) splice(kValueStyles, lines.style, styles);
  if (same_rows) {
    // The database owns each text as a block of its own: a row's block is
    // swapped where it is stored, the array of a long text not moved.
    auto** stored = const_cast<WCHAR**>(lines.text);
    for (int i = 0; i < k; ++i) {
      freemem(stored[r1 + i]);
      stored[r1 + i] = text_block(rows[static_cast<size_t>(i)]);
    }
  } else {
    std::vector<const WCHAR*> text_ptrs;
    // The pointers refer to the strings in rows, which must stay unchanged until the insert has
    // been made.
    for (const std::u16string& row : rows) text_ptrs.push_back(row.c_str());
    _ui_attr_remove_array(c, kValueLines, r2 - r1 + 1, r1);
    _ui_attr_insert_array(c, kValueLines, text_ptrs.data(), k, r1);
  }
  // Measuring has to wait until the texts, lengths and styles all describe the new rows.
  measure_rows(c, r1, r1 + k - 1);
  const int height = get(c, UI_list_item_height_Attr);
  int widest = 0;
  {
    // A fresh view is needed, since the removals and insertions may have moved the arrays that
    // lines points to.
    const Lines now(c);
    for (int r = r1; r < r1 + k; ++r) widest = std::max(widest, now.width[r]);
  }
  // If the widest line had 200 and its replacement has 180, another line may have anything up to
  // 200, so only a full pass can tell. A new line of 200 or more settles the maximum by itself.
  if (height == 0 || (widest < old_widest && widest_replaced)) {
    // The widest line may be narrower now: all lines tell.
    textarea_update_metrics(c, 0);
  } else {
    put(c, kValueLength, new_length);
    put(c, UI_max_width_Attr, std::max(widest, old_widest));
    put(c, UI_max_height_Attr, Lines(c).n * height);
  }

  const int caret_row = caret_after != 0 ? r1 + k - 1 : r1;
  int moved = column;
  {
    RunContext rc;
    textarea_run_context(c, &rc);
    const Lines now(c);
    // A text without style states has no entry for the caret's row, hence the check against the
    // number of styles.
    rc.decor.runs = caret_row < now.styles ? now.style[caret_row] : nullptr;
    rc.info.caret = column;
    _ui_text_skip_token(now.text[caret_row], &rc.info, caret_after);
    moved = rc.info.caret;
  }
  int offset = s;
  if (caret_after != 0) {
    // s - c1 is the offset where row r1 starts. Then come the k - 1 full rows with their newlines
    // and the caret's column. For "ab\ncd" inserted at offset 7, column 2, that is 5 + 1 + 2 + 4 =
    // 12, which is 7 plus the 5 characters inserted.
    offset = s - c1 + (k - 1) + moved;
    for (int i = 0; i < k - 1; ++i) offset += lengths[static_cast<size_t>(i)];
  } else {
    // Here column is still c1, so only the distance moved by the token skip is added.
    offset = s + moved - column;
  }
  column = moved;
  // The row and column are known: no search through the lines.
  place_collapsed(c, offset, caret_row, column);
  put(c, UI_value_changed_Attr, 3);
  raise_move(c);
  return 1;
}

int textarea_delete_backward(DBHandle c, int n, int force) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  const int s = std::min(caret, anchor), e = std::max(caret, anchor);
  // A selection counts as the first of the n characters, so n = 1 removes just the selection.
  // Without one, a caret at 5 and n = 1 remove the character from 4 to 5. At offset 0 from equals
  // e and nothing happens, though the result is still 1.
  const int from = std::max(s != e ? s - n + 1 : s - n, 0);
  if (from != e) {
    textarea_set_selection_quiet(c, from, e);
    textarea_replace_selection(c, u"", force, 1, 1, 0);
  }
  return 1;
}

int textarea_delete_forward(DBHandle c, int n, int force) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  const int s = std::min(caret, anchor), e = std::max(caret, anchor);
  // The mirror of the backward case: a selection stands for one of the n characters, and the end
  // is held at the length of the text.
  const int to = std::min(s != e ? e + n - 1 : e + n, get(c, kValueLength));
  if (to != s) {
    textarea_set_selection_quiet(c, s, to);
    textarea_replace_selection(c, u"", force, 1, 1, 0);
  }
  return 1;
}

int textarea_auto_complete(DBHandle c) {
  const int match_length = get(c, UI_match_length_Attr);
  const Lines lines(c);
  const int length = get(c, kValueLength);
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  // The smaller end of the selection, so that a rest proposed earlier and still selected does not
  // count as typed.
  const int typed_length = std::min(caret, anchor);
  void* p = nullptr;
  const int count = _ui_attr_retrieve(c, UI_values_Attr, &p);
  if (match_length <= 0 || lines.n != 1 || std::max(caret, anchor) != length ||
      typed_length < match_length || count <= 0) {
    return 0;
  }
  const auto* const* values = static_cast<WCHAR* const*>(p);
  const bool match_case = get(c, UI_match_case_Attr) != 0;
  const std::u16string prefix(lines.text[0], static_cast<size_t>(typed_length));
  // The first entry in list order that begins with the typed characters wins.
  for (int i = 0; i < count; ++i) {
    const std::u16string entry = values[i] != nullptr ? values[i] : u"";
    if (entry.size() < prefix.size()) continue;
    const bool same = match_case ? entry.compare(0, prefix.size(), prefix) == 0
                                 : wstr_nicmp(entry.c_str(), prefix.c_str(), typed_length) == 0;
    if (!same) continue;
    // With "lo" typed and the entry "London", completing the match takes over the entry's own
    // letters and gives "London". Otherwise what was typed stays and only the rest is added,
    // giving "london".
    if (get(c, UI_complete_match_Attr) != 0) {
      textarea_set_selection_quiet(c, 0, length);
      textarea_replace_selection(c, entry.c_str(), 1, 1, 0, 0);
    } else {
      textarea_replace_selection(c, entry.c_str() + typed_length, 1, 1, 0, 0);
    }
    // Typing goes on over the proposed rest.
    textarea_set_selection(c, get(c, kValueLength), typed_length);
    return 1;
  }
  return 0;
}

namespace {

// Bits of the flags given to textarea_find_replace. kFindOnly outweighs kReplaceAll: with both
// set, the first match is selected and the text stays as it is.
constexpr int kFindOnly = 1, kFindAfterSelection = 2, kReplaceAll = 8, kWholeWords = 0x10,
              kMatchCase = 0x20, kNoWrap = 0x80;

// An offset moved out of any token.
int out_of_token(DBHandle c, int offset, int forward) {
  int row = 0, column = 0;
  textarea_offset_to_row_column(c, offset, &row, &column);
  // The skip works on columns, so the distance it moved within the row is added to the offset.
  return offset + skip_token(c, row, column, forward) - column;
}

// Punctuation is no edge: a whole-word search for "end" does not match in "end.".
bool word_edge(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\n'; }

// Selects a match and replaces it (chained to the other replacements of
// a replace all).
void replace_match(DBHandle c, int at, int length, const WCHAR* replacement, int undo_mode) {
  // The replacement is forced, so it also works in a TextArea that is not editable.
  textarea_set_selection(c, at, at + length);
  textarea_replace_selection(c, replacement != nullptr ? replacement : u"", 1, undo_mode, 1, 0);
}

// Replaces every match at once when that gives what replacing them one
// after another gives: the new text in one pass, its rows measured once, the
// history chained entry by entry. Not with style states, a change list being
// recorded, tokens that could move a selection, overlapping matches or a
// MaxLen that would cut a replacement; false then, nothing done.
bool replace_at_once(DBHandle c, const std::u16string& text, const std::vector<int>& found,
                     int m, std::u16string_view with) {
  const int growth = static_cast<int>(with.size()) - m;
  const auto n = static_cast<int>(found.size());
  const int length = static_cast<int>(text.size());
  const int max_len = get(c, UI_max_len_Attr);
  const auto token_start = static_cast<char16_t>(get(c, UI_token_start_Attr));
  const auto token_end = static_cast<char16_t>(get(c, UI_token_end_Attr));
  if (Lines(c).styles > 0 || (textarea_trail_mode(c) == 2 && textarea_mapkey_defining() != 0))
    return false;
  // Replacing one by one, the text is longest after the last step if it grows and after the first
  // if it shrinks, so both lengths are checked. From length 100 with growth -2 and three matches
  // these are 98 and 94. Deletions need no check.
  if (!with.empty() && std::max(length + growth, length + n * growth) > max_len) return false;
  if (text.find(token_start) != std::u16string::npos ||
      with.find_first_of(std::u16string{token_start, token_end}) != std::u16string_view::npos)
    return false;
  // Needs found in ascending order. Overlaps come from wrapping: "aa" searched in "aaa" from
  // offset 1 is found at 1 and, after the wrap, at 0.
  for (int i = 1; i < n; ++i)
    if (found[static_cast<size_t>(i)] < found[static_cast<size_t>(i - 1)] + m) return false;

  std::vector<Replacement> changes;
  changes.reserve(found.size());
  std::u16string between;
  const int from = found.front(), to = found.back() + m;
  between.reserve(static_cast<size_t>(to - from + n * growth));
  int at = from;
  for (int i = 0; i < n; ++i) {
    const int f = found[static_cast<size_t>(i)];
    between.append(text, static_cast<size_t>(at), static_cast<size_t>(f - at));
    between.append(with);
    // Each entry holds the position its match has once the earlier ones are replaced. Matches at 4
    // and 10 with a growth of 2 are recorded at 4 and 12. The entries view text and with, which
    // must outlive the recording.
    changes.push_back({f + i * growth, std::u16string_view(text).substr(static_cast<size_t>(f),
                                                                         static_cast<size_t>(m)),
                       with});
    at = f + m;
  }
  record_replacements(c, changes);
  textarea_set_selection_quiet(c, from, to);
  // Runs with undo_mode 0 because the history was just written entry by entry; another entry would
  // record the same change twice.
  textarea_replace_selection(c, between.c_str(), 1, 0, 1, 0);
  return true;
}

}  // namespace

// Searches the value from the caret or selection and selects, replaces or replaces all, as flags
// ask. The result is 0 in every case; what was found is told by count and by the selection.
int textarea_find_replace(DBHandle c, const WCHAR* search, const WCHAR* replacement, int direction,
                          int flags, int* count) {
  if (count != nullptr) *count = 0;
  // Comes first because the search runs over the value as one string.
  textarea_sync_value(c, 1);
  const std::u16string text = wtext(c, UI_value_Attr);
  const std::u16string what = search != nullptr ? search : u"";
  const auto m = static_cast<int>(what.size());
  // The last offset at which a match still fits; negative when the search is longer than the text.
  const int last = static_cast<int>(text.size()) - m;
  if (m == 0 || last < 0) return 0;
  const bool forward = direction == 1;
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  int start = (flags & kFindAfterSelection) != 0 && forward ? std::max(caret, anchor)
                                                            : std::min(caret, anchor);
  if (start > last) start = forward ? 0 : last;
  start = out_of_token(c, start, 0);
  if ((flags & kFindAfterSelection) != 0 && !forward) {
    // Going back, one position before the selection's start avoids finding the selected match
    // again; from offset 0 it continues at the end.
    start = start - 1 < 0 ? last : start - 1;
    start = out_of_token(c, start, 0);
  }
  const auto token_start = static_cast<char16_t>(get(c, UI_token_start_Attr));
  const auto token_end = static_cast<char16_t>(get(c, UI_token_end_Attr));
  const auto matches_at = [&](int at) {
    const bool same = (flags & kMatchCase) != 0
                          ? text.compare(static_cast<size_t>(at), what.size(), what) == 0
                          : wstr_nicmp(text.c_str() + at, what.c_str(), m) == 0;
    if (!same || (flags & kWholeWords) == 0) return same;
    // At the last offset the match ends with the text, so no character behind it is looked at.
    return (at == 0 || word_edge(text[static_cast<size_t>(at - 1)])) &&
           (at == last || word_edge(text[static_cast<size_t>(at + m)]));
  };
  // How far a position lies from the start in the search's direction: the
  // search ends when that stops growing (it came round again).
  const int span = last + 1;
  // With last = 9 and a forward start at 7, offset 9 lies at distance 2 and offset 0, after the
  // wrap, at 3. The start itself has distance 0, so arriving there ends the search.
  const auto distance = [&](int at) {
    return forward ? (at - start + span) % span : (start - at + span) % span;
  };
  std::vector<int> found;
  int at = start, travelled = 0;
  bool replaced = false;
  for (;;) {
    int next = at;
    if (matches_at(at)) {
      if ((flags & kReplaceAll) == 0 || (flags & kFindOnly) != 0) {
        found.push_back(at);
        if ((flags & kFindOnly) != 0) {
          textarea_set_selection(c, at, at + m);
        } else {
          replace_match(c, at, m, replacement, 1);
          replaced = true;
        }
        break;
      }
      // For a replace all the matches are only collected. The text stays unchanged during the
      // search, so the offsets keep fitting the copy being searched.
      found.push_back(at);
      next = forward ? at + m : at - m;
    } else if (forward) {
      next = at + 1;
      if (text[static_cast<size_t>(at)] == token_start) {
        next = out_of_token(c, at + 1, 1);
      } else if ((flags & kMatchCase) != 0) {
        // Nothing matches before the search's first character or a token.
        while (next <= last && text[static_cast<size_t>(next)] != what[0] &&
               text[static_cast<size_t>(next)] != token_start)
          ++next;
      }
    } else {
      next = at - 1;
      // Going back onto the end of a token, the search jumps out of it instead of matching inside.
      if (at > 0 && text[static_cast<size_t>(at - 1)] == token_end)
        next = out_of_token(c, at - 1, 0);
    }
    if (next < 0 || next > last) {
      if ((flags & kNoWrap) != 0) break;
      next = forward ? out_of_token(c, 0, 1) : out_of_token(c, last, 0);
      if (next > last) break;
    }
    const int d = distance(next);
    if (d <= travelled) break;
    travelled = d;
    at = next;
  }
  if (count != nullptr) *count = static_cast<int>(found.size());
  if (!found.empty() && (flags & kReplaceAll) != 0 && (flags & kFindOnly) == 0) {
    // A backward or wrapped search collects matches out of order, while both ways of replacing
    // count on each earlier match having shifted the later ones by growth.
    std::sort(found.begin(), found.end());
    const std::u16string_view with = replacement != nullptr ? replacement : u"";
    if (!replace_at_once(c, text, found, m, with)) {
      const int growth = static_cast<int>(with.size()) - m;
      for (size_t i = 0; i < found.size(); ++i)
        replace_match(c, found[i] + static_cast<int>(i) * growth, m, replacement, 2);
    }
    replaced = true;
  }
  if (replaced) {
    textarea_mark_changed(c);
    textarea_redraw(c, kRedrawLayout);
  }
  return 0;
}

namespace {

constexpr int kEscape = UI_KEY_ID_ESCAPE, kInsert = UI_KEY_ID_INSERT, kDelete = UI_KEY_ID_DELETE,
              kBackspace = UI_KEY_ID_BACKSPACE, kTab = UI_KEY_ID_TAB, kReturn = UI_KEY_ID_RETURN;
constexpr int kCmdUndo = UI_KEY_ID_UNDO, kCmdRedo = UI_KEY_ID_REDO;
// Help popups go when the TextArea takes Return.
constexpr int kHelpRemove = 4;

ui_keycode_t with_id(int id, ui_keycode_t modifiers) {
  return (static_cast<ui_keycode_t>(id) << 16) | modifiers;
}

// Application commands and the letter shortcuts as the keys they stand for.
ui_keycode_t mapped(ui_keycode_t key) {
  // Each operation is reduced to one key, so that textarea_key_command needs a single branch for
  // it: undo becomes Alt+Backspace, copy becomes Ctrl+Insert.
  const int id = ui_key_id(key);
  // Ctrl must be the only one of the three modifiers: Ctrl+Shift+C is left as it is.
  const bool ctrl_only = (key & (UI_KEY_CTRL | UI_KEY_SHIFT | UI_KEY_ALT)) == UI_KEY_CTRL;
  if (id == kCmdUndo) return with_id(kBackspace, UI_KEY_ALT);
  if (id == kCmdRedo) return with_id(kBackspace, UI_KEY_CTRL);
  if (id == kCmdCopy || (ctrl_only && id == 'C')) return with_id(kInsert, UI_KEY_CTRL);
  if (id == kCmdCut || (ctrl_only && id == 'X')) return with_id(kDelete, UI_KEY_SHIFT);
  if (id == kCmdPaste || (ctrl_only && id == 'V')) return with_id(kInsert, UI_KEY_SHIFT);
  return key;
}

// Inserted text: when it changed something the TextArea proposes a
// completion and raises Input.
int typed(DBHandle c, const WCHAR* text) {
  // The completion comes before the action, so a handler of Input already sees the proposed text.
  // The key counts as used even when nothing was inserted.
  if (textarea_replace_selection(c, text, 0, 1, 1, 0) == 1) {
    textarea_auto_complete(c);
    textarea_raise_action(c, kActionInput);
  }
  return 1;
}

int paste(DBHandle c) {
  const int kind = get(c, UI_rich_text_Attr);
  WCHAR* text = nullptr;
  bool rich = false;
  if (kind != 0) {
    rich = _ui_clipboard_get_va(kind == 2 ? UI_CLIPBOARD_MARKUP : UI_CLIPBOARD_RTF, &text) == 0 &&
           text != nullptr;
  }
  // Plain text is the fallback when no rich format is wanted or none could be had.
  if (!rich && (_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, &text) != 0 || text == nullptr)) return 1;
  std::u16string s = text;
  freemem(text);
  // Keeps what precedes the first newline: "ab\ncd" becomes "ab". Without a newline find gives
  // npos and the whole text stays.
  if (get(c, UI_allow_return_Attr) == 0) s = s.substr(0, s.find(u'\n'));
  if (get(c, UI_allow_tab_Attr) == 0) s = s.substr(0, s.find(u'\t'));
  if (textarea_replace_selection(c, s.c_str(), 0, 1, 1, rich ? 1 : 0) == 1)
    textarea_raise_action(c, kActionInput);
  return 1;
}

bool is_navigation(int id) { return (id >= 4 && id <= 7) || (id >= 10 && id <= 12) || id == 14; }

// Keys without a row of their own: token keys, Ctrl+A and typed text.
int other_key(DBHandle c, ui_keycode_t key, int id) {
  const auto token_start = static_cast<WCHAR>(get(c, UI_token_start_Attr));
  const auto token_end = static_cast<WCHAR>(get(c, UI_token_end_Attr));
  const WCHAR ch = _ui_key_native_char(key);
  const bool editable = get(c, UI_editable_Attr) != 0;
  // Token marks below 32 can be typed as control keys. The start mark switches tokenising on, the
  // end mark switches it off, and neither is inserted here.
  if (token_start < 32 && id != 0 && editable && (ch == token_start || ch == token_end)) {
    put(c, kTokenising, ch == token_start ? 1 : 0);
    textarea_update_caret_geometry(c);
    return 1;
  }
  if (id == 'A' && (key & (UI_KEY_CTRL | UI_KEY_SHIFT | UI_KEY_ALT)) == UI_KEY_CTRL) {
    textarea_set_selection(c, 0, -1);
    return 1;
  }
  // A result of 0 tells the caller that the key was not used, and it then tries
  // textarea_popup_key.
  if (!(id == 0 || (ch >= 32 && (key & UI_KEY_ALT) == 0))) return 0;
  if (token_start < 32 && get(c, kTokenising) != 0) {
    // While tokenising, each character becomes a complete token, inserted in one piece with both
    // its marks.
    const WCHAR wrapped[] = {token_start, ch, token_end, 0};
    return typed(c, wrapped);
  }
  int incomplete = 0;
  const WCHAR* text = _ui_key_compose_text(key, &incomplete);
  // An unfinished composition uses up the key but inserts nothing yet.
  if (incomplete != 0) return 1;
  return typed(c, text);
}

}  // namespace

// Returns 0 for a key the TextArea leaves to others. consumed is set to 1 only for navigation
// keys, not for the keys that edit.
int textarea_key_command(DBHandle c, int key_code, int /*save_view*/, int* consumed) {
  const ui_keycode_t key = mapped(static_cast<ui_keycode_t>(key_code));
  const int id = ui_key_id(key);
  const bool shift = (key & UI_KEY_SHIFT) != 0, ctrl = (key & UI_KEY_CTRL) != 0,
             alt = (key & UI_KEY_ALT) != 0;
  const bool editable = get(c, UI_editable_Attr) != 0;
  if (consumed != nullptr) *consumed = 0;
  if (is_navigation(id)) {
    if (alt) return 0;
    textarea_move_caret_by_key(c, static_cast<int>(key), 1);
    if (consumed != nullptr) *consumed = 1;
    return 1;
  }
  switch (id) {
    case kEscape:
      if ((key & 0x0F000000) != 0 || get(c, UI_token_start_Attr) >= 32 || get(c, kTokenising) == 0)
        return 0;
      put(c, kTokenising, 0);
      textarea_update_caret_geometry(c);
      return 1;
    case kInsert:
      // Copying is allowed in a read-only TextArea, pasting is not.
      if (ctrl) {
        textarea_copy_selection(c);
        return 1;
      }
      return shift && editable ? paste(c) : 0;
    case kDelete: {
      if (!editable) return 0;
      // Shift+Delete is cut: the selection is copied before it goes, and a count of 1 then deletes
      // exactly the selection.
      if (shift) textarea_copy_selection(c);
      const int before = get(c, kValueLength);
      textarea_delete_forward(c, 1, 0);
      // textarea_delete_forward returns 1 even at the end of the text, so the length tells whether
      // anything went.
      if (get(c, kValueLength) != before) textarea_raise_action(c, kActionInput);
      return 1;
    }
    case kBackspace: {
      if (!editable) return 0;
      int changed = 0;
      if (alt) {
        changed = textarea_undo(c);
      } else if (ctrl) {
        changed = textarea_redo(c);
      } else {
        const int before = get(c, kValueLength);
        textarea_delete_backward(c, 1, 0);
        changed = get(c, kValueLength) != before ? 1 : 0;
      }
      if (changed != 0) textarea_raise_action(c, kActionInput);
      return 1;
    }
    case kTab:
      if (alt && !shift && !ctrl) return 0;
      if (shift || ctrl) {
        _ui_focus_key(c, static_cast<int>(key));
        return 1;
      }
      // A tab is inserted only when the text is editable and tabs are allowed. A read-only
      // TextArea passes the key on to move the focus, whatever the keyboard navigation setting.
      if (editable && get(c, UI_allow_tab_Attr) != 0) return typed(c, u"\t");
      if (editable && get(c, UI_allow_kbd_navigate_Attr) == 0) return 0;
      _ui_focus_key(c, static_cast<int>(key));
      return 1;
    case kReturn:
      if ((key & 0x0F000000) != 0) return 0;
      // Where newlines are not allowed, Return removes help popups and then either raises Activate
      // or presses the default button.
      if (get(c, UI_allow_return_Attr) != 0) return typed(c, u"\n");
      _ui_help_event(c, kHelpRemove);
      if (get(c, UI_activate_on_return_Attr) != 0) {
        textarea_raise_action(c, kActionActivate);
      } else {
        _ui_krn_press_default_button(c);
      }
      return 1;
    default: {
      const int used = other_key(c, key, id);
      return used != 0 ? used : textarea_popup_key(c, static_cast<int>(key));
    }
  }
}
