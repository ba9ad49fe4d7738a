"""Touch areas: where the art of a control is smaller than a fingertip, the control's `touch` area
reaches beyond it, so that every control takes taps over at least MIN_SIDE x MIN_SIDE design units
(44 CSS px on a 360-px-wide phone, where 960 units are shown 360 px wide). Neighbouring controls
share the gap between them, so that no two areas overlap.
"""

MIN_SIDE = 120
# Controls that are clips (their frames show a state) rather than buttons.
CLIP_CONTROLS = {'soundOnOff', 'notificationBtn', 'quickSpinBtn'}
# The machine's diagnostic hotspot keeps its drawn size: it is no player's control.
NOT_CONTROLS = {'stageHeight'}


def kind_of(lib, el):
    if 'kind' in el:
        return el['kind']
    if 'class' in el:
        return kind_of(lib, lib['classes'][el['class']])
    return 'container'


def children_of(lib, el):
    if 'children' in el:
        return el['children']
    if 'class' in el:
        return children_of(lib, lib['classes'][el['class']])
    return []


def own_bounds(lib, el):
    """(x0, y0, x1, y1) of what the element draws, in its own space, or None."""
    k = kind_of(lib, el)
    if k == 'picture':
        pic = lib['pictures'][el['picture']]
        w, h = el.get('w', pic['w']), el.get('h', pic['h'])
        ox, oy = el.get('ox', 0), el.get('oy', 0)
        return (-ox, -oy, w - ox, h - oy)
    if k in ('rect', 'text'):
        ox, oy = el.get('ox', 0), el.get('oy', 0)
        return (-ox, -oy, el.get('w', 0) - ox, el.get('h', 0) - oy)
    box = None
    for c in children_of(lib, el):
        if c.get('visible', True) is False:
            continue
        b = bounds_in_parent(lib, c)
        if b:
            box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
    return box


def bounds_in_parent(lib, el):
    b = own_bounds(lib, el)
    if not b:
        return None
    sx, sy = el.get('scaleX', 1), el.get('scaleY', 1)
    x, y = el.get('x', 0), el.get('y', 0)
    xs = sorted((x + b[0] * sx, x + b[2] * sx))
    ys = sorted((y + b[1] * sy, y + b[3] * sy))
    return (xs[0], ys[0], xs[1], ys[1])


def is_control(lib, el):
    name = el.get('name', '')
    if name in NOT_CONTROLS or el.get('taps', True) is False:
        return False
    return kind_of(lib, el) == 'button' or name in CLIP_CONTROLS


def has_control(lib, el):
    return any(is_control(lib, c) or has_control(lib, c) for c in children_of(lib, el))


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def grow(lo, hi):
    if hi - lo >= MIN_SIDE:
        return lo, hi
    mid = (lo + hi) / 2
    return mid - MIN_SIDE / 2, mid + MIN_SIDE / 2


def share_gap(a, b, drawn_a, drawn_b):
    """Splits the overlap of two grown areas across the gap between their drawings."""
    # Drawn over each other: alternatives the game shows one at a time (a menu's entries by mode).
    if not overlaps(a, b) or overlaps(drawn_a, drawn_b):
        return a, b
    gap_x = max(drawn_b[0] - drawn_a[2], drawn_a[0] - drawn_b[2])
    gap_y = max(drawn_b[1] - drawn_a[3], drawn_a[1] - drawn_b[3])
    a, b = list(a), list(b)
    if gap_x >= gap_y:
        first, second = (a, b) if drawn_a[0] < drawn_b[0] else (b, a)
        left_drawn = drawn_a if first is a else drawn_b
        right_drawn = drawn_b if first is a else drawn_a
        cut = (left_drawn[2] + right_drawn[0]) / 2
        first[2] = min(first[2], cut)
        second[0] = max(second[0], cut)
        # What the cut took, each gets back on its far side.
        first[0] = min(first[0], first[2] - MIN_SIDE)
        second[2] = max(second[2], second[0] + MIN_SIDE)
    else:
        first, second = (a, b) if drawn_a[1] < drawn_b[1] else (b, a)
        top_drawn = drawn_a if first is a else drawn_b
        bottom_drawn = drawn_b if first is a else drawn_a
        cut = (top_drawn[3] + bottom_drawn[1]) / 2
        first[3] = min(first[3], cut)
        second[1] = max(second[1], cut)
        first[1] = min(first[1], first[3] - MIN_SIDE)
        second[3] = max(second[3], second[1] + MIN_SIDE)
    return tuple(a), tuple(b)


def place(lib, container, screen_top):
    """Touch areas of the controls directly inside `container` (in its space)."""
    controls = []
    for c in children_of(lib, container) if 'children' in container else []:
        if is_control(lib, c):
            drawn = bounds_in_parent(lib, c)
            if drawn:
                controls.append([c, drawn, None])
    for entry in controls:
        _, d, _ = entry
        x0, x1 = grow(d[0], d[2])
        y0, y1 = grow(d[1], d[3])
        if screen_top:  # a screen's own controls stay inside it: the area moves rather than fall off
            if x0 < -480:
                x0, x1 = -480, -480 + (x1 - x0)
            if x1 > 480:
                x0, x1 = 480 - (x1 - x0), 480
            if y0 < 0:
                y0, y1 = 0, y1 - y0
        entry[2] = (x0, y0, x1, y1)
    for i in range(len(controls)):
        for j in range(i + 1, len(controls)):
            controls[i][2], controls[j][2] = share_gap(controls[i][2], controls[j][2], controls[i][1], controls[j][1])
    # Art drawn over a control's area (a title, a star) lets the taps through to it.
    kids = children_of(lib, container) if 'children' in container else []
    for i, c in enumerate(kids):
        if is_control(lib, c) or has_control(lib, c) or c.get('name') in NOT_CONTROLS:
            continue
        b = bounds_in_parent(lib, c)
        if not b:
            continue
        for el, _, area in controls:
            if kids.index(el) < i and overlaps(b, area):
                c['taps'] = False
                c['tapChildren'] = False
    for el, drawn, area in controls:
        if area == drawn:
            continue
        sx, sy = el.get('scaleX', 1), el.get('scaleY', 1)
        x, y = el.get('x', 0), el.get('y', 0)
        el['touch'] = [round((area[0] - x) / sx, 2), round((area[1] - y) / sy, 2),
                       round((area[2] - area[0]) / sx, 2), round((area[3] - area[1]) / sy, 2)]


def add_touch_areas(lib):
    def walk(el, screen_top):
        if 'children' not in el:
            return
        place(lib, el, screen_top)
        for c in el['children']:
            walk(c, False)

    for cls in lib['classes'].values():
        walk(cls, True)
        # A class that is one control (a close button the game places itself).
        if is_control(lib, cls):
            d = own_bounds(lib, cls)
            if d:
                (x0, x1), (y0, y1) = grow(d[0], d[2]), grow(d[1], d[3])
                if (x0, y0, x1, y1) != d:
                    cls['touch'] = [round(x0, 2), round(y0, 2), round(x1 - x0, 2), round(y1 - y0, 2)]
