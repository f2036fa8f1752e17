// The per-row cache of ICU converters: one idle converter per row, handed
// to one user at a time under the i18n mutex.
#include "intl/uconverter.h"
#include "lang_internal.h"

// Taking empties the row's slot, so a second taker finds it null and gets a newly opened converter
// instead of sharing one. The opening itself happens outside the mutex. An unknown selector gives
// null with an illegal-argument error.
UConverter* btk_converter_take(int selector, UErrorCode* err) {
  const int row = btk_encoding_row(selector);
  if (row < 0) {
    *err = U_ILLEGAL_ARGUMENT_ERROR;
    return nullptr;
  }
  intl::i18n_lock();
  UConverter* cnv = intl::g_encodings[row].cached;
  intl::g_encodings[row].cached = nullptr;
  intl::i18n_unlock();
  if (cnv) {
    *err = U_ZERO_ERROR;
    return cnv;
  }
  return btk_converter_open(row, err);
}

UConverter* btk_converter_take_for_encoding(int selector, int subst, btk_from_u_context* ctx,
                                            UErrorCode* err) {
  UConverter* cnv = btk_converter_take(selector, err);
  if (cnv == nullptr) return nullptr;
  const int row = btk_encoding_row(selector);
  // Stateful rows ignore subst and ctx.
  if (intl::g_encodings[row].stateful) return cnv;
  UConverterFromUCallback cb = subst == 0    ? btk_cb_from_u_stop
                               : subst == -1 ? btk_cb_from_u_escape
                                             : btk_cb_from_u_substitute;
  UErrorCode e = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv, cb, ctx, nullptr, nullptr, &e);
  if (U_FAILURE(e)) {
    // The converter goes back to the cache, so the caller owns nothing when null is returned.
    btk_converter_release(cnv, row);
    *err = e;
    return nullptr;
  }
  return cnv;
}
