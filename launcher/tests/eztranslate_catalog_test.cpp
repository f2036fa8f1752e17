// EzTranslate over a loaded message catalog: the formatted message, one
// trailing carriage return dropped; unknown identifiers give the default.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coreservices/msg.h"
#include "ezutil.h"
#include "intl/i18n.h"
#include "qsv_test_support.h"
#include "testkit/tempdir.h"

namespace {

using qsv_test::id_file;

// A scratch directory that is the current directory: the catalogs are
// looked for there first.
class EzCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  void Write(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }

  zvt::TempDir dir_{"ezcatalog"};
  std::filesystem::path old_;
};

// The launcher's no-configuration box: file 87, messages 7 and 6 (the
// identifier's low 12 bits number the message; the 8 above them are not
// part of the lookup).
constexpr int kTitle = 91537415;
constexpr int kText = 91553798;

TEST_F(EzCatalog, TranslatesAndFormatsFromTheCatalog) {
  i18n_static_start();
  std::vector<const char*> messages(9, "filler");
  messages[7] = "%0s start-up\r";
  messages[6] = "No configuration of %0s found \xE2\x9C\x93";
  Write("launch.msg", id_file(87, messages));
  Write("qsvmsg.ndx", "launch.msg\n");
  msg_init(u"qsvmsg.ndx");
  EXPECT_EQ(std::u16string(EzTranslate(kTitle, "", "Zelvo")), u"Zelvo start-up");
  EXPECT_EQ(std::u16string(EzTranslate(kText, "", "Zelvo")), u"No configuration of Zelvo found \u2713");
  EXPECT_EQ(std::u16string(EzTranslate((87 << 20) | 40, "fallback %s", "Zelvo")), u"fallback %s");
  EXPECT_EQ(std::u16string(EzTranslate((12 << 20) | 1, "no such file")), u"no such file");
}

}  // namespace
