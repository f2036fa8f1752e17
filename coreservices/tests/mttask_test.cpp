#include <gtest/gtest.h>

#include <thread>

#include "baselib/thr.h"
#include "coreservices/mttask.h"
#include "cs_test_support.h"
#include "testkit/fatal.h"

namespace {

struct AddTask {
  mt_task_fn function;
  int a;
  int b;
  int result;
};

void add(void* task) {
  auto* t = static_cast<AddTask*>(task);
  t->result = t->a + t->b;
}

int run_on_another_thread(AddTask* task, int flags) {
  int ran = -1;
  std::thread worker([&] { ran = MainThread_do_task("ui_test", task, flags); });
  worker.join();
  return ran;
}

TEST(MainThreadTasks, RunAtOnceOnTheMainThread) {
  for (int flags : {MT_TASK_ASYNC, MT_TASK_SYNC, MT_TASK_SYNC | 0x100, 3 /* reported, then run */}) {
    AddTask task{add, 2, 3, 0};
    EXPECT_EQ(MainThread_do_task("ui_test", &task, flags), 1) << flags;
    EXPECT_EQ(task.result, 5);
  }
  EXPECT_EQ(MainThread_do_task("ui_test", nullptr, MT_TASK_SYNC), 0);
}

TEST(MainThreadTasks, EveryThreadIsMainBeforeThreadingStarts) {
  AddTask task{add, 4, 4, 0};
  EXPECT_EQ(run_on_another_thread(&task, MT_TASK_SYNC), 1);
  EXPECT_EQ(task.result, 8);
}

TEST(MainThreadTasks, AWorkerThreadsTaskIsNotRunOnceThreadingIsOn) {
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(thr_threading_enable(), 1);
    AddTask task{add, 1, 1, 0};
    EXPECT_EQ(run_on_another_thread(&task, 0x81), 0);
    EXPECT_EQ(run_on_another_thread(&task, MT_TASK_SYNC), 0);
    EXPECT_EQ(task.result, 0) << "not run";
    EXPECT_EQ(MainThread_do_task("ui_test", &task, MT_TASK_ASYNC), 1);
    EXPECT_EQ(task.result, 2);
  });
}

}  // namespace
