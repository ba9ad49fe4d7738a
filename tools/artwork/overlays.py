"""Pages laid over the lobby or a machine: settings, rate prompt, the separate prize wheel and its
prize page, the wheel decorations, double-or-nothing, the multiplier pick, the level-up message,
the no-video notice and the leaderboard frame.

Pages added at x 480 are centred on their own x = 0; the leaderboard backdrop `loading` is added
at the stage origin and so spans x 0..960. Every page starts with a full-screen backdrop rect, so
that taps do not reach what lies beneath.
"""

from svgkit import (svg, lg, rg, rect, circle, path, poly, text, g, star_points, sector_path, num, P, R, T, C, B,
                    CL, on)
import play
import ui
import wheels

FULL_H = 2220  # about 1.3 x the stage height, so tall phones are covered too
SEP_R = 300
SEP_CY = 800


def turn_phone_svg():
    """A phone lying sideways, an arrow turning it upright, and the upright phone."""
    body = rect(20, 300, 220, 130, '#2a1040', rx=22, stroke='#ffc928', stroke_width=8)
    body += rect(42, 316, 176, 98, '#5a2a80', rx=8)
    body += rect(200, 20, 150, 250, '#2a1040', rx=24, stroke='#ffffff', stroke_width=8)
    body += rect(216, 46, 118, 196, '#7b1fa2', rx=8)
    body += path('M 120 280 Q 120 120 190 120', 'none', stroke='#ffc928', stroke_width=14, stroke_linecap='round')
    body += poly([(186, 96), (222, 120), (186, 144)], '#ffc928')
    return svg(400, 520, body)


def backdrop(alpha=0.75, colour='#000000', name=None):
    return R(-480, 0, 960, FULL_H, colour, name=name, alpha=alpha)


def menu_row(label, icon, cols=ui.BLUE, w=500, h=100):
    return ui.button_svg(w, h, [(label, 40)], cols, icon=icon, rx=30)


def card_svg(suit):
    w, h = 300, 420
    red = suit in ('heart', 'diamond')
    col = '#d50000' if red else '#111111'
    body = rect(3, 3, w - 6, h - 6, '#ffffff', rx=26, stroke='#333333', stroke_width=5)
    body += rect(16, 16, w - 32, h - 32, 'none', rx=18, stroke=col, stroke_width=2, opacity='0.5')
    shapes = {
        'heart': 'M0 30C-40 0 -40 -40 -20 -40C-8 -40 0 -30 0 -22C0 -30 8 -40 20 -40C40 -40 40 0 0 30Z',
        'diamond': 'M0 -42L30 0L0 42L-30 0Z',
        'spade': 'M0 -40C-40 -10 -40 20 -18 20C-8 20 -3 14 -2 10L-10 38H10L2 10C3 14 8 20 18 20C40 20 40 -10 0 -40Z',
        'club': ('M0 -40A15 15 0 0 1 14 -14A15 15 0 1 1 4 10L10 38H-10L-4 10A15 15 0 1 1 -14 -14A15 15 0 0 1 '
                 '0 -40Z'),
    }
    d = shapes[suit]
    body += text(48, 54, 'A', 56, col, family='serif')
    body += g(path(d, col), 48, 118, 0.7)
    body += g(path(d, col), w / 2, h / 2 + 10, 2.6)
    body += g(text(0, 0, 'A', 56, col, family='serif') + g(path(d, col), 0, 64, 0.7), w - 48, h - 54, rot=180)
    return svg(w, h, body)


def card_back_svg():
    w, h = 300, 420
    defs = lg('c', [(0, '#c62828'), (1, '#5d0000')])
    body = rect(3, 3, w - 6, h - 6, '#ffffff', rx=26, stroke='#333333', stroke_width=5)
    body += rect(18, 18, w - 36, h - 36, 'url(#c)', rx=16)
    for i in range(8):
        for j in range(11):
            body += poly(star_points(40 + i * 31, 40 + j * 34, 10, 4, 4), '#ffd54f', opacity='0.5')
    body += circle(w / 2, h / 2, 70, '#5d0000', stroke='#ffd54f', stroke_width=6)
    body += text(w / 2, h / 2, '?', 90, '#ffd54f', family='serif')
    return svg(w, h, body, defs)


def gift_svg():
    w, h = 240, 240
    defs = lg('b', [(0, '#ff6e9c'), (1, '#b0003a')]) + lg('r', [(0, '#fff59d'), (1, '#f0a000')])
    body = rect(22, 92, 196, 134, 'url(#b)', rx=12, stroke='#4a0018', stroke_width=5)
    body += rect(12, 62, 216, 46, 'url(#b)', rx=10, stroke='#4a0018', stroke_width=5)
    body += rect(100, 62, 40, 164, 'url(#r)', stroke='#5d3200', stroke_width=4)
    body += path('M120 62C90 20 50 30 62 54C70 66 100 64 120 62C140 64 170 66 178 54C190 30 150 20 120 62Z',
                 'url(#r)', stroke='#5d3200', stroke_width=5)
    body += text(120, 168, '?', 72, '#ffffff', stroke='#4a0018', sw=7)
    return svg(w, h, body, defs)


def toast_svg():
    w, h = 820, 100
    body = rect(3, 3, w - 6, h - 6, '#111118', rx=48, stroke='#ffc928', stroke_width=4, opacity='0.95')
    return svg(w, h, body)


def roller_svg(r=470):
    size = 2 * r
    defs = rg('f', [(0, '#fff59d', 0.9), (0.6, '#ffb300', 0.35), (1, '#ffb300', 0)])
    body = ''.join(path(sector_path(r, r, r, i * 20, i * 20 + 10), 'url(#f)') for i in range(18))
    return size, svg(size, size, body, defs)


def glow_ring_svg(r_in, r_out, colour):
    size = 2 * r_out
    c = r_out
    k = r_in / float(r_out)
    defs = rg('g', [(0, colour, 0), (k * 0.92, colour, 0), (k, colour, 0.9), (1, colour, 0)])
    return size, svg(size, size, circle(c, c, r_out, 'url(#g)'), defs)


def soft_light_svg(size=300):
    c = size / 2
    defs = rg('l', [(0, '#ffffff', 0.9), (0.4, '#fff59d', 0.5), (1, '#fff59d', 0)])
    return svg(size, size, circle(c, c, c, 'url(#l)'), defs)


def build_pictures(lib):
    pic = lib.pic
    # settings
    pic('menuPanelMachine', 600, 750, ui.panel_svg(600, 750, '#3a1457', '#14051f', '#ffc928', title='MENU'))
    pic('menuPanelLobby', 600, 510, ui.panel_svg(600, 510, '#3a1457', '#14051f', '#ffc928', title='SETTINGS'))
    pic('menuSoundOn', 500, 100, menu_row('SOUND ON', ui.icon_speaker(True), ui.GREEN))
    pic('menuSoundOff', 500, 100, menu_row('SOUND OFF', ui.icon_speaker(False), ui.GREY))
    pic('menuNotifyOn', 500, 100, menu_row('ALERTS ON', ui.icon_bell(), ui.GREEN))
    pic('menuNotifyOff', 500, 100, menu_row('ALERTS OFF', ui.icon_bell(), ui.GREY))
    pic('menuReview', 500, 100, menu_row('RATE US', ui.icon_star(), ui.ORANGE))
    pic('menuLeaders', 500, 100, menu_row('LEADERBOARD', ui.icon_trophy(), ui.BLUE))
    pic('menuPaytable', 500, 100, menu_row('PAYTABLE', ui.icon_list(), ui.PURPLE))
    pic('menuLobby', 500, 100, menu_row('LOBBY', ui.icon_house(), ui.RED))
    # rate prompt
    stars = ''.join(poly(star_points(160 + i * 110, 300, 46, 20), '#ffd54f', stroke='#8a5200', stroke_width=4,
                         stroke_linejoin='round') for i in range(5))
    rate_extra = (stars + text(380, 170, 'ENJOYING THE GAME?', 46, '#ffffff', stroke='#000000', sw=5) +
                  text(380, 390, 'Please rate us 5 stars!', 38, '#ffe066', weight='bold'))
    pic('turnPhoneArt', 400, 520, turn_phone_svg())
    pic('offlinePanel', 700, 520, ui.panel_svg(700, 520, '#3a1457', '#14051f', '#ffc928', title='OFFLINE'))
    pic('ratePanel', 760, 760, ui.panel_svg(760, 760, '#3a1457', '#14051f', '#ffc928', title='RATE US',
                                            title_size=64, extra=rate_extra))
    pic('btnRateNow', 560, 110, ui.button_svg(560, 110, [('RATE NOW', 48)], ui.GREEN, icon=ui.icon_star()))
    pic('btnLater', 270, 96, ui.button_svg(270, 96, [('LATER', 40)], ui.BLUE))
    pic('btnNever', 270, 96, ui.button_svg(270, 96, [('NEVER', 40)], ui.GREY))
    # separate wheel and prize page
    size, s = wheels.wheel_face(SEP_R, wheels.SEPARATE_WHEEL, ['#e53935', '#1e88e5', '#43a047', '#8e24aa',
                                                               '#ff9100', '#00acc1'])
    pic('sepWheel', size, size, s)
    size, s = roller_svg()
    pic('roller', size, size, s)
    size, s = glow_ring_svg(SEP_R + 20, SEP_R + 90, '#fff59d')
    pic('sepWheelGlow', size, size, s)
    for lit in (0, 1):
        size, s = wheels.bulb_ring(SEP_R + 14, 36, lit, bulb=9)
        pic('sepBulbs%d' % lit, size, size, s)
    pic('sepPointer', 90, 104, wheels.pointer(90, 104))
    pic('softLight', 300, 300, soft_light_svg(300))
    pic('lightMask', 2 * SEP_R, 2 * SEP_R, svg(2 * SEP_R, 2 * SEP_R, circle(SEP_R, SEP_R, SEP_R, '#ffffff')))
    pic('btnWheelSpin', 180, 180, ui.button_svg(180, 180, [('SPIN', 50)], ui.RED, rx=90))
    pic('wheelTitle', 860, 170, ui.panel_svg(860, 170, '#b0124a', '#4a0526', '#ffc928', rx=80,
                                             extra=text(430, 88, 'BONUS WHEEL', 84, '#ffe066', family='serif',
                                                        stroke='#3d0018', sw=9)))
    pic('prizePanel', 760, 660, ui.panel_svg(760, 660, '#3a1457', '#14051f', '#ffc928', title='WHEEL BONUS!',
                                             title_size=64, extra=text(380, 200, 'YOU WON', 44, '#ffffff') +
                                             text(380, 400, 'CREDITS', 38, '#ffe066')))
    pic('btnCollect', 460, 120, ui.button_svg(460, 120, [('COLLECT', 52)], ui.GREEN))
    # double or nothing
    don_extra = (text(220, 150, 'CURRENT WIN', 34, '#ffffff') + text(640, 150, 'DOUBLE WIN', 34, '#ffe066') +
                 rect(40, 180, 360, 90, '#000000', rx=20, opacity='0.5') +
                 rect(460, 180, 360, 90, '#000000', rx=20, opacity='0.5') +
                 text(430, 830, 'RED OR BLACK?', 44, '#ffffff', stroke='#000000', sw=5))
    pic('donPanel', 860, 1120, ui.panel_svg(860, 1120, '#0f5132', '#021a0e', '#ffc928', title='DOUBLE OR NOTHING',
                                            title_size=58, extra=don_extra))
    for suit in ('heart', 'spade', 'diamond', 'club'):
        pic('card_' + suit, 300, 420, card_svg(suit))
    pic('cardBack', 300, 420, card_back_svg())
    pic('btnRed', 380, 130, ui.button_svg(380, 130, [('RED', 60)], ui.RED))
    pic('btnBlack', 380, 130, ui.button_svg(380, 130, [('BLACK', 60)], ui.DARK))
    # multiplier pick
    pick_extra = text(440, 190, 'WIN UP TO 20X ON YOUR NEXT SPIN', 34, '#ffe066',
                      extra=" textLength='740' lengthAdjust='spacingAndGlyphs'")
    pic('pickPanel', 880, 880, ui.panel_svg(880, 880, '#3a1457', '#14051f', '#ffc928', title='PICK A BOX!',
                                             title_size=70, extra=pick_extra))
    pic('giftBox', 240, 240, gift_svg())
    congrats_extra = (text(380, 190, 'YOUR NEXT SPIN WINS', 40, '#ffffff') + text(380, 240, 'MULTIPLIED BY', 40,
                                                                                  '#ffffff'))
    pic('congratsPanel', 760, 720, ui.panel_svg(760, 720, '#3a1457', '#14051f', '#ffc928',
                                                title='CONGRATULATIONS!', title_size=56, extra=congrats_extra))
    pic('btnThankYou', 460, 120, ui.button_svg(460, 120, [('THANK YOU', 50)], ui.GREEN))
    # level up
    lvl_extra = text(400, 500, 'REWARD', 40, '#ffe066')
    pic('levelUpPanel', 800, 900, ui.panel_svg(800, 900, '#0d3b66', '#03142a', '#ffc928', title='LEVEL UP!',
                                               title_size=80, extra=lvl_extra))
    pic('bigStar', 280, 280, ui.level_star_svg(280))
    pic('newMachineRibbon', 700, 86, ui.button_svg(700, 86, [('NEW MACHINES AHEAD!', 40)], ui.ORANGE, rx=20))
    pic('btnOK', 360, 120, ui.button_svg(360, 120, [('OK', 60)], ui.GREEN))
    # notice and leaderboard frame
    pic('toast', 820, 100, toast_svg())
    pic('leaderTitle', 700, 120, ui.panel_svg(700, 120, '#0d3b66', '#03142a', '#ffc928', rx=56,
                                              extra=g(ui.icon_trophy(), 40, 22, 1.25) +
                                              text(380, 60, 'LEADERBOARD', 60, '#ffe066', stroke='#000000', sw=6)))
    pic('btnCloseWide', 220, 80, ui.button_svg(220, 80, [('CLOSE', 40)], ui.RED))


def settings():
    row_x = -250
    kids = [dict(backdrop(0.7, name='blackArea'), say='Close menu'),
            CL('menuBg', [on((1, 1), P('menuPanelMachine', -300, 330)), on((2, 2), P('menuPanelLobby', -300, 330))],
               totalFrames=2),
            CL('soundOnOff', [on((1, 1), P('menuSoundOn')), on((2, 2), P('menuSoundOff'))], x=row_x, y=450,
               say=['Sound on', 'Sound off']),
            CL('notificationBtn', [on((1, 1), P('menuNotifyOn')), on((2, 2), P('menuNotifyOff'))], x=row_x, y=570,
               say=['Alerts on', 'Alerts off']),
            B('leaderBoard', [P('menuLeaders')], x=row_x, y=570, say='Leaderboard'),
            B('reviewBtn', [P('menuReview')], x=row_x, y=690, say='Rate us'),
            B('paychartBtn', [P('menuPaytable')], x=row_x, y=690, say='Pay table'),
            B('lobbyBtn', [P('menuLobby')], x=row_x, y=810, say='Lobby')] + play.settings_rows(930) + [
            T(None, -300, 1100, 600, 50, 'TAP OUTSIDE TO CLOSE', 30, '#cccccc', taps=False)]
    return C(None, kids)


def rate_page():
    return C(None, [backdrop(0.75), P('ratePanel', -380, 420),
                    B('reviewBtn', [P('btnRateNow')], x=-280, y=860, say='Rate now'),
                    B('laterBtn', [P('btnLater')], x=-285, y=1000, say='Later'),
                    B('neverBtn', [P('btnNever')], x=15, y=1000, say='Never')])


def centred(lib, picname, **kw):
    p = lib.pictures[picname]
    return P(picname, ox=p['w'] / 2, oy=p['h'] / 2, **kw)


def spin_wheel(lib):
    cy = SEP_CY
    kids = [backdrop(0.8),
            P('wheelTitle', -430, 150),
            CL('roller', [centred(lib, 'roller')], y=cy),
            C('spinWheelLight', [CL('light1', [centred(lib, 'sepWheelGlow')])], y=cy),
            el_class('wheelInsideLight', y=cy),
            CL('wheel', [centred(lib, 'sepWheel')], y=cy),
            el_class('wheelBlink', y=cy),
            P('sepPointer', -45, cy - SEP_R - 62),
            B('spinWheelBtn', [centred(lib, 'btnWheelSpin')], y=cy, say='Spin the wheel'),
            T(None, -300, cy + SEP_R + 90, 600, 60, 'TAP SPIN TO WIN!', 44, '#ffe066', taps=False)]
    return C(None, kids)


def el_class(cls, **kw):
    e = {'class': cls}
    e.update({k: v for k, v in kw.items() if v})
    return e


def spin_wheel_popup():
    return C(None, [backdrop(0.75), P('prizePanel', -380, 500),
                    T('wheelBonus', -340, 760, 680, 120, '0', 96, '#ffe066'),
                    B('collectBtn', [P('btnCollect')], x=-230, y=1010, say='Collect')])


def wheel_blink(lib):
    return C(None, [CL('wheelBlink1', [centred(lib, 'sepBulbs0')]), CL('wheelBlink2', [centred(lib, 'sepBulbs1')])])


def wheel_inside_light(lib):
    return C(None, [P('softLight', name='light', ox=150, oy=150),
                    P('lightMask', name='lightMask', ox=SEP_R, oy=SEP_R, visible=False)])


def don_game(lib):
    cx, cy = 0, 820
    return C(None, [backdrop(0.8), P('donPanel', -430, 260),
                    T('currentWin', -390, 440, 360, 90, '0', 54, '#ffffff'),
                    T('possibleWin', 30, 440, 360, 90, '0', 54, '#ffe066'),
                    P('cardBack', cx - 150, cy - 210),
                    CL('cardSet', [on((i + 1, i + 1), centred(lib, 'card_' + s))
                                   for i, s in enumerate(('heart', 'spade', 'diamond', 'club'))], x=cx, y=cy),
                    B('redBtn', [P('btnRed')], x=-400, y=1180, say='Red'),
                    B('blackBtn', [P('btnBlack')], x=20, y=1180, say='Black')])


def mini_game():
    kids = [backdrop(0.8), P('pickPanel', -440, 330)]
    for i in range(6):
        kids.append(B('box%d' % (i + 1), [P('giftBox')], x=(-390, -120, 150)[i % 3], y=(580, 880)[i // 3],
                      say='Gift box %d' % (i + 1)))
    return C(None, kids)


def congrats_page():
    return C(None, [backdrop(0.8), P('congratsPanel', -380, 480),
                    T('multiVal', -300, 740, 600, 180, '2x', 150, '#ffe066'),
                    B('thankYou', [P('btnThankYou')], x=-230, y=1040, say='Thank you')])


def level_up_msg():
    return C(None, [backdrop(0.8), P('levelUpPanel', -400, 380),
                    P('bigStar', -140, 520),
                    T('levelDisplay', -140, 600, 280, 140, '2', 96, '#3d1f00'),
                    T('winCredit', -300, 910, 600, 90, '200', 70, '#ffffff'),
                    CL('newMachineMc', [P('newMachineRibbon', -350, 0)], y=1010),
                    B('okBtn', [P('btnOK')], x=-180, y=1130, say='OK')])


def no_video_toast():
    return C(None, [P('toast', -410, -50),
                    T(None, -390, -45, 780, 90, 'NO VIDEO AVAILABLE RIGHT NOW', 36, '#ffffff')])


def credits_added_toast():
    """Shown over the lobby at start-up when credits a game left owed were paid."""
    return C(None, [P('toast', -410, -50),
                    T('creditsAddedText', -390, -45, 780, 90, 'WELCOME BACK! +0 CREDITS ADDED', 34, '#ffe066')])


def turn_phone():
    """Over everything while a phone is held sideways; centred on x = 0."""
    return C(None, [backdrop(0.94, '#14051f'),
                    P('turnPhoneArt', -200, 420),
                    T(None, -420, 1000, 840, 100, 'TURN YOUR PHONE', 80, '#ffc928'),
                    T(None, -420, 1100, 840, 80, 'upright to carry on playing', 48, '#ffffff')])


def leaderboard_offline():
    """The leaderboard's card without a connection, over its backdrop; centred on x = 0."""
    return C(None, [P('offlinePanel', -350, 500),
                    T('offlineText', -300, 660, 600, 150, 'The leaderboard needs\na connection', 44, '#ffffff'),
                    T(None, -300, 800, 600, 60, 'Your score is sent when you are back online.', 28, '#cccccc'),
                    B('closeBtn', [P('btnCloseWide', -110, 0)], y=880, say='Close')])


def leaderboard_backdrop():
    """`loading` is added at the stage origin: it spans x 0..960. The web view covers 100..870 x 290..1290."""
    return C(None, [R(0, 0, 960, FULL_H, '#0b0114', alpha=0.92),
                    P('leaderTitle', 130, 40),
                    R(92, 282, 786, 1016, '#1a0626', name='pageFrame', radius=20, stroke='#ffc928',
                      strokeWidth=4),
                    T('loadingText', 280, 760, 400, 60, 'LOADING...', 44, '#ffffff')])


def build(lib):
    build_pictures(lib)
    lib.cls('wheelBlink', wheel_blink(lib))
    lib.cls('wheelInsideLight', wheel_inside_light(lib))
    lib.cls('settings', settings())
    lib.cls('ratePage', rate_page())
    lib.cls('spinWheel', spin_wheel(lib))
    lib.cls('spinWheelPopUp', spin_wheel_popup())
    lib.cls('DONGame', don_game(lib))
    lib.cls('miniGame', mini_game())
    lib.cls('congratsPageMc', congrats_page())
    lib.cls('levelUpMsg', level_up_msg())
    lib.cls('noVideoToast', no_video_toast())
    lib.cls('creditsAddedToast', credits_added_toast())
    lib.cls('leaderboardOffline', leaderboard_offline())
    lib.cls('turnPhone', turn_phone())
    lib.cls('loading', leaderboard_backdrop())
    lib.cls('closeButtonBtn', B(None, [P('btnCloseWide', -110, -40)], say='Close leaderboard'))
