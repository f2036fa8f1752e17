// Starting the stand-in CAD application through the launcher, against
// starting it directly.
//
// The launcher run is a whole start in wait mode on an installation whose
// bin directory holds 20 configuration files, one of them the launcher's
// own: it reads them all, applies the environment rules, starts the
// command through the interpreter with the model file and waits for it.
// The direct run starts the same program with the same arguments and
// environment through CreateProcessA and waits for it. Both wait for the
// stand-in to end, so the difference is what the launcher adds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/handle.h"
#include "plat/process.h"

namespace {

namespace fs = std::filesystem;

struct Installation {
  fs::path root;
  std::string launcher, qrun, model;
  std::vector<std::string> env;

  Installation() {
    root = fs::temp_directory_path() / ("qsvbench." + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root);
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

// Starts program with args and env, standard handles on /dev/null, and
// waits; the exit code, or -1 when it could not start.
int run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // Quoting adds only ASCII characters: each byte can stand as one unit.
  std::vector<std::u16string> units{std::u16string(program.begin(), program.end())};
  for (const std::string& a : args) units.emplace_back(a.begin(), a.end());
  std::string line;
  for (char16_t c : plat::join_command_line(units)) line.push_back(static_cast<char>(c));
  std::string block;
  for (const std::string& e : env) block.append(e).push_back('\0');
  block.append(2, '\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // null handles: /dev/null
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr, &startup,
                      &info))
    return -1;
  DWORD code = 0;
  WaitForSingleObject(info.hProcess, INFINITE);
  const bool known = GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return known ? static_cast<int>(code) : -1;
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
