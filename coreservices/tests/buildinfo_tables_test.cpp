// Build, release and machine information: the date code's normal form, the
// release and machine tables, and the small process values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/buildinfo.h"
#include "plat/process.h"
#include "testkit/env.h"

namespace {

class DateCode : public testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved_, zel_build_date_code_text, sizeof saved_); }
  void TearDown() override { std::memcpy(zel_build_date_code_text, saved_, sizeof saved_); }
  static void Stamp(const char* text) {
    std::memset(zel_build_date_code_text, 0, sizeof zel_build_date_code_text);
    std::strncpy(zel_build_date_code_text, text, sizeof zel_build_date_code_text - 1);
  }

 private:
  char saved_[sizeof zel_build_date_code_text];
};

TEST_F(DateCode, AsBuiltItIsAlreadyNormal) {
  EXPECT_STREQ(zel_build_date_code(), "2016380");
  EXPECT_STREQ(zel_release_date_id(), "3402016380");
  EXPECT_STREQ(get_internal_version(), "3402016380");
}

TEST_F(DateCode, EveryLengthIsNormalisedOrRefused) {
  struct Case {
    const char* stamp;
    const char* answer;
    const char* text_after;
  } cases[] = {
      {"16380", "2016380", "2016380"},    // YYWWD
      {"1638", "2016380", "2016380"},     // YYWW, day 0
      {"8501", "1985010", "1985010"},     // 85 is the first year of the 1900s
      {"8453", "2084530", "2084530"},     // 84 is the last of the 2000s
      {"201653", "2016530", "2016530"},   // YYYYWW
      {"2016537", "2016537", "2016537"},  // YYYYWWD
      {"163806", "INVALID", "163806"},    // year 1638
      {"1654", "INVALID", "1654"},        // week 54
      {"2085010", "INVALID", "2085010"},  // beyond 2084
      {"1984520", "INVALID", "1984520"},  // before 1985
      {"123", "INVALID", "123"},
      {"", "INVALID", ""},
      {"-16380", "INVALID", "-16380"},
      {"16x80", "INVALID", "16x80"},
  };
  for (const Case& c : cases) {
    Stamp(c.stamp);
    EXPECT_STREQ(zel_build_date_code(), c.answer) << c.stamp;
    EXPECT_STREQ(zel_build_date_code_text, c.text_after) << c.stamp;
  }
  Stamp("1638");
  EXPECT_STREQ(zel_release_date_id(), "3402016380");
  Stamp("163806");
  EXPECT_STREQ(zel_release_date_id(), "340INVALID");
}

TEST(BuildInfo, ReleaseNamesAndCodes) {
  EXPECT_STREQ(zel_release_name(0), "Illegal External Version");
  EXPECT_STREQ(zel_release_name(1), "1");
  EXPECT_STREQ(zel_release_name(20), "20");
  EXPECT_STREQ(zel_release_name(21), "2000i");
  EXPECT_STREQ(zel_release_name(22), "Illegal External Version");
  EXPECT_STREQ(zel_release_name(25), "Emberlyn");
  EXPECT_STREQ(zel_release_name(29), "Zorv Elements/ZEL 5.0");
  EXPECT_STREQ(zel_release_name(32), "Zorv 2.0");
  EXPECT_STREQ(zel_release_name(33), "Zorv 3.0");
  EXPECT_EQ(zel_release_name(34), nullptr);
  EXPECT_EQ(zel_release_name(static_cast<unsigned>(-1)), nullptr);

  EXPECT_STREQ(zel_release_code_for_date(2016300), "M120");
  EXPECT_STREQ(zel_release_code_for_date(2016261), "M120");
  EXPECT_STREQ(zel_release_code_for_date(2016260), "M110");  // not lower: the next row
  EXPECT_STREQ(zel_release_code_for_date(2016200), "M110");
  EXPECT_STREQ(zel_release_code_for_date(2016100), "M100");
  EXPECT_STREQ(zel_release_code_for_date(1990010), "Unreleased");
  EXPECT_STREQ(zel_release_code_for_date(-100000), "");

  EXPECT_STREQ(zel_build_code(), "P-20-73");
  EXPECT_STREQ(zel_build_code(), "P-20-73");
}

TEST(BuildInfo, MachineTypesAndTheAlternativeName) {
  zvt::env_set("ALT_ZMT", nullptr);
  EXPECT_EQ(zel_machine_type(), 37);
  EXPECT_STREQ(zel_machine_type_name(zel_machine_type()), "x86e_linux64");
  EXPECT_STREQ(zel_machine_type_name(29), "i486_nt");
  EXPECT_STREQ(zel_machine_type_name(36), "x86e_win64");
  EXPECT_STREQ(zel_machine_type_name(21), "nec_risc");
  EXPECT_STREQ(zel_machine_type_name(1), "vax");
  EXPECT_STREQ(zel_machine_type_name(38), "apple_osx");
  EXPECT_STREQ(zel_machine_type_name(2), "");   // a row without a name
  EXPECT_STREQ(zel_machine_type_name(6), "");   // no row
  EXPECT_STREQ(zel_machine_type_name(99), "");
  zvt::env_set("ALT_ZMT", "custom_mt");
  EXPECT_STREQ(zel_machine_type_name(29), "custom_mt");
  EXPECT_STREQ(zel_machine_type_name(99), "custom_mt");
  zvt::env_set("ALT_ZMT", "");
  EXPECT_STREQ(zel_machine_type_name(37), "");  // set, though empty
  zvt::env_set("ALT_ZMT", nullptr);
}

TEST(BuildInfo, ProcessValues) {
  EXPECT_STREQ(zel_application_name(), "");
  EXPECT_EQ(zel_get_mouse_animation(), 0);
  EXPECT_EQ(zel_set_mouse_animation(1), 0);
  EXPECT_EQ(zel_get_mouse_animation(), 1);
  EXPECT_EQ(zel_set_mouse_animation(0), 1);
  EXPECT_EQ(zel_swap_menu_flag(0), 1);
  EXPECT_EQ(zel_swap_menu_flag(1), 0);
  EXPECT_EQ(global_flag_first(), 0);
  EXPECT_EQ(zel_process_id(), static_cast<uint32_t>(GetCurrentProcessId()));
}

}  // namespace
