// Rows of the run mode, locale and toolkit environment, judged by the
// oracle's bytes: optional outputs called for and dropped, the connection
// identifier's whole buffer, the object block byte by byte, a unit record,
// the session's encoding with its counted list of names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace envrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word;
  double value;
  char id[260];
  unsigned char block[132];
  unsigned char unit[72];
  int32_t count;
  char** names;
};

void nothing(Vars&) {}

// Releases the encoding's names as the caller would: the record's own free pass.
void release_names(int32_t count, char** names) {
  ZelTK_AppUnicodeencoding_Set_out record{};
  record.count = count;
  record.names = names;
  api_result_dispatch(zel_xdr_free_stream(), &record, 5978);
}

using Case = scripted::RowCase<Vars>;

std::string block_values(int first) {
  std::string out = "[";
  for (int i = 0; i < 128; ++i) out += (i != 0 ? ", " : "") + std::to_string((first + i) & 0xff);
  return out + "]";
}

TEST(EnvironmentRows, RecordsAndOutputs) {
  static unsigned char object[128];
  for (int i = 0; i < 128; ++i) object[i] = static_cast<unsigned char>(i + 3);
  const std::vector<Case> cases = {
      {"run mode set without an output: called, the answer dropped",
       [](Vars&) { return ZelRunmodeSet_clnt(2, nullptr); }, "int", "[2]", "status, int", "[-4, 1]", -4, nothing},
      {"connection identifier: the whole 256-byte buffer written",
       [](Vars& v) { return ZelvoConnectIdGet_clnt(v.id); }, "none", "[]", "status, charbuf[256]", R"([0, "cad:7"])",
       0,
       [](Vars& v) {
         EXPECT_STREQ(v.id, "cad:7");
         EXPECT_EQ(v.id[255], 0);
         EXPECT_EQ(v.id[256], 0x5a);
       }},
      {"object block without the first block: -2 before the second is tested",
       [](Vars&) { return ZelNuvObjectAllocate_clnt(nullptr, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"object block: 128 bytes each way, one unit a byte",
       [](Vars& v) { return ZelNuvObjectAllocate_clnt(object, v.block); }, "vector(uchar, 128)", "[" + block_values(3) + "]",
       "status, vector(uchar, 128)", "[-1, " + block_values(200) + "]", -1,
       [](Vars& v) {
         EXPECT_EQ(v.block[0], 200);
         EXPECT_EQ(v.block[127], (200 + 127) & 0xff);
         EXPECT_EQ(v.block[128], 0x5a);
       }},
      {"a launch of nine words", [](Vars&) { return ZelGRVLaunch_clnt(9, 1, 2, 3, 4, 5, 6, 7, 40000); },
       "handle, enum, enum, enum, enum, enum, enum, enum, uint", "[9, 1, 2, 3, 4, 5, 6, 7, 40000]", "status", "[0]",
       0, nothing},
      {"expression with no outputs: called, both dropped",
       [](Vars&) { return ZelMathExpressionEvaluate_clnt(3, u"2*x", nullptr, nullptr); }, "handle, wstr",
       R"([3, "2*x"])", "status, double, xdr_ZelUnit", R"([0, 6.5, [8, "mm"]])", 0, nothing},
      {"expression: the double and the unit's 68 bytes",
       [](Vars& v) { return ZelMathExpressionEvaluate_clnt(3, u"2*x", &v.value, v.unit); }, "handle, wstr",
       R"([3, "2*x"])", "status, double, xdr_ZelUnit", R"([-2, 6.5, [8, "mm"]])", -2,
       [](Vars& v) {
         EXPECT_EQ(v.value, 6.5);
         uint32_t owner = 0;
         std::memcpy(&owner, v.unit, sizeof owner);
         EXPECT_EQ(owner, 8u);
         EXPECT_EQ(std::memcmp(v.unit + 4, u"mm", 6), 0);
         EXPECT_EQ(v.unit[68], 0x5a);
       }},
      {"run mode: no argument record, the word written whatever the status",
       [](Vars& v) { return ZelRunmodeGet_clnt(&v.word); }, "none", "[]", "status, int", "[-4, 7]", -4,
       [](Vars& v) { EXPECT_EQ(v.word, 7); }},
      {"run mode into no address: -2, nothing sent", [](Vars&) { return ZelRunmodeGet_clnt(nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"encoding: the session's encoding, the count and the names it holds",
       [](Vars& v) { return ZelTK_AppUnicodeencoding_Set_clnt(1, &v.word, &v.count, &v.names); }, "enum", "[1]",
       "status, enum, int, counted(cstr, n=3)", R"([0, 2, 2, ["UTF-8", "ISO-8859-1"]])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.word, 2);
         ASSERT_EQ(v.count, 2);
         EXPECT_STREQ(v.names[0], "UTF-8");
         EXPECT_STREQ(v.names[1], "ISO-8859-1");
         release_names(v.count, v.names);
       }},
      {"encoding with no names address: -2 after the count's test, nothing sent",
       [](Vars& v) { return ZelTK_AppUnicodeencoding_Set_clnt(1, &v.word, &v.count, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS,
       [](Vars& v) {
         EXPECT_TRUE(scripted::untouched_bytes(&v.word, sizeof v.word));
         EXPECT_TRUE(scripted::untouched_bytes(&v.count, sizeof v.count));
       }},
      {"encoding not carried, into words of their own size: -11, nothing written nor read past them",
       [](Vars&) {
         auto encoding = std::make_unique<int32_t>(7);
         auto count = std::make_unique<int32_t>(8);
         char** names = nullptr;
         const int r = ZelTK_AppUnicodeencoding_Set_clnt(0, encoding.get(), count.get(), &names);
         EXPECT_EQ(*encoding, 7);
         EXPECT_EQ(*count, 8);
         EXPECT_EQ(names, nullptr);
         return r;
       },
       "enum", "[0]", "-", "", ZEL_TK_COMM_ERROR, nothing},
      {"design test mode: no argument record", [](Vars& v) { return ZelSessionDesigntestmodeIsActive_clnt(&v.word); },
       "none", "[]", "status, enum", "[0, 1]", 0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace envrows
