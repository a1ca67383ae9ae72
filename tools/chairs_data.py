"""The generated chairs, part by part (metres; the chair faces -z, its back is towards +z).
Prices follow one plan for every chair, checked by `velmora --check-balance`: in each group the
detail worn at first, a plain alternative (the five cheapest add up to about 100 with the free
"no pillows") and a dear one."""
from chairs_gen import box, cyl, sphere


# A part's painting pass is its group's (tools/chairs_gen.py's GROUPS) unless it says `paintingPass`:
# seat and back cushions are painted with the seat and backrest they cover, in the first pass.

def four(name, x, z, make):
    """Four copies of a part at (+-x, +-z): front left, back left, front right, back right."""
    out = []
    for side, sx in (('Left', -1), ('Right', 1)):
        for end, sz in (('Front', -1), ('Back', 1)):
            out.append(make(name % (end, side), sx * x, sz * z))
    return out


def pair(name, x, make):
    return [make(name % 'Left', -x), make(name % 'Right', x)]


NO_PILLOWS = {'name': 'NoPillows', 'price': 0, 'none': True}

# A bar stool with a backrest: a high seat on a footring frame.
BAR = 0.78
BAR_STOOL = {
    'name': 'BarStool', 'seatPoint': [0, BAR + 0.04, 0],
    'Backrest': [
        {'name': 'BackrestBand', 'price': 30, 'initial': True,
         'parts': [box('Band', [0, BAR + 0.4, 0.27], [0.62, 0.2, 0.05], 0.02)]},
        {'name': 'BackrestPanel', 'price': 25,
         'parts': [box('Panel', [0, BAR + 0.33, 0.27], [0.54, 0.42, 0.05], 0.02)]},
        {'name': 'BackrestHoop', 'price': 80,
         'parts': [cyl('TopRail', [0, BAR + 0.52, 0.27], 0.03, 0.66, rot=[0, 0, 90]),
                   cyl('MidRail', [0, BAR + 0.3, 0.27], 0.025, 0.6, rot=[0, 0, 90]),
                   box('Crest', [0, BAR + 0.41, 0.27], [0.2, 0.16, 0.04], 0.02)]},
    ],
    'Seat': [
        {'name': 'SeatRound', 'price': 30, 'initial': True,
         'parts': [cyl('Seat', [0, BAR, 0], 0.3, 0.07, segments=28)]},
        {'name': 'SeatSquare', 'price': 20,
         'parts': [box('Seat', [0, BAR, 0], [0.58, 0.07, 0.56], 0.03)]},
        {'name': 'SeatHex', 'price': 70,
         'parts': [cyl('Seat', [0, BAR, 0], 0.33, 0.08, segments=6)]},
    ],
    'Pillows': [
        {'name': 'PillowRound', 'price': 20, 'initial': True,
         'parts': [cyl('SeatCushion', [0, BAR + 0.07, -0.01], 0.26, 0.06, segments=24)]},
        {'name': 'PillowsBack', 'price': 45,
         'parts': [box('SeatCushion', [0, BAR + 0.07, -0.02], [0.5, 0.06, 0.48], 0.03),
                   box('BackCushion', [0, BAR + 0.36, 0.22], [0.46, 0.26, 0.07], 0.03)]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmsBar', 'price': 35, 'initial': True,
         'left': [box('PadLeft', [-0.34, BAR + 0.22, 0.02], [0.05, 0.04, 0.42], 0.02),
                  cyl('PostLeft', [-0.34, BAR + 0.11, -0.15], 0.02, 0.2)]},
        {'name': 'ArmsLoop', 'price': 30,
         'left': [box('PadLeft', [-0.34, BAR + 0.24, 0.0], [0.06, 0.05, 0.5], 0.02),
                  cyl('PostFrontLeft', [-0.34, BAR + 0.12, -0.2], 0.02, 0.22),
                  cyl('PostBackLeft', [-0.34, BAR + 0.12, 0.14], 0.02, 0.22)]},
        {'name': 'ArmsPadded', 'price': 85,
         'left': [box('PadLeft', [-0.35, BAR + 0.25, 0.0], [0.12, 0.08, 0.46], 0.035),
                  box('PanelLeft', [-0.35, BAR + 0.11, 0.0], [0.04, 0.2, 0.38], 0.015)]},
    ],
    'Legs': [
        {'name': 'LegsFourRing', 'price': 25, 'initial': True,
         'parts': four('Leg%s%s', 0.22, 0.22, lambda n, x, z: cyl(n, [x, (BAR - 0.04) / 2, z], 0.025, BAR - 0.04))
                  + [box('FootRailFront', [0, 0.3, -0.22], [0.46, 0.03, 0.03]),
                     box('FootRailBack', [0, 0.3, 0.22], [0.46, 0.03, 0.03])]},
        {'name': 'LegsPedestal', 'price': 20,
         'parts': [cyl('Column', [0, (BAR - 0.04) / 2 + 0.02, 0], 0.045, BAR - 0.06),
                   cyl('Base', [0, 0.02, 0], 0.28, 0.04, segments=28),
                   cyl('FootDisc', [0, 0.3, 0], 0.18, 0.03, segments=24)]},
        {'name': 'LegsSquare', 'price': 65,
         'parts': four('Leg%s%s', 0.23, 0.23, lambda n, x, z: box(n, [x, (BAR - 0.04) / 2, z], [0.05, BAR - 0.04, 0.05]))
                  + [box('RailLeft', [-0.23, 0.24, 0], [0.03, 0.04, 0.42]),
                     box('RailRight', [0.23, 0.24, 0], [0.03, 0.04, 0.42])]},
    ],
    'BackrestSide': [
        {'name': 'SidesPosts', 'price': 15, 'initial': True,
         'parts': pair('Post%s', 0.27, lambda n, x: cyl(n, [x, BAR + 0.24, 0.27], 0.02, 0.44))},
        {'name': 'SidesFlat', 'price': 25,
         'parts': pair('Side%s', 0.28, lambda n, x: box(n, [x, BAR + 0.24, 0.27], [0.04, 0.46, 0.1], 0.015))},
        {'name': 'SidesWings', 'price': 40,
         'parts': pair('Wing%s', 0.3, lambda n, x: box(n, [x, BAR + 0.3, 0.22], [0.06, 0.5, 0.16], 0.025))},
    ],
}

# A rocking chair: slatted back, rockers for legs.
SEAT = 0.48
ROCKING_CHAIR = {
    'name': 'RockingChair', 'seatPoint': [0, SEAT + 0.04, 0],
    'Backrest': [
        {'name': 'BackrestSpindles', 'price': 35, 'initial': True,
         'parts': [box('TopRail', [0, SEAT + 0.74, 0.34], [0.7, 0.1, 0.05], 0.02, rot=[8, 0, 0])]
                  + [cyl('Spindle%d' % i, [x, SEAT + 0.4, 0.31], 0.018, 0.62, rot=[8, 0, 0])
                     for i, x in enumerate((-0.22, -0.11, 0, 0.11, 0.22))]},
        {'name': 'BackrestLadder', 'price': 25,
         'parts': [box('Slat%d' % i, [0, SEAT + 0.28 + 0.2 * i, 0.31 + 0.03 * i], [0.62, 0.08, 0.04], 0.015,
                       rot=[8, 0, 0]) for i in range(3)]},
        {'name': 'BackrestPanel', 'price': 85,
         'parts': [box('Panel', [0, SEAT + 0.45, 0.33], [0.64, 0.72, 0.05], 0.025, rot=[8, 0, 0]),
                   box('Crest', [0, SEAT + 0.86, 0.37], [0.72, 0.1, 0.06], 0.03, rot=[8, 0, 0])]},
    ],
    'Seat': [
        {'name': 'SeatPlank', 'price': 35, 'initial': True,
         'parts': [box('Seat', [0, SEAT, 0], [0.7, 0.06, 0.6], 0.02)]},
        {'name': 'SeatRounded', 'price': 25,
         'parts': [cyl('Seat', [0, SEAT, 0], 0.36, 0.06, segments=32)]},
        {'name': 'SeatOctagon', 'price': 70,
         'parts': [cyl('Seat', [0, SEAT, 0], 0.38, 0.07, segments=8)]},
    ],
    'Pillows': [
        {'name': 'PillowsSeatBack', 'price': 20, 'initial': True,
         'parts': [box('SeatCushion', [0, SEAT + 0.07, -0.02], [0.6, 0.07, 0.52], 0.03),
                   box('BackCushion', [0, SEAT + 0.38, 0.27], [0.54, 0.36, 0.08], 0.035, rot=[8, 0, 0])]},
        {'name': 'PillowsRoll', 'price': 50,
         'parts': [box('SeatCushion', [0, SEAT + 0.07, -0.02], [0.6, 0.07, 0.52], 0.03),
                   cyl('Roll', [0, SEAT + 0.2, 0.24], 0.08, 0.56, rot=[0, 0, 90])]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmsCurved', 'price': 30, 'initial': True,
         'left': [box('PadLeft', [-0.4, SEAT + 0.26, -0.02], [0.07, 0.04, 0.6], 0.02, rot=[4, 0, 0]),
                  cyl('PostLeft', [-0.4, SEAT + 0.12, -0.26], 0.022, 0.24)]},
        {'name': 'ArmsWide', 'price': 20,
         'left': [box('PadLeft', [-0.41, SEAT + 0.27, -0.02], [0.12, 0.04, 0.62], 0.02),
                  cyl('PostFrontLeft', [-0.41, SEAT + 0.13, -0.26], 0.024, 0.26),
                  cyl('PostMidLeft', [-0.41, SEAT + 0.13, 0.05], 0.02, 0.26)]},
        {'name': 'ArmsScroll', 'price': 75,
         'left': [box('PadLeft', [-0.41, SEAT + 0.28, 0.0], [0.08, 0.05, 0.56], 0.025),
                  cyl('ScrollLeft', [-0.41, SEAT + 0.28, -0.3], 0.06, 0.1, rot=[0, 0, 90]),
                  box('PanelLeft', [-0.41, SEAT + 0.13, -0.05], [0.04, 0.24, 0.4], 0.015)]},
    ],
    'Legs': [
        {'name': 'RockersClassic', 'price': 30, 'initial': True,
         'parts': pair('Runner%s', 0.36, lambda n, x: box(n, [x, 0.04, 0], [0.05, 0.06, 1.0], 0.025))
                  + pair('Tail%s', 0.36, lambda n, x: box(n, [x, 0.1, 0.6], [0.05, 0.06, 0.3], 0.025, rot=[-25, 0, 0]))
                  + pair('Toe%s', 0.36, lambda n, x: box(n, [x, 0.1, -0.6], [0.05, 0.06, 0.3], 0.025, rot=[25, 0, 0]))
                  + four('Post%s%s', 0.36, 0.24, lambda n, x, z: cyl(n, [x, (SEAT + 0.04) / 2 + 0.02, z], 0.025, SEAT - 0.04))},
        {'name': 'RockersSlim', 'price': 25,
         'parts': pair('Runner%s', 0.36, lambda n, x: box(n, [x, 0.03, 0], [0.035, 0.045, 1.2], 0.015))
                  + four('Post%s%s', 0.36, 0.22, lambda n, x, z: box(n, [x, (SEAT + 0.04) / 2 + 0.02, z], [0.035, SEAT - 0.04, 0.035]))},
        {'name': 'RockersHeavy', 'price': 70,
         'parts': pair('Runner%s', 0.37, lambda n, x: box(n, [x, 0.05, 0], [0.08, 0.09, 1.24], 0.04))
                  + four('Post%s%s', 0.37, 0.24, lambda n, x, z: box(n, [x, (SEAT + 0.06) / 2 + 0.03, z], [0.07, SEAT - 0.06, 0.07], 0.02))
                  + [box('Stretcher', [0, 0.2, 0], [0.7, 0.04, 0.04]),
                     box('SideRailLeft', [-0.37, 0.22, 0], [0.05, 0.05, 0.5], 0.02),
                     box('SideRailRight', [0.37, 0.22, 0], [0.05, 0.05, 0.5], 0.02)]},
    ],
    'BackrestSide': [
        {'name': 'SidesStiles', 'price': 20, 'initial': True,
         'parts': pair('Stile%s', 0.34, lambda n, x: cyl(n, [x, SEAT + 0.42, 0.32], 0.025, 0.82, rot=[8, 0, 0]))},
        {'name': 'SidesSquare', 'price': 30,
         'parts': pair('Stile%s', 0.34, lambda n, x: box(n, [x, SEAT + 0.42, 0.32], [0.09, 0.84, 0.05], 0.015, rot=[8, 0, 0]))},
        {'name': 'SidesFinials', 'price': 45,
         'parts': pair('Stile%s', 0.34, lambda n, x: cyl(n, [x, SEAT + 0.42, 0.32], 0.028, 0.82, rot=[8, 0, 0]))
                  + pair('Finial%s', 0.34, lambda n, x: sphere(n, [x, SEAT + 0.86, 0.38], 0.05))},
    ],
}

# A garden chair: wide, slatted, leaning back, with broad flat arms.
G = 0.42
GARDEN_CHAIR = {
    'name': 'GardenChair', 'seatPoint': [0, G + 0.04, 0],
    'Backrest': [
        {'name': 'BackrestFan', 'price': 40, 'initial': True,
         'parts': [box('Slat%d' % i, [x, G + 0.38 + h / 2 - 0.3, 0.36], [0.1, h, 0.03], 0.012, rot=[14, 0, 0])
                   for i, (x, h) in enumerate(((-0.24, 0.6), (-0.12, 0.7), (0, 0.76), (0.12, 0.7), (0.24, 0.6)))]},
        {'name': 'BackrestBoards', 'price': 25,
         'parts': [box('Board%d' % i, [0, G + 0.2 + 0.17 * i, 0.34 + 0.04 * i], [0.62, 0.11, 0.03], 0.012, rot=[14, 0, 0])
                   for i in range(4)]},
        {'name': 'BackrestTallSlats', 'price': 90,
         'parts': [box('Slat%d' % i, [x, G + 0.45, 0.37], [0.09, 0.86, 0.03], 0.012, rot=[14, 0, 0])
                   for i, x in enumerate((-0.25, -0.125, 0, 0.125, 0.25))]
                  + [box('TopRail', [0, G + 0.84, 0.47], [0.66, 0.06, 0.04], 0.015, rot=[14, 0, 0])]},
    ],
    'Seat': [
        {'name': 'SeatSlats', 'price': 30, 'initial': True,
         'parts': [box('Slat%d' % i, [0, G, -0.22 + 0.15 * i], [0.64, 0.04, 0.12], 0.012) for i in range(4)]},
        {'name': 'SeatBoard', 'price': 20,
         'parts': [box('Seat', [0, G, 0], [0.64, 0.05, 0.58], 0.02)]},
        {'name': 'SeatWideSlats', 'price': 60,
         'parts': [box('Slat%d' % i, [0, G, -0.24 + 0.24 * i], [0.7, 0.05, 0.2], 0.02) for i in range(3)]},
    ],
    'Pillows': [
        {'name': 'PillowSeat', 'price': 25, 'initial': True,
         'parts': [box('SeatCushion', [0, G + 0.07, -0.02], [0.58, 0.08, 0.52], 0.035)]},
        {'name': 'PillowsPair', 'price': 40,
         'parts': [box('PillowLeft', [-0.15, G + 0.3, 0.26], [0.26, 0.26, 0.09], 0.04, rot=[14, 0, 0]),
                   box('PillowRight', [0.15, G + 0.3, 0.26], [0.26, 0.26, 0.09], 0.04, rot=[14, 0, 0])]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmsFlat', 'price': 35, 'initial': True,
         'left': [box('BoardLeft', [-0.43, G + 0.26, -0.04], [0.16, 0.03, 0.66], 0.012),
                  box('PostLeft', [-0.43, G + 0.12, -0.3], [0.05, 0.26, 0.05])]},
        {'name': 'ArmsNarrow', 'price': 25,
         'left': [box('BoardLeft', [-0.42, G + 0.25, -0.02], [0.08, 0.03, 0.6], 0.012),
                  box('PostLeft', [-0.42, G + 0.12, -0.26], [0.04, 0.24, 0.04])]},
        {'name': 'ArmsCupHolder', 'price': 80,
         'left': [box('BoardLeft', [-0.45, G + 0.27, -0.04], [0.2, 0.035, 0.72], 0.014),
                  box('PostLeft', [-0.45, G + 0.12, -0.3], [0.06, 0.26, 0.06]),
                  cyl('CupLeft', [-0.45, G + 0.31, -0.26], 0.05, 0.06, segments=20)]},
    ],
    'Legs': [
        {'name': 'LegsPosts', 'price': 25, 'initial': True,
         'parts': four('Leg%s%s', 0.36, 0.28, lambda n, x, z: box(n, [x, G / 2 - 0.01, z], [0.06, G - 0.02, 0.06]))},
        {'name': 'LegsCross', 'price': 20,
         'parts': [box('CrossLeftA', [-0.36, G / 2, 0], [0.05, 0.62, 0.05], rot=[40, 0, 0]),
                   box('CrossLeftB', [-0.36, G / 2, 0], [0.05, 0.62, 0.05], rot=[-40, 0, 0]),
                   box('CrossRightA', [0.36, G / 2, 0], [0.05, 0.62, 0.05], rot=[40, 0, 0]),
                   box('CrossRightB', [0.36, G / 2, 0], [0.05, 0.62, 0.05], rot=[-40, 0, 0])]},
        {'name': 'LegsSled', 'price': 65,
         'parts': pair('Runner%s', 0.36, lambda n, x: box(n, [x, 0.025, 0], [0.06, 0.05, 0.76], 0.02))
                  + four('Post%s%s', 0.36, 0.28, lambda n, x, z: box(n, [x, G / 2 + 0.02, z], [0.05, G - 0.06, 0.05]))},
    ],
    'BackrestSide': [
        {'name': 'SidesBoards', 'price': 15, 'initial': True,
         'parts': pair('Side%s', 0.34, lambda n, x: box(n, [x, G + 0.36, 0.36], [0.04, 0.74, 0.14], 0.012, rot=[14, 0, 0]))},
        {'name': 'SidesRails', 'price': 25,
         'parts': pair('Rail%s', 0.35, lambda n, x: cyl(n, [x, G + 0.36, 0.36], 0.022, 0.74, rot=[14, 0, 0]))},
        {'name': 'SidesWide', 'price': 45,
         'parts': pair('Side%s', 0.36, lambda n, x: box(n, [x, G + 0.38, 0.32], [0.06, 0.8, 0.28], 0.02, rot=[14, 0, 0]))},
    ],
}

# The first three chairs: a dining chair, a lounge chair and a third, as first authored by hand.
CHAIR1 = {
    'name': 'Chair1', 'seatPoint': [0, 0.5, 0],
    'Backrest': [
        {'name': 'BackrestClassic', 'price': 30, 'initial': True,
         'parts': [box('Backrest', [0, 0.92, 0.385], [0.9, 0.7, 0.08], 0.03)]},
        {'name': 'BackrestTall', 'price': 80,
         'parts': [box('Backrest', [0, 1.045, 0.385], [0.9, 0.95, 0.08], 0.03)]},
        {'name': 'BackrestSlats', 'price': 25,
         'parts': [box('TopRail', [0, 1.2, 0.385], [0.9, 0.14, 0.08], 0.03),
                   box('SlatLeft', [-0.28, 0.84, 0.385], [0.14, 0.58, 0.05]),
                   box('SlatMiddle', [0, 0.84, 0.385], [0.14, 0.58, 0.05]),
                   box('SlatRight', [0.28, 0.84, 0.385], [0.14, 0.58, 0.05])]},
    ],
    'Seat': [
        {'name': 'SeatClassic', 'price': 35, 'initial': True,
         'parts': [box('Seat', [0, 0.45, 0], [0.9, 0.1, 0.85], 0.03)]},
        {'name': 'SeatRounded', 'price': 75,
         'parts': [box('Seat', [0, 0.46, 0], [0.92, 0.12, 0.87], 0.055)]},
        {'name': 'SeatRound', 'price': 30,
         'parts': [cyl('Seat', [0, 0.45, 0], 0.47, 0.1)]},
    ],
    'Pillows': [
        {'name': 'PillowsSoft', 'price': 20, 'initial': True,
         'parts': [dict(box('SeatCushion', [0, 0.545, -0.03], [0.78, 0.09, 0.72], 0.04), paintingPass=0),
                   box('BackCushion', [0, 0.88, 0.3], [0.74, 0.5, 0.09], 0.04)]},
        {'name': 'PillowsRoll', 'price': 45,
         'parts': [dict(cyl('SeatCushion', [0, 0.54, -0.03], 0.36, 0.08), paintingPass=0),
                   cyl('Roll', [0, 0.64, 0.25], 0.09, 0.72, rot=[0, 0, 90], texels=128)]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmrestsClassic', 'price': 30, 'initial': True,
         'left': [box('PadLeft', [-0.49, 0.73, -0.12], [0.08, 0.06, 0.55], 0.03),
                  cyl('PostLeft', [-0.49, 0.59, -0.32], 0.025, 0.18)]},
        {'name': 'ArmrestsPadded', 'price': 60,
         'left': [box('PadLeft', [-0.5, 0.74, -0.12], [0.13, 0.1, 0.55], 0.03),
                  box('PostLeft', [-0.5, 0.595, -0.3], [0.06, 0.19, 0.06])]},
    ],
    'Legs': [
        {'name': 'LegsStraight', 'price': 25, 'initial': True,
         'parts': [cyl('LegFrontLeft', [-0.39, 0.2, -0.36], 0.035, 0.4),
                   cyl('LegBackLeft', [-0.39, 0.2, 0.36], 0.035, 0.4),
                   cyl('LegFrontRight', [0.39, 0.2, -0.36], 0.035, 0.4),
                   cyl('LegBackRight', [0.39, 0.2, 0.36], 0.035, 0.4)]},
        {'name': 'LegsSquare', 'price': 20,
         'parts': [box('LegFrontLeft', [-0.39, 0.2, -0.36], [0.07, 0.4, 0.07], 0.01),
                   box('LegBackLeft', [-0.39, 0.2, 0.36], [0.07, 0.4, 0.07], 0.01),
                   box('LegFrontRight', [0.39, 0.2, -0.36], [0.07, 0.4, 0.07], 0.01),
                   box('LegBackRight', [0.39, 0.2, 0.36], [0.07, 0.4, 0.07], 0.01)]},
        {'name': 'LegsThick', 'price': 70,
         'parts': [cyl('LegFrontLeft', [-0.37, 0.2, -0.34], 0.05, 0.4),
                   cyl('LegBackLeft', [-0.37, 0.2, 0.34], 0.05, 0.4),
                   cyl('LegFrontRight', [0.37, 0.2, -0.34], 0.05, 0.4),
                   cyl('LegBackRight', [0.37, 0.2, 0.34], 0.05, 0.4)]},
    ],
    'BackrestSide': [
        {'name': 'SidesPlain', 'price': 15, 'initial': True,
         'parts': [box('SideLeft', [-0.48, 0.92, 0.3], [0.06, 0.75, 0.22], 0.02, texels=128),
                   box('SideRight', [0.48, 0.92, 0.3], [0.06, 0.75, 0.22], 0.02, texels=128)]},
        {'name': 'SidesWing', 'price': 25,
         'parts': [box('SideLeft', [-0.49, 0.97, 0.3], [0.08, 0.85, 0.22], 0.02, texels=128),
                   box('SideRight', [0.49, 0.97, 0.3], [0.08, 0.85, 0.22], 0.02, texels=128)]},
    ],
}

CHAIR2 = {
    'name': 'Chair2', 'seatPoint': [0, 0.46, 0],
    'Backrest': [
        {'name': 'BackrestLounge', 'price': 40, 'initial': True,
         'parts': [box('Backrest', [0, 0.82, 0.42], [1.05, 0.75, 0.14], 0.05, rot=[10, 0, 0])]},
        {'name': 'BackrestLow', 'price': 25,
         'parts': [box('Backrest', [0, 0.7, 0.41], [1.05, 0.5, 0.14], 0.05, rot=[10, 0, 0])]},
        {'name': 'BackrestArched', 'price': 85,
         'parts': [box('Backrest', [0, 0.8, 0.42], [1.05, 0.7, 0.14], 0.05, rot=[10, 0, 0]),
                   cyl('Crest', [0, 1.17, 0.48], 0.09, 1.05, rot=[0, 0, 90], texels=128)]},
    ],
    'Seat': [
        {'name': 'SeatCushioned', 'price': 35, 'initial': True,
         'parts': [box('Seat', [0, 0.38, 0], [1.05, 0.16, 0.9], 0.06)]},
        {'name': 'SeatSquare', 'price': 25,
         'parts': [box('Seat', [0, 0.38, 0], [1.05, 0.16, 0.9], 0.015)]},
        {'name': 'SeatOval', 'price': 70,
         'parts': [dict(cyl('Seat', [0, 0.38, 0], 0.53, 0.16), scale=[1, 1, 0.86])]},
    ],
    'Pillows': [
        {'name': 'PillowsLounge', 'price': 25, 'initial': True,
         'parts': [dict(box('SeatCushion', [0, 0.52, -0.04], [0.9, 0.12, 0.76], 0.05), paintingPass=0),
                   dict(box('BackCushion', [0, 0.8, 0.3], [0.9, 0.55, 0.12], 0.05, rot=[10, 0, 0]), paintingPass=0)]},
        {'name': 'PillowsScatter', 'price': 50,
         'parts': [sphere('PillowLeft', [-0.27, 0.62, 0.26], 0.16),
                   sphere('PillowRight', [0.27, 0.62, 0.26], 0.16),
                   dict(box('SeatCushion', [0, 0.51, -0.04], [0.9, 0.1, 0.76], 0.04), paintingPass=0)]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmrestsBlock', 'price': 35, 'initial': True,
         'left': [box('PadLeft', [-0.595, 0.55, 0], [0.14, 0.36, 0.88], 0.03, texels=128)]},
        {'name': 'ArmrestsSlim', 'price': 30,
         'left': [box('PadLeft', [-0.57, 0.66, -0.02], [0.08, 0.06, 0.8], 0.03),
                  cyl('PostLeft', [-0.57, 0.53, -0.3], 0.03, 0.2)]},
        {'name': 'ArmrestsRolled', 'price': 80,
         'left': [box('PadLeft', [-0.6, 0.5, 0], [0.16, 0.26, 0.8], 0.03, texels=128),
                  cyl('PostLeft', [-0.6, 0.7, -0.35], 0.09, 0.1)]},
    ],
    'Legs': [
        {'name': 'LegsBlock', 'price': 25, 'initial': True,
         'parts': [box('LegFrontLeft', [-0.44, 0.15, -0.36], [0.1, 0.3, 0.1], 0.01),
                   box('LegBackLeft', [-0.44, 0.15, 0.36], [0.1, 0.3, 0.1], 0.01),
                   box('LegFrontRight', [0.44, 0.15, -0.36], [0.1, 0.3, 0.1], 0.01),
                   box('LegBackRight', [0.44, 0.15, 0.36], [0.1, 0.3, 0.1], 0.01)]},
        {'name': 'LegsTapered', 'price': 55,
         'parts': [cyl('LegFrontLeft', [-0.44, 0.15, -0.36], 0.04, 0.3),
                   cyl('LegBackLeft', [-0.44, 0.15, 0.36], 0.04, 0.3),
                   cyl('LegFrontRight', [0.44, 0.15, -0.36], 0.04, 0.3),
                   cyl('LegBackRight', [0.44, 0.15, 0.36], 0.04, 0.3)]},
        {'name': 'LegsSled', 'price': 20,
         'parts': [box('RunnerLeft', [-0.44, 0.03, 0], [0.07, 0.06, 0.92], 0.02),
                   box('RunnerRight', [0.44, 0.03, 0], [0.07, 0.06, 0.92], 0.02),
                   cyl('PostFrontLeft', [-0.44, 0.18, -0.34], 0.03, 0.24),
                   cyl('PostFrontRight', [0.44, 0.18, -0.34], 0.03, 0.24),
                   cyl('PostBackLeft', [-0.44, 0.18, 0.34], 0.03, 0.24),
                   cyl('PostBackRight', [0.44, 0.18, 0.34], 0.03, 0.24)]},
    ],
    'BackrestSide': [
        {'name': 'SidesPanel', 'price': 20, 'initial': True,
         'parts': [box('SideLeft', [-0.56, 0.83, 0.36], [0.08, 0.7, 0.3], 0.02, rot=[10, 0, 0], texels=128),
                   box('SideRight', [0.56, 0.83, 0.36], [0.08, 0.7, 0.3], 0.02, rot=[10, 0, 0], texels=128)]},
        {'name': 'SidesWing', 'price': 40,
         'parts': [box('SideLeft', [-0.57, 0.88, 0.3], [0.08, 0.85, 0.42], 0.02, rot=[10, 0, 0], texels=128),
                   box('SideRight', [0.57, 0.88, 0.3], [0.08, 0.85, 0.42], 0.02, rot=[10, 0, 0], texels=128)]},
    ],
}

CHAIR3 = {
    'name': 'Chair3', 'seatPoint': [0, 0.58, 0],
    'Backrest': [
        {'name': 'BackrestHigh', 'price': 35, 'initial': True,
         'parts': [box('Backrest', [0, 1.1, 0.36], [0.8, 1.05, 0.07], 0.03)]},
        {'name': 'BackrestShell', 'price': 90,
         'parts': [box('Backrest', [0, 0.98, 0.36], [0.84, 0.8, 0.12], 0.06)]},
        {'name': 'BackrestFrame', 'price': 25,
         'parts': [box('TopRail', [0, 1.5, 0.36], [0.8, 0.12, 0.07], 0.03),
                   box('MidRail', [0, 1.05, 0.36], [0.8, 0.12, 0.07], 0.03),
                   box('StileLeft', [-0.365, 1.07, 0.36], [0.07, 0.98, 0.06]),
                   box('StileRight', [0.365, 1.07, 0.36], [0.07, 0.98, 0.06])]},
        {'name': 'BackrestLadder', 'price': 55,
         'parts': [box('RungTop', [0, 1.45, 0.36], [0.8, 0.09, 0.06]),
                   box('RungMiddle', [0, 1.15, 0.36], [0.8, 0.09, 0.06]),
                   box('RungLow', [0, 0.85, 0.36], [0.8, 0.09, 0.06]),
                   cyl('PoleLeft', [-0.38, 1.08, 0.36], 0.035, 1.0),
                   cyl('PoleRight', [0.38, 1.08, 0.36], 0.035, 1.0)]},
    ],
    'Seat': [
        {'name': 'SeatDisc', 'price': 35, 'initial': True,
         'parts': [cyl('Seat', [0, 0.54, 0], 0.42, 0.08)]},
        {'name': 'SeatBoard', 'price': 30,
         'parts': [box('Seat', [0, 0.54, 0], [0.8, 0.08, 0.75], 0.02)]},
    ],
    'Pillows': [
        {'name': 'PillowLumbar', 'price': 20, 'initial': True,
         'parts': [box('Lumbar', [0, 0.85, 0.275], [0.6, 0.3, 0.1], 0.05)]},
        {'name': 'PillowsPair', 'price': 40,
         'parts': [sphere('PillowLeft', [-0.18, 0.72, 0.2], 0.14),
                   sphere('PillowRight', [0.18, 0.72, 0.2], 0.14)]},
        NO_PILLOWS,
    ],
    'Armrest': [
        {'name': 'ArmrestsBar', 'price': 30, 'initial': True,
         'left': [box('PadLeft', [-0.44, 0.8, -0.08], [0.06, 0.05, 0.5], 0.024),
                  cyl('PostLeft', [-0.44, 0.66, -0.28], 0.02, 0.24)]},
        {'name': 'ArmrestsBoard', 'price': 65,
         'left': [box('PadLeft', [-0.46, 0.8, -0.05], [0.12, 0.04, 0.6], 0.02),
                  box('PostLeft', [-0.46, 0.66, -0.28], [0.05, 0.24, 0.05])]},
    ],
    'Legs': [
        {'name': 'LegsTall', 'price': 25, 'initial': True,
         'parts': [cyl('LegFrontLeft', [-0.3, 0.25, -0.28], 0.03, 0.5),
                   cyl('LegBackLeft', [-0.3, 0.25, 0.28], 0.03, 0.5),
                   cyl('LegFrontRight', [0.3, 0.25, -0.28], 0.03, 0.5),
                   cyl('LegBackRight', [0.3, 0.25, 0.28], 0.03, 0.5)]},
        {'name': 'LegsPedestal', 'price': 75,
         'parts': [cyl('Column', [0, 0.275, 0], 0.06, 0.45),
                   cyl('Base', [0, 0.025, 0], 0.34, 0.05)]},
        {'name': 'LegsSquare', 'price': 30,
         'parts': [box('LegFrontLeft', [-0.3, 0.25, -0.28], [0.06, 0.5, 0.06], 0.01),
                   box('LegBackLeft', [-0.3, 0.25, 0.28], [0.06, 0.5, 0.06], 0.01),
                   box('LegFrontRight', [0.3, 0.25, -0.28], [0.06, 0.5, 0.06], 0.01),
                   box('LegBackRight', [0.3, 0.25, 0.28], [0.06, 0.5, 0.06], 0.01)]},
    ],
    'BackrestSide': [
        {'name': 'SidesFins', 'price': 20, 'initial': True,
         'parts': [box('SideLeft', [-0.43, 1.1, 0.3], [0.05, 0.9, 0.16], 0.02, texels=128),
                   box('SideRight', [0.43, 1.1, 0.3], [0.05, 0.9, 0.16], 0.02, texels=128)]},
        {'name': 'SidesWide', 'price': 45,
         'parts': [box('SideLeft', [-0.435, 1.1, 0.24], [0.06, 1.0, 0.3], 0.02, texels=128),
                   box('SideRight', [0.435, 1.1, 0.24], [0.06, 1.0, 0.3], 0.02, texels=128)]},
        {'name': 'SidesShort', 'price': 15,
         'parts': [box('SideLeft', [-0.43, 0.85, 0.3], [0.05, 0.45, 0.16], 0.02),
                   box('SideRight', [0.43, 0.85, 0.3], [0.05, 0.45, 0.16], 0.02)]},
    ],
}


CHAIRS = [CHAIR1, CHAIR2, CHAIR3, BAR_STOOL, ROCKING_CHAIR, GARDEN_CHAIR]
