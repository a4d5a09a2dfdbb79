#!/usr/bin/env bash
# ./dev.sh run [topic]  installs what is missing, builds and starts geodesy
#                        (the topic is the GIS program's, as the GIS passes it)
# ./dev.sh test  installs what is missing, builds and runs every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
  libxxhash-dev
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core qt6-translations-l10n
)
TEST_PACKAGES=(libproj-dev proj-bin poppler-utils libeigen3-dev libglib2.0-dev)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

jobs=$(nproc)

case "${1:-}" in
run)
  install_missing "${PACKAGES[@]}"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEODESY_BENCH=OFF -DGEODESY_TESTS=OFF
  cmake --build build/release --target geodesy -j "$jobs"
  shift
  exec build/release/mainwindow/geodesy "$@"
  ;;
test)
  install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEODESY_SANITIZE=ON -DGEODESY_WERROR=ON
  cmake --build build/asan -j "$jobs"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build/asan --output-on-failure -j "$jobs"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEODESY_FUZZ=ON -DGEODESY_WERROR=ON
  cmake --build build/fuzz -j "$jobs"
  ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
  # The trees above give every point record a heap block of its own, so the
  # record pool and the GEO reader's runs of records read in place are tried
  # once more where they are in use: optimised, with UndefinedBehaviorSanitizer.
  cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEODESY_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=undefined
  pooled=(survey_object_test survey_geo_file_test survey_geo_read_alloc_test survey_geo_edit_test
    survey_edit_routines_test)
  cmake --build build/check -j "$jobs" --target "${pooled[@]}"
  ctest --test-dir build/check --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${pooled[*]}"))\$"
  ;;
*)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac
