# Native Linux builds are hardened as Debian hardens the programs of its own
# packages (dpkg-buildflags with hardening=+all): fortified C library calls
# where the compiler optimises, stack protection and stack clash protection,
# control-flow protection on x86, and relocations read-only after immediate
# binding. Executables are
# position-independent as Debian's compilers make them by default; asking
# CMake for it would compile them with -fPIE after the -fPIC that Qt's
# targets ask for, and a program so built sees copies of Qt's meta-objects
# rather than Qt's own. The sanitizers' and fuzzers' builds keep their own
# instrumentation, and the Windows cross build the defaults of mingw-w64.
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING
   AND NOT ILUSTRACIJE_SANITIZERS AND NOT ILUSTRACIJE_FUZZING)
    add_compile_options(
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
        -fstack-protector-strong
        -fstack-clash-protection
    )
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
