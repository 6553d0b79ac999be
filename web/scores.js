// The board of a score server (trompelino-scores), for a page that is given one: the address in
// <meta name="trompelino-scores" content="https://...">, empty for none. A button beside the
// others (RECORDS in the touch panel) pauses the game and opens the best scores of the game's
// own data, and offers to send the page's last session (trompelinoPage.lastSession); nothing is
// sent unless the player presses that. The server replays every session itself, so what it shows
// is what the games really scored; once it has, the panel says so and shows the board the
// session landed on, its games marked.
'use strict';

(() => {
  const meta = document.querySelector('meta[name="trompelino-scores"]');
  const address = meta ? meta.content.trim().replace(/\/+$/, '') : '';
  const page = window.trompelinoPage;
  if (!/^https?:\/\//.test(address) || !page) return;

  const kShown = 10;       // rows of a board, besides the player's own further down
  const kPollMs = 500;     // how often the verdict is asked for
  const kPatienceMs = 120000;

  const style = document.createElement('style');
  style.textContent = `
    #scores { position: absolute; inset: 8% 12%; overflow: auto; padding: 1em 1.5em;
      background: rgba(0, 0, 24, 0.94); color: #e8e8ff; font: 16px monospace;
      border: 2px solid #ffd040; z-index: 10; }
    #scores h2 { margin: 0 0 .6em; color: #ffd040; letter-spacing: .1em; font-size: 20px; }
    #scores table { border-collapse: collapse; width: 100%; }
    #scores td { padding: .15em .5em; }
    #scores td.n { text-align: right; }
    #scores tr.mine { color: #000018; background: #ffd040; }
    #scores a { color: #80c0ff; }
    #scores p { margin: .8em 0 0; }
    #scores button { font: inherit; margin-top: .8em; margin-right: .6em; }
    /* On a touch screen the board takes the whole screen, its buttons large enough for a thumb;
       the panel's button for it stays when the game has ended, to send that game. */
    html.touch #scores { position: fixed; inset: 3vmin; z-index: 20; padding: 3vmin 4vmin;
      font-size: clamp(12px, 3.4vmin, 20px); }
    html.touch #scores h2 { font-size: 1.2em; margin-bottom: .4em; }
    html.touch #scores button { min-height: 44px; min-width: 44px; }
    html.touch #touch.ended .buttons button.records { visibility: visible; }`;
  document.head.append(style);

  const open = document.createElement('button');
  open.type = 'button';
  open.id = 'records';
  open.title = 'Records';
  open.setAttribute('aria-label', 'Records');
  open.textContent = '★';
  document.getElementById('controls').append(open);

  const panel = document.createElement('section');
  panel.id = 'scores';
  panel.hidden = true;
  document.getElementById('screen').append(panel);

  function element(tag, text, parent = panel) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    parent.append(e);
    return e;
  }

  async function json(path, options) {
    const response = await fetch(address + path, { cache: 'no-store', ...options });
    const body = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(body.error || `HTTP ${response.status}`);
    return body;
  }

  // What became of the last session sent: shown each time the panel opens, until another is sent.
  const sent = { id: null, levelset: null, text: '' };
  let told = null;  // the line that says it, while the panel shows it
  function tell(text) {
    sent.text = text;
    if (told) told.textContent = text;
  }

  // The panel anew: the board of levelset (the game's own when none), the offer to send, Cerrar.
  // An older drawing still waiting for the server gives way to a newer one.
  let drawing = 0;
  async function draw(levelset) {
    const mine = ++drawing;
    const parts = document.createDocumentFragment();
    const title = element('h2', 'RECORDS', parts);
    try {
      let board = levelset;
      let label = '';
      const { boards } = await json('/boards');
      const known = boards.find((b) => (board ? b.levelset === board : b.label === 'trompelino')) ||
        (board ? null : boards[0]);
      if (known) {
        board = known.levelset;
        label = known.label;
      }
      if (!board) {
        element('p', 'NINGUN RECORD TODAVIA.', parts);
      } else {
        const { scores } = await json(`/boards/${board}?limit=100`);
        if (label && label !== 'trompelino') title.textContent = `RECORDS: ${label}`;
        const table = element('table', undefined, parts);
        for (const s of scores) {
          const own = s.session === sent.id;
          if (s.rank > kShown && !own) continue;
          const row = table.insertRow();
          if (own) row.className = 'mine';
          for (const [text, number] of [[s.rank, true], [s.name, false], [s.score, true]]) {
            const cell = row.insertCell();
            cell.textContent = String(text);
            if (number) cell.className = 'n';
          }
        }
        if (scores.length === 0) element('p', 'NINGUN RECORD TODAVIA.', parts);
        const link = element('a', 'La tabla entera', element('p', undefined, parts));
        link.href = `${address}/boards/${board}.html`;
        link.target = '_blank';
        link.rel = 'noopener';
      }
    } catch (error) {
      element('p', `El servidor no contesta: ${error.message}`, parts);
    }
    const line = await offer(parts);
    const close = element('button', 'Cerrar', parts);
    close.type = 'button';
    close.addEventListener('click', hide);
    if (mine !== drawing || panel.hidden) return;
    panel.replaceChildren(parts);
    told = line;
  }

  // The last session the page kept (its bytes), null for none yet, undefined when the page keeps
  // none at all.
  async function lastSession() {
    if (typeof page.lastSession !== 'function') return undefined;
    try {
      return (await page.lastSession()) || null;
    } catch (error) {
      console.warn('Trompelino: la última partida no se puede leer:', error.message);
      return null;
    }
  }

  // The offer to send the last session, with the line that says what became of the last one sent
  // (returned).
  async function offer(parts) {
    const session = await lastSession();
    if (session === undefined) {
      element('p', 'Esta página aún no guarda las partidas: solo muestra la tabla.', parts);
      return null;
    }
    const line = element('p', sent.text, parts);
    if (session === null) {
      if (!sent.text) line.textContent = 'Aún no hay ninguna partida que enviar.';
      return line;
    }
    const send = element('button', 'Enviar la última partida', parts);
    send.type = 'button';
    send.addEventListener('click', () => submit(session, send));
    return line;
  }

  async function submit(session, send) {
    send.disabled = true;
    tell('Enviando…');
    let answer;
    try {
      answer = await json('/sessions', {
        method: 'POST', body: session, headers: { 'Content-Type': 'application/octet-stream' },
      });
    } catch (error) {
      tell(`No se pudo enviar: ${error.message}`);
      send.disabled = false;
      return;
    }
    sent.id = answer.id;
    sent.levelset = null;
    tell(`Enviada: sesión ${answer.id}. El servidor la está comprobando…`);
    const until = performance.now() + kPatienceMs;
    while (performance.now() < until) {
      let verdict;
      try {
        verdict = await json(`/sessions/${answer.id}/verdict`);
      } catch (error) {
        tell(`Sesión ${answer.id}: el servidor no contesta (${error.message}).`);
        send.disabled = false;
        return;
      }
      if (verdict.state === 'verified') {
        const games = verdict.games.map((g) => `${g.score} ${g.name}`.trim()).join(', ');
        tell(games ? `Comprobada: ${games}.` :
          `Comprobada, pero sin partida terminada para la tabla${verdict.reason ? ` (${verdict.reason})` : ''}.`);
        sent.levelset = verdict.levelset || null;
        if (!panel.hidden) draw(sent.levelset);
        return;
      }
      if (verdict.state === 'refused') {
        tell(`Rechazada: ${verdict.reason}`);
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, kPollMs));
    }
    tell(`Sesión ${answer.id}: el servidor aún no la ha comprobado; mira la tabla más tarde.`);
  }

  // The game stands still behind the board, and plays on when it closes if it was playing.
  let pausedHere = false;
  let ended = false;
  function hide() {
    panel.hidden = true;
    told = null;
    if (pausedHere) page.resume();
    pausedHere = false;
  }
  // A game paused here gives its session so far a moment later (on('session')); the panel
  // offers it once it is there, or after a while without it.
  let sessionCame = null;
  try {
    page.on('session', () => {
      if (sessionCame) sessionCame();
    });
  } catch {
    // A page that says nothing of its sessions.
  }
  function sessionSoon() {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        sessionCame = null;
        resolve();
      }, 2000);
      sessionCame = () => {
        clearTimeout(timer);
        sessionCame = null;
        resolve();
      };
    });
  }
  async function toggle() {
    if (!panel.hidden) {
      hide();
      return;
    }
    let soon = null;
    if (!ended && !page.isPaused()) {
      soon = sessionSoon();
      page.pause();
      pausedHere = true;
    }
    panel.hidden = false;
    panel.replaceChildren();
    element('h2', 'RECORDS');
    if (soon) await soon;
    if (!panel.hidden) draw(sent.levelset);
  }
  open.addEventListener('click', toggle);
  page.on('ended', () => {
    ended = true;
    pausedHere = false;
  });
  // Played on by other means (a tap on the picture): the board goes.
  page.on('pause', (paused) => {
    if (!paused && pausedHere) {
      pausedHere = false;
      panel.hidden = true;
      told = null;
    }
  });

  // In the touch layout the corner's buttons are hidden: the panel (touch.js) gets one of its own.
  const touchButtons = document.querySelector('#touch .buttons');
  if (touchButtons) {
    const touchOpen = element('button', 'RECORDS', touchButtons);
    touchOpen.type = 'button';
    touchOpen.className = 'records';
    touchOpen.title = 'Records';
    // A finger on it is no drag on the panel and no click for the game.
    touchOpen.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      toggle();
    });
    touchOpen.addEventListener('click', (event) => event.preventDefault());
  }
})();
