#include "hospitality/HospitalityRegistrations.h"

#include "hospitality/uFrameHorecaRetail.h"
#include "hospitality/uFrameHorecaRetailRight.h"
#include "ui/FrameFactory.h"

void RegisterHospitalityFramesAndDialogs(TFrameFactory &factory)
{
    factory.RegisterFrame(TMainFrameKind::HorecaRetail,
                          [](QWidget *parent) -> TMainFrame * { return new TFrameHorecaRetail(parent); });
    factory.RegisterFrame(TMainFrameKind::HorecaRetailRight, [&factory](QWidget *parent) -> TMainFrame * {
        return new TFrameHorecaRetailRight(parent, &factory);
    });
}
