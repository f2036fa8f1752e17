// File kinds, media classes and the shell file type of versioned files
// (see coreservices/filekinds.h).
#include "coreservices/filekinds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/fname.h"
#include "coreservices_internal.h"
#include "plat/error.h"
#include "plat/file.h"

namespace {

const char* const kHeaderMarkers[] = {
    "#Zel/", "#Zorv", "#VRQ Zorv", "#QUARZEL", "#VRQ QUARZEL", "#VR/", "#Q/VERDANT",
    "#Tarvo Kestrovane Modeler",
};

const uint8_t kSignatures[3][8] = {
    {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1},
    {0x0D, 0x01, 'U', 'G', 'I', 'I', ' ', ' '},
    {0x01, 0x0D, 'U', 'G', 'I', 'I', ' ', ' '},
};

constexpr const char* kVrqKey = "Software\\VRQ";
constexpr const char* kClasses = "Software\\Classes\\";
constexpr const char* kProgId = "zorvFile";
constexpr int kTextMax = 260;
constexpr int kLastExtension = 999;

std::string classes_key(const char* key) { return std::string(kClasses) + key; }

btk_once g_vers_once{};
thr_handle g_vers_mutex = nullptr;
bool g_vers_read = false;
int g_vers_max = 0;

// Creates the mutex on first use and takes it, but only when thr_is_mt says so. The result tells
// whether it was taken and must be passed to vers_unlock, so that the two agree even if thr_is_mt
// changes its answer in between.
bool vers_lock() {
  if (!thr_is_mt()) return false;
  thr_call_once(&g_vers_once, &g_vers_mutex, thr_mutex_holder_init, nullptr);
  thr_mutex_lock(g_vers_mutex);
  return true;
}
void vers_unlock(bool locked) {
  if (locked) thr_mutex_unlock(g_vers_mutex);
}

bool skipped_extension(int n) { return n == 123 || n == 323 || n == 386; }

// Writes under the current user's classes; a null value name sets the key's default value. The
// length passed on counts the terminator, as REG_SZ data should.
bool write_text(const char* key, const char* value, const char* text) {
  std::string full = classes_key(key);
  return zel_reg_write_string(HKEY_CURRENT_USER, full.c_str(), value,
                              static_cast<int>(std::strlen(text)) + 1, text) != 0;
}

// The file type's keys; the first failing write ends it.
void write_file_type(const char* command, const char* icon) {
  std::string key = kProgId;
  if (!write_text(key.c_str(), nullptr, "Zorv Versioned File")) return;
  if (!write_text((key + "\\DefaultIcon").c_str(), nullptr, icon)) return;
  if (!write_text(key.c_str(), "AppUserModelID", "Zorv_Kestrovane")) return;
  if (!write_text((key + "\\shell").c_str(), nullptr, "Open")) return;
  if (!write_text((key + "\\shell\\Open").c_str(), nullptr, "Open with Zorv")) return;
  write_text((key + "\\shell\\Open\\command").c_str(), nullptr, command);
}

}  // namespace

int zel_is_native_model_header(const char* line) {
  if (line == nullptr || line[0] == '\0') return 0;
  for (const char* marker : kHeaderMarkers)
    if (std::strncmp(line, marker, std::strlen(marker)) == 0) return 1;
  return 0;
}

int zel_ug_signature_matches(const uint8_t* bytes, int count) {
  if (bytes == nullptr || count < 8) return 0;
  for (const auto& signature : kSignatures)
    if (std::memcmp(bytes, signature, 8) == 0) return 1;
  return 0;
}

// Returns 1 for a line starting with #UGC even if the field is missing, which leaves it empty.
// field must hold 5 characters.
int zel_ugc_header_field(const char* line, char* field) {
  if (field != nullptr) field[0] = '\0';
  if (line == nullptr || std::strncmp(line, "#UGC", 4) != 0) return 0;
  if (field != nullptr) {
    char item[5] = "";
    // Two words and six numbers are skipped, then up to four characters are taken: "#UGC:2 PART 1
    // 2 3 4 5 6 abcdef" gives "abcd". Skipped items are not counted, hence the comparison with 1.
    if (std::sscanf(line, "%*s %*s %*d %*d %*d %*d %*d %*d %4s", item) == 1) std::memcpy(field, item, 5);
  }
  return 1;
}

// Drops a CR that an LF follows and keeps other CRs. A CR ending the block is held in state, as
// its LF may open the next one: "a", CR and then LF, "b" give "a" and then LF, "b". out needs
// count + 1 bytes, because a held CR that proves to stand alone is written first.
int zel_crlf_to_lf_block(zel_crlf_state* state, const uint8_t* in, int count, uint8_t* out) {
  if (state == nullptr || out == nullptr || count < 0 || (count > 0 && in == nullptr)) return 0;
  int n = 0;
  int i = 0;
  if (state->held_cr && count > 0) {
    if (in[0] != '\n') out[n++] = '\r';
    state->held_cr = 0;
  }
  for (; i < count; ++i) {
    uint8_t c = in[i];
    if (c == '\r') {
      if (i + 1 == count) {
        state->held_cr = 1;
        break;
      }
      if (in[i + 1] == '\n') continue;  // the LF follows and is written alone
    }
    out[n++] = c;
  }
  return n;
}

// Must follow the last block, or a CR that ends the whole text would be lost.
int zel_crlf_to_lf_flush(zel_crlf_state* state, uint8_t* out) {
  if (state == nullptr || out == nullptr || !state->held_cr) return 0;
  state->held_cr = 0;
  out[0] = '\r';
  return 1;
}

int zfa_media_class(int type) {
  if (type < 1 || type > 22) return -1;
  switch (type) {
    case 1: case 6: case 7: case 8: case 9: case 10: case 15: case 16: case 19:
      return 5;
    case 11: case 12:
      return -1;
    case 22:
      return 8;
    // Types 2 to 5, 13, 14, 17, 18, 20 and 21 come here.
    default:
      return 3;
  }
}

// Shortens the caller's own path by one trailing delimiter, and it stays shortened; a root such as
// "/" is kept.
int zel_is_directory(char* path) {
  if (path == nullptr) return 0;
  strip_dir_delim(path, 1);
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}

// A nonzero type_check accepts only the two string types, and REG_EXPAND_SZ text is returned
// unexpanded. out may have been written to even when 0 is returned.
int zel_reg_read_string(int type_check, HKEY root, const char* key, const char* value, int size,
                        char* out) {
  if (key == nullptr || out == nullptr || size <= 0) return 0;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD bytes = static_cast<DWORD>(size);
  LSTATUS status = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return 0;
  if (type_check && type != REG_SZ && type != REG_EXPAND_SZ) return 0;
  // Stored text need not carry its terminator.
  if (bytes > 0 && out[bytes - 1] == '\0') return 1;
  // Adding a terminator takes one byte more: 10 stored bytes without one fit a size of 11 but not
  // of 10.
  if (bytes >= static_cast<DWORD>(size)) return 0;
  out[bytes] = '\0';
  return 1;
}

// The result is stored only on success, so a default placed in out survives a missing value or one
// of another type.
int zel_reg_read_dword(HKEY root, const char* key, const char* value, DWORD* out) {
  if (key == nullptr || out == nullptr) return 0;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD data = 0;
  DWORD bytes = sizeof data;
  LSTATUS status = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof data) return 0;
  *out = data;
  return 1;
}

int zel_reg_write_string(HKEY root, const char* key, const char* value, int length,
                         const char* text) {
  if (key == nullptr || text == nullptr || length <= 0) return 0;
  HKEY handle = nullptr;
  if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return 0;
  LSTATUS status = RegSetValueExA(handle, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                  static_cast<DWORD>(length));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS ? 1 : 0;
}

// An extension key that exists already counts as success and keeps its file type, whoever set it.
// Number 7 is looked up as .7 under the current user's classes.
int zel_reg_register_extension(int number, const char* progid, int length) {
  if (progid == nullptr) return 0;
  char name[16];
  std::snprintf(name, sizeof name, ".%d", number);
  std::string key = classes_key(name);
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS) {
    RegCloseKey(handle);
    return 1;
  }
  return zel_reg_write_string(HKEY_CURRENT_USER, key.c_str(), nullptr, length, progid);
}

// Returns the system's status, where 0 means success, unlike the helpers above that give 1.
LSTATUS zel_reg_write_file_vers(int number) {
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kVrqKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return status;
  DWORD data = static_cast<DWORD>(number);
  status = RegSetValueExA(handle, "zorvFileVers", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data);
  RegCloseKey(handle);
  return status;
}

void zel_forget_file_vers() {
  bool locked = vers_lock();
  g_vers_read = false;
  g_vers_max = 0;
  vers_unlock(locked);
}

// Registers the extensions above the stored number up to count and returns the new highest, or 0
// if none was added. With 3 stored and a count of 5, .4 and .5 are registered, 5 is stored and
// returned, and a second call with 5 gives 0. The lock covers the reading and the writing, so two
// threads do not work on the same range.
int uses_zorvFileVers(int count) {
  bool locked = vers_lock();
  if (!g_vers_read) {
    DWORD stored = 0;
    g_vers_max = zel_reg_read_dword(HKEY_CURRENT_USER, kVrqKey, "zorvFileVers", &stored)
                     ? static_cast<int>(stored)
                     : 0;
    g_vers_read = true;
  }
  int answer = 0;
  char command[kTextMax];
  char icon[kTextMax];
  if (g_vers_max < count &&
      zel_reg_read_string(1, HKEY_CURRENT_USER, kVrqKey, "zorvmsg", kTextMax, command) && command[0] != '\0' &&
      zel_reg_read_string(1, HKEY_CURRENT_USER, kVrqKey, "vrqicon", kTextMax, icon) && icon[0] != '\0') {
    write_file_type(command, icon);
    int last = 0;
    int progid_length = static_cast<int>(std::strlen(kProgId)) + 1;
    for (int n = g_vers_max + 1; n <= count && n <= kLastExtension; ++n) {
      if (skipped_extension(n)) continue;
      // last keeps the latest success: if .4 works and .5 fails, 4 is stored and the next call
      // starts again at 5.
      if (!zel_reg_register_extension(n, kProgId, progid_length)) break;
      last = n;
    }
    // last is still 0 when the first registration failed or the range held only skipped numbers;
    // the stored number must not fall back to that.
    if (last > g_vers_max) {
      zel_reg_write_file_vers(last);
      g_vers_max = last;
      answer = last;
    }
  }
  vers_unlock(locked);
  return answer;
}
