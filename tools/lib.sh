# Shared by tools/run and tools/test: progress lines and the package install step.
stage() { printf '== %s\n' "$*"; }

# The last line runs the desktop check (tests/desktop): an X server, a window manager, input
# as a user gives it, window properties, the clipboard and screenshots.
ZX_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libgtest-dev libgmock-dev
libbenchmark-dev qt6-translations-l10n clang-format fonts-liberation fonts-wqy-microhei iproute2 util-linux locales
python3 xvfb openbox xdotool x11-utils xclip imagemagick"

# The fuzz build (tools/fuzz): clang and its sanitizer and libFuzzer runtimes.
ZX_FUZZ_PACKAGES="clang libclang-rt-14-dev"

# install_packages [package...]: installs those missing of the given packages, by default
# the build and test packages.
install_packages() {
    local wanted="${*:-$ZX_PACKAGES}"
    local missing=()
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        stage "packages: all present"
        return
    fi
    stage "packages: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
