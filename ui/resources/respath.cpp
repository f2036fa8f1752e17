// Search components, the search path table and the files found along it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/lang.h"
#include "fileaccess/zelfname.h"
#include "fileaccess/zelsearch.h"
#include "intl/utf8.h"
#include "plat/crtfile.h"
#include "plat/file.h"
#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"
#include "uiresources/trans.h"

namespace {

struct rp_entry {
  std::string resources;     // comma-ended component names
  std::string translations;
  std::string compiled;
};

struct rp_state {
  bool table = false;
  std::vector<rp_entry> paths;
  std::vector<std::vector<std::string>> queued;
  // Switches: -1 until read.
  int compiled = -1;
  int check_compiled = -1;
  int image_libraries = -1;
  int resource_libraries = -1;
  int reload = -1;
  int versions = -1;
  int current_resources = -1;
  int current_translations = -1;
  int app_current_dir = 1;
};
rp_state g_search;
// Folder numbers count over the whole run, so that a component name never
// comes back with another folder behind it.
int g_folder_number = 0;

std::u16string rp_wide(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int used = 0;
  if (btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, text.c_str(), -1) != 0) return {};
  out.resize(static_cast<size_t>(used));
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return out;
}

std::string rp_narrow(const WCHAR* text) {
  if (text == nullptr) return {};
  const std::u16string wide = text;
  std::string out(wide.size() * 3 + 1, '\0');
  int used = 0;
  if (btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, text, -1) != 0) return {};
  out.resize(static_cast<size_t>(used));
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

const char* rp_option(const char* name) {
  const char* value = _ui_getenv_hidden(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// On unless the first of the names that is set begins with "f" or "F".
int rp_on_unless_false(const char* first, const char* second) {
  const char* value = rp_option(first);
  if (value == nullptr && second != nullptr) value = rp_option(second);
  return value != nullptr && (value[0] == 'f' || value[0] == 'F') ? 0 : 1;
}

bool rp_is_dir(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::u16string rp_absolute(const std::u16string& folder) {
  if (!folder.empty() && folder[0] == u'/') return folder;
  WCHAR cwd[4096];
  if (GetCurrentDirectoryW(4096, cwd) == 0) return folder;
  std::u16string out = cwd;
  if (out.empty() || out.back() != u'/') out += u'/';
  return out + folder;
}

// The component table keeps folders below its path size; a folder that
// does not exist or does not fit is left empty so that no search meets it.
void rp_set_component(const char* name, const std::u16string& folder) {
  std::u16string value = folder;
  if (value.size() >= static_cast<size_t>(SEARCH_PATH_SIZE) || !rp_is_dir(value)) value.clear();
  zel_search_component_set_path(rp_wide(name).c_str(), value.c_str());
}

std::u16string rp_component(const char* name) {
  const WCHAR* path = zel_search_component_get_path(rp_wide(name).c_str());
  return path != nullptr ? std::u16string(path) : std::u16string();
}

std::u16string rp_language_name(int language) { return rp_wide(lang_locale_entry(language)->name); }

void rp_set_components() {
  const WCHAR* system = zel_search_component_get_path(u"SYSTEM_DIRECTORY");
  const std::u16string system_dir = system != nullptr ? std::u16string(system) : std::u16string();
  const std::u16string resources = system_dir.empty() ? std::u16string() : system_dir + u"/text/resource";
  rp_set_component("UI_SYSTEM_RESOURCE", resources);
  const std::u16string system_resources = rp_component("UI_SYSTEM_RESOURCE");
  if (_ui_compiled_resources_on() != 0 && !system_dir.empty())
    rp_set_component("UI_SYSTEM_COMPILED_RESOURCE", system_dir + u"/text/compiled_resource");
  else
    rp_set_component("UI_SYSTEM_COMPILED_RESOURCE", u"");
  if (zel_search_component_lookup(u"UI_ZELTK_RESOURCE", 0) == nullptr) rp_set_component("UI_ZELTK_RESOURCE", u"");
  rp_set_component("UI_ZELTK_TRANSLATION", u"");

  std::u16string translations;
  if (!system_resources.empty()) {
    char custom[32] = "";
    if (lang_custom_text_dir(custom) != 0) {
      translations = system_resources + u"/" + rp_wide(custom);
      _ui_msg_info(UI_MSG_INTERNAL, "Searching CUSTOM_LOCALE_TEXT_DIR %ws for translations", translations.c_str());
    } else {
      const int language = _ui_trans_msgid_display() != 0 ? 3 : _ui_current_language();
      translations = system_resources + u"/" + rp_language_name(language);
    }
  }
  rp_set_component("UI_SYSTEM_TRANSLATION", translations);

  const char* app_name = zel_application_name();
  std::string app = app_name != nullptr && app_name[0] != '\0' ? app_name : "ZEL";
  for (char& c : app) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  const char* app_dir = rp_option((app + "_RES_DIRECTORY").c_str());
  rp_set_component("UI_USER_APP_RESOURCE", app_dir != nullptr ? rp_absolute(rp_wide(app_dir)) : u"");
  const char* user_dir = rp_option("UI_USER_DIR");
  rp_set_component("UI_USER_RESOURCE", user_dir != nullptr ? rp_absolute(rp_wide(user_dir)) : u"");
  zel_search_component_set(u"CURRENT_DIR", u"", SEARCH_KIND_CURRENT, nullptr);
}

int rp_add_path(const std::vector<std::string>& folders) {
  const int index = static_cast<int>(g_search.paths.size());
  const bool compiled = _ui_compiled_resources_on() != 0;
  rp_entry entry;
  for (const std::string& folder : folders) {
    if (folder.empty()) {
      entry.resources += "UI_SYSTEM_RESOURCE,";
      entry.translations += "UI_SYSTEM_TRANSLATION,";
      entry.compiled += "UI_SYSTEM_COMPILED_RESOURCE,";
      continue;
    }
    const std::u16string where = rp_absolute(rp_wide(folder));
    if (!rp_is_dir(where)) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Ignoring non-existent folder \"%s\"", "ui_create_search_path",
                    folder.c_str());
      continue;
    }
    const std::string base = "UI_SEARCH_" + std::to_string(++g_folder_number);
    const std::string res = base + "_RES", trans = base + "_TRANS", style = base + "_STYLE";
    rp_set_component(res.c_str(), where + u"/text/resource");
    rp_set_component(trans.c_str(), where + u"/text/resource/" + rp_language_name(_ui_current_language()));
    std::string lists[3] = {res + ",", trans + ",", compiled ? style + "," : std::string()};
    if (compiled) rp_set_component(style.c_str(), where + u"/text/compiled_resource");
    entry.resources += lists[0];
    entry.translations += lists[1];
    entry.compiled += lists[2];
    if (index != 0) {
      rp_entry& main_path = g_search.paths[0];
      main_path.resources += lists[0];
      main_path.translations += lists[1];
      main_path.compiled += lists[2];
    }
  }
  g_search.paths.push_back(std::move(entry));
  return index;
}

// Whether the current directory is searched for translations (or for
// resources and images): decided once per kind and logged.
int rp_search_current(bool translations) {
  int& decided = translations ? g_search.current_translations : g_search.current_resources;
  if (decided < 0) {
    const char* value = rp_option("UI_SEARCH_CURRENT_DIR");
    if (value != nullptr && (value[0] == 'f' || value[0] == 'F'))
      decided = 0;
    else if (value != nullptr && (value[0] == 't' || value[0] == 'T'))
      decided = 1;
    else
      decided = run_mode_is_none() != 0 ? (g_search.app_current_dir != 0 ? 1 : 0) : 1;
    _ui_msg_info(UI_MSG_INTERNAL, decided != 0 ? "Searching current directory for %s files"
                                               : "NOT searching current directory for %s files",
                 translations ? "Translation" : "Resource/Image");
  }
  return decided;
}

int rp_files_have_versions() {
  if (zel_is_bound("get_ui_files_have_versions") != 0 &&
      reinterpret_cast<int (*)()>(zel_call("get_ui_files_have_versions"))() != 0)
    return 1;
  if (g_search.versions < 0) g_search.versions = rp_on_unless_false("UI_FILE_VERSIONS", nullptr);
  return g_search.versions;
}

// The full path of name found along search, or empty.
std::u16string rp_locate(const std::string& search, const char* name, const char* ext) {
  if (name == nullptr || name[0] == '\0' || search.empty()) return {};
  const std::u16string wide_name = rp_wide(name);
  const std::u16string wide_ext = ext != nullptr ? rp_wide(ext) : std::u16string();
  WCHAR found[SEARCH_PATH_SIZE] = {};
  if (zel_perform_search_no_ver(wide_name.c_str(), ext != nullptr ? wide_ext.c_str() : nullptr, search.c_str(), 0,
                                found, rp_files_have_versions()) == 0)
    return {};
  return found;
}

}  // namespace

int _ui_compiled_resources_on() {
  if (g_search.compiled < 0) g_search.compiled = rp_on_unless_false("UI_COMPILED_RESOURCES", "UI_USE_COMPILED_RESOURCES");
  return g_search.compiled;
}

int _ui_check_compiled_on() {
  if (g_search.check_compiled < 0) {
    const char* value = rp_option("UI_CHECK_COMPILED");
    g_search.check_compiled =
        value != nullptr && (value[0] == 't' || value[0] == 'T') && _ui_compiled_resources_on() != 0 ? 1 : 0;
  }
  return g_search.check_compiled;
}

int _ui_image_libraries_on() {
  if (g_search.image_libraries < 0) {
    g_search.image_libraries = rp_on_unless_false("UI_IMAGE_LIBRARIES", "UI_USE_IMAGE_LIBRARIES");
  }
  return g_search.image_libraries;
}

int _ui_resource_libraries_on() {
  if (g_search.resource_libraries < 0) g_search.resource_libraries = rp_on_unless_false("UI_RESOURCE_LIBRARIES", nullptr);
  return g_search.resource_libraries;
}

int _ui_reload_resources_on() {
  if (g_search.reload < 0) g_search.reload = rp_option("UI_RELOAD_RESOURCES") != nullptr ? 1 : 0;
  return g_search.reload;
}

int _ui_search_path_init() {
  if (g_search.table) return 0;
  rp_set_components();
  g_search.table = true;
  rp_add_path({std::string()});
  std::vector<std::vector<std::string>> queued;
  queued.swap(g_search.queued);
  for (const auto& folders : queued) rp_add_path(folders);
  return 0;
}

int _ui_create_search_path(int count, const char* const* folders) {
  if (count < 0 || count > 32767 || (count > 0 && folders == nullptr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Invalid number of directories", "_ui_create_search_path");
    return -1;
  }
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.emplace_back(folders[i] != nullptr ? folders[i] : "");
  if (!g_search.table) {
    g_search.queued.push_back(std::move(list));
    return static_cast<int>(g_search.queued.size());
  }
  return rp_add_path(list);
}

std::string _ui_search_path(int index, int kind) {
  if (index < -1 || index >= static_cast<int>(g_search.paths.size())) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - index %d is out of range", "_ui_search_path", index);
    index = -1;
  }
  if (kind < UI_SEARCH_RESOURCE || kind > UI_SEARCH_USER) return {};
  if (kind == UI_SEARCH_COMPILED && _ui_compiled_resources_on() == 0) return {};
  std::string out = rp_search_current(kind == UI_SEARCH_TRANSLATION) != 0 ? "CURRENT_DIR," : "";
  if (kind == UI_SEARCH_USER) return out + "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,";
  out += kind == UI_SEARCH_TRANSLATION ? "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_TRANSLATION,"
                                       : "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,";
  if (index >= 0) {
    const rp_entry& entry = g_search.paths[static_cast<size_t>(index)];
    out += kind == UI_SEARCH_TRANSLATION ? entry.translations
           : kind == UI_SEARCH_COMPILED  ? entry.compiled
                                         : entry.resources;
  }
  return out;
}

unsigned _ui_search_path_checksum(const std::string& search) {
  unsigned sum = 0, previous = 0;
  size_t start = 0;
  while (start <= search.size()) {
    size_t end = search.find(',', start);
    if (end == std::string::npos) end = search.size();
    if (end > start) {
      for (const char16_t c : rp_component(search.substr(start, end - start).c_str())) {
        sum = previous ^ (static_cast<unsigned>(c) + sum);
        previous = c;
      }
    }
    start = end + 1;
  }
  return sum;
}

int _ui_search_path_count() { return static_cast<int>(g_search.paths.size()); }

void _ui_search_path_reset() { g_search = rp_state{}; }

void _ui_set_search_current_dir(int on) { g_search.app_current_dir = on != 0 ? 1 : 0; }

namespace {

void rp_refused(const char* path, plat::FileRefusal why, int64_t cap, int error) {
  _ui_msg_error(UI_MSG_APPLICATION, "File '%s' %s", path, plat::file_refusal_text(why, cap, error).c_str());
}

// The rest of an open file into bytes, the file closed; a refusal is
// reported under the name shown.
int rp_read_open(FILE* file, const char* shown, int64_t cap, std::string* bytes) {
  const plat::FileRefusal why = plat::read_stream_capped(file, cap, bytes);
  const int error = errno;
  std::fclose(file);
  if (why == plat::FileRefusal::none) return 0;
  rp_refused(shown, why, cap, error);
  bytes->clear();
  return -1;
}

}  // namespace

void _ui_report_refused_file(const char* path, plat::FileRefusal why, int64_t cap, int error) {
  rp_refused(path, why, cap, error);
}

FILE* _ui_open_file(const char* path, int64_t cap) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  plat::FileRefusal why = plat::FileRefusal::none;
  FILE* file = plat::open_regular_stream(path, cap, &why);
  if (file == nullptr && why != plat::FileRefusal::cannot_open) rp_refused(path, why, cap, errno);
  return file;
}

int _ui_read_file(const char* path, int64_t cap, std::string* bytes) {
  bytes->clear();
  FILE* file = _ui_open_file(path, cap);
  return file != nullptr ? rp_read_open(file, path, cap, bytes) : -1;
}

int _ui_read_file_wide(const WCHAR* name, int64_t cap, std::string* bytes) {
  bytes->clear();
  WCHAR found[ZFA_NAME_SIZE];
  if (name == nullptr || !zel_find_file_any_case(name, found)) return -1;
  return _ui_read_file(rp_narrow(found).c_str(), cap, bytes);
}

FILE* _ui_find_file(const std::string& search, const char* name, const char* ext, int64_t cap, WCHAR* full_path) {
  if (full_path != nullptr) full_path[0] = 0;
  const std::u16string located = rp_locate(search, name, ext);
  WCHAR found[ZFA_NAME_SIZE];
  if (located.empty() || !zel_find_file_any_case(located.c_str(), found)) return nullptr;
  FILE* file = _ui_open_file(rp_narrow(found).c_str(), cap);
  if (file == nullptr) return nullptr;
  if (full_path != nullptr) {
    const size_t n = located.size() < static_cast<size_t>(UI_SEARCH_FULL_PATH) ? located.size() : UI_SEARCH_FULL_PATH - 1;
    std::memcpy(full_path, located.data(), n * sizeof(WCHAR));
    full_path[n] = 0;
  }
  _ui_msg_info(UI_MSG_APPLICATION, "Found file %ws", located.c_str());
  return file;
}

int _ui_read_found_file(const std::string& search, const char* name, const char* ext, int64_t cap, std::string* bytes,
                        WCHAR* full_path) {
  bytes->clear();
  WCHAR full[UI_SEARCH_FULL_PATH];
  FILE* file = _ui_find_file(search, name, ext, cap, full);
  if (file == nullptr || rp_read_open(file, rp_narrow(full).c_str(), cap, bytes) != 0) return -1;
  if (full_path != nullptr) std::memcpy(full_path, full, sizeof full);
  return 0;
}

void _ui_search_refresh_translation() {
  const int language = _ui_current_language();
  if (language == 0) return;
  const std::u16string zeltk = rp_component("UI_ZELTK_RESOURCE");
  if (!zeltk.empty()) rp_set_component("UI_ZELTK_TRANSLATION", zeltk + u"/" + rp_language_name(language));
}

int _ui_mgr_read_resource_text(const char* name, int path, std::string* text, ui_res_context* ctx) {
  _ui_search_refresh_translation();
  WCHAR full[UI_SEARCH_FULL_PATH];
  std::string whole;
  // A played-back ghost session reads the copy made while it was recorded.
  const char* copy = name != nullptr && uig_ghost_playing() != 0 ? uig_ghost_replay_value(name, ".res") : nullptr;
  if (copy != nullptr) {
    if (_ui_read_file(copy, UI_TEXT_FILE_CAP, &whole) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Could not open resource file '%s'", copy);
      return -1;
    }
    if (ctx != nullptr) ctx->file = copy;
  } else if (_ui_read_found_file(_ui_search_path(path, UI_SEARCH_RESOURCE), name, ".res", UI_TEXT_FILE_CAP, &whole,
                                 full) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Could not open resource file '%s'", name != nullptr ? name : "");
    return -1;
  } else {
    if (ctx != nullptr) ctx->file = rp_narrow(full);
    if (uig_ghost_recording() != 0) uig_ghost_record_file(UI_GHOST_FILE, name, ".res", whole.data(), static_cast<int64_t>(whole.size()));
  }
  if (text != nullptr) *text = std::move(whole);
  return 0;
}

int _ui_mgr_resource_exists(const char* name, int path) {
  return rp_locate(_ui_search_path(path, UI_SEARCH_RESOURCE), name, ".res").empty() ? 0 : 1;
}

// mode: a file is always read as bytes.
int _ui_mgr_read_image_file(const char* name, const char* ext1, const char* ext2, const char* /*mode*/, char** bytes,
                            int* size, int* owned, int path) {
  if (bytes != nullptr) *bytes = nullptr;
  if (size != nullptr) *size = 0;
  if (owned != nullptr) *owned = 0;
  const std::string search = _ui_search_path(path, UI_SEARCH_IMAGE);
  const char* ext = ext1;
  FILE* file = nullptr;
  // A played-back ghost session reads the copy made while it was recorded.
  if (name != nullptr && uig_ghost_playing() != 0) {
    const char* copy = uig_ghost_replay_value(name, ext1 != nullptr ? ext1 : "");
    if (copy == nullptr && ext2 != nullptr) {
      copy = uig_ghost_replay_value(name, ext2);
      ext = ext2;
    }
    if (copy != nullptr) file = _ui_open_file(copy, UI_IMAGE_FILE_CAP);
  }
  if (file == nullptr) {
    ext = ext1;
    file = _ui_find_file(search, name, ext1, UI_IMAGE_FILE_CAP, nullptr);
    if (file == nullptr && ext2 != nullptr) {
      ext = ext2;
      file = _ui_find_file(search, name, ext2, UI_IMAGE_FILE_CAP, nullptr);
    }
  }
  std::string whole;
  plat::FileRefusal why = plat::FileRefusal::cannot_open;
  if (file != nullptr) {
    why = plat::read_stream_capped(file, UI_IMAGE_FILE_CAP, &whole);
    if (why != plat::FileRefusal::none) rp_refused(name, why, UI_IMAGE_FILE_CAP, errno);
    if (zel_is_bound("dbg_load_image") != 0) reinterpret_cast<void (*)(FILE*)>(zel_call("dbg_load_image"))(file);
    std::fclose(file);
  }
  if (why != plat::FileRefusal::none) {
    _ui_msg_error(UI_MSG_INTERNAL, "Could not open image file '%s'", name != nullptr ? name : "");
    return -1;
  }
  if (uig_ghost_recording() != 0)
    uig_ghost_record_file(UI_GHOST_FILE, name, ext != nullptr ? ext : "", whole.data(), static_cast<int64_t>(whole.size()));
  char* out = static_cast<char*>(getmem(whole.empty() ? 1 : whole.size()));
  if (out == nullptr) return -1;
  if (!whole.empty()) std::memcpy(out, whole.data(), whole.size());
  if (bytes != nullptr)
    *bytes = out;
  else
    freemem(out);
  if (size != nullptr) *size = static_cast<int>(whole.size());
  if (owned != nullptr) *owned = 1;
  return 0;
}
