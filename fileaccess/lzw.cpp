// LZW compatible with compress(1). The compressor looks codes up in one of
// two structures chosen by the first buffer's size (they change speed and
// memory, never the codes); the decoder keeps every string whole in one
// store, so a code is copied out at once without walking a chain.
#include "fileaccess/lzw.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kClear = 256;
constexpr int kMaxMax = 65536;  // codes defined at 16 bits
constexpr int kFastInput = 128000;
constexpr int kRestartInput = 64000;
constexpr unsigned char kMagic0 = 0x1F, kMagic1 = 0x9D;
constexpr unsigned char kBlockFlag = 0x80;

// ---- compressor lookup structures ---------------------------------------------

constexpr int kHashSize = 69001;      // small inputs: the classic table
constexpr int kOtherSize = 131072;    // large inputs, bytes outside the 31 chosen
constexpr int kChildWidth = 32;       // large inputs: (prefix, symbol index)
constexpr uint32_t kEmpty = 0xFFFFFFFF;

// The fixed symbol set: the bytes that dominate the data files written
// with type 0.
constexpr char kFixedSymbols[] = "0123456789ABCDEF,$[]->R*NUL_@ \n";
static_assert(sizeof kFixedSymbols - 1 == 31);

}  // namespace

struct LzwCompressor {
  int width;
  int maxcode;
  int free_code;
  int fast;
  int restart;
  int best_ratio;
  int group_count;  // codes in the group being filled, 0 to 7
  int prefix;       // -1 before the first byte
  int block_mode;
  uint64_t bits;  // codes not yet written, least significant first
  int nbits;
  uint16_t* child;  // fast: kChildWidth entries per prefix, 0 = none
  uint32_t* keys;   // hash or other-byte table: keys, kEmpty when free
  uint16_t* codes;  // the code of each key
  uint8_t symbol_index[256];
};

namespace {

void* allocate(memmgr_clump* memory, size_t size) {
  return memory != nullptr ? memmgr_getmem_null(memory, size) : getmem_null(size);
}

// ---- compressor -------------------------------------------------------------

void choose_symbols(LzwCompressor* c, const unsigned char* input, int length, int type) {
  std::memset(c->symbol_index, 0, sizeof c->symbol_index);
  if (type == LZW_FIXED) {
    for (int i = 0; i < 31; ++i) c->symbol_index[static_cast<unsigned char>(kFixedSymbols[i])] = static_cast<uint8_t>(i + 1);
    return;
  }
  long count[256] = {};
  for (int i = 0; i < length; ++i) ++count[input[i]];
  int order[256];
  for (int i = 0; i < 256; ++i) order[i] = i;
  std::stable_sort(order, order + 256, [&](int a, int b) { return count[a] > count[b]; });
  for (int i = 0; i < 31; ++i) c->symbol_index[order[i]] = static_cast<uint8_t>(i + 1);
}

void clear_tables(LzwCompressor* c) {
  if (c->fast) {
    std::memset(c->child, 0, sizeof(uint16_t) * kMaxMax * kChildWidth);
    std::fill(c->keys, c->keys + kOtherSize, kEmpty);
  } else {
    std::fill(c->keys, c->keys + kHashSize, kEmpty);
  }
}

bool set_up(LzwCompressor* c, bool fast) {
  c->fast = fast ? 1 : 0;
  if (fast) {
    c->child = static_cast<uint16_t*>(getmem_null(sizeof(uint16_t) * kMaxMax * kChildWidth));
    c->keys = static_cast<uint32_t*>(getmem_null(sizeof(uint32_t) * kOtherSize));
    c->codes = static_cast<uint16_t*>(getmem_null(sizeof(uint16_t) * kOtherSize));
  } else {
    c->keys = static_cast<uint32_t*>(getmem_null(sizeof(uint32_t) * kHashSize));
    c->codes = static_cast<uint16_t*>(getmem_null(sizeof(uint16_t) * kHashSize));
  }
  if (c->keys == nullptr || c->codes == nullptr || (fast && c->child == nullptr)) return false;
  clear_tables(c);
  return true;
}

void free_compressor(LzwCompressor* c) {
  if (c == nullptr) return;
  freemem(c->child);
  freemem(c->keys);
  freemem(c->codes);
  freemem(c);
}

void start_widths(LzwCompressor* c) {
  c->width = 9;
  c->maxcode = (1 << 9) - 1;
  c->free_code = c->block_mode ? 257 : 256;
}

inline void put_code(LzwCompressor* c, unsigned char*& out, unsigned code) {
  c->bits |= uint64_t{code} << c->nbits;
  c->nbits += c->width;
  while (c->nbits >= 8) {
    *out++ = static_cast<unsigned char>(c->bits);
    c->bits >>= 8;
    c->nbits -= 8;
  }
  c->group_count = (c->group_count + 1) & 7;
}

// Fills the group with zero codes: a reader skips the rest of a group when
// the width changes or after a CLEAR.
void complete_group(LzwCompressor* c, unsigned char*& out) {
  while (c->group_count != 0) put_code(c, out, 0);
}

// The code of prefix + byte, or -1; *slot receives where a definition goes.
inline int find(LzwCompressor* c, int prefix, unsigned char byte, uint32_t** slot_key, uint16_t** slot_code) {
  if (c->fast) {
    uint8_t symbol = c->symbol_index[byte];
    if (symbol != 0) {
      uint16_t* entry = &c->child[static_cast<size_t>(prefix) * kChildWidth + symbol];
      *slot_code = entry;
      *slot_key = nullptr;
      return *entry != 0 ? *entry : -1;
    }
    const uint32_t key = static_cast<uint32_t>(prefix) * 256 + byte;
    uint32_t i = (key % kMaxMax) * 2;
    for (;; i = (i + 1) & (kOtherSize - 1)) {
      if (c->keys[i] == key) return c->codes[i];
      if (c->keys[i] == kEmpty) break;
    }
    *slot_key = &c->keys[i];
    *slot_code = &c->codes[i];
    return -1;
  }
  const uint32_t key = (uint32_t{byte} << 16) + static_cast<uint32_t>(prefix);
  int i = (byte << 8) ^ prefix;
  if (c->keys[i] != key && c->keys[i] != kEmpty) {
    const int step = i == 0 ? 1 : kHashSize - i;
    do {
      i -= step;
      if (i < 0) i += kHashSize;
    } while (c->keys[i] != key && c->keys[i] != kEmpty);
  }
  if (c->keys[i] == key) return c->codes[i];
  *slot_key = &c->keys[i];
  *slot_code = &c->codes[i];
  return -1;
}

void compress_bytes(LzwCompressor* c, unsigned char*& out, const unsigned char* in, const unsigned char* end) {
  int prefix = c->prefix;
  for (; in < end; ++in) {
    const unsigned char byte = *in;
    uint32_t* slot_key = nullptr;
    uint16_t* slot_code = nullptr;
    const int code = find(c, prefix, byte, &slot_key, &slot_code);
    if (code >= 0) {
      prefix = code;
      continue;
    }
    put_code(c, out, static_cast<unsigned>(prefix));
    if (c->free_code > c->maxcode) {
      complete_group(c, out);
      ++c->width;
      c->maxcode = c->width == 16 ? kMaxMax : (1 << c->width) - 1;
    }
    if (c->free_code < kMaxMax) {
      if (slot_key != nullptr) *slot_key = c->fast ? static_cast<uint32_t>(prefix) * 256 + byte
                                                   : (uint32_t{byte} << 16) + static_cast<uint32_t>(prefix);
      *slot_code = static_cast<uint16_t>(c->free_code++);
    }
    prefix = byte;
  }
  c->prefix = prefix;
}

// ---- decoder ----------------------------------------------------------------

struct StoreHeader {
  size_t size;  // bytes after the header
  size_t pad;
};

StoreHeader* header_of(char* store) { return reinterpret_cast<StoreHeader*>(store) - 1; }

constexpr size_t kStoreSize = 1048576;
constexpr size_t kStoreMargin = 65536;

char** g_free_stores = nullptr;  // extensible array of free stores
btk_once g_pool_once{};
thr_handle g_pool_mutex = nullptr;

struct PoolLock {
  PoolLock() {
    thr_call_once(&g_pool_once, &g_pool_mutex, thr_mutex_holder_init, nullptr);
    thr_mutex_lock(g_pool_mutex);
  }
  ~PoolLock() { thr_mutex_unlock(g_pool_mutex); }
};

}  // namespace

struct LzwDecoder {
  int header_seen;  // header bytes read so far (0 to 3)
  int block_mode;
  int maxbits;
  int width;
  int maxcode;
  int maxmax;
  int free_code;
  int prev;  // -1 before the first code and after a CLEAR
  uint64_t bits;
  int nbits;
  int group_pos;    // codes read in the current group
  long skip_bits;   // the rest of a group being skipped
  uint32_t* offsets;  // each code's string in the store
  uint16_t* lengths;
  size_t store_pos;
  long out_pos;
  int ok;
  memmgr_clump* memory;
};

namespace {

constexpr size_t kCodeTableBytes = (kMaxMax + 1) * (sizeof(uint32_t) + sizeof(uint16_t));

void bad(const char* what) { dbg_err_crash("uncompress_buffer", "%s", what); }

void reset_codes(LzwDecoder* d) {
  d->width = 9;
  d->maxcode = (1 << 9) - 1;
  d->free_code = d->block_mode ? 257 : 256;
  d->prev = -1;
  d->store_pos = 256;
}

// Makes room for `more` bytes at the store's write position, keeping the
// margin a string needs; false when it cannot grow.
bool store_room(LzwDecoder* d, char** store, size_t more) {
  StoreHeader* h = header_of(*store);
  if (d->store_pos + more + kStoreMargin <= h->size) return true;
  const size_t wanted = d->store_pos + more + kStoreMargin;
  const size_t shortfall = wanted - h->size;
  size_t size = std::max(h->size + h->size / 2, h->size + 2 * shortfall) + 1;
  if (size > (size_t{1} << 40)) return false;
  void* grown = relocmem(h, sizeof(StoreHeader) + size);
  if (grown == nullptr) return false;
  h = static_cast<StoreHeader*>(grown);
  h->size = size;
  *store = reinterpret_cast<char*>(h + 1);
  return true;
}

struct Output {
  char** buffer;
  long size;
  lzw_grow_fn grow;
  void* data;
};

// Short strings are copied 16 bytes at a time, so every buffer keeps that
// much slack behind its write position.
constexpr long kSlack = 16;

inline void copy_short(char* to, const char* from) {
  char chunk[kSlack];
  std::memcpy(chunk, from, kSlack);
  std::memcpy(to, chunk, kSlack);
}

inline void copy_string(char* to, const char* from, size_t length) {
  if (length <= static_cast<size_t>(kSlack)) copy_short(to, from);
  else std::memmove(to, from, length);
}

inline bool output_room(LzwDecoder* d, Output& o, long more) {
  if (more > LONG_MAX - d->out_pos - kSlack) return false;
  const long needed = d->out_pos + more + kSlack;
  if (needed <= o.size) return true;
  if (o.grow == nullptr) return false;
  long size = o.grow(o.buffer, needed, o.data);
  if (size < needed || *o.buffer == nullptr) return false;
  o.size = size;
  return true;
}

// One code; false stops decoding.
bool take_code(LzwDecoder* d, int code, char** store, Output& o) {
  if (d->block_mode && code == kClear) {
    if (d->width != d->maxbits) return false;
    // The compressor completes the group after a CLEAR.
    const int old_width = d->width;
    if (d->group_pos != 0) d->skip_bits += static_cast<long>(8 - d->group_pos) * old_width;
    d->group_pos = 0;
    reset_codes(d);
    return true;
  }
  const char* base = *store;
  if (d->prev < 0) {
    if (code > 255) return false;
    if (!output_room(d, o, 1)) return false;
    (*o.buffer)[d->out_pos++] = static_cast<char>(code);
    d->prev = code;
    return true;
  }
  const bool defining = d->free_code < d->maxmax;
  if (code > d->free_code || (code == d->free_code && !defining)) return false;
  if (defining) {
    // previous string + first byte of this one (of the previous string when
    // the code is the one being defined)
    const size_t prev_len = d->lengths[d->prev];
    if (!store_room(d, store, prev_len + 1)) return false;
    char* s = *store;
    const size_t at = d->store_pos;
    copy_string(s + at, s + d->offsets[d->prev], prev_len);
    s[at + prev_len] = code == d->free_code ? s[at] : s[d->offsets[code]];
    d->offsets[d->free_code] = static_cast<uint32_t>(at);
    d->lengths[d->free_code] = static_cast<uint16_t>(prev_len + 1);
    d->store_pos += prev_len + 1;
    ++d->free_code;
    base = s;
  }
  const long len = d->lengths[code];
  if (!output_room(d, o, len)) return false;
  copy_string(*o.buffer + d->out_pos, base + d->offsets[code], static_cast<size_t>(len));
  d->out_pos += len;
  d->prev = code;
  return true;
}

// Takes the codes the buffered bits hold; at the end of the stream the
// leftover bits (fewer than a code) are the last group's padding.
bool drain(LzwDecoder* d, const unsigned char*& in, const unsigned char* end, char** store, Output& o) {
  for (;;) {
    while (d->nbits <= 56 && in < end) {
      d->bits |= uint64_t{*in++} << d->nbits;
      d->nbits += 8;
    }
    if (d->skip_bits > 0) {
      const int n = static_cast<int>(std::min<long>(d->skip_bits, d->nbits));
      d->bits = n == 64 ? 0 : d->bits >> n;
      d->nbits -= n;
      d->skip_bits -= n;
      if (d->skip_bits > 0) {
        if (in == end) return true;
        continue;
      }
    }
    if (d->free_code > d->maxcode && d->width < d->maxbits) {
      // The rest of the group is padding written when the width grew.
      if (d->group_pos != 0) {
        d->skip_bits = static_cast<long>(8 - d->group_pos) * d->width;
        d->group_pos = 0;
      }
      ++d->width;
      d->maxcode = d->width == d->maxbits ? d->maxmax : (1 << d->width) - 1;
      continue;
    }
    if (d->nbits < d->width) {
      if (in == end) return true;
      continue;
    }
    const int code = static_cast<int>(d->bits & ((uint64_t{1} << d->width) - 1));
    d->bits >>= d->width;
    d->nbits -= d->width;
    d->group_pos = (d->group_pos + 1) & 7;
    if (!take_code(d, code, store, o)) return false;
  }
}

}  // namespace

int lzw_compress_buffer(unsigned char** out, const unsigned char* input, int length, LzwCompressor** state, int type,
                        long room) {
  if (out == nullptr || *out == nullptr || state == nullptr || length < 0 || (length > 0 && input == nullptr) ||
      type < LZW_FIXED || type > LZW_BLOCK || room < lzw_compress_room(length))
    return -1;
  unsigned char* p = *out;
  const unsigned char* in = input;
  const unsigned char* end = input + length;
  LzwCompressor* c = *state;
  if (c == nullptr) {
    c = static_cast<LzwCompressor*>(getmem_null(sizeof(LzwCompressor)));
    if (c == nullptr) return -1;
    std::memset(c, 0, sizeof *c);
    const bool fast = length >= kFastInput;
    if (!set_up(c, fast)) {
      free_compressor(c);
      return -1;
    }
    c->block_mode = fast && type == LZW_BLOCK ? 1 : 0;
    if (fast) choose_symbols(c, input, length, type);
    start_widths(c);
    c->prefix = -1;
    *state = c;
    *p++ = kMagic0;
    *p++ = kMagic1;
    *p++ = static_cast<unsigned char>(16 | (c->block_mode ? kBlockFlag : 0));
  }
  if (c->restart && length > kRestartInput) {
    // The ratio fell once the table was full: start a new table on this
    // buffer's own statistics.
    c->restart = 0;
    put_code(c, p, static_cast<unsigned>(c->prefix));
    put_code(c, p, kClear);
    complete_group(c, p);
    choose_symbols(c, input, length, LZW_COUNTED);
    clear_tables(c);
    start_widths(c);
    c->prefix = *in++;
  }
  if (in < end && c->prefix < 0) c->prefix = *in++;
  const bool at_16 = c->width == 16;
  compress_bytes(c, p, in, end);
  const long written = p - *out;
  if (c->block_mode && at_16 && c->free_code >= kMaxMax && written > 0) {
    const long ratio = length / written;
    if (ratio >= c->best_ratio && ratio != 0) c->best_ratio = static_cast<int>(ratio);
    else c->restart = 1;
  }
  *out = p;
  return static_cast<int>(written);
}

int lzw_compress_finish(unsigned char** out, LzwCompressor** state, long room) {
  if (state == nullptr || *state == nullptr) return 0;
  if (out == nullptr || *out == nullptr || room < LZW_FINISH_ROOM) return -1;
  LzwCompressor* c = *state;
  unsigned char* p = *out;
  if (c->prefix >= 0) put_code(c, p, static_cast<unsigned>(c->prefix));
  // The last group is cut to the bytes its codes occupy.
  if (c->nbits > 0) *p++ = static_cast<unsigned char>(c->bits);
  free_compressor(c);
  *state = nullptr;
  const int written = static_cast<int>(p - *out);
  *out = p;
  return written;
}

long uncompress_buffer(const unsigned char* input, long length, char** output, LzwDecoder** state,
                       void** code_table, char** store, lzw_size_fn size, lzw_grow_fn grow, void* data,
                       memmgr_clump* memory) {
  if (code_table == nullptr || state == nullptr || store == nullptr || output == nullptr || size == nullptr ||
      (length > 0 && input == nullptr)) {
    bad("Invalid args");
    return -1;
  }
  Output o{output, size(data), grow, data};
  LzwDecoder* d = *state;
  if (d == nullptr) {
    if (*store == nullptr) lzw_store_take(store);
    if (*code_table == nullptr) *code_table = allocate(memory, kCodeTableBytes);
    d = static_cast<LzwDecoder*>(allocate(memory, sizeof(LzwDecoder)));
    if (*store == nullptr || *code_table == nullptr || d == nullptr) {
      freemem(d);
      bad("no memory");
      return -1;
    }
    std::memset(d, 0, sizeof *d);
    d->memory = memory;
    d->ok = 1;
    d->offsets = static_cast<uint32_t*>(*code_table);
    d->lengths = reinterpret_cast<uint16_t*>(d->offsets + kMaxMax + 1);
    for (int i = 0; i < 256; ++i) {
      (*store)[i] = static_cast<char>(i);
      d->offsets[i] = static_cast<uint32_t>(i);
      d->lengths[i] = 1;
    }
    *state = d;
  }
  if (!d->ok) return -1;
  const long before = d->out_pos;
  const unsigned char* in = input;
  const unsigned char* end = length > 0 ? input + length : input;
  while (d->header_seen < 3 && in < end) {
    const unsigned char b = *in++;
    if (d->header_seen == 0 && b != kMagic0) d->ok = 0;
    if (d->header_seen == 1 && b != kMagic1) d->ok = 0;
    if (d->header_seen == 2) {
      d->block_mode = (b & kBlockFlag) ? 1 : 0;
      d->maxbits = b & 0x1F;
      if (d->maxbits < 9 || d->maxbits > 16) d->ok = 0;
      d->maxmax = 1 << d->maxbits;
      reset_codes(d);
    }
    ++d->header_seen;
    if (!d->ok) break;
  }
  if (d->ok && d->header_seen == 3 && !drain(d, in, end, store, o)) d->ok = 0;
  if (!d->ok) {
    bad("bad things happened");
    return -1;
  }
  return d->out_pos - before;
}

long lzw_uncompress_end(char** output, LzwDecoder** state, void** code_table, char** store, lzw_size_fn size,
                        lzw_grow_fn grow, void* data) {
  // Codes are taken as soon as their bits arrive, so what is left at the
  // end is at most the last group's padding: one last call only checks.
  long answer = 0;
  if (state != nullptr && *state != nullptr)
    answer = uncompress_buffer(nullptr, -1, output, state, code_table, store, size, grow, data, (*state)->memory);
  lzw_uncompress_abort(state);
  if (code_table != nullptr) {
    freemem(*code_table);
    *code_table = nullptr;
  }
  if (store != nullptr) lzw_store_give_back(store);
  return answer;
}

void lzw_uncompress_abort(LzwDecoder** state) {
  if (state == nullptr || *state == nullptr) return;
  freemem(*state);
  *state = nullptr;
}

void lzw_store_take(char** store) {
  if (store == nullptr) return;
  {
    PoolLock lock;
    const int n = g_free_stores != nullptr ? xar_count(&g_free_stores) : 0;
    if (n > 0) {
      *store = g_free_stores[n - 1];
      xar_remove(&g_free_stores, n - 1, 1);
      return;
    }
  }
  auto* h = static_cast<StoreHeader*>(getmem_null(sizeof(StoreHeader) + kStoreSize));
  if (h == nullptr) {
    *store = nullptr;
    return;
  }
  h->size = kStoreSize;
  *store = reinterpret_cast<char*>(h + 1);
}

void lzw_store_give_back(char** store) {
  if (store == nullptr || *store == nullptr) return;
  PoolLock lock;
  if (g_free_stores == nullptr) g_free_stores = static_cast<char**>(xar_alloc(0, sizeof(char*), 4));
  if (g_free_stores == nullptr || xar_append(&g_free_stores, 1, store) == nullptr) freemem(header_of(*store));
  *store = nullptr;
}
