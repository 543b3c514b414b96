"""Small helpers to write the figure SVGs (output is plain SVG 1.1)."""
import math

SW = 1.5  # outline width


def f(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(p):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in p)


class Xf:
    """2D affine transform (a b c d e f) as in SVG."""

    def __init__(self, a=1, b=0, c=0, d=1, e=0, f_=0):
        self.m = (a, b, c, d, e, f_)

    @staticmethod
    def tr(x, y):
        return Xf(1, 0, 0, 1, x, y)

    @staticmethod
    def rot(deg):
        r = math.radians(deg)
        return Xf(math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)

    @staticmethod
    def sc(sx, sy=None):
        return Xf(sx, 0, 0, sx if sy is None else sy, 0, 0)

    def __mul__(self, o):  # self applied after o
        a, b, c, d, e, f_ = self.m
        A, B, C, D, E, F = o.m
        return Xf(a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D,
                  a * E + c * F + e, b * E + d * F + f_)

    def ap(self, p):
        a, b, c, d, e, f_ = self.m
        x, y = p
        return (a * x + c * y + e, b * x + d * y + f_)

    def svg(self):
        return "matrix(%s)" % " ".join(f(v) for v in self.m)


class Doc:
    def __init__(self, w, h, title):
        self.w, self.h, self.title = w, h, title
        self.defs = []
        self.body = []
        self.n = 0
        self.stack = []

    def uid(self, p="c"):
        self.n += 1
        return "%s%d" % (p, self.n)

    def add(self, s):
        self.body.append(s)

    def open(self, xf=None, extra=""):
        t = ' transform="%s"' % xf.svg() if xf is not None else ""
        self.add("<g%s%s>" % (t, extra))

    def close(self):
        self.add("</g>")

    # --- shapes -----------------------------------------------------------
    def shape(self, d, lit, shade=None, ol=None, off=(-1.6, -1.4), sw=SW, hi=None, shade_d=None):
        """A closed shape: shaded rim at the lower right (light from the top left),
        optional explicit shade shape, optional highlight shape, outline on top."""
        if shade is None:
            self.add('<path d="%s" fill="%s"/>' % (d, lit))
        else:
            cid = self.uid()
            self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
            self.add('<g clip-path="url(#%s)">' % cid)
            if shade_d is None:
                self.add('<path d="%s" fill="%s"/>' % (d, shade))
                self.add('<path d="%s" fill="%s" transform="translate(%s,%s)"/>' % (d, lit, f(off[0]), f(off[1])))
            else:
                self.add('<path d="%s" fill="%s"/>' % (d, lit))
                self.add('<path d="%s" fill="%s"/>' % (shade_d, shade))
            if hi is not None:
                self.add('<path d="%s" fill="%s"/>' % (hi[0], hi[1]))
            self.add("</g>")
        if ol is not None:
            self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (d, ol, f(sw)))

    def flat(self, d, fill, ol=None, sw=SW):
        st = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (ol, f(sw)) if ol else ""
        self.add('<path d="%s" fill="%s"%s/>' % (d, fill, st))

    def line(self, p, col, w, cap="round"):
        self.add('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"/>'
                 % (pts(p), col, f(w), cap))

    def limb(self, p, w, lit, shade, ol, sw=SW):
        """A rounded limb along the points p: outline, shade, lit core shifted to the top left."""
        self.line(p, ol, w + 2 * sw * 0.9)
        self.line(p, shade, w)
        q = [(x - w * 0.16, y - w * 0.16) for x, y in p]
        self.line(q, lit, w * 0.55)

    def circ(self, c, r, lit, shade=None, ol=None, sw=SW):
        x, y = c
        d = "M%s,%s a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 %s,0 Z" % (f(x - r), f(y), f(r), f(r), f(2 * r), f(r), f(r), f(-2 * r))
        self.shape(d, lit, shade, ol, off=(-r * 0.3, -r * 0.3), sw=sw)

    def ell(self, c, rx, ry, fill, ol=None, sw=SW):
        st = ' stroke="%s" stroke-width="%s"' % (ol, f(sw)) if ol else ""
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s/>' % (f(c[0]), f(c[1]), f(rx), f(ry), fill, st))

    def write(self, path):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%d" height="%d" viewBox="0 0 %d %d">'
               % (self.w, self.h, self.w, self.h),
               "<title>%s</title>" % self.title]
        if self.defs:
            out.append("<defs>")
            out += self.defs
            out.append("</defs>")
        out += self.body
        out.append("</svg>")
        with open(path, "w") as fh:
            fh.write("\n".join(out) + "\n")


def ellipse_d(cx, cy, rx, ry):
    return "M%s,%s a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 %s,0 Z" % (f(cx - rx), f(cy), f(rx), f(ry), f(2 * rx), f(rx), f(ry), f(-2 * rx))


def poly_d(p, close=True):
    return "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in p) + (" Z" if close else "")


def xf_path(d_pts, xf):
    return [xf.ap(p) for p in d_pts]
