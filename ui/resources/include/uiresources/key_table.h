// The key tables of devices, menus and popups (their _MnemonicTable): the
// entries that turn a mnemonic (Alt and an underlined letter) or an
// accelerator (a key combination) into the component that handles it, and
// the searches over them. Entries are owned by the table; the value holds
// their addresses. Failures are reported through _ui_msg_error naming the
// function (UI-INTERNAL). Main thread only.
#pragma once

#include "uikernel/db.h"

struct ui_key_entry {
  int key;             // key word, low 16 bits clear
  DBHandle component;  // the component that handles the key
  int kind;            // UI_KEY_MNEMONIC or UI_KEY_ACCELERATOR
  int flags;           // bit 0: another entry with the same key and kind
};

constexpr int UI_KEY_ACCELERATOR = 0;
constexpr int UI_KEY_MNEMONIC = 1;
constexpr int UI_KEY_DUPLICATE = 1;

/// Alt with the upper-cased character as key code.
int _ui_krn_mnemonic_key(int character);
/// The table that holds component's mnemonics: its menu when its parent is
/// a MenuBar or MenuPane, else the top of its popup chain, else its device.
DBHandle _ui_krn_mnemonic_owner(DBHandle component);
/// The entries of owner's table (pointers into the database, valid until it
/// changes) and their number; -1 when the owner holds no table.
int _ui_krn_key_entries(DBHandle owner, ui_key_entry*** entries);

/// Adds a mnemonic entry unless component has one for that key, marking an
/// other component's entry and the new one as duplicates; 0 or -1.
int _ui_krn_add_mnemonic(DBHandle component, int character);
/// Sets component's mnemonic entry to the character's key (marking others
/// that share it; the entry itself unmarked when new); 0 or -1.
int _ui_krn_set_mnemonic(DBHandle component, int character);
int _ui_krn_remove_mnemonic(DBHandle component, int character);
/// Sets component's accelerator entry in its device's table, reporting a
/// clash with another component's accelerator of a different command; 0 or
/// -1.
int _ui_krn_set_accelerator(DBHandle component, int key);
int _ui_krn_remove_accelerator(DBHandle component, int key);
/// Removes component's first entry of key and kind from owner's table; a
/// remaining lone duplicate loses its mark.
void _ui_krn_remove_key_entry(DBHandle owner, DBHandle component, int key, int kind);
/// Frees every entry of key's table and empties it; 0.
int _ui_krn_free_mnemonic_table(DBHandle key);

using ui_key_method = int (*)(DBHandle component, int key);
/// The mnemonic method of the component that handles key in component's
/// scope, and that component; pressing a shared mnemonic again moves on to
/// the next component that shares it. duplicate receives 1 when more than
/// one component shares it. Entries of deleted components are dropped.
ui_key_method find_mnemonic_method_dlg(DBHandle component, int key, DBHandle* out, int* duplicate);
/// The accelerator method that handles key: the desktop's table first, then
/// the device's (available components first).
ui_key_method find_accelerator_method(DBHandle component, int key, DBHandle* out);
/// 1 when a handler was found (its component in out), else 0.
int _ui_krn_find_mnemonic(DBHandle component, int key, DBHandle* out, int* duplicate);
int _ui_krn_find_accelerator(DBHandle component, int key, DBHandle* out);
/// A mnemonic press: 1 when the handler's method ran, 0 when none was found
/// or the press moved among duplicates, -1 when the method failed; out
/// receives the component reached.
int _ui_krn_mnemonic(DBHandle component, int key, DBHandle* out);
/// The class's mnemonic (call_accelerator) method's answer; -1 without it.
int _ui_krn_call_mnemonic(DBHandle component, int key);
int _ui_krn_call_accelerator(DBHandle container, DBHandle child, int key);
/// Offers key to the component's containers, innermost first: outside a
/// popup only the parent, inside one every container up to its top. 0 when
/// one consumed it, else the last answer (-1 without a parent).
int _ui_krn_nearest_accelerator(DBHandle component, int key);
/// The handler of an accelerator press called; 0, or -1 when none was
/// found or it failed.
int _ui_krn_accelerator(DBHandle component, int key);
