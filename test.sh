#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

oeq_install_packages "${OEQ_BUILD_PACKAGES[@]}" "${OEQ_TEST_PACKAGES[@]}"

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
