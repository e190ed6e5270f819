'use strict';
// The service worker: the files of one build of the site, kept under a cache named for its
// version, so that after one visit the game loads and plays without the network. A new build's
// worker takes every file as its digest says, or none (a server caught halfway through an upload
// is tried again on the next visit), and then takes over from the old one; each worker serves its
// own build's files only, so that a page never mixes two builds.
const version = '@VERSION@';
const cacheName = `letterhutsels-${version}`;
// [file, SHA-256]
const files = [
@FILES@];
const names = new Set(files.map(([name]) => name));

async function digestOf(response) {
  const bytes = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchBuild() {
  const cache = await caches.open(cacheName);
  await Promise.all(files.map(async ([name, digest]) => {
    const response = await fetch(name, {cache: 'reload'});
    if (!response.ok || await digestOf(response.clone()) !== digest) {
      throw new Error(`${name} is not the file of build ${version}`);
    }
    await cache.put(name, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchBuild().then(() => self.skipWaiting()).catch(async (error) => {
    await caches.delete(cacheName);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys
      .filter((key) => key.startsWith('letterhutsels-') && key !== cacheName)
      .map((key) => caches.delete(key)))));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (event.request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!names.has(name)) return;
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(name))
      .then((kept) => kept || fetch(event.request)));
});
