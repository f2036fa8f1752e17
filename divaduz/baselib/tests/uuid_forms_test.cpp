// UUIDs: name-based identifiers against python3's uuid module, the made
// kinds' version and variant bits, the three text forms and comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/uuid.h"
#include "plat/crtfile.h"
#include "plat/time.h"
#include "rtlcore/status.h"
#include "testkit/child.h"

namespace {

// Checks the UUID functions on 16-byte arrays held in big-endian order. Most made or parsed values
// are formatted back to text and compared with literals, with python3's answers or, for
// uniqueness, in a set. This helper gives the lower-case dashed form that the named, uniqueness
// and thread tests compare. The format and parse tests select the text form by number: 0 dashed, 1
// decimal, 2 plain hex.
std::string dashed(const uint8_t* u) {
  // 36 characters and the terminator. The length starts at -1 so that a call which leaves it alone
  // is noticed.
  char text[37];
  int length = -1;
  EXPECT_EQ(btk_uuid_format(text, sizeof text, &length, u, BTK_UUID_TEXT_DASHED, 0), BTK_E_OK);
  EXPECT_EQ(length, 36);
  return text;
}

// One namespace written twice, once for each side, so that both hash the same 16 namespace bytes.
struct NamedCase {
  const char* name_space;  // ours
  const char* python_ns;   // python's
  const char* name;
};

// Python answers one line per case, the MD5 identifier, a space and the SHA-1 one. The expected
// text is built in the same order and layout, so a single string comparison covers the whole
// table, including the empty name and a namespace given as a dashed UUID.
TEST(UuidTest, NameBasedMatchesPython) {
  const NamedCase cases[] = {
      {"ns:DNS", "uuid.NAMESPACE_DNS", "www.example.com"},
      {"ns:URL", "uuid.NAMESPACE_URL", "http://example.com/a?b=c"},
      {"ns:OID", "uuid.NAMESPACE_OID", "1.3.6.1"},
      {"ns:X500", "uuid.NAMESPACE_X500", "cn=John Doe, o=Acme"},
      {"nil", "uuid.UUID(int=0)", "eth0 eth1 wlan0"},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430c8", "uuid.NAMESPACE_DNS", "host.example.org"},
      {"ns:DNS", "uuid.NAMESPACE_DNS", ""},
  };
  std::string script = "import uuid\n";
  for (const auto& c : cases) {
    script += std::string("print(uuid.uuid3(") + c.python_ns + ", '" + c.name + "'), uuid.uuid5(" + c.python_ns +
              ", '" + c.name + "'))\n";
  }
  FILE* f = plat::open_file_stream("uuid_named.py", "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::string answer = zvt::shell_output("python3 uuid_named.py");
  plat::remove_name("uuid_named.py");
  std::string expected;
  for (const auto& c : cases) {
    uint8_t v3[16], v5[16];
    ASSERT_EQ(btk_uuid_create_named(v3, BTK_UUID_MD5, c.name_space, c.name), BTK_E_OK);
    ASSERT_EQ(btk_uuid_create_named(v5, BTK_UUID_SHA1, c.name_space, c.name), BTK_E_OK);
    expected += dashed(v3) + " " + dashed(v5) + "\n";
  }
  // An empty answer means python3 did not run, and is told apart here from identifiers that
  // differ.
  ASSERT_FALSE(answer.empty()) << "python3 did not answer";
  EXPECT_EQ(expected, answer);
}

TEST(UuidTest, NamedRejectsBadArguments) {
  uint8_t u[16];
  // Version 4 is random and takes no name; the named call accepts 3 and 5.
  EXPECT_EQ(btk_uuid_create_named(u, 4, "ns:DNS", "x"), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_create_named(u, 3, nullptr, "x"), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_create_named(u, 3, "ns:DNS", nullptr), BTK_E_INVALID_ARG);
  // Namespace aliases are case-sensitive, and a dashed namespace must match in full: neither a
  // trailing character nor another sign in a dash's place passes.
  EXPECT_EQ(btk_uuid_create_named(u, 3, "ns:dns", "x"), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_create_named(u, 3, "6ba7b810-9dad-11d1-80b4-00c04fd430c8x", "x"), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_create_named(u, 5, "6ba7b810x9dad-11d1-80b4-00c04fd430c8", "x"), BTK_E_INVALID_ARG);
}

TEST(UuidTest, MadeKindsCarryVersionVariantAndMulticastNode) {
  EXPECT_EQ(btk_uuid_create(nullptr, 1, 0), BTK_E_INVALID_ARG);
  uint8_t u[16];
  EXPECT_EQ(btk_uuid_create(u, 2, 0), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_create(u, 3, 0), BTK_E_INVALID_ARG);
  std::set<std::string> seen;
  for (int kind : {1, 4}) {
    for (int i = 0; i < 200; ++i) {
      // The last argument alternates between 0 and 1, so both settings are tried for each kind.
      ASSERT_EQ(btk_uuid_create(u, kind, i & 1), BTK_E_OK);
      // The version is the high half of byte 6, and the variant is the top two bits of byte 8,
      // which must read binary 10.
      EXPECT_EQ(u[6] >> 4, kind);
      EXPECT_EQ(u[8] & 0xC0, 0x80);
      if (kind == 1) {
        // The lowest bit of the node's first byte is the multicast bit. No network card's own
        // address has it set, so a made-up node cannot coincide with a real one.
        EXPECT_EQ(u[10] & 0x03, 0x03);
      }
      seen.insert(dashed(u));
    }
  }
  EXPECT_EQ(seen.size(), 400u);
  EXPECT_TRUE(btk_uuid_shared_source_ready());
}

TEST(UuidTest, TimeBasedCarriesTheCurrentTime) {
  uint8_t u[16];
  ASSERT_EQ(btk_uuid_create(u, 1, 0), BTK_E_OK);
  // Puts the 60-bit timestamp together from its three fields, lowest part first in the array:
  // bytes 0-3 are the low 32 bits, 4-5 the middle 16, 6-7 the high 12 once the version bits are
  // masked off.
  uint64_t t = uint64_t(u[6] & 0x0F) << 56 | uint64_t{u[7]} << 48 | uint64_t{u[4]} << 40 | uint64_t{u[5]} << 32 |
               uint64_t{u[0]} << 24 | uint64_t{u[1]} << 16 | uint64_t{u[2]} << 8 | u[3];
  // 100-ns intervals since 1582-10-15 back to seconds since 1970.
  int64_t seconds = static_cast<int64_t>((t - 0x01B21DD213814000ull) / 10000000ull);
  EXPECT_LE(std::llabs(seconds - plat::seconds_now()), 2);
}

TEST(UuidTest, ThreadsMakeDistinctIdentifiers) {
  std::vector<std::thread> threads;
  std::vector<std::vector<std::string>> made(4);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop goes on changing it. Each thread appends
    // only to its own vector, so no lock is needed.
    threads.emplace_back([&made, t] {
      uint8_t u[16];
      for (int i = 0; i < 100; ++i) {
        // Even rounds make kind 1 and odd rounds kind 4. A failed call adds nothing and shows up
        // later as a total below 400.
        if (btk_uuid_create(u, 1 + 3 * (i & 1), 0) == BTK_E_OK) made[t].push_back(dashed(u));
      }
    });
  }
  // The vectors may be read only once every thread has ended.
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (auto& v : made) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), 400u);
}

TEST(UuidTest, NilInAllForms) {
  const uint8_t nil[16] = {};
  char text[64];
  int length = -1;
  // 37 and 33 are the smallest sizes that hold the dashed and plain forms with their terminator.
  ASSERT_EQ(btk_uuid_format(text, 37, &length, nil, 0, 0), BTK_E_OK);
  EXPECT_STREQ(text, "00000000-0000-0000-0000-000000000000");
  ASSERT_EQ(btk_uuid_format(text, 64, &length, nil, 1, 0), BTK_E_OK);
  // The decimal form has no leading zeros, yet zero still gives one digit and not an empty string.
  EXPECT_STREQ(text, "0");
  EXPECT_EQ(length, 1);
  ASSERT_EQ(btk_uuid_format(text, 33, &length, nil, 2, 0), BTK_E_OK);
  EXPECT_STREQ(text, "00000000000000000000000000000000");
  EXPECT_EQ(length, 32);
}

TEST(UuidTest, FormatSizesAndCase) {
  uint8_t u[16];
  // Bytes A0 to AF put a letter in every byte, so the case of the output can be seen.
  for (int i = 0; i < 16; ++i) u[i] = static_cast<uint8_t>(0xA0 + i);
  char text[64];
  int length = 99;
  // One byte short for the terminator: the call fails and sets the length to 0, replacing the 99.
  EXPECT_EQ(btk_uuid_format(text, 36, &length, u, 0, 0), BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(btk_uuid_format(text, 37, &length, u, 0, 1), BTK_E_OK);
  EXPECT_EQ(length, 36);
  EXPECT_STREQ(text, "A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF");
  EXPECT_EQ(btk_uuid_format(text, 32, &length, u, 2, 0), BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(btk_uuid_format(text, 33, &length, u, 2, 0), BTK_E_OK);
  EXPECT_STREQ(text, "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_EQ(btk_uuid_format(text, 64, &length, u, 3, 0), BTK_E_INVALID_ARG);
  // The decimal form needs its digits and the terminator.
  EXPECT_EQ(btk_uuid_format(text, 64, &length, u, 1, 0), BTK_E_OK);
  std::string decimal = text;
  EXPECT_EQ(length, static_cast<int>(decimal.size()));
  // The length excludes the terminator, so a buffer of exactly that size is too small. The length
  // pointer may be null.
  EXPECT_EQ(btk_uuid_format(text, length, nullptr, u, 1, 0), BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(btk_uuid_format(text, length + 1, nullptr, u, 1, 0), BTK_E_OK);
  std::string py = zvt::shell_output("python3 -c \"print(int('a0a1a2a3a4a5a6a7a8a9aaabacadaeaf', 16))\"");
  EXPECT_EQ(decimal + "\n", py);
}

TEST(UuidTest, ParseForms) {
  uint8_t u[16];
  const char* end = nullptr;
  const char* text = "6ba7b810-9DAD-11d1-80b4-00c04fd430c8 and more";
  // A length of -1 reads up to the terminator. Parsing stops after the 36 characters and reports
  // that place, so text that follows is no error.
  ASSERT_EQ(btk_uuid_parse(u, text, -1, &end, 0), BTK_E_OK);
  EXPECT_EQ(end, text + 36);
  char back[37];
  btk_uuid_format(back, 37, nullptr, u, 0, 0);
  EXPECT_STREQ(back, "6ba7b810-9dad-11d1-80b4-00c04fd430c8");

  EXPECT_EQ(btk_uuid_parse(u, "6ba7b810x9dad-11d1-80b4-00c04fd430c8", -1, &end, 0), BTK_E_INVALID_ARG);
  // Text that ends too early is a size error; a wrong character within the full length is an
  // argument error.
  EXPECT_EQ(btk_uuid_parse(u, "6ba7b810-9dad-11d1-80b4-00c04fd430c", -1, &end, 0), BTK_E_INVALID_SIZE);
  EXPECT_EQ(btk_uuid_parse(u, "6ba7b810-9dad-11d1-80b4-00c04fd430cg", -1, &end, 0), BTK_E_INVALID_ARG);

  // 2^128 - 1 in decimal is all 0xFF.
  const char* max = "  340282366920938463463374607431768211455xyz";
  ASSERT_EQ(btk_uuid_parse(u, max, -1, &end, 1), BTK_E_OK);
  for (uint8_t b : u) EXPECT_EQ(b, 0xFF);
  EXPECT_STREQ(end, "xyz");
  // A further digit would overflow: reading stops before it.
  ASSERT_EQ(btk_uuid_parse(u, "3402823669209384634633746074317682114551", -1, &end, 1), BTK_E_OK);
  // The 39 digits before it already make 2^128 - 1, so the last digit is left unread and the call
  // still succeeds.
  EXPECT_STREQ(end, "1");
  // Leading blanks are skipped, but at least one digit must follow. A length of 0 is a size error
  // instead.
  EXPECT_EQ(btk_uuid_parse(u, "  x", -1, &end, 1), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_parse(u, "1", 0, &end, 1), BTK_E_INVALID_SIZE);
  // The length bounds the digits read.
  ASSERT_EQ(btk_uuid_parse(u, "12345", 2, &end, 1), BTK_E_OK);
  // Only "12" is read, and the lowest byte of the number is the last in the array.
  EXPECT_EQ(u[15], 12);

  ASSERT_EQ(btk_uuid_parse(u, "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", 32, &end, 2), BTK_E_OK);
  EXPECT_EQ(u[0], 0xA0);
  EXPECT_EQ(u[15], 0xAF);
  EXPECT_EQ(btk_uuid_parse(u, "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", 31, &end, 2), BTK_E_INVALID_SIZE);
  // Plain hex allows no dashes, and needs all 32 characters within the given length.
  EXPECT_EQ(btk_uuid_parse(u, "A0A1A2A3A4A5A6A7A8A9AAABACADAE-F", 32, &end, 2), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_uuid_parse(u, "00", 2, &end, 7), BTK_E_INVALID_ARG);
}

TEST(UuidTest, CompareAndEqual) {
  const uint8_t nil[16] = {};
  uint8_t a[16] = {}, b[16] = {};
  // a has its 1 in the last byte and b in the first, so the order between them shows which end
  // counts most.
  a[15] = 1;
  b[0] = 1;
  // A null pointer compares as the nil UUID, so it equals nil and sorts before a.
  EXPECT_EQ(btk_uuid_compare(nullptr, nil), 0);
  EXPECT_EQ(btk_uuid_compare(nil, nullptr), 0);
  EXPECT_EQ(btk_uuid_compare(nullptr, a), -1);
  EXPECT_EQ(btk_uuid_compare(a, nullptr), 1);
  EXPECT_EQ(btk_uuid_compare(a, b), -1);  // time_low decides first
  EXPECT_EQ(btk_uuid_compare(b, a), 1);
  EXPECT_EQ(btk_uuid_compare(a, a), 0);
  uint8_t a2[16];
  std::memcpy(a2, a, 16);
  EXPECT_TRUE(btk_uuid_equal(a, a2));
  EXPECT_FALSE(btk_uuid_equal(a, b));
  EXPECT_TRUE(btk_uuid_equal(nullptr, nil));
  EXPECT_FALSE(btk_uuid_equal(nullptr, a));
}

}  // namespace
