// Text on the wire: the byte layouts of every string routine at each side
// of its release gates, judged by the interface table's oracle, read back,
// and freed; then the edge cases the oracle does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "marshal_support.h"
#include "intl/i18n.h"
#include "intl/testing.h"
#include "plat/env.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "zelmarshal/zel_xdr.h"

using namespace martest;

namespace {

// One output byte per unit, so a unit above 0x7F would come out as something other than UTF-8; the
// results feed both the oracle's JSON and the comparisons.
std::string utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);  // the cases are ASCII
  return out;
}

// Picks both the routine in run() and the oracle's record name in record_of(), so a new kind needs
// an entry in each switch. text8 and text40 share one routine and differ only in the size passed
// to it.
enum class Kind { name, wtext, wstr, path, cstr, text8, text40 };

// One text to encode and read back under one release. A case's index is also the index of its
// oracle request and of the expected bytes.
struct TextCase {
  Kind kind;
  std::u16string text;
  int release;
};

const char* record_of(Kind k) {
  switch (k) {
    case Kind::name: return "name";
    case Kind::wtext: return "wtext";
    case Kind::wstr: return "wstr";
    case Kind::path: return "path";
    case Kind::cstr: return "cstr";
    case Kind::text8: return "text[8]";
    case Kind::text40: return "text[40]";
  }
  return "";
}

// Runs the case's routine over its value in the stream's direction; the
// decoded text comes back in `out`.
int run(Kind k, XDR* x, const std::u16string& in, std::u16string* out) {
  // Both buffers start zeroed and the copies stop one short of their ends (259 units, 39 bytes),
  // so a terminator is there whatever the input. On decode the callers pass an empty text and the
  // buffers begin blank.
  char16_t wide[260] = {};
  char narrow[40] = {};
  std::memcpy(wide, in.data(), std::min<size_t>(in.size(), 259) * 2);
  std::string n8 = utf8(in);
  std::memcpy(narrow, n8.data(), std::min<size_t>(n8.size(), 39));
  int ok = 0;
  // The cases that leave by break used the wide buffer and share the assignment to `out` at the
  // end. The others fill `out` themselves and return early.
  switch (k) {
    case Kind::name: ok = xdr_ZelName(x, wide); break;
    case Kind::wtext: ok = xdr_wchar_str_new(x, wide); break;
    case Kind::path: ok = xdr_ZelPathArg(x, wide); break;
    case Kind::wstr: {
      // On decode the pointer starts null so that the routine supplies the storage. On encode it
      // points at the local array, which is why the free pass below runs only after a successful
      // decode: freeing the array would be invalid.
      char16_t* p = x->x_op == XDR_ENCODE ? wide : nullptr;
      ok = xdr_wchar_str_alloc(x, &p);
      if (x->x_op == XDR_DECODE && ok) {
        *out = p != nullptr ? std::u16string(p) : u"";
        // The free direction needs no buffer behind the stream, so setting the operation is
        // enough. The pointer must come back null, which keeps a second free from touching
        // released storage.
        XDR f{};
        f.x_op = XDR_FREE;
        EXPECT_EQ(xdr_wchar_str_alloc(&f, &p), 1);
        EXPECT_EQ(p, nullptr);
      }
      return ok;
    }
    case Kind::cstr: {
      char* p = x->x_op == XDR_ENCODE ? narrow : nullptr;
      ok = xdr_char_str_dyn(x, &p);
      if (x->x_op == XDR_DECODE && ok) {
        // Characters are appended, not assigned, so the caller must hand in an empty `out`. A null
        // result reads as the empty text.
        for (const char* c = p != nullptr ? p : ""; *c != 0; ++c) *out += static_cast<char16_t>(*c);
        XDR f{};
        f.x_op = XDR_FREE;
        EXPECT_EQ(xdr_char_str_dyn(&f, &p), 1);
        EXPECT_EQ(p, nullptr);
      }
      return ok;
    }
    case Kind::text8:
    case Kind::text40: {
      // The size is that of the field, terminator included: text8 has room for seven characters
      // although the array behind it has forty bytes. The loop after it also runs on encode, where
      // the caller ignores the result.
      ok = xdr_char_buf(x, narrow, k == Kind::text8 ? 8 : 40);
      for (const char* c = narrow; *c != 0; ++c) *out += static_cast<char16_t>(*c);
      return ok;
    }
  }
  *out = wide;
  return ok;
}

// A request describes a list of fields, so a single text still goes in an array: abc becomes
// ["abc"]. Nothing is escaped, so a quote or backslash in a case would break the JSON.
std::string json_text(const std::u16string& text) { return "[\"" + utf8(text) + "\"]"; }

class Strings : public ::testing::Test {
 protected:
  void SetUp() override { bind_registered_release(); }
};

// Works in three steps: collect the cases, ask the oracle for all of them at once, then encode and
// decode each. Decoding starts from the oracle's bytes and not from the encoder's, so an error
// made the same way in both directions can't cancel out.
TEST_F(Strings, FieldsAgreeWithTheOracleAtEachGateAndReadBack) {
  // These lengths straddle the chunk size: 80 characters and a terminator fill one chunk, and the
  // 81st character forces a second.
  const std::u16string t81(81, u'x');
  const std::u16string t80(80, u'y');
  std::vector<TextCase> cases;
  struct Gate {
    Kind kind;
    int threshold;
  };
  // The first release of each newer layout (the oracle's own notion of it).
  const Gate gates[] = {{Kind::name, 252002191}, {Kind::wtext, 282006281},
                        {Kind::wstr, 282006391}, {Kind::path, 240000001},
                        {Kind::path, 282006281}, {Kind::cstr, 252004031},
                        {Kind::cstr, 260000000}, {Kind::cstr, 262004051},
                        {Kind::text8, 252002191}, {Kind::text40, 252002191}};
  // Each gate gives three releases times two texts, six cases, so an off-by-one in a release
  // comparison shows on one side or the other. The empty text is there because its layouts differ
  // too.
  for (const Gate& g : gates) {
    for (int r : {g.threshold - 1, g.threshold, g.threshold + 1}) {
      for (const std::u16string& t : {std::u16string(u"abc"), std::u16string()}) {
        cases.push_back({g.kind, t, r});
      }
    }
  }
  for (Kind k : {Kind::wtext, Kind::wstr}) {
    // 282006280 lies below the wide gates of both kinds, so each long text is sent once in chunks
    // and once in the wide form.
    for (int r : {282006280, kNewest}) {
      cases.push_back({k, t80, r});
      cases.push_back({k, t81, r});
    }
  }
  // Forty characters are more than a name holds; the read-back below expects the first 31.
  cases.push_back({Kind::name, u"0123456789012345678901234567890123456789", kNewest});
  cases.push_back({Kind::name, u"Mdl", 252002190});

  std::vector<OracleRequest> requests;
  for (const auto& c : cases) {
    // A name past the fixed-buffer gate travels as xdr_wchar_str_new, whose
    // own gate still sends chunks up to 282006280; the oracle's name always
    // takes the UTF-16 form, so those releases are judged as wtext.
    bool chunked_name = c.kind == Kind::name && c.release > 252002190 && c.release <= 282006280;
    // The wtext record doesn't know the 31-character limit of a name, so the limit is applied
    // here. The names that meet the condition at present are short and pass unchanged.
    std::u16string text = chunked_name ? c.text.substr(0, 31) : c.text;
    // Requests must be pushed in the order of the cases, because the results are matched by index.
    // The numbers come last and are fetched with back().
    requests.push_back({chunked_name ? "wtext" : record_of(c.kind), json_text(text), c.release});
  }
  // Numbers ride in the same run of the oracle (one python start per program).
  requests.push_back({"double, pnt3, matrix, handle, item",
                      "[1.0, [1.0, -2.0, 0.5], [[1,0,0,0],[0,1,0,0],[0,0,1,0],[0,0,0,1]], "
                      "3405643777, [3, 17, 16]]",
                      kNewest});
  std::vector<std::string> expected = oracle_bytes(requests);
  {
    double one = 1.0;
    double point[3] = {1.0, -2.0, 0.5};
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The same handle as the decimal 3405643777 in the request, since JSON has no hexadecimal;
    // likewise the item's 0x10 is the 16 there.
    uint32_t handle = 0xCAFE0001;
    ZelModelitem item{3, 17, 0x10};
    Encoder enc;
    ASSERT_EQ(zel_xdr_double(&enc.xdr, &one), 1);
    EXPECT_EQ(enc.bytes(), "3ff0000000000000");
    ASSERT_EQ(xdr_ZelPoint3d(&enc.xdr, point), 1);
    ASSERT_EQ(xdr_ZelMatrix(&enc.xdr, matrix), 1);
    ASSERT_EQ(xdr_opaque_handle(&enc.xdr, &handle), 1);
    ASSERT_EQ(xdr_ZelModelitem(&enc.xdr, &item), 1);
    // The encoder has gathered everything since the double, so this one comparison covers all five
    // values and the order in which they were written.
    EXPECT_EQ(enc.bytes(), expected.back());
    Decoder dec(expected.back());
    // One flat array takes the values in wire order: the double at 0, the point at 1 to 3, the
    // matrix at 4 to 19. So back[2] is the point's second coordinate and back[19] the matrix's
    // last element.
    double back[1 + 3 + 16];
    ZelModelitem item_back{};
    ASSERT_EQ(zel_xdr_double(&dec.xdr, &back[0]), 1);
    ASSERT_EQ(xdr_ZelPoint3d(&dec.xdr, &back[1]), 1);
    ASSERT_EQ(xdr_ZelMatrix(&dec.xdr, reinterpret_cast<double(*)[4]>(&back[4])), 1);
    ASSERT_EQ(xdr_opaque_handle(&dec.xdr, &handle), 1);
    ASSERT_EQ(xdr_ZelModelitem(&dec.xdr, &item_back), 1);
    EXPECT_EQ(back[2], -2.0);
    EXPECT_EQ(back[19], 1.0);
    EXPECT_EQ(handle, 0xCAFE0001u);
    EXPECT_EQ(item_back.owner, 0x10u);
  }

  for (size_t i = 0; i < cases.size(); ++i) {
    const TextCase& c = cases[i];
    SCOPED_TRACE(std::string(record_of(c.kind)) + " release " + std::to_string(c.release) +
                 " text " + utf8(c.text));
    // The routines choose their layout by the bound release, so it has to be set before either
    // stream is used.
    Release release(c.release);
    Encoder enc;
    std::u16string ignored;
    ASSERT_EQ(run(c.kind, &enc.xdr, c.text, &ignored), 1);
    EXPECT_EQ(enc.bytes(), expected[i]);

    Decoder dec(expected[i]);
    std::u16string back;
    ASSERT_EQ(run(c.kind, &dec.xdr, u"", &back), 1);
    // Every byte must be consumed, padding included; a routine that left some behind would put the
    // next field of a record out of step.
    EXPECT_EQ(dec.read(), unhex(expected[i]).size());
    std::u16string want = c.text;
    // A name keeps 31 characters and text8 keeps 7, each one less than its field for the
    // terminator.
    if (c.kind == Kind::name) want = want.substr(0, 31);
    if (c.kind == Kind::text8) want = want.substr(0, 7);
    EXPECT_EQ(utf8(back), utf8(want));
  }
}

struct WideEdge {
  const char* what;
  int release;
  std::u16string text;
  std::string bytes;
};

TEST_F(Strings, WideEdges) {
  std::string chunk80;
  for (int i = 0; i < 80; ++i) chunk80 += "61";
  // The first count covers the whole text with its terminator, and each chunk then carries a count
  // and terminator of its own. For 81 characters that is 0x52 in total, a chunk of 0x51 (80 and a
  // NUL) and a chunk of 2 (one and a NUL), each padded to four bytes. The empty text in chunk form
  // is the total alone, with no chunk after it.
  const WideEdge cases[] = {
      {"empty, chunk form", 282006280, u"", "00000001"},
      {"empty, wide form", 282006281, u"", "0000000100000000"},
      {"80 characters are one chunk", 282006280, std::u16string(80, u'a'),
       "00000051" "00000051" + chunk80 + "00000000"},
      {"81 characters are two chunks", 282006280, std::u16string(81, u'a'),
       "00000052" "00000051" + chunk80 + "00000000" "00000002" "61000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Release release(c.release);
    char16_t buffer[260] = {};
    std::memcpy(buffer, c.text.data(), c.text.size() * 2);
    Encoder enc;
    ASSERT_EQ(xdr_wchar_str_new(&enc.xdr, buffer), 1);
    EXPECT_EQ(enc.bytes(), c.bytes);
    Decoder dec(c.bytes);
    char16_t back[260];
    // The filler exposes a missing terminator. The empty chunk form carries no character at all,
    // so the routine has to write the NUL by itself.
    std::fill(std::begin(back), std::end(back), u'#');
    ASSERT_EQ(xdr_wchar_str_new(&dec.xdr, back), 1);
    EXPECT_EQ(std::u16string(back), c.text);
  }
}

// The wide form is written straight into a stream that lends room for the
// longest text and through the stream's own calls otherwise: the bytes are
// the same whatever room the stream has, on memory and record streams.
TEST_F(Strings, WideTextIsTheSameWithOrWithoutRoomLent) {
  Release release(kNewest);
  // Builds the bytes by the rule, apart from the routine under test: a big-endian count with the
  // terminator, the units in memory order, and two zero bytes if the count is odd. With capacity
  // 8, eight characters are cut to seven and the count is 8, without padding; with capacity 9 the
  // count is 9, and 18 bytes are padded to 20.
  auto expected = [](const std::u16string& text, int capacity) {
    int length = std::min(static_cast<int>(text.size()), capacity - 1);
    int count = length + 1;
    std::string out = hex(std::string{char(count >> 24), char(count >> 16), char(count >> 8), char(count)}.data(), 4);
    std::string units(static_cast<size_t>(count) * 2 + (count % 2) * 2, '\0');
    std::memcpy(units.data(), text.data(), static_cast<size_t>(length) * 2);
    return out + hex(units.data(), units.size());
  };
  std::string recorded;
  // Captures nothing so that it converts to the plain function pointer libtirpc takes; the string
  // to append to arrives as the handle. Returning n reports a complete write.
  auto record_write = [](void* sink, void* data, int n) {
    static_cast<std::string*>(sink)->append(static_cast<char*>(data), static_cast<size_t>(n));
    return n;
  };
  for (int capacity : {8, 9, 260}) {
    for (int length : {0, 1, 2, 7, 8, 9, 31, 32, 33, 258, 259, 260}) {
      if (length > capacity) continue;
      SCOPED_TRACE(testing::Message() << capacity << " units, " << length << " characters");
      std::u16string text(static_cast<size_t>(length), u'x');
      // Each unit is different and has two non-zero bytes for nearly all positions, so a lost,
      // repeated or byte-swapped unit changes the result.
      for (int i = 0; i < length; ++i) text[static_cast<size_t>(i)] = static_cast<char16_t>(0x3041 + i);
      std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 1, u'#');
      std::memcpy(buffer.data(), text.data(), text.size() * 2);
      // A text as long as the capacity gets no terminator, and the spare unit behind it stays '#'.
      // Only the capacity can then stop the routine, which must send one character less and supply
      // the NUL.
      if (length < capacity) buffer[static_cast<size_t>(length)] = 0;
      // The word 42 sent after the text shows that the stream stands at the right place, which the
      // text's bytes alone would not.
      const std::string want = expected(text, capacity) + "0000002a";
      // Room for everything; room for exactly this text (nothing lent).
      for (size_t room : {size_t{65536}, want.size() / 2}) {
        // The smaller room is two hex digits to a byte, so exactly the text and the following
        // word. One byte too many from the text would make the word fail.
        std::vector<char> bytes(room);
        XDR x{};
        xdrmem_create(&x, bytes.data(), static_cast<u_int>(room), XDR_ENCODE);
        int after = 42;
        ASSERT_EQ(xdr_wchar_str_new_n(&x, buffer.data(), capacity), 1);
        ASSERT_TRUE(xdr_int(&x, &after));
        EXPECT_EQ(hex(bytes.data(), xdr_getpos(&x)), want) << room;
      }
      // A record stream: the text, then a word, in one record.
      recorded.clear();
      XDR rec{};
      xdrrec_create(&rec, 4096, 4096, reinterpret_cast<char*>(&recorded), nullptr,
                    record_write);
      // xdrrec_create takes no direction, so it has to be set by hand before the first call.
      rec.x_op = XDR_ENCODE;
      int after = 42;
      ASSERT_EQ(xdr_wchar_str_new_n(&rec, buffer.data(), capacity), 1);
      ASSERT_TRUE(xdr_int(&rec, &after));
      // TRUE sends the record out at once; until then the bytes may sit in the stream's buffer and
      // `recorded` would be short.
      ASSERT_TRUE(xdrrec_endofrecord(&rec, TRUE));
      xdr_destroy(&rec);
      ASSERT_GE(recorded.size(), 4u);
      // The first four bytes are the record mark that libtirpc puts before the data, so they are
      // left out of the comparison.
      EXPECT_EQ(hex(recorded.data() + 4, recorded.size() - 4), want);
    }
  }
}

TEST_F(Strings, FirstUnitFFFFSendsCountZeroAndLeavesTheReceiverUntouched) {
  Release release(kNewest);
  // The marker counts only as the first unit, and the 'a' after it is not sent. The count is 0,
  // where an empty text sends 1 for its terminator, so the receiver can tell the two apart.
  char16_t buffer[260] = {0xFFFF, u'a', 0};
  Encoder enc;
  ASSERT_EQ(xdr_wchar_str_new(&enc.xdr, buffer), 1);
  EXPECT_EQ(enc.bytes(), "00000000");
  char16_t back[260] = {u'k', u'e', u'e', u'p', 0};
  Decoder dec(enc.bytes());
  ASSERT_EQ(xdr_wchar_str_new(&dec.xdr, back), 1);
  EXPECT_EQ(std::u16string(back), u"keep");
}

// Counts from the wire larger than the record's buffer fail before a write.
TEST_F(Strings, ReceivedCountsBeyondTheBufferFail) {
  struct Case {
    const char* what;
    int release;
    std::string bytes;
    int capacity;
  };
  std::string units33;
  for (int i = 0; i < 32; ++i) units33 += "6100";
  units33 += "0000" "0000";
  // The first two cases exceed the capacity with the total count: 0x21 is 33 against 32, and 0x52
  // is 82 against 81. In the third the total of 2 fits and the chunk's own count, 0x145 or 325, is
  // the one to refuse.
  const Case cases[] = {
      {"wide form, 33 into 32", kNewest, "00000021" + units33, 32},
      {"chunk form, 82 into 81", 282006280, "00000052", 81},
      {"chunk longer than its buffer", 282006280, "00000002" "00000145", 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Release release(c.release);
    // Eight units follow the capacity handed to the routine; the first of them must still hold the
    // filler after the failure.
    std::vector<char16_t> buffer(static_cast<size_t>(c.capacity) + 8, u'#');
    Decoder dec(c.bytes);
    EXPECT_EQ(xdr_wchar_str_new_n(&dec.xdr, buffer.data(), c.capacity), 0);
    EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], u'#');
  }
  // A fixed narrow buffer and a 300-character path.
  Release release(kNewest);
  char narrow[8 + 4];
  std::memset(narrow, '#', sizeof narrow);
  // Eight letters and a NUL make a count of 9, one more than the eight bytes offered; the four
  // spare bytes catch an overrun.
  Decoder text("00000009" "616263646566676800000000");
  EXPECT_EQ(xdr_char_str_transcode_n(&text.xdr, narrow, 8), 0);
  EXPECT_EQ(narrow[8], '#');
}

TEST_F(Strings, WideBufferOfFortyTravelsAsThirtyOne) {
  Release release(kNewest);
  char16_t name[40];
  // No terminator anywhere, so the size argument of 32 alone limits the text: 31 characters and a
  // NUL, count 0x20.
  for (char16_t& c : name) c = u'n';
  Encoder enc;
  ASSERT_EQ(xdr_wchar_buf(&enc.xdr, name, 32), 1);
  std::string units;
  for (int i = 0; i < 31; ++i) units += "6e00";
  EXPECT_EQ(enc.bytes(), "00000020" + units + "0000");
  Release old(252002190);
  Encoder sixteen;
  char16_t line[80] = u"ab";
  ASSERT_EQ(xdr_wchar_buf(&sixteen.xdr, line, 80), 1);
  // Below the gate the length on the wire follows the size of the buffer and not the text: 80
  // elements at 16 bytes each, although only two characters are set.
  EXPECT_EQ(xdr_getpos(&sixteen.xdr), 80u * 16);
}

TEST_F(Strings, NarrowForms) {
  {
    Release release(kNewest);
    char abc[] = "abc";
    char* p = abc;
    Encoder enc;
    ASSERT_EQ(xdr_char_array_str(&enc.xdr, &p), 1);
    // The count, terminator included, is sent twice, and then each character takes a four-byte
    // unit of its own.
    EXPECT_EQ(enc.bytes(), "00000004" "00000004" "00000061" "00000062" "00000063" "00000000");
    Decoder dec(enc.bytes());
    char* back = nullptr;
    ASSERT_EQ(xdr_char_array_str(&dec.xdr, &back), 1);
    EXPECT_STREQ(back, "abc");
    Freer f;
    ASSERT_EQ(xdr_char_array_str(&f.xdr, &back), 1);
    EXPECT_EQ(back, nullptr);
    // The repeated count must be the first one.
    Decoder lying("00000002" "00000009" "0000006100000000");
    EXPECT_EQ(xdr_char_array_str(&lying.xdr, &back), 0);
    // The pointer was null after the free pass, so this also shows that a refused decode hands
    // back no storage the caller would have to release.
    EXPECT_EQ(back, nullptr);
  }
  char buffer[261];
  std::memset(buffer, 'z', sizeof buffer);
  {
    Release release(252002191);
    Encoder enc;
    // The newer form refuses 261 bytes, while one release earlier the same buffer goes through as
    // 261 four-byte units. The limit belongs to the form, not to the caller's buffer.
    EXPECT_EQ(xdr_char_buf(&enc.xdr, buffer, 261), 0);
  }
  {
    Release release(252002190);
    Encoder enc;
    ASSERT_EQ(xdr_char_buf(&enc.xdr, buffer, 261), 1);
    EXPECT_EQ(xdr_getpos(&enc.xdr), 261u * 4);
  }
  // xdr_char_str_alloc: length without the NUL, bounded by its maximum.
  Release release(kNewest);
  char text[] = "hello";
  char* p = text;
  Encoder enc;
  ASSERT_EQ(xdr_char_str_alloc(&enc.xdr, &p, 5), 1);
  EXPECT_EQ(enc.bytes(), "00000005" "68656c6c6f000000");
  Encoder over;
  // The maximum counts characters without the NUL: 5 lets "hello" through and 4 fails it.
  EXPECT_EQ(xdr_char_str_alloc(&over.xdr, &p, 4), 0);
  Decoder dec(enc.bytes());
  char* back = nullptr;
  // Reads what xdr_char_str_alloc wrote, so the two must keep the same layout. The wire has no
  // NUL, and the decoder has to add one.
  ASSERT_EQ(xdr_char_str_any(&dec.xdr, &back), 1);
  EXPECT_STREQ(back, "hello");
  Freer f;
  ASSERT_EQ(xdr_char_str_any(&f.xdr, &back), 1);
  EXPECT_EQ(back, nullptr);
}

// The form doesn't move one way with the release: bytes begin at 252004031, the array form returns
// at 260000000, and bytes come back at 262004051. A single threshold can't express that, so both
// release lines are walked through.
TEST_F(Strings, CommandStringFormsByRelease) {
  struct Case {
    int release;
    const char* bytes;
  };
  // All three count "ab" as 3, with its NUL. The array form repeats the count, the char form sends
  // it once, and the byte form packs the characters and pads them to four bytes.
  const char* array_form = "00000003" "00000003" "00000061" "00000062" "00000000";
  const char* char_form = "00000003" "00000061" "00000062" "00000000";
  const char* byte_form = "00000003" "61620000";
  // Each threshold of the three forms at -1, 0 and +1.
  const Case cases[] = {
      {252003489, array_form}, {252003490, array_form}, {252003491, char_form},
      {252004029, char_form},  {252004030, char_form},  {252004031, byte_form},
      {259999999, byte_form},  {260000000, array_form}, {260000001, array_form},
      {262003499, array_form}, {262003500, array_form}, {262003501, char_form},
      {262004049, char_form},  {262004050, char_form},  {262004051, byte_form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    Release release(c.release);
    char ab[] = "ab";
    char* p = ab;
    Encoder enc;
    ASSERT_EQ(xdr_ZelCmdString(&enc.xdr, &p), 1);
    EXPECT_EQ(enc.bytes(), c.bytes);
    Decoder dec(c.bytes);
    char* back = nullptr;
    ASSERT_EQ(xdr_ZelCmdString(&dec.xdr, &back), 1);
    EXPECT_STREQ(back, "ab");
    Freer f;
    ASSERT_EQ(xdr_ZelCmdString(&f.xdr, &back), 1);
    EXPECT_EQ(back, nullptr);
  }
}

TEST_F(Strings, PathMaxSendsAtMost259AndKeepsTheRecord) {
  Release release(kNewest);
  char16_t path[260];
  for (char16_t& c : path) c = u'p';
  Encoder enc;
  ASSERT_EQ(xdr_ZelPathMax(&enc.xdr, path), 1);
  EXPECT_EQ(enc.bytes().substr(0, 8), "00000104");  // 259 + terminator
  // The path has no terminator and is cut for sending; that must not be done by writing a NUL into
  // the caller's own record.
  EXPECT_EQ(path[259], u'p');
  Decoder dec(enc.bytes());
  char16_t back[260] = {};
  ASSERT_EQ(xdr_ZelPathMax(&dec.xdr, back), 1);
  EXPECT_EQ(std::u16string(back), std::u16string(259, u'p'));
}

// On encode the object pointer decides the word, 1 or 0, and the -1 in `flag` never reaches the
// wire. On decode the pointer is unused and the flag receives the word.
TEST_F(Strings, PresenceFlag) {
  int flag = -1;
  int object = 0;
  Encoder enc;
  ASSERT_EQ(xdr_presence_flag(&enc.xdr, &object, &flag), 1);
  ASSERT_EQ(xdr_presence_flag(&enc.xdr, nullptr, &flag), 1);
  EXPECT_EQ(enc.bytes(), "00000001" "00000000");
  Decoder dec(enc.bytes());
  ASSERT_EQ(xdr_presence_flag(&dec.xdr, nullptr, &flag), 1);
  EXPECT_EQ(flag, 1);
}

}  // namespace

namespace {

// ICU reads the C library's locale once per process and keeps it
// (intl_settle_icu_default): it reads it here, before any test.
class IcuDefaultSettled : public testing::Environment {
 public:
  void SetUp() override { intl_settle_icu_default(); }
};
// Registered while statics are initialised, before the tests are run. GoogleTest takes ownership
// of the object, so nothing here deletes it.
testing::Environment* const kIcuDefaultSettled = testing::AddGlobalTestEnvironment(new IcuDefaultSettled);

// The text module starts afresh in each case, without language variables,
// and is taken back afterwards with the running mode and the variables.
class Transcoded : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    // The mode is saved before a test starts the text module, so that TearDown can put back the
    // value found here.
    mode_ = btk_unicode_disabled;
    intl_forget_start();
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"})
      env_.push_back(std::make_unique<zvt::ScopedEnv>(v, nullptr));
  }
  void TearDown() override {
    // The module's state is dropped before the mode returns, and the runtime acquired in SetUp is
    // released last. The variables come back later still, when the fixture and its env_ member are
    // destroyed.
    intl_forget_start();
    btk_unicode_disabled = mode_;
    rtlcore_release();
  }

 private:
  std::vector<std::unique_ptr<zvt::ScopedEnv>> env_;
  unsigned char mode_ = 0;
};

// A peer that converts: narrow text travels in the legacy code page (the
// default language's, windows-1252) and comes back as native UTF-8.
TEST_F(Transcoded, FormsTravelInTheLegacyCodePage) {
  // Has to follow SetUp's clearing of the language variables, so that the module starts with the
  // default language and its code page.
  i18n_static_start();
  struct Case {
    const char* what;
    int release;
    std::string bytes;
    // The string is input when encoding and result when decoding. A plain function pointer is
    // enough because the lambdas capture nothing.
    int (*run)(XDR*, std::string*);
  };
  const Case cases[] = {
      {"counted narrow buffer", kNewest, "00000005" "636166e9" "00000000",
       [](XDR* x, std::string* text) {
         // The native text has five bytes, as the accented letter takes two in UTF-8. In the code
         // page it has four, so the count on the wire is 5 with the NUL.
         char buffer[16] = {};
         std::memcpy(buffer, text->data(), text->size());
         int ok = xdr_char_str_transcode_n(x, buffer, sizeof buffer);
         *text = buffer;
         return ok;
       }},
      {"narrow buffer as XDR chars", 252002190,
       "00000063" "00000061" "00000066" "ffffffe9" "00000000" "00000000",
       [](XDR* x, std::string* text) {
         // Six bytes hold the UTF-8 text and its NUL. Converted it is one byte shorter, so two
         // zero units end the field, and the byte e9 travels sign-extended as ffffffe9.
         char buffer[6] = {};
         std::memcpy(buffer, text->data(), std::min<size_t>(text->size(), 6));
         int ok = xdr_char_buf(x, buffer, 6);
         *text = std::string(buffer, strnlen(buffer, 6));
         return ok;
       }},
      {"wide text in chunks", 282006280, "00000005" "00000005" "636166e9" "00000000",
       [](XDR* x, std::string* text) {
         char16_t wide[260] = u"caf\u00e9";
         if (x->x_op == XDR_DECODE) wide[0] = 0;
         int ok = xdr_wchar_str_new(x, wide);
         *text = wide[3] == 0xE9 && wide[4] == 0 ? "caf\xc3\xa9" : "?";
         return ok;
       }},
      {"allocated narrow string", kNewest, "00000004" "636166e9",
       [](XDR* x, std::string* text) {
         char* p = x->x_op == XDR_ENCODE ? text->data() : nullptr;
         int ok = xdr_char_str_any(x, &p);
         if (x->x_op == XDR_DECODE && ok) {
           *text = p;
           // The text is copied out first, since this pass releases the storage it came from.
           Freer f;
           xdr_char_str_any(&f.xdr, &p);
         }
         return ok;
       }},
  };
  int old_transcode = set_cur_frnpgm_transcode(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Release release(c.release);
    std::string text = "caf\xc3\xa9";
    Encoder enc;
    // Checks in this loop don't abort the test, so a failing case still reaches the calls at the
    // end that put the global settings back.
    EXPECT_EQ(c.run(&enc.xdr, &text), 1);
    EXPECT_EQ(enc.bytes(), c.bytes);
    Decoder dec(c.bytes);
    std::string back;
    EXPECT_EQ(c.run(&dec.xdr, &back), 1);
    EXPECT_EQ(back, "caf\xc3\xa9");
  }
  // A text the code page cannot hold: empty with the lenient flag, else a failure.
  char text[] = "\xe2\x88\x80 forall";  // U+2200
  for (int lenient : {0, 1}) {
    SCOPED_TRACE(lenient);
    set_xdr_lenient_strings(lenient);
    char* p = text;
    Encoder enc;
    // The flag's value doubles as the expected result: 0 for failure when strict, 1 for success
    // when lenient, where the text goes out as a lone terminator with count 1.
    EXPECT_EQ(xdr_char_str_dyn(&enc.xdr, &p), lenient);
    if (lenient) {
      EXPECT_EQ(enc.bytes(), "00000001" "00000000");
    }
    Encoder any;
    EXPECT_EQ(xdr_char_str_alloc(&any.xdr, &p, -1), lenient);
  }
  // Both settings outlive the test, so they are put back here for the tests that follow.
  set_xdr_lenient_strings(0);
  set_cur_frnpgm_transcode(old_transcode);
}

}  // namespace
