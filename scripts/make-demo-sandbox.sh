#!/usr/bin/env bash
# Builds a demo sandbox: a "Program Files" with stand-in installations, an APPDATA tree with
# preferences folders, logs and bug reports, the machine-wide Lumatrace logs' stand-in, a home
# with a Desktop, and stand-ins for the system tools on PATH.
#   make-demo-sandbox.sh ROOT   (ROOT is emptied first)
# Writes ROOT/env.sh, which points ProgramFiles, APPDATA, USERNAME, HOME, XDG_CONFIG_HOME
# (for the Desktop folder) and PATH into the sandbox.
set -euo pipefail
root=${1:?usage: make-demo-sandbox.sh ROOT}
standins="$(cd "$(dirname "$0")/../tests/standins" && pwd)"

rm -rf "$root"
mkdir -p "$root"
root="$(cd "$root" && pwd)"
program_files="$root/Program Files"
appdata="$root/home/AppData/Roaming"
home="$root/home"

install_app() {  # install_app VERSION EXECUTABLE...
    local folder="$program_files/Velmora Zantrel $1"
    shift
    mkdir -p "$folder"
    for exe in "$@"; do
        cp "$standins/zantrel_app" "$folder/$exe"
        chmod +x "$folder/$exe"
    done
}

prefs_folder() {  # prefs_folder NAME: a preferences folder with renderer logs and a bug report
    local folder="$appdata/Velmora/$1"
    mkdir -p "$folder/lumatrace/log/sessions" "$folder/_bugreports"
    printf 'Lumatrace renderer log (%s)\nframe 1 rendered in 0.8 s\n' "$1" >"$folder/lumatrace/log/lumatrace.log"
    printf 'session 1\n' >"$folder/lumatrace/log/sessions/session-1.log"
    printf 'Bug report for %s\nCrash in viewport redraw\n' "$1" >"$folder/_bugreports/_BugReport.txt"
    touch -d '2025-03-21 09:07:59' "$folder/_bugreports/_BugReport.txt"
}

install_app 2024 "Zantrel.exe"
install_app 2025 "Zantrel.exe" "Zantrel Crewfarm Server.exe" "Zantrel Crewfarm Client.exe"
install_app R26 "Zantrel.exe" "Zantrel Crewfarm Client.exe"
mkdir -p "$program_files/Other Vendor"

prefs_folder "Velmora Zantrel 2024_a1b2c3"
prefs_folder "Velmora Zantrel 2025_d4e5f6"
prefs_folder "Velmora Zantrel 2025_d4e5f6_s"
prefs_folder "Velmora Zantrel 2025_d4e5f6_c"
prefs_folder "Velmora Zantrel R26_0f9e8d"

mkdir -p "$home/Desktop" "$home/.config" "$root/bin"
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\n' >"$home/.config/user-dirs.dirs"
for tool in msinfo32 system_profiler; do ln -sf "$standins/$tool" "$root/bin/$tool"; done

cat >"$root/env.sh" <<ENV
export ProgramFiles="$program_files"
export APPDATA="$appdata"
export USERNAME="demo"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export PATH="$root/bin:\$PATH"
ENV
echo "$root"
