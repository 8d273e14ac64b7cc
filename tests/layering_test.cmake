# The include rule of the source folders (cmake/layering.cmake), run by CTest:
#   cmake -DSOURCE=<source root> -DWORK=<scratch folder> -P layering_test.cmake
# Each case writes one source with one include into a scratch tree and expects
# the check to pass or to fail naming the include.
set(_script ${SOURCE}/cmake/layering.cmake)
set(_failures)

function(expect_rule name folder allowed include expect)
  set(_root ${WORK}/${name})
  file(REMOVE_RECURSE ${_root})
  foreach(_d platform core templates addressbook waybill app)
    file(MAKE_DIRECTORY ${_root}/${_d})
    file(WRITE ${_root}/${_d}/a.h "#pragma once\n")
  endforeach()
  file(WRITE ${_root}/${folder}/x.cpp "#include \"${folder}/a.h\"\n${include}\n#include <QString>\nint x;\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_root} -DFOLDER=${folder} "-DALLOWED=${allowed}" -P ${_script}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(expect STREQUAL "pass" AND NOT _rc EQUAL 0)
    set(_failures ${_failures} "${name}: refused ${include}: ${_err}" PARENT_SCOPE)
  elseif(expect STREQUAL "fail")
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" _target "${include}")
    string(FIND "${_err}" "${folder}/x.cpp includes ${_target}" _at)
    if(_rc EQUAL 0 OR _at EQUAL -1)
      set(_failures ${_failures} "${name}: let ${include} through (${_rc}): ${_err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

#           case                   folder       allowed                 include                              expected
expect_rule(core_above             core         "platform"              "#include \"waybill/a.h\""           fail)
expect_rule(platform_above         platform     ""                      "#include \"core/a.h\""              fail)
expect_rule(book_sibling           addressbook  "platform;core"         "#include \"waybill/a.h\""           fail)
expect_rule(spaced_directive       addressbook  "platform;core"         "  #  include \"waybill/a.h\""       fail)
expect_rule(subsystem_app          waybill      "platform;core;templates" "#include \"app/a.h\""            fail)
expect_rule(declared_sibling       waybill      "platform;core;templates" "#include \"templates/a.h\""      pass)
expect_rule(below                  addressbook  "platform;core"         "#include \"core/a.h\""              pass)
expect_rule(commented_out          addressbook  "platform;core"         "// #include \"waybill/a.h\""        pass)
expect_rule(not_a_source_folder    addressbook  "platform;core"         "#include \"gtest/gtest.h\""         pass)

# The folders as they stand: the address books use nothing above core.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SOURCE} -DFOLDER=addressbook "-DALLOWED=platform;core" -P ${_script}
                RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  list(APPEND _failures "addressbook/ as it stands: ${_err}")
endif()

if(_failures)
  string(REPLACE ";" "\n" _text "${_failures}")
  message(FATAL_ERROR "${_text}")
endif()
message(STATUS "layering rules hold")
