#!/usr/bin/env python3
"""Puts the web page together: the engine's .js and .wasm and the page's own files under
content-hashed names (so that a server may let browsers keep them for a year), the HTML
naming them, and a size report of everything the page loads, raw and compressed."""
import argparse
import gzip
import hashlib
import os
import re
import shutil
import sys

BUDGET = 1_500_000  # bytes, compressed: everything the page loads


def hashed(path, out_dir, stem, ext):
    data = open(path, 'rb').read()
    digest = hashlib.sha256(data).hexdigest()[:12]
    name = f'{stem}.{digest}{ext}'
    with open(os.path.join(out_dir, name), 'wb') as f:
        f.write(data)
    return name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--engine', required=True, help='the linked zorvik.js (zorvik.wasm beside it)')
    ap.add_argument('--page', required=True, help='folder of index.html, page.js, zorvik.css')
    ap.add_argument('--icon', required=True, help="the game's icon as SVG")
    ap.add_argument('--out', required=True)
    a = ap.parse_args()

    if os.path.isdir(a.out):
        shutil.rmtree(a.out)
    os.makedirs(a.out)
    wasm = os.path.splitext(a.engine)[0] + '.wasm'
    names = {
        'engine': hashed(a.engine, a.out, 'zorvik', '.js'),
        'wasm': hashed(wasm, a.out, 'zorvik', '.wasm'),
        'page': hashed(os.path.join(a.page, 'page.js'), a.out, 'page', '.js'),
        'style': hashed(os.path.join(a.page, 'zorvik.css'), a.out, 'zorvik', '.css'),
        'icon': hashed(a.icon, a.out, 'icon', '.svg'),
    }
    html = open(os.path.join(a.page, 'index.html'), encoding='utf-8').read()
    html = re.sub(r'@(\w+)@', lambda m: names[m.group(1)], html)
    with open(os.path.join(a.out, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(html)

    rows, raw_total, gz_total = [], 0, 0
    for name in ['index.html'] + sorted(names.values()):
        data = open(os.path.join(a.out, name), 'rb').read()
        gz = len(gzip.compress(data, 9))
        rows.append(f'{name:40} {len(data):>10} {gz:>10}')
        raw_total += len(data)
        gz_total += gz
    report = '\n'.join([f'{"file":40} {"bytes":>10} {"gzip -9":>10}'] + rows +
                       [f'{"total":40} {raw_total:>10} {gz_total:>10}',
                        f'budget (compressed): {BUDGET} bytes, '
                        f'{"within" if gz_total <= BUDGET else "OVER"}']) + '\n'
    with open(os.path.join(a.out, 'sizes.txt'), 'w') as f:
        f.write(report)
    sys.stdout.write(report)
    return 0 if gz_total <= BUDGET else 1


if __name__ == '__main__':
    sys.exit(main())
