#!/usr/bin/env python3
"""Writes the rooms of the chair levels. Every level scene is ChairLevel1's scene with the same
level manager, canvas, camera rig, spray rig, customer provider, root and GUI; what makes a room
its own lives in its top-level "Room" object: its name (RoomName, shown in the header), its light
(SceneLighting), floor, walls and props, and the header's colour. ChairLevel1 is the base and is
only given its Room; the others are written whole from it.

    python3 tools/rooms_gen.py
"""
import copy
import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')

MATERIALS = {
    'RoomCounter': '#7A4E2D', 'RoomCream': '#F3E9D2', 'RoomChalkboard': '#2F3B33', 'RoomChalk': '#E8E8E0',
    'RoomPot': '#B5653A', 'RoomLeaf': '#4E9A4A', 'RoomLeafDark': '#2F6B3A', 'RoomGlass': '#BFD9EA',
    'RoomFrame': '#F4F4F2', 'RoomMetal': '#8E959C', 'RoomCarpet': '#8C949E', 'RoomDesk': '#D9D4CA',
    'RoomScreen': '#262A30', 'RoomOfficeWall': '#DCE3E8', 'RoomCheckerDark': '#2B2B2E', 'RoomCheckerLight': '#EDEDED',
    'RoomPoleRed': '#D23A35', 'RoomMirror': '#CFE3EE', 'RoomBarberWall': '#9FD3C7', 'RoomLeather': '#5A2E22',
    'RoomLibraryWall': '#3E5A47', 'RoomDarkWood': '#4A3022', 'RoomBookRed': '#9E2F2F', 'RoomBookBlue': '#2F4F8E',
    'RoomBookGreen': '#3F7A4C', 'RoomBookOchre': '#C99A35', 'RoomRug': '#8A3B45', 'RoomLampShade': '#F2DFA6',
    'RoomSofa': '#6E8FB0', 'RoomCushion': '#E6B04A', 'RoomHedge': '#5E9E4E',
    'RoomFence': '#F2EEE6', 'RoomBrass': '#C9A44C',
}
# Wood, shown with its grain: (bare colour, grain strength). The level's own tables too; not the
# floors, whose grain would be shaded over most of the screen in every frame.
WOODS = {
    'RoomCounter': ('#7A4E2D', 0.4), 'RoomDarkWood': ('#4A3022', 0.35),
    'LevelOakTable': ('#8A5A33', 0.4), 'LevelDarkTable': ('#4E3323', 0.35),
}


def shape_box(size):
    return {'kind': 'box', 'size': size}


def shape_bevel(size, bevel=0.012):
    """A box with its edges bevelled (furniture and fittings; walls, floors and small repeated
    pieces stay plain boxes, which cost a twelfth of the triangles)."""
    return {'kind': 'roundedBox', 'size': size, 'cornerRadius': round(min(bevel, 0.2 * min(size)), 4),
            'segments': 2}


def shape_rounded(size, radius):
    return {'kind': 'roundedBox', 'size': size, 'cornerRadius': radius, 'segments': 4}


def shape_cyl(radius, height, segments=24):
    return {'kind': 'cylinder', 'radius': radius, 'height': height, 'segments': segments}


def shape_sphere(radius):
    return {'kind': 'sphere', 'radius': radius, 'segments': 20, 'rings': 12}


class Room:
    def __init__(self, key):
        self.key = key
        self.count = 0

    def mesh(self, name, pos, shape, material, rot=None, children=None):
        self.count += 1
        transform = {'position': [round(v, 4) for v in pos]}
        if rot:
            transform['rotation'] = rot
        obj = {'id': '%s.%s%d' % (self.key, name[0].lower() + name[1:], self.count), 'name': name,
               'transform': transform,
               'components': [{'type': 'Engine.MeshFilter', 'fields': {'shape': shape}},
                              {'type': 'Engine.MeshRenderer',
                               'fields': {'materials': ['Materials/%s.json' % material]}}]}
        if children:
            obj['children'] = children
        return obj

    def group(self, name, pos, children, rot=None, caster=True):
        """caster: the group stands on the floor and casts a shadow there."""
        self.count += 1
        transform = {'position': pos}
        if rot:
            transform['rotation'] = rot
        obj = {'id': '%s.%s%d' % (self.key, name[0].lower() + name[1:], self.count), 'name': name,
               'transform': transform, 'children': children}
        if caster:
            obj['components'] = [{'type': 'Engine.ShadowCaster'}]
        return obj

    # --- the shell -----------------------------------------------------------------------------
    def shell(self, floor, wall):
        return [
            self.mesh('Floor', [0, -0.05, 1], shape_box([12, 0.1, 12]), floor),
            self.mesh('BackWall', [0, 3, 6.5], shape_box([12, 6, 0.2]), wall),
            self.mesh('LeftWall', [-6, 3, 1], shape_box([0.2, 6, 11]), wall),
            self.mesh('RightWall', [6, 3, 1], shape_box([0.2, 6, 11]), wall),
        ]

    # --- props, each a group placed by its foot ------------------------------------------------
    def plant(self, pos, height=1.0):
        return self.group('Plant', pos, [
            self.mesh('Pot', [0, 0.2, 0], shape_cyl(0.22, 0.4), 'RoomPot'),
            self.mesh('Leaves', [0, 0.4 + height * 0.35, 0], shape_sphere(height * 0.38), 'RoomLeaf'),
            self.mesh('LeavesTop', [0.08, 0.4 + height * 0.7, -0.05], shape_sphere(height * 0.24), 'RoomLeafDark'),
        ])

    def window(self, pos, w=1.8, h=1.4):
        return self.group('Window', pos, caster=False, children=[
            self.mesh('Frame', [0, 0, 0], shape_bevel([w + 0.16, h + 0.16, 0.06]), 'RoomFrame'),
            self.mesh('Glass', [0, 0, -0.04], shape_box([w, h, 0.04]), 'RoomGlass'),
            self.mesh('Mullion', [0, 0, -0.07], shape_box([0.06, h, 0.03]), 'RoomFrame'),
            self.mesh('Transom', [0, 0, -0.07], shape_box([w, 0.06, 0.03]), 'RoomFrame'),
        ])

    def shelf(self, pos, w, h, wood, books, rows=3):
        parts = [self.mesh('Back', [0, h / 2, 0.18], shape_box([w, h, 0.04]), wood)]
        for side in (-1, 1):
            parts.append(self.mesh('Side', [side * w / 2, h / 2, 0], shape_bevel([0.05, h, 0.4]), wood))
        step = h / rows
        for r in range(rows + 1):
            parts.append(self.mesh('Board', [0, r * step, 0], shape_bevel([w, 0.04, 0.4]), wood))
        for r in range(rows):
            x = -w / 2 + 0.08
            k = 0
            while x < w / 2 - 0.12:
                bw = 0.06 + 0.03 * ((k * 7 + r * 3) % 3)
                bh = step * (0.6 + 0.1 * ((k * 5 + r) % 3))
                parts.append(self.mesh('Book', [x + bw / 2, r * step + 0.02 + bh / 2, 0.02],
                                       shape_box([bw, bh, 0.28]), books[(k + r) % len(books)]))
                x += bw + 0.015
                k += 1
        return self.group('Shelf', pos, parts)

    def lamp(self, pos, height=1.6):
        return self.group('Lamp', pos, [
            self.mesh('Base', [0, 0.02, 0], shape_cyl(0.18, 0.04), 'RoomMetal'),
            self.mesh('Pole', [0, height / 2, 0], shape_cyl(0.025, height, 12), 'RoomMetal'),
            self.mesh('Shade', [0, height, 0], shape_cyl(0.22, 0.3), 'RoomLampShade'),
        ])

    def rug(self, pos, size, material):
        return self.mesh('Rug', [pos[0], 0.01, pos[2]], shape_rounded([size[0], 0.02, size[1]], 0.01), material)

    def picture(self, pos, w, h, colour):
        return self.group('Picture', pos, caster=False, children=[
            self.mesh('Frame', [0, 0, 0], shape_bevel([w + 0.1, h + 0.1, 0.05]), 'RoomBrass'),
            self.mesh('Canvas', [0, 0, -0.03], shape_box([w, h, 0.02]), colour),
        ])


def cafe(r):
    return r.shell('LevelWoodFloor', 'LevelWarmWall') + [
        r.group('Counter', [-3.4, 0, 4.6], [
            r.mesh('Body', [0, 0.5, 0], shape_bevel([2.6, 1.0, 0.8]), 'RoomCounter'),
            r.mesh('Top', [0, 1.03, 0], shape_bevel([2.7, 0.06, 0.9]), 'RoomCream'),
            r.mesh('Machine', [-0.7, 1.3, 0.1], shape_rounded([0.5, 0.5, 0.4], 0.05), 'RoomMetal'),
            r.mesh('Cups', [0.6, 1.12, 0], shape_cyl(0.08, 0.12), 'RoomCream')]),
        r.group('Menu', [-3.4, 2.6, 6.35], caster=False, children=[
            r.mesh('Board', [0, 0, 0], shape_bevel([2.0, 1.1, 0.05]), 'RoomChalkboard'),
            r.mesh('Line', [0, 0.25, -0.03], shape_box([1.4, 0.06, 0.01]), 'RoomChalk'),
            r.mesh('Line', [-0.2, 0.0, -0.03], shape_box([1.0, 0.06, 0.01]), 'RoomChalk'),
            r.mesh('Line', [0.1, -0.25, -0.03], shape_box([1.2, 0.06, 0.01]), 'RoomChalk')]),
        r.window([2.6, 2.2, 6.35]),
        r.plant([4.6, 0, 5.4]),
    ]


def terrace(r):
    return r.shell('LevelTileFloor', 'LevelMintWall') + [
        r.group('Hedge', [0, 0, 5.9], [r.mesh('Bush', [x, 0.45, 0], shape_sphere(0.55), 'RoomHedge')
                                       for x in (-4.5, -3.5, -2.5, 2.5, 3.5, 4.5)]),
        r.group('Fence', [0, 0, 6.25], [r.mesh('Picket', [x * 0.5 - 5.25, 0.6, 0], shape_box([0.12, 1.2, 0.05]), 'RoomFence')
                                       for x in range(22)] + [r.mesh('Rail', [0, 0.9, 0.04], shape_box([11.5, 0.08, 0.04]), 'RoomFence')]),
        r.plant([-4.8, 0, 3.5], 1.3),
        r.plant([4.9, 0, 3.2], 1.1),
        r.group('Parasol', [-2.8, 0, 4.2], [
            r.mesh('Pole', [0, 1.2, 0], shape_cyl(0.04, 2.4, 12), 'RoomMetal'),
            r.mesh('Canopy', [0, 2.4, 0], shape_cyl(1.2, 0.12, 16), 'RoomPoleRed')]),
    ]


def loft(r):
    return r.shell('LevelStoneFloor', 'LevelBlueWall') + [
        r.window([-2.6, 2.6, 6.35], 2.2, 2.2),
        r.window([2.6, 2.6, 6.35], 2.2, 2.2),
        r.group('Sofa', [-3.6, 0, 4.8], [
            r.mesh('Base', [0, 0.25, 0], shape_rounded([2.2, 0.5, 0.9], 0.08), 'RoomSofa'),
            r.mesh('Back', [0, 0.7, 0.35], shape_rounded([2.2, 0.7, 0.25], 0.08), 'RoomSofa'),
            r.mesh('Cushion', [-0.5, 0.62, 0.1], shape_rounded([0.5, 0.4, 0.15], 0.06), 'RoomCushion')]),
        r.rug([-3.2, 0, 3.2], [2.6, 1.8], 'RoomRug'),
        r.lamp([4.6, 0, 5.2], 1.8),
    ]


def office(r):
    return r.shell('RoomCarpet', 'RoomOfficeWall') + [
        r.window([-2.8, 2.4, 6.35], 2.4, 1.6),
        r.window([2.8, 2.4, 6.35], 2.4, 1.6),
        r.group('Desk', [-3.6, 0, 4.8], [
            r.mesh('Top', [0, 0.74, 0], shape_bevel([1.8, 0.05, 0.8]), 'RoomDesk'),
            r.mesh('Drawers', [0.6, 0.36, 0], shape_bevel([0.5, 0.72, 0.72]), 'RoomMetal'),
            r.mesh('LegLeft', [-0.85, 0.36, 0], shape_bevel([0.05, 0.72, 0.7]), 'RoomMetal'),
            r.mesh('Screen', [0, 1.05, 0.2], shape_bevel([0.7, 0.42, 0.04]), 'RoomScreen'),
            r.mesh('Stand', [0, 0.85, 0.22], shape_box([0.06, 0.2, 0.06]), 'RoomMetal')]),
        r.group('Cabinet', [4.7, 0, 5.6], [
            r.mesh('Body', [0, 0.65, 0], shape_bevel([0.6, 1.3, 0.6]), 'RoomMetal')]
            + [r.mesh('Drawer', [0, 0.25 + 0.4 * i, -0.31], shape_box([0.5, 0.3, 0.02]), 'RoomDesk') for i in range(3)]),
        r.plant([3.6, 0, 5.7], 1.2),
    ]


def barber(r):
    tiles = [r.mesh('Tile', [-5.5 + i, 0.005, -4.5 + j], shape_box([1, 0.01, 1]), 'RoomCheckerDark')
             for i in range(12) for j in range(12) if (i + j) % 2 == 0]
    return r.shell('RoomCheckerLight', 'RoomBarberWall') + [
        r.group('Tiles', [0, 0, 1.5], tiles, caster=False),
        r.group('Mirror', [-2.6, 1.9, 6.35], caster=False, children=[
            r.mesh('Frame', [0, 0, 0], shape_bevel([2.4, 1.5, 0.05]), 'RoomBrass'),
            r.mesh('Glass', [0, 0, -0.03], shape_box([2.2, 1.3, 0.02]), 'RoomMirror')]),
        r.group('Counter', [-2.6, 0, 6.05], [
            r.mesh('Body', [0, 0.45, 0], shape_bevel([2.6, 0.9, 0.5]), 'RoomFrame'),
            r.mesh('Bottle', [-0.8, 1.02, 0], shape_cyl(0.06, 0.24, 12), 'RoomBookBlue'),
            r.mesh('Bottle', [-0.6, 1.0, 0], shape_cyl(0.05, 0.2, 12), 'RoomPoleRed'),
            r.mesh('Bottle', [0.7, 1.03, 0], shape_cyl(0.07, 0.26, 12), 'RoomBookGreen')]),
        r.group('BarberPole', [2.4, 1.8, 6.25], caster=False, children=[
            r.mesh('Stripe', [0, -0.6 + 0.2 * i, 0], shape_cyl(0.12, 0.2, 16), 'RoomPoleRed' if i % 2 == 0 else 'RoomFrame')
            for i in range(7)] + [r.mesh('Cap', [0, 0.8, 0], shape_sphere(0.14), 'RoomBrass'),
                                   r.mesh('Cap', [0, -0.8, 0], shape_sphere(0.14), 'RoomBrass')]),
        r.group('WaitingSeat', [4.3, 0, 5.2], [
            r.mesh('Seat', [0, 0.45, 0], shape_rounded([1.4, 0.2, 0.6], 0.06), 'RoomLeather'),
            r.mesh('Back', [0, 0.85, 0.25], shape_rounded([1.4, 0.6, 0.12], 0.05), 'RoomLeather'),
            r.mesh('Legs', [0, 0.18, 0], shape_bevel([1.3, 0.36, 0.5]), 'RoomMetal')]),
    ]


def library(r):
    books = ['RoomBookRed', 'RoomBookBlue', 'RoomBookGreen', 'RoomBookOchre']
    return r.shell('RoomDarkWood', 'RoomLibraryWall') + [
        r.shelf([-3.3, 0, 6.1], 2.6, 2.6, 'RoomDarkWood', books, 4),
        r.shelf([3.3, 0, 6.1], 2.6, 2.6, 'RoomDarkWood', books[::-1], 4),
        r.shelf([-5.6, 0, 3.2], 2.0, 2.2, 'RoomDarkWood', books, 3) | {'transform': {'position': [-5.6, 0, 3.2],
                                                                                     'rotation': [0, -90, 0]}},
        r.rug([0, 0, 2.6], [3.6, 2.6], 'RoomRug'),
        r.lamp([4.8, 0, 3.6], 1.7),
        r.picture([0, 3.4, 6.35], 1.4, 0.9, 'RoomBookOchre'),
    ]


def light(background, direction, key, sky, ground, shadow=0.45, floor=0.0):
    """A room's light. Light adds up in linear space and is written gamma-encoded, so these are linear
    intensities: a key light along direction, an ambient from the sky (above) and the ground (below)."""
    return {'background': background + [1], 'lightDirection': direction, 'lightColor': key + [1],
            'ambientColor': sky + [1], 'groundColor': ground + [1], 'shadowStrength': shadow,
            'floorHeight': floor}


ROOMS = [
    # scene, room key, name shown in the header, header colour, build, lighting
    ('ChairLevel1', 'cafe', 'Corner cafe', None, cafe,
     light([0.62, 0.74, 0.86], [0.35, -1.0, 0.55], [0.95, 0.86, 0.72], [0.17, 0.16, 0.16], [0.1, 0.07, 0.05])),
    ('ChairLevel2', 'terrace', 'Garden terrace', None, terrace,
     light([0.7, 0.85, 0.95], [0.45, -1.0, 0.35], [1.0, 0.96, 0.86], [0.2, 0.24, 0.3], [0.09, 0.1, 0.06], 0.5)),
    ('ChairLevel3', 'loft', 'City loft', None, loft,
     light([0.55, 0.62, 0.72], [-0.4, -1.0, 0.5], [0.82, 0.86, 0.95], [0.2, 0.22, 0.28], [0.08, 0.08, 0.1])),
    ('ChairLevel4', 'office', 'Open office', [0.3, 0.4, 0.5, 1], office,
     light([0.8, 0.86, 0.9], [0.0, -1.0, 0.35], [0.78, 0.8, 0.84], [0.27, 0.28, 0.31], [0.12, 0.12, 0.13], 0.35)),
    ('ChairLevel5', 'barber', "Barber's shop", [0.62, 0.16, 0.16, 1], barber,
     light([0.75, 0.88, 0.85], [0.5, -1.0, 0.3], [0.92, 0.86, 0.74], [0.2, 0.21, 0.2], [0.1, 0.09, 0.08], 0.45,
           0.01)),
    ('ChairLevel6', 'library', 'Old library', [0.24, 0.33, 0.24, 1], library,
     light([0.3, 0.26, 0.22], [-0.3, -1.0, 0.6], [0.95, 0.76, 0.52], [0.11, 0.1, 0.09], [0.06, 0.045, 0.035], 0.55,
           0.02)),
]

SHELL = ('Floor', 'BackWall', 'LeftWall', 'RightWall')


def find(objects, name):
    return next(o for o in objects if o['name'] == name)


def build_scene(base, existing, scene, key, title, header, build, light):
    doc = copy.deepcopy(existing if existing is not None else base)
    objects = doc['objects']
    if existing is None:
        # A new room keeps the first level's rigs, points and GUI; only its Room differs.
        doc = copy.deepcopy(base)
        objects = doc['objects']
    location = find(objects, 'Location')
    location['children'] = [c for c in location['children'] if c['name'] not in SHELL]
    objects[:] = [o for o in objects if o['name'] != 'Room']
    room = Room(key)
    room_object = {'id': 'room', 'name': 'Room',
                   'components': [{'type': 'Velmora.Component.RoomName', 'fields': {'displayName': title}},
                                  {'type': 'Engine.SceneLighting', 'fields': light}],
                   'children': build(room)}
    objects.insert(objects.index(location) + 1, room_object)
    table = find(location['children'], 'Table')
    if not any(c['type'] == 'Engine.ShadowCaster' for c in table.get('components', [])):
        table.setdefault('components', []).append({'type': 'Engine.ShadowCaster'})
    for part in table['children']:  # the table's legs taper towards the floor
        shape = part['components'][0]['fields']['shape']
        if part['name'].startswith('Leg') and shape['kind'] == 'cylinder':
            shape['taper'] = 0.3
    header_object = find(objects, 'LevelHeader')
    back = header_object['children'][0]
    if header:
        back['components'][0]['fields']['color'] = header
    label = back['children'][0]
    label['components'][0]['fields']['text'] = 'Level 1  -  ' + title
    # The header names the stored level and the room (from the Room's RoomName).
    label['components'] = [c for c in label['components']
                           if c['type'] not in ('Velmora.Component.RoomTitle', 'Velmora.Component.LevelTitleText')]
    label['components'].append({'type': 'Velmora.Component.LevelTitleText',
                                'fields': {'format': 'Level {0}', 'withRoomName': True}})
    return doc


def main():
    for name, colour in MATERIALS.items():
        with open(os.path.join(CONTENT, 'Materials', name + '.json'), 'w') as f:
            f.write(json.dumps({'type': 'Material', 'fields': {'color': colour}}, indent=2) + '\n')
    for name, (bare, grain) in WOODS.items():
        with open(os.path.join(CONTENT, 'Materials', name + '.json'), 'w') as f:
            f.write(json.dumps({'type': 'Material', 'fields': {'color': '#FFFFFF', 'grain': grain,
                                                               'bareColor': bare}}, indent=2) + '\n')
    scenes = os.path.join(CONTENT, 'scenes')
    with open(os.path.join(scenes, 'ChairLevel1.json')) as f:
        base = json.load(f)
    for scene, key, title, header, build, light in ROOMS:
        path = os.path.join(scenes, scene + '.json')
        existing = None
        if scene in ('ChairLevel1', 'ChairLevel2', 'ChairLevel3') and os.path.exists(path):
            with open(path) as f:
                existing = json.load(f)
        doc = build_scene(base, existing, scene, key, title, header, build, light)
        with open(path, 'w') as f:
            f.write(json.dumps(doc, indent=2) + '\n')


if __name__ == '__main__':
    main()
