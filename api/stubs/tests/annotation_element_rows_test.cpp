// Rows of annotation elements, reference sets, annotation features and datum
// targets, judged by the oracle's bytes: references copied word by word and
// refused by their field routine when their type is unknown, descriptions cut
// to 80 characters and read back whole, optional items sent absent, optional
// outputs called for and dropped, reference-set arrays freed after the call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "scripted_peer.h"

// The local array entries (zelapi/zel_local.h, whose status names the
// launcher's header declares as well).
int ZelArrayAlloc(int count, int size, int growth, void** out);
// Declared at global scope, ahead of the namespace, so that the name links to the library's
// function; inside annotelemrows it would declare a different one. The tests call neither entry
// directly but hand both to a scripted helper.
int ZelArrayFree(void** array);

namespace annotelemrows {

// The fields are type, id and owner, in that order. The expected records spell the same numbers
// out as text, here [60, 7, 9], so a change to a constant must be repeated in each row that sends
// it.
const ZelModelitem kElement = {60, 7, 9};
const ZelModelitem kDimension = {10, 3, 9};
// Type 1 is one the field routine accepts and 17 is the handle; together they travel as the "1,
// 17" of the expected records.
const ZelAnnotationReference kReference = {1, 17};

// Outputs and inputs of one case; the arrays are released at its end.
struct Vars {
  // Fills the text with a pattern that no reply here contains, so a character the stub did not
  // write can be told from one it set to zero.
  Vars() {
    for (char16_t& c : text) c = 0x5a5a;
  }
  // A copy would hold the same two array pointers, and both destructors would free them.
  Vars(const Vars&) = delete;
  Vars& operator=(const Vars&) = delete;
  ~Vars() {
    // Both arrays belong to the case: the one the stub handed over and the one passed in as input.
    // A stub that released its input array would therefore cause a second release here. Rows that
    // use neither leave the pointers null, which the test below skips.
    for (void** a : {&out_array, &in_items})
      if (*a != nullptr) xar_free(a);
  }
  // Type and id start at the untouched mark, so an item written from a reply shows in either
  // field; the owner starts at 0 and proves nothing.
  ZelModelitem item = {kUntouched, kUntouched, 0};
  int32_t word = kUntouched;
  // One character more than the 81 the stub may write; index 81 is the guard.
  char16_t text[82];
  void* out_array = nullptr;
  void* in_items = nullptr;
  // Owns the description for the length of the case, since the stub is given only a raw pointer
  // into it.
  std::unique_ptr<char16_t[]> description;
};

void nothing(Vars&) {}
// Checking the type is enough: the replies in these rows carry items of type 10, 60, 70 or 80, so
// a written item cannot keep the mark.
void no_item(Vars& v) { EXPECT_EQ(v.item.type, kUntouched); }

// A description in a heap block of exactly its characters and terminator.
const char16_t* exact(Vars& v, size_t n) {
  // The block ends right at the terminator, so a stub that read a fixed 81 characters from a text
  // of three would leave the allocation, where a memory checker can report it.
  v.description = std::make_unique<char16_t[]>(n + 1);
  // The alphabet repeats after 26 characters: index 25 is 'z', index 26 is 'a' again, and index
  // 79, the last one that travels, is 79 % 26 = 1, hence 'b'.
  for (size_t i = 0; i < n; ++i) v.description[i] = static_cast<char16_t>(u'a' + i % 26);
  v.description[n] = 0;
  return v.description.get();
}

// Builds the same sequence as exact(), in narrow characters for the oracle's text. The two
// formulas must stay alike: letters(80) has to equal the first 80 characters of exact(v, 100).
std::string letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The caller's two elements.
void* two_elements(Vars& v) {
  // The ids differ, so a swapped, repeated or missing element changes the expected record.
  const ZelModelitem two[] = {{60, 1, 9}, {60, 2, 9}};
  // The array starts with no elements and gets both from the append, which takes the address of
  // the pointer; read v.in_items only afterwards, as the return does.
  v.in_items = xar_alloc(0, sizeof(ZelModelitem), 1);
  xar_append(&v.in_items, 2, two);
  // The result is a borrowed pointer: v keeps the array and frees it when the case ends. Calling
  // this twice on one Vars would lose the first array.
  return v.in_items;
}

using Case = scripted::RowCase<Vars>;

// A row reads: name, call, types and values of the request, types and values of the reply,
// expected return value, check of the outputs. "-" for both types means the call must fail before
// anything is sent; "-" for the reply alone means the request goes out but no answer comes back.
TEST(AnnotationElementRows, RecordsAndOutputs) {
  // Whether a null output is refused differs by stub, so look at its rows before changing a check:
  // the dimension element and the datum target of a feature return -2 without one, while the
  // feature baseline and the datum target from a feature still make the call and drop the item.
  // Several replies carry -4 with outputs filled in, which holds the rule that a carried call
  // writes its outputs whatever the status.
  const std::vector<Case> cases = {
      {"description read: the whole buffer of 81 written",
       [](Vars& v) { return ZelAnnotationelemReferenceDescriptionGet_clnt(&kElement, &kReference, v.text); },
       "item, enum, handle", "[[60, 7, 9], 1, 17]", "status, wtext[81]", R"([-4, "Datum A"])", -4,
       [](Vars& v) {
         // The string compare stops at the first zero, so it proves only the seven characters of
         // "Datum A"; the two checks after it cover the rest of the buffer.
         EXPECT_EQ(std::u16string(v.text), u"Datum A");
         // Index 80 is the last of the 81 characters. It held 0x5a5a before the call, so a zero
         // shows that the whole buffer was copied and not just the text and its terminator.
         EXPECT_EQ(v.text[80], 0);
         EXPECT_EQ(v.text[81], 0x5a5a);  // past the 81 characters
       }},
      {"description read without a reference: -2, nothing sent",
       [](Vars& v) { return ZelAnnotationelemReferenceDescriptionGet_clnt(&kElement, nullptr, v.text); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.text[0], 0x5a5a); }},
      {"description read not carried: -11, the buffer untouched",
       [](Vars& v) { return ZelAnnotationelemReferenceDescriptionGet_clnt(&kElement, &kReference, v.text); },
       "item, enum, handle", "[[60, 7, 9], 1, 17]", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.text[0], 0x5a5a); }},
      {"description set: 100 characters, 80 travel",
       [](Vars& v) { return ZelAnnotationelemReferenceDescriptionSet_clnt(&kElement, &kReference, exact(v, 100)); },
       "item, enum, handle, wtext[81]", "[[60, 7, 9], 1, 17, \"" + letters(80) + "\"]", "status", "[0]", 0, nothing},
      {"description set: a short text read no further than its terminator",
       [](Vars& v) { return ZelAnnotationelemReferenceDescriptionSet_clnt(&kElement, &kReference, exact(v, 3)); },
       "item, enum, handle, wtext[81]", R"([[60, 7, 9], 1, 17, "abc"])", "status", "[-1]", -1, nothing},
      {"description set without a text: -2",
       [](Vars&) { return ZelAnnotationelemReferenceDescriptionSet_clnt(&kElement, &kReference, nullptr); }, "-",
       "", "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"strength", [](Vars& v) { return ZelAnnotationelemReferenceIsStrong_clnt(&kElement, &kReference, &v.word); },
       "item, enum, handle", "[[60, 7, 9], 1, 17]", "status, enum", "[0, 1]", 0,
       [](Vars& v) { EXPECT_EQ(v.word, 1); }},
      {"strength without an element: -2",
       [](Vars& v) { return ZelAnnotationelemReferenceIsStrong_clnt(nullptr, &kReference, &v.word); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, [](Vars& v) { EXPECT_EQ(v.word, kUntouched); }},
      {"read-only state", [](Vars& v) { return ZelAnnotationelemIsReadonly_clnt(&kElement, &v.word); }, "item",
       "[[60, 7, 9]]", "status, enum", "[0, 0]", 0, [](Vars& v) { EXPECT_EQ(v.word, 0); }},
      {"read-only state without an output: -2",
       [](Vars&) { return ZelAnnotationelemIsReadonly_clnt(&kElement, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"custom data freed", [](Vars&) { return ZelAnnotationelemCustomdataFree_clnt(33); }, "handle", "[33]",
       "status", "[-4]", -4, nothing},
      {"quilt surfaces handed over",
       [](Vars& v) {
         // The stub stores the array's pointer in v, whose destructor releases it; the check below
         // only reads it.
         return ZelAnnotationelemQuiltreferenceSurfacesCollect_clnt(&kElement, &kReference, &v.out_array);
       },
       "item, enum, handle", "[[60, 7, 9], 1, 17]", "status, array(handle)", "[0, [4, 5, 6]]", 0,
       [](Vars& v) {
         // A fatal assertion, because the lines after it look into the array and must not run on
         // null.
         ASSERT_NE(v.out_array, nullptr);
         // The count is settled before the element is read, so index 2 is known to exist.
         ASSERT_EQ(xar_count_checked(&v.out_array), 3);
         // Looking at the last of [4, 5, 6] shows that the elements are laid out as 32-bit
         // handles: a wrong element size would put another value at index 2.
         EXPECT_EQ(static_cast<const uint32_t*>(v.out_array)[2], 6u);
       }},
      {"quilt surfaces not carried: nothing stored",
       [](Vars& v) {
         return ZelAnnotationelemQuiltreferenceSurfacesCollect_clnt(&kElement, &kReference, &v.out_array);
       },
       "item, enum, handle", "[[60, 7, 9], 1, 17]", "-", "", ZEL_TK_COMM_ERROR,
       [](Vars& v) { EXPECT_EQ(v.out_array, nullptr); }},
      {"element of a dimension",
       [](Vars& v) { return ZelDimensionAnnotationelemCreate_clnt(&kDimension, &kElement, &v.item); },
       "item, item", "[[10, 3, 9], [60, 7, 9]]", "status, item", "[0, [60, 8, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 8); }},
      {"element of a dimension without an output: -2",
       [](Vars&) { return ZelDimensionAnnotationelemCreate_clnt(&kDimension, &kElement, nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"element of a dimension deleted", [](Vars&) { return ZelDimensionAnnotationelemDelete_clnt(&kDimension); },
       "item", "[[10, 3, 9]]", "status", "[0]", 0, nothing},
      {"element of no dimension: -2", [](Vars&) { return ZelDimensionAnnotationelemDelete_clnt(nullptr); }, "-", "",
       "-", "", ZEL_TK_BAD_INPUTS, nothing},
      {"feature baseline without an output: called, the item dropped",
       [](Vars&) { return ZelAnnotationfeatBaselineCreate_clnt(1, 2, 3, &kDimension, nullptr); },
       "handle, handle, handle, item", "[1, 2, 3, [10, 3, 9]]", "status, item", "[0, [10, 4, 9]]", 0, nothing},
      {"feature baseline written",
       [](Vars& v) { return ZelAnnotationfeatBaselineCreate_clnt(1, 2, 3, &kDimension, &v.item); },
       "handle, handle, handle, item", "[1, 2, 3, [10, 3, 9]]", "status, item", "[0, [10, 4, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 4); }},
      {"feature baseline without its dimension: -2",
       [](Vars& v) { return ZelAnnotationfeatBaselineCreate_clnt(1, 2, 3, nullptr, &v.item); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, no_item},
      {"references set from arrays: handles unchecked, sent as none",
       [](Vars& v) { return ZelAnnotationelemArrayReferencesSet_clnt(5, two_elements(v), 2, nullptr); },
       "handle, array(item), enum, array(handle)", "[5, [[60, 1, 9], [60, 2, 9]], 2, null]", "status", "[0]", 0,
       nothing},
      {"references set without elements: -2",
       [](Vars&) { return ZelAnnotationelemArrayReferencesSet_clnt(5, nullptr, 2, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"elements added to a feature: the added handed over",
       [](Vars& v) { return ZelAnnotationfeatElementArrayAdd_clnt(5, 1, two_elements(v), &v.out_array); },
       "handle, enum, array(item)", "[5, 1, [[60, 1, 9], [60, 2, 9]]]", "status, array(item)",
       "[0, [[60, 2, 9]]]", 0,
       [](Vars& v) {
         ASSERT_NE(v.out_array, nullptr);
         // Two elements were sent and the reply names one, so a count of 1 shows that the caller
         // got the reply's array and not its own input back.
         ASSERT_EQ(xar_count_checked(&v.out_array), 1);
         // The reply's only element is [60, 2, 9], while the input starts with id 1. The two
         // arrays must also be separate blocks, as v frees each of them.
         EXPECT_EQ(static_cast<const ZelModelitem*>(v.out_array)[0].id, 2);
       }},
      {"elements added without an output: -2",
       [](Vars& v) { return ZelAnnotationfeatElementArrayAdd_clnt(5, 1, two_elements(v), nullptr); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"reference set allocated: no argument record",
       [](Vars& v) { return ZelAnnotationreferencesetAlloc_clnt(&v.word); }, "none", "[]", "status, handle",
       "[0, 44]", 0, [](Vars& v) { EXPECT_EQ(v.word, 44); }},
      {"reference set allocated without an output: -2",
       [](Vars&) { return ZelAnnotationreferencesetAlloc_clnt(nullptr); }, "-", "", "-", "", ZEL_TK_BAD_INPUTS,
       nothing},
      {"reference set freed", [](Vars&) { return ZelAnnotationreferencesetFree_clnt(44); }, "handle", "[44]",
       "status", "[0]", 0, nothing},
      {"reference added with a text",
       [](Vars&) { return ZelAnnotationreferencesetReferenceAdd_clnt(44, &kReference, 2, u"edge 3", 1); },
       "handle, enum, handle, enum, wstr, enum", R"([44, 1, 17, 2, "edge 3", 1])", "status", "[0]", 0, nothing},
      {"reference added without a text: called, the text absent",
       [](Vars&) { return ZelAnnotationreferencesetReferenceAdd_clnt(44, &kReference, 2, nullptr, 1); },
       "handle, enum, handle, enum, wstr, enum", "[44, 1, 17, 2, null, 1]", "status", "[-4]", -4, nothing},
      {"reference added without a reference: -2",
       [](Vars&) { return ZelAnnotationreferencesetReferenceAdd_clnt(44, nullptr, 2, u"edge 3", 1); }, "-", "", "-",
       "", ZEL_TK_BAD_INPUTS, nothing},
      {"datum target from a feature: a null item sent absent, the output dropped",
       [](Vars&) { return ZelAnnotationfeatureDatumtargetCreate_clnt(5, 6, nullptr, nullptr); },
       "handle, handle, pointer(item)", "[5, 6, null]", "status, item", "[0, [70, 1, 9]]", 0, nothing},
      {"datum target from a feature: the item behind its flag, the target written",
       [](Vars& v) { return ZelAnnotationfeatureDatumtargetCreate_clnt(5, 6, &kElement, &v.item); },
       "handle, handle, pointer(item)", "[5, 6, [60, 7, 9]]", "status, item", "[-4, [70, 1, 9]]", -4,
       [](Vars& v) { EXPECT_EQ(v.item.id, 1); }},
      {"feature of a datum target", [](Vars& v) { return ZelDatumtargetAnnotationfeatureCreate_clnt(5, 3, &v.item); },
       "handle, enum", "[5, 3]", "status, item", "[0, [80, 2, 9]]", 0, [](Vars& v) { EXPECT_EQ(v.item.id, 2); }},
      {"feature of a datum target without an output: -2",
       [](Vars&) { return ZelDatumtargetAnnotationfeatureCreate_clnt(5, 3, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
      {"feature of a datum target not carried: -11, nothing written",
       [](Vars& v) { return ZelDatumtargetAnnotationfeatureCreate_clnt(5, 3, &v.item); }, "handle, enum", "[5, 3]",
       "-", "", ZEL_TK_COMM_ERROR, no_item},
      {"datum target of a feature: a null item sent absent",
       [](Vars& v) { return ZelAnnotationfeatDatumtargetCreate_clnt(5, 6, nullptr, &v.item); },
       "handle, handle, pointer(item)", "[5, 6, null]", "status, item", "[0, [70, 3, 9]]", 0,
       [](Vars& v) { EXPECT_EQ(v.item.id, 3); }},
      {"datum target of a feature without an output: -2",
       [](Vars&) { return ZelAnnotationfeatDatumtargetCreate_clnt(5, 6, &kElement, nullptr); }, "-", "", "-", "",
       ZEL_TK_BAD_INPUTS, nothing},
  };
  // The rows are only data until this call. Each check receives the same Vars that its call
  // filled, so a check may rely on what the call stored there.
  scripted::run_cases<Vars>(cases);
}

// A reference of unknown type is refused by its field routine: nothing
// travels and the call fails as one the connection cannot carry.
TEST(AnnotationElementRows, UnknownReferenceTypeFailsTheCall) {
  // Type 3 in place of the 1 that the rows above use; the handle is the same 17, so the type alone
  // makes the difference.
  const ZelAnnotationReference unknown = {3, 17};
  // The scripted answer is a good status 0. If the stub sent the request in spite of the type, the
  // call would return 0 and the comparison below would fail.
  const std::vector<std::string> bytes = scripted::oracle({{"status", "[0]"}});
  // carry() gives back what was sent paired with the call's return value. "ERR" stands where the
  // request's bytes would be, and the return value is the same -11 that the rows expect when no
  // reply arrives.
  EXPECT_EQ(scripted::carry(bytes[0], [&] { return ZelAnnotationreferencesetReferenceAdd_clnt(44, &unknown, 2, u"e", 1); }),
            std::make_pair(std::string("ERR"), static_cast<int>(ZEL_TK_COMM_ERROR)));
}

// The reference-set array is released after a carried call through the
// stub's own copy, left alone when the call fails.
TEST(AnnotationElementRows, ReferenceSetArrayFreedAfterACarriedCall) {
  // The helper gets the library's own allocate and free entries, so the arrays it tests with come
  // from the allocator that the stub must release them to.
  scripted::expect_arrays_freed_after_the_call({{5928, ZelAnnotationreferencesetZelarrayFree_clnt}}, ZelArrayAlloc,
                                               ZelArrayFree);
  // The opposite case, kept apart from the one above: an array that cannot be released must make
  // the stub fail.
  scripted::expect_unreleasable_array_fails(ZelAnnotationreferencesetZelarrayFree_clnt);
}

}  // namespace annotelemrows
