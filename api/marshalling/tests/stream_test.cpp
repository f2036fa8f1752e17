// The stream as folders above the RPC ones hold it: memory streams, the
// room in a record, the free pass and the primitive routines, judged by the
// bytes XDR prescribes and by libtirpc's own view of the stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "marshal_support.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_stream.h"

namespace {

// Each primitive's bytes (big-endian, four-byte units) and the value read
// back from them.
TEST(XdrStream, PrimitivesTravelAsXdrPrescribes) {
  struct Case {
    zel_xdr_proc proc;
    const char* name;
    std::vector<unsigned char> value;  // the field's bytes in memory
    const char* wire;
  };
  auto bytes_of = [](auto v) {
    std::vector<unsigned char> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  const Case cases[] = {
      {zel_xdr_int, "int", bytes_of(int32_t{-2}), "fffffffe"},
      {zel_xdr_u_int, "u_int", bytes_of(uint32_t{0x80000001u}), "80000001"},
      {zel_xdr_enum, "enum", bytes_of(int32_t{7}), "00000007"},
      {zel_xdr_bool, "bool", bytes_of(int32_t{1}), "00000001"},
      {zel_xdr_short, "short", bytes_of(int16_t{-2}), "fffffffe"},
      {zel_xdr_u_short, "u_short", bytes_of(uint16_t{65535}), "0000ffff"},
      {zel_xdr_char, "char", bytes_of(char{'A'}), "00000041"},
      {zel_xdr_u_char, "u_char", bytes_of(static_cast<unsigned char>(200)), "000000c8"},
      {zel_xdr_float, "float", bytes_of(1.5f), "3fc00000"},
      {zel_xdr_double, "double", bytes_of(-2.25), "c002000000000000"},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    std::vector<unsigned char> value = c.value;
    {
      ZelXdrMemory out(buffer, sizeof buffer, ZEL_XDR_ENCODE);
      ASSERT_EQ(c.proc(out.stream(), value.data()), 1) << c.name;
      EXPECT_EQ(martest::hex(buffer, out.position()), c.wire) << c.name;
    }
    std::vector<unsigned char> back(value.size(), 0x55);
    ZelXdrMemory in(buffer, static_cast<uint32_t>(std::strlen(c.wire) / 2), ZEL_XDR_DECODE);
    ASSERT_EQ(c.proc(in.stream(), back.data()), 1) << c.name;
    EXPECT_EQ(back, value) << c.name;
    EXPECT_EQ(c.proc(in.stream(), back.data()), 0) << c.name << ": nothing more to read";
  }
}

// Opaque bytes pad to four; a counted block over its bound fails; an
// optional object travels behind its flag; the free direction releases.
TEST(XdrStream, BlocksAndOptionalObjects) {
  char buffer[64] = {};
  ZelXdrMemory out(buffer, sizeof buffer, ZEL_XDR_ENCODE);
  char five[] = "abcde";
  ASSERT_EQ(zel_xdr_opaque(out.stream(), five, 5), 1);
  char* block = five;
  uint32_t count = 3;
  ASSERT_EQ(zel_xdr_bytes(out.stream(), &block, &count, 8), 1);
  int32_t object = 0x01020304;
  char* present = reinterpret_cast<char*>(&object);
  ASSERT_EQ(zel_xdr_pointer(out.stream(), &present, sizeof object, zel_xdr_int), 1);
  char* absent = nullptr;
  ASSERT_EQ(zel_xdr_pointer(out.stream(), &absent, sizeof object, zel_xdr_int), 1);
  EXPECT_EQ(martest::hex(buffer, out.position()),
            "6162636465000000" "00000003616263" "00" "00000001" "01020304" "00000000");
  count = 9;
  EXPECT_EQ(zel_xdr_bytes(out.stream(), &block, &count, 8), 0) << "over the bound";

  ZelXdrMemory in(buffer, sizeof buffer, ZEL_XDR_DECODE);
  char got[5];
  ASSERT_EQ(zel_xdr_opaque(in.stream(), got, 5), 1);
  EXPECT_EQ(std::string(got, 5), "abcde");
  char* copy = nullptr;
  ASSERT_EQ(zel_xdr_bytes(in.stream(), &copy, &count, 8), 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy, count), "abc");
  char* decoded = nullptr;
  ASSERT_EQ(zel_xdr_pointer(in.stream(), &decoded, sizeof object, zel_xdr_int), 1);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(decoded), 0x01020304);
  char* none = reinterpret_cast<char*>(&object);
  ASSERT_EQ(zel_xdr_pointer(in.stream(), &none, sizeof object, zel_xdr_int), 1);
  EXPECT_EQ(none, nullptr);

  // What the decode allocated goes with the free pass (the leak checker
  // would see it stay).
  EXPECT_EQ(zel_xdr_direction(zel_xdr_free_stream()), ZEL_XDR_FREE);
  ASSERT_EQ(zel_xdr_bytes(zel_xdr_free_stream(), &copy, &count, 8), 1);
  EXPECT_EQ(copy, nullptr);
  ASSERT_EQ(zel_xdr_pointer(zel_xdr_free_stream(), &decoded, sizeof object, zel_xdr_int), 1);
  EXPECT_EQ(decoded, nullptr);
}

// Positions, the in-place window and the room: all zero is no stream, a
// stream made in the room is libtirpc's own, and a copy shares it.
TEST(XdrStream, PositionsWindowsAndRooms) {
  alignas(4) char buffer[16] = {};
  ZelXdrMemory out(buffer, sizeof buffer, ZEL_XDR_ENCODE);
  EXPECT_EQ(zel_xdr_direction(out.stream()), ZEL_XDR_ENCODE);
  int32_t* window = zel_xdr_inline(out.stream(), 8);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(reinterpret_cast<char*>(window), buffer);
  EXPECT_EQ(out.position(), 8u);
  EXPECT_EQ(zel_xdr_inline(out.stream(), 12), nullptr) << "past the end";
  EXPECT_TRUE(out.set_position(4));
  EXPECT_EQ(out.position(), 4u);
  EXPECT_FALSE(out.set_position(17));
  EXPECT_EQ(out.position(), 4u);

  ZelXdrRoom room{};
  EXPECT_FALSE(room.made());
  xdrmem_create(room.stream(), buffer, sizeof buffer, XDR_DECODE);
  EXPECT_TRUE(room.made());
  EXPECT_EQ(room.stream()->x_op, XDR_DECODE);
  EXPECT_EQ(zel_xdr_direction(room.stream()), ZEL_XDR_DECODE);
  const ZelXdrRoom copy = room;
  EXPECT_EQ(copy.stream()->x_private, room.stream()->x_private);
  xdr_destroy(room.stream());

  XDR* mine = zel_xdr_free_stream();
  XDR* theirs = nullptr;
  std::thread([&] { theirs = zel_xdr_free_stream(); }).join();
  EXPECT_NE(mine, theirs) << "one free pass per thread";
  EXPECT_EQ(mine, zel_xdr_free_stream());
}

}  // namespace
