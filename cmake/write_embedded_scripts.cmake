# Writes OUTPUT, a C++ file that holds each of SCRIPTS (";"-separated .js paths) as a
# std::string_view named after the file: scripts/opener.js becomes `opener_js`, in NAMESPACE.
# Run as: cmake -DOUTPUT=… -DNAMESPACE=… -DSCRIPTS=… -P write_embedded_scripts.cmake
set(text "// Generated from the page scripts; do not edit.\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
foreach(script ${SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  file(READ ${script} body)
  string(APPEND text "extern const std::string_view ${name}_js;\nconst std::string_view ${name}_js = R\"caseloom_js(${body})caseloom_js\";\n")
endforeach()
string(APPEND text "}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
