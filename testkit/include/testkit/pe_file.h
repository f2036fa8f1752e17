// PE files with a resource section, built byte by byte for the tests that
// read resource DLLs: DOS header, COFF header, optional header (PE32 or
// PE32+), one ".rsrc" section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvt::pe {

/// A resource's type or name: a number or a text.
struct Key {
  bool is_id;
  uint16_t id;
  std::u16string text;
  bool operator<(const Key& o) const;
  bool operator==(const Key& o) const;
};
Key id(uint16_t n);
Key named(const std::u16string& t);

struct Resource {
  Key type, name;
  std::string data;
};

/// Little-endian 16- and 32-bit values written over the bytes at `at`.
void put16(std::string& b, size_t at, uint32_t v);
void put32(std::string& b, size_t at, uint32_t v);

/// Where the resource section lies: its address in the image, its place in
/// the file.
constexpr uint32_t kRsrcRva = 0x1000;
constexpr uint32_t kRsrcRaw = 0x400;

/// The resource section: three levels of tables, the names, the data
/// entries and the data, each resource with one language (1033).
std::string resource_section(std::vector<Resource> res);

/// Where pe_file put its headers.
struct PeLayout {
  size_t pe = 0x80, optional = 0, optional_size = 0, section = 0;
};

/// A PE file of 32 or 64 bits, a DLL or not, holding the resources; the
/// optional header is its declared size plus optional_extra bytes.
std::string pe_file(int bits, bool dll, const std::vector<Resource>& res,
                    PeLayout* layout = nullptr, size_t optional_extra = 0);

/// One image of an icon or cursor group directory; colors is an icon's
/// colour count.
struct GroupEntry {
  int width, height, bits, id, colors = 0;
};
/// An icon (kind 1) or cursor (kind 2) group directory: the reserved word,
/// the kind and the count (-1: the entries'), then 14 bytes an entry: an
/// icon's width, height and colour count as bytes or a cursor's width and
/// height as words, the planes (1), the bits, the data's size (0) and the id.
std::string group_directory(int kind, const std::vector<GroupEntry>& entries, int count = -1,
                            int reserved = 0);

}  // namespace zvt::pe
