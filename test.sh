#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test:
#   1. the whole suite (build/);
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/);
#   3. the threading tests under ThreadSanitizer (build-tsan/);
#   4. a short run of every fuzz target over its corpus (build-fuzz/, clang + libFuzzer).
# --quick runs step 1 only.
# OEQ_CHECK_PACKAGE=1 adds, after step 1, the Debian package: built, checked by lintian
# (in the suite), then installed, used and purged in a pristine Debian 12 root
# (scripts/check-package.sh). It takes several minutes and needs the Debian archive.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac

check_package="${OEQ_CHECK_PACKAGE:-0}"
oeq_install_packages "${OEQ_BUILD_PACKAGES[@]}" "${OEQ_TEST_PACKAGES[@]}"
[ "$check_package" = 1 ] && oeq_install_packages "${OEQ_PACKAGE_CHECK_PACKAGES[@]}"
jobs="$(nproc)"

stage() { printf '\n==== %s\n' "$*"; }

stage "suite"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "$check_package" = 1 ]; then
    stage "the Debian package in a pristine Debian 12 root"
    # The suite's debian_package_lintian built it into build/deb.
    scripts/check-package.sh --deb "$(ls build/deb/ostrel-eq_*.deb)"
fi
[ "$quick" -eq 1 ] && exit 0

oeq_install_packages "${OEQ_SANITIZER_PACKAGES[@]}"

stage "suite under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOEQ_SANITIZE=address,undefined -DOEQ_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

stage "threading tests under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOEQ_SANITIZE=thread -DOEQ_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target threading_tests
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threading

stage "fuzz targets, short runs"
scripts/fuzz.sh
