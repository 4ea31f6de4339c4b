#!/usr/bin/env python3
"""Writes the showcase's wooden crate: assets/models/crate.gltf and its picture
assets/textures/crate.png. Both are ours, made here; run again after changing this script."""
import base64, json, math, random, struct, zlib
from pathlib import Path

root = Path(__file__).resolve().parent.parent / "assets"
SIZE = 128

def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)

random.seed(7)
plank_shade = [random.uniform(0.85, 1.1) for _ in range(8)]

def wood(x, y):
    # Four planks across, a frame round the edge, a brace corner to corner; grain runs along x.
    frame = x < 12 or x >= SIZE - 12 or y < 12 or y >= SIZE - 12
    brace = abs(x - y) < 9
    plank = y // 32
    grain = 0.5 + 0.5 * math.sin(y * 1.7 + 3 * math.sin(x * 0.05 + plank) + plank * 5)
    shade = plank_shade[plank] * (0.82 + 0.18 * grain)
    if frame or brace:
        shade = 0.78 * (0.9 + 0.1 * math.sin(x * 0.9 + y * 0.9))
    if not frame and not brace and y % 32 in (0, 31):
        shade *= 0.55  # the gap between planks
    if (frame or brace) and any(abs(x - cx) < 2 and abs(y - cy) < 2 for cx, cy in [(6, 6), (121, 6), (6, 121), (121, 121)]):
        shade = 0.35  # nails
    base = (170, 118, 66)
    return [max(0, min(255, int(c * shade))) for c in base]

png(root / "textures" / "crate.png", SIZE, SIZE, wood)

# A unit cube, four vertices a face so every face shows the whole picture. glTF is right-handed
# with counter-clockwise front faces.
faces = [((1, 0, 0), (0, 0, -1)), ((-1, 0, 0), (0, 0, 1)), ((0, 1, 0), (1, 0, 0)),
         ((0, -1, 0), (1, 0, 0)), ((0, 0, 1), (1, 0, 0)), ((0, 0, -1), (-1, 0, 0))]
pos, nrm, uv, idx = [], [], [], []
for n, u in faces:
    v = (n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0])
    base = len(pos) // 3
    for su, sv in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
        pos += [0.5 * (n[i] + su * u[i] + sv * v[i]) for i in range(3)]
        nrm += list(n)
        uv += [(su + 1) / 2, 1 - (sv + 1) / 2]
    idx += [base, base + 1, base + 2, base, base + 2, base + 3]
blob = struct.pack(f"<{len(pos)}f", *pos) + struct.pack(f"<{len(nrm)}f", *nrm) + struct.pack(f"<{len(uv)}f", *uv)
blob += struct.pack(f"<{len(idx)}H", *idx)
count = len(pos) // 3
views = [(0, 12 * count), (12 * count, 12 * count), (24 * count, 8 * count), (32 * count, 2 * len(idx))]
gltf = {
    "asset": {"version": "2.0", "generator": "scripts/make-crate.py"},
    "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Crate", "mesh": 0, "translation": [0, 0.5, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
    "materials": [{"name": "wood", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0,
                                                            "roughnessFactor": 0.9}}],
    "textures": [{"source": 0}], "images": [{"uri": "../textures/crate.png"}],
    "buffers": [{"byteLength": len(blob), "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
    "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": n} for o, n in views],
    "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": [-0.5] * 3, "max": [0.5] * 3},
        {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
        {"bufferView": 3, "componentType": 5123, "count": len(idx), "type": "SCALAR"}],
}
(root / "models" / "crate.gltf").write_text(json.dumps(gltf, indent=1) + "\n")
