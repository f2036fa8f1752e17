// Registry access: registries, keys and the node over a Win32 registry
// handle. Every registry call goes through the run time's wrapper table.
#include <cstring>

#include "baselib/btkregistry.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr int kBadArgument = BTK_E_INVALID_ARG;
constexpr int kNotOpen = BTK_E_INVALID_STATE;

DWORD to_win32_type(int type) {
  switch (type) {
    case BTK_REG_TEXT:
      return REG_SZ;
    case BTK_REG_NUMBER:
      return REG_DWORD;
    case BTK_REG_BYTES:
      return REG_BINARY;
    default:
      return static_cast<DWORD>(type);
  }
}

int from_win32_type(DWORD type) {
  switch (type) {
    case REG_SZ:
      return BTK_REG_TEXT;
    case REG_DWORD:
      return BTK_REG_NUMBER;
    case REG_BINARY:
      return BTK_REG_BYTES;
    default:
      return BTK_REG_OTHER;
  }
}

bool has_line_end(const char* text) { return text != nullptr && std::strpbrk(text, "\n\r") != nullptr; }

// Levels are joined by backslashes; nothing else that names a file or a
// pattern is allowed, and the path is relative to its parent.
bool path_ok(const char* path) { return path[0] != '\\' && std::strpbrk(path, "/:*?[]\n\r") == nullptr; }

// An owned copy of length bytes (none for an empty or absent value); *got
// is the length kept, 0 when the copy could not be made.
uint8_t* copy_bytes(const void* bytes, uint32_t length, uint32_t* got) {
  *got = 0;
  if (length == 0 || bytes == nullptr) return nullptr;
  auto* copy = static_cast<uint8_t*>(btk_alloc(length));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes, length);
  *got = length;
  return copy;
}

// The counts and longest lengths of a key; null for what is not wanted.
LONG query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values, DWORD* longest_name,
                DWORD* longest_data) {
  return btk_RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, subkeys, longest_subkey, nullptr, values, longest_name,
                              longest_data, nullptr, nullptr);
}

// A node over a freshly opened key; the key is closed when there is no
// memory for the node.
btkRegistryMSNode* new_node(HKEY key) {
  auto* node = new btkRegistryMSNode(key);
  if (node == nullptr) btk_RegCloseKey(key);
  return node;
}

}  // namespace

// ---- btkRegistryData --------------------------------------------------------

btkRegistryData::btkRegistryData(int type_code, const void* bytes, uint32_t length)
    : type(static_cast<uint8_t>(type_code)) {
  data = copy_bytes(bytes, length, &size);
}

btkRegistryData::btkRegistryData(const btkRegistryData& other) : btkRegistryData(other.type, other.data, other.size) {}

btkRegistryData& btkRegistryData::operator=(const btkRegistryData& other) {
  if (this == &other) return *this;
  uint32_t length = 0;
  uint8_t* copy = copy_bytes(other.data, other.size, &length);
  btk_free(data);
  data = copy;
  size = length;
  type = other.type;
  return *this;
}

btkRegistryData::~btkRegistryData() { btk_free(data); }

void* btkRegistryNodeMap::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkRegistryNodeMap::operator delete(void* block) { btk_free(block); }
void* btkRegistryDataMap::operator new(size_t size) noexcept { return btk_alloc(size); }
void btkRegistryDataMap::operator delete(void* block) { btk_free(block); }

// ---- btkRegistryMSNode ------------------------------------------------------

btkRegistryMSNode::~btkRegistryMSNode() {
  if (handle_ != nullptr) btk_RegCloseKey(handle_);
}

bool btkRegistryMSNode::Result(LONG error, int not_found) {
  error_ = error;
  if (error == ERROR_SUCCESS) return true;
  SetStatus(not_found != 0 && error == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? not_found : BTK_REG_E_FAILED);
  return false;
}

btkRegistryNode* btkRegistryMSNode::OpenSubKey(const char* name, bool read_only) {
  HKEY key = nullptr;
  if (!Result(btk_RegOpenKeyExA(handle_, name, 0, read_only ? KEY_READ : KEY_ALL_ACCESS, &key), BTK_REG_E_NO_KEY))
    return nullptr;
  auto* node = new_node(key);
  if (node == nullptr) SetStatus(BTK_REG_E_FAILED);
  return node;
}

btkRegistryNode* btkRegistryMSNode::CreateSubKey(const char* name) {
  HKEY key = nullptr;
  char empty_class[1] = {0};
  if (!Result(btk_RegCreateKeyExA(handle_, name, 0, empty_class, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
              0))
    return nullptr;
  auto* node = new_node(key);
  if (node == nullptr) SetStatus(BTK_REG_E_FAILED);
  return node;
}

bool btkRegistryMSNode::DeleteSubKey(const char* name) { return Result(btk_RegDeleteKeyA(handle_, name), 0); }

bool btkRegistryMSNode::CloseNode() {
  LONG rc = btk_RegCloseKey(handle_);
  handle_ = nullptr;
  return Result(rc, 0);
}

bool btkRegistryMSNode::SetValueData(const char* name, const void* data, uint32_t size, int type) {
  return Result(btk_RegSetValueExA(handle_, name, 0, to_win32_type(type), static_cast<const BYTE*>(data), size), 0);
}

bool btkRegistryMSNode::GetValueInfo(const char* name, uint32_t* size, int* type) {
  DWORD win_type = 0;
  DWORD bytes = 0;
  LONG rc = btk_RegQueryValueExA(handle_, name, nullptr, &win_type, nullptr, &bytes);
  if (rc == static_cast<LONG>(ERROR_MORE_DATA)) rc = ERROR_SUCCESS;
  if (!Result(rc, BTK_REG_E_NO_VALUE)) return false;
  if (size != nullptr) *size = bytes;
  if (type != nullptr) *type = from_win32_type(win_type);
  return true;
}

bool btkRegistryMSNode::GetValueData(const char* name, uint8_t** data, uint32_t* size, int* type) {
  if (data != nullptr) *data = nullptr;
  for (;;) {
    uint32_t expected = 0;
    if (!GetValueInfo(name, &expected, nullptr)) return false;
    // One spare byte keeps an empty value from asking for no buffer at all.
    auto* buffer = static_cast<uint8_t*>(btk_alloc(expected + 1));
    if (buffer == nullptr) {
      SetStatus(BTK_REG_E_FAILED);
      return false;
    }
    DWORD win_type = 0;
    DWORD got = expected;
    LONG rc = btk_RegQueryValueExA(handle_, name, nullptr, &win_type, buffer, &got);
    if (rc == static_cast<LONG>(ERROR_MORE_DATA) || (rc == ERROR_SUCCESS && got != expected)) {
      // The value changed between the two questions: ask again.
      btk_free(buffer);
      continue;
    }
    if (!Result(rc, BTK_REG_E_NO_VALUE)) {
      btk_free(buffer);
      return false;
    }
    if (data != nullptr)
      *data = buffer;
    else
      btk_free(buffer);
    if (size != nullptr) *size = got;
    if (type != nullptr) *type = from_win32_type(win_type);
    return true;
  }
}

bool btkRegistryMSNode::DeleteValue(const char* name) {
  return Result(btk_RegDeleteValueA(handle_, name), BTK_REG_E_NO_VALUE);
}

bool btkRegistryMSNode::SubKeyCount(uint32_t* count) {
  DWORD n = 0;
  if (!Result(query_info(handle_, &n, nullptr, nullptr, nullptr, nullptr), 0)) return false;
  if (count != nullptr) *count = n;
  return true;
}

bool btkRegistryMSNode::ValueCount(uint32_t* count) {
  DWORD n = 0;
  if (!Result(query_info(handle_, nullptr, nullptr, &n, nullptr, nullptr), 0)) return false;
  if (count != nullptr) *count = n;
  return true;
}

btkRegistryNodeMap* btkRegistryMSNode::SubKeyNames() {
  DWORD count = 0;
  DWORD longest = 0;
  if (!Result(query_info(handle_, &count, &longest, nullptr, nullptr, nullptr), 0)) return nullptr;
  auto* names = new btkRegistryNodeMap;
  if (names == nullptr) return nullptr;
  auto* name = static_cast<char*>(btk_alloc(longest + 1));
  if (name == nullptr) {
    delete names;
    return nullptr;
  }
  for (DWORD i = 0; i < count; ++i) {
    DWORD length = longest + 1;
    LONG rc = btk_RegEnumKeyExA(handle_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    error_ = rc;
    if (rc != ERROR_SUCCESS) continue;
    names->Insert(btkString(name), nullptr);
  }
  btk_free(name);
  return names;
}

btkRegistryDataMap* btkRegistryMSNode::ValueList() {
  DWORD count = 0;
  DWORD longest_name = 0;
  DWORD longest_data = 0;
  if (!Result(query_info(handle_, nullptr, nullptr, &count, &longest_name, &longest_data), 0)) return nullptr;
  auto* values = new btkRegistryDataMap;
  if (values == nullptr) return nullptr;
  auto* name = static_cast<char*>(btk_alloc(longest_name + 1));
  auto* data = static_cast<uint8_t*>(btk_alloc(longest_data + 1));
  if (name == nullptr || data == nullptr) {
    btk_free(name);
    btk_free(data);
    delete values;
    return nullptr;
  }
  for (DWORD i = 0; i < count; ++i) {
    DWORD name_length = longest_name + 1;
    DWORD data_length = longest_data + 1;
    DWORD win_type = 0;
    LONG rc = btk_RegEnumValueA(handle_, i, name, &name_length, nullptr, &win_type, data, &data_length);
    error_ = rc;
    if (rc != ERROR_SUCCESS) continue;
    values->Insert(btkString(name), btkRegistryData(from_win32_type(win_type), data, data_length));
  }
  btk_free(name);
  btk_free(data);
  return values;
}

// ---- btkRegistryKey ---------------------------------------------------------

btkRegistryKey::~btkRegistryKey() { DropNode(); }

void btkRegistryKey::DropNode() {
  if (node_ != nullptr && owns_node_) delete node_;
  node_ = nullptr;
  owns_node_ = false;
}

void btkRegistryKey::Attach(btkRegistry* registry, btkRegistryNode* node, bool owns) {
  DropNode();
  registry_ = registry;
  node_ = node;
  owns_node_ = owns;
}

bool btkRegistryKey::Open(btkRegistryKey* parent, const char* path, bool create) {
  if (parent == nullptr || parent->node_ == nullptr || path == nullptr) {
    SetStatus(kBadArgument);
    return false;
  }
  if (!path_ok(path)) {
    SetStatus(BTK_REG_E_PATH);
    return false;
  }
  btkRegistry* registry = parent->registry_;
  bool read_only = registry != nullptr && registry->ReadOnly();
  btkRegistryNode* node = create ? parent->node_->CreateSubKey(path) : parent->node_->OpenSubKey(path, read_only);
  if (node == nullptr) {
    registry_ = registry;
    SetStatus(parent->node_->Status());
    return false;
  }
  Attach(registry, node, node->OwnsHandle());
  if (registry != nullptr) ++registry->open_count_;
  return true;
}

bool btkRegistryKey::OpenKey(btkRegistryKey* parent, const char* path) { return Open(parent, path, false); }

bool btkRegistryKey::CreateKey(btkRegistryKey* parent, const char* path) { return Open(parent, path, true); }

bool btkRegistryKey::GetValue(const char* name, btkString* out) {
  if (has_line_end(name)) {
    SetStatus(BTK_REG_E_NAME);
    return false;
  }
  if (out == nullptr) {
    SetStatus(kBadArgument);
    return false;
  }
  if (node_ == nullptr) {
    SetStatus(kNotOpen);
    return false;
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  int type = 0;
  if (!node_->GetValueData(name, &data, &size, &type)) {
    SetStatus(node_->Status());
    return false;
  }
  bool ok = type == BTK_REG_TEXT;
  if (ok) {
    // Text stored without its terminator ends at its stored size.
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(text, 0, size);
    int length = zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - text) : static_cast<int>(size);
    out->Assign(text, length);
  } else {
    SetStatus(BTK_REG_E_NOT_TEXT);
  }
  btk_free(data);
  return ok;
}

bool btkRegistryKey::SetValue(const char* name, const char* text) {
  if (has_line_end(name)) {
    SetStatus(BTK_REG_E_NAME);
    return false;
  }
  if (text == nullptr) {
    SetStatus(kBadArgument);
    return false;
  }
  if (has_line_end(text)) {
    SetStatus(BTK_REG_E_TEXT);
    return false;
  }
  if (node_ == nullptr) {
    SetStatus(kNotOpen);
    return false;
  }
  // The terminator is stored with the text.
  if (!node_->SetValueData(name, text, static_cast<uint32_t>(std::strlen(text) + 1), BTK_REG_TEXT)) {
    SetStatus(node_->Status());
    return false;
  }
  return true;
}

// ---- btkRegistry ------------------------------------------------------------

void btkRegistry::SetRoot(btkRegistryNode* node) {
  root_node_ = node;
  root_key_.Attach(this, node, false);
}

void btkRegistry::DropRoot() {
  root_key_.Attach(this, nullptr, false);
  delete root_node_;
  root_node_ = nullptr;
}

bool btkRegistry::Close() {
  // The root goes in any case; keys opened through the registry keep their
  // own handles, and the caller learns that they are still about.
  DropRoot();
  if (open_count_ > 0) {
    SetStatus(BTK_REG_E_KEYS_OPEN);
    return false;
  }
  return true;
}

btkRegistry::~btkRegistry() {
  if (root_node_ != nullptr) DropRoot();
}

btkRegistryMSWinBase::btkRegistryMSWinBase(HKEY hive, int mode) : btkRegistry(mode) {
  auto* node = new btkRegistryMSNode(hive);
  if (node != nullptr) SetRoot(node);
}

btkRegistryMSWinBase::~btkRegistryMSWinBase() {
  if (RootKey().Node() != nullptr) Close();
}
