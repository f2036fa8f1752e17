// Registry access: a registry object rooted at one hive, keys opened or
// created by path below it, and text values read and written by name.
//
// The registry calls themselves are made by node objects behind the
// abstract btkRegistryNode, so keys and registries hold no handle. Every
// object keeps the status of its last failure in its status field (the
// codes below); a node also keeps the Win32 code of its last call.
//
//   btkUserRegistry registry(0);
//   btkRegistryKey software, product;
//   if (!software.OpenKey(&registry.RootKey(), "Software") && software.Status() == BTK_REG_E_NO_KEY)
//     software.CreateKey(&registry.RootKey(), "Software");
//   ...
//   btkString id;
//   if (!product.GetValue("device_id", &id)) product.SetValue("device_id", "...");
//
// Nothing is locked: one thread uses a registry and its keys at a time.
#pragma once

#include <cstdint>

#include "baselib/btkobject.h"
#include "baselib/btkstring.h"
#include "btkstringmap.h"
#include "plat/registry.h"

/// Statuses of the registry classes.
constexpr int BTK_REG_E_KEYS_OPEN = 3;        // registry: Close while keys were opened through it
constexpr int BTK_REG_E_NAME = 448;           // key: a value name holding LF or CR
constexpr int BTK_REG_E_PATH = 450;           // key: a path with "/:*?[]", LF, CR, or a leading backslash
constexpr int BTK_REG_E_TEXT = 451;           // key: a value text holding LF or CR
constexpr int BTK_REG_E_NO_KEY = 452;         // node: the sub-key does not exist
constexpr int BTK_REG_E_NO_VALUE = 453;       // node: the value does not exist
constexpr int BTK_REG_E_NOT_TEXT = 458;       // key: the value is not text
constexpr int BTK_REG_E_FAILED = 460;         // node: any other registry failure

/// Value types of the layer (REG_SZ, REG_DWORD, REG_BINARY, anything else).
constexpr int BTK_REG_TEXT = 0;
constexpr int BTK_REG_NUMBER = 1;
constexpr int BTK_REG_BYTES = 2;
constexpr int BTK_REG_OTHER = 3;

/// One value: its type, size and an owned copy of its bytes.
class btkRegistryData {
 public:
  btkRegistryData() = default;
  btkRegistryData(int type, const void* data, uint32_t size);
  btkRegistryData(const btkRegistryData& other);
  btkRegistryData& operator=(const btkRegistryData& other);
  ~btkRegistryData();

  uint8_t type = BTK_REG_OTHER;
  uint32_t size = 0;
  uint8_t* data = nullptr;  // toolkit allocator; null for size 0
};

class btkRegistryNode;

/// Sub-key names; the node pointers stay null.
class btkRegistryNodeMap : public btkStringMap<btkRegistryNode*> {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
};

/// Values by name.
class btkRegistryDataMap : public btkStringMap<btkRegistryData> {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
};

/// A key of the registry. Each operation returns true or false (the new
/// node, or none, for the openings) and keeps the registry's own result.
class btkRegistryNode : public btkObject {
 public:
  /// Read-only asks for read rights only. 452 when the key does not exist.
  virtual btkRegistryNode* OpenSubKey(const char* name, bool read_only) = 0;
  /// Opens the sub-key, creating it when missing, with every right.
  virtual btkRegistryNode* CreateSubKey(const char* name) = 0;
  virtual bool DeleteSubKey(const char* name) = 0;
  virtual bool CloseNode() = 0;
  /// Writes a value of a layer type (any other number passes unchanged).
  virtual bool SetValueData(const char* name, const void* data, uint32_t size, int type) = 0;
  /// A new buffer (btk_free it) with the value, its size and layer type;
  /// read again until the size asked for and the size read agree.
  virtual bool GetValueData(const char* name, uint8_t** data, uint32_t* size, int* type) = 0;
  /// 453 when the value does not exist.
  virtual bool GetValueInfo(const char* name, uint32_t* size, int* type) = 0;
  virtual bool DeleteValue(const char* name) = 0;
  virtual bool SubKeyCount(uint32_t* count) = 0;
  virtual bool ValueCount(uint32_t* count) = 0;
  /// A new map of the sub-key names (delete it); names that cannot be read
  /// are left out. Null without memory or when the key cannot be queried.
  virtual btkRegistryNodeMap* SubKeyNames() = 0;
  /// A new map of every value (delete it), as SubKeyNames.
  virtual btkRegistryDataMap* ValueList() = 0;
  /// The Win32 code of the last call.
  virtual LONG LastSystemError() = 0;
  /// True when the key that opened the node deletes it.
  virtual bool OwnsHandle() = 0;
};

/// The node over a Win32 registry handle; deleting it closes the handle.
class btkRegistryMSNode : public btkRegistryNode {
 public:
  explicit btkRegistryMSNode(HKEY handle) : handle_(handle) {}
  ~btkRegistryMSNode() override;
  btkRegistryMSNode(const btkRegistryMSNode&) = delete;
  btkRegistryMSNode& operator=(const btkRegistryMSNode&) = delete;

  btkRegistryNode* OpenSubKey(const char* name, bool read_only) override;
  btkRegistryNode* CreateSubKey(const char* name) override;
  bool DeleteSubKey(const char* name) override;
  bool CloseNode() override;
  bool SetValueData(const char* name, const void* data, uint32_t size, int type) override;
  bool GetValueData(const char* name, uint8_t** data, uint32_t* size, int* type) override;
  bool GetValueInfo(const char* name, uint32_t* size, int* type) override;
  bool DeleteValue(const char* name) override;
  bool SubKeyCount(uint32_t* count) override;
  bool ValueCount(uint32_t* count) override;
  btkRegistryNodeMap* SubKeyNames() override;
  btkRegistryDataMap* ValueList() override;
  LONG LastSystemError() override { return error_; }
  bool OwnsHandle() override { return true; }

  HKEY Handle() const { return handle_; }

 private:
  /// Keeps the result; on failure sets the status (not_found when the
  /// result says the key or value is missing) and answers false.
  bool Result(LONG error, int not_found);

  HKEY handle_;
  LONG error_ = 0;
};

class btkRegistry;

class btkRegistryKeyBase : public btkObject {};

class btkRegistryKey : public btkRegistryKeyBase {
 public:
  /// Closed: no registry, no node.
  btkRegistryKey() = default;
  /// Deletes the node when it owns it.
  ~btkRegistryKey() override;
  btkRegistryKey(const btkRegistryKey&) = delete;
  btkRegistryKey& operator=(const btkRegistryKey&) = delete;

  /// Opens path (levels joined by '\') below parent, read-only when the
  /// parent's registry is. 450 for a bad path; otherwise the parent node's
  /// status on failure (452: no such key). 35 for a missing or closed parent.
  bool OpenKey(btkRegistryKey* parent, const char* path);
  /// The same, creating what is missing, always with full access.
  bool CreateKey(btkRegistryKey* parent, const char* path);
  /// The text value of that name (null: the key's default value). 448, 458,
  /// or the node's status (453: no such value); 45 for a closed key.
  bool GetValue(const char* name, btkString* out);
  /// Writes text with its terminator as a text value. 448, 451, 35 for a
  /// null text, or the node's status; 45 for a closed key.
  bool SetValue(const char* name, const char* text);

  bool IsOpen() const { return node_ != nullptr; }
  btkRegistry* Registry() const { return registry_; }
  btkRegistryNode* Node() const { return node_; }

 private:
  friend class btkRegistry;
  bool Open(btkRegistryKey* parent, const char* path, bool create);
  void Attach(btkRegistry* registry, btkRegistryNode* node, bool owns);
  void DropNode();

  btkRegistry* registry_ = nullptr;
  btkRegistryNode* node_ = nullptr;
  bool owns_node_ = false;
};

class btkRegistry : public btkObject {
 public:
  /// Mode 1 opens keys read-only; anything else gives full access.
  explicit btkRegistry(int mode) : mode_(mode) {}
  ~btkRegistry() override;
  btkRegistry(const btkRegistry&) = delete;
  btkRegistry& operator=(const btkRegistry&) = delete;

  /// Deletes the root node (closing its handle) and detaches it from the
  /// root key. False with status 3 when keys were opened through the registry.
  virtual bool Close();

  int Mode() const { return mode_; }
  bool ReadOnly() const { return mode_ == 1; }
  /// Keys opened or created through it; never lowered.
  int OpenCount() const { return open_count_; }
  btkRegistryKey& RootKey() { return root_key_; }

 protected:
  /// Takes the root node; the root key refers to it without owning it.
  void SetRoot(btkRegistryNode* node);

 private:
  friend class btkRegistryKey;
  /// Detaches the root node from the root key and deletes it.
  void DropRoot();

  int mode_;
  int open_count_ = 0;
  btkRegistryKey root_key_;
  btkRegistryNode* root_node_ = nullptr;
};

/// A registry over a predefined Win32 hive.
class btkRegistryMSWinBase : public btkRegistry {
 public:
  btkRegistryMSWinBase(HKEY hive, int mode);
  ~btkRegistryMSWinBase() override;
};

/// The current user's hive (HKEY_CURRENT_USER).
class btkUserRegistry : public btkRegistryMSWinBase {
 public:
  explicit btkUserRegistry(int mode) : btkRegistryMSWinBase(HKEY_CURRENT_USER, mode) {}
};
