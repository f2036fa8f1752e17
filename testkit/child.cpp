// Other programs started by tests, through platform's processes and pipes.
#include "testkit/child.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "plat/env_block.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/text.h"

#ifndef ZV_BUILD_DIR
#error "ZV_BUILD_DIR names the build tree"
#endif

namespace zvt {

namespace {

using Clock = std::chrono::steady_clock;

// Our environment with the changes applied ("NAME=value" sets, "NAME"
// unsets; the last change of a name wins), as a block for CreateProcessA:
// "name=value" texts each ending in a zero, then one more zero.
std::string environment_with(const std::vector<std::string>& changes) {
  std::map<std::string, std::optional<std::string>> vars;
  if (LPSTR block = GetEnvironmentStringsA(); block != nullptr) {
    for (const char* p = block; *p != 0; p += std::strlen(p) + 1) {
      const std::string text(p);
      const size_t eq = text.find('=');
      if (eq != std::string::npos) vars[text.substr(0, eq)] = text.substr(eq + 1);
    }
    FreeEnvironmentStringsA(block);
  }
  for (const std::string& c : changes) {
    const size_t eq = c.find('=');
    vars[c.substr(0, eq)] = eq == std::string::npos ? std::nullopt : std::optional<std::string>(c.substr(eq + 1));
  }
  std::string out;
  for (const auto& [name, value] : vars)
    if (value) out.append(name).append(1, '=').append(*value).append(1, '\0');
  out.append(1, '\0');
  return out;
}

void close_all(std::initializer_list<HANDLE> handles) {
  for (HANDLE h : handles)
    if (h != nullptr) CloseHandle(h);
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env_changes,
                      std::string_view stdin_text, int timeout_ms) {
  ChildResult result{-1, {}, {}};
  if (argv.empty()) {
    result.err = "no program to run";
    return result;
  }
  const std::vector<std::string>& args = argv;
  std::string environment;
  if (!env_changes.empty()) environment = environment_with(env_changes);
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(plat::name_to_utf16(a));
  std::u16string line = plat::join_command_line(wide);

  HANDLE in_r = nullptr, in_w = nullptr, out_r = nullptr, out_w = nullptr, err_r = nullptr, err_w = nullptr;
  if (!CreatePipe(&in_r, &in_w, nullptr, 0) || !CreatePipe(&out_r, &out_w, nullptr, 0) ||
      !CreatePipe(&err_r, &err_w, nullptr, 0)) {
    result.err = "no pipe: " + plat::error_text(GetLastError());
    close_all({in_r, in_w, out_r, out_w, err_r, err_w});
    return result;
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_r;
  si.hStdOutput = out_w;
  si.hStdError = err_w;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                     environment.empty() ? nullptr : environment.data(), nullptr, &si, &pi);
  const DWORD start_error = GetLastError();
  close_all({in_r, out_w, err_w});  // the child holds its own ends
  if (!started) {
    result.err = "cannot start " + args[0] + ": " + plat::error_text(start_error);
    close_all({in_w, out_r, err_r});
    return result;
  }
  CloseHandle(pi.hThread);

  // The input goes in from a thread of its own, so that a child that writes
  // much before it reads cannot stall on us; a child that ends early breaks
  // the pipe and the writer stops.
  std::thread feeder([in_w, text = std::string(stdin_text)] {
    DWORD written = 0;
    if (!text.empty()) WriteFile(in_w, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(in_w);
  });

  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false, ended = false;
  HANDLE readers[2] = {out_r, err_r};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    HANDLE waits[3];
    std::string* to[2];
    DWORD n = 0;
    for (int i = 0; i < 2; ++i) {
      if (readers[i] == nullptr) continue;
      to[n] = sinks[i];
      waits[n++] = readers[i];
    }
    const DWORD pipes = n;
    if (!ended) waits[n++] = pi.hProcess;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const DWORD r = WaitForMultipleObjects(n, waits, FALSE, left > 0 ? static_cast<DWORD>(left) : 0);
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) {
      if (ended) break;  // grandchildren hold the outputs: stop reading
      timed_out = true;
      TerminateProcess(pi.hProcess, 137);
      ended = true;
      deadline = Clock::now() + std::chrono::seconds(2);
      continue;
    }
    const DWORD index = r - WAIT_OBJECT_0;
    if (index >= pipes) {  // the child ended: give its outputs a moment more
      ended = true;
      deadline = std::min(deadline, Clock::now() + std::chrono::seconds(2));
      continue;
    }
    char buf[65536];
    DWORD got = 0;
    if (ReadFile(waits[index], buf, sizeof buf, &got, nullptr) && got > 0) {
      to[index]->append(buf, got);
      continue;
    }
    for (HANDLE& h : readers) {
      if (h != waits[index]) continue;
      CloseHandle(h);
      h = nullptr;
      --open;
    }
  }
  close_all({readers[0], readers[1]});
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  feeder.join();
  result.exit_code = timed_out ? -2 : static_cast<int>(code);
  return result;
}

std::string build_path(std::string_view rel) { return std::string(ZV_BUILD_DIR) + '/' + std::string(rel); }

std::string self_exe() {
  WCHAR name[4096];
  DWORD size = sizeof name / sizeof name[0];
  std::string bytes;
  if (!QueryFullProcessImageNameW(GetCurrentProcess(), 0, name, &size) ||
      !plat::name_to_bytes(std::u16string_view(name, size), bytes))
    return std::string();
  return bytes;
}

std::string shell_output(const std::string& command) {
  return run_child({"/bin/sh", "-c", command}).out;
}

std::string shell_line(const std::string& command) {
  std::string out = shell_output(command);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace zvt
