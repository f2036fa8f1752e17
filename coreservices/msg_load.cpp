// Loading the message catalogs: the index file, the two-pass start-up (count,
// size the key table, load) and the loaders of the three file forms.
//
// Catalog files are installation data, but their sizes and offsets are
// still checked against the bytes actually read before anything is used.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "intl/conv.h"
#include "intl/encconv.h"
#include "msg_internal.h"
#include "plat/crtfile.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"

const char* const MSG_CMP_DIR_LIST =
    "CURRENT_DIR,PROJ_LANG_TEXT_DIR,PROJ_TEXT_DIR,CUSTOM_LOCALE_FONT_DIR,ZEL_LANG_TEXT_DIR,"
    "ZEL_TEXT_DIR,MACHINE_LANG_TEXT_DIR,MACHINE_TEXT_DIR,ZEL_FONT_DIR";
const char* const MSG_TEXT_DIR_LIST =
    "CURRENT_DIR,PROJ_LANG_TEXT_DIR,PROJ_TEXT_DIR,USER_TEXT_DIR,CUSTOM_LOCALE_FONT_DIR,"
    "ZEL_LANG_TEXT_DIR,ZEL_TEXT_DIR,MACHINE_LANG_TEXT_DIR,ZEL_FONT_DIR";

namespace {

msg_state g_state;
thr_handle g_mutex = nullptr;

constexpr int kSourceChunk = 1560;
constexpr int kMaxFileId = 4095;

using std::u16string;

// Counts come from file headers: they saturate instead of overflowing.
int add_clamped(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

WCHAR* wide_dup(const char* text) {
  WCHAR* out = nullptr;
  int status = btk_unicode_enabled() ? btk_utf8_to_wide_alloc(&out, nullptr, text, -1)
                                     : btk_legacy_native_to_wide_alloc(&out, nullptr, text, -1);
  if (status != 0) {
    freemem(out);
    return nullptr;
  }
  return out;
}

// Wide to native text in the running mode (UTF-8 in Unicode mode).
int wide_to_native_alloc(char** out, int* len, const WCHAR* text, int text_len) {
  return btk_unicode_enabled() ? btk_wide_to_utf8_alloc(out, len, text, text_len)
                               : btk_legacy_wide_to_native_alloc(out, len, text, text_len);
}

std::string narrow(const WCHAR* text) {
  char* out = nullptr;
  std::string result;
  if (wide_to_native_alloc(&out, nullptr, text, -1) == 0 && out != nullptr) result = out;
  freemem(out);
  return result;
}

WCHAR* wdup(const WCHAR* text) {
  const size_t n = msg_wlen(text);
  auto* copy = static_cast<WCHAR*>(getmem(sizeof(WCHAR) * (n + 1)));
  std::memcpy(copy, text, sizeof(WCHAR) * (n + 1));
  return copy;
}

void delete_mutex(int) { thr_object_delete_held(&g_mutex); }

// Notes a text that the key table now holds for good.
void own(void* block) {
  if (g_state.owned == nullptr) g_state.owned = static_cast<void**>(xar_alloc(0, sizeof(void*), 64));
  if (g_state.owned != nullptr) xar_append(&g_state.owned, 1, &block);
}

void ensure_lists() {
  if (g_state.loaded == nullptr)
    g_state.loaded = static_cast<WCHAR(*)[MSG_STR_LEN]>(xar_alloc(0, sizeof(WCHAR[MSG_STR_LEN]), 8));
  if (g_state.id_files == nullptr)
    g_state.id_files = static_cast<msg_id_file*>(xar_alloc(0, sizeof(msg_id_file), 8));
}

// ---- header fields ----------------------------------------------------------

// A decimal field: leading blanks, optional sign, digits; the rest ignored.
bool header_field(const char* header, int field, int* value) {
  const char* p = header + 10 + 20 * (field - 1);
  const char* end = p + 20;
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p >= end || *p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) return false;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

enum class Form { kCompiled, kIdBased, kSource };

Form form_of(const msg_file_bytes& bytes) {
  if (bytes.size >= MSG_HEADER_BYTES) {
    if (std::memcmp(bytes.data, "#compiled", 9) == 0) return Form::kCompiled;
    if (std::memcmp(bytes.data, "#ID-based", 9) == 0) return Form::kIdBased;
  }
  return Form::kSource;
}

uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Removes the line end (LF, or CR LF) of a line.
size_t chomp(const char* line, size_t length) {
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

int count_lines(msg_file_bytes* bytes) {
  msg_line_reader reader{bytes->data, bytes->data + bytes->size};
  size_t length = 0;
  int n = 0;
  while (msg_next_chunk(&reader, MSG_STR_LEN, &length) != nullptr) ++n;
  return n;
}

// ---- the two-way conversion check of compiled files -------------------------

void dump_bytes(const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i % 4 == 3)
      stdio_redirect_printf("%c   %02x   %02x   %016p\n", b >= 0x20 && b < 0x7F ? b : '.', b,
                            static_cast<unsigned>(i), bytes + i);
    else
      stdio_redirect_printf("    %02x   %02x   %016p\n", b, static_cast<unsigned>(i), bytes + i);
  }
  stdio_redirect_printf("\n");
}

void msgfile_doublecheck(const WCHAR* text, int words, const uint32_t* entries, int count) {
  int mismatches = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t offset = entries[3 * i + 1];
    if (offset >= static_cast<uint32_t>(words)) continue;
    const WCHAR* message = text + offset;
    if (msg_wlen(message) > MSG_STR_LEN)
      zel_fatal_error_report("str_ret", "string \"%ws\" is longer than STR_LEN", message);
    char* native = nullptr;
    WCHAR* back = nullptr;
    bool same = wide_to_native_alloc(&native, nullptr, message, -1) == 0 &&
                (btk_unicode_enabled() ? btk_utf8_to_wide_alloc(&back, nullptr, native, -1)
                                       : btk_legacy_native_to_wide_alloc(&back, nullptr, native, -1)) == 0 && back != nullptr &&
                u16string(back) == message;
    if (!same) {
      ++mismatches;
      if (run_mode_is(1958) && native != nullptr) dump_bytes(native, std::strlen(native));
    }
    freemem(native);
    freemem(back);
    if (!same && !run_mode_is(1958)) break;
  }
  if (mismatches > 0) {
    if (run_mode_is(1958))
      stdio_redirect_printf("msgfile_doublecheck: mismatch in %d messages.\n", mismatches);
    dbg_err_crash("msgfile_doublecheck", "Incorrectly generated message.cmp");
  }
}

// Legacy mode: messages (not keys) from UTF-16 into the legacy wide form,
// in place; the legacy form is never longer.
void revert_to_legacy_wide(WCHAR* text, int words, const uint32_t* entries, int count,
                           const WCHAR* name) {
  for (int i = 0; i < count; ++i) {
    const uint32_t offset = entries[3 * i + 1];
    if (offset >= static_cast<uint32_t>(words)) continue;
    WCHAR* message = text + offset;
    const int length = static_cast<int>(msg_wlen(message));
    u16string legacy(static_cast<size_t>(length) + 1, u'\0');
    int used = 0;
    int lossy = 0;
    const int status =
        btk_unicode_to_legacy_wide(legacy.data(), length + 1, &used, message, length, 0, &lossy);
    if (lossy != 0) {
      dbg_err_crash("msg_load_hash_file",
                    "untranslatable Unicode wchar, file %ws, msg %d. conversion before this point "
                    "yields %ws",
                    name, i, legacy.c_str());
    } else if (status != 0) {
      if (run_mode_is(1958)) stdio_redirect_printf("%3d wchar_t: status %3d\n", length, status);
      const uint32_t key = entries[3 * i];
      dbg_err_crash("msg_load_hash_file", "revert-to-EUC failed: file %ws msg %d key '%ws', error %d",
                    name, i, key < static_cast<uint32_t>(words) ? text + key : u"", status);
    }
    if (status == 0 && used <= length) {
      std::memcpy(message, legacy.data(), sizeof(WCHAR) * used);
      message[used] = 0;
    }
  }
}

// ---- the three loaders ------------------------------------------------------

void msg_load_hash_file(const msg_file_bytes& bytes, const WCHAR* name) {
  int strings = 0, words = 0, table_bytes = 0;
  const char* header = bytes.data;
  const uint64_t available = bytes.size - MSG_HEADER_BYTES;
  if (!header_field(header, 1, &strings) || !header_field(header, 2, &words) ||
      !header_field(header, 3, &table_bytes) || strings < 0 || words < 0 || table_bytes < 0 ||
      2 * static_cast<uint64_t>(words) + static_cast<uint64_t>(table_bytes) > available ||
      static_cast<uint64_t>(strings / 2) * 12 > static_cast<uint64_t>(table_bytes)) {
    dbg_err_crash("msg_load_hash_file", "bad header or short file %ws", name);
    return;
  }
  // The text block stays for good: it holds every key and message of the file.
  auto* text = static_cast<WCHAR*>(getmem(sizeof(WCHAR) * (static_cast<size_t>(words) + 1)));
  std::memcpy(text, bytes.data + MSG_HEADER_BYTES, sizeof(WCHAR) * words);
  text[words] = 0;
  const int count = strings / 2;
  auto* entries = static_cast<uint32_t*>(getmem(sizeof(uint32_t) * 3 * (count > 0 ? count : 1)));
  const auto* raw =
      reinterpret_cast<const unsigned char*>(bytes.data + MSG_HEADER_BYTES + 2 * words);
  for (int i = 0; i < 3 * count; ++i) entries[i] = le32(raw + 4 * i);

  if (!btk_unicode_enabled()) revert_to_legacy_wide(text, words, entries, count, name);
  if (!run_mode_is_none()) msgfile_doublecheck(text, words, entries, count);

  const bool direct = g_state.direct_placement && g_state.first_file;
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t key = entries[3 * i];
    const uint32_t message = entries[3 * i + 1];
    const uint32_t slot = entries[3 * i + 2];
    if (key >= static_cast<uint32_t>(words) || message >= static_cast<uint32_t>(words)) {
      dbg_err_crash("msg_load_hash_file", "bad entry %d in file %ws", i, name);
      continue;
    }
    msg_slot* place = nullptr;
    if (direct && slot < static_cast<uint32_t>(msg_hash_size())) {
      place = msg_direct_slot(static_cast<int>(slot));
      // A slot already taken (a damaged file) falls back to hashing.
      if (place->key != nullptr) place = nullptr;
    }
    if (place == nullptr) place = msg_getplace(name, text + key, 2 * i);
    if (place == nullptr) continue;
    place->key = text + key;
    place->message = text + message;
    ++stored;
  }
  freemem(entries);
  if (stored == 0) {
    freemem(text);
  } else {
    own(text);
  }
}

void msg_load_ID_file(const msg_file_bytes& bytes, const WCHAR* name, const WCHAR* path) {
  int last = 0, size = 0, base = 0, file_id = 0;
  const char* header = bytes.data;
  if (!header_field(header, 1, &last) || !header_field(header, 2, &size) ||
      !header_field(header, 3, &base) || !header_field(header, 4, &file_id) || last < 0 ||
      last > kMaxFileId || size < 0 || size == INT32_MAX || base > INT32_MAX - 91 || file_id < 0 ||
      file_id > kMaxFileId) {
    zel_fatal_error_report("msg_load_ID_file:", "Can't find, open, and/or read message file %ws",
                           name);
    return;
  }
  const int old_size = xar_count(&g_state.id_files);
  if (file_id >= old_size) {
    const int increment = file_id + 1 - old_size;
    void* added = xar_extend(&g_state.id_files, increment);
    if (added == nullptr) return;
    std::memset(added, 0, sizeof(msg_id_file) * increment);
    if (run_mode_is(1958))
      stdio_redirect_printf("msg_load_ID_file:: fileID = %d : file-tbl-size = %d : incr = %d\n",
                            file_id, old_size, increment);
  }
  if (run_mode_is(1958))
    stdio_redirect_printf("msg_load_ID_file:: File with ID %d being loaded\n", file_id);
  msg_id_file* record = &g_state.id_files[file_id];
  if (record->offsets != nullptr && record->text != nullptr)
    zel_fatal_error_report("msg_load_ID_file:", "The file with ID == [%d] is already loaded\n",
                           file_id);
  freemem(record->path);
  freemem(record->offsets);
  freemem(record->text);
  *record = {wdup(path), last, base + 91, size, nullptr, nullptr};
  msg_read_ID_file(file_id);
}

struct SourceReader {
  msg_line_reader reader;
  int line = 0;
  // The next line without its line end, cut to 259 characters; false at the end.
  bool next(std::string* out) {
    size_t length = 0;
    const char* chunk = msg_next_chunk(&reader, kSourceChunk, &length);
    if (chunk == nullptr) return false;
    ++line;
    length = chomp(chunk, length);
    if (length >= MSG_STR_LEN) {
      dbg_err_crash("msg_load_source_file", "The line is longer than STR_LEN");
      length = MSG_STR_LEN - 1;
    }
    out->assign(chunk, length);
    return true;
  }
};

bool is_comment(const std::string& line) {
  if (!line.empty() && line[0] == '#') return true;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return false;
  return true;
}

void msg_load_source_file(msg_file_bytes* bytes, const WCHAR* name) {
  if (!msg_bytes_to_native_text(bytes)) {
    dbg_err_crash("msg_load_source_file", "cannot read %ws as text", name);
    return;
  }
  const bool strict = btk_getenv("MSG_COMP_STRICT") != nullptr;
  const std::string file_name = narrow(name);
  SourceReader in{{bytes->data, bytes->data + bytes->size}};
  std::string key, message, translation;
  while (in.next(&key)) {
    if (is_comment(key)) continue;
    const int key_line = in.line;
    WCHAR* wide_key = wide_dup(key.c_str());
    if (wide_key == nullptr) continue;
    msg_slot* slot = msg_getplace(name, wide_key, key_line);
    if (slot == nullptr) {
      freemem(wide_key);
      continue;
    }
    slot->key = wide_key;
    const bool have_message = in.next(&message);
    if (!have_message || is_comment(message)) {
      stdio_redirect_printf("Missing message, after key string");
      stdio_redirect_printf("on line %d in file %ws\n", key_line, name);
      stdio_redirect_printf("  %ws\n", wide_key);
      msg_errlog_append("\nMissing Message (after key string): on line %d in file %ws\n", key_line,
                        name);
      freemem(wide_key);
      slot->key = nullptr;
      continue;
    }
    slot->message = wide_dup(message.c_str());
    if (slot->message == nullptr) slot->message = wdup(u"");
    if (in.next(&translation) && !is_comment(translation)) {
      if (WCHAR* wide_translation = wide_dup(translation.c_str())) {
        freemem(slot->message);
        slot->message = wide_translation;
        msg_check_translation(file_name.c_str(), in.line, translation.c_str(), strict);
      }
    }
    own(slot->key);
    own(slot->message);
  }
}

}  // namespace

// ---- state and mutex --------------------------------------------------------

msg_state& msg_globals() { return g_state; }

void msg_lock() {
  if (g_mutex != nullptr) thr_mutex_lock(g_mutex);
}
void msg_unlock() {
  if (g_mutex != nullptr) thr_mutex_unlock(g_mutex);
}
void msg_mutex_create() {
  if (g_mutex != nullptr) return;
  g_mutex = thr_mutex_new_recursive();
  zel_atexit(delete_mutex);
}

int msg_initialized() { return g_state.initialized ? 1 : 0; }

// ---- files ------------------------------------------------------------------

bool msg_read_whole(const WCHAR* path, msg_file_bytes* out) {
  *out = {};
  std::string name;
  if (path == nullptr || !plat::name_to_bytes(path, name)) return false;
  std::string data;
  const plat::FileRefusal why = plat::read_regular_file(name.c_str(), MSG_FILE_CAP, &data);
  if (why != plat::FileRefusal::none) {
    // A missing file is its caller's to report.
    if (why != plat::FileRefusal::cannot_open)
      stdio_redirect_printf("msg_read_whole: file %s %s\n", name.c_str(),
                            plat::file_refusal_text(why, MSG_FILE_CAP, errno).c_str());
    return false;
  }
  out->data = static_cast<char*>(getmem(data.size() + 1));
  std::memcpy(out->data, data.data(), data.size());
  out->data[data.size()] = '\0';
  out->size = data.size();
  return true;
}

void msg_bytes_free(msg_file_bytes* bytes) {
  freemem(bytes->data);
  *bytes = {};
}

bool msg_bytes_to_native_text(msg_file_bytes* bytes) {
  int type = 0;
  const int mark = btk_bom_detect(&type, bytes->data, static_cast<int>(bytes->size));
  if (mark == 0) return true;
  std::string text;
  if (type == BTK_BOM_UTF8) {
    text.assign(bytes->data + mark, bytes->size - mark);
  } else if (type == BTK_BOM_UTF16LE || type == BTK_BOM_UTF16BE) {
    const size_t units = (bytes->size - mark) / 2;
    u16string wide(units, u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data + mark);
    for (size_t i = 0; i < units; ++i)
      wide[i] = type == BTK_BOM_UTF16LE ? static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8))
                                        : static_cast<WCHAR>((p[2 * i] << 8) | p[2 * i + 1]);
    char* native = nullptr;
    int length = 0;
    if (wide_to_native_alloc(&native, &length, wide.c_str(), static_cast<int>(units)) != 0) {
      freemem(native);
      return false;
    }
    text.assign(native, length);
    freemem(native);
  } else {
    return false;  // UTF-32 catalogs are not read
  }
  freemem(bytes->data);
  bytes->data = static_cast<char*>(getmem(text.size() + 1));
  std::memcpy(bytes->data, text.data(), text.size());
  bytes->data[text.size()] = '\0';
  bytes->size = text.size();
  return true;
}

const char* msg_next_chunk(msg_line_reader* reader, int chunk, size_t* length) {
  if (reader->pos >= reader->end) return nullptr;
  const char* start = reader->pos;
  const char* limit = start + (chunk - 1);
  if (limit > reader->end) limit = reader->end;
  const char* p = start;
  while (p < limit && *p != '\n') ++p;
  if (p < limit) ++p;  // the line end belongs to the line
  reader->pos = p;
  *length = static_cast<size_t>(p - start);
  return start;
}

namespace {

// The directories behind a search keyword, as the component table holds
// them: the current directory for kind 4, every directory of a kind-5
// list, the path of any other kind. CURRENT_DIR is the current directory
// also while nobody has made it a component.
void keyword_directories(const std::string& key, std::vector<u16string>* dirs) {
  const u16string wide_key(key.begin(), key.end());
  search_component* component = zel_search_component_lookup(wide_key.c_str(), 0);
  if (component == nullptr) {
    WCHAR cwd[4096];
    if (key == "CURRENT_DIR" && btk_wgetcwd(cwd, 4096) != nullptr) dirs->push_back(cwd);
    return;
  }
  zel_search_component_refresh(component);
  if (component->kind == SEARCH_KIND_LIST && component->extra != nullptr) {
    const auto* list = static_cast<const search_dir_list*>(component->extra);
    for (int i = 0; i < list->count; ++i) dirs->push_back(list->paths[i]);
    return;
  }
  if (component->path[0] != 0) dirs->push_back(component->path);
}

bool put_found(const u16string& path, WCHAR* found) {
  if (path.size() >= MSG_STR_LEN) return false;
  std::memcpy(found, path.c_str(), sizeof(WCHAR) * (path.size() + 1));
  return true;
}

}  // namespace

bool msg_search_file(const WCHAR* name, const WCHAR* ext, const char* keys, WCHAR* found) {
  if (name == nullptr || name[0] == 0 || keys == nullptr || keys[0] == '\0') {
    dbg_info_msg("zel_perform_search_no_ver", "invalid input arguments\n");
    return false;
  }
  u16string file = name;
  const size_t slash = file.rfind(u'/');
  const size_t dot = file.rfind(u'.');
  const bool has_ext = dot != u16string::npos && (slash == u16string::npos || dot > slash);
  if (ext != nullptr && ext[0] == u'.') {
    if (!has_ext) {
      file += ext;
    } else if (btk_wcsicmp_fold(file.c_str() + dot + 1, ext + 1) != 0) {
      dbg_info_msg("zel_perform_search_no_ver", "extension mismatch.\n");
      if (!run_mode_is_none()) return false;
    }
  }
  // A name with a directory part names its file itself.
  if (!file.empty() && file[0] == u'/') return put_found(file, found);
  if (run_mode_is(1958)) {
    stdio_redirect_printf("zel_perform_search_no_ver:  searching for %ws%s\n", u"",
                          narrow(file.c_str()).c_str());
    stdio_redirect_printf("    in %s\n\n", keys);
  }
  std::string list = keys;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string key = list.substr(start, comma - start);
    start = comma + 1;
    std::vector<u16string> dirs;
    if (!key.empty()) keyword_directories(key, &dirs);
    for (const u16string& dir : dirs) {
      if (dir.empty()) continue;
      u16string candidate = dir;
      if (candidate.back() != u'/') candidate += u'/';
      candidate += file;
      if (run_mode_is(1958)) {
        stdio_redirect_printf("\tsearching %s\n", narrow(candidate.c_str()).c_str());
        stdio_redirect_printf("\t\tkey %s)\n\n", key.c_str());
      }
      if (btk_waccess(candidate.c_str(), 0) == 0 && put_found(candidate, found)) return true;
    }
  }
  return false;
}

// ---- the message error log --------------------------------------------------

namespace {
FILE* g_errlog = nullptr;
int g_errors_written = 0;
bool g_report_open_failure = true;
}  // namespace

int msg_errlog_append(const char* format, ...) {
  g_errors_written = 1;
  if (g_errlog == nullptr) {
    g_errlog = plat::append_state_file("msgerror.txt");
    if (g_errlog == nullptr) {
      if (g_report_open_failure)
        dbg_order_debug_msg("msg_append_error", "Cannot open file to log errors!");
      g_report_open_failure = false;
      return 0;
    }
  }
  va_list args;
  va_start(args, format);
  btk_vfprintf(g_errlog, format, args);
  va_end(args);
  btk_fflush(g_errlog);
  return 1;
}

void msg_errlog_close() {
  if (g_errlog != nullptr) btk_fclose(g_errlog);
  g_errlog = nullptr;
}
int msg_errlog_written() { return g_errors_written; }
void msg_errlog_clear() { g_errors_written = 0; }

void msg_forget_catalogs() {
  msg_key_table_forget();
  msg_print_forget();
  for (int i = 0; g_state.owned != nullptr && i < xar_count(&g_state.owned); ++i) freemem(g_state.owned[i]);
  for (int i = 0; g_state.id_files != nullptr && i < xar_count(&g_state.id_files); ++i) {
    freemem(g_state.id_files[i].path);
    freemem(g_state.id_files[i].offsets);
    freemem(g_state.id_files[i].text);
  }
  if (g_state.owned != nullptr) xar_free(&g_state.owned);
  if (g_state.id_files != nullptr) xar_free(&g_state.id_files);
  if (g_state.loaded != nullptr) xar_free(&g_state.loaded);
  g_state = msg_state{};
  if (g_mutex != nullptr) delete_mutex(0);
  g_mutex = nullptr;
  msg_errlog_close();
  msg_errlog_clear();
  g_report_open_failure = true;
}

// ---- start-up ---------------------------------------------------------------

void msg_init(const WCHAR* index_file) {
  if (g_state.initialized) {
    dbg_err_crash("msg_init", "illegal repeated call");
    return;
  }
  g_state.initialized = true;
  ZelIDMsgInit(index_file);
}

int ZelIDMsgInit(const WCHAR* index_file) {
  msg_errlog_clear();
  g_state.db_to_trail = btk_getenv("MSG_DB_TO_TRAIL") != nullptr;

  WCHAR path[MSG_STR_LEN];
  if (!msg_search_file(index_file, u".ndx", MSG_TEXT_DIR_LIST, path)) {
    stdio_redirect_printf("Cannot initialize message system; index file %ws not found.\n",
                          index_file != nullptr ? index_file : u"");
    raise_noncontinuable();
  }
  msg_file_bytes index;
  if (!msg_read_whole(path, &index) || !msg_bytes_to_native_text(&index)) {
    stdio_redirect_printf("Cannot initialize message system.\n");
    raise_noncontinuable();
  }

  ensure_lists();
  g_state.declared_slots = 0;

  for (int counting = 1; counting >= 0; --counting) {
    msg_line_reader reader{index.data, index.data + index.size};
    size_t length = 0;
    const char* line;
    while ((line = msg_next_chunk(&reader, MSG_STR_LEN, &length)) != nullptr) {
      const std::string text(line, chomp(line, length));
      WCHAR name[MSG_STR_LEN];
      if (msg_native_to_wide(name, MSG_STR_LEN, text.c_str(), -1) != 0) continue;
      msg_addfile(name, counting);
    }
    if (counting == 1) {
      const int64_t counted =
          (static_cast<int64_t>(g_state.string_count) + g_state.source_lines) * 2 * 2 / 3;
      const int size = g_state.declared_slots > 0
                           ? g_state.declared_slots
                           : static_cast<int>(counted < INT32_MAX ? counted : INT32_MAX);
      msg_hash_resize(size);
    }
  }
  msg_bytes_free(&index);

  if (msg_errlog_written()) {
    msg_errlog_close();
    stdio_redirect_printf("ZelIDMsgInit: errors have been written to file msgerror.txt\n");
    raise_noncontinuable();
  }
  msg_mutex_create();
  return 0;
}

int msg_addfile(const WCHAR* name_in, int counting) {
  if (name_in == nullptr) return 4;
  ensure_lists();
  u16string name = name_in;
  if (!name.empty() && name.back() == u'\n') name.pop_back();
  if (name.size() >= MSG_STR_LEN) name.resize(MSG_STR_LEN - 1);
  for (int i = 0; i < xar_count(&g_state.loaded); ++i)
    if (name == g_state.loaded[i]) return 105;

  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  u16string ext;
  if (dot != u16string::npos && (slash == u16string::npos || dot > slash)) ext = name.substr(dot + 1);
  const char* list = ext == u"cmp" ? MSG_CMP_DIR_LIST : MSG_TEXT_DIR_LIST;
  WCHAR path[MSG_STR_LEN];
  msg_file_bytes bytes;
  if (!msg_search_file(name.c_str(), nullptr, list, path) || !msg_read_whole(path, &bytes)) {
    if (!run_mode_is_none())
      stdio_redirect_printf("Valid file %ws with extension %ws was not found in any of %s\n",
                            name.c_str(), ext.c_str(), list);
    return 4;
  }

  const Form form = form_of(bytes);
  if (counting != 0) {
    if (run_mode_is(1958)) stdio_redirect_printf("msg_addfile:: %s \n", narrow(path).c_str());
    int strings = 0, slots = 0;
    if (form == Form::kCompiled) {
      // No more strings than the file has room for, and no key table far
      // larger than its entries need: the table is allocated and cleared
      // from these numbers.
      const int64_t room = 2 * static_cast<int64_t>((bytes.size - MSG_HEADER_BYTES) / 12);
      if (header_field(bytes.data, 1, &strings) && strings > 0)
        g_state.string_count =
            add_clamped(g_state.string_count, static_cast<int>(strings < room ? strings : room));
      const int64_t most_slots = 2 * (strings < room ? strings : room) + 1024;
      if (header_field(bytes.data, 4, &slots) && slots > most_slots) {
        dbg_err_crash("msg_addfile", "file %ws claims %d slots", name.c_str(), slots);
        g_state.direct_placement = false;
      } else if (slots > 0) {
        g_state.declared_slots = add_clamped(g_state.declared_slots, slots);
        if (g_state.declared_slots > slots) g_state.direct_placement = false;
      }
    } else if (form == Form::kSource) {
      if (msg_bytes_to_native_text(&bytes))
        g_state.source_lines = add_clamped(g_state.source_lines, count_lines(&bytes));
    }
    msg_bytes_free(&bytes);
    return 0;
  }

  WCHAR* entry = static_cast<WCHAR*>(xar_extend(&g_state.loaded, 1));
  if (entry != nullptr) std::memcpy(entry, name.c_str(), sizeof(WCHAR) * (name.size() + 1));
  switch (form) {
    case Form::kCompiled: msg_load_hash_file(bytes, name.c_str()); break;
    case Form::kIdBased: msg_load_ID_file(bytes, name.c_str(), path); break;
    case Form::kSource: msg_load_source_file(&bytes, name.c_str()); break;
  }
  g_state.first_file = false;
  msg_bytes_free(&bytes);
  return 0;
}

// ---- ID-based texts ---------------------------------------------------------

namespace {

void drop_texts(msg_id_file* record) {
  freemem(record->offsets);
  freemem(record->text);
  record->offsets = nullptr;
  record->text = nullptr;
}

// Messages 1 to L from UTF-8 into the legacy native form.
bool revert_to_legacy(msg_id_file* record, int file_id) {
  std::string block;
  block.reserve(static_cast<size_t>(record->size) + 1);
  for (int i = 0; i <= record->last; ++i) {
    if (record->offsets[i] < 0) continue;
    const char* message = record->text + record->offsets[i];
    record->offsets[i] = static_cast<int32_t>(block.size());
    if (i == 0) {
      block.append(message);
    } else {
      WCHAR* wide = nullptr;
      char* legacy = nullptr;
      int status = btk_utf8_to_wide_alloc(&wide, nullptr, message, -1);
      if (status == 0) status = btk_legacy_wide_to_native_alloc(&legacy, nullptr, wide, -1);
      if (status != 0)
        dbg_err_crash("msg_read_ID_file", "revert of file %d msg %d to EUC failed, error %d",
                      file_id, i, status);
      block.append(status == 0 && legacy != nullptr ? legacy : message);
      freemem(wide);
      freemem(legacy);
    }
    block.push_back('\0');
  }
  char* text = static_cast<char*>(getmem(block.size() + 1));
  std::memcpy(text, block.data(), block.size());
  text[block.size()] = '\0';
  freemem(record->text);
  record->text = text;
  record->size = static_cast<int32_t>(block.size());
  return true;
}

}  // namespace

int msg_read_ID_file(int file_id) {
  const int size = xar_count(&g_state.id_files);
  if (file_id < 0 || file_id >= size) {
    if (size == 0)
      zel_fatal_error_report("msg_read_ID_file",
                             "called for file %d on uninitialized message system", file_id);
    else
      zel_fatal_error_report("msg_read_ID_file", "fileID %d is out of initialized range 0 - %d",
                             file_id, size - 1);
    return 0;
  }
  msg_id_file* record = &g_state.id_files[file_id];
  if (record->offsets != nullptr && record->text != nullptr) return 1;

  msg_file_bytes bytes;
  if (record->path == nullptr || !msg_read_whole(record->path, &bytes)) {
    zel_fatal_error_report("msg_read_ID_file:", "file with ID %d cannot be open", file_id);
    return 0;
  }
  // A text block larger than the whole file cannot be read: no need to
  // allocate it first.
  if (static_cast<uint64_t>(record->size) > bytes.size) {
    zel_fatal_error_report("msg_read_ID_file:", "Problem with reading text from file %d", file_id);
    msg_bytes_free(&bytes);
    return 0;
  }
  if (record->offsets == nullptr)
    record->offsets = static_cast<int32_t*>(
        getmem_null(sizeof(int32_t) * (static_cast<size_t>(record->last) + 1)));
  if (record->text == nullptr)
    record->text = static_cast<char*>(getmem_null(static_cast<size_t>(record->size) + 1));
  if (record->offsets == nullptr || record->text == nullptr) {
    zel_fatal_error_report("msg_read_ID_file:", "There is not enough memory for file %d", file_id);
    drop_texts(record);
    msg_bytes_free(&bytes);
    return 0;
  }
  if (bytes.size < MSG_HEADER_BYTES)
    zel_fatal_error_report("msg_read_ID_file:", "Problem with setting position in file %d",
                           file_id);
  msg_line_reader reader{bytes.data + (bytes.size < MSG_HEADER_BYTES ? bytes.size : MSG_HEADER_BYTES),
                         bytes.data + bytes.size};
  for (int i = 0; i <= record->last; ++i) {
    size_t length = 0;
    const char* line = msg_next_chunk(&reader, MSG_STR_LEN + 1, &length);
    int v = 0;
    if (line == nullptr || std::sscanf(std::string(line, length).c_str(), "%d", &v) != 1) {
      zel_fatal_error_report("msg_read_ID_file:", "Problem with reading index from file %d",
                             file_id);
      drop_texts(record);
      msg_bytes_free(&bytes);
      return 0;
    }
    const int64_t offset = static_cast<int64_t>(v) - record->base;
    // An offset outside the text block is as absent as a negative one.
    record->offsets[i] = offset >= 0 && offset < record->size ? static_cast<int32_t>(offset) : -1;
  }
  if (static_cast<size_t>(reader.end - reader.pos) < static_cast<size_t>(record->size)) {
    zel_fatal_error_report("msg_read_ID_file:", "Problem with reading text from file %d", file_id);
    drop_texts(record);
    msg_bytes_free(&bytes);
    return 0;
  }
  std::memcpy(record->text, reader.pos, record->size);
  record->text[record->size] = '\0';
  msg_bytes_free(&bytes);
  if (!btk_unicode_enabled()) revert_to_legacy(record, file_id);
  return 1;
}
