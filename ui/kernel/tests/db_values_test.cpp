// The resource database's values: the fourteen types, plain and direct
// keys, reading, changing, array resizing and copying; values computed
// when first asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "uik_test_support.h"

namespace {

// Gives each test its own pair of empty keys under the root, one plain and one direct, so numbers
// used in one test never clash with another's. The base set-up runs before the keys are added.
// Most tests work on the plain key. The direct one is used where handles and positions follow its
// stricter rule.
class DbValues : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    plain_ = db_add_subkey(DB_ROOT_KEY, "plain", DB_STORAGE_PLAIN);
    direct_ = db_add_subkey(DB_ROOT_KEY, "direct", DB_STORAGE_DIRECT);
  }
  DBHandle plain_ = 0, direct_ = 0;
};

TEST_F(DbValues, TypeNumbersAndCodes) {
  // Indexed by type number. An array's code is 0x100 plus a scalar's code, so type 5 has 0x101
  // where type 0 has 1. The order is irregular near the end, so the mapping has to be a table and
  // not arithmetic.
  const int codes[DB_TYPE_COUNT] = {1, 2, 3, 4, 5, 0x101, 0x102, 0x103, 0x104, 0x105, 6, 7, 8, 0x106};
  for (int t = 0; t < DB_TYPE_COUNT; ++t) {
    EXPECT_EQ(db_type_code(t), codes[t]) << t;
    EXPECT_EQ(db_type_number(codes[t]), t) << t;
  }
  EXPECT_EQ(db_type_code(14), -1);
  EXPECT_EQ(db_type_code(-1), -1);
  // The way back accepts more codes than the way out produces: 0x107 and 0x108 belong to none of
  // the fourteen types, yet both resolve to the int array. A code therefore need not survive a
  // round trip through its type number.
  EXPECT_EQ(db_type_number(0x107), DB_TYPE_INT_ARRAY);
  EXPECT_EQ(db_type_number(0x108), DB_TYPE_INT_ARRAY);
  EXPECT_EQ(db_type_number(9), -1);
}

TEST_F(DbValues, EveryScalarTypeReadsBackWhatWasStored) {
  const double pi = 3.25;
  const uint64_t word = 0x1122334455667788u;  // a whole pointer-sized word
  // Narrow integers are cut to their width when stored and widened to a four-byte int when read.
  // 300 is 0x12C, so an Int8 keeps 0x2C and reads back as 44, while -5 is sign-extended to FB FF
  // FF FF. An Int1 turns any nonzero input into 1, and null data stores 0. The expected bytes are
  // written in little-endian order.
  const struct {
    int type;
    const void* data;
    std::string bytes;  // what a read by copy delivers
  } rows[] = {
      {DB_TYPE_INT32, uik_int(-123456), std::string("\xC0\x1D\xFE\xFF", 4)},
      {DB_TYPE_INT8, uik_int(-5), std::string("\xFB\xFF\xFF\xFF", 4)},
      {DB_TYPE_INT8, uik_int(300), std::string("\x2C\x00\x00\x00", 4)},
      {DB_TYPE_INT16, uik_int(-300), std::string("\xD4\xFE\xFF\xFF", 4)},
      {DB_TYPE_INT1, uik_int(7), std::string("\x01\x00\x00\x00", 4)},
      {DB_TYPE_INT1, nullptr, std::string("\x00\x00\x00\x00", 4)},
      {DB_TYPE_FLOAT, &pi, std::string(reinterpret_cast<const char*>(&pi), 8)},
      {DB_TYPE_VOID, &word, std::string(reinterpret_cast<const char*>(&word), 8)},
      {DB_TYPE_ASCII, "h\xC3\xA9llo", std::string("h\xC3\xA9llo\0", 7)},
      {DB_TYPE_WCHAR, u"w\u00E9", std::string("w\0\xE9\0\0\0", 6)},
  };
  int number = 0;
  for (const auto& row : rows) {
    // Each row takes the next free number, since adding a number that already exists on the key is
    // refused.
    const DBHandle v = db_add_value(plain_, number, row.type, row.data, 0);
    ASSERT_NE(v, DB_HANDLE_ERROR) << row.type;
    char out[16] = {};
    // Reading into a caller's buffer returns that same buffer, which is how success is told from a
    // null result.
    ASSERT_EQ(db_inquire_value(v, out, 0), out);
    EXPECT_EQ(std::string(out, row.bytes.size()), row.bytes) << "type " << row.type;
    // With no buffer given, the result comes back in storage the caller does not own, so it is
    // used at once and not freed.
    const auto* scratch = static_cast<const char*>(db_inquire_value_by_name(plain_, number, nullptr, 0));
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(std::string(scratch, row.bytes.size()), row.bytes) << "type " << row.type;
    ++number;
  }
}

// A read by key and number gives what finding the value and reading it
// give, for every kind of value on plain and direct keys; a missing key or
// value gives false without a word and leaves out alone.
TEST_F(DbValues, AReadByNumberMatchesFindingAndReading) {
  const double pi = 3.25;
  const uint64_t word = 0x1122334455667788u;
  const int ints[] = {4, 5};
  const struct {
    int type;
    const void* data;
    int size;
  } rows[] = {
      {DB_TYPE_INT32, uik_int(-123456), 0}, {DB_TYPE_INT8, uik_int(-5), 0}, {DB_TYPE_INT16, uik_int(-300), 0},
      {DB_TYPE_INT1, uik_int(1), 0},        {DB_TYPE_FLOAT, &pi, 0},        {DB_TYPE_VOID, &word, 0},
      {DB_TYPE_ASCII, "abc", 0},            {DB_TYPE_ASCII, nullptr, 0},    {DB_TYPE_WCHAR, u"w", 0},
      {DB_TYPE_INT_ARRAY, ints, 2},         {DB_TYPE_INT_ARRAY, nullptr, 0},
  };
  for (const DBHandle key : {plain_, direct_}) {
    int number = 0;
    for (const auto& row : rows) {
      ASSERT_NE(db_add_value(key, number, row.type, row.data, row.size), DB_HANDLE_ERROR) << row.type;
      // Both buffers start as zeros because the integer types fill only four of the eight bytes,
      // and the rest must still compare equal. For texts and arrays the eight bytes are a pointer,
      // so this checks that both routes give the same address, not merely equal contents.
      char read[8] = {}, found[8] = {};
      EXPECT_TRUE(db_read_value(key, number, read)) << row.type;
      ASSERT_NE(db_retrieve_value(db_value_by_name(key, number), found), nullptr);
      EXPECT_EQ(std::string(read, 8), std::string(found, 8)) << "type " << row.type << " on key " << key;
      ++number;
    }
    // A handle that was valid once and is no longer. Deleting the key also frees its name, which
    // lets the second pass of the outer loop add "gone" again.
    const DBHandle gone = db_add_subkey(DB_ROOT_KEY, "gone", DB_STORAGE_PLAIN);
    ASSERT_EQ(db_del_key(gone), 1);
    // After eleven rows numbered from 0, number is 11, the first one not in use. The other cases
    // are a number far beyond it, a deleted key and a handle that never named a key.
    for (const auto& [k, n] : {std::pair{key, number}, std::pair{key, 700}, std::pair{gone, 0},
                               std::pair{DB_HANDLE_ERROR, 0}}) {
      // Filled beforehand so that any write on the failing path would show.
      char out[8] = {'k', 'e', 'p', 't'};
      const std::string err = uik_stderr_of([&] { EXPECT_FALSE(db_read_value(k, n, out)) << n; });
      EXPECT_EQ(err, "");
      EXPECT_EQ(std::string(out, 4), "kept");
    }
  }
}

TEST_F(DbValues, NumbersAboveTheLastAreRefused) {
  std::string err = uik_stderr_of([&] { EXPECT_EQ(db_add_value(plain_, 769, DB_TYPE_INT32, nullptr, 0), DB_HANDLE_ERROR); });
  EXPECT_EQ(err,
            "%UIMSG-UI-INTERNAL-ERROR, DB: db_add_value: value name '769' is out for range, must be between 0 "
            "and 769\n");
  // 768 is the highest number accepted. This value must stay in place for the last row below,
  // which expects the number to be taken.
  EXPECT_NE(db_add_value(plain_, 768, DB_TYPE_INT32, nullptr, 0), DB_HANDLE_ERROR);
  // Each row has one bad argument and the others valid, so the message shows which check refused
  // it. The key handle is printed in hexadecimal, the class, size and number in decimal.
  const struct {
    DBHandle key;
    int number;
    int type;
    int size;
    const char* message;
  } rows[] = {
      {plain_, 1, 14, 0, "DB: db_add_value - Class given does not exist (14)"},
      {0x80000003u, 1, 0, 0, "DB: db_add_value - key_handle is not a key handle (80000003)"},
      {plain_, 1, DB_TYPE_INT_ARRAY, -1, "DB: db_add_value - Negative initial array size (-1)"},
      {plain_, 768, DB_TYPE_INT32, 0, "DB: db_add_value - value name (768) already exists on key '/plain'"},
  };
  for (const auto& row : rows) {
    err = uik_stderr_of([&] { EXPECT_EQ(db_add_value(row.key, row.number, row.type, nullptr, row.size), DB_HANDLE_ERROR); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
  }
}

TEST_F(DbValues, APlainKeyKeepsItsValuesSortedWithStableHandles) {
  const DBHandle five = db_add_value(plain_, 5, DB_TYPE_INT32, uik_int(50), 0);
  const DBHandle two = db_add_value(plain_, 2, DB_TYPE_ASCII, "two", 0);
  const DBHandle nine = db_add_value(plain_, 9, DB_TYPE_INT32, uik_int(90), 0);
  // Adds 100, 93, 86 and so on down to 16, so each new value has to go in ahead of the larger ones
  // and behind 9. The handles taken above are checked after all this shifting.
  for (int n = 100; n > 10; n -= 7) db_add_value(plain_, n, DB_TYPE_INT16, uik_int(n), 0);
  EXPECT_EQ(db_value_by_index(plain_, 0), two);
  EXPECT_EQ(db_value_by_index(plain_, 1), five);
  EXPECT_EQ(db_value_by_index(plain_, 2), nine);
  // A negative index is treated as 0 and gives the first value, while an index equal to the count
  // gives the error handle. The two ends are not handled alike.
  EXPECT_EQ(db_value_by_index(plain_, -4), two);
  EXPECT_EQ(db_value_by_index(plain_, db_num_values(plain_)), DB_HANDLE_ERROR);
  int previous = -1;
  for (int i = 0; i < db_num_values(plain_); ++i) {
    int number = -1;
    db_value_info_name(db_value_by_index(plain_, i), &number);
    // Strictly greater, so this rules out duplicates as well as disorder.
    EXPECT_GT(number, previous);
    previous = number;
  }
  int value = 0;
  db_retrieve_value(five, &value);
  EXPECT_EQ(value, 50);
  db_retrieve_value(db_value_by_name(plain_, 58), &value);
  EXPECT_EQ(value, 58);
  const char* text = nullptr;
  db_retrieve_value(two, &text);
  EXPECT_STREQ(text, "two");
  EXPECT_EQ(db_value_by_name(plain_, 3), DB_HANDLE_ERROR);
  // Removing one moves the rest and keeps their handles.
  EXPECT_EQ(db_del_value(plain_, 2), 1);
  // Removing a number that is not there returns 0 and is not treated as an error by the test.
  EXPECT_EQ(db_del_value(plain_, 2), 0);
  db_retrieve_value(nine, &value);
  EXPECT_EQ(value, 90);
  const char* gone = nullptr;
  // A deleted value's handle is refused instead of reaching a neighbour that moved into its place.
  // The expected text holds the handle itself, 4.
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(db_retrieve_value(two, &gone), nullptr); }),
            "%UIMSG-UI-INTERNAL-ERROR, DB: db_retrieve_value - vh is not a value handle (00000004)\n");
}

TEST_F(DbValues, ADirectKeyNumbersItsValuesByPosition) {
  const uint32_t k = direct_;
  for (int v = 0; v < 3; ++v) {
    const DBHandle h = db_add_value(direct_, v, DB_TYPE_INT32, uik_int(10 * v), 0);
    // A direct handle is computed, not looked up: the top bit marks it, the position counts in
    // steps of 0x100000 and the key handle sits in the low bits. Position 2 on key k gives
    // 0x80200000 + k. Moving a value would therefore change its handle.
    EXPECT_EQ(h, 0x80000000u + static_cast<uint32_t>(v) * 0x100000u + k);
    int value = -1;
    db_retrieve_value(h, &value);
    EXPECT_EQ(value, 10 * v);
    EXPECT_EQ(db_value_by_name(direct_, v), h);
  }
  std::string err = uik_stderr_of([&] { EXPECT_EQ(db_add_value(direct_, 1, DB_TYPE_INT32, nullptr, 0), DB_HANDLE_ERROR); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_add_value - value name (1) already exists on key '/direct'\n");
  // A number past the next position would never resolve: refused.
  err = uik_stderr_of([&] { EXPECT_EQ(db_add_value(direct_, 5, DB_TYPE_INT32, nullptr, 0), DB_HANDLE_ERROR); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_add_value - value name (5) out of order on key '/direct'\n");
  // Neither refused add left anything behind.
  EXPECT_EQ(db_num_values(direct_), 3);
  // Builds a handle by hand for position 4 on a key holding three values. Such a handle is well
  // formed, so the range has to be checked when it is used.
  err = uik_stderr_of([&] { EXPECT_EQ(db_retrieve_value(0x80000000u + 4 * 0x100000u + k, nullptr), nullptr); });
  EXPECT_NE(err.find("index 4 out of range (3) in direct keyclass"), std::string::npos) << err;
  // Only the last value can go: the others are named by their positions.
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(db_del_value(direct_, 0), 0); }).empty(), false);
  EXPECT_EQ(db_del_value(direct_, 2), 1);
  // With the last value gone, position 2 is the next one again and can be filled with another
  // type.
  EXPECT_NE(db_add_value(direct_, 2, DB_TYPE_ASCII, "again", 0), DB_HANDLE_ERROR);
  // An Int1 through a classed handle uses the whole byte.
  const DBHandle flag = db_add_value(direct_, 3, DB_TYPE_INT1, uik_int(1), 0);
  int on = -1;
  db_retrieve_value(flag, &on);
  EXPECT_EQ(on, 1);
  // Null data is accepted for an Int1 and stores 0.
  db_modify_value(flag, nullptr, 0);
  db_retrieve_value(flag, &on);
  EXPECT_EQ(on, 0);
}

TEST_F(DbValues, EmptyTextsStayNullAndReadEmpty) {
  const DBHandle v = db_add_value(plain_, 1, DB_TYPE_ASCII, "", 0);
  const DBHandle w = db_add_value(plain_, 2, DB_TYPE_WCHAR, u"", 0);
  for (DBHandle h : {v, w}) {
    // Starts as a non-null pointer that must never be read, so an out parameter left unwritten
    // could not pass for a valid text.
    const void* text = reinterpret_cast<const void*>(1);
    // The call answers in two ways: it returns the address of the stored slot, and it writes a
    // readable pointer through the second argument. For an empty text the slot holds null, but the
    // caller receives a pointer to an empty string and need not test for null.
    void* const* slot = static_cast<void* const*>(db_retrieve_value(h, &text));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*static_cast<const char*>(text), 0);
  }
  // Writing "" into an empty slot keeps it null; into a buffer keeps the buffer.
  EXPECT_EQ(db_modify_value(v, "", 0), 1);
  EXPECT_EQ(*static_cast<void* const*>(db_retrieve_value(v, nullptr)), nullptr);
  db_modify_value(v, "some text", 0);
  // The buffer's address is kept to show that it is reused. "short" fits in the room made for
  // "some text", even after the empty write between them. The longer text of 36 characters may
  // need a new buffer, so only its contents are checked.
  void* const buffer = *static_cast<void* const*>(db_retrieve_value(v, nullptr));
  db_modify_value(v, "", 0);
  EXPECT_EQ(*static_cast<void* const*>(db_retrieve_value(v, nullptr)), buffer);
  db_modify_value(v, "short", 0);
  EXPECT_EQ(*static_cast<void* const*>(db_retrieve_value(v, nullptr)), buffer);
  db_modify_value(v, "a text longer than the first one was", 0);
  char out[64];
  db_inquire_value(v, out, 0);
  EXPECT_STREQ(out, "a text longer than the first one was");
}

TEST_F(DbValues, RetrievingWithInformation) {
  db_add_value(plain_, 1, DB_TYPE_INT_ARRAY, nullptr, 0);
  const int three[] = {4, 5, 6};
  db_add_value(plain_, 2, DB_TYPE_INT_ARRAY, three, 3);
  db_add_value(plain_, 3, DB_TYPE_INT16, uik_int(-2), 0);
  const struct {
    int number;
    int code;
    int size;
    int count;
    // An empty array and a scalar both report a count of 0 here, so the code is what tells them
    // apart: 0x101 for the array, 8 for the Int16. The size is that of one element as stored, 2
    // for the Int16 although it is read as an int.
    bool null_out;
  } rows[] = {{1, 0x101, 4, 0, true}, {2, 0x101, 4, 3, false}, {3, 8, 2, 0, false}};
  for (const auto& row : rows) {
    void* out = reinterpret_cast<void*>(1);
    int code = 0, size = 0, count = -1;
    // This call returns 0 for success and the error handle for failure, unlike the calls that
    // return 1 for success and 0 for failure.
    EXPECT_EQ(db_retrieve_value_and_info(plain_, row.number, &out, &code, &size, &count), 0);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(size, row.size);
    EXPECT_EQ(count, row.count);
    // For the scalar, out receives the number -2 and not an address. It only has to be nonzero.
    EXPECT_EQ(out == nullptr, row.null_out) << row.number;
  }
  const std::string err = uik_stderr_of([&] {
    EXPECT_EQ(db_retrieve_value_and_info(plain_, 9, nullptr, nullptr, nullptr, nullptr),
              static_cast<int>(DB_HANDLE_ERROR));
  });
  // A missing value is reported at the INFO level here, where the other calls in these tests
  // report an ERROR.
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-INFO, DB: db_retrieve_value_and_info - Could not find value number [9]\n");
  int code = 0, size = 0, count = 0;
  EXPECT_NE(db_value_by_name_and_get_tsc(plain_, 2, &code, &size, &count), DB_HANDLE_ERROR);
  EXPECT_EQ(count, 3);
  int got = 0;
  EXPECT_NE(db_value_by_name_get_tscv(plain_, 3, &got, &code, &size, &count), DB_HANDLE_ERROR);
  EXPECT_EQ(got, -2);
  // For the same kind of scalar this call reports a count of 1, while db_retrieve_value_and_info
  // gives 0. Callers cannot swap one for the other if they use the count.
  EXPECT_EQ(count, 1);
}

TEST_F(DbValues, ModifyingChecksItsArguments) {
  const int four[] = {1, 2, 3, 4};
  const DBHandle arr = db_add_value(plain_, 1, DB_TYPE_INT_ARRAY, four, 4);
  const DBHandle i32 = db_add_value(plain_, 2, DB_TYPE_INT32, uik_int(9), 0);
  const DBHandle f = db_add_value(plain_, 3, DB_TYPE_FLOAT, nullptr, 0);
  // Null data means zero for an integer but is refused for a float, which needs an address to read
  // from. The array has four elements, so index 3 is the last good one and 4 the first bad one. A
  // row without a message must succeed silently.
  const struct {
    DBHandle value;
    const void* data;
    int index;
    int result;
    const char* message;
  } rows[] = {
      {arr, uik_int(7), -1, 0, "DB: db_modify_value - Bad array index given (-1)"},
      {arr, uik_int(7), 4, 0, "DB: db_modify_value - Bad array index given (4)"},
      {arr, uik_int(7), 3, 1, nullptr},
      {i32, nullptr, 0, 1, nullptr},
      {f, nullptr, 0, 0, "DB: db_modify_value - NULL pointer given as address for data"},
      {DB_HANDLE_ERROR, uik_int(1), 0, 0, "DB: db_modify_value - vh is not a value handle (80000001)"},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_modify_value(row.value, row.data, row.index), row.result); });
    EXPECT_EQ(err, row.message != nullptr ? std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n" : "");
  }
  // Confirms the two rows that succeeded: the fourth element became 7, and the Int32 went from 9
  // to 0.
  int got = -1;
  db_inquire_value(arr, &got, 3);
  EXPECT_EQ(got, 7);
  db_retrieve_value(i32, &got);
  EXPECT_EQ(got, 0);
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_modify_value_by_name(plain_, 0x2A, uik_int(1), 0), 0); });
  // The number appears in hexadecimal in this message, so 0x2A shows as 2a.
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_modify_value_by_name - Value given does not exist [%X2a]\n");
}

TEST_F(DbValues, AppendingGivenTextsStoresEachOneAsGiven) {
  const std::string long_text(300, 'x');
  const char* first[] = {"a"};
  // A null entry is kept as null and must not end the list, since the long text after it has to
  // arrive. At 300 characters, it also shows that the length of one text does not limit another.
  const char* more[] = {"bb", nullptr, long_text.c_str()};
  const DBHandle narrow = db_add_value(plain_, 1, DB_TYPE_ASCII_ARRAY, first, 1);
  ASSERT_EQ(db_append_to_value_array(narrow, more, 3), 1);
  char** texts = nullptr;
  db_retrieve_value(narrow, &texts);
  ASSERT_NE(texts, nullptr);
  EXPECT_STREQ(texts[0], "a");
  EXPECT_STREQ(texts[1], "bb");
  EXPECT_EQ(texts[2], nullptr);
  EXPECT_EQ(texts[3], long_text);
  const char16_t* wide_more[] = {u"w", nullptr};
  // Starts with no elements at all, so the append has to create the array and not just extend it.
  const DBHandle wide = db_add_value(plain_, 2, DB_TYPE_WCHAR_ARRAY, nullptr, 0);
  ASSERT_EQ(db_append_to_value_array(wide, wide_more, 2), 1);
  char16_t** wides = nullptr;
  db_retrieve_value(wide, &wides);
  ASSERT_NE(wides, nullptr);
  EXPECT_EQ(std::u16string(wides[0]), u"w");
  EXPECT_EQ(wides[1], nullptr);
}

TEST_F(DbValues, AppendingGivesEmptyTextsInsertingGivesNullOnes) {
  const DBHandle appended = db_add_value(plain_, 1, DB_TYPE_ASCII_ARRAY, nullptr, 0);
  const DBHandle inserted = db_add_value(plain_, 2, DB_TYPE_ASCII_ARRAY, nullptr, 0);
  // Without data, both calls add two elements but fill them differently: appending stores empty
  // strings, inserting stores nulls. Code that walks the raw array sees the difference, while a
  // read by copy gives "" for both.
  ASSERT_EQ(db_append_to_value_array(appended, nullptr, 2), 1);
  ASSERT_EQ(db_insert_into_value_array(inserted, nullptr, 2, 0), 1);
  const struct {
    DBHandle value;
    bool null_elements;
  } rows[] = {{appended, false}, {inserted, true}};
  for (const auto& row : rows) {
    char** elements = nullptr;
    db_retrieve_value(row.value, &elements);
    ASSERT_NE(elements, nullptr);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(elements[i] == nullptr, row.null_elements);
      char out[8] = "x";
      ASSERT_NE(db_inquire_value(row.value, out, i), nullptr);
      EXPECT_STREQ(out, "");
    }
  }
  const char* more[] = {"c", "d"};
  // Inserting two texts at index 1 puts them between the two nulls, giving null, "c", "d", null.
  ASSERT_EQ(db_insert_into_value_array(inserted, more, 2, 1), 1);
  const char* got[4] = {};
  EXPECT_EQ(db_inquire_values(inserted, got, 3, sizeof(char*), 4), 0);
  EXPECT_STREQ(got[0], "");
  EXPECT_STREQ(got[1], "c");
  EXPECT_STREQ(got[2], "d");
  EXPECT_STREQ(got[3], "");
  // The texts delivered into got belong to the caller, including the empty ones that stand for
  // null elements, so all four are freed.
  for (const char* g : got) freemem(const_cast<char*>(g));
}

TEST_F(DbValues, ArraysGrowShrinkAndRefuseBadRanges) {
  const int four[] = {10, 20, 30, 40};
  const DBHandle arr = db_add_value(plain_, 1, DB_TYPE_INT_ARRAY, four, 4);
  const DBHandle scalar = db_add_value(plain_, 2, DB_TYPE_INT32, uik_int(1), 0);
  // The lambdas capture nothing and so convert to plain function pointers, which lets calls with
  // different arguments share one table.
  const struct {
    int (*call)(DBHandle);
    DBHandle value;
    const char* message;
  } rows[] = {
      {[](DBHandle v) { return db_remove_from_value_array(v, 2, 3); }, arr,
       "DB: db_remove_from_value_array - Invalid array index given (2)"},
      {[](DBHandle v) { return db_remove_from_value_array(v, -1, 1); }, arr,
       "DB: db_remove_from_value_array - Invalid array index given (-1)"},
      {[](DBHandle v) { return db_remove_from_value_array(v, 0, 0); }, arr,
       "DB: db_remove_from_value_array - Invalid number of elements given (0)"},
      {[](DBHandle v) { return db_append_to_value_array(v, nullptr, -2); }, arr,
       "DB: db_append_value_to_array - Invalid number of elements given (-2)"},
      {[](DBHandle v) { return db_append_to_value_array(v, nullptr, 1); }, scalar,
       "DB: db_append_value_to_array - value_handle is not an array"},
      {[](DBHandle v) { return db_insert_into_value_array(v, nullptr, 1, 0); }, scalar,
       "DB: db_insert_into_value_array - value_handle is not an array"},
      {[](DBHandle v) { return db_modify_value_array(v, nullptr, 1); }, scalar,
       "DB: db_modify_value_array - value_handle is not an array"},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(row.call(row.value), 0); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
  }
  // Asks for the count on each call, so the same helper shows the array at whatever length it has
  // by then.
  const auto contents = [arr] {
    int count = 0;
    db_value_info_count(arr, &count);
    std::string s;
    for (int i = 0; i < count; ++i) {
      int v = 0;
      db_inquire_value(arr, &v, i);
      s += std::to_string(v) + ",";
    }
    return s;
  };
  // None of the refused calls above changed the array.
  EXPECT_EQ(contents(), "10,20,30,40,");
  // Takes the index first and then the number of elements: two from index 1 removes 20 and 30.
  EXPECT_EQ(db_remove_from_value_array(arr, 1, 2), 1);
  EXPECT_EQ(contents(), "10,40,");
  const int two[] = {1, 2};
  EXPECT_EQ(db_append_to_value_array(arr, two, 2), 1);
  // Here the number of elements comes before the index, the reverse of the removing call. The
  // array was 10,40,1,2 after the append, and the new pair shifts all of it along.
  EXPECT_EQ(db_insert_into_value_array(arr, two, 2, 0), 1);
  EXPECT_EQ(contents(), "1,2,10,40,1,2,");
  // Replaces the whole array and takes its new length from the last argument, so six elements
  // become the first three of the given four.
  EXPECT_EQ(db_modify_value_array(arr, four, 3), 1);
  EXPECT_EQ(contents(), "10,20,30,");
  EXPECT_EQ(db_modify_value_array_by_name(plain_, 1, nullptr, 0), 1);
  EXPECT_EQ(contents(), "");
}

TEST_F(DbValues, CopyingAKeyNodeCopiesItsValuesDeeply) {
  const char* texts[] = {"one", nullptr, "three"};
  const double d = -1.5;
  db_add_value(plain_, 4, DB_TYPE_ASCII_ARRAY, texts, 3);
  db_add_value(plain_, 1, DB_TYPE_WCHAR, u"wide", 0);
  db_add_value(plain_, 7, DB_TYPE_FLOAT, &d, 0);
  db_add_value(plain_, 9, DB_TYPE_INT1, uik_int(1), 0);
  db_add_subkey(plain_, "child", DB_STORAGE_PLAIN);
  const DBHandle copy = db_copy_node(DB_ROOT_KEY, "copy", DB_STORAGE_PLAIN, plain_);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  EXPECT_EQ(db_num_values(copy), 4);
  // Only the values of the node are copied, not the keys beneath it.
  EXPECT_EQ(db_num_subkeys(copy), 0);
  for (int i = 0; i < 4; ++i) {
    // Each pair starts with different numbers, so two lookups that wrote nothing would not compare
    // as equal.
    int a = -1, b = -2, ta = -1, tb = -2, ca = -1, cb = -2;
    db_value_info_name(db_value_by_index(plain_, i), &a);
    db_value_info_name(db_value_by_index(copy, i), &b);
    db_value_info_type(db_value_by_index(plain_, i), &ta);
    db_value_info_type(db_value_by_index(copy, i), &tb);
    db_value_info_count(db_value_by_index(plain_, i), &ca);
    db_value_info_count(db_value_by_index(copy, i), &cb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ta, tb);
    EXPECT_EQ(ca, cb);
  }
  char** original = nullptr;
  char** copied = nullptr;
  db_retrieve_value(db_value_by_name(plain_, 4), &original);
  db_retrieve_value(db_value_by_name(copy, 4), &copied);
  // Both the array and the texts in it must be separate. Sharing either would let a change or
  // deletion on one key reach the other.
  EXPECT_NE(original, copied);
  EXPECT_NE(original[0], copied[0]);
  EXPECT_STREQ(copied[0], "one");
  EXPECT_STREQ(copied[2], "three");
  const char16_t* wide = nullptr;
  db_retrieve_value(db_value_by_name(copy, 1), &wide);
  EXPECT_EQ(std::u16string(wide), u"wide");
  double back = 0;
  db_inquire_value_by_name(copy, 7, &back, 0);
  EXPECT_EQ(back, -1.5);
  int flag = 0;
  db_retrieve_value(db_value_by_name(copy, 9), &flag);
  EXPECT_EQ(flag, 1);
  // Changing the copy leaves the original alone.
  db_modify_value(db_value_by_name(copy, 4), "changed", 0);
  EXPECT_STREQ(original[0], "one");
  // A direct copy keeps the numbers as positions.
  const DBHandle d1 = db_add_value(direct_, 0, DB_TYPE_INT32, uik_int(3), 0);
  (void)d1;
  db_add_value(direct_, 1, DB_TYPE_ASCII, "x", 0);
  const DBHandle dcopy = db_copy_node(DB_ROOT_KEY, "dcopy", DB_STORAGE_DIRECT, direct_);
  const char* x = nullptr;
  db_retrieve_value(db_value_by_name(dcopy, 1), &x);
  EXPECT_STREQ(x, "x");
  // The copied value's handle follows from its position and the new key: 0x80100000 plus the low
  // twenty bits of the key handle.
  EXPECT_EQ(db_value_by_name(dcopy, 1), 0x80000000u + 0x100000u + (dcopy & 0xFFFFFu));
}

TEST_F(DbValues, CopyingOneValueResizesTheTarget) {
  const int five[] = {1, 2, 3, 4, 5};
  const int one[] = {9};
  const DBHandle source = db_add_value(plain_, 1, DB_TYPE_INT_ARRAY, five, 5);
  const DBHandle target = db_add_value(plain_, 2, DB_TYPE_INT_ARRAY, one, 1);
  // The target comes first and the source second. The target takes the source's length, growing
  // from one element to five here and shrinking back to one further down.
  EXPECT_EQ(db_copy_value(target, source), 1);
  int count = 0;
  db_value_info_count(target, &count);
  EXPECT_EQ(count, 5);
  int last = 0;
  db_inquire_value(target, &last, 4);
  EXPECT_EQ(last, 5);
  const DBHandle small = db_add_value(plain_, 3, DB_TYPE_INT_ARRAY, one, 1);
  EXPECT_EQ(db_copy_value(target, small), 1);
  db_value_info_count(target, &count);
  EXPECT_EQ(count, 1);
  const DBHandle ta = db_add_value(plain_, 4, DB_TYPE_ASCII, "from", 0);
  const DBHandle tb = db_add_value(plain_, 5, DB_TYPE_ASCII, "to", 0);
  EXPECT_EQ(db_copy_value(tb, ta), 1);
  char out[8];
  db_inquire_value(tb, out, 0);
  EXPECT_STREQ(out, "from");
}

TEST_F(DbValues, InquiryCopiesAndClearing) {
  const DBHandle text = db_add_value(plain_, 1, DB_TYPE_ASCII, "copy me", 0);
  char* copy = nullptr;
  // Gives the caller a separate copy of the text, to be released with freemem. The pointer from
  // db_retrieve_value below is the stored text itself and must not be freed.
  ASSERT_NE(db_inquire_value_copy(text, &copy, 0), nullptr);
  EXPECT_STREQ(copy, "copy me");
  const char* stored = nullptr;
  db_retrieve_value(text, &stored);
  EXPECT_NE(copy, stored);
  freemem(copy);
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_inquire_value_by_name(plain_, 5, nullptr, 0), nullptr); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_inquire_value_by_name - Value given does not exist [5]\n");
  // With no out parameter, the call still returns the address of the slot, which is what clearing
  // works on.
  void* slot = db_retrieve_value(text, nullptr);
  EXPECT_EQ(db_clear_scalar(3, slot), 1);
  EXPECT_EQ(*static_cast<void**>(slot), nullptr);
  DBHandle first = 7;
  int number = 0, code = 0, size = 0, count = 0;
  char name[36] = {};
  // No data but a size of 2 still makes two elements, as the count below shows.
  const DBHandle f = db_add_value(plain_, 6, DB_TYPE_FLOAT_ARRAY, nullptr, 2);
  EXPECT_EQ(db_value_info(f, &first, &number, name, &code, &size, &count), 1);
  EXPECT_EQ(first, DB_HANDLE_ERROR);
  EXPECT_EQ(number, 6);
  EXPECT_STREQ(name, "FloatArray");
  EXPECT_EQ(code, 0x102);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(count, 2);
  number = 0;
  // The call returns 1 even for a handle that names no value, so the -1 it writes is the only sign
  // of failure. Captured output is dropped because its wording is not under test.
  uik_stderr_of([&] { EXPECT_EQ(db_value_info_name(DB_HANDLE_ERROR, &number), 1); });
  EXPECT_EQ(number, -1);
}

// A value marked stale is computed by its function once, before the first
// read or write of its number on that key reaches it.
int g_refreshed = 0;
// Adds 7 to the present value, so the result tells how often it ran: from 1, one run gives 8 and
// two give 15. The counter goes up first, so a nested run would be counted too. Value number 3 is
// fixed here, and marks using this function must be on that number.
void refresh_to_seven(DBHandle key) {
  ++g_refreshed;
  // The function reads and writes the value itself without coming back.
  int now = 0;
  ASSERT_EQ(db_retrieve_value_and_info(key, 3, &now, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(db_modify_value_by_name(key, 3, uik_int(now + 7), 0), 1);
}

TEST_F(DbValues, AStaleValueIsComputedOnceWhenFirstReached) {
  ASSERT_NE(db_add_value(plain_, 3, DB_TYPE_INT32, uik_int(1), 0), DB_HANDLE_ERROR);
  ASSERT_NE(db_add_value(plain_, 4, DB_TYPE_INT32, uik_int(2), 0), DB_HANDLE_ERROR);
  const DBHandle other = db_add_subkey(DB_ROOT_KEY, "other", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(other, 3, DB_TYPE_INT32, uik_int(5), 0), DB_HANDLE_ERROR);
  // The counter is shared by the tests, so each one resets it before setting marks.
  g_refreshed = 0;
  db_mark_stale(plain_, 3, refresh_to_seven);
  db_mark_stale(plain_, 3, refresh_to_seven);  // one mark still
  // Other numbers and other keys leave it waiting.
  int out = 0;
  ASSERT_EQ(db_retrieve_value_and_info(plain_, 4, &out, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(db_retrieve_value_and_info(other, 3, &out, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_refreshed, 0);
  // Found by handle or read: computed once.
  const DBHandle v = db_value_by_name(plain_, 3);
  ASSERT_NE(v, DB_HANDLE_ERROR);
  EXPECT_EQ(g_refreshed, 1);
  ASSERT_EQ(db_retrieve_value_and_info(plain_, 3, &out, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(out, 8);
  EXPECT_EQ(g_refreshed, 1);
  // A write reaches it after the computation.
  db_mark_stale(plain_, 3, refresh_to_seven);
  // The function runs first and turns 8 into 15, then 100 replaces it. In the other order the
  // value would end as 107.
  ASSERT_EQ(db_modify_value_by_name(plain_, 3, uik_int(100), 0), 1);
  EXPECT_EQ(g_refreshed, 2);
  ASSERT_EQ(db_retrieve_value_and_info(plain_, 3, &out, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(out, 100);
  // Brought up to date on request; unmarked, nothing.
  db_mark_stale(plain_, 3, refresh_to_seven);
  // The first call runs the function and uses up the mark, so the second finds nothing to do.
  db_refresh_stale(plain_, 3);
  db_refresh_stale(plain_, 3);
  EXPECT_EQ(g_refreshed, 3);
}

TEST_F(DbValues, ADeletedKeysMarksGoWithIt) {
  const DBHandle gone = db_add_subkey(DB_ROOT_KEY, "gone", DB_STORAGE_PLAIN);
  const DBHandle child = db_add_subkey(gone, "child", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(child, 3, DB_TYPE_INT32, uik_int(1), 0), DB_HANDLE_ERROR);
  g_refreshed = 0;
  db_mark_stale(gone, 3, refresh_to_seven);
  // The child is marked as well but never deleted by name, so its mark has to go when the deletion
  // works down from its parent.
  db_mark_stale(child, 3, refresh_to_seven);
  ASSERT_EQ(db_del_key(gone), 1);
  // A new key may take the old handles: no function runs for it.
  const DBHandle again = db_add_subkey(DB_ROOT_KEY, "again", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(again, 3, DB_TYPE_INT32, uik_int(1), 0), DB_HANDLE_ERROR);
  const DBHandle inner = db_add_subkey(again, "inner", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(inner, 3, DB_TYPE_INT32, uik_int(1), 0), DB_HANDLE_ERROR);
  int out = 0;
  ASSERT_EQ(db_retrieve_value_and_info(again, 3, &out, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(db_retrieve_value_and_info(inner, 3, &out, nullptr, nullptr, nullptr), 0);
  // The old handles may now name the new keys, so asking through them would run any mark that had
  // outlived its key. The count of 0 also shows that deleting a marked key does not compute its
  // value.
  db_refresh_stale(gone, 3);
  db_refresh_stale(child, 3);
  EXPECT_EQ(g_refreshed, 0);
}

}  // namespace
