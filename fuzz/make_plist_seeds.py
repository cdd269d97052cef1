#!/usr/bin/env python3
# Writes fuzz_plistsettings' seeds that hold QSettings' "@Variant(" escape: the QDataStream
# bytes (version 4.0) of a value with no property-list type, as text and as data, in XML and
# binary lists, alone, in arrays and in dictionaries; sound values of every type the reader
# takes, and the crafted ones that once crashed it (counts of 2^31, nesting 100,000 deep) or
# read but wrote a list that did not read back (a map nested 600 deep).
# Also the shapes of list that crashed or stalled a reader that checked a file and then handed
# it to another parser ("shape-*"): references and offsets wider than 8 bytes, elements shared
# many times over, an offset table far longer than what it names, closing tags hidden in
# comments, processing instructions and CDATA, and lists claiming sizes far beyond the file.
# And the shapes whose one text or data, escaped with "@@" or "@Variant(", many references name
# ("shared-*"): what it becomes is made once and shared; each seed stays under 100 KB, and its
# XML form past the largest cap, so that writing it back is refused before it is made.
#   python3 fuzz/make_plist_seeds.py fuzz/corpus/fuzz_plistsettings
import datetime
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


def marker(kind, count):
    if count < 15:
        return bytes([kind << 4 | count])
    return bytes([kind << 4 | 0xF, 0x13]) + struct.pack(">Q", count)


def wide(value, width):
    # Big-endian in `width` bytes; wider than 8, the high bytes are zero.
    return bytes(max(0, width - 8)) + value.to_bytes(min(width, 8), "big")


def binary_list(objects, ref_width, offset_width, top=0, entries=None, claimed=None):
    # `objects`: each a function of the reference encoder giving the object's bytes. The table
    # has `entries` entries (the ones past the objects repeat the last offset); `claimed`
    # overrides what the trailer says: (objects, top, table offset).
    def refs(indexes):
        return b"".join(wide(i, ref_width) for i in indexes)

    out = bytearray(b"bplist00")
    offsets = []
    for make in objects:
        offsets.append(len(out))
        out += make(refs)
    entries = max(entries or 0, len(offsets))
    table = len(out)
    for i in range(entries):
        out += wide(offsets[min(i, len(offsets) - 1)], offset_width)
    count, top, table = claimed or (entries, top, table)
    out += bytes(6) + bytes([offset_width, ref_width]) + struct.pack(">QQQ", count, top, table)
    return bytes(out)


def ascii_object(text):
    return lambda refs: marker(0x5, len(text)) + text


def utf16_object(text):
    data = text.encode("utf-16-be")
    return lambda refs: marker(0x6, len(data) // 2) + data


def array_object(items):
    return lambda refs: marker(0xA, len(items)) + refs(items)


def dict_object(keys, values):
    return lambda refs: marker(0xD, len(keys)) + refs(keys) + refs(values)


INT_ONE = lambda refs: b"\x10\x01"


def nul_key(ref_width, offset_width):
    return binary_list([dict_object([1], [2]), utf16_object("\u00e9\u0000z"), INT_ONE], ref_width, offset_width)


def chain(depth, ref_width):
    # {"k": [[[...]]]}, `depth` arrays.
    objects = [dict_object([1], [2]), ascii_object(b"k")]
    for level in range(depth):
        objects.append(array_object([] if level == depth - 1 else [level + 3]))
    return binary_list(objects, ref_width, 4)


def shared(levels, copies, text_size=0):
    # Each of `levels` arrays names the next `copies` times: copies^levels values if copied.
    objects = [dict_object([1], [2]), ascii_object(b"k")]
    for level in range(levels):
        last = level == levels - 1
        objects.append(array_object(([levels + 2] if text_size else []) if last else [level + 3] * copies))
    if text_size:
        objects.append(ascii_object(b"t" * text_size))
    return binary_list(objects, 2, 2)


def data_object(data):
    return lambda refs: marker(0x4, len(data)) + data


def named_times(obj, count, ref_width=2):
    # {"k": [o, o, ...]}: one object named `count` times.
    return binary_list([dict_object([1], [2]), ascii_object(b"k"), array_object([3] * count), obj], ref_width, 4)


def named_at_depths(obj, deep):
    # {"k": [o, [[...[o]...]]]}: one object named in the array and again `deep` arrays below it.
    objects = [dict_object([1], [3]), ascii_object(b"k"), obj, array_object([2, 4])]
    for level in range(deep):
        last = level == deep - 1
        objects.append(array_object([2] if last else [len(objects) + 1]))
    return binary_list(objects, 2, 4)


def shared_shapes():
    text = b"@@" + b"a" * 65534
    escaped_bytes = escaped(variant(12, qbytes(b"b" * 65536)))
    escaped_int = escaped(vint(7) + b"p" * 65536)
    seeds = {
        "an at-at text of 64 KB named 5000 times": named_times(ascii_object(text), 5000),
        "an at-at utf-16 text of 64 KB named 9000 times": named_times(utf16_object(text[:32767].decode()), 9000),
        "at-at data of 64 KB named 5000 times": named_times(data_object(text), 5000),
        "an escaped-variant text of 64 KB of bytes named 5000 times": named_times(ascii_object(escaped_bytes),
                                                                                  5000),
        "escaped-variant data of 64 KB of bytes named 5000 times": named_times(data_object(escaped_bytes), 5000),
        "an escaped-variant text of an int and 64 KB after it named 5000 times": named_times(
            ascii_object(escaped_int), 5000),
        "escaped-variant data of an int and 64 KB after it named 5000 times": named_times(
            data_object(escaped_int), 5000),
        # An escape's five levels of lists, named again where they pass level 512.
        "an escape of 5 levels named again at level 508": named_at_depths(ascii_object(nested_lists(5)), 506),
        # One long key named by every entry of a dictionary.
        "a key of 64 KB named 5000 times": binary_list(
            [dict_object([1], [3]), ascii_object(b"k"), lambda refs: marker(0xD, 5000) + refs([4] * 5000)
             + refs([5] * 5000), ascii_object(b"k" * 65536), INT_ONE], 2, 4),
    }
    # A key holding a control character, as another writer's binary list has it, and an encoding
    # no codec knows, its name short and past the declaration's first kilobyte.
    seeds["a key with a control character"] = plistlib.dumps({"a\x1fb": 1, "G.c\x01": "v"},
                                                             fmt=plistlib.FMT_BINARY)
    body = b"<plist><dict><key>a</key><true/></dict></plist>"
    seeds["an unknown encoding"] = b'<?xml version="1.0" encoding="x-nowhere"?>' + body
    seeds["an unknown encoding of 2 KiB"] = b'<?xml version="1.0" encoding="x' + b"y" * 2048 + b'"?>' + body
    return seeds


def big_offset_table(entries, keys):
    # One dictionary (the last object) behind a table whose every later entry names it too.
    return binary_list([ascii_object(b"k"), INT_ONE, dict_object([0] * keys, [1] * keys)], 1, 2, top=2,
                       entries=entries)


def hidden_closers(depth, hidden):
    return (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict><key>k</key>'
            + (b"<array>" + hidden) * depth + b"</array>" * depth + b"</dict>\n</plist>\n")


def huge_claims():
    # Small lists whose counts, sizes and trailer claim far more than the file holds.
    key = ascii_object(b"k")
    big = lambda kind: (lambda refs: bytes([kind << 4 | 0xF, 0x13]) + struct.pack(">Q", 1 << 62))
    sixteen = lambda refs: bytes([0xAF, 0x14]) + struct.pack(">QQ", 1, 0)
    shapes = {
        "data counting 2^62": [dict_object([1], [2]), key, big(0x4)],
        "text counting 2^62": [dict_object([1], [2]), key, big(0x6)],
        "array counting 2^62": [dict_object([1], [2]), key, big(0xA)],
        "dictionary counting 2^62": [big(0xD)],
        "array counting 2^64 in 16 bytes": [dict_object([1], [2]), key, sixteen],
    }
    seeds = {name: binary_list(objects, 1, 1) for name, objects in shapes.items()}
    plain = [dict_object([1], [2]), key, INT_ONE]
    seeds["trailer claiming 2^64-1 objects"] = binary_list(plain, 1, 1, claimed=(2**64 - 1, 0, 20))
    seeds["trailer claiming a table at 2^63"] = binary_list(plain, 1, 1, claimed=(3, 0, 2**63))
    seeds["trailer claiming top object 2^40"] = binary_list(plain, 1, 1, claimed=(3, 2**40, 20))
    return seeds


def markup_shapes():
    # Tags that a general XML reader compares attribute by attribute (time growing with the
    # square of their count), long names and values, and the small refusals: an entity no one
    # declared behind an external DTD, a date with text after it.
    head = b'<?xml version="1.0" encoding="UTF-8"?>\n'
    attrs = lambda count, form: b"".join(b" " + form.replace(b"%", str(i).encode()) for i in range(count))
    many = attrs(10000, b'a%="1"')
    shapes = {
        "10000 attributes on plist": head + b"<plist" + many + b"><dict/></plist>",
        "30000 attributes on plist": head + b"<plist" + attrs(30000, b'a%="1"') + b"><dict/></plist>",
        "10000 attributes on dict": head + b"<plist><dict" + many + b"/></plist>",
        "10000 attributes on key": head + b"<plist><dict><key" + many + b">a</key><true/></dict></plist>",
        "10000 namespace declarations": head + b"<plist" + attrs(10000, b'xmlns:n%="urn:%"') + b"><dict/></plist>",
        "8 attributes": head + b"<plist" + attrs(8, b'a%="1"') + b"><dict/></plist>",
        "an attribute twice": head + b'<plist a="1" a="2"><dict/></plist>',
        "an element name of 100000": head + b"<plist><dict><key>a</key><" + b"n" * 100000 + b"/></dict></plist>",
        "an attribute name of 100000": head + b"<plist " + b"n" * 100000 + b'="1"><dict/></plist>',
        "an attribute value of 100000": head + b'<plist version="' + b"v" * 100000 + b'"><dict/></plist>',
        "a key of 100000": head + b"<plist><dict><key>" + b"k" * 100000 + b"</key><true/></dict></plist>",
        "undeclared entity external dtd": head + b'<!DOCTYPE plist SYSTEM "file:///nowhere.dtd">'
        b"<plist><dict><key>a</key><string>&ghost;</string></dict></plist>",
        "date then text": b"<plist><dict><key>a</key><date>2026-03-04T05:06:07Zjunk</date></dict></plist>",
        "references": b"<plist><dict><key>a&#13;</key><string>&lt;&#x1F600;&#128512;&amp;</string></dict></plist>",
        "utf-16 with bom": b"\xff\xfe" + ('<?xml version="1.0" encoding="UTF-16"?><plist><dict><key>a</key>'
                                          "<string>\u00e9</string></dict></plist>").encode("utf-16-le"),
        "latin-1 declared": b'<?xml version="1.0" encoding="ISO-8859-1"?><plist><dict><key>a</key>'
        b"<string>\xe9</string></dict></plist>",
    }
    return shapes


def write_shapes(folder):
    seeds = {}
    for ref_width, offset_width in ((9, 1), (16, 1), (1, 9), (1, 16), (1, 1)):
        seeds["nul key refs %d offsets %d" % (ref_width, offset_width)] = nul_key(ref_width, offset_width)
    seeds["chain 1000 deep refs 9"] = chain(1000, 9)
    seeds["chain 1000 deep refs 2"] = chain(1000, 2)
    seeds["chain 100 deep refs 8"] = chain(100, 8)
    seeds["shared 40 levels of 2"] = shared(40, 2)
    seeds["shared 12 levels of 8"] = shared(12, 8)
    seeds["shared 10 levels of 2"] = shared(10, 2)
    seeds["shared text 31 levels of 2"] = shared(31, 2, 4096)
    seeds["one dictionary behind 100000 table entries"] = big_offset_table(100000, 2000)
    # A text and data named many times (made once, each naming a value); a dictionary named twice.
    seeds["a text named 1000 times"] = binary_list(
        [dict_object([1], [2]), ascii_object(b"k"), array_object([3] * 1000 + [4] * 1000), ascii_object(b"t" * 64),
         lambda refs: marker(0x4, 16) + b"d" * 16], 2, 2)
    seeds["a dictionary named twice"] = binary_list(
        [dict_object([1], [2]), ascii_object(b"k"), array_object([3, 3]), dict_object([1], [4]), INT_ONE], 1, 1)
    # Dates of the years 1 and 9999, and past them; integers at and below -2^63.
    seeds["dates of the years 1 and 9999"] = plistlib.dumps(
        {"a": datetime.datetime(1, 1, 1), "b": datetime.datetime(9999, 12, 31, 23, 59, 59)}, fmt=plistlib.FMT_BINARY)
    seeds["a date past the year 9999"] = binary_list(
        [dict_object([1], [2]), ascii_object(b"k"), lambda refs: b"\x33" + struct.pack(">d", 3.2e11)], 1, 1)
    seeds["integers at and below -2^63"] = (b'<?xml version="1.0"?><plist><dict><key>a</key>'
                                            b'<integer>-9223372036854775808</integer><key>b</key>'
                                            b'<integer>-9223372036854775809</integer></dict></plist>')
    for depth in (100, 600):
        seeds["closers in comments %d deep" % depth] = hidden_closers(depth, b"<!--</array>-->")
        seeds["closers in processing instructions %d deep" % depth] = hidden_closers(depth, b"<?c </array>?>")
        seeds["closers in cdata %d deep" % depth] = hidden_closers(
            depth, b"<string><![CDATA[</array>]]></string>")
    seeds["entities declared"] = (b'<?xml version="1.0"?><!DOCTYPE plist [<!ENTITY a "aaaaaaaaaa">'
                                  b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'
                                  b'<plist><dict><key>k</key><string>&b;&b;&b;</string></dict></plist>')
    # Control characters as earlier versions wrote them, beside the private-use ones they are read as.
    legacy = lambda key, text: (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n\t<key>'
                                + key + b'</key>\n\t<string>' + text + b'</string>\n</dict>\n</plist>\n')
    seeds["control characters as written before"] = legacy(b"G.a\x1b", b"x\x01y\x1f")
    seeds["control characters beside private use"] = legacy(b"a\xee\x80\x80\x02", b"\x01\xee\x80\x81\xee\x80\x80")
    seeds.update(huge_claims())
    seeds.update(shared_shapes())
    seeds.update(markup_shapes())
    for name, data in seeds.items():
        suffix = ".binary.plist" if data.startswith(b"bplist00") else ".xml.plist"
        with open(os.path.join(folder, "shape-" + name.replace(" ", "-").replace("^", "") + suffix), "wb") as out:
            out.write(data)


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
    write_shapes(folder)


if __name__ == "__main__":
    main()
