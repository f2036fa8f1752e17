// Style definition files: lines are read bounded, keys and keywords match
// without regard to case, and every line error is reported and skipped.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fileaccess/resdll.h"
#include "rtlcore/memmgr.h"
#include "style_files.h"
#include "style_internal.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiresources/compiled.h"
#include "uiresources/respath.h"
#include "uikernel/styles_upcalls.h"
#include "uistyles/image_files.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// Several names may share one value, as alternative spellings do; the tables are searched from the
// top and the first match wins.
struct keyword {
  const char* name;
  int value;
};
// The table serves two readers: global_line accepts names valued 16 to 44 as scheme keys, and
// color_value accepts names as values, limited to 0 to 15 when it is called with basic_only.
constexpr keyword kColors[] = {
    {"Black", 0}, {"DarkRed", 1}, {"DkRed", 1}, {"DarkGreen", 2}, {"DkGreen", 2}, {"DarkYellow", 3}, {"DkYellow", 3},
    {"DarkBlue", 4}, {"DkBlue", 4}, {"DarkMagenta", 5}, {"DkMagenta", 5}, {"DarkCyan", 6}, {"DkCyan", 6},
    {"LightGrey", 7}, {"LtGrey", 7}, {"DarkGrey", 8}, {"DkGrey", 8}, {"Red", 9}, {"Green", 10}, {"Yellow", 11},
    {"Blue", 12}, {"Magenta", 13}, {"Cyan", 14}, {"White", 15}, {"VeryLight3DShadow", 16}, {"VeryLt3DShadow", 16},
    {"Light3DShadow", 17}, {"Lt3DShadow", 17}, {"Dark3DShadow", 18}, {"Dk3DShadow", 18}, {"VeryDark3DShadow", 19},
    {"VeryDk3DShadow", 19}, {"WindowBackground", 20}, {"WindowText", 21}, {"SunkenBackground", 22},
    {"DisabledText", 23}, {"MenuBackground", 24}, {"MenuText", 25}, {"SelectedBackground", 26},
    {"SelectedText", 27}, {"PopupHelpBackground", 28}, {"PopupHelpText", 29}, {"ActiveTitleBarBackground", 30},
    {"ActiveTitleBarText", 31}, {"ActiveWindowBorder", 32}, {"InactiveTitleBarBackground", 33},
    {"InactiveTitleBarText", 34}, {"InactiveWindowBorder", 35}, {"3DText", 36}, {"ScrollBarBackground", 37},
    {"DisabledBackground", 38}, {"LinkText", 42}, {"ActiveTitleBarGradient", 43}, {"InactiveTitleBarGradient", 44},
    {"Clear", 255}, {"Transparent", 255},
};
constexpr keyword kFontRoles[] = {{"DefaultFont", 0}, {"MenuFont", 1},  {"PopupHelpFont", 2}, {"MessageFont", 3},
                                  {"TitleBarFont", 4}, {"FixedFont", 5}, {"DesktopFont", 6}};
constexpr keyword kPositions[] = {{"TopLeft", 1}, {"Top", 2},     {"TopRight", 3},   {"Left", 4},
                                  {"Center", 5},  {"Middle", 5},  {"Default", 5},    {"Right", 6},
                                  {"BottomLeft", 7}, {"Bottom", 8}, {"BottomRight", 9}};
constexpr keyword kSizingTypes[] = {{"TileHorz", 0}, {"TileVert", 1}, {"Tile", 2},
                                    {"Stretch", 3},  {"NoResize", 4}, {"TrueSize", 4}};

// Returns the value of the first name that matches in any letter case. Since -1 means not found,
// no table may use -1 as a value.
template <size_t N>
int find(const keyword (&table)[N], const char* name) {
  for (const keyword& k : table) {
    if (strcasecmp(k.name, name) == 0) return k.value;
  }
  return -1;
}

// The sscanf widths of 1023 are this size less the terminator, so both must change together. It
// also bounds what apply writes to the name buffer, so a caller's buffer must hold this many
// bytes.
constexpr int kLine = 1024;

// The scheme of the last parse: roles 16 to 44.
ui_color_scheme_t g_scheme;
// g_scheme.name points here, so a scheme handed out by one parse shares its storage with the next
// one that sets a scheme; callers must not free it.
char g_scheme_name[kLine];

struct parser {
  std::vector<ui_style_prop_t> props;
  // A valid section header sets part and nothing resets it to -1, so global lines are recognised
  // only ahead of the first valid header.
  int part = -1, state = -1;  // the section in force; -1 before the first
  bool scheme_used = false;
  // Indexed by role minus 16, so role 42 sits at 26. The caller must fill it, with -1 for roles
  // that are not set.
  int roles[29];
  ui_style_fonts_t* fonts = nullptr;
  char trimmed[kLine];
  int line_number = 0;

  void error(const char* word) { _ui_msg_error(1, "%s: %s at line %d\n", trimmed, word, line_number); }
  // Stamps the record with the part and state in force at the moment of the call, which is why
  // section changes state briefly before it records a copy.
  void emit(int code, int v0 = 0, int v1 = 0, int v2 = 0, int v3 = 0, const char* text = nullptr) {
    ui_style_prop_t p{part, state, code, {v0, v1, v2, v3}, text != nullptr ? text : ""};
    props.push_back(std::move(p));
  }

  // "%s = %d %d %d", then a colour name, then a number; -2 when none fits.
  int color_value(const char* line, bool basic_only) {
    char key[kLine], word[kLine];
    int r, g, b;
    // The three-number form has to be tried first, because the single-number scan would also
    // accept its first number. The key is read up to a blank, so a space is needed before the
    // equals sign.
    if (std::sscanf(line, "%1023s = %d %d %d", key, &r, &g, &b) == 4) {
      // Red goes in the lowest byte and the flag bit marks an RGB value: "255 128 0" gives
      // 0x010080FF.
      return 0x01000000 + (b & 0xFF) * 65536 + (g & 0xFF) * 256 + (r & 0xFF);
    }
    if (std::sscanf(line, "%1023s = %1023s", key, word) == 2) {
      const int c = find(kColors, word);
      // With basic_only a role name such as WindowText (21) is refused here, fails the number scan
      // below as well, and ends as -2.
      if (c != -1 && (!basic_only || c <= 15)) return c;
    }
    if (std::sscanf(line, "%1023s = %d", key, &r) == 2) {
      if (basic_only && (r < 0 || r > 15)) return -2;
      return r;
    }
    return -2;
  }

  void global_line(const char* line, const char* key) {
    char text[kLine];
    if (strcasecmp(key, "Name") == 0) {
      // Reading stops at a semicolon, so a trailing remark is dropped while inner blanks stay: "My
      // Style ; note" becomes "My Style" once the end is trimmed.
      if (std::sscanf(line, "%*s = %1023[^;\n]", text) == 1) {
        size_t n = std::strlen(text);
        while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])) != 0) text[--n] = '\0';
        emit(0, 0, 0, 0, 0, text);
      } else {
        error("Missing value");
      }
      return;
    }
    const int role = find(kColors, key);
    // Names outside the role range are no keys. "Red = 3" finds 9, matches no font role either,
    // and is reported as an unknown token.
    if (role >= 16 && role <= 44) {
      const int c = color_value(line, true);
      if (c == -2) {
        error("Missing value");
        return;
      }
      roles[role - 16] = c;
      // Set by valid role lines alone; without one, _ui_style_parse returns a null scheme and
      // leaves g_scheme untouched.
      scheme_used = true;
      return;
    }
    const int font_role = find(kFontRoles, key);
    if (font_role != -1) {
      if (std::sscanf(line, "%*s = %1023[^;\n]", text) != 1) {
        error("Missing value");
        return;
      }
      // The line is checked for a value even when the caller wants no fonts, so the error report
      // does not depend on that.
      if (fonts == nullptr) return;
      size_t n = std::strlen(text);
      while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])) != 0) text[--n] = '\0';
      const DBHandle current = _ui_krn_font_by_id(font_role);
      int value;
      // The value is either another role's number, 0 to 6, or the handle of a font resolved from
      // the text. A font that cannot be resolved is skipped without a message.
      if (const int other = find(kFontRoles, text); other != -1) {
        value = other;
      } else {
        const DBHandle f = _ui_font_resolve(current, text, nullptr);
        if (f == DB_HANDLE_ERROR) return;
        value = static_cast<int>(f);
      }
      if (static_cast<DBHandle>(value) != current) fonts->push_back({font_role, value});
      return;
    }
    error("Unknown token");
  }

  // Reads "Part" or "Part(State)"; false after reporting.
  bool part_state(char* text, bool need_bracket, int* p, int* s) {
    // The header target must carry its closing bracket, while a copy source after the equals sign
    // need not. The text is cut in place, so callers pass buffers they can spare.
    if (need_bracket) {
      char* close = std::strchr(text, ']');
      if (close == nullptr) {
        error("Missing ]");
        return false;
      }
      *close = '\0';
    } else if (char* close = std::strchr(text, ']'); close != nullptr) {
      *close = '\0';
    }
    char name[kLine] = "", state_name[kLine] = "";
    *s = -1;
    if (char* open = std::strchr(text, '('); open != nullptr) {
      char* close = std::strchr(open + 1, ')');
      if (close == nullptr) {
        error("Missing )");
        return false;
      }
      *close = '\0';
      *open = '\0';
      // Empty parentheses yield no word and are an error; leaving the parentheses out altogether
      // is what gives state -1.
      if (std::sscanf(open + 1, "%1023s", state_name) != 1) {
        error("Unknown token");
        return false;
      }
      // The test for -1 has to come before the masking, which would turn -1 into 255.
      const int st = _ui_style_state_by_name(state_name);
      if (st == -1) {
        error("Unknown token");
        return false;
      }
      *s = st & 0xFF;
    }
    // On failure the part may be -1 or not written at all, so callers must not use it after a
    // false result.
    if (std::sscanf(text, "%1023s", name) != 1 || (*p = uis_part_by_name(name)) == -1) {
      error("Unknown token");
      return false;
    }
    return true;
  }

  void section(const char* after) {
    char target[kLine], source[kLine];
    // A copy header reads "[Target(State)] = Source(State)". Without a source the whole rest of
    // the line is kept, and part_state cuts it at the bracket.
    bool has_source = std::sscanf(after, "%1023s = %1023s", target, source) == 2;
    if (!has_source) std::snprintf(target, sizeof target, "%s", after);
    int tp, ts;
    if (!part_state(target, true, &tp, &ts)) return;
    // The section changes only after its target has been accepted, so a bad target leaves the
    // previous section in force. A bad source leaves the new section in force but records no copy.
    part = tp;
    state = ts == -1 ? 0 : ts;
    if (!has_source) return;
    int sp, ss;
    if (!part_state(source, false, &sp, &ss)) return;
    // With no state on either side both stay -1, which apply takes as a copy of the whole entry. A
    // state on the target alone is used for the source too; a state on the source alone is copied
    // to state 0.
    int to = ts, from = ss;
    if (ts != -1 && ss == -1) from = ts;
    if (ts == -1 && ss != -1) to = 0;
    const int keep = state;
    // emit takes the state from the member, so it is swapped for this one record and then restored
    // for the properties that follow.
    state = to;
    emit(1, sp, from);
    state = keep;
  }

  void property(const char* line, const char* key) {
    const int code = _ui_style_property_by_name(key) & 0xFF;
    // The unmasked result is tested because an unknown name would otherwise look like code 255.
    if (_ui_style_property_by_name(key) == -1) {
      error("Unknown token");
      return;
    }
    char text[kLine];
    int a, b, c, d;
    switch (code) {
      case 3:
        // Four numbers describe a one-pixel image rather than a colour, so they become a code 8
        // record whose text lists them in reverse: "1 2 3 4" gives " 0x04030201".
        if (std::sscanf(line, "%*s = %d %d %d %d", &a, &b, &c, &d) == 4) {
          char name[16];
          std::snprintf(name, sizeof name, " 0x%02x%02x%02x%02x", d & 0xFF, c & 0xFF, b & 0xFF, a & 0xFF);
          // Out-of-range numbers make a text that is no colour image.
          if (a < 0 || a > 255 || b < 0 || b > 255 || c < 0 || c > 255 || d < 0 || d > 255) {
            // Unmasked, 300 prints as three digits: "300 0 0 0" gives " 0x00000012c", 12
            // characters long. color_image wants 11 and refuses it, so apply treats the text as an
            // image name.
            std::snprintf(text, sizeof text, " 0x%02x%02x%02x%02x", d, c, b, a);
            emit(8, 0, 0, 0, 0, text);
          } else {
            emit(8, 0, 0, 0, 0, name);
          }
          return;
        }
        [[fallthrough]];
      case 2:
      case 4: {
        // Here role names and RGB values are allowed besides the basic colours, so a style can
        // follow the scheme.
        const int v = color_value(line, false);
        if (v == -2) {
          error("Missing value");
          return;
        }
        emit(code, v);
        return;
      }
      case 5:
      case 8:
      case 15:
        if (std::sscanf(line, "%*s = %1023[^;\n]", text) != 1) break;
        emit(code, 0, 0, 0, 0, text);
        return;
      case 6:
        // Leaving the switch by break leads to the "Missing value" report at the end; an unknown
        // word takes the same way as an absent one.
        if (std::sscanf(line, "%*s = %1023s", text) != 1 || (a = find(kPositions, text)) == -1) break;
        emit(code, a);
        return;
      case 7:
      case 9:
      case 10:
        // These lists need commas directly after the numbers, unlike the blank-separated colour
        // numbers. The values are kept to 16 bits, so -1 is stored as 65535.
        if (std::sscanf(line, "%*s = %d, %d, %d, %d", &a, &b, &c, &d) != 4) {
          error("Missing values");
          return;
        }
        emit(code, a & 0xFFFF, b & 0xFFFF, c & 0xFFFF, d & 0xFFFF);
        return;
      case 11:
        if (std::sscanf(line, "%*s = %1023s", text) != 1 || (a = find(kSizingTypes, text)) == -1) break;
        emit(code, a);
        return;
      case 12:
      case 14:
        if (std::sscanf(line, "%*s = %d, %d", &a, &b) != 2) {
          error("Missing values");
          return;
        }
        emit(code, a & 0xFFFF, b & 0xFFFF);
        return;
      case 13:
        if (std::sscanf(line, "%*s = %d", &a) != 1) break;
        emit(code, a);
        return;
      default: break;
    }
    error("Missing value");
  }

  void line(const char* raw, size_t n) {
    // Blank lines and remarks are counted as well, so reported numbers agree with the text.
    ++line_number;
    size_t start = 0;
    while (start < n && std::isspace(static_cast<unsigned char>(raw[start])) != 0) ++start;
    while (n > start && std::isspace(static_cast<unsigned char>(raw[n - 1])) != 0) --n;
    const size_t len = std::min<size_t>(n - start, kLine - 1);
    std::memcpy(trimmed, raw + start, len);
    trimmed[len] = '\0';
    if (trimmed[0] == '\0' || trimmed[0] == ';') return;
    if (trimmed[0] == '[') {
      section(trimmed + 1);
      return;
    }
    char key[kLine];
    if (std::sscanf(trimmed, "%1023s", key) != 1) return;
    if (part == -1) {
      global_line(trimmed, key);
    } else {
      property(trimmed, key);
    }
  }
};

// Replaces flagged RGB role colours by basic indexes or user colours.
void finish_scheme(const int* roles) {
  int basic[16];
  for (int i = 0; i < 16; ++i) {
    // A failed lookup is marked -1 and must be tested for separately below: its low 24 bits are
    // 0xFFFFFF and would otherwise match white.
    if (_ui_color_by_index(i, &basic[i]) != 0) basic[i] = -1;
  }
  // Slots that receive no colour keep the bare flag, so nothing is left over from an earlier
  // scheme.
  for (int& u : g_scheme.user) u = UI_COLOR_FLAG;
  int users = 0;
  for (int r = 0; r < UI_SCHEME_WINDOW_COLORS; ++r) {
    int v = roles[r];
    // An unset role is -1, which has every bit set, the flag included, so it has to be excluded
    // first.
    if (v != -1 && (v & UI_COLOR_FLAG) != 0) {
      int match = -1;
      for (int i = 0; i < 16 && match == -1; ++i) {
        if ((basic[i] & 0xFFFFFF) == (v & 0xFFFFFF) && basic[i] != -1) match = i;
      }
      if (match == -1) {
        for (int k = 0; k < users && match == -1; ++k) {
          // User colours are numbered from 128, and roles with the same RGB share a slot: the
          // first unmatched colour gets 128, the next different one 129.
          if (g_scheme.user[k] == v) match = 128 + k;
        }
        // When the slots are used up, the role keeps its flagged RGB value.
        if (match == -1 && users < UI_SCHEME_USER_COLORS) {
          g_scheme.user[users] = v;
          match = 128 + users++;
        }
      }
      if (match != -1) v = match;
    }
    g_scheme.window[r] = v;
  }
}

}  // namespace

// Returns the records in text order, which matters because later ones override earlier ones. The
// caller owns the font list, while the scheme is the shared static one.
std::vector<ui_style_prop_t> _ui_style_parse(const char* text, int length, ui_color_scheme_t** scheme,
                                             ui_style_fonts_t** fonts) {
  parser p;
  std::fill(std::begin(p.roles), std::end(p.roles), -1);
  // Role 42, LinkText, starts as colour 12, Blue; the other roles stay -1 until a line sets them.
  p.roles[42 - 16] = 12;
  if (fonts != nullptr) p.fonts = *fonts = new ui_style_fonts_t;
  size_t left = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  const char* at = text;
  while (left > 0) {
    const void* nl = std::memchr(at, '\n', left);
    const size_t n = nl != nullptr ? static_cast<size_t>(static_cast<const char*>(nl) - at) + 1 : left;
    // A longer line is cut; its rest is skipped.
    p.line(at, std::min<size_t>(n, kLine - 1));
    at += n;
    left -= n;
  }
  // An empty list is removed, so the caller sees either null or a list with entries.
  if (fonts != nullptr && (*fonts)->empty()) {
    delete *fonts;
    *fonts = nullptr;
  }
  if (scheme != nullptr) {
    *scheme = nullptr;
    if (p.scheme_used) {
      finish_scheme(p.roles);
      // The name text itself is filled in later by _ui_style_read_definition, once the Name record
      // has been applied.
      g_scheme.name = g_scheme_name;
      *scheme = &g_scheme;
    }
  }
  return std::move(p.props);
}

// The pointer refers to a static string and holds until the next call. Base "/a/b/main.sdf" with
// "x.png" gives "/a/b/x.png"; an absolute name, or a base without a slash, leaves the name as it
// is.
const char* _ui_style_relative_path(const char* base, const char* name) {
  static std::string result;
  result = name != nullptr ? name : "";
  if (base == nullptr || name == nullptr || name[0] == '/') return result.c_str();
  const char* slash = std::strrchr(base, '/');
  if (slash == nullptr) return result.c_str();
  result = std::string(base, static_cast<size_t>(slash - base) + 1) + name;
  return result.c_str();
}

DBHandle _ui_style_load_image(const char* name, int search_id, const char* base, resource_dll* library) {
  if (name == nullptr || name[0] == '\0') return DB_HANDLE_ERROR;
  // An image already known under the plain name is reused before anything is loaded.
  DBHandle image = _ui_krn_image_find(name);
  if (image != DB_HANDLE_ERROR) return image;
  std::string shown = name;
  // With a library the image is looked for there and not on disk. Otherwise the name is joined to
  // base, and the image is then looked up under that joined name.
  if (library != nullptr) {
    DWORD size = 0;
    const void* data = resource_dll_find(library, name, reinterpret_cast<const char*>(static_cast<uintptr_t>(10)), &size);
    if (data != nullptr && _ui_image_from_memory(name, static_cast<const uint8_t*>(data), size) == 0) {
      image = _ui_krn_image_find(name);
      if (image != DB_HANDLE_ERROR) return image;
    }
  } else {
    if (base != nullptr) shown = _ui_style_relative_path(base, name);
    if (_ui_image_load(shown.c_str(), search_id) == 0) {
      image = _ui_krn_image_find(shown.c_str());
      if (image != DB_HANDLE_ERROR) return image;
    }
  }
  _ui_msg_error(4, "Failed to load image \"%s\"\n", shown.c_str());
  return _ui_krn_image_find(shown.c_str());
}

namespace {

// Has two failure results: DB_HANDLE_ERROR - 1 says the text is no colour, so apply loads it as a
// name, while DB_HANDLE_ERROR says the image could not be made.
DBHandle color_image(const std::string& text) {
  unsigned h[4];
  if (text.size() != 11 || text.compare(0, 3, " 0x") != 0) return DB_HANDLE_ERROR - 1;
  for (int i = 0; i < 4; ++i) {
    const std::string pair = text.substr(3 + 2 * i, 2);
    // Both digits are checked first because std::stoul throws when it finds no number.
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
      return DB_HANDLE_ERROR - 1;
    }
    h[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
  }
  // The text doubles as the image name, so styles using the same colour share one image.
  DBHandle image = _ui_krn_image_find(text.c_str());
  if (image != DB_HANDLE_ERROR) return image;
  auto* pixel = static_cast<uint8_t*>(getmem_null(4));
  if (pixel == nullptr) return DB_HANDLE_ERROR;
  // Undoes the reversed order of the text: " 0x04030201" puts 1, 2, 3, 4 into the pixel bytes.
  pixel[0] = static_cast<uint8_t>(h[3]), pixel[1] = static_cast<uint8_t>(h[2]), pixel[2] = static_cast<uint8_t>(h[1]);
  pixel[3] = static_cast<uint8_t>(h[0]);
  image = _ui_krn_image_add(text.c_str(), 0);
  if (image == DB_HANDLE_ERROR) {
    // The pixel is freed here only if no image was added; otherwise it is handed to the image.
    freemem(pixel);
    return image;
  }
  _ui_krn_image_set_info(image, 1, 1, 32, -1, pixel);
  return image;
}

// The copy comes from new[], so its owner releases it with delete[], as the font case in apply
// does.
char* dup_text(const std::string& s) {
  auto* c = new char[s.size() + 1];
  std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

// Carries out one record on the style data. Returning early leaves the part unmarked in defined,
// while a completed change marks it for the compaction that follows.
void apply(ui_style_data_t* data, uint8_t* defined, const ui_style_prop_t& r, char* name, int search_id,
           const char* base, resource_dll* library) {
  // The name record comes from a global line and has part -1, so it must be handled before the
  // range check.
  if (r.code == 0) {
    std::snprintf(name, kLine, "%s", r.text.c_str());
    return;
  }
  if (r.part < 0 || r.part >= UI_STYLE_PARTS) return;
  ui_style_part_t& e = data->entries[r.part];
  const int s = r.state >= 0 && r.state < UI_STYLE_STATES ? r.state : 0;
  switch (r.code) {
    // Copies what the source holds at this point; properties given to the source further down the
    // definition do not reach the target.
    case 1: {
      const int sp = r.v[0], ss = r.v[1];
      if (sp < 0 || sp >= UI_STYLE_PARTS) return;
      ui_style_part_t& from = data->entries[sp];
      if (ss == -1) {
        // Copying an entry onto itself would free its contents before reading them.
        if (sp == r.part) return;
        uis_free_entry(e);
        e = from;
        // The struct copy shares the source's pointers, so the font text is duplicated and the
        // other pointer cleared; otherwise two entries would own the same memory.
        e.font = from.font != nullptr ? dup_text(from.font) : nullptr;
        e.fonts = nullptr;
      } else {
        if (sp == r.part && ss == r.state) return;
        // A single-state copy moves just the per-state values; font, margins, size and position of
        // the target stay as they are.
        const int t = r.state >= 0 ? r.state : 0;
        e.fg[t] = from.fg[ss], e.bg[t] = from.bg[ss], e.shadow[t] = from.shadow[ss];
        e.image[t] = from.image[ss], e.bg_image[t] = from.bg_image[ss];
        e.offset[t][0] = from.offset[ss][0], e.offset[t][1] = from.offset[ss][1];
        e.duration[t] = from.duration[ss];
      }
      break;
    }
    case 2: e.fg[s] = r.v[0]; break;
    case 3: e.bg[s] = r.v[0]; break;
    case 4: e.shadow[s] = r.v[0]; break;
    case 5:
    case 8: {
      DBHandle image = r.code == 8 ? color_image(r.text) : DB_HANDLE_ERROR - 1;
      if (image == DB_HANDLE_ERROR - 1) {
        image = _ui_style_load_image(r.text.c_str(), search_id, base, library);
        // An image that cannot be loaded leaves the value set earlier in place.
        if (image == DB_HANDLE_ERROR) return;
      }
      (r.code == 5 ? e.image : e.bg_image)[s] = image;
      break;
    }
    case 6: e.image_position = r.v[0]; break;
    case 7: std::copy(r.v, r.v + 4, e.image_margins); break;
    case 9: std::copy(r.v, r.v + 4, e.content_margins); break;
    case 10: std::copy(r.v, r.v + 4, e.sizing_margins); break;
    case 11: {
      // Indexed by the values of kSizingTypes: Tile, 0x101, combines the bits of TileHorz and
      // TileVert, while Stretch and NoResize both give 0.
      static constexpr int kTypes[5] = {0x001, 0x100, 0x101, 0, 0};
      if (r.v[0] >= 0 && r.v[0] <= 4) e.sizing_type = kTypes[r.v[0]];
      break;
    }
    case 12: e.size[0] = r.v[0], e.size[1] = r.v[1]; break;
    case 13: e.duration[s] = r.v[0]; break;
    case 14: e.offset[s][0] = r.v[0], e.offset[s][1] = r.v[1]; break;
    case 15:
      delete[] e.font;
      e.font = dup_text(r.text);
      break;
    default: return;
  }
  defined[r.part] = 1;
}

}  // namespace

// Takes the definition from text, or from the file at path when text is empty, and builds the
// style data from it. Returns null when nothing can be read or no record results; scheme and fonts
// are written only once parsing starts.
ui_style_data_t* _ui_style_read_definition(const char* path, const char* text, int length, int search_id, char* name,
                                           ui_color_scheme_t** scheme, ui_style_fonts_t** fonts, int** map,
                                           int unload) {
  if (map != nullptr) *map = nullptr;
  std::string owned;
  resource_dll* library = nullptr;
  const char* base = nullptr;
  if (text == nullptr || length <= 0) {
    if (path == nullptr || _ui_read_file(path, UI_TEXT_FILE_CAP, &owned) != 0) return nullptr;
    if (owned.compare(0, 4, "PK\3\4") == 0) return nullptr;  // no archive service
    // A file with this signature is opened as a resource library, and the definition is looked up
    // inside it under the file's own name: "/a/Blue.dll" asks for "Blue.sdf".
    if (owned.compare(0, 2, "MZ") == 0) {
      library = resource_dll_load(path);
      if (library == nullptr) return nullptr;
      const char* slash = std::strrchr(path, '/');
      std::string res = slash != nullptr ? slash + 1 : path;
      if (const size_t dot = res.rfind('.'); dot != std::string::npos) res.erase(dot);
      res += ".sdf";
      DWORD size = 0;
      const void* data =
          resource_dll_find(library, res.c_str(), reinterpret_cast<const char*>(static_cast<uintptr_t>(10)), &size);
      if (data == nullptr) {
        resource_dll_free(&library);
        return nullptr;
      }
      // The text is copied into owned, which must live through the parse because text points into
      // it.
      owned.assign(static_cast<const char*>(data), size);
    } else {
      base = path;
    }
    text = owned.data();
    length = static_cast<int>(owned.size());
  } else if (search_id == -1) {
    base = path;
  }
  std::vector<ui_style_prop_t> props = _ui_style_parse(text, length, scheme, fonts);
  ui_style_data_t* data = nullptr;
  if (!props.empty()) {
    // The old style is unloaded only after the new text has yielded records, so an empty
    // definition leaves it loaded.
    if (unload != -1) _ui_style_unload(unload);
    data = _ui_style_new_data();
    uint8_t defined[UI_STYLE_PARTS] = {};
    // Receives the name record when the caller passes no buffer.
    char scratch[kLine];
    for (const ui_style_prop_t& r : props) {
      apply(data, defined, r, name != nullptr ? name : scratch, search_id, base, library);
    }
    _ui_style_shrink_images(data);
    if (map != nullptr) *map = _ui_style_compact_data(data, defined);
  }
  // The library has to stay open until the records are applied, since apply fetches images from
  // it.
  if (library != nullptr) resource_dll_free(&library);
  if (scheme != nullptr && *scheme != nullptr && name != nullptr) {
    std::snprintf(g_scheme_name, sizeof g_scheme_name, "%s", name);
  }
  return data;
}

namespace {
std::string to_utf8(const WCHAR* w) {
  std::string out;
  for (; w != nullptr && *w != 0; ++w) {
    uint32_t c = *w;
    // Reading w[1] stays within the string because the current unit is not the terminator. A
    // surrogate without its partner is encoded as three bytes like any other unit.
    if (c >= 0xD800 && c <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80; the
      // extra step skips the second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (w[1] - 0xDC00);
      ++w;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reads the definition name found along search.
bool find_on(const std::string& search, const char* name, std::string* located, std::string* text) {
  if (search.empty()) return false;
  WCHAR full[UI_SEARCH_FULL_PATH] = {};
  if (_ui_read_found_file(search, name, ".sdf", UI_TEXT_FILE_CAP, text, full) != 0) return false;
  *located = to_utf8(full);
  return !located->empty();
}

bool has_sdf_extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // The dot must come after the last slash, so a directory named "x.sdf" does not count as the
  // file's extension.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
         strcasecmp(path.c_str() + dot + 1, "sdf") == 0;
}
}  // namespace

// Returns 0 or -1. Success with an empty located means that the text came from a resource library
// and has no file path.
int _ui_style_open_file(const char* name, int search_id, std::string* text, std::string* located) {
  if (name == nullptr || name[0] == '\0' || text == nullptr || located == nullptr) return -1;
  located->clear();
  text->clear();
  // An absolute name is read directly, without the search lists or the resource libraries.
  if (name[0] == '/') {
    std::string path = name;
    if (!has_sdf_extension(path) && path.rfind('.') <= path.rfind('/')) path += ".sdf";
    *located = path;
    if (!has_sdf_extension(path) || _ui_read_file(path.c_str(), UI_TEXT_FILE_CAP, text) != 0) {
      located->clear();
      return -1;
    }
  } else {
    // A definition kept in the id's resource libraries comes first; a file
    // on the default list still takes its place.
    std::string library_text;
    if (_ui_style_resource_search() != 0) {
      std::string resource = name;
      if (!has_sdf_extension(resource)) resource += ".sdf";
      int size = 0;
      const uint8_t* found = _ui_find_in_resource_libraries(resource.c_str(), search_id, &size);
      if (found != nullptr && size > 0) library_text.assign(reinterpret_cast<const char*>(found), size);
    }
    if (!library_text.empty()) {
      // Once a library definition is found, the lists of the id itself are not searched, only the
      // list of id -1.
      if (!find_on(_ui_search_path(-1, UI_SEARCH_COMPILED), name, located, text)) {
        *text = std::move(library_text);
        return 0;
      }
    } else if (!find_on(_ui_search_path(search_id, UI_SEARCH_COMPILED), name, located, text) &&
               !find_on(_ui_search_path(search_id, UI_SEARCH_IMAGE), name, located, text)) {
      return -1;
    }
    // A search may turn up a file with another extension; it is refused, and both results are
    // cleared so that no partial answer remains.
    if (!has_sdf_extension(*located)) {
      located->clear();
      text->clear();
      return -1;
    }
  }
  return 0;
}

ui_style_data_t* _ui_style_open_definition(const char* path, int search_id, char* name, ui_color_scheme_t** scheme,
                                           ui_style_fonts_t** fonts, int unload) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  std::string located = path;
  std::string text;
  // With id -1 no search is made and path is taken as it stands.
  if (search_id != -1) {
    if (_ui_style_open_file(path, search_id, &text, &located) != 0) return nullptr;
  }
  if (located.empty()) {  // found in a resource library
    return _ui_style_read_definition(path, text.data(), static_cast<int>(text.size()), -1, name, scheme, fonts,
                                     nullptr, unload);
  }
  // The text found by the search is not passed on; the located file is read again by
  // _ui_style_read_definition, which also takes its path as the base for images.
  return _ui_style_read_definition(located.c_str(), nullptr, 0, -1, name, scheme, fonts, nullptr, unload);
}
