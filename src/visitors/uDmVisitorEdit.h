#pragma once

#include "core/ServerResult.h"
#include "core/uDmBase.h"
#include "visitors/VisitorEditRules.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TVXRestFDMemTable;

// How a save of a visitor ended.
struct TVisitorSaveOutcome {
    bool Failed = false;      // the update or the photo upload failed
    bool Sent = false;        // "UpdateVisitor" was sent and answered with an id
    int VisitorId = 0;        // the id the server gave the visitor
};

// The server side of the visitor edit frame: saving a visitor ("UpdateVisitor"), uploading
// the photo ("SetVisitorImage") and looking an address up by postal code ("AddressLookUp").
class TdmVisitorEdit : public TdmBase {
    Q_OBJECT
public:
    explicit TdmVisitorEdit(QObject *parent = nullptr);

    TVXRestFDMemTable *ReqUpdateVisitor = nullptr;
    TVXRestFDMemTable *ReqUpdateVisitorImage = nullptr;
    TVXRestFDMemTable *TableAddressLookup = nullptr;

    using TIdAssigned = std::function<void(int visitorId)>;
    using TSaveDone = std::function<void(const TVisitorSaveOutcome &)>;
    // Sends the visitor, then the photo when one is given (JPEG). `IdAssigned` runs as soon
    // as the server answered the visitor's id, before the upload starts, so a new visitor
    // whose photo then fails is saved as the same visitor the next time.
    void VisitorUpdate(const TVisitorUpdateInput &input, const QByteArray &photoJpeg, TIdAssigned IdAssigned,
                       TSaveDone OnFinished);

    using TAddressFound = std::function<void(bool found, const QString &city, const QString &street)>;
    // The address of a Dutch postal code and house number; `found` is false for a failed
    // look-up or an answer without an address.
    void AddressLookUp(const QString &postalCode, const QString &houseNumber, TAddressFound OnFinished);

private:
    void UploadPhoto(int visitorId, const QByteArray &photoJpeg, TSaveDone OnFinished);
};
