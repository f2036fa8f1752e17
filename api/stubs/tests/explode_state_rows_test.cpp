// Rows of explode states and animation, judged by the oracle's bytes: the
// 72-byte explode moves with their paths as tagged arrays, each way; the
// optional state, path, matrix, points and handles sent behind a presence
// flag; a matrix and a name copied out whole; nothing written by a call that
// is refused or fails.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

namespace explodestaterows {

const ZelModelitem kState = {11, 42, 5};
const ZelAsmcomppath kPath = {7, 2, {10, 11}};
const ZelAsmcomppath kOtherPath = {8, 1, {12}};
std::string path_values(const ZelAsmcomppath& p) {
  std::string out = "[" + std::to_string(p.owner) + ", " + std::to_string(p.table_num) + ", [";
  for (int i = 0; i < 25; ++i) out += (i != 0 ? ", " : "") + std::to_string(p.comp_id_table[i]);
  return out + "]]";
}
const std::string kPathValues = path_values(kPath);
const std::string kOtherPathValues = path_values(kOtherPath);

// A 4 x 4 matrix whose element k is first + k.
std::vector<double> matrix(double first) {
  std::vector<double> m(16);
  for (int k = 0; k < 16; ++k) m[k] = first + k;
  return m;
}
// The same in the oracle's rows of four.
std::string matrix_values(double first) {
  std::string out = "[";
  for (int k = 0; k < 16; ++k)
    out += std::string(k == 0 ? "[" : k % 4 == 0 ? "], [" : ", ") + std::to_string(first + k);
  return out + "]]";
}

// An array of moves and every array of paths its moves hold.
void free_moves(void** moves) {
  if (*moves == nullptr) return;
  auto* m = static_cast<ZelExplodeMove*>(*moves);
  for (int i = 0, n = xar_count_checked(moves); i < n; ++i) {
    void* paths = m[i].paths;
    if (paths != nullptr) xar_free(&paths);
  }
  xar_free(moves);
}

// Two moves: a translation of both paths, then one of no path.
void* two_moves() {
  void* moves = xar_alloc(0, sizeof(ZelExplodeMove), 1);
  ZelExplodeMove move{};
  void* paths = xar_alloc(0, sizeof(ZelAsmcomppath), 1);
  xar_append(&paths, 1, &kPath);
  xar_append(&paths, 1, &kOtherPath);
  move.paths = static_cast<ZelAsmcomppath*>(paths);
  move.dir = {1, {{0, 0, 0}, {0, 0, 1}}, 12.5};
  xar_append(&moves, 1, &move);
  move.paths = nullptr;
  move.dir = {2, {{1, 2, 3}, {4, 5, 6}}, -0.5};
  xar_append(&moves, 1, &move);
  return moves;
}
const std::string kTwoMoves = "[[[" + kPathValues + ", " + kOtherPathValues +
                              "], [1, [0, 0, 0], [0, 0, 1], 12.5]], [null, [2, [1, 2, 3], [4, 5, 6], -0.5]]]";

struct Vars {
  Vars() {
    std::memset(static_cast<void*>(this), 0x5a, sizeof *this);
    moves = in_moves = paths = nullptr;
  }
  ~Vars() {
    for (void** a : {&moves, &in_moves}) free_moves(a);
    if (paths != nullptr) xar_free(&paths);
  }
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  int32_t word;
  int32_t handle;
  ZelModelitem item;
  double trf[16];
  double trf_guard;
  char16_t name[32];
  char16_t name_guard;
  // arrays: null until a case sets them
  void* moves;
  void* in_moves;
  void* paths;
};

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}
using scripted::untouched_bytes;
// Nothing of the caller's was written (the arrays stay null).
void untouched(Vars& v) {
  EXPECT_TRUE(untouched_bytes(&v, offsetof(Vars, moves)));
  EXPECT_EQ(v.moves, nullptr);
  EXPECT_EQ(v.paths, nullptr);
}
// The two moves of kTwoMoves, as the caller holds them.
void holds_two_moves(const void* moves) {
  ASSERT_NE(moves, nullptr);
  ASSERT_EQ(xar_count_checked(&moves), 2);
  const auto* m = static_cast<const ZelExplodeMove*>(moves);
  ASSERT_NE(m[0].paths, nullptr);
  ASSERT_EQ(xar_count_checked(&m[0].paths), 2);
  EXPECT_EQ(std::memcmp(&m[0].paths[0], &kPath, sizeof kPath), 0);
  EXPECT_EQ(std::memcmp(&m[0].paths[1], &kOtherPath, sizeof kOtherPath), 0);
  EXPECT_EQ(m[0].dir.type, 1);
  EXPECT_EQ(m[0].dir.points[1][2], 1.0);
  EXPECT_EQ(m[0].dir.distance, 12.5);
  EXPECT_EQ(m[1].paths, nullptr);
  EXPECT_EQ(m[1].dir.type, 2);
  EXPECT_EQ(m[1].dir.points[0][0], 1.0);
  EXPECT_EQ(m[1].dir.points[1][2], 6.0);
  EXPECT_EQ(m[1].dir.distance, -0.5);
}

TEST(ExplodeStateRows, RecordsAndOutputs) {
  const std::vector<Case> cases = {
      {"frame's fill at play", [](Vars& v) { return ZelAnimframeFillAtPlayGet_clnt(3, &v.word); }, "handle", "[3]",
       "status, enum", "[0, 2]", 0, [](Vars& v) { EXPECT_EQ(v.word, 2); }},
      {"fill at play without an output: -2", [](Vars&) { return ZelAnimframeFillAtPlayGet_clnt(3, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"fill at play set", [](Vars&) { return ZelAnimframeFillAtPlaySet_clnt(3, 1); }, "handle, enum", "[3, 1]",
       "status", "[-4]", -4, nothing},
      {"frame's reference, written whatever the status",
       [](Vars& v) { return ZelAnimframeRefGet_clnt(4, &v.word); }, "handle", "[4]", "status, enum", "[-5, 3]", -5,
       [](Vars& v) { EXPECT_EQ(v.word, 3); }},
      {"frame's reference, the call failing: -11, nothing written",
       [](Vars& v) { return ZelAnimframeRefGet_clnt(4, &v.word); }, "handle", "[4]", kNoCall, "", ZEL_TK_COMM_ERROR,
       untouched},
      {"frame's reference set", [](Vars&) { return ZelAnimframeRefSet_clnt(4, 2); }, "handle, enum", "[4, 2]",
       "status", "[0]", 0, nothing},
      {"view frame: the matrix and the view behind their flags",
       [](Vars&) {
         const std::vector<double> m = matrix(1);
         const int32_t view = 77;
         return ZelAnimViewframeCreate_clnt(m.data(), 5, &view);
       },
       "pointer(matrix), handle, pointer(handle)", "[" + matrix_values(1) + ", 5, 77]", "status", "[0]", 0,
       nothing},
      {"view frame with neither: both absent", [](Vars&) { return ZelAnimViewframeCreate_clnt(nullptr, 5, nullptr); },
       "pointer(matrix), handle, pointer(handle)", "[null, 5, null]", "status", "[0]", 0, nothing},
      {"view alloc: the handle sent, the caller's variable kept",
       [](Vars& v) {
         v.handle = 41;
         return ZelAnimviewAlloc_clnt(&v.handle);
       },
       "pointer(handle)", "[41]", "status", "[0]", 0, [](Vars& v) { EXPECT_EQ(v.handle, 41); }},
      {"view alloc of no handle: sent absent", [](Vars&) { return ZelAnimviewAlloc_clnt(nullptr); },
       "pointer(handle)", "[null]", "status", "[-1]", -1, nothing},
      {"view free", [](Vars&) {
         const int32_t view = 41;
         return ZelAnimviewFree_clnt(&view);
       },
       "pointer(handle)", "[41]", "status", "[0]", 0, nothing},
      {"view data: one point given, the other absent, then the double",
       [](Vars&) {
         const double eye[3] = {1, 2, 3};
         return ZelAnimviewDataSet_clnt(6, eye, nullptr, 0.75);
       },
       "handle, pointer(pnt3), pointer(pnt3), double", "[6, [1, 2, 3], null, 0.75]", "status", "[0]", 0, nothing},
      {"movie's spin flag", [](Vars&) { return ZelAnimmovieSpinflagSet_clnt(8, 1); }, "handle, enum", "[8, 1]",
       "status", "[0]", 0, nothing},
      {"animation moves created: moves and their paths handed to the caller",
       [](Vars& v) { return ZelExpldanimmovedataMovesCreate_clnt(2, &kPath, nullptr, &v.moves); },
       "handle, pointer(compath), pointer(matrix)", "[2, " + kPathValues + ", null]",
       "status, array(xdr_ZelExpldMove)", "[0, " + kTwoMoves + "]", 0, [](Vars& v) { holds_two_moves(v.moves); }},
      {"animation moves created with a matrix and no path",
       [](Vars& v) {
         const std::vector<double> m = matrix(20);
         return ZelExpldanimmovedataMovesCreate_clnt(2, nullptr, m.data(), &v.moves);
       },
       "handle, pointer(compath), pointer(matrix)", "[2, null, " + matrix_values(20) + "]",
       "status, array(xdr_ZelExpldMove)", "[-3, null]", -3, [](Vars& v) { EXPECT_EQ(v.moves, nullptr); }},
      {"animation moves without an output: -2",
       [](Vars&) { return ZelExpldanimmovedataMovesCreate_clnt(2, &kPath, nullptr, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"state's transformation of a path: the matrix copied whole",
       [](Vars& v) { return ZelExpldstateAsmcomppathTrfGet_clnt(nullptr, &kPath, v.trf); },
       "pointer(item), pointer(compath)", "[null, " + kPathValues + "]", "status, matrix",
       "[0, " + matrix_values(0.5) + "]", 0,
       [](Vars& v) {
         EXPECT_EQ(std::memcmp(v.trf, matrix(0.5).data(), sizeof v.trf), 0);
         EXPECT_TRUE(untouched_bytes(&v.trf_guard, sizeof v.trf_guard));
       }},
      {"transformation without an output: -2",
       [](Vars&) { return ZelExpldstateAsmcomppathTrfGet_clnt(&kState, &kPath, nullptr); }, kNoCall, "", kNoCall,
       "", kBad, nothing},
      {"transformation, the call failing: -11, nothing written",
       [](Vars& v) { return ZelExpldstateAsmcomppathTrfGet_clnt(&kState, nullptr, v.trf); },
       "pointer(item), pointer(compath)", "[[11, 42, 5], null]", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"transformation set without a matrix: its flag 0 and no doubles",
       [](Vars&) { return ZelExpldstateAsmcomppathTrfSet_clnt(&kState, &kPath, nullptr); },
       "pointer(item), pointer(compath), pointer(matrix)", "[[11, 42, 5], " + kPathValues + ", null]", "status",
       "[0]", 0, nothing},
      {"transformation set with a matrix",
       [](Vars&) {
         const std::vector<double> m = matrix(-8);
         return ZelExpldstateAsmcomppathTrfSet_clnt(nullptr, nullptr, m.data());
       },
       "pointer(item), pointer(compath), pointer(matrix)", "[null, null, " + matrix_values(-8) + "]", "status",
       "[-1]", -1, nothing},
      {"state created from two moves: a tagged array",
       [](Vars& v) {
         v.in_moves = two_moves();
         return ZelExpldstateCreate_clnt(9, u"exploded", v.in_moves, &v.item);
       },
       "handle, wstr, tagged(xdr_ZelExpldMove)", "[9, \"exploded\", " + kTwoMoves + "]", "status, item",
       "[0, [1, 2, 3]]", 0,
       [](Vars& v) {
         EXPECT_EQ(v.item.type, 1);
         EXPECT_EQ(v.item.id, 2);
         EXPECT_EQ(v.item.owner, 3u);
       }},
      {"state created with no moves: a count of 0",
       [](Vars& v) { return ZelExpldstateCreate_clnt(9, u"e", nullptr, &v.item); },
       "handle, wstr, tagged(xdr_ZelExpldMove)", "[9, \"e\", null]", "status, item", "[-2, [4, 5, 6]]", -2,
       [](Vars& v) { EXPECT_EQ(v.item.id, 5); }},
      {"state created without an output: -2",
       [](Vars&) { return ZelExpldstateCreate_clnt(9, u"e", nullptr, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"state deleted, the state absent", [](Vars&) { return ZelExpldstateDelete_clnt(nullptr); }, "pointer(item)",
       "[null]", "status", "[0]", 0, nothing},
      {"exploded components", [](Vars& v) { return ZelExpldstateExplodedcomponentsGet_clnt(&kState, &v.paths); },
       "pointer(item)", "[[11, 42, 5]]", "status, array(compath)", "[0, [" + kOtherPathValues + "]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.paths, nullptr);
         ASSERT_EQ(xar_count_checked(&v.paths), 1);
         EXPECT_EQ(std::memcmp(v.paths, &kOtherPath, sizeof kOtherPath), 0);
       }},
      {"exploded components without an output: -2",
       [](Vars&) { return ZelExpldstateExplodedcomponentsGet_clnt(&kState, nullptr); }, kNoCall, "", kNoCall, "",
       kBad, nothing},
      {"state initialised", [](Vars& v) { return ZelExpldstateInit_clnt(u"init", 3, 9, &v.item); },
       "wstr, enum, handle", "[\"init\", 3, 9]", "status, item", "[0, [7, 8, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.type, 7); }},
      {"state initialised without an output: -2", [](Vars&) { return ZelExpldstateInit_clnt(u"init", 3, 9, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"state's moves: moves and their paths handed to the caller",
       [](Vars& v) { return ZelExpldstateMovesGet_clnt(&kState, &v.moves); }, "pointer(item)", "[[11, 42, 5]]",
       "status, array(xdr_ZelExpldMove)", "[0, " + kTwoMoves + "]", 0, [](Vars& v) { holds_two_moves(v.moves); }},
      {"state's moves, the reply cut inside a move: -11, nothing written",
       [](Vars& v) { return ZelExpldstateMovesGet_clnt(&kState, &v.moves); }, "pointer(item)", "[[11, 42, 5]]",
       "status, int, tagged(compath)", "[0, 1, [" + kPathValues + "]]", ZEL_TK_COMM_ERROR, untouched},
      {"state's moves without an output: -2", [](Vars&) { return ZelExpldstateMovesGet_clnt(&kState, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"state's moves set",
       [](Vars& v) {
         v.in_moves = two_moves();
         return ZelExpldstateMovesSet_clnt(nullptr, v.in_moves);
       },
       "pointer(item), array(xdr_ZelExpldMove)", "[null, " + kTwoMoves + "]", "status", "[0]", 0, nothing},
      {"state's name: the whole 32-character buffer written",
       [](Vars& v) { return ZelExpldstateNameGet_clnt(&kState, v.name); }, "pointer(item)", "[[11, 42, 5]]",
       "status, wtext[32]", R"([0, "Exploded 1"])", 0,
       [](Vars& v) {
         EXPECT_EQ(std::u16string(v.name), u"Exploded 1");
         for (int i = 10; i < 32; ++i) EXPECT_EQ(v.name[i], 0) << i;
         EXPECT_EQ(v.name_guard, 0x5a5a);
       }},
      {"state's name without a buffer: -2", [](Vars&) { return ZelExpldstateNameGet_clnt(&kState, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"state's name set on an absent state", [](Vars&) { return ZelExpldstateNameSet_clnt(nullptr, u"renamed"); },
       "pointer(item), wstr", R"([null, "renamed"])", "status", "[-4]", -4, nothing},
  };
  scripted::run_cases<Vars>(cases);
}

}  // namespace explodestaterows
