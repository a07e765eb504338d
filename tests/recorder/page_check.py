#!/usr/bin/env python3
"""Drives the recorder's page in a real headless Chromium: the station
table fills and follows live changes, a station's day and the first-out of
a burst are shown, markup from the broker stays text, the language
switches (by choice and by the browser's Accept-Language), an alarm is
acknowledged by a logged-in user, and the page fits a phone's width.

Usage: page_check.py URL BROKER_PORT PREFIX FOLDER
Publishes with mosquitto_pub; writes its browser profile and screenshots
into FOLDER. Exits 0 when every check holds, 1 with the reason otherwise."""
import json
import os
import subprocess
import sys
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

URL, PORT, PREFIX, FOLDER = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
WAIT = 15
MARKUP = '<img src=x onerror="document.title=\'pwned\'"><b>bold</b>'


def publish(topic, payload, retain=True):
    args = ["mosquitto_pub", "-h", "127.0.0.1", "-p", PORT, "-q", "1",
            "-t", PREFIX + "/" + topic, "-m", payload]
    if retain:
        args.append("-r")
    subprocess.run(args, check=True, timeout=30)


def browser():
    options = Options()
    for arg in ["--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage",
                "--user-data-dir=" + os.path.join(FOLDER, "profile"),
                "--window-size=1280,900"]:
        options.add_argument(arg)
    # Chromium's sandbox cannot start as root; for any other user it stays.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service("/usr/bin/chromedriver",
                      log_path=os.path.join(FOLDER, "chromedriver.log"))
    return webdriver.Chrome(service=service, options=options)


def wait(driver, what, check):
    try:
        return WebDriverWait(driver, WAIT, poll_frequency=0.05).until(lambda d: check())
    except Exception:
        raise AssertionError("timed out waiting for " + what)


def lamp_state(driver, station, n):
    return driver.execute_script(
        "const r = document.querySelector('#stations tr[data-station=\"' + arguments[0] + '\"]');"
        "if (!r) return null; const l = r.querySelectorAll('.lamp')[arguments[1] - 1];"
        "return l ? l.className : null;", station, n)


def main():
    driver = browser()
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                               {"headers": {"Accept-Language": "en-GB,en;q=0.9"}})
        driver.get(URL)
        checks = []

        # The table fills from the stream and follows live changes.
        wait(driver, "both stations in the table", lambda: lamp_state(driver, "north", 1)
             and lamp_state(driver, "south", 1))
        assert "on" in lamp_state(driver, "north", 1).split(), lamp_state(driver, "north", 1)
        assert "off" in lamp_state(driver, "north", 3).split()
        publish("north/input/3", json.dumps({"state": 1, "name": "1-3SP", "since": "x"}))
        wait(driver, "input 3 of north lit", lambda: "on" in (lamp_state(driver, "north", 3) or "").split())
        status = driver.find_element(By.CSS_SELECTOR, '#stations tr[data-station="south"] td.status')
        assert status.text == "offline", status.text
        checks.append("live table")

        # Markup from the broker is text: nothing parsed, nothing run.
        publish("north/input/4", json.dumps({"state": 0, "name": MARKUP, "since": "x"}))
        wait(driver, "the markup name in a lamp's title", lambda: driver.execute_script(
            "const r = document.querySelector('#stations tr[data-station=\"north\"]');"
            "return r && r.querySelectorAll('.lamp')[3].title.startsWith(arguments[0]);", MARKUP))
        assert driver.execute_script("return document.querySelectorAll('main img, main b').length") == 0
        driver.get(URL + "#/station/north")
        wait(driver, "the markup name shown as text", lambda: driver.execute_script(
            "return [...document.querySelectorAll('#station-lamps .input-name')]"
            ".some(e => e.textContent === arguments[0]);", MARKUP))
        wait(driver, "the markup event shown as text", lambda: driver.execute_script(
            "return [...document.querySelectorAll('#station-events td.event-text')]"
            ".some(e => e.textContent.includes(arguments[0]));", MARKUP))
        assert driver.execute_script("return document.querySelectorAll('main img, main b').length") == 0
        assert driver.title == "Relay Monitor", driver.title
        checks.append("markup stays text")

        # A station's day: its events and its timeline.
        rows = driver.find_elements(By.CSS_SELECTOR, "#station-events tbody tr")
        assert len(rows) == 2, len(rows)
        rects = driver.find_elements(By.CSS_SELECTOR, "#timeline svg rect.tl-on")
        assert rects, "no lit stretch on the timeline"
        # A live event of today comes into the open day.
        publish("north/event", json.dumps({
            "id": "run9:1", "seq": 1, "kind": "change", "time": time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime()),
            "text": "1-3SP  Connect.  live", "language": "en", "input": 3, "state": 1}), retain=False)
        wait(driver, "the live event in the day", lambda: driver.execute_script(
            "return [...document.querySelectorAll('#station-events td.event-text')]"
            ".some(e => e.textContent === '1-3SP  Connect.  live');"))
        checks.append("station day")

        # The sequence of events of the hour, first-out marked.
        driver.get(URL + "#/soe")
        wait(driver, "the sequence of events", lambda: driver.find_elements(By.CSS_SELECTOR, "#soe tbody tr.first-out"))
        first = driver.find_elements(By.CSS_SELECTOR, "#soe tbody tr.first-out")
        assert len(first) == 1, len(first)
        assert "NDP2" in first[0].text, first[0].text
        checks.append("first-out")

        # Languages: chosen on the page, and by default the browser's.
        driver.get(URL + "#/")
        wait(driver, "the table", lambda: lamp_state(driver, "north", 1))
        Select(driver.find_element(By.ID, "language")).select_by_value("lv")
        wait(driver, "Latvian", lambda: driver.find_element(By.ID, "nav-plant").text == "Iekārta")
        assert driver.title == "Releju monitors", driver.title
        assert driver.find_element(By.CSS_SELECTOR, '#stations tr[data-station="south"] td.status').text == "bezsaistē"
        Select(driver.find_element(By.ID, "language")).select_by_value("ru")
        wait(driver, "Russian", lambda: driver.find_element(By.ID, "nav-plant").text == "Объект")
        driver.execute_script("localStorage.clear()")
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                               {"headers": {"Accept-Language": "lv-LV,lv;q=0.9"}})
        driver.get(URL + "?again#/")
        wait(driver, "Latvian from Accept-Language", lambda: driver.find_element(By.ID, "nav-plant").text == "Iekārta")
        assert driver.find_element(By.ID, "language").get_attribute("value") == "lv"
        Select(driver.find_element(By.ID, "language")).select_by_value("en")
        wait(driver, "English", lambda: driver.find_element(By.ID, "nav-plant").text == "Plant")
        checks.append("languages")

        # Logged in, the offline station's alarm is acknowledged with a note.
        driver.find_element(By.ID, "login-open").click()
        driver.find_element(By.ID, "login-name").send_keys("anna")
        driver.find_element(By.ID, "login-password").send_keys("secret-a")
        driver.find_element(By.CSS_SELECTOR, "#login-form button[type=submit]").click()
        wait(driver, "logged in", lambda: driver.find_element(By.ID, "user").text == "anna")
        button = wait(driver, "the acknowledge button", lambda: driver.find_elements(
            By.CSS_SELECTOR, '#plant-alarms tr[data-station="south"] button.acknowledge'))
        button[0].click()
        driver.find_element(By.ID, "alarm-note").send_keys("crew on the way")
        driver.find_element(By.ID, "alarm-ok").click()
        wait(driver, "the alarm acknowledged by anna", lambda: driver.execute_script(
            "const r = document.querySelector('#plant-alarms tr[data-station=\"south\"]');"
            "return r && r.classList.contains('alarm-ack') && r.textContent.includes('anna');"))
        checks.append("acknowledged")

        # A phone's width: nothing wider than the screen but the tables,
        # which scroll inside their own box.
        driver.set_window_size(360, 740)
        width = driver.execute_script("return window.innerWidth")
        wait(driver, "the narrow layout", lambda: driver.execute_script("return window.innerWidth") <= 360)
        width = driver.execute_script("return window.innerWidth")
        overflow = driver.execute_script("return document.documentElement.scrollWidth")
        assert overflow <= width, (overflow, width)
        driver.save_screenshot(os.path.join(FOLDER, "phone.png"))
        driver.set_window_size(1280, 900)
        driver.save_screenshot(os.path.join(FOLDER, "desktop.png"))
        checks.append("phone width")

        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
        assert not errors, errors
        assert driver.title == "Relay Monitor", driver.title
        print("checked: " + ", ".join(checks))
    finally:
        driver.quit()


try:
    main()
except AssertionError as e:
    line = traceback.extract_tb(e.__traceback__)[-1].lineno
    print("page check failed at line %d: %s" % (line, e), file=sys.stderr)
    sys.exit(1)
