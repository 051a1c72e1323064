#pragma once

class TFrameFactory;

// Registers the frames and dialogs this subsystem builds with the main window's factory.
void RegisterVisitorsFramesAndDialogs(TFrameFactory &factory);
