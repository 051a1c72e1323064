#pragma once

#include "ui/uFormDialogBase.h"

class MemTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TTLGrid;
class TVXRESTResponseDataSetAdapter;
class TVXRestFDMemTable;

// Finds, with one free text and one request, the open orders that still have tickets or
// products to collect and the visitors; hands the cashier's choice to the main window (the
// order to load, the visitor to load, or a new visitor to enter) through the bus.
class TfrmSearchVisitorsAndOpenOrders : public TDialogBase {
    Q_OBJECT
public:
    explicit TfrmSearchVisitorsAndOpenOrders(QWidget *parent = nullptr);

    // "GetVisitorsAndOpenOrders": the answer's envelope; its two lists fill the tables below.
    TVXRestFDMemTable *TableSearchVisitorsAndOrders = nullptr;
    MemTable *TableOrderDetails = nullptr;
    MemTable *TableVisitors = nullptr;

    QLineEdit *tbSearch = nullptr;
    QToolButton *btnClearSearch = nullptr;
    TTLButton *btnSearch = nullptr;          // "Zoek"
    TTLButton *btnNewVisitor = nullptr;      // "Nieuwe bezoeker"
    QCheckBox *cbOnlyActual = nullptr;       // "Toon alleen de actuele stand"
    TTLGrid *GridOrders = nullptr;
    QLabel *lblOrdersNothing = nullptr;      // "Niets gevonden"
    TTLGrid *GridVisitors = nullptr;
    QLabel *lblVisitorsNothing = nullptr;

    // Puts the text in the search box and shows the dialog; showing searches.
    void CustomShow(const QString &SearchText);

    // Searches with the box's text; a blank text sends nothing.
    void LoadData() override;
    // What a click on a row of either grid does (the row as the grid shows it).
    void OrderRowClicked(int row);
    void VisitorRowClicked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTables();
    void BuildLayout();
    void SearchDone();
    void BindGrids();
    void FocusAfterSearch();

    TVXRESTResponseDataSetAdapter *fOrdersAdapter = nullptr;
    TVXRESTResponseDataSetAdapter *fVisitorsAdapter = nullptr;
};
