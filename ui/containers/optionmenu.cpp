// The OptionMenu's class: its records and three sub-components, the value
// texts of typed items, the selection path that keeps names, labels, the
// shown choice and the typed value in step, the checks of changes,
// inquiries and operations.
#include "uicontainers/optionmenu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "optionmenu_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/double_format.h"
#include "uicomponents/expr.h"
#include "uicomponents/selectable_items.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uistyles/styles.h"

namespace optm {

// An attribute whose key is absent reads as 0, so a caller cannot tell an unset attribute from one
// that holds 0.
int get(DBHandle c, int attribute) {
  return db_value_by_name(c, attribute) != DB_HANDLE_ERROR ? _ui_attr_retrieve_int(c, attribute) : 0;
}
// Unlike get, this asks for the value without first looking whether the key is there.
double get_real(DBHandle c, int attribute) { return _ui_attr_retrieve_double(c, attribute); }
// Writes the attribute's stored word, which may be a number or a pointer cast by word. The
// after-steps use it on the very attribute they are handling, where a change through
// _ui_krn_class_modify would bring them back into the same step.
void put(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
void put_real(DBHandle c, int attribute, double value) { _ui_attr_modify_value(c, attribute, value); }
// Gives a copy, with null read as the empty string. Callers may therefore go on using the text
// after they have overwritten the attribute it came from.
std::string narrow(DBHandle c, int attribute) {
  const auto* s = static_cast<const char*>(_ui_attr_retrieve_ptr(c, attribute));
  return s != nullptr ? s : "";
}
std::u16string wide(DBHandle c, int attribute) {
  const auto* s = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, attribute));
  return s != nullptr ? s : u"";
}
// Casts a text's address to the word that put takes. The text must live until that call returns; a
// temporary inside the same full expression, as in word(narrowed(line).c_str()), does.
intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }
// Used for messages: a component without a path gives the empty string, so that a "%s" is not
// handed a null pointer.
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
// Just the answer 1 counts as yes; an error code from the kernel reads as not realized.
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
// The index is one of kInput (the text field), kChoice (the one-line list showing the choice) and
// kPopup (the drop-down list). The answer can be DB_HANDLE_ERROR before option_init_instance has
// made the child, so callers test it.
DBHandle sub(DBHandle c, int index) { return _ui_krn_get_sub_component(c, index); }

namespace {

// Each byte becomes the code unit of the same number. The loop variable is unsigned because a
// signed byte would be sign-extended: 0xE9 has to become 0x00E9 and not 0xFFE9.
std::u16string widened(const std::string& s) {
  std::u16string out;
  for (unsigned char ch : s) out += static_cast<char16_t>(ch);
  return out;
}
// The reverse of widened for units below 256; anything above becomes '?'. In a number text that
// '?' then makes integer_literal refuse it.
std::string narrowed(const std::u16string& s) {
  std::string out;
  for (char16_t ch : s) out += ch < 256 ? static_cast<char>(ch) : '?';
  return out;
}
// Gives the number of elements and points *out at them. An absent key, an empty list and a null
// pointer all come back as 0 with *out null, so callers can loop up to the count without a further
// test.
template <typename T>
int array_of(DBHandle c, int attribute, T** out) {
  *out = nullptr;
  if (db_value_by_name(c, attribute) == DB_HANDLE_ERROR) return 0;
  const int n = _ui_attr_count(c, attribute);
  if (n <= 0) return 0;
  *out = static_cast<T*>(_ui_attr_retrieve_ptr(c, attribute));
  return *out != nullptr ? n : 0;
}
// Takes off leading spaces and tabs; blanks at the end stay. Labels and Value must both go through
// it when TruncateLabel is set, or select_by_value would not find them equal.
std::u16string strip_blanks(std::u16string s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  return s.substr(i);
}
// Keeps the text before the first line feed, so "12\n34" gives "12"; a text without one is
// returned whole.
std::u16string first_line(std::u16string s) {
  if (const size_t nl = s.find(u'\n'); nl != std::u16string::npos) s.resize(nl);
  return s;
}

}  // namespace

// The names decide how many items there are. Labels, images and the other lists kept per item are
// measured against this count.
int item_count(DBHandle c) {
  char** v = nullptr;
  return array_of(c, UI_names_Attr, &v);
}
// Null for an index outside the names, -1 included. The pointer leads into the component's own
// list, so it must not be kept across a change of the names.
const char* item_name(DBHandle c, int index) {
  char** v = nullptr;
  const int n = array_of(c, UI_names_Attr, &v);
  return index >= 0 && index < n ? v[index] : nullptr;
}
// Gives a copy, and an empty text both for an index out of range and for a null entry. Callers
// cannot tell these from a label that is really empty.
std::u16string item_label(DBHandle c, int index) {
  char16_t** v = nullptr;
  const int n = array_of(c, UI_labels_Attr, &v);
  return index >= 0 && index < n && v[index] != nullptr ? std::u16string(v[index]) : std::u16string();
}
// Compares bytes, so case matters, and the first of several equal names wins. A null entry in the
// list is passed over.
int find_name(DBHandle c, const char* name) {
  if (name == nullptr) return -1;
  char** v = nullptr;
  const int n = array_of(c, UI_names_Attr, &v);
  for (int i = 0; i < n; ++i) {
    if (v[i] != nullptr && std::strcmp(v[i], name) == 0) return i;
  }
  return -1;
}
// Exactly one selected name counts as a choice. No name, several names, or a name that is no
// longer among the items all give -1.
int selected_index(DBHandle c) {
  char** v = nullptr;
  return array_of(c, UI_selected_names_Attr, &v) == 1 ? find_name(c, v[0]) : -1;
}
// The index chosen in the drop-down list, which can differ from the component's own choice. Where
// the list holds several names the first one counts; without a list the component's choice is
// given instead.
int popup_selected(DBHandle c) {
  const DBHandle list = sub(c, kPopup);
  if (list == DB_HANDLE_ERROR) return selected_index(c);
  char** v = nullptr;
  return array_of(list, UI_selected_names_Attr, &v) >= 1 ? find_name(c, v[0]) : -1;
}
// An empty list of selectable items means that there is no restriction: each index within the
// names then passes. With a list, just the indices in it do.
bool selectable(DBHandle c, int index) {
  int* v = nullptr;
  const int n = array_of(c, UI_selectable_items_Attr, &v);
  if (n == 0) return index >= 0 && index < item_count(c);
  return std::find(v, v + n, index) != v + n;
}
// Takes the front of the selectable list and not the smallest index, which is why
// selectables_changed sorts a list of indices it is given. With no items the answer is -1.
int first_item(DBHandle c) {
  int* v = nullptr;
  if (array_of(c, UI_selectable_items_Attr, &v) > 0) return v[0];
  return item_count(c) > 0 ? 0 : -1;
}
// The counterpart of first_item. Without a selectable list it is the item count less one, which
// gives -1 when there are no items.
int last_item(DBHandle c) {
  int* v = nullptr;
  if (const int n = array_of(c, UI_selectable_items_Attr, &v); n > 0) return v[n - 1];
  return item_count(c) - 1;
}
// Used when no single item is chosen. It takes back the selection policy 2 that popup_select gives
// the list and replaces the help text by the saved default, which option_after_help_text and the
// instance set-up keep.
void reset_help(DBHandle c) {
  if (const DBHandle list = sub(c, kPopup); list != DB_HANDLE_ERROR)
    _ui_krn_class_modify(list, UI_selection_policy_Attr, 1, 0);
  const std::u16string help = wide(c, UI_default_help_text_Attr);
  put(c, UI_help_text_Attr, word(help.c_str()));
  uit()._ui_help_event(c, 7);
}
// Makes the drop-down list show the same choice as the component. A null name clears the list's
// selection and leaves its policy alone.
void popup_select(DBHandle c, const char* name) {
  const DBHandle list = sub(c, kPopup);
  if (list == DB_HANDLE_ERROR) return;
  if (name == nullptr) {
    _ui_krn_class_modify(list, UI_selected_names_Attr, 0, nullptr, 0);
    return;
  }
  // The policy comes before the name, as reset_help may have left the list at policy 1.
  _ui_krn_class_modify(list, UI_selection_policy_Attr, 2, 0);
  _ui_krn_class_modify(list, UI_selected_names_Attr, 1, &name, 0);
}
// Changes the choice through the class's modify path, so that the check, selection_path and the
// platform's hook take part. Places that must not set these off write SelectedNames with
// _ui_attr_modify instead. A null name clears the choice.
void choose_name(DBHandle c, const char* name) {
  _ui_krn_class_modify(c, UI_selected_names_Attr, name != nullptr ? 1 : 0, &name, 0);
}
// An action that nobody has set is dropped here without being run.
void deliver(DBHandle c, int action) {
  if (_ui_krn_action_is_set(c, action) == 1) _ui_krn_do_action(c, action);
}
// Copies what was typed from the field to the component's Value. Without Editable the field is
// hidden and the component's Value is the one that holds, so nothing is fetched.
void fetch_input(DBHandle c) {
  const DBHandle input = sub(c, kInput);
  if (input == DB_HANDLE_ERROR || get(c, UI_editable_Attr) == 0) return;
  // The field has to bring its typed text into its own Value first; an inquiry without this step
  // would get the text from before the typing.
  _ui_krn_inquire_notify(input, UI_value_Attr);
  char16_t* text = nullptr;
  if (_ui_krn_class_inquire(input, UI_value_Attr, &text, 0) == 0 && text != nullptr) {
    // The inquired text belongs to the caller. It is copied and freed at once, so the comparison
    // and the store below work on the copy.
    const std::u16string t = text;
    freemem(text);
    if (t != wide(c, UI_value_Attr)) put(c, UI_value_Attr, word(t.c_str()));
  }
}

}  // namespace optm

using namespace optm;

// ---- Value texts ------------------------------------------------------------------------------

namespace {

// Takes the precision as an argument before the value, which is how Digits gets into the text.
constexpr const char* kDefaultFormat = "%.*lf";
// Used with both signs, so the range is symmetric: integer_of stops at -2147483647, one above the
// smallest int.
constexpr int kIntLimit = 2147483647;
constexpr double kDoubleLimit = 8.5070586659632215e+37;
// The beep of a text that is no value.
constexpr int kBeepInvalid = 1;
// The style state of an open component.
constexpr int kSelectedState = UI_STATE_SELECTED;

}  // namespace

std::string _ui_option_format_integer(DBHandle c, int v) {
  // Digits of 0 or less, the default being -1, gives the plain number. With Digits 3 and ShowSign
  // the value 7 becomes "+007", while -7 becomes "-007".
  const int digits = get(c, UI_digits_Attr);
  char buffer[48];
  if (digits <= 0) {
    std::snprintf(buffer, sizeof buffer, "%d", v);
  } else {
    // The cap keeps the text inside the buffer: 32 digits, a minus sign and the terminator take 34
    // of its 48 bytes.
    std::snprintf(buffer, sizeof buffer, "%.*d", std::min(digits, 32), v);
  }
  // Zero gets no sign, and a negative number already carries its own.
  return (get(c, UI_show_sign_Attr) != 0 && v > 0 ? "+" : "") + std::string(buffer);
}

std::string _ui_option_format_double(DBHandle c, double x) {
  // Digits goes to the formatter as it stands, the default of -1 included; there is no separate
  // case for it as there is for integers.
  const int digits = get(c, UI_digits_Attr);
  std::string text = _ui_format_double(narrow(c, UI_double_format_Attr).c_str(), digits, x);
  // A format that slipped past the checks formats as the default does.
  if (text.empty()) text = _ui_format_double(kDefaultFormat, digits, x);
  return get(c, UI_show_sign_Attr) != 0 && x > 0.0 && !text.empty() ? "+" + text : text;
}

int _ui_option_clamp_integer(DBHandle c, int v) {
  const int a = get(c, UI_min_integer_Attr), b = get(c, UI_max_integer_Attr);
  // Equal bounds mean that there are none, so the value passes unchanged. option_check_bound
  // refuses to make the bounds equal later, as that would lift the limit.
  if (a == b) return v;
  // std::clamp needs its lower limit first, and the attributes may hold the bounds the other way
  // round: Min 10 and Max 1 turn 15 into 10 and 0 into 1.
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

double _ui_option_clamp_double(DBHandle c, double v) {
  const double a = get_real(c, UI_min_double_Attr), b = get_real(c, UI_max_double_Attr);
  // The same rule as for integers. A NaN would pass through the clamp unchanged, since each
  // comparison with it is false, so the checks of doubles test std::isfinite as well.
  if (a == b) return v;
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

int _ui_option_find_name(DBHandle c, const char* name) { return find_name(c, name); }

void _ui_fetch_input_value(DBHandle c) {
  const DBHandle input = sub(c, kInput);
  // The field is told to bring its text up to date even when the component is not editable;
  // whether the text is then copied to the component is for fetch_input to decide.
  if (input != DB_HANDLE_ERROR) _ui_krn_inquire_notify(input, UI_value_Attr);
  fetch_input(c);
}

namespace {

int input_type(DBHandle c) { return get(c, UI_input_type_Attr); }

// An integer literal: blanks, an optional sign, digits, trailing blanks.
bool integer_literal(const std::string& t, long long* out) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  size_t j = i;
  if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
  // Remembers where the digits should begin. If the scan does not move past this place the text
  // was empty, blank or a lone sign, and it is refused.
  const size_t digits = j;
  while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) != 0) ++j;
  if (j == digits) return false;
  // Past the digits just blanks may follow: "12  " is taken, "12 3" and "12a" are not.
  for (size_t k = j; k < t.size(); ++k) {
    if (t[k] != ' ' && t[k] != '\t') return false;
  }
  // Beyond 19 digits the value is beyond every bound anyway.
  errno = 0;
  // strtoll stops at the trailing blanks by itself and saturates when the digits overflow. Twenty
  // nines thus give the largest long long, which integer_of later brings down to 2147483647.
  long long v = std::strtoll(t.c_str() + i, nullptr, 10);
  if (out != nullptr) *out = v;
  return true;
}

// The number a typed text stands for: the evaluator's value, else a plain
// literal of the input type; false for neither.
bool typed_number(DBHandle c, const std::u16string& text, double* out) {
  // The evaluator has the first say for both number types. A plain literal is read just when the
  // evaluator answers 0.
  if (_ui_expr_evaluate(text.c_str(), out) != 0) return true;
  if (input_type(c) == kInteger) {
    long long v = 0;
    // narrowed turns units from 256 on into '?', which is no digit, so a text with such characters
    // fails here instead of being read in part.
    if (!integer_literal(narrowed(text), &v)) return false;
    *out = static_cast<double>(v);
    return true;
  }
  // This test has to come before sscanf, which would take the number at the front of "12abc" and
  // ignore the rest.
  if (_ui_expr_is_real(text.c_str()) == 0) return false;
  double v = 0.0;
  // "%lf" also reads words such as "inf" and "nan", so the result must be finite to count as a
  // number.
  if (std::sscanf(narrowed(text).c_str(), "%lf", &v) != 1 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Rounded half away from zero and saturated at the integer limits.
int integer_of(double r) {
  // The limits are tested before the cast, because casting a double that lies outside the range of
  // int is undefined. In between, 2.5 gives 3 and -2.5 gives -3.
  if (r <= -kIntLimit) return -kIntLimit;
  if (r >= kIntLimit) return kIntLimit;
  return static_cast<int>(std::round(r));
}

}  // namespace

int _ui_option_value_text_valid(DBHandle c, const char16_t* text) {
  // Judges just the first line, as parse_value will use no more than that. A null text counts as
  // an empty one.
  const std::u16string t = first_line(text != nullptr ? text : u"");
  switch (input_type(c)) {
    // A text passes as an expression or as a plain literal, the two forms that typed_number can
    // read. This says nothing about the bounds, which parse_value and _ui_option_replay_value deal
    // with in their own ways.
    case kInteger: return _ui_expr_check(t.c_str()) != 0 || _ui_expr_is_integer(t.c_str()) != 0 ? 1 : 0;
    case kDouble: return _ui_expr_check(t.c_str()) != 0 || _ui_expr_is_real(t.c_str()) != 0 ? 1 : 0;
    default: return 1;
  }
}

namespace {

void select_by_value(DBHandle c, bool full);

// The typed value of a text: for integers rounded half away from zero and
// held inside the bounds.
void parse_value(DBHandle c, const char16_t* given) {
  std::u16string text;
  // A null text means the one now in the field, which is fetched first; with a text given, the
  // field is left alone.
  if (given == nullptr) {
    _ui_fetch_input_value(c);
    text = wide(c, UI_value_Attr);
  } else {
    text = given;
  }
  const std::u16string line = first_line(text);
  double r = 0.0;
  switch (input_type(c)) {
    case kString: put(c, UI_string_Attr, word(narrowed(line).c_str())); break;
    case kInteger:
      // A text that is no number leaves the typed value as it was. One that is a number is rounded
      // before it is clamped: with bounds 0 and 10, a text worth 12.5 becomes 13 and is stored as
      // 10.
      if (typed_number(c, line, &r)) put(c, UI_integer_Attr, _ui_option_clamp_integer(c, integer_of(r)));
      break;
    case kDouble:
      if (typed_number(c, line, &r)) put_real(c, UI_double_Attr, _ui_option_clamp_double(c, r));
      break;
    default: break;
  }
  // Marks the text as dealt with, whether or not it gave a number, so that bring_up_to_date has
  // nothing more to do until the text changes again.
  put(c, UI_value_changed_Attr, 0);
}

// A pending typed text brought into the typed value; a text that is none
// beeps and leaves the value.
void bring_up_to_date(DBHandle c) {
  // ValueChanged says that the shown text is newer than the typed value. selection_path,
  // option_after_value and option_text_op set it, and parse_value clears it. Parsing thus waits
  // until somebody needs the typed value.
  if (get(c, UI_value_changed_Attr) == 0) return;
  _ui_fetch_input_value(c);
  const std::u16string text = wide(c, UI_value_Attr);
  if (_ui_option_value_text_valid(c, text.c_str()) != 0) {
    parse_value(c, text.c_str());
  } else {
    // ValueChanged stays set in this case, so the next call tries the text, and beeps, again.
    _ui_do_beep(kBeepInvalid);
  }
}

// Gives the field a text to show. With redraw false the field's Redraw is switched off around the
// change; the two writes belong together, as the field would otherwise stay switched off.
void tell_input(DBHandle c, const std::u16string& text, bool redraw) {
  const DBHandle input = sub(c, kInput);
  if (input == DB_HANDLE_ERROR) return;
  if (!redraw) put(input, UI_redraw_Attr, 0);
  _ui_krn_class_modify(input, UI_value_Attr, word(text.c_str()), 0);
  if (!redraw) put(input, UI_redraw_Attr, 1);
}

// Rebuilds the field's list of completions from the labels. It has to run again after a change of
// the labels, of the selectable items or of MatchLength, since the field holds a list of its own.
void refresh_completion(DBHandle c) {
  const DBHandle input = sub(c, kInput);
  if (input == DB_HANDLE_ERROR || db_value_by_name(input, UI_values_Attr) == DB_HANDLE_ERROR) return;
  std::vector<const char16_t*> labels;
  char16_t** v = nullptr;
  const int n = array_of(c, UI_labels_Attr, &v);
  int* items = nullptr;
  if (const int k = array_of(c, UI_selectable_items_Attr, &items); k > 0) {
    for (int i = 0; i < k; ++i) {
      // An index can lie beyond the labels while the lists are being changed one after the other,
      // so it is tested against the label count and left out.
      if (items[i] >= 0 && items[i] < n) labels.push_back(v[items[i]]);
    }
  } else {
    labels.assign(v, v + n);
  }
  // With MatchLength 0 or less there is no completion, which the field learns by getting an empty
  // list.
  if (get(c, UI_match_length_Attr) <= 0) labels.clear();
  _ui_attr_modify(input, UI_values_Attr, labels.data(), static_cast<int>(labels.size()));
}

// Names and labels from the typed value list.
void names_from_values(DBHandle c) {
  std::vector<std::string> texts;
  switch (input_type(c)) {
    case kString: {
      char** v = nullptr;
      const int n = array_of(c, UI_strings_Attr, &v);
      // Null entries become empty names and are not left out, so that an item's index stays the
      // same as its value's index. select_by_value depends on that.
      for (int i = 0; i < n; ++i) texts.emplace_back(v[i] != nullptr ? v[i] : "");
      break;
    }
    case kInteger: {
      int* v = nullptr;
      const int n = array_of(c, UI_integers_Attr, &v);
      // The formatted text serves as name and label alike. A change of Digits or ShowSign
      // therefore renames the items, and option_after_number calls this again for it.
      for (int i = 0; i < n; ++i) texts.push_back(_ui_option_format_integer(c, v[i]));
      break;
    }
    case kDouble: {
      double* v = nullptr;
      const int n = array_of(c, UI_doubles_Attr, &v);
      // Two different doubles can give the same text: with Digits 2 and the default format, 1.001
      // and 1.002 are both "1.00". find_name then finds the first of them.
      for (int i = 0; i < n; ++i) texts.push_back(_ui_option_format_double(c, v[i]));
      break;
    }
    // With plain wide text the names come from the application and are left alone.
    default: return;
  }
  // No value list means that there is nothing to build from; names that are already there stay.
  if (texts.empty() && _ui_attr_count(c, input_type(c) == kString    ? UI_strings_Attr
                                             : input_type(c) == kInteger ? UI_integers_Attr
                                                                         : UI_doubles_Attr) <= 0)
    return;
  std::vector<std::u16string> wides;
  std::vector<const char*> names;
  std::vector<const char16_t*> labels;
  // The wide texts are complete before the loop below takes pointers into them. Taking a pointer
  // while the vector still grows would leave it dangling, as growth moves the strings and short
  // ones are stored inside the string object.
  for (const std::string& t : texts) wides.push_back(widened(t));
  for (size_t i = 0; i < texts.size(); ++i) {
    names.push_back(texts[i].c_str());
    labels.push_back(wides[i].c_str());
  }
  // The list sharing them hears of the names before their labels: new
  // names reset its labels.
  const DBHandle list = sub(c, kPopup);
  // Written straight to the attribute, not through the modify path: selection_path would answer
  // new names by emptying the labels and the other item lists.
  _ui_attr_modify(c, UI_names_Attr, names.data(), static_cast<int>(names.size()));
  if (list != DB_HANDLE_ERROR) _ui_krn_modify_notify(list, UI_names_Attr);
  _ui_attr_modify(c, UI_labels_Attr, labels.data(), static_cast<int>(labels.size()));
  if (list != DB_HANDLE_ERROR) _ui_krn_modify_notify(list, UI_labels_Attr);
  // The old choice may name an item that is gone. With no choice stored, the next selection_path
  // takes the first selectable item.
  _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
}

int post_modify(DBHandle c, int id);
bool clear_selected_background(DBHandle c);

// Finds the item whose value equals the current one and makes it the choice; the first of several
// equal values wins. With full the change goes through choose_name and its whole path. Without it
// just the stored name changes, which callers use while they are already inside that path or still
// setting up.
void select_by_value(DBHandle c, bool full) {
  int index = -1;
  std::string shown;
  switch (input_type(c)) {
    case kString: {
      shown = narrow(c, UI_string_Attr);
      char** v = nullptr;
      const int n = array_of(c, UI_strings_Attr, &v);
      for (int i = 0; i < n && index < 0; ++i) {
        if (v[i] != nullptr && shown == v[i]) index = i;
      }
      break;
    }
    case kInteger: {
      const int x = get(c, UI_integer_Attr);
      shown = _ui_option_format_integer(c, x);
      int* v = nullptr;
      const int n = array_of(c, UI_integers_Attr, &v);
      for (int i = 0; i < n && index < 0; ++i) {
        // Integers and doubles are compared as values, not as texts, so two items that look the
        // same after formatting are still told apart here.
        if (v[i] == x) index = i;
      }
      break;
    }
    case kDouble: {
      const double x = get_real(c, UI_double_Attr);
      shown = _ui_option_format_double(c, x);
      double* v = nullptr;
      const int n = array_of(c, UI_doubles_Attr, &v);
      for (int i = 0; i < n && index < 0; ++i) {
        // An exact comparison: a double that differs from the list's entry in its last bit is not
        // found and is shown as a value outside the list.
        if (v[i] == x) index = i;
      }
      break;
    }
    default: {
      const std::u16string value = wide(c, UI_value_Attr);
      char16_t** v = nullptr;
      const int n = array_of(c, UI_labels_Attr, &v);
      const bool truncate = get(c, UI_truncate_label_Attr) != 0;
      for (int i = 0; i < n && index < 0; ++i) {
        std::u16string label = v[i] != nullptr ? v[i] : u"";
        // The shown text has lost its leading blanks when TruncateLabel is set, so the label has
        // to lose them too before the two can be equal.
        if (truncate) label = strip_blanks(label);
        if (label == value) index = i;
      }
      // A text without a matching label is what the user typed into a combo box. It stays as it
      // is, and so does the stored choice.
      if (index < 0) return;
      break;
    }
  }
  // The index comes from the value list, while the names can be a different number of entries, so
  // it is tested against them before use.
  if (index >= 0 && index < item_count(c)) {
    const char* name = item_name(c, index);
    if (full) {
      choose_name(c, name);
    } else {
      _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
    }
    char** images = nullptr;
    // The image list may be shorter than the names, and an entry may be null. In both cases the
    // present image stays.
    if (array_of(c, UI_item_image_Attr, &images) > index && images[index] != nullptr)
      put(c, UI_bitmap_Attr, word(images[index]));
    return;
  }
  // A value that is in no list is shown as it is.
  const std::u16string text = widened(shown);
  // Stored just when it differs, but the field is told in both cases, since its own text may have
  // moved on by typing.
  if (text != wide(c, UI_value_Attr)) put(c, UI_value_Attr, word(text.c_str()));
  tell_input(c, text, full);
}

// The selection path: names, labels, the selection, item images and the
// mixed state give the shown choice and text.
void selection_path(DBHandle c, int id) {
  // The id says which attribute changed and so which parts below run. Some callers pass an id of
  // their choice to get a certain refresh: UI_labels_Attr for the full one, UI_item_image_Attr for
  // the choice and the size without touching Value.
  bool resize_wanted = false;
  if (id == UI_names_Attr) {
    const int n = item_count(c);
    // One empty label for each item keeps the label count equal to the name count until the
    // application gives real labels.
    std::vector<const char16_t*> empty(static_cast<size_t>(n), u"");
    _ui_attr_modify(c, UI_labels_Attr, empty.data(), n);
    // These lists belong to the old names by index or by name. Kept, they would attach an old
    // image, colour or restriction to a new item.
    for (int cleared : {UI_item_image_Attr, UI_item_help_text_Attr, UI_item_user_data_Attr,
                        UI_item_foreground_colors_Attr, UI_item_background_colors_Attr,
                        UI_selectable_names_Attr, UI_selectable_items_Attr})
      _ui_attr_modify(c, cleared, nullptr, 0);
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
  }
  if (id == UI_labels_Attr) {
    refresh_completion(c);
    // New labels alter the size just when the component may be resized; a new image asks for it
    // regardless.
    resize_wanted = get(c, UI_resizeable_Attr) != 0;
  }
  if (id == UI_item_image_Attr) resize_wanted = true;
  // A change of the items or of the choice ends the mixed state. The two exceptions are the
  // attribute that sets the state and the one that just alters how a label is shown.
  if (id != UI_mixed_value_Attr && id != UI_truncate_label_Attr) put(c, UI_mixed_value_Attr, 0);
  const bool mixed = get(c, UI_mixed_value_Attr) != 0;

  // The choice list needs one item even when the OptionMenu has none; this is the name it then
  // gets, with an empty label.
  std::string shown_name = "0";
  std::u16string shown_label = mixed ? wide(c, UI_label_Attr) : u"";
  int index = selected_index(c);
  char** selected = nullptr;
  const int nselected = array_of(c, UI_selected_names_Attr, &selected);
  // Items without a choice take the first selectable one, so with items present some name is
  // stored. It is written directly, because the modify path would lead back into this function.
  if (nselected == 0 && item_count(c) > 0) {
    index = first_item(c) >= 0 ? first_item(c) : 0;
    const char* name = item_name(c, index);
    _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
  } else if (item_count(c) == 0) {
    // Without items a stored name could refer to nothing, so it is cleared.
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
    index = -1;
  }
  if (index >= 0 && !mixed) {
    shown_name = item_name(c, index);
    shown_label = item_label(c, index);
  } else if (index >= 0) {
    // In the mixed state the name is still that of the stored choice, but the text stays the
    // component's Label that was taken above.
    shown_name = item_name(c, index);
  }
  if (get(c, UI_truncate_label_Attr) != 0) shown_label = strip_blanks(shown_label);

  if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR) {
    const char* name = shown_name.c_str();
    const char16_t* label = shown_label.c_str();
    // The one-line list is given a name and then a label, in this order because new names reset a
    // list's labels. Redraw is off in between, so that the half-made state does not show.
    put(choice, UI_redraw_Attr, 0);
    _ui_krn_class_modify(choice, UI_names_Attr, 1, &name, 0);
    _ui_krn_class_modify(choice, UI_labels_Attr, 1, &label, 0);
    put(choice, UI_redraw_Attr, 1);
  }
  if (id == UI_selected_names_Attr || id == UI_mixed_value_Attr || id == UI_names_Attr ||
      id == UI_labels_Attr || id == UI_truncate_label_Attr) {
    // The drop-down list follows the choice. In the mixed state, or without a known choice, no
    // item is marked anew and the default help text returns.
    if (index >= 0 && !mixed) {
      popup_select(c, item_name(c, index));
    } else {
      reset_help(c);
    }
    // Names and labels arrive one after the other. While their counts differ a label may belong to
    // another item, so the text is left empty instead of showing a wrong one.
    const bool in_step = _ui_attr_count(c, UI_labels_Attr) == item_count(c);
    const std::u16string text = mixed || !in_step ? u"" : shown_label;
    if (get(c, UI_editable_Attr) != 0) {
      // The field is changed without a redraw here, unlike in option_after_value.
      tell_input(c, text, false);
      char** images = nullptr;
      if (index >= 0 && array_of(c, UI_item_image_Attr, &images) > index && images[index] != nullptr)
        put(c, UI_bitmap_Attr, word(images[index]));
    }
    put(c, UI_value_Attr, word(text.c_str()));
    // The new text has not been parsed yet. The flag makes the next inquiry of Integer, String or
    // Double read it through bring_up_to_date.
    put(c, UI_value_changed_Attr, 1);
  }
  // An unmanaged component takes no part in its parent's layout, so its size is left for later.
  if (resize_wanted && managed(c)) {
    int size[4] = {}, preferred[4] = {};
    _ui_krn_get_size(c, size, preferred);
    if (size[0] != get(c, UI_width_Attr) || size[1] != get(c, UI_height_Attr)) {
      put(c, UI_width_Attr, size[0]);
      put(c, UI_height_Attr, size[1]);
      // The initial size follows the new size; otherwise a later layout that goes by the initial
      // size would start from the old one.
      put(c, UI_init_width_Attr, size[0]);
      put(c, UI_init_height_Attr, size[1]);
      // The parent is told just when the size has really changed and the component takes up space
      // on the screen.
      if (get(c, UI_visible_Attr) != 0 || get(c, UI_mapped_Attr) != 0) _ui_krn_child_changed(c);
    }
  }
}

void selectables_changed(DBHandle c, int id) {
  // Names are turned into indices, as the code here asks for selectable items by index.
  if (id == UI_selectable_names_Attr) _ui_names_to_selectable_items(c);
  if (id == UI_selectable_items_Attr) {
    int* v = nullptr;
    const int n = array_of(c, UI_selectable_items_Attr, &v);
    std::vector<int> sorted(v, v + n);
    // first_item and last_item read the two ends of this list, so it is put in ascending order: 4,
    // 1, 3 becomes 1, 3, 4. It is written back just when the order was different.
    std::sort(sorted.begin(), sorted.end());
    if (!std::equal(sorted.begin(), sorted.end(), v))
      _ui_attr_modify(c, UI_selectable_items_Attr, sorted.data(), n);
  }
  refresh_completion(c);
  const int index = selected_index(c);
  // The choice may have become one that cannot be selected. With item 3 chosen and the selectable
  // items now 0 and 2, the choice moves to item 0.
  if (index >= 0 && _ui_attr_count(c, UI_selectable_items_Attr) > 0 && !selectable(c, index)) {
    reset_help(c);
    const char* name = item_name(c, first_item(c));
    if (get(c, UI_editable_Attr) != 0) {
      // In a combo box the first selectable name is stored quietly while the text is emptied, so
      // no item appears to have been picked for the user. The plain form goes through choose_name
      // and shows the new choice.
      _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
      put(c, UI_value_Attr, word(u""));
      tell_input(c, u"", false);
    } else {
      choose_name(c, name);
    }
  }
}

void redraw_all(DBHandle c) {
  redraw(c);
  if (managed(c)) _ui_krn_child_changed(c);
  // The one-line list is a component of its own and draws itself, so it is asked separately, and
  // just while it is on the screen.
  if (const DBHandle choice = sub(c, kChoice);
      choice != DB_HANDLE_ERROR && get(choice, UI_visible_Attr) != 0 && realized(choice))
    _ui_krn_class_do_operation(choice, UI_redraw_component_Op);
}

using option_after_step = int (*)(DBHandle c, int id);

int option_after_image(DBHandle c, int /*id*/) {
  redraw(c);
  return 0;
}

int option_after_visible(DBHandle c, int id) { return _ui_genclass_apply_visibility(c, id); }

int option_after_sensitive(DBHandle c, int /*id*/) {
  // Takes back the selection policy 2 that option_focus gives the one-line list, so that an
  // insensitive component does not keep the look of one with the focus.
  if (get(c, UI_sensitive_Attr) == 0) {
    if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR)
      _ui_krn_class_modify(choice, UI_selection_policy_Attr, 1, 0);
  }
  redraw_all(c);
  return 0;
}

int option_after_highlight(DBHandle c, int /*id*/) {
  redraw_all(c);
  return 0;
}

int option_after_editable(DBHandle c, int /*id*/) {
  // The field and the one-line list share the same place, and just one of them is visible at a
  // time. Both writes have to stay in step here and in option_init_instance.
  const bool editable = get(c, UI_editable_Attr) != 0;
  if (const DBHandle input = sub(c, kInput); input != DB_HANDLE_ERROR) {
    // The field gets the present text before it is shown; until then it may hold an older one.
    if (editable) tell_input(c, wide(c, UI_value_Attr), true);
    put(input, UI_visible_Attr, editable ? 1 : 0);
  }
  if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR)
    put(choice, UI_visible_Attr, editable ? 0 : 1);
  if (realized(c)) _ui_krn_child_changed(c);
  return 0;
}

int option_after_value(DBHandle c, int /*id*/) {
  // Value is a single line. "abc\ndef" is cut to "abc" and written back, so that an inquiry gives
  // the text that is shown.
  std::u16string text = first_line(wide(c, UI_value_Attr));
  if (get(c, UI_truncate_label_Attr) != 0) text = strip_blanks(text);
  if (text != wide(c, UI_value_Attr)) put(c, UI_value_Attr, word(text.c_str()));
  tell_input(c, text, true);
  reset_help(c);
  // With wide text the Value may equal a label, which then becomes the choice. The quiet form is
  // used because the full one would run selection_path and write Value again from inside its own
  // after-step.
  if (input_type(c) == kWide) select_by_value(c, false);
  // For the typed kinds the text now differs from the stored number or string; it is parsed when
  // that is next asked for.
  put(c, UI_value_changed_Attr, 1);
  return 0;
}

int option_after_highlight_style(DBHandle c, int /*id*/) {
  // Where the style leaves the selected part without a background, the one-line list keeps the
  // highlight that choice_highlight gave it, and the component's HighlightStyle is not passed on.
  if (const DBHandle choice = sub(c, kChoice);
      choice != DB_HANDLE_ERROR && !clear_selected_background(c))
    _ui_krn_class_modify(choice, UI_highlight_style_Attr, get(c, UI_highlight_style_Attr), 0);
  return 0;
}

int option_after_help_text(DBHandle c, int /*id*/) {
  // A help text set by the application becomes the default that reset_help returns to. reset_help
  // itself writes HelpText with put, so it does not pass through here.
  const std::u16string help = wide(c, UI_help_text_Attr);
  put(c, UI_default_help_text_Attr, word(help.c_str()));
  return 0;
}

int option_after_items(DBHandle c, int id) {
  selection_path(c, id);
  return 0;
}

int option_after_selectable_names(DBHandle c, int id) {
  selectables_changed(c, id);
  return 0;
}

int option_after_number(DBHandle c, int id) {
  // These three alter how values look, and the names are made of those texts, so the names have to
  // be built anew before the choice is looked up.
  if (id == UI_digits_Attr || id == UI_double_format_Attr || id == UI_show_sign_Attr)
    names_from_values(c);
  select_by_value(c, true);
  // The shown text is read back into the typed value, which so takes on the shown precision: 1.234
  // with Digits 2 is shown as 1.23 and stored as 1.23. This also clears ValueChanged, which the
  // full selection has set.
  parse_value(c, wide(c, UI_value_Attr).c_str());
  return 0;
}

int option_after_min_integer(DBHandle c, int /*id*/) {
  // Serves both bounds. With bounds 0 and 20 and Integer 12, lowering the maximum to 10 brings
  // Integer to 10, and the choice and text follow.
  put(c, UI_integer_Attr, _ui_option_clamp_integer(c, get(c, UI_integer_Attr)));
  select_by_value(c, true);
  return 0;
}

int option_after_min_double(DBHandle c, int /*id*/) {
  put_real(c, UI_double_Attr, _ui_option_clamp_double(c, get_real(c, UI_double_Attr)));
  select_by_value(c, true);
  return 0;
}

int option_after_input_type(DBHandle c, int /*id*/) {
  // The text is read again as the new type, and typing still in the field must be part of it. A
  // text that the new type cannot take leaves that type's stored value, which is then shown.
  _ui_fetch_input_value(c);
  const std::u16string text = wide(c, UI_value_Attr);
  if (_ui_option_value_text_valid(c, text.c_str()) != 0) parse_value(c, text.c_str());
  select_by_value(c, true);
  return 0;
}

int option_after_value_list(DBHandle c, int /*id*/) {
  names_from_values(c);
  // names_from_values writes names and labels directly, so nothing has refreshed the choice, the
  // completions or the size yet. Passing the label id makes selection_path do so without emptying
  // the labels.
  selection_path(c, UI_labels_Attr);
  return 0;
}

int option_after_match_length(DBHandle c, int /*id*/) {
  refresh_completion(c);
  return 0;
}

int option_after_comp_style(DBHandle c, int /*id*/) {
  _ui_krn_refresh_colors(c, 2);
  return 0;
}

// clang-format off
#define UI_OPTION_AFTER_MODIFY(X) \
  X(UI_bitmap_Attr, option_after_image) \
  X(UI_image_width_Attr, option_after_image) \
  X(UI_image_height_Attr, option_after_image) \
  X(UI_visible_Attr, option_after_visible) \
  X(UI_mapped_Attr, option_after_visible) \
  X(UI_sensitive_Attr, option_after_sensitive) \
  X(UI_highlight_Attr, option_after_highlight) \
  X(UI_editable_Attr, option_after_editable) \
  X(UI_value_Attr, option_after_value) \
  X(UI_highlight_style_Attr, option_after_highlight_style) \
  X(UI_help_text_Attr, option_after_help_text) \
  X(UI_names_Attr, option_after_items) \
  X(UI_labels_Attr, option_after_items) \
  X(UI_selected_names_Attr, option_after_items) \
  X(UI_item_image_Attr, option_after_items) \
  X(UI_mixed_value_Attr, option_after_items) \
  X(UI_truncate_label_Attr, option_after_items) \
  X(UI_selectable_names_Attr, option_after_selectable_names) \
  X(UI_selectable_items_Attr, option_after_selectable_names) \
  X(UI_integer_Attr, option_after_number) \
  X(UI_string_Attr, option_after_number) \
  X(UI_double_Attr, option_after_number) \
  X(UI_digits_Attr, option_after_number) \
  X(UI_double_format_Attr, option_after_number) \
  X(UI_show_sign_Attr, option_after_number) \
  X(UI_min_integer_Attr, option_after_min_integer) \
  X(UI_max_integer_Attr, option_after_min_integer) \
  X(UI_min_double_Attr, option_after_min_double) \
  X(UI_max_double_Attr, option_after_min_double) \
  X(UI_input_type_Attr, option_after_input_type) \
  X(UI_strings_Attr, option_after_value_list) \
  X(UI_integers_Attr, option_after_value_list) \
  X(UI_doubles_Attr, option_after_value_list) \
  X(UI_match_length_Attr, option_after_match_length) \
  X(UI_comp_style_Attr, option_after_comp_style) \
  X(UI_style_aware_Attr, option_after_comp_style)
// clang-format on
UI_ATTR_STEPS_DEFINE(kOptionAfterModify, option_after_step, UI_OPTION_AFTER_MODIFY);

int post_modify(DBHandle c, int id) {
  // The steps stand in the table above. An attribute without a row is simply stored and the answer
  // is 0.
  const option_after_step step = _ui_attr_step_of(kOptionAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int pre_modify(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  // An open list is closed before the sensitivity changes, while the component can still handle
  // the closing.
  if (id == UI_sensitive_Attr && realized(c) && get(c, UI_shown_Attr) != 0) show_drop_down(c, 0, false);
  return 0;
}

// ---- Checks -----------------------------------------------------------------------------------

const char* name_of(DBHandle c, int id) { return _ui_krn_attr_name(c, id); }

// The input type an attribute belongs to, -1 for any.
int owning_type(int id) {
  // Guards the typed attributes: option_validate and option_inquire refuse one that belongs to
  // another input type than the component's. Value, Digits and the rest give -1 and are open to
  // each type.
  switch (id) {
    case UI_integer_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr:
    case UI_integers_Attr: return kInteger;
    case UI_double_Attr:
    case UI_min_double_Attr:
    case UI_max_double_Attr:
    case UI_doubles_Attr: return kDouble;
    case UI_string_Attr:
    case UI_strings_Attr: return kString;
    default: return -1;
  }
}

// A value given as its word, and one given by the address of a double.
int option_word(const void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }
// A double does not fit the word argument on each platform, so it travels by address; a null
// address reads as 0.0.
double option_real(const void* value) { return value != nullptr ? *static_cast<const double*>(value) : 0.0; }

using option_check_step = int (*)(DBHandle c, int id, const void* value, int count);

int option_check_selectable_names(DBHandle c, int /*id*/, const void* value, int count) {
  // More entries than items would need duplicates or unknown names, so the count alone is enough
  // to refuse the list.
  if (count > item_count(c)) {
    _ui_msg_error(UI_MSG_USER, "OptionMenu has %d items, but trying to set %d selectables", item_count(c),
                  count);
    return -1;
  }
  const auto* names = static_cast<const char* const*>(value);
  for (int i = 0; i < count; ++i) {
    // One unknown name refuses the whole list before anything is stored. A null entry counts as
    // unknown.
    if (find_name(c, names[i]) < 0) {
      _ui_msg_error(UI_MSG_USER, "Did not find item <%s> in OptionMenu %s", names[i] != nullptr ? names[i] : "",
                    path(c));
      return -1;
    }
  }
  return 0;
}

int option_check_selectable_items(DBHandle c, int /*id*/, const void* value, int count) {
  if (count > item_count(c)) {
    _ui_msg_error(UI_MSG_USER, "OptionMenu has %d items, but trying to set %d selectables", item_count(c),
                  count);
    return -1;
  }
  const auto* items = static_cast<const int*>(value);
  for (int i = 0; i < count; ++i) {
    // Indices run from 0 to the item count less one; with 5 items, 5 is refused.
    if (items[i] < 0 || items[i] >= item_count(c)) {
      _ui_msg_error(UI_MSG_USER, "Did not find item %d in OptionMenu %s", items[i], path(c));
      return -1;
    }
  }
  return 0;
}

int option_check_selected_names(DBHandle c, int /*id*/, const void* value, int count) {
  // An empty list is accepted: it clears the choice.
  if (count <= 0) return 0;
  const auto* names = static_cast<const char* const*>(value);
  // An OptionMenu has one choice, so two or more names are refused even when they are all known.
  // The message names the first one in either case.
  if (count > 1 || find_name(c, names[0]) < 0) {
    _ui_msg_error(UI_MSG_USER, "Did not find item <%s> in OptionMenu %s", names[0] != nullptr ? names[0] : "",
                  path(c));
    return -1;
  }
  // A valid choice ends the mixed state already here, ahead of the store.
  put(c, UI_mixed_value_Attr, 0);
  return 0;
}

int option_check_integer(DBHandle c, int id, const void* value, int /*count*/) {
  const int iv = option_word(value);
  // A value that the clamp would alter lies outside the bounds. Asking this way brings along the
  // clamp's rules, that the bounds may be in either order and that equal ones do not limit. The
  // application's value is refused, where typed text is clamped.
  if (_ui_option_clamp_integer(c, iv) != iv) {
    _ui_msg_error(UI_MSG_USER, "Invalid integer value %d for attribute: %s, component: %s", iv, name_of(c, id),
                  path(c));
    return -1;
  }
  return 0;
}

int option_check_double(DBHandle c, int id, const void* value, int /*count*/) {
  // The finite test comes first because infinities and NaN are no values even when the bounds are
  // equal and the clamp lets them through.
  if (!std::isfinite(option_real(value)) || _ui_option_clamp_double(c, option_real(value)) != option_real(value)) {
    _ui_msg_error(UI_MSG_USER, "Invalid double value %g for attribute: %s, component: %s", option_real(value),
                  name_of(c, id), path(c));
    return -1;
  }
  return 0;
}

int option_check_bound(DBHandle c, int id, const void* value, int /*count*/) {
  const int iv = option_word(value);
  const bool min = id == UI_min_integer_Attr || id == UI_min_double_Attr;
  // The new bound is compared with the opposite one. Equal bounds are refused because the clamp
  // functions take them as no bounds at all. A minimum above the maximum is accepted, as the clamp
  // sorts them.
  const bool same = id == UI_min_integer_Attr || id == UI_max_integer_Attr
                        ? iv == get(c, min ? UI_max_integer_Attr : UI_min_integer_Attr)
                        : option_real(value) == get_real(c, min ? UI_max_double_Attr : UI_min_double_Attr);
  if (same) {
    _ui_msg_error(UI_MSG_USER,
                  min ? "Cannot set the minimum value to be the same as the maximum value: %s"
                      : "Cannot set the maximum value to be the same as the minimum value: %s",
                  path(c));
    return -1;
  }
  // Text that is still pending is read under the old bounds, before the new one is stored. The
  // after-step then clamps the result.
  bring_up_to_date(c);
  return 0;
}

int option_check_integers(DBHandle c, int id, const void* value, int count) {
  const auto* v = static_cast<const int*>(value);
  int result = 0;
  for (int i = 0; i < count; ++i) {
    // The loop goes on after a bad entry so that each one gets its message; a single bad entry
    // refuses the list.
    if (_ui_option_clamp_integer(c, v[i]) != v[i]) {
      _ui_msg_error(UI_MSG_USER, "Invalid integer value %d for attribute: %s, component: %s", v[i],
                    name_of(c, id), path(c));
      result = -1;
    }
  }
  return result;
}

int option_check_doubles(DBHandle c, int id, const void* value, int count) {
  const auto* v = static_cast<const double*>(value);
  int result = 0;
  for (int i = 0; i < count; ++i) {
    // As for integers, with infinities and NaN refused as well.
    if (!std::isfinite(v[i]) || _ui_option_clamp_double(c, v[i]) != v[i]) {
      _ui_msg_error(UI_MSG_USER, "Invalid double value %g for attribute: %s, component: %s", v[i],
                    name_of(c, id), path(c));
      result = -1;
    }
  }
  return result;
}

int option_check_double_format(DBHandle c, int id, const void* value, int /*count*/) {
  const auto* format = static_cast<const char*>(value);
  // Tries the format on 0.0 with the present Digits. The formatter answers a format it cannot use
  // with an empty text.
  if (_ui_format_double(format, get(c, UI_digits_Attr), 0.0).empty()) {
    _ui_msg_error(UI_MSG_USER, "Invalid value '%s' given for attribute: %s, component: %s",
                  format != nullptr ? format : "", name_of(c, id), path(c));
    return -1;
  }
  // The after-step rewrites the shown text from the typed value, so typing that has not been
  // parsed by then would be lost.
  bring_up_to_date(c);
  return 0;
}

int option_check_digits(DBHandle c, int /*id*/, const void* /*value*/, int /*count*/) {
  // For the same reason as with the format: pending text is read before the new Digits has the
  // texts built anew.
  bring_up_to_date(c); return 0;
}

int option_check_image_size(DBHandle c, int id, const void* value, int /*count*/) {
  const int iv = option_word(value);
  // -32768 is the default and stands outside the range on purpose; a real size has to lie between
  // 0 and 65535.
  if (iv != -32768 && (iv < 0 || iv > 65535)) {
    _ui_msg_error(UI_MSG_USER, "Cannot modify %s to %d: %s", name_of(c, id), iv, path(c));
    return -1;
  }
  return 0;
}

int option_check_shown(DBHandle /*c*/, int /*id*/, const void* /*value*/, int /*count*/) {
  // Shown cannot be changed through the modify path; show_drop_down opens and closes the list.
  return -1;
}

// clang-format off
#define UI_OPTION_CHECKS(X) \
  X(UI_selectable_names_Attr, option_check_selectable_names) \
  X(UI_selectable_items_Attr, option_check_selectable_items) \
  X(UI_selected_names_Attr, option_check_selected_names) \
  X(UI_integer_Attr, option_check_integer) \
  X(UI_double_Attr, option_check_double) \
  X(UI_min_integer_Attr, option_check_bound) \
  X(UI_max_integer_Attr, option_check_bound) \
  X(UI_min_double_Attr, option_check_bound) \
  X(UI_max_double_Attr, option_check_bound) \
  X(UI_integers_Attr, option_check_integers) \
  X(UI_doubles_Attr, option_check_doubles) \
  X(UI_double_format_Attr, option_check_double_format) \
  X(UI_digits_Attr, option_check_digits) \
  X(UI_image_width_Attr, option_check_image_size) \
  X(UI_image_height_Attr, option_check_image_size) \
  X(UI_shown_Attr, option_check_shown)
// clang-format on
UI_ATTR_STEPS_DEFINE(kOptionChecks, option_check_step, UI_OPTION_CHECKS);

int option_validate(DBHandle c, int id, const void* value, int count) {
  // The type test comes before the table, so the checks for integers and doubles can rely on the
  // component having that input type.
  if (const int owner = owning_type(id); owner >= 0 && owner != input_type(c)) {
    _ui_msg_error(UI_MSG_USER, "Attribute: %s cannot be modified for the current input type for component: %s",
                  name_of(c, id), path(c));
    return -1;
  }
  const option_check_step step = _ui_attr_step_of(kOptionChecks, id);
  return step != nullptr ? step(c, id, value, count) : 0;
}

int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  // The platform's hook is called just for a realized component and may be missing. In both other
  // cases the change counts as done.
  return o != nullptr && o->modified != nullptr && realized(c) ? o->modified(c, id) : 0;
}

int option_modify(DBHandle c, int id, const void* value, int count) {
  // The order is the generic one's to keep; this passes in the class's check, the step before the
  // store, the step after it and the platform's hook.
  return _ui_genclass_modify(c, id, value, count, option_validate, pre_modify, post_modify, modified_op);
}

int option_modify_notify(DBHandle c, int id) {
  // For an attribute that has already been stored elsewhere: there is no check and no step before
  // it, just the platform's hook and the after-step that brings the rest into line.
  if (_ui_genclass_modify_notify(c, id, modified_op) != 0) return -1;
  return post_modify(c, id);
}

int option_modify_unchanged(DBHandle /*c*/, int id, const void* /*value*/, int /*count*/) {
  return id == UI_value_Attr || id == UI_integer_Attr || id == UI_string_Attr || id == UI_double_Attr ? 1 : 0;
}

int option_inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "option_inquire";
  // In the mixed state a name is still stored, but it is not what the component shows, so the
  // inquiry fails instead of giving a misleading answer.
  if (id == UI_selected_names_Attr && get(c, UI_mixed_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_USER, "%s - Cannot inquire attribute %s, of component: %s when it is in mixed-value state",
                  fn, name_of(c, id), path(c));
    return -1;
  }
  if (const int owner = owning_type(id); owner >= 0 && owner != input_type(c)) {
    _ui_msg_error(UI_MSG_USER, "%s - Attribute: %s cannot be inquired for the current input type for component: %s",
                  fn, name_of(c, id), path(c));
    return -1;
  }
  // The typed value may lag behind the text in the field. Reading that text first makes the
  // inquiry give what the user sees.
  if (id == UI_integer_Attr || id == UI_string_Attr || id == UI_double_Attr) bring_up_to_date(c);
  // The default -32768 has to be tested before the mask, which would turn it into 32768. Other
  // sizes come back as their low 16 bits.
  if (id == UI_image_width_Attr || id == UI_image_height_Attr) {
    *static_cast<int*>(out) = get(c, id) == -32768 ? -32768 : get(c, id) & 0xFFFF;
    if (count != nullptr) *count = 1;
    return 0;
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn, name_of(c, id),
                  path(c));
    return -1;
  }
  return 0;
}

// ---- Set-up ----------------------------------------------------------------------------------

int option_instance_created(DBHandle c, DBHandle /*source*/) {
  // Just wide text has item lists given from outside that can disagree with the names; the typed
  // kinds get their names and labels from names_from_values later.
  if (input_type(c) == kWide) {
    for (int id : {UI_labels_Attr, UI_item_image_Attr, UI_item_help_text_Attr, UI_item_foreground_colors_Attr,
                   UI_item_background_colors_Attr}) {
      const int have = _ui_attr_count(c, id);
      if (have > 0 && have != item_count(c)) {
        _ui_msg_info(UI_MSG_USER, "Number of: %s, does not match number of: %s, for OptionMenu resource: %s",
                     name_of(c, id), name_of(c, UI_names_Attr), path(c));
        // A list of the wrong length is dropped as a whole, since nothing tells which entries
        // belong to which items. Labels dropped here are replaced by empty ones further down.
        _ui_attr_modify(c, id, nullptr, 0);
      }
    }
  }
  if (input_type(c) == kInteger) {
    put(c, UI_integer_Attr, _ui_option_clamp_integer(c, get(c, UI_integer_Attr)));
    int* v = nullptr;
    const int n = array_of(c, UI_integers_Attr, &v);
    // The entries are clamped in place, so the stored list itself changes. An entry of 50 under
    // bounds 0 and 10 becomes 10, where option_check_integers would have refused the list.
    for (int i = 0; i < n; ++i) v[i] = _ui_option_clamp_integer(c, v[i]);
  }
  if (input_type(c) == kDouble) {
    put_real(c, UI_double_Attr, _ui_option_clamp_double(c, get_real(c, UI_double_Attr)));
    double* v = nullptr;
    const int n = array_of(c, UI_doubles_Attr, &v);
    for (int i = 0; i < n; ++i) v[i] = _ui_option_clamp_double(c, v[i]);
  }
  const std::string format = narrow(c, UI_double_format_Attr);
  // A resource can hold a format that option_check_double_format has not seen. It is tried in the
  // same way, and a bad one is replaced by the default so that later formatting gives a text.
  if (_ui_format_double(format.c_str(), get(c, UI_digits_Attr), 0.0).empty()) {
    _ui_msg_error(UI_MSG_USER, "Invalid %s %s for component: %s", name_of(c, UI_double_format_Attr),
                  format.c_str(), path(c));
    put(c, UI_double_format_Attr, word(kDefaultFormat));
  }
  for (int id : {UI_image_width_Attr, UI_image_height_Attr}) {
    const int v = get(c, id);
    // The same limits as in option_check_image_size, but a bad size from a resource is put back to
    // the default and the component is still made.
    if (v != -32768 && (v < 0 || v > 65535)) {
      _ui_msg_error(UI_MSG_USER, "Cannot set %s to %d: %s", name_of(c, id), v, path(c));
      put(c, id, -32768);
    }
  }
  // Attached at the top and at the bottom, a decorated OptionMenu would be stretched in height;
  // both attachments are dropped, not just one.
  if (get(c, UI_decorated_Attr) != 0 && get(c, UI_attach_top_Attr) != 0 && get(c, UI_attach_bottom_Attr) != 0) {
    _ui_msg_info(UI_MSG_USER, "Resetting vertical attachments for OptionMenu %s", path(c));
    put(c, UI_attach_top_Attr, 0);
    put(c, UI_attach_bottom_Attr, 0);
  }
  // Labels must match the names in number, or selection_path would show an empty text. This comes
  // after the lists of the wrong length have been dropped and so covers that case too.
  if (_ui_attr_count(c, UI_labels_Attr) <= 0 && item_count(c) > 0) {
    std::vector<const char16_t*> empty(static_cast<size_t>(item_count(c)), u"");
    _ui_attr_modify(c, UI_labels_Attr, empty.data(), item_count(c));
  }
  char** selectables = nullptr;
  const int n = array_of(c, UI_selectable_names_Attr, &selectables);
  // One unknown name, or more names than items, discards the whole restriction. Both forms of it
  // are cleared together, after which each item can be selected.
  bool bad = n > item_count(c);
  for (int i = 0; i < n && !bad; ++i) bad = find_name(c, selectables[i]) < 0;
  if (bad) {
    _ui_attr_modify(c, UI_selectable_names_Attr, nullptr, 0);
    _ui_attr_modify(c, UI_selectable_items_Attr, nullptr, 0);
  }
  return 0;
}

// Attributes that live on the OptionMenu and reach each child.
const int kInputShared[] = {UI_help_text_Attr,     UI_sensitive_Attr,      UI_comp_style_Attr,
                            UI_style_aware_Attr,   UI_style_id_Attr,       UI_font_name_Attr,
                            UI_font_style_Attr,    UI_font_size_Attr,      UI_font_class_Attr,
                            UI_rich_text_Attr,     UI_symbol_names_Attr,   UI_symbol_images_Attr,
                            UI_token_start_Attr,   UI_token_end_Attr,      UI_columns_Attr,
                            UI_min_columns_Attr,   UI_match_length_Attr,   UI_match_case_Attr,
                            UI_complete_match_Attr, UI_max_len_Attr,       UI_caret_visible_Attr,
                            UI_selection_visible_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
                            UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_fixed_width_Attr,
                            UI_size_by_contents_Attr, UI_gravity_Attr,     UI_link_color_Attr,
                            UI_undo_buffer_size_Attr, UI_compress_undos_Attr};
// Names and Labels are missing here on purpose: the one-line list has its own single name and
// label, which selection_path writes.
const int kChoiceShared[] = {UI_help_text_Attr,    UI_sensitive_Attr,     UI_auto_sensitive_Attr,
                             UI_cursor_Attr,       UI_comp_style_Attr,    UI_style_aware_Attr,
                             UI_style_id_Attr,     UI_font_name_Attr,     UI_font_style_Attr,
                             UI_font_size_Attr,    UI_font_class_Attr,    UI_rich_text_Attr,
                             UI_symbol_names_Attr, UI_symbol_images_Attr, UI_button_alignment_Attr,
                             UI_columns_Attr,      UI_min_columns_Attr,   UI_foreground_color_Attr,
                             UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_size_by_contents_Attr};
// The drop-down list shares the names, labels, images, colours and groups, so item operations
// passed on to it work on the OptionMenu's own lists. Text and font attributes are shared as with
// the other two children.
const int kPopupShared[] = {UI_help_text_Attr,    UI_sensitive_Attr,     UI_auto_sensitive_Attr,
                            UI_cursor_Attr,       UI_comp_style_Attr,    UI_style_aware_Attr,
                            UI_style_id_Attr,     UI_font_name_Attr,     UI_font_style_Attr,
                            UI_font_size_Attr,    UI_font_class_Attr,    UI_rich_text_Attr,
                            UI_symbol_names_Attr, UI_symbol_images_Attr, UI_button_alignment_Attr,
                            UI_columns_Attr,      UI_min_columns_Attr,   UI_foreground_color_Attr,
                            UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_size_by_contents_Attr,
                            UI_default_help_text_Attr, UI_names_Attr,    UI_selectable_names_Attr,
                            UI_selectable_items_Attr, UI_labels_Attr,    UI_item_image_Attr,
                            UI_item_help_text_Attr, UI_item_user_data_Attr, UI_item_foreground_colors_Attr,
                            UI_item_background_colors_Attr, UI_background_color_Attr, UI_highlight_style_Attr,
                            UI_group_names_Attr,  UI_group_labels_Attr,  UI_group_images_Attr,
                            UI_group_help_text_Attr, UI_group_states_Attr, UI_group_items_Attr};

// The set of shared attributes is made once for each kind of child and then kept, so later
// OptionMenus use the one made for the first. The ids must therefore be the same for each call
// with the same cache entry.
template <size_t N>
uint16_t keyclass_of(DBHandle c, int class_id, const int (&ids)[N], uint16_t* cache) {
  if (*cache == UI_NO_KEYCLASS) *cache = _ui_krn_make_shared_attr_keyclass(c, class_id, static_cast<int>(N), ids);
  return *cache;
}
// One entry for the field, one for the one-line list and one for the drop-down list. The two lists
// are of the same class but share different attributes, so they cannot use a common entry.
uint16_t g_keyclass[3] = {UI_NO_KEYCLASS, UI_NO_KEYCLASS, UI_NO_KEYCLASS};

// The choice shows its item without a highlight where the style gives the
// open component no background of its own.
// The choice's background: the List leaves the parent's colour (255)
// unpainted, so it takes the colour the style gives the closed part, or
// the component's own.
int choice_background(DBHandle c) {
  // A style knows the component by one of two part names, picked by Decorated.
  // clear_selected_background has to pick it in the same way.
  const int part = _ui_style_part_by_name(get(c, UI_decorated_Attr) != 0 ? "OptionMenu" : "ComboBox");
  const int colour = _ui_style_get_background_color(get(c, UI_style_id_Attr), part, 0);
  // Neither -1 nor 255 is a colour to paint with, so the component's own background is used for
  // both.
  return colour == -1 || colour == 255 ? get(c, UI_background_color_Attr) : colour;
}

// Whether the style leaves the selected part without a background (as a
// desktop theme does): the choice list then keeps its own highlight.
bool clear_selected_background(DBHandle c) {
  const int part = _ui_style_part_by_name(get(c, UI_decorated_Attr) != 0 ? "OptionMenu" : "ComboBox");
  // Here just 255 counts, unlike in choice_background where -1 is looked for as well.
  return _ui_style_get_background_color(get(c, UI_style_id_Attr), part, kSelectedState) == 255;
}

// The list draws every style but UI_HIGHLIGHT_ITEM across the whole row and
// refuses values past it, so the style-less case asks for the whole row.
int choice_highlight(DBHandle c) {
  // option_after_highlight_style keeps to the same rule when HighlightStyle changes later.
  return clear_selected_background(c) ? UI_HIGHLIGHT_ALL : get(c, UI_highlight_style_Attr);
}

DBHandle make_sub(DBHandle c, int index) {
  // A child that is already there is given back, so the set-up can run again on a component whose
  // children came with it.
  if (const DBHandle have = sub(c, index); have != DB_HANDLE_ERROR) return have;
  switch (index) {
    case kInput: {
      // The words are attribute and value in turn, closed by a 0. They describe a plain
      // single-line field: no frame, one row, and Return and Tab not taken as text.
      intptr_t words[] = {UI_decorated_Attr, 0, UI_rows_Attr, 1, UI_min_rows_Attr, 1,
                          UI_scroll_bars_when_needed_Attr, 0, UI_scroll_bar_position_Attr, 5,
                          UI_auto_highlight_Attr, 1, UI_activate_on_return_Attr, 1, UI_allow_return_Attr, 0,
                          UI_allow_tab_Attr, 0, UI_allow_mouse_wheel_Attr, 0, 0};
      ui_arg_cursor args(words);
      return _ui_krn_create_sub_component(c, ".OptionMenuInput", UI_TextArea_Class,
                                          keyclass_of(c, UI_TextArea_Class, kInputShared, &g_keyclass[0]),
                                          kInput, &args);
    }
    case kChoice: {
      // Background and highlight are computed now, from the style the component has at this
      // moment; option_init_instance loads the style before it calls this.
      intptr_t words[] = {UI_background_color_Attr, choice_background(c), UI_decorated_Attr, 0, UI_visible_rows_Attr, 1,
                          UI_min_rows_Attr, 1, UI_scroll_bars_when_needed_Attr, 0, UI_scroll_bar_position_Attr, 5,
                          UI_selection_policy_Attr, 1, UI_allow_mouse_wheel_Attr, 0, UI_key_process_order_Attr, 1,
                          UI_highlight_style_Attr, choice_highlight(c), 0};
      ui_arg_cursor args(words);
      return _ui_krn_create_sub_component(c, ".OptionMenuList", UI_List_Class,
                                          keyclass_of(c, UI_List_Class, kChoiceShared, &g_keyclass[1]), kChoice,
                                          &args);
    }
    // Reached with kPopup. VisibleRows is read from the OptionMenu here, once, and is not among
    // the shared attributes.
    default: {
      intptr_t words[] = {UI_decorated_Attr, 0, UI_min_columns_Attr, 0, UI_min_rows_Attr, 0,
                          UI_visible_rows_Attr, get(c, UI_visible_rows_Attr), UI_scroll_bars_when_needed_Attr, 1,
                          UI_scroll_bar_position_Attr, 6, UI_selection_policy_Attr, 2,
                          UI_keyboard_auto_scroll_Attr, 1, UI_allow_mouse_wheel_Attr, 1, 0};
      ui_arg_cursor args(words);
      return _ui_krn_create_sub_component(c, ".OptionMenuPopupList", UI_List_Class,
                                          keyclass_of(c, UI_List_Class, kPopupShared, &g_keyclass[2]), kPopup,
                                          &args);
    }
  }
}

int option_init_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  // Style and font come first, because the children take their colours from the style as they are
  // made.
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  for (int index : {kInput, kChoice, kPopup}) {
    // Noted before make_sub, which afterwards gives no hint whether it made the child. Binding the
    // actions and managing it are for a new child; one that was already there keeps what it has.
    const bool fresh = sub(c, index) == DB_HANDLE_ERROR;
    const DBHandle child = make_sub(c, index);
    if (child == DB_HANDLE_ERROR) return -1;
    if (fresh) {
      bind_sub_actions(c, child, index);
      _ui_krn_manage(child);
    }
  }
  const bool editable = get(c, UI_editable_Attr) != 0;
  put(sub(c, kInput), UI_visible_Attr, editable ? 1 : 0);
  put(sub(c, kChoice), UI_visible_Attr, editable ? 0 : 1);
  // The order matters: typed values give the names, the names give the selectable indices, and
  // just then can selection_path find and show the choice.
  names_from_values(c);
  const std::u16string help = wide(c, UI_help_text_Attr);
  // The default help text is needed before selection_path, which may call reset_help and would
  // otherwise replace the help text by an empty one.
  put(c, UI_default_help_text_Attr, word(help.c_str()));
  _ui_names_to_selectable_items(c);
  selection_path(c, UI_labels_Attr);
  // Last, the choice is matched to the typed value. The quiet form is enough, as the component is
  // still being set up.
  select_by_value(c, false);
  return 0;
}

int option_create_instance(DBHandle device, DBHandle c, const char* /*name*/) {
  const std::u16string help = wide(c, UI_help_text_Attr);
  put(c, UI_default_help_text_Attr, word(help.c_str()));
  for (int index : {kInput, kChoice, kPopup}) {
    const DBHandle child = sub(c, index);
    if (child == DB_HANDLE_ERROR) continue;
    // The children were made by the set-up and not through their own creation on this device, so
    // their class's create step is called here by hand. A child without such a step is passed
    // over.
    const ui_class_part_b* b = _ui_krn_get_part_b(child);
    if (b != nullptr && b->create_instance != nullptr) b->create_instance(device, child, db_key_name(child));
  }
  const std::string bitmap = narrow(c, UI_bitmap_Attr);
  // Paired with the unload in option_destroy.
  if (!bitmap.empty()) uigc_image_load(c, bitmap.c_str(), 0);
  store_decoration(c);
  return 0;
}

// ---- Operations ------------------------------------------------------------------------------

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// An Open line: the menus on the way opened, the pointer to the button and
// the list opened as a press would, then the pause of a replayed step.
void replay_open(DBHandle c) {
  _ui_krn_display_menu_path(c);
  // A list that is already open needs neither the pointer nor another opening, so replaying two
  // steps on the same open list does not close it.
  if (get(c, UI_shown_Attr) != 0) return;
  if (realized(c)) {
    int button[4] = {};
    layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), nullptr, nullptr, button, nullptr);
    // The pointer goes to the middle of the drop-down button: one at 100, 2 of 16 by 20 gives the
    // point 108, 12.
    _ui_krn_class_do_operation(c, UI_move_cursor_Op, button[0] + button[2] / 2, button[1] + button[3] / 2, 1);
  }
  show_drop_down(c, -1, true);
  // Opening the list runs callbacks, which may destroy the component. Its key is tested before it
  // is used again.
  if (db_key_is_valid(c) == 0) return;
  uit()._ui_help_event(c, 1);
  _ui_wait_with_redraw(-1);
}

int option_super(DBHandle c, int operation, ui_arg_cursor* args) {
  // The saved method is null until the class has been set up; the operation then fails with -1.
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

// The text operations go to the input field of an editable OptionMenu.
int option_text_op(DBHandle c, int operation, ui_arg_cursor* args) {
  // Without Editable the field is hidden and its text means nothing to the user, so text
  // operations are refused with a message.
  if (get(c, UI_editable_Attr) == 0) {
    _ui_msg_error(UI_MSG_USER, "Attempt to perform operation: %d, on non-editable OptionMenu: %s", operation,
                  path(c));
    return -1;
  }
  const DBHandle input = sub(c, kInput);
  const int result = _ui_krn_class_do_voperation(input, operation, args);
  // Passes the field's flag up to the component, where bring_up_to_date looks for it. The
  // component's flag is just set here and not cleared.
  if (get(input, UI_value_changed_Attr) != 0) put(c, UI_value_changed_Attr, 1);
  // A typed key may complete a label, which then becomes the choice. If not, the text stands for
  // itself, so the stored choice is cleared and the help text goes back to the default.
  if (operation == UI_insert_key_Op && _ui_option_match_label(c) == 0) {
    reset_help(c);
    // Written directly, because selection_path would answer an empty choice by taking the first
    // item and would overwrite the typed text.
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
    put(c, UI_tree_current_node_Attr, word(""));
  }
  return result;
}

// The list's own operations go to the popup list unchanged.
int option_list_op(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_class_do_voperation(sub(c, kPopup), operation, args);
}

int option_show_drop_down(DBHandle c, int operation, ui_arg_cursor* /*args*/) {
  // Serves opening and closing, told apart by the operation. Before the component is realized
  // there is no window to show a list with, and the call succeeds without doing anything.
  if (realized(c)) show_drop_down(c, operation == UI_show_drop_down_Op ? 1 : 0, true);
  return 0;
}

int option_set_font(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_class_do_voperation(sub(c, kInput), operation, args);
}

int option_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) { return display_text(c, args); }

int option_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Other actions go to the superclass with the arguments untouched.
  ui_arg_cursor peek = *args;
  const int action = peek.next_int();
  // Neither of these two actions should move the focus to the component, so the answer stored is
  // 0. The result 0 says that the question was answered.
  if (action == UI_Update_Action || action == UI_Trigger_Action) {
    if (auto* takes = static_cast<int*>(peek.next_ptr()); takes != nullptr) *takes = 0;
    return 0;
  }
  return option_super(c, operation, args);
}

int option_popup_allowed(DBHandle c, int operation, ui_arg_cursor* args) {
  // While the list is open no popup may come up over it. Otherwise an editable component leaves
  // the decision to its field, and a plain one to the superclass.
  if (get(c, UI_shown_Attr) != 0) {
    if (auto* flag = static_cast<int*>(args->next_ptr()); flag != nullptr) *flag = 0;
    return 0;
  }
  if (get(c, UI_editable_Attr) != 0) return _ui_krn_class_do_voperation(sub(c, kInput), operation, args);
  return option_super(c, operation, args);
}

int option_item_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  const int result = _ui_krn_class_do_voperation(sub(c, kPopup), operation, args);
  if (result == 0) {
    // The list keeps the per-item arrays on the component it shares
    // them with: only the choice shown needs a refresh.
    selection_path(c, UI_item_image_Attr);
  }
  return result;
}

int option_insert_items(DBHandle c, int operation, ui_arg_cursor* args) {
  // Noted beforehand, since afterwards it can no longer be seen whether these are the first items.
  const bool had = item_count(c) > 0;
  const int result = _ui_krn_class_do_voperation(sub(c, kPopup), operation, args);
  // The new items shift the indices of those behind them, so the selectable indices are worked out
  // again from the names.
  _ui_names_to_selectable_items(c);
  // The first items need a choice and a shown text. Where there were items before, the present
  // choice stands, because it is kept by name and not by index.
  if (!had) selection_path(c, UI_labels_Attr);
  return result;
}

int option_delete_items(DBHandle c, int operation, ui_arg_cursor* args) {
  char** before = nullptr;
  // A copy of the name, as the list it stands in may be gone after the deletion.
  std::string chosen = array_of(c, UI_selected_names_Attr, &before) == 1 ? before[0] : "";
  const int result = _ui_krn_class_do_voperation(sub(c, kPopup), operation, args);
  // If the chosen item was deleted, the stored choice is cleared and selection_path takes the
  // first item left. If it survives, it stays chosen although its index may have changed.
  if (!chosen.empty() && find_name(c, chosen.c_str()) < 0) _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
  selection_path(c, UI_selected_names_Attr);
  _ui_names_to_selectable_items(c);
  refresh_completion(c);
  return result;
}

int option_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  static const char* const fn = "option_do_operation";
  const int action = args->next_int();
  if (action == UI_Update_Action || action == UI_Input_Action) {
    const auto* text = static_cast<const char16_t*>(args->next_ptr());
    // A recorded text goes through the same tests as one from outside, and a failure is reported
    // to the player of the trail as -1.
    if (_ui_option_replay_value(c, text) != 0) {
      _ui_msg_error(UI_MSG_USER, "%s - failed validating UI_value_Attr for OptionMenu: %s", fn, path(c));
      return -1;
    }
    return 0;
  }
  // There is nothing to do for a recorded closing here; the answer 0 lets the replay go on.
  if (action == UI_Close_Action) return 0;
  if (action == UI_Open_Action) {
    replay_open(c);
    return 0;
  }
  if (action == UI_Drop_Action || action == UI_DragEnter_Action || action == UI_DragOver_Action ||
      action == UI_DragLeave_Action) {
    // Over an item the list opens under the drag; over none the pointer
    // goes back to where the drag began.
    const int index = args->next_int();
    // Stored even when it is -1, so that a callback asking for the drop item sees that the drag
    // was over none.
    put(c, UI_drop_item_index_Attr, index);
    if (index >= 0 && index < item_count(c)) {
      replay_open(c);
      // replay_open may have destroyed the component or failed to open the list. The list is told
      // of the drag just when both are as expected.
      if (db_key_is_valid(c) != 0 && get(c, UI_shown_Attr) != 0)
        _ui_krn_class_do_operation(sub(c, kPopup), UI_replay_action_Op, UI_DragOver_Action, index);
    } else if (ui_arg_point start{}; _ui_dnd_get_start(&start) == 0) {
      _ui_krn_class_do_operation(c, UI_move_cursor_Op, start.x, start.y,
                                 action == UI_Drop_Action || action == UI_DragEnter_Action ? 1 : 0);
    }
    return 0;
  }
  if (action == UI_Trigger_Action) {
    const int index = args->next_int();
    // Recorded before the range test, so an index outside the items is still what an inquiry gives
    // afterwards.
    put(c, UI_last_entered_item_id_Attr, index);
    if (index < 0 || index >= item_count(c)) return 0;
    replay_open(c);
    // A callback of the opening may have closed the list again, in which case no item is entered.
    if (get(c, UI_shown_Attr) != 0)
      _ui_krn_class_do_operation(sub(c, kPopup), UI_replay_action_Op, UI_Trigger_Action, index);
    return 0;
  }
  return option_super(c, operation, args);
}

// clang-format off
#define UI_OPTIONMENU_OPERATIONS(X) \
  X(UI_menu_close_Op, option_show_drop_down) \
  X(UI_show_drop_down_Op, option_show_drop_down) \
  X(UI_set_font_Op, option_set_font) \
  X(UI_insert_text_Op, option_text_op) \
  X(UI_delete_text_Op, option_text_op) \
  X(UI_backspace_Op, option_text_op) \
  X(UI_set_selection_Op, option_text_op) \
  X(UI_get_selection_Op, option_text_op) \
  X(UI_set_caret_position_Op, option_text_op) \
  X(UI_get_caret_position_Op, option_text_op) \
  X(UI_set_selection_position_Op, option_text_op) \
  X(UI_get_selection_position_Op, option_text_op) \
  X(UI_replace_text_Op, option_text_op) \
  X(UI_get_line_count_Op, option_text_op) \
  X(UI_get_line_offset_Op, option_text_op) \
  X(UI_get_line_length_Op, option_text_op) \
  X(UI_get_line_text_Op, option_text_op) \
  X(UI_get_line_text_buffer_Op, option_text_op) \
  X(UI_replace_line_text_Op, option_text_op) \
  X(UI_undo_Op, option_text_op) \
  X(UI_redo_Op, option_text_op) \
  X(UI_clipboard_copy_Op, option_text_op) \
  X(UI_clipboard_cut_Op, option_text_op) \
  X(UI_clipboard_paste_Op, option_text_op) \
  X(UI_insert_key_Op, option_text_op) \
  X(UI_item_modify_Op, option_item_modify) \
  X(UI_item_inquire_Op, option_list_op) \
  X(UI_item_retrieve_Op, option_list_op) \
  X(UI_item_index_modify_Op, option_item_modify) \
  X(UI_item_index_inquire_Op, option_list_op) \
  X(UI_item_index_retrieve_Op, option_list_op) \
  X(UI_group_modify_Op, option_list_op) \
  X(UI_group_inquire_Op, option_list_op) \
  X(UI_group_retrieve_Op, option_list_op) \
  X(UI_group_index_modify_Op, option_list_op) \
  X(UI_group_index_inquire_Op, option_list_op) \
  X(UI_group_index_retrieve_Op, option_list_op) \
  X(UI_insert_groups_Op, option_list_op) \
  X(UI_delete_groups_Op, option_list_op) \
  X(UI_insert_group_Op, option_list_op) \
  X(UI_delete_group_Op, option_list_op) \
  X(UI_move_items_Op, option_list_op) \
  X(UI_move_items_by_index_Op, option_list_op) \
  X(UI_insert_items_Op, option_insert_items) \
  X(UI_insert_items_by_index_Op, option_insert_items) \
  X(UI_insert_item_Op, option_insert_items) \
  X(UI_insert_item_by_index_Op, option_insert_items) \
  X(UI_delete_items_Op, option_delete_items) \
  X(UI_delete_items_by_index_Op, option_delete_items) \
  X(UI_delete_item_Op, option_delete_items) \
  X(UI_delete_item_by_index_Op, option_delete_items) \
  X(UI_take_focus_on_action_Op, option_take_focus_on_action)
// The ids other parts of the toolkit call.
#define UI_OPTIONMENU_UNLISTED_OPERATIONS(X) \
  X(UI_get_display_text_Op, option_get_display_text) \
  X(UI_popup_allowed_Op, option_popup_allowed) \
  X(UI_replay_action_Op, option_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kOptionMenuOps, UI_OPTIONMENU_OPERATIONS, UI_OPTIONMENU_UNLISTED_OPERATIONS)

int option_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Operations without a row in the table go to the superclass through option_super.
  return _ui_krn_op_table_run(kOptionMenuOps_rows, option_super, c, operation, args);
}

// ---- Trails ----------------------------------------------------------------------------------

int (*g_super_read_trail)(DBHandle, int, const char16_t**) = nullptr;
// The superclass's methods are kept in variables because the class's own ones take their places in
// the method table; _ui_option_get_methods fills them.
int (*g_super_write_trail)(DBHandle, int) = nullptr;

int option_read_trail(DBHandle c, int action, const char16_t** cursor) {
  // The drop item, with the drag's place inside its rectangle; entering or
  // dropping also opens the menus that lead here.
  if (action == UI_Drop_Action || action == UI_DragEnter_Action)
    return _ui_trail_read_drop_item_shown(c, action, cursor);
  if (action == UI_DragOver_Action || action == UI_DragLeave_Action) return _ui_trail_read_drop_item(c, action, cursor);
  if (action == UI_Update_Action || action == UI_Input_Action || action == UI_Activate_Action) {
    char16_t* text = nullptr;
    // The text read from the trail belongs to the caller. It is copied and then freed, before the
    // replay can return early.
    if (_ui_trail_read_attr(UI_value_Attr, &text, cursor) < 0) return -1;
    const std::u16string t = text != nullptr ? text : u"";
    freemem(text);
    if (_ui_option_replay_value(c, t.c_str()) != 0) return -1;
    // A replayed Activate has just brought in a new text, so Update is run as well for whoever
    // follows the value.
    if (action == UI_Activate_Action) deliver(c, UI_Update_Action);
    return 0;
  }
  // Keeps the index chosen before the replayed selection, so that option_undo_callback can go back
  // to it. One that is already noted is not overwritten.
  if (action == UI_Select_Action && get(c, UI_focus_item_Attr) == -1) put(c, UI_focus_item_Attr, selected_index(c));
  const int result = g_super_read_trail != nullptr ? g_super_read_trail(c, action, cursor) : -1;
  // The list is closed after the superclass has read the line, and whatever its result was.
  if (action == UI_Select_Action || action == UI_Close_Action) {
    if (realized(c) && get(c, UI_shown_Attr) != 0) show_drop_down(c, 0, false);
  }
  return result;
}

int option_write_trail(DBHandle c, int action) {
  if (action == UI_Update_Action || action == UI_Input_Action) {
    // Turns the writer's 0 for success into the 1 that this method answers.
    return _ui_trail_write_attr(c, UI_value_Attr, 1, UI_TRAIL_END_LINE) == 0 ? 1 : -1;
  }
  if (action == UI_Drop_Action || action == UI_DragEnter_Action) return _ui_trail_write_drop_item(c, action);
  if (action == UI_DragOver_Action || action == UI_DragLeave_Action) return _ui_trail_write_drop_item_ref(c, action);
  return g_super_write_trail != nullptr ? g_super_write_trail(c, action) : -1;
}

// ---- Life ------------------------------------------------------------------------------------

int option_unrealize(DBHandle c) {
  // The children go before the component's own window is destroyed, since theirs lie inside it.
  for (int index : {kInput, kChoice, kPopup}) {
    if (const DBHandle child = sub(c, index); child != DB_HANDLE_ERROR) _ui_krn_unrealize(child);
  }
  if (const ops* o = platform(); o != nullptr && o->destroy != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int option_destroy(DBHandle c) {
  if (realized(c)) {
    // An open list is closed first, while the component and its children are still whole.
    if (get(c, UI_shown_Attr) != 0) show_drop_down(c, 0, false);
    if (const ops* o = platform(); o != nullptr && o->destroy != nullptr) o->destroy(c);
  }
  // Releases the image that option_create_instance loaded. The name has to be read before
  // _ui_genclass_destroy removes the attributes.
  const std::string bitmap = narrow(c, UI_bitmap_Attr);
  if (!bitmap.empty()) uigc_image_unload(c, bitmap.c_str());
  return _ui_genclass_destroy(c);
}

int option_focus(DBHandle c) {
  // While the list of a plain OptionMenu is open, the focus is left where it is.
  if (get(c, UI_shown_Attr) != 0 && get(c, UI_editable_Attr) == 0) return 0;
  // The choice list hands no keys on: the outer window or view takes them.
  if (const ops* o = platform(); get(c, UI_editable_Attr) == 0 && o != nullptr && realized(c)) {
    // Policy 2 lets the one-line list show its item as selected, which marks the focus.
    // option_after_sensitive sets it back to 1.
    if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR)
      _ui_krn_class_modify(choice, UI_selection_policy_Attr, 2, 0);
    return o->focus(c);
  }
  // An editable component hands the focus to its field. The one-line list is the target when there
  // is no platform or the component is not realized yet.
  const DBHandle target = sub(c, get(c, UI_editable_Attr) != 0 ? kInput : kChoice);
  return target != DB_HANDLE_ERROR ? _ui_krn_set_focus(target) : 0;
}

int option_pre_callback(DBHandle c, int action) {
  // The focus is given back before the application's callback runs, so a callback that sets the
  // focus itself has the last word.
  if (action == UI_Activate_Action) _ui_krn_revert_focus(c);
  return 0;
}

int option_post_callback(DBHandle c, int action, int flag) {
  if (action != UI_Select_Action) return 0;
  // FocusItem holds the choice to return to in case of an undo; with a nonzero flag it is no
  // longer needed. With flag 0 it stays for option_undo_callback.
  if (flag != 0) put(c, UI_focus_item_Attr, -1);
  // A combo box keeps the focus after a selection, so that the user can go on typing.
  if (get(c, UI_editable_Attr) == 0) _ui_krn_revert_focus(c);
  return 0;
}

int option_undo_callback(DBHandle c) {
  const int item = get(c, UI_focus_item_Attr);
  if (item >= 0 && item < item_count(c)) {
    const char* name = item_name(c, item);
    // Restores the earlier choice without the checks and then has selection_path show it. The
    // index is tested first, as items may have been deleted in the meantime.
    _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
    selection_path(c, UI_selected_names_Attr);
  }
  // Cleared in each case, so the same undo cannot be applied to a later selection.
  put(c, UI_focus_item_Attr, -1);
  return 0;
}

int option_mnemonic(DBHandle c, int /*key*/) {
  // The answer 0 says that the key was not used; from here on it is 1, even if the list is not
  // opened.
  if (get(c, UI_sensitive_Attr) == 0) return 0;
  option_focus(c);
  if (get(c, UI_menu_open_Attr) != 0 && realized(c)) show_drop_down(c, 1, false);
  return 1;
}

int option_get_nursery(DBHandle c, DBHandle child, DBHandle* nursery) {
  // The component itself is the place for its children, whichever child asks.
  if (nursery != nullptr) *nursery = c;
  (void)child;
  return 0;
}

// The font starts as an invalid key, not as 0, so that it can be told from a real handle.
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The table of defaults gives a double by address. These have to be objects that live as long as
// the program.
const double kNoFontSize = 0.0;
// The double bounds start symmetric and far apart, so the clamp leaves ordinary values alone until
// the application narrows them.
const double kMinDouble = -kDoubleLimit, kMaxDouble = kDoubleLimit, kZero = 0.0;

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_names_Attr, 0}, {UI_labels_Attr, 0}, {UI_item_image_Attr, 0}, {UI_item_help_text_Attr, 0},
    {UI_item_foreground_colors_Attr, 0}, {UI_item_background_colors_Attr, 0}, {UI_item_user_data_Attr, 0},
    {UI_group_names_Attr, 0}, {UI_group_labels_Attr, 0}, {UI_group_images_Attr, 0}, {UI_group_help_text_Attr, 0},
    {UI_group_states_Attr, 0}, {UI_group_items_Attr, 0}, {UI_selected_names_Attr, 0},
    {UI_selectable_names_Attr, 0}, {UI_selectable_items_Attr, 0}, {UI_mixed_value_Attr, 0},
    {UI_editable_Attr, 0}, {UI_read_only_Attr, 1}, {UI_value_Attr, 0}, {UI_input_type_Attr, kWide},
    {UI_string_Attr, 0}, {UI_strings_Attr, 0}, {UI_integer_Attr, 0}, {UI_min_integer_Attr, -kIntLimit},
    {UI_max_integer_Attr, kIntLimit}, {UI_integers_Attr, 0},
    {UI_double_Attr, reinterpret_cast<intptr_t>(&kZero)},
    {UI_min_double_Attr, reinterpret_cast<intptr_t>(&kMinDouble)},
    {UI_max_double_Attr, reinterpret_cast<intptr_t>(&kMaxDouble)}, {UI_doubles_Attr, 0},
    {UI_digits_Attr, -1}, {UI_double_format_Attr, reinterpret_cast<intptr_t>(kDefaultFormat)},
    {UI_show_sign_Attr, 0}, {UI_truncate_label_Attr, 0}, {UI_match_length_Attr, 0}, {UI_match_case_Attr, 1},
    {UI_complete_match_Attr, 0}, {UI_visible_rows_Attr, 4}, {UI_columns_Attr, 16}, {UI_min_columns_Attr, 4},
    {UI_max_columns_Attr, 0}, {UI_auto_open_Attr, 1}, {UI_menu_open_Attr, 0}, {UI_highlight_style_Attr, 0},
    {UI_bitmap_Attr, 0}, {UI_image_width_Attr, -32768}, {UI_image_height_Attr, -32768}, {UI_decorated_Attr, 1},
    {UI_sensitive_Attr, 1}, {UI_auto_sensitive_Attr, 0}, {UI_visible_Attr, 1}, {UI_mapped_Attr, 0},
    {UI_resizeable_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_fixed_width_Attr, 1},
    {UI_allow_mouse_wheel_Attr, 1}, {UI_gravity_Attr, 9}, {UI_button_alignment_Attr, 441}, {UI_max_len_Attr, 32},
    {UI_caret_visible_Attr, 1}, {UI_selection_visible_Attr, 0}, {UI_undo_buffer_size_Attr, 1},
    {UI_compress_undos_Attr, 1}, {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22},
    {UI_link_color_Attr, 42}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62}, {UI_attach_left_Attr, 1},
    {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0}, {UI_horz_offset_Attr, -1},
    {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1}, {UI_left_offset_Attr, -1},
    {UI_right_offset_Attr, -1}, {UI_width_Attr, -1}, {UI_height_Attr, -1},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)}, {UI_font_Attr, kNoKey},
    {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0}, {UI_font_class_Attr, 0}, {UI_cursor_Attr, 0},
    {UI_comp_style_Attr, 0}, {UI_style_aware_Attr, 0}, {UI_style_id_Attr, 0}, {UI_style_states_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_default_help_text_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_class_parts_Attr, 0}, {UI_label_Attr, 0}, {UI_rich_text_Attr, 0}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_valid_drop_site_Attr, 1}, {UI_valid_drop_types_Attr, 0},
    {UI_shown_Attr, 0}, {UI_changed_Attr, 0}, {UI_focus_item_Attr, -1}, {UI_last_entered_item_id_Attr, -1},
    {UI_in_callback_Attr, 0}, {UI_highlight_Attr, 0}, {UI_display_flags_Attr, 0}, {UI_value_changed_Attr, 0},
    {UI_text_changed_Attr, 0}, {UI_tree_current_node_Attr, 0}, {UI_left_pos_Attr, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_drop_item_index_Attr, -1}, {UI_link_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_ATTR_LIST_END, 0}};
// The attributes announced to the kernel as the application's. Ones that the class keeps for
// itself, such as ValueChanged and FocusItem, have a row in kDefaults and are missing here. A new
// public attribute needs an entry in both tables.
const int kApplAttrs[] = {
    UI_names_Attr, UI_labels_Attr, UI_item_image_Attr, UI_item_help_text_Attr, UI_item_foreground_colors_Attr,
    UI_item_background_colors_Attr, UI_item_user_data_Attr, UI_group_names_Attr, UI_group_labels_Attr,
    UI_group_images_Attr, UI_group_help_text_Attr, UI_group_states_Attr, UI_group_items_Attr,
    UI_selected_names_Attr, UI_selectable_names_Attr, UI_selectable_items_Attr, UI_mixed_value_Attr,
    UI_editable_Attr, UI_read_only_Attr, UI_value_Attr, UI_input_type_Attr, UI_string_Attr, UI_strings_Attr,
    UI_integer_Attr, UI_min_integer_Attr, UI_max_integer_Attr, UI_integers_Attr, UI_double_Attr,
    UI_min_double_Attr, UI_max_double_Attr, UI_doubles_Attr, UI_digits_Attr, UI_double_format_Attr,
    UI_show_sign_Attr, UI_truncate_label_Attr, UI_match_length_Attr, UI_match_case_Attr, UI_complete_match_Attr,
    UI_visible_rows_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_max_columns_Attr, UI_auto_open_Attr,
    UI_menu_open_Attr, UI_highlight_style_Attr, UI_bitmap_Attr, UI_image_width_Attr, UI_image_height_Attr,
    UI_decorated_Attr, UI_sensitive_Attr, UI_auto_sensitive_Attr, UI_visible_Attr, UI_mapped_Attr,
    UI_resizeable_Attr, UI_size_by_contents_Attr, UI_fixed_width_Attr, UI_allow_mouse_wheel_Attr,
    UI_gravity_Attr, UI_button_alignment_Attr, UI_max_len_Attr, UI_caret_visible_Attr, UI_selection_visible_Attr,
    UI_undo_buffer_size_Attr, UI_compress_undos_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_link_color_Attr, UI_attach_left_Attr, UI_attach_right_Attr, UI_attach_top_Attr, UI_attach_bottom_Attr,
    UI_horz_offset_Attr, UI_vert_offset_Attr, UI_top_offset_Attr, UI_bottom_offset_Attr, UI_left_offset_Attr,
    UI_right_offset_Attr, UI_font_size_Attr, UI_font_name_Attr, UI_font_style_Attr, UI_font_class_Attr,
    UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_help_text_Attr, UI_default_help_text_Attr,
    UI_width_group_Attr, UI_height_group_Attr, UI_label_Attr, UI_rich_text_Attr, UI_symbol_names_Attr,
    UI_symbol_images_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr};
// clang-format on
const int kTrailActions[] = {UI_Select_Action,   UI_Activate_Action, UI_Input_Action,    UI_Link_Action,
                             UI_Update_Action,   UI_Move_Action,     UI_Open_Action,     UI_Close_Action,
                             UI_FocusIn_Action,  UI_FocusOut_Action, UI_Trigger_Action,  UI_DragEnter_Action,
                             UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action};

}  // namespace

int _ui_option_replay_value(DBHandle c, const char16_t* text) {
  // Like a typed text, a replayed one counts up to its first line feed, and null is the same as
  // empty.
  const std::u16string t = first_line(text != nullptr ? text : u"");
  // A typed value beyond the bounds is refused, as the application's would be.
  double v = 0.0;
  if (input_type(c) == kInteger || input_type(c) == kDouble) {
    // For the two number types a text that gives no number is refused here, without a message of
    // its own; the caller sees the -1. String and wide text pass on to the store.
    if (_ui_option_value_text_valid(c, t.c_str()) == 0 || !typed_number(c, t, &v)) return -1;
  }
  if (input_type(c) == kInteger) {
    // Rounded before the test, so the bounds apply to the integer that would be stored: with a
    // maximum of 10, a text worth 10.4 is accepted as 10 and one worth 10.6 is refused as 11.
    const double rounded = std::round(v);
    // The limits are tested on the double first, since integer_of would saturate a larger number.
    // parse_value clamps in such a case, whereas a replay fails.
    if (rounded < -kIntLimit || rounded > kIntLimit || _ui_option_clamp_integer(c, integer_of(rounded)) != rounded) {
      _ui_msg_error(UI_MSG_USER, "Invalid integer value %.0f for attribute: %s, component: %s", rounded,
                    name_of(c, UI_integer_Attr), path(c));
      return -1;
    }
  } else if (input_type(c) == kDouble && _ui_option_clamp_double(c, v) != v) {
    _ui_msg_error(UI_MSG_USER, "Invalid double value %g for attribute: %s, component: %s", v,
                  name_of(c, UI_double_Attr), path(c));
    return -1;
  }
  // Goes through the modify path, so option_after_value shows the text. What follows brings the
  // typed value and the choice in line with it.
  if (_ui_krn_class_modify(c, UI_value_Attr, word(t.c_str()), 0) != 0) return -1;
  parse_value(c, t.c_str());
  select_by_value(c, true);
  return 0;
}

int _ui_option_match_label(DBHandle c) {
  // The length the typed text must have before matching starts; 0 or less switches matching off.
  const int length = get(c, UI_match_length_Attr);
  if (length <= 0) return 0;
  _ui_fetch_input_value(c);
  const std::u16string text = wide(c, UI_value_Attr);
  // With MatchLength 3, "re" is not looked up yet, while "red" is.
  if (static_cast<int>(text.size()) < length) return 0;
  const bool exact = get(c, UI_match_case_Attr) != 0;
  const auto fold = [](char16_t ch) {
    // Folds ASCII letters and leaves other characters alone, so without MatchCase "red" equals
    // "Red", but an accented capital does not equal its small letter.
    return ch < 128 ? static_cast<char16_t>(std::tolower(static_cast<unsigned char>(ch))) : ch;
  };
  const int n = item_count(c);
  for (int i = 0; i < n; ++i) {
    // Items that cannot be selected are passed over even when their label fits, and the search
    // goes on behind them.
    if (!selectable(c, i)) continue;
    const std::u16string label = item_label(c, i);
    // The whole label has to equal the text. A mere beginning is no match here.
    if (label.size() != text.size()) continue;
    bool same = true;
    for (size_t k = 0; k < label.size() && same; ++k)
      same = exact ? label[k] == text[k] : fold(label[k]) == fold(text[k]);
    if (!same) continue;
    const char* name = item_name(c, i);
    // The drop-down list and the stored name follow the match, both without selection_path, so the
    // text and the caret in the field stay as the user left them.
    popup_select(c, name);
    _ui_attr_modify(c, UI_selected_names_Attr, &name, 1);
    // Notes the matched name; option_text_op empties it again when a key leaves no match.
    put(c, UI_tree_current_node_Attr, word(name));
    return 1;
  }
  return 0;
}

int _ui_option_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_option_get_methods";
  // The class record with its defaults comes first, because the calls below add to the same class
  // key.
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  // Ties the lists kept per item to the names. Labels get the flag 1 and the others 0; the groups
  // below are tied in the same way, with the flag for their labels and items.
  for (int id : {UI_labels_Attr, UI_item_image_Attr, UI_item_foreground_colors_Attr,
                 UI_item_background_colors_Attr, UI_item_help_text_Attr, UI_item_user_data_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_names_Attr, id, id == UI_labels_Attr ? 1 : 0);
  for (int id : {UI_group_labels_Attr, UI_group_items_Attr, UI_group_images_Attr, UI_group_help_text_Attr,
                 UI_group_states_Attr})
    _ui_krn_add_attr_dependency(class_key, UI_group_names_Attr, id,
                                id == UI_group_labels_Attr || id == UI_group_items_Attr ? 1 : 0);
  _ui_krn_add_action_attrs(class_key, kOptionMenuOps_listed, static_cast<int>(std::size(kOptionMenuOps_listed)));
  // The trail layer keeps what a class registered across restarts.
  const struct {
    int action, attribute;
  } kTrailData[] = {{UI_Link_Action, UI_link_Attr},
                    {UI_Select_Action, UI_selected_names_Attr},
                    {UI_Trigger_Action, UI_last_entered_item_id_Attr}};
  // Each of these actions records one attribute with its line. An action that is already
  // registered is left alone, so setting the class up again does not register it twice.
  for (const auto& t : kTrailData) {
    if (_ui_trail_find_class_action(UI_OptionMenu_Class, t.action, nullptr) == 0)
      _ui_trail_register_class_action(UI_OptionMenu_Class, t.action, 1, &t.attribute);
  }
  if (_ui_krn_set_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // The superclass's methods must be saved before the assignments below replace them. Saved
  // afterwards, option_super would call option_do_operation again and not come to an end.
  g_super_do_operation = m->do_operation;
  // The slots have a general method type. The pointer is cast back to the signature the method
  // really has before it is called, as calling through another function type is undefined.
  g_super_read_trail =
      reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(reinterpret_cast<void (*)()>(m->read_trail_data));
  g_super_write_trail = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(m->write_trail_data));
  // From here on the class's own methods take their slots. A slot that is not assigned keeps the
  // superclass's method, and nothing below can fail, so an error above leaves the table unchanged.
  a->init_component = option_instance_created;
  b->init_instance = option_init_instance;
  b->create_instance = option_create_instance;
  m->modify_unchanged = option_modify_unchanged;
  m->modify = option_modify;
  m->inquire = option_inquire;
  m->do_operation = option_do_operation;
  m->pre_callback = option_pre_callback;
  m->post_callback = option_post_callback;
  m->undo_callback = option_undo_callback;
  m->destroy = option_destroy;
  m->resize = optm::resize;
  m->set_focus = option_focus;
  m->mnemonic = option_mnemonic;
  m->modify_notify = option_modify_notify;
  // A method with other parameters than ui_method is stored by a cast. Whoever calls it has to
  // cast it back to the same signature, so a change of the function's parameters must be matched
  // there.
  m->validate = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(option_validate));
  m->get_size = optm::get_size;
  m->mousewheel = optm::mousewheel;
  m->get_nursery = option_get_nursery;
  m->unrealize = option_unrealize;
  m->draw_foreground = optm::draw_foreground;
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(optm::refresh_colors));
  m->child_resized = optm::child_resized;
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(optm::draw_background));
  // These two fall back to the superclass's trail methods saved above for actions they do not
  // handle themselves.
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(option_read_trail));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(option_write_trail));
  return 0;
}
