// Developer and tester tools built at run time through the public component
// interface (uikernel/tools_upcalls.h): the trail tools shown while a trail plays
// (single-step dialog, training display, trail file window, pausing when a
// line goes out of sequence), the pick step of context-help point mode,
// the opening of inspector windows, and the "Display String ID" window of
// the message-id display. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "uikernel/db.h"

// ---- Trail tools --------------------------------------------------------------------

/// The coordinator's step callback, asked before each played line: 0 ends
/// playback, 2 leaves single-step mode, 1, 4 and -1 go on with the line.
int _ui_trail_step_dialog();
/// The training switches, decided at their first use: debug messages on
/// and TEST_TRAINING_MODE_LINE (or _TIME) set.
int _ui_trail_training_line_mode();
int _ui_trail_training_time_mode();
/// Destroys "ui_single_step" and then "ui_singlestep_trail_dlg" where they
/// exist.
void _ui_trail_destroy_step_dialogs();
/// Marks line n (from 1) of the trail file window; -1 when the window does
/// not exist or the line is marked already, else the replacement's result.
int _ui_trail_highlight_line(int n);
/// Shows the trail file window with the current line marked; 0.
int _ui_trail_show_file();
/// The trail file window's Close and its close button: hides the window
/// ("ui_singlestep_trail_dlg"), which stays for the next showing; 0
/// whatever its arguments.
int _ui_singlestep_close_cb(const char* device, const char* component, int action, void* data, void* data2);
/// Toggles "Pause" and "Resume" on the button; -1 when its label cannot be
/// read, else the result of setting it.
int _ui_trail_toggle_pause(const char* device, const char* button, int out_of_sequence);
/// The coordinator's notification for a line gone out of sequence.
void _ui_trail_out_of_sequence_pause(int id, void* data);
/// The run-to line (0 for none), as the "Run to" button left it.
int _ui_trail_run_to_line();
/// Forgets the process-wide state of the trail tools (tests).
void _ui_trail_tools_reset();

// ---- Context-help pick and inspector windows ------------------------------------------

/// The shadow's action function during point mode; data and data2 carry the
/// middle- and right-button switches saved when point mode began.
int _ui_point_help_pick(const char* device, const char* component, int action, void* data, void* data2);
/// The page of a decorated Tab whose button holds the point (in the Tab's
/// coordinates): its VisibleNames entry, else its item name; name when no
/// button holds it.
std::string _ui_point_help_tab_page(const char* device, DBHandle tab, const std::string& name, int x,
                                    int y);
/// Opens an inspector window (variant 1: with its text finder); the result
/// of creating it, 0 on success.
int _ui_spy_open(int variant);
/// An inspector window closed: the windows still open (the desktop hot key
/// goes with the last one and the next opening adds it again).
int _ui_spy_window_closed();
/// Entries of the pick step's open-menu stack (tests).
int _ui_point_help_menu_depth();
/// Forgets the pick step's menus and the inspector counters (tests).
void _ui_tools_reset();

// ---- Message-id window ----------------------------------------------------------------

/// Opens the "Display String ID" window.
void _ui_trans_show_id_dialog();
/// Lists one identifier in the window (or writes it to standard output when
/// the window is closed) and puts it on the clipboard.
void _ui_trans_show_string_id(const char16_t* text);
/// 1 while the window is shown.
int _ui_trans_id_dialog_shown();
