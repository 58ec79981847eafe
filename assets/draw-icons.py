#!/usr/bin/python3
"""Draws Varnok's menu icons (a white pointer on a blue rounded square) in the sizes a
menu uses. Run from the project's root with Debian's Python (python3-pil); the PNGs are
kept in assets/ so that building needs no image tools."""
from PIL import Image, ImageDraw

BLUE = (37, 99, 235, 255)
OUTLINE = (15, 23, 42, 255)
# The design on a 64-unit grid.
SQUARE = (4, 4, 60, 60)
RADIUS = 9
POINTER = [(22, 13), (22, 48), (29.5, 41.5), (36, 55), (42.5, 52), (36, 38.5), (48.5, 38.5)]


def draw(size: int) -> Image.Image:
    scale = size * 8 / 64  # drawn eight times larger, then reduced: smooth edges
    big = Image.new("RGBA", (size * 8, size * 8), (0, 0, 0, 0))
    pen = ImageDraw.Draw(big)
    pen.rounded_rectangle([v * scale for v in SQUARE], radius=RADIUS * scale, fill=BLUE)
    points = [(x * scale, y * scale) for x, y in POINTER]
    pen.polygon(points, fill=(255, 255, 255, 255))
    pen.line(points + points[:1], fill=OUTLINE, width=max(1, round(1.2 * scale)), joint="curve")
    return big.resize((size, size), Image.LANCZOS)


if __name__ == "__main__":
    for size in (48, 64, 128, 256):
        draw(size).save(f"assets/varnok-{size}.png", optimize=True)
