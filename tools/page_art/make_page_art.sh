#!/usr/bin/env bash
# Regenerates the page's pictures and fonts in ui/ (their outputs are committed; nothing runs at
# build time): the three section emblems and the favicon, drawn from emblem.svg.in by headless
# Chromium (the emblems at 60 px: the page shows them at 20 px, so a screen of three times the
# pixel density still has a pixel of the picture for each of its own), and the Inter font's woff2
# files with their licence from the @fontsource/inter package.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
ui="$here/../../ui"
bash "$here/../../scripts/install-deps.sh" art
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# render NAME SIZE BASE LIGHT DARK: one emblem as a transparent PNG of SIZE × SIZE pixels.
render() {
    local name="$1" size="$2"
    sed -e "s/@BASE@/$3/g" -e "s/@LIGHT@/$4/g" -e "s/@DARK@/$5/g" "$here/emblem.svg.in" >"$work/emblem.svg"
    printf '<!doctype html><body style="margin:0"><img src="emblem.svg" style="display:block;width:%spx;height:%spx">' \
        "$size" "$size" >"$work/emblem.html"
    chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
        --default-background-color=00000000 --window-size="$size,$size" \
        --screenshot="$work/shot.png" "file://$work/emblem.html" 2>/dev/null
    mv "$work/shot.png" "$work/$name"
}

render "ZTL Icon.png" 60 "#007bff" "#4da3ff" "#0056b3"
render "Crewfarm Server Icon.png" 60 "#d32328" "#ef5a5e" "#8f1519"
render "Crewfarm Client Icon.png" 60 "#fd7e14" "#ffa552" "#b35405"
render "favicon.png" 128 "#8a8a8a" "#b8b8b8" "#505050"

for name in "ZTL Icon.png" "Crewfarm Server Icon.png" "Crewfarm Client Icon.png"; do
    convert "$work/$name" -define png:color-type=6 -define png:bit-depth=8 "$ui/$name"
done
convert "$work/favicon.png" -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 "$ui/favicon.png"

# Inter (SIL Open Font License 1.1, which allows bundling it with the program), Latin and Latin
# Extended subsets in the three weights the styles use.
(cd "$work" && npm pack --silent @fontsource/inter@5.3.1 >/dev/null && tar xzf fontsource-inter-5.3.1.tgz)
mkdir -p "$ui/fonts"
for weight in 400 500 600; do
    for subset in latin latin-ext; do
        cp "$work/package/files/inter-$subset-$weight-normal.woff2" "$ui/fonts/"
    done
done
cp "$work/package/LICENSE" "$ui/fonts/LICENSE.txt"
