// The toolkit's voice: every error, information and debug line of the widget
// toolkit goes through here, tagged "%UIMSG-<audience>-<type>, ", filtered by
// audience and type, latching errors given to the application and, when
// configured, stopping the program. Formats are those of the run time's
// printf (rtlcore/print.h).
//
// Settings come from four options, read once, on the first message, through
// the platform back end's option reader (uikernel/platform_upcalls.h):
//   UI_MSG_TYPES      "(INFO, ~ERROR, DEBUG, ALL)": the types printed;
//   UI_MSG_AUDIENCE   USER (the default), APPLICATION, HOOKWORM, COMMAND;
//   UI_MSG_STOP       TRUE/ON/YES stop on errors; otherwise an audience whose
//                     errors go to the crash reporter;
//   UI_MSG_STOP_WORDS words separated by blanks: a stack trace follows the
//                     message that holds all of them.
// Main thread only.
#pragma once

#include <cstdarg>

#include "uikernel/db.h"

/// Message flags: audiences, and two modifiers.
constexpr int UI_MSG_USER = 1;
constexpr int UI_MSG_APPLICATION = 2;
constexpr int UI_MSG_INTERNAL = 4;
constexpr int UI_MSG_SEVERE = 8;
constexpr int UI_MSG_COMMAND = 16;
constexpr int UI_MSG_CONTINUED = 32;

/// Message types.
constexpr int UI_MSG_TYPE_INFO = 10;
constexpr int UI_MSG_TYPE_ERROR = 12;
constexpr int UI_MSG_TYPE_DEBUG = 14;
constexpr int UI_MSG_TYPE_MESSAGE = 15;
constexpr int UI_MSG_TYPE_COMMAND = 16;

/// Debug categories in use.
constexpr int UI_MSG_DEBUG_UNIQUE_NAMES = 16;
constexpr int UI_MSG_DEBUG_BEEP = 64;
constexpr int UI_MSG_DEBUG_DEFAULT_BEEP = 512;

/// Reports an error; the error latch (1 once an APPLICATION error was
/// reported since the last clear), or the crash reporter's answer when the
/// stop option sends errors there. May end the process (stop option).
int _ui_msg_error(int flags, const char* format, ...);
int _ui_msg_verror(int flags, const char* format, va_list args);
/// Reports an information line when the audience level lets it pass.
void _ui_msg_info(int flags, const char* format, ...);
void _ui_msg_vinfo(int flags, const char* format, va_list args);
/// Reports a debug line of one category (a bit of the type mask).
void _ui_msg_debug(int category, const char* format, ...);
/// Clears the error latch.
void _ui_msg_clear_error();
/// The audience level: 1, 2, 4 or 16.
int _ui_msg_get_audience();
/// "USER", "APPLICATION", "UI-INTERNAL", "COMMAND" or "" for other flags.
const char* _ui_msg_audience_name(int flags);
/// "INFO", "ERROR", "DEBUG", "MESSAGE", "COMMAND" or "UNKNOWN".
const char* _ui_msg_type_name(int type);
/// "owner@device", with " (part)" for a named sub-component, for messages;
/// a buffer shared by all calls.
const char* _ui_msg_component_path(DBHandle component);
