"""The splash screen, the lobby with its twelve machine icons, and the flying coin."""

import random

from svgkit import (svg, lg, rg, rect, circle, path, poly, text, g, star_points, sector_path, polar, num, P, R, T,
                    C, B, CL, on)
from themes import MACHINES, UNLOCKS
import symbols
import ui

CASINO = 'QUELLOMAR'
ICON_W, ICON_H = 290, 300
COLS = (-455, -145, 165)
ROW_H = 322
ICON_HOLDER_Y = 226


def casino_bg_svg():
    w, h = 960, 2000
    defs = lg('b', [(0, '#4a0f6e'), (0.5, '#240538'), (1, '#0b0114')])
    defs += rg('r', [(0, '#ffcc33', 0.35), (1, '#ffcc33', 0)], 0.5, 0.12, 0.55)
    body = rect(0, 0, w, h, 'url(#b)')
    rays = ''.join(path(sector_path(480, 200, 1600, i * 15, i * 15 + 7), '#ffd54f') for i in range(24))
    body += g(rays, opacity=0.06) + rect(0, 0, w, h, 'url(#r)')
    rnd = random.Random(7)
    sp = ''
    for _ in range(40):
        x, y, s = rnd.uniform(10, 950), rnd.uniform(10, 1760), rnd.uniform(4, 11)
        sp += poly(star_points(x, y, s, s * 0.3, 4), '#ffffff')
    body += g(sp, opacity=0.3)
    return w, h, svg(w, h, body, defs)


def logo_svg(w, h, big=False):
    """The casino's name in a marquee: two lines on the splash screen, one line in the lobby."""
    defs = lg('f', [(0, '#ffffff'), (0.35, '#ffe066'), (1, '#ff9800')])
    defs += lg('m', [(0, '#b0124a'), (1, '#4a0526')])
    defs += lg('t', [(0, '#fff8c4'), (0.5, '#ffc928'), (1, '#a86400')], 0, 0, 1, 1)
    cx = w / 2
    rx = h * 0.28 if big else h * 0.45
    body = rect(6, 6, w - 12, h - 12, 'url(#m)', rx=rx, stroke='url(#t)', stroke_width=6 if not big else 8)
    n, br, by = (26, 7, 24) if big else (30, 4.5, 14)
    x0, x1 = max(40, rx * 0.75), w - max(40, rx * 0.75)
    for i in range(n):
        x = x0 + i * (x1 - x0) / (n - 1.0)
        body += circle(x, by, br, '#fff59d' if i % 2 else '#ff4081') + circle(x, h - by, br,
                                                                              '#ff4081' if i % 2 else '#fff59d')
    name = CASINO if big else CASINO + ' CASINO'
    s1 = min(h * (0.42 if big else 0.5), w * 0.84 / (len(name) * 0.72))
    y1 = h * 0.43 if big else h / 2
    fit = " textLength='%s' lengthAdjust='spacingAndGlyphs'" % num(min(len(name) * s1 * 0.72, w * 0.86))
    body += text(cx + 4, y1 + 4, name, s1, '#000000', family='serif', extra=" opacity='0.45'" + fit)
    body += text(cx, y1, name, s1, 'url(#f)', family='serif', stroke='#3d0018', sw=s1 * 0.11, extra=fit)
    if big:
        s2 = h * 0.22
        body += text(cx, h * 0.74, 'C A S I N O', s2, '#ffffff', stroke='#3d0018', sw=s2 * 0.12)
    return svg(w, h, body, defs)


def splash_art_svg():
    """Three sevens over a glow, for the splash screen."""
    w, h = 760, 260
    defs = rg('gl', [(0, '#fff59d', 0.8), (1, '#fff59d', 0)])
    body = rect(0, 0, w, h, 'url(#gl)')
    for i, x in enumerate((40, 255, 470)):
        d, b = symbols.seven({'c': ('red', 'gold', 'red')[i]}, 'k%d' % i)
        defs += d
        body += g(b, x, 10, 1.2)
    return w, h, svg(w, h, body, defs)


def credits_panel_svg():
    w, h = 380, 84
    defs = lg('p', [(0, '#1a0626'), (1, '#000000')]) + rg('c', [(0, '#fff8c4'), (0.55, '#ffc928'), (1, '#b36b00')])
    body = rect(3, 3, w - 6, h - 6, 'url(#p)', rx=40, stroke='#ffc928', stroke_width=4)
    body += circle(42, 42, 30, 'url(#c)', stroke='#6d3d00', stroke_width=3)
    body += poly(star_points(42, 43, 14, 6), '#fff3b0', stroke='#8a5200', stroke_width=2)
    return svg(w, h, body, defs)


def top_svg():
    defs = lg('t', [(0, '#2a0a3e'), (1, '#12021c')])
    return svg(960, 112, rect(0, 0, 960, 112, 'url(#t)') + rect(0, 108, 960, 4, '#ffc928'), defs)


def icon_svg(mid):
    m = MACHINES[mid]
    p = m['pal']
    defs = lg('b', [(0, p['bg1']), (1, p['bg2'])])
    defs += lg('t', [(0, '#fff8c4'), (0.5, p['trim']), (1, ui.shade(p['trim'], 0.5))], 0, 0, 1, 1)
    defs += rg('h', [(0, '#ffffff', 0.55), (1, '#ffffff', 0)], 0.5, 0.45, 0.5)
    body = rect(4, 8, ICON_W - 8, ICON_H - 10, '#000000', rx=28, opacity='0.5')
    body += rect(4, 4, ICON_W - 8, ICON_H - 10, 'url(#b)', rx=28, stroke='url(#t)', stroke_width=6)
    body += circle(145, 130, 115, 'url(#h)')
    d, b = symbols.fragment(mid, m['key'], 'k')
    defs += d
    body += g(b, 30, 40, 0.92)
    body += rect(14, 224, ICON_W - 28, 62, p['ink'], rx=18, stroke='url(#t)', stroke_width=3)
    title = m['title']
    size = 34
    length = min(len(title) * size * 0.68, ICON_W - 50)
    body += text(ICON_W / 2, 255, title, size, p['title1'], stroke='#000000', sw=4,
                 extra=" textLength='%s' lengthAdjust='spacingAndGlyphs'" % num(length))
    return svg(ICON_W, ICON_H, body, defs)


def mini_wheel_svg(r=38):
    size = 2 * r + 8
    c = size / 2
    cols = ['#e53935', '#ffd740', '#43a047', '#2979ff', '#ab47bc', '#ff9100']
    body = circle(c, c, r + 3, '#ffc928', stroke='#5d3a00', stroke_width=3)
    for i in range(12):
        body += path(sector_path(c, c, r - 2, i * 30, i * 30 + 30), cols[i % 6])
    body += circle(c, c, 8, '#ffc928', stroke='#5d3a00', stroke_width=2.5)
    return size, svg(size, size, body)


def mini_pointer_svg():
    return svg(26, 30, poly([(3, 3), (23, 3), (13, 27)], '#ff1744', stroke='#3d0000', stroke_width=3,
                            stroke_linejoin='round'))


def lock_badge_svg():
    w = h = 120
    defs = rg('l', [(0, '#000000', 0.6), (1, '#000000', 0)])
    body = circle(60, 60, 60, 'url(#l)') + g(ui.icon_lock(), 15, 12, 1.5)
    return svg(w, h, body, defs)


def hourly_panel_svg():
    w, h = 620, 130
    defs = lg('p', [(0, '#3a0d54'), (1, '#16031f')])
    body = rect(3, 3, w - 6, h - 6, 'url(#p)', rx=40, stroke='#ffc928', stroke_width=5)
    body += circle(62, 65, 32, '#ffffff', stroke='#5d3200', stroke_width=5)
    body += path('M62 43V65L78 75', 'none', stroke='#5d3200', stroke_width=6, stroke_linecap='round')
    body += text(232, 46, 'HOURLY BONUS', 32, '#ffc928')
    body += text(232, 88, 'READY IN', 32, '#ffffff')
    return svg(w, h, body, defs)


def collect_svg():
    w, h = 620, 130
    defs, body = ui.button_body(w, h, ('#b4ff8a', '#1e9e1e', '#063a06'), rx=40)
    d2 = rg('c', [(0, '#fff8c4'), (0.55, '#ffc928'), (1, '#b36b00')], 0.38, 0.35, 0.7)
    for x in (62, 558):
        body += circle(x, 62, 36, 'url(#c)', stroke='#6d3d00', stroke_width=3)
        body += poly(star_points(x, 63, 17, 7), '#fff3b0', stroke='#8a5200', stroke_width=2)
    body += text(310, 44, 'COLLECT BONUS', 46, '#ffffff', stroke='#063a06', sw=6)
    body += text(310, 92, '+500 FREE CREDITS', 32, '#ffea00', stroke='#063a06', sw=5)
    return svg(w, h, body, defs + d2)


def hourly_bg_svg():
    w, h = 960, 190
    defs = lg('b', [(0, '#2a0a3e', 0), (0.25, '#2a0a3e', 0.9), (1, '#0b0114')])
    body = rect(0, 0, w, h, 'url(#b)') + rect(0, 14, w, 4, '#ffc928', opacity='0.8')
    return svg(w, h, body, defs)


def build_pictures(lib):
    w, h, s = casino_bg_svg()
    lib.pic('casinoBg', w, h, s)
    lib.pic('lobbyTitle', 860, 104, logo_svg(860, 104))
    lib.pic('splashLogo', 860, 420, logo_svg(860, 420, big=True))
    w, h, s = splash_art_svg()
    lib.pic('splashArt', w, h, s)
    lib.pic('lobbyTop', 960, 112, top_svg())
    lib.pic('creditsPanel', 380, 84, credits_panel_svg())
    for _, mid, _ in UNLOCKS:
        lib.pic('icon_' + mid, ICON_W, ICON_H, icon_svg(mid))
    size, s = mini_wheel_svg()
    lib.pic('miniWheel', size, size, s)
    lib.pic('miniPointer', 26, 30, mini_pointer_svg())
    lib.pic('lockBadge', 120, 120, lock_badge_svg())
    lib.pic('hourlyPanel', 620, 130, hourly_panel_svg())
    lib.pic('btnCollectBonus', 620, 130, collect_svg())
    lib.pic('hourlyBg', 960, 190, hourly_bg_svg())


def splash(lib):
    # The game moves the splash down on tall screens; the backdrop's end colours reach beyond it
    # both ways, so that no band shows above or below on 20:9 and taller screens.
    kids = [R(-480, -600, 960, 600, '#4a0f6e'), R(-480, 1990, 960, 1200, '#0b0114'),
            P('casinoBg', -480, 0),
            P('splashArt', -380, 250),
            P('splashLogo', -430, 520),
            T(None, -300, 1020, 600, 60, 'FREE SOCIAL CASINO', 40, '#ffe066'),
            T(None, -300, 1080, 600, 50, 'PLAY CREDITS ONLY', 32, '#ffffff'),
            T(None, -240, 1210, 480, 56, 'LOADING...', 40, '#ffffff'),
            R(-175, 1280, 350, 52, '#12021c', radius=26, stroke='#ffc928', strokeWidth=4),
            R(-162.5, 1290, 325, 32, '#ffc928', name='loadingBar', radius=16)]
    return C(None, kids)


def lobby(lib):
    kids = [P('casinoBg', -480, 0), P('lobbyTop', -480, 0), P('creditsPanel', -470, 14),
            T('totalCredits', -388, 22, 290, 68, '50,000', 46, '#ffffff', align='left'),
            P('levelStar', -76, 8),
            T('levelNumberDisplay', -76, 26, 96, 60, '1', 36, '#3d1f00'),
            CL('levelBar', [P('levelTrack', 0, 0), R(5, 5, 320, 30, '#39e75f', name='levelMask', radius=15)],
               x=24, y=36),
            B('settingsBtn', [P('btnGear')], x=374, y=14, say='Settings'),
            P('lobbyTitle', -430, 116)]
    icons, wheels_, locks = [], [], []
    msize = lib.pictures['miniWheel']['w']
    for slot, (n, mid, level) in enumerate(UNLOCKS):
        x, y = COLS[slot % 3], (slot // 3) * ROW_H
        icons.append(B('game%d' % n, [P('icon_' + mid)], x=x, y=y, say=MACHINES[mid]['title']))
        if MACHINES[mid]['hasWheel']:
            wheels_.append(C('icon%dWheel' % n, [
                CL('wheelInside', [P('miniWheel', ox=msize / 2, oy=msize / 2)]),
                P('miniPointer', -13, -msize / 2 - 14)], x=x + 244, y=y + 50, taps=False, tapChildren=False))
        locks.append(CL('lockedOrUnlocked%d' % n, [
            on((1, 1), R(0, 0, ICON_W, ICON_H - 6, '#000000', radius=28, alpha=0.62)),
            on((1, 1), P('lockBadge', 85, 58)),
            on((1, 1), T(None, 0, 176, ICON_W, 54, 'LEVEL %d' % level, 44, '#ffd54f')),
        ], x=x, y=y, totalFrames=2, taps=False, tapChildren=False))
    wheels_.sort(key=lambda e: int(e['name'][4:-5]))
    kids.append(C('iconHolder', icons + wheels_ + locks, y=ICON_HOLDER_Y))
    kids.append(P('hourlyBg', 0, 1700, name='hourlyBg', ox=480, oy=180))
    kids.append(CL('hourlyBonusMc', [
        on((1, 1), P('hourlyPanel', -310, -65)),
        on((1, 1), T('bonusTimeLeft', 50, -48, 230, 96, '59 : 59', 54, '#ffffff')),
        on((2, 2), B('collectBtn', [P('btnCollectBonus', -310, -65)], say='Collect hourly bonus')),
    ], y=1598, totalFrames=2))
    return C(None, kids)


def build(lib):
    build_pictures(lib)
    lib.cls('splashScreen', splash(lib))
    lib.cls('lobby', lobby(lib))
    lib.cls('coinNew', C(None, [P('coin', ox=40, oy=40)]))
