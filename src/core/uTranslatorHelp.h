#pragma once

#include "core/uCommon.h"

#include <QString>
#include <QStringList>

enum class TLanguage { Dutch, English };

// The language of the translated texts; Dutch unless changed.
void SetLanguage(TLanguage language);
TLanguage CurrentLanguage();

// The text of the id in the current language's table, every "#13" (any case) made a line
// break (CR LF). An id without a line in the table gives an empty text.
QString Translate(TLangRes id);
// The text under any key of the current table (the ids' names and the captions), "#13"
// handled the same way; empty for an unknown key.
QString TranslateKey(const QString &key);
// The translated text with its "%s" place holders filled by args in order; surplus place
// holders stay as they are.
QString TranslateFormat(TLangRes id, const QStringList &args);
// The id's name, which is its key in the tables: "WarningChangingMembers".
QString LangResName(TLangRes id);
