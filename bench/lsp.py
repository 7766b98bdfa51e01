#!/usr/bin/python3
"""The language server under an editor's load, over its pipes as a client starts it: the time
from a formatting request on a 100 KB document to its answer, from a didChange to the
diagnostics it brings (the text turns refused and back, so every change publishes), and the
server's memory with ten 1 MB documents open (VmHWM, the peak resident size).

    bench/lsp.py BRAXO GEN_SCRIPTS RUNS"""

import json
import statistics
import subprocess
import sys
import time

braxo, gen, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])


def script(size):
    return subprocess.run([gen, str(size)], capture_output=True, check=True).stdout.decode("cp437")


server = subprocess.Popen([braxo, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def send(o):
    b = json.dumps(o).encode()
    server.stdin.write(b"Content-Length: %d\r\n\r\n" % len(b) + b)
    server.stdin.flush()


def receive():
    length = None
    while True:
        line = server.stdout.readline()
        if line == b"":
            sys.exit(f"bench/lsp.py: {braxo} --lsp ended with status {server.wait()}")
        if line in (b"\r\n", b"\n"):
            break
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    return json.loads(server.stdout.read(length))


def until(test):
    while True:
        m = receive()
        if test(m):
            return m


def doc(uri):
    return {"textDocument": {"uri": uri}}


send({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}})
until(lambda m: m.get("id") == 0)
send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

text = script(100_000)
uri = "file:///nowhere/bench.slt"
send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
      "params": {"textDocument": {"uri": uri, "languageId": "salt", "version": 1, "text": text}}})
formatting, changes = [], []
for k in range(1, runs + 1):
    t0 = time.perf_counter()
    send({"jsonrpc": "2.0", "id": k, "method": "textDocument/formatting", "params": doc(uri)})
    answer = until(lambda m: m.get("id") == k)
    formatting.append(time.perf_counter() - t0)
    assert answer.get("result"), answer
for k in range(runs * 2):
    changed = text + ('prints("not closed);\n' if k % 2 == 0 else "")
    t0 = time.perf_counter()
    send({"jsonrpc": "2.0", "method": "textDocument/didChange",
          "params": {"textDocument": {"uri": uri, "version": k + 2}, "contentChanges": [{"text": changed}]}})
    until(lambda m: m.get("method") == "textDocument/publishDiagnostics")
    changes.append(time.perf_counter() - t0)

big = script(1_000_000)
for n in range(10):
    send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
          "params": {"textDocument": {"uri": f"file:///nowhere/big-{n}.slt", "languageId": "salt", "version": 1,
                                      "text": big}}})
# A request after them is answered once all ten are read and checked.
send({"jsonrpc": "2.0", "id": "last", "method": "textDocument/formatting", "params": doc("file:///nowhere/big-9.slt")})
until(lambda m: m.get("id") == "last")
status = open(f"/proc/{server.pid}/status").read()
memory = {line.split(":")[0]: int(line.split()[1]) for line in status.splitlines() if line.startswith(("VmHWM", "VmRSS"))}
send({"jsonrpc": "2.0", "id": "bye", "method": "shutdown"})
until(lambda m: m.get("id") == "bye")
send({"jsonrpc": "2.0", "method": "exit"})
server.wait(timeout=10)

print(f"{'request':40} {'median ms':>10} {'max ms':>8}  runs")
for name, times in (("formatting, 100 KB document", formatting), ("didChange to diagnostics, 100 KB", changes)):
    print(f"{name:40} {statistics.median(times) * 1e3:10.2f} {max(times) * 1e3:8.2f}  {len(times)}")
print(f"{'ten 1 MB documents open':40} {memory['VmHWM'] / 1024:7.1f} MiB peak, {memory['VmRSS'] / 1024:.1f} MiB resident")
