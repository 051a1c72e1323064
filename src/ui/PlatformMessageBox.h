#pragma once

// Makes the platform's own message box the one the message box service shows (the program
// body and widget tests call this once, before the first notice).
void InstallPlatformMessageBoxes();
