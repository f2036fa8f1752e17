// The command runner: the launcher's line of a command, the interpreter
// script, the start and the wait.
#include "launcher/acf_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "baselib/btkfsentry.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "launcher/qsvlog.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"

namespace {

constexpr int kForever = 2147483647;  // seconds: a wait without limit

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void rebuild_text(qsvExpansion& e) {
  e.text = "";
  for (int i = 0; i < e.pieces.Count(); ++i) e.text += e.pieces[i].text;
}

// Drops trailing blanks across the pieces.
void trim_right(qsvExpansion& e) {
  while (e.pieces.Count() > 0) {
    qsvExpandPiece& last = e.pieces[e.pieces.Count() - 1];
    std::string text = last.text.Text();
    while (!text.empty() && blank(text.back())) text.pop_back();
    if (!text.empty()) {
      last.text = text.c_str();
      return;
    }
    e.pieces.RemoveAt(e.pieces.Count() - 1);
  }
}

// A text ending in a single '&' asks not to be waited for. The '&' goes
// from the pieces: the launcher leaves the process running itself, since
// the shell's backgrounding would end the process the launcher watches.
bool strip_background(qsvExpansion& e) {
  std::string text = e.text.Text();
  while (!text.empty() && blank(text.back())) text.pop_back();
  if (text.empty() || text.back() != '&' || (text.size() > 1 && text[text.size() - 2] == '&')) return false;
  trim_right(e);
  qsvExpandPiece& last = e.pieces[e.pieces.Count() - 1];
  std::string piece = last.text.Text();
  piece.pop_back();
  last.text = piece.c_str();
  if (piece.empty()) e.pieces.RemoveAt(e.pieces.Count() - 1);
  trim_right(e);
  rebuild_text(e);
  return true;
}

// The command without one leading and one trailing double quote.
btkString unquoted(const btkString& command) {
  std::string text = command.Text();
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return btkString(text.c_str());
}

// The program of a line: between its leading double quote and the next,
// else up to the first blank, else the whole line.
btkString program_of(const btkString& line) {
  const char* text = line.Text();
  if (text[0] == '"') {
    const char* end = std::strchr(text + 1, '"');
    return end != nullptr ? btkString(text + 1, static_cast<int>(end - text - 1)) : btkString(text + 1);
  }
  const char* end = std::strchr(text, ' ');
  return end != nullptr ? btkString(text, static_cast<int>(end - text)) : line;
}

bool exists(const btkString& path) {
  if (path.IsEmpty()) return false;
  btkFSEntry entry(path);
  return !entry.IsEmpty() && entry.Exists();
}

std::string variable(int n) { return "zv_ref_" + std::to_string(n); }

}  // namespace

void qsvShellScript(const qsvExpansion& command, qsvShellCommand& out) {
  out.values.Clear();
  enum class Quote { none, single, twice };
  Quote quote = Quote::none;
  bool escape = false;  // a backslash waits for the character it escapes
  std::string body;
  auto add_value = [&](const std::string& value) {
    out.values.Append(btkString(value.c_str()));
    return variable(out.values.Count());
  };
  for (int i = 0; i < command.pieces.Count(); ++i) {
    const qsvExpandPiece& piece = command.pieces[i];
    const std::string text = piece.text.Text();
    if (!piece.value) {
      for (char c : text) {
        if (escape) {
          body += '\\';
          body += c;
          escape = false;
          continue;
        }
        if (c == '\\' && quote != Quote::single) {
          escape = true;
          continue;
        }
        if (quote == Quote::none && c == '\'') quote = Quote::single;
        else if (quote == Quote::none && c == '"') quote = Quote::twice;
        else if (quote == Quote::single && c == '\'') quote = Quote::none;
        else if (quote == Quote::twice && c == '"') quote = Quote::none;
        body += c;
      }
      continue;
    }
    // An empty value adds nothing, as its text would not.
    if (text.empty()) continue;
    if (quote == Quote::single) {
      body += "'\"${" + add_value(text) + "}\"'";
    } else if (quote == Quote::twice) {
      // A waiting backslash would have escaped the value's first character
      // only where that one is special inside double quotes.
      if (escape && std::strchr("$`\"\\\n", text[0]) == nullptr) body += "\\\\";
      escape = false;
      body += "${" + add_value(text) + "}";
    } else {
      // Outside quotes the value splits into words at blanks, tabs and line
      // feeds, as the text itself would; each word is one quoted variable.
      // A waiting backslash makes the first character part of a word.
      size_t at = 0;
      bool first_literal = escape;
      escape = false;
      while (at < text.size()) {
        if (!(first_literal && at == 0) && blank(text[at])) {
          while (at < text.size() && blank(text[at])) ++at;
          body += ' ';
          continue;
        }
        size_t end = at + 1;
        while (end < text.size() && !blank(text[end])) ++end;
        body += "\"${" + add_value(text.substr(at, end - at)) + "}\"";
        at = end;
      }
    }
  }
  if (escape) body += '\\';

  std::string prefix;
  const int n = out.values.Count();
  for (int k = 1; k <= n; ++k) prefix += variable(k) + "=${" + std::to_string(k) + "}; ";
  if (n > 0) prefix += "shift " + std::to_string(n) + "; ";
  out.script = (prefix + body).c_str();
}

btkProcess& qsvCadProcess() {
  static btkProcess process;
  return process;
}

int qsvRunCommand(const qsvExpansion& expanded, const qsvArguments& arguments, bool last, int wait,
                  int& process_id) {
  const btkString path = unquoted(expanded.text);
  if (!exists(path)) qsvLog() << path << " DOESN'T SEEM TO EXIST!!";

  qsvExpansion command = expanded;
  const bool background = strip_background(command);
  btkString line = command.text + " " + arguments.text;

  const btkString program = program_of(line);
  if (!exists(program)) {
    qsvLog() << program << " DOESN'T SEEM TO EXIST!!";
    return 1;
  }

  const bool cad = line.Matches(QSV_CAD_PATTERN);
  btkClassXArray<btkString> own;  // the launcher's own arguments, after the passed-on ones
  if (qsvRestartAware) {
    if (cad) {
      const DWORD id = btk_process_id();
      if (id != 0) {
        const btkString text = btkString::FromInt(static_cast<int>(id));
        line += " -ppid ";
        line += text;
        own.Append("-ppid");
        own.Append(text);
      }
      if (qsvRestarted) {
        line += " -restart";
        own.Append("-restart");
      }
    } else if (last) {
      qsvRestartAware = false;  // no CAD application to wait for
    }
  }
  const bool waits = wait != 0 && !background;
  if (!waits) line += " &";
  qsvLog();
  qsvLog() << "CmdLine: [" << line << "]";

  qsvShellCommand shell;
  qsvShellScript(command, shell);
  std::vector<const char*> args;
  for (int i = 0; i < shell.values.Count(); ++i) args.push_back(shell.values[i].Text());
  for (int i = 0; i < arguments.list.Count(); ++i) args.push_back(arguments.list[i].Text());
  for (int i = 0; i < own.Count(); ++i) args.push_back(own[i].Text());

  // The restart-aware wait of the main flow watches the CAD application
  // through the process object that started it.
  const bool keep = !waits && qsvRestartAware && cad;
  btkProcess started;
  btkProcess& process = keep ? qsvCadProcess() : started;
  if (!process.StartShellArgsDefault(shell.script.Text(), args.data(), static_cast<int>(args.size()), nullptr,
                                     BTK_PROC_HIDDEN | BTK_PROC_NEW_GROUP)) {
    qsvLog() << "ERROR: Unable to start the command: " << plat::error_text(GetLastError()).c_str();
    if (last) qsvRestartAware = false;
    if (!waits) return 0;
    // Waited for, a command that never ran ends as one whose exit code
    // cannot be read: never as a success.
    qsvLog() << "ExitCode = " << -1;
    if (last) btk_exit(-1);
    return 0;
  }
  if (!waits) {
    if (keep) process_id = static_cast<int>(process.ProcessId());
    return 1;
  }

  process.WaitTimeout(kForever, 0);
  int code = -1;
  if (!process.Wait(code)) {
    code = -1;
    btk_sleep_seconds(1);
    if (!process.Wait(code)) code = -1;
  }
  qsvLog() << "ExitCode = " << code;
  if (last) btk_exit(code);
  return 0;
}
