/*
 * Builds two group boxes, one button per pass and one per wallet card of the visitor loaded in
 * dmMain, and then fills in each wallet button's balance line. BindPasses increments fGeneration,
 * deletes the old buttons, builds new ones and calls LoadWalletsStatus. LoadWalletsStatus may
 * first load the card types and then calls FetchBalance with index 0. FetchBalance asks for the
 * code at that index in fWalletList, and BalanceArrived updates the matching button before asking
 * for the next index. Each step carries the generation it started with and stops as soon as
 * fGeneration differs. While a run is going, the wallets group is disabled and the busy bar shows.
 */
#include "visitors/uFrameVisitorWalletsAndPasses.h"

#include "core/Helpers.h"
#include "core/VeltrixRest.h"
#include "core/uDmMain.h"
#include "platform/MemTable.h"
#include "platform/TMsg.h"
#include "ui/FrameFactory.h"
#include "ui/TLComponents.h"
#include "ui/WidgetHelpers.h"
#include "visitors/WalletsAndPassesRules.h"
#include "visitors/uDmGiftcardAndWallets.h"
#include "visitors/udmScanUnitcards.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Dynamic property names stored on the buttons. WalletButton matches on CodeProperty and
// WalletShowsError reads ErrorProperty, so the setter and the reader must use the same name.
const char *CodeProperty = "walletCode";
const char *UnitCardProperty = "walletIsUnitCard";
const char *PassIdProperty = "passId";
const char *ErrorProperty = "walletError";
// A pass button is 2 × 40 = 80 px high, and a wallet button is 40 × 5 / 2 = 100 px. The
// multiplication comes first, so the integer division loses nothing.
constexpr int NormalButtonHeight = 40;

// An empty style stores an invalid QVariant, which removes the dynamic property. Unpolish followed
// by polish makes the style read the property again, so a property-based style rule applies at
// once.
void setStyleLookup(QWidget *widget, const QString &style)
{
    widget->setProperty("styleLookup", style.isEmpty() ? QVariant() : QVariant(style));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The object name is how UpdateWalletButton and the Line readers find the label again with
// findChild. Being transparent to the mouse lets a click on the text reach the button.
QLabel *walletLine(const char *name, const QString &text, Qt::Alignment alignment, QWidget *button)
{
    auto *label = new QLabel(text, button);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | alignment);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A table of the loaded visitor that holds only the server's "nothing" row is emptied.
void EmptyPlaceholder(MemTable *table, const std::function<bool(MemTable *)> &isPlaceholder)
{
    // Only a table with exactly one row is checked. The cursor is moved to that row first, because
    // isPlaceholder reads fields through the current record.
    if (!table || !table->isActive() || table->recordCount() != 1)
        return;
    table->first();
    if (isPlaceholder(table))
        table->emptyDataSet();
}

} // namespace

TFrameVisitorWalletsAndPasses::TFrameVisitorWalletsAndPasses(QWidget *parent)
    : TframeBase(parent)
{
    setObjectName(QStringLiteral("FrameVisitorWalletsAndPasses"));
    // The look-up module is a child of the frame, so it is deleted together with the frame.
    fDmScanUnitCards = new TdmScanUnitCards(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);

    GroupWallets = new QGroupBox(QStringLiteral("VeltrixWallet"), this);
    GroupWallets->setObjectName(QStringLiteral("GroupWallets"));
    fWalletsLayout = new QVBoxLayout(GroupWallets);
    fWalletsLayout->setSpacing(10);
    WalletsBusyIndicator = new QProgressBar(GroupWallets);
    WalletsBusyIndicator->setObjectName(QStringLiteral("WalletsBusyIndicator"));
    // A range of 0 to 0 makes the bar show an endless busy animation instead of a percentage. It
    // stays hidden until SetWalletsBusy(true).
    WalletsBusyIndicator->setRange(0, 0);
    WalletsBusyIndicator->setTextVisible(false);
    WalletsBusyIndicator->setMaximumHeight(6);
    WalletsBusyIndicator->hide();
    fWalletsLayout->addWidget(WalletsBusyIndicator);
    lblNoWallets = new QLabel(QStringLiteral("Geen wallets gekoppeld"), GroupWallets);
    lblNoWallets->setObjectName(QStringLiteral("lblNoWallets"));
    lblNoWallets->setWordWrap(true);
    fWalletsLayout->addWidget(lblNoWallets);
    root->addWidget(GroupWallets);

    GroupPasses = new QGroupBox(QStringLiteral("Passen"), this);
    GroupPasses->setObjectName(QStringLiteral("GroupPasses"));
    fPassesLayout = new QVBoxLayout(GroupPasses);
    fPassesLayout->setSpacing(5);
    lblNoPasses = new QLabel(QStringLiteral("Geen passen gekoppeld"), GroupPasses);
    lblNoPasses->setObjectName(QStringLiteral("lblNoPasses"));
    lblNoPasses->setWordWrap(true);
    fPassesLayout->addWidget(lblNoPasses);
    root->addWidget(GroupPasses);
    root->addStretch(1);
}

TFrameVisitorWalletsAndPasses::~TFrameVisitorWalletsAndPasses()
{
    // Answers still on their way find a newer generation and are dropped; the look-up module
    // goes with the frame and drops its completion anyway.
    ++fGeneration;
}

void TFrameVisitorWalletsAndPasses::ClearButtons()
{
    // The buttons are deleted at once and their lists emptied, so WalletButton cannot return a
    // deleted button. fWalletList is emptied with them, so that indexes start at 0 again for the
    // next run.
    qDeleteAll(fButtonPassesList);
    fButtonPassesList.clear();
    qDeleteAll(fButtonWalletList);
    fButtonWalletList.clear();
    fWalletList.clear();
}

void TFrameVisitorWalletsAndPasses::BindPasses()
{
    // A new visitor: whatever is still being asked for the previous one is dropped.
    ++fGeneration;
    // This clears the busy state left by an interrupted run. LoadWalletsStatus sets it again only
    // when there is at least one wallet.
    SetWalletsBusy(false);
    ClearButtons();
    lblNoWallets->show();
    lblNoPasses->show();

    // Wallets are shown only while the visitor table itself is active, whereas passes only need
    // their own table to be active.
    MemTable *wallets = dmMain ? dmMain->TableVisitorWallets : nullptr;
    MemTable *passes = dmMain ? dmMain->TableVisitorPasses : nullptr;
    if (dmMain && dmMain->TableVisitor->isActive() && wallets && wallets->isActive()) {
        // A lone row with an empty cardTypeName counts as the "nothing" row.
        EmptyPlaceholder(wallets, [](MemTable *t) { return t->asString(QStringLiteral("cardTypeName")).isEmpty(); });
        if (!DataSetIsEmpty(wallets)) {
            lblNoWallets->hide();
            // Rows are read by index, so each code is added to fWalletList in the same order as
            // its button. Index i in fWalletList therefore names button i.
            for (int row = 0; row < wallets->recordCount(); ++row) {
                AddWalletButton(wallets->valueAt(row, QStringLiteral("code")).toString(),
                                wallets->valueAt(row, QStringLiteral("cardTypeName")).toString(),
                                wallets->valueAt(row, QStringLiteral("isUnitCard")).toBool());
            }
            // Look-ups start only when at least one wallet button was built.
            LoadWalletsStatus();
        }
    }
    if (passes && passes->isActive()) {
        // A lone pass row whose id is 0 counts as the "nothing" row.
        EmptyPlaceholder(passes, [](MemTable *t) { return t->asInteger(QStringLiteral("id")) == 0; });
        if (!DataSetIsEmpty(passes)) {
            lblNoPasses->hide();
            for (int row = 0; row < passes->recordCount(); ++row) {
                AddPassButton(passes->valueAt(row, QStringLiteral("id")).toInt(),
                              passes->valueAt(row, QStringLiteral("DisplayText")).toString(),
                              passes->valueAt(row, QStringLiteral("IsExpired")).toBool());
            }
        }
    }
    // The height is recomputed once both groups have their final buttons.
    UpdateHeight();
}

TTLButton *TFrameVisitorWalletsAndPasses::AddPassButton(int passId, const QString &text, bool expired)
{
    auto *button = new TTLButton(QString(), TTLButtonType::tlPlainType, GroupPasses);
    button->setObjectName(QStringLiteral("btnPass%1").arg(passId));
    button->setProperty(PassIdProperty, passId);
    button->setToolTip(text);
    button->setFixedHeight(2 * NormalButtonHeight);
    FreeWidth(button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A tool button does not wrap its text; a label inside it does.
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(4, 5, 4, 5);
    layout->addWidget(walletLine("lblPassText", text, Qt::AlignVCenter, button));
    if (expired)
        setStyleLookup(button, QStringLiteral("_buttonerrorstyle"));
    // The lambda captures only the id, so a click does not read the button.
    connect(button, &QAbstractButton::clicked, this, [passId] { TMsg::Send(TShowPassDetailMessage{passId}); });
    fPassesLayout->addWidget(button);
    fButtonPassesList.append(button);
    return button;
}

TTLButton *TFrameVisitorWalletsAndPasses::AddWalletButton(const QString &code, const QString &caption, bool isUnitCard)
{
    auto *button = new TTLButton(QString(), TTLButtonType::tlPlainType, GroupWallets);
    // Names are numbered by position in the list: btnWallet0, btnWallet1 and so on. Because
    // ClearButtons empties the list first, the numbering restarts with every bind.
    button->setObjectName(QStringLiteral("btnWallet%1").arg(fButtonWalletList.size()));
    button->setProperty(CodeProperty, code);
    button->setProperty(UnitCardProperty, isUnitCard);
    button->setToolTip(caption);
    button->setFixedHeight(NormalButtonHeight * 5 / 2);
    FreeWidth(button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The caption at the top, the balance at the bottom once it came.
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->addWidget(walletLine("lblWalletCaption", caption, Qt::AlignTop, button));
    // The balance label starts empty, and WalletBalanceLine returns "" until a look-up has filled
    // it in.
    layout->addWidget(walletLine("lblWalletBalance", QString(), Qt::AlignBottom, button));
    // The card sale dialog opens the card; while it is not built the button only shows the
    // balance.
    if (frameFactory().HasDialog(TMainDialogKind::GiftCardBuy)) {
        // The code and the kind are captured by value, so the message does not depend on the
        // button or on fWalletList later on.
        connect(button, &QAbstractButton::clicked, this, [code, isUnitCard] {
            TBuyGiveCardMessage message;
            message.barcode = code;
            message.ShowId = 0;
            message.GiftCardType = isUnitCard ? TGiftCardKind::VeltrixWalletAsUnit : TGiftCardKind::VeltrixWalletAsWallet;
            message.Title = isUnitCard ? QStringLiteral("Strippenkaart") : QStringLiteral("Wallet / cadeaubon");
            TMsg::Send(message);
        });
    } else {
        // Without the dialog the button takes no focus and lets clicks through, so it only shows
        // the balance.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    fWalletsLayout->addWidget(button);
    fButtonWalletList.append(button);
    // This list grows in step with fButtonWalletList and is the list FetchBalance walks by index.
    fWalletList.append(code);
    return button;
}

void TFrameVisitorWalletsAndPasses::LoadWalletsStatus()
{
    // The generation is taken before any request goes out. If BindPasses runs while the card types
    // are loading, the callback finds a different fGeneration and does nothing.
    const int generation = fGeneration;
    SetWalletsBusy(true);
    // The units of a unit card come from the card types; a till that has not loaded them yet
    // loads them once first, so a unit card never reads as money.
    if (dmCards && dmCards->MemberHasVeltrixWallet() && DataSetIsEmpty(dmCards->TableAvailableCardTypes)) {
        // If the frame is deleted before the card types answer, self is null and no balance is
        // fetched.
        QPointer<TFrameVisitorWalletsAndPasses> self(this);
        // The callback ignores the result, so balances are asked for whether or not the card types
        // loaded.
        dmCards->GetGiftCardTypes(TGiftCardKind::VeltrixWalletAsWallet, [self, generation](const TServerResult &) {
            if (self && self->fGeneration == generation)
                self->FetchBalance(generation, 0);
        });
        return;
    }
    FetchBalance(generation, 0);
}

void TFrameVisitorWalletsAndPasses::FetchBalance(int generation, int index)
{
    // A chain from an earlier bind ends here, before it can touch fWalletList.
    if (generation != fGeneration)
        return;
    // For three wallets, indexes 0, 1 and 2 send a request and index 3 ends the run, which turns
    // the busy state off.
    if (index >= fWalletList.size()) {
        SetWalletsBusy(false);
        return;
    }
    QPointer<TFrameVisitorWalletsAndPasses> self(this);
    // Only one request is in flight at a time. The generation check happens in BalanceArrived, so
    // this lambda only guards against a deleted frame.
    fDmScanUnitCards->GetGiftCardInfo(fWalletList.at(index), [self, generation, index](const TServerResult &result) {
        if (self)
            self->BalanceArrived(generation, index, result);
    });
}

void TFrameVisitorWalletsAndPasses::BalanceArrived(int generation, int index, const TServerResult &result)
{
    // A matching generation means fWalletList has not been rebuilt, so index still names the code
    // that was asked for.
    if (generation != fGeneration)
        return;
    TUpdateWalletButtonMessage balance;
    balance.Code = fWalletList.value(index);
    if (result.HasError()) {
        balance.IsValid = false;
        balance.ErrorMsg = result.Message;
    } else {
        // This reads the current record of the look-up table as the request left it.
        MemTable *card = fDmScanUnitCards->TableCardInfo;
        balance.IsValid = card->asBoolean(QStringLiteral("cardIsUsable"));
        // A card counts as a unit card when AmountPerUnit is above 0. For example, 5 gives a unit
        // card and 0 reads as money.
        balance.IsUnitCard = card->asInteger(QStringLiteral("AmountPerUnit")) > 0;
        balance.NumberUnitsLeft = card->asInteger(QStringLiteral("TotalUnitsLeft"));
        balance.Money = card->asCurrency(QStringLiteral("currentBalance"));
    }
    UpdateWalletButton(balance);
    // The next code is asked for even after an error, so one bad card does not stop the balances
    // of the cards after it.
    FetchBalance(generation, index + 1);
}

TTLButton *TFrameVisitorWalletsAndPasses::WalletButton(const QString &code) const
{
    // A linear search by code. If two buttons share a code, the first one is returned.
    for (TTLButton *button : fButtonWalletList) {
        if (button->property(CodeProperty).toString() == code)
            return button;
    }
    return nullptr;
}

void TFrameVisitorWalletsAndPasses::UpdateWalletButton(const TUpdateWalletButtonMessage &balance)
{
    TTLButton *button = WalletButton(balance.Code);
    // A code that has no button is ignored.
    if (!button)
        return;
    auto *top = button->findChild<QLabel *>(QStringLiteral("lblWalletCaption"));
    auto *bottom = button->findChild<QLabel *>(QStringLiteral("lblWalletBalance"));
    bottom->setText(WalletBalanceText(balance));
    const bool error = WalletBalanceIsError(balance);
    button->setProperty(ErrorProperty, error);
    // A good answer clears the style with an empty string, so it also undoes an error style left
    // by an earlier answer.
    for (QLabel *label : {top, bottom})
        setStyleLookup(label, error ? QStringLiteral("_labelErrorStyle") : QString());
}

QString TFrameVisitorWalletsAndPasses::WalletBalanceLine(const TTLButton *button)
{
    // A button without this label, such as a pass button, gives "".
    const QLabel *label = button->findChild<QLabel *>(QStringLiteral("lblWalletBalance"));
    return label ? label->text() : QString();
}

QString TFrameVisitorWalletsAndPasses::WalletCaptionLine(const TTLButton *button)
{
    const QLabel *label = button->findChild<QLabel *>(QStringLiteral("lblWalletCaption"));
    return label ? label->text() : QString();
}

bool TFrameVisitorWalletsAndPasses::WalletShowsError(const TTLButton *button)
{
    return button->property(ErrorProperty).toBool();
}

void TFrameVisitorWalletsAndPasses::SetWalletsBusy(bool busy)
{
    fFetching = busy;
    // The group is disabled for the whole run, so wallet buttons cannot be clicked while balances
    // are still arriving.
    GroupWallets->setEnabled(!busy);
    WalletsBusyIndicator->setVisible(busy);
}

void TFrameVisitorWalletsAndPasses::UpdateHeight()
{
    adjustSize();
    // The 10 matches the root layout's spacing between the two groups. For example, hints of 150
    // and 90 give a minimum height of 250.
    setMinimumHeight(GroupWallets->sizeHint().height() + 10 + GroupPasses->sizeHint().height());
}
