// Component classes that an application defines at run time: a name, a
// definition function that fills the class's lists, and the private
// attribute names a class may announce. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/classes.h"

/// One default resource attribute of a new class: the id and its value
/// word (the int itself, or the text).
struct ui_user_class_default {
  int attribute;
  intptr_t value;
};
/// One action of a new class: its action type, how many trail attributes
/// follow and up to four of them.
struct ui_user_class_action {
  int action;
  int trail_count;
  int trail_attrs[4];
};
/// The definition function fills, through the addresses it is given: the
/// defaults (A), the application attribute ids (B), the actions (C), the ten
/// user hooks, the classes that may contain the new one (D) and the new
/// class's own child classes (E). The lists stay the definer's.
using ui_user_class_def_fn = void (*)(const char* name, int* count_a,
                                      ui_user_class_default** list_a, int* count_b, int** list_b,
                                      int* count_c, ui_user_class_action** list_c, ui_method* hooks,
                                      int* count_d, int** list_d, int* count_e, int** list_e);
/// Registers an action of the new class with its trail attributes; 0 or -1.
using ui_user_class_trail_fn = int (*)(int class_id, int action, int count, const int* attrs);

/// The set-up function of every user-defined class (the UserDefined
/// component's), null for none.
void _ui_krn_set_user_class_provider(ui_get_methods_fn fn);
/// Registers a class under the class parent with the next free id: 0 (and
/// nothing done) for a null definition function, the new id, or -1 after a
/// message naming caller. Actions outside the action numbers and class ids
/// that are not registered are refused before anything is applied.
int _ui_krn_register_component_class(const char* caller, const char* name,
                                     ui_user_class_def_fn definition,
                                     ui_user_class_trail_fn register_trail);
/// Appends (id, copy of name) to the class's private attribute names; 0,
/// or -1 after a message naming caller.
int _ui_krn_register_class_attr(const char* caller, const char* class_name, int attribute,
                                const char* name);
/// One private attribute name of a class; lists end with id 559.
struct ui_class_attr_name {
  int id;
  const char* name;
};
/// Appends the list's names to the private attribute names of the class of
/// class_key (whose id may be the next one, not counted yet); 0 or -1.
int _ui_krn_register_component_attr(DBHandle class_key, const ui_class_attr_name* list);
/// The name registered for attribute by the class, or null.
const char* _ui_krn_class_attr_name(int class_id, int attribute);
