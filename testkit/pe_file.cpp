// PE files with a resource section, built byte by byte.
#include "testkit/pe_file.h"

#include <algorithm>
#include <cstring>

namespace zvt::pe {

// Ordering decides where an entry stands in its directory table: a PE resource table holds its
// named entries ahead of its ID entries, each part ascending. Names compare by UTF-16 unit with
// case kept, so u"B" comes before u"a".
bool Key::operator<(const Key& o) const {
  if (is_id != o.is_id) return !is_id;  // named entries first
  return is_id ? id < o.id : text < o.text;
}
bool Key::operator==(const Key& o) const {
  return is_id == o.is_id && (is_id ? id == o.id : text == o.text);
}
Key id(uint16_t n) { return {true, n, {}}; }
Key named(const std::u16string& t) { return {false, 0, t}; }

// Values go in low byte first whatever the host's byte order. The caller must have made b long
// enough, since nothing here grows it.
void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// The section comes out in this order: root table, one table per type, one language table per
// resource, name strings, data entries, data. Offsets inside it count from the section's start,
// and the top bit of an offset marks a name string or a further table.
std::string resource_section(std::vector<Resource> res) {
  // Sorting puts equal types side by side, so the loop below finds repeats by looking at the last
  // type only. It also fixes the entry order of both upper table levels.
  std::sort(res.begin(), res.end(), [](const Resource& a, const Resource& b) {
    return a.type == b.type ? a.name < b.name : a.type < b.type;
  });
  std::vector<Key> types;
  for (auto& r : res)
    if (types.empty() || !(types.back() == r.type)) types.push_back(r.type);
  // Sizes first, offsets after.
  size_t tables = 16 + 8 * types.size();
  // A table is a 16-byte header plus 8 bytes an entry. With two types holding two and one
  // resources, the root takes 32 bytes, the type tables start at 32 and 64, the language tables at
  // 88, 112 and 136, and the tables end at 160.
  std::vector<size_t> type_table(types.size()), lang_table(res.size());
  for (size_t t = 0; t < types.size(); ++t) {
    type_table[t] = tables;
    size_t n = 0;
    for (auto& r : res) n += r.type == types[t];
    tables += 16 + 8 * n;
  }
  for (size_t i = 0; i < res.size(); ++i) {
    lang_table[i] = tables;
    tables += 16 + 8;
  }
  std::string b(tables, '\0');
  // A name is stored as a 16-bit length in units, then the units with no terminator: u"AB" takes 6
  // bytes. Appending can move b's buffer, so positions are passed around as offsets and not as
  // pointers.
  auto add_name = [&](const std::u16string& t) {
    const size_t at = b.size();
    b.append(2 + 2 * t.size(), '\0');
    put16(b, at, static_cast<uint32_t>(t.size()));
    for (size_t k = 0; k < t.size(); ++k) put16(b, at + 2 + 2 * k, t[k]);
    if (b.size() % 2) b += '\0';
    return at;
  };
  // The first word is the ID, or the name's offset with the top bit set. The second is the target
  // as given: callers set its top bit for a table and leave it clear for a data entry.
  auto entry = [&](size_t table, size_t index, const Key& k, uint32_t target) {
    const size_t at = table + 16 + 8 * index;
    put32(b, at, k.is_id ? k.id : 0x80000000u | static_cast<uint32_t>(add_name(k.text)));
    put32(b, at + 4, target);
  };
  // Named and ID entries are counted apart, at bytes 12 and 14; the header's other bytes stay
  // zero.
  auto header = [&](size_t table, const std::vector<Key>& keys) {
    const auto ids = std::count_if(keys.begin(), keys.end(), [](const Key& k) { return k.is_id; });
    put16(b, table + 12, static_cast<uint32_t>(keys.size() - static_cast<size_t>(ids)));
    put16(b, table + 14, static_cast<uint32_t>(ids));
  };
  header(0, types);
  for (size_t t = 0; t < types.size(); ++t)
    entry(0, t, types[t], 0x80000000u | static_cast<uint32_t>(type_table[t]));
  for (size_t t = 0; t < types.size(); ++t) {
    std::vector<Key> names;
    for (size_t i = 0; i < res.size(); ++i)
      if (res[i].type == types[t]) {
        // names.size() is read before the push, so it is the index of the entry being written.
        entry(type_table[t], names.size(), res[i].name,
              0x80000000u | static_cast<uint32_t>(lang_table[i]));
        names.push_back(res[i].name);
      }
    header(type_table[t], names);
  }
  while (b.size() % 4) b += '\0';
  // Every name has been appended by now, so the data entries form one aligned run. Each is 16
  // bytes, of which only address and size get filled in later.
  std::vector<size_t> data_entry(res.size());
  for (size_t i = 0; i < res.size(); ++i) {
    data_entry[i] = b.size();
    b.append(16, '\0');
    // Each resource exists in one language only, 1033 (US English), so its language table has a
    // single entry.
    header(lang_table[i], {id(1033)});
    entry(lang_table[i], 0, id(1033), static_cast<uint32_t>(data_entry[i]));
  }
  for (size_t i = 0; i < res.size(); ++i) {
    while (b.size() % 4) b += '\0';
    // Unlike the offsets in the tables, a data entry's address is relative to the image base,
    // hence the added kRsrcRva.
    put32(b, data_entry[i], kRsrcRva + static_cast<uint32_t>(b.size()));
    put32(b, data_entry[i] + 4, static_cast<uint32_t>(res[i].data.size()));
    b += res[i].data;
  }
  return b;
}

std::string pe_file(int bits, bool dll, const std::vector<Resource>& res, PeLayout* layout,
                    size_t optional_extra) {
  const std::string rsrc = resource_section(res);
  // Rounded up to the 0x200 file alignment declared in the header: 700 bytes of resources take
  // 1024 in the file.
  const size_t raw_size = (rsrc.size() + 0x1FF) & ~size_t{0x1FF};
  PeLayout l;
  // The 4-byte signature and the 20-byte file header come before the optional header. The section
  // table follows it directly, so optional_extra moves the table, and the size stored at l.pe + 20
  // lets a reader find it.
  l.optional = l.pe + 24;
  l.optional_size = (bits == 64 ? 240 : 224) + optional_extra;
  l.section = l.optional + l.optional_size;
  std::string b(kRsrcRaw + raw_size, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put32(b, 60, static_cast<uint32_t>(l.pe));
  std::memcpy(&b[l.pe], "PE\0\0", 4);
  put16(b, l.pe + 4, bits == 64 ? 0x8664 : 0x14C);
  put16(b, l.pe + 6, 1);
  put16(b, l.pe + 20, static_cast<uint32_t>(l.optional_size));
  // 0x2000 marks a DLL, 0x0002 an executable image, 0x0100 a 32-bit machine and 0x0020 large
  // address awareness.
  put16(b, l.pe + 22, (dll ? 0x2000 : 0) | 0x0002 | (bits == 32 ? 0x0100 : 0x0020));
  const size_t o = l.optional;
  put16(b, o, bits == 64 ? 0x20B : 0x10B);
  const size_t wide = bits == 64 ? 16 : 0;  // the four 64-bit sizes and the base
  if (bits == 64) {
    put32(b, o + 24, 0);    // image base (low)
    put32(b, o + 28, 0x1);  // image base (high): 0x100000000
  } else {
    put32(b, o + 28, 0x10000000);  // image base
  }
  put32(b, o + 32, 0x1000);             // section alignment
  put32(b, o + 36, 0x200);              // file alignment
  put16(b, o + 40, 6);                  // OS version
  put16(b, o + 48, 6);                  // subsystem version
  put32(b, o + 56, kRsrcRva + 0x1000);  // size of image
  put32(b, o + 60, kRsrcRaw);           // size of headers
  put16(b, o + 68, 2);                  // GUI subsystem
  const size_t count_at = 92 + wide;
  put32(b, o + count_at, 16);
  // Data directory 2 is the resource directory. Directories are 8 bytes each after the 4-byte
  // count, which puts this one at o + 112 for 32 bits and o + 128 for 64.
  put32(b, o + count_at + 4 + 2 * 8, kRsrcRva);
  put32(b, o + count_at + 4 + 2 * 8 + 4, static_cast<uint32_t>(rsrc.size()));
  const size_t s = l.section;
  std::memcpy(&b[s], ".rsrc", 5);
  put32(b, s + 8, static_cast<uint32_t>(rsrc.size()));
  put32(b, s + 12, kRsrcRva);
  put32(b, s + 16, static_cast<uint32_t>(raw_size));
  put32(b, s + 20, kRsrcRaw);
  // Initialized data that may be read.
  put32(b, s + 36, 0x40000040);
  std::memcpy(&b[kRsrcRaw], rsrc.data(), rsrc.size());
  if (layout != nullptr) *layout = l;
  return b;
}

// A negative count means the true number of entries. Any other count is written as it stands, so a
// directory can claim more or fewer entries than it holds.
std::string group_directory(int kind, const std::vector<GroupEntry>& entries, int count,
                            int reserved) {
  std::string b(6 + 14 * entries.size(), '\0');
  put16(b, 0, static_cast<uint32_t>(reserved));
  put16(b, 2, static_cast<uint32_t>(kind));
  put16(b, 4, static_cast<uint32_t>(count >= 0 ? count : static_cast<int>(entries.size())));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 6 + 14 * i;
    const GroupEntry& e = entries[i];
    if (kind == 1) {
      // Icon sizes have one byte each: 256 is stored as 0, which the icon format reads as 256. The
      // other kind has 16-bit sizes and no color count.
      b[at] = static_cast<char>(e.width & 0xFF);
      b[at + 1] = static_cast<char>(e.height & 0xFF);
      b[at + 2] = static_cast<char>(e.colors & 0xFF);
    } else {
      put16(b, at, static_cast<uint32_t>(e.width));
      put16(b, at + 2, static_cast<uint32_t>(e.height));
    }
    put16(b, at + 4, 1);
    put16(b, at + 6, static_cast<uint32_t>(e.bits));
    put16(b, at + 12, static_cast<uint32_t>(e.id));
  }
  return b;
}

}  // namespace zvt::pe
