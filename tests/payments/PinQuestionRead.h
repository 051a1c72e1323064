#pragma once

// The check both PIN dialogs' screen tests make of the cashier's question.

#include "payments/PinOutcomeQuestion.h"
#include "support/WidgetTestSupport.h"
#include "ui/TLComponents.h"

#include <gtest/gtest.h>

// The dialog fits the window, and each answer reads whole on a button that lies within the
// dialog: no "Nee, opni…".
inline void ExpectPinQuestionReadsWhole(const QWidget *dialog, const TPinOutcomeQuestion *question,
                                        const testsupport::WindowSize &size)
{
    ASSERT_TRUE(question->isVisible());
    EXPECT_LE(dialog->width(), size.width);
    EXPECT_LE(dialog->height(), size.height);
    for (const TTLButton *button : {question->btnWasPaid, question->btnPayAgain}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->IsCaptionElided());
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->CaptionRoom());
        const QRect onDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(onDialog)) << "the button lies within the dialog";
    }
}
