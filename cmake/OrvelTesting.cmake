# orvel_add_test(<name> LABEL <area> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per behaviour area, registered with CTest under a label so
# `ctest -L <area>` runs one area. WRAPPER: a command the test program is run through.
function(orvel_add_test name)
    cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    # The application's local servers on ports the system picks (tests/OwnPorts.cpp).
    if("orvel" IN_LIST T_LIBS)
        if(NOT TARGET orvel_test_own_ports)
            add_library(orvel_test_own_ports OBJECT ${PROJECT_SOURCE_DIR}/tests/OwnPorts.cpp)
            target_link_libraries(orvel_test_own_ports PRIVATE orvel)
            set_target_properties(orvel_test_own_ports PROPERTIES AUTOMOC OFF)
            target_compile_options(orvel_test_own_ports PRIVATE ${ORVEL_WARNINGS})
        endif()
        target_sources(${name} PRIVATE $<TARGET_OBJECTS:orvel_test_own_ports>)
    endif()
    target_compile_options(${name} PRIVATE ${ORVEL_WARNINGS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_WRAPPER)
        add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    # A backstop against a hang, long enough for a loaded 2-core machine.
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # A home of its own: settings, test-mode folders (~/.qttest) and web profiles written by
    # one test program never reach another that runs at the same time, nor another build's;
    # so is the base of the single-instance guard (one per user otherwise).
    set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
    file(MAKE_DIRECTORY ${home})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;HOME=${home};ORVEL_INSTANCE_BASE=${home};${T_ENV}")
endfunction()

# orvel_use_pulse_fixture(<test>)
# Runs <test> against the private PulseAudio daemon of tests/platform/pulse_fixture.sh
# (started once before the first such test, stopped after the last). The test finds
# it through PULSE_SERVER and ORVEL_PULSE_FIXTURE, and exits 77 (SKIP) when the
# fixture folder holds "unavailable". Such tests take turns on the one daemon.
set(ORVEL_PULSE_FIXTURE_DIR ${CMAKE_BINARY_DIR}/pulse-fixture)
function(orvel_use_pulse_fixture name)
    # Once per build: if(TEST) sees only the current folder's tests, and a second pair of
    # start/stop tests from another folder would start and remove the one daemon twice.
    get_property(registered GLOBAL PROPERTY ORVEL_PULSE_FIXTURE_REGISTERED)
    if(NOT registered)
        set_property(GLOBAL PROPERTY ORVEL_PULSE_FIXTURE_REGISTERED TRUE)
        add_test(NAME orvel_pulse_start
            COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/pulse_fixture.sh start ${ORVEL_PULSE_FIXTURE_DIR})
        add_test(NAME orvel_pulse_stop
            COMMAND ${PROJECT_SOURCE_DIR}/tests/platform/pulse_fixture.sh stop ${ORVEL_PULSE_FIXTURE_DIR})
        set_tests_properties(orvel_pulse_start PROPERTIES FIXTURES_SETUP orvel_pulse LABELS platform)
        set_tests_properties(orvel_pulse_stop PROPERTIES FIXTURES_CLEANUP orvel_pulse LABELS platform)
    endif()
    get_test_property(${name} ENVIRONMENT environment)
    if(NOT environment)
        set(environment "")
    endif()
    list(APPEND environment "ORVEL_PULSE_FIXTURE=${ORVEL_PULSE_FIXTURE_DIR}"
        "PULSE_SERVER=unix:${ORVEL_PULSE_FIXTURE_DIR}/runtime/pulse/native"
        "XDG_RUNTIME_DIR=${ORVEL_PULSE_FIXTURE_DIR}/runtime")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED orvel_pulse
        RESOURCE_LOCK orvel_pulse SKIP_RETURN_CODE 77)
endfunction()
