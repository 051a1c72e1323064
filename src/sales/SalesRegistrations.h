#pragma once

class TFrameFactory;

// Registers with the frame factory the dialogs of the core that the main window opens (login,
// server connection, about, profile, debug) and the sales counter's own frames and dialogs.
// The program body calls it before it creates the main window.
void RegisterSalesFramesAndDialogs(TFrameFactory &factory);
