#!/usr/bin/env python3
"""Writes Quillet's tray icon frames and program icon as SVG files.

Two sets of four tray frames: "dark" for dark panels (light strokes) and
"light" for light panels (dark strokes). Frame 0 is the icon at rest; frames
1 to 3 turn the quill mark inside the clipboard by a quarter turn each, which
is the copy animation. Run from this folder; the output is committed.
"""

SIZE = 32
ACCENT = "#3DA5F4"
INK = {"dark": "#F4F6F8", "light": "#1F2328"}


def clipboard(ink):
    # Board with its clip at the top.
    return (
        f'<rect x="5" y="5" width="22" height="25" rx="3.5" fill="none" stroke="{ink}" '
        f'stroke-width="2.4"/>'
        f'<rect x="11" y="2" width="10" height="6" rx="2" fill="{ink}"/>'
    )


def quill_mark(angle):
    # A ring with a tail (the letter Q, also a nib's stroke) centred at 16,18.
    return (
        f'<g transform="rotate({angle} 16 18)">'
        f'<circle cx="16" cy="18" r="5.2" fill="none" stroke="{ACCENT}" stroke-width="2.6"/>'
        f'<path d="M19 21 L23.5 25.5" stroke="{ACCENT}" stroke-width="2.8" '
        f'stroke-linecap="round"/></g>'
    )


def svg(body, size=SIZE):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="0 0 {SIZE} {SIZE}">{body}</svg>\n'
    )


for theme, ink in INK.items():
    for frame in range(4):
        with open(f"tray_{theme}_{frame}.svg", "w") as out:
            out.write(svg(clipboard(ink) + quill_mark(90 * frame)))

# The program icon: the rest frame on a rounded tile, for any background.
with open("quillet.svg", "w") as out:
    tile = '<rect x="0" y="0" width="32" height="32" rx="7" fill="#24292F"/>'
    inner = f'<g transform="translate(2 1.5) scale(0.875)">{clipboard(INK["dark"])}{quill_mark(0)}</g>'
    out.write(svg(tile + inner, 256))
