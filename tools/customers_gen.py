"""The five customers: one skeleton of joints (plain transforms that only turn) with a separate mesh
per limb below each joint, dressed differently: skin, shirt, trousers, shoes, hair or a hat.
CustomerMotion finds the joints and the face's parts by these names and poses them at run time
(walking, carrying, sitting fitted to the chair, cheering, slumping, the face's expression), so
the proportions here are the only numbers a pose depends on besides the chair's own.

    python3 tools/customers_gen.py      # writes content/templates/customers/Customer1-5.json

Every limb hangs along -y from its joint (the spine and the neck rise along +y); the customer
faces +z and its left is -x; its soles lie 0.15 below its origin, as the standing points of the
rooms stand 0.15 above the floor. Only the standard library is used; the output is deterministic."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')

# Proportions (metres). Joint positions are relative to the parent joint.
HIPS_Y = 0.88            # the hips joint above the customer's origin
HIP_JOINT = (0.09, -0.05)  # each leg's joint: sideways, down from the hips
THIGH, SHIN, ANKLE = 0.45, 0.45, 0.08
SPINE_Y, TORSO, NECK = 0.04, 0.42, 0.07
SHOULDER = (0.225, 0.36)
UPPER_ARM, FOREARM = 0.29, 0.25
HEAD_RADIUS = 0.135

MATERIALS = {  # new materials this generator owns, by file name
    'CustomerEyeWhite': '#F4F1EA',
    'CustomerMouth': '#7A2630',
    'CustomerTrousersDenim': '#34507A',
    'CustomerTrousersKhaki': '#9C8A62',
    'CustomerTrousersCharcoal': '#3A3B42',
    'CustomerTrousersOlive': '#5E6B3A',
    'CustomerShoeBrown': '#5A3A26',
}

CUSTOMERS = [
    {'skin': 'CustomerSkinLight', 'shirt': 'CustomerShirtCoral', 'trousers': 'CustomerTrousersDenim',
     'shoes': 'Dark', 'hair': 'CustomerHairBrown', 'style': 'short', 'torso': 0.37, 'sleeves': 'short'},
    {'skin': 'CustomerSkinDark', 'shirt': 'CustomerShirtTeal', 'trousers': 'CustomerTrousersCharcoal',
     'shoes': 'CustomerShoeBrown', 'hair': 'CustomerHairBlack', 'style': 'tophat', 'hat': 'CustomerHatNavy',
     'torso': 0.35, 'sleeves': 'long'},
    {'skin': 'CustomerSkinTan', 'shirt': 'CustomerShirtPlum', 'trousers': 'CustomerTrousersKhaki',
     'shoes': 'Dark', 'hair': 'CustomerHairGrey', 'style': 'bun', 'torso': 0.36, 'sleeves': 'long'},
    {'skin': 'CustomerSkinMedium', 'shirt': 'CustomerShirtMustard', 'trousers': 'CustomerTrousersOlive',
     'shoes': 'CustomerShoeBrown', 'hair': 'CustomerHairBlack', 'style': 'curly', 'torso': 0.39,
     'sleeves': 'short'},
    {'skin': 'CustomerSkinLight', 'shirt': 'CustomerShirtSky', 'trousers': 'CustomerTrousersCharcoal',
     'shoes': 'Dark', 'hair': 'CustomerHairBrown', 'style': 'beret', 'hat': 'CustomerBeretRed',
     'torso': 0.35, 'sleeves': 'long'},
]


def r(v):
    return round(v, 4)


def node(name, pos=None, children=(), mesh=None, material=None, scale=None, rot=None, oid=None,
         components=None, active=True):
    o = {}
    if oid:
        o['id'] = oid
    o['name'] = name
    if not active:
        o['active'] = False
    t = {}
    if pos is not None:
        t['position'] = [r(x) for x in pos]
    if rot is not None:
        t['rotation'] = [r(x) for x in rot]
    if scale is not None:
        t['scale'] = [r(x) for x in scale]
    if t:
        o['transform'] = t
    comps = list(components or [])
    if mesh:
        comps.append({'type': 'Engine.MeshFilter', 'fields': {'shape': mesh}})
        comps.append({'type': 'Engine.MeshRenderer', 'fields': {'materials': ['Materials/%s.json' % material]}})
    if comps:
        o['components'] = comps
    if children:
        o['children'] = list(children)
    return o


def cylinder(radius, height, segments=12):
    return {'kind': 'cylinder', 'radius': r(radius), 'height': r(height), 'segments': segments}


def sphere(radius, segments=14, rings=8):
    return {'kind': 'sphere', 'radius': r(radius), 'segments': segments, 'rings': rings}


def rounded(size, corner, segments=3):
    return {'kind': 'roundedBox', 'size': [r(x) for x in size], 'cornerRadius': r(corner), 'segments': segments}


def leg(side, c):
    sx = -1 if side == 'Left' else 1
    foot = node('Foot', (0, -ANKLE * 0.5, 0.06), mesh=rounded((0.1, ANKLE, 0.25), 0.035), material=c['shoes'])
    ankle = node('Ankle', (0, -SHIN, 0), [foot])
    knee = node('Knee', (0, -THIGH, 0), [
        node('KneeCap', (0, 0, 0), mesh=sphere(0.064, 12, 6), material=c['trousers']),
        node('Shin', (0, -SHIN * 0.5, 0), mesh=cylinder(0.058, SHIN), material=c['trousers']),
        ankle])
    return node('Leg' + side, (sx * HIP_JOINT[0], HIP_JOINT[1], 0), [
        node('Thigh', (0, -THIGH * 0.5, 0), mesh=cylinder(0.072, THIGH), material=c['trousers']),
        knee])


def arm(side, c):
    sx = -1 if side == 'Left' else 1
    fore = c['skin'] if c['sleeves'] == 'short' else c['shirt']
    wrist = node('Wrist', (0, -FOREARM, 0), [
        node('Hand', (0, -0.04, 0), mesh=sphere(0.048, 12, 6), material=c['skin'], scale=(0.8, 1.15, 0.6))])
    elbow = node('Elbow', (0, -UPPER_ARM, 0), [
        node('ElbowBall', (0, 0, 0), mesh=sphere(0.044, 10, 5), material=fore),
        node('Forearm', (0, -FOREARM * 0.5, 0), mesh=cylinder(0.042, FOREARM), material=fore),
        wrist])
    return node('Shoulder' + side, (sx * (c['torso'] * 0.5 + 0.04), SHOULDER[1], 0), [
        node('ShoulderBall', (0, 0, 0), mesh=sphere(0.062, 12, 6), material=c['shirt']),
        node('UpperArm', (0, -UPPER_ARM * 0.5, 0), mesh=cylinder(0.05, UPPER_ARM), material=c['shirt']),
        elbow])


def hair(c):
    """Hair or a hat, relative to the head joint (the skull's centre lies 0.12 above it)."""
    cy = 0.12
    style, h = c['style'], c['hair']
    if style == 'short':
        return [node('HairTop', (0, cy + 0.035, -0.012), mesh=sphere(HEAD_RADIUS + 0.012, 16, 8), material=h,
                     scale=(1.02, 0.8, 1.0)),
                node('HairFringe', (0.02, cy + 0.1, 0.085), mesh=rounded((0.16, 0.045, 0.06), 0.02), material=h,
                     rot=(-20, 0, -8))]
    if style == 'bun':
        return [node('HairTop', (0, cy + 0.03, -0.015), mesh=sphere(HEAD_RADIUS + 0.01, 16, 8), material=h,
                     scale=(1.03, 0.82, 1.0)),
                node('HairBun', (0, cy + 0.13, -0.07), mesh=sphere(0.07, 12, 6), material=h)]
    if style == 'curly':
        parts = [node('HairTop', (0, cy + 0.04, -0.01), mesh=sphere(HEAD_RADIUS + 0.02, 16, 8), material=h,
                      scale=(1.05, 0.8, 1.02))]
        for i, (x, y, z) in enumerate([(-0.09, 0.1, 0.06), (0.0, 0.13, 0.07), (0.09, 0.1, 0.06),
                                       (-0.12, 0.05, -0.02), (0.12, 0.05, -0.02)]):
            parts.append(node('HairCurl%d' % i, (x, cy + y, z), mesh=sphere(0.045, 10, 5), material=h))
        return parts
    if style == 'tophat':
        hat = c['hat']
        return [node('HairBack', (0, cy - 0.01, -0.03), mesh=sphere(HEAD_RADIUS + 0.008, 14, 7), material=h,
                     scale=(1.02, 0.85, 1.0)),
                node('HatBrim', (0, cy + 0.105, 0), mesh=cylinder(0.2, 0.022, 20), material=hat),
                node('HatTop', (0, cy + 0.2, 0), mesh=cylinder(0.118, 0.18, 20), material=hat),
                node('HatBand', (0, cy + 0.13, 0), mesh=cylinder(0.121, 0.03, 20), material='CustomerShirtCoral')]
    if style == 'beret':
        hat = c['hat']
        return [node('HairBack', (0, cy - 0.005, -0.035), mesh=sphere(HEAD_RADIUS + 0.01, 14, 7), material=h,
                     scale=(1.03, 0.85, 1.0)),
                node('HatBeret', (0.03, cy + 0.11, -0.01), mesh=sphere(0.15, 16, 8), material=hat,
                     scale=(1.05, 0.35, 1.05), rot=(0, 0, 10)),
                node('HatStalk', (0.03, cy + 0.165, -0.01), mesh=cylinder(0.012, 0.03, 8), material=hat)]
    raise ValueError(style)


def on_face(x, y, depth):
    """A point of the face: x across and y up from the skull's centre, depth below its surface."""
    stretch = 1.08
    z = HEAD_RADIUS * math.sqrt(max(0.0, 1 - (x / HEAD_RADIUS) ** 2 - (y / (stretch * HEAD_RADIUS)) ** 2))
    return (x, 0.12 + y, z - depth)


def head(c, n):
    cy = 0.12
    face = [
        node('Skull', (0, cy, 0), mesh=sphere(HEAD_RADIUS, 20, 10), material=c['skin'], scale=(1, 1.08, 1),
             oid='head'),
        node('EarLeft', (-HEAD_RADIUS, cy, 0), mesh=sphere(0.03, 10, 5), material=c['skin'], scale=(0.5, 1, 0.8)),
        node('EarRight', (HEAD_RADIUS, cy, 0), mesh=sphere(0.03, 10, 5), material=c['skin'], scale=(0.5, 1, 0.8)),
        node('Nose', (0, cy - 0.015, HEAD_RADIUS + 0.002), mesh=sphere(0.024, 10, 5), material=c['skin']),
    ]
    for side, sx in (('Left', -1), ('Right', 1)):
        face.append(node('EyeWhite' + side, on_face(sx * 0.05, 0.022, 0.012), mesh=sphere(0.032, 12, 6),
                         material='CustomerEyeWhite', scale=(1, 1.2, 0.6)))
        face.append(node('Eye' + side, on_face(sx * 0.05, 0.02, -0.004), mesh=sphere(0.02, 10, 5),
                         material='CustomerEye', scale=(1, 1.25, 0.6)))
        face.append(node('Brow' + side, on_face(sx * 0.052, 0.078, 0.002), mesh=rounded((0.062, 0.017, 0.02), 0.007),
                         material=c['hair']))
    for name, x in (('MouthLeft', -0.032), ('MouthMiddle', 0.0), ('MouthRight', 0.032)):
        face.append(node(name, on_face(x, -0.06, 0.003), mesh=rounded((0.036, 0.015, 0.018), 0.006),
                         material='CustomerMouth'))
    face.append(node('MouthOpen', on_face(0, -0.074, 0.008), mesh=sphere(0.034, 12, 6), material='CustomerMouth',
                     scale=(1.0, 0.6, 0.4), active=False))
    return node('Head', (0, NECK, 0), face + hair(c))


def customer(n, c):
    spine = node('Spine', (0, SPINE_Y, 0), [
        node('Torso', (0, TORSO * 0.5, 0), mesh=rounded((c['torso'], TORSO, 0.22), 0.09, 4), material=c['shirt']),
        node('Collar', (0, TORSO - 0.01, 0), mesh=cylinder(0.07, 0.03, 14), material=c['shirt']),
        node('Neck', (0, TORSO, 0), [
            node('NeckMesh', (0, 0.035, 0), mesh=cylinder(0.046, 0.08), material=c['skin']),
            head(c, n)]),
        arm('Left', c), arm('Right', c)])
    hips = node('Hips', (0, HIPS_Y, 0), [
        node('Pelvis', (0, -0.01, 0), mesh=rounded((c['torso'] - 0.03, 0.17, 0.21), 0.07, 4), material=c['trousers']),
        node('Belt', (0, 0.06, 0), mesh=rounded((c['torso'] - 0.02, 0.035, 0.215), 0.015), material='Dark'),
        leg('Left', c), leg('Right', c), spine])
    model = node('Model', None, [hips, node('HoldingMountPoint', (0, 0.45, 0.55), oid='mount')], oid='model',
                 components=[{'type': 'Engine.Animator', 'fields': {
                     'defaultState': 'Idle', 'blendDuration': 0.25,
                     'states': [{'name': 'Idle'}, {'name': 'Walk'},
                                {'name': 'Win', 'position': [0, 0.06, 0]}, {'name': 'Fail'}]}}])
    budget = {
        'id': 'budgetCanvas', 'name': 'BudgetCanvas', 'rectTransform': {},
        'components': [{'type': 'Engine.Canvas', 'fields': {'sortOrder': -1}}],
        'children': [{
            'id': 'budgetTag', 'name': 'BudgetTag',
            'rectTransform': {'anchorMin': [0, 0], 'anchorMax': [0, 0], 'pivot': [0.5, 0], 'anchoredPosition': [0, 0],
                              'sizeDelta': [230, 96]},
            'components': [
                {'type': 'Engine.ScreenAnchor', 'fields': {'target': {'ref': 'head'}, 'worldOffset': [0, 0.36, 0]}},
                {'type': 'Engine.Image', 'fields': {'color': [0.1, 0.09, 0.12, 0.78], 'raycastTarget': False}}],
            'children': [{
                'id': 'budgetText', 'name': 'BudgetText',
                'rectTransform': {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'pivot': [0.5, 0.5],
                                  'anchoredPosition': [0, 0], 'sizeDelta': [0, 0]},
                'components': [{'type': 'Engine.Text', 'fields': {
                    'text': '0 $', 'fontSize': 64, 'alignment': 'MiddleCenter', 'color': [1, 0.95, 0.35, 1],
                    'raycastTarget': False}}]}]}]}
    root = {'id': 'customer', 'name': 'Customer%d' % n, 'components': [{
        'type': 'Velmora.Presenter.CustomerPresenter',
        'fields': {'holdingMountPoint': {'ref': 'mount'}, 'animator': {'ref': 'model'},
                   'budgetText': {'ref': 'budgetText'}}},
        # Casts the soft floor shadow that grounds the customer beside the chair.
        {'type': 'Engine.ShadowCaster'}],
        'children': [model, budget]}
    return {'type': 'template', 'objects': [root]}


def main():
    for name, colour in sorted(MATERIALS.items()):
        with open(os.path.join(ROOT, 'Materials', name + '.json'), 'w') as f:
            f.write(json.dumps({'type': 'Material', 'fields': {'color': colour}}, indent=2) + '\n')
    for i, c in enumerate(CUSTOMERS, start=1):
        with open(os.path.join(ROOT, 'templates', 'customers', 'Customer%d.json' % i), 'w') as f:
            f.write(json.dumps(customer(i, c), indent=2) + '\n')


if __name__ == '__main__':
    main()
