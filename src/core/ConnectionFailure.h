#pragma once

#include <QString>

// A request that failed on the way to or from the server (no connection, a time-out, a TLS
// refusal, an answer that broke off) is not a fault of the program: the cashier reads one of
// the two connection texts and goes on once the server answers again. No error report goes
// out for it, and nobody is told to restart.
enum class TConnectionFailure {
    None,
    // The server was not reached: refused, not found, no network, no TLS agreement, no
    // connection within the connect time-out.
    Server,
    // The server was reached but its answer did not come whole or in time.
    Generic
};

// The kind of a network error of Qt's reply (QNetworkReply::NetworkError); None for errors
// that are not a connection failure (a refused redirect, an answer that is not HTTP).
TConnectionFailure ConnectionFailureOf(int networkError);

// The text the cashier reads: the connection text of the kind, then the Dutch reason.
QString ConnectionFailureText(TConnectionFailure kind, const QString &reason);
