// LZW streams judged by compress(1) (Debian's ncompress) and gzip in both
// directions, and the decoder's refusals of broken streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fileaccess/lzw.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"

namespace {

// Data-file text with stretches of noise, so that the table fills and the
// statistics change along the way.
std::string mixed_data(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  const char* words[] = {"R*NUL_@ ", "[12]->$", "0x1F3A,", "ABCDEF", "NULL\n", "@@ 1,2,3\n"};
  while (out.size() < size) {
    if (rng() % 8 == 0) {
      for (int i = 0; i < 40; ++i) out.push_back(static_cast<char>(rng()));
    } else {
      out += words[rng() % 6];
      out += std::to_string(rng() % 1000);
    }
  }
  out.resize(size);
  return out;
}

std::string noise(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(rng());
  return out;
}

// Compresses in pieces of `piece` bytes (the whole input at once for 0).
std::string compress_with(const std::string& input, int type, size_t piece = 0) {
  std::string out;
  LzwCompressor* state = nullptr;
  size_t at = 0;
  do {
    const size_t n = piece == 0 ? input.size() : std::min(piece, input.size() - at);
    std::vector<unsigned char> area(static_cast<size_t>(lzw_compress_room(static_cast<long>(n))));
    unsigned char* pos = area.data();
    int written = lzw_compress_buffer(&pos, reinterpret_cast<const unsigned char*>(input.data()) + at,
                                      static_cast<int>(n), &state, type, static_cast<long>(area.size()));
    EXPECT_GE(written, 0);
    EXPECT_EQ(pos - area.data(), written);
    out.append(reinterpret_cast<char*>(area.data()), static_cast<size_t>(written));
    at += n;
  } while (at < input.size());
  unsigned char last[LZW_FINISH_ROOM];
  unsigned char* pos = last;
  int written = lzw_compress_finish(&pos, &state, sizeof last);
  EXPECT_EQ(state, nullptr);
  out.append(reinterpret_cast<char*>(last), static_cast<size_t>(written));
  return out;
}

struct Grower {
  std::vector<char> buffer;
  bool refuse = false;
};

long size_of(void* data) { return static_cast<long>(static_cast<Grower*>(data)->buffer.size()); }

long grow_to(char** buffer, long needed, void* data) {
  auto* g = static_cast<Grower*>(data);
  if (g->refuse) return -1;
  g->buffer.resize(static_cast<size_t>(needed) * 2);
  *buffer = g->buffer.data();
  return static_cast<long>(g->buffer.size());
}

struct Decoded {
  long status = 0;  // -1 when a call failed
  std::string bytes;
};

// Decodes a stream given in pieces cut at the given offsets.
Decoded decode_pieces(const std::string& stream, const std::vector<size_t>& cuts, bool refuse_growth = false) {
  Grower g;
  g.refuse = refuse_growth;
  g.buffer.resize(16);
  char* out = g.buffer.data();
  LzwDecoder* state = nullptr;
  void* table = nullptr;
  char* store = nullptr;
  Decoded d;
  long total = 0;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(stream.size());
  for (size_t to : ends) {
    long n = uncompress_buffer(reinterpret_cast<const unsigned char*>(stream.data()) + from,
                               static_cast<long>(to - from), &out, &state, &table, &store, size_of, grow_to, &g,
                               nullptr);
    from = to;
    if (n < 0) {
      d.status = -1;
      break;
    }
    total += n;
  }
  long last = lzw_uncompress_end(&out, &state, &table, &store, size_of, grow_to, &g);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(store, nullptr);
  if (last < 0) d.status = -1;
  else total += last;
  if (d.status == 0) d.bytes.assign(out, static_cast<size_t>(total));
  return d;
}

Decoded decode(const std::string& stream) { return decode_pieces(stream, {}); }

std::string run_filter(const std::vector<std::string>& argv, const std::string& input) {
  zvt::ChildResult r = zvt::run_child(argv, {}, input);
  EXPECT_EQ(r.exit_code, 0) << argv[0] << ": " << r.err;
  return r.out;
}

// Packs codes least significant bit first at one width, after a header.
std::string hand_stream(unsigned char flags, const std::vector<unsigned>& codes, int width) {
  std::string s = {'\x1f', '\x9d', static_cast<char>(flags)};
  uint64_t bits = 0;
  int n = 0;
  for (unsigned c : codes) {
    bits |= uint64_t{c} << n;
    n += width;
    while (n >= 8) {
      s.push_back(static_cast<char>(bits));
      bits >>= 8;
      n -= 8;
    }
  }
  if (n > 0) s.push_back(static_cast<char>(bits));
  return s;
}

}  // namespace

// Sizes around the switch between the two lookup structures, in every
// type; compress(1) and gzip decode what we write, we decode it too.
TEST(Lzw, OurStreamsDecodeEverywhere) {
  const std::string big = mixed_data(2100000, 7);
  const std::vector<size_t> sizes = {0, 1, 127999, 128000, big.size()};
  for (size_t size : sizes) {
    const std::string input = big.substr(0, size);
    for (int type : {LZW_FIXED, LZW_COUNTED, LZW_BLOCK}) {
      SCOPED_TRACE("size " + std::to_string(size) + " type " + std::to_string(type));
      const std::string stream = compress_with(input, type);
      ASSERT_GE(stream.size(), 3u);
      EXPECT_EQ(static_cast<unsigned char>(stream[2]), (type == LZW_BLOCK && size >= 128000) ? 0x90 : 0x10);
      EXPECT_EQ(run_filter({"compress", "-d", "-c"}, stream), input);
      EXPECT_EQ(decode(stream).bytes, input);
      if (size == big.size() && type == LZW_COUNTED) {
        EXPECT_EQ(run_filter({"gzip", "-d", "-c"}, stream), input);
      }
    }
  }
}

// Block mode over many buffers: once the table is full, noise after text
// drops the ratio and the next large buffer starts a new table with CLEAR.
TEST(Lzw, BlockModeRestartsAndStaysReadable) {
  const std::string input = mixed_data(1500000, 3) + noise(600000, 4) + mixed_data(400000, 5);
  const std::string stream = compress_with(input, LZW_BLOCK, 100000);
  const std::string one_call = compress_with(input, LZW_BLOCK);
  EXPECT_NE(stream, one_call) << "no CLEAR was written";
  EXPECT_EQ(run_filter({"compress", "-d", "-c"}, stream), input);
  EXPECT_EQ(decode(stream).bytes, input);
}

TEST(Lzw, RunOfOneByteUsesTheCodeBeingDefined) {
  const std::string input(300000, 'a');
  for (int type : {LZW_FIXED, LZW_BLOCK}) {
    const std::string stream = compress_with(input, type);
    EXPECT_EQ(run_filter({"compress", "-d", "-c"}, stream), input);
    EXPECT_EQ(decode(stream).bytes, input);
  }
  EXPECT_EQ(decode(compress_with("aaa", LZW_FIXED)).bytes, "aaa");
}

// compress(1)'s own streams at every largest width it writes readably.
// -b9 is left out: ncompress cannot read back its own 9-bit streams, not
// even with compress -d (and neither can anything else), so there is no
// stream to judge against; -C (old format) likewise does not read back.
TEST(Lzw, DecodesCompressStreamsOfEveryWidth) {
  const std::string input = mixed_data(600000, 11) + noise(50000, 12) + mixed_data(300000, 13);
  for (int bits = 10; bits <= 16; ++bits) {
    SCOPED_TRACE("-b" + std::to_string(bits));
    const std::string stream = run_filter({"compress", "-c", "-b" + std::to_string(bits)}, input);
    ASSERT_EQ(static_cast<unsigned char>(stream[2]), 0x80 | bits);
    Decoded d = decode(stream);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.bytes, input);
  }
}

// Pieces of one, two and three bytes put a cut at every byte position (and
// every group of every width in pieces); single cuts cover the first groups
// densely and the rest of the stream sparsely.
TEST(Lzw, AStreamSplitAnywhereDecodesAlike) {
  const std::string input = mixed_data(6000, 21);
  for (const std::string& stream : {compress_with(input, LZW_FIXED), run_filter({"compress", "-c"}, input)}) {
    for (size_t step : {1u, 2u, 3u}) {
      std::vector<size_t> cuts;
      for (size_t i = step; i < stream.size(); i += step) cuts.push_back(i);
      EXPECT_EQ(decode_pieces(stream, cuts).bytes, input) << "pieces of " << step;
    }
    for (size_t cut = 0; cut <= stream.size(); cut += cut < 40 ? 1 : 29) {
      Decoded d = decode_pieces(stream, {cut});
      ASSERT_EQ(d.bytes, input) << "cut at " << cut;
    }
  }
}

TEST(Lzw, BrokenStreamsAreRefused) {
  struct Case {
    const char* what;
    std::string stream;
    bool fails;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"header alone", hand_stream(0x90, {}, 9), false, ""},
      {"first codes", hand_stream(0x90, {'a', 'b', 257}, 9), false, "abab"},
      {"code beyond the defined ones", hand_stream(0x90, {'a', 300}, 9), true, ""},
      {"first code not a byte", hand_stream(0x10, {256}, 9), true, ""},
      {"CLEAR below the largest width", hand_stream(0x90, {'a', 256, 'b'}, 9), true, ""},
      {"largest width 8", hand_stream(0x88, {'a'}, 9), true, ""},
      {"largest width 17", hand_stream(0x91, {'a'}, 9), true, ""},
      {"not a compress stream", std::string("\x1f\x8b\x08", 3), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = decode(c.stream);
    EXPECT_EQ(d.status, c.fails ? -1 : 0);
    if (!c.fails) {
      EXPECT_EQ(d.bytes, c.bytes);
    }
  }
}

// A CLEAR at the largest width drops the rest of its group and starts
// again at width 9 with code 257 next. (CLEARs at width 16 come from our own
// block-mode restarts above and from compress(1)'s streams.)
TEST(Lzw, ClearAtTheLargestWidthRestarts) {
  const std::string tail = hand_stream(0x89, {'x', 'y', 257}, 9).substr(3);
  const std::string s = hand_stream(0x89, {'p', 'q', 257, 256, 0, 0, 0, 0}, 9) + tail;
  Decoded d = decode(s);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.bytes, "pqpqxyxy");
}

TEST(Lzw, AreasThatCannotHoldTheWorstCaseAreRefused) {
  const std::string input = mixed_data(1000, 1);
  std::vector<unsigned char> area(static_cast<size_t>(lzw_compress_room(1000)), 0xEE);
  unsigned char* pos = area.data();
  LzwCompressor* state = nullptr;
  EXPECT_EQ(lzw_compress_buffer(&pos, reinterpret_cast<const unsigned char*>(input.data()), 1000, &state,
                                LZW_FIXED, lzw_compress_room(1000) - 1),
            -1);
  EXPECT_EQ(pos, area.data());
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(area[0], 0xEE);
  int written = lzw_compress_buffer(&pos, reinterpret_cast<const unsigned char*>(input.data()), 1000, &state,
                                    LZW_FIXED, lzw_compress_room(1000));
  EXPECT_GT(written, 3);
  unsigned char last[LZW_FINISH_ROOM];
  unsigned char* end = last;
  EXPECT_EQ(lzw_compress_finish(&end, &state, LZW_FINISH_ROOM - 1), -1);
  EXPECT_NE(state, nullptr);
  EXPECT_GE(lzw_compress_finish(&end, &state, LZW_FINISH_ROOM), 1);
  EXPECT_EQ(lzw_compress_finish(&end, &state, LZW_FINISH_ROOM), 0);
}

TEST(Lzw, AFailedGrowthStopsTheDecoder) {
  Decoded d = decode_pieces(compress_with(mixed_data(5000, 2), LZW_FIXED), {}, true);
  EXPECT_EQ(d.status, -1);
}

TEST(Lzw, MissingCodeTableIsInvalid) {
  Grower g;
  g.buffer.resize(16);
  char* buffer = g.buffer.data();
  LzwDecoder* state = nullptr;
  char* store = nullptr;
  const unsigned char stream[] = {0x1f, 0x9d, 0x90};
  EXPECT_EQ(uncompress_buffer(stream, 3, &buffer, &state, nullptr, &store, size_of, grow_to, &g, nullptr), -1);
  EXPECT_EQ(state, nullptr);
}
