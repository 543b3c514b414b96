import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
OUT = '#150c26'
Z = 'M15,16 H45 L15,47 H45'
svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<!-- window icon: the club's neon Z on a dark tile, with a cyan cocktail glass -->
<rect x="1.5" y="1.5" width="61" height="61" rx="12" fill="#241a46" stroke="{OUT}" stroke-width="3"/>
<rect x="4" y="4" width="56" height="56" rx="10" fill="#2e2358"/>
<path d="M4,40 V50 Q4,60 14,60 H50 Q60,60 60,50 V40 Z" fill="#261c4a"/>
<ellipse cx="31" cy="31" rx="26" ry="24" fill="#ff4fc3" fill-opacity="0.10"/>
<g fill="none" stroke-linecap="round" stroke-linejoin="round">
<path d="{Z}" stroke="#5a1f5e" stroke-width="14"/>
<path d="{Z}" stroke="#8c2479" stroke-width="10"/>
<path d="{Z}" stroke="#ff4fc3" stroke-width="6"/>
<path d="{Z}" stroke="#ffe0f6" stroke-width="2.2"/>
</g>
<g stroke-linejoin="round" stroke-linecap="round">
<path d="M40,34 H58 L49,44 Z" fill="#3fe0ff" stroke="{OUT}" stroke-width="2"/>
<path d="M43,36 H55" stroke="#d8fbff" stroke-width="1.5"/>
<path d="M49,44 V54 M44,55 H54" stroke="{OUT}" stroke-width="4.5" fill="none"/>
<path d="M49,44 V54 M44,55 H54" stroke="#b8f4ff" stroke-width="2" fill="none"/>
<circle cx="54" cy="33" r="3" fill="#7cd84a" stroke="{OUT}" stroke-width="1.5"/>
<path d="M52,37 L57,27" stroke="{OUT}" stroke-width="3"/>
<path d="M52,37 L57,27" stroke="#ffb347" stroke-width="1.4"/>
</g>
</svg>
'''
open('assets/art/icon/00-icon.svg', 'w').write(svg)
