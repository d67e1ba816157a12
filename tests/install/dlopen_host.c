// Opens the library late, the way a plugin host or an interpreter does, and
// allocates from two threads, one of them freeing the other's block. The
// library must load without any tunable: it may not ask for static TLS.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

typedef double* (*ArrayNew)(size_t);
typedef void (*ArrayDel)(double*, size_t);
static ArrayNew g_new;
static ArrayDel g_del;

static void* Allocate(void* kept) {
  for (int i = 0; i < 1000; ++i) {
    double* p = g_new(3);
    if (!p) return (void*)"no block";
    p[2] = i;
    g_del(p, 3);
  }
  if (kept) g_del((double*)kept, 3);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <library>\n", argv[0]);
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  struct link_map* map = NULL;
  if (dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    fprintf(stderr, "dlinfo: %s\n", dlerror());
    return 1;
  }
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_STATIC_TLS)) {
      fprintf(stderr, "the library is marked STATIC_TLS\n");
      return 1;
    }
  const char* (*version)(void) = (const char* (*)(void))dlsym(lib, "QORMathematicsVersion");
  g_new = (ArrayNew)dlsym(lib, "QORZULArrayDoubleNew");
  g_del = (ArrayDel)dlsym(lib, "QORZULArrayDoubleDel");
  if (!version || !g_new || !g_del) {
    fprintf(stderr, "missing entry point: %s\n", dlerror());
    return 1;
  }
  const char* v = version();
  if (!v || !*v) {
    fprintf(stderr, "empty version\n");
    return 1;
  }
  double* kept = g_new(3);
  if (!kept) return 1;
  kept[0] = 1;
  pthread_t other;
  void* failed = NULL;
  if (pthread_create(&other, NULL, Allocate, kept) != 0 || pthread_join(other, &failed) != 0 || failed ||
      Allocate(NULL)) {
    fprintf(stderr, "allocation failed: %s\n", failed ? (const char*)failed : "no thread");
    return 1;
  }
  printf("QORMathematics %s\n", v);
  return 0;
}
