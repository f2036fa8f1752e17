// Starting the stand-in CAD application through the launcher, against
// starting it directly.
//
// The launcher run is a whole start in wait mode on an installation whose
// bin directory holds 20 configuration files, one of them the launcher's
// own: it reads them all, applies the environment rules, starts the
// command through the interpreter with the model file and waits for it.
// The direct run starts the same program with the same arguments and
// environment through posix_spawn and waits for it. Both wait for the
// stand-in to end, so the difference is what the launcher adds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Installation {
  fs::path root;
  std::string launcher, qrun, model;
  std::vector<std::string> env;

  Installation() {
    std::string pattern = (fs::temp_directory_path() / "qsvbench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    const fs::path bin = root / "inst" / "bin";
    const fs::path obj = root / "inst" / "x86e_linux64" / "obj";
    fs::create_directories(bin);
    fs::create_directories(obj);
    launcher = (bin / "zelvo").string();
    qrun = (obj / "qrun").string();
    fs::copy_file(QSV_LAUNCHER_EXE, launcher);
    fs::copy_file(QSV_QRUN_EXE, qrun);
    // Nineteen configurations of other products and the launcher's own.
    for (int i = 0; i < 19; ++i) {
      std::ofstream(bin / ("product" + std::to_string(i) + ".kcf"))
          << "!!! VRQ - KCF: Product" << i << "\nDESC=Another product\nENV=PRODUCT_" << i
          << "=1\nRUN=%ZEL_DIRECTORY%/x86e_linux64/obj/other\n";
    }
    std::ofstream(bin / "zelvo.kcf") << "!!! VRQ - KCF: Zelvo\nDESC=The demo\nPRODUCT=Zelvo\n"
                                        "ENV=ZELVO_DEMO=1\nENV=PATH+=%ZEL_DIRECTORY%/x86e_linux64/obj\n"
                                        "ENV=ZELVO_TEXT-={$ZEL_DIRECTORY}/text\nENV=ZELVO_SITE:HOME:=home\n"
                                        "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\"\n";
    model = (root / "model.prt").string();
    std::ofstream(model) << "model\n";
    env = {"HOME=" + root.string(), "PATH=/usr/bin:/bin"};
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Installation& installation() {
  static Installation inst;
  return inst;
}

// Starts program with args and env, output to /dev/null, and waits.
int run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> text{program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_DirectStart(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run(inst.qrun, {inst.model}, inst.env) != 0) state.SkipWithError("qrun failed");
  }
}
BENCHMARK(BM_DirectStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ThroughLauncher(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run(inst.launcher, {inst.model, "-v"}, inst.env) != 0) state.SkipWithError("the launcher failed");
  }
}
BENCHMARK(BM_ThroughLauncher)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Where the difference goes: the launcher's own start (it ends after its
// usage text) and the interpreter every command runs through.
void BM_LauncherStartOnly(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run(inst.launcher, {"-h"}, inst.env) != 0) state.SkipWithError("the launcher failed");
  }
}
BENCHMARK(BM_LauncherStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ThroughInterpreter(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run("/bin/sh", {"-c", "\"$0\" \"$@\"", inst.qrun, inst.model}, inst.env) != 0)
      state.SkipWithError("the interpreter failed");
  }
}
BENCHMARK(BM_ThroughInterpreter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
