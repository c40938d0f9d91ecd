"""Reads the pictures a batch wrote, without an image library: a PNG's
pixels (8-bit RGB or RGBA, not interlaced), the bitmap a placeable WMF
holds in its STRETCHDIB record, the source size of an EMF's
EMR_STRETCHDIBITS record.

  picture_pixels.py png FILE        width height, then "r,g,b count" lines
  picture_pixels.py wmf FILE        width height units-per-inch, then the
                                    bitmap's colour counts as for png
  picture_pixels.py emf FILE        width height of the stretched bitmap
  picture_pixels.py rise FILE R,G,B mean row of the colour in the left
                                    fifth and in the right half of a PNG
"""
import collections
import struct
import sys
import zlib


def fail(message):
    sys.exit(message)


def png_pixels(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        fail(path + ': not a PNG file')
    at, idat, header = 8, b'', None
    while at + 8 <= len(data):
        n, = struct.unpack('>I', data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
    if not header:
        fail(path + ': no IHDR chunk')
    w, h, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(path + ': not 8-bit RGB')
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride, rows, prev, p = w * bpp, [], bytearray(w * bpp), 0
    for _ in range(h):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def wmf_pixels(path):
    data = open(path, 'rb').read()
    key, = struct.unpack('<I', data[:4])
    if key != 0x9AC6CDD7:
        fail(path + ': no placeable header')
    left, top, right, bottom, inch = struct.unpack('<hhhhH', data[6:16])
    words = struct.unpack('<10H', data[:20])
    check = 0
    for word in words:
        check ^= word
    if check != struct.unpack('<H', data[20:22])[0]:
        fail(path + ': bad header checksum')
    at = 22 + 18  # the placeable header, then the metafile's own
    while at + 6 <= len(data):
        size, function = struct.unpack('<IH', data[at:at + 6])
        if size < 3:
            break
        if function == 0x0F43:  # STRETCHDIB
            info = at + 6 + 4 + 2 + 16  # rop, colour use, eight coordinates
            bw, bh, _, bits = struct.unpack('<iiHH', data[info + 4:info + 16])
            if bits != 24:
                fail(path + ': not a 24-bit bitmap')
            stride = (bw * 3 + 3) & ~3
            start = info + 40
            rows = []
            for y in range(abs(bh)):
                line = data[start + y * stride:start + y * stride + bw * 3]
                rows.append([(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]) for x in range(bw)])
            if bh > 0:
                rows.reverse()
            return right - left, bottom - top, inch, rows
        at += size * 2
    fail(path + ': no STRETCHDIB record')


def emf_size(path):
    data = open(path, 'rb').read()
    if struct.unpack('<I', data[:4])[0] != 1 or data[40:44] != b' EMF':
        fail(path + ': not an enhanced metafile')
    at = 0
    while at + 8 <= len(data):
        kind, size = struct.unpack('<II', data[at:at + 8])
        if size < 8:
            break
        if kind == 81:  # EMR_STRETCHDIBITS
            return struct.unpack('<ii', data[at + 40:at + 48])
        at += size
    fail(path + ': no EMR_STRETCHDIBITS record')


def counts(rows):
    for colour, n in collections.Counter(p for row in rows for p in row).most_common(12):
        print('%d,%d,%d %d' % (colour + (n,)))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'png':
        w, h, rows = png_pixels(path)
        print(w, h)
        counts(rows)
    elif mode == 'wmf':
        w, h, inch, rows = wmf_pixels(path)
        print(w, h, inch)
        counts(rows)
    elif mode == 'emf':
        print(*emf_size(path))
    elif mode == 'rise':
        w, h, rows = png_pixels(path)
        colour = tuple(int(v) for v in sys.argv[3].split(','))
        def mean_row(x0, x1):
            ys = [y for y in range(h) for x in range(x0, x1) if rows[y][x] == colour]
            return sum(ys) / len(ys) if ys else -1
        print('%.1f %.1f' % (mean_row(0, w // 5), mean_row(w // 2, w)))


main()
