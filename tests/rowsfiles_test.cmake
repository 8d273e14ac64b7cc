# The check of the files the shipped rows bind (cmake/rowsfiles.cmake), run by CTest:
#   cmake -DSOURCE=<source root> -DWORK=<scratch folder> -P rowsfiles_test.cmake
# Each case writes one rows file into a scratch data folder that holds
# files/a.grf and rows/b.png, and expects the check to pass or to fail
# naming the rows file and the path.
set(_script ${SOURCE}/cmake/rowsfiles.cmake)
set(_failures)

function(expect_rows name text expect named)
  set(_data ${WORK}/${name})
  file(REMOVE_RECURSE ${_data})
  file(WRITE ${_data}/files/a.grf "layout")
  file(WRITE ${_data}/rows/b.png "picture")
  file(MAKE_DIRECTORY ${_data}/files/folder)
  file(WRITE ${_data}/rows/09_x.sql "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DDATA=${_data} -P ${_script}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(expect STREQUAL "pass")
    if(NOT _rc EQUAL 0)
      set(_failures ${_failures} "${name}: refused: ${_err}" PARENT_SCOPE)
    elseif(NOT _out MATCHES "the rows name ${named}\n")
      set(_failures ${_failures} "${name}: named ${_out}, not ${named}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${_err}" "rows/09_x.sql names ${named}" _at)
    if(_rc EQUAL 0 OR _at EQUAL -1)
      set(_failures ${_failures} "${name}: let ${named} through (${_rc}): ${_err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

#           case              rows file text                                                   expected  path
expect_rows(present           "-- row: k\ninsert into t values ({{file:files/a.grf}});\n"     pass
            "${WORK}/present/files/a.grf")
expect_rows(two_on_a_line     "-- row: k\nupdate t set f = {{file:files/a.grf}} where f = {{file:rows/b.png}};\n"
            pass "${WORK}/two_on_a_line/files/a.grf;${WORK}/two_on_a_line/rows/b.png")
expect_rows(in_a_comment      "-- the old {{file:files/gone.grf}} is replaced\n-- row: k\nselect 1;\n" pass "")
expect_rows(missing           "-- row: k\ninsert into t values ({{file:files/template/常用格式.grf}});\n" fail
            "files/template/常用格式.grf")
expect_rows(second_missing    "-- row: k\nupdate t set f = {{file:files/a.grf}} where f = {{file:rows/old.png}};\n"
            fail "rows/old.png")
expect_rows(a_folder          "-- row: k\ninsert into t values ({{file:files/folder}});\n"    fail "files/folder")
expect_rows(outside           "-- row: k\ninsert into t values ({{file:../secret}});\n"       fail "\"../secret\"")
expect_rows(absolute          "-- row: k\ninsert into t values ({{file:/etc/passwd}});\n"     fail "\"/etc/passwd\"")

# The data folder as it stands names only files it holds.
execute_process(COMMAND ${CMAKE_COMMAND} -DDATA=${SOURCE}/data -P ${_script}
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  list(APPEND _failures "data/ as it stands: ${_err}")
endif()

if(_failures)
  string(REPLACE ";" "\n" _text "${_failures}")
  message(FATAL_ERROR "${_text}")
endif()
message(STATUS "the rows files name only files they ship")
