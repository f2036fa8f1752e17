// The UTF-8 case-context iterator that ICU's full case mapping calls back,
// and byte-order marks.
#include <unicode/utf8.h>

#include <cstddef>
#include <cstring>

#include "intl/utf8.h"

static_assert(offsetof(btk_case_context, dir) == sizeof(void*) + 5 * sizeof(int32_t),
              "the case context keeps ICU's layout");

int32_t btk_utf8_iterator_next(void* context, int8_t dir) {
  auto* c = static_cast<btk_case_context*>(context);
  if (dir < 0) {
    c->index = c->cp_start;
    c->dir = dir;
  } else if (dir > 0) {
    c->index = c->cp_limit;
    c->dir = dir;
  } else {
    dir = c->dir;
  }
  const uint8_t* s = static_cast<const uint8_t*>(c->p);
  UChar32 cp;
  if (dir < 0) {
    if (c->index <= c->start) return -1;
    const uint8_t b = s[c->index - 1];
    if (b < 0x80) {
      --c->index;
      return b;
    }
    if (b >= 0xC0) {  // a lead byte cannot end a character
      --c->index;
      return -1;
    }
    U8_PREV(s, c->start, c->index, cp);
    return cp < 0 ? -1 : cp;
  }
  if (c->index >= c->limit) return -1;
  const int32_t i = c->index;
  const uint8_t b = s[i];
  if (b < 0x80) {
    ++c->index;
    return b;
  }
  // The common two- and three-byte characters directly.
  if (b >= 0xC2 && b <= 0xDF && i + 1 < c->limit && (s[i + 1] & 0xC0) == 0x80) {
    c->index = i + 2;
    return ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
  }
  if (b >= 0xE1 && b <= 0xEC && i + 2 < c->limit && (s[i + 1] & 0xC0) == 0x80 &&
      (s[i + 2] & 0xC0) == 0x80) {
    c->index = i + 3;
    return ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
  }
  if (b >= 0xC0 && b <= 0xFD) {
    U8_NEXT(s, c->index, c->limit, cp);
    return cp < 0 ? -1 : cp;
  }
  ++c->index;
  return -1;
}

int btk_bom_detect(int* type, const void* bytes, int len) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  int t = 0, n = 0;
  if (b != nullptr && len >= 2) {
    if (len >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      t = BTK_BOM_UTF8, n = 3;
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
      t = BTK_BOM_UTF16BE, n = 2;
    } else if (b[0] == 0xFF && b[1] == 0xFE) {
      if (len >= 4 && b[2] == 0 && b[3] == 0)
        t = BTK_BOM_UTF32LE, n = 4;
      else
        t = BTK_BOM_UTF16LE, n = 2;
    } else if (len >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
      t = BTK_BOM_UTF32BE, n = 4;
    }
  }
  if (type) *type = t;
  return n;
}

int btk_bom_write(void* buf, int capacity, int type) {
  static const uint8_t marks[5][4] = {
      {0xEF, 0xBB, 0xBF}, {0xFF, 0xFE}, {0xFE, 0xFF}, {0xFF, 0xFE, 0, 0}, {0, 0, 0xFE, 0xFF}};
  static const int sizes[5] = {3, 2, 2, 4, 4};
  if (buf == nullptr || type < BTK_BOM_UTF8 || type > BTK_BOM_UTF32BE) return 0;
  const int n = sizes[type - 1];
  if (capacity < n) return 0;
  std::memcpy(buf, marks[type - 1], static_cast<size_t>(n));
  return n;
}
