// The foreign part format behind part-like names, "#UGC" model headers and
// their CR LF to LF copy.
#include "fileaccess/zfakinds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/filekinds.h"
#include "coreservices/names.h"
#include "coreservices/objtypes.h"
#include "coreservices/spath.h"
#include "coreservices/ugcclass.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zelsearch_engine.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "zfa_internal.h"

namespace {

constexpr int kBlock = 32768;
constexpr int kAuthorUG = 8;
const char kYes[] = "UG";
const char kNo[] = "NOT UG";

path_answer_map* answers() {
  static path_answer_map* map = path_answer_map_new();
  return map;
}

bool upper_ext_is_prt(Zfa* file) {
  char ext[ZFA_NAME_SIZE];
  if (zfa_get_file_name(file, ZFA_NM_EXT, ext) != ZFA_OK) return false;
  const char* e = ext[0] == '.' ? ext + 1 : ext;
  return (e[0] == 'P' || e[0] == 'p') && (e[1] == 'R' || e[1] == 'r') && (e[2] == 'T' || e[2] == 't') &&
         e[3] == '\0';
}

void make_foreign(Zfa* file) { zfa_put_obj_type_keep_ext(file, ZFA_TYPE_FOREIGN_PART); }

// The answer for the examined copy; -1 when the file could not be opened
// (not of the format, and not kept).
int examine(Zfa* copy, const char* full) {
  if (const char* kept = path_answer_get(answers(), full)) return kept == kYes || std::strcmp(kept, kYes) == 0;
  int answer = -1;
  char author[ZFA_NAME_SIZE] = "";
  if (zfa_get_property(copy, 1, author) == ZFA_OK && author[0] != '\0') {
    author[ZFA_NAME_SIZE - 1] = '\0';
    answer = string_to_author(author) == kAuthorUG ? 1 : 0;
  } else if (zfa_fopen(copy, 0, "rb") == ZFA_OK) {
    uint8_t bytes[8] = {};
    int got = 0;
    int status = zfa_read_file(copy, 8, &got, reinterpret_cast<char*>(bytes));
    answer = (status == ZFA_OK || status == ZFA_EOF) && zel_ug_signature_matches(bytes, got) ? 1 : 0;
    zfa_close(copy);
  }
  if (answer >= 0) path_answer_set(answers(), full, answer ? kYes : kNo);
  return answer;
}

// Reads one line of at most size - 1 bytes; the status, *count its length.
int read_line(Zfa* file, char* buffer, int size, int* count) {
  *count = 0;
  int status = zfa_fgets(file, size - 1, count, buffer);
  if (*count < 0) *count = 0;
  if (*count > size - 1) *count = size - 1;
  buffer[*count] = '\0';
  return status;
}

bool ends_with_crlf(const char* line, int count) { return count >= 2 && line[count - 2] == '\r' && line[count - 1] == '\n'; }

}  // namespace

int zfa_ug_quick_kind(Zfa* file) {
  if (!zfa_valid(file)) return 0;
  if (file->obj_type == ZFA_TYPE_FOREIGN_PART) return 1;
  if (zfa_kind_checked(file)) return 0;
  if (file->obj_type == 2 || (file->obj_type == ZFA_TYPE_UNKNOWN && upper_ext_is_prt(file))) return -1;
  return 0;
}

int is_ug_file(Zfa* file) {
  int quick = zfa_ug_quick_kind(file);
  if (quick >= 0) return quick;
  if (file->location_type == ZfaVaultix) {
    zfa_set_kind_checked(file, 1);
    return 0;
  }
  Zfa* real = nullptr;
  Zfa* source = file;
  if (zfainame_get_real_zfa(file, &real) == 0 && zfa_valid(real)) {
    int real_kind = zfa_ug_quick_kind(real);
    if (real_kind >= 0) {
      if (real_kind == 1) make_foreign(file);
      zfa_set_kind_checked(file, 1);
      if (real != file) zfa_free_zel_file(&real);
      return real_kind;
    }
    source = real;
  }
  Zfa* copy = nullptr;
  bool copied = zfa_alloc_zel_file(&copy) == ZFA_OK && zfa_copy(source, copy) == ZFA_OK;
  if (real != nullptr && real != file) zfa_free_zel_file(&real);
  if (!copied) {
    zfa_free_zel_file(&copy);
    return 0;
  }
  make_foreign(copy);
  if (copy->flags & ZFA_F_INSTANCE) zfa_instance_to_generic(copy, nullptr, 0);
  // A bare name means the one the default search path finds in a workspace.
  if (comp_len(copy, ZFA_LOC1) == 0 && comp_len(copy, ZFA_LOC2) == 0 && comp_len(copy, ZFA_LOC3) == 0 &&
      zel_search_workspace_is_set()) {
    Zfa* found = nullptr;
    bool located = zfa_alloc_zel_file(&found) == ZFA_OK && zfa_find_in_default_path(copy, found) == 0 &&
                   zfa_copy(found, copy) == ZFA_OK;
    zfa_free_zel_file(&found);
    if (!located) {
      zfa_free_zel_file(&copy);
      return 0;
    }
    make_foreign(copy);
  }
  char full[ZFA_NAME_SIZE];
  if (zfa_make_absolute(copy) != ZFA_OK || zfa_get_full_name(copy, full) != ZFA_OK) {
    dbg_err_crash("is_ug_file", "can't get absolute path");
    zfa_free_zel_file(&copy);
    return 0;
  }
  int answer = examine(copy, full) == 1 ? 1 : 0;
  zfa_free_zel_file(&copy);
  if (answer) make_foreign(file);
  zfa_set_kind_checked(file, 1);
  return answer;
}

int is_ug_file_path(const WCHAR* path) {
  if (path == nullptr) return 0;
  Zfa* file = zfa_new_from_wname(path);
  if (file == nullptr) return 0;
  int answer = is_ug_file(file);
  zfa_free_zel_file(&file);
  return answer;
}

int zel_ugc_has_crlf(Zfa* file, int* status, char* field) {
  char line[161];
  int count = 0;
  if (field != nullptr) field[0] = '\0';
  int read = read_line(file, line, 81, &count);
  if (status != nullptr) *status = read;
  if (read != ZFA_OK && !(read == ZFA_EOF && count > 0)) return 0;
  char item[5] = "";
  int answer = 0;
  if (zel_ugc_header_field(line, item)) {
    if (field != nullptr) std::memcpy(field, item, sizeof item);
    if (ends_with_crlf(line, count)) {
      answer = 1;
    } else {
      // Later lines, until the "#Zelvo" line tells.
      while (read_line(file, line, sizeof line, &count) == ZFA_OK || count > 0) {
        if (std::strncmp(line, "#Zelvo", 6) == 0) {
          answer = ends_with_crlf(line, count) ? 1 : 0;
          break;
        }
        if (count == 0) break;
      }
    }
  }
  zfa_rewind_file(file);
  return answer;
}

int zel_copy_ugc_to_lf(Zfa* source, Zfa* target, int* status, char* field) {
  int local = 0;
  if (status == nullptr) status = &local;
  *status = zfa_fopen(source, 0, "rb");
  if (*status != ZFA_OK) return 0;
  char item[5] = "";
  int read_status = ZFA_OK;
  int crlf = zel_ugc_has_crlf(source, &read_status, item);
  if (field != nullptr) std::memcpy(field, item, sizeof item);
  if (!crlf) {
    *status = read_status;
    return 0;
  }
  *status = zfa_fopen(target, 0, "wb");
  if (*status != ZFA_OK) {
    zfa_close(source);
    return 0;
  }
  std::vector<uint8_t> in(kBlock), out(kBlock + 1);
  zel_crlf_state state{};
  int result = ZFA_OK;
  for (;;) {
    int got = 0;
    int read = zfa_read_file(source, kBlock, &got, reinterpret_cast<char*>(in.data()));
    if (got > 0) {
      int n = zel_crlf_to_lf_block(&state, in.data(), got, out.data());
      if (n > 0 && zfa_write_file(target, n, reinterpret_cast<const char*>(out.data())) != ZFA_OK) {
        result = ZFA_ERR_FAIL;
        break;
      }
    }
    if (read == ZFA_EOF || (read == ZFA_OK && got == 0)) break;
    if (read != ZFA_OK) {
      result = read;
      break;
    }
  }
  int tail = zel_crlf_to_lf_flush(&state, out.data());
  if (tail > 0 && result == ZFA_OK) zfa_write_file(target, tail, reinterpret_cast<const char*>(out.data()));
  zfa_close(target);
  zfa_close(source);
  *status = result;
  return 1;
}

int header_file(Zfa* file, const char* first, int first_count, char* header, char* tag, int* version, int* release,
                char* name, int* ends_with_cr, FILE* messages) {
  char full[ZFA_NAME_SIZE] = "";
  if (zfa_valid(file)) zfa_get_full_name(file, full);
  char line[UGC_TEXT_SIZE + 1];
  int have = first != nullptr && first_count > 0 ? (first_count < 255 ? first_count : 255) : 0;
  if (have > 0) std::memcpy(line, first, static_cast<size_t>(have));
  int got = 0;
  int status = ZFA_OK;
  if (have == 0 || line[have - 1] != '\n') {
    status = zfa_fgets(file, 255 - have, &got, line + have);
    if (got < 0) got = 0;
  }
  int count = have + got;
  line[count] = '\0';
  if ((status != ZFA_OK && status != ZFA_EOF) || count == 0) {
    if (messages != nullptr) std::fprintf(messages, "%s  : can not open for reading\n", full);
    return 0;
  }
  if (ends_with_cr != nullptr) *ends_with_cr = ends_with_crlf(line, count);
  char first_word[16] = "", class_name[33] = "";
  int rel = 0;
  if (std::strncmp(line, "#UGC:", 5) != 0) return 0;
  if (std::sscanf(line, "%15s %32s %d", first_word, class_name, &rel) != 3) {
    if (messages != nullptr) std::fprintf(messages, "%s  : can not open for reading, bad magic number\n", full);
    return 0;
  }
  int ver = std::atoi(first_word + 5);
  if (tag != nullptr) std::memcpy(tag, first_word, sizeof first_word);
  if (version != nullptr) *version = ver;
  if (release != nullptr) *release = rel;
  char text[UGC_HEADER_SIZE];
  size_t length = static_cast<size_t>(count) < sizeof text ? static_cast<size_t>(count) : sizeof text - 1;
  std::memcpy(text, line, length);
  text[length] = '\0';
  if (ver == 2) {
    for (;;) {
      int n = 0;
      int read = read_line(file, line, sizeof line, &n);
      if (n == 0) break;  // the file ends inside the header: what was read stands
      if (line[0] != '#' || length + static_cast<size_t>(n) >= sizeof text) {
        if (messages != nullptr) std::fprintf(messages, "Error in header_file\n");
        return 0;
      }
      if (line[1] == '-') {
        std::memcpy(text + length, line, static_cast<size_t>(n) + 1);
        length += static_cast<size_t>(n);
      }
      if (std::strncmp(line, "#-END_OF_UGC_HEADER", 19) == 0 || read != ZFA_OK) break;
    }
  }
  if (header != nullptr) std::memcpy(header, text, length + 1);
  if (rel == -1 || rel == -2) {
    char word[ZFA_NAME_SIZE] = "";
    if (rel == -1) {
      std::sscanf(text, "%*s %*s %*d %259s", word);
    } else {
      int n = 0;
      read_line(file, line, sizeof line, &n);
      std::sscanf(line, "%259s", word);
    }
    if (name != nullptr) std::memcpy(name, word, std::strlen(word) + 1);
    return -1;
  }
  return static_cast<int>(length);
}
