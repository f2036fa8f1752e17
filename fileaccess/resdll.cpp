// Resource DLLs: choosing the way in, and the PE resource directory walk.
//
// Linux cannot load a PE file, so there are two ways: a read-only mapping
// (re-mapped from the record's own path when its file went away under it)
// and the whole file in memory.
#include "fileaccess/resdll.h"

#include <unicode/uchar.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "coreservices/dbg.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"
#include "plat/file.h"
#include "plat/filemap.h"
#include "plat/gdi.h"
#include "plat/handle.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"

namespace {

// ---- reading the image, checked ----------------------------------------------

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Whether [offset, offset + length) lies inside size, without overflow.
bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// The resource section as the walk needs it: where the directory's RVA
// lies in the file, and how far the section's raw data reaches.
struct ResourceSection {
  uint64_t directory;   // file offset of the resource directory
  uint64_t virtual_at;  // V
  uint64_t raw_at;      // R
  uint64_t raw_size;
};

bool locate_resources(const uint8_t* image, size_t size, ResourceSection& out) {
  if (size < 64 || image[0] != 'M' || image[1] != 'Z') return false;
  const uint64_t pe = get32(image + 60);
  if (pe == 0 || !inside(pe, 24, size)) return false;
  if (std::memcmp(image + pe, "PE\0\0", 4) != 0) return false;
  const uint8_t* coff = image + pe + 4;
  const uint64_t sections = get16(coff + 2);
  const uint64_t optional_size = get16(coff + 16);
  const uint64_t optional = pe + 24;
  if (optional_size < 2 || !inside(optional, optional_size, size)) return false;
  const uint16_t magic = get16(image + optional);
  uint64_t count_at;  // NumberOfRvaAndSizes, the data directory follows
  if (magic == 0x10B)
    count_at = 92;
  else if (magic == 0x20B)
    count_at = 108;
  else
    return false;
  // The directory must hold entry 2, inside the header the file declares.
  if (optional_size < count_at + 4 + 3 * 8) return false;
  if (get32(image + optional + count_at) < 3) return false;
  const uint8_t* entry2 = image + optional + count_at + 4 + 2 * 8;
  const uint64_t rva = get32(entry2);
  if (rva == 0) return false;
  const uint64_t table = optional + optional_size;
  if (!inside(table, sections * 40, size)) return false;
  for (uint64_t i = 0; i < sections; ++i) {
    const uint8_t* s = image + table + i * 40;
    const uint64_t v = get32(s + 12);
    const uint64_t raw_size = get32(s + 16);
    const uint64_t raw_at = get32(s + 20);
    if (v <= rva && rva < v + raw_size) {
      if (!inside(raw_at, raw_size, size)) return false;
      out = {rva - v + raw_at, v, raw_at, raw_size};
      return true;
    }
  }
  return false;
}

// A view of the resource section: offsets relative to the directory's
// start, every read checked against the section's raw data.
class Resources {
 public:
  Resources(const uint8_t* image, const ResourceSection& s) : image_(image), s_(s) {}

  // File offset of [directory + offset, +length) when it lies in the section.
  bool at(uint64_t offset, uint64_t length, uint64_t& file_offset) const {
    const uint64_t start = s_.directory - s_.raw_at;  // within the section
    if (!inside(start, offset, s_.raw_size)) return false;
    if (!inside(start + offset, length, s_.raw_size)) return false;
    file_offset = s_.directory + offset;
    return true;
  }
  // File offset of an RVA range inside the section.
  bool rva(uint64_t rva, uint64_t length, uint64_t& file_offset) const {
    if (rva < s_.virtual_at || !inside(rva - s_.virtual_at, length, s_.raw_size)) return false;
    file_offset = rva - s_.virtual_at + s_.raw_at;
    return true;
  }

  struct Table {
    uint64_t entries;  // offset of the first entry
    uint32_t named, ids;
  };
  bool table(uint64_t offset, Table& t) const {
    uint64_t f;
    if (!at(offset, 16, f)) return false;
    t.named = get16(image_ + f + 12);
    t.ids = get16(image_ + f + 14);
    t.entries = offset + 16;
    uint64_t all;
    return at(t.entries, (static_cast<uint64_t>(t.named) + t.ids) * 8, all);
  }
  // The entry's name or id word and its target word.
  void entry(const Table& t, uint64_t index, uint32_t& key, uint32_t& target) const {
    uint64_t f = 0;
    at(t.entries + index * 8, 8, f);  // checked with the table
    key = get32(image_ + f);
    target = get32(image_ + f + 4);
  }
  // The counted name an entry's key points at.
  bool name(uint32_t key, const uint8_t*& units, uint64_t& length) const {
    uint64_t f;
    const uint64_t offset = key & 0x7FFFFFFFu;
    if (!at(offset, 2, f)) return false;
    length = get16(image_ + f);
    if (!at(offset + 2, length * 2, f)) return false;
    units = image_ + f;
    return true;
  }
  const uint8_t* image() const { return image_; }

 private:
  const uint8_t* image_;
  ResourceSection s_;
};

int compare_name(const uint8_t* units, uint64_t length, const resource_dll_key& key) {
  const uint64_t n = length < key.length ? length : key.length;
  for (uint64_t i = 0; i < n; ++i) {
    const uint16_t a = get16(units + 2 * i);
    const uint16_t b = key.text[i];
    if (a != b) return a < b ? -1 : 1;
  }
  if (length == key.length) return 0;
  return length < key.length ? -1 : 1;
}

// The target of the entry for key in the table, by binary search among the
// named entries (text keys) or the identifier entries (ids).
bool search(const Resources& r, const Resources::Table& t, const resource_dll_key& key, uint32_t& target) {
  uint64_t low = key.is_id ? t.named : 0;
  uint64_t high = key.is_id ? uint64_t{t.named} + t.ids : t.named;
  while (low < high) {
    const uint64_t mid = low + (high - low) / 2;
    uint32_t k, tgt;
    r.entry(t, mid, k, tgt);
    int c;
    if (key.is_id) {
      if (k & 0x80000000u) return false;  // a named entry among the ids: a lying file
      c = (k & 0xFFFFu) < key.id ? -1 : ((k & 0xFFFFu) > key.id ? 1 : 0);
    } else {
      if (!(k & 0x80000000u)) return false;
      const uint8_t* units;
      uint64_t length;
      if (!r.name(k, units, length)) return false;
      c = compare_name(units, length, key);
    }
    if (c == 0) {
      target = tgt;
      return true;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return false;
}

bool subdirectory(uint32_t target, Resources::Table& t, const Resources& r) {
  return (target & 0x80000000u) != 0 && r.table(target & 0x7FFFFFFFu, t);
}

// The name-level table of a type.
bool type_table(const Resources& r, const resource_dll_key& type, Resources::Table& names) {
  Resources::Table types;
  uint32_t target;
  return r.table(0, types) && search(r, types, type, target) && subdirectory(target, names, r);
}

// ---- keys ---------------------------------------------------------------------

bool is_int_resource(const char* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFF; }

struct OwnedKey {
  resource_dll_key key{};
  std::u16string text;
};

bool make_key(const char* given, OwnedKey& out) {
  if (is_int_resource(given)) {
    out.key = {true, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(given)), nullptr, 0};
    return true;
  }
  if (given[0] == '#') {
    char* end = nullptr;
    unsigned long id = std::strtoul(given + 1, &end, 10);
    if (end == given + 1 || *end != 0 || id > 0xFFFF) return false;
    out.key = {true, static_cast<uint16_t>(id), nullptr, 0};
    return true;
  }
  if (!plat::utf8_to_utf16(given, out.text)) return false;
  for (char16_t& c : out.text) {
    const UChar32 up = u_toupper(c);
    if (up <= 0xFFFF) c = static_cast<char16_t>(up);
  }
  out.key = {false, 0, out.text.data(), out.text.size()};
  return true;
}

// ---- the ways in ----------------------------------------------------------------

resource_dll_image_factory g_factory = nullptr;

const void* walk_find(resource_dll* dll, const char* name, const char* type, DWORD* size) {
  OwnedKey n, t;
  dll->in_page_error = false;
  if (!make_key(name, n) || !make_key(type, t)) return nullptr;
  return resource_dll_image_find(dll->image, dll->image_size, n.key, t.key, size);
}

// A view whose file was cut short would fault anywhere in the walk: its
// last byte tells, as a file only ever loses its tail.
const void* mapped_find(resource_dll* dll, const char* name, const char* type, DWORD* size) {
  dll->in_page_error = false;
  if (dll->image == nullptr) return nullptr;
  if (!plat::readable_bytes(dll->image + dll->image_size - 1, 1, 1)) {
    if (size != nullptr) *size = 0;
    dll->in_page_error = true;
    return nullptr;
  }
  return walk_find(dll, name, type, size);
}

int walk_enumerate(resource_dll* dll, const char* type, resource_dll_enum* with) {
  OwnedKey t;
  if (with == nullptr || with->callback == nullptr || !make_key(type, t)) return 0;
  ResourceSection s;
  if (!locate_resources(dll->image, dll->image_size, s)) return 0;
  Resources r(dll->image, s);
  Resources::Table names;
  if (!type_table(r, t.key, names)) return 0;
  for (uint64_t i = 0; i < names.named; ++i) {
    uint32_t key, target;
    r.entry(names, i, key, target);
    const uint8_t* units;
    uint64_t length;
    if (!(key & 0x80000000u) || !r.name(key, units, length)) continue;
    std::u16string text;
    for (uint64_t k = 0; k < length; ++k) text += static_cast<char16_t>(get16(units + 2 * k));
    with->callback(with->first, with->second, plat::to_utf8(text).c_str(), with->third);
  }
  return 1;
}

const char* int_name(int id) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(id)); }

HANDLE mapped_bitmap(void* context, const char* name) {
  if (g_factory == nullptr) return nullptr;
  DWORD size = 0;
  const void* data = resource_dll_find(static_cast<resource_dll*>(context), name, int_name(2), &size);
  return data != nullptr && size != 0 ? g_factory(2, data, size, 0) : nullptr;
}

// A group directory (type 14 or 12) names its images (type 3 or 1) by id,
// and the one that fits the screen is made; without a group, the image of
// the name itself.
HANDLE group_image(resource_dll* dll, const char* name, bool icon) {
  if (g_factory == nullptr) return nullptr;
  const int image_type = icon ? 3 : 1;
  DWORD size = 0;
  const void* group = resource_dll_find(dll, name, int_name(icon ? 14 : 12), &size);
  const char* image = name;
  if (group != nullptr && size != 0) {
    const auto* bytes = static_cast<const uint8_t*>(group);
    if (size < 6 || size < 6 + 14 * static_cast<DWORD>(get16(bytes + 4))) return nullptr;
    const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(bytes), icon ? TRUE : FALSE, 0, 0, LR_DEFAULTCOLOR);
    if (id == 0) return nullptr;
    image = int_name(id);
  }
  const void* data = resource_dll_find(dll, image, int_name(image_type), &size);
  return data != nullptr && size != 0 ? g_factory(image_type, data, size, 0x30000) : nullptr;
}

HANDLE mapped_icon(void* context, const char* name) {
  return group_image(static_cast<resource_dll*>(context), name, true);
}
HANDLE mapped_cursor(void* context, const char* name) {
  return group_image(static_cast<resource_dll*>(context), name, false);
}
HANDLE no_image(void*, const char*) { return nullptr; }

bool map_file(resource_dll* dll, const char* path) {
  std::u16string wide = plat::name_to_utf16(path);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr);
  if (mapping == nullptr) {
    CloseHandle(file);
    return false;
  }
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    CloseHandle(file);
    return false;
  }
  dll->file = file;
  dll->mapping = mapping;
  dll->image = static_cast<const uint8_t*>(view);
  dll->image_size = (static_cast<size_t>(high) << 32) | low;
  return true;
}

int mapped_close(void* context) {
  auto* dll = static_cast<resource_dll*>(context);
  BOOL ok = dll->image == nullptr || UnmapViewOfFile(dll->image);
  if (dll->mapping != nullptr) ok = CloseHandle(dll->mapping) && ok;
  if (dll->file != nullptr && dll->file != INVALID_HANDLE_VALUE) ok = CloseHandle(dll->file) && ok;
  dll->image = nullptr;
  dll->mapping = nullptr;
  dll->file = nullptr;
  return ok ? 1 : 0;
}

int mapped_reload(resource_dll* dll) {
  // The record's own path: a name taken back from the mapping could name
  // another file by now.
  if (!mapped_close(dll)) return 0;
  return map_file(dll, dll->name) ? 1 : 0;
}

int raw_close(void* context) {
  auto* dll = static_cast<resource_dll*>(context);
  freemem(const_cast<uint8_t*>(dll->image));
  dll->image = nullptr;
  return 1;
}

int raw_reload(resource_dll*) { return 0; }

bool raw_load(resource_dll* dll, const char* path) {
  char* bytes = nullptr;
  int length = 0;
  int encoding = 0;
  if (zfa_read_whole_file(path, "rb", &bytes, &length, &encoding) != 0 || bytes == nullptr || length <= 0) {
    if (bytes != nullptr) freemem(bytes);
    return false;
  }
  dll->image = reinterpret_cast<const uint8_t*>(bytes);
  dll->image_size = static_cast<size_t>(length);
  return true;
}

std::mutex g_override_lock;
bool g_override_read = false;
std::string g_override_dir;

// The directory RESOURCE_DLL_PATH named at the first load; "" for none.
std::string override_directory() {
  std::lock_guard<std::mutex> guard(g_override_lock);
  if (!g_override_read) {
    g_override_read = true;
    const char* value = btk_getenv("RESOURCE_DLL_PATH");
    const DWORD attributes =
        value != nullptr && value[0] != 0 ? GetFileAttributesA(value) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      g_override_dir = value;
      while (g_override_dir.size() > 1 && g_override_dir.back() == '/') g_override_dir.pop_back();
    }
  }
  return g_override_dir;
}

}  // namespace

void resource_dll_forget_override() {
  std::lock_guard<std::mutex> guard(g_override_lock);
  g_override_read = false;
  g_override_dir.clear();
}

const void* resource_dll_image_find(const uint8_t* image, size_t size, const resource_dll_key& name,
                                    const resource_dll_key& type, DWORD* data_size) {
  if (data_size != nullptr) *data_size = 0;
  if (image == nullptr) return nullptr;
  ResourceSection s;
  if (!locate_resources(image, size, s)) return nullptr;
  Resources r(image, s);
  Resources::Table names, languages;
  uint32_t target;
  if (!type_table(r, type, names) || !search(r, names, name, target) || !subdirectory(target, languages, r))
    return nullptr;
  if (uint64_t{languages.named} + languages.ids == 0) return nullptr;
  uint32_t key;
  r.entry(languages, 0, key, target);
  if (target & 0x80000000u) return nullptr;  // a data entry, not a fourth level
  uint64_t f;
  if (!r.at(target, 16, f)) return nullptr;
  const uint32_t data_rva = get32(image + f);
  const uint32_t length = get32(image + f + 4);
  uint64_t data;
  if (!r.rva(data_rva, length, data)) return nullptr;
  if (data_size != nullptr) *data_size = length;
  return image + data;
}

int resource_dll_pe_bits(const char* path, int* bits) {
  if (bits != nullptr) *bits = 0;
  if (path == nullptr) return 0;
  Zfa* z = zfa_open_by_mode(path, "rb");
  if (z == nullptr) return 0;
  uint8_t head[64];
  uint8_t pe[26];
  int result = 0;
  if (zfa_fread(head, 1, 64, z) == 64 && head[0] == 'M' && head[1] == 'Z') {
    const uint32_t offset = get32(head + 60);
    if (offset != 0 && offset <= 0x7FFFFFFFu && zfa_set_file_position(z, static_cast<int>(offset)) == 0 &&
        zfa_fread(pe, 1, 26, z) == 26 && std::memcmp(pe, "PE\0\0", 4) == 0 && (get16(pe + 22) & 0x2000) != 0) {
      const uint16_t magic = get16(pe + 24);
      const int b = magic == 0x10B ? 32 : magic == 0x20B ? 64 : 0;
      if (b != 0) {
        if (bits != nullptr) *bits = b;
        result = 1;
      }
    }
  }
  zfa_dispose(&z);
  return result;
}

resource_dll* resource_dll_load(const char* path) {
  if (path == nullptr) return nullptr;
  std::string use = path;
  int bits = 0;
  bool found = false;
  const std::string dir = override_directory();
  if (!dir.empty()) {
    const char* slash = std::strrchr(path, '/');
    const std::string candidate = dir + "/" + (slash != nullptr ? slash + 1 : path);
    if (resource_dll_pe_bits(candidate.c_str(), &bits)) {
      use = candidate;
      found = true;
    }
  }
  if (!found && !resource_dll_pe_bits(use.c_str(), &bits)) return nullptr;

  auto* dll = static_cast<resource_dll*>(getmem_null(sizeof(resource_dll)));
  if (dll == nullptr) return nullptr;
  std::memset(dll, 0, sizeof *dll);
  dll->context = dll;
  dll->enumerate = walk_enumerate;
  dll->find = walk_find;
  // No library way: a PE file cannot be loaded here, whatever its bits.
  if (map_file(dll, use.c_str())) {
    dll->find = mapped_find;
    dll->close = mapped_close;
    dll->reload = mapped_reload;
    dll->load_bitmap = mapped_bitmap;
    dll->load_icon = mapped_icon;
    dll->load_cursor = mapped_cursor;
  } else {
    dbg_info_msg("resource_dll_load", "resource_dll_map_load: failed loading dll file %s", use.c_str());
    if (!raw_load(dll, use.c_str())) {
      dbg_info_msg("resource_dll_load", "resource_dll_raw_load: failed loading dll file %s", use.c_str());
      freemem(dll);
      return nullptr;
    }
    dll->close = raw_close;
    dll->reload = raw_reload;
    dll->load_bitmap = no_image;
    dll->load_icon = no_image;
    dll->load_cursor = no_image;
  }
  dll->name = static_cast<char*>(getmem_null(use.size() + 1));
  if (dll->name == nullptr) {
    dll->close(dll->context);
    freemem(dll);
    return nullptr;
  }
  std::memcpy(dll->name, use.c_str(), use.size() + 1);
  return dll;
}

int resource_dll_free(resource_dll** dll) {
  if (dll == nullptr || *dll == nullptr) return 0;
  resource_dll* d = *dll;
  if (!d->close(d->context)) return 0;
  freemem(d->name);
  freemem(d);
  *dll = nullptr;
  return 1;
}

const void* resource_dll_find(resource_dll* dll, const char* name, const char* type, DWORD* size) {
  if (dll == nullptr) return nullptr;
  DWORD local = 0;
  if (size == nullptr) size = &local;
  const void* data = nullptr;
  for (int count = 10; count > 0; --count) {
    data = dll->find(dll, name, type, size);
    if (!dll->in_page_error) {
      if (data == nullptr || *size == 0) break;
      if (plat::readable_bytes(data, *size, 1024)) break;
    }
    stdio_redirect_fprintf(stderr, "EXCEPTION_IN_PAGE_ERROR, count = %d\n", count);
    if (!dll->reload(dll)) break;
  }
  return data;
}

void resource_dll_set_image_factory(resource_dll_image_factory factory) { g_factory = factory; }
