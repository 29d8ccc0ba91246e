// korvel in the browser: an 80 x 25 xterm.js on a WebSocket to the page's
// own host, which websockify bridges to korvel on a TCP line. Every frame
// is binary (websockify takes nothing else); what korvel sends is UTF-8, as
// UI_COM1_CHARSET=utf8 makes it.
'use strict';

// The PC's 16 colours, in ANSI order: with these the header's cyan on blue
// and the desktop read as on the PC.
const kPcTheme = {
    black: '#000000', red: '#AA0000', green: '#00AA00', yellow: '#AA5500',
    blue: '#0000AA', magenta: '#AA00AA', cyan: '#00AAAA', white: '#AAAAAA',
    brightBlack: '#555555', brightRed: '#FF5555', brightGreen: '#55FF55', brightYellow: '#FFFF55',
    brightBlue: '#5555FF', brightMagenta: '#FF55FF', brightCyan: '#55FFFF', brightWhite: '#FFFFFF',
    foreground: '#AAAAAA', background: '#000000', cursor: '#AAAAAA',
};

const term = new Terminal({
    cols: 80,
    rows: 25,
    theme: kPcTheme,
    fontFamily: 'monospace',
    fontSize: 16,
    drawBoldTextInBrightColors: true,
    scrollback: 0,
});
term.open(document.getElementById('terminal'));
term.focus();

const status = document.getElementById('status');
const url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/';
const ws = new WebSocket(url, ['binary']);
ws.binaryType = 'arraybuffer';
const encoder = new TextEncoder();

// Keys and mouse reports as the terminal makes them, in binary frames.
function send(bytes) {
    if (ws.readyState === WebSocket.OPEN)
        ws.send(bytes);
}
term.onData((text) => send(encoder.encode(text)));
term.onBinary((text) => send(Uint8Array.from(text, (c) => c.charCodeAt(0))));

ws.onopen = () => { status.textContent = 'Connected'; };
// Bytes received, and those the terminal has parsed: the tests and the
// benchmark wait for the two to meet.
const counts = { received: 0, parsed: 0 };
ws.onmessage = (event) => {
    const bytes = new Uint8Array(event.data);
    counts.received += bytes.length;
    term.write(bytes, () => { counts.parsed += bytes.length; });
};
ws.onclose = (event) => {
    status.textContent = 'Connection closed' + (event.code !== 1000 && event.code !== 1005 ? ' (' + event.code + ')' : '');
    status.className = 'closed';
};

// For the tests and the benchmark, which read the terminal's buffer.
window.korvel = { term, ws, counts };
