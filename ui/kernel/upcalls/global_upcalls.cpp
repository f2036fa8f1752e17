// The upcall table of the global operations and attributes, its neutral
// answers and the kernel's default ones.
#include "uikernel/global_upcalls.h"

#include "coreservices/dllaq.h"
#include "plat/wm_input.h"

namespace {

int uig_neutral_no() { return 0; }
void uig_neutral_nothing() {}
void* uig_neutral_null() { return nullptr; }
const char* uig_neutral_empty_text() { return ""; }
DBHandle uig_neutral_no_dialog() { return DB_HANDLE_ERROR; }
DBHandle uig_neutral_parent_dialog(DBHandle /*component*/) { return DB_HANDLE_ERROR; }
void uig_neutral_record_op(int /*id*/, const ui_arg_cursor* /*args*/) {}
void uig_neutral_record_attr(int /*id*/, intptr_t /*value*/) {}
void uig_neutral_record_trail(const char16_t* /*line*/) {}
void uig_neutral_record_step(int /*kind*/, DBHandle /*component*/, int /*action*/) {}
void uig_neutral_record_modify(DBHandle /*component*/, int /*id*/, const void* /*value*/, int /*count*/) {}
void uig_neutral_record_execute(DBHandle /*component*/, int /*id*/, const ui_arg_cursor* /*args*/) {}
void uig_neutral_record_file(int /*kind*/, const char* /*name*/, const char* /*ext*/, const void* /*data*/,
                             int64_t /*length*/) {}
const char* uig_neutral_replay_value(const char* /*name*/, const char* /*ext*/) { return nullptr; }
int uig_neutral_replay_notify(DBHandle /*component*/, int /*action*/) { return 0; }
void uig_neutral_style_changed(const char* /*name*/) {}
void uig_neutral_set_instance(void* /*instance*/) {}
// Lists of an absent owner are empty.
int uig_neutral_names(const char* const** names) {
  *names = nullptr;
  return 0;
}
int uig_neutral_list(int* count, void* list) {
  if (count != nullptr) *count = 0;
  if (list != nullptr) *static_cast<void**>(list) = nullptr;
  return 0;
}
int uig_neutral_text_list(const char* /*name*/, int* count, void* list) {
  return uig_neutral_list(count, list);
}
int uig_neutral_text_text_list(const char* /*a*/, const char* /*b*/, int* count, void* list) {
  return uig_neutral_list(count, list);
}
// What must reach an absent owner cannot be done.
int uig_neutral_int(int /*a*/) { return -1; }
int uig_neutral_int_int(int /*a*/, int /*b*/) { return -1; }
int uig_neutral_int_out(int /*a*/, int* /*out*/) { return -1; }
int uig_neutral_out(int* /*out*/) { return -1; }
int uig_neutral_point(ui_arg_point* /*out*/) { return -1; }
// Help tags: none without the help layer.
int uig_neutral_helptag(DBHandle /*component*/, char** out) {
  *out = nullptr;
  return 0;
}
int uig_neutral_ptr(void* /*a*/) { return -1; }
int uig_neutral_ptr_ptr(void* /*a*/, void* /*b*/) { return -1; }
int uig_neutral_ptr_ptr_ptr(void* /*a*/, void* /*b*/, void* /*c*/) { return -1; }
int uig_neutral_text(const char* /*name*/) { return -1; }
int uig_neutral_text_out(const char* /*name*/, int* /*out*/) { return -1; }
int uig_neutral_text_ptr(const char* /*name*/, void* /*a*/) { return -1; }
int uig_neutral_text_int(const char* /*name*/, int /*a*/) { return -1; }
int uig_neutral_text_ptr_ptr(const char* /*name*/, void* /*a*/, void* /*b*/) { return -1; }
int uig_neutral_parse_text(const char* /*name*/, const char* /*text*/, int /*length*/,
                           void* /*out*/) {
  return -1;
}
int uig_neutral_image_write(const char* /*name*/, void* /*a*/, void* /*b*/, void* /*c*/) {
  return -1;
}
int uig_neutral_style_list(int /*count*/, const char* const* /*names*/,
                           const char* const* /*second*/) {
  return -1;
}
int uig_neutral_cursor(ui_arg_cursor* /*args*/) { return -1; }
// Without drag and drop there is no drag to replay.
int uig_neutral_dnd_position(const ui_arg_point* /*start*/, const ui_arg_point* /*offset*/, int /*state*/,
                             int /*action*/) {
  return -1;
}
int uig_neutral_dnd_data(int /*kind*/, const void* /*data*/, int /*count*/) { return -1; }
int uig_neutral_dnd_get_data(int* /*kind*/, const void** /*data*/, int* /*count*/) { return -1; }
int uig_neutral_device(DBHandle /*device*/) { return -1; }
int uig_neutral_wide(const char16_t* /*line*/) { return -1; }
int uig_neutral_class_action(int /*class_id*/, int /*action*/, int /*count*/,
                             const int* /*attrs*/) {
  return -1;
}

// The kernel's own answers: the virtual screen of the platform layer, and
// the queued actions saved out of the action queue and put back at its head.
void uig_default_screen_size(int* width, int* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}
int uig_default_backup_actions(void* record) {
  auto** saved = static_cast<aq_action**>(record);
  return aq_take_all(saved) != 0 && *saved != nullptr ? 0 : -1;
}
int uig_default_restore_actions(void* record) {
  return aq_restore_queue(static_cast<aq_action**>(record)) != 0 ? 0 : -1;
}

}  // namespace

UI_UPCALL_DEFINE(ui_global_upcalls, UI_GLOBAL_UPCALL_LIST)

#define UI_GLOBAL_UPCALL_FORWARD(result, name, params, args, fallback) \
  result uig_##name params { return ui_global_upcalls_in_place.name args; }
UI_GLOBAL_UPCALL_LIST(UI_GLOBAL_UPCALL_FORWARD)
#undef UI_GLOBAL_UPCALL_FORWARD
