// XDR over a connected socket without record marking: 4-byte big-endian
// longs and raw bytes, output sent in blocks of 8,192 bytes.
#include <cstdint>
#include <cstring>

#include "conn_internal.h"
#include "rtlcore/memmgr.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

// Reads go straight to the socket, while writes collect in one 8,192-byte block that is sent when
// it fills, on a flush or when the stream is destroyed. The create function hangs this record on
// x_private, and the operations in kSocketOps find it there through buffer_of. A read does not
// push out waiting output, so a caller has to flush its request before it waits for the answer.
struct SocketBuffer {
  int32_t socket;
  int32_t count;  // bytes waiting in area
  char area[kXdrSocketBlock];
};

SocketBuffer* buffer_of(const XDR* xdrs) { return static_cast<SocketBuffer*>(xdrs->x_private); }

// A stream socket may hand over fewer bytes than asked, so this reads on until the whole length is
// there. A result of zero or less ends it, with part of data perhaps already filled.
bool receive_all(int socket, char* data, u_int length) {
  while (length > 0) {
    const int n = zelconn::recv_some(socket, data, static_cast<int>(length));
    if (n <= 0) return false;
    data += n;
    length -= static_cast<u_int>(n);
  }
  return true;
}

// One send call for the whole block: a short send is a failure.
bool send_block(int socket, const char* data, int length) {
  return zelconn::send_some(socket, data, length) == length;
}

bool_t sock_getbytes(XDR* xdrs, char* data, u_int length) {
  SocketBuffer* b = buffer_of(xdrs);
  return b != nullptr && receive_all(b->socket, data, length) ? TRUE : FALSE;
}

bool_t sock_putbytes(XDR* xdrs, const char* data, u_int length) {
  SocketBuffer* b = buffer_of(xdrs);
  if (b == nullptr) return FALSE;
  while (length > 0) {
    // There is room for at least one byte here, since a full block is sent at once. With 8,190
    // bytes held, a 4-byte word puts 2 bytes in, the block goes out, and the other 2 start the
    // next one.
    const u_int room = static_cast<u_int>(kXdrSocketBlock - b->count);
    const u_int n = length < room ? length : room;
    std::memcpy(b->area + b->count, data, n);
    b->count += static_cast<int32_t>(n);
    data += n;
    length -= n;
    if (b->count == kXdrSocketBlock) {
      if (!send_block(b->socket, b->area, kXdrSocketBlock)) return FALSE;
      b->count = 0;
    }
  }
  return TRUE;
}

bool_t sock_getlong(XDR* xdrs, long* value) {
  uint32_t word;
  if (!sock_getbytes(xdrs, reinterpret_cast<char*>(&word), 4)) return FALSE;
  *value = static_cast<int32_t>(ntohl(word));
  return TRUE;
}

bool_t sock_putlong(XDR* xdrs, const long* value) {
  // Only the low 32 bits of the long travel; sock_getlong extends the sign again on the way in.
  const uint32_t word = htonl(static_cast<uint32_t>(*value));
  return sock_putbytes(xdrs, reinterpret_cast<const char*>(&word), 4);
}

u_int sock_getpos(XDR*) { return 0; }
bool_t sock_setpos(XDR*, u_int) { return FALSE; }
int32_t* sock_inline(XDR*, u_int) { return nullptr; }
bool_t sock_control(XDR*, int, void*) { return FALSE; }

void sock_destroy(XDR* xdrs) {
  if (buffer_of(xdrs) == nullptr) return;
  // The result is dropped: a caller that must know whether the last bytes went out flushes first.
  xdrsocket_flush(xdrs);
  freemem(xdrs->x_private);
  xdrs->x_private = nullptr;
}

const XDR::xdr_ops kSocketOps = {sock_getlong, sock_putlong, sock_getbytes, sock_putbytes, sock_getpos,
                            sock_setpos,  sock_inline,  sock_destroy,  sock_control};

}  // namespace

int xdrsocket_create(XDR* xdrs, int socket, int op) {
  std::memset(xdrs, 0, sizeof *xdrs);
  xdrs->x_op = static_cast<xdr_op>(op);
  auto* b = static_cast<SocketBuffer*>(getmem_null(sizeof(SocketBuffer)));
  if (b == nullptr) return 0;
  b->socket = socket;
  b->count = 0;
  xdrs->x_private = b;
  xdrs->x_ops = &kSocketOps;
  return 1;
}

int xdrsocket_flush(XDR* xdrs) {
  SocketBuffer* b = xdrs != nullptr ? buffer_of(xdrs) : nullptr;
  if (b == nullptr) return 0;
  if (b->count == 0) return 1;
  const bool sent = send_block(b->socket, b->area, b->count);
  // Cleared after a failed send too, so those bytes are dropped and not sent again by a later
  // flush.
  b->count = 0;
  return sent ? 1 : 0;
}

int xdrsocket_pending(const XDR* xdrs) {
  const SocketBuffer* b = xdrs != nullptr ? buffer_of(xdrs) : nullptr;
  return b != nullptr ? b->count : 0;
}
