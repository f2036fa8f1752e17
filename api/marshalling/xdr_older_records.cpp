// Unions and nested records of the older API's records. Lists a peer sends
// (directory entries, tolerance references) are walked in a loop, not by
// recursion, so their length cannot exhaust the stack.
#include <cstdlib>
#include <cstring>

#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_older.h"

using namespace zelxdr;

namespace {

// The constants ending in From are release numbers compared with direct_release. Nothing on the
// wire says whether a guarded field is there, so both ends must apply the same threshold or the
// fields after it are read out of step.
constexpr int kValueFiveFrom = 150000;
constexpr int kNestedParamsFrom = 210009818;
constexpr int kSubclassFrom = 140001;
constexpr int kGtolListFrom = 129336;
// Used for the ids of both xdr_ZelGtolRef and xdr_ZelGtol, so it must not exceed the ids array of
// either record.
constexpr int kGtolIds = 25;
constexpr u_int kVarArgTextMax = 100000;
// Parameters nest parameters: a peer's nesting is bounded.
constexpr int kMaxParamNesting = 16;
// The depth of nested lists in xdr_Zel_parameter_info, which calls itself through param_proc and
// has no argument to carry it. Being per thread, it keeps records handled at the same time on
// other threads from adding to each other's depth.
thread_local int t_param_nesting = 0;

// Turns a yes or no into the int answer of the XDR routines: 1 on success, otherwise whatever
// xdr_zeldev_fail gives, so a failure is signalled at the level that noticed it.
int older_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

// Reports an unknown union type without failing the call. It is silent while freeing and in run
// mode 0. The format must hold exactly one %d, as one int is passed.
void older_report(const XDR* x, const char* format, int type) {
  if (!freeing(x) && get_run_mode() != 0) fmt_print(format, type);
}

// Moves n doubles in a row and writes no count itself: the callers here pass lengths fixed by the
// record, such as 9 for a 3 by 3 matrix given by its first element.
bool older_doubles(XDR* x, double* v, int n) { return xdr_run(x, v, n, sizeof *v, zel_xdr_double); }

// libtirpc's xdr_reference, which would hand a null object to the element
// routine when encoding.
template <typename T>
bool referenced(XDR* x, T** slot, xdrproc_t proc) {
  // Null is refused for encoding alone. On decode, xdr_reference takes a null slot as a request to
  // allocate sizeof(T) bytes, and on free it has nothing to do for one.
  if (encoding(x) && *slot == nullptr) return false;
  return xdr_reference(x, reinterpret_cast<char**>(slot), sizeof(T), proc) != 0;
}

// Gives the recursion its element signature: the array routine passes a void pointer for each
// nested parameter.
int param_proc(XDR* x, void* p) {
  return xdr_Zel_parameter_info(x, static_cast<Zel_parameter_info*>(p));
}

}  // namespace

// The flag goes first because the receiver needs it to know what follows: nothing for 0, three
// doubles for 1. Another value is reported and accepted with no arm moved.
int xdr_menupoint_union(XDR* xdrs, ZelMenupoint* menupoint) {
  if (!xdr_bool(xdrs, &menupoint->flag)) return xdr_zeldev_fail();
  switch (menupoint->flag) {
    case 0:
      return 1;
    case 1:
      return older_done(older_doubles(xdrs, menupoint->point, 3));
    default:
      older_report(xdrs, "xdr_menupoint_union: Invalid menupoint_flag %d\n", menupoint->flag);
      return 1;
  }
}

// Same shape as xdr_menupoint_union, but flag 1 is followed by one int instead of a point, so the
// two cannot stand in for each other on the wire.
int xdr_menupoint_id_union(XDR* xdrs, ZelMenupointId* menupoint) {
  if (!xdr_bool(xdrs, &menupoint->flag)) return xdr_zeldev_fail();
  switch (menupoint->flag) {
    case 0:
      return 1;
    case 1:
      return older_done(xdr_int(xdrs, &menupoint->id));
    default:
      older_report(xdrs, "xdr_menupoint_union: Invalid menupoint_flag %d\n", menupoint->flag);
      return 1;
  }
}

namespace {

// One typed argument; an unknown type passes alone, reported under the
// routine's own name.
int var_arg_typed(XDR* xdrs, ZelVarArg* arg, const char* unknown) {
  // The type must be known before the union is touched, since it tells which pointer or string
  // member is live, both for decoding and for freeing.
  if (!xdr_int(xdrs, &arg->type)) return xdr_zeldev_fail();
  auto& v = arg->value;
  switch (arg->type) {
    case 0:
      return 1;
    case 1:
      // The number sits behind a pointer. Encoding a null one fails, decoding into a null one
      // allocates it, and freeing releases it and clears the slot.
      return older_done(referenced(xdrs, &v.i_val, reinterpret_cast<xdrproc_t>(xdr_int)));
    case 2:
      return older_done(referenced(xdrs, &v.d_val, reinterpret_cast<xdrproc_t>(xdr_double)));
    case 3:
      return older_done(xdr_wstring(xdrs, &v.wtext) != 0);
    case 4:
      // The cap bounds what a decoded length can make this routine allocate.
      return older_done(xdr_char_str_alloc(xdrs, &v.text, kVarArgTextMax) != 0);
    default:
      older_report(xdrs, unknown, arg->type);
      return 1;
  }
}

}  // namespace

// Shares its body with the loop of xdr_VarArgList; the two differ in the name under which an
// unknown type is reported.
int xdr_var_arg(XDR* xdrs, ZelVarArg* arg) {
  return var_arg_typed(xdrs, arg, "xdr_var_arg: Invalid type %d\n");
}

int xdr_var_arg_list(XDR* xdrs, ZelVarArgList* list) {
  // The arguments live in the record's own slots: a larger count is
  // refused before the record takes it.
  u_int count = list->count;
  // The count is read into a local so that a refused one leaves the record unchanged. When
  // freeing, xdr_u_int moves nothing, so the same test then checks the count the record already
  // holds.
  if (!xdr_u_int(xdrs, &count) || count > ZEL_VAR_ARG_SLOTS) return xdr_zeldev_fail();
  list->count = count;
  // Just the filled slots travel: a count of 3 moves args[0] to args[2]. xdr_VarArgList moves the
  // whole array for the same record, so the two forms do not match on the wire.
  for (uint32_t i = 0; i < list->count; ++i) {
    if (!xdr_var_arg(xdrs, &list->args[i])) return xdr_zeldev_fail();
  }
  return 1;
}

int xdr_VarArgList(XDR* xdrs, ZelVarArgList* list) {
  // The count says how many slots the caller filled; all ten travel.
  if (!xdr_u_int(xdrs, &list->count)) return xdr_zeldev_fail();
  // The loop is bounded by the array, not by the count. When encoding, the slots beyond the count
  // are sent too, so they need a valid type as well, for instance 0, which carries no value.
  for (ZelVarArg& arg : list->args) {
    if (!var_arg_typed(xdrs, &arg, "xdr_VarArg: Invalid type %d\n")) return xdr_zeldev_fail();
  }
  return 1;
}

// Sends name, parameter type and value type, then the one union member that the value type names.
// Type 6 holds a list of further parameters, which brings the call back here one level deeper.
int xdr_Zel_parameter_info(XDR* xdrs, Zel_parameter_info* info) {
  int release = direct_release(xdrs);
  if (!xdr_wchar_buf(xdrs, info->name, 32) || !xdr_int(xdrs, &info->param_type)) {
    return xdr_zeldev_fail();
  }
  // Older releases know no value type 5: the sender's record says 1 too.
  if (encoding(xdrs) && release < kValueFiveFrom && info->value_type == 5) info->value_type = 1;
  // Sent after the rewrite above, so the switch below uses the type the receiver will see. Types 1
  // and 5 share the int arm, so the rewrite changes no bytes after the type. It does change the
  // caller's record, which keeps the 1.
  if (!xdr_int(xdrs, &info->value_type)) return xdr_zeldev_fail();
  auto& v = info->value;
  switch (info->value_type) {
    case 1:
    case 5:
      return older_done(xdr_int(xdrs, &v.int_value));
    case 2:
      return older_done(xdr_double(xdrs, &v.double_value));
    case 3:
      return older_done(xdr_wchar_buf(xdrs, v.text, 80) != 0);
    case 6: {
      // For an older release the type alone travels: neither the count nor the elements follow it,
      // and the list fields are left as they were.
      if (release < kNestedParamsFrom) return 1;
      // The test allows 16 lists inside one another: the outermost sees depth 0, the sixteenth
      // sees 15, and a seventeenth sees 16 and is refused. Freeing is exempt, so that depth alone
      // does not stop a list from being released.
      if (!freeing(xdrs) && t_param_nesting >= kMaxParamNesting) return xdr_zeldev_fail();
      // Raised and lowered around a single call. A return added between the two would leave this
      // thread's depth too high and make later, shallower records fail.
      ++t_param_nesting;
      void* items = v.list.items;
      auto* count = reinterpret_cast<uint32_t*>(&v.list.count);
      bool ok = xdr_int(xdrs, &v.list.count) &&
                xdr_array_vrq_counted(xdrs, &items, count, sizeof(Zel_parameter_info), param_proc);
      // Written back whether or not the call succeeded, so that a block allocated before a failure
      // can still be reached and released through the record.
      v.list.items = static_cast<Zel_parameter_info*>(items);
      --t_param_nesting;
      return older_done(ok);
    }
    default:
      older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", info->value_type);
      return 1;
  }
}

int xdr_Zel_object_info(XDR* xdrs, Zel_object_info* info) {
  // The setting outlives this call, so it must be switched off again on both outcomes. That is why
  // the texts are joined into one bool and tested after the reset instead of returning at the
  // first failure.
  set_xdr_lenient_strings(1);
  bool texts = xdr_wchar_buf(xdrs, info->name, 80) && xdr_wchar_buf(xdrs, info->type, 10) &&
               xdr_wchar_buf(xdrs, info->path, 260) && xdr_wchar_buf(xdrs, info->device, 20) &&
               xdr_wchar_buf(xdrs, info->host, 80);
  set_xdr_lenient_strings(0);
  if (!texts || !xdr_int(xdrs, &info->version)) return xdr_zeldev_fail();
  // The subclass is the last field, so for a release below 140001 the record simply ends one int
  // earlier and a decoder keeps whatever subclass the caller had put there.
  if (direct_release(xdrs) >= kSubclassFrom) return older_done(xdr_int(xdrs, &info->subclass));
  return 1;
}

int xdr_Zel_object_value(XDR* xdrs, Zel_object_value* value) {
  for (int32_t& id : value->ids) {
    if (!xdr_int(xdrs, &id)) return xdr_zeldev_fail();
  }
  if (!xdr_wchar_buf(xdrs, value->name, 32) || !xdr_int(xdrs, &value->type)) {
    return xdr_zeldev_fail();
  }
  auto& v = value->value;
  switch (value->type) {
    case 50:
      return older_done(xdr_double(xdrs, &v.d_val));
    case 51: {
      // This type sends its text whole and then the first four bytes a second time as an int, so
      // both reads are needed to stay in step with the stream.
      if (!xdr_wchar_buf(xdrs, v.text, 32)) return xdr_zeldev_fail();
      // The int travels over the text's first four bytes.
      int32_t word = 0;
      // Copied through a local because the text is an array of 16-bit characters, and reading it
      // through an int pointer would break the aliasing rules.
      std::memcpy(&word, v.text, sizeof word);
      if (!xdr_int(xdrs, &word)) return xdr_zeldev_fail();
      // On decode the int arrives after the text and wins: it replaces the first two 16-bit
      // characters.
      if (decoding(xdrs)) std::memcpy(v.text, &word, sizeof word);
      return 1;
    }
    case 52:
      return older_done(xdr_int(xdrs, &v.i_val));
    case 53:
      return older_done(xdr_short(xdrs, &v.short_val));
    default:
      older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", value->type);
      return 1;
  }
}

// Moves a linked list as entry, more flag, entry, more flag. Decoding overwrites entry->next, so
// the caller must pass a head with no chain behind it, or that chain is lost.
int xdr_ZelNodeDirEntry(XDR* xdrs, ZelNodeDirEntry* entry) {
  if (freeing(xdrs)) {
    // The head belongs to the caller, so freeing starts at the entry after it. The entries come
    // from calloc below, hence std::free, and next is read before its entry goes.
    for (ZelNodeDirEntry* e = entry->next; e != nullptr;) {
      ZelNodeDirEntry* next = e->next;
      std::free(e);
      e = next;
    }
    // Clearing the link makes a second free of the same head find nothing to release.
    entry->next = nullptr;
    return 1;
  }
  for (ZelNodeDirEntry* e = entry; e != nullptr; e = e->next) {
    if (!xdr_int(xdrs, &e->id) || !narrow_text(xdrs, e->text, 256)) return xdr_zeldev_fail();
    // Three entries send the flags 1, 1, 0. When decoding, the flag starts at 0 and is replaced by
    // the one read in the next statement.
    bool_t more = encoding(xdrs) && e->next != nullptr;
    if (!xdr_bool(xdrs, &more)) return xdr_zeldev_fail();
    if (decoding(xdrs)) {
      // calloc leaves the new entry's own next null, so a decode that fails partway still leaves a
      // properly ended list for the freeing branch to walk.
      e->next = more ? static_cast<ZelNodeDirEntry*>(std::calloc(1, sizeof(ZelNodeDirEntry)))
                     : nullptr;
      if (more && e->next == nullptr) return xdr_zeldev_fail();
    }
  }
  return 1;
}

// Types 1 and 5 share the int arm, as in xdr_Zel_parameter_info, but here type 5 is sent unchanged
// whatever the release.
int xdr_Zel_surf_fin_val(XDR* xdrs, Zel_surf_fin_val* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  auto& v = value->value;
  switch (value->type) {
    case 1:
    case 5:
      return older_done(xdr_int(xdrs, &v.i_val));
    case 2:
      return older_done(xdr_double(xdrs, &v.d_val));
    case 3:
      return older_done(xdr_wchar_buf(xdrs, v.text, 80) != 0);
    default:
      older_report(xdrs, "xdr_Zel_surf_fin_val : Invalid type %d\n", value->type);
      return 1;
  }
}

int xdr_ZelViewGeneral(XDR* xdrs, ZelViewGeneral* g) {
  return older_done(xdr_int(xdrs, &g->first) && xdr_int(xdrs, &g->second) &&
                    older_doubles(xdrs, g->point, 3));
}

int xdr_ZelViewProjection(XDR* xdrs, ZelViewProjection* p) {
  return older_done(xdr_opaque_handle(xdrs, &p->view) && xdr_int(xdrs, &p->first) &&
                    xdr_int(xdrs, &p->second) && older_doubles(xdrs, p->point, 3) &&
                    xdr_double(xdrs, &p->scale) && xdr_ZelMatrix(xdrs, p->matrix));
}

// The type picks between two layouts of different length. Both routines already answer through
// older_done, so their result is passed on as it is.
int xdr_Zel_draw_view(XDR* xdrs, Zel_draw_view* view) {
  if (!xdr_int(xdrs, &view->type)) return xdr_zeldev_fail();
  switch (view->type) {
    case 0:
      return xdr_ZelViewGeneral(xdrs, &view->view.general);
    case 1:
      return xdr_ZelViewProjection(xdrs, &view->view.projection);
    default:
      older_report(xdrs, "xdr_Zel_draw_view:unknown drawing type (%d)\n", view->type);
      return 1;
  }
}

int xdr_ZelGtolRef(XDR* xdrs, ZelGtolRef* ref) {
  // Releases below 129336 have no count, ids or chain for a reference, just the three texts and
  // the value.
  bool listed = direct_release(xdrs) >= kGtolListFrom;
  if (freeing(xdrs)) {
    // Releases the chain behind the head and leaves the head itself to its owner. It comes before
    // any field is touched, so the release does not depend on them or on the stream's release.
    for (ZelGtolRef* r = ref->next; r != nullptr;) {
      ZelGtolRef* next = r->next;
      std::free(r);
      r = next;
    }
    ref->next = nullptr;
    return 1;
  }
  for (ZelGtolRef* r = ref; r != nullptr; r = r->next) {
    if (!xdr_wchar_buf(xdrs, r->text, 80) || !narrow_text(xdrs, r->first, 80) ||
        !narrow_text(xdrs, r->second, 80) || !xdr_int(xdrs, &r->value)) {
      return xdr_zeldev_fail();
    }
    // For an older release the first reference is the whole message: links after it are not sent,
    // and on decode count, ids and next keep their former values.
    if (!listed) return 1;
    if (!xdr_int(xdrs, &r->count)) return xdr_zeldev_fail();
    if (r->count > 0) {
      // The ids travel as an array of their own count: it must be the
      // record's, and fit the record's 25.
      u_int n = static_cast<u_int>(r->count);
      // The capacity is tested first, so a count of 30 fails before the second count is read. With
      // a count of 3 the stream holds 3, then 3 again, then three ids; with 0 or less neither the
      // second count nor ids follow.
      if (r->count > kGtolIds || !xdr_u_int(xdrs, &n) || n != static_cast<u_int>(r->count)) {
        return xdr_zeldev_fail();
      }
      for (int i = 0; i < r->count; ++i) {
        if (!xdr_int(xdrs, &r->ids[i])) return xdr_zeldev_fail();
      }
    }
    bool_t more = encoding(xdrs) && r->next != nullptr;
    if (!xdr_bool(xdrs, &more)) return xdr_zeldev_fail();
    if (decoding(xdrs)) {
      // Zeroed, so the new link ends the chain until its own flag has been read, and a failure in
      // between leaves a list that can be freed.
      r->next = more ? static_cast<ZelGtolRef*>(std::calloc(1, sizeof(ZelGtolRef))) : nullptr;
      if (more && r->next == nullptr) return xdr_zeldev_fail();
    }
  }
  return 1;
}

// ---- selections and detail overlays -------------------------------------------

namespace {

// Guards the trailing double of the table overlay, type 101.
constexpr int kOverlayLastFrom = 139412;

// Moves n handles with the element routine made for them and not as plain ints; like
// older_doubles, it writes no count of its own.
bool handles(XDR* x, uint32_t* h, int n) { return xdr_run(x, h, n, sizeof *h, zel_xdr_elem_handle); }

bool older_ints(XDR* x, int32_t* v, int n) { return xdr_run(x, v, n, sizeof *v, zel_xdr_int); }

// An XDR array counted again after the record's int count, which it must
// repeat; decoding allocates count elements (memory manager), freeing runs
// the elements and releases the block.
bool counted_block(XDR* x, void** array, int32_t count, int size, zel_xdr_proc element) {
  // A count of 0 or less means no second count and no block, and leaves *array as it was. Records
  // to be decoded should therefore start with null pointers.
  if (count <= 0) return true;
  uint32_t n = static_cast<uint32_t>(count);
  // A count of 5 in the record must be followed by another 5. A different number fails here,
  // before any memory is asked for.
  if (!freeing(x) && (!xdr_u_int(x, &n) || n != static_cast<uint32_t>(count))) return false;
  if (decoding(x)) {
    // Dividing the limit by the element size keeps the test free of overflow, where multiplying a
    // large count could wrap. It also bounds the product formed in the allocation.
    if (count > ZEL_XDR_ARRAY_MAX_BYTES / size) return false;
    *array = getmem(static_cast<size_t>(count) * static_cast<size_t>(size));
    if (*array == nullptr) return false;
  }
  // Decoding has returned already if it got no block, so null here means either a free with
  // nothing to release or an encode whose count promises elements that are not there.
  if (*array == nullptr) return freeing(x);
  bool ok = xdr_run(x, *array, count, size, element);
  // The block goes after the elements have run, since they may own blocks of their own, and it
  // goes even if one of them failed. A failed decode leaves its block in *array for the caller to
  // free.
  if (freeing(x)) freemem_clear(array);
  return ok;
}

// The same into n of the record's own `capacity` entries; freeing skips them.
bool inline_entries(XDR* x, void* entries, int32_t count, int capacity, int size,
                    zel_xdr_proc element) {
  // Entries lie inside the record and the types used here own no memory, so freeing has nothing to
  // do and does not look at the count.
  if (freeing(x) || count <= 0) return true;
  // Tested before anything is written into the fixed array: with a capacity of 6, a count of 7
  // fails at once.
  if (count > capacity) return false;
  uint32_t n = static_cast<uint32_t>(count);
  if (!xdr_u_int(x, &n) || n != static_cast<uint32_t>(count)) return false;
  return xdr_run(x, entries, count, size, element);
}

bool overlay_at(XDR* x, ZelOverlayAt* at) {
  return xdr_int(x, &at->first) && xdr_int(x, &at->second) && older_doubles(x, at->point, 3);
}

int sel_ref_proc(XDR* x, void* r) {
  auto& ref = *static_cast<ZelSelRef*>(r);
  return xdr_int(x, &ref.id) && xdr_ZelSelection(x, &ref.selection);
}

int entry_proc(XDR* x, void* r) {
  auto& e = *static_cast<ZelOverlayEntry*>(r);
  return older_doubles(x, e.values, 4) && xdr_wchar_buf(x, e.name, 32) && xdr_int(x, &e.kind) &&
         xdr_wchar_buf(x, e.line, 81);
}

// A group owns its block of entries. When the table arm frees its groups, this runs for each of
// them first, so the entries go before the block that points to them.
int group_proc(XDR* x, void* r) {
  auto& g = *static_cast<ZelOverlayGroup*>(r);
  void* entries = g.entries;
  bool ok = xdr_int(x, &g.count) &&
            counted_block(x, &entries, g.count, sizeof(ZelOverlayEntry), entry_proc);
  g.entries = static_cast<ZelOverlayEntry*>(entries);
  return ok;
}

int mark_proc(XDR* x, void* r) {
  auto& m = *static_cast<ZelOverlayMark*>(r);
  return xdr_int(x, &m.first) && xdr_int(x, &m.second) && xdr_double(x, &m.value) &&
         older_doubles(x, m.point, 3);
}

// The element is 32 wide characters in place, so the caller must pass the size of that whole array
// as the stride.
int name_proc(XDR* x, void* r) { return xdr_wchar_buf(x, static_cast<char16_t*>(r), 32); }

int texts_proc(XDR* x, void* r) {
  auto& t = *static_cast<ZelOverlayTexts*>(r);
  return xdr_wchar_str_alloc_into(x, t.first, 81) && xdr_wchar_str_alloc_into(x, t.second, 81);
}

// Like group_proc, an element with a block of its own: here a block of 4-byte ints, written back
// into the item whatever the result.
int ids_proc(XDR* x, void* r) {
  auto& item = *static_cast<ZelOverlayIds*>(r);
  void* ids = item.ids;
  bool ok = xdr_int(x, &item.kind) && xdr_int(x, &item.count) &&
            counted_block(x, &ids, item.count, 4, zel_xdr_int);
  item.ids = static_cast<int32_t*>(ids);
  return ok;
}

bool overlay_arm(XDR* x, Zeldtl_overlay* o, int type) {
  // Each arm sends the type and the word again.
  if (!xdr_int(x, &o->head.type) || !xdr_int(x, &o->head.word)) return false;
  // The layout follows the type argument and not head.type, which the line above may just have
  // replaced on decode. xdr_Zeldtl_overlay compares the two afterwards.
  switch (type) {
    case 100: {
      auto& a = o->curve;
      return xdr_Vrq_curve(x, &a.curve) && xdr_int(x, &a.value) && overlay_at(x, &a.at) &&
             xdr_wchar_buf(x, a.name, 32) && xdr_double(x, &a.size) && xdr_int(x, &a.flag);
    }
    case 101: {
      auto& a = o->table;
      void* groups = a.groups;
      // Groups hold entries, so this is a block of blocks. The pointer is stored back before ok is
      // looked at, which keeps a partly decoded table reachable for release.
      bool ok = xdr_int(x, &a.count) &&
                counted_block(x, &groups, a.count, sizeof(ZelOverlayGroup), group_proc);
      a.groups = static_cast<ZelOverlayGroup*>(groups);
      return ok && xdr_int(x, &a.value) && overlay_at(x, &a.at) && xdr_ZelSelRefs(x, &a.refs) &&
             (direct_release(x) < kOverlayLastFrom || xdr_double(x, &a.last));
    }
    case 102: {
      auto& a = o->marks;
      // Marks and names lie in the record, at most 6 and 10. These two numbers must match the
      // arrays they guard, because inline_entries knows no other bound.
      return xdr_int(x, &a.value) && xdr_int(x, &a.count) &&
             inline_entries(x, a.marks, a.count, 6, sizeof(ZelOverlayMark), mark_proc) &&
             xdr_double(x, &a.size) && xdr_int(x, &a.name_count) &&
             inline_entries(x, a.names, a.name_count, 10, sizeof a.names[0], name_proc) &&
             older_ints(x, a.tail, 3);
    }
    case 103: {
      auto& a = o->notes;
      void* texts = a.texts;
      // The mark is optional: xdr_pointer sends a flag saying whether it exists, then the mark if
      // it does. Decoding allocates it and freeing releases it.
      bool ok = xdr_int(x, &a.value) && overlay_at(x, &a.at) && xdr_int(x, &a.first) &&
                xdr_int(x, &a.second) &&
                xdr_pointer(x, reinterpret_cast<char**>(&a.mark), sizeof(ZelOverlayMark),
                            reinterpret_cast<xdrproc_t>(mark_proc)) &&
                xdr_ZelSelRefs(x, &a.refs) && older_doubles(x, a.sizes, 2) &&
                xdr_int(x, &a.count) &&
                counted_block(x, &texts, a.count, sizeof(ZelOverlayTexts), texts_proc);
      a.texts = static_cast<ZelOverlayTexts*>(texts);
      return ok && xdr_ZelMatrix(x, a.matrix);
    }
    case 104: {
      auto& a = o->ids;
      void* items = a.items;
      // Each item brings its own count and block of ids, so the element routine is needed on free
      // as well, to release those before the items.
      bool ok = xdr_wchar_buf(x, a.name, 32) && xdr_int(x, &a.count) &&
                counted_block(x, &items, a.count, sizeof(ZelOverlayIds), ids_proc);
      a.items = static_cast<ZelOverlayIds*>(items);
      return ok && xdr_int(x, &a.last);
    }
    // The caller lets just 100 to 104 through; a type added there needs its own case here, or it
    // fails.
    default:
      return false;
  }
}

}  // namespace

// A flat record of handles, ints and doubles in a fixed order. It owns no memory, so a free pass
// over it releases nothing.
int xdr_ZelSelection(XDR* xdrs, ZelSelection* s) {
  return older_done(handles(xdrs, &s->owner, 1) && handles(xdrs, &s->item, 1) &&
                    older_ints(xdrs, s->path, 25) && xdr_double(xdrs, &s->param) &&
                    xdr_int(xdrs, &s->kind) && handles(xdrs, s->handles, 4) &&
                    older_ints(xdrs, s->flags, 3) && handles(xdrs, &s->view, 1) &&
                    older_doubles(xdrs, s->point, 3) && older_doubles(xdrs, s->uv, 2) &&
                    xdr_double(xdrs, &s->depth) && handles(xdrs, &s->window, 1) &&
                    xdr_int(xdrs, &s->tail));
}

// The first reference is stored in the record and the count covers just the block after it: a
// count of 2 means three references travel.
int xdr_ZelSelRefs(XDR* xdrs, ZelSelRefs* refs) {
  void* items = refs->refs;
  bool ok = sel_ref_proc(xdrs, &refs->first) && xdr_int(xdrs, &refs->count) &&
            counted_block(xdrs, &items, refs->count, sizeof(ZelSelRef), sel_ref_proc);
  refs->refs = static_cast<ZelSelRef*>(items);
  return older_done(ok && xdr_double(xdrs, &refs->value) && xdr_int(xdrs, &refs->flag));
}

int xdr_Zeldtl_overlay(XDR* xdrs, Zeldtl_overlay* overlay) {
  int32_t type = overlay->head.type;
  int32_t word = overlay->head.word;
  // Read into locals so that the record keeps its header until the type has been judged.
  if (!xdr_int(xdrs, &type) || !xdr_int(xdrs, &word)) return xdr_zeldev_fail();
  // An unknown type is accepted as those two ints alone: no arm follows, and the decoded record
  // gets the header so the caller can see the type.
  if (type < 100 || type > 104) {
    if (decoding(xdrs)) overlay->head = {type, word};
    older_report(xdrs, "xdr_Zeldtl_overlay : invalid type %d\n", type);
    return 1;
  }
  bool ok = overlay_arm(xdrs, overlay, type);
  // The arm's own type was read over the one that chose it: the layout
  // used must stay the one the record names.
  if (decoding(xdrs) && (!ok || overlay->head.type != type)) {
    // Puts back the type whose layout was filled. If the header chose 101 but the arm brought 103,
    // the memory allocated is a table's and must be released as one.
    overlay->head.type = type;
    // The marks arm owns no memory, so the freeing pass has nothing to do for it; zeroed counts
    // make the refused record claim no entries.
    if (type == 102) overlay->marks.count = overlay->marks.name_count = 0;
    // Freeing reads and writes no stream, so an otherwise empty XDR set to XDR_FREE is enough. The
    // pass follows each pointer of the arm, including those the failed decode did not reach, so
    // the record must have been zeroed before decoding.
    XDR freer{};
    freer.x_op = XDR_FREE;
    overlay_arm(&freer, overlay, type);
    return xdr_zeldev_fail();
  }
  return older_done(ok);
}

// ---- application data ----------------------------------------------------------

namespace {

// Limits both names of xdr_appd_create_data_out.
constexpr int kAppdNameMax = 32;

// 1 and 2 optional numbers, 3 a wide string, 4 and 7 bytes counted again;
// false with *known 0 for other types.
bool appd_value(XDR* x, int type, int32_t length, ZelAppdValue* v, bool* known) {
  *known = true;
  switch (type) {
    case 1:
      // Optional numbers: a null pointer travels as a flag of 0 with no number after it, and stays
      // null at the receiver.
      return xdr_pointer(x, reinterpret_cast<char**>(&v->i_val), sizeof(int32_t),
                         reinterpret_cast<xdrproc_t>(xdr_int)) != 0;
    case 2:
      return xdr_pointer(x, reinterpret_cast<char**>(&v->d_val), sizeof(double),
                         reinterpret_cast<xdrproc_t>(xdr_double)) != 0;
    case 3:
      return xdr_wstring(x, &v->wtext) != 0;
    case 4:
    case 7: {
      // The sign is tested before the cast: -1 would otherwise become 4294967295 as an unsigned
      // count.
      if (length < 0 || length > ZEL_XDR_ARRAY_MAX_BYTES) return false;
      // xdr_bytes writes the count it reads into n, so a local keeps the length field intact for
      // the comparison. A length of 12 followed by 8 bytes fails, and the buffer stays in the
      // record to be freed.
      u_int n = static_cast<u_int>(length);
      if (!xdr_bytes(x, &v->bytes, &n, static_cast<u_int>(ZEL_XDR_ARRAY_MAX_BYTES))) return false;
      // The bytes' own count repeats the length field.
      return freeing(x) || n == static_cast<u_int>(length);
    }
    default:
      *known = false;
      // Success with *known false lets each caller report the type under its own name and decide
      // how to go on.
      return true;
  }
}

}  // namespace

int xdr_appd_read_data_out(XDR* xdrs, ZelAppdReadOut* out) {
  if (!xdr_int(xdrs, &out->type) || !xdr_int(xdrs, &out->length)) return xdr_zeldev_fail();
  bool known = true;
  if (!appd_value(xdrs, out->type, out->length, &out->value, &known)) return xdr_zeldev_fail();
  if (!known) older_report(xdrs, "xdr_appd_read_data_out: Invalid type %d\n", out->type);
  // The status follows the value, so it is moved even after an unknown type, for which no value
  // bytes were taken.
  return older_done(xdr_int(xdrs, &out->status));
}

// The names and the value are allocated as they are decoded. Nothing is released here on failure,
// so the caller has to free the record after a refused decode too.
int xdr_appd_create_data_out(XDR* xdrs, ZelAppdCreateOut* out) {
  if (!xdr_opaque_handle(xdrs, &out->owner) ||
      !xdr_char_str_alloc(xdrs, &out->class_name, kAppdNameMax) || !xdr_int(xdrs, &out->first) ||
      !xdr_int(xdrs, &out->second) || !xdr_char_str_alloc(xdrs, &out->slot_name, kAppdNameMax) ||
      !xdr_int(xdrs, &out->type) || !xdr_int(xdrs, &out->length)) {
    return xdr_zeldev_fail();
  }
  bool known = true;
  if (!appd_value(xdrs, out->type, out->length, &out->value, &known)) return xdr_zeldev_fail();
  if (!known) older_report(xdrs, "xdr_appd_create_data_out: Invalid type %d\n", out->type);
  return 1;
}

// ---- small records of the older calls ------------------------------------------

namespace {

constexpr int kMsgStatusFrom = 159515;
constexpr int kIdsMax = 25;
constexpr int kFileNameMax = 100000;

}  // namespace

// Moves n ints without sending n: the caller sends it. The range is tested before the array is
// touched, so with a maximum of 25 both -1 and 26 fail.
int xdr_ZelIntVector(XDR* xdrs, int32_t* array, int n, int maximum) {
  if (n < 0 || n > maximum) return xdr_zeldev_fail();
  return older_done(older_ints(xdrs, array, n));
}

int xdr_ZelFemValue(XDR* xdrs, ZelFemValue* value) {
  u_char flag = value->flag;
  // The flag passes through a u_char local, which is what xdr_u_char works on, and is stored back
  // just on decode.
  bool ok = xdr_u_char(xdrs, &flag) && xdr_double(xdrs, &value->value);
  if (decoding(xdrs)) value->flag = flag;
  return older_done(ok);
}

int xdr_ZelCablePoints(XDR* xdrs, double (*points)[3]) {
  return older_done(older_doubles(xdrs, points[0], 3) && older_doubles(xdrs, points[1], 3));
}

// Shared layout: fem id values, the values of a tolerance and the type 1 entries of a constraint
// use it too, so a change here changes them all.
int xdr_ZelGtolRefValue(XDR* xdrs, ZelIntDouble* value) {
  return older_done(xdr_int(xdrs, &value->id) && xdr_double(xdrs, &value->value));
}
int xdr_ZelFemIdValue(XDR* xdrs, ZelIntDouble* value) { return xdr_ZelGtolRefValue(xdrs, value); }

int xdr_ZelPlotterInit(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 6)); }
// Three more routines below forward to this one, and other records embed it, so its three ints are
// a layout shared by all of them.
int xdr_ZelObjTriple(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 3)); }
int xdr_ZelFeatTriple(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }
int xdr_ZelObjSeven(XDR* xdrs, int32_t* values) { return older_done(older_ints(xdrs, values, 7)); }
int xdr_ZelIntArg(XDR* xdrs, int32_t* value) { return older_done(xdr_int(xdrs, value) != 0); }
int xdr_ZelFeatInfoFlags(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }
int xdr_ZelFeatInfoDescr(XDR* xdrs, int32_t* values) { return xdr_ZelObjTriple(xdrs, values); }

int xdr_ZelMsgFileStatus(XDR* xdrs, int32_t* status) {
  // An older release sends no status, and the call still succeeds without setting it. A caller
  // that decodes must give it a starting value.
  if (direct_release(xdrs) < kMsgStatusFrom) return 1;
  return older_done(xdr_int(xdrs, status) != 0);
}

int xdr_ZelFeatInfoNames(XDR* xdrs, ZelFeatInfoNames* names) {
  return older_done(xdr_int(xdrs, &names->id) && xdr_wchar_buf(xdrs, names->first, 32) &&
                    xdr_wchar_buf(xdrs, names->second, 32));
}

int xdr_ZelGroupNamedValue(XDR* xdrs, ZelGroupNamedValue* value) {
  return older_done(xdr_ZelPath(xdrs, value->name) && xdr_int(xdrs, &value->type) &&
                    xdr_double(xdrs, &value->value) && xdr_int(xdrs, &value->flag));
}

int xdr_ZelIdVector(XDR* xdrs, ZelIdVector* vector) {
  // The ids lie in the record, so there is nothing to release.
  if (freeing(xdrs)) return 1;
  int32_t count = vector->count;
  if (!xdr_int(xdrs, &vector->value) || !xdr_int(xdrs, &count) ||
      !xdr_ZelIntVector(xdrs, vector->ids, count, kIdsMax)) {
    return xdr_zeldev_fail();
  }
  // Stored after the vector has passed its range test, so a decoded record does not take on a
  // count outside 0 to 25.
  vector->count = count;
  return 1;
}

// Same care as xdr_ZelIdVector: the count is checked in a local and enters the record after the
// ids have arrived.
int xdr_ZelGroupMember(XDR* xdrs, ZelGroupMember* member) {
  if (freeing(xdrs)) return 1;
  int32_t count = member->count;
  if (!xdr_ZelPath(xdrs, member->name) || !xdr_opaque_handle(xdrs, &member->owner) ||
      !xdr_int(xdrs, &member->value) || !xdr_int(xdrs, &count) ||
      !xdr_ZelIntVector(xdrs, member->ids, count, kIdsMax)) {
    return xdr_zeldev_fail();
  }
  member->count = count;
  return older_done(xdr_int(xdrs, &member->flag) != 0);
}

int xdr_ZelDouble1(XDR* xdrs, double* value) { return older_done(xdr_double(xdrs, value) != 0); }

int xdr_ZelFemNameValue(XDR* xdrs, ZelFemNameValue* value) {
  return older_done(xdr_ZelPath(xdrs, value->name) && xdr_double(xdrs, &value->value));
}

int xdr_ZelFemPair(XDR* xdrs, double* pair) { return older_done(older_doubles(xdrs, pair, 2)); }

int xdr_ZelFemOrient(XDR* xdrs, ZelFemOrient* orient) {
  return older_done(xdr_double(xdrs, &orient->angle) && older_doubles(xdrs, orient->first, 3) &&
                    older_doubles(xdrs, orient->second, 3));
}

int xdr_ZelModelGeomEdges(XDR* xdrs, ZelCountedInts* edges) {
  if (!xdr_int(xdrs, &edges->count)) return xdr_zeldev_fail();
  // With no edges the array is left out altogether, including its own count.
  if (edges->count <= 0) return 1;
  void* ids = edges->ids;
  auto* count = reinterpret_cast<uint32_t*>(&edges->count);
  bool ok = xdr_array_vrq_counted(xdrs, &ids, count, 4, zel_xdr_int) != 0;
  edges->ids = static_cast<int32_t*>(ids);
  // The array routine works on the record's count as an unsigned number. One above INT32_MAX would
  // read as negative through the signed field, so it is refused.
  return older_done(ok && *count <= INT32_MAX);
}

int xdr_ZelFileInfo(XDR* xdrs, ZelFileInfo* info) {
  return older_done(xdr_char_str_alloc(xdrs, &info->name, kFileNameMax) &&
                    xdr_int(xdrs, &info->kind) && handles(xdrs, info->handles, 3));
}

int xdr_ZelTextAttributes(XDR* xdrs, ZelTextAttributes* attributes) {
  return older_done(xdr_int(xdrs, &attributes->font) && older_doubles(xdrs, attributes->values, 4));
}

int xdr_zelmenu_dbms_file(XDR* xdrs, zelmenu_dbms_file* file) {
  return older_done(xdr_wchar_buf(xdrs, file->name, 80) && xdr_wchar_buf(xdrs, file->type, 10));
}

int xdr_ZelMassProperty(XDR* xdrs, ZelMassProperty* mass) {
  bool ok = older_doubles(xdrs, mass->values, 4) && older_doubles(xdrs, mass->center, 3) &&
            older_doubles(xdrs, &mass->inertia[0][0], 9);
  // At release 0 the record ends after 4 + 3 + 9 = 16 doubles; at later ones 9 + 9 + 3 + 9 = 30
  // more follow.
  if (ok && direct_release(xdrs) > 0) {
    ok = older_doubles(xdrs, &mass->principal[0][0], 9) && older_doubles(xdrs, &mass->axes[0][0], 9) &&
         older_doubles(xdrs, mass->moments, 3) && older_doubles(xdrs, &mass->radii[0][0], 9);
  }
  return older_done(ok);
}

// ---- printing, retrieval, cables, objects, groups, model geometry, features ----------

namespace {

constexpr int kSurfacePropsMoreFrom = 179611;
constexpr int kFemIdsFrom = 169500;
constexpr int kGroupIds = 25;

// The two trailing ints exist in two separate ranges of releases: 245000000 has them, 251000000
// does not, and 252002021 has them again. One threshold would not do.
bool surface_props_tail(int release) {
  return (release > 242001490 && release < 250000000) || release >= 252002021;
}

// The count, then (above 0) the elements counted again.
bool counted_list(XDR* x, int32_t* count, void** items, int size, zel_xdr_proc element) {
  // The order of the two calls matters: *count is read for the second after xdr_int has stored the
  // decoded value.
  return xdr_int(x, count) && counted_block(x, items, *count, size, element);
}

// The usual pattern for a typed pointer: copy it to a void pointer, let the helper change the
// copy, store it back even on failure so that nothing allocated is lost.
bool counted_ints(XDR* x, ZelCountedInts* ints) {
  void* ids = ints->ids;
  bool ok = counted_list(x, &ints->count, &ids, 4, zel_xdr_int);
  ints->ids = static_cast<int32_t*>(ids);
  return ok;
}

int fem_value_proc(XDR* x, void* v) { return xdr_ZelFemValue(x, static_cast<ZelFemValue*>(v)); }
int selection_proc(XDR* x, void* s) { return xdr_ZelSelection(x, static_cast<ZelSelection*>(s)); }
int cable_points_proc(XDR* x, void* p) { return xdr_ZelCablePoints(x, static_cast<double(*)[3]>(p)); }
int object_value_proc(XDR* x, void* v) {
  return xdr_Zel_object_value(x, static_cast<Zel_object_value*>(v));
}
int obj_entry_proc(XDR* x, void* e) {
  auto& entry = *static_cast<ZelObjEntry*>(e);
  return xdr_ZelObjNamePair(x, &entry.names) && xdr_ZelObjNamePair(x, &entry.paths) &&
         xdr_ZelObjTriple(x, entry.ids) && older_ints(x, entry.values, 2);
}
int path32_proc(XDR* x, void* p) { return xdr_ZelPath_n(x, static_cast<char16_t*>(p), 32); }
int edges_proc(XDR* x, void* e) { return xdr_ZelModelGeomEdges(x, static_cast<ZelCountedInts*>(e)); }
int loops_proc(XDR* x, void* l) { return xdr_ZelModelGeomLoops(x, static_cast<ZelModelGeomLoops*>(l)); }
// Answers plain 1 or 0 and leaves signalling the failure to the record routine that owns the
// block.
int uv_block_proc(XDR* x, void* b) { return older_doubles(x, static_cast<double*>(b), 4) ? 1 : 0; }
int triple_proc(XDR* x, void* t) { return older_ints(x, static_cast<int32_t*>(t), 3) ? 1 : 0; }

template <typename T>
bool ptr_slots(XDR* x, T*** slots, int size, zel_xdr_proc element, int given) {
  // Lends the typed slot array to the untyped routine and stores it back on both outcomes. The
  // given argument is the count held by the record, or -1 where the caller has none to impose.
  void* array = *slots;
  bool ok = xdr_ptr_array(x, &array, size, element, given) != 0;
  *slots = static_cast<T**>(array);
  return ok;
}

}  // namespace

int xdr_ZelPlotOptions(XDR* xdrs, ZelPlotOptions* o) {
  return older_done(xdr_ZelAppName(xdrs, o->plotter) && xdr_int(xdrs, &o->type) &&
                    older_doubles(xdrs, o->size, 2) && xdr_int(xdrs, &o->units) &&
                    xdr_double(xdrs, &o->scale) && xdr_int(xdrs, &o->quality) &&
                    older_doubles(xdrs, o->offset, 2) && xdr_int(xdrs, &o->pens) &&
                    older_doubles(xdrs, o->range, 2) && older_ints(xdrs, o->flags, 3));
}

int xdr_ZelSymDefRetrieve(XDR* xdrs, ZelSymDefRetrieve* r) {
  return older_done(xdr_ZelPath(xdrs, r->name) && xdr_ZelPathTrunc(xdrs, r->path) &&
                    xdr_int(xdrs, &r->version) && xdr_int(xdrs, &r->mode));
}

int xdr_ZelTableRetrieve(XDR* xdrs, ZelTableRetrieve* r) {
  return older_done(xdr_ZelPath(xdrs, r->name) && xdr_ZelPathWhole(xdrs, r->path) &&
                    xdr_int(xdrs, &r->version));
}

int xdr_ZelSurfaceProps(XDR* xdrs, ZelSurfaceProps* p) {
  bool ok = older_doubles(xdrs, p->values, 4) && xdr_int(xdrs, &p->flag) &&
            xdr_double(xdrs, &p->transparency) && xdr_ZelPoint3d(xdrs, p->color);
  int release = direct_release(xdrs);
  // Older releases stop after the color. The same return also passes on an earlier failure, so the
  // code below can assume that ok is true.
  if (!ok || release < kSurfacePropsMoreFrom) return older_done(ok);
  ok = xdr_ZelPoint3d(xdrs, p->highlight) && xdr_double(xdrs, &p->shininess) &&
       xdr_double(xdrs, &p->reflection);
  // Keeping ok in the condition stops the loop from moving later textures after one has failed,
  // while the references still let decoding fill the record.
  for (char*& texture : p->textures) ok = ok && xdr_ZelCmdString(xdrs, &texture);
  ok = ok && xdr_double(xdrs, &p->bump) && xdr_int(xdrs, &p->mode) &&
       older_doubles(xdrs, &p->placement[0][0], 12) && xdr_int(xdrs, &p->decal);
  for (float& extra : p->extras) ok = ok && xdr_float(xdrs, &extra);
  if (ok && surface_props_tail(release)) ok = older_ints(xdrs, p->tail, 2);
  return older_done(ok);
}

int xdr_ZelBeamSection(XDR* xdrs, ZelBeamSection* s) {
  bool ok = xdr_int(xdrs, &s->id) && xdr_int(xdrs, &s->type) && xdr_ZelPath(xdrs, s->name) &&
            fem_value_proc(xdrs, &s->area) && fem_value_proc(xdrs, &s->inertia[0]) &&
            fem_value_proc(xdrs, &s->inertia[1]) && fem_value_proc(xdrs, &s->values[0]) &&
            fem_value_proc(xdrs, &s->values[1]);
  for (auto& pair : s->pairs) ok = ok && fem_value_proc(xdrs, &pair[0]) && fem_value_proc(xdrs, &pair[1]);
  return older_done(ok && older_doubles(xdrs, s->offset, 2));
}

int xdr_ZelCableRoute(XDR* xdrs, ZelCableRoute* r) {
  bool ok = xdr_int(xdrs, &r->type) && xdr_int(xdrs, &r->count);
  // Normally a count of 0 or less means no array follows. When freeing, an array that is there is
  // released even if the count says there is none.
  if (ok && (r->count > 0 || (freeing(xdrs) && r->picks != nullptr))) {
    // Encoding relies on the array's own count: a record that claims 3 picks over an array of 2 is
    // refused before the array is read.
    if (encoding(xdrs) && (r->picks == nullptr || xar_count_checked(&r->picks) < r->count)) {
      return xdr_zeldev_fail();
    }
    // Released by the array's own count: a refused record's count may differ.
    ok = ptr_slots(xdrs, &r->picks, sizeof(ZelSelection), selection_proc, freeing(xdrs) ? -1 : r->count);
    // The count and the array arrive separately, so they are compared: a count of 4 with an array
    // of 3 is a failure.
    if (ok && decoding(xdrs)) ok = r->picks != nullptr && xar_count_checked(&r->picks) == r->count;
  }
  return older_done(ok && xdr_int(xdrs, &r->value) && older_doubles(xdrs, r->values, 3));
}

int xdr_ZelCableLocation(XDR* xdrs, ZelCableLocation* l) {
  void* points = l->points;
  bool ok = counted_list(xdrs, &l->count, &points, sizeof(double[2][3]), cable_points_proc);
  l->points = static_cast<double(*)[2][3]>(points);
  // The second value after these is the very last field, so a stream that ends just before it
  // still yields an accepted record.
  ok = ok && xdr_int(xdrs, &l->type) && xdr_ZelPath(xdrs, l->name) && xdr_int(xdrs, &l->values[0]);
  if (ok) xdr_int(xdrs, &l->values[1]);  // its failure is not the record's
  return older_done(ok);
}

int xdr_ZelObjNamePair(XDR* xdrs, ZelObjNamePair* pair) {
  return older_done(xdr_ZelCmdString(xdrs, &pair->first) && xdr_ZelCmdString(xdrs, &pair->second));
}

int xdr_ZelObjTypedNames(XDR* xdrs, ZelObjTypedNames* names) {
  return older_done(xdr_int(xdrs, &names->type) && xdr_ZelCmdString(xdrs, &names->first) &&
                    xdr_ZelCmdString(xdrs, &names->second));
}

// Neither slot array has a count field in this record, hence the -1 for both.
int xdr_ZelObjectList(XDR* xdrs, ZelObjectList* list) {
  return older_done(xdr_ZelCmdString(xdrs, &list->first) && xdr_ZelCmdString(xdrs, &list->second) &&
                    ptr_slots(xdrs, &list->entries, sizeof(ZelObjEntry), obj_entry_proc, -1) &&
                    ptr_slots(xdrs, &list->values, sizeof(Zel_object_value), object_value_proc, -1));
}

int xdr_ZelGroupPaths(XDR* xdrs, ZelGroupPaths* g) {
  if (freeing(xdrs)) {
    // A refused record may hold any count: only the block is released.
    if (g->paths != nullptr) freemem_clear(&g->paths);
    return 1;
  }
  // The count is bounded to 0 to 25 by the vector routine before any id is stored.
  if (!xdr_int(xdrs, &g->count) || !xdr_ZelIntVector(xdrs, g->ids, g->count, kGroupIds) ||
      !xdr_int(xdrs, &g->first)) {
    return xdr_zeldev_fail();
  }
  // The number of paths is derived when encoding: a count of 5 with first 2 gives 3, and a null
  // block gives 0. When decoding it starts at 0 and is replaced by the one read.
  int32_t k = !decoding(xdrs) && g->paths != nullptr ? g->count - g->first : 0;
  if (!xdr_int(xdrs, &k)) return xdr_zeldev_fail();
  if (k <= 0) return 1;
  void* paths = g->paths;
  // The number goes out a second time inside counted_block, which refuses a stream where the two
  // differ. Each path is 32 wide characters in place.
  bool ok = counted_block(xdrs, &paths, k, sizeof(char16_t[32]), path32_proc);
  g->paths = static_cast<char16_t(*)[32]>(paths);
  return older_done(ok);
}

int xdr_ZelHandlePairList(XDR* xdrs, ZelHandlePairList* l) {
  if (!xdr_int(xdrs, &l->count)) return xdr_zeldev_fail();
  if (freeing(xdrs)) {
    void* slots = l->pairs;
    if (slots != nullptr) {
      // Walks the array's own count and not the record's, since a refused decode can leave the two
      // different. Empty slots are skipped.
      for (int i = 0, n = xar_count_checked(&slots); i < n; ++i) {
        if (l->pairs[i] != nullptr) xar_free(&l->pairs[i]);
      }
      xar_free(&slots);
      // The array was freed through the local pointer, so the record's pointer must be cleared by
      // hand.
      l->pairs = nullptr;
    }
    return 1;
  }
  if (l->count > 0) {
    if (decoding(xdrs)) {
      // Bounds the size of the slot array before it is allocated.
      if (l->count > ZEL_XDR_ARRAY_MAX_BYTES / static_cast<int>(sizeof(void*))) return xdr_zeldev_fail();
      l->pairs = static_cast<uint32_t**>(xar_alloc(l->count, sizeof(void*), 1));
    } else if (l->pairs == nullptr || xar_count_checked(&l->pairs) < l->count) {
      return xdr_zeldev_fail();
    }
    for (int i = 0; i < l->count; ++i) {
      // Each pair is made as it arrives: memory follows the data.
      if (decoding(xdrs)) l->pairs[i] = static_cast<uint32_t*>(xar_alloc(2, 4, 1));
      // The new pair is already in its slot when its two handles are read, so a failure here
      // leaves it where the freeing branch finds it.
      if (l->pairs[i] == nullptr || !handles(xdrs, l->pairs[i], 2)) return xdr_zeldev_fail();
    }
  }
  return older_done(xdr_int(xdrs, &l->value) != 0);
}

int xdr_ZelModelGeomLoops(XDR* xdrs, ZelModelGeomLoops* l) {
  void* edges = l->edges;
  bool ok = counted_list(xdrs, &l->count, &edges, sizeof(ZelCountedInts), edges_proc);
  l->edges = static_cast<ZelCountedInts*>(edges);
  void* senses = l->senses;
  // The senses have a count of their own after the edges; the two lists may differ in length as
  // far as this routine is concerned.
  ok = ok && counted_list(xdrs, &l->sense_count, &senses, 4, zel_xdr_int);
  l->senses = static_cast<int32_t*>(senses);
  return older_done(ok);
}

// A face owns loops, a loop owns edge lists, and an edge list owns ids. On free the element
// routines run from the inside out, so each block goes after those it points to.
int xdr_ZelModelGeomFace(XDR* xdrs, ZelModelGeomFace* f) {
  void* loops = f->loops;
  bool ok = xdr_int(xdrs, &f->id) && xdr_int(xdrs, &f->type) &&
            xdr_ZelSurfaceNurbs(xdrs, &f->surface) &&
            counted_list(xdrs, &f->count, &loops, sizeof(ZelModelGeomLoops), loops_proc);
  f->loops = static_cast<ZelModelGeomLoops*>(loops);
  return older_done(ok);
}

// The uv elements are 2 by 2 doubles, which uv_block_proc moves as 4 in a row.
int xdr_ZelModelGeomCurve(XDR* xdrs, ZelModelGeomCurve* c) {
  void* uv = c->uv;
  bool ok = xdr_int(xdrs, &c->id) && older_ints(xdrs, c->faces, 2) &&
            older_ints(xdrs, c->vertices, 2) &&
            counted_list(xdrs, &c->count, &uv, sizeof(double[2][2]), uv_block_proc);
  c->uv = static_cast<double(*)[2][2]>(uv);
  return older_done(ok);
}

int xdr_ZelFeatInfoSelection(XDR* xdrs, ZelFeatInfoSelection* s) {
  return older_done(xdr_int(xdrs, &s->type) && xdr_ZelSelection(xdrs, &s->selection));
}

int xdr_ZelFeatTripleList(XDR* xdrs, ZelFeatTripleList* l) {
  void* triples = l->triples;
  bool ok = older_ints(xdrs, l->values, 3) &&
            xdr_dyn_array(xdrs, &triples, sizeof(int32_t[3]), triple_proc, -1);
  l->triples = static_cast<int32_t(*)[3]>(triples);
  return older_done(ok);
}

// There is no record around this list: the caller's pointer is all there is, so the array carries
// its own count.
int xdr_ZelFeatIntList(XDR* xdrs, int32_t** ids) {
  void* array = *ids;
  bool ok = xdr_dyn_array(xdrs, &array, 4, zel_xdr_int, -1) != 0;
  *ids = static_cast<int32_t*>(array);
  return older_done(ok);
}

// The base of most fem records below; a field added here appears in the middle of each of them on
// the wire.
int xdr_ZelFemRef(XDR* xdrs, ZelFemRef* r) {
  return older_done(xdr_int(xdrs, &r->type) && xdr_int(xdrs, &r->id) && counted_ints(xdrs, &r->ids) &&
                    xdr_int(xdrs, &r->flag));
}

int xdr_ZelFemRefOnly(XDR* xdrs, ZelFemRef* r) { return xdr_ZelFemRef(xdrs, r); }

int xdr_ZelFemNamedRef(XDR* xdrs, ZelFemNamedRef* r) {
  return older_done(xdr_ZelPath(xdrs, r->name) && xdr_ZelFemRef(xdrs, &r->ref));
}

int xdr_ZelFemRefTriple(XDR* xdrs, ZelFemRefTriple* r) {
  return older_done(xdr_ZelFemRef(xdrs, &r->ref) && older_doubles(xdrs, r->values, 3));
}

int xdr_ZelFemBeam(XDR* xdrs, ZelFemBeam* b) {
  return older_done(xdr_ZelPath(xdrs, b->name) && xdr_ZelFemRef(xdrs, &b->ref) &&
                    xdr_int(xdrs, &b->type) && older_doubles(xdrs, b->first, 2) &&
                    older_doubles(xdrs, b->second, 2));
}

int xdr_ZelFemBarEnds(XDR* xdrs, ZelFemBarEnds* e) {
  bool ok = xdr_int(xdrs, &e->first) && xdr_int(xdrs, &e->second);
  // The ids sit between the two ints and the end points, so at an older release the points follow
  // the ints directly. The order must stay like this for both.
  if (ok && direct_release(xdrs) >= kFemIdsFrom) ok = counted_ints(xdrs, &e->ids);
  return older_done(ok && xdr_ZelPoint3d(xdrs, e->ends[0]) && xdr_ZelPoint3d(xdrs, e->ends[1]));
}

int xdr_ZelFemSection(XDR* xdrs, ZelFemSection* s) {
  return older_done(xdr_ZelPath(xdrs, s->name) && xdr_ZelPoint3d(xdrs, s->point) &&
                    xdr_int(xdrs, &s->type) && older_doubles(xdrs, s->values, 3) &&
                    older_doubles(xdrs, s->first, 2) && older_doubles(xdrs, s->more, 2) &&
                    older_doubles(xdrs, &s->pairs[0][0], 8) && xdr_double(xdrs, &s->last) &&
                    older_doubles(xdrs, &s->tail[0][0], 4));
}

int xdr_ZelFemSectionRef(XDR* xdrs, ZelFemSectionRef* r) {
  return older_done(xdr_ZelFemRef(xdrs, &r->ref) && xdr_ZelFemSection(xdrs, &r->section));
}

int xdr_ZelFemOrientRef(XDR* xdrs, ZelFemOrientRef* r) {
  return older_done(xdr_ZelFemRef(xdrs, &r->ref) && xdr_ZelFemOrient(xdrs, &r->orient));
}

int xdr_ZelFemMassList(XDR* xdrs, ZelFemMassList* l) {
  return older_done(xdr_double(xdrs, &l->mass) && counted_ints(xdrs, &l->ids));
}

int xdr_ZelFemMass(XDR* xdrs, ZelFemMass* m) {
  bool ok = xdr_double(xdrs, &m->mass) && older_ints(xdrs, m->values, 2);
  // The same optional ids as in the bar ends, again ahead of the point that closes the record.
  if (ok && direct_release(xdrs) >= kFemIdsFrom) ok = counted_ints(xdrs, &m->ids);
  return older_done(ok && xdr_ZelPoint3d(xdrs, m->point));
}

int xdr_ZelFemElemRef(XDR* xdrs, ZelFemElemRef* r) {
  return older_done(xdr_int(xdrs, &r->id) && xdr_ZelPath(xdrs, r->name));
}

namespace {

constexpr int kFemBarOrientFrom = 209727;

// Makes an untyped element routine out of a typed one. The routine is a template argument, so each
// instance is a plain function whose address fits in a FemBarRecord.
template <typename T, int (*Routine)(XDR*, T*)>
int fem_bar_proc(XDR* x, void* r) {
  return Routine(x, static_cast<T*>(r));
}

// The size is what xdr_pointer allocates on decode, so it must belong to the type the routine
// fills. A size of 0 comes with a null routine, which must not be called.
struct FemBarRecord {
  u_int size;
  zel_xdr_proc proc;
};

// The record of a bar element's part; size 0 for the types that have none.
FemBarRecord fem_bar_part(int32_t type, int release) {
  switch (type) {
    case 1: return {sizeof(ZelFemNameValue), fem_bar_proc<ZelFemNameValue, xdr_ZelFemNameValue>};
    case 2: return {sizeof(ZelFemNamedRef), fem_bar_proc<ZelFemNamedRef, xdr_ZelFemNamedRef>};
    case 3: return {sizeof(ZelIntDouble), fem_bar_proc<ZelIntDouble, xdr_ZelFemIdValue>};
    case 4: return {sizeof(ZelFemRefTriple), fem_bar_proc<ZelFemRefTriple, xdr_ZelFemRefTriple>};
    // The part is two doubles, while the routine takes a pointer to the first of them, so the size
    // is given for the pair.
    case 5: return {sizeof(double[2]), fem_bar_proc<double, xdr_ZelFemPair>};
    case 6: return {sizeof(ZelFemBeam), fem_bar_proc<ZelFemBeam, xdr_ZelFemBeam>};
    case 11: return {sizeof(ZelFemBarEnds), fem_bar_proc<ZelFemBarEnds, xdr_ZelFemBarEnds>};
    case 12: return {sizeof(ZelFemSection), fem_bar_proc<ZelFemSection, xdr_ZelFemSection>};
    // Before release 209727 this type has no part record, and the presence flag may be set with
    // nothing after it.
    case 25:
      if (release < kFemBarOrientFrom) return {0, nullptr};
      return {sizeof(ZelFemOrient), fem_bar_proc<ZelFemOrient, xdr_ZelFemOrient>};
    default: return {0, nullptr};
  }
}

// Unlike the parts, the ends have a record for any type: those without a special form, unknown
// ones included, use the plain reference.
FemBarRecord fem_bar_end(int32_t type) {
  if (type == 5) return {sizeof(ZelFemSectionRef), fem_bar_proc<ZelFemSectionRef, xdr_ZelFemSectionRef>};
  if (type == 2) return {sizeof(ZelFemOrientRef), fem_bar_proc<ZelFemOrientRef, xdr_ZelFemOrientRef>};
  return {sizeof(ZelFemRef), fem_bar_proc<ZelFemRef, xdr_ZelFemRef>};
}

// Types 21 to 24 are known although fem_bar_part gives them no record: they pass without a report
// and without a part.
bool fem_bar_known(int32_t type) { return (type >= 1 && type <= 6) || type == 11 || type == 12 || (type >= 21 && type <= 25); }

bool fem_bar_pointer(XDR* x, void** slot, const FemBarRecord& record) {
  return xdr_pointer(x, reinterpret_cast<char**>(slot), record.size,
                     reinterpret_cast<xdrproc_t>(record.proc)) != 0;
}

}  // namespace

int xdr_Zel_fem_bar_element(XDR* xdrs, Zel_fem_bar_element* e) {
  if (!xdr_int(xdrs, &e->first) || !xdr_int(xdrs, &e->second) || !xdr_int(xdrs, &e->type)) {
    return xdr_zeldev_fail();
  }
  int present = 0;
  // This flag comes in addition to the one xdr_pointer writes before the part itself, so a part
  // that is sent has two flags ahead of it.
  if (!xdr_presence_flag(xdrs, e->part.any, &present)) return xdr_zeldev_fail();
  FemBarRecord part = fem_bar_part(e->type, direct_release(xdrs));
  if (present != 0) {
    if (!fem_bar_known(e->type)) older_report(xdrs, "xdr_Zel_fem_bar_element:Invalid type %d\n", e->type);
    if (part.size != 0 && !fem_bar_pointer(xdrs, &e->part.any, part)) return xdr_zeldev_fail();
    // The sender had a part but its bytes do not travel for this type, so the pointer is cleared
    // instead of keeping what the caller's memory held.
    if (part.size == 0 && decoding(xdrs)) e->part.any = nullptr;
  } else if (decoding(xdrs)) {
    e->part.any = nullptr;
  }
  if (freeing(xdrs) && part.size == 0 && e->part.any != nullptr) {
    // a part the type does not send (for instance one decoded at a newer
    // release) is released with the record of its type all the same
    FemBarRecord held = fem_bar_part(e->type, kFemBarOrientFrom);
    // Looking the type up with the threshold release itself makes type 25 resolve to its
    // orientation record, which gives the right routine for the release.
    if (held.size != 0) fem_bar_pointer(xdrs, &e->part.any, held);
  }
  FemBarRecord end = fem_bar_end(e->type);
  // Both ends use the record picked by the element's type. Each is optional by itself, with its
  // own flag.
  for (void*& slot : e->ends.any) {
    if (!fem_bar_pointer(xdrs, &slot, end)) return xdr_zeldev_fail();
  }
  return 1;
}

// ---- nested records of the older calls ------------------------------------------------

namespace {

constexpr int kDimensionIdFrom = 129336;
constexpr int kDimensionFlagsFrom = 209718;
constexpr int kUdfIdsFrom = 129329;
constexpr int kUdfPointKind = 4;
constexpr int kUdfIds = 25;
// The Above constants are compared strictly, unlike the From ones: release 149501 itself still
// uses the earlier layout.
constexpr int kExportFlagAbove = 149501;
constexpr int kExportOptionAbove = 159520;

bool wide80(XDR* x, char16_t* text) { return xdr_wchar_buf(x, text, 80) != 0; }

int fem_item_proc(XDR* x, void* r) {
  auto& item = *static_cast<ZelFemConstraintItem*>(r);
  return xdr_int(x, &item.first) && xdr_int(x, &item.second) && counted_ints(x, &item.ids) &&
         xdr_int(x, &item.last);
}

// An optional int (libtirpc, calloc on decode).
bool opt_int(XDR* x, int32_t** value) {
  return xdr_pointer(x, reinterpret_cast<char**>(value), sizeof(int32_t),
                     reinterpret_cast<xdrproc_t>(xdr_int)) != 0;
}

// `count` elements in blocks of ten (an extensible array of blocks).
bool geometry_blocks(XDR* x, int32_t count, void** blocks, int element_size, zel_xdr_proc element) {
  int block_size = element_size * ZEL_GEOMETRY_BLOCK;
  if (freeing(x)) {
    if (*blocks == nullptr) return true;
    // The free pass relies on the array's own number of blocks and ignores the record's count,
    // which may be wrong after a refused decode.
    int held = xar_count_checked(blocks);
    auto* bytes = static_cast<unsigned char*>(*blocks);
    // Runs over the unused elements of the last block as well, so these must be in a state the
    // element routine can free. The 64-bit index keeps the product from overflowing.
    for (int64_t i = 0; i < static_cast<int64_t>(held) * ZEL_GEOMETRY_BLOCK; ++i) {
      element(x, bytes + i * element_size);
    }
    xar_free(blocks);
    return true;
  }
  if (count <= 0) return true;
  // With blocks of ten, 25 elements take 3 blocks, and 20 also take 3, so there is always room for
  // at least one element beyond the last.
  int needed = count / ZEL_GEOMETRY_BLOCK + 1;
  if (decoding(x)) {
    // The product is formed in 64 bits, because a large count times the block size would not fit
    // an int.
    if (static_cast<int64_t>(needed) * block_size > XAR_MAX_BYTES) return false;
    *blocks = xar_alloc(needed, block_size, 1);
    if (*blocks == nullptr) return false;
  } else if (*blocks == nullptr || xar_count_checked(blocks) * ZEL_GEOMETRY_BLOCK < count) {
    return false;
  }
  auto* bytes = static_cast<unsigned char*>(*blocks);
  // The blocks lie one after the other, so a running index is enough: element 13 is the fourth of
  // the second block, at 13 times the element size.
  for (int32_t i = 0; i < count; ++i) {
    if (!element(x, bytes + static_cast<int64_t>(i) * element_size)) return false;
  }
  return true;
}

int face_proc(XDR* x, void* f) { return xdr_ZelModelGeomFace(x, static_cast<ZelModelGeomFace*>(f)); }
int geom_curve_proc(XDR* x, void* c) { return xdr_ZelModelGeomCurve(x, static_cast<ZelModelGeomCurve*>(c)); }

}  // namespace

int xdr_ZelLineStyleDef(XDR* xdrs, ZelLineStyleDef* def) {
  bool ok = true;
  for (auto& name : def->names) ok = ok && xdr_wchar_buf(xdrs, name, 32);
  void* pattern = def->pattern;
  ok = ok && xdr_double(xdrs, &def->length) && xdr_int(xdrs, &def->count) &&
       counted_block(xdrs, &pattern, def->count, 8, zel_xdr_double);
  // The pattern is stored back even if a name failed and the block was not touched; it then gets
  // its old value.
  def->pattern = static_cast<double*>(pattern);
  for (auto& name : def->tail) ok = ok && xdr_wchar_buf(xdrs, name, 32);
  return older_done(ok);
}

int xdr_ZelDimension(XDR* xdrs, ZelDimension* d) {
  bool ok = xdr_double(xdrs, &d->value) && xdr_int(xdrs, &d->type) &&
            older_doubles(xdrs, d->location, 2) && wide80(xdrs, d->text) &&
            narrow_text(xdrs, d->note, 80);
  int release = direct_release(xdrs);
  // Newer fields were added at the end. At release 150000 the id travels and the flags do not;
  // from 209718 both do.
  if (ok && release >= kDimensionIdFrom) ok = xdr_int(xdrs, &d->id);
  if (ok && release >= kDimensionFlagsFrom) ok = older_ints(xdrs, d->flags, 2);
  return older_done(ok);
}

int xdr_ZelUdfElement(XDR* xdrs, ZelUdfElement* e) {
  bool ok = xdr_int(xdrs, &e->kind) && wide80(xdrs, e->name) && xdr_double(xdrs, &e->value) &&
            xdr_int(xdrs, &e->type);
  // Kind 4 has a point behind a pointer, any other kind a handle. The kind was moved first, so
  // both ends take the same branch.
  if (ok && e->kind == kUdfPointKind) {
    void* point = e->point;
    ok = xdr_reference_zeroed(xdrs, &point, sizeof(double[3]), [](XDR* x, void* p) {
      return xdr_ZelPoint3d(x, static_cast<double*>(p));
    });
    e->point = static_cast<double*>(point);
  } else if (ok) {
    ok = xdr_opaque_handle(xdrs, &e->handle);
  }
  // Freeing ends here, whatever the fields before it answered. The point was stored back above, so
  // this sees what the reference call left in it.
  if (freeing(xdrs)) {
    if (e->point != nullptr) freemem_clear(&e->point);
    if (e->ids != nullptr) freemem_clear(&e->ids);
    return 1;
  }
  if (!ok || direct_release(xdrs) < kUdfIdsFrom) return older_done(ok);
  ok = xdr_int(xdrs, &e->flag) && xdr_int(xdrs, &e->count) &&
       (e->count <= kUdfIds || e->count <= 0);
  void* ids = e->ids;
  ok = ok && counted_block(xdrs, &ids, e->count, 4, zel_xdr_int);
  e->ids = static_cast<int32_t*>(ids);
  return older_done(ok && xdr_int(xdrs, &e->last));
}

int xdr_ZelFemConstraint(XDR* xdrs, ZelFemConstraint* c) {
  bool ok = older_ints(xdrs, c->values, 3) && xdr_int(xdrs, &c->count);
  void* items = c->items;
  if (freeing(xdrs)) {
    if (items != nullptr) {
      // Items are released by the array's own count, and each is run first so that its ids go
      // before the array.
      int held = xar_count_checked(&items);
      for (int i = 0; i < held; ++i) fem_item_proc(xdrs, &c->items[i]);
      xar_free(&items);
    }
  } else if (ok) {
    // Refuses to encode when the array holds fewer items than the record claims, before the array
    // is read.
    if (encoding(xdrs) && c->count > 0 && (items == nullptr || xar_count_checked(&items) < c->count)) {
      return xdr_zeldev_fail();
    }
    ok = xdr_dyn_array(xdrs, &items, sizeof(ZelFemConstraintItem), fem_item_proc,
                       c->count < 0 ? -1 : c->count) != 0;
    if (ok && decoding(xdrs)) {
      int held = items != nullptr ? xar_count_checked(&items) : 0;
      // A positive count must match the array exactly; a count of 0 or less accepts nothing but an
      // empty array.
      ok = c->count > 0 ? held == c->count : held == 0;
    }
  }
  c->items = static_cast<ZelFemConstraintItem*>(items);
  ok = ok && xdr_int(xdrs, &c->flag) && xdr_int(xdrs, &c->type);
  // Six entries in one of two layouts: an id with a number for type 1, an id with a name for any
  // other type. The type travels just ahead of them, so the receiver can tell.
  for (int i = 0; ok && i < 6; ++i) {
    ok = c->type == 1 ? xdr_ZelFemIdValue(xdrs, &c->entries.values[i]) != 0
                      : xdr_ZelFemElemRef(xdrs, &c->entries.refs[i]) != 0;
  }
  ok = ok && older_ints(xdrs, c->tail, 2);
  if (ok && direct_release(xdrs) >= kFemIdsFrom) ok = counted_ints(xdrs, &c->ids);
  return older_done(ok);
}

// The first three fields are common; after them the type, and for most types the release, decide
// what follows. A new type must be placed in the right branch on both ends.
int xdr_ZelExportArgs(XDR* xdrs, ZelExportArgs* a) {
  bool ok = xdr_wstring(xdrs, &a->file) && xdr_opaque_handle(xdrs, &a->model) &&
            xdr_int(xdrs, &a->type);
  if (!ok) return xdr_zeldev_fail();
  int release = direct_release(xdrs);
  if (a->type == 28) {
    if (freeing(xdrs)) {
      // The ids first: their count is released after them.
      if (a->ids != nullptr) freemem_clear(&a->ids);
      return older_done(opt_int(xdrs, &a->count));
    }
    if (!opt_int(xdrs, &a->count)) return xdr_zeldev_fail();
    // Takes the place of the count when the record has none. The array must then be empty: if it
    // brings 3 ids, this no longer is 0 and the record is refused.
    uint32_t none = 0;
    auto* count = a->count != nullptr ? reinterpret_cast<uint32_t*>(a->count) : &none;
    void* ids = a->ids;
    ok = xdr_array_vrq_counted(xdrs, &ids, count, 4, zel_xdr_int) != 0 && none == 0 &&
         *count <= INT32_MAX;
    a->ids = static_cast<int32_t*>(ids);
    return older_done(ok);
  }
  // Here the handle comes before the text, and the record ends with it.
  if (a->type == 30) {
    return older_done(xdr_opaque_handle(xdrs, &a->handle) && xdr_wstring(xdrs, &a->text));
  }
  ok = xdr_wstring(xdrs, &a->text) && opt_int(xdrs, &a->option);
  // Releases the range and the second option regardless of type and release, so a record is freed
  // fully even if the conditions below would not send them.
  if (freeing(xdrs)) {
    if (a->range != nullptr) freemem_clear(&a->range);
    return older_done(opt_int(xdrs, &a->option2));
  }
  // Type 25 at releases above 159520 sends a second option here; the other cases send a handle or
  // a range.
  if (ok && (release <= kExportOptionAbove || a->type != 25)) {
    // The option was moved just above, so the receiver knows as well as the sender whether it is
    // null. If it is, newer releases add a flag: 1 announces a range, anything else a handle.
    if (release > kExportFlagAbove && a->option == nullptr) {
      int32_t flag = a->range != nullptr ? 1 : 0;
      ok = xdr_int(xdrs, &flag);
      if (ok && flag == 1) {
        // A range is exactly two doubles. The array still carries its count, and one that differs
        // from 2 is refused.
        uint32_t two = 2;
        void* range = a->range;
        ok = xdr_array_vrq_counted(xdrs, &range, &two, 8, zel_xdr_double) != 0 && two == 2;
        a->range = static_cast<double*>(range);
      } else if (ok) {
        ok = xdr_opaque_handle(xdrs, &a->handle);
      }
    } else {
      ok = ok && xdr_opaque_handle(xdrs, &a->handle);
    }
  } else {
    ok = ok && opt_int(xdrs, &a->option2);
  }
  return older_done(ok && xdr_opaque_handle(xdrs, &a->last));
}

int xdr_ZelModelGeometry(XDR* xdrs, ZelModelGeometry* g) {
  void* faces = g->faces;
  void* curves = g->curves;
  bool ok = xdr_double(xdrs, &g->tolerance) && xdr_int(xdrs, &g->face_count) &&
            geometry_blocks(xdrs, g->face_count, &faces, sizeof(ZelModelGeomFace), face_proc) &&
            xdr_int(xdrs, &g->curve_count) &&
            geometry_blocks(xdrs, g->curve_count, &curves, sizeof(ZelModelGeomCurve), geom_curve_proc);
  // Both pointers are stored back after the whole chain, so a failure among the curves keeps the
  // faces already decoded.
  g->faces = static_cast<ZelModelGeomFace(*)[ZEL_GEOMETRY_BLOCK]>(faces);
  g->curves = static_cast<ZelModelGeomCurve(*)[ZEL_GEOMETRY_BLOCK]>(curves);
  return older_done(ok);
}

namespace {

constexpr u_int kGtolRefsMax = 1000;
constexpr int kGtolIdsFrom = 129336;
constexpr int kGtolValuesFrom = 159502;
constexpr int kGtolPointsFrom = 169534;
constexpr int kGtolLastFrom = 189649;

int gtol_value_proc(XDR* x, void* v) { return xdr_ZelGtolRefValue(x, static_cast<ZelIntDouble*>(v)); }
int point3_proc(XDR* x, void* p) { return xdr_ZelPoint3d(x, static_cast<double*>(p)); }
int named_value_proc(XDR* x, void* v) {
  return xdr_ZelGroupNamedValue(x, static_cast<ZelGroupNamedValue*>(v));
}
int member_proc(XDR* x, void* m) { return xdr_ZelGroupMember(x, static_cast<ZelGroupMember*>(m)); }
int group_paths_proc(XDR* x, void* p) { return xdr_ZelGroupPaths(x, static_cast<ZelGroupPaths*>(p)); }

// The references: a u_int count (at most 1000), then each one.
bool gtol_refs(XDR* x, ZelGtol* g) {
  if (freeing(x)) {
    if (g->refs == nullptr) return true;
    // Each reference frees the chain behind it before the block goes. The second bound is needed
    // because decoding stores the count in the record before judging it.
    for (u_int i = 0; i < g->ref_count && i < kGtolRefsMax; ++i) xdr_ZelGtolRef(x, &g->refs[i]);
    freemem_clear(&g->refs);
    return true;
  }
  if (!xdr_u_int(x, &g->ref_count) || g->ref_count > kGtolRefsMax) return false;
  if (g->ref_count == 0) return true;
  if (decoding(x)) {
    g->refs = static_cast<ZelGtolRef*>(getmem_null(g->ref_count * sizeof(ZelGtolRef)));
    // A free after a partial decode visits every counted reference, so those not yet reached must
    // have a null next.
    if (g->refs == nullptr) return false;
  } else if (g->refs == nullptr) {
    return false;
  }
  for (u_int i = 0; i < g->ref_count; ++i) {
    if (!xdr_ZelGtolRef(x, &g->refs[i])) return false;
  }
  return true;
}

// A block of `count` elements with no second count.
bool plain_block(XDR* x, void** block, int32_t count, int size, zel_xdr_proc element) {
  if (freeing(x)) {
    // The elements are not run on free, so this helper suits just those that own no memory, such
    // as points.
    if (*block != nullptr) freemem_clear(block);
    return true;
  }
  if (count <= 0) return true;
  if (decoding(x)) {
    if (count > ZEL_XDR_ARRAY_MAX_BYTES / size) return false;
    *block = getmem(static_cast<size_t>(count) * static_cast<size_t>(size));
    if (*block == nullptr) return false;
  } else if (*block == nullptr) {
    return false;
  }
  auto* bytes = static_cast<unsigned char*>(*block);
  for (int32_t i = 0; i < count; ++i) {
    if (!element(x, bytes + static_cast<int64_t>(i) * size)) return false;
  }
  return true;
}

}  // namespace

int xdr_ZelGtol(XDR* xdrs, ZelGtol* g) {
  bool ok = true;
  for (auto& text : g->texts) ok = ok && narrow_text(xdrs, text, 80);
  ok = ok && xdr_int(xdrs, &g->type) && xdr_int(xdrs, &g->status) && xdr_double(xdrs, &g->value) &&
       gtol_refs(xdrs, g);
  // Needed when a failed text kept the call above from being made. If that call was made, refs is
  // already cleared and this one does nothing.
  if (freeing(xdrs)) gtol_refs(xdrs, g);  // whatever the texts answered
  int release = direct_release(xdrs);
  if (ok && release >= kGtolIdsFrom) {
    ok = xdr_int(xdrs, &g->flag) && xdr_int(xdrs, &g->count) &&
         inline_entries(xdrs, g->ids, g->count, kGtolIds, 4, zel_xdr_int);
  }
  // From here on freeing goes ahead even if an earlier field failed, so that one failure does not
  // keep the later arrays from being released.
  if ((ok || freeing(xdrs)) && release >= kGtolValuesFrom) {
    void* values = g->values;
    ok = xdr_int(xdrs, &g->value_count);
    if (freeing(xdrs)) {
      if (values != nullptr && xar_count_checked(&values) >= 0) xar_free(&values);
    } else if (ok) {
      // The array must hold at least as many values as the record announces, or encoding would
      // promise more than it can send.
      if (encoding(xdrs) && g->value_count > 0 &&
          (values == nullptr || xar_count_checked(&values) < g->value_count)) {
        return xdr_zeldev_fail();
      }
      ok = xdr_dyn_array(xdrs, &values, sizeof(ZelIntDouble), gtol_value_proc,
                         g->value_count < 0 ? -1 : g->value_count) != 0;
      if (ok && decoding(xdrs)) {
        int held = values != nullptr ? xar_count_checked(&values) : 0;
        // As in xdr_ZelFemConstraint, the decoded array has to agree with the count sent ahead of
        // it, and be empty when that count is not positive.
        ok = g->value_count > 0 ? held == g->value_count : held == 0;
      }
    }
    g->values = static_cast<ZelIntDouble*>(values);
  }
  if ((ok || freeing(xdrs)) && release >= kGtolPointsFrom) {
    void* points = g->points;
    // The points have no second count, unlike the ids above, because plain_block trusts the one
    // just moved.
    ok = xdr_ZelPoint3d(xdrs, g->point) && xdr_int(xdrs, &g->point_count) &&
         plain_block(xdrs, &points, g->point_count, sizeof(double[3]), point3_proc) &&
         older_ints(xdrs, g->tail, 2);
    g->points = static_cast<double(*)[3]>(points);
  }
  if (ok && release >= kGtolLastFrom) ok = xdr_int(xdrs, &g->last);
  return freeing(xdrs) ? 1 : older_done(ok);
}

int xdr_ZelGroupDef(XDR* xdrs, ZelGroupDef* g) {
  // The second name is optional: it counts as present when its first character is not zero. When
  // decoding this starts at 0 and the received value replaces it.
  int32_t present = !decoding(xdrs) && g->second[0] != 0 ? 1 : 0;
  bool ok = xdr_ZelPath(xdrs, g->name) && xdr_int(xdrs, &present);
  if (ok && present == 1) {
    ok = xdr_ZelPath(xdrs, g->second);
  } else if (ok && decoding(xdrs)) {
    // An absent second name is stored as an empty string, which this routine would encode as
    // absent again.
    g->second[0] = 0;
  }
  ok = ok && xdr_int(xdrs, &g->type) && xdr_int(xdrs, &g->kind) && xdr_double(xdrs, &g->value);
  void* values = g->values;
  ok = ok && counted_list(xdrs, &g->value_count, &values, sizeof(ZelGroupNamedValue), named_value_proc);
  g->values = static_cast<ZelGroupNamedValue*>(values);
  ok = ok && xdr_int(xdrs, &g->mode);
  void* members = g->members;
  // The lists go in a fixed order, each with its count directly ahead of it, and each is stored
  // back before the next begins, so a failure keeps what came before.
  ok = ok && counted_list(xdrs, &g->member_count, &members, sizeof(ZelGroupMember), member_proc);
  g->members = static_cast<ZelGroupMember*>(members);
  void* paths = g->paths;
  ok = ok && counted_list(xdrs, &g->path_count, &paths, sizeof(ZelGroupPaths), group_paths_proc);
  g->paths = static_cast<ZelGroupPaths*>(paths);
  void* enums = g->enums;
  ok = ok && counted_list(xdrs, &g->enum_count, &enums, 4, zel_xdr_int);
  g->enums = static_cast<int32_t*>(enums);
  ok = ok && xdr_int(xdrs, &g->point_count);
  if (ok && (g->point_count > 0 || (freeing(xdrs) && g->points != nullptr))) {
    // The slot array must cover the announced number of points before any of them is sent.
    if (encoding(xdrs) && (g->points == nullptr || xar_count_checked(&g->points) < g->point_count)) {
      return xdr_zeldev_fail();
    }
    void* points = g->points;
    // Released by the array's own count: a refused record's count may differ.
    ok = xdr_ptr_array(xdrs, &points, sizeof(double[3]), point3_proc,
                       freeing(xdrs) ? -1 : g->point_count) != 0;
    g->points = static_cast<double(**)[3]>(points);
    // A decoded array whose own count differs from the field fails, but it is already stored in
    // the record, so freeing it still works.
    if (ok && decoding(xdrs)) ok = g->points != nullptr && xar_count_checked(&g->points) == g->point_count;
  }
  return freeing(xdrs) ? 1 : older_done(ok);
}

namespace {

constexpr int kFeatureSelectionsFrom = 169617;
constexpr int kDescriptorExtraFrom = 139411;

// The element is a string pointer, so the routine receives the address of the slot and decoding
// can place the new string in it.
int wstring_slot(XDR* x, void* s) { return xdr_wstring(x, static_cast<char16_t**>(s)); }
int feat_selection_proc(XDR* x, void* s) {
  return xdr_ZelFeatInfoSelection(x, static_cast<ZelFeatInfoSelection*>(s));
}
int obj_file_proc(XDR* x, void* f) {
  auto& file = *static_cast<ZelObjFile*>(f);
  return xdr_wchar_buf(x, file.name, 32) && xdr_wchar_buf(x, file.path, 81) &&
         xdr_wchar_buf(x, file.type, 32) && xdr_wchar_buf(x, file.device, 32) &&
         older_ints(x, file.ids, 7) && xdr_int(x, &file.flag);
}
int object_list_proc(XDR* x, void* l) { return xdr_ZelObjectList(x, static_cast<ZelObjectList*>(l)); }

// An extensible array of `count` elements (a count field of the record)
// whose elements may own memory; released by its own count.
bool counted_xar(XDR* x, void** array, int32_t count, int size, zel_xdr_proc element) {
  if (freeing(x)) {
    if (*array == nullptr) return true;
    int held = xar_count_checked(array);
    auto* bytes = static_cast<unsigned char*>(*array);
    // Elements go first because they may own strings or blocks, and the array that holds them goes
    // last.
    for (int i = 0; i < held; ++i) element(x, bytes + static_cast<int64_t>(i) * size);
    xar_free(array);
    return true;
  }
  // Tested before the array routine runs: 5 announced texts over an array of 4 are refused.
  if (encoding(x) && count > 0 && (*array == nullptr || xar_count_checked(array) < count)) return false;
  if (!xdr_dyn_array(x, array, size, element, count < 0 ? -1 : count)) return false;
  if (!decoding(x)) return true;
  int held = *array != nullptr ? xar_count_checked(array) : 0;
  // A count of 3 accepts an array of 3, and a count of 0 or less accepts only an empty one.
  return count > 0 ? held == count : held == 0;
}

}  // namespace

int xdr_ZelFeatureInfo(XDR* xdrs, ZelFeatureInfo* f) {
  bool ok = older_ints(xdrs, f->values, 3) && xdr_int(xdrs, &f->type) && xdr_int(xdrs, &f->id) &&
            xdr_ZelFeatInfoDescr(xdrs, f->descr) && xdr_u_int(xdrs, &f->flags) &&
            xdr_wchar_buf(xdrs, f->names[0], 32) && xdr_wchar_buf(xdrs, f->names[1], 32) &&
            xdr_int(xdrs, &f->count);
  void* texts = f->texts;
  // Freeing enters even after an earlier failure, and counted_xar then uses the array's own count
  // instead of the one in the record.
  ok = (ok || freeing(xdrs)) && counted_xar(xdrs, &texts, f->count, sizeof(char16_t*), wstring_slot);
  f->texts = static_cast<char16_t**>(texts);
  ok = ok && xdr_wchar_buf(xdrs, f->name, 32) && xdr_int(xdrs, &f->status) &&
       xdr_ZelFeatInfoNames(xdrs, &f->pair) && xdr_ZelFeatInfoFlags(xdrs, f->state);
  // The selections were appended at the end, so for releases below 169617 the record stops after
  // the state flags.
  if ((ok || freeing(xdrs)) && direct_release(xdrs) >= kFeatureSelectionsFrom) {
    void* selections = f->selections;
    ok = xdr_int(xdrs, &f->selection_count) &&
         counted_xar(xdrs, &selections, f->selection_count, sizeof(ZelFeatInfoSelection),
                     feat_selection_proc);
    f->selections = static_cast<ZelFeatInfoSelection*>(selections);
  }
  return freeing(xdrs) ? 1 : older_done(ok);
}

int xdr_ZelObjectDescriptor(XDR* xdrs, ZelObjectDescriptor* d) {
  bool ok = xdr_ZelObjNamePair(xdrs, &d->names) && xdr_ZelObjTypedNames(xdrs, &d->typed) &&
            xdr_ZelObjTriple(xdrs, d->ids);
  // The extra names lie ahead of the arrays, so a wrong release would shift everything that
  // follows them.
  if (ok && direct_release(xdrs) >= kDescriptorExtraFrom) ok = xdr_ZelObjNamePair(xdrs, &d->extra);
  // The arrays release whatever the fields before them answered.
  ok = (ok || freeing(xdrs)) && ptr_slots(xdrs, &d->entries, sizeof(ZelObjEntry), obj_entry_proc, -1);
  ok = (ok || freeing(xdrs)) && ptr_slots(xdrs, &d->files, sizeof(ZelObjFile), obj_file_proc, -1);
  ok = (ok || freeing(xdrs)) &&
       ptr_slots(xdrs, &d->values, sizeof(Zel_object_value), object_value_proc, -1);
  // Each list owns its names, entries and values, which object_list_proc releases before the list
  // itself goes.
  ok = (ok || freeing(xdrs)) && ptr_slots(xdrs, &d->lists, sizeof(ZelObjectList), object_list_proc, -1);
  // Freeing answers 1 even if a step failed, as the arrays have each been given their turn by
  // then.
  return freeing(xdrs) ? 1 : older_done(ok);
}
