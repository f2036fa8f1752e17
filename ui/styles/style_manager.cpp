// The style manager: chooses style 0 at start and after colour changes,
// keeps style 1 and loads and unloads the styles of definition files by
// the names they were asked for, with the prefix table that relative
// names are resolved against.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "style_files.h"
#include "search_fingerprint.h"
#include "style_internal.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/name_hash.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiresources/respath.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

// Fills a process-wide list of styles in which slot 0 is the style in effect, slot 1 the glass
// style and slots from 2 on hold loaded definition files. _ui_style_init picks a record for slot 0
// from options, contrast mode and the user file, falls back to the classic builder, and then
// derives system fonts, colours, the active prefix and dialog defaults from it. Loading resolves a
// name with the active prefix, looks it up in the hash and only then reads the file; unloading
// releases images, data and texts in that order. Queries reach the records through uis_ask, so an
// emptied slot falls through to style 0 and then to the default record. _ui_style_terminate
// returns the state to its start values, so init can run again.
void uis_drop_default_data();
void uis_drop_classic_data();

namespace {

ui_style_list_t* g_list = nullptr;
ui_style_t g_default_record{};
bool g_default_ready = false;

// Returns a new[] copy that the caller must free with delete[].
char* copy_text(const char* s) {
  const size_t n = std::strlen(s);
  auto* c = new char[n + 1];
  std::memcpy(c, s, n + 1);
  return c;
}

// The two vectors run in parallel: names[i] is a style name and prefixes[i] the text put before
// paths while that style is style 0.
struct prefix_table {
  std::vector<std::string> names, prefixes;
  bool exists = false;
};
prefix_table g_prefixes;
// Index into g_prefixes of the entry for the current style 0, or -1 when no entry matches and
// names are used as given.
int g_prefix_index = -1;
std::string g_user_file;

// The user-defined style cache.
struct user_cache {
  bool built = false;
  std::string path;
  ui_style_data_t* data = nullptr;
  std::vector<std::pair<int, int>> fonts;
};
// Keeps the last user definition that was read, so that choosing the style again with the same
// path needs no second parse.
user_cache g_user;
char g_name_buffer[1024];
char g_builder_name[64];

bool g_classic_first_call = true;
bool g_modern_chosen = false;
// -1 means the option has not been read yet; afterwards it holds 0 or 1.
int g_resource_search = -1;

// An option that is set but empty counts as not set, so callers need only one null test.
const char* option(const char* name) {
  const char* v = _ui_getenv_hidden(name);
  return v != nullptr && v[0] != '\0' ? v : nullptr;
}

// ---- Scheme builders ----------------------------------------------------------------

int classic_rest(const char* requested, ui_style_t* record) {
  // The two contrast queries are handled differently: the first forces the Standard scheme, while
  // the second only blocks the switch to Modern and adds a suffix to the name.
  if (_ui_high_contrast_in_effect(1) != 0) {
    const char* current = nullptr;
    if (_ui_color_scheme_name(&current) != 0 || current == nullptr || std::strcmp(current, "Standard") != 0) {
      _ui_color_scheme_select("Standard");
    }
  } else if (_ui_high_contrast_in_effect(0) == 0 && !g_modern_chosen) {
    // Set even when the current scheme is kept, so Modern is selected at most once and later
    // colour choices are not overwritten when init runs again.
    g_modern_chosen = true;
    const char* current = nullptr;
    // A scheme that classic_named has just selected is left alone, provided its current name
    // equals the requested one exactly, including case.
    const bool same = _ui_color_scheme_name(&current) == 0 && current != nullptr && requested != nullptr &&
                      std::strcmp(current, requested) == 0;
    if (!same) _ui_color_scheme_select("Modern");
  }
  std::snprintf(g_builder_name, sizeof g_builder_name, "Windows Classic%s",
                _ui_high_contrast_in_effect(0) != 0 ? " (High Contrast)" : "");
  ui_style_data_t* data = _ui_style_classic_data();
  if (data == nullptr) return -1;
  _ui_style_make_record(record, data, nullptr, g_builder_name, 1);
  return 0;
}

int classic_named(const char* requested, ui_style_t* record) {
  // The requested name is applied on the first call only; later calls go straight to classic_rest,
  // which leaves colours changed in the meantime as they are.
  if (g_classic_first_call && requested != nullptr && requested[0] != '\0') {
    g_classic_first_call = false;
    const char** names = nullptr;
    const int n = _ui_color_scheme_names(&names);
    const char* found = nullptr;
    // The search ignores case, so "high contrast black" finds "High Contrast Black". Running from
    // the end makes the last match win; with no match the requested text itself is selected.
    for (int i = n - 1; i >= 0 && found == nullptr; --i) {
      if (strcasecmp(names[i], requested) == 0) found = names[i];
    }
    // found points into the names block, so the text must be copied before that block is freed.
    const std::string chosen = found != nullptr ? found : requested;
    freemem(names);
    _ui_color_scheme_select(chosen.c_str());
  }
  return classic_rest(requested, record);
}

// The native theme style comes from the platform's methods.
int theme_builder(const char*, ui_style_t* record) { return uis_platform_theme(record); }

int no_graphics(const char*, ui_style_t* record) {
  *record = _ui_style_no_graphics();
  return 0;
}

struct builder {
  int scheme;
  int (*build)(const char*, ui_style_t*);
};
// The number is matched against the scheme wanted by _ui_style_init. 5 is also the fallback when
// the builder for another number fails, and 0 cannot fail because no_graphics returns 0.
constexpr builder kBuilders[] = {{256, classic_named}, {6, theme_builder}, {5, classic_rest}, {0, no_graphics}};

// ---- The list -----------------------------------------------------------------------

void free_slot_texts(ui_style_list_t& l, int index) {
  // files[index] may be the very same pointer as names[index], when the caller's path was already
  // the full name. Deleting both without this test would free the text twice.
  if (l.files[index] != l.names[index]) delete[] l.files[index];
  delete[] l.names[index];
  l.files[index] = nullptr;
  l.names[index] = nullptr;
}

// Fills record from the user definition and applies its colour scheme and fonts. If a new path
// cannot be read but an earlier one was, the earlier data is used again; -1 is returned only when
// there is no data at all. The cached path changes only on success, so a failed path is tried
// again on the next call.
int user_defined(ui_style_t* record, const char* path, int search_id) {
  const std::string wanted = path != nullptr ? path : "";
  if (!g_user.built || wanted != g_user.path) {
    std::snprintf(g_name_buffer, sizeof g_name_buffer, "%s", "User-Defined");
    ui_color_scheme_t* scheme = nullptr;
    std::vector<std::pair<int, int>>* fonts = nullptr;
    ui_style_data_t* data = _ui_style_open_definition(path, search_id, g_name_buffer, &scheme, &fonts,
                                                      g_user.data != nullptr ? 0 : -1);
    if (data != nullptr) {
      // The old data is not freed while style 0 still points at it, because that style may be
      // drawn from until its record is replaced.
      if (g_user.data != nullptr && (g_list == nullptr || g_list->styles.empty() || g_list->styles[0].data != g_user.data)) {
        _ui_style_free_data(g_user.data);
      }
      g_user.built = true;
      g_user.path = wanted;
      g_user.data = data;
      // The list is copied into the cache, and the one handed out by the reader is deleted below
      // whether or not data was read.
      g_user.fonts = fonts != nullptr ? *fonts : std::vector<std::pair<int, int>>{};
      _ui_msg_info(1, "Using %s visual style from %s\n", g_name_buffer, wanted.c_str());
      if (scheme != nullptr) {
        _ui_color_scheme_save(scheme);
        _ui_color_scheme_select(scheme->name);
      }
    }
    delete fonts;
  }
  if (!g_user.fonts.empty()) {
    // Numbers above 6 are font handles and go first; 0 to 6 name another system font and are
    // looked up afterwards. With pairs {1, 40} and {2, 1}, font 1 becomes 40 and then font 2 takes
    // what font 1 is now. In one pass font 2 could pick up the old font. Negative numbers are
    // skipped.
    for (auto it = g_user.fonts.rbegin(); it != g_user.fonts.rend(); ++it) {
      if (it->second > 6) _ui_font_refresh_system(it->first, static_cast<DBHandle>(it->second));
    }
    for (auto it = g_user.fonts.rbegin(); it != g_user.fonts.rend(); ++it) {
      if (it->second >= 0 && it->second <= 6) _ui_font_refresh_system(it->first, _ui_krn_font_by_id(it->second));
    }
  }
  if (g_user.data == nullptr) return -1;
  _ui_style_make_record(record, g_user.data, nullptr, g_name_buffer, 0);
  return 0;
}

// Returns each image once and in ascending order; the binary search in release_images relies on
// the same ordering.
std::vector<DBHandle> images_of(const ui_style_data_t* data) {
  std::vector<DBHandle> images;
  if (data == nullptr) return images;
  for (const ui_style_part_t& e : data->entries) {
    for (int st = 0; st < UI_STYLE_STATES; ++st) {
      for (DBHandle image : {e.image[st], e.bg_image[st]}) {
        if (image != DB_HANDLE_ERROR) images.push_back(image);
      }
    }
  }
  std::sort(images.begin(), images.end());
  images.erase(std::unique(images.begin(), images.end()), images.end());
  return images;
}

// Removes the images of a style that no other style in use shares (the
// one-colour images are shared by every style that names the colour).
void release_images(ui_style_list_t& l, int index) {
  std::vector<DBHandle> shared;
  for (int i = 0; i < static_cast<int>(l.styles.size()); ++i) {
    if (i == index || l.styles[i].in_use == 0) continue;
    const std::vector<DBHandle> other = images_of(l.styles[i].data);
    shared.insert(shared.end(), other.begin(), other.end());
  }
  // The lists of the single styles are sorted, but joined end to end they are not, so the whole
  // must be sorted again before it is searched.
  std::sort(shared.begin(), shared.end());
  for (DBHandle image : images_of(l.styles[index].data)) {
    if (std::binary_search(shared.begin(), shared.end(), image)) continue;
    // An image without a name is passed over rather than removed.
    if (_ui_krn_image_name(image) != nullptr) _ui_image_remove(image);
  }
}

void set_dialog_default(int attribute, int value) {
  _ui_krn_modify_class_default(UI_Dialog_Class, attribute, &value, 0);
}

}  // namespace

ui_style_list_t* uis_list() { return g_list; }
ui_style_list_t& uis_make_list() {
  if (g_list == nullptr) g_list = new ui_style_list_t;
  return *g_list;
}

// Without default data it returns and leaves the record as it was, so _ui_style_default_record
// stays null until a set-up succeeds.
void uis_setup_default_record() {
  ui_style_data_t* data = _ui_style_default_data();
  if (data == nullptr) return;
  _ui_style_make_record(&g_default_record, data, nullptr, "Default", 1);
  g_default_ready = true;
}

const ui_style_t* _ui_style_default_record() { return g_default_ready ? &g_default_record : nullptr; }

// Can run again after a colour change: it replaces the records in slots 0 and 1 and leaves loaded
// files at their indexes. Returns -1, with the list untouched, when no builder gives a record.
int _ui_style_init(int look_and_feel) {
  // 1. The visual style asked for.
  int asked = -1;
  std::string scheme_name;
  if (const char* v = option(kOptVisualStyle); v != nullptr) {
    if (strcasecmp(v, "standard") == 0) {
      asked = 6;
    } else {
      asked = 256;
      static const struct {
        const char *from, *to;
      } kMap[] = {{"classic", "Modern"},
                  {"1", "High Contrast #1"},
                  {"2", "High Contrast #2"},
                  {"black", "High Contrast Black"},
                  {"white", "High Contrast White"}};
      // A value that is not in the table is taken as the scheme name itself, so "black" becomes
      // "High Contrast Black" while "Foo" stays "Foo".
      scheme_name = v;
      for (const auto& m : kMap) {
        if (strcasecmp(v, m.from) == 0) scheme_name = m.to;
      }
    }
  }
  ui_style_t record{};
  int result = -1;
  bool chosen = false, named = false;
  // 2. The user style definition file option.
  if (const char* file = option(kOptStyleFile); file != nullptr) {
    result = user_defined(&record, file, -1);
    chosen = result == 0;
  }
  // 3. The scheme.
  int scheme = 0;
  if (!chosen) {
    // Contrast mode outranks the visual style option, which in turn outranks the file set by
    // _ui_style_set_user_file. Only the style file option, handled above, comes before it.
    if (_ui_high_contrast_in_effect(1) != 0 || _ui_high_contrast_in_effect(0) != 0) {
      scheme = 5;
    } else if (asked != -1) {
      scheme = asked;
      named = asked == 256;
    } else if (!g_user_file.empty() && user_defined(&record, g_user_file.c_str(), 0) == 0) {
      chosen = true;
      result = 0;
    } else {
      // Without a display type there is nothing to draw with, so the no-graphics builder is chosen
      // whatever look_and_feel says.
      scheme = _ui_display_type() != 0 ? look_and_feel : 0;
    }
  }
  // 4. The builders.
  if (!chosen) {
    const char* requested = scheme_name.empty() ? nullptr : scheme_name.c_str();
    // The first pass tries the chosen scheme, the second the classic one. If scheme is 6 and the
    // theme builder returns -1, pass 1 looks for 5 and runs classic_rest; a first success ends
    // both loops.
    for (int pass = 0; pass < 2 && result != 0; ++pass) {
      const int want = pass == 0 ? scheme : 5;
      for (const builder& b : kBuilders) {
        if (b.scheme == want && (result = b.build(requested, &record)) == 0) break;
      }
    }
  }
  if (result != 0) return -1;
  _ui_msg_info(4, "Using %s visual style\n", record.name != nullptr ? record.name : "");
  // 6. Style 0.
  ui_style_list_t& l = uis_make_list();
  // Names are added only once; on later runs the slot exists and only its record is replaced.
  if (l.styles.empty()) {
    l.styles.resize(1);
    l.names.push_back(copy_text("Default"));
    l.files.push_back(l.names[0]);
  }
  record.in_use = 1;
  l.styles[0] = record;
  // 7. Style 1: the glass style, else the no-graphics record.
  ui_style_t glass{};
  if (uis_platform_glass(&glass) == 0) {
    _ui_msg_info(4, "Using %s visual style\n", "Glass");
  } else {
    glass = _ui_style_no_graphics();
  }
  glass.name = "Glass";
  glass.in_use = 1;
  if (l.styles.size() == 1) {
    l.styles.push_back(glass);
    l.names.push_back(copy_text("Glass"));
    l.files.push_back(l.names[1]);
    if (l.hash == nullptr) l.hash = _ui_name_hash_create(31);
    // While style 1 is in use, a lookup or load of "Glass" answers 1 without opening a file.
    _ui_name_hash_put(l.hash, "Glass", 1);
  } else {
    l.styles[1] = glass;
  }
  // 8. The built-in default record.
  uis_setup_default_record();
  // 9. Fonts, colours and the prefix index.
  _ui_style_sync_fonts();
  _ui_style_sync_colors();
  _ui_style_update_prefix_index();
  // 10. Dialog defaults.
  const bool vrq = record.name != nullptr && std::strncmp(record.name, "VRQ Zorv ", 9) == 0;
  if (vrq) {
    set_dialog_default(UI_label_alignment_Attr, 2);
    set_dialog_default(UI_system_menu_button_Attr, 0);
    set_dialog_default(UI_close_button_Attr, 1);
  }
  if (vrq || named) {
    set_dialog_default(UI_system_title_bar_Attr, 0);
    if (option(kOptButtonAlignment) != nullptr) {
      // The alignment option decides first; the close button option is looked at only without it,
      // and only if style 0 defines part 208.
      set_dialog_default(UI_button_alignment_Attr, 1);
    } else if ((uis_defines_part(0, 208, 0) != 0) && option(kOptLeftCloseButton) != nullptr) {
      set_dialog_default(UI_button_alignment_Attr, 0);
    }
  }
  return 0;
}

namespace {
uint32_t fingerprint(int search_id, int kind) { return uis_search_fingerprint(_ui_search_path(search_id, kind)); }
}  // namespace

// Returns the slot of the style, or -1. A load that fails still takes a slot under its name, so
// that repeated requests for a file that cannot be opened can be answered without searching again.
int _ui_style_load_file(const char* path, int prefix, int search_id, const char* text) {
  if (path == nullptr || path[0] == '\0') return -1;
  ui_style_list_t& l = uis_make_list();
  std::string name = path;
  // With the prefix "dark/" active, "a.def" is looked up, opened and hashed as "dark/a.def"; the
  // path as given is kept in files.
  if (prefix != 0 && g_prefix_index != -1) name = g_prefixes.prefixes[g_prefix_index] + path;
  int slot = -1;
  if (l.hash != nullptr) {
    const int found = _ui_name_hash_lookup(l.hash, name.c_str());
    if (found >= 0 && found < static_cast<int>(l.styles.size())) {
      // Loads are not counted: asking twice gives the same index, and a single unload drops the
      // style for every holder.
      if (l.styles[found].in_use != 0) return found;
      const uint32_t kind3 = fingerprint(search_id, UI_SEARCH_COMPILED), kind2 = fingerprint(search_id, UI_SEARCH_IMAGE);
      const ui_style_t& old = l.styles[found];
      // The slot belongs to an earlier failure. It is tried again only if a search path has
      // changed since; a zero compiled fingerprint on either side counts as unchanged, so then the
      // image fingerprint alone decides.
      const bool same3 = kind3 == 0 || old.fingerprints[0] == 0 || kind3 == old.fingerprints[0];
      if (same3 && kind2 == old.fingerprints[1]) return -1;
      slot = found;
    }
  }
  // The source.
  std::string source;
  std::string located;
  bool have = false;
  // Text handed in wins over the file. located then stays empty, and the resolved name is passed
  // to the reader as the path.
  if (text != nullptr && text[0] != '\0') {
    source = text;
    have = true;
  } else if (_ui_style_open_file(name.c_str(), search_id, &source, &located) == 0) {
    have = true;
  }
  ui_style_t record{};
  if (!have) {
    _ui_msg_error(4, "Could not open style definition file '%s'\n", name.c_str());
    // Recorded only when opening failed; these are the values that the next request for this name
    // is compared with.
    record.fingerprints[0] = fingerprint(search_id, UI_SEARCH_COMPILED);
    record.fingerprints[1] = fingerprint(search_id, UI_SEARCH_IMAGE);
  } else {
    char buffer[1024] = "";
    int* map = nullptr;
    ui_style_data_t* data = _ui_style_read_definition(located.empty() ? name.c_str() : located.c_str(), source.data(),
                                                      static_cast<int>(source.size()), search_id, buffer, nullptr,
                                                      nullptr, &map, -1);
    if (data != nullptr) {
      // The record owns this copy of the name; _ui_style_unload deletes it for slots above 1.
      _ui_style_make_record(&record, data, map, copy_text(buffer), 0);
      _ui_msg_info(2, "Loaded visual style from %s\n", name.c_str());
      record.in_use = 1;
    } else {
      _ui_msg_error(4, "Could not parse style definition file '%s'\n", name.c_str());
    }
  }
  if (slot == -1) {
    for (int i = 2; i < static_cast<int>(l.styles.size()) && slot == -1; ++i) {
      // A null name, not a cleared in_use, marks a free slot, since a failed load keeps its name.
      // Reusing free slots keeps the other indexes unchanged.
      if (l.names[i] == nullptr) slot = i;
    }
    if (slot == -1) {
      // Slots 0 and 1 are kept back even when init has not run: on an empty list the first file
      // gets slot 2 and the list grows to 3.
      slot = static_cast<int>(std::max<size_t>(l.styles.size(), 2));
      l.styles.resize(slot + 1);
      l.names.resize(slot + 1, nullptr);
      l.files.resize(slot + 1, nullptr);
    }
    l.names[slot] = copy_text(name.c_str());
    l.files[slot] = name == path ? l.names[slot] : copy_text(path);
    if (l.hash == nullptr) l.hash = _ui_name_hash_create(31);
    _ui_name_hash_put(l.hash, l.names[slot], slot);
  } else if (l.styles[slot].in_use == 0 && l.styles[slot].name != nullptr && slot > 1) {
    delete[] l.styles[slot].name;
  }
  l.styles[slot] = record;
  return record.in_use != 0 ? slot : -1;
}

// Returns 0 also for an index out of range or a slot already empty. Slots 0 and 1 can be emptied
// but keep their place and their texts.
int _ui_style_unload(int index) {
  ui_style_list_t* l = g_list;
  if (l == nullptr || index < 0 || index >= static_cast<int>(l->styles.size())) return 0;
  ui_style_t& s = l->styles[index];
  if (s.in_use != 0) {
    // Names below index 2 are not owned by the record; the one in slot 1, for example, is a
    // literal.
    if (index > 1) delete[] s.name;
    // The built-in data and their images live for the run.
    if (s.data != nullptr && !uis_built_in_data(s.data)) {
      // Must run before the data is freed, because the handles are read from its entries.
      release_images(*l, index);
      // The identity map is shared between styles, so only a map of the style's own is deleted.
      if (s.map != nullptr && s.map != _ui_style_identity_map()) delete[] s.map;
      // The cache would otherwise keep a pointer to freed data; emptied, it makes the next
      // user_defined call read the file again.
      if (s.data == g_user.data) g_user = user_cache{};
      _ui_style_free_data(s.data);
    }
    _ui_msg_info(2, "Unloaded visual style from %s\n", l->names[index] != nullptr ? l->names[index] : "");
  }
  // The record is emptied: a component holding this index falls back.
  s.data = nullptr;
  s.map = nullptr;
  s.name = nullptr;
  s.in_use = 0;
  if (index > 1 && l->names[index] != nullptr) {
    if (l->hash != nullptr) _ui_name_hash_remove(l->hash, l->names[index], index);
    free_slot_texts(*l, index);
    // Only the last slot can be removed, since removing one in the middle would shift the indexes
    // that callers hold. Other slots stay as holes for the next load.
    if (index == static_cast<int>(l->styles.size()) - 1) {
      l->styles.pop_back();
      l->names.pop_back();
      l->files.pop_back();
    }
  }
  return 0;
}

// Gives 1 for a hit and 0 for a miss. Inside the rectangle the answer is 1 unless a style's method
// says otherwise.
int _ui_style_hit_test(int index, int part, int state, const ui_rect_t* rect, const ui_point_t* point) {
  if (rect == nullptr || point == nullptr) return 0;
  // The right and bottom edges lie outside: with x 10 and width 5, the points 10 to 14 are hits
  // and 15 is not.
  if (point->x < rect->x || point->x >= rect->x + rect->width || point->y < rect->y ||
      point->y >= rect->y + rect->height) {
    return 0;
  }
  if (g_list == nullptr) return 1;
  int out = 1;
  if (uis_ask(index, [&](const ui_style_t& s) { return s.methods.hit_test(s.data, s.map, part, state, rect, point, &out); }) !=
      -1) {
    return out;
  }
  return 1;
}

// Only stores the path; the file is read when _ui_style_init next gets as far as the user file.
// The colours are marked as changed only if the path differs and a device exists.
int _ui_style_set_user_file(const char* path) {
  const std::string wanted = path != nullptr ? path : "";
  if (wanted == g_user_file) return 0;
  g_user_file = wanted;
  if (g_list != nullptr && _ui_krn_get_devices(nullptr) > 0) _ui_color_mark_changed();
  return 0;
}

int _ui_style_set_prefixes(int count, const char* const* names, const char* const* prefixes) {
  if (count > 0) {
    if (names == nullptr || prefixes == nullptr) return -1;
    // All names are checked before the table is cleared, so a rejected call leaves the old
    // prefixes in force. A count of 0 empties the table.
    for (int i = 0; i < count; ++i) {
      if (names[i] == nullptr || names[i][0] == '\0') return -1;
    }
  }
  g_prefixes.names.clear();
  g_prefixes.prefixes.clear();
  g_prefixes.exists = true;
  for (int i = 0; i < count; ++i) {
    g_prefixes.names.emplace_back(names[i]);
    // A null prefix is stored as empty text to keep both vectors the same length.
    g_prefixes.prefixes.emplace_back(prefixes[i] != nullptr ? prefixes[i] : "");
  }
  _ui_style_update_prefix_index();
  return 0;
}

// Must be called whenever the table or style 0 changes, or loads would use the prefix of the
// former style.
int _ui_style_update_prefix_index() {
  g_prefix_index = -1;
  if (g_list == nullptr || g_list->styles.empty() || g_list->styles[0].name == nullptr) return -1;
  // Searching from the end lets a later entry override an earlier one of the same name: for names
  // A, B, A and style A the result is 2. The comparison is case-sensitive.
  for (int i = static_cast<int>(g_prefixes.names.size()) - 1; i >= 0; --i) {
    if (g_prefixes.names[i] == g_list->styles[0].name) {
      g_prefix_index = i;
      break;
    }
  }
  return g_prefix_index;
}

int _ui_style_resource_search() {
  if (g_resource_search == -1) {
    const char* v = _ui_getenv_hidden(kOptStyleResourceSearch);
    // Only a value starting with f or F turns the search off; unset or any other text leaves it
    // on.
    g_resource_search = v != nullptr && (v[0] == 'f' || v[0] == 'F') ? 0 : 1;
  }
  return g_resource_search;
}

void _ui_style_sync_colors() {
  static const struct {
    int role, part;
    bool text;
  } kRows[] = {{29, 192, true}, {36, 0, true}, {28, 192, false}};
  for (const auto& row : kRows) {
    const int c = row.text ? _ui_style_get_text_color(0, row.part, 0) : _ui_style_get_background_color(0, row.part, 0);
    // A colour equal to the row's own role would only copy the entry onto itself, so it is skipped
    // along with -1 and 255.
    if (c == -1 || c == 255 || c == row.role) continue;
    const int rgb = static_cast<int>(_ui_color_to_rgb(c));
    int* values = _ui_krn_color_values();
    if (values != nullptr && values[row.role] != rgb) values[row.role] = rgb;
  }
}

void _ui_style_sync_fonts() {
  static const struct {
    int role, part;
  } kRows[] = {{1, 30}, {2, 192}, {4, 198}};
  for (const auto& row : kRows) {
    const DBHandle current = _ui_krn_font_by_id(row.role);
    if (current == DB_HANDLE_ERROR) continue;
    DBHandle f = current;
    // The method answers through f. When no style answers, the general font query is asked with
    // the current font as its default, and an unchanged result causes no refresh.
    if (uis_ask(0, [&](const ui_style_t& s) { return s.methods.part_font(s.data, s.map, row.part, &f); }) == -1) {
      f = _ui_style_get_font(0, row.part, current);
    }
    if (f != DB_HANDLE_ERROR && f != current) _ui_font_refresh_system(row.role, f);
  }
}

// ---- List queries --------------------------------------------------------------------

const char* _ui_style_record_name(int index) {
  if (g_list == nullptr || index < 0 || index >= static_cast<int>(g_list->styles.size())) return nullptr;
  return g_list->styles[index].name;
}

// Gives the path as the caller passed it, without the prefix, and empty text for slots 0 and 1;
// _ui_style_record_name gives the name from the record instead.
const char* _ui_style_name(int index) {
  if (g_list == nullptr || index < 2 || index >= static_cast<int>(g_list->styles.size()) ||
      g_list->files[index] == nullptr) {
    return "";
  }
  return g_list->files[index];
}

// Free slots are left out, so a position in the result is not a style index: with slot 2 free, the
// name in slot 3 comes out at position 2. Names of failed loads are included. The array and each
// string are separate getmem_null blocks, and an entry is null if its own block could not be had.
int _ui_style_names(char*** out) {
  if (g_list == nullptr) {
    if (out != nullptr) *out = nullptr;
    return 0;
  }
  std::vector<const char*> names;
  for (const char* n : g_list->names) {
    if (n != nullptr) names.push_back(n);
  }
  if (out != nullptr) {
    *out = static_cast<char**>(getmem_null(std::max<size_t>(names.size(), 1) * sizeof(char*)));
    if (*out == nullptr) return -1;
    for (size_t i = 0; i < names.size(); ++i) {
      const size_t n = std::strlen(names[i]) + 1;
      (*out)[i] = static_cast<char*>(getmem_null(n));
      if ((*out)[i] != nullptr) std::memcpy((*out)[i], names[i], n);
    }
  }
  return static_cast<int>(names.size());
}

// May return a slot whose load failed, as in_use is not looked at here.
int _ui_style_lookup(const char* name) {
  if (name == nullptr || name[0] == '\0' || g_list == nullptr || g_list->hash == nullptr) return -1;
  const int index = _ui_name_hash_lookup(g_list->hash, name);
  return index >= 0 && index < static_cast<int>(g_list->styles.size()) ? index : -1;
}

int _ui_style_image_names(int index, char*** out) {
  if (g_list == nullptr || index < 0 || index >= static_cast<int>(g_list->styles.size())) return -1;
  const ui_style_t& s = g_list->styles[index];
  if (s.data == nullptr) return -1;
  std::vector<DBHandle> images;
  for (auto e = s.data->entries.rbegin(); e != s.data->entries.rend(); ++e) {
    for (int st = 0; st < UI_STYLE_STATES; ++st) {
      for (DBHandle image : {e->image[st], e->bg_image[st]}) {
        if (image == DB_HANDLE_ERROR) continue;
        // Inserting at the lower bound keeps the list sorted and without duplicates, so an image
        // used by several parts or states is named once.
        auto it = std::lower_bound(images.begin(), images.end(), image);
        if (it == images.end() || *it != image) images.insert(it, image);
      }
    }
  }
  if (out != nullptr) {
    *out = static_cast<char**>(getmem_null(std::max<size_t>(images.size(), 1) * sizeof(char*)));
    if (*out == nullptr) return -1;
    for (size_t i = 0; i < images.size(); ++i) {
      const char* name = _ui_krn_image_name(images[i]);
      // An image without a name yields empty text, so the count and the array still agree.
      if (name == nullptr) name = "";
      const size_t n = std::strlen(name) + 1;
      (*out)[i] = static_cast<char*>(getmem_null(n));
      if ((*out)[i] != nullptr) std::memcpy((*out)[i], name, n);
    }
  }
  return static_cast<int>(images.size());
}

// Slots 0 and 1 are refused with -1, so "Glass" cannot be unloaded by name. Unloading the name of
// a failed load forgets the failure, and the next load tries the file again.
int _ui_style_unload_named(const char* name) {
  const int index = _ui_style_lookup(name);
  return index > 1 ? _ui_style_unload(index) : -1;
}

int _ui_style_count() { return g_list != nullptr ? static_cast<int>(g_list->styles.size()) : 0; }

// The pointer goes into the vector, so it holds only until the next load or unload changes the
// list's size.
const ui_style_t* _ui_style_at(int index) {
  if (g_list == nullptr || index < 0 || index >= static_cast<int>(g_list->styles.size())) return nullptr;
  return &g_list->styles[index];
}

void _ui_style_terminate() {
  if (g_list != nullptr) {
    // Going from the end lets each unload drop its slot without moving those still to come. It
    // precedes freeing the list because unloading compares images with the other styles.
    for (int i = static_cast<int>(g_list->styles.size()) - 1; i >= 2; --i) _ui_style_unload(i);
    for (size_t i = 0; i < g_list->names.size(); ++i) {
      if (g_list->files[i] != g_list->names[i]) delete[] g_list->files[i];
      delete[] g_list->names[i];
    }
    if (g_list->hash != nullptr) _ui_name_hash_delete(&g_list->hash, 0);
    delete g_list;
    g_list = nullptr;
  }
  // An unload that frees this data also resets the cache, so a pointer still found here has not
  // been freed yet.
  if (g_user.data != nullptr) _ui_style_free_data(g_user.data);
  g_user = user_cache{};
  g_default_ready = false;
  g_default_record = ui_style_t{};
  uis_drop_default_data();
  uis_drop_classic_data();
  g_prefixes = prefix_table{};
  g_prefix_index = -1;
  g_user_file.clear();
  g_classic_first_call = true;
  g_modern_chosen = false;
  g_resource_search = -1;
}
