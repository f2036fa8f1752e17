// Positions of the TextArea: offsets against rows and columns and pixels,
// the text of a range, the selection and the caret's navigation keys.
#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "coreservices/buildinfo.h"
#include "ctwcfun/oldconv.h"
#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/keys.h"
#include "uiresources/trail.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// Key ids as ui_key_id returns them, matched in textarea_move_caret_by_key next to kLeft and
// kRight.
constexpr int kUp = 6, kDown = 7, kPageUp = 10, kPageDown = 11, kHome = 12, kEnd = 14;
// The right-to-left base direction of a measured text.
constexpr int kTextRightToLeft = 0x04;

// Decides where words end for the Ctrl+Left and Ctrl+Right moves. Control characters, the space,
// the newline and most ASCII punctuation separate; letters, digits and * + - . @ _ do not, so
// "3.14" and "a_b" count as one word each. Everything above 127 belongs to a word too.
bool is_separator(char16_t ch) {
  return ch <= 41 || ch == 44 || ch == 47 || (ch >= 58 && ch <= 63) || (ch >= 91 && ch <= 94) ||
         ch == 96 || (ch >= 123 && ch <= 127);
}

// With hi below lo the result is lo, a case that std::clamp leaves undefined.
int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The character at an offset: a line's character, its break character, or
// 0 past the end.
char16_t char_at(DBHandle c, const Lines& lines, int offset) {
  // Each call resolves the offset through the row starts kept for c, so a word scan can ask
  // character by character without walking the rows.
  int row = 0, column = 0;
  textarea_offset_to_row_column(c, offset, &row, &column);
  // An empty text resolves to row 0, which this test turns into 0. Otherwise the column may equal
  // the row's length, where the break character or the terminator is read.
  if (row >= lines.n) return 0;
  return lines.text[row][column];
}

int text_flags(DBHandle c) { return get(c, UI_reading_order_Attr) == 1 ? kTextRightToLeft : 0; }

}  // namespace

// Takes a column off the inside of a token by letting the text library move the caret within this
// one row. The forward argument gives the side: the callers pass 0 for the selection's anchor and
// for the backward keys, 1 for the caret and the forward keys. A row outside the text gives the
// column back unchanged.
int ta::skip_token(DBHandle c, int row, int column, int forward) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return column;
  RunContext rc;
  textarea_run_context(c, &rc);
  rc.decor.runs = row < lines.styles ? lines.style[row] : nullptr;
  // textarea_run_context filled in the caret's offset in the whole text; the library gets a single
  // row here, so it has to be the column instead.
  rc.info.caret = column;
  _ui_text_skip_token(lines.text[row], &rc.info, forward);
  return rc.info.caret;
}

namespace {

// Writes a position triple: the caret's or the anchor's.
void write_caret(DBHandle c, int offset, int row, int column) {
  put(c, kCaretPos, offset);
  put(c, kCaretRow, row);
  put(c, kCaretColumn, column);
}
void write_anchor(DBHandle c, int offset, int row, int column) {
  put(c, UI_sel_anchor_pos_Attr, offset);
  put(c, UI_sel_anchor_row_Attr, row);
  put(c, UI_sel_anchor_column_Attr, column);
}

}  // namespace

// Move goes out at once while a trail records a focused component in a
// first-flag session; otherwise only a tracking TextArea reports it.
void ta::raise_move(DBHandle c) {
  const bool trail = _ui_trail_output_enabled(c) != 0;
  // All three conditions must hold for the immediate call, and the return after it keeps the same
  // move from being queued as well.
  if (trail && global_flag_first() != 0 && _ui_focus_take_deferred() == c) {
    _ui_krn_do_action(c, kActionMove);
    return;
  }
  if (get(c, UI_tracking_Attr) == 0) return;
  if (trail) put(c, UI_banding_Attr, 1);
  if (_ui_krn_action_is_set(c, kActionMove) == 1) _ui_krn_queue_action(c, kActionMove);
}

namespace {

// Copies columns from..to of a row, where to may be one past the length to take in the break
// character. A reversed range gives an empty string; without the max, its negative length would
// turn into a huge size_t.
std::u16string row_part(const Lines& lines, int row, int from, int to) {
  return std::u16string(lines.text[row] + from, static_cast<size_t>(std::max(to - from, 0)));
}

// The markup form of a row's columns from..to in the row's style state,
// its tags relative to the style written before it. The runs are kept in
// store: the last one written stands for that style in the next row.
std::u16string row_markup(const Lines& lines, int row, int from, int to, int kind,
                          std::deque<std::vector<ui_text_run_t>>& store,
                          const ui_text_run_t** previous) {
  // A deque leaves its elements in place when it grows at the end, so the run that previous points
  // to in an earlier row's vector stays valid while later rows are added.
  std::vector<ui_text_run_t>& runs =
      store.emplace_back(runs_between(row < lines.styles ? lines.style[row] : nullptr, from, to));
  // The runs are linked once the vector is complete, because runs_between clears next and a
  // growing vector would have moved its elements.
  for (size_t i = 0; i < runs.size(); ++i)
    runs[i].next = i + 1 < runs.size() ? &runs[i + 1] : nullptr;
  const std::u16string text = row_part(lines, row, from, to);
  WCHAR* out = nullptr;
  // The plain text stands as the result unless the conversion succeeds and delivers a string.
  std::u16string result = text;
  if (_ui_rich_text_write_as(text.c_str(), kind, runs.empty() ? nullptr : runs.data(), previous,
                             &out) == 0 &&
      out != nullptr) {
    result = out;
  }
  freemem(out);
  return result;
}


}  // namespace

// Cuts a row's style chain down to columns from..to. With runs of 5, 10 and the rest, the range 3
// to 8 gives a run of 2 (columns 3 and 4) and one of 3 (columns 5 to 7). The copies are unlinked,
// so a caller that needs a chain must join them itself.
std::vector<ui_text_run_t> ta::runs_between(const ui_text_run_t* chain, int from, int to) {
  std::vector<ui_text_run_t> runs;
  int at = 0;
  for (const ui_text_run_t* r = chain; r != nullptr; r = r->next) {
    // A length of zero or less means that the run covers the rest of the row, so whatever follows
    // it in the chain is not looked at.
    const bool rest = r->length <= 0;
    const int end = rest ? INT_MAX : at + r->length;
    // Keeps runs that overlap the range; one that ends exactly at from or starts exactly at to
    // adds nothing.
    if (end > from && at < to) {
      ui_text_run_t copy = *r;
      copy.length = std::min(end, to) - std::max(at, from);
      copy.next = nullptr;
      runs.push_back(copy);
    }
    if (rest || end >= to) break;
    at = end;
  }
  // In an open-ended range the last run goes back to the form for "the rest", instead of a finite
  // length computed from INT_MAX.
  if (!runs.empty() && to == INT_MAX) runs.back().length = 0;
  return runs;
}

// Gathers from the TextArea's attributes what the text library needs to measure or parse its text.
// The runs stay unset, since they differ from row to row, and callers that work on a styled row
// set them afterwards. info.decor points into rc itself, so a copied RunContext would still refer
// to the original's decor.
void ta::textarea_run_context(DBHandle c, RunContext* rc) {
  *rc = RunContext{};
  ui_text_info_t& info = rc->info;
  info.token_start = static_cast<WCHAR>(get(c, UI_token_start_Attr));
  info.token_end = static_cast<WCHAR>(get(c, UI_token_end_Attr));
  void* names = nullptr;
  void* images = nullptr;
  const int n_names = _ui_attr_retrieve(c, UI_symbol_names_Attr, &names);
  const int n_images = _ui_attr_retrieve(c, UI_symbol_images_Attr, &images);
  // Names and images are paired by index, so differing counts switch the symbols off altogether.
  // The max turns a negative count from both look-ups into none.
  info.symbol_count = n_names == n_images ? std::max(n_names, 0) : 0;
  info.symbol_names = static_cast<const char* const*>(names);
  info.symbol_images = static_cast<const char* const*>(images);
  info.caret = get(c, kCaretPos);
  info.style = get(c, UI_style_id_Attr);
  info.style_part = kContentPart;
  info.decor = &rc->decor;
  ui_text_decor_t& decor = rc->decor;
  decor.value_char = static_cast<WCHAR>(get(c, UI_token_link_Attr));
  decor.value_color = get(c, UI_link_color_Attr);
  void* words = nullptr;
  void* fg = nullptr;
  void* bg = nullptr;
  decor.keyword_count = std::max(_ui_attr_retrieve(c, UI_reserved_words_Attr, &words), 0);
  decor.keywords = static_cast<const WCHAR* const*>(words);
  // A colour array is taken only when it has an entry for every keyword; a shorter one is ignored
  // as a whole, so indexing by keyword stays in bounds.
  if (_ui_attr_retrieve(c, UI_reserved_fg_colors_Attr, &fg) >= decor.keyword_count)
    decor.keyword_fg = static_cast<const ui_color_t*>(fg);
  if (_ui_attr_retrieve(c, UI_reserved_bg_colors_Attr, &bg) >= decor.keyword_count)
    decor.keyword_bg = static_cast<const ui_color_t*>(bg);
  for (const char16_t* d = wtext(c, UI_reserved_delimiters_Attr); *d != 0; ++d) {
    // The delimiter table is indexed by character code, and codes outside 32 to 126 are dropped
    // before they can become an index.
    if (*d >= 32 && *d <= 126) decor.delimiters[*d] = 1;
  }
  rc->font = static_cast<DBHandle>(get(c, UI_font_Attr));
}

namespace {

// Where each row starts, summed as far as a look-up has needed, so that a
// caret move or a selection across a long text does not walk its rows:
// starts[i] is the offset of row i's first character and starts[n] the
// offset past the text. Kept per TextArea for the lengths array it was
// summed from; the edits that change rows say from which row on
// (ta::rows_changed), and a lengths array that changed unannounced is
// summed again from the start.
struct RowStarts {
  const int* lengths = nullptr;
  int rows = 0;
  // Set by rows_changed and used up by the next starts_to: the starts still held are good although
  // the lengths array or the row count differs.
  bool announced = false;
  // Row lengths of 3, 0 and 5 give 0, 4, 5, 11, as each row counts one more for its break
  // character. The vector may be shorter than that while later rows have not been needed.
  std::vector<int> starts;
};

// An entry appears with a TextArea's first look-up and lasts until forget_rows erases it.
// References to an entry survive the insertion of others, which lets starts_to return one.
std::unordered_map<DBHandle, RowStarts>& row_starts() {
  static std::unordered_map<DBHandle, RowStarts> all;
  return all;
}

// The starts of rows 0 to last (at most lines.n) summed.
const std::vector<int>& starts_to(DBHandle c, const Lines& lines, int last) {
  RowStarts& r = row_starts()[c];
  // A different array address or row count is the sign that the rows were replaced. An announced
  // change keeps the starts that rows_changed left; any other drops them all. The resize then cuts
  // what reaches beyond the new row count.
  if (r.lengths != lines.length || r.rows != lines.n) {
    if (!r.announced) r.starts.clear();
    r.starts.resize(std::min(r.starts.size(), static_cast<size_t>(lines.n) + 1));
    r.lengths = lines.length;
    r.rows = lines.n;
  }
  // An announcement counts for one look-up, so the next replacement of the array has to be
  // announced again to keep its starts.
  r.announced = false;
  if (r.starts.empty()) r.starts.push_back(0);
  last = std::min(last, lines.n);
  if (static_cast<int>(r.starts.size()) <= last) {
    // Room for the whole text is taken at once, so summing further in later steps does not move
    // the vector again.
    r.starts.reserve(static_cast<size_t>(lines.n) + 1);
    int at = r.starts.back();
    // The last known start belongs to row size - 1, so summing goes on with that row's length.
    for (int i = static_cast<int>(r.starts.size()) - 1; i < last; ++i) {
      // The last row gets the extra one too, although it has no break character. For "ab" and "cd"
      // the starts are 0, 3, 6 while the text is 5 long, and so offset 5 still falls into row 1,
      // at column 2.
      at += lines.length[i] + 1;
      r.starts.push_back(at);
    }
  }
  return r.starts;
}

}  // namespace

// To be called by code that replaces rows, with the first row that differs. The start of that row
// depends on the rows before it alone, so starts 0 to first are kept: first = 2 leaves three
// entries. A TextArea without an entry has nothing to cut, and a negative row counts as 0.
void ta::rows_changed(DBHandle c, int first) {
  const auto found = row_starts().find(c);
  if (found == row_starts().end()) return;
  RowStarts& r = found->second;
  r.starts.resize(std::min(r.starts.size(), static_cast<size_t>(std::max(first, 0)) + 1));
  r.announced = true;
}

void ta::forget_rows(DBHandle c) { row_starts().erase(c); }

// Either output may be null. An empty text and a negative offset give row 0, column 0; an offset
// past the text gives the end of the last row. The column may equal the row's length, which is the
// place of its break character.
void textarea_offset_to_row_column(DBHandle c, int offset, int* row, int* column) {
  if (row == nullptr && column == nullptr) return;
  const Lines lines(c);
  int r = 0, col = 0;
  if (lines.n > 0) {
    // Past the text: the end of the last row.
    r = lines.n - 1;
    col = lines.length[r];
    if (offset < 0) {
      r = 0;
      col = 0;
    } else {
      // This call may return more starts than asked for, left by earlier look-ups. The loop then
      // extends them in growing steps, from a single start to row 66 at first, until one lies
      // beyond the offset or the starts of all rows are known.
      const std::vector<int>* starts = &starts_to(c, lines, 0);
      // Summed only as far as the offset lies.
      while (starts->back() <= offset && static_cast<int>(starts->size()) <= lines.n)
        starts = &starts_to(c, lines, std::min(lines.n, 2 * static_cast<int>(starts->size()) + 64));
      if (offset < starts->back()) {
        // Finds the first start beyond the offset; the row before it holds the offset. With starts
        // 0, 4, 5, 11, offset 4 finds index 2 and so gives row 1, column 0, while offset 3 gives
        // row 0, column 3.
        const auto after = std::upper_bound(starts->begin(), starts->end(), offset);
        r = static_cast<int>(after - starts->begin()) - 1;
        col = offset - (*starts)[static_cast<size_t>(r)];
      }
    }
  }
  if (row != nullptr) *row = r;
  if (column != nullptr) *column = col;
}

// Counts characters from the first position to the second, negative when the second comes first.
// With row lengths 3, 0 and 5, going from row 0, column 2 to row 2, column 1 gives (5 - 0) - 2 + 1
// = 4. The columns are not checked against the rows.
int textarea_row_column_distance(DBHandle c, int row1, int column1, int row2, int column2) {
  if (row1 == row2) return column2 - column1;
  if (row2 < row1) return -textarea_row_column_distance(c, row2, column2, row1, column1);
  const Lines lines(c);
  int d = 0;
  if (row1 >= 0) {
    const int last = std::min(row2, lines.n);
    if (row1 < last) {
      const std::vector<int>& starts = starts_to(c, lines, last);
      d = starts[static_cast<size_t>(last)] - starts[static_cast<size_t>(row1)];
    }
  } else {
    for (int r = row1; r < row2 && r < lines.n; ++r) d += lines.length[r] + 1;
  }
  return d - column1 + column2;
}

// The column where End puts the caret. A row that ends in a newline or at the end of the text
// stops before that character. A row wrapped after a blank or inside a word has a real character
// in the break's place, so the end lies behind it: "hello " has length 5 and end column 6.
int textarea_line_end_column(DBHandle c, int row) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return 0;
  const char16_t after = lines.text[row][lines.length[row]];
  if (after == u'\n' || after == 0) return lines.length[row];
  return lines.length[row] + 1;
}

void textarea_selection_rows(DBHandle c, int* start_row, int* start_column, int* end_row,
                             int* end_column) {
  const int cr = get(c, kCaretRow), cc = get(c, kCaretColumn);
  const int ar = get(c, UI_sel_anchor_row_Attr), ac = get(c, UI_sel_anchor_column_Attr);
  // Rows decide first and columns only within one row, so a selection made backwards comes out in
  // text order too.
  const bool caret_first = cr < ar || (cr == ar && cc < ac);
  *start_row = caret_first ? cr : ar;
  *start_column = caret_first ? cc : ac;
  *end_row = caret_first ? ar : cr;
  *end_column = caret_first ? ac : cc;
}

// For a password the pointer leads into the shared mask, which a later call may refill or
// reallocate. It has to be copied or used up before the next call, as the measuring functions
// below do.
const WCHAR* textarea_line_display_text(DBHandle c, int row) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return u"";
  if (get(c, UI_password_Attr) == 0) return lines.text[row];
  // One mask shared by every TextArea, as long as the longest line asked for.
  static std::u16string mask;
  const auto ch = static_cast<char16_t>(get(c, UI_password_char_Attr));
  const auto n = static_cast<size_t>(lines.length[row]);
  if (mask.size() < n || (!mask.empty() && mask[0] != ch))
    mask.assign(std::max(n, mask.size()), ch);
  // The tail of the mask is handed out so that the string ends after exactly n characters: for a
  // row of 4 and a mask of 10 it starts at index 6.
  return mask.c_str() + (mask.size() - n);
}

int textarea_x_of_column(DBHandle c, int row, int column) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return 0;
  const int flags = text_flags(c);
  // In left-to-right text the stored row width already is the position of the end, which saves
  // measuring. In right-to-left text the position is always measured.
  if (flags == 0 && column >= textarea_line_end_column(c, row)) return lines.width[row];
  RunContext rc;
  textarea_run_context(c, &rc);
  rc.decor.runs = row < lines.styles ? lines.style[row] : nullptr;
  // Takes just the row's own characters, leaving out the break character that follows them in the
  // row's text.
  const std::u16string shown(textarea_line_display_text(c, row),
                             static_cast<size_t>(lines.length[row]));
  return _ui_rich_text_x_of_index_tabbed(shown.c_str(), &rc.info, flags, 0, nullptr, kTabWidth,
                                         rc.font, column);
}

int textarea_column_at_x(DBHandle c, int row, int x) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return 0;
  // A point at or beyond the row's width gets the end column without measuring, which on a wrapped
  // row lies behind the break character.
  if (x >= lines.width[row]) return textarea_line_end_column(c, row);
  RunContext rc;
  textarea_run_context(c, &rc);
  rc.decor.runs = row < lines.styles ? lines.style[row] : nullptr;
  const std::u16string shown(textarea_line_display_text(c, row),
                             static_cast<size_t>(lines.length[row]));
  return _ui_rich_text_index_at_x_tabbed(shown.c_str(), &rc.info, text_flags(c), 0, nullptr,
                                         kTabWidth, rc.font, x);
}

// Joins the rows' parts with their break characters. Start row 0 with a negative end row means the
// whole text, and a negative end column means up to and including that row's break. For "ab\n" and
// "cd", from row 0, column 1 to row 1, column -1 gives "b\ncd".
std::u16string ta::range_text(DBHandle c, int start_row, int start_column, int end_row,
                              int end_column, int rich) {
  const Lines lines(c);
  if (lines.n == 0) return u"";
  if (start_row == 0 && end_row < 0) {
    end_row = lines.n - 1;
    end_column = -1;
  }
  start_row = clamp(start_row, 0, lines.n - 1);
  end_row = clamp(end_row, 0, lines.n - 1);
  if (end_column < 0) end_column = lines.length[end_row] + 1;
  start_column = clamp(start_column, 0, lines.length[start_row] + 1);
  end_column = clamp(end_column, 0, lines.length[end_row] + 1);
  // The last row has no break character, so a range must not count one there.
  if (end_row == lines.n - 1) end_column = std::min(end_column, lines.length[end_row]);
  const int kind = get(c, UI_rich_text_Attr);
  const bool markup = rich != 0 && lines.styles > 0 && kind != 0;
  std::u16string out;
  // Has to live as long as the loop, because previous points to runs kept in it from one row to
  // the next.
  std::deque<std::vector<ui_text_run_t>> store;
  const ui_text_run_t* previous = nullptr;
  for (int row = start_row; row <= end_row; ++row) {
    const int from = row == start_row ? start_column : 0;
    const int to = row == end_row ? end_column : lines.length[row] + 1;
    if (!markup) {
      out.append(lines.text[row] + from, static_cast<size_t>(std::max(to - from, 0)));
      continue;
    }
    // An empty part is passed over, so previous still names the style that was last written.
    if (to > from) out += row_markup(lines, row, from, to, kind, store, &previous);
  }
  return out;
}

WCHAR* textarea_get_range_text(DBHandle c, int start_row, int start_column, int end_row,
                               int end_column, int rich) {
  return text_block(range_text(c, start_row, start_column, end_row, end_column, rich));
}

WCHAR* textarea_get_selection_text(DBHandle c, int rich) {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // The ordered ends make the text the same whichever way the selection was made.
  textarea_selection_rows(c, &r1, &c1, &r2, &c2);
  return textarea_get_range_text(c, r1, c1, r2, c2, rich);
}

// Selects by offsets, limits both to the text and keeps the ends out of tokens. The Move action is
// raised even when the selection was there already; textarea_set_selection_quiet is the variant
// without Move and without moving off tokens.
int textarea_set_selection(DBHandle c, int anchor, int caret) {
  const int length = get(c, kValueLength);
  if (anchor < 0) {
    anchor = caret = get(c, kCaretPos);
  } else if (caret < 0) {
    anchor = clamp(anchor, 0, length);
    caret = length - anchor;
  }
  int row = 0, column = 0;
  anchor = clamp(anchor, 0, length);
  textarea_offset_to_row_column(c, anchor, &row, &column);
  int moved = skip_token(c, row, column, 0);
  // The token step stays within the row, so the offset shifts by as much as the column: offset 12
  // at column 4, moved to column 2, becomes 10.
  write_anchor(c, anchor + moved - column, row, moved);
  caret = clamp(caret, 0, length);
  textarea_offset_to_row_column(c, caret, &row, &column);
  moved = skip_token(c, row, column, 1);
  write_caret(c, caret + moved - column, row, moved);
  textarea_update_caret_geometry(c);
  raise_move(c);
  return 0;
}

// Sets caret and anchor to one position and raises no Move. Nothing is checked or looked up, so
// the caller must pass an offset, a row and a column that belong together.
void ta::place_collapsed(DBHandle c, int offset, int row, int column) {
  write_anchor(c, offset, row, column);
  write_caret(c, offset, row, column);
  textarea_update_caret_geometry(c);
}

// Sets both ends exactly at the offsets, limited to the text. textarea_wrap_lines uses it to find
// the rows and columns of an unchanged selection again after the rows were rebuilt.
int textarea_set_selection_quiet(DBHandle c, int anchor, int caret) {
  const int length = get(c, kValueLength);
  if (anchor < 0) {
    anchor = caret = get(c, kCaretPos);
  } else if (caret < 0) {
    caret = anchor == 0 ? length : 0;
  }
  anchor = clamp(anchor, 0, length);
  caret = clamp(caret, 0, length);
  int row = 0, column = 0;
  textarea_offset_to_row_column(c, anchor, &row, &column);
  write_anchor(c, anchor, row, column);
  textarea_offset_to_row_column(c, caret, &row, &column);
  write_caret(c, caret, row, column);
  textarea_update_caret_geometry(c);
  return 0;
}

// Moves the caret to a position the caller has already resolved; offset, row and column must
// agree. With Shift the anchor stays and the selection grows or shrinks, without it the anchor
// follows. The result is 1 if either end moved, and only then are the geometry updated and Move
// raised.
int textarea_move_caret(DBHandle c, int offset, int row, int column, int key, int /*redraw*/) {
  bool changed = false;
  if ((key & UI_KEY_SHIFT) == 0 && offset != get(c, UI_sel_anchor_pos_Attr)) {
    write_anchor(c, offset, row, column);
    changed = true;
  }
  if (offset != get(c, kCaretPos)) {
    write_caret(c, offset, row, column);
    changed = true;
  }
  if (!changed) return 0;
  textarea_update_caret_geometry(c);
  raise_move(c);
  return 1;
}

int textarea_move_caret_by_key(DBHandle c, int key, int /*redraw*/) {
  const Lines lines(c);
  if (lines.n == 0) return 0;
  int id = ui_key_id(static_cast<ui_keycode_t>(key));
  // In right-to-left reading order the two keys change places, so that each moves the caret
  // towards its own side of the screen.
  if (get(c, UI_reading_order_Attr) == 1 && (id == kLeft || id == kRight))
    id = id == kLeft ? kRight : kLeft;
  const bool shift = (key & UI_KEY_SHIFT) != 0;
  const bool password = get(c, UI_password_Attr) != 0;
  // In a password field Ctrl with Left or Right moves by one character like the plain key.
  const bool by_word = (key & UI_KEY_CTRL) != 0 && !password;
  const int forward = id == kLeft || id == kUp || id == kPageUp || id == kHome ? 0 : 1;
  const int old_offset = get(c, kCaretPos), b = get(c, kCaretRow), col = get(c, kCaretColumn);
  const int length = get(c, kValueLength), last = lines.n - 1;
  int row = b, column = col;
  auto to_offset = [&](int p) {
    textarea_offset_to_row_column(c, clamp(p, 0, length), &row, &column);
  };
  auto vertical = [&](int target) {
    if (target == b) return;
    // The pixel position is taken from the caret's present column on every vertical move and
    // looked up in the target row, so the caret keeps its place across rows of different widths. A
    // move that stays in its row leaves the column alone.
    const int x = textarea_x_of_column(c, b, col);
    row = target;
    column = textarea_column_at_x(c, target, x);
  };
  switch (id) {
    case kLeft:
      if (by_word) {
        // Goes back over separators and then over the word before them: in "foo, bar" offset 5
        // goes to 3 and then to 0.
        int p = old_offset;
        while (p > 0 && is_separator(char_at(c, lines, p - 1))) --p;
        while (p > 0 && !is_separator(char_at(c, lines, p - 1))) --p;
        to_offset(p);
      } else if (col > 0) {
        column = col - 1;
      } else if (b > 0) {
        row = b - 1;
        // Stops before the previous row's break character, which counts as one step of its own.
        column = lines.length[b - 1];
      }
      break;
    case kRight:
      if (by_word) {
        int p = old_offset;
        // Without Shift the caret lands on the start of the next word, with Shift at the end of a
        // word, so the blanks after it stay unselected. In "foo, bar" from 0 the plain key goes to
        // 5; with Shift it goes to 3 and then to 8.
        if (!shift) {
          while (p < length && !is_separator(char_at(c, lines, p))) ++p;
          while (p < length && is_separator(char_at(c, lines, p))) ++p;
        } else {
          while (p < length && !is_separator(char_at(c, lines, p))) ++p;
          if (p == old_offset) {
            while (p < length && is_separator(char_at(c, lines, p))) ++p;
            while (p < length && !is_separator(char_at(c, lines, p))) ++p;
          }
        }
        to_offset(p);
      } else if (col < lines.length[b]) {
        column = col + 1;
      } else if (b < last) {
        row = b + 1;
        column = 0;
      }
      break;
    case kUp: vertical(std::max(b - 1, 0)); break;
    case kDown: vertical(std::min(b + 1, last)); break;
    case kPageUp: vertical(std::max(b - get(c, UI_visible_lines_Attr), 0)); break;
    case kPageDown: vertical(std::min(b + get(c, UI_visible_lines_Attr), last)); break;
    case kHome:
      column = 0;
      if ((key & UI_KEY_CTRL) != 0) row = 0;
      break;
    case kEnd:
      // The row is set first, because the end column is that of the row the caret arrives in.
      if ((key & UI_KEY_CTRL) != 0) row = last;
      column = textarea_line_end_column(c, row);
      break;
    default: return 0;
  }
  // Rows and columns are compared, not offsets, since the end of a wrapped row and the start of
  // the next share an offset. A key that cannot move the caret still goes on without Shift when
  // there is a selection, which it then collapses.
  if (row == b && column == col && (shift || get(c, UI_sel_anchor_pos_Attr) == old_offset))
    return 0;
  // Leaves a token on the side the key was heading for; passwords are not searched for tokens.
  if (!password) column = skip_token(c, row, column, forward);
  // The new offset follows from the old one and the distance moved, after the token step, so the
  // three caret values agree.
  const int offset = old_offset + textarea_row_column_distance(c, b, col, row, column);
  write_caret(c, offset, row, column);
  if (!shift) write_anchor(c, offset, row, column);
  textarea_update_caret_geometry(c);
  raise_move(c);
  return 0;
}

// Turns a point into a row, a column and the returned offset. Each output may be null, and before
// tells whether the point lies left of the found column's position, which textarea_link_at_point
// needs to pick the side of the column.
int textarea_position_at_point(DBHandle c, int x, int y, int clamp_to_view, int* row_out,
                               int* column_out, int* before) {
  const Lines lines(c);
  if (before != nullptr) *before = 0;
  if (lines.n == 0) return 0;
  // At least 1, because the row is found by dividing by this height.
  const int h = std::max(get(c, UI_list_item_height_Attr), 1);
  const int v = get(c, UI_vert_scroll_Attr);
  const int k = std::max(get(c, UI_visible_lines_Attr), 1);
  int gap = get(c, kGap);
  if (gap == 65535 || gap == -65535) gap = 0;
  // With 20-pixel rows, 3 rows scrolled away, y = 45, a spacing of 5 and no gap this is (60 + 45 -
  // 5) / 20 = row 5. Only a negative gap shifts the rows.
  const int raw = (std::min(gap, 0) + v * h + y - get(c, kVertSpacing)) / h;
  // Unless the caller asks to stay within the view, the row may lie one beyond it on either side.
  const int lo = clamp_to_view != 0 ? std::max(v, 0) : std::max(v - 1, 0);
  const int hi =
      clamp_to_view != 0 ? std::min(v + k - 1, lines.n - 1) : std::min(v + k, lines.n - 1);
  const int row = std::max(lo, std::min(raw, hi));
  int column = 0;
  if (raw > lines.n - 1) {
    column = lines.length[lines.n - 1];
  } else if (raw >= 0) {
    const int margin = get(c, kHorzSpacing) + get(c, kListInnerShadow);
    // In right-to-left order the distance is counted from the right edge of the text area,
    // otherwise from the left margin. Adding the scroll gives the position within the whole row.
    const int inside = (text_flags(c) != 0 ? get(c, UI_left_pos_Attr) + margin - x : x - margin) +
                       get(c, UI_horz_scroll_Attr);
    column = textarea_column_at_x(c, row, inside);
    if (before != nullptr) *before = inside < textarea_x_of_column(c, row, column) ? 1 : 0;
  }
  if (row_out != nullptr) *row_out = row;
  if (column_out != nullptr) *column_out = column;
  return textarea_row_column_distance(c, 0, 0, row, column);
}

// Finds the link of the token under a point and returns 1 for one. The caller may pass a null link
// to test only; otherwise it receives a newly made string.
int textarea_link_at_point(DBHandle c, int x, int y, char** link) {
  const auto link_char = static_cast<WCHAR>(get(c, UI_token_link_Attr));
  if (link_char == 0) return 0;
  int row = 0, column = 0, before = 0;
  textarea_position_at_point(c, x, y, 1, &row, &column, &before);
  const Lines lines(c);
  if (row >= lines.n) return 0;
  const std::u16string line(lines.text[row], static_cast<size_t>(lines.length[row]));
  const auto start_char = static_cast<WCHAR>(get(c, UI_token_start_Attr));
  const auto end_char = static_cast<WCHAR>(get(c, UI_token_end_Attr));
  size_t from = 0, to = 0;
  // The column found may be at either side of a token. For "[ab]" with brackets as token
  // characters, a point just left of column 4 needs the token ending there, and one at or right of
  // column 0 needs the token starting there; both give the range 0 to 4.
  if (before != 0) {
    // Left of the column: the token ends just before it.
    if (column < 1 || line[static_cast<size_t>(column - 1)] != end_char) return 0;
    from = line.rfind(start_char, static_cast<size_t>(column - 1));
    if (from == std::u16string::npos) return 0;
    to = static_cast<size_t>(column);
  } else {
    if (static_cast<size_t>(column) >= line.size() ||
        line[static_cast<size_t>(column)] != start_char)
      return 0;
    const size_t end = line.find(end_char, static_cast<size_t>(column) + 1);
    if (end == std::u16string::npos) return 0;
    from = static_cast<size_t>(column);
    to = end + 1;
  }
  const std::u16string token = line.substr(from, to - from);
  RunContext rc;
  textarea_run_context(c, &rc);
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  int found = 0;
  // The text counts as a link only if it parses as one single value element; ordinary text that
  // happens to stand between the token characters does not.
  if (_ui_text_to_elems(token.c_str(), &rc.info, &elems, &count) == 0 && count == 1 &&
      elems[0].kind == UI_ELEM_VALUE && elems[0].text != nullptr) {
    found = 1;
    if (link != nullptr) {
      std::u16string value = elems[0].text;
      // Keeps what stands before the link character; without one, find returns npos and the whole
      // value is kept.
      value = value.substr(0, value.find(link_char));
      *link = wstr_to_str_dup(value.c_str());
    }
  }
  // Runs whether or not a link was found; the link handed out is a string of its own, made before
  // this.
  _ui_elems_free(&elems, count);
  return found;
}
