// Listing a directory of 10,000 files with sizes and times: through the
// file-access layer (zfa_open_dir_subset with details, zfa_dir_read_next,
// zfa_get_entry_details), first with the directory cache emptied before
// each listing and then re-opening the cached listing, against a loop of
// opendir, readdir and fstatat in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "fileaccess/zfa.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfafs.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "plat/process.h"

namespace {

constexpr int kEntries = 10000;
using Entry = std::tuple<std::string, int64_t, int64_t>;  // name, size, modified

// The directory, made once per run in the working directory (the build
// tree) and old enough for its listing to be kept.
const std::string& directory() {
  static const std::string path = [] {
    std::string p = std::filesystem::absolute("zv_bench_dir_" + std::to_string(GetCurrentProcessId())).string();
    std::filesystem::create_directory(p);
    for (int i = 0; i < kEntries; ++i)
      std::ofstream(p + "/entry_" + std::to_string(i) + ".dat") << std::string(static_cast<size_t>(i % 97), 'x');
    std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    return p;
  }();
  static const bool removed_at_exit = std::atexit([] { std::filesystem::remove_all(path); }) == 0;
  (void)removed_at_exit;
  return path;
}

std::vector<Entry> list_posix(const std::string& path) {
  std::vector<Entry> out;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0'))) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
    out.emplace_back(e->d_name, static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtime));
  }
  closedir(d);
  return out;
}

std::string location(Zfa* dir) {
  char text[ZFA_NAME_SIZE];
  return zfa_get_location_string(dir, text, nullptr) == ZFA_OK ? text : "";
}

// One listing through the layer; with fresh, the cache forgets the
// directory first so that the location lists it anew.
std::vector<Entry> list_zfa(const std::string& path, bool fresh) {
  std::vector<Entry> out;
  Zfa* dir = zfa_new_from_dir_name(path.c_str());
  Zfa* entry = nullptr;
  zfa_alloc_zel_file(&entry);
  if (fresh) zfa_dir_cache_invalidate(location(dir).c_str());
  int details = 1;
  if (zfa_open_dir_subset(dir, nullptr, &details, 6) == ZFA_OK) {
    while (zfa_dir_read_next(dir, entry) == ZFA_OK) {
      char name[ZFA_NAME_SIZE];
      int64_t size = -1, modified = -1;
      zfa_get_file_name(entry, ZFA_NM_NAME | ZFA_NM_EXT | ZFA_NM_VERSION, name);
      zfa_get_entry_details(entry, &size, &modified);
      out.emplace_back(name, size, modified);
    }
    zfa_close(dir);
  }
  zfa_free_zel_file(&entry);
  zfa_free_zel_file(&dir);
  return out;
}

// Both sides must see the same entries, sizes and times before any timing.
bool same_listing() {
  std::vector<Entry> a = list_posix(directory()), b = list_zfa(directory(), true);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a.size() == static_cast<size_t>(kEntries) && a == b;
}

void BM_List_opendir_readdir_fstatat(benchmark::State& state) {
  if (!same_listing()) {
    state.SkipWithError("the two listings differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(list_posix(directory()));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_List_opendir_readdir_fstatat)->Unit(benchmark::kMillisecond);

void BM_List_zfa_first(benchmark::State& state) {
  if (!same_listing()) {
    state.SkipWithError("the two listings differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(list_zfa(directory(), true));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_List_zfa_first)->Unit(benchmark::kMillisecond);

void BM_List_zfa_cached(benchmark::State& state) {
  if (!same_listing()) {
    state.SkipWithError("the two listings differ");
    return;
  }
  list_zfa(directory(), false);  // leaves the listing in the cache
  for (auto _ : state) benchmark::DoNotOptimize(list_zfa(directory(), false));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_List_zfa_cached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
