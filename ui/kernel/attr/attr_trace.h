// The text pieces shared by the attribute trace and the operation trace.
#pragma once

#include <string>

#include "uikernel/db.h"

/// Level of a trace block: APPLICATION, or UI-INTERNAL for a sub-component.
int krn_trace_level(DBHandle component);
/// One line of a trace block (continued).
void krn_trace_line(int level, const char* format, ...);
/// Ends the block.
void krn_trace_close(int level);
void krn_trace_ascii(std::u16string& out, const char* format, ...);
/// Quoted text, at most 1024 characters and "..." inside the quotes.
void krn_trace_quote(std::u16string& out, const char* text);
void krn_trace_quote(std::u16string& out, const char16_t* text);
/// A pointer or handle word: "0x%04x" below 0x10000, else its address.
void krn_trace_word(std::u16string& out, const void* word);
/// The class name of a component, "none" without a class.
const char* krn_trace_class(DBHandle component);
