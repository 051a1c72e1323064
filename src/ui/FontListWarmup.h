#pragma once

// The first text a window measures has the font database read the system's font list through
// fontconfig: a few milliseconds on the main thread, before the first frame. This reads it on
// a worker while the program builds its data modules and windows; the main thread then finds
// it read, or waits under the font database's own lock for the rest. Call once the
// application object exists.
void ReadFontListInBackground();
