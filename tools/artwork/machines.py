"""The twelve machine screens and the ten pay chart pages.

Screen coordinates: centred on x = 0 (-480..480), design height 1708. Reels stand at REEL_X,
REEL_W wide; each machine's reel window (top, height) and stop base are the game's numbers.
The control bar `buttonCont` is drawn above its origin, which the game puts at y 1708, 1720 or
1820; the texts the game writes (credits, bet, win) stay at the screen's top level, in the info bar
under the reels.
"""

from svgkit import (svg, lg, rg, rect, circle, path, poly, text, g, star_points, num, P, R, T, C, B, CL, on)
from themes import MACHINES, ORDER, PAYCHART, REEL_X, REEL_W
import symbols
import ui
import wheels

WHEEL_R = 168
# The sound switch's names by frame: on, off.
SOUND = ['Sound on', 'Sound off']
BIG_FRAMES = 10


def cab_top(m):
    return m['winTop'] - 45


def cab_h(m):
    return m['winH'] + 80


def info_y(m):
    if not m['hasWheel']:
        return 1285
    return m['winTop'] + m['winH'] + 40


INFO_H = 104
# The control bar: everything between CTRL_TOP and CTRL_BOTTOM above its origin. The bottom keeps
# the buttons on screen in the tall layouts too (origin at 1720 or 1820, screen stretched 1.15 on
# stages 1920 or 1973 high); the top stays below the info bar in the 1708 layout.
CTRL_TOP, CTRL_BOTTOM = -300, -106


FEATURE = {'gameEleven': 'BONUS WHEEL ON REEL 3', 'gameTwelve': 'SMALL WINS RESPIN FREE!'}


# ---------------------------------------------------------------- pictures

def bg_svg(m):
    p = m['pal']
    w, h = 960, 1920
    defs = lg('b', [(0, p['bg1']), (0.55, ui.shade(p['bg1'], 0.55)), (1, p['bg2'])])
    defs += rg('r', [(0, '#ffffff', 0.22), (1, '#ffffff', 0)], 0.5, 0.22, 0.6)
    body = rect(0, 0, w, h, 'url(#b)')
    rays = ''
    for i in range(18):
        a0, a1 = i * 20, i * 20 + 9
        from svgkit import sector_path
        rays += path(sector_path(480, 380, 1300, a0, a1), '#ffffff')
    body += g(rays, opacity=0.05)
    body += rect(0, 0, w, h, 'url(#r)')
    # sparkles
    import random
    import zlib
    # Seeded from the title's bytes: str hash() changes from run to run, which would draw new
    # sparkles at every regeneration of the library.
    rnd = random.Random(zlib.crc32(m['title'].encode()) & 0xffff)
    sp = ''
    for _ in range(26):
        x, y, s = rnd.uniform(10, 950), rnd.uniform(110, 1650), rnd.uniform(4, 10)
        sp += poly(star_points(x, y, s, s * 0.3, 4), '#ffffff')
    body += g(sp, opacity=0.35)
    return w, h, svg(w, h, body, defs)


def top_bar_svg(m):
    p = m['pal']
    defs = lg('t', [(0, ui.shade(p['cab2'], 0.6)), (1, ui.shade(p['cab2'], 0.3))])
    body = rect(0, 0, 960, 104, 'url(#t)') + rect(0, 100, 960, 4, p['trim'])
    return svg(960, 104, body, defs)


def title_svg(m):
    p = m['pal']
    w, h = 900, 130
    defs = lg('f', [(0, '#ffffff'), (0.35, p['title1']), (1, p['title2'])])
    size = 92 if len(m['title']) <= 11 else 80
    body = text(w / 2 + 4, 58 + 5, m['title'], size, '#000000', family='serif', extra=" opacity='0.45'")
    body += text(w / 2, 58, m['title'], size, 'url(#f)', family='serif', stroke=p['ink'], sw=10)
    sub = m['sub']
    sw = len(sub) * 21 + 60
    body += rect(w / 2 - sw / 2, 96, sw, 34, p['ink'], rx=17, stroke=p['trim'], stroke_width=2)
    body += text(w / 2, 113, sub, 28, p['trim'])
    return svg(w, h, body, defs)


def title_big_svg(m):
    """The larger marquee of the two machines without an in-machine wheel."""
    p = m['pal']
    w, h = 920, 280
    defs = lg('f', [(0, '#ffffff'), (0.35, p['title1']), (1, p['title2'])])
    defs += lg('m', [(0, ui.shade(p['cab1'], 0.8)), (1, ui.shade(p['cab2'], 0.8))])
    body = rect(6, 6, w - 12, h - 12, 'url(#m)', rx=50, stroke=p['trim'], stroke_width=8)
    for i in range(24):
        x = 40 + i * (w - 80) / 23.0
        body += circle(x, 22, 7, '#fff59d' if i % 2 else p['glow']) + circle(x, h - 22, 7,
                                                                             p['glow'] if i % 2 else '#fff59d')
    words = m['title'].split(' ')
    body += text(w / 2 + 5, 105, words[0], 110, '#000000', family='serif', extra=" opacity='0.45'")
    body += text(w / 2, 100, words[0], 110, 'url(#f)', family='serif', stroke=p['ink'], sw=12)
    body += text(w / 2 + 5, 200, words[1], 92, '#000000', family='serif', extra=" opacity='0.45'")
    body += text(w / 2, 195, words[1], 92, 'url(#f)', family='serif', stroke=p['ink'], sw=11)
    return w, h, svg(w, h, body, defs)


def feature_svg(m, label):
    p = m['pal']
    w, h = 860, 90
    defs = lg('f', [(0, ui.shade(p['cab1'], 0.9)), (1, ui.shade(p['cab2'], 0.9))])
    body = poly([(0, 12), (36, 45), (0, 78), (60, 78), (60, 12)], ui.shade(p['cab2'], 0.6))
    body += poly([(w, 12), (w - 36, 45), (w, 78), (w - 60, 78), (w - 60, 12)], ui.shade(p['cab2'], 0.6))
    body += rect(36, 3, w - 72, h - 6, 'url(#f)', rx=20, stroke=p['trim'], stroke_width=4)
    body += text(w / 2, h / 2, label, 44, '#ffffff', stroke=p['ink'], sw=6)
    return svg(w, h, body, defs)


def cabinet_svg(m):
    p = m['pal']
    H = m['winH']
    w, h = 900, cab_h(m)
    top = cab_top(m)
    defs = lg('c', [(0, p['cab1']), (1, p['cab2'])])
    defs += lg('t', [(0, '#fff8c4'), (0.5, p['trim']), (1, ui.shade(p['trim'], 0.5))], 0, 0, 1, 1)
    body = rect(3, 8, w - 6, h - 8, '#000000', rx=40, opacity='0.45')
    body += rect(3, 3, w - 6, h - 8, 'url(#c)', rx=40, stroke='url(#t)', stroke_width=6)
    body += rect(24, 30, w - 48, H + 30, '#000000', rx=18, opacity='0.55', stroke='url(#t)', stroke_width=3)
    for x in REEL_X:
        body += rect(x + 450 - 5, 45 - 5, REEL_W + 10, H + 10, '#ffffff', rx=8, stroke='#111111',
                     stroke_width=4)
    for i in range(18):
        x = 50 + i * 800 / 17.0
        col = p['glow'] if i % 2 else '#ffffff'
        body += circle(x, 16, 6, col) + circle(x, h - 16, 6, col)
    y = m['stopBase'] + 100 - top
    body += poly([(6, y - 22), (30, y), (6, y + 22)], '#ff1744', stroke='#ffffff', stroke_width=3)
    body += poly([(w - 6, y - 22), (w - 30, y), (w - 6, y + 22)], '#ff1744', stroke='#ffffff', stroke_width=3)
    return w, h, svg(w, h, body, defs)


def reel_shade_svg(h):
    defs = lg('s', [(0, '#000000', 0.5), (0.2, '#000000', 0), (0.8, '#000000', 0), (1, '#000000', 0.5)])
    return svg(REEL_W, h, rect(0, 0, REEL_W, h, 'url(#s)'), defs)


def payline_svg():
    w, h = 810, 24
    body = rect(0, 8, w, 8, '#ff1744', rx=4, opacity='0.55', stroke='#ffffff', stroke_width=1.5)
    return svg(w, h, body)


def frame_glow_svg(w, h, col, m=20, rx=16, bulbs=False):
    """A glowing frame whose inner edge is the rectangle (m, m, w - 2m, h - 2m)."""
    body = ''
    for sw, op in ((m * 1.8, 0.18), (m * 1.1, 0.35), (m * 0.6, 0.7)):
        body += rect(m, m, w - 2 * m, h - 2 * m, 'none', rx=rx, stroke=col, stroke_width=sw, opacity=str(op))
    body += rect(m, m, w - 2 * m, h - 2 * m, 'none', rx=rx, stroke='#ffffff', stroke_width=4)
    if bulbs:
        for i in range(12):
            x = m + i * (w - 2 * m) / 11.0
            body += circle(x, m, 6, '#ffffff') + circle(x, h - m, 6, '#ffffff')
    return svg(w, h, body)


def big_win_banner_svg(cols):
    w, h = 560, 96
    c1, c2, ink = cols
    defs = lg('b', [(0, c1), (1, c2)])
    body = poly([(0, 18), (40, 48), (0, 78), (70, 78), (70, 18)], ui.shade(c2, 0.6))
    body += poly([(w, 18), (w - 40, 48), (w, 78), (w - 70, 78), (w - 70, 18)], ui.shade(c2, 0.6))
    body += rect(40, 4, w - 80, h - 8, 'url(#b)', rx=20, stroke='#ffffff', stroke_width=5)
    body += text(w / 2, h / 2, 'BIG WIN!', 64, '#ffffff', stroke=ink, sw=8)
    return svg(w, h, body, defs)


def info_bar_svg(m):
    p = m['pal']
    w, h = 940, INFO_H
    defs = lg('i', [(0, ui.shade(p['cab2'], 0.5)), (1, ui.shade(p['cab2'], 0.25))])
    body = ''
    for x, pw, label in ((10, 370, 'CREDITS'), (395, 210, 'BET'), (620, 310, 'WIN')):
        body += rect(x, 2, pw, h - 4, 'url(#i)', rx=20, stroke=p['trim'], stroke_width=4)
        body += text(x + pw / 2, 22, label, 28, p['trim'])
    return svg(w, h, body, defs)


def jackpot_panel_svg(m):
    p = m['pal']
    w, h = 455, 150
    defs = lg('j', [(0, '#4a0000'), (1, '#120000')]) + lg('t', [(0, '#fff8c4'), (0.5, '#ffc928'), (1, '#b36b00')])
    body = rect(3, 3, w - 6, h - 6, 'url(#j)', rx=26, stroke='url(#t)', stroke_width=6)
    for i in range(14):
        x = 26 + i * (w - 52) / 13.0
        body += circle(x, 14, 4.5, '#fff59d' if i % 2 else '#ff5252')
    body += text(w / 2, 40, 'PROGRESSIVE JACKPOT', 30, 'url(#t)', stroke='#2a0000', sw=4,
                 extra=" textLength='380' lengthAdjust='spacingAndGlyphs'")
    body += text(w - 48, 106, 'x BET', 28, '#ffd54f')
    return svg(w, h, body, defs)


def badge_100x_svg():
    w, h = 220, 130
    defs = lg('b', [(0, '#ff6e6e'), (1, '#a00000')]) + lg('t', [(0, '#fff8c4'), (0.5, '#ffc928'), (1, '#b36b00')])
    body = g(poly(star_points(0, 0, 62, 48, 16), 'url(#t)', stroke='#5d3200', stroke_width=3), w / 2, h / 2)
    body += rect(8, 36, w - 16, 58, 'url(#b)', rx=16, stroke='#ffffff', stroke_width=4)
    body += text(w / 2, 65, '100X', 54, '#ffffff', stroke='#3d0000', sw=7)
    return w, h, svg(w, h, body, defs)


def timer_badge_svg():
    w, h = 455, 80
    defs = lg('b', [(0, '#7c4dff'), (1, '#311b92')])
    body = rect(2, 2, w - 4, h - 4, 'url(#b)', rx=38, stroke='#ffd54f', stroke_width=4)
    body += text(112, 40, '2X WINS', 38, '#ffea00', stroke='#1a0040', sw=5)
    return svg(w, h, body, defs)


def timer_badge_small_svg():
    w, h = 260, 80
    defs = lg('b', [(0, '#7c4dff'), (1, '#311b92')])
    body = rect(2, 2, w - 4, h - 4, 'url(#b)', rx=38, stroke='#ffd54f', stroke_width=4)
    body += circle(46, 40, 32, '#ffd54f', stroke='#1a0040', stroke_width=3)
    body += text(46, 40, '2X', 34, '#1a0040')
    return svg(w, h, body, defs)


def don_svg():
    w, h = 450, 100
    defs, body = ui.button_body(w, h, ('#ff8a80', '#d50000', '#3d0000'), rx=30)
    card = rect(0, 0, 40, 56, '#ffffff', rx=6, stroke='#3d0000', stroke_width=3)
    body += g(card + text(20, 28, '?', 36, '#d50000'), 18, 18)
    body += text(250, 32, 'DOUBLE', 40, '#ffea00', stroke='#3d0000', sw=5)
    body += text(250, 68, 'OR NOTHING', 32, '#ffffff', stroke='#3d0000', sw=4)
    return svg(w, h, body, defs)


def nudge_arrow_svg():
    w, h = 90, 80
    defs = lg('a', [(0, '#ffff8d'), (1, '#ff6d00')])
    body = poly([(24, 4), (66, 4), (66, 34), (86, 34), (45, 76), (4, 34), (24, 34)], 'url(#a)', stroke='#3d1400',
                stroke_width=5, stroke_linejoin='round')
    return w, h, svg(w, h, body, defs)


def ctrl_panel_svg(m):
    p = m['pal']
    w, h = 960, 620
    defs = lg('c', [(0, ui.shade(p['cab1'], 0.7)), (0.3, ui.shade(p['cab2'], 0.6)), (1, ui.shade(p['cab2'], 0.3))])
    body = rect(0, 0, w, h, 'url(#c)') + rect(0, 0, w, 5, p['trim'])
    y = 306 + CTRL_BOTTOM + 34  # the strip under the buttons
    for i in range(30):
        body += circle(18 + i * 924 / 29.0, y, 5, p['glow'] if i % 2 else '#ffffff', opacity='0.8')
    body += text(w / 2, y + 38, 'PLAY CREDITS ONLY  -  NO REAL MONEY', 28, p['trim'], weight='bold',
                 extra=" opacity='0.8'")
    return svg(w, h, body, defs)


def spin_btn_svg(m):
    p = m['pal']
    top = ui.shade(p['accent'], 1.5)
    return ui.button_svg(338, 104, [('SPIN', 66)], (top, p['accent'], ui.shade(p['accent'], 0.3)), rx=34)


def paychart_svg(m):
    p = m['pal']
    w, h = 940, 1660
    defs = lg('p', [(0, ui.shade(p['bg1'], 0.8)), (1, p['bg2'])])
    defs += lg('t', [(0, '#fff8c4'), (0.5, p['trim']), (1, ui.shade(p['trim'], 0.5))], 0, 0, 1, 1)
    defs += lg('f', [(0, '#ffffff'), (0.35, p['title1']), (1, p['title2'])])
    body = rect(4, 4, w - 8, h - 8, 'url(#p)', rx=40, stroke='url(#t)', stroke_width=8)
    size = 84 if len(m['title']) <= 11 else 72
    body += text(w / 2, 92, m['title'], size, 'url(#f)', family='serif', stroke=p['ink'], sw=10)
    body += rect(w / 2 - 170, 148, 340, 60, p['ink'], rx=30, stroke=p['trim'], stroke_width=3)
    body += text(w / 2, 178, 'PAYTABLE', 40, p['trim'])
    body += rect(20, 230, w - 40, 1320, '#000000', rx=24, opacity='0.35')
    # The strip below the rows holds the page buttons (the rows' first note says how wins pay).
    body += rect(w / 2 - 110, 1568, 220, 72, p['ink'], rx=36, stroke=p['trim'], stroke_width=3)
    return w, h, svg(w, h, body, defs)


def build_pictures(lib):
    lib.pic('payline', 810, 24, payline_svg())
    for hh in sorted({m['winH'] for m in MACHINES.values()}):
        lib.pic('reelShade%d' % hh, REEL_W, hh, reel_shade_svg(hh))
        lib.pic('reelGlow%d' % hh, REEL_W + 40, hh + 40, frame_glow_svg(REEL_W + 40, hh + 40, '#ffd600'))
        lib.pic('fastGlow%d' % hh, REEL_W + 40, hh + 40, frame_glow_svg(REEL_W + 40, hh + 40, '#ff3d00'))
        # The win glow around the cabinet, placed 75 above the reels: it ends 40 below them, where the
        # info bar begins, so that it never lights over the CREDITS, BET and WIN labels.
        glow_h = hh + 75 + 40
        lib.pic('cabGlow%d' % hh, 960, glow_h, frame_glow_svg(960, glow_h, '#ffea00', m=30, rx=40))
        lib.pic('cabGlowBig%d' % hh, 960, glow_h, frame_glow_svg(960, glow_h, '#ff4081', m=30, rx=40,
                                                                 bulbs=True))
    lib.pic('winBox', 830, 236, frame_glow_svg(830, 236, '#ffd600', m=18, rx=14))
    lib.pic('winBoxW', 830, 236, frame_glow_svg(830, 236, '#ffffff', m=18, rx=14))
    lib.pic('bigWinBanner1', 560, 96, big_win_banner_svg(('#ff4081', '#aa00ff', '#2a0040')))
    lib.pic('bigWinBanner2', 560, 96, big_win_banner_svg(('#ffea00', '#ff6d00', '#3d1400')))
    w, h, s = badge_100x_svg()
    lib.pic('badge100x', w, h, s)
    lib.pic('timerBadge', 455, 80, timer_badge_svg())
    lib.pic('timerBadgeSmall', 260, 80, timer_badge_small_svg())
    lib.pic('btnDON', 450, 100, don_svg())
    w, h, s = nudge_arrow_svg()
    lib.pic('nudgeArrow', w, h, s)
    lib.pic('wheelPointer', 60, 70, wheels.pointer(60, 70))
    for lit in (0, 1):
        size, s = wheels.bulb_ring(WHEEL_R + 15, 24, lit)
        lib.pic('wheelBulbs%d' % lit, size, size, s)
    # control bar buttons (shared)
    cb = lib.pic
    cb('btnPaytable', 290, 80, ui.button_svg(290, 80, [('PAYTABLE', 34)], ui.PURPLE, icon=ui.icon_list()))
    cb('btnMenu', 290, 80, ui.button_svg(290, 80, [('MENU', 36)], ui.PURPLE, icon=ui.icon_gear()))
    cb('btnLeaders', 290, 80, ui.button_svg(290, 80, [('LEADERS', 34)], ui.BLUE, icon=ui.icon_trophy()))
    cb('btnVideo', 290, 80, ui.button_svg(290, 80, [('2X WINS', 34)], ui.GREEN, icon=ui.icon_play()))
    cb('btnBetPlus', 170, 104, ui.button_svg(170, 104, [('BET +', 40)], ui.BLUE, rx=28))
    cb('btnBetMinus', 170, 104, ui.button_svg(170, 104, [('BET \u2212', 40)], ui.BLUE, rx=28))
    cb('btnBetOne', 170, 104, ui.button_svg(170, 104, [('BET', 32), ('ONE', 36)], ui.BLUE, rx=28))
    cb('btnBetOneWide', 260, 104, ui.button_svg(260, 104, [('BET ONE', 40)], ui.BLUE, rx=28))
    cb('btnMaxBet', 210, 104, ui.button_svg(210, 104, [('MAX BET', 38)], ui.ORANGE, rx=28))
    cb('btnMaxBetWide', 300, 104, ui.button_svg(300, 104, [('MAX BET', 44)], ui.ORANGE, rx=28))
    for mid in ORDER:
        m = MACHINES[mid]
        w, h, s = bg_svg(m)
        cb('bg_' + mid, w, h, s)
        cb('topBar_' + mid, 960, 104, top_bar_svg(m))
        if m['hasWheel']:
            cb('title_' + mid, 900, 130, title_svg(m))
        else:
            w, h, s = title_big_svg(m)
            cb('title_' + mid, w, h, s)
            cb('feature_' + mid, 860, 90, feature_svg(m, FEATURE[mid]))
        w, h, s = cabinet_svg(m)
        cb('cab_' + mid, w, h, s)
        cb('info_' + mid, 940, INFO_H, info_bar_svg(m))
        cb('ctrl_' + mid, 960, 620, ctrl_panel_svg(m))
        cb('btnSpin_' + mid, 338, 104, spin_btn_svg(m))
        if m['hasWheel']:
            p = m['pal']
            size, s = wheels.wheel_face(WHEEL_R, wheels.MACHINE_WHEEL, [p['accent'], ui.shade(p['cab2'], 0.8),
                                                                        p['cab1'], '#2a2a3a'])
            cb('wheel_' + mid, size, size, s)
            size, s = wheels.light_ring(WHEEL_R + 10, WHEEL_R + 70, p['glow'])
            cb('wheelLight_' + mid, size, size, s)
            cb('jpPanel_' + mid, 455, 150, jackpot_panel_svg(m))
        if mid in PAYCHART:
            w, h, s = paychart_svg(m)
            cb('paychart_' + mid, w, h, s)


# ---------------------------------------------------------------- screens

def centred(picname, lib, **kw):
    pic = lib.pictures[picname]
    return P(picname, ox=pic['w'] / 2, oy=pic['h'] / 2, **kw)


def level_group(p):
    bar = CL('levelBar', [P('levelTrack', 0, 0), R(5, 5, 320, 30, '#39e75f', name='levelMask', radius=15)],
             x=-125, y=32)
    return [P('levelStar', -215, 4), bar,
            T('levelNumberDisplay', -215, 26, 96, 60, '1', 36, '#3d1f00')]


def control_bar(mid, m):
    kids = [P('ctrl_' + mid, -480, CTRL_TOP - 6)]
    wheel = m['hasWheel']
    r1, r2 = CTRL_TOP, CTRL_BOTTOM - 104
    kids.append(B('settingBtn', [P('btnPaytable' if wheel else 'btnMenu')], x=-462, y=r1,
                  say='Pay table' if wheel else 'Menu'))
    kids.append(B('leaderBoardBtn', [P('btnLeaders')], x=-145, y=r1, say='Leaderboard'))
    kids.append(B('videoBtn', [P('btnVideo')], x=172, y=r1, say='Double wins, watch a video'))
    if wheel:
        steps_down = mid in ('gameOne', 'gameSix')
        kids.append(B('betMinusBtn', [P('btnBetMinus' if steps_down else 'btnBetPlus')], x=-462, y=r2,
                      say='Bet down' if steps_down else 'Bet up'))
        kids.append(B('betOneBtn', [P('btnBetPlus' if steps_down else 'btnBetOne')], x=-280, y=r2,
                      say='Bet up' if steps_down else 'Bet one'))
        kids.append(B('betMaxBtn', [P('btnMaxBet')], x=-98, y=r2, say='Max bet'))
    else:
        kids.append(B('betOneBtn', [P('btnBetOneWide')], x=-462, y=r2, say='Bet up'))
        kids.append(B('betMaxBtn', [P('btnMaxBetWide')], x=-190, y=r2, say='Max bet'))
    # The spins left while autoplay runs, on a badge at the button's corner: inside the button's
    # touch area, so that a tap on a badge is Spin's and no neighbour's.
    badge = C('autoplayBadge', [R(0, 0, 124, 54, '#2a0b00', radius=27, stroke='#ffd54f', strokeWidth=4),
                                T('autoplayText', 0, 0, 124, 54, '', 34, '#ffe066')], x=214, y=-4, visible=False)
    # Quick spin on, at the other corner.
    quick = C('quickBadge', [R(0, 0, 124, 54, '#06270f', radius=27, stroke='#69f0ae', strokeWidth=4),
                             T(None, 0, 0, 124, 54, 'QUICK', 30, '#b9f6ca')], x=0, y=-4, visible=False)
    kids.append(B('spinBtn', [P('btnSpin_' + mid), badge, quick], x=124, y=r2, say='Spin'))
    return C('buttonCont', kids, y=1708)


def reel_strip(mid, m, i, stop):
    n = len(m['symbols'])
    kids = [P(symbols.symbol_name(mid, k), 0, 200 * k) for k in range(n)]
    return CL('reel%d' % (i + 1), kids, x=REEL_X[i], y=m['stopBase'] - 200 * stop)


def animation_clip(mid, m, i):
    n = len(m['symbols'])
    kids = [on((k + 1, k + 1), C(None, [P(symbols.symbol_name(mid, k)), P('symGlow')])) for k in range(n)]
    return CL('animation%d' % (i + 1), kids, x=REEL_X[i], y=m['stopBase'], totalFrames=n + 1,
              labels={'empty': n + 1})


def screen(lib, mid):
    m = MACHINES[mid]
    p = m['pal']
    top, H, sb = m['winTop'], m['winH'], m['stopBase']
    wheel = m['hasWheel']
    y0 = info_y(m)
    k = []
    k.append(P('bg_' + mid, -480, 0))
    # top bar
    k.append(P('topBar_' + mid, -480, 0))
    if wheel:
        k.append(B('lobbyBtn', [P('btnLobby')], x=-468, y=10, say='Lobby'))
        k.append(CL('soundOnOff', [on((1, 1), P('btnSoundOn')), on((2, 2), P('btnSoundOff'))], x=-346, y=10,
                    say=SOUND))
        k.append(B('settingBtn', [P('btnGear')], x=372, y=10, say='Settings'))
    else:
        k.append(CL('soundOnOff', [on((1, 1), P('btnSoundOn')), on((2, 2), P('btnSoundOff'))], x=-468, y=10,
                    say=SOUND))
    k += level_group(p)
    # title
    a0, a1 = 240, cab_top(m) - 10
    if wheel:
        k.append(P('title_' + mid, -450, 106))
        cy = (a0 + a1) / 2 + 10
        cx = -238
        lsize = lib.pictures['wheelLight_' + mid]['w']
        k.append(CL('wheelLight', [P('wheelLight_' + mid, ox=lsize / 2, oy=lsize / 2)], x=cx, y=cy))
        wsize = lib.pictures['wheel_' + mid]['w']
        k.append(CL('wheel', [P('wheel_' + mid, ox=wsize / 2, oy=wsize / 2)], x=cx, y=cy))
        bsize = lib.pictures['wheelBulbs0']['w']
        k.append(CL('wheelSpinAnim', [on((1, 4), P('wheelBulbs0', ox=bsize / 2, oy=bsize / 2)),
                                      on((5, 8), P('wheelBulbs1', ox=bsize / 2, oy=bsize / 2))], x=cx, y=cy,
                    totalFrames=8))
        k.append(P('wheelPointer', cx - 30, cy - WHEEL_R - 52))
        # right column
        step = (a1 - a0) / 495.0
        k.append(P('jpPanel_' + mid, 10, a0))
        k.append(T('jackpotText', 40, a0 + 56, 330, 74, '50', 64, '#ffea00'))
        k.append(CL('hundredXImg', [centred('badge100x', lib)], x=125, y=a0 + 160 + 75 * step))
        k.append(T('singleMulVal', 250, a0 + 190 * step + 12, 210, 90, '', 64, '#ffea00'))
        k.append(CL('timerDisp', [P('timerBadge'), T('doubleTimeLeftText', 225, 8, 215, 64, '60 Sec', 42,
                                                     '#ffffff')], x=10, y=a0 + 300 * step))
        k.append(B('DONbtn', [P('btnDON')], x=12, y=a1 - 100, say='Double or nothing'))
    else:
        k.append(P('title_' + mid, -460, 112))
        k.append(CL('hundredXImg', [centred('badge100x', lib)], x=-335, y=530))
        k.append(T('singleMulVal', 270, 485, 190, 90, '', 64, '#ffea00'))
        k.append(CL('timerDisp', [P('timerBadgeSmall'), T('doubleTimeLeftText', 100, 8, 150, 64, '60 Sec', 40,
                                                          '#ffffff')], x=212, y=12))
        k.append(P('feature_' + mid, -430, top + H + 62))
        k.append(B('DONbtn', [P('btnDON')], x=-200, y=480, say='Double or nothing'))
    # cabinet and reels
    k.append(P('cab_' + mid, -450, cab_top(m)))
    stops = (1, 1, 1)
    for i in range(3):
        k.append(reel_strip(mid, m, i, stops[i]))
    for i in range(3):
        k.append(P('reelShade%d' % H, REEL_X[i], top))
    k.append(P('payline', -405, sb + 100 - 12))
    for i in range(3):
        k.append(CL('jackpotLight%d' % (i + 1), [P('reelGlow%d' % H, -20, -20)], x=REEL_X[i], y=top))
    k.append(CL('fastSpinLight', [P('fastGlow%d' % H, -20, -20)], x=REEL_X[2], y=top))
    for i in range(3):
        k.append(animation_clip(mid, m, i))
    k.append(CL('winBoxAnim', [on((2, 8), P('winBox', -415, -18)), on((9, 12), P('winBoxW', -415, -18))],
                y=sb, totalFrames=16))
    if mid == 'gameFour':
        for i in range(3):
            k.append(CL('arrowReel%d' % (i + 1), [centred('nudgeArrow', lib)], x=REEL_X[i] + REEL_W / 2,
                        y=top - 28))
    # info bar and the texts the game writes
    k.append(P('info_' + mid, -470, y0))
    k.append(T('creditText', -452, y0 + 38, 354, 62, '50,000', 46, '#ffffff'))
    k.append(T('betText', -67, y0 + 38, 194, 62, '3', 48, '#ffffff'))
    k.append(T('winText', 158, y0 + 38, 294, 62, '0', 48, '#ffea00'))
    if wheel:
        k.append(CL('smallWinLight', [P('cabGlow%d' % H, -480, -75)], y=top))
        big = [C('bigwinLightInside', [P('cabGlowBig%d' % H, -480, -75)]),
               on((1, 5), P('bigWinBanner1', -280, H - 84)), on((6, 10), P('bigWinBanner2', -280, H - 84))]
        k.append(CL('bigWinLight', big, y=top, totalFrames=BIG_FRAMES, playing=True))
    k.append(control_bar(mid, m))
    # diagnostics
    k.append(T('dimension', 100, 0, 370, 12, '', 10, '#ffffff', align='right', alpha=0.5))
    if mid in ('gameTwo', 'gameSix', 'gameTwelve'):
        k.append(T('logs', -478, 0, 420, 36, '', 10, '#ffffff', align='left', alpha=0.5))
    # below the gear's touch area (0..120), so that a finger on the gear never lands on it
    k.append(B('stageHeight', [R(0, 0, 36, 36, '#ffffff', alpha=0.02)], x=440, y=126))
    for e in k:  # lights and animations lie over other things: taps pass through them
        if e.get('name', '').rstrip('123') in DECOR:
            e['taps'] = False
            e['tapChildren'] = False
    return C(None, k)


DECOR = {'wheelLight', 'wheelSpinAnim', 'jackpotLight', 'fastSpinLight', 'animation', 'winBoxAnim',
         'smallWinLight', 'bigWinLight', 'arrowReel', 'hundredXImg', 'dimension', 'logs'}


def paychart_page(mid):
    m = MACHINES[mid]
    kids = [R(-480, 0, 960, 2220, m['pal']['bg2'], alpha=0.96),
            P('paychart_' + mid, -470, 24),
            C('payRows', [], x=-440, y=260),
            B('closeBtn', [P('btnClose')], x=364, y=44, say='Close pay table'),
            # The chart's pages: the rows, then the machine's odds; a swipe turns them too.
            B('prevBtn', [P('btnPagePrev')], x=-440, y=1583, say='Previous page'),
            T('pageText', -110, 1592, 220, 72, '1 / 2', 36, '#ffffff', taps=False),
            B('nextBtn', [P('btnPageNext')], x=240, y=1583, say='Next page')]
    return C(None, kids)


def build(lib):
    build_pictures(lib)
    for mid in ORDER:
        lib.cls(mid, screen(lib, mid))
    for mid in PAYCHART:
        lib.cls(mid + 'Paychart', paychart_page(mid))
