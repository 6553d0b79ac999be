// The board of a score server (trompelino-scores), for a page that is given one: the address in
// <meta name="trompelino-scores" content="https://...">, empty for none. A button beside the
// others opens the best scores of the game's own data; when the page keeps sessions
// (trompelinoPage.lastSession), the same panel offers to send the last game, and nothing is sent
// unless the player presses it. The server replays every session itself, so what it shows is
// what the games really scored.
'use strict';

(() => {
  const meta = document.querySelector('meta[name="trompelino-scores"]');
  const address = meta ? meta.content.trim().replace(/\/+$/, '') : '';
  const page = window.trompelinoPage;
  if (!/^https?:\/\//.test(address) || !page) return;

  const style = document.createElement('style');
  style.textContent = `
    #scores { position: absolute; inset: 8% 12%; overflow: auto; padding: 1em 1.5em;
      background: rgba(0, 0, 24, 0.94); color: #e8e8ff; font: 16px monospace;
      border: 2px solid #ffd040; z-index: 10; }
    #scores h2 { margin: 0 0 .6em; color: #ffd040; letter-spacing: .1em; font-size: 20px; }
    #scores table { border-collapse: collapse; width: 100%; }
    #scores td { padding: .15em .5em; }
    #scores td.n { text-align: right; }
    #scores p { margin: .8em 0 0; }
    #scores button { font: inherit; margin-top: .8em; }`;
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

  function line(text) {
    const p = document.createElement('p');
    p.textContent = text;
    panel.append(p);
    return p;
  }

  async function json(path, options) {
    const response = await fetch(address + path, { cache: 'no-store', ...options });
    const body = await response.json().catch(() => ({}));
    if (!response.ok && response.status !== 202) {
      throw new Error(body.error || `HTTP ${response.status}`);
    }
    return body;
  }

  // The game's own board: the level set the server calls "trompelino", else its busiest.
  async function showBoard() {
    panel.replaceChildren();
    const title = document.createElement('h2');
    title.textContent = 'RECORDS';
    panel.append(title);
    try {
      const { boards } = await json('/boards');
      const board = boards.find((b) => b.label === 'trompelino') || boards[0];
      if (!board) {
        line('NINGUN RECORD TODAVIA.');
      } else {
        const { scores } = await json(`/boards/${board.levelset}?limit=10`);
        const table = document.createElement('table');
        for (const s of scores) {
          const row = table.insertRow();
          for (const [text, number] of [[s.rank, true], [s.name, false], [s.score, true]]) {
            const cell = row.insertCell();
            cell.textContent = String(text);
            if (number) cell.className = 'n';
          }
        }
        panel.append(table);
      }
    } catch (error) {
      line(`El servidor no contesta: ${error.message}`);
    }
    offerSubmission();
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = 'Cerrar';
    close.addEventListener('click', hide);
    panel.append(close);
  }

  function offerSubmission() {
    if (typeof page.lastSession !== 'function') {
      line('Esta página aún no guarda las partidas: solo muestra la tabla.');
      return;
    }
    const session = page.lastSession();
    if (!session) return;
    const send = document.createElement('button');
    send.type = 'button';
    send.textContent = 'Enviar la última partida';
    const said = line('');
    send.addEventListener('click', async () => {
      send.disabled = true;
      try {
        const answer = await json('/sessions', {
          method: 'POST', body: session, headers: { 'Content-Type': 'text/plain' },
        });
        said.textContent = `Enviada: sesión ${answer.id}. El servidor la está comprobando.`;
        for (let i = 0; i < 120; i++) {
          await new Promise((resolve) => setTimeout(resolve, 500));
          const verdict = await json(`/sessions/${answer.id}/verdict`);
          if (verdict.state === 'verified') {
            const games = verdict.games.map((g) => `${g.score} ${g.name}`.trim()).join(', ');
            said.textContent = `Comprobada: ${games || 'ninguna partida terminada'}.`;
            return;
          }
          if (verdict.state === 'refused') {
            said.textContent = `Rechazada: ${verdict.reason}`;
            return;
          }
        }
      } catch (error) {
        said.textContent = `No se pudo enviar: ${error.message}`;
        send.disabled = false;
      }
    });
    panel.append(send);
  }

  let pausedHere = false;
  function hide() {
    panel.hidden = true;
    if (pausedHere) page.resume();
    pausedHere = false;
  }
  open.addEventListener('click', () => {
    if (!panel.hidden) {
      hide();
      return;
    }
    if (!page.isPaused()) {
      page.pause();
      pausedHere = true;
    }
    panel.hidden = false;
    showBoard();
  });
})();
