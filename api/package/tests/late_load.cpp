// The API's library loaded late, as a plug-in or Python's ctypes loads it:
// threads run before the load, then each of them (and the main thread)
// calls entries through it. A library that asked for the program's own
// thread block (initial-exec thread-local storage) could fail to load here,
// or its threads' words could land in one another's.
//
//   zelapi_late_load LIBRARY
//
// Prints what each call returned; exit status 1 on any fault.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/module.h"
#include "zelapi/zelapi.h"

namespace {

constexpr int kThreads = 4;

struct Entries {
  decltype(&zelapi_version) version = nullptr;
  decltype(&ZelMdlNameGet) name_get = nullptr;
};

// One thread's calls: the version, a null buffer refused before anything is
// sent, and a call that no session answers.
bool calls(const Entries& e, const char* who) {
  ZelWchar name[32];
  const int version = e.version();
  const int refused = e.name_get(ZelMdl{}, nullptr);
  const int unanswered = e.name_get(ZelMdl{}, name);
  std::printf("%s: version %d, null buffer %d, no session %d\n", who, version, refused, unanswered);
  return version == ZELAPI_HEADER_VERSION && refused == ZEL_TK_BAD_INPUTS && unanswered == ZEL_TK_COMM_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelapi_late_load LIBRARY\n");
    return 2;
  }
  std::mutex lock;
  std::condition_variable changed;
  bool loaded = false;
  int running = 0;
  Entries entries;
  std::vector<char> ok(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::unique_lock<std::mutex> g(lock);
      ++running;
      changed.notify_all();
      changed.wait(g, [&] { return loaded; });
      // The call path is single-threaded: one thread at a time.
      char who[24];
      std::snprintf(who, sizeof who, "thread %d", i + 1);
      ok[i] = entries.version != nullptr && calls(entries, who);
    });
  }
  {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return running == kThreads; });
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::printf("the library did not load (error %lu)\n", static_cast<unsigned long>(GetLastError()));
  } else {
    entries.version = reinterpret_cast<decltype(&zelapi_version)>(GetProcAddress(library, "zelapi_version"));
    entries.name_get = reinterpret_cast<decltype(&ZelMdlNameGet)>(GetProcAddress(library, "ZelMdlNameGet"));
  }
  {
    std::lock_guard<std::mutex> g(lock);
    loaded = true;
  }
  changed.notify_all();
  for (auto& t : threads) t.join();
  bool all = library != nullptr && entries.version != nullptr && entries.name_get != nullptr;
  for (char o : ok) all = all && o;
  all = all && calls(entries, "main thread");
  std::printf("%s\n", all ? "every call answered" : "fault");
  return all ? 0 : 1;
}
