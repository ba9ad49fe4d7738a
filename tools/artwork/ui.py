"""Shared interface pieces: glossy buttons, panels, small icons, the coin and the level bar."""

from svgkit import svg, lg, rg, rect, circle, ellipse, path, poly, text, g, star_points, num

GREEN = ('#8af07a', '#1e8f1e', '#093d09')
ORANGE = ('#ffd36e', '#f07800', '#5a2600')
BLUE = ('#8ed0ff', '#1565c0', '#082052')
RED = ('#ff8a80', '#c62828', '#420000')
PURPLE = ('#dca6ff', '#7b1fa2', '#2a0040')
GOLD = ('#fff59d', '#f0a000', '#5d3200')
GREY = ('#cfd8dc', '#546e7a', '#1c262b')
DARK = ('#5a5a6e', '#1e1e2a', '#000000')


def shade(hex_colour, f):
    """Mix a colour toward black (f < 1) or white (f > 1)."""
    h = hex_colour.lstrip('#')
    rgb = [int(h[i:i + 2], 16) for i in (0, 2, 4)]
    if f <= 1:
        rgb = [int(c * f) for c in rgb]
    else:
        rgb = [int(c + (255 - c) * (f - 1)) for c in rgb]
    return '#%02x%02x%02x' % tuple(max(0, min(255, c)) for c in rgb)


def button_body(w, h, cols, rx=None, p='b'):
    top, bot, ink = cols
    rx = h / 2 if rx is None else rx
    defs = lg(p, [(0, top), (0.5, bot), (1, shade(bot, 0.7))])
    body = rect(2, 5, w - 4, h - 7, ink, rx=rx, opacity='0.55')
    body += rect(3, 2, w - 6, h - 8, 'url(#%s)' % p, rx=rx, stroke=ink, stroke_width=4)
    body += rect(12, 7, w - 24, (h - 8) * 0.42, '#ffffff', rx=min(rx, (h - 8) * 0.21), opacity='0.28')
    return defs, body


def button_svg(w, h, lines, cols, size=40, icon='', icon_w=0, rx=None, colour='#ffffff'):
    """A glossy button with one or more centred label lines; an icon fragment (drawn in a 60x60 box)
    may stand at the left, in which case the label is centred in the space right of it."""
    defs, body = button_body(w, h, cols, rx)
    ink = cols[2]
    x0 = 0
    if icon:
        s = (icon_w or (h - 16)) / 60.0
        iw = 60 * s
        ix = (w - iw) / 2 if not lines else 16
        body += g(icon, ix, (h - 6 - iw) / 2, s)
        x0 = ix + iw if lines else 0
    cx = x0 + (w - x0) / 2
    n = len(lines)
    lh = size * 1.05
    y = (h - 6) / 2 - lh * (n - 1) / 2
    for i, ln in enumerate(lines):
        sz = size if not isinstance(ln, tuple) else ln[1]
        s = ln if not isinstance(ln, tuple) else ln[0]
        body += text(cx, y + i * lh, s, sz, colour, stroke=ink, sw=max(3, sz * 0.1))
    return svg(w, h, body, defs)


def panel_svg(w, h, top, bot, trim, rx=34, title=None, title_size=56, title_col='#ffffff', ink='#000000',
              extra=''):
    defs = lg('p', [(0, top), (1, bot)]) + lg('t', [(0, '#fff8c4'), (0.5, trim), (1, shade(trim, 0.55))], 0, 0, 1, 1)
    body = rect(4, 10, w - 8, h - 12, '#000000', rx=rx, opacity='0.4')
    body += rect(4, 4, w - 8, h - 12, 'url(#p)', rx=rx, stroke='url(#t)', stroke_width=8)
    body += rect(18, 18, w - 36, h - 40, 'none', rx=rx - 12, stroke='#ffffff', stroke_width=2, opacity='0.35')
    if title:
        body += text(w / 2, 18 + title_size * 0.9, title, title_size, title_col, stroke=ink, sw=title_size * 0.12)
    return svg(w, h, body + extra, defs)


# ---------------------------------------------------------------- icons (each in a 60 x 60 box)

def icon_gear(col='#ffffff', ink='#1a1a1a'):
    teeth = ''.join(rect(26, 2, 8, 14, col, rx=2, transform='rotate(%d 30 30)' % a, stroke=ink, stroke_width=2)
                    for a in range(0, 360, 45))
    return teeth + circle(30, 30, 18, col, stroke=ink, stroke_width=3) + circle(30, 30, 7, ink)


def icon_house(col='#ffffff', ink='#1a1a1a'):
    return (poly([(30, 6), (56, 30), (48, 30), (48, 54), (12, 54), (12, 30), (4, 30)], col, stroke=ink,
                 stroke_width=3, stroke_linejoin='round') + rect(24, 36, 12, 18, ink))


def icon_speaker(on=True, col='#ffffff', ink='#1a1a1a'):
    body = poly([(6, 22), (18, 22), (32, 8), (32, 52), (18, 38), (6, 38)], col, stroke=ink, stroke_width=3,
                stroke_linejoin='round')
    if on:
        body += path('M40 20Q48 30 40 40M46 12Q60 30 46 48', 'none', stroke=col, stroke_width=5,
                     stroke_linecap='round')
    else:
        body += path('M40 20L56 40M56 20L40 40', 'none', stroke='#ff5252', stroke_width=6, stroke_linecap='round')
    return body


def icon_trophy(col='#ffd54f', ink='#5d3200'):
    return (path('M16 8H44V22C44 34 38 40 30 40C22 40 16 34 16 22Z', col, stroke=ink, stroke_width=3) +
            path('M16 14H6C6 26 12 30 18 30M44 14H54C54 26 48 30 42 30', 'none', stroke=col, stroke_width=4) +
            rect(26, 40, 8, 8, col, stroke=ink, stroke_width=2) + rect(16, 48, 28, 8, col, rx=2, stroke=ink,
                                                                       stroke_width=3))


def icon_play(col='#ffffff', ink='#1a1a1a'):
    return (rect(4, 10, 52, 40, ink, rx=10, opacity='0.6') + rect(4, 10, 52, 40, 'none', rx=10, stroke=col,
                                                                    stroke_width=4) +
            poly([(24, 20), (42, 30), (24, 40)], col))


def icon_bell(col='#ffffff', ink='#1a1a1a'):
    return (path('M30 8C20 8 15 16 15 28C15 38 10 42 8 46H52C50 42 45 38 45 28C45 16 40 8 30 8Z', col,
                 stroke=ink, stroke_width=3) + circle(30, 52, 6, col, stroke=ink, stroke_width=3))


def icon_star(col='#ffd54f', ink='#5d3200'):
    return poly(star_points(30, 31, 27, 12), col, stroke=ink, stroke_width=3, stroke_linejoin='round')


def icon_list(col='#ffffff', ink='#1a1a1a'):
    out = ''
    for y in (12, 28, 44):
        out += circle(10, y + 2, 5, col, stroke=ink, stroke_width=2) + rect(20, y - 3, 34, 10, col, rx=4,
                                                                              stroke=ink, stroke_width=2)
    return out


def icon_lock(col='#ffd54f', ink='#3d2000'):
    return (path('M16 28V20C16 4 44 4 44 20V28', 'none', stroke='#cfd8dc', stroke_width=7) +
            rect(8, 26, 44, 32, col, rx=6, stroke=ink, stroke_width=3) + circle(30, 40, 5, ink) +
            rect(28, 40, 4, 10, ink))


def icon_arrow_left(col='#ffffff', ink='#1a1a1a'):
    return poly([(6, 30), (30, 8), (30, 20), (54, 20), (54, 40), (30, 40), (30, 52)], col, stroke=ink,
                stroke_width=3, stroke_linejoin='round')


def coin_svg(size=80):
    c = size / 2
    defs = rg('c', [(0, '#fff8c4'), (0.55, '#ffc928'), (1, '#b36b00')], 0.38, 0.35, 0.7)
    body = circle(c, c, c - 2, 'url(#c)', stroke='#6d3d00', stroke_width=3)
    body += circle(c, c, c * 0.72, 'none', stroke='#8a5200', stroke_width=2.5, opacity='0.8')
    body += poly(star_points(c, c + 1, c * 0.45, c * 0.19), '#fff3b0', stroke='#8a5200', stroke_width=2)
    return svg(size, size, body, defs)


def level_star_svg(size=96):
    c = size / 2
    defs = lg('s', [(0, '#fff59d'), (0.5, '#ffc400'), (1, '#e65100')])
    body = poly(star_points(c, c + 3, c - 3, c * 0.52), 'url(#s)', stroke='#5d3200', stroke_width=4,
                stroke_linejoin='round')
    return svg(size, size, body, defs)


def level_track_svg(w=330, h=40):
    defs = lg('t', [(0, '#000000'), (1, '#333344')])
    body = rect(1, 1, w - 2, h - 2, 'url(#t)', rx=h / 2, stroke='#ffd54f', stroke_width=3)
    return svg(w, h, body, defs)


def build(lib):
    lib.pic('coin', 80, 80, coin_svg(80))
    lib.pic('levelStar', 96, 96, level_star_svg(96))
    lib.pic('levelTrack', 330, 40, level_track_svg(330, 40))
    lib.pic('btnClose', 90, 90, button_svg(90, 90, [('X', 48)], RED))
    lib.pic('btnPagePrev', 200, 90, button_svg(200, 90, [('< PREV', 36)], BLUE))
    lib.pic('btnPageNext', 200, 90, button_svg(200, 90, [('NEXT >', 36)], BLUE))
    lib.pic('btnGear', 96, 84, button_svg(96, 84, [], BLUE, icon=icon_gear(), rx=22))
    lib.pic('btnLobby', 112, 84, button_svg(112, 84, [], BLUE, icon=icon_house(), rx=22))
    lib.pic('btnSoundOn', 96, 84, button_svg(96, 84, [], BLUE, icon=icon_speaker(True), rx=22))
    lib.pic('btnSoundOff', 96, 84, button_svg(96, 84, [], GREY, icon=icon_speaker(False), rx=22))
