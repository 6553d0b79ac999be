// What the page plays instead of a plain game: a session to replay (a file dropped on the page,
// or ?session=ADDRESS on this page's own site) or a mod (a folder or a tar dropped on the page).
// A dropped file is kept in the browser's storage and the page starts again on it, since the
// game runs once from its start. Everything here is a stranger's file: sizes and names are
// bounded before the game sees them, and the game's own checks of a session or a mod apply
// (page.js hands them to it as --replay FILE and --mod DIR).
'use strict';

window.trompelinoReplays = (() => {
  // Far more than any game: a move every frame of an hour of play takes under 1 MB.
  const kMaxSessionBytes = 32 * 1024 * 1024;
  // A mod is a folder of data files, the largest the game reads 64000 bytes.
  const kMaxModFiles = 200;
  const kMaxModBytes = 64 * 1024 * 1024;
  // A mod's name and its files' names: one plain name each, as the game's folder holds them.
  const plainName = (name) => typeof name === 'string' && name.length <= 64 &&
    /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name);

  const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(0)} MB`;

  // The dropped thing waits in a database of its own, beside the player's folder, for the page's
  // next start, which takes it (once).
  function open(folderName) {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(`${folderName}:dejado`, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('dejado');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function keep(folderName, value) {
    const db = await open(folderName);
    try {
      await new Promise((resolve, reject) => {
        const transaction = db.transaction('dejado', 'readwrite');
        transaction.objectStore('dejado').put(value, 'next');
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  async function take(folderName) {
    let db;
    try {
      db = await open(folderName);
    } catch {
      return null;
    }
    try {
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction('dejado', 'readwrite');
        const store = transaction.objectStore('dejado');
        const request = store.get('next');
        store.delete('next');
        transaction.oncomplete = () => resolve(request.result || null);
        transaction.onerror = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  // A session of this page's own site, read to at most kMaxSessionBytes.
  async function fetchSession(address) {
    let url;
    try {
      url = new URL(address, location.href);
    } catch {
      throw new Error('la dirección no es válida');
    }
    if (url.origin !== location.origin) throw new Error('solo se repiten sesiones de este mismo sitio');
    const response = await fetch(url, { credentials: 'same-origin', cache: 'no-store' });
    if (new URL(response.url).origin !== location.origin) throw new Error('la dirección lleva a otro sitio');
    if (!response.ok) throw new Error(`el servidor contesta ${response.status}`);
    if (Number(response.headers.get('Content-Length')) > kMaxSessionBytes) {
      throw new Error(`ocupa más de ${mb(kMaxSessionBytes)}`);
    }
    const reader = response.body.getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kMaxSessionBytes) {
        reader.cancel();
        throw new Error(`ocupa más de ${mb(kMaxSessionBytes)}`);
      }
      pieces.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  }

  async function sessionFile(file) {
    if (file.size > kMaxSessionBytes) throw new Error(`ocupa más de ${mb(kMaxSessionBytes)}`);
    return new Uint8Array(await file.arrayBuffer());
  }

  // The files of a mod, {name: bytes}, checked for count, size and names.
  function modFiles(entries) {
    const files = {};
    let total = 0;
    for (const [name, bytes] of entries) {
      if (!plainName(name)) throw new Error(`${/^[\x20-\x7e]{1,64}$/.test(name) ? name : 'un nombre'} no es un nombre de fichero del juego`);
      if (Object.keys(files).length >= kMaxModFiles) throw new Error(`tiene más de ${kMaxModFiles} ficheros`);
      total += bytes.length;
      if (total > kMaxModBytes) throw new Error(`ocupa más de ${mb(kMaxModBytes)}`);
      files[name] = bytes;
    }
    if (Object.keys(files).length === 0) throw new Error('no tiene ficheros');
    return files;
  }

  // A mod as a tar: its files at the top, or in one folder, which names the mod.
  function modOfTar(data, fileName) {
    const entries = [];
    let folder = null;
    for (const { path, type, bytes } of window.trompelinoFolder.tarEntries(data, kMaxModBytes)) {
      const parts = path.replace(/^(\.\/)+/, '').replace(/\/$/, '').split('/');
      const inFolder = parts.length === 2 || type === '5';
      if (parts.length > 2 || (type === '5' && parts.length > 1) ||
          (inFolder && folder !== null && folder !== parts[0])) {
        throw new Error('un mod es una sola carpeta');
      }
      if (inFolder) folder = parts[0];
      if (type === '0') entries.push([parts[parts.length - 1], bytes]);
      else if (type !== '5') throw new Error('solo lleva ficheros normales');
    }
    const name = folder !== null ? folder : fileName.replace(/\.tar$/i, '');
    return { name, files: modFiles(entries) };
  }

  // A mod as a folder dropped on the page (the entry of a drop's item): the files at its top.
  async function modOfFolder(entry) {
    const reader = entry.createReader();
    const children = [];
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      children.push(...batch);
      if (children.length > kMaxModFiles * 2) throw new Error(`tiene más de ${kMaxModFiles} ficheros`);
    }
    const entries = [];
    for (const child of children) {
      // Only the folder's own files are the mod's, as the game looks them up.
      if (!child.isFile) continue;
      const file = await new Promise((resolve, reject) => child.file(resolve, reject));
      if (file.size > kMaxModBytes) throw new Error(`${child.name} ocupa más de ${mb(kMaxModBytes)}`);
      entries.push([child.name, new Uint8Array(await file.arrayBuffer())]);
    }
    return { name: entry.name, files: modFiles(entries) };
  }

  function checkModName(mod) {
    if (!plainName(mod.name)) throw new Error('el nombre del mod no es un nombre de carpeta sencillo');
    return mod;
  }

  return { keep, take, fetchSession, sessionFile, modOfTar, modOfFolder, checkModName, plainName };
})();
