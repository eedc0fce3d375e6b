# The Debian packages of the project. Sourced, not run.

packages=(
    # Building
    g++-mingw-w64-i686-posix cmake ninja-build ccache nasm dpkg-dev
    libz-mingw-w64-dev bmagic googletest clang
    # Running
    wine wine32:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 libasound2-plugins:i386
    pulseaudio pulseaudio-utils xvfb xauth fonts-liberation fonts-wine
    # Independent tools that make and check test data
    ffmpeg lame imagemagick zip p7zip-full openssl python3
    # Servers and the client that the download benchmark and tests measure against
    nodejs curl
)

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Installs those of the project's packages, and of the arguments, that are missing.
install_packages() {
    local package missing=()
    for package in "${packages[@]}" "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    say "Installing Debian packages: ${missing[*]}"
    as_root dpkg --add-architecture i386
    # An unreachable source of somebody else's need not stop us; the install below tells.
    as_root apt-get update -qq >&2 || true
    mkdir -p "$build"
    logged "$build/packages.log" as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# Prints the machine's own Debian sources as deb-src lines.
debian_source_lines() {
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
        awk -v codename="$(. /etc/os-release && echo "$VERSION_CODENAME")" \
            '$3 == "main" && ($2 ~ "^(" codename "|stable|oldstable)(-security|-updates)?$") { print "deb-src", $0 }' |
        sort -u
}

# private_apt TOOL LIST ARGUMENTS...: runs an apt tool on a state of our own, so the machine's stays as it is.
private_apt() {
    local tool=$1 list=$2 state=$cache/apt
    shift 2
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
    "$tool" -o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$state/lists" \
        -o Dir::Cache="$state/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}
