// The runtime's own XDR streams for libtirpc's routines: one over a
// connected socket without record marking, one over a pipe handle.
#pragma once

#include "plat/types.h"

struct __rpc_xdr;
typedef struct __rpc_xdr XDR;

// ---- Socket stream ---------------------------------------------------------
// 4-byte big-endian longs and raw bytes over a connected TCP socket; output
// collects in an 8,192-byte area sent in whole blocks, the rest on flush.

constexpr int kXdrSocketBlock = 8192;

/// op is 0 (encode) or 1 (decode). 1, or 0 when memory runs out.
int xdrsocket_create(XDR* xdrs, int socket, int op);
/// Sends the waiting bytes in one send. 1, or 0 when not all were sent.
int xdrsocket_flush(XDR* xdrs);
/// The bytes waiting in the output area.
int xdrsocket_pending(const XDR* xdrs);

// ---- Pipe stream -----------------------------------------------------------
// Reads go through a 320-byte buffer, so a service loop can see input that
// is already there; writes collect in one until force_write_buffer.

constexpr int kXdrPipeBuffer = 320;

/// op is 0 (encode) or 1 (decode); the handle stays the caller's. 1, or 0
/// when memory runs out.
int xdrpipe_create(XDR* xdrs, HANDLE pipe, int op);
/// 1 when bytes read from the pipe wait in the buffer, else 0.
int pipe_has_input(const XDR* xdrs);
/// Writes everything buffered. 1, or 0 for a null stream or a write error.
int force_write_buffer(XDR* xdrs);
/// Releases the buffer (the handle is not closed).
void xdrpipe_release(XDR* xdrs);
