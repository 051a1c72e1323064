#pragma once

// The question both PIN dialogs put to the cashier before anything goes to the terminal for a
// payment of unknown outcome: "Ja, betaald" or "Nee, opnieuw pinnen", with what the terminal
// said of it when it said something (an approval of another amount). Hidden until Ask().
// The buttons are as wide as their captions need: an answer about money is never cut.

#include <QWidget>

#include <functional>

class QLabel;
class TTLButton;

class TPinOutcomeQuestion : public QWidget {
    Q_OBJECT
public:
    explicit TPinOutcomeQuestion(QWidget *parent = nullptr);

    QLabel *lblQuestion = nullptr;
    QLabel *lblDetail = nullptr;       // what the terminal said; hidden when it said nothing
    TTLButton *btnWasPaid = nullptr;   // "Ja, betaald"
    TTLButton *btnPayAgain = nullptr;  // "Nee, opnieuw pinnen"

    // Shows the question with `detail` (may be empty); `answered` runs once with true for
    // "Ja, betaald", then it hides.
    void Ask(std::function<void(bool paid)> answered, const QString &detail = {});

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Answer(bool paid);
    void FitButtons();

    std::function<void(bool)> fAnswered;
};
