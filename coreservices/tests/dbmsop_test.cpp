#include <gtest/gtest.h>

#include <cstring>

#include "coreservices/dbmsop.h"
#include "cs_test_support.h"
#include "testkit/capture.h"

namespace {

DbmsOp_Info make(int action, DbmsOp_Info* parent = nullptr) {
  DbmsOp_Info r = *dbmsop_info_get_default(action);
  r.parent = parent;
  return r;
}

TEST(DbmsOpInfo, DefaultsPerAction) {
  for (int action = 0; action <= 10; ++action) {
    const DbmsOp_Info* d = dbmsop_info_get_default(action);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, dbmsop_info_get_default(action)) << "one record per action";
    EXPECT_EQ(d->action, action);
    EXPECT_EQ(d->magic, 9271);
    EXPECT_EQ(d->reserved, -1);
    EXPECT_EQ(d->flag, 0);
    EXPECT_EQ(d->name[0], 0);
    EXPECT_EQ(d->parent, nullptr);
    EXPECT_EQ(d->text, nullptr);
    EXPECT_EQ(d->data, nullptr);
    for (int w = 0; w < DBMSOP_AREA_WORDS; ++w) {
      int expected = 0;
      if (action == 9 && w == 27) expected = 1;
      if (action == 9 && w == 34) expected = 2;
      if (action == 9 && (w == 32 || w == 38 || w == 41)) expected = -1;
      if (action == 10 && (w == 16 || w == 18 || w == 19)) expected = -1;
      if (action == 2 && w == 9) expected = -1;
      EXPECT_EQ(d->area[w], expected) << "action " << action << " word " << w;
    }
  }
  EXPECT_EQ(dbmsop_info_get_default(11), dbmsop_info_get_default(0));
  EXPECT_EQ(dbmsop_info_get_default(-1), dbmsop_info_get_default(0));
}

TEST(DbmsOpInfo, ValidityTextDataAndFind) {
  DbmsOp_Info save = make(10);
  DbmsOp_Info retrieve = make(9, &save);
  EXPECT_EQ(dbmsop_info_is_valid(&retrieve), 1);
  EXPECT_EQ(dbmsop_info_is_valid(nullptr), 0);

  int flag = 9;
  WCHAR* text = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(dbmsop_info_get_text(&retrieve, &flag, &text), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(text, nullptr);
  WCHAR note[] = u"note";
  retrieve.text = note;
  EXPECT_EQ(dbmsop_info_get_text(&retrieve, nullptr, &text), 1);
  EXPECT_EQ(text, note);
  retrieve.text = nullptr;
  retrieve.flag = 4;
  EXPECT_EQ(dbmsop_info_get_text(&retrieve, &flag, nullptr), 1);
  EXPECT_EQ(flag, 4);

  int payload = 0;
  retrieve.data = &payload;
  EXPECT_EQ(dbmsop_info_get_data(&retrieve), &payload);

  DbmsOp_Info* found = nullptr;
  EXPECT_EQ(dbmsop_info_find_action(&retrieve, 10, &found), 1);
  EXPECT_EQ(found, &save);
  EXPECT_EQ(dbmsop_info_find_action(&retrieve, 3, &found), 0);
  EXPECT_EQ(found, nullptr);

  retrieve.magic = 0;
  flag = 9;
  EXPECT_EQ(dbmsop_info_get_text(&retrieve, &flag, &text), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(dbmsop_info_get_data(&retrieve), nullptr);
  EXPECT_EQ(dbmsop_info_find_action(&retrieve, 9, &found), 1) << "magics are not checked";
}

TEST(DbmsOpInfo, RetrieveAccessorsChooseTheirRecord) {
  EXPECT_EQ(dbmsop_retr_get_retrmode(nullptr), 2);
  EXPECT_EQ(dbmsop_retr_get_locked_flag(nullptr), 0);
  DbmsOp_Info r = make(9);
  r.area[34] = 5;
  r.area[30] = 1;
  r.area[40] = 1;
  EXPECT_EQ(dbmsop_retr_get_retrmode(&r), 5);
  EXPECT_EQ(dbmsop_retr_get_locked_flag(&r), 1);
  EXPECT_EQ(dbmsop_retr_can_retr_too_new(&r), 1);

  DbmsOp_Info save = make(10);
  save.area[40] = 1;
  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbmsop_retr_can_retr_too_new(&save), 0) << "from the default retrieve record";
  EXPECT_EQ(capture.text(), "dbmsop_retr_can_retr_too_new:9 != 10 (INFO MESSAGE)\n");

  r.magic = 1;
  zvt::CaptureStd quiet(1);
  EXPECT_EQ(dbmsop_retr_get_retrmode(&r), 2) << "invalid: the default, after a quiet crash report";
  EXPECT_EQ(quiet.text(), "");
}

TEST(DbmsOpInfo, SuppressTooNewMessage) {
  DbmsOp_Info r = make(9);
  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(&r), 0);
  EXPECT_EQ(r.area[40], 3);
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(&r), 0);
  EXPECT_EQ(r.area[40], 2);
  r.area[40] = 1;
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(&r), 0);
  EXPECT_EQ(r.area[40], 2);
  EXPECT_EQ(capture.text(), "dbmsop_retr_suppress_too_new_msg:unexpected (INFO MESSAGE)\n");
  DbmsOp_Info other = make(4);
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(&other), 0) << "any action";
  EXPECT_EQ(other.area[40], 3);
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(nullptr), 92);
  other.magic = 0;
  EXPECT_EQ(dbmsop_retr_suppress_too_new_msg(&other), 92);

  EXPECT_EQ(dbmsop_retr_set_value(&r, 77), 0);
  EXPECT_EQ(r.area[43], 77);
  EXPECT_EQ(dbmsop_retr_set_value(&other, 1), 92);
  DbmsOp_Info save = make(10);
  EXPECT_EQ(dbmsop_retr_set_value(&save, 1), 92);
}

TEST(DbmsOpInfo, SaveChains) {
  int model = 0;
  DbmsOp_Info outer = make(10);
  dbmsop_area_set_pointer(&outer, DBMSOP_SAVE_TEMP_MODEL, &model);
  DbmsOp_Info middle = make(3, &outer);
  DbmsOp_Info inner = make(10, &middle);
  EXPECT_EQ(dbmsop_save_get_is_temp_model(&inner), &model);
  EXPECT_EQ(dbmsop_save_get_is_temp_model(&middle), nullptr) << "not a save record";
  EXPECT_EQ(dbmsop_save_get_is_temp_model(nullptr), nullptr);
  middle.magic = 0;
  EXPECT_EQ(dbmsop_save_get_is_temp_model(&inner), nullptr) << "a broken chain";

  EXPECT_EQ(dbmsop_save_is_for_wrapper_gen(&inner), 0);
  EXPECT_EQ(dbmsop_save_is_for_wrapper_gen(nullptr), 0);
  middle.magic = DBMSOP_MAGIC;
  outer.area[17] = 1;
  EXPECT_EQ(dbmsop_save_is_for_wrapper_gen(&inner), 1);
  middle.magic = 0;
  EXPECT_EQ(dbmsop_save_is_for_wrapper_gen(&inner), 0);
  DbmsOp_Info retrieve = make(9, &outer);
  RunModeScope mode(1958);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbmsop_save_is_for_wrapper_gen(&retrieve), 0) << "another action: the default save record";
  EXPECT_EQ(capture.text(), "dbmsop_save_is_for_wrapper_gen:10 != 9 (INFO MESSAGE)\n");
}

}  // namespace
