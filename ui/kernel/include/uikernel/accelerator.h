// Accelerator texts: the wide texts of the Accelerator attribute, "Ctrl+"
// (or "ctrl+", "Ctrl-", "ctrl-") followed by the key's letter, and the key
// word they stand for (modifier bits << 24 | key code << 16).
#pragma once

/// 0 when text is a prefix and one ASCII letter, six characters in all;
/// else -1 (also for a null text).
int _ui_krn_accelerator_text_valid(const char16_t* text);
/// -1 when no prefix begins text; otherwise stores the character after the
/// prefix (0 for a bare prefix) and answers 0.
int _ui_krn_accelerator_text_char(const char16_t* text, char16_t* out);
/// Ctrl with the upper-cased character as key code, or 0 without a prefix.
int _ui_krn_accelerator_key_from_text(const char16_t* text);
