// Rules written by Gobbleroo over its debugging connection to this worker.
const rules = chrome.declarativeNetRequest;
let refused = 0;
rules.onRuleMatchedDebug.addListener((match) => {
  if (onceMatched(match)) return;
  if (match.rule.ruleId % 2 !== 1) return;
  ++refused;
  if (match.request.type === 'main_frame') pageRefused(match.request);
});
// The address of every document (page or frame) a navigation starts, refused ones too, until the
// program takes them: it counts and records them. A redirect's last address is told when its
// navigation commits or fails.
const nav = chrome.webNavigation;
let navigated = [];
// Frame -> the first addresses of its navigations not ended yet (a new one may start first).
const started = new Map();
const place = (d) => d.tabId + '/' + d.frameId;
nav.onBeforeNavigate.addListener((d) => {
  const going = started.get(place(d)) || [];
  if (going.length >= 8) going.shift();
  going.push(d.url);
  started.set(place(d), going);
  navigated.push(d.url);
});
const ended = (d) => {
  const going = started.get(place(d));
  if (going === undefined) return;
  const at = going.indexOf(d.url);
  // Ended elsewhere than it started: redirected, the oldest one of the frame.
  if (at < 0) navigated.push(d.url);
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
    const taken = {refused, navigated};
    refused = 0;
    navigated = [];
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
};
