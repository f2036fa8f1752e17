// Length modifiers of the printing and scanning engines.
#pragma once

#include <cstdint>

#include "rtlcore/numconv.h"

namespace pfmod {

constexpr std::uint32_t kString = BTK_PF_CAT_STRING;
constexpr std::uint32_t kChar = BTK_PF_CAT_CHAR;
constexpr std::uint32_t kInt = BTK_PF_CAT_INT;
constexpr std::uint32_t kFloat = BTK_PF_CAT_FLOAT;
constexpr std::uint32_t kStore = BTK_PF_CAT_STORE;
constexpr std::uint32_t kAny = kString | kChar | kInt | kFloat | kStore;

/// Reads the length modifier at p (p is left behind it) and returns its size
/// bits with the categories it may be combined with in the top byte.
template <typename CharT>
std::uint32_t parse(const CharT*& p) {
  CharT c = *p++;
  switch (c) {
    case 'h':
      if (*p == 'h') {
        ++p;
        return BTK_PF_SIZE8 | kInt;
      }
      return BTK_PF_SIZE16 | kInt;
    case 'l':
      if (*p == 'l') {
        ++p;
        return BTK_PF_SIZE64 | kInt | kFloat | kStore;
      }
      return BTK_PF_LONG | kAny;
    case 'L':
      return BTK_PF_SIZE64 | kInt | kFloat | kStore;
    case 'j':
      return BTK_PF_SIZE64 | kInt;
    case 'z':
    case 't':
      return BTK_PF_LONG | kInt;
    case 'w':
      return BTK_PF_LONG | kString | kChar;
    case 'I':
      if (p[0] == '8') {
        ++p;
        return BTK_PF_SIZE8 | kInt;
      }
      if (p[0] == '1' || p[0] == '3' || p[0] == '6') {
        CharT second = p[0] == '1' ? '6' : (p[0] == '3' ? '2' : '4');
        if (p[1] == second) {
          std::uint32_t bits = p[0] == '1' ? BTK_PF_SIZE16 : (p[0] == '6' ? BTK_PF_SIZE64 : 0u);
          p += 2;
          return bits | kInt;
        }
        // "I1" or "I3" alone: both characters go, no size.
        if (p[0] != '6') ++p;
      }
      return kInt;
    case 'N':
    case 'P': {
      std::uint32_t bits = c == 'N' ? BTK_PF_MOD_N : BTK_PF_MOD_P;
      if (*p == 'l' || *p == 'w') {
        ++p;
        bits |= BTK_PF_LONG;
      }
      return bits | kString;
    }
    default:  // 'U'
      if (p[0] == '1' || p[0] == '3') {
        CharT second = p[0] == '1' ? '6' : '2';
        if (p[1] == second) {
          std::uint32_t bits = p[0] == '1' ? BTK_PF_MOD_U16 : BTK_PF_MOD_U32;
          p += 2;
          return bits | kString | kChar;
        }
        ++p;
        return kInt;
      }
      if (p[0] == 'l' || p[0] == 'w') {
        ++p;
        return BTK_PF_MOD_U16 | kString | kChar;
      }
      if (p[0] == '8') ++p;
      return BTK_PF_MOD_U8 | kString;
  }
}

/// Whether c begins a length modifier.
template <typename CharT>
constexpr bool starts(CharT c) {
  switch (c) {
    case 'I':
    case 'L':
    case 'N':
    case 'P':
    case 'U':
    case 'h':
    case 'j':
    case 'l':
    case 't':
    case 'w':
    case 'z':
      return true;
    default:
      return false;
  }
}

}  // namespace pfmod
