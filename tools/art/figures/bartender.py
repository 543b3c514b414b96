"""The bartender: 8 frames. Same outfit in all: white shirt with rolled sleeves, crimson vest,
gold bow tie, teal apron, dark trousers, brown quiff."""
import sys
from common import *

SHIRT = ("#f6f3ec", "#c6bedb", "#37304f")
VEST = ("#d23646", "#9c2436", "#4a1020")
APRON = ("#2fb9a8", "#1f887c", "#0c3a36")
TROUSER = ("#433b5c", "#2e2845", "#15121f")
SHOE = ("#2e2638", "#1a1524", "#0c0a12")
HAIR = ("#64402a", "#472a18", "#24140a")
BOW = ("#ffd23c", "#d9a21c", "#5a4010")
CRATE = ("#e0492f", "#a93322", "#4a140c")
PHONES = ("#3a3450", "#262138", "#100d1a")
PHONE_RING = "#3ce0ff"
TRAY = ("#d8dce8", "#a7aec2", "#34384a")
SKIN_B = "light"


def head(doc, xf, mood="smile", eyes="open", look=0.0, phones=False):
    doc.open(xf)
    neck(doc, SKIN_B)
    face(doc, SKIN_B, mood=mood, eyes=eyes, look=look)
    # hair: short sides, swept quiff to the left
    hl, hs, ho = HAIR
    d = ("M-8.6,-10.5 C-9.8,-17 -7,-21.6 -1.5,-22.4 C-4.5,-24.8 2.5,-25.6 5.6,-22.6 "
         "C9.2,-20.6 9.6,-15 8.6,-10.5 L7.6,-10.8 C7.4,-13.2 6.8,-14.6 5.6,-15.4 "
         "C2.6,-15.9 -1.5,-17.6 -3.6,-16.2 C-5.6,-15.6 -6.9,-14 -7.4,-10.8 Z")
    doc.shape(d, hl, hs, ho, off=(-1.3, -1.3),
              hi=("M-5.6,-19.2 C-4.4,-21.4 -1,-22.4 1.6,-22.2 C-0.8,-21.2 -3.4,-20.4 -5.6,-19.2 Z", "#8a5c3c"))
    brows(doc, ho, look=look, lift=0.6 if mood == "grin" else 0.0)
    if phones:
        pl, ps, po = PHONES
        doc.add('<path d="M-9.4,-11 C-10.4,-24.5 10.4,-24.5 9.4,-11" fill="none" stroke="%s" stroke-width="3.4"/>' % po)
        doc.add('<path d="M-9.4,-11 C-10.4,-24.5 10.4,-24.5 9.4,-11" fill="none" stroke="%s" stroke-width="1.6"/>' % pl)
        for s in (-1, 1):
            doc.shape(ellipse_d(s * 9.4, -10, 2.8, 4), pl, ps, po, off=(-0.8, -0.8))
            doc.ell((s * 9.4 + 0.2 * s, -10), 1.3, 2.4, PHONE_RING)
    doc.close()


def torso(doc, xf, apron_len=22, apron_xf=None):
    """Shirt, vest, bow tie (local origin at the hip centre, shoulders at y -24)."""
    doc.open(xf)
    sl, ss, so = SHIRT
    vl, vs, vo = VEST
    body = "M-11,-23 Q-12.6,-12 -9.4,0 L9.4,0 Q12.6,-12 11,-23 Q0,-26.4 -11,-23 Z"
    doc.shape(body, sl, ss, so)
    vest = "M-11,-23 Q-12.6,-12 -9.4,0 L9.4,0 Q12.6,-12 11,-23 L5,-24.6 L0,-11 L-5,-24.6 Z"
    doc.shape(vest, vl, vs, vo, shade_d="M4.5,-26 L14,-26 L14,2 L3.2,2 Q7.2,-12 4.5,-26 Z",
              hi=("M-9.6,-21.6 Q-10.6,-14 -8.6,-6 L-7.4,-6 Q-8.8,-14 -8,-21.6 Z", "#ec6a72"))
    # collar points
    doc.flat("M-4.6,-24.4 L-0.8,-21.4 L-3.4,-19.6 Z", sl, so, sw=1.0)
    doc.flat("M4.6,-24.4 L0.8,-21.4 L3.4,-19.6 Z", sl, so, sw=1.0)
    # bow tie
    bl, bs, bo = BOW
    doc.flat("M0,-22.4 L-4,-24.6 L-4,-20 Z", bl, bo, sw=1.0)
    doc.flat("M0,-22.4 L4,-24.6 L4,-20 Z", bs, bo, sw=1.0)
    doc.ell((0, -22.4), 1.2, 1.2, bl, bo, sw=0.8)
    # buttons
    doc.ell((0.3, -8), 0.8, 0.8, "#ffd23c")
    doc.ell((0.6, -4), 0.8, 0.8, "#ffd23c")
    doc.close()
    apron(doc, apron_xf if apron_xf is not None else xf, apron_len)


def apron(doc, xf, length):
    al, as_, ao = APRON
    doc.open(xf)
    d = "M-10,-3 L10,-3 L%s,%s Q0,%s %s,%s Z" % (f(11.6), f(length), f(length + 1.2), f(-11.6), f(length))
    doc.shape(d, al, as_, ao, shade_d="M5.5,-4 L14,-4 L14,%s L6.5,%s Z" % (f(length + 3), f(length + 3)),
              hi=("M-8.4,-1 L-7,-1 L-8.2,%s L-9.8,%s Z" % (f(length - 3), f(length - 3)), "#6fe0cf"))
    doc.flat("M-10.2,-4.4 L10.2,-4.4 L10.2,-1.2 L-10.2,-1.2 Z", as_, ao, sw=1.2)
    doc.add('<path d="M-4.5,%s L4.5,%s" stroke="%s" stroke-width="1" stroke-linecap="round"/>' % (f(length * 0.35), f(length * 0.35), ao))
    doc.add('<path d="M0,%s L0,%s" stroke="%s" stroke-width="1" stroke-linecap="round"/>' % (f(length * 0.35), f(length * 0.62), ao))
    doc.close()


def legs(doc, left, right):
    tl, ts, to = TROUSER
    for p in (left, right):
        doc.limb(p, 6.6, tl, ts, to)
    shl, shs, sho = SHOE
    for p, dx in ((left, -1.2), (right, 1.2)):
        x, y = p[-1]
        doc.shape(ellipse_d(x + dx, y + 1.6, 4, 2.3), shl, shs, sho, off=(-0.8, -0.8))


def arm_b(doc, s, e, h, rolled=True):
    arm(doc, s, e, h, SHIRT, SKIN_B, sleeve_to=0.5 if rolled else 1.0)


def crate(doc, xf, full=True):
    """The drinks crate, local coords of its own 21x23 frame."""
    doc.open(xf)
    cl, cs, co = CRATE
    if full:
        # bottles behind the front face: back row darker, front row lit
        for x, y, lit in ((5.5, 3.2, False), (10.5, 2.6, False), (15.5, 3.2, False),
                          (3.6, 5.2, True), (8.3, 4.6, True), (12.8, 4.6, True), (17.4, 5.2, True)):
            g = ("#3e9c56", "#2a7040") if lit else ("#2f7c45", "#1f5a32")
            d = "M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(x - 1.2), f(y + 9), f(x - 1.2), f(y + 1), f(x + 1.2), f(y + 1), f(x + 1.2), f(y + 9))
            doc.shape(d, g[0], g[1], "#0f3320", off=(-0.7, 0), sw=1.0)
            doc.flat("M%s,%s L%s,%s L%s,%s L%s,%s Z" % (f(x - 1.5), f(y + 1.4), f(x - 1.5), f(y - 0.2), f(x + 1.5), f(y - 0.2), f(x + 1.5), f(y + 1.4)),
                     "#f2c038" if lit else "#c89a28", "#4a3410", sw=0.8)
    # back rim (inside of the crate)
    doc.flat("M2.2,9.4 L18.8,9.4 L18,8 L3,8 Z", cs, co, sw=1.0)
    front = "M1.2,9.6 L19.8,9.6 L19,21.6 L2,21.6 Z"
    doc.shape(front, cl, cs, co, shade_d="M14.5,8 L22,8 L22,23 L15,23 Z",
              hi=("M2.6,10.8 L18.2,10.8 L18.1,11.8 L2.7,11.8 Z", "#ff8a62"))
    # handle slot and ribs
    doc.flat("M7,11.4 L14,11.4 Q14.6,13.4 14,14.2 L7,14.2 Q6.4,13.4 7,11.4 Z", "#5a1a10")
    for x in (5, 10.5, 16):
        doc.add('<path d="M%s,15.6 L%s,20.4" stroke="%s" stroke-width="1.2" stroke-linecap="round"/>' % (f(x), f(x), cs))
    doc.add('<path d="M2.8,17.8 L18.2,17.8" stroke="%s" stroke-width="0.9"/>' % co)
    doc.close()


def tray(doc, c, items=True):
    tl, ts, to = TRAY
    x, y = c
    if items:
        bottle_green(doc, (x - 4, y - 0.4), 0.8)
        bottle_green(doc, (x + 1.5, y - 0.8), 0.8)
        glass_beer(doc, (x + 5.5, y + 0.2), 0.55)
    doc.shape(ellipse_d(x, y, 9, 2.4), tl, ts, to, off=(-1, -0.8))


def write(doc, name):
    doc.write(sys.argv[1] + "/" + name)


# ---------------------------------------------------------------- frames
def f00():
    d = Doc(21, 23, "drinks crate")
    crate(d, Xf())
    write(d, "00-crate.svg")


def booth(name, title, left_hand, right_hand, tilt, mood, eyes="open"):
    d = Doc(56, 41, title)
    hip = (28, 51)
    txf = Xf.tr(*hip)
    sl = txf.ap((-10.4, -22.6))
    sr = txf.ap((10.4, -22.6))
    # he stands behind the console: the body ends at the back edge of the deck top
    cid = d.uid("cut")
    d.defs.append('<clipPath id="%s"><rect x="0" y="0" width="56" height="30.6"/></clipPath>' % cid)
    d.open(extra=' clip-path="url(#%s)"' % cid)
    torso(d, txf, apron_len=4)
    d.close()
    hxf = Xf.tr(28, 27) * Xf.rot(tilt)
    head(d, hxf, mood=mood, eyes=eyes, look=0.4 * (1 if tilt < 0 else -1), phones=True)
    for s, (e, h) in ((sl, left_hand), (sr, right_hand)):
        arm_b(d, s, e, h)
    write(d, name)


def f01():
    # left hand spinning the record back, right hand pressing the headphone to the ear
    booth("01-playing-a.svg", "bartender playing records (a)", ((8.5, 31.5), (11, 35)), ((45, 30), (38, 19.5)), 7, "grin", "happy")


def f02():
    # right hand on the other deck, left fist pumping up
    booth("02-playing-b.svg", "bartender playing records (b)", ((10, 20), (10.5, 7.5)), ((47.5, 31.5), (45, 35)), -7, "grin", "happy")


def f03():
    booth("03-at-turntables.svg", "bartender at the turntables", ((9.5, 31.5), (13, 35)), ((46.5, 31.5), (43, 35)), 0, "smile")


def f04():
    d = Doc(60, 82, "bartender at the bar with the crate")
    hip = (29, 51)
    txf = Xf.tr(*hip)
    legs(d, [(25.6, 51), (25.2, 64), (24.6, 76.5)], [(32.4, 51), (33, 64), (34, 76.5)])
    torso(d, txf, apron_len=20)
    head(d, Xf.tr(29, 28), mood="smile", look=0.5)
    sl = txf.ap((-10.4, -22.6))
    sr = txf.ap((10.4, -22.6))
    arm_b(d, sl, (12.5, 38), (18.4, 47))  # fist on the hip
    # crate carried at the side by its handle
    arm_b(d, sr, (42.5, 39), (44.5, 49.5))
    crate(d, Xf.tr(35.5, 37.5) * Xf.sc(0.92))
    hand(d, (44.4, 50), SKIN_B)
    write(d, "04-with-crate.svg")


def f05():
    d = Doc(60, 82, "bartender bending to fill the crate")
    hip = (20, 48)
    lean = 50
    txf = Xf.tr(*hip) * Xf.rot(lean)
    legs(d, [(17.5, 48), (21.5, 62.5), (15.5, 77.5)], [(22.5, 48.5), (29, 62), (25.5, 77.5)])
    # apron hangs from the waist, less tilted than the body
    axf = Xf.tr(*txf.ap((0, -2))) * Xf.rot(6) * Xf.tr(0, 2)
    apron(d, axf, 18)
    sl = txf.ap((-10.4, -22.6))
    sr = txf.ap((10.4, -22.6))
    # far arm: hand on the knee
    arm_b(d, sl, (30, 50), (29, 59.5))
    torso(d, txf, apron_len=0, apron_xf=Xf.tr(-100, -100))
    nb = txf.ap((0, -25))
    head(d, Xf.tr(*nb) * Xf.rot(lean - 32), mood="smile", look=1.2)
    crate(d, Xf.tr(37, 58))
    # near arm: pushing a bottle into the crate
    bottle_green(d, (46.5, 66), 1.0, tilt=8)
    arm_b(d, sr, (44, 46), (46, 58))
    write(d, "05-filling-crate.svg")


def f06():
    d = Doc(45, 53, "bartender at a table with the tray")
    hip = (22, 53)
    txf = Xf.tr(*hip)
    torso(d, txf, apron_len=6)
    head(d, Xf.tr(22, 30), mood="smile", look=-0.3)
    sl = txf.ap((-10.4, -22.6))
    sr = txf.ap((10.4, -22.6))
    arm_b(d, sr, (36.5, 40), (31, 48))  # resting by the apron
    arm_b(d, sl, (5.5, 37), (8.5, 27.5))  # tray hand up
    tray(d, (8.5, 26))
    write(d, "06-at-table.svg")


def f07():
    d = Doc(45, 53, "bartender handing over a drink")
    hip = (20, 53)
    txf = Xf.tr(*hip) * Xf.rot(8)
    torso(d, txf, apron_len=6)
    nb = txf.ap((0, -24))
    head(d, Xf.tr(*nb) * Xf.rot(12), mood="grin", eyes="open", look=1.2)
    sl = txf.ap((-10.4, -22.6))
    sr = txf.ap((10.4, -22.6))
    arm_b(d, sl, (4.5, 38), (7.5, 29))
    tray(d, (7.5, 27.5), items=True)
    # the serving arm reaches out and down towards the guest
    bottle_green(d, held((39.6, 43.6), 18, 9), 1.0, tilt=18)
    arm_b(d, sr, (34.5, 36), (39.6, 43.6))
    write(d, "07-handing-drink.svg")


for fn in (f00, f01, f02, f03, f04, f05, f06, f07):
    fn()
