#pragma once

// The question both PIN dialogs put to the cashier before anything goes to the terminal for a
// payment of unknown outcome: "Ja, betaald" or "Nee, opnieuw pinnen". Hidden until Ask().

#include <QWidget>

#include <functional>

class QLabel;
class TTLButton;

class TPinOutcomeQuestion : public QWidget {
    Q_OBJECT
public:
    explicit TPinOutcomeQuestion(QWidget *parent = nullptr);

    QLabel *lblQuestion = nullptr;
    TTLButton *btnWasPaid = nullptr;   // "Ja, betaald"
    TTLButton *btnPayAgain = nullptr;  // "Nee, opnieuw pinnen"

    // Shows the question; `answered` runs once with true for "Ja, betaald", then it hides.
    void Ask(std::function<void(bool paid)> answered);

private:
    void Answer(bool paid);

    std::function<void(bool)> fAnswered;
};
