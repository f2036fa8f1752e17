// Standard streams, per-stream operation records and the stream and buffer
// sinks of the printing and scanning engines.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat/crtfile.h"
#include "plat/text.h"
#include "rtlcalls.h"
#include "rtlcore/lazy_table.h"
#include "rtlcore/print.h"
#include "rtlcore/scan.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "wrappers_internal.h"

namespace {

// ---- default operations: the C library, ignoring the record argument --------

std::size_t op_fread(void* b, std::size_t s, std::size_t n, FILE* f, btk_stream_ops*) { return std::fread(b, s, n, f); }
std::size_t op_fwrite(const void* b, std::size_t s, std::size_t n, FILE* f, btk_stream_ops*) {
  return std::fwrite(b, s, n, f);
}
int op_fflush(FILE* f, btk_stream_ops*) { return std::fflush(f); }
int op_fseek(FILE* f, long off, int origin, btk_stream_ops*) { return std::fseek(f, off, origin); }
int op_fseeki64(FILE* f, std::int64_t off, int origin, btk_stream_ops*) { return fseeko(f, off, origin); }
long op_ftell(FILE* f, btk_stream_ops*) { return std::ftell(f); }
std::int64_t op_ftelli64(FILE* f, btk_stream_ops*) { return ftello(f); }
int op_fgetpos(FILE* f, fpos_t* pos, btk_stream_ops*) { return std::fgetpos(f, pos); }
int op_fsetpos(FILE* f, const fpos_t* pos, btk_stream_ops*) { return std::fsetpos(f, pos); }
void op_rewind(FILE* f, btk_stream_ops*) { std::rewind(f); }
char* op_fgets(char* b, int n, FILE* f, btk_stream_ops*) { return std::fgets(b, n, f); }
int op_fputs(const char* s, FILE* f, btk_stream_ops*) { return std::fputs(s, f); }
int op_fgetc(FILE* f, btk_stream_ops*) { return std::fgetc(f); }
int op_fputc(int c, FILE* f, btk_stream_ops*) { return std::fputc(c, f); }
int op_ungetc(int c, FILE* f, btk_stream_ops*) { return std::ungetc(c, f); }

// Wide text crosses a stream as native bytes, one character at a time.

// Reads one native (UTF-8) character as a code point; -1 at the end, -2
// for an invalid sequence (a byte that cannot continue it is left unread).
long read_char(FILE* f) {
  int c = std::fgetc(f);
  if (c == EOF) return -1;
  if (c < 0x80) return c;
  const int len = plat::utf8_sequence_length(static_cast<unsigned char>(c));
  if (len == 0) return -2;
  char text[5] = {static_cast<char>(c)};
  for (int i = 1; i < len; ++i) {
    int next = std::fgetc(f);
    if (next == EOF || (next & 0xC0) != 0x80) {
      if (next != EOF) std::ungetc(next, f);
      return -2;
    }
    text[i] = static_cast<char>(next);
  }
  char16_t units[3];
  std::ptrdiff_t n = rtlcall::mbstowcs(units, text, 2);
  if (n == 1) return units[0];
  if (n == 2) return 0x10000 + ((static_cast<long>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
  return -2;
}

btk_wint op_fgetwc(FILE* f, btk_stream_ops*) {
  long cp = read_char(f);
  if (cp == -1) return BTK_WEOF;
  if (cp < 0) {
    errno = EILSEQ;
    return BTK_WEOF;
  }
  // A single unit cannot carry a supplementary character.
  return cp > 0xFFFF ? 0xFFFD : static_cast<btk_wint>(cp);
}

btk_wint op_fputwc(char16_t c, FILE* f, btk_stream_ops*) {
  char bytes[4];
  int len = rtlcall::wctomb(bytes, c);
  if (len < 0) {
    errno = EILSEQ;
    return BTK_WEOF;
  }
  return std::fwrite(bytes, 1, static_cast<std::size_t>(len), f) == static_cast<std::size_t>(len) ? c : BTK_WEOF;
}

btk_wint op_ungetwc(btk_wint c, FILE* f, btk_stream_ops*) {
  if (c == BTK_WEOF) return BTK_WEOF;
  char bytes[4];
  int len = rtlcall::wctomb(bytes, static_cast<char16_t>(c));
  if (len < 0) return BTK_WEOF;
  for (int i = len - 1; i >= 0; --i)
    if (std::ungetc(static_cast<unsigned char>(bytes[i]), f) == EOF) return BTK_WEOF;
  return c;
}

char16_t* op_fgetws(char16_t* buf, int n, FILE* f, btk_stream_ops*) {
  if (buf == nullptr || n <= 0) return nullptr;
  int w = 0;
  while (w < n - 1) {
    long cp = read_char(f);
    if (cp == -1) break;
    if (cp < 0) {
      errno = EILSEQ;
      return nullptr;
    }
    if (cp > 0xFFFF) {
      if (w + 2 > n - 1) {
        // No room for the pair: give the character back for the next call.
        char bytes[4];
        char16_t pair[3] = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                            static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), 0};
        std::ptrdiff_t len = rtlcall::wcstombs(bytes, pair, 4);
        for (std::ptrdiff_t i = len - 1; i >= 0; --i) std::ungetc(static_cast<unsigned char>(bytes[i]), f);
        break;
      }
      buf[w++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      buf[w++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      continue;
    }
    buf[w++] = static_cast<char16_t>(cp);
    if (cp == '\n') break;
  }
  if (w == 0) return nullptr;
  buf[w] = 0;
  return buf;
}

int op_fputws(const char16_t* s, FILE* f, btk_stream_ops*) {
  std::ptrdiff_t need = rtlcall::wcstombs(nullptr, s, 0);
  if (need < 0) return EOF;
  char stack[512];
  char* bytes = need < 512 ? stack : static_cast<char*>(rtlcall::alloc(static_cast<std::size_t>(need) + 1));
  if (bytes == nullptr) return EOF;
  rtlcall::wcstombs(bytes, s, static_cast<std::size_t>(need) + 1);
  std::size_t done = std::fwrite(bytes, 1, static_cast<std::size_t>(need), f);
  if (bytes != stack) rtlcall::free(bytes);
  return done == static_cast<std::size_t>(need) ? 0 : EOF;
}

btk_stream_ops g_default_ops = {};
// BTK_STREAM_RECORDS records from calloc. A record whose fread is null has
// not been made yet: it is the default record's copy made when its stream
// is first used, so a start touches none of the 2,050 (and the zeroed pages
// of the array cost nothing until then).
btk_stream_ops* g_records = nullptr;
std::atomic<bool> g_setup_done{false};
std::mutex g_records_fill;

std::atomic_ref<decltype(btk_stream_ops::fread)> made_mark(btk_stream_ops& r) {
  return std::atomic_ref<decltype(btk_stream_ops::fread)>(r.fread);
}

// The record of descriptor fd, made from the default record on first use.
btk_stream_ops* record_made(int fd) {
  btk_stream_ops& r = g_records[fd];
  if (made_mark(r).load(std::memory_order_acquire) != nullptr) return &r;
  std::lock_guard<std::mutex> hold(g_records_fill);
  if (made_mark(r).load(std::memory_order_relaxed) == nullptr) {
    // Everything after the mark first, then the mark: a reader that sees
    // the mark sees the whole record.
    static_assert(offsetof(btk_stream_ops, fread) == 0);
    constexpr std::size_t mark = sizeof r.fread;
    std::memcpy(reinterpret_cast<char*>(&r) + mark, reinterpret_cast<const char*>(&g_default_ops) + mark,
                sizeof r - mark);
    made_mark(r).store(g_default_ops.fread, std::memory_order_release);
  }
  return &r;
}

FILE* g_std[3] = {};

// ---- standard-stream slots --------------------------------------------------

FILE* get_stdin_impl() { return g_std[0]; }
FILE* get_stdout_impl() { return g_std[1]; }
FILE* get_stderr_impl() { return g_std[2]; }
int set_std(int i, FILE* f) {
  if (f == nullptr) return 0;
  g_std[i] = f;
  return 1;
}
int set_stdin_impl(FILE* f) { return set_std(0, f); }
int set_stdout_impl(FILE* f) { return set_std(1, f); }
int set_stderr_impl(FILE* f) { return set_std(2, f); }

// Starts the run time; the stream set-up is part of its start.
void ensure_started() {
  if (g_setup_done.load(std::memory_order_acquire)) return;
  rtlcore_once();
  if (!g_setup_done.load(std::memory_order_acquire)) btk_stdio_setup();
}

FILE* stub_stdin();
FILE* stub_stdout();
FILE* stub_stderr();
int stub_set_stdin(FILE* f);
int stub_set_stdout(FILE* f);
int stub_set_stderr(FILE* f);

struct stdstream_slots {
  btk_slot<FILE*()> get_stdin;
  btk_slot<FILE*()> get_stdout;
  btk_slot<FILE*()> get_stderr;
  btk_slot<int(FILE*)> set_stdin;
  btk_slot<int(FILE*)> set_stdout;
  btk_slot<int(FILE*)> set_stderr;
};

constinit stdstream_slots g_slots = {stub_stdin, stub_stdout, stub_stderr,
                                     stub_set_stdin, stub_set_stdout, stub_set_stderr};

FILE* stub_stdin() {
  ensure_started();
  return g_slots.get_stdin();
}
FILE* stub_stdout() {
  ensure_started();
  return g_slots.get_stdout();
}
FILE* stub_stderr() {
  ensure_started();
  return g_slots.get_stderr();
}
int stub_set_stdin(FILE* f) {
  ensure_started();
  return g_slots.set_stdin(f);
}
int stub_set_stdout(FILE* f) {
  ensure_started();
  return g_slots.set_stdout(f);
}
int stub_set_stderr(FILE* f) {
  ensure_started();
  return g_slots.set_stderr(f);
}

}  // namespace

// ---- set-up -----------------------------------------------------------------

void btk_stdio_setup() {
  btk_wrappers_fill_start();
  g_default_ops = {op_fread,  op_fwrite,   op_fflush, op_fseek,  op_fseeki64, op_ftell, op_ftelli64,
                   op_fgetpos, op_fsetpos, op_rewind, op_fgets,  op_fgetws,   op_fputs, op_fputws,
                   op_fgetc,  op_fgetwc,   op_fputc,  op_fputwc, op_ungetc,   op_ungetwc, nullptr};
  // The array is kept for the life of the process, also across a restart of
  // the run time; each set-up gives every stream the defaults again, by
  // unmaking the records that were made.
  if (g_records == nullptr) {
    auto* block = static_cast<btk_stream_ops*>(std::calloc(BTK_STREAM_RECORDS, sizeof(btk_stream_ops)));
    if (block != nullptr) g_records = block - BTK_STREAM_FD_FIRST;
  } else {
    std::lock_guard<std::mutex> hold(g_records_fill);
    std::memset(g_records + BTK_STREAM_FD_FIRST, 0, sizeof(btk_stream_ops) * BTK_STREAM_RECORDS);
  }
  g_slots.get_stdin.set(get_stdin_impl);
  g_slots.get_stdout.set(get_stdout_impl);
  g_slots.get_stderr.set(get_stderr_impl);
  g_slots.set_stdin.set(set_stdin_impl);
  g_slots.set_stdout.set(set_stdout_impl);
  g_slots.set_stderr.set(set_stderr_impl);
  g_std[0] = stdin;
  g_std[1] = stdout;
  g_std[2] = stderr;
  g_setup_done.store(true, std::memory_order_release);
}

btk_stream_ops* btk_stream_ops_default() {
  ensure_started();
  return &g_default_ops;
}

btk_stream_ops* btk_stream_ops_array() {
  ensure_started();
  return g_records;
}

// For the start itself, which must not take a further use of the run time.
btk_stream_ops* rtl_stream_ops_array_unstarted() { return g_records; }
btk_stream_ops* rtl_stream_ops_default_unstarted() { return &g_default_ops; }

btk_stream_ops* btk_stream_record(FILE* stream) {
  ensure_started();
  if (stream == nullptr || g_records == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  int fd = plat::stream_descriptor(stream);
  // Descriptors past the array have no record: their calls fail cleanly.
  if (fd < BTK_STREAM_FD_FIRST || fd >= BTK_STREAM_FD_LIMIT) {
    errno = EBADF;
    return nullptr;
  }
  return record_made(fd);
}

FILE* btk_stdin() { return g_slots.get_stdin(); }
FILE* btk_stdout() { return g_slots.get_stdout(); }
FILE* btk_stderr() { return g_slots.get_stderr(); }
int btk_set_stdin(FILE* stream) { return g_slots.set_stdin(stream); }
int btk_set_stdout(FILE* stream) { return g_slots.set_stdout(stream); }
int btk_set_stderr(FILE* stream) { return g_slots.set_stderr(stream); }

// ---- stream entries ---------------------------------------------------------

int btk_fflush(FILE* stream) {
  if (stream == nullptr) return std::fflush(nullptr);
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->fflush(stream, r) : EOF;
}

std::size_t btk_fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->fread(buffer, size, count, stream, r) : 0;
}

int btk_fputs(const char* text, FILE* stream) {
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->fputs(text, stream, r) : EOF;
}

char16_t* btk_fgetws(char16_t* buffer, int count, FILE* stream) {
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->fgetws(buffer, count, stream, r) : nullptr;
}

int btk_fseeki64(FILE* stream, std::int64_t offset, int origin) {
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->fseeki64(stream, offset, origin, r) : -1;
}

std::int64_t btk_ftelli64(FILE* stream) {
  btk_stream_ops* r = btk_stream_record(stream);
  return r != nullptr ? r->ftelli64(stream, r) : -1;
}

int btk_feof(FILE* stream) { return std::feof(stream); }
int btk_ferror(FILE* stream) { return std::ferror(stream); }

int btk_setvbuf(FILE* stream, char* buffer, int mode, std::size_t size) {
  return std::setvbuf(stream, buffer, mode, size);
}

int btk_fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vfprintf(stream, format, args);
  va_end(args);
  return n;
}

int btk_vwprintf(const char16_t* format, va_list args) { return btk_vfwprintf(btk_stdout(), format, args); }

int btk_fscanf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vfscanf(stream, format, args);
  va_end(args);
  return n;
}

int btk_vwscanf(const char16_t* format, va_list args) { return btk_vfwscanf(btk_stdin(), format, args); }

// ---- sinks ------------------------------------------------------------------

std::size_t stream_sink_write(void* ctx, const char* bytes, std::size_t n) {
  auto* b = static_cast<btk_stream_buffer*>(ctx);
  std::size_t room = static_cast<std::size_t>(b->end - b->pos);
  if (room < n) {
    btk_stream_ops* r = btk_stream_record(b->stream);
    if (r == nullptr) return 0;
    if (b->pos != b->start) {
      r->fwrite(b->start, 1, static_cast<std::size_t>(b->pos - b->start), b->stream, r);
      b->pos = b->start;
    }
    if (static_cast<std::size_t>(b->end - b->start) < n) {
      std::size_t done = r->fwrite(bytes, 1, n, b->stream, r);
      return done == static_cast<std::size_t>(-1) ? 0 : done;
    }
  }
  std::memcpy(b->pos, bytes, n);
  b->pos += n;
  return n;
}

int stream_sink_flush(void* ctx) {
  auto* b = static_cast<btk_stream_buffer*>(ctx);
  if (b->stream == nullptr) {
    std::fflush(nullptr);
    return 0;
  }
  btk_stream_ops* r = btk_stream_record(b->stream);
  if (r == nullptr) return 0;
  if (b->pos != b->start) {
    r->fwrite(b->start, 1, static_cast<std::size_t>(b->pos - b->start), b->stream, r);
    b->pos = b->start;
  }
  r->fflush(b->stream, r);
  return 0;
}

int stream_sink_unget(int c, void* ctx) {
  auto* b = static_cast<btk_stream_buffer*>(ctx);
  return std::ungetc(c, b->stream);
}

int stream_sink_fill(void* ctx) {
  auto* b = static_cast<btk_stream_buffer*>(ctx);
  btk_stream_ops* r = btk_stream_record(b->stream);
  if (r == nullptr) return -1;
  char* at = b->pos == b->end ? b->start : b->pos;
  std::size_t got = r->fread(at, 1, static_cast<std::size_t>(b->end - at), b->stream, r);
  // Bytes read are answered even when the same read reached the end.
  if (got > 0) {
    b->pos = at;
    return static_cast<int>(got);
  }
  return (std::feof(b->stream) || std::ferror(b->stream)) ? -1 : 0;
}

std::size_t buffer_sink_write(void* ctx, const char* bytes, std::size_t n) {
  auto* b = static_cast<btk_stream_buffer*>(ctx);
  std::size_t room = static_cast<std::size_t>(b->end - b->pos);
  std::size_t k = n < room ? n : room;
  std::memcpy(b->pos, bytes, k);
  b->pos += k;
  return k;
}

namespace {
int buffer_sink_flush(void*) { return 0; }
int buffer_sink_unget(int, void*) { return -1; }
int buffer_sink_fill(void*) { return -1; }
}  // namespace

const btk_sink_ops btk_stream_sink = {stream_sink_write, stream_sink_flush, stream_sink_unget, stream_sink_fill};
const btk_sink_ops btk_buffer_sink = {buffer_sink_write, buffer_sink_flush, buffer_sink_unget, buffer_sink_fill};
