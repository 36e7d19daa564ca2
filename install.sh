#!/usr/bin/env bash
# Builds Ostrel EQ and installs it for the current user:
#   the CLAP plug-in to ~/.clap/ostrel-eq.clap, the LV2 bundle to ~/.lv2/ostrel-eq.lv2,
#   the command-line tool to ~/.local/bin/ostrel-eq.
# It ends by rendering a short generated demo signal through the installed plug-in.
# Options: --prefix DIR (where bin/ostrel-eq goes, default ~/.local)
#          --clap-dir DIR (where ostrel-eq.clap goes, default ~/.clap)
#          --lv2-dir DIR (where the bundle ostrel-eq.lv2 goes, default ~/.lv2)
#          --demo-dir DIR (where the demo files go, default ~/.local/share/ostrel-eq/demo)
#          --deb DIR (instead of all that: build the Debian package ostrel-eq_VERSION_ARCH.deb
#                     into DIR, for `sudo apt install ./ostrel-eq_VERSION_ARCH.deb`)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

prefix="$HOME/.local"
clapdir="$HOME/.clap"
lv2dir="$HOME/.lv2"
demodir="${XDG_DATA_HOME:-$HOME/.local/share}/ostrel-eq/demo"
debdir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix="$2"; shift 2 ;;
        --clap-dir) clapdir="$2"; shift 2 ;;
        --lv2-dir) lv2dir="$2"; shift 2 ;;
        --demo-dir) demodir="$2"; shift 2 ;;
        --deb) debdir="$2"; shift 2 ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) echo "install.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

if [ -n "$debdir" ]; then
    oeq_install_packages "${OEQ_BUILD_PACKAGES[@]}" "${OEQ_DEB_PACKAGES[@]}"
    mkdir -p "$debdir"
    debdir="$(cd "$debdir" && pwd)"
    version="$(dpkg-parsechangelog -S Version)"
    deb="ostrel-eq_${version}_$(dpkg --print-architecture).deb"
    # dpkg-buildpackage writes into the source tree (debian/.debhelper, debian/ostrel-eq,
    # obj-*) and its results next to it, so it works on a copy of the checkout that is
    # thrown away afterwards. Only what git would commit goes in, never the build folders.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/ostrel-eq"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf - | tar -xf - -C "$scratch/ostrel-eq"
    else
        tar --exclude='./build*' --exclude=./out --exclude=./.cache -cf - . | tar -xf - -C "$scratch/ostrel-eq"
    fi
    # One .deb: no separate debug-symbol package.
    (cd "$scratch/ostrel-eq" &&
        DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noddebs" \
        dpkg-buildpackage -b -us -uc -j"$(nproc)")
    mv "$scratch/$deb" "$debdir/$deb"
    echo
    echo "Built the Debian package:  $debdir/$deb"
    echo "Install it with:"
    echo "  cd $debdir"
    echo "  sudo apt install ./$deb"
    exit 0
fi

oeq_install_packages "${OEQ_BUILD_PACKAGES[@]}"

build=build-install
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOEQ_TESTS=OFF -DOEQ_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DOEQ_CLAP_INSTALL_DIR="$clapdir" -DOEQ_LV2_INSTALL_DIR="$lv2dir" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --install "$build" >/dev/null

echo "Installed the plug-in:        $clapdir/ostrel-eq.clap"
echo "Installed the LV2 bundle:     $lv2dir/ostrel-eq.lv2"
echo "Installed the command line:   $prefix/bin/ostrel-eq"
case ":$PATH:" in *":$prefix/bin:"*) ;; *) echo "(add $prefix/bin to your PATH to call ostrel-eq by name)" ;; esac
echo
"$prefix/bin/ostrel-eq" info --plugin "$clapdir/ostrel-eq.clap"
echo
mkdir -p "$(dirname "$demodir")"
"$prefix/bin/ostrel-eq" demo --plugin "$clapdir/ostrel-eq.clap" --dir "$demodir"
