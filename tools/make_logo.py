#!/usr/bin/python3
"""Draws the KobaltMuehlE logo: assets/logo.png and its preview docs/logo.png.

Two lines of heavy letters, "Kobalt" over "MuehlE", in a warm metal ramp:
rounded bevels lit from the upper left, a chrome gradient on the faces, a dark
rim around the letters and a soft drop shadow, all on black. The shapes are
drawn four times finer than the picture and averaged down, which gives the
anti-aliased edges. The rim width is fitted so that exactly BACKGROUND_COUNT
pixels stay background.

Usage: /usr/bin/python3 tools/make_logo.py [ROOT], where ROOT (the project by
default) holds the assets/ and docs/ folders to write into. It needs only
Pillow and the DejaVu fonts, and writes the same files every time. The build
does not run it; it checks and compiles assets/logo.png as it is.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

WIDTH, HEIGHT = 288, 102
FINE = 4  # subpixels per pixel along each axis
FW, FH = WIDTH * FINE, HEIGHT * FINE
BACKGROUND = 255
BACKGROUND_COUNT = 8945

# The indices the picture may use, in ramp order (dark to bright), and the
# colours the intro relies on (6-bit red, green, blue).
RAMP_INDICES = [i for i in range(1, 219) if i not in (72, 117)]
FIXED = {
    1: (4, 0, 0),
    206: (49, 35, 39),
    208: (51, 35, 39),
    210: (53, 35, 39),
    211: (49, 37, 41),
    212: (49, 37, 43),
    214: (51, 39, 41),
    215: (51, 39, 43),
    218: (55, 41, 45),
}
# The few free entries among the fixed ones, chosen to sit between them.
FILLERS = {
    207: (50, 35, 39),
    209: (52, 35, 39),
    213: (50, 38, 42),
    216: (53, 40, 44),
    217: (54, 40, 44),
}


def Luminance(rgb):
    return 0.30 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]


def IdealColour(t):
    """The warm ramp as a curve: red leads, green follows, blue comes last."""
    end = FIXED[206]
    return (4 + (end[0] - 4) * t**0.62, end[1] * t**1.45, end[2] * t**1.85)


def MakePalette():
    """Returns {index: (r, g, b)}: from index 1 up to 206 the brightness grows evenly.

    6-bit steps are too coarse for 203 distinct colours on a plain curve, so each
    entry is the colour next to the curve whose brightness is nearest its share
    and above the entry before it; the hue wobbles by a step at most.
    """
    palette = dict(FIXED)
    palette.update(FILLERS)
    top = RAMP_INDICES.index(206)
    low, high = Luminance(FIXED[1]), Luminance(FIXED[206])
    previous = low
    for k in range(1, top):
        target = low + (high - low) * k / top
        lo_t, hi_t = 0.0, 1.0
        for _ in range(40):
            mid = (lo_t + hi_t) / 2
            lo_t, hi_t = (mid, hi_t) if Luminance(IdealColour(mid)) < target else (lo_t, mid)
        ideal = IdealColour(lo_t)
        best = None
        for r in range(math.floor(ideal[0]) - 1, math.floor(ideal[0]) + 3):
            for g in range(max(math.floor(ideal[1]) - 1, 0), math.floor(ideal[1]) + 3):
                for b in range(max(math.floor(ideal[2]) - 1, 0), math.floor(ideal[2]) + 3):
                    lum = Luminance((r, g, b))
                    if lum <= previous + 0.05 or lum >= high:
                        continue
                    miss = sum((c - i) ** 2 for c, i in zip((r, g, b), ideal))
                    score = 4 * (lum - target) ** 2 + miss
                    if best is None or score < best[0]:
                        best = (score, (r, g, b))
        palette[RAMP_INDICES[k]] = best[1]
        previous = Luminance(best[1])
    palette[BACKGROUND] = (0, 0, 0)
    return palette


def DistanceToZero(mask, w, h):
    """Euclidean distance (in subpixels) from each cell to the nearest 0 cell."""
    inf = float(w * w + h * h)
    cols = [0.0] * (w * h)
    # Along columns first: squared distance to the nearest 0 in the column.
    for x in range(w):
        last = None
        column = [inf] * h
        for y in range(h):
            if not mask[y * w + x]:
                last = y
            if last is not None:
                column[y] = float(y - last)
        last = None
        for y in range(h - 1, -1, -1):
            if not mask[y * w + x]:
                last = y
            if last is not None and last - y < column[y]:
                column[y] = float(last - y)
        for y in range(h):
            d = column[y]
            cols[y * w + x] = d * d if d < inf else inf
    # Then along rows: lower envelope of parabolas (Felzenszwalb and Huttenlocher).
    out = [0.0] * (w * h)
    v = [0] * w
    z = [0.0] * (w + 1)
    for y in range(h):
        row = y * w
        f = cols[row : row + w]
        k = 0
        v[0] = 0
        z[0] = -math.inf
        z[1] = math.inf
        for q in range(1, w):
            fq = f[q] + q * q
            while True:
                p = v[k]
                s = (fq - (f[p] + p * p)) / (2 * (q - p))
                if s > z[k]:
                    break
                k -= 1
            k += 1
            v[k] = q
            z[k] = s
            z[k + 1] = math.inf
        k = 0
        for q in range(w):
            while z[k + 1] < q:
                k += 1
            p = v[k]
            out[row + q] = math.sqrt((q - p) * (q - p) + f[p])
    return out


# Where each word goes, in picture pixels: (text, left, top, right, bottom) of
# its letters' ink before they are made bolder. The rim and the shadow reach
# beyond these boxes.
WORDS = [
    ("Kobalt", 5, 4, 243, 49),
    ("MuehlE", 23, 51, 281, 96),
]
BOLDER = 1.5  # the font's strokes grow by this much on each side, pixels
BEVEL = 3.4  # width of the rounded letter edge, pixels
BEVEL_SLOPE = 1.6  # steepness of that edge
SHADOW = (2.0, 2.0)  # drop-shadow offset, pixels
LIGHT = (-0.55, -0.70, 0.45)  # towards the light: upper left, in front


def DrawLetters():
    """Returns the letter mask at the fine size: 1 inside a letter."""
    font = ImageFont.truetype(FONT, 400)
    canvas = Image.new("L", (FW, FH), 0)
    for text, left, top, right, bottom in WORDS:
        x0, y0, x1, y1 = font.getbbox(text)
        word = Image.new("L", (x1 - x0, y1 - y0), 0)
        ImageDraw.Draw(word).text((-x0, -y0), text, font=font, fill=255)
        size = ((right - left) * FINE, (bottom - top) * FINE)
        canvas.paste(word.resize(size, Image.Resampling.LANCZOS), (left * FINE, top * FINE))
    thin = [0 if p >= 128 else 1 for p in canvas.getdata()]
    reach = BOLDER * FINE
    return [1 if d < reach else 0 for d in DistanceToZero(thin, FW, FH)]


def Normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def Dot(a, b):
    return sum(p * q for p, q in zip(a, b))


def Chrome(v):
    """Brightness of a letter face at height v (0 top, 1 bottom of its word).

    Bright sky above a dark horizon just below the middle, then a lighter
    ground: the old chrome look.
    """
    if v < 0.54:
        return 1.0 - 0.50 * (v / 0.54) ** 1.2
    return 0.22 + 0.60 * ((v - 0.54) / 0.46) ** 0.7


def WordSpan(y):
    """(top, bottom) in fine rows of the word nearest to fine row y."""
    best = None
    for _, _, top, _, bottom in WORDS:
        t, b = top * FINE, bottom * FINE
        d = 0 if t <= y < b else min(abs(y - t), abs(y - b))
        if best is None or d < best[0]:
            best = (d, t, b)
    return best[1], best[2]


def Gradient(field, x, y):
    """Central difference of a fine field at (x, y), one-sided at the borders."""
    xl, xr = max(x - 1, 0), min(x + 1, FW - 1)
    yu, yd = max(y - 1, 0), min(y + 1, FH - 1)
    gx = (field[y * FW + xr] - field[y * FW + xl]) / (xr - xl)
    gy = (field[yd * FW + x] - field[yu * FW + x]) / (yd - yu)
    return gx, gy


def Cover(outside, rim_width):
    """1 for each fine cell inside a letter, its rim or its shadow."""
    limit = rim_width * FINE
    sx, sy = round(SHADOW[0] * FINE), round(SHADOW[1] * FINE)
    cover = [1 if d < limit else 0 for d in outside]
    for y in range(FH - 1, sy - 1, -1):
        for x in range(FW - 1, sx - 1, -1):
            if outside[(y - sy) * FW + x - sx] < limit:
                cover[y * FW + x] = 1
    return cover


def Shade(letters, inside, outside, rim_width):
    """Brightness (0 to 1) of every covered fine cell."""
    light = Normalize(LIGHT)
    limit = rim_width * FINE
    bright = [0.03] * (FW * FH)  # the shadow, where nothing else is
    for y in range(FH):
        top, bottom = WordSpan(y)
        face = Chrome(min(max((y - top) / (bottom - top), 0.0), 1.0))
        for x in range(FW):
            i = y * FW + x
            if letters[i]:
                e = min(inside[i] / FINE / BEVEL, 1.0)
                slope = BEVEL_SLOPE * 2 * (1 - e)
                gx, gy = Gradient(inside, x, y)
                n = Normalize((-slope * gx, -slope * gy, 1.0))
                diffuse = max(0.0, Dot(n, light))
                specular = max(0.0, 2 * diffuse * n[2] - light[2]) ** 24 if e < 1 else 0.0
                bright[i] = min(1.0, face * (0.30 + 0.70 * diffuse / light[2]) * 0.92 + specular)
            elif outside[i] < limit:
                q = outside[i] / limit
                gx, gy = Gradient(outside, x, y)
                n = Normalize((1.2 * q * gx, 1.2 * q * gy, 1.0))
                diffuse = max(0.0, Dot(n, light))
                bright[i] = 0.08 + 0.24 * diffuse / light[2] * (1 - 0.5 * q)
    return bright


def Downsample(bright, cover):
    """Per picture pixel: (coverage 0 to 1, brightness with the edge blended to black)."""
    pixels = []
    area = FINE * FINE
    for py in range(HEIGHT):
        for px in range(WIDTH):
            covered = 0
            total = 0.0
            for fy in range(py * FINE, py * FINE + FINE):
                row = fy * FW
                for fx in range(px * FINE, px * FINE + FINE):
                    if cover[row + fx]:
                        covered += 1
                        total += bright[row + fx]
            pixels.append((covered / area, total / area))
    return pixels


def Sparse(cover):
    """How many picture pixels are less than half covered."""
    area = FINE * FINE
    count = 0
    for py in range(HEIGHT):
        for px in range(WIDTH):
            covered = 0
            for fy in range(py * FINE, py * FINE + FINE):
                covered += sum(cover[fy * FW + px * FINE : fy * FW + px * FINE + FINE])
            count += 2 * covered < area
    return count


def FitRim(outside):
    """The rim width at which about BACKGROUND_COUNT pixels are less than half covered."""
    low, high = 0.5, 8.0
    for _ in range(14):
        mid = (low + high) / 2
        low, high = (mid, high) if Sparse(Cover(outside, mid)) > BACKGROUND_COUNT else (low, mid)
    return high


def ToIndices(pixels, palette):
    """Picture indices: the dimmest pixels become background, the rest the nearest ramp colour.

    An index that no pixel lands on takes over the pixel nearest to its colour
    whose own index has pixels to spare, so that every index shows.
    """
    order = sorted(range(len(pixels)), key=lambda i: (pixels[i][0], pixels[i][1], i))
    if pixels[order[BACKGROUND_COUNT]][0] == 0:
        sys.exit("make_logo.py: the letters cover too little")
    top = Luminance(palette[218])
    lums = {i: Luminance(palette[i]) for i in RAMP_INDICES}
    picture = [BACKGROUND] * len(pixels)
    counts = {i: 0 for i in RAMP_INDICES}
    for i in order[BACKGROUND_COUNT:]:
        target = pixels[i][1] * top
        index = min(RAMP_INDICES, key=lambda j: (abs(lums[j] - target), j))
        picture[i] = index
        counts[index] += 1
    for missing in [j for j in RAMP_INDICES if counts[j] == 0]:
        donors = [i for i in order[BACKGROUND_COUNT:] if counts[picture[i]] > 1]
        i = min(donors, key=lambda i: (abs(pixels[i][1] * top - lums[missing]), i))
        counts[picture[i]] -= 1
        picture[i] = missing
        counts[missing] = 1
    return picture


def DisplayColour(rgb):
    """A 6-bit DAC colour as 8-bit screen colour."""
    return tuple(c << 2 | c >> 4 for c in rgb)


def SavePreview(picture, palette, path):
    """The picture four times enlarged, with the palette, index 0 to 255, as a strip below."""
    scale, gap, strip = 4, 8, 24
    w, h = WIDTH * scale, HEIGHT * scale
    preview = Image.new("RGB", (w, h + gap + strip), (0, 0, 0))
    pixels = Image.new("RGB", (WIDTH, HEIGHT))
    pixels.putdata([DisplayColour(palette[v]) for v in picture])
    preview.paste(pixels.resize((w, h), Image.Resampling.NEAREST), (0, 0))
    draw = ImageDraw.Draw(preview)
    for i in range(256):
        if i in palette:
            x0, x1 = i * w // 256, (i + 1) * w // 256 - 1
            draw.rectangle((x0, h + gap, x1, h + gap + strip - 1), fill=DisplayColour(palette[i]))
    preview.save(path)


def main():
    palette = MakePalette()
    letters = DrawLetters()
    inside = DistanceToZero(letters, FW, FH)
    outside = DistanceToZero([1 - m for m in letters], FW, FH)
    rim = FitRim(outside)
    pixels = Downsample(Shade(letters, inside, outside, rim), Cover(outside, rim))
    picture = ToIndices(pixels, palette)

    image = Image.new("P", (WIDTH, HEIGHT))
    image.putdata(picture)
    flat = []
    for i in range(256):
        flat.extend(c << 2 for c in palette.get(i, (0, 0, 0)))
    image.putpalette(flat)
    out = sys.argv[1] if len(sys.argv) > 1 else ROOT
    image.save(os.path.join(out, "assets", "logo.png"))
    SavePreview(picture, palette, os.path.join(out, "docs", "logo.png"))
    print(f"make_logo.py: rim {rim:.3f} px")


if __name__ == "__main__":
    main()
