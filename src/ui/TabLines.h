#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QTabWidget;
class QToolButton;

// The tabs of a tab widget on as many lines as they need. Where the widget's own strip would
// need its arrows to reach its tabs (a narrow window), the strip gives way to a row of tab
// buttons that wraps onto more lines, each caption whole; where the strip holds every tab, the
// strip shows and the row does not. The buttons follow the tabs: their captions, hints, which
// are shown and which is current. Place it right above the tab widget.
class TTabLines : public QWidget {
    Q_OBJECT
public:
    TTabLines(QTabWidget *tabs, QWidget *parent);

    // Follows the tabs again: call after a tab was shown or hidden.
    void Sync();
    // Whether the tabs stand on the wrapping row now (the strip hidden).
    bool IsWrapping() const { return fWrapping; }
    // The button of each tab, in the tabs' order.
    const QList<QToolButton *> &Buttons() const { return fButtons; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();

    QTabWidget *fTabs;
    QButtonGroup *fGroup;
    QList<QToolButton *> fButtons;
    bool fWrapping = false;
    bool fSyncing = false;
};
