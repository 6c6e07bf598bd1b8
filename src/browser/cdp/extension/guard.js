// Rules written by Gobbleroo over its debugging connection to this worker.
const rules = chrome.declarativeNetRequest;
let refused = 0;
// Rules from kAsks on hold the documents whose decision needs the user: a GET goes to the holding
// page, a POST is refused and told to the program. Rules from kReleases on let one held address go
// with the referrer it had.
const kAsks = 1 << 28;
const kReleases = 1 << 30;
// What the rules held, told to the program through its binding, or kept until it takes them.
let unsent = [];
// Each told once; the program may reach this worker over more than one session.
const run = Math.random().toString(36).slice(2);
let told = 0;
const tell = (held) => {
  if (self.gobblerooHeld) {
    self.gobblerooHeld(JSON.stringify(held));
  } else {
    unsent.push(held);
  }
};
const heldIn = new Map();  // "tab frame" -> the address a keyword rule held there
const holds = new Set();  // holding pages: {port, address, referrer, tab, frame}
const answers = new Map();  // address -> [answer, when]: for a holding page not connected yet
let nextRelease = kReleases;
rules.onRuleMatchedDebug.addListener((match) => {
  const id = match.rule.ruleId;
  const request = match.request;
  if (id >= kReleases) {
    rules.updateSessionRules({removeRuleIds: [id]});
    return;
  }
  if (onceMatched(match)) return;
  if (id >= kAsks) {
    const held = {id: run + ':' + ++told, address: request.url, post: request.method.toLowerCase() === 'post',
                  top: request.type === 'main_frame', page: ''};
    if (!held.post) heldIn.set(request.tabId + ' ' + request.frameId, request.url);
    // The address its window shows, to find the window by (a frame's holding page may sit where
    // the program never sees it).
    // A new tab may not answer before its first page.
    const later = new Promise((done) => setTimeout(() => done(''), 100));
    Promise.race([chrome.tabs.get(request.tabId).then((tab) => tab.url || '', () => ''), later]).then((page) => {
      held.page = page;
      tell(held);
    });
    return;
  }
  if (id % 2 !== 1) return;
  ++refused;
  if (request.type === 'main_frame') pageRefused(request);
});
const answerHold = async (hold, answer) => {
  holds.delete(hold);
  if (answer === 'load') {
    // Sent from the holding page (which the holding rules leave alone), the address would carry
    // no referrer.
    const id = nextRelease;
    nextRelease += 2;
    const condition = {
      regexFilter: '^' + escaped(hold.address.split('#')[0]) + '(#.*)?$',
      tabIds: [hold.tab],
      resourceTypes: ['main_frame', 'sub_frame'],
    };
    const referer = hold.referrer === '' ? [{header: 'referer', operation: 'remove'}]
                                         : [{header: 'referer', operation: 'set', value: hold.referrer}];
    await rules.updateSessionRules({addRules: [
      {id, priority: 6, action: {type: 'modifyHeaders', requestHeaders: referer}, condition},
    ]});
    // A release never used goes after a while.
    setTimeout(() => rules.updateSessionRules({removeRuleIds: [id]}), 10000);
    releasing.set(hold.tab + '/' + hold.frame, {address: hold.address, when: Date.now()});
  }
  hold.port.postMessage({answer});
};
chrome.runtime.onConnect.addListener((port) => {
  if (port.name !== 'hold' || !port.sender.tab) return;
  const hold = {port, address: '', referrer: '', tab: port.sender.tab.id, frame: port.sender.frameId};
  port.onDisconnect.addListener(() => holds.delete(hold));
  port.onMessage.addListener((message) => {
    hold.address = message.address;
    hold.referrer = message.referrer;
    if (hold.address === '') {
      hold.address = heldIn.get(hold.tab + ' ' + port.sender.frameId) || '';
      if (hold.address === '') return;
      port.postMessage({address: hold.address});
    }
    const given = answers.get(hold.address);
    answers.delete(hold.address);
    if (given && Date.now() - given[1] < 10000) {
      answerHold(hold, given[0]);
    } else {
      holds.add(hold);
    }
  });
});
// The address of every document (page or frame) a navigation starts, refused ones too, until the
// program takes them: it counts and records them. A redirect's last address is told when its
// navigation commits or fails.
const nav = chrome.webNavigation;
let navigated = [];
// Frame -> the first addresses of its navigations not ended yet (a new one may start first).
const started = new Map();
const place = (d) => d.tabId + '/' + d.frameId;
// A held document was told when it first started; the holding page and the release that loads
// it in the holding page's place are the same document, not told again.
const holdingPage = chrome.runtime.getURL('hold.html');
const releasing = new Map();  // frame -> {address, when}: the release a holding page asked for
const bare = (address) => {
  try {
    return new URL(address).href.split('#')[0];
  } catch (e) {
    return address;
  }
};
const released = (d) => {
  const release = releasing.get(place(d));
  if (release === undefined) return false;
  releasing.delete(place(d));
  return Date.now() - release.when < 10000 && bare(release.address) === bare(d.url);
};
nav.onBeforeNavigate.addListener((d) => {
  const going = started.get(place(d)) || [];
  if (going.length >= 8) going.shift();
  going.push(d.url);
  started.set(place(d), going);
  if (!released(d) && !d.url.startsWith(holdingPage)) navigated.push(d.url);
});
const ended = (d) => {
  const going = started.get(place(d));
  if (going === undefined) return;
  const at = going.indexOf(d.url);
  // Ended elsewhere than it started: redirected, the oldest one of the frame.
  if (at < 0 && !d.url.startsWith(holdingPage)) navigated.push(d.url);
  going.splice(Math.max(at, 0), 1);
  if (going.length === 0) started.delete(place(d));
};
nav.onCommitted.addListener(ended);
nav.onErrorOccurred.addListener(ended);
chrome.tabs.onRemoved.addListener((tabId) => {
  for (const key of started.keys()) {
    if (key.startsWith(tabId + '/')) started.delete(key);
  }
});
// Rules from kOnce on let one page the rules refused load once more in its tab, after the user's
// own Control-click; each goes as soon as it was used, or after kOnceMs.
const kOnce = 1 << 29;
const kOnceMs = 10000;
let nextOnce = kOnce;
const refusedPages = new Map();  // address -> {tab, method, when, taken}
const awaited = new Map();  // address -> what waits for its refusal to be told
const onceMatched = (match) => {
  const id = match.rule.ruleId;
  if (id < kOnce) return false;
  rules.updateSessionRules({removeRuleIds: [id]});
  return true;
};
const pageRefused = (request) => {
  const now = Date.now();
  for (const [address, page] of refusedPages) {
    if (now - page.when > kOnceMs) refusedPages.delete(address);
  }
  const page = {tab: request.tabId, method: request.method, when: now, taken: false};
  refusedPages.set(request.url, page);
  const wake = awaited.get(request.url);
  if (wake) wake();
};
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const sets = (numbers) => numbers.map((n) => 'r' + n);
self.gobbleroo = {
  // The first call: undoes what an earlier run left, turns off the rulesets with rules that
  // changed since they were written and adds the rules on top. The rulesets are used only when
  // they are the ones the program wrote (tag); with tag '' they are not used at all.
  async start(tag, disable, add) {
    const own = tag !== '' && chrome.runtime.getManifest().version_name === tag;
    if (!own && tag !== '') return 'not ours';
    const kept = await rules.getDynamicRules();
    if (kept.length > 0) await rules.updateDynamicRules({removeRuleIds: kept.map((r) => r.id)});
    const all = chrome.runtime.getManifest().declarative_net_request.rule_resources.map((r) => r.id);
    const off = own ? sets(disable) : all;
    await rules.updateEnabledRulesets(
        {enableRulesetIds: all.filter((id) => !off.includes(id)), disableRulesetIds: off});
    const old = await rules.getSessionRules();
    await rules.updateSessionRules({removeRuleIds: old.map((r) => r.id), addRules: add});
    return 'ok';
  },
  // A ruleset goes off only once the rules that take its place are there.
  async update(enable, disable, remove, add) {
    if (enable.length > 0) await rules.updateEnabledRulesets({enableRulesetIds: sets(enable)});
    await rules.updateSessionRules({removeRuleIds: remove, addRules: add});
    if (disable.length > 0) await rules.updateEnabledRulesets({disableRulesetIds: sets(disable)});
    return 'ok';
  },
  takeRefused() {
    // What was held and not told yet, when there is any.
    const taken = unsent.length > 0 ? {refused, navigated, held: unsent} : {refused, navigated};
    refused = 0;
    navigated = [];
    unsent = [];
    for (const page of refusedPages.values()) page.taken = true;
    return taken;
  },
  // Lets the page at address, which the rules just refused, load once more in the tab it was
  // refused in; its refusal is not counted ('counted': it was taken already). 'none': no such
  // refusal was told within waitMs; 'post': a form's, which cannot be sent again from here.
  async allowOnce(address, waitMs) {
    if (!refusedPages.has(address)) {
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, waitMs);
        awaited.set(address, () => {
          clearTimeout(timer);
          resolve();
        });
      });
      awaited.delete(address);
    }
    const page = refusedPages.get(address);
    if (!page || page.tab < 0) return 'none';
    refusedPages.delete(address);
    if (page.method.toLowerCase() !== 'get') return 'post';
    if (!page.taken) --refused;
    const id = nextOnce;
    nextOnce += 2;
    await rules.updateSessionRules({addRules: [{
      id,
      priority: 7,
      action: {type: 'allow'},
      condition: {
        regexFilter: '^' + escaped(address) + '$',
        tabIds: [page.tab],
        resourceTypes: ['main_frame'],
      },
    }]});
    setTimeout(() => rules.updateSessionRules({removeRuleIds: [id]}), kOnceMs);
    return page.taken ? 'counted' : 'ok';
  },
  // The program's answer about a held address: 'load' or 'refuse'. A holding page that has not
  // reached the worker yet gets it when it does.
  async answer(address, answer) {
    const waiting = [...holds].filter((hold) => hold.address === address);
    if (waiting.length === 0) answers.set(address, [answer, Date.now()]);
    for (const hold of waiting) await answerHold(hold, answer);
    return 'ok';
  },
};
