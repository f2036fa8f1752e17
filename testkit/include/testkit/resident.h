// The memory the system keeps resident for this process: what a scale test
// bounds, shadow memory and freed blocks a sanitizer holds back included.
#pragma once

#include <cstdint>

namespace zvt {

/// The most bytes resident at once (VmHWM) since the process started or
/// since the last reset_peak_resident; -1 when the system does not say.
int64_t peak_resident_bytes();
/// The bytes resident now (VmRSS); -1 when the system does not say.
int64_t resident_bytes();
/// Starts the peak again from what is resident now; false where the
/// system cannot.
bool reset_peak_resident();
/// Whether a sanitizer's run time holds the process's memory: resident
/// figures then hold its shadow and the blocks it keeps back after a free.
bool resident_holds_sanitizer();

/// A stretch of a test whose resident growth is read: the peak is reset
/// when it starts, and growth() is the peak since then less what was
/// resident at the start.
class ResidentGrowth {
 public:
  ResidentGrowth();
  int64_t growth() const;

 private:
  int64_t start_ = 0;
};

}  // namespace zvt
