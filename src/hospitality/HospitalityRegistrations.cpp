#include "hospitality/HospitalityRegistrations.h"

#include "ui/FrameFactory.h"

void RegisterHospitalityFramesAndDialogs(TFrameFactory &factory)
{
    (void)factory;
}
