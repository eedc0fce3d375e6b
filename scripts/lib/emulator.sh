# Some virtual machines run no 32-bit code at all. There, the same 32-bit Wine runs under QEMU's user-mode emulator:
# several times slower, otherwise alike. Nothing of this touches the machine's configuration. Sourced, not run.

source "$root/scripts/lib/packages.sh"

wine_loader=/usr/lib/wine/wine

# Debian 12's own QEMU ignores MAP_FIXED_NOREPLACE, without which Wine cannot lay out its memory.
fetch_qemu() {
    local folder=$1 list=$cache/apt/backports.list
    mkdir -p "$cache/apt"
    debian_source_lines | awk '$3 !~ /-/ { print "deb [arch=amd64]", $2, $3 "-backports", $4 }' >"$list"
    private_apt apt-get "$list" update
    (cd "$folder" && private_apt apt-get "$list" download qemu-user)
    dpkg-deb --fsys-tarfile "$folder"/qemu-user_*.deb | tar -x -C "$folder" --strip-components=2 ./usr/bin/qemu-i386
    rm "$folder"/qemu-user_*.deb
}

# Wine starts each process through the "wine" beside its own executable, and finds its files from there. So a copy of
# the loader gets a tree of the same shape, in which "wine" is a script.
make_emulator() {
    local folder=$1
    say "This machine runs no 32-bit programs; fetching an emulator for Wine"
    mkdir -p "$folder/lib/wine"
    logged "$folder/log" fetch_qemu "$folder"
    ln -s /usr/share "$folder/share"
    ln -s /usr/lib/i386-linux-gnu "$folder/lib/"
    ln -s /usr/lib/wine/wineserver "$folder/lib/wine/"
    cp "$wine_loader" "$folder/lib/wine/loader"
    cat >"$folder/lib/wine/wine" <<'SCRIPT'
#!/bin/sh
export WINELOADERNOEXEC=1
exec "${0%/*}/../../bin/qemu-i386" -0 "$0" "${0%/*}/loader" "$@"
SCRIPT
    chmod +x "$folder/lib/wine/wine"
}

emulate_if_needed() {
    "$wine_loader" --version >/dev/null 2>&1 && return
    # For its server, which then runs at full speed.
    install_packages wine64
    local recipe
    recipe=$(cat "$root/scripts/lib/emulator.sh" "$wine_loader" | sha256sum)
    make_once "$cache/emulator-${recipe:0:12}" make_emulator
    export PATH=$cache/emulator-${recipe:0:12}/lib/wine:$PATH QUILLEX_EMULATED=1
}
