// The toolkit module's interface object: each operation hands its arguments
// to the toolkit's public call of the same name.
#include "launcher/qsv_ui_binding.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace {

// Puts the toolkit's public calls behind the launcher's interface object. Most operations pass
// their arguments straight on and return the toolkit's result. Binding an action, a global action
// or the trail action instead makes a heap record, gives the toolkit a trampoline plus the
// record's address, and stores the record once the toolkit has answered 0. When the toolkit fires,
// the trampoline unpacks the record and calls the launcher's function. The tables own the records,
// so an entry is dropped only after the toolkit has accepted a removal, a replacement or the
// device's destruction.
class qsvUiBinding;

// The toolkit calls an action or a global action with its two data words
// and expects no answer, where the launcher's functions answer an int: the
// toolkit is given this record and a trampoline that calls the launcher's
// function with the words it was bound with.
struct Bound {
  // Also the identity of the binding: a removal must name this same function to match the record.
  qsvUiFunction function;
  // Handed back to the function unchanged; the record doesn't own what the two words point to.
  void* data;
  void* extra;
  // The component an action was bound on: the launcher's objects take its
  // name while the function runs. Empty for global actions.
  std::string component;
  // Lets the static trampoline reach the object whose component name it sets. Global and trail
  // records carry it too, but their trampoline doesn't read it.
  qsvUiBinding* binding;
};

// Serves global actions and the trail action alike. The function's int answer is dropped and the
// toolkit gets null each time. The second word is unused because the records are bound with
// nullptr there.
void* call_global_action(void* record, void*) {
  const Bound* b = static_cast<const Bound*>(record);
  b->function(b->data, b->extra);
  return nullptr;
}

class qsvUiBinding final : public qsvUiToolkit {
 public:
  // The toolkit calls an action's function only for the component it was
  // bound on, so the record knows the component delivered with it.
  static void call_action(void* record, void*) {
    const Bound* b = static_cast<const Bound*>(record);
    // Read before the call because the function may remove this very action or destroy its device,
    // which frees the record. Nothing after the call touches b.
    qsvUiBinding* self = b->binding;
    // The former name is kept and put back afterwards, so an action that fires while another one
    // runs leaves the outer one's component in place.
    const char* previous = self->SetActionComponent(b->component.c_str());
    b->function(b->data, b->extra);
    self->SetActionComponent(previous);
  }

  int ui_initialize(int* argc, char** argv, const char* class_name, const char* application_name) override {
    return ::ui_initialize(argc, argv, class_name, application_name);
  }
  int ui_create_search_path(int count, const char** directories) override {
    return ::ui_create_search_path(count, directories);
  }
  int ui_preload_image(const char* image_file) override { return ::ui_preload_image(image_file); }
  int ui_create_device(const char* device, const char* resource) override {
    return ::ui_create_device(device, resource);
  }
  int ui_create_device_from_string(const char* device, const char* resource, const char* text) override {
    return ::ui_create_device_from_string(device, resource, text);
  }
  int ui_destroy_device(const char* device) override {
    // Records go only on result 0; otherwise the toolkit could still call a trampoline with a
    // freed record. The null test matters because comparing a std::string with a null pointer is
    // undefined.
    const int result = ::ui_destroy_device(device);
    // The device's bindings went with it.
    if (result == 0 && device != nullptr)
      std::erase_if(actions_, [&](const auto& a) { return std::get<0>(a.first) == device; });
    return result;
  }
  int ui_activate_device(const char* device) override { return ::ui_activate_device(device); }
  int ui_exit_device(const char* device, int status) override { return ::ui_exit_device(device, status); }
  int ui_manage_device(const char* device) override { return ::ui_manage_device(device); }
  int ui_unmanage_device(const char* device) override { return ::ui_unmanage_device(device); }
  // The list is passed on unread here and in the other list operations; the caller should count it
  // as spent afterwards and only end it.
  int ui_vinquire(const char* device, const char* component, va_list pairs) override {
    return ::ui_vinquire(device, component, pairs);
  }
  int ui_vfree(va_list pairs) override {
    // The toolkit's call takes the first int apart from the rest, so it is pulled off the list
    // here: for a list 5, 6, 7 it gets 5 and a list that starts at 6. The list must therefore
    // begin with an int.
    const int first = va_arg(pairs, int);
    return ::ui_vfree(first, pairs);
  }
  int ui_vretrieve(const char* device, const char* component, va_list pairs) override {
    return ::ui_vretrieve(device, component, pairs);
  }
  int ui_vmodify(const char* device, const char* component, va_list pairs) override {
    return ::ui_vmodify(device, component, pairs);
  }
  int ui_vdo_operation(const char* device, const char* component, int operation, va_list arguments) override {
    return ::ui_vdo_operation(device, component, operation, arguments);
  }
  int ui_set_action(const char* device, const char* component, int action, qsvUiFunction function, void* data,
                    void* extra) override {
    // With no function there is nothing for a trampoline to call, so the null goes through as it
    // is, with the caller's own words.
    if (function == nullptr) return ::ui_set_action(device, component, action, nullptr, data, extra);
    auto record = std::make_unique<Bound>(Bound{function, data, extra, text(component), this});
    // The toolkit gets the raw address while the unique_ptr still owns the record. If the call
    // fails, the record is freed on return and an earlier entry stays. If it succeeds, the old
    // record is freed only once the toolkit has the new one.
    const int result = ::ui_set_action(device, component, action, call_action, record.get(), nullptr);
    // The toolkit keeps the one function bound last: so does the table.
    if (result == 0) actions_[{text(device), text(component), action}] = std::move(record);
    return result;
  }
  int ui_remove_action(const char* device, const char* component, int action, qsvUiFunction function) override {
    const auto key = std::make_tuple(text(device), text(component), action);
    auto it = actions_.find(key);
    // A function never bound here: the toolkit answers for it (it compares
    // the pointer and never calls it).
    if (it == actions_.end() || it->second->function != function)
      return ::ui_remove_action(device, component, action, reinterpret_cast<ui_action_fn>(reinterpret_cast<void*>(function)));
    // The toolkit knows this action by the trampoline, not by the launcher's function, so the
    // trampoline is what must be named here.
    const int result = ::ui_remove_action(device, component, action, call_action);
    if (result == 0) actions_.erase(it);
    return result;
  }
  int ui_push_action(const char* device, const char* component, int action) override {
    return ::ui_push_action(device, component, action);
  }
  int ui_global_vinquire(va_list pairs) override { return ::ui_global_vinquire(pairs); }
  int ui_global_vmodify(va_list pairs) override { return ::ui_global_vmodify(pairs); }
  int ui_global_do_voperation(int operation, va_list arguments) override {
    return ::ui_global_do_voperation(operation, arguments);
  }
  // Works as ui_set_action does, but the action number alone is the key and the component stays
  // empty.
  int ui_global_set_action(int action, qsvUiFunction function, void* data, void* extra) override {
    if (function == nullptr) return ::ui_global_set_action(action, nullptr, data, extra);
    auto record = std::make_unique<Bound>(Bound{function, data, extra, {}, this});
    const int result = ::ui_global_set_action(action, call_global_action, record.get(), nullptr);
    if (result == 0) global_actions_[action] = std::move(record);
    return result;
  }
  int ui_global_remove_action(int action, qsvUiFunction function) override {
    auto it = global_actions_.find(action);
    if (it == global_actions_.end() || it->second->function != function)
      return ::ui_global_remove_action(action, reinterpret_cast<ui_global_action_fn>(reinterpret_cast<void*>(function)));
    const int result = ::ui_global_remove_action(action, call_global_action);
    if (result == 0) global_actions_.erase(it);
    return result;
  }
  // Timers need no record: the toolkit's call takes the launcher's function type directly, so no
  // table entry has to be freed when a timer is killed.
  qsvUiTimer ui_set_timer(int milliseconds, qsvUiFunction function, void* data, void* extra) override {
    return ::ui_set_timer(milliseconds, function, data, extra);
  }
  // The cast restores the toolkit's own type, so the handle must be one that ui_set_timer
  // returned.
  int ui_kill_timer(qsvUiTimer timer) override { return ::ui_kill_timer(static_cast<ui_timer_t*>(timer)); }
  int ui_get_clipboard(int kind, void* value_out) override { return ::ui_get_clipboard(kind, value_out); }
  int ui_set_clipboard(int kind, const void* value) override { return ::ui_set_clipboard(kind, value); }
  int ui_set_cursor(const char* cursor) override { return ::ui_set_cursor(cursor); }
  int ui_beep() override { return ::ui_beep(); }
  int ui_set_trail_action(qsvUiFunction function, void* data, void* extra) override {
    if (function == nullptr) {
      const int result = ::ui_set_trail_action(nullptr, data, extra);
      // Released only after the toolkit has let go of the trampoline; on failure the record stays
      // for it to use.
      if (result == 0) trail_action_.reset();
      return result;
    }
    auto record = std::make_unique<Bound>(Bound{function, data, extra, {}, this});
    const int result = ::ui_set_trail_action(call_global_action, record.get(), nullptr);
    if (result == 0) trail_action_ = std::move(record);
    return result;
  }
  int ui_write_trail(const char16_t* text) override { return ::ui_write_trail(text); }
  int ui_read_trail(char16_t** line_out) override { return ::ui_read_trail(line_out); }
  int ui_begin_point_help(const char* device, qsvUiHelpFunction function, int data, int extra) override {
    return ::ui_begin_point_help(device, function, data, extra);
  }
  // Returns when the toolkit's nested loop ends. The answer is 0 in every case and says nothing
  // about how it ended.
  int ui_sub_loop() override {
    ::ui_sub_loop();
    return 0;
  }
  int ui_update() override { return ::ui_update(); }
  int ui_message_dialog(int flags, const char16_t* title, const char16_t* message, void* unused, int buttons,
                        int default_button) override {
    return ::ui_message_dialog(flags, title, message, unused, buttons, default_button);
  }
  // The chosen path comes from the toolkit's memory manager (freemem).
  const char* ui_file_select_dialog(const char16_t* title, int type_count, const char** patterns,
                                    const char16_t** labels, const char* filter, const char* initial_path,
                                    const char* search_path, int flags) override {
    return ::ui_file_select_dialog(title, type_count, patterns, labels, filter, initial_path, search_path, flags);
  }
  const char* ui_dir_select_dialog(const char16_t* title, const char* initial_path, int flags) override {
    return ::ui_dir_select_dialog(title, initial_path, flags);
  }
  int ui_rgb_select_dialog(const char16_t* title, int colour) override {
    return ::ui_rgb_select_dialog(title, colour);
  }
  int ui_font_select_dialog(const char16_t* title, char** name, int* style, double* size) override {
    return ::ui_font_select_dialog(title, name, style, size);
  }
  int ui_appearance_dialog(const char16_t* title) override { return ::ui_appearance_dialog(title); }

 private:
  // Turns null into an empty string, so that a null and an empty name give the same key and no
  // std::string is built from null.
  static std::string text(const char* s) { return s != nullptr ? s : ""; }

  // Keyed by device, component and action number. The records sit behind pointers because the
  // toolkit holds their addresses, which must not move when the map changes.
  std::map<std::tuple<std::string, std::string, int>, std::unique_ptr<Bound>> actions_;
  std::map<int, std::unique_ptr<Bound>> global_actions_;
  // A single slot, since the trail action has no key: a new binding replaces the last.
  std::unique_ptr<Bound> trail_action_;
};

}  // namespace

// C linkage keeps the exported name plain and default visibility keeps it in the module's symbol
// table, so that it can be looked up by name. The object is built on the first call and later
// calls return the same one.
extern "C" __attribute__((visibility("default"))) qsvUiToolkit* qsvUiModuleToolkit() {
  // Kept to the process's end: the toolkit may call a bound record while
  // the process ends.
  static qsvUiBinding* binding = new qsvUiBinding;
  return binding;
}
