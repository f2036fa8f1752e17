// Finding the configuration: the hand-over file and what it may change,
// the configuration named on the command line, the configurations of the
// bin directory in name order, and the choice of one. The steps run in the
// launcher's own process on a temporary installation; a few runs of the
// built launcher check the same through its log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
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

class Choose : public testing::Test {
 protected:
  void SetUp() override {
    i18n_static_start();
    root_ = dir_path(dir_);
    bin_ = root_ / "inst" / "bin";
    work_ = root_ / "work";
    write_file(bin_ / "zelvo", "launcher");
    write_file(work_ / "model.prt", "model\n");
    for (const char* name : {"QSV_BIN_DIR", "ZEL_DIRECTORY", "ZORV_OPENWITH_FILE_PATH", "ZORV_OPENWITH_IS_HND_FORMAT",
                             "R_QRUN_WAIT", "HND_STARTUP_URL"})
      zvt::env_set(name, nullptr);
    fs::current_path(work_);
    captured().clear();
    btk_outchan_set_function(0, capture);
  }
  void TearDown() override {
    btk_outchan_release_all();
    fs::current_path("/");
  }

  void Kcf(const std::string& file, const std::string& name, const std::string& extra = "") {
    write_file(bin_ / file, "!!! VRQ - KCF: " + name + "\nDESC=" + file + "\n" + extra);
  }

  // The command line, then the steps up to the choice and the URL check.
  void Start(const std::vector<std::string>& args, const std::string& launcher = "zelvo") {
    argv_text_ = {(bin_ / launcher).string()};
    argv_text_.insert(argv_text_.end(), args.begin(), args.end());
    argv_.clear();
    for (auto& a : argv_text_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    run_ = std::make_unique<qsvLaunch>();
    ASSERT_EQ(qsvParseCommandLine(static_cast<int>(argv_text_.size()), argv_.data(), run_->cmd), 1);
    captured().clear();
    for (auto step : {qsvSetStartSettings, qsvReadHandOverFile, qsvReadNamedConfiguration, qsvListConfigurations,
                      qsvSetConnectSetting, qsvChooseByHandOver, qsvChooseSingle, qsvChooseNamed, qsvCheckUrl,
                      qsvGiveLaunchSettings})
      ASSERT_EQ(step(*run_), QSV_GO_ON);
  }

  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (int i = 0; i < run_->configurations.Count(); ++i)
      out.push_back(run_->configurations[i]->path.GetName().Text());
    return out;
  }
  std::string Chosen() const { return run_->chosen != nullptr ? run_->chosen->path.GetName().Text() : "(none)"; }
  std::string Setting(const char* key) const { return run_->settings.Get(key).Text(); }

  TempDir dir_;
  fs::path root_, bin_, work_;
  std::vector<std::string> argv_text_;
  std::vector<char*> argv_;
  std::unique_ptr<qsvLaunch> run_;
};

TEST_F(Choose, AHandOverTypeChangesTheTypeAndItsKcfFilenameChooses) {
  Kcf("zelvo.kcf", "Zelvo");
  Kcf("viewer.kcf", "Viewer");
  Kcf("special.kcf", "viewer");
  Kcf("other.kcf", "Other");
  struct Row {
    const char* kcf_filename;
    const char* chosen;
  };
  const Row rows[] = {{"Special", "special.kcf"}, {"special.kcf", "special.kcf"}, {"SPECIAL.KCF", "special.kcf"},
                      {"viewer", "viewer.kcf"},   {"other", "(none)"},           {"", "(none)"}};
  for (const Row& r : rows) {
    write_file(work_ / "v.hnd", std::string("hnd_type=viewer.cfg\nkcf_filename=") + r.kcf_filename + "\n");
    Start({"v.hnd"});
    EXPECT_THAT(captured(), HasSubstr("Reset ApplType b/c a hnd file specified its own value\n"
                                      "Old ApplType = [zelvo] New ApplType = [viewer]\n"));
    EXPECT_EQ(run_->cmd.applType.Text(), std::string("viewer"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"special.kcf", "viewer.kcf"})) << r.kcf_filename;
    EXPECT_EQ(Chosen(), r.chosen) << r.kcf_filename;
    if (run_->chosen != nullptr) {
      EXPECT_THAT(captured(), HasSubstr(".hnd kcf_filename was found: set Acf to " + (bin_ / r.chosen).string() + "\n"));
    } else {
      EXPECT_THAT(captured(), Not(HasSubstr("kcf_filename was found")));
    }
    EXPECT_EQ(Setting("hnd_mode"), "1");
    EXPECT_EQ(Setting("hnd_type"), "viewer.cfg");
    EXPECT_EQ(Setting("ZelvoConnect"), "1");
  }
}

TEST_F(Choose, AHandOverFileNeverReplacesTheObjectFileOrTheLoadPoint) {
  Kcf("zelvo.kcf", "Zelvo");
  write_file(work_ / "evil.hnd",
             "hnd_type=zelvo.cfg\nObj=/tmp/evil.prt\nLp=/tmp/evil\nhnd_file=/tmp/x.hnd\nhnd_mode=7\nextra=1\n");
  Start({"model.prt", "evil.hnd"});
  EXPECT_EQ(Setting("Obj"), "model.prt");
  EXPECT_EQ(Setting("Lp"), (root_ / "inst").string());
  // Other keys reach the pre-launch step; "hnd_mode" is the launcher's own.
  EXPECT_EQ(Setting("hnd_file"), "/tmp/x.hnd");
  EXPECT_EQ(Setting("extra"), "1");
  EXPECT_EQ(Setting("hnd_mode"), "1");
  EXPECT_EQ(Chosen(), "zelvo.kcf");
  EXPECT_EQ(run_->chosen->loadPoint.Text(), (root_ / "inst").string());
}

TEST_F(Choose, ZelvoHandOverFiles) {
  Kcf("zelvo.kcf", "Zelvo");
  Kcf("viewer.kcf", "Viewer");
  write_file(bin_ / "viewer", "launcher");
  write_file(work_ / "z.hnd", "hnd_type=zelvo.hnd\ndisplay_url=https://example.com/a\nkcf_filename=zelvo\nk=v\n");
  // Another application type: only the URL is taken.
  Start({"z.hnd"}, "viewer");
  EXPECT_THAT(captured(), HasSubstr("Ignoring hnd_type=zelvo.hnd b/c ApplType is not zelvo.\n"
                                    "set url from hnd file to: https://example.com/a\n"));
  EXPECT_EQ(run_->cmd.applType.Text(), std::string("viewer"));
  EXPECT_EQ(run_->url.Text(), std::string("https://example.com/a"));
  EXPECT_EQ(Setting("hnd_mode"), "0");
  EXPECT_EQ(run_->settings.IndexOf("k"), -1);
  EXPECT_EQ(Chosen(), "viewer.kcf");

  // The zelvo launcher: the type stays zelvo, and the file chooses.
  Start({"z.hnd"});
  EXPECT_THAT(captured(), HasSubstr("Old ApplType = [zelvo] New ApplType = [zelvo]\n"
                                    "set url from hnd file to: https://example.com/a\n"));
  EXPECT_EQ(Setting("hnd_mode"), "1");
  EXPECT_EQ(Setting("k"), "v");
  EXPECT_EQ(Chosen(), "zelvo.kcf");
  EXPECT_THAT(captured(), HasSubstr(".hnd kcf_filename was found"));

  // A URL from the command line is kept.
  Start({"z.hnd", "-url", "http://example.org/b"});
  EXPECT_EQ(run_->url.Text(), std::string("http://example.org/b"));
  EXPECT_THAT(captured(), Not(HasSubstr("set url from hnd file")));
}

TEST_F(Choose, AHandOverFileWithoutAUsableTypeChangesNothing) {
  Kcf("zelvo.kcf", "Zelvo");
  for (const char* text : {"hnd_type=viewer\nkcf_filename=x\n", "hnd_type = viewer.cfg\n", "display_url=http://a/\n",
                           ""}) {
    write_file(work_ / "n.hnd", text);
    Start({"n.hnd"});
    EXPECT_EQ(run_->cmd.applType.Text(), std::string("zelvo")) << text;
    EXPECT_EQ(run_->typeFromHnd, 0) << text;
    EXPECT_EQ(Setting("hnd_mode"), "0") << text;
    EXPECT_EQ(run_->url.Text(), std::string("")) << text;
    EXPECT_EQ(Chosen(), "zelvo.kcf") << text;
    EXPECT_THAT(captured(), Not(HasSubstr("ApplType"))) << text;
  }
}

TEST_F(Choose, TheBinDirectoryIsReadInNameOrderKeepingTheType) {
  // Written out of order; names compared lower-cased; other files ignored.
  Kcf("m.kcf", "ZELVO");
  Kcf("b.kcf", "zelvo");
  Kcf("Z.kcf", "Zel vo");
  Kcf("a.kcf", "Zelvo");
  Kcf("c.kcf", "Viewer");
  Kcf("d.kcf.bak", "Zelvo");
  Kcf("e.txt", "Zelvo");
  fs::create_directories(bin_ / "dir.kcf");
  Start({});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Z.kcf", "a.kcf", "b.kcf", "m.kcf"}));
  EXPECT_EQ(Chosen(), "(none)");
  EXPECT_EQ(Setting("ZelvoConnect"), "1");
  EXPECT_THAT(captured(), HasSubstr("Failed to Read " + (bin_ / "dir.kcf").string() + "\n"));
}

TEST_F(Choose, TheOnlyConfigurationIsChosenWithTheLaunchSettings) {
  Kcf("zelvo.kcf", "Zelvo");
  Kcf("viewer.kcf", "Viewer");
  Start({"model.prt", "-v", "-x"});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"zelvo.kcf"}));
  EXPECT_EQ(Chosen(), "zelvo.kcf");
  EXPECT_EQ(run_->chosen->wait, 1);
  EXPECT_EQ(run_->chosen->loadPoint.Text(), (root_ / "inst").string());
  EXPECT_EQ(run_->chosen->passedOn.text.Text(), std::string("model.prt -x"));
  EXPECT_EQ(run_->chosen->passedOn.list.Count(), 2);
  EXPECT_EQ(Setting("Obj"), "model.prt");
  EXPECT_EQ(Setting("hnd_file"), "");
}

TEST_F(Choose, AConfigurationFileOnTheCommandLine) {
  Kcf("zelvo.kcf", "Zelvo");
  Kcf("viewer.kcf", "Viewer");
  Kcf("viewer2.kcf", "Viewer");
  write_file(root_ / "elsewhere" / "mine.kcf", "!!! VRQ - KCF: Viewer\n");
  write_file(root_ / "elsewhere" / "viewer2.kcf", "!!! VRQ - KCF: Viewer\n");
  write_file(root_ / "elsewhere" / "noname.kcf", "DESC=nothing\n");

  // In the bin directory: chosen, and no hand-off is tried.
  Start({(bin_ / "viewer.kcf").string()});
  EXPECT_THAT(captured(), HasSubstr("Reset ApplType b/c a kcf file was used on the cmd line\n"
                                    "Old ApplType = [zelvo] New ApplType = [viewer]\n"));
  EXPECT_EQ(Chosen(), "viewer.kcf");
  EXPECT_THAT(captured(), HasSubstr("We have an Acfptr to call\n"));
  EXPECT_EQ(Setting("ZelvoConnect"), "0");

  // Elsewhere, with a file name of the bin directory: that one is chosen.
  Start({(root_ / "elsewhere" / "viewer2.kcf").string()});
  EXPECT_EQ(Chosen(), "viewer2.kcf");
  EXPECT_EQ(run_->chosen->path.GetParent().GetPath().Text(), bin_.string());

  // Elsewhere under another name: the type changes, nothing is chosen.
  Start({(root_ / "elsewhere" / "mine.kcf").string()});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"viewer.kcf", "viewer2.kcf"}));
  EXPECT_EQ(Chosen(), "(none)");
  EXPECT_THAT(captured(), HasSubstr("A kcf file was specified (" + (root_ / "elsewhere" / "mine.kcf").string() +
                                    "), but it wasn't found in the bin directory (" + bin_.string() +
                                    ")\nAn attemp will be made to launch the GUI!!\n"));
  EXPECT_EQ(Setting("ZelvoConnect"), "0");

  // A file without a name keeps the type; the single zelvo is not taken
  // because a file was named.
  Start({(root_ / "elsewhere" / "noname.kcf").string()});
  EXPECT_EQ(run_->cmd.applType.Text(), std::string("zelvo"));
  EXPECT_THAT(captured(), Not(HasSubstr("Reset ApplType")));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"zelvo.kcf"}));
  EXPECT_EQ(Chosen(), "(none)");
}

TEST_F(Choose, TheNamedFileIsComparedByNameThenPathThenPathInAnyCase) {
  Kcf("zelvo.kcf", "Zelvo");
  Kcf("zz.kcf", "Zelvo");
  // A relative name is a file name, compared with the names of the bin
  // directory.
  write_file(work_ / "zz.kcf", "!!! VRQ - KCF: Zelvo\n");
  Start({"zz.kcf"});
  EXPECT_EQ(Chosen(), "zz.kcf");
  // A path that differs from a listed one only in case ("*.kcf" lists with
  // case, so the file itself is not listed).
  write_file(bin_ / "ZELVO.KCF", "!!! VRQ - KCF: Zelvo\n");
  Start({(bin_ / "ZELVO.KCF").string()});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"zelvo.kcf", "zz.kcf"}));
  EXPECT_EQ(Chosen(), "zelvo.kcf");
}

// ---- the built launcher -----------------------------------------------------

class ChooseRun : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_path(dir_);
    bin_ = root_ / "inst" / "bin";
    fs::create_directories(bin_);
    fs::create_directories(root_ / "home");
    install_launcher(bin_);
    // The demo's text directory: the launcher's catalog.
    fs::copy(fs::path(QSV_DEMO_DIR) / "install" / "text", root_ / "inst" / "text", fs::copy_options::recursive);
  }
  RunResult Run(const std::vector<std::string>& args) {
    return run_program((bin_ / "zelvo").string(), (bin_ / "zelvo").string(), args,
                       {"HOME=" + (root_ / "home").string(), "PATH=/usr/bin:/bin", "QSV_LOG=" + log_.string(),
                        "VRQ_SUPPRESS_RESTART_AWARE="},
                       root_, dir_path(scratch_));
  }
  TempDir dir_;
  TempDir scratch_;
  fs::path root_, bin_;
  fs::path log_ = dir_path(dir_) / "zelvo.log";
};

TEST_F(ChooseRun, NoConfigurationOfTheTypeNeedsTheToolkit) {
  write_file(bin_ / "viewer.kcf", "!!! VRQ - KCF: Viewer\n");
  RunResult r = Run({});
  EXPECT_EQ(r.code, 254);
  // The box's text from the demo's catalog, then where nothing was found.
  EXPECT_THAT(r.err, HasSubstr("Zelvo: No start-up configuration of Zelvo was found.\nZelvo: no start-up "
                               "configuration named \"zelvo\" in " + bin_.string()));
  EXPECT_THAT(r.err, HasSubstr("Zelvo: no display: no dialog or message box can be shown"));
  const std::string log = read_file(log_);
  // The installation carries the chooser's dialog.
  EXPECT_THAT(log, HasSubstr("\nqsvInitialize: Set init_it to FALSE, and continue with func\nFound qsv_ui.res at " +
                             (root_ / "inst").string() + "\nset QSV_UI_DIRECTORY to: " + (root_ / "inst").string() +
                             "\n"));
  EXPECT_THAT(log, HasSubstr("\nqsvInitialize: uiInitialize result = 0\nExiting with exit code -2\n"));
}

TEST_F(ChooseRun, TwoConfigurationsNeedTheChooser) {
  write_file(bin_ / "a.kcf", "!!! VRQ - KCF: Zelvo\n");
  write_file(bin_ / "b.kcf", "!!! VRQ - KCF: Zelvo\n");
  RunResult r = Run({});
  EXPECT_EQ(r.code, 254);
  EXPECT_THAT(r.err, HasSubstr("2 start-up configurations named \"zelvo\": the chooser cannot be shown"));
  EXPECT_THAT(read_file(log_), HasSubstr("\nExiting with exit code -2 (2)\n"));
}

TEST_F(ChooseRun, AHandOverFileChoosesAmongTwo) {
  write_file(bin_ / "viewer.kcf", "!!! VRQ - KCF: Viewer\n");
  write_file(bin_ / "special.kcf", "!!! VRQ - KCF: Viewer\n");
  write_file(root_ / "v.hnd", "hnd_type=viewer.cfg\nkcf_filename=Special\n");
  RunResult r = Run({"v.hnd"});
  const std::string log = read_file(log_);
  EXPECT_THAT(log, HasSubstr("\nReset ApplType b/c a hnd file specified its own value\n"
                             "Old ApplType = [zelvo] New ApplType = [viewer]\n"));
  EXPECT_THAT(log, HasSubstr("\n.hnd kcf_filename was found: set Acf to " + (bin_ / "special.kcf").string() + "\n"));
  EXPECT_THAT(log, Not(HasSubstr("qsvInitialize")));
  EXPECT_NE(r.code, 254);
}

}  // namespace
