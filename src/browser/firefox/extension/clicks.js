// Written by Gobbleroo: tells its guard of the user's own Control-clicks, so that what such a
// click opens is let through. Pressing the button is early enough to arrive before the window the
// click opens; a page's own script makes no trusted events.
window.addEventListener('mousedown', (event) => {
  if (event.isTrusted && event.ctrlKey) browser.runtime.sendMessage({controlClick: 1});
}, true);
