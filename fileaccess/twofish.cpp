// Twofish: the key schedule builds fully keyed S-boxes (the q permutations,
// the key bytes and the MDS column of each input byte folded into one
// table), so that the g function is four lookups and three XORs.
#include "fileaccess/twofish.h"

#include <cstring>

namespace {

// ---- fixed tables, built once ------------------------------------------------

struct Tables {
  uint8_t q[2][256];
  uint32_t mds[4][256];  // column i of the MDS matrix times each byte
};

// The 4-bit permutations the two q permutations are built from.
constexpr uint8_t kT[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Product in GF(2^8) modulo the given polynomial.
uint8_t gf_mul(uint8_t a, uint8_t b, unsigned poly) {
  unsigned x = a, r = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(r);
}

uint8_t ror4(uint8_t x) { return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 0xF); }

uint8_t q_of(int which, uint8_t x) {
  const auto& t = kT[which];
  uint8_t a = x >> 4, b = x & 0xF;
  uint8_t a1 = a ^ b, b1 = (a ^ ror4(b) ^ (a << 3)) & 0xF;
  uint8_t a2 = t[0][a1], b2 = t[1][b1];
  uint8_t a3 = a2 ^ b2, b3 = (a2 ^ ror4(b2) ^ (a2 << 3)) & 0xF;
  return static_cast<uint8_t>((t[3][b3] << 4) | t[2][a3]);
}

const Tables& tables() {
  static const Tables built = [] {
    Tables t{};
    for (int x = 0; x < 256; ++x) {
      t.q[0][x] = q_of(0, static_cast<uint8_t>(x));
      t.q[1][x] = q_of(1, static_cast<uint8_t>(x));
    }
    for (int col = 0; col < 4; ++col)
      for (int x = 0; x < 256; ++x) {
        uint32_t word = 0;
        for (int row = 0; row < 4; ++row)
          word |= uint32_t{gf_mul(kMds[row][col], static_cast<uint8_t>(x), 0x169)} << (8 * row);
        t.mds[col][x] = word;
      }
    return t;
  }();
  return built;
}

// ---- key schedule -----------------------------------------------------------

uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
uint8_t byte_of(uint32_t w, int i) { return static_cast<uint8_t>(w >> (8 * i)); }

// Byte i of the h function: the q permutations it passes through, each
// followed by the matching byte of a key word (l[k-1] first, l[0] last),
// then a final q; the MDS column is applied by the caller.
uint8_t h_byte(const Tables& t, int i, uint8_t x, const uint32_t* l, int k) {
  const auto& q0 = t.q[0];
  const auto& q1 = t.q[1];
  // kStage[s][i] is 1 where byte i uses q1: stage 0 goes with l[3] (k = 4
  // only), 1 with l[2] (k >= 3), 2 with l[1], 3 with l[0].
  static constexpr uint8_t kStage[4][4] = {{1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  static constexpr uint8_t kLast[4] = {1, 0, 1, 0};
  uint8_t y = x;
  if (k == 4) y = static_cast<uint8_t>((kStage[0][i] ? q1 : q0)[y] ^ byte_of(l[3], i));
  if (k >= 3) y = static_cast<uint8_t>((kStage[1][i] ? q1 : q0)[y] ^ byte_of(l[2], i));
  y = static_cast<uint8_t>((kStage[2][i] ? q1 : q0)[y] ^ byte_of(l[1], i));
  y = static_cast<uint8_t>((kStage[3][i] ? q1 : q0)[y] ^ byte_of(l[0], i));
  return (kLast[i] ? q1 : q0)[y];
}

uint32_t h_fn(const Tables& t, uint32_t x, const uint32_t* l, int k) {
  uint32_t z = 0;
  for (int i = 0; i < 4; ++i) z ^= t.mds[i][h_byte(t, i, byte_of(x, i), l, k)];
  return z;
}

uint32_t rs_word(uint32_t even, uint32_t odd) {
  uint8_t m[8];
  for (int i = 0; i < 4; ++i) {
    m[i] = byte_of(even, i);
    m[4 + i] = byte_of(odd, i);
  }
  uint32_t s = 0;
  for (int row = 0; row < 4; ++row) {
    uint8_t v = 0;
    for (int j = 0; j < 8; ++j) v ^= gf_mul(kRs[row][j], m[j], 0x14D);
    s |= uint32_t{v} << (8 * row);
  }
  return s;
}

// Puts the round subkeys in the order the routine for `direction` walks:
// deciphering walks the rounds backwards, so its pairs are stored reversed.
void order_subkeys(keyInstance* key, uint8_t direction) {
  if (key->direction == direction) return;
  uint32_t* round = key->subKeys + 8;
  for (int r = 0; r < 8; ++r) {
    int other = 15 - r;
    uint32_t a = round[2 * r], b = round[2 * r + 1];
    round[2 * r] = round[2 * other];
    round[2 * r + 1] = round[2 * other + 1];
    round[2 * other] = a;
    round[2 * other + 1] = b;
  }
  key->direction = direction;
}

// ---- blocks -----------------------------------------------------------------

uint32_t load32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

struct Block {
  uint32_t w[4];
};

inline uint32_t g0(const keyInstance* k, uint32_t x) {
  return k->sBox8x32[0][x & 0xFF] ^ k->sBox8x32[1][(x >> 8) & 0xFF] ^ k->sBox8x32[2][(x >> 16) & 0xFF] ^
         k->sBox8x32[3][x >> 24];
}
inline uint32_t g1(const keyInstance* k, uint32_t x) { return g0(k, rol(x, 8)); }

// Needs the subkeys in enciphering order.
Block encrypt_block(const keyInstance* k, Block in) {
  const uint32_t* K = k->subKeys;
  uint32_t a = in.w[0] ^ K[0], b = in.w[1] ^ K[1], c = in.w[2] ^ K[2], d = in.w[3] ^ K[3];
  for (int r = 0; r < 16; r += 2) {
    uint32_t t0 = g0(k, a), t1 = g1(k, b);
    c = ror(c ^ (t0 + t1 + K[8 + 2 * r]), 1);
    d = rol(d, 1) ^ (t0 + 2 * t1 + K[9 + 2 * r]);
    t0 = g0(k, c);
    t1 = g1(k, d);
    a = ror(a ^ (t0 + t1 + K[10 + 2 * r]), 1);
    b = rol(b, 1) ^ (t0 + 2 * t1 + K[11 + 2 * r]);
  }
  return Block{{c ^ K[4], d ^ K[5], a ^ K[6], b ^ K[7]}};
}

// Needs the subkeys in deciphering order (round pairs reversed).
Block decrypt_block(const keyInstance* k, Block in) {
  const uint32_t* K = k->subKeys;
  uint32_t c = in.w[0] ^ K[4], d = in.w[1] ^ K[5], a = in.w[2] ^ K[6], b = in.w[3] ^ K[7];
  for (int r = 0; r < 16; r += 2) {
    uint32_t t0 = g0(k, c), t1 = g1(k, d);
    a = rol(a, 1) ^ (t0 + t1 + K[8 + 2 * r]);
    b = ror(b ^ (t0 + 2 * t1 + K[9 + 2 * r]), 1);
    t0 = g0(k, a);
    t1 = g1(k, b);
    c = rol(c, 1) ^ (t0 + t1 + K[10 + 2 * r]);
    d = ror(d ^ (t0 + 2 * t1 + K[11 + 2 * r]), 1);
  }
  return Block{{a ^ K[0], b ^ K[1], c ^ K[2], d ^ K[3]}};
}

Block load_block(const uint8_t* p) { return Block{{load32(p), load32(p + 4), load32(p + 8), load32(p + 12)}}; }

void store_block(uint8_t* p, const Block& b) {
  for (int i = 0; i < 4; ++i) store32(p + 4 * i, b.w[i]);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses bits/4 characters into words, low byte of each word first.
bool parse_hex(const char* text, int bits, uint32_t* words) {
  for (int i = 0; i < bits / 8; ++i) {
    int hi = hex_digit(text[2 * i]);
    if (hi < 0) return false;
    int lo = hex_digit(text[2 * i + 1]);
    if (lo < 0) return false;
    words[i / 4] |= static_cast<uint32_t>(hi << 4 | lo) << (8 * (i % 4));
  }
  return true;
}

int block_count(int bits) { return bits > 0 ? (bits - 1) / 128 + 1 : 0; }

// One bit of CFB-1: the first bit of the enciphered IV codes the bit; the
// cipher-text bit is shifted into the IV's end.
int cfb1_bit(cipherInstance* cipher, const keyInstance* key, int in_bit, bool decrypting) {
  Block out = encrypt_block(key, load_block(cipher->IV));
  uint8_t first = static_cast<uint8_t>(out.w[0]);
  int out_bit = in_bit ^ (first >> 7);
  int cipher_bit = decrypting ? in_bit : out_bit;
  for (int i = 0; i < 15; ++i) cipher->IV[i] = static_cast<uint8_t>(cipher->IV[i] << 1 | cipher->IV[i + 1] >> 7);
  cipher->IV[15] = static_cast<uint8_t>(cipher->IV[15] << 1 | cipher_bit);
  return out_bit;
}

int code_cfb1(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int bits, uint8_t* output,
              bool decrypting) {
  order_subkeys(key, TF_DIR_ENCRYPT);
  for (int i = 0; i < bits; ++i) {
    int shift = 7 - (i % 8);
    int in_bit = (input[i / 8] >> shift) & 1;
    int out_bit = cfb1_bit(cipher, key, in_bit, decrypting);
    uint8_t& o = output[i / 8];
    o = static_cast<uint8_t>((o & ~(1 << shift)) | (out_bit << shift));
  }
  return bits;
}

}  // namespace

int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial) {
  if (keyLen <= 0 || keyLen > 256) return TF_BAD_KEY_MAT;
  key->direction = direction;
  key->keyLen = (keyLen + 63) / 64 * 64;
  key->numRounds = 16;
  std::memset(key->key32, 0, sizeof key->key32);
  std::memset(key->keyMaterial, 0, sizeof key->keyMaterial);
  if (keyMaterial == nullptr || keyMaterial[0] == '\0') return TF_OK;
  std::strncpy(key->keyMaterial, keyMaterial, 64);
  if (!parse_hex(key->keyMaterial, key->keyLen, key->key32)) return TF_BAD_KEY_MAT;
  return reKey(key);
}

int reKey(keyInstance* key) {
  const Tables& t = tables();
  int k = key->keyLen / 64;
  uint32_t even[4] = {}, odd[4] = {};
  for (int i = 0; i < k; ++i) {
    even[i] = key->key32[2 * i];
    odd[i] = key->key32[2 * i + 1];
    // The S-box words go in reverse: the last one is the innermost.
    key->sboxKeys[k - 1 - i] = rs_word(even[i], odd[i]);
  }
  constexpr uint32_t kRho = 0x01010101;
  for (int i = 0; i < 20; ++i) {
    uint32_t a = h_fn(t, 2 * i * kRho, even, k);
    uint32_t b = rol(h_fn(t, (2 * i + 1) * kRho, odd, k), 8);
    key->subKeys[2 * i] = a + b;
    key->subKeys[2 * i + 1] = rol(a + 2 * b, 9);
  }
  for (int i = 0; i < 4; ++i)
    for (int x = 0; x < 256; ++x)
      key->sBox8x32[i][x] = t.mds[i][h_byte(t, i, static_cast<uint8_t>(x), key->sboxKeys, k)];
  // The schedule leaves the subkeys in enciphering order.
  uint8_t wanted = key->direction;
  key->direction = TF_DIR_ENCRYPT;
  order_subkeys(key, wanted);
  return TF_OK;
}

int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV) {
  if (mode != TF_MODE_ECB && IV != nullptr) {
    uint32_t words[4] = {};
    if (!parse_hex(IV, 128, words)) return TF_BAD_IV_MAT;
    for (int i = 0; i < 4; ++i) {
      cipher->iv32[i] = words[i];
      store32(cipher->IV + 4 * i, words[i]);
    }
  }
  cipher->mode = mode;
  return TF_OK;
}

int blockEncrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer) {
  if (cipher->mode == TF_MODE_CFB1) return code_cfb1(cipher, key, input, inputLen, outBuffer, false);
  order_subkeys(key, TF_DIR_ENCRYPT);
  const int n = block_count(inputLen);
  if (cipher->mode == TF_MODE_CBC) {
    Block chain{{cipher->iv32[0], cipher->iv32[1], cipher->iv32[2], cipher->iv32[3]}};
    for (int i = 0; i < n; ++i) {
      Block b = load_block(input + 16 * i);
      for (int j = 0; j < 4; ++j) b.w[j] ^= chain.w[j];
      chain = encrypt_block(key, b);
      store_block(outBuffer + 16 * i, chain);
    }
    for (int j = 0; j < 4; ++j) cipher->iv32[j] = chain.w[j];
  } else {
    for (int i = 0; i < n; ++i) store_block(outBuffer + 16 * i, encrypt_block(key, load_block(input + 16 * i)));
  }
  return inputLen;
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer) {
  if (cipher->mode == TF_MODE_CFB1) return code_cfb1(cipher, key, input, inputLen, outBuffer, true);
  order_subkeys(key, TF_DIR_DECRYPT);
  const int n = block_count(inputLen);
  if (cipher->mode == TF_MODE_CBC) {
    Block chain{{cipher->iv32[0], cipher->iv32[1], cipher->iv32[2], cipher->iv32[3]}};
    for (int i = 0; i < n; ++i) {
      Block coded = load_block(input + 16 * i);  // read before an in-place write
      Block b = decrypt_block(key, coded);
      for (int j = 0; j < 4; ++j) b.w[j] ^= chain.w[j];
      store_block(outBuffer + 16 * i, b);
      chain = coded;
    }
    for (int j = 0; j < 4; ++j) cipher->iv32[j] = chain.w[j];
  } else {
    for (int i = 0; i < n; ++i) store_block(outBuffer + 16 * i, decrypt_block(key, load_block(input + 16 * i)));
  }
  return inputLen;
}
