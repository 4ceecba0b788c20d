#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed kestrun-cli as a user would:
# the installed tree must stay untouched, the settings must land in the XDG folder, the language
# files must be found in share/kestrun. Checks the layout, the desktop entry, the metainfo, the man
# pages and the command line's help.
# usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr
cli=$prefix/bin/kestrun-cli

# Layout: what is installed, and that the simulators and developer tools are not.
for path in bin/kestrun-cli share/kestrun/Lang/de.ini share/kestrun/Lang/fr.ini \
    share/applications/kestrun.desktop share/metainfo/com.velmora.Kestrun.metainfo.xml \
    share/icons/hicolor/48x48/apps/kestrun.png share/icons/hicolor/64x64/apps/kestrun.png \
    share/icons/hicolor/128x128/apps/kestrun.png share/icons/hicolor/256x256/apps/kestrun.png \
    share/icons/hicolor/scalable/apps/kestrun.svg lib/udev/rules.d/60-kestrun.rules \
    share/man/man1/kestrun.1.gz share/man/man1/kestrun-cli.1.gz; do
    [ -e "$prefix/$path" ] || fail "$path is not installed"
done
if [ -x "$build/bin/kestrun" ]; then
    [ -x "$prefix/bin/kestrun" ] || fail "bin/kestrun is not installed"
fi
if [ -d "$source/HtmlHelp" ]; then
    [ -d "$prefix/share/kestrun/HtmlHelp" ] || fail "share/kestrun/HtmlHelp is not installed"
fi
extra=$(ls "$prefix/bin" | grep -vx -e kestrun -e kestrun-cli || true)
[ -z "$extra" ] || fail "bin/ holds more than the program: $extra"
for size in 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/kestrun.png" |
        grep -q "PNG image data, $size x $size" || fail "icon of ${size}x${size} has another size"
done

# The udev rule names both devices and grants access through uaccess only.
rules=$prefix/lib/udev/rules.d/60-kestrun.rules
grep -q 'SUBSYSTEM=="hidraw", ATTRS{idVendor}=="1130", ATTRS{idProduct}=="0202", TAG+="uaccess"' \
    "$rules" || fail "udev rule for the stopwatch clip"
grep -q 'SUBSYSTEM=="tty", ATTRS{idVendor}=="04fc", ATTRS{idProduct}=="0201", TAG+="uaccess"' \
    "$rules" || fail "udev rule for the watch's serial bridge"
! grep -Eq 'MODE=|GROUP=|OWNER=' "$rules" || fail "udev rule grants access beyond uaccess"

desktop-file-validate "$prefix/share/applications/kestrun.desktop" ||
    fail "desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/com.velmora.Kestrun.metainfo.xml" \
    >"$work/appstream.out" 2>&1 || fail "metainfo does not validate: $(cat "$work/appstream.out")"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/com.velmora.Kestrun.metainfo.xml" ||
    fail "metainfo does not name release $version"

# Man pages: readable without warnings, and the command line's page names every command.
for page in kestrun kestrun-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
done
commands=$("$cli" --help | sed -n '/^commands:/,$p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "--help lists no commands"
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/kestrun-cli.1.gz" 2>/dev/null)
for command in $commands; do
    # Arguments: capital words, alternatives (FILE|DIR) and options in brackets.
    "$cli" --help | grep -Eq "^  $command( [][A-Za-z|. -]+)?  +[a-z]" ||
        fail "--help gives no description of $command"
    grep -Eq "^ +$command( |$)" <<<"$man_text" || fail "man page of kestrun-cli lacks $command"
    "$cli" "$command" --help | grep -q "^usage: kestrun-cli .*$command" ||
        fail "$command --help gives no usage"
done

if [ -x "$prefix/bin/kestrun" ]; then
    window_man=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/kestrun.1.gz" 2>/dev/null)
    options=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrun" --help |
        grep -Eo '^  +(/[a-z]+|--[a-z-]+)' || true)
    [ -n "$options" ] || fail "kestrun --help lists no options"
    for option in $options; do
        grep -Eq -- "^ +(-h, )?$option( |$)" <<<"$window_man" || fail "man page of kestrun lacks $option"
    done
fi

# Version texts.
[ "$("$cli" --version)" = "kestrun-cli $version" ] || fail "kestrun-cli --version"
if [ -x "$prefix/bin/kestrun" ]; then
    QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrun" --version | grep -q "$version" ||
        fail "kestrun --version"
fi

# A user's run on the installed, read-only tree: settings go to XDG, languages come from share.
chmod -R a-w "$root"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
home=$work/home config=$work/config
mkdir -p "$home" "$config/kestrun" && mkdir -m 700 "$work/runtime"
as_user=(env -u KESTRUN_PROGRAM_DIR -u KESTRUN_REGISTRY HOME="$home" XDG_CONFIG_HOME="$config"
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen)
# Watch.ini as text, whichever encoding it has.
settings_text() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
        iconv -f UTF-16LE -t UTF-8 "$1"
    else
        cat "$1"
    fi
}

printf '[user]\r\nLastLanguage=German,de.ini\r\n' >"$config/kestrun/Watch.ini"
"${as_user[@]}" "$cli" --data-path "$work/library" library >"$work/out" 2>"$work/err" ||
    fail "installed kestrun-cli library: $(cat "$work/err")"
settings_text "$config/kestrun/Watch.ini" | grep -q 'Dorivore Viri Zevuzer Settings' ||
    fail "the settings did not land in the XDG config folder"
if "${as_user[@]}" "$cli" info "$work/missing.tkl" >"$work/out" 2>"$work/err"; then
    fail "info on a missing file succeeded"
fi
grep -q "kann nicht" "$work/err" || fail "German texts not found in share/kestrun/Lang: $(cat "$work/err")"

if [ -x "$prefix/bin/kestrun" ]; then
    # The window's hidden start initialises, saves its settings and ends by itself. A command-line
    # start without --data-path creates the default data path first, so no Data Path dialog waits.
    rm "$config/kestrun/Watch.ini"
    "${as_user[@]}" "$cli" library >/dev/null 2>&1 || fail "kestrun-cli library on fresh settings"
    "${as_user[@]}" timeout 60 "$prefix/bin/kestrun" /startup >"$work/out" 2>&1 ||
        fail "installed kestrun /startup: $(cat "$work/out")"
    settings_text "$config/kestrun/Watch.ini" | grep -q 'Dorivore Viri Zevuzer Settings' ||
        fail "the window's settings did not land in the XDG config folder"
fi
after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the run wrote into the installed tree: $(diff <(echo "$before") <(echo "$after"))"

# KESTRUN_PROGRAM_DIR still puts everything in one folder.
mkdir -p "$work/portable"
cp -r "$prefix/share/kestrun/Lang" "$work/portable/"
chmod -R u+w "$work/portable"
"${as_user[@]}" XDG_CONFIG_HOME="$work/config2" KESTRUN_PROGRAM_DIR="$work/portable" \
    "$cli" --data-path "$work/library" library >/dev/null 2>&1 ||
    fail "kestrun-cli with KESTRUN_PROGRAM_DIR"
[ -s "$work/portable/Watch.ini" ] || fail "KESTRUN_PROGRAM_DIR does not hold Watch.ini"
[ ! -e "$work/config2/kestrun/Watch.ini" ] || fail "Watch.ini written to XDG despite KESTRUN_PROGRAM_DIR"

echo "install test passed"
