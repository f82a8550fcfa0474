# Turns a Tcl file into a C array of its lines, each ending with its
# newline, so that the plug-in can send it one line per call.
#   cmake -DIN=x.tcl -DOUT=x_tcl.h -DNAME=x_tcl -P embed_tcl.cmake
file(READ "${IN}" text)
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" "\\n\",\n    \"" text "${text}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "static const char *const ${NAME}[] = {\n    \"${text}\\n\",\n    0};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
