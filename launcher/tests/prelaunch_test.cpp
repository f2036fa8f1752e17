// The pre-launch decision: when the work goes to a running session, which
// target it is, and the "vrqvconf" rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intl/i18n.h"
#include "launcher/acf_file.h"
#include "launcher/ezprop.h"
#include "launcher/qsvmain.h"
#include "launcher/qsvprelaunch.h"
#include "plat/text.h"
#include "restart_support.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// A session that opens whatever it is given, unless told to refuse.
std::vector<std::string> g_handed;  // "model <path>" or "url <url>"
int g_connections = 0;
int g_refuse = 0;

int pre_connect(const char*, const char*, const char*, const char*, int, int, int* random_choice,
              peer_handle* handle) {
  ++g_connections;
  *random_choice = 0;
  *handle = peer_handle{1, 2};
  return ZEL_TK_NO_ERROR;
}
int pre_disconnect(peer_handle, int) { return 0; }
char16_t* pre_to_wide(char16_t* dst, const char* src) {
  const std::u16string w = plat::to_utf16(src);
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
  return dst;
}
int pre_window_current_get(int* window) {
  *window = 1;
  return 0;
}
int pre_window_browser_size_set(int, double) { return 0; }
int pre_window_url_show(int, const char16_t* url) {
  g_handed.push_back("url " + plat::to_utf8(url));
  return g_refuse;
}
int pre_mdl_load(const char16_t* path, ZelMdlType, int, ZelMdl* model) {
  g_handed.push_back("model " + plat::to_utf8(path));
  *model = 1;
  return g_refuse;
}
int pre_mdl_window_get(ZelMdl, int* window) {
  *window = 1;
  return 0;
}
int pre_mdl_name_get(ZelMdl, ZelName) { return 0; }
int pre_mdl_type_get(ZelMdl, ZelMdlType*) { return 0; }
int pre_objectwindow_create(const char16_t*, ZelMdlType, int*) { return 0; }
int pre_window_current_set(int) { return 0; }
int pre_mdl_display(ZelMdl) { return 0; }
int pre_window_activate(int) { return 0; }

constexpr qsvSessionApi kSession{pre_connect,         pre_to_wide,          pre_window_current_get,
                                 pre_window_browser_size_set, pre_window_url_show, pre_mdl_load,
                                 pre_mdl_window_get,  pre_mdl_name_get,     pre_mdl_type_get,
                                 pre_objectwindow_create, pre_window_current_set, pre_mdl_display,
                                 pre_window_activate, pre_disconnect};

class PreLaunch : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    g_handed.clear();
    g_connections = 0;
    g_refuse = 0;
    zvt::env_set("ZEL_COMM_MSG_EXE", "/opt/msg");
    ASSERT_TRUE(qsvSetSessionApi(&kSession));
    write_file(model_, "model\n");
    write_file(kcf_, "!!! VRQ - KCF: vrqvconf\nRUN=/bin/true\n");
  }
  void TearDown() override {
    qsvSetSessionApi(nullptr);
    zvt::env_set("ZEL_COMM_MSG_EXE", nullptr);
  }

  TempDir dir_;
  fs::path model_ = dir_path(dir_) / "gear box.prt";
  fs::path kcf_ = dir_path(dir_) / "vrqvconf.kcf";
};

TEST_F(PreLaunch, ZelvoHandsTheObjectFileElseTheUrlToARunningSession) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> settings;
    bool refuse;
    std::vector<std::string> handed;
    int launch;
  };
  const std::string model = (dir_path(dir_) / "gear box.prt").string();
  const std::string missing = (dir_path(dir_) / "missing.prt").string();
  const std::string url = "https://example.com/x";
  const Case cases[] = {
      {"the object file", {{"ZelvoConnect", "1"}, {"Obj", model}}, false, {"model " + model}, 0},
      {"the object file wins over the URL", {{"ZelvoConnect", "1"}, {"Obj", model}, {"url", url}}, false,
       {"model " + model}, 0},
      {"a missing object file gives way to the URL", {{"ZelvoConnect", "1"}, {"Obj", missing}, {"url", url}},
       false, {"url " + url}, 0},
      {"a directory is no object file", {{"ZelvoConnect", "1"}, {"Obj", dir_path(dir_).string()}}, false, {}, 1},
      {"nothing to hand", {{"ZelvoConnect", "1"}, {"Obj", ""}, {"url", ""}}, false, {}, 1},
      {"the session refuses: the application starts", {{"ZelvoConnect", "1"}, {"Obj", model}}, true,
       {"model " + model}, 1},
      {"a configuration file was named", {{"ZelvoConnect", "0"}, {"Obj", model}}, false, {}, 1},
      {"ZelvoConnect is \"true\"", {{"ZelvoConnect", "true"}, {"Obj", model}}, false, {"model " + model}, 0},
      {"no ZelvoConnect", {{"Obj", model}}, false, {}, 1},
  };
  for (const Case& c : cases) {
    g_handed.clear();
    g_refuse = c.refuse ? -1 : 0;
    EzPropSet settings;
    settings.Set("ApplType", "zelvo");
    settings.Set("Lp", "/opt/zelvo");
    for (const auto& [key, value] : c.settings) settings.Set(key, value.c_str());
    LogCapture log;
    int launch = 1;
    qsvPreLaunchApp(settings, nullptr, launch);
    EXPECT_EQ(launch, c.launch) << c.what;
    EXPECT_EQ(g_handed, c.handed) << c.what;
    EXPECT_THAT(log.Text(), ::testing::StartsWith("qsvPreLaunchApp for ApplType: zelvo\n")) << c.what;
    EXPECT_THAT(log.Text(), ::testing::EndsWith("qsvPreLaunchApp set launch_app to [" + std::to_string(c.launch) +
                                                "]\n"))
        << c.what;
  }
}

TEST_F(PreLaunch, OtherApplicationTypesAreLeftAlone) {
  for (const char* type : {"viewer", "ZELVO", ""}) {
    EzPropSet settings;
    settings.Set("ApplType", type);
    settings.Set("ZelvoConnect", "1");
    settings.Set("Obj", model_.c_str());
    LogCapture log;
    int launch = 1;
    qsvPreLaunchApp(settings, nullptr, launch);
    EXPECT_EQ(launch, 1) << type;
    EXPECT_EQ(g_connections, 0) << type;
    EXPECT_EQ(log.Text(), std::string("qsvPreLaunchApp for ApplType: ") + type +
                              "\nqsvPreLaunchApp set launch_app to [1]\n");
  }
}

// Sets up the launcher's UI once (a process of its own): its catalog lies
// in the load point's text directory.
TEST_F(PreLaunch, VrqvconfWithAHandOverFileStartsNothing) {
  ACF_File chosen(kcf_.c_str(), "/opt/zelvo", 0);
  qsvKept().loadPoint = btkFSEntry(dir_path(dir_).c_str());
  write_file(dir_path(dir_) / "text" / "usascii" / "launch.msg", id_file(87, {"launcher"}));
  write_file(dir_path(dir_) / "text" / "usascii" / "qsvmsg.ndx", "launch.msg\n");
  struct Case {
    const char* what;
    const char* mode;  // null: no "hnd_mode"
    bool with_chosen;
    int launch_before;
    int launch;
    std::string logged_mode;
  };
  const Case cases[] = {
      {"hnd_mode 1 with a configuration", "1", true, 1, 0, "1"},
      {"hnd_mode 0 starts", "0", true, 0, 1, "0"},
      {"no configuration: unchanged", "1", false, 1, 1, "1"},
      {"hnd_mode missing", nullptr, true, 1, 0, "-1"},
  };
  for (const Case& c : cases) {
    EzPropSet settings;
    settings.Set("ApplType", "vrqvconf");
    settings.Set("hnd_file", "/tmp/v.hnd");
    if (c.mode != nullptr) settings.Set("hnd_mode", c.mode);
    LogCapture log;
    int launch = c.launch_before;
    qsvPreLaunchApp(settings, c.with_chosen ? &chosen : nullptr, launch);
    EXPECT_EQ(launch, c.launch) << c.what;
    const std::string text = log.Text();
    EXPECT_THAT(text, HasSubstr("\nqsvPreLaunchVrqvconf hnd_mode = [" + c.logged_mode + "]\n")) << c.what;
    const bool prepared = c.with_chosen && std::string(c.mode != nullptr ? c.mode : "-1") != "0";
    EXPECT_EQ(text.find("qsvPreLaunchVrqvconf hnd_file = [/tmp/v.hnd]\nqsvInitialize") != std::string::npos,
              prepared)
        << c.what << "\n" << text;
    EXPECT_THAT(text, HasSubstr("\nqsvPreLaunchVrqvconf set launch_app to [" + std::to_string(c.launch) +
                                "]\nqsvPreLaunchApp set launch_app to [" + std::to_string(c.launch) + "]\n"))
        << c.what;
  }
  EXPECT_EQ(g_connections, 0);
}

}  // namespace
