// The attribute table, its run-time form, and reading and writing
// component attributes by id.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "rtlcore/xar.h"
#include "uik_component.h"

namespace {

// Checks the attribute layer by round trips: fixed rows are compared with the run-time table, and
// values written on a component key are read back through the other calls. Reads come in two
// kinds, retrieve handing out the stored memory and inquire a copy that _ui_attr_free releases.
// Errors are judged by the return value, often together with the text that uik_stderr_of collects.
// The database tests take comp_, ui_, device_ and keyclass_ from the inherited fixture and change
// that database freely, in one case ending and starting it again.
std::string lowered(const char* text) {
  std::string s = text;
  // std::tolower is defined only for EOF and values that fit an unsigned char, so a plain char
  // that is negative must be cast first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- The table ----------------------------------------------------------------------

TEST(AttrTable, EveryRowHasAUniqueIdAndNameInTheGlobalRanges) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  std::set<int> ids;
  std::set<std::string> names;
  int per_type[DB_TYPE_COUNT] = {};
  for (int i = 0; i < UI_ATTR_TABLE_ROWS; ++i) {
    const ui_attr_row& row = rows[i];
    // The ids lie in two blocks with a gap from 559 to 735; ids from 560 on in that gap still have
    // a type at run time, but an empty name and no row here.
    EXPECT_TRUE((row.id >= 1 && row.id <= 558) || (row.id >= 736 && row.id <= 760)) << row.id;
    EXPECT_TRUE(row.id != 84 && row.id != 93 && row.id != 757) << row.id;
    // These two checks must be fatal: the type indexes per_type just below, and a bad one would
    // write outside the array.
    ASSERT_GE(row.type, 0);
    ASSERT_LT(row.type, DB_TYPE_COUNT);
    ++per_type[row.type];
    ASSERT_NE(row.name, nullptr);
    EXPECT_GT(std::strlen(row.name), 0u) << row.id;
    // insert() reports in .second whether the element was new, so a repeated id fails here at its
    // own row and not just in the total.
    EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id;
    // Names are folded to lower case before the comparison, so two rows whose names differ in case
    // alone count as duplicates.
    EXPECT_TRUE(names.insert(lowered(row.name)).second) << "name " << row.name;
  }
  // 1 to 558 and 736 to 760 less the three unused ids.
  EXPECT_EQ(ids.size(), 558u + 25u - 3u);
  // Rows per type number. The counts add up to 580, the same as 558 + 25 - 3 above, so adding a
  // row means changing one count here and, for a new id, the total too.
  const int expected[DB_TYPE_COUNT] = {93, 7, 71, 14, 25, 25, 1, 29, 12, 8, 146, 70, 74, 5};
  for (int t = 0; t < DB_TYPE_COUNT; ++t) EXPECT_EQ(per_type[t], expected[t]) << "type " << t;
}

class AttrDb : public UikComponentTest {};

TEST_F(AttrDb, TheRuntimeTableGivesTypesCodesAndNames) {
  // The rows cover three outcomes: a named attribute, an id with neither code nor name (84, 93,
  // 757, 559), and an id with a type but an empty name. The middle group still returns 0 from the
  // lookups. Type 0 alone does not mark such an id, because it is also the type number of 93 table
  // rows; the code 0 or the null name does.
  const struct {
    int id;
    int type;
    // In these rows an array's code is its element's code plus 0x100: FLOAT is 2 and FLOAT_ARRAY
    // 0x102, WCHAR 4 and WCHAR_ARRAY 0x104.
    int code;
    const char* name;  // null: no name
  } rows[] = {
      {3, DB_TYPE_INT1, 6, "Visible"},       {68, DB_TYPE_WCHAR_ARRAY, 0x104, "Labels"},
      {752, DB_TYPE_VOID, 5, "Layout"},      {551, DB_TYPE_INT8, 7, "_ClassId"},
      {309, DB_TYPE_FLOAT, 2, "FontSize"},   {243, DB_TYPE_INT1_ARRAY, 0x106, "GroupStates"},
      {84, 0, 0, nullptr},                   {93, 0, 0, nullptr},
      {757, 0, 0, nullptr},                  {559, 0, 0, nullptr},
      {560, DB_TYPE_INT1, 6, ""},            {591, DB_TYPE_INT32, 1, ""},
      {600, DB_TYPE_FLOAT, 2, ""},           {608, DB_TYPE_ASCII, 3, ""},
      {639, DB_TYPE_WCHAR, 4, ""},           {655, DB_TYPE_VOID, 5, ""},
      {656, DB_TYPE_INT_ARRAY, 0x101, ""},   {687, DB_TYPE_FLOAT_ARRAY, 0x102, ""},
      {688, DB_TYPE_ASCII_ARRAY, 0x103, ""}, {719, DB_TYPE_WCHAR_ARRAY, 0x104, ""},
      {735, DB_TYPE_VOID_ARRAY, 0x105, ""},  {761, DB_TYPE_INT32, 1, ""},
      {765, DB_TYPE_INT32, 1, ""},           {768, DB_TYPE_INT32, 1, ""},
  };
  for (const auto& row : rows) {
    // -2 is neither an expected answer nor the failure result, so a lookup that returns 0 without
    // writing its output is caught.
    int code = -2, type = -2;
    EXPECT_EQ(_ui_krn_attr_data_type(row.id, &code), 0) << row.id;
    EXPECT_EQ(code, row.code) << row.id;
    EXPECT_EQ(_ui_krn_attr_type_number(row.id, &type), 0) << row.id;
    EXPECT_EQ(type, row.type) << row.id;
    if (row.name == nullptr) {
      EXPECT_EQ(_ui_krn_attr_name(comp_, row.id), nullptr) << row.id;
    } else {
      EXPECT_STREQ(_ui_krn_attr_name(comp_, row.id), row.name) << row.id;
    }
  }
  // Every table row reads back through the run-time table.
  const ui_attr_row* table = _ui_attr_table_rows();
  for (int i = 0; i < UI_ATTR_TABLE_ROWS; ++i) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(table[i].id, &type), 0);
    EXPECT_EQ(type, table[i].type) << table[i].id;
    // No component is passed: the name of a table attribute does not depend on one.
    EXPECT_STREQ(_ui_krn_attr_name(DB_HANDLE_ERROR, table[i].id), table[i].name);
  }
  // Id 0 is treated differently by the two lookups: the data type call accepts it and writes code
  // 0 over the 7, while the type number call below refuses it with -1. At the top, 768 is the last
  // id accepted and 769 the first refused.
  int out = 7;
  EXPECT_EQ(_ui_krn_attr_data_type(0, &out), 0);
  EXPECT_EQ(out, 0);
  for (int id : {-1, 769}) EXPECT_EQ(_ui_krn_attr_data_type(id, &out), -1) << id;
  for (int id : {0, -1, 769}) EXPECT_EQ(_ui_krn_attr_type_number(id, &out), -1) << id;
  for (int id : {0, 769}) EXPECT_EQ(_ui_krn_attr_name(comp_, id), nullptr) << id;

  // The key holds the table as its Void value 0.
  const DBHandle key = db_subkey_by_name(ui_, "UI_KRN_ATTR_DB");
  ASSERT_NE(key, DB_HANDLE_ERROR);
  void* word = nullptr;
  int code = 0;
  ASSERT_EQ(db_retrieve_value_and_info(key, 0, &word, &code, nullptr, nullptr), 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(word, _ui_krn_attr_db());
  // The stored word points at an array indexed directly by attribute id: entry 68 is Labels, with
  // the wide text array code 0x104 seen above.
  EXPECT_EQ(static_cast<const ui_krn_attr_entry*>(word)[68].code, 0x104);
}

TEST_F(AttrDb, WithoutTheTableTheLookupsFail) {
  db_del_key(db_subkey_by_name(ui_, "UI_KRN_ATTR_DB"));
  int out = 0;
  // Id 3 is valid and was found in the previous test, so -1 here can come only from the missing
  // table. The lookups therefore depend on the key being there.
  EXPECT_EQ(_ui_krn_attr_data_type(3, &out), -1);
  EXPECT_EQ(_ui_krn_attr_type_number(3, &out), -1);
  EXPECT_EQ(_ui_krn_attr_db(), nullptr);
  // A new database must start the table again, even where a key reuses the handle.
  db_terminate();
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  db_add_subkey(ui, "other", DB_STORAGE_PLAIN);
  EXPECT_EQ(_ui_krn_attr_data_type(3, &out), -1);
}

TEST_F(AttrDb, ResourceAttributesAreNamedWithoutUnderscore) {
  const struct {
    int id;
    // 1 needs a real name that does not begin with an underscore. 551 is _ClassId and gives 0, as
    // do 84 with a null name, 600 with an empty one, and 0 and 769, which have no name to look at.
    int expected;
  } rows[] = {{3, 1}, {2, 1}, {551, 0}, {737, 0}, {84, 0}, {600, 0}, {0, 0}, {769, 0}};
  for (const auto& row : rows) EXPECT_EQ(_ui_krn_resource_attr(comp_, row.id), row.expected) << row.id;
}

// ---- Reading ------------------------------------------------------------------------

TEST_F(AttrDb, RetrieveGivesCountsAndStoredValues) {
  const int three[] = {4, 5, 6};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtIntegers, three, 3), 0);
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtInteger, uik_int(-77)), 0);
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtSelectionPolicy, uik_int(-5)), 0);
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtVisible, uik_int(9)), 0);

  int scalar = 123;
  // For a scalar, retrieve returns 0 and writes the value; for an array it returns the number of
  // elements and writes a pointer to them. _ui_attr_count differs for the scalar and says 1.
  EXPECT_EQ(_ui_attr_retrieve(comp_, kAtInteger, &scalar), 0);
  EXPECT_EQ(scalar, -77);
  EXPECT_EQ(_ui_attr_count(comp_, kAtInteger), 1);
  int* array = nullptr;
  EXPECT_EQ(_ui_attr_retrieve(comp_, kAtIntegers, &array), 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(std::vector<int>(array, array + 3), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(_ui_attr_count(comp_, kAtIntegers), 3);
  // No copy: the retrieved array is the stored one.
  EXPECT_EQ(_ui_attr_retrieve_ptr(comp_, kAtIntegers), array);

  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kAtSelectionPolicy), -5);
  // Visible was written as 9 but reads as 1: a flag keeps only whether the value was non-zero,
  // while the one-byte -5 above keeps its sign.
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kAtVisible), 1);
  // The pointer starts out non-null so that the null check below proves that retrieve wrote it.
  // Names has not been set here, so the count is 0 too.
  int* empty = reinterpret_cast<int*>(&scalar);
  EXPECT_EQ(_ui_attr_retrieve(comp_, kAtNames, &empty), 0);
  EXPECT_EQ(empty, nullptr);

  // The same call takes either a number wrapped by uik_int or, for a text attribute, the address
  // of the text.
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtLabel, u"w\u00E9"), 0);
  const char16_t* text = nullptr;
  EXPECT_EQ(_ui_attr_retrieve(comp_, kAtLabel, &text), 0);
  EXPECT_EQ(std::u16string(text), u"w\u00E9");
  EXPECT_EQ(_ui_attr_retrieve_ptr(comp_, kAtLabel), text);
  // Reading a text attribute as an integer yields the low 32 bits of the stored pointer. A text at
  // 0x7F0012345678, for example, would read as 0x12345678; with the top bit of that half set the
  // result is negative.
  const auto low = static_cast<int32_t>(reinterpret_cast<uintptr_t>(text));
  EXPECT_EQ(_ui_attr_retrieve_int(comp_, kAtLabel), low);
  // An unset text reads as the empty text.
  const char* focus = nullptr;
  EXPECT_EQ(_ui_attr_retrieve(comp_, kAtFocus, &focus), 0);
  EXPECT_STREQ(focus, "");

  EXPECT_EQ(_ui_attr_modify_value(comp_, kAtDouble, 2.5), 0);
  EXPECT_EQ(_ui_attr_retrieve_double(comp_, kAtDouble), 2.5);
  // The word uses the upper and the lower half of 64 bits, so a path that cut it to an int would
  // fail the comparison. The braces also reject a narrower uintptr_t at compile time.
  void* word = reinterpret_cast<void*>(uintptr_t{0x1122334455667788u});
  EXPECT_EQ(_ui_attr_modify_value(comp_, kAtUserData, word), 0);
  EXPECT_EQ(_ui_attr_retrieve_ptr(comp_, kAtUserData), word);
  // -1.25 is exact in single as well as double precision, so the plain equality below holds even
  // if the value is stored as a float; 0.1 would not survive that.
  EXPECT_EQ(_ui_attr_modify_value(comp_, kAtApplFloat, -1.25), 0);
  EXPECT_EQ(_ui_attr_retrieve_double(comp_, kAtApplFloat), -1.25);
}

TEST_F(AttrDb, RefusedIdsAndMissingAttributesAreReported) {
  // One variable serves as output for the whole table. The check after the loop shows that neither
  // a refused id nor 559 wrote to it.
  int out = 4321;
  struct Row {
    const char* what;
    // Lambdas without captures convert to this pointer type, which gives calls of different shapes
    // one signature; those without an output leave the last parameter unnamed.
    int (*call)(DBHandle, int, int*);
    int id;
    int result;
    const char* message;
  };
  // Id 5 is a valid attribute that the component lacks, 769 lies past the table, and 559 is
  // accepted in silence with result 0. The calls that return the value itself answer a missing
  // attribute with 0 or null, so the message is what separates that from a stored zero. Insert and
  // remove also refuse an attribute that is there but is not an array.
  const Row rows[] = {
      {"retrieve 769", [](DBHandle c, int id, int* o) { return _ui_attr_retrieve(c, id, o); }, 769, -1,
       "_ui_attr_retrieve - invalid attribute value: 769, found inquiring component: comp@dev"},
      {"retrieve 559", [](DBHandle c, int id, int* o) { return _ui_attr_retrieve(c, id, o); }, 559, 0, ""},
      {"retrieve absent", [](DBHandle c, int id, int* o) { return _ui_attr_retrieve(c, id, o); }, 5, -1,
       "_ui_attr_retrieve - attribute: Sensitive, not found for component: comp@dev"},
      {"retrieve_int absent", [](DBHandle c, int id, int*) { return _ui_attr_retrieve_int(c, id); }, 5, 0,
       "_ui_attr_retrieve_int - attribute: Sensitive, not found for component: comp@dev"},
      {"retrieve_int 769", [](DBHandle c, int id, int*) { return _ui_attr_retrieve_int(c, id); }, 769, 0,
       "_ui_attr_retrieve_int - invalid attribute value: 769, found inquiring component: comp@dev"},
      {"retrieve_ptr absent",
       [](DBHandle c, int id, int*) { return _ui_attr_retrieve_ptr(c, id) == nullptr ? 0 : 1; }, 5, 0,
       "_ui_attr_retrieve_ptr - attribute: Sensitive, not found for component: comp@dev"},
      {"retrieve_double absent",
       [](DBHandle c, int id, int*) { return static_cast<int>(_ui_attr_retrieve_double(c, id)); }, 309, 0,
       "_ui_attr_retrieve_double - attribute: FontSize, not found for component: comp@dev"},
      {"inquire 769", [](DBHandle c, int id, int* o) { return _ui_attr_inquire(c, id, o); }, 769, -1,
       "_ui_attr_inquire - invalid attribute value: 769, found inquiring component: comp@dev"},
      {"inquire 559", [](DBHandle c, int id, int* o) { return _ui_attr_inquire(c, id, o); }, 559, 0, ""},
      {"count 769", [](DBHandle c, int id, int*) { return _ui_attr_count(c, id); }, 769, -1,
       "_ui_attr_count - invalid attribute value: 769, received for component: comp@dev"},
      {"count absent", [](DBHandle c, int id, int*) { return _ui_attr_count(c, id); }, 5, -1,
       "_ui_attr_count - attribute: Sensitive, not found for component: comp@dev"},
      {"modify 769", [](DBHandle c, int id, int*) { return _ui_attr_modify(c, id, nullptr, 0); }, 769, -1,
       "_ui_attr_modify - invalid attribute value: 769, found modifying component: comp@dev"},
      {"modify absent", [](DBHandle c, int id, int*) { return _ui_attr_modify(c, id, nullptr, 0); }, 5, -1,
       "_ui_attr_modify - attribute: Sensitive, not found for component: comp@dev"},
      {"modify -1", [](DBHandle c, int id, int*) { return _ui_attr_modify(c, id, nullptr, 0); }, -1, -1,
       "_ui_attr_modify - invalid attribute value: -1, found modifying component: comp@dev"},
      {"modify_value 769", [](DBHandle c, int id, int*) { return _ui_attr_modify_value(c, id, 1.0); }, 769, -1,
       "_ui_attr_modify_value - invalid attribute value: 769, found modifying component: comp@dev"},
      {"insert absent",
       [](DBHandle c, int id, int*) { return _ui_attr_insert_array(c, id, nullptr, 0, 0); }, 47, -1,
       "_ui_attr_insert_array - failed to find attribute TabStops on component, 'comp@dev'"},
      {"insert scalar",
       [](DBHandle c, int id, int*) { return _ui_attr_insert_array(c, id, nullptr, 0, 0); }, kAtInteger, -1,
       "_ui_attr_insert_array - attribute Integer is not an array type"},
      {"remove scalar", [](DBHandle c, int id, int*) { return _ui_attr_remove_array(c, id, 1, 0); }, kAtLabel,
       -1, "_ui_attr_remove_array - attribute Label is not an array type"},
  };
  for (const Row& row : rows) {
    // No row expects 99, so a call that never ran cannot pass. The result goes through the
    // captured variable because uik_stderr_of returns the text.
    int result = 99;
    const std::string err = uik_stderr_of([&] { result = row.call(comp_, row.id, &out); });
    EXPECT_EQ(result, row.result) << row.what;
    const std::string want = *row.message != 0 ? std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n" : "";
    EXPECT_EQ(err, want) << row.what;
  }
  EXPECT_EQ(out, 4321) << "559 leaves out alone";
}

TEST_F(AttrDb, IntegerReadsOfEveryWidthAndFromTheParent) {
  // Narrow attributes keep the low bits and read back with a sign. 40000 in two bytes becomes
  // 40000 - 65536 = -25536, and 200 in one byte becomes 200 - 256 = -56.
  const struct {
    int id;
    int stored;
    int read;
  } rows[] = {{kAtInteger, -2000000000, -2000000000}, {kAtRows, -300, -300},   {kAtRows, 40000, 40000 - 65536},
              {kAtSelectionPolicy, 200, 200 - 256},   {kAtVisible, 0, 0},      {kAtVisible, 1, 1},
              {kAtDeviceValue, 77, 77}};
  for (const auto& row : rows) {
    ASSERT_EQ(_ui_attr_modify_int(comp_, row.id, uik_int(row.stored)), 0);
    EXPECT_EQ(_ui_attr_retrieve_int(comp_, row.id), row.read) << row.id << " = " << row.stored;
    int out = 0;
    EXPECT_EQ(_ui_attr_retrieve(comp_, row.id, &out), 0);
    // retrieve must fill the whole int with the sign extended. If just the two bytes of -300 were
    // written over the zero, a little-endian machine would show 65236.
    EXPECT_EQ(out, row.read) << row.id;
  }
  // A keyclass whose Integer is held by the parent key reads the parent's.
  const int shared_class = db_dup_keyclass(keyclass_);
  ASSERT_GE(shared_class, 0);
  const int shared[] = {kAtInteger};
  ASSERT_EQ(db_set_keyclass_shared(shared_class, 1, shared), 1);
  const DBHandle holder = db_add_subkey(device_, "holder", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(holder, kAtInteger, DB_TYPE_INT32, uik_int(4242), 0), DB_HANDLE_ERROR);
  // The child is given no Integer of its own; 4242 was added to holder, and the read through the
  // child has to reach it there.
  const DBHandle child = db_add_subkey(holder, "child", shared_class);
  EXPECT_EQ(_ui_attr_retrieve_int(child, kAtInteger), 4242);
}

// ---- Writing ------------------------------------------------------------------------

TEST_F(AttrDb, ModifyReplacesWholeArraysAndInsertAppendsAtTheEnd) {
  const char* abc[] = {"a", "b", "c"};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtNames, abc, 3), 0);
  EXPECT_EQ(_ui_attr_count(comp_, kAtNames), 3);
  // Null with a count of 0 empties the array but leaves the attribute in place: the count is then
  // 0, not the -1 of a missing attribute.
  EXPECT_EQ(_ui_attr_modify(comp_, kAtNames, nullptr, 0), 0);
  EXPECT_EQ(_ui_attr_count(comp_, kAtNames), 0);
  std::string x = "x", y = "y";
  const char* two[] = {x.c_str(), y.c_str()};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtNames, two, 2), 0);
  x[0] = 'X';  // the stored elements are copies
  char** names = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(comp_, kAtNames, &names), 2);
  EXPECT_STREQ(names[0], "x");
  EXPECT_STREQ(names[1], "y");

  // Nine is inserted into {1, 2}. A position of -1, one equal to the count, or one beyond it
  // appends; 0 puts it in front and 1 between the two.
  const struct {
    int position;
    std::vector<int> after;
  } rows[] = {
      {-1, {1, 2, 9}}, {2, {1, 2, 9}}, {7, {1, 2, 9}}, {0, {9, 1, 2}}, {1, {1, 9, 2}},
  };
  for (const auto& row : rows) {
    // The array is written afresh in each round, so no row sees the element inserted by the one
    // before.
    const int start[] = {1, 2};
    ASSERT_EQ(_ui_attr_modify(comp_, kAtIntegers, start, 2), 0);
    const int nine = 9;
    EXPECT_EQ(_ui_attr_insert_array(comp_, kAtIntegers, &nine, 1, row.position), 0) << row.position;
    int* got = nullptr;
    ASSERT_EQ(_ui_attr_retrieve(comp_, kAtIntegers, &got), 3);
    EXPECT_EQ(std::vector<int>(got, got + 3), row.after) << row.position;
  }
  // The count comes before the position. The last row left {1, 9, 2}; taking two elements from
  // position 0 leaves {2}.
  EXPECT_EQ(_ui_attr_remove_array(comp_, kAtIntegers, 2, 0), 0);
  int* left = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(comp_, kAtIntegers, &left), 1);
  EXPECT_EQ(left[0], 2);
  // The database's own checks stand behind a removal past the end.
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_attr_remove_array(comp_, kAtIntegers, 2, 0), -1); });
  EXPECT_NE(err.find("db_remove_from_value_array"), std::string::npos) << err;
  // The request for two elements was refused as a whole: the single one left is not removed.
  EXPECT_EQ(_ui_attr_count(comp_, kAtIntegers), 1);
}

TEST_F(AttrDb, AFailedScalarModifyKeepsTheValue) {
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtLabel, u"keep"), 0);
  // Null with a count of 0 is an error for a scalar text, unlike for an array, where it means
  // empty. The old text must outlive the failed call.
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_attr_modify(comp_, kAtLabel, nullptr, 0), -1); });
  EXPECT_NE(err.find("_ui_attr_modify - failed to modify value of attribute for component: comp@dev"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(comp_, kAtLabel))), u"keep");
}

// ---- Copies -------------------------------------------------------------------------

TEST_F(AttrDb, InquireCopiesAndFreeReleases) {
  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtLabel, u"label"), 0);
  char16_t* label = nullptr;
  // inquire returns 1 for a scalar where retrieve returns 0, and the text is a separate copy that
  // the caller must release.
  EXPECT_EQ(_ui_attr_inquire(comp_, kAtLabel, &label), 1);
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label, _ui_attr_retrieve_ptr(comp_, kAtLabel));
  EXPECT_EQ(std::u16string(label), u"label");
  // The free call takes the attribute id, the address of the pointer and the count from inquire;
  // it sets the caller's pointer to null.
  EXPECT_EQ(_ui_attr_free(kAtLabel, &label, 1), 0);
  EXPECT_EQ(label, nullptr);

  // An unset array gives count 0 and overwrites the pointer with null, so there is no block to
  // release.
  int* none = reinterpret_cast<int*>(&label);
  EXPECT_EQ(_ui_attr_inquire(comp_, kAtIntegers, &none), 0);
  EXPECT_EQ(none, nullptr);

  const char16_t* words[] = {u"one", u"two"};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtLabels, words, 2), 0);
  char16_t** labels = nullptr;
  ASSERT_EQ(_ui_attr_inquire(comp_, kAtLabels, &labels), 2);
  EXPECT_EQ(std::u16string(labels[0]), u"one");
  EXPECT_EQ(std::u16string(labels[1]), u"two");
  // The copy is deep: the element texts are new as well as the block of pointers. That is why the
  // free call below gets the count 2.
  EXPECT_NE(labels[0], static_cast<char16_t**>(_ui_attr_retrieve_ptr(comp_, kAtLabels))[0]);
  EXPECT_EQ(_ui_attr_free(kAtLabels, &labels, 2), 0);
  EXPECT_EQ(labels, nullptr);

  const double ds[] = {0.5, -3.0};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtDoubles, ds, 2), 0);
  double* doubles = nullptr;
  ASSERT_EQ(_ui_attr_inquire(comp_, kAtDoubles, &doubles), 2);
  EXPECT_EQ(doubles[0], 0.5);
  EXPECT_EQ(doubles[1], -3.0);
  EXPECT_EQ(_ui_attr_free(kAtDoubles, &doubles, 2), 0);

  const int flags[] = {1, 0, 1, 1};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtGroupStates, flags, 4), 0);
  int* states = nullptr;  // flags in int-wide slots
  ASSERT_EQ(_ui_attr_inquire(comp_, kAtGroupStates, &states), 4);
  EXPECT_EQ(std::vector<int>(states, states + 4), (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(_ui_attr_free(kAtGroupStates, &states, 4), 0);

  ASSERT_EQ(_ui_attr_modify_int(comp_, kAtRows, uik_int(-300)), 0);
  int rows = 0;
  // A plain integer is written straight into the caller's int, so nothing needs freeing, though
  // the result is still 1.
  EXPECT_EQ(_ui_attr_inquire(comp_, kAtRows, &rows), 1);
  EXPECT_EQ(rows, -300);
}

TEST_F(AttrDb, FreeRefusesWhatItCannotRelease) {
  char16_t* text = nullptr;
  char** texts = nullptr;
  // The first row passes no address at all. In the others the address is valid and the pointer
  // behind it is null, so it is the id or the count that causes the refusal.
  const struct {
    int id;
    void* data;
    int count;
    const char* message;
  } rows[] = {
      {kAtLabel, nullptr, 1, "_ui_attr_free - NULL value received"},
      {769, &text, 1, "_ui_attr_free - invalid attribute value received"},
      {kAtLabel, &text, -1, "_ui_attr_free - invalid negative count"},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(_ui_attr_free(row.id, row.data, row.count), -1); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
  }
  // Texts counted in a block that is not there.
  EXPECT_EQ(_ui_attr_free(kAtNames, &texts, 2), -1);
  // A null block with count 0 is what inquire gives for an empty array, and releasing it succeeds.
  EXPECT_EQ(_ui_attr_free(kAtNames, &texts, 0), 0);
}

TEST_F(AttrDb, NamesBecomeSortedIndicesWithoutDuplicates) {
  const char* abc[] = {"a", "b", "c"};
  ASSERT_EQ(_ui_attr_modify(comp_, kAtNames, abc, 3), 0);
  // The attribute holds a, b, c at 0, 1, 2. Asking for b, a, b gives {0, 1}: ascending and with b
  // once. In c, z, a the unknown z is skipped without an error, which leaves {0, 2}.
  const struct {
    std::vector<const char*> names;
    std::vector<int> indices;
  } rows[] = {
      {{"b", "a", "b"}, {0, 1}},
      {{"c", "z", "a"}, {0, 2}},
      {{"z"}, {}},
      {{"C"}, {}},  // bytes compare
  };
  for (const auto& row : rows) {
    int* out = nullptr;
    const int n = _ui_genclass_indices_from_names(comp_, kAtNames, static_cast<int>(row.names.size()),
                                                  row.names.data(), &out);
    EXPECT_EQ(n, static_cast<int>(row.indices.size()));
    // The result is a counted array whose own count agrees with the return value; it is released
    // with xar_free, not with _ui_attr_free.
    EXPECT_EQ(xar_count(&out), n);
    EXPECT_EQ(std::vector<int>(out, out + n), row.indices);
    xar_free(&out);
  }
  // The address 1 stands for an old value and is never read; a request for no names must replace
  // it with null.
  int* out = reinterpret_cast<int*>(1);
  EXPECT_EQ(_ui_genclass_indices_from_names(comp_, kAtNames, 0, abc, &out), 0);
  EXPECT_EQ(out, nullptr);
  // A negative count is handed back unchanged as the result.
  EXPECT_EQ(_ui_genclass_indices_from_names(comp_, kAtNames, -2, abc, &out), -2);
}

}  // namespace
