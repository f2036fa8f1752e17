// Private to the Win32 entry points (and their tests).
#pragma once

#include "intl/conv.h"
#include "intl/utf8.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"

namespace btk_win32 {

inline bool unicode() { return btk_unicode_enabled() != 0; }

// Wide copies of narrow arguments, freed with the holder.
class Wide {
 public:
  explicit Wide(const char* text) : text_(btk_native_to_wide_dup(text)) {}
  ~Wide() { freemem(text_); }
  Wide(const Wide&) = delete;
  Wide& operator=(const Wide&) = delete;
  const WCHAR* get() const { return text_; }

 private:
  WCHAR* text_;
};

}  // namespace btk_win32

/// Forgets the operating-system version record made on the first call of
/// btk_get_version_ex; the next call makes it again. For tests that change
/// the version the platform reports.
void btk_forget_version();
