// Rows of kinematic dragging and snapshots, judged by the oracle's bytes:
// snapshot names cut to 31 characters, optional component paths sent absent,
// arrays of paths, matrices and names each way, the calls with no argument
// record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace snapshotrows {

// The caller's component path: owner, table length, 25 identifiers.
using Path = ZelAsmcomppath;
// 27 words of 4 bytes, so the record has no padding. The memcmp checks below rely on this: they
// compare members only, never filler bytes.
static_assert(sizeof(Path) == 108);

const Path kPath = {7, 2, {10, 11}};
// Spells kPath as the oracle's values: 10 and 11, then 23 zeros for indices 2 to 24. It is written
// separately from kPath, so a change to one must be made in the other.
const std::string kPathValues = "[7, 2, [10, 11" + [] {
  std::string zeros;
  for (int i = 2; i < 25; ++i) zeros += ", 0";
  return zeros;
}() + "]]";

// A 4 x 4 matrix whose element k is first + k.
std::vector<double> matrix(double first) {
  std::vector<double> m(16);
  // matrix(100) holds 100 to 115. Different starting values let a check tell one matrix of a reply
  // from another.
  for (int k = 0; k < 16; ++k) m[k] = first + k;
  return m;
}
// The text form of matrix(first), which must follow the same rule of first + k. std::to_string
// writes six decimals, so 5 becomes 5.000000, which is exact for the whole numbers used here.
std::string matrix_values(double first) {
  std::string out = "[";
  for (int k = 0; k < 16; ++k) out += (k != 0 ? ", " : "") + std::to_string(first + k);
  return out + "]";
}

// Outputs and inputs of one case; the arrays are released at its end.
struct Vars {
  // Declaring the deleted copy constructor suppresses the implicit default one, so it has to be
  // asked for.
  Vars() = default;
  // A copy would hold the same arrays and free them again in its destructor.
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    // The loop runs over the members' addresses because xar_free takes the handle's address. An
    // array member added to this struct must be listed here too, or it leaks.
    for (void** a : {&paths, &matrices, &names, &moves, &in_paths, &in_matrices})
      if (*a != nullptr) xar_free(a);
  }
  // Starts at a marker value, so the 1 expected by the get case can only come from the reply.
  int32_t word = kUntouched;
  // Null until a reply hands an array over; the case that is not carried checks that paths and
  // matrices are still null.
  void* paths = nullptr;
  void* matrices = nullptr;
  void* names = nullptr;
  // An input, like the two below. The arrays are kept here and not in the lambdas so that they are
  // freed even when the stub refuses the call.
  void* moves = nullptr;
  void* in_paths = nullptr;
  void* in_matrices = nullptr;
};

void nothing(Vars&) {}

using Case = scripted::RowCase<Vars>;

TEST(SnapshotRows, RecordsAndOutputs) {
  const std::u16string long_name(40, u's');
  const std::string cut = "\"" + std::string(31, 's') + "\"";
  // A wanted status has one of three sources. The reply may carry it, as with -3 for the drag
  // inquiry. The stub may refuse the call with -2, and then both records are "-". The call may not
  // be carried, giving -11 with only the reply "-". The transformation update also wants -2, but
  // there the request is sent and the peer answers it.
  const std::vector<Case> cases = {
      {"drag start: no argument record", [](Vars&) { return ZelKinDragStart_clnt(); }, "none", "[]", "status", "[0]",
       0, nothing},
      {"drag inquiry: the status alone", [](Vars&) { return ZelKinDragSessionInquire_clnt(); }, "none", "[]",
       "status", "[-3]", -3, nothing},
      {"snapshot apply not carried: -11", [](Vars&) { return ZelSnapshotApply_clnt(); }, "none", "[]", "-", "",
       ZEL_TK_COMM_ERROR, nothing},
      {"drag environment: the path behind its flag",
       [](Vars&) { return ZelKinDragEnvironmentSet_clnt(u"drag", &kPath, 2, 9); },
       "wstr, pointer(compath), int, handle", "[\"drag\", " + kPathValues + ", 2, 9]", "status", "[0]", 0, nothing},
      {"drag environment without a path: sent absent",
       [](Vars&) { return ZelKinDragEnvironmentSet_clnt(u"drag", nullptr, 2, 9); },
       "wstr, pointer(compath), int, handle", R"(["drag", null, 2, 9])", "status", "[0]", 0, nothing},
      {"move: pairs of doubles",
       [](Vars& v) {
         // One element is a pair of doubles, 16 bytes. The append below therefore counts 2 pairs,
         // not the 4 doubles they consist of.
         v.moves = xar_alloc(0, 2 * sizeof(double), 1);
         const double pairs[] = {1.5, 2.5, -3.0, 4.0};
         xar_append(&v.moves, 2, pairs);
         return ZelKinDragPerformMove_clnt(4, v.moves);
       },
       "handle, array2(double, 2)", "[4, [[1.5, 2.5], [-3.0, 4.0]]]", "status", "[-1]", -1, nothing},
      {"move with an empty array: a count of 0",
       [](Vars& v) {
         // Allocated but never filled: a handle that is not null, with no elements. It goes out as
         // [4, []], whereas the null of the next case is refused with -2.
         v.moves = xar_alloc(0, 2 * sizeof(double), 1);
         return ZelKinDragPerformMove_clnt(4, v.moves);
       },
       "handle, array2(double, 2)", "[4, []]", "status", "[0]", 0, nothing},
      {"move without an array: -2", [](Vars&) { return ZelKinDragPerformMove_clnt(4, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"create: a name of 40 characters cut to 31",
       [&](Vars&) { return ZelSnapshotCreate_clnt(long_name.c_str()); }, "wtext[32]", "[" + cut + "]", "status",
       "[0]", 0, nothing},
      {"create without a name: -2", [](Vars&) { return ZelSnapshotCreate_clnt(nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"update and rename send the name alike", [](Vars&) { return ZelSnapshotUpdate_clnt(u"s1"); }, "wtext[32]",
       R"(["s1"])", "status", "[-4]", -4, nothing},
      {"rename", [](Vars&) { return ZelSnapshotRename_clnt(u"s2"); }, "wtext[32]", R"(["s2"])", "status", "[0]", 0,
       nothing},
      {"delete without a path: sent absent", [](Vars&) { return ZelSnapshotDelete_clnt(u"s1", nullptr); },
       "wtext[32], pointer(compath)", R"(["s1", null])", "status", "[0]", 0, nothing},
      {"delete with a path", [](Vars&) { return ZelSnapshotDelete_clnt(u"s1", &kPath); },
       "wtext[32], pointer(compath)", "[\"s1\", " + kPathValues + "]", "status", "[0]", 0, nothing},
      {"constraint delete: the name and the index", [](Vars&) { return ZelSnapshotConstraintDelete_clnt(u"s1", 3); },
       "wtext[32], int", R"(["s1", 3])", "status", "[0]", 0, nothing},
      {"allowed in drawings: set", [](Vars&) { return ZelSnapshotAllowedInDrawingSet_clnt(1); }, "int", "[1]",
       "status", "[0]", 0, nothing},
      {"allowed in drawings: get, no argument record",
       [](Vars& v) { return ZelSnapshotAllowedInDrawingGet_clnt(&v.word); }, "none", "[]", "status, int", "[0, 1]",
       0, [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"allowed in drawings without an output: -2",
       [](Vars&) { return ZelSnapshotAllowedInDrawingGet_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"transformations: both arrays handed to the caller",
       [](Vars& v) { return ZelSnapshotTrfsGet_clnt(u"s1", &kPath, &v.paths, &v.matrices); },
       "wtext[32], pointer(compath)", "[\"s1\", " + kPathValues + "]", "status, array(compath), array2(double, 16)",
       "[0, [" + kPathValues + "], [" + matrix_values(1) + ", " + matrix_values(100) + "]]", 0,
       [](Vars& v) {
         // The asserts stop the check before a missing or short array is read.
         ASSERT_NE(v.paths, nullptr);
         ASSERT_NE(v.matrices, nullptr);
         ASSERT_EQ(xar_count_checked(&v.paths), 1);
         // Compares the whole record, including the 23 identifiers that are 0.
         EXPECT_EQ(std::memcmp(v.paths, &kPath, sizeof kPath), 0);
         ASSERT_EQ(xar_count_checked(&v.matrices), 2);
         // The second matrix begins 16 doubles into the array, and 128 bytes are its 16 doubles.
         // Checking this one shows that the elements lie back to back at the full matrix size.
         EXPECT_EQ(std::memcmp(static_cast<const double*>(v.matrices) + 16, matrix(100).data(), 128), 0);
       }},
      {"transformations not carried: -11, the caller's variables untouched",
       [](Vars& v) { return ZelSnapshotTrfsGet_clnt(u"s1", nullptr, &v.paths, &v.matrices); },
       "wtext[32], pointer(compath)", R"(["s1", null])", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) {
         EXPECT_EQ(v.paths, nullptr);
         EXPECT_EQ(v.matrices, nullptr);
       }},
      {"transformations without a matrix output: -2",
       [](Vars& v) { return ZelSnapshotTrfsGet_clnt(u"s1", &kPath, &v.paths, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"transformation update: paths and matrices sent",
       [](Vars& v) {
         v.in_paths = xar_alloc(0, sizeof(Path), 1);
         xar_append(&v.in_paths, 1, &kPath);
         // The element is a whole matrix of 16 doubles, so a count of 1 in the append adds all of
         // it.
         v.in_matrices = xar_alloc(0, 16 * sizeof(double), 1);
         xar_append(&v.in_matrices, 1, matrix(5).data());
         return ZelSnapshotTrfsUpdate_clnt(u"s1", v.in_paths, v.in_matrices);
       },
       "wtext[32], array(compath), array2(double, 16)",
       "[\"s1\", [" + kPathValues + "], [" + matrix_values(5) + "]]", "status", "[-2]", -2, nothing},
      {"transformation update without matrices: -2",
       [](Vars& v) {
         // An empty array is enough here: the paths are not null, which leaves the missing
         // matrices as the reason for the refusal.
         v.in_paths = xar_alloc(0, sizeof(Path), 1);
         return ZelSnapshotTrfsUpdate_clnt(u"s1", v.in_paths, nullptr);
       },
       "-", "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"snapshot names: names of 32 characters and their paths",
       [](Vars& v) { return ZelKinDragSnapshotsNamesGet_clnt(&v.names, &v.paths); }, "none", "[]",
       "status, array(wtext[32]), array(compath)", "[0, [\"s1\", \"second\"], [" + kPathValues + "]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.names, nullptr);
         ASSERT_EQ(xar_count_checked(&v.names), 2);
         // Each name fills a fixed field of 32 characters. The cast to a pointer to such fields
         // makes names[1] step 64 bytes, to the start of the second name.
         const auto* names = static_cast<const char16_t(*)[32]>(v.names);
         // Built up to the terminator, so whatever follows it in the field is not compared.
         EXPECT_EQ(std::u16string(names[0]), u"s1");
         EXPECT_EQ(std::u16string(names[1]), u"second");
         // Two names come with one path: each array of the reply has its own count.
         ASSERT_EQ(xar_count_checked(&v.paths), 1);
         EXPECT_EQ(std::memcmp(v.paths, &kPath, sizeof kPath), 0);
       }},
      {"snapshot names without a path output: -2",
       [](Vars& v) { return ZelKinDragSnapshotsNamesGet_clnt(&v.names, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  // The create row's lambda refers to long_name, so the cases must run before this function
  // returns.
  scripted::run_cases<Vars>(cases);
}

}  // namespace snapshotrows
