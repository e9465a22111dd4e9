# Under the sanitizers, Qt test programs link libjpeg from the start: Qt's
# JPEG plugin loads it at run time, and the thread-local block of a library
# loaded that late can hold a stale entry that this compiler's leak checker
# reads and then stops the program with a fatal error. Linked in from the
# start, its thread-local storage is in the static block.
if(KORVANTA_SANITIZE)
  find_file(KORVANTA_JPEG_RUNTIME NAMES libjpeg.so.62 libjpeg.so.8
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib NO_DEFAULT_PATH)
endif()

# korvanta_add_tests(NAME <target> SOURCES <files...> LIBS <libs...> [QT])
# One GoogleTest executable; its cases are registered with CTest one by one.
# QT: the program makes Qt windows, which render offscreen unless the
# environment names another platform.
function(korvanta_add_tests)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  if(T_QT)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/cmake/qt_offscreen.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_QT AND KORVANTA_JPEG_RUNTIME)
    target_link_libraries(${T_NAME} PRIVATE -Wl,--no-as-needed ${KORVANTA_JPEG_RUNTIME} -Wl,--as-needed)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    KORVANTA_DATA_DIR="${KORVANTA_DATA_DIR}"
    KORVANTA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # The C locale's texts whatever language the run's environment names:
  # gettext follows LANGUAGE under C.UTF-8 too.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" ENVIRONMENT_MODIFICATION "LANGUAGE=unset:")
endfunction()

# korvanta_glob_library(<target> LIBS <libs...>)
# A static library of the *.cpp files of the current folder (when there are any)
# and a test executable of its tests/*.cpp files.
function(korvanta_glob_library NAME)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_library(${NAME} STATIC ${_src})
  set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${NAME} PUBLIC ${L_LIBS})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  korvanta_add_tests(NAME ${NAME}_tests SOURCES ${_tests} LIBS ${NAME})
endfunction()
