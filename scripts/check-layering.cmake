# Checks that the libraries include headers only of the libraries below them:
# core <- workspace <- intake <- output <- app, and worker beside (it shares only the OCR binding
# of output). Run by ctest as the test "layering", or as
# `cmake -DSOURCE_DIR=<top folder> -P check-layering.cmake`; fails with the list of every include
# that points the wrong way.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# A folder, then the folders whose headers it must not include.
set(LAYER_core core workspace intake output worker)
set(LAYER_workspace workspace intake output worker)
set(LAYER_intake intake output worker)
set(LAYER_output output worker)
set(LAYER_worker worker core workspace intake)
set(LAYERS core workspace intake output worker)

# The header names of each folder.
foreach(folder IN LISTS LAYERS)
  file(GLOB headers RELATIVE ${SOURCE_DIR}/${folder} ${SOURCE_DIR}/${folder}/*.h)
  set(HEADERS_${folder} ${headers})
endforeach()

set(wrong "")
foreach(folder IN LISTS LAYERS)
  set(above ${LAYER_${folder}})
  list(POP_FRONT above)
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")
      get_filename_component(name "${name}" NAME)
      if(name IN_LIST HEADERS_${folder})
        continue()
      endif()
      foreach(other IN LISTS above)
        if(name IN_LIST HEADERS_${other})
          file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
          list(APPEND wrong "${where} includes ${other}/${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
message(STATUS "Layering kept: ${LAYERS}")
