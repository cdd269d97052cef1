#!/usr/bin/env python3
"""Draws the uninstaller's button, close-button and question images (dark style, orange
accent) as PNG files into uninstaller/images/. Pure Python: no imaging library needed."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "uninstaller", "images")
SS = 4  # supersampling per axis


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(sum((list(p) for p in pixels[y * w:(y + 1) * w]), [])) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) floats for a point; averaged over SS x SS samples."""
    out = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha <= 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(int(round(min(255, c / acc[3]))) for c in acc[:3]) + (int(round(alpha * 255)),))
    return out


def rounded_rect_distance(px, py, x0, y0, x1, y1, r):
    """Signed distance from the edge of a rounded rectangle (negative inside)."""
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    inside_core = x0 + r <= px <= x1 - r or y0 + r <= py <= y1 - r
    if inside_core:
        return max(x0 - px, px - x1, y0 - py, py - y1)
    return math.hypot(px - cx, py - cy) - r


BUTTON_STATES = {
    # state: (fill, border)
    "n": ((58, 58, 58), (90, 90, 90)),
    "m": ((72, 72, 72), (255, 153, 0)),
    "c": ((230, 138, 0), (255, 153, 0)),
    "d": ((43, 43, 43), (62, 62, 62)),
}


def button_part(part, state):
    fill, border = BUTTON_STATES[state]
    virtual_w = 12.0  # left cap 0..5, middle 5..7, right cap 7..12
    offset = {"l": 0, "m": 5, "r": 7}[part]
    width = {"l": 5, "m": 2, "r": 5}[part]

    def shade(x, y):
        d = rounded_rect_distance(x + offset, y, 0.0, 0.0, virtual_w, 22.0, 3.0)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -1.0:
            return border + (1.0,)
        # a soft vertical sheen
        k = 1.0 + 0.10 * (1.0 - y / 22.0) - 0.05
        return tuple(min(255, c * k) for c in fill) + (1.0,)

    return width, 22, render(width, 22, shade)


CLOSE_STATES = {
    # state: (cross colour, background disc or None)
    "n": ((161, 161, 161), None),
    "m": ((255, 255, 255), (70, 70, 70)),
    "c": ((255, 153, 0), (45, 45, 45)),
    "d": ((80, 80, 80), None),
}


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def close_image(state):
    cross, disc = CLOSE_STATES[state]

    def shade(x, y):
        d1 = segment_distance(x, y, 7, 7, 15, 15)
        d2 = segment_distance(x, y, 15, 7, 7, 15)
        if min(d1, d2) <= 1.0:
            return cross + (1.0,)
        if disc and math.hypot(x - 11, y - 11) <= 10.5:
            return disc + (1.0,)
        return (0, 0, 0, 0)

    return render(22, 22, shade)


def question_image():
    orange = (255, 153, 0)
    dark = (40, 40, 40)

    def shade(x, y):
        if math.hypot(x - 25, y - 25) > 23.5:
            return (0, 0, 0, 0)
        # the hook: an arc around (25, 19), from the left over the top to the lower right
        r = math.hypot(x - 25, y - 19)
        angle = math.degrees(math.atan2(y - 19, x - 25))  # 0 right, 90 down
        on_arc = abs(r - 7.5) <= 2.3 and (angle <= 60 or angle >= 170)
        stem = segment_distance(x, y, 28.5, 25.2, 25, 29) <= 2.3 or segment_distance(x, y, 25, 29, 25, 32) <= 2.3
        dot = math.hypot(x - 25, y - 38.5) <= 2.8
        if on_arc or stem or dot:
            return dark + (1.0,)
        return orange + (1.0,)

    return render(50, 50, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    for part in "lmr":
        for state in "nmcd":
            w, h, px = button_part(part, state)
            write_png(os.path.join(OUT, "component_btn_%s_%s.png" % (part, state)), w, h, px)
    for state in "nmcd":
        write_png(os.path.join(OUT, "component_btn_window_close_%s.png" % state), 22, 22, close_image(state))
    write_png(os.path.join(OUT, "component_icon_question.png"), 50, 50, question_image())
    return 0


if __name__ == "__main__":
    sys.exit(main())
