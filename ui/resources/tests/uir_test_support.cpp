// The shared helpers of the resources' tests.
#include "uir_test_support.h"

#include "intl/utf8.h"
#include "uikernel/attr.h"

[[maybe_unused]] static const auto* const kUirEnvironment =
    ::testing::AddGlobalTestEnvironment(new UirEnvironment);

std::u16string uir_w(const std::string& utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  int used = 0;
  btk_native_to_wide(out.data(), static_cast<int>(out.size()), &used, utf8.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

std::string uir_n(const std::u16string& wide) {
  std::string out(wide.size() * 3 + 1, '\0');
  int used = 0;
  btk_wide_to_native(out.data(), static_cast<int>(out.size()), &used, wide.c_str(), -1);
  out.resize(static_cast<size_t>(used));
  return out;
}

void uir_class_value(DBHandle class_key, int id, const void* data) {
  int type = -1;
  ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
  if (db_value_by_name(class_key, id) == DB_HANDLE_ERROR) {
    ASSERT_NE(db_add_value(class_key, id, type, data, 0), DB_HANDLE_ERROR) << id;
  }
}

void uir_class_common_values(DBHandle class_key) {
  const void* null_word = nullptr;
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
