// The formatted-output engine and its entries.
//
// One engine, three builds: narrow format to a sink (btk_printf_stream_low),
// narrow format into a bounded buffer (btk_vsnprintf) and 16-bit format into
// a bounded wide buffer (btk_vswprintf).
//
// Contents:
//   [outputs]      where the pieces go: sink, narrow buffer, wide buffer
//   [arguments]    the argument table and fetching from the va_list
//   [parse]        the directive machine
//   [convert]      converting and laying out one conversion
//   [engine]       the main loop with positional arguments
//   [entries]      the public functions
#include <alloca.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pfmodifier.h"
#include "plat/env.h"
#include "rtlcalls.h"
#include "rtlcore/numconv.h"
#include "rtlcore/print.h"
#include "rtlcore/status.h"
#include "rtlcore/stdio_ops.h"
#include "shortcopy.h"

namespace {

// ---- [outputs] --------------------------------------------------------------

constexpr char kBlanks[] = "                ";
constexpr char kZeros[] = "0000000000000000";
constexpr char16_t kBlanksW[] = u"                ";
constexpr char16_t kZerosW[] = u"0000000000000000";

// Narrow output to a sink: every piece is one write.
struct sink_out {
  using char_type = char;
  // Handed back to each write as its first argument; the sink keeps its own state behind it, and
  // the engine never looks inside.
  void* ctx;
  const btk_sink_ops* ops;

  void put(const char* p, std::size_t n) {
    // An empty piece makes no call, so the engine can pass empty literal runs between two
    // directives without the sink seeing writes of length 0.
    if (n != 0) ops->write(ctx, p, n);
  }
  void pad(char c, long n) {
    const char* src = c == '0' ? kZeros : kBlanks;
    // Blanks or zeros go out in slices of the 16-character constant: n = 35 gives writes of 16, 16
    // and 3. The slice of 16 must not exceed the length of kBlanks and kZeros.
    for (; n > 0; n -= 16) put(src, n < 16 ? static_cast<std::size_t>(n) : 16);
  }
  bool overlaps(const void*) const { return false; }
  void terminate_here() {}
};

// Output into a caller's buffer, dropping what does not fit before the
// terminator's place (the pieces are still counted by the engine).
template <typename CharT>
struct buffer_out {
  using char_type = CharT;
  CharT* start;
  CharT* pos;
  // The entries set this to size - 1, or to 0 for a size of 0, so pos never passes the
  // terminator's place. With size 4 and the text "hello", three units are stored, room falls to 0
  // and later pieces copy nothing.
  std::size_t room;  // units left before the terminator's place

  void put(const CharT* p, std::size_t n) {
    std::size_t k = n < room ? n : room;
    if (k <= 16)
      shortcopy::copy(pos, p, k * sizeof(CharT));
    else
      std::memcpy(pos, p, k * sizeof(CharT));
    pos += k;
    room -= k;
  }
  void pad(CharT c, long n) {
    if (n <= 0) return;
    // Compared as unsigned, which is why n <= 0 has to be turned away first: a negative n would
    // become a huge count and fill all the room.
    std::size_t k = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
    for (std::size_t i = 0; i < k; ++i) pos[i] = c;
    pos += k;
    room -= k;
  }
  // A string argument that is the buffer itself, after output was written.
  bool overlaps(const void* p) const { return start != nullptr && p == start && pos != start; }
  // Used when a string argument is the buffer itself. Ending the text at pos makes the argument
  // read as the output so far, so its length is pos - start and the copy that follows does not
  // overlap its source.
  void terminate_here() { *pos = 0; }
};

// ---- [arguments] ------------------------------------------------------------

constexpr int kBlock = 8;
// Both limits must stay multiples of kBlock, because the block tables have kMaxArgs / kBlock and
// kMaxWaiting / kBlock slots, 128 each, and are filled one whole block at a time.
constexpr int kMaxArgs = 1024;
constexpr int kMaxWaiting = 1024;

// How an argument travels through the va_list.
enum fetch_kind : int { kFetchInt = 1, kFetchLong, kFetchLongLong, kFetchPtr, kFetchDouble, kFetchLongDouble };

// Shares the flags word with the BTK_PF bits, so it has to be a bit that none of them uses. It
// turns a string conversion into a path conversion, which convert_string tests before looking at
// the width of the text.
constexpr std::uint32_t kPathFlag = 0x8000;  // "%pf" / "%pd"
constexpr std::uint32_t kPlainInt = BTK_PF_CAT_INT | BTK_PF_SIGNED;
constexpr std::uint32_t kSizeBits = BTK_PF_SIZE8 | BTK_PF_SIZE16 | BTK_PF_LONG | BTK_PF_SIZE64;

// Picks how an argument must be read from the va_list. The 8 and 16-bit sizes have no case of
// their own, since C promotes such arguments to int; integer_digits cuts the value down later. A
// type of 0, left by extend for a position that no directive described, falls to the default and
// is read as one int.
[[gnu::always_inline]] inline int kind_of(std::uint32_t type) {
  switch (type & BTK_PF_CAT_MASK) {
    case BTK_PF_CAT_FLOAT:
      return (type & BTK_PF_SIZE64) ? kFetchLongDouble : kFetchDouble;
    case BTK_PF_CAT_STRING:
    case BTK_PF_CAT_STORE:
      return kFetchPtr;
    case BTK_PF_CAT_INT:
      if (type & BTK_PF_POINTER) return kFetchPtr;
      if (type & BTK_PF_SIZE64) return kFetchLongLong;
      if (type & BTK_PF_LONG) return kFetchLong;
      return kFetchInt;
    default:  // characters, and positions never described: one int
      return kFetchInt;
  }
}

// va_list is an array type on some platforms and a plain struct or pointer on others. Wrapped in a
// struct and passed by pointer, it advances for the engine and its helpers together, whichever it
// is.
struct arg_list {
  va_list ap;
};

[[gnu::always_inline]] inline void fetch(arg_list* args, btk_pf_arg* e, std::uint32_t type) {
  int kind = kind_of(type);
  switch (kind) {
    case kFetchInt:
      // The int is stored zero-extended: -1 becomes 0xFFFFFFFF, not a 64-bit -1. Readers that need
      // the sign cast back to 32 bits first, as star_next and integer_digits do.
      e->value.u = static_cast<unsigned>(va_arg(args->ap, int));
      break;
    case kFetchLong:
      e->value.u = static_cast<std::uint64_t>(va_arg(args->ap, long));
      break;
    case kFetchLongLong:
      e->value.u = static_cast<std::uint64_t>(va_arg(args->ap, long long));
      break;
    case kFetchPtr:
      e->value.p = va_arg(args->ap, const void*);
      break;
    case kFetchDouble:
      e->value.d = va_arg(args->ap, double);
      break;
    default:
      // The table holds a double, so a long double is read at its full size, which keeps the list
      // in step, and then loses its extra precision.
      e->value.d = static_cast<double>(va_arg(args->ap, long double));
      break;
  }
  e->type = type;
  // Records how the value was really read, which may differ from what a directive wants. In "%2$s
  // %d %d" the last "%d" takes position 2 as an int, so the waiting "%2$s" gets null from
  // pointer_of and prints "(null)" instead of following a number as an address.
  e->fetched = kind;
}

// A pointer argument; an entry taken as a number has none to give.
const void* pointer_of(const btk_pf_arg* e) { return e->fetched == kFetchPtr ? e->value.p : nullptr; }

// -1 means not looked up yet, otherwise 0 or 1. Threads that meet here at the same time each do
// the lookup and store their result, so relaxed order is enough: no other data depends on this
// value. Once stored, later changes of the environment have no effect.
std::atomic<int> g_strict{-1};

bool strict_mode() {
  int s = g_strict.load(std::memory_order_relaxed);
  if (s < 0) {
    s = plat::environment_storage("BTK_USE_STRICT_PRINTF") != nullptr ? 1 : 0;
    g_strict.store(s, std::memory_order_relaxed);
  }
  return s != 0;
}

// Complaints about a format matter only in strict mode; otherwise this returns and the caller
// carries on with its fallback, so code after a report call must still work.
void report(const char* who, const char* text) {
  if (!strict_mode()) return;
  // The lengths are not checked, so every pair of name and text must fit. The longest now is
  // "btk_printf_stream_low" (21) with the variable width text (58): with the separator and the
  // terminator that is 82 bytes.
  char msg[128];
  std::size_t a = std::strlen(who);
  std::size_t b = std::strlen(text);
  std::memcpy(msg, who, a);
  std::memcpy(msg + a, ": ", 2);
  std::memcpy(msg + a + 2, text, b + 1);
  pfAbortLow(msg, 0);
}

// ---- [parse] ----------------------------------------------------------------

enum char_class : unsigned char { kOther, kZero, kDigit, kDollar, kModifier, kConversion, kPoint, kStar, kFlag };

struct class_table {
  unsigned char c[128];
  constexpr class_table() : c{} {
    c[static_cast<unsigned char>('0')] = kZero;
    for (int i = '1'; i <= '9'; ++i) c[i] = kDigit;
    c[static_cast<unsigned char>('$')] = kDollar;
    // The same letters that pfmod::starts accepts. They must also agree with pfmod::parse, whose
    // default case takes whatever is left for 'U'.
    for (char m : "ILNPUhjltwz") c[static_cast<unsigned char>(m)] = kModifier;
    // Each letter here needs a case in conversion_char, where the default is a floating
    // conversion. A letter added only here would be fetched and printed as a double.
    for (char m : "CDEFGOSXcdefginopsux") c[static_cast<unsigned char>(m)] = kConversion;
    c[static_cast<unsigned char>('.')] = kPoint;
    c[static_cast<unsigned char>('*')] = kStar;
    for (char m : " #+-") c[static_cast<unsigned char>(m)] = kFlag;
    // The loops above run over string literals and so include their terminating zero, which
    // classed the character 0 as a flag. Resetting it last makes the end of the format stop the
    // directive machine; otherwise it would read on past the end.
    c[0] = kOther;
  }
};
constexpr class_table kClasses;

template <typename CharT>
int class_of(CharT c) {
  // A plain char may be negative, so it is made unsigned before it is compared and used as an
  // index.
  auto u = static_cast<std::make_unsigned_t<CharT>>(c);
  return u < 128 ? kClasses.c[u] : static_cast<int>(kOther);  // 0x80 and above end the directive
}

// What a directive asks of the argument list besides its own value.
struct directive_refs {
  int arg_n;         // 1-based argument number, 0 = next position
  int width_n;       // width from argument n (1-based), 0 = none
  int prec_n;        // precision from argument n
  bool width_next;   // "*": width from the next position
  bool prec_next;    // ".*"
  bool invalid;
};

// Continues the number v with the digits at p and leaves p at the first other character; without
// digits v comes back unchanged. The arithmetic is unsigned, so an overlong number wraps around
// instead of overflowing.
template <typename CharT>
int read_digits(const CharT*& p, std::uint32_t v) {
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
  return static_cast<int>(v);
}

template <typename CharT>
void set_width(btk_pf_desc<CharT>& d, int value) {
  // Only the low 16 bits count, as a signed number: 70000 gives 4464, and 40000 gives -25536, that
  // is width 25536 left-justified. A negative value from a "*" argument takes the same way.
  // Negating is done in int, so -32768 becomes 32768 without overflow.
  int w = static_cast<std::int16_t>(value);
  if (w < 0) {
    d.flags |= BTK_PF_LEFT;
    w = -w;
  }
  d.width = w;
}

int precision_of(int value) {
  // Cut to 16 bits like the width, which bounds a precision at 32767 and keeps the buffer sizes
  // computed from it small. Anything negative becomes -1, the value for a directive without a
  // precision.
  int p = static_cast<std::int16_t>(value);
  return p < 0 ? -1 : p;
}

// The conversion character at p: sets the category and conversion details;
// returns the end of the directive.
template <typename CharT>
[[gnu::always_inline]] inline const CharT* conversion_char(const CharT* p, btk_pf_desc<CharT>& d, const char* who) {
  int c = *p++;
  std::uint32_t cat;
  std::uint32_t add = 0;
  d.conv = c;
  switch (c) {
    case 'D':
      d.conv = 'd';
      add = BTK_PF_LONG;
      [[fallthrough]];
    case 'd':
    case 'i':
      cat = BTK_PF_CAT_INT;
      add |= BTK_PF_SIGNED;
      d.base = 10;
      break;
    case 'u':
      cat = BTK_PF_CAT_INT;
      d.base = 10;
      break;
    case 'O':
      d.conv = 'o';
      add = BTK_PF_LONG;
      [[fallthrough]];
    case 'o':
      cat = BTK_PF_CAT_INT;
      d.base = 8;
      break;
    case 'x':
    case 'X':
      cat = BTK_PF_CAT_INT;
      d.base = 16;
      break;
    case 'p':
      // The character after 'p' decides: "%pf" and "%pd" are path strings and consume both
      // letters, so a pointer directly followed by a literal 'f' or 'd' cannot be written this
      // way.
      if (*p == 'f' || *p == 'd') {
        ++p;
        d.conv = 's';
        cat = BTK_PF_CAT_STRING;
        add = kPathFlag;
      } else {
        d.conv = 'x';
        cat = BTK_PF_CAT_INT;
        // The prefix is set without regard to the value, so a null pointer prints as 0x0, whereas
        // "%#x" of 0 prints a bare 0. BTK_PF_POINTER makes kind_of fetch a pointer instead of a
        // long.
        add = BTK_PF_PREFIX | BTK_PF_LONG | BTK_PF_POINTER;
        d.base = 16;
      }
      break;
    case 'C':
      add = BTK_PF_LONG;
      [[fallthrough]];
    case 'c':
      cat = BTK_PF_CAT_CHAR;
      break;
    case 'S':
      add = BTK_PF_LONG;
      [[fallthrough]];
    case 's':
      cat = BTK_PF_CAT_STRING;
      break;
    case 'n':
      cat = BTK_PF_CAT_STORE;
      break;
    default:  // e E f F g G
      cat = BTK_PF_CAT_FLOAT;
      break;
  }
  // Until here the category bits hold what the length modifier may be combined with, or 0 if there
  // was none. They are checked once and then replaced by the single category of this conversion,
  // on which kind_of and convert switch. A mismatch such as "%hs" is reported, but the conversion
  // still goes ahead.
  std::uint32_t allowed = d.flags & BTK_PF_CAT_MASK;
  if (allowed != 0 && (allowed & cat) == 0) report(who, "invalid modifier and specifier combination");
  d.flags = (d.flags & ~BTK_PF_CAT_MASK) | cat | add;
  // ' ' and '+' have a meaning for signed integers and floating values only. For the rest the sign
  // is dropped, so "%+u" prints no plus and emit_inline reserves no column for it.
  if (cat != BTK_PF_CAT_INT || !(d.flags & BTK_PF_SIGNED)) {
    if (cat != BTK_PF_CAT_FLOAT) d.sign = 0;
  }
  d.end = p;
  return p;
}

// The directive machine, from the character after '%'. Returns the end
// of the directive, or null for an invalid one.
template <typename CharT>
[[gnu::always_inline]] inline const CharT* parse_directive(const CharT* p, btk_pf_desc<CharT>& d, directive_refs& r, const char* who) {
  enum state {
    kStart, kFlags, kLeadNumber, kWidthGiven, kAfterModifier, kAfterPoint, kAfterStar,
    kAfterPointStar, kPrecisionGiven, kAfterStarNumber, kAfterPointStarNumber, kWidthDigits
  };
  state st = kStart;
  int value = 0;
  // Each turn classifies the character at p and acts on it by state. Some transitions only change
  // the state and leave p alone, so the same character is judged again: in "%5d" the 'd' ends the
  // number in kLeadNumber, moves to kWidthGiven and is converted there. The terminator is kOther,
  // which every state rejects, so p never runs past the end.
  for (;;) {
    CharT c = *p;
    int cls = class_of(c);
    switch (st) {
      case kStart:
      case kFlags:
        switch (cls) {
          case kZero:
          case kFlag:
            switch (c) {
              case ' ':
                // '+' wins over ' ' in either order: a blank does not replace an earlier '+',
                // while '+' overwrites a blank.
                if (d.sign == 0) d.sign = ' ';
                break;
              case '+':
                d.sign = '+';
                break;
              case '#':
                d.flags |= BTK_PF_ALT;
                break;
              case '-':
                d.flags |= BTK_PF_LEFT;
                break;
              default:
                d.flags |= BTK_PF_ZERO;
                break;
            }
            ++p;
            st = kFlags;
            continue;
          case kDigit:
            value = read_digits(p, 0);
            // Only a number right after '%' may turn out to be an argument number. "%2$5d" reads 2
            // as the argument and, now in kFlags, 5 as the width; in "%05d" the '0' was a flag, so
            // 5 can only be a width.
            st = st == kStart ? kLeadNumber : kWidthDigits;
            continue;
          case kModifier:
            d.flags |= pfmod::parse(p);
            st = kAfterModifier;
            continue;
          case kConversion:
            return conversion_char(p, d, who);
          case kPoint:
            ++p;
            d.precision = 0;
            st = kAfterPoint;
            continue;
          case kStar:
            ++p;
            st = kAfterStar;
            continue;
          default:
            return nullptr;
        }
      case kLeadNumber:
      case kWidthDigits:
        if (cls == kDollar && st == kLeadNumber) {
          // The range check keeps arg_n - 1 a valid table index. "%0$d" does not get this far: its
          // '0' is taken as a flag and the '$' after it is rejected.
          if (value < 1 || value > kMaxArgs) return nullptr;
          r.arg_n = value;
          ++p;
          st = kFlags;
          continue;
        }
        if (cls == kModifier || cls == kConversion || cls == kPoint) {
          set_width(d, value);
          st = kWidthGiven;
          continue;
        }
        return nullptr;
      case kWidthGiven:
      case kPrecisionGiven:
        if (cls == kModifier) {
          d.flags |= pfmod::parse(p);
          st = kAfterModifier;
          continue;
        }
        if (cls == kConversion) return conversion_char(p, d, who);
        if (cls == kPoint && st == kWidthGiven) {
          ++p;
          // A point without digits means precision 0, so the value is set here already and "%.d"
          // needs nothing further.
          d.precision = 0;
          st = kAfterPoint;
          continue;
        }
        return nullptr;
      case kAfterModifier:
        if (cls == kConversion) return conversion_char(p, d, who);
        return nullptr;
      case kAfterPoint:
        switch (cls) {
          case kZero:
          case kDigit:
            d.precision = precision_of(read_digits(p, 0));
            st = kPrecisionGiven;
            continue;
          case kModifier:
          case kConversion:
            st = kPrecisionGiven;
            continue;
          case kStar:
            ++p;
            st = kAfterPointStar;
            continue;
          case kFlag:
            if (c == '-') {
              // "%.-3d": precision 3 and left-justified; a lone '-' is skipped.
              ++p;
              if (*p >= '0' && *p <= '9') {
                d.precision = precision_of(read_digits(p, 0));
                d.flags |= BTK_PF_LEFT;
              }
              st = kPrecisionGiven;
              continue;
            }
            if (c == '+') {
              // Read as the first digit of the number, which makes it negative.
              ++p;
              // '+' - '0' is -5, so ".+3" becomes -5 * 10 + 3 = -47, which precision_of turns into
              // -1: the directive behaves as if no precision had been given.
              d.precision = precision_of(read_digits(p, static_cast<std::uint32_t>('+' - '0')));
              st = kPrecisionGiven;
              continue;
            }
            return nullptr;  // '#' and ' ' are not consumed here
          default:
            return nullptr;
        }
      case kAfterStar:
        if (cls == kDigit) {
          value = read_digits(p, 0);
          st = kAfterStarNumber;
          continue;
        }
        if (cls == kModifier || cls == kConversion || cls == kPoint) {
          // A star without a number takes the next position. Only the request is noted; run
          // fetches it after the whole directive is parsed, width before precision before value.
          r.width_next = true;
          if (cls == kPoint) {
            ++p;
            d.precision = 0;
            st = kAfterPoint;
          } else {
            st = kWidthGiven;
          }
          continue;
        }
        return nullptr;
      case kAfterPointStar:
        if (cls == kDigit) {
          value = read_digits(p, 0);
          st = kAfterPointStarNumber;
          continue;
        }
        if (cls == kModifier || cls == kConversion) {
          r.prec_next = true;
          st = kPrecisionGiven;
          continue;
        }
        return nullptr;
      case kAfterStarNumber:
      case kAfterPointStarNumber:
        // Digits after a star are valid only as an argument number closed by '$', so "%*5d" is an
        // invalid directive.
        if (cls != kDollar || value < 1 || value > kMaxArgs) return nullptr;
        ++p;
        if (st == kAfterStarNumber) {
          r.width_n = value;
          st = kWidthGiven;
        } else {
          r.prec_n = value;
          st = kPrecisionGiven;
        }
        continue;
    }
  }
}

// ---- [convert] --------------------------------------------------------------

template <typename CharT>
struct digits_text {
  static constexpr const CharT* lower() {
    if constexpr (sizeof(CharT) == 1) return "0123456789abcdef";
    else return u"0123456789abcdef";
  }
  static constexpr const CharT* upper() {
    if constexpr (sizeof(CharT) == 1) return "0123456789ABCDEF";
    else return u"0123456789ABCDEF";
  }
};

constexpr char kNullText[] = "(null)";
constexpr char16_t kNullTextW[] = u"(null)";
// Size in units of the stack buffers for paths, wide text made native and floating values. The
// last two go to the heap when this is not enough; a path is cut.
constexpr int kConvBuffer = 512;

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of w, written backwards ending at end.
template <typename CharT>
[[gnu::always_inline]] inline CharT* decimal_digits(std::uint32_t w, CharT* end) {
  CharT* p = end;
  // Two digits per division, looked up as a pair: 12345 writes "45", then "23", and leaves 1 for
  // the single digit below. The last step tells one digit from two, so no leading zero appears and
  // 0 itself gives "0".
  while (w >= 100) {
    std::uint32_t r = w % 100;
    w /= 100;
    *--p = static_cast<CharT>(kPairs[2 * r + 1]);
    *--p = static_cast<CharT>(kPairs[2 * r]);
  }
  if (w >= 10) {
    *--p = static_cast<CharT>(kPairs[2 * w + 1]);
    *--p = static_cast<CharT>(kPairs[2 * w]);
  } else {
    *--p = static_cast<CharT>('0' + w);
  }
  return p;
}

// Digits of an integer conversion, written backwards ending at end.
template <typename CharT>
[[gnu::always_inline]] inline CharT* integer_digits(btk_pf_desc<CharT>& d, CharT* end) {
  std::uint64_t raw = d.arg->value.u;
  // A copy of the flags as the directive gave them. Changes below go to d.flags, which emit_inline
  // reads afterwards, so this must run before the layout.
  std::uint32_t f = d.flags;
  bool is_signed = (f & BTK_PF_SIGNED) != 0;
  std::uint64_t v;
  bool negative = false;
  // The argument was fetched at its promoted size; here it is cut to the size the modifier names.
  // With "%hhd" the value 200 becomes -56, with "%hhu" it stays 200.
  if (f & BTK_PF_SIZE8) {
    negative = is_signed && static_cast<std::int8_t>(raw) < 0;
    v = is_signed ? static_cast<std::uint64_t>(static_cast<std::int8_t>(raw)) : static_cast<std::uint8_t>(raw);
  } else if (f & BTK_PF_SIZE16) {
    negative = is_signed && static_cast<std::int16_t>(raw) < 0;
    v = is_signed ? static_cast<std::uint64_t>(static_cast<std::int16_t>(raw)) : static_cast<std::uint16_t>(raw);
  } else if (f & (BTK_PF_LONG | BTK_PF_SIZE64)) {
    negative = is_signed && static_cast<std::int64_t>(raw) < 0;
    v = raw;
  } else {
    negative = is_signed && static_cast<std::int32_t>(raw) < 0;
    v = is_signed ? static_cast<std::uint64_t>(static_cast<std::int32_t>(raw)) : static_cast<std::uint32_t>(raw);
  }
  if (negative) {
    d.sign = '-';
    // Negated as unsigned, so the smallest 64-bit value, which has no positive counterpart, still
    // comes out as 9223372036854775808 behind its sign.
    v = 0 - v;
  }
  d.min_digits = d.precision;
  // A given precision switches off '0' padding: "%05.2d" of 7 prints three blanks and "07".
  if (d.precision >= 0) d.flags &= ~BTK_PF_ZERO;

  CharT* p = end;
  bool nonzero = v != 0;
  // Zero with precision 0 has no digits at all, so "%.0d" of 0 prints only its padding. The one
  // exception is "%#.0o", which must still show a '0'.
  if (v == 0 && d.precision == 0) {
    if ((f & BTK_PF_ALT) && d.base == 8) *--p = '0';
    return p;
  }
  if (d.base == 10) {
    // Peels off pairs until the rest fits 32 bits: 5000000000 writes "00" and leaves 50000000. The
    // value was above 0xFFFFFFFF before the last division, so the rest is never 0 and
    // decimal_digits cannot add a stray leading zero.
    while (v > 0xFFFFFFFFu) {
      unsigned r = static_cast<unsigned>(v % 100);
      v /= 100;
      *--p = static_cast<CharT>(kPairs[2 * r + 1]);
      *--p = static_cast<CharT>(kPairs[2 * r]);
    }
    // The rest in 32-bit arithmetic, which divides faster.
    p = decimal_digits(static_cast<std::uint32_t>(v), p);
  } else if (d.base == 16) {
    const CharT* set = d.conv == 'X' ? digits_text<CharT>::upper() : digits_text<CharT>::lower();
    do {
      *--p = set[v & 15];
      v >>= 4;
    } while (v != 0);
    if ((f & BTK_PF_ALT) && nonzero) d.flags |= BTK_PF_PREFIX;
  } else {
    do {
      *--p = static_cast<CharT>('0' + (v & 7));
      v >>= 3;
    } while (v != 0);
    // The alternate octal form needs a leading zero, not a prefix, so it is added to the digits
    // and counts toward the precision: "%#.3o" of 8 prints "010", not "0010". A value of 0 already
    // starts with one.
    if ((f & BTK_PF_ALT) && *p != '0') *--p = '0';
  }
  return p;
}

// "%pf": a path with '/' and '|' written as '\', at most 511 bytes of whole
// characters.
int path_text(const char* src, char* out) {
  int n = 0;
  out[0] = 0;
  // A null path gives an empty text, unlike a null "%s", which prints "(null)".
  if (src == nullptr) return 0;
  while (*src != 0) {
    if (*src == '/' || *src == '|') {
      if (n + 1 > kConvBuffer - 1) break;
      out[n++] = '\\';
      ++src;
      continue;
    }
    // Multibyte characters are copied whole, so a later byte that happens to equal '/' or '|'
    // stays as it is. A byte that starts no valid character is copied singly, and the loop stops
    // before a character that would not fit in full.
    int len = rtlcall::mblen(src, 4);
    if (len < 1) len = 1;
    if (n + len > kConvBuffer - 1) break;
    for (int i = 0; i < len && src[i] != 0; ++i) out[n++] = src[i];
    src += len;
  }
  out[n] = 0;
  return n;
}

// The engine's state for one call.
template <typename Out>
struct engine {
  using CharT = typename Out::char_type;
  using desc = btk_pf_desc<CharT>;

  Out& out;
  arg_list* args;
  const char* who;
  const CharT* unwritten;  // literal text not yet written
  // Counts everything the format produces, including what a bounded buffer dropped. It is wider
  // than int so that run can see a total above INT_MAX instead of wrapping.
  long long count = 0;

  // Slots are set only up to arg_capacity / kBlock, so entry(i) is valid just for i <
  // arg_capacity. Growing adds blocks and never moves old ones, so the entry pointers kept in
  // waiting descriptors stay good.
  btk_pf_arg* arg_blocks[kMaxArgs / kBlock];
  btk_pf_arg arg_first[kBlock];
  int arg_size = 0;       // entries in the table
  int arg_capacity = kBlock;
  int fetched = 0;        // entries taken from the argument list
  int highest_ref = 0;    // highest argument number any directive named

  desc* wait_blocks[kMaxWaiting / kBlock];
  desc wait_first[kBlock];
  // Descriptors from wait_head up to wait_tail are parsed but not written. While the two are equal
  // nothing waits and a directive may be output at once.
  int wait_head = 0;
  int wait_tail = 0;
  int wait_capacity = kBlock;

  engine(Out& o, arg_list* a, const char* w, const CharT* fmt) : out(o), args(a), who(w), unwritten(fmt) {
    arg_blocks[0] = arg_first;
    wait_blocks[0] = wait_first;
  }

  btk_pf_arg& entry(int i) { return arg_blocks[i / kBlock][i % kBlock]; }
  desc& waiting(int i) { return wait_blocks[i / kBlock][i % kBlock]; }

  // Extends the table to n entries (capacity already there).
  void extend(int n) {
    // New entries get type 0, meaning not described yet. star_next and the final fetch in run read
    // that type, so a position must pass through here before its type is looked at.
    while (arg_size < n) {
      btk_pf_arg& e = entry(arg_size++);
      e.type = 0;
      e.fetched = 0;
      e.value.u = 0;
    }
  }

  void take_next(std::uint32_t type) {
    // The new entry is not cleared, because fetch sets value, type and kind. A type that an
    // earlier numbered directive noted for this position is overwritten.
    if (arg_size <= fetched) arg_size = fetched + 1;
    fetch(args, &entry(fetched), type);
    ++fetched;
  }

  // "*" or ".*" from the next position.
  int star_next() {
    extend(fetched + 1);
    btk_pf_arg& e = entry(fetched);
    // A nonzero type means an earlier directive named this very position. Signedness is left out
    // of the comparison; category and size must be those of a plain int.
    if (e.type != 0 && (e.type & (BTK_PF_CAT_MASK | kSizeBits)) != BTK_PF_CAT_INT)
      report(who, "incorrect type of argument for variable width or precision");
    take_next(kPlainInt);
    return static_cast<int>(static_cast<std::int32_t>(entry(fetched - 1).value.u));
  }

  // Width or precision from argument n: its value when fetched, else the
  // reference is kept and the entry typed as int.
  bool star_numbered(int n, int* value) {
    extend(n);
    btk_pf_arg& e = entry(n - 1);
    if (n <= fetched) {
      if ((e.type & (BTK_PF_CAT_MASK | kSizeBits)) != BTK_PF_CAT_INT)
        report(who, "incorrect type of argument for variable width or precision");
      *value = static_cast<int>(static_cast<std::int32_t>(e.value.u));
      return true;
    }
    // The type is noted because run may have to fetch this position at the end of the format
    // without any directive at hand. Returning false makes run store the index, which
    // output_waiting resolves.
    e.type = kPlainInt;
    return false;
  }

  void put_count(const CharT* p, std::size_t n) {
    out.put(p, n);
    count += static_cast<long long>(n);
  }

  void pad(CharT c, long n) {
    if (n > 0) out.pad(c, n);
  }

  // Lays out converted text with sign or prefix, padding and minimum digits.
  void emit(desc& d, const CharT* text, long len) { emit_inline(d, text, len); }
  [[gnu::always_inline]] void emit_inline(desc& d, const CharT* text, long len) {
    std::uint32_t f = d.flags;
    // For "%8.3d" of -5 the text is "5" and min_digits is 3, so body is 3 and total 4 with the
    // sign. That gives four blanks, '-', two zeros and "5". A min_digits of -1 or 0 leaves len in
    // charge, and pad ignores the negative counts that result.
    long body = len > d.min_digits ? len : d.min_digits;
    long total = body + (d.sign != 0 ? 1 : ((f & BTK_PF_PREFIX) ? 2 : 0));
    long width = d.width;
    if (!(f & (BTK_PF_LEFT | BTK_PF_ZERO))) pad(' ', width - total);
    if (d.sign != 0) {
      CharT s = static_cast<CharT>(d.sign);
      out.put(&s, 1);
    } else if (f & BTK_PF_PREFIX) {
      CharT pre[2] = {'0', static_cast<CharT>(d.conv)};
      out.put(pre, 2);
    }
    // Zeros for the width go after the sign or prefix, so "%05d" of -42 gives "-0042". '-'
    // overrides '0', and the blanks then follow the text.
    if ((f & BTK_PF_ZERO) && !(f & BTK_PF_LEFT)) pad('0', width - total);
    pad('0', d.min_digits - len);
    out.put(text, static_cast<std::size_t>(len));
    if (f & BTK_PF_LEFT) pad(' ', width - total);
    // The count grows by the full field even when a bounded buffer dropped part of it; the return
    // value and "%n" depend on that.
    count += total > width ? total : width;
  }

  bool plain_conversion(const CharT* p);
  void convert_string(desc& d);
  void convert_char(desc& d);
  void convert_float(desc& d);
  void convert(desc& d);
  void output_waiting();
  int run(const CharT* fmt);
};

// "%d", "%i", "%u", "%x", "%X" and narrow "%s" with nothing between the
// '%' and the conversion, while nothing waits: the output of the general
// path without its descriptor. False, with nothing done, for any other
// directive.
template <typename Out>
[[gnu::always_inline]] inline bool engine<Out>::plain_conversion(const CharT* p) {
  const CharT c = p[1];
  std::uint32_t type;
  switch (c) {
    case 'd':
    case 'i':
      type = BTK_PF_CAT_INT | BTK_PF_SIGNED;
      break;
    case 'u':
    case 'x':
    case 'X':
      type = BTK_PF_CAT_INT;
      break;
    case 's':
      // In the wide build "%s" takes narrow text that must be converted first, so it is left to
      // the general path. This has to return before anything is written or fetched.
      if constexpr (sizeof(CharT) != 1) return false;
      type = BTK_PF_CAT_STRING;
      break;
    default:
      return false;
  }
  put_count(unwritten, static_cast<std::size_t>(p - unwritten));
  unwritten = p + 2;
  // take_next moves fetched on, so the index of this argument is saved first.
  const int argno = fetched;
  take_next(type);
  if (fetched > highest_ref) highest_ref = fetched;
  btk_pf_arg& e = entry(argno);
  if (c == 's') {
    const void* ptr = pointer_of(&e);
    if (ptr != nullptr && !out.overlaps(ptr)) {
      const CharT* text = static_cast<const CharT*>(ptr);
      put_count(text, std::char_traits<CharT>::length(text));
      return true;
    }
    // A null text or the buffer itself: the general conversion reports it.
    desc d{};
    d.start = p;
    d.end = p + 2;
    d.conv = 's';
    d.argno = argno;
    d.highest = fetched;
    d.precision = -1;
    d.width_arg = -1;
    d.prec_arg = -1;
    d.flags = type;
    d.arg = &e;
    convert_string(d);
    return true;
  }
  std::uint32_t v = static_cast<std::uint32_t>(e.value.u);
  // Enough for 32-bit values: at most ten decimal digits and a sign, or eight hexadecimal digits.
  CharT buf[16];
  CharT* end = buf + 16;
  CharT* q;
  if (c == 'x' || c == 'X') {
    const CharT* set = c == 'X' ? digits_text<CharT>::upper() : digits_text<CharT>::lower();
    q = end;
    do {
      *--q = set[v & 15];
      v >>= 4;
    } while (v != 0);
  } else {
    const bool negative = c != 'u' && static_cast<std::int32_t>(v) < 0;
    if (negative) v = 0 - v;
    q = decimal_digits(v, end);
    if (negative) *--q = '-';
  }
  put_count(q, static_cast<std::size_t>(end - q));
  return true;
}

template <typename Out>
void engine<Out>::convert_char(desc& d) {
  d.sign = 0;
  std::uint32_t v = static_cast<std::uint32_t>(d.arg->value.u);
  CharT buf[4];
  int len = 0;
  if constexpr (sizeof(CharT) == 1) {
    if (d.flags & BTK_PF_LONG) {
      // One 16-bit unit may become several native bytes. If it cannot be converted nothing is
      // printed for it, but the padding to the width still is.
      len = rtlcall::wctomb(buf, static_cast<char16_t>(v));
      if (len < 0) len = 0;
    } else {
      buf[0] = static_cast<char>(v);
      // The length is explicit, so "%c" of 0 writes a zero character and counts it.
      len = 1;
    }
  } else {
    if (d.flags & BTK_PF_LONG) {
      buf[0] = static_cast<char16_t>(v);
      len = 1;
    } else {
      char16_t w = rtlcall::btowc(static_cast<unsigned char>(v));
      if (w != rtlcall::kWeof) {
        buf[0] = w;
        len = 1;
      }
    }
  }
  emit(d, buf, len);
}

template <typename Out>
void engine<Out>::convert_string(desc& d) {
  d.sign = 0;
  d.min_digits = 0;
  // Null either because the caller passed null or because the position was fetched as a number.
  const void* ptr = pointer_of(d.arg);
  if ((d.flags & kPathFlag) == 0 && ptr != nullptr && out.overlaps(ptr)) {
    if constexpr (sizeof(CharT) == 1)
      pfAbortLow("btk_vsnprintf: I/O buffers overlapping is not allowed", 1);
    else
      pfAbortLow("btk_vswprintf: I/O buffers overlapping is not allowed", 1);
    out.terminate_here();
  }
  // The replacement text ignores the precision: "%.3s" of null still prints all six characters.
  if (ptr == nullptr && (d.flags & kPathFlag) == 0) {
    if constexpr (sizeof(CharT) == 1)
      emit(d, kNullText, 6);
    else
      emit(d, kNullTextW, 6);
    return;
  }
  int prec = d.precision;
  char path[kConvBuffer];
  const char* narrow = nullptr;
  if (d.flags & kPathFlag) {
    path_text(static_cast<const char*>(ptr), path);
    narrow = path;
  } else if (!(d.flags & BTK_PF_LONG)) {
    // Without BTK_PF_LONG the text is narrow in both builds; "%S", "%ls" and "%ws" set it. If
    // narrow stays null, ptr is 16-bit text.
    narrow = static_cast<const char*>(ptr);
  }

  if constexpr (sizeof(CharT) == 1) {
    if (narrow != nullptr) {
      // With a precision the text need not be terminated, as strnlen looks at no more than prec
      // bytes.
      std::size_t len = prec >= 0 ? strnlen(narrow, static_cast<std::size_t>(prec)) : std::strlen(narrow);
      emit(d, narrow, static_cast<long>(len));
      return;
    }
    // Wide text as native text.
    const char16_t* wide = static_cast<const char16_t*>(ptr);
    char stack[kConvBuffer];
    char* text = stack;
    char* owned = nullptr;
    int used = 0;
    int status;
    // Without a precision the stack buffer is tried first and the heap is used only when it
    // overflows. With one, the buffer is given as prec + 1 bytes, which makes the precision a
    // limit on native bytes, not on 16-bit units; an overflow is then just the expected cut.
    if (prec < 0) {
      status = rtlcall::wide_to_native_buf(stack, kConvBuffer, &used, wide, -1);
      if (status == BTK_E_BUFFER_OVERFLOW) {
        status = rtlcall::wide_to_native_alloc(&owned, &used, wide, -1);
        text = owned;
      }
    } else if (prec >= kConvBuffer) {
      owned = static_cast<char*>(rtlcall::alloc(static_cast<std::size_t>(prec) + 1));
      text = owned;
      status = owned != nullptr ? rtlcall::wide_to_native_buf(owned, prec + 1, &used, wide, -1) : BTK_E_NO_MEMORY;
    } else {
      status = rtlcall::wide_to_native_buf(stack, prec + 1, &used, wide, -1);
    }
    // A text that cannot be converted prints as nothing; a cut one as far as it fitted.
    if (text == nullptr || (status != BTK_E_OK && status != BTK_E_BUFFER_OVERFLOW)) used = 0;
    emit(d, text, used);
    // owned is separate from text, which may point at the stack buffer. It is released only after
    // emit has written from it.
    rtlcall::free(owned);
  } else {
    if (narrow == nullptr) {
      const char16_t* wide = static_cast<const char16_t*>(ptr);
      std::size_t len = 0;
      while ((prec < 0 || len < static_cast<std::size_t>(prec)) && wide[len] != 0) ++len;
      emit(d, wide, static_cast<long>(len));
      return;
    }
    // Narrow text as wide text: count the units, then convert that many.
    std::ptrdiff_t units;
    if (prec < 0) {
      units = rtlcall::mbstowcs(nullptr, narrow, 0);
    } else {
      units = 0;
      const char* s = narrow;
      while (*s != 0) {
        // Measures character by character so that the precision, counted in 16-bit units, never
        // splits a surrogate pair. A 4-byte character needs two units: with precision 3 and two
        // such characters the second would make 4, so only the first is printed. An invalid
        // sequence before the limit gives -1 and prints nothing.
        int len = rtlcall::mbtowc(nullptr, s, 4);
        if (len <= 0) {
          units = len < 0 ? -1 : units;
          break;
        }
        std::ptrdiff_t add = len == 4 ? 2 : 1;
        if (units + add > prec) break;
        units += add;
        s += len;
      }
    }
    char16_t* text = nullptr;
    if (units > 0) {
      text = static_cast<char16_t*>(rtlcall::alloc((static_cast<std::size_t>(units) + 1) * sizeof(char16_t)));
      // Converts exactly the units counted above. Running out of memory or a different count turns
      // the text into an empty one, and the field is still padded.
      if (text == nullptr || rtlcall::mbstowcs(text, narrow, static_cast<std::size_t>(units)) != units) units = 0;
    } else {
      units = 0;
    }
    emit(d, text, static_cast<long>(units));
    rtlcall::free(text);
  }
}

template <typename Out>
void engine<Out>::convert_float(desc& d) {
  // The C defaults: 6 digits when none are given, and for 'g' a precision of 0 counts as 1.
  // min_digits is cleared because the precision here is part of the text and must not make
  // emit_inline add zeros in front.
  if (d.precision < 0) d.precision = 6;
  if (d.precision == 0 && (d.conv == 'g' || d.conv == 'G')) d.precision = 1;
  d.min_digits = 0;
  CharT stack[kConvBuffer];
  CharT* owned = nullptr;
  CharT* text = stack;
  // The room needed grows with the precision, so "%.2000f" cannot be assumed to fit the stack
  // buffer. If the allocation fails, the field is laid out with no digits.
  if (btk_format_double_room(d.precision) > kConvBuffer) {
    owned = static_cast<CharT*>(rtlcall::alloc(static_cast<std::size_t>(btk_format_double_room(d.precision)) * sizeof(CharT)));
    if (owned == nullptr) {
      emit(d, stack, 0);
      return;
    }
    text = owned;
  }
  int len;
  if constexpr (sizeof(CharT) == 1)
    len = btk_format_double(&d, &text, &btk_special_texts_narrow);
  else
    len = btk_format_double_w(&d, &text, &btk_special_texts_wide);
  // The formatter was given the address of text, so text is used as it stands after the call,
  // while owned keeps the address to free.
  emit_inline(d, text, len);
  rtlcall::free(owned);
}

template <typename Out>
[[gnu::always_inline]] inline void engine<Out>::convert(desc& d) {
  switch (d.flags & BTK_PF_CAT_MASK) {
    case BTK_PF_CAT_INT: {
      // The longest digits are octal: 22 for 64 bits and one more '0' for '#'. Zeros asked for by
      // a large precision do not go in here; emit_inline writes them.
      CharT buf[32];
      CharT* end = buf + 32;
      CharT* p = integer_digits(d, end);
      emit_inline(d, p, end - p);
      break;
    }
    case BTK_PF_CAT_STRING:
      convert_string(d);
      break;
    case BTK_PF_CAT_CHAR:
      convert_char(d);
      break;
    case BTK_PF_CAT_FLOAT:
      convert_float(d);
      break;
    case BTK_PF_CAT_PERCENT: {
      CharT pc = '%';
      emit_inline(d, &pc, 1);
      break;
    }
    default: {  // "%n"
      // The literal text before the directive is already counted when this runs, so "abc%n" stores
      // 3. The size bits choose the type written through the pointer, and a null pointer stores
      // nothing.
      void* target = const_cast<void*>(pointer_of(d.arg));
      if (target == nullptr) break;
      std::uint32_t f = d.flags;
      if (f & BTK_PF_SIZE8)
        *static_cast<signed char*>(target) = static_cast<signed char>(count);
      else if (f & BTK_PF_SIZE16)
        *static_cast<short*>(target) = static_cast<short>(count);
      else if (f & (BTK_PF_SIZE64 | BTK_PF_LONG))
        *static_cast<long long*>(target) = count;
      else
        *static_cast<int*>(target) = static_cast<int>(count);
      break;
    }
  }
}

// Outputs waiting descriptors in format order while their arguments are there.
template <typename Out>
void engine<Out>::output_waiting() {
  while (wait_head < wait_tail) {
    desc& d = waiting(wait_head);
    // Stops at the first descriptor that lacks an argument, even if later ones are ready, because
    // output must follow the format. highest covers the width, precision and value positions, so
    // past this test the entry reads below are all of fetched arguments.
    if (d.highest > fetched) return;
    int v;
    if (d.width_arg >= 0) {
      v = static_cast<int>(static_cast<std::int32_t>(entry(d.width_arg).value.u));
      set_width(d, v);
    }
    if (d.prec_arg >= 0) d.precision = precision_of(static_cast<int>(static_cast<std::int32_t>(entry(d.prec_arg).value.u)));
    put_count(unwritten, static_cast<std::size_t>(d.start - unwritten));
    unwritten = d.end;
    convert(d);
    ++wait_head;
  }
  // Empty again, so the indexes restart at 0 and the blocks already allocated are reused. Equal
  // indexes also reopen the direct path in run.
  wait_head = wait_tail = 0;
}

// ---- [engine] ---------------------------------------------------------------

template <typename Out>
int engine<Out>::run(const CharT* fmt) {
  const CharT* p = fmt;
  for (;;) {
    // Literal text up to the next '%'.
    for (;;) {
      CharT c = *p;
      if (c == '%' || c == 0) break;
      if constexpr (sizeof(CharT) == 1) {
        // Steps over whole multibyte characters, so their later bytes are not taken for '%'. A
        // byte that starts no valid character is passed through as literal text.
        if (static_cast<unsigned char>(c) >= 0x80) {
          int len = rtlcall::mbtowc(nullptr, p, 4);
          if (len < 1) {
            report(who, "invalid multibyte character sequence");
            len = 1;
          }
          p += len;
          continue;
        }
      }
      ++p;
    }
    if (*p == 0) break;
    // Anything waiting must be written first, and take_next needs a free entry. With a full table
    // the general path below runs and enlarges it.
    if (wait_head == wait_tail && fetched < arg_capacity && plain_conversion(p)) {
      p += 2;
      continue;
    }

    desc d;
    d.start = p;
    d.conv = 0;
    d.sign = 0;
    d.argno = -1;
    d.highest = 0;
    d.width = 0;
    d.precision = -1;
    d.width_arg = -1;
    d.prec_arg = -1;
    d.min_digits = 0;
    d.base = 0;
    d.flags = 0;
    d.arg = nullptr;

    directive_refs refs{};
    const CharT* end;
    // Handled ahead of the directive machine, which knows no class for '%' and would reject it. It
    // takes no argument, and a "%5%" is therefore invalid.
    if (p[1] == '%') {
      end = p + 2;
      d.conv = '%';
      d.flags = BTK_PF_CAT_PERCENT;
      d.end = end;
    } else {
      end = parse_directive(p + 1, d, refs, who);
    }

    // The usual case: no argument numbers, no stars, nothing waiting. The
    // directive takes the next position and is output at once.
    bool plain = end != nullptr && (refs.arg_n | refs.width_n | refs.prec_n) == 0 && !refs.width_next &&
                 !refs.prec_next && wait_head == wait_tail && fetched < arg_capacity;
    if (plain) {
      if ((d.flags & BTK_PF_CAT_MASK) != BTK_PF_CAT_PERCENT) {
        d.argno = fetched;
        take_next(d.flags);
        d.arg = &entry(d.argno);
        d.highest = fetched;
        if (fetched > highest_ref) highest_ref = fetched;
      }
      put_count(unwritten, static_cast<std::size_t>(d.start - unwritten));
      unwritten = d.end;
      convert(d);
      p = end;
      continue;
    }

    // Room in the argument table for what the directive names.
    int need = fetched + (refs.width_next ? 1 : 0) + (refs.prec_next ? 1 : 0) + (end != nullptr ? 1 : 0);
    if (refs.arg_n > need) need = refs.arg_n;
    if (refs.width_n > need) need = refs.width_n;
    if (refs.prec_n > need) need = refs.prec_n;
    if (need > kMaxArgs) end = nullptr;  // beyond the limits of one call
    while (arg_capacity < need && arg_capacity < kMaxArgs) {
      // The block must come from this function's own frame: alloca memory is gone when the
      // function that called it returns, and the entries are needed until the end of run. With 8
      // arguments fetched, one more "%d" makes need 9 and adds one block.
      arg_blocks[arg_capacity / kBlock] = static_cast<btk_pf_arg*>(alloca(sizeof(btk_pf_arg) * kBlock));
      arg_capacity += kBlock;
    }

    // Width and precision from the next positions are taken at once.
    if (refs.width_next && fetched < kMaxArgs) {
      int w = star_next();
      if (end != nullptr) set_width(d, w);
    }
    if (refs.prec_next && fetched < kMaxArgs) {
      int v = star_next();
      if (end != nullptr) d.precision = precision_of(v);
    }

    if (end == nullptr) {
      report(who, "invalid format directive");
      // What is waiting goes out as far as its arguments allow; the rest of
      // the format, from the last conversion written on, does not.
      output_waiting();
      // An invalid directive ends the call with the count so far, limited to INT_MAX, and not with
      // -1.
      return static_cast<int>(count < INT_MAX ? count : INT_MAX);
    }

    if (refs.width_n != 0) {
      if (refs.width_n > highest_ref) highest_ref = refs.width_n;
      if (refs.width_n > d.highest) d.highest = refs.width_n;
      int v;
      // A position already fetched gives its value now. Otherwise the 0-based index is kept in the
      // descriptor, and d.highest holds the directive back until that position has been read.
      if (star_numbered(refs.width_n, &v))
        set_width(d, v);
      else
        d.width_arg = refs.width_n - 1;
    }
    if (refs.prec_n != 0) {
      if (refs.prec_n > highest_ref) highest_ref = refs.prec_n;
      if (refs.prec_n > d.highest) d.highest = refs.prec_n;
      int v;
      if (star_numbered(refs.prec_n, &v))
        d.precision = precision_of(v);
      else
        d.prec_arg = refs.prec_n - 1;
    }

    // The conversion's own argument.
    if ((d.flags & BTK_PF_CAT_MASK) != BTK_PF_CAT_PERCENT) {
      // A number that names exactly the next position can be fetched right away with a known type,
      // so "%1$d %2$d" never waits. A lower number reuses a fetched value; a higher one only notes
      // its type for the fetch to come.
      if (refs.arg_n == 0 || refs.arg_n - 1 == fetched) {
        d.argno = fetched;
        take_next(d.flags);
      } else {
        d.argno = refs.arg_n - 1;
        extend(refs.arg_n);
        btk_pf_arg& e = entry(d.argno);
        if (d.argno < fetched) {
          if ((e.type & BTK_PF_CAT_MASK) != (d.flags & BTK_PF_CAT_MASK)) report(who, "redefinition of specifier");
        } else {
          e.type = d.flags;
        }
      }
      d.arg = &entry(d.argno);
      if (d.argno + 1 > d.highest) d.highest = d.argno + 1;
      if (d.highest > highest_ref) highest_ref = d.highest;
    }
    p = end;

    // Without positional arguments nothing ever waits: output at once.
    if (wait_head == wait_tail && d.highest <= fetched) {
      put_count(unwritten, static_cast<std::size_t>(d.start - unwritten));
      unwritten = d.end;
      convert(d);
      continue;
    }
    if (wait_tail == kMaxWaiting) {
      report(who, "invalid format directive");
      output_waiting();
      return static_cast<int>(count < INT_MAX ? count : INT_MAX);
    }
    if (wait_tail == wait_capacity) {
      wait_blocks[wait_capacity / kBlock] = static_cast<desc*>(alloca(sizeof(desc) * kBlock));
      wait_capacity += kBlock;
    }
    // Once something waits, all that follows joins the queue, even "%%" and directives whose
    // arguments are there, to keep the output in order. The copy stays valid because d.arg points
    // into table blocks that do not move.
    waiting(wait_tail++) = d;
    if (waiting(wait_head).highest <= fetched) output_waiting();
  }

  // End of the format: take what the waiting directives still need.
  if (wait_head < wait_tail) {
    // For "%2$d %1$d" the first directive notes position 2 and waits, and the second fetches
    // position 1 but must queue behind it. Here position 2 is fetched as the int noted for it, and
    // both go out in format order. Positions that no directive named have type 0 and are read as
    // an int, since a va_list cannot skip.
    extend(highest_ref);
    while (fetched < highest_ref) {
      btk_pf_arg& e = entry(fetched);
      fetch(args, &e, e.type);
      ++fetched;
    }
    output_waiting();
  }
  put_count(unwritten, static_cast<std::size_t>(p - unwritten));
  // The output has been written by now; only the return value cannot express its length.
  if (count > INT_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  return static_cast<int>(count);
}

// ---- scratch buffer of the wide-format entries ------------------------------

struct scratch_buffer {
  char* text = nullptr;
  std::size_t capacity = 0;
  ~scratch_buffer() { rtlcall::free(text); }
};

// One buffer per thread, grown as needed and freed when the thread ends. A text returned from it
// lasts until the same thread converts the next one.
thread_local scratch_buffer t_scratch;

}  // namespace

// ---- [entries] --------------------------------------------------------------

void pfAbortLow(const char* message, int force) {
  // A nonzero force aborts in any mode, as for overlapping buffers; otherwise strict mode decides.
  if (force != 0 || strict_mode())
    rtlcall::abort(message, "pfAbortLow", "divaduz/rtlcore/srcwrappers/btkprintf", 1828);
}

namespace {

// The builds over an argument list that the caller has started.
int stream_low(void* ctx, const btk_sink_ops* ops, const char* format, arg_list* args) {
  if (ops == nullptr || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  sink_out out{ctx, ops};
  engine<sink_out> e(out, args, "btk_printf_stream_low", format);
  int n = e.run(format);
  // Called once after every run, also when run returned -1, but not when the arguments were
  // refused above.
  ops->finish(ctx);
  return n;
}

int bounded_narrow(char* buffer, std::size_t size, const char* format, arg_list* args) {
  // A null buffer is accepted with size 0, which lets a caller measure: nothing is stored and the
  // full length is returned.
  if ((buffer == nullptr && size != 0) || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  buffer_out<char> out{buffer, buffer, size != 0 ? size - 1 : 0};
  engine<buffer_out<char>> e(out, args, "btk_vsnprintf", format);
  int n = e.run(format);
  // out.pos is at most buffer + size - 1, so the terminator fits. For size 4 and "hello" the
  // buffer holds "hel" and the result is 5, so a result of size or more means the text was cut.
  if (buffer != nullptr && size != 0) *out.pos = 0;
  return n;
}

int bounded_wide(char16_t* buffer, std::size_t size, const char16_t* format, arg_list* args) {
  // A null buffer or a size of 0 writes nothing, as in the narrow build.
  if ((buffer == nullptr && size != 0) || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  buffer_out<char16_t> out{buffer, buffer, size != 0 ? size - 1 : 0};
  engine<buffer_out<char16_t>> e(out, args, "btk_vswprintf", format);
  int n = e.run(format);
  if (buffer != nullptr && size != 0) *out.pos = 0;
  return n;
}

}  // namespace

int btk_printf_stream_low(void* ctx, const btk_sink_ops* ops, const char* format, va_list args) {
  arg_list a;
  // The engine reads from a copy, so the caller's list is not advanced. va_copy needs its va_end
  // in the same function, which is why the body is a separate call.
  va_copy(a.ap, args);
  int n = stream_low(ctx, ops, format, &a);
  va_end(a.ap);
  return n;
}

int btk_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
  arg_list a;
  va_copy(a.ap, args);
  int n = bounded_narrow(buffer, size, format, &a);
  va_end(a.ap);
  return n;
}

int btk_vswprintf(char16_t* buffer, std::size_t size, const char16_t* format, va_list args) {
  arg_list a;
  va_copy(a.ap, args);
  int n = bounded_wide(buffer, size, format, &a);
  va_end(a.ap);
  return n;
}

// The variadic entries start their list where the engine reads it.
int btk_snprintf(char* buffer, std::size_t size, const char* format, ...) {
  arg_list a;
  va_start(a.ap, format);
  int n = bounded_narrow(buffer, size, format, &a);
  va_end(a.ap);
  return n;
}

int btk_sprintf(char* buffer, const char* format, ...) {
  arg_list a;
  va_start(a.ap, format);
  // The largest size_t stands for no limit, so the caller's buffer has to hold the whole text and
  // its terminator.
  int n = bounded_narrow(buffer, static_cast<std::size_t>(-1), format, &a);
  va_end(a.ap);
  return n;
}

int btk_vsprintf(char* buffer, const char* format, va_list args) {
  return btk_vsnprintf(buffer, static_cast<std::size_t>(-1), format, args);
}

int btk_swprintf(char16_t* buffer, const char16_t* format, ...) {
  arg_list a;
  va_start(a.ap, format);
  int n = bounded_wide(buffer, static_cast<std::size_t>(-1), format, &a);
  va_end(a.ap);
  return n;
}

int btk_vfprintf(FILE* stream, const char* format, va_list args) {
  btk_stream_buffer sb{stream, nullptr, nullptr, nullptr};
  return btk_printf_stream_low(&sb, &btk_stream_sink, format, args);
}

int btk_vprintf(const char* format, va_list args) { return btk_vfprintf(btk_stdout(), format, args); }

int btk_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vfprintf(btk_stdout(), format, args);
  va_end(args);
  return n;
}

int btk_vfwprintf(FILE* stream, const char16_t* format, va_list args) {
  // The format becomes native text and runs through the narrow engine, so "%s" still means narrow
  // and "%ls" wide arguments. If the conversion returns null, for a null format or lack of memory,
  // the narrow entry fails with EINVAL.
  return btk_vfprintf(stream, btk_wide_to_native_scratch(format), args);
}

char* btk_wide_to_native_scratch(const char16_t* text) {
  if (text == nullptr) return nullptr;
  std::size_t len = 0;
  while (text[len] != 0) ++len;
  // Four native bytes for each 16-bit unit and one for the terminator: 10 units ask for 41 bytes.
  // It is never 0, so the first call on a thread always allocates.
  std::size_t need = 4 * len + 1;
  scratch_buffer& s = t_scratch;
  if (need > s.capacity) {
    char* grown = static_cast<char*>(rtlcall::realloc(s.text, need));
    if (grown == nullptr) return nullptr;
    // Text and capacity change only after the allocation succeeded, so on failure the buffer still
    // owns its old block.
    s.text = grown;
    s.capacity = need;
  }
  // Text that cannot be converted becomes an empty string, not null, so a caller can tell it from
  // lack of memory.
  if (rtlcall::wcstombs(s.text, text, need) < 0) s.text[0] = 0;
  return s.text;
}
