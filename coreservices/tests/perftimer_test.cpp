/*
 * Checks a table of performance events and the timer calls that report those events to a tracing
 * agent. Two fakes are bound under the agent's function names and log their arguments in globals,
 * so a test can compare what a start and a stop passed on. The catalog tests walk the table
 * through its lookups and steer its set-up with an environment variable or a file in the working
 * directory. Tests that depend on such settings run in a fresh process, where they are in place
 * before the first use and the fakes' globals still hold their initial values. The last tests
 * check rounding and text layout.
 */
#include <gtest/gtest.h>
#include <filesystem>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "coreservices/perftimer.h"
#include "coreservices/zelfunc.h"
#include "cs_test_support.h"
#include "plat/crtfile.h"
#include "testkit/env.h"
#include "testkit/fatal.h"
#include "testkit/tempdir.h"

namespace {

// The caller's timer record: the handle is its seventh 32-bit word.
struct Timer {
  // The tests put markers in words[5] and words[7], the neighbours of the handle, to show that a
  // start writes words[6] alone. Zero in words[6] stands for no running timer.
  int32_t words[8];
};

// One logged start call. The texts are copied into strings, as the pointers need not outlive the
// call.
struct StartCall {
  int flag;
  std::string group;
  std::string method;
  std::string text;
  bool null_second;
};
std::vector<StartCall> g_starts;
std::vector<std::pair<int, std::string>> g_finishes;
// Incremented before use, so the first handle in a process is 41, the number the tests expect.
int g_next_handle = 40;
// What fake_start answers; 0 plays an agent that refuses.
int g_start_answer = 1;

// Writes the handle whatever the answer is, so a refused start still leaves 41 in the caller's
// record. The three texts become std::string, so none of them may be null.
int fake_start(int* handle_out, void* second, int flag, const char* group, const char* method,
               const char* text) {
  g_starts.push_back({flag, group, method, text, second == nullptr});
  *handle_out = ++g_next_handle;
  return g_start_answer;
}
// Logs the handle with its text; the text must not be null, and a normal stop is expected to pass
// an empty one.
int fake_finish(int handle, const char* text) {
  g_finishes.emplace_back(handle, text);
  return 1;
}

// The cast to zel_function drops the signatures, so the compiler cannot check the fakes against
// the type the timer code calls through. They must be kept in step by hand.
void bind_agent() {
  zel_bind("DynaTraceStart", reinterpret_cast<zel_function>(fake_start));
  zel_bind("DynaTraceFinish", reinterpret_cast<zel_function>(fake_finish));
}

// Ids 0 to 124 make 125 events and 130 to 132 add three, hence 128. The variable is removed first
// so that an inherited setting cannot change the granularity.
TEST(PerfCatalog, EventsInRegistrationOrder) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PERF_GRANULARITY", nullptr);
    PerfTimerStat* stat = PerfTimerStat::Get();
    ASSERT_EQ(stat->Count(), 128);
    EXPECT_EQ(stat->Granularity(), 3);
    // Ids 0 to 124 and 130 to 132; 29/30, 45-47 and 106-110 are registered
    // out of numeric order.
    std::vector<int> ids;
    for (int i = 0; i < stat->Count(); ++i) ids.push_back(stat->At(i)->id);
    EXPECT_EQ(ids[29], 30);
    EXPECT_EQ(ids[30], 29);
    EXPECT_EQ(ids[46], 47);
    EXPECT_EQ(ids[47], 46);
    EXPECT_EQ(std::vector<int>(ids.begin() + 106, ids.begin() + 111),
              (std::vector<int>{106, 108, 110, 107, 109}));
    EXPECT_EQ(ids.back(), 132);
    for (int i = 0; i < stat->Count(); ++i) {
      const PerfTimerEvent* e = stat->At(i);
      // Both lookups must lead back to this very object. With a duplicate id or name, one of the
      // two events would find the other and fail here.
      EXPECT_EQ(stat->FindById(e->id), e);
      EXPECT_EQ(stat->FindByName(e->name.Text()), e);
      EXPECT_EQ(e->flag, 0);
      EXPECT_EQ(e->user_wanted, 0);
      EXPECT_EQ(e->active, 1);
      EXPECT_FALSE(e->owner.IsEmpty());
      bool fine = e->id == 3 || e->id == 25 || e->id == 42 || e->id == 43;
      EXPECT_EQ(e->level, fine ? 2 : 1) << e->id;
      // Ids 6 to 24 and 130 upward are kind 0, ids 3 and 43 are kind 2, the rest are kind 1. Level
      // and kind are independent: 25 and 42 share level 2 with 3 and 43 but are kind 1.
      int kind = (e->id >= 6 && e->id <= 24) || e->id >= 130 ? 0 : (e->id == 3 || e->id == 43) ? 2 : 1;
      EXPECT_EQ(e->kind, kind) << e->id;
    }
    struct Row {
      int id;
      const char* name;
      const char* description;
    };
    const Row rows[] = {
        {0, "Thread", "Thread"},
        {3, "get_name_list_id", "Get Name List Id"},
        {6, "retrieve_named_assembly", "Assembly Retrieval"},
        {25, "parse_id_tab_w_func_n_static", "Parse Idtab"},
        {30, "GRVGraphMgr::EraseDB", "Reference Viewer: Erase DB"},
        {42, "zel_dl_create_display_list_", "Creating Display List"},
        {43, "ugc_readstruct", "Reading UGC Structure"},
        {130, "save_ui_main", "File Save: Save Part"},
        {132, "main_thread_ZelFileSel", nullptr},
    };
    for (const Row& r : rows) {
      const PerfTimerEvent* e = stat->FindById(r.id);
      ASSERT_NE(e, nullptr) << r.id;
      EXPECT_STREQ(e->name.Text(), r.name);
      // A null description in a row leaves the text unchecked, as for id 132.
      if (r.description != nullptr) {
        EXPECT_STREQ(e->description.Text(), r.description);
      }
    }
    EXPECT_EQ(stat->FindById(125), nullptr);
    EXPECT_EQ(stat->FindByName("nothing"), nullptr);
    EXPECT_EQ(stat->NoUserList(), 1);
  });
}

// The value is matched with case: "fine" and the empty string both end up at 3, like an unset
// variable. Each value gets its own process, so it is set before the table is first asked for.
TEST(PerfCatalog, GranularityMarksEventsInactive) {
  for (const char* value : {"FINE", "ROUGH", "fine", ""}) {
    ZVT_IN_FRESH_PROCESS({
      zvt::env_set("PERF_GRANULARITY", value);
      PerfTimerStat* stat = PerfTimerStat::Get();
      bool fine = std::string(value) == "FINE";
      EXPECT_EQ(stat->Granularity(), fine ? 1 : std::string(value) == "ROUGH" ? 2 : 3);
      for (int i = 0; i < stat->Count(); ++i) {
        const PerfTimerEvent* e = stat->At(i);
        bool fine_event = e->id == 3 || e->id == 25 || e->id == 42 || e->id == 43;
        // An event turns inactive when its level is above the granularity. FINE is 1, so the four
        // level 2 events drop out; ROUGH is 2, which level 2 does not exceed.
        EXPECT_EQ(e->active, fine && fine_event ? 0 : 1) << value << " " << e->id;
      }
    });
  }
}

// The list mixes a tab, CR LF, leading spaces and a last name without a line end, and all of them
// must separate names properly. An unknown name is passed over without an error. The file is
// written before the first PerfTimerStat::Get().
TEST(PerfCatalog, UserTimersFileMarksListedEvents) {
  ZVT_IN_FRESH_PROCESS({
    const zvt::TempDir dir("perf");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    FILE* f = plat::open_file_stream("user_timers.cfg", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Thread\tugc_readstruct\r\n  not_an_event\nGRVGraphMgr::EraseDB", f);
    std::fclose(f);
    PerfTimerStat* stat = PerfTimerStat::Get();
    EXPECT_EQ(stat->NoUserList(), 0);
    for (int i = 0; i < stat->Count(); ++i) {
      const PerfTimerEvent* e = stat->At(i);
      bool listed = e->id == 0 || e->id == 43 || e->id == 30;
      EXPECT_EQ(e->user_wanted, listed ? 1 : 0) << e->id;
    }
    std::filesystem::current_path(saved);
  });
}

TEST(PerfCatalog, RegistrationErrorsAreFatal) {
  // This style starts the test binary again for each death statement instead of carrying on from a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any message; only the death itself is checked.
  EXPECT_DEATH(RegisterNewPerfPerfTimerEvent(nullptr), "");
  EXPECT_DEATH(
      {
        auto* e = new PerfTimerEvent;
        e->id = 7;  // taken
        e->name = "fresh_name";
        e->level = 1;
        RegisterNewPerfPerfTimerEvent(e);
      },
      "");
  // Id 127 is free, so the name is the only thing that can be refused here. The case above is the
  // reverse, a taken id with a new name.
  EXPECT_DEATH(
      {
        auto* e = new PerfTimerEvent;
        e->id = 127;
        e->name = "ugc_readstruct";  // taken
        e->level = 1;
        RegisterNewPerfPerfTimerEvent(e);
      },
      "");
  // Id 126 lies in the gap between 124 and 130, so no event has it.
  EXPECT_DEATH(PerfTimerStat::GetTimerEvent(nullptr, 126), "");
}

// The table keeps the caller's object itself, as FindByName returns e, so the event must stay
// allocated after registration. The caller's active = 1 does not last: level 3 is above ROUGH,
// which is 2, and registration sets it to 0.
TEST(PerfCatalog, NewEventsCanBeRegistered) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PERF_GRANULARITY", "ROUGH");
    auto* e = new PerfTimerEvent;
    e->id = 127;
    e->name = "my_step";
    e->level = 3;
    e->active = 1;
    RegisterNewPerfPerfTimerEvent(e);
    PerfTimerStat* stat = PerfTimerStat::Get();
    EXPECT_EQ(stat->Count(), 129);
    EXPECT_EQ(stat->FindByName("my_step"), e);
    EXPECT_EQ(e->active, 0);  // level above the granularity
  });
}

// Without an agent name the two calls differ: a start still clears the handle (99 becomes 0),
// while a stop leaves the record alone (5 stays 5).
TEST(PerfTimer, WithoutAgentNameNothingIsTraced) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PSM_AGENTNAME", nullptr);
    bind_agent();
    Timer t{};
    t.words[6] = 99;
    EXPECT_EQ(perf_timer_start(&t, 6), 0);
    EXPECT_EQ(t.words[6], 0);
    t.words[6] = 5;
    EXPECT_EQ(perf_timer_stop(&t), 0);
    EXPECT_EQ(t.words[6], 5);
    EXPECT_TRUE(g_starts.empty());
    EXPECT_TRUE(g_finishes.empty());
  });
  // An empty agent name counts as none, even with the agent's functions bound.
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PSM_AGENTNAME", "");
    bind_agent();
    Timer t{};
    perf_timer_start(&t, 6);
    perf_timer_stop(&t);
    EXPECT_TRUE(g_starts.empty());
  });
}

// The description is split at its colon: "Reference Viewer: Erase DB" gives the group "Reference
// Viewer", and the rest is joined with "::" to the event name to make the method. Event 30 is kind
// 1, which is traced with flag 32.
TEST(PerfTimer, StartAndStopReachTheAgent) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PSM_AGENTNAME", "agent");
    bind_agent();
    Timer t{};
    t.words[5] = 11;
    t.words[7] = 12;
    EXPECT_EQ(perf_timer_start(&t, 30), 0);
    ASSERT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(g_starts[0].flag, 32);
    EXPECT_EQ(g_starts[0].group, "Reference Viewer");
    EXPECT_EQ(g_starts[0].method, "Erase DB::GRVGraphMgr::EraseDB");
    EXPECT_EQ(g_starts[0].text, "");
    EXPECT_TRUE(g_starts[0].null_second);
    EXPECT_EQ(t.words[6], 41);
    EXPECT_EQ(t.words[5], 11);  // the rest of the record is the caller's
    EXPECT_EQ(t.words[7], 12);
    EXPECT_EQ(perf_timer_stop(&t), 0);
    ASSERT_EQ(g_finishes.size(), 1u);
    EXPECT_EQ(g_finishes[0], std::make_pair(41, std::string()));
    EXPECT_EQ(t.words[6], 0);
    // A timer without a handle finishes nothing.
    perf_timer_stop(&t);
    perf_timer_stop(nullptr);
    EXPECT_EQ(g_finishes.size(), 1u);

    // Kind 0 is traced with flag 0; without a group in the description the
    // owner is the group.
    perf_timer_start(&t, 6);
    ASSERT_EQ(g_starts.size(), 2u);
    EXPECT_EQ(g_starts[1].flag, 0);
    const PerfTimerEvent* e = PerfTimerStat::Get()->FindById(6);
    EXPECT_EQ(g_starts[1].group, e->owner.Text());
    EXPECT_EQ(g_starts[1].method, "Assembly Retrieval::retrieve_named_assembly");
    // A ':' further in: "File Save" and "Save Part::save_ui_main".
    perf_timer_start(&t, 130);
    EXPECT_EQ(g_starts[2].group, "File Save");
    EXPECT_EQ(g_starts[2].method, "Save Part::save_ui_main");

    // Kind 2 never reaches the agent; the handle is cleared.
    t.words[6] = 3;
    perf_timer_start(&t, 43);
    perf_timer_start(&t, 3);
    EXPECT_EQ(g_starts.size(), 3u);
    EXPECT_EQ(t.words[6], 0);
  });
}

// One refused start is enough: after it neither a stop nor another start reaches the fakes,
// although they are still bound.
TEST(PerfTimer, AgentRefusalSwitchesTracingOff) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PSM_AGENTNAME", "agent");
    bind_agent();
    g_start_answer = 0;
    Timer t{};
    perf_timer_start(&t, 0);
    EXPECT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(t.words[6], 41);
    perf_timer_stop(&t);  // tracing is off: nothing finished
    EXPECT_TRUE(g_finishes.empty());
    perf_timer_start(&t, 0);
    EXPECT_EQ(g_starts.size(), 1u);
  });
}

// The agent is named but bind_agent is not called. Here a stop clears the handle too, unlike the
// case without an agent name.
TEST(PerfTimer, UnboundAgentOnlyClearsHandles) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("PSM_AGENTNAME", "agent");
    Timer t{};
    t.words[6] = 8;
    perf_timer_start(&t, 30);
    EXPECT_EQ(t.words[6], 0);
    t.words[6] = 8;
    perf_timer_stop(&t);
    EXPECT_EQ(t.words[6], 0);
  });
}

// Times are rounded to the nearest second before the form is chosen: 3599.499999999 s stays 59:59,
// while 3599.5 s becomes 3600 s and moves to the form with hours. That form does not pad the
// minutes, so 3725 s reads 1:2:05. Zero gives an empty text, not 0:00.
TEST(PerfFormat, Durations) {
  struct Case {
    uint64_t ns;
    const char* text;
  };
  const Case cases[] = {
      {0, ""},
      {65400000000ULL, "  1:05 "},
      {75000000000ULL, "  1:15 "},
      {3725000000000ULL, " 1:2:05  "},
      {3599499999999ULL, " 59:59 "},
      {3599500000000ULL, " 1:0:00  "},
      {499999999ULL, "  0:00 "},
      {500000000ULL, "  0:01 "},
      {9500000000ULL, "  0:10 "},
      {360000000000000ULL, "100:0:00  "},
  };
  for (const Case& c : cases) EXPECT_STREQ(perf_format_duration(c.ns), c.text) << c.ns;
}

TEST(PerfFormat, Percent) {
  // A whole of zero counts as 100 percent, so there is no division by zero.
  EXPECT_EQ(perf_percent(5, 0), 100);
  EXPECT_EQ(perf_percent(0, 7), 0);
  EXPECT_EQ(perf_percent(1, 3), 33);
  EXPECT_EQ(perf_percent(2, 3), 67);
  EXPECT_EQ(perf_percent(1, 200), 1);  // 0.5 rounds up
  EXPECT_EQ(perf_percent(1, 201), 0);
  EXPECT_EQ(perf_percent(UINT64_MAX, UINT64_MAX), 100);
  // Just under one half, so it rounds up to 50. Multiplying the part by 100 in 64 bits would
  // overflow for this row and the one above.
  EXPECT_EQ(perf_percent(UINT64_MAX / 2, UINT64_MAX), 50);
}

}  // namespace
