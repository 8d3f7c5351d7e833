# Builds the Debian package of ccommit; run by the "deb" target as cmake -P with these settings:
#   BINARY_DIR    the build directory, whose installation is packed
#   SOURCE_DIR    the source directory (its last commit dates the files)
#   CONTROL       the control file without Installed-Size
#   STAGE         a scratch directory for the package's tree
#   OUTPUT        the .deb to write
#   ARCHITECTURE  the package's Debian architecture
#   STRIP         strip for the target's binaries
#   READELF       readelf, to look at the executable
#
# Two runs on the same commit give the same bytes (Debian's reproducible-builds rules): every
# time stamp is SOURCE_DATE_EPOCH, owners are root, modes are fixed, members are sorted and
# compressed alike, and the executable carries no build path.
cmake_minimum_required(VERSION 3.25)

foreach(setting BINARY_DIR SOURCE_DIR CONTROL STAGE OUTPUT STRIP READELF)
  if("${${setting}}" STREQUAL "")
    message(FATAL_ERROR "deb.cmake: ${setting} is not set")
  endif()
endforeach()
if("${ARCHITECTURE}" STREQUAL "")
  message(FATAL_ERROR "No Debian architecture is known for this compiler's target: "
                      "configure with -DCCOMMIT_DEB_ARCHITECTURE=<name>")
endif()

# run(COMMAND...): runs a command; stops with its output if it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command}: ${status}\n${out}")
  endif()
endfunction()

# The time of every file in the package: SOURCE_DATE_EPOCH when it is set, else the time of the
# last commit, else (a source tree without git) the date of the newest changelog entry.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                  RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(epoch "")
  endif()
endif()
if(epoch STREQUAL "")
  file(STRINGS ${SOURCE_DIR}/dist/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  execute_process(COMMAND date -d "${date}" +%s OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: \"${epoch}\"")
endif()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/DEBIAN)
run(${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix /usr)

# Stripped as dh_strip does: no symbols, and no .comment or .note section (the compiler's
# version string, needless at run time).
set(executable ${STAGE}/usr/bin/ccommit)
run(${STRIP} --remove-section=.comment --remove-section=.note ${executable})

# A static PIE is an ELF shared object without a program interpreter: lintian takes it for a
# shared library and misses its dependency on libc, which is linked in.
execute_process(COMMAND ${READELF} -lhdW ${executable} OUTPUT_VARIABLE elf
                COMMAND_ERROR_IS_FATAL ANY)
if(elf MATCHES "Type: +DYN" AND NOT elf MATCHES "INTERP")
  file(WRITE ${STAGE}/usr/share/lintian/overrides/ccommit
"# usr/bin/ccommit is a static position-independent executable: an ELF object of type DYN
# without a program interpreter and without NEEDED entries, because the C and C++ runtime
# libraries are linked into it. It needs no shared library at all.
ccommit: shared-library-lacks-prerequisites [usr/bin/ccommit]
")
endif()
# libyaml, which reads a team's YAML configuration, is linked in statically on purpose, so
# that the program needs no library installed (Debian's libyaml-dev provides the archive).
file(APPEND ${STAGE}/usr/share/lintian/overrides/ccommit
"# libyaml (Debian's libyaml-dev) is linked in statically on purpose: the program needs no
# shared library installed.
ccommit: embedded-library libyaml [usr/bin/ccommit]
")

# Dependencies on shared libraries, for an executable that has any (one linked without
# -static-pie), as dpkg-shlibdeps finds them.
set(depends "")
if(elf MATCHES "\\(NEEDED\\)")
  find_program(shlibdeps dpkg-shlibdeps)
  if(NOT shlibdeps)
    message(FATAL_ERROR "ccommit is linked dynamically: dpkg-shlibdeps (package dpkg-dev) "
                        "is needed to find the package's dependencies")
  endif()
  set(work ${STAGE}/../shlibdeps)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/debian)
  file(TOUCH ${work}/debian/control)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${ARCHITECTURE}
                          ${shlibdeps} -O ${executable}
                  WORKING_DIRECTORY ${work} OUTPUT_VARIABLE substvars COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${substvars}")
  set(depends "${CMAKE_MATCH_1}")
endif()

# The modes that the files have in the package, whatever the umask of the build was.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${STAGE}/usr/*)
list(SORT entries)
list(PREPEND entries ${STAGE}/usr)
set(installed_kib 0)
set(md5sums "")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK ${entry})
    # As dpkg-gencontrol counts: the size of the link text in whole KiB, at least 1.
    file(READ_SYMLINK ${entry} target)
    string(LENGTH "${target}" size)
    math(EXPR installed_kib "${installed_kib} + (${size} + 1023) / 1024")
  elseif(IS_DIRECTORY ${entry})
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    math(EXPR installed_kib "${installed_kib} + 1")
  else()
    if(entry STREQUAL executable)
      file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    file(SIZE ${entry} size)
    math(EXPR installed_kib "${installed_kib} + (${size} + 1023) / 1024")
    file(MD5 ${entry} md5)
    file(RELATIVE_PATH path ${STAGE} ${entry})
    string(APPEND md5sums "${md5}  ${path}\n")
  endif()
endforeach()

file(READ ${CONTROL} control)
string(REPLACE "\nDepends: git\n" "\nInstalled-Size: ${installed_kib}\nDepends: git\n"
       control "${control}")
if(NOT depends STREQUAL "")
  string(REPLACE "\nDepends: git\n" "\nDepends: git, ${depends}\n" control "${control}")
endif()
file(WRITE ${STAGE}/DEBIAN/control "${control}")
file(WRITE ${STAGE}/DEBIAN/md5sums "${md5sums}")
foreach(entry ${STAGE}/DEBIAN ${STAGE}/DEBIAN/control ${STAGE}/DEBIAN/md5sums ${STAGE})
  if(IS_DIRECTORY ${entry})
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()

# Every file and directory dated SOURCE_DATE_EPOCH (dpkg-deb alone would only clamp newer
# ones to it); dpkg-deb sorts the members, makes them root's and, with that variable set, dates
# the archive members too. One compressor thread, so that the bytes do not depend on the
# number of processors.
run(find ${STAGE} -exec touch --no-dereference --date=@${epoch} {} +)
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    dpkg-deb --root-owner-group -Zxz --threads-max=1 --build ${STAGE} ${OUTPUT})
message(STATUS "${OUTPUT}")
