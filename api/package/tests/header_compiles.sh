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

# Each line: a call that must not compile, and what it gets wrong; the
# first, sound, must compile, so that the others fail for what they get wrong.
faults=0
sound=1
while IFS='|' read -r call why; do
  [ -n "$call" ] || continue
  src="#include \"zelapi/zelapi.h\"
int f(void);
int f(void) { char narrow[32]; ZelWchar wide[32]; ZelModelitem item; double point[3]; ZelHandle* handles = 0;
  ZelMdl model = zelapi_mdl(1); ZelWindow window = zelapi_window(2); ZelEdge edge = zelapi_edge(3);
  ZelDispdat dispdat = zelapi_dispdat(4);
  (void)narrow; (void)wide; (void)item; (void)point; (void)handles; (void)model; (void)window; (void)edge;
  (void)dispdat; return $call; }"
  for lang in c c++; do
    if [ "$lang" = c ]; then compiler=$cc std=-std=c99; else compiler=$cxx std=-std=c++17; fi
    if printf '%s\n' "$src" | "$compiler" $std -Wall -Wextra -pedantic -Werror -fsyntax-only -I "$inc" -x $lang - 2>/dev/null; then
      [ "$sound" -eq 1 ] && continue
      echo "compiles as $lang, but should not: $call ($why)"
      faults=$((faults + 1))
    elif [ "$sound" -eq 1 ]; then
      echo "does not compile as $lang: $call ($why)"
      faults=$((faults + 1))
    fi
  done
  sound=0
done <<'CASES'
ZelMdlNameGet(model, wide) + ZelWindowActivate(window) + ZelLayerDeleteR19(0) + (int)zelapi_solid(model.value).value|sound calls, and a model's word as a solid
ZelMdlNameGet(model, narrow)|a narrow buffer for the model's wide name
ZelMdlLoad("model.prt", -1, 0, &model)|a narrow path where the path is wide
ZelDispdatTrfSet(dispdat, point)|a point where the matrix goes
ZelEdgeTessellationGet(edge, &handles, 0, 0, 0, 0)|handles where the reply gives points
ZelMdlTypeGet(model, point)|a double where the type goes
ZelMdlNameGet(window, wide)|a window where the model goes
ZelWindowActivate(model)|a model where the window goes
ZelMdlNameGet(1, wide)|a bare word where a handle goes
ZelLayerDeleteR19(&item)|a model item where the layer record goes
CASES
[ "$faults" -eq 0 ] || exit 1
echo "the header compiles as C99 and as C++; its misuses do not"
