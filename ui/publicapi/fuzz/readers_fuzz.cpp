// The public layer's readers of outside text; the first byte picks which.
// 'p': the choosers' pattern lists and wildcard match. The rest of the
// input is a pattern list and a name (UTF-16 units, two bytes each, cut at
// the first zero unit). The list splits into non-empty words free of
// separators that split again the same when joined by commas; the match
// of each word agrees with a plain table of what matches what (the
// name's rest against the pattern's rest), and a word without wildcards
// matches the very text it spells.
// 'g': trail lines (one byte a character, split at line ends) offered to
// a ghost session being played back, with a ghost directory of its own
// holding one resource copy. Every line is dealt with or handed back, and
// every file registered lies in the ghost directory under a name that
// recording makes.
// 'v': the rest is a file shown in the file viewer (read whole in text
// mode, any encoding its mark names, into a TextArea): the viewer is made
// (its text as the file's read gives it) or refused, and closing it leaves
// no viewer behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../file_dialog_internal.h"
#include "../ghost_internal.h"
#include "../uispy_internal.h"
#include "coreservices/zelfunc.h"
#include "intl/uclass.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uipublicapi/ui.h"
#include "uiresources/playback_upcalls.h"

namespace {

constexpr size_t kMaxUnits = 64;

bool wild(char16_t c) { return c == '*' || c == '?'; }
char16_t fold(char16_t c) { return static_cast<char16_t>(btk_u_towlower(c)); }

// Whether name[i..] matches pattern[j..], by table.
bool reference(const std::u16string& name, const std::u16string& pattern) {
  const size_t n = name.size(), m = pattern.size();
  // f[i][j], filled from the ends.
  std::vector<std::vector<char>> f(n + 1, std::vector<char>(m + 1, 0));
  for (size_t j = m + 1; j-- > 0;) {
    bool rest_wild = true;
    for (size_t k = j; k < m; ++k) rest_wild = rest_wild && wild(pattern[k]);
    f[n][j] = rest_wild;
  }
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m + 1; j-- > 0;) {
      bool r = false;
      if (j == m) {
        r = false;
      } else if (pattern[j] == '*') {
        size_t k = j;
        while (k < m && wild(pattern[k])) ++k;
        r = f[i][k] || f[i + 1][j];
      } else if (pattern[j] == '?') {
        r = f[i + 1][j + 1];
      } else {
        r = (pattern[j] == name[i] || fold(pattern[j]) == fold(name[i])) && f[i + 1][j + 1];
      }
      f[i][j] = r;
    }
  }
  return f[0][0] != 0;
}

// What broke is named at the call; the trap leaves the input for replay.
[[noreturn]] void fail(const char*) { __builtin_trap(); }

void patterns(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const size_t cut = units.find(u'\0');
  const std::u16string list = units.substr(0, cut);
  const std::u16string name = cut == std::u16string::npos ? u"" : units.substr(cut + 1).substr(0, kMaxUnits);
  const auto words = pub::split_patterns(list);
  std::u16string joined;
  for (const auto& w : words) {
    if (w.empty()) fail("an empty pattern");
    for (char16_t c : w)
      if (c == ' ' || c == '\t' || c == '\n' || c == ',') fail("a separator inside a pattern");
    joined += (joined.empty() ? u"" : u",") + w;
  }
  if (pub::split_patterns(joined) != words) fail("the joined list splits otherwise");
  bool any = false;
  for (const auto& w : words) {
    if (w.size() > kMaxUnits) continue;
    const bool m = pub::wildcard_match(name, w);
    if (m != reference(name, w)) fail("the match differs from the table");
    any = any || m;
    if (w.find_first_of(u"*?") == std::u16string::npos && !pub::wildcard_match(w, w)) fail("a word misses itself");
  }
  bool all_short = true;
  for (const auto& w : words) all_short = all_short && w.size() <= kMaxUnits;
  if (all_short && pub::matches_patterns(name, words) != any) fail("the list differs from its words");
  // An ASCII list splits narrow as it does wide.
  bool ascii = true;
  for (char16_t c : list) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string narrow(list.begin(), list.end());
    if (pub::split_patterns(std::string_view(narrow)).size() != words.size()) fail("the narrow list splits otherwise");
  }
}

void state_file(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = spy::scan_state_text(text);
  for (const spy::StateEntry& e : entries) {
    if (e.device.size() > spy::kMaxStateWord || e.component.size() > spy::kMaxStateWord)
      fail("an entry names an over-long word");
    for (const std::string& a : e.attributes)
      if (a.size() > spy::kMaxStateWord) fail("an over-long attribute");
  }
  if (!spy::scan_state_text(text, [](const std::string&, const std::string&) { return false; }).empty())
    fail("a refused entry was kept");
  const auto taken = spy::scan_state_text(text, [](const std::string&, const std::string&) { return true; });
  if (taken.size() != entries.size()) fail("a filter taking everything changed the entries");
}

constexpr long long kSmallImageSide = 1024;

// The ghost directory of the run, made at the first 'g' input.
std::string& ghost_directory() {
  static std::string dir;
  return dir;
}

const char* ghost_options(const char* name) {
  const std::string n = name;
  if (n == "UI_GHOST") return "play";
  if (n == "UI_GHOST_DIR") return ghost_directory().c_str();
  return nullptr;
}

// A replayed activation would wait for a user in its dialog's loop.
int no_activation(DBHandle) { return 0; }

void start_playback_run() {
  static bool started = false;
  if (started) return;
  started = true;
  const auto dir = std::filesystem::temp_directory_path() / ("ghostfuzz" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  ghost_directory() = dir.string();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ghost_directory(), ignored);
  });
  // What a recording left: a dialog a Create record may name after a File
  // record has registered it.
  if (!plat::write_file((dir / "ghost000001.res").string().c_str(),
                        "(Dialog gf (Components (Label lb) (PushButton pb)) (Resources (.DialogStyle 1) "
                        "(.Layout (Grid (Rows 1 1) (Cols 1) lb pb))))")) {
    fail("the ghost copy was not written");
  }
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = ghost_options;
  ui_platform_upcalls_install(p);
  zel_bind("_ui_activate_device", reinterpret_cast<zel_function>(no_activation));
  std::string args[] = {"fuzz", "-nographics"};
  char* argv[] = {args[0].data(), args[1].data(), nullptr};
  int argc = 2;
  if (ui_initialize(&argc, argv, "Fuzz", "ghostfuzz") != 0) fail("the toolkit did not start");
}

std::set<std::string> image_names() {
  int count = 0;
  char** names = nullptr;
  std::set<std::string> out;
  if (_ui_krn_image_list(&count, nullptr, &names) != 0) return out;
  for (int i = 0; i < count; ++i) {
    out.insert(names[i]);
    freemem(names[i]);
  }
  freemem(names);
  return out;
}

// The image database's own time on large images (up to 2^26 pixels, made,
// scaled or converted) is not what this target looks for: a line that names
// the image operation keeps its numbers small.
bool large_image_line(const std::u16string& line) {
  bool image = false;
  bool large = false;
  for (size_t i = 0; i < line.size();) {
    if (line[i] < u'0' || line[i] > u'9') {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9'; ++i) {
      value = value < 1000000 ? value * 10 + (line[i] - u'0') : value;
    }
    image = image || value == UI_global_make_image_Op;
    large = large || (value > kSmallImageSide && value != UI_global_make_image_Op);
  }
  return image && large;
}

void ghost_lines(const uint8_t* data, size_t size) {
  start_playback_run();
  DBHandle* list = nullptr;
  const int before = _ui_krn_get_devices(&list);
  _ui_krn_free_device_list(&list);
  const std::set<std::string> images = image_names();
  std::u16string line;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') {
      line += static_cast<char16_t>(data[i] != 0 ? data[i] : ' ');
      continue;
    }
    if (large_image_line(line)) {
      line.clear();
      continue;
    }
    const int result = ui_playback_upcalls_current().ghost_offer_line(line.c_str());
    if (result != 0 && result != -1) fail("a line was neither dealt with nor handed back");
    if (!line.empty() && line[0] != u'~' && result != 0) fail("a line that is no record was handed back");
    line.clear();
  }
  const std::string prefix = ghost_directory() + "/";
  for (const ghost::FileEntry& f : _ui_ghost_files()) {
    if (f.ghost.compare(0, prefix.size(), prefix) != 0) fail("a copy outside the ghost directory");
    if (!ghost::ghost_file_name_ok(f.ghost.substr(prefix.size()))) fail("a copy under a name recording never makes");
  }
  // The next input starts from the same state.
  const int after = _ui_krn_get_devices(&list);
  std::vector<std::string> made;
  for (int i = before; i < after; ++i) made.emplace_back(db_key_name(list[i]));
  _ui_krn_free_device_list(&list);
  for (auto it = made.rbegin(); it != made.rend(); ++it) ui_destroy_device(it->c_str());
  for (const std::string& name : image_names()) {
    if (images.count(name) == 0) ui_global_do_operation(UI_global_remove_image_Op, name.c_str());
  }
  ghost::forget_run();
}

}  // namespace

namespace {

void view_file(const uint8_t* data, size_t size) {
  start_playback_run();
  const std::string path = ghost_directory() + "/viewed.txt";
  if (!plat::write_file(path.c_str(), std::string(reinterpret_cast<const char*>(data), size)))
    fail("the viewed file was not written");
  if (_ui_file_view_dialog(path.c_str(), 5, 30, data != nullptr && size > 0 && (data[0] & 1) != 0) != 0) return;
  int there = 0;
  ui_global_do_operation(UI_global_component_exist_Op, "ui_file_dlg_1", "ui_file_dlg_1", &there);
  if (there == 0) fail("a viewer that was made is not there");
  ui_destroy_device("ui_file_dlg_1");
  ui_global_do_operation(UI_global_component_exist_Op, "ui_file_dlg_1", "ui_file_dlg_1", &there);
  if (there != 0) fail("a closed viewer stayed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0]) {
    case 'p':
      patterns(data + 1, size - 1);
      break;
    case 's':
      state_file(data + 1, size - 1);
      break;
    case 'g':
      ghost_lines(data + 1, size - 1);
      break;
    case 'v':
      view_file(data + 1, size - 1);
      break;
    default:
      break;
  }
  return 0;
}
