#!/usr/bin/env python3
"""Writes assets/library.json, the game's default artwork, from the drawing modules beside it.

    python3 tools/artwork/build_library.py [OUT.json]
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svgkit import Library  # noqa: E402
import symbols  # noqa: E402
import ui  # noqa: E402
import machines  # noqa: E402
import lobby  # noqa: E402
import overlays  # noqa: E402
import play  # noqa: E402
import contract  # noqa: E402
import touch  # noqa: E402

SOUNDS = {  # name -> duration in ms; the sounds themselves are made by the game from these names
    'spinSnd': 1800, 'reelStopSnd': 260, 'bigWinStop': 900, 'fastSpinSnd': 3300, 'winCountSnd': 400,
    'winEndSnd': 1200, 'wheelSpinSnd': 6000, 'wheelSpinEndSnd': 1500, 'crazySpinSnd': 2000,
    'bigWinSnd': 1600, 'megaWinSnd': 2200, 'epicWinSnd': 3000,
}


def build():
    lib = Library()
    symbols.build(lib)
    ui.build(lib)
    machines.build(lib)
    lobby.build(lib)
    overlays.build(lib)
    play.build(lib)
    for name, ms in SOUNDS.items():
        lib.sounds[name] = {'ms': ms}
    data = {
        'frameRate': 30,
        'stage': {'width': 960, 'height': 1708},
        'pictures': dict(sorted(lib.pictures.items())),
        'sounds': lib.sounds,
        'classes': lib.classes,
    }
    touch.add_touch_areas(data)
    return data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'assets', 'library.json')
    data = build()
    bad = contract.check(data)
    if bad:
        sys.exit('the artwork breaks its contract with the game:\n  ' + '\n  '.join(bad))
    dump = lambda v: json.dumps(v, separators=(',', ':'), ensure_ascii=False)  # noqa: E731
    # one picture or class per line keeps diffs of the generated file readable
    parts = ['{"frameRate":%s,"stage":%s,' % (dump(data['frameRate']), dump(data['stage'])),
             '"pictures":{\n' + ',\n'.join(dump(k) + ':' + dump(v) for k, v in data['pictures'].items()) + '},',
             '"sounds":' + dump(data['sounds']) + ',',
             '"classes":{\n' + ',\n'.join(dump(k) + ':' + dump(v) for k, v in data['classes'].items()) + '}}']
    text = '\n'.join(parts)
    json.loads(text)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text + '\n')
    print('%s: %d classes, %d pictures, %d bytes' % (os.path.normpath(out), len(data['classes']),
                                                     len(data['pictures']), len(text.encode('utf-8'))))


if __name__ == '__main__':
    main()
