#!/usr/bin/env bash
# check-package.sh [BUILD_DIR]: builds the Debian package and checks it as a user's machine would
# get it: validators for the menu entry, metadata, file type and manual pages, lintian, then the
# programs unpacked into a throw-away root and run from there, finding their data through
# ../share/quiravel. Runs without a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
work=$(mktemp -d "${TMPDIR:-/tmp}/quiravel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LANGUAGE=en LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

fail() {
    echo "check-package: FAILED: $*" >&2
    exit 1
}

"$root/scripts/package.sh" "$build" >/dev/null
debs=("$build"/quiravel_*.deb)
((${#debs[@]} == 1)) || fail "expected one package in $build, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "quiravel_${version}_${arch}.deb" ]] || fail "package name $(basename "$deb")"
echo "check-package: $(basename "$deb")"

echo "== dependencies (from dpkg-shlibdeps)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
for lib in libqt6widgets6 libqt6core6 libsqlite3-0 libminizip1 libboost-locale; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib"
done
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get cannot install the package"; }

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "== contents"
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
for f in bin/quiravel bin/quiravel-cli \
    share/quiravel/default.ini share/quiravel/Quiravel.dat share/quiravel/skins/Dark.skn \
    share/quiravel/locale/de/LC_MESSAGES/default.mo share/quiravel/locale/ru/LC_MESSAGES/default.mo \
    share/applications/quiravel.desktop share/metainfo/org.quiravel.Quiravel.metainfo.xml \
    share/mime/packages/quiravel.xml share/icons/hicolor/scalable/apps/quiravel.svg \
    share/icons/hicolor/16x16/apps/quiravel.png share/icons/hicolor/256x256/apps/quiravel.png \
    share/man/man1/quiravel.1.gz share/man/man1/quiravel-cli.1.gz \
    share/bash-completion/completions/quiravel-cli \
    share/doc/quiravel/copyright share/doc/quiravel/changelog.gz; do
    [[ -s $usr/$f ]] || fail "the package lacks /usr/$f"
done
[[ ! -e $usr/bin/default.ini ]] || fail "data files beside the programs"

echo "== menu entry, metadata, file type, manual pages, completion"
desktop-file-validate "$usr/share/applications/quiravel.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/org.quiravel.Quiravel.metainfo.xml"
for page in quiravel quiravel-cli; do
    warnings=$(man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man $page: $warnings"
    man -l "$usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q -- "--version" || fail "man $page lacks the options"
done
man -l "$usr/share/man/man1/quiravel-cli.1.gz" 2>/dev/null | grep -q -- "--types LIST" ||
    fail "man quiravel-cli lacks the commands' options"
# The file type, seen by the desktop through a MIME database of the package's entry.
mkdir -p "$work/mime/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/quiravel.xml" "$work/mime/mime/packages/"
update-mime-database "$work/mime/mime" >/dev/null 2>&1
mimetype() { XDG_DATA_HOME=$work/mime XDG_DATA_DIRS=$work/mime gio info -a standard::content-type "$1" 2>/dev/null |
    sed -n 's/.*content-type: //p'; }
PATH=$usr/bin:$PATH bash "$root/scripts/check-completion.bash" "$usr/share/bash-completion/completions/quiravel-cli" ||
    fail "bash completion"

echo "== the installed programs"
home=$work/home
mkdir -p "$home"
run() { env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$@"; }
cli=$usr/bin/quiravel-cli
[[ $(run "$cli" --version) == "quiravel-cli $version" ]] || fail "quiravel-cli --version"
db=$work/tabs.db3
run "$cli" scan --db "$db" "$root/fuzz/seeds" >"$work/scan.log" || fail "scan: $(cat "$work/scan.log")"
run "$cli" info --db "$db" | grep -q "Guitar Pro" || fail "info after the scan"
[[ $(mimetype "$db") == application/x-quiravel-catalogue ]] || fail "a catalogue's type: $(mimetype "$db")"
cp "$db" "$work/other.sqlite"
[[ $(mimetype "$work/other.sqlite") == application/vnd.sqlite3 ]] || fail "another SQLite file's type"
# The translations and the MS Access template come from ../share/quiravel.
LANGUAGE=de run "$cli" --help | grep -q "Befehle:" || fail "no German help: the locale folder was not found"
run "$cli" export --db "$db" --format mdb "$work/tabs.mdb" >/dev/null || fail "MS Access export"
[[ -s $work/tabs.mdb ]] || fail "no MS Access file"

env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$usr/bin/quiravel" --help | grep -q "Usage: quiravel" ||
    fail "quiravel --help without a display"
# quiravel FILE opens FILE and keeps it as the last catalogue; a first start takes the web-search
# list from default.ini in the data folder.
run "$usr/bin/quiravel" --screenshot "$work/window.png" "$db" 2>"$work/window.log" ||
    fail "quiravel: $(cat "$work/window.log")"
[[ -s $work/window.png ]] || fail "no picture of the window"
config=$home/.config/Quiravel/config.ini
grep -qx "DatabaseName=$db" "$config" || fail "quiravel FILE did not open FILE"
engine=$(grep -m1 "^Item_0_Title=" "$usr/share/quiravel/default.ini")
grep -qxF "$engine" "$config" || fail "the window did not read default.ini"
echo "check-package: all checks passed"
