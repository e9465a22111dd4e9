# A rebuild of the program folder keeps what the user edited there, brings
# back what was removed, and gives the help pages as their sources now are. Runs the build's own layout step twice into WORK.
#   cmake -DSOURCE=<programfolder> -DLAYOUT=<layout script> -DWORK=<scratch> -P program_folder_rebuild.cmake
file(REMOVE_RECURSE "${WORK}")
function(lay_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DDESTINATION=${WORK} -DFOLDERS=help -DREFRESH=help
                          -P ${LAYOUT} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the layout step failed: ${_rc}")
  endif()
endfunction()
function(expect_content file expected)
  file(READ "${WORK}/${file}" _got)
  if(NOT _got STREQUAL expected)
    message(FATAL_ERROR "${file} holds \"${_got}\", not \"${expected}\"")
  endif()
endfunction()

lay_out()
file(GLOB_RECURSE _shipped RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_file IN LISTS _shipped)
  if(NOT EXISTS "${WORK}/${_file}")
    message(FATAL_ERROR "${_file} was not laid out")
  endif()
endforeach()
foreach(_file TCLTKscript/interpre.tcl TCLTKscript/yogas.tcl TCLTKscript/rs.tcl
              txtinterpretation/us/inter_us1.txt txtinterpretation/us/inter_us2.txt
              txtinterpretation/us/inter_us3.txt db/access/kr_access_db.ini
              db/korvanta_sqlite.sql db/korvanta_postgresql.sql)
  if(NOT EXISTS "${WORK}/${_file}")
    message(FATAL_ERROR "the program folder lacks ${_file}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${WORK}/help")
  message(FATAL_ERROR "no help folder")
endif()

# The user edits a script and a text, and removes the access map.
file(WRITE "${WORK}/TCLTKscript/interpre.tcl" "puts {my own script}\n")
file(WRITE "${WORK}/txtinterpretation/us/inter_us1.txt" "<a name=\"mine\">Mine</a> my own text\n")
file(REMOVE "${WORK}/db/access/kr_access_db.ini")
# A help page of an earlier build.
file(WRITE "${WORK}/help/Dorudud_ar/html/sujets/welcome.htm" "<p>an earlier page</p>\n")
lay_out()
file(READ "${SOURCE}/help/Dorudud_ar/html/sujets/welcome.htm" _page)
expect_content(help/Dorudud_ar/html/sujets/welcome.htm "${_page}")
expect_content(TCLTKscript/interpre.tcl "puts {my own script}\n")
expect_content(txtinterpretation/us/inter_us1.txt "<a name=\"mine\">Mine</a> my own text\n")
file(READ "${SOURCE}/db/access/kr_access_db.ini" _map)
expect_content(db/access/kr_access_db.ini "${_map}")
file(REMOVE_RECURSE "${WORK}")
