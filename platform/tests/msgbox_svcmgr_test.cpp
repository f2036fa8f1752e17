// Message boxes on standard error, and the absent service manager.
#include <gtest/gtest.h>

#include "plat/error.h"
#include "plat/msgbox.h"
#include "plat/svcmgr.h"

namespace {

// Checks that a message box goes to standard error as caption, newline, text, newline and returns
// 0, and that both service manager opens return null.
TEST(MessageBox, CaptionAndTextGoToStandardErrorAndNoButtonIsInvented) {
  // A null caption prints as "Error", and UTF-16 becomes UTF-8: U+00E4 gives the bytes C3 A4.
  struct Case {
    const char16_t* text;
    const char16_t* caption;
    const char* want;
  } cases[] = {
      {u"Disk full", u"Fatal Error", "Fatal Error\nDisk full\n"},
      {u"\u00e4", nullptr, "Error\n\xC3\xA4\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    SetLastError(0);
    EXPECT_EQ(MessageBoxW(nullptr, c.text, c.caption, MB_OK | MB_ICONERROR), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
  }
}

TEST(ServiceManager, NothingOpens) {
  SetLastError(0);
  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  // Reset because the first call has already left the code expected of the second.
  SetLastError(0);
  EXPECT_EQ(OpenServiceA(nullptr, "sshd", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace
