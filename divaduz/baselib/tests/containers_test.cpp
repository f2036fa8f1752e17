// Arrays, sorted containers, maps, queues, iterators, the accumulator, the
// bucket list and the older collection family.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include "baselib/btkstring.h"
#include "btkqueue.h"
#include "btkslist.h"
#include "btkstringmap.h"
#include "btkwstracc.h"
#include "btkxarray.h"
#include "dscollection.h"
#include "rtlcore/memmgr.h"

// The thread library's trap record, as the fatal message names it.
#include "baselib/thr.h"

namespace {

// Pins down the containers' visible rules: capacities that follow the count, sorted order and
// insertion index, exact use counts of shared strings, and first-in-first-out order in a wrapping
// ring. Most tests step a fresh container through small cases and compare it with literal values;
// the long queue run is compared with a plain deque instead. The last test runs its calls in child
// processes, because a keyed operation on a dsXArray ends the program.
TEST(XArray, CapacityIsThePowerOfTwoThatHoldsTheCount) {
  btkXArray<int> a;
  EXPECT_EQ(a.Buffer(), nullptr);
  EXPECT_EQ(a.Capacity(), 0u);
  const std::vector<std::pair<int, uint32_t>> steps = {{1, 1}, {2, 2}, {3, 4}, {5, 8}, {9, 16}, {17, 32}};
  int n = 0;
  // n carries over from step to step, so one array grows all the way. Apart from the first two,
  // each count is one past a power of two: the fifth element takes the capacity from 4 to 8.
  for (auto [count, capacity] : steps) {
    while (n < count) a.Append(n++);
    EXPECT_EQ(a.Capacity(), capacity) << count;
  }
  for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], i);
}

TEST(XArray, RemoveGivesMemoryBackAtOnce) {
  btkXArray<int> one;
  one.Append(7);
  one.RemoveAt(0);
  EXPECT_EQ(one.Buffer(), nullptr);
  EXPECT_EQ(one.Capacity(), 0u);

  // Each case starts with 8 elements. Removing 3 leaves 5, which still need 8 places; removing 4
  // leaves 4, which fit in 4; removing all gives the block back.
  for (auto [removed, capacity] : std::vector<std::pair<int, uint32_t>>{{3, 8}, {4, 4}, {7, 1}, {8, 0}}) {
    btkXArray<int> a;
    for (int i = 0; i < 8; ++i) a.Append(i);
    ASSERT_EQ(a.Capacity(), 8u);
    // Removal starts at index 1 so that element 0 can be checked afterwards; emptying the array
    // therefore takes a second call.
    a.Remove(1, removed == 8 ? 7 : removed);
    if (removed == 8) a.Remove(0, 1);
    EXPECT_EQ(a.Capacity(), capacity) << removed;
    if (removed < 8) {
      EXPECT_EQ(a[0], 0);
      if (a.Count() > 1) {
        // The element now at 1 stood at removed + 1: after removing 3 from index 1 it is the one
        // with value 4.
        EXPECT_EQ(a[1], removed + 1);
      }
    }
  }
}

TEST(XArray, InsertOpensRoomAndKeepsOrder) {
  btkXArray<int> a;
  for (int v : {1, 4}) a.Append(v);
  int two_three[] = {2, 3};
  a.Insert(1, two_three, 2);
  a.Insert(a.Count(), two_three, 1);  // at the count: appends
  std::vector<int> got(a.Data(), a.Data() + a.Count());
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 2}));
  // A source inside the array itself survives the growth.
  a.Insert(0, &a[3], 2);
  // The source was elements 3 and 4, values 4 and 2. Seven elements fit in the capacity of 8, so
  // the old ones just shift by two; reading the source places after that shift would give 2 and 3.
  got.assign(a.Data(), a.Data() + a.Count());
  EXPECT_EQ(got, (std::vector<int>{4, 2, 1, 2, 3, 4, 2}));
  a.Append(a[0]);
  EXPECT_EQ(a[a.Count() - 1], 4);
}

TEST(XArray, ConstructorWithCapacityRoundsUp) {
  // A requested capacity is rounded up to a power of two, 5 to 8, and a request for 0 allocates
  // nothing.
  btkXArrayImpl a(5, sizeof(int));
  EXPECT_EQ(a.Capacity(), 8u);
  EXPECT_NE(a.Buffer(), nullptr);
  btkXArrayImpl none(0, sizeof(int));
  EXPECT_EQ(none.Buffer(), nullptr);
  EXPECT_EQ(btk_pow2_ceil(0), 0u);
  EXPECT_EQ(btk_pow2_ceil(1), 1u);
  EXPECT_EQ(btk_pow2_ceil(1025), 2048u);
}

TEST(SortedFind, ReportsTheInsertionIndexWhenAbsent) {
  btkMap<unsigned, int> m(btk_cmp_unsigned);
  int index = -1;
  // The map is empty, so the key's value does not matter. The point is that index goes from -1 to
  // 0 although nothing was found.
  EXPECT_FALSE(m.Find(&index, btk_cmp_unsigned, &index));
  EXPECT_EQ(index, 0);
  for (unsigned k : {30u, 10u, 20u}) m.Insert(k, static_cast<int>(k) * 2);
  struct Case {
    unsigned key;
    bool found;
    int index;
  };
  // The keys stand as 10, 20, 30. An absent key reports the place where it would go: 25 gives 2,
  // in front of 30, and 35 gives 3, the count.
  for (Case c : {Case{20, true, 1}, Case{25, false, 2}, Case{5, false, 0}, Case{35, false, 3}, Case{10, true, 0},
                 Case{30, true, 2}, Case{15, false, 1}}) {
    EXPECT_EQ(m.Find(&c.key, btk_cmp_unsigned, &index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  // A descending container negates the comparison.
  btkSortedXArray<unsigned> d(btk_cmp_unsigned);
  d.SetDirection(-1);
  for (unsigned v : {10u, 30u, 20u}) d.Add(v);
  EXPECT_EQ(d[0], 30u);
  EXPECT_EQ(d[2], 10u);
  EXPECT_EQ(d.Direction(), -1);
  EXPECT_EQ(d.ElementSize(), sizeof(unsigned));
}

TEST(Map, InsertReplacesAndRemoveCallsTheRemovalFunctionOnce) {
  // Static, so that the removal function below can reach it without a capture. It is cleared
  // because it outlives a single run of the test.
  static std::vector<std::pair<unsigned, int>> removed;
  removed.clear();
  btkMap<unsigned, int> m(btk_cmp_unsigned, [](void* k, void* v) {
    removed.emplace_back(*static_cast<unsigned*>(k), *static_cast<int*>(v));
  });
  m.Insert(5, 50);
  m.Insert(1, 10);
  // Replaces 50 by 55 without calling the removal function, which later sees only the pair 5 and
  // 55.
  m.Insert(5, 55);
  EXPECT_EQ(m.Count(), 2);
  int v = 0;
  EXPECT_TRUE(m.Lookup(5, &v));
  EXPECT_EQ(v, 55);
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(m.RemoveKey(5));
  EXPECT_FALSE(m.RemoveKey(5));
  EXPECT_EQ(removed, (std::vector<std::pair<unsigned, int>>{{5, 55}}));
  EXPECT_EQ(m.Get(5), nullptr);
  EXPECT_EQ(*m.Get(1), 10);
}

TEST(PointerMap, PlainFunctionInterface) {
  static int calls = 0;
  static void* last_value = nullptr;
  btk_pointer_map* map = nullptr;
  // The removal function receives the address of the stored value, not the value itself, hence the
  // extra dereference.
  ASSERT_EQ(btk_map_new(btk_cmp_pointer, [](void*, void* v) { ++calls, last_value = *static_cast<void**>(v); }, &map),
            0);
  // Only the addresses of these three serve as keys and values; their contents are never read.
  int a, b, c;
  EXPECT_EQ(btk_map_put(map, &a, &b), 0);
  EXPECT_EQ(btk_map_put(map, &a, &c), 0);  // replaced, no removal call
  EXPECT_EQ(calls, 0);
  void* out = nullptr;
  EXPECT_EQ(btk_map_get(map, &a, &out), 0);
  EXPECT_EQ(out, &c);
  // An absent key answers 43, for lookup and removal alike; a null map answers 96 in all three
  // calls below.
  EXPECT_EQ(btk_map_get(map, &b, &out), 43);
  EXPECT_EQ(btk_map_remove(map, &b), 43);
  EXPECT_EQ(btk_map_remove(map, &a), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last_value, &c);
  EXPECT_EQ(btk_map_put(nullptr, &a, &b), 96);
  EXPECT_EQ(btk_map_get(nullptr, &a, &out), 96);
  EXPECT_EQ(btk_map_remove(nullptr, &a), 96);
  btk_map_delete(map);
}

TEST(Comparators, PointerOrderHoldsAcrossThe32BitBoundary) {
  // The difference of these two is 0xFFFFFFFF: cut to 32 bits it would be -1
  // and put the larger address first.
  void* low = reinterpret_cast<void*>(uintptr_t{0x1});
  void* high = reinterpret_cast<void*>(uintptr_t{0x100000000});
  EXPECT_EQ(btk_cmp_pointer(&high, &low), 1);
  EXPECT_EQ(btk_cmp_pointer(&low, &high), -1);
  EXPECT_EQ(btk_cmp_pointer(&low, &low), 0);
  btkMap<void*, int> m(btk_cmp_pointer);
  // 0x100000001 and 0x1 agree in their low 32 bits, so a comparison cut to that width would take
  // them for the same key.
  for (uintptr_t p : {uintptr_t{0x300000000}, uintptr_t{0x2}, uintptr_t{0x100000001}, uintptr_t{0x1}})
    m.Insert(reinterpret_cast<void*>(p), static_cast<int>(p & 0xF));
  for (int i = 1; i < m.Count(); ++i) EXPECT_LT(m.KeyAt(i - 1), m.KeyAt(i));
  int v = 0;
  EXPECT_TRUE(m.Lookup(reinterpret_cast<void*>(uintptr_t{0x100000001}), &v));

  unsigned x = 1, y = 0xFFFFFFFF;
  // Subtracting would give 2, and read as signed y would be -1; either way the larger y would
  // wrongly come first.
  EXPECT_EQ(btk_cmp_unsigned(&x, &y), -1);
  const char* s1 = "a\xE9";
  const char* s2 = "ab";
  const char* none = nullptr;
  const char* empty = "";
  EXPECT_EQ(btk_cmp_string(&s1, &s2), 1);  // bytes compare unsigned
  // A null string pointer ranks equal to the empty string.
  EXPECT_EQ(btk_cmp_string(&none, &empty), 0);
  const char16_t* w1 = u"ab";
  // 0xFFFF is the largest 16-bit unit and must sort after 'b', so units compare unsigned as well.
  const char16_t* w2 = u"a\xFFFF";
  EXPECT_EQ(btk_cmp_wstring(&w1, &w2), -1);
}

TEST(SetAndStack, UniqueSortedAndLastInFirstOut) {
  btkSet<unsigned> s(btk_cmp_unsigned);
  EXPECT_TRUE(s.Add(3));
  EXPECT_TRUE(s.Add(1));
  // A duplicate is refused and the set stays as it was.
  EXPECT_FALSE(s.Add(3));
  EXPECT_TRUE(s.Contains(1));
  // The set is sorted, so 3 stands behind 1 although it was added first.
  EXPECT_EQ(s.IndexOf(3), 1);
  EXPECT_TRUE(s.RemoveValue(1));
  EXPECT_FALSE(s.RemoveValue(1));
  EXPECT_EQ(s.Count(), 1);

  btkStack<int> st;
  for (int i = 0; i < 5; ++i) st.Push(i);
  EXPECT_EQ(st.Top(), 4);
  int v;
  for (int i = 4; i >= 0; --i) {
    ASSERT_TRUE(st.Pop(&v));
    EXPECT_EQ(v, i);
  }
  EXPECT_FALSE(st.Pop(&v));
  EXPECT_EQ(st.Buffer(), nullptr);
}

TEST(Iterators, RemoveCurrentVisitsEveryElementOnce) {
  btkXArray<int> a;
  for (int i = 0; i < 10; ++i) a.Append(i);
  std::vector<int> seen;
  for (btkXArray<int>::Iter it(&a); !it.AtEnd(); it.Next()) {
    seen.push_back(it.Value());
    // The following element moves into the freed place. If Next then stepped on as usual, every
    // second element would be missed.
    it.RemoveCurrent();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(a.Count(), 0);

  btkMap<unsigned, int> m(btk_cmp_unsigned);
  for (unsigned k : {3u, 1u, 2u}) m.Insert(k, static_cast<int>(k) * 10);
  std::vector<std::pair<unsigned, int>> pairs;
  btkMap<unsigned, int>::Iter it(&m);
  for (; !it.AtEnd(); it.Next()) {
    // Key and value are noted before the removal, after which the iterator no longer stands on
    // that pair.
    pairs.emplace_back(it.GetKey(), it.Value());
    if (it.GetKey() == 2) it.RemoveCurrent();
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<unsigned, int>>{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(m.Count(), 2);
  // An iterator over no container at all is at its end from the start.
  btkIterImpl none(nullptr);
  EXPECT_TRUE(none.AtEnd());
}

TEST(ClassArray, CopiesShareStringTextsAndAssignmentKeepsDirection) {
  btkClassXArray<btkString> a;
  btkString hello("hello");
  a.Append(hello);
  a.Append(btkString("world"));
  // One use is the variable hello, the other is a[0].
  EXPECT_EQ(hello.UseCount(), 2);
  {
    btkClassXArray<btkString> copy(a);
    EXPECT_EQ(hello.UseCount(), 3);
    EXPECT_EQ(copy[0].Text(), hello.Text());  // shared, not copied
    EXPECT_EQ(copy.Direction(), 1);
  }
  EXPECT_EQ(hello.UseCount(), 2);

  btkClassXArray<btkString> target;
  target.SetDirection(-1);
  target.Append(btkString("old"));
  target = a;
  // Assignment brings over the elements but not the direction: target keeps its own -1, and the
  // elements keep the order they had in a.
  EXPECT_EQ(target.Direction(), -1);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_STREQ(target[1].Text(), "world");
  EXPECT_EQ(hello.UseCount(), 3);

  // Growth, insertion and removal move elements through copy and destroy,
  // so every use count stays exact; sources inside the array survive.
  for (int i = 0; i < 20; ++i) a.Append(a[0]);
  // The 3 uses from before, by hello, a[0] and target[0], plus the 20 copies just appended.
  EXPECT_EQ(hello.UseCount(), 23);
  a.InsertAt(1, a[1]);
  EXPECT_STREQ(a[1].Text(), "world");
  EXPECT_STREQ(a[2].Text(), "world");
  // The array now reads hello, world, world and then 20 times hello. Dropping those 20 leaves 3
  // elements in 4 places and brings the use count from 23 back to 3.
  a.Remove(3, 20);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Capacity(), 4u);
  EXPECT_EQ(hello.UseCount(), 3);
  // Overwriting a[0] gives up its use of hello, which leaves the variable and target[0].
  a.SetAt(0, a[1]);
  EXPECT_STREQ(a[0].Text(), "world");
  EXPECT_EQ(hello.UseCount(), 2);
  a.Clear();
  EXPECT_EQ(a.Buffer(), nullptr);
  EXPECT_EQ(hello.UseCount(), 2);  // hello and target[0]
}

TEST(StringMap, KeysOwnTheirTextAndLookupsTakePlainText) {
  btkStringMap<int> m;
  {
    char key[8] = "beta";
    m.Insert(btkString(key), 2);
    key[0] = 'X';  // the map kept its own copy
  }
  m.Insert(btkString("alpha"), 1);
  m.Insert(btkString("gamma"), 3);
  int v = 0;
  EXPECT_TRUE(m.Lookup("beta", &v));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(m.Lookup("Xeta", &v));
  EXPECT_STREQ(m.KeyAt(0).Text(), "alpha");
  EXPECT_TRUE(m.RemoveKey("alpha"));
  EXPECT_EQ(m.Count(), 2);

  btkNonOwnerStringMap<int> n;
  const char* k = "shared";
  n.Insert(k, 7);
  EXPECT_TRUE(n.Contains("shared"));
  // Compares pointers, not text: this map stores the caller's pointer, so the text must outlive
  // the map.
  EXPECT_EQ(n.KeyAt(0), k);

  btkStringSet set;
  EXPECT_TRUE(set.Add(btkString("b")));
  EXPECT_TRUE(set.Add(btkString("a")));
  EXPECT_FALSE(set.Add(btkString("b")));
  EXPECT_STREQ(set[0].Text(), "a");
}

TEST(Queue, GrowsBeforeItFillsAndShrinksByHalf) {
  btkQueue<int> q;
  EXPECT_EQ(q.Capacity(), 8u);
  for (int i = 0; i < 7; ++i) q.Push(i);
  EXPECT_EQ(q.Capacity(), 8u);
  // The eighth element would fill the ring, so it doubles first; the count stays below the
  // capacity.
  q.Push(7);
  EXPECT_EQ(q.Capacity(), 16u);
  int v;
  int expected = 0;
  while (q.Count() > 7) {
    const int before = q.Count();
    ASSERT_TRUE(q.Pop(&v));
    EXPECT_EQ(v, expected++);
    // Only the pop that goes from 8 elements to 7 halves the ring. The capacity then stays at 8,
    // even when the queue is empty.
    EXPECT_EQ(q.Capacity(), before == 8 ? 8u : 16u) << before;
  }
  while (q.Pop(&v)) EXPECT_EQ(v, expected++);
  EXPECT_EQ(q.Capacity(), 8u);
  EXPECT_FALSE(q.Pop(&v));
}

// A ring that wraps, grows and shrinks still hands elements out in order;
// checked against a plain deque over a long random run.
TEST(Queue, WrappedRingKeepsFifoAcrossGrowthAndShrink) {
  btkQueue<int> q;
  std::deque<int> model;
  // A fixed seed makes each run take the same steps.
  std::mt19937 rng(7);
  int next = 0;
  for (int step = 0; step < 20000; ++step) {
    // Phases of 2000 steps alternate. Filling ones push about two times in three and the others
    // pop as often, so the count swings by some 667 and the ring grows and shrinks again and
    // again.
    const bool filling = (step / 2000) % 2 == 0;
    const bool push = model.empty() || (filling ? rng() % 3 != 0 : rng() % 3 == 0);
    if (push) {
      q.Push(next);
      model.push_back(next++);
    } else {
      int v = -1;
      ASSERT_TRUE(q.Pop(&v));
      ASSERT_EQ(v, model.front());
      model.pop_front();
    }
    ASSERT_EQ(q.Count(), static_cast<int>(model.size()));
    ASSERT_LT(static_cast<uint32_t>(q.Count()), q.Capacity());
    // Count and capacity are checked at every step, the full walk only at every 97th.
    if (step % 97 == 0) {
      std::vector<int> walked;
      for (btkQueue<int>::Iter it(&q); !it.AtEnd(); it.Next()) walked.push_back(it.Value());
      ASSERT_EQ(walked, std::vector<int>(model.begin(), model.end()));
    }
  }
}

TEST(Queue, IteratorStopsAtATailStandingAtTheCapacity) {
  btkQueue<int> q;
  for (int i = 0; i < 6; ++i) q.Push(i);
  int v;
  q.Pop(&v);
  q.Pop(&v);
  q.Push(6);
  q.Push(7);  // head 2, tail 8 = capacity, not wrapped yet
  ASSERT_EQ(q.Tail(), q.Capacity());
  std::vector<int> walked;
  // The limit of 20 turns an iterator that runs past the tail into a failed comparison instead of
  // an endless loop.
  for (btkQueue<int>::Iter it(&q); !it.AtEnd() && walked.size() < 20; it.Next()) walked.push_back(it.Value());
  EXPECT_EQ(walked, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  q.Clear();
  EXPECT_TRUE(btkQueue<int>::Iter(&q).AtEnd());
}

TEST(WStrAccumulator, ChunksDoubleAndCollectJoinsThem) {
  btkWStrAccumulator acc;
  std::u16string written;
  // free_units counts the unwritten places of the current chunk. The accumulator does not track
  // them, so the caller does and hands the number to Collect.
  size_t free_units = acc.ChunkSize();
  char16_t* chunk = acc.Chunk();
  for (int i = 0; i < 3000; ++i) {
    if (free_units == 0) {
      chunk = acc.AddChunk();
      ASSERT_NE(chunk, nullptr);
      free_units = acc.ChunkSize();
    }
    const char16_t c = static_cast<char16_t>(u'a' + i % 26);
    // The next free place is the chunk's size less what is free: with 512 free of 512 it is index
    // 0.
    chunk[acc.ChunkSize() - free_units] = c;
    --free_units;
    written.push_back(c);
  }
  EXPECT_EQ(acc.CurrentSlot(), 2);  // 512 + 1024 + 2048 >= 3000
  EXPECT_EQ(acc.ChunkSize(), 2048u);
  size_t length = 0;
  bool failed = false;
  // The three chunks hold 3584 units and 584 are still free, which leaves 3000. The 2 asks for two
  // extra units in front of the text, which length does not count.
  char16_t* text = acc.Collect(free_units, 2, &length, &failed);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(failed);
  EXPECT_EQ(length, 3000u);
  // Building the string from a bare pointer also shows that Collect ends the text with a zero.
  EXPECT_EQ(std::u16string(text + 2), written);
  freemem(text);
  acc.Reset();
  EXPECT_EQ(acc.CurrentSlot(), 0);
  EXPECT_EQ(acc.LastSlot(), 0);
  EXPECT_EQ(acc.ChunkSize(), 512u);
  char16_t* empty = btk_wstr_new_empty();
  EXPECT_EQ(empty[0], 0);
  freemem(empty);
}

TEST(BucketList, PushesInFrontAndWalksFromTheHead) {
  btk_slist list{sizeof(int), nullptr};
  // The list copies sizeof(int) bytes from the loop variable; had it kept the address, the four
  // values could not differ.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(btk_slist_push(&list, &i));
  std::vector<int> seen;
  btkSListIter it(&list);
  for (; !it.AtEnd(); it.Next()) seen.push_back(*static_cast<int*>(it.Current()));
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
  it.First();
  EXPECT_EQ(it.Key(), nullptr);
  btk_slist_clear(&list);
  EXPECT_EQ(list.head, nullptr);
}

TEST(DsCollection, ArrayAndIterator) {
  dsXArray<trap> traps;
  EXPECT_EQ(traps.Growth(), 3);
  EXPECT_TRUE(traps.IsEmpty());
  for (unsigned i = 0; i < 7; ++i) ASSERT_TRUE(traps.Append(trap{i, {}, nullptr}));
  // This family grows by a fixed 3 places, not by doubling: 7 elements take 3, 6, then 9.
  EXPECT_EQ(traps.Capacity(), 9);
  EXPECT_TRUE(traps.IndexValid(6));
  EXPECT_FALSE(traps.IndexValid(7));
  dsBaseIter<trap>* it = traps.NewIterator();
  unsigned expected = 0;
  for (; !it->AtEnd(); it->Next()) EXPECT_EQ(it->Current()->mask, expected++);
  EXPECT_EQ(expected, 7u);
  // The copy takes over the position, so it is at the end as well. Each of the two iterators needs
  // its own Delete.
  dsBaseIter<trap>* copy = it->Clone();
  EXPECT_TRUE(copy->AtEnd());
  dsArrayIter<trap>::Delete(copy);
  dsArrayIter<trap>::Delete(it);
  EXPECT_TRUE(traps.RemoveLast());
  EXPECT_EQ(traps.Last()->mask, 5u);
}

// The stop prints the message; the function's full name goes to the abort
// hook, which this child writes out before letting the stop go on.
int report_abort(const char* message, const char*, int, const char* function) {
  std::fprintf(stderr, "[%s|%s]\n", message, function);
  return 1;
}

void keyed_call(int which) {
  // Runs in the child process of the death test, so the parent's hook stays untouched.
  btk_get_libs_ctx()->abort_hook[0] = report_abort;
  dsXArray<trap> traps;
  if (which == 0) traps.Add(1u, trap{});
  if (which == 1) traps.Remove(1u);
  if (which == 2) traps.Find(1u);
}

TEST(DsCollectionDeathTest, KeyedOperationsStopTheProgram) {
  ASSERT_EQ(rtlcore_acquire(), 0);
  // The dot after the closing parenthesis matches the | that report_abort prints, which in the
  // pattern would mean a choice. A call that returned instead of stopping would fail the test.
  EXPECT_EXIT(keyed_call(0), testing::ExitedWithCode(1),
              "\\[dsDataMap::Add \\(\\).dsDataMap<struct trap,unsigned int>::Add\\]");
  EXPECT_EXIT(keyed_call(1), testing::ExitedWithCode(1), "\\[dsDataMap::Remove \\(\\).");
  EXPECT_EXIT(keyed_call(2), testing::ExitedWithCode(1), "dsDataMap<struct trap,unsigned int>::Find\\]");
}

}  // namespace
