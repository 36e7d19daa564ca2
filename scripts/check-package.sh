#!/usr/bin/env bash
# Builds the Debian package and tries it the way a user would, in a pristine Debian 12 root
# made with debootstrap in a temporary folder:
#   - lintian over the .deb (no error, no warning);
#   - apt install ./the.deb, with nothing else installed by hand: the package's own
#     dependencies must be enough for `ostrel-eq info` (which must find the plug-in in
#     /usr/lib/clap by itself), `ostrel-eq demo` and `ostrel-eq render` with a setting;
#   - then Debian's lilv-utils: lv2ls must list every plug-in of /usr/lib/lv2/ostrel-eq.lv2,
#     lv2info must describe each, and lv2apply must run each over a sound file;
#   - apt purge, after which no file or folder of the package may be left.
# Needs root (debootstrap, chroot) and the Debian archive; takes several minutes, so CI runs
# it only when asked: OEQ_CHECK_PACKAGE=1 ./test.sh.
# Options: --deb FILE   check this package instead of building one
#          --keep       leave the root in place for a look (its path is printed)
# Environment: OEQ_DEBIAN_MIRROR (default http://deb.debian.org/debian)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

deb="" keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --deb) deb="$(realpath "$2")"; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) echo "check-package.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "check-package.sh: needs root for debootstrap and chroot" >&2
    exit 1
fi
mirror="${OEQ_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

oeq_install_packages "${OEQ_PACKAGE_CHECK_PACKAGES[@]}"

work="$(mktemp -d)"
root="$work/root"
cleanup() {
    mountpoint -q "$root/proc" && umount "$root/proc"
    if [ "$keep" -eq 1 ]; then echo "The root is kept in $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT
step() { printf '\n---- %s\n' "$*"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }
start=$SECONDS

if [ -z "$deb" ]; then
    step "building the package"
    ./install.sh --deb "$work/deb" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
    deb="$(ls "$work"/deb/ostrel-eq_*.deb)"
fi
echo "package: $deb ($(stat -c %s "$deb") bytes)"

step "lintian"
status=0
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || echo "(no tags)"
[ "$status" -eq 0 ] || { echo "lintian: exit status $status"; exit 1; }

step "a pristine Debian 12 root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -30 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq

step "apt install ./$(basename "$deb")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./tmp/$(basename "$deb")" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
in_root dpkg -L ostrel-eq >"$work/files"
for f in /usr/lib/clap/ostrel-eq.clap /usr/lib/lv2/ostrel-eq.lv2/manifest.ttl /usr/bin/ostrel-eq \
         /usr/share/man/man1/ostrel-eq.1.gz /usr/share/doc/ostrel-eq/copyright /usr/share/doc/ostrel-eq/README.md.gz; do
    grep -q -x "$f" "$work/files" || { echo "the package has no $f"; exit 1; }
done

step "ostrel-eq, with only the package's own dependencies"
info="$(in_root ostrel-eq info)"
echo "$info" | grep -E '^  (id|version|file) '
echo "$info" | grep -q -E '^ *file +/usr/lib/clap/ostrel-eq.clap$' ||
    { echo "ostrel-eq info did not find /usr/lib/clap/ostrel-eq.clap"; exit 1; }
for e in ms lr; do in_root ostrel-eq info --edition "$e" >/dev/null; done
in_root ostrel-eq demo --dir /tmp/demo
in_root ostrel-eq render /tmp/demo/ostrel-eq-demo-dry.wav /tmp/demo/ms.wav --edition ms --align --set "S High: Gain=+2 dB"
in_root ostrel-eq response --set "Mid 2: Gain=+3 dB" >/dev/null

step "the LV2 plug-ins in Debian's LV2 tools"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lilv-utils >"$work/lilv.log" 2>&1 ||
    { cat "$work/lilv.log"; exit 1; }
# Every plug-in the bundle's manifest declares must be listed.
declared="$(awk '/^<[^>]*>$/ {subject = $0; next} subject && /a lv2:Plugin/ {print subject} {subject = ""}' \
    "$root/usr/lib/lv2/ostrel-eq.lv2/manifest.ttl" | tr -d '<>' | sort -u)"
listed="$(in_root lv2ls | sort -u)"
echo "$listed"
[ -n "$declared" ] || { echo "no plug-in URI in the bundle's manifest"; exit 1; }
for uri in $declared; do
    echo "$listed" | grep -q -x -F "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
done
# A mono file of silence for the mono plug-in, written by hand: the root has no sound tools.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
mono_wav() {
    local bytes=9600  # 0.1 s of 16-bit samples at 48 kHz
    printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)\\x01\\x00\\x01\\x00$(le32 48000)$(le32 96000)\\x02\\x00\\x10\\x00data$(le32 $bytes)"
    head -c $bytes /dev/zero
}
mono_wav >"$root/tmp/mono.wav"
for uri in $declared; do
    in_root lv2info "$uri" >"$work/lv2info" || { echo "lv2info $uri failed"; exit 1; }
    grep -q "ostrel-eq.so" "$work/lv2info" || { echo "lv2info $uri names no binary"; cat "$work/lv2info"; exit 1; }
    # Two audio ports, one in and one out: the mono plug-in.
    in=/tmp/demo/ostrel-eq-demo-dry.wav
    [ "$(grep -c 'lv2core#AudioPort' "$work/lv2info" || true)" -le 2 ] && in=/tmp/mono.wav
    in_root lv2apply -i "$in" -o /tmp/out.wav "$uri"
    [ -s "$root/tmp/out.wav" ] || { echo "lv2apply $uri wrote nothing"; exit 1; }
    echo "lv2apply $uri: $(stat -c %s "$root/tmp/out.wav") bytes from $in"
    rm "$root/tmp/out.wav"
done

step "apt purge"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ostrel-eq >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; exit 1; }
left=()
while IFS= read -r f; do
    [ "$f" = "/." ] && continue
    if [ -d "$root$f" ]; then
        # A folder other packages still own (/usr/lib, /usr/share/man/man1) stays, rightly.
        in_root dpkg -S "$f" >/dev/null 2>&1 || left+=("$f/")
    elif [ -e "$root$f" ] || [ -L "$root$f" ]; then
        left+=("$f")
    fi
done <"$work/files"
if [ ${#left[@]} -gt 0 ]; then
    echo "left behind after apt purge: ${left[*]}"
    exit 1
fi
echo "nothing of the package is left"
echo
echo "check-package.sh: passed in $((SECONDS - start)) s"
