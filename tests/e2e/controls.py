#!/usr/bin/python3
"""Finds where the window's controls are drawn in a screenshot of its client area.

Usage: controls.py SCALE1.ppm SCALE2.ppm FACTOR. Both are screenshots of the client area, the
first at scale 1 and the second at the given scale factor. Checks in device pixels that each
framed control's edges stand at the factor times its place in the layout, and that the label's
text is drawn the factor times as large. Exits 0 when all hold, 1 saying what does not.
"""
import sys

# Framed controls as the layout places them: left, top, width, height.
FRAMED = {"ListBox1": (136, 80, 329, 233), "TreeView1": (496, 80, 265, 281), "Button1": (232, 400, 75, 25)}
LABEL = (368, 368, 32, 13)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum value, between blanks and comments
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return width, height, lambda x, y: pixels[3 * (y * width + x):3 * (y * width + x) + 3]


def edges(image, scale, box):
    """The outermost drawn pixels of a framed control, scanning in from the background around it."""
    width, height, pixel = image
    left, top, w, h = (v * scale for v in box)
    background = pixel(left - 3 * scale, top + h // 2)
    mid_y, mid_x = top + h // 2, left + w // 2
    found_left = next(x for x in range(left - 3 * scale, width) if pixel(x, mid_y) != background)
    found_right = next(x for x in range(left + w + 3 * scale, -1, -1) if pixel(x, mid_y) != background)
    found_top = next(y for y in range(top - 3 * scale, height) if pixel(mid_x, y) != background)
    found_bottom = next(y for y in range(top + h + 3 * scale, -1, -1) if pixel(mid_x, y) != background)
    return found_left, found_top, found_right + 1 - found_left, found_bottom + 1 - found_top


def ink_height(image, scale):
    """The height of the label's dark pixels: its text, drawn at the font's size."""
    _, _, pixel = image
    left, top, w, h = (v * scale for v in LABEL)
    rows = [y for y in range(top, top + h + 2 * scale)
            if any(sum(pixel(x, y)) < 3 * 128 for x in range(left, left + w + 4 * scale))]
    return max(rows) - min(rows) + 1 if rows else 0


def main():
    single, scaled, factor = read_ppm(sys.argv[1]), read_ppm(sys.argv[2]), int(sys.argv[3])
    failures = []
    for name, box in FRAMED.items():
        expected = tuple(v * factor for v in box)
        found = edges(scaled, factor, box)
        # A frame line one logical pixel wide is drawn on the first device pixel of that pixel,
        # so the right and bottom edges may end one device pixel short of the control's box.
        short = (0, 0, expected[2] - found[2], expected[3] - found[3])
        if found[:2] != expected[:2] or not all(0 <= d <= factor - 1 for d in short[2:]):
            failures.append(f"{name} drawn at {found}, not {expected}")
    small, large = ink_height(single, 1), ink_height(scaled, factor)
    # Glyphs are hinted at each size, so a pixel either way is still the same font, doubled.
    if small == 0 or abs(large - factor * small) > 1:
        failures.append(f"label text {large} pixels high at scale {factor}, {small} at scale 1")
    if failures:
        raise SystemExit("hidpi: " + "; ".join(failures))
    print(f"hidpi: controls at {factor} times their places and sizes; label text {small} -> {large} pixels")


if __name__ == "__main__":
    main()
