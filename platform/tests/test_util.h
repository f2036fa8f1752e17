// Helpers of the platform tests: outside programs as judges.
#pragma once

#include <cstdio>
#include <string>

// Output of a shell command (the test's own fixed text), "" when it cannot run.
inline std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline bool have_program(const std::string& name) {
  return !run_capture("command -v " + name + " 2>/dev/null").empty();
}
