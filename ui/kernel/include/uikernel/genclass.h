// What every component class shares: the default attribute lists that
// class keys receive and the making of resource keys from a class key.
// Failures are reported through _ui_msg_error (UI-INTERNAL). Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"

/// One (attribute, default) pair of a list ended by id 559. The value
/// follows the database's data convention; 0 for a text is the empty text
/// and 0 for a Void is a zero word.
struct ui_attr_default {
  int id;
  intptr_t value;
};

/// The first row of a list that takes the rows of another list (a class's
/// from its superclass's, as GTK's parent class holds the properties its
/// children share) for every attribute it does not give itself.
constexpr int UI_ATTR_INHERIT = -2;
inline ui_attr_default ui_inherit_defaults(const ui_attr_default* list) {
  return {UI_ATTR_INHERIT, reinterpret_cast<intptr_t>(list)};
}

/// Most application attributes one list may register.
constexpr int UI_MAX_APPL_ATTRS = 256;

/// Adds every pair of list to key, and those it inherits that it does not
/// give itself; 0, or -1 (an unknown id included).
int _ui_create_genclass_attrs(DBHandle key, const ui_attr_default* list);
/// Registers the ids of list as the class's application attributes and,
/// with add, adds the values that key lacks; 0, or -1 past 256 ids.
int _ui_create_genclass_appl_class(DBHandle class_key, const ui_attr_default* list, int add);
/// Replaces the values of the first count pairs of list (fewer when the end
/// mark comes first) on key; 0 or -1.
int _ui_replace_genclass_attrs(DBHandle key, int count, const ui_attr_default* list);
/// The common application, derived-attribute and attachment lists; 0 or -1.
int _ui_genclass_default_attrs(DBHandle class_key);
/// The kernel list (callbacks, device, resource, sub-components, trail and
/// command-update masks) that every instance receives; 0 or -1.
int _ui_genclass_kernel_attrs(DBHandle key);
/// The geometry list; 0 or -1.
int _ui_genclass_geometry_attrs(DBHandle class_key);
/// The default help-text columns: option UI_HELP_TEXT_COLUMNS when it holds
/// a positive number, else the platform's help setting when positive, else
/// 0. Computed once per process.
int _ui_genclass_help_text_columns();

/// A key named name under parent holding the class key's values, then the
/// values of source (DB_HANDLE_ERROR for none), which must all be
/// attributes of the class (PHolder skips the others); the key or
/// DB_HANDLE_ERROR.
DBHandle _ui_create_genclass_resource(DBHandle class_key, DBHandle parent, const char* name,
                                      DBHandle source);

/// count wide texts in a new array (free with _ui_attr_free on Labels): a
/// copy of labels[i], or for a null label the component's Names element i
/// made wide; null after a message when Names holds fewer than count.
char16_t** _ui_labels_from_names(DBHandle component, const char16_t* const* labels, int count);
