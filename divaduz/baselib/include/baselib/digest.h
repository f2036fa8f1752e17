// Message digests: MD5 (RFC 1321) and SHA-1 (FIPS 180-1) behind the reset,
// input and result interface of RFC 3174.
//
// A context is reset, fed any number of byte runs and asked once for its
// result; after the result it refuses more input until it is reset again.
// Copying a context (a plain struct copy) forks the computation, which is
// how the random generator of the UUIDs reads a running digest.
#pragma once

#include <cstddef>
#include <cstdint>

/// Results of the digest operations.
constexpr int BTK_DIGEST_OK = 0;
constexpr int BTK_DIGEST_NULL = 1;        // a null context or data pointer
constexpr int BTK_DIGEST_TOO_LONG = 2;    // more than 2^64 - 1 bits of input
constexpr int BTK_DIGEST_STATE = 3;       // input after the result

constexpr int BTK_MD5_SIZE = 16;
constexpr int BTK_SHA1_SIZE = 20;

struct btk_md5_ctx {
  uint32_t state[4];
  uint64_t bit_count;
  uint8_t block[64];
  uint32_t used;      // bytes waiting in block
  uint8_t computed;   // the result has been taken
  uint8_t corrupted;  // the input was too long
};

struct btk_sha1_ctx {
  uint32_t state[5];
  uint64_t bit_count;
  uint8_t block[64];
  uint32_t used;
  uint8_t computed;
  uint8_t corrupted;
};

int btk_md5_reset(btk_md5_ctx* ctx);
int btk_md5_input(btk_md5_ctx* ctx, const void* data, size_t length);
/// Pads, finishes and writes the 16 bytes; a second call gives the same bytes.
int btk_md5_result(btk_md5_ctx* ctx, uint8_t digest[BTK_MD5_SIZE]);

int btk_sha1_reset(btk_sha1_ctx* ctx);
int btk_sha1_input(btk_sha1_ctx* ctx, const void* data, size_t length);
/// Pads, finishes and writes the 20 bytes; a second call gives the same bytes.
int btk_sha1_result(btk_sha1_ctx* ctx, uint8_t digest[BTK_SHA1_SIZE]);
