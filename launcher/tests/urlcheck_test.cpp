// The URL check: schemes, the length limit, the characters a URL may hold,
// and what a legal URL does to the passed-on arguments and the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/qsvchoose.h"
#include "qsv_test_support.h"
#include "testkit/env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

// "http://" followed by path characters up to length characters in all.
std::string url_of_length(size_t length, const char* scheme = "http://") {
  std::string url = scheme;
  while (url.size() < length) url += static_cast<char>('a' + url.size() % 26);
  return url;
}

TEST(UrlCheck, SchemesLengthAndCharacters) {
  i18n_static_start();
  struct Row {
    std::string url;
    bool legal;
  };
  std::vector<Row> rows = {
      {"http://example.com/", true},
      {"https://example.com/a/b?c=d&e=f#g", true},
      {"https://user@[::1]:8080/p;x=1/%7Euser/!$'()*+,~-._", true},
      {"http://", true},
      {url_of_length(4096), true},
      {url_of_length(4096, "https://"), true},
      {url_of_length(4097), false},
      {"HTTP://example.com/", false},
      {"Https://example.com/", false},
      {"ftp://example.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http:/example.com", false},
      {" http://example.com/", false},
      {"", false},
  };
  // Blanks, control characters and what RFC 3986 never allows.
  for (const char* bad : {" ", "\t", "\r", "\x01", "\x1f", "\x7f", "\"", "<", ">", "\\", "^", "`", "{", "|", "}",
                          "\xC3\xA9"})
    rows.push_back({std::string("http://example.com/a") + bad + "b", false});
  for (const Row& r : rows) EXPECT_EQ(qsvUrlIsLegal(btkString(r.url.c_str())), r.legal) << r.url;
}

class UrlStep : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    zvt::env_set("HND_STARTUP_URL", nullptr);
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override { btk_outchan_release_all(); }

  void Check(const std::string& url) {
    run_.url = url.c_str();
    ASSERT_EQ(qsvCheckUrl(run_), QSV_GO_ON);
  }

  qsvLaunch run_;
};

TEST_F(UrlStep, ALegalUrlIsPassedOnAsAnOptionWithTheUrlInTheEnvironment) {
  qsvAppendArgument(run_.cmd.passedOn, "model.prt");
  const std::string url = url_of_length(4096, "https://");
  Check(url);
  EXPECT_EQ(run_.cmd.passedOn.text.Text(), std::string("model.prt -url"));
  ASSERT_EQ(run_.cmd.passedOn.list.Count(), 2);
  EXPECT_EQ(run_.cmd.passedOn.list[1].Text(), std::string("-url"));
  EXPECT_EQ(zvt::env_get("HND_STARTUP_URL"), url);
  EXPECT_EQ(captured(), "putenv url: " + url + "\n");
  EXPECT_EQ(run_.url.Text(), url);
  // Without other arguments "-url" is the only one.
  qsvLaunch bare;
  bare.url = "http://example.com/";
  qsvCheckUrl(bare);
  EXPECT_EQ(bare.cmd.passedOn.text.Text(), std::string("-url"));
}

TEST_F(UrlStep, AnIllegalUrlIsDroppedAndNothingIsPassedOn) {
  qsvAppendArgument(run_.cmd.passedOn, "model.prt");
  for (const std::string& url : {url_of_length(4097), std::string("ftp://example.com/x"),
                                 std::string("http://example.com/a b")}) {
    captured().clear();
    Check(url);
    EXPECT_EQ(captured(), "ERROR: illegal url value = [" + url + "]\n");
    EXPECT_EQ(run_.url.Text(), std::string(""));
    EXPECT_EQ(run_.cmd.passedOn.text.Text(), std::string("model.prt"));
    EXPECT_EQ(zvt::env_get("HND_STARTUP_URL"), std::nullopt);
  }
  // Control characters cannot forge log lines.
  captured().clear();
  Check("http://a/\nExiting with exit code = 0\r\x7f");
  EXPECT_EQ(captured(), "ERROR: illegal url value = [http://a/\\x0AExiting with exit code = 0\\x0D\\x7F]\n");
  // No URL: nothing at all.
  captured().clear();
  Check("");
  EXPECT_EQ(captured(), "");
  EXPECT_EQ(run_.cmd.passedOn.text.Text(), std::string("model.prt"));
}

TEST(UrlRun, TheCadApplicationGetsTheModelAndTheOptionWithTheUrlInItsEnvironment) {
  ASSERT_TRUE(fs::exists(QSV_QRUN_EXE)) << "the stand-in is built with the target qrun: " << QSV_QRUN_EXE;
  TempDir dir, scratch;
  const fs::path bin = dir_path(dir) / "inst" / "bin";
  const fs::path qrun = dir_path(dir) / "inst" / "x86e_linux64" / "obj" / "qrun";
  fs::create_directories(bin);
  fs::create_directories(qrun.parent_path());
  install_launcher(bin);
  fs::copy_file(QSV_QRUN_EXE, qrun);
  write_file(bin / "zelvo.kcf", "!!! VRQ - KCF: Zelvo\nRUN=%ZEL_DIRECTORY%/%ZEL_MACHINE_TYPE%/obj/qrun\n");
  write_file(dir_path(dir) / "model.prt", "model\n");
  const fs::path log = dir_path(dir) / "zelvo.log";
  const fs::path report = dir_path(dir) / "qrun.report";
  // Wait mode: the report is complete when the launcher ends.
  auto run = [&](const std::string& url) {
    fs::remove(report);
    return run_program((bin / "zelvo").string(), (bin / "zelvo").string(), {"model.prt", "-url", url, "-v"},
                       {"HOME=" + dir_path(dir).string(), "PATH=/usr/bin:/bin", "QSV_LOG=" + log.string(),
                        "QRUN_REPORT=" + report.string()},
                       dir_path(dir), dir_path(scratch));
  };
  const std::string good = url_of_length(4096);
  EXPECT_EQ(run(good).code, 0);
  EXPECT_THAT(read_file(log), HasSubstr("\nputenv url: " + good + "\n"));
  std::string got = read_file(report);
  EXPECT_THAT(got, HasSubstr("\nqrun: arg[1] = model.prt\nqrun: arg[2] = -url\nqrun: cwd"));
  EXPECT_THAT(got, Not(HasSubstr("arg[3]")));
  EXPECT_THAT(got, HasSubstr("\nqrun: env HND_STARTUP_URL = " + good + "\n"));

  for (const std::string& bad : {url_of_length(4097), std::string("ftp://example.com/")}) {
    EXPECT_EQ(run(bad).code, 0);
    EXPECT_THAT(read_file(log), HasSubstr("\nERROR: illegal url value = [" + bad + "]\n"));
    EXPECT_THAT(read_file(log), Not(HasSubstr("putenv url")));
    got = read_file(report);
    EXPECT_THAT(got, HasSubstr("\nqrun: arg[1] = model.prt\nqrun: cwd"));
    EXPECT_THAT(got, HasSubstr("\nqrun: env HND_STARTUP_URL is not set\n"));
  }
}

}  // namespace
