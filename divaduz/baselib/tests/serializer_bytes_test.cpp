// The three serializers over standard string buffers: exact bytes (judged
// by python3's struct module and glibc's printf), statuses at the end of
// data and on bad text, length fields that lie, text reading through
// buffered and unbuffered stream buffers, the process-wide instances, and
// big-endian text in legacy mode (judged by python3's codecs).
#include <gtest/gtest.h>

#include "testkit/tempdir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btkmembuf.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstream.h"
#include "baselib/btkstreambuf.h"
#include "ctwcfun/lang.h"
#include "ctwcfun/oldconv.h"
#include "intl/conv.h"
#include "rtlcore/rtlcore.h"
#include "testkit/child.h"

#include <clocale>

namespace {

// A buffer that hands out one byte per underflow and accepts nothing, so
// readers cannot take a run from a get area and writers always fail.
class Trickle : public std::streambuf {
 public:
  explicit Trickle(std::string data) : data_(std::move(data)) {}

 protected:
  // Not inlined: GCC's speculative devirtualisation of the string buffers'
  // calls would otherwise warn about this body.
  [[gnu::noinline]] int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ >= data_.size()) return traits_type::eof();
    one_ = data_[at_++];
    setg(&one_, &one_, &one_ + 1);
    return traits_type::to_int_type(one_);
  }

 private:
  std::string data_;
  size_t at_ = 0;
  char one_ = 0;
};

class Serializers : public testing::Test {
 protected:
  btkBinarySerializer bin;
  btkXDRSerializer xdr;
  btkAsciiSerializer ascii;
};

TEST_F(Serializers, NumbersHaveTheirExactBytes) {
  std::stringbuf b, x;
  EXPECT_EQ(bin.WriteInt(1, &b), 0);
  EXPECT_EQ(xdr.WriteInt(1, &x), 0);
  EXPECT_EQ(zvt::hex(b.str()), "01000000");
  EXPECT_EQ(zvt::hex(x.str()), "00000001");

  std::stringbuf x2;
  xdr.WriteLong64(1, &x2);
  xdr.WriteShort(1, &x2);
  xdr.WriteChar('A', &x2);
  xdr.WriteByte(0xFE, &x2);
  xdr.WriteDouble(1.0, &x2);
  EXPECT_EQ(zvt::hex(x2.str()), "0000000000000001" "0001" "41" "fe" "3ff0000000000000");
  EXPECT_FALSE(xdr.HostInNetworkOrder());
}

TEST_F(Serializers, CountedTextIsUnpadded) {
  std::stringbuf b, x;
  EXPECT_EQ(bin.WriteText("abc", &b), 0);
  EXPECT_EQ(xdr.WriteText("abc", &x), 0);
  EXPECT_EQ(zvt::hex(b.str()), "03000000616263");
  EXPECT_EQ(zvt::hex(x.str()), "00000003616263");
  EXPECT_EQ(xdr.SizeText("abc"), 7);
  EXPECT_EQ(bin.SizeText(""), 4);
  std::stringbuf e;
  xdr.WriteText("", &e);
  xdr.WriteText(nullptr, &e);
  EXPECT_EQ(zvt::hex(e.str()), "0000000000000000");
}

// The same values packed by python3's struct: host order ('<') and
// network order ('>').
TEST_F(Serializers, MatchPythonStruct) {
  const int32_t ints[] = {0, 1, -1, 305419896, INT32_MIN, INT32_MAX};
  const int64_t longs[] = {0, 1, -2, INT64_MIN, 0x0102030405060708LL};
  const int16_t shorts[] = {0, 1, -1, 0x1234, INT16_MIN};
  const double doubles[] = {0.0, -0.0, 1.0, 0.1, -1e300, 3.141592653589793};
  std::string py = "import struct\nr=b''\n";
  for (int32_t v : ints) py += "r+=struct.pack('<i',(" + std::to_string(v) + "))+struct.pack('>i',(" + std::to_string(v) + "))\n";
  for (int64_t v : longs) py += "r+=struct.pack('<q',(" + std::to_string(v) + "))+struct.pack('>q',(" + std::to_string(v) + "))\n";
  for (int16_t v : shorts) py += "r+=struct.pack('<h',(" + std::to_string(v) + "))+struct.pack('>h',(" + std::to_string(v) + "))\n";
  for (double v : doubles) {
    char text[64];
    std::snprintf(text, sizeof text, "float.fromhex('%a')", v);
    py += std::string("r+=struct.pack('<d',") + text + ")+struct.pack('>d'," + text + ")\n";
  }
  py += "print(r.hex())\n";
  const std::string expected = zvt::shell_output("python3 -c \"" + py + "\"");
  ASSERT_FALSE(expected.empty()) << "python3 did not answer";

  std::stringbuf out;
  for (int32_t v : ints) bin.WriteInt(v, &out), xdr.WriteInt(v, &out);
  for (int64_t v : longs) bin.WriteLong64(v, &out), xdr.WriteLong64(v, &out);
  for (int16_t v : shorts) bin.WriteShort(v, &out), xdr.WriteShort(v, &out);
  for (double v : doubles) bin.WriteDouble(v, &out), xdr.WriteDouble(v, &out);
  EXPECT_EQ(zvt::hex(out.str()) + "\n", expected);

  // And every value reads back.
  for (int32_t v : ints) {
    int32_t a = 0, b = 0;
    EXPECT_EQ(bin.ReadInt(a, &out), 0);
    EXPECT_EQ(xdr.ReadInt(b, &out), 0);
    EXPECT_EQ(a, v);
    EXPECT_EQ(b, v);
  }
  for (int64_t v : longs) {
    int64_t a = 0, b = 0;
    bin.ReadLong64(a, &out), xdr.ReadLong64(b, &out);
    EXPECT_EQ(a, v);
    EXPECT_EQ(b, v);
  }
  for (int16_t v : shorts) {
    int16_t a = 0, b = 0;
    bin.ReadShort(a, &out), xdr.ReadShort(b, &out);
    EXPECT_EQ(a, v);
    EXPECT_EQ(b, v);
  }
  for (double v : doubles) {
    double a = 0, b = 0;
    bin.ReadDouble(a, &out), xdr.ReadDouble(b, &out);
    EXPECT_EQ(std::memcmp(&a, &v, 8), 0);
    EXPECT_EQ(std::memcmp(&b, &v, 8), 0);
  }
  int32_t more;
  EXPECT_EQ(xdr.ReadInt(more, &out), 2);
}

TEST_F(Serializers, ShortDataGivesEndOfData) {
  std::stringbuf b("\x01\x02\x03");
  int32_t v = 7;
  EXPECT_EQ(bin.ReadInt(v, &b), 2);
  EXPECT_EQ(v, 7);
  std::stringbuf x("\x01");
  int16_t s = 7;
  EXPECT_EQ(xdr.ReadShort(s, &x), 2);
  EXPECT_EQ(s, 7);
}

TEST_F(Serializers, LyingLengthFieldsAreRefusedWithoutAllocating) {
  btkString value("keep");
  // More than remains: end of data, the value unchanged.
  std::stringbuf more(std::string("\x00\x00\x00\x09", 4) + "abc");
  EXPECT_EQ(xdr.ReadText(value, 0, &more), 2);
  EXPECT_STREQ(value.Text(), "keep");
  // Negative: nothing read.
  std::stringbuf negative(std::string("\xff\xff\xff\xff", 4) + "abc");
  EXPECT_EQ(xdr.ReadText(value, 0, &negative), 2);
  EXPECT_EQ(negative.sgetc(), 'a');
  // Beyond any sane size: refused before a byte is taken or memory asked for.
  std::stringbuf huge(std::string("\x7f\xff\xff\xff", 4) + "abc");
  EXPECT_EQ(xdr.ReadText(value, 0, &huge), 3);
  EXPECT_EQ(huge.sgetc(), 'a');
  std::stringbuf huge_host(std::string("\xff\xff\xff\x7f", 4));
  EXPECT_EQ(bin.ReadText(value, 0, &huge_host), 3);
  EXPECT_STREQ(value.Text(), "keep");
  // Just at the limit it is only the missing data that fails.
  int32_t limit = BTK_SER_MAX_TEXT;
  std::stringbuf at_limit(std::string(reinterpret_cast<char*>(&limit), 4) + "xyz");
  EXPECT_EQ(bin.ReadText(value, 0, &at_limit), 2);
  EXPECT_STREQ(value.Text(), "keep");
}

TEST_F(Serializers, LongTextWithZerosRoundTrips) {
  std::string text(200000, 'q');
  for (size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>(i % 251);
  for (btkIOSerializer* s : {static_cast<btkIOSerializer*>(&bin), static_cast<btkIOSerializer*>(&xdr)}) {
    std::stringbuf buf;
    // WriteText takes C text: write the length and bytes by hand.
    int32_t n = static_cast<int32_t>(text.size());
    s->WriteInt(n, &buf);
    s->WriteBytes(text.data(), n, &buf);
    btkString value;
    EXPECT_EQ(s->ReadText(value, 0, &buf), 0);
    ASSERT_EQ(value.Length(), n);
    EXPECT_EQ(std::memcmp(value.Text(), text.data(), text.size()), 0);
  }
}

// A serializer of its own class: its single int operations differ from the
// big-endian ones it derives from, and arrays must go through them.
class Tagged : public btkXDRSerializer {
 public:
  int WriteInt(int32_t value, std::streambuf* sb) override {
    const char tag = 'T';
    if (sb->sputn(&tag, 1) != 1) return 3;
    return btkXDRSerializer::WriteInt(value, sb);
  }
  int ReadInt(int32_t& value, std::streambuf* sb) override {
    const int tag = sb->sbumpc();
    if (tag == std::char_traits<char>::eof()) return 2;
    if (tag != 'T') return 4;
    return btkXDRSerializer::ReadInt(value, sb);
  }
};

// The memory store over chunks of 7 bytes, so values straddle chunks.
class SmallChunks : public btkMemoryBuf {
 public:
  SmallChunks() { Init(7, 0); }
  std::string Bytes() {
    pubsync();
    std::string out(StoredSize(), '\0');
    pubseekpos(0, std::ios_base::in);
    sgetn(out.data(), static_cast<std::streamsize>(out.size()));
    pubseekpos(0, std::ios_base::in);
    return out;
  }
};

// One fixed-size type's array operations against the single ones: the same
// bytes on every kind of buffer, the values back, and the end of data.
template <class T>
void arrays_match_singles(btkIOSerializer* s, const std::vector<T>& values,
                          int (btkIOSerializer::*write1)(T, std::streambuf*),
                          int (btkIOSerializer::*read1)(T&, std::streambuf*),
                          int (btkIOSerializer::*writen)(const T*, int, std::streambuf*),
                          int (btkIOSerializer::*readn)(T*, int, std::streambuf*)) {
  const int n = static_cast<int>(values.size());
  std::stringbuf singles;
  for (T v : values) ASSERT_EQ((s->*write1)(v, &singles), 0);
  const std::string expected = singles.str();

  std::stringbuf whole;
  EXPECT_EQ((s->*writen)(values.data(), n, &whole), 0);
  EXPECT_EQ(zvt::hex(whole.str()), zvt::hex(expected));
  SmallChunks chunks;
  EXPECT_EQ((s->*writen)(values.data(), n, &chunks), 0);
  EXPECT_EQ(zvt::hex(chunks.Bytes()), zvt::hex(expected));

  // Back from a buffered area, from chunks and one byte at a time.
  Trickle trickle(expected);
  for (std::streambuf* source : {static_cast<std::streambuf*>(&whole), static_cast<std::streambuf*>(&chunks),
                                 static_cast<std::streambuf*>(&trickle)}) {
    std::vector<T> back(values.size() + 1, T{});
    EXPECT_EQ((s->*readn)(back.data(), n, source), 0);
    EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(T)), 0);
    // One more than there is: end of data, the slot untouched.
    EXPECT_EQ((s->*readn)(back.data() + n, 1, source), 2);
    EXPECT_EQ(back[static_cast<size_t>(n)], T{});
  }

  // Data cut inside the last value: the ones before it arrive.
  std::stringbuf cut(expected.substr(0, expected.size() - 1));
  std::vector<T> part(values.size(), T{});
  EXPECT_EQ((s->*readn)(part.data(), n, &cut), 2);
  EXPECT_EQ(std::memcmp(part.data(), values.data(), (values.size() - 1) * sizeof(T)), 0);
  T last{};
  EXPECT_EQ((s->*read1)(last, &cut), 2);

  // A buffer that takes nothing fails the write.
  Trickle full("");
  EXPECT_EQ((s->*writen)(values.data(), n, &full), 3);
  EXPECT_EQ((s->*writen)(values.data(), 0, &full), 0);
}

TEST_F(Serializers, ArraysGiveTheBytesOfSingleValues) {
  Tagged tagged;
  std::vector<int16_t> shorts;
  std::vector<int32_t> ints;
  std::vector<int64_t> longs;
  std::vector<double> doubles;
  for (int i = 0; i < 61; ++i) {
    shorts.push_back(static_cast<int16_t>(i * 2311 - 30000));
    ints.push_back(static_cast<int32_t>(static_cast<uint32_t>(i) * 123456789u - 7u));
    longs.push_back(static_cast<int64_t>(i) * 0x0102030405060708LL - 3);
    doubles.push_back(i * -1.25e-3 + 1e10 / (i + 1));
  }
  struct Named {
    const char* name;
    btkIOSerializer* s;
  };
  for (const Named& c : {Named{"binary", &bin}, Named{"big-endian", &xdr}, Named{"ascii", &ascii},
                         Named{"own class", &tagged}}) {
    SCOPED_TRACE(c.name);
    using S = btkIOSerializer;
    arrays_match_singles<int16_t>(c.s, shorts, &S::WriteShort, &S::ReadShort, &S::WriteShorts, &S::ReadShorts);
    arrays_match_singles<int64_t>(c.s, longs, &S::WriteLong64, &S::ReadLong64, &S::WriteLong64s, &S::ReadLong64s);
    // ASCII ints and doubles are text without separators: they do not read
    // back one by one, but they are written as the single writes write them.
    if (c.s == &ascii) {
      std::stringbuf singles, whole;
      for (int32_t v : ints) ascii.WriteInt(v, &singles);
      for (double v : doubles) ascii.WriteDouble(v, &singles);
      EXPECT_EQ(ascii.WriteInts(ints.data(), static_cast<int>(ints.size()), &whole), 0);
      EXPECT_EQ(ascii.WriteDoubles(doubles.data(), static_cast<int>(doubles.size()), &whole), 0);
      EXPECT_EQ(whole.str(), singles.str());
      continue;
    }
    arrays_match_singles<int32_t>(c.s, ints, &S::WriteInt, &S::ReadInt, &S::WriteInts, &S::ReadInts);
    arrays_match_singles<double>(c.s, doubles, &S::WriteDouble, &S::ReadDouble, &S::WriteDoubles, &S::ReadDoubles);
  }
  // The own class's ints carry its tags.
  std::stringbuf tags;
  tagged.WriteInts(ints.data(), 2, &tags);
  EXPECT_EQ(zvt::hex(tags.str()), "54fffffff9" "54075bcd0e");
}

// A transport whose writes append to a pipe and whose reads take at most
// 1000 bytes of it at a time.
class PipeTransport : public btkIOStreamBuf {
 public:
  std::string pipe;
  int RawRead(char* destination, int count) override {
    const int n = std::min({count, 1000, static_cast<int>(pipe.size())});
    if (n == 0) return -1;
    pipe.copy(destination, static_cast<size_t>(n));
    pipe.erase(0, static_cast<size_t>(n));
    return n;
  }
  int RawWrite(const char* source, int count) override {
    pipe.append(source, static_cast<size_t>(count));
    return count;
  }
};

// Runs longer than a transport's buffer pass it by in chunks: the same
// bytes as single writes, the values back, and a cut run stores only the
// whole values before the cut.
template <class T>
void long_run_through_transport(btkIOSerializer* s, int (btkIOSerializer::*write1)(T, std::streambuf*),
                                int (btkIOSerializer::*writen)(const T*, int, std::streambuf*),
                                int (btkIOSerializer::*readn)(T*, int, std::streambuf*)) {
  // Past the 4096-byte buffer and past one 256 KiB chunk.
  const int n = 300 * 1024 / static_cast<int>(sizeof(T)) + 3;
  std::vector<T> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = static_cast<T>((i * 7919) % 65536 - 32768);
  std::stringbuf singles;
  for (T v : values) ASSERT_EQ((s->*write1)(v, &singles), 0);

  PipeTransport t;
  ASSERT_EQ(t.Size(), 4096);
  t.sputn("<", 1);  // a pending byte goes first
  EXPECT_EQ((s->*writen)(values.data(), n, &t), 0);
  EXPECT_EQ(t.pubsync(), 0);
  ASSERT_EQ(t.pipe.size(), singles.str().size() + 1);
  EXPECT_TRUE(t.pipe == "<" + singles.str());

  EXPECT_EQ(t.sbumpc(), '<');
  std::vector<T> back(static_cast<size_t>(n) + 1, T{});
  EXPECT_EQ((s->*readn)(back.data(), n, &t), 0);
  EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(T)), 0);
  EXPECT_EQ((s->*readn)(back.data() + n, 1, &t), 2);

  // Cut inside a value in the middle of the first chunk.
  PipeTransport cut;
  cut.pipe = singles.str().substr(0, 5000 * sizeof(T) + 1);
  std::vector<T> part(static_cast<size_t>(n), T{});
  EXPECT_EQ((s->*readn)(part.data(), n, &cut), 2);
  EXPECT_EQ(std::memcmp(part.data(), values.data(), 5000 * sizeof(T)), 0);
  EXPECT_EQ(part[5000], T{});
}

TEST_F(Serializers, LongRunsPassTheTransportBuffer) {
  using S = btkIOSerializer;
  for (btkIOSerializer* s : {static_cast<btkIOSerializer*>(&bin), static_cast<btkIOSerializer*>(&xdr)}) {
    SCOPED_TRACE(s == &bin ? "binary" : "big-endian");
    long_run_through_transport<int32_t>(s, &S::WriteInt, &S::WriteInts, &S::ReadInts);
    long_run_through_transport<int16_t>(s, &S::WriteShort, &S::WriteShorts, &S::ReadShorts);
    long_run_through_transport<double>(s, &S::WriteDouble, &S::WriteDoubles, &S::ReadDoubles);
  }
}

// A buffer of a fixed room that takes nothing beyond it.
class Room : public std::streambuf {
 public:
  explicit Room(size_t room) : bytes_(room, '\0') { setp(bytes_.data(), bytes_.data() + room); }
  std::string Bytes() const { return std::string(bytes_.data(), static_cast<size_t>(pptr() - pbase())); }

 private:
  std::string bytes_;
};

// The inline int write and a stream's PutInt (which uses it) give the bytes
// and statuses of the virtual call, for the classes it stores itself, for
// classes of their own and at the edges of the put area.
TEST_F(Serializers, InlineIntWritesMatchTheVirtualOnes) {
  Tagged tagged;
  const std::vector<int32_t> values = {0, 1, -1, 0x7FFFFFFF, INT32_MIN, 0x01020304, -123456789, 42};
  struct Named {
    const char* name;
    btkIOSerializer* s;
  };
  for (const Named& c : {Named{"binary", &bin}, Named{"big-endian", &xdr}, Named{"ascii", &ascii},
                         Named{"own class", &tagged}, Named{"process binary", btk_binary_serializer()},
                         Named{"process big-endian", btk_xdr_serializer()}}) {
    SCOPED_TRACE(c.name);
    std::stringbuf virtual_calls, inline_calls;
    SmallChunks chunks;
    for (int32_t v : values) {
      ASSERT_EQ(c.s->WriteInt(v, &virtual_calls), 0);
      ASSERT_EQ(btk_write_int(c.s, v, &inline_calls), 0);
      ASSERT_EQ(btk_write_int(c.s, v, &chunks), 0);  // values straddle the chunks
    }
    const std::string expected = virtual_calls.str();
    EXPECT_EQ(zvt::hex(inline_calls.str()), zvt::hex(expected));
    EXPECT_EQ(zvt::hex(chunks.Bytes()), zvt::hex(expected));

    // Room for one int and a half: the second write fails as the call does,
    // leaving the same bytes behind.
    Room virtual_room(6), inline_room(6);
    for (int32_t v : {0x0A0B0C0D, 0x01020304}) EXPECT_EQ(btk_write_int(c.s, v, &inline_room), c.s->WriteInt(v, &virtual_room));
    EXPECT_EQ(zvt::hex(inline_room.Bytes()), zvt::hex(virtual_room.Bytes()));
    Trickle full("");
    EXPECT_EQ(btk_write_int(c.s, 7, &full), 3);

    btkMemStream out;
    ASSERT_TRUE(out.Open(5, c.s));
    for (int32_t v : values) out.PutInt(v);
    out.Flush();
    EXPECT_EQ(out.State(), 0u);
    auto* buffer = static_cast<btkMemoryBuf*>(out.OutputBuffer());
    buffer->pubsync();
    std::string stored(buffer->StoredSize(), '\0');
    buffer->pubseekpos(0, std::ios_base::in);
    buffer->sgetn(stored.data(), static_cast<std::streamsize>(stored.size()));
    EXPECT_EQ(zvt::hex(stored), zvt::hex(expected));
  }
}

// Records of every fixed-size field written as runs: the bytes of the
// single writes in a row, on buffers whose areas hold many records, none
// (each record goes aside) or only some before they refuse more.
TEST_F(Serializers, RecordRunsGiveTheBytesOfSingleWrites) {
  struct Record {
    int32_t i;
    int16_t s;
    int64_t l;
    double d;
    uint8_t b;
    char c;
  };
  constexpr int kSize = 4 + 2 + 8 + 8 + 1 + 1;
  std::vector<Record> records;
  for (int k = 0; k < 37; ++k)
    records.push_back({static_cast<int32_t>(static_cast<uint32_t>(k) * 2654435761u), static_cast<int16_t>(k * 1777 - 30000),
                       static_cast<int64_t>(k) * -0x0102030405060708LL, k * 0.75 - 1e9, static_cast<uint8_t>(200 + k),
                       static_cast<char>('a' + k % 26)});
  auto fields = [&records](auto& out, int first, int n) {
    for (int k = first; k < first + n; ++k) {
      const Record& r = records[static_cast<size_t>(k)];
      out.Put(r.i);
      out.Put(r.s);
      out.Put(r.l);
      out.Put(r.d);
      out.Put(r.b);
      out.Put(r.c);
    }
  };
  auto singles = [&records](btkIOSerializer* s, std::streambuf* sb) {
    for (const Record& r : records) {
      for (int status : {s->WriteInt(r.i, sb), s->WriteShort(r.s, sb), s->WriteLong64(r.l, sb),
                         s->WriteDouble(r.d, sb), s->WriteByte(r.b, sb), s->WriteChar(r.c, sb)})
        if (status != 0) return status;
    }
    return 0;
  };
  const int count = static_cast<int>(records.size());
  Tagged tagged;
  struct Named {
    const char* name;
    btkIOSerializer* s;
  };
  for (const Named& c : {Named{"binary", &bin}, Named{"big-endian", &xdr}, Named{"ascii", &ascii},
                         Named{"own class", &tagged}, Named{"process big-endian", btk_xdr_serializer()}}) {
    SCOPED_TRACE(c.name);
    std::stringbuf single, whole;
    ASSERT_EQ(singles(c.s, &single), 0);
    const std::string expected = single.str();
    EXPECT_EQ(btk_write_run(c.s, count, kSize, &whole, fields), 0);
    EXPECT_EQ(zvt::hex(whole.str()), zvt::hex(expected));
    SmallChunks chunks;  // no chunk holds a record
    EXPECT_EQ(btk_write_run(c.s, count, kSize, &chunks, fields), 0);
    EXPECT_EQ(zvt::hex(chunks.Bytes()), zvt::hex(expected));
    btkMemoryBuf roomy;  // an area for ten and a half records at a time
    roomy.Init(10 * kSize + kSize / 2, 0);
    std::string pending = "<";
    roomy.sputn(pending.data(), 1);  // the run starts inside an area
    EXPECT_EQ(btk_write_run(c.s, count, kSize, &roomy, fields), 0);
    roomy.pubsync();
    std::string stored(roomy.StoredSize(), '\0');
    roomy.pubseekpos(0, std::ios_base::in);
    roomy.sgetn(stored.data(), static_cast<std::streamsize>(stored.size()));
    EXPECT_EQ(zvt::hex(stored), zvt::hex(pending + expected));

    // A buffer that refuses part way fails the run, with whole records
    // before the one that did not fit; one that takes nothing fails it at
    // once; no records write nothing.
    const size_t fits = expected.size() / 2;
    Room short_single(fits), short_run(fits);
    EXPECT_EQ(singles(c.s, &short_single), 3);
    EXPECT_EQ(btk_write_run(c.s, count, kSize, &short_run, fields), 3);
    if (c.s == &ascii || c.s == &tagged) {  // single writes, called one by one
      EXPECT_EQ(zvt::hex(short_run.Bytes()), zvt::hex(short_single.Bytes()));
    } else {
      const size_t whole_records = fits / kSize * kSize;
      EXPECT_EQ(zvt::hex(short_run.Bytes().substr(0, whole_records)), zvt::hex(expected.substr(0, whole_records)));
    }
    Trickle full("");
    EXPECT_EQ(btk_write_run(c.s, count, kSize, &full, fields), 3);
    std::stringbuf none;
    EXPECT_EQ(btk_write_run(c.s, 0, kSize, &none, fields), 0);
    EXPECT_EQ(none.str(), "");
  }
}

TEST_F(Serializers, WritesIntoAFullBufferFail) {
  Trickle full("");
  EXPECT_EQ(bin.WriteInt(1, &full), 3);
  EXPECT_EQ(xdr.WriteText("abc", &full), 3);
  EXPECT_EQ(ascii.WriteInt(12, &full), 3);
  EXPECT_EQ(ascii.WriteText("", &full), 0);  // nothing to write
  EXPECT_EQ(bin.WriteBytes("x", 0, &full), 0);
}

TEST_F(Serializers, AsciiNumbersAreDefaultText) {
  std::stringbuf b;
  ascii.WriteInt(12, &b);
  ascii.WriteInt(34, &b);
  EXPECT_EQ(b.str(), "1234");
  int32_t v = 0;
  // The number ends exactly at the end of the data: stored, and status 2.
  EXPECT_EQ(ascii.ReadInt(v, &b), 2);
  EXPECT_EQ(v, 1234);

  std::stringbuf c;
  ascii.WriteInt(-5, &c);
  ascii.WriteChar(' ', &c);
  ascii.WriteDouble(0.5, &c);
  ascii.WriteChar(' ', &c);
  ascii.WriteDouble(1.0, &c);
  EXPECT_EQ(c.str(), "-5 0.5 1");
  EXPECT_EQ(ascii.SizeInt(-5), 2);
  EXPECT_EQ(ascii.SizeDouble(1.0), 1);
  EXPECT_EQ(ascii.SizeText("abc"), 3);
}

// Doubles print as the standard library's default insertion does, which is
// printf's "%g".
TEST_F(Serializers, AsciiDoublesMatchPrintfG) {
  const double values[] = {0.0, -0.0, 1.0, 0.5, 1.0 / 3, 2.0 / 3, 123456.0, 1234567.0, 1e-5, 0.0001,
                           1e300, -2.5e-300, 99999.95, 999999.5, INFINITY, -INFINITY};
  for (double v : values) {
    std::stringbuf b;
    ascii.WriteDouble(v, &b);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", v);
    EXPECT_EQ(b.str(), expected) << v;
    std::ostringstream os;
    os << v;
    EXPECT_EQ(b.str(), os.str());
  }
}

TEST_F(Serializers, AsciiReadingStatuses) {
  int32_t v = 9;
  std::stringbuf x("x");
  EXPECT_EQ(ascii.ReadInt(v, &x), 4);
  EXPECT_EQ(v, 9);
  std::stringbuf empty("");
  EXPECT_EQ(ascii.ReadInt(v, &empty), 2);
  std::stringbuf spaced("  42 rest");
  EXPECT_EQ(ascii.ReadInt(v, &spaced), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(spaced.sgetc(), ' ');
  double d = 0;
  std::stringbuf dd(" -2.5e3,");
  EXPECT_EQ(ascii.ReadDouble(d, &dd), 0);
  EXPECT_EQ(d, -2500.0);
  char c = 0;
  std::stringbuf cc("\t\n z");
  EXPECT_EQ(ascii.ReadChar(c, &cc), 0);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(ascii.ReadChar(c, &cc), 2);
  // The other widths are raw bytes, as in binary.
  std::stringbuf raw;
  ascii.WriteShort(0x0102, &raw);
  EXPECT_EQ(zvt::hex(raw.str()), "0201");
}

TEST_F(Serializers, AsciiLinesAndWords) {
  for (int buffered = 0; buffered < 2; ++buffered) {
    std::stringbuf sb("first\r\n\nlast without end");
    Trickle tr("first\r\n\nlast without end");
    std::streambuf* b = buffered ? static_cast<std::streambuf*>(&sb) : &tr;
    btkString line("old");
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 0);
    EXPECT_STREQ(line.Text(), "first\r");
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 0);
    EXPECT_STREQ(line.Text(), "");
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 0);
    EXPECT_STREQ(line.Text(), "last without end");
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 2);
    EXPECT_STREQ(line.Text(), "last without end");

    std::stringbuf wsb("  alpha beta\t");
    Trickle wtr("  alpha beta\t");
    b = buffered ? static_cast<std::streambuf*>(&wsb) : &wtr;
    btkString word;
    EXPECT_EQ(ascii.ReadText(word, 0, b), 0);
    EXPECT_STREQ(word.Text(), "alpha");
    EXPECT_EQ(ascii.ReadText(word, 0, b), 0);
    EXPECT_STREQ(word.Text(), "beta");
    EXPECT_EQ(ascii.ReadText(word, 0, b), 2);
    EXPECT_STREQ(word.Text(), "beta");
  }
}

TEST_F(Serializers, AsciiLinesHaveNoLengthLimit) {
  std::string text(100000, 'a');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  Trickle tr(text + "\nnext");
  std::stringbuf sb(text + "\nnext");
  for (std::streambuf* b : {static_cast<std::streambuf*>(&tr), static_cast<std::streambuf*>(&sb)}) {
    btkString line;
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 0);
    ASSERT_EQ(line.Length(), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(line.Text()), text);
    EXPECT_EQ(ascii.ReadText(line, '\n', b), 0);
    EXPECT_STREQ(line.Text(), "next");
  }
}

TEST(SerializerInstances, OneEachWhateverTheRace) {
  ASSERT_EQ(rtlcore_acquire(), 0);
  std::vector<std::thread> threads;
  std::vector<btkIOSerializer*> seen(24);
  for (int i = 0; i < 24; ++i) {
    threads.emplace_back([i, &seen] {
      seen[i] = i % 3 == 0 ? btk_ascii_serializer() : i % 3 == 1 ? btk_binary_serializer() : btk_xdr_serializer();
    });
  }
  for (auto& t : threads) t.join();
  std::set<btkIOSerializer*> distinct(seen.begin(), seen.end());
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(btk_ascii_serializer()->Mode(), 0);
  EXPECT_EQ(btk_binary_serializer()->Mode(), 1);
  EXPECT_EQ(btk_xdr_serializer()->Mode(), 1);
  EXPECT_NE(dynamic_cast<btkXDRSerializer*>(btk_xdr_serializer()), nullptr);
  rtlcore_release();
}

// ---- legacy mode ----------------------------------------------------------

struct TransferLang {
  int id;
  const char* codec;
};
constexpr TransferLang kEnglish{0, "cp1252"};
constexpr TransferLang kJapanese{1, "euc_jp"};

struct TransferCase {
  TransferLang lang;
  const char* text;  // python string (or bytes) literal
};

// Wide text to the transfer encoding and back.
const TransferCase kWideCases[] = {
    {kEnglish, "'plain ASCII 123'"},
    {kEnglish, "'\\u00e9t\\u00e9 \\u20ac \\u00ff'"},
    {kEnglish, "'a\\u0101b\\u4e00c'"},      // characters windows-1252 lacks
    {kEnglish, "'x\\U0001F600y'"},          // one blank for a pair of units
    {kEnglish, "'\\ud800x\\udc00'"},        // unpaired surrogates
    {kEnglish, "''"},
    {kJapanese, "'\\u3042\\u6f22\\u5b57\\uff71A'"},
    {kJapanese, "'\\u30ab\\u30ca \\uff76\\uff85 abc'"},
    {kJapanese, "'\\u20ac\\u3042\\U0001F600'"},  // neither is in JIS X 0208
};
// Transfer bytes, some that do not decode, to wide text.
const TransferCase kByteCases[] = {
    {kEnglish, "b'caf\\xe9 \\x80 \\xff'"},
    {kJapanese, "b'\\xa4\\xa2\\x8e\\xb1A'"},
    {kJapanese, "b'a\\x8e\\x41b'"},     // no katakana after the single shift
    {kJapanese, "b'\\x8f\\x41\\x42'"},  // nor a JIS X 0212 character after the other
    {kJapanese, "b'a\\xa4'"},           // a lead byte cut by the end
    {kJapanese, "b'\\x80\\xa0x'"},      // bytes EUC-JP does not use
};
// Native (UTF-8) text through the big-endian serializer.
const TransferCase kSerializedCases[] = {
    {kEnglish, "'caf\\u00e9 \\u20ac'"},
    {kEnglish, "'\\u00e9\\u4e00\\u00e8'"},
    {kJapanese, "'\\u3042\\u6f22\\uff71A'"},
    {kJapanese, "'x\\u20ac\\u3042'"},
};

// Legacy mode for good, native text UTF-8, the system code page
// windows-1252: the transfer encoding is windows-1252 in English and EUC-JP
// in Japanese. Runs in a process of its own; python3 judges every case in
// one run, with its own rule of the transfer text: a blank for each
// character that does not encode, the bytes of one that does not decode
// dropped.
class LegacyTransferText : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(rtlcore_acquire(), 0);
    btk_unicode_disable();
    lang_set_current(0);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    ctw_set_system_code_page("windows-1252");

    std::vector<std::string> exprs;
    for (const TransferCase& c : kWideCases) {
      const std::string encoded = std::string(c.text) + ".encode('" + c.lang.codec + "', 'blank')";
      exprs.push_back(encoded);
      exprs.push_back(std::string(c.text) + ".encode('utf-16-le', 'surrogatepass')");
      exprs.push_back(encoded + ".decode('" + c.lang.codec + "').encode('utf-16-le')");
    }
    for (const TransferCase& c : kByteCases) {
      exprs.push_back(c.text);
      exprs.push_back(std::string(c.text) + ".decode('" + c.lang.codec + "', 'ignore').encode('utf-16-le')");
    }
    for (const TransferCase& c : kSerializedCases) {
      const std::string t = c.text;
      exprs.push_back(t + ".encode('utf-8')");
      exprs.push_back("(lambda b: struct.pack('>I', len(b)) + b)(" + t + ".encode('" + c.lang.codec + "', 'blank'))");
      exprs.push_back(t + ".encode('" + c.lang.codec + "', 'blank').decode('" + c.lang.codec + "').encode('utf-8')");
    }
    std::string code =
        "import codecs, struct, sys\n"
        "codecs.register_error('blank', lambda e: (' ' * (e.end - e.start), e.end))\n";
    for (const std::string& e : exprs) code += "sys.stdout.write((" + e + ").hex() + '\\n')\n";
    const zvt::ChildResult r = zvt::run_child({"python3", "-c", code});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) judged_.push_back(Unhex(line));
    ASSERT_EQ(judged_.size(), exprs.size());
  }
  static void TearDownTestSuite() { rtlcore_release(); }

  // python3's answer for row `row` of the table that starts at answer `first`.
  static const std::string& Judged(size_t first, size_t per_case, size_t i, size_t k) {
    return judged_.at(first + per_case * i + k);
  }
  static constexpr size_t kWideFirst = 0;
  static constexpr size_t kByteFirst = kWideFirst + 3 * std::size(kWideCases);
  static constexpr size_t kSerializedFirst = kByteFirst + 2 * std::size(kByteCases);

  static std::string Unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
  }
  static std::u16string Utf16(const std::string& le) {
    std::u16string out;
    for (size_t i = 0; i + 1 < le.size(); i += 2)
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(le[i]) | static_cast<unsigned char>(le[i + 1]) << 8));
    return out;
  }

  static inline std::vector<std::string> judged_;
};

TEST_F(LegacyTransferText, WideTextBothWaysAgreesWithPython) {
  for (size_t i = 0; i < std::size(kWideCases); ++i) {
    SCOPED_TRACE(kWideCases[i].text);
    lang_set_current(kWideCases[i].lang.id);
    const std::string& bytes = Judged(kWideFirst, 3, i, 0);
    const std::u16string wide = Utf16(Judged(kWideFirst, 3, i, 1));
    const std::u16string back_wide = Utf16(Judged(kWideFirst, 3, i, 2));
    const int n = static_cast<int>(bytes.size());
    // Counting, a buffer one byte short, then the text.
    EXPECT_EQ(btk_wide_to_transfer_text(nullptr, 0, wide.c_str()), n);
    std::string out(bytes.size() + 1, '#');
    EXPECT_EQ(btk_wide_to_transfer_text(out.data(), n, wide.c_str()), n);
    EXPECT_EQ(btk_wide_to_transfer_text(out.data(), n + 1, wide.c_str()), n);
    EXPECT_EQ(out, bytes + '\0');
    // Back: the blanks stay blanks, everything else comes back.
    std::u16string back(bytes.size() + 1, u'#');
    EXPECT_EQ(btk_transfer_text_to_wide(bytes.data(), n, back.data(), n + 1), static_cast<int>(back_wide.size()));
    EXPECT_EQ(std::u16string(back.c_str()), back_wide);
  }
}

TEST_F(LegacyTransferText, BytesThatDoNotDecodeAreSkipped) {
  for (size_t i = 0; i < std::size(kByteCases); ++i) {
    SCOPED_TRACE(kByteCases[i].text);
    lang_set_current(kByteCases[i].lang.id);
    const std::string& bytes = Judged(kByteFirst, 2, i, 0);
    const std::u16string wide = Utf16(Judged(kByteFirst, 2, i, 1));
    std::u16string out(bytes.size() + 1, u'#');
    EXPECT_EQ(btk_transfer_text_to_wide(bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                        static_cast<int>(out.size())),
              static_cast<int>(wide.size()));
    EXPECT_EQ(std::u16string(out.c_str()), wide);
  }
  // A JIS X 0212 character (three bytes) has no place in code page 932: it
  // goes whole, and the text after it stays.
  lang_set_current(kJapanese.id);
  char16_t out[8];
  EXPECT_EQ(btk_transfer_text_to_wide("\x8f\xab\xb1x", -1, out, 8), 1);
  EXPECT_EQ(std::u16string(out), u"x");
}

// The big-endian serializer carries native text in the transfer encoding:
// the length is the converted one, and reading gives the native text back.
TEST_F(LegacyTransferText, BigEndianTextTravelsInTheTransferEncoding) {
  btkXDRSerializer xdr;
  for (size_t i = 0; i < std::size(kSerializedCases); ++i) {
    SCOPED_TRACE(kSerializedCases[i].text);
    lang_set_current(kSerializedCases[i].lang.id);
    const std::string& native = Judged(kSerializedFirst, 3, i, 0);
    const std::string& wire = Judged(kSerializedFirst, 3, i, 1);
    std::stringbuf b;
    EXPECT_EQ(xdr.WriteText(native.c_str(), &b), 0);
    EXPECT_EQ(zvt::hex(b.str()), zvt::hex(wire));
    EXPECT_EQ(xdr.SizeText(native.c_str()), static_cast<int>(wire.size()));
    btkString read;
    EXPECT_EQ(xdr.ReadText(read, 0, &b), 0);
    EXPECT_EQ(std::string(read.Text()), Judged(kSerializedFirst, 3, i, 2));
  }
  // Native text that does not convert travels as it is; a cut text still
  // ends the data.
  lang_set_current(kEnglish.id);
  std::stringbuf b;
  EXPECT_EQ(xdr.WriteText("a\xff\xfe", &b), 0);
  EXPECT_EQ(zvt::hex(b.str()), "0000000361fffe");
  EXPECT_EQ(xdr.SizeText("a\xff\xfe"), 7);
  btkString read;
  std::stringbuf cut(std::string("\0\0\0\x05" "ab", 6));
  EXPECT_EQ(xdr.ReadText(read, 0, &cut), BTK_SER_END);
}

}  // namespace
