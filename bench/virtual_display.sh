# Sourced by bench/startup.sh, bench/add_files.sh and docs/screenshot.sh: copies the program with
# its shipped texts into a throw-away program folder ($work, so the build
# tree's settings stay untouched), starts a virtual X display ($DISPLAY) and
# stops both, and the program in $prog_pid, when the script exits.
# Expects $build (the build folder) and takes the screen size as $1.
work=$(mktemp -d)
cp "$build/ZuvoVideoConverter" "$build"/lang.ini "$build"/*about.txt "$work/"
# A per-user data folder of its own, where the downloader already has an
# output folder: otherwise its first start asks for one before the main
# window shows.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME/VevoRurArodOzururirad/Configs" "$work/downloads"
printf '%s\r\n' "$work/downloads" >"$XDG_DATA_HOME/VevoRurArodOzururirad/Configs/EditDestDir"

display=:$((90 + RANDOM % 200))
Xvfb "$display" -screen 0 "${1:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
