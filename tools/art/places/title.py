import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
import sign
from sign import OUT
import random

o = []
def add(s): o.append(s)

# ------------------------------------------------ wall and ceiling
add('<!-- back wall -->')
add('<rect width="400" height="300" fill="#1e1538"/>')
add('<rect x="0" y="0" width="400" height="200" fill="#261c4a"/>')
for i, x in enumerate(range(0, 400, 25)):
    add(f'<rect x="{x}" y="0" width="25" height="200" fill="{"#2a1f52" if i % 2 == 0 else "#241a46"}"/>')
    add(f'<rect x="{x}" y="0" width="1" height="200" fill="#1c1438"/>')
# big glow behind the name: three soft steps
add('<ellipse cx="200" cy="74" rx="190" ry="74" fill="#ff4fc3" fill-opacity="0.06"/>')
add('<ellipse cx="200" cy="74" rx="160" ry="58" fill="#ff4fc3" fill-opacity="0.07"/>')
add('<ellipse cx="200" cy="74" rx="130" ry="44" fill="#ff4fc3" fill-opacity="0.08"/>')

# light beams from the ceiling (soft, two steps)
add('<!-- light beams -->')
for (x0, x1, x2, col) in ((330, 250, 310, '#3fe0ff'), (378, 360, 420, '#ff4fc3'), (30, 120, 175, '#3fe0ff')):
    add(f'<path d="M{x0},0 L{x1},230 L{x2},230 Z" fill="{col}" fill-opacity="0.05"/>')
    add(f'<path d="M{x0},0 L{(x1*2+x2)/3:.1f},230 L{(x1+x2*2)/3:.1f},230 Z" fill="{col}" fill-opacity="0.05"/>')

# disco ball
add('<!-- disco ball -->')
add('<g transform="translate(26,-4)">')
add('<path d="M352,0 V14" stroke="#5a5478" stroke-width="1.2"/>')
add(f'<circle cx="352" cy="29" r="15" fill="#8a86b0" stroke="{OUT}" stroke-width="1.5"/>')
add('<circle cx="355" cy="32" r="11" fill="#6e6a96"/>')
for yy in (20, 25, 30, 35, 40):
    add(f'<path d="M338,{yy} H366" stroke="#4e4a72" stroke-width="0.8"/>')
for xx in (342, 347, 352, 357, 362):
    add(f'<path d="M{xx},15 Q{xx + (xx-352)*0.35:.1f},29 {xx},43" stroke="#4e4a72" stroke-width="0.8" fill="none"/>')
add(f'<circle cx="352" cy="29" r="15" fill="none" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="342" y="20" width="5" height="5" fill="#f0eeff"/><rect x="347" y="20" width="5" height="5" fill="#c8c4f0"/><rect x="342" y="25" width="5" height="5" fill="#c8c4f0"/>')
add('<path d="M344,12 l1,3 l3,1 l-3,1 l-1,3 l-1,-3 l-3,-1 l3,-1 Z" fill="#ffffff"/>')
add('</g>')
rnd = random.Random(3)
for i in range(26):
    x, y = rnd.randrange(8, 392), rnd.randrange(6, 196)
    if 40 < x < 360 and 20 < y < 140:
        continue
    c = rnd.choice(('#c8c4ff', '#ff9ae0', '#9aeeff'))
    add(f'<rect x="{x}" y="{y}" width="2" height="2" fill="{c}" fill-opacity="0.45"/>')

# ------------------------------------------------ the name in neon
add('<!-- ZORVIK in big neon tubes (same letter shapes as the club sign) -->')
S = 2.3
total = sum(w for _, w, _ in sign.LETTERS) + sign.GAP * (len(sign.LETTERS) - 1)
x0 = 200 - total * S / 2
x = 0.0
letters = []
for name, w, d in sign.LETTERS:
    letters.append((x, d))
    x += w + sign.GAP
def tubes(widths, colours):
    s = []
    for (lx, d) in letters:
        for wdt, col in zip(widths, colours):
            s.append(f'<path transform="translate({lx},0)" d="{d}" stroke="{col}" stroke-width="{wdt}"/>')
    return s
add(f'<g transform="translate({x0:.2f},26) scale({S})" fill="none" stroke-linecap="round" stroke-linejoin="round">')
# dark mount shadow, glows, tube, core
for s in tubes((4.4,), ('#140a24',)):
    add(s.replace('translate(', 'translate(0.9,1.2) translate('))
for s in tubes((9, 6, 3.2, 1.2), ('#4a1a58', '#8c2479', '#ff4fc3', '#ffe0f6')):
    add(s)
add('</g>')

# tagline: NIGHT CLUB in cyan tubes
add('<!-- tagline in cyan -->')
TAG = {
    'N': (9, 'M1,13 V1 L8,13 V1'),
    'I': (2, 'M1,1 V13'),
    'G': (10, 'M9,3 C8,1.5 6.5,1 5,1 C2.5,1 1,3.5 1,7 C1,10.5 2.5,13 5,13 C7.5,13 9,11.5 9,8.5 H5.5'),
    'H': (9, 'M1,1 V13 M8,1 V13 M1,7 H8'),
    'T': (9, 'M1,1 H8 M4.5,1 V13'),
    'C': (9, 'M8.5,3 C7.5,1.6 6.3,1 5,1 C2.5,1 1,3.5 1,7 C1,10.5 2.5,13 5,13 C6.3,13 7.5,12.4 8.5,11'),
    'L': (7, 'M1,1 V13 H6.5'),
    'U': (9, 'M1,1 V9 C1,11.5 2.5,13 4.5,13 C6.5,13 8,11.5 8,9 V1'),
    'B': (8, 'M1,13 V1 H4.5 C6.5,1 7.5,2 7.5,3.8 C7.5,5.6 6.3,6.8 4.5,6.8 H1 M4.5,6.8 C6.8,6.8 8,8 8,10 C8,12 6.8,13 4.5,13 H1'),
    ' ': (6, ''),
}
def word(text, gap=4):
    out, x = [], 0
    for ch in text:
        w, d = TAG[ch]
        if d:
            out.append((x, d))
        x += w + gap
    return out, x - gap
tag, tw = word('NIGHT CLUB')
tx = 200 - tw * 1.0 / 2
add(f'<g transform="translate({tx:.1f},102)" fill="none" stroke-linecap="round" stroke-linejoin="round">')
for wdt, col in ((5, '#1d4866'), (2.4, '#3fe0ff'), (0.9, '#e0fcff')):
    for lx, d in tag:
        add(f'<path transform="translate({lx},0)" d="{d}" stroke="{col}" stroke-width="{wdt}"/>')
add('</g>')
# small stars either side of the tagline
for sx in (tx - 16, tx + tw + 16):
    add(f'<path d="M{sx:.1f},103 l1.6,4.4 l4.4,1.6 l-4.4,1.6 l-1.6,4.4 l-1.6,-4.4 l-4.4,-1.6 l4.4,-1.6 Z" fill="#ffb347"/>')

# ------------------------------------------------ floor and dance floor
add('<!-- floor -->')
add('<rect x="0" y="200" width="400" height="100" fill="#2a1837"/>')
add('<rect x="0" y="200" width="400" height="2" fill="#171028"/>')
VX, VY = 200, 120
rows = [206, 214, 225, 240, 260]
def xat(x0, y):
    return VX + (x0 - VX) * (y - VY) / (260 - VY)
cols = list(range(-100, 501, 50))
rnd = random.Random(11)
TILE = [('#8e2a7e', '#b4409e'), ('#23708e', '#3596b4'), ('#523493', '#6e4cb8'), ('#8e6226', '#b88434')]
for r in range(len(rows) - 1):
    y0, y1 = rows[r], rows[r + 1]
    for c in range(len(cols) - 1):
        a, b = cols[c], cols[c + 1]
        p = [(xat(a, y0), y0), (xat(b, y0), y0), (xat(b, y1), y1), (xat(a, y1), y1)]
        if (r * 5 + c * 3) % 4 == 1:
            base, hi = TILE[(r + c) % 4]
        else:
            base, hi = ('#2c1c4c', '#35235a') if (r + c) % 2 == 0 else ('#251640', '#2c1c4c')
        pts = ' '.join(f'{x:.1f},{y:.1f}' for x, y in p)
        add(f'<polygon points="{pts}" fill="{base}" stroke="{OUT}" stroke-width="1.2" stroke-linejoin="round"/>')
        cx = sum(x for x, _ in p) / 4; cy = (y0 + y1) / 2
        q = [(cx + (x - cx) * 0.6, cy + (y - cy) * 0.6) for x, y in p]
        add('<polygon points="' + ' '.join(f'{x:.1f},{y:.1f}' for x, y in q) + f'" fill="{hi}"/>')



# ------------------------------------------------ dancing silhouettes on the right
add('<!-- dancers as rim-lit silhouettes -->')
def dancer(x, y, s, pose, rim, hair):
    arm = {
        'up':   'M-6,-41 Q-11,-50 -12,-60 M6,-41 Q11,-50 12,-60',
        'wave': 'M-6,-41 Q-14,-36 -16,-28 M6,-41 Q12,-50 15,-59',
        'hip':  'M-6,-41 Q-12,-35 -8,-28 M6,-41 Q13,-46 17,-52',
    }[pose]
    leg = {'up': 'M-3,-21 Q-6,-10 -8,0 M3,-21 Q6,-10 8,0',
           'wave': 'M-3,-21 Q-9,-12 -10,-2 M3,-21 Q4,-10 4,0',
           'hip': 'M-3,-21 Q-4,-10 -5,0 M3,-21 Q10,-12 11,-4'}[pose]
    hairs = {
        'pony': '<path d="M-5,-58 Q0,-63 5,-58 Q9,-60 11,-52 Q8,-54 5,-55 Z"/>',
        'puff': '<circle cx="0" cy="-58" r="6.5"/>',
        'cap':  '<path d="M-6,-56 Q0,-63 6,-56 L11,-55 Q6,-53 -6,-54 Z"/>',
        'bob':  '<path d="M-6.5,-50 Q-8,-61 0,-61 Q8,-61 6.5,-50 Q4,-56 0,-56 Q-4,-56 -6.5,-50 Z"/>',
    }[hair]
    torso = 'M-7,-45 Q0,-48 7,-45 L5.5,-30 Q7,-24 4.5,-19 H-4.5 Q-7,-24 -5.5,-30 Z'
    return (f'<g transform="translate({x},{y}) scale({s})" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="{arm} {leg}" stroke="{OUT}" stroke-width="7.5" fill="none"/>'
            f'<path d="{torso}" fill="{OUT}" stroke="{OUT}" stroke-width="3"/>'
            f'<circle cx="0" cy="-53" r="6.8" fill="{OUT}"/>'
            f'<g fill="{OUT}" stroke="{OUT}" stroke-width="3">{hairs}</g>'
            f'<path d="{arm} {leg}" stroke="#22173a" stroke-width="4.5" fill="none"/>'
            f'<path d="{torso}" fill="#22173a"/>'
            f'<circle cx="0" cy="-53" r="5.3" fill="#22173a"/>'
            f'<g fill="#22173a">{hairs}</g>'
            f'<path d="M-4.8,-56 A5.3,5.3 0 0 1 0.5,-58.3" stroke="{rim}" stroke-width="1.3" fill="none"/>'
            f'<path d="M-6,-43.5 L-4.6,-31" stroke="{rim}" stroke-width="1.2" fill="none"/>'
            f'<path d="{arm.split(" M")[0]}" stroke="{rim}" stroke-width="1" fill="none" transform="translate(-1.2,0)"/>'
            '</g>')
add(dancer(232, 232, 1.15, 'up', '#ff7ad0', 'pony'))
add(dancer(276, 238, 1.2, 'wave', '#5ae8ff', 'puff'))
add(dancer(318, 234, 1.1, 'hip', '#ffb347', 'cap'))
add(dancer(364, 240, 1.25, 'up', '#ff7ad0', 'bob'))

# ------------------------------------------------ bar counter in front, left
add('<!-- bar counter in the foreground with the bartender behind it -->')
# back bar shelves glimpse
add(f'<rect x="-2" y="150" width="206" height="52" fill="#1d1430" stroke="{OUT}" stroke-width="1.5"/>')
rnd = random.Random(5)
cols_b = ['#b06a2a', '#2f7a4a', '#7a3a86', '#3a768a', '#a8402e', '#c09040']
for sy in (176, 200):
    x = 4
    k = 0
    while x < 196:
        bw = rnd.choice((6, 7, 8)); bh = rnd.choice((14, 17, 19))
        col = cols_b[(k * 5 + sy) % 6]
        top = sy - bh
        add(f'<rect x="{x}" y="{top+6}" width="{bw}" height="{bh-6}" rx="1" fill="{col}" stroke="{OUT}" stroke-width="1"/>'
            f'<rect x="{x + bw/2 - 1.5}" y="{top}" width="3" height="7" fill="{col}" stroke="{OUT}" stroke-width="1"/>'
            f'<rect x="{x+1.2}" y="{top+7}" width="1.2" height="{bh-9}" fill="#ffffff" fill-opacity="0.35"/>')
        x += bw + rnd.choice((3, 4, 5)); k += 1
    add(f'<rect x="-2" y="{sy}" width="206" height="3" fill="#7a4426" stroke="{OUT}" stroke-width="1"/>')
    add(f'<rect x="0" y="{sy}" width="202" height="1" fill="#c98a4a"/>')

# ------------------------------------------------ the bartender (title pose: tray held high)
SKIN, SKIN_S = '#f7d2ae', '#e0a886'
SHIRT, SHIRT_S = '#f6f3ec', '#c6bedb'
VEST, VEST_S = '#d23646', '#9c2436'
HAIR, HAIR_S = '#64402a', '#472a18'
TIE = '#ffd23c'
bt = []
bt.append('<!-- bartender -->')
# raised arm (his left, our right side) holding a tray
bt.append(f'<path d="M140,186 L146,160" fill="none" stroke="{OUT}" stroke-width="9" stroke-linecap="round"/>')
bt.append(f'<path d="M140,186 L146,160" fill="none" stroke="{SKIN}" stroke-width="6" stroke-linecap="round"/>')
bt.append(f'<path d="M142.5,184 L147,164" fill="none" stroke="{SKIN_S}" stroke-width="2" stroke-linecap="round"/>')
bt.append(f'<path d="M122,206 L140,186" fill="none" stroke="{OUT}" stroke-width="13" stroke-linecap="round"/>')
bt.append(f'<path d="M122,206 L140,186" fill="none" stroke="{SHIRT_S}" stroke-width="10" stroke-linecap="round"/>')
bt.append(f'<path d="M120,203 L136,185" fill="none" stroke="{SHIRT}" stroke-width="5" stroke-linecap="round"/>')
bt.append(f'<path d="M135.5,182.5 L143.5,189.5" fill="none" stroke="{OUT}" stroke-width="6.5" stroke-linecap="round"/>')
bt.append(f'<path d="M135.5,182.5 L143.5,189.5" fill="none" stroke="{SHIRT}" stroke-width="3.5" stroke-linecap="round"/>')
bt.append(f'<circle cx="146" cy="157" r="5" fill="{SKIN}" stroke="{OUT}" stroke-width="1.5"/>')
# tray with two cocktails
bt.append(f'<ellipse cx="146" cy="152" rx="22" ry="4" fill="#b8b4d0" stroke="{OUT}" stroke-width="1.5"/>')
bt.append('<path d="M126,151 A20,3 0 0 1 150,148.6" stroke="#eceaf8" stroke-width="1.2" fill="none"/>')
bt.append(f'<path d="M132,130 H146 L139,139 Z" fill="#ff6fb8" stroke="{OUT}" stroke-width="1.3" stroke-linejoin="round"/>'
          f'<path d="M139,139 V149 M134,149.5 H144" stroke="{OUT}" stroke-width="1.3" fill="none"/>'
          f'<path d="M139,139 V149" stroke="#d8e8ff" stroke-width="0.6"/>'
          f'<circle cx="143" cy="129" r="2" fill="#7cd84a" stroke="{OUT}" stroke-width="0.8"/>'
          f'<path d="M134,131.2 H139" stroke="#ffd0e8" stroke-width="1"/>')
bt.append(f'<path d="M150,127 h9 l-1,22 h-7 Z" fill="#3fe0ff" fill-opacity="0.85" stroke="{OUT}" stroke-width="1.3" stroke-linejoin="round"/>'
          f'<path d="M152,130 v16" stroke="#e0fcff" stroke-width="1.2"/>'
          f'<path d="M156,127 l5,-9" stroke="#ffb347" stroke-width="1.4" stroke-linecap="round"/>')
# torso
bt.append(f'<path d="M68,240 L72,204 Q74,192 88,189 H112 Q126,192 128,204 L132,240 Z" fill="{SHIRT}" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
bt.append(f'<path d="M70,240 L74,205 Q76,194 90,191 H92 L86,240 Z" fill="{VEST}"/>')
bt.append(f'<path d="M130,240 L126,205 Q124,194 110,191 H108 L114,240 Z" fill="{VEST_S}"/>')
bt.append(f'<path d="M92,191 L100,214 L108,191" fill="none" stroke="{OUT}" stroke-width="1.2"/>')
bt.append(f'<path d="M100,214 V240" stroke="{SHIRT_S}" stroke-width="1"/>')
for by in (220, 230):
    bt.append(f'<circle cx="{101.5 if by == 220 else 101.5}" cy="{by}" r="1" fill="#8a86a8"/>')
# teal apron tied at the waist
bt.append(f'<path d="M71,229 H129 L130,240 H70 Z" fill="#2fb9a8" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
bt.append('<path d="M72,230.5 H128" stroke="#6fe0cf" stroke-width="1.2"/>')
bt.append('<path d="M110,231 V240" stroke="#1f887c" stroke-width="2"/>')
# bow tie
bt.append(f'<path d="M100,194 L91,189 V199 Z M100,194 L109,189 V199 Z" fill="{TIE}" stroke="{OUT}" stroke-width="1.2" stroke-linejoin="round"/>')
bt.append(f'<rect x="97.5" y="191.5" width="5" height="5" rx="1" fill="#c89a28" stroke="{OUT}" stroke-width="1"/>')
# other arm resting on the counter, towel
bt.append(f'<path d="M76,206 L62,226 L74,236" fill="none" stroke="{OUT}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>')
bt.append(f'<path d="M76,206 L62,226 L74,236" fill="none" stroke="{SHIRT}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>')
# neck and head
bt.append(f'<rect x="94" y="180" width="12" height="12" fill="{SKIN_S}" stroke="{OUT}" stroke-width="1.5"/>')
bt.append(f'<ellipse cx="100" cy="166" rx="17" ry="18" fill="{SKIN}" stroke="{OUT}" stroke-width="1.5"/>')
bt.append(f'<path d="M112,156 Q118,168 110,180 Q104,184 100,184 Q112,176 112,156 Z" fill="{SKIN_S}"/>')
# ears
bt.append(f'<ellipse cx="83" cy="168" rx="3" ry="4.5" fill="{SKIN}" stroke="{OUT}" stroke-width="1.3"/>')
bt.append(f'<ellipse cx="117" cy="168" rx="3" ry="4.5" fill="{SKIN_S}" stroke="{OUT}" stroke-width="1.3"/>')
# hair with a quiff
bt.append(f'<path d="M83,166 Q80,150 92,145 Q98,138 110,142 Q120,146 118,162 Q114,154 106,153 Q96,156 88,155 Q85,160 85,167 Z" fill="{HAIR}" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
bt.append(f'<path d="M90,148 Q98,142 108,145" stroke="#8a5c3c" stroke-width="1.5" fill="none" stroke-linecap="round"/>')
# face: eyes, brows, smile, cheeks, moustache
bt.append(f'<ellipse cx="93" cy="166" rx="1.8" ry="2.4" fill="{OUT}"/><ellipse cx="107" cy="166" rx="1.8" ry="2.4" fill="{OUT}"/>')
bt.append('<circle cx="93.6" cy="165.2" r="0.6" fill="#ffffff"/><circle cx="107.6" cy="165.2" r="0.6" fill="#ffffff"/>')
bt.append(f'<path d="M89,161 Q93,159 96,161 M104,161 Q107,159 111,161" stroke="{HAIR}" stroke-width="1.4" fill="none" stroke-linecap="round"/>')
bt.append(f'<path d="M93,174 Q100,180 107,174" stroke="{OUT}" stroke-width="1.5" fill="#ffffff" stroke-linejoin="round"/>')
bt.append('<ellipse cx="89" cy="172" rx="2.5" ry="1.5" fill="#ff8a8a" fill-opacity="0.5"/><ellipse cx="111" cy="172" rx="2.5" ry="1.5" fill="#ff8a8a" fill-opacity="0.5"/>')
bt.append(f'<path d="M100,167 Q98.5,170.5 100.5,171" stroke="{SKIN_S}" stroke-width="1.2" fill="none" stroke-linecap="round"/>')
o += bt

# counter in front of him
add(f'<path d="M-2,236 H212 L220,246 H-2 Z" fill="#d58c4a" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>')
add('<path d="M-2,238 H211 L212.5,240 H-2 Z" fill="#f2b56e"/>')
add(f'<rect x="-2" y="246" width="224" height="5" fill="#9c5329" stroke="{OUT}" stroke-width="1.5"/>')
add(f'<rect x="-2" y="251" width="222" height="30" fill="#7a3e22" stroke="{OUT}" stroke-width="1.5"/>')
add('<rect x="0" y="251.8" width="219" height="3" fill="#c4702e"/>')
for x in range(4, 214, 36):
    add(f'<rect x="{x}" y="258" width="31" height="18" rx="1" fill="#6c361e" stroke="#4e2614" stroke-width="1"/>')
    add(f'<rect x="{x+1}" y="259" width="1" height="16" fill="#8e4c2a"/>')
# glass and shaker on the counter
add(f'<path d="M178,214 h12 l-2,22 h-8 Z" fill="#b8d8f0" fill-opacity="0.75" stroke="{OUT}" stroke-width="1.3"/>'
    f'<path d="M180,222 h8 l-1,12 h-6 Z" fill="#e8a040"/><path d="M181,217 v16" stroke="#ffffff" stroke-width="1.2" stroke-opacity="0.7"/>')
add(f'<path d="M196,206 h10 v30 h-10 Z" fill="#a8a8c8" stroke="{OUT}" stroke-width="1.3"/><path d="M197,200 h8 v6 h-8 Z" fill="#c8c8e0" stroke="{OUT}" stroke-width="1.3"/>'
    '<path d="M198,208 v26" stroke="#e8e8f8" stroke-width="1.5"/>')

# ------------------------------------------------ calm band for the text
add('<!-- quiet band at the bottom for the prompt -->')
add('<rect x="0" y="274" width="400" height="26" fill="#140c22"/>')
add('<rect x="0" y="274" width="400" height="1.5" fill="#ff4fc3" fill-opacity="0.55"/>')
add('<rect x="0" y="275.5" width="400" height="1" fill="#3a2452"/>')

svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">\n'
       '<!-- Zorvik title picture: the name in neon, the bartender with a tray, dancers on the floor.\n'
       '     The bottom band stays dark and plain for the white prompt text. -->\n'
       + '\n'.join(o) + '\n</svg>\n')
open('assets/art/intro/00-title.svg', 'w').write(svg)
