// Messages of every audience reach standard error in every test of this
// program: the kernel's messages read their audience once, at the first one.
// The run starts without graphics: the fixtures put back the display type
// they found, and the setter has no "not yet decided" to put back (it would
// leave Windows, and its look, to every later case).
#include <gtest/gtest.h>

#include <cstring>

#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"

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
    _ui_set_display_type(0);
  }
  void TearDown() override { ui_platform_upcalls_install(saved_); }

 private:
  ui_platform_upcalls saved_{};
};

[[maybe_unused]] ::testing::Environment* const g_audience =
    ::testing::AddGlobalTestEnvironment(new MessageAudience);

}  // namespace
