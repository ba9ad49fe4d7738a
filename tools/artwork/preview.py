#!/usr/bin/env python3
"""Composes one class of assets/library.json into a single SVG, to look at the artwork.

    python3 tools/artwork/preview.py CLASS [--frame N] [--set NAME=FRAME ...] [--hide NAME,...]
                                     [--arrival] [--reels K1,K2,K3] [--x X] [--height H] OUT.svg
    chromium --headless --screenshot=out.png --window-size=960,1708 OUT.svg

--frame     frame of the class itself when it is a clip
--set       frame (number or label) of a nested clip, by its name or dotted path
--hide      elements to leave out, by name or dotted path
--arrival   hide what a machine screen hides when it arrives (lights, win animations, DONbtn, ...)
--reels     put the reels of a machine screen on these symbols
--x         where the class's origin goes (default 480: screens are centred on their own x = 0)
--move      NAME=Y puts a child of the class at another y (buttonCont=1820 for a tall layout)
--scale-y   stretches the class vertically (1.15 for a tall layout)
--library   another library file
"""

import argparse
import copy
import json
import os
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

ARRIVAL_HIDDEN = ['DONbtn', 'animation1', 'animation2', 'animation3', 'jackpotLight1', 'jackpotLight2',
                  'jackpotLight3', 'fastSpinLight', 'timerDisp', 'wheelSpinAnim', 'bigWinLight', 'smallWinLight',
                  'winBoxAnim']


def esc(s):
    return str(s).replace('&', '&amp;').replace('<', '&lt;').replace("'", '&apos;')


class Composer:
    def __init__(self, lib, frames, hidden, windows):
        self.lib = lib
        self.frames = frames
        self.hidden = set(hidden)
        self.windows = windows  # reel name -> (x, top, w, h)
        self.clip_id = 0
        self.defs = []

    def resolve(self, el):
        if 'class' in el:
            base = copy.deepcopy(self.lib['classes'][el['class']])
            for k, v in el.items():
                if k != 'class':
                    base[k] = v
            el = base
        return el

    def bounds_w(self, el):
        """Width of an element's content (for reel windows)."""
        el = self.resolve(el)
        kind = el.get('kind', 'container')
        if kind == 'picture':
            return el.get('w', self.lib['pictures'][el['picture']]['w'])
        if kind in ('rect', 'text'):
            return el.get('w', 0)
        return max([self.bounds_w(c) + c.get('x', 0) for c in el.get('children', [])] or [0])

    def render(self, el, path, frame=None):
        el = self.resolve(el)
        name = el.get('name', '')
        full = '.'.join(x for x in (path, name) if x)
        if el.get('visible', True) is False or name in self.hidden or full in self.hidden:
            return ''
        kind = el.get('kind', 'container')
        t = []
        if el.get('x', 0) or el.get('y', 0):
            t.append('translate(%s %s)' % (el.get('x', 0), el.get('y', 0)))
        if el.get('rotation', 0):
            t.append('rotate(%s)' % el['rotation'])
        if el.get('scaleX', 1) != 1 or el.get('scaleY', 1) != 1:
            t.append('scale(%s %s)' % (el.get('scaleX', 1), el.get('scaleY', 1)))
        attrs = ''
        if t:
            attrs += " transform='%s'" % ' '.join(t)
        if el.get('alpha', 1) != 1:
            attrs += " opacity='%s'" % el['alpha']
        body = ''
        if kind == 'picture':
            pic = self.lib['pictures'][el['picture']]
            w, h = el.get('w', pic['w']), el.get('h', pic['h'])
            uri = 'data:image/svg+xml;utf8,' + urllib.parse.quote(pic['svg'])
            body = ("<image x='%s' y='%s' width='%s' height='%s' preserveAspectRatio='none' href='%s'/>"
                    % (-el.get('ox', 0), -el.get('oy', 0), w, h, uri))
        elif kind == 'rect':
            body = "<rect x='%s' y='%s' width='%s' height='%s' fill='%s'" % (
                -el.get('ox', 0), -el.get('oy', 0), el.get('w', 0), el.get('h', 0), el.get('fill', '#000000'))
            if 'radius' in el:
                body += " rx='%s'" % el['radius']
            if 'stroke' in el:
                body += " stroke='%s' stroke-width='%s'" % (el['stroke'], el.get('strokeWidth', 1))
            body += '/>'
        elif kind == 'text':
            w, h, size = el.get('w', 0), el.get('h', 0), el.get('size', 12)
            lines = str(el.get('text', '')).split('\n')
            align = el.get('align', 'left')
            ax, anchor = {'left': (0, 'start'), 'center': (w / 2, 'middle'), 'right': (w, 'end')}[align]
            lh = size * 1.2
            y = h / 2 - lh * len(lines) / 2 + size * 0.95
            for i, ln in enumerate(lines):
                body += ("<text x='%s' y='%s' font-size='%s' font-family='%s' font-weight='%s' fill='%s' "
                         "text-anchor='%s'>%s</text>" % (ax, y + i * lh, size, el.get('font', 'sans-serif'),
                                                         'bold' if el.get('bold') else 'normal',
                                                         el.get('color', '#000000'), anchor, esc(ln)))
        else:
            cur = None
            if kind == 'clip':
                cur = self.frames.get(full, self.frames.get(name)) if (full or name) else None
                if cur is None and frame is not None:
                    cur = frame
                cur = cur or 1
                if isinstance(cur, str) and not cur.isdigit():
                    cur = el.get('labels', {})[cur]
                cur = int(cur)
            for c in el.get('children', []):
                if cur is not None and 'frames' in c:
                    f0, f1 = c['frames']
                    if not f0 <= cur <= f1:
                        continue
                cname = self.resolve(c).get('name', '')
                if cname in self.windows and not path:
                    body += self.reel(c, full)
                else:
                    body += self.render(c, full)
        return '<g%s>%s</g>' % (attrs, body)

    def reel(self, el, path):
        x, top, h = self.windows[el['name']]
        w = self.bounds_w(el)
        self.clip_id += 1
        cid = 'w%d' % self.clip_id
        self.defs.append("<clipPath id='%s' clipPathUnits='userSpaceOnUse'><rect x='%s' y='%s' width='%s' "
                         "height='%s'/></clipPath>" % (cid, x, top, w, h))
        n = len(el.get('children', []))
        period = 200 * n
        out = "<rect x='%s' y='%s' width='%s' height='%s' fill='#ffffff'/>" % (x, top, w, h)
        for dy in (-period, 0, period):
            e = dict(el)
            e['y'] = el.get('y', 0) + dy
            out += self.render(e, path)
        return "<g clip-path='url(#%s)'>%s</g>" % (cid, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('cls')
    ap.add_argument('out')
    ap.add_argument('--frame', default=None)
    ap.add_argument('--set', action='append', default=[])
    ap.add_argument('--hide', default='')
    ap.add_argument('--arrival', action='store_true')
    ap.add_argument('--reels', default='')
    ap.add_argument('--x', type=float, default=480)
    ap.add_argument('--move', action='append', default=[])
    ap.add_argument('--scale-y', type=float, default=1)
    ap.add_argument('--height', type=float, default=1708)
    ap.add_argument('--library', default=os.path.join(HERE, '..', '..', 'assets', 'library.json'))
    a = ap.parse_args()
    with open(a.library, encoding='utf-8') as f:
        lib = json.load(f)
    frames = {}
    for s in a.set:
        k, v = s.split('=', 1)
        frames[k] = v
    hidden = [h for h in a.hide.split(',') if h]
    if a.arrival:
        hidden += ARRIVAL_HIDDEN
    windows = {}
    root = copy.deepcopy(lib['classes'][a.cls])
    try:
        from themes import MACHINES
    except ImportError:
        MACHINES = {}
    if a.cls in MACHINES:
        m = MACHINES[a.cls]
        stops = [int(v) for v in a.reels.split(',')] if a.reels else None
        for c in root.get('children', []):
            nm = c.get('name', '')
            if nm in ('reel1', 'reel2', 'reel3'):
                windows[nm] = (c.get('x', 0), m['winTop'], m['winH'])
                if stops:
                    c['y'] = m['stopBase'] - 200 * stops[int(nm[-1]) - 1]
    for mv in a.move:
        k, v = mv.split('=', 1)
        for c in root.get('children', []):
            if c.get('name') == k:
                c['y'] = float(v)
    if a.scale_y != 1:
        root['scaleY'] = a.scale_y
    comp = Composer(lib, frames, hidden, windows)
    body = comp.render(root, '', frame=a.frame)
    w, h = lib['stage']['width'], a.height
    doc = ("<svg xmlns='http://www.w3.org/2000/svg' width='%s' height='%s' viewBox='0 0 %s %s'><defs>%s</defs>"
           "<rect width='%s' height='%s' fill='#202020'/><g transform='translate(%s 0)'>%s</g></svg>"
           % (w, h, w, h, ''.join(comp.defs), w, h, a.x, body))
    with open(a.out, 'w', encoding='utf-8') as f:
        f.write(doc)


if __name__ == '__main__':
    main()
