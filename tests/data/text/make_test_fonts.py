#!/usr/bin/env python3
"""Builds the two tiny TrueType fixtures of the text tests (needs python3-fonttools).

velq-test-a.ttf: family "VelqTestA" only (a caption face under a name the game does not ask for).
velq-test-b.ttf: family "VelqTestB", with the Japanese family name the game asks for its caption face.
Glyphs are plain shapes so a frame shows at once which font drew it.
"""
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPEM = 1000
ASC, DESC = 800, -200
CAPTION_JA = "しねきゃぷしょん"


def rect(pen, x0, y0, x1, y1, hole=False):
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]  # clockwise: filled
    if hole:
        pts.reverse()
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def poly(pen, pts):
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def shapes(variant):
    """name -> (advance, draw function)."""
    s = {}
    s[".notdef"] = (600, lambda p: (rect(p, 50, 0, 550, 700), rect(p, 120, 70, 480, 630, hole=True)))
    s["space"] = (300, lambda p: None)
    if variant == "a":
        s["A"] = (700, lambda p: poly(p, [(50, 0), (350, 700), (650, 0)]))
        s["B"] = (700, lambda p: (rect(p, 80, 0, 620, 330), rect(p, 80, 370, 620, 700)))
        s["C"] = (700, lambda p: poly(p, [(80, 0), (80, 700), (620, 700), (620, 560), (240, 560),
                                          (240, 140), (620, 140), (620, 0)]))
        s["hira_a"] = (1000, lambda p: poly(p, [(500, -100), (100, 350), (500, 800), (900, 350)]))
        s["hira_i"] = (1000, lambda p: (rect(p, 200, -100, 350, 800), rect(p, 650, -100, 800, 800)))
    else:
        s["A"] = (700, lambda p: poly(p, [(50, 700), (650, 700), (350, 0)]))
        s["B"] = (700, lambda p: (rect(p, 80, 0, 330, 700), rect(p, 370, 0, 620, 700)))
        s["C"] = (700, lambda p: (rect(p, 80, 0, 620, 700), rect(p, 200, 120, 500, 580, hole=True)))
        s["hira_a"] = (1000, lambda p: (rect(p, 100, -100, 900, 800), rect(p, 300, 100, 700, 600, hole=True)))
        s["hira_i"] = (1000, lambda p: poly(p, [(100, -100), (100, 800), (900, 350)]))
    return s


def build(variant, family, path, ja_family=None):
    glyphs = shapes(variant)
    order = list(glyphs.keys())
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", ord("A"): "A", ord("B"): "B", ord("C"): "C",
                          0x3042: "hira_a", 0x3044: "hira_i"})
    built = {}
    for name, (adv, draw) in glyphs.items():
        pen = TTGlyphPen(None)
        draw(pen)
        built[name] = pen.glyph()
    fb.setupGlyf(built)
    fb.setupHorizontalMetrics({n: (glyphs[n][0], 0) for n in order})
    fb.setupHorizontalHeader(ascent=ASC, descent=DESC)
    names = {"familyName": family, "styleName": "Regular", "uniqueFontIdentifier": family + "-Regular",
             "fullName": family + " Regular", "psName": family + "-Regular", "version": "Version 1.0"}
    fb.setupNameTable(names, mac=False)
    if ja_family:
        fb.font["name"].setName(ja_family, 1, 3, 1, 0x411)
    fb.setupOS2(sTypoAscender=ASC, sTypoDescender=DESC, usWinAscent=ASC, usWinDescent=-DESC)
    fb.setupPost()
    fb.font["head"].created = fb.font["head"].modified = 0  # same bytes on every run
    fb.save(path)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    build("a", "VelqTestA", os.path.join(here, "velq-test-a.ttf"))
    build("b", "VelqTestB", os.path.join(here, "velq-test-b.ttf"), ja_family=CAPTION_JA)
