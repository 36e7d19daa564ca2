#!/bin/sh
# The LV2 description written under a desktop's comma locale is the build's, byte for byte:
# hosts read its ranges and preset values as Turtle decimals, which have a point.
#   ttlgen_locale.sh TTLGEN BUNDLE LOCALE_DIR MAKE_LOCALES
set -u
ttlgen="$1" bundle="$2" locales="$3" make_locales="$4"
sh "$make_locales" "$locales" de_DE.UTF-8 fr_FR.UTF-8
rc=$?
[ $rc -eq 77 ] && exit 77
[ $rc -eq 0 ] || exit 1
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failed=0
for name in de_DE.UTF-8 fr_FR.UTF-8; do
    mkdir "$out/$name"
    if [ "$(LOCPATH="$locales" LC_ALL="$name" locale decimal_point 2>/dev/null)" != "," ]; then
        echo "$name has no decimal comma here: the check would prove nothing"
        failed=1
        continue
    fi
    LOCPATH="$locales" LC_ALL="$name" "$ttlgen" "$out/$name" || failed=1
    for f in "$out/$name"/*; do
        cmp "$f" "$bundle/$(basename "$f")" || failed=1
    done
done
exit $failed
