// The C functions over the streaming converters and the break iterators.
#include <new>

#include "intl/encconv.h"
#include "intl/ubreakiter.h"
#include "intl/uconverter.h"
#include "intl_rt.h"

// ---- streaming converters ---------------------------------------------------

int btk_uconverter_open(btkUConverter** out, int row, int subst) {
  // Once out is known to be valid it is nulled first, so every later failure leaves the caller
  // with a null pointer.
  if (out == nullptr) return BTK_E_INVALID_ARG;
  *out = nullptr;
  auto* c = new (std::nothrow) btkUConverter(row, subst);
  if (c == nullptr) return BTK_E_NO_MEMORY;
  // The constructor can't return a status, so Ok() tells whether the object is usable; a failed
  // one is deleted here and never reaches the caller.
  if (!c->Ok()) {
    delete c;
    return BTK_E_CHARCONV_INIT_ERROR;
  }
  *out = c;
  return 0;
}

// Nulls the caller's pointer after deleting, so a second call with the same variable does nothing.
void btk_uconverter_free(btkUConverter** p) {
  if (p == nullptr) return;
  delete *p;
  *p = nullptr;
}

int btk_uconverter_from_unicode(btkUConverter* cnv, char** target, const char* target_end,
                                const WCHAR** src, const WCHAR* src_end, int flush) {
  if (cnv == nullptr) return BTK_E_INVALID_ARG;
  // Any nonzero flush from a C caller becomes exactly 1, as in the other wrappers here.
  return cnv->FromUnicode(target, target_end, src, src_end, flush ? 1 : 0);
}

int btk_uconverter_to_unicode_offsets(btkUConverter* cnv, WCHAR** target,
                                      const WCHAR* target_end, const char** src,
                                      const char* src_end, int32_t* offsets, int flush) {
  if (cnv == nullptr) return BTK_E_INVALID_ARG;
  return cnv->ToUnicodeWithOffsets(target, target_end, src, src_end, offsets, flush ? 1 : 0);
}

void btk_uconverter_reset(btkUConverter* cnv) {
  if (cnv) cnv->Reset();
}

// Takes no pivot buffer from the caller; btk_uconverter_convert_ex is the variant for callers that
// hold their own between calls.
int btk_uconverter_convert(btkUConverter* to, char** target, const char* target_limit,
                           btkUConverter* from, const char** src, const char* src_limit,
                           int reset, int flush, int terminate) {
  return btk_uconverter_convert_pivot(to, target, target_limit, from, src, src_limit,
                                      reset ? 1 : 0, flush ? 1 : 0, terminate ? 1 : 0);
}

// The pivot pointers are handed on unchanged and only the three flags are normalised. pivot_source
// and pivot_target are passed by address, so their positions can be carried from one call to the
// next.
int btk_uconverter_convert_ex(btkUConverter* to, char** target, const char* target_limit,
                              btkUConverter* from, const char** src, const char* src_limit,
                              WCHAR* pivot_start, WCHAR** pivot_source, WCHAR** pivot_target,
                              const WCHAR* pivot_limit, int reset, int flush, int terminate) {
  return btk_uconverter_convert_pivot_ex(to, target, target_limit, from, src, src_limit,
                                         pivot_start, pivot_source, pivot_target, pivot_limit,
                                         reset ? 1 : 0, flush ? 1 : 0, terminate ? 1 : 0);
}

// A null converter gives 0 and not an error code, so the result alone can't reveal a missing
// converter.
int btk_uconverter_pending_from(const btkUConverter* cnv) {
  return cnv ? cnv->PendingFrom() : 0;
}

int btk_uconverter_pending_to(const btkUConverter* cnv) { return cnv ? cnv->PendingTo() : 0; }

// ---- break iterators --------------------------------------------------------

int btk_ubreakiter_open(btkUBreakIter** holder, int language, int kind) {
  if (holder == nullptr) return BTK_E_INVALID_ARG;
  *holder = nullptr;
  // Tested after *holder is nulled, so a bad kind also leaves a null holder.
  if (kind < 0 || kind > 3) return BTK_E_INVALID_ARG;
  auto* it = new (std::nothrow) btkUBreakIter(language, kind);
  if (it == nullptr) return BTK_E_NO_MEMORY;
  // The object can exist without an ICU iterator inside; it is then deleted and reported as
  // BTK_E_INIT_FAILED.
  if (it->Iter() == nullptr) {
    delete it;
    return BTK_E_INIT_FAILED;
  }
  *holder = it;
  return 0;
}

// Returns 1 when an iterator was deleted and 0 when there was nothing to close, so these are not
// status codes.
int btk_ubreakiter_close(btkUBreakIter** holder) {
  if (holder == nullptr || *holder == nullptr) return 0;
  delete *holder;
  *holder = nullptr;
  return 1;
}

// A missing iterator gives UBRK_DONE, the same value as the end of the text, so a caller's loop
// simply ends.
int32_t btk_ubreakiter_first(btkUBreakIter* it) {
  return it && it->Iter() ? ubrk_first(it->Iter()) : UBRK_DONE;
}

int32_t btk_ubreakiter_next(btkUBreakIter* it) {
  return it && it->Iter() ? ubrk_next(it->Iter()) : UBRK_DONE;
}

int32_t btk_ubreakiter_following(btkUBreakIter* it, int32_t offset) {
  return it && it->Iter() ? ubrk_following(it->Iter(), offset) : UBRK_DONE;
}

int btk_ubreakiter_set_text(btkUBreakIter* it, const WCHAR* text) {
  if (it == nullptr || text == nullptr) return BTK_E_INVALID_ARG;
  // Unlike the movement functions, this one reports a missing ICU iterator as an error of its own.
  if (it->Iter() == nullptr) return BTK_E_NOT_INITIALIZED;
  // ICU warnings come back as BTK_E_OK, because btk_status_of_icu_error treats only positive codes
  // as failures.
  return btk_status_of_icu_error(it->SetText(text));
}
