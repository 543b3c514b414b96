"""Four dancers, 3 frames each (dance-a, dance-b, standing). 102x122, centre (51,61).
The HUD covers the bottom ~15 px; the dancer's bubble sits at the top right."""
import sys
from common import *
from guests import G, torso, leg, garm, hd, mp

W, H = 102, 122


class Pose:
    def __init__(self, hip, lean, tilt, look, mood, eyes, la, ra, ll, rl, **kw):
        self.hip, self.lean, self.tilt, self.look, self.mood, self.eyes = hip, lean, tilt, look, mood, eyes
        self.la, self.ra, self.ll, self.rl = la, ra, ll, rl  # (elbow, hand), (knee, foot)
        self.kw = kw


def figure(doc, st, p):
    g = G(1, W)
    L = st["length"]
    txf = Xf.tr(*p.hip) * Xf.rot(p.lean)
    hl = txf.ap((-st["hipw"], 0.5))
    hr = txf.ap((st["hipw"], 0.5))
    sl = txf.ap((-st["shoulder"] + 1.2, -L + 2.6))
    sr = txf.ap((st["shoulder"] - 1.2, -L + 2.6))
    nb = txf.ap((0, -L - 0.5))
    back = st.get("back")
    if back:
        back(doc, p, nb)
    # legs
    for hip_pt, (kn, ft) in ((hl, p.ll), (hr, p.rl)):
        st["leg"](doc, g, [hip_pt, kn, ft])
    if st.get("hips"):
        st["hips"](doc, txf, p)
    # arms behind the body when they cross it are drawn after; default: arms after torso
    front_arms = p.kw.get("front_arms", True)
    if not front_arms:
        for s_pt, (el, hd_pt) in ((sl, p.la), (sr, p.ra)):
            st["arm"](doc, g, s_pt, el, hd_pt)
    torso(doc, g, p.hip, p.lean, st["top"], shoulder=st["shoulder"], waist=st["waist"], length=L, extra=st.get("top_extra"))
    if st.get("over_top"):
        st["over_top"](doc, txf, p)
    hd(doc, g, nb, p.tilt, st["skin"], st["hair_back"](p), st["hair_front"](p), p.mood, p.eyes, p.look,
       st.get("brow"), brow_lift=p.kw.get("brow_lift", 0), brow_tilt=p.kw.get("brow_tilt", 0), extra=st.get("head_extra"))
    if front_arms:
        for s_pt, (el, hd_pt) in ((sl, p.la), (sr, p.ra)):
            st["arm"](doc, g, s_pt, el, hd_pt)
    if p.kw.get("after"):
        p.kw["after"](doc)


def write(doc, name):
    doc.write(sys.argv[1] + "/" + name)


def frames(idx0, who, st, poses):
    roles = ("dance-a", "dance-b", "standing")
    for i, (role, p) in enumerate(zip(roles, poses)):
        d = Doc(W, H, "%s %s" % (who.replace("dancer", "dancer "), role))
        figure(d, st, p)
        write(d, "%02d-%s-%s.svg" % (idx0 + i, who, role))


# ------------------------------------------------------------------ dancer 1: afro, gold top, magenta flares
D1_TOP = ("#ffd03c", "#e09e1c", "#4a3008")
D1_PANTS = ("#ea3c92", "#b0246a", "#3e0822")
D1_SHOE = ("#ffd03c", "#e09e1c", "#4a3008")
D1_HAIR = ("#4a3024", "#2c1a12", "#0e0604")


def d1_leg(doc, g, pts):
    pl, ps, po = D1_PANTS
    doc.limb(pts, 7.6, pl, ps, po)
    (kx, ky), (fx, fy) = pts[1], pts[2]
    # flare at the ankle
    dx, dy = fx - kx, fy - ky
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    a = (fx - ux * 7 + px * 4, fy - uy * 7 + py * 4)
    b = (fx - ux * 7 - px * 4, fy - uy * 7 - py * 4)
    c = (fx - px * 6.4, fy - py * 6.4)
    e = (fx + px * 6.4, fy + py * 6.4)
    sl, ss, so = D1_SHOE
    doc.shape(ellipse_d(fx, fy + 1.4, 4.4, 2.4), sl, ss, so, off=(-0.8, -0.8))
    doc.shape(poly_d([a, b, c, e]), pl, ps, po, off=(-1, -0.8))


def d1_arm(doc, g, s, e, h):
    k = SKIN["deep"]
    arm(doc, s, e, h, k, "deep", w_up=4.8, w_lo=4.2, sleeve_to=1.0)
    # gold bangle
    bx, by = e[0] + (h[0] - e[0]) * 0.7, e[1] + (h[1] - e[1]) * 0.7
    doc.ell((bx, by), 2.2, 2.2, "none", "#ffd03c", sw=1.2)


def d1_hair_back(p):
    # a round, bumpy afro behind the head
    cx, cy, r, n = 0, -15.5, 15, 13
    pts_ = []
    for i in range(n):
        a0 = math.radians(90 + 360.0 * i / n)
        a1 = math.radians(90 + 360.0 * (i + 0.5) / n)
        a2 = math.radians(90 + 360.0 * (i + 1) / n)
        pts_.append(((cx + r * math.cos(a0), cy + r * math.sin(a0) * 0.96),
                     (cx + (r + 3.2) * math.cos(a1), cy + (r + 3.2) * math.sin(a1) * 0.96),
                     (cx + r * math.cos(a2), cy + r * math.sin(a2) * 0.96)))
    d = "M%s,%s " % (f(pts_[0][0][0]), f(pts_[0][0][1]))
    d += " ".join("Q%s,%s %s,%s" % (f(c[0]), f(c[1]), f(e[0]), f(e[1])) for _, c, e in pts_) + " Z"
    return [(d, D1_HAIR)]


def d1_hair_front(p):
    return [("M-8.4,-12 C-8.8,-18.6 -4,-20.6 0,-20.6 C4,-20.6 8.8,-18.6 8.4,-12 C6.4,-15.5 3,-16.4 0,-16.4 C-3,-16.4 -6.4,-15.5 -8.4,-12 Z", D1_HAIR)]


def d1_head_extra(doc, m):
    for s in (-1, 1):
        doc.ell((s * 8.8, -6), 1.8, 2.2, "none", "#ffd03c", sw=1.1)


def d1_top_extra(doc, m, L):
    # crop top: bare midriff below the top, sparkles
    k = SKIN["deep"]
    doc.flat("M-8.6,-1 L8.6,-1 L8.4,-9 Q0,-7 -8.4,-9 Z", k[0], None)
    doc.add('<path d="M-8.4,-9 Q0,-7 8.4,-9" fill="none" stroke="%s" stroke-width="1.2"/>' % D1_TOP[2])
    doc.add('<path d="M-8.6,-1 L8.6,-1" stroke="%s" stroke-width="1"/>' % k[2])
    for x, y in ((-4, -18), (3, -22), (5, -14), (-2, -12.5)):
        doc.ell((x, y), 0.8, 0.8, "#fff6c0")


def d1_hips(doc, txf, p):
    pl, ps, po = D1_PANTS
    doc.open(txf)
    doc.shape("M-9.2,-2 L9.2,-2 L10,5 L-10,5 Z", pl, ps, po, off=(-1, -1))
    doc.add('<path d="M-9.2,-1 L9.2,-1" stroke="#ffd03c" stroke-width="1.2"/>')
    doc.close()


ST1 = dict(length=30, shoulder=9.6, waist=8, hipw=4.6, top=D1_TOP, skin="deep", leg=d1_leg, arm=d1_arm,
           hair_back=d1_hair_back, hair_front=d1_hair_front, head_extra=d1_head_extra, top_extra=d1_top_extra,
           hips=d1_hips, brow="#1a0c06")

P1 = [
    Pose((47, 73), -8, -10, -0.6, "grin", "happy", ((31, 38), (25, 23)), ((61, 36), (65, 21)),
         ((38, 94), (32, 114)), ((56, 93), (61, 115))),
    Pose((42, 73), 9, 10, 1.2, "grin", "open", ((26, 60), (35, 71)), ((62, 42), (72, 29)),
         ((38, 95), (36, 116)), ((51, 92), (47, 110))),
    Pose((45, 73), 4, 6, -1.4, "flat", "bored", ((34, 60), (34, 76)), ((58, 58), (57, 74)),
         ((41, 95), (40, 116)), ((50, 95), (52, 116)), brow_tilt=-0.3),
]

# ------------------------------------------------------------------ dancer 2: tall slim, sunglasses, cyan shirt
D2_SHIRT = ("#40d4ea", "#2a9cb8", "#0c3440")
D2_TROUS = ("#f0f0f8", "#c4c4da", "#3a3a50")
D2_SHOE = ("#e03040", "#a82030", "#3a0810")
D2_HAIR = ("#2a2230", "#18121e", "#06040a")


def d2_leg(doc, g, pts):
    leg(doc, g, pts, D2_TROUS, D2_SHOE, w=7)


def d2_arm(doc, g, s, e, h):
    arm(doc, s, e, h, D2_SHIRT, "tan", w_up=5.4, w_lo=4.2, sleeve_to=0.45)


def d2_hair_back(p):
    return None


def d2_hair_front(p):
    return [("M-8.6,-10 C-10,-20 -6,-25.6 1,-26.2 C6,-26.6 10,-23 9.4,-18.4 C9.8,-15 9.2,-12 8.6,-10 "
             "C7.6,-13 6,-15.6 2,-16 C-2,-16 -6,-14.6 -8.6,-10 Z", D2_HAIR)]


def d2_head_extra(doc, m):
    doc.add('<path d="M-5.6,-19.6 C-4,-23.4 0,-24.6 3.6,-24" fill="none" stroke="#5e5270" stroke-width="1.3" stroke-linecap="round"/>')
    # sunglasses
    doc.flat("M-6.6,-12.6 L-0.8,-12.6 L-1.2,-9.2 Q-4,-8 -6.2,-9.6 Z", "#1c1a2a", "#06040a", sw=1)
    doc.flat("M0.8,-12.6 L6.6,-12.6 L6.2,-9.6 Q4,-8 1.2,-9.2 Z", "#1c1a2a", "#06040a", sw=1)
    doc.add('<path d="M-5.4,-11.6 L-3.6,-11.6 M2,-11.6 L3.8,-11.6" stroke="#7ff0ff" stroke-width="0.9"/>')
    doc.add('<path d="M-0.8,-12.2 L0.8,-12.2" stroke="#06040a" stroke-width="1"/>')


def d2_top_extra(doc, m, L):
    sl, ss, so = D2_SHIRT
    doc.flat("M-4.6,%s L0,%s L4.6,%s L1.8,%s L0,%s L-1.8,%s Z" % (f(-L - 0.8), f(-L + 6), f(-L - 0.8), f(-L - 1.5), f(-L + 2), f(-L - 1.5)),
             SKIN["tan"][1], so, sw=1)
    for x, y in ((-5, -22), (4, -16), (-3, -9), (5, -6)):
        doc.ell((x, y), 1.2, 1.2, "#fff27a")  # a pattern of little yellow dots


def d2_hips(doc, txf, p):
    tl, ts, to = D2_TROUS
    doc.open(txf)
    doc.shape("M-8,-2 L8,-2 L9,5 L-9,5 Z", tl, ts, to, off=(-1, -1))
    doc.add('<path d="M-8,-0.5 L8,-0.5" stroke="#3a3a50" stroke-width="1.3"/>')
    doc.close()


ST2 = dict(length=32, shoulder=9.4, waist=7.2, hipw=4.2, top=D2_SHIRT, skin="tan", leg=d2_leg, arm=d2_arm,
           hair_back=d2_hair_back, hair_front=d2_hair_front, head_extra=d2_head_extra, top_extra=d2_top_extra,
           hips=d2_hips, brow=None)

P2 = [
    Pose((45, 72), -3, -8, 0.5, "grin", "open", ((30, 52), (29, 37)), ((60, 50), (74, 49)),
         ((36, 93), (35, 116)), ((54, 93), (57, 116))),
    Pose((46, 72), 7, 10, -0.5, "smile", "open", ((32, 50), (18, 50)), ((61, 52), (62, 37)),
         ((42, 94), (41, 116)), ((57, 86), (58, 104))),
    Pose((45, 72), -2, 3, -1.5, "flat", "open", ((34, 59), (38, 73)), ((56, 59), (52, 73)),
         ((41, 95), (40, 116)), ((49, 95), (51, 116))),
]

# ------------------------------------------------------------------ dancer 3: blonde ponytail, lime dress, white boots
D3_DRESS = ("#a8e44c", "#78b42e", "#23400a")
D3_BOOT = ("#f4f4fa", "#c8c8dc", "#3a3a4e")
D3_HAIR = ("#ffd864", "#e0aa30", "#5a3c08")


def d3_leg(doc, g, pts):
    k = SKIN["light"]
    doc.limb(pts, 5.6, k[0], k[1], k[2])
    (kx, ky), (fx, fy) = pts[1], pts[2]
    bx, by = kx + (fx - kx) * 0.38, ky + (fy - ky) * 0.38
    bl, bs, bo = D3_BOOT
    doc.limb([(bx, by), (fx, fy)], 6.4, bl, bs, bo)
    doc.shape(ellipse_d(fx + 1.2, fy + 1.5, 4.2, 2.3), bl, bs, bo, off=(-0.8, -0.8))


def d3_arm(doc, g, s, e, h):
    k = SKIN["light"]
    arm(doc, s, e, h, (k[0], k[1], k[2]), "light", w_up=4.4, w_lo=4, sleeve_to=1.0)


def d3_hair_back(p):
    sw = p.kw.get("tail", 0)  # ponytail swing angle: <0 flies left, >0 right
    import math as _m
    a = _m.radians(sw)
    # ponytail from the back of the head
    bx, by = 6.2, -19.2
    # direction of the tail: down-right when still, swung by the angle
    ang = a + _m.radians(35)
    ux, uy = _m.sin(ang), _m.cos(ang)
    px, py = -uy, ux
    tx, ty = bx + 19 * ux, by + 19 * uy
    c1x, c1y = bx + 8 * ux + 5 * px, by + 8 * uy + 5 * py
    c2x, c2y = bx + 11 * ux - 3.5 * px, by + 11 * uy - 3.5 * py
    d = "M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (f(bx + 3 * px), f(by + 3 * py), f(c1x), f(c1y), f(tx), f(ty),
                                                 f(c2x), f(c2y), f(bx - 3 * px), f(by - 3 * py))
    return [(d, D3_HAIR)]


def d3_hair_front(p):
    return [("M-8.6,-9 C-9.8,-18 -5,-22 0.5,-22 C6,-22 9.8,-18 8.6,-9 C8,-13 6.2,-15.6 3,-16.4 C0,-14 -4.6,-13.4 -7.4,-13.6 C-8.2,-12 -8.4,-10.6 -8.6,-9 Z", D3_HAIR)]


def d3_head_extra(doc, m):
    doc.add('<path d="M-6.4,-15.6 C-5.6,-18.8 -3,-20.4 0,-20.6" fill="none" stroke="#fff2b0" stroke-width="1.2" stroke-linecap="round"/>')
    doc.ell((6.2, -19.2), 1.7, 1.7, "#ff5fa8", "#4a1034", sw=0.9)  # hair tie


def d3_top_extra(doc, m, L):
    doc.add('<path d="M-8,%s L8,%s" stroke="%s" stroke-width="1.4"/>' % (f(-L * 0.4), f(-L * 0.4), D3_DRESS[2]))
    k = SKIN["light"]
    doc.flat("M-4,%s Q0,%s 4,%s Q0,%s -4,%s Z" % (f(-L - 1), f(-L - 2), f(-L - 1), f(-L + 4), f(-L - 1)), k[0], k[2], sw=1)


def d3_hips(doc, txf, p):
    dl, ds, do = D3_DRESS
    doc.open(txf)
    doc.shape("M-8.4,-4 L8.4,-4 L13,13 Q0,15.5 -13,13 Z", dl, ds, do, shade_d="M4,-6 L16,-6 L16,17 L6,17 Z",
              hi=("M-7.2,-2 L-5.6,-2 L-9.6,11.5 L-11.2,11.5 Z", "#d4fa86"))
    doc.close()


ST3 = dict(length=29, shoulder=8.8, waist=7, hipw=4.2, top=D3_DRESS, skin="light", leg=d3_leg, arm=d3_arm,
           hair_back=d3_hair_back, hair_front=d3_hair_front, head_extra=d3_head_extra, top_extra=d3_top_extra,
           hips=d3_hips, brow="#a07a30")

P3 = [
    Pose((44, 68), -4, -12, -0.8, "grin", "happy", ((31, 37), (37, 21)), ((58, 37), (52, 21)),
         ((34, 86), (29, 104)), ((55, 86), (61, 104)), tail=100, brow_lift=1),
    Pose((47, 76), 12, 12, 1.5, "grin", "open", ((31, 62), (20, 71)), ((42, 66), (27, 77)),
         ((39, 97), (34, 117)), ((56, 96), (60, 117)), tail=80),
    Pose((45, 73), -3, -6, 1.6, "frown", "bored", ((31, 60), (52, 54)), ((58, 60), (37, 54)),
         ((42, 95), (44, 116)), ((50, 95), (52, 116)), tail=-5, brow_tilt=-0.4),
]

# ------------------------------------------------------------------ dancer 4: stocky, backwards cap, ginger beard, purple track jacket
D4_JACKET = ("#8456e6", "#5c36b8", "#1c0e44")
D4_JEANS = ("#3a4a72", "#283456", "#0e1424")
D4_SHOE = ("#f4f4fa", "#c8c8dc", "#3a3a4e")
D4_CAP = ("#ff8c2c", "#d4621a", "#4a1c04")
D4_BEARD = ("#a4542a", "#7a381a", "#2e1006")


def d4_leg(doc, g, pts):
    leg(doc, g, pts, D4_JEANS, D4_SHOE, w=8)


def d4_arm(doc, g, s, e, h):
    jl, js, jo = D4_JACKET
    arm(doc, s, e, h, D4_JACKET, "light", w_up=6.2, w_lo=5.4, sleeve_to=1.0, hand_r=2.8)
    doc.line([s, e, h], "#ffffff", 1.0)  # white stripe down the sleeve
    hand(doc, h, "light", 2.8)


def d4_hair_back(p):
    return None


def d4_hair_front(p):
    return [("M-9,-14.6 C-9.6,-22.6 -4,-25.4 0.5,-25.4 C5,-25.4 9.6,-22.6 9,-14.6 Z", D4_CAP),
            ("M-9.4,-15.6 L9.4,-15.6 L9.4,-13.2 L-9.4,-13.2 Z", D4_CAP),
            ("M5.6,-16 C8,-18.4 12.6,-18 13.6,-14.8 C10.6,-13.8 7.4,-14 5.6,-16 Z", D4_CAP),
            ("M-8.4,-9.6 C-9.4,-3 -5,1.6 0,1.6 C5,1.6 9.4,-3 8.4,-9.6 C7.6,-5.6 5.4,-1.4 3.6,-1.4 C2,-0.6 -2,-0.6 -3.6,-1.4 "
             "C-5.4,-1.4 -7.6,-5.6 -8.4,-9.6 Z", D4_BEARD),
            ("M-4.2,-5.6 C-3,-7.4 -1,-7.2 0,-6.4 C1,-7.2 3,-7.4 4.2,-5.6 C2.6,-6 1,-5.4 0,-5.6 C-1,-5.4 -2.6,-6 -4.2,-5.6 Z", D4_BEARD)]


def d4_head_extra(doc, m):
    doc.ell((-3.4, -17.2), 1.2, 0.7, "#ffc890")  # sheen on the cap


def d4_top_extra(doc, m, L):
    jl, js, jo = D4_JACKET
    doc.add('<path d="M0.5,%s L1,-1" stroke="%s" stroke-width="1.2"/>' % (f(-L + 2), jo))
    doc.add('<path d="M-1.4,%s L-1,-1 M2.4,%s L3,-1" stroke="#ffffff" stroke-width="0.9"/>' % (f(-L + 4), f(-L + 4)))
    doc.flat("M-5,%s L0,%s L5,%s L3,%s L-3,%s Z" % (f(-L - 1), f(-L + 3), f(-L - 1), f(-L - 2.4), f(-L - 2.4)), "#ffffff", jo, sw=1)
    doc.flat("M-10,-3.4 L10,-3.4 L10,0 L-10,0 Z", js, jo, sw=1.1)


def d4_hips(doc, txf, p):
    tl, ts, to = D4_JEANS
    doc.open(txf)
    doc.shape("M-10,-2 L10,-2 L10.6,5 L-10.6,5 Z", tl, ts, to, off=(-1, -1))
    doc.close()


ST4 = dict(length=28, shoulder=11.6, waist=10.4, hipw=5.2, top=D4_JACKET, skin="light", leg=d4_leg, arm=d4_arm,
           hair_back=d4_hair_back, hair_front=d4_hair_front, head_extra=d4_head_extra, top_extra=d4_top_extra,
           hips=d4_hips, brow="#a84818")

P4 = [
    Pose((45, 76), 0, 8, 0.3, "grin", "happy", ((28, 46), (31, 31)), ((62, 46), (59, 31)),
         ((37, 97), (34, 117)), ((54, 97), (57, 117)), brow_lift=1),
    Pose((44, 75), -9, -9, -1, "grin", "open", ((27, 66), (19, 78)), ((61, 44), (71, 32)),
         ((34, 96), (27, 116)), ((52, 96), (55, 117)), brow_lift=0.6),
    Pose((45, 75), 2, 5, -1.6, "flat", "bored", ((26, 62), (35, 72)), ((64, 62), (55, 72)),
         ((40, 97), (39, 117)), ((51, 97), (52, 117)), brow_tilt=-0.3),
]

if __name__ == "__main__":
    frames(0, "dancer1", ST1, P1)
    frames(3, "dancer2", ST2, P2)
    frames(6, "dancer3", ST3, P3)
    frames(9, "dancer4", ST4, P4)
