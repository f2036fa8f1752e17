// The shared helpers of the resources' tests.
#include "uir_test_support.h"

#include "intl/utf8.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uiresources/mgr_db.h"

// Registers the environment during static initialization, so it is in place before any test runs;
// googletest then owns and deletes it. The functions below convert text for expectations and build
// or take down a kernel database.
[[maybe_unused]] static const auto* const kUirEnvironment =
    ::testing::AddGlobalTestEnvironment(new UirEnvironment);

std::u16string uir_w(const std::string& utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes (four bytes give two units); the extra one
  // is for the terminator.
  std::u16string out(utf8.size() + 1, u'\0');
  int used = 0;
  btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, utf8.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string uir_n(const std::u16string& wide) {
  // A unit takes at most three bytes, and a surrogate pair four for its two units.
  std::string out(wide.size() * 3 + 1, '\0');
  int used = 0;
  btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, wide.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

// A value already present is kept, so a fixture that wants its own must set it before calling
// uir_class_common_values.
void uir_class_value(DBHandle class_key, int id, const void* data) {
  int type = -1;
  ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
  if (db_value_by_name(class_key, id) == DB_HANDLE_ERROR) {
    ASSERT_NE(db_add_value(class_key, id, type, data, 0), DB_HANDLE_ERROR) << id;
  }
}

void uir_class_common_values(DBHandle class_key) {
  const void* null_word = nullptr;
  // Integer values are passed as the word itself, while pointer values are passed by address, as
  // with &null_word.
  const auto word = [](intptr_t v) { return reinterpret_cast<const void*>(v); };
  uir_class_value(class_key, 2, u"");
  uir_class_value(class_key, 3, word(1));
  uir_class_value(class_key, 5, word(1));
  uir_class_value(class_key, 42, word(0));
  uir_class_value(class_key, 262, &null_word);
  uir_class_value(class_key, 261, "");
  uir_class_value(class_key, 272, "");
  uir_class_value(class_key, 273, &null_word);
  uir_class_value(class_key, 739, &null_word);
  uir_class_value(class_key, 276, nullptr);
  // Palettes and component sets.
  uir_class_value(class_key, 518, word(0));
  uir_class_value(class_key, 266, &null_word);
  for (int size : {70, 71, 188, 189}) uir_class_value(class_key, size, word(0));
}

void uir_kernel_start(DBHandle* ui, ui_get_methods_fn provider) {
  ASSERT_EQ(db_initialize(29), 1);
  *ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  if (provider == nullptr) {
    // Classes without a provider leave the desktop without its name hash.
    uir_stderr_of([&] { ASSERT_EQ(_ui_krn_init(*ui), 0); });
    return;
  }
  // Providers must be registered before _ui_krn_init makes the classes.
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, provider);
  ASSERT_EQ(_ui_krn_init(*ui), 0);
}

// Classes and manager are reset while the database they live in still exists, so db_terminate
// comes last.
void uir_kernel_stop() {
  _ui_krn_reset_classes();
  _ui_krn_set_class_parent(DB_HANDLE_ERROR);
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
  _ui_mgr_reset();
  db_terminate();
}
