# Turns a Tcl file into a C table of its lines, each with its newline, for
# the plug-in to send to the GUI one line at a time:
#   cmake -DIN=file.tcl -DOUT=file_lines.h -DNAME=table -P tcl_lines.cmake
# The comment block at the top of the file describes it and is not part of
# the table; every later line is, blank lines and comments included.
get_filename_component(source "${IN}" NAME)
file(READ "${IN}" text)
string(REGEX REPLACE "^(#[^\n]*\n)+" "" text "${text}")
if(NOT text MATCHES "\n$")
  message(FATAL_ERROR "${IN} must end with a newline")
endif()
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" "\\n\",\n    \"" text "${text}")
file(WRITE "${OUT}"
  "// Made from ${source} at build time.\n"
  "static const char *const ${NAME}[] = {\n"
  "    \"${text}\\n\",\n"
  "};\n")
