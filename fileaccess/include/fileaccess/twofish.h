// Twofish, the 128-bit block cipher, in the shape of its reference C
// interface: a key instance made from hexadecimal key text (makeKey, reKey),
// a cipher instance holding the mode and IV (cipherInit), and block routines
// that code whole 128-bit blocks (ECB, CBC) or single bits (CFB-1).
//
//   keyInstance key{};
//   cipherInstance cipher{};
//   makeKey(&key, TF_DIR_ENCRYPT, 128, "00112233445566778899aabbccddeeff");
//   cipherInit(&cipher, TF_MODE_CBC, "000102030405060708090a0b0c0d0e0f");
//   blockEncrypt(&cipher, &key, plain, 8 * length, coded);
//
// Key and IV text: two hexadecimal characters a byte, the first the high
// nibble; bytes fill each 32-bit word from its low end.
#pragma once

#include <cstdint>

constexpr uint8_t TF_DIR_ENCRYPT = 0;
constexpr uint8_t TF_DIR_DECRYPT = 1;
constexpr uint8_t TF_MODE_ECB = 1;
constexpr uint8_t TF_MODE_CBC = 2;
constexpr uint8_t TF_MODE_CFB1 = 3;

constexpr int TF_OK = 1;
constexpr int TF_BAD_KEY_MAT = -2;
constexpr int TF_BAD_IV_MAT = -8;

struct keyInstance {
  uint8_t direction;        // TF_DIR_*; also the order the round subkeys are in
  int32_t keyLen;           // bits, a multiple of 64
  char keyMaterial[68];     // the key text, cut at index 64
  int32_t numRounds;        // 16
  uint32_t key32[8];        // the key words
  uint32_t sboxKeys[4];     // the RS-coded key halves
  uint32_t subKeys[40];     // whitening and round subkeys
  uint32_t sBox8x32[4][256];  // the fully keyed S-boxes (MDS column included)
};

struct cipherInstance {
  uint8_t mode;    // TF_MODE_*
  uint8_t IV[16];
  uint32_t iv32[4];
};

/// Stores the direction, the length rounded up to a multiple of 64 and zero
/// key words; with key text parses it (TF_BAD_KEY_MAT on a bad digit) and
/// runs reKey. Without key text (null or "") the caller fills key32 and calls
/// reKey itself.
int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial);
/// Builds the S-box key words, the subkeys and the keyed S-boxes from key32.
int reKey(keyInstance* key);
/// Stores the mode; outside ECB parses an IV text (TF_BAD_IV_MAT on a bad
/// digit). ECB ignores the IV.
int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV);
/// Codes inputLen bits: ECB and CBC whole blocks (a partial last block is
/// read and written whole), CFB-1 bit by bit, most significant bit of each
/// byte first. CBC and CFB-1 leave the chain in the cipher instance, so
/// that the next call continues it. Input and output may be the same buffer.
/// Answers inputLen.
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer);
