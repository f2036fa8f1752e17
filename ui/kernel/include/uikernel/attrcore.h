// The cores through which every change and reading of a component attribute
// passes: the id check, validation, the class's acceptance, the skip of
// unchanged values, the message-id attributes, the class's methods and the
// attribute trace; and the entries that call a class's methods directly.
//
// The id check takes 1 to 735; the kernel's own attributes (736 to 768)
// are refused on every path that runs it, reported with the crash report.
// Failures are reported through _ui_msg_error. Main thread only.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/db.h"

using ui_modify_method = int (*)(DBHandle component, int id, const void* value, int count);
using ui_inquire_method = int (*)(DBHandle component, int id, void* out, int* count);

/// Attribute debugging: the attribute trace and the operation trace.
void _ui_krn_set_attr_debug(int on);
int _ui_krn_get_attr_debug();
/// The callback trace: while on, the kernel frames each application
/// callback it calls with information lines. The setter answers the state
/// before.
int _ui_set_callback_trace(int on);
int _ui_get_callback_trace();

/// 1 for ids 1 to 735, else 0 after the message and the crash report.
int _ui_krn_attr_id_check(const char* caller, DBHandle component, int id);
/// The modify core: count check against a master array, validation, the
/// message-id attributes, the unchanged skip, the trace and the method
/// (none: nothing is stored). 0 or -1.
int _ui_krn_attr_modify(DBHandle component, int id, const void* value, int count, ui_modify_method method,
                        int ghost);
/// Takes one modification entry's value words from args; the class must
/// accept the id (a PHolder takes any). 0 or -1.
int _ui_krn_attr_vmodify(DBHandle component, int id, ui_arg_cursor* args, ui_modify_method method);
/// Takes one inquiry entry's addresses from args and runs the method; with
/// record, a handed-out text or array joins the inquiry-value frame; with
/// skip, sub-components are not brought up to date. 0 or -1.
int _ui_krn_attr_inquire(DBHandle component, int id, ui_arg_cursor* args, ui_inquire_method method,
                         int record, int skip);
/// 0 when the change is to be skipped, else non-zero.
int _ui_krn_modify_unchanged(DBHandle component, int id, const void* value, int count);
/// One attribute trace block (value is an address for an inquiry); 0.
int _ui_krn_attr_trace(DBHandle component, int id, const void* value, int count, int inquire);
/// A sub-component's notify or modify method, then its own sub-components
/// depth first; 0, -1 or the first non-zero result.
int modify_sub_components(DBHandle component, int id, const void* data, int count);
/// The new value passed on to each live sub-component of _SubComponents
/// that holds the attribute (its notify or modify, then its own
/// sub-components); 0, or the first non-zero result.
int _ui_krn_pass_to_sub_components(DBHandle component, int id, const void* value, int count);

/// Each entry of a modification list through the class's modify; 0, or -1
/// when any entry failed (a bad id stops at once).
int _ui_krn_class_vmodify(DBHandle component, ui_arg_cursor* args);
int _ui_krn_class_modify(DBHandle component, ...);
/// Each entry of an inquiry list through the class's inquire.
int _ui_krn_class_vinquire(DBHandle component, ui_arg_cursor* args);
int _ui_krn_class_inquire(DBHandle component, ...);
/// The class's do_operation; 0 or -1.
int _ui_krn_class_do_voperation(DBHandle component, int operation, ui_arg_cursor* args);
int _ui_krn_class_do_operation(DBHandle component, int operation, ...);

/// 1 when the class accepts the id (a message-id attribute counts as its
/// text attribute), else 0.
int _ui_krn_appl_attr_exists(DBHandle component, int id);
/// 1 when the class supports the operation, else 0.
int _ui_krn_operation_exists(DBHandle component, int operation);
/// 1 when the class key of that name holds a default for the id.
int _ui_krn_attr_in_class(const char* class_name, int id);
/// The key's value at index; its attribute id into attribute when found.
DBHandle _ui_krn_attr_by_index(DBHandle key, int index, int* attribute);
