// Peer channel addresses: wire form, address id text, log text, comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelconn/zel_peer_xdr.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

// Checks how a peer channel address is turned into XDR bytes, log text and address id text, and
// how two addresses compare. rpc_address builds the ONC RPC samples that the tests then vary, and
// encode gives the wire bytes that the decoding tests read back. netaddr_length is the field to
// watch: comparison depends on it and the id text carries it, but the wire does not, so a decoded
// address comes back with length 4. The bytes handed to rpc_address must fit into netaddr, since
// they are copied as they are.
PeerChannelAddress rpc_address(int rpcnum, std::vector<unsigned char> bytes) {
  PeerChannelAddress a{};
  a.address_version = 3;
  a.address_type = PEER_ADDRESS_ONC_RPC;
  a.rpcnum = rpcnum;
  a.rpcversion = 2;
  std::memcpy(a.netaddr, bytes.data(), bytes.size());
  a.netaddr_length = static_cast<int32_t>(bytes.size());
  return a;
}

// Takes the address by value because the XDR filter wants a pointer it may write through. The
// bytes come back even when *ok is 0, cut at the point the encoder reached. A full ONC RPC address
// is 12 units of 4 bytes, 48 in all, which fits the buffer.
std::vector<unsigned char> encode(PeerChannelAddress a, int* ok) {
  char buffer[128];
  XDR x;
  xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
  *ok = xdr_PeerChannelAddress(&x, &a);
  const unsigned n = xdr_getpos(&x);
  xdr_destroy(&x);
  return std::vector<unsigned char>(buffer, buffer + n);
}

TEST(PeerAddressXdr, WireBytesByType) {
  int ok = 0;
  const auto rpc = encode(rpc_address(0x40000001, {127, 0, 0, 1, 9, 9, 9, 9, 5, 5, 5, 5, 5, 5, 5, 5}), &ok);
  ASSERT_EQ(ok, 1);
  const std::vector<unsigned char> want = {
      0, 0, 0, 3, 0, 0, 0, 1, 0x40, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
      0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 9};
  EXPECT_EQ(rpc, want) << "only 8 netaddr bytes travel, each in its own unit; the length never";
  // For these two types the record ends after version and type, 8 bytes, although rpcnum and
  // netaddr are filled in.
  for (int type : {PEER_ADDRESS_UNINITIALIZED, PEER_ADDRESS_ANON_PIPES}) {
    PeerChannelAddress a = rpc_address(7, {1, 2, 3, 4});
    a.address_type = type;
    const auto bytes = encode(a, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 0, 0, 3, 0, 0, 0, static_cast<unsigned char>(type)}));
  }
  // An address byte of 0x80 or more is sign-extended into its unit: 0xC0 travels as FF FF FF C0.
  // Version, type, rpcnum and rpcversion take bytes 0 to 15, so the first address unit is bytes 16
  // to 19.
  const auto high = encode(rpc_address(1, {0xC0, 0, 0, 1}), &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(std::vector<unsigned char>(high.begin() + 16, high.begin() + 20),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xC0}));
  PeerChannelAddress odd = rpc_address(7, {1, 2, 3, 4});
  odd.address_type = 3;
  encode(odd, &ok);
  EXPECT_EQ(ok, 0) << "an unknown type fails";
}

TEST(PeerAddressXdr, DecodedLengthIsAlwaysFour) {
  // One length below and one above the 8 bytes that travel. With 4, bytes 4 to 7 go out as the
  // zeros rpc_address left there; with 16, bytes 8 to 15 stay behind.
  for (size_t length : {4u, 16u}) {
    std::vector<unsigned char> bytes(length, 0xAB);
    int ok = 0;
    auto wire = encode(rpc_address(99, bytes), &ok);
    ASSERT_EQ(ok, 1);
    PeerChannelAddress out;
    // Filled with a pattern so that any byte the decoder does not write shows up in the checks for
    // zero below.
    std::memset(&out, 0x5A, sizeof out);
    XDR x;
    xdrmem_create(&x, reinterpret_cast<char*>(wire.data()), static_cast<unsigned>(wire.size()), XDR_DECODE);
    ASSERT_EQ(xdr_PeerChannelAddress(&x, &out), 1);
    xdr_destroy(&x);
    EXPECT_EQ(out.netaddr_length, 4);
    EXPECT_EQ(out.rpcnum, 99);
    EXPECT_EQ(out.netaddr[3], 0xAB);
    EXPECT_EQ(out.netaddr[7], length >= 8 ? 0xAB : 0);
    EXPECT_EQ(out.netaddr[8], 0) << "the bytes that did not travel are cleared";
    EXPECT_EQ(out.netaddr[31], 0);
  }
  // A truncated record fails.
  int ok = 0;
  auto wire = encode(rpc_address(99, {1, 2, 3, 4}), &ok);
  PeerChannelAddress out{};
  XDR x;
  // 44 of the 48 bytes: the unit of the last address byte is cut off.
  xdrmem_create(&x, reinterpret_cast<char*>(wire.data()), 44, XDR_DECODE);
  EXPECT_EQ(xdr_PeerChannelAddress(&x, &out), 0);
  xdr_destroy(&x);
}

TEST(SessionIdXdr, SixteenBytesAndText) {
  Session_Id id{-1, 1, 0x0100007F, 0xFFFFFFFEu};
  char buffer[16];
  XDR x;
  xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
  ASSERT_EQ(xdr_Session_Id(&x, &id), 1);
  EXPECT_EQ(xdr_getpos(&x), 16u);
  xdr_destroy(&x);
  Session_Id back{};
  xdrmem_create(&x, buffer, sizeof buffer, XDR_DECODE);
  ASSERT_EQ(xdr_Session_Id(&x, &back), 1);
  xdr_destroy(&x);
  EXPECT_EQ(std::memcmp(&id, &back, sizeof id), 0);
  // The text shows all four words as signed decimals, so 0xFFFFFFFE reads -2 and 0x0100007F reads
  // 16777343.
  EXPECT_STREQ(session_id_text(back), "-1.1.16777343.-2");
}

TEST(PeerAddressText, ByType) {
  PeerChannelAddress a = rpc_address(0x40000010, {127, 0, 0, 1});
  EXPECT_STREQ(peer_address_text(a), "127.0.0.1:1073741840.2");
  std::vector<unsigned char> six(16, 0);
  six[15] = 1;
  // A 16-byte address is printed in IPv6 form, followed by the program and version as in the IPv4
  // case: ::1, then :5.2.
  EXPECT_STREQ(peer_address_text(rpc_address(5, six)), "::1:5.2");
  a.address_type = 0;
  EXPECT_STREQ(peer_address_text(a), "UNINITIALIZED");
  a.address_type = 2;
  EXPECT_STREQ(peer_address_text(a), "ANONPIPES");
  a.address_type = 9;
  EXPECT_STREQ(peer_address_text(a), "UNKNOWN TYPE");
}

TEST(PeerAddressMatch, EveryFieldCounts) {
  // Five address bytes count here, so netaddr[4], the 77, is the last one compared. The length
  // case below lowers the length to 4 and leaves the bytes equal, so the length alone must tell
  // the two apart.
  const PeerChannelAddress base = rpc_address(40, {10, 1, 2, 3, 77});
  PeerChannelAddress b = base;
  b.netaddr[5] = 1;  // beyond the length: ignored
  EXPECT_EQ(peer_channel_address_match(base, b), 1);
  struct Change {
    const char* what;
    void (*apply)(PeerChannelAddress&);
  };
  const Change changes[] = {
      {"version", [](PeerChannelAddress& x) { x.address_version = 4; }},
      {"type", [](PeerChannelAddress& x) { x.address_type = 2; }},
      {"rpcnum", [](PeerChannelAddress& x) { x.rpcnum = 41; }},
      {"rpcversion", [](PeerChannelAddress& x) { x.rpcversion = 1; }},
      {"length", [](PeerChannelAddress& x) { x.netaddr_length = 4; }},
      {"byte", [](PeerChannelAddress& x) { x.netaddr[4] = 78; }},
  };
  for (const Change& c : changes) {
    PeerChannelAddress other = base;
    c.apply(other);
    EXPECT_EQ(peer_channel_address_match(base, other), 0) << c.what;
  }
}

TEST(AddressId, RoundTripWithHostName) {
  const PeerChannelAddress a = rpc_address(0x4ABCDEF0, {0xC0, 0xA8, 0x01, 0xFE, 0x0F, 0xF0, 0x00, 0x9A});
  char text[kPeerAddressIdSize];
  ASSERT_EQ(GetIDByZelvoAddress(a, text, sizeof text), 1);
  const std::string s = text;
  ASSERT_EQ(s.rfind("host:", 0), 0u);
  // The host name depends on the machine, so the exact comparison starts after it. In the tail the
  // program is decimal (0x4ABCDEF0 is 1253891824) and the address is two upper-case hex digits per
  // byte.
  const std::string tail = s.substr(s.find(":address_version:"));
  EXPECT_EQ(tail,
            ":address_version:3:address_type:1:rpcnum:1253891824:rpcversion:2:netaddr:C0A801FE0FF0009A:"
            "netaddr_length:8");
  PeerChannelAddress* back = nullptr;
  char* host = nullptr;
  // Both results are allocated by the call and belong to the caller: the address is freed with
  // delete, the host text with delete[].
  ASSERT_EQ(GetZelvoAddressByID(text, &back, &host), 1);
  EXPECT_EQ(std::string("host:") + host + tail, s);
  EXPECT_EQ(peer_channel_address_match(a, *back), 1);
  delete back;
  delete[] host;
}

TEST(AddressId, TooSmallBufferFails) {
  const PeerChannelAddress a = rpc_address(1, {1, 2, 3, 4});
  char big[kPeerAddressIdSize];
  ASSERT_EQ(GetIDByZelvoAddress(a, big, sizeof big), 1);
  // The terminator counts, so a buffer of exactly need bytes is enough and one byte less is
  // refused.
  const size_t need = std::strlen(big) + 1;
  std::vector<char> exact(need, 'x');
  EXPECT_EQ(GetIDByZelvoAddress(a, exact.data(), exact.size()), 1);
  std::vector<char> short_one(need - 1, 'x');
  EXPECT_EQ(GetIDByZelvoAddress(a, short_one.data(), short_one.size()), 0);
  EXPECT_EQ(short_one[0], '\0') << "no partial text is left behind";
}

TEST(AddressId, ParseRefusals) {
  const std::string head = "host:box:address_version:0:address_type:1:rpcnum:399929:rpcversion:2:netaddr:";
  const std::string tail = ":netaddr_length:4";
  struct Case {
    std::string text;
    bool ok;
  };
  // The address text has to be exactly 16 hex digits of either case, whatever netaddr_length says,
  // and both the version and the length must be present.
  const Case cases[] = {
      {head + "7F000001aBcDeF09" + tail, true},
      {head + "7F000001ABCDEF0" + tail, false},    // 15 digits
      {head + "7F000001ABCDEF091" + tail, false},  // 17 digits
      {head + "7F000001ABCDEG09" + tail, false},   // not a hex digit
      {head + "7F000001 BCDEF09" + tail, false},
      {"host:box:address_type:1:rpcnum:1:rpcversion:2:netaddr:7F000001ABCDEF09" + tail, false},  // no version
      {head + "7F000001ABCDEF09", false},  // no length
  };
  for (const Case& c : cases) {
    PeerChannelAddress* a = nullptr;
    char* host = nullptr;
    EXPECT_EQ(GetZelvoAddressByID(c.text.c_str(), &a, &host), c.ok ? 1 : 0) << c.text;
    EXPECT_EQ(a != nullptr, c.ok);
    if (c.ok) {
      EXPECT_STREQ(host, "box");
      EXPECT_EQ(a->rpcnum, 399929);
      // Bytes past netaddr_length are read as well: the length is 4, yet the digits ABCDEF09 land
      // in netaddr[4] to netaddr[7].
      EXPECT_EQ(a->netaddr[4], 0xAB);
      EXPECT_EQ(a->netaddr[7], 0x09);
      EXPECT_EQ(a->netaddr_length, 4);
    }
    delete a;
    delete[] host;
  }
}

}  // namespace
