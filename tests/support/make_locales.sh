#!/bin/sh
# Compiles locales from Debian's locale sources (package locales) into a folder of the build
# tree, for tests that run the plug-in the way a host on a German or French desktop does; no
# root needed, and the machine's own locales are left alone. Point LOCPATH at the folder.
#   make_locales.sh DIR NAME...     (NAME as de_DE.UTF-8)
# Exits 77 when localedef is missing, 1 when a locale could not be made.
set -u
dir="$1"
shift
if ! command -v localedef >/dev/null 2>&1; then
    echo "make_locales.sh: localedef is missing" >&2
    exit 77
fi
mkdir -p "$dir" || exit 1
failed=0
for name in "$@"; do
    [ -f "$dir/$name/LC_NUMERIC" ] && continue
    # Built aside and renamed into place: test processes running side by side may all ask
    # for the same locale, and none may see half of one.
    tmp="$dir/.$name.$$"
    rm -rf "$tmp"
    # localedef reports warnings through its exit status; what counts is the locale written.
    localedef -c -i "${name%%.*}" -f "${name#*.}" "$tmp" >"$tmp.log" 2>&1
    if [ ! -f "$tmp/LC_NUMERIC" ]; then
        echo "make_locales.sh: localedef could not make $name (its sources come with Debian's package locales):" >&2
        cat "$tmp.log" >&2
        failed=1
    elif ! mv -T "$tmp" "$dir/$name" 2>/dev/null && [ ! -f "$dir/$name/LC_NUMERIC" ]; then
        echo "make_locales.sh: cannot put $name into $dir" >&2
        failed=1
    fi
    rm -rf "$tmp" "$tmp.log"
done
exit $failed
