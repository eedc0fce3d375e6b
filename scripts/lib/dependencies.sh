# Cross-builds the third-party libraries from Debian's source packages, once per recipe, into the user's cache.
# Sourced, not run.

source_packages=(libpng1.6 libjpeg-turbo tiff libwebp curl tinyxml2 tidy-html5 zlib 7zip boost1.81 lame unzip bzip2)

# Prints "version list" for each source that offers the package, newest first.
offers_of() {
    local list
    for list in "$cache"/apt/source-*.list; do
        private_apt apt-cache "$list" showsrc --only-source "$1" | sed -n "s|^Version: \(.*\)|\1 $list|p"
    done | sort -rV
}

# A mirror can list a version whose files it lacks, so every offer is tried.
download_source() {
    local package=$1 folder=$cache/downloads/$1 version list
    while read -r version list; do
        rm -rf "$folder.partial"
        mkdir -p "$folder.partial"
        if (cd "$folder.partial" && private_apt apt-get "$list" source --only-source -d "$package=$version" </dev/null); then
            mv "$folder.partial" "$folder"
            return
        fi
    done < <(offers_of "$package")
    return 1
}

download_sources() {
    local log=$1 package missing=()
    for package in "${source_packages[@]}"; do
        [[ -d $cache/downloads/$package ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    say "Downloading sources: ${missing[*]}"
    mkdir -p "$cache/apt"
    rm -f "$cache"/apt/*.list
    debian_source_lines >"$cache/apt/all.list"
    split -l 1 --additional-suffix=.list "$cache/apt/all.list" "$cache/apt/source-"
    logged "$log" private_apt apt-get "$cache/apt/all.list" update
    for package in "${missing[@]}"; do
        logged "$log" download_source "$package"
    done
}

unpack_source() {
    local package=$1 target=$2/$1 downloads=$cache/downloads/$1
    mkdir -p "$2"
    case $package in
    # Debian's patched UnZip, with what its DLL build needs beyond Debian's patches.
    unzip)
        dpkg-source --no-check --no-copy -x "$downloads"/*.dsc "$target" &&
            patch -d "$target" -p1 <"$root/cmake/dependencies/unzip-windll.patch"
        ;;
    # Of Boost's 70,000 files only the headers and one library are needed.
    boost*)
        mkdir "$target" && tar -xf "$downloads"/*.orig.tar.* -C "$target" --strip-components=1 \
            --wildcards '*/libs/*/include/*' '*/libs/filesystem/src/*'
        ;;
    *) dpkg-source --no-check --no-copy -x "$downloads"/*.dsc "$target" ;;
    esac
}

build_dependencies() {
    local prefix=$1 work=$cache/work package
    rm -rf "$work"
    mkdir -p "$work"
    download_sources "$work/log"

    say "Cross-building the dependencies (once; this takes a few minutes)"
    for package in "${source_packages[@]}"; do
        logged "$work/log" unpack_source "$package" "$work/src"
    done
    logged "$work/log" cmake -S "$root/cmake/dependencies" -B "$work/build" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSOURCES="$work/src"
    logged "$work/log" cmake --build "$work/build" --target install -- -k 0
    rm -rf "$work"
}

# Sets `dependencies` to the folder that holds their bin, include and lib.
ensure_dependencies() {
    local recipe
    recipe=$(cat "$root/scripts/lib/dependencies.sh" "$toolchain" "$root"/cmake/dependencies/* | sha256sum)
    dependencies=$cache/dependencies-${recipe:0:12}
    make_once "$dependencies" build_dependencies
}
