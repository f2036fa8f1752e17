// The file and directory choosers: two modal dialogs built once from their
// resource texts and reused, sharing the folder list, the path texts and
// the pattern match. A chooser's state lives on the caller's stack for one
// call; its handlers get it as their data.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/btkfsentry.h"
#include "coreservices/msg.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfadrive.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfascan.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zelsearch.h"
#include "file_dialog_internal.h"
#include "intl/conv.h"
#include "intl/uclass.h"
#include "plat/dir.h"
#include "publicapi_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "std_dialog_res.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/focus.h"
#include "uiresources/instances.h"

namespace pub {

// ---- patterns ----------------------------------------------------------------------------

namespace {

// Runs of separators give no empty words: "*.c, *.h" becomes "*.c" and "*.h". A list of separators
// alone gives an empty vector, which fill_files takes as nothing to show. A pattern therefore
// cannot contain a blank or a comma.
template <typename S, typename V>
std::vector<S> split_words(V list) {
  std::vector<S> out;
  S word;
  for (auto c : list) {
    if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
      if (!word.empty()) out.push_back(word), word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// Plain ASCII is folded by arithmetic and the rest by the library. It works on one UTF-16 unit at
// a time, so a character made of two units is not folded as a whole.
inline char16_t fold(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
  return static_cast<char16_t>(btk_u_towlower(c));
}

inline bool wild(char16_t c) { return c == '*' || c == '?'; }

}  // namespace

std::vector<std::u16string> split_patterns(std::u16string_view list) {
  return split_words<std::u16string>(list);
}
std::vector<std::string> split_patterns(std::string_view list) { return split_words<std::string>(list); }

bool wildcard_match(std::u16string_view name, std::u16string_view pattern, bool exact) {
  // Greedy with one step back to the last '*': each name position is
  // retried at most once per star, so the cost stays name times pattern.
  const size_t none = std::u16string_view::npos;
  // star_p is the place in the pattern just after the last star, and star_n the place in the name
  // up to which that star has taken characters. Both mean something only once a star was met.
  size_t n = 0, p = 0, star_p = none, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && wild(pattern[p])) ++p;
      // Every wildcard right after a star is skipped with it, so "*?" acts like "*" and does not
      // ask for a character.
      star_p = p;
      star_n = n;
      continue;
    }
    if (p < pattern.size() &&
        (pattern[p] == '?' || pattern[p] == name[n] || (!exact && fold(pattern[p]) == fold(name[n])))) {
      ++p;
      ++n;
      continue;
    }
    // A mismatch with no star before it is final; otherwise the star takes one character more and
    // the match restarts behind it. With "main.cpp" and "*.c", ".c" fits at 4 but "pp" is left
    // over, so star_n goes to 5 and on to the end, where "." is still unmatched and the result is
    // false.
    if (star_p == none) return false;
    p = star_p;
    n = ++star_n;
  }
  // What is left of the pattern may only be wildcards, so "a?" accepts "a" as well as "ab".
  for (; p < pattern.size(); ++p)
    if (!wild(pattern[p])) return false;
  return true;
}

// One fitting pattern is enough, and an empty list matches nothing.
bool matches_patterns(std::u16string_view name, const std::vector<std::u16string>& patterns) {
  for (const auto& p : patterns)
    if (wildcard_match(name, p)) return true;
  return false;
}

// ---- path texts --------------------------------------------------------------------------

namespace {

bool is_sep(char c, btkPathStyle style) { return c == '/' || (style == btkPathStyle::windows && c == '\\'); }
char sep_of(btkPathStyle style) { return style == btkPathStyle::windows ? '\\' : '/'; }

// Characters of the drive at the path's front.
size_t drive_length(std::string_view path, btkPathStyle style) {
  if (style != btkPathStyle::windows) return 0;
  // Setting bit 0x20 makes the letter lower case, so one range test covers both cases.
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) return 2;
  if (path.size() >= 3 && is_sep(path[0], style) && is_sep(path[1], style) && !is_sep(path[2], style)) {
    // A share counts as a drive up to the end of its second name: in \\srv\pub\docs the first loop
    // stops at 5, the second at 9, so \\srv\pub is the drive and \docs the rest.
    size_t i = 2;
    while (i < path.size() && !is_sep(path[i], style)) ++i;
    if (i + 1 >= path.size() || is_sep(path[i + 1], style)) return 0;  // a server without its share
    ++i;
    while (i < path.size() && !is_sep(path[i], style)) ++i;
    return i;
  }
  return 0;
}

}  // namespace

std::string path_drive(std::string_view path, btkPathStyle style) {
  const size_t n = drive_length(path, style);
  std::string d(path.substr(0, n));
  // A length of 2 can only be the letter form, as the shortest share, \\a\b, has five characters.
  // The letter is put in lower case so that it equals the names fill_drives gives its items.
  if (n == 2) {
    d[0] = static_cast<char>(d[0] | 0x20);
  } else {
    std::replace(d.begin(), d.end(), '/', '\\');
  }
  return d;
}

std::string path_directory(std::string_view path, btkPathStyle style) {
  // A bare drive such as "c:" gets a lone separator, so drive and directory joined always name a
  // rooted place.
  std::string rest(path.substr(drive_length(path, style)));
  return rest.empty() ? std::string(1, sep_of(style)) : rest;
}

namespace {

// The path after its drive, one trailing separator dropped (a lone root
// kept), and where its last component starts in it.
std::string_view last_component(std::string_view path, btkPathStyle style, size_t& start) {
  std::string_view rest = path.substr(drive_length(path, style));
  // With "/usr/lib/" the rest becomes "/usr/lib" and start 5, so the last component is "lib". A
  // lone "/" stays, with start 1 and an empty component.
  if (rest.size() > 1 && is_sep(rest.back(), style)) rest.remove_suffix(1);
  start = rest.size();
  while (start > 0 && !is_sep(rest[start - 1], style)) --start;
  return rest;
}

}  // namespace

std::string path_last_component(std::string_view path, btkPathStyle style) {
  size_t i = 0;
  return std::string(last_component(path, style, i).substr(i));
}

std::string path_parent(std::string_view path, btkPathStyle style) {
  // start counts from behind the drive, so the drive's length is added back. "/usr/lib" has start
  // 5 and gives "/usr"; "/usr" has start 1 and keeps its root, "/"; a name without any separator
  // gives the root as well.
  const size_t d = drive_length(path, style);
  size_t i = 0;
  last_component(path, style, i);
  if (i == 0) return std::string(path.substr(0, d)) + sep_of(style);
  if (i == 1) return std::string(path.substr(0, d + 1));
  return std::string(path.substr(0, d + i - 1));
}

std::string path_resolve(std::string_view dir, std::string_view name, btkPathStyle style) {
  const char sep = sep_of(style);
  // Three cases: a name with its own drive ignores dir altogether, a rooted name borrows only the
  // drive of dir, and any other name is put below dir.
  std::string drive, rest;
  if (drive_length(name, style) > 0) {
    drive = name.substr(0, drive_length(name, style));
    rest = name.substr(drive.size());
  } else if (!name.empty() && is_sep(name[0], style)) {
    drive = dir.substr(0, drive_length(dir, style));
    rest = name;
  } else {
    drive = dir.substr(0, drive_length(dir, style));
    rest = std::string(dir.substr(drive.size())) + sep + std::string(name);
  }
  // The components, "." and ".." resolved (never above the root).
  std::vector<std::string> parts;
  std::string part;
  // Empty components and "." vanish, so doubled separators do no harm, and ".." takes back the
  // last part if there is one.
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (is_sep(c, style)) {
      flush();
    } else {
      part += c;
    }
  }
  // The last component has no separator behind it and would be lost without this call.
  flush();
  // The result has a separator after the drive and none at the end unless it is the root:
  // "/srv/data" with "../x" gives "/srv/x", and with "../../.." gives "/".
  std::string out = drive + sep;
  for (size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? std::string(1, sep) : std::string()) + parts[i];
  return out;
}

// The names are string literals, so nobody frees them. A drive type without a case gives null,
// which fill_drives turns into an empty name. For removable drives, media types from 1 to 22
// without a case share one image, and values outside that range get the general one.
const char* drive_image(int drive_type, int media_type) {
  switch (drive_type) {
    case DRIVE_REMOVABLE:
      switch (media_type) {
        case 2: case 3: case 5: case 14: case 17: case 18: return "UI floppy device image";
        case 4: case 11: case 12: case 13: case 20: case 21: return "UI removable device image";
        default: return media_type >= 1 && media_type <= 22 ? "UI floppy 5.25 device image" : "UI removable device image";
      }
    case DRIVE_FIXED: return "UI fixed device image";
    case DRIVE_REMOTE: return "UI remote device image";
    case DRIVE_CDROM: return "UI cdrom device image";
    case DRIVE_RAMDISK: return "UI memory device image";
    default: return nullptr;
  }
}

std::string drive_label(char letter, bool remote, std::string_view volume, std::string_view server,
                        std::string_view share) {
  // Letter C with the volume "Data" gives "C: Data"; a remote N on server srv with share pub gives
  // "N: \\srv\pub", the volume being left out.
  std::string label = std::string(1, letter) + ": ";
  if (remote) {
    label += "\\\\" + std::string(server) + "\\" + std::string(share);
  } else {
    label += volume;
  }
  return label;
}

namespace {

// Runs one of the allocating converters; a failed conversion gives "".
template <typename Out, typename In, typename Convert>
Out convert_text(In text, Convert convert) {
  if (text.empty()) return {};
  typename Out::value_type* buf = nullptr;
  int used = 0;
  Out out;
  // The text is taken by the length in used and not up to a terminator. The buffer is released on
  // the failing path too.
  if (convert(&buf, &used, text.data(), static_cast<int>(text.size())) == 0 && buf != nullptr)
    out.assign(buf, static_cast<size_t>(used));
  freemem(buf);
  return out;
}

}  // namespace

std::u16string widen(std::string_view text) { return convert_text<std::u16string>(text, btk_native_to_wide_alloc); }

std::string narrow(std::u16string_view text) { return convert_text<std::string>(text, btk_wide_to_native_alloc); }

}  // namespace pub

// ---- the choosers ------------------------------------------------------------------------

namespace choosers {

using pub::narrow;
using pub::widen;

constexpr const char* kFileDialog = "UI File Select Dialog";
constexpr const char* kDirDialog = "UI Dir Select Dialog";

// The bits may be combined. kMustExist is tested before kAskCreate in both OK handlers, so with
// the two together a missing path is refused without the question.
constexpr int kMustExist = 0x1, kAskCreate = 0x2, kAskReplace = 0x4, kKeepCwd = 0x8;

// These tell that the dialog was built once, not that it still stands; build asks for the device
// as well.
bool g_file_built = false;
bool g_dir_built = false;

// Since the handlers hold its address, it must not move or end while they are bound; unbind sees
// to that. device and search are borrowed pointers. result comes from getmem, passes to the caller
// through run, and stays null unless accept filled it. The position in type_patterns is also the
// item's name in the "types" list.
struct Chooser {
  bool file = true;
  const char* device = nullptr;
  std::u16string title;
  std::string drive;      // of the current directory
  std::string directory;  // the current directory without its drive
  char* result = nullptr;
  const char* search = nullptr;
  int flags = 0;
  // What the user typed or picked; it grows with its text.
  std::string filter;
  std::vector<std::string> type_patterns;
};

btkPathStyle style() { return zfa_path_style(); }
char sep() { return style() == btkPathStyle::windows ? '\\' : '/'; }

std::string cwd_of(const Chooser& c) { return c.drive + c.directory; }

std::string process_cwd() {
  btkFSEntry e;
  if (!e.SetToCurrentDirectory() || e.IsEmpty()) return std::string(1, sep());
  return e.NativeText();
}

bool is_dir(const std::string& path) {
  btkFSEntry e(path.c_str(), style());
  return !e.IsEmpty() && e.IsDirectory();
}

bool exists(const std::string& path) {
  btkFSEntry e(path.c_str(), style());
  return !e.IsEmpty() && e.Exists();
}

// Takes a directory apart; one that is gone is rebuilt from its drive and
// directory text, and failing that the process's current directory stands.
void set_directory(Chooser& c, const std::string& path) {
  // Each fallback is tried only when the one before is no directory. The two fields are always set
  // together, so that cwd_of can join them again.
  std::string dir = path;
  if (!is_dir(dir)) dir = pub::path_drive(path, style()) + pub::path_directory(path, style());
  if (!is_dir(dir)) dir = process_cwd();
  c.drive = pub::path_drive(dir, style());
  c.directory = pub::path_directory(dir, style());
}

// A message that is missing or empty falls back to the English text; the pointer is not the
// caller's to free.
const char16_t* catalog(int id, const char16_t* english) {
  const char16_t* text = _ui_msg_text(id, 0);
  return text != nullptr && text[0] != 0 ? text : english;
}

// The names of a directory's files (kind 2) or folders (kind 4); nothing
// when it cannot be listed.
std::vector<std::string> listing(const std::string& dir, int kind) {
  std::vector<std::string> names;
  Zfa* z = zfa_new_from_dir_name(dir.c_str());
  if (z == nullptr) return names;
  int count = 0;
  Zfa** array = nullptr;
  // A scan that fails falls through to the same two releases and leaves the list empty, and an
  // entry whose full name cannot be had is passed over. ZFA_SCAN_CALLER_OWNS is why the array is
  // freed here.
  if (zfa_scandir(z, kind | ZFA_SCAN_CALLER_OWNS, nullptr, nullptr, &count, &array) == ZFA_OK) {
    for (int i = 0; i < count; ++i) {
      char full[ZFA_NAME_SIZE] = "";
      if (zfa_get_full_name_fold(array[i], full, 0) != ZFA_OK) continue;
      std::string name = pub::path_last_component(full, style());
      if (name.empty() || name == "." || name == "..") continue;
      names.push_back(name);
    }
  }
  zfa_free_list(&array);
  zfa_free_zel_file(&z);
  return names;
}

// Sorted without regard to case, unit by unit folded to lower case; among
// names that fold alike, the one listed later goes first. Each name is
// folded once and the whole list sorted once.
std::vector<std::string> sorted_nocase(std::vector<std::string> names) {
  std::vector<std::u16string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) {
    std::u16string key = widen(name);
    for (char16_t& unit : key) unit = static_cast<char16_t>(btk_u_towlower(unit));
    keys.push_back(std::move(key));
  }
  // Positions are sorted in place of the names, as a position leads to both the key and the name.
  // Comparing positions on a tie leaves no two equal, so std::sort has just one possible order:
  // "B", "a", "b" come out as "a", "b", "B".
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
    const int c = keys[a].compare(keys[b]);
    return c != 0 ? c < 0 : a > b;
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (size_t i : order) sorted.push_back(std::move(names[i]));
  return sorted;
}

// names and labels must be equally long: both arrays are passed with the count of names, so too
// few labels would be read past their end. The pointer arrays only borrow from the strings, which
// therefore have to last through the call. Empty lists clear the items.
void set_items(const char* d, const char* component, const std::vector<std::string>& names,
               const std::vector<std::u16string>& labels) {
  std::vector<const char*> n;
  std::vector<const char16_t*> l;
  for (const auto& s : names) n.push_back(s.c_str());
  for (const auto& s : labels) l.push_back(s.c_str());
  const int count = static_cast<int>(n.size());
  ui_modify(d, component, UI_names_Attr, count, count > 0 ? n.data() : nullptr, UI_labels_Attr, count,
            count > 0 ? l.data() : nullptr, 0);
}

std::vector<std::string> selected(const char* d, const char* component) {
  int count = 0;
  char** names = nullptr;
  ui_inquire(d, component, UI_selected_names_Attr, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; i < count && names != nullptr; ++i) out.emplace_back(names[i] != nullptr ? names[i] : "");
  // The count goes along because this attribute is a counted one, and ui_vfree reads an int before
  // the pointer for those. The names were copied into out before.
  if (names != nullptr) ui_free(UI_selected_names_Attr, count, &names, 0);
  return out;
}

std::u16string name_text(const char* d) {
  char16_t* value = nullptr;
  ui_inquire(d, "name", UI_value_Attr, &value, 0);
  std::u16string out = value != nullptr ? value : u"";
  if (value != nullptr) ui_free(UI_value_Attr, &value, 0);
  return out;
}

void show_in_name(const char* d, const std::u16string& text) {
  ui_modify(d, "name", UI_value_Attr, text.c_str(), 0);
  ui_do_operation(d, "name", UI_set_selection_Op);
}

// The files handler: the one file picked goes into name, and the list
// browses from then on.
void files_handler(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  const char* d = c->device;
  // With no file or several picked, the name field keeps its text. fill_files calls this handler
  // directly too, right after it replaced the items.
  const auto picked = selected(d, "files");
  if (picked.size() == 1) ui_modify(d, "name", UI_value_Attr, widen(picked[0]).c_str(), 0);
  int policy = 0;
  ui_inquire(d, "files", UI_selection_policy_Attr, &policy, 0);
  if (policy != 2) {
    // Redrawing is off while the policy and the selection change, so no state in between is shown.
    // The selection was read before the policy changes and is set again afterwards, whatever the
    // change did to it. keep borrows its pointers from picked.
    ui_modify(d, "files", UI_redraw_Attr, 0, 0);
    std::vector<const char*> keep;
    for (const auto& s : picked) keep.push_back(s.c_str());
    ui_modify(d, "files", UI_selection_policy_Attr, 2, 0);
    ui_modify(d, "files", UI_selected_names_Attr, static_cast<int>(keep.size()), keep.empty() ? nullptr : keep.data(),
              0);
    ui_modify(d, "files", UI_redraw_Attr, 1, 0);
  }
}

void fill_files(Chooser& c) {
  const char* d = c.device;
  const std::string dir = cwd_of(c);
  std::vector<std::u16string> patterns;
  for (const auto& p : pub::split_patterns(c.filter)) patterns.push_back(widen(p));
  std::vector<std::string> kept;
  // An empty filter gives no patterns; the directory is then not even read, and the list is
  // emptied.
  if (!patterns.empty())
    for (auto& name : listing(dir, ZFA_SCAN_FILES))
      if (pub::matches_patterns(widen(name), patterns)) kept.push_back(std::move(name));
  kept = sorted_nocase(std::move(kept));
  std::vector<std::u16string> labels;
  for (const auto& k : kept) labels.push_back(widen(k));
  set_items(d, "files", kept, labels);
  // Called by hand to bring the list's policy back to 2 after folder_handler put it to 1, and to
  // show a single file still selected.
  files_handler(&c, nullptr);
}

void fill_folders(Chooser& c) {
  const char* d = c.device;
  const btkPathStyle st = style();
  const char s = sep();
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  // One item per level from the root down.
  std::vector<std::string> levels;
  // Cuts the directory at its separators: "/usr/lib" gives the levels "usr" and "lib". The items
  // then are "/" as "<open> /", "/usr" as " <open> usr" and "/usr/lib" as "  <current> lib", one
  // blank more per level, with the subfolders behind them indented by three.
  std::string part;
  for (char ch : c.directory) {
    if (ch == '/' || ch == s) {
      if (!part.empty()) levels.push_back(part), part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) levels.push_back(part);
  std::string path = c.drive + s;
  const std::u16string root_label = widen(c.drive) + char16_t(s);
  names.push_back(path);
  labels.push_back((levels.empty() ? u"<current> " : u"<open> ") + root_label);
  for (size_t i = 0; i < levels.size(); ++i) {
    // Only the root already ends with a separator, so the others need one before the next level.
    if (path.back() != s) path += s;
    path += levels[i];
    names.push_back(path);
    labels.push_back(std::u16string(i + 1, u' ') + (i + 1 == levels.size() ? u"<current> " : u"<open> ") +
                     widen(levels[i]));
  }
  // The last item so far is the current folder, taken now because the subfolders are appended
  // behind it.
  const std::string current = names.back();
  const std::u16string indent(levels.size() + 1, u' ');
  std::vector<std::string> subs;
  // Items are named by full paths, so that folder_handler can pass a picked one straight to
  // set_directory; only the label shows the last component.
  for (const auto& sub : listing(current, ZFA_SCAN_DIRS)) subs.push_back(pub::path_resolve(current, sub, st));
  subs = sorted_nocase(std::move(subs));
  for (const auto& sub : subs) {
    names.push_back(sub);
    labels.push_back(indent + u"<closed> " + widen(pub::path_last_component(sub, st)));
  }
  set_items(d, "dirs", names, labels);
  const char* pick = current.c_str();
  ui_modify(d, "dirs", UI_selected_names_Attr, 1, &pick, 0);
}

// The drives of the drive table in its order (none on Linux, where the
// selector stays hidden).
void fill_drives(const Chooser& c) {
  ZfaDriveInfo* list = nullptr;
  const int n = zfa_list_drives(&list);
  std::vector<std::string> names, images;
  std::vector<std::u16string> labels;
  for (int i = 0; i < n && list != nullptr; ++i) {
    const ZfaDriveInfo& info = list[i];
    if (info.letter == 0) continue;
    const char letter = static_cast<char>(info.letter | 0x20);
    const char* image = pub::drive_image(info.drive_type, info.media_type);
    // The name has the same form path_drive gives, a lower case letter and a colon, as
    // select_drive compares the two.
    names.push_back(std::string(1, letter) + ":");
    labels.push_back(widen(pub::drive_label(static_cast<char>(info.letter & ~0x20), info.drive_type == DRIVE_REMOTE,
                                            info.volume_name, info.server, info.share)));
    images.emplace_back(image != nullptr ? image : "");
  }
  // By now all that is needed has been copied into strings, so the table can go before the items
  // are set.
  xar_free(&list);
  std::vector<const char*> image_words;
  for (const auto& im : images) image_words.push_back(im.c_str());
  // The images follow in a call of their own, after the items exist, one for each and in the same
  // order.
  set_items(c.device, "drives", names, labels);
  if (!image_words.empty())
    ui_modify(c.device, "drives", UI_item_image_Attr, static_cast<int>(image_words.size()), image_words.data(), 0);
}

// The current directory's drive in the selector: mixed without one, and a
// share not in the list goes in front.
void select_drive(const Chooser& c) {
  const char* d = c.device;
  if (c.drive.empty()) {
    ui_modify(d, "drives", UI_mixed_value_Attr, 1, 0);
    return;
  }
  int count = 0;
  char** all = nullptr;
  ui_inquire(d, "drives", UI_names_Attr, &count, &all, 0);
  bool found = false;
  for (int i = 0; i < count && all != nullptr; ++i) found = found || c.drive == all[i];
  // The first name is copied before the array is freed, as the insertion below needs it as the
  // place to insert before. With an empty list a null goes in instead.
  const std::string first = count > 0 && all != nullptr ? all[0] : "";
  if (all != nullptr) ui_free(UI_names_Attr, count, &all, 0);
  const char* name = c.drive.c_str();
  if (!found) {
    const std::u16string label = widen(c.drive);
    ui_do_operation(d, "drives", UI_insert_items_Op, first.empty() ? nullptr : first.c_str(), 1, &name,
                    UI_label_Attr, label.c_str(), UI_bitmap_Attr, "UI remote device image", 0);
  }
  ui_modify(d, "drives", UI_selected_names_Attr, 1, &name, 0);
}

// The order matters: set_directory comes first, as it may replace a folder that has gone, and the
// drive, lists and path text all read its fields. The file chooser shows the path in its "dir"
// label, the directory chooser in its name field, so there a refresh overwrites what was typed.
void refresh(Chooser& c) {
  const char* d = c.device;
  ui_set_cursor("UI busy cursor image");
  set_directory(c, cwd_of(c));
  select_drive(c);
  if (c.file) fill_files(c);
  fill_folders(c);
  const std::u16string where = widen(cwd_of(c));
  if (c.file) {
    ui_modify(d, "dir", UI_label_Attr, where.c_str(), 0);
  } else {
    ui_modify(d, "name", UI_value_Attr, where.c_str(), 0);
  }
  ui_set_cursor(nullptr);
}

// The question boxes: the name is an argument of the message, never part
// of its format.
int ask(const Chooser& c, int kind, int buttons, int default_button, int id, const char16_t* english,
        const std::u16string& name) {
  // Room for the name plus 2048 units for the message around it, so a long path does not shrink
  // the space for the text.
  std::vector<WCHAR> buffer(name.size() + 2048);
  std::u16string text;
  if (msg_get_formatted(buffer.data(), static_cast<int>(buffer.size()), id, name.c_str()) != nullptr) {
    text = buffer.data();
  } else {
    text = english;
    // Only the English fallback is filled in by hand, with the name put in place of the first %ws.
    const size_t at = text.find(u"%ws");
    if (at != std::u16string::npos) text.replace(at, 3, name);
  }
  return ui_message_dialog(kind, c.title.c_str(), text.c_str(), nullptr, buttons, default_button);
}

// Any earlier result is released first, so accepting again does not lose a block. The copy
// includes the terminator. If the memory cannot be had, the dialog still closes and result is
// null, which the caller sees as a cancelled call.
void accept(Chooser& c, const std::string& path) {
  freemem(c.result);
  c.result = static_cast<char*>(getmem(path.size() + 1));
  if (c.result != nullptr) std::memcpy(c.result, path.c_str(), path.size() + 1);
  ui_exit_device(c.device, 0);
}

// Items in "types" are named by their position in decimal, so index 2 picks the item "2". A
// negative index clears the selection.
void select_type(Chooser& c, int index) {
  const char* pick = nullptr;
  const std::string name = std::to_string(index);
  if (index >= 0) pick = name.c_str();
  ui_modify(c.device, "types", UI_selected_names_Attr, index >= 0 ? 1 : 0, index >= 0 ? &pick : nullptr, 0);
}

enum class Typed { nothing, folder, other };

// The name typed, resolved against the current folder into path: a folder
// becomes the one shown, anything else moves the chooser to its parent.
Typed take_typed(Chooser& c, std::u16string& typed, std::string& path) {
  typed = name_text(c.device);
  if (typed.empty()) return Typed::nothing;
  const btkPathStyle st = style();
  // The path is built from the current folder before anything changes: "../x" typed in "/srv/data"
  // means "/srv/x".
  path = pub::path_resolve(cwd_of(c), narrow(typed), st);
  if (is_dir(path)) {
    set_directory(c, path);
    refresh(c);
    return Typed::folder;
  }
  // Only the fields move here; the lists still show the old folder until a refresh, which also
  // checks that the parent exists.
  c.drive = pub::path_drive(path, st);
  c.directory = pub::path_directory(pub::path_parent(path, st), st);
  return Typed::other;
}

void file_ok(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  std::u16string typed;
  std::string path;
  // An empty name does nothing, and a typed folder has already been shown by take_typed, so
  // neither closes the file chooser.
  if (take_typed(*c, typed, path) != Typed::other) return;
  const btkPathStyle st = style();
  const std::string name = pub::path_last_component(path, st);
  // A name with a wildcard is a new filter and not a file: "*.c *.h" becomes "*.c,*.h", the list
  // is filled again and the dialog stays open.
  if (name.find_first_of("*?") != std::string::npos) {
    std::string joined;
    for (const auto& p : pub::split_patterns(name)) joined += (joined.empty() ? "" : ",") + p;
    c->filter = joined;
    refresh(*c);
    show_in_name(c->device, widen(c->filter));
    return;
  }
  const bool there = exists(path);
  // A file missing from the folder is looked for along the search path. A hit is not accepted at
  // once: the chooser moves to its folder and puts the name in the field, and the next OK finds it
  // there.
  if (!there && c->search != nullptr && c->search[0] != 0) {
    WCHAR found[ZFA_NAME_SIZE] = {};
    const std::u16string wname = widen(name);
    if (zel_perform_search_no_ver_default(wname.c_str(), nullptr, c->search, 0, found) == 1 && exists(narrow(found))) {
      set_directory(*c, pub::path_parent(narrow(found), st));
      // The first type whose patterns fit the name becomes the filter; if none does, "*" makes
      // sure the found file is listed.
      int index = -1;
      for (size_t i = 0; i < c->type_patterns.size() && index < 0; ++i) {
        std::vector<std::u16string> ps;
        for (const auto& p : pub::split_patterns(c->type_patterns[i])) ps.push_back(widen(p));
        if (pub::matches_patterns(wname, ps)) index = static_cast<int>(i);
      }
      // The filter must be set before refresh, which fills the list from it, and the name after
      // refresh and select_type, so that it stands last.
      c->filter = index >= 0 ? c->type_patterns[static_cast<size_t>(index)] : "*";
      if (index >= 0) select_type(*c, index);
      refresh(*c);
      ui_modify(c->device, "name", UI_value_Attr, wname.c_str(), 0);
      return;
    }
  }
  if (!there && (c->flags & kMustExist) != 0) {
    ask(*c, UI_MSGBOX_ERROR, UI_MSGBOX_OK, UI_MSGBOX_OK, 18104335,
        u"%ws\nFile not found.\nPlease verify the correct file name was given", typed);
    return;
  }
  if (!there && (c->flags & kAskCreate) != 0 &&
      ask(*c, UI_MSGBOX_WARNING, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_YES, 18104336,
          u"Cannot find the file %ws.\nDo you want to create a new file ?", typed) != UI_MSGBOX_YES)
    return;
  // The default button is No here, while the question about creating has Yes, so a hasty Return
  // does not agree to a replacement.
  if (there && (c->flags & kAskReplace) != 0 &&
      ask(*c, UI_MSGBOX_WARNING, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_NO, 18104337,
          u"%ws already exists.\nDo you want to replace it ?", typed) != UI_MSGBOX_YES)
    return;
  accept(*c, path);
}

void dir_ok(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  std::u16string typed;
  std::string path;
  const Typed t = take_typed(*c, typed, path);
  if (t == Typed::nothing) return;
  if (t == Typed::folder) {
    // take_typed has made the folder the current one, so change_directory will later enter the
    // chosen folder itself. A new directory accepted below is only returned by name; the chooser
    // then stands in its parent.
    accept(*c, path);
    return;
  }
  if (exists(path)) {
    ask(*c, UI_MSGBOX_ERROR, UI_MSGBOX_OK, UI_MSGBOX_OK, 18104340, u"%ws is not a directory", typed);
  } else if ((c->flags & kMustExist) != 0) {
    ask(*c, UI_MSGBOX_ERROR, UI_MSGBOX_OK, UI_MSGBOX_OK, 18104338,
        u"%ws\nDirectory not found.\nPlease verify the correct path was given", typed);
  } else if ((c->flags & kAskCreate) != 0) {
    if (ask(*c, UI_MSGBOX_WARNING, UI_MSGBOX_YES | UI_MSGBOX_NO, UI_MSGBOX_YES, 18104339,
            u"Cannot find the directory %ws.\nDo you want to create a new directory ?", typed) == UI_MSGBOX_YES)
      accept(*c, path);
  }
}

void folder_handler(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  // A temporary policy: once a folder is shown, the refresh ends in files_handler, which sets 2
  // again.
  if (c->file) ui_modify(c->device, "files", UI_selection_policy_Attr, 1, 0);
  const auto picked = selected(c->device, "dirs");
  if (picked.size() != 1) return;
  set_directory(*c, picked[0]);
  refresh(*c);
}

void drive_handler(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  const auto picked = selected(c->device, "drives");
  if (picked.size() != 1 || picked[0].empty()) return;
  const std::string& drive = picked[0];
  // A letter goes to that drive's current directory, a share to its root.
  const std::string target = drive.back() == ':' ? drive + "." + sep() : drive + sep();
  set_directory(*c, pub::path_resolve(cwd_of(*c), target, style()));
  refresh(*c);
}

void type_handler(void* data, void*) {
  auto* c = static_cast<Chooser*>(data);
  const auto picked = selected(c->device, "types");
  if (picked.size() != 1) return;
  // The item's name is its index. A negative number would become a huge unsigned one, so the
  // single test below rejects it too.
  const size_t index = static_cast<size_t>(std::atoi(picked[0].c_str()));
  if (index >= c->type_patterns.size()) return;
  c->filter = c->type_patterns[index];
  // Only the files depend on the type, so the folders and drives are not read again.
  fill_files(*c);
  show_in_name(c->device, widen(c->filter));
}

// The default button follows the focus: cancel when it has it, else ok.
void focus_handler(void*, void*) {
  char* component = nullptr;
  ui_global_inquire(UI_action_component_Attr, &component, 0);
  // The name is the kernel's own, not a copy.
  const char* wanted = component != nullptr && std::strcmp(component, "cancel") == 0 ? "cancel" : "ok";
  char* current = nullptr;
  // The device name is fixed because only file_select binds this handler. The button is changed
  // only when it differs from the wanted one.
  ui_inquire(kFileDialog, kFileDialog, UI_default_button_Attr, &current, 0);
  if (current == nullptr || std::strcmp(current, wanted) != 0)
    ui_modify(kFileDialog, kFileDialog, UI_default_button_Attr, wanted, 0);
  ui_free(UI_default_button_Attr, &current, 0);
}

// The data is the device name, a constant, and not the Chooser, so this binding may outlast a
// call. result is left null, which is how the caller learns of the cancelling.
void exit_cancel(void* device, void*) { ui_exit_device(static_cast<const char*>(device), -1); }

// The dialogs' translation table: their texts and catalogue messages.
void make_translation() {
  static const char* const sources[] = {
      "OK",
      "Cancel",
      "Open File",
      "List Files of &Type:",
      "File &Name:",
      "&Path:",
      "Dri&ves:",
      "&Directories:",
      "&Folders:",
      "%ws\nFile not found.\nPlease verify the correct file name was given",
      "Cannot find the file %ws.\nDo you want to create a new file ?",
      "%ws already exists.\nDo you want to replace it ?",
      "%ws\nDirectory not found.\nPlease verify the correct path was given",
      "Cannot find the directory %ws.\nDo you want to create a new directory ?",
      "%ws is not a directory",
      "Choose Directory",
  };
  static const int numbers[] = {18104326, 18104328, 18104330, 18104331, 18104332, 18104473, 18104333, 18104334,
                                18104474, 18104335, 18104336, 18104337, 18104338, 18104339, 18104340, 18104341};
  // The two arrays run in parallel and 16 is their common length; a text added to one needs its
  // number at the same place in the other, and a new count here.
  ui_global_do_operation(UI_global_create_translation_Op, sources, numbers, 16);
}

// 1 when the device was made now, 0 when it stood, -1 when it cannot be.
int build(const char* device, const char* resource, const char* text, bool* built) {
  int there = 0;
  // The flag alone is not enough, as the device may have been destroyed since. It is then built
  // anew and 1 is returned, which makes file_select bind its lasting actions again.
  if (*built) ui_global_do_operation(UI_global_component_exist_Op, device, device, &there);
  if (there != 0) return 0;
  // The table has to exist before the device is created from its resource text.
  make_translation();
  if (ui_create_device_from_string(device, resource, text) != 0) return -1;
  *built = true;
  return 1;
}

// The name field takes the focus on every call. Its device's Focus may
// still name it from the last call while the window focus went elsewhere
// (a question box closed over it), so the window focus is moved too.
void give_name_focus(const char* d) {
  ui_modify(d, d, UI_focus_Attr, "name", 0);
  const DBHandle name = _ui_mgr_find_component(d, "name");
  if (name != DB_HANDLE_ERROR) _ui_focus_grab(name);
  ui_do_operation(d, "name", UI_set_selection_Op);
}

// The start directory from the initial path: below the current directory
// unless it has a drive or a root of its own.
std::string start_directory(const char* initial) {
  const std::string cwd = process_cwd();
  if (initial == nullptr || initial[0] == 0) return cwd;
  const std::string path = pub::path_resolve(cwd, initial, style());
  if (is_dir(path)) return path;
  // The parent is not checked here; set_directory, to which both callers pass the result, falls
  // back if it is gone.
  return pub::path_parent(path, style());
}

// The bindings that carry the call's record go with the call: an action
// that reached the put-away dialog later would find the record gone.
void unbind(const char* d, bool file) {
  // Each removal names the same function that was bound, so ok and name depend on the kind of
  // chooser. A binding to the Chooser added in file_select or dir_select needs its removal here.
  ui_remove_action(d, "ok", UI_Activate_Action, file ? file_ok : dir_ok);
  ui_remove_action(d, "name", UI_Activate_Action, file ? file_ok : dir_ok);
  ui_remove_action(d, "dirs", UI_Activate_Action, folder_handler);
  ui_remove_action(d, "drives", UI_Select_Action, drive_handler);
  if (!file) return;
  ui_remove_action(d, "files", UI_Activate_Action, file_ok);
  ui_remove_action(d, "files", UI_Select_Action, files_handler);
  ui_remove_action(d, "types", UI_Select_Action, type_handler);
}

// Makes the folder the dialog ended in the process's current directory.
void change_directory(const Chooser& c) {
  // A cancelled call has no result and leaves the process where it was, as does kKeepCwd.
  if (c.result == nullptr || (c.flags & kKeepCwd) != 0) return;
  Zfa* z = zfa_new_from_dir_name(cwd_of(c).c_str());
  if (z != nullptr && zfa_is_location_type(z, 1) != 0) zfa_chdir(z);
  zfa_free_zel_file(&z);
}

// Whether the initial path is shown in the name: with flag 0x1 only when
// it exists.
bool offer_initial(const char* initial_path, int flags) {
  return initial_path != nullptr && initial_path[0] != 0 &&
         ((flags & kMustExist) == 0 || exists(pub::path_resolve(process_cwd(), initial_path, style())));
}

// Runs the shown chooser with the caller's actions put aside; the
// process then works in the folder it ended in.
char* run(Chooser& c) {
  // The order is what makes the call work: the saved actions are restored as soon as the
  // activation returns, the dialog is hidden, and the bindings to c are removed before c ends with
  // the caller's frame. The result is read last, as the handlers fill it during the activation.
  give_name_focus(c.device);
  void* saved = nullptr;
  ui_global_do_operation(UI_global_backup_actions_Op, &saved);
  ui_activate_device(c.device);
  ui_global_do_operation(UI_global_restore_actions_Op, &saved);
  ui_unmanage_device(c.device);
  unbind(c.device, c.file);
  change_directory(c);
  return c.result;
}

char* file_select(const char16_t* title, int type_count, const char* const* type_patterns,
                  const char16_t* const* type_labels, const char* initial_filter, const char* initial_path,
                  const char* search_path, int flags) {
  const char* d = kFileDialog;
  Chooser c;
  c.file = true;
  c.device = d;
  c.flags = flags;
  c.search = search_path;
  set_directory(c, start_directory(initial_path));
  const int made = build(d, "ui_file_select_dialog.res", pub::kFileSelectDialogText, &g_file_built);
  // Nothing is bound to c yet, so returning here leaves no pointer to it behind.
  if (made < 0) return nullptr;
  // These bindings do not refer to c, so they are made once for each built device. Those after
  // this block carry the address of this call's c and are therefore set on every call.
  if (made == 1) {
    ui_set_action(d, d, UI_Close_Action, exit_cancel, const_cast<char*>(d), nullptr);
    ui_set_action(d, "cancel", UI_Activate_Action, exit_cancel, const_cast<char*>(d), nullptr);
    for (const char* f : {"ok", "cancel", "name", "files", "types", "dirs", "drives"})
      ui_set_action(d, f, UI_FocusIn_Action, focus_handler, nullptr, nullptr);
  }
  ui_set_action(d, "ok", UI_Activate_Action, file_ok, &c, nullptr);
  ui_set_action(d, "name", UI_Activate_Action, file_ok, &c, nullptr);
  ui_set_action(d, "files", UI_Activate_Action, file_ok, &c, nullptr);
  ui_set_action(d, "files", UI_Select_Action, files_handler, &c, nullptr);
  ui_set_action(d, "dirs", UI_Activate_Action, folder_handler, &c, nullptr);
  ui_set_action(d, "drives", UI_Select_Action, drive_handler, &c, nullptr);
  ui_set_action(d, "types", UI_Select_Action, type_handler, &c, nullptr);

  c.title = title != nullptr && title[0] != 0 ? title : catalog(18104330, u"Open File");
  ui_modify(d, d, UI_label_Attr, c.title.c_str(), 0);
  ui_modify(d, "dir", UI_label_Attr, u"cwd", 0);
  ui_modify(d, "name", UI_value_Attr, u"", 0);
  ui_manage_device(d);

  c.filter = initial_filter != nullptr ? initial_filter : "";
  fill_drives(c);
  const int types = std::max(type_count, 0);
  std::vector<std::string> names;
  std::vector<std::u16string> labels;
  int chosen = 0;
  for (int i = 0; i < types; ++i) {
    const char* p = type_patterns != nullptr && type_patterns[i] != nullptr ? type_patterns[i] : "";
    c.type_patterns.emplace_back(p);
    names.push_back(std::to_string(i));
    // A type without a label shows its pattern text instead, and one without a pattern gets an
    // empty one, so the three lists stay equally long.
    labels.emplace_back(type_labels != nullptr && type_labels[i] != nullptr ? type_labels[i] : widen(p));
    if (initial_filter != nullptr && c.type_patterns.back() == initial_filter && chosen == 0) chosen = i;
  }
  set_items(d, "types", names, labels);
  // With types given, the chosen type's pattern replaces the initial filter, so a filter that
  // equals none of them gives way to type 0. Without types the initial filter stands.
  if (types > 0) {
    select_type(c, chosen);
    c.filter = c.type_patterns[static_cast<size_t>(chosen)];
  }
  refresh(c);
  if (types > 0) show_in_name(d, widen(c.filter));

  // Comes after the pattern was put in the name field, so an initial path wins over it.
  if (offer_initial(initial_path, flags))
    ui_modify(d, "name", UI_value_Attr, widen(pub::path_last_component(initial_path, style())).c_str(), 0);
  return run(c);
}

char* dir_select(const char16_t* title, const char* initial_path, int flags) {
  const char* d = kDirDialog;
  Chooser c;
  c.file = false;
  c.device = d;
  c.flags = flags;
  set_directory(c, start_directory(initial_path));
  if (build(d, "ui_dir_select_dialog.res", pub::kDirSelectDialogText, &g_dir_built) < 0) return nullptr;
  // Here the cancel bindings are simply set again on each call, so whether build made the device
  // or found it makes no difference.
  ui_set_action(d, d, UI_Close_Action, exit_cancel, const_cast<char*>(d), nullptr);
  ui_set_action(d, "cancel", UI_Activate_Action, exit_cancel, const_cast<char*>(d), nullptr);
  ui_set_action(d, "ok", UI_Activate_Action, dir_ok, &c, nullptr);
  ui_set_action(d, "name", UI_Activate_Action, dir_ok, &c, nullptr);
  ui_set_action(d, "dirs", UI_Activate_Action, folder_handler, &c, nullptr);
  ui_set_action(d, "drives", UI_Select_Action, drive_handler, &c, nullptr);

  c.title = title != nullptr && title[0] != 0 ? title : catalog(18104341, u"Choose Directory");
  ui_modify(d, d, UI_label_Attr, c.title.c_str(), 0);
  // There are no drives to choose: the Tab shows its empty page.
  const char* page = "empty_layout";
  ui_modify(d, "drives_tab", UI_selected_names_Attr, 1, &page, 0);
  ui_do_operation(d, d, UI_reset_dialog_size_Op);
  ui_manage_device(d);
  fill_drives(c);
  refresh(c);
  // Has to follow refresh, which writes the current folder into the same field.
  if (offer_initial(initial_path, flags)) ui_modify(d, "name", UI_value_Attr, widen(initial_path).c_str(), 0);
  return run(c);
}

}  // namespace choosers

char* ui_file_select_dialog(const char16_t* title, int type_count, const char* const* type_patterns,
                            const char16_t* const* type_labels, const char* initial_filter,
                            const char* initial_path, const char* search_path, int flags) {
  // The returned path was allocated with getmem and belongs to the caller; null means cancelled or
  // that the dialog could not be built.
  return choosers::file_select(title, type_count, type_patterns, type_labels, initial_filter, initial_path,
                               search_path, flags);
}

char* ui_dir_select_dialog(const char16_t* title, const char* initial_path, int flags) {
  return choosers::dir_select(title, initial_path, flags);
}
