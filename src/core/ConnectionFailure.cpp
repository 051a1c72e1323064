/*
 * Sorts Qt network error codes into the two connection-failure kinds and builds the cashier's text
 * from a kind and a reason.
 */
#include "core/ConnectionFailure.h"

#include "core/uTranslatorHelp.h"

#include <QNetworkReply>

TConnectionFailure ConnectionFailureOf(int networkError)
{
    // Codes in neither list give None, and so does any value this switch does not name.
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::UnknownProxyError:
        return TConnectionFailure::Server;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ContentReSendError:
        return TConnectionFailure::Generic;
    default:
        return TConnectionFailure::None;
    }
}

QString ConnectionFailureText(TConnectionFailure kind, const QString &reason)
{
    // For None the reason comes back unchanged; otherwise the reason follows the translated head
    // after one space, and an empty reason leaves the head alone.
    if (kind == TConnectionFailure::None)
        return reason;
    const QString head = Translate(kind == TConnectionFailure::Server ? TLangRes::ServerConnectionError
                                                                      : TLangRes::GenericConnectionError);
    return reason.isEmpty() ? head : head + u' ' + reason;
}
