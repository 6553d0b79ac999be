// The player's folder as the page keeps it in the browser, and as one file that moves between
// browsers and the installed game (trompelino --export and --import): a plain POSIX tar (ustar)
// of the player's own files, by their paths inside the folder (records.dat, the mods' tables,
// screenshots, sessions). The page's script (page.js) uses
// window.trompelinoFolder before the game starts and when the player exports or imports.
'use strict';

window.trompelinoFolder = (() => {
  // records.dat holds five records of 9 bytes; the game reads no more than those.
  const kRecordsSize = 45;
  // Beyond these a stored file is not the game's: reported, never loaded.
  const kMaxRecordsBytes = 64 * 1024;
  const kMaxFileBytes = 64 * 1024 * 1024;
  const kMaxFiles = 1000;
  const kMaxDepth = 3;
  const kBlock = 512;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // A path inside the folder: names of letters, digits, '.', '_' and '-', none starting with '.',
  // at most kMaxDepth deep.
  function plainPath(name) {
    if (typeof name !== 'string' || name.length === 0 || name.length > 100) return false;
    const parts = name.split('/');
    return parts.length <= kMaxDepth && parts.every((part) => /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(part));
  }

  // The player's own files, the only ones a folder file carries (the installed game keeps the
  // same rule): records.dat, the mods' tables (scores/NAME-DIGEST, and mods/NAME as earlier
  // versions kept them), screenshots and sessions (those two also one folder down).
  const kPlayerFile = new RegExp('^(records\\.dat|(mods|scores)/[A-Za-z0-9_-][A-Za-z0-9._-]*/records\\.dat|' +
    '([A-Za-z0-9_-][A-Za-z0-9._-]*/)?[A-Za-z0-9_-][A-Za-z0-9._-]*\\.(rec|png))$');
  function playerFile(name) {
    return typeof name === 'string' && name.length <= 100 && kPlayerFile.test(name);
  }

  // The hidden new version of a file (".records.dat.XXXXXX") that the game was writing when the
  // folder was stored: left over, and removed when the folder is loaded.
  function leftover(name) {
    return typeof name === 'string' && /(^|\/)\.[A-Za-z0-9_-][A-Za-z0-9._-]*\.[A-Za-z0-9]{6}$/.test(name);
  }

  const kb = (bytes) => (bytes >= 1024 * 1024 ? `${(bytes / 1024 / 1024).toFixed(1)} MB`
    : `${bytes} byte${bytes === 1 ? '' : 's'}`);

  // What is wrong with the folder's files ({path: bytes}, regular files only), in words for the
  // player; records.dat must be there.
  function problemsOfFiles(files) {
    const problems = [];
    if (files['records.dat'] === undefined) problems.push('no hay records.dat');
    for (const [name, bytes] of Object.entries(files)) {
      if (name !== 'records.dat' && !name.endsWith('/records.dat')) continue;
      if (bytes.length < kRecordsSize) {
        problems.push(`${name} tiene ${kb(bytes.length)}, y la tabla ocupa ${kRecordsSize}`);
      } else if (bytes.length > kMaxRecordsBytes) {
        problems.push(`${name} ocupa ${kb(bytes.length)}: no es una tabla de récords`);
      }
    }
    return problems;
  }

  // Checks the stored entries of the folder (IndexedDB's, as the file system stores them: key
  // /player/PATH, value {timestamp, mode, contents}) before the game sees any of them. Returns
  // the problems in words (none: the folder is sound) and the files that can be kept, by path.
  function checkStored(entries, root) {
    const problems = [];
    const files = {};
    const isDir = (mode) => (mode & 0o170000) === 0o040000;
    const isFile = (mode) => (mode & 0o170000) === 0o100000;
    if (entries.length > kMaxFiles) problems.push(`${entries.length} entradas`);
    for (const [key, value] of entries.slice(0, kMaxFiles)) {
      const name = typeof key === 'string' && key.startsWith(`${root}/`) ? key.slice(root.length + 1) : null;
      if (name !== null && leftover(name)) continue;
      const object = value !== null && typeof value === 'object';
      // Folders on the way to the player's files, and the player's files.
      const folder = object && typeof value.mode === 'number' && isDir(value.mode);
      const plain = name !== null && (folder ? plainPath(name) : playerFile(name));
      const what = plain ? name : 'una entrada';
      // The file system stores a file's bytes as whatever typed array held them.
      const contents = object && ArrayBuffer.isView(value.contents) && !(value.contents instanceof DataView)
        ? new Uint8Array(value.contents.buffer, value.contents.byteOffset, value.contents.byteLength) : null;
      if (!plain) {
        problems.push('una entrada con un nombre que no es de un fichero');
      } else if (!object || typeof value.mode !== 'number') {
        problems.push(`${what} está vacía`);
      } else if (!(value.timestamp instanceof Date) || Number.isNaN(value.timestamp.getTime())) {
        problems.push(`${what} no tiene una fecha válida`);
      } else if (isDir(value.mode)) {
        if (name === 'records.dat') problems.push('records.dat es una carpeta');
      } else if (!isFile(value.mode)) {
        problems.push(`${what} no es un fichero`);
      } else if (contents === null) {
        problems.push(`${what} no tiene contenido`);
      } else if (contents.length > kMaxFileBytes) {
        problems.push(`${what} ocupa ${kb(contents.length)}`);
      }
      // Whatever can be read is kept, for the copy the player takes before starting afresh.
      if (plain && contents !== null && contents.length <= kMaxFileBytes && !folder) files[name] = contents;
    }
    if (problems.length === 0) problems.push(...problemsOfFiles(files).filter((p) => p !== 'no hay records.dat'));
    return { problems, files };
  }

  // The folder's files ({path: bytes}) as one ustar file.
  function tar(files) {
    const blocks = [];
    const now = Math.floor(Date.now() / 1000);
    for (const [name, bytes] of Object.entries(files).sort(([a], [b]) => (a < b ? -1 : 1))) {
      const header = new Uint8Array(kBlock);
      const field = (offset, length, text) => header.set(encoder.encode(text).subarray(0, length), offset);
      const octal = (offset, length, value) => field(offset, length, value.toString(8).padStart(length - 1, '0'));
      field(0, 100, name);
      octal(100, 8, 0o644);
      octal(108, 8, 0);
      octal(116, 8, 0);
      octal(124, 12, bytes.length);
      octal(136, 12, now);
      header.fill(0x20, 148, 156);
      field(156, 1, '0');
      field(257, 6, 'ustar');
      field(263, 2, '00');
      let sum = 0;
      for (const b of header) sum += b;
      field(148, 8, `${sum.toString(8).padStart(6, '0')}\0 `);
      blocks.push(header, bytes);
      const pad = (kBlock - (bytes.length % kBlock)) % kBlock;
      if (pad) blocks.push(new Uint8Array(pad));
    }
    blocks.push(new Uint8Array(2 * kBlock));
    return new Blob(blocks, { type: 'application/x-tar' });
  }

  // The entries of a ustar (or plain tar) file, in order: {path, type ('0' a file, '5' a folder,
  // ...), bytes (of a file)}; throws an Error in words for the player when it is not a tar or is
  // cut short, or an entry is larger than maxBytes.
  function tarEntries(data, maxBytes = kMaxFileBytes) {
    const bytes = new Uint8Array(data);
    const entries = [];
    for (let at = 0; ; ) {
      if (at + kBlock > bytes.length) throw new Error('el fichero está cortado');
      const header = bytes.subarray(at, at + kBlock);
      if (header.every((b) => b === 0)) break;
      const text = (offset, length) => {
        const field = header.subarray(offset, offset + length);
        const end = field.indexOf(0);
        return decoder.decode(end < 0 ? field : field.subarray(0, end));
      };
      let sum = 0;
      for (let i = 0; i < kBlock; i++) sum += i >= 148 && i < 156 ? 0x20 : header[i];
      if (parseInt(text(148, 8).trim(), 8) !== sum) throw new Error('no es un fichero tar');
      const size = parseInt(text(124, 12).trim() || '0', 8);
      const type = text(156, 1) || '0';
      const prefix = text(257, 6).startsWith('ustar') ? text(345, 155) : '';
      const path = (prefix ? `${prefix}/` : '') + text(0, 100).replace(/^\.\//, '');
      if (!Number.isSafeInteger(size) || size < 0) throw new Error('no es un fichero tar');
      at += kBlock;
      const entry = { path, type };
      if (type === '0') {
        if (size > maxBytes) throw new Error(`${plainPath(path) ? path : 'un fichero'} ocupa ${kb(size)}`);
        if (at + size > bytes.length) throw new Error('el fichero está cortado');
        entry.bytes = bytes.slice(at, at + size);
      }
      entries.push(entry);
      at += Math.ceil(size / kBlock) * kBlock;
    }
    return entries;
  }

  // The files of a tar file of the player's folder, by path; throws an Error in words for the
  // player when it is not one the page takes: only regular files with plain paths, of sizes the
  // game can have, and records.dat among them sound.
  function untar(data) {
    const files = {};
    let count = 0;
    for (const { path: name, type, bytes } of tarEntries(data)) {
      if (type === '5') {
        // A folder: its files come by their own paths.
      } else if (type !== '0') {
        throw new Error(`${plainPath(name) ? name : 'una entrada'} no es un fichero normal`);
      } else if (!playerFile(name)) {
        throw new Error(`${plainPath(name) ? name : 'un nombre'} no es un fichero del jugador`);
      } else if (++count > kMaxFiles) {
        throw new Error(`tiene más de ${kMaxFiles} ficheros`);
      } else {
        files[name] = bytes;
      }
    }
    const problems = problemsOfFiles(files);
    if (problems.length) throw new Error(problems.join('; '));
    return files;
  }

  return { checkStored, tar, tarEntries, untar, playerFile, leftover };
})();
