"""Four seated guests, 2 frames each (waiting, cheering). 84x120, seat centred at (42,60).
Guests 1 and 3 sit at the left end of the table, turned right; guests 2 and 4 at the right end."""
import re
import sys
from common import *

W, H = 84, 120
CHAIR = ("#8a5634", "#643a20", "#2a160a")
CHAIR_SEAT = ("#c23a5a", "#8e2842", "#3a0c1a")


def mp(d, m):
    """Mirror an absolute path (M L C Q Z only) around x=0 when m = -1."""
    if m == 1:
        return d
    out = []
    for cmd, args in re.findall(r"([MLCQZ])([^MLCQZ]*)", d):
        nums = [float(v) for v in re.findall(r"-?\d*\.?\d+", args)]
        for i in range(0, len(nums), 2):
            nums[i] = -nums[i]
        out.append(cmd + " ".join("%s,%s" % (f(nums[i]), f(nums[i + 1])) for i in range(0, len(nums), 2)))
    return " ".join(out)


class G:
    def __init__(self, m, w=W):
        self.m = m
        self.w = w

    def X(self, x):
        return x if self.m == 1 else self.w - x

    def P(self, p):
        return (self.X(p[0]), p[1])

    def Ps(self, ps):
        return [self.P(p) for p in ps]


def chair(doc, g):
    cl, cs, co = CHAIR
    # back legs / back rest post (behind the sitter)
    doc.limb(g.Ps([(7, 44), (6.5, 76), (7, 110)]), 3.2, cl, cs, co)
    doc.limb(g.Ps([(11.5, 47), (11.5, 75)]), 2.4, cs, cs, co)
    doc.shape(poly_d(g.Ps([(4.5, 45), (13.5, 47.5), (13.5, 56), (4.5, 54)])), cl, cs, co, off=(-1, -1))
    doc.limb(g.Ps([(31.5, 78), (32.5, 111)]), 3.0, cl, cs, co)
    doc.limb(g.Ps([(25, 77), (25, 106)]), 2.6, cs, cs, co)
    doc.limb(g.Ps([(9, 100), (31.5, 101)]), 1.8, cs, cs, co)
    # seat with cushion
    sl, ss, so = CHAIR_SEAT
    doc.shape(poly_d(g.Ps([(3.5, 73), (34.5, 74), (35, 79.5), (4, 79)])), cl, cs, co, off=(-1, -1.2))
    doc.shape(poly_d(g.Ps([(5, 70.5), (33, 71.5), (33.5, 75), (5.5, 74.5)])), sl, ss, so, off=(-1, -0.8))


def torso(doc, g, hip, lean, top, shoulder=9.6, waist=8.2, length=28, collar=None, extra=None):
    """Generic torso (local: hip centre at 0, shoulders at -length); top = (lit, shade, outline)."""
    m = g.m
    xf = Xf.tr(*g.P(hip)) * Xf.rot(lean * m)
    L = length
    body = mp("M%s,%s Q%s,%s %s,0 L%s,0 Q%s,%s %s,%s Q0,%s %s,%s Z" % (
        f(-shoulder), f(-L + 1.5), f(-shoulder - 1.6), f(-L * 0.45), f(-waist), f(waist), f(shoulder + 1.6), f(-L * 0.45),
        f(shoulder), f(-L + 1.5), f(-L - 2), f(-shoulder), f(-L + 1.5)), m)
    doc.open(xf)
    tl, ts, to = top
    shade = mp("M%s,%s L%s,%s L%s,3 L%s,3 Z" % (f(shoulder * 0.45), f(-L - 4), f(shoulder + 4), f(-L - 4), f(shoulder + 4), f(waist * 0.55)), m) \
        if m == 1 else "M%s,%s L%s,%s L%s,3 L%s,3 Z" % (f(shoulder * 0.5), f(-L - 4), f(shoulder + 4), f(-L - 4), f(shoulder + 4), f(waist * 0.5))
    doc.shape(body, tl, ts, to, shade_d=shade)
    if extra:
        extra(doc, m, L)
    doc.close()
    return xf


def leg(doc, g, pts, trous, shoe, w=6.8):
    tl, ts, to = trous
    P = g.Ps(pts)
    doc.limb(P, w, tl, ts, to)
    sl, ss, so = shoe
    x, y = P[-1]
    doc.shape(ellipse_d(x + 1.6 * g.m, y + 1.4, 4.2, 2.4), sl, ss, so, off=(-0.8, -0.8))


def garm(doc, g, s, e, h, sleeve, skin, hand_r=2.5, rolled=1.0):
    arm(doc, g.P(s), g.P(e), g.P(h), sleeve, skin, w_up=5.4, w_lo=4.6, sleeve_to=rolled, hand_r=hand_r)


def hd(doc, g, neck_pt, tilt, skin, hair_back, hair_front, mood, eyes, look, brow_col, brow_lift=0.0, brow_tilt=0.0, extra=None):
    m = g.m
    xf = Xf.tr(*neck_pt) * Xf.rot(tilt * m)  # neck_pt is global
    doc.open(xf)
    if hair_back:
        for d, col in hair_back:
            doc.shape(mp(d, m), col[0], col[1], col[2], off=(-1.4, -1.2))
    neck(doc, skin)
    face(doc, skin, mood=mood, eyes=eyes, look=look * m)
    for d, col in hair_front:
        doc.shape(mp(d, m), col[0], col[1], col[2], off=(-1.3, -1.3))
    if brow_col:
        brows(doc, brow_col, look=look * m, lift=brow_lift, tilt=brow_tilt * m)
    if extra:
        extra(doc, m)
    doc.close()


def write(doc, name):
    doc.write(sys.argv[1] + "/" + name)


# ------------------------------------------------------------------ guest 1
# older gentleman: bald crown, grey fringe and big moustache, tweed brown jacket, blue shirt
G1_JACKET = ("#a0703e", "#7a522a", "#2e1c0c")
G1_SHIRT = ("#7fb6ea", "#5a8cc4", "#1c3050")
G1_TROUS = ("#4a4a5c", "#34344a", "#15151f")
G1_SHOE = ("#5a3418", "#3e220e", "#1a0e06")
G1_HAIR = ("#d8d8e2", "#a9a9bc", "#45455a")


def g1_hair_front():
    return [("M-8.6,-9.5 C-9.6,-12 -9.2,-15.5 -7.6,-17 C-7,-14.5 -7.2,-12 -6.8,-9.5 Z", G1_HAIR),
            ("M8.6,-9.5 C9.6,-12 9.2,-15.5 7.6,-17 C7,-14.5 7.2,-12 6.8,-9.5 Z", G1_HAIR)]


def g1_tash(doc, m):
    hl, hs, ho = G1_HAIR
    d = "M%s,-6.8 C%s,-8.4 %s,-8.6 %s,-7.4 C%s,-8.6 %s,-8.4 %s,-6.8 C%s,-5 %s,-5.8 %s,-6.6 C%s,-5.8 %s,-5 %s,-6.8 Z"
    x0 = 0.8 * m
    doc.shape(d % (f(x0 - 5), f(x0 - 3.5), f(x0 - 1), f(x0), f(x0 + 1), f(x0 + 3.5), f(x0 + 5), f(x0 + 4), f(x0 + 1.5), f(x0),
                   f(x0 - 1.5), f(x0 - 4), f(x0 - 5)), hl, hs, ho, off=(-0.8, -0.8), sw=1.1)


def g1_jacket_extra(doc, m, L):
    sl, ss, so = G1_SHIRT
    doc.shape(mp("M-3.6,%s L0,%s L3.6,%s L0,%s Z" % (f(-L - 1), f(-L - 1.6), f(-L - 1), f(-L + 11)), m), sl, ss, so, off=(-0.6, -0.6), sw=1.1)
    doc.add('<path d="%s" fill="none" stroke="%s" stroke-width="1.1" stroke-linejoin="round"/>' % (
        mp("M-4.2,%s L-1.2,%s L-4,%s M4.2,%s L1.2,%s L4,%s" % (f(-L - 0.6), f(-L + 8), f(-L + 16), f(-L - 0.6), f(-L + 8), f(-L + 16)), m), G1_JACKET[2]))
    doc.ell((1.6 * m, -L + 19), 0.9, 0.9, G1_JACKET[2])


def guest1(cheer):
    g = G(1)
    d = Doc(W, H, "guest 1 " + ("cheering" if cheer else "waiting"))
    chair(d, g)
    leg(d, g, [(14, 72), (28, 77), (29, 105)], G1_TROUS, G1_SHOE)
    leg(d, g, [(21, 72), (35, 75), (37, 103)], G1_TROUS, G1_SHOE)
    hip = (18, 71)
    lean = 2 if not cheer else -6
    jx = G1_JACKET
    if not cheer:
        garm(d, g, (10, 45), (7, 57), (14, 63), jx, "light")  # hand on the knee
    else:
        garm(d, g, (10, 45), (3.2, 37), (5.2, 24.5), jx, "light")  # second fist up
    txf = torso(d, g, hip, lean, jx, extra=g1_jacket_extra)
    nb = txf.ap((0, -28.5))
    if not cheer:
        hd(d, g, (nb[0], nb[1]), 6, "light", None, g1_hair_front(), "oh", "open", 1.4, G1_HAIR[2], brow_tilt=-0.6,
           extra=g1_tash)
        # elbow on the table top, fingers drumming next to the glasses
        garm(d, g, (26, 45), (33, 52), (29.5, 41.5), jx, "light")
    else:
        hd(d, g, (nb[0], nb[1]), -8, "light", None, g1_hair_front(), "grin", "happy", 0.8, G1_HAIR[2], brow_lift=0.8,
           extra=g1_tash)
        glass_beer(d, held((34, 18), 14, 5, 1.35), 1.35, tilt=14)
        garm(d, g, (25, 44), (33, 33), (34, 18), jx, "light")
    write(d, "%02d-guest1-%s.svg" % (1 if cheer else 0, "cheering" if cheer else "waiting"))


# ------------------------------------------------------------------ guest 2
# woman with a red bob and fringe, emerald top, tan skin, cocktail
G2_TOP = ("#2fbf74", "#1e8e54", "#0c3a22")
G2_SKIRT = ("#2c2a48", "#1e1c36", "#0c0b18")
G2_SHOE = ("#e03c5a", "#a82a42", "#3e0c18")
G2_HAIR = ("#e2582c", "#b03c1a", "#4a1408")


def g2_hair_back():
    return [("M-10,-4 C-11.8,-12 -10.5,-21.5 0,-22.4 C10.5,-21.5 11.8,-12 10,-4 C7,-2.8 -7,-2.8 -10,-4 Z", G2_HAIR)]


def g2_hair_front():
    return [("M-8.6,-9.5 C-9.4,-17.5 -5.5,-20.6 0,-20.6 C5.5,-20.6 9.4,-17.5 8.6,-11.5 C5,-12.6 0,-13.4 -4,-16 C-5.4,-13.5 -6.6,-11 -8.6,-9.5 Z", G2_HAIR)]


def g2_extra(doc, m):
    # earrings
    doc.ell((-8.6, -6.6), 1.1, 1.1, "#ffd23c", "#5a4010", sw=0.7)
    doc.ell((8.6, -6.6), 1.1, 1.1, "#ffd23c", "#5a4010", sw=0.7)


def g2_top_extra(doc, m, L):
    # boat neckline showing the collar bones
    k = SKIN["tan"]
    doc.shape(mp("M-5.5,%s Q0,%s 5.5,%s Q0,%s -5.5,%s Z" % (f(-L - 0.8), f(-L - 2.2), f(-L - 0.8), f(-L + 4.4), f(-L - 0.8)), m),
              k[0], k[1], k[2], off=(-0.6, -0.6), sw=1.1)
    doc.add('<path d="%s" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % (mp("M-7,%s L7,%s" % (f(-L * 0.42), f(-L * 0.42)), m), G2_TOP[1]))


def guest2(cheer):
    g = G(-1)
    d = Doc(W, H, "guest 2 " + ("cheering" if cheer else "waiting"))
    chair(d, g)
    # crossed legs
    leg(d, g, [(14, 72), (29, 76), (31, 104)], SKIN["tan"], G2_SHOE, w=5.6)
    leg(d, g, [(21, 72), (34, 73), (40, 96)], SKIN["tan"], G2_SHOE, w=5.6)
    hip = (18, 71)
    lean = 4 if not cheer else -4
    if not cheer:
        garm(d, g, (10, 45), (9, 57), (16, 64), G2_TOP, "tan", rolled=0.3)
    else:
        garm(d, g, (10, 45), (3.2, 37), (5.2, 24.5), G2_TOP, "tan", rolled=0.3)
    txf = torso(d, g, hip, lean, G2_TOP, shoulder=8.8, waist=7, extra=g2_top_extra)
    # short skirt over the hips
    # short skirt draped over the hips and thighs
    d.shape(mp("M9.4,64 L26.6,64 Q31,68 36.5,71.5 Q36,77.5 30,77.6 L8,77 Q6,70 9.4,64 Z", 1) if g.m == 1 else
            poly_d(g.Ps([(9.4, 64), (26.6, 64), (36.5, 71.5), (30, 77.6), (8, 77), (7, 70)])),
            G2_SKIRT[0], G2_SKIRT[1], G2_SKIRT[2], off=(-1, -1))
    nb = txf.ap((0, -28.5))
    if not cheer:
        # chin propped on the hand, looking bored towards the bar
        garm(d, g, (26, 45), (31.5, 52), (27, 39.5), G2_TOP, "tan", rolled=0.3)
        hd(d, g, (nb[0] + 1.2 * g.m, nb[1] - 1), 12, "tan", g2_hair_back(), g2_hair_front(), "flat", "bored", 1.2, None,
           extra=g2_extra)
        hand(d, g.P((26.5, 39.5)), "tan")
    else:
        hd(d, g, (nb[0], nb[1]), -6, "tan", g2_hair_back(), g2_hair_front(), "grin", "happy", 0.6, None, extra=g2_extra)
        cocktail(d, held(g.P((32.5, 20)), 0, 2), 1.0)
        garm(d, g, (26, 44), (34, 34), (32.5, 20), G2_TOP, "tan", rolled=0.3)
    write(d, "%02d-guest2-%s.svg" % (3 if cheer else 2, "cheering" if cheer else "waiting"))


# ------------------------------------------------------------------ guest 3
# young man: blue beanie, yellow hoodie, deep skin, short beard
G3_HOOD = ("#ffc93a", "#e09a1c", "#4a3008")
G3_JEANS = ("#3d6cb8", "#2a4e8c", "#0f1e3c")
G3_SHOE = ("#f2f2f6", "#c4c4d4", "#3a3a4a")
G3_BEANIE = ("#3a7ee0", "#2858a8", "#0e2048")


def g3_hair_front():
    return [("M-9,-14 C-9.6,-21.6 -5,-25.4 0,-25.4 C5,-25.4 9.6,-21.6 9,-14 Z", G3_BEANIE),
            ("M-9.6,-16.4 L9.6,-16.4 L9.8,-13.2 L-9.8,-13.2 Z", G3_BEANIE)]


def g3_extra(doc, m):
    # beanie pompom and a short beard line
    doc.circ((0, -26.2), 2.6, "#f2f2f6", "#c4c4d4", "#3a3a4a", sw=1.1)
    doc.add('<path d="M-7.4,-7 Q-6.6,-1.4 0,-1.2 Q6.6,-1.4 7.4,-7" fill="none" stroke="#1a0c06" stroke-width="1.6" stroke-linecap="round"/>')


def g3_hood_extra(doc, m, L):
    hl, hs, ho = G3_HOOD
    # hood folded behind the neck and drawstrings
    doc.shape(mp("M-8,%s Q0,%s 8,%s Q0,%s -8,%s Z" % (f(-L - 0.5), f(-L - 6), f(-L - 0.5), f(-L + 4.5), f(-L - 0.5)), m), hs, hs, ho, off=(-0.5, -0.5), sw=1.1)
    doc.add('<path d="%s" stroke="#f4f0e6" stroke-width="1" stroke-linecap="round"/>' % mp("M-2,%s L-2.4,%s M2,%s L2.4,%s" % (
        f(-L + 3), f(-L + 10), f(-L + 3), f(-L + 10)), m))
    doc.add('<path d="%s" fill="none" stroke="%s" stroke-width="1.1"/>' % (mp("M-5,%s L5,%s L5.4,%s L-5.4,%s Z" % (
        f(-L + 15), f(-L + 15), f(-L + 21), f(-L + 21)), m), ho))


def guest3(cheer):
    g = G(1)
    d = Doc(W, H, "guest 3 " + ("cheering" if cheer else "waiting"))
    chair(d, g)
    # legs spread, feet apart
    leg(d, g, [(14, 72), (24, 80), (20, 106)], G3_JEANS, G3_SHOE, w=7.2)
    leg(d, g, [(22, 72), (37, 78), (40, 104)], G3_JEANS, G3_SHOE, w=7.2)
    hip = (18, 71)
    lean = -2 if not cheer else -10
    if not cheer:
        txf = torso(d, g, hip, lean, G3_HOOD, shoulder=10.6, waist=9.4, extra=g3_hood_extra)
        nb = txf.ap((0, -28.5))
        hd(d, g, nb, 4, "deep", None, g3_hair_front(), "frown", "open", 1.6, "#1a0c06", brow_tilt=0.9, extra=g3_extra)
        # arms crossed over the chest, impatient
        garm(d, g, (9, 46), (10, 58), (27, 52), G3_HOOD, "deep")
        garm(d, g, (27, 46), (30, 58), (11, 53), G3_HOOD, "deep")
    else:
        garm(d, g, (9, 46), (3.2, 37), (5.2, 24.5), G3_HOOD, "deep")
        txf = torso(d, g, hip, lean, G3_HOOD, shoulder=10.6, waist=9.4, extra=g3_hood_extra)
        nb = txf.ap((0, -28.5))
        hd(d, g, nb, -10, "deep", None, g3_hair_front(), "grin", "happy", 0.4, "#1a0c06", brow_lift=1, extra=g3_extra)
        bottle_green(d, held((32, 21), 24, 5.5, 1.25), 1.25, tilt=24)
        garm(d, g, (24, 46), (35, 38), (32, 21), G3_HOOD, "deep")
    write(d, "%02d-guest3-%s.svg" % (5 if cheer else 4, "cheering" if cheer else "waiting"))


# ------------------------------------------------------------------ guest 4
# woman: black hair in a top bun, round glasses, pink blouse, light skin, glass of wine
G4_TOP = ("#ff8fc8", "#df5fa2", "#4a1034")
G4_TROUS = ("#f4eee2", "#cfc6b8", "#46403a")
G4_SHOE = ("#2a2236", "#1a1524", "#0c0a12")
G4_HAIR = ("#2c2238", "#1c1428", "#0a0610")


def g4_hair_front():
    return [("M-8.8,-9 C-9.6,-18 -5,-21.6 0,-21.6 C5,-21.6 9.6,-18 8.8,-9 C8,-13.5 5,-16.4 1,-16.8 C-2,-14.8 -6,-13.6 -8.8,-9 Z", G4_HAIR)]


def g4_hair_back():
    return [("M-4.8,-25 C-5,-30.6 5,-30.6 4.8,-25 C4.6,-21.5 -4.6,-21.5 -4.8,-25 Z", G4_HAIR)]


def g4_extra(doc, m):
    # round glasses
    for s in (-1, 1):
        doc.ell((s * 3.3 + 0.9 * m, -10.6), 2.6, 2.4, "none", "#3a2a4a", sw=1.0)
    doc.add('<path d="M%s,-10.8 L%s,-10.8" stroke="#3a2a4a" stroke-width="1"/>' % (f(0.9 * m - 0.7), f(0.9 * m + 0.7)))
    doc.ell((0, -20.6), 3.4, 1.2, "#ff5fa8", "#4a1034", sw=0.8)  # hair band


def g4_top_extra(doc, m, L):
    tl, ts, to = G4_TOP
    # ruffled collar and buttons
    doc.shape(mp("M-6,%s Q-3,%s 0,%s Q3,%s 6,%s Q3,%s 0,%s Q-3,%s -6,%s Z" % (
        f(-L - 1), f(-L + 3), f(-L + 1.5), f(-L + 3), f(-L - 1), f(-L + 0.6), f(-L - 1), f(-L + 0.6), f(-L - 1)), m), "#fff0f8", "#f0c8dc", to, off=(-0.6, -0.6), sw=1)
    for y in (8, 14, 20):
        doc.ell((0.8 * m, -L + y), 0.8, 0.8, "#fff0f8")


def guest4(cheer):
    g = G(-1)
    d = Doc(W, H, "guest 4 " + ("cheering" if cheer else "waiting"))
    chair(d, g)
    leg(d, g, [(14, 72), (27, 78), (27, 106)], G4_TROUS, G4_SHOE, w=6.6)
    leg(d, g, [(21, 72), (34, 76), (34, 104)], G4_TROUS, G4_SHOE, w=6.6)
    hip = (18, 71)
    lean = 0 if not cheer else -8
    if not cheer:
        garm(d, g, (10, 45), (8, 57), (17, 62), G4_TOP, "light", rolled=0.4)
    else:
        garm(d, g, (10, 45), (3.2, 37), (5.2, 24.5), G4_TOP, "light", rolled=0.4)
    txf = torso(d, g, hip, lean, G4_TOP, shoulder=8.8, waist=7.2, extra=g4_top_extra)
    nb = txf.ap((0, -28.5))
    if not cheer:
        hd(d, g, nb, 2, "light", g4_hair_back(), g4_hair_front(), "oh", "open", 1.6, G4_HAIR[2], brow_lift=0.8,
           brow_tilt=-0.5, extra=g4_extra)
        # hand raised to call the bartender, one finger up
        garm(d, g, (26, 45), (36, 46), (36, 33), G4_TOP, "light", rolled=0.4)
        k = SKIN["light"]
        d.limb([g.P((36, 32)), g.P((36.4, 27.6))], 1.6, k[0], k[1], k[2], sw=1.0)
        hand(d, g.P((36, 33)), "light")
    else:
        hd(d, g, nb, -8, "light", g4_hair_back(), g4_hair_front(), "grin", "happy", 0.6, G4_HAIR[2], brow_lift=1.2,
           extra=g4_extra)
        cocktail(d, held(g.P((30, 19)), 0, 2), 1.0, col=("#ffe04a", "#e0a020"))
        garm(d, g, (25, 44), (32, 32), (30, 19), G4_TOP, "light", rolled=0.4)
    write(d, "%02d-guest4-%s.svg" % (7 if cheer else 6, "cheering" if cheer else "waiting"))


if __name__ == "__main__":
    for fn in (guest1, guest2, guest3, guest4):
        fn(False)
        fn(True)
