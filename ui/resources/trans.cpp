// Translation tables: translation files read along the search paths and
// texts looked up by key and source.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/textorigin.h"
#include "ctwcfun/lang.h"
#include "intl/utf8.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/respath.h"
#include "uiresources/trans.h"

namespace {

std::unique_ptr<ui_message_t> g_trans;
std::u16string g_trans_result;  // the last lookup's text

std::u16string tr_wide(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int used = 0;
  if (btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, text.c_str(), -1) != 0) return {};
  out.resize(static_cast<size_t>(used));
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

bool tr_blank(const std::string& line) {
  for (const char c : line)
    if (c != ' ' && c != '\t' && c != '\f' && c != '\v') return false;
  return true;
}

int tr_attr_id(const char* name) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r)
    if (std::strcmp(rows[r].name, name) == 0) return rows[r].id;
  return 0;
}

const char* tr_attr_name(int id) {
  const ui_attr_row* rows = _ui_attr_table_rows();
  for (int r = 0; r < UI_ATTR_TABLE_ROWS; ++r)
    if (rows[r].id == id) return rows[r].name;
  return "";
}

// Translation files are read for another language, for the message-id
// display, and while text origins are tracked.
bool tr_reading() {
  return _ui_current_language() != 0 || _ui_trans_msgid_display() != 0 || text_origin_tracking_on() != 0;
}

// The lines of one file.
struct tr_reader {
  const std::string& text;
  size_t pos = 0;
  int line = 0;
  // 1: a line; 0: the end; -1: too long (skipped to its end); -2: the last
  // line has no newline.
  int next(std::string* out) {
    out->clear();
    if (pos >= text.size()) return 0;
    const size_t end = text.find('\n', pos);
    ++line;
    const size_t stop = end == std::string::npos ? text.size() : end;
    if (stop - pos + 1 > static_cast<size_t>(UI_TRANS_LINE_MAX)) {
      _ui_msg_error(UI_MSG_USER, "Line in translation file at line %d too long (Max = %d)", line, UI_TRANS_LINE_MAX);
      *out = "** TRANSLATION TOO LONG **";
      pos = end == std::string::npos ? text.size() : end + 1;
      return -1;
    }
    const std::string raw = text.substr(pos, stop - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '\r') continue;
      if (c == '\\' && i + 1 < raw.size()) {
        const char e = raw[i + 1];
        if (e == '\\' || e == 'n' || e == 't') {
          out->push_back(e == '\\' ? '\\' : e == 'n' ? '\n' : '\t');
          ++i;
          continue;
        }
      }
      out->push_back(c);
    }
    return end == std::string::npos ? -2 : 1;
  }
};

// The number between open and close, when its text is shorter than 32
// characters and fits an int; else 0.
int tr_number(const std::string& line, char open, char close) {
  const size_t a = line.find(open);
  if (a == std::string::npos) return 0;
  const size_t b = line.find(close, a + 1);
  if (b == std::string::npos || b - a - 1 >= 32) return 0;
  const std::string digits = line.substr(a + 1, b - a - 1);
  errno = 0;
  char* stop = nullptr;
  const long long v = std::strtoll(digits.c_str(), &stop, 10);
  if (stop == digits.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<int>(v);
}

void tr_key(const std::string& line, ui_trans_entry* e) {
  e->number = tr_number(line, '[', ']');
  if (line.empty() || line[0] != '#') return;
  e->has_key = true;
  const size_t at = line.find("] ");
  if (at != std::string::npos) {
    e->key = line.substr(at + 2);
    return;
  }
  _ui_msg_error(UI_MSG_INTERNAL, "trans_extract_resid() - can not extract resid from '%s'", line.c_str());
  size_t from = 1;
  while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  e->key = line.substr(from);
}

// *located: found where translations belong (the resource folders count
// only while the translation check is off).
bool tr_find_file(const std::string& name, const char* dir, std::string* text, std::u16string* shown, bool* located) {
  WCHAR full[UI_SEARCH_FULL_PATH];
  *located = true;
  if (dir != nullptr) {
    const char* language = lang_locale_entry(_ui_current_language())->name;
    *shown = tr_wide(std::string(dir) + "/" + language + "/" + name + ".txt");
    return _ui_read_file_wide(shown->c_str(), UI_TEXT_FILE_CAP, text) == 0;
  }
  for (const int kind : {UI_SEARCH_TRANSLATION, UI_SEARCH_RESOURCE}) {
    if (_ui_read_found_file(_ui_search_path(0, kind), name.c_str(), ".txt", UI_TEXT_FILE_CAP, text, full) != 0) continue;
    *shown = full;
    *located = kind == UI_SEARCH_TRANSLATION || _ui_trans_check_on() == 0;
    return true;
  }
  *shown = tr_wide(name + ".txt");
  return false;
}

// Texts agree when, compared from their ends after trailing white space,
// one runs out before they differ.
bool tr_same_text(const std::string& a, const std::string& b) {
  size_t i = a.size(), j = b.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i > 0 && space(a[i - 1])) --i;
  while (j > 0 && space(b[j - 1])) --j;
  while (i > 0 && j > 0) {
    if (a[i - 1] != b[j - 1]) return false;
    --i;
    --j;
  }
  return true;
}

std::string tr_file_info(const char* key) {
  if (!g_trans || g_trans->entries.empty()) return "(empty trans. table)";
  size_t index = 0;
  for (; index < g_trans->entries.size(); ++index) {
    const ui_trans_entry& e = g_trans->entries[index];
    if (key != nullptr && e.has_key && e.key == key) break;
  }
  if (index == g_trans->entries.size()) return "(info not found)";
  size_t sum = 0;
  for (const ui_trans_file& f : g_trans->files) {
    sum += static_cast<size_t>(f.count);
    if (index < sum) return f.name.empty() ? "(file name not specified)" : f.name;
  }
  return "(info not found)";
}

// "\r" and exactly eight hexadecimal digits: a catalogue message id.
bool tr_message_ref(const char* text, int* id) {
  if (text == nullptr || text[0] != '\r' || std::strlen(text) != 9) return false;
  unsigned v = 0;
  for (int i = 1; i <= 8; ++i) {
    const char c = text[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  *id = static_cast<int>(v);
  return true;
}



// Text arrays and the name arrays that name their elements.
const struct {
  const char* text;
  const char* names;
} kTrElementNames[] = {
    {"Labels", "Names"}, {"ItemHelpText", "Names"}, {"_LabelsMsgIDs", "Names"}, {"_ItemHelpTextMsgIDs", "Names"},
    {"GroupLabels", "GroupNames"}, {"GroupHelpText", "GroupNames"}, {"TreeColumnsTitles", "TreeColumnsNames"},
    {"TreeNodeTypeHelpTexts", "TreeNodeTypeNames"}, {"TreeNodeTypePrefixs", "TreeNodeTypeNames"},
    {"TreeNodeTypeAppends", "TreeNodeTypeNames"}, {"RowLabels", "RowNames"}, {"ColumnLabels", "ColumnNames"},
};

std::string tr_narrow(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  int used = 0;
  if (btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, text.c_str(), -1) != 0) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The name of the file an entry of the table came from.
std::string tr_entry_file(const ui_trans_entry* e) {
  if (!g_trans || e == nullptr) return "(info not found)";
  const size_t index = static_cast<size_t>(e - g_trans->entries.data());
  size_t sum = 0;
  for (const ui_trans_file& f : g_trans->files) {
    sum += static_cast<size_t>(f.count);
    if (index < sum) return f.name.empty() ? "(file name not specified)" : f.name;
  }
  return "(info not found)";
}

// Marks the lookup's result with where it came from: the key and the file
// of the entry found (or of the key).
void tr_track_origin(const char* key, const ui_trans_entry* hit = nullptr) {
  if (text_origin_tracking_on() == 0 || g_trans_result.empty()) return;
  WCHAR* marked = g_trans_result.data();
  const std::string file = hit != nullptr ? tr_entry_file(hit) : tr_file_info(key);
  if (text_origin_track(&marked, TEXT_ORIGIN_RESOURCE, key != nullptr ? key : "", file.c_str()) != TEXT_ORIGIN_NONE)
    g_trans_result = marked;
}

}  // namespace

int _ui_trans_init(const char* name, const char* dir) {
  g_trans = std::make_unique<ui_message_t>();
  return read_trans_file(name, dir);
}

int _ui_trans_load(const char* name) { return _ui_trans_init(name, nullptr); }

int _ui_trans_load_resource(const ui_res_context* ctx, const char* resource_path) {
  std::string name = resource_path != nullptr ? resource_path : "";
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  int result = _ui_trans_init(name.c_str(), nullptr);
  if (ctx != nullptr)
    for (const std::string& include : ctx->includes)
      if (read_trans_file(include.c_str(), nullptr) != 0) result = -1;
  return result;
}

int read_trans_file(const char* name_in, const char* dir) {
  if (!tr_reading()) return 0;
  const std::string name = name_in != nullptr ? name_in : "";
  if (!g_trans) {
    _ui_msg_error(UI_MSG_USER, "Translation table structure not initialized. Loading %s field", (name + ".txt").c_str());
    return 0;
  }
  g_trans->files.push_back({name, 0, 0});
  const size_t file_index = g_trans->files.size() - 1;
  _ui_search_refresh_translation();
  _ui_msg_info(UI_MSG_APPLICATION, "Searching for translation file \"%s%s\"", name.c_str(), ".txt");
  std::string text;
  std::u16string shown;
  bool located = true;
  bool found = tr_find_file(name, dir, &text, &shown, &located);
  if (!found) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != name) found = tr_find_file(lower, dir, &text, &shown, &located);
  }
  if (!found) {
    _ui_msg_error(UI_MSG_USER, "Did not find resource translation file \"%ws\"", shown.c_str());
    return -1;
  }
  if (!located && _ui_trans_check_on() != 0) {
    dbg_err_crash("read_trans_file",
                  "Failed to find translation file '%s' in a resource DLL\nCheck that translations have been compiled "
                  "and if necessary\nhave also been copied into your local-install\n",
                  name.c_str());
  }
  tr_reader in{text};
  std::string line;
  int status = 0;
  do status = in.next(&line);
  while (status == 1 && tr_blank(line));
  if (status == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "translation file '%s' is empty", name.c_str());
    return 0;
  }
  const bool msgid = _ui_trans_msgid_display() != 0;
  bool first = true;
  for (;;) {
    if (status < 0) return -1;  // the key line itself could not be read
    ui_trans_entry e;
    tr_key(line, &e);
    if (first) g_trans->files[file_index].number = tr_number(line, '{', '}');
    first = false;
    std::string source, translation;
    const int s = in.next(&source);
    if (s != 1) {
      _ui_msg_error(UI_MSG_APPLICATION, "Premature end of translation file '%ws' on line %d", shown.c_str(), in.line);
      return -1;
    }
    if (source.empty()) {
      _ui_msg_error(UI_MSG_APPLICATION, "Missing source string in '%ws', line %d", shown.c_str(), in.line);
      return -1;
    }
    const int t = in.next(&translation);
    if (t == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Premature end of translation file '%ws' on line %d", shown.c_str(), in.line);
      return -1;
    }
    if (t < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "ui_merge ERROR: invalid char in %s", name.c_str());
      _ui_msg_error(UI_MSG_APPLICATION, "Translation for '%s' is lost!", source.c_str());
      return -1;
    }
    e.source = source;
    e.translation = tr_wide(msgid ? source : translation);
    g_trans->entries.push_back(std::move(e));
    ++g_trans->files[file_index].count;
    do status = in.next(&line);
    while (status == 1 && tr_blank(line));
    if (status == 0) return 0;
  }
}

int _ui_trans_create_specific(const char* const* sources, const int* numbers, int count) {
  if (_ui_current_language() == 0) return 0;
  if (g_trans && _ui_trans_close() != 0) return -1;
  g_trans = std::make_unique<ui_message_t>();
  g_trans->files.push_back({"(msg file)", 5, 0});
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (sources == nullptr || numbers == nullptr || sources[i] == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Lookup string %d is NULL", "_ui_trans_create_specific", i);
      result = -1;
      continue;
    }
    const WCHAR* text = _ui_msg_text(numbers[i], 0);
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find translation for string '%s'", "_ui_trans_create_specific",
                    sources[i]);
      result = -1;
      continue;
    }
    ui_trans_entry e;
    e.number = numbers[i];
    e.source = sources[i];
    e.translation = text;
    g_trans->entries.push_back(std::move(e));
    ++g_trans->files[0].count;
  }
  return result;
}

int _ui_trans_close() {
  if (!g_trans) {
    _ui_msg_error(UI_MSG_INTERNAL, "NULL ui_message_t array passed to free_trans");
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to free translation table", "_ui_trans_close");
    return -1;
  }
  g_trans.reset();
  return 0;
}

const ui_message_t* _ui_trans_table() { return g_trans.get(); }

const WCHAR* _ui_trans_string(const char* key, const char* text) {
  if (text == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL lookup string", "_ui_trans_string");
    return nullptr;
  }
  if (text[0] == '\0') {
    g_trans_result.clear();
    return g_trans_result.c_str();
  }
  if (run_mode_is(744) != 0) {
    const std::u16string source = tr_wide(text);
    std::u16string out(source.size() * 3 + 1, u'\0');
    msg_pseudo_translate(out.data(), source.c_str(), static_cast<int>(out.size()));
    g_trans_result = out.c_str();
    if (!tr_blank(text)) tr_track_origin(key);
    return g_trans_result.c_str();
  }
  if (tr_blank(text) && std::strchr(text, '\n') == nullptr) {
    g_trans_result = tr_wide(text);
    return g_trans_result.c_str();
  }
  if (!g_trans) return nullptr;
  ui_trans_entry* hit = nullptr;
  if (key != nullptr) {
    for (ui_trans_entry& e : g_trans->entries) {
      if (e.has_key && e.key == key) {
        e.used = 1;
        if (tr_same_text(e.source, text)) hit = &e;
        break;
      }
    }
  }
  if (hit == nullptr) {
    for (ui_trans_entry& e : g_trans->entries) {
      if (e.source == text) {
        hit = &e;
        break;
      }
    }
  }
  if (hit == nullptr && text_origin_tracking_on() == 0) return nullptr;
  if (hit == nullptr) {
    g_trans_result = tr_wide(text);
  } else {
    g_trans_result = hit->translation.empty() ? tr_wide(hit->source) : hit->translation;
  }
  tr_track_origin(key, hit);
  return g_trans_result.c_str();
}

int _ui_trans_check_on() {
  const char* value = _ui_getenv_hidden("UI_TRANSLATION_CHECK");
  return value != nullptr && (value[0] == 't' || value[0] == 'T') ? 1 : 0;
}

int _ui_trans_db_text(const char* component, int id, DBHandle key, int index, std::u16string* text) {
  if (text == nullptr) return 0;
  int message = 0;
  const std::string narrow = tr_narrow(*text);
  if (tr_message_ref(narrow.c_str(), &message)) {
    const WCHAR* found = _ui_msg_text(message, 0);
    if (found == nullptr) return 0;
    *text = found;
    return 1;
  }
  std::string element;
  if (index >= 0) element = trans_get_array_item_name_for_compiled(key, id, index);
  const std::string trans_key = trans_make_key(component, id, index >= 0 ? element.c_str() : nullptr);
  const WCHAR* found = _ui_trans_attr_text(trans_key.c_str(), narrow.c_str(), id);
  if (found == nullptr || found[0] == 0) return 0;
  *text = found;
  return 1;
}

std::string trans_get_array_item_name_for_compiled(DBHandle component, int id, int index) {
  const char* name = tr_attr_name(id);
  for (const auto& row : kTrElementNames) {
    if (std::strcmp(row.text, name) != 0) continue;
    const int names = tr_attr_id(row.names);
    const DBHandle value = component != DB_HANDLE_ERROR ? db_value_by_name(component, names) : DB_HANDLE_ERROR;
    int count = 0;
    if (value != DB_HANDLE_ERROR && db_value_info_count(value, &count) != 0 && index >= 0 && index < count) {
      const auto* element = static_cast<const char*>(db_inquire_value(value, nullptr, index));
      if (element != nullptr) return element;
    }
  }
  _ui_msg_error(UI_MSG_INTERNAL, "%s: %s (Attr = %s [%i])", "trans_get_array_item_name_for_compiled",
                "No name array found for this attribute. Using array index instead.", name, id);
  return std::to_string(index);
}

const WCHAR* _ui_trans_attr_text(const char* key, const char* text, int id) {
  static const int values = tr_attr_id("Values");
  if (id == values && values != 0) return nullptr;
  if (id >= UI_label_msg_id_Attr && id <= UI_item_help_text_msg_ids_Attr) {
    int message = 0;
    if (!tr_message_ref(text, &message)) return nullptr;
    const WCHAR* found = _ui_msg_text(message, 0);
    if (found == nullptr) return nullptr;
    g_trans_result = found;
    return g_trans_result.c_str();
  }
  const WCHAR* result = _ui_trans_string(key, text);
  if (result == nullptr && _ui_current_language() != 0)
    _ui_msg_info(UI_MSG_APPLICATION, "No translation for ' (%s) %s=%s'", tr_file_info(key).c_str(),
                 key != nullptr ? key : "", text != nullptr ? text : "");
  return result;
}

std::string trans_make_key(const char* component, int id, const char* element) {
  std::string key = std::string(component != nullptr ? component : "") + "." + tr_attr_name(id);
  if (element != nullptr) key += std::string(".") + element;
  return key;
}

std::string trans_get_array_item_name(const std::vector<ui_res_attr_desc>& attrs, int id, int index) {
  const char* name = tr_attr_name(id);
  for (const auto& row : kTrElementNames) {
    if (std::strcmp(row.text, name) != 0) continue;
    const int names = tr_attr_id(row.names);
    for (const ui_res_attr_desc& d : attrs)
      if (d.id == names && index >= 0 && index < static_cast<int>(d.sarr.size())) return d.sarr[static_cast<size_t>(index)];
  }
  _ui_msg_error(UI_MSG_INTERNAL, "%s: %s (Attr = %s [%i])", "trans_get_array_item_name",
                "No name array found for this attribute. Using array index instead.", name, id);
  return std::to_string(index);
}

namespace {

std::string tr_clean(const std::string& in) {
  std::string text = in.substr(0, 8191);
  if (text.find('<') != std::string::npos && text.find('>') != std::string::npos) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '<') {
        kept.push_back(text[i]);
        continue;
      }
      const size_t close = text.find('>', i);
      if (close == std::string::npos) break;
      i = close;
    }
    text = kept;
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool mnemonic = text[i] == '&' && i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\t';
    if (!mnemonic) out.push_back(text[i]);
  }
  if (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
  return out;
}

// The entry of key and the file holding it, or -1.
int tr_entry_of(const char* key, const ui_trans_file** file) {
  *file = nullptr;
  if (!g_trans || key == nullptr) return -1;
  for (size_t i = 0; i < g_trans->entries.size(); ++i) {
    const ui_trans_entry& e = g_trans->entries[i];
    if (!e.has_key || e.key != key) continue;
    size_t sum = 0;
    for (const ui_trans_file& f : g_trans->files) {
      sum += static_cast<size_t>(f.count);
      if (i < sum) {
        *file = &f;
        break;
      }
    }
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string _ui_trans_create_display_text(const char* key, const char* text) {
  if (text == nullptr || text[0] == '\0') return "[empty string passed]";
  const std::string cleaned = tr_clean(text);
  const ui_trans_file* file = nullptr;
  const int index = tr_entry_of(key, &file);
  if (_ui_trans_msgid_form() == UI_MSGID_NUMERIC) {
    if (!g_trans) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: trans_table == NULL.  %s", "_ui_trans_create_display_text",
                    "Can not create numeric resource ids");
    } else if (index < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Resid not found in trans_table: %s. %s", "_ui_trans_create_display_text",
                    key != nullptr ? key : "", "Can not create numeric resource ids");
    } else {
      char numbers[64];
      std::snprintf(numbers, sizeof numbers, " #%x:%x]", static_cast<unsigned>(file != nullptr ? file->number : 0),
                    static_cast<unsigned>(g_trans->entries[static_cast<size_t>(index)].number));
      return "[" + cleaned + numbers;
    }
  }
  const std::string where = file != nullptr && !file->name.empty() ? file->name : "[unknown file]";
  return "[" + where + "::" + (key != nullptr ? key : "") + " = '" + cleaned + "']";
}

int _ui_trans_prefix_help(DBHandle key, const char* name) {
  const std::u16string head = u"<" + tr_wide(name != nullptr ? name : "") + u">";
  const DBHandle value = db_value_by_name(key, UI_help_text_Attr);
  if (value == DB_HANDLE_ERROR)
    return db_add_value(key, UI_help_text_Attr, DB_TYPE_WCHAR, head.c_str(), 0) != DB_HANDLE_ERROR
               ? 0
               : -1;
  const WCHAR* old = nullptr;
  db_retrieve_value(value, &old);
  const std::u16string text = head + (old != nullptr ? old : u"");
  return db_modify_value(value, text.c_str(), 0) == 1 ? 0 : -1;
}
