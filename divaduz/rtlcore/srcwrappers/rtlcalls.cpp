// The run-time calls of the printing, scanning and stream code (see
// rtlcalls.h): thin jumps through the wrapper table's character slots and
// the conversion-table entries handed over by the table's owner.
#include "rtlcalls.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/wrappers.h"

namespace {

std::atomic<btk_print_w2n_buf_fn> g_w2n_buf{nullptr};
std::atomic<btk_print_w2n_alloc_fn> g_w2n_alloc{nullptr};

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

bool whole_text(int src_len) { return src_len < 0 || src_len == 0x7fffffff; }

// A source of a given length as terminated text: the source itself when it
// ends within that length, else a copy (null without memory).
class Terminated {
 public:
  Terminated(const char16_t* src, int src_len) : text_(src) {
    if (src == nullptr || whole_text(src_len)) return;
    const std::size_t n = static_cast<std::size_t>(src_len);
    std::size_t len = 0;
    while (len < n && src[len] != 0) ++len;
    if (len < n) return;
    copy_ = static_cast<char16_t*>(btk_getmem_nonzero((len + 1) * sizeof(char16_t)));
    if (copy_ != nullptr) {
      std::memcpy(copy_, src, len * sizeof(char16_t));
      copy_[len] = 0;
    }
    text_ = copy_;
  }
  ~Terminated() { freemem(copy_); }
  Terminated(const Terminated&) = delete;
  Terminated& operator=(const Terminated&) = delete;
  const char16_t* get() const { return text_; }

 private:
  const char16_t* text_;
  char16_t* copy_ = nullptr;
};

// Stand-ins for the conversion table's entries 5 and 8 while its owner has
// not handed them over: the table's contract over btk_wcstombs, which then
// still holds the C library's conversion of the current locale.
int fallback_w2n_buf(char* dst, int capacity, int* used, const char16_t* src, int src_len) {
  if (used != nullptr) *used = 0;
  if (src == nullptr || src_len == 0 || src[0] == 0) {
    if (dst != nullptr && capacity > 0) dst[0] = 0;
    return BTK_E_OK;
  }
  Terminated text(src, src_len);
  if (text.get() == nullptr) return BTK_E_NO_MEMORY;
  const std::size_t need = btk_wcstombs(nullptr, text.get(), 0);
  if (need == kFailed || need > INT_MAX) {
    if (dst != nullptr && capacity > 0) dst[0] = 0;
    return BTK_E_INVALID_CHAR_SEQUENCE;
  }
  if (dst == nullptr) {
    if (used != nullptr) *used = static_cast<int>(need);
    return BTK_E_OK;
  }
  if (capacity <= 0) return BTK_E_INVALID_ARG;
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  // Whole characters only: the C contract stops before one that would not fit.
  std::size_t n = btk_wcstombs(dst, text.get(), need <= room ? need : room);
  if (n == kFailed) n = 0;
  dst[n] = 0;
  if (used != nullptr) *used = static_cast<int>(n);
  return need <= room ? BTK_E_OK : BTK_E_BUFFER_OVERFLOW;
}

int fallback_w2n_alloc(char** out, int* length, const char16_t* src, int src_len) {
  if (length != nullptr) *length = 0;
  if (src == nullptr) {
    if (out != nullptr) *out = nullptr;
    return BTK_E_OK;
  }
  int need = 0;
  const int status = fallback_w2n_buf(nullptr, 0, &need, src, src_len);
  if (out == nullptr) {
    if (length != nullptr) *length = need;
    return status;
  }
  *out = nullptr;
  if (status != BTK_E_OK) return status;
  char* text = static_cast<char*>(btk_getmem_nonzero(static_cast<std::size_t>(need) + 1));
  if (text == nullptr) return BTK_E_NO_MEMORY;
  const int st = fallback_w2n_buf(text, need + 1, &need, src, src_len);
  if (st != BTK_E_OK) {
    freemem(text);
    return st;
  }
  *out = text;
  if (length != nullptr) *length = need;
  return BTK_E_OK;
}

}  // namespace

void btk_print_set_conv_entries(btk_print_w2n_buf_fn buf, btk_print_w2n_alloc_fn alloc) {
  g_w2n_buf.store(buf, std::memory_order_release);
  g_w2n_alloc.store(alloc, std::memory_order_release);
}

namespace rtlcall {

void* alloc(std::size_t size) { return btk_getmem_nonzero(size); }
void* realloc(void* block, std::size_t size) { return relocmem(block, size ? size : 1); }
void free(void* block) { freemem(block); }

void abort(const char* message, const char* function, const char* file, int line) {
  btk_abort(message, function, file, line);
}

int mbtowc(char16_t* out, const char* s, std::size_t n) { return btk_mbtowc(out, s, n); }

int mblen(const char* s, std::size_t n) { return btk_mblen(s, n); }

std::size_t mbrtowc(char16_t* out, const char* s, std::size_t n, mbstate* state) {
  return btk_mbrtowc(out, s, n, state);
}

int wctomb(char* out, char16_t unit) {
  // A locale's function may write up to MB_LEN_MAX bytes; the callers keep 4.
  char bytes[MB_LEN_MAX];
  const int len = btk_wctomb(bytes, unit);
  if (len < 0 || len > 4) {
    if (len > 4) errno = EILSEQ;
    return -1;
  }
  std::memcpy(out, bytes, static_cast<std::size_t>(len));
  return len;
}

char16_t btowc(int c) { return btk_btowc(c); }

bool iswspace(char16_t c) { return btk_iswspace(c) != 0; }

std::ptrdiff_t mbstowcs(char16_t* dst, const char* src, std::size_t n) {
  const std::size_t r = btk_mbstowcs(dst, src, n);
  return r == kFailed ? -1 : static_cast<std::ptrdiff_t>(r);
}

std::ptrdiff_t wcstombs(char* dst, const char16_t* src, std::size_t n) {
  const std::size_t r = btk_wcstombs(dst, src, n);
  return r == kFailed ? -1 : static_cast<std::ptrdiff_t>(r);
}

int wide_to_native_buf(char* dst, int capacity, int* used, const char16_t* src, int src_len) {
  const btk_print_w2n_buf_fn entry = g_w2n_buf.load(std::memory_order_acquire);
  return (entry != nullptr ? entry : fallback_w2n_buf)(dst, capacity, used, src, src_len);
}

int wide_to_native_alloc(char** out, int* length, const char16_t* src, int src_len) {
  const btk_print_w2n_alloc_fn entry = g_w2n_alloc.load(std::memory_order_acquire);
  return (entry != nullptr ? entry : fallback_w2n_alloc)(out, length, src, src_len);
}

}  // namespace rtlcall
