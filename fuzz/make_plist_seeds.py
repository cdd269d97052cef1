#!/usr/bin/env python3
# Writes fuzz_plistsettings' seeds that hold QSettings' "@Variant(" escape: the QDataStream
# bytes (version 4.0) of a value with no property-list type, as text and as data, in XML and
# binary lists, alone, in arrays and in dictionaries; sound values of every type the reader
# takes, and the crafted ones that once crashed it (counts of 2^31, nesting 100,000 deep) or
# read but wrote a list that did not read back (a map nested 600 deep).
#   python3 fuzz/make_plist_seeds.py fuzz/corpus/fuzz_plistsettings
import os
import plistlib
import struct
import sys


def u32(value):
    return struct.pack(">I", value)


def qstring(text):
    if text is None:
        return u32(0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return u32(len(data)) + data


def qbytes(data):
    return u32(len(data)) + data


def variant(type_id, body):
    return u32(type_id) + body


def vlist(items):
    return variant(9, u32(len(items)) + b"".join(items))


def vmap(pairs, type_id=8):
    return variant(type_id, u32(len(pairs)) + b"".join(qstring(k) + v for k, v in pairs))


def vint(value):
    return variant(2, struct.pack(">i", value))


def escaped(streamed):
    return b"@Variant(" + streamed + b")"


def nested_lists(levels):
    return escaped((u32(9) + u32(1)) * levels + vint(7))


def nested_maps(levels):
    return escaped((u32(8) + u32(1) + qstring("k")) * levels + vint(7))


SOUND = {
    "rect": variant(19, struct.pack(">iiii", 1, 2, 30, 40)),
    "size": variant(21, struct.pack(">ii", 800, 480)),
    "point": variant(25, struct.pack(">ii", -3, 9)),
    "rectf": variant(20, struct.pack(">dddd", 0.5, 1, 2, 3)),
    "color": variant(67, bytes([1]) + struct.pack(">HHHHH", 0xFFFF, 0x1010, 0x2020, 0x3030, 0)),
    "date": variant(14, u32(2461000)),
    "time": variant(15, u32(3723000)),
    "datetime": variant(16, u32(2461000) + u32(3723000) + bytes([1])),
    "url": variant(17, qbytes(b"https://example.org/a?b=c")),
    "locale": variant(18, qstring("ja_JP")),
    "bitarray": variant(13, u32(11) + bytes([0xA5, 0x03])),
    "bytes": variant(12, qbytes(b"\x00\x01@Variant(")),
    "char": variant(7, struct.pack(">H", 0x9810)),
    "longlong": variant(4, struct.pack(">q", -(1 << 40))),
    "double": variant(6, struct.pack(">d", 0.25)),
    "invalid": variant(0, qstring(None)),
    "stringlist": variant(11, u32(3) + qstring("a") + qstring("@b") + qstring(None)),
    "list": vlist([vint(1), variant(10, qstring("@x")), variant(19, struct.pack(">iiii", 0, 0, 1, 1))]),
    "map": vmap([("a", vint(1)), ("b", vlist([variant(10, qstring("t"))]))]),
    "hash": vmap([("x", variant(1, b"\x01")), ("y", vmap([("z", vint(3))], 28))], 28),
    "nested 20": nested_lists(20)[9:-1],
    "maps nested 20": nested_maps(20)[9:-1],
}

CRAFTED = {
    "list counting 2^31-1": u32(9) + u32(0x7FFFFFFF),
    "string list counting 2^31-1": u32(11) + u32(0x7FFFFFFF),
    "map counting 2^31-1": u32(8) + u32(0x7FFFFFFF),
    "hash counting 2^31-1": u32(28) + u32(0x7FFFFFFF),
    "text longer than the rest": u32(10) + u32(0x7FFFFFFE) + b"ab",
    "user type": u32(127) + qbytes(b"QUuid\x00") + b"u" * 16,
    "picture": u32(69) + u32(0xFFFFFFFF),
    "truncated list": u32(9) + u32(2) + vint(1),
}


def utf16_binary(document):
    # A binary list whose every string is a UTF-16 object: libplist ends an ASCII string object
    # at its first NUL, so only so does an escape reach the reader whole as text.
    objects = []

    def add(value):
        index = len(objects)
        objects.append(None)
        if isinstance(value, dict):
            keys = [add(k) for k in sorted(value)]
            values = [add(value[k]) for k in sorted(value)]
            objects[index] = (0xD, keys + values, len(keys))
        elif isinstance(value, list):
            objects[index] = (0xA, [add(v) for v in value], len(value))
        elif isinstance(value, str):
            objects[index] = (0x6, value.encode("utf-16-be"), len(value))
        elif isinstance(value, bytes):
            objects[index] = (0x4, value, len(value))
        else:
            objects[index] = (0x1, struct.pack(">q", value), None)
        return index

    add(document)
    ref = 4
    out = bytearray(b"bplist00")
    offsets = []
    for kind, body, count in objects:
        offsets.append(len(out))
        if count is None:
            out += bytes([0x13]) + body
            continue
        out += bytes([kind << 4 | 0xF, 0x12]) + struct.pack(">I", count)
        out += b"".join(struct.pack(">I", r) for r in body) if kind in (0xA, 0xD) else body
    table = len(out)
    out += b"".join(struct.pack(">I", o) for o in offsets)
    out += bytes(6) + bytes([4, ref]) + struct.pack(">QQQ", len(objects), 0, table)
    return bytes(out)


def write(folder, name, document, fmt):
    path = os.path.join(folder, "variant-" + name.replace(" ", "-").replace("^", "") + (
        ".xml.plist" if fmt == plistlib.FMT_XML else ".binary.plist"))
    with open(path, "wb") as out:
        out.write(plistlib.dumps(document, fmt=fmt, sort_keys=True) if fmt == plistlib.FMT_XML
                  else utf16_binary(document))


def as_data(escape):
    # As the writer stores an escape holding NUL: the UTF-8 bytes of its Latin-1 text.
    return escape.decode("latin-1").encode("utf-8")


def as_text(data):
    # QSettings' escape is Latin-1 text: a binary list keeps it as an ASCII or UTF-16 string.
    return data.decode("latin-1")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus",
                                                                 "fuzz_plistsettings")
    os.makedirs(folder, exist_ok=True)
    for name, streamed in list(SOUND.items()) + list(CRAFTED.items()):
        value = escaped(streamed)
        # Data in both forms; text only in binary lists (XML text cannot hold the NUL bytes).
        write(folder, name + " data", {"GROUP.key": as_data(value), "GROUP.n": 1}, plistlib.FMT_XML)
        write(folder, name + " text", {"GROUP.key": as_text(value), "GROUP.n": 1}, plistlib.FMT_BINARY)
    # Escapes inside containers of the list itself: an array of texts (a string list), one of
    # data, and a dictionary.
    items = [as_text(escaped(SOUND[k])) for k in ("rect", "stringlist", "map")]
    write(folder, "in an array text", {"GROUP.list": items}, plistlib.FMT_BINARY)
    write(folder, "in an array data", {"GROUP.list": [as_data(escaped(SOUND[k])) for k in ("size", "hash")]},
          plistlib.FMT_XML)
    write(folder, "in a dictionary", {"GROUP.dict": {"a": as_data(escaped(SOUND["list"])), "b": "@@at"}},
          plistlib.FMT_XML)
    # Nesting: at the reader's limit (root dictionary + 511), one beyond, within arrays, and deep.
    write(folder, "lists nested 511 data", {"k": as_data(nested_lists(511))}, plistlib.FMT_XML)
    write(folder, "maps nested 513 text", {"k": as_text(nested_maps(513))}, plistlib.FMT_BINARY)
    write(folder, "maps nested 600 data", {"k": as_data(nested_maps(600))}, plistlib.FMT_XML)
    deep = as_text(nested_lists(300))
    for _ in range(212):
        deep = [deep]
    write(folder, "lists nested 300 in 212 arrays", {"k": deep}, plistlib.FMT_BINARY)
    write(folder, "lists nested 100000 data", {"k": as_data(nested_lists(100000))}, plistlib.FMT_BINARY)


if __name__ == "__main__":
    main()
