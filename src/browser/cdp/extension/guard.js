// Rules written by Gobbleroo over its debugging connection to this worker.
const rules = chrome.declarativeNetRequest;
let refused = 0;
let documents = 0;
rules.onRuleMatchedDebug.addListener((match) => {
  if (match.rule.ruleId % 2 !== 1) return;
  ++refused;
  if (match.request.type === 'main_frame' || match.request.type === 'sub_frame') ++documents;
});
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
    const n = [refused, documents];
    refused = 0;
    documents = 0;
    return n;
  },
};
