// Break iterators by language and boundary kind, cached in the language
// records under the i18n mutex.
#include "intl/ubreakiter.h"

#include "lang_internal.h"

namespace {

intl::LanguageRecord& record_of(int language) {
  return language >= 1 && language <= intl::kLanguages ? intl::g_languages[language]
                                                       : intl::g_languages[0];
}

}  // namespace

btkUBreakIter::btkUBreakIter(int language, int kind) : language_(language), kind_(kind) {
  if (kind < 0 || kind >= intl::kBreakKinds) return;
  intl::LanguageRecord& rec = record_of(language);
  intl::i18n_lock();
  brk_ = rec.breaks[kind];
  rec.breaks[kind] = nullptr;
  intl::i18n_unlock();
  if (brk_) return;
  UErrorCode e = U_ZERO_ERROR;
  brk_ = ubrk_open(static_cast<UBreakIteratorType>(kind), rec.posix ? rec.posix : "", nullptr, 0,
                   &e);
  if (U_FAILURE(e)) {
    if (brk_) ubrk_close(brk_);
    brk_ = nullptr;
  }
}

btkUBreakIter::~btkUBreakIter() {
  if (brk_) {
    // The cached iterator must not keep our text.
    UErrorCode e = U_ZERO_ERROR;
    static const UChar kEmpty[1] = {0};
    ubrk_setText(brk_, kEmpty, 0, &e);
    intl::LanguageRecord& rec = record_of(language_);
    bool kept = false;
    intl::i18n_lock();
    if (rec.breaks[kind_] == nullptr) {
      rec.breaks[kind_] = brk_;
      kept = true;
    }
    intl::i18n_unlock();
    if (!kept) ubrk_close(brk_);
  }
  if (text_) utext_close(text_);
}

UErrorCode btkUBreakIter::SetText(const WCHAR* text) {
  UErrorCode e = U_ZERO_ERROR;
  if (brk_ == nullptr) return U_INVALID_STATE_ERROR;
  UText* t = utext_openUChars(text_, text, -1, &e);
  if (U_FAILURE(e)) return e;
  text_ = t;
  ubrk_setUText(brk_, text_, &e);
  return e;
}
