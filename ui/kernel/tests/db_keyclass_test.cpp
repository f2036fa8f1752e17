// Keyclasses: layouts made from a template key, keys of a keyclass, copies
// and values held by the parent key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "uik_test_support.h"
#include "uikernel/attr.h"
#include "uikernel/db_compiled.h"

namespace {

// Tests put a template under classes_, turn it into a keyclass with db_add_keyclass, which hands
// back the keyclass number in kc, and then check either the layout or the keys made from it.
class DbKeyclass : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    classes_ = db_add_subkey(DB_ROOT_KEY, "classes", DB_STORAGE_PLAIN);
  }
  struct Value {
    int number;
    int type;
  };
  // Values go in with null data and length 0. A test that needs contents sets them itself, on the
  // template before db_add_keyclass or later on a key of the keyclass.
  DBHandle make_template(const char* name, const std::vector<Value>& values) {
    const DBHandle t = db_add_subkey(classes_, name, DB_STORAGE_PLAIN);
    for (const Value& v : values) db_add_value(t, v.number, v.type, nullptr, 0);
    return t;
  }
  // EXPECT_EQ is used because googletest's fatal ASSERT macros need a function returning void. If
  // the call fails, the test is marked failed and goes on with l, which was zeroed first.
  static db_keyclass_layout layout(int keyclass) {
    db_keyclass_layout l{};
    EXPECT_EQ(db_keyclass_info(keyclass, &l), 1);
    return l;
  }
  DBHandle classes_ = 0;
};

// The float and the wide text take 8 bytes each (0 and 8), the Int32 takes 4 (16), the Int16s 2
// each (20, 22) and the Int8s 1 each (24, 25), so the flags begin at byte 26. Within one type the
// lower number goes first: 21 before 70, though 70 was added earlier.
TEST_F(DbKeyclass, ValuesAreLaidOutWidestFirstWithFlagsInBits) {
  const DBHandle t = make_template("t", {{3, DB_TYPE_INT1},
                                         {453, DB_TYPE_INT8},
                                         {70, DB_TYPE_INT16},
                                         {146, DB_TYPE_INT32},
                                         {5, DB_TYPE_INT1},
                                         {2, DB_TYPE_WCHAR},
                                         {21, DB_TYPE_INT16},
                                         {10, DB_TYPE_INT8},
                                         {309, DB_TYPE_FLOAT}});
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(t, &kc), 1);
  EXPECT_EQ(kc, 0);
  const db_keyclass_layout l = layout(kc);
  EXPECT_EQ(std::vector<uint16_t>(l.values, l.values + l.value_count),
            (std::vector<uint16_t>{309, 2, 146, 21, 70, 10, 453, 3, 5}));
  const struct {
    int number;
    uint16_t offset;
  } rows[] = {{309, 0}, {2, 8}, {146, 16}, {21, 20}, {70, 22}, {10, 24}, {453, 25}, {3, 0x0001}, {5, 0x0002}};
  // A flag's entry is no plain byte offset: the low byte is the bit's mask and the high byte
  // counts bytes from bit_area. Value 5 with 0x0002 is thus the second bit of byte 26.
  for (const auto& row : rows) EXPECT_EQ(l.offsets[row.number], row.offset) << row.number;
  EXPECT_EQ(l.bit_area, 26);
  EXPECT_EQ(l.data_size, 27);
  // The tables are indexed by value number, so number 4, which the template lacks, needs a mark.
  // Offset 0 and type 0 are real entries and can't serve.
  EXPECT_EQ(l.offsets[4], 0xFFFF);
  EXPECT_EQ(l.types[4], -1);
  EXPECT_EQ(l.types[2], DB_TYPE_WCHAR);
}

// Eight flags use up the masks 0x01 to 0x80 of byte 0. The ninth starts again with mask 0x01 in
// byte 1, hence 0x0101. With nothing wider in front, bit_area is 0.
TEST_F(DbKeyclass, NineFlagsSpillIntoASecondByte) {
  std::vector<Value> flags;
  for (int n = 1; n <= 9; ++n) flags.push_back({n, DB_TYPE_INT1});
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(make_template("flags", flags), &kc), 1);
  const db_keyclass_layout l = layout(kc);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(l.offsets[n], 1u << (n - 1)) << n;
  EXPECT_EQ(l.offsets[9], 0x0101);
  EXPECT_EQ(l.bit_area, 0);
  EXPECT_EQ(l.data_size, 2);
  // Without flags the block is still one byte longer than its values.
  ASSERT_EQ(db_add_keyclass(make_template("plain", {{1, DB_TYPE_INT32}, {2, DB_TYPE_INT16}, {3, DB_TYPE_INT_ARRAY}}), &kc), 1);
  EXPECT_EQ(kc, 1);
  const db_keyclass_layout p = layout(kc);
  EXPECT_EQ(p.offsets[3], 0);  // arrays hold a pointer: 8 bytes, before the Int32
  EXPECT_EQ(p.offsets[1], 8);
  EXPECT_EQ(p.offsets[2], 12);
  // 8 for the array's pointer, 4 for the Int32 and 2 for the Int16 make 14, and the extra byte
  // makes 15.
  EXPECT_EQ(p.data_size, 15);
}

// The key keeps its handle and contents while its values move into a keyclass block. Handles of
// the single values do not survive that, so they must be looked up again by number.
TEST_F(DbKeyclass, TheTemplateBecomesAKeyOfItsKeyclass) {
  const DBHandle t = db_add_subkey(classes_, "button", DB_STORAGE_PLAIN);
  const int ints[] = {4, 5};
  const DBHandle old_text = db_add_value(t, 7, DB_TYPE_ASCII, "label", 0);
  const DBHandle old_array = db_add_value(t, 8, DB_TYPE_INT_ARRAY, ints, 2);
  db_add_value(t, 9, DB_TYPE_INT1, uik_int(1), 0);
  db_add_value(t, 10, DB_TYPE_INT1, nullptr, 0);
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(t, &kc), 1);
  EXPECT_EQ(db_key_is_valid(t), 1);
  EXPECT_EQ(db_num_values(t), 4);
  EXPECT_EQ(child_names(classes_), "button");  // the working copy is gone
  // The old value handles are free entries now.
  for (DBHandle old : {old_text, old_array}) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_retrieve_value(old, nullptr), nullptr); });
    EXPECT_NE(err.find("vh is not a value handle"), std::string::npos) << err;
  }
  const char* text = nullptr;
  const DBHandle classed = db_value_by_name(t, 7);
  // A classed value's handle is built from the top bit, the value number from bit 20 up and the
  // key's index in the low 20 bits: 0x80700000 + t for value 7.
  EXPECT_EQ(classed, 0x80000000u + 7 * 0x100000u + t);
  db_retrieve_value(classed, &text);
  EXPECT_STREQ(text, "label");
  int element = 0;
  db_inquire_value_by_name(t, 8, &element, 1);
  EXPECT_EQ(element, 5);
  // Starting at -1 keeps a read that writes nothing from passing as a flag that is off. Value 10
  // was added with null data and reads 0.
  int on = -1;
  db_retrieve_value(db_value_by_name(t, 9), &on);
  EXPECT_EQ(on, 1);
  db_retrieve_value(db_value_by_name(t, 10), &on);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(db_value_by_name(t, 11), DB_HANDLE_ERROR);
  // A key that already belongs to a keyclass can't serve as a template again.
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_add_keyclass(t, &kc), 0); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_add_keyclass - key " + [&] {
    char h[9];
    std::snprintf(h, sizeof h, "%08x", t);
    return std::string(h);
  }() + " is a member of keyclass 0\n");
  EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(db_del_value(t, 7), 0); }),
            "%UIMSG-UI-INTERNAL-ERROR, DB: db_del_value - illegal for classed key\n");
}

// The key has all four values as soon as it is made, before one of them is set.
TEST_F(DbKeyclass, KeysOfAKeyclassHoldEveryListedValue) {
  const DBHandle t = make_template("t", {{1, DB_TYPE_INT32}, {2, DB_TYPE_ASCII}, {3, DB_TYPE_INT1}, {4, DB_TYPE_INT1}});
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(t, &kc), 1);
  const DBHandle k = db_add_subkey(DB_ROOT_KEY, "instance", kc);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  EXPECT_EQ(db_num_values(k), 4);
  int n = -1;
  db_value_info_name(db_value_by_index(k, 0), &n);
  EXPECT_EQ(n, 2);  // the text comes first in the layout
  // On a classed key db_add_value sets the listed value and returns its classed handle. The mask
  // drops any generation bits of k, since those places hold the value number here.
  EXPECT_EQ(db_add_value(k, 2, DB_TYPE_ASCII, "made", 0), 0x80000000u + 2 * 0x100000u + (k & 0xFFFFFu));
  EXPECT_EQ(db_modify_value_by_name(k, 3, uik_int(1), 0), 1);
  EXPECT_EQ(db_modify_value_by_name(k, 1, uik_int(-8), 0), 1);
  int on3 = -1, on4 = -1, i = 0;
  db_retrieve_value(db_value_by_name(k, 3), &on3);
  db_retrieve_value(db_value_by_name(k, 4), &on4);
  db_retrieve_value(db_value_by_name(k, 1), &i);
  EXPECT_EQ(on3, 1);
  EXPECT_EQ(on4, 0);  // a flag beside it in the same byte stays off
  EXPECT_EQ(i, -8);
  const struct {
    int number;
    int type;
    const char* message;
  } rows[] = {
      {9, DB_TYPE_INT32, "DB: db_add_value - can't add value 9 to keyclass 0"},
      {1, DB_TYPE_ASCII, "DB: db_add_value - value 1 of keyclass 0 is of type 0, not 2"},
  };
  // Number 9 is not in the layout, and number 1 is there as an Int32 (type 0), so ASCII (type 2)
  // is refused.
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_add_value(k, row.number, row.type, nullptr, 0), DB_HANDLE_ERROR); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
  }
  // A plain copy of a keyclass key, and a keyclass copy of it.
  const DBHandle plain = db_copy_node(DB_ROOT_KEY, "plain", DB_STORAGE_PLAIN, k);
  ASSERT_EQ(db_num_values(plain), 4);
  for (int at = 0; at < 4; ++at) {
    int number = -1;
    db_value_info_name(db_value_by_index(plain, at), &number);
    EXPECT_EQ(number, at + 1) << "a plain key holds its values by number, not in the layout's order";
  }
  const char* text = nullptr;
  db_retrieve_value(db_value_by_name(plain, 2), &text);
  EXPECT_STREQ(text, "made");
  const DBHandle again = db_copy(DB_ROOT_KEY, "again", k);
  db_retrieve_value(db_value_by_name(again, 3), &on3);
  EXPECT_EQ(on3, 1);
  db_del_key(k);
}

// A shared value is looked for upwards until a key holds it itself: inner goes to part, and part
// to owner. Reads and writes take the same way.
TEST_F(DbKeyclass, SharedValuesLiveOnTheParent) {
  const DBHandle t = make_template("t", {{3, DB_TYPE_INT32}, {146, DB_TYPE_INT32}});
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(t, &kc), 1);
  // Marking a value shared changes the keyclass in place, so it is done on a duplicate and kc
  // keeps its layout.
  const int shared = db_dup_keyclass(kc);
  EXPECT_EQ(shared, 1);
  const int three[] = {3};
  EXPECT_EQ(db_set_keyclass_shared(shared, 1, three), 1);
  // The original keyclass is untouched.
  EXPECT_EQ(layout(kc).offsets[3], 0);
  // Sharing closes no gap: 146 stays behind the four bytes of value 3. 0xFFFE means held by the
  // parent, as against 0xFFFF for a number the keyclass lacks.
  EXPECT_EQ(layout(shared).offsets[146], 4);
  EXPECT_EQ(layout(shared).offsets[3], 0xFFFE);

  const struct {
    const char* name;
    int parent_storage;  // -1 plain parent, else the keyclass of the parent
  } parents[] = {{"under a plain key", DB_STORAGE_PLAIN}, {"under a key of the keyclass", 0}};
  for (const auto& row : parents) {
    const int parent_storage = row.parent_storage == 0 ? kc : row.parent_storage;
    const DBHandle owner = db_add_subkey(DB_ROOT_KEY, "owner", parent_storage);
    // A plain owner has no value 3 until it is added, while a classed one has had it since it was
    // made.
    if (parent_storage == DB_STORAGE_PLAIN) {
      db_add_value(owner, 3, DB_TYPE_INT32, uik_int(77), 0);
    } else {
      db_modify_value_by_name(owner, 3, uik_int(77), 0);
    }
    const DBHandle part = db_add_subkey(owner, "part", shared);
    const DBHandle inner = db_add_subkey(part, "inner", shared);
    for (DBHandle k : {part, inner}) {
      int got = 0;
      db_inquire_value_by_name(k, 3, &got, 0);
      EXPECT_EQ(got, 77) << row.name;
      EXPECT_EQ(db_value_on_parent(k, 3), 1);
      EXPECT_EQ(db_value_on_parent(k, 146), 0);
    }
    EXPECT_EQ(db_modify_value_by_name(inner, 3, uik_int(5), 0), 1);
    int got = 0;
    db_inquire_value_by_name(owner, 3, &got, 0);
    EXPECT_EQ(got, 5) << row.name;
    // The part's own values stay its own.
    db_modify_value_by_name(part, 146, uik_int(1), 0);
    // 146 is not shared, so inner reads its own unset 0 and not the 1 just set on part.
    db_inquire_value_by_name(inner, 146, &got, 0);
    EXPECT_EQ(got, 0);
    db_del_key(owner);
  }
  EXPECT_EQ(db_value_on_parent(t, 3), 0);
  // The statistics read a shared value where the value operations read it,
  // and tell of one that the parent lacks.
  const DBHandle bare = db_add_subkey(DB_ROOT_KEY, "bare", DB_STORAGE_PLAIN);
  // Making the part succeeds although bare has no value 3; the lack is reported once the
  // statistics look for it.
  ASSERT_NE(db_add_subkey(bare, "part", shared), DB_HANDLE_ERROR);
  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  const std::string err = uik_stderr_of([&] { db_dbug_print_statistics(out, "/bare"); });
  // open_memstream settles text and length when the stream is closed, so the copy is taken after
  // that. The buffer is the caller's to free.
  std::fclose(out);
  const std::string printed(text, length);
  std::free(text);
  EXPECT_NE(err.find("DB: db_dbug_get_key_attr_size - can't find key for classed value handle ("), std::string::npos)
      << err;
  EXPECT_NE(printed.find("(146)"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("(3)"), std::string::npos) << printed;
  db_del_key(bare);
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(db_dup_keyclass(7), -1); }),
            "%UIMSG-UI-INTERNAL-ERROR, DB: db_dup_keyclass - invalid keyclass 7\n");
}

// The readers' short cut through a keyclass block answers as the general
// road does: a value marked stale is computed before it is read, and a
// number the key lacks gives the fallback.
int g_computed = 0;
// Reads the stored number and writes it back seven higher, so its result tells how often it ran.
// The read and write in here do not start it again.
void add_seven(DBHandle key) {
  ++g_computed;
  int now = 0;
  db_inquire_value_by_name(key, 146, &now, 0);
  db_modify_value_by_name(key, 146, uik_int(now + 7), 0);
}

TEST_F(DbKeyclass, IntegersReadFromTheBlockAreUpToDate) {
  const DBHandle t = make_template(
      "t", {{146, DB_TYPE_INT32}, {70, DB_TYPE_INT16}, {10, DB_TYPE_INT8}, {3, DB_TYPE_INT1}, {2, DB_TYPE_WCHAR}});
  int kc = -1;
  ASSERT_EQ(db_add_keyclass(t, &kc), 1);
  const DBHandle k = db_add_subkey(DB_ROOT_KEY, "instance", kc);
  ASSERT_NE(k, DB_HANDLE_ERROR);
  const struct {
    int number;
    int value;
  } values[] = {{146, 5}, {70, -300}, {10, -4}, {3, 1}};
  // -300 and -4 come back right only if the narrow integers are read with their sign; unsigned
  // they would be 65236 and 252.
  for (const auto& v : values) ASSERT_EQ(db_modify_value_by_name(k, v.number, uik_int(v.value), 0), 1) << v.number;
  for (const auto& v : values) {
    EXPECT_EQ(_ui_attr_retrieve_int(k, v.number), v.value) << v.number;
    EXPECT_EQ(_ui_attr_retrieve_int_or(k, v.number, 99), v.value) << v.number;
  }
  const struct {
    DBHandle key;
    // A number outside the keyclass, number 0 and a handle that is no key all give the fallback
    // without a message.
    int number;
  } absent[] = {{k, 11}, {k, 0}, {DB_HANDLE_ERROR, 146}};
  for (const auto& a : absent) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_attr_retrieve_int_or(a.key, a.number, 99), 99); });
    EXPECT_EQ(err, "") << a.number;
  }
  g_computed = 0;
  db_mark_stale(k, 146, add_seven);
  EXPECT_EQ(_ui_attr_retrieve_int(k, 146), 12);
  // The first read used up the mark. Had the second computed again, it would give 19.
  EXPECT_EQ(_ui_attr_retrieve_int(k, 146), 12);
  db_mark_stale(k, 146, add_seven);
  // 12 is stored by now, so the result is 12 + 7. The fallback is for absent values, not for stale
  // ones.
  EXPECT_EQ(_ui_attr_retrieve_int_or(k, 146, 99), 19);
  EXPECT_EQ(g_computed, 2);
  db_del_key(k);
}

}  // namespace
