"""The play options' artwork: the autoplay panel, the big-win celebration overlay and the settings
overlay's quick-spin and autoplay rows.

The panel and the celebration are added on a machine screen, centred on their own x = 0; both start
with a full-screen backdrop, so that taps do not reach the machine beneath.
"""

from svgkit import svg, lg, rg, rect, circle, poly, text, star_points, P, R, T, C, B, CL, on
import ui

FULL_H = 2220
SPINS = ['10', '25', '50', '100', 'UNTIL STOP']
LOSS = ['NONE', '1,000', '10,000', '100,000']
WIN = ['NONE', '15x', '50x', '100x']
# What each row's choices are called for assistive technology, and the panel's height: the choices
# are drawn CHOICE_H high, rows far enough apart that each one's touch area (grown to a fingertip by
# touch.py) stays clear of its neighbours'.
SPINS_SAY = ['10 spins', '25 spins', '50 spins', '100 spins', 'Until stopped']
LOSS_SAY = ['No loss limit', 'Loss limit 1,000', 'Loss limit 10,000', 'Loss limit 100,000']
WIN_SAY = ['No win limit', 'Win limit 15 times the bet', 'Win limit 50 times the bet', 'Win limit 100 times the bet']
CHOICE_H = 100
PANEL_H = 1220
TIERS = [('BIG WIN', ('#fff59d', '#f0a000', '#5d3200')),
         ('MEGA WIN', ('#ffb3e6', '#d81b90', '#4a0030')),
         ('EPIC WIN', ('#b3f0ff', '#00a0d8', '#002a40'))]


def choice_pics(lib, key, label, w, h=CHOICE_H):
    lib.pic('ap_%s_off' % key, w, h, ui.button_svg(w, h, [(label, 34)], ui.GREY, rx=24))
    lib.pic('ap_%s_on' % key, w, h, ui.button_svg(w, h, [(label, 34)], ui.GREEN, rx=24))


def choice(key, name, x, y, say):
    """A choice shows frame 2 when chosen; it is said with its state."""
    return CL(name, [on((1, 1), P('ap_%s_off' % key)), on((2, 2), P('ap_%s_on' % key))], x=x, y=y, totalFrames=2,
              say=[say, say + ', chosen'])


def banner_svg(cols):
    w, h = 880, 300
    top, mid, ink = cols
    defs = lg('b', [(0, top), (0.5, mid), (1, ui.shade(mid, 0.5))]) + rg('r', [(0, '#ffffff'), (1, mid)])
    body = ''.join(poly(star_points(w / 2, h / 2, 430, 150, 16, rot=i * 11), 'url(#r)', opacity='0.18')
                   for i in range(2))
    body += rect(20, 70, w - 40, h - 140, 'url(#b)', rx=60, stroke=ink, stroke_width=8)
    body += rect(40, 82, w - 80, 40, '#ffffff', rx=20, opacity='0.3')
    for i in range(9):
        body += circle(70 + i * 92.5, 60, 12, '#ffffff', stroke=ink, stroke_width=3)
        body += circle(70 + i * 92.5, h - 60, 12, '#ffffff', stroke=ink, stroke_width=3)
    return svg(w, h, body, defs)


def build_pictures(lib):
    pic = lib.pic
    pic('autoplayPanelBg', 880, PANEL_H, ui.panel_svg(880, PANEL_H, '#3a1457', '#14051f', '#ffc928', title='AUTOPLAY',
                                                   title_size=64))
    for i, s in enumerate(SPINS):
        choice_pics(lib, 'spins%d' % i, s, 380 if i == 4 else 180)
    for i, s in enumerate(LOSS):
        choice_pics(lib, 'loss%d' % i, s, 190)
    for i, s in enumerate(WIN):
        choice_pics(lib, 'win%d' % i, s, 190)
    # A switch, not a choice: its state is written on it as well as coloured.
    pic('ap_offer_off', 780, CHOICE_H, ui.button_svg(780, CHOICE_H, [('STOP ON DOUBLE-OR-NOTHING: OFF', 34)], ui.GREY,
                                                     rx=24))
    pic('ap_offer_on', 780, CHOICE_H, ui.button_svg(780, CHOICE_H, [('\u2713 STOP ON DOUBLE-OR-NOTHING: ON', 34)],
                                                    ui.GREEN, rx=24))
    pic('btnAutoStart', 420, 110, ui.button_svg(420, 110, [('START', 56)], ui.GREEN, icon=ui.icon_play()))
    for i, (_, cols) in enumerate(TIERS):
        pic('celebrationBanner%d' % (i + 1), 880, 300, banner_svg(cols))
    pic('menuQuickOn', 240, 100, ui.button_svg(240, 100, [('QUICK', 34), ('ON', 30)], ui.GREEN, rx=30))
    pic('menuQuickOff', 240, 100, ui.button_svg(240, 100, [('QUICK', 34), ('OFF', 30)], ui.GREY, rx=30))
    pic('menuAutoplay', 240, 100, ui.button_svg(240, 100, [('AUTO', 34), ('PLAY', 30)], ui.ORANGE, rx=30))


def label(s, y):
    return T(None, -400, y, 800, 50, s, 36, '#ffe066', align='left', taps=False)


def autoplay_panel():
    top = 260
    kids = [R(-480, 0, 960, FULL_H, '#000000', name='blackArea', alpha=0.75),
            P('autoplayPanelBg', -440, top, taps=False),
            B('closeBtn', [P('btnClose')], x=330, y=top + 24, say='Close autoplay'),
            label('NUMBER OF SPINS', top + 130)]
    for i in range(4):
        kids.append(choice('spins%d' % i, 'spins%d' % i, -400 + i * 200, top + 190, SPINS_SAY[i]))
    kids.append(choice('spins4', 'spins4', -190, top + 310, SPINS_SAY[4]))
    kids.append(label('STOP IF CREDITS FALL BY MORE THAN', top + 440))
    for i in range(4):
        kids.append(choice('loss%d' % i, 'loss%d' % i, -400 + i * 200, top + 500, LOSS_SAY[i]))
    kids.append(label('STOP ON A SINGLE WIN ABOVE (x BET)', top + 630))
    for i in range(4):
        kids.append(choice('win%d' % i, 'win%d' % i, -400 + i * 200, top + 690, WIN_SAY[i]))
    kids.append(CL('offerBtn', [on((1, 1), P('ap_offer_off')), on((2, 2), P('ap_offer_on'))], x=-390, y=top + 820,
                   totalFrames=2, say=['Stop on double or nothing, off', 'Stop on double or nothing, on']))
    kids.append(T(None, -400, top + 950, 800, 44, 'A prize wheel or a pick always stops autoplay.', 28, '#cccccc',
                  bold=False, taps=False))
    kids.append(B('startBtn', [P('btnAutoStart')], x=-210, y=top + 1010, say='Start autoplay'))
    kids.append(T(None, -400, top + 1140, 800, 44, 'TAP SPIN TO STOP', 30, '#cccccc', taps=False))
    return C(None, kids)


def celebration():
    banner = CL('tierFrame', [on((i + 1, i + 1), P('celebrationBanner%d' % (i + 1), -440, 0)) for i in range(3)],
                y=520, totalFrames=3, taps=False)
    return C(None, [R(-480, 0, 960, FULL_H, '#000000', alpha=0.7),
                    banner,
                    # The amount and the hint sit on a panel of their own, not on the symbols.
                    R(-330, 845, 660, 260, '#1a0a26', alpha=0.92, radius=40, stroke='#ffe066', strokeWidth=4,
                      taps=False),
                    T('celebrationTitle', -400, 580, 800, 180, 'BIG WIN', 120, '#ffffff', taps=False),
                    T('celebrationAmount', -400, 860, 800, 140, '0', 110, '#ffe066', taps=False),
                    T(None, -400, 1030, 800, 50, 'TAP TO SKIP', 34, '#e0e0e0', taps=False)])


def settings_rows(y):
    """The quick-spin switch and the autoplay entry, side by side on one row of the machine's menu."""
    return [CL('quickSpinBtn', [on((1, 1), P('menuQuickOn')), on((2, 2), P('menuQuickOff'))], x=-250, y=y,
               totalFrames=2, say=['Quick spin on', 'Quick spin off']),
            B('autoplayBtn', [P('menuAutoplay')], x=10, y=y, say='Autoplay')]


def build(lib):
    build_pictures(lib)
    lib.cls('autoplayPanel', autoplay_panel())
    lib.cls('celebration', celebration())
