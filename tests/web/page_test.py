#!/usr/bin/python3
"""The page in a real browser: headless Chromium opens the built site from file:// and is
driven as a user drives it.

    page_test.py SITE_DIR NATIVE_BRAXO GOLDEN_DIR LOG_DIR

Every golden case whose command line is options alone and standard input goes through a share
link and must give the native program's bytes, status and messages; a script is typed and a
file opened; a refused script shows its message and its line; the download is the output as DOS
text; the options controls write the words and the address; every control is reached by the
keyboard; nothing but local files loads. Screenshots go to LOG_DIR. Exit 0 when all hold."""

import base64
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

SITE, NATIVE, GOLDEN, LOGS = (pathlib.Path(a).resolve() for a in sys.argv[1:5])
PAGE = SITE / "index.html"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def b64url(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def unb64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def link(code, words):
    return f"{PAGE.as_uri()}#code={b64url(code)}&options={urllib.parse.quote(words)}"


def native(script, words):
    p = subprocess.run([str(NATIVE)] + words.split(), input=script, capture_output=True)
    return p.returncode, p.stdout, p.stderr


downloads = tempfile.mkdtemp(prefix="braxo-page-downloads-")
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--window-size=1400,1000"):
    options.add_argument(arg)
options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                          "download.prompt_for_download": False})
options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})


def wait_for(js, what, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        value = driver.execute_script("return " + js)
        if value:
            return value
        time.sleep(0.02)
    check(False, "timed out waiting for " + what)
    return None


def open_page(url):
    driver.get("about:blank")
    driver.get(url)
    wait_for("document.body.dataset.ready === 'yes'", "the engine to start")


def result():
    return driver.execute_script("return window.braxoPage.result()")


def runs():
    return int(driver.execute_script("return document.body.dataset.runs || '0'"))


# ---- the golden cases through share links ----
def page_words(case):
    """The case's arguments as the page's words; None when one names a file."""
    if (case / "setup").exists() or (case / "windows-only").exists():
        return None
    args = (case / "args").read_text().split("\n") if (case / "args").exists() else []
    args = [a for a in args if a != ""]
    if args and args[0].startswith("?"):
        return " ".join(args)
    value_next = False
    for a in args:
        if any(c in a for c in " \t") or (not value_next and a[0] not in "-/"):
            return None
        if a in ("--check", "--in-place", "--diff"):  # modes on files
            return None
        value_next = a == "--stdin-name"
    return " ".join(args)


cases = 0
for case in sorted(p for p in GOLDEN.iterdir() if p.is_dir()):
    words = page_words(case)
    if words is None:
        continue
    cases += 1
    stdin = (case / "stdin").read_bytes() if (case / "stdin").exists() else b""
    open_page(link(stdin, words))
    r = result()
    name = f"{case.name} (braxo {words})"
    if not check(r is not None, name + ": no result"):
        continue
    want_status = int((case / "status").read_text()) if (case / "status").exists() else 0
    check(r["status"] == want_status, f"{name}: status {r['status']}, want {want_status}")
    check(unb64url(r["output"]) == (case / "stdout").read_bytes(), name + ": output differs")
    if (case / "stderr").exists():
        check(r["messages"].encode("latin-1", "replace") == (case / "stderr").read_bytes(),
              name + ": messages differ")
    # The words as the link gave them stand in the options field.
    check(driver.find_element(By.ID, "options").get_attribute("value") == words, name + ": words")
print(f"{cases} golden cases through the page's share link")
check(cases > 40, "the golden cases were found")

# ---- typing ----
open_page(PAGE.as_uri())
check(driver.find_element(By.ID, "file-name").text == "DEMO.SLT", "the page opens with DEMO.SLT")
demo = (SITE.parent.parent / "examples" / "DEMO.SLT").read_bytes()
status, out, _ = native(demo, "--settle")
check(unb64url(result()["output"]) == out, "the sample is formatted as the program formats it")
# The page passes what its words field shows, and the settled form shows no banner.
check(driver.find_element(By.ID, "options").get_attribute("value") == "--settle", "the page passes --settle, shown")
check("BRAXO.EXE" not in driver.find_element(By.ID, "messages").text, "no banner fills the messages")
box = driver.find_element(By.ID, "input")
box.clear()
typed = "proc()\n{\nint i=0;\nif (i==0) prints(\"zero\");   // say so\nwhile(i<3) i=i+1;\n}\n"
before = runs()
box.send_keys(typed)
wait_for(f"Number(document.body.dataset.runs) >= {before + len(typed)}", "a run per key")
status, out, _ = native(typed.encode(), "--settle")
check(status == 0 and unb64url(result()["output"]) == out, "typed text formats as the program formats it")
shown = driver.find_element(By.ID, "output").get_attribute("value")
check(shown.replace("\n", "\r\n").encode() == out, "the output shown is the output")
check(driver.find_element(By.ID, "file-name").text == "SCRIPT.SLT", "a script typed anew is SCRIPT.SLT")
check(driver.execute_script("return location.hash") == "", "the address does not follow the keys")


def added_lines(before, after):
    """How many of AFTER's lines a shortest edit from BEFORE adds (lines without their ends)."""
    a, b = before.splitlines(), after.splitlines()
    common = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i in range(len(a) - 1, -1, -1):
        for j in range(len(b) - 1, -1, -1):
            common[i][j] = common[i + 1][j + 1] + 1 if a[i] == b[j] else max(common[i + 1][j], common[i][j + 1])
    return len(b) - common[0][0]


# The formatted pane numbers its lines and marks those that differ from the script.
want = added_lines(typed, out.decode())
gutter = driver.find_element(By.ID, "output-lines").get_attribute("textContent").split()
check(gutter == [str(n) for n in range(1, out.count(b"\n") + 1)], f"the output's lines are numbered ({gutter[-3:]})")
marked = [m.text for m in driver.find_elements(By.CSS_SELECTOR, "#output-lines mark.changed")]
check(len(marked) == want > 0 and marked == [str(n) for n in result()["changed"]],
      f"the changed lines are marked ({marked}, want {want})")
check(driver.find_element(By.ID, "changed").text == f"{want} lines changed", "and counted")

# ---- the options controls write the words and the address ----
Select(driver.find_element(By.ID, "opt-p")).select_by_value("0")
indent = driver.find_element(By.ID, "opt-i")
indent.clear()
indent.send_keys("2")
driver.find_element(By.ID, "opt-h").click()
words = driver.find_element(By.ID, "options").get_attribute("value")
check(words == "-P0 -I2 -H1 --settle", f"the controls write the words (got {words!r})")
status, out, _ = native(typed.encode(), words)
check(unb64url(result()["output"]) == out, "the controls' words format as on the command line")
check(driver.execute_script("return location.hash") == "", "nor the controls")
driver.find_element(By.ID, "share").click()
wait_for("location.hash.includes('options=-P0%20-I2%20-H1%20--settle')", "Copy link to write the address")
fragment = driver.execute_script("return location.hash")
check(unb64url(fragment.split("code=")[1].split("&")[0]) == typed.encode(), "the address holds the script")
# Words typed move the controls they name.
field = driver.find_element(By.ID, "options")
field.clear()
field.send_keys("-I3 -C33")
check(driver.find_element(By.ID, "opt-i").get_attribute("value") == "3"
      and driver.find_element(By.ID, "opt-c").get_attribute("value") == "33"
      and not driver.find_element(By.ID, "opt-settle").is_selected(), "the words move the controls")

# ---- opening a file ----
logon = SITE.parent.parent / "examples" / "LOGON.SLT"
open_page(PAGE.as_uri())
before = runs()
driver.find_element(By.ID, "open").send_keys(str(logon))
wait_for(f"Number(document.body.dataset.runs) > {before}", "the opened file to be formatted")
check(driver.find_element(By.ID, "file-name").text == "LOGON.SLT", "the file's name is shown")
driver.find_element(By.ID, "input").send_keys(Keys.END, " ", Keys.BACK_SPACE)
check(driver.find_element(By.ID, "file-name").text == "LOGON.SLT", "an opened file keeps its name while edited")
status, out, _ = native(logon.read_bytes(), "--settle")
check(unb64url(result()["output"]) == out, "an opened file formats as the program formats it")

# ---- the download: the output as DOS text, under the file's name ----
driver.find_element(By.ID, "download").click()
target = pathlib.Path(downloads) / "LOGON.SLT"
end = time.time() + 10
while time.time() < end and not target.exists():
    time.sleep(0.05)
if check(target.exists(), "the download arrives as LOGON.SLT"):
    got = target.read_bytes()
    check(got == out, "the download is the formatted script")
    check(b"\r\n" in got and b"\n" not in got.replace(b"\r\n", b""), "the download has CR-LF line ends")

# ---- copy: the formatted script as DOS text on the clipboard ----
try:
    driver.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
except Exception as e:  # an older browser: the page falls back to the copy command
    print("clipboard permissions not granted:", e)
driver.find_element(By.ID, "copy").click()
wait_for("document.getElementById('status').textContent.includes('copied')", "the copy")
clip = driver.execute_async_script(
    "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('unreadable: ' + e))")
check(clip.encode("latin-1", "replace") == out, f"the copy is the formatted script ({clip[:40]!r})")

# ---- the zip holds the site ----
zips = list(SITE.parent.glob("braxo-web-*.zip"))
if check(len(zips) == 1, "tools/web made one braxo-web-VERSION.zip"):
    import zipfile
    with zipfile.ZipFile(zips[0]) as z:
        inside = {pathlib.PurePosixPath(n).name: z.read(n) for n in z.namelist() if not n.endswith("/")}
    site_files = {p.name: p.read_bytes() for p in SITE.iterdir()}
    check(inside == site_files, "the zip holds the site's files as built")
    check(sum(len(b) for b in site_files.values()) <= 512 * 1024, "the site is at most 512 KiB")

# ---- an empty script is simply empty ----
open_page(link(b"", "--settle"))
status_line = driver.find_element(By.ID, "status")
check(status_line.text == "The script is empty." and "good" not in (status_line.get_attribute("class") or ""),
      f"an empty script says so, not that it was formatted ({status_line.text!r})")
check(driver.find_element(By.ID, "output").get_attribute("placeholder") == "", "and no message is promised")

# ---- a script or a link is text, never markup ----
markup = b'<img src=x onerror=alert(1)>\nprints("<b>bold</b>");\n'
open_page(link(markup, "--settle"))
check(driver.find_element(By.ID, "input").get_attribute("value").encode() == markup,
      "a share link's markup stands in the script as the characters it is")
check("<img src=x onerror=alert(1)>" in driver.find_element(By.ID, "output").get_attribute("value"),
      "and in the output")
check(driver.execute_script("return document.querySelectorAll('img, b').length") == 0,
      "no element is made of the script's text")
open_page(link(markup, "--settle <script>alert(2)</script>"))
check(driver.find_element(By.ID, "options").get_attribute("value") == "--settle <script>alert(2)</script>",
      "markup in a link's words stands in the words field")
check("<script>alert(2)</script>" in driver.find_element(By.ID, "messages").text
      and driver.execute_script("return document.querySelectorAll('main script, form script').length") == 0,
      "and the message shows its characters")
try:
    driver.switch_to.alert.dismiss()
    check(False, "the link's script ran")
except Exception:
    pass
page_js = (SITE / "page.js").read_text()
check(not any(w in page_js for w in ("innerHTML", "outerHTML", "insertAdjacentHTML", "document.write")),
      "the page draws text as text")

# ---- a refused script: its message, and its line marked ----
refused = b"main()\n{\n  x = 1;\n  if (x) {\n    y();\n}\n"
status, out, err = native(refused, "--settle")
open_page(link(refused, "--settle"))
r = result()
check(r["status"] == status == 4, "the refused script ends with status 4")
check(r["messages"].encode() == err, "the refusal's messages are the program's")
messages = driver.find_element(By.ID, "messages").text
check(f"braxo: <stdin>:{r['line']}:" in messages and r["line"] > 0, "the message names the line")
mark = driver.find_elements(By.CSS_SELECTOR, "#input-lines mark")
check(len(mark) == 1 and mark[0].text == str(r["line"]), "the line is marked beside the script")
check(not driver.find_element(By.ID, "download").is_enabled(), "a refused script offers no download")
driver.find_element(By.CSS_SELECTOR, "#status a").click()
selected = driver.execute_script(
    "const t = document.getElementById('input'); return t.value.slice(0, t.selectionStart).split('\\n').length")
check(selected == r["line"], "going to the line selects it in the script")
driver.save_screenshot(str(LOGS / "page-refused.png"))

# ---- the keyboard reaches every control ----
open_page(PAGE.as_uri())
driver.find_element(By.TAG_NAME, "body").click()
reached = set()
for _ in range(40):
    webdriver.ActionChains(driver).send_keys(Keys.TAB).perform()
    reached.add(driver.execute_script("return document.activeElement.id"))
for control in ("opt-p", "opt-b", "opt-i", "opt-c", "opt-h", "opt-settle", "opt-spaces", "options",
                "open", "input", "output", "download", "copy", "share"):
    check(control in reached, f"Tab reaches #{control}")

# ---- a laptop's screen and a phone's, light and dark ----
LAYOUT = """const lh = parseFloat(getComputedStyle(document.getElementById('input')).lineHeight);
  const top = (id) => document.getElementById(id).getBoundingClientRect().top;
  return {
    lines: ['input', 'output'].map((id) => Math.floor((document.getElementById(id).clientHeight - 11) / lh)),
    buttons: new Set(['download', 'copy', 'share'].map(top)).size,
    open: document.getElementById('options-box').open,
    messages: document.getElementById('messages').getBoundingClientRect().bottom,
    width: document.documentElement.scrollWidth,
    summary: document.getElementById('options-summary').textContent,
  };"""
for width, height, name in ((1366, 768, "page-1366x768"), (390, 844, "page-390x844")):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})
    open_page(PAGE.as_uri())
    got = driver.execute_script(LAYOUT)
    check(got["width"] <= width, f"{name}: no sideways scrolling ({got['width']})")
    check(got["buttons"] == 1, f"{name}: the buttons stand on one line")
    if width > 760:
        check(min(got["lines"]) >= 20, f"{name}: each pane shows 20 lines or more ({got['lines']})")
        check(got["open"] and got["messages"] <= height, f"{name}: options open and the messages in view")
    else:
        check(not got["open"] and got["summary"] == "braxo --settle",
              f"{name}: the options fold under the words they make ({got})")
        check(min(got["lines"]) >= 12, f"{name}: the script fills the screen ({got['lines']})")
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        driver.save_screenshot(str(LOGS / f"{name}-{scheme}.png"))
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

# ---- from a static host: the same folder served over HTTP on this machine ----
import functools
import http.server
import threading
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


handler = functools.partial(Quiet, directory=str(SITE))
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
served = f"http://127.0.0.1:{server.server_address[1]}/index.html"
driver.set_window_size(1400, 1000)
open_page(served + f"#code={b64url(demo)}&options=-I2%20--settle")
status, out, _ = native(demo, "-I2 --settle")
check(unb64url(result()["output"]) == out, "the page served by a static host formats as the program does")
server.shutdown()

# ---- only local files load ----
origin = served.rsplit("/", 1)[0] + "/"  # the static-host check's own server on this machine
elsewhere = set()
for entry in driver.get_log("performance"):
    msg = json.loads(entry["message"])["message"]
    if msg.get("method") == "Network.requestWillBeSent":
        url = msg["params"]["request"]["url"]
        if url.split(":", 1)[0] not in {"file", "data", "blob", "about"} and not url.startswith(origin):
            elsewhere.add(url[:80])
check(not elsewhere, f"only local files load (also asked for: {sorted(elsewhere)[:5]})")
problems = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
check(not problems, f"the console stays clean: {problems[:3]}")

driver.quit()
print(f"{len(failures)} failures" if failures else "all checks passed")
sys.exit(1 if failures else 0)
