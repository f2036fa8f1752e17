// HTML attribute values and text: colours, lengths, alignments, list
// markers, font sizes and fonts, the STYLE attribute, charsets, entities
// and white space.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "intl/conv.h"
#include "intl/encconv.h"
#include "intl/utf8.h"
#include "plat/types.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/fonts.h"
#include "uistyles/html.h"
#include "uistyles/markup.h"

const int ui_html_font_sizes[15] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26};

namespace {

struct hv_ColourName {
  const char* name;
  uint32_t rgb;
};
struct hv_Entity {
  const char* name;
  uint16_t code;
};
struct hv_Charset {
  const char* name;
  int code;
};

// Colour names, upper case and sorted: RRGGBB.
const hv_ColourName kColourNames[140] = {
    {"ALICEBLUE", 0xf0f8ff}, {"ANTIQUEWHITE", 0xfaebd7}, {"AQUA", 0x00ffff}, {"AQUAMARINE", 0x7fffd4},
    {"AZURE", 0xf0ffff}, {"BEIGE", 0xf5f5dc}, {"BISQUE", 0xffe4c4}, {"BLACK", 0x000000},
    {"BLANCHEDALMOND", 0xffebcd}, {"BLUE", 0x0000ff}, {"BLUEVIOLET", 0x8a2be2}, {"BROWN", 0xa52a2a},
    {"BURLYWOOD", 0xdeb887}, {"CADETBLUE", 0x5f9ea0}, {"CHARTREUSE", 0x7fff00}, {"CHOCOLATE", 0xd2691e},
    {"CORAL", 0xff7f50}, {"CORNFLOWERBLUE", 0x6495ed}, {"CORNSILK", 0xfff8dc}, {"CRIMSON", 0xdc143c},
    {"CYAN", 0x00ffff}, {"DARKBLUE", 0x00008b}, {"DARKCYAN", 0x008b8b}, {"DARKGOLDENROD", 0xb8860b},
    {"DARKGRAY", 0xa9a9a9}, {"DARKGREEN", 0x006400}, {"DARKKHAKI", 0xbdb76b}, {"DARKMAGENTA", 0x8b008b},
    {"DARKOLIVEGREEN", 0x556b2f}, {"DARKORANGE", 0xff8c00}, {"DARKORCHID", 0x9932cc}, {"DARKRED", 0x8b0000},
    {"DARKSALMON", 0xe9967a}, {"DARKSEAGREEN", 0x8fbc8f}, {"DARKSLATEBLUE", 0x483d8b}, {"DARKSLATEGRAY", 0x2f4f4f},
    {"DARKTURQUOISE", 0x00ced1}, {"DARKVIOLET", 0x9400d3}, {"DEEPPINK", 0xff1493}, {"DEEPSKYBLUE", 0x00bfff},
    {"DIMGRAY", 0x696969}, {"DODGERBLUE", 0x1e90ff}, {"FIREBRICK", 0xb22222}, {"FLORALWHITE", 0xfffaf0},
    {"FORESTGREEN", 0x228b22}, {"FUCHSIA", 0xff00ff}, {"GAINSBORO", 0xdcdcdc}, {"GHOSTWHITE", 0xf8f8ff},
    {"GOLD", 0xffd700}, {"GOLDENROD", 0xdaa520}, {"GRAY", 0x808080}, {"GREEN", 0x008000},
    {"GREENYELLOW", 0xadff2f}, {"HONEYDEW", 0xf0fff0}, {"HOTPINK", 0xff69b4}, {"INDIANRED", 0xcd5c5c},
    {"INDIGO", 0x4b0082}, {"IVORY", 0xfffff0}, {"KHAKI", 0xf0e68c}, {"LAVENDER", 0xe6e6fa},
    {"LAVENDERBLUSH", 0xfff0f5}, {"LAWNGREEN", 0x7cfc00}, {"LEMONCHIFFON", 0xfffacd}, {"LIGHTBLUE", 0xadd8e6},
    {"LIGHTCORAL", 0xf08080}, {"LIGHTCYAN", 0xe0ffff}, {"LIGHTGOLDENRODYELLOW", 0xfafad2}, {"LIGHTGREEN", 0x90ee90},
    {"LIGHTGREY", 0xd3d3d3}, {"LIGHTPINK", 0xffb6c1}, {"LIGHTSALMON", 0xffa07a}, {"LIGHTSEAGREEN", 0x20b2aa},
    {"LIGHTSKYBLUE", 0x87cefa}, {"LIGHTSLATEGRAY", 0x778899}, {"LIGHTSTEELBLUE", 0xb0c4de}, {"LIGHTYELLOW", 0xffffe0},
    {"LIME", 0x00ff00}, {"LIMEGREEN", 0x32cd32}, {"LINEN", 0xfaf0e6}, {"MAGENTA", 0xff00ff},
    {"MAROON", 0x800000}, {"MEDIUMAQUAMARINE", 0x66cdaa}, {"MEDIUMBLUE", 0x0000cd}, {"MEDIUMORCHID", 0xba55d3},
    {"MEDIUMPURPLE", 0x9370db}, {"MEDIUMSEAGREEN", 0x3cb371}, {"MEDIUMSLATEBLUE", 0x7b68ee}, {"MEDIUMSPRINGGREEN", 0x00fa9a},
    {"MEDIUMTURQUOISE", 0x48d1cc}, {"MEDIUMVIOLETRED", 0xc71585}, {"MIDNIGHTBLUE", 0x191970}, {"MINTCREAM", 0xf5fffa},
    {"MISTYROSE", 0xffe4e1}, {"MOCCASIN", 0xffe4b5}, {"NAVAJOWHITE", 0xffdead}, {"NAVY", 0x000080},
    {"OLDLACE", 0xfdf5e6}, {"OLIVE", 0x808000}, {"OLIVEDRAB", 0x6b8e23}, {"ORANGE", 0xffa500},
    {"ORANGERED", 0xff4500}, {"ORCHID", 0xda70d6}, {"PALEGOLDENROD", 0xeee8aa}, {"PALEGREEN", 0x98fb98},
    {"PALETURQUOISE", 0xafeeee}, {"PALEVIOLETRED", 0xdb7093}, {"PAPAYAWHIP", 0xffefd5}, {"PEACHPUFF", 0xffdab9},
    {"PERU", 0xcd853f}, {"PINK", 0xffc0cb}, {"PLUM", 0xdda0dd}, {"POWDERBLUE", 0xb0e0e6},
    {"PURPLE", 0x800080}, {"RED", 0xff0000}, {"ROSYBROWN", 0xbc8f8f}, {"ROYALBLUE", 0x4169e1},
    {"SADDLEBROWN", 0x8b4513}, {"SALMON", 0xfa8072}, {"SANDYBROWN", 0xf4a460}, {"SEAGREEN", 0x2e8b57},
    {"SEASHELL", 0xfff5ee}, {"SIENNA", 0xa0522d}, {"SILVER", 0xc0c0c0}, {"SKYBLUE", 0x87ceeb},
    {"SLATEBLUE", 0x6a5acd}, {"SLATEGRAY", 0x708090}, {"SNOW", 0xfffafa}, {"SPRINGGREEN", 0x00ff7f},
    {"STEELBLUE", 0x4682b4}, {"TAN", 0xd2b48c}, {"TEAL", 0x008080}, {"THISTLE", 0xd8bfd8},
    {"TOMATO", 0xff6347}, {"TURQUOISE", 0x40e0d0}, {"VIOLET", 0xee82ee}, {"WHEAT", 0xf5deb3},
    {"WHITE", 0xffffff}, {"WHITESMOKE", 0xf5f5f5}, {"YELLOW", 0xffff00}, {"YELLOWGREEN", 0x9acd32},
};
// Character entities, sorted by name (case-sensitive).
const hv_Entity kEntities[252] = {
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913}, {"Aring", 197},
    {"Atilde", 195}, {"Auml", 196}, {"Beta", 914}, {"Ccedil", 199}, {"Chi", 935}, {"Dagger", 8225},
    {"Delta", 916}, {"ETH", 208}, {"Eacute", 201}, {"Ecirc", 202}, {"Egrave", 200}, {"Epsilon", 917},
    {"Eta", 919}, {"Euml", 203}, {"Gamma", 915}, {"Iacute", 205}, {"Icirc", 206}, {"Igrave", 204},
    {"Iota", 921}, {"Iuml", 207}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Ntilde", 209},
    {"Nu", 925}, {"OElig", 338}, {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937},
    {"Omicron", 927}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934}, {"Pi", 928},
    {"Prime", 8243}, {"Psi", 936}, {"Rho", 929}, {"Scaron", 352}, {"Sigma", 931}, {"THORN", 222},
    {"Tau", 932}, {"Theta", 920}, {"Uacute", 218}, {"Ucirc", 219}, {"Ugrave", 217}, {"Upsilon", 933},
    {"Uuml", 220}, {"Xi", 926}, {"Yacute", 221}, {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225},
    {"acirc", 226}, {"acute", 180}, {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501}, {"alpha", 945},
    {"amp", 38}, {"and", 8743}, {"ang", 8736}, {"aring", 229}, {"asymp", 8776}, {"atilde", 227},
    {"auml", 228}, {"bdquo", 8222}, {"beta", 946}, {"brvbar", 166}, {"bull", 8226}, {"cap", 8745},
    {"ccedil", 231}, {"cedil", 184}, {"cent", 162}, {"chi", 967}, {"circ", 710}, {"clubs", 9827},
    {"cong", 8773}, {"copy", 169}, {"crarr", 8629}, {"cup", 8746}, {"curren", 164}, {"dArr", 8659},
    {"dagger", 8224}, {"darr", 8595}, {"deg", 176}, {"delta", 948}, {"diams", 9830}, {"divide", 247},
    {"eacute", 233}, {"ecirc", 234}, {"egrave", 232}, {"empty", 8709}, {"emsp", 8195}, {"ensp", 8194},
    {"epsilon", 949}, {"equiv", 8801}, {"eta", 951}, {"eth", 240}, {"euml", 235}, {"euro", 8364},
    {"exist", 8707}, {"fnof", 402}, {"forall", 8704}, {"frac12", 189}, {"frac14", 188}, {"frac34", 190},
    {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62}, {"hArr", 8660}, {"harr", 8596},
    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237}, {"icirc", 238}, {"iexcl", 161}, {"igrave", 236},
    {"image", 8465}, {"infin", 8734}, {"int", 8747}, {"iota", 953}, {"iquest", 191}, {"isin", 8712},
    {"iuml", 239}, {"kappa", 954}, {"lArr", 8656}, {"lambda", 955}, {"lang", 9001}, {"laquo", 171},
    {"larr", 8592}, {"lceil", 8968}, {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674}, {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60}, {"macr", 175},
    {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722}, {"mu", 956}, {"nabla", 8711},
    {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800}, {"ni", 8715}, {"not", 172}, {"notin", 8713},
    {"nsub", 8836}, {"ntilde", 241}, {"nu", 957}, {"oacute", 243}, {"ocirc", 244}, {"oelig", 339},
    {"ograve", 242}, {"oline", 8254}, {"omega", 969}, {"omicron", 959}, {"oplus", 8853}, {"or", 8744},
    {"ordf", 170}, {"ordm", 186}, {"oslash", 248}, {"otilde", 245}, {"otimes", 8855}, {"ouml", 246},
    {"para", 182}, {"part", 8706}, {"permil", 8240}, {"perp", 8869}, {"phi", 966}, {"pi", 960},
    {"piv", 982}, {"plusmn", 177}, {"pound", 163}, {"prime", 8242}, {"prod", 8719}, {"prop", 8733},
    {"psi", 968}, {"quot", 34}, {"rArr", 8658}, {"radic", 8730}, {"rang", 9002}, {"raquo", 187},
    {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476}, {"reg", 174}, {"rfloor", 8971},
    {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217}, {"sbquo", 8218}, {"scaron", 353},
    {"sdot", 8901}, {"sect", 167}, {"shy", 173}, {"sigma", 963}, {"sigmaf", 962}, {"sim", 8764},
    {"spades", 9824}, {"sub", 8834}, {"sube", 8838}, {"sum", 8721}, {"sup", 8835}, {"sup1", 185},
    {"sup2", 178}, {"sup3", 179}, {"supe", 8839}, {"szlig", 223}, {"tau", 964}, {"there4", 8756},
    {"theta", 952}, {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254}, {"tilde", 732}, {"times", 215},
    {"trade", 8482}, {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593}, {"ucirc", 251}, {"ugrave", 249},
    {"uml", 168}, {"upsih", 978}, {"upsilon", 965}, {"uuml", 252}, {"weierp", 8472}, {"xi", 958},
    {"yacute", 253}, {"yen", 165}, {"yuml", 255}, {"zeta", 950}, {"zwj", 8205}, {"zwnj", 8204},
};
// hv_Charset names, sorted ignoring case, with their code pages.
const hv_Charset kCharsets[137] = {
    {"ANSI_X3.4-1968", 37}, {"ANSI_X3.4-1986", 37}, {"arabic", 16}, {"ascii", 37}, {"Big5", 46},
    {"chinese", 45}, {"cn-big5", 46}, {"CN-GB", 45}, {"cp367", 37}, {"cp819", 11},
    {"csASCII", 37}, {"csbig5", 46}, {"csEUCKR", 48}, {"csEUCPkdFmtJapanese", 50}, {"csGB2312", 45},
    {"csGB231280", 45}, {"csISO", 11}, {"csISO58GB231280", 45}, {"csISOLatin4", 14}, {"csISOLatin5", 19},
    {"csISOLatinArabic", 16}, {"csISOLatinCyrillic", 15}, {"csISOLatinGreek", 17}, {"csISOLatinHebrew", 18}, {"csKOI8R", 55},
    {"csKSC56011987", 48}, {"csShiftJIS", 47}, {"csWindows31J", 47}, {"cyrillic", 15}, {"DOS-874", 30},
    {"ECMA-114", 16}, {"ECMA-118", 17}, {"ELOT_928", 17}, {"EUC-JP", 50}, {"EUC-KR", 48},
    {"Extended_UNIX_Code_Packed_Format_for_Japanese", 50}, {"GB2312", 45}, {"GB2312-80", 45}, {"GB231280", 45}, {"GBK", 51},
    {"GB_2312-80", 45}, {"greek", 17}, {"greek8", 17}, {"hebrew", 18}, {"IBM367", 37},
    {"ibm819", 11}, {"ISO-8859-1", 11}, {"ISO-8859-11", 30}, {"ISO-8859-15", 25}, {"ISO-8859-2", 12},
    {"ISO-8859-3", 13}, {"ISO-8859-4", 14}, {"ISO-8859-5", 15}, {"ISO-8859-6", 16}, {"ISO-8859-7", 17},
    {"ISO-8859-8", 18}, {"ISO-8859-9", 19}, {"iso-ir-100", 11}, {"iso-ir-109", 13}, {"iso-ir-110", 14},
    {"iso-ir-126", 17}, {"iso-ir-127", 16}, {"iso-ir-138", 18}, {"iso-ir-144", 15}, {"iso-ir-148", 19},
    {"iso-ir-149", 48}, {"iso-ir-58", 45}, {"iso-ir-6", 37}, {"ISO646-US", 37}, {"iso8859-1", 11},
    {"ISO_646.irv:1991", 37}, {"iso_8859-1", 11}, {"ISO_8859-15", 25}, {"iso_8859-1:1987", 11}, {"ISO_8859-3", 13},
    {"ISO_8859-3:1988", 13}, {"ISO_8859-4", 14}, {"ISO_8859-4:1988", 14}, {"ISO_8859-5", 15}, {"ISO_8859-5:1988", 15},
    {"ISO_8859-6", 16}, {"ISO_8859-6:1987", 16}, {"ISO_8859-7", 17}, {"ISO_8859-7:1987", 17}, {"ISO_8859-8", 18},
    {"ISO_8859-8:1988", 18}, {"ISO_8859-9", 19}, {"ISO_8859-9:1989", 19}, {"koi", 55}, {"koi8", 55},
    {"KOI8-R", 55}, {"koi8r", 55}, {"korean", 48}, {"KSC5601", 48}, {"KSC_5601", 48},
    {"ks_c_5601", 48}, {"ks_c_5601-1989", 48}, {"ks_c_5601_1987", 48}, {"l1", 11}, {"l3", 13},
    {"l4", 14}, {"l5", 19}, {"l9", 25}, {"Latin1", 11}, {"Latin3", 13},
    {"Latin4", 14}, {"Latin5", 19}, {"Latin9", 25}, {"ms_Kanji", 47}, {"Shift-JIS", 47},
    {"Shift_JIS", 47}, {"SJIS", 47}, {"TIS-620", 30}, {"unicode", 2}, {"unicodeFFFE", 3},
    {"us", 37}, {"us-ascii", 37}, {"utf-16", 2}, {"UTF-8", 1}, {"UTF8", 1},
    {"UTF_8", 1}, {"visual", 18}, {"windows-1250", 35}, {"windows-1251", 36}, {"windows-1252", 37},
    {"windows-1253", 38}, {"windows-1254", 39}, {"windows-1255", 18}, {"windows-874", 30}, {"x-ansi", 37},
    {"x-cp1250", 35}, {"x-cp1251", 36}, {"x-euc", 50}, {"x-euc-jp", 50}, {"x-ms-cp932", 47},
    {"x-sjis", 47}, {"x-x-big5", 46},
};

char hv_up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// strcmp of the two texts in upper case.
int hv_compare_ci(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(hv_up(*a));
    const auto y = static_cast<unsigned char>(hv_up(*b));
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}
bool hv_equal_ci(const char* a, const char* b) { return hv_compare_ci(a, b) == 0; }

template <typename T, size_t N, typename Cmp>
const T* hv_search(const T (&table)[N], const char* key, Cmp cmp) {
  size_t lo = 0;
  size_t hi = N;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = cmp(key, table[mid].name);
    if (c == 0) return &table[mid];
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return nullptr;
}

int hv_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hv_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hv_digit(char c) { return c >= '0' && c <= '9'; }

ui_color_t hv_rgb_colour(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<ui_color_t>(0x01000000u | (b << 16) | (g << 8) | r);
}

struct hv_KeywordValue {
  const char* word;
  int value;
};
int hv_keyword(const char* text, const hv_KeywordValue* table, size_t n, int* out) {
  if (text == nullptr || text[0] == '\0') return -1;
  for (size_t i = 0; i < n; ++i) {
    if (hv_equal_ci(text, table[i].word)) {
      *out = table[i].value;
      return 0;
    }
  }
  return -1;
}

bool hv_html_space(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The character of an entity candidate (between "&" and ";"), or -1.
int hv_entity_code(const WCHAR* s, size_t n) {
  if (n == 0) return -1;
  if (s[0] == u'#') {
    const bool hex = n > 1 && (s[1] == u'x' || s[1] == u'X');
    size_t i = hex ? 2 : 1;
    if (i >= n) return -1;
    uint32_t v = 0;
    for (; i < n; ++i) {
      const int d = s[i] < 0x80 ? hv_hex_value(static_cast<char>(s[i])) : -1;
      if (d < 0 || (!hex && d > 9)) return -1;
      v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      if (v > 0xFFFF) return -1;
    }
    // Lone surrogate halves stay text.
    if (v < 33 || (v >= 0xD800 && v <= 0xDFFF)) return -1;
    return static_cast<int>(v);
  }
  if (n > 16) return -1;
  char name[17];
  for (size_t i = 0; i < n; ++i) {
    if (s[i] >= 0x80) return -1;
    name[i] = static_cast<char>(s[i]);
  }
  name[n] = '\0';
  const hv_Entity* e = hv_search(kEntities, name, [](const char* a, const char* b) { return std::strcmp(a, b); });
  return e != nullptr ? e->code : -1;
}

std::u16string g_marker;

// 1 a, 26 z, 27 aa, 28 ab ...
void hv_letters(std::u16string& out, int n, char16_t first) {
  std::u16string rev;
  while (n > 0) {
    --n;
    rev.push_back(static_cast<char16_t>(first + n % 26));
    n /= 26;
  }
  out.assign(rev.rbegin(), rev.rend());
}

}  // namespace

int _ui_html_read_color(const char* text, ui_color_t* colour) {
  if (text == nullptr || text[0] == '\0' || colour == nullptr) return -1;
  if (hv_letter(text[0])) {
    const hv_ColourName* c = hv_search(kColourNames, text, hv_compare_ci);
    if (c != nullptr) {
      *colour = hv_rgb_colour(c->rgb >> 16, (c->rgb >> 8) & 0xFF, c->rgb & 0xFF);
      return 0;
    }
  }
  const char* d = text[0] == '#' ? text + 1 : text;
  size_t n = 0;
  for (; d[n] != '\0'; ++n) {
    if (hv_hex_value(d[n]) < 0) return -1;
  }
  auto h = [d](size_t i) { return static_cast<uint32_t>(hv_hex_value(d[i])); };
  switch (n) {
    case 6: *colour = hv_rgb_colour(h(0) * 16 + h(1), h(2) * 16 + h(3), h(4) * 16 + h(5)); break;
    case 4: *colour = hv_rgb_colour(h(0) * 16 + h(1), h(2) * 16 + h(3), 0); break;
    case 3: *colour = hv_rgb_colour(h(0) * 17, h(1) * 17, h(2) * 17); break;
    case 2: *colour = hv_rgb_colour(h(0) * 16 + h(1), 0, 0); break;
    case 0: return -1;
    default: break;  // accepted, the colour stays
  }
  return 0;
}

int _ui_html_read_length(const char* text, int* length) {
  if (text == nullptr || !hv_digit(text[0]) || length == nullptr) return -1;
  long v = 0;
  for (const char* p = text; hv_digit(*p) && v <= UI_HTML_MAX_PIXELS; ++p) v = v * 10 + (*p - '0');
  if (v > UI_HTML_MAX_PIXELS) v = UI_HTML_MAX_PIXELS;
  const size_t n = std::strlen(text);
  *length = text[n - 1] == '%' ? -static_cast<int>(v) : static_cast<int>(v);
  return 0;
}

int _ui_html_read_align(const char* text, int* align) {
  static const hv_KeywordValue kTable[] = {{"LEFT", 0},   {"JUSTIFY", 0},   {"RIGHT", 1},
                                        {"CENTER", 2}, {"ABSCENTER", 2}, {"MIDDLE", 2}};
  return align == nullptr ? -1 : hv_keyword(text, kTable, 6, align);
}

int _ui_html_read_valign(const char* text, int* valign) {
  static const hv_KeywordValue kTable[] = {{"TOP", 3},      {"TEXT-TOP", 3},  {"BOTTOM", 4}, {"TEXT-BOTTOM", 0},
                                        {"BASELINE", 0}, {"CENTER", 2},    {"ABSCENTER", 2}, {"MIDDLE", 2}};
  return valign == nullptr ? -1 : hv_keyword(text, kTable, 8, valign);
}

int _ui_html_read_list_type(const char* text, int* type) {
  static const hv_KeywordValue kTable[] = {{"DISC", 0}, {"SQUARE", 1}, {"CIRCLE", 2}};
  if (type == nullptr || text == nullptr) return -1;
  if (hv_keyword(text, kTable, 3, type) == 0) return 0;
  static const char* const kExact[] = {"A", "a", "I", "i", "1"};
  for (int i = 0; i < 5; ++i) {
    if (std::strcmp(text, kExact[i]) == 0) {
      *type = 3 + i;
      return 0;
    }
  }
  return -1;
}

const WCHAR* _ui_html_marker_text(int type, int number) {
  static const char* const kHundreds[] = {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"};
  static const char* const kTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
  static const char* const kUnits[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
  std::string s;
  if (type == 0 || type == 2) {
    s = "o";
  } else if (type == 1) {
    s = "x";
  } else if ((type == 3 || type == 4) && number > 0) {
    hv_letters(g_marker, number, type == 3 ? u'A' : u'a');
    return g_marker.c_str();
  } else if ((type == 5 || type == 6) && number > 0) {
    // Past the tables: one m per thousand.
    s.assign(static_cast<size_t>(number / 1000), 'm');
    const int n = number % 1000;
    s += std::string(kHundreds[n / 100]) + kTens[(n / 10) % 10] + kUnits[n % 10];
    if (type == 5) {
      for (char& c : s) c = hv_up(c);
    }
  } else {
    s = std::to_string(number);
  }
  g_marker.assign(s.begin(), s.end());
  return g_marker.c_str();
}

int _ui_html_read_font_size(const char* text, int* index) {
  if (text == nullptr || index == nullptr) return -1;
  const char sign = text[0] == '+' || text[0] == '-' ? text[0] : '\0';
  const char* d = sign != '\0' ? text + 1 : text;
  if (!hv_digit(d[0])) return -1;
  int v = 0;
  for (; hv_digit(*d) && v < 1000; ++d) v = v * 10 + (*d - '0');
  const int i = sign == '+' ? *index + v : sign == '-' ? *index - v : v + 4;
  *index = i < 0 ? 0 : i > 14 ? 14 : i;
  return 0;
}

DBHandle _ui_html_font(ui_html_state_t* state) {
  if (state == nullptr) return DB_HANDLE_ERROR;
  if (state->font != DB_HANDLE_ERROR) return state->font;
  const int i = state->p.size_index < 0 ? 0 : state->p.size_index > 14 ? 14 : state->p.size_index;
  const int b = static_cast<int>(state->p.point_size);
  int size = i < 7 && b < 12 ? b + i - 7 : b * ui_html_font_sizes[i] / 12;
  if (size < 3) size = 2;
  if ((state->p.run_flags & (UI_HTML_SUPER | UI_HTML_SUB)) != 0) size = size * 7 / 10;
  if (size > 0) {
    size = size * state->p.scale / 100;
    if (size < 1) size = 1;
  }
  const char* face = state->p.face;
  if (face == nullptr && state->p.base_font != DB_HANDLE_ERROR) {
    if (_ui_font_get_info(state->p.base_font, &face, nullptr, nullptr) != 0) face = nullptr;
  }
  if (face == nullptr) return DB_HANDLE_ERROR;
  state->font = _ui_font_find(face, static_cast<int>(state->p.font_style), size);
  return state->font;
}

int _ui_html_read_font_style(const char* text, uint32_t* font_style, uint32_t* run_flags) {
  if (text == nullptr || font_style == nullptr || run_flags == nullptr) return -1;
  if ((*run_flags & UI_HTML_ITALIC) != 0) {
    if (!hv_equal_ci(text, "NORMAL")) return -1;
    *run_flags &= ~UI_HTML_ITALIC;
    *font_style &= ~UI_HTML_FONT_ITALIC;
    return 0;
  }
  if (!hv_equal_ci(text, "ITALIC")) return -1;
  *run_flags |= UI_HTML_ITALIC;
  *font_style |= UI_HTML_FONT_ITALIC;
  return 0;
}

int _ui_html_read_font_weight(const char* text, uint32_t* font_style, uint32_t* run_flags) {
  if (text == nullptr || font_style == nullptr || run_flags == nullptr) return -1;
  const bool bold = (*run_flags & UI_HTML_BOLD) != 0;
  bool set = false;
  if (bold && hv_equal_ci(text, "NORMAL")) {
    set = false;
  } else if (!bold && hv_equal_ci(text, "BOLD")) {
    set = true;
  } else {
    if (!hv_digit(text[0])) return -1;
    // Read saturating just past the range, so that a long number stays
    // out of it instead of wrapping into it.
    int n = 0;
    for (const char* d = text; hv_digit(*d) && n <= 900; ++d) n = n * 10 + (*d - '0');
    if (n < 101 || n > 900) return -1;
    set = (n + 50) / 100 > 6;
    if (set == bold) return -1;
  }
  if (set) {
    *run_flags |= UI_HTML_BOLD;
    *font_style |= UI_HTML_FONT_BOLD;
  } else {
    *run_flags &= ~UI_HTML_BOLD;
    *font_style &= ~UI_HTML_FONT_BOLD;
  }
  return 0;
}

int _ui_html_read_text_decoration(const char* text, uint32_t*, uint32_t* run_flags) {
  if (text == nullptr || run_flags == nullptr) return -1;
  if (hv_equal_ci(text, "NONE")) {
    *run_flags &= ~(UI_HTML_UNDERLINE | UI_HTML_STRIKE);
  } else if (hv_equal_ci(text, "UNDERLINE")) {
    *run_flags |= UI_HTML_UNDERLINE;
  } else if (hv_equal_ci(text, "LINE-THROUGH")) {
    *run_flags |= UI_HTML_STRIKE;
  }
  return -1;  // the font style never changes
}

void _ui_html_read_style_attributes(const ui_markup_node_t* element, ui_html_state_t* state) {
  if (element == nullptr || state == nullptr) return;
  for (int a = 0; a < element->attr_count; ++a) {
    const char* name = element->attrs[a].name;
    const char* value = element->attrs[a].value;
    if (value == nullptr) continue;
    const struct {
      const char* name;
      const char** field;
    } kStrings[] = {{"ID", &state->id},
                    {"TITLE", &state->title},
                    {"ONMOUSEMOVE", &state->onmousemove},
                    {"ONCLICK", &state->onclick},
                    {"ONCONTEXTMENU", &state->oncontextmenu}};
    bool done = false;
    for (const auto& s : kStrings) {
      if (std::strcmp(name, s.name) == 0) {
        if (value[0] != '\0') *s.field = value;
        done = true;
      }
    }
    if (done || std::strcmp(name, "STYLE") != 0) continue;
    bool font_changed = false;
    std::string rest = value;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t semi = rest.find(';', start);
      if (semi == std::string::npos) semi = rest.size();
      const std::string piece = rest.substr(start, semi - start);
      start = semi + 1;
      const char* p = piece.c_str();
      ui_markup_attr_t pair{};
      if (_ui_markup_parse_attribute(nullptr, &p, nullptr, 1, &pair) == 0) continue;
      const char* prop = pair.name;
      const char* v = pair.value;
      if (hv_equal_ci(prop, "background") || hv_equal_ci(prop, "background-color")) {
        _ui_html_read_color(v, &state->p.background);
      } else if (hv_equal_ci(prop, "color")) {
        _ui_html_read_color(v, &state->p.text_color);
      } else if (hv_equal_ci(prop, "font-style")) {
        font_changed |= _ui_html_read_font_style(v, &state->p.font_style, &state->p.run_flags) == 0;
      } else if (hv_equal_ci(prop, "font-weight")) {
        font_changed |= _ui_html_read_font_weight(v, &state->p.font_style, &state->p.run_flags) == 0;
      } else if (hv_equal_ci(prop, "text-align")) {
        _ui_html_read_align(v, &state->align);
      } else if (hv_equal_ci(prop, "text-decoration")) {
        _ui_html_read_text_decoration(v, &state->p.font_style, &state->p.run_flags);
      } else if (hv_equal_ci(prop, "vertical-align")) {
        int va = 0;
        if (_ui_html_read_valign(v, &va) == 0) state->valign = va == 2 ? 1 : va;
      }
      freemem(pair.name);
      freemem(pair.value);
    }
    if (font_changed) state->font = DB_HANDLE_ERROR;
  }
}

int _ui_html_find_charset(const char* name, int* code) {
  if (name == nullptr || code == nullptr) return -1;
  const hv_Charset* c = hv_search(kCharsets, name, hv_compare_ci);
  if (c == nullptr) return -1;
  *code = c->code;
  return 0;
}

WCHAR* _ui_html_text_to_wide(const ui_html_state_t* state, const char* text) {
  if (text == nullptr) return nullptr;
  const int c = state != nullptr ? state->p.charset : 0;
  WCHAR* out = nullptr;
  int len = 0;
  if (c >= 0 && c <= 62 && c != 2 &&
      btk_encoding_to_wide_alloc(&out, &len, text, -1, c == 0 ? BTK_ROW_NATIVE : c) == 0 && out != nullptr) {
    return out;
  }
  freemem(out);
  out = btk_native_to_wide_dup(text);
  if (out != nullptr) return out;
  // Not even native text: each byte stands for the character of its value.
  const size_t n = std::strlen(text);
  out = static_cast<WCHAR*>(getmem((n + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  for (size_t i = 0; i <= n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

WCHAR* _ui_html_decode_text(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  std::u16string out;
  bool changed = false;
  size_t amp = std::u16string::npos;  // start of the pending candidate in text
  size_t i = 0;
  const auto flush = [&](size_t to) {
    if (amp != std::u16string::npos) out.append(text + amp, to - amp);
    amp = std::u16string::npos;
  };
  for (; text[i] != 0; ++i) {
    const WCHAR c = text[i];
    if (c == u'&') {
      flush(i);
      amp = i;
    } else if (c == u';' && amp != std::u16string::npos) {
      const int code = hv_entity_code(text + amp + 1, i - amp - 1);
      if (code >= 0) {
        out.push_back(static_cast<WCHAR>(code));
        amp = std::u16string::npos;
        changed = true;
      } else {
        flush(i + 1);
      }
    } else if (c < 0x80 && hv_html_space(c)) {
      flush(i);
      if (c != u' ') changed = true;
      out.push_back(u' ');
      while (text[i + 1] != 0 && text[i + 1] < 0x80 && hv_html_space(text[i + 1])) {
        ++i;
        changed = true;
      }
    } else if (amp == std::u16string::npos) {
      out.push_back(c);
    }
  }
  flush(i);
  if (!changed) return const_cast<WCHAR*>(text);
  auto* result = static_cast<WCHAR*>(getmem((out.size() + 1) * sizeof(WCHAR)));
  if (result == nullptr) return nullptr;
  std::memcpy(result, out.data(), out.size() * sizeof(WCHAR));
  result[out.size()] = 0;
  return result;
}
