# Lays the program's own data out beside the program: every file under SOURCE
# that DESTINATION lacks is copied there, and every folder named in FOLDERS is
# made. A file that already exists in DESTINATION is never touched: the user
# may have edited a script or a text with the tools program, and a rebuild
# keeps it. The files under a folder named in REFRESH (the help books, which
# no user edits) are copied again whenever they differ from the source.
#   cmake -DSOURCE=<folder> -DDESTINATION=<folder> [-DFOLDERS=a;b] [-DREFRESH=a;b] -P layout_program_folder.cmake
if(NOT IS_DIRECTORY "${SOURCE}" OR NOT DESTINATION)
  message(FATAL_ERROR "layout_program_folder: give SOURCE (an existing folder) and DESTINATION")
endif()
file(GLOB_RECURSE _files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_file IN LISTS _files)
  set(_target "${DESTINATION}/${_file}")
  set(_refreshed FALSE)
  foreach(_folder IN LISTS REFRESH)
    string(FIND "${_file}" "${_folder}/" _at)
    if(_at EQUAL 0)
      set(_refreshed TRUE)
    endif()
  endforeach()
  if(_refreshed AND EXISTS "${_target}" AND NOT IS_SYMLINK "${_target}")
    file(COPY_FILE "${SOURCE}/${_file}" "${_target}" ONLY_IF_DIFFERENT)
    continue()
  endif()
  if(EXISTS "${_target}" OR IS_SYMLINK "${_target}")
    continue()
  endif()
  get_filename_component(_folder "${_target}" DIRECTORY)
  file(MAKE_DIRECTORY "${_folder}")
  file(COPY_FILE "${SOURCE}/${_file}" "${_target}")
endforeach()
foreach(_folder IN LISTS FOLDERS)
  file(MAKE_DIRECTORY "${DESTINATION}/${_folder}")
endforeach()
