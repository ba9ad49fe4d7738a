"""The names, frames and labels the game reaches in the artwork, checked on every build.

build_library.py refuses to write a library that breaks them; `python3 contract.py [LIBRARY]`
checks a written one.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from themes import MACHINES, ORDER, PAYCHART, UNLOCKS  # noqa: E402

MACHINE_ALL = ['buttonCont', 'buttonCont.spinBtn', 'buttonCont.betOneBtn', 'buttonCont.betMaxBtn',
               'buttonCont.settingBtn', 'buttonCont.videoBtn', 'buttonCont.leaderBoardBtn', 'soundOnOff',
               'creditText', 'betText', 'winText', 'reel1', 'reel2', 'reel3', 'jackpotLight1', 'jackpotLight2',
               'jackpotLight3', 'fastSpinLight', 'animation1', 'animation2', 'animation3', 'winBoxAnim', 'DONbtn',
               'singleMulVal', 'levelBar', 'levelBar.levelMask', 'levelNumberDisplay', 'hundredXImg', 'timerDisp',
               'timerDisp.doubleTimeLeftText', 'dimension', 'stageHeight', 'buttonCont.spinBtn.autoplayBadge.autoplayText']
MACHINE_WHEEL = ['settingBtn', 'lobbyBtn', 'buttonCont.betMinusBtn', 'jackpotText', 'wheel', 'wheelSpinAnim',
                 'wheelLight', 'smallWinLight', 'bigWinLight', 'bigWinLight.bigwinLightInside']
KINDS = {'text': ['creditText', 'betText', 'winText', 'singleMulVal', 'levelNumberDisplay', 'jackpotText',
                  'dimension', 'logs', 'timerDisp.doubleTimeLeftText', 'totalCredits', 'bonusTimeLeft',
                  'wheelBonus', 'currentWin', 'possibleWin', 'multiVal', 'levelDisplay', 'winCredit', 'creditsAddedText'],
         'clip': ['soundOnOff', 'reel1', 'animation1', 'winBoxAnim', 'bigWinLight', 'levelBar', 'hourlyBonusMc',
                  'timerDisp', 'hundredXImg', 'wheel', 'wheelSpinAnim', 'wheelLight',
                  'notificationBtn', 'menuBg', 'cardSet']}
OTHER = {
    'splashScreen': ['loadingBar'],
    'lobby': ['totalCredits', 'levelNumberDisplay', 'levelBar', 'levelBar.levelMask', 'settingsBtn', 'hourlyBonusMc',
              'hourlyBonusMc.bonusTimeLeft', 'hourlyBonusMc.collectBtn', 'hourlyBg', 'iconHolder'] +
             ['iconHolder.game%d' % i for i in range(1, 13)] +
             ['iconHolder.lockedOrUnlocked%d' % i for i in range(1, 13)] +
             ['iconHolder.icon%dWheel.wheelInside' % i for i in range(1, 11)],
    'coinNew': [],
    'settings': ['soundOnOff', 'notificationBtn', 'reviewBtn', 'leaderBoard', 'paychartBtn', 'lobbyBtn', 'blackArea',
                 'menuBg', 'quickSpinBtn', 'autoplayBtn'],
    'autoplayPanel': ['blackArea', 'closeBtn', 'startBtn', 'offerBtn'] + ['spins%d' % i for i in range(5)] +
                     ['loss%d' % i for i in range(4)] + ['win%d' % i for i in range(4)],
    'celebration': ['tierFrame', 'celebrationTitle', 'celebrationAmount'],
    'ratePage': ['laterBtn', 'neverBtn', 'reviewBtn'],
    'spinWheel': ['wheel', 'roller', 'spinWheelLight', 'spinWheelLight.light1', 'spinWheelBtn'],
    'spinWheelPopUp': ['wheelBonus', 'collectBtn'],
    'wheelBlink': ['wheelBlink1', 'wheelBlink2'],
    'wheelInsideLight': ['light', 'lightMask'],
    'DONGame': ['currentWin', 'possibleWin', 'redBtn', 'blackBtn', 'cardSet'],
    'miniGame': ['box%d' % i for i in range(1, 7)],
    'congratsPageMc': ['multiVal', 'thankYou'],
    'levelUpMsg': ['levelDisplay', 'winCredit', 'okBtn', 'newMachineMc'],
    'noVideoToast': [], 'creditsAddedToast': ['creditsAddedText'], 'loading': [], 'closeButtonBtn': [],
    'leaderboardOffline': ['offlineText', 'closeBtn'], 'turnPhone': [],
}
SOUNDS = ['spinSnd', 'reelStopSnd', 'bigWinStop', 'fastSpinSnd', 'winCountSnd', 'winEndSnd', 'wheelSpinSnd',
          'wheelSpinEndSnd', 'crazySpinSnd', 'bigWinSnd', 'megaWinSnd', 'epicWinSnd']


def find(el, path):
    for part in path.split('.'):
        nxt = None
        for c in el.get('children', []):
            if c.get('name') == part:
                nxt = c
                break
        if nxt is None:
            return None
        el = nxt
    return el


def kind(lib, el):
    if 'kind' in el:
        return el['kind']
    if 'class' in el:
        return kind(lib, lib['classes'][el['class']])
    return 'container'


def total_frames(el):
    return el.get('totalFrames', max([c.get('frames', [1, 1])[1] for c in el.get('children', [])] or [1]))


def check(lib):
    bad = []
    classes, pictures = lib['classes'], lib['pictures']

    def walk(el, where):
        if 'class' in el and el['class'] not in classes:
            bad.append('%s: unknown class %s' % (where, el['class']))
        if el.get('kind') == 'picture' and el.get('picture') not in pictures:
            bad.append('%s: unknown picture %s' % (where, el.get('picture')))
        for c in el.get('children', []):
            walk(c, where + '.' + c.get('name', '?'))

    for name, el in classes.items():
        walk(el, name)

    def need(cls, paths):
        for p in paths:
            e = find(classes[cls], p)
            if e is None:
                bad.append('%s: no %s' % (cls, p))
                continue
            for k, names in KINDS.items():
                if p.split('.')[-1] in [n.split('.')[-1] for n in names] and kind(lib, e) != k:
                    bad.append('%s.%s: is %s, not %s' % (cls, p, kind(lib, e), k))

    for mid in ORDER:
        if mid not in classes:
            bad.append('no class %s' % mid)
            continue
        m = MACHINES[mid]
        need(mid, MACHINE_ALL + (MACHINE_WHEEL if m['hasWheel'] else []))
        if not m['hasWheel']:
            for p in ('settingBtn', 'lobbyBtn', 'jackpotText', 'wheel', 'wheelSpinAnim', 'wheelLight',
                      'smallWinLight', 'bigWinLight'):
                if find(classes[mid], p) is not None:
                    bad.append('%s: has %s, which only the machines with the in-machine wheel have' % (mid, p))
        if mid == 'gameFour':
            need(mid, ['arrowReel1', 'arrowReel2', 'arrowReel3'])
        if mid in ('gameTwo', 'gameSix', 'gameTwelve'):
            need(mid, ['logs'])
        n = len(m['symbols'])
        for r in (1, 2, 3):
            reel = find(classes[mid], 'reel%d' % r)
            if reel:
                ys = [(c.get('y', 0), c.get('picture')) for c in reel['children']]
                want = [(200 * k, 'sym_%s_%d' % (mid, k)) for k in range(n)]
                if ys != want:
                    bad.append('%s.reel%d: strip is not symbols 0..%d, 200 apart' % (mid, r, n - 1))
                for c in reel['children']:
                    if pictures.get(c.get('picture'), {}).get('h') != 200:
                        bad.append('%s.reel%d: a symbol is not 200 high' % (mid, r))
            anim = find(classes[mid], 'animation%d' % r)
            if anim:
                if anim.get('labels', {}).get('empty') != n + 1 or total_frames(anim) != n + 1:
                    bad.append('%s.animation%d: wants frames 1..%d and "empty" at %d' % (mid, r, n, n + 1))
                for c in anim['children']:
                    f = c.get('frames', [0, 0])[0]
                    pics = [x.get('picture') for x in c.get('children', [])]
                    if 'sym_%s_%d' % (mid, f - 1) not in pics:
                        bad.append('%s.animation%d: frame %d does not show symbol %d' % (mid, r, f, f - 1))
        win = find(classes[mid], 'winBoxAnim')
        if win and any(c.get('frames', [1, 1])[0] <= 1 for c in win['children']):
            bad.append('%s.winBoxAnim: frame 1 is not blank' % mid)
        sound = find(classes[mid], 'soundOnOff')
        if sound and total_frames(sound) != 2:
            bad.append('%s.soundOnOff: wants 2 frames' % mid)
    for mid in PAYCHART:
        need(mid + 'Paychart', ['closeBtn', 'payRows'])
    for cls, paths in OTHER.items():
        if cls not in classes:
            bad.append('no class %s' % cls)
        else:
            need(cls, paths)
    if 'lobby' in classes:
        for n, mid, level in UNLOCKS:
            icon = find(classes['lobby'], 'iconHolder.game%d' % n)
            if icon and not any(c.get('picture') == 'icon_' + mid for c in icon.get('children', [])):
                bad.append('lobby: game%d does not show %s' % (n, mid))
            lock = find(classes['lobby'], 'iconHolder.lockedOrUnlocked%d' % n)
            if lock and (lock.get('taps', True) or lock.get('tapChildren', True) or total_frames(lock) != 2):
                bad.append('lobby: lockedOrUnlocked%d must have 2 frames and take no taps' % n)
    for s in SOUNDS:
        if s not in lib['sounds']:
            bad.append('no sound %s' % s)
    return bad


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'assets', 'library.json')
    with open(path, encoding='utf-8') as f:
        bad = check(json.load(f))
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
