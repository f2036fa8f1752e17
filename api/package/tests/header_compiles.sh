#!/bin/sh
# The public header compiles as C99 and as C++ with every warning refused,
# and the example's C++ file with it; the common misuses of its types do
# not compile, in either language.
# Usage: header_compiles.sh CC CXX INCLUDE_DIR EXAMPLES_DIR
set -eu
cc=$1 cxx=$2 inc=$3 examples=$4
printf '#include "zelapi/zelapi.h"\n' | "$cc" -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x c -
printf '#include "zelapi/zelapi.h"\n' | "$cxx" -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x c++ -
"$cxx" -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" "$examples/name_in_cxx.cpp"

# Each line: a call that must not compile, and what it gets wrong.
faults=0
while IFS='|' read -r call why; do
  [ -n "$call" ] || continue
  src="#include \"zelapi/zelapi.h\"
int f(void);
int f(void) { char narrow[32]; ZelModelitem item; double point[3]; ZelHandle* handles = 0;
  (void)narrow; (void)item; (void)point; (void)handles; return $call; }"
  for lang in c c++; do
    if [ "$lang" = c ]; then compiler=$cc std=-std=c99; else compiler=$cxx std=-std=c++17; fi
    if printf '%s\n' "$src" | "$compiler" $std -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x $lang - 2>/dev/null; then
      echo "compiles as $lang, but should not: $call ($why)"
      faults=$((faults + 1))
    fi
  done
done <<'CASES'
ZelMdlNameGet(0, narrow)|a narrow buffer for the model's wide name
ZelMdlLoad("model.prt", -1, 0, 0)|a narrow path where the path is wide
ZelDispdatTrfSet(0, point)|a point where the matrix goes
ZelEdgeTessellationGet(0, &handles, 0, 0, 0, 0)|handles where the reply gives points
ZelMdlTypeGet(0, point)|a double where the type goes
CASES
[ "$faults" -eq 0 ] || exit 1
echo "the header compiles as C99 and as C++; its misuses do not"
