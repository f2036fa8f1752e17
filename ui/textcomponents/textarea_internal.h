// What the TextArea's sources share: its private attribute ids, attribute
// access by id and the line buffer as the routines read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/types.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/keys.h"
#include "uistyles/richtext.h"

namespace ta {

// The TextArea's private attributes (application ids of the class).
constexpr int kTokenising = UI_textarea_tokenising_Attr,
              kTextAreaCanDraw = UI_textarea_can_draw_Attr,
              kTextAreaRedraw = UI_textarea_redraw_Attr, kGap = UI_textarea_gap_Attr,
              kCaretPos = UI_textarea_caret_pos_Attr, kCaretRow = UI_textarea_caret_row_Attr,
              kCaretColumn = UI_textarea_caret_column_Attr,
              kValueLength = UI_textarea_value_length_Attr,
              kListInnerShadow = UI_textarea_list_inner_shadow_Attr,
              kHorzSpacing = UI_textarea_horz_spacing_Attr,
              kVertSpacing = UI_textarea_vert_spacing_Attr,
              kCaretTimer = UI_textarea_caret_timer_Attr,
              kUndoBuffer = UI_textarea_undo_buffer_Attr,
              kDependentData = UI_textarea_dependent_data_Attr,
              kValueLengths = UI_textarea_value_lengths_Attr,
              kValueWidths = UI_textarea_value_widths_Attr,
              kValueLines = UI_textarea_value_lines_Attr,
              kValueStyles = UI_textarea_value_styles_Attr,
              kChangeList = UI_textarea_change_list_Attr;

/// The style part the text is measured and drawn with (TextAreaContent).
constexpr int kContentPart = 90;
/// Tab fields of a line: every 8 average character widths.
constexpr int kTabWidth = -8;
/// The beep of refused input: the system's default sound.
constexpr int kBeepDefault = 0;
/// Flags of a redraw request.
constexpr int kRedrawAll = 7, kRedrawLayout = 8;
/// The clipboard commands of the edit keys.
constexpr int kCmdCopy = UI_KEY_ID_COPY, kCmdCut = UI_KEY_ID_CUT, kCmdPaste = UI_KEY_ID_PASTE;
/// Key codes of the caret's left and right moves.
constexpr int kLeft = UI_KEY_ID_LEFT, kRight = UI_KEY_ID_RIGHT;
/// The toolkit's actions a TextArea raises.
constexpr int kActionActivate = UI_Activate_Action, kActionUpdate = UI_Update_Action,
              kActionInput = UI_Input_Action, kActionMove = UI_Move_Action;

int get(DBHandle c, int attribute);
void put(DBHandle c, int attribute, intptr_t value);
const char16_t* wtext(DBHandle c, int attribute);
/// A copy of a text in a block of the memory manager, as the database and
/// the callers that free results keep texts.
WCHAR* text_block(const std::u16string& s);

/// The line buffer as stored: strings, lengths, widths and style states;
/// n is 0 when there are no lines.
struct Lines {
  WCHAR* const* text = nullptr;
  const int* length = nullptr;
  const int* width = nullptr;
  ui_text_run_t* const* style = nullptr;
  int n = 0;
  int styles = 0;
  explicit Lines(DBHandle c);
};

/// The rows from first on changed (their texts, lengths, or how many
/// there are): the row offsets the positions keep are summed again from
/// there when next needed.
void rows_changed(DBHandle c, int first);
/// Lets go of the row offsets of a TextArea that goes.
void forget_rows(DBHandle c);

/// The caret geometry record.
struct CaretGeometry {
  int x, row, width, height;
  /// The blink's phase: 1 while the caret shows.
  int shown;
};

/// A text information and its decoration for measuring the component's lines.
struct RunContext {
  ui_text_info_t info{};
  ui_text_decor_t decor{};
  DBHandle font = DB_HANDLE_ERROR;
};

/// Fills the context from the component's tokens, symbols, links and
/// reserved words; the runs are set per line.
void textarea_run_context(DBHandle c, RunContext* rc);

/// Copies of the runs of a chain that cover columns from..to (unlinked);
/// with to INT_MAX the last one stands for the rest of the line.
std::vector<ui_text_run_t> runs_between(const ui_text_run_t* chain, int from, int to);
/// Whether two runs draw alike (colours, flags and user values).
bool same_style(const ui_text_run_t& a, const ui_text_run_t& b);
/// A new chain of the runs, equal neighbours merged and empty ones
/// dropped; the last one stands for the rest of the line.
ui_text_run_t* make_chain(std::vector<ui_text_run_t> runs);
/// The column moved out of any token of the row (forwards or backwards).
int skip_token(DBHandle c, int row, int column, int forward);
/// Sub-component positions of the two scroll bars.
constexpr int kHorzBar = 0, kVertBar = 1;
/// Event core codes of the scroll bars' moves.
constexpr int kEventHorzScroll = 0x8001, kEventVertScroll = 0x8002;
/// A scroll bar, DB_HANDLE_ERROR when it was not made.
DBHandle scroll_bar(DBHandle c, bool vertical);
/// Whether the caret's blink timer runs.
inline bool blinking(DBHandle c) { return _ui_attr_retrieve_ptr(c, kCaretTimer) != nullptr; }
/// The average character width of the text's font.
int textarea_char_width(DBHandle c);
/// The view's reaction to a modified attribute: ranges, wraps, bars and
/// the caret kept in view.
void textarea_view_post_modify(DBHandle c, int attribute);
/// The Menu key or the popup menu's accelerator shows the editing menu;
/// 1 when the key was one of them.
int textarea_popup_key(DBHandle c, int key);
/// The window side's class methods and its redraw operation.
void install_window_methods(ui_class_part_b* b, ui_instance_methods* m);
/// What the window side does for the TextArea, installed by that side;
/// a null slot does nothing.
struct PlatformOps {
  /// Draws what the redraw flags name.
  int (*redraw)(DBHandle c, int flags) = nullptr;
};
PlatformOps& platform_ops();
/// Registers the operations the TextArea answers; 0 or -1.
int add_operations(DBHandle class_key);
/// The superclass's do_operation, for the operations the TextArea leaves.
void set_super_do_operation(int (*super)(DBHandle, int, ui_arg_cursor*));
/// The superclass's trail data methods, for the actions the TextArea leaves.
void set_super_trail_methods(ui_method write, ui_method read);
/// Measures rows first to last (last < 0: to the end) and nothing more.
void measure_rows(DBHandle c, int first, int last);
/// Collapses the selection at an offset whose row and column are known.
void place_collapsed(DBHandle c, int offset, int row, int column);
/// Raises Move the way a caret move reports it.
void raise_move(DBHandle c);

/// One replacement of a replace all: where it starts in the text as it is
/// when its turn comes, what it takes out (not empty) and what it puts in.
struct Replacement {
  int start;
  std::u16string_view old_text, new_text;
};
/// Records a replace all as one chain, entry by entry as the replacements
/// made one after another would be recorded.
void record_replacements(DBHandle c, const std::vector<Replacement>& changes);

/// The text of a range as textarea_get_range_text gives it, for callers
/// that copy it anyway.
std::u16string range_text(DBHandle c, int start_row, int start_column, int end_row,
                          int end_column, int rich);

/// Pixel width of the first count characters of a row as shown (count < 0:
/// the whole line without its break).
int row_width(DBHandle c, RunContext& rc, int row, int count);

}  // namespace ta
