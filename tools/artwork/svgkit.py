"""Small helpers shared by the artwork modules: SVG fragments and library elements.

Pictures are written with single-quoted attributes so that the JSON stays free of escapes.
Every picture is its own SVG document, so gradient ids only have to be unique inside one
picture; fragments that may be embedded in another picture take an id prefix.
"""

import math


def num(v):
    """Compact number text: 12.0 -> '12', 12.3456 -> '12.35'."""
    if isinstance(v, int):
        return str(v)
    r = round(v, 2)
    if r == int(r):
        return str(int(r))
    return ('%.2f' % r).rstrip('0').rstrip('.')


def svg(w, h, body, defs=''):
    d = '<defs>' + defs + '</defs>' if defs else ''
    return ("<svg xmlns='http://www.w3.org/2000/svg' width='%s' height='%s' viewBox='0 0 %s %s'>%s%s</svg>"
            % (num(w), num(h), num(w), num(h), d, body))


def _stops(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = " stop-opacity='%s'" % num(s[2]) if len(s) > 2 else ''
        out.append("<stop offset='%s' stop-color='%s'%s/>" % (num(off), col, op))
    return ''.join(out)


def lg(gid, stops, x1=0, y1=0, x2=0, y2=1):
    return ("<linearGradient id='%s' x1='%s' y1='%s' x2='%s' y2='%s'>%s</linearGradient>"
            % (gid, num(x1), num(y1), num(x2), num(y2), _stops(stops)))


def rg(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    f = ''
    if fx is not None:
        f = " fx='%s' fy='%s'" % (num(fx), num(fy))
    return ("<radialGradient id='%s' cx='%s' cy='%s' r='%s'%s>%s</radialGradient>"
            % (gid, num(cx), num(cy), num(r), f, _stops(stops)))


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip('_').replace('_', '-')
        if isinstance(v, float):
            v = num(v)
        out.append("%s='%s'" % (k, v))
    return ' '.join(out)


def tag(name, **kw):
    return '<%s %s/>' % (name, attrs(**kw))


def rect(x, y, w, h, fill, rx=None, **kw):
    return tag('rect', x=num(x), y=num(y), width=num(w), height=num(h), rx=None if rx is None else num(rx),
               fill=fill, **kw)


def circle(cx, cy, r, fill, **kw):
    return tag('circle', cx=num(cx), cy=num(cy), r=num(r), fill=fill, **kw)


def ellipse(cx, cy, rx, ry, fill, **kw):
    return tag('ellipse', cx=num(cx), cy=num(cy), rx=num(rx), ry=num(ry), fill=fill, **kw)


def path(d, fill, **kw):
    return tag('path', d=d, fill=fill, **kw)


def poly(points, fill, **kw):
    pts = ' '.join('%s,%s' % (num(x), num(y)) for x, y in points)
    return tag('polygon', points=pts, fill=fill, **kw)


def text(x, y, s, size, fill, anchor='middle', family='sans-serif', weight='bold', stroke=None, sw=None,
         extra=''):
    """One line of text with its baseline placed so that y is the visual middle of capitals."""
    st = ''
    if stroke:
        st = " stroke='%s' stroke-width='%s' stroke-linejoin='round' paint-order='stroke'" % (stroke, num(sw or 4))
    s = s.replace('&', '&amp;').replace('<', '&lt;')
    return ("<text x='%s' y='%s' font-family='%s' font-weight='%s' font-size='%s' fill='%s' text-anchor='%s'%s%s>%s</text>"
            % (num(x), num(y + size * 0.36), family, weight, num(size), fill, anchor, st, extra, s))


def g(body, tx=0, ty=0, s=1, rot=0, opacity=None):
    t = []
    if tx or ty:
        t.append('translate(%s %s)' % (num(tx), num(ty)))
    if rot:
        t.append('rotate(%s)' % num(rot))
    if s != 1:
        t.append('scale(%s)' % num(s))
    a = " transform='%s'" % ' '.join(t) if t else ''
    o = " opacity='%s'" % num(opacity) if opacity is not None else ''
    return '<g%s%s>%s</g>' % (a, o, body)


def star_points(cx, cy, r_out, r_in, n=5, rot=0):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return pts


def polar(cx, cy, r, deg):
    """Point at angle deg clockwise from straight up."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def sector_path(cx, cy, r, a0, a1, r0=0):
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    if r0 <= 0:
        return 'M%s %sL%s %sA%s %s 0 %d 1 %s %sZ' % (num(cx), num(cy), num(x0), num(y0), num(r), num(r), large,
                                                     num(x1), num(y1))
    ix0, iy0 = polar(cx, cy, r0, a0)
    ix1, iy1 = polar(cx, cy, r0, a1)
    return ('M%s %sL%s %sA%s %s 0 %d 1 %s %sL%s %sA%s %s 0 %d 0 %s %sZ'
            % (num(ix0), num(iy0), num(x0), num(y0), num(r), num(r), large, num(x1), num(y1),
               num(ix1), num(iy1), num(r0), num(r0), large, num(ix0), num(iy0)))


def grouped(n):
    return '{:,}'.format(n)


# ---------------------------------------------------------------- library elements

def el(kind=None, name=None, **kw):
    e = {}
    if name:
        e['name'] = name
    if kind:
        e['kind'] = kind
    for k, v in kw.items():
        if v is None:
            continue
        if k in ('x', 'y', 'rotation') and v == 0:
            continue
        if k in ('scaleX', 'scaleY', 'alpha') and v == 1:
            continue
        if isinstance(v, float):
            v = round(v, 2)
            if v == int(v):
                v = int(v)
        e[k] = v
    return e


def P(picture, x=0, y=0, name=None, **kw):
    return el('picture', name, picture=picture, x=x, y=y, **kw)


def R(x, y, w, h, fill, name=None, **kw):
    return el('rect', name, x=x, y=y, w=w, h=h, fill=fill, **kw)


def T(name, x, y, w, h, s, size, color, align='center', bold=True, font='sans-serif', **kw):
    return el('text', name, x=x, y=y, w=w, h=h, text=s, size=size, color=color, align=align, bold=bold,
              font=font, **kw)


def C(name, children, x=0, y=0, **kw):
    return el('container', name, x=x, y=y, children=children, **kw)


def B(name, children, x=0, y=0, **kw):
    return el('button', name, x=x, y=y, children=children, **kw)


def CL(name, children, x=0, y=0, **kw):
    return el('clip', name, x=x, y=y, children=children, **kw)


def on(frames, element):
    """The element exists only on the clip frames first..last."""
    element = dict(element)
    element['frames'] = list(frames)
    return element


class Library:
    def __init__(self):
        self.pictures = {}
        self.classes = {}
        self.sounds = {}

    def pic(self, name, w, h, svg_text):
        if name in self.pictures and self.pictures[name]['svg'] != svg_text:
            raise ValueError('picture %s drawn twice with different content' % name)
        self.pictures[name] = {'w': w, 'h': h, 'svg': svg_text}
        return name

    def cls(self, name, element):
        if name in self.classes:
            raise ValueError('class %s defined twice' % name)
        self.classes[name] = element
        return name
