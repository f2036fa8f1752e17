// The registry as one text file per hive.
//
// Index:
//   names and the hive model
//   the hive file: format, reading, writing, locking
//   key handles
//   operations on C++ data (shared by the W and A forms)
//   Win32 entry points
//
// Volatile keys are kept out of the hive file: they live in a file of the
// same format in the user's runtime directory (see
// plat::volatile_registry_directory), which holds them together with the
// lasting keys above them (names only), and are grafted into the tree when
// it is read. A runtime directory under $XDG_RUNTIME_DIR goes when the
// user's last session ends.
//
// File format (one record a line, UTF-16 texts escaped into printable
// ASCII: every unit outside '!'..'~' and '%' itself as %XXXX, the whole
// token after a ':' so that an empty text stays visible):
//   zelvo-registry 1
//   next <id for the next new key>
//   key <id> <last write, FILETIME ticks> <boot id for a volatile key, else -> <path>
//   dacl null                          (the key's descriptor has a null DACL)
//   value <type> <name> <data in hexadecimal, or - when empty>
// Keys come parent first, the hive's root (empty path) first of all; each
// value belongs to the key line above it.
#include "plat/registry.h"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "env_internal.h"
#include "kernel_internal.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/security.h"
#include "plat/text.h"
#include "runtime_internal.h"

// ---- names and the hive model -----------------------------------------------

namespace {

char16_t fold_unit(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c < 0xE000) return c;
  // Windows compares key names by simple upper-casing; the C.UTF-8 locale
  // gives the same Unicode mappings whatever locale the process runs in.
  static locale_t upper = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (upper == static_cast<locale_t>(nullptr)) return c;
  wint_t u = towupper_l(static_cast<wint_t>(c), upper);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

std::u16string fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = fold_unit(c);
  return out;
}

struct Value {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  uint64_t id = 0;
  std::string volatile_boot;  // the boot a volatile key belongs to; "" for a lasting key
  ULONGLONG written = 0;
  bool open_dacl = false;  // a descriptor with a null DACL was set on it
  std::vector<Value> values;  // in the order they were first set
  std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name

  Value* value(std::u16string_view wanted) {
    std::u16string f = fold(wanted);
    for (auto& v : values)
      if (fold(v.name) == f) return &v;
    return nullptr;
  }
};

struct FileSig {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileSig& o) const {
    return present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct Hive {
  const char* name;
  std::mutex lock;
  std::unique_ptr<Key> root;
  uint64_t next_id = 1;
  bool loaded = false;
  std::string directory;  // where it was read from
  // The files as last read or written: a change by another process gives a new inode.
  FileSig sig;   // lasting keys
  FileSig vsig;  // volatile keys
};

Hive& hive(int which) {
  static Hive* hives = [] {
    auto* h = new Hive[2];
    h[0].name = "HKEY_CURRENT_USER";
    h[1].name = "HKEY_LOCAL_MACHINE";
    return h;
  }();
  return hives[which];
}

const std::string& boot_id() {
  static const std::string id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string s;
    std::getline(in, s);
    return s.empty() ? std::string("unknown") : s;
  }();
  return id;
}

ULONGLONG now_ticks() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  FILETIME ft = plat_filetime_from(t);
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::mutex directory_lock;
std::string& directory_override() {
  static auto* s = new std::string;
  return *s;
}

}  // namespace

namespace plat {

std::string registry_directory() {
  {
    std::lock_guard<std::mutex> g(directory_lock);
    if (!directory_override().empty()) return directory_override();
  }
  if (auto xdg = plat_getenv("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return *xdg + "/zelvo/registry";
  std::string home;
  if (auto h = plat_getenv("HOME"); h && !h->empty()) {
    home = *h;
  } else {
    passwd pw;
    passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr) home = found->pw_dir;
  }
  if (home.empty()) home = "/tmp";
  return home + "/.config/zelvo/registry";
}

void set_registry_directory(const std::string& directory) {
  std::lock_guard<std::mutex> g(directory_lock);
  directory_override() = directory;
}

std::string volatile_registry_directory() {
  // One per registry directory, so that a registry moved elsewhere (a
  // test's) has volatile keys of its own.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : registry_directory()) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return plat_runtime_directory() + "/registry-" + hex;
}

}  // namespace plat

// ---- the hive file: format, reading, writing, locking -----------------------

namespace {

std::string escape(std::u16string_view s) {
  std::string out = ":";
  for (char16_t c : s) {
    if (c > u' ' && c < 0x7F && c != u'%') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%%%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

bool unescape(const std::string& token, std::u16string& out) {
  if (token.empty() || token[0] != ':') return false;
  out.clear();
  for (size_t i = 1; i < token.size(); ++i) {
    if (token[i] != '%') {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(token[i])));
      continue;
    }
    if (i + 4 >= token.size()) return false;
    unsigned v = 0;
    for (size_t k = 1; k <= 4; ++k) {
      char c = token[i + k];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    out.push_back(static_cast<char16_t>(v));
    i += 4;
  }
  return true;
}

std::string hex_of(const std::vector<BYTE>& data) {
  if (data.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (BYTE b : data) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

bool bytes_of(const std::string& hex, std::vector<BYTE>& out) {
  out.clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi << 4 | lo));
  }
  return true;
}

std::u16string join_path(const std::vector<std::u16string>& parts) {
  std::u16string s;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) s.push_back(u'\\');
    s += parts[i];
  }
  return s;
}

bool is_volatile(const Key& k) { return !k.volatile_boot.empty(); }

bool holds_volatile(const Key& k) {
  if (is_volatile(k)) return true;
  for (auto& [folded, child] : k.subkeys)
    if (holds_volatile(*child)) return true;
  return false;
}

// The lasting keys with their values (want_volatile false), or the volatile
// keys with their values and the lasting keys above them as bare names.
void write_key(std::ostringstream& out, const Key& k, std::vector<std::u16string>& path, bool want_volatile) {
  out << "key " << k.id << ' ' << k.written << ' ' << (is_volatile(k) ? k.volatile_boot : "-") << ' '
      << escape(join_path(path)) << '\n';
  if (want_volatile == is_volatile(k)) {
    if (k.open_dacl) out << "dacl null\n";
    for (auto& v : k.values) out << "value " << v.type << ' ' << escape(v.name) << ' ' << hex_of(v.data) << '\n';
  }
  for (auto& [folded, child] : k.subkeys) {
    if (want_volatile ? !holds_volatile(*child) : is_volatile(*child)) continue;
    path.push_back(child->name);
    write_key(out, *child, path, want_volatile);
    path.pop_back();
  }
}

std::string serialize(const Hive& h, bool want_volatile) {
  std::ostringstream out;
  out << "zelvo-registry 1\n" << "next " << h.next_id << '\n';
  std::vector<std::u16string> path;
  write_key(out, *h.root, path, want_volatile);
  return out.str();
}

// Hangs the volatile keys of `from` into the lasting tree `into`; one whose
// parent is gone, or whose name a lasting key took, is dropped.
void graft(Key& into, Key& from) {
  for (auto& [folded, child] : from.subkeys) {
    auto it = into.subkeys.find(folded);
    if (is_volatile(*child)) {
      if (it == into.subkeys.end() && !is_volatile(into)) into.subkeys.emplace(folded, std::move(child));
    } else if (it != into.subkeys.end() && !is_volatile(*it->second)) {
      graft(*it->second, *child);
    }
  }
}

// Reads a hive file's text; false for anything that is not one.
bool parse(const std::string& text, std::unique_ptr<Key>& root, uint64_t& next_id) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != "zelvo-registry 1") return false;
  if (!std::getline(in, line)) return false;
  {
    std::istringstream f(line);
    std::string word;
    if (!(f >> word >> next_id) || word != "next") return false;
  }
  root.reset();
  Key* current = nullptr;
  // Keys by their folded path, to find each new key's parent.
  std::map<std::u16string, Key*> by_path;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "key") {
      uint64_t id;
      ULONGLONG written;
      std::string boot, token;
      std::u16string path;
      if (!(f >> id >> written >> boot >> token) || !unescape(token, path)) return false;
      auto key = std::make_unique<Key>();
      key->id = id;
      key->written = written;
      key->volatile_boot = boot == "-" ? std::string() : boot;
      if (!root) {
        if (!path.empty()) return false;
        root = std::move(key);
        current = root.get();
        by_path[u""] = current;
        continue;
      }
      size_t slash = path.rfind(u'\\');
      std::u16string parent_path = slash == std::u16string::npos ? u"" : path.substr(0, slash);
      key->name = slash == std::u16string::npos ? path : path.substr(slash + 1);
      if (key->name.empty()) return false;
      auto parent = by_path.find(fold(parent_path));
      if (parent == by_path.end()) return false;
      current = key.get();
      std::u16string folded = fold(key->name);
      if (!parent->second->subkeys.emplace(folded, std::move(key)).second) return false;
      by_path[fold(path)] = current;
    } else if (kind == "dacl") {
      std::string what;
      if (current == nullptr || !(f >> what) || what != "null") return false;
      current->open_dacl = true;
    } else if (kind == "value") {
      Value v;
      std::string name, hex;
      if (current == nullptr || !(f >> v.type >> name >> hex) || !unescape(name, v.name) || !bytes_of(hex, v.data))
        return false;
      current->values.push_back(std::move(v));
    } else {
      return false;
    }
  }
  return root != nullptr;
}

// Volatile keys of an earlier boot are gone, with everything below them.
void drop_stale(Key& k) {
  for (auto it = k.subkeys.begin(); it != k.subkeys.end();) {
    if (!it->second->volatile_boot.empty() && it->second->volatile_boot != boot_id()) {
      it = k.subkeys.erase(it);
    } else {
      drop_stale(*it->second);
      ++it;
    }
  }
}

// A file's signature; false for an error other than its absence.
bool signature(const std::string& file, FileSig& sig) {
  sig = FileSig{};
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return errno == ENOENT;
  sig = FileSig{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return true;
}

LSTATUS read_tree(const std::string& file, bool present, std::unique_ptr<Key>& root, uint64_t& next_id) {
  next_id = 1;
  if (!present) {
    root = std::make_unique<Key>();
    return ERROR_SUCCESS;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return ERROR_REGISTRY_IO_FAILED;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return ERROR_REGISTRY_IO_FAILED;
  if (!parse(text.str(), root, next_id)) return ERROR_REGISTRY_CORRUPT;
  return ERROR_SUCCESS;
}

// Brings the hive up to date with its files (called under the file lock).
LSTATUS refresh(Hive& h, const std::string& dir, const std::string& file, const std::string& vfile) {
  if (h.directory != dir) {
    h.loaded = false;
    h.directory = dir;
  }
  FileSig sig, vsig;
  if (!signature(file, sig) || !signature(vfile, vsig)) return ERROR_REGISTRY_IO_FAILED;
  if (h.loaded && sig == h.sig && vsig == h.vsig) return ERROR_SUCCESS;
  h.loaded = false;
  std::unique_ptr<Key> root, vroot;
  uint64_t next_id = 1, vnext_id = 1;
  if (LSTATUS r = read_tree(file, sig.present, root, next_id)) return r;
  // A broken file of volatile keys costs only those keys.
  if (read_tree(vfile, vsig.present, vroot, vnext_id) == ERROR_SUCCESS) {
    graft(*root, *vroot);
    next_id = std::max(next_id, vnext_id);
  }
  drop_stale(*root);
  h.root = std::move(root);
  h.next_id = next_id;
  h.sig = sig;
  h.vsig = vsig;
  h.loaded = true;
  return ERROR_SUCCESS;
}

bool write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes a whole file through a temporary file and a rename.
LSTATUS write_file(Hive& h, const std::string& file, const std::string& text, FileSig& sig) {
  std::string temp = file + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ERROR_REGISTRY_IO_FAILED;
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_REGISTRY_IO_FAILED;
  }
  if (!signature(file, sig) || !sig.present) h.loaded = false;  // written; it is read back next time
  return ERROR_SUCCESS;
}

// Writes the lasting keys to the hive file, the volatile ones to theirs.
LSTATUS save(Hive& h, const std::string& file, const std::string& vdir, const std::string& vfile) {
  if (holds_volatile(*h.root)) {
    if (!plat_make_private_dir(plat_runtime_directory()) || !plat_make_private_dir(vdir))
      return ERROR_REGISTRY_IO_FAILED;
    if (LSTATUS r = write_file(h, vfile, serialize(h, true), h.vsig)) return r;
  } else if (h.vsig.present) {
    if (unlink(vfile.c_str()) != 0 && errno != ENOENT) return ERROR_REGISTRY_IO_FAILED;
    h.vsig = FileSig{};
  }
  return write_file(h, file, serialize(h, false), h.sig);
}

bool make_directories(const std::string& dir) {
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using HiveWork = std::function<LSTATUS(Hive&, bool& changed)>;

// Runs `work` on the hive as its file holds it now. A change runs under the
// exclusive lock from the read to the rewrite, so no other writer slips in
// between; a change that could not be written is dropped from memory too.
// Readers take no lock: the file is only ever replaced whole.
LSTATUS with_hive(int which, bool change, const HiveWork& work) {
  Hive& h = hive(which);
  std::lock_guard<std::mutex> g(h.lock);
  const std::string dir = plat::registry_directory();
  const std::string file = dir + "/" + h.name + ".reg";
  const std::string vdir = plat::volatile_registry_directory();
  const std::string vfile = vdir + "/" + h.name + ".reg";
  int lock_fd = -1;
  if (change) {
    if (!make_directories(dir)) return ERROR_REGISTRY_IO_FAILED;
    // Opened for each change: a lock is held by an open file description,
    // which a forked child would otherwise share.
    lock_fd = open((dir + "/" + h.name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) return ERROR_REGISTRY_IO_FAILED;
    while (flock(lock_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(lock_fd);
        return ERROR_REGISTRY_IO_FAILED;
      }
    }
  }
  LSTATUS r = refresh(h, dir, file, vfile);
  if (r == ERROR_SUCCESS) {
    bool changed = false;
    r = work(h, changed);
    if (changed) {
      if (r == ERROR_SUCCESS) r = save(h, file, vdir, vfile);
      if (r != ERROR_SUCCESS) h.loaded = false;  // memory no longer matches the file
    }
  }
  if (lock_fd >= 0) close(lock_fd);  // releases the lock
  return r;
}

}  // namespace

// ---- key handles ------------------------------------------------------------

namespace {

class RegKeyObject : public PlatObject {
 public:
  RegKeyObject(int in_hive, std::vector<std::u16string> in_path, uint64_t in_id, REGSAM in_rights)
      : hive(in_hive), path(std::move(in_path)), id(in_id), rights(in_rights) {}
  const int hive;
  const std::vector<std::u16string> path;  // folded names from the hive's root
  const uint64_t id;                       // of the key it was opened on
  const REGSAM rights;
};

struct Ref {
  int hive;
  std::vector<std::u16string> path;
  uint64_t id;
  REGSAM rights;
};

constexpr REGSAM kAllRights = KEY_ALL_ACCESS;

REGSAM rights_of(REGSAM sam) {
  if (sam & (MAXIMUM_ALLOWED | 0x10000000u)) return kAllRights;  // GENERIC_ALL
  REGSAM r = sam & kAllRights;
  if (sam & 0x80000000u) r |= KEY_READ;   // GENERIC_READ
  if (sam & 0x40000000u) r |= KEY_WRITE;  // GENERIC_WRITE
  return r;
}

LSTATUS resolve(HKEY key, Ref& out) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    out = Ref{key == HKEY_CURRENT_USER ? 0 : 1, {}, 0, kAllRights};
    return ERROR_SUCCESS;
  }
  auto obj = plat_handle_as<RegKeyObject>(reinterpret_cast<HANDLE>(key));
  if (!obj) return ERROR_INVALID_HANDLE;
  out = Ref{obj->hive, obj->path, obj->id, obj->rights};
  return ERROR_SUCCESS;
}

// The key a reference names, or null when it was deleted (or replaced).
Key* locate(Hive& h, const Ref& ref, Key** parent = nullptr) {
  Key* k = h.root.get();
  Key* up = nullptr;
  for (auto& part : ref.path) {
    auto it = k->subkeys.find(part);
    if (it == k->subkeys.end()) return nullptr;
    up = k;
    k = it->second.get();
  }
  if (parent != nullptr) *parent = up;
  return k->id == ref.id ? k : nullptr;
}

// Levels of a sub-key path: '\\' separates, one trailing '\\' is allowed.
LSTATUS split_path(std::u16string_view s, std::vector<std::u16string>& parts) {
  parts.clear();
  if (s.empty()) return ERROR_SUCCESS;
  if (s[0] == u'\\') return ERROR_BAD_PATHNAME;
  if (s.back() == u'\\') s.remove_suffix(1);
  size_t start = 0;
  for (;;) {
    size_t end = s.find(u'\\', start);
    std::u16string_view part = s.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    parts.emplace_back(part);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

LSTATUS new_handle(int hive, std::vector<std::u16string> path, uint64_t id, REGSAM rights, PHKEY result) {
  HANDLE h = plat_handle_open(std::make_shared<RegKeyObject>(hive, std::move(path), id, rights));
  if (h == nullptr) return ERROR_NO_SYSTEM_RESOURCES;
  *result = reinterpret_cast<HKEY>(h);
  return ERROR_SUCCESS;
}

using KeyWork = std::function<LSTATUS(Key& k, bool& changed)>;

// Runs `work` in with_hive on the key a handle names, when the handle holds
// `right`; ERROR_KEY_DELETED when the key is gone.
LSTATUS with_key(HKEY key, REGSAM right, bool change, const KeyWork& work) {
  Ref ref;
  if (LSTATUS r = resolve(key, ref)) return r;
  if (!(ref.rights & right)) return ERROR_ACCESS_DENIED;
  return with_hive(ref.hive, change, [&](Hive& h, bool& changed) -> LSTATUS {
    Key* k = locate(h, ref);
    if (k == nullptr) return ERROR_KEY_DELETED;
    return work(*k, changed);
  });
}

}  // namespace

// ---- operations on C++ data (shared by the W and A forms) -------------------

namespace {

bool is_text_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::u16string wide(LPCWSTR s) { return s != nullptr ? std::u16string(s) : std::u16string(); }
std::u16string wide(LPCSTR s) { return s != nullptr ? plat::to_utf16(s) : std::u16string(); }

// UTF-16 data of a text value as UTF-8 bytes (terminators kept) and back.
std::vector<BYTE> narrow_data(const std::vector<BYTE>& data) {
  std::u16string units(data.size() / 2, u'\0');
  std::memcpy(units.data(), data.data(), units.size() * 2);
  std::string s = plat::to_utf8(units);
  return std::vector<BYTE>(s.begin(), s.end());
}
std::vector<BYTE> wide_data(const BYTE* data, DWORD size) {
  std::u16string units = plat::to_utf16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<BYTE> out(units.size() * 2);
  std::memcpy(out.data(), units.data(), out.size());
  return out;
}

LSTATUS open_key(HKEY key, const std::u16string* subkey, REGSAM sam, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  Ref ref;
  if (LSTATUS r = resolve(key, ref)) return r;
  std::vector<std::u16string> parts;
  if (subkey != nullptr)
    if (LSTATUS r = split_path(*subkey, parts)) return r;
  std::vector<std::u16string> path = ref.path;
  uint64_t id = 0;
  LSTATUS r = with_hive(ref.hive, false, [&](Hive& h, bool&) -> LSTATUS {
    Key* k = locate(h, ref);
    if (k == nullptr) return ERROR_KEY_DELETED;
    for (auto& part : parts) {
      auto it = k->subkeys.find(fold(part));
      if (it == k->subkeys.end()) return ERROR_FILE_NOT_FOUND;
      path.push_back(it->first);
      k = it->second.get();
    }
    id = k->id;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  return new_handle(ref.hive, std::move(path), id, rights_of(sam), result);
}

LSTATUS create_key(HKEY key, const std::u16string* subkey, DWORD options, REGSAM sam, PHKEY result,
                   LPDWORD disposition) {
  if (result == nullptr || subkey == nullptr) return ERROR_INVALID_PARAMETER;
  if (options & ~REG_OPTION_VOLATILE) return ERROR_INVALID_PARAMETER;
  Ref ref;
  if (LSTATUS r = resolve(key, ref)) return r;
  std::vector<std::u16string> parts;
  if (LSTATUS r = split_path(*subkey, parts)) return r;
  std::vector<std::u16string> path = ref.path;
  uint64_t id = 0;
  bool created = false;
  LSTATUS r = with_hive(ref.hive, true, [&](Hive& h, bool& changed) -> LSTATUS {
    Key* k = locate(h, ref);
    if (k == nullptr) return ERROR_KEY_DELETED;
    size_t i = 0;
    for (; i < parts.size(); ++i) {
      auto it = k->subkeys.find(fold(parts[i]));
      if (it == k->subkeys.end()) break;
      path.push_back(it->first);
      k = it->second.get();
    }
    if (i < parts.size()) {
      if (!(ref.rights & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      const bool is_volatile = (options & REG_OPTION_VOLATILE) != 0;
      if (!k->volatile_boot.empty() && !is_volatile) return ERROR_CHILD_MUST_BE_VOLATILE;
      const ULONGLONG now = now_ticks();
      k->written = now;
      for (; i < parts.size(); ++i) {
        auto child = std::make_unique<Key>();
        child->name = parts[i];
        child->id = h.next_id++;
        child->volatile_boot = is_volatile ? boot_id() : std::string();
        child->written = now;
        Key* next = child.get();
        std::u16string folded = fold(parts[i]);
        k->subkeys.emplace(folded, std::move(child));
        path.push_back(folded);
        k = next;
      }
      changed = true;
      created = true;
    }
    id = k->id;
    return ERROR_SUCCESS;
  });
  if (r != ERROR_SUCCESS) return r;
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return new_handle(ref.hive, std::move(path), id, rights_of(sam), result);
}

LSTATUS read_value(HKEY key, const std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
  return with_key(key, KEY_QUERY_VALUE, false, [&](Key& k, bool&) -> LSTATUS {
    Value* v = k.value(name);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    type = v->type;
    data = v->data;
    return ERROR_SUCCESS;
  });
}

// The caller's side of a value read: type always, size always, data when it fits.
LSTATUS hand_out(DWORD type, const std::vector<BYTE>& data, LPDWORD type_out, LPBYTE buffer, LPDWORD size) {
  if (type_out != nullptr) *type_out = type;
  const DWORD n = static_cast<DWORD>(data.size());
  if (buffer == nullptr) {
    if (size != nullptr) *size = n;
    return ERROR_SUCCESS;
  }
  if (*size < n) {
    *size = n;
    return ERROR_MORE_DATA;
  }
  if (n > 0) std::memcpy(buffer, data.data(), n);
  *size = n;
  return ERROR_SUCCESS;
}

LSTATUS write_value(HKEY key, const std::u16string& name, DWORD type, std::vector<BYTE> data) {
  return with_key(key, KEY_SET_VALUE, true, [&](Key& k, bool& changed) -> LSTATUS {
    if (Value* v = k.value(name)) {
      v->type = type;
      v->data = std::move(data);
    } else {
      k.values.push_back(Value{name, type, std::move(data)});
    }
    k.written = now_ticks();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS delete_value(HKEY key, const std::u16string& name) {
  return with_key(key, KEY_SET_VALUE, true, [&](Key& k, bool& changed) -> LSTATUS {
    Value* v = k.value(name);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    k.values.erase(k.values.begin() + (v - k.values.data()));
    k.written = now_ticks();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS delete_key(HKEY key, const std::u16string* subkey) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  Ref ref;
  if (LSTATUS r = resolve(key, ref)) return r;
  std::vector<std::u16string> parts;
  if (LSTATUS r = split_path(*subkey, parts)) return r;
  return with_hive(ref.hive, true, [&](Hive& h, bool& changed) -> LSTATUS {
    Key* parent = nullptr;
    Key* k = locate(h, ref, &parent);
    if (k == nullptr) return ERROR_KEY_DELETED;
    for (auto& part : parts) {
      auto it = k->subkeys.find(fold(part));
      if (it == k->subkeys.end()) return ERROR_FILE_NOT_FOUND;
      parent = k;
      k = it->second.get();
    }
    if (parent == nullptr || !k->subkeys.empty()) return ERROR_ACCESS_DENIED;  // a root, or not a leaf
    parent->subkeys.erase(fold(k->name));
    parent->written = now_ticks();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS set_key_security(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR sd) {
  if (sd == nullptr) return ERROR_INVALID_PARAMETER;
  const auto* d = static_cast<const SECURITY_DESCRIPTOR*>(sd);
  if (d->Revision != SECURITY_DESCRIPTOR_REVISION) return ERROR_INVALID_SECURITY_DESCR;
  if (!(what & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;  // nothing else is kept
  // No DACL and a null DACL both let everyone in; a real list cannot be
  // built here.
  if ((d->Control & SE_DACL_PRESENT) && d->Dacl != nullptr) return ERROR_NOT_SUPPORTED;
  return with_key(key, WRITE_DAC, true, [&](Key& k, bool& changed) -> LSTATUS {
    if (!k.open_dacl) {
      k.open_dacl = true;
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS enum_key(HKEY key, DWORD index, std::u16string& name, ULONGLONG& written) {
  return with_key(key, KEY_ENUMERATE_SUB_KEYS, false, [&](Key& k, bool&) -> LSTATUS {
    if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k.subkeys.begin();
    std::advance(it, index);
    name = it->second->name;
    written = it->second->written;
    return ERROR_SUCCESS;
  });
}

LSTATUS enum_value(HKEY key, DWORD index, std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
  return with_key(key, KEY_QUERY_VALUE, false, [&](Key& k, bool&) -> LSTATUS {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k.values[index];
    name = v.name;
    type = v.type;
    data = v.data;
    return ERROR_SUCCESS;
  });
}

struct KeyInfo {
  DWORD subkeys = 0, values = 0;
  DWORD max_subkey = 0, max_value_name = 0, max_value = 0;        // W: units, bytes
  DWORD max_subkey_a = 0, max_value_name_a = 0, max_value_a = 0;  // A: UTF-8 bytes
  ULONGLONG written = 0;
};

LSTATUS key_info(HKEY key, KeyInfo& info) {
  return with_key(key, KEY_QUERY_VALUE, false, [&](Key& k, bool&) -> LSTATUS {
    auto longer = [](DWORD& m, size_t n) { m = std::max<DWORD>(m, static_cast<DWORD>(n)); };
    info.subkeys = static_cast<DWORD>(k.subkeys.size());
    info.values = static_cast<DWORD>(k.values.size());
    for (auto& [folded, child] : k.subkeys) {
      longer(info.max_subkey, child->name.size());
      longer(info.max_subkey_a, plat::to_utf8(child->name).size());
    }
    for (auto& v : k.values) {
      longer(info.max_value_name, v.name.size());
      longer(info.max_value_name_a, plat::to_utf8(v.name).size());
      longer(info.max_value, v.data.size());
      longer(info.max_value_a, is_text_type(v.type) ? narrow_data(v.data).size() : v.data.size());
    }
    info.written = k.written;
    return ERROR_SUCCESS;
  });
}

template <class Ch>
LSTATUS hand_out_name(const std::basic_string<Ch>& name, Ch* buffer, LPDWORD size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  if (*size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  plat_copy_or_size(name, buffer, *size);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

template <class Ch>
void empty_class(Ch* klass, LPDWORD class_size) {
  if (klass != nullptr && class_size != nullptr && *class_size > 0) klass[0] = 0;
  if (class_size != nullptr) *class_size = 0;
}

void put_time(PFILETIME out, ULONGLONG ticks) {
  if (out != nullptr) *out = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A name as the W calls hand it out, or the A calls (UTF-8).
template <class Ch>
std::basic_string<Ch> name_for(const std::u16string& name) {
  if constexpr (sizeof(Ch) == 1)
    return plat::to_utf8(name);
  else
    return name;
}

// A value's data as the W calls hand it out, or the A calls (text as UTF-8).
template <class Ch>
std::vector<BYTE> data_for(DWORD type, std::vector<BYTE> data) {
  if (sizeof(Ch) == 1 && is_text_type(type)) return narrow_data(data);
  return data;
}

// RegQueryValueEx in the W or the A form.
template <class Ch>
LSTATUS query_value(HKEY key, const Ch* name, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  DWORD t;
  std::vector<BYTE> bytes;
  if (LSTATUS r = read_value(key, wide(name), t, bytes)) return r;
  return hand_out(t, data_for<Ch>(t, std::move(bytes)), type, data, size);
}

// RegEnumKeyEx in the W or the A form.
template <class Ch>
LSTATUS hand_out_key(HKEY key, DWORD index, Ch* name, LPDWORD name_size, Ch* klass, LPDWORD class_size,
                     PFILETIME written) {
  if (name == nullptr || name_size == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string n;
  ULONGLONG w;
  if (LSTATUS r = enum_key(key, index, n, w)) return r;
  if (LSTATUS r = hand_out_name(name_for<Ch>(n), name, name_size)) return r;
  empty_class(klass, class_size);
  put_time(written, w);
  return ERROR_SUCCESS;
}

// RegEnumValue in the W or the A form (text data as UTF-8).
template <class Ch>
LSTATUS hand_out_value(HKEY key, DWORD index, Ch* name, LPDWORD name_size, LPDWORD type, LPBYTE data,
                       LPDWORD data_size) {
  if (name == nullptr || name_size == nullptr || (data != nullptr && data_size == nullptr))
    return ERROR_INVALID_PARAMETER;
  std::u16string n;
  DWORD t;
  std::vector<BYTE> bytes;
  if (LSTATUS r = enum_value(key, index, n, t, bytes)) return r;
  if (LSTATUS r = hand_out_name(name_for<Ch>(n), name, name_size)) return r;
  return hand_out(t, data_for<Ch>(t, std::move(bytes)), type, data, data_size);
}

LSTATUS connect_registry(const std::u16string& machine, HKEY key, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  if (!machine.empty()) {
    size_t start = machine.find_first_not_of(u'\\');
    std::u16string wanted = fold(machine.substr(start == std::u16string::npos ? machine.size() : start));
    WCHAR own[256];
    DWORD n = 256;
    if (!GetComputerNameW(own, &n) || fold(std::u16string(own, n)) != wanted) return ERROR_BAD_NETPATH;
  }
  if (key != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
  *result = key;
  return ERROR_SUCCESS;
}

}  // namespace

// ---- Win32 entry points -----------------------------------------------------

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD, REGSAM sam, PHKEY result) {
  std::u16string s = wide(subkey);
  return open_key(key, &s, sam, result);
}
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD, REGSAM sam, PHKEY result) {
  std::u16string s = wide(subkey);
  return open_key(key, &s, sam, result);
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  if (subkey == nullptr || *subkey == 0) {
    Ref ref;
    if (LSTATUS r = resolve(key, ref)) return r;
    *result = key;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(key, subkey, 0, MAXIMUM_ALLOWED, result);
}
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result) {
  if (subkey == nullptr) return RegOpenKeyW(key, nullptr, result);
  std::u16string s = wide(subkey);
  return RegOpenKeyW(key, s.c_str(), result);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD, LPWSTR, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string s(subkey);
  return create_key(key, &s, options, sam, result, disposition);
}
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD, LPSTR, DWORD options, REGSAM sam, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string s = wide(subkey);
  return create_key(key, &s, options, sam, result, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  HANDLE h = reinterpret_cast<HANDLE>(key);
  if (!plat_handle_as<RegKeyObject>(h)) return ERROR_INVALID_HANDLE;
  return CloseHandle(h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegConnectRegistryW(LPCWSTR machine, HKEY key, PHKEY result) {
  return connect_registry(wide(machine), key, result);
}
LSTATUS RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result) {
  return connect_registry(wide(machine), key, result);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return query_value(key, name, type, data, size);
}
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return query_value(key, name, type, data, size);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + (data != nullptr ? size : 0));
  return write_value(key, wide(name), type, std::move(bytes));
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes = is_text_type(type) && data != nullptr ? wide_data(data, size)
                                                                  : std::vector<BYTE>(data, data + (data != nullptr ? size : 0));
  return write_value(key, wide(name), type, std::move(bytes));
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) { return delete_value(key, wide(name)); }
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) { return delete_value(key, wide(name)); }

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string s(subkey);
  return delete_key(key, &s);
}
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subkey) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string s = wide(subkey);
  return delete_key(key, &s);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPWSTR klass,
                      LPDWORD class_size, PFILETIME written) {
  return hand_out_key(key, index, name, name_size, klass, class_size, written);
}
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR klass,
                      LPDWORD class_size, PFILETIME written) {
  return hand_out_key(key, index, name, name_size, klass, class_size, written);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD data_size) {
  return hand_out_value(key, index, name, name_size, type, data, data_size);
}
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD data_size) {
  return hand_out_value(key, index, name, name_size, type, data, data_size);
}

namespace {

template <class Ch>
LSTATUS query_info(HKEY key, Ch* klass, LPDWORD class_size, LPDWORD subkeys, LPDWORD max_subkey,
                   LPDWORD max_class, LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                   LPDWORD security, PFILETIME written) {
  if (klass != nullptr && class_size == nullptr) return ERROR_INVALID_PARAMETER;
  KeyInfo info;
  if (LSTATUS r = key_info(key, info)) return r;
  const bool narrow = sizeof(Ch) == 1;
  empty_class(klass, class_size);
  if (subkeys != nullptr) *subkeys = info.subkeys;
  if (max_subkey != nullptr) *max_subkey = narrow ? info.max_subkey_a : info.max_subkey;
  if (max_class != nullptr) *max_class = 0;
  if (values != nullptr) *values = info.values;
  if (max_value_name != nullptr) *max_value_name = narrow ? info.max_value_name_a : info.max_value_name;
  if (max_value != nullptr) *max_value = narrow ? info.max_value_a : info.max_value;
  if (security != nullptr) *security = 0;
  put_time(written, info.written);
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR klass, LPDWORD class_size, LPDWORD, LPDWORD subkeys, LPDWORD max_subkey,
                         LPDWORD max_class, LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                         LPDWORD security, PFILETIME written) {
  return query_info(key, klass, class_size, subkeys, max_subkey, max_class, values, max_value_name, max_value,
                    security, written);
}
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR klass, LPDWORD class_size, LPDWORD, LPDWORD subkeys, LPDWORD max_subkey,
                         LPDWORD max_class, LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                         LPDWORD security, PFILETIME written) {
  return query_info(key, klass, class_size, subkeys, max_subkey, max_class, values, max_value_name, max_value,
                    security, written);
}

LSTATUS RegSetKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR sd) {
  return set_key_security(key, what, sd);
}
