// Argument cursors over variable arguments or pointer-sized words.
#include <cstring>
#include <initializer_list>

#include "uikernel/arglist.h"

// Reads arguments one at a time from either a variable argument list or an array of words, so that
// calling code handles both alike. The flag set here picks the source at each read. A read moves
// the cursor on, so reads must follow the order and the types of the arguments passed.
ui_arg_cursor::ui_arg_cursor(va_list args) : variable_(true) { va_copy(args_, args); }

ui_arg_cursor::ui_arg_cursor(const intptr_t* words) : words_(words) {}

ui_arg_cursor::ui_arg_cursor(const ui_arg_cursor& other) : words_(other.words_), variable_(other.variable_) {
  // va_copy takes a non-const list; copying does not move the original.
  if (variable_) va_copy(args_, const_cast<ui_arg_cursor&>(other).args_);
}

ui_arg_cursor::~ui_arg_cursor() {
  if (variable_) va_end(args_);
}

int ui_arg_cursor::next_int() {
  if (variable_) return va_arg(args_, int);
  return static_cast<int>(*words_++);
}

void* ui_arg_cursor::next_ptr() {
  if (variable_) return va_arg(args_, void*);
  return reinterpret_cast<void*>(*words_++);
}

double ui_arg_cursor::next_double() {
  if (variable_) return va_arg(args_, double);
  // A double in a word list travels as the bits of one word.
  double d = 0.0;
  static_assert(sizeof d == sizeof *words_);
  // memcpy moves the bits without converting the number, and the assertion holds a word to the
  // size of a double.
  std::memcpy(&d, words_++, sizeof d);
  return d;
}

ui_arg_point ui_arg_cursor::next_point() {
  if (variable_) return va_arg(args_, ui_arg_point);
  ui_arg_point p{};
  // A word list spreads a structure over one word per field, so a point uses up two words, while a
  // variable list passes it whole as one argument.
  p.x = next_int();
  p.y = next_int();
  return p;
}

ui_arg_rect ui_arg_cursor::next_rect() {
  if (variable_) return va_arg(args_, ui_arg_rect);
  ui_arg_rect r{};
  r.x = next_int();
  r.y = next_int();
  r.width = next_int();
  r.height = next_int();
  return r;
}

ui_arg_arc ui_arg_cursor::next_arc() {
  if (variable_) return va_arg(args_, ui_arg_arc);
  ui_arg_arc a{};
  for (int* field : {&a.x, &a.y, &a.width, &a.height, &a.x1, &a.y1, &a.x2, &a.y2}) *field = next_int();
  return a;
}

ui_arg_fraction ui_arg_cursor::next_fraction() {
  if (variable_) return va_arg(args_, ui_arg_fraction);
  ui_arg_fraction f{};
  f.whole = next_int();
  f.numerator = next_int();
  f.denominator = next_int();
  return f;
}
