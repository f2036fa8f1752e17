// The InputPanel: a typed value kept beside the text of a TextArea child
// that shows and edits it. The panel has no window of its own; sizes,
// places, focus and drawing are the child's. Typed text and the value are
// reconciled lazily through _ValueChanged.
#include "uitextcomponents/inputpanel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "coreservices/buildinfo.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/double_format.h"
#include "uicomponents/superclass.h"
#include "uicomponents/value_helpers.h"
#include "textarea_internal.h"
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
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/focus.h"
#include "uiplatform/fraction.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uicomponents/expr.h"

namespace {

// The order matters: show_and_reparse tests the span from kInteger to kFraction as one range, so a
// new type placed between them would also have its shown text parsed back. The numbers are the
// values of UI_input_type_Attr.
enum InputType { kString = 0, kWide = 1, kInteger = 2, kDouble = 3, kFraction = 4, kRelation = 5 };

constexpr int kActivate = UI_Activate_Action, kUpdate = UI_Update_Action, kInput = UI_Input_Action,
              kMove = UI_Move_Action, kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action,
              kKey = UI_Key_Action, kEnter = UI_Enter_Action, kExit = UI_Exit_Action, kLink = 58,
              kDragEnter = UI_DragEnter_Action, kDragOver = UI_DragOver_Action,
              kDragLeave = UI_DragLeave_Action, kDrop = UI_Drop_Action;
// The integer range is symmetric, from -2147483647 to 2147483647. Leaving out the lowest int means
// that a saturated magnitude can be negated without overflow.
constexpr int kIntLimit = 2147483647;
// -(2^126 - 2^102): the largest single-precision magnitude the range takes.
const double kDoubleMin = -8.5070586659632215e37, kDoubleMax = 8.5070586659632215e37;
// Real attributes take their defaults by address in kDefaults, so these constants are objects with
// static storage and not plain numbers in the table.
const double kZero = 0.0;
const double kNoFontSize = 0.0;
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const char* const kDefaultFormat = "%.*lf";
const char* const kCursor = "UI ibeam cursor image";
constexpr int kBeepQuiet = 0, kBeepInvalid = 1;

// Attribute values travel as words; a text or a double is handed over as its address in one.
intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }
int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
// The value itself sits in the pointer argument here. For texts the callers pass word(pointer), so
// the same helper stores integers and addresses.
void put(DBHandle c, int id, intptr_t v) { _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(v)); }
double get_real(DBHandle c, int id) { return _ui_attr_retrieve_double(c, id); }
void put_real(DBHandle c, int id, double v) { _ui_attr_modify_value(c, id, v); }
// A null path becomes an empty text because the result goes straight to a %s in messages.
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
const char* name_of(DBHandle c, int id) {
  const char* n = _ui_krn_attr_name(c, id);
  return n != nullptr ? n : "";
}
// Hands back a string of its own, so a caller may change the attribute and still use the earlier
// text. A null attribute reads as empty, which makes null and "" the same to the callers.
std::u16string wide(DBHandle c, int id) {
  const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, id));
  return t != nullptr ? t : u"";
}
std::string narrow_text(DBHandle c, int id) {
  const auto* t = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
  return t != nullptr ? t : "";
}
int type_of(DBHandle c) { return get(c, UI_input_type_Attr); }
// The TextArea is the panel's first sub-component. It does not exist until input_init_instance has
// made it, so the callers test for DB_HANDLE_ERROR and then fall back on the panel's own
// attributes, do nothing or fail.
DBHandle child_of(DBHandle c) { return _ui_krn_get_sub_component(c, 0); }

bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
// Declared ahead because the steps that run after a modify use these focus helpers, which are
// defined further down with the child's actions.
bool focus_inside(DBHandle c);
bool always_focused(DBHandle c);
void grab_focus(DBHandle c);
void name_as_dialog_focus(DBHandle c);

// The superclass methods this class replaces. _ui_input_get_methods saves them from the method
// record before it writes its own there; they are null until then, so the callers test them first.
// They belong to the class and are shared by all panels.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;
int (*g_super_destroy)(DBHandle) = nullptr;
int (*g_super_inquire)(DBHandle, int, void*, int*) = nullptr;

// The attributes that belong to one InputType, and which.
int owning_type(int id) {
  switch (id) {
    case UI_string_Attr: return kString;
    case UI_wide_string_Attr: return kWide;
    case UI_integer_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: return kInteger;
    case UI_double_Attr:
    case UI_min_double_Attr:
    case UI_max_double_Attr: return kDouble;
    case UI_ordinal_Attr:
    case UI_numerator_Attr:
    case UI_denominator_Attr: return kFraction;
    case UI_relation_Attr: return kRelation;
    // No single type owns the attribute. Callers must test for a result of 0 or more before
    // comparing it with a type.
    default: return -1;
  }
}

// The panel's attributes its child shows with: given to the child when it
// is made and whenever they change.
const int kChildAttrs[] = {
    UI_label_Attr,         UI_rich_text_Attr,      UI_max_len_Attr,
    UI_values_Attr,        UI_match_length_Attr,   UI_match_case_Attr,
    UI_complete_match_Attr, UI_editable_Attr,      UI_read_only_Attr,
    UI_help_text_Attr,     UI_symbol_names_Attr,   UI_symbol_images_Attr,
    UI_token_start_Attr,   UI_token_end_Attr,      UI_columns_Attr,
    UI_min_columns_Attr,   UI_gravity_Attr,        UI_reading_order_Attr,
    UI_caret_visible_Attr, UI_selection_visible_Attr, UI_decorated_Attr,
    UI_password_Attr,      UI_password_char_Attr,  UI_size_by_contents_Attr,
    UI_auto_highlight_Attr, UI_activate_on_return_Attr, UI_allow_return_Attr,
    UI_allow_tab_Attr,     UI_fixed_width_Attr,    UI_sensitive_Attr,
    UI_auto_sensitive_Attr, UI_comp_style_Attr,    UI_style_aware_Attr,
    UI_font_class_Attr,    UI_font_name_Attr,      UI_font_style_Attr,
    UI_font_size_Attr,     UI_allow_kbd_navigate_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_token_link_Attr,  UI_link_color_Attr,
    UI_undo_buffer_size_Attr, UI_compress_undos_Attr};

// Asked by input_after_other for attributes that have no step of their own. An attribute of this
// list that is also given a row in UI_INPUTPANEL_AFTER_MODIFY no longer comes this way, so its
// step would have to pass it to the child itself.
bool given_to_child(int id) {
  for (int a : kChildAttrs)
    if (a == id) return true;
  return false;
}

// Copies one attribute's value from the panel to the child, as the
// child's class stores it.
void pass_to_child(DBHandle c, DBHandle child, int id) {
  // Does nothing when there is no child yet or when either side does not hold the attribute, so
  // callers can go through the whole list without asking first.
  if (child == DB_HANDLE_ERROR || db_value_by_name(child, id) == DB_HANDLE_ERROR ||
      db_value_by_name(c, id) == DB_HANDLE_ERROR)
    return;
  // The size is a double and goes by address; the local stays alive until the modify call has
  // returned.
  if (id == UI_font_size_Attr) {
    const double size = get_real(c, id);
    _ui_krn_class_modify(child, id, word(&size), 0);
    return;
  }
  // Lists go with their element count. The three named attributes take this path even with one
  // entry or none, because a lone entry sent as a single word would lose its count.
  if (_ui_attr_count(c, id) > 1 || id == UI_values_Attr || id == UI_symbol_names_Attr ||
      id == UI_symbol_images_Attr) {
    void* data = nullptr;
    const int n = _ui_attr_retrieve(c, id, &data);
    // A negative count, such as a failed retrieve may give, is passed as an empty list.
    _ui_attr_modify(child, id, data, n > 0 ? n : 0);
    return;
  }
  // Texts and Void words are pointers: an int would cut them to 32 bits.
  int code = 0;
  _ui_krn_attr_data_type(id, &code);
  // The kind is in the low byte of the type code. The code starts at 0, which is none of the three
  // pointer kinds, so an attribute whose type is not filled in goes on as an integer.
  if (const int type = code & 0xFF; type == 3 || type == 4 || type == 5) {
    _ui_krn_class_modify(child, id, word(_ui_attr_retrieve_ptr(c, id)), 0);
    return;
  }
  _ui_krn_class_modify(child, id, get(c, id), 0);
}

// ---- Numbers as text ------------------------------------------------------------------------

int clamp_int(double r) {
  // Both limits are tested before the cast, because converting a double outside the int range is
  // undefined. So 3e9 gives 2147483647, while 2.5 becomes 3 and -2.5 becomes -3.
  if (r < -kIntLimit) return -kIntLimit;
  if (r > kIntLimit) return kIntLimit;
  // Half rounds away from zero.
  const double magnitude = std::trunc(std::fabs(r) + 0.5);
  return static_cast<int>(r < 0 ? -magnitude : magnitude);
}

// "%d" of an integer text, saturated at the limits instead of overflowing.
int read_integer(const std::u16string& text) {
  // Reads leading blanks, one optional sign and then digits, and stops at the first other
  // character. A text without digits gives 0, so input_update_value asks _ui_expr_is_integer
  // before it comes here.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Digits are dropped once v has passed the limit, so v never grows beyond ten times the limit
    // plus 9 and cannot overflow a long long. For "99999999999" v stops at 9999999999 after ten
    // digits, and the line after the loop brings it to 2147483647.
    if (v <= kIntLimit) v = v * 10 + (text[i] - u'0');
  }
  if (v > kIntLimit) v = kIntLimit;
  return static_cast<int>(negative ? -v : v);
}

// "%lf" of a plain real text, whatever the locale's decimal point.
double read_real(const std::u16string& text) {
  std::string ascii;
  for (char16_t ch : text) {
    // std::from_chars takes neither leading blanks nor a plus sign, so both are removed wherever
    // they stand: " +2.5" is parsed as "2.5" and "1e+5" as "1e5".
    if (ch == u'+' || ch == u' ' || (ch >= u'\t' && ch <= u'\r')) continue;
    // A character outside ASCII becomes a '?', which ends the number there instead of being cut
    // down to a byte that might look like a digit.
    ascii.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  }
  double value = 0.0;
  // from_chars reads '.' as the decimal point in any locale, unlike strtod. Characters after the
  // number are ignored, as the end pointer is not used.
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  (void)end;
  // A text with no number, one out of range and one that spells infinity or NaN all give 0.0, so
  // the value attribute is never handed a non-finite number from here.
  return ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// One char becomes one UTF-16 unit with no code page conversion, which is exact for ASCII such as
// the formatted numbers.
std::u16string to_wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// ---- Value and text -------------------------------------------------------------------------

// The child brings its text up to date and the panel's Value takes it.
std::u16string fetch_text(DBHandle c) {
  // Called wherever current text is needed, since typing changes the child alone until someone
  // asks. It does not touch _ValueChanged: the caller decides whether the typed value must be
  // parsed.
  const DBHandle child = child_of(c);
  if (child != DB_HANDLE_ERROR) {
    WCHAR* text = nullptr;
    // The inquiry hands over a text that the caller owns; it is copied and then released with
    // freemem.
    if (_ui_krn_class_inquire(child, UI_value_Attr, &text, 0) == 0 && text != nullptr) {
      std::u16string out = text;
      freemem(text);
      // The panel's Value is stored again only when the text differs from it.
      if (out != wide(c, UI_value_Attr)) put(c, UI_value_Attr, word(out.c_str()));
      return out;
    }
  }
  // Reached before the child is made or when it gives no text; the panel's own Value is then the
  // text.
  return wide(c, UI_value_Attr);
}

// Used at creation to see whether a typed value was given. Zero stands for none, and for a
// fraction that means 0 0/1, since the default denominator is 1. The text types answer false, as
// their text is the value.
bool typed_value_is_zero(DBHandle c) {
  switch (type_of(c)) {
    case kInteger: return get(c, UI_integer_Attr) == 0;
    case kDouble: return get_real(c, UI_double_Attr) == 0.0;
    case kFraction:
      return get(c, UI_ordinal_Attr) == 0 && get(c, UI_numerator_Attr) == 0 &&
             get(c, UI_denominator_Attr) == 1;
    case kRelation: return get_real(c, UI_relation_Attr) == 0.0;
    default: return false;
  }
}

// Before a typed value is read or a limit changes.
void bring_up_to_date(DBHandle c) {
  // The flag says that the text is newer than the typed value. input_update_value clears it after
  // parsing. An invalid text leaves both the flag and the old value alone, so the next read tries
  // the same text again, with another beep if it is not empty.
  if (get(c, UI_value_changed_Attr) == 0) return;
  const std::u16string text = fetch_text(c);
  if (input_text_valid(c, text.c_str()) != 0) {
    input_update_value(c, text.c_str());
  } else if (!text.empty()) {
    // An emptied field keeps its value without a word.
    _ui_do_beep(kBeepInvalid);
  }
}

// ---- Validation and changes -----------------------------------------------------------------

int input_validate(DBHandle c, int id, const void* value, int /*count*/) {
  const int iv = static_cast<int>(reinterpret_cast<intptr_t>(value));
  // Read on demand and not up front: the value is the address of a double for the real attributes
  // alone. For an integer attribute it is the number itself, and following it as a pointer would
  // fault.
  const auto real = [&] { return value != nullptr ? *static_cast<const double*>(value) : 0.0; };
  // The length test gives a message and no refusal: with the default maximum of 32, a text of 33
  // characters is reported and still accepted.
  if (id == UI_value_Attr) {
    const auto* text = static_cast<const char16_t*>(value);
    const int length = text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
    if (length > get(c, UI_max_len_Attr)) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Value of length %d is longer than maxlen (%d) characters for component: %s", length,
                    get(c, UI_max_len_Attr), path(c));
    }
    return 0;
  }
  // A typed attribute can be set only while its type is in force, so UI_integer_Attr on a panel of
  // type kDouble is refused. Callers must set the input type before the value and its limits.
  if (const int owner = owning_type(id); owner >= 0 && owner != type_of(c)) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Attribute: %s cannot be modified for the current input type for component: %s",
                  name_of(c, id), path(c));
    return -1;
  }
  switch (id) {
    case UI_integer_Attr:
      // A number set by the program is refused when out of range, while a typed one is quietly
      // clamped in input_update_value. With limits 0 and 10, setting 11 clamps to 10, which
      // differs from 11, and so fails.
      if (input_clamp_integer(c, iv) != iv) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid integer value %d for attribute: %s, component: %s", iv,
                      name_of(c, id), path(c));
        return -1;
      }
      return 0;
    case UI_double_Attr:
      // Finiteness is tested first; infinities and NaN never reach the range comparison.
      if (!std::isfinite(real()) || _ui_clamp_to_range(c, real()) != real()) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid double value %g for attribute: %s, component: %s", real(),
                      name_of(c, id), path(c));
        return -1;
      }
      return 0;
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: {
      const bool min = id == UI_min_integer_Attr;
      // Equal limits are refused, but a minimum above the maximum passes, because
      // input_clamp_integer takes the two in either order.
      if (iv == get(c, min ? UI_max_integer_Attr : UI_min_integer_Attr)) {
        _ui_msg_error(UI_MSG_APPLICATION,
                      min ? "Cannot set the minimum value to be the same as the maximum value: %s"
                          : "Cannot set the maximum value to be the same as the minimum value: %s",
                      path(c));
        return -1;
      }
      // Typed text still waiting is parsed under the old limits, before the new one is stored.
      // With a range of 0 to 100 and "80" typed, a new maximum of 50 finds the value 80 here, and
      // input_after_min_integer then lowers it to 50.
      bring_up_to_date(c);
      return 0;
    }
    case UI_min_double_Attr:
    case UI_max_double_Attr: {
      const bool min = id == UI_min_double_Attr;
      if (real() == get_real(c, min ? UI_max_double_Attr : UI_min_double_Attr)) {
        _ui_msg_error(UI_MSG_APPLICATION,
                      min ? "Cannot set the minimum value to be the same as the maximum value: %s"
                          : "Cannot set the maximum value to be the same as the minimum value: %s",
                      path(c));
        return -1;
      }
      bring_up_to_date(c);
      return 0;
    }
    case UI_double_format_Attr: {
      const auto* format = static_cast<const char*>(value);
      // The format is tried out on 0.0 with the current digits; an empty result marks it as
      // unusable. input_setup makes the same test at creation.
      if (_ui_format_double(format, get(c, UI_digits_Attr), 0.0).empty()) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid value \"%s\" given for attribute: %s, component: %s",
                      format != nullptr ? format : "", name_of(c, id), path(c));
        return -1;
      }
      // The step that follows writes the text anew from the typed value, so what the user has
      // typed must be in that value before the format changes. The digits below need the same.
      bring_up_to_date(c);
      return 0;
    }
    case UI_digits_Attr: bring_up_to_date(c); return 0;
    default: return 0;
  }
}

// The shown text parsed back, so that the value is what the text says.
void show_and_reparse(DBHandle c) {
  // Formatting can drop digits: a double of 3.14159 that is shown as "3.14" is 3.14 from then on,
  // so a later read of the text gives the same value. In the mixed state the shown text is empty,
  // and the stored value is left as it was.
  input_show_value(c, 1);
  const std::u16string text = wide(c, UI_value_Attr);
  if (type_of(c) >= kInteger && type_of(c) <= kFraction && !text.empty())
    input_update_value(c, text.c_str());
}

using input_after_step = int (*)(DBHandle c, int id);

int input_after_visible(DBHandle c, int id) { return _ui_genclass_apply_visibility(c, id); }

int input_after_value(DBHandle c, int id) {
  std::u16string text = wide(c, id);
  // The panel is a one-line field, so the text ends at its first newline: "ab\ncd" is stored as
  // "ab".
  if (const auto nl = text.find(u'\n'); nl != std::u16string::npos) {
    text.resize(nl);
    put(c, id, word(text.c_str()));
  }
  // The value goes to the child, while a rich value stays with the panel. Both set the flag below,
  // and parsing waits until a typed value is asked for.
  if (const DBHandle child = child_of(c); child != DB_HANDLE_ERROR && id == UI_value_Attr)
    _ui_krn_class_modify(child, UI_value_Attr, word(text.c_str()), 0);
  put(c, UI_value_changed_Attr, 1);
  return 0;
}

// input_modify has already put the text into the child when there is one and fetched it back, so
// marking the typed value as out of date is all that is left.
int input_after_string(DBHandle c, int /*id*/) {
  put(c, UI_value_changed_Attr, 1);
  return 0;
}

int input_after_number(DBHandle c, int /*id*/) {
  show_and_reparse(c);
  return 0;
}

// Serves both limits. The stored value is brought into the new range first and shown afterwards,
// so text and value agree. The double version below works the same way.
int input_after_min_integer(DBHandle c, int /*id*/) {
  put(c, UI_integer_Attr, input_clamp_integer(c, get(c, UI_integer_Attr)));
  input_show_value(c, 1);
  return 0;
}

int input_after_min_double(DBHandle c, int /*id*/) {
  put_real(c, UI_double_Attr, _ui_clamp_to_range(c, get_real(c, UI_double_Attr)));
  input_show_value(c, 1);
  return 0;
}

// The text already in the field is read under the new type. If it is valid there it becomes the
// new typed value; if not, the value stored for that type stays and its text replaces what was
// shown. For the text types input_show_value changes nothing, so the text stays.
int input_after_input_type(DBHandle c, int /*id*/) {
  const std::u16string text = fetch_text(c);
  if (input_text_valid(c, text.c_str()) != 0) input_update_value(c, text.c_str());
  input_show_value(c, 1);
  return 0;
}

int input_after_always_has_focus(DBHandle c, int /*id*/) {
  // A panel that is not yet realized does not take the focus now, but the dialog is told its name
  // at once; input_resize and input_get_size take the focus later.
  if (always_focused(c)) {
    if (realized(c)) grab_focus(c);
    name_as_dialog_focus(c);
  } else if (focus_inside(c)) {
    _ui_focus_clear();
  }
  return 0;
}

// The step for attributes without a row in the table: those the child shows with are copied on,
// the others need nothing more than being stored.
int input_after_other(DBHandle c, int id) {
  if (given_to_child(id)) pass_to_child(c, child_of(c), id);
  return 0;
}

// clang-format off
#define UI_INPUTPANEL_AFTER_MODIFY(X) \
  X(UI_visible_Attr, input_after_visible) \
  X(UI_mapped_Attr, input_after_visible) \
  X(UI_value_Attr, input_after_value) \
  X(UI_rich_value_Attr, input_after_value) \
  X(UI_string_Attr, input_after_string) \
  X(UI_wide_string_Attr, input_after_string) \
  X(UI_integer_Attr, input_after_number) \
  X(UI_double_Attr, input_after_number) \
  X(UI_ordinal_Attr, input_after_number) \
  X(UI_numerator_Attr, input_after_number) \
  X(UI_denominator_Attr, input_after_number) \
  X(UI_mixed_value_Attr, input_after_number) \
  X(UI_digits_Attr, input_after_number) \
  X(UI_double_format_Attr, input_after_number) \
  X(UI_show_sign_Attr, input_after_number) \
  X(UI_min_integer_Attr, input_after_min_integer) \
  X(UI_max_integer_Attr, input_after_min_integer) \
  X(UI_min_double_Attr, input_after_min_double) \
  X(UI_max_double_Attr, input_after_min_double) \
  X(UI_input_type_Attr, input_after_input_type) \
  X(UI_always_has_focus_Attr, input_after_always_has_focus)
// clang-format on
UI_ATTR_STEPS_DEFINE(kInputAfterModify, input_after_step, UI_INPUTPANEL_AFTER_MODIFY);

int input_post_modify(DBHandle c, int id) {
  // The table holds the attributes that need work after being stored; a null step means that the
  // attribute is not in it.
  const input_after_step step = _ui_attr_step_of(kInputAfterModify, id);
  return step != nullptr ? step(c, id) : input_after_other(c, id);
}

// Three stages in a fixed order: validate, store, run the step. Validation comes first not only to
// refuse, but also because it takes up waiting typed text while the old limits and format still
// hold. The steps come last because they read the stored attributes.
int input_modify(DBHandle c, int id, const void* value, int count) {
  static const char* const fn = "input_modify";
  if (input_validate(c, id, value, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed validating attribute for InputPanel: %s", fn, path(c));
    return -1;
  }
  int stored;
  const DBHandle child = child_of(c);
  // Cursor and plain texts live in the child once it exists. Before that they are stored in the
  // panel, and input_setup and input_init_instance move them on.
  if ((id == UI_cursor_Attr || id == UI_string_Attr || id == UI_wide_string_Attr) &&
      child != DB_HANDLE_ERROR) {
    stored = _ui_krn_class_modify(child, id, word(value), 0);
    // The child shows the text; the panel keeps it as its Value.
    if (id != UI_cursor_Attr && stored == 0) fetch_text(c);
  } else {
    stored = _ui_genclass_modify(c, id, value, count, nullptr, nullptr, nullptr, nullptr);
  }
  if (stored != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed modifying attribute of InputPanel: %s", fn, path(c));
    return -1;
  }
  if (input_post_modify(c, id) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed in post modify of attribute for InputPanel: %s", fn, path(c));
    return -1;
  }
  return 0;
}

// The attributes that carry the panel's value. input_inquire refuses to read them in the mixed
// state, where no single value stands for the panel, and input_value_attribute has them stored
// even when unchanged.
bool mixed_refused(int id) {
  switch (id) {
    case UI_integer_Attr:
    case UI_string_Attr:
    case UI_wide_string_Attr:
    case UI_double_Attr:
    case UI_ordinal_Attr:
    case UI_numerator_Attr:
    case UI_denominator_Attr:
    case UI_relation_Attr: return true;
    default: return false;
  }
}

int input_inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "input_inquire";
  // This test comes before the typed text is parsed, so a refused inquiry changes nothing.
  if (mixed_refused(id) && get(c, UI_mixed_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Cannot inquire attribute %s, of component: %s when it is in mixed-value state",
                  name_of(c, id), path(c));
    return -1;
  }
  // The formatting attributes belong to the types whose value they show.
  const int type = type_of(c);
  // Reading follows the rule for setting: an attribute owned by another type is refused.
  bool foreign = owning_type(id) >= 0 && owning_type(id) != type;
  // Digits, format and sign are kept out of owning_type because input_validate uses that function
  // and lets these three be set under any type. Reading them is limited here instead.
  if (id == UI_digits_Attr) foreign = type != kInteger && type != kDouble;
  if (id == UI_double_format_Attr) foreign = type != kDouble;
  if (id == UI_show_sign_Attr) foreign = type != kInteger && type != kDouble && type != kFraction;
  if (foreign) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - Attribute: %s cannot be inquired for the current input type for component: %s", fn,
                  name_of(c, id), path(c));
    return -1;
  }
  // Typed text is parsed no earlier than this, when somebody asks for the number. The text
  // attributes are not in the test, as the child answers them directly.
  if (id == UI_integer_Attr || id == UI_double_Attr || id == UI_ordinal_Attr || id == UI_numerator_Attr ||
      id == UI_denominator_Attr || id == UI_relation_Attr)
    bring_up_to_date(c);
  if (id == UI_value_Attr) fetch_text(c);
  const DBHandle child = child_of(c);
  int result;
  if ((id == UI_cursor_Attr || id == UI_string_Attr || id == UI_wide_string_Attr) &&
      child != DB_HANDLE_ERROR) {
    // The child's own inquire method fills the caller's out and count, so the result has the same
    // form as one from the superclass.
    ui_instance_methods* m = _ui_krn_get_methods(child);
    result = m != nullptr && m->inquire != nullptr ? m->inquire(child, id, out, count) : -1;
  } else {
    result = g_super_inquire != nullptr ? g_super_inquire(c, id, out, count)
                                        : _ui_genclass_inquire(c, id, out, count);
  }
  if (result != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn,
                  name_of(c, id), path(c));
    return -1;
  }
  return 0;
}

// ---- The child and its actions --------------------------------------------------------------

DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<intptr_t>(data)); }

bool focus_inside(DBHandle c) {
  // The holder may be the panel itself, when grab_focus gave it the focus, or a component whose
  // owner is the panel, as when the user types in the child.
  const DBHandle f = _ui_focus_get();
  return f != DB_HANDLE_ERROR && (f == c || _ui_krn_get_owner(f) == c);
}

bool always_focused(DBHandle c) { return get(c, UI_always_has_focus_Attr) != 0; }

// The panel takes the toolkit focus at once.
void grab_focus(DBHandle c) { _ui_focus_hold(c); }

// The dialog names the panel as its focus and gives it the focus itself.
void name_as_dialog_focus(DBHandle c) {
  // The dialog knows its focus by component name, not by handle, so a panel without a name or a
  // device is left out.
  const DBHandle device = _ui_krn_get_device(c);
  const char* name = db_key_name(c);
  if (device == DB_HANDLE_ERROR || name == nullptr) return;
  _ui_krn_class_modify(device, UI_focus_Attr, word(name), 0);
  _ui_krn_class_modify(device, UI_auto_focus_Attr, 1, 0);
}

// Registered on the child for each forwarded action, with the panel's handle as the first word and
// the action as the second. It brings the panel's flags and text into line and then raises the
// action on the panel, so that callers see the panel and not its child.
void input_child_action(void* data, void* data2) {
  const DBHandle c = handle_of(data);
  const int action = static_cast<int>(reinterpret_cast<intptr_t>(data2));
  // The handle may have outlived the panel, so it is checked before any attribute is read.
  if (db_key_is_valid(c) == 0) return;
  const DBHandle child = child_of(c);
  switch (action) {
    case kActivate:
      // Activation is withheld while the panel shows mixed values.
      if (get(c, UI_mixed_value_Attr) == 0) _ui_krn_do_action(c, kActivate);
      return;
    case kUpdate: {
      // Work in the child ends the mixed state, and the text now counts as newer than the typed
      // value until it is parsed.
      put(c, UI_mixed_value_Attr, 0);
      put(c, UI_value_changed_Attr, 1);
      const int changed = get(c, UI_changed_Attr);
      // With no change recorded, the update is dropped while the focus is still inside the panel
      // or a trail is being read. An earlier input action has set the changed flag, and such an
      // update goes through.
      if (changed == 0 && (_ui_is_reading_trail() != 0 || focus_inside(c))) return;
      if (child != DB_HANDLE_ERROR) {
        // The child's _TextChanged is saved before its text is read and put back afterwards, so
        // fetching the text here cannot change what a callback finds in it.
        const int text_changed = get(child, UI_text_changed_Attr);
        fetch_text(c);
        put(child, UI_text_changed_Attr, text_changed);
      }
      // The flag is turned round for the delivery: 0 when input was recorded, 1 when not.
      // input_take_focus_on_action answers from it, with 1 for a flag of 0.
      put(c, UI_changed_Attr, changed == 0 ? 1 : 0);
      _ui_krn_deliver_action(c, kUpdate, 1);
      // The delivered action may have destroyed the panel, so the handle is checked again before
      // the flag is reset.
      if (db_key_is_valid(c) != 0) put(c, UI_changed_Attr, 0);
      return;
    }
    case kInput: {
      put(c, UI_mixed_value_Attr, 0);
      put(c, UI_changed_Attr, 1);
      put(c, UI_value_changed_Attr, 1);
      // A panel with an update command gets no input action; the flags set above keep the change
      // until the update.
      if (_ui_krn_command_of_action(c, kUpdate) != nullptr) return;
      // With no input callback, no command set and the global flag at 0, nobody would see the
      // action, so the text is not fetched. It stays with the child, marked as changed, until it
      // is read.
      if (_ui_krn_action_is_set(c, kInput) != 1 && get(c, UI_comp_set_id_Attr) <= 0 &&
          global_flag_first() == 0)
        return;
      // Read before fetch_text, so that _ValueChanged takes the child's state as it was before the
      // text was collected. Without a child the value counts as changed.
      const int text_changed = child != DB_HANDLE_ERROR ? get(child, UI_text_changed_Attr) : 1;
      fetch_text(c);
      put(c, UI_value_changed_Attr, text_changed);
      _ui_krn_do_action(c, kInput);
      return;
    }
    case kFocusIn:
      // The child has just received the focus; a panel that always has it takes the toolkit focus
      // back.
      if (always_focused(c) && realized(c)) grab_focus(c);
      return;
    case kKey:
      if (_ui_krn_action_is_set(c, kKey) == 1) _ui_krn_call_action(c, kKey);
      return;
    case kEnter:
    case kExit:
      if (_ui_krn_action_is_set(c, action) == 1) _ui_krn_do_action(c, action);
      return;
    default: _ui_krn_do_action(c, action); return;
  }
}

// Class part B slot 1: the typed value from a valid initial text, the
// value shown, and the child made.
int input_init_instance(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  // A typed value given at creation wins over the text. The text is parsed only when that value is
  // zero, so 5 with the text "7" shows 5, and 0 with the text "7" becomes 7.
  if (typed_value_is_zero(c)) {
    const std::u16string text = wide(c, UI_value_Attr);
    if (!text.empty() && input_text_valid(c, text.c_str()) != 0) input_update_value(c, text.c_str());
  }
  // Runs before the child is made, so it sets the panel's Value, which is then given to the child
  // below.
  input_show_value(c, 0);
  // A panel that already has its child must not get a second one, as child_of looks at the first
  // alone.
  if (child_of(c) != DB_HANDLE_ERROR) return 0;
  // Taken as strings of their own: the argument list points into cursor, which must stay alive
  // through the creation, and the panel's cursor is emptied further down.
  const std::string cursor = narrow_text(c, UI_cursor_Attr);
  const std::u16string value = wide(c, UI_value_Attr);
  // Attribute and value pairs, ended by a 0. One row, both as size and as minimum, makes the
  // TextArea a single line.
  intptr_t words[] = {UI_cursor_Attr, word(cursor.c_str()), UI_rows_Attr, 1, UI_min_rows_Attr, 1,
                      UI_scroll_bar_position_Attr, 5, 0};
  ui_arg_cursor args(words);
  const DBHandle child =
      _ui_krn_create_sub_component(c, ".TextArea", UI_TextArea_Class, UI_NO_KEYCLASS, 0, &args);
  if (child == DB_HANDLE_ERROR) return -1;
  for (int id : kChildAttrs) pass_to_child(c, child, id);
  // The text follows the attributes it is shown with, such as the maximum length and the password
  // character, so these are in place when it arrives.
  _ui_krn_class_modify(child, UI_value_Attr, word(value.c_str()), 0);
  // From here on the cursor is the child's: input_modify and input_inquire send it there, and
  // input_copy reads it back from there.
  put(c, UI_cursor_Attr, word(""));
  for (int action : {kActivate, kInput, kKey, kUpdate, kLink, kMove, kFocusIn, kEnter, kExit}) {
    _ui_krn_set_action_callback(child, action, input_child_action, reinterpret_cast<void*>(c),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  }
  return 0;
}

// Class part A slot 1: the type's value brought into range, the format
// checked, and no stretching attachments.
int input_setup(DBHandle c, DBHandle /*source*/) {
  switch (type_of(c)) {
    case kString:
      // The text moves into Value and the typed text attribute is emptied, so there is one text to
      // keep. A text given this way replaces a Value given beside it; an empty one leaves Value
      // alone.
      if (const std::string s = narrow_text(c, UI_string_Attr); !s.empty()) {
        const std::u16string w = to_wide(s);
        put(c, UI_value_Attr, word(w.c_str()));
        put(c, UI_string_Attr, word(""));
      }
      break;
    case kWide:
      if (const std::u16string w = wide(c, UI_wide_string_Attr); !w.empty()) {
        put(c, UI_value_Attr, word(w.c_str()));
        put(c, UI_wide_string_Attr, word(u""));
      }
      break;
    // A starting value out of range is clamped, where input_validate would refuse it: with limits
    // 1 and 10, the default 0 starts as 1.
    case kInteger: put(c, UI_integer_Attr, input_clamp_integer(c, get(c, UI_integer_Attr))); break;
    case kDouble: put_real(c, UI_double_Attr, _ui_clamp_to_range(c, get_real(c, UI_double_Attr))); break;
    default: break;
  }
  const std::string format = narrow_text(c, UI_double_format_Attr);
  // A format that yields nothing for 0.0 is reported and replaced by the default, so a bad
  // resource does not stop the panel from being made.
  if (_ui_format_double(format.c_str(), get(c, UI_digits_Attr), 0.0).empty()) {
    _ui_msg_error(UI_MSG_USER, "Invalid %s %s for component: %s", name_of(c, UI_double_format_Attr),
                  format.c_str(), path(c));
    put(c, UI_double_format_Attr, word(kDefaultFormat));
  }
  // Attached at both ends, the panel would stretch with its parent, which makes no sense for a
  // single row. Both attachments are dropped; one alone is kept.
  if (get(c, UI_attach_top_Attr) != 0 && get(c, UI_attach_bottom_Attr) != 0) {
    _ui_msg_info(UI_MSG_USER, "Resetting vertical attachments for InputPanel %s", path(c));
    put(c, UI_attach_top_Attr, 0);
    put(c, UI_attach_bottom_Attr, 0);
  }
  return 0;
}

int input_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  const DBHandle child = child_of(c);
  if (child == DB_HANDLE_ERROR) return -1;
  // The kernel call reports success as 1, while this slot answers 0 for success.
  return _ui_krn_create_instance(child) == 1 ? 0 : -1;
}

int input_copy(DBHandle source, DBHandle c, const char* /*name*/) {
  const DBHandle child = child_of(source);
  // The source panel's own cursor was emptied when its child was made, so the name is read from
  // the child. Put into the copy, it is there for the copy's input_init_instance to pass on.
  if (child != DB_HANDLE_ERROR && db_value_by_name(child, UI_cursor_Attr) != DB_HANDLE_ERROR) {
    const std::string cursor = narrow_text(child, UI_cursor_Attr);
    put(c, UI_cursor_Attr, word(cursor.c_str()));
  }
  return 0;
}

// ---- Methods the child answers --------------------------------------------------------------

// The value attributes are stored even when they equal what is stored:
// the text may say otherwise and is shown again.
int input_value_attribute(DBHandle /*c*/, int id, const void* /*value*/, int /*count*/) {
  return id == UI_value_Attr || mixed_refused(id) ? 1 : 0;
}

int input_pre_callback(DBHandle c, int action) {
  if (action == kActivate) _ui_krn_revert_focus(c);
  if (action == kUpdate) put(c, UI_changed_Attr, 0);
  return 0;
}

int input_destroy(DBHandle c) {
  // The focus is dropped first, while the panel and its child can still be asked about; afterwards
  // it could be left on a component that is gone.
  if (focus_inside(c)) _ui_focus_clear();
  return g_super_destroy != nullptr ? g_super_destroy(c) : _ui_genclass_destroy(c);
}

// Nothing to do for the panel: its colours are attributes given to the child, which does the
// drawing.
int input_refresh_colors(DBHandle) { return 0; }

int input_resize(DBHandle c) {
  const DBHandle child = child_of(c);
  if (child == DB_HANDLE_ERROR) return 0;
  // Before the panel is realized this is where one that always has the focus claims it;
  // input_set_focus and the focus-in action do so once it is realized.
  if (always_focused(c) && !realized(c)) {
    grab_focus(c);
    name_as_dialog_focus(c);
  }
  // Without a window of its own the panel's place is its child's, in the
  // window both live in.
  _ui_krn_resize(child, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                 get(c, UI_height_Attr));
  // The panel shares the child's class parts by pointer. input_unrealize sets the pointer to null
  // after the child is unrealized, so the panel does not keep it longer than that.
  _ui_attr_modify_value(c, UI_class_parts_Attr, _ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  return 0;
}

int input_set_focus(DBHandle c) {
  // The toolkit focus goes to the panel first and then the child is given the focus, since it is
  // the child that takes the typing.
  if (always_focused(c) && realized(c)) grab_focus(c);
  const DBHandle child = child_of(c);
  return child != DB_HANDLE_ERROR ? _ui_krn_set_focus(child) : 0;
}

int input_allow_event(DBHandle c, const void* event) {
  const DBHandle child = child_of(c);
  ui_instance_methods* m = child != DB_HANDLE_ERROR ? _ui_krn_get_methods(child) : nullptr;
  // The child decides about the event. Without a child, or without such a method, the event is
  // allowed.
  return m != nullptr && m->allow_event != nullptr ? m->allow_event(child, event) : 1;
}

int input_get_size(DBHandle c, int* size, const void* /*preferred*/) {
  const DBHandle child = child_of(c);
  if (child == DB_HANDLE_ERROR) return -1;
  // The child is asked with a preferred size of 0 by 0; the preferred size given to the panel is
  // not used.
  int preferred[2] = {0, 0};
  if (_ui_krn_get_size(child, size, preferred) != 0) return -1;
  // The size the child reports becomes both its size and its minimum.
  _ui_set_component_size(child, size[0], size[1]);
  _ui_set_min_size(child, size[0], size[1]);
  if (always_focused(c)) {
    grab_focus(c);
    name_as_dialog_focus(c);
  }
  return 0;
}

// ---- Trail --------------------------------------------------------------------------------

// Typed values are written as the text; the selection is the child's.
int input_write_trail_data(DBHandle c, int action) {
  switch (action) {
    case kUpdate:
    // The child's text is fetched first, because the trail is written from the panel and the user
    // may have typed since it was last brought up to date.
    case kInput: fetch_text(c); return _ui_trail_write_value(c, action);
    case kMove: {
      const DBHandle child = child_of(c);
      return child != DB_HANDLE_ERROR ? _ui_trail_write_text_selection(child, action) : -1;
    }
    default:
      // The slot holds the pointer under the general method type, so it must be cast back to its
      // real signature before the call; calling it through another type is undefined.
      return g_super_write_trail != nullptr
                 ? reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(g_super_write_trail))(c, action)
                 : -1;
  }
}

int input_read_trail_data(DBHandle c, int action, const WCHAR** cursor) {
  switch (action) {
    // Three actions are read as text into the panel, and a selection goes to the child. The rest
    // is left to the superclass, and -1 tells that nobody could read it.
    case kActivate: return _ui_trail_read_value_update(c, action, cursor);
    case kUpdate:
    case kInput: return _ui_trail_read_value(c, action, cursor);
    case kMove: {
      const DBHandle child = child_of(c);
      return child != DB_HANDLE_ERROR ? _ui_trail_read_text_selection(child, action, cursor) : -1;
    }
    default:
      return g_super_read_trail != nullptr
                 ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read_trail))(c, action,
                                                                                                   cursor)
                 : -1;
  }
}

int input_get_nursery(DBHandle c, DBHandle child, DBHandle* nursery) {
  const DBHandle parent = db_parent_key(c);
  // The panel has no window to offer as a parent for the child's, so the question goes to the
  // panel's own parent, still naming the child.
  ui_instance_methods* m = parent != DB_HANDLE_ERROR ? _ui_krn_get_methods(parent) : nullptr;
  if (m == nullptr || m->get_nursery == nullptr) return -1;
  return m->get_nursery(parent, child, nursery);
}

int input_reposition(DBHandle c) {
  // The position is passed on unchanged, as the panel and its child are placed in the same window.
  const DBHandle child = child_of(c);
  return child != DB_HANDLE_ERROR ? _ui_krn_reposition(child, get(c, UI_x_Attr), get(c, UI_y_Attr))
                                  : 0;
}

// The child's new size is the panel's.
int input_child_resized(DBHandle c, DBHandle child) {
  if (child == DB_HANDLE_ERROR) return 0;
  // The initial sizes are set with the current ones, so both agree with the child before the
  // kernel is told that the panel has changed.
  for (int id : {UI_width_Attr, UI_init_width_Attr}) put(c, id, get(child, UI_width_Attr));
  for (int id : {UI_height_Attr, UI_init_height_Attr}) put(c, id, get(child, UI_height_Attr));
  return _ui_krn_child_changed(c);
}

int input_unrealize(DBHandle c) {
  if (const DBHandle child = child_of(c); child != DB_HANDLE_ERROR) _ui_krn_unrealize(child);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 1;
}

// The panel has no look of its own: behind its child lies what lies behind
// the panel. The kernel took the child's place off the point; put back, the
// point is the one the panel's parent is asked with.
int input_parent_draw_background(DBHandle c, DBHandle child, const int* area, void* excluded,
                                 const int* offset, void* graphics) {
  if (child == DB_HANDLE_ERROR) return -1;
  // With the child at (10, 20) and an offset of (-7, -12) the origin is (3, 8). A null offset
  // counts as (0, 0).
  const int origin[2] = {(offset != nullptr ? offset[0] : 0) + get(child, UI_x_Attr),
                         (offset != nullptr ? offset[1] : 0) + get(child, UI_y_Attr)};
  return _ui_krn_parent_draw_background(c, area, excluded, origin, graphics);
}

int input_draw_foreground(DBHandle c, void* graphics, const void* area) {
  const DBHandle child = child_of(c);
  ui_instance_methods* m = child != DB_HANDLE_ERROR ? _ui_krn_get_methods(child) : nullptr;
  // The answer is 0 when there is no child to draw.
  return m != nullptr && m->draw_foreground != nullptr ? m->draw_foreground(child, graphics, area) : 0;
}

// ---- Operations -----------------------------------------------------------------------------

int super_operation(DBHandle c, int op, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, op, args) : -1;
}

int input_set_fraction_value(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  // The type is checked before an argument is taken. The three parts are then stored directly and
  // the text is made from them, without parsing it back as show_and_reparse does.
  if (type_of(c) != kFraction) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot set a fraction into an InputPanel of type %d\n", type_of(c));
    return -1;
  }
  const ui_arg_fraction f = args->next_fraction();
  put(c, UI_ordinal_Attr, f.whole);
  put(c, UI_numerator_Attr, f.numerator);
  put(c, UI_denominator_Attr, f.denominator);
  input_show_value(c, 1);
  return 0;
}

int input_get_fraction_value(DBHandle c, int /*op*/, ui_arg_cursor* args) {
  if (get(c, UI_mixed_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot get a fraction from component: %s when it is in mixed-value state",
                  path(c));
    return -1;
  }
  if (type_of(c) != kFraction) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot get a fraction from an InputPanel of type %d\n", type_of(c));
    return -1;
  }
  // Typed text still waiting must be parsed first, or the caller would get the fraction from
  // before the typing.
  bring_up_to_date(c);
  // The caller supplies the storage; a null pointer gives -1 and nothing is written.
  auto* out = static_cast<ui_fraction_t*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = {get(c, UI_ordinal_Attr), get(c, UI_numerator_Attr), get(c, UI_denominator_Attr)};
  return 0;
}

int input_take_focus_on_action(DBHandle c, int op, ui_arg_cursor* args) {
  // Reading the action moves the argument cursor on, so a copy is kept for the superclass, which
  // has to read the arguments from the start.
  ui_arg_cursor again(*args);
  if (args->next_int() == kUpdate) return get(c, UI_changed_Attr) == 0 ? 1 : 0;
  return super_operation(c, op, &again);
}

int input_replay_action(DBHandle c, int op, ui_arg_cursor* args) {
  // The copy keeps the arguments unread for the child, because both the action and the text are
  // taken from args here.
  ui_arg_cursor again(*args);
  const int action = args->next_int();
  const DBHandle child = child_of(c);
  if (child == DB_HANDLE_ERROR) return -1;
  ui_instance_methods* m = _ui_krn_get_methods(child);
  // Other actions do not change the text, so the child replays them and the panel has nothing to
  // bring into line.
  if (action != kUpdate && action != kInput) {
    return m != nullptr && m->do_operation != nullptr ? m->do_operation(child, op, &again) : -1;
  }
  const auto* text = static_cast<const WCHAR*>(args->next_ptr());
  if (input_validate(c, UI_value_Attr, text, 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed validating UI_value_Attr for InputPanel: %s", "input_do_operation", path(c));
    return -1;
  }
  // The child replays the input first. Then its text is fetched and the same step runs as after
  // setting Value, which cuts the text at a newline and marks the typed value as out of date.
  if (m == nullptr || m->do_operation == nullptr || m->do_operation(child, op, &again) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed modifying UI_value_Attr of InputPanel: %s", "input_do_operation", path(c));
    return -1;
  }
  fetch_text(c);
  if (input_post_modify(c, UI_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed in post modifying of UI_value_Attr for InputPanel: %s", "input_do_operation",
                  path(c));
    return -1;
  }
  return 0;
}

// The rest goes to the TextArea child, else to the superclass.
int input_child_operation(DBHandle c, int op, ui_arg_cursor* args) {
  const DBHandle child = child_of(c);
  ui_instance_methods* m = child != DB_HANDLE_ERROR ? _ui_krn_get_methods(child) : nullptr;
  // Without a child to ask, as before it is made, the operation goes to the superclass.
  if (m == nullptr || m->do_operation == nullptr) return super_operation(c, op, args);
  const int result = m->do_operation(child, op, args);
  // An operation on the child may edit its text, so its changed flag is carried over to the panel
  // and the next read parses the text. The flag is only ever raised here, never cleared. The panel
  // is checked first because the operation may have destroyed it.
  if (db_key_is_valid(c) != 0 && get(child, UI_value_changed_Attr) != 0) put(c, UI_value_changed_Attr, 1);
  return result;
}

// clang-format off
#define UI_INPUTPANEL_OPERATIONS(X) \
  X(UI_set_fraction_value_Op, input_set_fraction_value) \
  X(UI_get_fraction_value_Op, input_get_fraction_value)
// The rows leading to super_operation keep these operations on the panel. An operation without a
// row falls to input_child_operation, where the TextArea would answer for itself: a question about
// parent classes or the component's position would then describe the child.
#define UI_INPUTPANEL_UNLISTED_OPERATIONS(X) \
  X(UI_get_component_size_Op, super_operation) \
  X(UI_get_component_pos_Op, super_operation) \
  X(UI_set_component_size_Op, super_operation) \
  X(UI_set_component_pos_Op, super_operation) \
  X(UI_set_component_anchor_pos_Op, super_operation) \
  X(UI_is_appl_attr_Op, super_operation) \
  X(UI_set_timer_Op, super_operation) \
  X(UI_kill_timer_Op, super_operation) \
  X(UI_get_component_min_size_Op, super_operation) \
  X(UI_get_action_trail_output_Op, super_operation) \
  X(UI_set_action_trail_output_Op, super_operation) \
  X(UI_set_trail_action_Op, super_operation) \
  X(UI_read_trail_Op, super_operation) \
  X(UI_write_trail_Op, super_operation) \
  X(UI_get_component_rect_Op, super_operation) \
  X(UI_set_component_rect_Op, super_operation) \
  X(UI_get_action_cmd_update_Op, super_operation) \
  X(UI_set_action_cmd_update_Op, super_operation) \
  X(UI_add_popup_menu_Op, super_operation) \
  X(UI_delete_popup_menu_Op, super_operation) \
  X(UI_is_resource_attr_Op, super_operation) \
  X(UI_get_attrs_Op, super_operation) \
  X(UI_get_resource_attrs_Op, super_operation) \
  X(UI_get_appl_attrs_Op, super_operation) \
  X(UI_get_operations_Op, super_operation) \
  X(UI_get_actions_Op, super_operation) \
  X(UI_is_operation_Op, super_operation) \
  X(UI_is_action_Op, super_operation) \
  X(UI_get_attr_name_Op, super_operation) \
  X(UI_get_attr_type_Op, super_operation) \
  X(UI_get_attr_size_Op, super_operation) \
  X(UI_get_attr_dependencies_Op, super_operation) \
  X(UI_get_attr_owner_Op, super_operation) \
  X(UI_set_timer_action_Op, super_operation) \
  X(UI_get_parent_classes_Op, super_operation) \
  X(UI_is_parent_class_Op, super_operation) \
  X(UI_get_child_classes_Op, super_operation) \
  X(UI_is_child_class_Op, super_operation) \
  X(UI_drag_source_Op, super_operation) \
  X(UI_take_focus_on_action_Op, input_take_focus_on_action) \
  X(UI_replay_action_Op, input_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kInputPanelOps, UI_INPUTPANEL_OPERATIONS, UI_INPUTPANEL_UNLISTED_OPERATIONS)

int input_do_operation(DBHandle c, int op, ui_arg_cursor* args) {
  // input_child_operation is the handler for operations that have no row in the table.
  return _ui_krn_op_table_run(kInputPanelOps_rows, input_child_operation, c, op, args);
}

// ---- The class record -----------------------------------------------------------------------

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_sensitive_Attr, 1}, {UI_auto_sensitive_Attr, 0}, {UI_cursor_Attr, word(kCursor)},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, word(&kNoFontSize)},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_label_Attr, 0},
    {UI_value_Attr, 0}, {UI_rich_text_Attr, 0}, {UI_rich_value_Attr, 0}, {UI_help_text_Attr, 0},
    {UI_max_len_Attr, 32}, {UI_values_Attr, 0}, {UI_match_length_Attr, 0}, {UI_match_case_Attr, 1},
    {UI_complete_match_Attr, 0}, {UI_editable_Attr, 1}, {UI_read_only_Attr, 0},
    {UI_changed_Attr, 0}, {UI_text_changed_Attr, 0}, {UI_value_changed_Attr, 0},
    {UI_key_pressed_Attr, 0}, {UI_decorated_Attr, 1}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_columns_Attr, 16}, {UI_min_columns_Attr, 4}, {UI_gravity_Attr, 9},
    {UI_reading_order_Attr, 0}, {UI_caret_visible_Attr, 1}, {UI_selection_visible_Attr, 0},
    {UI_redraw_Attr, 1}, {UI_password_Attr, 0}, {UI_password_char_Attr, 0x25CF},
    {UI_always_has_focus_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_auto_highlight_Attr, 0},
    {UI_activate_on_return_Attr, 1}, {UI_allow_return_Attr, 0}, {UI_allow_tab_Attr, 0},
    {UI_fixed_width_Attr, 0}, {UI_input_type_Attr, kWide}, {UI_integer_Attr, 0},
    {UI_min_integer_Attr, -kIntLimit}, {UI_max_integer_Attr, kIntLimit},
    {UI_double_Attr, word(&kZero)}, {UI_min_double_Attr, word(&kDoubleMin)},
    {UI_max_double_Attr, word(&kDoubleMax)}, {UI_digits_Attr, -1},
    {UI_double_format_Attr, word(kDefaultFormat)}, {UI_show_sign_Attr, 0}, {UI_string_Attr, 0},
    {UI_wide_string_Attr, 0}, {UI_ordinal_Attr, 0}, {UI_numerator_Attr, 0},
    {UI_denominator_Attr, 1}, {UI_relation_Attr, word(&kZero)}, {UI_mixed_value_Attr, 0},
    // Tab leaves the one-line field for the next component, as it leaves a
    // TextArea that keeps no Tab.
    {UI_allow_kbd_navigate_Attr, 1}, {UI_activate_command_id_Attr, 0}, {UI_token_link_Attr, 0},
    {UI_link_color_Attr, 0}, {UI_link_Attr, 0}, {UI_update_command_Attr, 0},
    {UI_update_command_id_Attr, 0}, {UI_undo_buffer_size_Attr, 1}, {UI_compress_undos_Attr, 1},
    {UI_ATTR_LIST_END, 0},
};
// The assertion after the list fixes its length, so adding or removing an entry means changing the
// count there too.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_label_Attr, UI_value_Attr, UI_rich_text_Attr,
    UI_rich_value_Attr, UI_max_len_Attr, UI_values_Attr, UI_match_length_Attr, UI_match_case_Attr,
    UI_complete_match_Attr, UI_editable_Attr, UI_read_only_Attr, UI_help_text_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_symbol_names_Attr, UI_symbol_images_Attr, UI_token_start_Attr,
    UI_token_end_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_gravity_Attr, UI_reading_order_Attr,
    UI_caret_visible_Attr, UI_selection_visible_Attr, UI_text_changed_Attr, UI_key_pressed_Attr,
    UI_decorated_Attr, UI_redraw_Attr, UI_password_Attr, UI_password_char_Attr, UI_always_has_focus_Attr,
    UI_size_by_contents_Attr, UI_auto_highlight_Attr, UI_activate_on_return_Attr, UI_allow_return_Attr,
    UI_allow_tab_Attr, UI_fixed_width_Attr, UI_sensitive_Attr, UI_auto_sensitive_Attr, UI_visible_Attr,
    UI_mapped_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_cursor_Attr, UI_input_type_Attr, UI_integer_Attr,
    UI_min_integer_Attr, UI_max_integer_Attr, UI_double_Attr, UI_min_double_Attr, UI_max_double_Attr,
    UI_digits_Attr, UI_double_format_Attr, UI_show_sign_Attr, UI_string_Attr, UI_wide_string_Attr,
    UI_ordinal_Attr, UI_numerator_Attr, UI_denominator_Attr, UI_allow_kbd_navigate_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_activate_command_id_Attr, UI_token_link_Attr, UI_link_color_Attr, UI_link_Attr,
    UI_update_command_id_Attr, UI_mixed_value_Attr, UI_undo_buffer_size_Attr, UI_compress_undos_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 78);
const int kTrailActions[] = {kActivate, kInput, kUpdate, kLink, kFocusIn, kFocusOut, kMove,
                             kDragEnter, kDragOver, kDragLeave, kDrop};

}  // namespace

// ---- Interfaces -------------------------------------------------------------------------------

int input_clamp_integer(DBHandle c, int value) {
  // The limits are sorted first, since they may be stored in either order. With a minimum of 10
  // and a maximum of 0 the range is 0 to 10, and 15 gives 10.
  const int a = get(c, UI_min_integer_Attr), b = get(c, UI_max_integer_Attr);
  const int low = a < b ? a : b, high = a < b ? b : a;
  return value < low ? low : value > high ? high : value;
}

int input_text_valid(DBHandle c, const WCHAR* text) {
  switch (type_of(c)) {
    case kString:
    case kWide: return 1;
    // Two readings are accepted, an expression or a plain number, and input_update_value tries
    // them in this same order. The two must be kept in step, or a text could pass here and then
    // not be read.
    case kInteger: return _ui_expr_check(text) != 0 || _ui_expr_is_integer(text) != 0 ? 1 : 0;
    case kDouble: return _ui_expr_check(text) != 0 || _ui_expr_is_real(text) != 0 ? 1 : 0;
    case kFraction: return _ui_is_fraction(text);
    case kRelation: return _ui_parse_number(text);
    default: return 0;
  }
}

void input_update_value(DBHandle c, const WCHAR* given) {
  // A null text means the current one, fetched from the child. The copy is needed in any case, as
  // it may be cut at a newline.
  std::u16string text = given != nullptr ? std::u16string(given) : fetch_text(c);
  if (const auto nl = text.find(u'\n'); nl != std::u16string::npos) text.resize(nl);
  switch (type_of(c)) {
    case kInteger: {
      const int old = get(c, UI_integer_Attr);
      // Starts from the stored value, so a text that cannot be read, or an empty one, leaves the
      // number as it was. A beep follows unless the text is empty.
      int value = old;
      double r = 0.0;
      if (_ui_expr_evaluate(text.c_str(), &r) != 0) {
        // An expression gives a real number, which is rounded: a result of 3.5 is stored as 4.
        value = clamp_int(r);
      } else if (_ui_expr_is_integer(text.c_str()) != 0) {
        value = read_integer(text);
      } else if (!text.empty()) {
        _ui_do_beep(kBeepQuiet);
      }
      // Typed numbers are clamped without a message: with limits 0 and 10 a typed 25 becomes 10.
      // The text is not changed here; input_show_value does that when it is called.
      value = input_clamp_integer(c, value);
      // A value that differs from the stored one ends the mixed state; reading the same number
      // again does not.
      if (value != old) put(c, UI_mixed_value_Attr, 0);
      put(c, UI_integer_Attr, value);
      break;
    }
    case kDouble: {
      const double old = get_real(c, UI_double_Attr);
      double value = old;
      double r = 0.0;
      if (_ui_expr_evaluate(text.c_str(), &r) != 0) {
        value = r;
      } else if (_ui_expr_is_real(text.c_str()) != 0) {
        value = read_real(text);
      } else if (!text.empty()) {
        _ui_do_beep(kBeepQuiet);
      }
      // An expression may give any real result, so the range is applied after both readings.
      value = _ui_clamp_to_range(c, value);
      if (value != old) put(c, UI_mixed_value_Attr, 0);
      put_real(c, UI_double_Attr, value);
      break;
    }
    case kFraction: {
      ui_fraction_t f{0, 0, 1};
      if (_ui_wstrtofraction(text.c_str(), &f) != 0) {
        // Unlike the number types, a fraction that cannot be converted does not keep its old
        // value: it becomes 0 0/1. The parts are set again because the failed conversion may have
        // filled in some of them.
        f = {0, 0, 1};
        _ui_msg_error(UI_MSG_INTERNAL, "%s - Error converting to fraction for component %s",
                      "input_update_value", path(c));
      } else if (f.whole != get(c, UI_ordinal_Attr) || f.numerator != get(c, UI_numerator_Attr) ||
                 f.denominator != get(c, UI_denominator_Attr)) {
        put(c, UI_mixed_value_Attr, 0);
      }
      put(c, UI_ordinal_Attr, f.whole);
      put(c, UI_numerator_Attr, f.numerator);
      put(c, UI_denominator_Attr, f.denominator);
      break;
    }
    default: break;
  }
  // Text and typed value now count as reconciled, whatever the type and whether or not the text
  // could be read, so bring_up_to_date returns at once until the text changes again.
  put(c, UI_value_changed_Attr, 0);
}

int input_show_value(DBHandle c, int keep_redraw) {
  const bool mixed = get(c, UI_mixed_value_Attr) != 0;
  const bool sign = get(c, UI_show_sign_Attr) != 0;
  std::string text;
  switch (type_of(c)) {
    case kInteger: {
      // In the mixed state the text stays empty and the code below blanks the field, while the
      // stored number is untouched.
      if (mixed) break;
      const int v = get(c, UI_integer_Attr);
      const int digits = get(c, UI_digits_Attr);
      char buffer[64];
      // Digits pad with leading zeros: 7 with 3 digits is "007", and with the sign shown "+007".
      // The cap of 40 keeps the result within the buffer. With fewer than 1, as with the default
      // of -1, the number is written plainly.
      if (digits >= 1) {
        std::snprintf(buffer, sizeof buffer, "%.*d", digits < 40 ? digits : 40, v);
      } else {
        std::snprintf(buffer, sizeof buffer, "%d", v);
      }
      text = (sign && v >= 1 ? "+" : "") + std::string(buffer);
      break;
    }
    case kDouble: {
      if (mixed) break;
      const double v = get_real(c, UI_double_Attr);
      const std::string format = narrow_text(c, UI_double_format_Attr);
      // The plus sign is put in front for values above zero only; a minus sign comes from the
      // formatting itself.
      text = (sign && v > 0.0 ? "+" : "") + _ui_format_double(format.c_str(), get(c, UI_digits_Attr), v);
      break;
    }
    case kFraction: {
      if (mixed) break;
      const int whole = get(c, UI_ordinal_Attr), numerator = get(c, UI_numerator_Attr),
                denominator = get(c, UI_denominator_Attr);
      char buffer[96];
      // Parts that are zero are left out: 3 and 0/1 give "3", 0 and 1/2 give "1/2", and 3 and 1/2
      // give "3 1/2".
      if (numerator == 0) {
        std::snprintf(buffer, sizeof buffer, "%d", whole);
      } else if (whole == 0) {
        std::snprintf(buffer, sizeof buffer, "%d/%d", numerator, denominator);
      } else {
        std::snprintf(buffer, sizeof buffer, "%d %d/%d", whole, numerator, denominator);
      }
      // With no whole part, the sign is that of numerator times denominator, so -1/2 gives -2 and
      // gets no plus. The product is made in long long, because 100000 times 100000 does not fit
      // an int.
      const bool positive =
          whole >= 1 || (whole == 0 && static_cast<long long>(numerator) * denominator >= 1);
      text = (sign && positive ? "+" : "") + std::string(buffer);
      break;
    }
    // For the text types and relations there is nothing to format; the text in the field stands as
    // it is.
    default: return 0;
  }
  const std::u16string shown = to_wide(text);
  // Compared with the child's current text and not with the stored Value, which may be behind.
  // When they agree the child is left untouched.
  if (shown == fetch_text(c)) return 0;
  put(c, UI_value_Attr, word(shown.c_str()));
  const DBHandle child = child_of(c);
  if (child == DB_HANDLE_ERROR) return 0;
  // With keep_redraw at 0 the child's redrawing is off while the text is replaced, and is then set
  // back to the panel's own setting.
  if (keep_redraw == 0) put(child, UI_redraw_Attr, 0);
  _ui_krn_class_modify(child, UI_value_Attr, word(shown.c_str()), 0);
  if (keep_redraw == 0) put(child, UI_redraw_Attr, get(c, UI_redraw_Attr));
  return 0;
}

int _ui_input_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                          ui_instance_methods* m) {
  static const char* const fn = "_ui_input_get_methods";
  // Attributes are registered before any method slot is written, so a failure here or in the next
  // call returns with the superclass methods still in the record.
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kInputPanelOps_listed, static_cast<int>(std::size(kInputPanelOps_listed)));
  // The TextArea's operations reach the child through the panel.
  ta::add_operations(class_key);
  _ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions)));
  // The record arrives with the superclass methods in it. They must be saved before the slots are
  // overwritten below; saved afterwards, input_destroy and input_inquire would find themselves
  // there and call themselves without end.
  g_super_do_operation = m->do_operation;
  g_super_destroy = m->destroy;
  g_super_inquire = m->inquire;
  a->init_component = input_setup;
  b->copy = input_copy;
  b->init_instance = input_init_instance;
  b->create_instance = input_create;
  m->modify_unchanged = input_value_attribute;
  m->modify = input_modify;
  m->inquire = input_inquire;
  m->do_operation = input_do_operation;
  m->pre_callback = input_pre_callback;
  m->destroy = input_destroy;
  m->refresh_colors = input_refresh_colors;
  m->resize = input_resize;
  m->set_focus = input_set_focus;
  m->allow_event = input_allow_event;
  m->get_size = input_get_size;
  m->get_nursery = input_get_nursery;
  m->reposition = input_reposition;
  m->child_resized = input_child_resized;
  m->unrealize = input_unrealize;
  // The slot has the general method type, while this function takes more arguments, so the pointer
  // is stored through a cast. Its caller has to cast it back to the same signature.
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(input_parent_draw_background));
  m->draw_foreground = input_draw_foreground;
  // Saved just before the two trail slots are replaced, for the same reason as the methods above.
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  m->write_trail_data =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(input_write_trail_data));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(input_read_trail_data));
  return 0;
}
