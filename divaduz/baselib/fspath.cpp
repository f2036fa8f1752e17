// The path model of file-system entries: parsing into canonical text with
// the positions of its parts, resolution of "." and "..", the long-path
// prefix of the windows style, joining, comparison and the text form for
// system calls. Both styles run the same rules; the style only says which
// characters separate and which forms (drives, UNC, prefixes) exist.
#include <cstring>
#include <string>

#include "baselib/btkfsentry.h"
#include "fspath_internal.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr char16_t kPrefix[] = u"\\\\?\\";     // long drive paths
constexpr char16_t kUncPrefix[] = u"\\\\?\\UN";  // long UNC paths: the first '\' becomes 'C'
constexpr int kLongPath = 247;

// Whether s begins with the terminated prefix (never reads past s's end).
bool starts_with(const char16_t* s, const char16_t* prefix) {
  for (; *prefix != 0; ++s, ++prefix)
    if (*s != *prefix) return false;
  return true;
}

bool is_letter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Growable output of the parse: 512 units inline, then the heap. It never
// holds more than a path may (the positions are 16-bit).
class path_out {
 public:
  path_out() = default;
  path_out(const path_out&) = delete;
  path_out& operator=(const path_out&) = delete;
  ~path_out() {
    if (data_ != inline_) btk_free(data_);
  }
  bool push(char16_t c) {
    if (len_ == cap_ && !grow()) return false;
    data_[len_++] = c;
    return true;
  }
  bool push(const char16_t* s, int n) {
    for (int i = 0; i < n; ++i)
      if (!push(s[i])) return false;
    return true;
  }
  int size() const { return len_; }
  void cut(int n) { len_ = n; }
  char16_t& operator[](int i) { return data_[i]; }
  char16_t back() const { return len_ > 0 ? data_[len_ - 1] : 0; }
  const char16_t* data() const { return data_; }
  bool insert_front(const char16_t* s, int n) {
    for (int i = 0; i < n; ++i)
      if (!push(0)) return false;
    std::memmove(data_ + n, data_, static_cast<size_t>(len_ - n) * sizeof(char16_t));
    std::memcpy(data_, s, static_cast<size_t>(n) * sizeof(char16_t));
    return true;
  }

 private:
  bool grow() {
    // Room for the longest path and its prefix; anything beyond fails.
    if (cap_ >= BTK_PATH_MAX_UNITS + 8) return false;
    int cap = cap_ * 2;
    if (cap > BTK_PATH_MAX_UNITS + 8) cap = BTK_PATH_MAX_UNITS + 8;
    void* p = data_ == inline_ ? btk_alloc(static_cast<size_t>(cap) * sizeof(char16_t))
                               : btk_realloc(data_, static_cast<size_t>(cap) * sizeof(char16_t));
    if (p == nullptr) return false;
    if (data_ == inline_) std::memcpy(p, inline_, sizeof inline_);
    data_ = static_cast<char16_t*>(p);
    cap_ = cap;
    return true;
  }

  char16_t inline_[512];
  char16_t* data_ = inline_;
  int len_ = 0;
  int cap_ = 512;
};

struct parser {
  const char16_t* s;  // input, terminated
  btkPathStyle style;
  path_out out;
  int server = -1, drive = -1, root = -1, relative = -1, name = -1;
  uint32_t flags = 0;
  bool ok = true;

  bool windows() const { return style == btkPathStyle::windows; }
  bool sep(char16_t c) const { return c == '/' || (windows() && c == '\\'); }
  char16_t canon() const { return windows() ? u'\\' : u'/'; }
  void put(char16_t c) { ok = ok && out.push(c); }
  void put(const char16_t* t, int n) { ok = ok && out.push(t, n); }

  // Whether a kept component ends in a character the system would trim: a
  // one-character component only when it is ' ', ".." never.
  static bool trims(const char16_t* comp, int n) {
    const char16_t last = comp[n - 1];
    if (n == 2 && comp[0] == '.' && comp[1] == '.') return false;
    return last == ' ' || (last == '.' && n > 1);
  }

  // The relative part from s[i]; bottom is the output index of the
  // character before it. Each kept component is followed by one canonical
  // separator, and no separator of the input survives inside a component,
  // so the component before the current one is found by looking back to the
  // separator in front of it.
  void components(int i, int bottom, bool resolve) {
    relative = out.size();
    const char16_t c_sep = canon();
    int counted = 0;
    int start = out.size();
    for (;; ++i) {
      const char16_t c = s[i];
      if (c != 0 && !sep(c)) {
        if (c == '*' || c == '?') flags |= BTK_PATH_WILDCARD;
        put(c);
        if (!ok) return;
        continue;
      }
      if (c == 0) break;
      const int n = out.size() - start;
      const char16_t* comp = out.data() + start;
      if (n == 0) continue;  // two separators in a row
      const bool dot = n == 1 && comp[0] == '.';
      const bool dotdot = n == 2 && comp[0] == '.' && comp[1] == '.';
      if (resolve && dot) {
        out.cut(start);
      } else if (resolve && dotdot && start == bottom + 1) {
        // Nothing to climb above: the ".." stays and the bottom moves past it.
        put(c_sep);
        flags |= BTK_PATH_KEPT_PARENT;
        bottom = out.size() - 1;
      } else if (resolve && dotdot) {
        int prev = start - 1;  // the separator after the previous component
        while (prev - 1 > bottom && out[prev - 1] != c_sep) --prev;
        if (trims(out.data() + prev, start - 1 - prev)) --counted;
        out.cut(prev);
      } else {
        if (trims(comp, n)) ++counted;
        put(c_sep);
      }
      if (!ok) return;
      start = out.size();
    }
    const char16_t last = out.back();
    if (counted > 0 || last == '.' || last == ' ') flags |= BTK_PATH_TRAILING_DOT;
    if (out.size() > bottom + 1 && out.back() == c_sep) out.cut(out.size() - 1);
    name = out.size();
    while (name - 1 > bottom && out[name - 1] != c_sep) --name;
    if (name == out.size()) name = -1;
  }

  void rooted(int i, bool resolve) {
    root = out.size();
    put(canon());
    while (sep(s[i])) ++i;
    if (s[i] == 0)
      relative = out.size();
    else
      components(i, root, resolve);
  }

  // s[i] is the drive letter (or any character before a ':').
  void drive_path(int i, bool resolve, bool prefix) {
    drive = out.size();
    put(s[i]);
    put(s[i + 1]);
    if (sep(s[i + 2]))
      rooted(i + 2, resolve);
    else
      components(i + 2, out.size() - 1, resolve);
    if (prefix) add_prefix(kPrefix, 4);
  }

  // The output so far ends where the "\\" of the UNC text begins, minus one
  // '\' already written.
  void unc_path(int i, bool resolve, bool prefix) {
    while (sep(s[i])) ++i;
    if (s[i] == 0) {
      ok = false;  // "\\" alone is no path
      return;
    }
    put(u'\\');
    server = out.size();
    while (s[i] != 0 && !sep(s[i])) put(s[i++]);
    while (sep(s[i])) ++i;
    if (s[i] != 0) {
      put(u'\\');
      drive = out.size();
      while (s[i] != 0 && !sep(s[i])) put(s[i++]);
      rooted(i, resolve);  // the share always ends with its root separator
    }
    if (prefix) add_prefix(kUncPrefix, 6);
  }

  void add_prefix(const char16_t* prefix, int n) {
    if (!ok) return;
    const bool long_path = out.size() >= kLongPath;
    if (!long_path && !(flags & BTK_PATH_TRAILING_DOT)) return;
    if (long_path) flags |= BTK_PATH_LONG;
    ok = out.insert_front(prefix, n);
    if (!ok) return;
    if (n == 6) out[6] = u'C';
    for (int* p : {&server, &drive, &root, &relative, &name})
      if (*p >= 0) *p += n;
  }

  void parse() {
    const char16_t c0 = s[0];
    if (!windows()) {
      if (sep(c0)) {
        rooted(0, true);
      } else if (starts_with(s, u"file:")) {
        int j = 5;
        while (sep(s[j])) ++j;
        const int seps = j - 5;
        if (seps == 0)
          components(5, -1, true);
        else if (seps == 2)
          ok = false;  // "file://host/...": no remote hosts in native paths
        else
          rooted(j - 1, true);
      } else {
        components(0, -1, true);
      }
      return;
    }
    if (sep(c0)) {
      if (!sep(s[1])) {
        rooted(0, true);
      } else if (s[2] != '?' && s[2] != '.') {
        put(u'\\');
        unc_path(2, true, true);
      } else if (s[2] == '?' && sep(s[3])) {
        if (s[4] == 'U' && s[5] == 'N' && s[6] == 'C' && sep(s[7])) {
          put(u"\\\\?\\UNC", 7);
          unc_path(7, false, false);
        } else if (is_letter(s[4]) && s[5] == ':') {
          put(kPrefix, 4);
          drive_path(4, false, false);
        } else {
          ok = false;
        }
      } else {
        ok = false;  // device paths ("\\.\pipe") and "\\?" without a separator
      }
      return;
    }
    if (starts_with(s, u"file:")) {
      int j = 5;
      while (sep(s[j])) ++j;
      const int seps = j - 5;
      if (is_letter(s[j]) && s[j + 1] == ':') {
        drive_path(j, true, true);
      } else if (seps == 2) {
        put(u'\\');
        unc_path(j, true, true);
      } else if (seps == 0) {
        components(5, -1, true);
      } else {
        ok = false;
      }
    } else if (c0 != 0 && s[1] == ':') {
      drive_path(0, true, true);
    } else {
      components(0, -1, true);
    }
  }
};

void free_texts(btkFSPath* path) {
  freemem(path->text);
  freemem(path->narrow);
  path->text = nullptr;
  path->narrow = nullptr;
}

void set_empty(btkFSPath* path) {
  free_texts(path);
  path->server = path->drive = path->root = path->relative = path->name = path->length = -1;
  path->flags = 0;
}

// Parses into path (emptied first); false leaves it empty.
bool parse_into(btkFSPath* path, const char16_t* text) {
  set_empty(path);
  if (text == nullptr || text[0] == 0) return true;
  parser p{text, path->style, {}};
  p.parse();
  if (!p.ok || p.out.size() > BTK_PATH_MAX_UNITS) return false;
  if (p.out.size() == 0) return true;  // "file:" and the like name nothing
  auto* copy = static_cast<char16_t*>(getmem((static_cast<size_t>(p.out.size()) + 1) * sizeof(char16_t)));
  if (copy == nullptr) return false;
  std::memcpy(copy, p.out.data(), static_cast<size_t>(p.out.size()) * sizeof(char16_t));
  copy[p.out.size()] = 0;
  path->text = copy;
  path->server = static_cast<int16_t>(p.server);
  path->drive = static_cast<int16_t>(p.drive);
  path->root = static_cast<int16_t>(p.root);
  path->relative = static_cast<int16_t>(p.relative);
  path->name = static_cast<int16_t>(p.name);
  path->length = static_cast<int16_t>(p.out.size());
  path->flags = p.flags;
  return true;
}


// The own text for a join or concatenation: a prefix added only for a
// trailing dot or blank goes, so that the joined text is parsed afresh; one
// that a long or literal long path carries stays, and the result is parsed
// again as a literal long path.
const char16_t* own_text_for_join(const btkFSPath* path, char16_t* first_unit_fix, int* skip) {
  *skip = 0;
  const char16_t* t = path->text;
  const int n = path->length;
  if (path->style == btkPathStyle::windows && (path->flags & BTK_PATH_TRAILING_DOT)) {
    if (n >= 7 && starts_with(t, u"\\\\?\\UNC")) {
      *skip = 6;
      *first_unit_fix = u'\\';
    } else if (n >= 4 && starts_with(t, kPrefix)) {
      *skip = 4;
    }
  }
  return t;
}

bool combine(btkFSPath* path, const btkFSPath* other, bool with_separator) {
  if (other == nullptr || other->text == nullptr) return true;
  if (path->text == nullptr) return btk_path_assign(path, other);
  char16_t fix = 0;
  int skip = 0;
  const char16_t* own = own_text_for_join(path, &fix, &skip);
  const int own_len = path->length - skip;
  const int other_len = other->length;
  const char16_t sep = path->style == btkPathStyle::windows ? u'\\' : u'/';
  const bool bare_root = path->root == 0 && path->length == 1;
  const int total = own_len + (with_separator && !bare_root ? 1 : 0) + other_len;
  if (total > 2 * BTK_PATH_MAX_UNITS) return false;
  auto* joined = static_cast<char16_t*>(btk_alloc((static_cast<size_t>(total) + 1) * sizeof(char16_t)));
  if (joined == nullptr) return false;
  int k = 0;
  std::memcpy(joined, own + skip, static_cast<size_t>(own_len) * sizeof(char16_t));
  if (fix != 0) joined[0] = fix;
  k = own_len;
  if (with_separator && !bare_root) joined[k++] = sep;
  std::memcpy(joined + k, other->text, static_cast<size_t>(other_len) * sizeof(char16_t));
  joined[total] = 0;
  const bool ok = parse_into(path, joined);
  btk_free(joined);
  return ok;
}

}  // namespace

namespace {

bool byte_unit(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// Native text of a path that holds bytes of a name that did not decode
// (U+DC80-U+DCFF): those become their bytes again, the text between them is
// converted as usual. Null when some text does not convert.
char* native_with_bytes(const char16_t* text, int length) {
  std::string out;
  int from = 0;
  while (from < length) {
    if (byte_unit(text[from])) {
      out += static_cast<char>(text[from++] - 0xDC00);
      continue;
    }
    int to = from;
    while (to < length && !byte_unit(text[to])) ++to;
    char* part = nullptr;
    int part_length = 0;
    if (btk_wide_to_native_alloc(&part, &part_length, text + from, to - from) != 0 || part == nullptr) {
      freemem(part);
      return nullptr;
    }
    out.append(part, static_cast<size_t>(part_length));
    freemem(part);
    from = to;
  }
  auto* narrow = static_cast<char*>(getmem(out.size() + 1));
  if (narrow != nullptr) std::memcpy(narrow, out.c_str(), out.size() + 1);
  return narrow;
}

}  // namespace

// ---- decoding native text ---------------------------------------------------

int btk_path_decode_char(const char* p, char16_t units[2], int* count) {
  WCHAR unit = 0;
  const int n = btk_mbtowc(&unit, p, 4);
  if (n > 0) {
    units[0] = unit;
    *count = 1;
    return n;
  }
  // A character beyond the 16-bit range has no single unit; the string
  // conversion gives it as a pair.
  const size_t want = btk_mbclen(p);
  if (want >= 2 && want <= 4) {
    char one[5] = {};
    size_t have = 0;
    while (have < want && p[have] != 0) one[have] = p[have], ++have;
    WCHAR pair[4] = {};
    if (have == want && btk_mbstowcs(pair, one, 3) == 2) {
      units[0] = pair[0];
      units[1] = pair[1];
      *count = 2;
      return static_cast<int>(want);
    }
  }
  return -1;
}

// ---- path records -----------------------------------------------------------

bool btk_path_reset(btkFSPath* path) {
  set_empty(path);
  return true;
}

bool btk_path_assign(btkFSPath* path, const btkFSPath* other) {
  if (path == other) return true;
  set_empty(path);
  path->style = other->style;
  if (other->text == nullptr) return true;
  auto* copy = static_cast<char16_t*>(getmem((static_cast<size_t>(other->length) + 1) * sizeof(char16_t)));
  if (copy == nullptr) return false;
  std::memcpy(copy, other->text, (static_cast<size_t>(other->length) + 1) * sizeof(char16_t));
  path->text = copy;
  path->server = other->server;
  path->drive = other->drive;
  path->root = other->root;
  path->relative = other->relative;
  path->name = other->name;
  path->length = other->length;
  path->flags = other->flags;
  return true;
}

bool btk_path_set_wide(btkFSPath* path, const char16_t* text) { return parse_into(path, text); }

bool btk_path_set_narrow(btkFSPath* path, const char* text) {
  if (text == nullptr || *text == 0) return parse_into(path, nullptr);
  // Decoded first, so that narrow and wide text follow one set of rules. A
  // byte that does not decode is kept as U+DC00 + byte: names are bytes, and
  // the system's wide calls and the native text of the path take it back as
  // that byte.
  const size_t bytes = std::strlen(text);
  if (bytes > 4 * static_cast<size_t>(BTK_PATH_MAX_UNITS)) {
    set_empty(path);
    return false;
  }
  auto* wide = static_cast<char16_t*>(btk_alloc((bytes + 1) * sizeof(char16_t)));
  if (wide == nullptr) {
    set_empty(path);
    return false;
  }
  size_t k = 0;
  for (const char* p = text; *p != 0;) {
    char16_t units[2];
    int count = 0;
    const int used = btk_path_decode_char(p, units, &count);
    if (used <= 0) {
      wide[k++] = static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(*p));
      ++p;
      continue;
    }
    for (int i = 0; i < count; ++i) wide[k++] = units[i];
    p += used;
  }
  wide[k] = 0;
  const bool ok = parse_into(path, wide);
  btk_free(wide);
  return ok;
}

bool btk_path_concat(btkFSPath* path, const btkFSPath* other) { return combine(path, other, false); }

bool btk_path_join(btkFSPath* path, const btkFSPath* other) { return combine(path, other, true); }

bool btk_path_concat_narrow(btkFSPath* path, const char* text) {
  btkFSPath other;
  other.style = path->style;
  bool ok = btk_path_set_narrow(&other, text) && combine(path, &other, false);
  set_empty(&other);
  return ok;
}

bool btk_path_join_narrow(btkFSPath* path, const char* text) {
  btkFSPath other;
  other.style = path->style;
  bool ok = btk_path_set_narrow(&other, text) && combine(path, &other, true);
  set_empty(&other);
  return ok;
}

const char* btk_wide_text_native(btkFSPath* path) {
  if (path->text == nullptr) return "";
  if (path->narrow == nullptr) {
    char* narrow = nullptr;
    int length = 0;
    if (btk_wide_to_native_alloc(&narrow, &length, path->text, path->length) != 0 || narrow == nullptr) {
      freemem(narrow);
      narrow = native_with_bytes(path->text, path->length);
      if (narrow == nullptr) return "";
    }
    path->narrow = narrow;
  }
  return path->narrow;
}

int btk_path_compare(const btkFSPath* path, const btkFSPath* other) {
  const char16_t* a = path->text;
  const char16_t* b = other->text;
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

bool btk_path_system_form(btkFSPath* path) {
  if (path->style != btkPathStyle::windows || path->text == nullptr) return true;
  const int n = path->length;
  const char16_t* t = path->text;
  if (n < 4 || !starts_with(t, kPrefix)) return true;
  const bool dot = n >= 2 && t[n - 1] == '.' && t[n - 2] == '\\';
  const bool dotdot = n >= 3 && t[n - 1] == '.' && t[n - 2] == '.' && t[n - 3] == '\\';
  if (!dot && !dotdot) return true;
  return btk_path_concat_narrow(path, "\\");
}

