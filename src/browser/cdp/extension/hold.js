// The page a document waits on while the program asks the user about it; its address follows the
// "#". The worker brings the program's answer: load (the address replaces this page in the same
// history entry) or refuse (a page stays, saying so).
const show = (address) => {
  document.getElementById('address').textContent = address;
};
const port = chrome.runtime.connect({name: 'hold'});
port.onMessage.addListener((message) => {
  if (message.address !== undefined) {
    // Held by a keyword rule, which cannot name the address here: the worker saw it.
    history.replaceState(null, '', '#' + message.address);
    show(message.address);
  } else if (message.answer === 'load') {
    location.replace(location.hash.slice(1));
  } else if (message.answer === 'refuse' && window !== window.top) {
    // A refused frame stays empty, as ever. (While this page sits in a frame, the browser does not
    // tell the worker what its rules refuse the window later.)
    location.replace('about:blank');
  } else if (message.answer === 'refuse') {
    document.body.className = 'refused';
  }
});
port.postMessage({address: location.hash.slice(1), referrer: document.referrer});
show(location.hash.slice(1));
