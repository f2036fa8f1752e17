// The evaluator of numeric input fields. The text is read into postfix
// items (operators by precedence rows, functions and constants as the
// tightest operators, applying to the parenthesised values after them) and
// run on a stack of values. Angles are in degrees.
#include "uicomponents/expr.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "intl/uclass.h"

namespace {

enum Kind { kReal = 50, kText = 51, kBool = 53 };

enum Op {
  kLiteral = -1,
  kAdd = 0,
  kSub = 1,
  kMul = 2,
  kDiv = 3,
  kPow = 4,
  kOpen = 5,
  kNeg = 7,
  kSin = 9,
  kCos = 10,
  kTan = 11,
  kAsin = 12,
  kAcos = 13,
  kAtan = 14,
  kSinh = 15,
  kCosh = 16,
  kTanh = 17,
  kSqrt = 18,
  kLog = 19,
  kLn = 20,
  kExp = 21,
  kAbs = 22,
  kTrue = 32,
  kFalse = 33,
  kPi = 34,
  kItos = 35,
  kAtan2 = 48,
  kMin = 49,
  kMax = 50,
  kIf = 51,
  kLess = 109,
  kGreater = 110,
  kLessEq = 111,
  kGreaterEq = 112,
  kEqual = 113,
  kNotEqual = 114,
  kAnd = 115,
  kOr = 116,
  kNot = 117,
};

constexpr std::size_t kMaxText = 80;
constexpr double kTiny = 1e-9;
// Beyond e^85 a power or a hyperbolic function is out of bounds.
constexpr double kLogBound = 85.0;

struct NameRow {
  const char* name;
  bool function;
  int op;
};

// Searched in order: atan2 before atan.
constexpr NameRow kNames[] = {
    {"itos", true, kItos},   {"sin", true, kSin},     {"cos", true, kCos},
    {"tan", true, kTan},     {"asin", true, kAsin},   {"acos", true, kAcos},
    {"atan2", true, kAtan2}, {"atan", true, kAtan},   {"sinh", true, kSinh},
    {"cosh", true, kCosh},   {"tanh", true, kTanh},   {"sqrt", true, kSqrt},
    {"log", true, kLog},     {"ln", true, kLn},       {"exp", true, kExp},
    {"abs", true, kAbs},     {"true", false, kTrue},  {"false", false, kFalse},
    {"pi", false, kPi},      {"min", true, kMin},     {"max", true, kMax},
    {"if", true, kIf},
};

struct Item {
  int op;
  double real;  // a real literal
  int text;     // a text literal: its index, else -1
};

struct Value {
  int kind = kReal;
  double real = 0.0;
  bool flag = false;
  std::u16string text;
};

// Precedence rows, tightest first; names are row 0.
int row_of(int op) {
  switch (op) {
    case kNeg:
    case kNot:
      return 1;
    case kPow:
      return 2;
    case kMul:
    case kDiv:
      return 3;
    case kAdd:
    case kSub:
      return 4;
    case kLess:
    case kGreater:
    case kLessEq:
    case kGreaterEq:
      return 5;
    case kEqual:
    case kNotEqual:
      return 6;
    case kAnd:
    case kOr:
      return 7;
    default:
      return 0;
  }
}

// Rows from power on are left-associative.
bool left_associative(int row) { return row >= 2; }

int arity(int op) {
  switch (op) {
    case kTrue:
    case kFalse:
    case kPi:
      return 0;
    case kAdd:
    case kSub:
    case kMul:
    case kDiv:
    case kPow:
    case kAtan2:
    case kMin:
    case kMax:
    case kLess:
    case kGreater:
    case kLessEq:
    case kGreaterEq:
    case kEqual:
    case kNotEqual:
    case kAnd:
    case kOr:
      return 2;
    case kIf:
      return 3;
    default:
      return 1;
  }
}

bool is_blank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\\'; }
bool is_digit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool is_space(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool is_letter(WCHAR c) { return btk_u_iswalpha(c) != 0; }

class Parser {
 public:
  explicit Parser(const WCHAR* text) : text_(text) {}

  // UI_EXPR_OK with the postfix items filled, else UI_EXPR_SYNTAX or, for
  // a number too large for a double, UI_EXPR_UNDEFINED.
  int parse(std::vector<Item>* out, std::vector<std::u16string>* texts) {
    out_ = out;
    texts_ = texts;
    skip_blanks();
    switch (text_[pos_]) {
      case u'+':
        ++pos_;
        break;
      case u'-':
        negation_next_ = true;
        break;
      case u'*':
      case u',':
      case u'/':
      case u'^':
        return UI_EXPR_SYNTAX;
      default:
        break;
    }
    for (;;) {
      skip_blanks();
      const WCHAR c = text_[pos_];
      if (c == 0 || c == u'\n') break;
      int status;
      if (is_digit(c) || c == u'.') {
        status = number();
      } else if (c == u'"') {
        status = text_literal();
      } else if (c == u'_' || (c != u'd' && c != u'D' && is_letter(c))) {
        status = name();
      } else {
        status = operator_token();
      }
      if (status != UI_EXPR_OK) return status;
    }
    while (!ops_.empty()) {
      out_->push_back({ops_.back(), 0.0, -1});
      ops_.pop_back();
    }
    return UI_EXPR_OK;
  }

 private:
  void skip_blanks() {
    while (is_blank(text_[pos_])) ++pos_;
  }

  // After an operator, '(' or ',' a '-' negates, and a second binary
  // operator or a ',' is an error.
  int after_operator() {
    skip_blanks();
    switch (text_[pos_]) {
      case u'-':
        negation_next_ = true;
        return UI_EXPR_OK;
      case u'*':
      case u'+':
      case u',':
      case u'/':
      case u'^':
        return UI_EXPR_SYNTAX;
      default:
        return UI_EXPR_OK;
    }
  }

  void push_operator(int op) {
    const int incoming = row_of(op);
    while (!ops_.empty() && ops_.back() != kOpen) {
      const int top = ops_.back();
      // -2^2 is -(2^2).
      if (top == kNeg && op == kPow) break;
      const int row = row_of(top);
      if (row < incoming || (row == incoming && left_associative(row))) {
        out_->push_back({top, 0.0, -1});
        ops_.pop_back();
      } else {
        break;
      }
    }
    ops_.push_back(op);
  }

  // Moves operators to the output down to the nearest '('; false when
  // there is none.
  bool unwind_to_open() {
    while (!ops_.empty() && ops_.back() != kOpen) {
      out_->push_back({ops_.back(), 0.0, -1});
      ops_.pop_back();
    }
    return !ops_.empty();
  }

  int number() {
    const std::size_t start = pos_;
    bool whole_nonzero = false;
    while (is_digit(text_[pos_])) whole_nonzero |= text_[pos_++] != u'0';
    if (text_[pos_] == u'.') {
      ++pos_;
      while (is_digit(text_[pos_])) ++pos_;
    }
    if (text_[pos_] == u'e' || text_[pos_] == u'E') {
      ++pos_;
      bool negative = false;
      if (text_[pos_] == u'+' || text_[pos_] == u'-') negative = text_[pos_++] == u'-';
      if (!is_digit(text_[pos_])) return UI_EXPR_SYNTAX;
      long exponent = 0;
      while (is_digit(text_[pos_])) {
        if (exponent < 1000) exponent = exponent * 10 + (text_[pos_] - u'0');
        ++pos_;
      }
      if (negative) exponent = -exponent;
      if (exponent < -31 || exponent > 32) return UI_EXPR_SYNTAX;
    }
    const std::size_t length = pos_ - start;
    if (length >= 500) return UI_EXPR_SYNTAX;
    char narrow[500];
    for (std::size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text_[start + i]);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(narrow, narrow + length, value);
    if (ec == std::errc::result_out_of_range) {
      // With the exponent bounded only a whole part can overflow; a
      // fraction's many zeros underflow to 0.
      if (whole_nonzero) return UI_EXPR_UNDEFINED;
      value = 0.0;
    } else if (ec != std::errc() || end != narrow + length) {
      return UI_EXPR_SYNTAX;
    }
    out_->push_back({kLiteral, value, -1});
    negation_next_ = false;
    return UI_EXPR_OK;
  }

  int text_literal() {
    ++pos_;
    std::u16string text;
    for (;;) {
      const WCHAR c = text_[pos_];
      if (c == 0 || c == u'\n') return UI_EXPR_SYNTAX;
      ++pos_;
      if (c == u'"') break;
      if (text.size() == kMaxText) return UI_EXPR_SYNTAX;
      text.push_back(c);
    }
    texts_->push_back(std::move(text));
    out_->push_back({kLiteral, 0.0, static_cast<int>(texts_->size() - 1)});
    negation_next_ = false;
    return UI_EXPR_OK;
  }

  int name() {
    char lowered[32];
    std::size_t length = 0;
    bool matchable = true;
    for (WCHAR c = text_[pos_]; c == u'_' || is_digit(c) || is_letter(c); c = text_[++pos_]) {
      const int lower = btk_u_towlower(c);
      // Every name of the table is ASCII and shorter than 32 characters.
      if (length == sizeof lowered - 1 || lower > 0x7f) {
        matchable = false;
      } else {
        lowered[length++] = static_cast<char>(lower);
      }
    }
    if (!matchable) return UI_EXPR_SYNTAX;
    const std::string_view word(lowered, length);
    for (const NameRow& row : kNames) {
      if (word != row.name) continue;
      if (row.function) {
        skip_blanks();
        if (text_[pos_] != u'(') return UI_EXPR_SYNTAX;
      }
      push_operator(row.op);
      negation_next_ = false;
      return UI_EXPR_OK;
    }
    return UI_EXPR_SYNTAX;
  }

  int operator_token() {
    const WCHAR c = text_[pos_++];
    const WCHAR next = text_[pos_];
    int op = -1;
    switch (c) {
      case u'+':
        op = kAdd;
        break;
      case u'-':
        op = negation_next_ ? kNeg : kSub;
        break;
      case u'*':
        op = kMul;
        break;
      case u'/':
        op = kDiv;
        break;
      case u'^':
        op = kPow;
        break;
      case u'&':
        op = kAnd;
        break;
      case u'|':
        op = kOr;
        break;
      case u'<':
        op = next == u'=' ? kLessEq : next == u'>' ? kNotEqual : kLess;
        break;
      case u'>':
        op = next == u'=' ? kGreaterEq : kGreater;
        break;
      case u'=':
        op = next == u'<' ? kLessEq : next == u'>' ? kGreaterEq : next == u'=' ? kEqual : -1;
        break;
      case u'!':
        op = next == u'=' ? kNotEqual : kNeg;
        break;
      case u'~':
        op = next == u'=' ? kNotEqual : kNot;
        break;
      case u'(':
        negation_next_ = false;
        ops_.push_back(kOpen);
        return after_operator();
      case u')':
        negation_next_ = false;
        if (!unwind_to_open()) return UI_EXPR_SYNTAX;
        ops_.pop_back();
        return UI_EXPR_OK;
      case u',':
        negation_next_ = false;
        if (!unwind_to_open()) return UI_EXPR_SYNTAX;
        return after_operator();
      default:
        return UI_EXPR_SYNTAX;
    }
    if (op < 0) return UI_EXPR_SYNTAX;
    // The two-character operators.
    if ((c == u'<' || c == u'>' || c == u'=' || c == u'!' || c == u'~') &&
        (op == kLessEq || op == kGreaterEq || op == kEqual || op == kNotEqual)) {
      ++pos_;
    }
    negation_next_ = false;
    push_operator(op);
    return after_operator();
  }

  const WCHAR* text_;
  std::size_t pos_ = 0;
  bool negation_next_ = false;
  std::vector<int> ops_;
  std::vector<Item>* out_ = nullptr;
  std::vector<std::u16string>* texts_ = nullptr;
};

const double kRadiansPerDegree = std::atan(1.0) / 45.0;

bool near(double a, double b) { return std::fabs(a - b) < kTiny; }

int power(double a, double b, double* result) {
  if (std::fabs(a) < kTiny) {
    if (std::fabs(b) < kTiny) return UI_EXPR_UNDEFINED;
    *result = 0.0;
    return UI_EXPR_OK;
  }
  if (std::fabs(std::log(std::fabs(a))) * std::fabs(b) > kLogBound) {
    // Only a result that tends to 0 is kept.
    if ((std::fabs(a) < 1.0 && b > 0.0) || (std::fabs(a) > 1.0 && b < 0.0)) {
      *result = 0.0;
      return UI_EXPR_OK;
    }
    return UI_EXPR_UNDEFINED;
  }
  if (a > 0.0) {
    *result = std::pow(a, b);
    return UI_EXPR_OK;
  }
  const double n = std::nearbyint(b);
  if (std::fabs(b - n) >= 1e-4) return UI_EXPR_UNDEFINED;
  const double magnitude = std::pow(-a, b);
  *result = std::fmod(n, 2.0) != 0.0 ? -magnitude : magnitude;
  return UI_EXPR_OK;
}

// The magnitude rounded half up in decimal, '-' in front of a negative
// number; nothing for 0 itself.
int integer_text(double x, std::u16string* text) {
  text->clear();
  if (std::fabs(x) < kTiny) return UI_EXPR_OK;
  if (x < 0.0) text->push_back(u'-');
  const double magnitude = std::trunc(std::fabs(x) + 0.5);
  if (magnitude == 0.0) return UI_EXPR_OK;
  char digits[400];
  const int n = std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  if (n < 0 || text->size() + static_cast<std::size_t>(n) > kMaxText) return UI_EXPR_UNDEFINED;
  for (int i = 0; i < n; ++i) text->push_back(static_cast<char16_t>(digits[i]));
  return UI_EXPR_OK;
}

// One real operand's function; UI_EXPR_UNDEFINED outside its domain.
int real_function(int op, double x, double* r) {
  switch (op) {
    case kNeg:
      *r = -x;
      return UI_EXPR_OK;
    case kAbs:
      *r = std::fabs(x);
      return UI_EXPR_OK;
    case kSin:
      *r = std::sin(x * kRadiansPerDegree);
      return UI_EXPR_OK;
    case kCos:
      *r = std::cos(x * kRadiansPerDegree);
      return UI_EXPR_OK;
    case kTan: {
      const double m = std::fabs(std::fmod(x + 90.0, 180.0));
      if (m < kTiny || 180.0 - m < kTiny) return UI_EXPR_UNDEFINED;
      *r = std::tan(x * kRadiansPerDegree);
      return UI_EXPR_OK;
    }
    case kAsin:
    case kAcos:
      if (x < -1.0 || x > 1.0) return UI_EXPR_UNDEFINED;
      *r = (op == kAsin ? std::asin(x) : std::acos(x)) / kRadiansPerDegree;
      return UI_EXPR_OK;
    case kAtan:
      *r = std::atan(x) / kRadiansPerDegree;
      return UI_EXPR_OK;
    case kSinh:
    case kCosh:
    case kTanh:
      if (std::fabs(x) > kLogBound) return UI_EXPR_UNDEFINED;
      *r = op == kSinh ? std::sinh(x) : op == kCosh ? std::cosh(x) : std::tanh(x);
      return UI_EXPR_OK;
    case kSqrt:
      if (x < 0.0) return UI_EXPR_UNDEFINED;
      *r = std::sqrt(x);
      return UI_EXPR_OK;
    case kLog:
    case kLn:
      if (x <= 0.0) return UI_EXPR_UNDEFINED;
      *r = op == kLog ? std::log10(x) : std::log(x);
      return UI_EXPR_OK;
    case kExp:
      if (std::fabs(x) > 1.0 && std::fabs(std::log(std::fabs(x))) > kLogBound) {
        return UI_EXPR_UNDEFINED;
      }
      *r = std::exp(x);
      return UI_EXPR_OK;
    default:
      return UI_EXPR_UNDEFINED;
  }
}

// Two operands a (below) and b (on top) into a; UI_EXPR_UNDEFINED for
// kinds or values the operation does not take.
int binary(int op, Value& a, const Value& b) {
  const bool reals = a.kind == kReal && b.kind == kReal;
  switch (op) {
    case kAdd:
      if (reals) {
        a.real += b.real;
        return UI_EXPR_OK;
      }
      if (a.kind == kText && b.kind == kText) {
        if (a.text.size() + b.text.size() > kMaxText) return UI_EXPR_UNDEFINED;
        a.text += b.text;
        return UI_EXPR_OK;
      }
      return UI_EXPR_UNDEFINED;
    case kEqual:
    case kNotEqual: {
      bool same;
      if (reals) {
        same = near(a.real, b.real);
      } else if (a.kind == kText && b.kind == kText) {
        same = a.text == b.text;
      } else if (a.kind == kBool && b.kind == kBool) {
        same = a.flag == b.flag;
      } else {
        return UI_EXPR_UNDEFINED;
      }
      a.kind = kBool;
      a.flag = op == kEqual ? same : !same;
      return UI_EXPR_OK;
    }
    case kAnd:
    case kOr:
      if (a.kind != kBool || b.kind != kBool) return UI_EXPR_UNDEFINED;
      a.flag = op == kAnd ? (a.flag && b.flag) : (a.flag || b.flag);
      return UI_EXPR_OK;
    default:
      break;
  }
  if (!reals) return UI_EXPR_UNDEFINED;
  const double x = a.real;
  const double y = b.real;
  switch (op) {
    case kSub:
      a.real = x - y;
      return UI_EXPR_OK;
    case kMul:
      a.real = x * y;
      return UI_EXPR_OK;
    case kDiv:
      if (y == 0.0) return UI_EXPR_UNDEFINED;
      a.real = x / y;
      return UI_EXPR_OK;
    case kPow:
      return power(x, y, &a.real);
    case kMin:
      if (!near(x, y) && y < x) a.real = y;
      return UI_EXPR_OK;
    case kMax:
      if (!near(x, y) && y > x) a.real = y;
      return UI_EXPR_OK;
    case kAtan2:
      a.real = std::fabs(x) < kTiny && std::fabs(y) < kTiny ? 0.0
                                                             : std::atan2(x, y) / kRadiansPerDegree;
      return UI_EXPR_OK;
    case kLess:
    case kGreater:
    case kLessEq:
    case kGreaterEq: {
      const bool equal = near(x, y);
      a.kind = kBool;
      a.flag = op == kLess      ? (!equal && x < y)
               : op == kGreater ? (!equal && x > y)
               : op == kLessEq  ? (equal || x < y)
                                : (equal || x > y);
      return UI_EXPR_OK;
    }
    default:
      return UI_EXPR_UNDEFINED;
  }
}

int apply(int op, std::vector<Value>& stack) {
  const std::size_t n = static_cast<std::size_t>(arity(op));
  if (stack.size() < n) return UI_EXPR_SYNTAX;
  int status = UI_EXPR_OK;
  switch (n) {
    case 0: {
      Value v;
      if (op == kPi) {
        v.real = 4.0 * std::atan(1.0);
      } else {
        v.kind = kBool;
        v.flag = op == kTrue;
      }
      stack.push_back(std::move(v));
      return UI_EXPR_OK;
    }
    case 1: {
      Value& x = stack.back();
      if (op == kNot) {
        if (x.kind != kBool) return UI_EXPR_UNDEFINED;
        x.flag = !x.flag;
        return UI_EXPR_OK;
      }
      if (x.kind != kReal) return UI_EXPR_UNDEFINED;
      if (op == kItos) {
        x.kind = kText;
        return integer_text(x.real, &x.text);
      }
      status = real_function(op, x.real, &x.real);
      break;
    }
    case 2: {
      Value& a = stack[stack.size() - 2];
      status = binary(op, a, stack.back());
      stack.pop_back();
      break;
    }
    default: {  // if (condition, a, b)
      Value& condition = stack[stack.size() - 3];
      if (condition.kind != kBool) return UI_EXPR_UNDEFINED;
      condition = std::move(stack[stack.size() - (condition.flag ? 2 : 1)]);
      stack.resize(stack.size() - 2);
      break;
    }
  }
  if (status != UI_EXPR_OK) return status;
  // No infinity or NaN goes on: every later step and every caller gets a
  // finite number.
  const Value& top = stack.back();
  if (top.kind == kReal && !std::isfinite(top.real)) return UI_EXPR_UNDEFINED;
  return UI_EXPR_OK;
}

int evaluate(const std::vector<Item>& items, const std::vector<std::u16string>& texts,
             double* result) {
  std::vector<Value> stack;
  stack.reserve(items.size());
  for (const Item& item : items) {
    if (item.op == kLiteral) {
      Value v;
      if (item.text >= 0) {
        v.kind = kText;
        v.text = texts[static_cast<std::size_t>(item.text)];
      } else {
        v.real = item.real;
      }
      stack.push_back(std::move(v));
      continue;
    }
    // An unmatched '('.
    if (item.op == kOpen) return UI_EXPR_SYNTAX;
    if (const int status = apply(item.op, stack); status != UI_EXPR_OK) return status;
  }
  if (stack.size() != 1 || stack.back().kind != kReal) return UI_EXPR_SYNTAX;
  if (result) *result = stack.back().real;
  return UI_EXPR_OK;
}

}  // namespace

int ui_expr_run(const WCHAR* text, double* result) {
  if (!text) return UI_EXPR_SYNTAX;
  std::vector<Item> items;
  std::vector<std::u16string> texts;
  Parser parser(text);
  if (const int status = parser.parse(&items, &texts); status != UI_EXPR_OK) return status;
  return evaluate(items, texts, result);
}

int _ui_expr_evaluate(const WCHAR* text, double* result) {
  double value = 0.0;
  if (ui_expr_run(text, &value) != UI_EXPR_OK) return 0;
  if (result) *result = value;
  return 1;
}

int _ui_expr_check(const WCHAR* text) { return ui_expr_run(text, nullptr) == UI_EXPR_OK ? 1 : 0; }

int _ui_expr_is_integer(const WCHAR* text) {
  if (!text) return 0;
  const WCHAR* p = text;
  while (is_space(*p)) ++p;
  if (*p == u'-' || *p == u'+') ++p;
  if (!is_digit(*p)) return 0;
  while (is_digit(*p)) ++p;
  while (is_space(*p)) ++p;
  return *p == 0 ? 1 : 0;
}

int _ui_expr_is_real(const WCHAR* text) {
  if (!text) return 0;
  const WCHAR* p = text;
  while (is_space(*p)) ++p;
  if (*p == u'-' || *p == u'+') ++p;
  if (is_digit(*p)) {
    while (is_digit(*p)) ++p;
    if (*p == u'.') {
      ++p;
      while (is_digit(*p)) ++p;
    }
  } else if (*p == u'.' && is_digit(p[1])) {
    ++p;
    while (is_digit(*p)) ++p;
  } else {
    return 0;
  }
  if (*p == u'e' || *p == u'E') {
    ++p;
    if (*p == u'-' || *p == u'+') ++p;
    if (!is_digit(*p)) return 0;
    // The whole exponent, leading zeros and all, so that no text passes
    // that reads as an infinite number.
    int exponent = 0;
    while (is_digit(*p)) {
      if (exponent < 39) exponent = exponent * 10 + (*p - u'0');
      ++p;
    }
    if (exponent >= 39) return 0;
  }
  while (is_space(*p)) ++p;
  return *p == 0 ? 1 : 0;
}
