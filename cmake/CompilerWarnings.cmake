# The project's warnings as one INTERFACE target that every target of ours
# links, so third-party code built with the project (GoogleTest in a cross
# build) keeps its own. ILUSTRACIJE_WARNINGS_AS_ERRORS makes them errors; CI
# turns it on, so a new warning fails the build there.
option(ILUSTRACIJE_WARNINGS_AS_ERRORS "Treat the project's compiler warnings as errors" OFF)

add_library(ilustracije_warnings INTERFACE)
if(MSVC)
    target_compile_options(ilustracije_warnings INTERFACE /W4 /permissive-)
    if(ILUSTRACIJE_WARNINGS_AS_ERRORS)
        target_compile_options(ilustracije_warnings INTERFACE /WX)
    endif()
else()
    target_compile_options(ilustracije_warnings INTERFACE
        -Wall
        -Wextra
        -Wpedantic
        -Wshadow
        -Wconversion
        -Wsign-conversion
        -Wnon-virtual-dtor
        -Woverloaded-virtual
        -Wcast-align
        -Wdouble-promotion
        -Wformat=2
    )
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(ilustracije_warnings INTERFACE
            -Wduplicated-cond
            -Wduplicated-branches
            -Wlogical-op
        )
    endif()
    if(ILUSTRACIJE_WARNINGS_AS_ERRORS)
        target_compile_options(ilustracije_warnings INTERFACE -Werror)
    endif()
endif()
