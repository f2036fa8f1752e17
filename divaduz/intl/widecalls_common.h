// What the wide system-call wrappers share: a native name converted to
// UTF-16 on the stack (or allocated when it is long), and the C library's
// own functions as they were before the wrappers went in. Private to this
// folder.
#pragma once

#include <cerrno>

#include "intl/utf8.h"
#include "intl_rt.h"
#include "rtlcore/wrappers.h"

namespace widecalls {

/// A name as wide text (memory manager): native text converted as usual,
/// or, where it is not UTF-8, with each such byte as U+DC00 + byte, which
/// the platform's wide calls take back as that byte. Null for a null name,
/// or with errno ENOMEM.
WCHAR* name_to_wide_dup(const char* s);
/// A name the system gave as wide text, as native text (memory manager):
/// U+DC80-U+DCFF turn back into their bytes. A status as
/// btk_wide_to_utf8_alloc's; wide_len -1 reads to the terminator.
int name_to_native_alloc(char** out, int* len, const WCHAR* wide, int wide_len = -1);

/// A native name as wide text; get() is null for a null name or when the
/// conversion failed (status() tells why). A name that is not UTF-8 keeps
/// its bytes (name_to_wide_dup).
template <int kUnits>
class WideName {
 public:
  explicit WideName(const char* s) {
    if (s == nullptr) return;
    status_ = btk_native_to_wide(stack_, kUnits, nullptr, s, -1);
    if (status_ == BTK_E_BUFFER_OVERFLOW) status_ = btk_utf8_to_wide_alloc(&heap_, nullptr, s, -1);
    if (status_ == BTK_E_INVALID_CHAR_SEQUENCE) {
      freemem(heap_);
      heap_ = name_to_wide_dup(s);
      status_ = heap_ != nullptr ? 0 : BTK_E_NO_MEMORY;
    }
    if (status_ == 0) p_ = heap_ ? heap_ : stack_;
  }
  ~WideName() { Release(); }
  WideName(const WideName&) = delete;
  WideName& operator=(const WideName&) = delete;

  bool ok() const { return status_ == 0; }
  int status() const { return status_; }
  const WCHAR* get() const { return p_; }
  WCHAR* mutable_get() { return const_cast<WCHAR*>(p_); }
  /// Frees an allocated name, keeping errno.
  void Release() {
    if (heap_ == nullptr) return;
    const int saved = errno;
    freemem(heap_);
    heap_ = nullptr;
    p_ = nullptr;
    errno = saved;
  }

 private:
  WCHAR stack_[kUnits];
  WCHAR* heap_ = nullptr;
  const WCHAR* p_ = nullptr;
  int status_ = 0;
};

using Name = WideName<512>;

/// errno for a failed conversion: EILSEQ, ENOMEM, else EINVAL (or EFAULT).
inline void set_errno(int status, bool efault = false) {
  errno = status == BTK_E_INVALID_CHAR_SEQUENCE ? EILSEQ
          : status == BTK_E_NO_MEMORY           ? ENOMEM
          : efault                              ? EFAULT
                                                : EINVAL;
}

/// The wrapper table's functions as they were before the wrappers.
const btk_wrapper_record& crt();
/// Takes them now (before the override goes in).
void crt_capture();

/// The stream's operation record back to the default one.
void reset_stream_record(FILE* stream);

}  // namespace widecalls
