"""Shared colours and body parts for all figures."""
from lib import *

# skin tones: lit, shade, outline
SKIN = {
    "light": ("#f7d2ae", "#e0a886", "#5c3426"),
    "tan": ("#d9a273", "#b67d52", "#4e2c1a"),
    "deep": ("#9d6745", "#7a4a31", "#321a10"),
}
EYE = "#2a1a24"
MOUTH = "#6e2630"
MOUTH_IN = "#8e2f3a"
BLUSH = "#ef9a8a"
WHITE = "#ffffff"


def neck(doc, skin, w=2.6, h=5):
    lit, sh, ol = SKIN[skin]
    doc.shape(poly_d([(-w, -h), (w, -h), (w, 1), (-w, 1)]), sh, None, ol)


def face(doc, skin, mood="smile", eyes="open", look=0.0, rx=8, ry=9.6, cy=-11, blush=True):
    """Face (ellipse), ears, eyes, brows, nose and mouth, in head-local coords."""
    lit, sh, ol = SKIN[skin]
    doc.ell((-rx - 0.1, cy + 0.6), 1.9, 2.6, lit, ol)
    doc.ell((rx + 0.1, cy + 0.6), 1.9, 2.6, sh, ol)
    doc.shape(ellipse_d(0, cy, rx, ry), lit, sh, ol, off=(-1.9, -1.6))
    ex = 3.1
    ey = cy + 0.2
    if blush:
        doc.ell((-4.9 + look, cy + 3.6), 1.5, 0.9, BLUSH)
        doc.ell((4.9 + look, cy + 3.6), 1.5, 0.9, BLUSH)
    if eyes == "open":
        doc.ell((-ex + look, ey), 1.05, 1.45, EYE)
        doc.ell((ex + look, ey), 1.05, 1.45, EYE)
        doc.ell((-ex + look - 0.35, ey - 0.55), 0.38, 0.38, WHITE)
        doc.ell((ex + look - 0.35, ey - 0.55), 0.38, 0.38, WHITE)
    elif eyes == "happy":  # closed, curved up (laughing)
        for s in (-1, 1):
            x = s * ex + look
            doc.add('<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" stroke-width="1.2" stroke-linecap="round"/>'
                    % (f(x - 1.5), f(ey + 0.6), f(x), f(ey - 1.6), f(x + 1.5), f(ey + 0.6), EYE))
    elif eyes == "bored":  # half closed
        for s in (-1, 1):
            x = s * ex + look
            doc.ell((x, ey + 0.4), 1.05, 0.9, EYE)
            doc.add('<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="1" stroke-linecap="round"/>'
                    % (f(x - 1.5), f(ey - 0.4), f(x + 1.5), f(ey - 0.4), ol))
    # nose
    doc.add('<path d="M%s,%s q0.9,1.2 -0.3,1.6" fill="none" stroke="%s" stroke-width="0.9" stroke-linecap="round"/>'
            % (f(look + 0.6), f(cy + 2.2), sh if skin != "deep" else ol))
    my = cy + 5.6
    mx = look
    if mood == "smile":
        doc.add('<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>'
                % (f(mx - 2.6), f(my - 0.5), f(mx), f(my + 1.7), f(mx + 2.6), f(my - 0.5), MOUTH))
    elif mood == "grin":  # open laughing mouth
        doc.flat("M%s,%s Q%s,%s %s,%s Z" % (f(mx - 3.2), f(my - 1), f(mx), f(my + 4.2), f(mx + 3.2), f(my - 1)),
                 MOUTH_IN, MOUTH, sw=0.9)
        doc.flat("M%s,%s L%s,%s L%s,%s Z" % (f(mx - 2.4), f(my - 0.7), f(mx + 2.4), f(my - 0.7), f(mx), f(my + 0.4)), WHITE)
    elif mood == "flat":
        doc.add('<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>'
                % (f(mx - 2), f(my + 0.3), f(mx + 2), f(my + 0.6), MOUTH))
    elif mood == "oh":  # impatient little open mouth
        doc.ell((mx, my + 0.6), 1.3, 1.1, MOUTH_IN, MOUTH, sw=0.8)
    elif mood == "frown":
        doc.add('<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>'
                % (f(mx - 2.4), f(my + 1.2), f(mx), f(my - 0.6), f(mx + 2.4), f(my + 1.2), MOUTH))


def brows(doc, col, cy=-11, look=0.0, lift=0.0, tilt=0.0):
    for s in (-1, 1):
        x = s * 3.1 + look
        y = cy - 3.6 - lift
        doc.add('<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>'
                % (f(x - 1.5), f(y + s * tilt), f(x + 1.5), f(y - s * tilt), col))


def hand(doc, c, skin, r=2.5):
    lit, sh, ol = SKIN[skin]
    doc.circ(c, r, lit, sh, ol)


def arm(doc, sh_pt, el, hd, sleeve, skin, w_up=5.2, w_lo=4.2, sleeve_to=1.0, hand_r=2.4):
    """Upper arm in the sleeve colours; forearm in sleeve (sleeve_to=1) or skin (rolled sleeve)."""
    s_lit, s_sh, s_ol = sleeve
    k_lit, k_sh, k_ol = SKIN[skin]
    # forearm
    if sleeve_to >= 1.0:
        doc.limb([el, hd], w_lo, s_lit, s_sh, s_ol)
    else:
        doc.limb([el, hd], w_lo, k_lit, k_sh, k_ol)
    doc.limb([sh_pt, el], w_up, s_lit, s_sh, s_ol)
    if 0 < sleeve_to < 1.0:
        # rolled cuff at the elbow
        cx = el[0] + (hd[0] - el[0]) * 0.22
        cy = el[1] + (hd[1] - el[1]) * 0.22
        doc.limb([el, (cx, cy)], w_up + 0.6, s_lit, s_sh, s_ol, sw=1.1)
    hand(doc, hd, skin, hand_r)


def glass_beer(doc, c, scale=1.0, tilt=0):
    """A tall glass of amber beer with foam, centred at c (bottom centre)."""
    doc.open(Xf.tr(*c) * Xf.rot(tilt) * Xf.sc(scale))
    ol = "#3a2a20"
    doc.shape(poly_d([(-3, -11), (3, -11), (2.5, 0), (-2.5, 0)]), "#f3b233", "#d88a1c", ol, off=(-1, -0.6))
    doc.shape("M-3.4,-10.5 Q-3.6,-13.6 -1.2,-13.2 Q0,-14.8 1.5,-13.2 Q3.8,-13.6 3.4,-10.5 Z", "#fffaf0", "#e6dccd", ol, off=(-0.6, -0.6))
    doc.flat("M-1.8,-9 L-1.4,-2", "none")
    doc.add('<path d="M-1.6,-9 L-1.3,-2.5" stroke="#ffe7a0" stroke-width="0.9" stroke-linecap="round"/>')
    doc.close()


def bottle_green(doc, c, scale=1.0, tilt=0):
    """A green bottle (the game's drink), bottom centre at c."""
    doc.open(Xf.tr(*c) * Xf.rot(tilt) * Xf.sc(scale))
    ol = "#123a22"
    doc.shape("M-2.6,0 L-2.6,-7.5 Q-2.6,-9.5 -1.1,-10.5 L-1.1,-14 L1.1,-14 L1.1,-10.5 Q2.6,-9.5 2.6,-7.5 L2.6,0 Z",
              "#46b860", "#2c8242", ol, off=(-0.9, -0.5))
    doc.flat("M-1.5,-14.8 L1.5,-14.8 L1.5,-13.4 L-1.5,-13.4 Z", "#f2c038", "#5a4010", sw=0.8)
    doc.flat("M-2.6,-6.5 L2.6,-6.5 L2.6,-3.5 L-2.6,-3.5 Z", "#f4efe0")
    doc.add('<path d="M-1.5,-8.5 L-1.5,-1.2" stroke="#a8f0b4" stroke-width="0.8" stroke-linecap="round"/>')
    doc.close()


def cocktail(doc, c, scale=1.0, col=("#ff5fa8", "#d83a82")):
    """A cocktail glass (triangle bowl on a stem), bottom centre at c."""
    doc.open(Xf.tr(*c) * Xf.sc(scale))
    ol = "#3a2040"
    doc.add('<path d="M0,-1 L0,-7" stroke="%s" stroke-width="2.6" stroke-linecap="round"/>' % ol)
    doc.add('<path d="M0,-1 L0,-7" stroke="#e8f4ff" stroke-width="1"/>')
    doc.flat("M-3.2,0 L3.2,0", "none")
    doc.add('<path d="M-3.2,-0.2 L3.2,-0.2" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % ol)
    doc.shape("M-5.5,-13 L5.5,-13 L0,-6.5 Z", col[0], col[1], ol, off=(-1, -0.8))
    doc.flat("M-5.5,-13 L5.5,-13 L4.6,-12 L-4.6,-12 Z", "#ffd0e6")
    doc.circ((4.2, -13.6), 1.4, "#ffe04a", "#e0a020", "#5a4010", sw=0.8)
    doc.close()


def held(hand_pt, tilt, grip, scale=1.0):
    """Bottom centre for an object drawn upright from its bottom, so that the point 'grip' px
    above its bottom lies in the hand."""
    xf = Xf.rot(tilt) * Xf.sc(scale)
    dx, dy = xf.ap((0, -grip))
    return (hand_pt[0] - dx, hand_pt[1] - dy)
