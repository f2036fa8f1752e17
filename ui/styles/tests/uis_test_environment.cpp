// Messages of every audience reach standard error in every test of this
// program: the kernel's messages read their audience once, at the first one.
// Every case starts as the run did: without graphics (the setter has no "not
// yet decided" to put back) and with none of the platform's decisions about
// display scaling and the look, which the first case to ask would fix for
// all later ones. The plain faces are pinned before any case: fontconfig
// reads its configuration once, at the first font any case makes.
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/fonts.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/services.h"

namespace {

const char* audience(const char* name) {
  return std::strcmp(name, "UI_MSG_AUDIENCE") == 0 ? "HOOKWORM" : nullptr;
}

class MessageAudience : public ::testing::Environment {
 public:
  void SetUp() override {
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = audience;
    saved_ = ui_platform_upcalls_install(rows);
    zvt::pin_plain_fonts();
  }
  void TearDown() override { ui_platform_upcalls_install(saved_); }

 private:
  ui_platform_upcalls saved_{};
};

class CleanStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*info*/) override {
    _ui_set_display_type(0);
    _ui_scaling_forget();
  }
};

[[maybe_unused]] ::testing::Environment* const g_audience =
    ::testing::AddGlobalTestEnvironment(new MessageAudience);
[[maybe_unused]] const bool g_clean_start = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
  return true;
}();

}  // namespace
