// A dialog of 500, 1,000, 2,000 and 4,000 components loaded from its
// compiled image against the same dialog parsed, linked and built from its
// resource text: the two ways the resource loader can make a dialog's
// resource. At the end: the text's time over the image's at each size,
// and how each grows from one size to the next (twice the components).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/bench_ratios.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uiresources/compiled.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/resbuild.h"
#include "uiresources/restext.h"

namespace {

constexpr int kSizes[] = {500, 1000, 2000, 4000};
constexpr const char* kName = "big";

// Labels for every class and the Layout grid, so that the text's values
// reach the keys.
int bench_class_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{UI_label_Attr, 0}, {UI_layout_Attr, 0}, {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}

void start_toolkit() {
  if (db_initialize(29) != 1) std::abort();
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  if (_ui_krn_init_attr_db(ui) != 0 || _ui_mgr_init(ui) != 0 || _ui_krn_global_device_hash_init() != 0) std::abort();
  _ui_krn_set_class_parent(db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN));
  for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, bench_class_setup);
  if (_ui_krn_init_classes() != 0) std::abort();
  _ui_res_set_class_source(_ui_res_kernel_class_source());
}

// Buttons and labels, each labelled, placed in a grid of 20 columns, or
// more where the rows would pass the 128 a grid may have.
std::string dialog_text(int count) {
  const int columns = std::max(20, count / 100);
  const int rows = count / columns;
  std::string components;
  std::string resources;
  std::string cells;
  for (int i = 0; i < rows * columns; ++i) {
    const std::string name = "c" + std::to_string(i);
    components += std::string(i % 2 == 0 ? " (PushButton " : " (Label ") + name + ")";
    resources += " (" + name + ".Label \"Item " + std::to_string(i) + "\")";
    cells += " " + name;
  }
  std::string grid_rows = " (Rows";
  for (int r = 0; r < rows; ++r) grid_rows += " 1";
  std::string cols = " (Cols";
  for (int c = 0; c < columns; ++c) cols += " 1";
  return std::string("(Dialog ") + kName + " (Components" + components + ") (Resources" + resources +
         " (.Layout (Grid" + grid_rows + ")" + cols + ")" + cells + "))))";
}

DBHandle build_text(const std::string& text) {
  ui_res_context ctx;
  ctx.file = "big.res";
  return mgr_parse_res_string(kName, text.c_str(), 0, &ctx);
}

DBHandle load_image(const std::vector<uint8_t>& image) {
  return _ui_read_compiled_image(image.data(), static_cast<int>(image.size()), _ui_mgr_get_resource_db(), kName, 0);
}

void drop(DBHandle key) {
  if (key == DB_HANDLE_ERROR || _ui_msg_destroy_dialog_resource(kName) != 0) std::abort();
}

std::vector<uint8_t> image_of(DBHandle key) {
  uint8_t* bytes = nullptr;
  int size = 0;
  if (_ui_write_compiled_image(key, 0, nullptr, 0, &bytes, &size) != 0) std::abort();
  std::vector<uint8_t> out(bytes, bytes + size);
  freemem(bytes);
  return out;
}

// Names and classes of the tree, one line a key.
void names(DBHandle key, int depth, std::string* out) {
  *out += std::string(static_cast<size_t>(depth), ' ') + db_key_name(key) + ":" + _ui_krn_get_type_name(key) + "\n";
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) names(c, depth + 1, out);
}

struct Fixture {
  std::string text;
  std::vector<uint8_t> image;
};

// The image is written from the tree the text builds. Before any timing
// both ways must give the same tree: the same names and classes, and the
// same canonical image (values, grid cells and positions) written again.
const Fixture& fixture(int count) {
  static bool started = [] {
    start_toolkit();
    return true;
  }();
  (void)started;
  static std::map<int, std::unique_ptr<Fixture>> made_for;
  std::unique_ptr<Fixture>& slot = made_for[count];
  if (slot != nullptr) return *slot;
  slot = std::make_unique<Fixture>([count] {
    Fixture made;
    made.text = dialog_text(count);
    const DBHandle built = build_text(made.text);
    if (built == DB_HANDLE_ERROR || db_num_subkeys(built) != count) std::abort();
    made.image = image_of(built);
    std::string from_text;
    names(built, 0, &from_text);
    drop(built);
    const DBHandle loaded = load_image(made.image);
    if (loaded == DB_HANDLE_ERROR) std::abort();
    std::string from_image;
    names(loaded, 0, &from_image);
    const std::vector<uint8_t> again = image_of(loaded);
    drop(loaded);
    if (from_text != from_image || again != made.image) {
      std::fprintf(stderr, "the compiled image and the text give different trees\n");
      std::abort();
    }
    return made;
  }());
  return *slot;
}

void BM_LoadCompiledImage(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const DBHandle key = load_image(f.image);
    benchmark::DoNotOptimize(key);
    drop(key);
  }
  state.counters["image_bytes"] = static_cast<double>(f.image.size());
}
BENCHMARK(BM_LoadCompiledImage)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);

void BM_BuildFromText(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const DBHandle key = build_text(f.text);
    benchmark::DoNotOptimize(key);
    drop(key);
  }
}
BENCHMARK(BM_BuildFromText)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nText over image, and each over itself at half the components:\n");
  int previous = 0;
  for (int size : kSizes) {
    const std::string n = std::to_string(size);
    double r[3];
    if (reporter.ratio("BM_BuildFromText/" + n, "BM_LoadCompiledImage/" + n, r))
      std::printf("%5d components: text / image %.2f (%.2f-%.2f)", size, r[0], r[1], r[2]);
    if (previous != 0) {
      const std::string p = std::to_string(previous);
      if (reporter.ratio("BM_BuildFromText/" + n, "BM_BuildFromText/" + p, r))
        std::printf("  text x%.2f (%.2f-%.2f)", r[0], r[1], r[2]);
      if (reporter.ratio("BM_LoadCompiledImage/" + n, "BM_LoadCompiledImage/" + p, r))
        std::printf("  image x%.2f (%.2f-%.2f)", r[0], r[1], r[2]);
    }
    std::printf("\n");
    previous = size;
  }
  return 0;
}
