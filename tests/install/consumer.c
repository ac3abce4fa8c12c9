/* A program that uses the installed library through its C interface: decompiles the chunk file
 * given as its argument and prints the source (or the error). */
#include <kestrune.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: consumer CHUNK\n");
    return 64;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 66;
  }
  unsigned char* data = NULL;
  size_t size = 0, cap = 0, got;
  do {
    if (size == cap) {
      cap = cap ? cap * 2 : 4096;
      unsigned char* grown = realloc(data, cap);
      if (!grown) {
        free(data);
        fclose(f);
        return 70;
      }
      data = grown;
    }
    got = fread(data + size, 1, cap - size, f);
    size += got;
  } while (got > 0);
  fclose(f);

  printf("version %s\n", kestrune_version());
  printf("is_bytecode %d\n", (int)kestrune_is_bytecode(data, (int64_t)size));
  char* source = NULL;
  char* error = NULL;
  int64_t length = 0;
  int32_t rc = kestrune_luac(data, (int64_t)size, 0, "consumer", "", 0, &source, &length, &error);
  free(data);
  if (rc != KESTRUNE_OK) {
    fprintf(stderr, "kestrune_luac: %d %s\n", (int)rc, error ? error : "");
    kestrune_free(error);
    return 1;
  }
  fwrite(source, 1, (size_t)length, stdout);
  kestrune_free(source);
  kestrune_clear_cache();
  return 0;
}
