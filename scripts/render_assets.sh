#!/usr/bin/env bash
# Renders the interface images in assets/ from their vector sources in assets/src/.
#
# Developer tool only: the build never runs it, the rendered PNGs and Icon.ico are committed.
# Needs (Debian packages, not build dependencies):
#   librsvg2-bin  - rsvg-convert, turns each SVG into a PNG
#   python3-pil   - Pillow, packs the icon frames into Icon.ico
#   apt-get install -y librsvg2-bin python3-pil
#
# Output:
#   assets/<icon>.png   256x256 for the interface icons: the app scales them down, and the
#                       largest (74 px) stays sharp at a device pixel ratio of 2
#   assets/logo.png     512x512 brand mark
#   assets/Icon.png     256x256 application icon, the brand mark
#   assets/Icon.ico     16, 24, 32, 48, 64, 128 and 256 px frames; the three smallest come from
#                       src/icon_small.svg because the full mark turns to noise below 48 px
#   packaging/linux/icons/<size>.png
#                       the desktop icon theme sizes 16 to 128 px (the same small-size rule); the
#                       theme's 256 and 512 px icons are Icon.png and logo.png, its scalable one
#                       src/logo.svg
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/assets/src"
out="$root/assets"

if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render_assets: rsvg-convert not found (apt-get install -y librsvg2-bin)" >&2
  exit 1
fi

# A python3 earlier on PATH (a virtualenv, pyenv) may lack Pillow while the system one has it.
python=""
for candidate in ${PYTHON:-} python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import PIL" 2>/dev/null; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "render_assets: no python3 with Pillow found (apt-get install -y python3-pil)" >&2
  exit 1
fi

render() {
  local svg="$1" size="$2" png="$3"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --format png \
    --output "$png" "$svg"
}

icons=(game numbers star generate match export results chart score)
for name in "${icons[@]}"; do
  render "$src/$name.svg" 256 "$out/$name.png"
done
render "$src/logo.svg" 512 "$out/logo.png"
render "$src/logo.svg" 256 "$out/Icon.png"

themed="$root/packaging/linux/icons"
mkdir -p "$themed"
for size in 16 22 24 32; do
  render "$src/icon_small.svg" "$size" "$themed/$size.png"
done
for size in 48 64 128; do
  render "$src/logo.svg" "$size" "$themed/$size.png"
done

frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
for size in 16 24 32; do
  render "$src/icon_small.svg" "$size" "$frames/$size.png"
done
for size in 48 64 128 256; do
  render "$src/logo.svg" "$size" "$frames/$size.png"
done

"$python" - "$frames" "$out" <<'PY'
import sys
from pathlib import Path

from PIL import Image

frames, out = Path(sys.argv[1]), Path(sys.argv[2])
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [Image.open(frames / f"{s}.png").convert("RGBA") for s in sizes]
# Pillow writes each supplied image at its own size instead of resampling the largest one.
images[-1].save(out / "Icon.ico", format="ICO", sizes=[(s, s) for s in sizes],
                append_images=images[:-1])

for png in sorted(out.glob("*.png")):
    with Image.open(png) as im:
        if im.mode != "RGBA":
            raise SystemExit(f"render_assets: {png.name} is {im.mode}, expected RGBA")
PY

echo "render_assets: wrote ${#icons[@]} icons, logo.png, Icon.png and Icon.ico to $out"
