# add_suite_test(NAME <name> SOURCES ... [LIBS ...] [NEEDS_GUI] [NEEDS_X11 [X11_SCREENS WxH ...]]
#                [OFFSCREEN_CONFIG <json>] [TIMEOUT s] [LABELS ...])
#
# One GoogleTest executable registered test by test with CTest. Every test runs with the offscreen Qt
# platform and a Russian default locale (set by the test main). OFFSCREEN_CONFIG gives the offscreen
# platform its screens (a JSON file: {"screens": [{"name", "x", "y", "width", "height"}, ...]}).
# NEEDS_X11 tests run on an Xvfb of their own (tests/support/XvfbServer.h), one X screen per
# X11_SCREENS size (default one of 1280x1024), and carry the "x11" label so they can be told apart.
# The test main also gives each test process a runtime folder of its own (XDG_RUNTIME_DIR), removed
# when it ends.
include(GoogleTest)
find_package(GTest REQUIRED)

# The environment every suite test process runs with (sanitizer options when they are on).
function(suite_test_environment out_var)
    set(env "SUITE_TOOLS_DIR=${SUITE_INSTALL_TREE}")
    if(SUITE_SANITIZE)
        list(APPEND env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set(${out_var} "${env}" PARENT_SCOPE)
endfunction()

# Quotes a list for a CMake script so that it reads back as the same list, element by element.
function(suite_bracket_list out_var)
    set(text "")
    foreach(item IN LISTS ARGN)
        string(APPEND text " [==[${item}]==]")
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(add_suite_test)
    cmake_parse_arguments(T "NEEDS_GUI;NEEDS_X11" "NAME;TIMEOUT;OFFSCREEN_CONFIG" "SOURCES;LIBS;LABELS;X11_SCREENS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests-bin")
    if(T_NEEDS_GUI OR T_NEEDS_X11)
        target_link_libraries(${T_NAME} PRIVATE suite_test_main_gui)
    else()
        target_link_libraries(${T_NAME} PRIVATE suite_test_main_core)
    endif()
    target_link_libraries(${T_NAME} PRIVATE suite_options Suite::test_support GTest::gtest GTest::gmock ${T_LIBS})
    set(labels ${T_LABELS})
    suite_test_environment(env)
    if(T_NEEDS_X11)
        list(APPEND labels x11)
        if(NOT T_X11_SCREENS)
            set(T_X11_SCREENS 1280x1024)
        endif()
        list(JOIN T_X11_SCREENS "," screens)
        # The test main starts the server and sets DISPLAY and the xcb platform.
        list(APPEND env "SUITE_TEST_XVFB=${screens}")
    elseif(T_OFFSCREEN_CONFIG)
        list(APPEND env "QT_QPA_PLATFORM=offscreen:configfile=${T_OFFSCREEN_CONFIG}")
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${T_NAME}."
        TEST_LIST ${T_NAME}_TESTS)
    # The properties are set by a script of our own that CTest reads after the discovered tests: handed
    # to gtest_discover_tests, every list in them (the environment, the labels) was flattened into the
    # property list, so the labels, the time-out and all but the first variable were lost.
    suite_bracket_list(env_text ${env})
    suite_bracket_list(labels_text ${labels})
    set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
    file(WRITE "${properties_file}"
        "if(${T_NAME}_TESTS)\n"
        "  set(suite_env${env_text})\n"
        "  set(suite_labels${labels_text})\n"
        "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT \"\${suite_env}\")\n"
        "  if(suite_labels)\n"
        "    set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"\${suite_labels}\")\n"
        "  endif()\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
