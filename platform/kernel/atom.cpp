// The process's local atom table.
#include "plat/atom.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "plat/error.h"

namespace {

// Maps names to 16-bit atoms for the whole process. Integer names (a pointer value below 0x10000,
// or "#n" in decimal) are answered by computation alone and take no table slot. Other names live
// in one mutex-guarded vector where the slot index gives the atom, so slots are reused but never
// moved or erased. Adding a name again raises its count, and deletes must balance the adds before
// the slot is freed.
constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxName = 255;

struct Entry {
  // GetAtomNameW returns this spelling; a later add in another case only raises the count.
  std::u16string name;  // as first added
  std::u16string folded;
  unsigned count = 0;  // 0: free
};

struct AtomTable {
  std::mutex lock;
  std::vector<Entry> entries;  // index + kFirstAtom is the atom
};

AtomTable& atom_table() {
  // Never deleted, so the table stays usable while static objects are being destroyed at exit.
  static AtomTable* t = new AtomTable;
  return *t;
}

std::u16string folded(const std::u16string& s) {
  std::u16string out = s;
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

// An integer atom named by MAKEINTATOM or "#n" (decimal): true and the value.
// Values outside 1..0xBFFF are refused with ok false.
bool integer_atom(LPCWSTR name, ATOM& value, bool& ok) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(name);
  ok = true;
  // Must precede any read through name, since such a small value is a number and not an address.
  if (v < 0x10000) {
    value = static_cast<ATOM>(v);
    ok = v != 0 && v < kFirstAtom;
    return true;
  }
  if (name[0] != u'#') return false;
  unsigned long n = 0;
  const char16_t* p = name + 1;
  if (*p == 0) return false;
  for (; *p != 0; ++p) {
    if (*p < u'0' || *p > u'9') return false;  // "#x" is a plain name
    n = n * 10 + static_cast<unsigned long>(*p - u'0');
    // Stopping here also keeps n from overflowing on long digit strings: "#49152" reaches 0xC000
    // and is refused.
    if (n >= kFirstAtom) {
      ok = false;
      return true;
    }
  }
  value = static_cast<ATOM>(n);
  ok = n != 0;
  return true;
}

}  // namespace

ATOM AddAtomW(LPCWSTR name) {
  ATOM value;
  bool ok;
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (integer_atom(name, value, ok)) {
    if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
    return ok ? value : 0;
  }
  const std::u16string text(name);
  if (text.empty() || text.size() > kMaxName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& t = atom_table();
  std::lock_guard<std::mutex> g(t.lock);
  const std::u16string key = folded(text);
  size_t free_slot = t.entries.size();
  for (size_t i = 0; i < t.entries.size(); ++i) {
    Entry& e = t.entries[i];
    if (e.count == 0) {
      // Remembers the first free slot but keeps scanning, because the same name may still sit in a
      // later one.
      if (free_slot == t.entries.size()) free_slot = i;
      continue;
    }
    if (e.folded == key) {
      ++e.count;
      return static_cast<ATOM>(kFirstAtom + i);
    }
  }
  if (free_slot == t.entries.size()) {
    // The limit is 0x4000 slots, so the last atom is 0xFFFF and the cast to ATOM cannot wrap.
    if (t.entries.size() >= 0x10000u - kFirstAtom) {
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return 0;
    }
    t.entries.emplace_back();
  }
  t.entries[free_slot] = Entry{text, key, 1};
  return static_cast<ATOM>(kFirstAtom + free_slot);
}

ATOM FindAtomW(LPCWSTR name) {
  ATOM value;
  bool ok;
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (integer_atom(name, value, ok)) {
    if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
    return ok ? value : 0;
  }
  AtomTable& t = atom_table();
  std::lock_guard<std::mutex> g(t.lock);
  const std::u16string key = folded(name);
  for (size_t i = 0; i < t.entries.size(); ++i)
    if (t.entries[i].count != 0 && t.entries[i].folded == key) return static_cast<ATOM>(kFirstAtom + i);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

ATOM DeleteAtom(ATOM atom) {
  if (atom != 0 && atom < kFirstAtom) return 0;  // integer atoms are not kept
  AtomTable& t = atom_table();
  std::lock_guard<std::mutex> g(t.lock);
  // Wraps to a huge value for atom 0, which the atom < kFirstAtom test below rejects before
  // indexing.
  const size_t i = atom - kFirstAtom;
  if (atom < kFirstAtom || i >= t.entries.size() || t.entries[i].count == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  // The atom's number can now be given to a different name by a later add.
  if (--t.entries[i].count == 0) t.entries[i] = Entry{};
  return 0;
}

UINT GetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string name;
  if (atom != 0 && atom < kFirstAtom) {
    for (char c : std::to_string(atom)) name.push_back(static_cast<char16_t>(c));
    name.insert(name.begin(), u'#');
  } else {
    AtomTable& t = atom_table();
    std::lock_guard<std::mutex> g(t.lock);
    const size_t i = static_cast<size_t>(atom) - kFirstAtom;
    if (atom < kFirstAtom || i >= t.entries.size() || t.entries[i].count == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = t.entries[i].name;
  }
  // Truncates silently, leaving room for the terminator: atom 123 with size 4 gives "#12" and
  // returns 3.
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  name.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}
