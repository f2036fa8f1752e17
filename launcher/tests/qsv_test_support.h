// Helpers of the launcher's tests: the launcher log caught in memory,
// reading and listing files, and running the built launcher with a clean
// environment.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "testkit/catalogs.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace qsv_test {

namespace fs = std::filesystem;

using zvt::TempDir;

/// A scratch directory's path with no link in it, to join names to (the
/// launcher reports the directories it works in without links).
inline fs::path dir_path(const TempDir& dir) { return fs::canonical(dir.path()); }

/// What the launcher logged through output channel 0 since the text was
/// last cleared; capture is the channel's function.
inline std::string& captured() {
  static std::string text;
  return text;
}
inline void capture(const char* text) { captured() += text; }

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  zvt::FileText(path) << text;
}

#ifdef QSV_SESSION_MODULE
/// The built launcher as bin/zelvo, with its session module beside it as
/// the installation carries them.
inline void install_launcher(const fs::path& bin, const char* name = "zelvo") {
  fs::copy_file(QSV_LAUNCHER_EXE, bin / name);
  fs::copy_file(QSV_SESSION_MODULE, bin / "zelvo_session.so", fs::copy_options::overwrite_existing);
}
#endif

inline std::string read_file(const fs::path& path) {
  std::istringstream in(zvt::file_bytes(path));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// An "#ID-based" catalog file with file ID `id` (see testkit/catalogs.h).
inline std::string id_file(int id, const std::vector<const char*>& messages) {
  return zvt::id_catalog_file(id, messages);
}

/// Every path under root, directories included.
inline std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().string());
  return out;
}

inline int count_of(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

struct RunResult {
  int code = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};

/// A started program: its process and where its output goes.
struct Started {
  HANDLE process = nullptr;
  std::string out_file, err_file;
};

/// The command line whose split gives back args byte for byte. Quoting adds
/// only ASCII characters, so each byte can stand as one UTF-16 unit.
inline std::string command_line_of(const std::vector<std::string>& args) {
  std::vector<std::u16string> units;
  for (const std::string& a : args) units.emplace_back(a.begin(), a.end());
  std::string line;
  for (char16_t c : plat::join_command_line(units)) line.push_back(static_cast<char>(c));
  return line;
}

/// Starts program with argument 0 `argv0`, further arguments `args`, only the
/// variables `env` and the working directory `cwd`; standard output and
/// error go to files beside `scratch`, named after `tag`.
inline Started start_program(const std::string& program, const std::string& argv0,
                             const std::vector<std::string>& args, const std::vector<std::string>& env,
                             const fs::path& cwd, const fs::path& scratch, const std::string& tag = "") {
  Started s;
  s.out_file = (scratch / ("stdout" + tag + ".txt")).string();
  s.err_file = (scratch / ("stderr" + tag + ".txt")).string();
  std::vector<std::string> argv_text{argv0};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::string line = command_line_of(argv_text);
  std::string block;
  for (const std::string& e : env) block.append(e).push_back('\0');
  block.append(2, '\0');

  const HANDLE out = CreateFileA(s.out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE err = CreateFileA(s.err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;  // /dev/null
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                       CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, block.data(),
                                      cwd.c_str(), &startup, &info);
  const DWORD error = GetLastError();
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << " (error " << error << ")";
    return s;
  }
  CloseHandle(info.hThread);
  s.process = info.hProcess;
  return s;
}

/// Waits for a started program and reads its output back.
inline RunResult finish_program(const Started& s) {
  RunResult r;
  if (s.process == nullptr) return r;
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(s.process, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(s.process, &code));
  CloseHandle(s.process);
  r.code = static_cast<int>(code);
  r.out = read_file(s.out_file);
  r.err = read_file(s.err_file);
  fs::remove(s.out_file);
  fs::remove(s.err_file);
  return r;
}

/// Runs program as start_program and waits for it.
inline RunResult run_program(const std::string& program, const std::string& argv0, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const fs::path& cwd, const fs::path& scratch) {
  return finish_program(start_program(program, argv0, args, env, cwd, scratch));
}

/// The arguments after arg[0] in a report of the stand-in CAD application.
inline std::vector<std::string> reported_args(const std::string& report) {
  std::vector<std::string> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("qrun: arg[", 0) != 0 || line.rfind("qrun: arg[0]", 0) == 0) continue;
    out.push_back(line.substr(line.find(" = ") + 3));
  }
  return out;
}

/// Waits until `runs` stand-ins have finished their reports.
inline std::string finished_report(const fs::path& file, int runs = 1) {
  std::string text;
  if (zvt::eventually([&] { return count_of(text = read_file(file), "qrun: exit code = ") >= runs; })) return text;
  ADD_FAILURE() << "qrun did not finish its report " << file;
  return text;
}

/// The file that stand-ins given it as QRUN_GATE wait for before they end.
/// It opens when the test says so, when the gate goes, or after the hang
/// guard: a launcher that wrongly waits for a gated command still ends.
class Gate {
 public:
  explicit Gate(fs::path file) : file_(std::move(file)) {
    guard_ = std::thread([this] {
      std::unique_lock<std::mutex> hold(lock_);
      opened_.wait_for(hold, std::chrono::milliseconds(zvt::kHangMs), [this] { return open_; });
      zvt::FileText(file_) << "open\n";
    });
  }
  ~Gate() {
    Open();
    guard_.join();
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  void Open() {
    zvt::FileText(file_) << "open\n";
    {
      std::lock_guard<std::mutex> hold(lock_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::string Variable() const { return "QRUN_GATE=" + file_.string(); }

 private:
  fs::path file_;
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
  std::thread guard_;
};

}  // namespace qsv_test
