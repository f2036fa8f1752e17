// The TextArea (class 32): a line buffer kept beside its Value, positions as
// offsets or rows and columns, the selection and the caret's moves. Every
// routine takes the component first and keeps its state in the component's
// attributes. Main thread only.
#pragma once

#include <cstdint>

#include "plat/types.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uistyles/richtext.h"

/// The class's set-up, given to the kernel as class 32's provider; 0 or -1.
int _ui_textarea_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                             ui_instance_methods* m);

// ---- The line buffer ----------------------------------------------------------------------------

/// Stores one attribute the TextArea's way (texts become Value, RichText
/// switches the form the text is read in); 0 or -1.
int textarea_modify_attr(DBHandle c, int attribute, const void* value, int count);
/// Rebuilds the lines from Value, or from RichValue when rich is 1 and
/// RichText is set, and measures them. 0.
int textarea_split_value(DBHandle c, int rich);
/// The text's length, the line height (when asked or unknown), the widest
/// line and the height of all lines; the change of the line height.
int textarea_update_metrics(DBHandle c, int recompute_height);
/// Measures lines first to last (last < 0: to the end).
void textarea_measure_lines(DBHandle c, int first, int last);
/// Rebuilds the public forms the edits left stale (RichValue only with
/// rich_too). 0.
int textarea_sync_value(DBHandle c, int rich_too);
/// Refills the caret geometry record while CaretVisible is set.
void textarea_update_caret_geometry(DBHandle c);

/// Puts the selected text on the clipboard (the markup form of RichText
/// for rich text); nothing with Password or an empty selection.
void textarea_copy_selection(DBHandle c);
/// Raises an action the TextArea's way: Activate after Update, Update only
/// after a change, Input marking the text changed, Move while tracking. 0
/// or the kernel's answer.
int textarea_raise_action(DBHandle c, int action);

// ---- Positions ----------------------------------------------------------------------------------

/// Row and column of an offset (either output may be null); past the end:
/// the last row and its length.
void textarea_offset_to_row_column(DBHandle c, int offset, int* row, int* column);
/// The signed offset from the first position to the second.
int textarea_row_column_distance(DBHandle c, int row1, int column1, int row2, int column2);
/// The column the caret may reach at the row's end.
int textarea_line_end_column(DBHandle c, int row);
/// The selection's ends in text order.
void textarea_selection_rows(DBHandle c, int* start_row, int* start_column, int* end_row,
                             int* end_column);
/// The line as shown: its string, or the mask of its length with Password
/// (a shared buffer, valid until the next call).
const WCHAR* textarea_line_display_text(DBHandle c, int row);
/// Pixel x of a column in its row, and the column whose cell holds x.
int textarea_x_of_column(DBHandle c, int row, int column);
int textarea_column_at_x(DBHandle c, int row, int x);
/// A new text (freemem) of the range, in the markup form of RichText when
/// rich is non-zero and the lines have style states. A start row 0 with an
/// end row below 0 is the whole text; an end column below 0 the row's end.
WCHAR* textarea_get_range_text(DBHandle c, int start_row, int start_column, int end_row,
                               int end_column, int rich);
WCHAR* textarea_get_selection_text(DBHandle c, int rich);
/// Places anchor and caret (offsets) out of tokens and raises Move; anchor
/// < 0 collapses at the caret, caret < 0 selects from the anchor to the
/// end. 0.
int textarea_set_selection(DBHandle c, int anchor, int caret);
/// The same without token moves and without Move. 0.
int textarea_set_selection_quiet(DBHandle c, int anchor, int caret);
/// Places the caret (and, without Shift in key, the anchor); 1 when
/// something moved, else 0.
int textarea_move_caret(DBHandle c, int offset, int row, int column, int key, int redraw);
/// Moves the caret for a navigation key (Left, Right, Up, Down, Page Up,
/// Page Down, Home, End with their modifiers). 0.
int textarea_move_caret_by_key(DBHandle c, int key, int redraw);

/// The offset under a component-relative point (row and column may be
/// null), the row kept to the visible ones with clamp_to_view; before
/// (may be null) tells that the point lies left of the found column.
int textarea_position_at_point(DBHandle c, int x, int y, int clamp_to_view, int* row, int* column,
                               int* before);
/// 1 when the point lies on a link token, with (link not null) a new
/// narrow text (freemem) of the token's link value; else 0.
int textarea_link_at_point(DBHandle c, int x, int y, char** link);

// ---- Editing ------------------------------------------------------------------------------------

/// Replaces the selection by text (null or "" deletes it), cut to MaxLen
/// without splitting a token; force edits a TextArea that is not Editable;
/// undo_mode 0 records nothing, 1 an undo entry, 2 an entry chained to its
/// neighbours; the caret goes after the new text with caret_after, else
/// before it; rich: the text is markup of the RichText kind. 0 when nothing
/// was done, else 1.
int textarea_replace_selection(DBHandle c, const WCHAR* text, int force, int undo_mode,
                               int caret_after, int rich);
/// Deletes n characters before (or after) the caret, the selection counting
/// as one; 1 when the TextArea was editable or force was given, else 0.
int textarea_delete_backward(DBHandle c, int n, int force);
int textarea_delete_forward(DBHandle c, int n, int force);
/// Completes a one-line text from the first entry of Values that begins
/// with what was typed (MatchLength characters at least), the proposed rest
/// left selected; 1 when a completion went in, else 0.
int textarea_auto_complete(DBHandle c);
/// Finds search in the text, forward (direction 1) or backward, from the
/// selection: flags 1 only selects, 2 starts past the selection, 8
/// replaces every match (one undo chain), 0x10 whole words, 0x20 case
/// sensitive, 0x80 no wrapping. Otherwise the first match found is
/// replaced by replacement. count (may be null) gets the matches. 0.
int textarea_find_replace(DBHandle c, const WCHAR* search, const WCHAR* replacement, int direction,
                          int flags, int* count);
/// Handles one key code: editing, clipboard, focus, Return and the caret's
/// moves. 1 when the key was used, 0 when it is left to others; consumed
/// (may be null) tells that the TextArea redrew itself.
int textarea_key_command(DBHandle c, int key, int save_view, int* consumed);

// ---- Undo and redo ------------------------------------------------------------------------------

/// Records a change about to be made: the range start..end (either order)
/// held old_text and gets new_length characters of new_text (length < 0:
/// measured). Nothing while a trail is read, without Editable or
/// Sensitive, with RichText or with UndoBufferSize 0. 1 when recorded or
/// merged, else 0.
int textarea_undo_record(DBHandle c, int start, int end, const WCHAR* old_text, int new_length,
                         const WCHAR* new_text, int chained);
/// Takes back (makes again) the newest step, a chain as one; in toggle
/// mode (CompressUndos and UndoBufferSize 1) each flips to the other when it
/// has nothing to do. 1 when the text changed, else 0.
int textarea_undo(DBHandle c);
int textarea_redo(DBHandle c);
/// Whether undo and redo have a step (outputs may be null); 1 in toggle
/// mode, else 0.
int textarea_undo_state(DBHandle c, int* can_undo, int* can_redo);
/// Drops the whole history.
void textarea_free_undo(DBHandle c);
/// Fits the history to a changed UndoBufferSize.
void textarea_trim_undo(DBHandle c);

// ---- Character formats --------------------------------------------------------------------------

/// A character format exchanged with applications: version 2 is the whole
/// record, version 1 its first seven words. start and length -1 name the
/// selection, start -1 alone the caret, length -1 the rest of the text.
/// mask tells which attributes the record gives (0x1 foreground, 0x2
/// background, 0x4 bold ... 0x100 capitals, 0x10000 << i user value i + 1);
/// values holds the flags' states (0x1 bold ... 0x40 capitals, 0x10000 << i
/// user value i + 1 present).
struct ui_text_format_t {
  int32_t version;
  int32_t start;
  int32_t length;
  uint32_t mask;
  uint32_t values;
  ui_color_t foreground;
  ui_color_t background;
  uint32_t user[8];
};
static_assert(sizeof(ui_text_format_t) == 60);
/// Bytes of a record of each version.
constexpr int UI_TEXT_FORMAT_V1_SIZE = 28;
constexpr int UI_TEXT_FORMAT_V2_SIZE = 60;

/// Folds one run into a summary: flags uniform on, uniform off or mixed,
/// colours and user values kept while they agree.
void textarea_merge_run_format(ui_text_format_t* format, const ui_text_run_t* run);
/// Applies a format's masked attributes to a run; 1 when the run changed.
int textarea_runs_apply_format(ui_text_run_t* run, const ui_text_format_t* format);
/// Summarises the range the format names into its mask, values and colours
/// (an empty range looks at one neighbouring character). With list, also a
/// new array (freemem) of version-2 records, one per stretch of equal
/// formatting, and their number; else 1. 1 at once without style states.
int textarea_get_range_format(DBHandle c, ui_text_format_t* format, ui_text_format_t** list);
/// Applies the format to its range; 1 when some run changed, else 0 (also
/// without style states, or when not Editable and not forced).
int textarea_apply_format(DBHandle c, const ui_text_format_t* format, int force);
/// The four format operations for a caller's record of version 1 or 2; 0,
/// or -1 for a null or unknown record (or, getting a list, null outputs).
int textarea_get_selection_format(DBHandle c, ui_text_format_t* format);
int textarea_set_selection_format(DBHandle c, const ui_text_format_t* format);
int textarea_get_text_format(DBHandle c, ui_text_format_t* format, int* count, void** list);
int textarea_set_text_format(DBHandle c, const ui_text_format_t* format, int count,
                             const void* list);

// ---- Operations and attribute methods -----------------------------------------------------------

/// The class's do_operation: the TextArea's operations, the rest the
/// superclass's. A component recording its own changes to the trail (its
/// TrailOutput 2) records none made here.
int textarea_do_operation(DBHandle c, int operation, ui_arg_cursor* args);
/// Asks for a redraw: while _TextAreaRedraw is non-zero the flags are
/// collected there instead. The platform's answer, or 0.
int textarea_redraw(DBHandle c, int flags);
/// Checks a new text (Value, WideString, String): one longer than MaxLen is
/// reported and taken all the same. -1 for a null text, else 0.
int textarea_validate(DBHandle c, int attribute, const void* value);
/// The text side's reaction to a modified attribute; 0.
int textarea_post_modify(DBHandle c, int attribute);
/// Marks a change a program made: _Changed and _TextChanged, and Update
/// at once unless the focus or the trail defers it. 1 when Update was
/// raised, else 0.
int textarea_mark_changed(DBHandle c);
/// 2 when the component records its own text changes to the trail, else 0.
int textarea_trail_mode(DBHandle c);

// ---- Trails -------------------------------------------------------------------------------------

/// 1 while the host's "mapkey_definition_mode" says a keyboard macro is
/// being defined, else 0 (also without the host's function).
int textarea_mapkey_defining();
/// Records a change for the trail's change list: typing on right after
/// the last change joins it.
void textarea_change_list_add(DBHandle c, int sel_start, int sel_end, int insertpt, int length,
                              const WCHAR* text);
void textarea_free_change_list(DBHandle c);
/// Writes the change list on the trail line and empties it; 0.
int textarea_trl_put_change_list(DBHandle c);
/// Reads a change list from the cursor and applies it item by item; 0, or
/// -1 at the first value missing or out of the text (the items before it
/// stay applied).
int textarea_trl_get_change_list(DBHandle c, int action, const WCHAR** cursor);
/// The class's trail data methods: a whole value (asterisks with
/// Password) or the change list for Update and Input, the selection for
/// Move, the key for Key.
int textarea_write_trail_data(DBHandle c, int action);
int textarea_read_trail_data(DBHandle c, int action, const WCHAR** cursor);
/// Visible replays of tutorial playback: the selection reached by arrow
/// presses, a new value typed in over what differs from the old one. 0.
int textarea_replay_selection(DBHandle c, int anchor, int caret);
int textarea_replay_typing(DBHandle c, const WCHAR* value);

// ---- Geometry -----------------------------------------------------------------------------------
// Rectangles are {x, y, width, height}; sizes {width, height}.

/// Divides the outer rectangle into the text rectangle and the two bars'
/// (a bar that is not there gets width and height 0); _VisibleLines, also
/// stored, or -1 for a negative size.
int textarea_layout(DBHandle c, const int* outer, int* text, int* hbar, int* vbar);
/// The text rectangle less the inner border and the spacings.
void textarea_inner_rect(DBHandle c, const int* text, int* inner);
/// The scroll ranges and positions for the component's rectangle, the
/// right edge or the last line kept where Gravity anchors them. 0.
int textarea_update_scroll_ranges(DBHandle c);
/// The preferred and minimum sizes. 0.
int textarea_compute_size(DBHandle c, int* size, int* minimum);
/// Makes the scroll bars ScrollBarPosition asks for (once) and takes their
/// thickness; remanage manages again a bar that lost its size. 0.
int textarea_make_scroll_bars(DBHandle c, int remanage);
/// The window rectangle of the characters start..end, cut at the end of
/// the start's row; the clamped start and the cut end. 0.
int textarea_range_rect(DBHandle c, int start, int end, int* rect, int* start_out, int* end_out);
/// A new text (freemem) of the characters start..end; the clamped ends. 0.
int textarea_range_text(DBHandle c, int start, int end, WCHAR** text, int* start_out,
                        int* end_out);
/// The margins of the frame (none undecorated) into the decoration widths.
void textarea_decoration_margins(DBHandle c);
/// The style part of the frame for the bars shown, -1 undecorated.
int textarea_frame_part(DBHandle c);

// ---- Scrolling ----------------------------------------------------------------------------------

/// What a caret move compares to know whether the view changed.
struct textarea_view_state_t {
  int caret, anchor, row, top_pos, vert_scroll, bottom_pos, max_width, horz_scroll, right_pos;
};
void textarea_save_view_state(DBHandle c, textarea_view_state_t* state);
/// 1 when the saved state had a selection or the view moved since.
int textarea_view_state_changed(DBHandle c, const textarea_view_state_t* state);

/// Scrolls by a navigation key's id and steps, or to position with key id
/// 0; redraws (with the text too when full is set) when the offset moved. 0.
int textarea_scroll_horizontal(DBHandle c, int key, int steps, int position, int full);
int textarea_scroll_vertical(DBHandle c, int key, int steps, int position, int full);
/// Scrolls the caret into view, margin rows from the edges; saved (may be
/// null) is the view before an edit.
void textarea_show_caret(DBHandle c, const textarea_view_state_t* saved, int margin);
/// The class's wheel: 1 when it scrolled.
int textarea_mousewheel(DBHandle c, int x, int y, int key, int steps);
/// Bring the bars up to the ranges and offsets.
void textarea_sync_horz_scroll_bar(DBHandle c);
void textarea_sync_vert_scroll_bar(DBHandle c);
/// A bar moved (event 0x8001 horizontal, 0x8002 vertical).
void textarea_scroll_bar_cb(DBHandle c, int event);
/// Wraps rows first to last (last < 0: to the end) at the visible width.
void textarea_wrap_lines(DBHandle c, int first, int last);
/// Grows the component to its text where FixedWidth or FixedHeight is
/// clear; 1 when its size changed.
int textarea_size_by_contents(DBHandle c);

// ---- Painting -----------------------------------------------------------------------------------

/// Text, background and selection colours for the component's state; flags
/// gets the draw flags (0x10000 own colour).
void textarea_text_colors(DBHandle c, int* text, int* background, int* selected_text,
                          int* selected_background, int* flags);
/// The frame and the corner between the bars over the outer rectangle;
/// with behind, what lies behind a frame that leaves some of it showing (a
/// theme's rounded corners) first.
void textarea_draw_background(DBHandle c, const int* rect, void* graphics, bool behind);
/// The text region in rect (the text rectangle in the context's
/// coordinates): the rows with the selection, or the Label when the
/// TextArea is empty and unfocused. -1 when nothing fits, else 0.
int textarea_draw_text(DBHandle c, const int* rect, void* graphics, int focused);
/// The caret inverted at its place in the text rectangle at 0, 0 of the
/// context; its rectangle into caret (may be null). -1 when not in view.
int textarea_toggle_caret(DBHandle c, void* graphics, const int* rect, int* caret);

// ---- Input and the popup menu -------------------------------------------------------------------

/// The event core: a pointer, key, focus, timer or scroll-bar event by its
/// code, with the message time, the code's detail (key code, key state,
/// scroll position) and its data (a point, a text). 0 when nothing was
/// done, else the code's own answer.
int textarea_event(DBHandle c, int code, long time, int detail, void* data);
/// The editing menu made ready to show: the application's popup menu with
/// the TextArea's items added, or the TextArea's own; DB_HANDLE_ERROR when
/// there is none to show.
DBHandle textarea_popup_menu(DBHandle c);
