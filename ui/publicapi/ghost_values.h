// The values of ghost records: built whole before a record is written (so
// that a record that cannot be written leaves nothing behind), and read back
// into the argument words of the call they replay.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "plat/types.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"

namespace ghost {

/// One trail value: a scalar or a counted array of one element kind.
struct Value {
  int kind = 0;  // the trail's element kind, with the array bit for arrays
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
  std::vector<std::u16string> wides;
};
using Values = std::vector<Value>;

Value integer(int v);
Value real(double v);
/// A null text is written as empty.
Value text(const char* v);
Value wide(const WCHAR* v);

/// Writes one value through the trail's value writer; 0 or -1.
int put(const Value& value, int ending);

/// The narrow native form of a wide text.
std::string narrow_text(const WCHAR* text);

/// An attribute's value by its data type code, as a modification hands it
/// over (an int word, a double's address, a text, an array and its count).
/// False for a type that is not recorded (Void, unknown).
bool attr_value(int code, const void* value, int count, Values* out);

/// The arguments of a signature taken from a cursor; false when one cannot
/// be written (the record is then not written).
bool write_args(DBHandle component, const std::vector<int>& codes, ui_arg_cursor* args, Values* out);

/// The words of a replayed call and the storage they point into.
struct Words {
  std::vector<intptr_t> words;
  std::deque<std::string> texts;
  std::deque<std::u16string> wides;
  std::deque<std::vector<int>> ints;
  std::deque<std::vector<double>> reals;
  std::deque<std::vector<const char*>> text_lists;
  std::deque<std::vector<const WCHAR*>> wide_lists;
  std::deque<double> doubles;
  std::deque<std::vector<uint8_t>> pixels;
  std::deque<std::vector<uint8_t>> images;  // image descriptions and node types
};

/// Reads the arguments of a signature from a record's text; false when a
/// value is missing or out of range.
bool read_args(const std::vector<int>& codes, const WCHAR** cursor, Words* out);
/// Reads one attribute value by its data type into the words of a
/// modification (id excluded); false for Void, pointer-holding attributes
/// and values that do not read.
bool read_attr_value(int id, const WCHAR** cursor, Words* out);

/// Reads an int, a narrow text or a wide text; false when missing.
bool read_int(const WCHAR** cursor, int* out);
bool read_text(const WCHAR** cursor, std::string* out);

}  // namespace ghost
