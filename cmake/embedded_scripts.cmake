# caseloom_embed_scripts(<output .cpp> <namespace> <script.js>…): the scripts as string views
# named after their files (opener.js becomes `opener_js`), remade when a script changes.
function(caseloom_embed_scripts output namespace)
  set(script_writer ${PROJECT_SOURCE_DIR}/cmake/write_embedded_scripts.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAMESPACE=${namespace} "-DSCRIPTS=${ARGN}"
            -P ${script_writer}
    DEPENDS ${ARGN} ${script_writer}
    VERBATIM
    COMMENT "Embedding the page scripts of ${namespace}")
endfunction()
