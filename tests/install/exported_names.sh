#!/usr/bin/env bash
# The library exports exactly the names of the checked-in list, so that every
# change of what callers can bind to is made on purpose.
# Usage: exported_names.sh <library> <list>            compare
#        exported_names.sh --update <library> <list>   rewrite the list
set -euo pipefail
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
lib=$1 list=$2
names() { nm -D --defined-only "$lib" | awk '{ print $3 }' | c++filt | LC_ALL=C sort; }
if [ $update = 1 ]; then
  names > "$list"
  echo "wrote $(wc -l < "$list") names to $list"
  exit 0
fi
if diff=$(diff -U0 "$list" <(names)); then
  exit 0
fi
echo "The names exported by $lib differ from $list"
echo "(- no longer exported, + newly exported):"
printf '%s\n' "$diff" | grep '^[-+][^-+]'
cat <<MSG

An exported name must be declared in include/QORMathematics/ (export macro
QOR_API or QOR_EXTERN_C); a name only the library uses keeps no macro, and
what the standard library instantiates is kept inside by
cmake/QORMathematics.map. If the change is deliberate, rewrite the list and
commit it with the change:
  bash $0 --update $lib $list
MSG
exit 1
