# The changelog's newest entry is the one record of a release, its version and
# its date: project() takes the version from it, the About message the date, and
# the man pages' headers are held to both by a test. A release is one new entry.

# The date of a changelog trailer line (" -- NAME <ADDRESS>  Thu, 24 Dec 2026 ...")
# as 2026-12-24, into `variable`; a line without one stops the configure.
function(ombrix_changelog_date trailer variable)
    if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        message(FATAL_ERROR "data/changelog: no date such as \"Thu, 24 Dec 2026 15:55:35 +0000\" "
                            "in \"${trailer}\"")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(monthName ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${monthName} month)
    if(month EQUAL -1)
        message(FATAL_ERROR "data/changelog: \"${monthName}\" is no month in \"${trailer}\"")
    endif()
    math(EXPR month "${month} + 1")
    if(month LESS 10)
        set(month 0${month})
    endif()
    # date -R writes the day with two digits ("03"), older entries with one.
    if(day MATCHES "^[0-9]$")
        set(day 0${day})
    endif()
    set(${variable} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()

# OMBRIX_VERSION and OMBRIX_RELEASE_DATE of the newest entry of `changelog`.
function(ombrix_read_release changelog)
    file(STRINGS ${changelog} heading LIMIT_COUNT 1)
    if(NOT heading MATCHES "^corvalen-ombrix \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
        message(FATAL_ERROR "${changelog} starts with \"${heading}\", not with "
                            "\"corvalen-ombrix (VERSION) ...\"")
    endif()
    set(OMBRIX_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
    file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
    ombrix_changelog_date("${trailer}" date)
    set(OMBRIX_RELEASE_DATE ${date} PARENT_SCOPE)
endfunction()
