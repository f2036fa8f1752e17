// The TextArea's history of text changes: recording, merging, trimming,
// undo and redo, chains taken back as one step, and the toggle of the
// class defaults (one entry, compressed).
#include <algorithm>
#include <string>
#include <vector>

#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiresources/trail.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// One change: the range it replaced (offsets in the text before it), what
// the range held and what replaced it; chained entries go back together.
struct Entry {
  int start = 0, end = 0;
  std::u16string old_text, new_text;
  bool chained = false;
  int size() const { return static_cast<int>(old_text.size() + new_text.size()); }
};

// The record kept in the component: entries before position are in
// effect, the rest can be redone; chars counts the texts held.
struct UndoBuffer {
  int position = 0;
  int chars = 0;
  std::vector<Entry> entries;
};

UndoBuffer* buffer(DBHandle c) {
  return static_cast<UndoBuffer*>(_ui_attr_retrieve_ptr(c, kUndoBuffer));
}

bool compressed(DBHandle c) { return get(c, UI_compress_undos_Attr) != 0; }

// One entry with compression and a size of one: undo and redo flip
// between the last two states.
bool toggle_mode(DBHandle c) { return compressed(c) && get(c, UI_undo_buffer_size_Attr) == 1; }

int length_of(const std::u16string& s) { return static_cast<int>(s.size()); }

// Removes the first n entries, keeping the position and the count right.
void drop_oldest(UndoBuffer* u, int n) {
  n = std::min(n, static_cast<int>(u->entries.size()));
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) u->chars -= u->entries[static_cast<size_t>(i)].size();
  u->entries.erase(u->entries.begin(), u->entries.begin() + n);
  u->position = std::max(u->position - n, 0);
}

// The oldest entries to free so that the texts fit limit characters: a
// chain is never cut between two of its entries.
int oldest_over(const UndoBuffer& u, int limit) {
  int held = u.chars, n = 0;
  const auto count = static_cast<int>(u.entries.size());
  while (n < count && held > limit) {
    held -= u.entries[static_cast<size_t>(n)].size();
    ++n;
    while (n < count && u.entries[static_cast<size_t>(n - 1)].chained &&
           u.entries[static_cast<size_t>(n)].chained) {
      held -= u.entries[static_cast<size_t>(n)].size();
      ++n;
    }
  }
  return n;
}

// Puts back the text one side of an entry names: the range that holds
// `from` (length) at start becomes `to`.
void swap_range(DBHandle c, int start, int length, const std::u16string& to) {
  textarea_set_selection_quiet(c, start, start + length);
  textarea_replace_selection(c, to.c_str(), 1, 0, 1, 0);
}

}  // namespace

namespace {

// The history a change goes into, or null when nothing is recorded now.
UndoBuffer* recording_buffer(DBHandle c) {
  if (_ui_is_reading_trail() != 0 || get(c, UI_editable_Attr) == 0 ||
      get(c, UI_sensitive_Attr) == 0 || get(c, UI_rich_text_Attr) != 0 ||
      get(c, UI_undo_buffer_size_Attr) <= 0) {
    return nullptr;
  }
  UndoBuffer* u = buffer(c);
  if (u == nullptr) {
    u = new UndoBuffer;
    _ui_attr_modify_value(c, kUndoBuffer, static_cast<void*>(u));
  }
  return u;
}

// One change into the history of size entries (compressed) or characters.
int record(UndoBuffer* u, bool compress, int size, int start, int end, const WCHAR* old_text,
           int new_length, const WCHAR* new_text, int chained) {
  // A change after undos loses what could have been redone.
  for (size_t i = static_cast<size_t>(u->position); i < u->entries.size(); ++i)
    u->chars -= u->entries[i].size();
  u->entries.resize(static_cast<size_t>(u->position));

  const int lo = std::min(start, end), hi = std::max(start, end);
  const int b = new_text == nullptr ? 0
                : new_length < 0    ? static_cast<int>(std::char_traits<char16_t>::length(new_text))
                                    : new_length;
  const bool has_old = old_text != nullptr && old_text[0] != 0 && hi > lo;
  Entry entry;
  entry.start = lo;
  entry.end = hi;
  if (has_old) entry.old_text.assign(old_text, static_cast<size_t>(hi - lo));
  if (b > 0) entry.new_text.assign(new_text, static_cast<size_t>(b));
  entry.chained = chained != 0;

  if (compress) {
    // Typing on at the end of the newest change grows that change.
    const int h =
        u->entries.empty() ? -1 : u->entries.back().start + length_of(u->entries.back().new_text);
    if (start == h && end == h) {
      if (b < 1) return 0;
      u->entries.back().new_text += entry.new_text;
      u->chars += b;
      return 1;
    }
    if (u->position >= size) drop_oldest(u, u->position - size + 1);
    u->chars += entry.size();
  } else {
    // The size counts characters: a change larger than all of it is not kept.
    if (entry.size() > size) return 0;
    u->chars += entry.size();
    drop_oldest(u, oldest_over(*u, size));
  }
  u->entries.push_back(std::move(entry));
  u->position = static_cast<int>(u->entries.size());
  return 1;
}

}  // namespace

int textarea_undo_record(DBHandle c, int start, int end, const WCHAR* old_text, int new_length,
                         const WCHAR* new_text, int chained) {
  UndoBuffer* u = recording_buffer(c);
  if (u == nullptr) return 0;
  return record(u, compressed(c), get(c, UI_undo_buffer_size_Attr), start, end, old_text,
                new_length, new_text, chained);
}

void ta::record_replacements(DBHandle c, const std::vector<Replacement>& changes) {
  UndoBuffer* u = recording_buffer(c);
  if (u == nullptr) return;
  const bool compress = compressed(c);
  const int size = get(c, UI_undo_buffer_size_Attr);
  // Up to two entries a change, never more than the size keeps: stored
  // without regrowing.
  u->entries.reserve(static_cast<size_t>(u->position) +
                     std::min(2 * changes.size(), static_cast<size_t>(std::max(size, 0)) + 1));
  for (const Replacement& r : changes) {
    // The record reads as many characters as the range holds.
    const WCHAR* old_text = r.old_text.data();
    const int end = r.start + static_cast<int>(r.old_text.size());
    const auto b = static_cast<int>(r.new_text.size());
    if (b == 0) {
      record(u, compress, size, r.start, end, old_text, 0, u"", 1);
      continue;
    }
    // Taken out first as its own compressed entry, then the new text
    // joins it.
    record(u, true, size, r.start, end, old_text, 0, u"", 1);
    record(u, compress, size, r.start, r.start, u"", b, r.new_text.data(), 1);
  }
}

int textarea_undo(DBHandle c) {
  UndoBuffer* u = buffer(c);
  if (u == nullptr || u->entries.empty()) return 0;
  if (u->position <= 0) return toggle_mode(c) ? textarea_redo(c) : 0;
  for (;;) {
    const Entry e = u->entries[static_cast<size_t>(u->position - 1)];
    swap_range(c, e.start, length_of(e.new_text), e.old_text);
    if (compressed(c)) textarea_set_selection(c, e.start, e.end);
    --u->position;
    if (!e.chained || u->position == 0 || !u->entries[static_cast<size_t>(u->position - 1)].chained)
      return 1;
  }
}

int textarea_redo(DBHandle c) {
  UndoBuffer* u = buffer(c);
  if (u == nullptr || u->entries.empty()) return 0;
  const auto count = static_cast<int>(u->entries.size());
  if (u->position >= count) return toggle_mode(c) ? textarea_undo(c) : 0;
  for (;;) {
    const Entry e = u->entries[static_cast<size_t>(u->position)];
    swap_range(c, e.start, e.end - e.start, e.new_text);
    if (compressed(c)) textarea_set_selection(c, e.start, e.start + length_of(e.new_text));
    ++u->position;
    if (!e.chained || u->position == count || !u->entries[static_cast<size_t>(u->position)].chained)
      return 1;
  }
}

int textarea_undo_state(DBHandle c, int* can_undo, int* can_redo) {
  const UndoBuffer* u = buffer(c);
  const bool any = u != nullptr && !u->entries.empty();
  if (can_undo != nullptr) *can_undo = any && u->position > 0 ? 1 : 0;
  if (can_redo != nullptr)
    *can_redo = any && u->position < static_cast<int>(u->entries.size()) ? 1 : 0;
  return toggle_mode(c) ? 1 : 0;
}

void textarea_free_undo(DBHandle c) {
  delete buffer(c);
  _ui_attr_modify_value(c, kUndoBuffer, static_cast<void*>(nullptr));
}

void textarea_trim_undo(DBHandle c) {
  UndoBuffer* u = buffer(c);
  if (u == nullptr || u->entries.empty()) return;
  const int size = get(c, UI_undo_buffer_size_Attr);
  if (size <= 0) {
    textarea_free_undo(c);
  } else if (compressed(c)) {
    drop_oldest(u, static_cast<int>(u->entries.size()) - size);
  } else {
    // Trimming takes whole entries, chained or not.
    int n = 0, held = u->chars;
    while (held > size && n < static_cast<int>(u->entries.size()))
      held -= u->entries[static_cast<size_t>(n++)].size();
    drop_oldest(u, n);
  }
}
