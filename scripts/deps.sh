#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# Usage: scripts/deps.sh [build|test|bench]
set -euo pipefail
kind=${1:-build}
pkgs=(cmake ninja-build g++ pkg-config zlib1g-dev nlohmann-json3-dev libbson-dev)
case "$kind" in
  test) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev clang libblas-dev liblapack-dev python3-networkx) ;;
  bench) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libopenblas-dev liblapack-dev libeigen3-dev libzstd-dev libboost-graph-dev libblis-dev libmimalloc-dev libjemalloc-dev) ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "please install these Debian packages: ${missing[*]}" >&2
  exit 1
fi
