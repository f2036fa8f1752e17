// Names of one parse to small values, in one open-addressed table.
//
// A dialog's text names each of its components several times (its entry,
// its settings, its grid cell), so the parse and the linker look names up
// thousands of times. A node-based map puts every name in a heap block of
// its own, scattered among the parse's nodes: past a few thousand names each
// look-up misses the cache. Here the slots are one array of hash tags and
// entry numbers and the entries one array in insertion order; the names
// themselves are views the caller keeps alive (the nodes' own texts).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

template <class V>
class res_name_table {
 public:
  /// Room for n names without growing.
  void reserve(size_t n) {
    entries_.reserve(n);
    size_t want = 16;
    while (want < 2 * n) want *= 2;
    if (want > slots_.size()) rehash(want);
  }

  /// The value of name, made from fresh when the name is new; second: new.
  std::pair<V*, bool> emplace(std::string_view name, const V& fresh) {
    if (2 * (entries_.size() + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const uint32_t tag = hash_of(name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.entry == 0) {
        entries_.emplace_back(name, fresh);
        s = {tag, static_cast<uint32_t>(entries_.size())};
        return {&entries_.back().second, true};
      }
      if (s.tag == tag && entries_[s.entry - 1].first == name) return {&entries_[s.entry - 1].second, false};
    }
  }

  /// The value of name, or null.
  V* find(std::string_view name) {
    if (slots_.empty()) return nullptr;
    const uint32_t tag = hash_of(name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.entry == 0) return nullptr;
      if (s.tag == tag && entries_[s.entry - 1].first == name) return &entries_[s.entry - 1].second;
    }
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }

 private:
  struct Slot {
    uint32_t tag = 0;
    uint32_t entry = 0;  // entry number + 1; 0: free
  };

  static uint32_t hash_of(std::string_view name) {
    const size_t h = std::hash<std::string_view>()(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  void rehash(size_t count) {
    slots_.assign(count, Slot{});
    const size_t mask = count - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
      const uint32_t tag = hash_of(entries_[e].first);
      size_t i = tag & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = {tag, static_cast<uint32_t>(e + 1)};
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::pair<std::string_view, V>> entries_;
};
