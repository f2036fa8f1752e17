// Accelerator texts and their key words.
#include "uikernel/accelerator.h"

namespace {

// Recognises accelerator texts made of a Ctrl prefix and one character, and turns them into key
// words. The three functions share one prefix test, and only the validity check insists on a
// single ASCII letter after it.
constexpr int kPrefixLength = 5;
constexpr const char16_t* kPrefixes[] = {u"ctrl-", u"Ctrl-", u"ctrl+", u"Ctrl+"};
constexpr int kCtrlKeyWordBits = 0x200;  // Ctrl (2) above the key code byte

bool has_prefix(const char16_t* text) {
  if (text == nullptr) return false;
  for (const char16_t* prefix : kPrefixes) {
    // A shorter text stops the comparison at its terminator, so nothing beyond its end is read.
    int i = 0;
    while (i < kPrefixLength && text[i] == prefix[i]) ++i;
    if (i == kPrefixLength) return true;
  }
  return false;
}

// The C locale's classification: ASCII letters only.
bool is_alpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t to_upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

}  // namespace

int _ui_krn_accelerator_text_valid(const char16_t* text) {
  if (!has_prefix(text)) return -1;
  return is_alpha(text[kPrefixLength]) && text[kPrefixLength + 1] == 0 ? 0 : -1;
}

int _ui_krn_accelerator_text_char(const char16_t* text, char16_t* out) {
  if (!has_prefix(text)) return -1;
  if (out != nullptr) *out = text[kPrefixLength];
  return 0;
}

// Gives 0 without a prefix. For "Ctrl+c", c becomes C (0x43), with the Ctrl bits 0x243, and
// shifted 0x2430000. The character is not validated here.
int _ui_krn_accelerator_key_from_text(const char16_t* text) {
  char16_t c = 0;
  if (_ui_krn_accelerator_text_char(text, &c) != 0) return 0;
  return ((to_upper(c) & 0xFF) | kCtrlKeyWordBits) << 16;
}
