// btkTimeVal arithmetic. Sums and quotients are computed in 64 bits, so no
// span the type can hold overflows on the way.
#include "baselib/timeval.h"

#include <climits>

#include "plat/thread.h"
#include "rtlcore/wrappers.h"

namespace {

// Does arithmetic, comparison and sleeping on times held as 32-bit seconds plus microseconds.
// Sums, differences and quotients go through make, which carries, clamps and normalizes, so that
// the two fields never end up with opposite signs. The comparisons rely on that form. Operands for
// which IsForever holds are dealt with before any arithmetic.
constexpr int64_t kMicro = 1000000;

btkTimeVal make(int64_t seconds, int64_t microseconds) {
  // Whole seconds of the microseconds first, so the fields fit their 32 bits.
  seconds += microseconds / kMicro;
  // The remainder keeps its sign and stays within 999999 either way, so Normalize has only mixed
  // signs left to settle: 5.2 s minus 3.7 s arrives as 2 and -500000 and leaves as 1 and 500000.
  microseconds %= kMicro;
  if (seconds >= btkTimeVal::kForever) return btkTimeVal::Forever();
  if (seconds < INT32_MIN) seconds = INT32_MIN;
  btkTimeVal t{static_cast<int32_t>(seconds), static_cast<int32_t>(microseconds)};
  t.Normalize();
  return t;
}

}  // namespace

void btkTimeVal::Normalize() {
  if (microseconds < -1000000) {
    --seconds;
    microseconds += 1000000;
  } else if (microseconds > 1000000) {
    ++seconds;
    microseconds -= 1000000;
  }
  // One second moves across to make the signs agree: (-1, 300000) becomes (0, -700000). With zero
  // seconds the microseconds alone carry the sign.
  if (microseconds < 0 && seconds > 0) {
    microseconds += 1000000;
    --seconds;
  } else if (microseconds > 0 && seconds < 0) {
    microseconds -= 1000000;
    ++seconds;
  }
}

btkTimeVal btk_timeval_now() {
  btk_timeb_t now{};
  btk_ftime(&now);
  btkTimeVal t{static_cast<int32_t>(now.time), static_cast<int32_t>(now.millitm) * 1000};
  t.Normalize();
  return t;
}

btkTimeVal btk_timeval_from_seconds(double seconds) {
  if (seconds >= static_cast<double>(btkTimeVal::kForever)) return btkTimeVal::Forever();
  if (seconds <= static_cast<double>(INT32_MIN)) return btkTimeVal{INT32_MIN, 0};
  auto whole = static_cast<int32_t>(seconds);
  btkTimeVal t{whole, static_cast<int32_t>((seconds - whole) * 1000000.0)};
  t.Normalize();
  return t;
}

btkTimeVal btk_timeval_add(const btkTimeVal& a, const btkTimeVal& b) {
  if (a.IsForever()) return a;
  if (b.IsForever()) return b;
  return make(int64_t{a.seconds} + b.seconds, int64_t{a.microseconds} + b.microseconds);
}

btkTimeVal btk_timeval_sub(const btkTimeVal& a, const btkTimeVal& b) {
  if (a.IsForever() || b.IsForever()) return btkTimeVal::Forever();
  return make(int64_t{a.seconds} - b.seconds, int64_t{a.microseconds} - b.microseconds);
}

btkTimeVal btk_timeval_div(const btkTimeVal& a, int32_t n) {
  if (a.IsForever() || n == 0) return btkTimeVal::Forever();
  if (n == btkTimeVal::kForever) return btkTimeVal{};
  // Division truncates toward zero, so 1 s by 3 gives 333333 microseconds.
  int64_t total = (int64_t{a.seconds} * kMicro + a.microseconds) / n;
  return make(total / kMicro, total % kMicro);
}

bool btk_timeval_greater(const btkTimeVal& a, const btkTimeVal& b) {
  // Looking at seconds first is right only for normalized operands: an unnormalized (1, -200000)
  // would rank above (0, 900000).
  return a.seconds > b.seconds || (a.seconds == b.seconds && a.microseconds > b.microseconds);
}

bool btk_timeval_greater_seconds(const btkTimeVal& a, int32_t s) {
  return a.seconds > s || (a.seconds == s && a.microseconds > 0);
}

bool btk_timeval_equals_seconds(const btkTimeVal& a, int32_t s) { return a.seconds == s && a.microseconds == 0; }

int64_t btk_timeval_ms(const btkTimeVal& a) { return int64_t{a.seconds} * 1000 + a.microseconds / 1000; }

void btk_sleep_timeval(const btkTimeVal& a) {
  if (a.IsForever()) {
    Sleep(INFINITE);
    return;
  }
  // Less than a millisecond truncates to 0 and merely yields through Sleep(0); a negative time
  // returns at once.
  int64_t ms = btk_timeval_ms(a);
  if (ms < 0) return;
  if (ms == 0) Sleep(0);
  // Sleep takes 32 bits and treats 0xFFFFFFFF as forever: sleep in pieces.
  while (ms > 0) {
    DWORD piece = static_cast<DWORD>(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms);
    Sleep(piece);
    ms -= piece;
  }
}
