#!/usr/bin/env bash
# Installs what the WebAssembly build and its tests need, and does nothing when everything is there:
#   - Debian's Emscripten, Chromium (for the browser test) and the tools to unpack source packages;
#   - SDL2, Box2D, Ogg and Vorbis built for WebAssembly from Debian's own source packages (the versions the
#     desktop build links), and GoogleTest from Debian's /usr/src/googletest, into a prefix in the build
#     tree; the header-only libraries (nlohmann-json, stb) copied beside them;
#   - puppeteer-core from npm (it downloads no browser), which drives Debian's Chromium.
# Nothing is fetched from anywhere but Debian's archive and the npm registry, and nothing is kept outside
# the build tree but the installed Debian packages (and, for `apt-get source`, a deb-src entry for the
# mirrors and suites the machine already uses).
#
#   scripts/web-setup.sh            (WEB_BUILD=build/web by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
jobs="${JOBS:-$(nproc)}"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=false
apt_update() {
  if ! $apt_updated; then
    "${as_root[@]}" apt-get update -q
    apt_updated=true
  fi
}

# --- Debian packages -------------------------------------------------------------------------------------
packages=(emscripten chromium dpkg-dev googletest nlohmann-json3-dev libstb-dev cmake ninja-build gzip)
# Node and npm may come from elsewhere than Debian (NodeSource's nodejs brings its own npm).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}"
  apt_update
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- Emscripten: a private configuration and a writable cache --------------------------------------------
mkdir -p "$WEB_TOOLS"
if [ ! -f "$WEB_TOOLS/em-cache/sysroot_install.stamp" ]; then
  rm -rf "$WEB_TOOLS/em-cache"
  cp -a /usr/share/emscripten/cache "$WEB_TOOLS/em-cache.partial"
  mv "$WEB_TOOLS/em-cache.partial" "$WEB_TOOLS/em-cache"
fi
config="$(sed -e 's/^FROZEN_CACHE.*/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten)
CACHE = '$WEB_TOOLS/em-cache'"
if [ ! -f "$EM_CONFIG" ] || [ "$(cat "$EM_CONFIG")" != "$config" ]; then
  printf '%s\n' "$config" >"$EM_CONFIG"
fi

# --- Libraries from Debian's source packages -------------------------------------------------------------
sources="$WEB_TOOLS/sources"
mkdir -p "$sources" "$WEB_PREFIX"

# apt-get source reads deb-src entries: one for each Debian mirror and suite the machine already installs
# from, so the sources are those of the installed desktop libraries.
ensure_deb_src() {
  apt_update
  if apt-get source --print-uris libogg >/dev/null 2>&1; then
    return
  fi
  local list=/etc/apt/sources.list.d/murkhold-web-src.sources
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local entries
  entries="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' 'Origin: Debian' | sort -u)"
  if [ -z "$entries" ]; then
    echo "web-setup: no Debian mirror in apt's sources to take source packages from" >&2
    exit 1
  fi
  echo "web-setup: adding deb-src entries for the Debian mirrors in use ($list)"
  {
    while read -r uri suite component; do
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$component"
      if [ -f "$keyring" ]; then
        printf 'Signed-By: %s\n' "$keyring"
      fi
      printf '\n'
    done <<<"$entries"
  } | "${as_root[@]}" tee "$list" >/dev/null
  "${as_root[@]}" apt-get update -q
}

# The unpacked source of a Debian source package, fetched once.
source_of() {
  local package="$1" dir
  dir="$(find "$sources/$package" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)"
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    rm -rf "$sources/$package"
    mkdir -p "$sources/$package"
    (cd "$sources/$package" && apt-get source -q "$package" >/dev/null)
    dir="$(find "$sources/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  fi
  echo "$dir"
}

# Configures, builds and installs a CMake project into the prefix as static WebAssembly libraries.
build_library() {
  local name="$1" source_dir="$2"
  shift 2
  local build_dir="$WEB_TOOLS/build-$name"
  echo "web-setup: building $name for WebAssembly from $(basename "$source_dir")"
  rm -rf "$build_dir"
  emcmake cmake -S "$source_dir" -B "$build_dir" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" \
    -DCMAKE_PREFIX_PATH="$WEB_PREFIX" "-DCMAKE_CROSSCOMPILING_EMULATOR=$WEB_EMULATOR" "$@" >"$build_dir.log" 2>&1 ||
    { tail -n 30 "$build_dir.log"; exit 1; }
  cmake --build "$build_dir" -j "$jobs" >>"$build_dir.log" 2>&1 || { tail -n 30 "$build_dir.log"; exit 1; }
  cmake --install "$build_dir" >>"$build_dir.log" 2>&1 || { tail -n 30 "$build_dir.log"; exit 1; }
  rm -rf "$build_dir"
}

# Each library is built once; its stamp names the source it came from.
library() {
  local package="$1"
  shift
  local stamp="$WEB_PREFIX/.built-$package"
  if [ -f "$stamp" ]; then
    return
  fi
  local dir
  dir="$(source_of "$package")"
  build_library "$package" "$dir" "$@"
  basename "$dir" >"$stamp"
}

library libogg -DINSTALL_DOCS=OFF
library libvorbis
library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
library box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# GoogleTest with the game's exception model, so a test that expects a throw sees it.
if [ ! -f "$WEB_PREFIX/.built-googletest" ]; then
  build_library googletest /usr/src/googletest -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS=-fwasm-exceptions
  echo googletest >"$WEB_PREFIX/.built-googletest"
fi

# Header-only libraries: copied, because Debian's /usr/include cannot be searched by a cross compiler.
for headers in nlohmann stb; do
  if [ ! -d "$WEB_PREFIX/include/$headers" ]; then
    mkdir -p "$WEB_PREFIX/include"
    cp -r "/usr/include/$headers" "$WEB_PREFIX/include/$headers.partial"
    mv "$WEB_PREFIX/include/$headers.partial" "$WEB_PREFIX/include/$headers"
  fi
done

# --- The browser test's driver ---------------------------------------------------------------------------
node_dir="$WEB_TOOLS/node"
if ! cmp -s web/test/package-lock.json "$node_dir/package-lock.json" ||
  [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  echo "web-setup: installing puppeteer-core from npm"
  mkdir -p "$node_dir"
  cp web/test/package.json web/test/package-lock.json "$node_dir/"
  # puppeteer-core never downloads a browser; the test uses Debian's Chromium.
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
