# Shared by tools/run and tools/test: progress lines and the package install step.
stage() { printf '== %s\n' "$*"; }

ZX_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libgtest-dev libgmock-dev
libbenchmark-dev qt6-translations-l10n clang-format fonts-liberation fonts-wqy-microhei iproute2 util-linux locales"

install_packages() {
    local missing=()
    for p in $ZX_PACKAGES; do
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
