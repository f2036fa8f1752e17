// Global operations and global attributes: the toolkit-wide commands and
// settings that address no component. Operations 6001 to 6090 take their
// arguments from a cursor, one argument of its type per word; attributes
// 4001 to 4065 come as (id, value) pairs ended by 0, the value of an
// inquiry being the address where the result goes. Work that belongs to
// the platform back end, ghost sessions, trails or the event loop goes
// through the upcall table of global_upcalls.h. Failures are reported through
// _ui_msg_error. Main thread only.
#pragma once

#include "uikernel/arglist.h"

/// Checks the id, runs the operation and records a successful call in a
/// ghost session being recorded; 0 or -1.
int _ui_krn_global_do_voperation(int operation, ui_arg_cursor* args);
int _ui_krn_global_do_operation(int operation, ...);

/// One inquiry pair (its address from args); 0 or -1.
int _ui_krn_global_inquire(int attribute, ui_arg_cursor* args);
/// Inquires first, then each following pair until id 0; stops at the
/// first -1, which it returns.
int _ui_krn_global_vinquire(int first, ui_arg_cursor* args);
int _ui_krn_global_inquire_list(int first, ...);
/// One modification pair (its value word or words from args); 0 or -1.
int _ui_krn_global_modify(int attribute, ui_arg_cursor* args);
/// Modifies pairs until id 0; stops at the first -1.
int _ui_krn_global_vmodify(ui_arg_cursor* args);

// ---- Settings kept here, read by their users --------------------------------------

/// The cascade delay in milliseconds, 500 until set; the back end's open
/// sets it from the menu show delay.
int _ui_krn_cascade_delay();
void _ui_krn_set_cascade_delay(int delay);
/// The language recorded for the keyboard, -1 until the back end's open
/// records one.
int _ui_krn_keyboard_language();
void _ui_krn_set_keyboard_language(int language);
/// Help popups show "<device><component>" ahead of the help text.
int _ui_krn_help_show_names();
/// Reading resources keeps the untranslated label for the help text.
int _ui_krn_help_show_labels();
/// A middle-button release may press the default button; 1 until set.
int _ui_krn_button_option();
void _ui_krn_set_button_option(int on);
/// Reverse horizontal placement (UI_REVERSE_HORIZONTAL, read once).
int _ui_krn_reverse_horizontal();
/// Trail characters and switches set through the global attributes: the
/// comment character ('!'), the data terminator (0), the host flag
/// (UI_TRAIL_HOST_FLAG, else 1 unless the run mode is "none").
int _ui_krn_trail_comment_char();
int _ui_krn_trail_data_end_char();
int _ui_krn_trail_host_flag();
/// Forgets every setting kept here (toolkit end, and tests).
void _ui_krn_global_reset();
