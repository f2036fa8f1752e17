#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coreservices/notify.h"
#include "cs_test_support.h"
#include "testkit/capture.h"

namespace {

// A fresh application per test: keys are never reused within a process.
int new_app() {
  static int n = 0;
  return zel_notification_add_application(("app" + std::to_string(n++)).c_str());
}

std::vector<std::string> g_notified;
int g_app = -1;

void record(int id, void* user_data) {
  g_notified.push_back(std::string(static_cast<const char*>(user_data)) + std::to_string(id));
}

TEST(Notifications, ApplicationsAreRegisteredOnceByName) {
  int a = zel_notification_add_application("zfa");
  int b = zel_notification_add_application("actions");
  EXPECT_GE(a, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(zel_notification_add_application("zfa"), -1);
  EXPECT_EQ(zel_notification_add_application("ZFA"), b + 1) << "names compare exactly";
  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zel_notification_add_application(nullptr), -1);
  EXPECT_EQ(zel_notification_add_application(" \t "), -1);
  EXPECT_EQ(zel_notification_add_application(""), -1);
  EXPECT_EQ(capture.text(),
            "zel_notification_add_application:invalid app_name (INFO MESSAGE)\n"
                "zel_notification_add_application:invalid app_name (INFO MESSAGE)\n"
                "zel_notification_add_application:invalid app_name (INFO MESSAGE)\n");
}

TEST(Notifications, AddCallAllAndRefusals) {
  g_notified.clear();
  int app = new_app();
  char a[] = "a", b[] = "b";
  EXPECT_EQ(zel_notification_add(app, 3, record, a, nullptr), 0);
  EXPECT_EQ(zel_notification_add(app, 3, record, b, nullptr), 1);
  EXPECT_EQ(zel_notification_add(app, 0, record, b, nullptr), 0) << "ids count per event";
  zel_notifications_call_all(app, 3);
  EXPECT_EQ(g_notified, (std::vector<std::string>{"a0", "b1"}));

  EXPECT_EQ(zel_notification_add(app, 3, nullptr, a, nullptr), -1);
  EXPECT_EQ(zel_notification_add(app + 100, 3, record, a, nullptr), -1);
  EXPECT_EQ(zel_notification_add(-1, 3, record, a, nullptr), -1);
  EXPECT_EQ(zel_notification_add(app, -1, record, a, nullptr), -1);

  // Nothing to walk: unknown events, keys and a missing position.
  zel_notify_fn fn = record;
  int id = 5;
  void* data = a;
  Zel_notify_pos pos;
  zel_notifications_init_loop(app, 2, &pos);
  EXPECT_EQ(pos.app_key, app);
  EXPECT_EQ(pos.event_id, 2);
  EXPECT_EQ(pos.index, -1);
  EXPECT_EQ(zel_notifications_get_next(app, 2, &pos, &fn, &id, &data), 0);
  EXPECT_EQ(fn, nullptr);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(zel_notifications_get_next(app, 99, &pos, &fn, &id, &data), 0);
  EXPECT_EQ(zel_notifications_get_next(app + 100, 3, &pos, &fn, &id, &data), 0);
  EXPECT_EQ(zel_notifications_get_next(app, 3, nullptr, &fn, &id, &data), 0);
  zel_notifications_init_loop(app, 3, nullptr);
}

TEST(Notifications, AWalkDeliversAndEnds) {
  int app = new_app();
  char u[] = "u";
  zel_notification_add(app, 1, record, u, nullptr);
  zel_notification_add(app, 1, record, nullptr, nullptr);
  Zel_notify_pos pos;
  zel_notifications_init_loop(app, 1, &pos);
  zel_notify_fn fn = nullptr;
  int id = -1;
  void* data = nullptr;
  ASSERT_EQ(zel_notifications_get_next(app, 1, &pos, &fn, &id, &data), 1);
  EXPECT_EQ(fn, record);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(data, u);
  EXPECT_EQ(pos.index, 0);
  EXPECT_EQ(pos.last_id, 0);
  ASSERT_EQ(zel_notifications_get_next(app, 1, &pos, nullptr, &id, nullptr), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(zel_notifications_get_next(app, 1, &pos, &fn, &id, &data), 0);
  EXPECT_EQ(pos.version, -1);
  EXPECT_EQ(pos.index, -1);
  EXPECT_EQ(pos.last_id, -1);
}

// Callbacks that change the list while a walk calls them.
struct Action {
  std::string name;
  std::string removes;  // a callback's name, "" for none
  std::string adds;     // a new callback's name, "" for none
  bool done = false;
};
std::vector<Action> g_actions;
int g_released = 0;

void release(void** user_data) {
  ++g_released;
  *user_data = nullptr;
}

void acting(int, void* user_data) {
  auto* a = static_cast<Action*>(user_data);
  g_notified.push_back(a->name);
  if (a->done) return;
  a->done = true;
  if (!a->removes.empty()) {
    for (Action& other : g_actions)
      if (other.name == a->removes) zel_notification_remove(g_app, 7, acting, &other);
  }
  if (!a->adds.empty()) {
    for (Action& other : g_actions)
      if (other.name == a->adds) zel_notification_add(g_app, 7, acting, &other, release);
  }
}

struct WalkCase {
  std::vector<Action> actions;     // the first three are subscribed A, B, C
  std::vector<std::string> calls;  // in the walk
  std::vector<std::string> after;  // in a second walk
};

void PrintTo(const WalkCase& c, std::ostream* os) {
  for (const Action& a : c.actions) *os << a.name << "(-" << a.removes << " +" << a.adds << ") ";
}

class WalkChanges : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkChanges, TheWalkSurvivesChangesMadeByCallbacks) {
  g_notified.clear();
  g_released = 0;
  g_actions = GetParam().actions;
  g_app = new_app();
  for (int i = 0; i < 3; ++i) zel_notification_add(g_app, 7, acting, &g_actions[i], release);
  zel_notifications_call_all(g_app, 7);
  EXPECT_EQ(g_notified, GetParam().calls);
  g_notified.clear();
  zel_notifications_call_all(g_app, 7);
  EXPECT_EQ(g_notified, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkChanges,
    ::testing::Values(
        // B removes itself: the walk goes on with C.
        WalkCase{{{"A", "", ""}, {"B", "B", ""}, {"C", "", ""}}, {"A", "B", "C"}, {"A", "C"}},
        // B removes C, which is then not called.
        WalkCase{{{"A", "", ""}, {"B", "C", ""}, {"C", "", ""}}, {"A", "B"}, {"A", "B"}},
        // B removes A, already called.
        WalkCase{{{"A", "", ""}, {"B", "A", ""}, {"C", "", ""}}, {"A", "B", "C"}, {"B", "C"}},
        // The last one removes itself.
        WalkCase{{{"A", "", ""}, {"B", "", ""}, {"C", "C", ""}}, {"A", "B", "C"}, {"A", "B"}},
        // A removes B before B's turn.
        WalkCase{{{"A", "B", ""}, {"B", "", ""}, {"C", "", ""}}, {"A", "C"}, {"A", "C"}},
        // A callback added during the walk is delivered later in the same walk.
        WalkCase{{{"A", "", "D"}, {"B", "", ""}, {"C", "", ""}, {"D", "", ""}},
                 {"A", "B", "C", "D"},
                 {"A", "B", "C", "D"}},
        // A removes itself and adds D.
        WalkCase{{{"A", "A", "D"}, {"B", "", ""}, {"C", "", ""}, {"D", "", ""}},
                 {"A", "B", "C", "D"},
                 {"B", "C", "D"}}));

TEST(Notifications, RemovingEverythingDuringAWalkEndsIt) {
  g_notified.clear();
  g_actions = {{"A", "", ""}, {"B", "", ""}, {"C", "", ""}};
  g_app = new_app();
  for (int i = 0; i < 3; ++i) zel_notification_add(g_app, 7, acting, &g_actions[i], nullptr);
  Zel_notify_pos pos;
  zel_notifications_init_loop(g_app, 7, &pos);
  zel_notify_fn fn;
  int id;
  void* data;
  ASSERT_EQ(zel_notifications_get_next(g_app, 7, &pos, &fn, &id, &data), 1);
  for (int i = 0; i < 3; ++i) zel_notification_remove_func(g_app, 7, acting);
  EXPECT_EQ(zel_notifications_get_next(g_app, 7, &pos, &fn, &id, &data), 0);
}

TEST(Notifications, RemovalMatchesTheNewestAndCallsTheRelease) {
  int app = new_app();
  static std::vector<std::string> released;
  released.clear();
  auto rel = [](void** user_data) {
    released.push_back(static_cast<const char*>(*user_data));
  };
  char x[] = "x", y[] = "y";
  zel_notification_add(app, 0, record, x, rel);  // id 0
  zel_notification_add(app, 0, record, y, rel);  // id 1
  zel_notification_add(app, 0, record, x, rel);  // id 2
  EXPECT_EQ(zel_notification_remove(app, 0, record, y), 1);
  EXPECT_EQ(zel_notification_remove_func(app, 0, record), 1);
  EXPECT_EQ(released, (std::vector<std::string>{"y", "x"}));
  g_notified.clear();
  zel_notifications_call_all(app, 0);
  EXPECT_EQ(g_notified, (std::vector<std::string>{"x0"})) << "the newest x (id 2) went";

  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(zel_notification_remove(app, 0, record, y), 0);
  zel_notification_add(app, 4, record, x, nullptr);
  EXPECT_EQ(zel_notification_remove(app, 2, record, nullptr), 0) << "inside the list, no subscriber";
  EXPECT_EQ(zel_notification_remove(app, 9, record, nullptr), -1);
  EXPECT_EQ(zel_notification_remove(app, -3, record, nullptr), -1);
  EXPECT_EQ(zel_notification_remove(app, 0, nullptr, nullptr), -1);
  EXPECT_EQ(zel_notification_remove(app + 100, 0, record, nullptr), -1);
  EXPECT_EQ(capture.text(),
            "zel_notification_remove:failed to find func to remove (INFO MESSAGE)\n"
            "zel_notification_remove:failed to find func to remove (INFO MESSAGE)\n"
            "zel_notification_remove:event_id 9 was never defined? (INFO MESSAGE)\n"
            "zel_notification_remove:event_id -3 was never defined? (INFO MESSAGE)\n");
}

TEST(Notifications, ARemovalWithNoMatchStillSendsAWalkToItsSearch) {
  // A walk on an event whose version changed without a change to its list
  // finds its place by id and goes on.
  int app = new_app();
  char a[] = "a", b[] = "b";
  zel_notification_add(app, 0, record, a, nullptr);
  zel_notification_add(app, 0, record, b, nullptr);
  Zel_notify_pos pos;
  zel_notifications_init_loop(app, 0, &pos);
  int id;
  ASSERT_EQ(zel_notifications_get_next(app, 0, &pos, nullptr, &id, nullptr), 1);
  int version = pos.version;
  EXPECT_EQ(zel_notification_remove(app, 0, acting, nullptr), 0);
  ASSERT_EQ(zel_notifications_get_next(app, 0, &pos, nullptr, &id, nullptr), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(pos.version, version + 1);
}

}  // namespace
