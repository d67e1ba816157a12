#!/usr/bin/env bash
# The layering check on a small tree of its own: what it accepts, each fault
# it must report (with its line) and the owners it guesses for new headers.
# Usage: check_layers_test.sh <scripts/check_layers.py>
set -uo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail=0

put() {  # put <file> <line>...
  mkdir -p "$root/$(dirname "$1")"
  local f=$1; shift
  printf '%s\n' "$@" > "$root/$f"
}
# expect <exit code> <text the output must hold> [--write-owners]
expect() {
  local want=$1 text=$2 out rc
  out=$(python3 "$check" --root "$root" "${@:3}" 2>&1); rc=$?
  if [ "$rc" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED: wanted exit $want and \"$text\", got exit $rc:"
    echo "$out"
    fail=1
  fi
}

put src/platform/p/P.h '// p'
put src/kernel/k/K.h '#include "platform/p/P.h"'
put src/kernel/k/K.cpp '#include "K.h"' '#include "QORMathematics/Base.h"'
put src/instrumentation/i/I.cpp '#include "kernel/k/K.h"' 'void Up::Run() {}'
put src/linalg/kernels/Kn.h '// kernels'
put src/linalg/solve/S.cpp '#include "linalg/kernels/Kn.h"' '#include <QORMathematics/Up.h>'
put include/QORMathematics/Base.h '// base'
put include/QORMathematics/Up.h '#include "QORMathematics/Base.h"' 'class Up {' ' void Run();' '};'
put scripts/header_owners.txt 'Base.h platform/p' 'Up.h instrumentation/i'
put scripts/layers_allow.txt '# none'
expect 0 "0 include(s) against the layers, 0 allowed, 0 other fault(s)"

# An include up the layers, then the same one allowed, then gone.
put src/kernel/k/Bad.cpp '// calls up' '#include "QORMathematics/Up.h"'
expect 1 "src/kernel/k/Bad.cpp:2: kernel -> instrumentation (QORMathematics/Up.h)"
expect 1 "cycle {instrumentation, kernel}"
put scripts/layers_allow.txt 'src/kernel/k/Bad.cpp:QORMathematics/Up.h'
expect 0 "allowed: src/kernel/k/Bad.cpp:2: kernel -> instrumentation (QORMathematics/Up.h)"
rm "$root/src/kernel/k/Bad.cpp"
expect 1 "layers_allow.txt:1: src/kernel/k/Bad.cpp:QORMathematics/Up.h is no longer"
expect 0 "1 line(s) removed" --prune-allow
expect 0 "0 include(s) against the layers, 0 allowed, 0 other fault(s)"

# Inside linalg, kernels/ is the bottom; a folder sideways is refused too.
put src/linalg/kernels/Kn.cpp '#include "linalg/solve/S.h"'
put src/linalg/solve/S.h '// solve'
expect 1 "src/linalg/kernels/Kn.cpp:1: linalg/kernels -> linalg/solve (linalg/solve/S.h)"
expect 1 "cycle {linalg/kernels, linalg/solve}"
rm "$root/src/linalg/kernels/Kn.cpp"
put src/wavelet/w/W.cpp '#include "linalg/kernels/Kn.h"'
expect 1 "src/wavelet/w/W.cpp:1: wavelet -> linalg (linalg/kernels/Kn.h)"
rm -r "$root/src/wavelet"

# A header or a folder the tables do not know.
put include/QORMathematics/New.h 'class Fresh {' ' void Go();' '};'
expect 1 "include/QORMathematics/New.h: exported header missing from scripts/header_owners.txt"
expect 1 "New.h: no definition found" --write-owners
put src/instrumentation/i/Fresh.cpp 'void Fresh::Go() {}'
put src/kernel/k/Fresh.cpp '// no definition here'
expect 0 "New.h instrumentation/i" --write-owners
rm "$root/include/QORMathematics/New.h"
put src/extras/E.cpp '#include "kernel/k/K.h"'
expect 1 "src/extras: folder missing from the layer list"
rm -r "$root/src/extras"
put scripts/header_owners.txt 'Base.h platform/p' 'Up.h instrumentation/i' 'Gone.h kernel/k'
expect 1 "Gone.h names no header"

exit $fail
