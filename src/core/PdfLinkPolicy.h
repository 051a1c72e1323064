#pragma once

#include <QList>
#include <QRectF>
#include <QUrl>

// A link on a PDF page: where it is (page points, top-left origin) and where it leads, an
// address (web links, URI actions; launch and remote actions come as file addresses) or a
// page of the same document (0-based, -1 when none).
struct TPdfPageLink {
    QRectF Rect;
    QUrl Url;
    int Page = -1;
};

enum class TPdfLinkAction {
    None,             // nothing to follow
    GoToPage,         // a page of this document
    OpenAfterConfirm, // a web address: opened by the system once the cashier agreed
    Refuse            // anything else (files, programs, mail, scripts): never opened
};

struct TPdfLinkDecision {
    TPdfLinkAction Action = TPdfLinkAction::None;
    QUrl Url;
    int Page = -1;
};

// What the viewer does with a clicked link. Documents come from the server, but a PDF can
// carry any action, so only http and https addresses with a host leave the till, and only
// after the cashier confirms; a page link must name a page of the document.
TPdfLinkDecision DecidePdfLink(const TPdfPageLink &link, int pageCount);
