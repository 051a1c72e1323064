#pragma once

#include "payments/BarcodeStatus.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class RestClient;

// The result of one scan's request.
struct TBarcodeAnswer {
    int StatusCode = 0;          // 0: no HTTP answer (transport failure, time-out, refused)
    QString ErrorText;
    bool Readable = false;       // status 200 with a body that reads as a status
    TBarcodeStatus Status;
};

// The entrance's own client for the barcode status service (not the ticketing server):
// "GET {base}/barcode/{barcode}" with the member code in "m" and "Tillora" in "d".
//
// Every scan gets a number; only the answer of the latest scan is handed on, so a late
// answer for an earlier barcode never shows under a newer one.
class TBarcodeStatusClient : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 20000;

    explicit TBarcodeStatusClient(QObject *parent = nullptr);
    ~TBarcodeStatusClient() override;

    RestClient *Client() const { return m_client; }
    // The service's base URL (ends in "/api"); from tillora.ini unless a caller sets another.
    void SetBaseUrl(const QString &url);
    QString BaseUrl() const;
    bool SetMemberCode(const QString &memberCode);

    // The request URL for a barcode: the barcode is one path segment with everything outside
    // the unreserved characters percent-encoded. Empty for a barcode that would name a
    // different path ("." or "..") or is empty.
    static std::optional<QUrl> BarcodeUrl(const QString &baseUrl, const QString &barcode);

    // Sends the scan and returns its number (0: refused before sending, `done` runs with the
    // failure all the same). `done` runs on the main thread, only for the latest scan.
    int Send(const QString &barcode, std::function<void(const TBarcodeAnswer &)> done);
    int LatestScan() const { return m_latest; }

private:
    RestClient *m_client = nullptr;
    int m_latest = 0;
};
