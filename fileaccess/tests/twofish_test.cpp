// Twofish against its published vectors and against libgcrypt's Twofish.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/twofish.h"

namespace {

std::string hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::vector<uint8_t> tf_random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// libgcrypt knows 128- and 256-bit Twofish keys.
std::vector<uint8_t> gcrypt_code(const std::vector<uint8_t>& key, int mode, const uint8_t* iv,
                                 const std::vector<uint8_t>& input) {
  gcry_cipher_hd_t h = nullptr;
  const int algo = key.size() == 16 ? GCRY_CIPHER_TWOFISH128 : GCRY_CIPHER_TWOFISH;
  EXPECT_EQ(gcry_cipher_open(&h, algo, mode, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
  if (iv != nullptr) {
    EXPECT_EQ(gcry_cipher_setiv(h, iv, 16), 0u);
  }
  std::vector<uint8_t> out(input.size());
  EXPECT_EQ(gcry_cipher_encrypt(h, out.data(), out.size(), input.data(), input.size()), 0u);
  gcry_cipher_close(h);
  return out;
}

// The key text whose bytes are `key` in order (the first two characters
// are the lowest byte of the first word, which is byte 0).
std::string key_text(const std::vector<uint8_t>& key) {
  std::string text = hex(key.data(), key.size());
  return text;
}

}  // namespace

TEST(Twofish, PublishedVectors) {
  struct Case {
    int bits;
    const char* key;
    const char* plain;
    const char* coded;
  };
  const Case cases[] = {
      {128, "00000000000000000000000000000000", "00000000000000000000000000000000",
       "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {192, "0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {256, "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
       "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    keyInstance key{};
    cipherInstance cipher{};
    ASSERT_EQ(makeKey(&key, TF_DIR_ENCRYPT, c.bits, c.key), TF_OK);
    EXPECT_EQ(key.keyLen, c.bits);
    EXPECT_EQ(key.numRounds, 16);
    ASSERT_EQ(cipherInit(&cipher, TF_MODE_ECB, nullptr), TF_OK);
    uint8_t plain[16] = {}, coded[16], back[16];
    EXPECT_EQ(blockEncrypt(&cipher, &key, plain, 128, coded), 128);
    EXPECT_EQ(hex(coded, 16), c.coded);
    EXPECT_EQ(blockDecrypt(&cipher, &key, coded, 128, back), 128);
    EXPECT_EQ(std::memcmp(back, plain, 16), 0);
  }
}

TEST(Twofish, AgreesWithLibgcryptInEcbAndCbc) {
  const std::vector<uint8_t> data = tf_random(16 * 40, 1);
  const std::vector<uint8_t> iv = tf_random(16, 2);
  for (size_t key_bytes : {16u, 32u}) {
    SCOPED_TRACE(key_bytes);
    const std::vector<uint8_t> key_bytes_v = tf_random(key_bytes, 3 + static_cast<unsigned>(key_bytes));
    keyInstance key{};
    ASSERT_EQ(makeKey(&key, TF_DIR_ENCRYPT, static_cast<int>(key_bytes * 8), key_text(key_bytes_v).c_str()), TF_OK);

    cipherInstance ecb{};
    cipherInit(&ecb, TF_MODE_ECB, nullptr);
    std::vector<uint8_t> ours(data.size());
    blockEncrypt(&ecb, &key, data.data(), static_cast<int>(data.size() * 8), ours.data());
    EXPECT_EQ(ours, gcrypt_code(key_bytes_v, GCRY_CIPHER_MODE_ECB, nullptr, data));

    cipherInstance cbc{};
    ASSERT_EQ(cipherInit(&cbc, TF_MODE_CBC, hex(iv.data(), 16).c_str()), TF_OK);
    EXPECT_EQ(std::memcmp(cbc.IV, iv.data(), 16), 0);
    blockEncrypt(&cbc, &key, data.data(), static_cast<int>(data.size() * 8), ours.data());
    EXPECT_EQ(ours, gcrypt_code(key_bytes_v, GCRY_CIPHER_MODE_CBC, iv.data(), data));

    // Deciphering with a key made for the other direction reorders it first.
    cipherInstance back_cbc{};
    cipherInit(&back_cbc, TF_MODE_CBC, hex(iv.data(), 16).c_str());
    std::vector<uint8_t> back(data.size());
    blockDecrypt(&back_cbc, &key, ours.data(), static_cast<int>(ours.size() * 8), back.data());
    EXPECT_EQ(back, data);
    EXPECT_EQ(key.direction, TF_DIR_DECRYPT);
  }
}

TEST(Twofish, CbcChainsAcrossCallsAndInPlace) {
  const std::vector<uint8_t> data = tf_random(32, 5);
  keyInstance key{};
  makeKey(&key, TF_DIR_ENCRYPT, 192, "00112233445566778899AABBCCDDEEFF0011223344556677");
  const char* iv = "0F0E0D0C0B0A09080706050403020100";
  cipherInstance whole{}, parts{}, in_place{};
  cipherInit(&whole, TF_MODE_CBC, iv);
  cipherInit(&parts, TF_MODE_CBC, iv);
  cipherInit(&in_place, TF_MODE_CBC, iv);
  std::vector<uint8_t> a(32), b(32), c = data;
  blockEncrypt(&whole, &key, data.data(), 256, a.data());
  blockEncrypt(&parts, &key, data.data(), 128, b.data());
  blockEncrypt(&parts, &key, data.data() + 16, 128, b.data() + 16);
  blockEncrypt(&in_place, &key, c.data(), 256, c.data());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  // The chain ends on the last cipher block.
  uint8_t last[16];
  for (int i = 0; i < 4; ++i) std::memcpy(last + 4 * i, &whole.iv32[i], 4);
  EXPECT_EQ(std::memcmp(last, a.data() + 16, 16), 0);

  cipherInstance d{};
  cipherInit(&d, TF_MODE_CBC, iv);
  blockDecrypt(&d, &key, c.data(), 256, c.data());
  EXPECT_EQ(c, data);
  // Nothing at all for a length of zero bits.
  std::vector<uint8_t> untouched(16, 0xAB);
  EXPECT_EQ(blockEncrypt(&d, &key, untouched.data(), 0, untouched.data()), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xAB));
}

TEST(Twofish, HexTextErrors) {
  keyInstance key{};
  cipherInstance cipher{};
  EXPECT_EQ(makeKey(&key, TF_DIR_ENCRYPT, 128, "0011223344556677889900AABBCCDDEG"), TF_BAD_KEY_MAT);
  EXPECT_EQ(makeKey(&key, TF_DIR_ENCRYPT, 128, "00112233"), TF_BAD_KEY_MAT);  // too short
  EXPECT_EQ(makeKey(&key, TF_DIR_ENCRYPT, 100, nullptr), TF_OK);
  EXPECT_EQ(key.keyLen, 128);  // rounded up to a multiple of 64
  EXPECT_EQ(cipherInit(&cipher, TF_MODE_CBC, "000102030405060708090A0B0C0D0E0X"), TF_BAD_IV_MAT);
  EXPECT_EQ(cipherInit(&cipher, TF_MODE_ECB, "not hex at all"), TF_OK);  // ECB ignores the IV
  // Bytes fill each word from its low end.
  ASSERT_EQ(cipherInit(&cipher, TF_MODE_CBC, "0102030405060708090A0B0C0D0E0F10"), TF_OK);
  EXPECT_EQ(cipher.iv32[0], 0x04030201u);
  EXPECT_EQ(cipher.iv32[3], 0x100F0E0Du);
}

// A key without text: the caller fills the words, then reKey.
TEST(Twofish, KeyWordsFilledByTheCaller) {
  keyInstance by_text{}, by_words{};
  makeKey(&by_text, TF_DIR_ENCRYPT, 128, "0123456789ABCDEFFEDCBA9876543210");
  ASSERT_EQ(makeKey(&by_words, TF_DIR_ENCRYPT, 128, ""), TF_OK);
  std::memcpy(by_words.key32, by_text.key32, sizeof by_text.key32);
  EXPECT_EQ(reKey(&by_words), TF_OK);
  EXPECT_EQ(std::memcmp(by_words.subKeys, by_text.subKeys, sizeof by_text.subKeys), 0);
  EXPECT_EQ(std::memcmp(by_words.sBox8x32, by_text.sBox8x32, sizeof by_text.sBox8x32), 0);
}

// CFB-1 over 13 bits: each bit is the first bit of the enciphered IV (ECB,
// here libgcrypt's) XOR the plain bit, and the cipher bit is shifted in.
TEST(Twofish, Cfb1MatchesABitByBitConstruction) {
  const std::vector<uint8_t> key_bytes = tf_random(16, 9);
  std::vector<uint8_t> iv = tf_random(16, 10);
  const uint8_t plain[2] = {0xB5, 0x38};  // 13 bits used: 1011 0101 0011 1
  keyInstance key{};
  makeKey(&key, TF_DIR_ENCRYPT, 128, key_text(key_bytes).c_str());
  cipherInstance cipher{};
  cipherInit(&cipher, TF_MODE_CFB1, hex(iv.data(), 16).c_str());
  uint8_t coded[2] = {};
  EXPECT_EQ(blockEncrypt(&cipher, &key, plain, 13, coded), 13);

  std::vector<uint8_t> reg = iv;
  uint8_t want[2] = {};
  for (int i = 0; i < 13; ++i) {
    const int shift = 7 - i % 8;
    const int p = (plain[i / 8] >> shift) & 1;
    const int c = p ^ (gcrypt_code(key_bytes, GCRY_CIPHER_MODE_ECB, nullptr, reg)[0] >> 7);
    want[i / 8] = static_cast<uint8_t>(want[i / 8] | c << shift);
    for (int j = 0; j < 15; ++j) reg[j] = static_cast<uint8_t>(reg[j] << 1 | reg[j + 1] >> 7);
    reg[15] = static_cast<uint8_t>(reg[15] << 1 | c);
  }
  EXPECT_EQ(coded[0], want[0]);
  EXPECT_EQ(coded[1] & 0xF8, want[1]);

  cipherInstance back{};
  cipherInit(&back, TF_MODE_CFB1, hex(iv.data(), 16).c_str());
  uint8_t restored[2] = {};
  EXPECT_EQ(blockDecrypt(&back, &key, coded, 13, restored), 13);
  EXPECT_EQ(restored[0], plain[0]);
  EXPECT_EQ(restored[1] & 0xF8, plain[1] & 0xF8);
}
