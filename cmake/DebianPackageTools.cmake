# Read by `cpack` before it makes the package. Without `file` CPack's Debian
# generator stops with a message that names neither package, and without
# dpkg-shlibdeps (dpkg-dev) it makes a package that depends on nothing, not
# even on Qt's libraries: either way, say at once what to install.
foreach(tool IN ITEMS file dpkg-shlibdeps)
    find_program(ILUSTRACIJE_PACKAGE_TOOL_${tool} ${tool})
    if(NOT ILUSTRACIJE_PACKAGE_TOOL_${tool})
        message(FATAL_ERROR "Making the Debian package needs `${tool}`, which is not installed: "
                            "sudo apt install file dpkg-dev")
    endif()
endforeach()
