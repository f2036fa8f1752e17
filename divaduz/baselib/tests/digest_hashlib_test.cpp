// MD5 and SHA-1 against python3's hashlib on texts that cross every block
// and padding boundary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "baselib/digest.h"
#include "testkit/child.h"

namespace {

// Gives two lowercase digits a byte, high half first, which is the form hexdigest() prints, so
// digests compare as plain text: 0xa9 gives index 10, 'a', then index 9, '9'.
std::string hex(const uint8_t* p, int n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// One line per input: "<md5> <sha1>" of bytes (i * 7 + 3) & 255 for i < n.
std::vector<std::string> python_digests(const std::vector<int>& lengths) {
  std::string lens;
  // Each number leaves a comma behind it, the last one too; a Python list literal accepts that, as
  // in [0,1,].
  for (int n : lengths) lens += std::to_string(n) + ",";
  const std::string script =
      "import hashlib\nfor n in [" + lens +
      "]:\n b=bytes((i*7+3)&255 for i in range(n))\n print(hashlib.md5(b).hexdigest(), hashlib.sha1(b).hexdigest())";
  std::vector<std::string> lines;
  // Only the output is used here. A run that prints nothing gives an empty list, which the
  // caller's size check turns into a failure.
  const zvt::ChildResult run = zvt::run_child({"python3", "-c", script});
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(DigestTest, MatchesHashlibAcrossBlockBoundaries) {
  // Both digests work on 64-byte blocks and pad with at least one byte plus an 8-byte length. So
  // 55 bytes still fit one block (55 + 1 + 8 = 64) and 56 need a second; 119 and 120 are the same
  // pair one block later.
  const std::vector<int> lengths = {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70000};
  std::vector<std::string> expected = python_digests(lengths);
  ASSERT_EQ(expected.size(), lengths.size()) << "python3 did not answer";
  for (size_t k = 0; k < lengths.size(); ++k) {
    std::vector<uint8_t> data(static_cast<size_t>(lengths[k]));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7 + 3) & 255);
    // Fed in uneven pieces, so the block buffer is exercised too.
    btk_md5_ctx md5;
    btk_sha1_ctx sha1;
    ASSERT_EQ(btk_md5_reset(&md5), BTK_DIGEST_OK);
    ASSERT_EQ(btk_sha1_reset(&sha1), BTK_DIGEST_OK);
    for (size_t at = 0; at < data.size();) {
      // Pieces run from 1 to 37 bytes. The offsets go 0, 1, 3, 7, 15, 31, 63, 90: the piece at 63
      // has 1 + 63 % 37 = 27 bytes and so straddles the block end at 64. Length 0 makes no input
      // call at all.
      size_t piece = std::min<size_t>(data.size() - at, 1 + at % 37);
      ASSERT_EQ(btk_md5_input(&md5, data.data() + at, piece), BTK_DIGEST_OK);
      ASSERT_EQ(btk_sha1_input(&sha1, data.data() + at, piece), BTK_DIGEST_OK);
      at += piece;
    }
    uint8_t m[16], s[20];
    ASSERT_EQ(btk_md5_result(&md5, m), BTK_DIGEST_OK);
    ASSERT_EQ(btk_sha1_result(&sha1, s), BTK_DIGEST_OK);
    EXPECT_EQ(hex(m, 16) + " " + hex(s, 20), expected[k]) << "length " << lengths[k];
  }
}

TEST(DigestTest, ResultIsFinalUntilReset) {
  btk_sha1_ctx sha1;
  btk_sha1_reset(&sha1);
  btk_sha1_input(&sha1, "abc", 3);
  uint8_t first[20], second[20];
  ASSERT_EQ(btk_sha1_result(&sha1, first), BTK_DIGEST_OK);
  // The refused byte must leave no trace: the second result has to equal the first.
  EXPECT_EQ(btk_sha1_input(&sha1, "d", 1), BTK_DIGEST_STATE);
  ASSERT_EQ(btk_sha1_result(&sha1, second), BTK_DIGEST_OK);
  EXPECT_EQ(hex(first, 20), hex(second, 20));
  EXPECT_EQ(hex(first, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");  // FIPS 180-1 sample
  EXPECT_EQ(btk_sha1_input(nullptr, "a", 1), BTK_DIGEST_NULL);
  EXPECT_EQ(btk_md5_input(nullptr, "a", 1), BTK_DIGEST_NULL);

  // A copy of a running context forks the computation.
  btk_md5_ctx md5;
  btk_md5_reset(&md5);
  btk_md5_input(&md5, "ab", 2);
  btk_md5_ctx fork = md5;
  uint8_t a[16], b[16];
  // The fork is finished while md5 still has input to come, so state shared between the two would
  // spoil the digest of "abc" below.
  btk_md5_result(&fork, a);
  btk_md5_input(&md5, "c", 1);
  btk_md5_result(&md5, b);
  EXPECT_EQ(hex(a, 16), "187ef4436122d1cc2f40dc2b92f0eba0");
  EXPECT_EQ(hex(b, 16), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
