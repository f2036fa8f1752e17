// qrun: the stand-in CAD application of the demo installation and the
// launcher's tests. It reports what it was given, one item per line, and
// ends with the exit code it is told to:
//
//   qrun: arg[0] = /opt/zelvo/x86e_linux64/obj/qrun
//   qrun: arg[1] = /home/me/gear box.prt
//   qrun: cwd = /home/me
//   qrun: env ZEL_DIRECTORY = /opt/zelvo
//   qrun: env HND_STARTUP_URL is not set
//   qrun: parent = 4242 /opt/zelvo/bin/zelvo
//   qrun: exit code = 0
//
// Control bytes and '\' in a value are written as \xNN, so every value stays
// on its line and can be compared byte for byte.
//
// It reads:
//   QRUN_REPORT     append the report to this file instead of standard output
//   QRUN_SHOW       further variables to report, separated by ':'
//   QRUN_SLEEP      seconds to sleep before reporting the exit code
//   QRUN_GATE       a file to wait for, after the sleep, before reporting it
//   QRUN_EXIT_CODE  the exit code (0 when unset)
//
// A demo and test tool beside the installation, not part of the launcher.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string escaped(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7f || *p == '\\') {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", *p);
      out += code;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out;
}

void report_variable(FILE* out, const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    std::fprintf(out, "qrun: env %s is not set\n", name.c_str());
  } else {
    std::fprintf(out, "qrun: env %s = %s\n", name.c_str(), escaped(value).c_str());
  }
}

std::string parent_program(pid_t parent) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(parent));
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return "(unknown)";
  target[n] = 0;
  return escaped(target);
}

int number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == 0) return fallback;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || value < INT_MIN || value > INT_MAX) return fallback;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  FILE* out = stdout;
  if (const char* file = std::getenv("QRUN_REPORT"); file != nullptr && *file != 0) {
    out = std::fopen(file, "ae");
    if (out == nullptr) {
      std::fprintf(stderr, "qrun: cannot write the report to %s: %s\n", file, std::strerror(errno));
      return 2;
    }
  }
  for (int i = 0; i < argc; ++i) std::fprintf(out, "qrun: arg[%d] = %s\n", i, escaped(argv[i]).c_str());

  std::vector<char> cwd(PATH_MAX);
  std::fprintf(out, "qrun: cwd = %s\n", getcwd(cwd.data(), cwd.size()) != nullptr ? escaped(cwd.data()).c_str() : "(unknown)");

  std::vector<std::string> names = {"ZEL_MACHINE_TYPE", "ZEL_DIRECTORY", "ZORVAPP_DIRECTORY", "ZORV_COMMON_FILES",
                                    "HND_STARTUP_URL"};
  if (const char* more = std::getenv("QRUN_SHOW")) {
    std::string list = more;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& name : names) report_variable(out, name);

  const pid_t parent = getppid();
  std::fprintf(out, "qrun: parent = %d %s\n", static_cast<int>(parent), parent_program(parent).c_str());
  std::fflush(out);

  const int seconds = number("QRUN_SLEEP", 0);
  if (seconds > 0) sleep(static_cast<unsigned>(seconds));
  // Whoever watches it decides when it ends.
  if (const char* gate = std::getenv("QRUN_GATE"); gate != nullptr && *gate != 0) {
    while (access(gate, F_OK) != 0) usleep(10000);
  }

  const int code = number("QRUN_EXIT_CODE", 0);
  std::fprintf(out, "qrun: exit code = %d\n", code);
  if (out != stdout) std::fclose(out);
  return code;
}
