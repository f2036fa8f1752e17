// Rows of annotation graphics (graphic entities, annotation lines and texts),
// judged by the oracle's bytes: blocks of doubles copied to their last byte
// and no further, an optional annotation sent behind its flag, an unsigned
// count, optional callout outputs, texts and arrays handed to the caller, a
// text outline of two levels of arrays, entity arrays freed after the call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
int ZelArrayFree(void** array);

namespace annotgraphicrows {

// The replies fill the blocks with positive values from 0.5 up to 11.5, so a negative guard cannot
// be mistaken for one of them. It is exact in binary, which lets EXPECT_EQ compare it without
// rounding.
constexpr double kGuard = -7.25;
// Sent as [60, 7, 9]; rows that expect an item back with another id, such as 8 or 10, can thus
// tell a written output from an echo of this argument.
const ZelModelitem kAnnotation = {60, 7, 9};

// Outputs of one case; what the reply allocated is released at its end.
struct Vars {
  // Gives each output a known pattern, so a check can tell bytes the stub wrote from bytes it left
  // alone. The three pointers start null, which the destructor reads as nothing to release.
  Vars() {
    for (double& d : doubles) d = kGuard;
    // Sets every byte, padding included. A 32-bit field then reads as kUntouched, which is how the
    // row for a call not carried checks parameter.type.
    std::memset(&parameter, 0x5a, sizeof parameter);
    std::memset(&parameter_guard, 0x5a, sizeof parameter_guard);
    std::memset(&color, 0x5a, sizeof color);
  }
  // The destructor releases what the pointers hold, so a copy would release it a second time.
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    // The outline is an array of arrays and needs a release of its own; freeing just the outer one
    // would leak the lists of points.
    if (outline != nullptr) {
      // The lists go first, because their pointers are stored in the outer array and are gone once
      // that is freed. A null entry is skipped.
      for (int i = 0; i < xar_count(&outline); ++i)
        if (static_cast<void**>(outline)[i] != nullptr) xar_free(&static_cast<void**>(outline)[i]);
      xar_free(&outline);
    }
    if (array != nullptr) xar_free(&array);
    // The text is a plain block and not an array, so it goes back through freemem; xar_free would
    // look for an array header that it does not have.
    if (text != nullptr) freemem(text);
  }
  int32_t word = kUntouched;
  int32_t other = kUntouched;
  ZelModelitem item = {kUntouched, kUntouched, 0};
  // The envelope fills indexes 0 to 11, 96 bytes, and index 12 stays as its guard. Smaller blocks
  // use the double right after them: the end points fill 0 to 5 and leave 6.
  double doubles[13];  // the largest block and a guard after it
  ZelColor color;
  ZelParameter parameter;
  // Must stay directly behind parameter: a copy longer than the record lands here. A field put
  // between the two would take the overrun unnoticed.
  int32_t parameter_guard;
  void* array = nullptr;
  // Kept apart from array because its elements are arrays themselves. An outline stored in array
  // would be freed at its outer level only.
  void* outline = nullptr;
  char16_t* text = nullptr;
};

using Case = scripted::RowCase<Vars>;

void nothing(Vars&) {}
// Covers the outputs that the refused and uncarried rows share. It leaves out other, color and
// parameter; the callout rows check what they need of those themselves.
void untouched(Vars& v) {
  EXPECT_EQ(v.word, kUntouched);
  EXPECT_EQ(v.item.type, kUntouched);
  EXPECT_EQ(v.array, nullptr);
  EXPECT_EQ(v.doubles[0], kGuard);
}

// Doubles 0.5, 1.5, ... of a block of n, then the guard.
std::string halves(int n) {
  // Writes the block as the oracle reads it: halves(3) gives "[0.5, 1.5, 2.5]". block_of() expects
  // the same values, so the two must change together.
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::to_string(i) + ".5";
  return out + "]";
}
// n may be at most 12, because the guard is read at index n of 13 doubles.
void block_of(const Vars& v, int n) {
  // i + 0.5 is exact in binary, so plain equality holds; the index is printed to show which double
  // went wrong.
  for (int i = 0; i < n; ++i) EXPECT_EQ(v.doubles[i], i + 0.5) << i;
  EXPECT_EQ(v.doubles[n], kGuard);  // past the block
}

// The assertions here end only this helper, not the check that called it, so the lines after a
// call still run when it fails. They must not rely on the array being there.
void handles_are(const Vars& v, const std::vector<uint32_t>& want) {
  ASSERT_NE(v.array, nullptr);
  // v is const and the count function takes the address of a plain pointer, so it is given a local
  // copy; the array itself is not copied.
  void* a = v.array;
  // Has to be fatal: with fewer elements than wanted, the loop would read past the end of the
  // array.
  ASSERT_EQ(xar_count_checked(&a), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(static_cast<const uint32_t*>(v.array)[i], want[i]);
}

TEST(AnnotationGraphicRows, RecordsAndOutputs) {
  // These strings are declared ahead of cases and so outlive it. The rows are given their c_str()
  // pointers, which would dangle if a string ended or changed before the rows had run.
  const std::string kArgs = "pointer(item), enum";
  const std::string kCollected = "status, array(handle), item";
  const std::string kCallout = "status, enum, item, xdr_ZelParameter, int";
  // One reply serves each callout row that gets an answer: status -4, type 2, the item, the
  // parameter and 41. In the parameter, the 1 ahead of [60, 7, 9] says that its owner is an item;
  // with 0 it would be a handle.
  const std::string kCalloutValues = R"([-4, 2, [60, 8, 9], [3, "d12", [1, [60, 7, 9]]], 41])";
  const std::vector<Case> cases = {
      {"entities of no given annotation: sent absent, array and item written",
       [](Vars& v) { return ZelAnnotationGraphicentitiesCollect_clnt(nullptr, 2, &v.array, &v.item); },
       kArgs.c_str(), "[null, 2]", kCollected.c_str(), "[-4, [4, 5], [60, 7, 9]]", -4,
       [](Vars& v) {
         // The reply's -4 is also the expected return value, so this row holds that both outputs
         // are written although the status is not 0.
         handles_are(v, {4, 5});
         EXPECT_EQ(v.item.id, 7);
       }},
      {"entities of an annotation: the item behind its flag",
       [](Vars& v) { return ZelAnnotationGraphicentitiesCollect_clnt(&kAnnotation, 1, &v.array, &v.item); },
       kArgs.c_str(), "[[60, 7, 9], 1]", kCollected.c_str(), "[0, [7], [60, 7, 9]]", 0,
       [](Vars& v) { handles_are(v, {7}); }},
      {"entities without the array output: -2",
       [](Vars& v) { return ZelAnnotationGraphicentitiesCollect_clnt(&kAnnotation, 1, nullptr, &v.item); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"entities without the item output: -2",
       [](Vars& v) { return ZelAnnotationGraphicentitiesCollect_clnt(&kAnnotation, 1, &v.array, nullptr); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"entities not carried: -11, nothing written",
       [](Vars& v) { return ZelAnnotationGraphicentitiesCollect_clnt(nullptr, 2, &v.array, &v.item); },
       kArgs.c_str(), "[null, 2]", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"entities from an index: the count sent unsigned",
       [](Vars& v) {
         // As an int32_t these bits are -2. The uint record carries the same 32 bits as
         // 4294967294, so the stub must neither refuse nor clamp a count that looks negative.
         return ZelAnnotationGraphicentitiesAdvanceCollect_clnt(&kAnnotation, static_cast<int32_t>(0xfffffffeu),
                                                                &v.array, &v.item);
       },
       "item, uint", "[[60, 7, 9], 4294967294]", kCollected.c_str(), "[0, [9], [60, 10, 9]]", 0,
       [](Vars& v) {
         handles_are(v, {9});
         // The argument had id 7 and the reply has id 10, so this reads the item that came back.
         EXPECT_EQ(v.item.id, 10);
       }},
      {"entities from an index of no annotation: -2",
       [](Vars& v) { return ZelAnnotationGraphicentitiesAdvanceCollect_clnt(nullptr, 0, &v.array, &v.item); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"entities from an index without the array output: -2",
       [](Vars& v) { return ZelAnnotationGraphicentitiesAdvanceCollect_clnt(&kAnnotation, 0, nullptr, &v.item); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"entities from an index without the item output: -2",
       [](Vars& v) { return ZelAnnotationGraphicentitiesAdvanceCollect_clnt(&kAnnotation, 0, &v.array, nullptr); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"colour by value", [](Vars& v) { return ZelGraphicentityColorGet_clnt(5, &v.color); }, "handle", "[5]",
       "status, xdr_ZelColor", "[0, [2, [0.5, 0.25, 1.0]]]", 0,
       [](Vars& v) {
         // The method says which member of the union is filled: 2 goes with the three rgb values,
         // 1 with the index. Read only the member that belongs to the method.
         EXPECT_EQ(v.color.method, 2);
         EXPECT_EQ(v.color.value.rgb[1], 0.25);
         EXPECT_EQ(v.color.value.rgb[2], 1.0);
       }},
      {"colour by index", [](Vars& v) { return ZelGraphicentityColorGet_clnt(5, &v.color); }, "handle", "[5]",
       "status, xdr_ZelColor", "[-4, [1, 6]]", -4,
       [](Vars& v) {
         EXPECT_EQ(v.color.method, 1);
         // The index row reads the other arm of the same union; no rgb value is checked, as the
         // reply carries none.
         EXPECT_EQ(v.color.value.index, 6);
       }},
      {"colour without an output: -2", [](Vars&) { return ZelGraphicentityColorGet_clnt(5, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"end points: 48 bytes", [](Vars& v) { return ZelGraphicentityEndpointsGet_clnt(5, v.doubles); }, "handle",
       "[5]", "status, vector(double, 6)", "[0, " + halves(6) + "]", 0, [](Vars& v) { block_of(v, 6); }},
      {"vertices: 72 bytes", [](Vars& v) { return ZelGraphicentityVerticesGet_clnt(5, v.doubles); }, "handle", "[5]",
       "status, vector(double, 9)", "[-1, " + halves(9) + "]", -1, [](Vars& v) { block_of(v, 9); }},
      {"envelope: exactly 96 bytes", [](Vars& v) { return ZelGraphicentityEnvelopeGet_clnt(5, v.doubles); },
       "handle", "[5]", "status, vector(double, 12)", "[0, " + halves(12) + "]", 0,
       [](Vars& v) { block_of(v, 12); }},
      {"envelope without an output: -2", [](Vars&) { return ZelGraphicentityEnvelopeGet_clnt(5, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"envelope not carried: -11, the block untouched",
       [](Vars& v) { return ZelGraphicentityEnvelopeGet_clnt(5, v.doubles); }, "handle", "[5]", kNoCall, "",
       ZEL_TK_COMM_ERROR, untouched},
      {"entity freed", [](Vars&) { return ZelGraphicentityFree_clnt(5); }, "handle", "[5]", "status", "[-4]", -4,
       nothing},
      {"text handed over", [](Vars& v) { return ZelGraphicentityTextGet_clnt(5, &v.text); }, "handle", "[5]",
       "status, wstr", R"([0, "Ø 12"])", 0, [](Vars& v) { EXPECT_EQ(std::u16string(v.text), u"Ø 12"); }},
      {"text without an output: -2", [](Vars&) { return ZelGraphicentityTextGet_clnt(5, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"text style", [](Vars& v) { return ZelGraphicentityTextstyleGet_clnt(5, &v.word); }, "handle", "[5]",
       "status, handle", "[0, 77]", 0, [](Vars& v) { EXPECT_EQ(v.word, 77); }},
      {"text style without an output: -2", [](Vars&) { return ZelGraphicentityTextstyleGet_clnt(5, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"type", [](Vars& v) { return ZelGraphicentityTypeGet_clnt(5, &v.word); }, "handle", "[5]", "status, enum",
       "[-5, 3]", -5, [](Vars& v) { EXPECT_EQ(v.word, 3); }},
      {"type without an output: -2", [](Vars&) { return ZelGraphicentityTypeGet_clnt(5, nullptr); }, kNoCall, "",
       kNoCall, "", kBad, nothing},
      {"lines of an annotation", [](Vars& v) { return ZelAnnotationLinesCollect_clnt(&kAnnotation, &v.array); },
       "item", "[[60, 7, 9]]", "status, array(handle)", "[0, [21, 22, 23]]", 0,
       [](Vars& v) { handles_are(v, {21, 22, 23}); }},
      {"lines of no annotation: -2", [](Vars& v) { return ZelAnnotationLinesCollect_clnt(nullptr, &v.array); },
       kNoCall, "", kNoCall, "", kBad, untouched},
      {"lines without an output: -2", [](Vars&) { return ZelAnnotationLinesCollect_clnt(&kAnnotation, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"texts of a line", [](Vars& v) { return ZelAnnotationlineTextsCollect_clnt(21, &v.array); }, "handle", "[21]",
       "status, array(handle)", "[0, [31]]", 0, [](Vars& v) { handles_are(v, {31}); }},
      {"texts of a line not carried: -11", [](Vars& v) { return ZelAnnotationlineTextsCollect_clnt(21, &v.array); },
       "handle", "[21]", kNoCall, "", ZEL_TK_COMM_ERROR, untouched},
      {"texts without an output: -2", [](Vars&) { return ZelAnnotationlineTextsCollect_clnt(21, nullptr); }, kNoCall,
       "", kNoCall, "", kBad, nothing},
      {"text attributes", [](Vars& v) { return ZelAnnotationtextAttributesGet_clnt(31, &v.array); }, "handle",
       "[31]", "status, array(int)", "[0, [1, -2]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.array, nullptr);
         EXPECT_EQ(xar_count(&v.array), 2);
         // The negative element shows that the values come back signed: read as handles, the same
         // bits would be 4294967294.
         EXPECT_EQ(static_cast<const int32_t*>(v.array)[1], -2);
       }},
      {"text attributes without an output: -2",
       [](Vars&) { return ZelAnnotationtextAttributesGet_clnt(31, nullptr); }, kNoCall, "", kNoCall, "", kBad,
       nothing},
      {"callout with only its type asked: called, the type written",
       [](Vars& v) { return ZelAnnotationtextCalloutGet_clnt(31, &v.word, nullptr, nullptr, nullptr); }, "handle",
       "[31]", kCallout.c_str(), kCalloutValues, -4,
       [](Vars& v) {
         EXPECT_EQ(v.word, 2);
         // The reply does hold an item and the 41, but their addresses were null. The stub must
         // still decode past them and then drop them, without failing the call.
         EXPECT_EQ(v.item.type, kUntouched);
         EXPECT_EQ(v.other, kUntouched);
       }},
      {"callout with every output: the parameter copied whole",
       [](Vars& v) { return ZelAnnotationtextCalloutGet_clnt(31, &v.word, &v.item, &v.parameter, &v.other); },
       "handle", "[31]", kCallout.c_str(), kCalloutValues, -4,
       [](Vars& v) {
         EXPECT_EQ(v.word, 2);
         EXPECT_EQ(v.item.id, 8);
         // The parameter is checked from its first field to its last, so a copy that stopped early
         // would show in the owner, which comes after the name.
         EXPECT_EQ(v.parameter.type, 3);
         EXPECT_EQ(std::u16string(v.parameter.name), u"d12");
         EXPECT_EQ(v.parameter.owner.type, 1);
         // owner.type is 1, so the item is the member of the union to read; its id 7 comes from
         // [1, [60, 7, 9]].
         EXPECT_EQ(v.parameter.owner.who.item.id, 7);
         EXPECT_EQ(v.parameter_guard, kUntouched);  // the 84 bytes and no more
         EXPECT_EQ(v.other, 41);
       }},
      {"callout without its type output: -2",
       [](Vars& v) { return ZelAnnotationtextCalloutGet_clnt(31, nullptr, &v.item, &v.parameter, &v.other); },
       kNoCall, "", kNoCall, "", kBad, [](Vars& v) { EXPECT_EQ(v.other, kUntouched); }},
      {"callout not carried: -11, nothing written",
       [](Vars& v) { return ZelAnnotationtextCalloutGet_clnt(31, &v.word, &v.item, &v.parameter, &v.other); },
       "handle", "[31]", kNoCall, "", ZEL_TK_COMM_ERROR,
       [](Vars& v) {
         // Adds to the shared check the two outputs that it does not cover, since all four
         // addresses were given here and none may be written.
         untouched(v);
         EXPECT_EQ(v.other, kUntouched);
         EXPECT_EQ(v.parameter.type, kUntouched);
       }},
      {"string of a text", [](Vars& v) { return ZelAnnotationtextStringGet_clnt(31, 1, &v.text); }, "handle, enum",
       "[31, 1]", "status, wstr", R"([0, "12.5"])", 0, [](Vars& v) { EXPECT_EQ(std::u16string(v.text), u"12.5"); }},
      {"string without an output: -2", [](Vars&) { return ZelAnnotationtextStringGet_clnt(31, 1, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"outline: both levels handed over",
       [](Vars& v) { return ZelGraphicentityTextOutlineGet_clnt(5, &v.outline); }, "handle", "[5]",
       "status, array(xdr_ZelPoint3dArray)",
       // each list is a record of its one field
       "[0, [[[[1, 2, 3]]], [[]], [[[4, 5, 6], [7, 8, 9.5]]]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.outline, nullptr);
         ASSERT_EQ(xar_count_checked(&v.outline), 3);
         // Each outer element points to a list of points of three doubles, so lists[2][1][2] is
         // the third coordinate of the second point in the third list: 9.5.
         auto* const* lists = static_cast<double(* const*)[3]>(v.outline);
         // The count function wants the address of a void pointer, which the typed elements are
         // not, so each list is first copied into a variable of that type.
         void* first = lists[0];
         void* last = lists[2];
         // The lists differ in length (1, 0 and 2 points), so lists stored in the wrong order
         // would fail here. The empty middle one is passed over and never dereferenced.
         ASSERT_EQ(xar_count_checked(&first), 1);
         ASSERT_EQ(xar_count_checked(&last), 2);
         EXPECT_EQ(lists[0][0][2], 3);
         EXPECT_EQ(lists[2][1][2], 9.5);
       }},
      {"outline without an output: -2", [](Vars&) { return ZelGraphicentityTextOutlineGet_clnt(5, nullptr); },
       kNoCall, "", kNoCall, "", kBad, nothing},
      {"outline not carried: -11", [](Vars& v) { return ZelGraphicentityTextOutlineGet_clnt(5, &v.outline); },
       "handle", "[5]", kNoCall, "", ZEL_TK_COMM_ERROR, [](Vars& v) { EXPECT_EQ(v.outline, nullptr); }},
  };
  scripted::run_cases<Vars>(cases);
}

// A reply cut inside the outline's second list fails the call: nothing
// reaches the caller, and the lists decoded so far are released (the leak
// check holds it).
TEST(AnnotationGraphicRows, CutOutlineReplyReleasesWhatWasDecoded) {
  // The oracle encodes both in one go: bytes[0] is the request expected from the stub, bytes[1]
  // the whole reply, which is shortened next.
  const std::vector<std::string> bytes =
      scripted::oracle({{"handle", "[5]"},
                        {"status, array(xdr_ZelPoint3dArray)", "[0, [[[[1, 2, 3]]], [[[4, 5, 6], [7, 8, 9]]]]]"}});
  // XDR writes a double in 8 bytes, so the last point, [7, 8, 9], takes 24. Dropping 16 from the
  // end cuts inside that point, after the first list has been decoded whole.
  const std::string cut = bytes[1].substr(0, bytes[1].size() - 16);
  // No destructor stands behind this pointer: if the stub stored a partial outline here, it would
  // leak as well as fail the check at the end.
  void* outline = nullptr;
  // The request still equals bytes[0]: it went out complete, and the failure comes only from
  // decoding the answer.
  EXPECT_EQ(scripted::carry(cut, [&] { return ZelGraphicentityTextOutlineGet_clnt(5, &outline); }),
            std::make_pair(bytes[0], static_cast<int>(ZEL_TK_COMM_ERROR)));
  EXPECT_EQ(outline, nullptr);
}

// The entity, line and text arrays are released after a carried call
// whatever its status, through the stub's own copy; left alone on -11.
TEST(AnnotationGraphicRows, ArraysFreedAfterACarriedCall) {
  // The three stubs share one signature and one contract, so a single call checks them all; each
  // number belongs to the stub beside it.
  scripted::expect_arrays_freed_after_the_call({{6120, ZelGraphicentityZelarrayFree_clnt},
                                                {6131, ZelAnnotationlineZelarrayFree_clnt},
                                                {6135, ZelAnnotationtextZelarrayFree_clnt}},
                                               ZelArrayAlloc, ZelArrayFree);
  // an array whose header no longer marks it as one travels as none; its
  // release fails after the carried call: -1 in place of the peer's status
  const std::vector<std::string> bytes = scripted::oracle({{"array(handle)", "[null]"}, {"status", "[-4]"}});
  // The stub is handed forged + 8, so the first 8 bytes lie where an array's header would, just
  // before the data. The block is on the stack and aligned for such a header; a release that went
  // ahead would hand stack memory to the allocator.
  alignas(8) unsigned char forged[16] = {2, 0, 0, 0, 'X', 1, 4, 0, 5, 0, 0, 0, 6, 0, 0, 0};
  // The braces are accepted only while all three stubs have the same type. Each takes the array
  // pointer by value, so the caller's own variable keeps its old value after the call.
  for (auto* free_clnt : {ZelGraphicentityZelarrayFree_clnt, ZelAnnotationlineZelarrayFree_clnt,
                          ZelAnnotationtextZelarrayFree_clnt}) {
    // bytes[0] encodes a null array, which proves that the unmarked block was not sent as handles.
    // The peer answers -4, and the failed local release must replace that.
    EXPECT_EQ(scripted::carry(bytes[1], [&] { return free_clnt(forged + 8); }),
              std::make_pair(bytes[0], static_cast<int>(ZEL_TK_GENERAL_ERROR)));
  }
}

}  // namespace annotgraphicrows
