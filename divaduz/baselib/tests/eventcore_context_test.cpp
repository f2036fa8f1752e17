// The event core's module context: start, sharing, notifications and
// stop; run-time reference records and the small holders.
#include <gtest/gtest.h>

#include "baselib/eventcore.h"
#include "plat/env.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

TEST(EventCoreTest, StartPublishesTheContextAndStopTakesItDown) {
  // Set ahead of the start, because the flag checked below is expected in the context as soon as
  // the start returns.
  SetEnvironmentVariableA("VRQSRC", "/src");
  ASSERT_EQ(btk_eventcore_module_start(), BTK_E_OK);
  EXPECT_EQ(btkEventCoreState(), BTK_E_OK);
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ASSERT_NE(ctx, nullptr);
  // Taken after the start, so it includes the event core's own use; the stop has to lower it by
  // exactly one.
  LONG users_started = ctx->users;
  btk_ec_context* c = btk_eventcore_context();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ctx->reserved[BTK_CTX_WORD_EVENTCORE], c);
  EXPECT_EQ(c->parent, c);
  EXPECT_EQ(c->users, 1);
  EXPECT_EQ(c->flags & BTK_EC_VRQSRC, BTK_EC_VRQSRC);
  ASSERT_NE(c->inner, nullptr);
  EXPECT_EQ(c->inner->vectors[0].count, 1);
  EXPECT_EQ(c->inner->vectors[0].items[0], nullptr);
  ASSERT_EQ(c->inner->vectors[1].count, 1);
  EXPECT_NE(c->inner->vectors[1].items[0], nullptr);
  // One object is entered in both vectors, so the pointers are compared and not just tested for
  // null.
  EXPECT_EQ(c->inner->vectors[1].items[0], c->inner->vectors[2].items[0]);

  // Both mutexes sit on the shared sections.
  EXPECT_EQ(btk_mutex_native_lock(btk_eventcore_mutex(0)), c->shared_lock);
  EXPECT_EQ(btk_mutex_native_lock(btk_eventcore_mutex(1)), c->inner->lock);
  EXPECT_NE(c->shared_lock, c->inner->lock);
  btk_mutex_lock(btk_eventcore_mutex(0));
  btk_mutex_unlock(btk_eventcore_mutex(0));

  // Records the event core hangs on the context go with it.
  auto* entry = static_cast<btk_ec_entry*>(btk_pvtheap_alloc(sizeof(btk_ec_entry)));
  *entry = btk_ec_entry{1, {btk_pvtheap_alloc(8), nullptr}, nullptr};
  ASSERT_TRUE(btk_vec_push(&c->vectors[0], entry));
  // Static, since a lambda has to be free of captures to become a plain function pointer, and it
  // can still reach a static.
  static int released = 0;
  c->attached = btk_callback_holder{[](void*) { ++released; }, c};

  // The "asyncore" module's record reaches the context while it is registered.
  static int module_object = 0;
  static void* record[2] = {nullptr, nullptr};
  int status = 0;
  int id = btk_dlm_module_register("asyncore", &module_object, record, nullptr, &status);
  ASSERT_GE(id, 0);
  // The context holds the record's address itself, not a copy of its two words.
  EXPECT_EQ(c->arrived, record);
  EXPECT_EQ(btk_dlm_module_unregister(id), 0);
  EXPECT_EQ(c->arrived, nullptr);

  btk_eventcore_module_stop();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(btk_eventcore_context(), nullptr);
  EXPECT_EQ(btk_eventcore_mutex(0), nullptr);
  // From here on only ctx is read. The pointer in c is stale once the stop has taken the context
  // down.
  EXPECT_EQ(ctx->reserved[BTK_CTX_WORD_EVENTCORE], nullptr);
  EXPECT_EQ(ctx->users, users_started - 1);
  EXPECT_EQ(btkEventCoreState(), BTK_E_NOT_INITIALIZED);
}

int g_acquired = 0;
int g_released = 0;

TEST(EventCoreTest, AReferenceRecordAcquiresOnce) {
  // The comma expression counts the call and then yields 5, the status that both calls of
  // btk_rtl_ref_ensure must hand back.
  btk_rtl_ref ref = {[] { return ++g_acquired, 5; }, [] { ++g_released; }, BTK_E_NOT_INITIALIZED};
  rtlcore_acquire();
  EXPECT_EQ(btk_rtl_ref_ensure(&ref), 5);
  EXPECT_EQ(btk_rtl_ref_ensure(&ref), 5);
  EXPECT_EQ(g_acquired, 1);
  // The cleared pointer marks the acquire as done; the second call above answered 5 without
  // running it again.
  EXPECT_EQ(ref.acquire, nullptr);
  EXPECT_EQ(btk_rtl_ref_ensure(nullptr), BTK_E_INVALID_ARG);
  // The release runs with the module's exit handlers.
  btk_module_unload(reinterpret_cast<const void*>(&btk_rtl_ref_ensure));
  // The record is a local of this test, so the unload has to run its release before the test
  // returns.
  EXPECT_EQ(g_released, 1);
  rtlcore_release();
}

TEST(EventCoreTest, HoldersGrowEvenAndReleaseOnce) {
  btk_vec_holder v{};
  ASSERT_TRUE(btk_vec_grow(&v, 3));
  // Capacities are rounded up to even numbers: 3 asked for gives 4, and the fifth push below needs
  // 5 and gives 6.
  EXPECT_EQ(v.capacity, 4);
  EXPECT_EQ(v.count, 0);
  // The holder's own address serves as a non-null item, so the null found at index 5 can only be
  // the unused slot.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(btk_vec_push(&v, &v));
  EXPECT_EQ(v.count, 5);
  EXPECT_EQ(v.capacity, 6);
  EXPECT_EQ(v.items[5], nullptr);
  btk_vec_release(&v);
  EXPECT_EQ(v.items, nullptr);
  EXPECT_EQ(v.capacity, 0);

  static int calls = 0;
  int arg = 0;
  btk_callback_holder h{[](void*) { ++calls; }, &arg};
  btk_callback_release(&h);
  // The second release finds the holder emptied and must not call again.
  btk_callback_release(&h);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h.arg, nullptr);
}

}  // namespace
