// The image back end's rows: row 0 serves the toolkit without graphics
// (natives are the word 1, nothing is drawn), row 2 the platform's GDI;
// rows 1 and 3 only refuse.
#include "uikernel/event_loop.h"
#include "uistyles/image_draw.h"

namespace {

// A marker, never dereferenced: it only makes a native field non-null, so that a ref served by row
// 0 looks as if its object had been made.
void* const kNoGraphicsObject = reinterpret_cast<void*>(1);

// The refusing entries touch none of their arguments and return -1. They fill the rows without
// graphics support, so a caller can call through a row without testing for null.
int refuse_ref(ui_image_ref_t*) { return -1; }
int refuse_make_image(ui_image_ref_t*, ui_gc_t*, const ui_point_t* const*, const int*, int, const int*) {
  return -1;
}
int refuse_draw(ui_image_ref_t*, int) { return -1; }
int refuse_draw_in_rect(ui_gc_t*, const ui_rect_t*, ui_image_ref_t*, int, const ui_rect_t*, HRGN,
                        const ui_image_margins_t*, int, int) {
  return -1;
}
int refuse_read_back(HBITMAP, ui_image_desc_t*) { return -1; }
int refuse_check_size(int*, int*) { return -1; }
int refuse_system_image(ui_image_ref_t*, HBITMAP*, HBITMAP*) { return -1; }

// Filled by position, so the order here must follow the members of ui_image_backend_t.
constexpr ui_image_backend_t kEmptyRow{refuse_ref,  refuse_ref,          refuse_make_image, refuse_ref,
                                       refuse_ref,  refuse_ref,          refuse_draw,       refuse_draw_in_rect,
                                       refuse_read_back, refuse_check_size, refuse_system_image};

// Starts from the refusing row and replaces what must appear to work. read_back, check_size and
// system_image are not replaced and still return -1.
ui_image_backend_t no_graphics_row() {
  ui_image_backend_t r = kEmptyRow;
  r.make_mask = [](ui_image_ref_t* ref) {
    ref->native_mask = kNoGraphicsObject;
    return 0;
  };
  r.make_extra = [](ui_image_ref_t* ref) {
    ref->native_extra = kNoGraphicsObject;
    return 0;
  };
  r.make_image = [](ui_image_ref_t* ref, ui_gc_t*, const ui_point_t* const*, const int*, int, const int*) {
    ref->native_image = kNoGraphicsObject;
    return 0;
  };
  // The cursor is left alone here; free_cursor clears it separately.
  r.free_natives = [](ui_image_ref_t* ref) {
    ref->native_image = ref->native_mask = ref->native_extra = nullptr;
    return 0;
  };
  r.make_cursor = [](ui_image_ref_t* ref) {
    ref->native_cursor = kNoGraphicsObject;
    return 0;
  };
  r.free_cursor = [](ui_image_ref_t* ref) {
    ref->native_cursor = nullptr;
    return 0;
  };
  r.draw = [](ui_image_ref_t*, int) { return 0; };
  r.draw_in_rect = [](ui_gc_t*, const ui_rect_t*, ui_image_ref_t*, int, const ui_rect_t*, HRGN,
                      const ui_image_margins_t*, int, int) { return 0; };
  return r;
}

// Built on the first call, which is also when the GDI row is fetched. The entries are handed out
// by reference, so a change made through one lasts.
ui_image_backend_t* rows() {
  static ui_image_backend_t table[4] = {no_graphics_row(), kEmptyRow, _uint_image_gdi_row(), kEmptyRow};
  return table;
}

}  // namespace

ui_image_backend_t& _ui_image_backend_row(int display_type) {
  // A type outside 0 to 3, such as -1 or 7, gets row 0, not a refusing row.
  return rows()[display_type >= 0 && display_type <= 3 ? display_type : 0];
}

ui_image_backend_t& _ui_image_backend() { return _ui_image_backend_row(_ui_display_type()); }
