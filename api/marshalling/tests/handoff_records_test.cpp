// The records of the session-start and hand-off functions against the
// oracle, through the dispatch tables by function number: each case fills a
// record and encodes it (the oracle's bytes judge), decodes the oracle's bytes
// into an empty record and encodes that again, frees it, and checks that
// every strict prefix of the bytes fails to decode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "marshal_support.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr_dispatch.h"

using namespace martest;

namespace {

using HandoffFill = void (*)(void* record);

// One row of the table: number and result pick the dispatch entry, record and values tell the
// oracle what to encode, and fill builds the same data in memory. fill and values have to describe
// equal data, because the bytes of the one are compared with the bytes of the other.
struct HandoffCase {
  int number;
  bool result;          // the result row, else the argument row
  const char* record;   // the oracle's notation of the row
  HandoffFill fill;
  const char* values;
  // Passed to the oracle and set for the local routines too, so both sides choose the same layout
  // for the row.
  int release;
};

// Views the raw area as T without any check, so a fill has to name the record type that the
// dispatch entry of its number works on.
template <typename T>
T& rec(void* r) {
  return *static_cast<T*>(r);
}

// Copies the terminator too, two bytes a unit: PLATE is 5 + 1 units, 12 bytes. The buffer's size
// is not checked, so the text has to fit the field.
void handoff_put(char16_t* buffer, const char16_t* text) {
  std::memcpy(buffer, text, 2 * (std::char_traits<char16_t>::length(text) + 1));
}

// The records' fields point to mutable text, so the cast lets them point at literals. That holds
// while filled records are encoded and not released: the free pass of the table test takes decoded
// areas alone.
char16_t* wide(const char16_t* text) { return const_cast<char16_t*>(text); }
char* narrow(const char* text) { return const_cast<char*>(text); }

char* handoff_encodings[] = {narrow("UTF-8"), narrow("ISO-8859-1")};

void word(void* r, int32_t v) { rec<int32_t>(r) = v; }

constexpr int kOldForms = 200000000;  // wide texts in chunks, names as units

const std::vector<HandoffCase>& handoff_cases() {
  static const std::vector<HandoffCase> cases = {
      {357, true, "wstr, wstr, wstr, wstr, int, int, int",
       [](void* r) {
         auto& z = rec<zeldev_pass_zeldevdat_info_out>(r);
         z.first_path = wide(u"/opt/zel/a.dat");
         z.second_path = nullptr;
         z.executable = wide(u"/opt/zel/bin/zelvo");
         z.text_root = wide(u"/opt/zel/text");
         z.first = 3, z.second = -7, z.status = 0;
       },
       R"(["/opt/zel/a.dat", null, "/opt/zel/bin/zelvo", "/opt/zel/text", 3, -7, 0])", kNewest},
      {357, true, "wstr, wstr, wstr, wstr, int, int, int",
       [](void* r) {
         auto& z = rec<zeldev_pass_zeldevdat_info_out>(r);
         z.first_path = wide(u"x\u00e9");
         z.status = -1;
       },
       R"(["x\u00e9", null, null, null, 0, 0, -1])", kOldForms},
      {358, false, "int", [](void* r) { word(r, 332013180); }, "[332013180]", kNewest},
      {358, true, "int", [](void* r) { word(r, -98); }, "[-98]", kNewest},
      {401, false, "int", [](void* r) { word(r, 1); }, "[1]", kNewest},
      {401, true, "string, int",
       [](void* r) {
         rec<get_zeld_port_info_out>(r).host = narrow("cad-host.example");
         rec<get_zeld_port_info_out>(r).port = 40123;
       },
       R"(["cad-host.example", 40123])", kNewest},
      {596, false, "handle", [](void* r) { rec<uint32_t>(r) = 0xfedcba98u; }, "[4275878552]", kNewest},
      {596, true, "name, enum",
       [](void* r) {
         handoff_put(rec<ZelMdlNameGet_out>(r).name, u"BRACKET_01");
         rec<ZelMdlNameGet_out>(r).status = -4;
       },
       R"(["BRACKET_01", -4])", kNewest},
      {596, true, "name, enum",
       [](void* r) { handoff_put(rec<ZelMdlNameGet_out>(r).name, u"PLATE"); },
       R"(["PLATE", 0])", kOldForms},
      {1046, false, "handle", [](void* r) { rec<uint32_t>(r) = 7; }, "[7]", kNewest},
      {1046, true, "enum, enum",
       [](void* r) { rec<ZelMdlTypeGet_out>(r) = {-1, 2}; }, "[2, -1]", kNewest},
      {1180, true, "enum, int", [](void* r) { rec<ZelStatusInt>(r) = {0, 41}; }, "[0, 41]", kNewest},
      {1181, false, "int", [](void* r) { word(r, 41); }, "[41]", kNewest},
      {1181, true, "enum", [](void* r) { word(r, -2); }, "[-2]", kNewest},
      {1182, false, "name, enum",
       [](void* r) {
         handoff_put(rec<ZelObjectwindowCreate_in>(r).name, u"GEAR_\u00fc");
         rec<ZelObjectwindowCreate_in>(r).type = 2;
       },
       R"(["GEAR_\u00fc", 2])", kNewest},
      {1182, true, "enum, int", [](void* r) { rec<ZelStatusInt>(r) = {-1, 9}; }, "[-1, 9]", kNewest},
      {1287, true, "int", [](void* r) { word(r, 5); }, "[5]", kNewest},
      {1331, false, "handle", [](void* r) { rec<uint32_t>(r) = 0x80000001u; }, "[2147483649]", kNewest},
      {1331, true, "enum", [](void* r) { word(r, 0); }, "[0]", kNewest},
      {1447, false, "handle", [](void* r) { rec<uint32_t>(r) = 3; }, "[3]", kNewest},
      {1447, true, "enum, int", [](void* r) { rec<ZelMdlWindowGet_out>(r) = {-4, 6}; }, "[-4, 6]", kNewest},
      {1462, false, "int", [](void* r) { word(r, 6); }, "[6]", kNewest},
      {1462, true, "enum", [](void* r) { word(r, -1); }, "[-1]", kNewest},
      {2285, false, "path, enum, enum",
       [](void* r) {
         handoff_put(rec<ZelMdlLoad_in>(r).path, u"/models/bracket.prt");
         rec<ZelMdlLoad_in>(r).type = -1;
         rec<ZelMdlLoad_in>(r).flag = 1;
       },
       R"(["/models/bracket.prt", -1, 1])", kNewest},
      {2285, false, "path, enum, enum",
       [](void* r) { handoff_put(rec<ZelMdlLoad_in>(r).path, u"m.asm"); },
       R"(["m.asm", 0, 0])", kOldForms},
      {2285, true, "enum, handle", [](void* r) { rec<ZelMdlLoad_out>(r) = {0, 0xabcdu}; }, "[0, 43981]", kNewest},
      {2763, false, "int, double",
       [](void* r) { rec<ZelWindowBrowserSizeSet_in>(r) = {4, 37.5}; }, "[4, 37.5]", kNewest},
      {2763, true, "enum", [](void* r) { word(r, 0); }, "[0]", kNewest},
      {2765, false, "int, wstr",
       [](void* r) { rec<ZelWindowURLShow_in>(r) = {4, wide(u"https://example.org/a?b=\u00e4")}; },
       R"([4, "https://example.org/a?b=\u00e4"])", kNewest},
      {2765, true, "enum", [](void* r) { word(r, -11); }, "[-11]", kNewest},
      {2796, false, "int", [](void* r) { word(r, 64); }, "[64]", kNewest},
      {2796, true, "enum, int", [](void* r) { rec<ZelWordsizeSwap_out>(r) = {0, 32}; }, "[0, 32]", kNewest},
      {3664, true, "enum, cstr",
       [](void* r) { rec<ZelvoDisplayversionGet_out>(r).version = nullptr; }, "[0, null]", kNewest},
      {5621, true, "status, int", [](void* r) { rec<ZelRunmodeGet_out>(r) = {0, 4}; }, "[0, 4]", kNewest},
      {5977, true, "status, enum",
       [](void* r) { rec<ZelToolkitUnicodeencodingIsEnabled_out>(r) = {0, 1}; }, "[0, 1]", kNewest},
      {5978, false, "enum", [](void* r) { word(r, 1); }, "[1]", kNewest},
      {5978, true, "status, enum, int, counted(cstr, n=3)",
       [](void* r) { rec<ZelTK_AppUnicodeencoding_Set_out>(r) = {0, 1, 2, handoff_encodings}; },
       R"([0, 1, 2, ["UTF-8", "ISO-8859-1"]])", kNewest},
      {5978, true, "status, enum, int, counted(cstr, n=3)",
       [](void* r) { rec<ZelTK_AppUnicodeencoding_Set_out>(r) = {0, 1, 2, handoff_encodings}; },
       R"([0, 1, 2, ["UTF-8", "ISO-8859-1"]])", kOldForms},
      {5978, true, "status, enum, int, counted(cstr, n=3)",
       [](void* r) { rec<ZelTK_AppUnicodeencoding_Set_out>(r) = {-1, 0, 0, nullptr}; },
       R"([-1, 0, 0, []])", kNewest},
  };
  return cases;
}

// The same call encodes, decodes or frees; the operation stored in the stream decides which.
int handoff_run(const HandoffCase& c, XDR* x, void* record) {
  return c.result ? api_result_dispatch(x, record, c.number) : api_args_dispatch(x, record, c.number);
}

void handoff_free(const HandoffCase& c, void* record) {
  Freer f;
  EXPECT_EQ(handoff_run(c, &f.xdr, record), 1);
}

// Large enough for every record of these rows, aligned for pointers.
struct alignas(8) HandoffArea {
  // Zeroed, so a fill sets just the fields that differ from 0 or null, and decoding starts with
  // null pointers.
  unsigned char bytes[1024]{};
};

}  // namespace

TEST(HandoffRecords, AgreeWithTheOracleReadBackAndRefusePrefixes) {
  bind_registered_release();
  const auto& cases = handoff_cases();
  std::vector<OracleRequest> requests;
  for (const auto& c : cases) requests.push_back({c.record, c.values, c.release});
  const std::vector<std::string> oracle = oracle_bytes(requests);
  for (size_t i = 0; i < cases.size(); ++i) {
    const HandoffCase& c = cases[i];
    SCOPED_TRACE(std::to_string(c.number) + (c.result ? " result " : " arguments ") + c.values);
    // Has to stand before the first dispatch of the row. Its destructor puts the previous release
    // back at the end of the pass, also when an ASSERT leaves the test.
    Release release(c.release);
    ASSERT_EQ(oracle[i].rfind("ERR", 0), std::string::npos) << oracle[i];

    HandoffArea filled;
    c.fill(filled.bytes);
    Encoder e;
    ASSERT_EQ(handoff_run(c, &e.xdr, filled.bytes), 1);
    EXPECT_EQ(e.bytes(), oracle[i]);

    HandoffArea decoded;
    {
      Decoder d(oracle[i]);
      ASSERT_EQ(handoff_run(c, &d.xdr, decoded.bytes), 1);
      // The position counts bytes and the oracle's text is hex, two digits a byte: a record of one
      // int is 4 bytes read against 8 digits. Equality means that nothing is left over.
      EXPECT_EQ(d.read() * 2, oracle[i].size());
    }
    Encoder again;
    // Encoding the decoded record again checks its fields without a comparison written for each
    // record type.
    ASSERT_EQ(handoff_run(c, &again.xdr, decoded.bytes), 1);
    EXPECT_EQ(again.bytes(), oracle[i]);
    handoff_free(c, decoded.bytes);

    // Cuts at whole XDR words, 8 digits or 4 bytes, from the empty stream up to one word short of
    // the whole. A record of one word thus gets a single pass, with cut 0.
    for (size_t cut = 0; cut < oracle[i].size(); cut += 8) {
      HandoffArea partial;
      Decoder d(oracle[i].substr(0, cut));
      EXPECT_EQ(handoff_run(c, &d.xdr, partial.bytes), 0) << "prefix of " << cut / 2 << " bytes";
      // A refused decode may already hold texts from the words it did read, so the area is
      // released here too.
      handoff_free(c, partial.bytes);
    }
  }
}

TEST(HandoffRecords, VersionTextIsReleasedOnceSent) {
  // The session's side encodes an allocated text and gives it up; decoding keeps it.
  ZelvoDisplayversionGet_out out{0, nullptr};
  {
    // Status 0, a count of 4 that includes the terminator, then the bytes of 7.0 and its zero.
    // Decoding supplies a text that the record owns; a literal could not be given up by the
    // encoder below.
    Decoder d("00000000" "00000004" "372e3000");
    ASSERT_EQ(api_result_dispatch(&d.xdr, &out, 3664), 1);
  }
  ASSERT_NE(out.version, nullptr);
  EXPECT_STREQ(out.version, "7.0");
  Encoder e;
  ASSERT_EQ(api_result_dispatch(&e.xdr, &out, 3664), 1);
  // The encoder has given the text up and cleared the pointer, so the caller must not release it
  // again.
  EXPECT_EQ(out.version, nullptr);
  EXPECT_EQ(e.bytes(), "00000000" "00000004" "372e3000");
}

TEST(HandoffRecords, LoadSendsAtMost259CharactersAndKeepsTheBuffer) {
  ZelMdlLoad_in in{};
  // Fills the whole array and leaves no terminator in it, so the length sent has to come from the
  // limit.
  for (char16_t& ch : in.path) ch = u'p';
  Encoder e;
  ASSERT_EQ(api_args_dispatch(&e.xdr, &in, 2285), 1);
  // count with the terminator, 259 units padded to a word, type, flag
  EXPECT_EQ(e.bytes().substr(0, 8), "00000104");
  // 4 bytes of count, 518 of text padded to 520, and two words of 4 make 532 bytes, 1064 digits.
  // The count word above, 0x104, is 260.
  EXPECT_EQ(e.bytes().size(), (4 + 520 + 4 + 4) * 2u);
  for (char16_t ch : in.path) ASSERT_EQ(ch, u'p');
}

namespace {

struct SkewCase {
  const char* version;  // the peer's texts
  const char* build;
  int client;
  const char* path;     // null: this program's own markers
  int expected;
  int detail;
};

// The two texts the check leaves: "release|build" and the detail.
std::pair<std::string, std::string> skew_texts(const char16_t* text) {
  std::string first, second;
  int i = 0;
  for (; text[i] != 0; ++i) first += static_cast<char>(text[i]);
  // Steps over the zero between the two texts, which stand back to back in one buffer.
  for (++i; text[i] != 0; ++i) second += static_cast<char>(text[i]);
  return {first, second};
}

}  // namespace

TEST(PeerVersion, CodesFromTheTexts) {
  struct {
    const char* version;
    const char* build;
    int code;
  } rows[] = {
      {"33", "2013180", 332013180}, {"16.0", "250", 160000250}, {"G-03x", "7", 170000007},
      {"x17.5", "12", 170000012},   {"", "", 0},
      {"999", "1", 2147483647},  // a code beyond an int is held at its largest
      {"12345678901", "1", 2147483647},
  };
  // The code is the version's number times 10000000 plus the build: 33 and 2013180 give 332013180,
  // 16.0 and 250 give 160000250. Empty texts give 0.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    EXPECT_EQ(store_peer_version_text(r.version, r.build), 1);
    char version[12];
    char build[12];
    get_peer_version_text(version, build);
    // At most ten characters of the version are kept, so the row with eleven digits reads back as
    // 1234567890.
    EXPECT_EQ(std::string(version), std::string(r.version).substr(0, 10));
    EXPECT_EQ(version_info_code(), r.code);
  }
  // The peer version is state outside the test and outlives it; these texts leave the code at
  // 180000.
  parse_version_info("0", "180000");
  EXPECT_EQ(version_info_code(), 180000);
}

TEST(PeerVersion, SkewCheckAgainstThisProgramsMarkers) {
  const SkewCase cases[] = {
      {"33", "2013180", 332013180, nullptr, 0, 0},          // same release
      {"34", "1", 332013180, nullptr, 0, 0},                // newer peer
      {"33", "2012120", 332013180, nullptr, -96, 2013180},  // own marker at the first number
      {"33", "2012120", 332013059, nullptr, -96, 2013030},  // three numbers down
      {"33", "2013030", 332013059, nullptr, 0, 0},          // down to the peer: none newer
      {"33", "2012110", 332013005, nullptr, -96, 2012120},  // across a year boundary
      {"32", "9999999", 332013180, nullptr, -98, 0},        // older major
      {"33", "2012120", 332013180, "/nonexistent/libnone.so", -96, 0},
  };
  for (const SkewCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.client) + " against " + c.version + "/" + c.build);
    Release release(c.client);
    parse_version_info(c.version, c.build);
    char16_t text[80];
    // A mark in each unit shows below whether the check wrote at the start of the buffer: with
    // result 0 it has to leave it alone.
    for (char16_t& ch : text) ch = u'#';
    EXPECT_EQ(tk_uinit_VersionSkewCheck(c.path, u"libnone", text), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(text[0], u'#');
      continue;
    }
    auto [first, second] = skew_texts(text);
    EXPECT_EQ(second, std::to_string(c.detail));
    // The release part is the name known for 33, or the plain number where no name is known; the
    // build part is looked up from the detail number.
    EXPECT_EQ(first.substr(0, first.find('|')), zel_release_name(33) ? zel_release_name(33) : "33");
    EXPECT_EQ(first.substr(first.find('|') + 1), zel_release_code_for_date(c.detail));
  }
  parse_version_info("0", "180000");
}

TEST(HandoffRecords, EncodingListsRefuseNegativeCounts) {
  char* none[1] = {nullptr};
  ZelTK_AppUnicodeencoding_Set_out out{0, 1, -1, none};
  Encoder e;
  // The array itself is there, so it is the count of -1 that makes the encoder refuse.
  EXPECT_EQ(api_result_dispatch(&e.xdr, &out, 5978), 0);
}
