#pragma once

#include <QFrame>

class QVBoxLayout;
class TTLButton;

// The main window's side menu (`MenuMainMultiView`): a popover under the menu button with one
// button per entry, top to bottom. Choosing an entry closes it.
class TSideMenu : public QFrame {
    Q_OBJECT
public:
    explicit TSideMenu(QWidget *parent = nullptr);

    TTLButton *AddEntry(const QString &objectName, const QString &text);
    // Opens under `anchor`, its right edge on the anchor's right edge.
    void Popup(QWidget *anchor);
    bool IsOpen() const { return isVisible(); }

private:
    QVBoxLayout *fLayout = nullptr;
};
