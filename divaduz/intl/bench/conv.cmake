# The public conversion functions against ICU and iconv (included from this
# folder's CMakeLists.txt).
zv_bench(bench_intl_conv ${CMAKE_CURRENT_LIST_DIR}/bench_conv.cpp DEPS intl)
