#pragma once

namespace gobbleroo {

// The executable's host mode for the protected Firefox: the browser starts it for our extension
// ("gobbleroo MANIFEST EXTENSION-ID"), and it passes the bytes of the extension's messages between
// its standard input and output and the program's guard socket, unchanged, until either side ends.
// The socket's name comes in the environment the program started the browser with.
class NativeHostRelay {
 public:
  // Whether the words after the program's name are the browser starting the host.
  static bool IsHostStart(int argc, char* argv[]);
  // The exit status: 0 when a side ended, 1 when the program cannot be reached.
  static int Main();
};

}  // namespace gobbleroo
