// Rows of the property-coded simulation accessors and the matrix and vector
// data objects, judged by the oracle's bytes: a setter's text travels whole,
// a getter's comes back in its 81-character buffer, copied whole; an absent
// beam orientation item is sent as absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace accessorrows {

struct Vars {
  Vars() { std::memset(this, 0x5a, sizeof *this); }
  char16_t text[90];
  int32_t word;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

const ZelModelitem kBeam = {6, 60, 2};

TEST(PropertyAccessorRows, TextsItemsAndWords) {
  static const std::u16string kLong(300, u'm');
  const std::vector<Case> cases = {
      {"matrix component set: 300 characters travel whole",
       [](Vars&) { return ZelStrnMatrixComponentSet_clnt(4, 1, 2, kLong.c_str()); }, "handle, uint, uint, wstr",
       "[4, 1, 2, \"" + std::string(300, 'm') + "\"]", "status", "[0]", 0, nothing},
      {"matrix component get: the 81-character buffer copied whole",
       [](Vars& v) { return ZelStrnMatrixComponentGet_clnt(4, 1, 2, v.text); }, "handle, uint, uint", "[4, 1, 2]",
       "status, wtext[81]", "[-4, \"" + std::string(80, 'e') + "\"]", -4,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.text), std::u16string(80, u'e'));
         EXPECT_EQ(v.text[81], 0x5a5a);
       }},
      {"matrix component get without a buffer: -2",
       [](Vars&) { return ZelStrnMatrixComponentGet_clnt(4, 1, 2, nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"vector component set of no text: an empty one",
       [](Vars&) { return ZelStrnVectorComponentSet_clnt(5, 3, nullptr); }, "handle, uint, wstr", "[5, 3, null]",
       "status", "[-1]", -1, nothing},
      {"beam orientation integer without an item: the item absent",
       [](Vars&) { return ZelStrnBeamorientIntegerSet_clnt(nullptr, 7, 11); }, "pointer(item), enum, int",
       "[null, 7, 11]", "status", "[0]", 0, nothing},
      {"beam orientation vector of an item", [](Vars& v) { return ZelStrnBeamorientVectorGet_clnt(&kBeam, 2, &v.word); },
       "pointer(item), enum", "[[6, 60, 2], 2]", "status, handle", "[0, 33]", 0,
       [](Vars& v) { EXPECT_EQ(v.word, 33); }},
      {"section type: no property code", [](Vars& v) { return ZelStrnBeamsectionTypeGet_clnt(9, &v.word); }, "handle",
       "[9]", "status, enum", "[0, 4]", 0, [](Vars& v) { EXPECT_EQ(v.word, 4); }},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace accessorrows
