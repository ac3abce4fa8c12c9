# Checks that every thread_local in src/ is a scalar or a pointer (run by ctest as
# `thread_locals`). A thread_local with a destructor is unsafe where thread-local storage is
# emulated (mingw-w64, the Windows build): the storage may be freed before the destructor runs.
#   -DSRC=<src dir>
file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(scalar "(bool|char|short|int|long|unsigned|signed|float|double|size_t|u?int(8|16|32|64)_t)")
set(failures "")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "thread_local")
  file(RELATIVE_PATH name "${SRC}" "${file}")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    string(REGEX REPLACE ".*thread_local[ \t]+" "" decl "${line}")
    string(REGEX REPLACE "^const[ \t]+" "" decl "${decl}")
    if(NOT decl MATCHES "^${scalar}[ \t]+[A-Za-z_]" AND NOT decl MATCHES "^[A-Za-z_:]+[ \t]*\\*")
      string(APPEND failures "  ${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "thread_local of a type that is not a scalar or a pointer:\n${failures}")
endif()
