// The bounded byte stream of compiled images: big-endian numbers, texts
// ended by a 0, no alignment.
#include <cstring>
#include <string>
#include <vector>

#include "intl/utf8.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db_compiled.h"
#include "uikernel/uimsg.h"

namespace {

std::vector<char> g_scratch;       // the shared narrow text of uncopied reads
std::vector<char16_t> g_wscratch;  // the shared wide text

inline bool fits(const db_stream* s, int64_t n) { return s != nullptr && s->end - s->current >= n; }

}  // namespace

int db_stream_open(void* buffer, int length, db_stream** out) {
  if (buffer == nullptr || length <= 0 || out == nullptr) return 0;
  auto* s = static_cast<db_stream*>(getmem(sizeof(db_stream)));
  if (s == nullptr) return 0;
  s->start = static_cast<uint8_t*>(buffer);
  s->end = s->start + length;
  s->current = s->start;
  *out = s;
  return 1;
}

int db_stream_close(db_stream** stream, int* used) {
  if (stream == nullptr || *stream == nullptr) return 0;
  if (used != nullptr) *used = static_cast<int>((*stream)->current - (*stream)->start);
  freemem(*stream);
  *stream = nullptr;
  return 1;
}

int db_stream_write_int(db_stream* s, int32_t v) {
  if (!fits(s, 4)) return 0;
  const auto u = static_cast<uint32_t>(v);
  uint8_t* p = s->current;
  p[0] = static_cast<uint8_t>(u >> 24);
  p[1] = static_cast<uint8_t>(u >> 16);
  p[2] = static_cast<uint8_t>(u >> 8);
  p[3] = static_cast<uint8_t>(u);
  s->current += 4;
  return 1;
}

int db_stream_read_int(db_stream* s, int32_t* v) {
  if (!fits(s, 4)) return 0;
  const uint8_t* p = s->current;
  *v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                            (static_cast<uint32_t>(p[2]) << 8) | p[3]);
  s->current += 4;
  return 1;
}

int db_stream_write_short(db_stream* s, int16_t v) {
  if (!fits(s, 2)) return 0;
  const auto u = static_cast<uint16_t>(v);
  s->current[0] = static_cast<uint8_t>(u >> 8);
  s->current[1] = static_cast<uint8_t>(u);
  s->current += 2;
  return 1;
}

int db_stream_read_short(db_stream* s, int16_t* v) {
  if (!fits(s, 2)) return 0;
  *v = static_cast<int16_t>((s->current[0] << 8) | s->current[1]);
  s->current += 2;
  return 1;
}

int db_stream_write_char(db_stream* s, uint8_t v) {
  if (!fits(s, 1)) return 0;
  *s->current++ = v;
  return 1;
}

int db_stream_read_char(db_stream* s, uint8_t* v) {
  if (!fits(s, 1)) return 0;
  *v = *s->current++;
  return 1;
}

// The more significant 32-bit half first, each half most significant byte
// first: the whole double big-endian.
int db_stream_write_double(db_stream* s, double v) {
  if (!fits(s, 8)) return 0;
  uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) s->current[i] = static_cast<uint8_t>(u >> (56 - 8 * i));
  s->current += 8;
  return 1;
}

int db_stream_read_double(db_stream* s, double* v) {
  if (!fits(s, 8)) return 0;
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | s->current[i];
  std::memcpy(v, &u, 8);
  s->current += 8;
  return 1;
}

int db_stream_write_string(db_stream* s, const char* text) {
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text) + 1;
  if (!fits(s, static_cast<int64_t>(n))) return 0;
  std::memcpy(s->current, text, n);
  s->current += n;
  return 1;
}

int db_stream_read_string(db_stream* s, char** out, int copy) {
  if (s == nullptr || out == nullptr) return 0;
  const auto* zero =
      static_cast<const uint8_t*>(std::memchr(s->current, 0, static_cast<size_t>(s->end - s->current)));
  if (zero == nullptr) return 0;
  const size_t n = static_cast<size_t>(zero - s->current) + 1;
  char* text = nullptr;
  if (copy != 0) {
    text = static_cast<char*>(getmem(n));
    if (text == nullptr) return 0;
  } else {
    g_scratch.resize(n);
    text = g_scratch.data();
  }
  std::memcpy(text, s->current, n);
  s->current += n;
  *out = text;
  return 1;
}

int db_stream_write_wstring(db_stream* s, const char16_t* text) {
  if (s == nullptr) return 0;
  if (text == nullptr || *text == 0) return db_stream_write_string(s, "");
  char* narrow = btk_wide_to_native_dup(reinterpret_cast<const WCHAR*>(text));
  if (narrow == nullptr) return 0;
  const int ok = db_stream_write_string(s, narrow);
  freemem(narrow);
  return ok;
}

int db_stream_read_wstring(db_stream* s, char16_t** out, int copy) {
  if (out == nullptr) return 0;
  uint8_t* const mark = s != nullptr ? s->current : nullptr;
  char* narrow = nullptr;
  if (db_stream_read_string(s, &narrow, 0) == 0) return 0;
  WCHAR* wide = btk_native_to_wide_dup(narrow);
  if (wide == nullptr) {
    s->current = mark;
    return 0;
  }
  size_t n = 0;
  while (wide[n] != 0) ++n;
  if (copy != 0) {
    *out = reinterpret_cast<char16_t*>(wide);
    return 1;
  }
  g_wscratch.assign(wide, wide + n + 1);
  freemem(wide);
  *out = g_wscratch.data();
  return 1;
}

int db_read_compiled_file_version(db_stream* s) {
  static const char* const fn = "db_read_compiled_file_version";
  if (s == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL file pointer", fn);
    return -1;
  }
  int32_t v = 0;
  if (db_stream_read_int(s, &v) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to read version number", fn);
    return -1;
  }
  return v;
}

int db_wstr_message_ref(const char16_t* text, int32_t* id) {
  if (text == nullptr || text[0] != u'\r') return 0;
  uint32_t v = 0;
  for (int i = 1; i <= 8; ++i) {
    const char16_t c = text[i];
    const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                  : c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                           : -1;
    if (d < 0) return 0;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (text[9] != 0) return 0;
  if (id != nullptr) *id = static_cast<int32_t>(v);
  return 1;
}

int db_message_companion(int id) {
  switch (id) {
    case UI_label_Attr: return UI_label_msg_id_Attr;
    case UI_help_text_Attr: return UI_help_text_msg_id_Attr;
    case UI_labels_Attr: return UI_labels_msg_ids_Attr;
    case UI_item_help_text_Attr: return UI_item_help_text_msg_ids_Attr;
    default: return 0;
  }
}
