#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// Request bodies keep their members in the order they were written (the server reads some
// bodies by position) and write every character outside ASCII as a \u escape.
using OrderedJson = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }

inline QByteArray toJsonBody(const OrderedJson &json)
{
    const std::string text = json.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A file of the till's own, indented for a reader, ending in a newline.
inline QByteArray toFileText(const OrderedJson &json)
{
    const std::string text = json.dump(2, ' ', true, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size())) + '\n';
}

// Parses without throwing: text that is not JSON gives a value that `is_discarded()`.
inline OrderedJson parseJson(const QByteArray &text)
{
    return OrderedJson::parse(text.constBegin(), text.constEnd(), nullptr, false);
}
