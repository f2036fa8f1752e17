// The 26 conversion engines: the engine template bound to each family's
// source, destination and segment converter.
#include "intl/cpengine.h"

#include <cerrno>
#include <cstring>

#include "cpengine_impl.h"
#include "utf8_core.h"

using cvt::Form;

using intl::bytes;

namespace {

// The euro bytes may arrive as negative char values, so they are masked to match the unsigned
// units the scanner compares: -128 becomes 0x80. Zero means no such byte. The scanner applies the
// rule to bytes of 0x80 and above only.
cvt::Opts decoder_opts(int euro, int euro_alt) {
  cvt::Opts o;
  o.esc_b = true;
  o.euro = euro != 0 || euro_alt != 0;
  o.e1 = static_cast<unsigned>(euro) & 0xFF;
  o.e2 = static_cast<unsigned>(euro_alt) & 0xFF;
  return o;
}

// Escape B stays off here, so "=%%%" passes as ordinary text; the flags only steer the terminator
// and the length reported on overflow.
cvt::Opts flag_opts(int flags) {
  cvt::Opts o;
  o.flags = flags;
  return o;
}

// For sources without a euro rule. Example: "=%%%-10%=" holds one triple with digits 0, 2 and 1,
// which gives 0*1024 + 2*32 + 1 = 65, the letter A.
cvt::Opts escape_b_opts() {
  cvt::Opts o;
  o.esc_b = true;
  return o;
}

// The C library's mbstowcs / wcstombs contract over a fixed engine run.
template <Form SF, Form DF, class Seg>
size_t clib_form(cvt::unit_t<DF>* dst, const cvt::unit_t<SF>* src, size_t count, Seg& seg) {
  using D = cvt::unit_t<DF>;
  // src[0] is read before any length is known, so a source that is not null must be terminated.
  if (src == nullptr || src[0] == 0) {
    if (dst && count > 0) dst[0] = 0;
    return 0;
  }
  if (dst && count == 0) return 0;
  const size_t n = cvt::source_length(src, -1, 1);
  cvt::Opts o;
  // BTK_CONV_FULL_LENGTH is left out, so an escape A that does not fit is shortened and closed
  // instead of dropped whole.
  o.flags = BTK_CONV_NO_TERMINATOR;
  seg.Open();
  int st;
  size_t written;
  if (dst == nullptr) {
    // With no destination, count is ignored and the result is the units needed, without a
    // terminator.
    st = cvt::count<SF, DF>(src, n, seg, o, &written);
  } else {
    // The whole of count is open to text and the probe is 0, unlike cvt::fixed, which holds back
    // room for the terminator.
    cvt::FixedSink<D> f{dst, count, 0};
    cvt::Scanner<SF, DF, Seg, cvt::FixedSink<D>> sc(src, n, seg, f, o);
    st = sc.Run();
    written = f.pos;
  }
  seg.Close();
  // A full buffer is a normal end under this contract; any other failure becomes EILSEQ, and dst
  // may already hold part of the text.
  if (st != 0 && st != BTK_E_BUFFER_OVERFLOW) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  if (dst == nullptr) return written;
  if (st == BTK_E_BUFFER_OVERFLOW) return count;
  // A result below count means the text is terminated; a result equal to count means it is not.
  // Three one-unit characters with count 3 return 3 and no terminator, with count 4 they return 3
  // and dst[3] is 0.
  if (written < count) dst[written] = 0;
  return written;
}

}  // namespace

// ---- encoding bytes to Unicode ----------------------------------------------

int btk_cvt_encoding_to_wide(WCHAR* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuDecoder* seg, int euro, int euro_alt) {
  // A null dst only counts into *used. An empty source succeeds and leaves just a terminator, but
  // a non-empty one with a dst and a capacity of 0 or less gives BTK_E_INVALID_ARG.
  return cvt::fixed<Form::Bytes, Form::Wide>(dst, capacity, used, bytes(src), src_len, *seg,
                                             decoder_opts(euro, euro_alt));
}

// A null out only counts, a null src gives a null *out, and an empty src gives an allocated empty
// string. A conversion error still hands over the text made so far, so the caller has to release
// *out on failure too.
int btk_cvt_encoding_to_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                   btkCvtIcuDecoder* seg, int euro, int euro_alt) {
  return cvt::alloc<Form::Bytes, Form::Wide>(out, len, bytes(src), src_len, *seg,
                                             decoder_opts(euro, euro_alt));
}

int btk_cvt_encoding_to_utf8(char* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuDecoder* seg, int euro, int euro_alt) {
  // A euro byte becomes the three bytes E2 82 AC, written all or not at all: with two bytes of
  // room left the call stops with an overflow.
  return cvt::fixed<Form::Bytes, Form::Utf8>(bytes(dst), capacity, used, bytes(src), src_len,
                                             *seg, decoder_opts(euro, euro_alt));
}

int btk_cvt_encoding_to_utf8_alloc(char** out, int* len, const char* src, int src_len,
                                   btkCvtIcuDecoder* seg, int euro, int euro_alt) {
  return cvt::alloc<Form::Bytes, Form::Utf8>(bytes(out), len, bytes(src), src_len, *seg,
                                             decoder_opts(euro, euro_alt));
}

// ---- Unicode to encoding bytes ----------------------------------------------

int btk_cvt_wide_to_encoding(char* dst, int capacity, int* used, const WCHAR* src, int src_len,
                             btkCvtIcuEncoder* seg, int flags) {
  // With BTK_CONV_FULL_LENGTH, an overflow makes the engine walk the source a second time, so
  // *used gets the full length needed while dst holds the cut text. The terminator is not counted
  // in *used.
  return cvt::fixed<Form::Wide, Form::Bytes>(bytes(dst), capacity, used, src, src_len, *seg,
                                             flag_opts(flags));
}

// src_len counts UTF-8 bytes, not characters. -1 or 0x7fffffff means up to the terminator, and a
// zero byte inside a given length also ends the source.
int btk_cvt_utf8_to_encoding(char* dst, int capacity, int* used, const char* src, int src_len,
                             btkCvtIcuEncoder* seg, int flags) {
  return cvt::fixed<Form::Utf8, Form::Bytes>(bytes(dst), capacity, used, bytes(src), src_len,
                                             *seg, flag_opts(flags));
}

// ---- legacy wide text and Unicode -------------------------------------------

int btk_cvt_legacy_wide_to_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyDecoder* seg) {
  // Code points above U+FFFF take two triples, a high and then a low surrogate; an unpaired one
  // stops the run with BTK_E_INVALID_CHAR_SEQUENCE. No flags are passed, so on overflow *used is
  // what was written.
  return cvt::fixed<Form::Wide, Form::Wide>(dst, capacity, used, src, src_len, *seg,
                                            escape_b_opts());
}

int btk_cvt_legacy_wide_to_wide_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len,
                                      btkCvtLegacyDecoder* seg) {
  return cvt::alloc<Form::Wide, Form::Wide>(out, len, src, src_len, *seg, escape_b_opts());
}

int btk_cvt_legacy_wide_to_utf8(char* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyDecoder* seg) {
  return cvt::fixed<Form::Wide, Form::Utf8>(bytes(dst), capacity, used, src, src_len, *seg,
                                            escape_b_opts());
}

int btk_cvt_wide_to_legacy_wide(WCHAR* dst, int capacity, int* used, const WCHAR* src,
                                int src_len, btkCvtLegacyEncoder* seg, int flags) {
  return cvt::fixed<Form::Wide, Form::Wide>(dst, capacity, used, src, src_len, *seg,
                                            flag_opts(flags));
}

int btk_cvt_utf8_to_legacy_wide(WCHAR* dst, int capacity, int* used, const char* src,
                                int src_len, btkCvtLegacyEncoder* seg, int flags) {
  return cvt::fixed<Form::Utf8, Form::Wide>(dst, capacity, used, bytes(src), src_len, *seg,
                                            flag_opts(flags));
}

int btk_cvt_utf8_to_legacy_wide_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                      btkCvtLegacyEncoder* seg) {
  // Default options are enough: the output grows as needed, so the flags for terminator and
  // overflow have nothing to steer.
  return cvt::alloc<Form::Utf8, Form::Wide>(out, len, bytes(src), src_len, *seg, cvt::Opts{});
}

// ---- native code-page bytes through the tables ------------------------------

int btk_cvt_native_to_wide_table(WCHAR* dst, int capacity, int* used, const char* src,
                                 int src_len, btkCvtTableCodec* seg, int flags) {
  // Set on both outcomes and before the engine opens seg, since the caller may reuse the codec
  // with other flags. With a one-unit terminator, a capacity of 8 leaves 7 units for text, and
  // without one all 8.
  seg->fill_to_end = (flags & BTK_CONV_NO_TERMINATOR) ? 1 : 0;
  return cvt::fixed<Form::Bytes, Form::Wide>(dst, capacity, used, bytes(src), src_len, *seg,
                                             flag_opts(flags));
}

// Leaves fill_to_end as the caller or an earlier call set it.
int btk_cvt_native_to_wide_table_alloc(WCHAR** out, int* len, const char* src, int src_len,
                                       btkCvtTableCodec* seg) {
  return cvt::alloc<Form::Bytes, Form::Wide>(out, len, bytes(src), src_len, *seg, cvt::Opts{});
}

int btk_cvt_wide_to_native_table(char* dst, int capacity, int* used, const WCHAR* src,
                                 int src_len, btkCvtTableCodec* seg, int flags) {
  seg->fill_to_end = (flags & BTK_CONV_NO_TERMINATOR) ? 1 : 0;
  return cvt::fixed<Form::Wide, Form::Bytes>(bytes(dst), capacity, used, src, src_len, *seg,
                                             flag_opts(flags));
}

int btk_cvt_wide_to_native_table_alloc(char** out, int* len, const WCHAR* src, int src_len,
                                       btkCvtTableCodec* seg) {
  return cvt::alloc<Form::Wide, Form::Bytes>(bytes(out), len, src, src_len, *seg, cvt::Opts{});
}

size_t btk_mbstowcs_table(WCHAR* dst, const char* src, size_t count) {
  btkCvtTableCodec seg;
  // Matches clib_form, which offers all of count to the text.
  seg.fill_to_end = 1;
  return clib_form<Form::Bytes, Form::Wide>(dst, bytes(src), count, seg);
}

size_t btk_wcstombs_table(char* dst, const WCHAR* src, size_t count) {
  // A character that does not fit whole is not written.
  btkCvtTableCodec seg;
  return clib_form<Form::Wide, Form::Bytes>(bytes(dst), src, count, seg);
}

// ---- case mapping -----------------------------------------------------------

int btk_cvt_utf8_to_lower(char* dst, int capacity, int* used, const char* src, int src_len,
                          int flags) {
  // false selects lower case and true upper case. A complete escape A that the scanner finds is
  // copied as it stands, so letters between 0x01 and 0x02 keep their case.
  btkCvtCaseMapper seg(false);
  return cvt::fixed<Form::Utf8, Form::Utf8>(bytes(dst), capacity, used, bytes(src), src_len, seg,
                                            flag_opts(flags));
}

int btk_cvt_utf8_to_upper(char* dst, int capacity, int* used, const char* src, int src_len,
                          int flags) {
  btkCvtCaseMapper seg(true);
  return cvt::fixed<Form::Utf8, Form::Utf8>(bytes(dst), capacity, used, bytes(src), src_len, seg,
                                            flag_opts(flags));
}

int btk_cvt_utf8_to_lower_alloc(char** out, int* len, const char* src, int src_len) {
  btkCvtCaseMapper seg(false);
  return cvt::alloc<Form::Utf8, Form::Utf8>(bytes(out), len, bytes(src), src_len, seg,
                                            cvt::Opts{});
}

int btk_cvt_utf8_to_upper_alloc(char** out, int* len, const char* src, int src_len) {
  btkCvtCaseMapper seg(true);
  return cvt::alloc<Form::Utf8, Form::Utf8>(bytes(out), len, bytes(src), src_len, seg,
                                            cvt::Opts{});
}

// capacity, *used and src_len count 16-bit units, so a surrogate pair takes two.
int btk_cvt_wide_to_lower(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                          int flags) {
  btkCvtCaseMapper seg(false);
  return cvt::fixed<Form::Wide, Form::Wide>(dst, capacity, used, src, src_len, seg,
                                            flag_opts(flags));
}

int btk_cvt_wide_to_upper(WCHAR* dst, int capacity, int* used, const WCHAR* src, int src_len,
                          int flags) {
  btkCvtCaseMapper seg(true);
  return cvt::fixed<Form::Wide, Form::Wide>(dst, capacity, used, src, src_len, seg,
                                            flag_opts(flags));
}

int btk_cvt_wide_to_lower_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  btkCvtCaseMapper seg(false);
  return cvt::alloc<Form::Wide, Form::Wide>(out, len, src, src_len, seg, cvt::Opts{});
}

// The mapper lives only for this call; the returned block belongs to the caller.
int btk_cvt_wide_to_upper_alloc(WCHAR** out, int* len, const WCHAR* src, int src_len) {
  btkCvtCaseMapper seg(true);
  return cvt::alloc<Form::Wide, Form::Wide>(out, len, src, src_len, seg, cvt::Opts{});
}
