// Component operations: the id check, the dispatch and the operation trace.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "attr_trace.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

bool op_is_out(int code) {
  static constexpr int kOut[] = {3,  8,  9,  14, 15, 17, 21, 26, 28, 29, 31,  34,  36,  37,  39,  47,  49,  52,  57, 59,
                                 63, 68, 73, 78, 83, 85, 97, 98, 103, 104, 109, 110, 112, 116, 117, 119, 123, 124, 126};
  for (int c : kOut) {
    if (c == code) return true;
  }
  return false;
}

bool op_is_list(int code) { return code >= 1 && code <= 5; }

int op_row_codes(const ui_op_def& row) {
  int n = 0;
  while (n < 16 && row.codes[n] != 0) ++n;
  return n;
}

template <typename T>
T op_read(const void* p) {
  T v{};
  std::memcpy(&v, p, sizeof v);
  return v;
}

void op_point(std::u16string& out, const int* p) { krn_trace_ascii(out, "(%d,%d)", p[0], p[1]); }
void op_rect(std::u16string& out, const int* r) { krn_trace_ascii(out, "(%d,%d) %dx%d", r[0], r[1], r[2], r[3]); }
void op_arc(std::u16string& out, const int* a) {
  op_rect(out, a);
  krn_trace_ascii(out, " (%d,%d) (%d,%d)", a[4], a[5], a[6], a[7]);
}
void op_fraction(std::u16string& out, const int* f) {
  if (f[1] == 0) {
    krn_trace_ascii(out, "%d", f[0]);
  } else if (f[0] == 0) {
    krn_trace_ascii(out, "%d/%d", f[1], f[2]);
  } else {
    krn_trace_ascii(out, "%d %d/%d", f[0], f[1], f[2]);
  }
}
void op_arg_or_null(std::u16string& out, const void* p) { krn_trace_ascii(out, "%s", p != nullptr ? "(arg)" : "NULL"); }

void op_attr_name(std::u16string& out, DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  krn_trace_ascii(out, "%s", name != nullptr ? name : "");
}

// Takes one argument of code from the cursor and prints it.
void op_arg(std::u16string& out, DBHandle component, int code, ui_arg_cursor& args) {
  if (op_is_out(code) && code != 3 && code != 31 && code != 39) out += u"(OUT) ";
  switch (code) {
    case 6: krn_trace_ascii(out, "%s", args.next_int() != 0 ? "TRUE" : "FALSE"); return;
    case 12:
    case 114:
    case 121: krn_trace_ascii(out, "%d", args.next_int()); return;
    case 19: krn_trace_ascii(out, "%g", args.next_double()); return;
    case 50: {
      const ui_arg_point p = args.next_point();
      const int v[2] = {p.x, p.y};
      op_point(out, v);
      return;
    }
    case 55: {
      const ui_arg_rect r = args.next_rect();
      const int v[4] = {r.x, r.y, r.width, r.height};
      op_rect(out, v);
      return;
    }
    case 66: {
      const ui_arg_arc a = args.next_arc();
      const int v[8] = {a.x, a.y, a.width, a.height, a.x1, a.y1, a.x2, a.y2};
      op_arc(out, v);
      return;
    }
    case 71: {
      const ui_arg_fraction f = args.next_fraction();
      const int v[3] = {f.whole, f.numerator, f.denominator};
      op_fraction(out, v);
      return;
    }
    case 95: {
      const int key = args.next_int();
      krn_trace_ascii(out, "<");
      const char16_t* text = _ui_accelerator_text(key);
      if (text != nullptr) out += text;
      krn_trace_ascii(out, ">");
      return;
    }
    case 101: {
      const auto rgb = static_cast<unsigned>(args.next_int());
      krn_trace_ascii(out, "RGB (%u,%u,%u)", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
      return;
    }
    case 107: op_attr_name(out, component, args.next_int()); return;
    default: break;
  }
  const void* p = args.next_ptr();
  switch (code) {
    case 8:
    case 9:
      if (p == nullptr) {
        krn_trace_word(out, p);
      } else {
        krn_trace_ascii(out, "%s", op_read<int>(p) != 0 ? "TRUE" : "FALSE");
      }
      return;
    case 14:
    case 15:
      if (p == nullptr) {
        krn_trace_ascii(out, "NULL");
      } else {
        krn_trace_ascii(out, "%d", op_read<int>(p));
      }
      return;
    case 25:
    case 26: krn_trace_quote(out, static_cast<const char*>(p)); return;
    case 29: krn_trace_quote(out, p != nullptr ? op_read<const char*>(p) : nullptr); return;
    case 33:
    case 34: krn_trace_quote(out, static_cast<const char16_t*>(p)); return;
    case 37: krn_trace_quote(out, p != nullptr ? op_read<const char16_t*>(p) : nullptr); return;
    case 45:
    case 81:
    case 87:
    case 91: krn_trace_word(out, p); return;
    case 47: krn_trace_word(out, p != nullptr ? op_read<const void*>(p) : nullptr); return;
    case 51:
    case 52:
      if (p == nullptr) break;
      op_point(out, static_cast<const int*>(p));
      return;
    case 56:
    case 57:
      if (p == nullptr) break;
      op_rect(out, static_cast<const int*>(p));
      return;
    case 63:
      if (p == nullptr) break;
      krn_trace_ascii(out, "%dx%d", static_cast<const int*>(p)[0], static_cast<const int*>(p)[1]);
      return;
    case 67:
      if (p == nullptr) break;
      op_arc(out, static_cast<const int*>(p));
      return;
    case 73:
      if (p == nullptr) break;
      op_fraction(out, static_cast<const int*>(p));
      return;
    case 77:
    case 78: krn_trace_ascii(out, "(node data)"); return;
    case 97: {
      if (p == nullptr) break;
      krn_trace_ascii(out, "<");
      const char16_t* text = _ui_accelerator_text(op_read<int>(p));
      if (text != nullptr) out += text;
      krn_trace_ascii(out, ">");
      return;
    }
    case 110:
      if (p == nullptr) break;
      op_attr_name(out, component, op_read<int>(p));
      return;
    default: break;
  }
  op_arg_or_null(out, p);
}

class op_tracer {
 public:
  op_tracer(DBHandle component, int level) : component_(component), level_(level) {}

  void arg(const std::u16string& text) { krn_trace_line(level_, "    Arg [%d]: %ws", number_++, text.c_str()); }

  // The fixed arguments of a row (its list code excluded).
  void fixed(const ui_op_def& row, ui_arg_cursor& args) {
    for (int i = 0; i < 16 && row.codes[i] != 0; ++i) {
      if (op_is_list(row.codes[i])) break;
      std::u16string text;
      op_arg(text, component_, row.codes[i], args);
      arg(text);
    }
  }

  void nested(ui_arg_cursor& args) {
    const int id = args.next_int();
    const ui_op_def* row = _ui_krn_op_find(id);
    std::u16string text;
    if (row != nullptr) {
      krn_trace_ascii(text, "Execute UI_%s_Op", row->name);
    } else {
      krn_trace_ascii(text, "%d", id);
    }
    arg(text);
    if (row != nullptr) fixed(*row, args);
  }

  void list(int kind, ui_arg_cursor& args) {
    for (int id = args.next_int(); id != 0; id = args.next_int()) {
      std::u16string name;
      op_attr_name(name, component_, id);
      arg(name);
      if (id == UI_operation_Attr) {
        nested(args);
      } else if (id == UI_action_Attr) {
        std::u16string text;
        krn_trace_ascii(text, "%d", args.next_int());
        arg(text);
        for (int i = 0; i < 3; ++i) {
          text.clear();
          const void* word = args.next_ptr();
          if (i == 0 && word == nullptr) {
            krn_trace_ascii(text, "NULL");
          } else {
            krn_trace_word(text, word);
          }
          arg(text);
        }
      } else {
        value(kind == 3, id, args);
      }
    }
  }

 private:
  void value(bool inquiry, int id, ui_arg_cursor& args) {
    int code = 0;
    _ui_krn_attr_data_type(id, &code);
    std::u16string text;
    if ((code & DB_CODE_ARRAY) != 0) {
      const void* count = args.next_ptr();
      const void* array = args.next_ptr();
      int n = static_cast<int>(reinterpret_cast<intptr_t>(count));
      if (inquiry) {
        n = count != nullptr ? op_read<int>(count) : 0;
        array = array != nullptr ? op_read<const void*>(array) : nullptr;
      }
      krn_trace_ascii(text, "%d", n);
      arg(text);
      text.clear();
      op_arg_or_null(text, array);
      arg(text);
      return;
    }
    const int base = code & 0xFF;
    const void* word = args.next_ptr();
    if (inquiry && word != nullptr && base != 2) {
      if (base == 3 || base == 4 || base == 5) {
        word = op_read<const void*>(word);
      } else {
        word = reinterpret_cast<const void*>(static_cast<intptr_t>(op_read<int>(word)));
      }
    }
    const int as_int = static_cast<int>(reinterpret_cast<intptr_t>(word));
    switch (base) {
      case 2:
        if (word == nullptr) {
          krn_trace_ascii(text, "NULL");
        } else {
          krn_trace_ascii(text, "%g", op_read<double>(word));
        }
        break;
      case 3: krn_trace_quote(text, static_cast<const char*>(word)); break;
      case 4: krn_trace_quote(text, static_cast<const char16_t*>(word)); break;
      case 5:
        if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
          krn_trace_ascii(text, "0x%xL", static_cast<unsigned>(as_int));
        } else {
          krn_trace_word(text, word);
        }
        break;
      case 6: krn_trace_ascii(text, "%s", as_int != 0 ? "TRUE" : "FALSE"); break;
      default: krn_trace_ascii(text, "%d", as_int); break;
    }
    arg(text);
  }

  DBHandle component_;
  int level_;
  int number_ = 0;
};

}  // namespace

const ui_op_def* _ui_krn_op_find(int id) {
  const ui_op_def* rows = _ui_krn_op_catalogue();
  int low = 0, high = UI_OP_CATALOGUE_ROWS - 1;
  while (high >= low) {
    const int middle = (low + high + 1) / 2;
    if (rows[middle].id == id) return &rows[middle];
    if (id < rows[middle].id) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

int _ui_krn_op_valid(const char* caller, DBHandle component, int operation) {
  if (operation >= UI_FIRST_OP && operation <= UI_LAST_OP) return 1;
  if (component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Found unknown operation: (%d), accessing component: %s", caller, operation,
                  _ui_msg_component_path(component));
    dbg_err_crash(caller, "Found unknown operation: (%d), accessing component: %s", operation,
                  _ui_msg_component_path(component));
  } else {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Found unknown operation: (%d)", caller, operation);
    dbg_err_crash(caller, "Found unknown operation: (%d)", operation);
  }
  return 0;
}

int _ui_krn_next_op(const char* caller, DBHandle component, ui_arg_cursor* args, int* status) {
  const int id = args->next_int();
  if (id == 0) return 0;
  if (_ui_krn_op_valid(caller, component, id) != 0) return id;
  if (status != nullptr) *status = -1;
  return 0;
}

int _ui_krn_op_trace(DBHandle component, int phase, int operation, ui_arg_cursor* args) {
  const int level = krn_trace_level(component);
  const char* klass = krn_trace_class(component);
  const ui_op_def* row = _ui_krn_op_find(operation);
  if (row == nullptr) {
    krn_trace_line(level, "Execute %s <%s> private operation %d", klass, _ui_msg_component_path(component),
                   operation);
    krn_trace_close(level);
    return 0;
  }
  const int n = op_row_codes(*row);
  bool out = false;
  for (int i = 0; i < n; ++i) out = out || op_is_out(row->codes[i]);
  if (out && phase == 0) return 1;
  const char* path = _ui_msg_component_path(component);
  op_tracer tracer(component, level);
  if (n == 1 && !op_is_list(row->codes[0])) {
    std::u16string text;
    op_arg(text, component, row->codes[0], *args);
    krn_trace_line(level, "Execute %s <%s> UI_%s_Op: %ws", klass, path, row->name, text.c_str());
  } else {
    krn_trace_line(level, "Execute %s <%s> UI_%s_Op", klass, path, row->name);
    tracer.fixed(*row, *args);
    const int last = n > 0 ? row->codes[n - 1] : 0;
    if (last == 1 || last == 2 || last == 3) {
      tracer.list(last, *args);
    } else if (last == 4) {
      tracer.nested(*args);
    }
  }
  krn_trace_close(level);
  return 0;
}

int _ui_krn_do_voperation(DBHandle component, int operation, ui_arg_cursor* args) {
  if (_ui_krn_op_valid("ui_do_operation", component, operation) == 0) return -1;
  // A component of a set repeats the operation on the others, whatever the
  // class method answered.
  std::optional<ui_arg_cursor> set_args;
  if (db_value_by_name(component, UI_comp_set_id_Attr) != DB_HANDLE_ERROR &&
      _ui_attr_retrieve_int(component, UI_comp_set_id_Attr) != 0) {
    set_args.emplace(*args);
  }
  // The trace after the call reads the out arguments from the start again.
  std::optional<ui_arg_cursor> after;
  if (_ui_krn_get_attr_debug() != 0) {
    ui_arg_cursor copy(*args);
    if (_ui_krn_op_trace(component, 0, operation, &copy) == 1) after.emplace(*args);
  }
  // A ghost session replays the outermost operation only: the ones it runs
  // itself come again with it, but not those of callbacks it raises.
  static std::vector<int> running;  // the callback depth of each operation under way
  const int frame = _ui_krn_callback_depth();
  std::optional<ui_arg_cursor> ghost;
  if ((running.empty() || frame > running.back()) && uig_ghost_recording() != 0) ghost.emplace(*args);
  running.push_back(frame);
  const int result = _ui_krn_class_do_voperation(component, operation, args);
  running.pop_back();
  if (set_args.has_value()) _ui_krn_compset_operation(component, operation, &*set_args);
  if (after.has_value() && result == 0) _ui_krn_op_trace(component, 1, operation, &*after);
  if (ghost.has_value() && result != -1) uig_ghost_record_execute(component, operation, &*ghost);
  return result;
}

int _ui_krn_do_operation(DBHandle component, int operation, ...) {
  va_list args;
  va_start(args, operation);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_do_voperation(component, operation, &cursor);
  va_end(args);
  return result;
}
