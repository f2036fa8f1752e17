// Character formats of a rich TextArea: a range's formatting summarised or
// listed stretch by stretch, and a format applied to the runs of a range.
#include <algorithm>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// Each flag attribute: its run flag, its mask bit and its value bit.
struct FlagBits {
  uint32_t run, mask, value;
};
// Mask bits 0x1 and 0x2 belong to the colours, so the flags' mask bits start at 0x4 and each value
// bit is its mask bit shifted right by two. Bold is 0x4 in the mask but 0x1 in the values, so the
// two words must not be tested with the same constant.
constexpr FlagBits kFlags[] = {
    {UI_RUN_BOLD, 0x4, 0x1},    {UI_RUN_ITALIC, 0x8, 0x2},  {UI_RUN_UNDERLINE, 0x10, 0x4},
    {UI_RUN_STRIKE, 0x20, 0x8}, {UI_RUN_SUPER, 0x40, 0x10}, {UI_RUN_SUB, 0x80, 0x20},
    {UI_RUN_CAPS, 0x100, 0x40},
};
constexpr uint32_t kForeground = 0x1, kBackground = 0x2;
constexpr int kUserValues = 8;
// What a version-1 caller never sees: the user value bits.
constexpr uint32_t kUserBits = 0xFF0000;

// For i from 0 to 7 this gives 0x10000 up to 0x800000, which together make kUserBits. Unlike the
// flags, a user value has the same bit in the mask and in the values.
constexpr uint32_t user_bit(int i) { return 0x10000u << i; }

// The runs of a row as stretches of their real length, covering its
// characters and, but on the last row, its break.
std::vector<ui_text_run_t> row_stretches(const Lines& lines, int row) {
  // The break counts as one more character, so a row of 10 characters with a row after it has a
  // total of 11.
  const int total = lines.length[row] + (row + 1 < lines.n ? 1 : 0);
  std::vector<ui_text_run_t> out;
  int at = 0;
  // A run with no positive length, or the last of the chain, takes what is left of the row. With a
  // total of 11, runs of 4 and then 3 come out as 4 and 7. An empty last row has a total of 0 and
  // gives no stretches at all.
  for (const ui_text_run_t* r = lines.style[row]; r != nullptr && at < total; r = r->next) {
    ui_text_run_t copy = *r;
    copy.length =
        r->length <= 0 || r->next == nullptr ? total - at : std::min(r->length, total - at);
    // The copy must not keep a link into the control's own chain, which may be freed while the
    // copies are still in use.
    copy.next = nullptr;
    out.push_back(copy);
    at += copy.length;
  }
  return out;
}

// The end column is exclusive, so equal ends hold no character.
struct Range {
  int r1, c1, r2, c2;
  bool empty() const { return r1 == r2 && c1 == c2; }
};

// The range a format names: the selection, or start and length clamped to
// the text and widened out of tokens; summaries look at one character at
// least.
Range range_of(DBHandle c, const ui_text_format_t& f, bool widen) {
  const int length = get(c, kValueLength);
  const int caret = get(c, kCaretPos), anchor = get(c, UI_sel_anchor_pos_Attr);
  int s = std::min(caret, anchor), e = std::max(caret, anchor);
  // The selection needs both fields at -1. A start of -1 alone means the caret, and a length of -1
  // alone means up to the end of the text.
  const bool selection = f.start == -1 && f.length == -1;
  if (!selection) {
    s = std::clamp(f.start == -1 ? caret : f.start, 0, length);
    // Another negative length reaches backwards and the swap below puts the ends in order: start
    // 10 with length -5 gives 5 to 10.
    e = f.length == -1 ? length : std::clamp(s + f.length, 0, length);
    if (e < s) std::swap(s, e);
  }
  Range r{};
  textarea_offset_to_row_column(c, s, &r.r1, &r.c1);
  textarea_offset_to_row_column(c, e, &r.r2, &r.c2);
  if (!selection) {
    const int c1 = skip_token(c, r.r1, r.c1, 0), c2 = skip_token(c, r.r2, r.c2, 1);
    // The offsets move by as much as the columns did, because the widening below compares and
    // steps the offsets, not the columns.
    s += c1 - r.c1;
    e += c2 - r.c2;
    r.c1 = c1;
    r.c2 = c2;
  }
  // At least one character exists here, so stepping back cannot go below 0: an end at column 0
  // with s equal to length lies after a break, and any other column has a character before it.
  if (widen && s == e && length > 0) {
    // The character after a line start, else the one before.
    if (r.c1 == 0 && s < length)
      ++e;
    else
      --s;
    textarea_offset_to_row_column(c, s, &r.r1, &r.c1);
    textarea_offset_to_row_column(c, e, &r.r2, &r.c2);
  }
  return r;
}

// Calls visit(row, index in the row's stretches, first column, count) for
// every part of a stretch inside the range.
template <typename Visit>
void each_part(const Lines& lines, const Range& r,
               const std::vector<std::vector<ui_text_run_t>>& rows, Visit visit) {
  for (int row = r.r1; row <= r.r2; ++row) {
    const int from = row == r.r1 ? r.c1 : 0;
    // Rows before the last one of the range run through their break, hence the extra 1.
    const int to = row == r.r2 ? r.c2 : lines.length[row] + 1;
    const std::vector<ui_text_run_t>& stretches = rows[static_cast<size_t>(row - r.r1)];
    int at = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
      const int a = std::max(at, from), b = std::min(at + stretches[i].length, to);
      if (a < b) visit(row, i, a, b - a);
      at += stretches[i].length;
    }
  }
}

std::vector<std::vector<ui_text_run_t>> stretches_of(const Lines& lines, const Range& r) {
  std::vector<std::vector<ui_text_run_t>> rows;
  for (int row = r.r1; row <= r.r2; ++row) rows.push_back(row_stretches(lines, row));
  return rows;
}

// The formatting one run gives, as a record of its own.
ui_text_format_t record_of(const ui_text_run_t& run) {
  ui_text_format_t f{};
  f.version = 2;
  for (const FlagBits& b : kFlags) {
    if ((run.flags & b.run) != 0) {
      f.mask |= b.mask;
      f.values |= b.value;
    }
  }
  if (run.foreground != -1) f.mask |= kForeground;
  if (run.background != -1) f.mask |= kBackground;
  f.foreground = run.foreground;
  f.background = run.background;
  for (int i = 0; i < kUserValues; ++i) {
    if ((run.flags & ui_run_user_bit(i + 1)) == 0) continue;
    f.mask |= user_bit(i);
    f.values |= user_bit(i);
    f.user[i] = run.user[i];
  }
  return f;
}

// Start, length and version are left out on purpose: textarea_get_range_format uses this to join
// neighbouring stretches that differ in nothing but position.
bool same_formatting(const ui_text_format_t& a, const ui_text_format_t& b) {
  return a.mask == b.mask && a.values == b.values && a.foreground == b.foreground &&
         a.background == b.background && std::equal(a.user, a.user + kUserValues, b.user);
}

bool known_version(const ui_text_format_t* f) {
  return f != nullptr && (f->version == 1 || f->version == 2);
}

// A caller's record as a whole one: version 1 gives no user values.
ui_text_format_t widened(const void* record, int version) {
  ui_text_format_t f{};
  // A version 1 record is shorter, so copying the full size would read past the caller's memory.
  // The fields beyond it keep the zeros set above.
  std::memcpy(&f, record, version == 1 ? UI_TEXT_FORMAT_V1_SIZE : UI_TEXT_FORMAT_V2_SIZE);
  if (version == 1) {
    f.mask &= ~kUserBits;
    f.values &= ~kUserBits;
  }
  return f;
}

}  // namespace

// Mask and value bit together hold four states for a flag: 0 and 1 is unseen, 1 and 1 on, 1 and 0
// off, 0 and 0 mixed. A plain run followed by a bold one takes bold from unseen to off to mixed,
// and mixed then stays mixed. This works only if the caller starts with the mask clear and the
// values all ones.
void textarea_merge_run_format(ui_text_format_t* f, const ui_text_run_t* run) {
  for (const FlagBits& b : kFlags) {
    const bool mask = (f->mask & b.mask) != 0, value = (f->values & b.value) != 0;
    if ((run->flags & b.run) != 0) {
      // Unseen becomes uniformly on; uniformly off becomes mixed.
      if (value)
        f->mask |= b.mask;
      else
        f->mask &= ~b.mask;
    } else if (mask != value) {
      f->mask |= b.mask;
      f->values &= ~b.value;
    } else {
      f->mask &= ~b.mask;
      f->values &= ~b.value;
    }
  }
  const auto fold = [&](uint32_t bit, ui_color_t run_colour, ui_color_t& colour) {
    if ((f->mask & bit) == 0) {
      if (run_colour != -1) {
        f->mask |= bit;
        colour = run_colour;
      }
    } else if (run_colour != colour) {
      f->mask &= ~bit;
      colour = -1;
    }
  };
  fold(kForeground, run->foreground, f->foreground);
  fold(kBackground, run->background, f->background);
  for (int i = 0; i < kUserValues; ++i) {
    const uint32_t bit = user_bit(i);
    if ((run->flags & ui_run_user_bit(i + 1)) != 0) {
      if ((f->mask & bit) == 0) {
        f->mask |= bit;
        f->values |= bit;
        f->user[i] = run->user[i];
      } else if (f->user[i] != run->user[i]) {
        f->mask &= ~bit;
        f->values &= ~bit;
        f->user[i] = 0;
      }
    } else if ((f->mask & bit) != 0) {
      f->mask &= ~bit;
      f->values &= ~bit;
      f->user[i] = 0;
    } else {
      // The values word may have started as all ones, so the bit is cleared here lest a user value
      // that the run lacks read as set.
      f->values &= ~bit;
    }
  }
}

// Changes just the run it is given and does not follow the chain. Attributes outside the mask are
// left alone; a mask bit with a clear value bit switches the flag off. Returns 1 if same_style
// finds a difference from the run as it was, which lets textarea_apply_format skip rows where
// nothing changed.
int textarea_runs_apply_format(ui_text_run_t* run, const ui_text_format_t* f) {
  const ui_text_run_t before = *run;
  for (const FlagBits& b : kFlags) {
    if ((f->mask & b.mask) == 0) continue;
    if ((f->values & b.value) != 0)
      run->flags |= b.run;
    else
      run->flags &= ~b.run;
  }
  if ((f->mask & kForeground) != 0) run->foreground = f->foreground;
  if ((f->mask & kBackground) != 0) run->background = f->background;
  for (int i = 0; i < kUserValues; ++i) {
    if ((f->mask & user_bit(i)) == 0) continue;
    const bool give = (f->values & user_bit(i)) != 0;
    if (give)
      run->flags |= ui_run_user_bit(i + 1);
    else
      run->flags &= ~ui_run_user_bit(i + 1);
    run->user[i] = give ? f->user[i] : 0;
  }
  return same_style(before, *run) ? 0 : 1;
}

// The record is both input and output: its start and length choose the range, and the summary is
// folded into its other fields. Without a list the result is 1; with one it is the number of
// records, and the caller then owns the block and frees it with freemem.
int textarea_get_range_format(DBHandle c, ui_text_format_t* format, ui_text_format_t** list) {
  if (list != nullptr) *list = nullptr;
  const Lines lines(c);
  if (lines.styles == 0) return list != nullptr ? 0 : 1;
  const Range r = range_of(c, *format, true);
  const auto rows = stretches_of(lines, r);
  int at = std::max(textarea_row_column_distance(c, 0, 0, r.r1, r.c1), 0);
  std::vector<ui_text_format_t> records;
  each_part(lines, r, rows, [&](int row, size_t i, int /*from*/, int count) {
    const ui_text_run_t& run = rows[static_cast<size_t>(row - r.r1)][i];
    textarea_merge_run_format(format, &run);
    if (list == nullptr) return;
    ui_text_format_t rec = record_of(run);
    // Breaks are counted as characters, so equal formatting joins across rows: a bold row of 5
    // with its break, then 3 bold characters, is one record of length 9.
    if (!records.empty() && same_formatting(records.back(), rec)) {
      records.back().length += count;
    } else {
      rec.start = at;
      rec.length = count;
      records.push_back(rec);
    }
    at += count;
  });
  if (list == nullptr) return 1;
  if (records.empty()) return 0;
  *list = static_cast<ui_text_format_t*>(getmem(records.size() * sizeof(ui_text_format_t)));
  if (*list == nullptr) return 0;
  std::copy(records.begin(), records.end(), *list);
  return static_cast<int>(records.size());
}

// Without force a TextArea that is not editable is left alone; the two setters below pass 1 and so
// skip that test. Returns 1 only when a run really changed.
int textarea_apply_format(DBHandle c, const ui_text_format_t* format, int force) {
  if (force == 0 && get(c, UI_editable_Attr) == 0) return 0;
  const Lines lines(c);
  if (lines.styles == 0) return 0;
  const Range r = range_of(c, *format, false);
  if (r.empty()) return 0;
  const auto rows = stretches_of(lines, r);
  // Each touched row's stretches split where the range cuts them.
  std::vector<std::vector<ui_text_run_t>> changed(rows.size());
  bool any = false;
  for (int row = r.r1; row <= r.r2; ++row) {
    const auto k = static_cast<size_t>(row - r.r1);
    const int from = row == r.r1 ? r.c1 : 0;
    const int to = row == r.r2 ? r.c2 : lines.length[row] + 1;
    int at = 0;
    bool row_changed = false;
    for (const ui_text_run_t& run : rows[k]) {
      // The four cuts bound the parts before, inside and after the range. A run of 10 at column 0
      // with a range of 3 to 7 gives 0, 3, 7, 10, and the middle part gets the format. For a run
      // outside the range the clamps collapse and one outer part keeps it whole.
      const int cuts[] = {at, std::clamp(from, at, at + run.length),
                          std::clamp(to, at, at + run.length), at + run.length};
      for (int part = 0; part < 3; ++part) {
        if (cuts[part + 1] <= cuts[part]) continue;
        ui_text_run_t cut = run;
        cut.length = cuts[part + 1] - cuts[part];
        if (part == 1 && textarea_runs_apply_format(&cut, format) != 0) row_changed = true;
        changed[k].push_back(cut);
      }
      at += run.length;
    }
    // An empty entry marks a row to leave alone, so a format that changes nothing does not split
    // its runs either.
    if (!row_changed) changed[k].clear();
    any = any || row_changed;
  }
  if (!any) return 0;
  // This copies the chain pointers, not the chains. Untouched rows keep theirs, but lines.style
  // still points at the chains freed below, so changed rows must not be read through lines after
  // the loop.
  std::vector<ui_text_run_t*> styles(lines.style, lines.style + lines.styles);
  for (int row = r.r1; row <= r.r2; ++row) {
    std::vector<ui_text_run_t>& runs = changed[static_cast<size_t>(row - r.r1)];
    if (runs.empty()) continue;
    _ui_runs_free(&styles[static_cast<size_t>(row)]);
    styles[static_cast<size_t>(row)] = make_chain(std::move(runs));
  }
  _ui_attr_modify(c, kValueStyles, styles.data(), lines.styles);
  // The new runs must be stored first, as the measuring is given nothing but the handle and the
  // rows.
  textarea_measure_lines(c, r.r1, r.r2);
  textarea_update_caret_geometry(c);
  put(c, UI_value_changed_Attr, 3);
  return 1;
}

int textarea_get_selection_format(DBHandle c, ui_text_format_t* format) {
  if (!known_version(format)) return -1;
  ui_text_format_t summary{};
  summary.version = 2;
  summary.start = summary.length = -1;
  // All value bits set with an empty mask is the unseen state that textarea_merge_run_format has
  // to start from.
  summary.values = ~0u;
  textarea_get_range_format(c, &summary, nullptr);
  if (format->version == 2) {
    *format = summary;
    return 0;
  }
  // The fields are copied one by one because a version 1 caller's record has no room for the whole
  // structure.
  format->start = summary.start;
  format->length = summary.length;
  format->mask = summary.mask & ~kUserBits;
  format->values = summary.values & ~kUserBits;
  format->foreground = summary.foreground;
  format->background = summary.background;
  return 0;
}

// The record's own start and length are ignored. The result is 0 even when the format changed
// nothing.
int textarea_set_selection_format(DBHandle c, const ui_text_format_t* format) {
  if (!known_version(format)) return -1;
  ui_text_format_t f = widened(format, format->version);
  f.start = f.length = -1;
  textarea_apply_format(c, &f, 1);
  return 0;
}

int textarea_get_text_format(DBHandle c, ui_text_format_t* format, int* count, void** list) {
  if (!known_version(format) || count == nullptr || list == nullptr) return -1;
  // Works on a copy, because the summary is folded into the record passed on, and the caller's
  // must stay as it was.
  ui_text_format_t range = widened(format, format->version);
  ui_text_format_t* records = nullptr;
  *count = textarea_get_range_format(c, &range, &records);
  *list = records;
  if (format->version == 2 || records == nullptr) return 0;
  // The short form: the caller's version word, no user values.
  auto* out = static_cast<char*>(getmem(static_cast<size_t>(*count) * UI_TEXT_FORMAT_V1_SIZE));
  for (int i = 0; out != nullptr && i < *count; ++i) {
    ui_text_format_t rec = records[i];
    // Neighbours that differed only in their user values were kept apart earlier and are not
    // joined now, so two records in a row may look alike.
    rec.version = format->version;
    rec.mask &= ~kUserBits;
    rec.values &= ~kUserBits;
    std::memcpy(out + static_cast<ptrdiff_t>(i) * UI_TEXT_FORMAT_V1_SIZE, &rec,
                UI_TEXT_FORMAT_V1_SIZE);
  }
  freemem(records);
  *list = out;
  return 0;
}

// The records are laid end to end from the first start, and their own start fields are not used:
// from 5, lengths 3 and 4 cover 5 to 8 and 8 to 12. The header's version sets the stride for the
// whole list.
int textarea_set_text_format(DBHandle c, const ui_text_format_t* format, int count,
                             const void* list) {
  if (!known_version(format) || count <= 0 || list == nullptr) return -1;
  const int size = format->version == 1 ? UI_TEXT_FORMAT_V1_SIZE : UI_TEXT_FORMAT_V2_SIZE;
  int at = format->start == -1 ? std::min(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr))
                               : format->start;
  for (int i = 0; i < count; ++i) {
    ui_text_format_t f =
        widened(static_cast<const char*>(list) + static_cast<ptrdiff_t>(i) * size, format->version);
    f.start = at;
    textarea_apply_format(c, &f, 1);
    // A length of -1 has already reached the end of the text, so there is no place for a further
    // record.
    if (f.length < 0) break;
    at += f.length;
  }
  return 0;
}
