#!/usr/bin/python3
"""A scripted exchange with braxo --lsp over real pipes: initialize, open DEMO.SLT, format it,
shut down, exit. The edit applied must give the command line's settled form of the script, and
the server must end with status 0.

    exchange.py SERVER_COMMAND... -- REFERENCE_BRAXO SCRIPT [--robust]

Then a client that disappears inside a message; with --robust, also a message over 64 MiB.

SERVER_COMMAND may be a wrapper ("wine64 braxo.exe --lsp"); REFERENCE_BRAXO gives the bytes."""

import json
import subprocess
import sys

split = sys.argv.index("--")
server, (reference, script) = sys.argv[1:split], [a for a in sys.argv[split + 1:] if a != "--robust"]
data = open(script, "rb").read()
text = data.decode("cp437")


def framed(o):
    b = json.dumps(o).encode()
    return b"Content-Length: %d\r\n\r\n" % len(b) + b


uri = "file:///nowhere/DEMO.SLT"
session = [
    {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"processId": None, "capabilities": {}}},
    {"jsonrpc": "2.0", "method": "initialized", "params": {}},
    {"jsonrpc": "2.0", "method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": uri, "languageId": "salt", "version": 1, "text": text}}},
    {"jsonrpc": "2.0", "id": 2, "method": "textDocument/formatting",
     "params": {"textDocument": {"uri": uri}, "options": {"tabSize": 8, "insertSpaces": False}}},
    {"jsonrpc": "2.0", "id": 3, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"},
]
p = subprocess.run(server, input=b"".join(framed(o) for o in session), capture_output=True, timeout=120)
answers = {}
out = p.stdout
while out:
    head, _, rest = out.partition(b"\r\n\r\n")
    n = int(head.split(b":")[1])
    message = json.loads(rest[:n])
    answers[message.get("id")] = message
    out = rest[n:]
failures = []
if p.returncode != 0:
    failures.append(f"the server ended with status {p.returncode}: {p.stderr[-300:]!r}")
info = answers.get(1, {}).get("result", {})
if info.get("serverInfo", {}).get("name") != "braxo" or not info.get("capabilities", {}).get("documentFormattingProvider"):
    failures.append(f"initialize: {answers.get(1)}")
edits = answers.get(2, {}).get("result")
want = subprocess.run([reference, "--settle", "--line-ends=keep"], input=data, capture_output=True).stdout
if not isinstance(edits, list) or len(edits) != 1:
    failures.append(f"formatting: {answers.get(2)}")
else:
    lines = text.splitlines(keepends=True)
    start, end = edits[0]["range"]["start"], edits[0]["range"]["end"]
    assert start["character"] == 0 and end["character"] == 0, edits[0]["range"]
    got = "".join(lines[: start["line"]]) + edits[0]["newText"] + "".join(lines[end["line"]:])
    if got.encode("cp437") != want:
        failures.append("formatting: the edit does not give the settled form")
if answers.get(3, {}).get("result", "missing") is not None:
    failures.append(f"shutdown: {answers.get(3)}")
# A client that disappears in the middle of a message, and one that sends a message over 64 MiB
# before a good one: a line on standard error, no hang, and the good one answered.
gone = subprocess.run(server, input=framed(session[0])[:-5], capture_output=True, timeout=60)
if gone.returncode != 1 or b"ends inside a message" not in gone.stderr:
    failures.append(f"a client gone: status {gone.returncode}, {gone.stderr[-200:]!r}")
if "--robust" in sys.argv:
    huge = b"Content-Length: %d\r\n\r\n" % (64 * 1024 * 1024 + 1) + b" " * (64 * 1024 * 1024 + 1)
    p = subprocess.run(server, input=huge + framed(session[0]) + framed(session[4]) + framed(session[5]),
                       capture_output=True, timeout=120)
    if p.returncode != 0 or b'"serverInfo"' not in p.stdout or b"over 64 MiB" not in p.stderr:
        failures.append(f"a message over 64 MiB: status {p.returncode}, {p.stderr[-200:]!r}")
for f in failures:
    print("FAIL:", f)
print(f"{' '.join(server)}: {'all answers as they should be' if not failures else 'failed'}")
sys.exit(1 if failures else 0)
