#!/usr/bin/env bash
# The zip as a user gets it: unpacked into a fresh Wine prefix, with no
# WINEPATH to find DLLs elsewhere. The tool checks the sample scheme; the
# window (Qt's windows platform, on an Xvfb display of its own) starts with
# the sample loaded, takes a colour typed into the direct-input box, and saves
# it: the file then differs from the sample in that one value only. Saving as
# scheme.txt and as plain in Windows' dialog writes scheme.txt and plain.ini;
# after the colour dialog too, nothing of Qt's is in the registry.
#
#   zip_smoke.sh ZIP WORKDIR [SCREENSHOT.png]
set -euo pipefail
zip=$(realpath "$1") work=$(realpath -m "$2") shot=${3:+$(realpath -m "$3")}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work"
folder=$(echo "$work"/Tinctora-*-win64)
version=${folder##*/Tinctora-}
version=${version%-win64}
xvfb_pid=
cleanup() {
  WINEPREFIX=$work/prefix TMPDIR=$work/tmp wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The display first: Wine's desktop process, started with the prefix, keeps
# the display it was started with.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPATH
# Wine's own files (the server's socket folder, the desktop folders that
# wineboot makes) go to the work folder, not the user's home or /tmp.
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$TMPDIR"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
wineboot -i >/dev/null 2>&1
wineserver -w
# Japanese needs a CJK font in the prefix.
cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

cd "$folder"
[ "$(wine tinctora-cli.exe --version | tr -d '\r')" = "Tinctora Version $version" ] || fail "tinctora-cli.exe --version"
wine tinctora-cli.exe check color.ini | grep -q 'color.ini: OK$' || fail "tinctora-cli.exe check color.ini"
# As a user types it in cmd.exe, which expands no wildcard: the tool does.
[ "$(wine cmd /c 'tinctora-cli.exe check *.ini' | tr -d '\r' | sed 's/.*\\//')" = "color.ini: OK" ] ||
  fail "tinctora-cli.exe check *.ini in cmd.exe"

# The sample's first item line with the digits typed below (blue 0, green F, red 0).
expected=$work/expected.ini
sed -E '0,/^RES_BG = 0x[0-9A-Fa-f]{4}\r$/s//RES_BG = 0xF0F0\r/' color.ini >"$expected"
cmp -s color.ini "$expected" && fail "the sample has no RES_BG line to change"


wine TINCTO.exe >"$work/TINCTO.log" 2>&1 &
disown  # ended with the prefix's wineserver at the end
# The caption names the document: the sample was loaded at start-up. The
# first start in a prefix also builds Wine's font cache, which takes a while.
window=$(timeout "${TINCTORA_SMOKE_TIMEOUT:-300}" xdotool search --sync --name 'color.ini - Tinctora Version' | head -n 1) ||
  fail "no window with the sample loaded; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
xdotool windowfocus --sync "$window"
# From the first button (開く) to the direct-input one, then press it.
xdotool key Tab Tab Tab Tab space
timeout 60 xdotool search --sync --name '^色を直接入力して変更' >/dev/null || fail "no direct-input box"
xdotool type --delay 50 0F0
xdotool key Return
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
# The save's confirmation has the application title.
timeout 60 xdotool search --sync --name '^Tinctora$' >/dev/null || fail "no box after the save"
if [ -n "$shot" ]; then
  import -window root -crop "$(xdotool getwindowgeometry --shell "$window" |
    awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{print w "x" h "+" x "+" y}')" +repage "$shot"
fi
xdotool key Return
cmp color.ini "$expected" || fail "the saved color.ini is not the sample with RES_BG = 0xF0F0"

# Save as, in Windows' own dialog: ".ini" is added to a name without a dot
# only, never to one that has an extension of its own.
save_as() {
  xdotool windowfocus --sync "$window"
  xdotool key alt+a
  timeout 60 xdotool search --sync --name '^color.iniに名前を付けて保存 - Tinctora' >/dev/null || fail "no save dialog"
  xdotool key End shift+Home
  xdotool type --delay 50 "$1"
  xdotool key Return
  timeout 60 xdotool search --sync --name '^Tinctora$' >/dev/null || fail "no box after saving as $1"
  xdotool key Return
}
save_as scheme.txt
[ -f scheme.txt ] || fail "save as scheme.txt wrote no scheme.txt"
[ ! -e scheme.txt.ini ] || fail "save as scheme.txt wrote scheme.txt.ini"
cmp scheme.txt "$expected" || fail "scheme.txt is not the saved scheme"
save_as plain
[ -f plain.ini ] || fail "save as plain wrote no plain.ini"
# The colour dialog, closed without a choice.
xdotool windowfocus --sync "$window"
xdotool key alt+c
colour=$(timeout 60 xdotool search --sync --onlyvisible --name '^(Color|色の設定)$' | head -n 1) || fail "no colour dialog"
xdotool windowfocus --sync "$colour" key Escape
# The portable program leaves the registry of Qt's programs as it was.
if wine reg query 'HKCU\Software\QtProject' >"$work/reg.txt" 2>&1; then
  fail "the program wrote HKCU\Software\QtProject: $(tr -d '\r' <"$work/reg.txt" | tr '\n' '|')"
fi
echo "1 passed, 0 failed: the zip starts, loads the sample, changes a colour, saves, saves as and leaves the registry alone"
