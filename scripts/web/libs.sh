#!/usr/bin/env bash
# Builds the C libraries of the browser build (SDL2, freetype, SDL2_ttf, SDL2_mixer, SQLite, the
# signing library) from Debian's source packages with the WebAssembly compiler, into a cache folder
# outside the clone keyed by the package versions and this script, so a second build starts at the
# game. Sourced by scripts/web/build: sets web_prefix (include/ and lib/ of the libraries),
# web_em_config and web_em_cache; takes web_jobs.
set -euo pipefail

web_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
web_cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/shelfsort-web"
web_packages=(libsdl2 freetype libsdl2-ttf libsdl2-mixer sqlite3 nettle)

web_log() { echo "scripts/web: $*" >&2; }

# The newest source version apt knows of a package, or nothing.
web_source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# apt-get source needs the deb-src lists; they are added once, for this system's Debian release.
web_ensure_sources() {
  [ -n "$(web_source_version libsdl2)" ] && return 0
  local list=/etc/apt/sources.list.d/shelfsort-web-src.sources codename sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  if [ ! -f "$list" ]; then
    web_log "adding Debian's source package lists ($list)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$codename" "$codename" | $sudo tee "$list" >/dev/null
  fi
  $sudo apt-get update -qq >/dev/null
  [ -n "$(web_source_version libsdl2)" ] || { web_log "no source package of libsdl2 is known to apt"; return 1; }
}

web_ensure_sources
em_version="$(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null | tr -d '"' || echo unknown)"
key_text="emscripten $em_version"$'\n'
for p in "${web_packages[@]}"; do
  v="$(web_source_version "$p")"
  [ -n "$v" ] || { web_log "no source package $p"; exit 1; }
  key_text+="$p $v"$'\n'
done
# Raise when the way a library is built changes, so that caches of the old way are not used.
key_text+="recipe 3"
web_key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
web_dir="$web_cache_root/$web_key"
if [ -n "${web_key_only:-}" ]; then echo "$web_key"; return 0 2>/dev/null || exit 0; fi
web_prefix="$web_dir/prefix"
web_em_cache="$web_cache_root/emcache-$em_version"
web_em_config="$web_cache_root/emscripten-$em_version.config"
mkdir -p "$web_cache_root"

# The packaged compiler's own cache is read-only ("frozen"); ours starts as a copy of it (hard
# links where the disk allows) and may grow the library variants the game needs.
if [ ! -f "$web_em_cache/.ready" ]; then
  rm -rf "$web_em_cache"
  cp -al /usr/share/emscripten/cache "$web_em_cache" 2>/dev/null || cp -a /usr/share/emscripten/cache "$web_em_cache"
  touch "$web_em_cache/.ready"
fi
{ sed -e 's/^FROZEN_CACHE.*/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten; echo
  echo "CACHE = '$web_em_cache'"; } > "$web_em_config"
export EM_CONFIG="$web_em_config"
# -O2 runs the compiler's JavaScript optimiser, which needs Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export EM_PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig"

if [ -f "$web_dir/.done" ]; then
  web_log "libraries from the cache ($web_key)"
  return 0 2>/dev/null || exit 0
fi

web_jobs="${web_jobs:-$(nproc 2>/dev/null || echo 2)}"
started=$SECONDS
work="$web_dir/work"
# Each library that is in place has its mark: a build that was stopped goes on where it was.
mkdir -p "$work" "$web_prefix/include" "$web_prefix/lib"
printf '%s\n' "$key_text" > "$web_dir/versions.txt"
web_log "building the libraries into $web_dir (once per set of versions)"
cflags="-O2"

# Unpacks package $1 (Debian's patches applied) and prints its folder.
fetch() {
  local v; v="$(web_source_version "$1")"
  rm -rf "$work/src-$1"
  mkdir -p "$work/src-$1"
  ( cd "$work/src-$1" && apt-get source -qq "$1=$v" >/dev/null 2>&1 ) || { web_log "apt-get source $1=$v failed"; return 1; }
  find "$work/src-$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# cmake_lib SOURCE NAME ARGS...: configure, build and install one CMake project.
cmake_lib() {
  local src="$1" name="$2"; shift 2
  rm -rf "$work/build-$name"
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$web_prefix" -DCMAKE_PREFIX_PATH="$web_prefix" \
    -DCMAKE_FIND_ROOT_PATH="$web_prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$work/$name.configure.log" 2>&1 \
    || { tail -n 30 "$work/$name.configure.log" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$web_jobs" > "$work/$name.build.log" 2>&1 \
    || { tail -n 30 "$work/$name.build.log" >&2; return 1; }
  cmake --install "$work/build-$name" > /dev/null
}

# step NAME: whether library NAME still has to be built (and notes the time of the one before).
step_name="" step_started=0
step() {
  [ -n "$step_name" ] && { touch "$web_dir/.built-$step_name"; web_log "$step_name: $((SECONDS - step_started)) s"; }
  step_name="" step_started=$SECONDS
  [ -n "$1" ] && [ ! -f "$web_dir/.built-$1" ] && step_name="$1"
  [ -n "$step_name" ]
}

# SDL2: video, events, timers and sound; no threads (the page has one), no joystick or sensors.
if step sdl2; then
src="$(fetch libsdl2)"
cmake_lib "$src" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_ASSERTIONS=disabled
fi

# freetype: the font rasteriser, without the optional compression and image libraries.
if step freetype; then
src="$(fetch freetype)"
cmake_lib "$src" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi

if step sdl2-ttf; then
src="$(fetch libsdl2-ttf)"
cmake_lib "$src" sdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
fi

# The mixer plays the game's own samples from memory: no decoders.
if step sdl2-mixer; then
src="$(fetch libsdl2-mixer)"
cmake_lib "$src" sdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF
fi

# SQLite: its one-file source is written by its own tools on the build machine, then compiled alone.
# No write-ahead log (it needs shared memory maps): a store there keeps the rollback journal.
if step sqlite; then
src="$(fetch sqlite3)"
( rm -rf "$work/build-sqlite" && mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite" &&
  "$src/configure" --disable-tcl >/dev/null 2>&1 && make -j "$web_jobs" sqlite3.c >/dev/null 2>&1 ) \
  || { web_log "writing sqlite3.c failed"; exit 1; }
emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
  -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o"
emar rcs "$web_prefix/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
cp "$work/build-sqlite/sqlite3.h" "$src/src/sqlite3ext.h" "$web_prefix/include/" 2>/dev/null \
  || cp "$work/build-sqlite/sqlite3.h" "$web_prefix/include/"
fi

# nettle: HMAC-SHA256 for the report signatures; only the objects of that MAC are compiled.
if step nettle; then
src="$(fetch nettle)"
objects="hmac.o hmac-sha256.o sha256.o sha256-compress.o sha224-meta.o sha256-meta.o write-be32.o memxor.o"
( rm -rf "$work/build-nettle" && mkdir -p "$work/build-nettle" && cd "$work/build-nettle" &&
  emconfigure "$src/configure" --host=wasm32-unknown-emscripten --prefix="$web_prefix" --disable-shared \
    --disable-public-key --disable-assembler --disable-documentation --disable-openssl --disable-gcov \
    CFLAGS="$cflags" > "$work/nettle.configure.log" 2>&1 &&
  emmake make -j "$web_jobs" $objects > "$work/nettle.build.log" 2>&1 &&
  emar rcs "$web_prefix/lib/libnettle.a" $objects && mkdir -p "$web_prefix/include/nettle" &&
  cp "$src"/*.h version.h "$web_prefix/include/nettle/" ) \
  || { tail -n 30 "$work/nettle.configure.log" "$work/nettle.build.log" >&2 2>/dev/null; web_log "nettle failed"; exit 1; }
fi

# Header-only libraries the game shares with the desktop build.
if step headers; then
cp -r /usr/include/glm /usr/include/nlohmann "$web_prefix/include/"
fi
step "" || true

rm -rf "$work"
touch "$web_dir/.done"
web_log "libraries built in $((SECONDS - started)) s"
