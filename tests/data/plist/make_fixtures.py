#!/usr/bin/env python3
"""Property lists made by Python's plistlib, for the settings format's round-trip test.

Run once from this folder (python3 make_fixtures.py); the files it makes are committed. Each
is a flat dictionary of settings keys ("GROUP.name") holding random values of every type the
reader takes, nested lists and dictionaries among them, in XML and binary form. Values are
those that survive a save unchanged: texts without a leading "@" (QSettings' escape) and
without control characters, integers of the signed 64-bit range, dates to the second.
"""
import datetime
import plistlib
import random

LETTERS = "abcXYZ019 _-&<>\"'\t\n\u00e9\u9810\u30d7\U0001F600"


def text(rng):
    s = "".join(rng.choice(LETTERS) for _ in range(rng.randint(0, 24)))
    return s.lstrip("@")


def key(rng):
    return "".join(rng.choice("abcdefgh_0123") for _ in range(rng.randint(1, 10)))


def scalar(rng):
    kind = rng.randint(0, 7)
    if kind == 0:
        return rng.random() < 0.5
    if kind == 1:
        return rng.choice([0, -1, 1, 2**31 - 1, -2**31, 2**31, -2**63, 2**63 - 1, rng.randint(-2**63, 2**63 - 1)])
    if kind == 2:
        return rng.choice([0.0, -0.0, 0.5, -20.25, 1e300, -1e-300, float("inf"), float("-inf"), rng.uniform(-1e9, 1e9)])
    if kind == 3:
        return text(rng)
    if kind == 4:
        return bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 40)))
    if kind == 5:
        return datetime.datetime(rng.randint(1, 9999), rng.randint(1, 12), rng.randint(1, 28),
                                 rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
    return text(rng)


def value(rng, depth):
    kind = rng.randint(0, 9)
    if depth < 4 and kind == 8:
        return [value(rng, depth + 1) for _ in range(rng.randint(1, 5))]
    if depth < 4 and kind == 9:
        return {key(rng): value(rng, depth + 1) for _ in range(rng.randint(0, 5))}
    return scalar(rng)


def settings(seed):
    rng = random.Random(seed)
    out = {}
    for _ in range(rng.randint(20, 120)):
        out[rng.choice(["GENERAL", "PROFILES", "KEYRING", "App Info"]) + "." + key(rng)] = value(rng, 1)
    return out


for seed in range(4):
    lists = settings(seed)
    for name, fmt in (("xml", plistlib.FMT_XML), ("binary", plistlib.FMT_BINARY)):
        with open("plistlib-%d-%s.plist" % (seed, name), "wb") as f:
            plistlib.dump(lists, f, fmt=fmt, sort_keys=True)

# The extremes every save must keep.
extremes = {
    "X.year1": datetime.datetime(1, 1, 1, 0, 0, 0),
    "X.year9999": datetime.datetime(9999, 12, 31, 23, 59, 59),
    "X.year1900": datetime.datetime(1900, 1, 1),
    "X.year2100": datetime.datetime(2100, 1, 1),
    "X.int64min": -2**63,
    "X.int64max": 2**63 - 1,
    "X.negativeZero": -0.0,
}
for name, fmt in (("xml", plistlib.FMT_XML), ("binary", plistlib.FMT_BINARY)):
    with open("plistlib-extremes-%s.plist" % name, "wb") as f:
        plistlib.dump(extremes, f, fmt=fmt, sort_keys=True)
