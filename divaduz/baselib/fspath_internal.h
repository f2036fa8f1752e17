// Private to the base library's path code.
#pragma once

/// One native character at p: its wide units (one, or a pair beyond the
/// 16-bit range) and the bytes it takes; -1 when it does not decode.
int btk_path_decode_char(const char* p, char16_t units[2], int* count);
