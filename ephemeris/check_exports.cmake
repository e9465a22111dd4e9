# cmake -DLIBRARY=<lib.so> -DNM=<nm> -P check_exports.cmake
# Fails when the dynamic symbols that the library defines are not exactly the
# ten functions of the ephemeris interface (instrumentation symbols of the
# sanitizer and fuzz builds aside, and the type information of function types that
# clang's function-call check emits).
set(expected _LoadEphemeris _FreeEphemeris _getPlanetCount _getPlanetName
    _getPlanetHelioEclipticPosition _getPlanetGeoEclipticPosition _chkfm
    _verifyBinaryFile _getPosition _computePositions)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
    set(symbol ${CMAKE_MATCH_1})
    if(NOT symbol MATCHES "^(__asan|__ubsan|__sanitizer|__odr_asan|___asan|__start___sancov|__stop___sancov|_ZTIF|_ZTSF)")
      list(APPEND found ${symbol})
    endif()
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${found}] instead of [${expected}]")
endif()
