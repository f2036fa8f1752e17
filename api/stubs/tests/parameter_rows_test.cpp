// Rows of the visits, exports and optional items of the parameter, feature
// and print option functions: registrations sent in the order the record
// holds them, paths cut to their buffer, a null item sent as absent. Each
// call is carried below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace parameterrows {

void visit_fn() {}
void filter_fn() {}
void* const kVisit = reinterpret_cast<void*>(&visit_fn);
void* const kFilter = reinterpret_cast<void*>(&filter_fn);

using scripted::carry;

void release_all(int slot) {
  while (slot >= 0 && callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

// A visit registers its functions with the caller's data and keeps them;
// each index travels where its record puts it, -1 for a null function, and
// the data field is 0.
TEST(ParameterRows, VisitsSendTheirIndicesInTheRecordsOrder) {
  int data = 0;
  const std::vector<std::string> replies = scripted::oracle({{"enum", "[-4]"}, {"enum", "[0]"}});
  const ZelModelitem feature{2, 31, 7};
  const auto tree = carry(replies[0], [&] {
    return ZelUITreeNodesVisit_clnt("dlg", "tr", "root", kVisit, nullptr, &data);
  });
  const int visit = scripted::counted_slot(kVisit, &data);
  ASSERT_GE(visit, 0);
  int other = 0;
  const auto items = carry(replies[1], [&] { return ZelVariantfeatItemsVisit_clnt(&feature, kVisit, kFilter, &other); });
  const int second = scripted::counted_slot(kVisit, &other);
  const int third = scripted::counted_slot(kFilter, &other);
  ASSERT_GE(second, 0);
  ASSERT_GE(third, 0);
  const auto refused = carry(replies[1], [&] { return ZelVariantfeatItemsVisit_clnt(nullptr, kVisit, kFilter, &other); });
  const std::vector<std::string> want = scripted::oracle(
      {{"cstr, cstr, cstr, int, int, handle", R"(["dlg", "tr", "root", )" + std::to_string(visit) + ", -1, 0]"},
       {"item, int, int, handle", "[[2, 31, 7], " + std::to_string(third) + ", " + std::to_string(second) + ", 0]"}});
  EXPECT_EQ(tree, std::make_pair(want[0], -4));
  EXPECT_EQ(items, std::make_pair(want[1], 0));
  EXPECT_EQ(refused, std::make_pair(std::string("-"), static_cast<int>(ZEL_TK_BAD_INPUTS)));
  for (int slot : {visit, second, third}) release_all(slot);
}

TEST(ParameterRows, PathsAreCutAndAbsentItemsSentAsSuch) {
  static const std::u16string path = u"/exports/" + std::u16string(300, u'p');
  const std::string sent(259 - 9, 'p');
  using Case = scripted::RowCase<int>;
  const std::vector<Case> cases = {
      {"a PDF export's path of 309 characters: 259 travel",
       [](int&) { return ZelPDFExport_clnt(3, path.c_str(), 4); }, "handle, wtext[260], handle",
       R"([3, "/exports/)" + sent + R"(", 4])", "enum", "[0]", 0, [](int&) {}},
      {"a PDF export without a path: -2, nothing sent", [](int&) { return ZelPDFExport_clnt(3, nullptr, 4); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, [](int&) {}},
      {"a parameter table export of no model item: absent, the path cut",
       [](int&) { return ZelParameterTableExport_clnt(nullptr, 2, 3, 4, path.c_str(), 5); },
       "pointer(item), handle, int, enum, wtext[260], enum", R"([null, 2, 3, 4, "/exports/)" + sent + R"(", 5])",
       "enum", "[-4]", -4, [](int&) {}},
  };
  scripted::run_cases<int>(cases);
}

}  // namespace parameterrows
