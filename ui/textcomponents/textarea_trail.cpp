// The TextArea and the trails: the lines it writes for its actions and
// reads back, the change list recorded while the host defines a keyboard
// macro, the visible replays of tutorial playback, and what marks it
// changed for the Update a trail records.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

ui_method g_super_write = nullptr;
ui_method g_super_read = nullptr;

constexpr int kActionKey = UI_Key_Action;
constexpr int kRedrawCaret = 32, kRedrawMoved = 39;
constexpr int kHelpShow = 1;
// The pause after each visible step of a replay.
constexpr int kReplayStepMs = 50;

// One change of the list: the range it replaced, where the caret went and
// what went in (for merged typing, sel_end is the last character typed).
struct Change {
  std::u16string text;
  int sel_start = 0, sel_end = 0, insertpt = 0;
};

std::vector<Change*> changes(DBHandle c) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, kChangeList, &p);
  const auto* items = static_cast<Change* const*>(p);
  return n > 0 && items != nullptr ? std::vector<Change*>(items, items + n)
                                   : std::vector<Change*>{};
}

void store_changes(DBHandle c, const std::vector<Change*>& items) {
  _ui_attr_modify(c, kChangeList, items.empty() ? nullptr : items.data(),
                  static_cast<int>(items.size()));
}

using mapkey_fn = int (*)();

int item_error(const char* what, int item) {
  _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to read item %d %s", "textarea_trl_get_change_list",
                item, what);
  return -1;
}

// One press of a navigation key as the user would make it.
void press(DBHandle c, int id, ui_keycode_t modifiers) {
  int consumed = 0;
  textarea_key_command(c, static_cast<int>((static_cast<ui_keycode_t>(id) << 16) | modifiers), 1,
                       &consumed);
  if (consumed != 0) textarea_redraw(c, kRedrawCaret);
}

// The pointer moves to the component and its help shows, as a user's would.
void approach(DBHandle c) {
  _ui_krn_class_do_operation(c, UI_move_cursor_Op, -32768, -32768, 1);
  _ui_help_event(c, kHelpShow);
}

int offset_out_of_token(DBHandle c, int offset, int forward) {
  int row = 0, column = 0;
  textarea_offset_to_row_column(c, offset, &row, &column);
  return offset + skip_token(c, row, column, forward) - column;
}

}  // namespace

void ta::set_super_trail_methods(ui_method write, ui_method read) {
  g_super_write = write;
  g_super_read = read;
}

int textarea_trail_mode(DBHandle c) {
  return _ui_trail_output_enabled(c) != 0 && get(c, UI_trail_output_Attr) == 2 ? 2 : 0;
}

int textarea_mapkey_defining() {
  // Looked up until the host binds it, then kept.
  static mapkey_fn hook = nullptr;
  if (hook == nullptr) {
    if (zel_is_bound("mapkey_definition_mode") == 0) return 0;
    hook = reinterpret_cast<mapkey_fn>(zel_call("mapkey_definition_mode"));
  }
  return hook() != 0 ? 1 : 0;
}

void textarea_change_list_add(DBHandle c, int sel_start, int sel_end, int insertpt, int length,
                              const WCHAR* text) {
  std::vector<Change*> items = changes(c);
  const std::u16string added(text != nullptr ? text : u"",
                             text != nullptr ? static_cast<size_t>(std::max(length, 0)) : 0);
  Change* last = items.empty() ? nullptr : items.back();
  if (last != nullptr && sel_start == sel_end && sel_start == last->sel_end + 1 &&
      insertpt == last->insertpt) {
    // Typing on: the characters join the last change.
    last->text += added;
    last->sel_end += static_cast<int>(added.size());
    return;
  }
  items.push_back(new Change{added, sel_start, sel_end, insertpt});
  store_changes(c, items);
}

void textarea_free_change_list(DBHandle c) {
  for (Change* item : changes(c)) delete item;
  store_changes(c, {});
}

int textarea_trl_put_change_list(DBHandle c) {
  const std::vector<Change*> items = changes(c);
  const auto n = static_cast<int>(items.size());
  _ui_trail_write_value_by_type(1, &n, UI_KIND_INT32, 0,
                                n == 0 ? UI_TRAIL_END_LINE : UI_TRAIL_SAME_LINE);
  for (int i = 0; i < n; ++i) {
    const Change& item = *items[static_cast<size_t>(i)];
    for (const int value : {item.sel_start, item.sel_end, item.insertpt})
      _ui_trail_write_value_by_type(1, &value, UI_KIND_INT32, 0, UI_TRAIL_SAME_LINE);
    _ui_trail_write_value_by_type(1, item.text.c_str(), UI_KIND_WCHAR, 0,
                                  i + 1 == n ? UI_TRAIL_END_LINE : UI_TRAIL_SAME_LINE);
  }
  textarea_free_change_list(c);
  return 0;
}

int textarea_trl_get_change_list(DBHandle c, int /*action*/, const WCHAR** cursor) {
  int count = 0;
  if (_ui_trail_read_value_by_type(cursor, UI_KIND_INT32, &count) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to read item count",
                  "textarea_trl_get_change_list");
    return -1;
  }
  // Items are read one by one: a count from the file allocates nothing.
  for (int item = 0; item < count; ++item) {
    int sel_start = 0, sel_end = 0, insertpt = 0;
    WCHAR* text = nullptr;
    const int length = get(c, kValueLength);
    if (_ui_trail_read_value_by_type(cursor, UI_KIND_INT32, &sel_start) != 1 || sel_start < 0 ||
        sel_start > length)
      return item_error("sel_start", item);
    if (_ui_trail_read_value_by_type(cursor, UI_KIND_INT32, &sel_end) != 1 || sel_end < sel_start ||
        sel_end > length)
      return item_error("sel_end", item);
    if (_ui_trail_read_value_by_type(cursor, UI_KIND_INT32, &insertpt) != 1)
      return item_error("insertpt", item);
    if (_ui_trail_read_value_by_type(cursor, UI_KIND_WCHAR, &text) != 1)
      return item_error("text", item);
    const bool empty = text == nullptr || *text == 0;
    if (_ui_is_replaying() == 0) {
      textarea_set_selection(c, sel_start, sel_end);
    } else if (empty) {
      // Replayed where the caret is now, as many characters as recorded.
      const int caret = get(c, kCaretPos), n = sel_end - sel_start;
      if (insertpt != 0)
        textarea_set_selection(c, std::max(caret - n, 0), caret);
      else
        textarea_set_selection(c, caret, std::min(caret + n, length));
    }
    const int changed = textarea_replace_selection(c, empty ? u"" : text, 1, 1, insertpt, 0);
    freemem(text);
    if (changed != 0) {
      textarea_mark_changed(c);
      textarea_redraw(c, kRedrawLayout);
    }
  }
  return 0;
}

int textarea_write_trail_data(DBHandle c, int action) {
  switch (action) {
    case kActionUpdate:
    case kActionInput:
      if (get(c, UI_password_Attr) == 0 && textarea_trail_mode(c) == 2 &&
          textarea_mapkey_defining() != 0)
        return textarea_trl_put_change_list(c);
      textarea_sync_value(c, 1);
      return _ui_trail_write_value_masked(c, action);
    case kActionMove: return _ui_trail_write_text_selection(c, action);
    case kActionKey: return _ui_trail_write_key_pressed(c, action);
    default:
      return g_super_write != nullptr ? reinterpret_cast<ui_trail_writer>(
                                            reinterpret_cast<void (*)()>(g_super_write))(c, action)
                                      : -1;
  }
}

int textarea_read_trail_data(DBHandle c, int action, const WCHAR** cursor) {
  switch (action) {
    case kActionActivate:
      // An optional value, then Update.
      if (cursor == nullptr || *cursor == nullptr) {
        _ui_krn_deliver_action(c, kActionUpdate, 0);
        return 0;
      }
      return _ui_trail_read_value_update(c, action, cursor);
    case kActionUpdate:
    case kActionInput: {
      WCHAR* line = nullptr;
      const WCHAR* at = cursor != nullptr ? *cursor : nullptr;
      if (at == nullptr) {
        if (_ui_trail_get_line(&line) != 0 || line == nullptr) {
          _ui_msg_error(UI_MSG_INTERNAL, "Unexpected end of trail file");
          return -1;
        }
        at = line;
      }
      while (*at == u' ' || *at == u'\t') ++at;
      const int result = *at >= u'0' && *at <= u'9' ? textarea_trl_get_change_list(c, action, &at)
                                                    : _ui_trail_read_value(c, action, &at);
      if (line == nullptr && cursor != nullptr) *cursor = at;
      freemem(line);
      return result;
    }
    case kActionMove: return _ui_trail_read_text_selection(c, action, cursor);
    case kActionKey: return _ui_trail_read_key_pressed(c, action, cursor);
    default:
      return g_super_read != nullptr
                 ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read))(
                       c, action, cursor)
                 : -1;
  }
}

int textarea_mark_changed(DBHandle c) {
  if (get(c, UI_editable_Attr) == 0 || get(c, UI_user_input_Attr) != 0) return 0;
  const bool focused = _ui_focus_get_deferred() == c;
  if (!focused && textarea_trail_mode(c) != 2 && _ui_krn_is_accessible(c) == 0) return 0;
  put(c, UI_changed_Attr, 1);
  put(c, UI_text_changed_Attr, 1);
  // With the focus the Update follows when the focus leaves.
  if (focused || textarea_trail_mode(c) == 2 || _ui_is_reading_trail() != 0) return 0;
  textarea_raise_action(c, kActionUpdate);
  return 1;
}

int textarea_replay_selection(DBHandle c, int anchor, int caret) {
  approach(c);
  const int length = get(c, kValueLength);
  anchor = offset_out_of_token(c, std::clamp(anchor, 0, length), 0);
  caret = offset_out_of_token(c, std::clamp(caret, 0, length), 1);
  if (get(c, UI_sel_anchor_pos_Attr) != anchor) {
    textarea_set_selection(c, get(c, UI_sel_anchor_pos_Attr), get(c, UI_sel_anchor_pos_Attr));
    textarea_redraw(c, kRedrawMoved);
    for (int guard = length + 1; get(c, kCaretPos) != anchor && guard > 0; --guard)
      press(c, get(c, kCaretPos) < anchor ? kRight : kLeft, 0);
  }
  for (int guard = length + 1; get(c, kCaretPos) != caret && guard > 0; --guard)
    press(c, get(c, kCaretPos) < caret ? kRight : kLeft, UI_KEY_SHIFT);
  _ui_wait_with_redraw(kReplayStepMs);
  return 0;
}

int textarea_replay_typing(DBHandle c, const WCHAR* value) {
  approach(c);
  textarea_sync_value(c, 1);
  const std::u16string old = wtext(c, UI_value_Attr);
  const std::u16string now = value != nullptr ? value : u"";
  size_t prefix = 0;
  while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) ++prefix;
  size_t suffix = 0;
  const size_t shorter = std::min(old.size(), now.size());
  while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
    ++suffix;
  const int from = offset_out_of_token(c, static_cast<int>(prefix), 0);
  const int old_end =
      std::max(offset_out_of_token(c, static_cast<int>(old.size() - suffix), 1), from);
  const int caret = get(c, kCaretPos);
  textarea_set_selection(c, caret, caret);
  textarea_redraw(c, kRedrawAll);
  for (int guard = static_cast<int>(old.size()) + 1; get(c, kCaretPos) != from && guard > 0;
       --guard) {
    press(c, get(c, kCaretPos) < from ? kRight : kLeft, 0);
    _ui_wait_with_redraw(kReplayStepMs);
  }
  for (int i = from; i < old_end; ++i) {
    press(c, kRight, UI_KEY_SHIFT);
    _ui_wait_with_redraw(kReplayStepMs);
  }
  // The new characters go in one at a time, as typed.
  const std::u16string typed =
      now.substr(static_cast<size_t>(from),
                 now.size() - suffix > static_cast<size_t>(from) ? now.size() - suffix - from : 0);
  for (const char16_t ch : typed) {
    const char16_t one[] = {ch, 0};
    if (textarea_replace_selection(c, one, 1, 1, 1, 0) != 0) textarea_redraw(c, kRedrawLayout);
    _ui_wait_with_redraw(kReplayStepMs);
  }
  if (typed.empty() && get(c, kCaretPos) != get(c, UI_sel_anchor_pos_Attr)) {
    textarea_delete_forward(c, 1, 1);
    textarea_redraw(c, kRedrawLayout);
  }
  textarea_sync_value(c, 1);
  return 0;
}
