// Starting the stand-in CAD application through the launcher, against
// starting it directly, and the launcher's own start against /bin/true (in
// time, and in the processor time and page faults of the two processes).
//
// The launcher run is a whole start in wait mode on an installation whose
// bin directory holds 20 configuration files, one of them the launcher's
// own: it reads them all, applies the environment rules, starts the
// command through the interpreter with the model file and waits for it.
// The direct runs start the same program with the same arguments, once on
// its own and once through the interpreter ("sh -c", as the launcher's
// runner does, the launcher's competitor). Every run is a CreateProcessA
// (posix_spawn underneath) and a wait, so the differences are what the
// launcher adds.
//
// Before timing, main checks that the stand-in reports the same arguments
// and exit code through the launcher as directly (the environment differs
// by design: building it is the launcher's work), and that the launcher's
// "-h" prints its usage and ends with 0 as /bin/true ends with 0 (true has
// no output to compare: it is the floor of any process start), and that the
// floors of the launcher's start end with 0 and print nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "testkit/bench_ratios.h"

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
    fs::copy_file(QSV_SESSION_MODULE, bin / "zelvo_session.so");
    fs::copy_file(QSV_QRUN_EXE, qrun);
    // Nineteen configurations of other products and the launcher's own.
    for (int i = 0; i < 19; ++i) {
      const std::string n = std::to_string(i);
      plat::write_file((bin / ("product" + n + ".kcf")).c_str(),
                       "!!! VRQ - KCF: Product" + n + "\nDESC=Another product\nENV=PRODUCT_" + n +
                           "=1\nRUN=%ZEL_DIRECTORY%/x86e_linux64/obj/other\n");
    }
    plat::write_file((bin / "zelvo.kcf").c_str(),
                     "!!! VRQ - KCF: Zelvo\nDESC=The demo\nPRODUCT=Zelvo\n"
                     "ENV=ZELVO_DEMO=1\nENV=PATH+=%ZEL_DIRECTORY%/x86e_linux64/obj\n"
                     "ENV=ZELVO_TEXT-={$ZEL_DIRECTORY}/text\nENV=ZELVO_SITE:HOME:=home\n"
                     "RUN=\"%ZEL_DIRECTORY%/x86e_linux64/obj/qrun\"\n");
    model = (root / "model.prt").string();
    plat::write_file(model.c_str(), "model\n");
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

// Starts program with args and env, standard handles on /dev/null (or
// standard output on out_file), and waits; the exit code, or -1 when it
// could not start.
int run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        HANDLE out_file = nullptr) {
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
  startup.hStdOutput = out_file;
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

// The stand-in started directly, through the interpreter: the competitor of
// the launcher's wait-mode run.
std::vector<std::string> direct_args(const Installation& inst) { return {"-c", "\"$0\" \"$@\"", inst.qrun, inst.model}; }

void BM_DirectStart(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run(inst.qrun, {inst.model}, inst.env) != 0) state.SkipWithError("qrun failed");
  }
}
BENCHMARK(BM_DirectStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TrueStart(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run("/bin/true", {}, inst.env) != 0) state.SkipWithError("true failed");
  }
}
BENCHMARK(BM_TrueStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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

// The same start judged by the processor time and page faults its process
// used (the children's usage, taken once each is reaped), against /bin/true
// started alternately in the same loop: the ratio is ours over true's. The
// floors beside it: the launcher's image with a main that ends at once, the
// same image making the launcher's static start before it ends, that start
// in a program linking only what it reaches, and the shared libraries it
// loads linked to an empty program.
void start_cpu(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
  Installation& inst = installation();
  plat::ChildrenUsage ours, theirs;
  auto add = [](plat::ChildrenUsage& sum, const plat::ChildrenUsage& from, const plat::ChildrenUsage& to) {
    sum.cpu_microseconds += to.cpu_microseconds - from.cpu_microseconds;
    sum.page_faults += to.page_faults - from.page_faults;
  };
  for (auto _ : state) {
    const plat::ChildrenUsage start = plat::reaped_children_usage();
    if (run(program, args, inst.env) != 0) state.SkipWithError("the program failed");
    const plat::ChildrenUsage middle = plat::reaped_children_usage();
    if (run("/bin/true", {}, inst.env) != 0) state.SkipWithError("true failed");
    const plat::ChildrenUsage end = plat::reaped_children_usage();
    add(ours, start, middle);
    add(theirs, middle, end);
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || theirs.cpu_microseconds == 0) return;
  state.counters["ours_cpu_us"] = static_cast<double>(ours.cpu_microseconds) / n;
  state.counters["true_cpu_us"] = static_cast<double>(theirs.cpu_microseconds) / n;
  state.counters["cpu_ratio"] = static_cast<double>(ours.cpu_microseconds) / static_cast<double>(theirs.cpu_microseconds);
  state.counters["ours_faults"] = static_cast<double>(ours.page_faults) / n;
  state.counters["true_faults"] = static_cast<double>(theirs.page_faults) / n;
}

void BM_LauncherStartCpu(benchmark::State& state) { start_cpu(state, installation().launcher, {"-h"}); }
BENCHMARK(BM_LauncherStartCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_ImageFloorCpu(benchmark::State& state) { start_cpu(state, QSV_IMAGE_FLOOR_EXE, {}); }
BENCHMARK(BM_ImageFloorCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_StaticStartFloorCpu(benchmark::State& state) { start_cpu(state, QSV_STATIC_FLOOR_EXE, {}); }
BENCHMARK(BM_StaticStartFloorCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_StartAloneFloorCpu(benchmark::State& state) { start_cpu(state, QSV_START_FLOOR_EXE, {}); }
BENCHMARK(BM_StartAloneFloorCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_LibrariesFloorCpu(benchmark::State& state) { start_cpu(state, QSV_LIBRARIES_FLOOR_EXE, {}); }
BENCHMARK(BM_LibrariesFloorCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_ThroughInterpreter(benchmark::State& state) {
  Installation& inst = installation();
  for (auto _ : state) {
    if (run("/bin/sh", direct_args(inst), inst.env) != 0)
      state.SkipWithError("the interpreter failed");
  }
}
BENCHMARK(BM_ThroughInterpreter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

std::string read_all(const fs::path& path) { return plat::read_file(path.c_str()).value_or(""); }

// The stand-in's report lines that both roads must give alike.
std::string arguments_and_exit(const std::string& report) {
  std::istringstream lines(report);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("qrun: arg[", 0) == 0 || line.rfind("qrun: exit code", 0) == 0) kept += line + "\n";
  return kept;
}

// Runs each road once and compares what it produced.
bool outputs_agree() {
  Installation& inst = installation();
  const fs::path direct = inst.root / "direct.report", launched = inst.root / "launched.report";
  std::vector<std::string> env = inst.env;
  env.push_back("QRUN_REPORT=" + direct.string());
  const int direct_code = run("/bin/sh", direct_args(inst), env);
  env.back() = "QRUN_REPORT=" + launched.string();
  const int launched_code = run(inst.launcher, {inst.model, "-v"}, env);
  const std::string want = arguments_and_exit(read_all(direct));
  const std::string got = arguments_and_exit(read_all(launched));
  bool ok = direct_code == 0 && launched_code == 0 && !want.empty() && want == got;
  if (!ok)
    std::fprintf(stderr, "the two roads differ (exit %d and %d):\n%s---\n%s", direct_code, launched_code,
                 want.c_str(), got.c_str());

  const fs::path usage = inst.root / "usage.out";
  HANDLE out = CreateFileA(usage.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const int usage_code = out == INVALID_HANDLE_VALUE ? -1 : run(inst.launcher, {"-h"}, inst.env, out);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  const bool usage_ok = usage_code == 0 && read_all(usage).rfind("Usage: " + inst.launcher + " [-h]", 0) == 0 &&
                        run("/bin/true", {}, inst.env) == 0;
  if (!usage_ok) std::fprintf(stderr, "the launcher's -h (exit %d) or /bin/true failed\n", usage_code);

  // The floors print nothing and end with 0, as /bin/true does.
  bool floors_ok = true;
  for (const char* floor : {QSV_IMAGE_FLOOR_EXE, QSV_STATIC_FLOOR_EXE, QSV_START_FLOOR_EXE, QSV_LIBRARIES_FLOOR_EXE}) {
    const fs::path said = inst.root / "floor.out";
    HANDLE to = CreateFileA(said.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const int code = to == INVALID_HANDLE_VALUE ? -1 : run(floor, {}, inst.env, to);
    if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
    if (code != 0 || !read_all(said).empty()) {
      std::fprintf(stderr, "the floor %s ended with %d or printed\n", floor, code);
      floors_ok = false;
    }
  }
  return ok && usage_ok && floors_ok;
}

// The table as usual, keeping each repetition's processor-time ratio by row.
class CpuRatios : public zvt::RatioReporter {
 public:
  CpuRatios() : RatioReporter(false) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto r = run.counters.find("cpu_ratio");
      if (run.run_type == Run::RT_Iteration && r != run.counters.end())
        ratios[run.run_name.function_name].push_back(r->second.value);
    }
    RatioReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> ratios;
};

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  if (!outputs_agree()) return 1;
  CpuRatios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nProcessor time over /bin/true's (median, lowest-highest of the repetitions):\n");
  for (auto& [name, ratios] : reporter.ratios) {
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 != 0 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("%-24s %.2f (%.2f-%.2f)\n", name.c_str(), median, ratios.front(), ratios.back());
  }
  return 0;
}
