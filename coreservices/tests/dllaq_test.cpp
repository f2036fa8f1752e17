#include "coreservices/dllaq.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "coreservices_internal.h"
#include "cs_test_support.h"
#include "plat/env.h"
#include "plat/text.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"

namespace {

std::vector<intptr_t> g_executed;
std::vector<intptr_t> g_freed;
int g_allow = 1;
int g_asked = 0;

// Each case starts with an empty queue and no action types.
class ActionQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    aq_forget_all();
    g_executed.clear();
    g_freed.clear();
    g_allow = 1;
    g_asked = 0;
  }
  void TearDown() override { aq_forget_all(); }
};

int record_execute(int, void* data) {
  g_executed.push_back(reinterpret_cast<intptr_t>(data));
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}
void record_free(int, void* data) { g_freed.push_back(reinterpret_cast<intptr_t>(data)); }
void* item(intptr_t i) { return reinterpret_cast<void*>(i); }

TEST_F(ActionQueue, GrowsBy16WhenFullAndKeepsOrder) {
  const int type = aq_register_action_type(record_execute, record_free, "record");
  ASSERT_EQ(type, 0);
  std::vector<int> capacities;
  for (intptr_t i = 1; i <= 300; ++i) {
    ASSERT_EQ(aq_enqueue_action(type, item(i)), 1);
    if (capacities.empty() || capacities.back() != aq_capacity()) capacities.push_back(aq_capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{256, 272, 288, 304}));
  EXPECT_EQ(aq_count(), 300);
  for (intptr_t i = 1; i <= 300; ++i) ASSERT_EQ(aq_execute_next(), i);
  EXPECT_EQ(aq_count(), 0);
  EXPECT_EQ(aq_execute_next(), 0);
  EXPECT_EQ(aq_next_type(), -1);
}

// A full ring whose head is not at 0 grows at the tail without breaking
// the order, from either end.
TEST_F(ActionQueue, GrowsInTheMiddleOfAWrappedRing) {
  const int type = aq_register_action_type(record_execute, nullptr, "record");
  for (intptr_t i = 0; i < 100; ++i) aq_enqueue_action(type, item(1000 + i));
  for (int i = 0; i < 100; ++i) aq_execute_next();
  g_executed.clear();
  for (intptr_t i = 1; i <= 256; ++i) aq_enqueue_action(type, item(i));  // full, wrapped
  ASSERT_EQ(aq_capacity(), 256);
  ASSERT_EQ(aq_enqueue_action(type, item(257)), 1);
  ASSERT_EQ(aq_insert_action(type, item(0)), 1);
  for (int i = 0; i < 14; ++i) aq_enqueue_action(type, item(258 + i));
  ASSERT_EQ(aq_capacity(), 272);
  ASSERT_EQ(aq_insert_action(type, item(-1)), 1);  // full again: grows at the head
  EXPECT_EQ(aq_capacity(), 288);
  while (aq_count() > 0) aq_execute_next();
  ASSERT_EQ(g_executed.size(), 273u);
  for (size_t i = 0; i < g_executed.size(); ++i) ASSERT_EQ(g_executed[i], static_cast<intptr_t>(i) - 1);
}

TEST_F(ActionQueue, InsertPeekAndInvalidTypes) {
  const int type = aq_register_action_type(record_execute, nullptr, "record");
  EXPECT_EQ(aq_peek_action(nullptr, nullptr), 0);
  EXPECT_EQ(aq_insert_action(type, item(1)), 1);
  EXPECT_EQ(aq_enqueue_action(type, item(2)), 1);
  EXPECT_EQ(aq_insert_action(type, item(3)), 1);
  int t = -1;
  void* data = nullptr;
  ASSERT_EQ(aq_peek_action(&t, &data), 1);
  EXPECT_EQ(t, type);
  EXPECT_EQ(data, item(3));
  EXPECT_EQ(aq_enqueue_action(1, item(9)), 0);  // one type registered: 1 is invalid
  EXPECT_EQ(aq_insert_action(-1, item(9)), 0);
  EXPECT_EQ(aq_count(), 3);
  EXPECT_EQ(aq_execute_next(), 3);
  EXPECT_EQ(aq_execute_next(), 1);
  EXPECT_EQ(aq_execute_next(), 2);
}

int gatekeeper(void* user_data) {
  ++g_asked;
  EXPECT_EQ(user_data, &g_allow);
  return g_allow;
}

TEST_F(ActionQueue, ListenersHoldTheNextActionBack) {
  const int type = aq_register_action_type(record_execute, nullptr, "record");
  EXPECT_EQ(aq_ask_listeners(1), 1);  // none
  ASSERT_EQ(aq_add_listener(gatekeeper, &g_allow), 1);
  aq_enqueue_action(type, item(5));
  g_allow = 0;
  EXPECT_EQ(aq_execute_next(), 0);
  EXPECT_EQ(aq_count(), 1);
  g_allow = 1;
  EXPECT_EQ(aq_execute_next(), 5);
  EXPECT_EQ(g_asked, 2);
  EXPECT_EQ(aq_remove_listener(&g_allow, gatekeeper), 1);
  aq_enqueue_action(type, item(6));
  g_allow = 0;
  EXPECT_EQ(aq_execute_next(), 6);
  EXPECT_EQ(g_asked, 2);
}

TEST_F(ActionQueue, TakeAllAndRestore) {
  const int type = aq_register_action_type(record_execute, nullptr, "record");
  for (intptr_t i = 1; i <= 5; ++i) aq_enqueue_action(type, item(i));
  aq_action* saved = nullptr;
  EXPECT_EQ(aq_take_all(nullptr), 0);
  ASSERT_EQ(aq_take_all(&saved), 1);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(xar_count(&saved), 5);
  EXPECT_EQ(aq_count(), 0);
  aq_enqueue_action(type, item(6));  // restored ones go in front
  ASSERT_EQ(aq_restore_queue(&saved), 1);
  EXPECT_EQ(saved, nullptr);
  for (intptr_t i = 1; i <= 6; ++i) EXPECT_EQ(aq_execute_next(), i);

  // More than the ring can take is refused and kept.
  for (int i = 0; i < 250; ++i) aq_enqueue_action(type, item(7));
  aq_action* big = static_cast<aq_action*>(xar_alloc(10, sizeof(aq_action), 16));
  for (int i = 0; i < 10; ++i) big[i] = {type, item(8)};
  EXPECT_EQ(aq_restore_queue(&big), 0);
  EXPECT_NE(big, nullptr);
  xar_free(&big);
}

TEST_F(ActionQueue, FilterDropsStopsAndFrees) {
  const int type = aq_register_action_type(record_execute, record_free, "record");
  for (intptr_t i = 1; i <= 6; ++i) aq_enqueue_action(type, item(i));
  // Drop the even ones, stop at 5.
  auto filter = [](int, void* data, void*) -> int {
    const intptr_t v = reinterpret_cast<intptr_t>(data);
    return v == 5 ? 1 : (v % 2 == 0 ? 2 : 0);
  };
  EXPECT_EQ(aq_filter(filter, nullptr), 1);
  EXPECT_EQ(g_freed, (std::vector<intptr_t>{2, 4}));
  EXPECT_EQ(aq_count(), 4);
  std::vector<intptr_t> left;
  while (aq_count() > 0) left.push_back(aq_execute_next());
  EXPECT_EQ(left, (std::vector<intptr_t>{1, 3, 5, 6}));
  EXPECT_EQ(aq_filter(nullptr, nullptr), 0);
}

TEST(Dll, LoadsFindsAndUnloads) {
  HMODULE module = nullptr;
  ASSERT_EQ(dll_load("libm.so.6", &module), 1);
  FARPROC function = nullptr;
  EXPECT_EQ(dll_get_func_ptr(module, u"libm", "cos", &function), 1);
  EXPECT_NE(function, nullptr);
  EXPECT_EQ(dll_get_func_ptr(module, u"libm", "no_such_function_zv", &function), 0);
  EXPECT_EQ(function, nullptr);
  EXPECT_EQ(dll_get_func_ptr_msgq(module, u"libm", "no_such_function_zv", &function), 0);

  // The module that holds cos is libm.
  dll_get_func_ptr(module, u"libm", "cos", &function);
  WCHAR path[1024];
  ASSERT_EQ(dll_module_path_of_address(reinterpret_cast<const void*>(function), path, 1024), 1);
  EXPECT_NE(plat::to_utf8(path).find("libm.so.6"), std::string::npos);
  EXPECT_EQ(dll_module_path_of_address(nullptr, path, 1024), 0);
  EXPECT_EQ(dll_unload(module, u"libm"), 1);
}

TEST(Dll, AFailedLoadIsPrintedOnlyWhenAsked) {
  ZVT_IN_FRESH_PROCESS({
    HMODULE module = reinterpret_cast<HMODULE>(1);
    zvt::CaptureStd quiet(1);
    EXPECT_EQ(dll_load("/nowhere/libzv_none.so", &module), 0);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(quiet.text(), "");
    SetEnvironmentVariableA("ZEL_TK_DBG_DLL_LOAD", "1");
    zvt::CaptureStd loud(1);
    EXPECT_EQ(dll_load("/nowhere/libzv_none.so", &module), 0);
    EXPECT_EQ(loud.text(), "Zelvo: OS error 126 while loading '/nowhere/libzv_none.so'\n\n");
  });
}

}  // namespace
