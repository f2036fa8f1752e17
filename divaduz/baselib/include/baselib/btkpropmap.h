// Property maps: named fields that each hold one typed value (integers of
// several widths, a double, a boolean, a character, a pointer, text, or a
// nested map), converted to and from text one value at a time, written as
// one tagged text and read back, saved to a file, copied deeply and
// selected by a pattern map.
//
// A field is written in the tagged text as
//   <open> name ':' letter <close> value <open> '/' name <close>
// with the letters of the type table below; the value of a nested map is
// its own tagged text with the characters 0x05 and 0x06, whatever the outer
// characters are. Files hold the text with 0x05 and 0x06.
//
// Every operation is virtual, so that a derived map can restrict the names
// it accepts (IsValidName, GetType), how values are set and written
// (SetFromText, Format) and what a nested map is (NewMap); the logging
// configurations are such maps. Results are base-toolkit statuses; 261
// ("already exists") is success for the finding operations. Operations that
// take a status pointer and say so do nothing while it is already non-zero,
// so a caller can chain them with one status variable.
//
// New maps, fields and iterators come from the toolkit allocator. A map
// returned new (Clone, Select, NewMap, NewIterator) counts 0 uses: a holder
// raises it once, and one Release deletes an unheld one. Nested maps are
// held counted. Maps are not locked: callers serialise access.
#pragma once

#include <cstdint>

#include "baselib/btkobject.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"

/// Value types of a field (32-bit codes).
enum BtkTypeT : int32_t {
  BTK_TYPE_BYTE = 0,          // signed 8-bit integer, "B", "%hhi"
  BTK_TYPE_SHORT = 2,         // signed 16-bit integer, "S", "%hi"
  BTK_TYPE_INT = 14,          // signed 32-bit integer, "i", "%d"
  BTK_TYPE_LONG64 = 16,       // signed 64-bit integer, "l", "%I64d"
  BTK_TYPE_DOUBLE = 19,       // "f", written "%.17e", read "%lf"
  BTK_TYPE_BOOL = 21,         // "b", written "t" or "f", read as a boolean word
  BTK_TYPE_POINTER = 22,      // "p", "%p"
  BTK_TYPE_ULONG64 = 23,      // the second 64-bit integer kind, "u", "%I64d"
  BTK_TYPE_CHAR = 26,         // "c", the character itself, read "%c"
  BTK_TYPE_STRING = 31,       // "s", an owned btkString
  BTK_TYPE_PROPERTIES = -2,   // "g", a counted nested btkProperties
  BTK_TYPE_PENDING = -3,      // while a field is read from tagged text
};

/// Statuses of the property maps beside the common ones (35 empty name or
/// missing out place, 34 refused name, 43 absent, 40 other type, 39 text
/// conversion of a nested map, 112 no memory, 225 a value that cannot be
/// written as text).
constexpr int BTK_PROP_EXISTS = 261;        // the field or map exists already: success
constexpr int BTK_PROP_BAD_TEXT = 432;      // malformed tagged text
constexpr int BTK_PROP_BAD_BOOL = 433;
constexpr int BTK_PROP_BAD_CHAR = 434;
constexpr int BTK_PROP_BAD_INT = 435;
constexpr int BTK_PROP_BAD_LONG64 = 436;
constexpr int BTK_PROP_BAD_DOUBLE = 437;
constexpr int BTK_PROP_BAD_POINTER = 438;   // also the second 64-bit kind
constexpr int BTK_PROP_BAD_VALUE = 439;     // an empty value (logging configurations)
constexpr int BTK_PROP_BAD_BYTE = 440;
constexpr int BTK_PROP_BAD_SHORT = 441;

/// The separators of nested maps and of files.
constexpr char BTK_PROP_OPEN = '\x05';
constexpr char BTK_PROP_CLOSE = '\x06';

/// Reads a boolean word: "Y", "YES", "T", "TRUE" and "N", "NO", "F", "FALSE"
/// in any letter case. False when the text is none of them.
bool btk_prop_bool_word(const char* text, bool* value);
/// The letter of a type in the tagged text; 0 for types without one.
char btk_prop_type_letter(int32_t type);

class btkProperties;
class btkPropertyMap;

/// An iterator over the fields of a property set.
class btkPropIter : public virtual btkObject, public virtual btkIterator {};

/// The interface of a property set.
class btkProperties : public virtual btkObject {
 public:
  /// One field.
  class PropField {
   public:
    virtual ~PropField() = default;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
  };

  /// The nested map of that name; created through NewMap when absent. 261
  /// when it existed, 40 when the name holds another type; nothing on a
  /// non-zero incoming status.
  virtual btkPropertyMap* GetOrCreateMap(const char* name, int* status) = 0;
  /// The nested map of that name: none with 43 when absent, 40 for another type.
  virtual btkPropertyMap* GetMap(const char* name, int* status) = 0;
  /// A nested field holding props (counted up); it is no map view.
  virtual int SetProperties(const char* name, btkProperties* props) = 0;
  /// None; the status becomes 0.
  virtual btkProperties* GetParentMap(int* status) = 0;
  /// A new iterator over the fields in name order.
  virtual btkPropIter* NewIterator() = 0;
  /// Every name in the base class.
  virtual bool IsValidName(const char* name) = 0;
  /// 35 empty name or no out place, 34 refused name, 43 absent, else 0.
  virtual int GetType(const char* name, int32_t* type) = 0;
  virtual int Count() = 0;
  /// The value as text: 35, 34, 43, 39 for a nested map, 225 for a field
  /// without a value.
  virtual int Format(const char* name, btkString* out) = 0;
  /// Sets a field from text, creating it with DefaultType when absent.
  virtual int SetFromText(const char* name, const char* text) = 0;
  /// The whole map as tagged text with the given characters.
  virtual int ToText(btkString* out, char open, char close) = 0;
  /// Replaces the contents by the tagged text; the map is empty after a failure.
  virtual int FromText(const char* text, char open, char close) = 0;
  /// Destroys every field.
  virtual void Clear() = 0;
};

class btkPropertyMap : public btkProperties {
 public:
  /// The flag that keeps a field out of copies and out of the tagged text.
  static constexpr uint32_t kNoCopy = 2;

  class MapPropField : public PropField {
   public:
    MapPropField(const char* name, int32_t type);
    ~MapPropField() override;
    MapPropField(const MapPropField&) = delete;
    MapPropField& operator=(const MapPropField&) = delete;

    /// Frees text, releases a nested value; the value becomes 0.
    void ClearValue();

    btkString name;
    int32_t type;
    uint32_t flags = 0;
    union {
      int64_t i;              // every integer kind, the boolean and the character
      double d;
      void* p;
      btkString* text;        // owned
      btkProperties* props;   // counted
    } value{};
    btkPropertyMap* map = nullptr;  // the nested value when it is a btkPropertyMap
  };

  /// The field map: sorted by name (byte order), owning its fields.
  class PropMap : public btkMap<const char*, MapPropField*> {
   public:
    PropMap() : btkMap<const char*, MapPropField*>(btk_cmp_string) {}
    ~PropMap() override;
    PropMap(const PropMap&) = delete;
    PropMap& operator=(const PropMap&) = delete;
    /// Destroys the fields of the entries removed.
    bool Remove(int index, int n) override;
    void DestroyElements() override;
    using btkMap<const char*, MapPropField*>::Insert;
  };

  /// Visits the fields in name order; removing the current one keeps Next
  /// on the following field.
  class Iter : public btkPropIter, public PropMap::Iter {
   public:
    explicit Iter(PropMap* fields) : PropMap::Iter(fields) {}
    /// The current field.
    MapPropField* Field() { return AtEnd() ? nullptr : Value(); }
  };

  btkPropertyMap() = default;
  ~btkPropertyMap() override;
  btkPropertyMap(const btkPropertyMap&) = delete;
  btkPropertyMap& operator=(const btkPropertyMap&) = delete;

  // ---- btkProperties --------------------------------------------------------
  btkPropertyMap* GetOrCreateMap(const char* name, int* status) override;
  btkPropertyMap* GetMap(const char* name, int* status) override;
  int SetProperties(const char* name, btkProperties* props) override;
  btkProperties* GetParentMap(int* status) override;
  btkPropIter* NewIterator() override;
  bool IsValidName(const char* name) override;
  int GetType(const char* name, int32_t* type) override;
  int Count() override;
  int Format(const char* name, btkString* out) override;
  int SetFromText(const char* name, const char* text) override;
  int ToText(btkString* out, char open, char close) override;
  int FromText(const char* text, char open, char close) override;
  void Clear() override;

  // ---- the map's own operations ---------------------------------------------
  /// The field of that name: 261 when it exists with that type, 40 when it
  /// exists with another (the field is still returned), else a new field
  /// (status 0, or 112). 35 empty name, 34 refused name; nothing on a
  /// non-zero incoming status.
  virtual MapPropField* FindOrCreate(const char* name, int32_t type, int* status);
  /// The field of that name and type: 43 absent, 40 other type, 35, 34;
  /// nothing on a non-zero incoming status.
  virtual MapPropField* FindTyped(const char* name, int32_t type, int* status);
  /// A new empty map to nest under that name (112 without memory).
  virtual btkPropertyMap* NewMap(const char* name, int* status);
  /// A new field (value 0, flags 0) at its sorted place, in place of a field
  /// of the same name; 112 without memory.
  virtual MapPropField* CreateField(const char* name, int32_t type, int* status);
  /// The field of that name, or none with 43.
  virtual MapPropField* FindField(const char* name, int* status);
  /// 43 when absent; else destroys the field and returns 0.
  virtual int Remove(const char* name);
  /// A new plain map with copies of every field not flagged kNoCopy;
  /// nested maps are cloned deeply. Null without memory.
  btkPropertyMap* Clone() override;
  /// The type SetFromText gives a new field: text for every name here.
  virtual int32_t DefaultType(const char* name);
  /// A nested field holding map as value and map view (counted up); an
  /// existing nested field of that name takes it. 40 for another type.
  virtual int SetMap(const char* name, btkPropertyMap* map);
  /// A new map of copies of the nested maps that match pattern, under their
  /// names; null when none matches.
  virtual btkPropertyMap* Select(btkPropertyMap* pattern);
  /// Writes the tagged text (0x05, 0x06) into the file, created or emptied.
  /// 0; 241 when the file cannot be opened, 225 when writing fails, or the
  /// status of a text that cannot be made (the file is then not touched).
  virtual int SaveToFile(const char* path);
  /// Reads the file written by SaveToFile. 0; 43 for a missing file, 192
  /// when it cannot be read, or the status of the text (the map then empty).
  virtual int LoadFromFile(const char* path);

  /// SetFromText of the line's first word with the rest of the line (from
  /// the second word to the end of the last); 35 for an empty line.
  int SetFromLine(const char* line, const char* separators);
  bool HasField(const char* name);
  /// 35 for an empty name, else Remove.
  int RemoveField(const char* name);

  PropMap& Fields() { return fields_; }

 protected:
  /// Converts text into the field's value by its type; the old value stays
  /// on failure. 0 or the type's status.
  int StoreText(MapPropField* field, const char* text);
  /// The field's value as text: 0, 39 for a nested map, 225 without a value.
  static int ValueText(const MapPropField* field, btkString* out);
  /// A copy of the field for a clone; null without memory.
  static MapPropField* CopyField(const MapPropField* field);
  /// Whether the candidate matches the pattern.
  static bool Matches(btkPropertyMap* candidate, btkPropertyMap* pattern);

 private:
  PropMap fields_;
};
