import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
OUT = '#1a0e2e'
CORE = '#ff3fb4'
HI = '#ffb0e0'
D = {
 0: 'M3,13 Q3,10 6,10 H8 Q11,10 11,13 V18 Q11,21 8,21 H6 Q3,21 3,18 Z',
 1: 'M4.5,12.5 L8,10 V21 M4.5,21 H11.5',
 2: 'M3,12.5 Q3.5,10 7,10 Q11,10 11,13 Q11,15.5 7.5,17 L3,21 H11.5',
 3: 'M3.5,10 H10.5 L7,14.5 Q11,14.5 11,17.8 Q11,21 7,21 Q4.2,21 3,19.5',
 4: 'M9.5,21 V10 L3,17.5 H11.5',
 5: 'M10.5,10 H4 L3.5,15 Q5,14 7,14 Q11,14 11,17.5 Q11,21 7,21 Q4.2,21 3,19.5',
 6: 'M10.5,10.5 Q9.5,10 7,10 Q3,10 3,15.5 V17.5 Q3,21 7,21 Q11,21 11,17.5 Q11,14.5 7,14.5 Q3,14.5 3,17',
 7: 'M3,10 H11 L6,21',
 8: 'M7,15 Q3.5,15 3.5,12.5 Q3.5,10 7,10 Q10.5,10 10.5,12.5 Q10.5,15 7,15 Q3,15 3,18 Q3,21 7,21 Q11,21 11,18 Q11,15 7,15 Z',
 9: 'M3.5,20.5 Q4.5,21 7,21 Q11,21 11,15.5 V13.5 Q11,10 7,10 Q3,10 3,13.5 Q3,16.5 7,16.5 Q11,16.5 11,14',
}
for n, d in D.items():
    svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="24" height="27" viewBox="0 0 24 27">
<!-- score digit {n}: magenta neon-tube glyph with a dark rim, legible on the grey panels and on black -->
<g fill="none" stroke-linecap="round" stroke-linejoin="round">
<path d="{d}" stroke="{OUT}" stroke-width="4"/>
<path d="{d}" stroke="{CORE}" stroke-width="2"/>
</g>
</svg>
'''
    open(f'assets/art/numbers/{n:02d}-digit{n}.svg', 'w').write(svg)
