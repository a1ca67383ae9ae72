"""The generated chairs: each described below as parts of simple shapes (boxes, rounded boxes,
cylinders, spheres), written as chair templates with the hierarchy the chair needs (one
container per group, the alternatives below it, one shown at first, a SeatPoint), and a shop
icon per detail drawn from the detail's own parts: its outline seen from the front, the top or
the side, whichever tells the alternatives of its group apart."""
import json
import math
import os

from content_art import Canvas, rgb

GROUPS = [  # container name, DetailGroup, icon view, painting pass
    ('Backrests', 'Backrest', 'front', 0),
    ('Seats', 'Seat', 'top', 0),
    ('Pillows', 'Pillows', 'front', 1),
    ('Armrests', 'Armrest', 'side', 1),
    ('Legs', 'Legs', 'front', 2),
    ('BackrestSides', 'BackrestSide', 'side', 1),
]
MOVEMENT = {'Backrest': 'UpDown', 'Seat': 'UpDown', 'Pillows': 'BackFront', 'Armrest': 'None',
            'Legs': 'UpDown', 'BackrestSide': 'UpDown'}


def box(name, pos, size, radius=0.0, rot=None):
    return {'name': name, 'pos': pos, 'rot': rot, 'kind': 'roundedBox' if radius else 'box', 'size': size,
            'radius': radius}


def cyl(name, pos, radius, height, rot=None, segments=16):
    return {'name': name, 'pos': pos, 'rot': rot, 'kind': 'cylinder', 'radius': radius, 'height': height,
            'segments': segments}


def sphere(name, pos, radius):
    return {'name': name, 'pos': pos, 'rot': None, 'kind': 'sphere', 'radius': radius}


def mirror(parts, suffix_from='Left', suffix_to='Right'):
    out = []
    for p in parts:
        q = dict(p)
        q['name'] = p['name'].replace(suffix_from, suffix_to)
        q['pos'] = [-p['pos'][0], p['pos'][1], p['pos'][2]]
        if p['rot']:
            q['rot'] = [p['rot'][0], -p['rot'][1], -p['rot'][2]]
        out.append(q)
    return out


def extent(p):
    if p['kind'] in ('box', 'roundedBox'):
        return list(p['size'])
    if p['kind'] == 'cylinder':
        return [2 * p['radius'], p['height'], 2 * p['radius']]
    return [2 * p['radius']] * 3


def lower_camel(name):
    return name[0].lower() + name[1:]


# --- templates ---------------------------------------------------------------------------------

def part_object(prefix, p, index):
    size = extent(p)
    shape = {'kind': p['kind']}
    if p['kind'] in ('box', 'roundedBox'):
        shape['size'] = p['size']
        if p['kind'] == 'roundedBox':
            shape['cornerRadius'] = p['radius']
            shape['segments'] = 4
    elif p['kind'] == 'cylinder':
        shape.update(radius=p['radius'], height=p['height'], segments=p['segments'])
    else:
        shape.update(radius=p['radius'], segments=20, rings=12)
    texels = 256 if max(size) * sorted(size)[1] > 0.12 else 128
    transform = {'position': [round(v, 4) for v in p['pos']]}
    if p['rot']:
        transform['rotation'] = p['rot']
    return {
        'id': prefix + '.' + lower_camel(p['name']), 'name': p['name'], 'layer': 0, 'transform': transform,
        'components': [
            {'type': 'Engine.MeshFilter', 'fields': {'shape': shape}},
            {'type': 'Engine.MeshRenderer', 'fields': {'materials': ['Materials/Dark.json']}},
            {'type': 'Engine.BoxCollider', 'fields': {'size': [round(v, 4) for v in size]}},
            {'type': 'Engine.PaintableTexture', 'fields': {'width': texels, 'height': texels,
                                                           'initialColor': [1, 1, 1, 1]}},
            {'type': 'Engine.PaintableSurface'},
            {'type': 'Velmora.Presenter.DetailPart', 'fields': {'paintingGroupIndex': index}},
        ]}


def detail_object(chair, container_id, group, index, d):
    did = container_id + '.' + lower_camel(d['name'])
    icon = 'Sprites/StopIcon.json' if d.get('none') else 'Sprites/%s/%s.json' % (chair, d['name'])
    fields = {'group': group, 'price': d['price'], 'appearanceMovementType': 'None' if d.get('none') else MOVEMENT[group],
              'sideMovementSign': 1, 'relatedSprite': icon}
    obj = {'id': did, 'name': d['name'], 'active': bool(d.get('initial'))}
    if 'left' in d:  # armrests: a group of two sides sliding in from opposite sides
        fields['appearanceMovementType'] = 'None'
        obj['components'] = [{'type': 'Velmora.Presenter.DetailsGroup', 'fields': fields}]
        obj['children'] = []
        for side, sign, parts in (('ArmLeft', -1, d['left']), ('ArmRight', 1, mirror(d['left']))):
            sid = did + '.' + lower_camel(side)
            obj['children'].append({
                'id': sid, 'name': side, 'active': True,
                'components': [{'type': 'Velmora.Presenter.Detail', 'fields': {
                    'group': group, 'price': 0, 'appearanceMovementType': 'Side', 'sideMovementSign': sign}}],
                'children': [part_object(sid, p, index) for p in parts]})
    else:
        obj['components'] = [{'type': 'Velmora.Presenter.Detail', 'fields': fields}]
        obj['children'] = [part_object(did, p, index) for p in d.get('parts', [])]
    return obj


def template(chair):
    cid = lower_camel(chair['name'])
    root = {'id': cid, 'name': chair['name'], 'components': [{'type': 'Velmora.Presenter.BuildingUnit'}],
            'children': []}
    for container, group, _view, index in GROUPS:
        container_id = cid + '.' + lower_camel(container)
        root['children'].append({'id': container_id, 'name': container, 'children': [
            detail_object(chair['name'], container_id, group, index, d) for d in chair[group]]})
    root['children'].append({'id': cid + '.seatPoint', 'name': 'SeatPoint',
                             'transform': {'position': chair['seatPoint'], 'rotation': [0, 180, 0]},
                             'components': [{'type': 'Velmora.Component.SeatPoint'}]})
    return {'type': 'template', 'objects': [root]}


# --- icons -------------------------------------------------------------------------------------

def rotate(v, rot):
    if not rot:
        return v
    x, y, z = v
    rx, ry, rz = (math.radians(a) for a in rot)
    # roll (z), then pitch (x), then yaw (y), as the engine applies Euler angles
    x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
    y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
    x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
    return (x, y, z)


def hull(points):
    points = sorted(set(points))
    if len(points) < 3:
        return points

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def outline(p, view):
    """The part's outline in the view's plane: (kind, data) with 2D points (right, up)."""
    def project(v):
        x, y, z = v
        return {'front': (x, y), 'top': (x, -z), 'side': (-z, y)}[view]
    c = p['pos']
    if p['kind'] == 'sphere':
        return 'circle', (project(c), p['radius'])
    if p['kind'] == 'cylinder':
        r, h = p['radius'], p['height']
        pts = []
        steps = p.get('segments', 16)
        for k in range(steps):
            a = 2 * math.pi * k / steps
            for yy in (-h / 2, h / 2):
                pts.append((r * math.cos(a), yy, r * math.sin(a)))
    else:
        sx, sy, sz = (s / 2 for s in p['size'])
        pts = [(dx * sx, dy * sy, dz * sz) for dx in (-1, 1) for dy in (-1, 1) for dz in (-1, 1)]
    world = [tuple(a + b for a, b in zip(rotate(v, p['rot']), c)) for v in pts]
    return 'polygon', hull([tuple(round(q, 5) for q in project(v)) for v in world])


def bounds(shapes):
    xs, ys = [], []
    for kind, data in shapes:
        if kind == 'circle':
            (cx, cy), r = data
            xs += [cx - r, cx + r]
            ys += [cy - r, cy + r]
        else:
            xs += [q[0] for q in data]
            ys += [q[1] for q in data]
    return xs, ys


def span_of(parts, view):
    xs, ys = bounds([outline(p, view) for p in parts])
    return max(max(xs) - min(xs), max(ys) - min(ys), 1e-3)


def draw_icon(parts, view, span):
    """span: the largest extent among the group's alternatives, so their sizes compare."""
    shapes = [outline(p, view) for p in parts]
    xs, ys = bounds(shapes)
    size, margin = 128, 18
    scale = (size - 2 * margin) / span
    mx, my = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2

    def px(q):
        return (size / 2 + (q[0] - mx) * scale, size / 2 - (q[1] - my) * scale)
    canvas = Canvas(size, size)
    canvas.rect(2, 2, 126, 126, rgb('#EFEBE3'), radius=14)
    ink = rgb('#5C3D2A')
    for kind, data in shapes:
        if kind == 'circle':
            (cx, cy), r = px(data[0]), data[1] * scale
            canvas.ellipse(cx, cy, max(r, 1.5), max(r, 1.5), ink)
        else:
            poly = [px(q) for q in data]
            canvas.polygon(poly, ink)
            thin_stroke(canvas, poly, 3.0, ink)
    return canvas


def thin_stroke(canvas, poly, minimum, colour):
    """Parts thinner than a couple of pixels get a stroke along their length, so they still show."""
    xs, ys = [p[0] for p in poly], [p[1] for p in poly]
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    if min(w, h) >= minimum:
        return
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    if w >= h:
        canvas.line(min(xs), cy, max(xs), cy, minimum, colour)
    else:
        canvas.line(cx, min(ys), cx, max(ys), minimum, colour)


def all_parts(d):
    if 'left' in d:
        return d['left'] + mirror(d['left'])
    return d.get('parts', [])


def generate(write_sprite, content):
    from chairs_data import CHAIRS
    for chair in CHAIRS:
        path = os.path.join(content, 'templates', 'chairs', chair['name'] + '.json')
        with open(path, 'w') as f:
            f.write(json.dumps(template(chair), indent=2) + '\n')
        for _container, group, view, _index in GROUPS:
            view = chair.get('views', {}).get(group, view)
            shown = [d for d in chair[group] if not d.get('none')]
            span = max(span_of(all_parts(d), view) for d in shown)
            for d in shown:
                write_sprite(chair['name'], d['name'], draw_icon(all_parts(d), view, span))
