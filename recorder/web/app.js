// The plant in a browser. Everything from the broker or the database goes
// into the page as text (textContent), never as markup.
"use strict";

const DESIGNATIONS = "123456789ABCDEFG";
const page = {
  lang: "en",
  stations: new Map(),
  alarms: [],
  session: { user: null, csrf: "", changesAllowed: false, accounts: false },
  view: "plant",
  stationId: "",
  dayEvents: [],
  source: null,
  streamState: "connecting",
};

function t(key) {
  return (TEXTS[page.lang] && TEXTS[page.lang][key]) || TEXTS.en[key] || key;
}

function $(id) { return document.getElementById(id); }

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = String(text);
  if (cls) e.className = cls;
  return e;
}

function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

function pad(n) { return String(n).padStart(2, "0"); }

// "2026-12-31T14:05:09+02:00" for a local moment.
function isoLocal(d) {
  const off = -d.getTimezoneOffset();
  const sign = off >= 0 ? "+" : "-";
  const a = Math.abs(off);
  return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) +
    "T" + pad(d.getHours()) + ":" + pad(d.getMinutes()) + ":" + pad(d.getSeconds()) +
    sign + pad(Math.floor(a / 60)) + ":" + pad(a % 60);
}

function dayValue(d) {
  return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate());
}

function dayStart(value) {
  const [y, m, d] = value.split("-").map(Number);
  return new Date(y, m - 1, d);
}

function shownTime(iso) {
  if (!iso) return "";
  const d = new Date(iso);
  if (isNaN(d.getTime())) return String(iso);
  return d.toLocaleString(page.lang === "en" ? "en-GB" : page.lang);
}

function stateWord(state) {
  return state === 1 ? t("stateOn") : state === 0 ? t("stateOff") : t("stateUnknown");
}

function conditionText(c) {
  if (c === "offline") return t("condOffline");
  if (c === "lost") return t("condLine");
  if (c === "silent") return t("condSilent");
  const m = /^input-(\d+)$/.exec(c);
  if (m) return t("condInput") + " " + DESIGNATIONS[Number(m[1]) - 1];
  return c;
}

function alarmClass(a) {
  return {
    unacknowledged: "alarm-unack", acknowledged: "alarm-ack", returned: "alarm-returned",
    shelved: "alarm-shelved", outOfService: "alarm-shelved",
  }[a.state] || "";
}

// --- Language -------------------------------------------------------------

function setLanguage(lang) {
  if (!TEXTS[lang]) lang = "en";
  page.lang = lang;
  document.documentElement.lang = lang;
  try { localStorage.setItem("language", lang); } catch (e) { /* private mode */ }
  $("language").value = lang;
  for (const node of document.querySelectorAll("[data-text]")) node.textContent = t(node.dataset.text);
  document.title = t("title");
  $("title").textContent = t("title");
  showStreamState(page.streamState);
  render();
}

// --- Rendering ------------------------------------------------------------

function lamp(input) {
  const span = el("span", null, "lamp " + (input.state === 1 ? "on" : input.state === 0 ? "off" : "unknown"));
  span.title = (input.name || "") + "  " + stateWord(input.state);
  span.setAttribute("role", "img");
  span.setAttribute("aria-label", DESIGNATIONS[input.n - 1] + " " + stateWord(input.state));
  return span;
}

function headRow(table, keys) {
  const tr = el("tr");
  for (const k of keys) tr.appendChild(el("th", t(k)));
  const thead = el("thead");
  thead.appendChild(tr);
  table.appendChild(thead);
}

function alarmTable(table, alarms, withStation) {
  clear(table);
  if (alarms.length === 0) {
    const tbody = el("tbody");
    const tr = el("tr");
    const td = el("td", t("noAlarms"), "empty");
    tr.appendChild(td);
    tbody.appendChild(tr);
    table.appendChild(tbody);
    return;
  }
  const keys = ["priority", "since"];
  if (withStation) keys.push("station");
  keys.push("condition", "state", "who", "note");
  if (page.session.user) keys.push("");
  headRow(table, keys);
  const tbody = el("tbody");
  for (const a of alarms) {
    const tr = el("tr", null, alarmClass(a));
    tr.dataset.station = a.station;
    tr.dataset.condition = a.condition;
    tr.appendChild(el("td", t(a.priority), "priority"));
    tr.appendChild(el("td", shownTime(a.since || a.changed), "since"));
    if (withStation) {
      const td = el("td");
      const link = el("a", a.station);
      link.href = "#/station/" + encodeURIComponent(a.station);
      td.appendChild(link);
      tr.appendChild(td);
    }
    tr.appendChild(el("td", conditionText(a.condition), "condition"));
    tr.appendChild(el("td", t(a.state), "state"));
    tr.appendChild(el("td", a.who || "", "who"));
    tr.appendChild(el("td", a.note || "", "note"));
    if (page.session.user) {
      const td = el("td", null, "actions");
      if (a.state === "unacknowledged" || a.state === "returned") {
        const ack = el("button", t("acknowledge"), "acknowledge");
        ack.type = "button";
        ack.addEventListener("click", () => changeAlarm(a, false));
        td.appendChild(ack);
      }
      if (a.state !== "shelved" && a.state !== "outOfService") {
        const shelve = el("button", t("shelve"), "shelve");
        shelve.type = "button";
        shelve.addEventListener("click", () => changeAlarm(a, true));
        td.appendChild(shelve);
      }
      tr.appendChild(td);
    }
    tbody.appendChild(tr);
  }
  table.appendChild(tbody);
}

function renderPlant() {
  alarmTable($("plant-alarms"), page.alarms, true);
  const table = $("stations");
  clear(table);
  const tr = el("tr");
  for (const k of ["station", "status", "line"]) tr.appendChild(el("th", t(k), k));
  for (const d of DESIGNATIONS) tr.appendChild(el("th", d, "input-head"));
  tr.appendChild(el("th", t("lastChange"), "last-change"));
  const thead = el("thead");
  thead.appendChild(tr);
  table.appendChild(thead);
  const tbody = el("tbody");
  const ids = [...page.stations.keys()].sort();
  if (ids.length === 0) {
    const row = el("tr");
    const td = el("td", t("noStations"), "empty");
    td.colSpan = 20;
    row.appendChild(td);
    tbody.appendChild(row);
  }
  for (const id of ids) {
    const s = page.stations.get(id);
    const row = el("tr", null, "station " + s.status + " line-" + s.line);
    row.dataset.station = id;
    const name = el("td", null, "station-id");
    const link = el("a", id);
    link.href = "#/station/" + encodeURIComponent(id);
    name.appendChild(link);
    row.appendChild(name);
    row.appendChild(el("td", t(s.status), "status"));
    row.appendChild(el("td", t(s.line), "line"));
    for (const input of s.inputs) {
      const td = el("td", null, "input");
      td.appendChild(lamp(input));
      row.appendChild(td);
    }
    row.appendChild(el("td", shownTime(s.lastChange), "last-change"));
    if ((s.alarms || []).some((a) => a.state === "unacknowledged" || a.state === "returned")) row.classList.add("in-alarm");
    tbody.appendChild(row);
  }
  table.appendChild(tbody);
}

function renderStationHead() {
  const s = page.stations.get(page.stationId);
  $("station-title").textContent = t("station") + " " + page.stationId;
  const state = $("station-state");
  const lamps = $("station-lamps");
  clear(lamps);
  if (!s) {
    state.textContent = t("unknown");
    alarmTable($("station-alarms"), [], false);
    return;
  }
  state.textContent = t("status") + ": " + t(s.status) + " · " + t("line") + ": " + t(s.line) +
    (s.lineReason ? " (" + s.lineReason + ")" : "");
  for (const input of s.inputs) {
    const cell = el("div", null, "lamp-cell");
    cell.appendChild(lamp(input));
    cell.appendChild(el("span", DESIGNATIONS[input.n - 1], "designation"));
    cell.appendChild(el("span", input.name || "", "input-name"));
    cell.appendChild(el("span", stateWord(input.state), "state-word"));
    lamps.appendChild(cell);
  }
  alarmTable($("station-alarms"), s.alarms || [], false);
}

function eventsTable(table, events, soe) {
  clear(table);
  if (events.length === 0) {
    const tbody = el("tbody");
    const tr = el("tr");
    tr.appendChild(el("td", t("noEvents"), "empty"));
    tbody.appendChild(tr);
    table.appendChild(tbody);
    return;
  }
  headRow(table, soe ? ["time", "station", "text", "firstOut"] : ["time", "kind", "text"]);
  const tbody = el("tbody");
  for (const e of events) {
    const tr = el("tr", null, e.firstOut ? "first-out" : "");
    tr.appendChild(el("td", shownTime(e.time)));
    if (soe) tr.appendChild(el("td", e.station));
    else tr.appendChild(el("td", e.kind));
    tr.appendChild(el("td", e.text, "event-text"));
    if (soe) tr.appendChild(el("td", e.firstOut ? t("firstOut") : ""));
    tbody.appendChild(tr);
  }
  table.appendChild(tbody);
}

const SVG = "http://www.w3.org/2000/svg";

function svg(tag, attrs) {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  return e;
}

// Each input's states over the chosen day, from its change events.
function renderTimeline() {
  const box = $("timeline");
  clear(box);
  const start = dayStart($("station-day").value).getTime();
  const end = start + 24 * 3600 * 1000;
  const now = Date.now();
  const stop = Math.min(end, now);
  const width = 1000, rowH = 14, left = 30, height = 16 * rowH + 20;
  const root = svg("svg", { viewBox: "0 0 " + (width + left) + " " + height, class: "timeline-svg", role: "img" });
  root.appendChild(el("title", t("station") + " " + page.stationId));
  const x = (ms) => left + ((ms - start) / (end - start)) * width;
  for (let i = 0; i < 16; ++i) {
    const y = i * rowH;
    const label = svg("text", { x: 2, y: y + rowH - 3, class: "tl-label" });
    label.textContent = DESIGNATIONS[i];
    root.appendChild(label);
    let state = -1, from = start;
    const changes = page.dayEvents.filter((e) => e.input === i + 1)
      .map((e) => ({ at: new Date(e.time).getTime(), state: e.state }))
      .sort((a, b) => a.at - b.at);
    const segments = [];
    for (const c of changes) {
      if (c.at > from) segments.push([from, c.at, state]);
      from = Math.max(from, c.at);
      state = c.state;
    }
    if (stop > from) segments.push([from, stop, state]);
    for (const [a, b, st] of segments) {
      root.appendChild(svg("rect", {
        x: x(a), y: y + 2, width: Math.max(0.5, x(b) - x(a)), height: rowH - 4,
        class: st === 1 ? "tl-on" : st === 0 ? "tl-off" : "tl-unknown",
      }));
    }
  }
  for (let h = 0; h <= 24; h += 3) {
    const tx = svg("text", { x: x(start + h * 3600 * 1000), y: height - 4, class: "tl-hour" });
    tx.textContent = pad(h);
    root.appendChild(tx);
  }
  box.appendChild(root);
}

async function loadStationDay() {
  const day = dayStart($("station-day").value);
  const from = isoLocal(day);
  const to = isoLocal(new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1));
  $("station-problem").textContent = "";
  const q = "/api/events?station=" + encodeURIComponent(page.stationId) + "&from=" +
    encodeURIComponent(from) + "&to=" + encodeURIComponent(to) + "&limit=1000";
  try {
    const res = await fetch(q, { credentials: "same-origin" });
    const body = await res.json();
    if (!res.ok) throw new Error(body.error || res.statusText);
    page.dayEvents = body.events;
  } catch (e) {
    page.dayEvents = [];
    $("station-problem").textContent = t("noHistory") + " " + e.message;
  }
  eventsTable($("station-events"), page.dayEvents, false);
  renderTimeline();
}

async function loadSoe() {
  const day = dayStart($("soe-day").value);
  const hour = Number($("soe-hour").value);
  const from = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour);
  const to = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour + 1);
  $("soe-problem").textContent = "";
  try {
    const res = await fetch("/api/soe?from=" + encodeURIComponent(isoLocal(from)) +
      "&to=" + encodeURIComponent(isoLocal(to)), { credentials: "same-origin" });
    const body = await res.json();
    if (!res.ok) throw new Error(body.error || res.statusText);
    eventsTable($("soe"), body.events, true);
  } catch (e) {
    eventsTable($("soe"), [], true);
    $("soe-problem").textContent = t("noHistory") + " " + e.message;
  }
}

function render() {
  for (const v of ["plant", "station", "soe", "alarms"]) $("view-" + v).hidden = page.view !== v;
  if (page.view === "plant") renderPlant();
  if (page.view === "station") {
    renderStationHead();
    eventsTable($("station-events"), page.dayEvents, false);
    renderTimeline();
  }
  if (page.view === "alarms") alarmTable($("alarms"), page.alarms, true);
  const user = page.session.user;
  $("user").textContent = user || "";
  $("login-open").hidden = !!user || !page.session.accounts || !page.session.changesAllowed;
  $("logout").hidden = !user;
}

function route() {
  const hash = location.hash || "#/";
  const station = /^#\/station\/(.+)$/.exec(hash);
  if (station) {
    page.view = "station";
    const id = decodeURIComponent(station[1]);
    if (id !== page.stationId) {
      page.stationId = id;
      page.dayEvents = [];
      $("station-day").value = dayValue(new Date());
    }
    render();
    loadStationDay();
  } else if (hash === "#/soe") {
    page.view = "soe";
    render();
    loadSoe();
  } else if (hash === "#/alarms") {
    page.view = "alarms";
    render();
  } else {
    page.view = "plant";
    render();
  }
}

// --- Live -----------------------------------------------------------------

function takeStation(s) {
  page.stations.set(s.id, s);
  if (page.view === "plant") renderPlant();
  if (page.view === "station" && s.id === page.stationId) renderStationHead();
}

function takeEvent(e) {
  if (page.view !== "station" || e.station !== page.stationId) return;
  if ($("station-day").value !== dayValue(new Date())) return;
  page.dayEvents.push(e);
  eventsTable($("station-events"), page.dayEvents, false);
  renderTimeline();
}

function showStreamState(state) {
  page.streamState = state;
  const key = { connecting: "connecting", on: "live", off: "offlineStream" }[state];
  $("live").textContent = t(key);
  $("live").className = "live " + state;
}

function openStream() {
  const source = new EventSource("/api/stream");
  page.source = source;
  source.addEventListener("open", () => showStreamState("on"));
  source.addEventListener("error", () => showStreamState("off"));
  source.addEventListener("snapshot", (m) => {
    const snap = JSON.parse(m.data);
    page.stations = new Map(snap.stations.map((s) => [s.id, s]));
    page.alarms = snap.alarms;
    render();
  });
  source.addEventListener("station", (m) => takeStation(JSON.parse(m.data)));
  source.addEventListener("alarms", (m) => {
    page.alarms = JSON.parse(m.data);
    if (page.view === "plant") alarmTable($("plant-alarms"), page.alarms, true);
    if (page.view === "alarms") alarmTable($("alarms"), page.alarms, true);
  });
  source.addEventListener("event", (m) => takeEvent(JSON.parse(m.data)));
}

// --- Accounts -------------------------------------------------------------

async function loadSession() {
  try {
    const res = await fetch("/api/session", { credentials: "same-origin" });
    page.session = await res.json();
  } catch (e) { /* read-only */ }
  render();
}

async function post(path, body) {
  const res = await fetch(path, {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json", "X-CSRF-Token": page.session.csrf || "" },
    body: JSON.stringify(body),
  });
  const answer = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(answer.error || res.statusText);
  return answer;
}

let pendingAlarm = null;

function changeAlarm(alarm, shelve) {
  pendingAlarm = { alarm, shelve };
  $("alarm-what").textContent = (shelve ? t("shelve") : t("acknowledge")) + ": " +
    alarm.station + " · " + conditionText(alarm.condition);
  $("alarm-minutes-label").hidden = !shelve;
  $("alarm-note").value = "";
  $("alarm-dialog").showModal();
}

async function sendAlarmChange() {
  if (!pendingAlarm) return;
  const { alarm, shelve } = pendingAlarm;
  pendingAlarm = null;
  const body = { station: alarm.station, condition: alarm.condition, note: $("alarm-note").value };
  if (shelve) body.minutes = Number($("alarm-minutes").value);
  try {
    await post(shelve ? "/api/alarms/shelve" : "/api/alarms/acknowledge", body);
  } catch (e) {
    $("live").textContent = e.message;
  }
}

function wire() {
  $("language").addEventListener("change", () => setLanguage($("language").value));
  $("login-open").addEventListener("click", () => { $("login-form").hidden = false; $("login-name").focus(); });
  $("login-form").addEventListener("submit", async (ev) => {
    ev.preventDefault();
    $("login-problem").textContent = "";
    try {
      const answer = await post("/api/login", { name: $("login-name").value, password: $("login-password").value });
      page.session.user = answer.user;
      page.session.csrf = answer.csrf;
      $("login-password").value = "";
      $("login-form").hidden = true;
      render();
    } catch (e) {
      $("login-problem").textContent = t("wrongLogin");
    }
  });
  $("logout").addEventListener("click", async () => {
    try { await post("/api/logout", {}); } catch (e) { /* gone already */ }
    page.session.user = null;
    page.session.csrf = "";
    render();
  });
  $("alarm-dialog").addEventListener("close", () => {
    if ($("alarm-dialog").returnValue === "ok") sendAlarmChange();
    else pendingAlarm = null;
  });
  $("station-day").addEventListener("change", loadStationDay);
  $("soe-day").addEventListener("change", loadSoe);
  $("soe-hour").addEventListener("change", loadSoe);
  const hours = $("soe-hour");
  for (let h = 0; h < 24; ++h) {
    const o = el("option", pad(h) + ":00");
    o.value = String(h);
    hours.appendChild(o);
  }
  const now = new Date();
  hours.value = String(now.getHours());
  $("soe-day").value = dayValue(now);
  $("station-day").value = dayValue(now);
  window.addEventListener("hashchange", route);
}

function start() {
  let lang = document.documentElement.lang;
  try { lang = localStorage.getItem("language") || lang; } catch (e) { /* private mode */ }
  wire();
  page.lang = TEXTS[lang] ? lang : "en";
  setLanguage(page.lang);
  route();
  loadSession();
  openStream();
}

document.addEventListener("DOMContentLoaded", start);
