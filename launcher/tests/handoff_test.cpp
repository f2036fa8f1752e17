// The hand-off to a running session against a stand-in for the API: the
// calls, their order and arguments, what is logged, where the sequence
// stops, and the naming of the message module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "intl/i18n.h"
#include "launcher/qsvprelaunch.h"
#include "plat/text.h"
#include "restart_support.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// The stand-in session: every call is recorded as one line; a status can be
// set per function (0 otherwise).
struct Session {
  std::vector<std::string> calls;
  std::map<std::string, int> status;
  bool has_window = false;
  bool to_wide_fails = false;
};
Session g;

int answer(const std::string& function, const std::string& line) {
  g.calls.push_back(line);
  auto it = g.status.find(function);
  return it != g.status.end() ? it->second : ZEL_TK_NO_ERROR;
}
std::string text(const char16_t* wide) { return wide != nullptr ? plat::to_utf8(wide) : "(null)"; }

int s_connect(const char* host, const char* display, const char* user, const char* text_path, int allow_random,
            int timeout, int* random_choice, peer_handle* handle) {
  const int st = answer("connect", "connect host='" + std::string(host) + "' display=" +
                                       (display == nullptr ? "null" : display) + " user=" +
                                       (user == nullptr ? "null" : user) + " text_path='" + text_path +
                                       "' random=" + std::to_string(allow_random) + " timeout=" +
                                       std::to_string(timeout));
  *random_choice = 0;
  *handle = st == 0 ? peer_handle{4, 77} : peer_handle{-1, -1};
  return st;
}
int s_disconnect(peer_handle handle, int timeout) {
  return answer("disconnect", "disconnect " + std::to_string(handle.array_index) + "/" +
                                  std::to_string(handle.auth_key) + " timeout=" + std::to_string(timeout));
}
char16_t* s_to_wide(char16_t* dst, const char* src) {
  g.calls.push_back("to_wide");
  if (g.to_wide_fails) return nullptr;
  const std::u16string w = plat::to_utf16(src);
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
  return dst;
}
int s_window_current_get(int* window) {
  *window = 11;
  return answer("window_current_get", "window_current_get");
}
int s_window_browser_size_set(int window, double size) {
  return answer("window_browser_size_set",
                "window_browser_size_set " + std::to_string(window) + " " + std::to_string(size));
}
int s_window_url_show(int window, const char16_t* url) {
  return answer("window_url_show", "window_url_show " + std::to_string(window) + " " + text(url));
}
int s_mdl_load(const char16_t* path, ZelMdlType type, int flag, ZelMdl* model) {
  *model = 500;
  return answer("mdl_load", "mdl_load " + text(path) + " " + std::to_string(type) + " " + std::to_string(flag));
}
int s_mdl_window_get(ZelMdl model, int* window) {
  if (g.has_window) *window = 21;
  const int st = answer("mdl_window_get", "mdl_window_get " + std::to_string(model));
  return g.has_window ? st : ZEL_TK_E_NOT_FOUND;
}
int s_mdl_name_get(ZelMdl model, ZelName name) {
  const std::u16string n = u"GEAR_BOX";
  std::fill(name, name + ZEL_NAME_SIZE, u'\0');
  std::copy(n.begin(), n.end(), name);
  return answer("mdl_name_get", "mdl_name_get " + std::to_string(model));
}
int s_mdl_type_get(ZelMdl model, ZelMdlType* type) {
  *type = 2;
  return answer("mdl_type_get", "mdl_type_get " + std::to_string(model));
}
int s_objectwindow_create(const char16_t* name, ZelMdlType type, int* window) {
  *window = 31;
  return answer("objectwindow_create", "objectwindow_create " + text(name) + " " + std::to_string(type));
}
int s_window_current_set(int window) {
  return answer("window_current_set", "window_current_set " + std::to_string(window));
}
int s_mdl_display(ZelMdl model) { return answer("mdl_display", "mdl_display " + std::to_string(model)); }
int s_window_activate(int window) {
  return answer("window_activate", "window_activate " + std::to_string(window));
}

constexpr qsvSessionApi kStandIn{s_connect,         s_to_wide,          s_window_current_get,
                                 s_window_browser_size_set, s_window_url_show, s_mdl_load,
                                 s_mdl_window_get,  s_mdl_name_get,     s_mdl_type_get,
                                 s_objectwindow_create, s_window_current_set, s_mdl_display,
                                 s_window_activate, s_disconnect};

const std::string kConnect = "connect host='' display=null user=null text_path='' random=1 timeout=25";
const std::string kDisconnect = "disconnect 4/77 timeout=25";

class HandOff : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    g = Session{};
    // The message module is named at most once per process; these tests
    // name it themselves so that the others start from the same state.
    zvt::env_set("ZEL_COMM_MSG_EXE", "/opt/msg");
    ASSERT_TRUE(qsvSetSessionApi(&kStandIn));
  }
  void TearDown() override {
    qsvSetSessionApi(nullptr);
    zvt::env_set("ZEL_COMM_MSG_EXE", nullptr);
  }
  const btkFSEntry lp_{"/opt/zelvo"};
};

TEST_F(HandOff, AModelWithoutAWindowGetsOneAndIsShownInIt) {
  LogCapture log;
  EXPECT_TRUE(qsvHandOffToSession("/m/gear box.prt", lp_, false));
  EXPECT_EQ(g.calls, (std::vector<std::string>{
                         kConnect, "to_wide", "mdl_load /m/gear box.prt -1 0", "mdl_window_get 500",
                         "mdl_name_get 500", "mdl_type_get 500", "objectwindow_create GEAR_BOX 2",
                         "window_current_set 31", "mdl_display 500", "window_activate 31", kDisconnect}));
  EXPECT_EQ(log.Text(), " Object Path: /m/gear box.prt\n");
}

TEST_F(HandOff, AModelThatHasAWindowIsOnlyActivated) {
  g.has_window = true;
  EXPECT_TRUE(qsvHandOffToSession("/m/a.prt", lp_, false));
  EXPECT_EQ(g.calls, (std::vector<std::string>{kConnect, "to_wide", "mdl_load /m/a.prt -1 0", "mdl_window_get 500",
                                               "window_activate 21", kDisconnect}));
  g = Session{};
  g.has_window = true;
  g.status["window_activate"] = -8;
  EXPECT_FALSE(qsvHandOffToSession("/m/a.prt", lp_, false));
}

TEST_F(HandOff, TheFirstFailingCallEndsTheSequence) {
  struct Case {
    const char* function;
    std::vector<std::string> tail;  // the calls after mdl_window_get, disconnect included
    std::string logged;             // besides " Object Path: "
  };
  const Case cases[] = {
      {"mdl_load", {}, "ZelMdlLoad failed with ERROR: -5\n"},
      {"mdl_name_get", {"mdl_name_get 500"}, ""},
      {"objectwindow_create", {"mdl_name_get 500", "mdl_type_get 500", "objectwindow_create GEAR_BOX 2"}, ""},
      {"mdl_display",
       {"mdl_name_get 500", "mdl_type_get 500", "objectwindow_create GEAR_BOX 2", "window_current_set 31",
        "mdl_display 500"},
       ""},
  };
  for (const Case& c : cases) {
    g = Session{};
    g.status[c.function] = -5;
    LogCapture log;
    EXPECT_FALSE(qsvHandOffToSession("/m/a.prt", lp_, false)) << c.function;
    std::vector<std::string> expected{kConnect, "to_wide", "mdl_load /m/a.prt -1 0"};
    if (std::string(c.function) != "mdl_load") expected.push_back("mdl_window_get 500");
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    expected.push_back(kDisconnect);
    EXPECT_EQ(g.calls, expected) << c.function;
    EXPECT_EQ(log.Text(), " Object Path: /m/a.prt\n" + c.logged) << c.function;
  }
}

TEST_F(HandOff, AUrlIsShownInTheCurrentWindow) {
  LogCapture log;
  const char* url = "https://example.com/zelvo?x=%41";
  EXPECT_TRUE(qsvHandOffToSession(url, lp_, true));
  EXPECT_EQ(g.calls, (std::vector<std::string>{kConnect, "to_wide", "window_current_get",
                                               "window_browser_size_set 11 99.000000",
                                               std::string("window_url_show 11 ") + url, kDisconnect}));
  EXPECT_EQ(log.Text(), std::string(" URL: ") + url + "\n URL Len = 31\nZelWindowURLShow is good!\n");

  // A failed size is logged and the URL is still shown; a failed show fails.
  struct Case {
    const char* function;
    bool result;
    std::string logged;
    size_t calls;
  };
  const Case cases[] = {
      {"window_browser_size_set", true,
       "ZelWindowBrowserSizeSet failed with error: -1\nZelWindowURLShow is good!\n", 6},
      {"window_url_show", false, "ZelWindowURLShow failed with error: -1\n", 6},
      {"window_current_get", false, "ZelWindowCurrentGet failed with error: -1\n", 4},
  };
  for (const Case& c : cases) {
    g = Session{};
    g.status[c.function] = -1;
    LogCapture again;
    EXPECT_EQ(qsvHandOffToSession(url, lp_, true), c.result) << c.function;
    EXPECT_EQ(again.Text(), std::string(" URL: ") + url + "\n URL Len = 31\n" + c.logged) << c.function;
    EXPECT_EQ(g.calls.size(), c.calls) << c.function;
    EXPECT_EQ(g.calls.back(), kDisconnect) << c.function;
  }
}

TEST_F(HandOff, AFailedConnectionIsLoggedWithItsStatusAndNothingElseHappens) {
  g.status["connect"] = ZEL_TK_E_NOT_FOUND;
  LogCapture log;
  EXPECT_FALSE(qsvHandOffToSession("/m/a.prt", lp_, false));
  EXPECT_EQ(g.calls, (std::vector<std::string>{kConnect}));
  EXPECT_EQ(log.Text(), "TKConnectLoad failed with Error -4\n");

  // Text that cannot be converted goes nowhere; the session is released.
  g = Session{};
  g.to_wide_fails = true;
  EXPECT_FALSE(qsvHandOffToSession("/m/a.prt", lp_, false));
  EXPECT_EQ(g.calls, (std::vector<std::string>{kConnect, "to_wide", kDisconnect}));
}

// Until the program binds the API no session can be reached.
TEST_F(HandOff, TheUnboundConnectionFailsWithACommunicationError) {
  ASSERT_TRUE(qsvSetSessionApi(nullptr));
  LogCapture log;
  EXPECT_FALSE(qsvHandOffToSession("/m/a.prt", lp_, false));
  EXPECT_FALSE(qsvHandOffToSession("https://example.com/", lp_, true));
  EXPECT_EQ(log.Text(), "TKConnectLoad failed with Error -11\nTKConnectLoad failed with Error -11\n");
  EXPECT_TRUE(g.calls.empty());
  EXPECT_EQ(qsvSessionApiInUse().to_wide, nullptr) << "nothing past the connection is bound";

  // Only complete tables are taken.
  qsvSessionApi partial = kStandIn;
  partial.mdl_display = nullptr;
  EXPECT_FALSE(qsvSetSessionApi(&partial));
  EXPECT_FALSE(qsvSetProductionSessionApi(partial));
  EXPECT_NE(qsvSessionApiInUse().connect, &s_connect);
}

// The program's loader runs once, when a hand-off first needs the API; a
// loader that fails leaves no session to reach, one that binds the table
// hands off through it. The production table is the process's: each case
// runs in a child.
TEST_F(HandOff, TheProgramsLoaderRunsOnceWhenAHandOffFirstNeedsTheApi) {
  static int loads = 0;
  const struct {
    bool (*loader)();
    const char* logged;
    size_t calls;
  } cases[] = {
      {[] { return ++loads, false; },
       "TKConnectLoad failed with Error -4\nTKConnectLoad failed with Error -4\n", 0},
      {[] { return ++loads, qsvSetProductionSessionApi(kStandIn); }, "", 2 * 6},
  };
  for (const auto& c : cases) {
    const int code = in_child([&] {
      loads = 0;
      qsvSetSessionApi(nullptr);
      qsvSetSessionApiLoader(c.loader);
      if (loads != 0) return 1;
      LogCapture log;
      g.has_window = true;
      qsvHandOffToSession("/m/a.prt", lp_, false);
      qsvHandOffToSession("/m/b.prt", lp_, false);
      const std::string text = log.Text();
      const bool logged = c.calls == 0 ? text == c.logged : text.find("TKConnectLoad") == std::string::npos;
      return loads == 1 && logged && g.calls.size() == c.calls ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << c.logged;
  }
}

// With a session check, the loader waits for a listed session: until then
// each hand-off finds no session, as the API's own search would, and
// loads nothing.
TEST_F(HandOff, TheLoaderWaitsUntilTheNameServerListsASession) {
  static int loads = 0;
  static bool listed = false;
  const int code = in_child([&] {
    qsvSetSessionApi(nullptr);
    qsvSetSessionApiLoader([] { return ++loads, qsvSetProductionSessionApi(kStandIn); }, [] { return listed; });
    LogCapture log;
    g.has_window = true;
    qsvHandOffToSession("/m/a.prt", lp_, false);
    if (loads != 0 || !g.calls.empty() || log.Text() != "TKConnectLoad failed with Error -4\n") return 1;
    listed = true;
    if (!qsvHandOffToSession("/m/b.prt", lp_, false)) return 2;
    qsvHandOffToSession("/m/c.prt", lp_, false);
    return loads == 1 && g.calls.size() == 2 * 6 ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

// The message module's executable is named once per process and never over
// a value that is set: each case runs in a process of its own.
TEST_F(HandOff, TheMessageModuleIsNamedOnceAndNeverOverAValueThatIsSet) {
  TempDir dir;
  const fs::path out = dir_path(dir) / "out.txt";
  const int code = in_child([&] {
    zvt::env_set("ZEL_COMM_MSG_EXE", nullptr);
    zvt::env_set("FORCE_PMT", nullptr);
    LogCapture log;
    qsvHandOffToSession("/m/a.prt", lp_, false);
    const std::optional<std::string> first = zvt::env_get("ZEL_COMM_MSG_EXE");
    zvt::env_set("ZEL_COMM_MSG_EXE", nullptr);
    qsvHandOffToSession("/m/a.prt", lp_, false);
    zvt::FileText(out) << first.value_or("(unset)") << "\n"
                       << (zvt::env_get("ZEL_COMM_MSG_EXE") ? "set" : "unset") << "\n"
                       << log.Text();
    return 0;
  });
  ASSERT_EQ(code, 0);
  const std::string text = read_file(out);
  EXPECT_EQ(text.substr(0, text.find("\n Object")),
            "/opt/zelvo/x86e_linux64/obj/zel_comm_msg\nunset\n"
            "Setting ZEL_COMM_MSG_EXE: [/opt/zelvo/x86e_linux64/obj/zel_comm_msg]");
  EXPECT_EQ(count_of(text, "Setting ZEL_COMM_MSG_EXE"), 1);

  const int forced = in_child([&] {
    zvt::env_set("ZEL_COMM_MSG_EXE", nullptr);
    zvt::env_set("FORCE_PMT", "x86e_special");
    qsvHandOffToSession("/m/a.prt", lp_, false);
    return zvt::env_get("ZEL_COMM_MSG_EXE") == "/opt/zelvo/x86e_special/obj/zel_comm_msg" ? 0 : 1;
  });
  EXPECT_EQ(forced, 0) << "the machine type for the load point";

  // Set beforehand (SetUp): never replaced, nothing logged.
  LogCapture log;
  qsvHandOffToSession("/m/a.prt", lp_, false);
  EXPECT_EQ(zvt::env_get("ZEL_COMM_MSG_EXE"), "/opt/msg");
  EXPECT_THAT(log.Text(), Not(HasSubstr("Setting ZEL_COMM_MSG_EXE")));
}

}  // namespace
