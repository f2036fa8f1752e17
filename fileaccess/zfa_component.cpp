// Name components of the file object, its small accessors and the dump.
//
// The six components are ranges of the one name text, in order; replacing
// one splices the text and shifts every later range by the change in
// length, so the end of the last range always equals the text's length.
#include <cstring>

#include "coreservices/dbg.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfavers.h"
#include "rtlcore/print.h"
#include "rtlcore/wrappers.h"
#include "zfa_internal.h"
#include "zfaloc_call.h"

namespace {

bool index_ok(int i) { return i >= 0 && i < ZFA_COMPONENTS; }

// Replaces name[from, to) (inside component i) with len bytes of text. False,
// with nothing changed, when the name would reach the buffer size.
bool splice(Zfa* z, int i, int from, int to, const char* text, int len) {
  // The last range ends where the text ends, so its end serves as the current length. For a
  // 10-byte name, replacing [4, 7) with 5 bytes gives new_total 12 and delta 2: the 3 bytes from
  // offset 7 move to 9, and each later range shifts by 2.
  int total = z->components[ZFA_ITER].end;
  int new_total = total - (to - from) + len;
  if (new_total >= ZFA_NAME_SIZE) return false;
  // The tail moves before the new text goes in, since a longer text would overwrite its first
  // bytes. Source and destination can overlap, hence memmove.
  std::memmove(z->name + from + len, z->name + to, static_cast<size_t>(total - to));
  if (len > 0) std::memcpy(z->name + from, text, static_cast<size_t>(len));
  z->name[new_total] = '\0';
  int delta = len - (to - from);
  z->components[i].end = static_cast<int16_t>(z->components[i].end + delta);
  for (int j = i + 1; j < ZFA_COMPONENTS; ++j) {
    z->components[j].start = static_cast<int16_t>(z->components[j].start + delta);
    z->components[j].end = static_cast<int16_t>(z->components[j].end + delta);
  }
  // Both flags were set for the old text, so a successful splice drops them, even one that writes
  // the same bytes back.
  z->flags &= ~(ZFA_F_EXACT_CASE | ZFA_F_KIND_CHECKED);
  return true;
}

// Unequal lengths decide the result before a byte is looked at, so the sign is not alphabetical
// order: "b" against "aa" gives -1. Zero is the result that means a match.
int compare_texts(const char* a, int alen, const char* b, int blen, bool nocase) {
  if (alen != blen) return alen - blen;
  if (alen == 0) return 0;
  return nocase ? btk_strnicmp(a, b, static_cast<size_t>(alen)) : std::memcmp(a, b, static_cast<size_t>(alen));
}

}  // namespace

// ---- components -------------------------------------------------------------

int zfa_component_length(Zfa* z, int i) {
  if (!zfa_valid(z) || !index_ok(i)) return 0;
  return comp_len(z, i);
}

int zfa_component_present(Zfa* z, int i) {
  if (!zfa_valid(z) || !index_ok(i)) return 0;
  return z->components[i].start < z->components[i].end ? 1 : 0;
}

int zfa_component_first_char(Zfa* z, int i, char* out) {
  if (!zfa_valid(z) || !index_ok(i) || out == nullptr) return ZFA_ERR_INVALID;
  // The start offset of an empty component already belongs to whatever follows it in the name, so
  // nothing is read and *out is left alone.
  if (comp_len(z, i) <= 0) return ZFA_ERR_ABSENT;
  *out = z->name[z->components[i].start];
  return ZFA_OK;
}

int zfa_component_last_char(Zfa* z, int i, char* out) {
  if (!zfa_valid(z) || !index_ok(i) || out == nullptr) return ZFA_ERR_INVALID;
  if (comp_len(z, i) <= 0) return ZFA_ERR_ABSENT;
  *out = z->name[z->components[i].end - 1];
  return ZFA_OK;
}

// length is the count of bytes already in buffer, so successive calls can build up a string. A
// component has no terminator of its own inside the name, which is why one is added here.
int zfa_get_component(Zfa* z, int i, char* buffer, int length, int size) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!index_ok(i) || buffer == nullptr || length < 0) return ZFA_ERR_BAD_NAME;
  int n = comp_len(z, i);
  // Keeps one byte for the terminator: with 10 bytes in place and a 5-byte component, a size of 16
  // fits exactly, while 15 is refused with buffer unchanged.
  if (length + n > size - 1) return ZFA_ERR_BAD_NAME;
  std::memcpy(buffer + length, comp_ptr(z, i), static_cast<size_t>(n));
  buffer[length + n] = '\0';
  return ZFA_OK;
}

int zfa_put_component(Zfa* z, int i, const char* text, int len, int drop) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!index_ok(i)) return ZFA_ERR_BAD_NAME;
  if (text == nullptr) text = "";
  if (len < 0) len = static_cast<int>(std::strlen(text));
  if (len >= ZFA_NAME_SIZE) return ZFA_ERR_BAD_NAME;
  if (drop && z->attachments != nullptr) {
    zfaloc_call_F(z, ZfaFree);
    zel_attachment_free_all(&z->attachments);
  }
  // The text may lie inside the name itself.
  char copy[ZFA_NAME_SIZE];
  // splice shifts the tail before it copies the text in, so bytes read straight from z->name could
  // have been overwritten by then.
  std::memcpy(copy, text, static_cast<size_t>(len));
  if (!splice(z, i, z->components[i].start, z->components[i].end, copy, len)) return ZFA_ERR_BAD_NAME;
  return ZFA_OK;
}

int zfa_append_component(Zfa* z, int i, const char* text) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (!index_ok(i)) return ZFA_ERR_BAD_NAME;
  // Null adds nothing and leaves the flags alone, while an empty string goes through splice and
  // clears them. In zfa_put_component a null text empties the component instead.
  if (text == nullptr) return ZFA_OK;
  int len = static_cast<int>(std::strlen(text));
  if (len >= ZFA_NAME_SIZE) return ZFA_ERR_BAD_NAME;
  char copy[ZFA_NAME_SIZE];
  std::memcpy(copy, text, static_cast<size_t>(len));
  int end = z->components[i].end;
  // An empty range at the component's end turns the replacement into an insertion, so only what
  // follows has to move.
  return splice(z, i, end, end, copy, len) ? ZFA_OK : ZFA_ERR_BAD_NAME;
}

int zfa_compare_component(Zfa* z, int i, const char* text, int len) {
  // A text one byte longer than the component also gives -1, so the value alone does not tell a
  // bad argument from a mismatch.
  if (!zfa_valid(z) || !index_ok(i)) return -1;
  if (text == nullptr) text = "";
  if (len < 0) len = static_cast<int>(std::strlen(text));
  return compare_texts(comp_ptr(z, i), comp_len(z, i), text, len, false);
}

int zfa_compare_component_nocase(Zfa* z, int i, const char* text, int len) {
  if (!zfa_valid(z) || !index_ok(i)) return -1;
  if (text == nullptr) text = "";
  if (len < 0) len = static_cast<int>(std::strlen(text));
  return compare_texts(comp_ptr(z, i), comp_len(z, i), text, len, true);
}

int zfa_compare_components(Zfa* a, Zfa* b, int i) {
  if (!zfa_valid(a) || !zfa_valid(b) || !index_ok(i)) return -1;
  return compare_texts(comp_ptr(a, i), comp_len(a, i), comp_ptr(b, i), comp_len(b, i), false);
}

int zfa_compare_components_nocase(Zfa* a, Zfa* b, int i) {
  if (!zfa_valid(a) || !zfa_valid(b) || !index_ok(i)) return -1;
  return compare_texts(comp_ptr(a, i), comp_len(a, i), comp_ptr(b, i), comp_len(b, i), true);
}

int zfa_copy_component(Zfa* from, Zfa* to, int i) {
  if (!zfa_valid(from) || !zfa_valid(to)) return ZFA_ERR_INVALID;
  if (!index_ok(i)) return ZFA_ERR_BAD_NAME;
  // The length is passed explicitly because a strlen would run on through the later components.
  // With drop at 0, the target keeps its attachments.
  return zfa_put_component(to, i, comp_ptr(from, i), comp_len(from, i), 0);
}

// An empty component on either side counts as a match, so for valid arguments 0 means both are
// present and differ. Otherwise a's text must equal the first bytes of b's, case included: "ab"
// against "abc" gives 1, the reverse 0.
int zfa_component_is_prefix(Zfa* a, Zfa* b, int i) {
  if (!zfa_valid(a) || !zfa_valid(b) || !index_ok(i)) return 0;
  int alen = comp_len(a, i);
  int blen = comp_len(b, i);
  if (alen == 0 || blen == 0) return 1;
  if (alen > blen) return 0;
  return std::memcmp(comp_ptr(a, i), comp_ptr(b, i), static_cast<size_t>(alen)) == 0 ? 1 : 0;
}

int zfa_copy_location(Zfa* from, Zfa* to) {
  if (!zfa_valid(from) || !zfa_valid(to)) return ZFA_ERR_INVALID;
  if (from == to) return ZFA_OK;
  for (int i = ZFA_LOC1; i <= ZFA_LOC3; ++i) {
    int status = zfa_copy_component(from, to, i);
    if (status != ZFA_OK) return status;
  }
  // The type is taken over only once all three location parts are in place, so a failed copy
  // leaves the target's former type.
  to->location_type = from->location_type;
  return ZFA_OK;
}

int zfa_inherit_location(Zfa* from, Zfa* to) {
  if (!zfa_valid(from) || !zfa_valid(to)) return ZFA_ERR_INVALID;
  // The refusal comes before any component of an open object is touched.
  if (to->flags & ZFA_F_OPEN) return ZFA_ERR_FAIL;
  int status = zfa_copy_location(from, to);
  if (status != ZFA_OK) return status;
  zfa_clean_up_version(to);
  return ZFA_OK;
}

// ---- accessors --------------------------------------------------------------

int zfa_get_obj_type(Zfa* z) {
  if (!zfa_valid(z)) return -1;
  zfa_trace("zfa_get_obj_type", "Getting the object type");
  return z->obj_type;
}

int zfa_get_version(Zfa* z) {
  if (!zfa_valid(z)) return -1;
  zfa_trace("zfa_get_version", "Getting the object version");
  return z->version;
}

int zfa_get_encode(Zfa* z) {
  if (!zfa_valid(z)) return -1;
  zfa_trace("zfa_get_encode", "Getting the encode from a structure");
  // Once the stream is set up, its encoding takes precedence over the one kept in the object.
  if (z->stream != nullptr && z->stream->set_up) return z->stream->encoding;
  return z->encoding;
}

int zfa_get_string_version(Zfa* z, char* buffer) {
  if (!zfa_valid(z) || buffer == nullptr) return ZFA_ERR_BAD_NAME;
  zfa_trace("zfa_get_string_version", "Getting");
  // Emptied first, so a name without a version yields an empty string along with ZFA_ERR_ABSENT.
  // The caller's buffer must hold ZFA_NAME_SIZE bytes, the size passed on below.
  buffer[0] = '\0';
  if (comp_len(z, ZFA_ITER) <= 0) return ZFA_ERR_ABSENT;
  return zfa_get_component(z, ZFA_ITER, buffer, 0, ZFA_NAME_SIZE);
}

int zfa_is_open(Zfa* z) { return zfa_valid(z) && (z->flags & ZFA_F_OPEN) ? 1 : 0; }
int zfa_is_dir_object(Zfa* z) { return zfa_valid(z) && z->obj_type == ZFA_TYPE_DIR ? 1 : 0; }
int zfa_is_location_type(Zfa* z, int type) { return zfa_valid(z) && z->location_type == type ? 1 : 0; }
int zfa_is_instance(Zfa* z) { return zfa_valid(z) && (z->flags & ZFA_F_INSTANCE) ? 1 : 0; }

// Returns the former setting, so a caller can put it back later; an invalid object also gives 0.
int zfa_set_instance(Zfa* z, int on) {
  if (!zfa_valid(z)) return 0;
  int previous = (z->flags & ZFA_F_INSTANCE) ? 1 : 0;
  if (on) z->flags |= ZFA_F_INSTANCE;
  else z->flags &= ~ZFA_F_INSTANCE;
  return previous;
}

int zfa_kind_checked(Zfa* z) { return zfa_valid(z) && (z->flags & ZFA_F_KIND_CHECKED) ? 1 : 0; }

void zfa_set_kind_checked(Zfa* z, int on) {
  if (!zfa_valid(z)) return;
  if (on) z->flags |= ZFA_F_KIND_CHECKED;
  else z->flags &= ~ZFA_F_KIND_CHECKED;
}

int zfa_get_location_string_low(Zfa* z, char* buffer, int* type_out, int slot) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  if (buffer == nullptr || (slot != ZfaGetLocationString && slot != ZfaGetNeutralLocation))
    return ZFA_ERR_BAD_NAME;
  buffer[0] = '\0';
  int length = 0;
  // Filled before the location is called, so the type is reported even when building the string
  // fails.
  if (type_out != nullptr) *type_out = z->location_type;
  return zfaloc_call_FPPS(z, slot, buffer, &length, ZFA_NAME_SIZE);
}

int zfa_get_location_string(Zfa* z, char* buffer, int* type_out) {
  return zfa_get_location_string_low(z, buffer, type_out, ZfaGetLocationString);
}

// ---- dump -------------------------------------------------------------------

void zfa_dump(Zfa* z, Zfa* cur_dir) {
  // Indexed by component number, so the order must follow that of the ranges.
  static const char* const kLabels[ZFA_COMPONENTS] = {"loc1", "loc2", "loc3", "name", " ext", "iter"};
  if (!zfa_valid(z)) return;
  if (z == cur_dir) stdio_redirect_printf("This file represents the Current Directory\n");
  stdio_redirect_printf("The used fields of this file are:\n");
  for (int i = 0; i < ZFA_COMPONENTS; ++i) {
    if (comp_len(z, i) <= 0) continue;
    char text[ZFA_NAME_SIZE] = "";
    zfa_get_component(z, i, text, 0, ZFA_NAME_SIZE);
    stdio_redirect_printf("      %s: %s\n", kLabels[i], text);
  }
  if (z->version != 0) stdio_redirect_printf("   version:  %d\n", z->version);
  stdio_redirect_printf("      type: %d\n", z->obj_type);
  // With the substitute flag set, the stream's handle is itself a Zfa. It is held here until this
  // object's closing line is printed, so the two dumps do not interleave.
  Zfa* substitute = nullptr;
  if (z->flags & ZFA_F_SUBSTITUTE) {
    stdio_redirect_printf("Substitute stream will be displayed below.\n");
    if (z->stream != nullptr) substitute = static_cast<Zfa*>(z->stream->handle);
  } else if ((z->flags & ZFA_F_OPEN) && z->stream != nullptr) {
    zfaloc_call_FL(z, ZfaDbgShowStream);
  }
  zfa_dump_hints(z);
  stdio_redirect_printf("End of this file.\n\n");
  // Without the comparison, an object that is its own substitute would recurse without end.
  if (substitute != nullptr && substitute != z) zfa_dump(substitute, cur_dir);
}
