#!/usr/bin/env bash
# Only when asked (OEQ_CHECK_PACKAGE=1, several minutes): builds the Debian package with
# ./install.sh --deb into OUT_DIR, runs lintian over it (no error, no warning) and checks that
# it holds the plug-ins, the tool, the manual page and the documentation where they belong.
# scripts/check-package.sh then tries the same .deb in a pristine Debian root.
#   package_lintian.sh SOURCE_DIR OUT_DIR
set -u
src="$1" out="$2"
if [ "${OEQ_CHECK_PACKAGE:-0}" != 1 ]; then
    echo "set OEQ_CHECK_PACKAGE=1 to build and check the Debian package: skipped"
    exit 77
fi
command -v lintian >/dev/null || { echo "lintian is missing (scripts/deps.sh: OEQ_PACKAGE_CHECK_PACKAGES)"; exit 1; }
rm -rf "$out"
"$src/install.sh" --deb "$out" >"$out.log" 2>&1 || { tail -50 "$out.log"; exit 1; }
deb="$(ls "$out"/ostrel-eq_*.deb)"
echo "$deb: $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends

lintian --info --display-info --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "lintian failed"; exit 1; }

contents="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
missing=0
for f in /usr/lib/clap/ostrel-eq.clap /usr/lib/lv2/ostrel-eq.lv2/manifest.ttl /usr/lib/lv2/ostrel-eq.lv2/ostrel-eq.ttl \
         /usr/lib/lv2/ostrel-eq.lv2/ostrel-eq.so /usr/lib/lv2/ostrel-eq.lv2/ostrel-eq-ui.so /usr/bin/ostrel-eq \
         /usr/share/man/man1/ostrel-eq.1.gz /usr/share/doc/ostrel-eq/README.md.gz /usr/share/doc/ostrel-eq/copyright; do
    echo "$contents" | grep -q -x -F "$f" || { echo "the package has no $f"; missing=1; }
done
exit $missing
