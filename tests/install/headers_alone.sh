#!/usr/bin/env bash
# Every exported header compiles on its own, with each compiler given, without
# a warning under the warnings a careful user turns on; and the umbrella header
# includes every exported header.
# Usage: headers_alone.sh <include dir> <compiler>...
set -euo pipefail
inc=$1; shift
dir=$inc/QORMathematics
status=0
for h in "$dir"/*.h; do
  name=$(basename "$h")
  [ "$name" = QORMathematics.h ] && continue
  grep -q "#include \"QORMathematics/$name\"" "$dir/QORMathematics.h" ||
    { echo "umbrella header misses $name"; status=1; }
done
warnings="-Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Woverloaded-virtual -Wextra-semi -Wzero-as-null-pointer-constant -Werror"
for cxx in "$@"; do
  command -v "$cxx" >/dev/null || { echo "skipping missing compiler $cxx"; continue; }
  export cxx inc warnings
  ls "$dir"/*.h | xargs -P 8 -I{} sh -c \
    'printf "#include <QORMathematics/%s>\n" "$(basename {})" |
       "$cxx" -std=c++20 -fsyntax-only $warnings -I"$inc" -x c++ - ||
       { echo "$cxx: $(basename {}) does not compile alone"; exit 255; }' || status=1
done
exit $status
