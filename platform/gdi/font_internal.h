// Private to the font and text files: a face at one size, its metrics and
// its caches of advances and rendered glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi_internal.h"

struct FT_FaceRec_;

namespace gdi {

/// A rendered glyph: its ink box relative to the pen position on the
/// baseline (left columns to the right, top rows above) and its coverage.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;  // rows of `width` bytes, 0 to 255
};

struct Realized {
  FT_FaceRec_* face = nullptr;
  int em = 0;
  bool mono = false;  // NONANTIALIASED_QUALITY: whole pixels
  bool embolden = false;  // fontconfig asks for a bolder stroke
  TEXTMETRICW tm{};
  std::u16string family;
  // Lines in rows from the baseline: the underline starts below it, the
  // strikeout above it.
  int underline_below = 1, underline_size = 1;
  int strike_above = 1, strike_size = 1;
  LOGFONTW lf{};  // what the face was chosen for
  // The faces fontconfig lists for the pattern (an FcFontSet, sorted, once
  // a character is missing), those opened to lend characters (by place in
  // the list), and the lender of each missing character (null: none).
  bool listed = false;
  void* sorted = nullptr;
  std::vector<FT_FaceRec_*> lenders;
  std::unordered_map<char32_t, FT_FaceRec_*> lender;
  std::array<int32_t, 256> low_advance{};  // -1 until measured
  std::unordered_map<char32_t, int> high_advance;
  std::unordered_map<char32_t, Glyph> glyphs;

  Realized() { low_advance.fill(-1); }
  ~Realized();
  Realized(const Realized&) = delete;
  Realized& operator=(const Realized&) = delete;
  int advance(char32_t c);
  const Glyph& glyph(char32_t c);
  /// The face that draws the character: this one, or the first face
  /// fontconfig lists for the pattern that has it.
  FT_FaceRec_* face_for(char32_t c);
};

/// The face of the font object, chosen on first use; null when fontconfig
/// or FreeType has none.
Realized* realize(Font& font);
/// The face of the context's font.
Realized* font_of(Dc& dc);
/// The code point at s[i] (a surrogate pair as one), moving i past it.
char32_t next_code_point(const WCHAR* s, size_t n, size_t& i);
/// The sum of the advances.
int text_width(Realized& font, const WCHAR* s, size_t n);

}  // namespace gdi
