import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
import sign
from sign import OUT

# ---- neon overlay: the sign with V dark. Top-left on screen (82, 0).
OX, OY = 82, 0
px, py, pw, ph = sign.dark_patch()
svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="172" height="115" viewBox="0 0 172 115">
<!-- The ZORVIK sign with its V gone dark. Drawn over the club picture with its top-left corner at
     (82, 0): only the patch around the V is painted, with the very shapes of the sign in
     02-club.svg, so every pixel outside the dark tube matches the picture underneath. -->
<defs><clipPath id="patch"><rect x="{px-OX}" y="{py-OY}" width="{pw}" height="{ph}"/></clipPath></defs>
<g clip-path="url(#patch)"><g transform="translate({-OX},{-OY})">
{sign.board(dark=sign.DARK_INDEX)}
</g></g>
</svg>
'''
open('assets/art/background/00-neon-sign-dark.svg', 'w').write(svg)

# ---- speakers overlay: cones pushed out and lit. Top-left on screen (198, 52).
SX, SY = 198, 52
CONES = [(214, 64, 4), (214, 79, 9), (214, 100, 9),
         (314, 63, 4), (314, 77, 8), (314, 94, 8),
         (378, 60, 5), (378, 83, 14), (378, 117, 14)]
o = []
for cx, cy, r in CONES:
    x, y = cx - SX, cy - SY
    o.append(f'<circle cx="{x}" cy="{y}" r="{r+2.2:.2f}" fill="none" stroke="#3fe0ff" stroke-opacity="0.45" stroke-width="1.4"/>')
    o.append(f'<circle cx="{x}" cy="{y}" r="{r+0.8:.2f}" fill="#4a4672" stroke="{OUT}" stroke-width="1"/>')
    o.append(f'<circle cx="{x}" cy="{y}" r="{r*0.8:.2f}" fill="#26223c"/>')
    o.append(f'<circle cx="{x}" cy="{y}" r="{r*0.8:.2f}" fill="none" stroke="#5ad8f0" stroke-width="0.8"/>')
    o.append(f'<circle cx="{x}" cy="{y}" r="{r*0.38:.2f}" fill="#7e7ab4"/>')
    o.append(f'<circle cx="{x - r*0.12:.2f}" cy="{y - r*0.12:.2f}" r="{r*0.16:.2f}" fill="#d8d6ff"/>')
# sound waves in the gaps beside the cabinets (clear of the DJ and of the tables)
def arcs(cx, cy, side, n, r0):
    s = []
    for i in range(n):
        r = r0 + i * 5
        sw = 1.6 - i * 0.3
        op = 0.9 - i * 0.25
        if side > 0:
            s.append(f'<path d="M{cx + r*0.5:.1f},{cy - r*0.87:.1f} A{r},{r} 0 0 1 {cx + r*0.5:.1f},{cy + r*0.87:.1f}" '
                     f'fill="none" stroke="#3fe0ff" stroke-opacity="{op:.2f}" stroke-width="{sw:.2f}" stroke-linecap="round"/>')
        else:
            s.append(f'<path d="M{cx - r*0.5:.1f},{cy - r*0.87:.1f} A{r},{r} 0 0 0 {cx - r*0.5:.1f},{cy + r*0.87:.1f}" '
                     f'fill="none" stroke="#ff4fc3" stroke-opacity="{op:.2f}" stroke-width="{sw:.2f}" stroke-linecap="round"/>')
    return s
o += arcs(314 - SX + 6, 77 - SY, +1, 3, 14)
o += arcs(378 - SX - 8, 79 - SY, -1, 2, 21)
svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="202" height="90" viewBox="0 0 202 90">\n'
       '<!-- Loudspeakers pumping: the cones of the three cabinets in 02-club.svg pushed out and lit,\n'
       '     with sound rings in the gaps. Top-left corner on screen at (198, 52). -->\n'
       + '\n'.join(o) + '\n</svg>\n')
open('assets/art/background/01-speakers-pumping.svg', 'w').write(svg)
