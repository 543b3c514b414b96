import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
import sign
from sign import OUT

W, H = 400, 300
o = []
def add(s): o.append(s)

# ---------------------------------------------------------------- wall
add('<!-- back wall: indigo acoustic panels, darker aubergine wainscot -->')
add(f'<rect width="400" height="300" fill="#1e1538"/>')
add(f'<rect x="0" y="0" width="400" height="124" fill="#2a1f50"/>')
for i, x in enumerate(range(0, 400, 25)):
    tone = '#2e2357' if i % 2 == 0 else '#271c4a'
    add(f'<rect x="{x}" y="3" width="25" height="95" fill="{tone}"/>')
    add(f'<rect x="{x}" y="3" width="1" height="95" fill="#1f163d"/>')
# the neon tints the wall around the sign: two soft steps
add('<ellipse cx="168" cy="27" rx="108" ry="44" fill="#ff4fc3" fill-opacity="0.06"/>')
add('<ellipse cx="168" cy="27" rx="90" ry="34" fill="#ff4fc3" fill-opacity="0.07"/>')
# ceiling edge
add('<rect x="0" y="0" width="400" height="3" fill="#120a22"/>')
# wainscot
add('<rect x="0" y="98" width="400" height="26" fill="#33183f"/>')
add('<rect x="0" y="98" width="400" height="2" fill="#4a2556"/>')
for x in range(12, 400, 40):
    add(f'<rect x="{x}" y="103" width="30" height="17" rx="1" fill="#2c1437" stroke="#3d1d49" stroke-width="1"/>')

# ---------------------------------------------------------------- floor
add('<!-- floor: dark boards between wall and dance floor -->')
add('<rect x="0" y="124" width="400" height="84" fill="#2e1b3a"/>')
ys = [124, 128, 133, 139, 146, 154, 163, 173, 184, 196, 208]
for i in range(len(ys) - 1):
    tone = '#331e40' if i % 2 == 0 else '#2b1937'
    add(f'<rect x="0" y="{ys[i]}" width="400" height="{ys[i+1]-ys[i]}" fill="{tone}"/>')
    add(f'<rect x="0" y="{ys[i]}" width="400" height="1" fill="#241430"/>')
add('<rect x="0" y="124" width="400" height="1.5" fill="#1a0f28"/>')

# ---------------------------------------------------------------- back bar (shelves)
add('<!-- back bar: shelves of bottles behind the counter, lit amber from below -->')
add(f'<rect x="2" y="52" width="196" height="48" fill="#1d1430" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="4" y="54" width="192" height="44" fill="#261a3a"/>')
# mirror streaks
for x in (20, 70, 120, 170):
    add(f'<path d="M{x},54 l12,0 l-18,44 l-12,0 Z" fill="#2e2348"/>')
shelf_y = (75, 97)
bottle_cols = ['#80502a', '#2c5e42', '#5c3468', '#2f5a6a', '#7e3a2e', '#8a6c38']
import random
rnd = random.Random(7)
for sy in shelf_y:
    x = 6
    k = 0
    while x < 190:
        bw = rnd.choice((5, 6, 6, 7))
        bh = rnd.choice((12, 14, 15, 17))
        col = bottle_cols[(k * 5 + sy) % len(bottle_cols)]
        top = sy - bh
        neck = bw // 2
        add(f'<g><rect x="{x}" y="{top+5}" width="{bw}" height="{bh-5}" rx="1" fill="{col}" stroke="{OUT}" stroke-width="1"/>'
            f'<rect x="{x + (bw-neck)/2}" y="{top}" width="{neck}" height="6" fill="{col}" stroke="{OUT}" stroke-width="1"/>'
            f'<rect x="{x+1}" y="{top+6}" width="1" height="{bh-8}" fill="#ffffff" fill-opacity="0.2"/></g>')
        x += bw + rnd.choice((2, 3, 4))
        k += 1
    # shelf plank with warm strip light
    add(f'<rect x="3" y="{sy}" width="194" height="3" fill="#7a4426" stroke="{OUT}" stroke-width="1"/>')
    add(f'<rect x="4" y="{sy}" width="192" height="1" fill="#c98a4a"/>')
    add(f'<rect x="4" y="{sy-14}" width="192" height="14" fill="#ffb347" fill-opacity="0.07"/>')

# "BAR" neon in warm amber above the shelves, left of the big sign
add('<!-- small amber neon: BAR -->')
bar_d = ('M1.5,1.5 V18.5 H7.5 C10.5,18.5 11.5,16.5 11.5,14 C11.5,11.5 10,10 7,10 H1.5 M1.5,1.5 H7 C9.5,1.5 10.5,3 10.5,5.5 C10.5,8 9,10 7,10 '
         'M15,18.5 L20.5,1.5 L26,18.5 M17,12.5 H24 '
         'M30,18.5 V1.5 H36 C39,1.5 40.5,3.5 40.5,6 C40.5,8.5 39,10.5 36,10.5 H30 M35.5,10.5 L40.5,18.5')
add('<ellipse cx="46" cy="27" rx="34" ry="18" fill="#ffb347" fill-opacity="0.08"/>')
add(f'<g transform="translate(25.5,17.5)" fill="none" stroke-linecap="round" stroke-linejoin="round">'
    f'<path d="{bar_d}" stroke="#6a3a2a" stroke-width="6"/>'
    f'<path d="{bar_d}" stroke="#ffb347" stroke-width="2.6"/>'
    f'<path d="{bar_d}" stroke="#fff0c8" stroke-width="0.9"/></g>')

# ---------------------------------------------------------------- big neon sign
add('<!-- the club sign, fully lit (the overlay darkens one letter) -->')
add(sign.board(dark=None))

# ---------------------------------------------------------------- bar counter
add('<!-- bar counter: warm wood, amber strip under the lip -->')
# top surface
add(f'<path d="M0,101 H202 L207,109 H0 Z" fill="#d58c4a" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
add('<path d="M0,102.5 H201 L202,104 H0 Z" fill="#f2b56e"/>')
# lip
add(f'<rect x="-1" y="109" width="208" height="4" fill="#9c5329" stroke="{OUT}" stroke-width="1.5"/>')
# front face
add(f'<rect x="-1" y="113" width="206" height="25" fill="#7a3e22" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="0" y="113.75" width="204" height="3" fill="#c4702e"/>')  # glow from the strip
for x in range(2, 200, 28):
    add(f'<rect x="{x}" y="119" width="24" height="14" rx="1" fill="#6c361e" stroke="#4e2614" stroke-width="1"/>')
    add(f'<rect x="{x+1}" y="120" width="1" height="12" fill="#8e4c2a"/>')
add(f'<rect x="-1" y="134" width="206" height="5" fill="#3a1c16" stroke="{OUT}" stroke-width="1"/>')
# rounded end cap
add(f'<path d="M205,109 H207 Q211,109 211,114 V136 Q211,139 207,139 H205 Z" fill="#5a2c18" stroke="{OUT}" stroke-width="1.5"/>')
# floor light pool in front of the bar
add('<ellipse cx="104" cy="146" rx="100" ry="8" fill="#ffb347" fill-opacity="0.08"/>')
add('<ellipse cx="104" cy="144" rx="80" ry="5" fill="#ffb347" fill-opacity="0.08"/>')


# bar stools at the left end of the counter (clear of the bartender's spot)
add('<!-- bar stools -->')
for sx in (26, 66):
    add(f'<ellipse cx="{sx}" cy="156" rx="10" ry="2.5" fill="#1c1026"/>')
    add(f'<path d="M{sx},132 V154 M{sx-7},155 H{sx+7}" stroke="{OUT}" stroke-width="3.5" stroke-linecap="round"/>')
    add(f'<path d="M{sx},132 V154 M{sx-7},155 H{sx+7}" stroke="#6e6a90" stroke-width="1.6" stroke-linecap="round"/>')
    add(f'<path d="M{sx-6},145 H{sx+6}" stroke="{OUT}" stroke-width="3" stroke-linecap="round"/>')
    add(f'<path d="M{sx-6},145 H{sx+6}" stroke="#8a86a8" stroke-width="1.2" stroke-linecap="round"/>')
    add(f'<rect x="{sx-10}" y="127" width="20" height="6" rx="3" fill="#a8303e" stroke="{OUT}" stroke-width="1.5"/>')
    add(f'<rect x="{sx-8}" y="128" width="10" height="1.5" rx="0.75" fill="#e0606a"/>')

# things on the counter (atmosphere)
# beer tap tower near the bartender's spot
add(f'<g><rect x="168" y="90" width="14" height="12" rx="2" fill="#c8a050" stroke="{OUT}" stroke-width="1.2"/>'
    f'<rect x="170" y="91.5" width="3" height="9" fill="#f0d890"/>'
    f'<rect x="170" y="80" width="3" height="10" rx="1" fill="#2a1a30" stroke="{OUT}" stroke-width="1"/>'
    f'<rect x="177" y="82" width="3" height="8" rx="1" fill="#c8402e" stroke="{OUT}" stroke-width="1"/></g>')
# glasses and a shaker at the left end
add(f'<g stroke="{OUT}" stroke-width="1"><path d="M20,92 h6 l-1,10 h-4 Z" fill="#b8d8f0" fill-opacity="0.8"/>'
    f'<path d="M30,94 h5 l-0.8,8 h-3.4 Z" fill="#b8d8f0" fill-opacity="0.8"/>'
    f'<path d="M44,88 h6 v14 h-6 Z" fill="#a8a8c8"/><rect x="45" y="85" width="4" height="3" fill="#c8c8e0"/></g>')
add('<path d="M21,95 h4 l-0.6,6 h-2.8 Z" fill="#e8a040"/>')

# ---------------------------------------------------------------- DJ booth
add('<!-- DJ booth: cyan halo behind the DJ, desk with two turntables -->')
add('<ellipse cx="264" cy="70" rx="40" ry="30" fill="#3fe0ff" fill-opacity="0.07"/>')
add('<ellipse cx="264" cy="70" rx="30" ry="22" fill="#3fe0ff" fill-opacity="0.08"/>')
add(f'<circle cx="264" cy="62" r="17" fill="none" stroke="#2a6a88" stroke-width="2"/>')
add(f'<circle cx="264" cy="62" r="17" fill="none" stroke="#5ad8f0" stroke-width="0.8"/>')
# riser
add(f'<rect x="196" y="113" width="136" height="10" fill="#2d2046" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="197" y="113.75" width="134" height="2" fill="#4c3a72"/>')
add('<rect x="197" y="120" width="134" height="2" fill="#3fe0ff" fill-opacity="0.35"/>')
# desk body
add(f'<rect x="232" y="88" width="64" height="26" fill="#22253a" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="233" y="89" width="2" height="24" fill="#33374f"/>')
add('<rect x="233" y="92" width="62" height="2" fill="#3fe0ff"/>')
add('<rect x="233" y="94" width="62" height="1" fill="#1f6a88"/>')
# equaliser bars on the front
eq = [3, 5, 7, 9, 8, 6, 8, 10, 7, 5, 6, 4]
for i, hgt in enumerate(eq):
    x = 241 + i * 4
    col = '#ff4fc3' if hgt >= 8 else '#3fe0ff'
    add(f'<rect x="{x}" y="{110 - hgt}" width="3" height="{hgt}" fill="{col}" fill-opacity="0.9"/>')
# desk top with turntables and mixer
add(f'<path d="M228,88 L232,80 H296 L300,88 Z" fill="#3c4262" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
add('<path d="M231,86.5 L233.5,81.5 H241 L239,86.5 Z" fill="#4e5680"/>')
for cx in (247, 281):
    add(f'<ellipse cx="{cx}" cy="84" rx="11" ry="3.6" fill="#0f0c18" stroke="{OUT}" stroke-width="1"/>')
    add(f'<ellipse cx="{cx}" cy="84" rx="7.5" ry="2.3" fill="none" stroke="#2c2840" stroke-width="0.8"/>')
    add(f'<ellipse cx="{cx}" cy="84" rx="2.4" ry="1" fill="#ff4fc3"/>')
    add(f'<path d="M{cx+8},81 l3,3.5" stroke="#b8b8d0" stroke-width="1" stroke-linecap="round"/>')
add(f'<rect x="259" y="81" width="10" height="5.5" rx="1" fill="#1c1f30" stroke="{OUT}" stroke-width="0.8"/>')
for kx in (261.5, 264, 266.5):
    add(f'<circle cx="{kx}" cy="83.7" r="0.9" fill="#3fe0ff"/>')

# ---------------------------------------------------------------- speakers
def speaker(x, y, w, h, cones):
    s = [f'<g><rect x="{x}" y="{y}" width="{w}" height="{h}" rx="2" fill="#1b1828" stroke="{OUT}" stroke-width="1.5"/>',
         f'<rect x="{x+1.5}" y="{y+1.5}" width="2" height="{h-3}" fill="#2d2a42"/>',
         f'<rect x="{x+1.5}" y="{y+1.5}" width="{w-3}" height="2" fill="#2d2a42"/>']
    for cx, cy, r in cones:
        s.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#2e2a44" stroke="{OUT}" stroke-width="1"/>')
        s.append(f'<circle cx="{cx}" cy="{cy}" r="{r*0.72:.2f}" fill="#14111e"/>')
        s.append(f'<circle cx="{cx}" cy="{cy}" r="{r*0.28:.2f}" fill="#3e3a58"/>')
        s.append(f'<path d="M{cx - r*0.6:.2f},{cy - r*0.25:.2f} A{r*0.65:.2f},{r*0.65:.2f} 0 0 1 {cx - r*0.1:.2f},{cy - r*0.62:.2f}" '
                 f'fill="none" stroke="#4a4668" stroke-width="1"/>')
    s.append('</g>')
    return '\n'.join(s)

add('<!-- loudspeakers: two beside the booth, a big one at the right wall -->')
SPK = [
    (200, 56, 28, 57, [(214, 64, 4), (214, 79, 9), (214, 100, 9)]),
    (300, 56, 28, 57, [(314, 63, 4), (314, 77, 8), (314, 94, 8)]),
    (358, 50, 40, 90, [(378, 60, 5), (378, 83, 14), (378, 117, 14)]),
]
add('<ellipse cx="378" cy="140" rx="24" ry="3" fill="#170d22"/>')
for x, y, w, h, cones in SPK:
    add(speaker(x, y, w, h, cones))


# lighting truss along the ceiling with small spot cans
add('<!-- ceiling truss -->')
add(f'<rect x="244" y="3" width="156" height="4" fill="#2a2640" stroke="{OUT}" stroke-width="1"/>')
for x in range(248, 400, 8):
    add(f'<path d="M{x},3.5 l4,3 l4,-3" stroke="#4a4668" stroke-width="0.8" fill="none"/>')
for x, col in ((262, '#3fe0ff'), (290, '#ff4fc3'), (318, '#ffb347'), (376, '#3fe0ff')):
    add(f'<rect x="{x-3}" y="7" width="6" height="5" rx="1" fill="#1b1828" stroke="{OUT}" stroke-width="1"/>')
    add(f'<rect x="{x-2}" y="11" width="4" height="1.5" fill="{col}"/>')

# ---------------------------------------------------------------- disco ball and ceiling spots
add('<!-- disco ball -->')
add(f'<path d="M336,7 V11" stroke="#5a5478" stroke-width="1"/>')
add(f'<circle cx="336" cy="20" r="9" fill="#8a86b0" stroke="{OUT}" stroke-width="1.2"/>')
add('<path d="M327.5,20 H344.5 M329,15 H343 M329,25 H343 M336,11 V29 M331,12.5 Q328.5,20 331,27.5 M341,12.5 Q343.5,20 341,27.5" stroke="#5c5880" stroke-width="0.7" fill="none"/>')
add('<path d="M330,14 h4 v4 h-4 Z" fill="#e8e6ff"/>')
add('<path d="M335,14 h3 v4 h-3 Z" fill="#b8b4e0"/>')
for sx, sy in ((318, 40), (352, 36), (300, 30), (372, 24), (60, 48), (262, 36)):
    add(f'<rect x="{sx}" y="{sy}" width="2" height="2" fill="#c8c4ff" fill-opacity="0.35"/>')


# a small gig poster between the right-hand speakers (atmosphere, kept dim)
add('<!-- poster -->')
add(f'<rect x="334" y="46" width="20" height="28" fill="#3a2050" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="336" y="48" width="16" height="13" fill="#4a2a66"/>')
add(f'<circle cx="344" cy="55" r="5" fill="#1a1226" stroke="#6a4a8a" stroke-width="0.8"/>')
add('<circle cx="344" cy="55" r="1.5" fill="#b4409e"/>')
for i, y in enumerate((64, 67, 70)):
    add(f'<rect x="337" y="{y}" width="{14 - i*4}" height="1.5" fill="#6e4c8c"/>')

# ---------------------------------------------------------------- tables
def table(cx):
    s = [f'<!-- table at {cx} -->',
         f'<ellipse cx="{cx}" cy="208" rx="26" ry="5" fill="#1c1026"/>',
         # four-prong foot
         f'<path d="M{cx-20},207 L{cx-3},200 H{cx+3} L{cx+20},207" fill="none" stroke="{OUT}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>',
         f'<path d="M{cx-20},207 L{cx-3},200 H{cx+3} L{cx+20},207" fill="none" stroke="#6e6a90" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>',
         f'<path d="M{cx-4},173 H{cx+4} L{cx+3},201 H{cx-3} Z" fill="#5e5a80" stroke="{OUT}" stroke-width="1.2" stroke-linejoin="round"/>',
         f'<rect x="{cx-2.5}" y="174" width="1.6" height="26" fill="#aeaad0"/>',
         # top: thick rim then surface
         f'<ellipse cx="{cx}" cy="169" rx="35" ry="8.5" fill="#6a321c" stroke="{OUT}" stroke-width="1.5"/>',
         f'<path d="M{cx-34},167.5 A35,8.5 0 0 0 {cx-10},177" fill="none" stroke="#8e4a28" stroke-width="1.5"/>',
         f'<ellipse cx="{cx}" cy="165.5" rx="35" ry="8" fill="#d58c4a" stroke="{OUT}" stroke-width="1.5"/>',
         f'<ellipse cx="{cx+4}" cy="166.8" rx="27" ry="5.2" fill="#c27a3e"/>',
         f'<path d="M{cx-31},163 A31,6.4 0 0 1 {cx-6},158.8" stroke="#f6c07e" stroke-width="1.4" fill="none" stroke-linecap="round"/>',
         ]
    return '\n'.join(s)

add('<!-- warm pools of light under the three tables -->')
for cx in (171, 263, 356):
    add(f'<ellipse cx="{cx}" cy="200" rx="50" ry="11" fill="#ffb347" fill-opacity="0.06"/>')
for cx in (171, 263, 356):
    add(table(cx))

# ---------------------------------------------------------------- dance floor
add('<!-- dance floor: lit tiles, rows widening towards the front -->')
FY0, FY1 = 212, 279
add(f'<rect x="0" y="{FY0-4}" width="400" height="4" fill="#4a2c6a" stroke="{OUT}" stroke-width="1"/>')
add(f'<rect x="0" y="{FY0-4}" width="400" height="1" fill="#7a5aa8"/>')
rows = [212, 224, 238, 256, 279]
VX, VY = 200, -90
def xat(x0, y):
    return VX + (x0 - VX) * (y - VY) / (FY1 - VY)
cols = list(range(-60, 461, 40))
lit = {
    (0, 1): 'm', (0, 4): 'c', (0, 7): 'v', (0, 10): 'a', (0, 12): 'm',
    (1, 2): 'a', (1, 5): 'm', (1, 8): 'c', (1, 11): 'v',
    (2, 0): 'v', (2, 3): 'c', (2, 6): 'a', (2, 9): 'm', (2, 13): 'c',
    (3, 1): 'm', (3, 4): 'v', (3, 7): 'c', (3, 10): 'a', (3, 12): 'v',
}
TILE = {
    'm': ('#8e2a7e', '#b4409e'),
    'c': ('#23708e', '#3596b4'),
    'v': ('#523493', '#6e4cb8'),
    'a': ('#8e6226', '#b88434'),
}
for r in range(len(rows) - 1):
    y0, y1 = rows[r], rows[r + 1]
    for c in range(len(cols) - 1):
        a, b = cols[c], cols[c + 1]
        p = [(xat(a, y0), y0), (xat(b, y0), y0), (xat(b, y1), y1), (xat(a, y1), y1)]
        key = lit.get((r, c))
        if key:
            base, hi = TILE[key]
        else:
            base, hi = ('#2c1c4c', '#35235a') if (r + c) % 2 == 0 else ('#251640', '#2c1c4c')
        pts = ' '.join(f'{x:.2f},{y:.2f}' for x, y in p)
        add(f'<polygon points="{pts}" fill="{base}" stroke="{OUT}" stroke-width="1.2" stroke-linejoin="round"/>')
        # lit inner square: the upper-left part is lighter (light from top left)
        ins = 0.22
        q = [(p[0][0] + (p[1][0] - p[0][0]) * ins + (p[3][0]-p[0][0]) * ins, y0 + (y1 - y0) * ins),
             (p[1][0] - (p[1][0] - p[0][0]) * ins + (p[2][0]-p[1][0]) * ins, y0 + (y1 - y0) * ins),
             (p[2][0] - (p[2][0] - p[3][0]) * ins - (p[2][0]-p[1][0]) * ins, y1 - (y1 - y0) * ins),
             (p[3][0] + (p[2][0] - p[3][0]) * ins - (p[3][0]-p[0][0]) * ins, y1 - (y1 - y0) * ins)]
        qp = ' '.join(f'{x:.2f},{y:.2f}' for x, y in q)
        add(f'<polygon points="{qp}" fill="{hi}"/>')

# ---------------------------------------------------------------- bottom strip
add('<!-- quiet dark strip for the score panels -->')
add(f'<rect x="0" y="{FY1}" width="400" height="{300-FY1}" fill="#140c22"/>')
add(f'<rect x="0" y="{FY1}" width="400" height="1.5" fill="#3a2452"/>')

svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
       '<!-- Zorvik club, play screen picture. The ZORVIK sign on the board is drawn with the same\n'
       '     shapes as 00-neon-sign-dark.svg (shifted by 82 px), so the overlay matches it. -->\n'
       + '\n'.join(o) + '\n</svg>\n')
open('assets/art/background/02-club.svg', 'w').write(svg)
