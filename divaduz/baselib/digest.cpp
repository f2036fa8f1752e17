// MD5 and SHA-1. Both take 64-byte blocks and pad the same way (a 0x80
// byte, zeros, the bit length in the last 8 bytes); MD5 is little-endian,
// SHA-1 big-endian.
#include "baselib/digest.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// ---- MD5 --------------------------------------------------------------------

// The sine table of RFC 1321: floor(|sin(i + 1)| * 2^32); a double holds
// every entry exactly enough for the floor to come out right.
const std::array<uint32_t, 64>& md5_table() {
  static const std::array<uint32_t, 64> table = [] {
    std::array<uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i)
      t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return t;
  }();
  return table;
}

constexpr int md5_shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void md5_block(uint32_t state[4], const uint8_t* p) {
  const auto& t = md5_table();
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t{p[4 * i]} | uint32_t{p[4 * i + 1]} << 8 | uint32_t{p[4 * i + 2]} << 16 |
           uint32_t{p[4 * i + 3]} << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    int round = i / 16;
    uint32_t f;
    int g;
    switch (round) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    uint32_t next = b + rotl(a + f + t[i] + x[g], md5_shift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// ---- SHA-1 ------------------------------------------------------------------

void sha1_block(uint32_t state[5], const uint8_t* p) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 |
           uint32_t{p[4 * i + 3]};
  for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t temp = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

// ---- shared framing ---------------------------------------------------------

template <class Ctx, void (*Block)(uint32_t*, const uint8_t*)>
int feed(Ctx* ctx, const void* data, size_t length) {
  if (ctx == nullptr || (data == nullptr && length != 0)) return BTK_DIGEST_NULL;
  if (ctx->computed) return BTK_DIGEST_STATE;
  if (ctx->corrupted) return BTK_DIGEST_TOO_LONG;
  const auto* p = static_cast<const uint8_t*>(data);
  while (length > 0) {
    uint64_t before = ctx->bit_count;
    ctx->bit_count += 8;
    if (ctx->bit_count < before) {
      ctx->corrupted = 1;
      return BTK_DIGEST_TOO_LONG;
    }
    ctx->block[ctx->used++] = *p++;
    --length;
    if (ctx->used == 64) {
      Block(ctx->state, ctx->block);
      ctx->used = 0;
    }
  }
  return BTK_DIGEST_OK;
}

template <class Ctx, void (*Block)(uint32_t*, const uint8_t*)>
void finish(Ctx* ctx, bool big_endian) {
  uint64_t bits = ctx->bit_count;
  ctx->block[ctx->used++] = 0x80;
  if (ctx->used > 56) {
    std::memset(ctx->block + ctx->used, 0, 64 - ctx->used);
    Block(ctx->state, ctx->block);
    ctx->used = 0;
  }
  std::memset(ctx->block + ctx->used, 0, 56 - ctx->used);
  for (int i = 0; i < 8; ++i)
    ctx->block[56 + i] = static_cast<uint8_t>(big_endian ? bits >> (56 - 8 * i) : bits >> (8 * i));
  Block(ctx->state, ctx->block);
  std::memset(ctx->block, 0, sizeof ctx->block);
  ctx->used = 0;
  ctx->computed = 1;
}

}  // namespace

int btk_md5_reset(btk_md5_ctx* ctx) {
  if (ctx == nullptr) return BTK_DIGEST_NULL;
  *ctx = btk_md5_ctx{};
  ctx->state[0] = 0x67452301u;
  ctx->state[1] = 0xEFCDAB89u;
  ctx->state[2] = 0x98BADCFEu;
  ctx->state[3] = 0x10325476u;
  return BTK_DIGEST_OK;
}

int btk_md5_input(btk_md5_ctx* ctx, const void* data, size_t length) {
  return feed<btk_md5_ctx, md5_block>(ctx, data, length);
}

int btk_md5_result(btk_md5_ctx* ctx, uint8_t digest[BTK_MD5_SIZE]) {
  if (ctx == nullptr || digest == nullptr) return BTK_DIGEST_NULL;
  if (ctx->corrupted) return BTK_DIGEST_TOO_LONG;
  if (!ctx->computed) finish<btk_md5_ctx, md5_block>(ctx, false);
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(ctx->state[i / 4] >> (8 * (i % 4)));
  return BTK_DIGEST_OK;
}

int btk_sha1_reset(btk_sha1_ctx* ctx) {
  if (ctx == nullptr) return BTK_DIGEST_NULL;
  *ctx = btk_sha1_ctx{};
  ctx->state[0] = 0x67452301u;
  ctx->state[1] = 0xEFCDAB89u;
  ctx->state[2] = 0x98BADCFEu;
  ctx->state[3] = 0x10325476u;
  ctx->state[4] = 0xC3D2E1F0u;
  return BTK_DIGEST_OK;
}

int btk_sha1_input(btk_sha1_ctx* ctx, const void* data, size_t length) {
  return feed<btk_sha1_ctx, sha1_block>(ctx, data, length);
}

int btk_sha1_result(btk_sha1_ctx* ctx, uint8_t digest[BTK_SHA1_SIZE]) {
  if (ctx == nullptr || digest == nullptr) return BTK_DIGEST_NULL;
  if (ctx->corrupted) return BTK_DIGEST_TOO_LONG;
  if (!ctx->computed) finish<btk_sha1_ctx, sha1_block>(ctx, true);
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(ctx->state[i / 4] >> (24 - 8 * (i % 4)));
  return BTK_DIGEST_OK;
}
