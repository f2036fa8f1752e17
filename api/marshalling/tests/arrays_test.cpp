// Arrays, optional objects and doubles: bytes, reading back, freeing (ASan
// and LSan watch the memory), and counts from the wire that must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marshal_support.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelmarshal/zel_xdr.h"

using namespace martest;

namespace {

// An element that owns memory: an int and an allocated wide string.
struct Owned {
  int32_t id;
  char16_t* text;
};

int xdr_owned(XDR* x, void* record) {
  auto* o = static_cast<Owned*>(record);
  return xdr_int(x, &o->id) && xdr_wchar_str_alloc(x, &o->text);
}

class Arrays : public ::testing::Test {
 protected:
  void SetUp() override { bind_registered_release(); }
};

TEST_F(Arrays, DynamicArrayCounts) {
  struct Case {
    const char* what;
    int elements;  // -1: null array
    int given;
    int release;
    const char* bytes;
    int decoded;  // -1: null after decoding
  };
  const Case cases[] = {
      {"null array", -1, -1, kNewest, "ffffffff", -1},
      {"empty array, new release", 0, -1, 302009451, "00000000", 0},
      {"empty array, at the threshold", 0, -1, 302009450, "00000000", -1},
      {"empty array, below it", 0, -1, 302009449, "00000000", -1},
      {"two elements", 2, -1, kNewest, "00000002" "00000007" "00000008", 2},
      {"given count", 2, 1, kNewest, "00000001" "00000007", 1},
      {"given count above the limit", 2, 125001, kNewest, "ffffffff", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Release release(c.release);
    void* array = c.elements < 0 ? nullptr : xar_alloc(c.elements, sizeof(int32_t), 1);
    for (int i = 0; i < c.elements; ++i) static_cast<int32_t*>(array)[i] = 7 + i;
    Encoder enc;
    ASSERT_EQ(xdr_dyn_array(&enc.xdr, &array, sizeof(int32_t), zel_xdr_int, c.given), 1);
    EXPECT_EQ(enc.bytes(), c.bytes);
    xar_free(&array);

    Decoder dec(c.bytes);
    void* back = nullptr;
    ASSERT_EQ(xdr_dyn_array(&dec.xdr, &back, sizeof(int32_t), zel_xdr_int, -1), 1);
    if (c.decoded < 0) {
      EXPECT_EQ(back, nullptr);
    } else {
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(xar_count(&back), c.decoded);
    }
    Freer f;
    ASSERT_EQ(xdr_dyn_array(&f.xdr, &back, sizeof(int32_t), zel_xdr_int, -1), 1);
    EXPECT_EQ(back, nullptr);
  }
}

// Elements that own memory give it back when the array is freed (the
// leak check sees anything a decode left behind).
TEST_F(Arrays, FreeingADynamicArrayFreesWhatItsElementsOwn) {
  Release release(kNewest);
  void* array = xar_alloc(2, sizeof(Owned), 1);
  auto* sent = static_cast<Owned*>(array);
  char16_t first[] = u"ab";
  char16_t second[] = u"cde";
  sent[0] = {1, first};
  sent[1] = {2, second};
  Encoder enc;
  ASSERT_EQ(xdr_dyn_array(&enc.xdr, &array, sizeof(Owned), xdr_owned, -1), 1);
  xar_free(&array);
  Decoder dec(enc.bytes());
  void* back = nullptr;
  ASSERT_EQ(xdr_dyn_array(&dec.xdr, &back, sizeof(Owned), xdr_owned, -1), 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(static_cast<Owned*>(back)[1].text), u"cde");
  Freer f;
  ASSERT_EQ(xdr_dyn_array(&f.xdr, &back, sizeof(Owned), xdr_owned, -1), 1);
  EXPECT_EQ(back, nullptr);
}

TEST_F(Arrays, TaggedFamilySendsZeroWhereTheCoreSendsMinusOne) {
  void* array = xar_alloc(1, sizeof(int32_t), 1);
  Encoder enc;
  ASSERT_EQ(xdr_tagged_array(&enc.xdr, &array, sizeof(int32_t), zel_xdr_int, 125001), 1);
  void* none = nullptr;
  ASSERT_EQ(xdr_tagged_array(&enc.xdr, &none, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(enc.bytes(), "00000000" "00000000");
  xar_free(&array);

  // Extending appends to the array the record holds.
  void* held = xar_alloc(1, sizeof(int32_t), 1);
  static_cast<int32_t*>(held)[0] = 1;
  Decoder dec("00000002" "00000002" "00000003");
  ASSERT_EQ(xdr_tagged_array_extend(&dec.xdr, &held, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xar_count(&held), 3);
  EXPECT_EQ(static_cast<int32_t*>(held)[2], 3);
  Freer f;
  ASSERT_EQ(xdr_tagged_array_extend(&f.xdr, &held, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(held, nullptr);
}

TEST_F(Arrays, PointerSlotsRepeatTheirCountAndRoundTrip) {
  Release release(kNewest);
  void* array = xar_alloc(3, sizeof(void*), 1);
  auto** slots = static_cast<void**>(array);
  int32_t a = 5;
  int32_t c = 6;
  slots[0] = &a;
  slots[2] = &c;
  Encoder enc;
  ASSERT_EQ(xdr_dyn_ptr_array(&enc.xdr, &array, sizeof(int32_t), zel_xdr_int, -1), 1);
  const std::string bytes = "00000003" "00000003" "00000001" "00000005" "00000000"
                            "00000001" "00000006";
  EXPECT_EQ(enc.bytes(), bytes);
  xar_free(&array);

  Decoder dec(bytes);
  void* back = nullptr;
  ASSERT_EQ(xdr_dyn_ptr_array(&dec.xdr, &back, sizeof(int32_t), zel_xdr_int, -1), 1);
  auto** got = static_cast<void**>(back);
  EXPECT_EQ(*static_cast<int32_t*>(got[0]), 5);
  EXPECT_EQ(got[1], nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(got[2]), 6);
  Freer f;
  ASSERT_EQ(xdr_dyn_ptr_array(&f.xdr, &back, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(back, nullptr);
}

TEST_F(Arrays, CountsFromTheWireThatMustBeRefused) {
  Release release(kNewest);
  struct Case {
    const char* what;
    const char* bytes;
    int (*run)(XDR*);
  };
  const Case cases[] = {
      {"repeated slot count differs", "00000002" "00000005",
       [](XDR* x) {
         void* a = nullptr;
         int ok = xdr_dyn_ptr_array(x, &a, 4, zel_xdr_int, -1);
         Freer f;
         xdr_dyn_ptr_array(&f.xdr, &a, 4, zel_xdr_int, -1);
         return ok;
       }},
      {"element bytes above the array limit", "0007a121",
       [](XDR* x) {
         void* a = nullptr;
         int ok = xdr_dyn_array(x, &a, 1024, zel_xdr_int, -1);
         EXPECT_EQ(a, nullptr);
         return ok;
       }},
      {"counted array above the limit", "7fffffff",
       [](XDR* x) {
         void* a = nullptr;
         uint32_t n = 0;
         int ok = xdr_array_vrq_counted(x, &a, &n, 8, zel_xdr_double);
         EXPECT_EQ(a, nullptr);
         return ok;
       }},
      {"tagged count overflowing", "7fffffff",
       [](XDR* x) {
         void* a = nullptr;
         return xdr_tagged_array(x, &a, 65535, zel_xdr_int, -1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Decoder dec(c.bytes);
    EXPECT_EQ(c.run(&dec.xdr), 0);
  }
}

TEST_F(Arrays, CountedArrayOfNullReportsAndSendsZero) {
  void* none = nullptr;
  uint32_t count = 2;
  Encoder enc;
  ASSERT_EQ(xdr_array_vrq_counted(&enc.xdr, &none, &count, sizeof(int32_t), zel_xdr_int), 1);
  EXPECT_EQ(enc.bytes(), "00000000");

  // Elements that own memory: decoded, then given back by the free direction.
  Decoder dec("00000002" "00000001" "00000002" "41000000" "00000002" "00000000");
  Release release(kNewest);
  void* owned = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(xdr_array_vrq_counted(&dec.xdr, &owned, &n, sizeof(Owned), xdr_owned), 1);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(std::u16string(static_cast<Owned*>(owned)[0].text), u"A");
  EXPECT_EQ(static_cast<Owned*>(owned)[1].text, nullptr);
  Freer f;
  ASSERT_EQ(xdr_array_vrq_counted(&f.xdr, &owned, &n, sizeof(Owned), xdr_owned), 1);
  EXPECT_EQ(owned, nullptr);
}

TEST_F(Arrays, OptionalObjectsAndVectors) {
  int32_t value = 9;
  void* slot = &value;
  void* none = nullptr;
  Encoder enc;
  ASSERT_EQ(xdr_opt_ref(&enc.xdr, &slot, sizeof value, zel_xdr_int), 1);
  ASSERT_EQ(xdr_opt_ref(&enc.xdr, &none, sizeof value, zel_xdr_int), 1);
  ASSERT_EQ(xdr_opt_ref(&enc.xdr, &slot, sizeof value, nullptr), 1);
  EXPECT_EQ(enc.bytes(), "00000001" "00000009" "00000000" "00000001" "00000004" "09000000");

  Decoder dec(enc.bytes());
  void* a = nullptr;
  void* b = &value;
  void* c = nullptr;
  ASSERT_EQ(xdr_opt_ref(&dec.xdr, &a, sizeof value, zel_xdr_int), 1);
  ASSERT_EQ(xdr_opt_ref(&dec.xdr, &b, sizeof value, zel_xdr_int), 1);
  ASSERT_EQ(xdr_opt_ref(&dec.xdr, &c, sizeof value, nullptr), 1);
  EXPECT_EQ(*static_cast<int32_t*>(a), 9);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(c), 9);
  Freer f;
  ASSERT_EQ(xdr_opt_ref(&f.xdr, &a, sizeof value, zel_xdr_int), 1);
  ASSERT_EQ(xdr_opt_ref(&f.xdr, &c, sizeof value, nullptr), 1);

  // A vector behind a pointer, and an object behind one.
  Decoder vec("00000001" "3ff0000000000000" "4000000000000000" "00000001" "0000002a");
  void* doubles = nullptr;
  void* object = nullptr;
  ASSERT_EQ(xdr_opt_ref2vector(&vec.xdr, &doubles, 2, sizeof(double), zel_xdr_double), 1);
  ASSERT_EQ(xdr_pointer_zeroed(&vec.xdr, &object, sizeof(int32_t), zel_xdr_int), 1);
  EXPECT_EQ(static_cast<double*>(doubles)[1], 2.0);
  EXPECT_EQ(*static_cast<int32_t*>(object), 42);
  ASSERT_EQ(xdr_opt_ref2vector(&f.xdr, &doubles, 2, sizeof(double), zel_xdr_double), 1);
  ASSERT_EQ(xdr_pointer_zeroed(&f.xdr, &object, sizeof(int32_t), zel_xdr_int), 1);
  EXPECT_EQ(doubles, nullptr);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Arrays, PointerArraysAndHugeArrays) {
  Decoder dec("00000002" "00000001" "00000003" "00000000"
              "00000002" "00000001" "00000004" "00000000"
              "00000003" "00000001" "00000002" "00000003");
  void* libtirpc_slots = nullptr;
  void* own_slots = nullptr;
  void* har = nullptr;
  ASSERT_EQ(xdr_ptr_array(&dec.xdr, &libtirpc_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_ref_ptr_array(&dec.xdr, &own_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_growable_array(&dec.xdr, &har, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(*static_cast<int32_t**>(libtirpc_slots)[0], 3);
  EXPECT_EQ(*static_cast<int32_t**>(own_slots)[0], 4);
  ASSERT_EQ(har_count(&har), 3);
  EXPECT_EQ(*static_cast<int32_t*>(har_access(&har, 2, nullptr, nullptr)), 3);

  Encoder enc;
  ASSERT_EQ(xdr_ptr_array(&enc.xdr, &libtirpc_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_ref_ptr_array(&enc.xdr, &own_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_growable_array(&enc.xdr, &har, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(enc.bytes(), hex(dec.buffer.data(), dec.buffer.size() - 4));

  Freer f;
  ASSERT_EQ(xdr_ptr_array(&f.xdr, &libtirpc_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_ref_ptr_array(&f.xdr, &own_slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  ASSERT_EQ(xdr_growable_array(&f.xdr, &har, sizeof(int32_t), zel_xdr_int, -1), 1);
  EXPECT_EQ(libtirpc_slots, nullptr);
  EXPECT_EQ(own_slots, nullptr);
  EXPECT_EQ(har, nullptr);
}

// The free direction releases every slot a decode made, whatever count the
// record gives beside the array (LeakSanitizer watches the third slot).
TEST_F(Arrays, FreeingPointerSlotsTakesTheArraysOwnCount) {
  Decoder dec("00000003" "00000001" "00000007" "00000001" "00000008" "00000001" "00000009");
  void* slots = nullptr;
  ASSERT_EQ(xdr_ptr_array(&dec.xdr, &slots, sizeof(int32_t), zel_xdr_int, -1), 1);
  Freer f;
  ASSERT_EQ(xdr_ptr_array(&f.xdr, &slots, sizeof(int32_t), zel_xdr_int, 1), 1);
  EXPECT_EQ(slots, nullptr);
}

}  // namespace
