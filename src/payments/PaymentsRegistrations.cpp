#include "payments/PaymentsRegistrations.h"

#include "ui/FrameFactory.h"

void RegisterPaymentsFramesAndDialogs(TFrameFactory &factory)
{
    (void)factory;
}
