// The TextArea as the kernel sees it: its class record, and the line buffer
// kept beside Value: splitting, measuring, metrics and the public forms
// rebuilt from the lines.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ctwcfun/oldconv.h"
#include "rtlcore/memmgr.h"
#include "coreservices/buildinfo.h"
#include "textarea_internal.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/fonts.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/trail.h"
#include "uistyles/clipboard.h"
#include "uistyles/styles.h"
#include "uitextcomponents/textarea.h"

namespace ta {

int get(DBHandle c, int attribute) { return _ui_attr_retrieve_int(c, attribute); }
// Writes the attribute itself and does not pass through textarea_modify. The RichText case of
// textarea_modify_attr relies on this, as it would otherwise call itself without end.
void put(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
// A text that was never set reads as empty, so callers can measure it without a test. The pointer
// leads into the stored value and is good only until that attribute is next modified.
const char16_t* wtext(DBHandle c, int attribute) {
  const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, attribute));
  return t != nullptr ? t : u"";
}

// A view of the parallel line arrays as they are stored, not a copy: build a new one after any of
// them is modified. If texts, lengths and widths disagree in count, as they may while
// textarea_split_value replaces them, the view shows no rows at all. After this, styles is either
// 0 or equal to n, so a row index valid for the text is valid for the styles whenever there are
// any.
Lines::Lines(DBHandle c) {
  void* p = nullptr;
  n = std::max(_ui_attr_retrieve(c, kValueLines, &p), 0);
  text = static_cast<WCHAR* const*>(p);
  const int lengths = _ui_attr_retrieve(c, kValueLengths, &p);
  length = static_cast<const int*>(p);
  const int widths = _ui_attr_retrieve(c, kValueWidths, &p);
  width = static_cast<const int*>(p);
  styles = std::max(_ui_attr_retrieve(c, kValueStyles, &p), 0);
  style = static_cast<ui_text_run_t* const*>(p);
  if (text == nullptr || length == nullptr || lengths != n || widths != n) n = 0;
  if (styles != n) styles = 0;
}

// The block holds one character more than the text, for the terminator, so an empty text still
// yields a block. The caller owns it and releases it with freemem.
WCHAR* text_block(const std::u16string& s) {
  auto* out = static_cast<WCHAR*>(getmem((s.size() + 1) * sizeof(WCHAR)));
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return out;
}

}  // namespace ta

using namespace ta;

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The default table holds one word for each attribute. A floating point size does not go there as
// a number, so its address does, and the constant must live as long as the table. It is defined
// above kDefaults because that table reads the word when it is initialised.
const double kZeroSize = 0.0;
const intptr_t kZeroSizeWord = reinterpret_cast<intptr_t>(&kZeroSize);
const intptr_t kCursorWord = reinterpret_cast<intptr_t>("UI ibeam cursor image");

// The superclass methods that were in the record before this class put in its own. They are null
// until _ui_textarea_get_methods has run, and the callers then fall back to the general class.
int (*g_super_destroy)(DBHandle) = nullptr;
int (*g_super_inquire)(DBHandle, int, void*, int*) = nullptr;

// Names of the attributes the component keeps for itself. Each also needs a start value in
// kDefaults, and the list must end with UI_ATTR_LIST_END, since it is handed over without a count.
const ui_class_attr_name kPrivate[] = {{kTokenising, "_Tokenising"},
                                       {kTextAreaCanDraw, "_TextAreaCanDraw"},
                                       {kTextAreaRedraw, "_TextAreaRedraw"},
                                       {kGap, "_Gap"},
                                       {kCaretPos, "_CaretPos"},
                                       {kCaretRow, "_CaretRow"},
                                       {kCaretColumn, "_CaretColumn"},
                                       {kValueLength, "_ValueLength"},
                                       {kListInnerShadow, "_ListInnerShadow"},
                                       {kHorzSpacing, "_HorzSpacing"},
                                       {kVertSpacing, "_VertSpacing"},
                                       {kValueLengths, "_ValueLengths"},
                                       {kValueWidths, "_ValueWidths"},
                                       {kValueLines, "_ValueLines"},
                                       {kValueStyles, "_ValueStyles"},
                                       {kChangeList, "_ChangeList"},
                                       {kCaretTimer, "_CaretTimer"},
                                       {kUndoBuffer, "_UndoBuffer"},
                                       {kDependentData, "_DependentData"},
                                       {UI_ATTR_LIST_END, nullptr}};
// The superclass defaults come first, then the values of this class. Some zeros matter to the code
// below: a UI_list_item_height_Attr of 0 makes textarea_update_metrics measure the row height the
// first time, and null line arrays give a Lines without rows. An undo size of 1 together with
// compression is the mode in which undo toggles between two states.
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {kDependentData, 0}, {UI_sensitive_Attr, 1}, {UI_auto_sensitive_Attr, 0},
    {UI_cursor_Attr, kCursorWord}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey},
    {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0}, {UI_font_size_Attr, kZeroSizeWord},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_label_Attr, 0},
    {UI_value_Attr, 0}, {kValueLength, 0}, {UI_value_changed_Attr, 0}, {kValueLines, 0},
    {kValueLengths, 0}, {kValueWidths, 0}, {kValueStyles, 0}, {UI_rich_text_Attr, 0},
    {UI_rich_value_Attr, 0}, {UI_help_text_Attr, 0}, {UI_list_item_height_Attr, 0},
    {UI_max_width_Attr, 0}, {UI_max_height_Attr, 0}, {UI_horz_scroll_Attr, 0},
    {UI_vert_scroll_Attr, 0}, {UI_left_pos_Attr, 0}, {UI_right_pos_Attr, 0}, {UI_top_pos_Attr, 0},
    {UI_bottom_pos_Attr, 0}, {UI_horz_scroll_height_Attr, 0}, {UI_vert_scroll_width_Attr, 0},
    {UI_max_len_Attr, 32}, {UI_values_Attr, 0}, {UI_match_length_Attr, 0}, {UI_match_case_Attr, 1},
    {UI_complete_match_Attr, 0}, {UI_editable_Attr, 1}, {UI_changed_Attr, 0},
    {UI_text_changed_Attr, 0}, {kCaretPos, 0}, {kCaretRow, 0}, {kCaretColumn, 0},
    {UI_sel_anchor_pos_Attr, 0}, {UI_sel_anchor_row_Attr, 0}, {UI_sel_anchor_column_Attr, 0},
    {UI_decorated_Attr, 1}, {kListInnerShadow, 0}, {UI_left_decor_dim_Attr, 0},
    {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0},
    {kHorzSpacing, 2}, {kVertSpacing, 2}, {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0},
    {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62}, {kTokenising, 0}, {UI_columns_Attr, 16},
    {UI_min_columns_Attr, 4}, {UI_rows_Attr, 4}, {UI_min_rows_Attr, 1}, {UI_visible_lines_Attr, 0},
    {UI_gravity_Attr, 1}, {UI_reading_order_Attr, 0}, {UI_scroll_bars_when_needed_Attr, 0},
    {UI_scroll_bar_position_Attr, 9}, {UI_caret_visible_Attr, 1}, {UI_selection_visible_Attr, 0},
    {kCaretTimer, 0}, {kGap, 0}, {UI_redraw_Attr, 1}, {UI_password_Attr, 0},
    {UI_password_char_Attr, 9679}, {UI_size_by_contents_Attr, 0}, {UI_max_columns_Attr, 0},
    {UI_auto_highlight_Attr, 0}, {UI_auto_copy_Attr, 0}, {UI_activate_on_return_Attr, 0},
    {UI_allow_return_Attr, 1}, {UI_allow_tab_Attr, 1}, {UI_key_pressed_Attr, 0}, {kUndoBuffer, 0},
    {UI_undo_buffer_size_Attr, 1}, {UI_compress_undos_Attr, 1}, {UI_allow_kbd_navigate_Attr, 1},
    {UI_wrap_Attr, 0}, {UI_allow_mouse_wheel_Attr, 1}, {UI_shown_Attr, 0}, {UI_fixed_width_Attr, 1},
    {UI_fixed_height_Attr, 1}, {UI_highlight_Attr, 0}, {UI_token_link_Attr, 0},
    {UI_link_color_Attr, 42}, {UI_link_Attr, 0}, {UI_reserved_words_Attr, 0},
    {UI_reserved_fg_colors_Attr, 0}, {UI_reserved_bg_colors_Attr, 0},
    {UI_reserved_delimiters_Attr, 0}, {UI_activate_command_Attr, 0},
    {UI_activate_command_id_Attr, 0}, {UI_tracking_Attr, 0}, {UI_banding_Attr, 0}, {kChangeList, 0},
    {UI_display_flags_Attr, 0}, {kTextAreaCanDraw, 1}, {kTextAreaRedraw, 0},
    {UI_inherit_popup_menu_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// What an application may name. UI_string_Attr and UI_wide_string_Attr are here although they have
// no default above: they are other ways to reach Value, converted in textarea_modify_attr and
// textarea_inquire.
const int kApplAttrs[] = {UI_width_group_Attr,
                          UI_height_group_Attr,
                          UI_label_Attr,
                          UI_value_Attr,
                          UI_wide_string_Attr,
                          UI_string_Attr,
                          UI_rich_text_Attr,
                          UI_rich_value_Attr,
                          UI_values_Attr,
                          UI_match_length_Attr,
                          UI_match_case_Attr,
                          UI_complete_match_Attr,
                          UI_max_len_Attr,
                          UI_editable_Attr,
                          UI_read_only_Attr,
                          UI_scroll_bars_when_needed_Attr,
                          UI_scroll_bar_position_Attr,
                          UI_help_text_Attr,
                          UI_gravity_Attr,
                          UI_reading_order_Attr,
                          UI_symbol_names_Attr,
                          UI_symbol_images_Attr,
                          UI_token_start_Attr,
                          UI_token_end_Attr,
                          UI_columns_Attr,
                          UI_min_columns_Attr,
                          UI_rows_Attr,
                          UI_min_rows_Attr,
                          UI_caret_visible_Attr,
                          UI_selection_visible_Attr,
                          UI_text_changed_Attr,
                          UI_decorated_Attr,
                          UI_redraw_Attr,
                          UI_password_Attr,
                          UI_password_char_Attr,
                          UI_size_by_contents_Attr,
                          UI_max_columns_Attr,
                          UI_auto_highlight_Attr,
                          UI_auto_copy_Attr,
                          UI_activate_on_return_Attr,
                          UI_allow_return_Attr,
                          UI_allow_tab_Attr,
                          UI_key_pressed_Attr,
                          UI_undo_buffer_size_Attr,
                          UI_compress_undos_Attr,
                          UI_allow_kbd_navigate_Attr,
                          UI_wrap_Attr,
                          UI_fixed_width_Attr,
                          UI_fixed_height_Attr,
                          UI_sensitive_Attr,
                          UI_auto_sensitive_Attr,
                          UI_visible_Attr,
                          UI_mapped_Attr,
                          UI_cursor_Attr,
                          UI_comp_style_Attr,
                          UI_style_aware_Attr,
                          UI_font_class_Attr,
                          UI_font_name_Attr,
                          UI_font_style_Attr,
                          UI_font_size_Attr,
                          UI_valid_drop_site_Attr,
                          UI_valid_drop_types_Attr,
                          UI_foreground_color_Attr,
                          UI_background_color_Attr,
                          UI_modal_overide_Attr,
                          UI_user_data_Attr,
                          UI_activate_command_id_Attr,
                          UI_token_link_Attr,
                          UI_link_color_Attr,
                          UI_link_Attr,
                          UI_reserved_words_Attr,
                          UI_reserved_fg_colors_Attr,
                          UI_reserved_bg_colors_Attr,
                          UI_reserved_delimiters_Attr,
                          UI_tracking_Attr,
                          UI_allow_mouse_wheel_Attr};
// Whoever adds or removes an attribute above must change this number too, so an entry lost by
// accident stops the build.
static_assert(std::size(kApplAttrs) == 76);

// Frees the style states the lines hold.
void free_styles(DBHandle c) {
  const Lines lines(c);
  for (int i = 0; i < lines.styles; ++i) {
    ui_text_run_t* run = lines.style[i];
    // _ui_runs_free takes the address of a pointer; it gets that of a local one, so the array kept
    // in the database is not written to.
    _ui_runs_free(&run);
  }
  // The freed pointers must not stay behind in the attribute, where the next Lines would find
  // them.
  _ui_attr_modify(c, kValueStyles, nullptr, 0);
}

// The form RichText names, and 0 for plain text.
int rich_kind(DBHandle c) { return get(c, UI_rich_text_Attr); }

// A masked text carries no style runs, even in a rich form.
bool has_styles(DBHandle c) { return rich_kind(c) != 0 && get(c, UI_password_Attr) == 0; }

// Collapses the selection where the new text puts it: at the end for
// Gravity 7 and 9, else at the start.
void place_caret_after_value(DBHandle c) {
  // Runs after the split, because kValueLength is worked out there. For ab, a line feed and c the
  // length is 4, so Gravity 7 gives the selection 4, 4 and Gravity 1 gives 0, 0.
  const int gravity = get(c, UI_gravity_Attr);
  const int at = gravity == 7 || gravity == 9 ? get(c, kValueLength) : 0;
  textarea_set_selection_quiet(c, at, at);
}

// Replaces the whole text from one of the two public forms and makes the lines anew.
// UI_value_changed_Attr tells which form is behind the lines: bit 1 for Value, bit 2 for
// RichValue. The form just stored is up to date, so the other one's bit is set, and
// textarea_sync_value rebuilds it when it is asked for. If the store itself fails, lines, flags
// and history stay as they were.
int store_text(DBHandle c, int attribute, const char16_t* text) {
  const int result = _ui_genclass_modify(c, attribute, text, 0, nullptr, nullptr, nullptr, nullptr);
  if (result != 0) return result;
  put(c, UI_value_changed_Attr, 0);
  put(c, UI_text_changed_Attr, 0);
  put(c, UI_banding_Attr, 0);
  // The recorded edits refer to offsets in the old text and would damage the new one if they were
  // played back.
  textarea_free_undo(c);
  textarea_split_value(c, attribute == UI_rich_value_Attr ? 1 : 0);
  // The other public form follows from the lines.
  put(c, UI_value_changed_Attr, attribute == UI_rich_value_Attr ? 1 : 2);
  // With plain text there is no RichValue to derive, so nothing is left to rebuild.
  if (attribute == UI_value_Attr && rich_kind(c) == 0) put(c, UI_value_changed_Attr, 0);
  place_caret_after_value(c);
  return 0;
}

// Three stages, each run only if the one before succeeded. A value that fails validating is not
// stored; a failure in the last stage is reported although the value has been stored by then. The
// message names the stage that failed.
int textarea_modify(DBHandle c, int attribute, const void* value, int count) {
  static const char* const fn = "textarea_modify";
  const char* failed = nullptr;
  if (textarea_validate(c, attribute, value) != 0) {
    failed = "%s - failed validating attributes for TextArea: %s";
  } else if (textarea_modify_attr(c, attribute, value, count) != 0) {
    failed = "%s - failed modifying attributes of TextArea: %s";
  } else if (textarea_post_modify(c, attribute) != 0) {
    failed = "%s - failed in post modifying of attributes for TextArea: %s";
  }
  if (failed == nullptr) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, failed, fn, _ui_msg_component_path(c));
  return -1;
}

int inquire_super(DBHandle c, int attribute, void* out, int* count) {
  return g_super_inquire != nullptr ? g_super_inquire(c, attribute, out, count)
                                    : _ui_genclass_inquire(c, attribute, out, count);
}

int textarea_inquire(DBHandle c, int attribute, void* out, int* count) {
  const bool text =
      attribute == UI_value_Attr || attribute == UI_string_Attr || attribute == UI_wide_string_Attr;
  // Editing changes the lines and not the public forms, so both are brought up to date before a
  // text is handed out.
  if (text || attribute == UI_rich_value_Attr) textarea_sync_value(c, 1);
  int result = 0;
  if (attribute == UI_wide_string_Attr) {
    result = inquire_super(c, UI_value_Attr, out, count);
  } else if (attribute == UI_string_Attr) {
    char16_t* wide = nullptr;
    // The superclass is asked for the wide text into a local pointer. That copy is released here
    // once the narrow one has been made, and the caller receives the narrow one.
    result = inquire_super(c, UI_value_Attr, &wide, count);
    if (result == 0 && out != nullptr) *static_cast<char**>(out) = wstr_to_str_dup(wide);
    freemem(wide);
  } else {
    result = inquire_super(c, attribute, out, count);
  }
  if (result == 0) return 0;
  if (!text) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                  "textarea_inquire", _ui_krn_attr_name(c, attribute), _ui_msg_component_path(c));
  }
  return -1;
}

// What the component owns is released first, since its pointers are found through attributes of c,
// which the superclass method at the end takes away. That method must therefore stay last.
int textarea_destroy(DBHandle c) {
  textarea_free_undo(c);
  textarea_free_change_list(c);
  free_styles(c);
  forget_rows(c);
  freemem(_ui_attr_retrieve_ptr(c, kDependentData));
  _ui_attr_modify_value(c, kDependentData, static_cast<void*>(nullptr));
  return g_super_destroy != nullptr ? g_super_destroy(c) : _ui_genclass_destroy(c);
}

}  // namespace

namespace {

// The width of the first count characters of a row of the lines as shown
// (count < 0: the whole line without its break); part holds the characters
// measured.
int shown_width(const Lines& lines, RunContext& rc, int row, int count, const WCHAR* shown,
                std::u16string& part) {
  // The stored length leaves out the line feed, so a count beyond it is cut back: for a line abc
  // and a count of 5, three characters are measured. The copy in part gives the extent function a
  // terminated string that stops there.
  const int n = count < 0 ? lines.length[row] : std::min(count, lines.length[row]);
  part.assign(shown, static_cast<size_t>(n));
  // The runs of this row must be set before each measurement, as rc is shared by the rows and
  // would still point to those of the row before.
  rc.decor.runs = row < lines.styles ? lines.style[row] : nullptr;
  SIZE size{};
  if (_ui_rich_text_extent_tabbed(part.c_str(), &rc.info, 0, 0, nullptr, kTabWidth, rc.font,
                                  &size) != 0)
    return 0;
  return size.cx;
}

}  // namespace

// The width up to a column, as the caret needs it. It measures the displayed text, so a masked
// line is as wide as its mask characters. rc must have been filled by textarea_run_context; a row
// that does not exist has width 0.
int ta::row_width(DBHandle c, RunContext& rc, int row, int count) {
  const Lines lines(c);
  if (row < 0 || row >= lines.n) return 0;
  std::u16string part;
  return shown_width(lines, rc, row, count, textarea_line_display_text(c, row), part);
}

int textarea_modify_attr(DBHandle c, int attribute, const void* value, int count) {
  switch (attribute) {
    case UI_string_Attr: {
      // The converted text is only needed until the store is done, as the database keeps a copy. A
      // null conversion is stored as an empty text.
      char16_t* wide = str_to_wstr_dup(static_cast<const char*>(value));
      const int result = store_text(c, UI_value_Attr, wide != nullptr ? wide : u"");
      freemem(wide);
      return result;
    }
    case UI_wide_string_Attr:
    case UI_value_Attr:
      return store_text(c, UI_value_Attr,
                        value != nullptr ? static_cast<const char16_t*>(value) : u"");
    case UI_rich_value_Attr:
      return store_text(c, UI_rich_value_Attr,
                        value != nullptr ? static_cast<const char16_t*>(value) : u"");
    case UI_rich_text_Attr: {
      const int old = rich_kind(c);
      const int now = static_cast<int>(reinterpret_cast<intptr_t>(value));
      if (old == 0 && now == 0) return 0;
      if (old != 0 && now != 0) {
        // Between two rich forms the lines and their runs stay valid, so only the way they are
        // written out changes. RichValue is marked as behind by adding bit 2, which leaves a
        // pending bit for Value in place.
        put(c, UI_rich_text_Attr, now);
        if (now != old) put(c, UI_value_changed_Attr, get(c, UI_value_changed_Attr) | 2);
        return 0;
      }
      // Switching: the whole text in the old form becomes the text of the new.
      WCHAR* text = textarea_get_range_text(c, 0, 0, -1, -1, old);
      // The text above had to be fetched in the old form before this line, and the store has to
      // follow it: store_text and textarea_split_value both read RichText to decide how to treat
      // what they get.
      put(c, UI_rich_text_Attr, now);
      const int result = store_text(c, old != 0 ? UI_value_Attr : UI_rich_value_Attr,
                                    text != nullptr ? text : u"");
      freemem(text);
      return result;
    }
    default:
      return _ui_genclass_modify(c, attribute, value, count, nullptr, nullptr, nullptr, nullptr);
  }
}

// Makes the line arrays from the stored public form. The steps are: find the line starts, read
// markup into runs if there are styles, lay all lines out in one buffer, replace the stored arrays
// and measure. An empty value still gives one empty line, and a line feed at the end gives an
// empty last line, so there is at least one row for the caret.
int textarea_split_value(DBHandle c, int rich) {
  const int kind = rich_kind(c);
  // RichValue is the source only while RichText is set; otherwise the lines come from Value even
  // if rich is 1.
  const bool from_rich = rich == 1 && kind != 0;
  // The stored value is read where it is: the lines are made from it in one
  // buffer of their own, each with its line feed and a terminator, which
  // the database then copies line by line.
  const char16_t* source = wtext(c, from_rich ? UI_rich_value_Attr : UI_value_Attr);
  const size_t size = std::char_traits<char16_t>::length(source);
  // For ab, two line feeds and c the starts are 0, 3 and 4 and the ends 2, 3 and 5, which gives
  // the lengths 2, 0 and 1.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < size; ++i)
    if (source[i] == u'\n') starts.push_back(i + 1);
  const int n = static_cast<int>(starts.size());
  const auto line_end = [&](int i) {
    return i + 1 < n ? starts[static_cast<size_t>(i) + 1] - 1 : size;
  };
  std::vector<ui_text_run_t*> styles;
  // Styled lines lose their markup: their plain text is kept apart.
  std::vector<std::u16string> plain_lines;
  if (has_styles(c)) {
    // The style at the end of one line opens the next, because a markup range may run over a line
    // feed. Lines made from Value all begin plain.
    ui_text_run_t carried = ui_run_plain();
    styles.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto* first = static_cast<ui_text_run_t*>(getmem(sizeof(ui_text_run_t)));
      *first = carried;
      // The first run takes over the style of the carried one, but not its length nor its link,
      // which belongs to the list of the line before.
      first->length = 0;
      first->next = nullptr;
      std::u16string field(source + starts[static_cast<size_t>(i)], source + line_end(i));
      if (from_rich) {
        ui_text_run_t* last = nullptr;
        WCHAR* plain = nullptr;
        // A line whose markup cannot be read keeps its characters as they are, and the carried
        // style is not changed by it.
        if (_ui_rich_text_read_as(field.c_str(), kind, first, &last, &plain) == 0 && plain != nullptr) {
          field = plain;
          if (last != nullptr) carried = *last;
        }
        freemem(plain);
      }
      if (from_rich) plain_lines.push_back(std::move(field));
      styles.push_back(first);
    }
  }
  std::vector<int> lengths(static_cast<size_t>(n)), widths(static_cast<size_t>(n), 0);
  std::u16string buffer;
  std::vector<size_t> offsets(static_cast<size_t>(n));
  size_t room = 0;
  for (int i = 0; i < n; ++i) {
    const size_t length = from_rich && !plain_lines.empty() ? plain_lines[static_cast<size_t>(i)].size()
                                                            : line_end(i) - starts[static_cast<size_t>(i)];
    lengths[static_cast<size_t>(i)] = static_cast<int>(length);
    // One place for the line feed and one for the terminator, and only the terminator on the last
    // line. The example above needs 4, 2 and 2, so 8 characters.
    room += length + (i + 1 < n ? 2 : 1);
  }
  buffer.reserve(room);
  for (int i = 0; i < n; ++i) {
    offsets[static_cast<size_t>(i)] = buffer.size();
    if (from_rich && !plain_lines.empty()) {
      buffer += plain_lines[static_cast<size_t>(i)];
    } else {
      buffer.append(source + starts[static_cast<size_t>(i)], source + line_end(i));
    }
    if (i + 1 < n) buffer += u'\n';
    buffer += u'\0';
  }
  plain_lines.clear();
  std::vector<const WCHAR*> texts(static_cast<size_t>(n));
  // The pointers are taken only after the last append, since a buffer that had to grow would have
  // moved the text. In the example the offsets are 0, 4 and 6.
  for (int i = 0; i < n; ++i) texts[static_cast<size_t>(i)] = buffer.data() + offsets[static_cast<size_t>(i)];
  // The old runs go while the old arrays still agree in count. With new lengths in place, Lines
  // could report no styles, and the runs would never be freed.
  free_styles(c);
  rows_changed(c, 0);
  _ui_attr_modify(c, kValueLengths, lengths.data(), n);
  _ui_attr_modify(c, kValueWidths, widths.data(), n);
  _ui_attr_modify(c, kValueStyles, styles.empty() ? nullptr : styles.data(),
                  static_cast<int>(styles.size()));
  // With this store the counts agree again. The widths are still the zeros stored above, so the
  // measuring must follow it.
  _ui_attr_modify(c, kValueLines, texts.data(), n);
  textarea_measure_lines(c, 0, -1);
  return 0;
}

// A negative last means up to the final row, and both ends are brought into range, so a range
// beyond the text does nothing. It updates the widths alone; the totals follow in
// textarea_update_metrics.
void ta::measure_rows(DBHandle c, int first, int last) {
  const Lines lines(c);
  if (lines.n == 0) return;
  first = std::max(first, 0);
  last = last < 0 ? lines.n - 1 : std::min(last, lines.n - 1);
  RunContext rc;
  textarea_run_context(c, &rc);
  const bool masked = get(c, UI_password_Attr) != 0;
  std::u16string part;
  // The widths are written where they are stored.
  auto* widths = const_cast<int*>(lines.width);
  for (int row = first; row <= last; ++row) {
    // An unmasked row is measured from its stored text; its line feed does no harm, because
    // shown_width stops at the stored length.
    const WCHAR* shown = masked ? textarea_line_display_text(c, row) : lines.text[row];
    widths[row] = shown_width(lines, rc, row, -1, shown, part);
  }
}

// The metrics are taken over all rows even if one was measured, as the row that changed may have
// been the widest and have become narrower.
void textarea_measure_lines(DBHandle c, int first, int last) {
  measure_rows(c, first, last);
  textarea_update_metrics(c, 0);
}

// Works out the totals from the lines. The length counts a line feed between rows, so the lengths
// 2, 0 and 1 add up to 3 + 2 = 5. The row height is measured anew only on request or while it is
// 0, and the result is by how much it changed: from 16 to 20 gives 4, without measuring 0.
int textarea_update_metrics(DBHandle c, int recompute_height) {
  const Lines lines(c);
  int length = lines.n > 0 ? lines.n - 1 : 0, widest = 0;
  for (int i = 0; i < lines.n; ++i) {
    length += lines.length[i];
    widest = std::max(widest, lines.width[i]);
  }
  put(c, kValueLength, length);
  const int old = get(c, UI_list_item_height_Attr);
  int height = old;
  if (recompute_height != 0 || old == 0) {
    const int style = get(c, UI_style_id_Attr);
    const auto font = static_cast<DBHandle>(get(c, UI_font_Attr));
    height = _ui_font_height(_ui_style_get_font(style, kContentPart, font));
    void* images = nullptr;
    const int count = _ui_attr_retrieve(c, UI_symbol_images_Attr, &images);
    for (int i = 0; i < count; ++i) {
      const char* name = static_cast<char* const*>(images)[i];
      SIZE size{};
      // All rows share one height, so the tallest symbol image sets it if it is taller than the
      // font. Unnamed images and those whose size cannot be found are passed over.
      if (name != nullptr && *name != 0 &&
          _ui_elem_image_size(name, style, kContentPart, &size) == 0)
        height = std::max(height, static_cast<int>(size.cy));
    }
    put(c, UI_list_item_height_Attr, height);
  }
  put(c, UI_max_width_Attr, widest);
  put(c, UI_max_height_Attr, lines.n * height);
  return height - old;
}

// Rebuilds the public forms that are behind the lines. A bit is cleared only when its form was
// rebuilt: with both set and rich_too 0, Value is written and 2 remains for a later call. It
// stores through the general class and not through store_text, which would split the text again,
// drop the undo history and move the caret.
int textarea_sync_value(DBHandle c, int rich_too) {
  int stale = get(c, UI_value_changed_Attr);
  // The database copies the text: a long one is not copied into a block
  // of its own first.
  if ((stale & 1) != 0) {
    const std::u16string text = range_text(c, 0, 0, -1, -1, 0);
    _ui_genclass_modify(c, UI_value_Attr, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr);
    stale &= ~1;
  }
  if ((stale & 2) != 0 && rich_too != 0) {
    const std::u16string text = rich_kind(c) != 0 ? range_text(c, 0, 0, -1, -1, 1) : u"";
    _ui_genclass_modify(c, UI_rich_value_Attr, text.c_str(), 0, nullptr, nullptr, nullptr,
                        nullptr);
    stale &= ~2;
  }
  put(c, UI_value_changed_Attr, stale);
  return 0;
}

// Keeps the caret's place in a record that is made at the first call and released by
// textarea_destroy. While the caret is not visible the record is left as it is, so it may be old
// until the next call with a visible caret.
void textarea_update_caret_geometry(DBHandle c) {
  if (get(c, UI_caret_visible_Attr) == 0) return;
  auto* record = static_cast<CaretGeometry*>(_ui_attr_retrieve_ptr(c, kDependentData));
  if (record == nullptr) {
    record = static_cast<CaretGeometry*>(getmem(sizeof(CaretGeometry)));
    // The lines below fill in place and size but not shown, so it needs a value of its own in a
    // new block.
    if (record != nullptr) record->shown = 0;
    if (record == nullptr) return;
    _ui_attr_modify_value(c, kDependentData, static_cast<void*>(record));
  }
  const int row = get(c, kCaretRow);
  RunContext rc;
  textarea_run_context(c, &rc);
  // The caret stands behind the characters before its column, so its x is their width: at column 0
  // it is 0.
  record->x = row_width(c, rc, row, get(c, kCaretColumn));
  record->row = row;
  record->width = get(c, kTokenising) != 0 ? 8 : 1;
  record->height = get(c, UI_list_item_height_Attr);
}

// Sets up the class record. The private attributes are registered before the default table that
// uses them, and a failure in any of the three registrations ends the setup with -1 before a
// method is replaced.
int _ui_textarea_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                             ui_instance_methods* m) {
  static const char* const fn = "_ui_textarea_get_methods";
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  add_operations(class_key);
  set_super_trail_methods(m->write_trail_data, m->read_trail_data);
  // The function is stored under a general pointer type and must be called through its real
  // signature again, as set_super_trail_methods does not change what the slot expects.
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(textarea_write_trail_data));
  m->read_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(textarea_read_trail_data));
  // Saved before the slots are overwritten. The other way round, textarea_destroy and
  // textarea_inquire would find themselves here and never end.
  g_super_destroy = m->destroy;
  g_super_inquire = m->inquire;
  set_super_do_operation(m->do_operation);
  m->do_operation = textarea_do_operation;
  m->modify = textarea_modify;
  m->inquire = textarea_inquire;
  m->destroy = textarea_destroy;
  install_window_methods(b, m);
  return 0;
}

// A masked text does not reach the clipboard, and an empty selection leaves the clipboard's
// contents alone. The format offered follows RichText, so the text is fetched in the rich form
// whenever that is not 0.
void textarea_copy_selection(DBHandle c) {
  if (get(c, UI_password_Attr) != 0 || get(c, kCaretPos) == get(c, UI_sel_anchor_pos_Attr)) return;
  const int kind = rich_kind(c);
  WCHAR* text = textarea_get_selection_text(c, kind != 0 ? 1 : 0);
  if (text == nullptr) return;
  _ui_clipboard_set_va(kind == 2   ? UI_CLIPBOARD_MARKUP
                       : kind == 1 ? UI_CLIPBOARD_RTF
                                   : UI_CLIPBOARD_TEXT,
                       text);
  freemem(text);
}

// Every action the component raises itself comes through here, with the flags that decide whether
// there is something to report. While a trail is written, the public forms are synchronised before
// the action is delivered; otherwise that work waits until someone asks for them.
int textarea_raise_action(DBHandle c, int action) {
  const bool trail = _ui_trail_output_enabled(c) != 0;
  const auto sync = [&] {
    if (trail) textarea_sync_value(c, 1);
  };
  switch (action) {
    case kActionActivate:
      textarea_raise_action(c, kActionUpdate);
      // Pending changes are reported first. The handler of that Update may destroy the component,
      // so the key is checked before it is used again.
      if (db_key_is_valid(c) != 0) _ui_krn_do_action(c, kActionActivate);
      return 0;
    case kActionUpdate:
      if (get(c, UI_changed_Attr) == 0) return 0;
      // Cleared before the delivery, so that an Update raised from inside the handler does not
      // report the same change twice, while a change made there can set it again.
      put(c, UI_changed_Attr, 0);
      sync();
      return _ui_krn_deliver_action(c, kActionUpdate, 1);
    case kActionInput:
      put(c, UI_text_changed_Attr, 1);
      // Input is delivered only if someone can notice it, which spares a rebuild of the text for
      // each key typed. UI_text_changed_Attr is set in either case.
      if (_ui_krn_action_is_set(c, kActionInput) == 1 || get(c, UI_comp_set_id_Attr) > 0 ||
          global_flag_first() != 0) {
        sync();
        _ui_krn_do_action(c, kActionInput);
      }
      // This is what lets a later Update through. It comes after the Input handler, which may have
      // destroyed the component.
      if (db_key_is_valid(c) != 0) put(c, UI_changed_Attr, 1);
      return 0;
    case kActionMove: raise_move(c); return 0;
    default:
      put(c, UI_changed_Attr, 0);
      sync();
      return _ui_krn_do_action(c, action);
  }
}
