#!/usr/bin/python3
"""Draws the program's icons: a light hexagonal emblem on a near-black square with a small red
gear in the lower-right corner. Writes the bundle icons and the program icon next to this script.

Run with Debian's python3: /usr/bin/python3 icons/make_icons.py (it installs python3-pil first).
"""
import io
import math
import struct
import subprocess
from pathlib import Path

# Debian's python3-pil, with the other art tools, before PIL is imported.
subprocess.run(["bash", str(Path(__file__).resolve().parent.parent / "scripts/install-deps.sh"), "art"],
               check=True)
from PIL import Image, ImageDraw  # noqa: E402

MASTER = 1024  # drawn once at this size, then scaled down
BACKGROUND = (18, 18, 20, 255)
EMBLEM = (232, 234, 240, 255)
GEAR = (214, 48, 39, 255)

# The program icon's images, in the order the icon group holds them.
ICO_SIZES = [32, 16, 24, 48, 64, 256]


def hexagon(cx, cy, radius):
    """Corners of a hexagon with a corner at the top."""
    return [(cx + radius * math.sin(math.pi / 3 * i), cy - radius * math.cos(math.pi / 3 * i))
            for i in range(6)]


def gear(cx, cy, outer, inner, teeth):
    """Outline of a gear: each tooth a flat-topped trapezoid between two valleys."""
    points = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        for angle, radius in ((a - 0.30 * step, inner), (a - 0.17 * step, outer),
                              (a + 0.17 * step, outer), (a + 0.30 * step, inner)):
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def master():
    image = Image.new("RGBA", (MASTER, MASTER), BACKGROUND)
    draw = ImageDraw.Draw(image)
    c = MASTER / 2
    # The emblem: a hexagonal ring around a hexagonal core, a little above and left of centre
    # to leave the corner to the gear.
    ex, ey = c - 40, c - 40
    draw.polygon(hexagon(ex, ey, 360), fill=EMBLEM)
    draw.polygon(hexagon(ex, ey, 282), fill=BACKGROUND)
    draw.polygon(hexagon(ex, ey, 150), fill=EMBLEM)
    # The gear, set off from the emblem by a margin of background.
    gx, gy = 770, 770
    draw.polygon(gear(gx, gy, 232, 196, 8), fill=BACKGROUND)
    draw.polygon(gear(gx, gy, 196, 160, 8), fill=GEAR)
    draw.ellipse((gx - 64, gy - 64, gx + 64, gy + 64), fill=BACKGROUND)
    return image


def scaled(image, size):
    return image.resize((size, size), Image.LANCZOS)


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


def write_ico(path, image):
    """An icon file whose images are PNG streams, in ICO_SIZES order."""
    images = [png_bytes(scaled(image, size)) for size in ICO_SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, data in zip(ICO_SIZES, images):
        side = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(header + directory + b"".join(images))


def main():
    here = Path(__file__).resolve().parent
    image = master()
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        (here / name).write_bytes(png_bytes(scaled(image, size)))
    image.save(here / "icon.icns", format="ICNS")
    write_ico(here / "icon.ico", image)


if __name__ == "__main__":
    main()
