// Logging configurations: property maps restricted to the sixteen keys of
// the logging configuration file, each with its fixed type; the lookup and
// reading of that file; and the application of the registered
// configurations to the log manager.
//
// The file ("logging.cfg" unless VRQ_LOG_CONFIG names another) holds one
// setting a line, a key and its value; "//" begins a comment, and the words
// DISABLED, ERROR, WARNING, INFO, DEBUG and TRACE stand for -1 to 4:
//
//   log_dir_path   "logs"
//   columns        date time msgtype logid message
//   time_precision 2
//   enable         render DEBUG
//   tie            zelvo.*/zelvo.net.* zelvo.log
//
// A file with any bad line is not applied. Applying recomputes every
// setting from all registered configurations: single values from the most
// recently registered one that holds them, the enable/disable/tie/untie
// lists merged over all of them in registration order.
#pragma once

#include <cstdint>

#include "baselib/btkfilestream.h"
#include "baselib/btkpropmap.h"
#include "baselib/btkstring.h"

/// Statuses of the configurations beside those of the property maps.
constexpr int BTK_LOG_NO_RELOAD = 161;   // a reload without a usable file
constexpr int BTK_LOG_NOT_FILE = 256;    // the path is not a regular file
constexpr int BTK_LOG_UNREADABLE = 192;  // the file cannot be opened for reading

/// The value type of a configuration key (a BtkTypeT code, -2 for the
/// lists); false for a name outside the sixteen keys (compared exactly).
bool btk_log_config_key_type(const char* key, int32_t* type);

/// A property map that takes only the configuration keys, each with its type.
class btkLogConfig : public btkPropertyMap {
 public:
  bool IsValidName(const char* name) override;
  /// The key's type: 35 empty name or no out place, 34 unknown key.
  int GetType(const char* name, int32_t* type) override;
  /// The configuration-line form: key, a blank and the value (text in
  /// double quotation marks, the character in single ones, "YES"/"NO");
  /// a list as one line per entry, each ended by a line feed. 34 for
  /// report_areas, suppress_mute_loggers and unknown keys.
  int Format(const char* name, btkString* out) override;
  /// Typed setting from text: quotation marks removed, 439 when nothing is
  /// left, 435/433/434 when the value does not convert; "disable" and
  /// "untie" cancel a matching "enable" or "tie" entry of this map.
  int SetFromText(const char* name, const char* text) override;
  /// 34: only a file configuration holds lists.
  btkPropertyMap* NewMap(const char* name, int* status) override;

  /// Whether the source changed since it was read; false here.
  virtual bool HasChanged();
  /// Reads the source again; 32 here.
  virtual int Reload();

  // Typed reads: the statuses of FindTyped (35, 34, 40, 43); 35 also for a
  // missing out place. The value is stored on 0 only.
  int GetTextValue(const char* key, btkString* out);
  int GetCharValue(const char* key, char* out);
  int GetIntValue(const char* key, int* out);
  int GetBoolValue(const char* key, bool* out);

  // Typed writes from text.
  int SetTextValue(const char* key, const char* text);
  int SetCharValue(const char* key, const char* text);
  int SetIntValue(const char* key, const char* text);
  int SetBoolValue(const char* key, const char* text);
  /// Adds (or replaces) the entry named by the first word of text in the
  /// list of that key, holding the rest of text; the list is made when absent.
  int AddListEntry(const char* list_key, const char* text, const char* separators);
};

/// A configuration read from a file.
class btkLogFileConfig : public btkLogConfig {
 public:
  btkLogFileConfig() = default;
  ~btkLogFileConfig() override = default;

  /// A new list for "enable", "disable", "tie" and "untie"; 34 otherwise.
  btkPropertyMap* NewMap(const char* name, int* status) override;
  /// True when the file is gone, unreadable or has another modification
  /// time than when it was read; false before the first load.
  bool HasChanged() override;
  /// Reads the file again (path and time stay); 161 without a usable file.
  /// A file that is gone empties the configuration (0).
  int Reload() override;

  /// Reads the file: 0 when every line was accepted, else the status of the
  /// last failing line (reading goes on to the end); 35 null path, 43
  /// missing, 256 not a regular file, 192 not readable (the configuration
  /// is left untouched in those cases).
  int Load(const char* path);

  const btkString& Path() const { return path_; }
  int64_t ModificationTime() const { return mtime_; }

 private:
  /// Empties the map and sets every line of the open file; the last
  /// failing status.
  int ReadLines(btkFileStream& in);

  btkString path_;
  int64_t mtime_ = 0;
};

/// A snapshot of the effective settings: every key from the most recently
/// registered configuration that holds it, defaults for the rest; no lists.
class btkLogMemConfig : public btkLogConfig {
 public:
  btkLogMemConfig();
};

/// The list under a list key: any name, text entries, no nesting.
class btkLogLevel2Config : public btkPropertyMap {
 public:
  btkPropertyMap* NewMap(const char* name, int* status) override;
};

/// Looks for the configuration file: name (empty or null: the configured
/// name) as an absolute path, else its last component in the current
/// directory, the home directory, then directory (when given) or the
/// "text" directory under ZEL_DIRECTORY. A file found is remembered; the
/// result is whether a file is remembered.
bool btk_log_find_config(const char* name, const char* directory);
/// The remembered configuration file's path; "" when none.
btkString btk_log_found_config();

/// Registers the configuration (when given, taking a reference) and
/// applies the whole list. 0.
int btk_log_apply_config(btkLogConfig* config);

/// Replaces each level word by its number, every occurrence, in the order
/// DISABLED, WARNING, ERROR, INFO, DEBUG, TRACE.
void btk_log_replace_level_words(btkString& line);
