// OLE is only counted, and every composition call refuses the null
// context (imm_test.cpp has the input method's contexts).
#include <gtest/gtest.h>

#include <thread>

#include "plat/ole.h"

namespace {

TEST(Ole, InitialisationIsCountedPerThread) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  std::thread other([] {
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "each thread counts for itself";
    OleUninitialize();
  });
  other.join();
  OleUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "one call still open";
  OleUninitialize();
  OleUninitialize();
  OleUninitialize();  // more than asked for changes nothing
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

TEST(Ole, TheNullInputContextIsRefused) {
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
  EXPECT_FALSE(ImmReleaseContext(nullptr, nullptr));
  WCHAR text[4] = {u'x'};
  EXPECT_EQ(ImmGetCompositionStringW(nullptr, GCS_COMPSTR, text, sizeof text), IMM_ERROR_GENERAL);
  EXPECT_EQ(text[0], u'x');
  LOGFONTW font{};
  EXPECT_FALSE(ImmSetCompositionFontW(nullptr, &font));
  COMPOSITIONFORM form{};
  EXPECT_FALSE(ImmGetCompositionWindow(nullptr, &form));
  EXPECT_FALSE(ImmSetCompositionWindow(nullptr, &form));
}

}  // namespace
