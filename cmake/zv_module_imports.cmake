# Lists the symbols a module takes from the program that loads it: its
# undefined symbols without a version (a versioned one comes from a system
# shared library both load). Writes OUT.ld, a linker script that makes the
# program link each of them (EXTERN), and OUT.list, the dynamic list that
# exports them; a file is rewritten only when its text changes, so that the
# program relinks only when the module's needs change.
#   cmake -DNM=nm -DMODULE=module.so -DOUT=prefix -P zv_module_imports.cmake
execute_process(COMMAND "${NM}" -D --undefined-only "${MODULE}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[ \t]U [^\n]+" lines "${out}")
set(script "EXTERN(\n")
set(list "{\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t]U " "" symbol "${line}")
  if(symbol MATCHES "@")
    continue()
  endif()
  string(APPEND script "  ${symbol}\n")
  string(APPEND list "  ${symbol};\n")
endforeach()
string(APPEND script ")\n")
string(APPEND list "};\n")
foreach(kind ld list)
  if(kind STREQUAL "ld")
    file(WRITE "${OUT}.${kind}.new" "${script}")
  else()
    file(WRITE "${OUT}.${kind}.new" "${list}")
  endif()
  file(COPY_FILE "${OUT}.${kind}.new" "${OUT}.${kind}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.${kind}.new")
endforeach()
