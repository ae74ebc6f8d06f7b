# caseloom_asset_table(<output .cpp> <folder> <qualified accessor>): the asset table of every
# file below <folder>, remade when a file there changes, is added or goes away (the listing's
# hash is part of the command, so a changed listing alone reruns it).
function(caseloom_asset_table output folder accessor)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${folder}/*)
  string(MD5 listing "${files}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND caseloom-gen-assets ${folder} ${output} ${accessor} ${listing}
    DEPENDS caseloom-gen-assets ${files}
    COMMENT "Compressing the files of ${folder} into the asset table"
    VERBATIM)
endfunction()
