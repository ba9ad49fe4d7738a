"""Prize wheels: the wheel faces, their pointer, light rings and bulb rings.

A wheel rests with rotation 0 and is turned clockwise by the game to the final angle of the
sector it drew; so the sector i is drawn centred at -finalAngle(i) (clockwise from straight up),
which brings it under the pointer (straight up) when the rotation equals its final angle.
"""

from svgkit import svg, lg, rg, circle, path, poly, text, sector_path, polar, num, star_points

# winId -> (final angle, prize in bets or 'jackpot')
MACHINE_WHEEL = [(0, 20), (30, 10), (60, 5), (90, 30), (120, 'jackpot'), (150, 10), (180, 30), (210, 25),
                 (240, 40), (270, 15), (300, 10), (330, 5)]
SEPARATE_WHEEL = [(17, 5), (47, 20), (77, 10), (107, 5), (137, 30), (167, 15), (197, 10), (227, 30), (257, 25),
                  (287, 40), (317, 15), (347, 10)]


def wheel_face(r, sectors, colours, ink='#2a1200', jackpot_fill='#ffd600'):
    """A wheel face of radius r with a gold rim; the picture is square (2 r + 2 * rim), centred."""
    rim = max(14, r * 0.09)
    size = 2 * (r + rim)
    c = size / 2
    defs = lg('g', [(0, '#fff8c4'), (0.5, '#ffc928'), (1, '#b36b00')], 0, 0, 1, 1)
    defs += rg('s', [(0, '#ffffff', 0.0), (0.75, '#ffffff', 0.0), (1, '#000000', 0.35)])
    body = circle(c, c, r + rim, 'url(#g)', stroke='#5d3a00', stroke_width=3)
    for i, (angle, prize) in enumerate(sectors):
        a = -angle
        fill = jackpot_fill if prize == 'jackpot' else colours[i % len(colours)]
        body += path(sector_path(c, c, r, a - 15, a + 15), fill, stroke='#ffffff', stroke_width=2)
    body += circle(c, c, r, 'url(#s)')
    for i, (angle, prize) in enumerate(sectors):
        a = -angle
        if prize == 'jackpot':
            label, size_, length = 'JACKPOT', r * 0.17, r * 0.7
            fill, stroke = '#c62828', '#ffffff'
        else:
            label, size_, length = '%sX' % prize, r * 0.22, None
            fill, stroke = '#ffffff', ink
        mid = r * 0.58
        extra = " transform='rotate(%s %s %s)'" % (num(a - 90), num(c), num(c))
        if length:
            extra += " textLength='%s' lengthAdjust='spacingAndGlyphs'" % num(length)
        body += text(c + mid, c, label, size_, fill, stroke=stroke, sw=max(3, r * 0.025), extra=extra)
    # rim studs between sectors
    edge = -sectors[0][0] + 15
    for i in range(12):
        x, y = polar(c, c, r + rim / 2, edge + 30 * i)
        body += circle(x, y, rim * 0.28, '#fffde7', stroke='#8a5a00', stroke_width=1.5)
    body += circle(c, c, r * 0.17, 'url(#g)', stroke='#5d3a00', stroke_width=4)
    body += poly(star_points(c, c, r * 0.11, r * 0.045), '#c62828')
    return size, svg(size, size, body, defs)


def pointer(w=60, h=70):
    defs = lg('p', [(0, '#ff8a80'), (1, '#b71c1c')])
    body = path('M%s %sL%s %sL%s %sZ' % (num(4), num(4), num(w - 4), num(4), num(w / 2), num(h - 4)), 'url(#p)',
                stroke='#3d0000', stroke_width=5, stroke_linejoin='round')
    body += circle(w / 2, h * 0.28, w * 0.13, '#fff8c4', stroke='#3d0000', stroke_width=3)
    return svg(w, h, body, defs)


def bulb_ring(r, n, lit, colour='#fff59d', off='#6d4c00', bulb=7):
    """A ring of n bulbs on radius r; bulbs with index % 2 == lit are bright."""
    size = 2 * (r + bulb * 2.2)
    c = size / 2
    defs = rg('b', [(0, '#ffffff'), (0.5, colour), (1, colour, 0)])
    body = ''
    for i in range(n):
        x, y = polar(c, c, r, 360.0 * i / n)
        if lit is None or i % 2 == lit:
            body += circle(x, y, bulb * 2.2, 'url(#b)') + circle(x, y, bulb, '#ffffff')
        else:
            body += circle(x, y, bulb, off, opacity='0.85')
    return size, svg(size, size, body, defs)


def light_ring(r_in, r_out, colour, rays=20):
    """Beams of light around a wheel; turning the ring makes the light sweep."""
    size = 2 * r_out
    c = size / 2
    defs = rg('l', [(0, colour, 0), (r_in / r_out, colour, 0.9), (1, colour, 0)])
    body = ''
    step = 360.0 / rays
    for i in range(rays):
        a = i * step
        p0 = polar(c, c, r_in, a - step * 0.12)
        p1 = polar(c, c, r_out, a - step * 0.3)
        p2 = polar(c, c, r_out, a + step * 0.3)
        p3 = polar(c, c, r_in, a + step * 0.12)
        body += poly([p0, p1, p2, p3], 'url(#l)')
    return size, svg(size, size, body, defs)
