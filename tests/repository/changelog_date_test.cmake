# The changelog trailer's date as the About message and the metainfo give it:
# a day of one or two digits, every month. Run with cmake -DSOURCE_DIR=... -P.
include(${SOURCE_DIR}/cmake/release.cmake)

set(cases
    "Thu, 24 Dec 2026 15:55:35 +0000|2026-12-24"
    "Sun, 03 Jan 2027 20:50:00 +0000|2027-01-03"
    "Mon, 1 Feb 2027 08:00:00 +0000|2027-02-01"
    "Fri, 10 Sep 2027 08:00:00 +0000|2027-09-10"
    "Sat, 09 Oct 2027 08:00:00 +0000|2027-10-09")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 when)
    list(GET parts 1 expected)
    ombrix_changelog_date(" -- Corvalen Ombrix developers <updates@corvalen.example>  ${when}" got)
    if(NOT got STREQUAL expected)
        message(FATAL_ERROR "\"${when}\" read as ${got}, not ${expected}")
    endif()
endforeach()
message(STATUS "every trailer date read as written")
