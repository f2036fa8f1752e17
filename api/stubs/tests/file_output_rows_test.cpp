// Rows of zip files, the viewer's export options and output inclusions,
// judged by the oracle's bytes: both paths cut to 259 characters and
// checked in order, an absent component path, a colour record copied out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace fileoutputrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  ZelColor color;
  unsigned char after[8];
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kPipe = {3, 14, 5};

TEST(FileOutputRows, PathsOptionsAndColour) {
  static const std::u16string kLong(300, u'z');
  const std::vector<Case> cases = {
      {"zip: both paths cut to 259", [](Vars&) { return ZelDirectoryZip_clnt(kLong.c_str(), u"/out/a.zip"); },
       "wtext[260], wtext[260]", "[\"" + std::string(259, 'z') + "\", \"/out/a.zip\"]", "status", "[-4]", -4,
       nothing},
      {"unzip without its second path: -2, nothing sent",
       [](Vars&) { return ZelFileUnzip_clnt(u"/in/a.zip", nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"unzip without its first path: -2", [](Vars&) { return ZelFileUnzip_clnt(nullptr, u"/to"); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"facet parameters: two doubles after the handle",
       [](Vars&) { return ZelOutputInclusionFacetparamsSet_clnt(6, 0.5, 1e-3); }, "handle, double, double",
       "[6, 0.5, 0.001]", "status", "[0]", 0, nothing},
      {"interchange without a component path: its absence, then the handle",
       [](Vars&) { return ZelIntrchgAutomate_clnt(nullptr, 8); }, "pointer(compath), handle", "[null, 8]", "status",
       "[0]", 0, nothing},
      {"pipeline colour: the 32-byte record written with the peer's status",
       [](Vars& v) { return ZelPipelineColorGet_clnt(&kPipe, &v.color); }, "item", "[[3, 14, 5]]",
       "status, xdr_ZelColor", "[-1, [1, 7]]", -1,
       [](Vars& v) {
         EXPECT_EQ(std::make_pair(v.color.method, v.color.value.index), std::make_pair(1, 7));
         EXPECT_EQ(v.after[0], 0x5a);
       }},
      {"pipeline colour without the colour's output: -2",
       [](Vars&) { return ZelPipelineColorGet_clnt(&kPipe, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"export options: no argument record", [](Vars& v) { return ZelVisquarelleexportoptsAlloc_clnt(&v.color.method); },
       "none", "[]", "status, handle", "[0, 12]", 0, [](Vars& v) { EXPECT_EQ(v.color.method, 12); }},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace fileoutputrows
