#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "memmgr_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/pool.h"
#include "rtlcore/xar.h"
#include "test_support.h"

// The size-class switch is process-wide: tests that turn it on run in a
// fresh process or turn it off again.

namespace {

using byte = unsigned char;

struct Totals {
  long blocks = 0;
  size_t bytes = 0;
};

Totals walked() {
  Totals t;
  size_t overhead = 0;
  memmgr_statistics(&t.blocks, &t.bytes, &overhead, nullptr);  // both byte outputs: walks
  return t;
}

}  // namespace

TEST(SizeClasses, OffAtStart) {
  ZVT_IN_FRESH_PROCESS({
    void* p = getmem(20);
    EXPECT_NE(check_byte(p), 0x73);
    EXPECT_EQ(memmgr_set_pool_mode(1, 1), 0);
    EXPECT_EQ(memmgr_set_pool_mode(1, 1), 1);
    freemem(p);
  });
}

TEST(SizeClasses, SmallRequestsGetClassSlots) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_clump* mine = memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    auto* p = static_cast<byte*>(getmem(20));
    EXPECT_EQ(check_byte(p), 0x73);  // class 3: 17 to 24 bytes
    EXPECT_EQ(memmgr_block_size(p), 24u);
    EXPECT_EQ(memmgr_block_clump(p), mine);
    EXPECT_TRUE(all_bytes(p, 24, 0));
    void* one = getmem_null(1);
    EXPECT_EQ(memmgr_block_size(one), 8u) << "class 1";
    freemem(one);
    void* big = getmem(1025);  // beyond the classes: a large block
    EXPECT_NE(check_byte(big), 0x73);
    void* nopool = memmgr_getmem_nopool(nullptr, 20);
    EXPECT_NE(check_byte(nopool), 0x73);
    void* aligned = getmem_align16(20);
    EXPECT_NE(check_byte(aligned), 0x73);
    freemem(big);
    freemem(nopool);
    freemem(aligned);
    freemem(p);
    EXPECT_EQ(check_byte(p), 0x95);
    EXPECT_EQ(memmgr_check_pools(), 0);
  });
}

TEST(SizeClasses, RelocmemMovesBetweenClassesAndBlocks) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    auto* p = static_cast<byte*>(getmem(20));
    std::memset(p, 0x5A, 24);
    EXPECT_EQ(relocmem(p, 17), p);  // same class
    auto* q = static_cast<byte*>(relocmem(p, 30));
    ASSERT_NE(q, p);
    EXPECT_EQ(memmgr_block_size(q), 32u);
    EXPECT_TRUE(all_bytes(q, 24, 0x5A));
    EXPECT_TRUE(all_bytes(q + 24, 8, 0));
    auto* r = static_cast<byte*>(relocmem(q, 3000));
    EXPECT_NE(check_byte(r), 0x73);
    EXPECT_TRUE(all_bytes(r, 24, 0x5A));
    EXPECT_TRUE(all_bytes(r + 24, 3000 - 24, 0));
    // A large block shrinking to a size whose class exists moves into it.
    void* keep = getmem(100);
    auto* s = static_cast<byte*>(relocmem(r, 100));
    EXPECT_EQ(check_byte(s), 0x73);
    EXPECT_TRUE(all_bytes(s, 24, 0x5A));
    EXPECT_EQ(relocmem(s, 0), nullptr);
    freemem(keep);
    EXPECT_EQ(memmgr_check_pools(), 0);
  });
}

TEST(SizeClasses, ArraysLiveInSlotsAndOutgrowThem) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    void* array = xar_alloc(1, 4, 1);
    EXPECT_EQ(check_byte(static_cast<byte*>(array) - sizeof(xar_header)), 0x73);
    for (int i = 0; i < 1000; ++i) {
      int* slot = static_cast<int*>(xar_extend(&array, 1));
      ASSERT_NE(slot, nullptr);
      *slot = i;
    }
    ASSERT_EQ(xar_count(&array), 1001);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<int*>(array)[i + 1], i);
    EXPECT_EQ(xar_is_tail_clear(&array), 0);
    void* copy = xar_cpy(&array, nullptr);
    EXPECT_EQ(std::memcmp(copy, array, 1001 * 4), 0);
    xar_free(&copy);
    xar_free(&array);
    EXPECT_EQ(memmgr_check_pools(), 0);
  });
}

TEST(SizeClasses, StatisticsWalkCountsSlotsNotPages) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    void* first = getmem(20);  // the class and its first page exist from here on
    Totals before = walked();
    std::vector<void*> slots;
    for (int i = 0; i < 3; ++i) slots.push_back(getmem(20));
    Totals during = walked();
    EXPECT_EQ(during.blocks, before.blocks + 3);
    EXPECT_EQ(during.bytes, before.bytes + 3 * 24);
    long raw = 0;
    memmgr_statistics(&raw, nullptr, nullptr, nullptr);  // no walk: pages are blocks
    EXPECT_LT(raw, during.blocks);
    for (void* s : slots) freemem(s);
    Totals after = walked();
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.bytes, before.bytes);
    freemem(first);
  });
}

TEST(SizeClasses, ForeignFreesOfSlotsWaitForTheOwner) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    void* slot = getmem(40);
    ASSERT_EQ(check_byte(slot), 0x73);
    std::thread([&] { freemem(slot); }).join();
    EXPECT_EQ(check_byte(slot), 0x73);  // queued: still in use
    freemem(getmem(8));                 // the owner's next free drains the queue
    EXPECT_EQ(check_byte(slot), 0x95);
  });
}

TEST(SizeClasses, RegisteredSizesWithoutTheSwitch) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_register_size(2000);
    void* p = getmem(1995);
    EXPECT_EQ(check_byte(p), 0x73);
    EXPECT_EQ(memmgr_block_size(p), 2000u);
    void* q = getmem(2001);
    EXPECT_NE(check_byte(q), 0x73);
    void* small = getmem(20);  // the switch stays off
    EXPECT_NE(check_byte(small), 0x73);
    // A thread's new clump copies the class from the default clump.
    std::thread([] {
      memmgr_clump* theirs = memmgr_current_clump();
      void* s = getmem(2000);
      EXPECT_EQ(check_byte(s), 0x73);
      EXPECT_EQ(memmgr_block_clump(s), theirs);
      freemem(s);
    }).join();
    memmgr_register_size(0);
    memmgr_register_size(size_t{1} << 40);  // no class index that large: nothing
    freemem(p);
    freemem(q);
    freemem(small);
  });
}

TEST(SizeClasses, DebugSlotSwitchesThemOff) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    void* before = getmem(40);
    memmgr_debug_ops** slot = nullptr;
    memmgr_debug_slot(nullptr, &slot);
    EXPECT_EQ(memmgr_set_pool_mode(0, 1), 0);
    void* after = getmem(60);  // no class yet and none made now
    EXPECT_NE(check_byte(after), 0x73);
    void* existing = getmem(40);  // an existing class still serves
    EXPECT_EQ(check_byte(existing), 0x73);
    freemem(before);
    freemem(after);
    freemem(existing);
  });
}

// ---- the consistency check --------------------------------------------------

namespace {

// Two neighbouring class-3 slots and a freed one behind them; the test
// turns the classes off again when it ends.
struct ClassSlots : testing::Test {
  void SetUp() override {
    memmgr_current_clump();
    memmgr_set_pool_mode(1, 1);
    p = static_cast<byte*>(getmem(20));
    q = static_cast<byte*>(getmem(20));
    f = static_cast<byte*>(getmem(20));
    freemem(f);
  }
  void TearDown() override {
    freemem(p);
    freemem(q);
    memmgr_set_pool_mode(0, 1);
  }
  byte* p = nullptr;
  byte* q = nullptr;
  byte* f = nullptr;
};

}  // namespace

TEST_F(ClassSlots, CheckPassesUntouchedPools) {
  ASSERT_EQ(q - p, 32);
  ASSERT_EQ(f - q, 32);
  EXPECT_EQ(memmgr_check_pools(), 0);
}

void set_index(byte* slot, uint16_t index) { std::memcpy(slot - 2, &index, sizeof index); }

TEST_F(ClassSlots, CheckFindsWhatAnOverrunDamaged) {
  const struct {
    const char* what;
    void (*damage)(ClassSlots* t);
    const char* report;
  } cases[] = {
      // 24 bytes and more written into p run over q's header.
      {"overrun into the next slot", [](ClassSlots* t) { std::memset(t->p, 0x41, 32); },
       "^memmgr_pool_visit_slots: invalid password found in slot [0-9]+ \\(MEMMGR_INFO\\)\n"},
      {"free slot marked used", [](ClassSlots* t) { t->f[-4] = 0x73; },
       "^pool statistics: slot id [0-9]+ is on free list with bad password \\(MEMMGR_INFO\\)\n"},
      {"free list leaving the page", [](ClassSlots* t) { set_index(t->f, 3); },
       "^pool statistics: invalid slot id 3 found in free slot \\(MEMMGR_INFO\\)\n"},
      {"used slot with another index", [](ClassSlots* t) { set_index(t->q, 3); },
       "^pool slot_statistics: invalid slot id 3 found in used slot [0-9]+ \\(MEMMGR_INFO\\)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVT_EXPECT_FATAL(
        {
          c.damage(this);
          memmgr_check_pools();
        },
        c.report);
  }
  EXPECT_EQ(memmgr_check_pools(), 0);  // the damage was done in the dying children only
}

TEST_F(ClassSlots, PageCountMismatchStopsOnlyWithChecksOn) {
  memmgr_pool* pool = memmgr_slot_pool(p, "test");
  pool->page_count += 4;
  testing::internal::CaptureStdout();
  EXPECT_EQ(memmgr_check_pools(), 0);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("pool_statistics: page count mismatch, pool 5 vs linked 1 (MEMMGR_INFO)\n"),
            std::string::npos)
      << said;
  ZVT_EXPECT_FATAL(
      {
        memmgr_set_checks(1);
        memmgr_check_pools();
      },
      "pool_statistics: page count mismatch, pool 5 vs linked 1");
  pool->page_count -= 4;
}
