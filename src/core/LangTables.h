#pragma once

#include <QHash>
#include <QString>

// The translation tables: key (a TLangRes name or a caption key) to text, with "#13" still
// standing for a line break. Read through uTranslatorHelp.
const QHash<QString, QString> &DutchLangTable();
const QHash<QString, QString> &EnglishLangTable();
