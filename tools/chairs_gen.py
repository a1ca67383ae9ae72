"""The generated chairs: each described in chairs_data.py as parts of simple shapes (boxes, rounded
boxes, cylinders, spheres), written as chair templates with the hierarchy the chair needs (one
container per group, the alternatives below it, one shown at first, a SeatPoint), the parts
shaped and dressed to look made (shape_of), and a shop icon per detail rendered from the
detail's own parts (mesh_icons.py)."""
import json
import os

import mesh_icons

GROUPS = [  # container name, DetailGroup, painting pass
    ('Backrests', 'Backrest', 0),
    ('Seats', 'Seat', 0),
    ('Pillows', 'Pillows', 1),
    ('Armrests', 'Armrest', 1),
    ('Legs', 'Legs', 2),
    ('BackrestSides', 'BackrestSide', 1),
]
MOVEMENT = {'Backrest': 'UpDown', 'Seat': 'UpDown', 'Pillows': 'BackFront', 'Armrest': 'None',
            'Legs': 'UpDown', 'BackrestSide': 'UpDown'}


def box(name, pos, size, radius=0.0, rot=None, texels=None):
    return {'name': name, 'pos': pos, 'rot': rot, 'kind': 'roundedBox' if radius else 'box', 'size': size,
            'radius': radius, 'texels': texels}


def cyl(name, pos, radius, height, rot=None, segments=16, texels=None):
    return {'name': name, 'pos': pos, 'rot': rot, 'kind': 'cylinder', 'radius': radius, 'height': height,
            'segments': segments, 'texels': texels}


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

WOOD = 'Materials/WoodDark.json'
FABRIC = 'Materials/ChairFabric.json'


def shape_of(group, p):
    """The part's engine shape, made to look made: boxes get bevelled edges, upright legs taper towards
    the floor, cushions lying flat sag a little and are puffed round, broad backrest boards and panels
    bow back, upright slats are cupped across their width, and broad flat seats are dished."""
    size = extent(p)
    flat = size[1] <= min(size[0], size[2])
    if p['kind'] == 'sphere':
        return {'kind': 'sphere', 'radius': p['radius'], 'segments': 20, 'rings': 12}
    if p['kind'] == 'cylinder':
        shape = {'kind': 'cylinder', 'radius': p['radius'], 'height': p['height'], 'segments': p['segments']}
        upright = not p['rot'] and p['height'] > 2 * p['radius']
        if group == 'Legs' and upright and p['height'] > 0.15:
            shape['taper'] = 0.3
        if group == 'Pillows' and not p['rot'] and flat:
            shape['sag'] = round(min(0.015, 0.25 * p['height']), 4)
        return shape
    radius = p['radius'] if p['kind'] == 'roundedBox' else round(min(0.006, 0.2 * min(size)), 4)
    shape = {'kind': 'roundedBox', 'size': p['size'], 'cornerRadius': radius,
             'segments': 4 if p['kind'] == 'roundedBox' else 2}
    if group == 'Pillows':
        # puffed: the edges round off over a good part of the thickness
        shape['cornerRadius'] = round(max(radius, min(0.35 * min(size), 0.05)), 4)
        shape['segments'] = 4
        if flat:
            shape['sag'] = round(min(0.018, 0.25 * size[1]), 4)
            shape['subdivisions'] = 4
    elif group == 'Legs' and size[1] == max(size) and size[1] > 0.15:
        shape['taper'] = 0.3
    elif group == 'Backrest' and size[0] == max(size) and size[0] > 0.3:
        shape['bend'] = 0.03
        shape['subdivisions'] = 4
    elif group == 'Backrest' and size[1] == max(size) and size[2] < size[0] < 0.2:
        # an upright slat, cupped across its width to take the back
        shape['bend'] = round(0.1 * size[0], 4)
        shape['subdivisions'] = 2
    elif group == 'Seat' and flat and min(size[0], size[2]) > 0.3:
        shape['sag'] = 0.008
        shape['subdivisions'] = 3
    return shape


def part_object(prefix, group, p, index):
    size = extent(p)
    texels = p.get('texels') or (256 if max(size) * sorted(size)[1] > 0.12 else 128)
    transform = {'position': [round(v, 4) for v in p['pos']]}
    if p['rot']:
        transform['rotation'] = p['rot']
    if p.get('scale'):
        transform['scale'] = p['scale']
    return {
        'id': prefix + '.' + lower_camel(p['name']), 'name': p['name'], 'layer': 0, 'transform': transform,
        'components': [
            {'type': 'Engine.MeshFilter', 'fields': {'shape': shape_of(group, p)}},
            {'type': 'Engine.MeshRenderer', 'fields': {'materials': [FABRIC if group == 'Pillows' else WOOD]}},
            {'type': 'Engine.BoxCollider', 'fields': {'size': [round(v, 4) for v in size]}},
            {'type': 'Engine.PaintableTexture', 'fields': {'width': texels, 'height': texels,
                                                           'initialColor': [1, 1, 1, 1]}},
            {'type': 'Engine.PaintableSurface'},
            {'type': 'Velmora.Presenter.DetailPart', 'fields': {'paintingGroupIndex': p.get('paintingPass', index)}},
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
                'children': [part_object(sid, group, p, index) for p in parts]})
    else:
        obj['components'] = [{'type': 'Velmora.Presenter.Detail', 'fields': fields}]
        obj['children'] = [part_object(did, group, p, index) for p in d.get('parts', [])]
    return obj


def template(chair):
    cid = lower_camel(chair['name'])
    root = {'id': cid, 'name': chair['name'], 'components': [{'type': 'Velmora.Presenter.BuildingUnit'},
                                                               {'type': 'Engine.ShadowCaster'}],
            'children': []}
    for container, group, index in GROUPS:
        container_id = cid + '.' + lower_camel(container)
        root['children'].append({'id': container_id, 'name': container, 'children': [
            detail_object(chair['name'], container_id, group, index, d) for d in chair[group]]})
    root['children'].append({'id': cid + '.seatPoint', 'name': 'SeatPoint',
                             'transform': {'position': chair['seatPoint'], 'rotation': [0, 180, 0]},
                             'components': [{'type': 'Velmora.Component.SeatPoint'}]})
    return {'type': 'template', 'objects': [root]}


def generate(write_sprite, content):
    from chairs_data import CHAIRS
    for chair in CHAIRS:
        path = os.path.join(content, 'templates', 'chairs', chair['name'] + '.json')
        made = template(chair)
        with open(path, 'w') as f:
            f.write(json.dumps(made, indent=2) + '\n')
        icons(chair['name'], made['objects'][0], write_sprite)


def detail_parts(detail):
    """The part objects of a detail object of a template (both sides of an armrest pair)."""
    out = []
    for child in detail.get('children', []):
        if any(c['type'] == 'Engine.MeshFilter' for c in child.get('components', [])):
            out.append(child)
        else:
            out += detail_parts(child)
    return out


ICON_COLOURS = {WOOD: (0.78, 0.58, 0.38), FABRIC: (0.74, 0.64, 0.55)}


# Groups whose details come in mirrored pairs or fours spread across the chair: their icon shows the
# left half (and what stands in the middle), twice as large as the whole would be.
HALVED = ('Armrests', 'Legs', 'BackrestSides')


def icons(chair_name, root, write_sprite):
    for container in root['children']:
        if container['name'] == 'SeatPoint':
            continue
        drawn = []
        for detail in container['children']:
            parts = detail_parts(detail)
            if container['name'] in HALVED:
                parts = [p for p in parts if p['transform']['position'][0] <= 1e-6]
            if not parts:
                continue  # the no-detail choice keeps its stop icon
            drawn.append((detail['name'], [
                (mesh_icons.part_triangles(p), ICON_COLOURS[[c for c in p['components']
                                                               if c['type'] == 'Engine.MeshRenderer'][0]['fields']['materials'][0]])
                for p in parts]))
        span = 1e-3
        for _name, parts in drawn:
            x0, x1, y0, y1 = mesh_icons.extent_of([t for t, _ in parts])
            span = max(span, x1 - x0, y1 - y0)
        for name, parts in drawn:
            write_sprite(chair_name, name, mesh_icons.draw(parts, span))
