# The checkout's Wine prefix, with its display and sound device. Sourced, not run.
#
# Scripts that run at the same time share these services: the first starts them and the last stops them.

source "$root/scripts/lib/emulator.sh"

export WINEPREFIX=$build/wine/prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
# Without the entry for the debugger a crash would wait in it for ever.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
export WINEPATH="Z:${build//\//\\}\\dist\\bin"
# Gives code page 1252 inside Wine, and UTF-8 file names outside.
export LC_ALL=C.UTF-8

wine_state=$build/wine

# Runs a command without the locks, which would otherwise stay held for as long as it lives.
unlocked() { "$@" 7>&- 8>&-; }

start_service() {
    setsid "$@" </dev/null >>"$wine_state/log" 2>&1 7>&- 8>&- &
    echo $! >>"$wine_state/pids"
    disown
}

remember() {
    export "$1=$2"
    printf 'export %s=%q\n' "$1" "$2" >>"$wine_state/environment"
}

start_display() {
    start_service Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$wine_state/display"
    wait_for "the display" test -s "$wine_state/display"
    remember DISPLAY ":$(<"$wine_state/display")"
    remember QUILLEX_PRIVATE_DISPLAY 1
}

# A null sink keeps real time, and its monitor (quillex.monitor) records what was played.
start_sound() {
    # A socket's path is too short for one below the checkout.
    remember QUILLEX_SOUND_FOLDER "$(mktemp -d /tmp/quillex-sound.XXXXXX)"
    remember PULSE_SERVER "unix:$QUILLEX_SOUND_FOLDER/socket"
    start_service env HOME="$QUILLEX_SOUND_FOLDER" XDG_RUNTIME_DIR="$QUILLEX_SOUND_FOLDER" \
        pulseaudio -n --exit-idle-time=-1 --disable-shm --use-pid-file=no \
        -L "module-null-sink sink_name=quillex rate=44100 norewinds=1" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$QUILLEX_SOUND_FOLDER/socket"
    wait_for "the sound device" pactl info
}

# The private display has no window manager, and Wine would wait 2 s for one whenever it hides a window.
choose_window_management() {
    local managed=Y
    [[ -z ${QUILLEX_PRIVATE_DISPLAY:-} ]] || managed=N
    ! grep -qsx "$managed" "$WINEPREFIX/managed" || return 0
    logged "$wine_state/log" unlocked wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f
    echo "$managed" >"$WINEPREFIX/managed"
}

start_wine() {
    if [[ ! -e $WINEPREFIX/complete ]]; then
        say "Creating the Wine prefix"
        rm -rf "$WINEPREFIX"
        logged "$wine_state/log" unlocked wine wineboot --init
        wineserver --wait
        touch "$WINEPREFIX/complete"
    fi
    # Wine does not find its own fonts where Debian keeps them; caption buttons and menu marks need one of them.
    ln -sf /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    logged "$wine_state/log" unlocked wineserver --persistent
    # Wine's own processes inherit the output of whoever starts them first, and would keep a caller's pipe open.
    # So they start here, and an idle program keeps the desktop from closing between two others.
    choose_window_management
    start_service sh -c 'sleep infinity | wine cmd'
    logged "$wine_state/log" unlocked wine rundll32
}

start_services() {
    local mode=$1
    rm -f "$wine_state"/{pids,environment,display,log}
    remember QUILLEX_WINE_MODE "$mode"
    if [[ $mode == private || -z ${DISPLAY:-} ]]; then start_display; fi
    if [[ $mode == private ]] || ! pactl info >/dev/null 2>&1; then start_sound; fi
    start_wine
}

stop_services() {
    [[ -e $wine_state/environment ]] || return 0
    wineserver --kill 2>/dev/null && wineserver --wait || true
    local pid
    for pid in $(cat "$wine_state/pids" 2>/dev/null); do
        # After a hard stop the number may have passed to somebody else's process.
        if grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then kill -- "-$pid" || true; fi
    done
    (unset QUILLEX_SOUND_FOLDER && source "$wine_state/environment" && rm -rf "${QUILLEX_SOUND_FOLDER:-}") || true
    rm -f "$wine_state"/{pids,environment}
}

leave_wine() {
    flock 8
    flock -u 7
    if flock -n 7; then stop_services; fi
}

# enter_wine private|any: makes `wine` usable until the script ends.
# "any" uses the user's display and sound device where there are some.
enter_wine() {
    local mode=$1
    install_packages
    emulate_if_needed
    mkdir -p "$wine_state"
    # Every user holds a shared lock on 7; 8 guards coming and going.
    exec 7>"$wine_state/users" 8>"$wine_state/gate"
    flock 8
    trap leave_wine EXIT
    if flock -n 7; then
        stop_services
        start_services "$mode"
    fi
    flock -s 7
    flock -u 8
    source "$wine_state/environment"
    [[ $mode == any || $QUILLEX_WINE_MODE == private ]] || die "another program is using this checkout's Wine prefix"
}
