# Fails when a source of FOLDER includes a header of a source folder that
# FOLDER may not use. Run with cmake -P:
#   -DROOT=<source root> -DFOLDER=<folder> -DALLOWED=<folder;folder…> [-DSTAMP=<file>]
# Only includes written as "folder/…" are looked at; system and Qt headers
# are not folders of the source root.
foreach(_v ROOT FOLDER)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "layering.cmake: ${_v} is not set")
  endif()
endforeach()

file(GLOB_RECURSE _files RELATIVE ${ROOT} ${ROOT}/${FOLDER}/*.cpp ${ROOT}/${FOLDER}/*.h)
set(_wrong)
foreach(_f ${_files})
  file(STRINGS ${ROOT}/${_f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(_l ${_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\".*$" "\\1;\\2" _parts "${_l}")
    list(GET _parts 0 _used)
    list(GET _parts 1 _rest)
    if(_used STREQUAL FOLDER OR NOT IS_DIRECTORY ${ROOT}/${_used})
      continue()
    endif()
    list(FIND ALLOWED ${_used} _i)
    if(_i EQUAL -1)
      list(APPEND _wrong "${_f} includes ${_used}/${_rest}")
    endif()
  endforeach()
endforeach()

if(_wrong)
  string(REPLACE ";" "\n  " _list "${_wrong}")
  if(ALLOWED)
    string(REPLACE ";" ", " _may "${ALLOWED}")
  else()
    set(_may "no other folder")
  endif()
  message(FATAL_ERROR "${FOLDER}/ may use only ${_may}:\n  ${_list}\n"
                      "Reach other windows through core/windows.h or a small interface in core/.")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
