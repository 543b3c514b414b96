# Shared neon sign geometry (club coordinates). Used by the club picture and
# the dark-letter overlay so the two line up exactly.
OUT = '#150c26'

BOARD = (94, 5, 148, 44)   # x, y, w, h of the sign's backing board
BOARD_FILL = '#241334'
BOARD_EDGE = '#3a1f4c'

# Letters of ZORVIK as tube paths, each in its own local box (0..w, 0..28),
# placed at the x offsets below; baseline box y 12..40.
LY = 12
LETTERS = [
    ('Z', 16, 'M1.5,1.5 H14.5 L1.5,26.5 H14.5'),
    ('O', 18, 'M9,1.5 C3.5,1.5 1.5,6 1.5,14 C1.5,22 3.5,26.5 9,26.5 C14.5,26.5 16.5,22 16.5,14 C16.5,6 14.5,1.5 9,1.5 Z'),
    ('R', 16, 'M1.5,26.5 V1.5 H8.5 C13,1.5 14.5,4.5 14.5,7.5 C14.5,11 12.5,13.5 8,13.5 H1.5 M8,13.5 L14.5,26.5'),
    ('V', 17, 'M1.5,1.5 L8.5,26.5 L15.5,1.5'),
    ('I', 3,  'M1.5,1.5 V26.5'),
    ('K', 15, 'M1.5,1.5 V26.5 M13.5,1.5 L2,15 M6,10.5 L13.5,26.5'),
]
GAP = 7
DARK_INDEX = 3   # V goes dark

def letter_positions():
    total = sum(w for _, w, _ in LETTERS) + GAP * (len(LETTERS) - 1)
    x = BOARD[0] + (BOARD[2] - total) / 2.0
    pos = []
    for name, w, d in LETTERS:
        pos.append((name, round(x), w, d))
        x += w + GAP
    return pos

MAG_GLOW1 = '#5a1f5e'   # flat glow steps already mixed with the board
MAG_GLOW2 = '#8c2479'
MAG_TUBE = '#ff4fc3'
MAG_CORE = '#ffd6f2'
DARK_TUBE = '#4e2c4e'
DARK_HI = '#6e4a68'

def lit_letter(x, d):
    return (f'<g transform="translate({x},{LY})" fill="none" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="{d}" stroke="{MAG_GLOW1}" stroke-width="8"/>'
            f'<path d="{d}" stroke="{MAG_GLOW2}" stroke-width="5"/>'
            f'<path d="{d}" stroke="{MAG_TUBE}" stroke-width="3"/>'
            f'<path d="{d}" stroke="{MAG_CORE}" stroke-width="1.1"/></g>')

def dark_letter(x, d):
    return (f'<g transform="translate({x},{LY})" fill="none" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="{d}" stroke="#1a0d26" stroke-width="3.6"/>'
            f'<path d="{d}" stroke="{DARK_TUBE}" stroke-width="2.4"/>'
            f'<path d="{d}" stroke="{DARK_HI}" stroke-width="0.8" transform="translate(-0.4,-0.4)"/></g>')

def board(dark=None):
    bx, by, bw, bh = BOARD
    s = []
    s.append(f'<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" rx="5" fill="{BOARD_FILL}" stroke="{OUT}" stroke-width="1.5"/>')
    s.append(f'<rect x="{bx+2}" y="{by+2}" width="{bw-4}" height="{bh-4}" rx="3.5" fill="none" stroke="{BOARD_EDGE}" stroke-width="1"/>')
    # mounting screws
    for sx, sy in ((bx+5, by+5), (bx+bw-5, by+5), (bx+5, by+bh-5), (bx+bw-5, by+bh-5)):
        s.append(f'<circle cx="{sx}" cy="{sy}" r="1" fill="#4a2f5c"/>')
    # cyan underline tube with a small star at each end
    uy = by + bh - 3.5
    s.append(f'<g fill="none" stroke-linecap="round"><path d="M{bx+14},{uy} H{bx+bw-14}" stroke="#1f4a66" stroke-width="4"/>'
             f'<path d="M{bx+14},{uy} H{bx+bw-14}" stroke="#3fe0ff" stroke-width="2"/>'
             f'<path d="M{bx+14},{uy} H{bx+bw-14}" stroke="#d8fbff" stroke-width="0.8"/></g>')
    for i, (name, x, w, d) in enumerate(letter_positions()):
        if i == dark:
            s.append(dark_letter(x, d))
        else:
            s.append(lit_letter(x, d))
    return '\n'.join(s)

def dark_patch():
    """Integer rectangle (club coords) that the overlay repaints."""
    name, x, w, d = letter_positions()[DARK_INDEX]
    return (x - 3, BOARD[1] + 4, w + 6, 33)
