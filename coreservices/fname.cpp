// File-name text helpers (see coreservices/fname.h).
#include "coreservices/fname.h"

#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/hostinfo.h"
#include "intl/utf8.h"
#include "rtlcore/print.h"

namespace {

using WTraits = std::char_traits<WCHAR>;

// Counts the terminator, so names of at most 259 characters pass.
constexpr int kFnameMax = 260;

// The characters that make a name worth parsing. The table is filled once;
// filling it twice gives the same bytes, so no lock is needed.
constexpr char kSpecial[] = ".@;/\\$~!:[]<>()";
unsigned char g_special[128];
bool g_special_ready = false;

void fill_special() {
  if (g_special_ready) return;
  for (const char* c = kSpecial; *c != '\0'; ++c) g_special[static_cast<unsigned char>(*c)] = 1;
  g_special_ready = true;
}

WCHAR style_delim(btkPathStyle style) { return style == btkPathStyle::windows ? u'\\' : u'/'; }

// Adds delim unless the path already ends with either kind of slash. size counts the terminator,
// or is -1 for no limit: with size 10 a length of 8 is the longest accepted. An empty path is left
// alone unless allow_empty is set, as a lone slash would turn it into the root.
template <typename Ch>
int add_delim(Ch* path, int size, Ch delim, int allow_empty) {
  if (path == nullptr) return 0;
  size_t len = std::char_traits<Ch>::length(path);
  if (len == 0 && allow_empty == 0) return 0;
  if (len > 0 && (path[len - 1] == '\\' || path[len - 1] == '/')) return 0;
  // Signed, so that a size of 0 gives a limit of -1 and refuses; unsigned it would wrap to a huge
  // one.
  if (size != -1 && static_cast<long>(len) >= static_cast<long>(size) - 1) {
    dbg_info_msg("add_dir_delim", "max len of %d exceeded", size);
    return 0;
  }
  path[len] = delim;
  path[len + 1] = 0;
  return 1;
}

bool is_digit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// The directory keeps its trailing delimiter and the extension its dot: "/d/a.prt.3" in the slash
// style gives "/d/", "a" and ".prt.3". Only the style's own delimiter separates, and an output
// that is null is skipped.
int split_path_name_ext(const WCHAR* path, WCHAR* dir, WCHAR* name, WCHAR* ext, btkPathStyle style) {
  if (path == nullptr) return ZEL_FNAME_NULL_ARG;
  size_t len = WTraits::length(path);
  if (len >= kFnameMax) return ZEL_FNAME_NULL_ARG;
  WCHAR delim = style_delim(style);
  size_t rest = 0;
  for (size_t i = 0; i < len; ++i)
    if (path[i] == delim) rest = i + 1;
  size_t dot = len;
  // Starts after the name's first character, so that a leading dot belongs to the name: ".abc" has
  // no extension.
  for (size_t i = rest + 1; i < len; ++i)
    if (path[i] == u'.') {
      dot = i;
      break;
    }
  if (dir != nullptr) {
    WTraits::copy(dir, path, rest);
    dir[rest] = 0;
  }
  if (name != nullptr) {
    WTraits::copy(name, path + rest, dot - rest);
    name[dot - rest] = 0;
  }
  if (ext != nullptr) {
    WTraits::copy(ext, path + dot, len - dot);
    ext[len - dot] = 0;
  }
  return 0;
}

// Splits "inst<gen>" into generic "gen" and instance "inst". Text that does not end in '>' or has
// no '<' is all generic, with an empty instance.
int split_instance_notation(const char* text, char* generic, char* instance) {
  if (text == nullptr || generic == nullptr || instance == nullptr) return ZEL_FNAME_NULL_ARG;
  size_t len = std::strlen(text);
  const char* open = nullptr;
  if (len > 0 && text[len - 1] == '>') {
    for (const char* p = text + len - 1; p > text; --p)
      if (p[-1] == '<') {
        open = p - 1;
        break;
      }
  }
  if (open == nullptr) {
    std::memmove(generic, text, len + 1);
    instance[0] = '\0';
    return 0;
  }
  // The outputs may share storage with the text: take the parts first.
  std::string inst(text, static_cast<size_t>(open - text));
  std::string gen(open + 1, static_cast<size_t>(text + len - 1 - (open + 1)));
  std::memcpy(generic, gen.c_str(), gen.size() + 1);
  std::memcpy(instance, inst.c_str(), inst.size() + 1);
  return 0;
}

int name_has_special_chars(const WCHAR* name) {
  if (name == nullptr) return 0;
  fill_special();
  for (const WCHAR* p = name; *p != 0; ++p)
    if (*p < 128 && g_special[*p] != 0) return 1;
  return 0;
}

// Returns where to cut the version off: 5 for "a.prt.12", and also 5 for "a.prt", where it is the
// length. Digits with no dot before them are not a version.
int version_suffix_pos(const WCHAR* name) {
  if (name == nullptr) return 0;
  int len = static_cast<int>(WTraits::length(name));
  int i = len;
  while (i > 0 && is_digit(name[i - 1])) --i;
  if (i < len && i > 0 && name[i - 1] == u'.') return i - 1;
  return len;
}

int add_dir_delim(char* path, int size, char delim, int allow_empty) {
  return add_delim(path, size, delim, allow_empty);
}

int add_dir_delim_w(WCHAR* path, int size, WCHAR delim, int allow_empty) {
  return add_delim(path, size, delim, allow_empty);
}

// Style 3 gives forward slashes and 4 backslashes, with '|' taken as a delimiter by both; other
// styles change nothing. The result is the length of the path.
int convert_path_delims(char* path, int style) {
  if (path == nullptr) return 0;
  int i = 0;
  for (; path[i] != '\0'; ++i) {
    char c = path[i];
    if (style == 3 && (c == '\\' || c == '|')) path[i] = '/';
    else if (style == 4 && (c == '/' || c == '|')) path[i] = '\\';
  }
  return i;
}

int strip_dir_delim(char* path, int keep_root) {
  if (path == nullptr) return 0;
  size_t len = std::strlen(path);
  if (len == 0 || (path[len - 1] != '\\' && path[len - 1] != '/')) return 0;
  if (keep_root != 0) {
    // A lone slash is a root, and so is one after a colon or another slash, as in "C:/"; cutting
    // it would change what the path names.
    if (len == 1) return 0;
    char before = path[len - 2];
    if (before == '/' || before == ':' || before == '\\') return 0;
  }
  path[len - 1] = '\0';
  return 1;
}

// Joins dir, name<generic>, ext and version, leaving out empty parts. ext is passed without its
// dot, unlike the one split_path_name_ext gives. out needs room for 260 characters; a result that
// would not fit leaves it empty and returns 1.
int zel_build_pattern(const WCHAR* dir, const WCHAR* name, const WCHAR* generic, const WCHAR* ext,
                      const WCHAR* version, WCHAR* out, btkPathStyle style) {
  if (out == nullptr) return ZEL_FNAME_NULL_ARG;
  std::u16string text;
  if (dir != nullptr && dir[0] != 0) {
    text = dir;
    WCHAR last = text.back();
    if (last != u'\\' && last != u'/') {
      if (text.size() < kFnameMax - 1) text.push_back(style_delim(style));
      else dbg_info_msg("add_dir_delim", "max len of %d exceeded", kFnameMax);
    }
  }
  bool has_name = name != nullptr && name[0] != 0;
  bool has_generic = generic != nullptr && generic[0] != 0;
  if (has_name) {
    // An instance named like its generic is written once: "bolt" and "bolt" give "bolt", not
    // "bolt<bolt>".
    if (has_generic && WTraits::length(name) == WTraits::length(generic) &&
        WTraits::compare(name, generic, WTraits::length(name)) == 0) {
      text += generic;
    } else {
      text += name;
      if (has_generic) {
        text += u'<';
        text += generic;
        text += u'>';
      }
    }
  } else if (has_generic) {
    text += generic;
  }
  if (ext != nullptr && ext[0] != 0) {
    text += u'.';
    text += ext;
  }
  if (version != nullptr && version[0] != 0) {
    text += u'.';
    text += version;
  }
  if (text.size() >= kFnameMax) {
    out[0] = 0;
    return 1;
  }
  WTraits::copy(out, text.c_str(), text.size() + 1);
  return 0;
}

int zel_build_instance_name(const WCHAR* instance, const WCHAR* generic, WCHAR* out) {
  return zel_build_pattern(nullptr, instance, generic, nullptr, nullptr, out);
}

// Returns the length with its terminator; a failure leaves out empty and gives 1, which is that
// same count for empty text.
int zel_platform_signature(WCHAR* out) {
  if (out == nullptr) return ZEL_FNAME_NULL_ARG;
  const zel_sysinfo_record* info = zel_system_info();
  // Four fields of up to 15 bytes, three underscores and the terminator make 64, the room that out
  // must have too.
  char text[4 * 15 + 4];
  int n = btk_snprintf(text, sizeof text, "%.15s_%.15s_%.15s_%.15s", info->processor,
                       info->windows_name, info->version, info->build);
  // The fields are cut by bytes; text that then does not convert leaves
  // out empty.
  int used = 0;
  if (n < 0 || btk_native_to_wide(out, 64, &used, text, -1) != 0) {
    out[0] = 0;
    return 1;
  }
  return static_cast<int>(WTraits::length(out)) + 1;
}

int zel_unversioned_as_1() { return 1; }
