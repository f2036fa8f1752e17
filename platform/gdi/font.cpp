// Font objects: fontconfig chooses the face for a LOGFONTW, FreeType loads
// it at the em the height asks for, and the metrics come from the face's
// own tables. Faces at one size are shared by every font object that asks
// for them; all of it runs under the object table's lock.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "font_internal.h"
#include "plat/error.h"
#include "plat/text.h"

namespace gdi {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The pixel em for an lfHeight of zero, which is also what describe gets through its zeroed
// LOGFONTW.
constexpr int kDefaultEm = 12;
// Larger ems would only make glyph bitmaps nobody can show.
constexpr int kMaxEm = 4096;

// One FreeType library serves the whole process. The static runs its initializer once, so a failed
// start is remembered as null and open_face then returns null for each font.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// FONTCONFIG_FILE chooses another configuration, as for every fontconfig
// program.
FcConfig* config() {
  // Null when fontconfig can't load its configuration; pattern_of and list_faces test for that
  // before they build a pattern.
  static FcConfig* c = FcInitLoadConfigAndFonts();
  return c;
}

// The name may fill the array to its last unit with no terminator, so the scan also stops at
// LF_FACESIZE. EnumFontFamiliesExW passes the caller's structure here as it came, without the
// terminator CreateFontIndirectW writes.
std::string face_name(const LOGFONTW& lf) {
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return plat::to_utf8(std::u16string_view(lf.lfFaceName, n));
}

// The string fontconfig hands back belongs to the pattern, so it is copied here, before the caller
// destroys the pattern. A missing property gives an empty string.
std::string pattern_string(FcPattern* p, const char* object) {
  FcChar8* v = nullptr;
  if (FcPatternGetString(p, object, 0, &v) != FcResultMatch || v == nullptr) return {};
  return reinterpret_cast<const char*>(v);
}

// What fontconfig chose: the file, and the slant or emboldening it asks us
// to add when the family lacks the style.
struct Choice {
  std::string file;
  int index = 0;
  bool has_matrix = false;
  FcMatrix matrix{1, 0, 0, 1};
  bool embolden = false;
  // The slant and emboldening are part of the key because they change the glyphs: the same file,
  // plain and slanted, must give two shared faces, as the transform is set on the FT_Face itself.
  auto key() const {
    return std::make_tuple(file, index, has_matrix, matrix.xx, matrix.xy, matrix.yx, matrix.yy, embolden);
  }
};

// The pattern of the font, with the configuration's rules applied.
FcPattern* pattern_of(const LOGFONTW& lf) {
  // Null here means there is no configuration; otherwise the caller owns the returned pattern and
  // must destroy it.
  FcConfig* cfg = config();
  if (cfg == nullptr) return nullptr;
  FcPattern* p = FcPatternCreate();
  std::string name = face_name(lf);
  if (name.empty()) {
    // No name: the generic family the pitch and family byte points to.
    const int family = lf.lfPitchAndFamily & 0xF0;
    // The low two bits hold the pitch, and fixed pitch wins over the family: 0x11 (roman, fixed)
    // gives monospace, while 0x12 (roman, variable) gives serif.
    name = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ? "monospace"
           : family == FF_ROMAN                                              ? "serif"
                                                                             : "sans-serif";
  }
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // The weight is reduced to two steps: 600 and up asks for bold, while 500, or the zero of an
  // unset field, asks for regular.
  FcPatternAddInteger(p, FC_WEIGHT, lf.lfWeight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, lf.lfItalic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch or FcFontSort sees the pattern. The
  // configuration's rules go first, and the defaults then fill in what is still unset.
  FcConfigSubstitute(cfg, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return p;
}

bool choose(const LOGFONTW& lf, Choice& out) {
  FcConfig* cfg = config();
  FcPattern* p = pattern_of(lf);
  if (p == nullptr) return false;
  FcResult result = FcResultNoMatch;
  // cfg can't be null here, since pattern_of returns null without a configuration.
  FcPattern* m = FcFontMatch(cfg, p, &result);
  FcPatternDestroy(p);
  if (m == nullptr) return false;
  out.file = pattern_string(m, FC_FILE);
  if (FcPatternGetInteger(m, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
    out.has_matrix = true;
    // The matrix is copied by value because the pointer leads into m, which is destroyed below.
    out.matrix = *matrix;
  }
  FcBool bold = FcFalse;
  out.embolden = FcPatternGetBool(m, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
  FcPatternDestroy(m);
  return !out.file.empty();
}

// Rounds up a value of zero or more, so no part of a glyph's height is cut off: 1901 units at em
// 16 of 2048 are 14.85 pixels and become 15. The product is formed in long long.
LONG scale_up(long long v, int em, int upem) { return static_cast<LONG>((v * em + upem - 1) / upem); }
// Rounds to nearest, with halves away from zero. Integer division truncates toward zero, so a
// negative value is negated, rounded and negated back: -200 at em 16 of 2048 is -1.56 and gives
// -2.
LONG scale_round(long long v, int em, int upem) {
  const long long n = v * em;
  return static_cast<LONG>(n >= 0 ? (n + upem / 2) / upem : -((-n + upem / 2) / upem));
}

struct Heights {
  int upem = 0, ascent = 0, descent = 0;
};

// Gives the cell in font units, with both ascent and descent counted as positive distances from
// the baseline. em_for and fill_metrics must use the same values, or the em and the metrics would
// disagree.
Heights heights_of(FT_Face face) {
  Heights h;
  // A face with bitmaps alone has no units per em; 2048 then keeps the later divisions from
  // dividing by zero.
  h.upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF, so a non-null pointer alone doesn't
  // prove that the values exist.
  if (os2 != nullptr && os2->version != 0xFFFF) {
    h.ascent = os2->usWinAscent;
    h.descent = os2->usWinDescent;
  } else {
    h.ascent = face->ascender;
    // FreeType's descender is negative below the baseline, unlike usWinDescent, hence the sign
    // change.
    h.descent = -face->descender;
  }
  // With both heights zero the cell becomes one em high, which gives em_for a divisor above zero.
  if (h.ascent + h.descent <= 0) h.ascent = h.upem;
  return h;
}

// A negative lfHeight is the em itself, so -13 gives 13. A positive one is the height of the whole
// cell and must be converted with the face's own heights, and zero takes the default.
int em_for(const LOGFONTW& lf, const Heights& h) {
  long long em = kDefaultEm;
  if (lf.lfHeight < 0) {
    // Widened before the negation, because the smallest LONG has no positive counterpart.
    em = -static_cast<long long>(lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    const long long cell = h.ascent + h.descent;
    // Rounded to nearest: a cell of 16 pixels with 2048 units per em and heights 1901 + 483 = 2384
    // gives (32768 + 1192) / 2384, an em of 14.
    em = (static_cast<long long>(lf.lfHeight) * h.upem + cell / 2) / cell;
  }
  return static_cast<int>(std::clamp<long long>(em, 1, kMaxEm));
}

BYTE family_bits(FT_Face face, const TT_OS2* os2) {
  // Fixed width is decided first, so a monospaced face with serifs still reports FF_MODERN.
  // Without usable PANOSE data the answer is FF_SWISS.
  if (FT_IS_FIXED_WIDTH(face)) return FF_MODERN;
  // PANOSE serif styles 11 to 13 are the sans-serif ones.
  if (os2 != nullptr && os2->panose[0] == 2) {
    const BYTE serif = os2->panose[1];
    return serif >= 11 && serif <= 13 ? FF_SWISS : FF_ROMAN;
  }
  return FF_SWISS;
}

// Needs r.face and r.em to be set already. Besides the TEXTMETRICW it works out where the
// underline and strikeout go, measured in pixels from the baseline.
void fill_metrics(Realized& r, const Heights& h, bool italic, bool embolden, const LOGFONTW& lf) {
  FT_Face face = r.face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const bool has_os2 = os2 != nullptr && os2->version != 0xFFFF;
  const int em = r.em, upem = h.upem;
  TEXTMETRICW& tm = r.tm;
  // Each part is rounded up on its own, so tmHeight can pass the cell height asked for: em 14 with
  // heights 1901 and 483 of 2048 gives 13 + 4 = 17 for a request of 16.
  tm.tmAscent = scale_up(h.ascent, em, upem);
  tm.tmDescent = scale_up(h.descent, em, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - em;
  tm.tmExternalLeading = hhea != nullptr ? scale_round(hhea->Line_Gap, em, upem) : 0;
  tm.tmAveCharWidth = has_os2 ? scale_round(os2->xAvgCharWidth, em, upem) : 0;
  tm.tmMaxCharWidth = hhea != nullptr ? scale_round(hhea->advance_Width_Max, em, upem) : 0;
  // The file's weight class describes the strokes before emboldening, so an emboldened face
  // reports bold instead.
  tm.tmWeight = embolden ? FW_BOLD : has_os2 ? os2->usWeightClass : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpi();
  tm.tmFirstChar = has_os2 ? os2->usFirstCharIndex : 0x20;
  tm.tmLastChar = has_os2 ? os2->usLastCharIndex : 0xFFFD;
  // The default and break characters are in the OS/2 table from version 2 on; older tables take
  // the fixed values.
  tm.tmDefaultChar = has_os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
  tm.tmBreakChar = has_os2 && os2->version >= 2 ? os2->usBreakChar : 0x20;
  tm.tmItalic = italic ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline != 0 ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut != 0 ? 255 : 0;
  // TMPF_FIXED_PITCH means the opposite of its name: GDI sets it for variable-pitch fonts.
  // describe reads the bit back in the same sense.
  tm.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                          (FT_IS_SFNT(face) ? TMPF_TRUETYPE : 0) | family_bits(face, os2));
  tm.tmCharSet = ANSI_CHARSET;
  // The lines at the face's own positions, at least a pixel thick.
  r.underline_size = std::max<int>(1, scale_round(face->underline_thickness, em, upem));
  // The face gives the middle of the line, negative below the baseline, so half the thickness is
  // taken off to reach its upper edge. At em 64 of 2048, position -130 and thickness 90 give 4 and
  // 3, so 4 - 1 = 3. The minimum of 1 keeps the line off the baseline.
  r.underline_below = std::max<int>(1, scale_round(-face->underline_position, em, upem) - r.underline_size / 2);
  if (has_os2 && os2->yStrikeoutSize > 0) {
    r.strike_size = std::max<int>(1, scale_round(os2->yStrikeoutSize, em, upem));
    r.strike_above = scale_round(os2->yStrikeoutPosition, em, upem) + r.strike_size / 2;
  } else {
    r.strike_size = r.underline_size;
    // Without strikeout data the line goes about a third of the way up the ascent: ascent 15 and
    // thickness 1 give 6.
    r.strike_above = tm.tmAscent / 3 + r.strike_size;
  }
}

struct Opened {
  std::shared_ptr<Realized> real;
  Choice choice;
  bool italic = false;
};

// Opens the face at the em the font asks for.
std::shared_ptr<Realized> open_face(const Choice& c, const LOGFONTW& lf) {
  FT_Library lib = library();
  if (lib == nullptr) return nullptr;
  auto r = std::make_shared<Realized>();
  FT_Face face = nullptr;
  if (FT_New_Face(lib, c.file.c_str(), c.index, &face) != 0) return nullptr;
  // From here on the Realized owns the face, so the early return below closes it through the
  // destructor.
  r->face = face;
  const Heights h = heights_of(face);
  // The em can't be known before the face is open, since a cell height is converted with the
  // face's own tables.
  r->em = em_for(lf, h);
  r->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r->em)) != 0) return nullptr;
  if (c.has_matrix) {
    FT_Matrix m;
    // fontconfig's matrix holds doubles and FreeType wants 16.16 fixed point: 0.2 becomes 13107.
    m.xx = static_cast<FT_Fixed>(c.matrix.xx * 65536.0);
    m.xy = static_cast<FT_Fixed>(c.matrix.xy * 65536.0);
    m.yx = static_cast<FT_Fixed>(c.matrix.yx * 65536.0);
    m.yy = static_cast<FT_Fixed>(c.matrix.yy * 65536.0);
    // The transform stays on the face and is applied as each glyph is loaded, so advance and glyph
    // need no code for the slant.
    FT_Set_Transform(face, &m, nullptr);
  }
  r->embolden = c.embolden;
  // face_for builds its search pattern from this copy when a character is missing.
  r->lf = lf;
  // A slant added by the matrix counts as italic too, although the file's own style flags don't
  // show it.
  const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || (c.has_matrix && c.matrix.xy != 0);
  fill_metrics(*r, h, italic, c.embolden, lf);
  const char* family = face->family_name != nullptr ? face->family_name : "";
  r->family = plat::to_utf16(family);
  return r;
}

using FaceKey = std::tuple<decltype(Choice{}.key()), int, bool>;

// Weak pointers let a face close when the last font object using it goes. An expired entry stays
// in the map until the same key is opened again and replaces it. The map is shared state, so the
// table's lock must be held.
std::map<FaceKey, std::weak_ptr<Realized>>& shared_faces() {
  static auto* m = new std::map<FaceKey, std::weak_ptr<Realized>>;
  return *m;
}

std::shared_ptr<Realized> find_or_open(const LOGFONTW& lf) {
  Choice c;
  if (!choose(lf, c)) return nullptr;
  // The em depends on the face; open once to learn it when the height is
  // a cell height.
  auto fresh = open_face(c, lf);
  if (fresh == nullptr) return nullptr;
  auto& faces = shared_faces();
  // Keyed by the resulting em, not by lfHeight, so a cell height of 16 that works out to em 14 can
  // share a face with a height of -14.
  const FaceKey key{c.key(), fresh->em, fresh->mono};
  if (auto it = faces.find(key); it != faces.end())
    if (auto kept = it->second.lock()) {
      // The lines' styles are not part of the face.
      if (kept->tm.tmUnderlined == fresh->tm.tmUnderlined && kept->tm.tmStruckOut == fresh->tm.tmStruckOut)
        return kept;
    }
  // Replaces an expired entry or one whose line styles differ. Font objects that hold the earlier
  // face keep it alive through their own pointers.
  faces[key] = fresh;
  return fresh;
}

// room must be at least 1, as room - 1 is unsigned. A long name is cut to room - 1 units and the
// rest is filled with zeros, so the result is terminated.
void copy_name(const std::u16string& name, WCHAR* out, size_t room) {
  const size_t n = std::min(name.size(), room - 1);
  std::copy_n(name.data(), n, out);
  std::fill(out + n, out + room, 0);
}

// The directional marks take no room and show nothing.
bool invisible(char32_t c) { return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E); }

}  // namespace

LOGFONTW system_logfont(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  copy_name(face, lf.lfFaceName, LF_FACESIZE);
  return lf;
}

Realized::~Realized() {
  // lenders owns these faces; the lender map just points to the same ones and must not close them
  // again.
  for (FT_Face f : lenders)
    if (f != nullptr) FT_Done_Face(f);
  if (sorted != nullptr) FcFontSetDestroy(static_cast<FcFontSet*>(sorted));
  if (face != nullptr) FT_Done_Face(face);
}

// Finds the face to draw c with. The font's own face comes first, then the remembered answer for
// c, then a search through fontconfig's sorted list. With no lender the own face is returned, so
// the result can be loaded from without a null test.
FT_Face Realized::face_for(char32_t c) {
  if (c < 0x20 || FT_Get_Char_Index(face, c) != 0) return face;
  if (auto it = lender.find(c); it != lender.end()) return it->second != nullptr ? it->second : face;
  if (!listed) {
    // Set before the attempt, so a failed sort isn't repeated for each missing character.
    listed = true;
    if (FcPattern* p = pattern_of(lf)) {
      FcResult result = FcResultNoMatch;
      auto* set = FcFontSort(config(), p, FcFalse, nullptr, &result);
      FcPatternDestroy(p);
      if (set != nullptr) {
        sorted = set;
        // One empty slot for each font in the set, at the same index; a file is opened when a
        // character first needs it.
        lenders.assign(static_cast<size_t>(set->nfont), nullptr);
      }
    }
  }
  FT_Face found = nullptr;
  if (auto* set = static_cast<FcFontSet*>(sorted)) {
    for (int i = 0; i < set->nfont && found == nullptr; ++i) {
      FcCharSet* chars = nullptr;
      // The character set comes with the pattern, so fonts that lack c are passed over without
      // opening their files.
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
          !FcCharSetHasChar(chars, c))
        continue;
      // A reference into lenders, so a face opened here is kept for later characters and closed by
      // the destructor.
      FT_Face& f = lenders[static_cast<size_t>(i)];
      if (f == nullptr) {
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        const std::string file = pattern_string(set->fonts[i], FC_FILE);
        if (FT_New_Face(library(), file.c_str(), index, &f) != 0) {
          f = nullptr;
          continue;
        }
        // A lender is set to this font's em so that its glyphs match the surrounding text in size.
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em));
      }
      // The face's own character map has the last word, whatever the pattern's character set says.
      if (FT_Get_Char_Index(f, c) != 0) found = f;
    }
  }
  // A failed search is stored as null, which the lookup above turns into the own face without
  // searching again.
  lender.emplace(c, found);
  return found != nullptr ? found : face;
}

int Realized::advance(char32_t c) {
  // A negative entry means not measured yet, so a width of zero is a proper cached answer.
  if (c < 256 && low_advance[c] >= 0) return low_advance[c];
  if (c >= 256)
    if (auto it = high_advance.find(c); it != high_advance.end()) return it->second;
  int a = 0;
  if (!invisible(c)) {
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : 0);
    FT_Face from = face_for(c);
    if (FT_Load_Char(from, c, flags) == 0) {
      // Emboldening widens the advance, so it has to come before the advance is read. glyph does
      // the same, which keeps measured and drawn text in step.
      if (embolden) FT_GlyphSlot_Embolden(from->glyph);
      // Advances are in 64ths of a pixel and are rounded to nearest: 490 is 7.66 pixels, and (490
      // + 32) >> 6 gives 8.
      a = static_cast<int>((from->glyph->advance.x + 32) >> 6);
    }
  }
  if (c < 256)
    low_advance[c] = a;
  else
    high_advance.emplace(c, a);
  return a;
}

// Renders c on first use and keeps the result. Invisible characters and ones that fail to load are
// stored as well, so they are not tried again.
const Glyph& Realized::glyph(char32_t c) {
  if (auto it = glyphs.find(c); it != glyphs.end()) return it->second;
  Glyph g;
  if (!invisible(c)) {
    const FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : 0);
    FT_Face from = face_for(c);
    FT_GlyphSlot slot = from->glyph;
    // Each load overwrites the face's single glyph slot, so everything needed is copied out before
    // the next load. Emboldening comes before rendering, while the glyph is still an outline.
    if (FT_Load_Char(from, c, flags) == 0) {
      if (embolden) FT_GlyphSlot_Embolden(slot);
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& b = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.rows);
        // Coverage is one byte a pixel with no padding between rows, for both rendering modes.
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
          // Source rows are b.pitch bytes apart, which can be more than the glyph's width, so the
          // rows are copied one at a time.
          const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
          uint8_t* dst = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
          if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels share a byte with the leftmost in the top bit: x = 10 reads byte 1 with
            // mask 0x20.
            for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          } else {
            std::memcpy(dst, src, static_cast<size_t>(g.width));
          }
        }
      }
    }
  }
  return glyphs.emplace(c, std::move(g)).first->second;
}

Realized* realize(Font& font) {
  // The face is opened on first use and then held by the font object. A failure leaves real null,
  // so the next call tries again.
  if (font.real == nullptr) font.real = find_or_open(font.lf);
  return font.real.get();
}

Realized* font_of(Dc& dc) {
  Object* o = find(dc.st.font, Kind::Font);
  return o != nullptr ? realize(*o->font) : nullptr;
}

// i must be below n; it moves on by one unit, or by two for a surrogate pair. 0xD83D 0xDE00 gives
// 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone surrogate is returned as it stands.
char32_t next_code_point(const WCHAR* s, size_t n, size_t& i) {
  const char32_t c = s[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < n && s[i] >= 0xDC00 && s[i] < 0xE000)
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

// Sums whole-pixel advances without kerning. With n zero, s is not read and may be null.
int text_width(Realized& font, const WCHAR* s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n;) w += font.advance(next_code_point(s, n, i));
  return w;
}

void make_stock_fonts(Table& t) {
  // Just the description is stored here; realize opens the face when a context first uses the
  // font. The table's slots must already exist at these indices.
  auto font = [&](int index, const char16_t* face, LONG height, LONG weight) {
    Object& o = t.slots[static_cast<size_t>(index)];
    o.kind = Kind::Font;
    o.stock = true;
    o.font = std::make_unique<Font>();
    o.font->lf = system_logfont(face, height, weight);
  };
  // The context's first font: a bold face with a 16-pixel cell.
  font(SYSTEM_FONT, u"DejaVu Sans", 16, FW_BOLD);
  font(SYSTEM_FIXED_FONT, u"DejaVu Sans Mono", -13, FW_NORMAL);
  font(DEFAULT_GUI_FONT, u"DejaVu Sans", -11, FW_NORMAL);
}

int font_object(const Font& font, int size, void* out) {
  // A null buffer asks for the size needed.
  if (out == nullptr) return sizeof(LOGFONTW);
  const int n = std::min<int>(size, sizeof(LOGFONTW));
  std::memcpy(out, &font.lf, static_cast<size_t>(n));
  return n;
}

}  // namespace gdi

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Runs f with the context's face under the table's lock; `bad` when the
// context or its face is missing.
template <typename F>
auto with_font(HDC dc, F f, decltype(f(std::declval<Dc&>(), std::declval<Realized&>())) bad) {
  // The lock is held until f returns, because f uses the face's glyph slot and the caches, which
  // several font objects may share.
  Lock g(table().lock);
  Dc* d = find_dc(dc);
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return bad;
  }
  Realized* r = font_of(*d);
  if (r == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return bad;
  }
  return f(*d, *r);
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock g(table().lock);
  HGDIOBJ h;
  Object& o = create(Kind::Font, &h);
  o.font = std::make_unique<Font>();
  o.font->lf = *font;
  // The caller's name may lack a terminator; the last unit is given up for one.
  o.font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(h);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeout);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // A null face leaves the name empty, and pattern_of then goes by the pitch and family byte.
  if (face != nullptr) copy_name(face, lf.lfFaceName, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (metrics == nullptr) return FALSE;
  return with_font(dc, [&](Dc&, Realized& r) {
    *metrics = r.tm;
    return TRUE;
  }, FALSE);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
  // Null text is accepted with length zero; the result is then width 0 and the full line height.
  if (size == nullptr || length < 0 || (text == nullptr && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc&, Realized& r) {
    size->cx = text_width(r, text, static_cast<size_t>(length));
    size->cy = r.tm.tmHeight;
    return TRUE;
  }, FALSE);
}

BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths) {
  // The upper bound also makes the loop below end, since c can't wrap round past the largest UINT.
  // The caller's array must hold last - first + 1 entries.
  if (widths == nullptr || last < first || last > 0x10FFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(dc, [&](Dc&, Realized& r) {
    for (UINT c = first; c <= last; ++c) {
      const Glyph& g = r.glyph(c);
      ABC& out = widths[c - first];
      out.abcA = g.width > 0 ? g.left : 0;
      out.abcB = static_cast<UINT>(g.width);
      // The three widths add up to the advance: left 1, width 7 and advance 9 give 1, 7 and 1. A
      // space with advance 4 gives 0, 0 and 4, and a glyph that reaches past its advance gets a
      // negative C.
      out.abcC = g.advance - out.abcA - g.width;
    }
    return TRUE;
  }, FALSE);
}

// Reports no pairs, in line with text_width, which adds plain advances. The last error tells a bad
// context from a font without pairs.
DWORD GetKerningPairsW(HDC dc, DWORD, KERNINGPAIR*) {
  Lock g(table().lock);
  if (find_dc(dc) == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

DWORD GetFontLanguageInfo(HDC dc) {
  Lock g(table().lock);
  if (find_dc(dc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  return 0;
}

// The null-buffer answer counts the terminator and the other doesn't: for "DejaVu Sans" a null
// buffer gives 12, and a count of 8 copies 7 units and returns 7. The name is that of the face
// opened, which may differ from the one asked for.
int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  return with_font(dc, [&](Dc&, Realized& r) {
    const int n = static_cast<int>(r.family.size());
    if (face == nullptr) return n + 1;
    if (count <= 0) return 0;
    const int copied = std::min(n, count - 1);
    std::copy_n(r.family.data(), copied, face);
    face[copied] = 0;
    return copied;
  }, 0);
}

namespace {

// Holds copies of the pattern's values, so the list stays usable after the font set is destroyed.
struct Listed {
  std::string family, style, file;
  int index = 0, weight = 0, slant = 0;
  bool scalable = true;
};

// Regular upright faces first, then by weight and slant.
int style_rank(const Listed& f) { return std::abs(f.weight - FC_WEIGHT_REGULAR) * 4 + (f.slant != 0 ? 1 : 0); }

// An empty family adds no condition to the pattern, so all of fontconfig's fonts are listed.
std::vector<Listed> list_faces(const std::string& family) {
  std::vector<Listed> out;
  FcConfig* cfg = config();
  if (cfg == nullptr) return out;
  FcPattern* p = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The listed patterns carry just the properties named here, so a new one must be added before
  // the loop below can read it. The list ends with a typed null because the function is variadic.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SCALABLE,
                                     static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(cfg, p, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  if (set == nullptr) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    Listed l;
    l.family = pattern_string(f, FC_FAMILY);
    l.style = pattern_string(f, FC_STYLE);
    l.file = pattern_string(f, FC_FILE);
    FcPatternGetInteger(f, FC_INDEX, 0, &l.index);
    FcPatternGetInteger(f, FC_WEIGHT, 0, &l.weight);
    FcPatternGetInteger(f, FC_SLANT, 0, &l.slant);
    FcBool scalable = FcTrue;
    FcPatternGetBool(f, FC_SCALABLE, 0, &scalable);
    l.scalable = scalable != FcFalse;
    if (l.family.empty() || l.family[0] == '@' || l.file.empty()) continue;
    out.push_back(std::move(l));
  }
  FcFontSetDestroy(set);
  // Sorting by family first puts a family's faces side by side, as EnumFontFamiliesExW needs when
  // it compares neighbours. Within a family, regular ranks 0, regular italic 1 and bold 200 gives
  // (200 - 80) * 4 = 480.
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
    return std::make_tuple(a.family, style_rank(a), a.style) < std::make_tuple(b.family, style_rank(b), b.style);
  });
  return out;
}

// The description and metrics of a listed face at the default size.
bool describe(const Listed& face, ENUMLOGFONTEXW& elf, NEWTEXTMETRICEXW& ntm) {
  Choice c;
  c.file = face.file;
  c.index = face.index;
  LOGFONTW probe{};
  // Opened directly and not through find_or_open, so the shared map is left alone and the face
  // closes when r goes out of scope.
  auto r = open_face(c, probe);
  if (r == nullptr) return false;
  elf = ENUMLOGFONTEXW{};
  ntm = NEWTEXTMETRICEXW{};
  const TEXTMETRICW& tm = r->tm;
  // The new metrics structure begins with the same fields as TEXTMETRICW, so they are copied as
  // one block; the fields set below follow them.
  std::memcpy(&ntm.ntmTm, &tm, sizeof tm);
  const Heights h = heights_of(r->face);
  const bool bold = face.weight >= FC_WEIGHT_BOLD, italic = face.slant != FC_SLANT_ROMAN;
  ntm.ntmTm.ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
  // The em, cell height and average width here are in font units, unlike the pixel values copied
  // above.
  ntm.ntmTm.ntmSizeEM = static_cast<UINT>(h.upem);
  ntm.ntmTm.ntmCellHeight = static_cast<UINT>(h.ascent + h.descent);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(r->face, FT_SFNT_OS2));
  ntm.ntmTm.ntmAvgWidth = os2 != nullptr && os2->version != 0xFFFF ? static_cast<UINT>(os2->xAvgCharWidth) : 0;
  ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
  LOGFONTW& lf = elf.elfLogFont;
  // Positive, so a font made from this description treats it as a cell height.
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  lf.lfWeight = tm.tmWeight;
  lf.lfItalic = tm.tmItalic;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = 3;   // stroke precision: an outline face
  lf.lfClipPrecision = 2;  // stroke clipping
  lf.lfQuality = 1;        // draft
  lf.lfPitchAndFamily = static_cast<BYTE>(((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH) |
                                          (tm.tmPitchAndFamily & 0xF0));
  const std::u16string family = plat::to_utf16(face.family), style = plat::to_utf16(face.style);
  copy_name(family, lf.lfFaceName, LF_FACESIZE);
  copy_name(family + u" " + style, elf.elfFullName, LF_FULLFACESIZE);
  copy_name(style, elf.elfStyle, LF_FACESIZE);
  copy_name(u"Western", elf.elfScript, LF_FACESIZE);
  return true;
}

}  // namespace

int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD) {
  if (font == nullptr || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Results are gathered here by value under the lock, so the callbacks work on copies that don't
  // depend on the table or on open faces.
  std::vector<std::pair<ENUMLOGFONTEXW, NEWTEXTMETRICEXW>> found;
  std::vector<DWORD> types;
  {
    Lock g(table().lock);
    if (dc != nullptr && find_dc(dc) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // Just the Latin character set is offered; a request for another finds nothing and returns 1,
    // as an enumeration without matches does.
    if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != ANSI_CHARSET) return 1;
    const std::string name = face_name(*font);
    const std::vector<Listed> faces = list_faces(name);
    for (size_t i = 0; i < faces.size(); ++i) {
      // Without a name, the first (most regular) face of each family.
      if (name.empty() && i > 0 && faces[i].family == faces[i - 1].family) continue;
      ENUMLOGFONTEXW elf;
      NEWTEXTMETRICEXW ntm;
      if (!describe(faces[i], elf, ntm)) continue;
      found.emplace_back(elf, ntm);
      types.push_back(faces[i].scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE);
    }
  }
  // The callback runs without the lock: it may draw.
  int last = 1;
  for (size_t i = 0; i < found.size(); ++i) {
    // The LOGFONTW and the text metrics lie at the start of the larger structures, so a callback
    // can cast the pointers back to reach the names and the extra metrics. A zero from it ends the
    // enumeration and becomes the result.
    last = proc(&found[i].first.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&found[i].second), types[i], data);
    if (last == 0) break;
  }
  return last;
}
