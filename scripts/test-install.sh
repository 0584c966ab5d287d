#!/usr/bin/env bash
# Uses the library as an outside project does. For the static and the shared
# build: install into a temporary prefix, build the API examples against the
# installed package through find_package(Hedrona) and through pkg-config, and
# compare their output byte for byte; check that the installed program runs,
# that trace lines name no path of this machine, that (static) the library
# links into a shared object, and (shared) that the soname
# carries the major version and only declared names are exported. Last, the
# examples build with the source tree pulled in by FetchContent.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "test-install: $*" >&2; exit 1; }

# Runs the two examples built in $1 and checks their output.
check_examples() {
  local dir=$1 label=$2
  "$dir"/polyhedra > "$work"/out.txt || fail "$label: polyhedra exited with $?"
  cmp -s "$work"/out.txt examples/api/polyhedra.out || {
    diff examples/api/polyhedra.out "$work"/out.txt >&2 || true
    fail "$label: output of polyhedra differs from examples/api/polyhedra.out"
  }
  "$dir"/overflow > "$work"/out.txt 2> "$work"/err.txt || fail "$label: overflow exited with $?"
  cmp -s "$work"/out.txt examples/api/overflow.out || {
    diff examples/api/overflow.out "$work"/out.txt >&2 || true
    fail "$label: output of overflow differs from examples/api/overflow.out"
  }
  # The library's own sites are named relative to its project; the example's
  # site is the consumer's business.
  grep -q '(source/kernel/[a-z_]*\.cpp:[0-9]*)' "$work"/err.txt || fail "$label: no trace line of the library"
  ! grep -qF "$root/source" "$work"/err.txt || fail "$label: a trace line names the path $root/source"
  echo "  $label: examples give the expected output"
}

for kind in static shared; do
  shared=OFF
  [ "$kind" = shared ] && shared=ON
  prefix=$work/$kind
  echo "test-install: $kind library"
  cmake -S . -B build/install-"$kind" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS="$shared" \
    -DHEDRONA_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" > /dev/null
  cmake --build build/install-"$kind" -j"$jobs" > /dev/null
  cmake --install build/install-"$kind" > /dev/null

  [ -f "$prefix"/include/hedrona/version.h ] || fail "$kind: version.h not installed"
  for header in include/hedrona/*.h; do
    [ -f "$prefix/$header" ] || fail "$kind: $header not installed"
  done
  "$prefix"/bin/domain_test < examples/hull_of_union.in > "$work"/out.txt
  cmp -s "$work"/out.txt tests/programs/domain_test/hull_of_union.out || fail "$kind: installed domain_test"

  if [ "$kind" = static ]; then
    # Position-independent: the static library links into a shared object.
    g++ -std=c++17 -shared -fPIC -I"$prefix"/include examples/api/polyhedra.cpp \
      "$(find "$prefix" -name libhedrona.a)" -o "$work"/plugin.so || fail "static library in a shared object"
  fi

  cmake -S examples/api -B "$work"/api-cmake-"$kind" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
  cmake --build "$work"/api-cmake-"$kind" -j"$jobs" > /dev/null
  check_examples "$work"/api-cmake-"$kind" "$kind, find_package"
  if [ "$kind" = static ]; then
    # Same-major compatibility: a request for version 1 must not accept 0.x.
    mkdir -p "$work"/major
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(major LANGUAGES CXX)\nfind_package(Hedrona 1 CONFIG REQUIRED)\n' \
      > "$work"/major/CMakeLists.txt
    ! cmake -S "$work"/major -B "$work"/major/build -DCMAKE_PREFIX_PATH="$prefix" > /dev/null 2>&1 ||
      fail "find_package(Hedrona 1) accepted version $(sed -n 's/.*PACKAGE_VERSION "\(.*\)".*/\1/p' \
        "$prefix"/lib*/cmake/Hedrona/HedronaConfigVersion.cmake | head -1)"
  fi

  pc=$(find "$prefix" -name hedrona.pc)
  [ -n "$pc" ] || fail "$kind: hedrona.pc not installed"
  export PKG_CONFIG_PATH=${pc%/*}
  libdir=$(pkg-config --variable=libdir hedrona)
  mkdir -p "$work"/api-pc-"$kind"
  for example in polyhedra overflow; do
    # shellcheck disable=SC2046
    g++ -std=c++17 examples/api/"$example".cpp $(pkg-config --cflags --libs hedrona) -Wl,-rpath,"$libdir" \
      -o "$work"/api-pc-"$kind"/"$example"
  done
  check_examples "$work"/api-pc-"$kind" "$kind, pkg-config"

  if [ "$kind" = shared ]; then
    lib=$(readlink -f "$libdir"/libhedrona.so)
    # Whole outputs, not pipes into grep -q, which would cut them short.
    [[ $(readelf -d "$lib") == *'Library soname: [libhedrona.so.0]'* ]] || fail "soname is not libhedrona.so.0"
    [[ $(ldd "$work"/api-pc-shared/overflow) == *libhedrona.so.0* ]] || fail "the example does not load libhedrona.so.0"
    # Every exported name must be declared in an installed header.
    nm -D --defined-only -C "$lib" | cut -d' ' -f3- | sed -e 's/^typeinfo \(name \)\{0,1\}for //' -e 's/(.*//' \
      -e 's/.*:://' | sort -u > "$work"/exported.txt
    undeclared=()
    while read -r name; do
      grep -qw -- "$name" "$prefix"/include/hedrona/*.h || undeclared+=("$name")
    done < "$work"/exported.txt
    [ ${#undeclared[@]} -eq 0 ] || fail "exported but not declared in a public header: ${undeclared[*]}"
    echo "  shared: $(nm -D --defined-only "$lib" | wc -l) exported symbols, all declared in the public headers"
  fi
done

# The source tree as a part of another project: its tests stay off and its
# sources are found relative to its own directory.
mkdir -p "$work"/fetch
cp examples/api/*.cpp "$work"/fetch/
cat > "$work"/fetch/CMakeLists.txt <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(fetch_consumer LANGUAGES CXX)
include(FetchContent)
FetchContent_Declare(hedrona SOURCE_DIR "$root")
FetchContent_MakeAvailable(hedrona)
if(TARGET test_kernel OR HEDRONA_TESTS)
  message(FATAL_ERROR "the tests of a sub-project must be off")
endif()
foreach(example polyhedra overflow)
  add_executable(\${example} \${example}.cpp)
  target_link_libraries(\${example} PRIVATE Hedrona::hedrona)
endforeach()
CMAKE
cmake -S "$work"/fetch -B "$work"/fetch/build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$work"/fetch/build -j"$jobs" --target polyhedra overflow > /dev/null
check_examples "$work"/fetch/build "FetchContent"
echo "test-install: passed"
