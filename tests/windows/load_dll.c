/* Loads kestrune.dll the way a host program does (LoadLibrary + GetProcAddress, no import
 * library), decompiles the chunks of a directory from eight threads at once and releases every
 * string it gets back with kestrune_free.
 *
 *   load_dll DLL DIR [STRIDE]
 *
 * Every chunk is first decompiled on one thread; eight lanes then decompile all of them again,
 * each starting at a different chunk and running a few chunks per short-lived thread, while one
 * of them keeps clearing the result cache, and every result must equal the first one. Files named
 * *.roblox.luauc use the Roblox opcode encoding. STRIDE > 1 takes every STRIDE-th chunk only. After
 * FreeLibrary, threads the library left running must still find it loaded. Exit status 0 when
 * everything matched. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
/* after windows.h, which it needs */
#include <tlhelp32.h>

typedef void(__cdecl* clear_cache_fn)(void);
typedef void(__cdecl* free_fn)(void*);
typedef int32_t(__cdecl* is_bytecode_fn)(const uint8_t*, int64_t);
typedef int32_t(__cdecl* luac_fn)(const uint8_t*, int64_t, int32_t, const char*, const char*,
                                  int32_t, char**, int64_t*, char**);
typedef const char*(__cdecl* version_fn)(void);

enum { kThreads = 8, kChunksPerThread = 8, kMaxChunks = 4096 };

static clear_cache_fn k_clear_cache;
static free_fn k_free;
static is_bytecode_fn k_is_bytecode;
static luac_fn k_luac;
static version_fn k_version;

typedef struct {
  char name[MAX_PATH];
  uint8_t* data;
  int64_t length;
  int32_t roblox;
  int32_t rc; /* result of the first, single-threaded decompilation */
  char* text; /* its source or error message, a private copy */
  int64_t text_length;
} Chunk;

static Chunk chunks[kMaxChunks];
static int chunk_count;
static volatile LONG failures;
static volatile LONG calls;

static void fail(const char* what, const char* name) {
  InterlockedIncrement(&failures);
  fprintf(stderr, "load_dll: %s: %s\n", name, what);
}

static int ends_with(const char* s, const char* suffix) {
  size_t n = strlen(s), m = strlen(suffix);
  return n >= m && strcmp(s + n - m, suffix) == 0;
}

static int read_file(const char* path, uint8_t** data, int64_t* length) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  size_t cap = 1 << 16, len = 0, n;
  uint8_t* buf = malloc(cap);
  while (buf && (n = fread(buf + len, 1, cap - len, f)) > 0) {
    len += n;
    if (len == cap) {
      uint8_t* bigger = realloc(buf, cap * 2);
      if (!bigger) {
        free(buf);
        buf = NULL;
        break;
      }
      buf = bigger;
      cap *= 2;
    }
  }
  fclose(f);
  if (!buf) return 0;
  *data = buf;
  *length = (int64_t)len;
  return 1;
}

/* The number of threads of this process. */
static int thread_count(void) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int n = 0;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry))
    if (entry.th32OwnerProcessID == self) ++n;
  CloseHandle(snap);
  return n;
}

/* One decompilation; the text (source or message) is copied and both library strings freed. */
static int32_t decompile(const Chunk* c, char** text, int64_t* text_length) {
  char* source = NULL;
  char* error = NULL;
  int64_t length = -1;
  int32_t rc = k_luac(c->data, c->length, c->roblox, NULL, NULL, 0, &source, &length, &error);
  InterlockedIncrement(&calls);
  const char* t = rc == 0 ? source : error;
  int64_t n = rc == 0 ? length : (error ? (int64_t)strlen(error) : 0);
  if (rc == 0 && (source == NULL || length < 0 || (int64_t)strlen(source) != length))
    fail("success without a NUL-terminated source of the given length", c->name);
  if (rc != 0 && (source != NULL || length != 0)) fail("failure left a source behind", c->name);
  *text = malloc((size_t)n + 1);
  if (*text) {
    if (n > 0 && t) memcpy(*text, t, (size_t)n);
    (*text)[n] = '\0';
  }
  *text_length = n;
  k_free(source);
  k_free(error);
  return rc;
}

/* Chunks [from, to) of one of the eight lanes, on a thread of its own. */
typedef struct {
  int lane;
  int from;
  int to;
} Segment;

static DWORD WINAPI segment(LPVOID arg) {
  const Segment* s = (const Segment*)arg;
  int start = chunk_count * s->lane / kThreads;
  for (int k = s->from; k < s->to; ++k) {
    const Chunk* c = &chunks[(start + k) % chunk_count];
    char* text = NULL;
    int64_t n = 0;
    int32_t rc = decompile(c, &text, &n);
    if (rc != c->rc || n != c->text_length || !text || memcmp(text, c->text, (size_t)n) != 0)
      fail("result differs from the single-threaded one", c->name);
    free(text);
    if (rc == 0 && k_is_bytecode(c->data, c->length) != 1)
      fail("not recognised as bytecode", c->name);
    if (s->lane == 0 && k % 16 == 0) k_clear_cache();
  }
  return 0;
}

/* One lane: every chunk, kChunksPerThread at a time, each batch on a new thread that then ends,
 * so the library sees many threads come and go (what it keeps per thread must survive that). */
static DWORD WINAPI lane(LPVOID arg) {
  Segment s;
  s.lane = (int)(intptr_t)arg;
  for (s.from = 0; s.from < chunk_count; s.from += kChunksPerThread) {
    s.to = s.from + kChunksPerThread < chunk_count ? s.from + kChunksPerThread : chunk_count;
    HANDLE h = CreateThread(NULL, 0, segment, &s, 0, NULL);
    if (!h) {
      fail("cannot start a thread", "load_dll");
      break;
    }
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  return 0;
}

static DWORD WINAPI first_pass(LPVOID arg) {
  (void)arg;
  for (int i = 0; i < chunk_count; ++i)
    chunks[i].rc = decompile(&chunks[i], &chunks[i].text, &chunks[i].text_length);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: load_dll DLL DIR [STRIDE]\n");
    return 2;
  }
  int stride = argc > 3 ? atoi(argv[3]) : 1;
  if (stride < 1) stride = 1;

  const int threads_before = thread_count();
  HMODULE dll = LoadLibraryA(argv[1]);
  if (!dll) {
    fprintf(stderr, "load_dll: cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  /* Every export by name, and the same function at its ordinal. */
  static const char* names[] = {"kestrune_clear_cache", "kestrune_free", "kestrune_is_bytecode",
                                "kestrune_luac", "kestrune_version"};
  FARPROC procs[5];
  for (int i = 0; i < 5; ++i) {
    procs[i] = GetProcAddress(dll, names[i]);
    if (!procs[i])
      fail("export missing", names[i]);
    else if (GetProcAddress(dll, MAKEINTRESOURCEA(i + 1)) != procs[i])
      fail("export not at its ordinal", names[i]);
  }
  if (failures) return 1;
  k_clear_cache = (clear_cache_fn)(void (*)(void))procs[0];
  k_free = (free_fn)(void (*)(void))procs[1];
  k_is_bytecode = (is_bytecode_fn)(void (*)(void))procs[2];
  k_luac = (luac_fn)(void (*)(void))procs[3];
  k_version = (version_fn)(void (*)(void))procs[4];

  const char* version = k_version();
  if (!version || strcmp(version, KESTRUNE_EXPECTED_VERSION) != 0 || k_version() != version)
    fail("unexpected version string", "kestrune_version");
  k_free(NULL);

  /* The calls a careless host makes. */
  {
    char* error = NULL;
    int64_t length = 7;
    const uint8_t byte = 6;
    if (k_luac(&byte, 1, 0, NULL, NULL, 0, NULL, &length, &error) != 1 || length != 0 || !error ||
        strcmp(error, "out_source pointer is null") != 0)
      fail("null out_source not refused", "kestrune_luac");
    k_free(error);
    if (k_is_bytecode((const uint8_t*)"not a chunk", 11) != 0)
      fail("text taken for bytecode", "kestrune_is_bytecode");
  }

  char pattern[MAX_PATH];
  snprintf(pattern, sizeof pattern, "%s\\*.luauc", argv[2]);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "load_dll: no chunks in %s\n", argv[2]);
    return 1;
  }
  int seen = 0;
  do {
    if (seen++ % stride != 0 || chunk_count == kMaxChunks) continue;
    Chunk* c = &chunks[chunk_count];
    snprintf(c->name, sizeof c->name, "%s\\%s", argv[2], found.cFileName);
    if (!read_file(c->name, &c->data, &c->length)) {
      fail("cannot read", c->name);
      continue;
    }
    c->roblox = ends_with(found.cFileName, ".roblox.luauc");
    ++chunk_count;
  } while (FindNextFileA(search, &found));
  FindClose(search);

  /* The first pass runs on a thread of its own that then ends, like the eight below: the main
   * thread never decompiles, so nothing the library keeps for it holds the library loaded. */
  HANDLE first = CreateThread(NULL, 0, first_pass, NULL, 0, NULL);
  if (!first) {
    fprintf(stderr, "load_dll: cannot start a thread\n");
    return 1;
  }
  WaitForSingleObject(first, INFINITE);
  CloseHandle(first);
  int decompiled = 0;
  for (int i = 0; i < chunk_count; ++i) {
    if (chunks[i].rc == 0) ++decompiled;
    if (chunks[i].rc == 3) fail(chunks[i].text ? chunks[i].text : "internal error", chunks[i].name);
  }
  k_clear_cache();

  HANDLE threads[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = CreateThread(NULL, 0, lane, (LPVOID)(intptr_t)t, 0, NULL);
    if (!threads[t]) {
      fprintf(stderr, "load_dll: cannot start a thread\n");
      return 1;
    }
  }
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (int t = 0; t < kThreads; ++t) CloseHandle(threads[t]);

  for (int i = 0; i < chunk_count; ++i) {
    free(chunks[i].text);
    free(chunks[i].data);
  }
  FreeLibrary(dll);
  /* Threads the library started and left running must find its code still mapped. */
  HMODULE still = NULL;
  const BOOL loaded = GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      (LPCSTR)dll, &still);
  const int threads_after = thread_count();
  if (!loaded && threads_after > threads_before)
    fail("threads left running in the unloaded library", argv[1]);
  printf(
      "load_dll: %d chunks (%d decompiled), %d threads, %ld calls, %ld failures; library %s "
      "after FreeLibrary, threads %d -> %d\n",
      chunk_count, decompiled, kThreads, (long)calls, (long)failures, loaded ? "kept" : "unloaded",
      threads_before, threads_after);
  return failures == 0 && chunk_count > 0 ? 0 : 1;
}
