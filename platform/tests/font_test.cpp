// Fonts and text against the pinned DejaVu faces: metrics judged by the
// faces' own tables read with FreeType, families by fc-list, and drawing by
// pixel facts (ink places, colours, alpha) and by composing TextOutW.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/text.h"
#include "testkit/child.h"
#include "testkit/env.h"

namespace font_cases {

namespace fs = std::filesystem;

// The path ends in a slash because pin_fonts and its callers append a face name and ".ttf"
// straight after it. create_symlink does not look at its target, so a face missing from this
// directory surfaces later, when FtFace fails to open the link.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFaces[] = {"DejaVuSans",     "DejaVuSans-Bold",  "DejaVuSansMono",
                                  "DejaVuSansMono-Bold", "DejaVuSerif", "DejaVuSerif-Bold"};

// A fontconfig configuration whose only fonts are the six faces of
// fonts-dejavu-core; the system's rules (aliases, generic families) stay,
// but for the one rejecting bitmap faces: the pinned faces are outlines,
// and fontconfig 2.14 loses the pattern of a rejectfont rule.
std::string pin_fonts() {
  // The directory name is repeated in face_path and in EnumerationListsWhatFontconfigHas, which
  // rebuild the path on their own, so renaming it here means renaming it in those two places as
  // well.
  const fs::path dir = zvt::build_path("fonts-pinned");
  fs::create_directories(dir / "faces");
  for (const char* f : kFaces) {
    const fs::path link = dir / "faces" / (std::string(f) + ".ttf");
    std::error_code ec;
    // create_symlink throws when the link already exists, so a link left by an earlier run goes
    // first. The error_code overload keeps the first run, where there is nothing to remove, from
    // throwing.
    fs::remove(link, ec);
    fs::create_symlink(std::string(kDejaVu) + f + ".ttf", link);
  }
  const fs::path conf = dir / "fonts.conf";
  // directory_iterator gives files in no particular order, while fontconfig applies rules in the
  // order it reads them and the system's files carry numbers for that reason. The sorted set
  // restores that order for the include lines below.
  std::set<std::string> rules;
  for (const auto& e : fs::directory_iterator("/etc/fonts/conf.d"))
    if (e.path().extension() == ".conf" && e.path().filename() != "70-no-bitmaps.conf") rules.insert(e.path());
  // The stream is closed when the function returns, so the file is complete before the caller puts
  // its path into the environment.
  std::ofstream out(conf);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
      << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n";
  for (const std::string& r : rules) out << "  <include ignore_missing=\"yes\">" << r << "</include>\n";
  // reset-dirs drops the font directories gathered so far, which is why it follows the includes:
  // placed before them, a directory named by an included rule would come back. The dir element
  // after it then leaves the linked faces as the whole font set.
  out << "  <reset-dirs/>\n  <dir>" << (dir / "faces").string() << "</dir>\n</fontconfig>\n";
  return conf.string();
}

// Names a face through its link, so "DejaVuSans" becomes the DejaVuSans.ttf below
// fonts-pinned/faces. The links exist once the fixture has run pin_fonts.
std::string face_path(const char* face) { return zvt::build_path("fonts-pinned/faces/") + face + ".ttf"; }

// An independent reading of a face with FreeType, which the tests hold against the answers of the
// text functions. It owns the library and the face; face stays null when the file cannot be
// opened, so a test that relies on it checks that first.
struct FtFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FtFace(const std::string& path, int em) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, path.c_str(), 0, &face);
    // A width of 0 tells FreeType to use the height for both, so em is the size of the em square
    // in pixels.
    if (face != nullptr) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
  }
  ~FtFace() {
    // FT_Done_FreeType also destroys the faces made from the library, so the face has to be
    // released before it and not after.
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  // The reference points into memory of the face, so it is good for the life of this FtFace. The
  // table is in font units and does not change with the pixel size.
  const TT_OS2& os2() const { return *static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); }
  const TT_HoriHeader& hhea() const {
    return *static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  }
  // FT_LOAD_DEFAULT applies hinting, so the advance belongs to this pixel size. FreeType gives it
  // in 64ths of a pixel; adding 32 before the shift rounds to the nearest pixel: 480 is 7.5 pixels
  // and (480 + 32) >> 6 gives 8.
  int advance(char32_t c) const {
    FT_Load_Char(face, c, FT_LOAD_DEFAULT);
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
};

// Rounds up for a non-negative a and a positive b: 10 over 4 is (10 + 3) / 4 = 3, while 8 over 4
// stays 2.
LONG ceil_div(long long a, long long b) { return static_cast<LONG>((a + b - 1) / b); }
// Rounds to the nearest integer, halves upwards, without floating point: 5 over 2 is (10 + 2) / 4
// = 3, and 7 over 3 is (14 + 3) / 6 = 2. Integer division truncates towards zero, so the formula
// is meant for non-negative values.
LONG round_div(long long a, long long b) { return static_cast<LONG>((2 * a + b) / (2 * b)); }

// The record starts zeroed, so the character set is ANSI_CHARSET and the unused tail of the name
// is zero; the memcmp in StockAndSystemFonts depends on that. The copy has no bound of its own: a
// name may have at most LF_FACESIZE - 1 units, so that a terminator remains.
LOGFONTW logfont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  std::u16string name(face);
  std::copy(name.begin(), name.end(), lf.lfFaceName);
  return lf;
}

// Builds the string from exactly the count GetTextFaceW returns. Comparing it with a plain literal
// therefore also checks that the count leaves out the terminator. A negative count is treated as
// an empty name.
std::u16string face_of(HDC dc) {
  WCHAR name[LF_FACESIZE] = {};
  const int n = GetTextFaceW(dc, LF_FACESIZE, name);
  return std::u16string(name, static_cast<size_t>(std::max(n, 0)));
}

constexpr uint32_t kPaper = 0x80FFFFFF;  // white, alpha 0x80 (text must keep it)

// A memory context on a top-down 32-bit section, with a font selected.
struct Canvas {
  int w, h;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = nullptr;
  HGDIOBJ old_bmp = nullptr, old_font = nullptr;
  uint32_t* bits = nullptr;
  Canvas(int width, int height, HFONT font) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so row 0 is the top row. At 32 bits a row
    // needs no padding, which together lets at() index the pixels as y * w + x.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old_bmp = SelectObject(dc, bmp);
    old_font = SelectObject(dc, font);
    std::fill(bits, bits + w * h, kPaper);
    // COLORREF holds red in its low byte while the section holds blue there. With the paper's
    // alpha kept, this text colour reads 0x80000080 and the background colour below reads
    // 0x80FFFF00, the values the tests compare with.
    SetTextColor(dc, RGB(0, 0, 0x80));
    SetBkColor(dc, RGB(0xFF, 0xFF, 0));
    SetBkMode(dc, TRANSPARENT);
  }
  ~Canvas() {
    // A bitmap or font cannot be deleted while a context has it selected. Putting the old objects
    // back first lets the bitmap go here, and lets the caller delete its font once the canvas is
    // gone.
    SelectObject(dc, old_font);
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // A copy would release the same context and bitmap a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  uint32_t at(int x, int y) const { return bits[y * w + x]; }
  std::vector<uint32_t> pixels() const { return std::vector<uint32_t>(bits, bits + w * h); }
  // The box of the pixels that differ from the paper (empty: all zero).
  RECT ink() const {
    // The box starts inside out, so the first differing pixel sets its four sides at once. Right
    // and bottom are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}. Any ink makes right
    // at least 1, so 0 at the end means there was none.
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != kPaper) r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                                         std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
    return r.right == 0 ? RECT{0, 0, 0, 0} : r;
  }
  std::set<uint32_t> colours() const { return std::set<uint32_t>(bits, bits + w * h); }
};

// Lets rectangles be compared with EXPECT_EQ and printed readably when they differ.
std::string str(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

class Fonts : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, because fontconfig reads FONTCONFIG_FILE when it
  // loads its configuration, and a variable set after that would have no effect.
  static void SetUpTestSuite() { zvt::env_set("FONTCONFIG_FILE", pin_fonts().c_str()); }
};

// Sizes, faces and metrics, judged by the face's OS/2 and hhea tables.
TEST_F(Fonts, MetricsFollowTheFaceTables) {
  // A negative height asks for an em of that many pixels, a positive one for a cell height, and 0
  // for the default size. file is the face the request must end up with, and family the name the
  // context reports for it.
  struct Case {
    const char16_t* name;
    LONG height, weight;
    const char* file;
    const char16_t* family;
  } cases[] = {
      {u"Tahoma", -11, FW_NORMAL, "DejaVuSans", u"DejaVu Sans"},
      {u"Arial", 16, FW_NORMAL, "DejaVuSans", u"DejaVu Sans"},
      {u"MS Shell Dlg", 0, FW_NORMAL, "DejaVuSans", u"DejaVu Sans"},
      {u"Segoe UI", -12, FW_SEMIBOLD, "DejaVuSans-Bold", u"DejaVu Sans"},
      {u"Courier New", -13, FW_NORMAL, "DejaVuSansMono", u"DejaVu Sans Mono"},
      {u"Courier New", 30, FW_BOLD, "DejaVuSansMono-Bold", u"DejaVu Sans Mono"},
      {u"Times New Roman", -20, FW_NORMAL, "DejaVuSerif", u"DejaVu Serif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::to_utf8(c.name) + " " + std::to_string(c.height));
    const LOGFONTW lf = logfont(c.name, c.height, c.weight);
    HFONT font = CreateFontIndirectW(&lf);
    Canvas canvas(4, 4, font);
    EXPECT_EQ(face_of(canvas.dc), c.family);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));

    // The size given here does not matter, since the probe serves for the tables in font units;
    // the advances need a second face opened at the real em.
    FtFace probe(face_path(c.file), 12);
    ASSERT_NE(probe.face, nullptr);
    const TT_OS2& os2 = probe.os2();
    const long long upem = probe.face->units_per_EM, cell = os2.usWinAscent + os2.usWinDescent;
    // Turns the asked height into the em. For a face of 2000 units per em with a cell of 2400, a
    // height of 30 gives round(30 * 2000 / 2400) = 25; a height of -20 is an em of 20 directly.
    const long long em = c.height < 0 ? -c.height : c.height > 0 ? round_div(c.height * upem, cell) : 12;
    // Ascent and descent are rounded up separately, so the cell can come out taller than the
    // height asked for. With an em of 25, 2000 units per em and parts of 1900 and 500, they are 24
    // and 7, which makes 31 where 30 was asked.
    EXPECT_EQ(tm.tmAscent, ceil_div(os2.usWinAscent * em, upem));
    EXPECT_EQ(tm.tmDescent, ceil_div(os2.usWinDescent * em, upem));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - em);
    EXPECT_EQ(tm.tmExternalLeading, round_div(probe.hhea().Line_Gap * em, upem));
    EXPECT_EQ(tm.tmAveCharWidth, round_div(os2.xAvgCharWidth * em, upem));
    EXPECT_EQ(tm.tmMaxCharWidth, round_div(probe.hhea().advance_Width_Max * em, upem));
    // The weight reported is that of the face found and not the one requested: the Segoe UI case
    // asks for FW_SEMIBOLD and is served by the bold file.
    EXPECT_EQ(tm.tmWeight, os2.usWeightClass);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    // The flag works against its name: TMPF_FIXED_PITCH is set when the pitch varies. A clear bit
    // must therefore go with a face FreeType calls fixed-width.
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, FT_IS_FIXED_WIDTH(probe.face) != 0);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);

    // Widths: the sum of the face's hinted advances at that em.
    FtFace sized(face_path(c.file), static_cast<int>(em));
    const std::u16string text = u"Hello, W\u200Eorld \u00E9&1";
    int sum = 0;
    // U+200E is a direction mark and adds no width. The ampersand counts as an ordinary character
    // here, since prefixes are a matter for DrawTextW.
    for (char16_t ch : text) sum += ch == 0x200E ? 0 : sized.advance(ch);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, text.data(), static_cast<int>(text.size()), &size));
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, tm.tmHeight);
    // The canvas is still alive and holds the font, so a stock font takes its place first;
    // otherwise DeleteObject would refuse.
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST_F(Fonts, StockAndSystemFonts) {
  struct Case {
    int stock;
    const char16_t* face;
    LONG height;
  } cases[] = {{DEFAULT_GUI_FONT, u"DejaVu Sans", -11}, {SYSTEM_FIXED_FONT, u"DejaVu Sans Mono", -13}};
  for (const Case& c : cases) {
    HGDIOBJ font = GetStockObject(c.stock);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(std::u16string(lf.lfFaceName), c.face);
    Canvas canvas(2, 2, static_cast<HFONT>(font));
    EXPECT_EQ(face_of(canvas.dc), c.face);
    EXPECT_TRUE(DeleteObject(font));  // stock: kept
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  }
  // 504 is the size of the whole structure, 500 the form without its last field
  // iPaddedBorderWidth, and 480 fits neither, so the call must fail.
  for (UINT size : {500u, 504u, 480u}) {
    NONCLIENTMETRICSW m{};
    m.cbSize = size;
    EXPECT_EQ(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0), size != 480) << size;
    if (size == 480) continue;
    for (const LOGFONTW* f : {&m.lfCaptionFont, &m.lfSmCaptionFont, &m.lfMenuFont, &m.lfStatusFont,
                              &m.lfMessageFont}) {
      EXPECT_EQ(f->lfHeight, -12);
      EXPECT_EQ(f->lfWeight, FW_NORMAL);
      EXPECT_EQ(std::u16string(f->lfFaceName), u"DejaVu Sans");
    }
    // The structure was zeroed, so 0 for the shorter form shows that the field beyond cbSize was
    // left alone.
    EXPECT_EQ(m.iPaddedBorderWidth, size == 504 ? 4 : 0);
  }
  LOGFONTW icon{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
  EXPECT_EQ(icon.lfHeight, -12);
  EXPECT_EQ(std::u16string(icon.lfFaceName), u"DejaVu Sans");

  // A font made by the caller: its description back, and kept while selected.
  const LOGFONTW mine = logfont(u"Arial", -15, FW_BOLD, 1);
  HFONT font = CreateFontIndirectW(&mine);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
  // The description comes back byte for byte as the caller gave it, with "Arial" in it, although
  // face_of reports the DejaVu face that stands in for it.
  EXPECT_EQ(std::memcmp(&back, &mine, sizeof back), 0);
  {
    // The inner scope ends the canvas, and with it the selection. DeleteObject fails inside the
    // scope and succeeds after it.
    Canvas canvas(2, 2, font);
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(face_of(canvas.dc), u"DejaVu Sans");
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc, &tm);
    EXPECT_EQ(tm.tmItalic, 255);  // the pinned faces have no italic: a slanted one
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    KERNINGPAIR pairs[4];
    EXPECT_EQ(GetKerningPairsW(canvas.dc, 4, pairs), 0u);
    EXPECT_EQ(GetFontLanguageInfo(canvas.dc), 0u);
  }
  EXPECT_TRUE(DeleteObject(font));
}

// Families and styles as fc-list sees them under the same configuration.
std::set<std::string> fc_list(const std::string& conf, const std::string& pattern, const char* element) {
  // The format prints the first value of the element for each match, since a font may list several
  // names for one family or style. Faces sharing a value collapse in the set.
  const zvt::ChildResult r =
      zvt::run_child({"fc-list", "-f", std::string("%{") + element + "[0]}\\n", pattern}, {"FONTCONFIG_FILE=" + conf});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> out;
  std::string line;
  for (std::istringstream in(r.out); std::getline(in, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

struct Listed {
  bool styles = false;
  std::set<std::string> names;
  // Counted apart from the set: if calls equals the number of names, no name was reported twice.
  int calls = 0;
  bool all_truetype_ansi = true;
};

// Returning 1 carries the enumeration on, and EnumFontFamiliesExW hands back the last value
// returned, which is why the test expects 1 from it. A leading '@' would mark a face for vertical
// writing.
int CollectFont(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data) {
  auto* l = reinterpret_cast<Listed*>(data);
  // The record passed starts with the LOGFONTW but is a longer ENUMLOGFONTEXW, so the cast reaches
  // the style name behind it.
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  l->names.insert(plat::to_utf8(l->styles ? elf->elfStyle : font->lfFaceName));
  ++l->calls;
  l->all_truetype_ansi = l->all_truetype_ansi && type == TRUETYPE_FONTTYPE && font->lfCharSet == ANSI_CHARSET &&
                         font->lfFaceName[0] != u'@' && metrics->tmHeight > 0;
  return 1;
}

TEST_F(Fonts, EnumerationListsWhatFontconfigHas) {
  const std::string conf = zvt::build_path("fonts-pinned/fonts.conf");
  struct Case {
    const char16_t* face;
    const char* pattern;
    const char* element;
  } cases[] = {{u"", ":", "family"}, {u"DejaVu Sans Mono", "DejaVu Sans Mono", "style"}};
  for (const Case& c : cases) {
    Listed seen;
    // An empty face name asks for one entry per family, a given one for the styles of that family;
    // this decides which name CollectFont records.
    seen.styles = c.face[0] != 0;
    LOGFONTW lf = logfont(c.face, 0);
    // logfont leaves ANSI_CHARSET, which would narrow the enumeration; DEFAULT_CHARSET asks for
    // faces whatever their character set.
    lf.lfCharSet = DEFAULT_CHARSET;
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &lf, CollectFont, reinterpret_cast<LPARAM>(&seen), 0), 1);
    EXPECT_EQ(seen.names, fc_list(conf, c.pattern, c.element));
    EXPECT_EQ(seen.calls, static_cast<int>(seen.names.size()));
    EXPECT_TRUE(seen.all_truetype_ansi);
  }
  // A family that is not installed lists nothing.
  Listed none;
  // Selecting Arial gives DejaVu Sans by substitution, as the metrics test shows, but enumeration
  // looks at installed families and does not substitute.
  LOGFONTW arial = logfont(u"Arial", 0);
  arial.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(nullptr, &arial, CollectFont, reinterpret_cast<LPARAM>(&none), 0);
  EXPECT_EQ(none.calls, 0);
}

// Where TextOutW puts the ink for each alignment, and what the quality,
// the background mode and the raster operation do to the pixels.
TEST_F(Fonts, TextOutPlacesAndBlends) {
  const LOGFONTW lf = logfont(u"DejaVu Sans", -14);
  HFONT font = CreateFontIndirectW(&lf);
  const std::u16string text = u"Hg";
  const int n = static_cast<int>(text.size());
  // The reference picture: the alignment, raster operation and clipping checks below compare their
  // pixels with this one.
  Canvas ref(60, 40, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(ref.dc, &tm);
  SIZE size{};
  GetTextExtentPoint32W(ref.dc, text.data(), n, &size);
  ASSERT_TRUE(TextOutW(ref.dc, 20, 10, text.data(), n));
  const RECT ink = ref.ink();
  ASSERT_GT(ink.right, ink.left);
  // Full coverage is the text colour; the alpha byte is never touched.
  EXPECT_TRUE(ref.colours().count(0x80000080));
  for (uint32_t p : ref.pixels()) EXPECT_EQ(p >> 24, 0x80u);
  // A partly covered pixel mixes the paper and the text colour by one
  // coverage a, each byte (text * a + paper * (255 - a)) / 255 rounded.
  const auto mix = [](uint32_t a) {
    uint32_t out = 0x80000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t t = ((0x000080u >> shift) & 0xFF) * a + ((kPaper >> shift) & 0xFF) * (255 - a);
      out |= ((t + 127) / 255) << shift;
    }
    return out;
  };
  for (uint32_t p : ref.colours()) {
    bool mixed = false;
    // Tries the 256 coverages until one explains the whole pixel, so three channels blended by
    // different amounts would not pass.
    for (uint32_t a = 0; a <= 255 && !mixed; ++a) mixed = p == mix(a);
    EXPECT_TRUE(mixed) << std::hex << p;
  }

  struct Case {
    UINT align;
    int dx, dy;  // the ink's move from TA_LEFT | TA_TOP
  } cases[] = {
      {TA_RIGHT | TA_TOP, -size.cx, 0},          {TA_CENTER | TA_TOP, -size.cx / 2, 0},
      {TA_LEFT | TA_BASELINE, 0, -tm.tmAscent},  {TA_LEFT | TA_BOTTOM, 0, -tm.tmHeight},
      {TA_RIGHT | TA_BOTTOM, -size.cx, -tm.tmHeight},
  };
  for (const Case& c : cases) {
    Canvas moved(60, 40, font);
    EXPECT_EQ(SetTextAlign(moved.dc, c.align), TA_LEFT | TA_TOP);
    // The origin moves against the ink's expected shift, so the result must equal the reference.
    // For TA_RIGHT, dx is -size.cx: the text is drawn at 20 + size.cx, ends there, and so starts
    // at 20 again.
    TextOutW(moved.dc, 20 - c.dx, 10 - c.dy, text.data(), n);
    EXPECT_EQ(moved.pixels(), ref.pixels()) << c.align;
  }

  // The raster operation does not apply to text.
  Canvas xored(60, 40, font);
  SetROP2(xored.dc, R2_XORPEN);
  TextOutW(xored.dc, 20, 10, text.data(), n);
  EXPECT_EQ(xored.pixels(), ref.pixels());

  // OPAQUE fills the cell (advances wide, tmHeight high) first.
  Canvas opaque(60, 40, font);
  SetBkMode(opaque.dc, OPAQUE);
  TextOutW(opaque.dc, 20, 10, text.data(), n);
  EXPECT_EQ(str(opaque.ink()), str(RECT{20, 10, 20 + size.cx, 10 + tm.tmHeight}));
  EXPECT_EQ(opaque.at(20, 10), 0x80FFFF00u);

  // Whole pixels without antialiasing: the paper and the text colour only.
  LOGFONTW sharp = lf;
  sharp.lfQuality = NONANTIALIASED_QUALITY;
  HFONT sharp_font = CreateFontIndirectW(&sharp);
  {
    // The block ends this canvas before sharp_font is deleted, since a selected font is not
    // deleted.
    Canvas mono(60, 40, sharp_font);
    TextOutW(mono.dc, 20, 10, text.data(), n);
    EXPECT_EQ(mono.colours(), (std::set<uint32_t>{kPaper, 0x80000080}));
    EXPECT_GT(ref.colours().size(), 2u);
  }
  DeleteObject(sharp_font);

  // ETO_CLIPPED keeps the text in the rectangle; ETO_OPAQUE fills it.
  Canvas clipped(60, 40, font);
  // The right edge falls halfway through the text, so the loop below checks both kept ink to its
  // left and untouched paper to its right.
  const RECT half{0, 0, 20 + size.cx / 2, 40};
  ASSERT_TRUE(ExtTextOutW(clipped.dc, 20, 10, ETO_CLIPPED, &half, text.data(), static_cast<UINT>(n), nullptr));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) EXPECT_EQ(clipped.at(x, y), x < half.right ? ref.at(x, y) : kPaper);
  Canvas filled(60, 40, font);
  const RECT box{1, 2, 5, 7};
  ExtTextOutW(filled.dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  EXPECT_EQ(str(filled.ink()), str(box));
  DeleteObject(font);
}

// A-B-C widths against the ink each character leaves, and the lines of an
// underlined and struck-out font.
TEST_F(Fonts, WidthsAndLinesMatchTheInk) {
  LOGFONTW lf = logfont(u"DejaVu Serif", -17);
  HFONT font = CreateFontIndirectW(&lf);
  for (char16_t ch : std::u16string(u"AfjW.\u00C5")) {
    Canvas c(50, 40, font);
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsW(c.dc, ch, ch, &abc));
    SIZE size{};
    GetTextExtentPoint32W(c.dc, &ch, 1, &size);
    // The middle width is unsigned while the outer two may be negative, as with letters that reach
    // over their neighbours. The cast keeps the sum in signed arithmetic.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, size.cx);
    TextOutW(c.dc, 20, 5, &ch, 1);
    const RECT ink = c.ink();
    EXPECT_GE(ink.left, 20 + abc.abcA) << static_cast<int>(ch);
    EXPECT_LE(ink.right, 20 + abc.abcA + static_cast<int>(abc.abcB)) << static_cast<int>(ch);
    // The two checks above would hold for a speck inside the box; this one requires ink across
    // more than half of the measured width.
    EXPECT_GT(ink.right - ink.left, static_cast<int>(abc.abcB) / 2) << static_cast<int>(ch);
  }
  // A character DejaVu Serif lacks comes from the next face that has it:
  // its advance and its ink are that face's, not the missing-glyph box.
  {
    Canvas c(40, 40, font);
    const char16_t arc = 0x2312;  // in DejaVu Sans Mono alone
    FtFace serif(face_path("DejaVuSerif"), 17), mono(face_path("DejaVuSansMono"), 17);
    ASSERT_EQ(FT_Get_Char_Index(serif.face, arc), 0u);
    // Renders the glyph at the em of the font under test and returns its height in pixels. For the
    // serif face, which has glyph index 0 for this character, that is the missing-glyph box.
    auto ink_rows = [&](const FtFace& f) {
      FT_Load_Char(f.face, arc, FT_LOAD_RENDER);
      return static_cast<int>(f.face->glyph->bitmap.rows);
    };
    const int mono_rows = ink_rows(mono);
    // If both shapes were equally high, the last check of this block could not tell the right
    // glyph from the box.
    ASSERT_NE(ink_rows(serif), mono_rows);
    SIZE size{};
    GetTextExtentPoint32W(c.dc, &arc, 1, &size);
    EXPECT_EQ(size.cx, mono.advance(arc));
    TextOutW(c.dc, 10, 5, &arc, 1);
    const RECT ink = c.ink();
    EXPECT_EQ(ink.bottom - ink.top, mono_rows);
  }
  // The marks of direction are nothing at all.
  {
    Canvas c(20, 20, font);
    const std::u16string marks = u"\u200E\u200F\u202A\u202B\u202C\u202D\u202E";
    SIZE size{};
    GetTextExtentPoint32W(c.dc, marks.data(), static_cast<int>(marks.size()), &size);
    EXPECT_EQ(size.cx, 0);
    TextOutW(c.dc, 5, 5, marks.data(), static_cast<int>(marks.size()));
    EXPECT_EQ(str(c.ink()), str(RECT{0, 0, 0, 0}));
  }
  // A line of the text colour, as wide as the text, below or through it.
  for (int which = 0; which < 2; ++which) {
    LOGFONTW lined = lf;
    (which == 0 ? lined.lfUnderline : lined.lfStrikeOut) = 1;
    HFONT lined_font = CreateFontIndirectW(&lined);
    Canvas plain(80, 40, font), with(80, 40, lined_font);
    const std::u16string text = u"a b";
    SIZE size{};
    GetTextExtentPoint32W(plain.dc, text.data(), 3, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(plain.dc, &tm);
    TextOutW(plain.dc, 10, 5, text.data(), 3);
    TextOutW(with.dc, 10, 5, text.data(), 3);
    std::vector<int> full_rows;
    // A row in the text colour across the whole advance width belongs to the line. The remaining
    // rows must be identical to the plain text, so the line may not disturb the letters.
    for (int y = 0; y < 40; ++y) {
      bool full = true;
      for (int x = 10; x < 10 + size.cx; ++x) full = full && with.at(x, y) == 0x80000080;
      if (full) full_rows.push_back(y);
      if (!full) {
        for (int x = 0; x < 80; ++x) ASSERT_EQ(with.at(x, y), plain.at(x, y)) << x << "," << y;
      }
    }
    ASSERT_FALSE(full_rows.empty()) << which;
    // The text is drawn from y 5, so its baseline lies an ascent below that. An underline must
    // start at or under it, a strike-out end above it.
    const int baseline = 5 + tm.tmAscent;
    if (which == 0)
      EXPECT_GT(full_rows.front(), baseline - 1);
    else
      EXPECT_LT(full_rows.back(), baseline);
    EXPECT_EQ(with.at(9, full_rows.front()), kPaper);
    EXPECT_EQ(with.at(10 + size.cx, full_rows.front()), kPaper);
    DeleteObject(lined_font);
  }
  DeleteObject(font);
}

// DrawTextW judged by composing TextOutW: each line where the format puts
// it, the '&' marks shown as underlines.
TEST_F(Fonts, DrawTextLaysOutLines) {
  const LOGFONTW lf = logfont(u"DejaVu Sans", -12);
  HFONT font = CreateFontIndirectW(&lf);
  // In "Save && E&xit&" the doubled mark shows one '&', the single one marks the x, and the last
  // one has nothing to mark and is shown. The result is "Save & Exit&" with index 8 underlined.
  // Under DT_SINGLELINE the newline vanishes.
  struct Case {
    const char16_t* text;
    UINT format;
    std::vector<std::u16string> lines;  // as shown
    std::vector<int> marked;            // per line: the underlined character, -1 none
  } cases[] = {
      {u"&File", DT_LEFT, {u"File"}, {0}},
      {u"Save && E&xit&", DT_CENTER, {u"Save & Exit&"}, {8}},
      {u"&Hidden", DT_RIGHT | DT_HIDEPREFIX, {u"Hidden"}, {-1}},
      {u"a&b&&c", DT_NOPREFIX, {u"a&b&&c"}, {-1}},
      {u"one\ntwo lines\r\nthree", DT_RIGHT, {u"one", u"two lines", u"three"}, {-1, -1, -1}},
      {u"centred\n&wide line", DT_CENTER, {u"centred", u"wide line"}, {-1, 0}},
      {u"single\nline", DT_SINGLELINE | DT_VCENTER, {u"singleline"}, {-1}},
      {u"low", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {u"low"}, {-1}},
  };
  const RECT box{10, 8, 150, 70};
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::to_utf8(c.text));
    Canvas drawn(160, 80, font), composed(160, 80, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(composed.dc, &tm);
    const int h = tm.tmHeight, count = static_cast<int>(c.lines.size());

    // DT_CALCRECT keeps the left and top and sets the right and bottom to the widest line and the
    // lines' total height.
    RECT calc = box;
    EXPECT_EQ(DrawTextW(drawn.dc, c.text, -1, &calc, c.format | DT_CALCRECT), count * h);
    int widest = 0;
    std::vector<int> widths;
    for (const std::u16string& l : c.lines) {
      SIZE s{};
      GetTextExtentPoint32W(composed.dc, l.data(), static_cast<int>(l.size()), &s);
      widths.push_back(s.cx);
      widest = std::max<int>(widest, s.cx);
    }
    EXPECT_EQ(str(calc), str(RECT{box.left, box.top, box.left + widest, box.top + count * h}));
    EXPECT_EQ(str(drawn.ink()), str(RECT{0, 0, 0, 0}));  // DT_CALCRECT draws nothing

    RECT r = box;
    int top = box.top;
    // The box is 62 high, so a line of height 15 would be moved down by (62 - 15) / 2 = 23, from 8
    // to 31.
    if (c.format & DT_VCENTER) top += (box.bottom - box.top - h) / 2;
    if (c.format & DT_BOTTOM) top = box.bottom - h;
    // The returned height runs from the top of the box to the bottom of the last line, so the
    // offset from centring or bottom alignment is part of it: 23 + 15 = 38 in that example.
    EXPECT_EQ(DrawTextW(drawn.dc, c.text, -1, &r, c.format), top - box.top + count * h);
    for (int i = 0; i < count; ++i) {
      const std::u16string& l = c.lines[static_cast<size_t>(i)];
      const int w = widths[static_cast<size_t>(i)];
      const int x = (c.format & DT_CENTER) ? box.left + (box.right - box.left - w) / 2
                    : (c.format & DT_RIGHT) ? box.right - w
                                            : box.left;
      const int y = top + i * h;
      TextOutW(composed.dc, x, y, l.data(), static_cast<int>(l.size()));
      const int m = c.marked[static_cast<size_t>(i)];
      if (m >= 0) {
        // The underline below the marked character, as wide as its advance.
        SIZE before{}, upto{};
        GetTextExtentPoint32W(composed.dc, l.data(), m, &before);
        GetTextExtentPoint32W(composed.dc, l.data(), m + 1, &upto);
        int row = -1;
        // Searches below the baseline for a row where the drawn picture has the text colour at
        // both ends of the character while the composed one still shows paper. This takes the
        // underline's row from the picture and leaves its exact place to the font.
        for (int yy = y + tm.tmAscent; yy < y + h && row < 0; ++yy) {
          if (drawn.at(x + before.cx, yy) == 0x80000080 && drawn.at(x + upto.cx - 1, yy) == 0x80000080 &&
              composed.at(x + before.cx, yy) == kPaper)
            row = yy;
        }
        ASSERT_GE(row, 0) << "no underline";
        for (int xx = 0; xx < 160; ++xx) {
          if (xx < x + before.cx || xx >= x + upto.cx) {
            EXPECT_EQ(drawn.at(xx, row), composed.at(xx, row)) << xx;
          }
        }
        RECT under{x + before.cx, row, x + upto.cx, row + 1};
        // The same one-pixel line is added to the composed picture, so that the comparison of the
        // complete pictures below covers marked lines too.
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 0x80));
        FillRect(composed.dc, &under, b);
        DeleteObject(b);
      }
    }
    EXPECT_EQ(drawn.pixels(), composed.pixels());
  }

  // Clipped to the rectangle unless DT_NOCLIP.
  for (UINT noclip : {0u, static_cast<UINT>(DT_NOCLIP)}) {
    Canvas c(160, 40, font);
    // The text is far wider than these 20 pixels, so ink right of x 30 appears exactly when
    // clipping is turned off.
    RECT narrow{10, 5, 30, 30};
    DrawTextW(c.dc, u"a long line of text", -1, &narrow, DT_LEFT | noclip);
    EXPECT_EQ(c.ink().right > 30, noclip != 0);
  }
  DeleteObject(font);
}

// The caption shows the title in the caption font and colour, over the
// caption colour, between the icon and the buttons.
TEST_F(Fonts, CaptionShowsTheTitle) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"FontsCaption";
  RegisterClassExW(&wc);
  auto ink_in_title = [](const char16_t* title) {
    HWND w = CreateWindowExW(0, u"FontsCaption", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    plat::Pixels p;
    EXPECT_TRUE(plat::window_pixels(w, true, p));
    const COLORREF c = GetSysColor(COLOR_ACTIVECAPTION);
    // Rearranges the COLORREF, which has red in its low byte, into the opaque ARGB form of the
    // captured pixels.
    const uint32_t caption = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    int ink = 0;
    // The band lies within the caption, right of the icon and left of the buttons, so what differs
    // from the caption colour there can be put down to the title. The empty title below must give
    // 0, which confirms that the band is otherwise plain.
    for (int y = 9; y < 30; ++y)
      for (int x = 40; x < 150; ++x)
        if (p.argb[static_cast<size_t>(y * p.width + x)] != caption) ++ink;
    DestroyWindow(w);
    return ink;
  };
  EXPECT_GT(ink_in_title(u"Hello"), 20);
  EXPECT_EQ(ink_in_title(u""), 0);
}

}  // namespace font_cases
