// Rows of the running command's identifier and of the ribbon's context and
// definition file, judged by the oracle's bytes: outputs written from a reply
// of any status, untouched by a call that fails or is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace ribbonrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  int32_t word;
  int32_t guard;
};

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}
void untouched(Vars& v) { EXPECT_EQ(v.word, kUntouched); }

TEST(RibbonRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"running command: no argument record, the handle written whatever the status",
       [](Vars& v) { return ZelCmdCurrentIdGet_clnt(&v.word); }, "none", "[]", "status, handle", "[-4, 77]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.word, 77);
         EXPECT_EQ(v.guard, kUntouched);
       }},
      {"running command without an output: -2, nothing sent",
       [](Vars&) { return ZelCmdCurrentIdGet_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"running command, the call failing: -11, the output untouched",
       [](Vars& v) { return ZelCmdCurrentIdGet_clnt(&v.word); }, "none", "[]", "-", "", ZEL_TK_COMM_ERROR,
       untouched},
      {"ribbon context read", [](Vars& v) { return ZelRibbonContextGet_clnt(3, &v.word); }, "int", "[3]",
       "status, enum", "[0, 12]", 0, [](Vars& v) { EXPECT_EQ(v.word, 12); }},
      {"ribbon context without an output: -2, nothing sent",
       [](Vars&) { return ZelRibbonContextGet_clnt(3, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"ribbon context read, the call failing", [](Vars& v) { return ZelRibbonContextGet_clnt(-3, &v.word); }, "int",
       "[-3]", "-", "", ZEL_TK_COMM_ERROR, untouched},
      {"ribbon context set", [](Vars&) { return ZelRibbonContextSet_clnt(4, 9); }, "int, enum", "[4, 9]", "status",
       "[-1]", -1, nothing},
      {"definition file: a wide text of any length",
       [](Vars&) { return ZelRibbonDefinitionfileLoad_clnt(u"ribbons/part_mode_with_a_long_name.rbn"); }, "wstr",
       R"(["ribbons/part_mode_with_a_long_name.rbn"])", "status", "[0]", 0, nothing},
      {"definition file missing: sent as absent", [](Vars&) { return ZelRibbonDefinitionfileLoad_clnt(nullptr); },
       "wstr", "[null]", "status", "[-4]", -4, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace ribbonrows
