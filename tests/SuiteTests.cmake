# Read by ctest (a test include file): one ctest test for each GoogleTest suite of a test program, run as
# `<program> --gtest_filter=<Suite>.*`. A suite's tests share one start of the program (its libraries, Qt and
# FFmpeg loaded and, under the sanitizers, their start-up and leak check) instead of one start each, which on a
# small machine cost more than many of the tests themselves.
#
# Set by the include file each program's folder generates: CLIPWRIGHT_SUITE_PROGRAM, CLIPWRIGHT_SUITE_LABELS,
# CLIPWRIGHT_SUITE_TIMEOUT (seconds a test may take: a suite may take that for each of its tests) and
# CLIPWRIGHT_SUITE_DIRECTORY (where its tests run).

set(_program "${CLIPWRIGHT_SUITE_PROGRAM}")
get_filename_component(_name "${_program}" NAME)
if(NOT EXISTS "${_program}")
    add_test("${_name}_NOT_BUILT" "${_program}")
    return()
endif()

# The listing is kept beside the program and read again only when the program changes.
file(TIMESTAMP "${_program}" _stamp "%Y%m%d%H%M%S" UTC)
set(_listing_file "${_program}.suites")
set(_listing "")
if(EXISTS "${_listing_file}")
    file(READ "${_listing_file}" _kept)
    string(FIND "${_kept}" "\n" _line_end)
    if(_line_end GREATER 0)
        string(SUBSTRING "${_kept}" 0 ${_line_end} _kept_stamp)
        if(_kept_stamp STREQUAL _stamp)
            math(EXPR _rest_start "${_line_end} + 1")
            string(SUBSTRING "${_kept}" ${_rest_start} -1 _listing)
        endif()
    endif()
endif()
if(_listing STREQUAL "")
    execute_process(COMMAND "${_program}" --gtest_list_tests
        WORKING_DIRECTORY "${CLIPWRIGHT_SUITE_DIRECTORY}"
        OUTPUT_VARIABLE _listing
        ERROR_VARIABLE _listing_errors
        RESULT_VARIABLE _listed
        TIMEOUT 300)
    if(NOT _listed EQUAL 0)
        # A program that cannot list its tests fails as a test of its own, with what it said.
        add_test("${_name}_LISTING_FAILED" "${_program}" --gtest_list_tests)
        set_tests_properties("${_name}_LISTING_FAILED" PROPERTIES
            WORKING_DIRECTORY "${CLIPWRIGHT_SUITE_DIRECTORY}" LABELS "${CLIPWRIGHT_SUITE_LABELS}")
        return()
    endif()
    file(WRITE "${_listing_file}" "${_stamp}\n${_listing}")
endif()

# "Suite." on a line of its own (a typed or parameterised suite adds a comment), then its tests indented.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        list(APPEND _suites "${_suite}")
        set(_count_${_suite} 0)
    elseif(_line MATCHES "^  [^ ]" AND DEFINED _suite)
        math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
    endif()
endforeach()

foreach(_suite IN LISTS _suites)
    add_test("${_suite}" "${_program}" "--gtest_filter=${_suite}.*")
    set(_properties WORKING_DIRECTORY "${CLIPWRIGHT_SUITE_DIRECTORY}")
    if(NOT CLIPWRIGHT_SUITE_LABELS STREQUAL "")
        list(APPEND _properties LABELS "${CLIPWRIGHT_SUITE_LABELS}")
    endif()
    if(CLIPWRIGHT_SUITE_TIMEOUT GREATER 0)
        math(EXPR _timeout "${CLIPWRIGHT_SUITE_TIMEOUT} * ${_count_${_suite}}")
        list(APPEND _properties TIMEOUT ${_timeout})
    endif()
    set_tests_properties("${_suite}" PROPERTIES ${_properties})
endforeach()
