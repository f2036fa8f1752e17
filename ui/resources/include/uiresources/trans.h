// Translations of resource texts and the message-id display that shows,
// in place of a text, where it comes from. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "plat/types.h"
#include "uikernel/db.h"
#include "uiresources/restext.h"

/// Forms of the message-id display.
enum : int {
  UI_MSGID_OFF = 0,
  UI_MSGID_NAMED = 1,
  UI_MSGID_NUMERIC = 2,
};

/// The display form, decided on the first call: numeric in run mode 43,
/// else off; a non-empty UI_MSGID_DISPLAY option overrides it ("numeric"
/// exactly gives the numeric form, anything else the named form).
int _ui_trans_msgid_form();
/// 1 while either form is on.
int _ui_trans_msgid_display();
/// Forgets the decided form (the toolkit ends).
void _ui_trans_msgid_reset();

// ---- Translation tables -----------------------------------------------------
//
// A translation file (".txt") is a sequence of entries separated by blank
// lines, each three lines: a key line ("# {file} [number] component.Attr"),
// the source text and its translation. Backslash escapes: "\\" a
// backslash, "\n" a newline, "\t" a tab; any other stays as written.


struct ui_trans_file {
  std::string name;
  int number = 0;
  int count = 0;  // entries of the file, which follow those of the files before
};

struct ui_trans_entry {
  bool has_key = false;
  std::string key;
  int number = 0;
  std::string source;
  std::u16string translation;
  int used = 0;
};

struct ui_message_t {
  std::vector<ui_trans_file> files;
  std::vector<ui_trans_entry> entries;
};

/// Longest translation-file line, its newline included.
constexpr int UI_TRANS_LINE_MAX = 8191;

/// Replaces the current table by an empty one and reads name into it
/// (from dir/<language>/name.txt, or along the translation search without
/// dir); 0 or -1.
int _ui_trans_init(const char* name, const char* dir);
int _ui_trans_load(const char* name);
/// _ui_trans_init with the name part of the resource's path, then the
/// translation files of the context's includes.
int _ui_trans_load_resource(const ui_res_context* ctx, const char* resource_path);
/// Appends one file's entries to the current table; 0, or -1 when it was
/// not found or ended early (the entries read before stay).
int read_trans_file(const char* name, const char* dir);
/// For a language other than 0, replaces the current table by one of the
/// catalogue texts of numbers[i] for sources[i]; 0, or -1 when a source is
/// null or a message has no text (the others are still entered).
int _ui_trans_create_specific(const char* const* sources, const int* numbers, int count);
/// Ends the current table; 0, or -1 after a message when there was none.
int _ui_trans_close();
/// The current table, or null.
const ui_message_t* _ui_trans_table();

/// The translation of text under key (key may be null), or null when the
/// table has none. The result lives until the next call.
const WCHAR* _ui_trans_string(const char* key, const char* text);
/// As _ui_trans_string for a text of attribute id, with an information line
/// for a missing translation; a message-id attribute's "\r%08x" reference
/// gives the catalogue text instead.
const WCHAR* _ui_trans_attr_text(const char* key, const char* text, int id);
/// Translates a stored text in place: a message reference becomes the
/// message's text, any other text its translation under the key of
/// component's attribute id (element index of an array, -1 for a single
/// text; the element named by key's name array). 1 when replaced, else 0.
int _ui_trans_db_text(const char* component, int id, DBHandle key, int index, std::u16string* text);
/// The element name of index in component's current name array paired with
/// text array id; the index written as a number (after a message) without one.
std::string trans_get_array_item_name_for_compiled(DBHandle component, int id, int index);
/// Whether translations must come from translation locations
/// (UI_TRANSLATION_CHECK beginning with "t").
int _ui_trans_check_on();
/// "component.Attr", or "component.Attr.element" for an array element.
std::string trans_make_key(const char* component, int id, const char* element);
/// The name of element index of text array id among a component's parsed
/// settings: the same element of its name array, else the index written
/// as a number (after a message).
std::string trans_get_array_item_name(const std::vector<ui_res_attr_desc>& attrs, int id, int index);

// ---- Message-id display texts ------------------------------------------------

/// The identifier shown in place of text under key: "[file::key = 'text']"
/// in the named form, "[text #file:number]" in the numeric form, with the
/// text cleaned of "<...>" parts, mnemonic ampersands and a final "...".
std::string _ui_trans_create_display_text(const char* key, const char* text);
/// Puts "<name>" before the HelpText of key (adding it when missing); 0 or -1.
int _ui_trans_prefix_help(DBHandle key, const char* name);
