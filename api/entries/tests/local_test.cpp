/*
 * Exercises the parts of the zel API that answer without a session: status codes, arrays and
 * client memory, wide strings, parameter values, text conversion and simplified representations.
 * Most tests walk a table of inputs, expected status and expected contents, and fill outputs with
 * marker values first so that an unwanted write, or a missing one, shows. The array cases run
 * twice, once under the pooled memory manager and once in a fresh process under the slim one,
 * because that choice holds for a whole process. The same fresh process starts the text module and
 * compares its conversions with what python3 prints for the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "intl/i18n.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/fatal.h"
#include "zelapi/zel_local.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_stream.h"
#include "zelmarshal/zel_xdr_records.h"

namespace {

// ---- status codes ----

TEST(LocalStatus, TableHoldsTheNamedCodesInOrder) {
  // Fatal on purpose: the checks below index rows up to 71, so a shorter table must stop the test
  // before they read past its end.
  ASSERT_EQ(ZEL_STATUS_ROWS, 72);
  EXPECT_EQ(zel_status_table[0].code, 0);
  EXPECT_STREQ(zel_status_table[0].name, "ZEL_TK_NO_ERROR");
  // Starts at 2, so rows 0 and 1 are not compared with each other. From row 1 on the codes fall
  // strictly, which also rules out duplicates.
  for (int i = 2; i < ZEL_STATUS_ROWS; ++i)
    EXPECT_LT(zel_status_table[i].code, zel_status_table[i - 1].code) << i;
  // These rows sit on both sides of the gaps in the numbering: row 39 holds -39 but row 40 holds
  // -41, and row 65 holds -66 but row 66 holds -93. A row number is therefore not simply the
  // negated code. Together with the strict fall above, rows 40 to 65 and 66 to 71 are fixed
  // completely.
  const struct {
    int row;
    int code;
    const char* name;
  } rows[] = {{39, -39, "ZEL_TK_E_IN_USE"},
              {40, -41, "ZEL_TK_BSPL_UNSUITABLE_DEGREE"},
              {65, -66, "ZEL_TK_CHECK_LAST_ERROR"},
              {66, -93, "ZEL_TK_APP_XS_CALLBACKS"},
              {71, -98, "ZEL_TK_APP_NEW_VERSION"}};
  for (const auto& r : rows) {
    EXPECT_EQ(zel_status_table[r.row].code, r.code);
    EXPECT_STREQ(zel_status_table[r.row].name, r.name);
  }
  EXPECT_EQ(ZEL_TK_BAD_SRF_CRV, -44);
}

TEST(LocalStatus, Mappings) {
  // Several internal codes may share one answer: 99 and 171 both give -26. The last four rows, 1,
  // 400 and -2 among them, give the general -1, while -1 itself has its own answer, -23, so
  // negative input is not one single case.
  const struct {
    int internal;
    int api;
  } internal[] = {{0, 0},     {-1, -23},  {4, -4},    {9, -24},   {13, -9},   {26, -25},
                  {28, -22},  {52, -18},  {65, -10},  {89, -33},  {92, -2},   {99, -26},
                  {171, -26}, {102, -12}, {112, -27}, {125, -5},  {127, -17}, {137, -7},
                  {138, -3},  {323, -45}, {329, -15}, {367, -36}, {370, -8},  {387, -16},
                  {398, -66}, {1, -1},    {400, -1},  {-2, -1}};
  for (const auto& c : internal) EXPECT_EQ(zel_status_from_internal(c.internal), c.api) << c.internal;
  // The two numberings must not be mixed: 65 gives -1 here but -10 in the internal mapping above.
  const struct {
    int btk;
    int api;
  } btk[] = {{0, 0}, {35, -2}, {66, -2}, {368, -2}, {68, -6}, {2, -1}, {65, -1}, {-1, -1}};
  for (const auto& c : btk) EXPECT_EQ(zel_status_from_btk(c.btk), c.api) << c.btk;
}

// ---- arrays ----

int count_of(ZelArray array) {
  // The status is dropped, so -7 is what a caller sees if the size call leaves its output
  // untouched.
  int n = -7;
  ZelArraySizeGet(array, &n);
  return n;
}

// The handle is itself the address of the first element, so it can be read as a plain int pointer.
// The array must be a real one with int elements, as the count decides how far the copy reads.
std::vector<int> ints_of(ZelArray array) {
  const int* p = static_cast<const int*>(array);
  return std::vector<int>(p, p + count_of(array));
}

// Builds an int array that the caller has to free. The checks are EXPECT rather than ASSERT
// because a fatal assertion can be used only in a function returning void.
ZelArray ints(std::vector<int> values) {
  ZelArray a = nullptr;
  EXPECT_EQ(ZelArrayAlloc(static_cast<int>(values.size()), sizeof(int), 4, &a), 0);
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty()) std::memcpy(a, values.data(), values.size() * sizeof(int));
  return a;
}

// The cases that hold under either memory manager.
void array_cases() {
  // The largest count depends on the element size. For 1000-byte elements it is 2047, so the table
  // below allocates exactly 2047 successfully and has 2048 refused with -10, a different answer
  // from the -2 for bad arguments.
  const int max = xar_max_count(1000);
  EXPECT_EQ(max, 2047);
  const struct {
    int count, size, growth, status;
  } allocs[] = {{max, 1000, 1, 0}, {max + 1, 1000, 1, -10}, {-1, 4, 1, -2}, {0, 4, 1, 0},
                {3, 0, 1, -2},     {3, 4, 0, -2},            {3, 4, 200, 0}};
  for (const auto& c : allocs) {
    SCOPED_TRACE(c.count);
    ZelArray a = nullptr;
    EXPECT_EQ(ZelArrayAlloc(c.count, c.size, c.growth, &a), c.status);
    // A count of 0 is a valid request and still gives a non-null handle, so an empty array and a
    // failed allocation can be told apart.
    EXPECT_EQ(a != nullptr, c.status == 0);
    if (a != nullptr) {
      EXPECT_EQ(count_of(a), c.count);
      EXPECT_EQ(ZelArrayFree(&a), 0);
      EXPECT_EQ(a, nullptr);
    }
  }
  EXPECT_EQ(ZelArrayAlloc(1, 4, 1, nullptr), -2);

  // Sizes: null, an unmarked block, a real array.
  int n = 5;
  // Both failing calls return -2 but store different counts: 0 for a null array and -1 for a block
  // without the array mark.
  EXPECT_EQ(ZelArraySizeGet(nullptr, &n), -2);
  EXPECT_EQ(n, 0);
  // The pointer handed over lies 8 bytes into a zeroed block, so a look at the bytes just in front
  // of it stays inside the buffer and finds no mark.
  alignas(16) unsigned char plain[32] = {};
  EXPECT_EQ(ZelArraySizeGet(plain + 8, &n), -2);
  EXPECT_EQ(n, -1);
  ZelArray null_array = nullptr;
  // Freeing a null array is accepted, while a null address of the handle is an error.
  EXPECT_EQ(ZelArrayFree(&null_array), 0);
  EXPECT_EQ(ZelArrayFree(nullptr), -2);

  // Adds: index -1 appends, 0..count inserts, beyond refuses.
  const struct {
    int index;
    std::vector<int> added;
    int status;
    std::vector<int> after;
  } adds[] = {{-1, {7, 8}, 0, {1, 2, 3, 7, 8}}, {3, {9}, 0, {1, 2, 3, 9}},
              {0, {5}, 0, {5, 1, 2, 3}},        {1, {6, 6}, 0, {1, 6, 6, 2, 3}},
              {4, {9}, -2, {1, 2, 3}}};
  for (const auto& c : adds) {
    SCOPED_TRACE(c.index);
    // Each case gets a new array, so a refused add can be checked for leaving 1, 2, 3 as they
    // were. The handle is passed by address and read back afterwards, which keeps this correct if
    // growing moves the block.
    ZelArray a = ints({1, 2, 3});
    EXPECT_EQ(zel_array_object_add(&a, c.index, static_cast<int>(c.added.size()), c.added.data()),
              c.status);
    EXPECT_EQ(ints_of(a), c.after);
    EXPECT_EQ(ZelArrayFree(&a), 0);
  }
  {
    ZelArray a = ints({1});
    int big[1] = {};
    // The largest count is tested before the index.
    EXPECT_EQ(zel_array_object_add(&a, 99, xar_max_count(sizeof(int)), big), -10);
    EXPECT_EQ(zel_array_object_add(&a, 0, -1, big), -2);
    EXPECT_EQ(zel_array_object_add(nullptr, 0, 1, big), -2);
    EXPECT_EQ(zel_array_object_add(&a, 0, 1, nullptr), -2);
    EXPECT_EQ(ZelArrayFree(&a), 0);
  }

  // One at a time: an index at the count is refused.
  const struct {
    int index;
    int status;
    std::vector<int> after;
  } single[] = {{-1, 0, {1, 2, 3, 9}}, {0, 0, {9, 1, 2, 3}}, {2, 0, {1, 2, 9, 3}},
                {3, -2, {1, 2, 3}},    {4, -2, {1, 2, 3}}};
  for (const auto& c : single) {
    SCOPED_TRACE(c.index);
    ZelArray a = ints({1, 2, 3});
    int nine = 9;
    EXPECT_EQ(zel_objarray_object_add(&a, c.index, &nine), c.status);
    EXPECT_EQ(ints_of(a), c.after);
    EXPECT_EQ(zel_objarray_free(&a), 0);
  }
  // Index -1 takes the elements from the end: with count 3 it turns 1, 2, 3, 4 into 1, and with
  // count 4 it is refused. From a plain index the range may reach the end exactly, so 2 with 2
  // works (2 + 2 = 4) and 3 with 2 does not. A refusal leaves the array unchanged.
  const struct {
    int index, count, status;
    std::vector<int> after;
  } removes[] = {{-1, 4, -2, {1, 2, 3, 4}}, {-1, 1, 0, {1, 2, 3}}, {-1, 3, 0, {1}},
                 {-2, 1, -2, {1, 2, 3, 4}}, {1, 2, 0, {1, 4}},     {2, 2, 0, {1, 2}},
                 {3, 2, -2, {1, 2, 3, 4}},  {0, -1, -2, {1, 2, 3, 4}}};
  for (const auto& c : removes) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
    ZelArray a = ints({1, 2, 3, 4});
    EXPECT_EQ(zel_objarray_objects_remove(&a, c.index, c.count), c.status);
    EXPECT_EQ(ints_of(a), c.after);
    EXPECT_EQ(zel_objarray_release(&a), 0);
  }
  {
    // The removals build on each other: 1, 2, 3 loses its last element, then its first, leaving 2.
    // Index 1 now equals the count and is refused.
    ZelArray a = ints({1, 2, 3});
    EXPECT_EQ(zel_objarray_object_remove(&a, -1), 0);
    EXPECT_EQ(zel_objarray_object_remove(&a, 0), 0);
    EXPECT_EQ(ints_of(a), std::vector<int>{2});
    EXPECT_EQ(zel_objarray_object_remove(&a, 1), -2);
    EXPECT_EQ(zel_objarray_size_get(&a, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(zel_objarray_free(&a), 0);
    ZelArray none = nullptr;
    // These calls treat a null array as empty and answer 0 with a count of 0, unlike
    // ZelArraySizeGet, which returns -2 for it. Removing from it is still refused.
    EXPECT_EQ(zel_objarray_size_get(&none, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zel_objarray_objects_remove(&none, -1, 0), -2);
    EXPECT_EQ(zel_objarray_alloc(2, 8, &a), 0);
    EXPECT_EQ(count_of(a), 2);
    EXPECT_EQ(zel_objarray_free(&a), 0);
  }

  // Wide-string arrays own their strings: the sanitizer sees a lost one.
  {
    ZelArray strings = nullptr;
    ASSERT_EQ(ZelArrayAlloc(0, sizeof(char16_t*), 1, &strings), 0);
    char16_t a[] = u"first", b[] = u"second", c[] = u"third";
    char16_t* list[] = {a, b, c};
    EXPECT_EQ(ZelWstringArrayObjectAdd(&strings, -1, 3, list), 0);
    EXPECT_EQ(ZelWstringArrayObjectAdd(&strings, 9, 1, list), -2);
    EXPECT_EQ(ZelWstringArrayObjectAdd(&strings, 0, 0, list), -2);
    ASSERT_EQ(count_of(strings), 3);
    auto** held = static_cast<char16_t**>(strings);
    // A different address with the same text shows that the array holds its own copy, so the local
    // buffers may change or go away afterwards.
    EXPECT_NE(held[1], b);
    EXPECT_EQ(std::u16string(held[1]), u"second");
    // Shrinking from 3 to 1 has to release the two strings cut off, as nothing else points to them
    // any more. Growing to 4 then fills the new slots with null, which the free below must accept.
    EXPECT_EQ(zel_ptrarray_size_set(&strings, 1), 0);
    EXPECT_EQ(zel_ptrarray_size_set(&strings, 4), 0);
    EXPECT_EQ(count_of(strings), 4);
    EXPECT_EQ(static_cast<char16_t**>(strings)[3], nullptr);
    EXPECT_EQ(zel_ptrarray_size_set(&strings, -1), -2);
    EXPECT_EQ(zel_ptrarray_free(&strings), 0);
    EXPECT_EQ(strings, nullptr);
    // The free has set the handle to null, and resizing a null pointer array gives its own status,
    // -19.
    EXPECT_EQ(zel_ptrarray_size_set(&strings, 1), -19);
  }

  // Client memory.
  void* block = ZelMemoryAllocate(24);
  ASSERT_NE(block, nullptr);
  // Byte 23 is the last of the 24 requested, so this checks that zeroing reaches the end of the
  // block.
  EXPECT_EQ(static_cast<unsigned char*>(block)[23], 0);
  // The result replaces the old pointer because a resize may move the block.
  block = ZelMemoryResize(block, 48);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ZelMemoryRelease(&block), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(ZelMemoryAllocate(0), nullptr);
  // Memory from getmem can be given back through the client calls, both here and with
  // ZelStringFree below. The checked form answers -11 for null.
  void* other = getmem(8);
  EXPECT_EQ(zel_block_release(&other), 0);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(zel_block_free_checked(nullptr), -11);
  EXPECT_EQ(ZelStringFree(getmem(8)), 0);

  // Records of arrays.
  ZelArray records = nullptr;
  ASSERT_EQ(ZelArrayAlloc(2, sizeof(ZelRecarrayRecord), 1, &records), 0);
  auto* rec = static_cast<ZelRecarrayRecord*>(records);
  // The inner arrays are handed over to the records: the one free below must release them too, and
  // cope with the members left as the allocation set them.
  rec[0].array_a = ints({1});
  rec[1].array_c = ints({2, 3});
  EXPECT_EQ(zel_recarray_free(&records), 0);
  EXPECT_EQ(records, nullptr);
}

TEST(LocalArrays, PooledManager) {
  // The cases would pass under the slim manager as well, so without this check a process started
  // with that setting would go unnoticed.
  ASSERT_EQ(memmgr_is_slim(), 0);
  array_cases();
}

// The pooled manager keeps the reserved bytes zeroed, so a write behind the
// last element shows and the array is refused rather than freed.
TEST(LocalArrays, PooledManagerRefusesAnArrayWrittenPastItsCount) {
  ASSERT_EQ(memmgr_is_slim(), 0);
  ZelArray a = ints({1, 2, 3});
  // Removing one element lowers the count to 2 while the third slot still belongs to the block.
  // The reserved size is checked next so that the stray write to slot 2 stays within allocated
  // memory.
  ASSERT_EQ(zel_objarray_objects_remove(&a, -1, 1), 0);
  ASSERT_GE(xar_reserved_size(&a), 3);
  ZelArray kept = a;
  static_cast<int*>(a)[2] = 7;
  EXPECT_EQ(ZelArrayFree(&a), -2);
  // A refused free leaves the handle as it was, so the caller still has the array and can release
  // it later.
  EXPECT_EQ(a, kept);
  int n = 0;
  EXPECT_EQ(zel_objarray_size_get(&a, &n), -2);
  EXPECT_EQ(zel_objarray_object_add(&a, -1, &n), -2);
  // Putting the reserved bytes back to zero makes the array acceptable again, and the free that
  // follows keeps the test from leaking it.
  static_cast<int*>(a)[2] = 0;
  EXPECT_EQ(ZelArrayFree(&a), 0);
  EXPECT_EQ(a, nullptr);
}


TEST(LocalArrays, MemoryMessagesInARunMode) {
  // The run mode is state shared by the process, so the old value is kept and restored before the
  // text is examined. Both calls have to fall between starting the capture and fetching it.
  int old = set_run_mode(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ZelMemoryAllocate(0), nullptr);
  EXPECT_EQ(ZelMemoryRelease(nullptr), 0);
  std::string out = testing::internal::GetCapturedStdout();
  set_run_mode(old);
  EXPECT_NE(out.find("ZelMemoryAllocate:"), std::string::npos) << out;
  EXPECT_NE(out.find("size 0"), std::string::npos) << out;
  EXPECT_NE(out.find("NULL input"), std::string::npos) << out;
}

// ---- wide strings and parameter values ----

TEST(LocalStrings, CopyConcatenateCompare) {
  const std::u16string six = u"abcdef";
  // A positive count copies exactly that many units and adds no terminator: 3 writes abc and
  // leaves the fourth unit alone. Count -1 copies the whole string with its terminator. A count
  // beyond the source length, 7 for six characters, is refused with nothing written.
  const struct {
    int count, status;
    std::u16string written;  // the whole 10-unit buffer, '#' where untouched
  } copies[] = {{3, 0, u"abc#######"},
                {6, 0, u"abcdef####"},
                {7, -2, u"##########"},
                {-1, 0, std::u16string(u"abcdef") + u'\0' + u"###"},
                {-2, -2, u"##########"},
                {0, 0, u"##########"}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.count);
    // Comparing the full ten units, embedded null included, catches a write anywhere in the
    // buffer, which a comparison ending at the terminator would miss.
    std::u16string buffer(10, u'#');
    EXPECT_EQ(ZelWidestringCopy(six.c_str(), buffer.data(), c.count), c.status);
    EXPECT_EQ(buffer, c.written);
  }
  // Same count rules as for copying: 2 appends ab, 0 appends nothing, and 7 is refused with the
  // destination unchanged.
  const struct {
    int count, status;
    std::u16string result;
  } cats[] = {{-1, 0, u"xyabcdef"}, {2, 0, u"xyab"}, {0, 0, u"xy"}, {7, -2, u"xy"}, {-3, -2, u"xy"}};
  for (const auto& c : cats) {
    SCOPED_TRACE(c.count);
    char16_t buffer[16] = u"xy";
    EXPECT_EQ(ZelWidestringConcatenate(six.c_str(), buffer, c.count), c.status);
    EXPECT_EQ(std::u16string(buffer), c.result);
  }
  // With count 2 the difference between abc and abd lies beyond the compared part, so they are
  // equal. The accented letter, 0xE9, sorts after z, 0x7A, so the order follows the character
  // codes and not a dictionary.
  const struct {
    const char16_t *a, *b;
    int count, sign;
  } compares[] = {{u"abc", u"abd", -1, -1}, {u"abc", u"abd", 2, 0}, {u"abc", u"xyz", 0, 0},
                  {u"b", u"a", -1, 1},      {u"ab", u"abc", -1, -1}, {u"\xE9", u"z", -1, 1}};
  for (const auto& c : compares) {
    int result = 99;
    EXPECT_EQ(ZelWidestringCompare(c.a, c.b, c.count, &result), 0);
    // Reduces the result to -1, 0 or 1, because the sign is what is tested and the size of the
    // difference is left open.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.count;
  }
  int result = 0, length = 0;
  // Of the negative counts tried here, -1 is accepted as "up to the terminator" and -2 is refused.
  EXPECT_EQ(ZelWidestringCompare(u"a", u"a", -2, &result), -2);
  EXPECT_EQ(ZelWidestringCompare(nullptr, u"a", -1, &result), -2);
  EXPECT_EQ(ZelWidestringLengthGet(u"four", &length), 0);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(ZelWidestringLengthGet(nullptr, &length), -2);
  char16_t cased[8] = {};
  EXPECT_EQ(ZelWidestringToUpper(u"aBz1", cased), 0);
  EXPECT_EQ(std::u16string(cased), u"ABZ1");
  EXPECT_EQ(ZelWidestringToLower(u"aBZ1", cased), 0);
  EXPECT_EQ(std::u16string(cased), u"abz1");
  EXPECT_EQ(ZelWidestringToUpper(u"a", nullptr), -2);
  char narrow[16] = {};
  // The call returns its destination, and the narrow text is UTF-8: the single unit 0xE9 becomes
  // the two bytes C3 A9.
  EXPECT_EQ(ZelWidestringToCharstring(narrow, u"caf\xE9"), narrow);
  EXPECT_STREQ(narrow, "caf\xC3\xA9");
  EXPECT_EQ(ZelWidestringToCharstring(nullptr, u"x"), nullptr);
}

TEST(LocalStrings, ParameterValues) {
  const double d = 2.5;
  const int32_t i = -7;
  // 300 is 0x012C, so both bytes of the 16-bit value are non-zero and losing either one would
  // show.
  const int16_t s = 300;
  // Types 49 and 58 lie just outside the accepted ends of the range, and 55 and 56 are refused
  // inside it. Type 57 is accepted but stores no value bytes. Type 51, the string, has its own
  // cases further down.
  const struct {
    int type;
    const void* value;
    int status;
    size_t bytes;  // value bytes stored
  } fills[] = {{50, &d, 0, 8}, {52, &i, 0, 4}, {54, &i, 0, 4}, {53, &s, 0, 2}, {57, &d, 0, 0},
               {55, &d, -2, 0}, {56, &d, -2, 0}, {49, &d, -2, 0}, {58, &d, -2, 0}};
  for (const auto& c : fills) {
    SCOPED_TRACE(c.type);
    ZelParamvalue record;
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_EQ(ZelParamvalueFill(&record, c.value, c.type), c.status);
    // The expected image is the marker everywhere except for the bytes stored. A 2-byte value must
    // thus leave the rest of the value area as it was, and a refused fill must leave the type
    // alone too.
    unsigned char expected[sizeof record.value];
    std::memset(expected, 0xAB, sizeof expected);
    if (c.status == 0) {
      EXPECT_EQ(record.type, c.type);
      std::memcpy(expected, c.value, c.bytes);
      int kind = 0;
      EXPECT_EQ(ZelParamvalueKindGet(&record, &kind), 0);
      EXPECT_EQ(kind, c.type);
      unsigned char out[8] = {};
      EXPECT_EQ(ZelParamvalueExtract(&record, c.type, out), 0);
      EXPECT_EQ(std::memcmp(out, c.value, c.bytes), 0);
    } else {
      EXPECT_EQ(record.type, static_cast<int32_t>(0xABABABAB));
    }
    EXPECT_EQ(std::memcmp(&record.value, expected, sizeof expected), 0);
  }
  ZelParamvalue record{};
  EXPECT_EQ(ZelParamvalueCompose(&record, &i, 52), 0);
  double out = 0;
  // The record holds type 52, and asking for it as type 50 is refused rather than converted.
  EXPECT_EQ(ZelParamvalueExtract(&record, 50, &out), -2);
  EXPECT_EQ(ZelParamvalueFill(nullptr, &i, 52), -2);

  // A string longer than the record's field is cut and terminated there.
  const struct {
    size_t length, kept;
  } texts[] = {{5, 5}, {ZEL_PATH_CHARS - 1, ZEL_PATH_CHARS - 1}, {ZEL_PATH_CHARS, ZEL_PATH_CHARS - 1},
               {1000, ZEL_PATH_CHARS - 1}};
  for (const auto& c : texts) {
    SCOPED_TRACE(c.length);
    // The guard directly behind the record would be overwritten by a string copied without a
    // limit. Its units read 0x5555 as long as nothing has touched them.
    struct {
      ZelParamvalue record;
      char16_t guard[64];
    } held;
    std::memset(&held, 0x55, sizeof held);
    std::u16string text(c.length, u'w');
    EXPECT_EQ(ZelParamvalueFill(&held.record, text.c_str(), 51), 0);
    EXPECT_EQ(std::u16string(held.record.value.s_val), text.substr(0, c.kept));
    EXPECT_EQ(held.guard[0], 0x5555);
    // Extraction is given no size, so the destination must have room for the longest stored text
    // and its terminator, ZEL_PATH_CHARS units in all.
    std::u16string back(ZEL_PATH_CHARS, u'#');
    EXPECT_EQ(ZelParamvalueExtract(&held.record, 51, back.data()), 0);
    EXPECT_EQ(std::u16string(back.c_str()), text.substr(0, c.kept));
  }
}

TEST(LocalStrings, NamedEntriesAndValues) {
  ZelArray table = nullptr;
  char16_t value[8] = {};
  ASSERT_EQ(ZelArrayAlloc(0, sizeof(ZelNamedEntry), 1, &table), 0);
  // An empty table answers -4, not found, while a null table below is a bad argument, -2.
  EXPECT_EQ(zel_named_entry_lookup(table, u"a", value), -4);
  ZelNamedEntry entries[3] = {};
  const char16_t* names[] = {u"alpha", u"beta", u"alpha"};
  for (int i = 0; i < 3; ++i) {
    // Copies the terminator too, at two bytes a unit: beta is 5 units, 10 bytes.
    std::memcpy(entries[i].name, names[i], (std::char_traits<char16_t>::length(names[i]) + 1) * 2);
    entries[i].value[0] = static_cast<unsigned char>('0' + i);
  }
  ASSERT_EQ(zel_array_object_add(&table, -1, 3, entries), 0);
  // The table holds alpha twice, with values 0 and 2, and the lookup must return the first. Names
  // have to match in full: neither the shorter alph nor the longer alphab finds alpha, and a miss
  // leaves the output zero.
  const struct {
    const char16_t* name;
    int status;
    char value;
  } lookups[] = {{u"alpha", 0, '0'}, {u"beta", 0, '1'}, {u"alph", -4, 0}, {u"alphab", -4, 0}};
  for (const auto& c : lookups) {
    unsigned char out[16] = {};
    EXPECT_EQ(zel_named_entry_lookup(table, c.name, out), c.status);
    EXPECT_EQ(out[0], static_cast<unsigned char>(c.value));
  }
  EXPECT_EQ(zel_named_entry_lookup(nullptr, u"alpha", value), -2);
  EXPECT_EQ(ZelArrayFree(&table), 0);
  int two = 0;
  EXPECT_EQ(zel_value_two_check(2, &two), 0);
  EXPECT_EQ(two, 2);
  EXPECT_EQ(zel_value_two_check(3, nullptr), -1);
}

// ---- printing, scanning and conversions ----

TEST(LocalText, PrintingAndScanningFrontEnds) {
  char narrow[64];
  // The standard snprintf formats the same arguments to give the expected text and length, so any
  // difference comes from zel_sprintf.
  char judge[64];
  int length = std::snprintf(judge, sizeof judge, "%d-%s-%5.2f|%-4x|%+.3e", 42, "x", 3.14159, 255, -1234.5);
  EXPECT_EQ(zel_sprintf(narrow, "%d-%s-%5.2f|%-4x|%+.3e", 42, "x", 3.14159, 255, -1234.5), length);
  EXPECT_STREQ(narrow, judge);
  // The size 5 includes the terminator, leaving room for abcd, but the return value is the full
  // length of 8, from which a caller can tell that the text was cut.
  EXPECT_EQ(zel_snprintf(narrow, 5, "%s", "abcdefgh"), 8);
  EXPECT_STREQ(narrow, "abcd");
  char16_t wide[64];
  EXPECT_EQ(zel_swprintf(wide, u"%d %ls", 7, u"caf\xE9"), 6);
  EXPECT_EQ(std::u16string(wide), u"7 caf\xE9");
  int a = 0, b = 0;
  EXPECT_EQ(zel_sscanf("12 34", "%d %d", &a, &b), 2);
  EXPECT_EQ(a + b, 46);
  // Only the first 511 characters of wide input are read.
  std::u16string input(509, u' ');
  input += u"12 34";
  // The 509 spaces and the digits 12 fill the 511 characters exactly, so 34 is cut off and a
  // single number is converted.
  EXPECT_EQ(zel_swscanf(input.c_str(), u"%d %d", &a, &b), 1);
  EXPECT_EQ(a, 12);
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(zel_fprintf(f, "%s %d\n", "n", 5), 4);
  // A stream has to be repositioned between writing and reading, and the read must start at the
  // beginning.
  std::rewind(f);
  char word[8] = {};
  EXPECT_EQ(zel_fscanf(f, "%7s %d", word, &a), 2);
  EXPECT_STREQ(word, "n");
  EXPECT_EQ(a, 5);
  std::fclose(f);
}

// Gives two lower-case digits a byte, high half first, in memory order. This lets text with any
// byte values pass through a command line and be compared as plain strings.
std::string hex_of(const void* data, size_t bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned char c = static_cast<const unsigned char*>(data)[i];
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The text module as a program starts it, with the default language: its
// legacy code page is windows-1252.
void start_text_module() {
  // The settings have to be changed before the start call, so that the language comes from the
  // default and not from the machine running the test.
  for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"}) zvt::env_set(v, nullptr);
  i18n_static_start();
}

// python3 encodes each text as UTF-8 and as windows-1252 (unmappable
// characters as '?', and says whether any was); the conversions must agree.
void conversions_agree_with_python() {
  // The texts cover plain ASCII, a letter both encodings have, characters windows-1252 lacks, a
  // surrogate pair, the euro sign and the empty string. Two literals are split because the b or 5
  // that follows would otherwise be read as part of the hex escape.
  const std::vector<std::u16string> texts = {u"plain", u"caf\xE9", u"\x65E5\x672C\x8A9E",
                                             u"a\xD83D\xDE00" u"b", u"\x20AC" u"5", u""};
  std::vector<std::string> argv = {"python3", "-I", "-S", "-c",
                                   "import sys\n"
                                   "for h in sys.argv[1:]:\n"
                                   "    t = bytes.fromhex(h).decode('utf-16-le')\n"
                                   "    l = t.encode('cp1252', 'replace')\n"
                                   "    lost = int(l.decode('cp1252') != t)\n"
                                   "    print(t.encode('utf-8').hex() or '-', l.hex() or '-', lost)\n"};
  for (const auto& t : texts) argv.push_back(hex_of(t.data(), t.size() * 2));
  const zvt::ChildResult python = zvt::run_child(argv);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream lines(python.out);
  for (const auto& t : texts) {
    std::string utf8_hex, legacy_hex;
    int python_lost = -1;
    lines >> utf8_hex >> legacy_hex >> python_lost;
    // The script prints a dash for an empty result, since reading with >> skips blanks and would
    // otherwise take the next field in its place.
    if (utf8_hex == "-") utf8_hex.clear();
    if (legacy_hex == "-") legacy_hex.clear();
    SCOPED_TRACE(utf8_hex);
    char narrow[64];
    // Filling with a non-zero byte means strlen below finds an end only if the conversion wrote a
    // terminator.
    std::memset(narrow, 0x7F, sizeof narrow);
    ASSERT_EQ(ZelTextConvertWideToNarrow(narrow, sizeof narrow, t.c_str(), -1), 0);
    EXPECT_EQ(hex_of(narrow, std::strlen(narrow)), utf8_hex);
    char16_t wide[64];
    ASSERT_EQ(ZelTextConvertDefaultToWide(wide, 64, narrow, -1), 0);
    EXPECT_EQ(std::u16string(wide), t);
    int lossy = 9;
    ASSERT_EQ(ZelTextConvertNarrowToWideLossy(wide, 64, narrow, -1, u'?', &lossy), 0);
    EXPECT_EQ(std::u16string(wide), t);
    EXPECT_EQ(lossy, 0);
    // The default and native encodings are both UTF-8 here, so these conversions must return the
    // same bytes as the first one.
    char back[64];
    ASSERT_EQ(ZelTextConvertWideToDefault(back, sizeof back, t.c_str(), -1, '?', &lossy), 0);
    EXPECT_STREQ(back, narrow);
    ASSERT_EQ(ZelTextConvertDefaultToNative(back, sizeof back, narrow, -1), 0);
    EXPECT_STREQ(back, narrow);
    ASSERT_EQ(ZelTextConvertNativeToDefault(back, sizeof back, narrow, -1, '?', &lossy), 0);
    EXPECT_STREQ(back, narrow);
    ASSERT_EQ(ZelTextConvertUnicodeToWide(wide, 64, t.c_str(), -1), 0);
    EXPECT_EQ(std::u16string(wide), t);
    ASSERT_EQ(ZelTextConvertWideToUnicode(wide, 64, t.c_str(), -1, u'?', &lossy), 0);
    EXPECT_EQ(std::u16string(wide), t);

    char legacy[64] = {};
    // The euro text gives 8035 without loss, as windows-1252 has the sign at 0x80. The surrogate
    // pair counts as one character, so its text becomes a?b with a single substitute and the lossy
    // flag set.
    ASSERT_EQ(ZelTextConvertWideToLegacy(legacy, sizeof legacy, t.c_str(), -1, '?', &lossy), 0);
    EXPECT_EQ(hex_of(legacy, std::strlen(legacy)), legacy_hex);
    EXPECT_EQ(lossy, python_lost);
    ASSERT_EQ(ZelTextConvertNativeToLegacy(back, sizeof back, narrow, -1, '?', &lossy), 0);
    EXPECT_STREQ(back, legacy);
    EXPECT_EQ(lossy, python_lost);
    // Once a character has been replaced by a question mark the original cannot be recovered, so
    // the way back is tested just for texts that survived whole.
    if (python_lost == 0) {
      ASSERT_EQ(ZelTextConvertLegacyToWide(wide, 64, legacy, -1), 0);
      EXPECT_EQ(std::u16string(wide), t);
      ASSERT_EQ(ZelTextConvertLegacyToNative(back, sizeof back, legacy, -1), 0);
      EXPECT_STREQ(back, narrow);
    }
  }
}

// Bad native bytes read as U+FFFD (substitute 0) the way python3's
// 'replace' reads them; a lone surrogate is Unicode only with a substitute.
void substitutions_agree_with_python() {
  // The last sample starts with a three-byte sequence missing its final byte. The two bytes
  // present become one U+FFFD, then x follows, then a four-byte character that takes two wide
  // units.
  const std::vector<std::string> bytes = {"a\xFF" "b", "\xC3", "ok", "\xE2\x82" "x\xF0\x9F\x98\x80"};
  std::vector<std::string> argv = {"python3", "-I", "-S", "-c",
                                   "import sys\n"
                                   "for h in sys.argv[1:]:\n"
                                   "    t = bytes.fromhex(h).decode('utf-8', 'replace')\n"
                                   "    print(t.encode('utf-16-le').hex(), int(t.encode('utf-8').hex() != h))\n"};
  for (const auto& b : bytes) argv.push_back(hex_of(b.data(), b.size()));
  const zvt::ChildResult python = zvt::run_child(argv);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream lines(python.out);
  for (const auto& b : bytes) {
    std::string wide_hex;
    int lost = -1;
    lines >> wide_hex >> lost;
    SCOPED_TRACE(wide_hex);
    char16_t wide[16] = {};
    int lossy = 9;
    ASSERT_EQ(ZelTextConvertNarrowToWideLossy(wide, 16, b.c_str(), -1, 0, &lossy), 0);
    EXPECT_EQ(hex_of(wide, std::char_traits<char16_t>::length(wide) * 2), wide_hex);
    EXPECT_EQ(lossy, lost);
  }
  char16_t wide[8] = {};
  int lossy = 0;
  EXPECT_EQ(ZelTextConvertNarrowToWideLossy(wide, 8, "a\xFF", -1, u'?', &lossy), 0);
  EXPECT_EQ(std::u16string(wide), u"a?");
  // 0xD800 is the first half of a surrogate pair with no second half after it.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(ZelTextConvertWideToUnicode(wide, 8, lone, -1, u'?', &lossy), 0);
  EXPECT_EQ(std::u16string(wide), u"a?b");
  EXPECT_EQ(lossy, 1);
  // This direction takes no substitute, so the same text that was repaired above is refused as bad
  // input.
  EXPECT_EQ(ZelTextConvertUnicodeToWide(wide, 8, lone, -1), -2);
  // The text needs four units and a terminator, five in all, against a capacity of 3. Running out
  // of room gives -6, distinct from the -2 for bad input.
  EXPECT_EQ(ZelTextConvertWideToUnicode(wide, 3, u"ab\xD83D\xDE00", -1, u'?', &lossy), -6);
}

void conversion_refusals_and_limits() {
  char narrow[4];
  char16_t wide[4];
  int lossy = 5;
  // Capacity includes the terminator: abc just fits in 4. A length of 2 limits what is read, so
  // the long text also fits, while length -1 reads to the terminator and -2 is refused. No
  // capacity may exceed 4, the real size of both buffers.
  const struct {
    int capacity, length, status;
    const char16_t* src;
  } cases[] = {{4, -1, 0, u"abc"},  {0, -1, -2, u"abc"}, {-1, -1, -2, u"abc"}, {4, -2, -2, u"abc"},
               {4, -1, -2, nullptr}, {3, -1, -6, u"abcdefg"}, {4, 2, 0, u"abcdefg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " " << c.length);
    EXPECT_EQ(ZelTextConvertWideToNarrow(narrow, c.capacity, c.src, c.length), c.status);
    EXPECT_EQ(ZelTextConvertWideToLegacy(narrow, c.capacity, c.src, c.length, '?', &lossy), c.status);
    EXPECT_EQ(ZelTextConvertUnicodeToWide(wide, c.capacity, c.src, c.length), c.status);
  }
  // Counting without a destination.
  EXPECT_EQ(ZelTextConvertWideToNarrow(nullptr, 0, u"abcdefg", -1), 0);
  // With a real destination a capacity of 0 is an error, unlike the null destination just above,
  // which asks for a count.
  EXPECT_EQ(ZelTextConvertLegacyToWide(wide, 0, "a", -1), -2);
  EXPECT_EQ(ZelTextConvertLegacyToNative(narrow, 0, "a", -1), -2);
  EXPECT_EQ(ZelTextConvertDefaultToWide(wide, 2, "abc", -1), -6);
  // Invalid native text is refused as bad input.
  EXPECT_EQ(ZelTextConvertDefaultToWide(wide, 4, "\xC3", -1), -2);
}

// One virgin process serves both choices made once per process: the slim
// memory manager (every case but the tail check holds under it too) and
// the text module's start.
TEST(LocalFresh, SlimManagerAndTextModule) {
  // The order matters: the style must be set before the manager is first used, and the text module
  // must be started before any conversion. The assertion stops the run if the setting came too
  // late.
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("VRQ_MEMMGR_STYLE", "slim");
    ASSERT_EQ(memmgr_is_slim(), 1);
    array_cases();
    start_text_module();
    conversions_agree_with_python();
    substitutions_agree_with_python();
    conversion_refusals_and_limits();
  });
}

// ---- simplified representations ----

ZelSimprepItem path_item(std::vector<int32_t> path, int action_type) {
  // The path vector ends with this call, so the item returned has to carry its own copy of the
  // ids. The id is 0 and the action data is left out.
  ZelSimprepAction action;
  EXPECT_EQ(ZelSimprepActionBuild(action_type, nullptr, &action), 0);
  ZelSimprepItem item;
  EXPECT_EQ(ZelSimprepItemBuild(path.data(), static_cast<int>(path.size()), 0, &action, &item), 0);
  return item;
}

TEST(LocalSimprep, BuildingBlocks) {
  ZelSimprepAction action;
  unsigned char data[120];
  // The build call is told no size for the data, so the buffer must supply all 120 bytes. Checking
  // the last one, index 119, shows that the copy is complete.
  std::memset(data, 0x3C, sizeof data);
  EXPECT_EQ(ZelSimprepActionBuild(4, data, &action), 0);
  EXPECT_EQ(action.type, 4);
  EXPECT_EQ(action.data[119], 0x3C);
  EXPECT_EQ(ZelSimprepActionBuild(4, data, nullptr), -2);
  int32_t path[ZEL_SIMPREP_PATH_MAX + 1] = {1, 2, 3};
  // A path may have up to 25 ids, and 26 is refused. Without a path an id is needed: id 8 is
  // accepted and -1 is not. In that case size -1 is stored as given, while size 3 is stored as 0
  // because there are no ids to count.
  const struct {
    const int32_t* path;
    int size, id, status, stored_size;
  } items[] = {{path, 3, 0, 0, 3},       {path, 25, 0, 0, 25},   {path, 26, 0, -2, 0},
               {nullptr, -1, -1, -2, 0}, {nullptr, -1, 8, 0, -1}, {nullptr, 3, 8, 0, 0},
               {path, -2, 0, -2, 0}};
  for (const auto& c : items) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.id);
    ZelSimprepItem item{};
    // The marker 77 must survive a refused build, showing that the arguments are checked before
    // the item is written.
    item.path_size = 77;
    EXPECT_EQ(ZelSimprepItemBuild(c.path, c.size, c.id, &action, &item), c.status);
    EXPECT_EQ(item.path_size, c.status == 0 ? c.stored_size : 77);
    EXPECT_EQ(ZelSimprepItemBuild(c.path, c.size, c.id, &action, nullptr), c.status);
  }
  EXPECT_EQ(ZelSimprepItemBuild(path, 3, 0, nullptr, nullptr), -2);

  ZelTagvalue tag{};
  EXPECT_EQ(zel_tagvalue_name_init(u"name", &tag), 0);
  EXPECT_EQ(tag.type, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tag.value)), u"name");
  // A name of 32 characters is refused and one of 31 fits, leaving room for the terminator.
  EXPECT_EQ(zel_tagvalue_name_init(std::u16string(32, u'n').c_str(), &tag), -2);
  EXPECT_EQ(zel_tagvalue_name_init(std::u16string(31, u'n').c_str(), &tag), 0);
  EXPECT_EQ(zel_tagvalue_int_init(-5, &tag), 0);
  EXPECT_EQ(tag.type, 3);
  double point[3] = {1, 2, 3};
  EXPECT_EQ(zel_tagvalue_point_init(point, &tag), 0);
  EXPECT_EQ(tag.type, 4);
  EXPECT_EQ(zel_tagvalue_block_init(nullptr, &tag), -2);
  EXPECT_EQ(zel_tagvalue_init(9, point, 0, &tag), -2);
}

// The record the local functions build is the one that travels: its items
// go out as the path's count and ids, the id, the action's type and, for
// type 4, the substitution its data holds, and come back the same.
TEST(LocalSimprep, BuiltRecordTravelsAndReturnsWhole) {
  ZelSimprepdata* rep = nullptr;
  ASSERT_EQ(zel_simprepdata_alloc(u"REP", 1, 2, &rep), 0);
  const ZelSubstitution substitution{3, 1, {9}, {5, 6, 7}};
  ZelSimprepAction action;
  ASSERT_EQ(ZelSimprepActionBuild(4, nullptr, &action), 0);
  // The substitution is laid over the start of the data after the build, so the bytes behind it
  // stay as the build left them.
  std::memcpy(action.data, &substitution, sizeof substitution);
  const int32_t path[] = {11, 12};
  ZelSimprepItem item;
  ASSERT_EQ(ZelSimprepItemBuild(path, 2, 8, &action, &item), 0);
  ASSERT_EQ(zel_simprepdata_item_put(rep, &item), 0);

  unsigned char bytes[512] = {};
  ZelXdrMemory out(bytes, sizeof bytes, ZEL_XDR_ENCODE);
  ASSERT_EQ(xdr_ZelSimprepData(out.stream(), rep), 1);
  // after the name: the flags, the item count (twice: the array counts its
  // own), then the item
  const uint32_t words[] = {1, 2, 1, 1, 2, 11, 12, 8, 4, 3, 1, 9, 5, 6, 7};
  constexpr size_t kWords = sizeof words / sizeof words[0];
  // The item is the last thing written, so counting back 15 words, 60 bytes, from the end finds
  // the flags without knowing how long the encoded name is.
  const uint32_t start = out.position() - 4 * kWords;
  for (size_t i = 0; i < kWords; ++i) {
    const unsigned char* w = bytes + start + 4 * i;
    // XDR puts the most significant byte first, so the word is put together by hand and the check
    // does not depend on the byte order of the machine.
    EXPECT_EQ(uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | w[3], words[i]) << i;
  }

  ZelXdrMemory in(bytes, out.position(), ZEL_XDR_DECODE);
  // The record must start zeroed: an XDR decoder allocates memory for pointers that are null and
  // would otherwise write through whatever they hold.
  ZelSimprepdata back{};
  ASSERT_EQ(xdr_ZelSimprepData(in.stream(), &back), 1);
  EXPECT_EQ(back.flag_a, 1);
  EXPECT_EQ(back.flag_b, 2);
  int index = -1;
  EXPECT_EQ(zel_simprepdata_item_find(&back, &item, &index), ZEL_TK_E_FOUND);
  EXPECT_EQ(index, 0);
  // Compares the whole item, unused path slots and data bytes included, so those must come back
  // exactly as the build functions left them.
  EXPECT_EQ(std::memcmp(&back.items[0], &item, sizeof item), 0);
  // Running the same routine over the freeing stream releases what decoding allocated. The record
  // itself is a local variable and is not freed.
  EXPECT_EQ(xdr_ZelSimprepData(zel_xdr_free_stream(), &back), 1);
  EXPECT_EQ(ZelSimprepdataFree(&rep), 0);
}

TEST(LocalSimprep, RecordFindPutDeleteWalk) {
  ZelSimprepdata* rep = nullptr;
  // A name of 40 characters is cut to 31 here, whereas the tag value above refuses one that is too
  // long.
  ASSERT_EQ(zel_simprepdata_alloc(std::u16string(40, u'r').c_str(), 3, 4, &rep), 0);
  char16_t name[32];
  EXPECT_EQ(ZelSimprepdataNameGet(rep, name), 0);
  EXPECT_EQ(std::u16string(name), std::u16string(31, u'r'));
  int flag = 0;
  EXPECT_EQ(zel_simprepdata_flag_a_get(rep, &flag), 0);
  EXPECT_EQ(flag, 3);
  // Both getters fail on a null record but store different values, 0 for flag b and -1 for flag a.
  EXPECT_EQ(zel_simprepdata_flag_b_get(nullptr, &flag), -2);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(zel_simprepdata_flag_a_get(nullptr, &flag), -2);
  EXPECT_EQ(flag, -1);

  auto put = [&](std::vector<int32_t> path, int type) {
    ZelSimprepItem item = path_item(std::move(path), type);
    return zel_simprepdata_item_put(rep, &item);
  };
  auto remove = [&](std::vector<int32_t> path) {
    ZelSimprepItem item = path_item(std::move(path), 0);
    return zel_simprepdata_item_delete(rep, &item);
  };
  EXPECT_EQ(put({1, 2}, 10), 0);
  EXPECT_EQ(put({1, 3}, 11), 0);
  ZelSimprepItem by_id{};
  ZelSimprepAction act{};
  ASSERT_EQ(ZelSimprepItemBuild(nullptr, -1, 42, &act, &by_id), 0);
  // The put helper builds items with id 0, so the id is set directly to give the lookup by id
  // something to find.
  rep->items[1].id = 42;
  // Putting a known path replaces only its action.
  EXPECT_EQ(put({1, 2}, 12), 0);
  EXPECT_EQ(count_of(rep->items), 2);
  EXPECT_EQ(rep->items[0].action.type, 12);

  // A path has to match in length as well as content: neither 1 nor 1, 2, 3 finds the stored 1, 2.
  // Being found is reported as -5 with the position, and a miss as -4 with index -1. The item
  // without a path is matched by its id, 42.
  const struct {
    ZelSimprepItem item;
    int status, index;
  } finds[] = {{path_item({1, 2}, 0), -5, 0}, {path_item({1, 3}, 0), -5, 1},
               {path_item({1}, 0), -4, -1},   {path_item({1, 2, 3}, 0), -4, -1},
               {by_id, -5, 1}};
  for (const auto& c : finds) {
    int index = 9;
    EXPECT_EQ(zel_simprepdata_item_find(rep, &c.item, &index), c.status);
    EXPECT_EQ(index, c.index);
  }
  int index = 0;
  EXPECT_EQ(zel_simprepdata_item_find(rep, nullptr, &index), -4);
  EXPECT_EQ(zel_simprepdata_item_find(nullptr, &by_id, &index), -2);

  struct Walk {
    int filtered = 0, visited = 0, filter_result = 0, action_result = 0;
  } walk;
  auto filter = [](ZelSimprepItem*, void* d) {
    auto* w = static_cast<Walk*>(d);
    ++w->filtered;
    return w->filter_result;
  };
  auto visit = [](ZelSimprepItem*, int, void* d) {
    auto* w = static_cast<Walk*>(d);
    ++w->visited;
    return w->action_result;
  };
  // A filter result of 0 or -1 lets the item through, while -7 skips it and the walk goes on. A
  // non-zero action result, -3, ends the walk after the first item and becomes its status. Without
  // a filter both items are visited.
  const struct {
    int filter_result, action_result, status, filtered, visited;
    bool with_filter;
  } walks[] = {{0, 0, 0, 2, 2, true},   {-7, 0, 0, 2, 0, true},    {0, -3, -3, 1, 1, true},
               {-1, 0, 0, 2, 2, true},  {-1, -3, -3, 1, 1, true},  {0, 0, 0, 0, 2, false}};
  for (const auto& c : walks) {
    SCOPED_TRACE(testing::Message() << c.filter_result << " " << c.action_result);
    walk = Walk{0, 0, c.filter_result, c.action_result};
    // The plus sign turns the lambda into a plain function pointer, which the conditional
    // expression needs to share a type with nullptr.
    EXPECT_EQ(ZelSimprepdataItemsWalk(rep, c.with_filter ? +filter : nullptr, visit, &walk), c.status);
    EXPECT_EQ(walk.filtered, c.filtered);
    EXPECT_EQ(walk.visited, c.visited);
  }

  EXPECT_EQ(remove({9}), -4);
  EXPECT_EQ(remove({1, 2}), 0);
  EXPECT_EQ(count_of(rep->items), 1);
  EXPECT_EQ(ZelSimprepdataFree(&rep), 0);
  EXPECT_EQ(rep, nullptr);
  // A second free is reported as an error because the first one set the pointer to null.
  // ZelArrayFree, by contrast, accepts a null array.
  EXPECT_EQ(ZelSimprepdataFree(&rep), -2);
  EXPECT_EQ(zel_simprepdata_alloc(nullptr, 0, 0, &rep), -2);
}

// ---- local answers of the session functions ----

TEST(LocalSession, TextFilesAndTheApplicationName) {
  EXPECT_EQ(zeldev_load_text_file(nullptr, 0), 0);
  EXPECT_EQ(zeldev_load_text_file(u"menu.txt", 2), 0);
  zel_application_name_set("");
  // Asked before and after the name is read, since reading it must not make the default count as a
  // name that was set.
  EXPECT_EQ(zel_appname_is_default(), 1);
  EXPECT_STREQ(zel_application_name(), "ZEL");
  EXPECT_EQ(zel_appname_is_default(), 1);
  zel_application_name_set("OTHER");
  EXPECT_EQ(zel_appname_is_default(), 0);
  EXPECT_STREQ(zel_application_name(), "OTHER");
  // The name is shared by the process, so it is put back to the default for whatever runs next.
  zel_application_name_set("");
}

}  // namespace

// The obsolete entries answer -34 without a session, called by address as an
// application may call them.
TEST(LocalObsolete, EveryObsoleteEntryAnswersObsolete) {
  // The array type makes the compiler confirm that each entry takes no arguments and returns int,
  // the form in which it is then called through the pointer.
  int (*const entries[])(void) = {ZelObsoleteEntry1, ZelObsoleteEntry2, ZelObsoleteEntry3, ZelObsoleteEntry4};
  for (auto* entry : entries) EXPECT_EQ(entry(), -34);
}
