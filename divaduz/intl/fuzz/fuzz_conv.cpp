// libFuzzer target: random bytes through the public conversion functions in
// both directions, for several encoding rows, into buffers of random size,
// and through the streaming converter in random pieces. The first bytes of
// an input choose the row, the capacity and the substitution.
#include <cstdint>
#include <cstring>
#include <vector>

#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/uconverter.h"
#include "rtlcore/memmgr.h"

namespace {

// Native, UTF-8, UTF-16LE, Latin-1, Latin-9, windows-1252, GB2312, Big5,
// Shift_JIS, EUC-KR, EUC-JP (both), GBK, ISO-2022-JP.
constexpr int kRows[] = {0, 1, 2, 11, 25, 37, 45, 46, 47, 48, 49, 50, 51, 60};
constexpr int kSubst[] = {0, -1, -2, '?'};

void towards_unicode(int row, const char* s, int n, int cap) {
  std::vector<WCHAR> w(static_cast<size_t>(cap) + 1);
  int used = 0;
  btk_encoding_to_wide(w.data(), cap, &used, s, n, row);
  btk_encoding_to_wide(nullptr, 0, &used, s, n, row);
  WCHAR* a = nullptr;
  btk_encoding_to_wide_alloc(&a, &used, s, n, row);
  freemem(a);
  std::vector<char> u(static_cast<size_t>(cap) * 3 + 1);
  btk_encoding_to_native(u.data(), cap * 3, &used, s, n, row);
}

void towards_encoding(int row, const char* s, int n, int cap, int subst) {
  // The bytes as wide text and as native text.
  std::vector<WCHAR> w(static_cast<size_t>(n) / 2 + 1);
  std::memcpy(w.data(), s, static_cast<size_t>(n) / 2 * 2);
  std::vector<char> out(static_cast<size_t>(cap) + 1);
  int used = 0, lossy = 0;
  btk_wide_to_encoding(out.data(), cap, &used, row, w.data(), n / 2, subst, &lossy);
  btk_wide_to_encoding(nullptr, 0, &used, row, w.data(), n / 2, subst, &lossy);
  btk_native_to_encoding(out.data(), cap, &used, row, s, n, subst, &lossy);
  btk_native_to_encoding(nullptr, 0, &used, row, s, n, subst, &lossy);
  // A large destination takes ICU's direct paths.
  std::vector<char> big(8192);
  btk_native_to_encoding(big.data(), 8192, &used, row, s, n, subst, &lossy);
  btk_encoding_to_native(big.data(), 8192, &used, s, n, row);
  // Case mapping rides along.
  btk_native_to_upper(out.data(), cap, &used, s, n);
  char* a = nullptr;
  btk_native_to_lower_alloc(&a, &used, s, n);
  freemem(a);
  std::vector<WCHAR> wc(static_cast<size_t>(cap) + 1);
  btk_wide_to_upper(wc.data(), cap, &used, w.data(), n / 2);
}

void streaming(int row, const uint8_t* s, size_t n, int subst, size_t piece, size_t room) {
  btkUConverter c(row, subst);
  if (!c.Ok()) return;
  std::vector<WCHAR> wide;
  for (size_t pos = 0; pos < n || pos == 0;) {
    const size_t end = pos + piece < n ? pos + piece : n;
    const char* src = reinterpret_cast<const char*>(s) + pos;
    const char* limit = reinterpret_cast<const char*>(s) + end;
    for (int guard = 0; guard < 100000; ++guard) {
      WCHAR buf[64];
      int32_t offs[64];
      WCHAR* t = buf;
      const int st = c.ToUnicodeWithOffsets(&t, buf + room, &src, limit, offs, end == n);
      wide.insert(wide.end(), buf, t);
      if (st != 68 && src == limit) break;
      if (st != 0 && st != 68) break;
    }
    pos = end;
    if (end == n) break;
  }
  const WCHAR* w = wide.data();
  const WCHAR* const wend = w + wide.size();
  for (int guard = 0; guard < 100000; ++guard) {
    char buf[64];
    char* t = buf;
    const int st = c.FromUnicode(&t, buf + room, &w, wend, 1);
    if (st != 68) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    i18n_static_start();
    return true;
  }();
  (void)started;
  if (size < 3) return 0;
  const int row = kRows[data[0] % (sizeof kRows / sizeof kRows[0])];
  const int cap = 1 + data[1] % 64;
  const int subst = kSubst[data[2] % 4];
  const size_t piece = 1 + data[2] / 4 % 16;
  const size_t room = 1 + data[1] / 64 * 16;
  data += 3;
  size -= 3;
  const char* s = reinterpret_cast<const char*>(data);
  const int n = static_cast<int>(size);
  towards_unicode(row, s, n, cap);
  towards_encoding(row, s, n, cap, subst);
  streaming(row, data, size, subst, piece, room);
  return 0;
}
