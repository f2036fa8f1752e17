// Helpers of the launcher's tests: a temporary directory tree, reading and
// listing files, and running the built launcher with a clean environment.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qsv_test {

namespace fs = std::filesystem;

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qsvtest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = fs::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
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

/// A started program: its process id and where its output goes.
struct Started {
  pid_t pid = -1;
  std::string out_file, err_file;
};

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
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, s.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, s.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const int rc = posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    s.pid = -1;
  }
  return s;
}

/// Waits for a started program and reads its output back.
inline RunResult finish_program(const Started& s) {
  RunResult r;
  if (s.pid < 0) return r;
  int status = 0;
  waitpid(s.pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

/// Waits (at most 20 s) until `runs` stand-ins have finished their reports.
inline std::string finished_report(const fs::path& file, int runs = 1) {
  for (int i = 0; i < 200; ++i) {
    std::string text = read_file(file);
    if (count_of(text, "qrun: exit code = ") >= runs) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ADD_FAILURE() << "qrun did not finish its report " << file;
  return read_file(file);
}

}  // namespace qsv_test
