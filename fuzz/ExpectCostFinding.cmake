# cmake -DPROGRAM=<fuzz_costcheck> -DMODE=<byte> -DSIZE=<bytes> -DINPUT=<file> -DEXPECT=<regex> -P ExpectCostFinding.cmake
# Replays one input of SIZE bytes starting with MODE and passes only when the program stops with
# the cost oracle's line matching EXPECT. A line telling the heap it reached must show it
# stopped at its bound (within two chunks of the check's 64 KB), not later.
math(EXPR padding "${SIZE} - 1")
string(REPEAT "." ${padding} rest)
file(WRITE "${INPUT}" "${MODE}${rest}")
execute_process(COMMAND "${PROGRAM}" "${INPUT}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
    message(FATAL_ERROR "the input of mode '${MODE}' passed the replay:\n${out}${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
    message(FATAL_ERROR "the replay failed (${result}) without the line /${EXPECT}/:\n${out}${err}")
endif()
if(err MATCHES "hold ([0-9]+)\\.([0-9]) MB more heap[^(]*\\(bound ([0-9]+)\\.([0-9]) MB")
    math(EXPR held "${CMAKE_MATCH_1} * 10 + ${CMAKE_MATCH_2}")
    math(EXPR bound "${CMAKE_MATCH_3} * 10 + ${CMAKE_MATCH_4} + 2")
    if(held GREATER bound)
        message(FATAL_ERROR "the replay stopped past its bound:\n${err}")
    endif()
endif()
message(STATUS "${err}")
