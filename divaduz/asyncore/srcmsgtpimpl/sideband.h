// Between the socket connection and its side-band tunnels.
#pragma once

#include <cstdint>
#include <streambuf>

#include "srcmsgtpimpl/sockconn.h"
#include "baselib/btkmembuf.h"

struct btkSidebandState;

/// The memory of outgoing messages and payloads. Its chunks stay from one
/// message to the next, so that a message neither allocates nor clears them
/// again; only bytes a writer skips over could still hold an earlier
/// message, and those are cleared when the end moves past them.
class btkPayloadMemory : public btkMemoryBuf {
 public:
  static constexpr int kStep = 65536;
  /// Set up with 65536-byte chunks; null when memory is out.
  static btkPayloadMemory* Make();
  /// Empty again, keeping its chunks when it held at most keep bytes; false
  /// when the memory had to be set up anew and could not.
  bool Empty(int64_t keep);

 protected:
  bool WriteWindow(int64_t position, char** pointer, int64_t* available) override;
  void SetEnd(int64_t position) override;

 private:
  void ClearGap(int64_t to);
};

/// Bytes held in one piece, read in place: a side-band tunnel sends a
/// source over such a buffer straight from its bytes.
class btkBytesView : public std::streambuf {
 public:
  /// The unread bytes and their count.
  const char* Unread(int64_t* count) const {
    *count = egptr() - gptr();
    return gptr();
  }
  /// Count bytes were taken from the front.
  void Consume(int64_t count) { setg(eback(), gptr() + count, egptr()); }

 protected:
  void View(char* begin, char* end) { setg(begin, begin, end); }
};

/// Writes the first count bytes of a memory stream to out straight from its
/// memory chunks; false, having written nothing, when they are not all held
/// in place (the caller copies them through a buffer then).
bool btk_memory_write_in_place(btkMemStream& memory, btkOStream& out, int64_t count);
/// Sends length bytes of source through a tunnel of the name: an idle one,
/// else the one the name's blocks already queue on, else a new one; sets
/// the request text. The tunnel takes the caller's reference of source; on
/// failure (false) the caller keeps it.
bool btk_sideband_send_block(btkSockConnection* c, btkSidebandState*& st, const char* name, btkString* request,
                             btkIStream* source, int64_t length);

/// The output stream of the next transfer on the tunnel of that name (made
/// on first use, with one reference for the caller) and its request text;
/// null when no tunnel can be had. A source with a length is sent instead
/// of the stream's content; the tunnel takes the caller's reference.
btkSockOSubStream* btk_sideband_open_output(btkSockConnection* c, btkSidebandState*& st, const char* name,
                                            btkString* request, btkIStream* source, int64_t length);
/// The input stream of the transfer the request names (one reference for
/// the caller); null for a request that does not parse.
btkIStream* btk_sideband_open_input(btkSockConnection* c, btkSidebandState*& st, const char* name,
                                    const char* request);
/// A tunnel's transfer its reader reads on its own thread.
struct btkSidebandTurn {
  void* tunnel;
  int32_t use;
};
/// The turn to read the transfer the request names on the calling thread:
/// its tunnel is connected and has no job queued or running, so the
/// transfers before it are known to be on the wire and no other reader is
/// inside. Null otherwise (nothing was done: open the input instead).
btkSidebandTurn* btk_sideband_claim(btkSidebandState* st, const char* name, const char* request);
/// Reads the claimed transfer straight into the sink's room and ends the
/// turn; *placed the bytes placed. Transfers of other uses that come first
/// go to their own inputs. False when the tunnel failed.
bool btk_sideband_read_claimed(btkSidebandTurn* turn, btkSidebandSink* sink, int64_t* placed);
/// Drops the caller's reference of a side-band input; false for another stream.
bool btk_sideband_close_input(btkIStream* stream);
/// Sending tunnels of that name waiting for their next transfer.
int btk_sideband_idle(btkSidebandState* st, const char* name);
/// The activation thread ends soon.
void btk_sideband_stop(btkSidebandState* st);
/// Ends the tunnels and frees the state.
void btk_sideband_shutdown(btkSidebandState*& st);
