// The trail coordinator: owns the input and output trail files. On input it
// reads logical lines (continuations joined, comments handed to playback,
// carriage returns removed by the file's first content line, variables
// substituted) one line ahead, so that the "~ Sync" tags of the next line
// are known, and says whether that line may run; an enforced tag that waits
// too long ends the test run. On output it writes lines, comments, timing
// comments and synchronisation lines as native text.
//
// Everything but the tag operations runs on the main thread. Time-out
// threads only wait and then wake the main thread (uikernel/main_thread.h).
#pragma once

#include "coreservices/notify.h"
#include "plat/types.h"

/// Trail tag states.
constexpr int TC_TAG_READY = 1;
constexpr int TC_TAG_NOT_READY = 2;
/// Records in the tag table.
constexpr int TC_MAX_TAGS = 256;
/// A tag's time-out when its record is set up, in seconds.
constexpr int TC_DEFAULT_TIMEOUT = 60;
/// Size of the name buffers of tc_input_name and tc_output_name.
constexpr int TC_NAME_SIZE = 260;

/// Playback's comment handler: a comment line as read (with its line feed).
using tc_comment_fn = void (*)(const char* line);
using tc_out_of_sequence_fn = void (*)();
/// The single-step dialog's callback, asked before each line.
using tc_step_fn = int (*)();

// ---- Input ------------------------------------------------------------------

/// Opens the input trail unless one is open and reads the first line ahead;
/// 1 when the input is open.
int tc_open_input(const char* name);
/// Closes the input and forgets its state (also done at its end).
void tc_close_input();
/// The next line as a new wide text (freemem); 0 at the end, which closes
/// the input.
int tc_next_line(WCHAR** line);
/// 1 when a line is ahead; with line, a new copy of it ("" when none).
int tc_peek_line(WCHAR** line);
/// The line ahead's tag indices (count returned; *tags stays valid until the
/// next input call) and the number of its last "~ Sync" line.
int tc_peek_tags(const int** tags);
int tc_peek_sync_line_number();
/// 1 when the line ahead may run: first ends the process when an enforced
/// tag has timed out.
int tc_tags_ready();
/// Arms the time-outs of the line ahead's tags (before the event loop waits).
void tc_arm_tag_timers();
int tc_line_number();
int tc_input_active();
/// The full name of the open file into a TC_NAME_SIZE buffer; 0 when no
/// file is open or the name does not fit.
int tc_input_name(char* buffer);
int tc_output_name(char* buffer);
void tc_set_comment_handler(tc_comment_fn handler);
void tc_set_out_of_sequence_handler(tc_out_of_sequence_fn handler);
/// After a failed line: runs the notifications, then retries the line (retry
/// mode) or calls the handler; 1 when something ran.
int tc_out_of_sequence();
int tc_set_single_step(int flag);
int tc_single_step();
void tc_set_step_callback(tc_step_fn callback);
/// The step callback's answer, -1 without one.
int tc_call_step_callback();
void tc_set_retry_mode(int flag);
int tc_retry_mode();
/// Keeps the flag and makes it the core services' input mode.
int tc_set_trail_input(int flag);
int tc_trail_input();
/// Callbacks of the coordinator's event 0 ("trail_coordinator").
int tc_add_notification(zel_notify_fn function, void* data, zel_notify_release_fn release);
int tc_remove_notification(zel_notify_fn function, void* data);

// ---- Tags -------------------------------------------------------------------

/// Registers the blank-separated names of a "~ Sync" line (the text after
/// "~ Sync") and appends their indices to *tags (a memory-manager block,
/// *count entries, grown here). 1.
int tc_register_tag(const char* text, int** tags, int* count);
/// 1, or 0 for an index outside the table.
int tc_unregister_tag(int index);
/// Marks a tag READY (ready nonzero) or NOT_READY, making its record when the
/// name is new; 1, or 0 for an invalid name or a full table.
int tc_set_tag_ready(const char* name, int ready);
/// Sets a tag's time-out in seconds (-1: none), making its record when new.
int tc_set_tag_timeout(const char* name, int seconds);
/// The tag's name (null for a free record) and state (0 outside the table).
const char* tc_tag_name(int index);
int tc_tag_state(int index);
/// The index of a name in the table, or -1.
int tc_find_tag(const char* name);

// ---- Output -----------------------------------------------------------------

/// Starts the session clock and opens the output trail for "w+" unless one
/// is open; 1 when it was opened now.
int tc_open_output(const char* name);
/// Closes the output trail.
void tc_close_output();
/// Pushes what was written to the output trail to its file; 1, or 0 without one.
int tc_flush_output();
/// Writes a text (pending tags first, on "~ Sync" lines; a timing comment
/// first when TC_LOG_ACTION_INTERVAL is on). 1, or 0 without an output file.
int tc_write_line(const WCHAR* text);
/// Each line of the text as a "!" comment line; 1, or 0 without output.
int tc_write_comment(const WCHAR* text);
/// The file's two header comment lines for an application.
int tc_write_header(const WCHAR* application);
int tc_add_output_tags(const int* tags, int count);
int _tc_write_sync_tag(const int* tags, int count);
