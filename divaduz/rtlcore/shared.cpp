// Published process-wide values: "BTK_<name>:<pid>=<hex>" environment
// variables through which the modules of a process find each other.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat/process.h"
#include "rtlcore_internal.h"

namespace {

// The strings this module handed to putenv, by name: putenv keeps them, so
// one is freed only once a newer string for the same name has replaced it.
struct Published {
  char name[40];
  char* text;
};
constexpr int kPublishedMax = 16;
Published g_published[kPublishedMax];
constinit std::mutex g_published_mutex;

void publish(const char* name, char* text) {
  std::lock_guard<std::mutex> guard(g_published_mutex);
  putenv(text);
  for (Published& p : g_published) {
    if (p.text != nullptr && std::strcmp(p.name, name) == 0) {
      btk_pvtheap_free(p.text);
      p.text = text;
      return;
    }
  }
  if (std::strlen(name) >= sizeof(Published::name)) return;  // kept by putenv for good
  for (Published& p : g_published) {
    if (p.text == nullptr) {
      std::strcpy(p.name, name);
      p.text = text;
      return;
    }
  }
}

char* format_entry(const char* name, const char* value_format, uintptr_t value) {
  auto pid = static_cast<int>(GetCurrentProcessId());
  char head[8];
  int n = std::snprintf(nullptr, 0, "BTK_%s:%d=", name, pid);
  int m = value_format != nullptr ? std::snprintf(head, sizeof head, value_format, value) : 0;
  if (n < 0 || m < 0) return nullptr;
  auto* text = static_cast<char*>(btk_pvtheap_alloc(static_cast<size_t>(n) + m + 1));
  if (text == nullptr) return nullptr;
  std::snprintf(text, static_cast<size_t>(n) + 1, "BTK_%s:%d=", name, pid);
  if (value_format != nullptr) std::snprintf(text + n, static_cast<size_t>(m) + 1, value_format, value);
  return text;
}

}  // namespace

uintptr_t btk_shared_get(const char* name) {
  char key[128];
  int n = std::snprintf(key, sizeof key, "BTK_%s:%d", name, static_cast<int>(GetCurrentProcessId()));
  if (n < 0 || static_cast<size_t>(n) >= sizeof key) return 0;
  const char* value = std::getenv(key);
  unsigned long parsed = 0;
  if (value == nullptr || std::sscanf(value, "%lx", &parsed) != 1) return 0;
  return parsed;
}

void btk_shared_set(const char* name, uintptr_t value) {
  if (name == nullptr) return;
  if (char* text = format_entry(name, "%lx", value); text != nullptr) publish(name, text);
}

void rtl_shared_clear(const char* name) {
  if (char* text = format_entry(name, nullptr, 0); text != nullptr) publish(name, text);
}
