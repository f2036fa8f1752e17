// Rows of the simulation API: texts cut to their buffers, blocks copied
// whole, arrays checked or not as their kind says, and the one optional
// block whose absence flag travels before it. Each call is carried below
// call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace simulationrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  double block[10];
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

std::u16string repeated(char16_t c, size_t n) { return std::u16string(n, c); }
std::string quoted_run(char c, size_t n) { return "\"" + std::string(n, c) + "\""; }

const ZelModelitem kLoad = {3, 14, 2};
const double kRotation[3] = {0.5, -1.25, 2.0};

TEST(SimulationRows, TextsBlocksArraysAndTheOptionalBlock) {
  static const std::u16string expression = repeated(u'x', 1100);
  static const std::u16string ratio = repeated(u'7', 90);
  const std::vector<Case> cases = {
      {"material orientation rotation: a null vector sends the flag 1 alone",
       [](Vars&) { return ZelStrnmaterialorientdataRotationSet_clnt(6, nullptr); }, "handle, enum", "[6, 1]", "enum",
       "[-4]", -4, nothing},
      {"material orientation rotation: the flag 0, then the three doubles",
       [](Vars&) { return ZelStrnmaterialorientdataRotationSet_clnt(6, kRotation); }, "handle, enum, pnt3",
       "[6, 0, [0.5, -1.25, 2.0]]", "enum", "[0]", 0, nothing},
      {"function expression of 1100 characters: 1023 travel",
       [](Vars&) { return ZelStrnfuncdataExpressionSet_clnt(4, expression.c_str()); }, "handle, wtext[1024]",
       "[4, " + quoted_run('x', 1023) + "]", "enum", "[0]", 0, nothing},
      {"edge length ratio of 90 characters: 80 travel",
       [](Vars&) { return ZelStrnmcveskeledgelencrvRatioSet_clnt(4, ratio.c_str()); }, "handle, wtext[81]",
       "[4, " + quoted_run('7', 80) + "]", "enum", "[0]", 0, nothing},
      {"coupling coefficients: exactly nine doubles written, with the peer's status",
       [](Vars& v) { return ZelStrnspringpropsdataCouplingcoefficientsGet_clnt(9, v.block); }, "handle", "[9]",
       "enum, vector(double, 9)", "[-4, [1, 2, 3, 4, 5, 6, 7, 8, 9]]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.block[8], 9.0);
         unsigned char after[8];
         std::memset(after, 0x5a, sizeof after);
         EXPECT_EQ(std::memcmp(&v.block[9], after, sizeof after), 0);
       }},
      {"coupling coefficients not carried: nothing written",
       [](Vars& v) { return ZelStrnspringpropsdataCouplingcoefficientsGet_clnt(9, v.block); }, "handle", "[9]", "-",
       "", ZEL_TK_COMM_ERROR,
       [](Vars& v) {
         unsigned char untouched[8];
         std::memset(untouched, 0x5a, sizeof untouched);
         EXPECT_EQ(std::memcmp(&v.block[0], untouched, sizeof untouched), 0);
       }},
      {"coupling coefficients into no block: -2, nothing sent",
       [](Vars&) { return ZelStrnspringpropsdataCouplingcoefficientsGet_clnt(9, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"load references: a null array is sent as none",
       [](Vars&) { return ZelStrnloadReferencesSet_clnt(&kLoad, nullptr); }, "item, array(handle)",
       "[[3, 14, 2], null]", "enum", "[0]", 0, nothing},
      {"load set members: a null array gives -2, nothing sent",
       [](Vars&) { return ZelStrnloadsetLoadsSet_clnt(&kLoad, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
  };
  scripted::run_cases<Vars>(cases);
}

// A value text of a caller's buffer shorter than the field: only the text
// up to its terminator is read (the sanitizer sees any byte beyond), and
// the field travels as the text.
TEST(SimulationRows, AValueTextReadsNoFurtherThanItsTerminator) {
  const std::vector<std::string> bytes = scripted::oracle({{"handle, wtext[81]", R"([5, "20 C"])"}, {"enum", "[0]"}});
  const std::unique_ptr<char16_t[]> text(new char16_t[5]{u'2', u'0', u' ', u'C', 0});
  scripted::Script script;
  script.replies = {bytes[1]};
  int got = 0;
  {
    scripted::ScriptedPeer peer(&script);
    got = ZelStrnexttempdataReftempSet_clnt(5, text.get());
  }
  EXPECT_EQ(got, 0);
  EXPECT_EQ(script.sent, std::vector<std::string>{bytes[0]});
}

}  // namespace simulationrows
