// The key table of the message catalogs: open addressing over {key, message}
// pairs. Keys match loosely (letters and digits only, without regard to
// case), so a caller's key need not repeat the catalog's spacing or
// punctuation; the hash looks at the same characters.
#include <cstdint>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/msg.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "intl/conv.h"
#include "msg_internal.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"

namespace {

msg_slot* g_slots = nullptr;
int g_size = 0;
// Set by any successful resize, even to size 0, so a lookup can tell a table that was never made
// from an empty one.
bool g_created = false;
// Longest probe accepted before msg_getplace tries to grow the table; it rises by one with each
// growth there.
int g_probe_limit = 8;

// Results of the decorating run modes, shared by all threads under the
// message mutex.
WCHAR g_key_result[MSG_KEY_RESULT_CHARS];
// Holds the answer of msg_find_by_narrow_key until the next call that converts a message.
char g_narrow_result[780];

using trl_comment_fn = void (*)(const WCHAR* text);
bool g_key_trail_looked_up = false;
trl_comment_fn g_trail_comment = nullptr;

struct KeyClassRow {
  int letter;
  const char* tag;
};
// Row 0 is the fallback of msg_class_tag for a key without a marker or with a letter not listed,
// so it must stay first.
constexpr KeyClassRow kKeyClasses[] = {{-1, "U:"}, {'P', "P:"}, {'I', "I:"}, {'W', "W:"}, {'E', "E:"},
                                 {'C', "C:"}, {'D', "D:"}, {'L', "L:"}, {'Q', "Q:"}};

bool alnum(WCHAR c) { return btk_iswalnum(static_cast<btk_wint>(c)) != 0; }
bool digit(WCHAR c) { return c >= u'0' && c <= u'9'; }

WCHAR lowered(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

// The test of the third character means that "%C" alone is no marker, and without_marker never
// steps past the terminator.
bool has_marker(const WCHAR* key) { return key[0] == u'%' && key[1] == u'C' && key[2] != 0; }
const WCHAR* without_marker(const WCHAR* key) { return has_marker(key) ? key + 3 : key; }

// Skips '%' and a digit after it, in matching.
const WCHAR* skip_conversion(const WCHAR* p) {
  ++p;
  if (digit(*p)) ++p;
  return p;
}

bool rest_has_alnum(const WCHAR* p) {
  for (; *p != 0; ++p)
    if (alnum(*p)) return true;
  return false;
}

int slot_of(const WCHAR* key) {
  return g_size > 0 ? static_cast<int>(msg_key_hash(key) % static_cast<unsigned>(g_size)) : 0;
}

// Old pairs go back in old slot order, each from its hash onward.
void replace_all(msg_slot* old_slots, int old_size) {
  for (int i = 0; i < old_size; ++i) {
    if (old_slots[i].key == nullptr) continue;
    int s = slot_of(without_marker(old_slots[i].key));
    while (g_slots[s].key != nullptr) s = (s + 1) % g_size;
    g_slots[s] = old_slots[i];
  }
}

// Echo of a found entry into the trail: a prefix and at most 245 characters.
void trail_echo(const char* prefix, const WCHAR* text) {
  // Both prefixes in use have 11 characters: 11 + 245 + 1 for the terminator fills the 257
  // exactly. A longer prefix needs a larger line.
  WCHAR line[257];
  size_t n = 0;
  for (; prefix[n] != '\0'; ++n) line[n] = static_cast<WCHAR>(prefix[n]);
  msg_wcopy(line + n, text, 245);
  g_trail_comment(line);
}

// Returns the message itself, or g_key_result in the three decorating modes. The buffer is
// overwritten by the next decorated lookup, so callers hold the message mutex until they have used
// or copied the text.
const WCHAR* decorate(const WCHAR* key, const WCHAR* message, int msg_class) {
  if (run_mode_is(744)) {
    int limit = MSG_KEY_RESULT_CHARS;
    int current = msg_current_buffer_size();
    if (current >= 0 && current < limit) limit = current;
    msg_pseudo_translate(g_key_result, message, limit);
    return g_key_result;
  }
  if (run_mode_is(43)) {
    std::u16string text = u"hash-based_";
    text += message;
    msg_wcopy(g_key_result, text.c_str(), MSG_KEY_RESULT_CHARS - 1);
    return g_key_result;
  }
  if (run_mode_is(6742571)) {
    (void)key;
    const char* tag = msg_class_tag(msg_class);
    WCHAR* out = g_key_result;
    for (; *tag != '\0'; ++tag) *out++ = static_cast<WCHAR>(*tag);
    // A tag of 2 characters and 260 of the message end at index 262, the last element of the
    // buffer.
    msg_wcopy(out, message, 260);
    g_key_result[262] = 0;
    return g_key_result;
  }
  return message;
}

}  // namespace

// The weight m grows with each letter or digit, so the order of characters matters. "Ab" gives 97
// * 18 + 98 * 25 = 4196, and "a-B" gives the same. The sum wraps in 32 bits.
unsigned msg_key_hash(const WCHAR* key) {
  uint32_t h = 0;
  uint32_t m = 11;
  for (const WCHAR* p = without_marker(key); *p != 0; ++p) {
    if (*p == u'%') {
      // A conversion, with or without its argument digit, adds nothing.
      if (p[1] == 0) break;
      ++p;
      // The loop's own step also passes the character reached here, so the letter of "%0d" is not
      // hashed. The test for the terminator keeps that step inside the string when the key ends in
      // "%0".
      if (digit(*p) && p[1] != 0) ++p;
      continue;
    }
    if (alnum(*p)) {
      m += 7;
      h += lowered(*p) * m;
    }
  }
  return h;
}

// Walks both keys at once, each side skipping its conversions and punctuation, until a letter or
// digit stands on both. "File not found." matches "file NOT-found". The letter after a conversion
// digit is compared, so "Size %0d" and "Size %0s" differ although their hashes are equal.
int msg_keys_match(const WCHAR* stored, const WCHAR* wanted) {
  const WCHAR* a = without_marker(stored);
  const WCHAR* b = wanted;
  bool compared = false;
  for (;;) {
    if (*a == u'%') {
      a = skip_conversion(a);
      continue;
    }
    if (*b == u'%') {
      b = skip_conversion(b);
      continue;
    }
    if (*a != 0 && !alnum(*a)) {
      ++a;
      continue;
    }
    if (*b != 0 && !alnum(*b)) {
      ++b;
      continue;
    }
    if (*a == 0 || *b == 0) break;
    compared = true;
    if (*a != *b && lowered(*a) != lowered(*b)) return 0;
    ++a;
    ++b;
  }
  // One key has ended. "Open" and "Open file" part here, since letters remain in the second.
  if (rest_has_alnum(a) || rest_has_alnum(b)) return 0;
  if (compared) return 1;
  // Keys without a letter or digit would all look alike, so they must be identical. The + 1 takes
  // in the terminator, which keeps ".." from matching "...".
  return std::char_traits<char16_t>::compare(without_marker(stored), wanted,
                                             msg_wlen(without_marker(stored)) + 1) == 0;
}

const char* msg_class_tag(int msg_class) {
  constexpr int rows = sizeof kKeyClasses / sizeof kKeyClasses[0];
  for (int i = rows - 1; i >= 1; --i)
    if (kKeyClasses[i].letter == msg_class) return kKeyClasses[i].tag;
  return kKeyClasses[0].tag;
}

int msg_hash_size() { return g_size; }

// The texts the slots point at belong to the loaders (msg_forget_catalogs).
void msg_key_table_forget() {
  freemem(g_slots);
  g_slots = nullptr;
  g_size = 0;
  g_created = false;
  g_probe_limit = 8;
  g_key_result[0] = 0;
  g_narrow_result[0] = '\0';
  g_key_trail_looked_up = false;
  g_trail_comment = nullptr;
}

// The pointer is valid until the next msg_hash_resize, which frees the array.
msg_slot* msg_direct_slot(int slot) { return &g_slots[slot]; }

// Returns 0 for a negative size or when memory runs out, and the old table then stays in use.
// After success, slot pointers obtained earlier are invalid.
int msg_hash_resize(int size) {
  if (size < 0) return 0;
  // Every old pair needs a slot, and probing needs one empty slot.
  int pairs = 0;
  for (int i = 0; i < g_size; ++i)
    if (g_slots[i].key != nullptr) ++pairs;
  // Asked for 4 slots with 10 pairs stored, the table gets 11.
  if (pairs > 0 && size <= pairs) size = pairs + 1;
  auto* fresh = static_cast<msg_slot*>(getmem_null(sizeof(msg_slot) * (size > 0 ? size : 1)));
  if (fresh == nullptr) return 0;
  std::memset(fresh, 0, sizeof(msg_slot) * (size > 0 ? size : 1));
  msg_slot* old_slots = g_slots;
  const int old_size = g_size;
  // The new table goes in before the pairs are moved, because replace_all and slot_of work on
  // g_slots and g_size.
  g_slots = fresh;
  g_size = size;
  g_created = true;
  if (old_slots != nullptr) {
    if (size > 0) replace_all(old_slots, old_size);
    freemem(old_slots);
  }
  return 1;
}

// Returns an empty slot for the caller to fill, or null when there is no table or it cannot grow.
// A duplicate is reported, except in the quiet run mode, and still gets a slot of its own.
msg_slot* msg_getplace(const WCHAR* file, const WCHAR* key, int line) {
  if (g_size <= 0) return nullptr;
  const msg_state& st = msg_globals();
  const WCHAR* bare = without_marker(key);
  int slot = slot_of(bare);
  int probes = 0;
  while (g_slots[slot].key != nullptr) {
    if (msg_keys_match(g_slots[slot].key, bare) && !run_mode_is_none()) {
      stdio_redirect_printf("Duplicate message: '%ws'\n", key);
      msg_errlog_append("\nDuplicate Message: on line %d in file %ws\n  %ws\n", line, file, key);
    }
    slot = (slot + 1) % g_size;
    ++probes;
    // A full table must grow too, or the probe would never end.
    const int64_t wanted = (static_cast<int64_t>(st.source_lines) / 4 + st.string_count) * 2;
    if ((probes >= g_probe_limit && g_size < wanted) ||
        probes >= g_size) {
      int grown = static_cast<int>(g_size * 1.618033);
      // A size of 1 times 1.618033 is cut back to 1, so this step makes it 2. From 100 the product
      // gives 161.
      if (grown <= g_size) grown = g_size + 1;
      if (!msg_hash_resize(grown)) return nullptr;
      ++g_probe_limit;
      // The pairs have moved and the modulus has changed, so the search starts again from the
      // key's new slot.
      slot = slot_of(bare);
      probes = 0;
    }
  }
  return &g_slots[slot];
}

// The class is set to -1 before anything can fail, so the caller finds a defined value whatever
// happens. A non-zero report asks for a missing key to be recorded.
const WCHAR* msg_find_by_key(const WCHAR* key, int* msg_class, int report) {
  if (!g_key_trail_looked_up) {
    g_key_trail_looked_up = true;
    if (zel_is_bound("trl_comment_ws"))
      g_trail_comment = reinterpret_cast<trl_comment_fn>(zel_call("trl_comment_ws"));
  }
  if (msg_class != nullptr) *msg_class = -1;
  if (key == nullptr) return nullptr;
  if (!g_created) {
    stdio_redirect_printf("Message DB wasn't loaded.\nMessage not found : %ws\n", key);
    stdio_redirect_printf("Please check text tree.\n");
    msg_errlog_append("\nMessage DB wasn't loaded.\nMessage Not Found:\n  %ws\n", key);
    if (run_mode_is_regression()) raise_noncontinuable();
    return nullptr;
  }
  const msg_slot* found = nullptr;
  if (g_size > 0) {
    int slot = slot_of(without_marker(key));
    // The table always keeps empty slots, but a full one must not loop.
    for (int n = 0; n < g_size && g_slots[slot].key != nullptr; ++n) {
      if (msg_keys_match(g_slots[slot].key, key)) {
        found = &g_slots[slot];
        break;
      }
      slot = (slot + 1) % g_size;
    }
  }
  if (found == nullptr) {
    if (report != 0 && !run_mode_is_none()) {
      report_missing_trans_entry(key, u"hash-based message lookup");
      msg_errlog_append("Message '%ws' not found.\n", key);
    }
    return nullptr;
  }
  if (msg_globals().db_to_trail && g_trail_comment != nullptr) {
    trail_echo("MSG_DB KEY ", found->key);
    trail_echo("MSG_DB MSG ", found->message);
  }
  // The class is the marker's letter itself, such as 'P', or -1 for a key stored without a marker.
  const int letter = has_marker(found->key) ? found->key[2] : -1;
  if (msg_class != nullptr) *msg_class = letter;
  return decorate(found->key, found->message, letter);
}

const char* msg_find_by_narrow_key(const char* key) {
  if (key == nullptr) return nullptr;
  WCHAR wide[MSG_STR_LEN];
  int status = btk_unicode_enabled() ? btk_native_to_wide(wide, MSG_STR_LEN, nullptr, key, -1)
                                     : btk_legacy_native_to_wide(wide, MSG_STR_LEN, nullptr, key, -1);
  if (status != 0) return nullptr;
  // No report is asked for, because the 'S' conversion falls back to its argument when this
  // returns null.
  const WCHAR* message = msg_find_by_key(wide, nullptr, 0);
  if (message == nullptr) return nullptr;
  if (!btk_unicode_enabled())
    return btk_legacy_wide_to_native(g_narrow_result, sizeof g_narrow_result, nullptr, message, -1) ==
                   0
               ? g_narrow_result
               : nullptr;
  // A long message is cut at a whole character.
  int used = 0;
  // One byte is withheld from the conversion for the terminator written at the end.
  status = btk_wide_to_native_flags(g_narrow_result, sizeof g_narrow_result - 1, &used, message, -1,
                                    BTK_CONV_NO_TERMINATOR);
  if (status != 0 && status != 68) return nullptr;
  if (used < 0) used = 0;
  if (used > static_cast<int>(sizeof g_narrow_result) - 1) used = sizeof g_narrow_result - 1;
  // Goes back over continuation bytes to the last lead byte. If 779 bytes end in E2 82, start
  // becomes 778 and 2 bytes are present of the 3 needed, so the text is cut to 777.
  int start = used;
  while (start > 0 && (static_cast<unsigned char>(g_narrow_result[start - 1]) & 0xC0) == 0x80) --start;
  if (start > 0 &&
      used - (start - 1) < plat::utf8_sequence_length(static_cast<unsigned char>(g_narrow_result[start - 1])))
    used = start - 1;
  g_narrow_result[used] = '\0';
  return g_narrow_result;
}
