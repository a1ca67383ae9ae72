"""Writes the reward loop's sprites (content/Sprites/Reward/): a star, a coin and a round dot, all
white on clear so an image's colour tints them. Run: python3 tools/reward_art.py"""
import json
import math
import os

from content_art import Canvas

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'content', 'Sprites', 'Reward')
WHITE = (1, 1, 1, 1)


def star(size=128):
    c = Canvas(size, size)
    cx = cy = size / 2
    outer, inner = size * 0.48, size * 0.2
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a) + size * 0.03))
    c.polygon(points, WHITE)
    return c


def coin(size=96):
    c = Canvas(size, size)
    c.ellipse(size / 2, size / 2, size * 0.47, size * 0.47, WHITE)
    c.ring(size / 2, size / 2, size * 0.36, size * 0.29, (0.55, 0.55, 0.55, 1))
    return c


def dot(size=64):
    c = Canvas(size, size)
    c.ellipse(size / 2, size / 2, size * 0.47, size * 0.47, WHITE)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, canvas in (('Star', star()), ('Coin', coin()), ('Dot', dot())):
        canvas.save_png(os.path.join(OUT, name + '.png'))
        sprite = {'type': 'Engine.Sprite', 'fields': {'name': name, 'texture': 'Sprites/Reward/%s.png' % name,
                                                       'pixelSize': [canvas.w, canvas.h]}}
        with open(os.path.join(OUT, name + '.json'), 'w') as f:
            f.write(json.dumps(sprite, indent=2) + '\n')


if __name__ == '__main__':
    main()
