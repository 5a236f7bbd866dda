#pragma once
// Every window of the other subsystems put into the sales screen's registry of modal windows, as
// the program starts: one list, so that what a test opens is what the program registers.

void RegisterAllWindows();
