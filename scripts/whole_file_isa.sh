#!/usr/bin/env bash
# The objects of files compiled whole for a wider instruction set define no
# weak or unique symbol: such a shared inline function, built for that set,
# could be the copy the linker keeps for callers on any processor.
# Usage: whole_file_isa.sh <number of objects expected> <object>...
set -euo pipefail
expected=$1; shift
[ "$#" -eq "$expected" ] || { echo "expected $expected objects, got $#: $*"; exit 1; }
status=0
for o in "$@"; do
  [ -f "$o" ] || { echo "missing object $o"; status=1; continue; }
  # DW.ref.* is the unwinder's personality reference, data rather than code.
  shared=$(nm --defined-only "$o" | awk '$2 ~ /^[WVu]$/ && $3 !~ /^DW\.ref\./ {print $3}')
  if [ -n "$shared" ]; then
    echo "$(basename "$o") defines shared inline code:"; echo "$shared" | c++filt
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# objects define only their own functions"
exit $status
