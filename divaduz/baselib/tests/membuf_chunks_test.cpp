// The memory store and the random-access buffer over it: chunks made on
// first touch, the size as the highest byte written, holes that read as
// zero, separate and tied positions, cutting the end, putting back, and
// the chunk array's own operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/btkmembuf.h"

namespace {

class CountingArray : public btkMemoryArray {
 public:
  std::vector<int> created, freed;
  std::vector<char*> created_data, freed_data;
  void ChunkCreated(int index, char* data, uint32_t* header) override {
    created.push_back(index);
    created_data.push_back(data);
    EXPECT_EQ(*header, 0u);
    EXPECT_EQ(reinterpret_cast<char*>(header), data - 4) << "the header word stands right before the bytes";
  }
  void ChunkFreed(int index, char* data, uint32_t* header) override {
    freed.push_back(index);
    freed_data.push_back(data);
    EXPECT_EQ(reinterpret_cast<char*>(header), data - 4);
  }
};

// The protected operations, reachable for the tests.
class TestBuf : public btkMemoryBuf {
 public:
  using btkMemoryBuf::overflow;
  int64_t In() const { return InputPosition(); }
  int64_t Out() const { return OutputPosition(); }
  int Chunks() {
    int n = 0;
    for (int i = 0; i < Array().Slots(); ++i) n += Array().Existing(i) != nullptr;
    return n;
  }
  std::string Read(std::streamsize n) {
    std::string s(static_cast<size_t>(n), '\0');
    s.resize(static_cast<size_t>(sgetn(s.data(), n)));
    return s;
  }
};

std::string pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 23);
  return s;
}

const std::ios_base::openmode kIn = std::ios_base::in;
const std::ios_base::openmode kOut = std::ios_base::out;

TEST(MemoryBuf, ChunksAreMadeOnFirstTouchAndReadAcrossBoundaries) {
  TestBuf b;
  ASSERT_EQ(b.Init(1024, 0), &b);
  const std::string data = pattern(3000);
  EXPECT_EQ(b.sputn(data.data(), 3000), 3000);
  EXPECT_EQ(b.Chunks(), 3);
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::end, kIn), std::streampos(3000));
  EXPECT_EQ(b.StoredSize(), 3000u);

  EXPECT_EQ(b.pubseekpos(1000, kIn), std::streampos(1000));
  EXPECT_EQ(b.sgetc(), data[1000]);
  // The first window is the rest of the first chunk.
  EXPECT_EQ(b.in_avail(), 24);
  EXPECT_EQ(b.Read(100), data.substr(1000, 100));
  EXPECT_EQ(b.In(), 1100);
  EXPECT_EQ(b.Read(5000), data.substr(1100));
  // Reading at the size is the end.
  EXPECT_EQ(b.sgetc(), EOF);
}

TEST(MemoryBuf, WritingBeyondTheEndLeavesZeros) {
  TestBuf b;
  b.Init(1024, 0);
  b.sputn(pattern(3000).data(), 3000);
  EXPECT_EQ(b.pubseekpos(5000, kOut), std::streampos(5000));
  EXPECT_EQ(b.sputc('z'), 'z');
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::end, kIn), std::streampos(5001));
  EXPECT_EQ(b.StoredSize(), 5001u);
  b.pubseekpos(3000, kIn);
  EXPECT_EQ(b.Read(2001), std::string(2000, '\0') + "z");
}

TEST(MemoryBuf, OverflowWithEndOfFileCutsTheSize) {
  TestBuf b;
  b.Init(16, 0);
  b.sputn(pattern(100).data(), 100);
  // A get area over the tail that goes.
  b.pubseekpos(5, kIn);
  EXPECT_EQ(b.sbumpc(), pattern(100)[5]);
  b.pubseekpos(10, kOut);
  EXPECT_EQ(b.overflow(EOF), 120);
  EXPECT_EQ(b.StoredSize(), 10u);
  EXPECT_EQ(b.In(), 6);
  EXPECT_EQ(b.Read(100), pattern(10).substr(6));
}

TEST(MemoryBuf, PositionsAreSeparateUnlessTied) {
  TestBuf b;
  b.Init(8, 0);
  b.sputn("0123456789", 10);
  EXPECT_EQ(b.In(), 0);
  EXPECT_EQ(b.Out(), 10);
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::cur, kIn), std::streampos(0));
  EXPECT_EQ(b.pubseekoff(0, std::ios_base::cur, kOut), std::streampos(10));
  EXPECT_EQ(b.pubseekoff(2, std::ios_base::cur, kIn | kOut), std::streampos(-1));
  EXPECT_EQ(b.Read(3), "012");
  EXPECT_EQ(b.pubseekoff(-2, std::ios_base::cur, kOut), std::streampos(8));
  b.sputn("XY", 2);
  EXPECT_EQ(b.Read(100), "34567XY");
  EXPECT_EQ(b.pubseekpos(-5, kIn), std::streampos(-1));

  b.SetTied(true);
  EXPECT_EQ(b.pubseekpos(4, kIn), std::streampos(4));
  EXPECT_EQ(b.Out(), 4);
  b.sputc('!');
  EXPECT_EQ(b.Read(3), "!56");
}

TEST(MemoryBuf, PutBackWritesIntoTheStore) {
  TestBuf b;
  b.Init(4, 0);
  b.sputn("abcdefgh", 8);
  EXPECT_EQ(b.sputbackc('x'), EOF);  // at position 0
  b.pubseekpos(4, kIn);              // the start of a chunk
  EXPECT_EQ(b.sputbackc('D'), 'D');  // maps the previous chunk
  EXPECT_EQ(b.In(), 3);
  EXPECT_EQ(b.Read(5), "Defgh");
  EXPECT_EQ(b.sungetc(), 'h');
  b.pubseekpos(0, kIn);
  EXPECT_EQ(b.Read(8), "abcDefgh");
}

TEST(MemoryBuf, InitAndReleaseStartAfresh) {
  TestBuf b;
  EXPECT_FALSE(b.Initialised());
  EXPECT_EQ(b.sputc('x'), EOF);  // nothing to write into yet
  EXPECT_EQ(b.Init(0, 0), nullptr);
  ASSERT_EQ(b.Init(64, 1000), &b);
  EXPECT_EQ(b.Array().Slots(), 16);
  EXPECT_EQ(b.Chunks(), 0);
  b.sputn("hello", 5);
  b.pubsync();
  EXPECT_EQ(b.StoredSize(), 5u);
  ASSERT_EQ(b.Init(32, 0), &b);
  EXPECT_EQ(b.StoredSize(), 0u);
  EXPECT_EQ(b.Chunks(), 0);
  EXPECT_EQ(b.sgetc(), EOF);
  b.Release();
  EXPECT_FALSE(b.Initialised());
  EXPECT_EQ(b.sgetc(), EOF);
}

TEST(MemoryArray, GrowsReservesAndFrees) {
  CountingArray a;
  a.SetChunkSize(100);
  ASSERT_NE(a.Chunk(3), nullptr);
  EXPECT_EQ(a.Slots(), 8);
  char* first = a.Chunk(0);
  first[99] = 7;
  EXPECT_EQ(a.Chunk(0), first);  // made once
  char* p;
  int64_t left;
  ASSERT_TRUE(a.Locate(250, &p, &left));
  EXPECT_EQ(left, 50);
  EXPECT_EQ(a.created, (std::vector<int>{3, 0, 2}));
  ASSERT_TRUE(a.Reserve(3));
  EXPECT_EQ(a.Slots(), 3);
  EXPECT_EQ(a.freed, (std::vector<int>{3}));
  EXPECT_EQ(a.Existing(0)[99], 7);
  a.FreeRange(0, 2);
  EXPECT_EQ(a.freed, (std::vector<int>{3, 0}));
  EXPECT_EQ(a.Existing(0), nullptr);
  EXPECT_NE(a.Existing(2), nullptr);
}

// Every chunk's bytes start on a cache line (a large chunk's on a page)
// whatever its size, are zero, and are all its own: writing each one to its
// last byte stays inside its block (the address checker of the test build
// sees any overrun), and the hooks and Existing name the same bytes as
// Chunk. A new chunk size frees the chunks laid out for the old one.
TEST(MemoryArray, ChunkBytesStartOnACacheLineOrAPageAndAreTheirOwn) {
  struct Case {
    int size;
    uintptr_t align;
  };
  for (Case c : {Case{1, 64}, Case{3, 64}, Case{60, 64}, Case{100, 64}, Case{1024, 64}, Case{32767, 64},
                 Case{32768, 4096}, Case{40000, 4096}, Case{65536, 4096}}) {
    SCOPED_TRACE(c.size);
    const auto bytes = static_cast<size_t>(c.size);
    CountingArray a;
    a.SetChunkSize(c.size);
    for (int i = 0; i < 5; ++i) {
      char* data = a.Chunk(i);
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % c.align, 0u) << i;
      EXPECT_EQ(std::string(data, bytes), std::string(bytes, '\0')) << i;
      std::memset(data, 'a' + i, bytes);
      EXPECT_EQ(a.Existing(i), data);
      char* p;
      int64_t left;
      ASSERT_TRUE(a.Locate(int64_t{i} * c.size + c.size - 1, &p, &left));
      EXPECT_EQ(p, data + c.size - 1);
      EXPECT_EQ(left, 1);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Existing(i)[c.size - 1], 'a' + i);
    ASSERT_EQ(a.created_data.size(), 5u);
    a.FreeRange(1, 2);
    EXPECT_EQ(a.freed_data, (std::vector<char*>{a.created_data[1], a.created_data[2]}));
    a.SetChunkSize(c.size);  // the same size keeps them
    EXPECT_EQ(a.Existing(0), a.created_data[0]);
    a.SetChunkSize(c.size + 1);
    EXPECT_EQ(a.freed, (std::vector<int>{1, 2, 0, 3, 4}));
    EXPECT_EQ(a.freed_data.back(), a.created_data[4]);
    EXPECT_EQ(a.Existing(0), nullptr);
  }
}

TEST(MemoryArray, DropFrontRotatesWholeChunks) {
  btkMemoryArray a(1024);
  for (int i = 0; i < 4; ++i) a.Chunk(i)[0] = static_cast<char>('a' + i);
  ASSERT_TRUE(a.Reserve(4));
  int64_t position = 2500;
  a.DropFront(&position);
  EXPECT_EQ(position, 452);
  std::string order;
  for (int i = 0; i < 4; ++i) order += a.Existing(i)[0];
  EXPECT_EQ(order, "cdab");
  // Below one chunk, or beyond the slots, nothing moves.
  position = 1000;
  a.DropFront(&position);
  EXPECT_EQ(position, 1000);
  position = 4 * 1024;
  a.DropFront(&position);
  EXPECT_EQ(position, 4 * 1024);

  // More than one step of 64.
  btkMemoryArray big(1);
  for (int i = 0; i < 200; ++i) big.Chunk(i)[0] = static_cast<char>(i);
  ASSERT_TRUE(big.Reserve(200));
  int64_t at = 150;
  big.DropFront(&at);
  EXPECT_EQ(at, 0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(static_cast<unsigned char>(big.Existing(i)[0]), (i + 150) % 200) << i;
}

}  // namespace
