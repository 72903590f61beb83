#pragma once
// The platform layer has two backends behind one interface: headless (memory
// surfaces, manual clock, injected input, scripted dialogs) for the unit tests,
// and the real Linux one. The choice is made once, at start-up.
namespace plat {

enum class Backend { kHeadless, kX11 };

// Chooses the backend. Until this is called the headless backend is in force,
// so code that runs before start-up never reaches for a display by accident.
void SelectBackend(Backend backend);
Backend CurrentBackend();

// True when a display can be reached (the program then selects kX11).
bool DisplayAvailable();

// The program's start: the real backend, with the connection to the display
// opened when there is one. True when the display is open; without one the
// program still runs on the real clock, files and threads, but shows nothing.
bool StartRealBackend();
// Closes the display connection at the end of the run.
void StopRealBackend();

}  // namespace plat
