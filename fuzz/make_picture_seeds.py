#!/usr/bin/env python3
# Writes fuzz_keypicture's seeds: sound pictures of every format a key takes, and the crafted
# ones whose header says something else than what they decode to: a top-down BMP of 70 bytes
# claiming 16000 x 16000, icons whose directory says 256 x 256 around a PNG claiming (or
# holding) far more, GIFs whose screen or frame claims 65535 x 65535, PNG and JPEG headers
# claiming 65535 x 65535, a PPM claiming 6000 x 6000 in 120 bytes, a progressive JPEG. Then the
# shapes whose cost lies elsewhere than in their header: PNGs of 2 x 2 carrying compressed text
# chunks (zTXt, iTXt) and an ICC profile that inflate to megabytes each, alone and inside an
# icon; RLE4 and RLE8 bitmaps of 320 bytes, and a progressive JPEG of a few hundred, claiming
# sizes only their codes could fill; GIF screens and frames of a few dozen bytes that their codes
# cannot draw, beside sound GIFs past 4 megapixels (flat, an animation); an icon whose PNG entry
# claims 4 GB; a PNG claiming 2^32 - 1 x 2^32 - 1 (whose sides multiplied overflow). The JPEGs
# are made from the two small sound ones in the folder (written once by Qt's JPEG writer). The
# fuzzer's findings are kept beside them, named by their shape (gif-..., ico-..., ppm-...), and
# never written here.
#   python3 fuzz/make_picture_seeds.py fuzz/corpus/fuzz_keypicture
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth=1, colour=0, rows=None, samples=1):
    if rows is None:
        rows = height
    line = b"\0" * (1 + (width * depth * samples + 7) // 8)
    packer = zlib.compressobj(9)
    body = b"".join(packer.compress(line) for _ in range(rows)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b"")


def bmp(width, height, bits=24, pixels=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 0, 0, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 54) + info + pixels
    return data.ljust(70, b"\0")


def rle_bmp(width, height, bits, codes, size=None):
    # An RLE8 (bits 8) or RLE4 (bits 4) bitmap of two colours; `codes` its RLE data, padded with
    # runs to `size` bytes in all before its end-of-bitmap code.
    palette = b"\0\0\0\0\xff\xff\xff\0"
    offset = 14 + 40 + len(palette)
    if size is not None:
        codes += b"\xff\x11" * ((size - offset - len(codes) - 2) // 2)
    codes += b"\0\1"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 1 if bits == 8 else 2, len(codes), 0, 0, 2, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(codes), 0, 0, offset) + info + palette + codes


def rle_rows(width, height, bits):
    # Every pixel drawn by runs, each row ended by an end-of-line code.
    row = b""
    left = width
    while left:
        run = min(left, 255)
        row += bytes([run, 0x11 if bits == 4 else 1])
        left -= run
    return b"".join(row + b"\0\0" for _ in range(height))


def with_chunks(image, chunks):
    # The chunks put right after IHDR (8 bytes of signature, 25 of IHDR).
    return image[:33] + b"".join(chunks) + image[33:]


def inflating(kind, inflated):
    # A text or profile chunk whose content inflates to `inflated` bytes.
    packed = zlib.compress(b"a" * inflated, 9)
    if kind == b"zTXt":
        return chunk(kind, b"Comment\0\0" + packed)
    if kind == b"iTXt":
        return chunk(kind, b"Comment\0\1\0en\0Comment\0" + packed)
    return chunk(kind, b"Profile\0\0" + packed)


def icon(image, kind=1, entry=(0, 0)):
    return (struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", entry[0], entry[1], 0, 0, 1, 32, len(image), 22)
            + image)


def dib_icon(width, height):
    # A DIB inside an icon: its height counts the AND mask too.
    return struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0) + b"\0" * 64


def gif(screen, frame=(1, 1), frames=1, at=(0, 0)):
    # Each frame's codes draw one pixel, whatever its size.
    out = b"GIF89a" + struct.pack("<HH", *screen) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
    for _ in range(frames):
        out += b"!\xf9\x04\x00\x0a\x00\x00\x00" + b"," + struct.pack("<HHHH", *at, *frame) + b"\x00\x02\x02\x44\x01\x00"
    return out + b";"


def lzw(indices):
    # A frame's 8-bit colour indices coded as an encoder codes them: a clear code first and
    # whenever the table of 4,096 strings is full, the end code last, in sub-blocks of 255 bytes.
    codes = bytearray()
    state = {"accumulator": 0, "bits": 0, "size": 9}

    def put(code):
        state["accumulator"] |= code << state["bits"]
        state["bits"] += state["size"]
        while state["bits"] >= 8:
            codes.append(state["accumulator"] & 0xFF)
            state["accumulator"] >>= 8
            state["bits"] -= 8

    strings = {}
    following = 258
    put(256)
    prefix = indices[0]
    for index in indices[1:]:
        if (prefix, index) in strings:
            prefix = strings[(prefix, index)]
            continue
        put(prefix)
        if following < 4096:
            strings[(prefix, index)] = following
            following += 1
            if following > 1 << state["size"] and state["size"] < 12:
                state["size"] += 1
        else:
            put(256)
            strings.clear()
            following = 258
            state["size"] = 9
        prefix = index
    put(prefix)
    put(257)
    if state["bits"]:
        codes.append(state["accumulator"] & 0xFF)
    blocks = b"".join(bytes([len(codes[at:at + 255])]) + bytes(codes[at:at + 255]) for at in range(0, len(codes), 255))
    return b"\x08" + blocks + b"\0"


def sound_gif(screen, frames):
    # A 256-grey GIF as an encoder writes it; `frames`: (left, top, width, height, indices).
    out = b"GIF89a" + struct.pack("<HH", *screen) + b"\xf7\x00\x00" + bytes(g for g in range(256) for _ in range(3))
    for left, top, width, height, indices in frames:
        out += b"!\xf9\x04\x04\x0a\x00\x00\x00," + struct.pack("<HHHHB", left, top, width, height, 0) + lzw(indices)
    return out + b";"


def jpeg_claiming(jpeg, width, height):
    # The first frame header (SOF0 or SOF2) made to claim the size.
    for marker in (b"\xff\xc0", b"\xff\xc2"):
        at = jpeg.find(marker)
        if at > 0:
            return jpeg[:at + 5] + struct.pack(">HH", height, width) + jpeg[at + 9:]
    raise ValueError("no frame header")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_keypicture")
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "sound-48x48.png": png(48, 48, 8, 2, samples=3),
        "sound-16bit-8x8.png": png(8, 8, 16, 6, samples=4),
        "sound-4x2-top-down.bmp": bmp(4, -2, 24, b"\x7f" * 24),
        "sound-48x48-png.ico": icon(png(48, 48)),
        "sound-8x8-dib.ico": icon(dib_icon(8, 8), entry=(8, 8)),
        "sound-8x8-dib.cur": icon(dib_icon(8, 8), kind=2, entry=(8, 8)),
        "sound-3-frames.gif": gif((4, 4), frames=3),
        "sound.ppm": b"P6\n2 2\n255\n" + b"\x10" * 12,
        "claims-top-down-bmp-16000x16000.bmp": bmp(16000, -16000),
        "claims-bmp-2000x2000-without-pixels.bmp": bmp(2000, 2000),
        "claims-icon-256-around-png-20000x20000.ico": icon(png(20000, 20000, rows=0)),
        "claims-icon-256-around-whole-png-12000x12000.ico": icon(png(12000, 12000)),
        "claims-icon-16-around-dib-30000x30000.ico": icon(dib_icon(30000, 30000), entry=(16, 16)),
        "claims-png-65535x65535.png": png(65535, 65535, rows=0),
        "claims-gif-screen-65535x65535.gif": gif((65535, 65535)),
        "claims-gif-frame-30000x30000-on-1x1.gif": gif((1, 1), (30000, 30000)),
        "claims-ppm-60000x60000.ppm": b"P6\n60000 60000\n255\n" + b"\0" * 12,
        "claims-ppm-6000x6000-in-120-bytes.ppm": b"P6\n6000 6000\n255\n".ljust(120, b"\xff"),
        # Screens and frames their codes cannot draw, of a few dozen bytes, and sound GIFs past 4
        # megapixels whose codes draw them: one flat colour, and an animation of three frames.
        "claims-gif-screen-3000x2000-drawing-one-pixel.gif": gif((3000, 2000)),
        "claims-gif-frame-4000x4000-drawing-one-pixel.gif": gif((100, 100), (4000, 4000)),
        "claims-gif-no-width-screen-widened-by-a-frame-at-60000.gif": gif((0, 1028), (256, 256), at=(60000, 73)),
        "sound-flat-3000x2000.gif": sound_gif((3000, 2000), [(0, 0, 3000, 2000, bytes([5]) * 6000000)]),
        "sound-animation-2400x1800-3-frames.gif": sound_gif((2400, 1800), [
            (0, 0, 2400, 1800, bytes([9]) * (2400 * 1800)),
            (100, 100, 64, 64, bytes((x * 7 + y * 3) & 255 for y in range(64) for x in range(64))),
            (1000, 900, 300, 300, bytes((x ^ y) & 255 for y in range(300) for x in range(300))),
        ]),
        # An icon whose PNG entry claims 4 GB: its reader would make that before reading a byte.
        "claims-icon-png-entry-of-4GB.ico": icon(png(48, 48))[:14] + struct.pack("<I", 0xFFFDFF45) + icon(png(48, 48))[18:],
    }
    # Text chunks of just under libpng's 8 MB for one chunk: 12 of them, each a few kilobytes.
    two = png(2, 2, 8, 2, samples=3)
    texts = [inflating(b"zTXt" if i % 2 else b"iTXt", 7 << 20) for i in range(12)]
    seeds.update({
        "texts-zTXt-iTXt-12x7MB-on-2x2.png": with_chunks(two, texts),
        "texts-zTXt-iTXt-12x7MB-on-2x2-in-icon.ico": icon(with_chunks(two, texts)),
        "profile-iCCP-7MB-on-2x2.png": with_chunks(two, [inflating(b"iCCP", 7 << 20)]),
        "claims-png-4294967295x4294967295.png": png(0xFFFFFFFF, 0xFFFFFFFF, rows=0),
        "claims-rle4-bmp-11000x11000-in-320-bytes.bmp": rle_bmp(11000, 11000, 4, b"", 320),
        "claims-rle8-bmp-11000x11000-in-320-bytes.bmp": rle_bmp(11000, 11000, 8, b"", 320),
        "sound-rle4-16x8.bmp": rle_bmp(16, 8, 4, rle_rows(16, 8, 4)),
        "sound-rle8-600x8.bmp": rle_bmp(600, 8, 8, rle_rows(600, 8, 8)),
    })
    for name in ("sound-64x48.jpeg", "sound-64x48-progressive.jpeg"):
        with open(os.path.join(folder, name), "rb") as sound:
            seeds[name.replace("sound-64x48", "claims-jpeg-65535x65535")] = jpeg_claiming(sound.read(), 65535, 65535)
    with open(os.path.join(folder, "sound-64x48-progressive.jpeg"), "rb") as sound:
        seeds["claims-jpeg-8000x8000-progressive.jpeg"] = jpeg_claiming(sound.read(), 8000, 8000)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
