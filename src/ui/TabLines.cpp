#include "ui/TabLines.h"

#include "ui/ControlLines.h"

#include <QButtonGroup>
#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

TTabLines::TTabLines(QTabWidget *tabs, QWidget *parent)
    : QWidget(parent)
    , fTabs(tabs)
    , fGroup(new QButtonGroup(this))
{
    setObjectName(tabs->objectName() + QStringLiteral("Lines"));
    auto *lines = new TControlLinesLayout(this);
    lines->setContentsMargins(0, 0, 0, 4);
    lines->setSpacing(2);
    // As high as a tab, not a touch-sized button: the lines take little of the panel's height.
    setStyleSheet(QStringLiteral("QToolButton { min-width: 0px; min-height: 30px; max-height: 30px; padding: 2px 8px; }"));
    fGroup->setExclusive(true);
    connect(tabs, &QTabWidget::currentChanged, this, [this] { Sync(); });
    tabs->installEventFilter(this);
    tabs->tabBar()->installEventFilter(this);
    hide();
    Sync();
}

void TTabLines::Build()
{
    for (int i = int(fButtons.size()); i < fTabs->count(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("TabLine%1").arg(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        fGroup->addButton(button, i);
        layout()->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { fTabs->setCurrentIndex(i); });
        fButtons.append(button);
    }
}

void TTabLines::Sync()
{
    if (fSyncing)
        return;
    fSyncing = true;
    Build();
    QTabBar *strip = fTabs->tabBar();
    for (int i = 0; i < fButtons.size(); ++i) {
        QToolButton *button = fButtons.at(i);
        const bool shown = i < fTabs->count() && fTabs->isTabVisible(i);
        if (shown) {
            button->setText(fTabs->tabText(i));
            button->setToolTip(fTabs->tabToolTip(i));
            button->setChecked(i == fTabs->currentIndex());
        }
        button->setVisible(shown);
    }
    // The strip asks for every shown tab whole side by side; a tab widget narrower than that
    // would scroll its strip.
    const bool wrapping = strip->sizeHint().width() > fTabs->width();
    if (wrapping != fWrapping || strip->isHidden() != wrapping || isHidden() == wrapping) {
        fWrapping = wrapping;
        strip->setVisible(!wrapping);
        setVisible(wrapping);
    }
    fSyncing = false;
}

bool TTabLines::eventFilter(QObject *watched, QEvent *event)
{
    // A new width, or a tab shown, hidden or renamed (the strip lays itself out again).
    const QEvent::Type type = event->type();
    if ((watched == fTabs && (type == QEvent::Resize || type == QEvent::Show))
        || (watched == fTabs->tabBar() && type == QEvent::LayoutRequest))
        Sync();
    return QWidget::eventFilter(watched, event);
}
