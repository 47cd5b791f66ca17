#!/usr/bin/env bash
# The project's two commands:
#   bash make.sh run  [frames]  install what is missing, build, make the demo data, start the game on it
#   bash make.sh test           install what is missing, build, run every test
#   bash make.sh build          install what is missing and build (CI builds ahead of the tests)
# MVU_BUILD=asan selects the AddressSanitizer/UBSan build (clang, with the fuzz targets).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$top"

install_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < deps/debian-packages.txt
  [[ ${#missing[@]} -eq 0 ]] && return
  echo "installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build [target]: the whole tree, or one target and what it needs.
configure_and_build() {
  local kind=${MVU_BUILD:-default}
  build=$top/build/$kind
  local args=(-G Ninja -S "$top" -B "$build")
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [[ $kind == asan ]]; then
    args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMVU_SANITIZE=ON -DMVU_FUZZ=ON -DMVU_BENCH=OFF)
  fi
  cmake "${args[@]}" >/dev/null # every time: module folders join the build when they appear
  cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$1"}
}

case "${1:-}" in
  run)
    install_packages
    configure_and_build game
    cd "$top/build/${MVU_BUILD:-default}/data/demo"
    exec "$build/prog/game/main/Kestrovan2" -quiet "${@:2}"
    ;;
  build)
    install_packages
    configure_and_build
    ;;
  test)
    install_packages
    configure_and_build
    # Every test program looks for leaks when it ends; the system libraries' own are not counted.
    # Dynamic TLS blocks are scanned as the heap blocks they are: this toolchain's own record of
    # them can hold a bogus range that crashes the leak check.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/deps/lsan-suppressions.txt:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
    ;;
  *)
    echo "usage: bash make.sh run [frames] | bash make.sh test" >&2
    exit 2
    ;;
esac
