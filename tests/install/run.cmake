# Run by ctest (see CMakeLists.txt here): installs the build into WORK_DIR/prefix, checks the
# installed files, builds consumer.c with `cc $(pkg-config --cflags --libs kestrune)` and through
# find_package(kestrune), runs both on CHUNK and compares their text with the installed command's.
# WINDOWS: the build is a cross build for Windows; the programs are .exe files that find
# kestrune.dll beside them and run under EMULATOR (if any), the CMake consumer uses TOOLCHAIN.

function(run)
  cmake_parse_arguments(R "" "OUTPUT" "COMMAND;ENV" ${ARGN})
  if(R_ENV)
    set(cmd ${CMAKE_COMMAND} -E env ${R_ENV} ${R_COMMAND})
  else()
    set(cmd ${R_COMMAND})
  endif()
  execute_process(COMMAND ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${R_COMMAND}")
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}\n${err}")
  endif()
  if(R_OUTPUT)
    set(${R_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# What is installed: the library with its soname link (the DLL and its import library on
# Windows), the header, the command, the pkg-config file and the CMake package; no internal
# static library.
set(libdir "${prefix}/${LIBDIR}")
if(WINDOWS)
  set(exe ".exe")
  set(library_files "${prefix}/bin/kestrune.dll" "${libdir}/kestrune.lib")
else()
  set(exe "")
  set(library_files "${libdir}/libkestrune.so" "${libdir}/libkestrune.so.${SOVERSION}"
                    "${libdir}/libkestrune.so.${VERSION}")
endif()
foreach(f ${library_files} "${prefix}/include/kestrune.h"
          "${prefix}/bin/kestrune${exe}" "${libdir}/pkgconfig/kestrune.pc"
          "${libdir}/cmake/kestrune/kestruneConfig.cmake"
          "${libdir}/cmake/kestrune/kestruneConfigVersion.cmake"
          "${libdir}/cmake/kestrune/kestruneTargets.cmake")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE archives "${prefix}/*.a")
if(archives)
  message(FATAL_ERROR "internal libraries installed: ${archives}")
endif()

# A program built here runs under the emulator of a cross build; on Windows it finds kestrune.dll
# beside it, and the C run time ends its text lines with CR LF (the command writes binary).
function(run_program program)
  cmake_parse_arguments(P "" "OUTPUT" "ARGS;ENV" ${ARGN})
  if(WINDOWS)
    get_filename_component(dir "${program}" DIRECTORY)
    if(NOT EXISTS "${dir}/kestrune.dll")
      file(COPY "${prefix}/bin/kestrune.dll" DESTINATION "${dir}")
    endif()
  endif()
  run(COMMAND ${EMULATOR} "${program}" ${P_ARGS} ENV ${P_ENV} OUTPUT out)
  string(REPLACE "\r\n" "\n" out "${out}")
  set(${P_OUTPUT} "${out}" PARENT_SCOPE)
endfunction()

# The installed command finds its library without help.
run(COMMAND ${EMULATOR} "${prefix}/bin/kestrune${exe}" --version OUTPUT out)
if(NOT out STREQUAL "kestrune ${VERSION}\n")
  message(FATAL_ERROR "installed command says: ${out}")
endif()
run(COMMAND ${EMULATOR} "${prefix}/bin/kestrune${exe}" --script-name consumer "${CHUNK}"
    OUTPUT expected)

# The program's output: version, bytecode test, then the source the command gave.
set(want "version ${VERSION}\nis_bytecode 1\n${expected}")
string(FIND "${expected}" "-- Recovered by kestrune v${VERSION};" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "unexpected source from the installed command:\n${expected}")
endif()

# pkg-config, from the installed file alone.
set(pcenv "PKG_CONFIG_PATH=${libdir}/pkgconfig")
run(COMMAND "${PKG_CONFIG}" --modversion kestrune ENV ${pcenv} OUTPUT modversion)
string(STRIP "${modversion}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config version ${modversion}, want ${VERSION}")
endif()
run(COMMAND "${PKG_CONFIG}" --cflags --libs kestrune ENV ${pcenv} OUTPUT flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_CFLAGS}")
run(COMMAND "${CC}" ${extra} "${SOURCE_DIR}/consumer.c" -o "${WORK_DIR}/consumer${exe}" ${flags})
run_program("${WORK_DIR}/consumer${exe}" ARGS "${CHUNK}" ENV "LD_LIBRARY_PATH=${libdir}" OUTPUT got)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "pkg-config consumer printed:\n${got}\nwanted:\n${want}")
endif()

# find_package(kestrune) and the imported target kestrune::kestrune. The cross toolchain searches
# only its sysroot and the prefix it is given.
if(TOOLCHAIN)
  set(cross "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DKESTRUNE_WINDOWS_PREFIX=${prefix}")
else()
  set(cross "-DCMAKE_C_COMPILER=${CC}")
endif()
run(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/consumer" -B "${WORK_DIR}/cmake-consumer"
            -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}" ${cross}
            "-DCMAKE_C_FLAGS=${EXTRA_CFLAGS}")
run(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-consumer")
run_program("${WORK_DIR}/cmake-consumer/consumer${exe}" ARGS "${CHUNK}" OUTPUT got)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "find_package consumer printed:\n${got}\nwanted:\n${want}")
endif()
message(STATUS "installed into ${prefix}; both consumers agree with the command")
