#!/usr/bin/python3
"""Times the page on one script: web_page.py SITE_DIR SCRIPT NATIVE_BRAXO RUNS (see bench/web)."""

import pathlib
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

site, script, native = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
runs = int(sys.argv[4])
data = script.read_bytes()

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--window-size=1400,1000"):
    options.add_argument(arg)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.get((site / "index.html").as_uri())
while driver.execute_script("return document.body.dataset.ready") != "yes":
    time.sleep(0.05)

TIME_ONE = """
const [text, words, done] = arguments;
const input = document.getElementById('input');
document.getElementById('options').value = words;
const t0 = performance.now();
input.value = text;
input.dispatchEvent(new Event('input'));
const shown = performance.now() - t0;
requestAnimationFrame(() => setTimeout(() => done([shown, performance.now() - t0,
    window.braxoPage.result().status]), 0));
"""
text = data.decode("latin-1")
lines = data.count(b"\n")
print(f"script: {len(data)} bytes, {lines} lines; {runs} runs each, medians")
print(f"{'program':<34} {'words':<10} {'shown ms':>9} {'painted ms':>11}")
for words in ("--settle", ""):
    driver.execute_async_script(TIME_ONE, text, words)  # warm up
    shown, painted = [], []
    for _ in range(runs):
        s, p, status = driver.execute_async_script(TIME_ONE, text, words)
        assert status == 0, "the script must format"
        shown.append(s)
        painted.append(p)
    print(f"{'page (headless Chromium)':<34} {words or '(none)':<10} {statistics.median(shown):9.1f} "
          f"{statistics.median(painted):11.1f}")
for words in ("--settle", ""):
    took = []
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run([str(native)] + words.split(), input=data, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        took.append((time.perf_counter() - t0) * 1000)
    print(f"{'native braxo (whole process)':<34} {words or '(none)':<10} {statistics.median(took):9.1f}")
driver.quit()
