#!/usr/bin/env bash
# Installs the built program into a temporary DESTDIR and checks what desktops and
# distributions see: the layout, the desktop entry, the AppStream metainfo, the man page, the
# shell completions, and the .deb and .tar.gz that CPack makes. Uses the build of
# scripts/test.sh (build/ or $BUILD_DIR); builds it first when it is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
[ -x "$build/bin/cartwheel" ] || "$here/scripts/build.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package-check: $*" >&2
  exit 1
}
step() { echo "== $*"; }

id=io.cartwheel.Cartwheel
root="$work/stage/usr"
step "install into a DESTDIR under /usr"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr --strip >/dev/null

step "layout"
expected=(
  bin/cartwheel
  libexec/cartwheel/cartwheel-cli
  libexec/cartwheel/cartwheel-window
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/cartwheel.1
  share/bash-completion/completions/cartwheel
  share/zsh/vendor-completions/_cartwheel
  share/doc/cartwheel/LICENSE
)
for size in 16 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# The unpacker is installed only where the program unpacks the emulator with it.
programs=(bin/cartwheel libexec/cartwheel/cartwheel-cli libexec/cartwheel/cartwheel-window)
if grep -q '^CARTWHEEL_INSTALL_UNZIP:BOOL=ON$' "$build/CMakeCache.txt"; then
  expected+=(libexec/cartwheel/cartwheel-unzip)
  programs+=(libexec/cartwheel/cartwheel-unzip)
else
  [ ! -e "$root/libexec/cartwheel/cartwheel-unzip" ] || fail "cartwheel-unzip is installed though it is off"
fi
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "missing /usr/$f"
done
for size in 16 32 48 64 128 256 512; do
  file -b "$root/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is not a ${size}x${size} PNG"
done
for helper in cartwheel-cli cartwheel-unzip cartwheel-window; do
  [ ! -e "$root/bin/$helper" ] || fail "$helper is a helper, not a command on PATH"
done
(cd "$root" && find . -type f | sort | sed 's|^\.|  /usr|')

step "programs: stripped, no RUNPATH outside the prefix"
for exe in "${programs[@]}"; do
  sections="$(readelf -S "$root/$exe")"
  if grep -q '\.symtab' <<<"$sections"; then fail "$exe is not stripped"; fi
  paths="$(readelf -d "$root/$exe" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p' | tr ':' '\n')"
  while read -r p; do
    [ -z "$p" ] || [[ $p == '$ORIGIN'* ]] || fail "$exe has a RUNPATH outside the prefix: $p"
  done <<<"$paths"
done
# Every command works without a display: the command-line program itself, and through
# bin/cartwheel, which has no answer of its own and becomes it.
for exe in libexec/cartwheel/cartwheel-cli bin/cartwheel; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$root/$exe" --version | grep -qx "Cartwheel [0-9.]*" ||
    fail "the installed $exe does not tell its version"
done

step "bin/cartwheel loads no Qt, the command line none of the window's libraries"
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
# The whole closure the loader maps, not only what the starter names itself.
starter_loads="$(ldd "$root/bin/cartwheel")"
sed 's/^/  bin\/cartwheel: /' <<<"$(needed "$root/bin/cartwheel")"
if grep -qi "libQt6\|libQCoro" <<<"$starter_loads"; then
  fail "bin/cartwheel loads Qt: $(grep -i "libQt6\|libQCoro" <<<"$starter_loads" | head -3)"
fi
cli_needs="$(needed "$root/libexec/cartwheel/cartwheel-cli")"
sed 's/^/  cartwheel-cli: /' <<<"$cli_needs"
for lib in Qt6Gui Qt6Qml Qt6Quick Qt6QuickControls2 Qt6Widgets Qt6DBus archive plist crypto; do
  if grep -q "^lib$lib[.-]" <<<"$cli_needs"; then fail "cartwheel-cli links lib$lib"; fi
done
# The installed program finds its window's program, without an argument at once and through the
# command-line program for an option that asks for the window: without a display it answers.
home="$work/home"
mkdir -p "$home"
for arguments in "" "--fullscreen"; do
  window_err="$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" "$root/bin/cartwheel" $arguments 2>&1 >/dev/null)" || true
  grep -q "needs a display" <<<"$window_err" ||
    fail "bin/cartwheel $arguments did not reach libexec/cartwheel/cartwheel-window: $window_err"
done

# Libraries opened by soname at run time: named in a program but not linked. dpkg-shlibdeps does
# not see them, so each must be in Depends by hand (cmake/Packaging.cmake).
opened=()
for exe in "${programs[@]}"; do
  for soname in $(strings -a "$root/$exe" | grep -xE 'lib[A-Za-z0-9_+.-]+\.so(\.[0-9]+)+' | sort -u); do
    grep -qx "$soname" <<<"$(needed "$root/$exe")" || opened+=("$soname")
  done
done
mapfile -t opened < <(printf '%s\n' "${opened[@]}" | sort -u)
# None found would mean this check no longer sees how the program opens its libraries.
[ ${#opened[@]} -gt 0 ] || fail "no library opened by soname found in ${programs[*]}"
opened_packages=()
for soname in "${opened[@]}"; do
  owner="$(dpkg -S "*/$soname" 2>/dev/null | head -1 | cut -d: -f1)"
  [ -n "$owner" ] || fail "no installed package holds $soname, which the program opens"
  echo "  opened at run time: $soname ($owner)"
  opened_packages+=("$owner")
done

step "desktop entry and AppStream metainfo"
desktop-file-validate "$root/share/applications/$id.desktop"
grep -qx "Exec=cartwheel %f" "$root/share/applications/$id.desktop" || fail "Exec is not 'cartwheel %f'"
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "Icon is not $id"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"
version="$("$root/bin/cartwheel" --version | cut -d' ' -f2)"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"

step "man page"
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/share/man/man1/cartwheel.1" >"$work/man.txt" 2>"$work/man.err"
[ ! -s "$work/man.err" ] || fail "man page warnings: $(cat "$work/man.err")"
grep -q "^SYNOPSIS" "$work/man.txt" || fail "the man page does not render"

step "help, man page and completions name the same commands and options"
help="$("$root/bin/cartwheel" --help)"
words="$(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)
$(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk 'NR > 1 && NF { print $1 }')"
for word in $words; do
  grep -qF -- "$word" "$work/man.txt" || fail "the man page does not name $word"
  grep -qF -- "$word" "$root/share/bash-completion/completions/cartwheel" || fail "bash completion lacks $word"
  grep -qF -- "$word" "$root/share/zsh/vendor-completions/_cartwheel" || fail "zsh completion lacks $word"
done
if [ -r /usr/share/bash-completion/bash_completion ]; then
  got="$(bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_WORDS=(cartwheel status --j); COMP_CWORD=2; COMP_LINE="cartwheel status --j"
    COMP_POINT=${#COMP_LINE}
    _cartwheel cartwheel --j status
    echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/cartwheel")"
  [ "$got" = "--json" ] || fail "bash completes 'cartwheel status --j' as '$got'"
fi
if command -v zsh >/dev/null; then zsh -n "$root/share/zsh/vendor-completions/_cartwheel"; fi

step "packages"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/packages" >/dev/null)
deb="$(ls "$work"/packages/cartwheel_*.deb)"
tgz="$(ls "$work"/packages/cartwheel-*.tar.gz)"
echo "$(basename "$deb"):"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends | sed 's/^/  /'
contents="$(dpkg-deb --contents "$deb" | awk '{ print $6 }')"
sed 's/^/  /' <<<"$contents"
depends="$(dpkg-deb --field "$deb" Depends)"
# Whether Depends names the package, compared as plain text (names like libstdc++6).
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qxF -- "$1"; }
# From the shared libraries, and what the program loads by name at run time.
runtime=(libqt6core6 libqt6gui6 libqt6qml6 fonts-comfortaa libqt6svg6 qt6-qpa-plugins)
[[ " ${programs[*]} " != *cartwheel-unzip* ]] || runtime+=(libarchive13) # the unpacker's
runtime+=($(sed -n '/^build_pkgs=(/,/^)/p' "$here/scripts/deps.sh" | grep -oE 'qml6-module-[a-z0-9-]+'))
for p in "${runtime[@]}"; do
  depends_on "$p" || fail "the .deb does not depend on $p"
done
for p in "${opened_packages[@]}"; do
  depends_on "$p" ||
    fail "the .deb does not depend on $p, whose library the program opens at run time"
done
for helper in cartwheel-cli cartwheel-window; do
  grep -qx "\./usr/libexec/cartwheel/$helper" <<<"$contents" ||
    fail "the .deb has no /usr/libexec/cartwheel/$helper"
done
grep -qx "\./usr/bin/cartwheel" <<<"$contents" || fail "the .deb has no /usr/bin/cartwheel"
# Every library a program links comes from a package in Depends.
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
for exe in "${programs[@]}"; do
  for soname in $(needed "$root/$exe"); do
    owner="$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -1 | cut -d: -f1)"
    [ -n "$owner" ] || fail "no installed package holds $soname, which $exe links"
    depends_on "$owner" ||
      fail "the .deb does not depend on $owner, whose $soname $exe links"
  done
done
echo "  every linked library's package is in Depends"
# Every dependency is a package of this distribution (needs apt's package lists).
policy="$(apt-cache policy libqt6core6 2>/dev/null || true)"
if command -v apt-get >/dev/null && grep -q 'Candidate: [0-9]' <<<"$policy"; then
  apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.txt" 2>&1 ||
    fail "apt cannot install the .deb: $(grep '^E:' "$work/apt.txt" | head -3)"
  echo "  apt install --simulate: dependencies resolve"
fi
entries="$(tar -tzf "$tgz")"
echo "$(basename "$tgz"): $(wc -l <<<"$entries") entries"
grep -q "/bin/cartwheel$" <<<"$entries" || fail "the .tar.gz has no bin/cartwheel"
for helper in cartwheel-cli cartwheel-window; do
  grep -q "/libexec/cartwheel/$helper$" <<<"$entries" ||
    fail "the .tar.gz has no libexec/cartwheel/$helper"
done
echo "package-check: all good"
