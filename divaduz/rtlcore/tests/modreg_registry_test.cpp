// The module registry: registrations, notifications (deferred while a
// dispatch runs), one-shot notifications, and module and thread exit
// handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/thread_record.h"
#include "rtlcore/wrappers.h"
#include "rtlcore_internal.h"

namespace {

std::vector<std::string> g_log;

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    g_log.clear();
  }
  void TearDown() override { rtlcore_release(); }
};

void log_callback(int, int, const char* name, void*, void*, void* user, int event) {
  g_log.push_back(std::string(static_cast<const char*>(user)) + (event == BTK_DLM_ARRIVAL ? "+" : "-") + name);
}

void log_notify(const char* name, void*, void*, void* user) {
  g_log.push_back(std::string("notify ") + name + (user ? " " + std::string(static_cast<const char*>(user)) : ""));
}

int g_module_object = 1;

// A key of the tests' own, away from the system's modules ("rtlcore" is
// registered under BTK_DLM_KEY by the run-time start).
constexpr int kKey = 4242;

}  // namespace

TEST_F(Registry, LateOneShotArrivalFiresAtOnceAndIsGone) {
  int st = -1;
  int module = btk_dlm_module_register("i18n", &g_module_object, nullptr, nullptr, &st);
  ASSERT_NE(module, -1);
  EXPECT_EQ(st, BTK_E_OK);
  int note = btk_dlm_ntf_register("i18n", log_notify, nullptr, nullptr, &st);
  ASSERT_NE(note, -1);
  EXPECT_EQ(st, BTK_E_OK);
  EXPECT_EQ(g_log, (std::vector<std::string>{"notify i18n"}));
  EXPECT_EQ(btk_dlm_ntf_unregister(note), BTK_E_NOT_FOUND);
  EXPECT_EQ(btk_dlm_module_unregister(module), BTK_E_OK);
  EXPECT_EQ(btk_dlm_module_unregister(module), BTK_E_NOT_FOUND);
  EXPECT_EQ(g_log.size(), 1u);  // the one-shot does not see the departure
}

TEST_F(Registry, OneShotWaitsForItsModuleAndFreesItsData) {
  static int freed = 0;
  freed = 0;
  int st = -1;
  char* arrival_data = strdup("in");
  int arrival = btk_dlm_ntf_register(
      "asyncore", log_notify, arrival_data, [](void* p) { ++freed, free(p); }, &st);
  ASSERT_NE(arrival, -1);
  char* departure_data = strdup("out");
  int departure = btk_dlm_ntf_register_fini(
      "asyncore", log_notify, departure_data, [](void* p) { ++freed, free(p); }, &st);
  ASSERT_NE(departure, -1);
  EXPECT_TRUE(g_log.empty());
  int other = btk_dlm_module_register("other", &g_module_object, nullptr, nullptr, &st);
  EXPECT_TRUE(g_log.empty());  // filtered by name
  int module = btk_dlm_module_register("asyncore", &g_module_object, nullptr, nullptr, &st);
  EXPECT_EQ(g_log, (std::vector<std::string>{"notify asyncore in"}));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(btk_dlm_ntf_unregister(arrival), BTK_E_NOT_FOUND);
  EXPECT_EQ(btk_dlm_module_unregister(module), BTK_E_OK);
  EXPECT_EQ(g_log.back(), "notify asyncore out");
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(btk_dlm_ntf_unregister(departure), BTK_E_NOT_FOUND);
  EXPECT_EQ(btk_dlm_module_unregister(other), BTK_E_OK);
}

TEST_F(Registry, BadArgumentsAreRefused) {
  int st = 0;
  struct Case {
    int key;
    int expected_status;
  } keys[] = {{0, BTK_E_INVALID_ARG}, {16383, BTK_E_INVALID_ARG}, {1, BTK_E_OK}, {16382, BTK_E_OK}};
  for (const Case& c : keys) {
    int id = btk_dlm_module_add(c.key, &g_module_object, "m", nullptr, nullptr, BTK_DLM_LOCAL, &st);
    EXPECT_EQ(st, c.expected_status) << c.key;
    EXPECT_EQ(id == -1, c.expected_status != BTK_E_OK);
    int cb = btk_dlm_ntf_add(c.key, nullptr, log_callback, const_cast<char*>("k"), nullptr, BTK_DLM_LOCAL, &st);
    EXPECT_EQ(st, c.expected_status) << c.key;
    if (id != -1) {
      EXPECT_EQ(btk_dlm_module_unregister(id), BTK_E_OK);
    }
    if (cb != -1) {
      EXPECT_EQ(btk_dlm_ntf_unregister(cb), BTK_E_OK);
    }
  }
  EXPECT_EQ(btk_dlm_module_register("", &g_module_object, nullptr, nullptr, &st), -1);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_dlm_module_register("x", nullptr, nullptr, nullptr, &st), -1);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_dlm_ntf_register(nullptr, log_notify, nullptr, nullptr, &st), -1);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_dlm_ntf_register("x", nullptr, nullptr, nullptr, &st), -1);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_dlm_ntf_add(BTK_DLM_KEY, nullptr, nullptr, nullptr, nullptr, BTK_DLM_LOCAL, &st), -1);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  for (int id : {0, 0x3FFF, -1, static_cast<int>(0xFFFFC3FFu), 0x8000 | 0x4000})
    EXPECT_EQ(btk_dlm_module_unregister(id), BTK_E_INVALID_ARG) << id;
  EXPECT_EQ(btk_dlm_module_unregister(0x8000 | 0x4000 | 77), BTK_E_NOT_FOUND);
}

TEST_F(Registry, ArrivalsRunOldestFirstAndDeparturesNewestFirst) {
  int st = 0;
  int a = btk_dlm_ntf_add(kKey, nullptr, log_callback, const_cast<char*>("A"), nullptr, BTK_DLM_LOCAL, &st);
  int b = btk_dlm_ntf_add(kKey, "mod", log_callback, const_cast<char*>("B"), nullptr, BTK_DLM_LOCAL, &st);
  int c = btk_dlm_ntf_add(kKey, "else", log_callback, const_cast<char*>("C"), nullptr, BTK_DLM_LOCAL, &st);
  int d = btk_dlm_ntf_add(kKey, nullptr, log_callback, const_cast<char*>("D"), nullptr, BTK_DLM_PROCESS, &st);
  int m = btk_dlm_module_add(kKey, &g_module_object, "mod", nullptr, nullptr, BTK_DLM_LOCAL, &st);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A+mod", "B+mod", "D+mod"}));
  g_log.clear();
  EXPECT_EQ(btk_dlm_module_unregister(m), BTK_E_OK);
  EXPECT_EQ(g_log, (std::vector<std::string>{"D-mod", "B-mod", "A-mod"}));
  for (int id : {a, b, c, d}) EXPECT_EQ(btk_dlm_ntf_unregister(id), BTK_E_OK);
  EXPECT_EQ(btk_dlm_ntf_unregister(a), BTK_E_NOT_FOUND);
}

TEST_F(Registry, ExistingModulesAreDeliveredToANewCallback) {
  int st = 0;
  int m1 = btk_dlm_module_add(kKey, &g_module_object, "one", nullptr, nullptr, BTK_DLM_LOCAL, &st);
  int m2 = btk_dlm_module_add(kKey, &g_module_object, "two", nullptr, nullptr, BTK_DLM_LOCAL, &st);
  int cb = btk_dlm_ntf_add(kKey, nullptr, log_callback, const_cast<char*>("X"), nullptr, BTK_DLM_LOCAL, &st);
  std::sort(g_log.begin(), g_log.end());
  EXPECT_EQ(g_log, (std::vector<std::string>{"X+one", "X+two"}));
  btk_dlm_ntf_unregister(cb);
  btk_dlm_module_unregister(m1);
  btk_dlm_module_unregister(m2);
}

namespace {

int g_inner_id = 0;
int g_inner_status = -1;
void registering_callback(int, int, const char* name, void*, void*, void*, int event) {
  g_log.push_back(std::string("outer") + (event == BTK_DLM_ARRIVAL ? "+" : "-") + name);
  if (event == BTK_DLM_ARRIVAL && g_inner_id == 0) {
    g_inner_id = btk_dlm_ntf_add(kKey, nullptr, log_callback, const_cast<char*>("inner"), nullptr,
                                 BTK_DLM_LOCAL, &g_inner_status);
    g_log.push_back("registered " + std::to_string(g_inner_id != -1));
  }
}

}  // namespace

TEST_F(Registry, RegistrationsDuringADispatchAreDeliveredWhenItEnds) {
  int st = 0;
  g_inner_id = 0;
  int outer = btk_dlm_ntf_add(kKey, "late", registering_callback, nullptr, nullptr, BTK_DLM_LOCAL, &st);
  int m = btk_dlm_module_add(kKey, &g_module_object, "late", nullptr, nullptr, BTK_DLM_LOCAL, &st);
  // The inner registration got its identifier at once and its delivery
  // after the outer callback returned.
  EXPECT_EQ(g_log, (std::vector<std::string>{"outer+late", "registered 1", "inner+late"}));
  EXPECT_EQ(g_inner_status, BTK_E_OK);
  EXPECT_EQ(btk_dlm_ntf_unregister(g_inner_id), BTK_E_OK);
  btk_dlm_ntf_unregister(outer);
  btk_dlm_module_unregister(m);
}

TEST_F(Registry, ACallbackThatThrowsDoesNotStopTheDispatch) {
  int st = 0;
  int bad = btk_dlm_ntf_add(
      kKey, nullptr, [](int, int, const char*, void*, void*, void*, int) { throw std::runtime_error("x"); },
      nullptr, nullptr, BTK_DLM_LOCAL, &st);
  int good = btk_dlm_ntf_add(kKey, nullptr, log_callback, const_cast<char*>("G"), nullptr, BTK_DLM_LOCAL, &st);
  int m = btk_dlm_module_add(kKey, &g_module_object, "z", nullptr, nullptr, BTK_DLM_LOCAL, &st);
  EXPECT_EQ(g_log, (std::vector<std::string>{"G+z"}));
  btk_dlm_module_unregister(m);
  btk_dlm_ntf_unregister(bad);
  btk_dlm_ntf_unregister(good);
}

TEST_F(Registry, UnregisteringACallbackFreesItsUserData) {
  static int freed = 0;
  freed = 0;
  int st = 0;
  int id = btk_dlm_ntf_add(kKey, nullptr, log_callback, strdup("U"), [](void* p) { ++freed, free(p); },
                           BTK_DLM_LOCAL, &st);
  ASSERT_NE(id, -1);
  EXPECT_EQ(btk_dlm_ntf_unregister(id), BTK_E_OK);
  EXPECT_EQ(freed, 1);
}

// ---- exit handlers ----------------------------------------------------------

namespace {

void log_handler(void* arg) { g_log.push_back(static_cast<const char*>(arg)); }

}  // namespace

TEST_F(Registry, ModuleBaseFindsTheImage) {
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(btk_module_base(&a, reinterpret_cast<const void*>(&log_handler)), BTK_E_OK);
  ASSERT_EQ(btk_module_base(&b, reinterpret_cast<const void*>(&btk_module_base)), BTK_E_OK);
  EXPECT_EQ(a, b);  // one program, one module
  EXPECT_EQ(btk_module_base(nullptr, a), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_module_base(&a, nullptr), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_module_base(&a, reinterpret_cast<const void*>(uintptr_t{16})), BTK_E_MODULE_NOT_FOUND);
}

TEST_F(Registry, ModuleExitHandlersRunLastFirstAndGiveBackTheirUse) {
  const void* here = reinterpret_cast<const void*>(&log_handler);
  LONG uses = rtlcore_gate.uses();
  EXPECT_EQ(btk_atexit_module(here, log_handler, const_cast<char*>("first")), 1);
  EXPECT_EQ(rtlcore_gate.uses(), uses + 1);
  EXPECT_EQ(btk_atexit_module(here, log_handler, const_cast<char*>("second")), 0);
  EXPECT_EQ(btk_atexit_module(here, nullptr, nullptr), -1);
  btk_module_unload(here);
  EXPECT_EQ(g_log, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(rtlcore_gate.uses(), uses);
  btk_module_unload(here);  // nothing left
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(Registry, ThreadExitHandlersRunWhenTheThreadsRecordGoes) {
  const void* here = reinterpret_cast<const void*>(&log_handler);
  std::thread t([&] {
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("x"), 0), -1);  // no record yet
    btk_thread_rec* rec = btk_thread_record_create(nullptr);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("main 1"), 0), 1);
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("main 2"), 0), 0);
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("block"), 1), 0);
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("removed"), 1), 0);
    void* arg = nullptr;
    EXPECT_EQ(btk_thread_atexit_remove(here, log_handler, &arg, 1), 1);
    EXPECT_STREQ(static_cast<const char*>(arg), "removed");
    EXPECT_EQ(btk_thread_atexit_remove(here, reinterpret_cast<btk_exit_handler>(&free), &arg, 1), 0);
    btk_thread_record_destroy(rec);
    EXPECT_EQ(btk_thread_record(), nullptr);
  });
  t.join();
  EXPECT_EQ(g_log, (std::vector<std::string>{"block", "main 2", "main 1"}));
  btk_module_unload(here);  // the module's entry, with no thread left in it
}

TEST_F(Registry, AThreadThatEndsGivesBackItsRecord) {
  const void* here = reinterpret_cast<const void*>(&log_handler);
  std::thread t([&] {
    ASSERT_NE(btk_thread_record_create(nullptr), nullptr);
    EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("at thread end"), 1), 1);
  });
  t.join();
  EXPECT_EQ(g_log, (std::vector<std::string>{"at thread end"}));
  btk_module_unload(here);
  EXPECT_EQ(g_log.size(), 1u);  // the handler ran once
}

TEST_F(Registry, UnloadingAModuleRunsItsThreadsHandlers) {
  const void* here = reinterpret_cast<const void*>(&log_handler);
  btk_thread_rec* rec = btk_thread_record();
  bool made = rec == nullptr;
  if (made) rec = btk_thread_record_create(nullptr);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(btk_thread_atexit_add(here, log_handler, const_cast<char*>("thread"), 1), 1);
  EXPECT_EQ(btk_atexit_module(here, log_handler, const_cast<char*>("module")), 0);
  btk_module_unload(here);
  EXPECT_EQ(g_log, (std::vector<std::string>{"thread", "module"}));
  g_log.clear();
  if (made) btk_thread_record_destroy(rec);
  EXPECT_TRUE(g_log.empty());  // nothing ran twice
}

// The run-time start registers "rtlcore" with a record whose words 7 to 10
// are the wrapper table's installers; other modules reach them only there.
TEST_F(Registry, RtlcoreAnnouncesTheWrapperInstallers) {
  static void** record = nullptr;
  record = nullptr;
  int st = -1;
  int id = btk_dlm_ntf_register(
      "rtlcore", [](const char*, void* module, void*, void*) { record = static_cast<void**>(module); }, nullptr,
      nullptr, &st);
  ASSERT_NE(id, -1);
  ASSERT_NE(record, nullptr) << "the run-time start does not register the module \"rtlcore\"";
  EXPECT_EQ(record[7], reinterpret_cast<void*>(&btk_wrappers_override));
  EXPECT_EQ(record[8], reinterpret_cast<void*>(&btk_wrappers_fill_narrow));
  EXPECT_EQ(record[9], reinterpret_cast<void*>(&btk_wrappers_hook));
  EXPECT_EQ(record[10], reinterpret_cast<void*>(&btk_wrappers_restore));
  EXPECT_EQ(record[3], static_cast<void*>(stdout));
}
