// Parsing the "#UGC" header text of native model files. The text comes
// from outside: every field scan is bounded by its buffer, lengths in the
// text are clamped to what the line holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coreservices/ugcclass.h"
#include "intl/conv.h"
#include "intl/encconv.h"

namespace {

constexpr int kLines = 48;
constexpr int kLineSize = 256;

enum Kind { kText, kInts, kCounted, kHexCounted };

struct RecordFormat {
  const char* keyword;  // after "#-" and blanks
  Kind kind;
  int count;            // ints wanted
};

constexpr RecordFormat kFormats[] = {
    {"PROD", kText, 0},   {"VERS", kInts, 2},     {"HOST", kText, 0}, {"LINK", kText, 0},
    {"DBID", kText, 0},   {"REVS", kCounted, 0},  {"RELL", kCounted, 0}, {"UOBJ_ID", kInts, 3},
    {"MACH", kText, 0},   {"CMNM", kHexCounted, 0},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The rest of the line after "#-", the keyword and its blanks; null when
// the keyword does not match.
const char* after_keyword(const char* line, const char* keyword) {
  if (std::strncmp(line, "#-", 2) != 0) return nullptr;
  const char* p = skip_blanks(line + 2);
  size_t n = std::strlen(keyword);
  if (std::strncmp(p, keyword, n) != 0 || (p[n] != ' ' && p[n] != '\t')) return nullptr;
  return skip_blanks(p + n);
}

// One word into out (size bytes), as "%s" bounded by the buffer.
bool scan_word(const char* p, char* out, size_t size) {
  size_t n = 0;
  while (p[n] != '\0' && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n') ++n;
  if (n == 0) return false;
  if (n >= size) n = size - 1;
  std::memcpy(out, p, n);
  out[n] = '\0';
  return true;
}

// Decimal int with its sign; false when none.
bool scan_int(const char** p, int* out) {
  const char* s = skip_blanks(*p);
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s) return false;
  *out = static_cast<int>(v);
  *p = end;
  return true;
}

// Copies up to length characters of the line's rest, clamped to the line
// and the buffer.
void counted_text(const char* p, long length, char* out, size_t size, bool append) {
  size_t held = std::strcspn(p, "\r\n");
  size_t n = length < 0 ? 0 : static_cast<size_t>(length);
  if (n > held) n = held;
  size_t start = append ? std::strlen(out) : 0;
  if (start + 1 >= size) return;
  if (n > size - 1 - start) n = size - 1 - start;
  std::memcpy(out + start, p, n);
  out[start + n] = '\0';
}

bool match_record(int row, const char* line, ugc_header_info* info) {
  const RecordFormat& f = kFormats[row];
  const char* p = after_keyword(line, f.keyword);
  if (p == nullptr) return false;
  switch (f.kind) {
    case kText: {
      char* fields[] = {info->prod, nullptr, info->host, info->link, info->dbid,
                        nullptr,    nullptr, nullptr,    info->mach};
      return scan_word(p, fields[row], UGC_TEXT_SIZE);
    }
    case kInts: {
      int values[3] = {};
      for (int i = 0; i < f.count; ++i)
        if (!scan_int(&p, &values[i])) return false;
      std::memcpy(row == UGC_VERS ? info->vers : info->uobj_id, values, sizeof(int) * static_cast<size_t>(f.count));
      return true;
    }
    case kCounted: {
      int length = 0;
      if (!scan_int(&p, &length) || *p != ',') return false;
      counted_text(p + 1, length > 255 ? 255 : length, row == UGC_REVS ? info->revs : info->rell, UGC_TEXT_SIZE,
                   false);
      return true;
    }
    case kHexCounted: {
      // Exactly three hexadecimal digits, then the text.
      for (int i = 0; i < 3; ++i)
        if (!std::strchr("0123456789abcdefABCDEF", p[i]) || p[i] == '\0') return false;
      char digits[4] = {p[0], p[1], p[2], '\0'};
      counted_text(p + 3, std::strtol(digits, nullptr, 16), info->comment, UGC_COMMENT_SIZE, true);
      return true;
    }
  }
  return false;
}

// Splits the header into at most 48 lines of 256 bytes; a closing '\'
// (before an optional CR) becomes a blank.
int split_lines(const char* text, char lines[kLines][kLineSize]) {
  int count = 0;
  while (*text != '\0' && count < kLines) {
    size_t n = std::strcspn(text, "\n");
    size_t kept = n < kLineSize - 1 ? n : kLineSize - 1;
    std::memcpy(lines[count], text, kept);
    lines[count][kept] = '\0';
    size_t len = kept;
    if (len > 0 && lines[count][len - 1] == '\r') --len;
    if (len > 0 && lines[count][len - 1] == '\\') lines[count][len - 1] = ' ';
    ++count;
    text += n;
    if (*text == '\n') ++text;
  }
  return count;
}

// Files of releases 0 to 799 hold their texts in the legacy code page of
// the language; in Unicode mode they are turned into native text (cut to
// the field, whole characters only). A text that does not convert stays.
void legacy_text_to_native(char* field, size_t size) {
  if (field[0] == '\0') return;
  char out[UGC_COMMENT_SIZE];
  int used = 0;
  const int capacity = static_cast<int>(size < sizeof out ? size : sizeof out);
  const int status = btk_legacy_to_native(out, capacity, &used, field, -1);
  if ((status != 0 && status != 65) || used < 0 || used >= capacity) return;
  out[used] = '\0';
  std::memcpy(field, out, static_cast<size_t>(used) + 1);
}

bool legacy_release(int release) { return release >= 0 && release <= 799 && btk_unicode_enabled(); }

}  // namespace

int ugc_header_parse(const char* header, ugc_header_info* info, ugc_header_callback callback, void* data) {
  if (header == nullptr || info == nullptr || std::strncmp(header, "#UGC:", 5) != 0) return 0;
  std::memset(info, 0, sizeof *info);
  char own[kLines][kLineSize];
  int count = split_lines(header, own);
  const char* first = own[0];
  char tag[16] = "";
  if (std::sscanf(first, "%15s %32s %d", tag, info->class_name, &info->release) != 3) return 0;
  info->version = std::atoi(tag + 5);
  info->class_number = ugc_class_of_name(info->class_name);

  // The values of the first line: four (version 1) or seven (version 2)
  // ints, with the stamp from release 960 on.
  const char* p = first;
  for (int skip = 0; skip < 3; ++skip) {
    p = skip_blanks(p);
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  const int wanted = info->version == 1 ? 4 : info->version == 2 ? 7 : 0;
  char name[UGC_TEXT_SIZE] = "";
  int first_number = 0, second_number = 0;
  if (wanted > 0) {
    while (info->value_count < wanted && scan_int(&p, &info->values[info->value_count])) ++info->value_count;
    if (info->value_count == wanted && info->release >= 960) {
      const char* s = skip_blanks(p);
      char hex[9] = {};
      size_t n = std::strspn(s, "0123456789abcdefABCDEF");
      if (n > 0) {
        std::memcpy(hex, s, n < 8 ? n : 8);
        info->stamp = std::strtoul(hex, nullptr, 16);
        p = s + (n < 8 ? n : 8);
      }
    }
    // " @", two five-character numbers and the name up to a '!'.
    const char* at = skip_blanks(p);
    if (*at == '@' && std::strlen(at + 1) >= 10) {
      char a[6] = {}, b[6] = {};
      std::memcpy(a, at + 1, 5);
      std::memcpy(b, at + 6, 5);
      first_number = std::atoi(a);
      second_number = std::atoi(b);
      counted_text(at + 11, static_cast<long>(std::strcspn(at + 11, "!")), name, sizeof name, false);
    }
  } else {
    char one[UGC_TEXT_SIZE] = "", two[UGC_TEXT_SIZE] = "";
    const char* s = skip_blanks(p);
    if (scan_word(s, one, sizeof one)) {
      s = skip_blanks(s + std::strlen(one));
      if (scan_word(s, two, sizeof two)) s = skip_blanks(s + std::strlen(two));
      std::snprintf(name, sizeof name, one[0] != '\0' ? "%s:%s" : "%s%s", one, two);
      const char* q = s;
      scan_int(&q, &first_number);
    }
  }
  if (legacy_release(info->release)) legacy_text_to_native(name, sizeof name);
  if (callback != nullptr) callback(name, info->class_number, first_number, second_number, data);

  if (info->version == 2) {
    // Each line tries the formats from the one after the last match on.
    int start = 0;
    for (int i = 1; i < count; ++i) {
      for (int k = 0; k < kFormatCount; ++k) {
        int row = (start + k) % kFormatCount;
        if (match_record(row, own[i], info)) {
          info->found |= 1u << row;
          start = (row + 1) % kFormatCount;
          break;
        }
      }
    }
    if (legacy_release(info->release)) {
      for (char* field : {info->prod, info->host, info->link, info->dbid, info->revs, info->rell, info->mach})
        legacy_text_to_native(field, UGC_TEXT_SIZE);
      legacy_text_to_native(info->comment, UGC_COMMENT_SIZE);
    }
  }
  return 1;
}

int ugc_header_set_name(ugc_header_record* record, const WCHAR* name) {
  if (record == nullptr || name == nullptr) return 0;
  size_t n = 0;
  while (name[n] != 0) ++n;
  if (n > UGC_RECORD_NAME_MAX) return 0;
  std::memcpy(record->name, name, n * sizeof(WCHAR));
  record->name[n] = 0;
  return 1;
}

int ugc_header_set_int(int* field, int value) {
  if (field == nullptr) return 0;
  *field = value;
  return 1;
}

int ugc_header_set_release(ugc_header_record* record, int release) {
  return record != nullptr ? ugc_header_set_int(&record->release, release) : 0;
}

void ugc_header_fill_record(const char* name, int class_number, int first, int second, void* data) {
  auto* record = static_cast<ugc_header_record*>(data);
  if (record == nullptr) return;
  WCHAR wide[UGC_RECORD_NAME_MAX + 2] = {};
  int used = 0;
  // A name that does not convert or is longer than the record holds is left out.
  if (name != nullptr && btk_native_to_wide(wide, UGC_RECORD_NAME_MAX + 1, &used, name, -1) == 0)
    ugc_header_set_name(record, wide);
  ugc_header_set_int(&record->class_number, class_number);
  ugc_header_set_int(&record->first, first);
  ugc_header_set_int(&record->second, second);
}
