#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class MemTable;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TTLGrid;

// "Debug": a developer's window (its menu entry stays hidden) showing the main data module's
// tables and queries in read-only grids, the REST client's headers, and three buttons:
// "Cause exception" (an integer division by zero, so the crash reporter can be tried),
// "btnEnableRank" (opens the ranks table) and "btnRe_enableDataSet" (closes and reopens the
// order lines and appends a record).
//
// Secrets never reach it: fields and headers whose name is a secret (IsSecretName: the bearer
// token, passwords, the payment provider's key, the pw/UserPW/Authorization headers) are left
// out of every grid, also when a table gains such a field later, and header values are masked.
//
// Not a TFormBase: a plain top-level window that frees itself when closed.
class TfrmDebug : public QWidget {
    Q_OBJECT
public:
    // Shows dmMain's tables when the module exists.
    explicit TfrmDebug(QWidget *parent = nullptr);

    QScrollArea *ScrollBox1 = nullptr;
    QPushButton *btnCauseException = nullptr;
    QPushButton *btnEnableRank = nullptr;
    QPushButton *btnRe_enableDataSet = nullptr;
    QPushButton *btnRefreshHeaders = nullptr;
    TTLGrid *GridClientHeaders = nullptr;

    // Adds a grid for a table (tables that later sides of the main module add).
    TTLGrid *AddTable(const QString &caption, MemTable *table, bool withNavigator = false);
    // The grid of a table added before; null when none.
    TTLGrid *GridOf(const MemTable *table) const;

    // Refills the headers grid from the main REST client, secret values masked.
    void RefreshClientHeaders();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AddMainModuleTables();
    void BindWithoutSecrets(TTLGrid *grid, MemTable *table);
    QWidget *Navigator(MemTable *table);

    QVBoxLayout *fGridsLayout = nullptr;
    MemTable *fClientHeaders = nullptr;
    QHash<const MemTable *, TTLGrid *> fGrids;
    QHash<TTLGrid *, QStringList> fBoundFields;
};
