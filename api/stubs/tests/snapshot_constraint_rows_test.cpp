// Rows of snapshot constraints, judged by the oracle's bytes: the caller's
// constraint record (its handles held by a pointer) copied whole after the
// snapshot's name or the index, its list of handles followed by the
// marshalling, and the constraints of a snapshot handed over as an array.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace snapshotconstraintrows {

// The caller's record: kind, the handles' pointer, a double and two enums,
// at this build's natural offsets.
static_assert(sizeof(ZelSnapshotConstraint) == 32 && offsetof(ZelSnapshotConstraint, refs) == 8 &&
              offsetof(ZelSnapshotConstraint, value) == 16 && offsetof(ZelSnapshotConstraint, modes) == 24);

// One identifier is given; aggregate initialization leaves the other 24 at 0, and they still
// travel. The expected text in the test must therefore spell out all 25.
const ZelAsmcomppath kPath = {7, 1, {10}};

// Inputs and outputs of one case; the arrays are released at its end.
struct Vars {
  Vars() {
    refs = xar_alloc(0, sizeof(uint32_t), 1);
    const uint32_t handles[] = {3, 4};
    xar_append(&refs, 2, handles);
    // The record borrows the array that refs owns. Keeping the handle in a member of its own lets
    // a case clear constraint.refs without losing the array. As text the record reads [2, [3, 4],
    // 1.5, 1, 0].
    constraint = {2, static_cast<uint32_t*>(refs), 1.5, {1, 0}};
  }
  // Both pointers are released in the destructor, so a copy would release the same arrays a second
  // time.
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    xar_free(&refs);
    // The list's records hold handle arrays of their own, unlike the plain words in refs. Cases
    // that never receive a list leave the pointer null and skip this.
    if (list != nullptr) scripted::release_pointer_result(6349, list);
  }
  void* refs = nullptr;
  ZelSnapshotConstraint constraint{};
  // No reply below carries -1: a carried evaluation turns it into 2.5, and one that is not carried
  // must leave it as it was.
  double value = -1;
  void* list = nullptr;
};

// The check for rows where the request and the status already say everything.
void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

TEST(SnapshotConstraintRows, RecordsAndOutputs) {
  const std::u16string long_name(40, u's');
  // The wide text field has 32 places and one is kept for the terminator, so 31 of the 40
  // characters remain.
  const std::string cut = "\"" + std::string(31, 's') + "\"";
  const std::string constraint = "[2, [3, 4], 1.5, 1, 0]";
  // Value 10 followed by 24 zeros, 25 identifiers in all, matching kPath.
  std::string path = "[7, 1, [10";
  for (int i = 1; i < 25; ++i) path += ", 0";
  path += "]]";
  // A row gives its description, the call, the argument record with its values, the reply record
  // with its values, the wanted status and a check of the outputs. "-" for the arguments means
  // that nothing is sent, as in the -2 rows. "-" for the reply alone means that the request is
  // packed but the call is not carried, as in the -11 row.
  const std::vector<Case> cases = {
      {"add: the name cut to 31, then the whole record",
       [&](Vars& v) { return ZelSnapshotConstraintAdd_clnt(long_name.c_str(), &v.constraint); },
       "wtext[32], xdr_ZelSnapshotConstraint", "[" + cut + ", " + constraint + "]", "status", "[0]", 0, nothing},
      {"add of a constraint without handles: the list sent as none",
       [](Vars& v) {
         // Only the record's pointer is cleared; the array stays in v.refs and is still freed by
         // the destructor.
         v.constraint.refs = nullptr;
         return ZelSnapshotConstraintAdd_clnt(u"s1", &v.constraint);
       },
       "wtext[32], xdr_ZelSnapshotConstraint", R"(["s1", [2, null, 1.5, 1, 0]])", "status", "[-4]", -4, nothing},
      {"add without a constraint: -2", [](Vars&) { return ZelSnapshotConstraintAdd_clnt(u"s1", nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"add without a name: -2", [](Vars& v) { return ZelSnapshotConstraintAdd_clnt(nullptr, &v.constraint); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"evaluate: the record alone, a double back",
       [](Vars& v) { return ZelSnapshotConstraintEvaluate_clnt(&v.constraint, &v.value); }, "xdr_ZelSnapshotConstraint",
       constraint, "status, double", "[0, 2.5]", 0, [](Vars& v) { EXPECT_EQ(v.value, 2.5); }},
      {"evaluate not carried: -11, nothing written",
       [](Vars& v) { return ZelSnapshotConstraintEvaluate_clnt(&v.constraint, &v.value); }, "xdr_ZelSnapshotConstraint",
       constraint, "-", "", ZEL_TK_COMM_ERROR, [](Vars& v) { EXPECT_EQ(v.value, -1); }},
      {"evaluate without an output: -2",
       [](Vars& v) { return ZelSnapshotConstraintEvaluate_clnt(&v.constraint, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"update: the name, the index, the record",
       [](Vars& v) { return ZelSnapshotConstraintUpdate_clnt(u"s1", 3, &v.constraint); },
       "wtext[32], int, xdr_ZelSnapshotConstraint", "[\"s1\", 3, " + constraint + "]", "status", "[0]", 0, nothing},
      {"update without a constraint: -2", [](Vars&) { return ZelSnapshotConstraintUpdate_clnt(u"s1", 3, nullptr); },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"constraints of a snapshot: the path absent, records with their handles handed over",
       [](Vars& v) { return ZelSnapshotConstraintsGet_clnt(u"s1", nullptr, &v.list); },
       "wtext[32], pointer(compath)", R"(["s1", null])", "status, array(xdr_ZelSnapshotConstraint)",
       "[0, [" + constraint + ", [5, [], -0.5, 0, 2]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.list, nullptr);
         // Asserted rather than expected, because got[0] and got[1] are read below and need both
         // records to exist.
         ASSERT_EQ(xar_count_checked(&v.list), 2);
         const auto* got = static_cast<const ZelSnapshotConstraint*>(v.list);
         EXPECT_EQ(got[0].type, 2);
         ASSERT_NE(got[0].refs, nullptr);
         // The count function takes the address of a void* handle, while got is const and its
         // member is a uint32_t*; a local copy of the pointer serves for the count.
         void* refs = got[0].refs;
         ASSERT_EQ(xar_count_checked(&refs), 2);
         EXPECT_EQ(got[0].refs[1], 4u);
         EXPECT_EQ(got[0].value, 1.5);
         EXPECT_EQ(got[1].type, 5);
         EXPECT_EQ(got[1].value, -0.5);
         EXPECT_EQ(got[1].modes[1], 2);
       }},
      {"constraints of a component's snapshot: the path sent",
       [](Vars& v) { return ZelSnapshotConstraintsGet_clnt(u"s1", &kPath, &v.list); }, "wtext[32], pointer(compath)",
       "[\"s1\", " + path + "]", "status, array(xdr_ZelSnapshotConstraint)", "[-5, []]", -5, nothing},
      {"constraints without an output: -2",
       [](Vars&) { return ZelSnapshotConstraintsGet_clnt(u"s1", &kPath, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  // The first row's lambda refers to long_name, so the table has to run while this function's
  // locals are alive.
  scripted::run_cases<Vars>(cases);
}

}  // namespace snapshotconstraintrows
