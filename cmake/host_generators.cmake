# The generators run on the build host. A cross build takes them from a build of this project
# for the host: CASELOOM_HOST_BUILD names one (the dev build, say); when empty, one is made in
# <build>/host, with the host's compiler, and brought up to date on every build.
set(CASELOOM_HOST_BUILD "" CACHE PATH "A host build of this project whose generators the cross build runs")

if(CASELOOM_HOST_BUILD)
  set(host_build ${CASELOOM_HOST_BUILD})
else()
  set(host_build ${CMAKE_BINARY_DIR}/host)
  include(ExternalProject)
  ExternalProject_Add(caseloom_host_generators
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCASELOOM_TESTS=OFF -DCASELOOM_BENCHMARKS=OFF
               -DCASELOOM_WINDOW=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target caseloom-gen-assets caseloom-gen-context
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${host_build}/tools/asset_gen/caseloom-gen-assets
                     ${host_build}/tools/context_gen/caseloom-gen-context)
endif()

foreach(generator asset_gen/caseloom-gen-assets context_gen/caseloom-gen-context)
  cmake_path(GET generator FILENAME name)
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${host_build}/tools/${generator})
  if(TARGET caseloom_host_generators)
    add_dependencies(${name} caseloom_host_generators)
  endif()
endforeach()
