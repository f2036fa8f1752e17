// Standard streams, per-stream operation records and the sinks through which
// the printing and scanning engines reach a C stream or a memory buffer.
//
// Stream input and output of the run time goes through a record of stdio
// functions per stream descriptor, so that another module can replace the
// functions of one stream without touching the others. Each function takes
// the stdio arguments of its name and then the address of the stream's own
// record (where a replacement may keep state); the defaults call the C
// library and ignore it. Wide text is 16-bit and crosses a stream as native
// (UTF-8) bytes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

/// Windows' 16-bit wide character result and its end-of-file value.
using btk_wint = std::uint16_t;
constexpr btk_wint BTK_WEOF = 0xFFFF;

/// Stream operation record: 20 stdio functions and a last entry that is null.
struct btk_stream_ops {
  std::size_t (*fread)(void* buffer, std::size_t size, std::size_t count, FILE* stream,
                       btk_stream_ops* self);
  std::size_t (*fwrite)(const void* buffer, std::size_t size, std::size_t count, FILE* stream,
                        btk_stream_ops* self);
  int (*fflush)(FILE* stream, btk_stream_ops* self);
  int (*fseek)(FILE* stream, long offset, int origin, btk_stream_ops* self);
  int (*fseeki64)(FILE* stream, std::int64_t offset, int origin, btk_stream_ops* self);
  long (*ftell)(FILE* stream, btk_stream_ops* self);
  std::int64_t (*ftelli64)(FILE* stream, btk_stream_ops* self);
  int (*fgetpos)(FILE* stream, fpos_t* pos, btk_stream_ops* self);
  int (*fsetpos)(FILE* stream, const fpos_t* pos, btk_stream_ops* self);
  void (*rewind)(FILE* stream, btk_stream_ops* self);
  char* (*fgets)(char* buffer, int count, FILE* stream, btk_stream_ops* self);
  char16_t* (*fgetws)(char16_t* buffer, int count, FILE* stream, btk_stream_ops* self);
  int (*fputs)(const char* text, FILE* stream, btk_stream_ops* self);
  int (*fputws)(const char16_t* text, FILE* stream, btk_stream_ops* self);
  int (*fgetc)(FILE* stream, btk_stream_ops* self);
  btk_wint (*fgetwc)(FILE* stream, btk_stream_ops* self);
  int (*fputc)(int c, FILE* stream, btk_stream_ops* self);
  btk_wint (*fputwc)(char16_t c, FILE* stream, btk_stream_ops* self);
  int (*ungetc)(int c, FILE* stream, btk_stream_ops* self);
  btk_wint (*ungetwc)(btk_wint c, FILE* stream, btk_stream_ops* self);
  void* reserved;
};

/// Descriptors served by the per-stream array: -2 to 2047.
constexpr int BTK_STREAM_FD_FIRST = -2;
constexpr int BTK_STREAM_FD_LIMIT = 2048;
constexpr int BTK_STREAM_RECORDS = BTK_STREAM_FD_LIMIT - BTK_STREAM_FD_FIRST;

/// Stream buffer: the stream (null for a memory buffer) and a buffer with its
/// current position. The printing entries pass {stream, null, null, null},
/// the scanning entries a one-byte buffer.
struct btk_stream_buffer {
  FILE* stream;
  char* start;
  char* pos;
  char* end;
};

/// Operations of an output sink (write, finish) and an input source (unget,
/// fill). The context is a btk_stream_buffer for the sinks below.
struct btk_sink_ops {
  std::size_t (*write)(void* ctx, const char* bytes, std::size_t n);
  int (*finish)(void* ctx);
  int (*unget)(int c, void* ctx);
  int (*fill)(void* ctx);
};

/// The run-time start's stream set-up: default record, per-stream array,
/// standard-stream getters and setters, standard streams.
void btk_stdio_setup();

/// The default record (module record word 6) and the per-stream array,
/// pointing at the record of descriptor 0 (module record word 5). A record
/// is made, as a copy of the default record, when btk_stream_record first
/// meets its stream; until then it is all zero.
btk_stream_ops* btk_stream_ops_default();
btk_stream_ops* btk_stream_ops_array();
/// The record of a stream (made on first use), or null (errno EBADF) when
/// the stream is null or its descriptor lies outside the array.
btk_stream_ops* btk_stream_record(FILE* stream);

/// Standard streams through their replaceable slots. A setter given null
/// answers 0 and changes nothing, else 1.
FILE* btk_stdin();
FILE* btk_stdout();
FILE* btk_stderr();
int btk_set_stdin(FILE* stream);
int btk_set_stdout(FILE* stream);
int btk_set_stderr(FILE* stream);

/// Stream entries: the same-named function of the stream's record. A stream
/// outside the array fails like the function does, with errno EBADF.
int btk_fflush(FILE* stream);  // null: every stream
std::size_t btk_fread(void* buffer, std::size_t size, std::size_t count, FILE* stream);
int btk_fputs(const char* text, FILE* stream);
char16_t* btk_fgetws(char16_t* buffer, int count, FILE* stream);
int btk_fseeki64(FILE* stream, std::int64_t offset, int origin);
std::int64_t btk_ftelli64(FILE* stream);
int btk_feof(FILE* stream);
int btk_ferror(FILE* stream);
/// The C library's setvbuf, straight through (no stream record involved).
int btk_setvbuf(FILE* stream, char* buffer, int mode, std::size_t size);

/// Formatted output to a stream (btk_printf_stream_low and the stream sink).
int btk_fprintf(FILE* stream, const char* format, ...);
/// Wide format to standard output; the arguments are taken as for a narrow format.
int btk_vwprintf(const char16_t* format, va_list args);
/// Formatted input from a stream; a byte read but not consumed goes back to it.
int btk_fscanf(FILE* stream, const char* format, ...);
/// Wide format from standard input, without the final push-back.
int btk_vwscanf(const char16_t* format, va_list args);

/// Stream sink: ctx is a btk_stream_buffer.
std::size_t stream_sink_write(void* ctx, const char* bytes, std::size_t n);
int stream_sink_flush(void* ctx);
int stream_sink_unget(int c, void* ctx);
int stream_sink_fill(void* ctx);
/// Memory-buffer sink: copies what fits between pos and end.
std::size_t buffer_sink_write(void* ctx, const char* bytes, std::size_t n);

extern const btk_sink_ops btk_stream_sink;
extern const btk_sink_ops btk_buffer_sink;
