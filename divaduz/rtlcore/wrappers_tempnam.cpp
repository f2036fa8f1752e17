// Defaults of the temporary-name functions: the run time's own maker behind
// tempnam and _wtempnam, and tmpnam and _mktemp (narrow and wide) built on
// the same draw.
//
// A name is a directory, a separator, an optional prefix and eight
// characters drawn from "0123456789abcdefghijklmnopqrstuvwxyz_-". Each draw
// scales the whole range of rand() onto the 38 characters, so every
// character is equally likely whatever RAND_MAX is, and a maker gives up
// (errno EEXIST) after kTempnamTries names that exist instead of looping
// for ever.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "plat/env.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/time.h"
#include "rtlcore_internal.h"
#include "wrappers_internal.h"

namespace rtl_wrap {

unsigned char tempnam_seeded = 0;

int tempnam_pick(int r) {
  int64_t index = static_cast<int64_t>(r) * 38 / (static_cast<int64_t>(RAND_MAX) + 1);
  return index > 37 ? 37 : static_cast<int>(index);
}

}  // namespace rtl_wrap

namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz_-";
constexpr int kDrawn = 8;

void seed_once() {
  rtl_lock();
  if (!rtl_wrap::tempnam_seeded) {
    std::srand(static_cast<unsigned>(plat::seconds_now()));
    rtl_wrap::tempnam_seeded = 1;
  }
  rtl_unlock();
}

void draw(char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = kAlphabet[rtl_wrap::tempnam_pick(std::rand())];
}

// Replaces the last n characters of name with draws until no file of that
// name exists (or one that cannot be tested for lack of access). False with
// EEXIST when every try was taken.
bool draw_free_name(std::string& name, size_t n) {
  seed_once();
  for (int tries = 0; tries < rtl_wrap::kTempnamTries; ++tries) {
    draw(&name[name.size() - n], static_cast<int>(n));
    // A name that cannot be looked at is not taken for free.
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED)
      return true;
  }
  errno = EEXIST;
  return false;
}

bool directory_exists(const char* dir) {
  return dir != nullptr && GetFileAttributesA(dir) != INVALID_FILE_ATTRIBUTES;
}

// The maker shared by the narrow and the wide form.
bool make_temp_name(const char* dir, const char* prefix, std::string& out) {
  int saved = errno;  // the caller sees errno unchanged on success
  const char* tmp = plat::environment_storage("TMP");
  std::string base;
  if (tmp != nullptr && directory_exists(tmp)) base = tmp;
  else if (directory_exists(dir)) base = dir;
  else base = ".";
  if (base.empty() || base.back() != '/') base.push_back('/');
  if (prefix != nullptr) base += prefix;
  base.append(kDrawn, '0');
  if (!draw_free_name(base, kDrawn)) return false;
  out = std::move(base);
  errno = saved;
  return true;
}

char* malloc_copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// A name for tmpnam: in the system's temporary directory.
bool tmpnam_text(std::string& out) {
  std::string name = "/tmp/t";
  name.append(kDrawn, '0');
  int saved = errno;
  if (!draw_free_name(name, kDrawn)) return false;
  errno = saved;
  out = std::move(name);
  return true;
}

constexpr size_t kTmpnamSize = 20;

// _mktemp: the template must end in six 'X'.
bool mktemp_text(std::string& templ) {
  if (templ.size() < 6 || templ.compare(templ.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return false;
  }
  int saved = errno;
  if (!draw_free_name(templ, 6)) return false;
  errno = saved;
  return true;
}

}  // namespace

char* btk_def_tempnam(const char* dir, const char* prefix) {
  std::string name;
  if (!make_temp_name(dir, prefix, name)) return nullptr;
  return malloc_copy(name);
}

WCHAR* btk_def_wtempnam(const WCHAR* dir, const WCHAR* prefix) {
  std::string d, p;
  bool have_dir = dir != nullptr && rtl_wrap::to_native(dir, d);
  if (prefix != nullptr && !rtl_wrap::to_native(prefix, p)) {
    errno = EILSEQ;
    return nullptr;
  }
  std::string name;
  if (!make_temp_name(have_dir ? d.c_str() : nullptr, prefix != nullptr ? p.c_str() : nullptr, name))
    return nullptr;
  std::u16string wide;
  if (!rtl_wrap::to_wide(name.c_str(), wide)) {
    errno = EILSEQ;
    return nullptr;
  }
  return rtl_wrap::wide_dup_malloc(wide);
}

char* btk_def_tmpnam(char* buffer) {
  static thread_local char own[kTmpnamSize];
  std::string name;
  if (!tmpnam_text(name)) return nullptr;
  char* out = buffer != nullptr ? buffer : own;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return out;
}

WCHAR* btk_def_wtmpnam(WCHAR* buffer) {
  static thread_local WCHAR own[kTmpnamSize];
  std::string name;
  if (!tmpnam_text(name)) return nullptr;
  WCHAR* out = buffer != nullptr ? buffer : own;
  for (size_t i = 0; i <= name.size(); ++i) out[i] = static_cast<unsigned char>(name[i]);
  return out;
}

char* btk_def_mktemp(char* templ) {
  if (templ == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  std::string t(templ);
  if (!mktemp_text(t)) return nullptr;
  std::memcpy(templ, t.c_str(), t.size() + 1);
  return templ;
}

WCHAR* btk_def_wmktemp(WCHAR* templ) {
  std::string t;
  if (templ == nullptr || !rtl_wrap::to_native(templ, t)) {
    errno = EINVAL;
    return nullptr;
  }
  size_t len = rtl_wrap::wide_len(templ);
  if (!mktemp_text(t)) return nullptr;
  // The drawn characters are ASCII, so they replace the last six units.
  for (size_t i = 0; i < 6; ++i) templ[len - 6 + i] = static_cast<unsigned char>(t[t.size() - 6 + i]);
  return templ;
}
