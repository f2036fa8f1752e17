// UTF-8 <-> UTF-16 for the W functions of platform/ (no ICU needed).
#pragma once

#include <string>
#include <string_view>

#include "plat/types.h"

namespace plat {

/// Decodes UTF-8 into UTF-16. Each ill-formed part (the longest valid prefix
/// of a broken sequence, or a single bad byte) becomes one U+FFFD, and the
/// result is false. No other normalisation is done.
bool utf8_to_utf16(std::string_view in, std::u16string& out);
/// Encodes UTF-16 as UTF-8. A lone surrogate becomes U+FFFD and the result is false.
bool utf16_to_utf8(std::u16string_view in, std::string& out);
/// Lossy conveniences of the two above.
std::u16string to_utf16(std::string_view in);
std::string to_utf8(std::u16string_view in);
/// Names of files, programs and arguments are bytes, not always UTF-8. These
/// two carry them through UTF-16 without loss: each byte of an ill-formed
/// part becomes the lone surrogate U+DC00 + byte (U+DC80-U+DCFF), which
/// turns back into that byte; all else converts as above. name_to_bytes is
/// false (and writes U+FFFD) for any other lone surrogate.
std::u16string name_to_utf16(std::string_view bytes);
bool name_to_bytes(std::u16string_view wide, std::string& out);
/// Length of a null-terminated wide text in units; 0 for null.
size_t wide_length(LPCWSTR s);

}  // namespace plat
