// The colour table: 256 entries in the kernel's colour database (current
// native values, scheme values and references), kept in step with the
// system colours, the user colours, entry copies and the current scheme;
// the 23 built-in schemes and the scheme text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/colors.h"

namespace {

// Keeps a table in which each entry has a current native value, a scheme value and the entry it
// refers to, all in the kernel's database, with the flagged RGB beside them in g_rgb. Entries 0 to
// 15 are the basic colours, 16 to 44 the roles and 128 to 143 the user colours.
// _ui_color_init_system must run first. Later scheme selections, copies, resets and user changes
// write the table and raise bits in g_marks, and _ui_color_apply_changes turns those bits into one
// refresh of the components. The back-end row of the display type converts between RGB and native
// values.
constexpr int kBlack = UI_COLOR_FLAG;
constexpr int kBasicRgb[16] = {
    0x01000000, 0x01000080, 0x01008000, 0x01008080, 0x01800000, 0x01800080, 0x01808000, 0x01C0C0C0,
    0x01808080, 0x010000FF, 0x0100FF00, 0x0100FFFF, 0x01FF0000, 0x01FF00FF, 0x01FFFF00, 0x01FFFFFF};
// The default entry of each role entry 16-44.
constexpr int kRoleDefault[29] = {15, 7, 8, 0, 7, 0, 15, 8, 7, 0, 4, 15, 11, 0, 4,
                                  15, 7, 8, 7, 7, 0, 7,  7, 7, 7, 7, 12, 4,  8};
constexpr int kFirstRole = 16;
constexpr int kLastRole = 44;
// A scheme's own colours take the upper half of the user entries, 136 to 143, so selecting a
// scheme leaves 128 to 135 alone.
constexpr int kSchemeUserEntry = 136;

struct col_builtin {
  // The name is also the key under which the scheme is stored and looked up.
  const char* name;
  // Up to eight colours of three bytes each, red first.
  const char* user;
  // One byte for each role from 16 to 44: 00 to 0F names a basic entry, and 80 to 87 one of the
  // scheme's own colours.
  const char* window;
};
const col_builtin kBuiltins[] = {
    {"Brick", "E1E0D2 C2BFA5 8D8961 B07440 C8B870",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 80 01 01 80 81 82 80 81 00 80 81 81 81 81 0C 83 84"},
    {"Classic", "FFFFE1 1084D0 B5B5B5",
     "0F 07 08 00 07 00 0F 08 07 00 04 0F 80 00 04 0F 07 08 07 07 00 07 07 07 07 07 0C 81 82"},
    {"Desert", "EAE6DD D5CCBB A28D68 84BDAA E8D080",
     "80 81 82 00 81 00 0F 82 81 00 06 0F 0F 00 06 0F 81 82 0F 81 00 80 81 81 81 81 0C 83 84"},
    {"Eggplant", "C8D8D8 90B0A8 588078 834B83 CBBDD2",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 05 82 0F 81 81 82 81 00 81 81 81 81 81 0C 83 84"},
    {"High Contrast #1", "",
     "07 0F 08 0F 00 0B 00 0A 00 0F 02 0F 00 0B 0C 0F 0C 0E 00 0E 0F 00 00 00 00 00 0C 0C 0E"},
    {"High Contrast #2", "",
     "07 0F 08 0F 00 0A 00 0A 00 0A 0C 0F 0B 00 0E 00 0E 0C 0F 0C 0A 00 00 00 00 00 0C 0E 0C"},
    {"High Contrast Black", "",
     "07 0F 08 0F 00 0F 00 0A 00 0F 05 0F 00 0F 05 0F 0B 02 0F 02 0F 00 00 00 00 00 0C 05 02"},
    {"High Contrast White", "",
     "07 07 08 00 0F 00 0F 0A 0F 00 00 0F 0F 00 00 0F 08 0F 00 07 00 0F 0F 0F 0F 0F 0C 00 0F"},
    {"Lilac", "D8D5EC AEA8D9 5A4EB1 B68FCB B8B4D0",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 00 82 0F 81 08 0F 81 00 81 81 81 81 81 0C 83 84"},
    {"Maple", "F2ECD7 E6D8AE C6A646 C09C38 E0C888",
     "80 81 82 00 81 00 0F 82 81 00 82 00 0F 00 01 0F 81 82 80 81 00 80 81 81 81 81 0C 83 84"},
    {"Marine", "C8E0D8 88C0B8 489088 18B4C0 78CCD8",
     "80 81 82 00 81 00 80 82 81 00 04 0F 80 00 04 0F 81 82 07 81 00 80 81 81 81 81 0C 83 84"},
    {"Modern", "D4D0C8 404040 0A246A FFFFE1 EFEBE7 A6CAF0",
     "0F 80 08 81 80 00 0F 08 80 00 82 0F 83 00 82 0F 80 08 80 80 00 84 80 80 80 80 0C 85 07"},
    {"Plum", "D8D0C8 A89890 786058 D5CCC8 300058 484060 A084B8 A89878",
     "80 81 82 00 81 00 80 82 81 00 06 80 83 84 85 0F 81 82 81 81 00 80 81 81 81 81 0C 86 87"},
    {"Pumpkin", "F5EACF ECD59D D7A52F A0A0A4 E0CC88 D0CC90",
     "80 81 82 00 81 00 0F 82 81 00 05 0F 0F 05 82 0F 81 83 80 81 00 80 81 81 81 81 0C 84 85"},
    {"Rainy Day", "C1CCD9 8399B1 4F657D 80B4D0 B0BCD0",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 00 82 0F 81 08 80 81 00 80 81 81 81 81 0C 83 84"},
    {"Red, White, and Blue", "0010A8 BABEC9",
     "0F 07 08 00 07 00 0F 08 07 00 01 0F 0F 04 01 0F 07 08 07 07 00 07 07 07 07 07 0C 80 81"},
    {"Rose", "E7D8DC CFAFB7 9F6070 A0A0A4 7D7D7D D8CCD0 D0D4D0",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 00 82 0F 81 83 84 81 00 81 81 81 81 81 0C 85 86"},
    {"Slate", "CEDCE3 9DB9C8 558097 88B8D8 A0BCC8",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 00 82 0F 81 08 07 81 00 80 81 81 81 81 0C 83 84"},
    {"Spruce", "D0E3D3 A2C8A9 599764 98C8E8 A8CCB0",
     "80 81 82 00 81 00 0F 82 81 00 82 0F 0F 00 82 0F 81 08 80 81 00 80 81 81 81 81 0C 83 84"},
    {"Standard", "FFFFE1",
     "0F 07 08 00 07 00 0F 08 07 00 04 0F 80 00 04 0F 07 08 07 07 00 07 07 07 07 07 0C 00 07"},
    {"Storm", "388CB0 A8ACA8",
     "0F 07 08 00 07 00 0F 08 07 00 05 0F 0F 05 05 0F 07 08 07 07 00 07 07 07 07 07 0C 80 81"},
    {"Teal", "FFFBF0 00CCD8 98C8B8",
     "0F 07 08 00 07 00 0F 08 07 00 06 0F 0F 00 06 0F 07 08 80 07 00 07 07 07 07 07 0C 81 82"},
    {"Wheat", "EEEED0 DEDEA0 BCBC41 C8B048 B8B880",
     "80 81 82 00 81 00 0F 82 81 00 03 0F 0F 00 03 0F 81 82 0F 81 00 80 81 81 81 81 0C 83 84"},
};

int g_rgb[UI_COLOR_ENTRIES];  // the flagged RGB each entry stands for
// Identity until the start asks the host for its table.
struct col_gamma_table {
  BYTE value[256];
  constexpr col_gamma_table() : value() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<BYTE>(i);
  }
};
col_gamma_table g_gamma_table;
BYTE* const g_gamma = g_gamma_table.value;
int g_marks = 0;  // 1 colours changed, 2 looks changed
std::string g_scheme = "Standard";
// g_data and g_palette come from the host and are only passed on to the back-end row; they stay
// null when the host offers no driver query.
void* g_data = nullptr;
void* g_palette = nullptr;
int g_native_basic[16];
int g_palette_index[16];

// Looked up on each call, so the row follows the display type.
const ui_color_backend_t& col_row() { return _ui_color_backend_row(_ui_display_type()); }

int* col_values() { return _ui_krn_color_values(); }
int* col_scheme_values() { return _ui_krn_color_defaults(); }
int* col_refs() { return _ui_krn_color_refs(); }
// The three arrays belong to the kernel's colour database and are null until it exists. Functions
// that write the table test this first and fail instead of writing through null.
bool col_ready() {
  return col_values() != nullptr && col_scheme_values() != nullptr && col_refs() != nullptr;
}

// Entry 17 gives kRoleDefault[1] = 7. Entries outside the basic and role ranges have no default
// and give -1.
int col_default_ref(int entry) {
  if (entry >= 0 && entry < 16) return entry;
  if (entry >= kFirstRole && entry <= kLastRole) return kRoleDefault[entry - kFirstRole];
  return -1;
}

int col_gamma(int rgb) {
  // One table serves all three channels, and the bits above the low 24, the flag among them, pass
  // through unchanged.
  return (rgb & ~0xFFFFFF) | g_gamma[rgb & 0xFF] | (g_gamma[(rgb >> 8) & 0xFF] << 8) |
         (g_gamma[(rgb >> 16) & 0xFF] << 16);
}

// The display kind the Windows back end always reports; the table then
// reads its native values back.
constexpr int kWindowsDisplayKind = 17;
int col_display_kind() { return _ui_display_type() == 2 ? kWindowsDisplayKind : 18; }

void col_set_native(int entry, int native) {
  int* values = col_values();
  // Marked only on a real change, so setting the same value again causes no refresh.
  if (values[entry] != native) g_marks |= 1;
  values[entry] = native;
}

// Takes capitals only; a lower-case letter gives -1 and so acts as a separator in col_read_bytes.
int col_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Pairs of hexadecimal digits; other characters separate them. The number
// of bytes read, or -1 when more than `room` come.
int col_read_bytes(const char* text, int* bytes, int room) {
  int n = 0;
  for (const char* p = text; *p != '\0';) {
    // The second character is read only when the first is a digit, so the scan does not pass the
    // terminator. A lone digit is skipped: "0F 7 08" gives 0F and 08.
    if (col_hex(p[0]) >= 0 && col_hex(p[1]) >= 0) {
      if (n == room) return -1;
      bytes[n++] = col_hex(p[0]) * 16 + col_hex(p[1]);
      p += 2;
    } else {
      ++p;
    }
  }
  return n;
}

void col_fill_builtin(const col_builtin& b, ui_color_scheme_t* s) {
  int bytes[UI_SCHEME_USER_COLORS * 3];
  const int n = col_read_bytes(b.user, bytes, UI_SCHEME_USER_COLORS * 3);
  for (int i = 0; i < UI_SCHEME_USER_COLORS; ++i) {
    // A colour needs all three of its bytes. "E1E0D2" becomes the flag with 0xD2E0E1, as red goes
    // in the low byte. Places left over get kBlack, which ends the list for the loops that read
    // it.
    s->user[i] = i * 3 + 2 < n ? UI_COLOR_FLAG | bytes[i * 3] | (bytes[i * 3 + 1] << 8) |
                                     (bytes[i * 3 + 2] << 16)
                               : kBlack;
  }
  col_read_bytes(b.window, s->window, UI_SCHEME_WINDOW_COLORS);
}

// Applies the user and window colours of a scheme to the table.
void col_apply_scheme_colors(const ui_color_scheme_t& s) {
  // The user colours go in first, because the window loop below copies the values of these
  // entries. The first kBlack ends the list.
  for (int i = 0; i < UI_SCHEME_USER_COLORS && s.user[i] != kBlack; ++i) {
    _ui_color_set_user(kSchemeUserEntry + i, s.user[i]);
  }
  for (int i = 0; i < UI_SCHEME_WINDOW_COLORS; ++i) {
    const int entry = kFirstRole + i;
    const int c = s.window[i];
    // A flagged value is a colour of its own, so the entry gets no reference and no longer follows
    // another entry.
    if ((c & UI_COLOR_FLAG) != 0) {
      col_set_native(entry, static_cast<int>(_ui_color_to_rgb(c)));
      col_refs()[entry] = -1;
      g_rgb[entry] = c;
    } else {
      // Scheme codes 0x80 to 0x87 stand for the scheme's own colours, stored eight entries higher:
      // 0x81 is 129 and becomes 137. Other codes are table entries as they stand.
      const int k = c >= 0x80 && c <= 0x87 ? c + 8 : c;
      _ui_color_copy_entry(entry, k);
    }
  }
}

bool col_scheme_colors(const char* name, ui_color_scheme_t* out) {
  const DBHandle key = _ui_krn_color_scheme_by_name(name);
  if (key == DB_HANDLE_ERROR) return false;
  // Filled in before the read, so whatever the database does not write is kBlack or entry 0 rather
  // than leftovers from the caller.
  for (int& u : out->user) u = kBlack;
  std::fill(std::begin(out->window), std::end(out->window), 0);
  _ui_krn_color_scheme_get(key, nullptr, out->user, out->window);
  return true;
}

int col_refresh_component(DBHandle component, void* data) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods != nullptr && methods->refresh_colors != nullptr) {
    // The method is kept under a general function type and has to be cast back to its true
    // signature before the call; data points to the refresh level.
    const auto refresh = reinterpret_cast<int (*)(DBHandle, int)>(
        reinterpret_cast<void (*)()>(methods->refresh_colors));
    refresh(component, *static_cast<int*>(data));
  }
  return 1;
}

// The colour database under "UI_KERNEL" of the toolkit's key, made here
// when the kernel's start has not made it.
void col_make_database() {
  const DBHandle ui = db_subkey_by_name(DB_ROOT_KEY, "UI");
  if (ui == DB_HANDLE_ERROR) return;
  DBHandle kernel = db_subkey_by_name(ui, "UI_KERNEL");
  if (kernel == DB_HANDLE_ERROR) kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
  // Made only when missing, so an existing database and its colours are kept.
  if (kernel != DB_HANDLE_ERROR && db_subkey_by_name(kernel, "UI_COLOR") == DB_HANDLE_ERROR) {
    _ui_krn_init_color_db(kernel);
  }
}

}  // namespace

// Fills the whole table in a fixed order: database, host pointers, gamma, back end, native values,
// references, built-in schemes and last the scheme to start with. It returns -1 only when the
// database cannot be had; a failed back-end set-up is logged and the start goes on.
int _ui_color_init_system() {
  if (!col_ready()) col_make_database();
  if (!col_ready()) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to get system dependent colors");
    return -1;
  }
  // The host functions are optional: each is called only if bound, and never for display type 0.
  if (_ui_display_type() != 0 && zel_is_bound("clrMgrQueryDriverInfo") != 0) {
    reinterpret_cast<void (*)(void**, void**)>(zel_call("clrMgrQueryDriverInfo"))(&g_data,
                                                                                  &g_palette);
  }
  std::fill(std::begin(g_rgb), std::end(g_rgb), kBlack);
  std::copy(std::begin(kBasicRgb), std::end(kBasicRgb), g_rgb);
  const bool degamma = _ui_display_type() != 0 && zel_is_bound("clrMgrGetDegammaRgb") != 0;
  const auto host_gamma =
      degamma ? reinterpret_cast<void (*)(double*)>(zel_call("clrMgrGetDegammaRgb")) : nullptr;
  for (int j = 0; j < 256; ++j) {
    if (host_gamma == nullptr) {
      g_gamma[j] = static_cast<BYTE>(j);
      continue;
    }
    // Only the first channel is fed and read, so one curve serves all three colours. The host
    // changes the value in place, on a scale of 0 to 1.
    double rgb[3] = {j / 255.0, 0.0, 0.0};
    host_gamma(rgb);
    // Adding 0.5 rounds to the nearest step, and the clamp keeps a result outside 0 to 255 from
    // wrapping in the BYTE.
    g_gamma[j] =
        static_cast<BYTE>(std::clamp(static_cast<int>(rgb[0] * 255.0 + 0.5 + 1e-9), 0, 255));
  }
  const ui_color_backend_t& row = col_row();
  if (row.setup(g_data, g_palette, g_native_basic, g_palette_index) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to get system dependent colors");
  }
  _ui_krn_set_color_basic(g_native_basic);
  int natives[UI_COLOR_ENTRIES];
  for (int e = 0; e < UI_COLOR_ENTRIES; ++e) {
    if (e <= kLastRole) {
      // A role starts with the native value of its default basic colour: entry 16 takes basic 15.
      // User entries take their palette index, and the rest basic 0.
      natives[e] = g_native_basic[col_default_ref(e)];
    } else if (e >= 128 && e < 144) {
      natives[e] = g_palette_index[e - 128];
    } else {
      natives[e] = g_native_basic[0];
    }
  }
  // Comes after the loop so that the system's colours replace the defaults. Both the scheme values
  // and the current values are then set from this array, so no entry counts as modified at the
  // start.
  row.read_system(natives);
  _ui_krn_set_color_defaults(natives);
  _ui_krn_set_color_values(natives);
  _ui_color_default_refs(col_refs());
  // Resetting the roles gives them their g_rgb values, which needs the references set just above.
  for (int e = kFirstRole; e <= kLastRole; ++e) _ui_color_reset_entry(e);
  // The built-ins must be in the database before a scheme is selected below, since selection looks
  // the name up. They are stored with flags 0, and saved schemes with 1.
  for (const col_builtin& b : kBuiltins) {
    ui_color_scheme_t s{b.name, {}, {}};
    col_fill_builtin(b, &s);
    const DBHandle key = _ui_krn_color_scheme_add(b.name);
    if (key != DB_HANDLE_ERROR) _ui_krn_color_scheme_set(key, 0, s.user, s.window);
  }
  g_scheme = "Standard";
  const char* system_scheme = nullptr;
  if (row.system_scheme(&system_scheme) != -1 && system_scheme != nullptr &&
      _ui_krn_color_scheme_by_name(system_scheme) != DB_HANDLE_ERROR) {
    _ui_color_scheme_select(system_scheme);
  } else if (col_display_kind() != kWindowsDisplayKind) {
    _ui_color_scheme_select("Modern");
  }
  // Drops the colours-changed bit that the set-up raised itself, but keeps the looks bit that
  // selecting a scheme may have set.
  g_marks &= ~1;
  return 0;
}

COLORREF _ui_color_to_rgb(int color) {
  // Must come before the flag test: -1 has all bits set and would otherwise pass for a flagged
  // colour.
  if (color == 255 || color == -1) color = UI_COLOR_STAND_IN;
  if ((color & UI_COLOR_FLAG) != 0) {
    return static_cast<COLORREF>(
        col_row().native_of_rgb(g_data, g_palette, 0, col_gamma(color), 0));
  }
  return static_cast<COLORREF>(_ui_krn_color_value(color));
}

int _ui_color_by_index(int index, int* rgb) {
  if (rgb == nullptr || index < 0 || index >= UI_COLOR_ENTRIES) return -1;
  // On Windows the RGB is read back from the native value, so it shows what the system really
  // uses; elsewhere the stored RGB is the answer.
  if (col_display_kind() != kWindowsDisplayKind || col_values() == nullptr) {
    *rgb = g_rgb[index];
    return 0;
  }
  col_row().rgb_of_native(g_data, g_palette, col_values()[index], rgb);
  return 0;
}

int _ui_color_native_of(int native) {
  int out = 0;
  return col_row().rgb_of_native(g_data, g_palette, native, &out) == -1 ? -1 : out;
}

// Sets one of the entries 128 to 143 and passes the colour on to each entry that refers to it:
// with entry 20 referring to 137, a change of 137 changes 20 too. The marks are raised only when
// such an entry exists, as a user colour that no entry shows needs no refresh.
int _ui_color_set_user(int index, int rgb) {
  if (index < 128 || index > 143 || !col_ready()) return -1;
  g_rgb[index] = rgb;
  int* values = col_values();
  const int native = col_row().native_of_rgb(g_data, g_palette, values[index], col_gamma(rgb), 1);
  if (native == values[index]) return 0;
  values[index] = native;
  const int* refs = col_refs();
  for (int e = 0; e < UI_COLOR_ENTRIES; ++e) {
    if (e == index || refs[e] != index) continue;
    values[e] = native;
    g_rgb[e] = rgb;
    g_marks |= 1;
  }
  return 0;
}

int _ui_color_copy_entry(int entry, int shown) {
  // The basic and user entries own their colours and cannot be turned into copies of another
  // entry.
  const bool changeable = (entry >= 16 && entry <= 127) || (entry >= 144 && entry <= 255);
  if (!changeable || shown < 0 || shown > 255 || !col_ready()) return -1;
  col_set_native(entry, col_values()[shown]);
  int* refs = col_refs();
  // References stay one step deep: copying a basic or user entry refers to it, while copying any
  // other entry takes over its reference. If 18 refers to 137, a copy of 18 refers to 137 and not
  // to 18, so _ui_color_set_user finds it in one pass.
  const bool own = shown < 16 || (shown >= 128 && shown <= 143);
  refs[entry] = own ? shown : refs[shown];
  // Without a reference there is no owner to ask, so the RGB comes from the copied entry itself.
  const int rgb = refs[entry] >= 0 ? g_rgb[refs[entry]] : g_rgb[shown];
  if (g_rgb[entry] != rgb) g_marks |= 1;
  g_rgb[entry] = rgb;
  return 0;
}

int _ui_color_reset_entry(int entry) {
  if (entry < 16 || entry > 255 || !col_ready()) return -1;
  int* values = col_values();
  int* refs = col_refs();
  values[entry] = col_scheme_values()[entry];
  // The default of a role is one of the entries 0 to 15, so it is a valid index into g_rgb. The
  // entries above the roles have no default and go back to black without a reference.
  if (entry <= kLastRole) {
    refs[entry] = col_default_ref(entry);
    g_rgb[entry] = g_rgb[refs[entry]];
  } else {
    refs[entry] = -1;
    g_rgb[entry] = kBlack;
  }
  // A user entry takes the entries that refer to it along, and raises a mark only if there are
  // any.
  if (entry >= 128 && entry <= 143) {
    bool referred = false;
    for (int e = 0; e < UI_COLOR_ENTRIES; ++e) {
      if (e == entry || refs[e] != entry) continue;
      values[e] = values[entry];
      referred = true;
    }
    if (referred) g_marks |= 1;
    return 0;
  }
  g_marks |= 1;
  return 0;
}

int _ui_color_is_modified(int entry) {
  // Answers for entries 16 to 127 only; others, user colours included, give 0.
  if (entry < 16 || entry > 127 || !col_ready()) return 0;
  return col_values()[entry] != col_scheme_values()[entry] ? 1 : 0;
}

int _ui_color_default_refs(int* refs) {
  if (refs == nullptr) return -1;
  for (int e = 0; e < UI_COLOR_ENTRIES; ++e) refs[e] = col_default_ref(e);
  return 0;
}

// Builds a 256-colour palette once and hands out copies. Slots 4 to 11 and 244 to 251 hold the
// basic colours, 12 to 19 and 236 to 243 the user colours, which start as the same basics, and 20
// to 235 a cube of 6 by 6 by 6. Call it after _ui_color_init_system, as the first call fixes the
// basics for good. Null outputs are skipped; the others need room for 256, 256, 32, 16 and 216
// items.
int _ui_color_build_palette(RGBQUAD* table, uint8_t* identity, int* basic_and_user, int* user,
                            int* cube) {
  static RGBQUAD s_table[256];
  static uint8_t s_identity[256];
  static int s_basic_user[32], s_user[16], s_cube[216];
  static bool built = false;
  if (!built) {
    const auto put = [](int slot, int rgb) {
      // RGBQUAD is ordered blue, green, red, while the RGB value has red in its low byte.
      s_table[slot] = {static_cast<BYTE>((rgb >> 16) & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                       static_cast<BYTE>(rgb & 0xFF), 0};
    };
    for (int i = 0; i < 8; ++i) {
      const int low = _ui_color_native_of(g_native_basic[i]),
                high = _ui_color_native_of(g_native_basic[i + 8]);
      put(4 + i, low);
      put(244 + i, high);
      put(12 + i, low);
      put(236 + i, high);
      s_basic_user[i] = 4 + i;
      s_basic_user[8 + i] = 244 + i;
      s_basic_user[16 + i] = 12 + i;
      s_basic_user[24 + i] = 236 + i;
      s_user[i] = 12 + i;
      s_user[8 + i] = 236 + i;
    }
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) {
          // Blue changes fastest: r = 1, g = 2, b = 3 gives 20 + 36 + 12 + 3 = 71. The steps of 51
          // run from 0 to 255.
          const int slot = 20 + 36 * r + 6 * g + b;
          s_table[slot] = {static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51),
                           static_cast<BYTE>(r * 51), 0};
          s_cube[slot - 20] = slot;
        }
      }
    }
    for (int i = 0; i < 256; ++i) s_identity[i] = static_cast<uint8_t>(i);
    built = true;
  }
  if (table != nullptr) std::copy(std::begin(s_table), std::end(s_table), table);
  if (identity != nullptr) std::copy(std::begin(s_identity), std::end(s_identity), identity);
  if (basic_and_user != nullptr)
    std::copy(std::begin(s_basic_user), std::end(s_basic_user), basic_and_user);
  if (user != nullptr) std::copy(std::begin(s_user), std::end(s_user), user);
  if (cube != nullptr) std::copy(std::begin(s_cube), std::end(s_cube), cube);
  return 0;
}

int _ui_color_scheme_is_high_contrast(const char* name) {
  // The space after "Contrast" is part of the prefix, so "High Contrast #1" matches and plain
  // "High Contrast" does not.
  return name != nullptr && std::strlen(name) > 13 && std::strncmp(name, "High Contrast ", 14) == 0
             ? 1
             : 0;
}

int _ui_high_contrast_in_effect(int system) {
  // "Standard" shows the system's own colours, so for it, as for a nonzero argument, the system's
  // setting decides and not the name.
  if (system == 0 && g_scheme != "Standard")
    return _ui_color_scheme_is_high_contrast(g_scheme.c_str());
  return col_row().high_contrast();
}

int _ui_color_scheme_select(const char* name) {
  ui_color_scheme_t s{name, {}, {}};
  if (name == nullptr || *name == '\0' || !col_ready() || !col_scheme_colors(name, &s)) return -1;
  // Has to run before g_scheme changes, because the contrast in effect is derived from the old
  // name. A switch into or out of high contrast raises the looks bit.
  if (_ui_color_scheme_is_high_contrast(name) != _ui_high_contrast_in_effect(0)) g_marks |= 2;
  g_scheme = name;
  if (g_scheme == "Standard") {
    // "Standard" ignores any stored colours and puts the roles back to their scheme values, which
    // follow the system.
    for (int e = kFirstRole; e <= kLastRole; ++e) _ui_color_reset_entry(e);
  } else {
    col_apply_scheme_colors(s);
  }
  _ui_msg_info(UI_MSG_INTERNAL, "Using color scheme \"%s\"\n", name);
  const char* system_scheme = nullptr;
  // The back end is told only when the system is not already using this scheme.
  if (col_row().system_scheme(&system_scheme) == -1 || system_scheme == nullptr ||
      g_scheme != system_scheme) {
    col_row().apply_scheme(&s);
  }
  return 0;
}

// The pointer leads into g_scheme and is good only until the scheme changes.
int _ui_color_scheme_name(const char** out) {
  if (out == nullptr) return -1;
  *out = g_scheme.c_str();
  return 0;
}

int _ui_color_scheme_names(const char*** names) {
  int count = 0;
  _ui_krn_color_scheme_list(&count, nullptr, names);
  return count;
}

int _ui_color_scheme_get_colors(ui_color_scheme_t* scheme) {
  if (scheme == nullptr || scheme->name == nullptr || *scheme->name == '\0') return -1;
  return col_scheme_colors(scheme->name, scheme) ? 0 : -1;
}

int _ui_color_scheme_save(const ui_color_scheme_t* scheme) {
  if (scheme == nullptr || scheme->name == nullptr || *scheme->name == '\0') return -1;
  const DBHandle key = _ui_krn_color_scheme_add(scheme->name);
  if (key == DB_HANDLE_ERROR) return -1;
  // The 1 marks a saved scheme, against 0 for the built-ins; _ui_color_scheme_flags reads it back.
  return _ui_krn_color_scheme_set(key, 1, scheme->user, scheme->window);
}

int _ui_color_scheme_delete(const char* name) {
  // "Standard" must stay, as it is what a deletion of the current scheme falls back to.
  if (name == nullptr || *name == '\0' || std::strcmp(name, "Standard") == 0) return -1;
  const DBHandle key = _ui_krn_color_scheme_by_name(name);
  if (key == DB_HANDLE_ERROR) return -1;
  const bool current = g_scheme == name;
  _ui_krn_color_scheme_delete(key);
  if (current) _ui_color_scheme_select("Standard");
  return 0;
}

int _ui_color_scheme_flags(const char* name) {
  const DBHandle key = _ui_krn_color_scheme_by_name(name);
  // An unknown name gives 0, the same as a built-in scheme.
  int flags = 0;
  if (key != DB_HANDLE_ERROR) _ui_krn_color_scheme_get(key, &flags, nullptr, nullptr);
  return flags;
}

// Reads one scheme from the text, line by line, and moves the cursor past it, so a caller can go
// on to the next. The end of the text also returns 0; if no Scheme line came before it, out is
// untouched. The name is kept in a static buffer, so out->name holds only until the next call.
int _ui_color_scheme_parse(const char** cursor, ui_color_scheme_t* out) {
  static char name[256];
  if (cursor == nullptr || *cursor == nullptr || out == nullptr) return -1;
  const char* p = *cursor;
  bool in_scheme = false;
  int windows = 0;
  while (*p != '\0') {
    const char* end = std::strchr(p, '\n');
    const char* next = end != nullptr ? end + 1 : p + std::strlen(p);
    std::string line(p, static_cast<size_t>((end != nullptr ? end : next) - p));
    p = next;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first, 255);
    const size_t space = line.find(' ');
    std::string word = line.substr(0, space);
    std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    while (!argument.empty() && argument.back() == ' ') argument.pop_back();
    // Dropping the bracket lets "(Scheme" and "Scheme" be read alike.
    if (!word.empty() && word[0] == '(') word.erase(0, 1);
    if (!in_scheme) {
      if (word == "Scheme") {
        std::snprintf(name, sizeof name, "%s", argument.c_str());
        out->name = name;
        for (int& u : out->user) u = kBlack;
        std::fill(std::begin(out->window), std::end(out->window), 0);
        in_scheme = true;
      }
      // Lines before the Scheme line are passed over.
      continue;
    }
    if (!word.empty() && word[0] == ')') {
      *cursor = p;
      return 0;
    }
    // The first ')' of an argument counts as a space.
    const size_t close = argument.find(')');
    if (close != std::string::npos) argument[close] = ' ';
    if (word == ".User") {
      int bytes[UI_SCHEME_USER_COLORS * 3];
      const int n = std::max(col_read_bytes(argument.c_str(), bytes, UI_SCHEME_USER_COLORS * 3), 0);
      for (int i = 0; i < UI_SCHEME_USER_COLORS; ++i) {
        out->user[i] = i * 3 + 2 < n ? UI_COLOR_FLAG | bytes[i * 3] | (bytes[i * 3 + 1] << 8) |
                                           (bytes[i * 3 + 2] << 16)
                                     : kBlack;
      }
    } else if (word == ".Window") {
      int bytes[UI_SCHEME_WINDOW_COLORS + 1];
      const int n = col_read_bytes(argument.c_str(), bytes, UI_SCHEME_WINDOW_COLORS + 1);
      // The count in windows runs on from line to line, so the colours may be spread over several
      // .Window lines.
      for (int i = 0; i < n; ++i) {
        if (windows == UI_SCHEME_WINDOW_COLORS) {
          *cursor = p;
          return -1;
        }
        out->window[windows] = bytes[i];
        // Texts with fewer colours still fill the scroll bar and 3-D text.
        if (windows == 4) out->window[21] = bytes[i];
        // The fifth and sixth colours are copied to places 21 and 20 in advance; a full text
        // writes over both when it gets that far.
        if (windows == 5) out->window[20] = bytes[i];
        ++windows;
      }
    }
  }
  *cursor = p;
  return 0;
}

// Writes the form that _ui_color_scheme_parse reads. The text is put together in a static buffer
// and then copied to memory from getmem, which passes to the caller; out is set only on success.
int _ui_color_scheme_write(const ui_color_scheme_t* scheme, char** out) {
  static char text[1024];
  if (scheme == nullptr || out == nullptr) return -1;
  int n = std::snprintf(text, sizeof text, "(Scheme %s\n    (.User      ",
                        scheme->name != nullptr ? scheme->name : "");
  for (int i = 0; i < UI_SCHEME_USER_COLORS && scheme->user[i] != kBlack && n < 900; ++i) {
    // Red comes first, as in the parser: the flag with 0xD2E0E1 is written as E1E0D2.
    const int c = scheme->user[i];
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%02X%02X%02X", c & 0xFF,
                       (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")\n    (.Window    ");
  for (int c : scheme->window)
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%02X", c & 0xFF);
  n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")\n)\n");
  auto* copy = static_cast<char*>(getmem(static_cast<size_t>(n) + 1));
  if (copy == nullptr) return -1;
  std::memcpy(copy, text, static_cast<size_t>(n) + 1);
  *out = copy;
  return 0;
}

// Raises both bits, so the next apply runs at level 3.
void _ui_color_mark_changed() { g_marks |= 3; }

int _ui_color_changes(int clear) {
  const int marks = g_marks;
  if (clear != 0) g_marks = 0;
  return marks;
}

int _ui_color_apply_changes() {
  int level = 0;
  // A change of looks outranks a change of colours: marks of 2 or 3 give level 3, and 1 gives
  // level 1.
  if ((g_marks & 2) != 0) {
    level = 3;
  } else if ((g_marks & 1) != 0) {
    level = 1;
  }
  // Cleared before the refresh, so a mark raised by a component while it refreshes is kept for the
  // next call. Images and the global action come first, then the components device by device.
  g_marks = 0;
  if (level == 0) return 0;
  _ui_image_refresh();
  _ui_krn_global_call_action(UI_ColorUpdate_Action);
  // Either DB_HANDLE_ERROR or 0 ends the list of devices.
  for (DBHandle device = _ui_mgr_first_device(); device != DB_HANDLE_ERROR && device != 0;
       device = _ui_mgr_next_device(device)) {
    _ui_mgr_apply_to_tree(device, nullptr, col_refresh_component, &level);
  }
  return level;
}

LRESULT _ui_color_system_changed(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/,
                                 LPARAM /*lparam*/) {
  if (!col_ready()) return 0;
  int* values = col_values();
  int* scheme_values = col_scheme_values();
  int fresh[UI_COLOR_ENTRIES];
  // Starts from the current values, so entries that the back end does not read keep what they
  // have.
  std::copy(values, values + UI_COLOR_ENTRIES, fresh);
  col_row().read_system(fresh);
  for (int e = 0; e < UI_COLOR_ENTRIES; ++e) {
    // Only entries still at their scheme value follow the system; one that was changed keeps its
    // colour. This must come before the scheme values are overwritten below.
    if (values[e] == scheme_values[e]) values[e] = fresh[e];
  }
  for (int e = kFirstRole; e <= kLastRole; ++e) scheme_values[e] = fresh[e];
  g_marks |= 3;
  return 0;
}

// Leaves g_rgb and the gamma table alone, as the next _ui_color_init_system fills both again.
void _ui_color_reset() {
  g_marks = 0;
  g_scheme = "Standard";
  g_data = nullptr;
  g_palette = nullptr;
}

// ---- A scheme applied for a while ---------------------------------------------------

namespace {
struct col_saved {
  // True between switching on and off; the arrays mean something only then. There is one copy, so
  // temporary schemes do not nest.
  bool held = false;
  int marks = 0;
  int values[UI_COLOR_ENTRIES];
  int refs[UI_COLOR_ENTRIES];
  int rgb[UI_COLOR_ENTRIES];
};
col_saved g_saved;
}  // namespace

int uint_color_scheme_temp(const char* name, int on) {
  if (!col_ready()) return -1;
  if (on == 0) {
    // Switching off with nothing held does nothing and still counts as success.
    if (!g_saved.held) return 0;
    // Puts back the whole table, so changes made to it while the temporary scheme was on are lost
    // as well.
    std::copy(std::begin(g_saved.values), std::end(g_saved.values), col_values());
    std::copy(std::begin(g_saved.refs), std::end(g_saved.refs), col_refs());
    std::copy(std::begin(g_saved.rgb), std::end(g_saved.rgb), g_rgb);
    g_saved.held = false;
    // The table is as it was: nothing for the components to refresh (one
    // that repaints on a refresh would otherwise repaint for ever).
    g_marks = g_saved.marks;
    return 0;
  }
  ui_color_scheme_t s{name, {}, {}};
  if (!col_scheme_colors(name, &s)) return -1;
  // A second scheme switched on before the first is off keeps the first snapshot, so switching off
  // returns to the table from before both.
  if (!g_saved.held) {
    std::copy(col_values(), col_values() + UI_COLOR_ENTRIES, g_saved.values);
    std::copy(col_refs(), col_refs() + UI_COLOR_ENTRIES, g_saved.refs);
    std::copy(std::begin(g_rgb), std::end(g_rgb), g_saved.rgb);
    g_saved.marks = g_marks;
    g_saved.held = true;
  }
  // Only the table changes: g_scheme keeps the real scheme's name, and the back end is not told.
  col_apply_scheme_colors(s);
  return 0;
}

// ---- The kernel's rows ------------------------------------------------------------------

#include "uikernel/global_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/window_upcalls.h"

namespace {

int col_row_is_modified(int index, int* out) {
  *out = _ui_color_is_modified(index);
  return 0;
}
int col_row_flags(const char* name, int* out) {
  *out = _ui_color_scheme_flags(name);
  return 0;
}
int col_row_get(void* scheme) {
  return _ui_color_scheme_get_colors(static_cast<ui_color_scheme_t*>(scheme));
}
int col_row_save(void* scheme) {
  return _ui_color_scheme_save(static_cast<const ui_color_scheme_t*>(scheme));
}
int col_row_parse(const char* text, void* out) {
  // The moved cursor is dropped, so the kernel gets only the first scheme in the text.
  const char* cursor = text;
  return _ui_color_scheme_parse(&cursor, static_cast<ui_color_scheme_t*>(out));
}
int col_row_write(void* scheme, void* out) {
  return _ui_color_scheme_write(static_cast<const ui_color_scheme_t*>(scheme),
                                static_cast<char**>(out));
}
const char* col_row_name() { return g_scheme.c_str(); }
int col_row_names(const char* const** names) {
  const char** list = nullptr;
  const int count = _ui_color_scheme_names(&list);
  *names = list;
  return count;
}

}  // namespace

// Hands the colour functions to the kernel in three tables. The col_row_ functions adapt those
// whose signatures differ, mostly by returning a result through a pointer and 0 as the status. The
// table's set-up is only registered here as the start's colour step; it does not run yet.
void _ui_color_install_rows() {
  ui_global_upcalls global{};
  global.color_set_user = _ui_color_set_user;
  global.color_by_index = _ui_color_by_index;
  global.color_copy_entry = _ui_color_copy_entry;
  global.color_reset_entry = _ui_color_reset_entry;
  global.color_is_modified = col_row_is_modified;
  global.color_scheme_get_colors = col_row_get;
  global.color_scheme_save = col_row_save;
  global.color_scheme_delete = _ui_color_scheme_delete;
  global.color_scheme_flags = col_row_flags;
  global.color_scheme_parse = col_row_parse;
  global.color_scheme_write = col_row_write;
  global.color_scheme_temp = uint_color_scheme_temp;
  global.color_scheme_select = _ui_color_scheme_select;
  global.color_scheme_name = col_row_name;
  global.color_scheme_names = col_row_names;
  ui_global_upcalls_install(global);
  ui_start_upcalls start{};
  start.colors_init = _ui_color_init_system;
  ui_start_upcalls_install(start);
  ui_window_upcalls window{};
  window.color_apply_changes = _ui_color_apply_changes;
  ui_window_upcalls_install(window);
}
