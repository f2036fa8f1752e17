// Run-time thread records: creation, per-module blocks, substitution,
// handler lists, clean-up and the thread-local slot.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plat/sync.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/thread_record.h"

namespace {

std::vector<std::string> g_log;
void log_handler(void* arg) { g_log.push_back(static_cast<const char*>(arg)); }

class ThreadRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    g_log.clear();
  }
  void TearDown() override { rtlcore_release(); }

  // Runs body on a new thread (a thread with no record of its own yet).
  template <typename F>
  static void on_thread(F body) {
    std::thread t(body);
    t.join();
  }
};

}  // namespace

TEST_F(ThreadRecords, AThreadWithoutOneHasNoRecordOrBlock) {
  on_thread([] {
    EXPECT_EQ(btk_thread_record(), nullptr);
    EXPECT_EQ(btk_thread_block(), nullptr);
  });
}

TEST_F(ThreadRecords, CreationFillsTheRecordAndTheSlot) {
  on_thread([] {
    btk_thread_rec parent{};
    btk_thread_rec* r = btk_thread_record_create(&parent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(btk_thread_record(), r);
    EXPECT_EQ(r->self, r);
    EXPECT_EQ(r->ctx, btk_get_libs_ctx());
    EXPECT_EQ(r->parent, &parent);
    EXPECT_STREQ(r->name, "0");
    EXPECT_EQ(r->one, 1);
    EXPECT_EQ(r->wide, 0u);
    btk_thread_blk* b = btk_thread_block();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(btk_thread_block(), b);  // the same block every time
    EXPECT_EQ(b->table_capacity, 4);
    ASSERT_NE(b->table, nullptr);
    EXPECT_EQ(b->table[3], 0u);
    EXPECT_EQ(r->blocks.count % 8, 0);
    btk_thread_record_destroy(r);
    EXPECT_EQ(btk_thread_record(), nullptr);
    btk_thread_record_destroy(nullptr);
  });
}

TEST_F(ThreadRecords, SubstitutionKeepsTheFirstSavedBlock) {
  on_thread([] {
    // Blocks of two other records, as the thread pool would lend them.
    btk_thread_rec* lender = btk_thread_record_create(nullptr);
    btk_thread_blk* b = btk_thread_block_get(lender, false);
    btk_thread_rec* other = btk_thread_record_create(nullptr);
    btk_thread_blk* c = btk_thread_block_get(other, false);
    btk_thread_rec* r = btk_thread_record_create(nullptr);
    btk_thread_blk* own = btk_thread_block_get(r, false);

    EXPECT_EQ(btk_thread_block_substitute(r, b, -1), b);
    EXPECT_EQ(btk_thread_block_get(r, false), b);
    EXPECT_EQ(btk_thread_block_get(r, true), own);  // the thread's own, kept aside
    EXPECT_EQ(btk_thread_block_substitute(r, b, -1), b);  // already current: no change
    EXPECT_EQ(btk_thread_block_substitute(r, c, -1), b);  // the replaced block is answered
    EXPECT_EQ(btk_thread_block_get(r, false), c);
    EXPECT_EQ(btk_thread_block_restore(r, -1), c);
    EXPECT_EQ(btk_thread_block_get(r, false), own);  // the first saved block is back
    EXPECT_EQ(btk_thread_block_restore(r, -1), nullptr);  // no substitution left

    btk_thread_block_substitute(r, b, -1);
    btk_thread_record_destroy(r);  // gives the lent block back, frees only its own
    EXPECT_EQ(lender->blocks.entries[0], b);
    btk_thread_record_destroy(other);
    btk_thread_record_destroy(lender);
  });
}

TEST_F(ThreadRecords, OwnBlockIsCreatedWhenTheSubstitutionReplacedNothing) {
  on_thread([] {
    btk_thread_rec* lender = btk_thread_record_create(nullptr);
    btk_thread_blk* lent = btk_thread_block_get(lender, false);
    btk_thread_rec* r = btk_thread_record_create(nullptr);
    EXPECT_EQ(btk_thread_block_substitute(r, lent, -1), lent);  // r had no block
    EXPECT_EQ(r->saved.entries[0], BTK_BLOCK_NONE);
    btk_thread_blk* own = btk_thread_block_get(r, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, lent);
    EXPECT_EQ(r->saved.entries[0], own);
    EXPECT_EQ(btk_thread_block_restore(r, -1), lent);
    EXPECT_EQ(btk_thread_block_get(r, false), own);
    btk_thread_record_destroy(r);
    btk_thread_record_destroy(lender);
  });
}

TEST_F(ThreadRecords, HandlerListsRunLastFirstAndCallTheCleanUp) {
  on_thread([] {
    btk_thread_rec* r = btk_thread_record_create(nullptr);
    btk_thread_blk* b = btk_thread_block_get(r, false);
    static int cleanups = 0;
    cleanups = 0;
    b->cleanup = [](btk_thread_blk*) { ++cleanups; };
    int owner_a = 0, owner_b = 0;
    EXPECT_EQ(btk_thread_list_push(&b->handlers, &owner_a, log_handler, const_cast<char*>("a1")), 0);
    EXPECT_EQ(btk_thread_list_push(&b->handlers, &owner_b, log_handler, const_cast<char*>("b1")), 0);
    EXPECT_EQ(btk_thread_list_push(&b->handlers, &owner_a, log_handler, const_cast<char*>("a2")), 0);
    EXPECT_EQ(b->handlers.count, 2);
    EXPECT_EQ(b->handlers.capacity, 8);
    ASSERT_NE(btk_thread_list_find(&b->handlers, &owner_a), nullptr);
    EXPECT_EQ(btk_thread_list_find(&b->handlers, &g_log), nullptr);
    btk_thread_list_drop_owner(b, &owner_a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a2", "a1"}));
    EXPECT_EQ(cleanups, 0);
    btk_thread_list_drop_owner(b, &owner_b);  // the list empties
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(b->handlers.count, 0);

    b->cleanup = [](btk_thread_blk*) { ++cleanups; };
    btk_thread_list_push(&b->handlers, &owner_a, log_handler, const_cast<char*>("a3"));
    btk_thread_block_clean(b);
    EXPECT_EQ(g_log.back(), "a3");
    EXPECT_EQ(cleanups, 2);
    EXPECT_EQ(b->cleanup, nullptr);
    btk_thread_record_destroy(r);
  });
}

TEST_F(ThreadRecords, CleanUpSkipsHandlersOfModulesThatAreGone) {
  on_thread([] {
    btk_thread_rec* r = btk_thread_record_create(nullptr);
    btk_thread_blk* live = btk_thread_block_get(r, false);  // slot 0: this module, loaded
    int owner = 0;
    btk_thread_list_push(&live->handlers, &owner, log_handler, const_cast<char*>("loaded"));
    // A block at a slot that no module holds.
    btk_thread_rec* donor = btk_thread_record_create(nullptr);
    btk_thread_blk* orphan = btk_thread_block_get(donor, false);
    donor->blocks.entries[0] = nullptr;
    btk_thread_record_destroy(donor);
    btk_thread_list_push(&orphan->handlers, &owner, log_handler, const_cast<char*>("unloaded"));
    ASSERT_GE(r->blocks.count, 8);
    r->blocks.entries[5] = orphan;
    TlsSetValue(btk_get_libs_ctx()->tls_index, r);

    btk_thread_record_cleanup(r, true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"loaded"}));
    EXPECT_NE(r->blocks.entries, nullptr);  // table kept
    EXPECT_EQ(r->blocks.entries[0], nullptr);
    EXPECT_EQ(r->blocks.entries[5], nullptr);
    btk_thread_record_destroy(r);
  });
}

TEST_F(ThreadRecords, DropEndsTheSubstitutionAndCleansTheBlock) {
  on_thread([] {
    btk_thread_rec* r = btk_thread_record_create(nullptr);
    btk_thread_blk* b = btk_thread_block_get(r, false);
    int owner = 0;
    btk_thread_list_push(&b->handlers, &owner, log_handler, const_cast<char*>("dropped"));
    btk_thread_block_drop(r, -1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"dropped"}));
    EXPECT_EQ(r->blocks.entries[0], nullptr);
    EXPECT_NE(btk_thread_block_get(r, false), nullptr);  // a fresh one on demand
    btk_thread_record_destroy(r);
  });
}

TEST(ThreadRecordVectors, InsertSearchAndReserve) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  btk_ptrvec v{};
  EXPECT_TRUE(btk_ptrvec_reserve(&v, 3));
  EXPECT_EQ(v.capacity, 8);
  EXPECT_TRUE(btk_ptrvec_reserve(&v, 9));
  EXPECT_EQ(v.capacity, 16);
  EXPECT_EQ(v.entries[15], nullptr);
  auto cmp = [](const void* e, const void* k) {
    auto a = reinterpret_cast<uintptr_t>(e), b = reinterpret_cast<uintptr_t>(k);
    return a < b ? -1 : (a > b ? 1 : 0);
  };
  for (uintptr_t x : {30u, 10u, 20u}) {
    int at = -1;
    EXPECT_FALSE(btk_ptrvec_search(&v, reinterpret_cast<void*>(x), cmp, &at));
    EXPECT_TRUE(btk_ptrvec_insert(&v, at, reinterpret_cast<void*>(x)));
  }
  ASSERT_EQ(v.count, 3);
  EXPECT_EQ(v.entries[0], reinterpret_cast<void*>(10));
  EXPECT_EQ(v.entries[2], reinterpret_cast<void*>(30));
  int at = -1;
  EXPECT_TRUE(btk_ptrvec_search(&v, reinterpret_cast<void*>(20), cmp, &at));
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(btk_ptrvec_search(&v, reinterpret_cast<void*>(25), cmp, &at));
  EXPECT_EQ(at, 2);
  EXPECT_TRUE(btk_ptrvec_insert(&v, 6, reinterpret_cast<void*>(99)));  // beyond the count
  EXPECT_EQ(v.count, 7);
  EXPECT_EQ(v.entries[5], nullptr);
  EXPECT_EQ(v.entries[6], reinterpret_cast<void*>(99));
  btk_pvtheap_free(v.entries);

  btk_entryvec e{};
  EXPECT_TRUE(btk_entryvec_reserve(&e, 8));
  EXPECT_EQ(e.capacity, 8);
  EXPECT_EQ(sizeof(btk_handler_entry), 16u);
  btk_pvtheap_free(e.entries);
  rtlcore_release();
}

TEST(ThreadRecordSlot, OwnsOnlyWhatItAllocated) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  auto* own = new btkTlsSlot();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->owned());
  DWORD index = own->index();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int value = 0;
  EXPECT_TRUE(TlsSetValue(index, &value));
  {
    btkTlsSlot borrowed(index, false);
    EXPECT_EQ(TlsGetValue(borrowed.index()), &value);
  }
  EXPECT_EQ(TlsGetValue(index), &value);  // the borrower did not free it
  delete own;
  EXPECT_FALSE(TlsSetValue(index, &value));  // freed by its owner
  btkTlsSlot fresh(TLS_OUT_OF_INDEXES, false);
  EXPECT_TRUE(fresh.owned());
  rtlcore_release();
}
