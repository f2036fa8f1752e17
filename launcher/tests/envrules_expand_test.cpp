// The environment rules in the launcher's own process: reference expansion,
// the forms of ENV entries, the setter, the machine type and the
// environment step of a configuration. What a started child receives is
// checked by the runner and launch tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/acf_env.h"
#include "launcher/acf_file.h"
#include "plat/env.h"
#include "qsv_test_support.h"
#include "testkit/env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace qsv_test;

std::string env(const char* name) {
  return zvt::env_get(name).value_or("(unset)");
}

class EnvRules : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    for (const char* name : {"NOPE", "ALSO_NOPE", "OME", "NOHOME", "FORCE_PMT", "ALT_ZMT", "ZEL_MACHINE_TYPE",
                             "QSV_ALT_ROOT", "ZEL_DIRECTORY", "ZORVAPP_DIRECTORY", "ZORV_COMMON_FILES", "LIC",
                             "LIST", "A__B", "CAD"})
      zvt::env_set(name, nullptr);
    zvt::env_set("A", "1");
    zvt::env_set("B", "two");
    zvt::env_set("HOME", "/home/someone");
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override { btk_outchan_release_all(); }
};

TEST_F(EnvRules, ReferencesAreReplacedInOnePassAndNeverRescanned) {
  zvt::env_set("PCT", "https://x.example/a%20b%41%");  // a percent-encoded URL
  zvt::env_set("SELF", "%SELF%{$SELF}");               // would refer to itself again
  zvt::env_set("EMPTY", "");
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"%A%-%B%", "1-two"},
      {"{$A}/text", "1/text"},
      {"x{$A}%B%y", "x1twoy"},
      {"%A%%B%", "1two"},
      {"%PCT%", "https://x.example/a%20b%41%"},
      {"open %PCT% now", "open https://x.example/a%20b%41% now"},
      {"%SELF%", "%SELF%{$SELF}"},
      {"50%A", "50%A"},  // terminates; the lone '%' stays text
      {"50%", "50%"},
      {"100%A%", "1001"},
      {"%%", "%%"},
      {"{$A", "{$A"},
      {"{$}", "{$}"},
      {"a%EMPTY%b", "ab"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    btkString out;
    captured().clear();
    EXPECT_TRUE(qsvExpandReferences(btkString(c.text), out)) << c.text;
    EXPECT_STREQ(out.Text(), c.result) << c.text;
    EXPECT_EQ(captured(), "") << c.text;
  }
}

TEST_F(EnvRules, AnUndefinedReferenceFailsAndIsNamed) {
  struct Case {
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {"%NOPE%", "Failed to GetEnv NOPE\n"},
      {"x/{$NOPE}/y", "Failed to GetEnv NOPE\n"},
      {"%A%-%NOPE%-%ALSO_NOPE%", "Failed to GetEnv NOPE\n"},
      // The braced form is looked at first.
      {"%NOPE%{$ALSO_NOPE}", "Failed to GetEnv ALSO_NOPE\n"},
  };
  for (const Case& c : cases) {
    btkString out;
    captured().clear();
    EXPECT_FALSE(qsvExpandReferences(btkString(c.text), out)) << c.text;
    EXPECT_EQ(captured(), c.logged) << c.text;
  }
}

TEST_F(EnvRules, EntryFormsGiveNameValueAndMode) {
  zvt::env_set("OME", "set");  // changes the negated reading of "LIC:HOME:=a!b"
  struct Case {
    const char* entry;
    bool ok;
    const char* result;
    int mode;
    const char* logged;
  };
  const Case cases[] = {
      {"A=1", false, "", 0, ""},  // the '=' needs two characters before it
      {"=x", false, "", 0, ""},
      {"no operator", false, "", 0, ""},
      {"AB=1", true, "AB=1", QSV_ENV_SET, ""},
      {"AB==x", true, "AB==x", QSV_ENV_SET, ""},
      {"PATH+=%A%/bin", true, "PATH=1/bin", QSV_ENV_APPEND, ""},
      {"PATH-=x", true, "PATH=x", QSV_ENV_PREPEND, ""},
      {"LIC:HOME:=yes", true, "LIC=yes", QSV_ENV_SET, "HOME was defined continuing \n"},
      {"LIC:NOHOME:=yes", false, "", 0, ""},
      {"LIC:!HOME:=yes", false, "", 0, ""},
      {"LIC:!NOHOME:=yes", true, "LIC=yes", QSV_ENV_SET, "NOHOME was NOT defined continuing \n"},
      {"LIC:HOME:=a!b", false, "", 0, ""},  // tests OME, which is set
      {"LI:=x", false, "", 0, ""},          // no condition
      {"X1=%NOPE%", false, "", 0, "Failed to GetEnv NOPE\n"},
  };
  for (const Case& c : cases) {
    btkString result;
    int mode = 0;
    captured().clear();
    const bool ok = qsvExpand(btkString(c.entry), result, mode, false);
    EXPECT_EQ(ok, c.ok) << c.entry;
    if (c.ok) {
      EXPECT_STREQ(result.Text(), c.result) << c.entry;
      EXPECT_EQ(mode, c.mode) << c.entry;
    }
    EXPECT_EQ(captured(), c.logged) << c.entry;
  }
  zvt::env_set("OME", nullptr);
  btkString result;
  int mode = 0;
  captured().clear();
  EXPECT_TRUE(qsvExpand(btkString("LIC:HOME:=a!b"), result, mode, false));
  EXPECT_STREQ(result.Text(), "LIC=a!b");
  EXPECT_EQ(captured(), "OME was NOT defined continuing \n");
  // With no operator the whole text is expanded.
  EXPECT_TRUE(qsvExpand(btkString("run %A% x=%B%"), result, mode, true));
  EXPECT_STREQ(result.Text(), "run 1 x=two");
}

TEST_F(EnvRules, TheSetterJoinsWithColonsAndTestsOnlyTheNameForDoubleUnderscores) {
  EXPECT_TRUE(qsvSetEnv(QSV_ENV_APPEND, "LIST=/b"));  // unset: simply set
  EXPECT_EQ(env("LIST"), "/b");
  EXPECT_TRUE(qsvSetEnv(QSV_ENV_APPEND, "LIST=/c"));
  EXPECT_TRUE(qsvSetEnv(QSV_ENV_PREPEND, "LIST=/a"));
  EXPECT_EQ(env("LIST"), "/a:/b:/c");
  EXPECT_THAT(captured(), HasSubstr("set LIST = /b\nset LIST = /b:/c\nset LIST = /a:/b:/c\n"));
  EXPECT_TRUE(qsvSetEnv(QSV_ENV_SET, "LIST=x=y"));
  EXPECT_EQ(env("LIST"), "x=y");

  captured().clear();
  EXPECT_FALSE(qsvSetEnv(QSV_ENV_SET, "A__B=1"));
  EXPECT_EQ(env("A__B"), "(unset)");
  EXPECT_FALSE(qsvSetEnv(QSV_ENV_SET, "no equals sign"));
  EXPECT_EQ(captured(), "");
  // A value may hold "__": an installation under /opt/cad__2024.
  EXPECT_TRUE(qsvSetEnv(QSV_ENV_SET, "ZEL_DIRECTORY=/opt/cad__2024"));
  EXPECT_EQ(env("ZEL_DIRECTORY"), "/opt/cad__2024");
}

// Refused, with the environment left as it was: a name that is not text
// and a variable longer than the system starts a child with (the kernel
// judges the limit in the platform's tests). Values keep their bytes.
TEST_F(EnvRules, TheSetterRefusesWhatNoChildCouldBeStartedWith) {
  const size_t limit = plat::environment_string_limit();
  const std::string half(limit / 2, 'h');
  struct Case {
    int mode;
    std::string text;
    bool set;
    bool refused;
    const char* name;
    std::string value;  // afterwards
  };
  const std::vector<Case> cases = {
      {QSV_ENV_SET, "\xFF\xFE=1", false, true, "\xFF\xFE", "(unset)"},
      {QSV_ENV_SET, "T_REF\xE9=1", false, true, "T_REF\xE9", "(unset)"},
      {QSV_ENV_SET, "T_REFUSE=caf\xE9 \xFF", true, false, "T_REFUSE", "caf\xE9 \xFF"},
      {QSV_ENV_APPEND, "T_REFUSE=/x", true, false, "T_REFUSE", "caf\xE9 \xFF:/x"},
      {QSV_ENV_SET, "T_REFUSE=" + std::string(limit - 10, 'v'), true, false, "T_REFUSE", std::string(limit - 10, 'v')},
      {QSV_ENV_SET, "T_REFUSE=" + std::string(limit - 9, 'v'), false, true, "T_REFUSE", std::string(limit - 10, 'v')},
      {QSV_ENV_SET, "T_REFUSE=" + half, true, false, "T_REFUSE", half},
      {QSV_ENV_APPEND, "T_REFUSE=" + half, false, true, "T_REFUSE", half},
      {QSV_ENV_PREPEND, "T_REFUSE=" + half, false, true, "T_REFUSE", half},
      {QSV_ENV_SET, "T__REFUSE=1", false, false, "T__REFUSE", "(unset)"},
  };
  for (const Case& c : cases) {
    captured().clear();
    bool refused = !c.refused;
    EXPECT_EQ(qsvSetEnv(c.mode, btkString(c.text.c_str()), &refused), c.set) << c.text.substr(0, 40);
    EXPECT_EQ(refused, c.refused) << c.text.substr(0, 40);
    EXPECT_EQ(env(c.name), c.value) << c.text.substr(0, 40);
    if (!c.set) {
      EXPECT_EQ(captured(), "") << c.text.substr(0, 40);
    }
  }
  // An ENV entry whose expanded value alone is too long is refused before
  // it is built whole.
  zvt::env_set("T_HALF", half.c_str());
  btkString result;
  int mode = 0;
  EXPECT_TRUE(qsvExpand(btkString("T_X=%T_HALF%"), result, mode, false));
  EXPECT_FALSE(qsvExpand(btkString("T_X=%T_HALF%%T_HALF%%T_HALF%"), result, mode, false));
  EXPECT_LE(static_cast<size_t>(result.Length()), std::string("T_X=").size() + limit);
  zvt::env_set("T_HALF", nullptr);
  zvt::env_set("T_REFUSE", nullptr);
}

TEST_F(EnvRules, MachineTypeFromTheProcessorUnlessForced) {
  btkString type;
  qsvGetMachineType(btkFSEntry("/nowhere"), type);
  EXPECT_STREQ(type.Text(), "x86e_linux64");
  zvt::env_set("FORCE_PMT", "sgi_elf4");
  qsvGetMachineType(btkFSEntry("/nowhere"), type);
  EXPECT_STREQ(type.Text(), "sgi_elf4");
  // Far beyond the 71 characters of a fixed buffer: taken whole.
  const std::string long_type(300, 'm');
  zvt::env_set("FORCE_PMT", long_type.c_str());
  qsvGetMachineType(btkFSEntry("/nowhere"), type);
  EXPECT_EQ(std::string(type.Text()), long_type);
}

class EnvStep : public EnvRules {
 protected:
  void SetUp() override {
    EnvRules::SetUp();
    root_ = dir_path(dir_);
    lp_ = root_ / "inst";
    fs::create_directories(lp_ / "bin");
  }
  // A configuration read from its file, with the load point set.
  void Apply(const std::string& lines, const std::string& load_point) {
    const fs::path file = lp_ / "bin" / "zelvo.kcf";
    write_file(file, "!!! VRQ - KCF: Zelvo\n" + lines);
    ACF_File acf(file.c_str(), load_point.c_str(), 0);
    captured().clear();
    qsvApplyEnvironment(acf, btkString(load_point.c_str()));
  }

  TempDir dir_;
  fs::path root_, lp_;
};

TEST_F(EnvStep, DirectoriesMachineTypeAndEntriesInOrder) {
  Apply("ENV=LIST=first\nENV=LIST+=%ZEL_DIRECTORY%/bin\nENV=A=1\nENV=A__B=1\nENV=CAD=%NOPE%\n"
        "ENV=LIST-={$ZEL_MACHINE_TYPE}\n",
        lp_.string());
  EXPECT_EQ(env("ZEL_MACHINE_TYPE"), "x86e_linux64");
  EXPECT_EQ(env("ZEL_DIRECTORY"), lp_.string());
  EXPECT_EQ(env("ZORVAPP_DIRECTORY"), lp_.string());
  EXPECT_EQ(env("LIST"), "x86e_linux64:first:" + lp_.string() + "/bin");
  EXPECT_EQ(env("A__B"), "(unset)");
  EXPECT_EQ(env("CAD"), "(unset)");
  const std::string log = captured();
  EXPECT_THAT(log, HasSubstr("PMT: [x86e_linux64]\nset ZEL_MACHINE_TYPE = x86e_linux64\nset ZEL_DIRECTORY = " +
                             lp_.string() + "\nset ZORVAPP_DIRECTORY = " + lp_.string() + "\nset LIST = first\n"));
  EXPECT_THAT(log, HasSubstr("\nERROR: Unable to evaluate A=1\n"));
  EXPECT_THAT(log, HasSubstr("\nFailed to GetEnv NOPE\nERROR: Unable to evaluate CAD=%NOPE%\n"));
  EXPECT_THAT(log, Not(HasSubstr("A__B")));  // skipped without a word
  EXPECT_THAT(log, Not(HasSubstr("ZorvCommon")));
}

TEST_F(EnvStep, AlternateRootKeepsTheDirectoriesAndAnEmptyMachineTypeFallsBack) {
  zvt::env_set("QSV_ALT_ROOT", "");
  zvt::env_set("FORCE_PMT", "");
  zvt::env_set("ZEL_MACHINE_TYPE", "from_zmt");
  zvt::env_set("ALT_ZMT", "from_alt");
  Apply("", lp_.string());
  EXPECT_EQ(env("ZEL_DIRECTORY"), "(unset)");
  EXPECT_EQ(env("ZEL_MACHINE_TYPE"), "from_alt");
  EXPECT_THAT(captured(), HasSubstr("PMT: []\nGet pmt from ZEL_MACHINE_TYPE: from_alt\n"));

  zvt::env_set("ALT_ZMT", nullptr);
  zvt::env_set("ZEL_MACHINE_TYPE", "from_zmt");
  zvt::env_set("FORCE_PMT", "forced");
  Apply("", "");  // no load point: no directories either
  EXPECT_EQ(env("ZEL_MACHINE_TYPE"), "forced");
  EXPECT_EQ(env("ZEL_DIRECTORY"), "(unset)");
  EXPECT_THAT(captured(), HasSubstr("PMT: [forced]\n"));
}

TEST_F(EnvStep, CommonFilesBesideTheLoadPointOrAtTheirNamedLocation) {
  fs::create_directories(root_ / "common");
  Apply("ZORV_COMMON_FILES=common\n", lp_.string());
  const std::string common = (root_ / "common").string();
  EXPECT_EQ(env("ZORV_COMMON_FILES"), common);
  EXPECT_EQ(env("ZEL_DIRECTORY"), common);  // moved to the common files
  EXPECT_EQ(env("ZORVAPP_DIRECTORY"), lp_.string());
  EXPECT_THAT(captured(), HasSubstr("Looking for ZorvCommon: [common]\nCommonFilesDir test exists : " + common +
                                    "\nFound ZorvCommon: [" + common + "]\n"));

  // A location entry that holds the directory wins; one that does not is
  // passed over.
  fs::create_directories(root_ / "elsewhere" / "shared");
  zvt::env_set("ZORV_COMMON_FILES", nullptr);
  Apply("ZORV_COMMON_FILES=shared\nENV=COMMON_FILES_LOCATION=" + (root_ / "missing").string() +
            "\nENV=COMMON_FILES_LOCATION=" + (root_ / "elsewhere").string() + "\n",
        lp_.string());
  EXPECT_EQ(env("ZORV_COMMON_FILES"), (root_ / "elsewhere" / "shared").string());
  EXPECT_THAT(captured(), Not(HasSubstr("CommonFilesDir test exists")));

  // Nowhere to be found: nothing set.
  zvt::env_set("ZORV_COMMON_FILES", nullptr);
  Apply("ZORV_COMMON_FILES=absent\n", lp_.string());
  EXPECT_EQ(env("ZORV_COMMON_FILES"), "(unset)");
  EXPECT_EQ(env("ZEL_DIRECTORY"), lp_.string());
  EXPECT_THAT(captured(), Not(HasSubstr("Found ZorvCommon")));
}

}  // namespace
