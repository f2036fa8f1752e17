// The entry's path: construction, setters, joins and the text queries
// (parent, name, extension, root tests), and the plain-text path helpers.
#include <cstring>

#include "baselib/btkfsentry.h"
#include "fspath_internal.h"

namespace {

char sep_of(btkPathStyle style) { return style == btkPathStyle::windows ? '\\' : '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_drive_only(const char* t, btkPathStyle style) {
  return style == btkPathStyle::windows && is_letter(t[0]) && t[1] == ':' && t[2] == 0;
}

}  // namespace

// ---- construction and setters -----------------------------------------------

btkFSEntry::btkFSEntry(const btkString& path, btkPathStyle style) {
  path_.style = style;
  btk_path_set_narrow(&path_, path.Text());
}

btkFSEntry::btkFSEntry(const char* path, btkPathStyle style) {
  path_.style = style;
  btk_path_set_narrow(&path_, path);
}

btkFSEntry::btkFSEntry(const btkWString& path, btkPathStyle style) {
  path_.style = style;
  btk_path_set_wide(&path_, path.Text());
}

btkFSEntry::btkFSEntry(const btkFSEntry& other) : btkObject(other) { btk_path_assign(&path_, &other.path_); }

btkFSEntry::btkFSEntry(const btkFSEntry& other, const char* suffix) : btkObject(other) {
  btk_path_assign(&path_, &other.path_);
  btk_path_concat_narrow(&path_, suffix);
}

btkFSEntry::~btkFSEntry() { btk_path_reset(&path_); }

btkFSEntryInfo* btkFSEntry::AsInfo() { return nullptr; }

btkFSEntry& btkFSEntry::SetPath(const btkString& path) { return SetPath(path.Text()); }

btkFSEntry& btkFSEntry::SetPath(const char* path) {
  btk_path_set_narrow(&path_, path);
  return *this;
}

btkFSEntry& btkFSEntry::AssignPath(const btkFSEntry& other) {
  btk_path_assign(&path_, &other.path_);
  return *this;
}

btkFSEntry& btkFSEntry::Concat(const char* text) {
  btk_path_concat_narrow(&path_, text);
  return *this;
}

btkFSEntry& btkFSEntry::Join(const char* name) {
  btk_path_join_narrow(&path_, name);
  return *this;
}

btkFSEntry& btkFSEntry::Join(const btkString& name) { return Join(name.Text()); }

btkFSEntry btkFSEntry::MakeChild(const btkFSEntry& directory, const char* name) {
  btkFSEntry child(directory);
  child.Join(name);
  return child;
}

btkFSEntry btkFSEntry::MakeChild(const btkFSEntry& directory, const btkString& name) {
  return MakeChild(directory, name.Text());
}

btkFSEntry btkFSEntry::MakeChild(const btkFSEntry& directory, const btkFSEntry& other) {
  return MakeChild(directory, other.NativeText());
}

// ---- text queries -----------------------------------------------------------

const char* btkFSEntry::NativeText() const { return btk_wide_text_native(&path_); }

btkString btkFSEntry::GetPath() const { return btkString(NativeText()); }

bool btkFSEntry::IsEmptyOrDrive() const {
  const char* t = NativeText();
  return *t == 0 || is_drive_only(t, path_.style);
}

bool btkFSEntry::IsAbsolute() const {
  const char* t = NativeText();
  if (path_.style == btkPathStyle::native) return t[0] == '/';
  return t[0] == '\\' || (is_letter(t[0]) && t[1] == ':' && t[2] == '\\');
}

btkFSEntry btkFSEntry::GetParent() const {
  btkFSEntry parent;
  parent.path_.style = path_.style;
  if (IsEmptyOrDrive()) return parent;
  const char* t = NativeText();
  const char sep = sep_of(path_.style);
  const char* last = std::strrchr(t, sep);
  if (last == nullptr) return parent;
  btkString before = last == t ? btkString(path_.style == btkPathStyle::windows ? "\\" : "/")
                               : btkString(t, static_cast<int>(last - t));
  if (path_.style == btkPathStyle::windows) {
    const char* b = before.Text();
    // A drive's parent is its root: "C:\dir" -> "C:\", and "C:\" -> "C:\".
    if ((before.Length() == 2 && is_letter(b[0]) && b[1] == ':') ||
        (before.Length() == 6 && std::strncmp(b, "\\\\?\\", 4) == 0 && is_letter(b[4]) && b[5] == ':'))
      before.Append('\\');
  }
  parent.SetPath(before);
  return parent;
}

btkString btkFSEntry::GetName() const {
  if (IsEmptyOrDrive()) return btk_empty_string();
  const char* t = NativeText();
  const char* last = std::strrchr(t, sep_of(path_.style));
  return btkString(last == nullptr ? t : last + 1);
}

namespace {

// The extension's dot: the last '.' after the last separator, or null.
const char* extension_dot(const char* t, char sep) {
  const char* dot = std::strrchr(t, '.');
  const char* last = std::strrchr(t, sep);
  return dot != nullptr && (last == nullptr || dot > last) ? dot : nullptr;
}

}  // namespace

btkString btkFSEntry::GetExtension() const {
  const char* dot = extension_dot(NativeText(), sep_of(path_.style));
  return dot == nullptr ? btk_empty_string() : btkString(dot + 1);
}

btkString btkFSEntry::GetPathWithoutExtension() const {
  const char* t = NativeText();
  const char* dot = extension_dot(t, sep_of(path_.style));
  return dot == nullptr ? btkString(t) : btkString(t, static_cast<int>(dot - t));
}

bool btkFSEntry::Matches(const char* pattern) const { return GetPath().Matches(pattern); }

// ---- plain-text helpers -----------------------------------------------------

const char* btk_path_separator(btkPathStyle style) { return style == btkPathStyle::windows ? "\\" : "/"; }

int btk_path_root_kind(const char* text, btkPathStyle style) {
  if (text == nullptr) return 0;
  if (style == btkPathStyle::native) return text[0] == '/' ? 1 : 0;
  if (text[0] == '\\') return text[1] == '\\' ? 2 : 1;
  if (is_letter(text[0]) && text[1] == ':' && text[2] == '\\') return 3;
  return 0;
}

namespace {

// Bytes of the character at p as the locale decodes it; 0 when it does not
// decode (the caller writes '?' for one byte).
int char_bytes(const char* p) {
  char16_t units[2];
  int count = 0;
  const int n = btk_path_decode_char(p, units, &count);
  return n > 0 ? n : 0;
}

int root_length(int kind) { return kind == 0 ? 0 : (kind == 1 ? 1 : (kind == 2 ? 2 : 3)); }

}  // namespace

int btk_path_collapse_separators(char* destination, size_t capacity, const char* source, int* name_position,
                                 btkPathStyle style) {
  const bool windows = style == btkPathStyle::windows;
  const char sep = sep_of(style);
  auto is_sep = [windows](char c) { return c == '/' || (windows && c == '\\'); };
  size_t k = 0;
  bool previous_sep = false;
  int last_sep_end = 0;
  for (const char* p = source; *p != 0;) {
    if (is_sep(*p)) {
      // Runs become one separator; windows keeps the pair of a leading "\\".
      if (!previous_sep || (windows && p == source + 1)) {
        if (k + 1 >= capacity) return -1;
        destination[k++] = sep;
        last_sep_end = static_cast<int>(k);
      }
      previous_sep = true;
      ++p;
      continue;
    }
    previous_sep = false;
    const int n = char_bytes(p);
    if (k + (n > 0 ? n : 1) >= capacity) return -1;
    if (n == 0) {
      destination[k++] = '?';
      ++p;
    } else {
      std::memcpy(destination + k, p, static_cast<size_t>(n));
      k += static_cast<size_t>(n);
      p += n;
    }
  }
  if (capacity == 0) return -1;
  destination[k] = 0;
  const int root = root_length(btk_path_root_kind(destination, style));
  if (static_cast<int>(k) > root && destination[k - 1] == sep) {
    destination[--k] = 0;
    last_sep_end = 0;
    for (size_t i = 0; i < k; ++i)
      if (destination[i] == sep) last_sep_end = static_cast<int>(i) + 1;
  }
  if (name_position != nullptr) *name_position = static_cast<int>(k) > root ? last_sep_end : -1;
  return static_cast<int>(k);
}

int btk_path_normalize(char* destination, size_t capacity, const char* first, const char* second,
                       int* name_position, btkPathStyle style) {
  constexpr int kDepth = 64;
  const char sep = sep_of(style);
  const int root = root_length(btk_path_root_kind(first, style));
  int seps[kDepth];  // separators written after each kept component
  int depth = 0;
  size_t k = 0;
  auto put = [&](char c) {
    if (k + 1 >= capacity) return false;
    destination[k++] = c;
    return true;
  };
  for (int i = 0; i < root; ++i)
    if (!put(first[i])) return -1;
  size_t start = k;
  // Feeds one text; false when the result cannot be built.
  auto feed = [&](const char* p) {
    while (*p != 0) {
      if (*p != sep) {
        const int n = char_bytes(p);
        if (n == 0) {
          if (!put('?')) return false;
          ++p;
        } else {
          for (int j = 0; j < n; ++j)
            if (!put(p[j])) return false;
          p += n;
        }
        continue;
      }
      ++p;
      const size_t n = k - start;
      if (n == 1 && destination[start] == '.') {
        k = start;
      } else if (n == 2 && destination[start] == '.' && destination[start + 1] == '.') {
        if (depth == 0) return false;  // nothing to climb above
        --depth;
        k = depth == 0 ? static_cast<size_t>(root) : static_cast<size_t>(seps[depth - 1]) + 1;
      } else {
        if (depth == kDepth) return false;
        seps[depth++] = static_cast<int>(k);
        if (!put(sep)) return false;
      }
      start = k;
    }
    return true;
  };
  if (!feed(first + root)) return -1;
  if (second != nullptr) {
    // The joining separator ends first's last component like any other.
    const char joint[2] = {sep, 0};
    if ((k == 0 || destination[k - 1] != sep) && !feed(joint)) return -1;
    if (!feed(second)) return -1;
  }
  if (static_cast<int>(k) > root && destination[k - 1] == sep) {
    --k;
    --depth;
  }
  if (capacity == 0) return -1;
  destination[k] = 0;
  if (name_position != nullptr) {
    if (static_cast<int>(k) <= root && root > 0)
      *name_position = -1;
    else
      *name_position = depth > 0 ? seps[depth - 1] + 1 : root;
  }
  return static_cast<int>(k);
}
