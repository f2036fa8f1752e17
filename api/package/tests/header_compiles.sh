#!/bin/sh
# The public header compiles as C99 and as C++ with every warning refused,
# and the example's C++ file with it.
# Usage: header_compiles.sh CC CXX INCLUDE_DIR EXAMPLES_DIR
set -eu
cc=$1 cxx=$2 inc=$3 examples=$4
printf '#include "zelapi/zelapi.h"\n' | "$cc" -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x c -
printf '#include "zelapi/zelapi.h"\n' | "$cxx" -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x c++ -
"$cxx" -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" "$examples/name_in_cxx.cpp"
echo "the header compiles as C99 and as C++"
