// The callback side of the session: the service table through which the CAD
// application's callbacks reach their routines, and the two dispatchers that
// marshal the callbacks' records by number.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/spath.h"
#include "ctwcfun/oldconv.h"
#include "plat/crtfile.h"
#include "rtlcore/xar.h"
#include "zel_gen_callbacks.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelxdr/zel_callback_rows.h"
#include "zelstubs/zel_session_api.h"
#include "zelstubs/zel_session_start.h"

namespace {

constexpr int kCallbackRows = 304;
static_assert(ZEL_CALLBACK_SERVICE_ROWS <= kCallbackRows);
static_assert(zel_cb_args_size_max <= ZEL_CALLBACK_ARGS_SIZE, "a callback's arguments outgrow their allocation");
static_assert(zel_cb_result_size_max <= ZEL_CALLBACK_RESULT_SIZE, "a callback's result outgrows its allocation");

// ---- The services of the callback table ------------------------------------------

// The plot-driver data word, handed to the plot driver's drawing functions.
void* g_plot_driver_data = nullptr;

// Each callback's descriptor and result record: reused by every call of
// that callback and valid until its next call (main thread).
struct callback_reply {
  client_to_server_out16 descriptor;
  void* result;
};
std::array<callback_reply, kCallbackRows> g_replies{};

// The static result record of callback n (allocated on its first call).
void* callback_result_record(int n) {
  callback_reply& reply = g_replies[static_cast<size_t>(n)];
  if (reply.result == nullptr) reply.result = std::calloc(1, zel_cb_rows[n].result_size + 1u);
  return reply.result;
}

// The callback's number (low 16 bits of word 5) and registry index (word 6).
int callback_number(const client_to_server_in16* request) { return request->function_code & 0xffff; }
int callback_index(const client_to_server_in16* request) { return static_cast<int>(request->function); }

void callback_store(void* result, size_t offset, int32_t value) {
  std::memcpy(static_cast<char*>(result) + offset, &value, sizeof value);
}

// The values of the row, taken from the decoded arguments, the result
// record and the registry entry.
void callback_values(const zel_cb_row& row, const client_to_server_in16* request, void* result,
                     const callback_registry_entry& entry, zel_cb_arg* out) {
  auto* args = static_cast<char*>(request->record);
  for (int i = 0; i < row.value_count; ++i) {
    const zel_cb_value& v = row.values[i];
    zel_cb_arg& a = out[i];
    a.p = nullptr;
    switch (v.source) {
      case ZEL_CB_ARG_WORD: std::memcpy(&a.i, args + v.offset, sizeof a.i); break;
      case ZEL_CB_ARG_DOUBLE: std::memcpy(&a.d, args + v.offset, sizeof a.d); break;
      case ZEL_CB_ARG_POINTER: std::memcpy(&a.p, args + v.offset, sizeof a.p); break;
      case ZEL_CB_ARG_AT: a.p = args + v.offset; break;
      case ZEL_CB_RESULT_AT: a.p = static_cast<char*>(result) + v.offset; break;
      case ZEL_CB_DATA:
        a.p = v.offset == 0 ? entry.user_data : reinterpret_cast<void*>(entry.more_data[v.offset - 1]);
        break;
      case ZEL_CB_PLOT: a.p = g_plot_driver_data; break;
      case ZEL_CB_ZERO: a.i = 0; break;
    }
  }
}

// The service of a callback of the table: finds the application's function
// in the row's registry, calls it with the row's values and keeps its result
// where the row says. A persistent index outside the table answers nothing.
void* callback_serve(void* header) {
  auto* request = static_cast<client_to_server_in16*>(header);
  const int n = callback_number(request);
  if (n <= 0 || n >= kCallbackRows) return nullptr;
  const zel_cb_row& row = zel_cb_rows[n];
  const int index = callback_index(request);
  const callback_registry_entry* entry =
      row.table == 'P' ? callback_registry_persistent(index) : callback_registry_counted(index);
  if (row.table == 'P' && entry == nullptr) return nullptr;
  callback_reply& reply = g_replies[static_cast<size_t>(n)];
  reply.descriptor = client_to_server_out16{};
  void* result = row.result_size != 0 ? callback_result_record(n) : nullptr;
  if (row.store != ZEL_CB_STORE_NONE) reply.descriptor.record = result;
  void* function = entry != nullptr ? entry->function : nullptr;
  if (function == nullptr) {
    if (row.missing == ZEL_CB_MISSING_SKIP) {
      reply.descriptor.record = nullptr;
    } else if (row.missing != ZEL_CB_MISSING_KEEP && row.store != ZEL_CB_STORE_NONE) {
      callback_store(result, row.store_offset, row.missing == ZEL_CB_MISSING_ZERO || row.store == ZEL_CB_STORE_ZERO
                                                   ? 0
                                                   : ZEL_TK_COMM_ERROR);
    }
    return &reply.descriptor;
  }
  std::array<zel_cb_arg, 12> values{};
  callback_values(row, request, result, *entry, values.data());
  const int answer = row.invoke(reinterpret_cast<void (*)()>(function), values.data());
  if (row.store != ZEL_CB_STORE_NONE) {
    callback_store(result, row.store_offset, row.store == ZEL_CB_STORE_ZERO ? 0 : answer);
  }
  return &reply.descriptor;
}

// ---- Services written by hand -----------------------------------------------------

// A service's cleared descriptor pointing at its result record.
client_to_server_out16* callback_with_record(int n) {
  callback_reply& reply = g_replies[static_cast<size_t>(n)];
  reply.descriptor = client_to_server_out16{};
  reply.descriptor.record = callback_result_record(n);
  return &reply.descriptor;
}

// A service answering the int given, in field 1 of its result record.
client_to_server_out16* callback_answer(int n, int32_t value) {
  client_to_server_out16* descriptor = callback_with_record(n);
  callback_store(descriptor->record, 0, value);
  return descriptor;
}

// A service without a result record.
client_to_server_out16* callback_nothing(int n) {
  callback_reply& reply = g_replies[static_cast<size_t>(n)];
  reply.descriptor = client_to_server_out16{};
  return &reply.descriptor;
}

// 73: this client's release number.
void* callback_release(void*) { return callback_answer(73, get_cur_frnpgm_version()); }

// 74: the executable's path and the text root, without language directories.
void* callback_client_paths(void* header) {
  const auto* args = static_cast<const zel_cb74_in*>(static_cast<client_to_server_in16*>(header)->record);
  set_frnpgm_text_paths(args->f3, args->f4, -2);
  return callback_answer(74, 1);
}

// 75: the stored outgoing call once more.
void* callback_reversed_call(void*) {
  make_reversed_call();
  return callback_answer(75, 1);
}

// The result record of 76, which no row sends.
int32_t g_display_list_result = 0;

// 76: the persistent function with its six data words; its result is kept
// but not sent.
void* callback_display_list(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  using display_list_fn = int (*)(void*, void*, void*, void*, void*, void*);
  const auto m = entry->more_data;
  auto data = [](intptr_t word) { return reinterpret_cast<void*>(word); };
  g_display_list_result = reinterpret_cast<display_list_fn>(entry->function)(entry->user_data, data(m[0]), data(m[1]), data(m[2]),
                                                            data(m[3]), data(m[4]));
  return callback_nothing(76);
}

// 89, 99 to 102: the descriptor alone.
void* callback_client_exit(void*) { return callback_nothing(89); }
template <int N>
void* callback_untouched(void*) {
  return callback_nothing(N);
}

// 107: the session's exit, to the function set with zel_notify_on_svr_exit.
void* callback_server_exit(void* header) {
  const auto* args = static_cast<const zel_cb107_in*>(static_cast<client_to_server_in16*>(header)->record);
  if (const zel_svr_exit_callback exit = zel_svr_exit_callback_get()) exit(args->f1);
  return callback_answer(107, 1);
}

// 127: the ping's answer, its argument plus one.
void* callback_ping(void* header) {
  const auto* args = static_cast<const zel_cb127_in*>(static_cast<client_to_server_in16*>(header)->record);
  return callback_answer(127, static_cast<int32_t>(static_cast<uint32_t>(args->f1) + 1u));
}

// 136: the persistent function gets the model item (or null) and the
// handle it may hand back.
void* callback_feature_regen(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  const auto* args = static_cast<const zel_cb136_in*>(request->record);
  auto* result = static_cast<zel_cb136_out*>(callback_result_record(136));
  using regen_fn = int (*)(ZelModelitem*, uint32_t*);
  result->status = reinterpret_cast<regen_fn>(entry->function)(args->f1, &result->f2);
  return callback_with_record(136);
}

// 69: the persistent function gets the two texts, the command records and
// their count (the record refuses more than 10,000).
void* callback_dcm_from_zel(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  const auto* args = static_cast<const zel_cb69_in*>(request->record);
  using dcm_fn = int (*)(char16_t*, char16_t*, void*, int32_t);
  const int answer = reinterpret_cast<dcm_fn>(entry->function)(args->f1, args->f2, args->f3,
                                                               static_cast<int32_t>(args->f3_count));
  return callback_answer(69, answer);
}

// 71: the help lines of a key. "hlpfiles.txt" and the help files are looked
// for in the client's full help and text directories, then in the current
// one; they are UTF-8 with LF or CR LF line ends.
constexpr size_t kHelpWordBytes = 259;    // a key or a file name
constexpr size_t kHelpLineUnits = 100;    // a help line, in UTF-16 units
char16_t* g_help_text = nullptr;          // the last reply's lines

std::string help_narrow(const char16_t* text) {
  std::string out;
  if (text == nullptr) return out;
  std::vector<char> buffer(std::char_traits<char16_t>::length(text) * 4 + 1);
  if (wstr_to_str(buffer.data(), text) != nullptr) out = buffer.data();
  return out;
}

bool help_same_key(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The most a help file (or the list of them) may hold.
constexpr int64_t kHelpFileCap = int64_t{16} << 20;

// The bytes of the file of name: as given, else in the full help and text
// directories. Only a regular file is read, and only one of at most
// kHelpFileCap bytes: what else is found there ends the search unread.
bool help_read(const std::string& name, std::istringstream* in) {
  std::string bytes;
  plat::FileRefusal why = plat::read_regular_file(name.c_str(), kHelpFileCap, &bytes);
  char16_t dir[SEARCH_PATH_SIZE];
  for (int kind : {SEARCH_PATH_FULLHELP, SEARCH_PATH_TEXT}) {
    if (why != plat::FileRefusal::cannot_open || (!name.empty() && name[0] == '/')) break;
    if (get_search_path(kind, dir) == 0 && dir[0] != 0)
      why = plat::read_regular_file((help_narrow(dir) + "/" + name).c_str(), kHelpFileCap, &bytes);
  }
  if (why != plat::FileRefusal::none) return false;
  in->str(std::move(bytes));
  return true;
}

bool help_line(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// The file named for key: the first line whose key is the whole key (any
// case) ends the search; one whose key is the part behind the first '&' is
// kept unless a whole match follows. Lines whose words do not fit are skipped.
std::string help_file_for(const std::string& key) {
  std::istringstream list;
  if (!help_read("hlpfiles.txt", &list)) return "";
  const size_t amp = key.find('&');
  const std::string tail = amp == std::string::npos ? std::string() : key.substr(amp + 1);
  std::string candidate;
  for (std::string line; help_line(list, &line);) {
    std::istringstream words(line);
    std::string word, file;
    if (!(words >> word >> file) || word.size() > kHelpWordBytes || file.size() > kHelpWordBytes) continue;
    if (help_same_key(word, key)) return file;
    if (amp != std::string::npos && candidate.empty() && help_same_key(word, tail)) candidate = file;
  }
  return candidate;
}

void* callback_help_array(void* header) {
  const auto* args = static_cast<const zel_cb71_in*>(static_cast<client_to_server_in16*>(header)->record);
  auto* result = static_cast<zel_cb71_out*>(callback_result_record(71));
  std::free(g_help_text);
  g_help_text = nullptr;
  *result = zel_cb71_out{};
  client_to_server_out16* descriptor = callback_with_record(71);
  const std::string file = help_file_for(help_narrow(args->f1));
  std::istringstream help;
  if (file.empty() || !help_read(file, &help)) return descriptor;
  const size_t size = help.str().size();
  // One wide buffer of twice the file's size and a terminator: each line's
  // units with its null take no more than its bytes with its line end.
  const size_t units = size + 1;
  g_help_text = static_cast<char16_t*>(std::calloc(units, sizeof(char16_t)));
  if (g_help_text == nullptr) return descriptor;
  size_t at = 0;
  int lines = 0;
  std::vector<char16_t> wide;
  for (std::string line; help_line(help, &line) && at < units;) {
    wide.assign(line.size() + 1, 0);
    if (str_to_wstr(wide.data(), line.c_str()) == nullptr) wide[0] = 0;
    size_t n = std::min(std::char_traits<char16_t>::length(wide.data()), kHelpLineUnits);
    n = std::min(n, units - at - 1);
    std::memcpy(g_help_text + at, wide.data(), n * sizeof(char16_t));
    at += n + 1;
    ++lines;
  }
  result->f1 = 1;
  result->f2 = static_cast<int32_t>(units * sizeof(char16_t));
  result->f3 = lines;
  result->f4 = g_help_text;
  return descriptor;
}

// 189: the persistent function gets the file record, the word behind it
// (never filled: 0) and the status it may set; its result is the second.
void* callback_modify_pre(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  auto* args = static_cast<zel_cb189_in*>(request->record);
  auto* result = static_cast<zel_cb189_out*>(callback_result_record(189));
  using modify_fn = int (*)(void*, int32_t, int32_t*);
  result->f2 = reinterpret_cast<modify_fn>(entry->function)(args->f1, 0, &result->status);
  return callback_with_record(189);
}

// 159: the weld groups' enums go into a new array of a8 zeroed elements,
// kept with the reply until the next call. A count beyond what one array
// holds answers -10 without calling the function.
void* callback_weld_groups(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  auto* result = static_cast<zel_cb159_out*>(callback_result_record(159));
  zel_cb_rows[159].result(zel_xdr_free_stream(), result);
  *result = zel_cb159_out{};
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  const auto* args = static_cast<const zel_cb159_in*>(request->record);
  client_to_server_out16* descriptor = callback_with_record(159);
  constexpr int kEnumBytes = sizeof(int32_t);
  if (args->f8 < 0 || args->f8 > xar_max_count(kEnumBytes)) {
    result->f2 = ZEL_TK_OUT_OF_MEMORY;
    return descriptor;
  }
  result->f1 = static_cast<int32_t*>(xar_alloc(args->f8, kEnumBytes, 1));
  using weld_groups_fn = int (*)(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t*, char16_t (*)[32], int32_t,
                                 int32_t*);
  result->f2 = reinterpret_cast<weld_groups_fn>(entry->function)(args->f1, args->f2, args->f3, args->f4, args->f5,
                                                                 args->f6, args->f7, args->f8, result->f1);
  return descriptor;
}

// 153: the bracket function gets the value and may change it; the reply
// carries the value as the function left it (cleared when none came) and
// the function's result. The value's text stays the argument record's,
// which lives until the reply is sent.
void* callback_bracket(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr) return nullptr;
  const auto* args = static_cast<const zel_cb153_in*>(request->record);
  auto* result = static_cast<zel_cb153_out*>(callback_result_record(153));
  *result = zel_cb153_out{};
  using bracket_fn = int (*)(uint32_t, ZelMenuItemId*, int32_t, void*);
  const int answer =
      reinterpret_cast<bracket_fn>(entry->function)(args->f1, args->f2, args->f3, entry->user_data);
  if (args->f2 != nullptr) result->f1 = *args->f2;
  result->f2 = answer;
  return callback_with_record(153);
}

// Releases an array of the reply with what each element owns.
template <typename Element>
void callback_release_owning(Element** array, int (*routine)(XDR*, Element*)) {
  void* elements = *array;
  const int count = xar_count_checked(&elements);
  for (int i = 0; i < count; ++i) routine(zel_xdr_free_stream(), &(*array)[i]);
  xar_free(&elements);
  *array = nullptr;
}

// 177: the analysis results, parameters and geometry items, into new empty
// arrays; the previous reply's arrays go first with what their elements
// own. With a2 = 1 the geometry items travel without their own items,
// which are released here rather than dropped.
void* callback_analysis_result(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const auto* args = static_cast<const zel_cb177_in*>(request->record);
  auto* result = static_cast<zel_cb177_out*>(callback_result_record(177));
  callback_release_owning(&result->f1, xdr_ZelAnalysisParam);
  callback_release_owning(&result->f2, xdr_ZelAnalysisGeomitem);
  *result = zel_cb177_out{};
  result->f1 = static_cast<ZelAnalysisParam*>(xar_alloc(0, sizeof(ZelAnalysisParam), 1));
  result->f2 = static_cast<ZelAnalysisGeomitem*>(xar_alloc(0, sizeof(ZelAnalysisGeomitem), 1));
  client_to_server_out16* descriptor = callback_with_record(177);
  const callback_registry_entry* entry = callback_registry_counted(callback_index(request));
  if (entry == nullptr || entry->function == nullptr) {
    result->f3 = ZEL_TK_COMM_ERROR;
    return descriptor;
  }
  using result_fn = int (*)(uint32_t, int32_t, ZelAnalysisParam**, ZelAnalysisGeomitem**);
  result->f3 = reinterpret_cast<result_fn>(entry->function)(args->f1, args->f2, &result->f1, &result->f2);
  void* items = result->f2;
  const int count = args->f2 == 1 ? xar_count_checked(&items) : 0;
  for (int i = 0; i < count; ++i) {
    xdr_ZelAnalysisGeomitem(zel_xdr_free_stream(), &result->f2[i]);
    result->f2[i].items = nullptr;
  }
  return descriptor;
}

// 157: the application's termination, after which no call goes out.
void* callback_call_terminate(void*) {
  app_user_terminate();
  set_calls_suppressed(1);
  return callback_nothing(157);
}

// 215 and 243: the persistent function gets the menu's name; the result
// record stays 0.
void* callback_popup_menu(void* header) {
  const auto* request = static_cast<client_to_server_in16*>(header);
  const int n = callback_number(request);
  const callback_registry_entry* entry = callback_registry_persistent(callback_index(request));
  if (entry == nullptr || (n != 215 && n != 243)) return nullptr;
  void* name = n == 215 ? static_cast<void*>(static_cast<zel_cb215_in*>(request->record)->f1)
                        : static_cast<void*>(static_cast<zel_cb243_in*>(request->record)->f1);
  reinterpret_cast<void (*)(void*)>(entry->function)(name);
  return callback_nothing(n);
}
constexpr const char* kForeign = "Foreign program";
constexpr const char* kZelvo = "Zelvo";

// Callback 123: the session asks for the top synchronized function.
void* callback_exec_sync(void*) {
  static client_to_server_out16 descriptor;
  descriptor = client_to_server_out16{};
  exec_sync_function();
  return &descriptor;
}

void* callback_initialize(void* request) {
  return user_initialize(static_cast<client_to_server_in16*>(request));
}

void* callback_terminate(void* request) { user_terminate(static_cast<client_to_server_in16*>(request)); }

const std::array<product_service_row, ZEL_CALLBACK_SERVICE_ROWS>& callback_rows() {
  static const auto rows = [] {
    std::array<product_service_row, ZEL_CALLBACK_SERVICE_ROWS> r{};
    for (int n = 0; n < ZEL_CALLBACK_SERVICE_ROWS; ++n)
      if (zel_cb_rows[n].table != 0) r[static_cast<size_t>(n)].routine = callback_serve;
    r[2].routine = callback_initialize;
    r[3].routine = callback_terminate;
    r[69].routine = callback_dcm_from_zel;
    r[71].routine = callback_help_array;
    r[73].routine = callback_release;
    r[74].routine = callback_client_paths;
    r[75].routine = callback_reversed_call;
    r[76].routine = callback_display_list;
    r[89].routine = callback_client_exit;
    r[99].routine = callback_untouched<99>;
    r[100].routine = callback_untouched<100>;
    r[101].routine = callback_untouched<101>;
    r[102].routine = callback_untouched<102>;
    r[107].routine = callback_server_exit;
    r[123].routine = callback_exec_sync;
    r[127].routine = callback_ping;
    r[136].routine = callback_feature_regen;
    r[153].routine = callback_bracket;
    r[157].routine = callback_call_terminate;
    r[177].routine = callback_analysis_result;
    r[159].routine = callback_weld_groups;
    r[189].routine = callback_modify_pre;
    r[215].routine = callback_popup_menu;
    r[243].routine = callback_popup_menu;
    return r;
  }();
  return rows;
}

struct callback_tables {
  std::array<xdr_table_row, kCallbackRows> arguments{};
  std::array<xdr_table_row, kCallbackRows> results{};
  std::array<const char*, kCallbackRows> names{};
  zel_api_tables view{};
};

const callback_tables& callback_tables_built() {
  static const callback_tables* tables = [] {
    auto* t = new callback_tables;
    for (int n = 0; n < kCallbackRows && n < zel_cb_row_count; ++n) {
      const zel_cb_row& row = zel_cb_rows[n];
      t->names[static_cast<size_t>(n)] = row.name[0] != 0 ? row.name : nullptr;
      t->arguments[static_cast<size_t>(n)].routine = row.args;
      t->results[static_cast<size_t>(n)].routine = row.result;
    }
    t->arguments[2].routine = xdr_user_initialize_in;
    t->results[2].routine = xdr_user_initialize_out;
    t->view = zel_api_tables{t->arguments.data(), t->results.data(), t->names.data(), kCallbackRows};
    return t;
  }();
  return *tables;
}

const char* callback_direction_word(int direction) {
  return direction == ZEL_XDR_ENCODE ? "Sending" : direction == ZEL_XDR_DECODE ? "Receiving" : "Freeing";
}

// decoding_side: the side named when a decoding or freeing stream fails.
int callback_dispatch(XDR* xdrs, void* record, int n, bool result) {
  const zel_api_tables& t = callback_tables_built().view;
  const bool traced = (callback_debug_mask & 4) != 0;
  const int direction = static_cast<int>(zel_xdr_direction(xdrs));
  const char* first = result ? kForeign : kZelvo;
  const char* second = result ? kZelvo : kForeign;
  auto trace = result ? trace_callback_result : trace_callback_args;
  if (traced) trace(t, direction, 0, n, record, first, "Sending");
  const xdr_table_row* rows = result ? t.results : t.arguments;
  // A reply without a result record (a service that leaves the descriptor's
  // record null) sends nothing, whatever the row holds.
  zel_xdr_proc routine = n >= 0 && n < kCallbackRows && record != nullptr ? rows[n].routine : nullptr;
  if (routine != nullptr && routine(xdrs, record) == 0) {
    if (traced && t.names[n] != nullptr) {
      const char* side = direction == ZEL_XDR_ENCODE ? first : second;
      stdio_redirect_printf("%s : [%s] (%s) Failed\n", side, t.names[n], callback_direction_word(direction));
    }
    return xdr_zeldev_fail();
  }
  if (traced) trace(t, direction, 1, n, record, second, result ? "Receiving" : "Received");
  return 1;
}

}  // namespace

const product_service_row* callback_service_rows() { return callback_rows().data(); }

void set_plot_driver_data(void* word) { g_plot_driver_data = word; }
void* plot_driver_data() { return g_plot_driver_data; }
const zel_api_tables& callback_marshal_tables() { return callback_tables_built().view; }

int callback_args_dispatch(XDR* xdrs, void* record, int n) { return callback_dispatch(xdrs, record, n, false); }
int callback_result_dispatch(XDR* xdrs, void* record, int n) { return callback_dispatch(xdrs, record, n, true); }
