// Formatting of the older text layer: printf-style formats into a caller's
// buffer or a rotating per-thread result, into wide buffers, and to the
// message output. Unicode mode formats with the run time's printf engine;
// legacy mode with the layer's own engine, which hands one conversion at a
// time to the C library and adds wide strings ("%ws", "%S"), paths ("%pd",
// "%pf": '/' and '|' become '\\') and a multibyte-aware precision.
#pragma once

#include <cstdarg>

#include "plat/types.h"

/// Formats into the thread's next result slot (nine in turn, so a result
/// stays valid for eight further calls on the thread); with a null dst
/// returns the slot's text, else copies it into dst (no bound) and returns
/// dst. Null when the legacy engine gives up.
char* fmt_sprintf(char* dst, const char* format, ...);
char* fmt_vsprintf(char* dst, const char* format, va_list args);
/// A narrow format into a wide buffer (no bound); what btk_vswprintf returns.
int fmt_swprintf(WCHAR* dst, const char* format, ...);
/// To the message output; the text's length.
int fmt_print(const char* format, ...);

/// Argument kinds of the legacy engine's conversions.
enum fmt_arg_kind {
  FMT_ARG_INT32,
  FMT_ARG_LONG,  // "l" takes a long, as the C library reads it
  FMT_ARG_INT64,
  FMT_ARG_DOUBLE,
  FMT_ARG_STRING,
  FMT_ARG_WSTRING,
  FMT_ARG_PATH,
  FMT_ARG_POINTER,
  FMT_ARG_INVALID = -1,
};

/// Reads the conversion at format (which points at its '%') into conv (a
/// C-library conversion, at least 64 bytes): its kind, or FMT_ARG_INVALID
/// after the fatal stop returned. *consumed gets the format bytes read and
/// *stars the count of '*'.
int parse_conver_spec(const char* format, char* conv, int* consumed, int* stars);

/// Bytes of the native character that starts with byte b (1 to 3).
int fmt_char_length(unsigned char b, int unicode_mode);
