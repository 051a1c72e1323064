#pragma once

// The visitor tab over the demo venue's fake server, with a still-image camera in place of the
// system's (the camera settings of the test's choosing; none: no camera).

#include "VisitorsFixture.h"

#include "FakeCameraBackend.h"
#include "visitors/VisitorCamera.h"
#include "visitors/uFrameVisitor.h"

#include <QPointer>

namespace visitorstest {

inline const QList<TCaptureSetting> DemoCamera = {{1280, 720, 30}, {640, 480, 30}, {640, 480, 15}, {320, 240, 30}};

class VisitorFrameFixture : public VisitorsFixture {
protected:
    void SetUp() override
    {
        VisitorsFixture::SetUp();
        TFrameVisitor::SetCameraBackendFactory([this](QObject *parent) -> ICameraBackend * {
            camera = new TFakeCameraBackend(cameraSettings, parent);
            return camera;
        });
    }
    void TearDown() override
    {
        delete m_frame.data();
        TFrameVisitor::SetCameraBackendFactory({});
        VisitorsFixture::TearDown();
    }

    // The tab as the start of work leaves it (member's forms applied, the loaded visitor or a
    // new one shown); the camera starts without its delay.
    TFrameVisitor *createFrame()
    {
        m_frame = new TFrameVisitor(host->get());
        m_frame->resize(1000, 700);
        m_frame->show();
        m_frame->Camera()->StartDelayMs = 0;
        m_frame->InitMember();
        m_frame->Bind();
        return m_frame;
    }

    QList<TCaptureSetting> cameraSettings = DemoCamera;
    QPointer<TFakeCameraBackend> camera;
    QPointer<TFrameVisitor> m_frame;
};

} // namespace visitorstest
