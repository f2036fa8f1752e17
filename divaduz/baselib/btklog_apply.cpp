// Applying log configurations: the registered list merged into the
// manager's settings, ties and area levels, and the setters of the single
// settings that the application may also call alone.
#include <cstring>
#include <new>

#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "rtlcore/status.h"

namespace {

// The words must stay in upper case here, because column_bits raises each configured word before
// it compares.
constexpr struct {
  const char* word;
  uint32_t bit;
} kColumnWords[] = {{"DATE", BTK_LOG_COL_DATE},       {"TIME", BTK_LOG_COL_TIME},   {"TZ", BTK_LOG_COL_TZ},
                    {"MSGTYPE", BTK_LOG_COL_MSGTYPE}, {"PID", BTK_LOG_COL_PID},     {"TID", BTK_LOG_COL_TID},
                    {"LOGID", BTK_LOG_COL_LOGID},     {"AREA", BTK_LOG_COL_AREA},   {"MESSAGE", BTK_LOG_COL_MESSAGE}};

// Order and repetition have no effect, since the bits are only joined: "time DATE time" gives the
// bits of DATE and TIME. Unknown words are passed over, and a text without any known word gives 0.
uint32_t column_bits(const btkString& value) {
  uint32_t bits = 0;
  const int words = value.WordCount(" \t\n", 0);
  for (int i = 0; i < words; ++i) {
    btkString word;
    value.Extract(word, i, " \t\n", 0);
    const btkString upper = word.Uppered();
    for (const auto& column : kColumnWords) {
      if (upper == column.word) bits |= column.bit;
    }
  }
  return bits;
}

// A decimal number with leading blanks and a sign allowed and at least one
// digit, clamped to the levels.
bool read_level(const char* text, LogLevelT* level) {
  int value = 0;
  if (!btkString(text).ToInt(&value)) return false;
  // The number is pulled to the nearest end of the range instead of being refused, so only a text
  // that is no number makes the caller skip the entry.
  if (value < BTK_LOG_DISABLED) value = BTK_LOG_DISABLED;
  if (value > BTK_LOG_TRACE) value = BTK_LOG_TRACE;
  *level = value;
  return true;
}

// For example -2 gives 0, 2 stays 2, and 1000 gives 3.
int clamp_decimals(int n) { return n < 0 ? 0 : (n > 3 ? 3 : n); }

// The highest of the area's own level and the effective levels of the
// areas above it.
int effective_level_of(const btkLogArea* area) {
  // Only the areas directly above are read, through their stored effective levels, so those must
  // be up to date before this is called. With an own level of 1 and areas above at 3 and 0 the
  // result is 3.
  int effective = area->own_level;
  for (int i = 0; i < area->above.Count(); ++i) {
    if (area->above[i]->effective_level > effective) effective = area->above[i]->effective_level;
  }
  return effective;
}

// The entries of a list, in name order, as (name, text) pairs.
template <class F>
void each_entry(btkLogConfig* config, const char* key, F&& visit) {
  int status = 0;
  btkPropertyMap* list = config->GetMap(key, &status);
  // A configuration without this list is passed over silently.
  if (list == nullptr || status != BTK_E_OK) return;
  btkPropertyMap::Iter iter(&list->Fields());
  for (iter.First(); !iter.AtEnd(); iter.Next()) {
    btkPropertyMap::MapPropField* entry = iter.Field();
    // An entry that is not a string, or has no text, is still visited, with an empty text. The
    // cancelling lists need only the name.
    const char* text = entry->type == BTK_TYPE_STRING && entry->value.text != nullptr ? entry->value.text->Text() : "";
    visit(entry->name.Text(), text);
  }
}

}  // namespace

// ---- the application --------------------------------------------------------

int btk_log_apply_config(btkLogConfig* config) {
  // With logging off the configuration is not registered either, and the call still reports
  // success.
  if (!btk_log_on()) return BTK_E_OK;
  btkLogGlobals* state = btk_log_globals();
  // The order is loggers, streams, format, and btk_log_set_area_level takes the first two in the
  // same order. Setters called below lock some of these mutexes again on this thread, so the
  // mutexes have to allow that.
  thrMutexLock loggers_lock(state->loggers_lock);
  thrMutexLock streams_lock(state->streams_lock);
  thrMutexLock format_lock(state->format_lock);

  btkXArray<btkLogConfig*> configs;
  {
    thrMutexLock lock(state->configs_lock);
    // The reference is added only when the list has really taken the configuration. A null config
    // registers nothing and applies the registered ones again.
    if (config != nullptr && state->configs->Append(config)) config->AddRef();
    for (int i = 0; i < state->configs->Count(); ++i) configs.Append((*state->configs)[i]);
  }
  btkLogLineFormat* format = state->default_format;

  // Single values: the most recently registered configuration that holds
  // a key decides it.
  auto newest = [&](const char* key, int32_t type) -> btkPropertyMap::MapPropField* {
    // Walks from the newest to the oldest. With three configurations of which the first and the
    // third hold "columns", the third decides. A field that the typed lookup does not deliver is
    // passed over, and an older one may still answer.
    for (int i = configs.Count() - 1; i >= 0; --i) {
      int status = 0;
      btkPropertyMap::MapPropField* field = configs[i]->FindTyped(key, type, &status);
      if (field != nullptr && status == BTK_E_OK) return field;
    }
    return nullptr;
  };
  auto text_of = [](btkPropertyMap::MapPropField* field) -> btkString {
    return field->value.text != nullptr ? *field->value.text : btkString();
  };
  if (auto* f = newest("log_dir_path", BTK_TYPE_STRING)) {
    const btkString value = text_of(f);
    // The comparison spares the file system checks of the setter when nothing changes. When the
    // setter refuses the new directory, the old one stays in use.
    if (!(value == state->log_dir)) btk_log_set_directory(value.Text());
  }
  if (auto* f = newest("log_base_name", BTK_TYPE_STRING)) {
    const btkString value = text_of(f);
    if (!(value == state->base_name)) state->base_name = value;
  }
  if (auto* f = newest("columns", BTK_TYPE_STRING)) {
    const uint32_t bits = column_bits(text_of(f));
    if (bits != format->columns) format->columns = bits;
  }
  if (auto* f = newest("date_format", BTK_TYPE_STRING)) {
    const btkString value = text_of(f);
    // An empty format is ignored and the present one stays, whereas the column separator below may
    // be set to empty.
    if (!value.IsEmpty() && !(value == format->dateFormat)) format->SetDateFormat(value.Text());
  }
  if (auto* f = newest("time_format", BTK_TYPE_STRING)) {
    const btkString value = text_of(f);
    if (!value.IsEmpty() && !(value == format->timeFormat)) format->SetTimeFormat(value.Text());
  }
  if (auto* f = newest("columns_sep", BTK_TYPE_STRING)) {
    const btkString value = text_of(f);
    if (!(value == format->separator)) btk_log_set_column_separator(value.Text());
  }
  if (auto* f = newest("tm_comp_sep", BTK_TYPE_CHAR)) {
    const char value = static_cast<char>(f->value.i);
    if (value != format->joiner) btk_log_set_time_joiner(value);
  }
  if (auto* f = newest("time_precision", BTK_TYPE_INT)) {
    // Compared as decimals: the divisor of no decimals (1) would otherwise
    // keep a configured precision of 1 from ever taking effect.
    const int value = static_cast<int>(f->value.i);
    if (clamp_decimals(value) != state->decimals) btk_log_set_time_precision(value);
  }
  if (auto* f = newest("verbose_level", BTK_TYPE_INT)) btk_log_set_verbose_level(static_cast<int>(f->value.i));
  if (auto* f = newest("use_local_time", BTK_TYPE_BOOL)) {
    const bool value = f->value.i != 0;
    if (value != (format->useLocalTime != 0)) btk_log_set_use_local_time(value);
  }
  if (auto* f = newest("suppress_mute_loggers", BTK_TYPE_BOOL)) {
    const bool value = f->value.i != 0;
    if (value != (format->suppressMute != 0)) btk_log_set_suppress_mute_loggers(value);
  }

  // The default tie follows the current base name.
  {
    // A base name of "app" ties the pattern "*" to "app.log". This comes after the single values,
    // so a base name set by this very call is already in effect.
    btkString target = state->base_name;
    target += ".log";
    btk_log_tie_to_file("*", "", target.Text());
  }

  // The lists, merged over every configuration, the earliest first.
  btkStringMap<btkString> tie_entries;
  // Holds the level of each area that is still enabled once all configurations have been merged.
  // Both the area levels and configured_levels are set from it at the end.
  btkStringMap<LogLevelT> levels;
  for (int i = 0; i < configs.Count(); ++i) {
    btkLogConfig* c = configs[i];
    // Within one configuration the cancelling list runs before the adding one, so "disable"
    // reaches only what earlier configurations enabled. If the first enables "net" at 3 and the
    // second disables it, "net" ends up without a level; with the two in the other order it keeps
    // 3.
    each_entry(c, "disable", [&](const char* name, const char*) { levels.RemoveKey(name); });
    each_entry(c, "enable", [&](const char* name, const char* text) {
      LogLevelT level = 0;
      // A text that is no number leaves any level from an earlier configuration in place.
      if (read_level(text, &level)) levels.Insert(btkString(name), level);
    });
    each_entry(c, "untie", [&](const char* name, const char*) { tie_entries.RemoveKey(name); });
    each_entry(c, "tie", [&](const char* name, const char* text) { tie_entries.Insert(btkString(name), btkString(text)); });
  }

  for (int i = 0; i < tie_entries.Count(); ++i) {
    const btkString& name = tie_entries.KeyAt(i);
    btkString pattern = name;
    btkString exclusion;
    if (name.WordCount("/", 0) >= 2) {
      name.Extract(pattern, 0, "/", 0);
      name.Extract(exclusion, 1, "/", 0);
    }
    btk_log_tie_to_file(pattern.Text(), exclusion.Text(), tie_entries.ValueAt(i).Text());
  }

  // Ties that no configuration asks for any more go; the default tie stays.
  for (int i = 1; i < state->ties->Count();) {
    btkLogTie* tie = (*state->ties)[i];
    // The key is put together again in the "pattern/exclusion" form of the configured names, so
    // that it can be looked up among them.
    btkString key = tie->pattern;
    if (!tie->exclusion.IsEmpty()) {
      key += "/";
      key += tie->exclusion;
    }
    if (tie_entries.Contains(key.Text())) {
      ++i;
      continue;
    }
    // Copied first, since the tie that holds these strings is about to be removed.
    const btkString pattern = tie->pattern;
    const btkString exclusion = tie->exclusion;
    // A tie that cannot be removed is stepped over; otherwise the loop would try the same one for
    // ever.
    if (btk_log_untie(pattern.Text(), exclusion.Text()) != BTK_E_OK) ++i;
  }

  // Rebuilt from nothing on each call, so names that no configuration enables any longer disappear
  // for btk_log_configured_level too.
  state->configured_levels->Clear();
  for (int i = 0; i < levels.Count(); ++i) {
    const btkString& name = levels.KeyAt(i);
    const LogLevelT level = levels.ValueAt(i);
    btkLogArea* area = nullptr;
    if (state->areas->Lookup(name.Text(), &area) && area != nullptr && area->own_level != level)
      btk_log_set_area_level(area, level);
    // Recorded even when no area of that name exists yet, so that the level can still be looked up
    // when one is made.
    state->configured_levels->Insert(name, level);
  }
  // Areas no configuration enables are disabled; the primary area keeps
  // the verbose level.
  for (int i = 0; i < state->areas->Count(); ++i) {
    btkLogArea* area = state->areas->ValueAt(i);
    if (area == nullptr || area->name.IsEmpty() || levels.Contains(area->name.Text())) continue;
    // This sets only the own level. An area below one with an effective level of 3 still lets
    // level 3 through.
    btk_log_set_area_level(area, BTK_LOG_DISABLED);
  }
  return BTK_E_OK;
}

// ---- setters ----------------------------------------------------------------

int btk_log_set_directory(const char* path) {
  if (!btk_log_on()) return BTK_E_OK;
  btkLogGlobals* state = btk_log_globals();
  btkFSEntry dir;
  // Null, empty and "." all mean the current directory, and what is stored is its path at the time
  // of the call.
  if (path == nullptr || *path == '\0' || std::strcmp(path, ".") == 0) {
    if (!dir.SetToCurrentDirectory()) return BTK_E_INVALID_LOCATION;
  } else {
    dir.SetPath(path);
  }
  if (dir.Exists()) {
    if (!dir.IsDirectory()) return BTK_E_NOT_FOLDER;
    if (!dir.IsWritable()) return BTK_E_READ_ONLY_LOCATION;
  } else {
    // A directory that is still missing is judged by its nearest existing ancestor. For a relative
    // path of which no part exists, that is the current directory.
    btkString ancestor = dir.FindExistingAncestor();
    if (ancestor.IsEmpty() && !dir.IsAbsolute()) ancestor = ".";
    if (ancestor.IsEmpty() || !btkFSEntry(ancestor).IsWritable()) return BTK_E_READ_ONLY_LOCATION;
    if (!dir.CreateDirectory(true)) return BTK_E_ERROR;
  }
  // Reached only when every check has passed, so an error return leaves the old directory in
  // place. The file system work is done before this function takes the lock.
  thrMutexLock lock(state->format_lock);
  state->log_dir = dir.NativeText();
  return BTK_E_OK;
}

void btk_log_set_column_separator(const char* text) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->format_lock);
  state->default_format->separator = text != nullptr ? text : "";
}

void btk_log_set_time_joiner(char joiner) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->format_lock);
  btkLogLineFormat* format = state->default_format;
  format->SetJoiner(joiner);
  // A copy is passed on, because the text would otherwise belong to the very field that
  // SetDateFormat changes.
  const btkString date_format = format->dateFormat;
  format->SetDateFormat(date_format.Text());
  format->ComputeZoneText(btk_time(nullptr));
}

void btk_log_set_time_precision(int decimals) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  // state->decimals thus always receives 0 to 3 from here, the same form that btk_log_apply_config
  // compares with.
  decimals = clamp_decimals(decimals);
  thrMutexLock lock(state->format_lock);
  state->decimals = decimals;
  state->default_format->SetDecimals(decimals);
}

void btk_log_set_verbose_level(LogLevelT level) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  {
    // The lock ends with this block, before the area level is set. Holding it while taking the
    // loggers lock would reverse the order used in btk_log_apply_config, and two threads could
    // then block each other.
    thrMutexLock lock(state->format_lock);
    state->default_format->verboseLevel = level;
  }
  btk_log_set_area_level(state->primary, level);
}

void btk_log_set_use_local_time(bool on) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->format_lock);
  btkLogLineFormat* format = state->default_format;
  // An unchanged setting returns here and spares the three computations below.
  if ((format->useLocalTime != 0) == on) return;
  format->useLocalTime = on ? 1 : 0;
  // One reading of the clock serves all three computations, so that they cannot fall on different
  // sides of a date change.
  const int64_t now = btk_time(nullptr);
  format->ComputeRefreshTime(now);
  format->ComputeZoneText(now);
  format->ComputeDateText(now);
}

void btk_log_set_suppress_mute_loggers(bool on) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->format_lock);
  state->default_format->suppressMute = on ? 1 : 0;
}

// ---- area levels ------------------------------------------------------------

void btk_log_set_area_level(btkLogArea* area, LogLevelT level) {
  if (!btk_log_on()) return;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock loggers_lock(state->loggers_lock);
  thrMutexLock streams_lock(state->streams_lock);
  if (area == nullptr) area = state->primary;
  // The own level is kept even when the effective level does not move. An area set to 2 below one
  // at 3 stays effectively at 3, and falls to 2 once the upper one is lowered to 0.
  area->own_level = level;
  // The effective level is recomputed from the own level and the areas
  // above, so that lowering an area's level below what it had also lowers
  // what it lets through.
  const int effective = effective_level_of(area);
  // The areas below depend only on the effective level, so none of them can change when it stays
  // the same.
  if (effective == area->effective_level) return;
  area->effective_level = effective;
  if (area->below.IsEmpty()) return;
  // The areas below take the highest of their own level and the effective
  // levels of every area above them; a change passes further down.
  btkXArray<btkLogArea*> queue;
  queue.Append(area);
  // The queue grows while it is walked. If the first area falls from 3 to 1, an area below it with
  // own level 2 falls to 2 and is queued, and one below that with own level 0 then follows to 2.
  for (int head = 0; head < queue.Count(); ++head) {
    btkLogArea* current = queue[head];
    for (int i = 0; i < current->below.Count(); ++i) {
      btkLogArea* lower = current->below[i];
      const int level_below = effective_level_of(lower);
      // Only areas that really changed are queued, which ends the walk as soon as the levels have
      // settled. An area with several areas above it may be queued more than once.
      if (level_below != lower->effective_level) {
        lower->effective_level = level_below;
        queue.Append(lower);
      }
    }
  }
}

btkLogArea* btk_log_primary_area() { return btk_log_on() ? btk_log_globals()->primary : nullptr; }

bool btk_log_level_enabled(const btkLogArea* area, LogLevelT level) {
  // A level below BTK_LOG_ERROR is no message level, so it is refused even for an area that is
  // itself disabled.
  if (!btk_log_on() || level < BTK_LOG_ERROR) return false;
  if (area == nullptr) area = btk_log_globals()->primary;
  // Higher numbers are more detailed: an effective level of 2 lets 2 pass and holds back 3.
  return area != nullptr && level <= area->effective_level;
}

// Answers from the merged configurations and not from the areas, so a name without an area can be
// found as well. An area that no configuration enables gives false.
bool btk_log_configured_level(const char* area_name, LogLevelT* level) {
  if (!btk_log_on() || area_name == nullptr) return false;
  btkLogGlobals* state = btk_log_globals();
  thrMutexLock lock(state->loggers_lock);
  return state->configured_levels->Lookup(area_name, level);
}
