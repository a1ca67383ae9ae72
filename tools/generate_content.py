#!/usr/bin/env python3
"""Writes the generated content: the HUD's face pictures, the chair templates
(content/templates/chairs/) and their shop icons (content/Sprites/<chair>/). Everything is drawn
or built here from numbers; nothing is taken from elsewhere. Run from anywhere:

    python3 tools/generate_content.py            # everything
    python3 tools/generate_content.py faces      # only the face pictures
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_art import Canvas, rgb  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')


def write_sprite(folder, name, canvas, sprite_name=None):
    """A PNG and its sprite asset under content/Sprites/<folder>/."""
    directory = os.path.join(CONTENT, 'Sprites', folder)
    os.makedirs(directory, exist_ok=True)
    canvas.save_png(os.path.join(directory, name + '.png'))
    asset = {'type': 'Engine.Sprite', 'fields': {
        'name': sprite_name or folder + name,
        'texture': 'Sprites/%s/%s.png' % (folder, name),
        'pixelSize': [canvas.w, canvas.h]}}
    with open(os.path.join(directory, name + '.json'), 'w') as f:
        f.write(json.dumps(asset, indent=2) + '\n')


# ---------------------------------------------------------------------------------------------
# Faces of the HUD gauges: five moods from losing to happy, plus the simple gauge's two.

FACE_MOODS = {
    # name: (face colour, mouth curve from -1 frown to 1 smile, open mouth, brows)
    'FaceLosing': ('#E0523A', -1.0, False, 'sad'),
    'FaceBead': ('#F08A3C', -0.45, False, 'worried'),
    'FaceStart': ('#F6C744', 0.0, False, None),
    'FaceGood': ('#B8D84A', 0.6, False, None),
    'FaceHappy': ('#5CCB5F', 1.0, True, None),
    'FaceSimpleDefault': ('#F6C744', 0.15, False, None),
    'FaceSimpleHappy': ('#5CCB5F', 1.0, True, 'up'),
}


def draw_face(colour, curve, open_mouth, brows):
    c = Canvas(128, 128)
    dark = rgb('#3A2A1E')
    c.ellipse(64, 64, 58, 58, rgb('#FFFFFF'))
    c.ellipse(64, 64, 53, 53, rgb(colour))
    c.ellipse(45, 52, 6.5, 9, dark)
    c.ellipse(83, 52, 6.5, 9, dark)
    if brows == 'sad':
        c.line(34, 36, 52, 42, 5, dark)
        c.line(94, 36, 76, 42, 5, dark)
    elif brows == 'worried':
        c.line(35, 40, 53, 36, 5, dark)
        c.line(93, 40, 75, 36, 5, dark)
    elif brows == 'up':
        c.arc(45, 40, 10, 200, 340, 4, dark)
        c.arc(83, 40, 10, 200, 340, 4, dark)
    if open_mouth:
        c.fill(lambda x, y: y >= 76 and (x - 64) ** 2 / 26 ** 2 + (y - 76) ** 2 / 22 ** 2 <= 1,
               (38, 76, 90, 98), dark)
        c.fill(lambda x, y: y >= 86 and (x - 64) ** 2 / 14 ** 2 + (y - 92) ** 2 / 7 ** 2 <= 1,
               (50, 86, 78, 99), rgb('#E86A6A'))
    elif abs(curve) < 0.05:
        c.line(46, 84, 82, 84, 6, dark)
    elif curve > 0:
        r = 30 / max(curve, 0.3)
        c.arc(64, 84 - r + 8 * curve, r, 90 - 40 * curve, 90 + 40 * curve, 6, dark)
    else:
        r = 30 / max(-curve, 0.3)
        c.arc(64, 92 + r - 8 * -curve, r, 270 + 40 * curve, 270 - 40 * curve, 6, dark)
    return c


def faces():
    for name, (colour, curve, open_mouth, brows) in FACE_MOODS.items():
        write_sprite('Faces', name, draw_face(colour, curve, open_mouth, brows))


def main(parts):
    if not parts or 'faces' in parts:
        faces()
    if not parts or 'chairs' in parts:
        import chairs_gen
        chairs_gen.generate(write_sprite, CONTENT)


if __name__ == '__main__':
    main(sys.argv[1:])
