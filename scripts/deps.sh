# Sourced by install.sh and test.sh: installs the Debian packages named in
# "$@" that are missing, with apt-get (as root, or through sudo).
oeq_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: these packages are missing and I am not root (and there is no sudo): ${missing[*]}" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the plug-in and the CLI needs.
# debian/control's Build-Depends mirror this list (a test in tests/debian compares them).
OEQ_BUILD_PACKAGES=(g++ make cmake pkg-config libsndfile1-dev libkissfft-dev libcairo2-dev libx11-dev libstb-dev fonts-dejavu-core lv2-dev libnlopt-dev libebur128-dev scdoc)
# What building the Debian package (./install.sh --deb) needs on top: dpkg-buildpackage
# refuses to start without build-essential.
OEQ_DEB_PACKAGES=(build-essential debhelper)
# What the test suite needs on top.
OEQ_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev binutils locales xvfb libxtst-dev lilv-utils sordi jalv jackd2 ardour sox man-db)
# What the package checks need (OEQ_CHECK_PACKAGE=1 ./test.sh, scripts/check-package.sh):
# lintian over the built package, and a pristine Debian root to install it into.
OEQ_PACKAGE_CHECK_PACKAGES=("${OEQ_DEB_PACKAGES[@]}" lintian debootstrap)
# The fuzz targets need clang and its libFuzzer runtime.
OEQ_SANITIZER_PACKAGES=(clang libclang-rt-14-dev)
