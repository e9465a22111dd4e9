# The build's check that every label of both programs shows its text as
# plain text: each QLabel is made by korvanta::plainLabel
# (platform/qt/plaintext.h). A label made any other way reads a text that
# looks like HTML (a chart's name "<b>Dupont</b>") as markup. The check reads
# the program folders' sources as text and names, with its file and line,
# each place that makes a QLabel itself: "new QLabel" (with or without
# arguments), std::make_unique or make_shared of a QLabel, a QLabel object
# declared (a member too), or a text given to a form layout's row
# (QFormLayout::addRow and insertRow make its label). Tests and plaintext.cpp
# itself may.
#
#   cmake -DROOT=<source root> [-DFOLDERS=<folders>] -P labelcheck.cmake
# FOLDERS (a list, relative to ROOT) defaults to the program folders.
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "labelcheck: ROOT is not set")
endif()
if(NOT DEFINED FOLDERS)
  set(FOLDERS foundation platform data engine documents display scripting shell tools)
endif()
set(_found "")
foreach(_folder IN LISTS FOLDERS)
  file(GLOB_RECURSE _files RELATIVE ${ROOT} ${ROOT}/${_folder}/*.cpp ${ROOT}/${_folder}/*.h)
  foreach(_file IN LISTS _files)
    if(_file MATCHES "(^|/)tests/" OR _file STREQUAL "platform/qt/plaintext.cpp")
      continue()
    endif()
    # One list element a line: the characters CMake's lists give a meaning
    # (";" and the square brackets) are set aside first.
    file(READ ${ROOT}/${_file} _text)
    string(REPLACE ";" "<semicolon>" _text "${_text}")
    string(REPLACE "[" "<open>" _text "${_text}")
    string(REPLACE "]" "<close>" _text "${_text}")
    string(REPLACE "\n" ";" _lines "${_text}")
    set(_number 0)
    foreach(_line IN LISTS _lines)
      math(EXPR _number "${_number} + 1")
      string(REGEX REPLACE "//.*$" "" _code "${_line}")
      if(_code MATCHES "new[ \t]+QLabel([^A-Za-z_0-9]|$)" OR _code MATCHES "make_(unique|shared)[ \t]*<[ \t]*QLabel[ \t]*>"
         OR _code MATCHES "(^|[^:A-Za-z_])QLabel[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*([({,=]|<semicolon>)"
         OR _code MATCHES "(->|\\.)(addRow[ \t]*\\(|insertRow[ \t]*\\([^,]*,)[ \t]*(QString|QLatin1String|tr[ \t]*\\(|\")")
        string(STRIP "${_line}" _shown)
        string(REPLACE "<semicolon>" ";" _shown "${_shown}")
        string(APPEND _found "\n${_file}:${_number}: ${_shown}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "Labels made around korvanta::plainLabel (platform/qt/plaintext.h):${_found}")
endif()
message(STATUS "Every label is made by korvanta::plainLabel")
