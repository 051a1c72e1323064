#pragma once

#include <QPushButton>

class QLabel;

// A category button of the bar's matrix: its name wraps over two lines, and a word too long
// for the button's width is drawn smaller until it fits, so "Warme dranken" or "Merchandise"
// read whole in the narrow buttons of the window at its minimum. text() stays empty; the name
// is Name().
class THorecaCategoryButton : public QPushButton {
    Q_OBJECT
public:
    explicit THorecaCategoryButton(const QString &name, QWidget *parent = nullptr);

    QString Name() const;
    QLabel *NameLabel() const { return fLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitFont();

    QLabel *fLabel = nullptr;
};
