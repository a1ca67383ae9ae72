#!/usr/bin/env python3
"""Lays out the chair levels' screens for phones: the panels, buttons, tabs and swatches of
templates/ChairLevelGUI.json, the menu, results and sound switch of templates/LevelCanvas.json,
the shop's row (templates/ShopRow.json) and the header of every ChairLevel scene, with the type
scale and the rooms' palettes. It only sets the fields it names (and adds the few objects it owns:
the swatch wells, the verdict panel, the sound switch's picture), so it can be run again over
content that others have added to.

    python3 tools/screens_layout.py
"""
import json
import os
import re

C = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')

def load(p):
    with open(os.path.join(C, p)) as f: return json.load(f)
def save(p, d):
    with open(os.path.join(C, p), 'w') as f: f.write(json.dumps(d, indent=2, ensure_ascii=False) + '\n')

def index(doc):
    ids = {}
    def walk(o, parent):
        if 'id' in o: ids[o['id']] = (o, parent)
        for c in o.get('children', []): walk(c, o)
    for o in doc['objects']: walk(o, None)
    return ids

def rt(o, amin, amax, pivot, pos, size):
    o['rectTransform'] = {'anchorMin': amin, 'anchorMax': amax, 'pivot': pivot, 'anchoredPosition': pos, 'sizeDelta': size}

def comp(o, type_):
    for c in o.get('components', []):
        if c['type'] == type_: return c
    raise KeyError(f"{o.get('id')} has no {type_}")

def fields(o, type_, **kv):
    c = comp(o, type_)
    c.setdefault('fields', {}).update(kv)

def text(o, size, minimum=None, **kv):
    kv['fontSize'] = size
    if minimum: kv['minFontSize'] = minimum
    fields(o, 'Engine.Text', **kv)

def role(o, slot):
    comps = o.setdefault('components', [])
    comps[:] = [c for c in comps if c['type'] != 'Velmora.Component.PaletteRole']
    # after the Image it colours
    comps.append({'type': 'Velmora.Component.PaletteRole', 'fields': {'slot': slot}})

FILL = ([0, 0], [1, 1], [0.5, 0.5])
BOTTOM = ([0.5, 0], [0.5, 0], [0.5, 0])
STRIP = ([0, 0], [1, 0], [0.5, 0])
TOP = ([0.5, 1], [0.5, 1], [0.5, 1])

# Type scale, reference pixels (a 360 CSS px phone has 3 to a CSS pixel): titles 60, body 44,
# small 36 (12 CSS px, the smallest any text may get); button labels 56 shrinking to 40.
TITLE, BODY, SMALL, BUTTON, BUTTON_MIN = 60, 44, 36, 56, 40
HEADER = 150  # the level header's height, along the top edge

gui = load('templates/ChairLevelGUI.json')
g = index(gui)
def G(i): return g[i][0]

# The room's palette colours the header and the panels.
root = G('guiCanvas')
comps = root['components']
comps[:] = [c for c in comps if c['type'] != 'Velmora.Component.RoomPalette']
comps.append({'type': 'Velmora.Component.RoomPalette', 'fields': {'palettes': [
    {'room': 'Corner cafe', 'header': [0.45, 0.28, 0.15, 1], 'panel': [0.22, 0.15, 0.1, 1], 'light': [0.97, 0.93, 0.86, 1]},
    {'room': 'Garden terrace', 'header': [0.24, 0.45, 0.26, 1], 'panel': [0.1, 0.2, 0.12, 1], 'light': [0.94, 0.96, 0.9, 1]},
    {'room': 'City loft', 'header': [0.3, 0.32, 0.4, 1], 'panel': [0.12, 0.13, 0.18, 1], 'light': [0.93, 0.94, 0.96, 1]},
    {'room': 'Open office', 'header': [0.3, 0.4, 0.5, 1], 'panel': [0.11, 0.16, 0.22, 1], 'light': [0.93, 0.96, 0.98, 1]},
    {'room': "Barber's shop", 'header': [0.62, 0.16, 0.16, 1], 'panel': [0.2, 0.09, 0.09, 1], 'light': [0.96, 0.94, 0.91, 1]},
    {'room': 'Old library', 'header': [0.24, 0.33, 0.24, 1], 'panel': [0.15, 0.12, 0.09, 1], 'light': [0.96, 0.91, 0.82, 1]},
]}})

# Order: a card near the bottom with the goal over the customer's wish (the reward layer's, at
# 395-515) over the button. The button stands above the shop's buttons (which end at 174), so a
# quick second tap on it reaches none of them.
rt(G('orderCard'), *BOTTOM, [0, 200], [960, 500]); role(G('orderCard'), 'Panel')
rt(G('orderText'), *FILL, [0, 158], [-48, -335]); text(G('orderText'), BODY, SMALL)
rt(G('confirm'), [0.5, 0], [0.5, 0], [0.5, 0.5], [0, 305], [600, 150]); text(G('confirmLabel'), BUTTON, BUTTON_MIN)

# Shop, from the bottom: buttons, the list, the tabs, the goal; the budget under the header.
rt(G('cameraDrag'), *FILL, [0, 325], [0, -1270])
for i in ('budgetBack', 'budget'):
    rt(G(i), *TOP, [0, -(HEADER + 20)], [520, 120])
role(G('budgetBack'), 'Panel')
fields(G('budgetBack'), 'Engine.Image', color=[0.1, 0.12, 0.2, 1])
rt(G('shopGoal'), *STRIP, [0, 770], [-24, 180]); role(G('shopGoal'), 'Light')
rt(G('shopGoalText'), [0, 0.6], [1, 1], [0.5, 0.5], [0, -2], [-24, 0]); text(G('shopGoalText'), SMALL)
rt(G('shopChecklist'), [0, 0], [1, 0.62], [0.5, 0.5], [0, 4], [-24, 0]); text(G('shopChecklist'), SMALL)
rt(G('tabs'), *STRIP, [0, 610], [-8, 150])
# A dark band behind the row of tabs parts the white tabs from each other and from the room.
tabsObject = G('tabs')
tabsObject['components'] = [c for c in tabsObject['components'] if c['type'] not in ('Engine.Image', 'Velmora.Component.PaletteRole')]
tabsObject['components'].insert(0, {'type': 'Engine.Image', 'fields': {'color': [0.1, 0.12, 0.2, 1], 'raycastTarget': False}})
role(tabsObject, 'Panel')
tabs = ['tabBackrest', 'tabSeat', 'tabPillows', 'tabArmrest', 'tabLegs', 'tabBackrestSide']
for n, t in enumerate(tabs):
    # Sixths of the width, so a wider screen widens the tabs rather than leaving a gap.
    rt(G(t), [n / 6, 0], [(n + 1) / 6, 1], [0.5, 0.5], [0, 0], [-6, 0])
    rt(G(t + 'Label'), [0, 0.1], [1, 0.76], [0.5, 0.5], [0, 0], [-8, 0]); text(G(t + 'Label'), SMALL)
    rt(G(t + 'Marker'), [0.12, 0], [0.88, 0], [0.5, 0], [0, 8], [0, 10])
    rt(G(t + 'Tick'), [1, 1], [1, 1], [1, 1], [-4, -2], [44, 44])
# The lists' light frame reaches down to the buttons: the line naming what is still affordable
# reads on it, under the rows (which stay at 250-590, where the scripts tap them).
for l in ['listBackrest', 'listSeat', 'listPillows', 'listArmrest', 'listLegs', 'listBackrestSide']:
    rt(G(l), *STRIP, [0, 180], [0, 420])
    role(G(l + 'Frame'), 'Light')
    rt(G(l + 'Content'), [0, 0.5], [1, 0.5], [0.5, 0.5], [0, 30], [-40, 340])
rt(G('stillAffordable'), [0, 0], [1, 0], [0.5, 0], [0, 190], [-60, 56]); text(G('stillAffordable'), SMALL, SMALL)
for b, x in (('buy', 40), ('shopNext', -40)):
    G(b)['rectTransform']['anchoredPosition'] = [x, 30]
    G(b)['rectTransform']['sizeDelta'] = [480, 144]
    text(G(b + 'Label'), BUTTON, BUTTON_MIN)

# Painting, from the bottom: the swatch strip, the buttons (above the shop's, which end at 174, and
# below the spray can's lowest reach at 342), the hint; the bar under the header.
rt(G('paintDrag'), *FILL, [0, 40], [0, -600])
rt(G('dragHint'), [0.5, 0], [0.5, 0], [0.5, 0.5], [0, 460], [600, 120]); role(G('dragHint'), 'Panel')
text(G('dragHintLabel'), 52, BUTTON_MIN)
rt(G('barBack'), [0.08, 1], [0.92, 1], [0.5, 1], [0, -(HEADER + 24)], [0, 72]); role(G('barBack'), 'Panel')
rt(G('bar'), [0.08, 1], [0.92, 1], [0.5, 1], [0, -(HEADER + 30)], [-12, 60])
text(G('barPercent'), 40, SMALL)
rt(G('swatchBack'), *STRIP, [0, 24], [0, 176]); role(G('swatchBack'), 'Panel')
rt(G('swatches'), *STRIP, [0, 24], [0, 176])
# A light well behind each swatch: black shows on it, light colours on the dark strip around it.
back = G('swatchBack')
back['children'] = [c for c in back.get('children', []) if c.get('id') != 'swatchWells']
wells = {'id': 'swatchWells', 'name': 'Wells', 'rectTransform': {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'pivot': [0.5, 0.5], 'anchoredPosition': [0, 0], 'sizeDelta': [0, 0]}, 'children': []}
for n in range(6):
    x = (n - 2.5) * 168
    rt(G(f'swatch{n}'), [0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [144, 144])
    well = {'id': f'swatchWell{n}', 'name': f'Well{n}', 'components': [
        {'type': 'Engine.Image', 'fields': {'color': [0.96, 0.93, 0.87, 1], 'raycastTarget': False}},
        {'type': 'Velmora.Component.PaletteRole', 'fields': {'slot': 'Light'}}]}
    rt(well, [0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [156, 156])
    wells['children'].append(well)
back['children'].append(wells)
for b, y in (('nextPart', 210), ('paintNext', 210)):
    o = G(b); o['rectTransform']['sizeDelta'] = [480, 132]; o['rectTransform']['anchoredPosition'][1] = y
    text(G(b + 'Label'), BUTTON, BUTTON_MIN)

# Final: the verdict line on a panel along the bottom.
final = G('final')
final['children'] = [c for c in final['children'] if c.get('id') != 'finalPanel']
panel = {'id': 'finalPanel', 'name': 'Panel', 'components': [
    {'type': 'Engine.Image', 'fields': {'color': [0.1, 0.12, 0.2, 1], 'raycastTarget': False}},
    {'type': 'Velmora.Component.PaletteRole', 'fields': {'slot': 'Panel'}}]}
rt(panel, *BOTTOM, [0, 60], [1000, 170])
at = next(i for i, c in enumerate(final['children']) if c.get('id') == 'finalText')
final['children'].insert(at, panel)
rt(G('finalText'), *BOTTOM, [0, 70], [960, 150]); text(G('finalText'), 48, SMALL)

text(G('outOfMoneyText'), 52, SMALL)
save('templates/ChairLevelGUI.json', gui)

# The level canvas: menu, results and the sound switch.
lc = load('templates/LevelCanvas.json')
l = index(lc)
def L(i): return l[i][0]
for t in ('winReason', 'lostReason'): text(L(t), 50, SMALL)
for t in ('winLevel', 'lostLevel'): text(L(t), TITLE, BODY)
for t in ('winTitle', 'lostTitle', 'menuTitle'): text(L(t), 96, TITLE)
for b in ('startLabel', 'nextFromWinLabel', 'nextFromLostLabel', 'restartLabel'): text(L(b), BUTTON, BUTTON_MIN)
# The menu all but hides the level's first screen behind it, so its own buttons and the journey
# map read on their own.
fields(L('menu'), 'Engine.Image', color=[0.1, 0.12, 0.2, 0.95])
# The switch takes the header's right end: a 240 x 150 touch area round a smaller picture.
toggle = L('soundToggle')
rt(toggle, [1, 1], [1, 1], [1, 1], [0, 0], [240, HEADER])
fields(toggle, 'Engine.Image', color=[0, 0, 0, 0], raycastTarget=True)
label = L('soundToggleLabel')
toggle['children'] = [c for c in toggle['children'] if c.get('id') not in ('soundToggleBack', 'soundToggleLabel')]
back = {'id': 'soundToggleBack', 'name': 'Back', 'components': [
    {'type': 'Engine.Image', 'fields': {'color': [0.1, 0.12, 0.2, 1], 'raycastTarget': False}},
    {'type': 'Velmora.Component.PaletteRole', 'fields': {'slot': 'Panel'}}],
    'children': [label]}
rt(back, [0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [216, 112])
toggle['children'].append(back)
text(label, 38, SMALL)
save('templates/LevelCanvas.json', lc)

# The shop's row: the name has two lines of room, so a long name wraps inside its tile.
row = load('templates/ShopRow.json')
r = index(row)
def R(i): return r[i][0]
rt(R('row'), [0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [240, 340])
rt(R('icon'), [0.5, 1], [0.5, 1], [0.5, 1], [0, -12], [150, 150])
rt(R('current'), [0.5, 1], [0.5, 1], [0.5, 0.5], [0, -87], [196, 56])
rt(R('name'), [0, 0], [1, 0], [0.5, 0], [0, 66], [-12, 96]); text(R('name'), SMALL)
rt(R('price'), [0, 0], [1, 0], [0.5, 0], [0, 8], [0, 60]); text(R('price'), BODY)
def compact(d):
    s = json.dumps(d, indent=2, ensure_ascii=False)
    s = re.sub(r'\[\s+([-\d.,\s]+?)\s+\]', lambda m: '[' + ', '.join(x.strip() for x in m.group(1).split(',')) + ']', s)
    return re.sub(r'\{\s+"ref": ("[^"]*")\s+\}', r'{"ref": \1}', s)
with open(os.path.join(C, 'templates/ShopRow.json'), 'w') as f: f.write(compact(row) + '\n')

# The header of every chair level: a fixed band along the top edge, the title left of the coin
# count (the reward layer's, 250 wide) left of the switch.
for n in range(1, 7):
    p = f'scenes/ChairLevel{n}.json'
    scene = load(p)
    s = index(scene)
    headerBack = s['headerBack'][0]
    rt(headerBack, [0, 1], [1, 1], [0.5, 1], [0, 0], [0, HEADER])
    role(headerBack, 'Header')
    rt(s['headerText'][0], [0, 0], [1, 1], [0, 0.5], [32, 0], [-32 - 250 - 260, 0])
    text(s['headerText'][0], 52, 40, alignment='MiddleLeft')
    save(p, scene)
