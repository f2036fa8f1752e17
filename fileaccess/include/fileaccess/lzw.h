// LZW in the stream format of compress(1), buffer by buffer in both
// directions: the compressor keeps its state between buffers, the decoder
// takes a stream arriving in pieces and appends to a growing output buffer.
//
//   LzwCompressor* c = nullptr;
//   out += lzw_compress_buffer(&pos, data, n, &c, 2, room);   // as often as needed
//   out += lzw_compress_finish(&pos, &c, room);
//
// Stream: 1F 9D, then 0x10 (largest width 16) with 0x80 in block mode, then
// codes least significant bit first in groups of eight; widths grow from 9.
#pragma once

#include "rtlcore/memmgr.h"

struct LzwCompressor;
struct LzwDecoder;

/// Symbol sets of the compressor: fixed, counted from the input, counted
/// and block mode (CLEAR codes once the table is full and the ratio drops).
constexpr int LZW_FIXED = 0;
constexpr int LZW_COUNTED = 1;
constexpr int LZW_BLOCK = 2;

/// Room the compressor needs for a buffer of n bytes, and for the finish.
constexpr long lzw_compress_room(long n) { return 2 * n + 131; }
constexpr long LZW_FINISH_ROOM = 18;

/// Compresses one buffer at *out (advanced past what it writes) and answers
/// the bytes written; the first call (state null) writes the header. -1
/// without writing when room is below lzw_compress_room(length), for a
/// negative length or an unknown type.
int lzw_compress_buffer(unsigned char** out, const unsigned char* input, int length, LzwCompressor** state,
                        int type, long room);
/// Writes the pending code and the last group, frees the state and clears
/// the pointer; the bytes written (0 for a null state), -1 without writing
/// when room is below LZW_FINISH_ROOM.
int lzw_compress_finish(unsigned char** out, LzwCompressor** state, long room);

/// The decoder's output buffer is the caller's: size answers its size in
/// bytes, grow makes it at least `needed` bytes (it may move *buffer) and
/// answers the new size, or -1 when it cannot.
using lzw_size_fn = long (*)(void* data);
using lzw_grow_fn = long (*)(char** buffer, long needed, void* data);

/// Decodes a piece of a stream and appends the bytes to *output (the
/// decoder keeps the write position); answers the bytes written, or -1
/// ("bad things happened" for a code beyond the defined ones, a CLEAR below
/// the largest width, a failed growth). The first call reads the header and
/// takes a string store from the pool when *store is null. *code_table is
/// the code table's buffer (allocated when null; freed at the end); a null
/// code_table is refused with "Invalid args". Allocations come from the
/// memory manager's clump `memory` (null: the default).
long uncompress_buffer(const unsigned char* input, long length, char** output, LzwDecoder** state,
                       void** code_table, char** store, lzw_size_fn size, lzw_grow_fn grow, void* data,
                       memmgr_clump* memory);
/// Decodes what is still pending (a last partial group), frees the code
/// table and the state, clears the pointers and gives the store back to the
/// pool; answers what the last decode answered (0 when nothing was pending,
/// -1 on a failure).
long lzw_uncompress_end(char** output, LzwDecoder** state, void** code_table, char** store, lzw_size_fn size,
                        lzw_grow_fn grow, void* data);
/// Frees the state without decoding more (the caller keeps the store).
void lzw_uncompress_abort(LzwDecoder** state);

/// The pool of 1 MB string stores: a free one (or a new one) into *store;
/// back into the pool, clearing *store.
void lzw_store_take(char** store);
void lzw_store_give_back(char** store);
