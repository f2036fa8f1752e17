// The twenty supported languages, the encoding table and the C library's
// locale names, with the sorted indexes the module start builds over them.
#include <cstdlib>
#include <cstring>

#include "intl/lang.h"
#include "lang_internal.h"

namespace intl {

// Element 0 is the current language, filled by the set-up.
LanguageRecord g_languages[kLanguages + 1] = {
    {},
    {1, "usascii", "en", 0, "en_US", "english", 11, 11, 0, 0, nullptr, {}},
    {2, "japanese", "ja", 1, "ja_JP", "japanese", 47, 50, 0, 0, nullptr, {}},
    {3, "french", "fr", 2, "fr_FR", "french", 11, 11, 0, 0, nullptr, {}},
    {4, "german", "de", 3, "de_DE", "german", 11, 11, 0, 0, nullptr, {}},
    {5, "russian", "ru", 4, "ru_RU", "russian", 36, 36, 0, 0, nullptr, {}},
    {6, "italian", "it", 5, "it_IT", "italian", 11, 11, 0, 0, nullptr, {}},
    {7, "spanish", "es", 7, "es_ES", "spanish", 11, 11, 0, 0, nullptr, {}},
    {8, "korean", "ko", 8, "ko_KR", "korean", 48, 48, 0, 0, nullptr, {}},
    {9, "chinese_tw", "zh", 9, "zh_TW", "cht", 46, 46, 0, 0, nullptr, {}},
    {10, "chinese_cn", "zh", 10, "zh_CN", "chs", 45, 45, 0, 0, nullptr, {}},
    {11, "hebrew", "he", 12, "he_IL", "hebrew", 18, 18, 0, 0, nullptr, {}},
    {12, "greek", "el", 13, "el_EL", "greek", 38, 38, 0, 0, nullptr, {}},
    {13, "turkish", "tr", 14, "tr_TR", "turkish", 39, 39, 0, 0, nullptr, {}},
    {14, "czech", "cs", 15, "cs_CZ", "czech", 35, 35, 0, 0, nullptr, {}},
    {15, "polish", "pl", 16, "pl_PL", "polish", 35, 35, 0, 0, nullptr, {}},
    {16, "hungarian", "hu", 17, "hu_HU", "hungarian", 35, 35, 0, 0, nullptr, {}},
    {17, "slovenian", "sl", 18, "sl_SI", "slovenian", 35, 35, 0, 0, nullptr, {}},
    {18, "portuguese", "pt", 19, "pt_PT", "portuguese", 11, 11, 0, 0, nullptr, {}},
    {19, "slovak", "sk", 20, "sk_SK", "slovak", 35, 35, 0, 0, nullptr, {}},
    {20, "portuguese_br", "pt", 21, "pt_BR", "portuguese-brazilian", 11, 11, 0, 0, nullptr, {}},
};

LanguageRecord* g_language_by_index[kLanguages + 1];
const char* g_language_names[kLanguages];

namespace {

// Rows with a name; the others stay empty.
constexpr EncodingRecord enc(const char* name, uint8_t is_unicode, uint8_t multibyte,
                             uint8_t stateful, uint8_t euro, const char* alt = nullptr) {
  return {name, alt, nullptr, nullptr, is_unicode, multibyte, stateful, euro, 0};
}

}  // namespace

EncodingRecord g_encodings[kEncodings] = {
    /* 0 native, filled at set-up */ {},
    enc("UTF8", 1, 1, 0, 0),
    enc("UTF-16LE", 1, 0, 0, 0),
    enc("UTF-16BE", 1, 0, 0, 0),
    enc("UTF-32LE", 1, 0, 0, 0),
    enc("UTF-32BE", 1, 0, 0, 0),
    {},
    {},
    {},
    {},
    {},
    /* 11 */ enc("ISO-8859-1", 0, 0, 0, 0x80),
    enc("ISO-8859-2", 0, 0, 0, 0x80),
    enc("ISO-8859-3", 0, 0, 0, 0x80),
    enc("ISO-8859-4", 0, 0, 0, 0x80),
    enc("ISO-8859-5", 0, 0, 0, 0x80),
    enc("ISO-8859-6", 0, 0, 0, 0x80),
    enc("ISO-8859-7", 0, 0, 0, 0x80),
    enc("ISO-8859-8", 0, 0, 0, 0x80),
    enc("ISO-8859-9", 0, 0, 0, 0x80),
    {},
    {},
    {},
    {},
    {},
    /* 25 */ enc("ISO-8859-15", 0, 0, 0, 0x80),
    {},
    {},
    {},
    {},
    /* 30 */ enc("CP874", 0, 0, 0, 0x80),
    {},
    {},
    {},
    {},
    /* 35 */ enc("CP1250", 0, 0, 0, 0x80),
    enc("CP1251", 0, 0, 0, 0x80),
    enc("CP1252", 0, 0, 0, 0x80),
    enc("CP1253", 0, 0, 0, 0x80),
    enc("CP1254", 0, 0, 0, 0x80),
    {},
    {},
    {},
    {},
    {},
    /* 45 */ enc("GB2312", 0, 1, 0, 0x80),
    enc("BIG5", 0, 1, 0, 0x80),
    enc("SJIS", 0, 1, 0, 0),
    enc("EUC-KR", 0, 1, 0, 0x80),
    enc("EUC-JP", 0, 1, 0, 0x80),
    enc("IBM-954_P101-2007", 0, 1, 0, 0x80, "EUC-JP"),
    enc("GBK", 0, 1, 0, 0),
    {},
    {},
    {},
    /* 55 */ enc("KOI-8R", 0, 0, 0, 0x80),
    {},
    {},
    {},
    {},
    /* 60 */ enc("ISO-2022-JP", 0, 1, 1, 0),
    enc("ISO-2022-JP-1", 0, 1, 1, 0),
    enc("ISO-2022-JP-2", 0, 1, 1, 0),
};

const CrtName g_crt_names[kCrtNames] = {
    {"english", "en_US"},
    {"french", "fr_FR"},
    {"italian", "it_IT"},
    {"japanese", "ja_JP"},
    {"korean", "ko_KR"},
    {"german", "de_DE"},
    {"russian", "ru_RU"},
    {"spanish", "es_ES"},
    {"chs", "zh_CN"},
    {"cht", "zh_TW"},
    {"czech", "cs_CZ"},
    {"danish", "da_DK"},
    {"dutch", "nl_NL"},
    {"belgian", "nl_BE"},
    {"australian", "en_AU"},
    {"canadian", "en_CA"},
    {"english-nz", "en_NZ"},
    {"english-uk", "en_GB"},
    {"finnish", "fi_FI"},
    {"french-belgian", "fr_BE"},
    {"french-canadian", "fr_CA"},
    {"french-swiss", "fr_CH"},
    {"german-austrian", "de_AT"},
    {"german-swiss", "de_CH"},
    {"greek", "el_GR"},
    {"hungarian", "hu_HU"},
    {"icelandic", "is_IS"},
    {"italian-swiss", "it_CH"},
    {"polish", "pl_PL"},
    {"ptg", "pt_PT"},
    {"portuguese-brazilian", "pt_BR"},
    {"slovak", "sk_SK"},
    {"spanish-mexican", "es_MX"},
    {"swedish", "sv_SE"},
    {"turkish", "tr_TR"},
};

const DefaultCountry g_default_countries[kDefaultCountries] = {
    {"en", "US"}, {"ja", "JP"}, {"fr", "FR"}, {"de", "DE"}, {"ru", "RU"}, {"it", "IT"},
    {"es", "ES"}, {"ko", "KR"}, {"zh", "CN"}, {"he", "IL"}, {"el", "EL"}, {"tr", "TR"},
    {"cs", "CZ"}, {"pl", "PL"}, {"hu", "HU"}, {"sl", "SI"}, {"pt", "PT"}, {"sk", "SK"},
};

namespace {

const LanguageRecord* g_sorted[4][kLanguages];
bool g_indexes_built = false;

// Strings compare as the index order wants: a missing string first, then the
// first differing byte, the first one as a signed difference.
int compare_text(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  if (a[0] != b[0]) return static_cast<signed char>(a[0]) - static_cast<signed char>(b[0]);
  if (a[0] == 0) return 0;
  for (size_t i = 1;; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y || x == 0) return x - y;
  }
}

const char* text_of(const LanguageRecord* r, SortKey key) {
  switch (key) {
    case SortKey::Name:
      return r->name;
    case SortKey::Iso:
      return r->iso639;
    case SortKey::Posix:
      return r->posix;
    default:
      return nullptr;
  }
}

template <SortKey Key>
int compare_records(const void* pa, const void* pb) {
  const auto* a = *static_cast<const LanguageRecord* const*>(pa);
  const auto* b = *static_cast<const LanguageRecord* const*>(pb);
  int d = Key == SortKey::Id ? (a->id > b->id) - (a->id < b->id)
                             : compare_text(text_of(a, Key), text_of(b, Key));
  // Records that share a code (Chinese, Portuguese) keep their table order,
  // so that a search by code always finds the first of them.
  if (d == 0) d = a->index - b->index;
  return d;
}

// Index of the first record whose key equals the text (or id); 0 when none.
int search(SortKey key, const char* text, int id) {
  if (!g_indexes_built) build_language_indexes();
  const LanguageRecord* const* v = g_sorted[static_cast<int>(key)];
  int lo = 0, hi = kLanguages;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int d = key == SortKey::Id ? (v[mid]->id < id ? -1 : v[mid]->id > id)
                                     : compare_text(text_of(v[mid], key), text);
    if (d < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == kLanguages) return 0;
  const bool hit =
      key == SortKey::Id ? v[lo]->id == id : compare_text(text_of(v[lo], key), text) == 0;
  return hit ? v[lo]->index : 0;
}

}  // namespace

void build_language_indexes() {
  if (g_indexes_built) return;
  g_language_by_index[0] = &g_languages[0];
  for (int i = 1; i <= kLanguages; ++i) {
    g_language_by_index[i] = &g_languages[i];
    g_language_names[i - 1] = g_languages[i].name;
    for (auto& column : g_sorted) column[i - 1] = &g_languages[i];
  }
  std::qsort(g_sorted[0], kLanguages, sizeof(void*), compare_records<SortKey::Name>);
  std::qsort(g_sorted[1], kLanguages, sizeof(void*), compare_records<SortKey::Id>);
  std::qsort(g_sorted[2], kLanguages, sizeof(void*), compare_records<SortKey::Iso>);
  std::qsort(g_sorted[3], kLanguages, sizeof(void*), compare_records<SortKey::Posix>);
  g_indexes_built = true;
}

const LanguageRecord* const* language_index(SortKey key) {
  if (!g_indexes_built) build_language_indexes();
  return g_sorted[static_cast<int>(key)];
}

int find_by_posix(const char* posix) { return posix ? search(SortKey::Posix, posix, 0) : 0; }
int find_by_iso(const char* iso) { return iso ? search(SortKey::Iso, iso, 0) : 0; }
int find_by_id(int id) { return search(SortKey::Id, nullptr, id); }

const char* crt_posix_name(const char* crt_name) {
  if (crt_name == nullptr) return nullptr;
  for (const CrtName& row : g_crt_names)
    if (std::strcmp(row.crt, crt_name) == 0) return row.posix;
  for (int i = 1; i <= kLanguages; ++i)
    if (std::strcmp(g_languages[i].crt_name, crt_name) == 0) return g_languages[i].posix;
  return nullptr;
}

}  // namespace intl

using namespace intl;

int btk_current_language() { return g_language_by_index[0] ? g_languages[0].index : 0; }

namespace {

// The record of a language index, 0 meaning the current language; null
// above 20 (negative indices included) and before the set-up.
const LanguageRecord* record_of(unsigned int index) {
  if (index > static_cast<unsigned>(kLanguages)) return nullptr;
  return g_language_by_index[index];
}

}  // namespace

int btk_encoding_property(unsigned int index) {
  const LanguageRecord* r = record_of(index);
  return r ? r->legacy : 0;
}

int btk_language_native_encoding(unsigned int index) {
  const LanguageRecord* r = record_of(index);
  return r ? r->assumed_native : 0;
}

int btk_language_id(unsigned int index) {
  if (index == static_cast<unsigned>(kGenericMultibyte)) return 6;
  if (index == static_cast<unsigned>(kGenericSingleByte)) return 11;
  const LanguageRecord* r = record_of(index);
  return r ? r->id : -1;
}

int btk_language_of_id(int id) {
  const int index = find_by_id(id);
  if (index) return index;
  if (id == 6) return kGenericMultibyte;
  if (id == 11) return kGenericSingleByte;
  return -1;
}

bool btk_legacy_conversion_needed() {
  const LanguageRecord& cur = g_languages[0];
  return !(cur.compatible && cur.assumed_native == cur.legacy);
}
