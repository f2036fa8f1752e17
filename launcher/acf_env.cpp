// The environment rules: reference expansion, ENV entries, the setter, the
// machine type and the common-files directory.
#include "launcher/acf_env.h"

#include <cstring>
#include <map>
#include <string>

#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "baselib/win32entry.h"
#include "launcher/acf_file.h"
#include "launcher/qsvlog.h"
#include "plat/env.h"
#include "plat/sysinfo.h"

namespace {

constexpr WORD kArchitectureX86 = 0;
constexpr char kCommonFilesLocation[] = "COMMON_FILES_LOCATION=";

void add_text(qsvExpansion& out, std::string& text) {
  if (text.empty()) return;
  qsvExpandPiece piece;
  piece.text = text.c_str();
  out.pieces.Append(piece);
  out.text += piece.text;
  text.clear();
}

// The variables the environment step sets, held here until the step ends
// and then set once each: the process environment keeps every value it
// replaces, so thousands of appends to one variable would keep every stage.
struct EnvBlock {
  bool active = false;
  std::map<std::string, std::string> values;
};

EnvBlock& env_block() {
  static EnvBlock block;
  return block;
}

// A variable as the environment step sees it: its own values first.
bool env_value(const char* name, const char** value) {
  const EnvBlock& block = env_block();
  if (block.active) {
    const auto found = block.values.find(name);
    if (found != block.values.end()) {
      if (value != nullptr) *value = found->second.c_str();
      return true;
    }
  }
  return btk_getenv_value(name, value);
}

bool env_defined(const char* name) { return env_value(name, nullptr); }

// The step's block for its duration; the process environment gets the
// values at its end, before any command is started.
class EnvStep {
 public:
  EnvStep() { env_block().active = true; }
  ~EnvStep() {
    EnvBlock& block = env_block();
    block.active = false;
    for (const auto& [name, value] : block.values) btk_setenv_string(name.c_str(), value.c_str());
    block.values.clear();
  }
  EnvStep(const EnvStep&) = delete;
  EnvStep& operator=(const EnvStep&) = delete;
};

// The value as logged: a long one by its two ends and its length, so that
// a log of many appends grows with what is appended.
constexpr size_t kLoggedEnd = 256;

btkString logged_value(const std::string& value) {
  if (value.size() <= 2 * kLoggedEnd + 64) return btkString(value.c_str());
  const std::string text = value.substr(0, kLoggedEnd) + " ... " + value.substr(value.size() - kLoggedEnd) + " (" +
                           std::to_string(value.size()) + " bytes)";
  return btkString(text.c_str());
}

}  // namespace

bool qsvExpandReferences(const char* text, qsvExpansion& out, size_t limit) {
  out.text = "";
  out.pieces.Clear();
  if (text == nullptr) return true;
  // The first undefined name of each form: "{$NAME}" is reported first.
  btkString missing_brace, missing_percent;
  bool brace_missing = false, percent_missing = false;
  std::string written;
  const char* p = text;
  while (*p != 0) {
    const char* name = nullptr;
    const char* close = nullptr;
    bool brace = false;
    if (p[0] == '{' && p[1] == '$') {
      close = std::strchr(p + 2, '}');
      name = p + 2;
      brace = true;
    } else if (p[0] == '%') {
      close = std::strchr(p + 1, '%');
      name = p + 1;
    }
    // A reference needs its closing character and a name; anything else is
    // written text (a lone '%' such as "50%" among it).
    if (close == nullptr || close == name) {
      written += *p++;
      if (static_cast<size_t>(out.text.Length()) + written.size() > limit) return false;
      continue;
    }
    add_text(out, written);
    qsvExpandPiece piece;
    piece.name = btkString(name, static_cast<int>(close - name));
    piece.value = true;
    const char* value = nullptr;
    if (env_value(piece.name.Text(), &value)) {
      piece.text = value;
    } else if (brace && !brace_missing) {
      brace_missing = true;
      missing_brace = piece.name;
    } else if (!brace && !percent_missing) {
      percent_missing = true;
      missing_percent = piece.name;
    }
    if (static_cast<size_t>(out.text.Length()) + static_cast<size_t>(piece.text.Length()) > limit) return false;
    out.text += piece.text;
    out.pieces.Append(piece);
    p = close + 1;  // the value is never scanned
  }
  add_text(out, written);
  if (brace_missing || percent_missing) {
    qsvLog() << "Failed to GetEnv " << (brace_missing ? missing_brace : missing_percent);
    return false;
  }
  return true;
}

bool qsvExpandReferences(const btkString& text, btkString& out) {
  qsvExpansion expansion;
  const bool ok = qsvExpandReferences(text.Text(), expansion);
  out = expansion.text;
  return ok;
}

bool qsvExpand(const btkString& entry, btkString& result, int& mode, bool no_operator) {
  if (no_operator) {
    mode = QSV_ENV_SET;
    return qsvExpandReferences(entry, result);
  }
  const char* text = entry.Text();
  const char* equal = std::strchr(text, '=');
  if (equal == nullptr || equal - text < 2) return false;
  const int p = static_cast<int>(equal - text);
  btkString name;
  switch (text[p - 1]) {
    case '+':
    case '-':
      mode = text[p - 1] == '+' ? QSV_ENV_APPEND : QSV_ENV_PREPEND;
      name = btkString(text, p - 1);
      break;
    case ':': {
      const int colon = static_cast<int>(std::strchr(text, ':') - text);
      if (colon == p - 1) return false;  // no condition between name and operator
      mode = std::strchr(text, '!') != nullptr ? QSV_ENV_IF_UNDEFINED : QSV_ENV_IF_DEFINED;
      // The negated form skips one character after the first ':', whatever
      // it is: the '!' where the entry is written as meant.
      const int from = colon + 1 + (mode == QSV_ENV_IF_UNDEFINED ? 1 : 0);
      const int to = p - 1;
      const btkString condition = from < to ? btkString(text + from, to - from) : btkString("");
      const bool is = env_defined(condition.Text());
      if (mode == QSV_ENV_IF_DEFINED) {
        if (!is) return false;
        qsvLog() << condition << " was defined continuing ";
      } else {
        if (is) return false;
        qsvLog() << condition << " was NOT defined continuing ";
      }
      mode = QSV_ENV_SET;
      name = btkString(text, colon);
      break;
    }
    default:
      mode = QSV_ENV_SET;
      name = btkString(text, p);
      break;
  }
  // A value longer than one variable may hold is not even built whole.
  qsvExpansion value;
  const bool ok = qsvExpandReferences(equal + 1, value, plat::environment_string_limit());
  result = name + "=" + value.text;
  return ok;
}

bool qsvSetEnv(int mode, const btkString& text, bool* refused) {
  if (refused != nullptr) *refused = false;
  const char* equal = std::strchr(text.Text(), '=');
  if (equal == nullptr) return false;
  const std::string name(text.Text(), static_cast<size_t>(equal - text.Text()));
  // Only the name: a value such as a directory /opt/cad__2024 is fine.
  if (name.find("__") != std::string::npos) return false;
  const char* value = equal + 1;
  const char* old = nullptr;
  const bool joined = mode != QSV_ENV_SET && env_value(name.c_str(), &old);
  const size_t old_length = joined ? std::strlen(old) : 0;
  const size_t length = joined ? old_length + std::strlen(QSV_LIST_SEPARATOR) + std::strlen(value) : std::strlen(value);
  // A variable the system would not start a child with is not set, nor is
  // one whose name is not text.
  auto refuse = [&] {
    if (refused != nullptr) *refused = true;
    return false;
  };
  if (name.size() + 1 + length + 1 > plat::environment_string_limit()) return refuse();
  EnvBlock& block = env_block();
  auto held = block.active ? block.values.find(name) : block.values.end();
  std::string next;
  if (held != block.values.end()) {
    // Joined in place: only what is added is copied.
    std::string& current = held->second;
    if (!joined) {
      current = value;
    } else if (mode == QSV_ENV_APPEND) {
      current.append(QSV_LIST_SEPARATOR).append(value);
    } else {
      current.insert(0, std::string(value) + QSV_LIST_SEPARATOR);
    }
    qsvLog() << "set " << name.c_str() << " = " << logged_value(current);
    return true;
  }
  if (!joined) {
    next = value;
  } else if (mode == QSV_ENV_APPEND) {
    next = std::string(old) + QSV_LIST_SEPARATOR + value;
  } else {
    next = std::string(value) + QSV_LIST_SEPARATOR + old;
  }
  // The first set of a name goes to the process environment, which judges
  // the name; later ones of the step stay in its block.
  if (!btk_setenv_string(name.c_str(), next.c_str())) return refuse();
  qsvLog() << "set " << name.c_str() << " = " << logged_value(next);
  if (block.active) block.values.emplace(name, std::move(next));
  return true;
}

void qsvGetMachineType(const btkFSEntry&, btkString& out) {
  out = "";
  // Forced: taken whole, however long.
  if (btk_getenv_string("FORCE_PMT", out)) return;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (btk_get_version_ex(&version) == 0 || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  // The platform reports the processor; there is no registry to ask and no
  // 32-bit build to fall back to on a 64-bit machine.
  if (info.u.s.wProcessorArchitecture == kArchitectureX86) {
    out = "i486_nt";
  } else if (info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
    out = ZEL_MACHINE_TYPE;
  }
}

bool qsvFindCommonFiles(const ACF_File& acf, btkFSEntry& out) {
  for (int i = 0; i < acf.env.Count(); ++i) {
    const btkString& entry = acf.env[i];
    if (!entry.StartsWith(kCommonFilesLocation)) continue;
    btkFSEntry directory =
        btkFSEntry::MakeChild(btkFSEntry(entry.Text() + sizeof kCommonFilesLocation - 1), acf.commonFiles);
    if (directory.Exists()) {
      out = directory;
      return true;
    }
  }
  btkFSEntry directory = btkFSEntry::MakeChild(btkFSEntry(acf.loadPoint).GetParent(), acf.commonFiles);
  qsvLog() << "CommonFilesDir test exists : " << directory;
  if (!directory.Exists()) return false;
  out = directory;
  return true;
}

void qsvApplyEnvironment(const ACF_File& acf, const btkString& load_point) {
  const EnvStep step;
  btkString machine_type;
  const bool common = !acf.commonFiles.IsEmpty();
  btkFSEntry common_dir;
  if (common) {
    qsvLog() << "Looking for ZorvCommon: [" << acf.commonFiles << "]";
    if (qsvFindCommonFiles(acf, common_dir)) {
      qsvLog() << "Found ZorvCommon: [" << common_dir << "]";
      qsvGetMachineType(common_dir, machine_type);
    }
  }
  if (machine_type.IsEmpty()) qsvGetMachineType(btkFSEntry(load_point), machine_type);
  qsvLog() << "PMT: [" << machine_type << "]";
  if (machine_type.IsEmpty()) {
    btk_getenv_string("ZEL_MACHINE_TYPE", machine_type);
    qsvLog() << "Get pmt from ZEL_MACHINE_TYPE: " << machine_type;
  }
  qsvSetEnv(QSV_ENV_SET, "ZEL_MACHINE_TYPE=" + machine_type);

  const bool directories = !env_defined("QSV_ALT_ROOT") && !load_point.IsEmpty();
  if (directories) {
    qsvSetEnv(QSV_ENV_SET, "ZEL_DIRECTORY=" + load_point);
    qsvSetEnv(QSV_ENV_SET, "ZORVAPP_DIRECTORY=" + load_point);
  }

  if (common) {
    qsvLog() << "Looking for ZorvCommon: [" << acf.commonFiles << "]";
    if (qsvFindCommonFiles(acf, common_dir)) {
      qsvLog() << "Found ZorvCommon: [" << common_dir << "]";
      qsvSetEnv(QSV_ENV_SET, btkString("ZORV_COMMON_FILES=") + common_dir.GetPath());
      if (directories) {
        btkString result;
        int mode = QSV_ENV_SET;
        if (qsvExpand("ZEL_DIRECTORY=%ZORV_COMMON_FILES%", result, mode, false)) qsvSetEnv(QSV_ENV_SET, result);
      }
    }
  }

  for (int i = 0; i < acf.env.Count(); ++i) {
    const btkString& entry = acf.env[i];
    btkString result;
    int mode = QSV_ENV_SET;
    bool refused = false;
    if (!qsvExpand(entry, result, mode, false) || (!result.IsEmpty() && !qsvSetEnv(mode, result, &refused) && refused))
      qsvLog() << "ERROR: Unable to evaluate " << entry;
  }
}
