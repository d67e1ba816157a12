#!/usr/bin/env bash
# The library opened late under glibc's default tunables: by a C host
# program, or through Python's ctypes (skipped, 77, without python3).
# Usage: dlopen.sh c <host program> <library> | dlopen.sh python <library>
set -euo pipefail
clean=(env -u GLIBC_TUNABLES -u LD_PRELOAD)
case "$1" in
  c) "${clean[@]}" "$2" "$3" ;;
  python)
    command -v python3 >/dev/null || { echo "python3 not found"; exit 77; }
    "${clean[@]}" python3 - "$2" <<'PY'
import ctypes, sys, threading
lib = ctypes.CDLL(sys.argv[1])
lib.QORMathematicsVersion.restype = ctypes.c_char_p
lib.QORZULArrayDoubleNew.restype = ctypes.POINTER(ctypes.c_double)
lib.QORZULArrayDoubleNew.argtypes = [ctypes.c_size_t]
lib.QORZULArrayDoubleDel.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_size_t]
version = lib.QORMathematicsVersion().decode()
assert version, "empty version"
def allocate():
    for i in range(200):
        p = lib.QORZULArrayDoubleNew(3)
        assert p, "no block"
        p[2] = i
        lib.QORZULArrayDoubleDel(p, 3)
allocate()
t = threading.Thread(target=allocate)
t.start()
t.join()
print("QORMathematics", version)
PY
    ;;
  *) echo "unknown mode $1" >&2; exit 2 ;;
esac
