// The TextArea's operations, and the reaction to each modified attribute
// as far as the text goes (the window side reacts through its own table).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "ctwcfun/oldconv.h"
#include "rtlcore/memmgr.h"
#include "textarea_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// Redraw flags the operations ask for.
// The gap's "none".
constexpr int kNoGap = 65535;
// Actions an operation asks about.
constexpr int kActionArm = UI_Arm_Action, kActionFocus = UI_Focus_Action;
// The application commands the clipboard operations stand for.

// Ends the operation on a changed text: marked and laid out again.
int edited(DBHandle c, int changed) {
  if (changed != 0) {
    textarea_mark_changed(c);
    textarea_redraw(c, kRedrawLayout);
  }
  return 0;
}

int replace(DBHandle c, const WCHAR* text, int caret_after, int rich) {
  return textarea_replace_selection(c, text, 1, 1, caret_after, rich);
}

// The line as stored, in plain or markup form (a new text, freemem).
WCHAR* line_text(DBHandle c, int line, int rich) {
  return textarea_get_range_text(c, line, 0, line, -1, rich);
}

bool valid_line(DBHandle c, int line) { return line >= 0 && line < Lines(c).n; }

// The characters of a line with its break, but on the last line.
int line_length(DBHandle c, int line) {
  const Lines lines(c);
  return lines.length[line] + (line + 1 < lines.n ? 1 : 0);
}


// The line in the form asked for: plain with its break, or markup.
std::u16string line_form(DBHandle c, int line, int rich) {
  if (rich == 0) return Lines(c).text[line];
  WCHAR* markup = line_text(c, line, 1);
  std::u16string out = markup != nullptr ? markup : u"";
  freemem(markup);
  return out;
}

int key_operation(DBHandle c, int command) {
  int consumed = 0;
  textarea_key_command(c, static_cast<int>(static_cast<ui_keycode_t>(command) << 16), 1, &consumed);
  return 0;
}

// The insert_key operation: editing keys as commands, text keys typed.
int insert_key(DBHandle c, int key_code) {
  put(c, UI_key_pressed_Attr, key_code);
  const auto key = static_cast<ui_keycode_t>(key_code);
  const int id = ui_key_id(key);
  const bool modified = (key & (UI_KEY_CTRL | UI_KEY_SHIFT | UI_KEY_ALT)) != 0;
  if ((id >= 2 && id <= 8) || (id >= 10 && id <= 12) || id == 14 ||
      (id >= kCmdCopy - 2 && id <= kCmdPaste)) {
    if (textarea_key_command(c, key_code, 1, nullptr) != 0) put(c, UI_key_pressed_Attr, 0);
    return 0;
  }
  bool insert = false;
  if (id == 9) {
    insert =
        !modified && (get(c, UI_allow_tab_Attr) != 0 || get(c, UI_allow_kbd_navigate_Attr) == 0);
  } else if (id == 13) {
    insert = !modified && get(c, UI_allow_return_Attr) != 0;
  } else {
    insert = _ui_key_native_char(key) >= 32 && (key & UI_KEY_ALT) == 0;
  }
  if (!insert) return 0;
  int incomplete = 0;
  // Lines break at newlines whatever the key's own character.
  const WCHAR* text = id == 13 ? u"\n" : _ui_key_compose_text(key, &incomplete);
  if (incomplete != 0 || replace(c, text, 1, 0) == 0) return 0;
  put(c, UI_key_pressed_Attr, 0);
  const int completed = textarea_auto_complete(c);
  if (textarea_mark_changed(c) != 0 && completed != 0) _ui_krn_do_action(c, kActionMove);
  if (db_key_is_valid(c) != 0) textarea_redraw(c, kRedrawLayout);
  return 0;
}

// Copies the line's characters (its break but on the last line) into a
// caller's buffer.
int line_into_buffer(DBHandle c, ui_arg_cursor* args, int rich) {
  const int line = args->next_int();
  auto* buffer = static_cast<WCHAR*>(args->next_ptr());
  const int size = args->next_int();
  auto* length = static_cast<int*>(args->next_ptr());
  if (!valid_line(c, line) || buffer == nullptr || size <= 0) return 0;
  std::u16string text = line_form(c, line, rich);
  if (rich == 0) text.resize(static_cast<size_t>(line_length(c, line)));
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  if (length != nullptr) *length = static_cast<int>(n) + 1;
  return 0;
}

int gap_operation(DBHandle c, int n, int mode) {
  int gap = n;
  if (n < 0) {
    const int height = get(c, UI_list_item_height_Attr);
    gap = height > 0 ? -n % height : 0;
  }
  put(c, kGap, mode == 3 ? -gap : gap);
  textarea_redraw(c, kRedrawLayout);
  return 0;
}

int textarea_insert_text(DBHandle c, int op, ui_arg_cursor* args) {
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  if (text == nullptr) return 0;
  return edited(c, replace(c, text, 1, op == UI_insert_rich_text_Op ? 1 : 0));
}

int textarea_delete_text(DBHandle c, int op, ui_arg_cursor* args) {
  const int n = args->next_int();
  if (n < 1) return 0;
  const int before = get(c, kValueLength);
  if (op == UI_delete_text_Op)
    textarea_delete_forward(c, n, 1);
  else
    textarea_delete_backward(c, n, 1);
  return edited(c, get(c, kValueLength) != before ? 1 : 0);
}

int textarea_op_set_selection(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  textarea_set_selection(c, 0, -1);
  textarea_redraw(c, kRedrawAll);
  return 0;
}

int textarea_get_selection(DBHandle c, int op, ui_arg_cursor* args) {
  auto** out = static_cast<WCHAR**>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = textarea_get_selection_text(c, op == UI_get_rich_selection_Op ? 1 : 0);
  if (*out == nullptr) *out = text_block(u"");
  return 0;
}

int textarea_set_caret_position(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  int offset = args->next_int();
  if (offset == -1) offset = get(c, kValueLength);
  textarea_set_selection(c, offset, offset);
  textarea_redraw(c, kRedrawAll);
  return 0;
}

int textarea_get_caret_position(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = get(c, kCaretPos);
  return 0;
}

int textarea_set_selection_position(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const int anchor = args->next_int();
  const int caret = args->next_int();
  textarea_set_selection(c, anchor, caret);
  textarea_redraw(c, kRedrawAll);
  return 0;
}

int textarea_get_selection_position(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  auto* start = static_cast<int*>(args->next_ptr());
  auto* end = static_cast<int*>(args->next_ptr());
  if (start == nullptr || end == nullptr) return 0;
  *start = std::min(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  *end = std::max(get(c, kCaretPos), get(c, UI_sel_anchor_pos_Attr));
  return 0;
}

int textarea_replace_text(DBHandle c, int op, ui_arg_cursor* args) {
  const int start = args->next_int();
  const int end = args->next_int();
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  if (text == nullptr) return 0;
  textarea_set_selection(c, start, end);
  return edited(c, replace(c, text, 1, op == UI_replace_rich_text_Op ? 1 : 0));
}

int textarea_get_line_count(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = Lines(c).n;
  return 0;
}

int textarea_get_line_offset(DBHandle c, int op, ui_arg_cursor* args) {
  const int line = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (!valid_line(c, line) || out == nullptr) return 0;
  if (op == UI_get_line_offset_Op)
    *out = textarea_row_column_distance(c, 0, 0, line, 0);
  else if (op == UI_get_line_length_Op)
    *out = line_length(c, line);
  else
    *out = static_cast<int>(line_form(c, line, 1).size());
  return 0;
}

int textarea_get_line_text(DBHandle c, int op, ui_arg_cursor* args) {
  const int line = args->next_int();
  auto** out = static_cast<WCHAR**>(args->next_ptr());
  if (!valid_line(c, line) || out == nullptr) return 0;
  *out = text_block(line_form(c, line, op == UI_get_line_rich_text_Op ? 1 : 0));
  return 0;
}

int textarea_get_line_text_buffer(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  return line_into_buffer(c, args, 0);
}

int textarea_get_line_rich_text_buffer(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  return line_into_buffer(c, args, 1);
}

int textarea_replace_line_text(DBHandle c, int op, ui_arg_cursor* args) {
  const int line = args->next_int();
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  if (!valid_line(c, line) || text == nullptr) return 0;
  const int start = textarea_row_column_distance(c, 0, 0, line, 0);
  // The break stays: the anchor at the line's end, the caret at its start.
  textarea_set_selection_quiet(c, start + Lines(c).length[line], start);
  return edited(c, replace(c, text, 0, op == UI_replace_line_rich_text_Op ? 1 : 0));
}

int textarea_find_text(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  const int direction = args->next_int();
  const int flags = args->next_int();
  auto* count = static_cast<int*>(args->next_ptr());
  if (text != nullptr && *text != 0)
    textarea_find_replace(c, text, nullptr, direction, flags | 1, count);
  return 0;
}

int textarea_find_replace_text(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  const auto* replacement = static_cast<const WCHAR*>(args->next_ptr());
  const int direction = args->next_int();
  const int flags = args->next_int();
  auto* count = static_cast<int*>(args->next_ptr());
  if (text != nullptr && *text != 0)
    textarea_find_replace(c, text, replacement, direction, flags, count);
  return 0;
}

int textarea_set_font(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  if (_ui_comp_update_font(c, name, style, size) != 1) return 0;
  return textarea_post_modify(c, UI_font_class_Attr);
}

int textarea_undo_or_redo(DBHandle c, int op, ui_arg_cursor* /*args*/) {
  const int done = op == UI_undo_Op ? textarea_undo(c) : textarea_redo(c);
  if (done == 0) {
    _ui_do_beep(kBeepDefault);
    return -1;
  }
  return edited(c, 1);
}

int textarea_clipboard_copy(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  return key_operation(c, kCmdCopy);
}

int textarea_clipboard_cut(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  return key_operation(c, kCmdCut);
}

int textarea_clipboard_paste(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  return key_operation(c, kCmdPaste);
}

int textarea_insert_key(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  return insert_key(c, args->next_int());
}

int textarea_replay_action(DBHandle c, int op, ui_arg_cursor* args) {
  ui_arg_cursor again(*args);
  const int action = args->next_int();
  if (action == kActionUpdate || action == kActionInput) {
    _ui_krn_display_menu_path(c);
    const auto* value = static_cast<const WCHAR*>(args->next_ptr());
    const int valid = textarea_validate(c, UI_value_Attr, value);
    if (valid == 0) textarea_replay_typing(c, value);
    return valid;
  }
  if (action == kActionMove) {
    _ui_krn_display_menu_path(c);
    const int anchor = args->next_int();
    return textarea_replay_selection(c, anchor, args->next_int());
  }
  return g_super_do_operation != nullptr ? g_super_do_operation(c, op, &again) : -1;
}

int textarea_op_get_selection_format(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  return textarea_get_selection_format(c, static_cast<ui_text_format_t*>(args->next_ptr()));
}

int textarea_op_set_selection_format(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const int result =
      textarea_set_selection_format(c, static_cast<const ui_text_format_t*>(args->next_ptr()));
  return result;
}

int textarea_op_get_text_format(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  auto* format = static_cast<ui_text_format_t*>(args->next_ptr());
  auto* count = static_cast<int*>(args->next_ptr());
  auto** list = static_cast<void**>(args->next_ptr());
  return textarea_get_text_format(c, format, count, list);
}

int textarea_op_set_text_format(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const auto* format = static_cast<const ui_text_format_t*>(args->next_ptr());
  const int count = args->next_int();
  const void* list = args->next_ptr();
  return textarea_set_text_format(c, format, count, list);
}

int textarea_get_display_text(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  args->next_ptr();
  auto* rect = static_cast<int*>(args->next_ptr());
  auto** text = static_cast<WCHAR**>(args->next_ptr());
  auto** help = static_cast<WCHAR**>(args->next_ptr());
  if (rect != nullptr) {
    rect[0] = rect[1] = 0;
    rect[2] = get(c, UI_width_Attr);
    rect[3] = get(c, UI_height_Attr);
  }
  if (text != nullptr) {
    *text = nullptr;
    const int attribute = get(c, UI_rich_text_Attr) != 0 ? UI_rich_value_Attr : UI_value_Attr;
    if (get(c, kValueLength) > 0)
      _ui_krn_class_inquire(c, attribute, text, 0);
    else
      _ui_krn_class_inquire(c, UI_label_Attr, text, 0);
  }
  if (help != nullptr) _ui_attr_inquire(c, UI_help_text_Attr, help);
  return 0;
}

int textarea_set_gap(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  const int n = args->next_int();
  return gap_operation(c, n, args->next_int());
}

int textarea_clear_gap(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  put(c, kGap, get(c, kGap) < 0 ? -kNoGap : kNoGap);
  textarea_redraw(c, kRedrawLayout);
  return 0;
}

int textarea_take_focus_on_action(DBHandle c, int op, ui_arg_cursor* args) {
  ui_arg_cursor again(*args);
  const int action = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (action == kActionArm || action == kActionFocus) {
    if (out != nullptr) *out = 0;
    return 0;
  }
  if (action == kActionUpdate) {
    if (out != nullptr) *out = get(c, UI_changed_Attr) == 0 ? 1 : 0;
    return 0;
  }
  return g_super_do_operation != nullptr ? g_super_do_operation(c, op, &again) : -1;
}

int textarea_popup_allowed(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out != nullptr)
    *out = db_key_is_valid(_ui_krn_get_popup_menu(c)) != 0 ? _ui_comp_accepts_input(c) : 0;
  return 0;
}

int textarea_popup_notify(DBHandle c, int /*op*/, ui_arg_cursor* /*args*/) {
  const DBHandle menu = textarea_popup_menu(c);
  if (menu != DB_HANDLE_ERROR) _ui_krn_class_do_operation(menu, UI_menu_popup_Op);
  return 0;
}

int textarea_unhandled(DBHandle c, int op, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, op, args) : -1;
}

// clang-format off
#define UI_TEXTAREA_OPERATIONS(X) \
  X(UI_insert_text_Op, textarea_insert_text) \
  X(UI_insert_rich_text_Op, textarea_insert_text) \
  X(UI_delete_text_Op, textarea_delete_text) \
  X(UI_backspace_Op, textarea_delete_text) \
  X(UI_set_selection_Op, textarea_op_set_selection) \
  X(UI_get_selection_Op, textarea_get_selection) \
  X(UI_get_rich_selection_Op, textarea_get_selection) \
  X(UI_set_caret_position_Op, textarea_set_caret_position) \
  X(UI_get_caret_position_Op, textarea_get_caret_position) \
  X(UI_set_selection_position_Op, textarea_set_selection_position) \
  X(UI_get_selection_position_Op, textarea_get_selection_position) \
  X(UI_replace_text_Op, textarea_replace_text) \
  X(UI_replace_rich_text_Op, textarea_replace_text) \
  X(UI_get_line_count_Op, textarea_get_line_count) \
  X(UI_get_line_offset_Op, textarea_get_line_offset) \
  X(UI_get_line_length_Op, textarea_get_line_offset) \
  X(UI_get_line_rich_length_Op, textarea_get_line_offset) \
  X(UI_get_line_text_Op, textarea_get_line_text) \
  X(UI_get_line_rich_text_Op, textarea_get_line_text) \
  X(UI_get_line_text_buffer_Op, textarea_get_line_text_buffer) \
  X(UI_get_line_rich_text_buffer_Op, textarea_get_line_rich_text_buffer) \
  X(UI_replace_line_text_Op, textarea_replace_line_text) \
  X(UI_replace_line_rich_text_Op, textarea_replace_line_text) \
  X(UI_find_text_Op, textarea_find_text) \
  X(UI_find_replace_text_Op, textarea_find_replace_text) \
  X(UI_set_font_Op, textarea_set_font) \
  X(UI_undo_Op, textarea_undo_or_redo) \
  X(UI_redo_Op, textarea_undo_or_redo) \
  X(UI_clipboard_copy_Op, textarea_clipboard_copy) \
  X(UI_clipboard_cut_Op, textarea_clipboard_cut) \
  X(UI_clipboard_paste_Op, textarea_clipboard_paste) \
  X(UI_insert_key_Op, textarea_insert_key) \
  X(UI_replay_action_Op, textarea_replay_action) \
  X(UI_get_selection_format_Op, textarea_op_get_selection_format) \
  X(UI_set_selection_format_Op, textarea_op_set_selection_format) \
  X(UI_get_text_format_Op, textarea_op_get_text_format) \
  X(UI_set_text_format_Op, textarea_op_set_text_format) \
  X(UI_get_display_text_Op, textarea_get_display_text) \
  X(UI_set_gap_Op, textarea_set_gap) \
  X(UI_clear_gap_Op, textarea_clear_gap) \
  X(UI_take_focus_on_action_Op, textarea_take_focus_on_action) \
  X(UI_popup_allowed_Op, textarea_popup_allowed) \
  X(UI_popup_notify_Op, textarea_popup_notify)
#define UI_TEXTAREA_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kTextAreaOps, UI_TEXTAREA_OPERATIONS, UI_TEXTAREA_UNLISTED_OPERATIONS)

int operation(DBHandle c, int op, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kTextAreaOps_rows, textarea_unhandled, c, op, args);
}

}  // namespace

int ta::add_operations(DBHandle class_key) {
  // The catalogue's operations and the kernel's private questions the
  // TextArea answers itself.
    return _ui_krn_add_action_attrs(class_key, kTextAreaOps_listed, static_cast<int>(std::size(kTextAreaOps_listed)));
}

int textarea_do_operation(DBHandle c, int op, ui_arg_cursor* args) {
  // What operations change is the program's doing, not the user's.
  const bool quiet = get(c, UI_trail_output_Attr) == 2;
  if (quiet) put(c, UI_trail_output_Attr, 0);
  const int result = operation(c, op, args);
  if (quiet && db_key_is_valid(c) != 0) put(c, UI_trail_output_Attr, 2);
  return result;
}

void ta::set_super_do_operation(int (*super)(DBHandle, int, ui_arg_cursor*)) {
  g_super_do_operation = super;
}

int textarea_redraw(DBHandle c, int flags) {
  const int collecting = get(c, kTextAreaRedraw);
  if (collecting != 0) {
    put(c, kTextAreaRedraw, collecting | flags);
    return 0;
  }
  if (flags == 0 || get(c, UI_redraw_Attr) == 0 ||
      _ui_attr_retrieve_ptr(c, UI_class_parts_Attr) == nullptr)
    return 0;
  const PlatformOps& ops = platform_ops();
  return ops.redraw != nullptr && get(c, kTextAreaCanDraw) != 0 ? ops.redraw(c, flags) : 0;
}

PlatformOps& ta::platform_ops() {
  static PlatformOps ops;
  return ops;
}

int textarea_validate(DBHandle c, int attribute, const void* value) {
  if (attribute != UI_value_Attr && attribute != UI_wide_string_Attr && attribute != UI_string_Attr)
    return 0;
  if (value == nullptr) return -1;
  const int length =
      attribute == UI_string_Attr
          ? static_cast<int>(std::strlen(static_cast<const char*>(value)))
          : static_cast<int>(std::char_traits<char16_t>::length(static_cast<const WCHAR*>(value)));
  const int max_len = get(c, UI_max_len_Attr);
  if (length > max_len) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - new value of length %d is longer than maxlen (%d) characters for "
                  "component: %s",
                  "textarea_validate", length, max_len, _ui_msg_component_path(c));
  }
  return 0;
}

namespace {

// The lines built again from Value (and measured), the caret kept.
void resplit(DBHandle c, int recompute_height) {
  textarea_sync_value(c, 1);
  textarea_split_value(c, 0);
  textarea_update_metrics(c, recompute_height);
  textarea_set_selection_quiet(c, get(c, UI_sel_anchor_pos_Attr), get(c, kCaretPos));
}

// A MaxLen below the text's length cuts the text there, never in a token.
void cut_to_max_len(DBHandle c) {
  const int max_len = std::max(get(c, UI_max_len_Attr), 0);
  const int length = get(c, kValueLength);
  if (max_len >= length) return;
  int row = 0, column = 0;
  textarea_offset_to_row_column(c, max_len, &row, &column);
  const int cut = max_len + skip_token(c, row, column, 0) - column;
  textarea_set_selection_quiet(c, cut, length);
  textarea_replace_selection(c, u"", 1, 0, 1, 0);
  textarea_set_selection_quiet(c, cut, cut);
  textarea_free_undo(c);
  textarea_redraw(c, kRedrawLayout);
}

}  // namespace

namespace {

using text_after_step = int (*)(DBHandle c, int attribute);

int text_after_label(DBHandle c, int /*attribute*/) {
  if (get(c, kValueLength) == 0 && _ui_focus_get_deferred() != c) textarea_redraw(c, 1);
  return 0;
}

int text_after_look(DBHandle c, int /*attribute*/) {
  textarea_redraw(c, 1);
  return 0;
}

int text_after_sensitive(DBHandle c, int /*attribute*/) {
  // The history only holds for the state it was recorded in.
  textarea_free_undo(c);
  textarea_redraw(c, 1);
  return 0;
}

int text_after_undo_buffer_size(DBHandle c, int /*attribute*/) {
  textarea_trim_undo(c);
  return 0;
}

int text_after_max_len(DBHandle c, int /*attribute*/) {
  cut_to_max_len(c);
  return 0;
}

int text_after_redraw(DBHandle c, int /*attribute*/) {
  textarea_redraw(c, 16);
  return 0;
}

int text_after_comp_style(DBHandle c, int /*attribute*/) {
  textarea_redraw(c, kRedrawLayout);
  return 0;
}

int text_after_tokens(DBHandle c, int /*attribute*/) {
  // As a new Value: the tokens may be cut differently now.
  textarea_sync_value(c, 1);
  WCHAR* text = textarea_get_range_text(c, 0, 0, -1, -1, 0);
  _ui_krn_class_modify(c, UI_value_Attr, text != nullptr ? text : u"", 0);
  freemem(text);
  put(c, UI_value_changed_Attr, 0);
  return 0;
}

int text_after_password(DBHandle c, int /*attribute*/) {
  _ui_krn_class_modify(c, UI_value_Attr, u"", 0);
  textarea_update_metrics(c, 1);
  textarea_update_caret_geometry(c);
  return 0;
}

int text_after_password_char(DBHandle c, int /*attribute*/) {
  resplit(c, 0);
  textarea_update_caret_geometry(c);
  textarea_redraw(c, kRedrawLayout);
  return 0;
}

int text_after_font(DBHandle c, int /*attribute*/) {
  resplit(c, 1);
  textarea_update_caret_geometry(c);
  textarea_redraw(c, kRedrawLayout);
  return 0;
}

int text_after_caret_visible(DBHandle c, int /*attribute*/) {
  textarea_update_caret_geometry(c);
  textarea_redraw(c, 1);
  return 0;
}

int text_after_gravity(DBHandle c, int /*attribute*/) {
  textarea_update_caret_geometry(c);
  textarea_redraw(c, -1);
  return 0;
}

// clang-format off
#define UI_TEXTAREA_AFTER_MODIFY(X) \
  X(UI_label_Attr, text_after_label) \
  X(UI_selection_visible_Attr, text_after_look) \
  X(UI_foreground_color_Attr, text_after_look) \
  X(UI_link_color_Attr, text_after_look) \
  X(UI_reserved_words_Attr, text_after_look) \
  X(UI_reserved_fg_colors_Attr, text_after_look) \
  X(UI_reserved_bg_colors_Attr, text_after_look) \
  X(UI_reserved_delimiters_Attr, text_after_look) \
  X(UI_auto_sensitive_Attr, text_after_look) \
  X(UI_sensitive_Attr, text_after_sensitive) \
  X(UI_editable_Attr, text_after_sensitive) \
  X(UI_undo_buffer_size_Attr, text_after_undo_buffer_size) \
  X(UI_max_len_Attr, text_after_max_len) \
  X(UI_redraw_Attr, text_after_redraw) \
  X(UI_background_color_Attr, text_after_redraw) \
  X(UI_comp_style_Attr, text_after_comp_style) \
  X(UI_style_aware_Attr, text_after_comp_style) \
  X(UI_token_start_Attr, text_after_tokens) \
  X(UI_token_end_Attr, text_after_tokens) \
  X(UI_token_link_Attr, text_after_tokens) \
  X(UI_password_Attr, text_after_password) \
  X(UI_password_char_Attr, text_after_password_char) \
  X(UI_wrap_Attr, text_after_password_char) \
  X(UI_symbol_images_Attr, text_after_font) \
  X(UI_font_name_Attr, text_after_font) \
  X(UI_font_style_Attr, text_after_font) \
  X(UI_font_size_Attr, text_after_font) \
  X(UI_font_class_Attr, text_after_font) \
  X(UI_caret_visible_Attr, text_after_caret_visible) \
  X(UI_gravity_Attr, text_after_gravity)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTextAfterModify, text_after_step, UI_TEXTAREA_AFTER_MODIFY);

int text_post_modify(DBHandle c, int attribute) {
  const text_after_step step = _ui_attr_step_of(kTextAfterModify, attribute);
  return step != nullptr ? step(c, attribute) : 0;
}

}  // namespace

int textarea_post_modify(DBHandle c, int attribute) {
  const int result = text_post_modify(c, attribute);
  // What the view makes of the change: its ranges, wraps and bars.
  if (db_key_is_valid(c) != 0) textarea_view_post_modify(c, attribute);
  return result;
}
