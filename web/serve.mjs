// Serves the web build's site on this machine only (127.0.0.1), as a static host with compression would:
// files that shrink by a tenth or more gzipped are sent gzipped to browsers that accept it (the wasm, the
// script and the assets; the music is Vorbis already), each with its type, and an ETag so that a reload
// fetches nothing that did not change. Everything is read once, at start.
//
//   node web/serve.mjs [SITE] [PORT]      (default build/web/site, 8080; PORT 0 takes a free one)
//
// The browser test imports startServer() and serves on a port of its own.

import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, relative, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

function loadSite(site) {
  const files = new Map();
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) {
        walk(path);
        continue;
      }
      const body = readFileSync(path);
      const gzipped = gzipSync(body, { level: 9 });
      files.set('/' + relative(site, path).split('\\').join('/'), {
        body,
        gzipped: gzipped.length <= body.length * 0.9 ? gzipped : null,
        type: TYPES[extname(name)] || 'application/octet-stream',
        etag: '"' + createHash('sha1').update(body).digest('hex').slice(0, 20) + '"',
      });
    }
  };
  walk(site);
  return files;
}

// Resolves to { server, url, sent } once listening; sent counts the bytes of every response body.
export function startServer(site, port = 0) {
  const files = loadSite(resolve(site));
  const sent = { bytes: 0, byPath: {} };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = files.get(path === '/' ? '/index.html' : path);
    if (!file || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(file ? 405 : 404, { 'Content-Type': 'text/plain' });
      response.end(file ? 'method not allowed\n' : 'not found\n');
      return;
    }
    const headers = { 'Content-Type': file.type, 'ETag': file.etag, 'Cache-Control': 'no-cache' };
    if (request.headers['if-none-match'] === file.etag) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    let body = file.body;
    if (file.gzipped && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = file.gzipped;
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    sent.bytes += body.length;
    sent.byPath[path] = (sent.byPath[path] || 0) + body.length;
    response.end(body);
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/`, sent });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const site = process.argv[2] || 'build/web/site';
  const port = Number(process.argv[3] ?? 8080);
  try {
    statSync(join(site, 'index.html'));
  } catch {
    console.error(`web-serve: ${site}/index.html is missing: build the site first (make web)`);
    process.exit(1);
  }
  startServer(site, port).then(({ url }) => {
    console.log(`Murkhold is served at ${url} (on this machine only). Open it in a browser; Ctrl+C stops.`);
  }, (error) => {
    console.error(`web-serve: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
