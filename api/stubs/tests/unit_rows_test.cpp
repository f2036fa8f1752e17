// Rows of units, judged by the oracle's bytes: the unit's 68 bytes copied
// whole or sent as an optional record, expressions cut to the buffer or sent
// whole, the conversion written only when asked for.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace unitrows {

using scripted::Unit;

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  Unit unit;
  unsigned char after_unit[4];
  double conversion[2];
  double after_conversion;
  char16_t text[262];
};

void nothing(Vars&) {}

// Whether n bytes at p still hold the fill.
bool filled(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0x5a) return false;
  return true;
}

void untouched(Vars& v) {
  EXPECT_TRUE(filled(&v.unit, sizeof v.unit));
  EXPECT_TRUE(filled(v.conversion, sizeof v.conversion));
  EXPECT_EQ(v.text[0], 0x5a5a);
}

using Case = scripted::RowCase<Vars>;

const Unit kMm = {7, u"mm"};
const Unit kInch = {7, u"in"};

TEST(UnitRows, RecordsAndOutputs) {
  const std::u16string long_expr(300, u'x');
  const std::string cut = "\"" + std::string(259, 'x') + "\"";
  const std::string whole = "\"" + std::string(300, 'x') + "\"";
  const std::vector<Case> cases = {
      {"conversion: both units as optional records, the two doubles written",
       [](Vars& v) { return ZelUnitConversionCalculate_clnt(&kMm, &kInch, v.conversion); },
       "pointer(xdr_ZelUnit), pointer(xdr_ZelUnit)", R"([[7, "mm"], [7, "in"]])", "status, vector(double, 2)",
       "[0, [0.03937, 0.5]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.conversion[0], 0.03937);
         EXPECT_EQ(v.conversion[1], 0.5);
         EXPECT_TRUE(filled(&v.after_conversion, sizeof v.after_conversion));
       }},
      {"conversion with no units and no output: still called, its status returned",
       [](Vars&) { return ZelUnitConversionCalculate_clnt(nullptr, nullptr, nullptr); },
       "pointer(xdr_ZelUnit), pointer(xdr_ZelUnit)", "[null, null]", "status, vector(double, 2)",
       "[-4, [1.0, 2.0]]", -4, nothing},
      {"conversion not carried: -11, nothing written",
       [](Vars& v) { return ZelUnitConversionCalculate_clnt(&kMm, nullptr, v.conversion); },
       "pointer(xdr_ZelUnit), pointer(xdr_ZelUnit)", R"([[7, "mm"], null])", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"expression of a unit copied whole: 260 characters back",
       [](Vars& v) { return ZelUnitExpressionGet_clnt(&kMm, v.text); }, "xdr_ZelUnit", R"([7, "mm"])",
       "status, wtext[260]", R"([0, "m/1000"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"m/1000");
         EXPECT_EQ(v.text[260], 0x5a5a);
       }},
      {"expression without a unit: -2, nothing sent",
       [](Vars& v) { return ZelUnitExpressionGet_clnt(nullptr, v.text); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       untouched},
      {"expression without a buffer: -2, nothing sent",
       [](Vars&) { return ZelUnitExpressionGet_clnt(&kMm, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"init: 300 characters cut to 259, the unit's 68 bytes written",
       [&](Vars& v) { return ZelUnitInitByExpression_clnt(3, long_expr.c_str(), &v.unit); }, "handle, wtext[260]",
       "[3, " + cut + "]", "status, xdr_ZelUnit", R"([0, [3, "kg"]])", 0,
       [](Vars& v) {
         EXPECT_EQ(v.unit.owner, 3u);
         EXPECT_EQ(std::u16string(v.unit.name), u"kg");
         EXPECT_TRUE(filled(v.after_unit, sizeof v.after_unit));
       }},
      {"init with a name longer than the unit holds: cut to 31 and terminated",
       [](Vars& v) { return ZelUnitInitByExpression_clnt(3, u"g", &v.unit); }, "handle, wtext[260]", R"([3, "g"])",
       "status, xdr_ZelUnit", "[0, [3, \"" + std::string(40, 'n') + "\"]]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.unit.name, 31), std::u16string(31, u'n'));
         EXPECT_EQ(v.unit.name[31], 0);
         EXPECT_TRUE(filled(v.after_unit, sizeof v.after_unit));
       }},
      {"init without an expression: -2",
       [](Vars& v) { return ZelUnitInitByExpression_clnt(3, nullptr, &v.unit); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, untouched},
      {"init without an output: -2",
       [](Vars&) { return ZelUnitInitByExpression_clnt(3, u"g", nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"init not carried: -11, the unit untouched",
       [](Vars& v) { return ZelUnitInitByExpression_clnt(3, u"g", &v.unit); }, "handle, wtext[260]", R"([3, "g"])",
       "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"create: the expression sent whole, the unit written",
       [&](Vars& v) { return ZelUnitCreateByExpression_clnt(3, u"speed", long_expr.c_str(), &v.unit); },
       "handle, wstr, wstr", "[3, \"speed\", " + whole + "]", "status, xdr_ZelUnit", R"([-1, [3, "speed"]])", -1,
       [](Vars& v) {
         EXPECT_EQ(v.unit.owner, 3u);
         EXPECT_EQ(std::u16string(v.unit.name), u"speed");
       }},
      {"create without an output: called, the unit dropped",
       [](Vars&) { return ZelUnitCreateByExpression_clnt(3, u"a", u"b", nullptr); }, "handle, wstr, wstr",
       R"([3, "a", "b"])", "status, xdr_ZelUnit", R"([0, [3, "a"]])", 0, nothing},
      {"modify: a null unit travels absent", [](Vars&) { return ZelUnitModifyByExpression_clnt(nullptr, u"m*2"); },
       "pointer(xdr_ZelUnit), wstr", R"([null, "m*2"])", "status", "[-7]", -7, nothing},
      {"modify: the unit behind its flag", [](Vars&) { return ZelUnitModifyByExpression_clnt(&kInch, u"m*2"); },
       "pointer(xdr_ZelUnit), wstr", R"([[7, "in"], "m*2"])", "status", "[0]", 0, nothing},
      {"name: 32 characters back",
       [](Vars& v) { return ZelUnitNameGet_clnt(&kMm, v.text); }, "pointer(xdr_ZelUnit)", R"([[7, "mm"]])",
       "status, wtext[32]", R"([0, "millimetre"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), u"millimetre");
         EXPECT_EQ(v.text[32], 0x5a5a);
       }},
      {"name without a buffer: -2", [](Vars&) { return ZelUnitNameGet_clnt(&kMm, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace unitrows
