"""What the artwork needs to know about each machine: its look, its reel window and its symbols.

The reel numbers (stop base, window, highest whole symbol, wheel stop) are the game's; the
look (title, colours, which picture each symbol is) is ours.

Symbol kinds are drawn by symbols.py; a kind is a tuple (drawer, options).
"""

ORDER = ['gameOne', 'gameTwo', 'gameThree', 'gameFour', 'gameFive', 'gameSix', 'gameSeven', 'gameEight',
         'gameNine', 'gameTen', 'gameEleven', 'gameTwelve']

# Lobby icon, lock clip and level that unlocks it, in the order of the unlock table.
UNLOCKS = [  # (icon number, machine, level)
    (9, 'gameEight', 1), (5, 'gameThree', 3), (7, 'gameNine', 6), (6, 'gameFour', 9), (2, 'gameFive', 12),
    (8, 'gameSeven', 15), (3, 'gameOne', 18), (4, 'gameSix', 21), (10, 'gameTen', 24), (1, 'gameTwo', 27),
    (11, 'gameEleven', 30), (12, 'gameTwelve', 33),
]

# Reel strips: x of each reel's left edge, reel width.
REEL_X = (-390, -125, 140)
REEL_W = 250


def _m(title, sub, pal, stop_base, win_top, win_h, symbols, wheel_stop, key, has_wheel=True):
    return {'title': title, 'sub': sub, 'pal': pal, 'stopBase': stop_base, 'winTop': win_top, 'winH': win_h,
            'symbols': symbols, 'wheelStop': wheel_stop, 'key': key, 'hasWheel': has_wheel}


def pal(bg1, bg2, cab1, cab2, trim, accent, glow, tint, title1, title2, ink):
    """bg1/bg2 screen gradient, cab1/cab2 cabinet, trim metal, accent buttons, glow lights,
    tint reel edge colour, title1/title2 title fill, ink title outline."""
    return dict(bg1=bg1, bg2=bg2, cab1=cab1, cab2=cab2, trim=trim, accent=accent, glow=glow, tint=tint,
                title1=title1, title2=title2, ink=ink)


RED_BARS = ('#ffd54f', '#c62828')      # bar fill, bar text/outline tone
MACHINES = {
    'gameOne': _m('RUBY SEVENS', 'CLASSIC', pal('#8e0d1c', '#1c0206', '#c62828', '#5d0a0a', '#ffc928', '#ff5252',
                                                '#ffea00', '#ffe0e0', '#fff59d', '#ffb300', '#4a0000'),
                  955, 854, 403,
                  [('jackpot', {}), ('seven', {'c': 'red'}), ('bar', {'n': 1, 'c': 'gold'}), ('cherry', {}),
                   ('bar', {'n': 2, 'c': 'gold'}), ('bar', {'n': 3, 'c': 'gold'}), ('multiwild', {'c': 'red'}),
                   ('wheel', {'c': 'red'})], 7, 1),
    'gameTwo': _m('NEON BARS', 'MEGA MULTIPLIER', pal('#3d0a6b', '#07001a', '#8e24aa', '#2a0845', '#e040fb',
                                                      '#d500f9', '#18ffff', '#f3e0ff', '#84ffff', '#ea80fc',
                                                      '#1a0033'),
                  955, 854, 403,
                  [('jackpot', {'c': 'purple'}), ('seven', {'c': 'pink'}), ('bar', {'n': 1, 'c': 'cyan'}),
                   ('cherry', {}), ('bar', {'n': 2, 'c': 'pink'}), ('bar', {'n': 3, 'c': 'purple'}),
                   ('multiwild', {'c': 'cyan'}), ('wheel', {'c': 'purple'})], 7, 5),
    'gameThree': _m('ROYAL CROWNS', 'TRIPLE WILD', pal('#4527a0', '#0d0433', '#5e35b1', '#1f0f5c', '#ffd54f',
                                                       '#7c4dff', '#ffd740', '#ece6ff', '#fff176', '#ffa000',
                                                       '#1a0a4a'),
                    885, 775, 403,
                    [('jackpot', {'c': 'purple'}), ('crown', {}), ('bar', {'n': 1, 'c': 'purple'}),
                     ('wild', {'c': 'gold', 'top': ''}), ('bar', {'n': 2, 'c': 'purple'}),
                     ('bar', {'n': 3, 'c': 'purple'}), ('gem', {'c': 'ruby'}), ('wild', {'c': 'purple', 'top': '3X'}),
                     ('wheel', {'c': 'purple'})], 8, 1),
    'gameFour': _m('NUDGE NIGHTS', 'TRIPLE WILD NUDGE', pal('#00695c', '#001612', '#00897b', '#00332c', '#64ffda',
                                                            '#1de9b6', '#a7ffeb', '#ddf7f2', '#a7ffeb', '#00e5ff',
                                                            '#002420'),
                   885, 775, 403,
                   [('jackpot', {'c': 'teal'}), ('seven', {'c': 'teal'}), ('bar', {'n': 1, 'c': 'teal'}),
                    ('wild', {'c': 'teal', 'top': ''}), ('bar', {'n': 2, 'c': 'teal'}), ('bar', {'n': 3, 'c': 'teal'}),
                    ('bolt', {}), ('wild', {'c': 'orange', 'top': '3X'}), ('wheel', {'c': 'teal'})], 8, 6),
    'gameFive': _m('FRUIT FIESTA', 'WILD FRUITS', pal('#ff8f00', '#6d1b00', '#2e7d32', '#0f3d12', '#ffeb3b',
                                                      '#ff6d00', '#ffff00', '#fff8e1', '#ffff8d', '#ff9100',
                                                      '#4a1500'),
                   885, 775, 403,
                   [('jackpot', {'c': 'green'}), ('seven', {'c': 'red'}), ('lemon', {}), ('grapes', {}),
                    ('apple', {}), ('strawberry', {}), ('orange', {}), ('wild', {'c': 'orange', 'top': '2X'}),
                    ('wheel', {'c': 'green'}), ('melon', {})], 8, 9),
    'gameSix': _m('CHERRY BLAST', 'HOT CHERRIES', pal('#ad1457', '#1f0010', '#e91e63', '#5c0030', '#ffd1e8',
                                                      '#ff4081', '#ff80ab', '#ffe6f0', '#ffffff', '#ff80ab',
                                                      '#4a0022'),
                  955, 854, 403,
                  [('jackpot', {'c': 'pink'}), ('seven', {'c': 'red'}), ('bar', {'n': 1, 'c': 'pink'}),
                   ('cherry', {}), ('bar', {'n': 2, 'c': 'pink'}), ('wheel', {'c': 'pink'}), ('gem', {'c': 'pink'})],
                  5, 3),
    'gameSeven': _m('GOLD RUSH', 'MULTIPLIER', pal('#6d4c1f', '#140b02', '#a67c1a', '#3e2a08', '#ffe082', '#ffb300',
                                                   '#ffd740', '#fff6dd', '#fff8e1', '#ffb300', '#3a2200'),
                    885, 775, 403,
                    [('jackpot', {'c': 'gold'}), ('seven', {'c': 'gold'}), ('bar', {'n': 1, 'c': 'brown'}),
                     ('cherry', {}), ('bar', {'n': 2, 'c': 'brown'}), ('bar', {'n': 3, 'c': 'brown'}),
                     ('multiwild', {'c': 'gold'}), ('wheel', {'c': 'gold'})], 7, 1),
    'gameEight': _m('LUCKY CLOVER', 'DOUBLE WILD', pal('#1b7a2a', '#031a07', '#2e7d32', '#0b3311', '#ffd740',
                                                       '#43a047', '#ffff8d', '#eaf7e2', '#fff59d', '#ffc400',
                                                       '#0b2e10'),
                    885, 804, 403,
                    [('jackpot', {'c': 'green'}), ('seven', {'c': 'red'}), ('bar', {'n': 1, 'c': 'green'}),
                     ('horseshoe', {}), ('bar', {'n': 2, 'c': 'green'}), ('bar', {'n': 3, 'c': 'green'}),
                     ('wild', {'c': 'green', 'top': '2X', 'clover': True}), ('wheel', {'c': 'green'})], 7, 6),
    'gameNine': _m('BLUE DIAMOND', 'DIAMOND WILD', pal('#1565c0', '#010a26', '#1976d2', '#0a2559', '#b3e5fc',
                                                       '#2979ff', '#80d8ff', '#e3f2fd', '#e1f5fe', '#40c4ff',
                                                       '#001a40'),
                   885, 775, 403,
                   [('jackpot', {'c': 'blue'}), ('gem', {'c': 'blue'}), ('bar', {'n': 1, 'c': 'blue'}),
                    ('wild', {'c': 'blue', 'top': ''}), ('bar', {'n': 2, 'c': 'blue'}), ('bar', {'n': 3, 'c': 'blue'}),
                    ('star', {}), ('wheel', {'c': 'blue'})], 7, 1),
    'gameTen': _m('OCEAN TREASURE', 'DEEP SEA', pal('#00838f', '#001c24', '#0097a7', '#003c47', '#ffcc80', '#00b8d4',
                                                    '#84ffff', '#e0f7fa', '#ffe0b2', '#ffab40', '#002a33'),
                  955, 854, 403,
                  [('jackpot', {'c': 'teal'}), ('shell', {}), ('cherry', {}), ('starfish', {}), ('gem', {'c': 'aqua'}),
                   ('wheel', {'c': 'teal'})], 5, 3),
    'gameEleven': _m('SILVER BELLS', 'MULTIPLIER', pal('#546e7a', '#0c1317', '#90a4ae', '#2b3a42', '#eceff1',
                                                       '#607d8b', '#e1f5fe', '#f2f6f8', '#ffffff', '#b0bec5',
                                                       '#1c262b'),
                     807, 710, 398,
                     [('jackpot', {'c': 'silver'}), ('seven', {'c': 'blue'}), ('bar', {'n': 1, 'c': 'silver'}),
                      ('cherry', {}), ('bar', {'n': 2, 'c': 'silver'}), ('bar', {'n': 3, 'c': 'silver'}),
                      ('multiwild', {'c': 'blue'}), ('wheel', {'c': 'silver'}), ('bell', {})], 7, 8, has_wheel=False),
    'gameTwelve': _m('CRAZY DOUBLE', 'CRAZY RESPIN', pal('#3a0050', '#000000', '#ff1744', '#4a0066', '#ffea00',
                                                         '#ff1744', '#ffea00', '#fff8e1', '#ffff00', '#ff3d00',
                                                         '#1a0000'),
                     807, 710, 398,
                     [('jackpot', {'c': 'red'}), ('seven', {'c': 'red'}), ('bar', {'n': 1, 'c': 'rainbow'}),
                      ('cherry', {}), ('bar', {'n': 2, 'c': 'rainbow'}), ('bar', {'n': 3, 'c': 'rainbow'}),
                      ('double', {}), ('wheel', {'c': 'red'})], 7, 6, has_wheel=False),
}

PAYCHART = [m for m in ORDER if MACHINES[m]['hasWheel']]  # the ten machines with a pay chart
