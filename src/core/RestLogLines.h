#pragma once

#include <QString>

// Whether an error line of the request log (TRestLog) tells of a fault of the server: a failure
// status (HTTP 5xx), or an answer that could not be read into its table. Such a fault is
// reported to the operator all the same, but restarting the till mends nothing, and the cashier
// already reads what went wrong in the request's result.
bool RestLogLineIsServerFault(const QString &line);
