// Property maps: fields, lookups, values from and to text, copies and
// pattern selection. The tagged text form and files are in btkpropmap_text.cpp.
#include <new>

#include "baselib/btkpropmap.h"
#include "btkpropmap_internal.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/scan.h"

namespace {

bool empty_name(const char* name) { return name == nullptr || name[0] == '\0'; }

// An owned copy of text from the toolkit allocator; null without memory.
btkString* new_text(const char* text) {
  void* block = btk_alloc(sizeof(btkString));
  if (block == nullptr) return nullptr;
  return ::new (block) btkString(text);
}

void delete_text(btkString* text) {
  if (text == nullptr) return;
  text->~btkString();
  btk_free(text);
}

// 35 for an empty name, 34 for one the map refuses, else 0.
int name_status(btkProperties* map, const char* name) {
  if (empty_name(name)) return BTK_E_INVALID_ARG;
  return map->IsValidName(name) ? BTK_E_OK : BTK_E_UNSUPPORTED;
}

// For the lookups that take a status: nothing is done on a non-zero
// incoming status, and a bad name leaves its status behind.
bool name_ready(btkProperties* map, const char* name, int* status) {
  if (*status != BTK_E_OK) return false;
  *status = name_status(map, name);
  return *status == BTK_E_OK;
}

int scan_status(int32_t type) {
  switch (type) {
    case BTK_TYPE_BYTE: return BTK_PROP_BAD_BYTE;
    case BTK_TYPE_SHORT: return BTK_PROP_BAD_SHORT;
    case BTK_TYPE_INT: return BTK_PROP_BAD_INT;
    case BTK_TYPE_LONG64: return BTK_PROP_BAD_LONG64;
    case BTK_TYPE_DOUBLE: return BTK_PROP_BAD_DOUBLE;
    case BTK_TYPE_BOOL: return BTK_PROP_BAD_BOOL;
    case BTK_TYPE_POINTER:
    case BTK_TYPE_ULONG64: return BTK_PROP_BAD_POINTER;
    case BTK_TYPE_CHAR: return BTK_PROP_BAD_CHAR;
    default: return BTK_E_OK;
  }
}

// Scans one value of type T with the format into *out; the type's status
// when the text does not hold one, and *out untouched.
template <typename T, typename Out>
int scan_value(const char* text, const char* format, int32_t type, Out* out) {
  T v{};
  if (btk_sscanf(text, format, &v) != 1) return scan_status(type);
  *out = v;
  return BTK_E_OK;
}

}  // namespace

bool btk_prop_bool_word(const char* text, bool* value) {
  if (text == nullptr) return false;
  btkString upper = btkString(text).Uppered();
  static const char* const kTrue[] = {"Y", "YES", "T", "TRUE"};
  static const char* const kFalse[] = {"N", "NO", "F", "FALSE"};
  for (const char* word : kTrue) {
    if (upper == word) {
      if (value != nullptr) *value = true;
      return true;
    }
  }
  for (const char* word : kFalse) {
    if (upper == word) {
      if (value != nullptr) *value = false;
      return true;
    }
  }
  return false;
}

char btk_prop_type_letter(int32_t type) {
  switch (type) {
    case BTK_TYPE_BYTE: return 'B';
    case BTK_TYPE_SHORT: return 'S';
    case BTK_TYPE_INT: return 'i';
    case BTK_TYPE_LONG64: return 'l';
    case BTK_TYPE_DOUBLE: return 'f';
    case BTK_TYPE_BOOL: return 'b';
    case BTK_TYPE_POINTER: return 'p';
    case BTK_TYPE_ULONG64: return 'u';
    case BTK_TYPE_CHAR: return 'c';
    case BTK_TYPE_STRING: return 's';
    case BTK_TYPE_PROPERTIES: return 'g';
    default: return 0;
  }
}

int32_t btk_prop_letter_type(char letter) {
  switch (letter) {
    case 'B': return BTK_TYPE_BYTE;
    case 'S': return BTK_TYPE_SHORT;
    case 'i': return BTK_TYPE_INT;
    case 'l': return BTK_TYPE_LONG64;
    case 'f': return BTK_TYPE_DOUBLE;
    case 'b': return BTK_TYPE_BOOL;
    case 'p': return BTK_TYPE_POINTER;
    case 'u': return BTK_TYPE_ULONG64;
    case 'c': return BTK_TYPE_CHAR;
    case 's': return BTK_TYPE_STRING;
    case 'g': return BTK_TYPE_PROPERTIES;
    default: return BTK_TYPE_PENDING;
  }
}

// ---- fields and the field map -----------------------------------------------

void* btkProperties::PropField::operator new(size_t size) noexcept { return btk_alloc(size); }

void btkProperties::PropField::operator delete(void* block) { btk_free(block); }

btkPropertyMap::MapPropField::MapPropField(const char* field_name, int32_t field_type)
    : name(field_name), type(field_type) {}

btkPropertyMap::MapPropField::~MapPropField() { ClearValue(); }

void btkPropertyMap::MapPropField::ClearValue() {
  if (type == BTK_TYPE_STRING) {
    delete_text(value.text);
  } else if (type == BTK_TYPE_PROPERTIES && value.props != nullptr) {
    value.props->Release();
  }
  value.i = 0;
  map = nullptr;
}

btkPropertyMap::PropMap::~PropMap() {
  for (int i = 0; i < Count(); ++i) delete ValueAt(i);
}

bool btkPropertyMap::PropMap::Remove(int index, int n) {
  if (index < 0 || n < 0 || index > Count() - n) return btkMap::Remove(index, n);
  // Unlinked first: a field's destruction may release a nested map that
  // reaches back into this one.
  MapPropField* doomed[16];
  MapPropField** list = n <= 16 ? doomed : static_cast<MapPropField**>(btk_alloc(sizeof(MapPropField*) * n));
  if (list == nullptr) return false;
  for (int i = 0; i < n; ++i) list[i] = ValueAt(index + i);
  bool removed = btkMap::Remove(index, n);
  if (removed) {
    for (int i = 0; i < n; ++i) delete list[i];
  }
  if (list != doomed) btk_free(list);
  return removed;
}

void btkPropertyMap::PropMap::DestroyElements() {
  for (int i = 0; i < Count(); ++i) {
    delete ValueAt(i);
    ValueAt(i) = nullptr;
  }
  btkMap::DestroyElements();
}

// ---- the map ----------------------------------------------------------------

btkPropertyMap::~btkPropertyMap() = default;

btkPropertyMap* btkPropertyMap::GetOrCreateMap(const char* name, int* status) {
  int local = 0;
  int* st = status != nullptr ? status : &local;
  if (!name_ready(this, name, st)) return nullptr;
  int found = 0;
  MapPropField* field = FindField(name, &found);
  if (field != nullptr) {
    if (field->type != BTK_TYPE_PROPERTIES) {
      *st = BTK_E_TYPE_MISMATCH;
      return nullptr;
    }
    *st = BTK_PROP_EXISTS;
    return field->map;
  }
  field = CreateField(name, BTK_TYPE_PROPERTIES, st);
  if (field == nullptr) return nullptr;
  btkPropertyMap* map = NewMap(name, st);
  if (map == nullptr) {
    if (*st == BTK_E_OK) *st = BTK_E_NO_MEMORY;
    Remove(name);
    return nullptr;
  }
  map->AddRef();
  field->value.props = map;
  field->map = map;
  return map;
}

btkPropertyMap* btkPropertyMap::GetMap(const char* name, int* status) {
  MapPropField* field = FindTyped(name, BTK_TYPE_PROPERTIES, status);
  return field != nullptr ? field->map : nullptr;
}

int btkPropertyMap::SetProperties(const char* name, btkProperties* props) {
  if (props == nullptr) return BTK_E_INVALID_ARG;
  int status = name_status(this, name);
  if (status != BTK_E_OK) return status;
  MapPropField* field = CreateField(name, BTK_TYPE_PROPERTIES, &status);
  if (field == nullptr) return status;
  props->AddRef();
  field->value.props = props;
  return BTK_E_OK;
}

btkProperties* btkPropertyMap::GetParentMap(int* status) {
  if (status != nullptr) *status = BTK_E_OK;
  return nullptr;
}

btkPropIter* btkPropertyMap::NewIterator() { return new Iter(&fields_); }

bool btkPropertyMap::IsValidName(const char*) { return true; }

int btkPropertyMap::GetType(const char* name, int32_t* type) {
  if (type == nullptr) return BTK_E_INVALID_ARG;
  int status = name_status(this, name);
  if (status != BTK_E_OK) return status;
  MapPropField* field = FindField(name, &status);
  if (field == nullptr) return BTK_E_NOT_FOUND;
  *type = field->type;
  return BTK_E_OK;
}

int btkPropertyMap::Count() { return fields_.Count(); }

int btkPropertyMap::Format(const char* name, btkString* out) {
  int status = name_status(this, name);
  if (status != BTK_E_OK) return status;
  if (out == nullptr) return BTK_E_INVALID_ARG;
  MapPropField* field = FindField(name, &status);
  if (field == nullptr) return BTK_E_NOT_FOUND;
  return ValueText(field, out);
}

int btkPropertyMap::SetFromText(const char* name, const char* text) {
  int status = name_status(this, name);
  if (status != BTK_E_OK) return status;
  MapPropField* field = FindField(name, &status);
  bool created = false;
  if (field == nullptr) {
    int32_t type = DefaultType(name);
    if (type == BTK_TYPE_PROPERTIES) return BTK_E_WRONG_TYPE;
    status = 0;
    field = CreateField(name, type, &status);
    if (field == nullptr) return status;
    created = true;
  }
  if (field->type == BTK_TYPE_PROPERTIES) return BTK_E_WRONG_TYPE;
  status = StoreText(field, text != nullptr ? text : "");
  if (status != BTK_E_OK) {
    if (created) Remove(name);
    return status;
  }
  return BTK_E_OK;
}

void btkPropertyMap::Clear() { fields_.Clear(); }

btkPropertyMap::MapPropField* btkPropertyMap::FindOrCreate(const char* name, int32_t type, int* status) {
  int local = 0;
  int* st = status != nullptr ? status : &local;
  if (!name_ready(this, name, st)) return nullptr;
  int found = 0;
  MapPropField* field = FindField(name, &found);
  if (field != nullptr) {
    *st = field->type == type ? BTK_PROP_EXISTS : BTK_E_TYPE_MISMATCH;
    return field;
  }
  return CreateField(name, type, st);
}

btkPropertyMap::MapPropField* btkPropertyMap::FindTyped(const char* name, int32_t type, int* status) {
  int local = 0;
  int* st = status != nullptr ? status : &local;
  if (!name_ready(this, name, st)) return nullptr;
  MapPropField* field = FindField(name, st);
  if (field == nullptr) return nullptr;
  if (field->type != type) {
    *st = BTK_E_TYPE_MISMATCH;
    return nullptr;
  }
  return field;
}

btkPropertyMap* btkPropertyMap::NewMap(const char*, int* status) {
  btkPropertyMap* map = new btkPropertyMap;
  if (map == nullptr && status != nullptr) *status = BTK_E_NO_MEMORY;
  return map;
}

btkPropertyMap::MapPropField* btkPropertyMap::CreateField(const char* name, int32_t type, int* status) {
  MapPropField* field = new MapPropField(name != nullptr ? name : "", type);
  if (field == nullptr) {
    if (status != nullptr) *status = BTK_E_NO_MEMORY;
    return nullptr;
  }
  int index = 0;
  const char* key = field->name.Text();
  if (fields_.Find(&key, fields_.Comparator(), &index)) fields_.Remove(index, 1);
  btkMapEntry<const char*, MapPropField*> entry{key, field};
  if (!fields_.btkXArrayImpl::Insert(index, &entry, 1)) {
    delete field;
    if (status != nullptr) *status = BTK_E_NO_MEMORY;
    return nullptr;
  }
  return field;
}

btkPropertyMap::MapPropField* btkPropertyMap::FindField(const char* name, int* status) {
  int index = 0;
  if (name != nullptr && fields_.Find(&name, fields_.Comparator(), &index)) return fields_.ValueAt(index);
  if (status != nullptr) *status = BTK_E_NOT_FOUND;
  return nullptr;
}

int btkPropertyMap::Remove(const char* name) {
  if (name == nullptr || !fields_.RemoveKey(name)) return BTK_E_NOT_FOUND;
  return BTK_E_OK;
}

btkPropertyMap* btkPropertyMap::Clone() {
  btkPropertyMap* copy = new btkPropertyMap;
  if (copy == nullptr) return nullptr;
  for (int i = 0; i < fields_.Count(); ++i) {
    const MapPropField* field = fields_.ValueAt(i);
    if ((field->flags & kNoCopy) != 0) continue;
    MapPropField* twin = CopyField(field);
    btkMapEntry<const char*, MapPropField*> entry{twin != nullptr ? twin->name.Text() : nullptr, twin};
    if (twin == nullptr || !copy->fields_.btkXArrayImpl::Append(&entry)) {
      delete twin;
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

int32_t btkPropertyMap::DefaultType(const char*) { return BTK_TYPE_STRING; }

int btkPropertyMap::SetMap(const char* name, btkPropertyMap* map) {
  if (map == nullptr) return BTK_E_INVALID_ARG;
  int status = 0;
  MapPropField* field = FindOrCreate(name, BTK_TYPE_PROPERTIES, &status);
  if (field == nullptr) return status;
  if (status == BTK_E_TYPE_MISMATCH) return status;
  map->AddRef();
  field->ClearValue();
  field->value.props = map;
  field->map = map;
  return BTK_E_OK;
}

btkPropertyMap* btkPropertyMap::Select(btkPropertyMap* pattern) {
  if (pattern == nullptr) return nullptr;
  btkPropertyMap* result = nullptr;
  for (int i = 0; i < fields_.Count(); ++i) {
    MapPropField* field = fields_.ValueAt(i);
    if (field->type != BTK_TYPE_PROPERTIES || field->map == nullptr) continue;
    if (!Matches(field->map, pattern)) continue;
    btkPropertyMap* copy = field->map->Clone();
    if (copy == nullptr) continue;
    if (result == nullptr) result = new btkPropertyMap;
    if (result == nullptr || result->SetMap(field->name.Text(), copy) != BTK_E_OK) {
      delete copy;
      continue;
    }
  }
  return result;
}

int btkPropertyMap::SetFromLine(const char* line, const char* separators) {
  btkString text(line);
  if (text.IsEmpty()) return BTK_E_INVALID_ARG;
  const char* seps = separators != nullptr ? separators : " \t";
  btkString key, rest;
  text.Extract(key, 0, seps, 0);
  text.ExtractRange(rest, 1, -1, seps, 0);
  return SetFromText(key.Text(), rest.Text());
}

bool btkPropertyMap::HasField(const char* name) {
  if (empty_name(name)) return false;
  int status = 0;
  return FindField(name, &status) != nullptr;
}

int btkPropertyMap::RemoveField(const char* name) {
  if (empty_name(name)) return BTK_E_INVALID_ARG;
  return Remove(name);
}

// ---- values -----------------------------------------------------------------

int btkPropertyMap::StoreText(MapPropField* field, const char* text) {
  switch (field->type) {
    case BTK_TYPE_BYTE:
      return scan_value<signed char>(text, "%hhi", field->type, &field->value.i);
    case BTK_TYPE_SHORT:
      return scan_value<short>(text, "%hi", field->type, &field->value.i);
    case BTK_TYPE_INT:
      return scan_value<int>(text, "%d", field->type, &field->value.i);
    case BTK_TYPE_LONG64:
    case BTK_TYPE_ULONG64:
      return scan_value<long long>(text, "%I64d", field->type, &field->value.i);
    case BTK_TYPE_DOUBLE:
      return scan_value<double>(text, "%lf", field->type, &field->value.d);
    case BTK_TYPE_BOOL: {
      bool v = false;
      if (!btk_prop_bool_word(text, &v)) return scan_status(field->type);
      field->value.i = v ? 1 : 0;
      return BTK_E_OK;
    }
    case BTK_TYPE_POINTER:
      return scan_value<void*>(text, "%p", field->type, &field->value.p);
    case BTK_TYPE_CHAR:
      return scan_value<char>(text, "%c", field->type, &field->value.i);
    case BTK_TYPE_STRING:
      if (field->value.text != nullptr) {
        field->value.text->Assign(text);
      } else {
        field->value.text = new_text(text);
        if (field->value.text == nullptr) return BTK_E_NO_MEMORY;
      }
      return BTK_E_OK;
    case BTK_TYPE_PROPERTIES:
      return BTK_E_WRONG_TYPE;
    default:
      // A field still being read, or of a type outside the table.
      return BTK_E_OK;
  }
}

int btkPropertyMap::ValueText(const MapPropField* field, btkString* out) {
  char buffer[64];
  switch (field->type) {
    case BTK_TYPE_BYTE:
      btk_snprintf(buffer, sizeof buffer, "%hhi", static_cast<int>(static_cast<signed char>(field->value.i)));
      break;
    case BTK_TYPE_SHORT:
      btk_snprintf(buffer, sizeof buffer, "%hi", static_cast<int>(static_cast<short>(field->value.i)));
      break;
    case BTK_TYPE_INT:
      btk_snprintf(buffer, sizeof buffer, "%d", static_cast<int>(field->value.i));
      break;
    case BTK_TYPE_LONG64:
    case BTK_TYPE_ULONG64:
      btk_snprintf(buffer, sizeof buffer, "%I64d", static_cast<long long>(field->value.i));
      break;
    case BTK_TYPE_DOUBLE:
      btk_snprintf(buffer, sizeof buffer, "%.17e", field->value.d);
      break;
    case BTK_TYPE_BOOL:
      *out = field->value.i != 0 ? "t" : "f";
      return BTK_E_OK;
    case BTK_TYPE_POINTER:
      btk_snprintf(buffer, sizeof buffer, "%p", field->value.p);
      break;
    case BTK_TYPE_CHAR:
      buffer[0] = static_cast<char>(field->value.i);
      buffer[1] = '\0';
      break;
    case BTK_TYPE_STRING:
      *out = field->value.text != nullptr ? field->value.text->Text() : "";
      return BTK_E_OK;
    case BTK_TYPE_PROPERTIES:
      return BTK_E_WRONG_TYPE;
    default:
      return BTK_E_IO_FAILURE;
  }
  *out = buffer;
  return BTK_E_OK;
}

btkPropertyMap::MapPropField* btkPropertyMap::CopyField(const MapPropField* field) {
  MapPropField* twin = new MapPropField(field->name.Text(), field->type);
  if (twin == nullptr) return nullptr;
  twin->flags = field->flags;
  if (field->type == BTK_TYPE_STRING) {
    if (field->value.text != nullptr) {
      twin->value.text = new_text(field->value.text->Text());
      // A copy that cannot be made leaves an empty pointer field.
      if (twin->value.text == nullptr) twin->type = BTK_TYPE_POINTER;
    }
  } else if (field->type == BTK_TYPE_PROPERTIES) {
    btkObject* clone = field->value.props != nullptr ? field->value.props->Clone() : nullptr;
    auto* map = dynamic_cast<btkPropertyMap*>(clone);
    if (map != nullptr) {
      map->AddRef();
      twin->value.props = map;
      twin->map = map;
    } else {
      if (clone != nullptr) delete clone;
      twin->type = BTK_TYPE_POINTER;
      twin->value.i = 0;
    }
  } else {
    twin->value = field->value;
  }
  return twin;
}

bool btkPropertyMap::Matches(btkPropertyMap* candidate, btkPropertyMap* pattern) {
  PropMap& fields = pattern->Fields();
  for (int i = 0; i < fields.Count(); ++i) {
    MapPropField* want = fields.ValueAt(i);
    const char* name = want->name.Text();
    int status = 0;
    MapPropField* have = candidate->FindField(name, &status);
    if (want->type == BTK_TYPE_PROPERTIES) {
      if (want->map == nullptr) continue;
      if (have == nullptr || have->type != BTK_TYPE_PROPERTIES || have->map == nullptr) return false;
      if (!Matches(have->map, want->map)) return false;
      continue;
    }
    btkString glob;
    if (pattern->Format(name, &glob) != BTK_E_OK) continue;
    if (have == nullptr) continue;
    btkString text;
    if (candidate->Format(name, &text) != BTK_E_OK) return false;
    if (!text.Matches(glob.Text())) return false;
  }
  return true;
}
