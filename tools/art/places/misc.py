import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
OUT = '#1a0e2e'
P = 'assets/art/misc/'
def write(name, w, h, comment, body):
    open(P + name + '.svg', 'w').write(
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        f'<!-- {comment} -->\n{body}\n</svg>\n')

# served bottle on a table (7x16): brown glass, cream label, gold cap; drawn on the pixel grid
write('00-small-bottle', 7, 16, 'a served bottle standing on a table; pixel-aligned', f'''<path d="M2.5,0.5 H4.5 V4.5 L6.5,6.5 V15.5 H0.5 V6.5 L2.5,4.5 Z" fill="#a85a22" stroke="{OUT}" stroke-width="1" stroke-linejoin="round"/>
<rect x="2" y="0" width="3" height="2" fill="#f0c040"/>
<rect x="2" y="2" width="3" height="1" fill="{OUT}"/>
<rect x="4" y="7" width="2" height="8" fill="#7a3a16"/>
<rect x="1" y="9" width="5" height="4" fill="#f4e6c0"/>
<rect x="4" y="9" width="2" height="4" fill="#d8c49a"/>
<rect x="2" y="10" width="2" height="1" fill="#c8402e"/>
<rect x="1" y="7" width="1" height="2" fill="#f0a060"/>
<rect x="1" y="13" width="1" height="2" fill="#e08040"/>''')

# green bottle: the drink on the tray and in the thirst bubble (6x21)
write('07-green-bottle', 6, 21, 'a drink: green bottle with cream label and red cap; pixel-aligned, bottom row left clear so it sits inside the tray panel', f'''<path d="M1.5,2.5 H4.5 V7.5 L5.5,9.5 V19.5 H0.5 V9.5 L1.5,7.5 Z" fill="#34b060" stroke="{OUT}" stroke-width="1" stroke-linejoin="round"/>
<rect x="1" y="0" width="4" height="3" fill="#e0304a"/>
<rect x="1" y="0" width="4" height="1" fill="#ff7088"/>
<rect x="1" y="2" width="4" height="1" fill="{OUT}"/>
<rect x="3" y="3" width="1" height="5" fill="#1f7a3c"/>
<rect x="4" y="10" width="1" height="9" fill="#1f7a3c"/>
<rect x="1" y="12" width="4" height="5" fill="#f4e6c0"/>
<rect x="4" y="12" width="1" height="5" fill="#d2c09a"/>
<rect x="2" y="14" width="2" height="1" fill="#e0304a"/>
<rect x="1" y="10" width="1" height="2" fill="#b6f5c6"/>
<rect x="2" y="4" width="1" height="3" fill="#b6f5c6"/>
<rect x="1" y="17" width="1" height="2" fill="#7ee09a"/>''')

# the owner's face (16x17): slicked hair, heavy brows, moustache
write('03-owner-face', 16, 17, "the club owner's face, one per warning left", f'''<ellipse cx="8" cy="9.5" rx="6.5" ry="7" fill="#f2b88e" stroke="{OUT}" stroke-width="1"/>
<path d="M11,4 Q14.5,7 13.5,12 Q12.5,15.5 8,16.5 Q12,13 11,4 Z" fill="#d08a68"/>
<rect x="0.5" y="8.5" width="2" height="3" rx="1" fill="#f2b88e" stroke="{OUT}" stroke-width="1"/>
<rect x="13.5" y="8.5" width="2" height="3" rx="1" fill="#d08a68" stroke="{OUT}" stroke-width="1"/>
<path d="M1.5,8 Q1,2.5 8,1.5 Q15,2.5 14.5,8 L13,6 Q9,4.5 4,5 Q3,6 2.5,8 Z" fill="#22162e" stroke="{OUT}" stroke-width="1" stroke-linejoin="round"/>
<path d="M5,3 Q8,2 11.5,3" stroke="#5a4a78" stroke-width="1" fill="none"/>
<rect x="4" y="7" width="3" height="1" fill="{OUT}"/>
<rect x="9" y="7" width="3" height="1" fill="{OUT}"/>
<rect x="5" y="9" width="1" height="2" fill="{OUT}"/>
<rect x="10" y="9" width="1" height="2" fill="{OUT}"/>
<path d="M4,13.5 Q5,11.5 8,12 Q11,11.5 12,13.5 Q10,13 8,13.5 Q6,13 4,13.5 Z" fill="#3a2218" stroke="{OUT}" stroke-width="0.6"/>
<rect x="7" y="14" width="2" height="1" fill="#b85a4a"/>
<rect x="4" y="10" width="1" height="1" fill="#ff9a8a" fill-opacity="0.6"/>''')

# speech bubble (44x33): white, dark rim, tail to the lower left; the game fades it
write('04-speech-bubble', 44, 33, 'speech bubble: white with a strong dark rim so it still reads when drawn faded', f'''<path d="M7,1.5 H37 Q42.5,1.5 42.5,7 V22 Q42.5,27.5 37,27.5 H15 L6,32 L9,27.5 H7 Q1.5,27.5 1.5,22 V7 Q1.5,1.5 7,1.5 Z" fill="#ffffff" stroke="{OUT}" stroke-width="2" stroke-linejoin="round"/>
<path d="M4,21 V8 Q4,4 8,4 H14" stroke="#e6e2f4" stroke-width="1" fill="none" stroke-linecap="round"/>
<path d="M40,9 V21 Q40,25 36,25 H16" stroke="#d4cfe8" stroke-width="1.2" fill="none" stroke-linecap="round"/>''')

# skull (20x18)
write('05-skull', 20, 18, 'skull: a guest or dancer has given up', f'''<path d="M10,1 Q17.5,1 17.5,8.5 Q17.5,11.5 15,13 V16.5 H5 V13 Q2.5,11.5 2.5,8.5 Q2.5,1 10,1 Z" fill="#f4efe0" stroke="{OUT}" stroke-width="1.5" stroke-linejoin="round"/>
<path d="M13,2.5 Q16.5,4 16.2,8.5 Q16,11 14,12.2 V15.5 H12.5 V12 Q15,10 13,2.5 Z" fill="#d6cdb8"/>
<path d="M4.5,4.5 Q6,2.6 8.5,2.3" stroke="#ffffff" stroke-width="1.2" fill="none" stroke-linecap="round"/>
<path d="M5,8 Q5,6 7.2,6 Q9,6 8.8,8.3 Q8.5,10.5 6.6,10.5 Q5,10.5 5,8 Z" fill="{OUT}"/>
<path d="M15,8 Q15,6 12.8,6 Q11,6 11.2,8.3 Q11.5,10.5 13.4,10.5 Q15,10.5 15,8 Z" fill="{OUT}"/>
<path d="M10,10.5 L11.2,12.8 H8.8 Z" fill="{OUT}"/>
<rect x="7" y="13" width="1" height="3.5" fill="{OUT}"/>
<rect x="9.5" y="13" width="1" height="3.5" fill="{OUT}"/>
<rect x="12" y="13" width="1" height="3.5" fill="{OUT}"/>
<rect x="6" y="7" width="1" height="1" fill="#ff4fc3"/>
<rect x="13" y="7" width="1" height="1" fill="#ff4fc3"/>''')

# music notes (25x15): a beamed pair and a single note
write('06-music-notes', 25, 15, 'music notes: a dancer asks for music', f'''<g stroke-linejoin="round">
<path d="M7.5,3.5 L16.5,1.5 V4.5 L7.5,6.5 Z" fill="{OUT}" stroke="{OUT}" stroke-width="2"/>
<path d="M7.5,3.5 V11.5 M16.5,1.5 V9.5" stroke="{OUT}" stroke-width="3.2" stroke-linecap="round"/>
<ellipse cx="5" cy="11.5" rx="3.4" ry="2.6" fill="#ff3fb4" stroke="{OUT}" stroke-width="1.5" transform="rotate(-20 5 11.5)"/>
<ellipse cx="14" cy="9.8" rx="3.4" ry="2.6" fill="#ff3fb4" stroke="{OUT}" stroke-width="1.5" transform="rotate(-20 14 9.8)"/>
<path d="M7.5,4 V11.5 M16.5,2 V9.5" stroke="#ff3fb4" stroke-width="1.2" stroke-linecap="round"/>
<path d="M8,3.9 L16,2.1" stroke="#ff3fb4" stroke-width="1.2"/>
<path d="M22,3 V11.5 M22,3 Q24.5,4.5 24,7" stroke="{OUT}" stroke-width="3" stroke-linecap="round" fill="none"/>
<path d="M22,3 V11.5 M22,3 Q24,4.5 23.6,6.6" stroke="#3fe0ff" stroke-width="1.2" stroke-linecap="round" fill="none"/>
<ellipse cx="19.8" cy="12" rx="2.8" ry="2.2" fill="#3fe0ff" stroke="{OUT}" stroke-width="1.5" transform="rotate(-20 19.8 12)"/>
<rect x="3" y="10" width="1.5" height="1" fill="#ffc0e6"/>
<rect x="12" y="8.4" width="1.5" height="1" fill="#ffc0e6"/>
<rect x="18.2" y="10.8" width="1.2" height="1" fill="#d8fbff"/>
</g>''')

# LEVEL (70x19), drawn on the black level box: cyan neon tubes
LV = [('L', 'M1,1 V14 H8'), ('E', 'M9,1 H1 V14 H9 M1,7.5 H7.5'), ('V', 'M1,1 L5.5,14 L10,1'),
      ('E', 'M9,1 H1 V14 H9 M1,7.5 H7.5'), ('L', 'M1,1 V14 H8')]
widths = [9, 10, 11, 10, 9]
x = 5.5
parts = []
for (ch, d), w in zip(LV, widths):
    parts.append((x, d))
    x += w + 4
g = []
for wdt, col in ((5, '#164058'), (2.6, '#3fe0ff'), (1, '#e0fcff')):
    for lx, d in parts:
        g.append(f'<path transform="translate({lx:.1f},2)" d="{d}" stroke="{col}" stroke-width="{wdt}"/>')
write('08-level-word', 70, 19, 'the word LEVEL in cyan neon tubes, for the black level box',
      '<g fill="none" stroke-linecap="round" stroke-linejoin="round">\n' + '\n'.join(g) + '\n</g>')

# two text labels the game never shows: plain boxes with tube lettering
def label(name, w, text, comment):
    F = {'S': 'M7,2.5 Q6,1 4,1 Q1,1 1,3.5 Q1,6 4,6.5 Q7,7 7,9.5 Q7,12 4,12 Q2,12 1,10.5',
         'C': 'M7,2.5 Q6,1 4.2,1 Q1,1 1,6.5 Q1,12 4.2,12 Q6,12 7,10.5',
         'O': 'M4,1 Q7,1 7,6.5 Q7,12 4,12 Q1,12 1,6.5 Q1,1 4,1 Z',
         'R': 'M1,12 V1 H4.5 Q7,1 7,3.7 Q7,6.4 4.5,6.4 H1 M4.5,6.4 L7,12',
         'E': 'M7,1 H1 V12 H7 M1,6.5 H6',
         'T': 'M0.5,1 H7.5 M4,1 V12',
         'I': 'M2,1 V12',
         'P': 'M1,12 V1 H4.5 Q7,1 7,3.9 Q7,6.8 4.5,6.8 H1'}
    adv = {'I': 4}
    tw = sum(adv.get(c, 8) + 2 for c in text) - 2
    x = (w - tw) / 2
    g = []
    for c in text:
        g.append(f'<path transform="translate({x:.1f},3)" d="{F[c]}"/>')
        x += adv.get(c, 8) + 2
    write(name, w, 19, comment,
          f'<rect x="0.75" y="0.75" width="{w-1.5}" height="17.5" rx="4" fill="#241334" stroke="{OUT}" stroke-width="1.5"/>\n'
          f'<rect x="2" y="2" width="{w-4}" height="15" rx="3" fill="none" stroke="#3a1f4c" stroke-width="1"/>\n'
          f'<g fill="none" stroke="#ffb347" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">\n' + '\n'.join(g) + '\n</g>')
label('01-label-a', 72, 'SCORE', 'text label SCORE (kept in the set, not shown in play)')
label('02-label-b', 41, 'TIP', 'text label TIP (kept in the set, not shown in play)')
