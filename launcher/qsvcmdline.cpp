// The launcher's command line: its own location, the installation
// directories, and the sorting of the arguments.
#include "launcher/qsvcmdline.h"

#include <cstring>
#include <string>

#include "baselib/procutil.h"
#include "launcher/qsvlog.h"
#include "launcher/qsvlogerr.h"
#include "plat/module.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "qsv_env.h"

bool qsvRestartAware = false;
bool qsvRestarted = false;

namespace {

btkString upper_extension(const btkFSEntry& entry) { return entry.GetExtension().Uppered(); }

// The launcher's file as argument 0 names it: as it is when absolute, else
// relative to the current directory, where it must exist.
btkFSEntry named_file(const char* argument) {
  if (argument == nullptr || argument[0] == 0) return btkFSEntry();
  btkFSEntry self(argument);
  if (self.IsAbsolute()) return self;
  // Without a directory the argument is its file name already; either way
  // it is taken relative to the current directory.
  btkFSEntry current;
  if (current.SetToCurrentDirectory()) self = btkFSEntry::MakeChild(current, argument);
  if (!self.IsAbsolute() || !self.Exists()) return btkFSEntry();
  return self;
}

// The file of the running program, with every link on its way resolved;
// empty when the system cannot tell or the file is gone.
btkFSEntry running_image() {
  std::u16string path(static_cast<size_t>(BTK_PATH_MAX_UNITS) + 1, u'\0');
  const DWORD units = static_cast<DWORD>(path.size());
  const DWORD got = GetModuleFileNameW(nullptr, path.data(), units);
  if (got == 0 || got >= units) return btkFSEntry();  // a cut name is no name
  path.resize(got);
  btkFSEntry image{btkWString(path.c_str())};
  if (!image.IsAbsolute() || !image.IsFile()) return btkFSEntry();
  return image;
}

// The launcher's own file; empty when it cannot be located. A program
// found through PATH gets its bare name as argument 0, and one started
// through a link gets the link: neither says where the launcher lies, so
// argument 0 counts only when it has a directory and names a file that is
// not a link. Otherwise the running image tells, and only when it cannot
// does argument 0 decide as it stands.
btkFSEntry own_file(const char* argument) {
  btkFSEntry named = named_file(argument);
  const bool has_directory = argument != nullptr && std::strchr(argument, '/') != nullptr;
  if (has_directory && !named.IsEmpty() && named.IsFile() && !named.IsLink()) return named;
  btkFSEntry image = running_image();
  return image.IsEmpty() ? named : image;
}

}  // namespace

int qsvParseCommandLine(int argc, char** argv, qsvCommandLine& out) {
  out.wait = 0;
  out.hndFile = btkFSEntry();
  out.acfFile = btkFSEntry();
  out.objFile = btkFSEntry();
  out.url = "";

  if (argc > 0) {
    qsvLog() << "argc = " << argc;
    for (int i = 0; i < argc; ++i) {
      qsvLog() << "argv[" << i << "] = " << argv[i];
      if (i >= 1) {
        out.restartArgs += argv[i];
        out.restartArgs += " ";
      }
    }

    btkFSEntry self = own_file(argv[0]);
    if (self.IsEmpty()) return 0;
    if (self.GetName().Matches("*.*")) self = btkFSEntry(self.GetPathWithoutExtension());
    qsvLog() << "hovelmark path = " << self;
    out.applType = self.GetName().Lowered();

    const char* value = nullptr;
    const bool bin_dir_set = qsv_env_defined("QSV_BIN_DIR", &value);
    if (bin_dir_set) {
      btkFSEntry bin(value);
      if (!bin.IsEmpty() && bin.IsDirectory()) {
        qsvLog() << "Using QSV_BIN_DIR: " << value;
        out.binDir = bin;
      } else {
        qsvLogError() << "Invalid QSV_BIN_DIR value: " << value;
        out.binDir = btkFSEntry();
      }
    } else {
      out.binDir = self.GetParent();
    }
    qsvLog() << "Bin = " << out.binDir;

    if (bin_dir_set && qsv_env_defined("ZEL_DIRECTORY", &value)) {
      qsvLog() << "Set Lp = ZEL_DIRECTORY = " << value;
      out.loadPoint = btkFSEntry(value);
    } else {
      out.loadPoint = out.binDir.GetParent();
    }

    const bool open_with = qsv_env_defined("ZORV_OPENWITH_FILE_PATH");
    for (int i = 1; i < argc; ++i) {
      const char* arg = argv[i];
      btkFSEntry entry(arg);
      const btkString lowered = btkString(arg).Lowered();
      if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "-help") == 0) {
        qsvUsage(argv[0]);
        btk_exit(0);
      }
      if (out.hndFile.IsEmpty() && upper_extension(entry) == "HND") {
        if (entry.IsFile()) out.hndFile = entry;
        continue;
      }
      if (out.acfFile.IsEmpty() && upper_extension(entry) == "KCF") {
        btkFSEntry kcf = qsvMakeAbsolute(arg, true);
        if (kcf.IsFile()) out.acfFile = kcf;
        continue;
      }
      if (out.objFile.IsEmpty() && entry.IsFile() && !(upper_extension(entry) == "TXT")) {
        out.objFile = entry;
        qsvAppendArgument(out.passedOn, arg);
        continue;
      }
      if (lowered == "-v" || lowered == "zel_wait") {
        out.wait = 1;
        qsvRestartAware = false;
        continue;
      }
      if (out.url.IsEmpty() && lowered == "-url" && i + 1 < argc) {
        out.url = argv[++i];
        continue;
      }
      if (lowered == "-restart") {
        // Without a directory after it there is nothing to return to: the
        // option is dropped.
        if (i + 1 < argc) {
          qsvRestarted = true;
          btk_chdir(argv[++i]);
        }
        continue;
      }
      if (lowered == "-batch_mode") {
        qsvRestartAware = false;
        qsvAppendArgument(out.passedOn, arg);
        continue;
      }
      if (open_with && lowered.StartsWith("http")) continue;
      qsvAppendArgument(out.passedOn, arg);
    }

    btkFSEntry open_with_file;
    if (qsvGetOpenWithFile(open_with_file) && open_with_file.IsFile()) {
      if (qsvOpenWithIsHnd()) {
        if (out.hndFile.IsEmpty()) out.hndFile = open_with_file;
      } else {
        const char* path = nullptr;
        qsv_env_defined("ZORV_OPENWITH_FILE_PATH", &path);
        qsvAppendArgument(out.passedOn, path);
      }
    }
  }

  if (qsv_env_defined("R_QRUN_WAIT")) {
    out.wait = 1;
    qsvRestartAware = false;
  }
  return 1;
}

void qsvUsage(const char* program) {
  btk_fprintf(btk_stdout(), "%s%s%s%s%s%s\n%s\n", "Usage: ", program != nullptr ? program : "",
              " [-h] [-help] [path to .hnd file] ", "[full path to .kcf file] [path to CAD object file] ",
              "[-v Or zel_wait] ", "[zero or more application specific agrs]",
              "Please note that order of optional files matter");
}

void qsvAppendArgument(qsvArguments& arguments, const char* argument) {
  if (argument == nullptr || argument[0] == 0) return;
  if (!arguments.text.IsEmpty()) arguments.text += " ";
  if (std::strchr(argument, ' ') != nullptr) {
    arguments.text += "\"";
    arguments.text += argument;
    arguments.text += "\"";
  } else {
    arguments.text += argument;
  }
  arguments.list.Append(btkString(argument));
}

btkFSEntry qsvMakeAbsolute(const char* path, bool keep_relative) {
  btkFSEntry entry(path);
  if (path == nullptr || path[0] == 0 || entry.IsAbsolute()) return entry;
  if (path[0] == '~') {
    btkFSEntry home;
    if (!btk_home_dir(&home) || home.IsEmpty()) return entry;
    const char* rest = path + 1;
    while (*rest == '/') ++rest;
    return *rest != 0 ? btkFSEntry::MakeChild(home, rest) : home;
  }
  btkFSEntry directory;
  if (!directory.SetToCurrentDirectory()) return entry;
  const char* rest = path;
  int consumed = 0;
  for (;;) {
    if (rest[0] == '.' && (rest[1] == '/' || rest[1] == 0)) {
      rest += 1;
    } else if (rest[0] == '.' && rest[1] == '.' && (rest[2] == '/' || rest[2] == 0)) {
      directory = directory.GetParent();
      rest += 2;
    } else {
      break;
    }
    ++consumed;
    while (*rest == '/') ++rest;
  }
  if (consumed == 0 && keep_relative) return entry;
  return *rest != 0 ? btkFSEntry::MakeChild(directory, rest) : directory;
}

bool qsvGetOpenWithFile(btkFSEntry& entry) {
  const char* value = nullptr;
  if (!qsv_env_defined("ZORV_OPENWITH_FILE_PATH", &value)) return false;
  entry = btkFSEntry(value);
  return true;
}

bool qsvOpenWithIsHnd() { return qsv_env_defined("ZORV_OPENWITH_IS_HND_FORMAT"); }
