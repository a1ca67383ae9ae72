"""Shop icons drawn from a detail's own parts: each part is built as the engine builds its shape
(the same rounded edges, taper, sag and bend), turned and placed as in the chair template, and
rasterised lit (a key light, a sky and ground ambient, gamma-correct) with a z-buffer at twice the
icon's size, then outlined where parts meet or end, so that the details of a group differ at a
glance even at phone size. Standard library only; the same numbers give the same picture."""
import math

from content_art import Canvas, rgb

SIZE = 128          # icon pixels
SS = 2              # samples per pixel along each axis
MARGIN = 14         # pixels kept clear around the widest detail of a group
YAW, PITCH = -32.0, -24.0  # from the front left, a little from above (the chair faces -z; view z points away)
TO_LIGHT = (-0.45, 0.8, -0.55)
KEY = (0.85, 0.82, 0.76)
SKY = (0.42, 0.44, 0.5)
GROUND = (0.22, 0.19, 0.16)
INK = (0.24, 0.16, 0.1)
TILE = '#EFEBE3'


def _norm(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) or 1.0
    return (v[0] / length, v[1] / length, v[2] / length)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


# --- shapes, as the engine builds them (positions only; normals come from the faces) ------------

def _axis_samples(half, radius, band_steps, flat_steps=4):
    inner = max(half - radius, 0.0)
    out = [-inner + 2 * inner * k / flat_steps for k in range(flat_steps + 1)] if inner > 0 else [0.0]
    if radius > 0:
        band = [inner + (half - inner) * (k / band_steps) for k in range(1, band_steps + 1)]
        out = [-b for b in reversed(band)] + out + band
    return out


def _grid(quads, rows):
    """Two triangles per cell of a grid of points rows[i][j]."""
    for i in range(len(rows) - 1):
        for j in range(len(rows[i]) - 1):
            a, b, c, d = rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]
            quads.append((a, b, c))
            quads.append((a, c, d))


def box_triangles(size, radius, segments):
    half = [s / 2 for s in size]
    inner = [max(h - radius, 0.0) for h in half]
    band = max(1, (segments + 1) // 2)
    tris = []
    for axis in range(3):
        for sign in (-1, 1):
            u, v = (axis + 1) % 3, (axis + 2) % 3
            us, vs = _axis_samples(half[u], radius, band), _axis_samples(half[v], radius, band)
            rows = []
            for a in us:
                row = []
                for b in vs:
                    p = [0.0, 0.0, 0.0]
                    p[axis], p[u], p[v] = sign * half[axis], a, b
                    if radius > 0:
                        core = [max(-inner[k], min(inner[k], p[k])) for k in range(3)]
                        out = _sub(p, core)
                        length = math.sqrt(sum(x * x for x in out))
                        if length > 0:
                            p = [core[k] + out[k] / length * radius for k in range(3)]
                    row.append(tuple(p))
                rows.append(row)
            if sign < 0:
                rows.reverse()
            _grid(tris, rows)
    return tris


def cylinder_triangles(radius, height, segments):
    h = height / 2
    rim = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    tris = []
    for i in range(segments):
        (c0, s0), (c1, s1) = rim[i], rim[(i + 1) % segments]
        a, b = (radius * c0, -h, radius * s0), (radius * c1, -h, radius * s1)
        c, d = (radius * c1, h, radius * s1), (radius * c0, h, radius * s0)
        tris += [(a, d, c), (a, c, b)]
        for y, ring in ((h, 1), (-h, -1)):
            mid0, mid1 = (0.5 * radius * c0, y, 0.5 * radius * s0), (0.5 * radius * c1, y, 0.5 * radius * s1)
            out0, out1 = (radius * c0, y, radius * s0), (radius * c1, y, radius * s1)
            centre = (0.0, y, 0.0)
            if ring > 0:
                tris += [(centre, mid1, mid0), (mid0, mid1, out1), (mid0, out1, out0)]
            else:
                tris += [(centre, mid0, mid1), (mid0, out1, mid1), (mid0, out0, out1)]
    return tris


def sphere_triangles(radius, segments=20, rings=12):
    def at(i, j):
        lon = 2 * math.pi * (i % segments) / segments
        lat = math.pi * (j / rings - 0.5)
        return (radius * math.cos(lat) * math.cos(lon), radius * math.sin(lat), radius * math.cos(lat) * math.sin(lon))
    rows = [[at(i, j) for j in range(rings + 1)] for i in range(segments + 1)]
    tris = []
    _grid(tris, rows)
    return tris


def shaped(p, half, shape):
    """The engine's shaping of a built shape's point (taper, sag, bend)."""
    taper, sag, bend = shape.get('taper', 0.0), shape.get('sag', 0.0), shape.get('bend', 0.0)

    def fade(t):
        return max(0.0, 1.0 - t * t)
    up = min(max((p[1] + half[1]) / (2 * half[1]), 0.0), 1.0)
    width = 1.0 - taper * (1.0 - up)
    return (p[0] * width, p[1] - sag * up * fade(p[0] / half[0]) * fade(p[2] / half[2]),
            p[2] * width + bend * fade(p[0] / half[0]))


def shape_triangles(shape):
    kind = shape['kind']
    if kind in ('box', 'roundedBox'):
        tris = box_triangles(shape['size'], shape.get('cornerRadius', 0.0) if kind == 'roundedBox' else 0.0,
                             shape.get('segments', 8))
        half = [s / 2 for s in shape['size']]
    elif kind == 'cylinder':
        tris = cylinder_triangles(shape['radius'], shape['height'], shape.get('segments', 24))
        half = [shape['radius'], shape['height'] / 2, shape['radius']]
    else:
        tris = sphere_triangles(shape['radius'])
        half = [shape['radius']] * 3
    # Each triangle wound outwards: built shapes are convex about their origin, so a face points the
    # way of its centre (shaping only bends them a little, so the side is judged before it).
    out = []
    for t in tris:
        normal = _cross(_sub(t[1], t[0]), _sub(t[2], t[0]))
        centre = [sum(v[k] for v in t) / 3 for k in range(3)]
        if sum(normal[k] * centre[k] for k in range(3)) < 0:
            t = (t[0], t[2], t[1])
        out.append(t)
    if any(shape.get(k) for k in ('taper', 'sag', 'bend')):
        out = [tuple(shaped(v, half, shape) for v in t) for t in out]
    return out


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


def view(v):
    """World to view: x right, y up, z away from the eye."""
    return rotate(rotate(v, [0, YAW, 0]), [PITCH, 0, 0])


def part_triangles(part):
    """A template part object's triangles in view space: (a, b, c) each (x, y, z)."""
    fields = {c['type']: c.get('fields', {}) for c in part['components']}
    shape = fields['Engine.MeshFilter']['shape']
    t = part.get('transform', {})
    pos, rot, scale = t.get('position', [0, 0, 0]), t.get('rotation'), t.get('scale', [1, 1, 1])
    out = []
    for tri in shape_triangles(shape):
        world = []
        for v in tri:
            v = (v[0] * scale[0], v[1] * scale[1], v[2] * scale[2])
            v = rotate(v, rot)
            world.append(view((v[0] + pos[0], v[1] + pos[1], v[2] + pos[2])))
        out.append(tuple(world))
    return out


# --- drawing -----------------------------------------------------------------------------------

def _lin(c):
    return tuple(x * x for x in c)


def shade(normal, colour):
    """Gamma-correct diffuse light, as the engine's: linear sum, then its root."""
    to_light = _norm(view(TO_LIGHT))
    facing = max(0.0, sum(a * b for a, b in zip(normal, to_light)))
    up = _norm(view((0, 1, 0)))
    t = 0.5 + 0.5 * sum(a * b for a, b in zip(normal, up))
    base = _lin(colour)
    return tuple(math.sqrt(min(1.0, base[k] * (GROUND[k] + (SKY[k] - GROUND[k]) * t + KEY[k] * facing)))
                 for k in range(3))


def extent_of(parts_tris):
    xs = [v[0] for tris in parts_tris for t in tris for v in t]
    ys = [v[1] for tris in parts_tris for t in tris for v in t]
    return min(xs), max(xs), min(ys), max(ys)


def draw(parts, span):
    """parts: [(triangles in view space, colour)]; span: the group's largest extent in view units."""
    n = SIZE * SS
    x0, x1, y0, y1 = extent_of([tris for tris, _ in parts])
    scale = (SIZE - 2 * MARGIN) * SS / span
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    depth = [float('inf')] * (n * n)
    colour = [None] * (n * n)
    ident = [-1] * (n * n)
    for index, (tris, base) in enumerate(parts):
        for a, b, c in tris:
            normal = _norm(_cross(_sub(b, a), _sub(c, a)))
            if normal[2] >= 0:  # facing away
                continue
            lit = shade(normal, base)
            pts = [(round(n / 2 + (v[0] - cx) * scale, 4), round(n / 2 - (v[1] - cy) * scale, 4), v[2]) for v in (a, b, c)]
            (ax, ay, az), (bx, by, bz), (qx, qy, qz) = pts
            area = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax)
            if abs(area) < 1e-9:
                continue
            lo_x, hi_x = max(0, int(min(ax, bx, qx))), min(n - 1, int(max(ax, bx, qx)) + 1)
            lo_y, hi_y = max(0, int(min(ay, by, qy))), min(n - 1, int(max(ay, by, qy)) + 1)
            inv = 1.0 / area
            for py in range(lo_y, hi_y + 1):
                sy = py + 0.5
                for px in range(lo_x, hi_x + 1):
                    sx = px + 0.5
                    w0 = ((bx - sx) * (qy - sy) - (by - sy) * (qx - sx)) * inv
                    w1 = ((qx - sx) * (ay - sy) - (qy - sy) * (ax - sx)) * inv
                    w2 = 1.0 - w0 - w1
                    if w0 < 0 or w1 < 0 or w2 < 0:
                        continue
                    z = w0 * az + w1 * bz + w2 * qz
                    k = py * n + px
                    if z < depth[k]:
                        depth[k], colour[k], ident[k] = z, lit, index

    # Outlines where a part ends or meets another, one sample wide at the high resolution.
    canvas = Canvas(SIZE, SIZE)
    canvas.rect(2, 2, SIZE - 2, SIZE - 2, rgb(TILE), radius=14)
    tile = canvas.px
    for y in range(SIZE):
        for x in range(SIZE):
            acc, cover = [0.0, 0.0, 0.0], 0
            for sy in range(SS):
                for sx in range(SS):
                    hx, hy = x * SS + sx, y * SS + sy
                    k = hy * n + hx
                    me = ident[k]
                    edge = False
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        ox, oy = hx + dx, hy + dy
                        other = ident[oy * n + ox] if 0 <= ox < n and 0 <= oy < n else -1
                        if other != me:
                            edge = True
                            break
                    if edge:
                        c = INK
                    elif me >= 0:
                        c = colour[k]
                    else:
                        continue
                    cover += 1
                    for i in range(3):
                        acc[i] += c[i]
            if cover:
                p = tile[y * SIZE + x]
                a = cover / (SS * SS)
                for i in range(3):
                    p[i] = acc[i] / cover * a + p[i] * (1 - a)
                p[3] = max(p[3], a)
    return canvas
