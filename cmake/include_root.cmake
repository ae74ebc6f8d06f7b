# caseloom_include_root(<target> <prefix> [<folder>]): dependents of <target> include its headers
# as "<prefix>/<file>" and reach nothing else of the tree. The include folder holds one link,
# <prefix> -> <folder> (default: this source folder), so a layer cannot include a layer above it:
# such an include does not compile. Made anew at each configure, so no link of an earlier layout
# stays behind.
function(caseloom_include_root target prefix)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  cmake_path(GET prefix PARENT_PATH parent)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
