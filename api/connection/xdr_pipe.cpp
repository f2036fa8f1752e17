// XDR over a pipe handle through a 320-byte buffer: reads fill it so that
// input already there can be seen, writes collect in it until forced out.
#include <cstdint>
#include <cstring>

#include "plat/file.h"
#include "rtlcore/memmgr.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr int kSize = kXdrPipeBuffer;

// Held bytes run from position to position + count - 1 and never wrap.
struct pipe_buffer {
  char* buffer;
  int count;
  int position;
  HANDLE handle;
};

pipe_buffer* record_of(const XDR* xdrs) {
  return xdrs != nullptr ? static_cast<pipe_buffer*>(xdrs->x_private) : nullptr;
}

// Fields out of range transfer nothing.
bool usable(pipe_buffer* p) {
  if (p == nullptr || p->buffer == nullptr) return false;
  bool ok = true;
  if (p->count < 0) p->count = 0, ok = false;
  if (p->position < 0 || p->position >= kSize) p->position = 0, ok = false;
  if (p->count > kSize - p->position) p->count = 0, ok = false;
  return ok;
}

// Reads until this fill brought `target` bytes; each read takes what the
// free end of the buffer can hold.
int fill(pipe_buffer* p, int target) {
  int got = 0;
  while (got < target) {
    DWORD n = 0;
    const DWORD room = static_cast<DWORD>(kSize - p->position - p->count);
    if (!ReadFile(p->handle, p->buffer + p->position + p->count, room, &n, nullptr) || n == 0) return -1;
    p->count += static_cast<int>(n);
    got += static_cast<int>(n);
  }
  return 0;
}

// Writes held bytes until this flush wrote `target` of them or none is left.
int flush(pipe_buffer* p, int target) {
  int written = 0;
  while (p->count > 0 && written < target) {
    DWORD n = 0;
    if (!WriteFile(p->handle, p->buffer + p->position, static_cast<DWORD>(p->count), &n, nullptr) || n == 0)
      return -1;
    p->count -= static_cast<int>(n);
    p->position += static_cast<int>(n);
    written += static_cast<int>(n);
  }
  if (p->count == 0) p->position = 0;
  return 0;
}

bool_t pipe_getbytes(XDR* xdrs, char* data, u_int length) {
  pipe_buffer* p = record_of(xdrs);
  if (!usable(p)) return FALSE;
  u_int wanted = length;
  for (;;) {
    const int n = wanted < static_cast<u_int>(p->count) ? static_cast<int>(wanted) : p->count;
    std::memcpy(data, p->buffer + p->position, static_cast<size_t>(n));
    data += n;
    wanted -= static_cast<u_int>(n);
    const int old = p->position;
    p->position += n;
    p->count -= n;
    if (old + n > kSize - 1) p->position = 0;  // read to the end: empty
    if (wanted == 0) return TRUE;
    const int room = kSize - p->position - p->count;
    if (fill(p, wanted < static_cast<u_int>(room) ? static_cast<int>(wanted) : room) < 0) return FALSE;
  }
}

bool_t pipe_putbytes(XDR* xdrs, const char* data, u_int length) {
  pipe_buffer* p = record_of(xdrs);
  if (!usable(p)) return FALSE;
  u_int left = length;
  for (;;) {
    const u_int room = static_cast<u_int>(kSize - (p->position + p->count));
    const u_int n = left < room ? left : room;
    std::memcpy(p->buffer + p->position + p->count, data, n);
    p->count += static_cast<int>(n);
    data += n;
    left -= n;
    if (left == 0) return TRUE;
    if (flush(p, static_cast<int>(left)) < 0) return FALSE;
  }
}

// A word held whole (or room for one) is the common case: it is taken
// without the general walk.
bool_t pipe_getlong(XDR* xdrs, long* value) {
  uint32_t word;
  pipe_buffer* p = record_of(xdrs);
  if (p != nullptr && p->buffer != nullptr && p->count >= 4 && p->position >= 0 &&
      p->position <= kSize - p->count) {
    std::memcpy(&word, p->buffer + p->position, 4);
    p->count -= 4;
    p->position = p->position + 4 > kSize - 1 ? 0 : p->position + 4;
  } else if (!pipe_getbytes(xdrs, reinterpret_cast<char*>(&word), 4)) {
    return FALSE;
  }
  *value = static_cast<int32_t>(ntohl(word));
  return TRUE;
}

bool_t pipe_putlong(XDR* xdrs, const long* value) {
  const uint32_t word = htonl(static_cast<uint32_t>(*value));
  pipe_buffer* p = record_of(xdrs);
  if (p != nullptr && p->buffer != nullptr && p->count >= 0 && p->position >= 0 &&
      p->position < kSize && p->count <= kSize - 4 - p->position) {
    std::memcpy(p->buffer + p->position + p->count, &word, 4);
    p->count += 4;
    return TRUE;
  }
  return pipe_putbytes(xdrs, reinterpret_cast<const char*>(&word), 4);
}

// A pipe has no position, and the channel that owns the stream releases it.
u_int pipe_getpos(XDR*) { return 0; }
bool_t pipe_setpos(XDR*, u_int) { return FALSE; }
int32_t* pipe_inline(XDR*, u_int) { return nullptr; }
void pipe_destroy(XDR*) {}
bool_t pipe_control(XDR*, int, void*) { return FALSE; }

const XDR::xdr_ops kPipeOps = {pipe_getlong, pipe_putlong, pipe_getbytes, pipe_putbytes, pipe_getpos,
                          pipe_setpos,  pipe_inline,  pipe_destroy,  pipe_control};

}  // namespace

int xdrpipe_create(XDR* xdrs, HANDLE pipe, int op) {
  std::memset(xdrs, 0, sizeof *xdrs);
  xdrs->x_op = static_cast<xdr_op>(op);
  xdrs->x_ops = &kPipeOps;
  auto* p = static_cast<pipe_buffer*>(getmem_null(sizeof(pipe_buffer)));
  if (p == nullptr) return 0;
  p->buffer = static_cast<char*>(getmem_null(kSize));
  if (p->buffer == nullptr) {
    freemem(p);
    return 0;
  }
  std::memset(p->buffer, 0, kSize);
  p->count = 0;
  p->position = 0;
  p->handle = pipe;
  xdrs->x_private = p;
  return 1;
}

int pipe_has_input(const XDR* xdrs) {
  const pipe_buffer* p = record_of(xdrs);
  return p != nullptr && p->buffer != nullptr && p->count > 0 ? 1 : 0;
}

int force_write_buffer(XDR* xdrs) {
  pipe_buffer* p = record_of(xdrs);
  if (!usable(p)) return 0;
  while (flush(p, p->count) == 0) {
    if (p->count <= 0) return 1;
  }
  return 0;
}

void xdrpipe_release(XDR* xdrs) {
  pipe_buffer* p = record_of(xdrs);
  if (p == nullptr) return;
  freemem(p->buffer);
  freemem(p);
  xdrs->x_private = nullptr;
}
