// The start as a process sees it once: a failed start is not retried, and
// a function bound by name before the start keeps its name and takes the
// public call.
#include <string>

#include "coreservices/zelfunc.h"
#include "pubapi_fixture.h"
#include "uikernel/db.h"

namespace {

TEST(Start, AFailedStartIsNotRetried) {
  pubapi_tests::hear_all_messages();
  zvt::CaptureStd capture(2);
  int argc = 0;
  EXPECT_EQ(ui_initialize(&argc, nullptr, nullptr, "app"), -1);
  EXPECT_NE(capture.text().find("No class name specified for ui_initialize"), std::string::npos) << capture.text();
  EXPECT_EQ(ui_initialize(&argc, nullptr, "Test", "app"), 0);
  // The second call started nothing: no device can be made.
  EXPECT_EQ(ui_create_device_from_string("d", "d.res", "(Dialog d)"), -1);
}

int g_activated = 0;
int own_activate(DBHandle) {
  ++g_activated;
  return 42;
}

TEST(Start, AnEarlierBindingTakesTheCall) {
  ASSERT_EQ(zel_bind("_ui_activate_device", reinterpret_cast<zel_function>(own_activate)), 1);
  ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(pubapi_tests::Mode::none));
  EXPECT_EQ(zel_call("_ui_activate_device"), reinterpret_cast<zel_function>(own_activate));
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("own", "own.res", "(Dialog own (Components (Label lb)) (Resources (.DialogStyle 3) (.Layout (Grid (Rows 1) (Cols 1) lb))))"), 0)
      << capture.text();
  EXPECT_EQ(ui_activate_device("own"), 42);
  EXPECT_EQ(g_activated, 1);
  ui_destroy_device("own");
}

}  // namespace
