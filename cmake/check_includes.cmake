# cmake -DSOURCE_DIR=<tree> -P check_includes.cmake: fails naming every project include that
# climbs with "..". The include roots make an include that points up fail to compile; a path
# relative to the including file could still reach up past them, so none is written that way.
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${SOURCE_DIR}/platform/* ${SOURCE_DIR}/shell/* ${SOURCE_DIR}/src/* ${SOURCE_DIR}/tools/*
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.hpp ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.hpp)
list(FILTER sources INCLUDE REGEX "\\.(cpp|hpp|h)$")
set(climbing "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(STRIP "${line}" line)
    string(APPEND climbing "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(climbing)
  message(FATAL_ERROR "Project includes are written from an include root, without \"..\":${climbing}")
endif()
