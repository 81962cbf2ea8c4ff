// Whether the system clipboard may have changed. Asking the clipboard what it
// holds waits for the X server's answer; a caller that keeps the answer asks
// again only when this number has moved on.
#pragma once

// A number that changes whenever the clipboard gets a new owner, that is new
// contents. Where the window system does not report that, it changes once a
// second.
unsigned long ClipboardGeneration();
