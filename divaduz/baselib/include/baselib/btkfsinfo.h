// File-system entry information (an entry that caches its type, size and
// modification time until the next Refresh) and directory lists (the
// entries of one directory, optionally filtered by a wildcard pattern).
#pragma once

#include <cstdint>

#include "baselib/btkfsentry.h"
#include "baselib/sysinfo.h"
#include "btkxarray.h"

class btkFSEntryInfo : public btkFSEntry {
 public:
  btkFSEntryInfo() = default;
  explicit btkFSEntryInfo(const btkString& path, btkPathStyle style = btkPathStyle::native)
      : btkFSEntry(path, style) {}
  explicit btkFSEntryInfo(const char* path, btkPathStyle style = btkPathStyle::native) : btkFSEntry(path, style) {}

  btkFSEntryInfo* AsInfo() override { return this; }
  /// From the cache when valid, else asked live.
  bool IsFile() override;
  bool IsLink() override;
  virtual bool IsDirectory();

  /// Reads type, size and time; the result is the valid flag.
  bool Refresh();
  /// Takes the entry's path, then Refresh.
  bool Update(const btkFSEntry& entry);
  btkTime GetModifyTime() const { return modify_time_; }
  /// The same as seconds; equal values mean an unchanged file.
  int64_t ModificationTime() const { return modify_time_.Seconds(); }
  uint64_t Size() const { return size_; }
  bool IsValid() const { return valid_ != 0; }

 private:
  btkTime modify_time_;
  uint8_t is_file_ = 0;
  uint8_t is_link_ = 0;
  uint64_t size_ = 0;
  uint8_t valid_ = 0;
};

/// The entries of one directory, in the order the system gives them, with
/// no information read yet. The list owns them.
class btkFSList : public btkObject {
 public:
  explicit btkFSList(const btkFSEntry& directory, const char* pattern = nullptr);
  btkFSList(const btkFSList&) = delete;
  btkFSList& operator=(const btkFSList&) = delete;
  ~btkFSList() override;

  btkFSEntryInfo* GetAt(int index) const { return entries_[index]; }
  int Count() const { return entries_.Count(); }
  /// Deletes every element.
  void Clear();

 private:
  btkXArray<btkFSEntryInfo*> entries_;
};
