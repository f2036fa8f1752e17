// The core record that the static start made, the pool size rule and the
// start gate's counting.
#include <gtest/gtest.h>

#include "asyncore/asyncore.h"
#include "asyncore/btkthr.h"
#include "baselib/sysinfo.h"
#include "rtlcore/rtlcore.h"

namespace {

TEST(AsyncoreCore, StartedBeforeMainAndSharedThroughTheContext) {
  btkAsyncoreCore* core = btkAsyncoreCurrent();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->self, core);
  EXPECT_EQ(core->zero, 0u);
  EXPECT_EQ(core->users, 1);
  EXPECT_NE(core->pool, nullptr);
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->reserved[BTK_CTX_WORD_ASYNCORE], core);
  // A further use answers the stored result and starts nothing anew.
  EXPECT_EQ(btkAsyncoreAcquire(), 0);
  EXPECT_EQ(btkAsyncoreCurrent(), core);
  btkAsyncoreRelease();
  EXPECT_EQ(btkAsyncoreCurrent(), core) << "the static start's use remains";
  EXPECT_EQ(btkThrPoolSize, btkThrPoolSizeFor(btk_num_processor_cores()));
  // The job statics were set up before main too, the base library's
  // asynchronous module with them; later calls answer 0.
  EXPECT_NE(baselib_module_state(), 33);
  EXPECT_EQ(btkThrJobStaticsInit(), 0);
}

TEST(AsyncoreCore, PoolSizeRule) {
  const struct {
    int cores;
    int size;
  } cases[] = {{1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {65, 64}};
  for (const auto& c : cases) EXPECT_EQ(btkThrPoolSizeFor(c.cores), c.size) << c.cores;
}

int g_starts = 0;
int counting_start() {
  ++g_starts;
  return 7;
}

TEST(AsyncoreCore, StartGateCountsUses) {
  g_starts = 0;
  btkStartGate gate;
  EXPECT_EQ(gate.state.load(), 33);
  EXPECT_EQ(gate.Acquire(counting_start), 7);
  EXPECT_EQ(gate.Acquire(counting_start), 7) << "the stored result";
  EXPECT_EQ(g_starts, 1);
  EXPECT_FALSE(gate.Release());
  EXPECT_TRUE(gate.Release()) << "the use that reaches 0 ends";
  // Releasing more often than acquiring ends nothing again.
  EXPECT_FALSE(gate.Release());
  EXPECT_FALSE(gate.Release());
  EXPECT_EQ(gate.users.load(), -2);
  EXPECT_EQ(g_starts, 1);
}

}  // namespace
