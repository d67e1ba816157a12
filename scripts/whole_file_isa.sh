#!/usr/bin/env bash
# The objects of files compiled whole for a wider instruction set define no
# weak code: such a shared inline function, built for that set, could be the
# copy the linker keeps for callers on any processor. Weak data (V: type
# information, a personality reference) is the same bytes on every processor.
# Usage: whole_file_isa.sh <number of objects expected> <object>...
set -euo pipefail
expected=$1; shift
[ "$#" -eq "$expected" ] || { echo "expected $expected objects, got $#: $*"; exit 1; }
status=0
for o in "$@"; do
  [ -f "$o" ] || { echo "missing object $o"; status=1; continue; }
  shared=$(nm --defined-only "$o" | awk '$2 == "W" {print $3}')
  if [ -n "$shared" ]; then
    echo "$(basename "$o") defines shared inline code:"; echo "$shared" | c++filt
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# objects define only their own functions"
exit $status
