// Formatted input: the run time's scanf engine over an input source, and its
// string and stream entries.
//
// Conversions: d i o u x X p (integers; "%i" takes the base from a 0 or 0x
// prefix), e f g E F G (floating; "nan" reads as positive infinity), c s [
// (bytes), C S and the wide forms "%lc" "%ls" (16-bit wide text), n, %.
// Positional pointers ("%2$d"), suppression ('*') and the length modifiers
// of the printing engine are accepted; on LP64 "%ld" stores 8 bytes and
// "%I32d" 4. Any other conversion letter reads a decimal integer (a long
// for an upper-case letter).
//
// No printf/scanf format attribute on purpose (see print.h).
#pragma once

#include <cstdarg>
#include <cstdio>

#include "rtlcore/stdio_ops.h"

/// Reads from a source (a stream buffer whose ops supply unget and fill)
/// under a native format. Returns the number of assigned conversions, or -1
/// when the input ended before the first assignment (and for a format that
/// ends in a lone '%'). *consumed, when given, receives the bytes consumed.
int btk_scanf_engine(btk_stream_buffer* source, const btk_sink_ops* ops, const char* format, va_list args,
                     int* consumed);

int btk_vsscanf(const char* text, const char* format, va_list args);
int btk_sscanf(const char* text, const char* format, ...);
/// Wide text and format; the text is read as at most 511 bytes of native text.
int btk_vswscanf(const char16_t* text, const char16_t* format, va_list args);
int btk_swscanf(const char16_t* text, const char16_t* format, ...);
/// From a stream; a byte read but not consumed goes back to the stream.
int btk_vfscanf(FILE* stream, const char* format, va_list args);
/// Wide format from a stream; a byte read but not consumed is lost to the stream.
int btk_vfwscanf(FILE* stream, const char16_t* format, va_list args);
int btk_vscanf(const char* format, va_list args);
