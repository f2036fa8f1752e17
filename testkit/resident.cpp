// Resident memory from the process's status file.
#include "testkit/resident.h"

#include <cstdlib>
#include <string>

#include "plat/crtfile.h"

namespace zvt {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
int64_t status_field(const char* name) {
  const std::optional<std::string> text = plat::read_file("/proc/self/status");
  if (!text) return -1;
  const std::string key = std::string("\n") + name + ":";
  const size_t at = text->find(key);
  if (at == std::string::npos) return -1;
  return std::strtoll(text->c_str() + at + key.size(), nullptr, 10) * 1024;
}

}  // namespace

int64_t peak_resident_bytes() { return status_field("VmHWM"); }

int64_t resident_bytes() { return status_field("VmRSS"); }

// Writing 5 to clear_refs starts the peak anew (Linux 4.0 on).
bool reset_peak_resident() { return plat::write_file("/proc/self/clear_refs", "5"); }

bool resident_holds_sanitizer() {
#if defined(ZV_ASAN_RUNTIME)
  return true;
#else
  return false;
#endif
}

ResidentGrowth::ResidentGrowth() {
  reset_peak_resident();
  start_ = resident_bytes();
}

int64_t ResidentGrowth::growth() const { return peak_resident_bytes() - start_; }

}  // namespace zvt
