import os
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))  # paths below are from the repository root
import subprocess, os, sys
A = 'assets/art/'
T = '/tmp/art/pv/'
os.makedirs(T, exist_ok=True)
cache = {}
def png(rel, fade=False, flop=False):
    key = (rel, fade, flop)
    if key in cache: return cache[key]
    out = T + rel.replace('/', '_') + ('_f' if fade else '') + ('_m' if flop else '') + '.png'
    subprocess.run(['rsvg-convert', A + rel + '.svg', '-o', out], check=True)
    if fade or flop:
        cmd = ['convert', out]
        if flop: cmd += ['-flop']
        if fade: cmd += ['-channel', 'A', '-fx', 'max(u-100/255,0)', '+channel']
        subprocess.run(cmd + [out], check=True)
    cache[key] = out
    return out
def size(p):
    r = subprocess.run(['identify', '-format', '%w %h', p], capture_output=True, text=True).stdout.split()
    return int(r[0]), int(r[1])
ops = []
def centre(rel, x, y, **kw):
    p = png(rel, **kw); w, h = size(p)
    ops.append((p, x - w // 2, y - h // 2))
def tl(rel, x, y, **kw):
    ops.append((png(rel, **kw), x, y))
def panel(w, h, x, y):
    p = T + f'panel{w}x{h}.png'
    subprocess.run(['convert', '-size', f'{w}x{h}', 'xc:#EEEEEE', '-fill', '#DDDDDD', '-draw', f'rectangle 1,1 {w-2},{h-2}',
                    '-alpha', 'set', '-fill', 'none', '-draw', f'color 0,0 point', '-draw', f'color {w-1},0 point',
                    '-draw', f'color 0,{h-1} point', '-draw', f'color {w-1},{h-1} point', p], check=True)
    ops.append((p, x - w // 2, y - h // 2))

mode = sys.argv[1] if len(sys.argv) > 1 else 'full'
tl('background/02-club', 0, 0)
seats = [(171, 184), (263, 185), (356, 186)]
anch = [(171, 124), (263, 125), (356, 125)]
for t, (ax, ay) in enumerate(anch):
    for j in range(3):
        if mode == 'full' or t != 1:
            centre('misc/00-small-bottle', ax + 8 * j - 8, ay + 34)
if mode != 'empty':
    centre('background/00-neon-sign-dark', 168, 57)
    centre('bartender/05-filling-crate', 129, 95)
    centre('bartender/01-playing-a', 264, 70)
    centre('bartender/07-handing-drink', 336, 131)
    centre('background/01-speakers-pumping', 299, 97)
    for t, (sx, sy) in enumerate(seats):
        centre(f'barsnubbar/{2*t*1 + (1 if t == 1 else 0):02d}-guest{t+1}-{"cheering" if t == 1 else "waiting"}', sx, sy)
    for t, (ax, ay) in enumerate(anch):
        if t == 1: continue
        centre('misc/04-speech-bubble', ax, ay, fade=True, flop=(t == 2))
        for j in range(3 - t):
            centre('misc/07-green-bottle', ax + 8 * j - 8, ay)
    dpos = [(51, 240, '09-dancer4-dance-a'), (151, 245, '04-dancer2-dance-b'), (251, 250, '08-dancer3-standing'), (351, 250, '00-dancer1-dance-a')]
    for x, y, f in dpos:
        centre('dansare/' + f, x, y)
panel(82, 17, 183, 290); panel(51, 18, 73, 290); panel(98, 20, 323, 289)
if mode != 'empty':
    centre('misc/04-speech-bubble', 271, 180, fade=True); centre('misc/06-music-notes', 271, 180)
    centre('misc/04-speech-bubble', 371, 180, fade=True); centre('misc/05-skull', 371, 180)
for i, d in enumerate('1234'):
    tl(f'numbers/{int(d):02d}-digit{d}', 143 + 14 * i, 275)
for i in range(3):
    tl('misc/03-owner-face', 50 + 16 * i, 282)
for i in range(7):
    tl('misc/07-green-bottle', 280 + 9 * i, 279)
cmd = ['convert']
first = True
for p, x, y in ops:
    if first:
        cmd += [p]; first = False
    else:
        cmd += [p, '-geometry', f'+{x}+{y}', '-composite']
cmd += ['/tmp/art/scene_' + mode + '.png']
subprocess.run(cmd, check=True)
subprocess.run(['convert', '/tmp/art/scene_' + mode + '.png', '-scale', '200%', '/tmp/art/scene_' + mode + '2x.png'], check=True)
