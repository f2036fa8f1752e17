// Formatted printing: the run time's own printf engine, used instead of the
// C library's by every module.
//
// The grammar is C99 printf with POSIX positional arguments ("%2$s",
// "%1$*2$d"), the length modifiers of C99 and of the Win32 C library ("I64",
// "I32", "w"), the system's own "N", "P", "U8", "U16", "U32", and "%pf"/"%pd",
// which prints a path with '/' and '|' turned into '\'. On LP64 "l", "z" and
// "t" take 64-bit values and "I32" stays 32-bit; "%ls", "%S", "%lc", "%C"
// take 16-bit wide text. With BTK_USE_STRICT_PRINTF in the environment every
// malformed format is a fatal stop; otherwise an invalid directive ends
// the output there.
//
// These functions deliberately carry no printf format attribute: the
// compiler's checker rejects the Windows modifiers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "rtlcore/stdio_ops.h"

/// Narrow format to a sink: calls write for every piece and finish once;
/// returns the number of bytes written.
int btk_printf_stream_low(void* ctx, const btk_sink_ops* ops, const char* format, va_list args);
/// At most size - 1 bytes and a terminator; returns the full length the
/// output would have had, or -1 with errno EINVAL for a null buffer with a
/// size that is not 0. A size of (size_t)-1 is no limit.
int btk_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
/// Wide format into a wide buffer, size in wide units, as btk_vsnprintf.
int btk_vswprintf(char16_t* buffer, std::size_t size, const char16_t* format, va_list args);

int btk_snprintf(char* buffer, std::size_t size, const char* format, ...);
int btk_sprintf(char* buffer, const char* format, ...);
int btk_vsprintf(char* buffer, const char* format, va_list args);
int btk_swprintf(char16_t* buffer, const char16_t* format, ...);
int btk_printf(const char* format, ...);
int btk_vprintf(const char* format, va_list args);
int btk_vfprintf(FILE* stream, const char* format, va_list args);
/// Wide format to a stream; the arguments are taken as for a narrow format.
int btk_vfwprintf(FILE* stream, const char16_t* format, va_list args);

/// Wide text as native text in a buffer of the calling thread, kept and
/// overwritten by its next call; empty when the text cannot be converted.
char* btk_wide_to_native_scratch(const char16_t* text);

/// With strict mode on, or force not 0: the fatal stop with the message.
void pfAbortLow(const char* message, int force);

/// The conversion table's wide-to-native public entries (into a buffer,
/// entry 5; allocated, entry 8), through which narrow printing converts wide
/// text ("%ls", "%S"). The table lives in the text layer, above this module:
/// its owner hands them over when it installs its converters. Until then
/// (or after null) a converter over btk_wcstombs with the same contract
/// serves.
using btk_print_w2n_buf_fn = int (*)(char* dst, int capacity, int* used, const char16_t* src, int src_len);
using btk_print_w2n_alloc_fn = int (*)(char** out, int* length, const char16_t* src, int src_len);
void btk_print_set_conv_entries(btk_print_w2n_buf_fn buf, btk_print_w2n_alloc_fn alloc);
