// Written by Gobbleroo: its guard in the protected Firefox.
const rules = browser.declarativeNetRequest;
let port = null;
let inPlace = false;
let waitingForRules = [];
let incoming = [];
const asked = new Map();
let nextAsk = 1;

function send(message) {
  if (port !== null) port.postMessage(message);
}

// Pop-ups by tab: decided (eaten or not) by the program, at their first document or as they open.
const popUps = new Map();
function popUpOf(tabId) {
  let popUp = popUps.get(tabId);
  if (popUp === undefined) {
    popUp = {decided: false, eaten: false};
    popUp.decision = new Promise((go) => { popUp.go = go; });
    popUps.set(tabId, popUp);
  }
  return popUp;
}
function decide(tabId, eaten) {
  const popUp = popUpOf(tabId);
  popUp.decided = true;
  popUp.eaten = eaten;
  popUp.go(eaten);
  if (eaten) browser.tabs.remove(tabId).catch(() => {});
}

function rulesInPlace() {
  return inPlace ? Promise.resolve(true) : new Promise((go) => waitingForRules.push(go));
}

// The rules replace the session's whole set. Right after a change the browser may still read the
// set as it was before (the program saw "Duplicate rule ID"), so the rules this script put there
// are removed by their numbers too, and a refused write is tried again on a fresh read.
let ours = [];
async function replaceRules(add) {
  for (let attempt = 1; ; ++attempt) {
    const old = await rules.getSessionRules();
    const remove = [...new Set(ours.concat(old.map((r) => r.id)))];
    try {
      await rules.updateSessionRules({removeRuleIds: remove, addRules: add});
      ours = add.map((r) => r.id);
      return;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

let replacing = Promise.resolve();
function takeRules(message) {
  incoming = incoming.concat(message.rules);
  if (!message.last) return;
  const add = incoming;
  incoming = [];
  const to = port;
  replacing = replacing.then(() => replaceRules(add)).then(() => {
    refusing = hostsRefused(add);
    inPlace = true;
    waitingForRules.splice(0).forEach((go) => go(true));
    if (to === port && port !== null) port.postMessage({rulesTaken: message.version});
  }, (e) => {
    if (to === port && port !== null) port.postMessage({rulesRefused: message.version, problem: String(e)});
  });
}

// The first address takes the empty tab the browser started with, as in Chromium's first window;
// every later one gets a tab of its own.
let startTabTaken = false;
async function open(url) {
  const first = !startTabTaken;
  startTabTaken = true;
  const tabs = first ? await browser.tabs.query({}) : [];
  // Its address is hidden from us (no web page) or one of the empty pages.
  const start = tabs.length === 1 &&
      [undefined, '', 'about:blank', 'about:home', 'about:newtab'].includes(tabs[0].url);
  if (!start) {
    await browser.tabs.create(url === '' ? {} : {url});
  } else if (url !== '') {
    await browser.tabs.update(tabs[0].id, {url});
  }
}

function connect() {
  port = browser.runtime.connectNative('gobbleroo_guard');
  port.onMessage.addListener((message) => {
    if (message.rules !== undefined) {
      takeRules(message);
    } else if (message.answer !== undefined) {
      const give = asked.get(message.answer);
      asked.delete(message.answer);
      if (give) give(message.refuse === true);
    } else if (message.open !== undefined) {
      // Firefox refuses some addresses to extensions (file:, about:config, ...): the program
      // says so rather than leave the user waiting.
      // The program keeps the address until it hears it opened: a browser ending meanwhile is
      // started again for it.
      const to = port;
      open(message.open).then(() => {
        if (to === port && port !== null) port.postMessage({openDone: message.id});
      }, (e) => {
        if (to === port && port !== null) {
          port.postMessage({notOpened: message.open, id: message.id, problem: String(e)});
        }
      });
    } else if (message.popUp !== undefined) {
      decide(message.popUp, message.eaten === true);
    } else if (message.close !== undefined) {
      browser.tabs.remove(message.close).catch(() => {});
    }
  });
  port.onDisconnect.addListener(() => {
    port = null;
    inPlace = false;
    asked.forEach((give) => give(true));
    asked.clear();
    waitingForRules.splice(0).forEach((go) => go(false));
    // Without the program nothing of an undecided pop-up goes.
    popUps.forEach((popUp, tabId) => { if (!popUp.decided) decide(tabId, true); });
    setTimeout(connect, 1000);
  });
  port.postMessage({hello: 1});
  browser.tabs.query({}).then((tabs) => tabs.forEach((tab) => send({tab: tab.id, url: tab.url || ''})),
                              () => {});
}
connect();

browser.tabs.onCreated.addListener((tab) => {
  const opener = tab.openerTabId === undefined ? -1 : tab.openerTabId;
  if (opener >= 0) popUpOf(tab.id);
  send({tab: tab.id, url: tab.url || '', opener: opener});
});
browser.webNavigation.onCreatedNavigationTarget.addListener((target) => {
  popUpOf(target.tabId);
  send({opened: target.tabId, opener: target.sourceTabId, url: target.url});
});
browser.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (change.url !== undefined) send({tabUrl: tabId, url: change.url});
  if (change.title !== undefined) send({title: tabId, text: change.title, url: tab.url || ''});
}, {properties: ['url', 'title']});
browser.runtime.onMessage.addListener((message, sender) => {
  if (message.controlClick !== undefined && sender.tab !== undefined) {
    send({controlClick: sender.tab.id});
  }
});
browser.tabs.onRemoved.addListener((tabId) => {
  popUps.delete(tabId);
  send({tabGone: tabId});
});

// The browser connects to "host." as to "host", and to "[::ffff:127.0.0.1]" as to "127.0.0.1",
// but the rules match the host as written: the address in its plain spelling, or null when it
// has no other.
function plainSpelling(url) {
  let address;
  try {
    address = new URL(url);
  } catch (e) {
    return null;
  }
  const host = address.hostname;
  const mapped = /^\[::ffff:([0-9a-f]{1,4}):([0-9a-f]{1,4})\]$/i.exec(host);
  if (mapped) {
    const high = parseInt(mapped[1], 16);
    const low = parseInt(mapped[2], 16);
    address.hostname = [high >> 8, high & 255, low >> 8, low & 255].join('.');
  } else if (host.endsWith('.')) {
    address.hostname = host.replace(/\.+$/, '');
  } else {
    return null;
  }
  return address.href;
}

function screen(request, document) {
  if (!document) {
    if (!inPlace) return {cancel: true};
    // Another spelling of a host a refusing rule names is refused here, on any port and in any
    // window: the rules would not see it.
    const plain = plainSpelling(request.url);
    if (plain === null || !refusedHost(plain)) return {};
    send({refused: 1});
    return {cancel: true};
  }
  return rulesInPlace().then((connected) => {
    if (!connected || port === null) return {cancel: true};
    return new Promise((answer) => {
      const id = nextAsk++;
      asked.set(id, (refuse) => answer(refuse ? {cancel: true} : {}));
      port.postMessage({ask: id, url: request.url, tab: request.tabId, frame: request.frameId});
    });
  });
}

// A pop-up's documents are asked of the program, which decides the pop-up first; what else it
// asks for (an opener may write into it) waits for that decision.
browser.webRequest.onBeforeRequest.addListener((request) => {
  const document = request.type === 'main_frame' || request.type === 'sub_frame';
  const popUp = popUps.get(request.tabId);
  if (popUp !== undefined && popUp.eaten) return {cancel: true};
  if (popUp !== undefined && !popUp.decided && !document) {
    // Its page may never be asked for (what its opener writes stops that): decided now.
    if (!popUp.asked) send({decide: request.tabId});
    popUp.asked = true;
    return popUp.decision.then((eaten) => eaten ? {cancel: true} : screen(request, false));
  }
  return screen(request, document);
}, {urls: ['<all_urls>']}, ['blocking']);

// What the rules refused is counted: a request they aborted whose host, or a domain it is under,
// a refusing rule names. Asking the browser which rule matched (testMatchOutcome) weighs every rule
// again for each refusal: with every list full the ad page took 1.20 times as long as in a plain
// Firefox that fetched its ads, 1.05 times with this.
let refusing = new Set();
function hostsRefused(add) {
  const hosts = new Set();
  add.forEach((r) => {
    if (r.action.type === 'block') r.condition.requestDomains.forEach((host) => hosts.add(host));
  });
  return hosts;
}
function refusedHost(url) {
  let host;
  try {
    host = new URL(url).hostname;
  } catch (e) {
    return false;
  }
  for (;;) {
    if (refusing.has(host)) return true;
    const dot = host.indexOf('.');
    if (dot < 0) return false;
    host = host.slice(dot + 1);
  }
}

browser.webRequest.onErrorOccurred.addListener((request) => {
  if (port === null || request.error !== 'NS_ERROR_ABORT' || request.type === 'main_frame' ||
      request.type === 'sub_frame') {
    return;
  }
  if (refusedHost(request.url)) port.postMessage({refused: 1});
}, {urls: ['<all_urls>']});
