// Typed streams over memory buffers: values in and out through each
// serializer, the state word and how it stops further operations, lines
// and words, copying between streams, manipulators, buffer ownership and
// the connection streams' rules for closed connections.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <string>

#include "baselib/btkmembuf.h"
#include "baselib/btkstream.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

class TypedStreams : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rtlcore_acquire(), 0); }
  void TearDown() override { rtlcore_release(); }

  // A memory stream holding text, read from the start with the ASCII serializer.
  static void Fill(btkMemStream& s, const std::string& text) {
    ASSERT_TRUE(s.Open(16, btk_ascii_serializer()));
    s.Write(text.data(), static_cast<int>(text.size()));
    s.Seek(0, std::ios_base::in);
  }
};

TEST_F(TypedStreams, MemoryStreamRoundTripsEveryValue) {
  btkMemStream s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Serializer(), btk_binary_serializer());
  s.PutInt(-7).PutShort(513).PutChar('q').PutByte(200).PutLong64(1LL << 40).PutDouble(2.5);
  s.PutText("hello").PutString(btkString("world"));
  s.Write("raw", 3);
  ASSERT_EQ(s.State(), 0u);
  EXPECT_EQ(s.Size(), 4 + 2 + 1 + 1 + 8 + 8 + 9 + 9 + 3);

  int32_t i = 0;
  int16_t h = 0;
  char c = 0;
  s.GetInt(i);
  s.GetShort(h);
  s.GetChar(c);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(h, 513);
  EXPECT_EQ(c, 'q');
  s.Skip(1 + 8 + 8);
  btkString a, b;
  s.GetLine(a);
  s.GetWord(b);
  EXPECT_STREQ(a.Text(), "hello");
  EXPECT_STREQ(b.Text(), "world");
  char raw[8] = {};
  EXPECT_EQ(s.Read(raw, 8), 3);
  EXPECT_STREQ(raw, "raw");
  EXPECT_EQ(s.State(), 0u);
  EXPECT_EQ(s.Read(raw, 8), 0);
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
}

// Arrays through a stream: the bytes of single values, read back whole;
// reading past the end sets the state, which then stops every operation.
TEST_F(TypedStreams, ArraysOfFixedSizeValues) {
  const int16_t shorts[] = {1, -2, 300};
  const int32_t ints[] = {7, -70000, 1 << 30, 5};
  const int64_t longs[] = {-1, 1LL << 50};
  const double doubles[] = {0.5, -1e-300};
  for (btkIOSerializer* serializer : {btk_binary_serializer(), btk_xdr_serializer()}) {
    btkMemStream arrays, singles;
    ASSERT_TRUE(arrays.Open(5, serializer));
    ASSERT_TRUE(singles.Open(5, serializer));
    arrays.PutShorts(shorts, 3).PutInts(ints, 4).PutLong64s(longs, 2).PutDoubles(doubles, 2);
    for (int16_t v : shorts) singles.PutShort(v);
    for (int32_t v : ints) singles.PutInt(v);
    for (int64_t v : longs) singles.PutLong64(v);
    for (double v : doubles) singles.PutLong64(std::bit_cast<int64_t>(v));
    ASSERT_EQ(arrays.State(), 0u);
    ASSERT_EQ(arrays.Size(), 3 * 2 + 4 * 4 + 2 * 8 + 2 * 8);
    ASSERT_EQ(singles.Size(), arrays.Size());
    arrays.Seek(0, std::ios_base::in);
    singles.Seek(0, std::ios_base::in);
    std::string a(static_cast<size_t>(arrays.Size()), '\0'), b(a);
    arrays.Read(a.data(), static_cast<int>(a.size()));
    singles.Read(b.data(), static_cast<int>(b.size()));
    EXPECT_EQ(a, b);  // a double travels as the 64-bit integer of its bits
    arrays.Seek(0, std::ios_base::in);

    int16_t s[3] = {};
    int32_t i[4] = {};
    int64_t l[2] = {};
    double d[3] = {};
    arrays.GetShorts(s, 3);
    arrays.GetInts(i, 4);
    arrays.GetLong64s(l, 2);
    arrays.GetDoubles(d, 3);  // one more than was written
    EXPECT_EQ(arrays.State(), BTK_STREAM_EOF);
    EXPECT_EQ(std::memcmp(s, shorts, sizeof s), 0);
    EXPECT_EQ(std::memcmp(i, ints, sizeof i), 0);
    EXPECT_EQ(std::memcmp(l, longs, sizeof l), 0);
    EXPECT_EQ(std::memcmp(d, doubles, sizeof doubles), 0);
    // A failed stream does nothing.
    int32_t untouched = 99;
    arrays.GetInts(&untouched, 1);
    EXPECT_EQ(untouched, 99);
    const int64_t size = arrays.Size();
    arrays.PutInts(ints, 4);
    EXPECT_EQ(arrays.Size(), size);
  }
}

TEST_F(TypedStreams, MemoryLinesKeepTheCarriageReturn) {
  btkMemStream s;
  Fill(s, "a\r\nb");
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "a\r");
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "b");
  EXPECT_FALSE(s.HasError());
  s.GetLine(line, '\n');
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
  EXPECT_STREQ(line.Text(), "b");
}

TEST_F(TypedStreams, EmptyDataEndsAtOnce) {
  btkMemStream s;
  Fill(s, "");
  btkString line("unchanged");
  s.GetLine(line, '\n');
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
  EXPECT_STREQ(line.Text(), "unchanged");
}

TEST_F(TypedStreams, WordsSkipBlanks) {
  btkMemStream s;
  Fill(s, "  alpha beta");
  btkString w;
  s.GetWord(w);
  EXPECT_STREQ(w.Text(), "alpha");
  s.GetWord(w);
  EXPECT_STREQ(w.Text(), "beta");
  EXPECT_EQ(s.State(), 0u);
  s.GetWord(w);
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);
}

TEST_F(TypedStreams, AFailedStreamDoesNothingUntilASeek) {
  btkMemStream s;
  Fill(s, "12 x 34");
  int32_t v = 0;
  s.GetInt(v);
  EXPECT_EQ(v, 12);
  s.GetInt(v);
  EXPECT_EQ(s.State(), BTK_STREAM_FORMAT);
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(s.IsOk(), nullptr);
  // Nothing reads or writes now.
  char c = 0;
  s.GetChar(c);
  EXPECT_EQ(c, 0);
  s.PutInt(99);
  EXPECT_EQ(s.Read(&c, 1), 0);
  // A seek clears only the end-of-data bit.
  s.Seek(0);
  EXPECT_EQ(s.State(), BTK_STREAM_FORMAT);

  btkMemStream e;
  Fill(e, "5");
  e.GetInt(v);  // the number ends at the end of data: stored, and bit 1
  EXPECT_EQ(v, 5);
  EXPECT_EQ(e.State(), BTK_STREAM_EOF);
  e.PutInt(6);
  EXPECT_EQ(e.Size(), 1);
  e.Seek(0);
  EXPECT_EQ(e.State(), 0u);
  EXPECT_EQ(e.IsOk(), &e);
  EXPECT_EQ(e.Read(&c, 0), 0);
  EXPECT_EQ(e.State(), 0u);
}

TEST_F(TypedStreams, CopyStopsAtTheCountOrTheEnd) {
  btkMemStream in, out;
  std::string data(20000, 0);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
  ASSERT_TRUE(in.Open(512));
  in.Write(data.data(), static_cast<int>(data.size()));
  in.Seek(0, std::ios_base::in);
  ASSERT_TRUE(out.Open(700));

  int64_t copied = -1;
  EXPECT_EQ(btk_stream_copy(&out, &in, 9000, &copied), 0);
  EXPECT_EQ(copied, 9000);
  EXPECT_EQ(in.State(), 0u);
  EXPECT_EQ(btk_stream_copy(&out, &in, 1000000, &copied), 0);
  EXPECT_EQ(copied, 11000);
  EXPECT_EQ(in.State(), BTK_STREAM_EOF);
  EXPECT_EQ(out.Size(), 20000);
  std::string back(20000, 0);
  out.Seek(0, std::ios_base::in);
  EXPECT_EQ(out.Read(back.data(), 20000), 20000);
  EXPECT_EQ(back, data);

  EXPECT_EQ(btk_stream_copy(nullptr, &in, 1, &copied), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_stream_copy(&out, &in, 1, &copied), BTK_E_STREAM_CLOSED);
}

TEST_F(TypedStreams, CopyFromTakesTheRest) {
  btkMemStream in, out;
  Fill(in, std::string(3000, 'x') + "end");
  ASSERT_TRUE(out.Open());
  out.CopyFrom(in);
  EXPECT_EQ(in.State(), BTK_STREAM_EOF);
  EXPECT_EQ(out.State(), 0u);
  EXPECT_EQ(out.Size(), 3003);
}

TEST_F(TypedStreams, EndlWritesALineFeedAndFlushes) {
  btkMemStream s;
  ASSERT_TRUE(s.Open(64, btk_ascii_serializer()));
  s.PutInt(42).Apply(btk_endl).PutText("x").Apply(btk_flush);
  EXPECT_EQ(s.State(), 0u);
  std::string all(4, 0);
  s.Seek(0, std::ios_base::in);
  EXPECT_EQ(s.Read(all.data(), 4), 4);
  EXPECT_EQ(all, "42\nx");
}

TEST_F(TypedStreams, OwnershipOfTheBufferMovesWithAttachAndDetach) {
  btkMemStream s;
  auto* b = new btkMemoryBuf();
  ASSERT_NE(b->Init(32, 0), nullptr);
  s.Attach(b, btk_xdr_serializer());
  EXPECT_TRUE(s.IsOpen());
  s.PutInt(1);
  EXPECT_EQ(s.Detach(), b);
  EXPECT_FALSE(s.IsOpen());
  b->pubseekpos(0, std::ios_base::in);
  char bytes[4];
  EXPECT_EQ(b->sgetn(bytes, 4), 4);
  EXPECT_EQ(std::memcmp(bytes, "\0\0\0\1", 4), 0);
  delete b;
  EXPECT_TRUE(btk_stream_close(&s));  // already closed

  // Opening again lets the old buffer go (LeakSanitizer watches) and starts empty.
  btkMemStream again;
  ASSERT_TRUE(again.Open());
  again.PutInt(1);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.Size(), 0);

  // A stream attached to a foreign buffer owns it from then on.
  auto* heap = new btkMemStream();
  heap->AddRef();
  heap->Attach(new std::stringbuf("owned"), btk_ascii_serializer());
  btkString w;
  heap->GetWord(w);
  EXPECT_STREQ(w.Text(), "owned");
  heap->Release();
}

TEST_F(TypedStreams, SetSerializerTellsTheStream) {
  struct Watching : btkMemStream {
    btkIOSerializer* told = nullptr;
    void SerializerChanged(btkIOSerializer* s) override { told = s; }
  } s;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.told, nullptr);  // opening does not tell
  btk_stream_set_serializer(&s, btk_ascii_serializer());
  EXPECT_EQ(s.told, btk_ascii_serializer());
  EXPECT_EQ(s.Serializer(), btk_ascii_serializer());
  EXPECT_FALSE(s.Query(1));
}

// A connection over a memory buffer whose peer may have closed.
class Connection : public xstreambuf {
 public:
  btkMemoryBuf buffer;
  bool closed = false;
  bool give = true;
  Connection() {
    buffer.Init(64, 0);
    SetStreamBuf(&buffer);
  }
  bool IsClosed() override { return closed; }

 protected:
  std::streambuf* DoAcquireInput() override { return give ? &buffer : nullptr; }
  void DoReleaseInput() override {}
  std::streambuf* DoAcquireOutput() override { return give ? &buffer : nullptr; }
  void DoReleaseOutput() override {}
};

class Socketish : public btkCLStream {
 public:
  bool CloseImpl() override { return true; }
};

TEST_F(TypedStreams, EndOfDataOnAClosedConnectionIsAnError) {
  Connection t;
  Socketish s;
  s.Attach(&t, btk_binary_serializer());
  EXPECT_TRUE(s.IsConnection());
  EXPECT_EQ(s.ReadTimeout().seconds, 2147483647);
  int32_t v = 0;
  s.GetInt(v);
  EXPECT_EQ(s.State(), BTK_STREAM_EOF);  // open connection: just no data

  Socketish c;
  c.Attach(&t, btk_binary_serializer());
  t.closed = true;
  c.GetInt(v);
  EXPECT_EQ(c.State(), BTK_STREAM_IO);

  Socketish d;
  t.closed = false;
  d.Attach(&t, btk_binary_serializer());
  d.SetClosed(true);
  d.GetInt(v);
  EXPECT_EQ(d.State(), BTK_STREAM_IO);
}

TEST_F(TypedStreams, LockedCharReads) {
  Connection t;
  Socketish s;
  s.Attach(&t, btk_binary_serializer());
  char c = 0;
  EXPECT_EQ(s.GetCharLocked(c), 1);  // nothing yet
  t.SetEndOfInput(true);
  EXPECT_EQ(s.GetCharLocked(c), 2);  // and nothing will come
  t.buffer.sputc('k');
  t.buffer.pubsync();
  EXPECT_EQ(s.GetCharLocked(c), 0);
  EXPECT_EQ(c, 'k');
  t.give = false;
  EXPECT_EQ(s.GetCharLocked(c), 5);
  EXPECT_FALSE(t.InUse());
  EXPECT_EQ(s.State(), 0u);
}

}  // namespace
