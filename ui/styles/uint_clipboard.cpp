// The clipboard row of the Windows back end: text as CF_UNICODETEXT, images
// as "PNG" and CF_BITMAP, styled text as "Rich Text Format". There is no
// rich-edit control here: styled text is written and read as RTF by this
// file, with the run effects the control would map.
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/textutil.h"
#include "uistyles/clipboard.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"
#include "uistyles/richtext.h"

namespace {
namespace wclip {

UINT png_format() {
  static const UINT f = RegisterClipboardFormatW(u"PNG");
  return f;
}
UINT rtf_format() {
  static const UINT f = RegisterClipboardFormatW(u"Rich Text Format");
  return f;
}

WCHAR* new_text(const std::u16string& s) {
  auto* out = static_cast<WCHAR*>(getmem_null((s.size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  return out;
}

std::u16string strip_cr(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')) out += s[i];
  return out;
}

HGLOBAL block_of(const void* bytes, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  if (g == nullptr) return nullptr;
  std::memcpy(GlobalLock(g), bytes, size);
  GlobalUnlock(g);
  return g;
}

// Places the text as CF_UNICODETEXT with CR LF line ends (clipboard open).
void place_text(const WCHAR* text) {
  const WCHAR* crlf = _ui_wstr_to_crlf(nullptr, text, UI_TEXT_ALL, 0);
  if (crlf == nullptr) return;
  size_t n = 0;
  while (crlf[n] != 0) ++n;
  if (HGLOBAL g = block_of(crlf, (n + 1) * sizeof(WCHAR)); g != nullptr) SetClipboardData(CF_UNICODETEXT, g);
}

// ---- Text ------------------------------------------------------------------------------

int set_text(void* data) {
  const auto* text = static_cast<const WCHAR*>(data);
  if (text == nullptr || text[0] == 0) return 0;
  if (OpenClipboard(nullptr) == FALSE) return 0;
  EmptyClipboard();
  place_text(text);
  CloseClipboard();
  return 0;
}

int get_text(void* out) {
  if (out == nullptr) return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE ? 0 : -1;
  std::u16string text;
  if (IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE && OpenClipboard(nullptr) != FALSE) {
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (const auto* w = static_cast<const char16_t*>(GlobalLock(h)); w != nullptr) {
      const size_t cap = GlobalSize(h) / sizeof(char16_t);
      size_t n = 0;
      while (n < cap && w[n] != 0) ++n;
      text = strip_cr(std::u16string(w, n));
      GlobalUnlock(h);
    }
    CloseClipboard();
  }
  WCHAR* result = new_text(text);
  *static_cast<WCHAR**>(out) = result;
  return result != nullptr ? 0 : -1;
}

// ---- Images ----------------------------------------------------------------------------

bool complete(const ui_image_desc_t* d) {
  constexpr uint32_t kNeeded = 0x1 | 0x2 | 0x4 | 0x10;
  return d != nullptr && (d->flags & kNeeded) == kNeeded && d->pixels != nullptr &&
         _ui_clipboard_image_bytes(d->width, d->height, d->depth) != 0;
}

// A bottom-up DIB section of the image's colours: 32 bits, the only
// depth of the platform's sections, with the fourth byte unused.
HBITMAP native_bitmap(const ui_image_desc_t* d) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = d->width;
  info.bmiHeader.biHeight = d->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, 0, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  const size_t stride = static_cast<size_t>(d->width) * 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(d->width) * 3);
  const auto* px = static_cast<const uint8_t*>(d->pixels);
  const size_t unit = d->depth < 24 ? 1 : 4;
  for (int y = 0; y < d->height; ++y) {
    const uint8_t* in = px + static_cast<size_t>(y) * static_cast<size_t>(d->width) * unit;
    _ui_image_row_to_rgb(rgb.data(), 24, &in, d->depth, d->width);
    uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(d->height - 1 - y) * stride;
    for (int x = 0; x < d->width; ++x) {
      row[x * 4] = rgb[static_cast<size_t>(x) * 3 + 2];
      row[x * 4 + 1] = rgb[static_cast<size_t>(x) * 3 + 1];
      row[x * 4 + 2] = rgb[static_cast<size_t>(x) * 3];
      row[x * 4 + 3] = 0;
    }
  }
  return bitmap;
}

// The size another program's PNG claims is checked before it is decoded.
bool png_too_large(const uint8_t* bytes, size_t size) {
  if (size < 24) return false;
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return true;
  return _ui_clipboard_image_bytes(static_cast<int>(w), static_cast<int>(h), 32) == 0 && w != 0 && h != 0;
}

int set_image(void* data) {
  const auto* d = static_cast<const ui_image_desc_t*>(data);
  if (OpenClipboard(nullptr) == FALSE) return 0;
  EmptyClipboard();
  if (complete(d)) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (_ui_png_write(d, d->depth == 32 ? 32 : 24, &bytes, &size) == 0) {
      if (HGLOBAL g = block_of(bytes, size); g != nullptr) SetClipboardData(png_format(), g);
      freemem(bytes);
    }
    if (HBITMAP b = native_bitmap(d); b != nullptr) SetClipboardData(CF_BITMAP, b);
  }
  CloseClipboard();
  return 0;
}

// The pixels of a DIB section at depth 24: red, green, blue and the
// direct-colour flag.
int read_bitmap(HBITMAP bitmap, ui_image_desc_t* d) {
  DIBSECTION ds{};
  if (GetObjectW(bitmap, sizeof ds, &ds) < static_cast<int>(sizeof ds) || ds.dsBm.bmBits == nullptr) return -1;
  const int w = ds.dsBm.bmWidth;
  const int h = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
  const int bpp = ds.dsBm.bmBitsPixel;
  const size_t bytes = _ui_clipboard_image_bytes(w, h, 24);
  if (bytes == 0 || (bpp != 24 && bpp != 32)) return -1;
  auto* out = static_cast<uint8_t*>(getmem_null(bytes));
  if (out == nullptr) return -1;
  const bool bottom_up = ds.dsBmih.biHeight > 0;
  const size_t stride = static_cast<size_t>(ds.dsBm.bmWidthBytes);
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(ds.dsBm.bmBits) + stride * static_cast<size_t>(bottom_up ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bpp / 8);
      uint8_t* o = out + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
      o[3] = 1;  // a direct colour
    }
  }
  *d = ui_image_desc_t{};
  d->flags = 0x1 | 0x2 | 0x4 | 0x10;
  d->width = w;
  d->height = h;
  d->depth = 24;
  d->pixels = out;
  return 0;
}

int get_image(void* out) {
  const bool png = IsClipboardFormatAvailable(png_format()) != FALSE;
  const bool bitmap = IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
  if (out == nullptr) return png || bitmap ? 0 : -1;
  auto* d = static_cast<ui_image_desc_t*>(out);
  *d = ui_image_desc_t{};
  if ((!png && !bitmap) || OpenClipboard(nullptr) == FALSE) return -1;
  int result = -1;
  if (png) {
    HANDLE h = GetClipboardData(png_format());
    if (const auto* locked = static_cast<const uint8_t*>(GlobalLock(h)); locked != nullptr) {
      const uint8_t* bytes = locked;
      size_t length = GlobalSize(h);
      void* more = nullptr;
      int delay = 0;
      ui_image_desc_t read{};
      if (!png_too_large(bytes, length) && _ui_image_png_read(&bytes, &length, &read, &delay, &more) == 0) {
        *d = read;
        result = 0;
      }
      GlobalUnlock(h);
    }
  }
  if (result != 0 && bitmap) result = read_bitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), d);
  CloseClipboard();
  return result;
}

// ---- Styled text as RTF ----------------------------------------------------------------------

struct Format {
  uint32_t flags = 0;  // the run flags of bold to capitals
  ui_color_t foreground = -1;
  ui_color_t background = -1;
  bool operator==(const Format&) const = default;
};
constexpr uint32_t kEffects = UI_RUN_BOLD | UI_RUN_ITALIC | UI_RUN_UNDERLINE | UI_RUN_STRIKE | UI_RUN_SUPER |
                              UI_RUN_SUB | UI_RUN_CAPS;

uint32_t rgb_of(ui_color_t c) { return static_cast<uint32_t>(c) & 0xFFFFFF; }

// An RTF document of the text and its runs.
std::string write_rtf(const std::u16string& text, const ui_text_run_t* runs) {
  std::vector<uint32_t> colours;
  auto colour_index = [&](ui_color_t c) {
    for (size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == rgb_of(c)) return static_cast<int>(i) + 1;
    colours.push_back(rgb_of(c));
    return static_cast<int>(colours.size());
  };
  std::string body;
  size_t at = 0;
  for (const ui_text_run_t* r = runs; r != nullptr && at < text.size(); r = r->next) {
    const size_t n = r->length < 1 || r->next == nullptr ? text.size() - at
                                                         : std::min(text.size() - at, static_cast<size_t>(r->length));
    body += "\\plain";
    const struct {
      uint32_t flag;
      const char* word;
    } words[] = {{UI_RUN_BOLD, "\\b"},      {UI_RUN_ITALIC, "\\i"}, {UI_RUN_UNDERLINE, "\\ul"},
                 {UI_RUN_STRIKE, "\\strike"}, {UI_RUN_SUPER, "\\super"}, {UI_RUN_SUB, "\\sub"},
                 {UI_RUN_CAPS, "\\caps"}};
    for (const auto& w : words)
      if ((r->flags & w.flag) != 0) body += w.word;
    if (r->foreground != -1) body += "\\cf" + std::to_string(colour_index(r->foreground));
    if (r->background != -1) body += "\\highlight" + std::to_string(colour_index(r->background));
    body += ' ';
    for (size_t i = at; i < at + n; ++i) {
      const char16_t c = text[i];
      if (c == u'\n') {
        body += "\\par\n";
      } else if (c == u'\t') {
        body += "\\tab ";
      } else if (c == u'\\' || c == u'{' || c == u'}') {
        body += '\\';
        body += static_cast<char>(c);
      } else if (c >= 0x20 && c < 0x80) {
        body += static_cast<char>(c);
      } else {
        body += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
      }
    }
    at += n;
  }
  std::string doc = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil ;}}";
  if (!colours.empty()) {
    doc += "{\\colortbl ;";
    for (uint32_t c : colours) {
      char entry[48];
      std::snprintf(entry, sizeof entry, "\\red%u\\green%u\\blue%u;", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      doc += entry;
    }
    doc += '}';
  }
  doc += "\\uc1\\pard\\f0 " + body + "}";
  return doc;
}

// Reads an RTF document into plain text and one format per character.
struct RtfReader {
  const std::string& in;
  size_t pos = 0;
  std::vector<uint32_t> colours{0};  // index 0: automatic
  std::u16string text;
  std::vector<Format> formats;

  struct State {
    Format format;
    int skip_after_unicode = 1;
    bool skip = false;  // a destination whose text is not the document's
    bool colour_table = false;
  };

  void emit(char16_t c, const State& s) {
    if (s.skip) return;
    text += c;
    formats.push_back(s.format);
  }

  // One character of fallback text after \uN.
  void skip_fallback(int count) {
    while (count-- > 0 && pos < in.size()) {
      if (in[pos] == '\\' && pos + 1 < in.size() && in[pos + 1] == '\'') {
        pos += 4;
      } else if (in[pos] == '{' || in[pos] == '}') {
        return;
      } else {
        ++pos;
      }
    }
  }

  void control(const std::string& word, bool has_arg, long arg, State& s, int& red, int& green, int& blue) {
    const bool on = !has_arg || arg != 0;
    auto effect = [&](uint32_t flag) { s.format.flags = on ? (s.format.flags | flag) : (s.format.flags & ~flag); };
    auto colour = [&](long index) -> ui_color_t {
      if (index <= 0 || static_cast<size_t>(index) >= colours.size()) return -1;
      return static_cast<ui_color_t>(colours[static_cast<size_t>(index)] | 0x1000000);
    };
    if (word == "b") effect(UI_RUN_BOLD);
    else if (word == "i") effect(UI_RUN_ITALIC);
    else if (word == "ul") effect(UI_RUN_UNDERLINE);
    else if (word == "ulnone") s.format.flags &= ~UI_RUN_UNDERLINE;
    else if (word == "strike") effect(UI_RUN_STRIKE);
    else if (word == "caps") effect(UI_RUN_CAPS);
    else if (word == "super") s.format.flags = (s.format.flags & ~UI_RUN_SUB) | UI_RUN_SUPER;
    else if (word == "sub") s.format.flags = (s.format.flags & ~UI_RUN_SUPER) | UI_RUN_SUB;
    else if (word == "nosupersub") s.format.flags &= ~(UI_RUN_SUPER | UI_RUN_SUB);
    else if (word == "plain") s.format = Format{};
    else if (word == "cf") s.format.foreground = colour(arg);
    else if (word == "highlight" || word == "cb") s.format.background = colour(arg);
    else if (word == "par" || word == "line") emit(u'\n', s);
    else if (word == "tab") emit(u'\t', s);
    else if (word == "uc") s.skip_after_unicode = static_cast<int>(arg);
    else if (word == "u") {
      emit(static_cast<char16_t>(static_cast<uint16_t>(static_cast<int16_t>(arg))), s);
      skip_fallback(s.skip_after_unicode);
    } else if (word == "red") red = static_cast<int>(arg);
    else if (word == "green") green = static_cast<int>(arg);
    else if (word == "blue") blue = static_cast<int>(arg);
    else if (word == "colortbl") {
      colours.clear();  // its first entry, empty, is the automatic colour
      s.colour_table = true;
      s.skip = true;
    } else if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict" || word == "header" ||
               word == "footer" || word == "object") {
      s.skip = true;
    }
  }

  bool read() {
    std::vector<State> stack;
    State s;
    int red = 0, green = 0, blue = 0;
    while (pos < in.size()) {
      const char c = in[pos];
      if (c == '{') {
        stack.push_back(s);
        ++pos;
        if (in.compare(pos, 2, "\\*") == 0) s.skip = true;
      } else if (c == '}') {
        if (stack.empty()) return false;
        s = stack.back();
        stack.pop_back();
        ++pos;
      } else if (c == '\\') {
        ++pos;
        if (pos >= in.size()) break;
        const char n = in[pos];
        if (n == '\\' || n == '{' || n == '}') {
          emit(static_cast<char16_t>(n), s);
          ++pos;
        } else if (n == '\'') {
          const std::string hex = in.substr(pos + 1, 2);
          pos += 3;
          emit(static_cast<char16_t>(std::strtoul(hex.c_str(), nullptr, 16)), s);
        } else if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
          std::string word;
          while (pos < in.size() && ((in[pos] >= 'a' && in[pos] <= 'z') || (in[pos] >= 'A' && in[pos] <= 'Z')))
            word += in[pos++];
          bool has_arg = false;
          long arg = 0;
          bool negative = false;
          if (pos < in.size() && in[pos] == '-') {
            negative = true;
            ++pos;
          }
          while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9') {
            has_arg = true;
            arg = arg * 10 + (in[pos++] - '0');
            if (arg > 0x7FFFFFFF) arg = 0x7FFFFFFF;
          }
          if (negative) arg = -arg;
          if (pos < in.size() && in[pos] == ' ') ++pos;
          control(word, has_arg, arg, s, red, green, blue);
        } else {
          ++pos;  // a control symbol without meaning here
        }
      } else if (c == '\r' || c == '\n') {
        ++pos;
      } else if (c == ';' && s.colour_table) {
        colours.push_back(static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                          static_cast<uint32_t>(blue & 0xFF) << 16);
        red = green = blue = 0;
        ++pos;
      } else {
        emit(static_cast<unsigned char>(c), s);
        ++pos;
      }
    }
    return true;
  }
};

int set_styled(int kind, void* data) {
  const auto* given = static_cast<const WCHAR*>(data);
  if (given == nullptr || given[0] == 0) return 0;
  ui_text_run_t first = ui_run_plain();
  WCHAR* plain = nullptr;
  if (_ui_rich_text_read_as(given, kind == UI_CLIPBOARD_RTF ? 1 : 0, &first, nullptr, &plain) != 0 ||
      plain == nullptr) {
    _ui_runs_free(&first.next);
    return 0;
  }
  const std::string rtf = write_rtf(plain, &first);
  if (OpenClipboard(nullptr) != FALSE) {
    EmptyClipboard();
    if (HGLOBAL g = block_of(rtf.c_str(), rtf.size() + 1); g != nullptr) SetClipboardData(rtf_format(), g);
    place_text(plain);
    CloseClipboard();
  }
  freemem(plain);
  _ui_runs_free(&first.next);
  return 0;
}

int get_styled(int kind, void* out) {
  if (IsClipboardFormatAvailable(rtf_format()) == FALSE) return -1;
  if (out == nullptr) return 0;
  if (OpenClipboard(nullptr) == FALSE) return -1;
  std::string rtf;
  HANDLE h = GetClipboardData(rtf_format());
  if (const auto* bytes = static_cast<const char*>(GlobalLock(h)); bytes != nullptr) {
    const size_t cap = GlobalSize(h);
    size_t n = 0;
    while (n < cap && bytes[n] != 0) ++n;
    rtf.assign(bytes, n);
    GlobalUnlock(h);
  }
  CloseClipboard();
  RtfReader reader{rtf, 0, {0}, {}, {}};
  if (!reader.read()) return -1;
  const std::u16string text = strip_cr(reader.text);
  // Characters of equal formats make one run; the last runs to the end.
  std::vector<ui_text_run_t> runs;
  for (size_t i = 0; i < reader.formats.size(); ++i) {
    const Format& f = reader.formats[i];
    if (i == 0 || !(f == reader.formats[i - 1])) {
      ui_text_run_t r = ui_run_plain();
      r.flags = f.flags & kEffects;
      r.foreground = f.foreground;
      r.background = f.background;
      r.length = 0;
      runs.push_back(r);
    }
    ++runs.back().length;
  }
  if (runs.empty()) runs.push_back(ui_run_plain());
  runs.back().length = 0;
  for (size_t i = 0; i + 1 < runs.size(); ++i) runs[i].next = &runs[i + 1];
  runs.back().next = nullptr;
  WCHAR* result = nullptr;
  const int written = _ui_rich_text_write_as(text.c_str(), kind == UI_CLIPBOARD_RTF ? 1 : 0, runs.data(), nullptr,
                                             &result);
  *static_cast<WCHAR**>(out) = result;
  return written;
}

int set_rtf(void* data) { return set_styled(UI_CLIPBOARD_RTF, data); }
int get_rtf(void* out) { return get_styled(UI_CLIPBOARD_RTF, out); }
int set_markup(void* data) { return set_styled(UI_CLIPBOARD_MARKUP, data); }
int get_markup(void* out) { return get_styled(UI_CLIPBOARD_MARKUP, out); }

constexpr ui_clipboard_backend_t kRow = {
    {set_text, get_text, set_image, get_image, set_rtf, get_rtf, set_markup, get_markup}};

}  // namespace wclip
}  // namespace

const ui_clipboard_backend_t& _uint_clipboard_row() { return wclip::kRow; }
