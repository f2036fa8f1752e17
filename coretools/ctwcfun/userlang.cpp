// The user's default language as a Windows language identifier. Linux has
// no such setting; the user's message locale (LC_ALL, then LC_MESSAGES)
// stands for it: en-US when neither is set or it is the C locale, the
// neutral identifier 0 for a language without an identifier here.
#include <cstring>

#include "ctw_internal.h"
#include "rtlcore/wrappers.h"

namespace {

struct UserLang {
  const char* prefix;  // language, or language_country
  unsigned short id;
};

// Longest prefixes first, so that a country picks its own identifier.
constexpr UserLang kUserLangs[] = {
    {"zh_TW", 0x0404}, {"zh_HK", 0x0c04}, {"zh_SG", 0x1004}, {"zh_CN", 0x0804},
    {"pt_BR", 0x0416}, {"en_GB", 0x0809}, {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c},
    {"fr_CH", 0x100c}, {"de_CH", 0x0807}, {"de_AT", 0x0c07}, {"es_MX", 0x080a},
    {"zh", 0x0804},    {"pt", 0x0816},    {"en", 0x0409},    {"fr", 0x040c},
    {"de", 0x0407},    {"it", 0x0410},    {"ja", 0x0411},    {"ko", 0x0412},
    {"ru", 0x0419},    {"es", 0x0c0a},    {"he", 0x040d},    {"el", 0x0408},
    {"tr", 0x041f},    {"cs", 0x0405},    {"pl", 0x0415},    {"hu", 0x040e},
    {"sl", 0x0424},    {"sk", 0x041b},
};

}  // namespace

unsigned short ctw_user_default_lang_id() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES"}) {
    value = btk_getenv(name);
    if (value != nullptr && value[0] != 0) break;
    value = nullptr;
  }
  if (value == nullptr) return 0x0409;
  for (const UserLang& l : kUserLangs) {
    size_t n = std::strlen(l.prefix);
    if (std::strncmp(value, l.prefix, n) == 0 &&
        (value[n] == 0 || value[n] == '_' || value[n] == '.' || value[n] == '@'))
      return l.id;
  }
  if (std::strcmp(value, "C") == 0 || std::strncmp(value, "C.", 2) == 0 ||
      std::strcmp(value, "POSIX") == 0)
    return 0x0409;
  return 0;
}
