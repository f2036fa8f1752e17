// Outside text handed to a child: through an argument vector, or as the
// positional parameters of an installation's command line, it arrives byte
// for byte and is never read as shell syntax.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/btkprocess.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "testkit/tempdir.h"

namespace {

namespace fs = std::filesystem;

class OutFile : public btkProcess::OStream {
 public:
  explicit OutFile(const fs::path& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)) {}
  ~OutFile() override { CloseHandle(handle_); }
  HANDLE OutputHandle() const override { return handle_; }

 private:
  HANDLE handle_;
};

// Texts that a shell would act on, and texts that a command line would
// split, unquote or unescape.
const std::vector<std::string>& hostile() {
  static const std::vector<std::string> texts = {
      "a;touch X", "$(touch X)", "`touch X`", "\"quoted\"", "it's", "a'  b", "'  '", "x\" \"y",
      "back\\slash\\", "\\\"", "\\\\\"\\", "tab\there", "  two  blanks  ", "", "new\nline", "%s",
      "*", "~", "$HOME", "& touch X", "| touch X", ">X", "-c", "\xC3\xBC\xC3\xA4 \xE2\x82\xAC",
      // Bytes that are not UTF-8 (a Latin-1 name, stray bytes, an encoded surrogate).
      "caf\xE9.prt", "\xFF\xFE", "\xED\xA0\x80", "a\xC3", "\xE2\x82\"",
  };
  return texts;
}

std::string nul_joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t + '\0';
  return out;
}

class ProcessArgsTest : public testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  }

  // Runs the process to its end; its exit code.
  int finish(btkProcess& p) {
    EXPECT_TRUE(p.WaitTimeout(30, 0));
    int code = -1;
    EXPECT_TRUE(p.Wait(code));
    return code;
  }

  zvt::TempDir scratch_{"btkargs"};
  fs::path dir_ = scratch_.path();
};

TEST_F(ProcessArgsTest, AnArgumentVectorArrivesByteForByte) {
  std::vector<const char*> args = {"printf", "%s\\0"};
  for (const auto& t : hostile()) args.push_back(t.c_str());
  {
    OutFile out(dir_ / "out.bin");
    btkProcess p;
    ASSERT_TRUE(p.StartArgs(args.data(), static_cast<int>(args.size()), btkProcess::StdStream, out,
                            btkProcess::StdStream, dir_.c_str(), BTK_PROC_NEW_GROUP | BTK_PROC_HIDDEN))
        << p.Status();
    EXPECT_EQ(finish(p), 0);
  }
  EXPECT_EQ(zvt::file_bytes(dir_ / "out.bin"), nul_joined(hostile()));
  EXPECT_FALSE(fs::exists(dir_ / "X"));
}

TEST_F(ProcessArgsTest, PositionalParametersOfAnInstallationCommandStayData) {
  {
    OutFile out(dir_ / "out.bin");
    btkProcess p;
    std::vector<const char*> args;
    for (const auto& t : hostile()) args.push_back(t.c_str());
    // The command line is the installation's: its own redirection and
    // quoting work, the arguments follow as "$@".
    ASSERT_TRUE(p.StartShellArgs("printf '%s\\0'", args.data(), static_cast<int>(args.size()),
                                 btkProcess::StdStream, out, btkProcess::StdStream, dir_.c_str(), 7))
        << p.Status();
    EXPECT_EQ(finish(p), 0);
  }
  EXPECT_EQ(zvt::file_bytes(dir_ / "out.bin"), nul_joined(hostile()));
  EXPECT_FALSE(fs::exists(dir_ / "X"));

  // The script may also name single parameters; without arguments "$@" is empty.
  btkProcess p;
  const char* one[] = {"$(touch X) and `touch X`"};
  ASSERT_TRUE(p.StartShellArgsDefault("printf '[%s]' \"$1\" > first.txt; exit 3;", one, 1, dir_.c_str(), 7));
  EXPECT_EQ(finish(p), 3);
  EXPECT_EQ(zvt::file_bytes(dir_ / "first.txt"), "[$(touch X) and `touch X`]");
  ASSERT_TRUE(p.StartShellArgsDefault("printf '<%s>' > none.txt", nullptr, 0, dir_.c_str(), 7));
  EXPECT_EQ(finish(p), 0);
  EXPECT_EQ(zvt::file_bytes(dir_ / "none.txt"), "<>");
  EXPECT_FALSE(fs::exists(dir_ / "X"));
}

TEST_F(ProcessArgsTest, TextThatCouldNotArriveUnchangedIsRefused) {
  const char* plain[] = {"touch", "started"};
  const char* quoted_program[] = {"tou\"ch", "started"};
  const char* null_arg[] = {"touch", nullptr};
  struct Case {
    const char* const* args;
    int count;
  } cases[] = {{quoted_program, 2}, {null_arg, 2}, {plain, 0}, {nullptr, 1}};
  for (const Case& c : cases) {
    btkProcess p;
    EXPECT_FALSE(p.StartArgsDefault(c.args, c.count, dir_.c_str(), 0));
    EXPECT_EQ(p.Status(), BTK_PROC_NOT_STARTED);
    EXPECT_FALSE(p.IsActive());
  }
  btkProcess p;
  EXPECT_FALSE(p.StartShellArgsDefault("touch started", null_arg + 1, 1, dir_.c_str(), 0));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_STARTED);
  EXPECT_FALSE(p.StartShellArgsDefault(nullptr, nullptr, 0, dir_.c_str(), 0));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_STARTED);
  EXPECT_FALSE(fs::exists(dir_ / "started"));
}

}  // namespace
