#pragma once

#include <QPushButton>

class QLabel;

// A category button of the bar's matrix: its name wraps over two lines, and a word too long
// for the button's width is drawn smaller, down to a readable size, until it fits. text()
// stays empty; the name is Name().
class THorecaCategoryButton : public QPushButton {
    Q_OBJECT
public:
    explicit THorecaCategoryButton(const QString &name, QWidget *parent = nullptr);

    QString Name() const;
    QLabel *NameLabel() const { return fLabel; }
    // The smallest size a name is written in: a button too narrow for a word even then is
    // given more room by its row (fewer buttons beside it).
    static constexpr qreal SmallestPointSize = 10.0;
    // The widest word of the name in the smallest size.
    int WidestWordAtSmallest() const;
    // What of the button's width is no text: its margins, padding and border.
    int Chrome() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitFont();

    QLabel *fLabel = nullptr;
};
