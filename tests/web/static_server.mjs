// A small static server for the page's tests: the built site on a free loopback port, with
// the types, cache lifetimes and content security policy zorvik-server gives /play/.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
export const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; worker-src 'self' blob:; " +
  "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

// Serves `dir` at /play/; `extra(req, res)` may answer other paths (true when it did).
export async function serveSite(dir, extra) {
  const stats = { bytes: 0, requests: 0 };
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    if (extra && (await extra(req, res, url))) return;
    if (!url.pathname.startsWith('/play/')) { res.writeHead(404); res.end(); return; }
    let rest = url.pathname.slice('/play/'.length) || 'index.html';
    rest = normalize(rest);
    if (rest.startsWith('..') || rest.includes('/')) { res.writeHead(404); res.end(); return; }
    try {
      const body = await readFile(join(dir, rest));
      stats.bytes += body.length;
      stats.requests += 1;
      res.writeHead(200, { 'Content-Type': types[extname(rest)] || 'application/octet-stream',
        'Content-Security-Policy': policy, 'Content-Length': body.length });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, stats, base: `http://127.0.0.1:${server.address().port}` };
}
