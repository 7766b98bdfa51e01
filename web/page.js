// The page around braxo's engine: it moves bytes between the editor, the engine and the
// address, and shows what braxo says. Every formatting decision is the engine's.
'use strict';
(() => {
  // ---- DOS text: one byte per character, code page 437 above 127 ----
  const HIGH =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  const CHAR_OF = new Uint16Array(256);
  const BYTE_OF = new Map();
  for (let b = 0; b < 256; b++) {
    CHAR_OF[b] = b < 128 ? b : HIGH.charCodeAt(b - 128);
    BYTE_OF.set(CHAR_OF[b], b);
  }

  function decode(bytes) {
    const parts = [];
    const piece = new Uint16Array(8192);
    for (let at = 0; at < bytes.length; at += piece.length) {
      const n = Math.min(piece.length, bytes.length - at);
      for (let i = 0; i < n; i++) piece[i] = CHAR_OF[bytes[at + i]];
      parts.push(String.fromCharCode.apply(null, n === piece.length ? piece : piece.subarray(0, n)));
    }
    return parts.join('');
  }

  // The bytes of a text typed or pasted; a character DOS text cannot hold becomes '?'.
  function encode(text) {
    const bytes = new Uint8Array(text.length);
    let n = 0;
    let unknown = 0;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c < 128) {
        bytes[n++] = c;
        continue;
      }
      const b = BYTE_OF.get(c);
      if (b !== undefined) {
        bytes[n++] = b;
        continue;
      }
      if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) i++;  // one character, two units
      bytes[n++] = 63;
      unknown++;
    }
    return { bytes: bytes.subarray(0, n), unknown };
  }

  function base64url(bytes) {
    let bin = '';
    for (let at = 0; at < bytes.length; at += 8192) {
      bin += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function unbase64url(text) {
    const bin = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  }

  function hexBytes(hex) {
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
  }

  // ---- the page's parts ----
  const $ = (id) => document.getElementById(id);
  const input = $('input');
  const output = $('output');
  const lines = $('input-lines');
  const outputLines = $('output-lines');
  const changed = $('changed');
  const messages = $('messages');
  const statusLine = $('status');
  const words = $('options');
  const fileName = $('file-name');
  const controls = {
    p: $('opt-p'), b: $('opt-b'), i: $('opt-i'), c: $('opt-c'),
    h: $('opt-h'), settle: $('opt-settle'), spaces: $('opt-spaces'),
  };
  const DEFAULTS = { p: '1', b: '1', i: '4', c: '41' };

  const state = {
    bytes: new Uint8Array(0),  // the script as braxo reads it
    unknown: 0,                // characters typed that DOS text cannot hold
    name: 'SCRIPT.SLT',        // the name the download takes
    result: null,              // the last run: {status, output, messages, line, changed}
    timing: 0,                 // milliseconds from the last change to its output shown
    inputGutter: '',           // what each gutter shows now, so that a key redraws it only when it changes
    outputGutter: '',
  };
  let engine = null;

  // ---- the engine ----
  function run(bytes, optionWords) {
    const m = engine;
    const opts = encode(optionWords).bytes;
    const script = m._malloc(bytes.length + 1);
    const options = m._malloc(opts.length + 1);
    m.HEAPU8.set(bytes, script);
    m.HEAPU8.set(opts, options);
    m.HEAPU8[options + opts.length] = 0;
    const status = m._braxo_web_format(script, bytes.length, options);
    m._free(script);
    m._free(options);
    const out = m._braxo_web_output();
    const err = m._braxo_web_messages();
    const diff = m._braxo_web_changed() / 4;
    return {
      status,
      output: m.HEAPU8.slice(out, out + m._braxo_web_output_size()),
      messages: m.HEAPU8.slice(err, err + m._braxo_web_messages_size()),
      line: m._braxo_web_line(),
      changed: Array.from(m.HEAP32.subarray(diff, diff + m._braxo_web_changed_count())),
    };
  }

  // ---- showing a run ----
  // A gutter's numbers 1 to COUNT, those in MARKED (ascending) each in a <mark> of CLASS. Only
  // numbers and elements are made here: nothing of the script is read as markup.
  function showGutter(gutter, key, count, marked, className) {
    const drawn = count + ':' + className + ':' + marked.join(',');
    if (state[key] === drawn) return;
    state[key] = drawn;
    gutter.textContent = '';
    let from = 1;
    const plain = (to) => {  // the numbers from `from` to `to` - 1, each on its line
      if (to <= from) return;
      const run = [];
      for (let n = from; n < to; n++) run.push(n);
      gutter.append(run.join('\n') + '\n');
    };
    for (const n of marked) {
      if (n < from || n > count) continue;
      plain(n);
      const mark = document.createElement('mark');
      if (className) mark.className = className;
      mark.textContent = String(n);
      gutter.append(mark, '\n');
      from = n + 1;
    }
    plain(count + 1);
  }

  function showChanges(r, outputCount) {
    const marks = r.status === 0 ? r.changed : [];
    showGutter(outputLines, 'outputGutter', r.output.length === 0 ? 0 : outputCount, marks, 'changed');
    outputLines.scrollTop = output.scrollTop;
    if (r.status !== 0 || state.bytes.length === 0) changed.textContent = '';
    else if (marks.length === 0) changed.textContent = 'no line changed';
    else changed.textContent = `${marks.length} line${marks.length === 1 ? '' : 's'} changed`;
  }

  function countLines(text) {
    let n = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) n++;
    return n;
  }

  function showStatus(r) {
    statusLine.textContent = '';
    statusLine.className = r.status === 0 ? 'good' : 'bad';
    if (r.status === 0 && state.bytes.length === 0) {
      statusLine.className = '';
      statusLine.textContent = 'The script is empty.';
    } else if (r.status === 0) {
      statusLine.textContent = 'Status 0: formatted.';
    } else if (r.line > 0) {
      statusLine.append(`Status ${r.status}: braxo stopped; `);
      const go = document.createElement('a');
      go.href = '#';
      go.textContent = `go to line ${r.line}`;
      go.addEventListener('click', (e) => {
        e.preventDefault();
        goToLine(r.line);
      });
      statusLine.append(go, '.', stoppedNote(r));
    } else {
      statusLine.textContent = `Status ${r.status}: braxo stopped.` + stoppedNote(r);
    }
    let text = decode(r.messages).replace(/\x07/g, '');  // a terminal rings the bell; the page does not
    if (state.unknown > 0) {
      text += `\n(page) ${state.unknown} character${state.unknown === 1 ? '' : 's'} that DOS text cannot hold ` +
        `went to braxo as "?".\n`;
    }
    messages.textContent = text;
    messages.scrollTop = messages.scrollHeight;  // braxo's last words say what went wrong
  }

  function stoppedNote(r) {
    return r.output.length > 0 ? ' The output is what it wrote before it stopped.' : ' It wrote no output.';
  }

  function goToLine(n) {
    const text = input.value;
    let start = 0;
    for (let k = 1; k < n && start >= 0; k++) {
      start = text.indexOf('\n', start);
      if (start >= 0) start++;
    }
    if (start < 0) start = text.length;
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    input.focus();
    input.setSelectionRange(start, end);
    const lineHeight = parseFloat(getComputedStyle(input).lineHeight) || 20;
    input.scrollTop = Math.max(0, (n - 4) * lineHeight);
  }

  function update() {
    if (!engine) return;
    const t0 = performance.now();
    const r = run(state.bytes, words.value);
    $('options-summary').textContent = ('braxo ' + words.value).trim();
    state.result = r;
    const shown = decode(r.output);
    output.value = shown;
    output.placeholder = state.bytes.length === 0 ? '' : 'braxo wrote nothing: the messages below say why.';
    if (r.status === 0) output.removeAttribute('data-partial');
    else output.setAttribute('data-partial', '');
    $('download').disabled = r.status !== 0;
    showStatus(r);
    showGutter(lines, 'inputGutter', countLines(input.value), r.status === 0 || r.line <= 0 ? [] : [r.line], '');
    lines.scrollTop = input.scrollTop;
    showChanges(r, countLines(shown.endsWith('\n') ? shown.slice(0, -1) : shown));
    void output.scrollHeight;  // lays the output out: it is shown from here on
    state.timing = performance.now() - t0;
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  }

  // ---- the address: #code=BASE64URL&options=WORDS ----
  // Written only when the user asks for a link: an address that followed every key would grow
  // with the script and fill the browser's history.
  function fragment() {
    return '#code=' + base64url(state.bytes) + '&options=' + encodeURIComponent(words.value);
  }
  function writeFragment() {
    history.replaceState(null, '', fragment());
  }

  function readFragment() {
    const found = {};
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      const eq = part.indexOf('=');
      if (eq > 0) found[part.slice(0, eq)] = part.slice(eq + 1);
    }
    if (found.code === undefined && found.options === undefined) return false;
    try {
      state.bytes = found.code ? unbase64url(found.code) : new Uint8Array(0);
    } catch (e) {
      state.bytes = new Uint8Array(0);
      messages.textContent = '(page) The link\'s code is not base64url.';
    }
    if (found.options !== undefined) words.value = decodeURIComponent(found.options.replace(/\+/g, ' '));
    state.unknown = 0;
    input.value = decode(state.bytes);
    controlsFromWords();
    return true;
  }

  // ---- options: the controls write words; words typed move the controls they name ----
  function controlWords() {
    const w = [];
    for (const k of ['p', 'b', 'i', 'c']) {
      const v = controls[k].value.trim();
      if (v !== '' && v !== DEFAULTS[k]) w.push('-' + k.toUpperCase() + v);
    }
    if (controls.h.checked) w.push('-H1');
    if (controls.spaces.checked) w.push('--spaces');
    if (controls.settle.checked) w.push('--settle');
    return w;
  }
  const OWNED = /^(-[BPICH]\d*|--settle|--spaces)$/i;

  function wordsFromControls() {
    const others = words.value.split(/\s+/).filter((w) => w !== '' && !OWNED.test(w));
    words.value = controlWords().concat(others).join(' ');
    update();
  }

  function controlsFromWords() {
    const w = words.value.split(/\s+/);
    for (const k of ['p', 'b', 'i', 'c']) controls[k].value = DEFAULTS[k];
    controls.h.checked = false;
    controls.settle.checked = w.includes('--settle');
    controls.spaces.checked = w.includes('--spaces');
    for (const word of w) {
      const m = /^-([BPICH])(\d*)$/i.exec(word);
      if (!m) continue;
      const k = m[1].toLowerCase();
      if (k === 'h') controls.h.checked = m[2] !== '' && Number(m[2]) !== 0;
      else controls[k].value = m[2] === '' ? '0' : String(Number(m[2]));
    }
  }

  // ---- files in and out ----
  async function openFile(file) {
    if (!file) return;
    state.bytes = new Uint8Array(await file.arrayBuffer());
    state.unknown = 0;
    state.name = file.name;
    fileName.textContent = file.name;
    input.value = decode(state.bytes);
    update();
  }

  function download() {
    const r = state.result;
    if (!r || r.status !== 0) return;
    const url = URL.createObjectURL(new Blob([r.output], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = state.name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  async function copyText(text, what) {
    try {
      await navigator.clipboard.writeText(text);
    } catch (e) {
      // Without the clipboard interface (an old browser, or a page not allowed it): the
      // selection and the copy command.
      const t = document.createElement('textarea');
      t.value = text;
      document.body.append(t);
      t.select();
      document.execCommand('copy');
      t.remove();
    }
    statusLine.textContent = `${what} copied.`;
  }

  // ---- wiring ----
  // A script typed anew, or pasted over the whole text, is no longer the file opened.
  let replacing = false;
  input.addEventListener('beforeinput', () => {
    replacing = input.selectionStart === 0 && input.selectionEnd === input.value.length;
  });
  input.addEventListener('input', () => {
    if (replacing || input.value === '') {
      state.name = 'SCRIPT.SLT';
      fileName.textContent = state.name;
    }
    replacing = false;
    const e = encode(input.value);
    state.bytes = e.bytes;
    state.unknown = e.unknown;
    update();
  });
  input.addEventListener('scroll', () => { lines.scrollTop = input.scrollTop; });
  output.addEventListener('scroll', () => { outputLines.scrollTop = output.scrollTop; });
  words.addEventListener('input', () => {
    controlsFromWords();
    update();
  });
  for (const c of Object.values(controls)) c.addEventListener('change', wordsFromControls);
  for (const c of [controls.i, controls.c]) c.addEventListener('input', wordsFromControls);
  $('controls').addEventListener('submit', (e) => e.preventDefault());
  $('open').addEventListener('change', (e) => openFile(e.target.files[0]));
  for (const el of [input, document.body]) {
    el.addEventListener('dragover', (e) => e.preventDefault());
    el.addEventListener('drop', (e) => {
      e.preventDefault();
      openFile(e.dataTransfer.files[0]);
    });
  }
  $('download').addEventListener('click', download);
  $('copy').addEventListener('click', () => copyText(output.value.replace(/\n/g, '\r\n'), 'The formatted script'));
  $('share').addEventListener('click', () => {
    writeFragment();
    copyText(location.href, 'The link');
  });
  window.addEventListener('hashchange', () => {
    if (readFragment()) update();
  });

  // For the page's own tests and benchmark: the last run and its time.
  window.braxoPage = {
    result: () => state.result && {
      status: state.result.status,
      output: base64url(state.result.output),
      messages: decode(state.result.messages),
      line: state.result.line,
      changed: state.result.changed,
    },
    timing: () => state.timing,
    fragment,
  };

  if (!readFragment()) {
    const sample = window.braxoSample;
    state.bytes = sample ? hexBytes(sample.hex) : new Uint8Array(0);
    state.name = sample ? sample.name : state.name;
    input.value = decode(state.bytes);
    controlsFromWords();
  }
  fileName.textContent = state.name;
  // On a phone the script comes first: the options fold under the words they make.
  if (window.matchMedia('(max-width: 760px)').matches) $('options-box').open = false;
  output.value = 'Loading braxo…';
  createBraxo().then((m) => {
    engine = m;
    update();
    document.body.dataset.ready = 'yes';
  }, (e) => {
    statusLine.className = 'bad';
    statusLine.textContent = 'braxo could not start in this browser: ' + e;
  });
})();
