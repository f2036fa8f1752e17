// The resource database's handles, key tree, paths, moves and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "db/db_internal.h"
#include "uik_test_support.h"

namespace {

// One step of a handle's generation. The low 20 bits of a key handle are its index in the table,
// the 11 bits above them the generation, and the top bit is set in classed value handles only.
// Entry 5 on its second use is therefore 0x100005.
constexpr uint32_t kGen = 1u << 20;

class DbHandles : public UikDbTest {};

// Handles run from 1 to 2,100 without a gap, past the 1,024 entries the table starts with. They
// are checked in a second loop, after the last growth, so that early keys are shown to survive it.
TEST_F(DbHandles, NewKeysTakeTheFreeEntriesInOrderThenGrowTheTable) {
  std::vector<DBHandle> keys;
  for (int i = 0; i < 2100; ++i) {
    keys.push_back(db_add_subkey(DB_ROOT_KEY, ("k" + std::to_string(i)).c_str(), DB_STORAGE_PLAIN));
  }
  for (int i = 0; i < 2100; ++i) {
    ASSERT_EQ(keys[i], static_cast<DBHandle>(i + 1)) << i;
    ASSERT_EQ(db_key_is_valid(keys[i]), 1);
    ASSERT_EQ(db_key_name(keys[i]), "k" + std::to_string(i));
  }
  EXPECT_EQ(db_compiled_version(), 29);
}

// The freed entry 5 is handed out before entry 7, which was never used. The new generation is what
// tells the old handle from the new one.
TEST_F(DbHandles, AReusedEntryTakesTheNextGeneration) {
  std::vector<DBHandle> keys;
  for (int i = 1; i <= 6; ++i) keys.push_back(db_add_subkey(DB_ROOT_KEY, "k", DB_STORAGE_PLAIN));
  const DBHandle five = keys[4];
  ASSERT_EQ(five, 5u);
  ASSERT_EQ(db_del_key(five), 1);
  const DBHandle again = db_add_subkey(DB_ROOT_KEY, "again", DB_STORAGE_PLAIN);
  EXPECT_EQ(again, 5u | kGen);
  EXPECT_EQ(db_key_is_valid(five), 0);
  EXPECT_EQ(db_key_is_valid(again), 1);
  DBHandle last = again;
  // The key in again was reuse 1, so the loop makes reuses 2 to 2,048. Eleven bits hold 2,048
  // generations, so the last one is 0 again and the handle equals the first.
  for (int i = 2; i <= 2048; ++i) {
    db_del_key(last);
    last = db_add_subkey(DB_ROOT_KEY, "again", DB_STORAGE_PLAIN);
  }
  EXPECT_EQ(last, 5u);  // the generation wrapped after 2,048 reuses
  EXPECT_EQ(db_key_is_valid(last), 1);
}

// The refused handles fail for different reasons: the classed bit is set, the index is the one
// past the last usable, the entry is free (1000), the index lies beyond the table (5000), the
// entry holds a value, or the generation is not the current one.
TEST_F(DbHandles, ValidityIsTheOneTestOfAHandle) {
  const DBHandle k = db_add_subkey(DB_ROOT_KEY, "k", DB_STORAGE_PLAIN);
  const DBHandle v = db_add_value(k, 3, DB_TYPE_INT32, uik_int(1), 0);
  const struct {
    DBHandle handle;
    int valid;
  } rows[] = {
      {DB_ROOT_KEY, 1}, {k, 1},           {DB_HANDLE_ERROR, 0}, {0x80000000u | k, 0},
      {0xFFFFF, 0},     {1000, 0},        {5000, 0},            {v, 0},
      {k | kGen, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(db_key_is_valid(row.handle), row.valid) << std::hex << row.handle;
}

// Index 0 is not handed out and 0xFFFFE is the last, which makes 1,048,574 entries. The loop stops
// at the first refusal, so the message appears once.
TEST_F(DbHandles, TheTableRefusesAnEntryPastItsLastIndex) {
  int record = 0;
  int handed = 0;
  std::string err = uik_stderr_of([&] {
    while (db_handle_alloc(DB_KIND_VALUE, &record) != DB_HANDLE_ERROR) ++handed;
  });
  // Entries 1 to 1,023 were free; 1,024 to 0xFFFFE are new.
  EXPECT_EQ(handed, 0xFFFFF - 1);
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_handle_alloc - handle table full\n");
  err = uik_stderr_of([] { EXPECT_EQ(db_add_subkey(DB_ROOT_KEY, "full", DB_STORAGE_PLAIN), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("handle table full"), std::string::npos);
  // The failed add must leave no half-made child under the root.
  EXPECT_EQ(db_num_subkeys(DB_ROOT_KEY), 0);
}

// A copy that runs out of handles part way keeps the values it made
// reachable through their handles, though the records' array moved for the
// value whose handle could not be had (the second value's array grows).
TEST_F(DbHandles, ACopyCutShortByAFullTableKeepsItsValuesReachable) {
  const DBHandle src = db_add_subkey(DB_ROOT_KEY, "src", DB_STORAGE_PLAIN);
  for (int n = 1; n <= 2; ++n) db_add_value(src, n, DB_TYPE_INT32, uik_int(n * 10), 0);
  int record = 0;
  std::vector<DBHandle> taken;
  uik_stderr_of([&] {
    // Takes up every free entry and remembers the handles, so that an exact number can be given
    // back.
    for (DBHandle h; (h = db_handle_alloc(DB_KIND_VALUE, &record)) != DB_HANDLE_ERROR;) taken.push_back(h);
  });
  // Room for the copy's key and its first value only.
  ASSERT_GE(taken.size(), 2u);
  // Two entries are given back: one goes to the key, one to value 1, and value 2 finds the table
  // full.
  db_handle_release(taken.back());
  taken.pop_back();
  db_handle_release(taken.back());
  uik_stderr_of([&] { EXPECT_EQ(db_copy_node(DB_ROOT_KEY, "copy", DB_STORAGE_PLAIN, src), DB_HANDLE_ERROR); });
  // The failed copy returned no handle, but its key stays in the tree and can be found by name.
  const DBHandle copy = db_subkey_by_name(DB_ROOT_KEY, "copy");
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  ASSERT_EQ(db_num_values(copy), 1);
  int got = 0;
  ASSERT_NE(db_inquire_value(db_value_by_name(copy, 1), &got, 0), nullptr);
  EXPECT_EQ(got, 10);
}

// The handles are public because the path table names them as &DbPaths::b_, and a test class
// derived from this one could not form that pointer to a protected member.
class DbPaths : public UikDbTest {
 public:
  // The order of these calls matters: in a fresh database the keys get handles 1 to 5, and the
  // stale handle messages expect x_ to be 4. Under a_, b_ is child 0 and x_ child 1.
  void SetUp() override {
    UikDbTest::SetUp();
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    a_ = db_add_subkey(ui_, "a", DB_STORAGE_PLAIN);
    b_ = db_add_subkey(a_, "b", DB_STORAGE_PLAIN);
    x_ = db_add_subkey(a_, "x", DB_STORAGE_PLAIN);
    dot_ = db_add_subkey(ui_, ".a", DB_STORAGE_PLAIN);
  }
  DBHandle ui_ = 0, a_ = 0, b_ = 0, x_ = 0, dot_ = 0;
};

// A leading slash is optional, doubled and trailing slashes count for nothing, a lone dot stays
// where it is and two dots go up one level. A name that merely begins with a dot, such as .a, is
// an ordinary name.
TEST_F(DbPaths, PathsResolveFromTheRoot) {
  const struct {
    const char* path;
    DBHandle DbPaths::*key;
  } rows[] = {
      {"UI/a/b", &DbPaths::b_},  {"/UI/a/b", &DbPaths::b_}, {"//UI/./a//b/", &DbPaths::b_},
      {"UI/a/x/../b", &DbPaths::b_}, {"UI/.a", &DbPaths::dot_}, {"UI/a/..", &DbPaths::ui_},
      {"./UI", &DbPaths::ui_},   {"UI/a/x/.", &DbPaths::x_},
  };
  for (const auto& row : rows) EXPECT_EQ(db_key_by_name(row.path), this->*row.key) << row.path;
  EXPECT_EQ(db_key_by_name("/"), DB_ROOT_KEY);
  // The root has no parent to go to, so going up from it stays there, however often it is done.
  EXPECT_EQ(db_key_by_name(".."), DB_ROOT_KEY);
  EXPECT_EQ(db_key_by_name("../../UI"), ui_);
  const struct {
    // Names must match in case and in full length: ui is not UI, and bb is not found through b.
    // The empty path is refused, while a single slash means the root.
    const char* path;
    const char* message;
  } bad[] = {
      {"UI/zz", "%UIMSG-UI-INTERNAL-ERROR, DB: db_key_by_name - No such path <UI/zz>\n"},
      {"ui", "%UIMSG-UI-INTERNAL-ERROR, DB: db_key_by_name - No such path <ui>\n"},
      {"UI/a/bb", "%UIMSG-UI-INTERNAL-ERROR, DB: db_key_by_name - No such path <UI/a/bb>\n"},
      {"", "%UIMSG-UI-INTERNAL-ERROR, DB: db_key_by_name - No path given\n"},
  };
  for (const auto& row : bad) {
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(db_key_by_name(row.path), DB_HANDLE_ERROR); }), row.message);
  }
}

TEST_F(DbPaths, PathTextsAndTheirLimit) {
  EXPECT_STREQ(db_key_path(DB_ROOT_KEY), "/");
  EXPECT_STREQ(db_key_path(ui_), "/UI");
  EXPECT_STREQ(db_key_path(b_), "/UI/a/b");
  // Ten names of 100 characters fit (1,010 characters); an eleventh does not.
  DBHandle deep = DB_ROOT_KEY;
  const std::string name(100, 'd');
  for (int i = 0; i < 10; ++i) deep = db_add_subkey(deep, name.c_str(), DB_STORAGE_PLAIN);
  ASSERT_NE(db_key_path(deep), nullptr);
  EXPECT_EQ(std::string(db_key_path(deep)).size(), 1010u);
  // A path text can be handed straight back to the lookup and leads to the same key.
  EXPECT_EQ(db_key_by_name(db_key_path(deep)), deep);
  deep = db_add_subkey(deep, name.c_str(), DB_STORAGE_PLAIN);
  EXPECT_EQ(db_key_path(deep), nullptr);
}

// The name is checked before the key is made. An empty name could not be reached, and a slash
// would be read as a step in the path.
TEST_F(DbPaths, NamesAreCheckedWhenKeysAreMade) {
  const struct {
    const char* name;
    const char* message;
  } rows[] = {
      {"", "%UIMSG-UI-INTERNAL-ERROR, DB: db_name_is_valid - Name '' is reserved\n"},
      {"a/b", "%UIMSG-UI-INTERNAL-ERROR, DB: db_name_is_valid - Name 'a/b' contains delimiter character\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] { EXPECT_EQ(db_add_subkey(ui_, row.name, DB_STORAGE_PLAIN), DB_HANDLE_ERROR); }),
              row.message);
  }
  const std::string err = uik_stderr_of([] { EXPECT_EQ(db_add_key("UI/nowhere", "k", DB_STORAGE_PLAIN), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("DB: db_add_key - Path given does not exist <UI/nowhere>\n"), std::string::npos) << err;
  const DBHandle added = db_add_key("/UI/a", "c", DB_STORAGE_PLAIN);
  EXPECT_EQ(db_parent_key(added), a_);
  // b and x hold places 0 and 1, so a new child is put at the end, at 2.
  EXPECT_EQ(db_key_index(added), 2);
}

// Names need not be unique among siblings. A lookup takes the one with the lowest index, so the
// second turns up once the first is deleted, and it has then moved to index 0.
TEST_F(DbPaths, SiblingsOfOneNameAreFoundFirstFirst) {
  const DBHandle first = db_add_subkey(b_, "same", DB_STORAGE_PLAIN);
  const DBHandle second = db_add_subkey(b_, "same", DB_STORAGE_PLAIN);
  EXPECT_EQ(db_subkey_by_name(b_, "same"), first);
  EXPECT_EQ(db_subkey_index_by_name(b_, "same"), 0);
  EXPECT_EQ(db_del_key(first), 1);
  EXPECT_EQ(db_subkey_by_name(b_, "same"), second);
  EXPECT_EQ(db_key_index(second), 0);
  EXPECT_EQ(db_subkey_by_name(b_, "other"), DB_HANDLE_ERROR);
  EXPECT_EQ(db_subkey_index_by_name(b_, "other"), -1);
}

// DB_HANDLE_ERROR serves as the starting point as well as the end mark: stepping forward from it
// gives the first child, stepping back from it gives the last. A loop can start and stop on the
// same value.
TEST_F(DbPaths, SteppingThroughChildren) {
  EXPECT_EQ(db_next_subkey(a_, DB_HANDLE_ERROR), b_);
  EXPECT_EQ(db_next_subkey(a_, b_), x_);
  EXPECT_EQ(db_next_subkey(a_, x_), DB_HANDLE_ERROR);
  EXPECT_EQ(db_prev_subkey(a_, DB_HANDLE_ERROR), x_);
  EXPECT_EQ(db_prev_subkey(a_, x_), b_);
  EXPECT_EQ(db_prev_subkey(a_, b_), DB_HANDLE_ERROR);
  EXPECT_EQ(db_first_subkey(b_), DB_HANDLE_ERROR);
  // A negative index is taken as 0, while one past the end gives DB_HANDLE_ERROR.
  EXPECT_EQ(db_subkey_by_index(a_, -3), b_);
  EXPECT_EQ(db_subkey_by_index(a_, 2), DB_HANDLE_ERROR);
  // dot_ is a valid key, but a child of ui_ and not of a_.
  std::string err = uik_stderr_of([&] { EXPECT_EQ(db_next_subkey(a_, dot_), DB_HANDLE_ERROR); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_next_subkey - handle is not the parent key of prev_handle\n");
  err = uik_stderr_of([&] { EXPECT_EQ(db_prev_subkey(a_, dot_), DB_HANDLE_ERROR); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, DB: db_prev_subkey - handle is not the parent key of next_handle\n");
  // A key without children answers before the parent test when stepping back.
  err = uik_stderr_of([&] { EXPECT_EQ(db_prev_subkey(b_, dot_), DB_HANDLE_ERROR); });
  EXPECT_EQ(err, "");
  err = uik_stderr_of([&] { EXPECT_EQ(db_next_subkey(b_, dot_), DB_HANDLE_ERROR); });
  EXPECT_NE(err, "");
}

// No key is added after the delete, so entry 4 stays free and the handle stays stale for all the
// rows.
TEST_F(DbPaths, StaleHandlesAreRefusedWithTheirMessages) {
  db_del_key(x_);
  const struct {
    const char* message;
    // The lambdas capture nothing, which lets them turn into plain function pointers. Each is true
    // when its function gave the answer it uses for failure: null, -1, 0 or DB_HANDLE_ERROR.
    bool (*call)(DBHandle);
  } rows[] = {
      {"DB: db_key_name - handle is not a key handle (00000004)", [](DBHandle k) { return db_key_name(k) == nullptr; }},
      {"DB: db_key_index - handle is not a key handle (00000004)", [](DBHandle k) { return db_key_index(k) == -1; }},
      {"DB: db_key_path - handle is not a key handle (00000004)", [](DBHandle k) { return db_key_path(k) == nullptr; }},
      {"DB: db_parent_key - handle is not a key handle (00000004)",
       [](DBHandle k) { return db_parent_key(k) == DB_HANDLE_ERROR; }},
      {"DB: db_first_subkey - handle is not a key handle (00000004)",
       [](DBHandle k) { return db_first_subkey(k) == DB_HANDLE_ERROR; }},
      {"DB: db_last_subkey - handle is not a key handle (00000004)",
       [](DBHandle k) { return db_last_subkey(k) == DB_HANDLE_ERROR; }},
      {"DB: db_del_key - handle is not a key handle (00000004)", [](DBHandle k) { return db_del_key(k) == 0; }},
      {"DB: db_rename_key_name - handle is not a key handle (00000004)",
       [](DBHandle k) { return db_rename_key_name(k, "n") == 0; }},
      {"DB: db_subkey_by_index - handle is not a key handle (00000004)",
       [](DBHandle k) { return db_subkey_by_index(k, 0) == DB_HANDLE_ERROR; }},
      {"DB: db_subkey_by_name - key_handle is not a key handle (00000004)",
       [](DBHandle k) { return db_subkey_by_name(k, "n") == DB_HANDLE_ERROR; }},
  };
  for (const auto& row : rows) {
    bool answered = false;
    const std::string err = uik_stderr_of([&] { answered = row.call(x_); });
    EXPECT_TRUE(answered) << row.message;
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
  }
}

// One parent p_ with the children a, b, c and d. kids_ holds their handles in the order of making,
// which moves do not change, so kids_[1] stays b wherever b stands.
class DbMoves : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    p_ = db_add_subkey(DB_ROOT_KEY, "p", DB_STORAGE_PLAIN);
    for (const char* n : {"a", "b", "c", "d"}) kids_.push_back(db_add_subkey(p_, n, DB_STORAGE_PLAIN));
  }
  // Every child where its index says, and stepping from it reaches its
  // neighbours by index.
  void expect_consistent() {
    for (DBHandle k : kids_) {
      ASSERT_EQ(db_key_is_valid(k), 1);
      const int i = db_key_index(k);
      EXPECT_EQ(db_subkey_by_index(p_, i), k);
      EXPECT_EQ(db_next_subkey(p_, k), db_subkey_by_index(p_, i + 1));
      // The first child needs its own case: asking for index -1 would give the first child again
      // and not DB_HANDLE_ERROR.
      EXPECT_EQ(db_prev_subkey(p_, k), i > 0 ? db_subkey_by_index(p_, i - 1) : DB_HANDLE_ERROR);
    }
  }
  DBHandle p_ = 0;
  std::vector<DBHandle> kids_;
};

// A null sibling means the whole list: before it is the front, after it is the end. The last row
// asks for the place b already has, which succeeds and changes nothing.
TEST_F(DbMoves, MovingByName) {
  const struct {
    int where;
    const char* sibling;
    const char* child;
    const char* order;
  } rows[] = {
      {DB_BEFORE, "b", "d", "adbc"}, {DB_AFTER, "c", "a", "bcad"}, {DB_AFTER, nullptr, "b", "acdb"},
      {DB_BEFORE, nullptr, "c", "cabd"}, {DB_BEFORE, "a", "b", "bacd"}, {DB_AFTER, "d", "a", "bcda"},
      {DB_BEFORE, "c", "b", "abcd"},
  };
  for (const auto& row : rows) {
    // Put the children back in order first.
    for (const char* n : {"a", "b", "c", "d"}) db_move_key(p_, DB_AFTER, nullptr, n);
    // Sending a, b, c and d to the end one after another gives abcd from any order: adbc becomes
    // dbca, dcab, dabc and then abcd.
    ASSERT_EQ(child_names(p_), "abcd");
    EXPECT_EQ(db_move_key(p_, row.where, row.sibling, row.child), 1);
    EXPECT_EQ(child_names(p_), row.order) << row.child << " " << (row.sibling ? row.sibling : "-");
    expect_consistent();
  }
}

// The third argument is a position, with -1 for the whole list, and the fourth is the index of the
// child to move.
TEST_F(DbMoves, MovingByPosition) {
  EXPECT_EQ(db_move_key_handle(p_, DB_BEFORE, -1, 3), 1);
  EXPECT_EQ(child_names(p_), "dabc");
  EXPECT_EQ(db_move_key_handle(p_, DB_AFTER, -1, 0), 1);
  EXPECT_EQ(child_names(p_), "abcd");
  // d ends up at index 1 and pushes b to 2, so abcd becomes adbc and not abdc.
  EXPECT_EQ(db_move_key_handle(p_, DB_AFTER, 1, 3), 1);
  EXPECT_EQ(child_names(p_), "adbc");
  expect_consistent();
}

// A null sibling is allowed, but a null child is not. The two messages for an unknown name differ
// in their ending, which tells whether the sibling or the moved child was missing.
TEST_F(DbMoves, RefusedMovesChangeNothing) {
  const struct {
    int where;
    const char* sibling;
    const char* child;
    const char* message;
  } rows[] = {
      {2, "a", "b",
       "DB: db_move_key - Invalid value for insert <2>, must be DB_BEFORE (0) or DB_AFTER (1)"},
      {DB_AFTER, "zz", "b", "DB: db_move_key - no such child <zz>"},
      {DB_AFTER, "a", "zz", "DB: db_move_key - no such child <zz> to move"},
      {DB_AFTER, "a", nullptr, "DB: db_move_key - No name given"},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_move_key(p_, row.where, row.sibling, row.child), 0); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, ") + row.message + "\n");
    EXPECT_EQ(child_names(p_), "abcd");
  }
}

// b moves together with its subtree and its value, and the handles stay as they were. Paths follow
// the new parent, and the siblings left behind close up, so c goes from index 2 to 1.
TEST_F(DbMoves, ReparentingKeepsEveryHandle) {
  const DBHandle other = db_add_subkey(DB_ROOT_KEY, "q", DB_STORAGE_PLAIN);
  const DBHandle b = kids_[1];
  const DBHandle child = db_add_subkey(b, "child", DB_STORAGE_PLAIN);
  const DBHandle grandchild = db_add_subkey(child, "grandchild", DB_STORAGE_PLAIN);
  db_add_value(b, 7, DB_TYPE_ASCII, "kept", 0);
  ASSERT_EQ(db_reparent_key(b, other), 1);
  EXPECT_EQ(child_names(p_), "acd");
  EXPECT_EQ(child_names(other), "b");
  EXPECT_STREQ(db_key_path(grandchild), "/q/b/child/grandchild");
  EXPECT_EQ(db_parent_key(b), other);
  EXPECT_EQ(db_parent_key(child), b);
  EXPECT_EQ(db_key_index(kids_[2]), 1);
  for (DBHandle k : {b, child, grandchild, kids_[0], kids_[2], kids_[3]}) EXPECT_EQ(db_key_is_valid(k), 1);
  const char* text = nullptr;
  ASSERT_NE(db_retrieve_value(db_value_by_name(b, 7), &text), nullptr);
  EXPECT_STREQ(text, "kept");

  // Both refusals come before anything is changed, as the unchanged path at the end shows.
  std::string err = uik_stderr_of([&] { EXPECT_EQ(db_reparent_key(b, other), 0); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-ERROR, db_reparent_key: new parent and existing parent are the same\n");
  // Under its own subtree a key would be cut off from the root.
  err = uik_stderr_of([&] { EXPECT_EQ(db_reparent_key(b, grandchild), 0); });
  EXPECT_NE(err.find("inside its subtree"), std::string::npos) << err;
  EXPECT_STREQ(db_key_path(grandchild), "/q/b/child/grandchild");
}

TEST_F(DbMoves, RenamingReusesAShorterName) {
  const DBHandle b = kids_[1];
  ASSERT_EQ(db_rename_key_name(b, "longer"), 1);
  const char* before = db_key_name(b);
  ASSERT_EQ(db_rename_key_name(b, "short"), 1);
  // This compares the pointers, not the texts: the shorter name was written into the old one's
  // memory. A pointer kept from db_key_name therefore shows the new name after such a rename.
  EXPECT_EQ(db_key_name(b), before);
  EXPECT_STREQ(db_key_name(b), "short");
  // db_add_subkey would refuse both this name and the next one.
  EXPECT_EQ(db_rename_key_name(b, ""), 1);  // names are not checked here
  EXPECT_EQ(db_rename_key_name(b, "x/y"), 1);
  EXPECT_STREQ(db_key_name(b), "x/y");
}

TEST_F(DbMoves, DeletingFreesTheWholeSubtree) {
  const DBHandle b = kids_[1];
  std::vector<DBHandle> below{b};
  // Three children each for below[0] to below[3] make 13 keys on three levels. The parent is in
  // the list by the time it is needed, since i / 3 is never above i.
  for (int i = 0; i < 12; ++i) below.push_back(db_add_subkey(below[i / 3], "n", DB_STORAGE_PLAIN));
  // An array of texts with three unset elements, on a key two levels below b, so that the delete
  // also meets a value with memory of its own to release.
  db_add_value(below[5], 1, DB_TYPE_ASCII_ARRAY, nullptr, 3);
  ASSERT_EQ(db_del_key(b), 1);
  for (DBHandle k : below) EXPECT_EQ(db_key_is_valid(k), 0);
  // b has to leave kids_ first, because expect_consistent requires each handle in it to be valid.
  kids_.erase(kids_.begin() + 1);
  EXPECT_EQ(child_names(p_), "acd");
  expect_consistent();
  EXPECT_EQ(uik_stderr_of([] { EXPECT_EQ(db_del_key(DB_ROOT_KEY), 0); }),
            "%UIMSG-UI-INTERNAL-ERROR, DB: db_del_key - Cannot delete root key\n");
}

// Handles and indexes must hold while the children's storage is moved to make room. The 300 are
// made first and checked afterwards, so that the early ones have been through the growth.
TEST_F(DbMoves, ChildrenSurviveTheirArrayGrowing) {
  std::vector<DBHandle> many;
  for (int i = 0; i < 300; ++i) many.push_back(db_add_subkey(kids_[0], std::to_string(i).c_str(), DB_STORAGE_PLAIN));
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(db_key_name(many[i]), std::to_string(i));
    EXPECT_EQ(db_key_index(many[i]), i);
  }
  // The parent itself moves when its own siblings grow.
  for (int i = 0; i < 40; ++i) db_add_subkey(p_, "more", DB_STORAGE_PLAIN);
  EXPECT_EQ(db_num_subkeys(kids_[0]), 300);
  EXPECT_EQ(db_parent_key(many[299]), kids_[0]);
}

// The new key is put inside the tree being copied, so a walk that did not leave it out would go on
// copying its own result. The copy holds a to d, and its own deep has no child named copy.
TEST_F(DbMoves, CopyingIntoItsOwnSubtreeCopiesOnce) {
  const DBHandle deep = db_add_subkey(kids_[1], "deep", DB_STORAGE_PLAIN);
  db_add_value(deep, 2, DB_TYPE_ASCII, "text", 0);
  const DBHandle copy = db_copy(deep, "copy", p_);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  EXPECT_STREQ(db_key_path(copy), "/p/b/deep/copy");
  EXPECT_EQ(child_names(copy), "abcd");
  const DBHandle copied_deep = db_key_by_name("/p/b/deep/copy/b/deep");
  ASSERT_NE(copied_deep, DB_HANDLE_ERROR);
  EXPECT_EQ(db_num_subkeys(copied_deep), 0);  // the copy stopped at itself
  const char* original = nullptr;
  const char* copied = nullptr;
  db_retrieve_value(db_value_by_name(deep, 2), &original);
  db_retrieve_value(db_value_by_name(copied_deep, 2), &copied);
  EXPECT_STREQ(copied, "text");
  // The copied value has its own text, so changing or deleting one leaves the other alone.
  EXPECT_NE(copied, original);
  // A second copy is not held back by the first.
  const DBHandle again = db_copy(DB_ROOT_KEY, "again", deep);
  // The finished copy is now an ordinary child of deep and is copied like one.
  EXPECT_EQ(child_names(again), "copy");
  EXPECT_EQ(db_copy(DB_ROOT_KEY, "none", DB_HANDLE_ERROR), 0u);
}

// Searches by name after every kind of change to the tree, judged by a
// plain walk of the tree through its handles: hubs with many children
// (looked up through the name entries), names on many keys (scanned),
// renames, reparents, copies, moves and deletes.
class DbNames : public UikDbTest {
 protected:
  // The error test comes first, so db_key_name is not asked about the handle that marks the end.
  // Going by index makes the first of several equal names the answer.
  static DBHandle walk_child(DBHandle key, const std::string& name) {
    for (int i = 0;; ++i) {
      const DBHandle c = db_subkey_by_index(key, i);
      if (c == DB_HANDLE_ERROR || db_key_name(c) == name) return c;
    }
  }
  // Sets the order that db_descendant_by_name has to follow: a child, then all below it, then its
  // next sibling. A deep match under the first child thus wins over the second child itself. The
  // starting key is not tested.
  static DBHandle walk_descendant(DBHandle key, const std::string& name) {
    for (int i = 0;; ++i) {
      const DBHandle c = db_subkey_by_index(key, i);
      if (c == DB_HANDLE_ERROR) return c;
      if (db_key_name(c) == name) return c;
      const DBHandle below = walk_descendant(c, name);
      if (below != DB_HANDLE_ERROR) return below;
    }
  }
  // Puts the starting key in front, which the test relies on to leave top out of its picks.
  static void all_keys(DBHandle key, std::vector<DBHandle>* out) {
    out->push_back(key);
    for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) all_keys(c, out);
  }
  // Climbs from k towards the root. A key counts as inside itself, so the test uses this to rule
  // out both a key and its subtree as a new parent.
  static bool inside(DBHandle top, DBHandle k) {
    for (; k != DB_HANDLE_ERROR && k != DB_ROOT_KEY; k = db_parent_key(k))
      if (k == top) return true;
    return false;
  }
};

TEST_F(DbNames, SearchesByNameFollowEveryChange) {
  const char* const names[] = {"a", "b", "same", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "dup"};
  // The seed is fixed, so that a failure shows up again at the same step of the same program.
  std::mt19937 rng(515);
  // About one name in three gets a number from 0 to 39 behind it, such as n317 from n3 and 17.
  // Names thus repeat often, but searches for an absent name also occur.
  auto pick_name = [&] { return std::string(names[rng() % std::size(names)]) + (rng() % 3 == 0 ? std::to_string(rng() % 40) : ""); };
  const DBHandle top = db_add_subkey(DB_ROOT_KEY, "top", DB_STORAGE_PLAIN);
  // The hubs are never deleted, renamed or given a new parent below, so these handles hold for the
  // whole run. They share one name, which tests the choice among equal siblings.
  std::vector<DBHandle> hubs;
  for (int i = 0; i < 3; ++i) hubs.push_back(db_add_subkey(top, "hub", DB_STORAGE_PLAIN));
  for (int step = 0; step < 1500; ++step) {
    std::vector<DBHandle> keys;
    all_keys(top, &keys);
    // The three hubs are always there, so the divisor is at least 3.
    const DBHandle k = keys[1 + rng() % (keys.size() - 1)];  // never top itself
    const bool is_hub = std::find(hubs.begin(), hubs.end(), k) != hubs.end();
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2:  // most keys go under a hub, so that hubs have dozens of children
        // The string from pick_name lives until the end of the whole call, so the pointer into it
        // stays good while the key is added.
        db_add_subkey(rng() % 4 != 0 ? hubs[rng() % hubs.size()] : k, rng() % 5 == 0 ? "dup" : pick_name().c_str(),
                      DB_STORAGE_PLAIN);
        break;
      case 3:
        // Deleting takes a whole subtree, so it waits until there are more than 60 keys; otherwise
        // the tree could shrink to little more than the hubs.
        if (!is_hub && keys.size() > 60) {
          ASSERT_EQ(db_del_key(k), 1);
        }
        break;
      case 4:
        if (!is_hub) {
          ASSERT_EQ(db_rename_key_name(k, pick_name().c_str()), 1);
        }
        break;
      case 5: {
        const DBHandle to = keys[rng() % keys.size()];
        // These conditions leave out the moves that db_reparent_key refuses: to the present
        // parent, and to the key itself or a place below it.
        if (!is_hub && !inside(k, to) && db_parent_key(k) != to) {
          ASSERT_EQ(db_reparent_key(k, to), 1);
        }
        break;
      }
      case 6:
        // Both limits hold growth down, as a copy brings the whole subtree of k along. The target
        // may lie inside k, which is allowed.
        if (db_num_subkeys(k) < 6 && keys.size() < 400) {
          ASSERT_NE(db_copy(keys[rng() % keys.size()], pick_name().c_str(), k), DB_HANDLE_ERROR);
        }
        break;
      default: {
        const DBHandle parent = db_parent_key(k);
        const int n = db_num_subkeys(parent);
        if (n > 1) {
          ASSERT_EQ(db_move_key_handle(parent, DB_BEFORE, static_cast<int>(rng() % n), db_key_index(k)), 1);
        }
        break;
      }
    }
    // The step may have added or freed keys, so the handles gathered before it can't be used for
    // the probes.
    keys.clear();
    all_keys(top, &keys);
    for (int probe = 0; probe < 6; ++probe) {
      // Probe 0 takes a hub, where there are many children. Even probes search for a name that
      // some key has, odd ones for a drawn name that may be absent.
      const DBHandle at = probe == 0 ? hubs[rng() % hubs.size()] : keys[rng() % keys.size()];
      const std::string name = probe % 2 == 0 ? std::string(db_key_name(keys[rng() % keys.size()])) : pick_name();
      const DBHandle child = walk_child(at, name);
      ASSERT_EQ(db_subkey_by_name(at, name.c_str()), child) << step << " " << name;
      // With equal names the index must belong to the same child that the handle search gave.
      ASSERT_EQ(db_subkey_index_by_name(at, name.c_str()), child == DB_HANDLE_ERROR ? -1 : db_key_index(child));
      ASSERT_EQ(db_descendant_by_name(at, name.c_str()), walk_descendant(at, name)) << step << " " << name;
    }
  }
  // The entries go with the database and come back empty.
  db_terminate();
  ASSERT_EQ(db_initialize(29), 1);
  const DBHandle fresh = db_add_subkey(DB_ROOT_KEY, "top", DB_STORAGE_PLAIN);
  for (int i = 0; i < 20; ++i) db_add_subkey(fresh, "k", DB_STORAGE_PLAIN);
  // The three hubs had this name before the restart. An entry left over from then would give a
  // handle here instead of DB_HANDLE_ERROR.
  EXPECT_EQ(db_subkey_by_name(fresh, "hub"), DB_HANDLE_ERROR);
  EXPECT_EQ(db_descendant_by_name(DB_ROOT_KEY, "hub"), DB_HANDLE_ERROR);
  EXPECT_EQ(db_descendant_by_name(DB_ROOT_KEY, "k"), db_subkey_by_index(fresh, 0));
}

}  // namespace
