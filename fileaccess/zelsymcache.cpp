// The symbol name cache and the symbol table file search (see
// fileaccess/zelsymcache.h).
#include "fileaccess/zelsymcache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/zfaio.h"

namespace {

// Made on first use; traces resolve names on one thread at a time.
struct SymbolCache {
  std::vector<std::unique_ptr<symbol_cache_entry>> buckets[SYMBOL_CACHE_BUCKETS];
  int count = 0;
};

SymbolCache& cache() {
  static SymbolCache* made = new SymbolCache;  // lives for the process
  return *made;
}

bool same_address(uintptr_t a, uintptr_t b) { return a - b == 0; }

// Bytes a window reaches on either side of its middle: lines are shorter.
constexpr int kReach = 100;

}  // namespace

uint32_t symbol_cache_hash(uintptr_t address, uint32_t size) {
  uint64_t wide = address;
  uint32_t h = static_cast<uint32_t>(wide ^ (wide >> 32));
  h *= 4097;
  h ^= h >> 22;
  h *= 17;
  h ^= h >> 9;
  h *= 1025;
  h ^= h >> 2;
  h *= 129;
  h ^= h >> 12;
  return size == 0 ? 0 : h % size;
}

const symbol_cache_entry* symbol_cache_find(uintptr_t address) {
  auto& bucket = cache().buckets[symbol_cache_hash(address, SYMBOL_CACHE_BUCKETS)];
  for (const auto& entry : bucket)
    if (same_address(entry->address, address)) return entry.get();
  return nullptr;
}

bool symbol_cache_insert(uintptr_t address, const char* name) {
  if (symbol_cache_find(address) != nullptr) return false;
  auto entry = std::make_unique<symbol_cache_entry>();
  entry->address = address;
  entry->name = name != nullptr ? name : "";
  cache().buckets[symbol_cache_hash(address, SYMBOL_CACHE_BUCKETS)].push_back(std::move(entry));
  ++cache().count;
  return true;
}

int symbol_cache_count() { return cache().count; }

const char* symbol_file_search(Zfa* file, int file_size, uintptr_t address, char* buffer) {
  if (file == nullptr || buffer == nullptr || file_size <= 0) return nullptr;
  long low = 0, high = file_size;
  bool found = false;
  std::string best;  // the name of the last line read below the address
  while (low < high && !found) {
    long mid = (low + high) / 2;
    long start = std::max(mid - kReach, 0L);
    long end = std::min(mid + kReach, static_cast<long>(file_size));
    if (zfa_set_file_position(file, static_cast<int>(start)) != ZFA_OK) break;
    int count = 0;
    if (zfa_read_file(file, static_cast<int>(end - start), &count, buffer) != ZFA_OK || count <= 0) break;
    buffer[count] = '\0';
    long p = std::min(mid - start, static_cast<long>(count - 1));
    // A line feed at the middle ends the line before it, unless it follows
    // another one: then it is an empty line of its own.
    if (buffer[p] == '\n' && !(p > 0 && buffer[p - 1] == '\n') && p > 0) --p;
    if (!(buffer[p] == '\n' && p > 0 && buffer[p - 1] == '\n'))
      while (p > 0 && buffer[p - 1] != '\n') --p;
    char* after = nullptr;
    unsigned long long line_address = std::strtoull(buffer + p, &after, 10);
    if (line_address == 0 || after == buffer + p) return nullptr;
    long line_end = p;
    while (line_end < count && buffer[line_end] != '\n') ++line_end;
    std::string name;
    if (line_end - p > 7) name.assign(buffer + p + 7, static_cast<size_t>(line_end - p - 7));
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (line_address > address) {
      high = start + p - 1;
    } else if (line_address < address) {
      low = start + line_end + 1;
      best = name;
    } else {
      best = name;
      found = true;
    }
  }
  if (!found && best.empty()) return nullptr;
  size_t n = std::min(best.size(), static_cast<size_t>(SYMBOL_SEARCH_BUFFER - 1));
  std::memcpy(buffer, best.data(), n);
  buffer[n] = '\0';
  return buffer;
}
