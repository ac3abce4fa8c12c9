# Compresses a file with gzip and writes a C++ source that holds the compressed bytes.
# Runs in CMake's script mode at build time, so no program of the build itself is run
# (cross builds work the same way).
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P EmbedGzip.cmake
#
# The source defines, in namespace decompiler:
#   const unsigned char <SYMBOL>[];   the gzip member (modification time 0)
#   const size_t <SYMBOL>Size;        its length in bytes
foreach(var INPUT OUTPUT SYMBOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedGzip.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(gz "${OUTPUT}.gz")
get_filename_component(in_name "${INPUT}" NAME)
# The raw format writes the file's bytes alone; the gzip filter frames them.
file(ARCHIVE_CREATE OUTPUT "${gz}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)

file(READ "${gz}" hex HEX)
file(REMOVE "${gz}")
string(LENGTH "${hex}" hex_len)
if(hex_len LESS 36)
  message(FATAL_ERROR "EmbedGzip.cmake: compressing ${INPUT} gave no gzip member")
endif()
string(SUBSTRING "${hex}" 0 4 magic)
if(NOT magic STREQUAL "1f8b")
  message(FATAL_ERROR "EmbedGzip.cmake: ${gz} is not gzip")
endif()
# Bytes 4-7 hold the modification time: zero them so that the output depends on the input only.
string(SUBSTRING "${hex}" 0 8 head)
string(SUBSTRING "${hex}" 16 -1 tail)
set(hex "${head}00000000${tail}")

math(EXPR size "${hex_len} / 2")
# Sixteen bytes a line.
string(REPEAT "[0-9a-f]" 32 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${in_name}; do not edit.
#include <cstddef>

namespace decompiler {

extern const unsigned char ${SYMBOL}[];
extern const size_t ${SYMBOL}Size;

alignas(16) const unsigned char ${SYMBOL}[] = {
${bytes}
};
const size_t ${SYMBOL}Size = ${size};

}  // namespace decompiler
")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}"
                RESULT_VARIABLE copied)
file(REMOVE "${OUTPUT}.tmp")
if(NOT copied EQUAL 0)
  message(FATAL_ERROR "EmbedGzip.cmake: cannot write ${OUTPUT}")
endif()
