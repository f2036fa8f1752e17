// The message module's inner steps, for the kernel's own tests.
#pragma once

#include <cstdarg>

/// Option names.
constexpr const char* UI_MSG_TYPES_OPTION = "UI_MSG_TYPES";
constexpr const char* UI_MSG_AUDIENCE_OPTION = "UI_MSG_AUDIENCE";
constexpr const char* UI_MSG_STOP_OPTION = "UI_MSG_STOP";
constexpr const char* UI_MSG_STOP_WORDS_OPTION = "UI_MSG_STOP_WORDS";

/// Reads the options into fresh settings (the first message runs it; a
/// second call starts again from the defaults and the options of now).
void _ui_msg_init();
void _ui_msg_output(int flags, int type, const char* format, va_list args);
/// The audience code of an option text; 1 (with a USER error) when unknown.
int _ui_msg_audience_of(const char* text);
void _ui_msg_read_stop_option();
void _ui_msg_read_type_option();
/// The mask bits of one type-list item.
unsigned _ui_msg_type_bits(const char* item);
/// The stop-word list (read on the first call after _ui_msg_init); its count.
int _ui_msg_stop_words(const char* const** words);
/// The type mask.
unsigned _ui_msg_print_mask();
