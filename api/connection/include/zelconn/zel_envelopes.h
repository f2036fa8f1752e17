// The envelopes around every API and callback record: the call header and
// result descriptor of an API call and the pair of a callback from the peer.
// Each routine takes the address of the envelope pointer (as the record of
// a zel_xdr_proc), allocates on decode, marshals the fixed words and hands
// the inner record to the dispatcher of the type index's connection entry.
// The function code carries the type index in bits 16 to 23.
#pragma once

#include <cstdint>

#include "zelconn/zel_conn_table.h"

struct server_to_client_in16 {
  char* host;         // empty for a VER_2_0 peer
  int program;
  int version;
  int procedure;
  int flags;
  int function_code;  // (type index << 16) | function
  void* record;       // argument record
};

struct server_to_client_out16 {
  int error;          // nonzero: nothing else travels (1 ack only, 3 retry)
  int function_code;  // the plain function once marshalled
  void* record;       // result record
};

struct client_to_server_in16 {
  char* host;
  int program;
  int version;
  int procedure;
  int flags;
  int function_code;
  uint32_t function;  // the plain function number
  void* record;       // callback argument record
};

struct client_to_server_out16 {
  int status;
  int function_code;
  void* record;       // callback result record
};

/// envelope: the address of the envelope pointer. A null envelope is
/// allocated on decode (with its record), refused on encode and nothing to
/// do on free. Freeing releases the record and the envelope and clears the
/// pointer. A type index above 20 or an entry without dispatchers fails.
int xdr_server_to_client_in16(XDR* xdrs, void* envelope);
int xdr_server_to_client_out16(XDR* xdrs, void* envelope);
int xdr_client_to_server_in16(XDR* xdrs, void* envelope);
int xdr_client_to_server_out16(XDR* xdrs, void* envelope);

/// The envelope routines as request and reply generators: the function
/// number is ignored.
zel_xdr_proc xdr_server_to_client_in16top(int function);
zel_xdr_proc xdr_server_to_client_out16top(int function);
zel_xdr_proc xdr_client_to_server_in16top(int function);
zel_xdr_proc xdr_client_to_server_out16top(int function);

/// Type index of a function code (bits 16 to 23) and its plain function.
inline int function_code_type_index(int code) { return (code >> 16) & 0xFF; }
inline int function_code_function(int code) {
  return code - (function_code_type_index(code) << 16);
}

/// The session open request: kind -1, or -2 and -3 followed by a text of
/// at most 260 characters.
struct session_open_request {
  int kind;
  char* text;
};
/// request: the address of the record pointer; decode allocates it when
/// null, free releases the text and the record.
int xdr_session_open_request(XDR* xdrs, void* request);
