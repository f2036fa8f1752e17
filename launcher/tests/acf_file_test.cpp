// Start-up configuration files: the line rules, CR LF files, included
// files and unreadable files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/outchan.h"
#include "intl/i18n.h"
#include "launcher/acf_file.h"
#include "qsv_test_support.h"

namespace {

using ::testing::HasSubstr;
using namespace qsv_test;

std::vector<std::string> strings(const btkClassXArray<btkString>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list[i].Text());
  return out;
}

using Lines = std::vector<std::string>;

struct Expected {
  std::string name{}, description{}, product{}, ship{}, common{};
  Lines env{}, user{}, vendor{};
};

struct AcfCase {
  const char* what;
  Lines file;
  Expected want;
};

// Each case names only what it sets; the rest must stay empty.
const AcfCase kCases[] = {
    {"ENV needs two characters", {"ENV=A", "ENV=AB", "ENV=A=1"}, {.env = {"AB", "A=1"}}},
    {"keys are matched with case", {"env=AB", "Env=AB", "run=x y"}, {}},
    {"DESC takes one character, PRODUCT two, SHIPCODE one",
     {"DESC=x", "PRODUCT=x", "SHIPCODE=s"},
     {.description = "x", .ship = "s"}},
    {"PRODUCT of two characters", {"PRODUCT=xy"}, {.product = "xy"}},
    {"ZORV_COMMON_FILES needs two characters",
     {"ZORV_COMMON_FILES=a", "ZORV_COMMON_FILES=/opt/common files"},
     {.common = "/opt/common files"}},
    {"repeated keys keep the last value",
     {"DESC=first", "DESC=second", "PRODUCT=one", "PRODUCT=two", "DESC="},
     {.description = "second", .product = "two"}},
    {"the name line, blanks removed", {"!VRQ - KCF: Standard Start"}, {.name = "StandardStart"}},
    {"a second name line wins", {"!!! VRQ - KCF: Zelvo", "!!! VRQ - KCF: Viewer"}, {.name = "Viewer"}},
    {"a name without a colon", {"# VRQ - KCF Zel vo"}, {.name = "Zelvo"}},
    {"nothing after the marker keeps the name", {"!!! VRQ - KCF: Zelvo", "!!! VRQ - KCF"}, {.name = "Zelvo"}},
    {"an empty text after a colon empties it", {"!!! VRQ - KCF: Zelvo", "!!! VRQ - KCF:"}, {}},
    {"only the part after the first colon", {"VRQ - KCF: a:b c"}, {.name = "a:bc"}},
    {"RUN lines trimmed, vendor before the user marker, user after",
     {"  \tRUN=/opt/app/qrun -x \t ", "RUN=a", "!!! USER - KCF", "RUN=/bin/echo user", "ENV=B=2"},
     {.env = {"B=2"}, .user = {"/bin/echo user"}, .vendor = {"/opt/app/qrun -x"}}},
    {"DESC holding the user marker only sets the description",
     {"DESC=USER - KCF", "RUN=/bin/vendor"},
     {.description = "USER - KCF", .vendor = {"/bin/vendor"}}},
    {"KCF lines are not followed but reach the markers",
     {"KCF=/etc/other.kcf", "KCF=x USER - KCF", "RUN=/bin/user", "KCF=VRQ - KCF: Named"},
     {.name = "Named", .user = {"/bin/user"}}},
    {"an ENV line is an ENV line even with a marker in it",
     {"ENV=X=VRQ - KCF: no", "ENV=Y=USER - KCF", "RUN=/bin/v"},
     {.env = {"X=VRQ - KCF: no", "Y=USER - KCF"}, .vendor = {"/bin/v"}}},
    {"comments and empty lines", {"# a comment", "", "   ", "RUN", "ENV"}, {}},
};

class AcfFile : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override { btk_outchan_release_all(); }

  fs::path Write(const std::string& name, const Lines& lines, const char* end) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    const fs::path p = dir_path(dir_) / name;
    write_file(p, text);
    return p;
  }

  static void Check(const ACF_File& acf, const Expected& want, const std::string& label) {
    EXPECT_EQ(acf.name.Text(), want.name) << label;
    EXPECT_EQ(acf.description.Text(), want.description) << label;
    EXPECT_EQ(acf.product.Text(), want.product) << label;
    EXPECT_EQ(acf.shipCode.Text(), want.ship) << label;
    EXPECT_EQ(acf.commonFiles.Text(), want.common) << label;
    EXPECT_EQ(strings(acf.env), want.env) << label;
    EXPECT_EQ(strings(acf.userCommands), want.user) << label;
    EXPECT_EQ(strings(acf.vendorCommands), want.vendor) << label;
  }

  TempDir dir_;
};

TEST_F(AcfFile, LineRulesWithLfAndCrLf) {
  for (const AcfCase& c : kCases) {
    for (const char* end : {"\n", "\r\n"}) {
      const std::string label = std::string(c.what) + (end[1] != 0 ? " (CR LF)" : " (LF)");
      const fs::path p = Write("case.kcf", c.file, end);
      const ACF_File acf(p.c_str(), "/opt/zelvo", 0);
      Check(acf, c.want, label);
      EXPECT_EQ(acf.path.GetPath().Text(), p.string()) << label;
      EXPECT_EQ(acf.loadPoint.Text(), std::string("/opt/zelvo")) << label;
      EXPECT_EQ(acf.wait, 0);
      EXPECT_EQ(acf.processId, 0);
      EXPECT_EQ(acf.includes, 0);
    }
  }
  // A last line without a line end counts as well.
  write_file(dir_path(dir_) / "last.kcf", "RUN=/bin/a\r\n!!! VRQ - KCF: Last");
  const ACF_File last((dir_path(dir_) / "last.kcf").c_str(), nullptr, 0);
  EXPECT_EQ(last.name.Text(), std::string("Last"));
  EXPECT_EQ(strings(last.vendorCommands), Lines{"/bin/a"});
  EXPECT_EQ(last.loadPoint.Text(), std::string(""));
  EXPECT_EQ(captured(), "");
}

TEST_F(AcfFile, AnIncludedFileTakesOnlyEnvRunAndTheUserMarker) {
  const fs::path top = Write("top.kcf", {"!!! VRQ - KCF: Top", "DESC=top", "RUN=/bin/top-vendor"}, "\n");
  const fs::path inc = Write("inc.kcf",
                             {"!!! VRQ - KCF: Inner", "DESC=inner", "PRODUCT=inner", "SHIPCODE=s",
                              "ZORV_COMMON_FILES=/inner", "ENV=I=1", "RUN=/bin/inc-vendor",
                              "DESC=USER - KCF", "RUN=/bin/inc-user"},
                             "\n");
  ACF_File acf(top.c_str(), nullptr, 1);
  EXPECT_EQ(acf.includes, 1);
  acf.Read(inc.c_str());
  Check(acf, {.name = "Top", .description = "top", .env = {"I=1"}, .user = {"/bin/inc-user"},
              .vendor = {"/bin/top-vendor", "/bin/inc-vendor"}},
        "included");
  // The user marker starts off again for every file read.
  acf.Read(nullptr);
  EXPECT_EQ(strings(acf.vendorCommands), (Lines{"/bin/top-vendor", "/bin/inc-vendor", "/bin/top-vendor"}));
}

TEST_F(AcfFile, AnUnreadableFileGivesAnEmptyConfigurationAndALogLine) {
  const fs::path missing = dir_path(dir_) / "missing.kcf";
  const ACF_File acf(missing.c_str(), nullptr, 0);
  Check(acf, {}, "missing");
  EXPECT_EQ(captured(), "Failed to Read " + missing.string() + "\n");
  captured().clear();
  const ACF_File empty("", nullptr, 0);
  Check(empty, {}, "no path");
  EXPECT_THAT(captured(), HasSubstr("Failed to Read"));
}

TEST_F(AcfFile, TheListOwnsItsConfigurations) {
  const fs::path p = Write("a.kcf", {"!!! VRQ - KCF: A"}, "\n");
  ACF_FileList list;
  ACF_File* first = new ACF_File(p.c_str(), nullptr, 0);
  list.Append(first);
  list.Append(new ACF_File(p.c_str(), nullptr, 0));
  list.Append(nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOf(first), 0);
  EXPECT_EQ(list.IndexOf(list[1]), 1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  list.Clear();  // LeakSanitizer sees a configuration that is not deleted
  EXPECT_TRUE(list.IsEmpty());
  list.Append(new ACF_File(p.c_str(), nullptr, 0));
}

}  // namespace
