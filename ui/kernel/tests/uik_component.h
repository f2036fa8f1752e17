// A toolkit key "UI" with the run-time attribute table, and components made
// the way the kernel makes them: keys of a keyclass laid out from a template
// key, on a device key, with their _ClassId and _DeviceValue.
#pragma once

#include <initializer_list>

#include "uik_test_support.h"
#include "uikernel/attr.h"

/// Attributes of the test components, by type.
enum : int {
  kAtVisible = 3,         // Int1
  kAtSelectionPolicy = 10,  // Int8
  kAtRows = 11,           // Int16
  kAtInteger = 115,       // Int32
  kAtDouble = 252,        // Float
  kAtFocus = 29,          // Ascii
  kAtLabel = 2,           // Wchar
  kAtUserData = 260,      // Void
  kAtIntegers = 462,      // IntArray
  kAtNames = 67,          // AsciiArray
  kAtLabels = 68,         // WcharArray
  kAtDoubles = 463,       // FloatArray
  kAtGroupStates = 243,   // Int1Array
  kAtApplFloat = 600,     // application Float
  kAtClassId = 551,
  kAtDeviceValue = 737,
};

class UikComponentTest : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
    device_ = db_add_subkey(ui_, "dev", DB_STORAGE_PLAIN);
    const DBHandle t = db_add_subkey(ui_, "template", DB_STORAGE_PLAIN);
    for (int id : {kAtVisible, kAtSelectionPolicy, kAtRows, kAtInteger, kAtDouble, kAtFocus, kAtLabel,
                   kAtUserData, kAtIntegers, kAtNames, kAtLabels, kAtDoubles, kAtGroupStates,
                   kAtApplFloat, kAtClassId, kAtDeviceValue}) {
      int type = -1;
      ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
      ASSERT_NE(db_add_value(t, id, type, nullptr, 0), DB_HANDLE_ERROR) << id;
    }
    ASSERT_EQ(db_add_keyclass(t, &keyclass_), 1);
    comp_ = component("comp");
  }

  /// A new component of the test keyclass on the device.
  DBHandle component(const char* name) {
    const DBHandle c = db_add_subkey(device_, name, keyclass_);
    EXPECT_NE(c, DB_HANDLE_ERROR);
    EXPECT_NE(db_modify_value_by_name(c, kAtDeviceValue, uik_int(static_cast<int>(device_)), 0), 0);
    EXPECT_NE(db_modify_value_by_name(c, kAtClassId, uik_int(5), 0), 0);
    return c;
  }

  DBHandle ui_ = 0, device_ = 0, comp_ = 0;
  int keyclass_ = -1;
};
