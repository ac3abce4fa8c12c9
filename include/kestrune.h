/* kestrune: decompiles compiled Luau bytecode chunks into Luau source.
 *
 * Five C exports. Strings returned through out_source / out_error are allocated with malloc and
 * belong to the caller, who releases them with kestrune_free. Every function may be called from
 * any thread at the same time. */
#ifndef KESTRUNE_H
#define KESTRUNE_H

#include <stdint.h>

/* On Windows the functions are imported from kestrune.dll (link kestrune.lib); the library's own
 * build defines KESTRUNE_BUILDING_DLL to export them instead. */
#if defined(_WIN32)
#if defined(KESTRUNE_BUILDING_DLL)
#define KESTRUNE_API __declspec(dllexport)
#else
#define KESTRUNE_API __declspec(dllimport)
#endif
#else
#define KESTRUNE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of kestrune_luac. */
#define KESTRUNE_OK 0              /* out_source and out_length are set */
#define KESTRUNE_INVALID_CALL 1    /* null out_source or a bad input buffer */
#define KESTRUNE_DECOMPILE_ERROR 2 /* the chunk cannot be decompiled or an option is invalid */
#define KESTRUNE_INTERNAL_ERROR 3  /* "internal error: ..." */

/* Empties the process-wide result cache. */
KESTRUNE_API void kestrune_clear_cache(void);

/* Releases a string returned by kestrune_luac. A null pointer is ignored. */
KESTRUNE_API void kestrune_free(void* ptr);

/* 1 when the bytes parse as a Luau bytecode container, else 0. */
KESTRUNE_API int32_t kestrune_is_bytecode(const uint8_t* data, int64_t length);

/* Decompiles one chunk.
 *   roblox_encoding: non-zero for the Roblox opcode encoding.
 *   script_name, smart_types: NUL-terminated, or null for "".
 *   exact_bytecode: non-zero places each statement on its source line.
 *   out_source: required; out_length and out_error may be null.
 * Returns one of the result codes above. */
KESTRUNE_API int32_t kestrune_luac(const uint8_t* data, int64_t length, int32_t roblox_encoding,
                                   const char* script_name, const char* smart_types,
                                   int32_t exact_bytecode, char** out_source, int64_t* out_length,
                                   char** out_error);

/* The library version ("0.3.10"); owned by the library, same pointer on every call. */
KESTRUNE_API const char* kestrune_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KESTRUNE_H */
