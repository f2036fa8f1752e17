// Unicode code tables, the safe encoding, the florin setting, the text
// switches and the label splitter.
#include "ctwcfun/unitables.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ctw_internal.h"
#include "ctwcfun/lang.h"
#include "ctwcfun/oldconv.h"
#include "ctwcfun/services.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"

namespace {

// The 64 digits of the safe encoding; a character's position is its value, so '-' is 0, 'A' is 11
// and 'z' is 63. Reordering them would change the meaning of text already encoded. SetUpTables
// derives the reverse table from this string.
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof kAlphabet == 65);
// Neither '=' nor '%' is a digit of the alphabet, so the markers cannot be mistaken for encoded
// data.
constexpr WCHAR kBegin[] = u"=%%%";
constexpr WCHAR kEnd[] = u"%=";
// Valid indexes run from 0 to 65534. 0xFFFF has no entry, so code that takes any unit has to test
// against this bound first.
constexpr int kTableSize = 65535;
constexpr int kDumpModeA = 8642633;
constexpr int kDumpModeB = 288642633;

struct Pair {
  WCHAR wide;
  WCHAR unicode;
};

// Indexed by Unicode unit; 0 means that the locale has no character for it.
WCHAR* g_uni2wc = nullptr;  // kTableSize entries
// Sorted by wide, with each wide value once, because find_pair searches it by halves. g_pairs is
// the number in use.
Pair* g_wc2uni = nullptr;
int g_pairs = 0;
// Indexed by ASCII code; gives the digit value, or 0xFFFF for characters outside the alphabet.
uint16_t* g_safe2uni = nullptr;  // 128 entries
// The wide character that native byte 0xA4 gives, settled by SetUpTables. It is the key under
// which the florin pair is found again.
WCHAR g_florin = 0xA4;
int g_display_florin = 1;
int g_switches[4] = {1, 1, 1, 1};
int g_split_mode = 0;

// Two particular run modes switch on the listings and conversion messages in this part of the
// layer.
bool dump_mode() {
  const int m = ctw_run_mode();
  return m == kDumpModeA || m == kDumpModeB;
}

// A text shorter than the mark fails at its own terminator, so nothing beyond it is read.
bool starts(const WCHAR* s, const WCHAR* mark) {
  for (; *mark != 0; ++s, ++mark)
    if (*s != *mark) return false;
  return true;
}

Pair* find_pair(WCHAR wide) {
  Pair* end = g_wc2uni + g_pairs;
  Pair* p = std::lower_bound(g_wc2uni, end, wide,
                             [](const Pair& a, WCHAR w) { return a.wide < w; });
  return p != end && p->wide == wide ? p : nullptr;
}

void ensure_tables() {
  // Runs when even one table is missing. SetUpTables then reports a reverse or digit table that is
  // already there and builds the rest.
  if (g_uni2wc == nullptr || g_wc2uni == nullptr || g_safe2uni == nullptr) SetUpTables();
}

// The wide character that one native byte gives, or 0.
WCHAR table_wide_of_byte(unsigned char b) {
  char s[2] = {static_cast<char>(b), 0};
  WCHAR w[4] = {};
  // A byte that gives no character, or more than one, counts as having none.
  if (str_to_wstr(w, s) == nullptr || w[0] == 0 || w[1] != 0) return 0;
  return w[0];
}

void dump_tables() {
  ctw_message("\n\tFILLED UNICODE->WCHAR_T TABLE\n");
  for (int u = 1; u < kTableSize; ++u)
    if (g_uni2wc[u] != 0) ctw_message("0x%x -> 0x%x\n", u, g_uni2wc[u]);
  ctw_message("\n\tWCHAR_T->UNICODE TABLE\n");
  for (int i = 0; i < g_pairs; ++i)
    ctw_message("0x%x -> 0x%x\n", g_wc2uni[i].wide, g_wc2uni[i].unicode);
  // Round trips of the C library's and the layer's own conversions.
  for (int v = 1; v < kTableSize; ++v) {
    char mb[8] = {};
    WCHAR back = 0;
    // The multibyte form must be read back in full, consuming the same number of bytes, and give
    // the value it came from.
    const int n = btk_wctomb(mb, static_cast<WCHAR>(v));
    const int ok1 = n > 0 && btk_mbtowc(&back, mb, static_cast<size_t>(n)) == n && back == v;
    WCHAR w[2] = {static_cast<WCHAR>(v), 0};
    char s[8] = {};
    WCHAR wb[8] = {};
    const int ok2 = btk_wcstombs(s, w, sizeof s) != static_cast<size_t>(-1) &&
                    btk_mbstowcs(wb, s, 8) == 1 && wb[0] == v;
    const int ok3 = wstr_to_str(s, w) != nullptr && str_to_wstr(wb, s) != nullptr && wb[0] == v &&
                    wb[1] == 0;
    // Only values that fail at least one of the three round trips are listed, each with the
    // outcome of all three.
    if (!ok1 || !ok2 || !ok3) ctw_message("0x%x: wctomb %d wcstombs %d own %d\n", v, ok1, ok2, ok3);
  }
}

}  // namespace

// ---- tables -----------------------------------------------------------------

void SetUpTables() {
  // This table comes first because the reverse one below is derived from it.
  if (g_uni2wc == nullptr) {
    lang_current();
    // Only characters that survive the round trip are written below; the others, and entry 0,
    // count on getmem handing out zeroed memory.
    g_uni2wc = static_cast<WCHAR*>(getmem(kTableSize * sizeof(WCHAR)));
    if (g_uni2wc == nullptr) return;
    for (int v = 1; v < kTableSize; ++v) {
      WCHAR w[2] = {static_cast<WCHAR>(v), 0};
      char native[16];
      WCHAR back[16];
      if (wstr_to_str(native, w) == nullptr || native[0] == 0) continue;
      if (str_to_wstr(back, native) == nullptr) continue;
      if (back[0] == v && back[1] == 0) g_uni2wc[v] = static_cast<WCHAR>(v);
    }
  }
  if (g_wc2uni != nullptr) {
    ctw_err_crash("SetUpTables", "wchr2uni_tbl already allocated!");
  } else {
    int count = 0;
    for (int u = 1; u < kTableSize; ++u)
      if (g_uni2wc[u] != 0) ++count;
    // One pair more than the entries counted, for the florin, which may not be among them.
    g_wc2uni = static_cast<Pair*>(getmem((static_cast<size_t>(count) + 1) * sizeof(Pair)));
    if (g_wc2uni == nullptr) return;
    WCHAR florin = table_wide_of_byte(0xA4);
    if (florin == 0) {
      ctw_err_crash("SetUpTables", "no wchar_t for florin (%x); using default", 0xA4);
      florin = 0xA4;
    }
    g_florin = florin;
    g_pairs = 0;
    // The florin is skipped here and added once after the loop, because its Unicode side depends
    // on the setting and a second pair with the same key would make the lookup ambiguous.
    for (int u = 1; u < kTableSize; ++u)
      if (g_uni2wc[u] != 0 && g_uni2wc[u] != florin) g_wc2uni[g_pairs++] = {g_uni2wc[u], static_cast<WCHAR>(u)};
    g_wc2uni[g_pairs++] = {florin, static_cast<WCHAR>(g_display_florin ? 0xA4 : 0x20AC)};
    // Needed by find_pair, since the florin was appended out of order.
    std::sort(g_wc2uni, g_wc2uni + g_pairs, [](const Pair& a, const Pair& b) { return a.wide < b.wide; });
  }
  if (g_safe2uni != nullptr) {
    ctw_err_crash("SetUpTables", "safe2uni already allocated!");
  } else {
    g_safe2uni = static_cast<uint16_t*>(getmem(128 * sizeof(uint16_t)));
    if (g_safe2uni == nullptr) return;
    // Everything is invalid until the alphabet fills in its 64 characters. 0xFFFF lies above any
    // digit limit, so the decoder's range tests catch it.
    for (int i = 0; i < 128; ++i) g_safe2uni[i] = 0xFFFF;
    for (int i = 0; i < 64; ++i) {
      const unsigned char c = static_cast<unsigned char>(kAlphabet[i]);
      if (c > 127) {
        ctw_err_crash("SetUpTables", "array index %d exceeds maximum value %d", c, 127);
        continue;
      }
      g_safe2uni[c] = static_cast<uint16_t>(i);
    }
  }
  // Last, because the listing reads both code tables.
  if (dump_mode()) dump_tables();
}

WCHAR unicode_to_wchar(WCHAR unicode) {
  ensure_tables();
  // 0 stands for "no character" and also answers 0xFFFF or a table that could not be allocated.
  return g_uni2wc != nullptr && unicode < kTableSize ? g_uni2wc[unicode] : WCHAR{0};
}

WCHAR wchar_to_unicode(WCHAR wide) {
  ensure_tables();
  const Pair* p = g_wc2uni != nullptr ? find_pair(wide) : nullptr;
  return p != nullptr ? p->unicode : WCHAR{0};
}

int unicode_read_code_rows(const int (*rows)[3], int count, int unicode_col, int native_col,
                           int jis, int* failed) {
  ensure_tables();
  int read = 0, bad = 0;
  // Both columns are indexes into rows of three. A call refused here reports no failed rows, so a
  // return of 0 with failed at 0 does not mean that the rows were tried.
  if (rows == nullptr || g_uni2wc == nullptr || unicode_col < 0 || unicode_col > 2 ||
      native_col < 0 || native_col > 2) {
    if (failed != nullptr) *failed = 0;
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const int uni = rows[i][unicode_col];
    unsigned code = static_cast<unsigned>(rows[i][native_col]);
    if (uni <= 0 || uni >= kTableSize) {
      ++bad;
      continue;
    }
    // Sets the high bit of both bytes, so 0x3021 becomes 0xB0A1. Codes up to 0xFF stay as they
    // are.
    if (jis != 0 && code > 0xFF) code = jis_pack_cs1(code);  // EUC-JP bytes
    char bytes[3] = {};
    int n = 0;
    // High byte first: 0x4142 becomes the bytes 41 42, while 0x41 is one byte.
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    WCHAR w = 0;
    // The locale must take all the bytes as one character. A lead byte that it reads as a
    // character of its own, as for 0x4142 in English, makes the row fail.
    if (btk_mbtowc(&w, bytes, static_cast<size_t>(n)) != n || w == 0) {
      ++bad;
      continue;
    }
    // A row replaces what SetUpTables found, and a later row for the same character replaces an
    // earlier one. Only the Unicode-to-wide table is written.
    WCHAR& entry = g_uni2wc[uni];
    if (entry != 0 && entry != w && dump_mode())
      ctw_message("UNICODE: for 0x%x value 0x%x overwrites by 0x%x\n", uni, entry, w);
    entry = w;
    ++read;
  }
  if (dump_mode()) ctw_message("\t [Read %d codes, Failed %d codes]\n", read, bad);
  if (failed != nullptr) *failed = bad;
  return read;
}

int unicode_parse_chinese_tw_tbl(const int (*rows)[3], int count) {
  int failed = 0;
  int read = 0;
  for (int i = 0; i < count; ++i) {
    int one_failed = 0;
    // One row per call, so that the report can name the row that failed. Unicode is in column 0
    // and the native code in column 1.
    read += unicode_read_code_rows(rows + i, 1, 0, 1, 0, &one_failed);
    if (one_failed != 0) {
      ++failed;
      ctw_err_crash("unicode_parse_chinese_tw_tbl", "Unable to convert char-#[%d] [%X] \n", i,
                    rows[i][1]);
    }
  }
  return read;
}

// ---- florin, switches -------------------------------------------------------

int set__display_florin(int flag) {
  g_display_florin = flag != 0 ? 1 : 0;
  if (g_wc2uni != nullptr) {
    // An existing table is patched in place. Only the Unicode side of the pair changes, so the
    // sort order holds; a table built later takes the flag from g_display_florin.
    Pair* p = find_pair(g_florin);
    if (p == nullptr)
      ctw_err_crash("set__display_florin", "could not find wchar_t %x in existing table", g_florin);
    else
      p->unicode = static_cast<WCHAR>(g_display_florin ? 0xA4 : 0x20AC);
  }
  return g_display_florin;
}
int get__display_florin() { return g_display_florin; }

namespace {
// Shared by the setters below; returning the old value lets a caller put it back afterwards.
int swap_in(int* slot, int value) {
  int previous = *slot;
  *slot = value;
  return previous;
}
}  // namespace

int set_text_switch_1(int value) { return swap_in(&g_switches[0], value); }
int get_text_switch_1() { return g_switches[0]; }
int set_text_switch_2(int value) { return swap_in(&g_switches[1], value); }
int get_text_switch_2() { return g_switches[1]; }
int set_text_switch_3(int value) { return swap_in(&g_switches[2], value); }
int get_text_switch_3() { return g_switches[2]; }
int set_text_switch_4(int value) { return swap_in(&g_switches[3], value); }
int get_text_switch_4() { return g_switches[3]; }
int set_text_split_mode(int mode) { return swap_in(&g_split_mode, mode); }
int get_text_split_mode() { return g_split_mode; }

// ---- conversions ------------------------------------------------------------

int ZelUnicodeToWstr_cast(const WCHAR* unicode, int in_len, WCHAR* out, int out_size) {
  if (unicode == nullptr || out == nullptr) return -1;
  int n = 0;
  while (n < in_len && n < out_size && unicode[n] != 0) {
    out[n] = unicode[n];
    ++n;
  }
  if (n < out_size) out[n] = 0;
  return n;
}

int ZelWstrToUnicode_cast(const WCHAR* wide, WCHAR* out, int out_size) {
  if (wide == nullptr || out == nullptr) return -1;
  int n = 0;
  // The size is tested before the unit is read, so input without a terminator is read for at most
  // out_size units.
  while (n < out_size && wide[n] != 0) {
    out[n] = wide[n];
    ++n;
  }
  if (n < out_size) out[n] = 0;
  return n;
}

// There is no output size: the caller must provide in_len + 1 units, or the text length plus one
// if that is shorter.
int ZelUnicodeToWstr(int in_len, const WCHAR* unicode, WCHAR* out) {
  const char* name = "ZelUnicodeToWstr";
  if (unicode == nullptr) return ctw_err_crash(name, "illegal NULL input"), -1;
  if (out == nullptr) return ctw_err_crash(name, "illegal NULL output"), -1;
  if (in_len < 0) return ctw_err_crash(name, "illegal in_len"), -1;
  // Both modes copy: the units are the same in Unicode mode, and the legacy
  // caller asks for a plain copy.
  int n = 0;
  while (n < in_len && unicode[n] != 0) {
    out[n] = unicode[n];
    ++n;
  }
  out[n] = 0;
  return n;
}

int ZelWstrToUnicode_force(const WCHAR* wide, WCHAR* out) {
  const char* name = "ZelWstrToUnicode_force";
  if (wide == nullptr) return ctw_err_crash(name, "illegal NULL input"), -1;
  if (out == nullptr) return ctw_err_crash(name, "illegal NULL output"), -1;
  // The tables are needed only to learn g_florin, and only when it is to become the euro;
  // otherwise this is a plain copy.
  if (g_wc2uni == nullptr && g_display_florin == 0) ensure_tables();  // the florin character
  int n = 0;
  for (; wide[n] != 0; ++n)
    out[n] = g_display_florin == 0 && wide[n] == g_florin ? WCHAR{0x20AC} : wide[n];
  out[n] = 0;
  return n;
}

// Decodes plain and encoded stretches in one pass, with in_safe telling which kind p is in.
// Returns the number of units stored, not the number needed, so a short buffer shows only as a
// shorter result: "abcdef" into 5 units gives 4.
int ZelsafeWstrToSizedUnicode_low(const WCHAR* wide, int safe_allowed, WCHAR* out, int out_size) {
  const char* name = "ZelsafeWstrToSizedUnicode_low";
  if (wide == nullptr) return ctw_err_crash(name, "illegal NULL input"), -1;
  if (out == nullptr) return ctw_err_crash(name, "illegal NULL output"), -1;
  ensure_tables();
  if (g_wc2uni == nullptr || g_safe2uni == nullptr) return -1;
  int count = 0;
  // One unit always stays for the terminator.
  auto put = [&](WCHAR u) {
    if (count + 1 < out_size) out[count++] = u;
  };
  bool in_safe = false;
  const WCHAR* p = wide;
  while (*p != 0) {
    // Tested before the digits, so that a second begin marker inside an encoded stretch is noticed
    // and ends the conversion.
    if (starts(p, kBegin)) {
      if (in_safe) {
        ctw_err_crash(name, "BEGIN_SAFEMODE_MARK found in '%ws' while in safemode", wide);
        break;
      }
      // Reported only; the stretch is still decoded.
      if (!safe_allowed)
        ctw_err_crash(name, "BEGIN_SAFEMODE_MARK found in allegedly unencoded widestring '%ws'", wide);
      // The length of kBegin, as the 2 further down is that of kEnd; they have to change together.
      p += 4;
      if (*p == 0) ctw_err_crash(name, "no input after begin-encoding marker");
      in_safe = true;
      continue;
    }
    if (in_safe) {
      // Looked for only between groups of three digits, and before the next group is read.
      if (starts(p, kEnd)) {
        in_safe = false;
        p += 2;
        continue;
      }
      unsigned digits[3] = {};
      bool stop = false;
      for (int k = 0; k < 3 && !stop; ++k) {
        const WCHAR c = p[k];
        // The loop condition already rules out a zero at p[0]. Stopping at a later one keeps the
        // next step from reading past the terminator.
        if (k > 0 && c == 0) {
          ctw_err_crash(name, k == 1 ? "input too short (1)" : "input too short(2)");
          stop = true;
          break;
        }
        if (c > 127) {
          ctw_err_crash(name, k == 0 ? "invalid input(0): %d" : k == 1 ? "invalid input(1): %d" : "invalid input(2): %d", c);
          digits[k] = 0xFFFF;
        } else {
          digits[k] = g_safe2uni[c];
        }
        // The first digit carries six bits, the other two five each, so their values must stay
        // below 32.
        if (k > 0 && digits[k] >= 32) {
          ctw_err_crash(name, "invalid input(1a): %d", static_cast<int>(digits[k]));
          stop = true;
        }
      }
      // Leaves the outer loop with in_safe still set, so the report about encoded mode follows the
      // one just made.
      if (stop) break;
      if (digits[0] >= 64) digits[0] = 0;  // reported above as invalid input(0)
      // Puts the bits back together: I, G and C are 19, 17 and 13, and 19*1024 + 17*32 + 13 is
      // 20013, or 0x4e2d. The largest digits, 63, 31 and 31, give 65535, so the sum always fits
      // one unit.
      put(static_cast<WCHAR>(digits[0] * 1024 + digits[1] * 32 + digits[2]));
      p += 3;
      continue;
    }
    const Pair* pair = find_pair(*p);
    if (pair == nullptr) {
      if (dump_mode()) ctw_message("no Unicode for wchar 0x%x", *p);
      // An unknown character ends the conversion. The zero stored for it counts in the returned
      // length if it fits.
      put(0);
      break;
    }
    put(pair->unicode);
    ++p;
  }
  if (out_size > 0) out[count < out_size ? count : out_size - 1] = 0;
  if (in_safe) ctw_err_crash(name, "string ended in encoded mode");
  return count;
}

// Copies what the locale knows and writes the rest as three digits per unit, between markers.
// Returns the length needed without the terminator, even if less was stored, so a result of
// out_size or more means that the text was cut.
int ZelsafeUnicodeToSizedWstr_low(const WCHAR* unicode, int in_count, int safe_allowed,
                                  WCHAR* out, int out_size) {
  const char* name = "ZelsafeUnicodeToSizedWstr_low";
  if (unicode == nullptr) return ctw_err_crash(name, "illegal NULL input"), -1;
  if (out == nullptr) return ctw_err_crash(name, "illegal NULL output"), -1;
  ensure_tables();
  if (g_uni2wc == nullptr) return -1;
  int count = 0;
  auto put = [&](WCHAR w) {
    // Stores only while a unit remains for the terminator but always counts. One encoded character
    // needs 4 + 3 + 2 = 9 units; with out_size 5 the first four are stored and 9 is returned.
    if (count + 1 < out_size) out[count] = w;
    ++count;
  };
  auto put_text = [&](const WCHAR* s) {
    for (; *s != 0; ++s) put(*s);
  };
  bool open = false;
  for (int i = 0; i < in_count; ++i) {
    const WCHAR u = unicode[i];
    // 0xFFFF has no table entry and must not be looked up. It is encoded like any unknown
    // character, as zUU.
    const WCHAR w = u == 0 || u >= kTableSize ? WCHAR{0} : g_uni2wc[u];
    // The input is counted, so a zero unit does not end it: it is copied as a zero and also closes
    // an open encoded stretch.
    if (u == 0 || w != 0) {
      if (open) put_text(kEnd);
      open = false;
      put(w);
      continue;
    }
    if (!safe_allowed) {
      ctw_err_crash(name, "received out-of-locale Unicode %x", u);
      break;
    }
    // One begin marker serves a whole run of unknown characters; the end marker is written before
    // the next plain one or after the loop.
    if (!open) put_text(kBegin);
    open = true;
    // Splits the 16 bits into 6, 5 and 5. For 0x4e2d that is 19, 17 and 13, written IGC.
    put(static_cast<WCHAR>(kAlphabet[(u >> 10) & 63]));
    put(static_cast<WCHAR>(kAlphabet[(u >> 5) & 31]));
    put(static_cast<WCHAR>(kAlphabet[u & 31]));
    if (dump_mode()) ctw_message("UNICODE -- unknown symbol 0x%x\n", u);
  }
  if (open) put_text(kEnd);
  // Goes behind the text, or into the last unit when the text was cut; put never fills that one.
  if (out_size > 0) out[count + 1 < out_size ? count : out_size - 1] = 0;
  return count;
}

// The two modes differ for the caller. Unicode mode returns the units copied and leaves a full
// buffer unterminated, while the safe encoding terminates whenever out_size is positive and
// returns the length needed.
int ZelUnicodeToSizedWstr(const WCHAR* unicode, int in_count, WCHAR* out, int out_size) {
  if (ctw_unicode_mode()) return ZelUnicodeToWstr_cast(unicode, in_count, out, out_size);
  return ZelsafeUnicodeToSizedWstr_low(unicode, in_count, 1, out, out_size);
}

int ZelWstrToSizedUnicode(const WCHAR* wide, WCHAR* out, int out_size) {
  if (ctw_unicode_mode()) return ZelWstrToUnicode_cast(wide, out, out_size);
  return ZelsafeWstrToSizedUnicode_low(wide, 1, out, out_size);
}

int ZelWstrToUnicode(const WCHAR* wide, WCHAR* out) {
  // The size is practically no limit, so in either mode the caller must provide room for the whole
  // text and its terminator.
  if (ctw_unicode_mode()) return ZelWstrToUnicode_cast(wide, out, 0x7FFFFFFF);
  return ZelWstrToUnicode_force(wide, out);
}

// ---- label splitter ---------------------------------------------------------

char* label_text_split(const char* text) {
  if (text == nullptr) return nullptr;
  const int mode = g_split_mode;
  const size_t n = std::strlen(text);
  // Enough in every mode, as removing escapes only shortens the text.
  char* copy = static_cast<char*>(getmem(n + 1));
  if (copy == nullptr) return nullptr;
  // The one mode that leaves escapes untouched. Unknown modes also keep the whole text but go
  // through the unescaping below.
  if (mode == 3) {
    std::memcpy(copy, text, n + 1);
    return copy;
  }
  // Escaped quotes become ordinary; remember the last unescaped one.
  size_t len = 0;
  // A position in copy, not in text: each escape removed before it shifts the two apart. In
  // it\'s'x the quote is at 5 in text but at 4 in copy. -1 means none was found.
  long last_quote = -1;
  for (size_t i = 0; i < n; ++i) {
    // For the last character, text[i + 1] is the terminator, so looking ahead stays inside the
    // string.
    if (text[i] == '\\' && text[i + 1] == '\'') {
      copy[len++] = '\'';
      ++i;
      continue;
    }
    if (text[i] == '\'') last_quote = static_cast<long>(len);
    copy[len++] = text[i];
  }
  copy[len] = 0;
  // Points into copy, which is why copy is freed only after the result has been made.
  const char* kept = copy;
  if (mode == 0) {
    if (last_quote >= 0) copy[last_quote] = 0;
  } else if (mode == 1 || mode == 2) {
    // Without a quote, mode 1 keeps the whole text and mode 2 gives up.
    if (last_quote >= 0) {
      kept = copy + last_quote + 1;
      while (*kept == ' ' || *kept == '\t') ++kept;
    } else if (mode == 2) {
      freemem(copy);
      return nullptr;
    }
  }
  // Blanks are skipped here only to see whether a bar comes first. If none does, the result is
  // copied from kept with its leading blanks.
  const char* q = kept;
  while (*q == ' ' || *q == '\t') ++q;
  char* result;
  if (*q == '|') {
    // The text between '|' and the next unescaped '|'.
    std::string_view rest(q + 1);
    result = static_cast<char*>(getmem(rest.size() + 1));
    size_t o = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '|') {
        result[o++] = '|';
        ++i;
        continue;
      }
      if (rest[i] == '|') break;
      result[o++] = rest[i];
    }
    if (result != nullptr) result[o] = 0;
  } else {
    result = static_cast<char*>(getmem(std::strlen(kept) + 1));
    if (result != nullptr) std::strcpy(result, kept);
  }
  freemem(copy);
  return result;
}

// ---- code-set helpers -------------------------------------------------------

int pua_symbol_code(WCHAR c) {
  // Limits both the block and the low byte, then moves the code down by 0x40: 0xF041 gives 0xF001.
  // 0 means that the character is no such symbol.
  if (c >= 0xF000 && c <= 0xF8FF && (c & 0xFF) >= 0x40 && (c & 0xFF) <= 0xFC) return c - 0x40;
  return 0;
}

// The two high bits of the packed value choose the code set and so the length, 1 to 3 bytes; the
// caller should have room for 3. 0 is returned only for a null buffer.
int euc_encode_wchar(unsigned char* out, unsigned packed) {
  if (out == nullptr) return 0;
  const bool b15 = (packed & 0x8000) != 0;
  const bool b7 = (packed & 0x80) != 0;
  if (b15 && b7) {
    out[0] = static_cast<unsigned char>(packed >> 8);
    out[1] = static_cast<unsigned char>(packed);
    return 2;
  }
  // Only the low byte has its high bit set: 0x00B1 is written as 8E B1.
  if (b7) {
    out[0] = 0x8E;
    out[1] = static_cast<unsigned char>(packed);
    return 2;
  }
  if (b15) {
    out[0] = 0x8F;
    out[1] = static_cast<unsigned char>(packed >> 8);
    // Packing left this bit clear to mark the code set, and the byte needs it back: 0xB021 is
    // written as 8F B0 A1.
    out[2] = static_cast<unsigned char>(packed | 0x80);
    return 3;
  }
  out[0] = static_cast<unsigned char>(packed & 0x7F);
  return 1;
}

// Both packers leave single bytes alone. For longer codes the bits they set are what
// euc_encode_wchar tests: 0x3021 becomes 0xB0A1 here and 0xB021 in the next one.
unsigned jis_pack_cs1(unsigned code) { return code < 256 ? code : code | 0x8080; }
unsigned jis_pack_cs3(unsigned code) { return code < 256 ? code : code | 0x8000; }
