#pragma once

// One rule for every popup of the till (a drop-down, a menu, a panel that hangs over the
// screen, whether a window of its own or a raised child frame): it takes the keyboard when it
// opens, Escape closes it wherever in it the focus is, and when it closes the focus goes back
// to the control that had it before.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class TPopupKeys : public QObject {
    Q_OBJECT
public:
    // Gives `popup` the rule. `close` closes it as its own close button does; without one a
    // popup window closes and a child frame hides.
    static TPopupKeys *Install(QWidget *popup, std::function<void()> close = {});
    // The open popup with the rule that holds `widget` (the popup itself or a control in it),
    // or null: the keys typed there are the popup's first.
    static QWidget *OpenPopupAround(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPopupKeys(QWidget *popup, std::function<void()> close);
    void Opened();
    void Closed();
    bool HoldsFocus() const;

    QWidget *fPopup;
    std::function<void()> fClose;
    QPointer<QWidget> fFocusBefore;
};
