// libtirpc's XDR stream as every folder sees it: the type only declared, so
// that libtirpc's headers, and the system's socket and descriptor calls they
// declare, stay in the folders that speak ONC RPC. Around it, answered by
// the marshalling core: the direction, room for a stream inside a record,
// memory streams and the free pass.
#pragma once

#include <cstdint>

struct __rpc_xdr;
typedef struct __rpc_xdr XDR;

/// A stream's direction, with libtirpc's values.
enum zel_xdr_dir : int { ZEL_XDR_ENCODE = 0, ZEL_XDR_DECODE = 1, ZEL_XDR_FREE = 2 };

/// The direction of the stream.
zel_xdr_dir zel_xdr_direction(const XDR* xdrs);

/// A stream in the free direction, one per thread: a record routine given
/// it releases what a decode allocated, as libtirpc's xdr_free does. It has
/// no buffer or position.
XDR* zel_xdr_free_stream();

/// Room for one stream inside a record that folders above the RPC ones see
/// (the channels of the connection tables), or on the stack; all zero until
/// a stream is made in it (xdrpipe_create and its kin). A copy shares the
/// stream's buffers. Does not release the stream when it goes.
struct ZelXdrRoom {
  XDR* stream();
  const XDR* stream() const;
  /// True once a stream was made in the room.
  bool made() const;

  alignas(8) unsigned char bytes[48];  // libtirpc's size, checked where the type is complete
};

/// A stream over size bytes of memory in the direction, released when it
/// goes. Does not own or grow the memory.
class ZelXdrMemory {
 public:
  ZelXdrMemory(void* buffer, uint32_t size, zel_xdr_dir direction);
  ~ZelXdrMemory();
  ZelXdrMemory(const ZelXdrMemory&) = delete;
  ZelXdrMemory& operator=(const ZelXdrMemory&) = delete;

  XDR* stream() { return room_.stream(); }
  /// Bytes from the start of the memory.
  uint32_t position() const;
  /// False (nothing moved) past the memory's end.
  bool set_position(uint32_t position);

 private:
  ZelXdrRoom room_{};
};
