// UI state files (".uis"): the entries the state collector writes for
// its checked components and attributes, and the scanner that reads them
// back. A state file comes from anywhere, so every word is read with a
// bound: an over-long word drops what it would have named and the rest of
// the file still loads.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uispy_internal.h"

namespace spy {
namespace {

constexpr int kLastListedId = 558;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The next blank-delimited word from at, not past end: false when there
// is none or it is longer than kMaxStateWord; at moves past the word.
bool next_word(std::string_view text, size_t* at, size_t end, std::string* word) {
  size_t i = *at;
  while (i < end && blank(text[i])) ++i;
  const size_t start = i;
  while (i < end && !blank(text[i])) ++i;
  *at = i;
  if (i == start || i - start > kMaxStateWord) return false;
  word->assign(text.substr(start, i - start));
  return true;
}

std::string name_without_mark(const char* name) { return name[0] == '_' ? name + 1 : name; }

bool image_attribute(const std::string& name) {
  static const char* const kImages[] = {"Bitmap", "Images", "Selected_image", "Unselected_image", "Dont_care_image",
                                        "ItemImage", "GroupImages", "Cursor", "SymbolImages", "DragCursor",
                                        "IllegalDragCursor", "GifImage", "TitleBarImage"};
  for (const char* n : kImages) {
    if (name == n) return true;
  }
  return false;
}

// An image name as saved: marked when the image cannot be had.
std::string image_text(DBHandle c, const char* name) {
  if (name == nullptr || *name == '\0') return name != nullptr ? name : "";
  ui_styles_upcalls_current()._ui_image_load(name, _ui_krn_get_res_search_id(c));
  int size[4] = {0, 0, 0, 0}, hot_spot[4] = {0, 0, 0, 0};
  if (ui_global_do_operation(UI_global_get_image_info_Op, name, size, hot_spot) != 0)
    return std::string(name) + " (NOT FOUND)";
  return name;
}

void quoted(std::string* out, const std::u16string& text) {
  *out += " \"";
  *out += narrow(escape_text(text).c_str());
  *out += '"';
}

}  // namespace

std::vector<StateEntry> scan_state_text(std::string_view text,
                                        const std::function<bool(const std::string&, const std::string&)>& known) {
  std::vector<StateEntry> entries;
  int depth = 0;
  bool in_quote = false, escape = false;
  bool open = false;  // inside an entry whose component is known
  StateEntry entry;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\') {
      escape = !escape;
      ++i;
      continue;
    }
    if (c == '"') {
      if (!escape) in_quote = !in_quote;
      escape = false;
      ++i;
      continue;
    }
    escape = false;
    if (in_quote || (c != '(' && c != ')')) {
      ++i;
      continue;
    }
    ++i;
    if (c == ')') {
      if (depth > 0 && --depth == 0) {
        if (open) entries.push_back(std::move(entry));
        open = false;
        entry = StateEntry{};
      }
      continue;
    }
    ++depth;
    if (depth == 1) {
      // The header: the class and "device/component", on the rest of the line.
      size_t end = text.find('\n', i);
      if (end == std::string_view::npos) end = text.size();
      std::string cls, path;
      size_t at = i;
      open = false;
      entry = StateEntry{};
      if (next_word(text, &at, end, &cls) && next_word(text, &at, end, &path)) {
        const size_t slash = path.find('/');
        if (slash != std::string::npos) {
          entry.device = path.substr(0, slash);
          entry.component = path.substr(slash + 1);
          open = !known || known(entry.device, entry.component);
        }
      }
      i = end;
    } else if (depth == 2 && open) {
      std::string word;
      size_t at = i;
      if (next_word(text, &at, text.size(), &word)) {
        const size_t dot = word.rfind('.');
        entry.attributes.push_back(dot != std::string::npos ? word.substr(dot + 1) : word);
      }
      i = at;
    }
  }
  return entries;
}

std::vector<LoadedState> load_state_text(std::string_view text) {
  std::vector<LoadedState> out;
  const auto found = [](const std::string& d, const std::string& c) {
    return _ui_mgr_find_component(d.c_str(), c.c_str()) != DB_HANDLE_ERROR;
  };
  for (const StateEntry& e : scan_state_text(text, found)) {
    LoadedState s;
    s.component = _ui_mgr_find_component(e.device.c_str(), e.component.c_str());
    for (const std::string& word : e.attributes) {
      for (int id = 0; id <= kLastListedId; ++id) {
        const char* name = _ui_krn_attr_name(s.component, id);
        if (name != nullptr && *name != '\0' && name_without_mark(name) == word) {
          s.ids.push_back(id);
          break;
        }
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::string state_entry_text(DBHandle c, const int* ids, int count) {
  const DBHandle q = db_key_is_valid(c) != 0 ? c : DB_HANDLE_ERROR;
  if (q == DB_HANDLE_ERROR) return "";
  const DBHandle device = _ui_krn_get_device(c);
  const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* n = db_key_name(c);
  const char* cls = _ui_krn_get_type_name(c);
  const std::string name = n != nullptr ? n : "";
  std::string out = "(" + std::string(cls != nullptr ? cls : "") + " " + (d != nullptr ? d : "") + "/" + name + "\n";
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    const char* raw = _ui_krn_attr_name(c, id);
    int code = 0;
    if (raw == nullptr || *raw == '\0' || _ui_krn_attr_data_type(id, &code) != 0 || code == 0) continue;
    if (raw[0] == '_' && _ui_krn_appl_attr_exists(c, id) == 0) continue;
    const std::string attr = name_without_mark(raw);
    out += "    (" + name + "." + attr;
    const int kind = code & 0xFF;
    const bool array = (code & 0x100) != 0;
    void* value = nullptr;
    double number = 0.0;
    int scalar = 0;
    int elements = 1;
    if (db_value_by_name(c, id) != DB_HANDLE_ERROR) {
      if (array) elements = _ui_attr_retrieve(c, id, &value);
      else if (kind == 2) _ui_attr_retrieve(c, id, &number);
      else if (kind == 1 || kind >= 6) _ui_attr_retrieve(c, id, &scalar);
      else _ui_attr_retrieve(c, id, &value);
    } else {
      elements = 0;
    }
    char buffer[64];
    for (int e = 0; e < elements; ++e) {
      switch (kind) {
        case 2: {
          const double v = array ? static_cast<const double*>(value)[e] : number;
          std::snprintf(buffer, sizeof buffer, " %g", v);
          out += buffer;
          break;
        }
        case 3: case 4: {
          const void* t = array ? static_cast<void* const*>(value)[e] : value;
          std::u16string text;
          if (kind == 3) {
            const char* s = static_cast<const char*>(t);
            text = widen(image_attribute(attr) ? image_text(c, s) : (s != nullptr ? s : ""));
          } else if (t != nullptr) {
            text = static_cast<const char16_t*>(t);
          }
          quoted(&out, text);
          break;
        }
        case 5: break;  // a pointer means nothing in another process
        default: {
          int v = scalar;
          if (array) {
            if (kind == 6 || kind == 7) v = static_cast<const int8_t*>(value)[e];
            else if (kind == 8) v = static_cast<const int16_t*>(value)[e];
            else v = static_cast<const int*>(value)[e];
          }
          std::snprintf(buffer, sizeof buffer, " %d", v);
          out += buffer;
          break;
        }
      }
    }
    out += ")\n";
  }
  out += ")\n\n";
  return out;
}

}  // namespace spy
