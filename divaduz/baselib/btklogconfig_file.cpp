// The logging configuration file: where it is looked for, and how it is
// read into a file configuration line by line.
#include <cstring>
#include <new>

#include "baselib/btkfilestream.h"
#include "baselib/btkfsinfo.h"
#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/sysinfo.h"
#include "rtlcore/status.h"

namespace {

// Whether the entry can serve as the configuration file. The entry's own
// readability test looks at attributes only; a file whose permissions keep
// us out is not found either.
bool usable(btkFSEntry& entry) {
  if (!entry.Exists() || !entry.IsFile() || !entry.IsReadable()) return false;
  btkFileStream probe;
  return probe.OpenForRead(entry.NativeText(), nullptr);
}

// One entry is allocated and then overwritten by later finds. Nothing here clears it, so a search
// without a hit leaves the earlier find standing.
void remember(btkLogGlobals* state, const btkFSEntry& entry) {
  if (state->found_config == nullptr) {
    state->found_config = new btkFSEntry(entry);
    return;
  }
  *state->found_config = entry;
}

bool find_in(btkLogGlobals* state, const char* name, const char* directory) {
  btkString wanted = name != nullptr && *name != '\0' ? btkString(name) : state->config_name;
  btkFSEntry entry(wanted);
  if (entry.IsAbsolute() && entry.Exists()) {
    // An absolute name that exists decides alone.
    if (usable(entry)) remember(state, entry);
    // True also when this file is not usable but an earlier search has found one. The other
    // returns that test found_config behave the same way.
    return state->found_config != nullptr;
  }
  const char* slash = std::strrchr(wanted.Text(), '/');
  // Only the last part of the name is looked for, so "conf/log.cfg" is searched as "log.cfg" in
  // every place below. A name that ends in a slash leaves nothing, and the manager's own name is
  // used instead.
  btkString file(slash != nullptr ? slash + 1 : wanted.Text());
  if (file.IsEmpty()) file = state->config_name;

  btkFSEntry candidate;
  btkFSEntry place;
  // The places are tried in a fixed order: the current directory, the home directory, then the
  // given directory or the environment's. The first usable file wins.
  if (place.SetToCurrentDirectory()) {
    candidate = btkFSEntry::MakeChild(place, file);
    if (usable(candidate)) {
      remember(state, candidate);
      return true;
    }
  }
  btkFSEntry home;
  if (btk_home_dir(&home)) {
    candidate = btkFSEntry::MakeChild(home, file);
    if (usable(candidate)) {
      remember(state, candidate);
      return true;
    }
  }
  btkString root;
  // A given directory replaces ZEL_DIRECTORY altogether: the variable is not consulted even when
  // the file is missing there.
  if (directory != nullptr && *directory != '\0') {
    candidate = btkFSEntry::MakeChild(btkFSEntry(directory), file);
  } else if (btk_getenv_string("ZEL_DIRECTORY", root) && !root.IsEmpty()) {
    candidate = btkFSEntry::MakeChild(btkFSEntry::MakeChild(btkFSEntry(root), "text"), file);
  } else {
    return state->found_config != nullptr;
  }
  if (usable(candidate)) remember(state, candidate);
  return state->found_config != nullptr;
}

}  // namespace

// Takes no lock, unlike btk_log_find_config, so the caller must make sure that nobody else uses
// the state.
bool btk_log_find_config_at_start(btkLogGlobals* state, const char* name, const char* directory) {
  return find_in(state, name, directory);
}

bool btk_log_find_config(const char* name, const char* directory) {
  btkLogGlobals* state = btk_log_globals();
  // The remembered entry is read by the manager's loading under this lock.
  thrMutexLock lock(state->config_lock);
  return find_in(state, name, directory);
}

btkString btk_log_found_config() {
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->config_lock);
  // The path is returned as a string of its own, so the remembered entry may change once the lock
  // is gone.
  return state->found_config != nullptr ? state->found_config->GetPath() : btkString();
}

void btk_log_replace_level_words(btkString& line) {
  // "enable net DEBUG" becomes "enable net 3", which read_level can take as a number. No word
  // contains another, so their order does not matter.
  static const char* const kWords[][2] = {{"DISABLED", "-1"}, {"WARNING", "1"}, {"ERROR", "0"},
                                          {"INFO", "2"},      {"DEBUG", "3"},   {"TRACE", "4"}};
  for (const auto& word : kWords) line.Replace(word[0], word[1], 1, -1);
}

// ---- reading ----------------------------------------------------------------

int btkLogFileConfig::ReadLines(btkFileStream& in) {
  // Clearing first makes a reload drop the settings that have gone from the file.
  Clear();
  int status = BTK_E_OK;
  btkString line;
  for (in.GetLine(line, '\n'); !in.HasError(); in.GetLine(line, '\n')) {
    if (line.IsEmpty()) continue;
    const char* comment = std::strstr(line.Text(), "//");
    // The comment mark counts anywhere in the line, inside quotation marks too, so a value cannot
    // contain it.
    if (comment != nullptr) line.Assign(line.Text(), static_cast<int>(comment - line.Text()));
    if (line.IsEmpty()) continue;
    btk_log_replace_level_words(line);
    if (line.IsEmpty()) continue;
    const int result = SetFromLine(line.Text(), " \t");
    // A bad line does not stop the reading: the good ones still apply, and the last failure is
    // what the caller gets.
    if (result != BTK_E_OK) status = result;
  }
  return status;
}

int btkLogFileConfig::Load(const char* path) {
  if (path == nullptr) return BTK_E_INVALID_ARG;
  btkFSEntryInfo info(path);
  if (!info.Exists()) return BTK_E_NOT_FOUND;
  if (!info.IsFile()) return BTK_LOG_NOT_FILE;
  btkFileStream in;
  if (!in.OpenForRead(path, nullptr)) return BTK_LOG_UNREADABLE;
  const int status = ReadLines(in);
  // Stored even when some lines failed, so that HasChanged and Reload can still work with the
  // file.
  path_ = path;
  if (info.Refresh()) mtime_ = info.ModificationTime();
  return status;
}

bool btkLogFileConfig::HasChanged() {
  if (path_.IsEmpty()) return false;
  btkFSEntryInfo info(path_);
  // A file that is gone or unreadable counts as changed.
  if (!info.Exists() || !info.IsReadable() || !info.Refresh()) return true;
  return info.ModificationTime() != mtime_;
}

int btkLogFileConfig::Reload() {
  if (path_.IsEmpty()) return BTK_LOG_NO_RELOAD;
  btkFSEntry entry(path_);
  if (entry.Exists() && entry.IsFile()) {
    btkFileStream in;
    // The old settings stay when the file is there but cannot be opened, because only ReadLines
    // clears them.
    if (!in.OpenForRead(path_.Text(), nullptr)) return BTK_LOG_NO_RELOAD;
    return ReadLines(in);
  }
  // For a vanished file the first call empties the settings and reports success; the next one
  // finds nothing left to clear and answers BTK_LOG_NO_RELOAD.
  if (Count() > 0) {
    Clear();
    return BTK_E_OK;
  }
  return BTK_LOG_NO_RELOAD;
}
