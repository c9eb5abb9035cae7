# Turns every script template of SCRIPT_DIR (*.js) into a byte array in the
# C++ file OUTPUT, with one accessor per template named after the file in
# the namespace NAMESPACE, declared by the header HEADER: with NAMESPACE
# veyra::script_templates, bootstrap.js becomes
# veyra::script_templates::bootstrap().
# Run as: cmake -DSCRIPT_DIR=<dir> -DOUTPUT=<file> -DHEADER=<header>
#   -DNAMESPACE=<namespace> -P embed_scripts.cmake

if(NOT SCRIPT_DIR OR NOT OUTPUT OR NOT HEADER OR NOT NAMESPACE)
  message(FATAL_ERROR "embed_scripts.cmake needs SCRIPT_DIR, OUTPUT, HEADER and NAMESPACE")
endif()

file(GLOB templates "${SCRIPT_DIR}/*.js")
list(SORT templates)

# CMake's expressions know no counted repetition, so sixteen bytes a line
# are matched by a pattern written out sixteen times.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)

set(body "")
foreach(template IN LISTS templates)
  get_filename_component(name "${template}" NAME_WE)
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "script template ${template}: the file name must be a C++ identifier")
  endif()
  file(READ "${template}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " bytes "${bytes}")
  # A terminating zero keeps the array non-empty for an empty template; it
  # is not part of the text.
  string(APPEND body
    "namespace {\n"
    "constexpr unsigned char ${name}_bytes[] = {\n    ${bytes}0x00};\n"
    "} // namespace\n\n"
    "std::string_view ${name}() {\n"
    "    return {reinterpret_cast<const char*>(${name}_bytes), sizeof(${name}_bytes) - 1};\n"
    "}\n\n")
endforeach()

string(CONCAT content
  "// Generated from the script templates by embed_scripts.cmake; do not edit.\n\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "${body}"
  "} // namespace ${NAMESPACE}\n")

file(WRITE "${OUTPUT}" "${content}")
