// Logging configuration objects: the key table, typed setting from text,
// the configuration-line form, the lists, and the snapshot of the effective
// settings that heads every new log file.
#include <cstring>
#include <new>

#include "baselib/btklogconfig.h"
#include "baselib/btklogmgr.h"
#include "baselib/btklogstream.h"
#include "baselib/sysinfo.h"
#include "rtlcore/scan.h"
#include "rtlcore/status.h"

namespace {

// The type in a row picks the setter in SetFromText, the written form in Format and the kind of
// field in the snapshot.
struct KeyRow {
  const char* key;
  int32_t type;
};

// The sixteen keys in the order of the table.
constexpr KeyRow kKeyTable[] = {
    {"log_dir_path", BTK_TYPE_STRING},      {"log_base_name", BTK_TYPE_STRING},
    {"time_format", BTK_TYPE_STRING},       {"date_format", BTK_TYPE_STRING},
    {"columns", BTK_TYPE_STRING},           {"columns_sep", BTK_TYPE_STRING},
    {"tm_comp_sep", BTK_TYPE_CHAR},         {"verbose_level", BTK_TYPE_INT},
    {"time_precision", BTK_TYPE_INT},       {"use_local_time", BTK_TYPE_BOOL},
    {"report_areas", BTK_TYPE_BOOL},        {"suppress_mute_loggers", BTK_TYPE_BOOL},
    {"enable", BTK_TYPE_PROPERTIES},        {"disable", BTK_TYPE_PROPERTIES},
    {"tie", BTK_TYPE_PROPERTIES},           {"untie", BTK_TYPE_PROPERTIES},
};

// These are the keys with type BTK_TYPE_PROPERTIES in the table. A new list key has to be added in
// both places, because NewMap goes by this test.
bool is_list_key(const char* key) {
  return std::strcmp(key, "enable") == 0 || std::strcmp(key, "disable") == 0 || std::strcmp(key, "tie") == 0 ||
         std::strcmp(key, "untie") == 0;
}

// The value without any quotation mark.
btkString unquoted(const char* text) {
  btkString value;
  if (text == nullptr) return value;
  for (const char* p = text; *p != '\0'; ++p) {
    // Marks are dropped wherever they stand, not just at the ends, so a value can never contain
    // one.
    if (*p != '"' && *p != '\'') value += *p;
  }
  return value;
}

// Reads the key's field of that type through read into *out; 35 without
// an out place, else the lookup's status (43 when absent).
template <typename Out, typename Read>
int read_typed(btkPropertyMap* config, const char* key, int32_t type, Out* out, Read read) {
  if (out == nullptr) return BTK_E_INVALID_ARG;
  // Starts as 0 so that a missing field without a status of its own is reported as not found. On
  // any failure *out keeps what it had.
  int status = 0;
  btkPropertyMap::MapPropField* field = config->FindTyped(key, type, &status);
  if (field == nullptr || status != BTK_E_OK) return status != 0 ? status : BTK_E_NOT_FOUND;
  *out = read(*field);
  return BTK_E_OK;
}

// Puts value into the key's field of that type, made when absent.
int store_number(btkPropertyMap* config, const char* key, int32_t type, int64_t value) {
  int status = 0;
  btkPropertyMap::MapPropField* field = config->FindOrCreate(key, type, &status);
  // BTK_PROP_EXISTS counts as success here: the field was there already and its value is replaced.
  if (field == nullptr || (status != BTK_E_OK && status != BTK_PROP_EXISTS)) return status != 0 ? status : BTK_E_NO_MEMORY;
  field->value.i = value;
  return BTK_E_OK;
}

}  // namespace

// The comparison respects case, and *type is left alone when the key is unknown. Callers that only
// want to know whether a key exists pass null for the type.
bool btk_log_config_key_type(const char* key, int32_t* type) {
  if (key == nullptr) return false;
  for (const KeyRow& row : kKeyTable) {
    if (std::strcmp(row.key, key) == 0) {
      if (type != nullptr) *type = row.type;
      return true;
    }
  }
  return false;
}

// ---- btkLogConfig -----------------------------------------------------------

bool btkLogConfig::IsValidName(const char* name) {
  return name != nullptr && *name != '\0' && btk_log_config_key_type(name, nullptr);
}

// Tells a missing argument from a key that is not in the table, which the plain bool of
// btk_log_config_key_type cannot do.
int btkLogConfig::GetType(const char* name, int32_t* type) {
  if (name == nullptr || *name == '\0' || type == nullptr) return BTK_E_INVALID_ARG;
  if (!btk_log_config_key_type(name, type)) return BTK_E_UNSUPPORTED;
  return BTK_E_OK;
}

// A plain configuration makes no lists of its own; btkLogFileConfig overrides this for the four
// list keys.
btkPropertyMap* btkLogConfig::NewMap(const char*, int* status) {
  if (status != nullptr) *status = BTK_E_UNSUPPORTED;
  return nullptr;
}

// There is no source to compare with here, so no change is ever reported. The file configuration
// overrides this together with Reload.
bool btkLogConfig::HasChanged() { return false; }

int btkLogConfig::Reload() { return BTK_E_NOT_IMPLEMENTED; }

int btkLogConfig::GetTextValue(const char* key, btkString* out) {
  return read_typed(this, key, BTK_TYPE_STRING, out, [](const MapPropField& field) {
    // A field without text reads as an empty string, with a status of success.
    return field.value.text != nullptr ? field.value.text->Text() : "";
  });
}

int btkLogConfig::GetCharValue(const char* key, char* out) {
  return read_typed(this, key, BTK_TYPE_CHAR, out,
                    [](const MapPropField& field) { return static_cast<char>(field.value.i); });
}

int btkLogConfig::GetIntValue(const char* key, int* out) {
  return read_typed(this, key, BTK_TYPE_INT, out,
                    [](const MapPropField& field) { return static_cast<int>(field.value.i); });
}

int btkLogConfig::GetBoolValue(const char* key, bool* out) {
  return read_typed(this, key, BTK_TYPE_BOOL, out, [](const MapPropField& field) { return field.value.i != 0; });
}

int btkLogConfig::SetTextValue(const char* key, const char* text) {
  int status = 0;
  MapPropField* field = FindOrCreate(key, BTK_TYPE_STRING, &status);
  if (field == nullptr || (status != BTK_E_OK && status != BTK_PROP_EXISTS)) return status != 0 ? status : BTK_E_NO_MEMORY;
  // Remembers whether the field was made by this call, since only then may the failure path take
  // it away again.
  const bool created = status == BTK_E_OK;
  const int stored = StoreText(field, text != nullptr ? text : "");
  // Without this a failed store would leave a new field behind, and HasField would report a key
  // that never got its value.
  if (stored != BTK_E_OK && created) Remove(key);
  return stored;
}

int btkLogConfig::SetCharValue(const char* key, const char* text) {
  char c = 0;
  // Only the first character counts, so "ab" stores 'a'. An empty text has nothing to read and is
  // refused.
  if (text == nullptr || btk_sscanf(text, "%c", &c) != 1) return BTK_PROP_BAD_CHAR;
  // Passing through unsigned char keeps characters from 128 up positive in the wider field,
  // whatever the sign of char is.
  return store_number(this, key, BTK_TYPE_CHAR, static_cast<unsigned char>(c));
}

int btkLogConfig::SetIntValue(const char* key, const char* text) {
  int value = 0;
  // Reading stops at the first character that does not belong to the number, so "12x" stores 12,
  // while "x12" is refused.
  if (text == nullptr || btk_sscanf(text, "%d", &value) != 1) return BTK_PROP_BAD_INT;
  return store_number(this, key, BTK_TYPE_INT, value);
}

int btkLogConfig::SetBoolValue(const char* key, const char* text) {
  bool value = false;
  if (!btk_prop_bool_word(text, &value)) return BTK_PROP_BAD_BOOL;
  return store_number(this, key, BTK_TYPE_BOOL, value ? 1 : 0);
}

int btkLogConfig::AddListEntry(const char* list_key, const char* text, const char* separators) {
  int status = 0;
  btkPropertyMap* list = GetMap(list_key, &status);
  if (status == BTK_E_NOT_FOUND) {
    // The old "not found" is cleared, so that it cannot be taken for the result of making the
    // list.
    status = 0;
    list = GetOrCreateMap(list_key, &status);
  }
  if (list == nullptr || (status != BTK_E_OK && status != BTK_PROP_EXISTS)) return status != 0 ? status : BTK_E_NO_MEMORY;
  // The list reads the text itself: from "net 3" it makes an entry "net" with the value "3".
  return list->SetFromLine(text, separators);
}

// The common entry for settings given as text: the key table yields the type, and the type chooses
// the setter. An unknown name is refused before the value is looked at.
int btkLogConfig::SetFromText(const char* name, const char* text) {
  if (name == nullptr || *name == '\0') return BTK_E_INVALID_ARG;
  int32_t type = 0;
  if (!btk_log_config_key_type(name, &type)) return BTK_E_UNSUPPORTED;
  const btkString value = unquoted(text);
  // Quotation marks are already gone here, so a value of just "" is refused like a missing one.
  if (value.IsEmpty()) return BTK_PROP_BAD_VALUE;
  int status = BTK_E_OK;
  switch (type) {
    case BTK_TYPE_INT: status = SetIntValue(name, value.Text()); break;
    case BTK_TYPE_BOOL: status = SetBoolValue(name, value.Text()); break;
    case BTK_TYPE_CHAR: status = SetCharValue(name, value.Text()); break;
    case BTK_TYPE_STRING: status = SetTextValue(name, value.Text()); break;
    default: {
      // The two cancelling lists first look for something to cancel in this same configuration.
      // Only when there is nothing do they fall through and get stored.
      const bool cancels = std::strcmp(name, "disable") == 0 || std::strcmp(name, "untie") == 0;
      if (cancels) {
        btkString word;
        value.Extract(word, 0, " \t\n", 0);
        // A value of nothing but blanks passes the test for an empty value above and is caught
        // here.
        if (word.IsEmpty()) return BTK_E_INVALID_ARG;
        // A "disable" cancels an "enable" of the same area in this map, an
        // "untie" a "tie" of the same pattern, and nothing else is kept.
        int found = 0;
        btkPropertyMap* cancelled = GetMap(std::strcmp(name, "disable") == 0 ? "enable" : "tie", &found);
        // After "enable net 3", the line "disable net" removes the enabling entry and leaves
        // neither of the two.
        if (cancelled != nullptr && found == BTK_E_OK && cancelled->HasField(word.Text())) {
          cancelled->Remove(word.Text());
          return BTK_E_OK;
        }
      }
      // A cancelling entry that found no partner is kept, because btk_log_apply_config uses it
      // against configurations registered earlier.
      status = AddListEntry(name, value.Text(), " \t");
      break;
    }
  }
  // Replacing an existing entry is an ordinary success for the caller.
  return status == BTK_PROP_EXISTS ? BTK_E_OK : status;
}

// Writes one setting as a configuration line, with the name in front. *out is changed before the
// key is checked, so it means something only when the status is BTK_E_OK.
int btkLogConfig::Format(const char* name, btkString* out) {
  if (name == nullptr || *name == '\0' || out == nullptr) return BTK_E_INVALID_ARG;
  *out = name;
  *out += " ";
  int32_t type = 0;
  if (!btk_log_config_key_type(name, &type) || std::strcmp(name, "report_areas") == 0 ||
      std::strcmp(name, "suppress_mute_loggers") == 0)
    return BTK_E_UNSUPPORTED;
  int status = BTK_E_OK;
  switch (type) {
    // Gives for instance log_base_name "app". The marks keep blanks in the value visible, and
    // SetFromText takes them off again.
    case BTK_TYPE_STRING: {
      btkString value;
      status = GetTextValue(name, &value);
      if (status == BTK_E_OK) {
        *out += "\"";
        *out += value;
        *out += "\"";
      }
      break;
    }
    case BTK_TYPE_CHAR: {
      char c = 0;
      status = GetCharValue(name, &c);
      if (status == BTK_E_OK) {
        *out += "'";
        *out += c;
        *out += "'";
      }
      break;
    }
    case BTK_TYPE_INT: {
      int value = 0;
      status = GetIntValue(name, &value);
      if (status == BTK_E_OK) *out += btkString::FromInt(value);
      break;
    }
    case BTK_TYPE_BOOL: {
      bool value = false;
      status = GetBoolValue(name, &value);
      // Written as words, not as the stored 1 or 0.
      if (status == BTK_E_OK) *out += value ? "YES" : "NO";
      break;
    }
    // A list becomes one line for each entry, every line with the name in front and a line break
    // at its end. That is why the prefix written above is thrown away first. The single values
    // have no line break.
    default: {
      *out = "";
      btkPropertyMap* list = GetMap(name, &status);
      if (list == nullptr || status != BTK_E_OK) break;
      btkPropertyMap::Iter iter(&list->Fields());
      for (iter.First(); !iter.AtEnd(); iter.Next()) {
        MapPropField* entry = iter.Field();
        btkString text;
        // An entry that cannot be written is left out without changing the status, so the others
        // still appear.
        if (list->Format(entry->name.Text(), &text) != BTK_E_OK) continue;
        *out += name;
        *out += " ";
        *out += entry->name;
        *out += " ";
        *out += text;
        *out += "\n";
      }
      break;
    }
  }
  return status;
}

// ---- the file configuration's lists and the lists themselves ----------------

btkPropertyMap* btkLogFileConfig::NewMap(const char* name, int* status) {
  // Refusing other names keeps a misspelt list key from creating a map that nothing would ever
  // read.
  if (name == nullptr || !is_list_key(name)) {
    if (status != nullptr) *status = BTK_E_UNSUPPORTED;
    return nullptr;
  }
  auto* list = new btkLogLevel2Config();
  if (list == nullptr && status != nullptr) *status = BTK_E_NO_MEMORY;
  return list;
}

// The entries of a list are plain values, so a list cannot hold a further list.
btkPropertyMap* btkLogLevel2Config::NewMap(const char*, int* status) {
  if (status != nullptr) *status = BTK_E_UNSUPPORTED;
  return nullptr;
}

// ---- the snapshot -----------------------------------------------------------

btkLogMemConfig::btkLogMemConfig() {
  btkLogGlobals* state = btk_log_globals();
  // The registered configurations are taken with references under their
  // own lock, then read without it.
  btkXArray<btkLogConfig*> configs;
  if (state->configs != nullptr) {
    thrMutexLock lock(state->configs_lock);
    for (int i = 0; i < state->configs->Count(); ++i) {
      btkLogConfig* config = (*state->configs)[i];
      // The reference keeps the configuration alive after the lock is gone, until the matching
      // Release below.
      config->AddRef();
      configs.Append(config);
    }
  }
  for (const KeyRow& row : kKeyTable) {
    // The lists are left out: the snapshot holds single values only.
    if (row.type == BTK_TYPE_PROPERTIES) continue;
    // Searches from the newest to the oldest and stops at the first field of the right type, the
    // same rule by which btk_log_apply_config picks its single values.
    for (int i = configs.Count() - 1; i >= 0; --i) {
      btkLogConfig* config = configs[i];
      int status = 0;
      MapPropField* source = config->FindTyped(row.key, row.type, &status);
      if (source == nullptr || status != BTK_E_OK) continue;
      if (row.type == BTK_TYPE_STRING) {
        SetFromText(row.key, source->value.text != nullptr ? source->value.text->Text() : "");
      } else {
        int created = 0;
        MapPropField* field = FindOrCreate(row.key, row.type, &created);
        // Characters, numbers and truth values share this member, so they are copied as they are
        // without a way through text.
        if (field != nullptr) field->value.i = source->value.i;
      }
      break;
    }
  }
  // Released only after the last key has been read, since the loop above goes through all
  // configurations again for each key.
  for (int i = 0; i < configs.Count(); ++i) configs[i]->Release();

  // Defaults for what no configuration holds.
  auto default_text = [this](const char* key, const char* value) {
    // The test keeps a configured value from being overwritten, so the defaults have to come after
    // the copying.
    if (!HasField(key)) SetTextValue(key, value);
  };
  auto default_value = [this](const char* key, int32_t type, int64_t value) {
    if (HasField(key)) return;
    int status = 0;
    MapPropField* field = FindOrCreate(key, type, &status);
    if (field != nullptr) field->value.i = value;
  };
  default_text("log_dir_path", ".");
  // The program's name is asked for only when no configuration gives a base name.
  if (!HasField("log_base_name")) {
    btkString program;
    btk_program_base_name(&program);
    SetTextValue("log_base_name", program.Text());
  }
  default_text("columns", "date time tz msgtype logid tid area message");
  default_text("date_format", "%Y-%m-%d");
  default_text("time_format", "%T");
  default_text("columns_sep", ": ");
  default_value("tm_comp_sep", BTK_TYPE_CHAR, 'T');
  // Applied as a setting, 1000 would be clamped to 3 decimals.
  default_value("time_precision", BTK_TYPE_INT, 1000);
  default_value("verbose_level", BTK_TYPE_INT, 0);
  default_value("use_local_time", BTK_TYPE_BOOL, 0);
  default_value("suppress_mute_loggers", BTK_TYPE_BOOL, 0);
}
