# Checks that includes in SOURCE_DIR/src go only the allowed ways, from the
# table in SOURCE_DIR/src/include_order.cmake: a file may include files of
# its own folder, of the folders its table entry names and of what those may
# include in turn. A folder is one of src's folders, or for the engine one of
# its layer folders (src/isam/LAYER/); src/isam itself holds the public face.
# Fails, listing every include that goes the wrong way, when one does, when
# a file lies in a folder the table does not name, or when the table holds a
# circle.
#
# With -DSELF_TEST=ON it runs itself on small fixture trees in WORK_DIR and
# checks that it passes and fails where it should.

cmake_minimum_required(VERSION 3.25)

function(check_tree source_dir)
  include("${source_dir}/src/include_order.cmake")
  set(folders)
  foreach(entry IN LISTS DOVETAL_INCLUDE_ORDER)
    string(REGEX MATCH "^([^:]+):(.*)$" matched "${entry}")
    if(NOT matched)
      message(FATAL_ERROR "include order: the entry \"${entry}\" is not \"folder: below ...\"")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" below)
    separate_arguments(below UNIX_COMMAND "${below}")
    list(APPEND folders "${folder}")
    string(MAKE_C_IDENTIFIER "${folder}" id)
    set(below_${id} "${below}")
  endforeach()

  # Everything each folder may reach; a folder that reaches itself is a circle.
  foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    set(reach)
    set(todo ${below_${id}})
    while(todo)
      list(POP_FRONT todo next)
      if(next STREQUAL folder)
        message(FATAL_ERROR "include order: the table has a circle through ${folder}")
      endif()
      if(NOT next IN_LIST folders)
        message(FATAL_ERROR "include order: ${folder} names ${next}, which has no entry")
      endif()
      if(NOT next IN_LIST reach)
        list(APPEND reach "${next}")
        string(MAKE_C_IDENTIFIER "${next}" next_id)
        list(APPEND todo ${below_${next_id}})
      endif()
    endwhile()
    set(reach_${id} "${reach}")
  endforeach()

  set(wrong)
  file(GLOB_RECURSE files RELATIVE "${source_dir}/src" "${source_dir}/src/*.h" "${source_dir}/src/*.cpp")
  list(SORT files)
  foreach(file IN LISTS files)
    folder_of("${file}" own)
    if(NOT own IN_LIST folders)
      list(APPEND wrong "src/${file}: its folder ${own} has no entry in the table")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${own}" own_id)
    file(STRINGS "${source_dir}/src/${file}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" included "${line}")
      folder_of("${included}" target)
      if(target STREQUAL own OR target IN_LIST reach_${own_id} OR NOT target IN_LIST folders)
        continue()
      endif()
      list(APPEND wrong "src/${file} includes ${included}: ${own} may not include ${target}")
    endforeach()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n  " text)
    message(FATAL_ERROR "include order: includes that go the wrong way:\n  ${text}")
  endif()
endfunction()

# The folder a path below src/ belongs to.
function(folder_of path result)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts depth)
  list(GET parts 0 top)
  if(top STREQUAL "isam" AND depth GREATER 2)
    list(GET parts 1 layer)
    set(top "isam/${layer}")
  endif()
  set(${result} "${top}" PARENT_SCOPE)
endfunction()

# One fixture: the table and files given as "path=included ..." pairs; runs
# the check on it and expects `outcome` (pass, or the text the failure says).
function(fixture name table outcome)
  set(dir "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/src/include_order.cmake" "set(DOVETAL_INCLUDE_ORDER ${table})\n")
  foreach(spec IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${spec}")
    set(text "#pragma once\n")
    string(REPLACE " " ";" includes "${CMAKE_MATCH_2}")
    foreach(included IN LISTS includes)
      string(APPEND text "#include \"${included}\"\n")
    endforeach()
    file(WRITE "${dir}/src/${CMAKE_MATCH_1}" "${text}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${dir} -P "${CMAKE_CURRENT_LIST_FILE}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " said "${output}")
  if(outcome STREQUAL "pass")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "fixture ${name} should pass:\n${output}")
    endif()
  else()
    string(FIND "${said}" "${outcome}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "fixture ${name} should fail saying \"${outcome}\":\n${output}")
    endif()
  endif()
endfunction()

if(SELF_TEST)
  set(layers [["host: ui" "ui: platform" "platform:" "isam: isam/pager" "isam/pager: isam/format" "isam/format: platform"]])
  fixture(downwards "${layers}" pass
          "host/a.h=ui/b.h platform/c.h host/d.h <vector>" "ui/b.h=platform/c.h" "platform/c.h=" "host/d.h="
          "isam/engine.h=isam/pager/p.h isam/format/f.h" "isam/pager/p.h=isam/format/f.h platform/c.h"
          "isam/format/f.h=platform/c.h")
  fixture(up-between-folders "${layers}" "src/platform/c.h includes ui/b.h: platform may not include ui"
          "ui/b.h=" "platform/c.h=ui/b.h")
  fixture(up-between-layers "${layers}" "src/isam/format/f.h includes isam/pager/p.h: isam/format may not include isam/pager"
          "isam/pager/p.h=" "isam/format/f.h=isam/pager/p.h")
  fixture(layer-to-public-face "${layers}" "isam/pager may not include isam"
          "isam/engine.h=" "isam/pager/p.h=isam/engine.h")
  fixture(sideways "${layers}" "src/ui/b.h includes isam/format/f.h: ui may not include isam/format"
          "isam/format/f.h=" "ui/b.h=isam/format/f.h")
  fixture(unknown-folder "${layers}" "src/isam/btree/t.h: its folder isam/btree has no entry" "isam/btree/t.h=")
  fixture(circle [["ui: host" "host: ui"]] "the table has a circle" "ui/b.h=")
  file(REMOVE_RECURSE "${WORK_DIR}")
else()
  check_tree("${SOURCE_DIR}")
endif()
