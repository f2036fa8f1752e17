#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "coreservices/containers.h"
#include "cs_test_support.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"

namespace {

// ---- Hash tables ------------------------------------------------------------

struct Table {
  htab_table* t;
  explicit Table(htab_table* table) : t(table) {}
  ~Table() { htab_destroy(t); }
};

int total_entries(const htab_table* t) {
  int n = 0;
  for (int i = 0; i < t->bucket_count; ++i) n += static_cast<int>(t->buckets[i].count);
  return n;
}

TEST(Htab, IntKeysAgreeWithUnorderedMapUnderRandomOperations) {
  Table table(htab_create(sizeof(int), 97, HTAB_KEY_INT, nullptr, 0, 0, 0));
  ASSERT_NE(table.t, nullptr);
  std::unordered_map<int, int> model;
  std::mt19937 rng(16);
  for (int step = 0; step < 20000; ++step) {
    int key = static_cast<int>(rng() % 600) - 300;
    switch (rng() % 4) {
      case 0: {  // find or add, then store a value
        auto* data = static_cast<int*>(htab_access(table.t, &key, HTAB_KEY_INT, HTAB_FIND_OR_ADD));
        ASSERT_NE(data, nullptr);
        if (model.count(key) == 0) {
          EXPECT_EQ(*data, 0) << "new entries start zeroed";
        }
        int value = static_cast<int>(rng());
        *data = value;
        model[key] = value;
        break;
      }
      case 1: {
        void* removed = htab_access(table.t, &key, HTAB_KEY_INT, HTAB_REMOVE);
        EXPECT_EQ(removed != nullptr, model.erase(key) == 1) << key;
        break;
      }
      default: {
        auto* data = static_cast<int*>(htab_access(table.t, &key, HTAB_KEY_INT, HTAB_FIND));
        auto it = model.find(key);
        ASSERT_EQ(data != nullptr, it != model.end()) << key;
        if (data != nullptr) {
          EXPECT_EQ(*data, it->second);
        }
      }
    }
    ASSERT_EQ(total_entries(table.t), static_cast<int>(model.size()));
  }
  for (int i = 0; i < table.t->bucket_count; ++i)
    EXPECT_EQ(table.t->buckets[i].count == 0, table.t->buckets[i].entries == nullptr)
        << "an emptied bucket frees its array";
}

TEST(Htab, FoldedStringKeysAgreeWithAnUpperCaseModel) {
  Table table(htab_create(sizeof(int), 31, HTAB_KEY_STRING, nullptr, 16, 0, HTAB_FOLD_CASE));
  ASSERT_NE(table.t, nullptr);
  std::unordered_map<std::string, int> model;
  std::mt19937 rng(5);
  const char letters[] = "aAbBcC_1";
  for (int step = 0; step < 5000; ++step) {
    std::string key;
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) key += letters[rng() % 8];
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (rng() % 3 == 0) {
      EXPECT_EQ(htab_access(table.t, key.c_str(), HTAB_KEY_STRING, HTAB_REMOVE) != nullptr,
                model.erase(upper) == 1);
    } else {
      auto* data = static_cast<int*>(
          htab_access(table.t, key.c_str(), HTAB_KEY_STRING, HTAB_FIND_OR_ADD));
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(*data, model[upper]);
      *data = step + 1;
      model[upper] = step + 1;
    }
  }
  EXPECT_EQ(total_entries(table.t), static_cast<int>(model.size()));
}

TEST(Htab, FoldingFindsALowerCaseKeyByItsUpperCaseAndStoresItFolded) {
  Table wide(htab_create(8, 16, HTAB_KEY_WSTRING, nullptr, 12, 1, HTAB_FOLD_CASE));
  auto* entry = static_cast<char16_t*>(htab_access(wide.t, u"model.prt", HTAB_KEY_WSTRING, HTAB_ADD));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::u16string(entry), u"MODEL.PRT") << "return-entries gives the (folded) key";
  EXPECT_EQ(htab_access(wide.t, u"MODEL.PRT", HTAB_KEY_WSTRING, HTAB_FIND), entry);
  EXPECT_EQ(htab_access(wide.t, u"Model.Prt", HTAB_KEY_WSTRING, HTAB_FIND), entry);

  Table exact(htab_create(8, 16, HTAB_KEY_STRING, nullptr, 12, 0, 0));
  ASSERT_NE(htab_access(exact.t, "abc", HTAB_KEY_STRING, HTAB_ADD), nullptr);
  EXPECT_EQ(htab_access(exact.t, "ABC", HTAB_KEY_STRING, HTAB_FIND), nullptr);
  EXPECT_NE(htab_access(exact.t, "abc", HTAB_KEY_STRING, HTAB_FIND), nullptr);
}

TEST(Htab, KeyAreaDataAreaAndKindsOfKeys) {
  // Data follows the key area: 12 wide characters = 24 bytes.
  Table t(htab_create(sizeof(double), 8, HTAB_KEY_WSTRING, nullptr, 12, 1, 0));
  EXPECT_EQ(t.t->key_size, 24);
  EXPECT_EQ(t.t->entry_size, 24 + 8);
  auto* entry = static_cast<unsigned char*>(htab_access(t.t, u"k", HTAB_KEY_WSTRING, HTAB_ADD));
  Table d(htab_create(sizeof(double), 8, HTAB_KEY_WSTRING, nullptr, 12, 0, 0));
  auto* data = static_cast<unsigned char*>(htab_access(d.t, u"k", HTAB_KEY_WSTRING, HTAB_ADD));
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data - 24, u"k", 4), 0) << "the data area lies after the key area";

  // A string key must be shorter than its area, terminator included.
  EXPECT_EQ(htab_access(t.t, u"twelve chars", HTAB_KEY_WSTRING, HTAB_ADD), nullptr);
  EXPECT_NE(htab_access(t.t, u"eleven char", HTAB_KEY_WSTRING, HTAB_ADD), nullptr);

  Table f(htab_create(4, 8, HTAB_KEY_FLOAT, nullptr, 0, 0, 0));
  float k = 2.5f;
  ASSERT_NE(htab_access(f.t, &k, HTAB_KEY_FLOAT, HTAB_ADD), nullptr);
  float same = 2.5f, other = 2.25f;
  EXPECT_NE(htab_access(f.t, &same, HTAB_KEY_FLOAT, HTAB_FIND), nullptr);
  EXPECT_EQ(htab_access(f.t, &other, HTAB_KEY_FLOAT, HTAB_FIND), nullptr);

  Table b(htab_create(4, 8, HTAB_KEY_BYTES, nullptr, 3, 0, 0));
  const unsigned char k1[3] = {0, 1, 2}, k2[3] = {0, 1, 3};
  ASSERT_NE(htab_access(b.t, k1, HTAB_KEY_BYTES, HTAB_ADD), nullptr);
  EXPECT_NE(htab_access(b.t, k1, HTAB_KEY_BYTES, HTAB_FIND), nullptr);
  EXPECT_EQ(htab_access(b.t, k2, HTAB_KEY_BYTES, HTAB_FIND), nullptr);

  // Bad arguments.
  EXPECT_EQ(htab_create(4, 0, HTAB_KEY_INT, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(htab_create(4, 8, 9, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(htab_create(70000, 8, HTAB_KEY_INT, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(htab_access(b.t, k1, HTAB_KEY_BYTES, 7), nullptr);
  EXPECT_EQ(htab_access(b.t, nullptr, HTAB_KEY_BYTES, HTAB_FIND), nullptr);
}

TEST(Htab, AddDoesNotSearchAndEmptyStringsUseBucketZero) {
  Table t(htab_create(4, 64, HTAB_KEY_STRING, nullptr, 8, 0, 0));
  ASSERT_NE(htab_access(t.t, "x", HTAB_KEY_STRING, HTAB_ADD), nullptr);
  ASSERT_NE(htab_access(t.t, "x", HTAB_KEY_STRING, HTAB_ADD), nullptr);
  EXPECT_EQ(total_entries(t.t), 2);
  ASSERT_NE(htab_access(t.t, "", HTAB_KEY_STRING, HTAB_ADD), nullptr);
  EXPECT_EQ(t.t->buckets[0].count, 1u);
}

TEST(Htab, AnEightBitHashUsesAtMost256Buckets) {
  Table t(htab_create(4, 1000, HTAB_KEY_INT, nullptr, 0, 0, 0));
  for (int k = 0; k < 20000; ++k) ASSERT_NE(htab_access(t.t, &k, HTAB_KEY_INT, HTAB_ADD), nullptr);
  int used = 0, beyond = 0;
  for (int i = 0; i < 1000; ++i) {
    if (t.t->buckets[i].count != 0) ++used;
    if (i >= 256 && t.t->buckets[i].count != 0) ++beyond;
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(used, 256) << "the table is a permutation: every hash value occurs";
}

struct CountingAllocator {
  static inline int adds = 0, removes = 0;
  static void* alloc(int size, htab_bucket* bucket, int remove, int position) {
    (remove ? removes : adds)++;
    return htab_default_entry_alloc(size, bucket, remove, position);
  }
};

TEST(Htab, ACallerAllocatorAddsAndRemovesEntries) {
  Table t(htab_create(4, 8, HTAB_KEY_INT, CountingAllocator::alloc, 0, 0, 0));
  int k = 7;
  htab_access(t.t, &k, HTAB_KEY_INT, HTAB_FIND_OR_ADD);
  htab_access(t.t, &k, HTAB_KEY_INT, HTAB_FIND_OR_ADD);
  htab_access(t.t, &k, HTAB_KEY_INT, HTAB_REMOVE);
  EXPECT_EQ(CountingAllocator::adds, 1);
  EXPECT_EQ(CountingAllocator::removes, 1);
}

// ---- Binary search and integers ---------------------------------------------

int cmp_int(const void* a, const void* b) {
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

TEST(BinSearch, FoundIndexOrInsertionPoint) {
  const int a[] = {1, 3, 7};
  struct Case {
    int wanted;
    int found;
    int position;
  };
  for (Case c : {Case{5, 0, 2}, Case{0, 0, 0}, Case{1, 1, 0}, Case{3, 1, 1}, Case{7, 1, 2},
                 Case{8, 0, 3}, Case{2, 0, 1}}) {
    int position = -9;
    EXPECT_EQ(bin_search(3, cmp_int, &c.wanted, a, sizeof(int), &position), c.found) << c.wanted;
    EXPECT_EQ(position, c.position) << c.wanted;
  }
  int position = -9, five = 5;
  EXPECT_EQ(bin_search(0, cmp_int, &five, nullptr, sizeof(int), &position), 0);
  EXPECT_EQ(position, 0);

  int v1 = 1, v3 = 3, v7 = 7;
  void* ptrs[] = {&v1, &v3, &v7};
  EXPECT_EQ(ptr_bin_search(3, cmp_int, &five, ptrs, &position), 0);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(ptr_bsearch_index(3, cmp_int, &v7, ptrs), 2);
  EXPECT_EQ(ptr_bsearch_index(3, cmp_int, &five, ptrs), -1);
}

TEST(BinSearch, InsertionPointsKeepRandomArraysSorted) {
  std::mt19937 rng(3);
  std::vector<int> v;
  for (int i = 0; i < 2000; ++i) {
    int x = static_cast<int>(rng() % 500);
    int position = 0;
    int found = bin_search(static_cast<int>(v.size()), cmp_int, &x, v.data(), sizeof(int), &position);
    auto lower = std::lower_bound(v.begin(), v.end(), x);
    ASSERT_EQ(found, lower != v.end() && *lower == x);
    if (!found) {
      ASSERT_EQ(position, lower - v.begin());
      v.insert(v.begin() + position, x);
    } else {
      ASSERT_EQ(v[position], x);
    }
  }
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(IntArrays, ShellSortSearchAndLinearFind) {
  std::mt19937 rng(11);
  for (int n : {0, 1, 2, 7, 100, 1001}) {
    std::vector<int> v(n);
    for (int& x : v) x = static_cast<int>(rng() % 200) - 100;
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    int_shell_sort(v.data(), n);
    EXPECT_EQ(v, sorted);
  }
  const int s[] = {-4, 0, 9, 12};
  EXPECT_EQ(int_bsearch(4, s, 9), 2);
  EXPECT_EQ(int_bsearch(4, s, 10), -1);
  EXPECT_EQ(int_bsearch(0, s, 9), -1);

  int* x = nullptr;
  EXPECT_EQ(int_xar_find(5, x), -1);
  x = static_cast<int*>(xar_alloc(3, sizeof(int), 2));
  x[0] = 5;
  x[1] = 8;
  x[2] = 5;
  EXPECT_EQ(int_xar_find(5, x), 0);
  EXPECT_EQ(int_xar_find(8, x), 1);
  EXPECT_EQ(int_xar_find(9, x), -1);
  xar_free(&x);
}

TEST(IntArrays, SortedArraysAgreeWithStdSet) {
  int* a = nullptr;
  std::vector<int> model;
  std::mt19937 rng(8);
  for (int i = 0; i < 3000; ++i) {
    int v = static_cast<int>(rng() % 300) - 150;
    bool present = std::binary_search(model.begin(), model.end(), v);
    if (rng() % 3 == 0) {
      EXPECT_EQ(xar_sorted_int_remove(&a, v), present ? 1 : 0);
      if (present) model.erase(std::lower_bound(model.begin(), model.end(), v));
    } else {
      EXPECT_EQ(xar_sorted_int_insert(&a, v), present ? 1 : 0);
      if (!present) model.insert(std::lower_bound(model.begin(), model.end(), v), v);
    }
    ASSERT_EQ(xar_count(&a), static_cast<int>(model.size()));
    EXPECT_EQ(xar_sorted_int_contains(a, v),
              std::binary_search(model.begin(), model.end(), v) ? 1 : 0);
  }
  EXPECT_EQ(std::vector<int>(a, a + xar_count(&a)), model);
  EXPECT_EQ(xar_sorted_int_contains(nullptr, 1), 0);
  xar_free(&a);

  unsigned* u = nullptr;
  EXPECT_EQ(xar_sorted_uint_insert(&u, 0x80000000u), 0);
  EXPECT_EQ(xar_sorted_uint_insert(&u, 1u), 0);
  EXPECT_EQ(xar_sorted_uint_insert(&u, 0x80000000u), 1) << "present: its position";
  EXPECT_EQ(xar_sorted_uint_insert(&u, 0xFFFFFFFFu), 2) << "unsigned order";
  EXPECT_EQ(xar_count(&u), 3);
  xar_free(&u);
}

TEST(IntArrays, InsertingAnExistingValueLeavesTheArrayUnchanged) {
  int* a = nullptr;
  EXPECT_EQ(xar_sorted_int_insert(&a, 4), 0);
  EXPECT_EQ(xar_sorted_int_insert(&a, 2), 0);
  EXPECT_EQ(xar_sorted_int_insert(&a, 4), 1);
  ASSERT_EQ(xar_count(&a), 2);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[1], 4);
  xar_free(&a);
}

// ---- Red-black tree ---------------------------------------------------------

int cmp_data(const void* a, const void* b) { return cmp_int(a, b); }

// Checks the red-black properties and parent links; the black height.
int check_subtree(const rbt_node* n, const rbt_node* parent) {
  if (n == nullptr) return 1;
  EXPECT_EQ(n->parent, parent);
  if (n->colour == 0) {
    EXPECT_TRUE(n->left == nullptr || n->left->colour == 1) << "red node with a red child";
    EXPECT_TRUE(n->right == nullptr || n->right->colour == 1) << "red node with a red child";
  }
  int l = check_subtree(n->left, n);
  int r = check_subtree(n->right, n);
  EXPECT_EQ(l, r) << "unequal black heights";
  return l + (n->colour == 1 ? 1 : 0);
}

std::vector<int> in_order(const rbt_tree* t) {
  std::vector<int> out;
  for (rbt_node* n = rbt_next(t, nullptr); n != nullptr; n = rbt_next(t, n))
    out.push_back(*static_cast<int*>(n->data));
  return out;
}

TEST(RedBlackTree, AgreesWithStdMapUnderRandomInsertsAndDeletes) {
  rbt_tree* t = rbt_create(8);
  ASSERT_NE(t, nullptr);
  std::vector<int> values(1000);
  for (int i = 0; i < 1000; ++i) values[i] = i;
  std::map<int, int*> model;
  std::mt19937 rng(1958);
  for (int step = 0; step < 30000; ++step) {
    int k = static_cast<int>(rng() % 1000);
    if (rng() % 5 < 3) {
      rbt_node* n = rbt_insert(t, &values[k], cmp_data);
      ASSERT_EQ(n != nullptr, model.count(k) == 0) << k;
      if (n != nullptr) {
        EXPECT_EQ(n->data, &values[k]);
        model[k] = &values[k];
      }
    } else {
      rbt_node* n = rbt_find(t, &k, cmp_data);
      ASSERT_EQ(n != nullptr, model.count(k) == 1) << k;
      if (n != nullptr) {
        rbt_delete(t, n);
        model.erase(k);
      }
    }
    if (step % 500 == 0) {
      ASSERT_TRUE(t->root == nullptr || t->root->colour == 1);
      check_subtree(t->root, nullptr);
      if (HasFailure()) return;
    }
  }
  std::vector<int> keys;
  for (auto& kv : model) keys.push_back(kv.first);
  EXPECT_EQ(in_order(t), keys);
  check_subtree(t->root, nullptr);
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(rbt_find(t, &k, cmp_data) != nullptr, model.count(k) == 1);
  rbt_destroy(t);
}

TEST(RedBlackTree, AnEqualInsertChangesNothingAndSlotsAreReused) {
  rbt_tree* t = rbt_create(4);
  int v[6] = {5, 3, 8, 1, 4, 5};
  for (int i = 0; i < 5; ++i) ASSERT_NE(rbt_insert(t, &v[i], cmp_data), nullptr);
  EXPECT_EQ(rbt_insert(t, &v[5], cmp_data), nullptr);
  EXPECT_EQ(in_order(t), (std::vector<int>{1, 3, 4, 5, 8}));
  // Four slots in the first block, then a block of eight.
  ASSERT_EQ(xar_count(&t->store.blocks), 2);
  EXPECT_EQ(t->store.blocks[0].capacity, 4);
  EXPECT_EQ(t->store.blocks[1].capacity, 8);
  EXPECT_EQ(t->store.blocks[1].used, 1);

  rbt_node* three = rbt_find(t, &v[1], cmp_data);
  rbt_delete(t, three);
  EXPECT_EQ(in_order(t), (std::vector<int>{1, 4, 5, 8}));
  int nine = 9;
  rbt_insert(t, &nine, cmp_data);
  EXPECT_EQ(t->store.blocks[1].used, 1) << "a freed slot is reused before a new one";
  EXPECT_EQ(in_order(t), (std::vector<int>{1, 4, 5, 8, 9}));

  int outside = 0;
  EXPECT_EQ(pool_slot_free(&t->store, &outside, sizeof(rbt_node)), 0);
  auto* inside = reinterpret_cast<unsigned char*>(t->store.blocks[0].memory) + 1;
  EXPECT_EQ(pool_slot_free(&t->store, inside, sizeof(rbt_node)), 0) << "not a slot boundary";
  auto* unused = reinterpret_cast<unsigned char*>(t->store.blocks[1].memory) + 3 * sizeof(rbt_node);
  EXPECT_EQ(pool_slot_free(&t->store, unused, sizeof(rbt_node)), 0) << "never handed out";
  rbt_destroy(t);
}

TEST(NodeStore, BlocksDoubleUpToTheMaximum) {
  pool_slot_store store{};
  store.first_capacity = 500;
  std::vector<void*> slots;
  for (int i = 0; i < 500 + 1000 + 2000 + 4000 + 6553 + 1; ++i) {
    void* s = pool_slot_alloc(&store, RBT_MAX_BLOCK, 40);
    ASSERT_NE(s, nullptr);
    slots.push_back(s);
  }
  std::vector<int> capacities;
  for (int i = 0; i < xar_count(&store.blocks); ++i) capacities.push_back(store.blocks[i].capacity);
  EXPECT_EQ(capacities, (std::vector<int>{500, 1000, 2000, 4000, 6553, 6553}));
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()) << "slots are distinct";
  pool_slot_release(&store);
}

TEST(RedBlackTree, DumpPrintsRightSubtreeFirstWithColours) {
  rbt_tree* t = rbt_create(8);
  int v[3] = {2, 1, 3};
  for (int& x : v) rbt_insert(t, &x, cmp_data);
  zvt::CaptureStd capture(1);
  rbt_dump([](void* d) { std::printf("%d", *static_cast<int*>(d)); }, t->root, 0);
  EXPECT_EQ(capture.text(), "    [R] 3\n [B] 2\n    [R] 1\n");
  rbt_destroy(t);
}

// ---- ORDER_ARRAY ------------------------------------------------------------

template <int Size>
struct Record {
  int key;
  int serial;
  unsigned char pad[Size - 2 * sizeof(int)];
};

template <int Size>
void check_order_array(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Record<Size>> records(n);
  for (int i = 0; i < n; ++i) {
    records[i].key = static_cast<int>(rng() % 50);
    records[i].serial = i;
    std::memset(records[i].pad, i & 0xFF, sizeof records[i].pad);
  }
  auto expected = records;
  auto by_key_then_serial = [](const void* a, const void* b) {
    auto* x = static_cast<const Record<Size>*>(a);
    auto* y = static_cast<const Record<Size>*>(b);
    if (x->key != y->key) return x->key - y->key;
    return x->serial - y->serial;
  };
  std::sort(expected.begin(), expected.end(), [&](auto& a, auto& b) { return by_key_then_serial(&a, &b) < 0; });
  ORDER_ARRAY(records.data(), n, by_key_then_serial, Size);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(records[i].key, expected[i].key) << i;
    ASSERT_EQ(records[i].serial, expected[i].serial) << i;
    ASSERT_EQ(records[i].pad[Size - 2 * sizeof(int) - 1], expected[i].serial & 0xFF)
        << "the whole record moves";
  }
}

TEST(OrderArray, SortsRecordsInPlaceSmallAndLarge) {
  for (int n : {0, 1, 2, 12, 13, 200}) {
    check_order_array<16>(n, static_cast<unsigned>(n));
    check_order_array<600>(n, static_cast<unsigned>(n));  // held aside on the heap
  }
}

TEST(OrderArray, InvalidInputMovesNothing) {
  int a[3] = {3, 1, 2};
  zvt::CaptureStd capture(1);
  ORDER_ARRAY(a, -1, cmp_int, sizeof(int));
  ORDER_ARRAY(a, 3, cmp_int, 0);
  EXPECT_EQ(capture.text(), "ORDER_ARRAY:  invalid input\nORDER_ARRAY:  invalid input\n");
  EXPECT_EQ(a[0], 3);
  ORDER_ARRAY(a, 3, cmp_int, sizeof(int));
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{1, 2, 3}));
}

// ---- Extensible arrays ------------------------------------------------------

TEST(XarOps, DupFreeReleaseAndFill) {
  int* a = static_cast<int*>(xar_alloc(3, sizeof(int), 2));
  a[0] = 1;
  a[1] = 2;
  a[2] = 3;
  int* copy = nullptr;
  EXPECT_EQ(xar_dup(&a, sizeof(int), 2, &copy), copy);
  ASSERT_EQ(xar_count(&copy), 3);
  EXPECT_NE(copy, a);
  EXPECT_EQ(std::vector<int>(copy, copy + 3), (std::vector<int>{1, 2, 3}));
  xar_free(&copy);
  int* none = nullptr;
  copy = a;
  EXPECT_EQ(xar_dup(&none, sizeof(int), 2, &copy), nullptr);
  EXPECT_EQ(copy, nullptr);
  xar_free(&a);

  char** strings = nullptr;
  const char* argv1[] = {"a", "bb", nullptr};
  EXPECT_EQ(xar_str_fill(&strings, 3, argv1), 0);
  ASSERT_EQ(xar_count(&strings), 3);
  EXPECT_STREQ(strings[1], "bb");
  EXPECT_EQ(strings[2], nullptr);
  EXPECT_NE(strings[0], argv1[0]) << "copies";
  const char* argv2[] = {"c"};
  EXPECT_EQ(xar_str_fill(&strings, 1, argv2), 0);
  ASSERT_EQ(xar_count(&strings), 1);
  EXPECT_STREQ(strings[0], "c");

  static int released = 0;
  xar_ptr_release(&strings, [](void* element) {
    ++released;
    freemem_clear(element);
  });
  EXPECT_EQ(released, 1);
  EXPECT_NE(strings, nullptr) << "emptied, not freed";
  EXPECT_EQ(xar_count(&strings), 0);
  xar_ptr_release_free(&strings, nullptr);
  EXPECT_EQ(strings, nullptr);

  void** ptrs = nullptr;
  void* p1 = getmem(10);
  xar_alloc_or_append(&ptrs, 1, sizeof(void*), 2, &p1);
  xar_ptr_free_all(&ptrs);
  EXPECT_EQ(ptrs, nullptr);

  char buf[8] = "abcdef";
  EXPECT_EQ(mem_move(buf + 1, buf, 5), buf + 1);
  EXPECT_STREQ(buf, "aabcde");
}

}  // namespace
