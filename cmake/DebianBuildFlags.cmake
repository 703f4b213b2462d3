# Debian's hardening flags for every target of the build (the package is made from it): what
# dpkg-buildflags gives with every hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all
# unless the environment sets it): the stack protector, format checks, _FORTIFY_SOURCE, full RELRO
# with BIND_NOW, and on newer releases stack clash and control flow protection. The optimisation
# and debug flags (-O2, -g) and the file prefix map are left to the build type, so that a Debug build
# stays a Debug build; _FORTIFY_SOURCE needs the optimiser and is given only to optimised builds.
# Included before the first target; the fuzz build (clang with the sanitizers) takes none of it.
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
set(tarnwick_buildflags_default OFF)
if(DPKG_BUILDFLAGS_PROGRAM AND NOT TARNWICK_FUZZ)
    set(tarnwick_buildflags_default ON)
endif()
option(TARNWICK_DEBIAN_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags" ${tarnwick_buildflags_default})
if(NOT TARNWICK_DEBIAN_BUILDFLAGS)
    return()
endif()
if(NOT DPKG_BUILDFLAGS_PROGRAM)
    message(FATAL_ERROR "TARNWICK_DEBIAN_BUILDFLAGS needs dpkg-buildflags (package dpkg-dev)")
endif()

if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(tarnwick_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
    set(tarnwick_maint_options "hardening=+all")
endif()

# One flag variable of dpkg-buildflags as a list, without the flags the build type decides.
function(tarnwick_debian_flags variable result)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${tarnwick_maint_options}
                ${DPKG_BUILDFLAGS_PROGRAM} --get ${variable}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    set(${result} ${flags} PARENT_SCOPE)
endfunction()

tarnwick_debian_flags(CPPFLAGS TARNWICK_DEBIAN_CPPFLAGS)
tarnwick_debian_flags(CFLAGS TARNWICK_DEBIAN_CFLAGS)
tarnwick_debian_flags(CXXFLAGS TARNWICK_DEBIAN_CXXFLAGS)
tarnwick_debian_flags(LDFLAGS TARNWICK_DEBIAN_LDFLAGS)

set(tarnwick_fortify ${TARNWICK_DEBIAN_CPPFLAGS})
list(FILTER tarnwick_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER TARNWICK_DEBIAN_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
foreach(flag IN LISTS TARNWICK_DEBIAN_CPPFLAGS)
    add_compile_options(${flag})
endforeach()
foreach(flag IN LISTS tarnwick_fortify)
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>)
endforeach()
foreach(flag IN LISTS TARNWICK_DEBIAN_CFLAGS)
    add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
foreach(flag IN LISTS TARNWICK_DEBIAN_CXXFLAGS)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
add_link_options(${TARNWICK_DEBIAN_LDFLAGS})
list(JOIN TARNWICK_DEBIAN_CPPFLAGS " " tarnwick_shown_cppflags)
list(JOIN tarnwick_fortify " " tarnwick_shown_fortify)
list(JOIN TARNWICK_DEBIAN_CXXFLAGS " " tarnwick_shown_cxxflags)
list(JOIN TARNWICK_DEBIAN_LDFLAGS " " tarnwick_shown_ldflags)
message(STATUS "Debian build flags (${tarnwick_maint_options}): ${tarnwick_shown_cppflags} ${tarnwick_shown_fortify} "
               "${tarnwick_shown_cxxflags} ${tarnwick_shown_ldflags}")
