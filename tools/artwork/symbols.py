"""Reel symbols. Each drawer returns (defs, body) in a 250 x 200 box; `p` prefixes gradient ids so
that a symbol can also be embedded in another picture (the lobby icons)."""

from svgkit import (svg, lg, rg, rect, circle, ellipse, path, poly, text, g, star_points, sector_path, num,
                    polar)
from themes import MACHINES

W, H = 250, 200

SEVEN = {  # top, bottom, outline
    'red': ('#ff6e6e', '#c50e0e', '#420000'), 'pink': ('#ff9ccc', '#d5006d', '#3d0020'),
    'teal': ('#8cffe6', '#00a38c', '#002b25'), 'gold': ('#fff59d', '#f4a300', '#4d2e00'),
    'blue': ('#9cc2ff', '#1450c8', '#061a4d'),
}
BAR = {  # top, bottom, outline, text, text outline
    'gold': ('#fff59d', '#f5a800', '#5d3a00', '#c62828', '#fff8e1'),
    'cyan': ('#a6ffff', '#00b8d4', '#003d4d', '#ffffff', '#00363f'),
    'pink': ('#ff9ccc', '#d81b60', '#3d0020', '#ffffff', '#5c0030'),
    'purple': ('#c5a3ff', '#6200ea', '#1a0044', '#ffffff', '#24005c'),
    'teal': ('#b4fff0', '#00bfa5', '#00332c', '#004d40', '#e0fff8'),
    'brown': ('#e0b67c', '#8d5524', '#3a1f08', '#fff3c4', '#3a1f08'),
    'green': ('#c8f9d6', '#2e9d3a', '#0b2e10', '#ffffff', '#0b2e10'),
    'blue': ('#9cc2ff', '#1e40c8', '#061a4d', '#ffffff', '#061a4d'),
    'silver': ('#ffffff', '#8fa3ad', '#263238', '#263238', '#ffffff'),
    'rainbow': (None, None, '#1a0000', '#ffffff', '#1a0000'),
}
BURST = {  # inner, outer, outline
    'gold': ('#fff59d', '#ff9800', '#6d3000'), 'purple': ('#f0a6ff', '#7b1fa2', '#2a0040'),
    'teal': ('#b4fff0', '#00897b', '#002b25'), 'orange': ('#ffe0a0', '#ff3d00', '#4d1000'),
    'green': ('#e0ffb0', '#2e9d32', '#0b2e10'), 'blue': ('#a0e4ff', '#283593', '#0a0f40'),
    'red': ('#ffd0d0', '#d50000', '#3d0000'), 'cyan': ('#d0ffff', '#00b8d4', '#003040'),
}
PLAQUE = {  # plaque top, plaque bottom
    'red': ('#ff5252', '#8e0000'), 'purple': ('#b15cff', '#3d0080'), 'teal': ('#26d0b4', '#00413a'),
    'green': ('#4caf50', '#0b3d12'), 'pink': ('#ff5c9d', '#7a0038'), 'gold': ('#c68a12', '#4d2e00'),
    'blue': ('#448aff', '#0a2266'), 'silver': ('#78909c', '#1c262b'),
}
WHEEL = {  # two sector colours
    'red': ('#e53935', '#ffd740'), 'purple': ('#8e24aa', '#40c4ff'), 'teal': ('#00bfa5', '#fff59d'),
    'green': ('#43a047', '#ffee58'), 'pink': ('#ec407a', '#ffffff'), 'gold': ('#ffca28', '#6d4c41'),
    'blue': ('#2962ff', '#e3f2fd'), 'silver': ('#90a4ae', '#ff5252'),
}
GEM = {  # light, base, dark
    'ruby': ('#ff9e9e', '#d50000', '#4d0000'), 'pink': ('#ffb3d9', '#e91e63', '#5c0030'),
    'blue': ('#c6ecff', '#1e88e5', '#0a2559'), 'aqua': ('#b4fff0', '#00bfa5', '#00332c'),
}
GOLD = [(0, '#fff8c4'), (0.45, '#ffd54f'), (1, '#c77800')]


def _gold(gid):
    return lg(gid, GOLD)


def jackpot(o, p):
    top, bot = PLAQUE[o.get('c', 'red')]
    defs = _gold(p + 'g') + lg(p + 'p', [(0, top), (1, bot)])
    crown = poly([(72, 82), (62, 30), (96, 58), (125, 20), (154, 58), (188, 30), (178, 82)], 'url(#%sg)' % p,
                 stroke='#6d3d00', stroke_width=5, stroke_linejoin='round')
    gems = circle(62, 30, 8, '#ff1744', stroke='#6d3d00', stroke_width=3) + circle(
        125, 20, 9, '#2979ff', stroke='#6d3d00', stroke_width=3) + circle(188, 30, 8, '#ff1744', stroke='#6d3d00',
                                                                         stroke_width=3)
    plate = rect(12, 80, 226, 82, 'url(#%sp)' % p, rx=24, stroke='url(#%sg)' % p, stroke_width=7)
    shine = rect(26, 88, 198, 20, '#ffffff', rx=10, opacity='0.22')
    word = text(125, 122, 'JACKPOT', 44, 'url(#%sg)' % p, stroke='#2a0800', sw=6,
                extra=" textLength='200' lengthAdjust='spacingAndGlyphs'")
    sparks = ''.join(poly(star_points(x, y, 13, 5, 4), '#ffffff') for x, y in ((30, 176), (220, 176), (125, 184)))
    return defs, crown + gems + plate + shine + word + sparks


def seven(o, p):
    top, bot, ink = SEVEN[o.get('c', 'red')]
    defs = lg(p + 's', [(0, top), (0.55, bot), (1, bot)])
    d = 'M52 34H200V70L132 178H82L150 74H52Z'
    shadow = path(d, ink, opacity='0.3', transform='translate(7 6)')
    body = path(d, 'url(#%ss)' % p, stroke=ink, stroke_width=9, stroke_linejoin='round')
    shine = path('M62 44H190', 'none', stroke='#ffffff', stroke_width=6, stroke_linecap='round', opacity='0.6')
    return defs, shadow + body + shine


def bar(o, p):
    n = o.get('n', 1)
    c = o.get('c', 'gold')
    top, bot, edge, ink, ink2 = BAR[c]
    if c == 'rainbow':
        defs = lg(p + 'b', [(0, '#ff1744'), (0.25, '#ff9100'), (0.5, '#ffea00'), (0.75, '#00e676'),
                            (1, '#2979ff')], 0, 0, 1, 0)
    else:
        defs = lg(p + 'b', [(0, top), (1, bot)])
    rows = {1: [(68, 64)], 2: [(40, 56), (104, 56)], 3: [(22, 48), (76, 48), (130, 48)]}[n]
    body = ''
    for y, h in rows:
        body += rect(26, y, 198, h, 'url(#%sb)' % p, rx=12, stroke=edge, stroke_width=6)
        body += text(125, y + h / 2, 'BAR', h * 0.68, ink, stroke=ink2, sw=4,
                     extra=" textLength='%s' lengthAdjust='spacingAndGlyphs'" % num(h * 1.7))
    return defs, body


def cherry(o, p):
    defs = rg(p + 'c', [(0, '#ff8a80'), (0.55, '#e00000'), (1, '#7a0000')], 0.38, 0.35, 0.65)
    stems = (path('M128 40Q116 82 86 118', 'none', stroke='#2e7d32', stroke_width=8, stroke_linecap='round') +
             path('M128 40Q146 86 166 122', 'none', stroke='#2e7d32', stroke_width=8, stroke_linecap='round'))
    leaf = path('M128 40Q160 10 200 30Q166 60 128 40Z', '#43a047', stroke='#1b5e20', stroke_width=4)
    berries = ''
    for cx, cy in ((84, 140), (166, 142)):
        berries += circle(cx, cy, 40, 'url(#%sc)' % p, stroke='#4a0000', stroke_width=5)
        berries += ellipse(cx - 14, cy - 15, 11, 7, '#ffffff', opacity='0.7', transform='rotate(-35 %s %s)' % (
            num(cx - 14), num(cy - 15)))
    return defs, stems + leaf + berries


def bell(o, p):
    defs = _gold(p + 'g')
    d = ('M125 24C97 24 80 46 78 80C76 112 70 128 50 146C45 151 48 158 55 158H195C202 158 205 151 200 146'
         'C180 128 174 112 172 80C170 46 153 24 125 24Z')
    body = circle(125, 20, 11, 'none', stroke='#6d4c00', stroke_width=6)
    body += path(d, 'url(#%sg)' % p, stroke='#6d4c00', stroke_width=6, stroke_linejoin='round')
    body += rect(60, 130, 130, 14, '#e65100', rx=7, opacity='0.55')
    body += circle(125, 170, 17, '#b26a00', stroke='#6d4c00', stroke_width=5)
    body += path('M104 48C94 64 92 92 90 118', 'none', stroke='#ffffff', stroke_width=9, stroke_linecap='round',
                 opacity='0.55')
    return defs, body


def star(o, p):
    defs = _gold(p + 'g')
    body = poly(star_points(125, 104, 92, 40), 'url(#%sg)' % p, stroke='#8a4b00', stroke_width=7,
                stroke_linejoin='round')
    body += poly(star_points(125, 104, 54, 24), '#ffffff', opacity='0.35')
    return defs, body


def gem(o, p):
    lt, base, dk = GEM[o.get('c', 'blue')]
    defs = lg(p + 'm', [(0, lt), (1, base)])
    out = [(62, 44), (188, 44), (228, 88), (125, 186), (22, 88)]
    body = poly(out, 'url(#%sm)' % p, stroke=dk, stroke_width=7, stroke_linejoin='round')
    body += poly([(62, 44), (188, 44), (160, 88), (90, 88)], '#ffffff', opacity='0.45')
    body += poly([(22, 88), (90, 88), (125, 186)], dk, opacity='0.25')
    body += poly([(160, 88), (228, 88), (125, 186)], dk, opacity='0.4')
    body += path('M22 88H228M62 44L90 88L125 44L160 88L188 44M90 88L125 186L160 88', 'none', stroke=dk,
                 stroke_width=3, opacity='0.6')
    body += poly(star_points(70, 60, 14, 4, 4), '#ffffff')
    return defs, body


def crown(o, p):
    defs = _gold(p + 'g')
    body = poly([(48, 138), (34, 56), (86, 98), (125, 30), (164, 98), (216, 56), (202, 138)], 'url(#%sg)' % p,
                stroke='#6d3d00', stroke_width=7, stroke_linejoin='round')
    body += rect(44, 134, 162, 40, 'url(#%sg)' % p, rx=8, stroke='#6d3d00', stroke_width=7)
    for x, c in ((80, '#e53935'), (125, '#2979ff'), (170, '#43a047')):
        body += circle(x, 154, 11, c, stroke='#4d2a00', stroke_width=3)
    for x, y in ((34, 56), (125, 30), (216, 56)):
        body += circle(x, y, 11, '#fff8c4', stroke='#6d3d00', stroke_width=5)
    return defs, body


def bolt(o, p):
    defs = lg(p + 'y', [(0, '#ffff8d'), (1, '#ffab00')])
    pts = [(146, 14), (58, 116), (114, 116), (92, 188), (194, 78), (136, 78), (168, 14)]
    body = poly(pts, '#00332c', opacity='0.35', transform='translate(6 5)')
    body += poly(pts, 'url(#%sy)' % p, stroke='#5c3000', stroke_width=7, stroke_linejoin='round')
    return defs, body


def _burst(c, p):
    inner, outer, ink = BURST[c]
    defs = rg(p + 'w', [(0, inner), (1, outer)])
    body = poly(star_points(125, 100, 100, 76, 14), 'url(#%sw)' % p, stroke=ink, stroke_width=5,
                stroke_linejoin='round')
    return defs, body, ink


def clover_leaves(cx, cy, r, fill, ink):
    out = ''
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        x, y = cx + dx * r * 0.9, cy + dy * r * 0.9
        out += circle(x, y, r, fill, stroke=ink, stroke_width=4)
    return out


def wild(o, p):
    c = o.get('c', 'gold')
    defs, body, ink = _burst(c, p)
    if o.get('clover'):
        body += clover_leaves(125, 100, 36, '#66bb6a', '#1b5e20')
    top = o.get('top', '')
    if top:
        body += text(125, 58, top, 50, '#ffea00', stroke=ink, sw=8)
        body += text(125, 124, 'WILD', 64, '#ffffff', stroke=ink, sw=9)
    else:
        body += text(125, 100, 'WILD', 70, '#ffffff', stroke=ink, sw=9)
    return defs, body


def multiwild(o, p):
    c = o.get('c', 'red')
    defs, body, ink = _burst(c, p)
    body += text(125, 82, 'WILD', 64, '#ffffff', stroke=ink, sw=9)
    body += rect(24, 128, 202, 46, ink, rx=12, stroke='#ffd54f', stroke_width=4)
    body += text(125, 151, 'MULTIPLIER', 30, '#ffea00',
                 extra=" textLength='180' lengthAdjust='spacingAndGlyphs'")
    return defs, body


def wheel(o, p):
    c1, c2 = WHEEL[o.get('c', 'red')]
    defs = _gold(p + 'g')
    cx, cy, r = 125, 92, 74
    body = circle(cx, cy, r + 9, 'url(#%sg)' % p, stroke='#5d3a00', stroke_width=4)
    for i in range(8):
        body += path(sector_path(cx, cy, r, i * 45, (i + 1) * 45), c1 if i % 2 == 0 else c2)
    for i in range(8):
        x, y = polar(cx, cy, r + 4.5, i * 45 + 22.5)
        body += circle(x, y, 3.5, '#ffffff')
    body += circle(cx, cy, 16, 'url(#%sg)' % p, stroke='#5d3a00', stroke_width=4)
    body += poly([(110, 4), (140, 4), (125, 32)], '#e53935', stroke='#4a0000', stroke_width=4,
                 stroke_linejoin='round')
    body += rect(42, 148, 166, 46, '#d50000', rx=12, stroke='url(#%sg)' % p, stroke_width=5)
    body += text(125, 171, 'BONUS', 34, '#ffffff', stroke='#4a0000', sw=4)
    return defs, body


def lemon(o, p):
    defs = rg(p + 'l', [(0, '#fffde0'), (0.6, '#ffe930'), (1, '#e0a800')], 0.4, 0.35, 0.7)
    body = path('M28 104C40 92 44 60 82 48C110 38 150 40 178 54C206 68 214 92 224 102C212 110 206 140 176 154'
                'C146 166 104 166 76 152C48 138 42 114 28 104Z', 'url(#%sl)' % p, stroke='#9c7400', stroke_width=6,
                stroke_linejoin='round')
    body += path('M152 50Q170 14 206 22Q190 54 152 50Z', '#43a047', stroke='#1b5e20', stroke_width=4)
    body += ellipse(96, 78, 22, 9, '#ffffff', opacity='0.6', transform='rotate(-20 96 78)')
    return defs, body


def grapes(o, p):
    defs = rg(p + 'v', [(0, '#e1b0ff'), (0.55, '#8e24aa'), (1, '#3d0a5c')], 0.35, 0.3, 0.7)
    body = path('M125 40Q130 18 150 8', 'none', stroke='#6d4c41', stroke_width=8, stroke_linecap='round')
    body += path('M132 34Q170 4 210 22Q180 56 132 34Z', '#43a047', stroke='#1b5e20', stroke_width=4)
    rows = [(58, (62, 104, 146, 188)), (94, (83, 125, 167)), (130, (104, 146)), (166, (125,))]
    for y, xs in rows:
        for x in xs:
            body += circle(x, y, 23, 'url(#%sv)' % p, stroke='#2a0540', stroke_width=4)
            body += circle(x - 8, y - 8, 5, '#ffffff', opacity='0.6')
    return defs, body


def apple(o, p):
    defs = rg(p + 'a', [(0, '#e8ffa0'), (0.6, '#7cc62a'), (1, '#3a7a00')], 0.35, 0.35, 0.7)
    body = path('M125 62C98 40 44 46 44 106C44 152 80 188 110 180C118 178 132 178 140 180C170 188 206 152 206 106'
                'C206 46 152 40 125 62Z', 'url(#%sa)' % p, stroke='#2a5200', stroke_width=6)
    body += path('M125 62Q122 36 136 18', 'none', stroke='#6d4c41', stroke_width=8, stroke_linecap='round')
    body += path('M132 40Q160 12 196 24Q172 54 132 40Z', '#43a047', stroke='#1b5e20', stroke_width=4)
    body += ellipse(84, 92, 12, 22, '#ffffff', opacity='0.5', transform='rotate(20 84 92)')
    return defs, body


def strawberry(o, p):
    defs = rg(p + 'r', [(0, '#ff8a80'), (0.6, '#e01b24'), (1, '#7a0008')], 0.4, 0.35, 0.7)
    body = path('M125 188C86 164 42 124 46 86C49 60 82 48 125 54C168 48 201 60 204 86C208 124 164 164 125 188Z',
                'url(#%sr)' % p, stroke='#5c0008', stroke_width=6)
    for x, y in ((90, 84), (125, 80), (160, 84), (76, 112), (108, 110), (142, 110), (174, 112), (96, 138),
                 (125, 140), (154, 138), (112, 164), (138, 164)):
        body += ellipse(x, y, 4, 6, '#ffe082')
    body += poly(star_points(125, 52, 42, 14, 6), '#43a047', stroke='#1b5e20', stroke_width=4,
                 stroke_linejoin='round')
    return defs, body


def orange(o, p):
    defs = rg(p + 'o', [(0, '#ffe0a0'), (0.55, '#ff8f00'), (1, '#c43e00')], 0.38, 0.35, 0.7)
    body = circle(125, 108, 76, 'url(#%so)' % p, stroke='#7a2800', stroke_width=6)
    for x, y in ((100, 90), (150, 96), (120, 130), (160, 140), (88, 128)):
        body += circle(x, y, 2.5, '#c43e00', opacity='0.6')
    body += path('M125 34Q160 4 200 20Q172 52 125 34Z', '#43a047', stroke='#1b5e20', stroke_width=4)
    body += circle(125, 34, 6, '#5d4037')
    body += ellipse(96, 80, 18, 10, '#ffffff', opacity='0.55', transform='rotate(-30 96 80)')
    return defs, body


def melon(o, p):
    body = path('M22 62A103 103 0 0 0 228 62Z', '#2e7d32', stroke='#0b3d12', stroke_width=6)
    body += path('M36 62A89 89 0 0 0 214 62Z', '#e8ffd0')
    body += path('M44 62A81 81 0 0 0 206 62Z', '#ff3b4a')
    for x, y in ((80, 86), (110, 100), (140, 100), (170, 86), (96, 124), (125, 130), (154, 124)):
        body += ellipse(x, y, 5, 8, '#1a1a1a')
    body += path('M60 70H190', 'none', stroke='#ffffff', stroke_width=5, stroke_linecap='round', opacity='0.4')
    return '', body


def horseshoe(o, p):
    defs = lg(p + 'h', GOLD, 0, 0, 1, 1)
    d = 'M74 30C34 86 46 170 125 172C204 170 216 86 176 30'
    body = path(d, 'none', stroke='#5d3a00', stroke_width=46, stroke_linecap='round')
    body += path(d, 'none', stroke='url(#%sh)' % p, stroke_width=32, stroke_linecap='round')
    for x, y in ((64, 70), (62, 112), (82, 148), (125, 160), (168, 148), (188, 112), (186, 70)):
        body += circle(x, y, 5, '#5d3a00')
    return defs, body


def shell(o, p):
    defs = lg(p + 'e', [(0, '#fff3e0'), (1, '#ff9e80')])
    bx, by = 125, 178
    pts = [polar(bx, by, 150, a) for a in range(-62, 63, 124 // 8)]
    d = 'M%s %s' % (num(bx), num(by))
    d += 'L%s %s' % (num(pts[0][0]), num(pts[0][1]))
    for a, b in zip(pts, pts[1:]):
        d += 'A16 16 0 0 1 %s %s' % (num(b[0]), num(b[1]))
    d += 'Z'
    body = path(d, 'url(#%se)' % p, stroke='#a33d1f', stroke_width=6, stroke_linejoin='round')
    for x, y in pts[1:-1]:
        body += path('M%s %sL%s %s' % (num(bx), num(by), num(x), num(y)), 'none', stroke='#c75b39',
                     stroke_width=4, opacity='0.7')
    body += rect(100, 166, 50, 24, '#ffccbc', rx=8, stroke='#a33d1f', stroke_width=5)
    return defs, body


def starfish(o, p):
    defs = rg(p + 'f', [(0, '#ffe0b2'), (0.6, '#ff7043'), (1, '#c62828')])
    pts = star_points(125, 106, 88, 38, 5)
    body = poly(pts, 'url(#%sf)' % p, stroke='#8a1c00', stroke_width=14, stroke_linejoin='round')
    body += poly(pts, 'url(#%sf)' % p)
    for i in range(5):
        for r in (24, 44, 62):
            x, y = polar(125, 106, r, i * 72)
            body += circle(x, y, 4, '#fff3e0')
    return defs, body


def double(o, p):
    defs = lg(p + 'd', [(0, '#82b1ff'), (1, '#1a237e')]) + _gold(p + 'g')
    body = rect(14, 40, 222, 120, 'url(#%sd)' % p, rx=26, stroke='url(#%sg)' % p, stroke_width=8)
    body += rect(26, 52, 198, 96, 'none', rx=18, stroke='#ffffff', stroke_width=3, opacity='0.7')
    body += text(125, 100, 'DOUBLE', 50, '#ffea00', stroke='#0a0f40', sw=7,
                 extra=" textLength='184' lengthAdjust='spacingAndGlyphs'")
    body += poly(star_points(125, 24, 20, 8), 'url(#%sg)' % p, stroke='#5d3a00', stroke_width=3)
    body += poly(star_points(125, 178, 20, 8), 'url(#%sg)' % p, stroke='#5d3a00', stroke_width=3)
    return defs, body


DRAW = {'jackpot': jackpot, 'seven': seven, 'bar': bar, 'cherry': cherry, 'bell': bell, 'star': star,
        'gem': gem, 'crown': crown, 'bolt': bolt, 'wild': wild, 'multiwild': multiwild, 'wheel': wheel,
        'lemon': lemon, 'grapes': grapes, 'apple': apple, 'strawberry': strawberry, 'orange': orange,
        'melon': melon, 'horseshoe': horseshoe, 'shell': shell, 'starfish': starfish, 'double': double}


def fragment(mid, k, p):
    kind, opts = MACHINES[mid]['symbols'][k]
    return DRAW[kind](opts, p)


def symbol_svg(mid, k):
    tint = MACHINES[mid]['pal']['tint']
    defs = lg('q', [(0, tint), (0.2, '#ffffff'), (0.8, '#ffffff'), (1, tint)])
    d, b = fragment(mid, k, 's')
    return svg(W, H, rect(0, 0, W, H, 'url(#q)') + b, defs + d)


def symbol_name(mid, k):
    return 'sym_%s_%d' % (mid, k)


def glow_svg():
    """The highlight laid over a symbol of a winning line."""
    defs = rg('h', [(0, '#ffffff', 0), (0.7, '#fff59d', 0), (1, '#ffd600', 0.55)], 0.5, 0.5, 0.72)
    body = rect(0, 0, W, H, 'url(#h)')
    body += rect(5, 5, W - 10, H - 10, 'none', rx=18, stroke='#ffd600', stroke_width=10)
    body += rect(5, 5, W - 10, H - 10, 'none', rx=18, stroke='#ffffff', stroke_width=3)
    for x, y, s in ((26, 26, 16), (224, 28, 12), (222, 172, 16), (30, 170, 12)):
        body += poly(star_points(x, y, s, s * 0.3, 4), '#ffffff')
    return svg(W, H, body, defs)


def build(lib):
    for mid, m in MACHINES.items():
        for k in range(len(m['symbols'])):
            lib.pic(symbol_name(mid, k), W, H, symbol_svg(mid, k))
    lib.pic('symGlow', W, H, glow_svg())
