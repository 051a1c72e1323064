#include "visitors/VisitorsRegistrations.h"

#include "ui/FrameFactory.h"

void RegisterVisitorsFramesAndDialogs(TFrameFactory &factory)
{
    (void)factory;
}
