#!/usr/bin/env bash
# Builds Ostrel EQ and installs it for the current user:
#   the CLAP plug-in to ~/.clap/ostrel-eq.clap, the LV2 bundle to ~/.lv2/ostrel-eq.lv2,
#   the command-line tool to ~/.local/bin/ostrel-eq.
# It ends by rendering a short generated demo signal through the installed plug-in.
# Options: --prefix DIR (where bin/ostrel-eq goes, default ~/.local)
#          --clap-dir DIR (where ostrel-eq.clap goes, default ~/.clap)
#          --lv2-dir DIR (where the bundle ostrel-eq.lv2 goes, default ~/.lv2)
#          --demo-dir DIR (where the demo files go, default ~/.local/share/ostrel-eq/demo)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

prefix="$HOME/.local"
clapdir="$HOME/.clap"
lv2dir="$HOME/.lv2"
demodir="${XDG_DATA_HOME:-$HOME/.local/share}/ostrel-eq/demo"
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix="$2"; shift 2 ;;
        --clap-dir) clapdir="$2"; shift 2 ;;
        --lv2-dir) lv2dir="$2"; shift 2 ;;
        --demo-dir) demodir="$2"; shift 2 ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) echo "install.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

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
