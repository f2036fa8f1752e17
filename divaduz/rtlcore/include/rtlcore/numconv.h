// Number conversion: correctly rounded decimal digits of a double and the
// e, f and g layouts of the formatting engine, in a narrow and a 16-bit
// wide build.
//
// Every digit string is the exact decimal value of the binary double,
// rounded once at the last requested digit, halfway cases to an even digit;
// the one exception is a value that keeps no digit before the rounding place
// (%.0f of 0.5), where the first dropped digit alone decides and 5 rounds up.
#pragma once

#include <cstdint>

/// Flags word of a conversion: low 24 bits are properties, the top byte is
/// the category (or, right after a length modifier, the categories that
/// modifier may be combined with).
enum : std::uint32_t {
  BTK_PF_SIZE8 = 0x1,        // "hh", "I8"
  BTK_PF_SIZE16 = 0x2,       // "h", "I16"
  BTK_PF_LONG = 0x4,         // "l", "w", "z", "t"; the wide form of c and s
  BTK_PF_SIZE64 = 0x8,       // "ll", "L", "j", "I64"
  BTK_PF_MOD_N = 0x10,
  BTK_PF_MOD_P = 0x20,
  BTK_PF_MOD_U8 = 0x40,
  BTK_PF_MOD_U16 = 0x80,
  BTK_PF_MOD_U32 = 0x100,
  BTK_PF_LEFT = 0x200,       // '-'
  BTK_PF_ZERO = 0x400,       // '0'
  BTK_PF_PREFIX = 0x800,     // print "0" and the conversion character first
  BTK_PF_ALT = 0x1000,       // '#'
  BTK_PF_SIGNED = 0x2000,
  BTK_PF_POINTER = 0x4000,   // "%p": the argument is a pointer

  BTK_PF_CAT_STRING = 0x01000000,
  BTK_PF_CAT_CHAR = 0x02000000,
  BTK_PF_CAT_INT = 0x04000000,
  BTK_PF_CAT_FLOAT = 0x08000000,
  BTK_PF_CAT_PERCENT = 0x10000000,
  BTK_PF_CAT_STORE = 0x40000000,
  BTK_PF_CAT_MASK = 0xFF000000,
};

/// One entry of a call's argument table: the type it was fetched with (a
/// flags word, 0 while the position is only known to exist) and the value.
struct btk_pf_arg {
  std::uint32_t type;
  int fetched;  // 1 once the value has been taken from the argument list
  union {
    std::uint64_t u;
    double d;
    const void* p;
  } value;
};

/// Conversion descriptor: one conversion directive of a format.
template <typename CharT>
struct btk_pf_desc {
  const CharT* start;  // the '%'
  const CharT* end;    // just behind the conversion character
  int conv;            // as written, but D, O -> d, o; p -> x; "%pf" -> s
  int sign;            // 0, ' ' or '+' from the flags; '-' for a negative number
  int argno;           // 0-based argument index, -1 until known
  int highest;         // largest 1-based argument number the descriptor needs
  int width;
  int precision;       // -1: none
  int width_arg;       // a width still to be taken from this argument index, else -1
  int prec_arg;        // the same for the precision
  int min_digits;      // integer conversions: the precision
  int base;
  std::uint32_t flags;
  btk_pf_arg* arg;
};

/// The four texts of the special values, in this order: "inf", "INF", "nan", "NAN".
template <typename CharT>
struct btk_special_texts {
  const CharT* inf_lower;
  const CharT* inf_upper;
  const CharT* nan_lower;
  const CharT* nan_upper;
};

extern const btk_special_texts<char> btk_special_texts_narrow;
extern const btk_special_texts<char16_t> btk_special_texts_wide;

/// Units a digit buffer must hold: a double has at most 309 integer digits
/// and no non-zero digit beyond 1074 places after the point, and requests
/// beyond that are answered with fewer digits (the layout adds the zeros).
constexpr int BTK_DTOA_BUFFER = 1400;

/// Units the layout of btk_format_double may write for a precision.
constexpr int btk_format_double_room(int precision) { return 330 + (precision > 0 ? precision : 0); }

/// Decimal digits of a value. mode 'e': count significant digits; mode 'f':
/// digits down to count places after the point. The digits are written from
/// buf[1] on and terminated; *first receives the first digit. Returns the
/// exponent of the first digit (value ~ d.ddd x 10^exp); *negative is set for
/// a negative value, also -0.0. A value that rounds to nothing in mode 'f'
/// gives the single digit "0"; a zero gives zeros with exponent 0.
int btk_dtoa_digits(char* buf, char** first, double value, int count, int* negative, int mode);
int btk_dtoa_digits_w(char16_t* buf, char16_t** first, double value, int count, int* negative,
                      int mode);

/// Mode 'f' with count = *precision. *point receives the position of the
/// decimal point relative to the first digit (exponent + 1, or 1 - precision
/// when the value rounds to 0); *precision receives the number of digits.
char* btk_dtoa_fixed(char* buf, double value, int* precision, char** first, int* point,
                     int* negative);
char16_t* btk_dtoa_fixed_w(char16_t* buf, double value, int* precision, char16_t** first,
                           int* point, int* negative);

/// Lays out one e, f, g, E, F or G conversion of the value in desc->arg
/// (conv, flags and a precision already made 6, or 1 for g, by the engine)
/// into *out, which must hold btk_format_double_room(precision) units;
/// returns the length. Sets desc->sign to '-' for a value printed negative;
/// -0.0 and a value below 1e-30 that prints as zero get no sign. For
/// infinity and NaN it points *out at the special text and returns 3.
int btk_format_double(btk_pf_desc<char>* desc, char** out, const btk_special_texts<char>* texts);
int btk_format_double_w(btk_pf_desc<char16_t>* desc, char16_t** out,
                        const btk_special_texts<char16_t>* texts);
