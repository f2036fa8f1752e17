// Detached background commands: the safe command line and the two starts.
#include "fileaccess/zelbackground.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/runmode.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "plat/console.h"
#include "plat/process.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr size_t kCommandLimit = 2048;

char* copy_to_getmem(const std::string& text) {
  char* out = static_cast<char*>(getmem_null(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// ---- the format, taken apart ------------------------------------------------

// A piece of the formatted command: the format's own text (numbers
// formatted in place count as such) or a string value from outside.
struct Segment {
  bool value;
  std::string text;
};

// Splits the format into segments, fetching each argument by its
// conversion's type. False for a conversion we do not take (%n, unknown
// letters, a format cut short) or a result beyond the command limit.
bool take_apart(const char* format, va_list args, std::vector<Segment>& out) {
  size_t total = 0;
  auto literal = [&](const std::string& text) {
    total += text.size();
    if (!out.empty() && !out.back().value)
      out.back().text += text;
    else
      out.push_back({false, text});
  };
  const char* p = format;
  while (*p != 0) {
    if (*p != '%') {
      const char* start = p;
      while (*p != 0 && *p != '%') ++p;
      literal(std::string(start, p));
      continue;
    }
    std::string conversion = "%";
    ++p;
    if (*p == '%') {
      literal("%");
      ++p;
      continue;
    }
    while (*p != 0 && std::strchr("-+ #0'", *p) != nullptr) conversion += *p++;
    for (int part = 0; part < 2; ++part) {  // width, then precision
      if (part == 1) {
        if (*p != '.') break;
        conversion += *p++;
      }
      if (*p == '*') {
        conversion += std::to_string(va_arg(args, int));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') conversion += *p++;
      }
    }
    int longs = 0;
    bool size_t_arg = false;
    bool shorts = false;
    for (;;) {
      if (*p == 'l') ++longs;
      else if (*p == 'z' || *p == 'j' || *p == 't') size_t_arg = true;
      else if (*p == 'h') shorts = true;
      else break;
      conversion += *p++;
    }
    const char conv = *p;
    if (conv == 0) return false;
    conversion += *p++;
    char buffer[kCommandLimit];
    int n = -1;
    bool is_value = false;
    switch (conv) {
      case 'd':
      case 'i':
        if (size_t_arg || longs > 0) n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, long long));
        else n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (size_t_arg || longs > 0)
          n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, unsigned long long));
        else
          n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, unsigned));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        if (shorts || size_t_arg) return false;
        n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, double));
        break;
      case 'p':
        n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, void*));
        break;
      case 'c':
        // A character may be any byte: it travels as a value.
        n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, int));
        is_value = true;
        break;
      case 's':
        if (longs > 0 || shorts || size_t_arg) return false;
        n = btk_snprintf(buffer, sizeof buffer, conversion.c_str(), va_arg(args, const char*));
        is_value = true;
        break;
      default:
        return false;
    }
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
    if (is_value) {
      total += static_cast<size_t>(n);
      out.push_back({true, std::string(buffer, static_cast<size_t>(n))});
    } else {
      literal(std::string(buffer, static_cast<size_t>(n)));
    }
  }
  return total < kCommandLimit;
}

// The program path at the start of the format's own text is made safe, as
// for any command line (the rest of the command is not looked at).
void quote_leading_text(std::vector<Segment>& segments) {
  if (segments.empty() || segments.front().value) return;
  for (const Segment& s : segments)
    if (!s.value && s.text.find('"') != std::string::npos) return;
  char* safe = nullptr;
  if (zel_quote_command(segments.front().text.c_str(), &safe) != 0) return;
  segments.front().text = safe;
  freemem(safe);
}

// The shell text: the format's own text, and a reference to a positional
// parameter for every value, written so that the shell expands it as one
// word wherever the format put it.
std::string shell_text(const std::vector<Segment>& segments, std::vector<std::string>& values) {
  enum Quote { kNone, kSingle, kDouble } quote = kNone;
  bool escaped = false;
  std::string out;
  for (const Segment& s : segments) {
    if (!s.value) {
      for (char c : s.text) {
        out += c;
        if (escaped) {
          escaped = false;
        } else if (quote == kSingle) {
          if (c == '\'') quote = kNone;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          quote = quote == kDouble ? kNone : kDouble;
        } else if (c == '\'' && quote == kNone) {
          quote = kSingle;
        }
      }
      continue;
    }
    values.push_back(s.text);
    const std::string ref = "${" + std::to_string(values.size()) + "}";
    if (escaped) {
      // A backslash just before: let it escape nothing that matters.
      out += "\"\"";
      escaped = false;
    }
    if (quote == kSingle)
      out += "'\"" + ref + "\"'";
    else if (quote == kDouble)
      out += ref;
    else
      out += "\"" + ref + "\"";
  }
  return out;
}

// The direct form's arguments: the format's own text split by the Windows
// rules, each value taken into the argument where it stands as it is.
std::vector<std::string> direct_arguments(const std::vector<Segment>& segments) {
  std::vector<std::string> args;
  std::string current;
  bool have = false;      // an argument is under way
  bool in_quotes = false;
  size_t backslashes = 0;  // pending, not yet known to be literal
  auto flush_backslashes = [&] {
    current.append(backslashes, '\\');
    backslashes = 0;
  };
  for (const Segment& s : segments) {
    if (s.value) {
      flush_backslashes();
      current += s.text;
      have = true;
      continue;
    }
    for (char c : s.text) {
      const bool first = args.empty();
      if (c == '\\' && !first) {
        ++backslashes;
        have = true;
        continue;
      }
      if (c == '"') {
        if (!first && backslashes > 0) {
          current.append(backslashes / 2, '\\');
          const bool literal = backslashes % 2 == 1;
          backslashes = 0;
          if (literal) {
            current += '"';
            have = true;
            continue;
          }
        }
        have = true;
        in_quotes = !in_quotes;
        continue;
      }
      flush_backslashes();
      if ((c == ' ' || c == '\t') && !in_quotes) {
        if (have) args.push_back(current);
        current.clear();
        have = false;
        continue;
      }
      current += c;
      have = true;
    }
  }
  flush_backslashes();
  if (have) args.push_back(current);
  return args;
}

std::string windows_line(const std::vector<std::string>& args) {
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(plat::name_to_utf16(a));
  std::string line;
  plat::name_to_bytes(plat::join_command_line(wide), line);
  return line;
}

int start(const std::string& line, bool through_shell, bool in_temp_dir) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // No console to make here: the shell writes to ours; the direct form
  // writes nowhere, and both read nothing.
  if (through_shell) {
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (startup.hStdOutput == INVALID_HANDLE_VALUE || startup.hStdError == INVALID_HANDLE_VALUE) return 0;
  }
  std::string directory;
  if (in_temp_dir) {
    const char* tmp = btk_getenv("TMP");
    if (tmp != nullptr && tmp[0] != 0) {
      Zfa* dir = zfa_new_from_dir_name(tmp);
      if (dir != nullptr && zfa_access(dir, 2) == 1) directory = tmp;
      if (dir != nullptr) zfa_free_zel_file(&dir);
    }
  }
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back(0);
  PROCESS_INFORMATION info{};
  BOOL ok = btk_CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, through_shell ? TRUE : FALSE,
                               DETACHED_PROCESS, nullptr, directory.empty() ? nullptr : directory.c_str(),
                               &startup, &info);
  if (!ok) return 0;
  btk_CloseHandle(info.hThread);
  btk_CloseHandle(info.hProcess);
  return 1;
}

int shell_start(const std::string& text, const std::vector<std::string>& values) {
  std::vector<std::string> args = {"/bin/sh", "-c", text, "sh"};
  args.insert(args.end(), values.begin(), values.end());
  return start(windows_line(args), true, false);
}

int formatted_start(const char* name, bool through_shell, const char* format, va_list args) {
  std::vector<Segment> segments;
  if (format == nullptr || !take_apart(format, args, segments)) {
    zel_fatal_error_report(name, "bad format %s", format != nullptr ? format : "(null)");
    return 0;
  }
  quote_leading_text(segments);
  if (through_shell) {
    std::vector<std::string> values;
    const std::string text = shell_text(segments, values);
    return shell_start(text, values);
  }
  std::vector<std::string> argv = direct_arguments(segments);
  if (argv.empty()) return 0;
  return start(windows_line(argv), false, true);
}

}  // namespace

int zel_quote_path(const char* path, char** out) {
  if (out == nullptr || path == nullptr) return 2;
  std::string text = path;
  if (text.find('"') == std::string::npos && text.find(' ') != std::string::npos) text = "\"" + text + "\"";
  *out = copy_to_getmem(text);
  return *out != nullptr ? 0 : 2;
}

bool zel_is_runnable_file(const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  Zfa* z = zfa_new_from_name(path);
  if (z == nullptr) return false;
  bool runnable = false;
  if (!zfa_is_dir_object(z)) {
    zfa_put_obj_type(z, ZFA_TYPE_UNKNOWN);
    runnable = zfa_access(z, 1) == 1;
  }
  zfa_free_zel_file(&z);
  return runnable;
}

int zel_quote_command(const char* command, char** out) {
  if (command == nullptr || out == nullptr) return 2;
  const std::string text = command;
  if (text.find(' ') == std::string::npos || text.find('"') != std::string::npos) {
    *out = copy_to_getmem(text);
    return *out != nullptr ? 0 : 2;
  }
  auto quoted_then = [&](const std::string& program, const char* rest) {
    char* quoted = nullptr;
    if (zel_quote_path(program.c_str(), &quoted) != 0) return 2;
    std::string line = quoted;
    freemem(quoted);
    if (rest != nullptr) line += std::string(" ") + rest;
    *out = copy_to_getmem(line);
    return *out != nullptr ? 0 : 2;
  };
  for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', blank + 1)) {
    const std::string candidate = text.substr(0, blank);
    if (zel_is_runnable_file(candidate.c_str())) return quoted_then(candidate, text.c_str() + blank + 1);
  }
  if (zel_is_runnable_file(text.c_str())) return quoted_then(text, nullptr);
  *out = copy_to_getmem(text);
  return *out != nullptr ? 0 : 2;
}

int zel_exec_background(const char* command, bool through_shell, bool in_temp_dir) {
  if (command == nullptr) return 0;
  char* safe = nullptr;
  if (zel_quote_command(command, &safe) != 0) return 0;
  const std::string line = safe;
  freemem(safe);
  if (through_shell) return shell_start(line, {});
  return start(line, false, in_temp_dir);
}

int zel_exec_background_shell(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = formatted_start("zel_exec_background_shell", true, format, args);
  va_end(args);
  return r;
}

int zel_start_background_process(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = formatted_start("zel_start_background_process", false, format, args);
  va_end(args);
  return r;
}
