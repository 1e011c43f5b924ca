# shellcheck shell=bash
# A private accessibility desktop for one test: Xvfb (tools/xvfb_session.sh),
# and, inside the D-Bus session the caller runs under (dbus-run-session), a
# home, a runtime folder and a speech-dispatcher of its own that speaks into
# libao's null device. Sourced by the screen reader tests; the caller's trap
# runs A11ySessionCleanup.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../tools/xvfb_session.sh
source "$root/tools/xvfb_session.sh"

speechdPid=""

# Qt's widgets appear on the accessibility bus without a desktop that asks
# for them.
StartA11ySession() {
    [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || Fail "run me under dbus-run-session"
    StartXvfb
    export HOME="$sessionDir/home" XDG_RUNTIME_DIR="$sessionDir/run"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    PrivateA11yBus
}

# The accessibility bus is started by the session bus on first demand, with
# the session bus's own environment: without this, its socket would be the
# user's ~/.cache/at-spi/bus, one path for every session of the user on the
# machine. A session started later takes that path over, and a reader and a
# player that look the bus up after it meet on the other session's bus: the
# reader hears nothing.
PrivateA11yBus() {
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; then
        Fail "the accessibility bus was started before the session's own folders were set"
    fi
    dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME ||
        Fail "could not give the session bus the session's folders"
    local reply address
    reply="$(timeout 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>&1)" || Fail "the accessibility bus did not start: $reply"
    address="$(sed -n 's/^ *string "\(.*\)"$/\1/p' <<<"$reply")"
    [[ "$address" == *"path=$XDG_RUNTIME_DIR/"* ]] ||
        Fail "the accessibility bus is not the session's own: $address"
    echo "accessibility bus: $address" >"$sessionDir/a11y-bus"
}

# speech-dispatcher on a socket of this session, its audio thrown away; with
# "logging everything" its log ($sessionDir/speech-dispatcher.log) holds each
# text it is given, the settings it hands its output module and the module's
# news (began, ended, stopped).
StartSpeechDispatcher() {
    command -v speech-dispatcher >/dev/null || Fail "speech-dispatcher is missing"
    echo "default_driver=null" >"$HOME/.libao"
    cp -r /etc/speech-dispatcher "$sessionDir/speechd"
    echo 'AudioOutputMethod "libao"' >>"$sessionDir/speechd/speechd.conf"
    if [[ "${1:-}" == "logging everything" ]]; then
        echo 'LogLevel 5' >>"$sessionDir/speechd/speechd.conf"
    fi
    local socket="$XDG_RUNTIME_DIR/speechd.sock"
    export SPEECHD_ADDRESS="unix_socket:$socket"
    speech-dispatcher -s -t 0 -C "$sessionDir/speechd" -S "$socket" -P "$sessionDir/speechd.pid" \
        -L "$sessionDir" >"$sessionDir/speechd.out" 2>&1 &
    speechdPid=$!
    # A loaded machine takes seconds.
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        [[ -S "$socket" ]] && return 0
        kill -0 "$speechdPid" 2>/dev/null || break
        sleep 0.1
    done
    Fail "speech-dispatcher did not start: $(tail -n 3 "$sessionDir/speechd.out")"
}

A11ySessionCleanup() {
    if [[ -n "$speechdPid" ]]; then
        # Its output modules end with it.
        kill "$speechdPid" 2>/dev/null || true
        wait "$speechdPid" 2>/dev/null || true
    fi
    SessionCleanup
}
